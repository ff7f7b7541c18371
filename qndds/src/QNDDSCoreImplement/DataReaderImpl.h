#ifndef QNDDS_DATAREADERIMPL_H
#define QNDDS_DATAREADERIMPL_H
/* The data reader, as far as the receive path hands it what arrived. */
#include <pthread.h>

#include "DDSMsgStatisticsInfo.h"
#include "Data.h"
#include "DataReaderQos.h"
#include "DataBatch.h"
#include "DataFrag.h"
#include "Gap.h"
#include "EntityImpl.h"
#include "Guid_t.h"
#include "ListenerImpl.h"
#include "Heartbeat.h"
#include "InstanceHandle_t.h"
#include "QNLog.h"
#include "QNDDSQualityEvaluationInfo.h"
#include "QNNetwork.h"
#include "QNPrimitiveSeq.h"
#include "QNThreadMutex.h"
#include "RTPSReceiver.h"
#include "ReceivedSampleQueue.h"
#include "SampleInfo.h"
#include "SystemConfiguration.h"
#include "SequenceNumberFacility.h"

struct DomainParticipantImpl;
struct DomainParticipantNetRecvThread;
struct DataReaderNoticeBoard;

/* Called by a builtin reader for each sample it delivers in order. */
typedef QN_INT32 (*DataReaderBuiltinDataReceivedFunc)(DomainParticipantImpl* participant,
                                                       const DDS_SequenceNumber_t* seqNum, void* builtinData,
                                                       const DDS_InstanceHandle_t* instanceId, const GUID_t* srcId);

struct DataReaderBuiltinListener {
    DataReaderBuiltinDataReceivedFunc m_builtinDataReceived;
};

struct SubscriberImpl;
struct TopicImpl;
struct TopicDescriptionImpl;
struct ContentFilteredTopicImpl;
struct QNDDSTypePlugin;
struct QNMemPool;  // "struct", as generated code declares it

/* One local reader; zero-filled at creation. Its own m_storeLock guards
 * everything below, the store, instances, writer records and statuses
 * included, so that the readers of one subscriber are fed side by side.
 * m_qos and m_base.m_enabled change under both the subscriber's lock and
 * the store lock, so either lock is enough to read them. */
struct DataReaderImpl {
    QNThreadMutex m_storeLock;
    QN_BOOLEAN m_hasKey;
    GUID_t m_guid;
    EntityImpl m_base;
    DDS_DataReaderQos m_qos;
    TopicImpl* m_relatedTopic;
    QNDDSTypePlugin* m_relatedTypePlugin; /* the reader's own copy */
    SubscriberImpl* m_parent;
    DataReaderBuiltinListener m_builtinListener;
    DataReaderListenerImpl* m_listener;
    DDS_StatusKindMask m_listenerMask;
    DDS_SampleLostStatus m_sampleLostStatus;
    DDS_SampleRejectedStatus m_sampleRejectedStatus;
    DDS_RequestedIncompatibleQosStatus m_incompatibleQosStatus;
    DDS_SubscriptionMatchedStatus m_matchedStatus;
    QNMemPool* m_memPool;
    QN_UINT32 m_loanedNum;
    MessageBlock* m_ackMsgBlk;
    QN_UINT32 m_maxSampleSize;
    DDS_SampleInfo* m_bufferedInfo;
    void* m_bufferDataPtr;
    WriterSampleList* m_lastWriterInfo;
    GUID_t m_lastRemoteWriterId;
    ReceivedSampleQueue m_recvQueue;
    pthread_t m_callBackHandle;
    QN_BOOLEAN m_needDeadline;
    QN_BOOLEAN m_needLifeSpan;
    QN_BOOLEAN m_needTimeBasedFilter;
    QN_BOOLEAN m_needQuatityEval;
    QN_BOOLEAN m_rejectedByInstance;
    QN_UINT8 m_currentVersion[2];
    DDS_Time_t m_createTime;
    MessageBlock m_loanBlock;
    QN_BOOLEAN m_onSiteDeSerialize;
    QN_UINT32 m_fixedHeaderLen;
    ContentFilteredTopicImpl* m_contentFilterTopic;
    DDS_LivelinessChangedStatus m_livelinessStatus;
    DDS_RequestedDeadlineMissedStatus m_deadlineMissedStatus;
    ConditionSet* m_readConditions;
    QNTimerUserEvent* m_livelinessCheckEvent;
    QNTimerUserEvent* m_lifeSpanEvent;
    DDS_Time_t m_nextExpireTime;
    QNTimerUserEvent* m_lifeCycleCheckEvent;
    DDS_Time_t m_lastLifeCycleTime;
    DDS_Duration_t m_lifeCycleCheckDuration;
    QNMsgStatisticsInfo m_msgInfo;
    QNTimerUserEvent* m_qualityEvalEvent;
    QNDDSSystemDataReaderConfig m_drConfig;
    QNNetLocator* m_sendLocator; /* not owned; may be null */
    QN_INT8* m_publicAddr;       /* owned */
    QNTimerUserEvent* m_ackSendTimer;
    /* Body bytes the reader's reassembly records hold (in use and free),
     * bounded by m_drConfig.m_maxReassemblyBytes, and the incomplete samples
     * dropped to stay within that bound or the per-writer count. */
    QN_UINT64 m_reassemblyBytes;
    QN_UINT64 m_reassemblyDropped;
    /* While a DATA_BATCH is stored, its data-available notice is held for the batch's end. */
    bool m_holdDataAvailable;
    bool m_dataAvailableHeld;
    /* Listener calls of this reader under way, under its store lock:
     * the receive path reads the reader again after them, so a listener
     * cannot delete it. */
    QN_UINT32 m_inListener;
    ListenerNotices m_notices;
    /* Receive threads feeding it with the participant lock let go (atomic):
     * pinned under that lock, so none comes once deletion has taken it; the
     * record is not freed while one is left. */
    QN_UINT32 m_dispatchPins;
    /* Served on locators of its own, whose receive threads end by timer
     * events after its deletion (sooner due than its release). */
    bool m_ownReceivers;
};

