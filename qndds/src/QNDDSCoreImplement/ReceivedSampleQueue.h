#ifndef QNDDS_RECEIVEDSAMPLEQUEUE_H
#define QNDDS_RECEIVEDSAMPLEQUEUE_H
/* A reader's received-sample store: sample nodes lent within max_samples,
 * the arrival-ordered stored list, and the per-instance records. Nothing
 * here locks: every caller holds the reader's store lock. */
#include "Duration_t.h"
#include "MessageBlock.h"
#include "ParameterList.h"
#include "QNContainerInstances.h"
#include "QNTimer.h"
#include "SampleInfo.h"

struct DataReaderImpl;
struct WriterSampleList;
struct SubscriptionInstance;
struct DDS_DataReaderQos;

struct DataSampleNode {
    DDS_SampleInfo m_info; /* first: a node pointer is its sample info's pointer */
    QN_BOOLEAN m_loaned;
    QN_BOOLEAN m_taked;
    QN_BOOLEAN m_filtered;
    QN_INT32 m_storeRst;
    void* m_payloadData;
    MessageBlock* m_rawPayload;
    QN_UINT32 m_payloadLen;
    QN_UINT32 m_sampleSize;
    QN_BOOLEAN m_littleEndian;
    QN_BOOLEAN m_isPartialSample;
    WriterSampleList* m_ownerWriter;
    DataSampleNode* m_prevStoredSample;
    DataSampleNode* m_nextStoredSample;
    DataSampleNode* m_nextDeliverSample;
    DataSampleNode* m_nextSample;
    STATUSINFO m_statusInfo;
    SubscriptionInstance* m_ownerInstance;
    DataSampleNode* m_previousInstanceSample;
    DataSampleNode* m_nextInstanceSample;
    DDS_Time_t m_timeStamp;
    DDS_Time_t m_expireTime;
    /* A data-arrived call made after the walk's locks still reads it: held,
     * it is not reused (a return meanwhile is kept pending), and the call
     * gets the info as it arrived. */
    QN_BOOLEAN m_arrivedHeld;
    QN_BOOLEAN m_returnPending;
    DataSampleNode* m_nextArrived;
    DDS_SampleInfo m_arrivedInfo;
};

/* The value a receive-window slot holds when a GAP filled it. */
#define DATA_SAMPLE_NODE_GAP_MARKER ((DataSampleNode*)1)

struct DataSampleList {
    QN_UINT32 m_curSamplesNum;
    DataSampleNode* m_samples;
    DataSampleNode* m_taills;
};

struct DataSampleNodeMgr {
    QN_UINT32 m_curAvailSampleNum;
    QN_UINT32 m_initialNum;
    DataSampleNode* m_freeSampleNode;
    QN_UINT32 m_curFreeSampleNum;
};

struct SubscriptionInstance {
    DataReaderImpl* m_owner;
    DDS_InstanceHandle_t m_handle;
    DataSampleNode* m_notAliveNode;
    DDS_ViewStateKind m_viewState;
    DDS_InstanceStateKind m_instanceState;
    QN_UINT32 m_loanedSampleNum;
    QN_UINT32 m_notReadStateSampleNum;
    QN_UINT32 m_disposedGenCount;
    QN_UINT32 m_noWritersGenCount;
    DDS_Time_t m_lastSampleTime;
    DDS_Time_t m_lastSampleSrcTime;
    QN_UINT32 m_sampleRank;
    QN_UINT32 m_generationRank;
    DDS_Time_t m_lastDeadlineCheckTime;
    QNTimerUserEvent* m_deadlineCheckEvent;
    DDS_Time_t m_notAliveNoWriterTime;
    DDS_Time_t m_disposeTime;
    OwnerStrengthSet* m_relatedWriters;
    GUID_t m_lastSrcId;
    QN_UINT8* m_serializedKey;
    QN_UINT32 m_serializedKeySize;
    DataSampleList m_samples;
    QN_UINT32 m_notStoredSample;
    SubscriptionInstance* m_preInstance;
    SubscriptionInstance* m_nextInstance;
};

struct SubscriptionInstanceList {
    SubscriptionInstance* m_head;
    SubscriptionInstance* m_tail;
    QN_UINT32 m_count;
};

struct ReceivedSampleQueue {
    DataSampleList m_storedSampleList;
    WriterSampleMap* m_writerSampleList;
    InstanceMap* m_instances;
    SubscriptionInstanceList m_createdInstances;
    SubscriptionInstance* m_nokeyInstance;
    DataSampleNodeMgr m_dataSampleMgr;
    DataSampleList m_deliveredList;
    DataSampleNode* m_arrivedHead; /* held for data-arrived calls, in arrival order */
    DataSampleNode* m_arrivedTail;
};

QN_INT32 ReceivedSampleQueueInitial(DataReaderImpl* reader, const DDS_DataReaderQos* qos);
void ReceivedSampleQueueCleanup(DataReaderImpl* reader);

QN_INT32 DataSampleNodeMgrInitial(DataReaderImpl* reader, QN_UINT32 capacity, QN_UINT32 initialNum);
/* Reserves `units` of capacity, purging unloaned samples when it is used up. */
DataSampleNode* DataSampleNodeMgrLoanSample(DataReaderImpl* reader, QN_UINT32 units);
void DataSampleNodeMgrReturnSample(DataReaderImpl* reader, DataSampleNode* node);
/* Under the reader's store lock: holds a stored node for its data-arrived
 * call (queued on the reader), or lets it go after the call (reused now if
 * it was returned meanwhile). */
void DataSampleNodeMgrHoldArrived(DataReaderImpl* reader, DataSampleNode* node);
void DataSampleNodeMgrReleaseArrived(DataReaderImpl* reader, DataSampleNode* node);
void DataSampleNodeMgrCleanup(DataReaderImpl* reader);

QN_UINT32 DataReaderImplInsertToSampleList(DataSampleList* list, DataSampleNode* node);
QN_UINT32 DataReaderImplInsertToInstanceSampleList(DataSampleList* list, DataSampleNode* node);
QN_INT32 DataReaderImplRemoveFromSampleList(DataSampleList* list, DataSampleNode* node);
QN_UINT32 DataReaderImplInsertToInstanceList(SubscriptionInstanceList* list, SubscriptionInstance* instance);
QN_UINT32 DataReaderImplRemoveFromInstanceList(SubscriptionInstanceList* list, SubscriptionInstance* instance);

SubscriptionInstance* SubscriptionInstanceNew(DataReaderImpl* reader, const DDS_InstanceHandle_t* handle);
QN_INT32 SubscriptionInstanceCleanup(DataReaderImpl* reader, SubscriptionInstance* instance);
QN_UINT32 DataReaderImplPurgeInstanceSamples(DataReaderImpl* reader, SubscriptionInstance* instance, QN_UINT32 num);
/* 0; -1 KEEP_ALL; -2 (no key) or -3 (keyed) when fewer could be purged. */
QN_INT32 DataReaderPurgeSampleBuffer(DataReaderImpl* reader, const DDS_InstanceHandle_t* handle, QN_UINT32 num);
SubscriptionInstance* DataReaderImplGetSampleInstance(DataReaderImpl* reader, DataSampleNode* node);

#endif /* QNDDS_RECEIVEDSAMPLEQUEUE_H */
