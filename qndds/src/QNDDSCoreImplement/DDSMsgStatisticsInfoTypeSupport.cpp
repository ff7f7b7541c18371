// The message statistics type support.
#include "DDSMsgStatisticsInfoTypeSupport.h"

#include "DomainParticipantImpl.h"
#include "MonitoringTypePlugin.h"

// Repeated calls return the same static object. The caller does not own it and must not free it,
// and a change made through the pointer reaches each participant using the plug-in.
QNDDSTypePlugin* DDSMsgStatisticsInfoTypeSupportPluginNew(void)
{
    // Built once: another participant's writer reads it while this registers.
    static QNDDSTypePlugin plugin = QNDDS_MONITORING_PLUGIN(DDSMsgStatisticsInfo, DDSMsgStatisticsInfoCopySample);
    return &plugin;
}

const char* DDSMsgStatisticsInfoTypeSupportGetTypeName(void)
{
    return DDSMsgStatisticsInfo_TYPENAME;
}

DDS_ReturnCode_t DDSMsgStatisticsInfoTypeSupportRegisterType(DomainParticipantImpl* participant, const char* typeName)
{
    return DomainParticipantRegisterTypeImpl(participant, typeName != NULL ? typeName : DDSMsgStatisticsInfo_TYPENAME,
                                             DDSMsgStatisticsInfoTypeSupportPluginNew(), false, true);
}

DDS_ReturnCode_t DDSMsgStatisticsInfoTypeSupportUnRegisterType(DomainParticipantImpl* participant, const char* typeName)
{
    if (participant == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Null selects the same default as in registration, so a type registered with null is removed
    // with null. One registered under another name needs that name here.
    return DomainParticipantUnRegisterType(participant, typeName != NULL ? typeName : DDSMsgStatisticsInfo_TYPENAME);
}