/* The store lock (rank QNLOCK_RANK_READER, after the subscriber's lock).
 * Taken through these, so that a thread knows whether it holds any. */
void DataReaderImplLockStore(DataReaderImpl* reader);
void DataReaderImplUnlockStore(DataReaderImpl* reader);
bool DataReaderImplHoldsAnyStore(void);
/* The store lock, after the subscriber's lock when the participant's is
 * held: receive threads feeding a reader, discovery and timer callbacks,
 * whose listener calls inside then keep the order their calls need (a
 * reader fed outside the participant's lock takes its store lock only).
 * True when the subscriber's lock was taken, for the release. */
bool DataReaderImplLockInOrder(DataReaderImpl* reader);
void DataReaderImplUnlockInOrder(DataReaderImpl* reader, bool withSubscriber);
/* The store lock in order, as above, for a scope (taken at once unless
 * `now` is false); unlock() and lock() let it go and take it again inside
 * the scope, around calls that take locks ranked before it. */
class DataReaderStoreLock {
public:
    explicit DataReaderStoreLock(DataReaderImpl* reader, bool now = true)
        : m_dr(reader), m_held(false), m_withSubscriber(false)
    {
        if (now) lock();
    }
    ~DataReaderStoreLock() { unlock(); }
    DataReaderStoreLock(const DataReaderStoreLock&) = delete;
    DataReaderStoreLock& operator=(const DataReaderStoreLock&) = delete;
    void lock()
    {
        if (!m_held) {
            m_withSubscriber = DataReaderImplLockInOrder(m_dr);
            m_held = true;
        }
    }
    void unlock()
    {
        if (m_held) {
            DataReaderImplUnlockInOrder(m_dr, m_withSubscriber);
            m_held = false;
        }
    }

private:
    DataReaderImpl* m_dr;
    bool m_held;
    bool m_withSubscriber;
};

/* Each takes the reader's feed hold above; negative on failure. The payload
 * of a data submessage runs from the chain's read position to the
 * receiver's m_nextMsgOffset. */
QN_INT32 DataReaderImplOnDataReceivedRapid(DataReaderImpl* reader, const GUID_t& srcId, Data& dataMsg,
                                           MessageBlock* payload, RTPSReceiver& receiver);
QN_INT32 DataReaderImplOnDataFragReceived(DataReaderImpl* reader, const GUID_t* srcId, const DataFrag* dataMsg,
                                          MessageBlock* payload, RTPSReceiver* receiver);
QN_INT32 DataReaderImplOnDataBatchReceived(DataReaderImpl* reader, const GUID_t* srcId, const DataBatch* dataMsg,
                                           MessageBlock* payload, RTPSReceiver* receiver);
