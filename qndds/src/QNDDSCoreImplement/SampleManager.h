#ifndef QNDDS_SAMPLEMANAGER_H
#define QNDDS_SAMPLEMANAGER_H
/* The history cache of one data writer: the samples it keeps, the spare
 * records every submessage is recycled through, the exact-size payload pool,
 * the sequence-number marks, the waits for sending and acknowledgement and
 * the purge of not-alive instances. Every operation runs with the writer's
 * pubRscLock held; the waits release it while they block. */
#include "DataWriterImpl.h"
#include "QNContainerInstances.h"
#include "QNList.h"
#include "QNMemPoolAllocator.h"
#include "QNSemaphore.h"
#include "QNTimer.h"
#include "WriterSample.h"

class SampleManager {
public:
    struct SampleWaitingStruct {
        WriterSampleEx* samplePtr;
        QNSemaphore sem;
    };

    /* Spare DATA records, reused last in first out: the record given back
     * last is the one still in cache, and a push in place allocates nothing. */
    typedef QNVector<WriterSubmsgData*, QNMemPoolAllocator<WriterSubmsgData*> > DataSampleList;
    typedef QNList<WriterSubmsgDataFrag*, QNMemPoolAllocator<WriterSubmsgDataFrag*> > SubmsgDataFragList;
    typedef QNList<WriterSubmsgHb*, QNMemPoolAllocator<WriterSubmsgHb*> > HbSampleList;
    typedef QNList<WriterSubmsgGap*, QNMemPoolAllocator<WriterSubmsgGap*> > GapSampleList;
    typedef QNList<WriterSubmsgDataBatch*, QNMemPoolAllocator<WriterSubmsgDataBatch*> > SubmsgDataBatchList;
    typedef QNList<WriterSubmsgHbBatch*, QNMemPoolAllocator<WriterSubmsgHbBatch*> > HbBatchSampleList;
    typedef QNList<SampleWaitingStruct, QNMemPoolAllocator<SampleWaitingStruct> > SampleWaitingList;
    typedef QNList<QNSemaphore, QNMemPoolAllocator<QNSemaphore> > SemList;

    static const QN_UINT32 MAX_FREE_SAMPLE_SPACES = 64;
    static const QN_UINT32 MAX_SPARE_CONTROL_SAMPLES = 64;
    static const QN_UINT64 FRAG_CHAIN_KEEP_LIMIT = 52428800;
    static const QN_UINT32 MIN_PURGE_PERIOD = 100;
    static const QN_UINT32 MIN_KEPT_VOLATILE_SAMPLES = 8;
    /* Unacknowledged samples above which a KEEP_ALL writer without a finite
     * limit asks for acknowledgements on every heartbeat. */
    static const QN_UINT64 UNBOUNDED_UNACKED_ASK = 256;
    /* Acknowledged records an ACKNACK gives back under the publisher's lock
     * at most; the writer gives back the rest as it writes. */
    static const QN_UINT32 ACKED_RETURN_STEP = 16;
    /* Acknowledged records a write gives back besides the one it reuses. */
    static const QN_UINT32 WRITE_RETURN_STEP = 2;
    static const QN_UINT32 RETURN_ALL = 0xFFFFFFFFu;
    /* Many round trips on one network, few enough that a lost datagram is
     * asked for again soon. */
    static const QN_UINT32 DEFAULT_ASK_AGAIN_MS = 2;

    explicit SampleManager(DataWriterImpl* dw);
    ~SampleManager();

    void setArgs();

    DDS_ReturnCode_t obtainSample(InstanceInfo& inst, QN_UINT32 size, WriterSampleDataContainer*& out);
    WriterSampleDataContainer* newSample(QN_UINT32 size, bool addToHistoryCache);
    bool replaceSample(WriterSampleDataContainer*& sample, QN_UINT32 size);
    void returnSample(WriterSampleEx* sample);
    void destroyDataSubmsg(WriterSubmsgData* sample);

