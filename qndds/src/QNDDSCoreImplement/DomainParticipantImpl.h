#ifndef QNDDS_DOMAINPARTICIPANTIMPL_H
#define QNDDS_DOMAINPARTICIPANTIMPL_H
/* The domain participant: the record with its ids, discovery state, timer,
 * receive threads, containers and default QoS; building, enabling and timed
 * teardown; the type registry.
 *
 * Receive part: the per-thread receive record that every receive callback
 * gets, with the parser state, one reusable decoding record per submessage
 * kind and the reply buffers its handlers send from the receive thread. A
 * record is used by its own receive thread only.
 *
 * The receive callback checks and walks each received RTPS message and its
 * handlers hand the submessages to discovery, the local readers and the
 * local writers. On the receive road: m_dpRscLock (around a fast-shape
 * hand-over, or for a whole walk), then one writer's publisher lock, kept in
 * m_ownedMutexWriter from one ACKNACK or NACK_FRAG to the next and released
 * before m_dpRscLock at every exit and before any DATA or HEARTBEAT, or a
 * reader's store lock taken by each reader entry (after its subscriber's
 * lock when m_dpRscLock is held). DATA, DATA_FRAG, DATA_BATCH and HEARTBEAT
 * (with UDP reply addresses) go to user readers with the walk's hold of
 * m_dpRscLock let go: each reader is pinned under it
 * (DataReaderImplPinDispatch; a pinned reader is not freed) and fed under its
 * own store lock only, so receive threads of one participant meet only on a
 * reader; builtin readers and GAP stay under m_dpRscLock. At most one
 * publisher lock per receive thread.
 * The data-available, data-arrived (the sample held for it) and status
 * listeners of user readers and writers that
 * a callback makes due are called at its end, with none of these locks held
 * (DataReaderImplCallDeferredNotices), however many entities it reaches; so
 * are those a timer callback or an application call makes due
 * (ListenerCallScope, taken before the call's first hold of m_dpRscLock),
 * and those a listener's own application calls make due, after that
 * listener returns; a topic's inconsistent-topic calls likewise. The domain
 * callback runs with the walk's single hold of m_dpRscLock let go.
 *
 * Lock order (all recursive): the factory's m_factoryLock, then a
 * participant's m_dpRscLock, then a publisher's pubRscLock (which also
 * guards its writers) or a subscriber's m_subRscLock (its reader set, QoS
 * and listener), then a user reader's store lock (DataReaderImpl
 * m_storeLock: its store, instances, writer records and statuses; a builtin
 * reader's ranks with the publisher locks, as its delivery runs discovery,
 * which takes them; a reader's enable, set_qos and deletion let it go
 * around discovery's writes), then the SPDP
 * announcer's lock, then a timer's lock; on the write path a writer's write
 * lock comes first, and a write that holds its publisher's lock once gives
 * it up for the socket, stream and link writes of its messages
 * (DataWriterFlushSends), holding the writer's send lock, and takes it again
 * to complete them (a periodic heartbeat or a batch flush on a timer thread
 * likewise); the
 * send lock is only tried under a publisher's lock and ranks with it, and a
 * write that finds it busy gives its publisher's lock up to wait for it. Debug builds check these ranks (QNLockRank.h). The
 * factory's participant table and QoS repository locks, the condition-list
 * lock (ConditionImpl.h), each participant's listener-call lock
 * (DataReaderImplNotify.cpp)
 * and the live-writer list are leaves below all of them. Teardown waits for its timer
 * stages under the factory lock, so no timer callback takes the factory
 * lock. A call that must wait for a thread needing one of these locks drops
 * only its own hold, or refuses (PRECONDITION_NOT_MET) when its caller holds
 * the lock already; a reader is not deleted from inside its own listener. */
