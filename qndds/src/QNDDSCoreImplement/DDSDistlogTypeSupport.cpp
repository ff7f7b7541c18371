// The distributed-log type support.
#include "DDSDistlogTypeSupport.h"

#include "DomainParticipantImpl.h"
#include "MonitoringTypePlugin.h"

QNDDSTypePlugin* DDSLogMessageTypeSupportPluginNew(void)
{
    // Built once: another participant's writer reads it while this registers.
    static QNDDSTypePlugin plugin = QNDDS_MONITORING_PLUGIN(DDSLogMessage, DDSLogMessageCopySampleEx);
    return &plugin;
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