QN_INT32 DataReaderImplOnHeartbeatReceived(DataReaderImpl* reader, const GUID_t* srcId, const Heartbeat* hb,
                                           const RTPSReceiver* receiver, QNNetSocksAddr* locators, unsigned locatorNum,
                                           QNNetLocator** netLocators, unsigned netLocatorNum,
                                           DomainParticipantNetRecvThread* recvThread, bool fromHeartbeatBatch);
QN_INT32 DataReaderImplOnGapReceived(DataReaderImpl* reader, const GUID_t* srcId, const Gap* gap,
                                     const RTPSReceiver* receiver);

/* One window slot: null (not arrived), DATA_SAMPLE_NODE_GAP_MARKER (written
 * off) or the received node. */
struct ReceivedWindowNode {
    DataSampleNode* m_sampleNode;
};

/* The most slots a writer's receive window grows to; a reliable sample
 * farther ahead is dropped and asked for again later. */
#define READER_MAX_RECV_WINDOW 65536u

/* A reader's record of one matched remote writer. m_writerId comes first. */
struct WriterSampleList {
    GUID_t m_writerId;
    QN_BOOLEAN m_isAlive;
    DDS_SequenceNumber_t m_historySeq;
    DataFragInfoMap* m_dataFragInfo;
    QN_UINT32 m_fragSize;
    DataFragInfo* m_freeFragInfo;
    QN_UINT32 m_freeFragInfoNum;
    QN_UINT32 m_maxFreeFragInfoNum;
    QN_UINT32 m_hbCounter;
    QN_UINT32 m_ackNackCounter;
    ReceivedWindowNode* m_recvedSamples;
    QN_UINT32 m_recvWindowSize;
    DDS_SequenceNumber_t m_expectNum;
    DDS_SequenceNumber_t m_maxSeqNum;
    DDS_SequenceNumber_t m_maxReservedSeqNum;
    DDS_SequenceNumber_t m_deliveringNum;
    DDS_SequenceNumber_t m_lastFragSeqNum;
    DataFragInfo* m_lastDataFragInfo;
    DDS_SequenceNumber_t m_lastNackMaxSeqNum;
    DDS_Time_t m_lastNackTime;
    QN_INT64 m_repairRoundTripNs; /* request to first repair, smoothed; 0 before one is seen */
    QN_UINT32 m_strength;
    DDS_SequenceNumber_t m_curCoherentSeqNum;
    DDS_Duration_t m_lifeSpan;
    QNNetLocator* m_sendLocator;
    QN_UINT64 m_recvCount[QN_MSG_STATISTICS_KINDS]; /* this link's message counters */
    QN_BOOLEAN m_resetQualityEvalInfo;
    QN_INT64 m_diffTime;
    /* This link's quality figures; its counters are m_recvCount, copied in when published. */
    DDS_LinkQualityEvaluationInfo m_qualityEvalInfo;
};

/* A fresh record for writerId entered in the reader's writer map (one slot,
 * expecting 1), or null. The caller holds the reader's store lock. */
WriterSampleList* WriterSampleListNew(DataReaderImpl* dr, const GUID_t* writerId);
/* Gives back the window's nodes and reservations (at most one window), then
 * removes and frees the record. */
void WriterSampleListDelete(DataReaderImpl* dr, WriterSampleList* writer);
/* Releases the link's quality figures. */
void WriterSampleListReleaseQualityEval(WriterSampleList* writer);

QN_INT32 DataReaderImplOnDataReceived(DataReaderImpl* reader, const GUID_t& srcId, Data& dataMsg,
                                      MessageBlock* payload, RTPSReceiver& receiver);
QN_INT32 DataReaderImplDataRTPSCheck(DataReaderImpl* reader, const DDS_SequenceNumber_t* seqNum,
                                     QN_UINT32* requestedNum, WriterSampleList* writer);
QN_INT32 DataReaderImplFillDataSampleNode(DataReaderImpl* reader, WriterSampleList* writer, DataSampleNode* node,
                                          const GUID_t* srcId, const DDS_SequenceNumber_t* seqNum,
                                          const ParameterList* inlineQos, const RTPSReceiver* receiver,
                                          bool needDeserialize, bool alreadyDeserialize, bool littleEndian,
                                          MessageBlock* payload);
QN_INT32 DataReaderImplDataWriterStoreData(DataReaderImpl* reader, WriterSampleList* writer,
                                           const DDS_SequenceNumber_t* seqNum, DataSampleNode* node);
QN_INT32 DataReaderImplDeliverData(DataReaderImpl* reader, WriterSampleList* writer);
void DataReaderImplMoveToNextExpectedNum(DataReaderImpl* reader, WriterSampleList* writer);

