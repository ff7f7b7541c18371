#ifndef QNDDS_RTPSRECEIVER_H
#define QNDDS_RTPSRECEIVER_H
/* How the rest of one received message is to be read: its header, the
 * destination, the source time stamp and where the current submessage ends.
 * One per receive thread; m_headerBlock is valid only during a callback. */
#include "Duration_t.h"
#include "Guid_t.h"
#include "InfoDestination.h"
#include "InfoReply.h"
#include "InfoSource.h"
#include "InfoTimestamp.h"
#include "Locator_t.h"
#include "MessageBlock.h"
#include "QNNetwork.h"
#include "RTPSMsgHeader.h"

typedef struct RTPSReceiver {
    RTPSMsgHeader m_header;
    GuidPrefix_t m_localPrefix;
    GuidPrefix_t m_destGuidPrefix;
    LocatorList_t m_unicastReplyLocatorList;
    LocatorList_t m_multicastReplyLocatorList;
    bool m_haveTimestamp;
    DDS_Time_t m_timestamp;
    DDS_Time_t m_receivedTimeStamp;
    QN_UINT32 m_nextMsgOffset;
    MessageBlock* m_headerBlock;
    bool m_isLastSubMsg;
    QNNetBufState m_recvBufState;
    struct QNNetLocator* m_recvLocator;
    QN_UINT32 m_recvBufOrder;
    bool m_isBatchEnd;
} RTPSReceiver;

QNDDS_BEGIN_C
/* Start of a message: header copied, destination = local prefix, no time
 * stamp, not the last NACK_FRAG. */
QNDDS_API void RTPSReceiverReset(RTPSReceiver* self, const RTPSMsgHeader* header);
QNDDS_API void RTPSReceiverRecvInfoDst(RTPSReceiver* self, const InfoDestination* subMsg);
QNDDS_API void RTPSReceiverRecvInfoTimeStampMsg(RTPSReceiver* self, const InfoTimeStamp* subMsg);
QNDDS_API void RTPSReceiverRecvInfoTimeStamp(RTPSReceiver* self, const DDS_Time_t* ts);
/* Both leave the state as it is: every handler takes the source prefix from
 * the message header, and nothing reads the reply lists. */
QNDDS_API void RTPSReceiverRecvInfoReply(RTPSReceiver* self, const InfoReply* msg);
QNDDS_API void RTPSReceiverRecvInfoSource(RTPSReceiver* self, const InfoSource* msg);
QNDDS_END_C

#endif /* QNDDS_RTPSRECEIVER_H */
