#ifndef QNDDS_DATAWRITERIMPL_H
#define QNDDS_DATAWRITERIMPL_H
/* The core data writer record and its derived settings. The writer's state
 * is guarded by its publisher's pubRscLock; the history's waits release that
 * lock while they block. */
#include <atomic>

#include "AckNack.h"
#include "DataWriterQos.h"
#include "EntityImpl.h"
#include "Guid_t.h"
#include "ListenerImpl.h"
#include "MessageBlock.h"
#include "NackFrag.h"
#include "QNContainerInstances.h"
#include "QNNetwork.h"
#include "QNThreadMutex.h"
#include "QNTimer.h"
#include "RTPSReceiver.h"
#include "QNSeqTypeDefine.h"
#include "SerializedDataHeader.h"
#include "SystemConfiguration.h"
#include "DDSMsgStatisticsInfo.h"
#include "QNSeqTypeDefine.h"
#include "SubscriptionBuiltinTopicData.h"

struct PublisherImpl;
struct TopicImpl;
struct RemoteReaderList;
struct ReaderInfo;
class SampleManager;

typedef enum DataWriterType {
    DWT_UNKNOWN = 0,
    DWT_APPLICATION_DEFINED = 1,
    DWT_BUILTIN_PARTICIPANT = 2,
    DWT_BUILTIN_PUBLICATIONS = 3,
    DWT_BUILTIN_SUBSCRIPTIONS = 4,
    DWT_BUILTIN_TOPICS = 5,
    DWT_BUILTIN_PARTICIPANT_MESSAGE = 6,
    DWT_BUILTIN_RAPIDIOINFO_DATA = 7
} DataWriterType;

typedef struct BatchInfo {
    QN_INT64 tsResolution;
    QN_UINT32 maxDataBytes;
    QN_UINT32 maxSamples;
    QN_UINT32 maxBatches;
} BatchInfo;

typedef struct HeartbeatInfo {
    QN_UINT32 hbCounter;
    QN_UINT32 piggybackHBSamples;
    QN_UINT32 nextPiggybackHBSamplesLeft;
    QN_UINT32 periodicHbCounter;
    QN_INT64 lastTickMaxSn; /* the newest number at the last periodic tick */
} HeartbeatInfo;

/* Settings derived from the QoS and the system configuration at enable;
 * the other writer units read these rather than the QoS. */
typedef struct WriterInfo {
    bool reliableWriter;
    bool enableBatch;
    bool asyncBatchFlush;
    bool asyncWrite;
    bool keepAllHistory;
    bool isBuiltin;
    bool keyedType;
    bool sampleSizeCheck;
    bool rawTransfer;
    DDS_SequenceNumber_t rawSampleSeqNum;
    bool bySourceDestinationOrder;
    bool withoutTs;
    bool withoutInlineQos;
    bool disallowMsgCoalesce;
    bool deadlineCheck;
    bool livelinessCheck;
    bool threadSafeWrite;
    bool littleEndian;
    bool switchEndian;
    bool msgHeaderCoalesce;
    bool onSiteSerializing;
    bool noHistoryCache;
    bool fixedSampleSize;
    bool fastHbMode;
    bool hasNack;
    SerializedDataHeader serializedDataHeader;
    DataWriterType writerType;
    QN_UINT32 sampleMaxSize;
    QN_UINT32 fragmentLength;
    QN_UINT32 maxBlockingTime; /* ms; 0xFFFFFFFF: infinite */
    QN_UINT32 extraHeaderLen;
    QN_INT32 maxSamplesCount;
    QN_INT32 maxSamplesCountPerInstance;
    QN_INT32 fragsDelayCount;
    QN_UINT64 hbPeriod;
    QN_UINT64 fastHbPeriod;
    QNMsgStatisticsInfo msgInfo;
    BatchInfo batchInfo;
    HeartbeatInfo hbInfo;
} WriterInfo;

/* Header of samples sent without RTPS framing; never sent in this system. */
typedef struct NoRtpsHeader {
    QN_UINT8 magic[8];
    QN_UINT8 flags[4];
    GUID_t writerId;
    GUID_t readerId;
    QN_UINT32 length;
    DDS_SequenceNumber_t seqNum;
    DDS_Duration_t timestamp;
} NoRtpsHeader;