    QN_INT32 getFirstSampleSeqNum(QNSequenceNumber& sn);
    WriterSampleEx* getFirstUnsentSample();
    void getFirstUnsentSeqNum(QNSequenceNumber& sn);
    WriterSampleDataContainer* getFirstSample();

    WriterSampleEx::SampleBuf* loanSampleSpace(QN_UINT32 size, bool needWaiting);
    void returnSampleSpace(WriterSampleEx::SampleBuf* buf);
    WriterSubmsgDataFrag* obtainFragBody();
    void returnFragBody(WriterSubmsgDataFrag* body);
    DDS_ReturnCode_t waitForSending(WriterSampleEx* sample);
    DDS_ReturnCode_t waitForAcked(WriterSampleEx* sample);
    /* A KEEP_ALL writer's wait before it recycles a record: acknowledged and no send in flight. */
    DDS_ReturnCode_t keepAllWait(WriterSampleEx* sample, bool isPlaceholder);
    bool releaseSampleWaiting(WriterSampleEx* sample);
    /* The instance's samples back to the history from the oldest. One that a
     * send still reads is neither given back nor reused before that send
     * completes: while the writer stays, clearing stops there (2); when it
     * goes (leaving), the sample leaves the instance and stays in the
     * history, which is freed after the writer's sends. 1 (and stops there)
     * when a thread still waits for one's acknowledgement, else 0. */
    QN_INT32 clearInstance(InstanceInfo* inst, bool leaving);
    /* A sample of the instance is still read by a send. */
    bool instanceOnWire(const InstanceInfo* inst) const;
    void addNotaliveInstance(const QNSequenceNumber& sn, InstanceInfo* inst);
    static QN_INT32 removeNotaliveInstance(QNTIMER_TRIG_TYPE trigType, QNTimerUserEvent* event);

    bool isSending(const WriterSampleEx* sample) const;
    /* A send of the record has not completed yet. */
    static bool inFlight(const WriterSampleEx* sample);
    /* A record has left: spare records go back, waiting senders are woken. */
    void sampleSent(WriterSampleEx* sample);
    /* Directs a prepared record to one participant through its INFO_DST. */
    static void setupInfoDst(WriterSampleEx* sample, const GuidPrefix_t& prefix);
    /* Prepared HEARTBEAT, HEARTBEAT_BATCH and GAP records from the spare
     * lists (null when none can be had); the heartbeats take the next count. */
    WriterSubmsgHb* newHb(ReaderInfo* reader, bool finalFlag, bool livelinessFlag);
    WriterSubmsgHbBatch* newHbBatch(ReaderInfo* reader, bool finalFlag, bool livelinessFlag);
    WriterSubmsgGap* newGap();

