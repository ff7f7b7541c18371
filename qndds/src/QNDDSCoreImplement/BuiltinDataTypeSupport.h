#ifndef QNDDS_BUILTINDATATYPESUPPORT_H
#define QNDDS_BUILTINDATATYPESUPPORT_H
/* The type supports of the five discovery sample types: one process-wide
 * plug-in record each, registered with a participant like any user type. */
#include "DomainParticipantImpl.h"
#include "QNDDSTypePlugin.h"

#define SPDPPARTICIPANTDATA_TYPENAME "SPDPPARTICIPANTDATA_TYPENAME"
#define DISCOVEREDWRITER_TYPENAME "DISCOVEREDWRITER_TYPENAME"
#define DISCOVEREDREADER_TYPENAME "DISCOVEREDREADER_TYPENAME"
#define DISCOVEREDTOPIC "DISCOVEREDTOPIC_TYPENAME"
#define PARTICIPANT_MSG_TYPENAME "PARTICIPANT_MSG_TYPENAME"

/* Per type T: PluginNew returns T's record, filled on the first call;
 * RegisterType registers it under the given name or T's own (null), marked
 * builtin: 0, 1 no memory, 3 null participant, 4 the name holds another
 * plug-in; UnRegisterType: 3 for a null participant, else the registry's
 * result. */
#define QNDDS_BUILTIN_TYPE_SUPPORT_DECLARE(T)                                                         \
    QNDDS_API QNDDSTypePlugin* T##TypeSupportPluginNew(void);                                         \
    QNDDS_API const char* T##TypeSupportGetTypeName(void);                                            \
    QNDDS_API DDS_ReturnCode_t T##TypeSupportRegisterType(DomainParticipantImpl* participant,         \
                                                          const char* typeName);                      \
    QNDDS_API DDS_ReturnCode_t T##TypeSupportUnRegisterType(DomainParticipantImpl* participant,       \
                                                            const char* typeName);

QNDDS_BEGIN_C
QNDDS_BUILTIN_TYPE_SUPPORT_DECLARE(SPDPParticipantData)
QNDDS_BUILTIN_TYPE_SUPPORT_DECLARE(DiscoveredWriterData)
QNDDS_BUILTIN_TYPE_SUPPORT_DECLARE(DiscoveredReaderData)
QNDDS_BUILTIN_TYPE_SUPPORT_DECLARE(DiscoveredTopicData)
QNDDS_BUILTIN_TYPE_SUPPORT_DECLARE(ParticipantMessageData)
QNDDS_END_C

#endif /* QNDDS_BUILTINDATATYPESUPPORT_H */