/* Acceptance, storing and notification. */
QN_INT32 DataReaderImplVerifyStoreSampleCondition(DataReaderImpl* reader, DataSampleNode* node);
QN_INT32 DataReaderImplStoreDataSample(DataReaderImpl* reader, const GUID_t* writerId, DataSampleNode* node);
QN_INT32 DataReaderDisposeOrUnregisterReceived(DataReaderImpl* reader, const GUID_t* writerId, DataSampleNode* node,
                                               SubscriptionInstance* instance);
QN_INT32 DataReaderImplDeserialize(DataReaderImpl* reader, const GUID_t* writerId, bool littleEndian,
                                   MessageBlock* payload, DataSampleNode* node, void* sample);
QN_INT32 DataReaderImplInfoUser(DataReaderImpl* reader, DataSampleNode* node);
/* Data available to the application: called by the reader with its locks
 * held. On a receive thread inside the walk (or inside a listener call) the
 * call is recorded and made once the walk has let go of every core lock
 * (once the listener has returned); elsewhere it is made now.
 * A reader's calls never overlap: one due while another runs is made by
 * the running one when it ends. */
void DataReaderImplNotifyDataAvailable(DataReaderImpl* reader);
/* A status other than data available just counted (its bit set): true
 * when its listener call is recorded as above, to be made with the status
 * read as its get_*_status reads it; false when it is to be made now. */
bool DataReaderImplDeferStatus(DataReaderImpl* reader, DDS_StatusKind kind);
/* A stored sample for the reader's data-arrived listener (the caller holds
 * its store lock): true when its call is recorded as above, the node held
 * until the call returns; false when it is to be made now. */
bool DataReaderImplDeferArrived(DataReaderImpl* reader, DataSampleNode* node);
/* Brackets a receive callback: calls recorded between are made by the end.
 * False when this thread defers already (or calls out): nothing to end. */
bool DataReaderImplDeferNotices(void);
/* The same for a timer callback or an application call on dp's entities;
 * false also when this thread holds dp's lock already. */
bool DataReaderImplDeferNoticesOf(DomainParticipantImpl* dp);
void DataReaderImplCallDeferredNotices(void);
/* The bracket as a scope: made before the work takes its locks, it ends
 * after they are let go. */
struct ListenerCallScope {
    bool m_deferring;
    explicit ListenerCallScope(DomainParticipantImpl* dp) : m_deferring(DataReaderImplDeferNoticesOf(dp)) {}
    ~ListenerCallScope()
    {
        if (m_deferring) {
            DataReaderImplCallDeferredNotices();
        }
    }
    ListenerCallScope(const ListenerCallScope&) = delete;
    ListenerCallScope& operator=(const ListenerCallScope&) = delete;
};
/* Before readers are deleted: the scope is one reader, or a subscriber's,
 * or a participant's (the first of dr, sub, dp not null). This thread's
 * recorded calls in the scope are dropped, those of other threads are
 * waited for, and none starts until DataReaderImplOpenNotices(scope).
 * PRECONDITION_NOT_MET (nothing closed) inside the call of a reader of the
 * scope, or when another thread's call is under way and this thread could
 * not wait for it: holding the participant's lock, or inside a listener
 * while another listener waits already. */
DDS_ReturnCode_t DataReaderImplCloseNotices(DomainParticipantImpl* dp, SubscriberImpl* sub, DataReaderImpl* dr);
void DataReaderImplOpenNotices(DomainParticipantImpl* dp, const void* scope);
/* After a listener of the scope (a reader, subscriber or participant of
 * dp) is replaced: waits for the calls other threads are making now in the
 * scope, which may still use the old one (not inside a listener, nor
 * holding the participant's lock). */
void DataReaderImplWaitRunningNotices(DomainParticipantImpl* dp, const void* scope);
/* Around a receive thread's feeding of the reader outside the participant
 * lock; pinned under that lock. */
