// The link quality evaluation type support.
#include "QNDDSQualityEvaluationInfoTypeSupport.h"

#include "DomainParticipantImpl.h"
#include "MonitoringTypePlugin.h"

// Registers the link quality evaluation type with a participant, under its default name or one the
// caller gives, and hands out the plug-in that describes it. Registration passes the one static
// plug-in to the registry, so callers share that object and must not free it.
QNDDSTypePlugin* DDSQualityEvaluationInfoTypeSupportPluginNew(void)
{
    // Built once: another participant's writer reads it while this registers.
    static QNDDSTypePlugin plugin = QNDDS_MONITORING_PLUGIN(DDSQualityEvaluationInfo, DDSQualityEvaluationInfoCopySample);
    return &plugin;
}

const char* DDSQualityEvaluationInfoTypeSupportGetTypeName(void)
{
    return DDSQualityEvaluationInfo_TYPENAME;
}

DDS_ReturnCode_t DDSQualityEvaluationInfoTypeSupportRegisterType(DomainParticipantImpl* participant, const char* typeName)
{
    // A null name falls back to the default here, as it does when unregistering.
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