#include "AckNack.h"
#include "DDSMsgStatisticsInfo.h"
#include "Data.h"
#include "DataBatch.h"
#include "DataFrag.h"
#include "DataReaderImpl.h"
#include "DataWriterImpl.h"
#include "DomainParticipantQos.h"
#include "EntityImpl.h"
#include "Gap.h"
#include "Heartbeat.h"
#include "InfoDestination.h"
#include "InfoReply.h"
#include "InfoSource.h"
#include "InfoTimestamp.h"
#include "ListenerImpl.h"
#include "MessageBlock.h"
#include "NackFrag.h"
#include "NetLocatorInfo.h"
#include "PublisherQos.h"
#include "QNContainerInstances.h"
#include "QNDDSSystemConfigSeam.h"
#include "QNDDSTypePlugin.h"
#include "QNMemPool.h"
#include "QNNetRecvThread.h"
#include "QNNetwork.h"
#include "QNSedp.h"
#include "QNSemaphore.h"
#include "QNSpdp.h"
#include "QNThreadMutex.h"
#include "QNTimer.h"
#include "QosPolicy.h"
#include "RTPSMsgHeader.h"
#include "RTPSReceiver.h"
#include "SubscriberQos.h"
#include "TopicQos.h"

class QNTimer;
class QNNetRecvThread;
struct DomainParticipantImpl;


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

struct DomainParticipantFactoryImpl;
struct DomainParticipantListenerImpl;
struct PublisherImpl;
struct SubscriberImpl;
struct TopicImpl;
struct QNSpdp;
struct QNSedp;
struct QNMemPool;  // "struct", as generated code declares it
struct EntityIdCollection;


#define QNDDS_MAX_PER_PORT_RECV_THREADS 128

/* Records of the participant's units carry the participant's unit name. */
#define QNDDS_DP_LOG(type, ...)                                                                                 \
    do {                                                                                                        \
        QNLogAquireLock();                                                                                      \
        QNLogToConsole((type), NULL, NULL, 0, "DomainParticipantImpl.cpp", __FUNCTION__, __LINE__, __VA_ARGS__); \
        QNLogReleaseLock();                                                                                     \
    } while (0)

/* One registered type: the plugin (not owned) and the topics that use it. */
struct RegisteredTypeInfo {
    QNDDSTypePlugin* m_typePlugin;
    bool m_isDynamicData;
    DDS_InstanceHandleSet* m_relatedTopicIds;
    bool m_builtinType;
};

struct DomainParticipantImpl {
    PublisherImpl* m_autoCreatedPub;
    SubscriberImpl* m_autoCreatedSub;
    EntityImpl m_base;
    DomainParticipantFactoryImpl* m_factory;
    QN_UINT32 m_domainId;
    GuidPrefix_t m_prefix;
    GUID_t m_debugGuid; /* prefix + ENTITYID_PARTICIPANT: tags log records */
    QNTimer* m_timer;
    QNSpdp* m_spdp;
    QNSedp* m_sedp;
    /* Receive threads by thread kind: index 0 UDP, 1 TCP. */
    DomainParticipantNetRecvThread* m_allPortRecvThread[2];
    DomainParticipantNetRecvThread* m_perKindMetaRecvThread[2];
    DomainParticipantNetRecvThread* m_perKindUserRecvThread[2];
    DomainParticipantNetRecvThread* m_perPortRecvThreads[QNDDS_MAX_PER_PORT_RECV_THREADS];
    QN_UINT32 m_perPortRecvThreadsNum;
    DomainParticipantNetRecvThread* m_shmemRecvThread; /* no system thread */
    RegisteredTypeMap* m_typeInfo;
    TopicInfoMap* m_topics;
    char* m_findTopicName;
    QNSemaphore* m_findTopicSema;
    PublisherImplSet* m_publishers;
    SubscriberImplSet* m_subscribers;
    ContentFilteredTopicSeq* m_contentFilterTopics;
    EntityIdCollection* m_entityCollection;
    DDS_DomainParticipantQos m_qos;
    DomainParticipantListenerImpl* m_listener;
    QN_UINT32 m_listenerMask;
    DDS_PublisherQos m_defaultPubQos;
    DDS_SubscriberQos m_defaultSubQos;
    DDS_TopicQos m_defaultTopicQos;
    QNMemPool* m_memPool; /* not thread-safe; handed to subscribers and readers */
    QNThreadMutex m_dpRscLock;
    QNSemaphore* m_cleanupSem;
    PublisherImpl* m_qualityEvalPublisher;
    DataWriterImpl* m_qualityEvalWriter;
    TopicImpl* m_qualityEvalTopic;
    QNMsgStatisticsInfo m_msgStatisticsInfo;
    PublisherImpl* m_msgStatisticsInfoPublisher;
    DataWriterImpl* m_msgStatisticsInfoWriter;
    TopicImpl* m_msgStatisticsInfoTopic;
    QNTimerUserEvent* m_msgStatistcsInfoTimer;
    QNDDSSystemDomainParticipantConfig m_dpConfig;
    char* m_defaultPublicAddr;
    QNNetLocator* m_defaultSendLocator;
    /* Set once discovery was enabled, so a retried enable starts nothing twice. */
    bool m_sedpEnabled;
    bool m_spdpEnabled;
    bool m_recvThreadsStarted;
    /* Finds waiting for a topic; m_findTopicName is cleared when the last one leaves. */
    QN_UINT32 m_findTopicWaiters;
    /* Recorded listener calls of its readers and writers not yet ended (DataReaderImplNotify.cpp). */
    QN_UINT32 m_noticesPending;
    DataReaderNoticeBoard* m_noticeBoard;
    /* Messages dropped by the receive path (atomic: every receive thread
     * counts); non-RTPS ones are logged once, then at most once a minute. */
    QN_UINT64 m_malformedMessageCount;
    QN_UINT64 m_nonRtpsMessageCount;
    QN_UINT64 m_nonRtpsLastLogMs;
};