void DataReaderImplPinDispatch(DataReaderImpl* reader);
void DataReaderImplUnpinDispatch(DataReaderImpl* reader);
/* A participant's share of the above: its lock and the calls under way. */
DataReaderNoticeBoard* DataReaderImplNoticeBoardNew(void);
void DataReaderImplNoticeBoardDestroy(DataReaderNoticeBoard* board);
/* True on a receive thread inside its walk or its calls after the walk. */
bool DataReaderImplInListener(void);
QN_INT32 DataReaderImplInfoPlainStatus(DataReaderImpl* reader, DDS_StatusKind status);
QN_INT32 DataReaderImplGetSampleLostStatus(DataReaderImpl* reader, DDS_SampleLostStatus* status);
QN_INT32 DataReaderImplGetSampleRejectedStatus(DataReaderImpl* reader, DDS_SampleRejectedStatus* status);
/* Later steps' entries, with minimal bodies until they exist. */
QN_INT32 DataReaderGetKeyHash(DataReaderImpl* reader, const void* sample, DDS_InstanceHandle_t* handle);
void DataReaderImplUpdateQualityEvalInfo(DataReaderImpl* reader, WriterSampleList* writer, DataSampleNode* node);
void DataReaderImplSetReadConditonTriggerValue(DataReaderImpl* reader);

/* The reader unit's log records name its source file. */
#define DR_LOG(type, ...)                                                                              \
    do {                                                                                               \
        QNLogAquireLock();                                                                             \
        QNLogToConsole((type), NULL, NULL, 0, "qndds/src/QNDDSCoreImplement/DataReaderImpl", __FUNCTION__, \
                       __LINE__, __VA_ARGS__);                                                         \
        QNLogReleaseLock();                                                                            \
    } while (0)

/* An ADMIN_INFO trace of the reader, written when its debug number is admitted. */
#define DR_DEBUG(dr, no, ...)                                                                          \
    do {                                                                                               \
        if (QNLogEntityDebugWanted() &&                                                            \
            QNLogVerifyDebugCondition((no), (dr)->m_relatedTopic->m_description.m_topicName,          \
                                      &(dr)->m_guid)) {                                                \
            QNLogAquireLock();                                                                         \
            QNLogToConsole(QNLOG_ADMIN_INFO, &(dr)->m_guid, (dr)->m_relatedTopic->m_description.m_topicName, \
                           (no), "qndds/src/QNDDSCoreImplement/DataReaderImpl", __FUNCTION__, __LINE__,  \
                           __VA_ARGS__);                                                               \
            QNLogReleaseLock();                                                                        \
        }                                                                                              \
    } while (0)

/* Life of a reader. The subscriber calls creation and deletion with the
 * participant's and its own lock held; the others take what they need. */
DataReaderImpl* DataReaderImplNew(SubscriberImpl* sub, TopicDescriptionImpl* td, const DDS_DataReaderQos* qos,
                                  DataReaderListenerImpl* listener, DDS_StatusKindMask mask, QNMemPool* pool);
/* Rebuilds the store and the events of a reader not yet enabled; 0 or -1. */
QN_INT32 DataReaderQosInitial(DataReaderImpl* dr, const DDS_DataReaderQos* qos);
DDS_ReturnCode_t DataReaderImplEnable(DataReaderImpl* dr);
DDS_ReturnCode_t DataReaderImplSetQos(DataReaderImpl* dr, const DDS_DataReaderQos* qos);
DDS_ReturnCode_t DataReaderImplGetQos(DataReaderImpl* dr, DDS_DataReaderQos* qos);
DDS_ReturnCode_t DataReaderSetQosWithProfile(DataReaderImpl* dr, const char* library, const char* profile,
                                             const char* qosName);
DDS_ReturnCode_t DataReaderImplSetListener(DataReaderImpl* dr, DataReaderListenerImpl* listener,
                                           DDS_StatusKindMask mask);
DataReaderListenerImpl* DataReaderImplGetListener(DataReaderImpl* dr);
QN_UINT16 DataReaderImplGetStatusChanges(DataReaderImpl* dr);
EntityImpl* DataReaderImplAsEntity(DataReaderImpl* dr);
TopicDescriptionImpl* DataReaderImplGetTopicDescription(DataReaderImpl* dr);
SubscriberImpl* DataReaderImplGetSubscriber(DataReaderImpl* dr);
/* 0; 4 while a loan or a read condition exists (nothing changes); 1 when a
 * step failed. An enabled reader's record is released 11 ms later. */
DDS_ReturnCode_t DataReaderImplDelete(DataReaderImpl* dr);
DDS_ReturnCode_t DataReaderImplCleanup(DataReaderImpl* dr);
int DataReaderInfoDeleteDataReader(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event);
/* Releases at once every record of this subscriber still waiting for its
 * event; called before the subscriber itself goes. */
/* Readers on locators of their own only with `ownReceivers`: their
 * receive threads may still run until the subscriber's own release. */
void DataReaderImplCompleteDeferredReleases(SubscriberImpl* sub, bool ownReceivers);
QN_UINT32 DataReaderImplPendingReleases(void);

