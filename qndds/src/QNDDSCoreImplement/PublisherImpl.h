#ifndef QNDDS_PUBLISHERIMPL_H
#define QNDDS_PUBLISHERIMPL_H
/* The publisher: the data writers of one participant that share a publisher
 * QoS, with its own pool, send sockets and resource lock (which its writers
 * use as theirs). Lock order: the participant's m_dpRscLock, then pubRscLock. */
#include "DataWriterQos.h"
#include "DomainParticipantImpl.h"
#include "EntityImpl.h"
#include "ListenerImpl.h"
#include "PublisherQos.h"
#include "QNContainerInstances.h"
#include "QNList.h"
#include "QNNetwork.h"
#include "QNSemaphore.h"
#include "QNThread.h"
#include "QNThreadMutex.h"
#include "QNVector.h"
#include "QNTimer.h"

class AsyncPublishThread;
struct QNShmemSendLocator;

typedef enum SendDataType {
    SENDDATA_ADDRESS_DESTROY = 0,
    SENDDATA_BUFFER_DESTROY = 1,
    SENDDATA_DATA = 2,
    SENDDATA_NACKDATA = 3,
    SENDDATA_HB = 4,
    SENDDATA_GAP = 5,
    SENDDATA_INFO_NTP = 6,
    /* Deletes the job's sendLoc, behind every job queued before. */
    SENDDATA_LOCATOR_DESTROY = 7
} SendDataType;

struct PublisherImpl {
    /* One transport address of one destination. */
    struct PublisherSendInfo {
        QN_UINT32 type; /* 0 not usable, 1 network address, 64 shared-memory link */
        QNNetLocator* locator;
        QNNetSocksAddr* addr;
        QNNetECode err;
        QN_UINT32 errCount;
        bool hasSendSucc;
        bool reconnecting;
        bool connectPending; /* a new TCP record not yet connected: passed over, no failure */
        QNTimerUserEvent* reconnEvent;
        QNNetLocator* reconnLocator;
        QN_UINT64 reconnStartMs; /* monotonic start of reconnLocator's connect */
        PublisherImpl* pub;
        QN_UINT32 sendAffinityCoreNum;
        LocatorList_t reconnLocList;
    };
    typedef QNVector<PublisherSendInfo, QNMemPoolAllocator<PublisherSendInfo> > PublisherSendInfoList;

    EntityImpl entity{};
    GUID_t guid{};
    DomainParticipantImpl* factory{};
    QNNetLocator** asyncSendLocator{};
    NetLocatorList sendLocators{};
    DataWriterMap dataWriterList{};
    DDS_PublisherQos qos{};
    QNTimer* generalTimer{};
    QNTimer* batchTimer{};
    AsyncPublishThread** asyncSendThread{};
    QN_UINT32 asyncThreadCount{};
    DDS_DataWriterQos defaultDataWriterQos{};
    PublisherListenerImpl* listener{};
    DDS_StatusKindMask listenerMask{};
    /* Recorded listener calls of its writers not yet ended (DataReaderImplNotify.cpp). */
    QN_UINT32 noticesPending{};
    QNMemPool* memPool{};
    QN_UINT32 publicationSuspended{};
    bool waitingForAck{};
    QN_INT32 coherentChangeDepth{};
    QNThreadMutex pubRscLock{};
    QNMemPool* factoryMemPool{};
    /* Writes holding copies of send records to send after giving up
     * pubRscLock (counted under it): records released meanwhile wait in
     * retiredRecords until none is left. */
    QN_UINT32 unlockedSends{};
    PublisherSendInfoList retiredRecords{};

    PublisherImpl() : sendLocators(), dataWriterList() {}
    ~PublisherImpl() {}
};

QNDDS_BEGIN_C
PublisherImpl* PublisherImplNew(DomainParticipantImpl* dp, const DDS_PublisherQos* qos,
                                PublisherListenerImpl* listener, DDS_StatusKindMask mask, QNMemPool* memPool);
int PublisherInitial(DomainParticipantImpl* dp, PublisherImpl* pub, const DDS_PublisherQos* pubQos,
                     PublisherListenerImpl* listener, DDS_StatusKindMask mask);
QNDDS_API DDS_ReturnCode_t PublisherEnable(PublisherImpl* pub);
/* 0; 2 writers remain; 3 another thread waits for acknowledgements; 4 the caller holds the
 * publisher's lock and a batch thread must be joined (3 and 4 leave it untouched). */
