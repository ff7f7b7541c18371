#ifndef QNDDS_DOMAINPARTICIPANTIMPL_H
#define QNDDS_DOMAINPARTICIPANTIMPL_H
/* The domain participant, receive part: the per-thread receive record that
 * every receive callback gets, the callback that checks and walks each
 * received RTPS message, and the handlers that hand its submessages to
 * discovery, the local readers and the local writers.
 *
 * Lock order (the system's rule): the participant's m_dpRscLock before a
 * publisher's or subscriber's lock; on the write path the writer's write
 * lock first. On the receive road: m_dpRscLock (around a fast-shape
 * hand-over, or for a whole walk), then one writer's publisher lock, kept
 * in m_ownedMutexWriter from one ACKNACK or NACK_FRAG to the next and
 * released before m_dpRscLock at every exit, or a subscriber's lock taken
 * by each reader entry. At most one publisher lock per receive thread. */
#include "AckNack.h"
#include "DDSMsgStatisticsInfo.h"
#include "Data.h"
#include "DataBatch.h"
#include "DataFrag.h"
#include "DataReaderImpl.h"
#include "DataWriterImpl.h"
#include "Gap.h"
#include "Heartbeat.h"
#include "InfoDestination.h"
#include "InfoReply.h"
#include "InfoSource.h"
#include "InfoTimestamp.h"
#include "MessageBlock.h"
#include "NackFrag.h"
#include "NetLocatorInfo.h"
#include "QNNetRecvThread.h"
#include "QosPolicy.h"
#include "QNMemPool.h"
#include "QNNetwork.h"
#include "QNSedp.h"
#include "QNSpdp.h"
#include "QNThreadMutex.h"
#include "RTPSMsgHeader.h"
#include "RTPSReceiver.h"

class QNTimer;
class QNNetRecvThread;
struct DomainParticipantImpl;

/* Called with the announced domain id of every readable "RTPX" announcement. */
typedef void (*DomainParticipantDomainCallBack)(DomainParticipantImpl* participant, QN_UINT32 domainId);

struct DomainParticipantListenerImpl {
    DomainParticipantDomainCallBack m_domainlistener; /* may be null */
};

/* The fixed prefixes of the four whole-message fast shapes, each filled by one
 * copy of the message's first bytes (from `header` on: the leading bytes of
 * two of them only place the submessage record at its natural alignment). */
struct RTPSMsgDATAPattern {
    QN_UINT8 m_align[4];
    RTPSMsgHeader header;
    Data dataMsg;
};
struct RTPSMsgTSDATAPattern {
    RTPSMsgHeader header;
    InfoTimeStamp timestamp;
    Data dataMsg;
};
struct RTPSMsgDATAFragPattern {
    QN_UINT8 m_align[4];
    RTPSMsgHeader header;
    DataFrag dataFragMsg;
};
struct RTPSMsgTSDATAFragPattern {
    RTPSMsgHeader header;
    InfoTimeStamp timestamp;
    DataFrag dataFragMsg;
};

/* One per receive thread (and one for shared memory), used by that thread only. */
struct DomainParticipantNetRecvThread {
    static const QN_UINT32 MAX_FEEDBACK_SIZE = 63000;

    DomainParticipantImpl* m_owner;
    DataWriterImpl* m_ownedMutexWriter; /* publisher lock held across a run of ACKNACKs */
    QNNetRecvThread* m_thread;          /* null for the shared-memory record */
    QN_UINT32 m_realtedKind;            /* OR of the kinds of the sockets served */
    RTPSMsgHeader m_header;
    RTPSReceiver m_receiver;
    InfoReply m_infoReply;
    InfoTimeStamp m_infoTs;
    InfoNTP m_infoNTP;
    InfoSource m_infoSrc;
    Data m_dataMsg;
    DataBatch m_dataBatchMsg;
    DataFrag m_dataFrag;
    Gap m_gapMsg;
    Heartbeat m_hbMsg;
    InfoDestination m_infoDst;
    AckNack m_ackNack;
    NackFrag m_nackFrag;
    RTPSMsgDATAPattern m_msgDataPattern;
    RTPSMsgTSDATAPattern m_msgTSDataPattern;
    RTPSMsgDATAFragPattern m_msgDataFragPattern;
    RTPSMsgTSDATAFragPattern m_msgTSDataFragPattern;
    RTPSMsgHeader m_msgHeader;  /* header of the replies sent from this thread */
    MessageBlock m_headerMsg;   /* m_msgHeader serialized, 20 bytes */
    MessageBlock m_ackNackMsg;  /* 76 bytes */
    MessageBlock m_nackFragMsg; /* MAX_FEEDBACK_SIZE bytes */
    QNNetBuf m_netBufs[5];      /* element 0: the 20 header bytes */
    bool m_portSwitchFlag;
};

