// The link quality evaluation type support.
#include "QNDDSQualityEvaluationInfoTypeSupport.h"

#include "DomainParticipantImpl.h"
#include "MonitoringTypePlugin.h"

namespace {

QNDDSTypePlugin g_plugin;

}  // namespace

QNDDSTypePlugin* DDSQualityEvaluationInfoTypeSupportPluginNew(void)
{
    // Rebuilt with the same contents on every registration.
    g_plugin = QNDDS_MONITORING_PLUGIN(DDSQualityEvaluationInfo, DDSQualityEvaluationInfoCopySample);
    return &g_plugin;
}

const char* DDSQualityEvaluationInfoTypeSupportGetTypeName(void)
{
    return DDSQualityEvaluationInfo_TYPENAME;
}

DDS_ReturnCode_t DDSQualityEvaluationInfoTypeSupportRegisterType(DomainParticipantImpl* participant, const char* typeName)
{
    return DomainParticipantRegisterTypeImpl(participant, typeName != NULL ? typeName : DDSQualityEvaluationInfo_TYPENAME,
                                             DDSQualityEvaluationInfoTypeSupportPluginNew(), false, true);
}

DDS_ReturnCode_t DDSQualityEvaluationInfoTypeSupportUnRegisterType(DomainParticipantImpl* participant, const char* typeName)
{
    if (participant == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return DomainParticipantUnRegisterType(participant, typeName != NULL ? typeName : DDSQualityEvaluationInfo_TYPENAME);
}