int PublisherImplDelete(PublisherImpl* pub, bool forceDelete);
int PublisherImplCleanup(PublisherImpl* pub);
int PublisherInfoDeletePublisher(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event);
int PublisherInfoLivelinessAssert(PublisherImpl* pub);
/* The writer-enable hand-off: the batch timer and the send thread a writer needs. */
void PublisherInfoDataWriterEnable(void* pubPtr, void* dwPtr);
bool PublisherContainsEntity(PublisherImpl* pub, const DDS_InstanceHandle_t* instHdl);
int PublisherDestroyDataWriterImpl(PublisherImpl* pub, DataWriterImpl* dw);

DataWriterImpl* PublisherCreateDataWriterImpl(PublisherImpl* pub, TopicImpl* topic, const DDS_DataWriterQos* dwQos,
                                              DataWriterListenerImpl* dwListener, DDS_StatusKindMask mask,
                                              bool autoEnable);
QNDDS_API DataWriterImpl* PublisherCreateDataWriter(PublisherImpl* pub, TopicImpl* topic,
                                                    const DDS_DataWriterQos* dwQos,
                                                    DataWriterListenerImpl* dwListener, DDS_StatusKindMask mask);
QNDDS_API DataWriterImpl* PublisherLookupDataWriter(PublisherImpl* pub, const char* topicName);
QNDDS_API DDS_ReturnCode_t PublisherDeleteDataWriter(PublisherImpl* pub, DataWriterImpl* dw);
QNDDS_API DDS_ReturnCode_t PublisherDeleteContainedEntities(PublisherImpl* pub);
QNDDS_API DomainParticipantImpl* PublisherGetParticipant(PublisherImpl* pub);
QNDDS_API QN_UINT16 PublisherGetStatusChanges(PublisherImpl* pub);
QNDDS_API DDS_ReturnCode_t PublisherSuspendPublications(PublisherImpl* pub);
QNDDS_API DDS_ReturnCode_t PublisherResumePublications(PublisherImpl* pub);
QNDDS_API DDS_ReturnCode_t PublisherBeginCoherentChanges(PublisherImpl* pub);
QNDDS_API DDS_ReturnCode_t PublisherEndCoherentChanges(PublisherImpl* pub);
QNDDS_API DDS_ReturnCode_t PublisherWaitForAcknowledgments(PublisherImpl* pub, const DDS_Duration_t* maxWait);
QNDDS_API DDS_ReturnCode_t PublisherGetQos(PublisherImpl* pub, DDS_PublisherQos* qos);
QNDDS_API DDS_ReturnCode_t PublisherSetQos(PublisherImpl* pub, const DDS_PublisherQos* qos);
QNDDS_API PublisherListenerImpl* PublisherGetListener(PublisherImpl* self);
QNDDS_API DDS_ReturnCode_t PublisherSetListener(PublisherImpl* pub, PublisherListenerImpl* listener,
                                                DDS_StatusKindMask mask);
QNDDS_API DDS_ReturnCode_t PublisherGetDefaultDataWriterQos(PublisherImpl* pub, DDS_DataWriterQos* qos);
QNDDS_API DDS_ReturnCode_t PublisherSetDefaultDataWriterQos(PublisherImpl* pub, const DDS_DataWriterQos* qos);
QNDDS_API DDS_ReturnCode_t PublisherSetQosWithProfile(PublisherImpl* self, const char* library,
                                                      const char* profile, const char* qosName);
QNDDS_API DDS_ReturnCode_t PublisherSetDefaultDataWriterQosWithProfile(PublisherImpl* self, const char* library,
                                                                       const char* profile, const char* qosName);
QNDDS_API DataWriterImpl* PublisherCreateDataWriterWithQosProfile(PublisherImpl* pub, TopicImpl* topic,
                                                                  const char* library, const char* profile,
                                                                  const char* qosName,
                                                                  DataWriterListenerImpl* dwListener,
                                                                  DDS_StatusKindMask mask);
QNDDS_API DDS_ReturnCode_t PublisherCopyFromTopicQos(const DDS_TopicQos* topicQos, DDS_DataWriterQos* dwQos);

/* A writer status its own listener did not take: to the publisher's listener,
 * else the participant's; 0. */
int PublisherInfoDataWriterPlainStatus(PublisherImpl* pub, DataWriterImpl* dw, DDS_StatusKind kind);

/* Send-socket preparation of the send path: 0, or 1 when the send buffer cannot be set. */
QN_INT32 PublisherSetupNetLocator(PublisherImpl* pub, QNNetLocator* loc, QN_UINT32 priority);
bool PublisherContainsLocator(PublisherImpl* pub, const QNNetLocator* loc);
QNDDS_END_C

typedef PublisherImpl::PublisherSendInfo PublisherSendInfo;
typedef PublisherImpl::PublisherSendInfoList PublisherSendInfoList;