    /* The mark moves to the record (or the number) and the waiters it passed
     * are posted; at most returnAtMost acknowledged records leave a volatile
     * history now. */
    void sampleAcked(WriterSampleEx* sample, QN_UINT32 returnAtMost = RETURN_ALL);
    void sampleAcked(const QNSequenceNumber& sn, QN_UINT32 returnAtMost = RETURN_ALL);
    /* Gives back up to atMost records of a volatile history that the mark
     * passed and no thread waits for. */
    void returnAckedStep(QN_UINT32 atMost);
    /* Posts the blocked writers whose sample the mark has passed; the lowest number waited for. */
    QNSequenceNumber postAckWaiters();
    /* The last reliable reader has gone. */
    void noReliableReaders();
    bool batchStillWanted(const WriterSampleEx* sample, const QNSequenceNumber& below) const;
    // The newest sample of the batch holding this one, NULL outside a batch.
    const WriterSampleEx* batchLast(const WriterSampleEx* sample) const;
    bool isAcked(const QNSequenceNumber& sn) const { return !(m_maxAckedSn < sn); }
    bool isAcked(const WriterSampleEx* sample) const { return isAcked(sample->sn); }
    void getMaxAckedSn(QNSequenceNumber& sn) const { sn = m_maxAckedSn; }
    void getMaxSn(QNSequenceNumber& sn) const { sn = m_historyCache.header.prev->sn; }
    void getCurMaxSn(QNSequenceNumber& sn) const { sn = m_curMaxSeqNum; }
    bool needFastHb() const { return m_ackingWaitingList.size() != 0; }
    /* Whether the writer needs its readers' acknowledgements now: a thread
     * waits on the history, losses are being repaired, or the unacknowledged
     * samples would fill more than half of what the limits let a write keep
     * before it must wait by the next piggybacked heartbeat. */
    bool ackNeeded() const;
    /* Whether a heartbeat riding on data asks for an answer: when acks are
     * needed now, when the writer's acknowledgements are awaited, or when no
     * heartbeat has asked for a heartbeat period. The others go final, so
     * readers that miss nothing stay silent. */
    bool piggybackHbAsks();
    /* Whether a wait for all acknowledgements began within the last
     * heartbeat period: its user waits after writing, so each sample then
     * carries a heartbeat that asks, and the wait need not ask again. */
    bool ackAwaited() const;
    /* Notes a heartbeat that asks; one to all readers covers the newest sample. */
    void heartbeatBuilt(bool finalFlag, bool toAll);
    QN_UINT32 waitForAllAcked(const DDS_Duration_t* maxWait);
    /* Batching: the open batch with the sample added (null: no memory), the
     * open batch closed for sending (null: none open), the open batch, the
     * oldest batch numbered at least batchSn. */
    WriterSubmsgDataBatch* addBatchElement(WriterSubmsgData& sample);
    WriterSubmsgDataBatch* flushBatch();
    WriterSubmsgDataBatch* getFirstUnsentBatchSample();
    WriterSubmsgDataBatch* getBatchSample(const QNSequenceNumber& batchSn);
    void getMaxBatchSn(QNSequenceNumber& sn) const { sn = m_curMaxBatchSeqNum; }
    bool needBatchHb() const { return m_batchSamples.num != 0; }

