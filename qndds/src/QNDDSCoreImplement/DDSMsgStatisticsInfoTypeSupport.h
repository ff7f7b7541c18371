#ifndef QNDDS_DDSMSGSTATISTICSINFOTYPESUPPORT_H
#define QNDDS_DDSMSGSTATISTICSINFOTYPESUPPORT_H
/* Type support of the message statistics sample: its plug-in and its
 * registration with a participant. */
#include "DDSMsgStatisticsInfo.h"

QNDDS_BEGIN_C
QNDDS_API QNDDSTypePlugin* DDSMsgStatisticsInfoTypeSupportPluginNew(void);
QNDDS_API const char* DDSMsgStatisticsInfoTypeSupportGetTypeName(void);
/* typeName null: the default name. 0, 3, 4 or 1 as the registry answers. */
QNDDS_API DDS_ReturnCode_t DDSMsgStatisticsInfoTypeSupportRegisterType(struct DomainParticipantImpl* participant,
                                                                       const char* typeName);
QNDDS_API DDS_ReturnCode_t DDSMsgStatisticsInfoTypeSupportUnRegisterType(struct DomainParticipantImpl* participant,
                                                                         const char* typeName);
QNDDS_END_C

#endif /* QNDDS_DDSMSGSTATISTICSINFOTYPESUPPORT_H */