/* The participant, as far as the receive part reads it; the participant's
 * own unit completes the record. */
struct DomainParticipantImpl {
    QN_UINT32 m_domainId;
    GuidPrefix_t m_prefix;
    GUID_t m_debugGuid; /* entity of the participant's debug traces */
    QNSpdp* m_spdp;
    QNSedp* m_sedp;
    QNTimer* m_timer;
    QNThreadMutex m_dpRscLock; /* recursive; taken for every received message */
    QNMemPool* m_memPool;      /* also holds decoded batch sample infos */
    DomainParticipantListenerImpl* m_listener;
    struct {
        struct {
            QN_INT32 kind; /* DDS_GatewayQosPolicyKind */
        } gateway;
        DDS_ReceiverThreadConfigQosPolicy receiver_thread_config;
        /* The fields of DDS_ThreadCoreAffinityQosPolicy the receive threads
         * read, kept plain so the record stays trivially copyable until the
         * participant holds its whole QoS. */
        struct {
            DDS_ULong receive_thread_default_affinity_mask;
            DDS_ULong user_data_receive_thread_affinity_mask;
            DDS_ULong builtin_data_receive_thread_affinity_mask;
            struct {
                DDS_ULong* _contiguousBuffer;
                DDS_ULong _length;
            } tcp_receive_thread_affinity_masks;
            QN_BOOLEAN tcp_receive_thread_repeat_use_affinity_masks;
        } thread_core_affinity;
    } m_qos;
    QNNetLocator* m_defaultSendLocator;
    QNMsgStatisticsInfo m_msgStatisticsInfo;
    /* Messages dropped by the receive path (atomic: every receive thread
     * counts); non-RTPS ones are logged once, then at most once a minute. */
    QN_UINT64 m_malformedMessageCount;
    QN_UINT64 m_nonRtpsMessageCount;
    QN_UINT64 m_nonRtpsLastLogMs;
    /* Receive threads by thread kind: index 0 UDP, 1 TCP. */
    DomainParticipantNetRecvThread* m_allPortRecvThread[2];
    DomainParticipantNetRecvThread* m_perKindMetaRecvThread[2];
    DomainParticipantNetRecvThread* m_perKindUserRecvThread[2];
    DomainParticipantNetRecvThread* m_perPortRecvThreads[128];
    QN_UINT32 m_perPortRecvThreadsNum;
    DomainParticipantNetRecvThread* m_shmemRecvThread; /* no system thread */
};

QNDDS_BEGIN_C
/* The receive callback of every transport; param is the thread's
 * DomainParticipantNetRecvThread. Result codes as the receive threads log them. */
QN_INT32 QNNetRecvCallBack(QNNetLocator* recvLoc, QN_UINT32 recvBufOrder, bool isBatchEnd, QNNetBuf* buffers,
                           QN_UINT32 bufCount, QN_UINT32 recvSize, QNNetSocksAddr* srcAddr, void* param);

QN_INT32 DomainParticipantOnDataFragReceived(DomainParticipantImpl* self, const DataFrag* dataMsg,
                                             MessageBlock* payload, RTPSReceiver* receiver);
QN_INT32 DomainParticipantOnDataBatchReceived(DomainParticipantImpl* self, const DataBatch* dataMsg,
                                              MessageBlock* payload, RTPSReceiver* receiver);