/* Neighbours' entries, given minimal bodies until their owners land. */
struct QNSedp;
struct DDS_SubscriberQos;
/* The reader side of matching: 0 associated or already, 1 partitions differ,
 * 2 QoS incompatible, negative on failure. */
struct DiscoveredWriterData;
QN_INT32 DataReaderImplAssociationWriter(DataReaderImpl* reader, const GUID_t* writerGuid,
                                         const struct DiscoveredWriterData* writerData);
/* A matched writer re-tested after a QoS change: 0 kept, positive dropped, negative on failure. */
QN_INT32 DataReaderImplUpdateWriterQos(DataReaderImpl* reader, const GUID_t* writerGuid,
                                       const struct DiscoveredWriterData* writerData);
QN_INT32 QNSedpDataReaderUpdateQos(QNSedp* sedp, const GUID_t* guid, const DDS_DataReaderQos* qos,
                                   const DDS_SubscriberQos* subQos);

/* Later reader steps, given minimal bodies until they exist. */
QN_INT32 DataReaderImplSendAckNack(DataReaderImpl* reader, WriterSampleList* writer);
int DataReaderImplSendAckNackPeriod(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event);
int DataReaderImplInstanceDeadlineCheckEvent(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event);
int DataReaderImplReaderLifeCycleEventCheck(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event);
int DataReaderImplWriterLivelinessCheckEvent(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event);
int DataReaderImplLifeSpanEventCheck(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event);
int DataReaderImplQualityEvalEventCheck(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event);
DDS_ReturnCode_t DataReaderImplDeleteContainedEntities(DataReaderImpl* reader);
QN_INT32 DataReaderImplDisAssociateWriter(DataReaderImpl* reader, const GUID_t* writerId);

/* Matching and liveliness of remote writers; each takes the store lock
 * (the periodic check and the matched-publication query the participant's
 * lock first). */
QN_INT32 DataReaderImplQosRox(DataReaderImpl* reader, const struct DiscoveredWriterData* writerData);
QN_INT32 DataReaderImplSetQosRxOMatchFailed(DataReaderImpl* reader, QN_INT32 policyId, QN_UINT32 entry);
QN_INT32 DataReaderImplOnLivelinessReceived(DataReaderImpl* reader, const GUID_t* writerId);
QN_INT32 DataReaderImplDataWriterBecomeAlive(DataReaderImpl* reader, WriterSampleList* writer, bool notify);
QN_INT32 DataReaderImplDataWriterBecomeNotlive(DataReaderImpl* reader, WriterSampleList* writer);
QN_INT32 DataReaderImplBuiltinRemoveEndpoint(DataReaderImpl* reader, const GUID_t* remoteWriter,
                                             const GUID_t* endpoint);
struct DDS_PublicationBuiltinTopicData;
DDS_ReturnCode_t DataReaderImplGetMatchedPublicationData(DataReaderImpl* reader,
                                                         struct DDS_PublicationBuiltinTopicData* data,
                                                         const DDS_InstanceHandle_t* handle);
DDS_ReturnCode_t DataReaderImplGetMatchedPublications(DataReaderImpl* reader, DDS_InstanceHandleSeq* handles);
/* PRECONDITION_NOT_MET for a reliable non-volatile reader whose store lock
 * the caller holds: no delivery could end the wait. */
DDS_ReturnCode_t DataReaderImplWaitForHistoricalData(DataReaderImpl* reader, const DDS_Duration_t* maxWait);
QN_INT32 DataReaderImplGetLivelinessChangedStatus(DataReaderImpl* reader, DDS_LivelinessChangedStatus* status);
QN_INT32 DataReaderImplGetSubscriptionMatchedStatus(DataReaderImpl* reader, DDS_SubscriptionMatchedStatus* status);
QN_INT32 DataReaderImplGetRequestedDeadlineMissedStatus(DataReaderImpl* reader,
                                                        DDS_RequestedDeadlineMissedStatus* status);
QN_INT32 DataReaderImplGetRequestedIncompatibleQosStatus(DataReaderImpl* reader,
                                                         DDS_RequestedIncompatibleQosStatus* status);
/* Discovery's answer for a remote writer's lease: 1 alive, 0 not. */
QNDDS_BEGIN_C
QN_INT32 QNSedpAssertWriterLiveliness(QNSedp* sedp, const GUID_t* writerGuid);
QNDDS_END_C

#endif /* QNDDS_DATAREADERIMPL_H */
