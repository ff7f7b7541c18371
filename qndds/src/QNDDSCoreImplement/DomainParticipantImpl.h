#ifndef QNDDS_DOMAINPARTICIPANTIMPL_H
#define QNDDS_DOMAINPARTICIPANTIMPL_H
/* The domain participant. Receive part: the per-thread receive record that
 * every receive callback gets, with the parser state, one reusable decoding
 * record per submessage kind and the reply buffers its handlers send from the
 * receive thread. A record is used by its own receive thread only. */
#include "InfoDestination.h"
#include "InfoReply.h"
#include "InfoSource.h"
#include "InfoTimestamp.h"
#include "MessageBlock.h"
#include "QNNetwork.h"
#include "RTPSMsgHeader.h"
#include "RTPSReceiver.h"

struct DomainParticipantImpl;
struct DataWriterImpl;
class QNNetRecvThread;

struct DomainParticipantNetRecvThread {
    static const QN_UINT32 MAX_FEEDBACK_SIZE = 63000;

    DomainParticipantImpl* m_owner;
    DataWriterImpl* m_ownedMutexWriter; /* publication lock held across a run of ACKNACKs */
    QNNetRecvThread* m_thread;          /* null for the shared-memory record */
    QN_UINT32 m_realtedKind;            /* OR of the kinds of the sockets served */
    RTPSMsgHeader m_header;
    RTPSReceiver m_receiver;
    InfoReply m_infoReply;
    InfoTimeStamp m_infoTs;
    InfoNTP m_infoNTP;
    InfoSource m_infoSrc;
    InfoDestination m_infoDst;
    RTPSMsgHeader m_msgHeader; /* header of the replies sent from this thread */
    MessageBlock m_headerMsg;  /* m_msgHeader serialized, 20 bytes */
    MessageBlock m_ackNackMsg; /* 76 bytes */
    MessageBlock m_nackFragMsg; /* MAX_FEEDBACK_SIZE bytes */
    QNNetBuf m_netBufs[5];      /* element 0: the 20 header bytes */
    bool m_portSwitchFlag;
};

#endif /* QNDDS_DOMAINPARTICIPANTIMPL_H */
