// The distributed-log type support.
#include "DDSDistlogTypeSupport.h"

#include "DomainParticipantImpl.h"
#include "MonitoringTypePlugin.h"

namespace {

QNDDSTypePlugin g_plugin;

}  // namespace

QNDDSTypePlugin* DDSLogMessageTypeSupportPluginNew(void)
{
    // Rebuilt with the same contents on every registration.
    g_plugin = QNDDS_MONITORING_PLUGIN(DDSLogMessage, DDSLogMessageCopySampleEx);
    return &g_plugin;
}

const char* DDSLogMessageTypeSupportGetTypeName(void)
{
    return DDSLogMessage_TYPENAME;
}

DDS_ReturnCode_t DDSLogMessageTypeSupportRegisterType(DomainParticipantImpl* participant, const char* typeName)
{
    return DomainParticipantRegisterTypeImpl(participant, typeName != NULL ? typeName : DDSLogMessage_TYPENAME,
                                             DDSLogMessageTypeSupportPluginNew(), false, true);
}

DDS_ReturnCode_t DDSLogMessageTypeSupportUnRegisterType(DomainParticipantImpl* participant, const char* typeName)
{
    if (participant == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return DomainParticipantUnRegisterType(participant, typeName != NULL ? typeName : DDSLogMessage_TYPENAME);
}