typedef struct NoRtpsDataHeader {
    NoRtpsHeader protocolHeader;
    QN_UINT32 dataLength;
} NoRtpsDataHeader;

/* Allocated zero-filled from the publisher's pool, then constructed. The
 * entity part comes first: a writer is also an entity. */
/* A writer's send lock and its two message batches (made at the first
 * send after the lock): made and ranked with the record, gone with it. */
struct DataWriterSendLock {
    QNThreadMutex mutex;
    struct DataWriterDeferredSends* queue; /* filled under pubRscLock */
    struct DataWriterDeferredSends* tail;  /* the last one chained to queue */
    struct DataWriterDeferredSends* wire;  /* being sent by the holder */
    struct DataWriterDeferredSends* spare; /* chained ones, kept for reuse */
    QN_UINT32 chained;                     /* made beyond the first two */
    QN_UINT32 queued;                      /* messages in queue's chain */
    DataWriterSendLock();
    ~DataWriterSendLock();
    DataWriterSendLock(const DataWriterSendLock&) = delete;
    DataWriterSendLock& operator=(const DataWriterSendLock&) = delete;
};

struct DataWriterImpl {
    EntityImpl entity{};
    GUID_t guid{};
    PublisherImpl* factory{};
    TopicImpl* topic{};
    RemoteReaderList* remoteReaders{};
    EntityId_t remoteReaderId{};
    DDS_DataWriterQos qos{};
    DataWriterListenerImpl* listener{};
    DDS_StatusKindMask listenerMask{};
    ListenerNotices notices{};
    InstanceListMap instances{};
    SampleManager* sampleManager{};
    InstanceInfo* nokeyInst{};
    QNMemPool* memPool{};
    QNTimer* batchTimer{};
    QNTimerUserEvent* batchTimerEvent{};
    QNTimer* generalTimer{};
    QNTimerUserEvent* heartbeatTimerEvent{};
    MessageBlock* msgBuf{};
    QN_UINT32 msgBufCount{};
    WriterInfo statistic{};
    void** sendSamplesBuf{};
    QNThreadMutex* pubRscLock{}; /* the publisher's resource lock */
    QNTimerUserEvent* instPurgeTimerEvent{};
    QNTimerUserEvent* livelinessTimerEvent{};
    DDS_LivelinessLostStatus livelinessLostStatus{};
    DDS_OfferedDeadlineMissedStatus offeredDeadlineMissedStatus{};
    QNTimerUserEvent* deadlineTimerEvent{};
    DDS_OfferedIncompatibleQosStatus offeredIncompatibleQosStatus{};
    DDS_PublicationMatchedStatus publicationMatchedStatus{};
    DDS_SequenceNumber_t* coherentSetSnLoc{};
    QN_BOOLEAN coherentChanges{};
    DDS_SequenceNumber_t firstCoherentSample{};
    QNThreadMutex threadSafeWriteLock{};
    /* Held by the thread that sends the writer's messages after pubRscLock
     * (a write, DataWriterOpenSends): keeps them in order. Taken only by a
     * try under pubRscLock, held while retaking it; other threads queue
     * their messages for the holder meanwhile. */
    DataWriterSendLock sendLock;
    NoRtpsDataHeader noRtpsDataHeader{};
    QNDDSSystemDataWriterConfig m_dwConfig{};
    QN_BOOLEAN isUserForward{};
    ReaderMap sendInfoDst{};
    QNNetLocator* sendLocator{};
    QN_INT8* publicAddr{};
    DDS_ULongSeq m_available_affinity_masks{};
    /* Work buffer of the key hashes, reused by every write; from memPool. */
    QN_INT8* keyHashBuf{};
    QN_UINT32 keyHashBufLen{};
    /* The pending deferred clean-up, listed until it ran or was completed. */
    QNTimerUserEvent* deleteEvent{};
    DataWriterImpl* pendingCleanupNext{};
    /* Flushes of its messages on the wire with pubRscLock given up; counted
     * under that lock. While non-zero the record is not freed. */
    QN_UINT32 sendsOnWire{};
    /* Its publisher went while a periodic heartbeat was on the wire: the
     * heartbeat call frees the record once it has the lock back. */
    bool freeAfterSends{};
    /* Jobs of its messages queued on or run by the publisher's send
     * threads: while non-zero the record is not freed. */
    std::atomic<QN_UINT32> asyncJobs{};

