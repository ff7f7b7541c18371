#ifndef QNDDS_GUIDGEN_H
#define QNDDS_GUIDGEN_H
/* GUID prefixes of new participants, from the host's first IPv4 address or
 * first hardware address, with the process id and the participant id. */
#include "Guid_t.h"
#include "QNDDSBasicTypes.h"

typedef enum PREFIXGENKIND {
    AUTO_GUID_FROM_IP = 0,
    AUTO_GUID_FROM_MAC = 1
} PREFIXGENKIND;

QNDDS_BEGIN_C
/* True when the prefix was filled; on failure it is left untouched. */
QNDDS_API bool GuidPrefixGenerator(PREFIXGENKIND kind, GuidPrefix_t* prefix, unsigned participantId);
QNDDS_END_C

#endif /* QNDDS_GUIDGEN_H */