QNDDS_BEGIN_C
/* Builds a participant, not enabled; called by the factory under its lock. */
DomainParticipantImpl* DomainParticipantImplNew(DomainParticipantFactoryImpl* factory, QN_UINT32 domainId,
                                                const DDS_DomainParticipantQos* qos,
                                                DomainParticipantListenerImpl* listener, QN_UINT32 mask);
QNDDS_API DDS_ReturnCode_t DomainParticipantEnable(DomainParticipantImpl* self);
/* Tears the participant down and frees it; the caller removed it from every table. */
void DomainParticipantImplCleanup(DomainParticipantImpl* self);
QN_UINT32 DomainParticipantGetParticipantId(void);
/* The participant ids this copy of the library hands out: all of them on
 * Linux; on Windows a share per copy loaded into the process. */
void DomainParticipantModuleIdRange(QN_UINT32* base, QN_UINT32* max);
#ifdef _WIN32
/* This copy's index among the loaded modules that export
 * g_ddsModuleInstanceId, and their number. */
QN_INT32 QNGetCurrentQNDDSModuleAndIndex(QN_INT32* count);
#endif
int DomainParticipantImplWaitEntitiesCleanup(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event);
int DomainParticipantImplDiscoveryProtocolCleanup(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event);
/* True when the calling thread is one of the participant's own (timer or receive). */
bool DomainParticipantImplOnOwnThread(const DomainParticipantImpl* self);
/* The next id DomainParticipantGetParticipantId hands out (tests). */
void DomainParticipantSetNextParticipantId(QN_UINT32 next);

/* Type registry. */
QNDDS_API DDS_ReturnCode_t DomainParticipantRegisterType(DomainParticipantImpl* self, const char* typeName,
                                                         QNDDSTypePlugin* typePlugin);
QNDDS_API DDS_ReturnCode_t DomainParticipantRegisterTypeImpl(DomainParticipantImpl* self, const char* typeName,
                                                             QNDDSTypePlugin* typePlugin, bool isDynamicData,
                                                             bool builtinType);
QNDDS_API void* DomainParticipantGetTypeSupport(DomainParticipantImpl* self, const char* typeName);
QNDDS_API DDS_ReturnCode_t DomainParticipantUnRegisterType(DomainParticipantImpl* self, const char* typeName);
QNDDS_API bool DomainParticipantGetBuiltinEntityId(const char* topicName, EntityId_t* entityId, bool isReader);
QNDDS_END_C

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
QN_INT32 DomainParticipantInitialRecvThread(DomainParticipantImpl* self, const DDS_DomainParticipantQos* qos);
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

#include "DomainParticipantMonitoring.h"

#endif /* QNDDS_DOMAINPARTICIPANTIMPL_H */