    DataWriterImpl() : instances(), sendInfoDst() {}
    ~DataWriterImpl() {}
};

QNDDS_BEGIN_C
/* One ACKNACK from the remote reader (prefix given, entity id in the
 * submessage); called with the publisher lock held; negative on failure. */
QN_INT32 DataWriterInfoAckNack(DataWriterImpl* writer, const GuidPrefix_t* readerPrefix, const RTPSReceiver* receiver,
                               const AckNack* ackMsg);
/* One NACK_FRAG; isLast: no further NACK_FRAG follows in the message. */
QN_INT32 DataWriterInfoNackFrag(DataWriterImpl* writer, const GuidPrefix_t* readerPrefix, const NackFrag* msg,
                                bool isLast);
/* The same from a receive thread, whose walk holds the participant's lock
 * (which keeps the writer) and the publisher's once: the repairs, GAPs and
 * heartbeats they make leave with the publisher's lock given up. */
QN_INT32 DataWriterReceiveAckNack(DataWriterImpl* writer, const GuidPrefix_t* readerPrefix,
                                  const RTPSReceiver* receiver, const AckNack* ackMsg);
QN_INT32 DataWriterReceiveNackFrag(DataWriterImpl* writer, const GuidPrefix_t* readerPrefix, const NackFrag* msg,
                                   bool isLast);
/* One heartbeat to the reader (null: to every matched reader); 0, or -3/-4
 * when it cannot be made, -5 when the send failed. */
QN_INT32 DataWriterSendHeartbeat(DataWriterImpl* writer, ReaderInfo* reader, bool finalFlag, bool livelinessFlag);
/* GAP [gapStart, gapEnd) to one reader: 0, -1 (no record) or the send result. */
QN_INT32 DataWriterSendGap(DataWriterImpl* writer, ReaderInfo* reader, const struct QNSequenceNumber& gapStart,
                           const struct QNSequenceNumber& gapEnd);
/* The clock-offset answer to the reader whose ACKNACK asked: 0 or -5. */
QN_INT32 DataWriterSendInfoNTP(DataWriterImpl* writer, const RTPSReceiver* receiver, ReaderInfo* reader);
/* Returns the instance's samples to the history from the oldest; 1 (and
 * stops there) when a thread still waits for one's acknowledgement, 2 (and
 * stops there) at one that a send still reads, else 0. */
QN_INT32 DataWriterClearInstanceSamples(InstanceInfo* inst);
/* The same as the writer goes: a sample that a send still reads leaves the
 * instance but stays in the history until the writer is freed after its
 * sends; 1 as above, else 0. */
QN_INT32 DataWriterDropInstanceSamples(InstanceInfo* inst);
/* Clears the samples, then frees the key copy and the record; -1 when the
 * samples cannot be cleared (yet). The instance map is the caller's. */
QN_INT32 DataWriterDeleteInstance(InstanceInfo* inst);
/* Counts one offered-incompatible QoS: totals, last policy id and the
 * policy's counter at index; -1 when the counters have no such index. */
QN_INT32 DataWriterSetQosRxOMatchFailed(DataWriterImpl* writer, QN_INT32 policyId, QN_UINT32 index);
/* The writer seen as its entity part (the same address). */
QNDDS_API EntityImpl* DataWriterAsEntity(DataWriterImpl* writer);
/* Deep copy of the writer's QoS under pubRscLock: OK, BAD_PARAMETER, ERROR. */
QNDDS_API DDS_ReturnCode_t DataWriterGetQos(DataWriterImpl* writer, DDS_DataWriterQos* qos);
/* Stores listener and mask under pubRscLock: OK, or BAD_PARAMETER for no writer. */
QNDDS_API DDS_ReturnCode_t DataWriterSetListener(DataWriterImpl* writer, DataWriterListenerImpl* listener,
                                                 DDS_StatusKindMask mask);
QNDDS_API DataWriterListenerImpl* DataWriterGetListener(DataWriterImpl* writer);
QNDDS_API PublisherImpl* DataWriterGetPublisher(DataWriterImpl* writer);
QNDDS_API TopicImpl* DataWriterGetTopic(DataWriterImpl* writer);
/* The topic's name, or "" without a topic. */
const char* DataWriterTopicName(const DataWriterImpl* writer);
/* Write one sample, or dispose the instance of its key (the instance comes
 * from the key when the handle is nil); 0 or a return code. */