/* One message to one destination: at once through its records (starting at
 * the one that delivered last), or queued on the send thread when asyncWrite
 * is not 0 and the publisher has one. 0 when no record failed; -1 a failed
 * wait for write readiness, -2 a failed resend, -3 a failed send. */
QN_INT32 PublisherSend(PublisherImpl* pub, DataWriterImpl* dw, SendDataType dataType, QNNetBuf* netMsg,
                       QN_UINT32 netMsgCount, QN_UINT32 reserveLength, PublisherSendInfoList* sendInfos,
                       QN_UINT32& validSendInfoIdx, bool infoDataSent, QN_UINT32 asyncWrite, void* infoDataSentParam);
/* What a send needs of one send record, copied under pubRscLock so that the
 * send can go on after it; the send leaves its outcome here. */
struct PublisherSendTarget {
    QN_UINT32 type;
    QNNetLocator* locator;
    QNNetSocksAddr* addr;
    bool reconnecting;
    bool connectPending;
    bool delivered; /* the send went out through this record */
    bool clears;    /* delivered at the first attempt: the record's errors are cleared */
    QN_UINT32 errors; /* failed attempts */
    QNNetECode err;   /* the last failure */
};
/* Copies a destination's records into at most room targets; false when they do not fit. */
bool PublisherTakeTargets(const PublisherSendInfoList& records, PublisherSendTarget* targets, QN_UINT32 room,
                          QN_UINT32& count);
/* The send walk of PublisherSend over copied records: no lock needed, the
 * records stay allocated while a send may use them (unlockedSends). */
QN_INT32 PublisherSendToTargets(PublisherImpl* pub, DataWriterImpl* dw, QNNetBuf* netMsg, QN_UINT32 netMsgCount,
                                PublisherSendTarget* targets, QN_UINT32 count, QN_UINT32& validSendInfoIdx);
/* Under pubRscLock: the outcome back into the records, when they are still
 * the ones copied; false (nothing changed) when they are not. */
bool PublisherApplyTargets(PublisherSendInfoList& records, const PublisherSendTarget* targets, QN_UINT32 count);
/* Under pubRscLock, once no send runs outside it: the retired records go. */
void PublisherSettleRetired(PublisherImpl* pub);

/* A writer's messages prepared under pubRscLock for the holder of its send
 * lock, who sends them with the lock given up: each message's gather list
 * (the bytes that later messages rewrite, such as an instance's key hash and
 * status or a pad, copied into it; a longer list, such as a batch's, into
 * the batch's shared room) and its destinations' records, copied. Two per writer, made at its first
 * such send: the one being filled and the one on the wire; a write that
 * fills one chains more behind it (kept for reuse, MAX_CHAINED at most).
 * A message to more destinations than one entry takes, or with more records
 * than one batch holds, is queued as several, the last with its completion. */
struct DataWriterDeferredSends {
    static const QN_UINT32 MAX_MESSAGES = 16;
    static const QN_UINT32 MAX_BUFS = 13;
    static const QN_UINT32 MAX_DESTS = 8;
    static const QN_UINT32 MAX_TARGETS = 32;
    static const QN_UINT32 MAX_OWN_BYTES = 192;
    static const QN_UINT32 MAX_CHAINED = 64;
    static const QN_UINT32 MAX_LONG_BUFS = 256;
    struct Dest {
        GUID_t guid;
        QN_UINT32 first;
        QN_UINT32 count;
        QN_UINT32 validIdx;
        QN_INT32 result;
    };
    struct Message {
        QNNetBuf bufs[MAX_BUFS];
        QNNetBuf* list; /* bufs, or a part of longBufs */
        QN_UINT32 bufCount;
        struct WriterSampleEx* completes; /* its send completion */
        QN_UINT32 destCount;
        Dest dests[MAX_DESTS];
        QN_UINT8 own[MAX_OWN_BYTES];
    };
    QN_UINT32 messageCount;
    QN_UINT32 targetCount;
    QN_UINT32 longCount;
    DataWriterDeferredSends* next; /* chained behind, sent after */
    Message messages[MAX_MESSAGES];
    PublisherSendTarget targets[MAX_TARGETS];
    QNNetBuf longBufs[MAX_LONG_BUFS];
};
/* One kept message to its destinations (their results set), sharing a
 * system call among those whose first target is the same UDP socket. */
void PublisherSendToDests(PublisherImpl* pub, DataWriterImpl* dw, QNNetBuf* netMsg, QN_UINT32 netMsgCount,
                          PublisherSendTarget* targets, DataWriterDeferredSends::Dest* dests, QN_UINT32 destCount);
