// Publishers: creation, enabling with their send sockets, deferred deletion,
// suspension, coherent changes, acknowledgement waits, QoS and listener.
#include "PublisherImpl.h"
#include "QNLockRank.h"

#include <string.h>

#include <new>

#include "EntityIdCollection.h"
#include "QNDDSEntitySeams.h"
#include "QNLog.h"
#include "QNMemPool.h"
#include "QNMemPoolImpl.h"
#include "QNNetwork.h"
#include "DataReaderImpl.h"
#include "DataWriterImpl.h"
#include "DomainParticipantOperations.h"
#include "QoSHelper.h"
#include "QNSedp.h"
#include "QosFromProfile.h"
#include "TopicImpl.h"

// The do/while form makes the macro one statement, so it can stand in an unbraced if. Its
// arguments are evaluated with the log lock held.
#define PUB_LOG(type, ...)                                                                                 \
    do {                                                                                                   \
        QNLogAquireLock();                                                                                 \
        QNLogToConsole((type), NULL, NULL, 0, "PublisherImpl.cpp", __FUNCTION__, __LINE__, __VA_ARGS__); \
        QNLogReleaseLock();                                                                                \
    } while (0)

static const char kPublisherTopic[] = "QNDDS_PUBLISHER_TOPIC";

// The condition is tested first, so a disabled message takes no log lock. The text goes through
// "%s", so a percent sign in it is not read as a format.
static void pubDebug(PublisherImpl* pub, unsigned number, const char* text)
{
    if (QNLogVerifyDebugCondition(number, kPublisherTopic, &pub->guid)) {
        QNLogAquireLock();
        QNLogToConsole(QNLOG_ADMIN_INFO, &pub->guid, kPublisherTopic, number, "PublisherImpl.cpp", __FUNCTION__,
                       __LINE__, "%s", text);
        QNLogReleaseLock();
    }
}

// Writes 32 hex digits and a terminator, 33 of the 40 bytes; a byte 0xa3 becomes "a3". The result
// is the caller's buffer, so a message that shows two GUIDs needs two buffers.
static const char* guidText(const GUID_t& g, char buf[40])
{
    const QN_UINT8* b = (const QN_UINT8*)&g;
    for (int i = 0; i < 16; i++) {
        static const char hex[] = "0123456789abcdef";
        buf[2 * i] = hex[b[i] >> 4];
        buf[2 * i + 1] = hex[b[i] & 15];
    }
    buf[32] = '\0';
    return buf;
}