DDS_ReturnCode_t DataWriterWrite(DataWriterImpl* writer, const void* sample, const DDS_InstanceHandle_t* handle);
DDS_ReturnCode_t DataWriterDispose(DataWriterImpl* writer, const void* sample, const DDS_InstanceHandle_t* handle);
/* Matching a remote reader (its subscription record is kept by pointer):
 * 0 matched or already matched, 1 partitions differ, 2 incompatible and not
 * recorded, negative on failure or incompatible QoS. */
QN_INT32 DataWriterMatchReader(DataWriterImpl* writer, const GUID_t* readerGuid, const struct DiscoveredReaderData* readerData);
/* A matched reader re-tested after a QoS change: 0 kept, 1 or 2 dropped, negative on failure. */
QN_INT32 DataWriterImplUpdateReaderQos(DataWriterImpl* writer, const GUID_t* readerGuid,
                                       const struct DiscoveredReaderData* readerData);
/* 0, -1 (not enabled or no readers) or -2. */
QN_INT32 DataWriterDismatchReader(DataWriterImpl* writer, const GUID_t* readerGuid);

/* Lifecycle. */
/* Enable lists the writer, its release unlists it (a hand-built writer of a test lists itself). */
void DataWriterMarkLive(DataWriterImpl* writer, bool live);
/* The publisher of an enabled writer not yet freed, else NULL; no writer is read. */
PublisherImpl* DataWriterLivePublisher(const void* writer);
/* The publisher lock of a writer's timer event (its param is the writer), or
 * NULL when the event is removed or the writer freed. Once the lock is had,
 * the event's removal is looked at again before the writer is read: a writer
 * is freed under this lock, after all its events are removed. */
QNThreadMutex* DataWriterEventLock(const QNTimerUserEvent* event);
QN_INT32 DataWriterImplCleanup(DataWriterImpl* writer);
QN_INT32 DataWriterInfoDeleteDataWriter(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event);
DataWriterImpl* DataWriterCleanupEnableRsc(DataWriterImpl*& writer);
/* Runs the pending deferred clean-ups of the publisher's writers now; called
 * before the publisher goes, with its pubRscLock held. */
void DataWriterCompletePendingCleanups(PublisherImpl* pub);
QNDDS_API DDS_ReturnCode_t DataWriterSetQos(DataWriterImpl* writer, const DDS_DataWriterQos* qos);
QNDDS_API DDS_ReturnCode_t DataWriterSetQosWithProfile(DataWriterImpl* writer, const char* libraryName,
                                                       const char* profileName, const char* qosName);
/* Matching. */
QN_INT32 DataWriterQosCompatibleCheck(DataWriterImpl* writer, const struct DiscoveredReaderData* readerData);
QN_INT32 DataWriterInsertNewReader(DataWriterImpl* writer, ReaderInfo* reader);

/* Write path. */
QNDDS_API DDS_ReturnCode_t DataWriterWriteWTimestamp(DataWriterImpl* writer, const void* sample,
                                                     const DDS_InstanceHandle_t* handle, const DDS_Time_t* ts);
QNDDS_API DDS_ReturnCode_t DataWriterWriteWDst(DataWriterImpl* writer, const void* sample,
                                               const DDS_InstanceHandle_t* handle, const DDS_Time_t* ts,
                                               const DDS_InstanceHandle_t* dst);
DDS_ReturnCode_t DataWriterWriteWDstImpl(DataWriterImpl* writer, const void* sample, const DDS_InstanceHandle_t* handle,
                                         const DDS_Time_t* ts, const GUID_t* dst, QN_UINT32 sampleSize);
QNDDS_API DDS_InstanceHandle_t DataWriterRegisterInstance(DataWriterImpl* writer, const void* sample);
QNDDS_API DDS_InstanceHandle_t DataWriterRegisterInstanceWTimestamp(DataWriterImpl* writer, const void* sample,
                                                                    const DDS_Time_t* ts);
QNDDS_API DDS_ReturnCode_t DataWriterUnregisterInstance(DataWriterImpl* writer, const void* sample,
                                                        const DDS_InstanceHandle_t* handle);