QN_INT32 DomainParticipantOnHeartbeatReceived(DomainParticipantImpl* self, const Heartbeat* hbMsg,
                                              const RTPSReceiver* receiver, DomainParticipantNetRecvThread* recvThread,
                                              bool fromHeartbeatBatch);
QN_INT32 DomainParticipantOnGapReceived(DomainParticipantImpl* self, const Gap* gapMsg, const RTPSReceiver* receiver);
QN_INT32 DomainParticipantOnAckNackReceived(DomainParticipantNetRecvThread* self, const AckNack* ackMsg,
                                            const RTPSReceiver* receiver);
QN_INT32 DomainParticipantOnNackFragReceived(DomainParticipantNetRecvThread* self, const NackFrag* ackMsg,
                                             const RTPSReceiver* receiver);
/* The builtin readers' listener: each delivered builtin sample to discovery. */
QN_INT32 DomainParticipantOnBuiltinDataReceived(DomainParticipantImpl* self, const DDS_SequenceNumber_t* seqNum,
                                                void* builtinData, const DDS_InstanceHandle_t* instanceId,
                                                const GUID_t* srcId);

/* A reader's feedback from the receive thread: 0, or -1. */
QN_INT32 NetRecvSendMessage(DomainParticipantNetRecvThread* self, DataReaderImpl* dr, QNNetSocksAddr* locators,
                            QN_UINT32 locatorNum, QNNetLocator** netLocators, QN_UINT32 netLocatorNum,
                            MessageBlock* msg, QN_UINT32 msgNum);
/* One block to the addresses discovery knows for a remote writer: 0 (also
 * with no address), or -1. */
QN_INT32 DomainParticipantImplSendMessage(DomainParticipantImpl* self, const GUID_t* writerId, MessageBlock* msg);

/* Receive threads by the participant's receiver-thread kind. */
#define DP_MAX_PER_PORT_RECV_THREADS 128
void* DomainParticipantCreateNetRecvThread(QNNetRecvThread* thread, void* param);
DomainParticipantNetRecvThread* DomainParticipantNetRecvThreadNew(QN_INT32 type, QN_UINT32 threadKind,
                                                                  QN_UINT32 recvBufSize, bool useSelectFlag,
                                                                  QNNET_CALLBACK callback, void* param);
void DomainParticipantNetRecvThreadSetRecvThreadBuffer(DomainParticipantNetRecvThread* self, QN_UINT32 recvBufSize,
                                                       QN_UINT32 recvBufCount, QN_UINT32 alignSize);
QN_INT32 DomainParticipantNetRecvThreadDestroy(DomainParticipantNetRecvThread* self);
void DomainParticipantDeleteNetRecvThread(void* self);
QN_INT32 DomainParticipantInitialRecvThread(DomainParticipantImpl* self, const void* qos);
QN_INT32 DomainParticipantAddLocatorToBuiltinThread(DomainParticipantImpl* self, QNNetLocator** locators,
                                                    QN_UINT32 count);
QN_INT32 DomainParticipantAddEntityRecvThread(DomainParticipantImpl* self, NetLocatorInfo* netInfo, const GUID_t* guid,
                                              void* entity);
QN_INT32 DomainParticipantRemoveEntityRecvThread(DomainParticipantImpl* self, NetLocatorInfo* netInfo,
                                                 const GUID_t* guid);
int DomainParticipantInfoDestoryNetRecvThread(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event);
/* The enable and clean-up steps of the receive threads: start them with their
 * CPU masks (0, or 1 when a start failed); destroy them all. */
QN_INT32 DomainParticipantStartRecvThreads(DomainParticipantImpl* self);
QN_INT32 DomainParticipantCleanupRecvThreads(DomainParticipantImpl* self);
QNDDS_END_C

QN_INT32 DomainParticipantOnDataReceived(DomainParticipantImpl* self, const Data& dataMsg, const RTPSReceiver& receiver,
                                         MessageBlock* payload);

#endif /* QNDDS_DOMAINPARTICIPANTIMPL_H */