// Fills a constructed record step by step: lock, QoS, own memory pool, entity id, then the plain
// fields. Each failure after the lock exists undoes the earlier steps in reverse, so the caller
// has only the raw record to release. A new step that can fail must extend this chain.
int PublisherInitial(DomainParticipantImpl* dp, PublisherImpl* pub, const DDS_PublisherQos* pubQos,
                     PublisherListenerImpl* listener, DDS_StatusKindMask mask)
{
    if (dp == NULL || pub == NULL || pubQos == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    memset(static_cast<void*>(&pub->entity), 0, sizeof(pub->entity));
    EntityImplInit(&pub->entity);
    pub->factory = dp;
    if (QNThreadMutexInit(&pub->pubRscLock) != 0) {
        PUB_LOG(QNLOG_ERROR, "Initial publisher mutex failed");
        return DDS_RETCODE_ERROR;
    }
    // The rank fits the order used throughout: the participant's lock is taken before the
    // publisher's.
    QNThreadMutexSetRank(&pub->pubRscLock, QNLOCK_RANK_ENTITY, "publisher lock");
    DDS_DefaultPublisherQosInitial(&pub->qos);
    // The default is recognized by its address, not its contents. It stands for the participant's
    // current default QoS, which is used here without another check.
    if (pubQos == &DDS_PUBLISHER_QOS_DEFAULT) {
        pubQos = &dp->m_defaultPubQos;
    } else if (!PublisherQosValid(pubQos) || !PublisherQosConsistent(pubQos)) {
        DDS_PublisherQosDestroy(&pub->qos);
        QNThreadMutexDestroy(&pub->pubRscLock);
        return -1;
    }
    if (!PublisherQosAssign(&pub->qos, pubQos)) {
        DDS_PublisherQosDestroy(&pub->qos);
        QNThreadMutexDestroy(&pub->pubRscLock);
        return -1;
    }
    // A pool of its own holds the publisher's writers, batch timer, send threads and locator
    // array. They must therefore be gone before PublisherImplCleanup deletes the pool.
    pub->memPool = new (std::nothrow) QNMemPool(true, 0);
    if (pub->memPool == NULL) {
        PUB_LOG(QNLOG_ERROR, "Create memory pool for Publisher failed.");
        DDS_PublisherQosDestroy(&pub->qos);
        QNThreadMutexDestroy(&pub->pubRscLock);
        return -2;
    }
    // Prefix and loaned entity id form the 16-byte GUID. The id goes back to the same collection
    // in PublisherImplDelete.
    pub->guid.m_prefix = dp->m_prefix;
    if (!EntityIdCollectionLoan(dp->m_entityCollection, 8, &pub->guid.m_entityId)) {
        delete pub->memPool;
        pub->memPool = NULL;
        DDS_PublisherQosDestroy(&pub->qos);
        QNThreadMutexDestroy(&pub->pubRscLock);
        PUB_LOG(QNLOG_ERROR, "Generate Publisher EntityId failed.");
        return -3;
    }
    // The handle is the GUID byte for byte.
    memcpy(pub->entity.m_handle.value, &pub->guid, 16);
    pub->entity.m_handle.valid = true;
    pub->generalTimer = dp->m_timer;
    // The batch timer, the send threads and their locators are made on demand: the locators in
    // PublisherEnable, the other two when a writer that needs them is enabled. Until then NULL
    // means not made yet, and later code tests for that.
    pub->batchTimer = NULL;
    pub->asyncSendThread = NULL;
    pub->asyncSendLocator = NULL;
    // Every loop over the send threads and their locators uses this count. It must not change once
    // the arrays exist, because their size is not stored anywhere else.
    pub->asyncThreadCount = 1;
    DDS_DefaultDataWriterQosInitial(&pub->defaultDataWriterQos);
    pub->listener = listener;
    pub->listenerMask = mask;
    pub->publicationSuspended = 0;
    pub->waitingForAck = false;
    pub->coherentChangeDepth = 0;
    return DDS_RETCODE_OK;
}

// Takes memory from the caller's pool, constructs the record in place and initializes it. On
// failure the destructor is run by hand before the memory goes back, since placement new pairs
// with no delete. No lock is taken here, so the caller has to guard the pool.
PublisherImpl* PublisherImplNew(DomainParticipantImpl* dp, const DDS_PublisherQos* qos,
                                PublisherListenerImpl* listener, DDS_StatusKindMask mask, QNMemPool* memPool)
{
    if (dp == NULL || qos == NULL || memPool == NULL) {
        return NULL;
    }
    void* raw = memPool->allocImpl(sizeof(PublisherImpl));
    if (raw == NULL) {
        PUB_LOG(QNLOG_ERROR, "Failed to alloc memory for Publisher.");
        return NULL;
    }
    PublisherImpl* pub = new (raw) PublisherImpl();
    if (PublisherInitial(dp, pub, qos, listener, mask) != DDS_RETCODE_OK) {
        PUB_LOG(QNLOG_ERROR, "Failed to initialize Publisher.");
        pub->~PublisherImpl();
        memPool->dealloc(raw);
        return NULL;
    }
    // PublisherImplCleanup returns the record to this pool.
    pub->factoryMemPool = memPool;
    return pub;
}

// Creates and sets up the send locators, then enables the writers if the QoS asks for it. Both
// locks are held throughout, the participant's first. Enabling an enabled publisher succeeds
// without doing anything. The do/while(false) block lets each failure break to the single place
// where the locks are released.
DDS_ReturnCode_t PublisherEnable(PublisherImpl* pub)
{
    if (pub == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    char g[40];
    if (pub->factory == NULL || pub->memPool == NULL || pub->generalTimer == NULL) {
        PUB_LOG(QNLOG_ERROR, "Enable Publisher %s failed: incomplete Publisher structure.", guidText(pub->guid, g));
        return DDS_RETCODE_ERROR;
    }
    DomainParticipantImpl* dp = pub->factory;
    ListenerCallScope calls(dp); // its writers' matches call their listeners once both locks are let go
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    QNThreadMutexAcquire(&pub->pubRscLock);
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    do {
        // Only ENABLED ends the call early. An earlier attempt that failed halfway passes on and
        // is taken up again.
        if (pub->entity.m_enabled == ENABLED) {
            break;
        }
        pubDebug(pub, 1940, "Enabling Publisher.");
        // A participant being enabled counts as enabled: it enables its publishers before it is ENABLED.
        if (dp->m_base.m_enabled == NOT_ENABLED) {
            result = DDS_RETCODE_PRECONDITION_NOT_MET;
            break;
        }
        // An in-between state: calls that demand ENABLED still refuse, and a failure below leaves
        // it in place for the next attempt.
        pub->entity.m_enabled = ENABIEING;
        // A retried enable keeps the sockets the earlier attempt made.
        if (pub->asyncSendLocator == NULL) {
            pub->asyncSendLocator =
                (QNNetLocator**)pub->memPool->allocImpl(sizeof(QNNetLocator*) * pub->asyncThreadCount);
            if (pub->asyncSendLocator != NULL) {
                for (QN_UINT32 i = 0; i < pub->asyncThreadCount; i++) {
                    pub->asyncSendLocator[i] = QNNetCreateLocator(QNNET_IPv4_UDP_LOCATOR, NULL, 0, 0);
                }
            }
        }
        // One ordinary send locator is enough to start with. It is created only while the list is
        // empty, so a retry adds no second one.
        if (pub->sendLocators.size() == 0) {
            QNNetLocator* loc = QNNetCreateLocator(QNNET_IPv4_UDP_LOCATOR, NULL, 0, 0);
            if (loc != NULL) {
                pub->sendLocators.push_back(loc);
            }
        }
        // Allocation and creation failures are gathered into this one test, so that the code above
        // needs no exits of its own.
        bool ok = pub->asyncSendLocator != NULL && pub->sendLocators.size() > 0 && pub->sendLocators[0] != NULL;
        for (QN_UINT32 i = 0; ok && i < pub->asyncThreadCount; i++) {
            ok = pub->asyncSendLocator[i] != NULL;
        }
        if (!ok) {
            PUB_LOG(QNLOG_ERROR, "Enable Publisher %s failed: failed to create send locator.", guidText(pub->guid, g));
            result = DDS_RETCODE_ERROR;
            break;
        }
        QN_INT32 setup = 0;
        // Both setup loops stop at the first nonzero result, which then becomes the return code of
        // the whole call.
        for (QN_UINT32 i = 0; setup == 0 && i < pub->asyncThreadCount; i++) {
            setup = PublisherSetupNetLocator(pub, pub->asyncSendLocator[i], 0);
        }
        for (QN_UINT32 i = 0; setup == 0 && i < (QN_UINT32)pub->sendLocators.size(); i++) {
            if (pub->sendLocators[i] != NULL) {
                setup = PublisherSetupNetLocator(pub, pub->sendLocators[i], i);
            }
        }
        if (setup != 0) {
            PUB_LOG(QNLOG_ERROR, "Enable Publisher %s failed: failed to setup locator.", guidText(pub->guid, g));
            result = (DDS_ReturnCode_t)setup;
            break;
        }
        if (pub->qos.entity_factory.autoenable_created_entities) {
            if (QNLogVerifyDebugCondition(1941, kPublisherTopic, &pub->guid)) {
                QNLogAquireLock();
                QNLogToConsole(QNLOG_ADMIN_INFO, &pub->guid, kPublisherTopic, 1941, "PublisherImpl.cpp", __FUNCTION__,
                               __LINE__, "Enabling %u DataWriters.", (unsigned)pub->dataWriterList.size());
                QNLogReleaseLock();
            }
            // A writer that cannot be enabled is only logged. The publisher still becomes ENABLED,
            // and that writer can be enabled later by a call of its own.
            for (DataWriterMap::iterator it = pub->dataWriterList.begin(); it != pub->dataWriterList.end(); ++it) {
                if (DataWriterEnable(it->second) != DDS_RETCODE_OK) {
                    PUB_LOG(QNLOG_WARNING, "Enable Publisher %s failed: failed to enable DataWriter.",
                            guidText(pub->guid, g));
                }
            }
        }
        pub->entity.m_enabled = ENABLED;
    } while (false);
    QNThreadMutexRelease(&pub->pubRscLock);
    QNThreadMutexRelease(&dp->m_dpRscLock);
    return result;
}

// Turns the writer's result into 0 or 1: a negative value such as -2 becomes 1, while zero and
// positive values count as success.
int PublisherDestroyDataWriterImpl(PublisherImpl*, DataWriterImpl* dw)
{
    return DataWriterDestroy(dw) < 0 ? 1 : 0;
}

// Removes one writer under both locks. The scope object is created before the locks are taken and
// destroyed after they are released, so the listener calls it collects run with neither held.
static DDS_ReturnCode_t deleteWriter(PublisherImpl* pub, DataWriterImpl* dw)
{
    DomainParticipantImpl* dp = pub->factory;
    ListenerCallScope calls(dp); // its readers' unmatch calls, once every lock is let go
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    QNThreadMutexAcquire(&pub->pubRscLock);
    DDS_ReturnCode_t r = DDS_RETCODE_OK;
    // Searches by address instead of by GUID, because reading the GUID would mean dereferencing a
    // pointer not yet known to be one of this publisher's writers.
    DataWriterMap::iterator it = pub->dataWriterList.begin();
    while (it != pub->dataWriterList.end() && it->second != dw) {
        ++it;
    }
    char g[40];
    // PublisherWaitForAcknowledgments works on a copied array of writer pointers without the lock.
    // Removing a writer now would leave that array pointing at a destroyed one.
    if (pub->waitingForAck) {
        PUB_LOG(QNLOG_ERROR, "Delete DataWrier %s failed: Publisher %s is waiting for acknoledgments.", "",
                guidText(pub->guid, g));
        r = DDS_RETCODE_PRECONDITION_NOT_MET;
    } else if (it == pub->dataWriterList.end()) {
        PUB_LOG(QNLOG_ERROR, "Delete DataWrier failed: the DataWriter is not created by this Publisher.");
        r = DDS_RETCODE_PRECONDITION_NOT_MET;
    } else {
        // A writer whose destruction failed stays listed, and the result says so.
        if (PublisherDestroyDataWriterImpl(pub, dw) != 0) {
            r = DDS_RETCODE_ERROR;
        } else {
            pub->dataWriterList.erase(it);
        }
    }
    QNThreadMutexRelease(&pub->pubRscLock);
    QNThreadMutexRelease(&dp->m_dpRscLock);
    return r;
}

// Deletes in three steps: check that the writer belongs here, close its listener calls, then
// destroy it. The lock is let go between the steps, so deleteWriter searches again under both
// locks and does not rely on the first result.
DDS_ReturnCode_t PublisherDeleteDataWriter(PublisherImpl* pub, DataWriterImpl* dw)
{
    if (pub == NULL || dw == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Its listener calls end first; looked up first, so no stranger is read.
    QNThreadMutexAcquire(&pub->pubRscLock);
    bool known = false;
    for (DataWriterMap::iterator it = pub->dataWriterList.begin(); it != pub->dataWriterList.end() && !known; ++it) {
        known = it->second == dw;
    }
    QNThreadMutexRelease(&pub->pubRscLock);
    // An unknown writer skips the closing and goes on to deleteWriter, which logs it and returns
    // DDS_RETCODE_PRECONDITION_NOT_MET.
    DDS_ReturnCode_t r = known ? DataWriterImplCloseNotices(pub, dw) : DDS_RETCODE_OK;
    if (r != DDS_RETCODE_OK) {
        return r;
    }
    r = deleteWriter(pub, dw);
    // Undoes the closing above whether or not the deletion worked: a writer that survived gets its
    // listener calls back. After a success dw may already be gone.
    if (known) {
        DataReaderImplOpenNotices(pub->factory, dw);
    }
    return r;
}

// Tries every writer, even after a failure. Writers that could not be destroyed stay listed, and
// the first failure becomes the result.
static DDS_ReturnCode_t deleteWriters(PublisherImpl* pub)
{
    DomainParticipantImpl* dp = pub->factory;
    ListenerCallScope calls(dp);
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    QNThreadMutexAcquire(&pub->pubRscLock);
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    DataWriterMap::iterator it = pub->dataWriterList.begin();
    while (it != pub->dataWriterList.end()) {
        DataWriterImpl* dw = it->second;
        /* The layer above frees its objects once the writer is gone. */
        void* user = dw->entity.m_userObject;
        // Read together with the user object before the destruction, since dw may not be read
        // after it.
        EntityCleanUpFunc clean = dw->entity.m_cleanUpFunc;
        int r = PublisherDestroyDataWriterImpl(pub, dw);
        if (r != 0) {
            if (result == DDS_RETCODE_OK) {
                result = (DDS_ReturnCode_t)r;
            }
            ++it;
            continue;
        }
        // erase returns the next position; the old iterator is invalid from here on.
        it = pub->dataWriterList.erase(it);
        if (clean != NULL) {
            clean(user);
        }
    }
    QNThreadMutexRelease(&pub->pubRscLock);
    QNThreadMutexRelease(&dp->m_dpRscLock);
    return result;
}

// The writers' listener calls end first (or the call is refused).
DDS_ReturnCode_t PublisherDeleteContainedEntities(PublisherImpl* pub)
{
    if (pub == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    pubDebug(pub, 1980, "Deleting all DataWriters.");
    // NULL in place of a writer covers all writers of this publisher.
    DDS_ReturnCode_t r = DataWriterImplCloseNotices(pub, NULL);
    if (r != DDS_RETCODE_OK) {
        return r;
    }
    r = deleteWriters(pub);
    // Done after a failed deletion too, so that writers still listed can report to their listeners
    // again.
    DataReaderImplOpenNotices(pub->factory, pub);
    return r;
}

// count is the number of thread objects constructed so far, which may be less than
// asyncThreadCount when their creation broke off. started tells whether they have to be stopped
// and joined first. Clearing the array pointer at the end lets a later writer create the threads
// anew.
static void destroyThreads(PublisherImpl* pub, QN_UINT32 count, bool started)
{
    for (QN_UINT32 i = 0; i < count; i++) {
        AsyncPublishThread* t = pub->asyncSendThread[i];
        if (started) {
            t->infoStop();
            t->join(-1);
        }
        t->~AsyncPublishThread();
        pub->memPool->dealloc(t);
    }
    pub->memPool->dealloc(pub->asyncSendThread);
    pub->asyncSendThread = NULL;
}

// Tears the publisher down and frees its record, so pub is invalid afterwards. The caller must not
// hold the publisher's lock, which is destroyed here. What runs in other threads ends first: the
// batch timer, then the send threads. Only then do the locators they send through go, followed by
// QoS, lock and entity.
int PublisherImplCleanup(PublisherImpl* pub)
{
    if (pub->memPool == NULL) {
        QNThreadMutexDestroy(&pub->pubRscLock);
        pub->~PublisherImpl();
        return 1;
    }
    pubDebug(pub, 1880, "Publisher cleaning up.");
    pub->entity.m_enabled = NOT_ENABLED;
    if (pub->batchTimer != NULL) {
        pub->batchTimer->stopTimer();
        // The timer was built in pool memory by placement new, so destructor and dealloc are
        // separate steps.
        pub->batchTimer->~QNTimer();
        pub->memPool->dealloc(pub->batchTimer);
        pub->batchTimer = NULL;
    }
    if (pub->asyncSendThread != NULL) {
        // Has to come before the locators are deleted, since each thread was given one of them at
        // construction.
        destroyThreads(pub, pub->asyncThreadCount, true);
    }
    if (pub->asyncSendLocator != NULL) {
        for (QN_UINT32 i = 0; i < pub->asyncThreadCount; i++) {
            if (pub->asyncSendLocator[i] != NULL) {
                QNNetDeleteLocator(pub->asyncSendLocator[i]);
            }
        }
        pub->memPool->dealloc(pub->asyncSendLocator);
        pub->asyncSendLocator = NULL;
    }
    // No writer is left to send outside the lock.
    pub->unlockedSends = 0;
    PublisherSettleRetired(pub);
    for (QN_UINT32 i = 0; i < (QN_UINT32)pub->sendLocators.size(); i++) {
        if (pub->sendLocators[i] != NULL) {
            QNNetDeleteLocator(pub->sendLocators[i]);
        }
    }
    DDS_PublisherQosDestroy(&pub->qos);
    DDS_DataWriterQosDestroy(&pub->defaultDataWriterQos);
    QNThreadMutexDestroy(&pub->pubRscLock);
    EntityImplDestroy(&pub->entity);
    // Copied to locals because the destructor below ends the record they are read from.
    QNMemPool* ownPool = pub->memPool;
    QNMemPool* factoryPool = pub->factoryMemPool;
    DomainParticipantImpl* dp = pub->factory;
    pub->~PublisherImpl();
    // Last of the publisher's own parts: the timer, the threads and the locator array have been
    // given back to it above.
    delete ownPool;
    // The participant's pool is not thread-safe: the record goes back under its lock.
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    factoryPool->dealloc(pub);
    QNThreadMutexRelease(&dp->m_dpRscLock);
    return 0;
}

// Timer callback that finishes a deletion begun in PublisherImplDelete. It is called either
// because the event is due or, with DELETING, because the event itself is being removed. In both
// cases the publisher is cleaned up if the event still carries it.
int PublisherInfoDeletePublisher(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event)
{
    PublisherImpl* pub = event == NULL ? NULL : (PublisherImpl*)event->param;
    if (type == DELETING) {
        // The timer went before the release ran: the record is still freed.
        if (pub != NULL) {
            PublisherImplCleanup(pub);
        }
        return 0;
    }
    if (pub == NULL) {
        return -1;
    }
    // Fetched before the clean-up, after which pub can no longer be read.
    QNTimer* timer = pub->factory->m_timer;
    // Cleared first, so that a DELETING call for this event finds no publisher and does not clean
    // it up a second time.
    event->param = NULL;
    PublisherImplCleanup(pub);
    timer->removeEvent(event, false);
    return 0;
}

// Returns 0 when the publisher is gone or its removal is scheduled, -1 for NULL, 2 when writers
// remain, 3 while another thread waits for acknowledgments, 4 when the caller holds the lock and
// -2 when the timer takes no event. The lock is dropped and retaken several times, each time
// because some other thread needs it in order to finish.
int PublisherImplDelete(PublisherImpl* pub, bool forceDelete)
{
    if (pub == NULL) {
        return -1;
    }
    char g[40];
    QNThreadMutexAcquire(&pub->pubRscLock);
    pubDebug(pub, 1900, "Trying to delete publisher.");
    // The waiting thread still has to retake this lock to reset the flag, so the publisher must
    // outlive that wait.
    if (pub->waitingForAck) {
        QNThreadMutexRelease(&pub->pubRscLock);
        PUB_LOG(QNLOG_ERROR, "Delete Publisher %s failed: another thread is waiting for ack.", guidText(pub->guid, g));
        return 3;
    }
    // The clean-up destroys this lock, and joining the batch or send threads
    // needs it open: a caller that holds it already cannot delete the publisher.
    if (QNThreadMutexHoldsOfCaller(&pub->pubRscLock) > 1) {
        QNThreadMutexRelease(&pub->pubRscLock);
        PUB_LOG(QNLOG_ERROR, "Delete Publisher %s failed: called with the publisher's lock held.", guidText(pub->guid, g));
        return 4;
    }
    if (forceDelete) {
        PublisherDeleteContainedEntities(pub);
    } else if (!pub->dataWriterList.empty()) {
        QNThreadMutexRelease(&pub->pubRscLock);
        PUB_LOG(QNLOG_ERROR, "Delete Publisher %s failed: remaining DataWriters in Publisher.", guidText(pub->guid, g));
        return 2;
    }
    // The send threads may still hold jobs of the writers cleaned up next:
    // they end first. A job waits for this lock to report its send.
    if (pub->asyncSendThread != NULL) {
        // Joining with the lock held would deadlock: the thread would wait for the lock and this
        // caller for the thread.
        QNThreadMutexRelease(&pub->pubRscLock);
        for (QN_UINT32 i = 0; i < pub->asyncThreadCount; i++) {
            pub->asyncSendThread[i]->infoStop();
            pub->asyncSendThread[i]->join(-1);
        }
        QNThreadMutexAcquire(&pub->pubRscLock);
    }
    // No writer's deferred clean-up may reach this publisher's lock or pool once it is gone.
    DataWriterCompletePendingCleanups(pub);
    if (pub->batchTimer != NULL) {
        // A due flush waits for this lock in the timer's thread: joining that
        // thread while holding the lock would never end.
        QNThreadMutexRelease(&pub->pubRscLock);
        pub->batchTimer->stopTimer();
        QNThreadMutexAcquire(&pub->pubRscLock);
    }
    if (PublisherSetListener(pub, NULL, 0) != DDS_RETCODE_OK) {
        PUB_LOG(QNLOG_WARNING, "set topic %s Listener NULL failed.", guidText(pub->guid, g));
    }
    for (QN_UINT32 i = 0; pub->asyncSendThread != NULL && i < pub->asyncThreadCount; i++) {
        pub->asyncSendThread[i]->infoStop();
    }
    DomainParticipantImpl* dp = pub->factory;
    // Must happen before the record is handed on, because the id is read from it. A new entity may
    // receive the same id as soon as it is returned.
    EntityIdCollectionReturn(dp->m_entityCollection, &pub->guid.m_entityId);
    // A publisher that never became ENABLED is cleaned up at once in the caller's thread. An
    // enabled one goes to the participant's timer and is cleaned up by
    // PublisherInfoDeletePublisher.
    if (pub->entity.m_enabled != ENABLED) {
        QNThreadMutexRelease(&pub->pubRscLock);
        PublisherImplCleanup(pub);
        return 0;
    }
    // Let go before the record goes to the timer: its clean-up there destroys
    // this lock, at any moment from then on.
    QNThreadMutexRelease(&pub->pubRscLock);
    // After a success the callback may run at any time, so pub must not be touched again on that
    // path.
    if (dp->m_timer->createEvent(21, 1, PublisherInfoDeletePublisher, 0, pub) == NULL) {
        PUB_LOG(QNLOG_ERROR, "Delete Publisher %s failed: failed to create Publisher deletion event. Memory leak happened.",
                guidText(pub->guid, g));
        return -2;
    }
    return 0;
}

DomainParticipantImpl* PublisherGetParticipant(PublisherImpl* pub)
{
    return pub == NULL ? NULL : pub->factory;
}

// A NULL publisher reports 0, that is, no changed status.
QN_UINT16 PublisherGetStatusChanges(PublisherImpl* pub)
{
    return pub == NULL ? 0 : EntityGetStatusChanges(&pub->entity);
}

// Suspensions nest. Two calls raise the counter to 2, and publication goes on only after two calls
// of PublisherResumePublications.
DDS_ReturnCode_t PublisherSuspendPublications(PublisherImpl* pub)
{
    if (pub == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    QNThreadMutexAcquire(&pub->pubRscLock);
    DDS_ReturnCode_t r = DDS_RETCODE_OK;
    if (pub->entity.m_enabled != ENABLED) {
        r = DDS_RETCODE_NOT_ENABLED;
    } else {
        pubDebug(pub, 2000, "Suspending publication.");
        pub->publicationSuspended++; /* under the lock: writers read it there */
    }
    QNThreadMutexRelease(&pub->pubRscLock);
    return r;
}

DDS_ReturnCode_t PublisherResumePublications(PublisherImpl* pub)
{
    if (pub == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    QNThreadMutexAcquire(&pub->pubRscLock);
    DDS_ReturnCode_t r = DDS_RETCODE_OK;
    if (pub->entity.m_enabled != ENABLED) {
        r = DDS_RETCODE_NOT_ENABLED;
    } else if (pub->publicationSuspended == 0) {
        // A resume without a suspension is refused, which also keeps the unsigned-style countdown
        // below from passing zero.
        r = DDS_RETCODE_PRECONDITION_NOT_MET;
    } else {
        pubDebug(pub, 2020, "Resuming publication.");
        // Only the outermost resume reaches the writers; with two suspensions the first resume
        // takes the counter from 2 to 1 and changes nothing else.
        if (--pub->publicationSuspended == 0) {
            for (DataWriterMap::iterator it = pub->dataWriterList.begin(); it != pub->dataWriterList.end(); ++it) {
                DataWriterResumePublications(it->second);
            }
        }
    }
    QNThreadMutexRelease(&pub->pubRscLock);
    return r;
}

// Coherent sets nest like suspensions. The depth is raised before the QoS is looked at, so begin
// and end stay balanced even when coherent access is off; only the step from 0 to 1 is passed on
// to the writers.
DDS_ReturnCode_t PublisherBeginCoherentChanges(PublisherImpl* pub)
{
    if (pub == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    QNThreadMutexAcquire(&pub->pubRscLock);
    pubDebug(pub, 2040, "Beginning coherent changes.");
    DDS_ReturnCode_t r = DDS_RETCODE_OK;
    if (pub->entity.m_enabled != ENABLED) {
        r = DDS_RETCODE_NOT_ENABLED;
    } else if (++pub->coherentChangeDepth == 1 && pub->qos.presentation.coherent_access) {
        for (DataWriterMap::iterator it = pub->dataWriterList.begin(); it != pub->dataWriterList.end(); ++it) {
            DataWriterInfoCoherentChangesBegined(it->second);
        }
    }
    QNThreadMutexRelease(&pub->pubRscLock);
    return r;
}

// Counterpart of PublisherBeginCoherentChanges. An end without a begin gives
// DDS_RETCODE_PRECONDITION_NOT_MET. As in the begin call, the depth changes before the QoS is
// tested, so it is counted down under every policy.
DDS_ReturnCode_t PublisherEndCoherentChanges(PublisherImpl* pub)
{
    if (pub == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    QNThreadMutexAcquire(&pub->pubRscLock);
    pubDebug(pub, 2060, "Ending coherent changes.");
    DDS_ReturnCode_t r = DDS_RETCODE_OK;
    if (pub->entity.m_enabled != ENABLED) {
        r = DDS_RETCODE_NOT_ENABLED;
    } else if (pub->coherentChangeDepth == 0) {
        r = DDS_RETCODE_PRECONDITION_NOT_MET;
    } else if (--pub->coherentChangeDepth == 0 && pub->qos.presentation.coherent_access &&
               pub->qos.presentation.access_scope != DDS_INSTANCE_PRESENTATION_QOS) {
        for (DataWriterMap::iterator it = pub->dataWriterList.begin(); it != pub->dataWriterList.end(); ++it) {
            DataWriterInfoCoherentChangesEnded(it->second);
        }
    }
    QNThreadMutexRelease(&pub->pubRscLock);
    return r;
}

// The monotonic clock is not moved by changes to the system time, so a wait measured with it is
// neither stretched nor cut short.
static QN_INT64 nowNs()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (QN_INT64)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

// Waits for the writers one after another within a single time budget. The lock is held only to
// list them and to set and reset the flag, so that acknowledgments can be processed meanwhile. The
// first result other than DDS_RETCODE_OK ends the loop and is returned.
DDS_ReturnCode_t PublisherWaitForAcknowledgments(PublisherImpl* pub, const DDS_Duration_t* maxWait)
{
    if (pub == NULL || maxWait == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    QNThreadMutexAcquire(&pub->pubRscLock);
    if (pub->entity.m_enabled != ENABLED) {
        QNThreadMutexRelease(&pub->pubRscLock);
        return DDS_RETCODE_NOT_ENABLED;
    }
    pubDebug(pub, 2080, "Waiging for acknowledgments.");
    const bool saved = pub->waitingForAck;
    // Makes PublisherDeleteDataWriter and PublisherImplDelete refuse while the copied writer
    // pointers are in use without the lock.
    pub->waitingForAck = true;
    // Negative seconds count as no waiting time. The largest 32-bit value, 2147483647 s, is about
    // 2.1e18 ns and fits into 64 bits, so an infinite duration needs no special case: it is a wait
    // of some 68 years.
    const QN_INT64 budget = maxWait->sec < 0 ? 0 : (QN_INT64)maxWait->sec * 1000000000LL + maxWait->nanosec;
    const QN_INT64 start = nowNs();
    // The writers are listed while the lock is held; the waits run without it.
    QN_UINT32 n = (QN_UINT32)pub->dataWriterList.size();
    DataWriterImpl** writers = n == 0 ? NULL : (DataWriterImpl**)QNMalloc(NULL, n * sizeof(DataWriterImpl*));
    QN_UINT32 k = 0;
    for (DataWriterMap::iterator it = pub->dataWriterList.begin(); writers != NULL && it != pub->dataWriterList.end();
         ++it) {
        writers[k++] = it->second;
    }
    QNThreadMutexRelease(&pub->pubRscLock);
    // A NULL array is an error only if there were writers to list. A publisher without writers
    // succeeds at once.
    DDS_ReturnCode_t result = (n != 0 && writers == NULL) ? DDS_RETCODE_OUT_OF_RESOURCES : DDS_RETCODE_OK;
    for (QN_UINT32 i = 0; result == DDS_RETCODE_OK && i < k; i++) {
        // What is left shrinks with every writer: with a budget of 500 ms and 300 ms spent on the
        // first, the second gets 200 ms, passed as 0 s and 200000000 ns.
        QN_INT64 left = budget - (nowNs() - start);
        // The budget ran out before the next writer: a time-out. The first
        // writer is always asked, so a 0 budget met at once is a success.
        if (left <= 0 && i > 0) {
            result = DDS_RETCODE_TIMEOUT;
            break;
        }
        if (left < 0) {
            left = 0;
        }
        DDS_Duration_t remaining = {(DDS_Long)(left / 1000000000LL), (DDS_ULong)(left % 1000000000LL)};
        result = DataWriterWaitForAcknowledgments(writers[i], &remaining);
    }
    QNDealloc(NULL, writers);
    QNThreadMutexAcquire(&pub->pubRscLock);
    pub->waitingForAck = saved;
    QNThreadMutexRelease(&pub->pubRscLock);
    return result;
}

// The copy is made under the lock, so a PublisherSetQos in another thread cannot be seen half
// done.
DDS_ReturnCode_t PublisherGetQos(PublisherImpl* pub, DDS_PublisherQos* qos)
{
    if (pub == NULL || qos == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    QNThreadMutexAcquire(&pub->pubRscLock);
    bool ok = PublisherQosAssign(qos, &pub->qos);
    QNThreadMutexRelease(&pub->pubRscLock);
    return ok ? DDS_RETCODE_OK : DDS_RETCODE_ERROR;
}

// Checks the new QoS, stores it and announces it for the enabled writers. The first failed check
// decides the result and skips the later steps, because each of them tests r. Holding the
// participant's lock as well protects its default QoS, which may be the source here.
DDS_ReturnCode_t PublisherSetQos(PublisherImpl* pub, const DDS_PublisherQos* qos)
{
    if (pub == NULL || qos == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DomainParticipantImpl* dp = pub->factory;
    ListenerCallScope calls(dp); // matches changed here call their listeners at the end
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    QNThreadMutexAcquire(&pub->pubRscLock);
    DDS_ReturnCode_t r = DDS_RETCODE_OK;
    if (qos == &DDS_PUBLISHER_QOS_DEFAULT) {
        qos = &dp->m_defaultPubQos;
    } else if (!PublisherQosValid(qos)) {
        r = DDS_RETCODE_BAD_PARAMETER;
    } else if (!PublisherQosConsistent(qos)) {
        r = DDS_RETCODE_INCONSISTENT;
    }
    // Before the publisher is enabled every valid and consistent QoS is accepted; afterwards only
    // changeable policies may differ from the stored ones.
    if (r == DDS_RETCODE_OK && pub->entity.m_enabled == ENABLED && !PublisherQosChangeable(&pub->qos, qos)) {
        r = DDS_RETCODE_IMMUTABLE_POLICY;
    }
    if (r == DDS_RETCODE_OK && !PublisherQosAssign(&pub->qos, qos)) {
        r = DDS_RETCODE_ERROR;
    }
    // Enabled writers are announced with their publisher's partition and group data.
    for (DataWriterMap::iterator it = pub->dataWriterList.begin(); r == DDS_RETCODE_OK && it != pub->dataWriterList.end();
         ++it) {
        DataWriterImpl* dw = it->second;
        // A negative result stops the announcements, but the new QoS is already stored and the
        // writers handled so far have been announced with it.
        if (dw->entity.m_enabled == ENABLED && QNSedpDataWriterUpdateQos(dp->m_sedp, &dw->guid, &dw->qos, &pub->qos) < 0) {
            r = DDS_RETCODE_ERROR;
        }
    }
    QNThreadMutexRelease(&pub->pubRscLock);
    QNThreadMutexRelease(&dp->m_dpRscLock);
    return r;
}

// The profile's QoS lives in q until the function returns, which is long enough for
// PublisherSetQos to copy it. Its checks apply here as well.
DDS_ReturnCode_t PublisherSetQosWithProfile(PublisherImpl* self, const char* library, const char* profile,
                                            const char* qosName)
{
    if (self == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    QosFromProfile<DDS_PublisherQos> q(self->factory->m_factory, library, profile, qosName);
    return q.ok() ? PublisherSetQos(self, q.qos()) : DDS_RETCODE_ERROR;
}

PublisherListenerImpl* PublisherGetListener(PublisherImpl* self)
{
    return self == NULL ? NULL : self->listener;
}

// Replaces listener and mask, then waits until calls already running for this publisher have
// ended. After a return without the lock held by the caller, the old listener may be destroyed.
DDS_ReturnCode_t PublisherSetListener(PublisherImpl* pub, PublisherListenerImpl* listener, DDS_StatusKindMask mask)
{
    if (pub == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // A running call may need this lock (its getter): waited for only without it.
    const bool held = QNThreadMutexHoldsOfCaller(&pub->pubRscLock) > 0;
    QNThreadMutexAcquire(&pub->pubRscLock);
    // Stored atomically because PublisherInfoDataWriterPlainStatus reads both fields without this
    // lock.
    __atomic_store_n(&pub->listener, listener, __ATOMIC_RELEASE);
    __atomic_store_n(&pub->listenerMask, mask, __ATOMIC_RELEASE);
    QNThreadMutexRelease(&pub->pubRscLock);
    if (!held) {
        DataReaderImplWaitRunningNotices(pub->factory, pub); // none still uses the old one
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t PublisherGetDefaultDataWriterQos(PublisherImpl* pub, DDS_DataWriterQos* qos)
{
    if (pub == NULL || qos == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    QNThreadMutexAcquire(&pub->pubRscLock);
    bool ok = DataWriterQosAssign(qos, &pub->defaultDataWriterQos);
    QNThreadMutexRelease(&pub->pubRscLock);
    return ok ? DDS_RETCODE_OK : DDS_RETCODE_ERROR;
}

// The stored QoS serves later writers created with DDS_DATAWRITER_QOS_DEFAULT or
// DDS_DATAWRITER_QOS_USE_TOPIC_QOS; existing writers keep theirs. Consistency is judged together
// with the publisher's own QoS. A QoS that fails a check leaves the stored one as it was.
DDS_ReturnCode_t PublisherSetDefaultDataWriterQos(PublisherImpl* pub, const DDS_DataWriterQos* qos)
{
    if (pub == NULL || qos == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    QNThreadMutexAcquire(&pub->pubRscLock);
    DDS_ReturnCode_t r = DDS_RETCODE_OK;
    if (qos == &DDS_DATAWRITER_QOS_DEFAULT) {
        // Released before it is set up again, since initializing writes over the members and would
        // lose what they own.
        DDS_DataWriterQosDestroy(&pub->defaultDataWriterQos);
        DDS_DefaultDataWriterQosInitial(&pub->defaultDataWriterQos);
    } else if (!DataWriterQosValid(qos)) {
        r = DDS_RETCODE_BAD_PARAMETER;
    } else if (!DataWriterQosConsistent(qos, &pub->qos)) {
        r = DDS_RETCODE_INCONSISTENT;
    } else if (!DataWriterQosAssign(&pub->defaultDataWriterQos, qos)) {
        r = DDS_RETCODE_ERROR;
    }
    QNThreadMutexRelease(&pub->pubRscLock);
    return r;
}

// Goes through PublisherSetDefaultDataWriterQos, so a QoS from a profile meets the same checks as
// one passed directly. A profile that cannot be loaded gives DDS_RETCODE_ERROR and changes
// nothing.
DDS_ReturnCode_t PublisherSetDefaultDataWriterQosWithProfile(PublisherImpl* self, const char* library,
                                                             const char* profile, const char* qosName)
{
    if (self == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    QosFromProfile<DDS_DataWriterQos> q(self->factory->m_factory, library, profile, qosName);
    return q.ok() ? PublisherSetDefaultDataWriterQos(self, q.qos()) : DDS_RETCODE_ERROR;
}

DDS_ReturnCode_t PublisherCopyFromTopicQos(const DDS_TopicQos* topicQos, DDS_DataWriterQos* dwQos)
{
    if (topicQos == NULL || dwQos == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return DataWriterQosCopyFromTopicQos(dwQos, topicQos) ? DDS_RETCODE_OK : DDS_RETCODE_ERROR;
}

// Passes the assertion to every writer while the lock keeps the list from changing.
int PublisherInfoLivelinessAssert(PublisherImpl* pub)
{
    QNThreadMutexAcquire(&pub->pubRscLock);
    for (DataWriterMap::iterator it = pub->dataWriterList.begin(); it != pub->dataWriterList.end(); ++it) {
        DataWriterInfoLivelinessAssert(it->second);
    }
    QNThreadMutexRelease(&pub->pubRscLock);
    return 0;
}

// Turns the handle back into a GUID, which works because a writer's handle is a plain copy of its
// GUID, and looks it up as the map key. Only writers are found, not the publisher itself.
bool PublisherContainsEntity(PublisherImpl* pub, const DDS_InstanceHandle_t* instHdl)
{
    if (pub == NULL || instHdl == NULL) {
        return false;
    }
    GUID_t g;
    memcpy(&g, instHdl->value, 16);
    QNThreadMutexAcquire(&pub->pubRscLock);
    bool found = pub->dataWriterList.find(g) != pub->dataWriterList.end();
    QNThreadMutexRelease(&pub->pubRscLock);
    return found;
}

int PublisherInfoDataWriterPlainStatus(PublisherImpl* pub, DataWriterImpl* dw, DDS_StatusKind kind)
{
    // Listener and mask are read without the publisher's lock, under the caller's.
    if ((pub->listenerMask & (DDS_StatusKindMask)kind) == 0) {
        return DomainParticipantImplInfoDataWriterPlainStatus(pub->factory, dw, kind);
    }
    if (pub->listener != NULL) {
        DataWriterListenerImplCall(&pub->listener->m_datawriterlistener, dw, kind);
    }
    return 0;
}

// Undoes a writer that was only partly built. It neither removes a writer from the list nor
// returns an entity id, so it may be used only before the writer has either. qosMade tells whether
// the QoS needs releasing.
static void freeNewWriter(PublisherImpl* pub, DataWriterImpl* dw, bool qosMade)
{
    if (qosMade) {
        DDS_DataWriterQosDestroy(&dw->qos);
    }
    DDS_QosPolicyCountSeq_finalize(&dw->offeredIncompatibleQosStatus.policies);
    if (dw->sendSamplesBuf != NULL) {
        pub->memPool->dealloc(dw->sendSamplesBuf);
    }
    EntityImplDestroy(&dw->entity);
    dw->~DataWriterImpl();
    pub->memPool->dealloc(dw);
}

// The writer's entity id: a builtin topic's fixed one, the property's 3-byte
// key, or a loan; false after logging when none can be had.
static bool chooseWriterEntityId(PublisherImpl* pub, DataWriterImpl* dw, TopicImpl* topic)
{
    DomainParticipantImpl* dp = pub->factory;
    dw->guid.m_prefix = dp->m_prefix;
    // A builtin topic has a fixed id, so neither the property nor the collection is consulted.
    if (DomainParticipantGetBuiltinEntityId(topic->m_description.m_topicName, &dw->guid.m_entityId, false)) {
        return true;
    }
    QNDDSTypePlugin* plugin = topic->m_typeInfo;
    const bool keyed = plugin != NULL && plugin->m_hasKeyFunc != NULL && plugin->m_hasKeyFunc(plugin->m_typeSupport);
    // The kind octet tells whether the topic's type has a key. A missing type plugin or has-key
    // function counts as no key.
    const QN_UINT8 kind = keyed ? 2 : 3;
    const DDS_BinaryPropertySeq* bins = &dw->qos.property.binary_value;
    for (DDS_ULong i = 0; i < DDS_BinaryPropertySeq_get_length(bins); i++) {
        const DDS_BinaryProperty_t* p = DDS_BinaryPropertySeq_get_reference(bins, i);
        if (p->name == NULL || strcmp(p->name, "qndds.sys.guid.entityId") != 0) {
            continue;
        }
        // Exactly the three key octets are expected; the kind is added here. The value 00 01 02 on
        // a keyed type gives the id 00 01 02 02. A wrong length fails the creation and does not
        // fall back to a loaned id.
        if (DDS_OctetSeq_get_length(&p->value) != 3) {
            QNLogAquireLock();
            QNLogToConsole(QNLOG_ADMIN_INFO, &pub->guid, kPublisherTopic, 0, "PublisherImpl.cpp", __FUNCTION__,
                           __LINE__, "the length of the value of the qndds.sys.guid.entityId is error.");
            QNLogReleaseLock();
            return false;
        }
        for (int k = 0; k < 3; k++) {
            dw->guid.m_entityId.entityKey[k] = *DDS_OctetSeq_get_reference(&p->value, (DDS_ULong)k);
        }
        dw->guid.m_entityId.entityKind = kind;
        // An id already in use would give two entities of this participant the same GUID, so it is
        // refused.
        if (EntityIdCollectionFind(dp->m_entityCollection, &dw->guid.m_entityId)) {
            char g[40];
            PUB_LOG(QNLOG_ERROR, "the guid(%s) is error.", guidText(dw->guid, g));
            return false;
        }
        return true;
    }
    if (!EntityIdCollectionLoan(dp->m_entityCollection, kind, &dw->guid.m_entityId)) {
        char g[40];
        PUB_LOG(QNLOG_ERROR, "Create DataWrier failed on Publisher %s: failed to generate EntityId for DataWriter.",
                guidText(pub->guid, g));
        return false;
    }
    return true;
}

// Builds a writer under both locks: check the QoS, allocate, fill in the QoS, set up buffers and
// id, list it, and enable it if wanted. Any failure before the listing frees the writer and
// returns NULL. Once it is listed the writer is returned, even when enabling fails.
DataWriterImpl* PublisherCreateDataWriterImpl(PublisherImpl* pub, TopicImpl* topic, const DDS_DataWriterQos* dwQos,
                                              DataWriterListenerImpl* dwListener, DDS_StatusKindMask mask,
                                              bool autoEnable)
{
    if (pub == NULL || topic == NULL || dwQos == NULL || pub->factory == NULL || pub->memPool == NULL) {
        return NULL;
    }
    DomainParticipantImpl* dp = pub->factory;
    char g[40];
    char g2[40];
    ListenerCallScope calls(dp); // the new writer's matches call its listener once both locks are let go
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    QNThreadMutexAcquire(&pub->pubRscLock);
    DataWriterImpl* dw = NULL;
    do {
        // The two special values are markers recognized by address, so they are not checked as if
        // they were a caller's own QoS.
        if (dwQos != &DDS_DATAWRITER_QOS_DEFAULT && dwQos != &DDS_DATAWRITER_QOS_USE_TOPIC_QOS) {
            if (!DataWriterQosValid(dwQos)) {
                PUB_LOG(QNLOG_ERROR, "Create DataWrier failed on Publisher %s: invalid QoS.", guidText(pub->guid, g));
                break;
            }
            if (!DataWriterQosConsistent(dwQos, &pub->qos)) {
                PUB_LOG(QNLOG_ERROR, "Create DataWrier failed on Publisher %s: inconsistent QoS.",
                        guidText(pub->guid, g));
                break;
            }
        }
        // A topic of another participant would bring in a record that this participant's lock does
        // not guard.
        if (topic->m_factory != dp) {
            PUB_LOG(QNLOG_ERROR, "Create DataWrier failed on Publisher %s: the Topic %s is not created by DomainParticipant %s.",
                    guidText(pub->guid, g), topic->m_description.m_topicName, guidText(dp->m_debugGuid, g2));
            break;
        }
        void* raw = pub->memPool->allocImpl(sizeof(DataWriterImpl));
        if (raw == NULL) {
            PUB_LOG(QNLOG_ERROR, "Create DataWrier failed on Publisher %s: failed to alloc memory for new DataWriter.",
                    guidText(pub->guid, g));
            break;
        }
        // Constructed: its instance and reader maps need their heads.
        dw = new (raw) DataWriterImpl();
        // The writer shares the publisher's lock and has none of its own through this field, so
        // code that holds the publisher's lock also holds the writer's.
        dw->pubRscLock = &pub->pubRscLock;
        EntityImplInit(&dw->entity);
        DDS_DefaultDataWriterQosInitial(&dw->qos);
        bool ok = true;
        if (dwQos == &DDS_DATAWRITER_QOS_DEFAULT) {
            ok = DataWriterQosAssign(&dw->qos, &pub->defaultDataWriterQos);
        } else if (dwQos == &DDS_DATAWRITER_QOS_USE_TOPIC_QOS) {
            // The publisher's default comes first, and the topic's policies are then laid over it.
            // Policies that a topic does not have keep the publisher's values.
            ok = DataWriterQosAssign(&dw->qos, &pub->defaultDataWriterQos);
            if (ok && !DataWriterQosCopyFromTopicQos(&dw->qos, &topic->m_qos)) {
                PUB_LOG(QNLOG_ERROR, "Create DataWrier failed on Publisher %s: failed to copy DataWriterQos from TopicQos.",
                        guidText(pub->guid, g));
                freeNewWriter(pub, dw, true);
                dw = NULL;
                break;
            }
        } else {
            ok = DataWriterQosAssign(&dw->qos, dwQos);
        }
        if (!ok) {
            PUB_LOG(QNLOG_ERROR, "Create DataWrier failed on Publisher %s: failed to copy DataWriterQos.",
                    guidText(pub->guid, g));
            freeNewWriter(pub, dw, true);
            dw = NULL;
            break;
        }
        dw->factory = pub;
        dw->topic = topic;
        dw->memPool = pub->memPool;
        dw->generalTimer = pub->generalTimer;
        dw->listener = dwListener;
        dw->listenerMask = mask;
        // 2048 bytes hold 256 pointers of 8 bytes. The result is tested further down, together
        // with the policy list.
        dw->sendSamplesBuf = (void**)pub->memPool->allocImpl(2048);
        dw->isUserForward = dp->m_qos.gateway.kind == DDS_USER_FORWARD_GATEWAY_QOS;
        // The timer may not exist yet, in which case NULL is copied; PublisherInfoDataWriterEnable
        // creates it and sets this field again.
        if (!pub->qos.asynchronous_publisher.disable_asynchronous_batch && dw->qos.batch.enable) {
            dw->batchTimer = pub->batchTimer;
        }
        static const QN_INT32 kPolicies[8] = {2, 3, 4, 5, 6, 8, 11, 12};
        DDS_QosPolicyCountSeq_initialize(&dw->offeredIncompatibleQosStatus.policies);
        // Room for all eight entries is reserved here, so the appends below need not grow the
        // sequence.
        if (dw->sendSamplesBuf == NULL || !DDS_QosPolicyCountSeq_set_maximum(&dw->offeredIncompatibleQosStatus.policies, 8)) {
            PUB_LOG(QNLOG_ERROR, "Create DataWrier failed on Publisher %s: failed to alloc memory for new DataWriter.",
                    guidText(pub->guid, g));
            freeNewWriter(pub, dw, true);
            dw = NULL;
            break;
        }
        for (QN_INT32 id : kPolicies) {
            DDS_QosPolicyCount c = {id, 0};
            DDS_QosPolicyCountSeq_append(&dw->offeredIncompatibleQosStatus.policies, &c);
        }
        if (!chooseWriterEntityId(pub, dw, topic)) {
            freeNewWriter(pub, dw, true);
            dw = NULL;
            break;
        }
        memcpy(dw->entity.m_handle.value, &dw->guid, 16);
        dw->entity.m_handle.valid = true;
        // 191 is 0xbf, so the test holds when the two highest bits are both set, which is how RTPS
        // marks builtin entities: 0xc2 passes, 0x02 does not.
        const bool builtin = dw->guid.m_entityId.entityKind > 191;
        QNDDSSystemDataWriterConfigInitialize(&dw->m_dwConfig, builtin);
        if (!builtin) {
            QNDDSSystemConfigSetDataWriterConfig(&dw->m_dwConfig, dw->qos.property);
        }
        // From here on the publisher owns the writer, and it has to be removed by a deletion call
        // instead of freeNewWriter. The GUID is the key and must not change afterwards.
        pub->dataWriterList[dw->guid] = dw;
        TopicImplAttachObj(topic);
        // Needs the caller's wish, an enabled publisher and its QoS all at once. For a publisher
        // not yet enabled, PublisherEnable does this later.
        if (autoEnable && pub->entity.m_enabled == ENABLED && pub->qos.entity_factory.autoenable_created_entities &&
            DataWriterEnable(dw) != DDS_RETCODE_OK) {
            PUB_LOG(QNLOG_WARNING, "Failed to enable DataWriter %s on Publisher %s, try to enable DataWriter manually.",
                    guidText(dw->guid, g), guidText(pub->guid, g2));
        }
    } while (false);
    QNThreadMutexRelease(&pub->pubRscLock);
    QNThreadMutexRelease(&dp->m_dpRscLock);
    return dw;
}

DataWriterImpl* PublisherCreateDataWriter(PublisherImpl* pub, TopicImpl* topic, const DDS_DataWriterQos* dwQos,
                                          DataWriterListenerImpl* dwListener, DDS_StatusKindMask mask)
{
    return PublisherCreateDataWriterImpl(pub, topic, dwQos, dwListener, mask, true);
}

// pub is tested here because its factory is read before the call that does the other checks. The
// new writer copies the QoS, so q may end with this function.
DataWriterImpl* PublisherCreateDataWriterWithQosProfile(PublisherImpl* pub, TopicImpl* topic, const char* library,
                                                        const char* profile, const char* qosName,
                                                        DataWriterListenerImpl* dwListener, DDS_StatusKindMask mask)
{
    if (pub == NULL || pub->factory == NULL) {
        return NULL;
    }
    QosFromProfile<DDS_DataWriterQos> q(pub->factory->m_factory, library, profile, qosName);
    return q.ok() ? PublisherCreateDataWriter(pub, topic, q.qos(), dwListener, mask) : NULL;
}

// With several writers on one topic, the first in the map's order is returned. The lock is
// released before the return, so the caller has to make sure that the writer is not deleted while
// the pointer is in use.
DataWriterImpl* PublisherLookupDataWriter(PublisherImpl* pub, const char* topicName)
{
    if (pub == NULL || topicName == NULL) {
        return NULL;
    }
    DataWriterImpl* found = NULL;
    QNThreadMutexAcquire(&pub->pubRscLock);
    for (DataWriterMap::iterator it = pub->dataWriterList.begin(); it != pub->dataWriterList.end(); ++it) {
        TopicImpl* t = it->second->topic;
        if (t != NULL && strcmp(t->m_description.m_topicName, topicName) == 0) {
            found = it->second;
            break;
        }
    }
    QNThreadMutexRelease(&pub->pubRscLock);
    return found;
}

// Creates what a writer needs on being enabled: the shared batch timer for batching and the send
// threads for asynchronous publishing. It changes publisher fields without taking a lock, so the
// caller must hold the publisher's. Nothing is returned; a failure is logged and leaves the
// pointer concerned NULL, so the next such writer tries again.
void PublisherInfoDataWriterEnable(void* pubPtr, void* dwPtr)
{
    PublisherImpl* pub = (PublisherImpl*)pubPtr;
    DataWriterImpl* dw = (DataWriterImpl*)dwPtr;
    char g[40];
    if (!pub->qos.asynchronous_publisher.disable_asynchronous_batch && dw->qos.batch.enable) {
        // One timer serves all batching writers of the publisher, so only the first of them starts
        // it.
        if (pub->batchTimer == NULL) {
            void* raw = pub->memPool->allocImpl(sizeof(QNTimer));
            if (raw == NULL) {
                PUB_LOG(QNLOG_ERROR, "Failed to alloc memory for creating batch timer on Publisher %s.",
                        guidText(pub->guid, g));
                return;
            }
            pubDebug(pub, 1921, "Starting batch timer.");
            QNTimer* t = new (raw) QNTimer();
            if (t->startTimer(0xFFFFFFFFu) < 0) {
                t->~QNTimer();
                pub->memPool->dealloc(raw);
                PUB_LOG(QNLOG_ERROR, "Failed to start batch flush timer.");
                return;
            }
            // Stored only after a successful start, so other code never finds a timer that is not
            // running.
            pub->batchTimer = t;
        }
        dw->batchTimer = pub->batchTimer;
    }
    // The threads are made once, for the first asynchronous writer. Without the locator array,
    // which PublisherEnable creates, there is nothing for them to send through.
    if (pub->qos.asynchronous_publisher.disable_asynchronous_write ||
        dw->qos.publish_mode.kind != DDS_ASYNCHRONOUS_PUBLISH_MODE_QOS || pub->asyncSendThread != NULL ||
        pub->asyncSendLocator == NULL) {
        return;
    }
    pub->asyncSendThread =
        (AsyncPublishThread**)pub->memPool->allocImpl(sizeof(AsyncPublishThread*) * pub->asyncThreadCount);
    if (pub->asyncSendThread == NULL) {
        PUB_LOG(QNLOG_ERROR, "Failed to create asynchronous write thread array on Publisher %s.", guidText(pub->guid, g));
        return;
    }
    for (QN_UINT32 i = 0; i < pub->asyncThreadCount; i++) {
        void* raw = pub->memPool->allocImpl(sizeof(AsyncPublishThread));
        if (raw == NULL) {
            // Slots 0 to i - 1 hold constructed threads: a failure at i = 2 destroys two of them.
            // None has been started, so there is nothing to join.
            destroyThreads(pub, i, false);
            PUB_LOG(QNLOG_ERROR, "Failed to create asynchronous write thread on Publisher %s.", guidText(pub->guid, g));
            return;
        }
        pub->asyncSendThread[i] = new (raw) AsyncPublishThread(pub, pub->asyncSendLocator[i]);
        int r = pub->asyncSendThread[i]->init();
        if (r != 0) {
            // One more than above, because the thread whose init failed has been constructed and
            // needs its destructor.
            destroyThreads(pub, i + 1, false);
            PUB_LOG(QNLOG_ERROR, "Failed to init asynchronous write thread (%d) on Publisher %s", r,
                    guidText(pub->guid, g));
            return;
        }
    }
    pubDebug(pub, 1922, "Starting async send thread.");
    // Started only after all have been initialized, so a failure in the loop above never meets a
    // running thread.
    for (QN_UINT32 i = 0; i < pub->asyncThreadCount; i++) {
        if (!pub->asyncSendThread[i]->start(false, pub->factory->m_qos.thread_core_affinity.async_send_thread_affinity_mask)) {
            destroyThreads(pub, pub->asyncThreadCount, true);
            PUB_LOG(QNLOG_ERROR, "Failed to start asynchronous write thread on Publisher %s.", guidText(pub->guid, g));
            return;
        }
    }
}
