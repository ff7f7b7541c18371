#ifndef QNDDS_BUILTINPARTICIPANTWRITER_H
#define QNDDS_BUILTINPARTICIPANTWRITER_H
/* The participant's SPDP announcer, as far as participant discovery calls
 * it: the announcement's sequence number and its rebuild. */
#include "SPDPParticipantData.h"
#include "SequenceNumberFacility.h"

struct QNSpdp;

typedef struct BuiltinParticipantWriter {
    struct QNSpdp* m_owner;
    DDS_SequenceNumber_t m_seqNum; /* the next announcement's */
} BuiltinParticipantWriter;

QNDDS_BEGIN_C
/* Rebuilds the announcement (null: the disposal) with the next sequence
 * number and sends it when enabled; 0 or negative. */
QN_INT32 BuiltinParticipantWriterUpdataData(BuiltinParticipantWriter* writer, const SPDPParticipantData* data);
QNDDS_END_C

#endif /* QNDDS_BUILTINPARTICIPANTWRITER_H */