    QNNetBuf rtpsHeader;
    QNNetBuf encapsulationHeader;
    QNNetBuf inlineQosSentinel;
    DataWriterZeroCopySample zeroCopySample;
    QNNetBuf inlineQosPresentation;
    QN_UINT8 m_sampleElementBuf[52];
    SampleLinkList m_historyCache;
    WriterSampleEx::SampleBuf m_sampleSpaceHeader;
    QN_UINT32 m_sampleSpaceLoanCounter;
    QN_UINT32 m_sampleSpaceLoanMissCounter;
    QN_UINT32 m_sampleSpaceLoanAllocCounter;
    QN_UINT32 m_sampleSpaceInUsed;
    QN_UINT32 m_sampleSpaceNotUsed;
    QN_UINT64 m_usingSampleMem;
    QN_UINT64 m_freeSampleMem;
    QN_UINT64 m_loanUserSampleMem;
    DataSampleList m_dataSamples;
    SubmsgDataFragList m_dataFragSamples;
    SubmsgDataFragList m_dataFragBodies;
    HbSampleList m_hbSamples;
    GapSampleList m_gapSamples;
    SampleLinkList m_batchSamples;
    SubmsgDataBatchList m_batchSpareSamples;
    HbBatchSampleList m_hbBatchSamples;
    QN_UINT32 m_maxSamplesInBatch;
    QNSequenceNumber m_curMaxBatchSeqNum;
    bool m_enableBatch;
    QN_UINT32 m_maxSamples;
    QN_UINT32 m_waitingThreadCount;
    QNSequenceNumber m_maxAckedSn;
    QNSequenceNumber m_sentMaxSeqNum;
    QNSequenceNumber m_curMaxSeqNum;
    QNSequenceNumber m_waitingMaxSeqNum;
    WriterSampleEx* m_lastAckedSample;
    DataWriterImpl* m_dw;
    QN_UINT32 m_fragSize;
    QN_UINT32 m_hbCounter;
    /* Monotonic ms of the last heartbeat without the final flag. */
    QN_UINT64 m_lastAskingHbMs;
    /* Monotonic ms of the last wait for all acknowledgements; 0: none. */
    QN_UINT64 m_lastAckWaitMs;
    /* The newest sample a heartbeat to all readers asked for, and the
     * newest one a wait relied on that heartbeat for (once only). */
    QNSequenceNumber m_askedAllSn;
    QNSequenceNumber m_askReliedSn;
    /* How long a wait relies on the asking heartbeat of the sample before it
     * asks again: the datagram or its answer may have been lost. */
    QN_UINT32 m_askAgainMs;
    /* Unacknowledged samples above which acknowledgements are needed; 0: none. */
    QN_UINT64 m_unackedAskAbove;
    QN_UINT32 m_extraHeaderLen;
    bool m_reliableWriter;
    bool m_asyncWriter;
    bool m_isWaitingForAllAcked;
    bool m_keyedType;
    bool m_sizeCheck;
    bool m_switchEndian;
    bool m_onSiteSerializing;
    bool m_noDurability;
    bool m_noSerializing;
    SampleWaitingList m_sendingWaitingList;
    SampleWaitingList m_ackingWaitingList;
    SemList m_semList;
    QN_UINT32 m_usingSemCount;
    QN_UINT32 m_maxSemCount;
    QNSemaphore m_allAckedWaitingSem;
    NotaliveInstanceList m_notaliveInstances;
    DeletingInstanceList m_deletingInstances;
    QN_UINT64 m_disposedInstPurgeDelay;
    QN_UINT64 m_unregisteredInstPurgeDelay;
    QNTimerUserEvent* m_instPurgeTimerEvent;

private:
    SampleManager(const SampleManager&) = delete;
    SampleManager& operator=(const SampleManager&) = delete;

    /* The oldest record of the instance (or of the history) no thread waits
     * on; without one a placeholder, flagged through isPlaceholder; null when
     * not even a placeholder can be made. */
    WriterSampleDataContainer* freeCandidate(InstanceInfo* inst, bool& isPlaceholder);
    DDS_ReturnCode_t fastHbWait(WriterSampleEx* sample);
    bool recycle(WriterSampleDataContainer* c, bool ph, DDS_ReturnCode_t r, QN_UINT32 size, const InstanceInfo* inst,
                 WriterSampleDataContainer*& sample);
    DDS_ReturnCode_t waitFor(WriterSampleEx* sample, bool forSending);
    void dropPlaceholder(WriterSampleDataContainer* placeholder);
    /* Gives back up to atMost acknowledged records of a volatile history
     * below the lowest number a thread waits for. */
    void returnAcked(const QNSequenceNumber& minWaiting, QN_UINT32 atMost);
    QNSequenceNumber lowestWaited() const;
    void keepSpare(WriterSubmsgData* record);
    void leaveHistory(WriterSampleEx* sample);
    void giveBackUnion(WriterSampleEx* sample);
    void linkFragBody(WriterSampleEx* head, WriterSampleEx* body);
    bool growChain(WriterSampleEx* head, QN_UINT32 fragsNum);
    void shrinkChain(WriterSampleEx* head, QN_UINT32 fragsNum);
    void destroyFragChain(WriterSampleEx* head);
    void destroyBatch(WriterSubmsgDataBatch* batch);
    void giveBackSn(const WriterSampleEx* sample);
    void freeSpaceOf(WriterSampleDataContainer* sample);
    void dropExtraBuf(WriterSampleEx* sample);
    template <class List>
    void freeSpares(List& list);
    QN_UINT32 fragsFor(QN_UINT32 size) const { return m_fragSize == 0 ? 1 : (size - 1) / m_fragSize + 1; }
};

#endif /* QNDDS_SAMPLEMANAGER_H */