QNDDS_API DDS_ReturnCode_t DataWriterUnregisterInstanceWTimestamp(DataWriterImpl* writer, const void* sample,
                                                                  const DDS_InstanceHandle_t* handle,
                                                                  const DDS_Time_t* ts);
QNDDS_API DDS_ReturnCode_t DataWriterDisposeWTimestamp(DataWriterImpl* writer, const void* sample,
                                                       const DDS_InstanceHandle_t* handle, const DDS_Time_t* ts);
QNDDS_API DDS_ReturnCode_t DataWriterGetKeyValue(DataWriterImpl* writer, void* keyHolder,
                                                 const DDS_InstanceHandle_t* handle);
QNDDS_API DDS_InstanceHandle_t DataWriterLookupInstance(DataWriterImpl* writer, const void* keyHolder);
QN_INT32 DataWriterGetKeyHash(DataWriterImpl* writer, const void* sample, DDS_InstanceHandle_t* handle);
QN_INT32 DataWriterCopyKey(InstanceInfo* inst, const void* sample);
QN_INT32 DataWriterSendDisposeUnregisterInfo(InstanceInfo* inst, bool unregistered, bool disposed);
InstanceInfo* DataWriterFindRelpaceInstance(DataWriterImpl* writer);
QN_INT32 DataWriterDeleteAllInstance(DataWriterImpl* writer);
QN_INT32 DataWriterInstanceHandleCmp(const DDS_InstanceHandle_t* a, const DDS_InstanceHandle_t* b);

/* Serialization. */
QN_INT32 DataWriterSerializeSample(DataWriterImpl* writer, const DDS_Duration_t& ts, const void* userSample,
                                   InstanceInfo* inst, const GUID_t* sampleDst, QN_UINT32 flags,
                                   struct WriterSampleDataContainer*& out, QN_UINT32 sampleSize);
void DataWriterReconstructSample(DataWriterImpl* writer, struct WriterSampleDataContainer* sample, QN_UINT32 flags);

/* Zero-copy samples: sent at once, kept nowhere. */
DDS_ReturnCode_t DataWriterWriteZeroCopySampleImpl(DataWriterImpl* writer, const void* sample, const DDS_Time_t* ts,
                                                   const GUID_t* dst);
QN_INT32 DataWriterMergeZeroCopySample(DataWriterImpl* writer, struct DDS_ZeroCopyBytes* sample,
                                       struct DataWriterZeroCopySample* prebuilt, QNNetBuf& merged);

/* Send path. */
QN_INT32 DataWriterSendMsg(DataWriterImpl* writer, QN_UINT32 kind, struct WriterSampleEx* sample,
                           struct RemoteDREndpoint* ep);
QN_INT32 DataWriterSendUnsentData(DataWriterImpl* writer, struct WriterSampleEx* hint, ReaderInfo* reader,
                                  struct RemoteDREndpoint* ep);
QN_INT32 DataWriterProcSendFailed(DataWriterImpl* writer, struct RemoteDREndpoint* ep, int line, const char* func);
int DataWriterTcpReconnEvent(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event);
/* Statuses and time-based policies. Getters copy the status, zero its
 * changes and clear its bit: OK, or BAD_PARAMETER for a null argument. */
QNDDS_API QN_UINT16 DataWriterGetStatusChanges(DataWriterImpl* writer);
QNDDS_API DDS_ReturnCode_t DataWriterGetLivelinessLostStatus(DataWriterImpl* writer, DDS_LivelinessLostStatus* status);
QNDDS_API DDS_ReturnCode_t DataWriterGetOfferedDeadlineMissedStatus(DataWriterImpl* writer,
                                                                     DDS_OfferedDeadlineMissedStatus* status);
/* ERROR when the policy counters cannot be copied (nothing is reset then). */
QNDDS_API DDS_ReturnCode_t DataWriterGetOfferedIncompatibleQosStatus(DataWriterImpl* writer,
                                                                      DDS_OfferedIncompatibleQosStatus* status);
QNDDS_API DDS_ReturnCode_t DataWriterGetPublicationMatchedStatus(DataWriterImpl* writer,
                                                                  DDS_PublicationMatchedStatus* status);