QNDDS_BEGIN_C
/* Holding pubRscLock once on the write path: this thread becomes the one
 * that sends the writer's messages after the lock is given up (and those
 * other threads queue meanwhile). Ends with DataWriterFlushSends. */
void DataWriterOpenSends(DataWriterImpl* dw);
/* The same at the start of a write, which then holds the writer's send lock
 * already: while another thread has the writer's messages on the wire, it
 * waits for them with pubRscLock given up, so its own are never refused for
 * a full queue. Without the wait when the caller holds the participant's
 * lock. */
void DataWriterOpenSendsInTurn(DataWriterImpl* dw);
/* Holding pubRscLock once: the waiting messages go out with the lock given
 * up, then their sends are completed under it (failures included) and the
 * send lock is let go. 0, or the first failure as a send under the lock
 * would have given it. Without effect when this thread opened nothing. */
QN_INT32 DataWriterFlushSends(DataWriterImpl* dw);
/* This thread opened the writer's sends and has not flushed them yet. */
bool DataWriterSendsOpen(const DataWriterImpl* dw);
/* Under pubRscLock, holding the writer's send lock as the one that flushes:
 * the message (its gather list on loan until the flush, as a zero-copy
 * sample is) is queued for ep and its group, or every matched reader when
 * ep is null; false when it must go now. */
bool DataWriterQueueLoaned(DataWriterImpl* dw, const QNNetBuf* list, QN_UINT32 n, RemoteDREndpoint* ep);
/* Under pubRscLock: the queue for the holder of the writer's send lock has
 * room for no more than its heartbeat; repairs then wait to be asked again. */
bool DataWriterSendQueueFull(const DataWriterImpl* dw);
QNDDS_END_C

/* A record for one reader locator; keep it only when its err is 0. */
PublisherSendInfo PublisherCreateSendInfo(PublisherImpl* pub, const Locator_t* loc, bool pushOnWrite,
                                          const Locator_t* dwNeedBindLoc, QN_INT32 priority,
                                          QN_UINT32 sendAffinityMask, const LocatorList_t* locList);
void PublisherDestroySendInfos(DataWriterImpl* dw, PublisherSendInfoList* sendInfos);
/* A locator a record no longer names: queued jobs may still send through it,
 * so with a send thread it is deleted behind them. */
void PublisherReleaseLocator(PublisherImpl* pub, QNNetLocator* locator);
/* A TCP record is made unconnected (reconnecting); this starts its
 * connection on the participant's timer thread, once the record lies where
 * it stays (the event points at it). The connect is non-blocking and is
 * given up after PUBLISHER_CONNECT_DEADLINE_MS, then tried again. False
 * when no event could be made. */
#define PUBLISHER_CONNECT_POLL_MS 50u
#define PUBLISHER_CONNECT_DEADLINE_MS 2000u
/* A reconnection event's param: the record it serves moves when records
 * before it are dropped; the ticket stays, freed by the event's last call. */
struct ReconnTicket {
    PublisherImpl* pub;
    PublisherImpl::PublisherSendInfo* rec;
};

bool PublisherStartConnect(PublisherImpl::PublisherSendInfo* record);

/* One queued job: buffers and records by reference. */
struct PublisherSample {
    SendDataType dataType;
    QNNetBuf* msgs;
    QN_UINT32 msgsCount;
    DataWriterImpl* dw;
    PublisherSendInfoList* sendInfos;
    QNNetLocator* sendLoc;
    bool infoDataSent;
    void* infoParam;
};

/* The publisher's asynchronous send thread: producers append to one queue,
 * the thread swaps it with the one it works through. */
class AsyncPublishThread : public QNThread {
public:
    /* Jobs beyond this many waiting are refused like a failed send. */
    static const QN_UINT32 MAX_QUEUED_JOBS = 65536;
    typedef QNList<PublisherSample, QNMemPoolAllocator<PublisherSample> > SampleList;

    AsyncPublishThread(PublisherImpl* pubPtr, QNNetLocator* sendLoc);
    virtual ~AsyncPublishThread();
    int init();
    /* False when the job was refused (not initialised, or the queue is full). */
    bool insertSample(const PublisherSample& newSample);
    /* Jobs queued and not yet taken up by the thread. */
    QN_UINT32 waiting();
    void infoStop();
    virtual void run();

    PublisherImpl* m_pubPtr;
    QNNetLocator* m_sendLoc;
    SampleList* m_insertQueue;
    SampleList* m_sendQueue;
    QNSemaphore m_asyncSendSem;
    QNThreadMutex m_queueSyncMutex;
    QN_UINT32 m_maxSamples;
    bool m_init;

private:
    void handle(PublisherSample& job);
};

#endif /* QNDDS_PUBLISHERIMPL_H */
