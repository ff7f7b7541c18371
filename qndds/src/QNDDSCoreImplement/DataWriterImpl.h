#ifndef QNDDS_DATAWRITERIMPL_H
#define QNDDS_DATAWRITERIMPL_H
/* The data writer, as far as the receive path hands it feedback. */
#include "AckNack.h"
#include "Guid_t.h"
#include "NackFrag.h"
#include "QNThreadMutex.h"
#include "RTPSReceiver.h"

struct DataWriterImpl {
    GUID_t guid;
    QNThreadMutex* pubRscLock; /* the publisher's resource lock */
};

QNDDS_BEGIN_C
/* One ACKNACK from the remote reader (prefix given, entity id in the
 * submessage); called with the publisher lock held; negative on failure. */
QN_INT32 DataWriterInfoAckNack(DataWriterImpl* writer, const GuidPrefix_t* readerPrefix, const RTPSReceiver* receiver,
                               const AckNack* ackMsg);
/* One NACK_FRAG; isLast: no further NACK_FRAG follows in the message. */
QN_INT32 DataWriterInfoNackFrag(DataWriterImpl* writer, const GuidPrefix_t* readerPrefix, const NackFrag* msg,
                                bool isLast);
QNDDS_END_C

#endif /* QNDDS_DATAWRITERIMPL_H */