QNDDS_API DDS_ReturnCode_t DataWriterAssertLiveliness(DataWriterImpl* writer);
QNDDS_API DDS_ReturnCode_t DataWriterFlush(DataWriterImpl* writer);
QNDDS_API DDS_ReturnCode_t DataWriterGetMatchedSubscriptions(DataWriterImpl* writer, DDS_InstanceHandleSeq* handles);
QNDDS_API DDS_ReturnCode_t DataWriterGetMatchedSubscriptionData(DataWriterImpl* writer,
                                                                 const DDS_InstanceHandle_t* handle,
                                                                 DDS_SubscriptionBuiltinTopicData* data);
/* Whether the matched reader of the handle has shown that it knows this
 * writer: a reliable one by an ACKNACK to it, a best-effort one at once (it
 * sends nothing back). BAD_PARAMETER when no such reader is matched. */
QNDDS_API DDS_ReturnCode_t DataWriterGetMatchedSubscriptionAcknowledged(DataWriterImpl* writer,
                                                                         const DDS_InstanceHandle_t* handle,
                                                                         DDS_Boolean* known);
/* A heartbeat that asks for an answer, to the matched reliable reader of the
 * handle while it has not acknowledged this writer: a writer that holds no
 * sample sends none of its own, and the one sent at the match may have come
 * before the reader knew the writer. OK also when nothing was to be sent. */
QNDDS_API DDS_ReturnCode_t DataWriterAskAcknowledgement(DataWriterImpl* writer, const DDS_InstanceHandle_t* handle);
/* One entry per endpoint; the entries' own sequences are grown as needed. */
QNDDS_API DDS_ReturnCode_t DataWriterGetSendStatus(DataWriterImpl* writer, DDS_PublicationSendStatusSeq* statuses);
/* The entry of the endpoint with the handle's GUID, else of the last one
 * with its prefix; BAD_PARAMETER when neither exists. */
QNDDS_API DDS_ReturnCode_t DataWriterGetSendStatusWithHandle(DataWriterImpl* writer, DDS_PublicationSendStatus* status,
                                                             const DDS_InstanceHandle_t* dst);
/* Holding pubRscLock once: the open batch closed and sent after the lock is
 * given up (waiting for another thread's sends of the writer first when
 * inTurn); OK, or ERROR when the flush or its send failed (logged). */
QN_INT32 DataWriterBatchFlushUnlocked(DataWriterImpl* writer, bool inTurn);
/* Batching step of a write (locks held, sample serialized): joins, closes or
 * bypasses the open batch; OK, or the failure of a flush or send it made. */
DDS_ReturnCode_t DataWriterBatchStep(DataWriterImpl* writer, struct WriterSampleDataContainer* sample,
                                     const DDS_Time_t& ts, ReaderInfo* reader, struct RemoteDREndpoint* ep);
/* Sends the batches closed while publication was suspended; the first failure or 0. */
QN_INT32 DataWriterSendHeldBatches(DataWriterImpl* writer);
/* The flush timer's next wait in ms (period: the delay in ms) for an open
 * batch stamped openedStamp (its first sample's microsecond plus one; 0: none
 * open) at nowUs; 0: flush now, never before the delay has passed. */
QN_UINT64 DataWriterBatchWait(QN_UINT64 openedStamp, QN_UINT64 nowUs, QN_UINT64 period);
/* The batch timer's callback: flushes the open batch under pubRscLock once it
 * is due; otherwise it returns without that lock and comes back when it is. */
int DataWriterInfoBatch(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event);
QNDDS_API QN_INT32 DataWriterPrintSendStatus(DataWriterImpl* writer, const DDS_PublicationSendStatusSeq* statuses);
QNDDS_END_C

/* The writers' share of the readers' listener calls (DataReaderImplNotify.cpp).
 * A status just counted (its bit set): true when its listener call is
 * recorded for when this thread holds no core lock, with the status read as
 * its get_*_status reads it; false when it is to be made now. */
bool DataWriterImplDeferStatus(DataWriterImpl* writer, DDS_StatusKind kind);
/* Before writers are deleted: the scope is the writer, or every writer of
 * the publisher when null; as DataReaderImplCloseNotices, reopened with
 * DataReaderImplOpenNotices. */
DDS_ReturnCode_t DataWriterImplCloseNotices(PublisherImpl* pub, DataWriterImpl* writer);

#endif /* QNDDS_DATAWRITERIMPL_H */
