#ifndef QNDDS_DDSDISTLOGTYPESUPPORT_H
#define QNDDS_DDSDISTLOGTYPESUPPORT_H
/* Type support of the distributed-log sample: its plug-in and its
 * registration with a participant. */
#include "DDSDistlog.h"

QNDDS_BEGIN_C
QNDDS_API QNDDSTypePlugin* DDSLogMessageTypeSupportPluginNew(void);
QNDDS_API const char* DDSLogMessageTypeSupportGetTypeName(void);
/* typeName null: the default name. 0, 3, 4 or 1 as the registry answers. */
QNDDS_API DDS_ReturnCode_t DDSLogMessageTypeSupportRegisterType(struct DomainParticipantImpl* participant,
                                                                       const char* typeName);
QNDDS_API DDS_ReturnCode_t DDSLogMessageTypeSupportUnRegisterType(struct DomainParticipantImpl* participant,
                                                                         const char* typeName);
QNDDS_END_C

#endif /* QNDDS_DDSDISTLOGTYPESUPPORT_H */
