// Subscribers: creation, enabling, deferred deletion, reader deletion, QoS
// and listener.
#include "SubscriberImpl.h"
#include "QNLockRank.h"

#include <string.h>

#include <new>

#include "EntityIdCollection.h"
#include "QNDDSEntitySeams.h"
#include "QNLog.h"
#include "QNMemPool.h"
#include "QNMemPoolImpl.h"
#include "DataReaderImpl.h"
#include "DomainParticipantOperations.h"
#include "QNSequenceImpl.h"
#include "QoSHelper.h"
#include "QNSedp.h"
#include "QosFromProfile.h"
#include "TopicImpl.h"

// Holds the log lock around one line, so lines from several threads do not mix. The do-while form
// makes the macro a single statement, usable in an unbraced if with an else.
#define SUB_LOG(type, ...)                                                                                  \
    do {                                                                                                    \
        QNLogAquireLock();                                                                                  \
        QNLogToConsole((type), NULL, NULL, 0, "SubscriberImpl.cpp", __FUNCTION__, __LINE__, __VA_ARGS__); \
        QNLogReleaseLock();                                                                                 \
    } while (0)

QNDDS_SEQUENCE_DEFINE_BYTES(DataReaderImplSeq, DataReaderImplPtr)
QNDDS_SEQUENCE_ASSIGN_DEFINE(DataReaderImplSeq)

static EntityId_t subscriberEntityId(const SubscriberImpl* sub)
{
    EntityId_t id;
    // SubscriberImplNew stores the 16-byte GUID in the handle, and the entity id is taken from its
    // bytes 12 to 15.
    memcpy(&id, sub->m_base.m_handle.value + 12, 4);
    return id;
}

// Builds the record in stages. Until the entity id is loaned, each failure undoes by hand what was
// made so far; after that, SubscriberImplDelete does the undoing. The result is neither enabled
// here nor entered in any list of the participant; that is left to the caller.
SubscriberImpl* SubscriberImplNew(DomainParticipantImpl* owner, const DDS_SubscriberQos* qos,
                                  SubscriberListenerImpl* listener, DDS_StatusKindMask mask)
{
    if (owner == NULL || qos == NULL) {
        return NULL;
    }
    // The three allocations are all tried before one shared check, so the failure branch frees
    // whichever succeeded.
    SubscriberImpl* sub = (SubscriberImpl*)QNMalloc(NULL, sizeof(SubscriberImpl));
    DataReaderImplSet* readers = new (std::nothrow) DataReaderImplSet();
    QNMemPool* pool = new (std::nothrow) QNMemPool(true, 0);
    if (sub == NULL || readers == NULL || pool == NULL) {
        SUB_LOG(QNLOG_ERROR, "malloc for SubscriberImpl(%08x %08x %08x) failed.", (unsigned)(size_t)sub,
                (unsigned)(size_t)readers, (unsigned)(size_t)pool);
        QNDealloc(NULL, sub);
        delete readers;
        delete pool;
        return NULL;
    }
    // Has to come before EntityImplInit and the lock's init, since clearing the record later would
    // wipe what they set up.
    memset(static_cast<void*>(sub), 0, sizeof(*sub));
    EntityImplInit(&sub->m_base);
    if (QNThreadMutexInit(&sub->m_subRscLock) != 0) {
        SUB_LOG(QNLOG_ERROR, "QNThreadMutexInit m_subRscLock failed.");
        QNDealloc(NULL, sub);
        delete readers;
        delete pool;
        return NULL;
    }
    // After the init, which starts a lock unranked.
    QNThreadMutexSetRank(&sub->m_subRscLock, QNLOCK_RANK_ENTITY, "subscriber lock");
    GUID_t guid;
    guid.m_prefix = owner->m_prefix;
    // The id is on loan from the participant's collection, and SubscriberImplDelete gives it back.
    // This is the last step whose failure is undone by hand.
    if (!EntityIdCollectionLoan(owner->m_entityCollection, 9, &guid.m_entityId)) {
        SUB_LOG(QNLOG_ERROR, "EntityIdCollectionLoan subscriber entityId failed.");
        QNThreadMutexDestroy(&sub->m_subRscLock);
        QNDealloc(NULL, sub);
        delete readers;
        delete pool;
        return NULL;
    }
    memcpy(sub->m_base.m_handle.value, &guid, 16);
    sub->m_base.m_handle.valid = true;
    // Both QoS records are initialised before SubscriberQosAssign writes into m_qos, and before a
    // failure there lets SubscriberImplCleanup destroy them.
    DDS_DefaultDataReaderQosInitial(&sub->m_defaultReaderQos);
    DDS_DefaultSubscriberQosInitial(&sub->m_qos);
    sub->m_memPool = pool;
    sub->m_listener = listener;
    sub->m_listenerMask = mask;
    sub->m_owner = owner;
    sub->m_datareaders = readers;
    // By now the owner, handle, set and pool are all in place, which SubscriberImplDelete relies
    // on when it undoes a failed copy.
    if (!SubscriberQosAssign(&sub->m_qos, qos)) {
        SUB_LOG(QNLOG_ERROR, "SubscriberQosAssign failed.");
        SubscriberImplDelete(sub);
        return NULL;
    }
    return sub;
}

// Enables the subscriber and, if its entity factory policy says so, the readers it already holds.
// A second call on an enabled subscriber changes nothing and returns OK. A reader that fails is
// logged and the others are still tried; the subscriber itself becomes ENABLED either way.
DDS_ReturnCode_t SubscriberEnable(SubscriberImpl* self)
{
    if (self == NULL) {
        SUB_LOG(QNLOG_ERROR, "bad parameter self(%08x)", 0u);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DomainParticipantImpl* dp = self->m_owner;
    ListenerCallScope calls(dp); // its readers' matches call their listeners once both locks are let go
    // The participant's lock comes first and the subscriber's second, as in the other functions
    // here that take both. Taking them in the opposite order could deadlock against those.
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    QNThreadMutexAcquire(&self->m_subRscLock);
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    if (self->m_base.m_enabled != ENABLED) {
        // A participant being enabled counts as enabled: it enables its subscribers before it is ENABLED.
        if (dp->m_base.m_enabled == NOT_ENABLED) {
            result = DDS_RETCODE_PRECONDITION_NOT_MET;
        } else {
            // The in-between state is set before the readers are enabled. SubscriberImplAutoEnable
            // already accepts it, while functions that ask for ENABLED, such as
            // SubscriberGetDataReaders, still refuse.
            self->m_base.m_enabled = ENABIEING;
            if (self->m_qos.entity_factory.autoenable_created_entities) {
                for (DataReaderImplSet::iterator it = self->m_datareaders->begin(); it != self->m_datareaders->end();
                     ++it) {
                    result = DataReaderImplEnable(*it);
                    if (result != DDS_RETCODE_OK) {
                        SUB_LOG(QNLOG_ERROR, "DataReaderImplEnable failed retCode(%d).", (int)result);
                    }
                }
            }
            self->m_base.m_enabled = ENABLED;
        }
    }
    QNThreadMutexRelease(&self->m_subRscLock);
    QNThreadMutexRelease(&dp->m_dpRscLock);
    return result;
}

// Frees what the record holds but not the record itself, so each caller follows with QNDealloc.
// Readers are created with m_memPool, and for that reason the callers first complete the deferred
// reader releases. Deleting m_datareaders drops the set of pointers, not the readers. The lock is
// destroyed here and must not be in use by anyone.
int SubscriberImplCleanup(SubscriberImpl* sub)
{
    DDS_SubscriberQosDestroy(&sub->m_qos);
    DDS_DataReaderQosDestroy(&sub->m_defaultReaderQos);
    delete sub->m_datareaders;
    sub->m_datareaders = NULL;
    delete sub->m_memPool;
    sub->m_memPool = NULL;
    EntityImplDestroy(&sub->m_base);
    QNThreadMutexDestroy(&sub->m_subRscLock);
    return 0;
}

// Timer callback that frees a subscriber which was enabled when SubscriberImplDelete ran. It is
// entered either when the event comes due or with DELETING when the event itself is being dropped.
// The DELETING path frees the record without touching the participant or its lock.
int SubscriberInfoDeleteSubscriber(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event)
{
    SubscriberImpl* sub = event == NULL ? NULL : (SubscriberImpl*)event->param;
    if (type == DELETING) {
        // The timer went before the release ran: the record is still freed.
        if (sub != NULL) {
            DataReaderImplCompleteDeferredReleases(sub, true);
            SubscriberImplCleanup(sub);
            QNDealloc(NULL, sub);
        }
        return 0;
    }
    if (sub == NULL) {
        return -1;
    }
    // The participant and its timer are fetched now because both are still needed after the record
    // holding m_owner is freed.
    DomainParticipantImpl* dp = sub->m_owner;
    QNTimer* timer = dp->m_timer;
    // With the parameter cleared, a later DELETING call for this event finds NULL and does not
    // free the record a second time.
    event->param = NULL;
    // Freed under the participant's lock, like a publisher: a caller holding
    // that lock never sees the record go.
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    DataReaderImplCompleteDeferredReleases(sub, true);
    SubscriberImplCleanup(sub);
    QNDealloc(NULL, sub);
    QNThreadMutexRelease(&dp->m_dpRscLock);
    // The event is removed after the participant's lock is let go, through the local timer
    // pointer, as sub no longer exists.
    timer->removeEvent(event, false);
    return 0;
}

// Takes the subscriber out of service and frees it, at once if it is not ENABLED, otherwise from a
// timer event after this returns. The caller must treat self as gone in both cases. The pointer is
// not checked for null, and readers still in the set are not looked for;
// SubscriberImplContainedEntities gives their number.
int SubscriberImplDelete(SubscriberImpl* self)
{
    DomainParticipantImpl* dp = self->m_owner;
    // Readers on locators of their own wait for the subscriber's release:
    // their receive threads end by timer events before it.
    DataReaderImplCompleteDeferredReleases(self, false);
    // Copied out of the handle while the record is still there. The id goes back to the collection
    // now, even when the record itself lives on until the timer event.
    EntityId_t id = subscriberEntityId(self);
    EntityIdCollectionReturn(dp->m_entityCollection, &id);
    // More than clearing a pointer: SubscriberSetListener also waits for running notices, so none
    // still uses the old listener when the record is freed.
    if (SubscriberSetListener(self, NULL, 0) != DDS_RETCODE_OK) {
        SUB_LOG(QNLOG_WARNING, "set subscriber Listener NULL failed.");
    }
    if (self->m_base.m_enabled == ENABLED) {
        // The event carries self as its parameter, and from here on SubscriberInfoDeleteSubscriber
        // owns the record.
        if (dp->m_timer->createEvent(21, 1, SubscriberInfoDeleteSubscriber, 0, self) == NULL) {
            SUB_LOG(QNLOG_ERROR, "create Subscriber deletion event failed. Memory leaked.");
        }
        return 0;
    }
    // A subscriber that is not ENABLED takes no detour through the timer: the remaining reader
    // releases are completed and the record is freed in this call.
    DataReaderImplCompleteDeferredReleases(self, true);
    SubscriberImplCleanup(self);
    QNDealloc(NULL, self);
    return 0;
}

QN_UINT32 SubscriberImplContainedEntities(SubscriberImpl* sub)
{
    return sub == NULL || sub->m_datareaders == NULL ? 0 : (QN_UINT32)sub->m_datareaders->size();
}

// Works in two passes. The first looks the reader up under the subscriber's lock, lets go of it
// and closes the reader's notices. The second takes both locks and looks the reader up again,
// since another thread may have deleted it in between. A reader that is not in the set gives
// PRECONDITION_NOT_MET.
DDS_ReturnCode_t SubscriberDeleteDataReader(SubscriberImpl* self, DataReaderImpl* reader)
{
    if (self == NULL || reader == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DomainParticipantImpl* dp = self->m_owner;
    // Its listener calls end first; looked up first, so no stranger is read.
    QNThreadMutexAcquire(&self->m_subRscLock);
    const bool known = self->m_datareaders->find(reader) != self->m_datareaders->end();
    QNThreadMutexRelease(&self->m_subRscLock);
    // An unknown pointer is not handed to DataReaderImplCloseNotices. It passes on with OK, and
    // the second lookup below reports it.
    DDS_ReturnCode_t r = known ? DataReaderImplCloseNotices(dp, self, reader) : DDS_RETCODE_OK;
    if (r != DDS_RETCODE_OK) {
        return r;
    }
    ListenerCallScope calls(dp); // its writers' unmatch calls, once every lock is let go
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    QNThreadMutexAcquire(&self->m_subRscLock);
    DataReaderImplSet::iterator it = self->m_datareaders->find(reader);
    if (it == self->m_datareaders->end()) {
        SUB_LOG(QNLOG_ERROR, "can not found to be deleted DataReader.");
        r = DDS_RETCODE_PRECONDITION_NOT_MET;
    } else {
        // PRECONDITION_NOT_MET means data on loan has not been returned, so the reader stays in
        // the set and can be deleted later. Any other result, ERROR included, takes it out of the
        // set.
        r = DataReaderImplDelete(reader);
        if (r == DDS_RETCODE_PRECONDITION_NOT_MET) {
            SUB_LOG(QNLOG_ERROR, "not statified delete condition(some loaded data not returned.)");
        } else {
            if (r == DDS_RETCODE_ERROR) {
                SUB_LOG(QNLOG_ERROR, "cleanup DataReader failed.");
            }
            // Erasing through the iterator avoids searching again for a reader that may no longer
            // exist.
            self->m_datareaders->erase(it);
        }
    }
    QNThreadMutexRelease(&self->m_subRscLock);
    QNThreadMutexRelease(&dp->m_dpRscLock);
    // Pairs with the close above, which ran just when known was true. It is reached after a
    // successful delete and after a refused one, so a reader that stays gets its notices back.
    if (known) {
        DataReaderImplOpenNotices(dp, reader);
    }
    return r;
}

// Deletes each reader that can go and keeps those with data still on loan. Of three readers where
// the second has a loan, the first and third are deleted, the second stays, and the result is
// PRECONDITION_NOT_MET. A reader whose deletion gives ERROR is logged and dropped from the set
// without changing the result.
DDS_ReturnCode_t SubscriberDeleteContainedEntities(SubscriberImpl* self)
{
    if (self == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DomainParticipantImpl* dp = self->m_owner;
    // A NULL reader stands for all readers of this subscriber, so their notices are closed
    // together before any lock is taken here.
    DDS_ReturnCode_t result = DataReaderImplCloseNotices(dp, self, NULL);
    if (result != DDS_RETCODE_OK) {
        return result;
    }
    ListenerCallScope calls(dp);
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    QNThreadMutexAcquire(&self->m_subRscLock);
    DataReaderImplSet::iterator it = self->m_datareaders->begin();
    while (it != self->m_datareaders->end()) {
        /* The layer above frees its objects once the reader is gone. */
        void* user = (*it)->m_base.m_userObject;
        // Both values are copied before the delete, after which the reader may not be read. The
        // callback runs just on OK, so a reader that is kept also keeps its user object.
        EntityCleanUpFunc clean = (*it)->m_base.m_cleanUpFunc;
        DDS_ReturnCode_t r = DataReaderImplDelete(*it);
        if (r == DDS_RETCODE_OK && clean != NULL) {
            clean(user);
        }
        if (r == DDS_RETCODE_PRECONDITION_NOT_MET) {
            result = DDS_RETCODE_PRECONDITION_NOT_MET;
            ++it;
            continue;
        }
        if (r == DDS_RETCODE_ERROR) {
            SUB_LOG(QNLOG_ERROR, "cleanup DataReader failed.");
        }
        // Going on from the iterator that erase returns matters, because the old one is no longer
        // valid.
        it = self->m_datareaders->erase(it);
    }
    QNThreadMutexRelease(&self->m_subRscLock);
    QNThreadMutexRelease(&dp->m_dpRscLock);
    DataReaderImplOpenNotices(dp, self);
    return result;
}

DDS_ReturnCode_t SubscriberBeginAccess(SubscriberImpl*)
{
    return DDS_RETCODE_UNSUPPORTED;
}

DDS_ReturnCode_t SubscriberEndAccess(SubscriberImpl*)
{
    return DDS_RETCODE_UNSUPPORTED;
}

DomainParticipantImpl* SubscriberGetParticipant(SubscriberImpl* self)
{
    return self == NULL ? NULL : self->m_owner;
}

QN_UINT16 SubscriberGetStatusChanges(SubscriberImpl* self)
{
    if (self == NULL) {
        return 0;
    }
    QNThreadMutexAcquire(&self->m_subRscLock);
    // Reads and clears the mask in one atomic step. SubscriberImplDataOnDataReader sets its bit
    // without this lock, so a separate read and write could lose a bit set in between; with the
    // exchange it is either returned now or left for the next call.
    QN_UINT16 m = __atomic_exchange_n(&self->m_base.m_statusMask, (QN_UINT16)0, __ATOMIC_RELAXED);
    QNThreadMutexRelease(&self->m_subRscLock);
    return m;
}

DDS_ReturnCode_t SubscriberGetQos(SubscriberImpl* self, DDS_SubscriberQos* qos)
{
    if (self == NULL || qos == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Copied under the lock so that a concurrent SubscriberSetQos cannot leave the caller with a
    // mix of old and new policies.
    QNThreadMutexAcquire(&self->m_subRscLock);
    bool ok = SubscriberQosAssign(qos, &self->m_qos);
    QNThreadMutexRelease(&self->m_subRscLock);
    if (!ok) {
        SUB_LOG(QNLOG_ERROR, "copy SubscriberQos failed.");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

// Checks, stores and announces a new QoS. The first check that fails decides the return code and
// skips the rest, leaving the stored QoS untouched. Policies that may not change are compared just
// when the subscriber is ENABLED, so before that they can still be set freely.
DDS_ReturnCode_t SubscriberSetQos(SubscriberImpl* self, const DDS_SubscriberQos* qos)
{
    if (self == NULL || qos == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DomainParticipantImpl* dp = self->m_owner;
    ListenerCallScope calls(dp); // matches changed here call their listeners at the end
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    QNThreadMutexAcquire(&self->m_subRscLock);
    // The default is recognised by its address, not by its contents. It stands for the
    // participant's current default, read under the participant's lock, and goes through the same
    // checks as any other QoS.
    if (qos == &DDS_SUBSCRIBER_QOS_DEFAULT) {
        qos = &dp->m_defaultSubQos;
    }
    DDS_ReturnCode_t r = DDS_RETCODE_OK;
    if (!SubscriberQosValid(qos)) {
        SUB_LOG(QNLOG_ERROR, "SubscriberQos is invalid.");
        r = DDS_RETCODE_BAD_PARAMETER;
    } else if (!SubscriberQosConsistent(qos)) {
        SUB_LOG(QNLOG_ERROR, "SubscriberQos is inconsistent.");
        r = DDS_RETCODE_INCONSISTENT;
    } else if (self->m_base.m_enabled == ENABLED && !SubscriberQosChangeable(&self->m_qos, qos)) {
        SUB_LOG(QNLOG_ERROR, "modified un-changeable SubscriberQos.");
        r = DDS_RETCODE_IMMUTABLE_POLICY;
    } else if (!SubscriberQosAssign(&self->m_qos, qos)) {
        SUB_LOG(QNLOG_ERROR, "copy SubscriberQos failed.");
        r = DDS_RETCODE_ERROR;
    }
    // Enabled readers are announced with their subscriber's partition and group data.
    for (DataReaderImplSet::iterator it = self->m_datareaders->begin();
         r == DDS_RETCODE_OK && it != self->m_datareaders->end(); ++it) {
        DataReaderImpl* dr = *it;
        // Readers that are not ENABLED are passed over. The first failed update ends the loop with
        // ERROR, but the new QoS is already stored in the subscriber and stays there.
        if (dr->m_base.m_enabled == ENABLED &&
            QNSedpDataReaderUpdateQos(dp->m_sedp, &dr->m_guid, &dr->m_qos, &self->m_qos) < 0) {
            SUB_LOG(QNLOG_ERROR, "inform Sedp update SubscriberQos failed.");
            r = DDS_RETCODE_ERROR;
        }
    }
    QNThreadMutexRelease(&self->m_subRscLock);
    QNThreadMutexRelease(&dp->m_dpRscLock);
    return r;
}

DDS_ReturnCode_t SubscriberSetQosWithProfile(SubscriberImpl* self, const char* library, const char* profile,
                                             const char* qosName)
{
    if (self == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // The loaded QoS lives in q until the function returns, so the pointer from q.qos() stays
    // valid throughout the call. A profile that cannot be loaded gives ERROR and leaves the
    // subscriber as it was.
    QosFromProfile<DDS_SubscriberQos> q(self->m_owner->m_factory, library, profile, qosName);
    return q.ok() ? SubscriberSetQos(self, q.qos()) : DDS_RETCODE_ERROR;
}

SubscriberListenerImpl* SubscriberGetListener(SubscriberImpl* self)
{
    return self == NULL ? NULL : self->m_listener;
}

// Replaces listener and mask, then waits until no running notice can still use the old listener,
// so the caller may free it after the return.
DDS_ReturnCode_t SubscriberSetListener(SubscriberImpl* self, SubscriberListenerImpl* listener, DDS_StatusKindMask mask)
{
    if (self == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    QNThreadMutexAcquire(&self->m_subRscLock);
    // Atomic stores are needed although the lock is held, because the status functions below load
    // both fields without taking it.
    __atomic_store_n(&self->m_listener, listener, __ATOMIC_RELEASE);
    __atomic_store_n(&self->m_listenerMask, mask, __ATOMIC_RELEASE);
    QNThreadMutexRelease(&self->m_subRscLock);
    // The wait comes after the unlock: a running callback may itself need m_subRscLock, for
    // instance in SubscriberGetQos, and would otherwise never finish.
    DataReaderImplWaitRunningNotices(self->m_owner, self); // none still uses the old one
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t SubscriberGetDefaultDatareaderQos(SubscriberImpl* self, DDS_DataReaderQos* qos)
{
    if (self == NULL || qos == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    QNThreadMutexAcquire(&self->m_subRscLock);
    bool ok = DataReaderQosAssign(qos, &self->m_defaultReaderQos);
    QNThreadMutexRelease(&self->m_subRscLock);
    if (!ok) {
        SUB_LOG(QNLOG_ERROR, "copy DataReaderQoS failed.");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

// Sets the QoS given to readers created later with DDS_DATAREADER_QOS_DEFAULT; existing readers
// are not touched. A QoS that is invalid or inconsistent is refused and the earlier default stays
// in force.
DDS_ReturnCode_t SubscriberSetDefaultDataReaderQos(SubscriberImpl* self, const DDS_DataReaderQos* qos)
{
    if (self == NULL || qos == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    QNThreadMutexAcquire(&self->m_subRscLock);
    DDS_ReturnCode_t r = DDS_RETCODE_OK;
    // Passing the marker itself, recognised by address, restores the built-in defaults. The old
    // contents are destroyed first, as the initialiser then sets the record up afresh.
    if (qos == &DDS_DATAREADER_QOS_DEFAULT) {
        DDS_DataReaderQosDestroy(&self->m_defaultReaderQos);
        DDS_DefaultDataReaderQosInitial(&self->m_defaultReaderQos);
    } else if (!DataReaderQosValid(qos)) {
        SUB_LOG(QNLOG_ERROR, "qos is invalid.");
        r = DDS_RETCODE_BAD_PARAMETER;
    } else if (!DataReaderQosConsistent(qos)) {
        SUB_LOG(QNLOG_ERROR, "qos is inconsistent.");
        r = DDS_RETCODE_INCONSISTENT;
    } else if (!DataReaderQosAssign(&self->m_defaultReaderQos, qos)) {
        SUB_LOG(QNLOG_ERROR, "copy DataReaderQos failed.");
        r = DDS_RETCODE_ERROR;
    }
    QNThreadMutexRelease(&self->m_subRscLock);
    return r;
}

DDS_ReturnCode_t SubscriberSetDefaultDataReaderQosWithProfile(SubscriberImpl* self, const char* library,
                                                              const char* profile, const char* qosName)
{
    if (self == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    QosFromProfile<DDS_DataReaderQos> q(self->m_owner->m_factory, library, profile, qosName, false);
    return q.ok() ? SubscriberSetDefaultDataReaderQos(self, q.qos()) : DDS_RETCODE_ERROR;
}

DDS_ReturnCode_t SubscriberCopyFromTopicQos(DDS_DataReaderQos* readerQos, const DDS_TopicQos* topicQos)
{
    if (readerQos == NULL || topicQos == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return DataReaderQosCopyFromTopicQos(readerQos, topicQos) ? DDS_RETCODE_OK : DDS_RETCODE_ERROR;
}

// Also called by a reader's deferred call with no lock held: the listener
// fields are read once.
int SubscriberImplInfoDataReaderPlainStatus(SubscriberImpl* self, DataReaderImpl* dr, DDS_StatusKind kind)
{
    // If the subscriber's mask does not ask for this kind, the participant gets it and its result
    // is returned. If the mask asks for it, the status stops here, even with no listener set: no
    // callback runs, the reader's bit is cleared below and the participant is not told.
    if ((__atomic_load_n(&self->m_listenerMask, __ATOMIC_ACQUIRE) & (DDS_StatusKindMask)kind) == 0) {
        return DomainParticipantImplInfoDataReaderPlainStatus(self->m_owner, dr, kind);
    }
    SubscriberListenerImpl* l = __atomic_load_n(&self->m_listener, __ATOMIC_ACQUIRE);
    if (l != NULL && DataReaderListenerImplCall(&l->m_datareaderlistener, dr, kind) &&
        kind == DDS_DATA_AVAILABLE_STATUS) {
        // When the data-available callback has run, the subscriber's own data-on-readers bit is
        // cleared as well, since the application has now been told of the data.
        __atomic_and_fetch(&self->m_base.m_statusMask, (QN_UINT16)~DDS_DATA_ON_READERS_STATUS, __ATOMIC_RELAXED);
    }
    // Taken by the subscriber: the reader's bit goes whether or not a callback ran.
    __atomic_and_fetch(&dr->m_base.m_statusMask, (QN_UINT16)~(QN_UINT32)kind, __ATOMIC_RELAXED);
    return 0;
}

int SubscriberImplDataOnDataReader(SubscriberImpl* self, DataReaderImpl* dr)
{
    // The bit is raised before the status condition is set, so the mask already shows the status
    // when the condition reports it.
    __atomic_or_fetch(&self->m_base.m_statusMask, (QN_UINT16)DDS_DATA_ON_READERS_STATUS, __ATOMIC_RELAXED);
    StatusConditionImplSetStatus(&self->m_base.m_statusCondition, DDS_DATA_ON_READERS_STATUS);
    // Without this bit in the subscriber's mask the participant is asked instead, and the bit
    // raised above stays set for SubscriberGetStatusChanges to return.
    if ((__atomic_load_n(&self->m_listenerMask, __ATOMIC_ACQUIRE) & DDS_DATA_ON_READERS_STATUS) == 0) {
        return DomainParticipantImplDataOnDataReader(self->m_owner, dr);
    }
    SubscriberListenerImpl* l = __atomic_load_n(&self->m_listener, __ATOMIC_ACQUIRE);
    if (l != NULL && l->m_on_data_on_readers != NULL) {
        // The callback may call back into functions that take the participant's or the
        // subscriber's lock, so it has to start with neither held.
        QNLockCheckNoneHeld("a data-on-readers listener");
        l->m_on_data_on_readers(self);
    }
    // Cleared once the subscriber's mask claims the status, also when no callback was set.
    __atomic_and_fetch(&self->m_base.m_statusMask, (QN_UINT16)~DDS_DATA_ON_READERS_STATUS, __ATOMIC_RELAXED);
    return 0;
}

// Creates a reader and enters it in the set, but leaves enabling to SubscriberImplAutoEnable. It
// takes no lock and does not check for null arguments: SubscriberCreateDataReader does both before
// calling it.
DataReaderImpl* SubscriberImplCreateDataReaderNotEnabled(SubscriberImpl* self, TopicDescriptionImpl* topic,
                                                        const DDS_DataReaderQos* qos, DataReaderListenerImpl* listener,
                                                        DDS_StatusKindMask mask)
{
    // A content-filtered description is checked through its related topic (its record lands with the filters).
    TopicDescriptionImpl* related = topic;
    // Compares pointers, not just names: the topic must be the very record the participant holds
    // under that name. Another record with an equal name is refused.
    if (related->m_kind != TOPIC_KIND ||
        DomainParticipantLookupTopicDescription(self->m_owner, related->m_topicName) != related) {
        SUB_LOG(QNLOG_ERROR, "parameter topic is invalid or not belongs to same DomainParticipant.");
        return NULL;
    }
    DDS_DataReaderQos fromTopic;
    bool temp = false;
    // Both markers are recognised by address. The default points qos at the subscriber's stored
    // record, while the topic variant needs a local record built from the defaults and then
    // overlaid with the topic's QoS.
    if (qos == &DDS_DATAREADER_QOS_DEFAULT) {
        qos = &self->m_defaultReaderQos;
    } else if (qos == &DDS_DATAREADER_QOS_USE_TOPIC_QOS) {
        DDS_DefaultDataReaderQosInitial(&fromTopic);
        temp = true;
        DataReaderQosCopyFromTopicQos(&fromTopic, &((TopicImpl*)related)->m_qos);
        qos = &fromTopic;
    }
    DataReaderImpl* r = NULL;
    if (!DataReaderQosValid(qos) || !DataReaderQosConsistent(qos)) {
        SUB_LOG(QNLOG_ERROR, "parameter qos is invalid or inconsistent.");
    } else {
        r = DataReaderImplNew(self, topic, qos, listener, mask, self->m_memPool);
        if (r != NULL) {
            self->m_datareaders->insert(r);
        }
    }
    // fromTopic is initialised in the topic variant alone, and temp remembers that. Destroying it
    // in the other cases would act on uninitialised memory.
    if (temp) {
        DDS_DataReaderQosDestroy(&fromTopic);
    }
    return r;
}

// Testing for anything but NOT_ENABLED lets a reader be enabled while its subscriber is still
// being enabled. When nothing is to be enabled the answer is OK, so the caller keeps the reader.
DDS_ReturnCode_t SubscriberImplAutoEnable(SubscriberImpl* self, DataReaderImpl* reader)
{
    if (self->m_base.m_enabled != NOT_ENABLED && self->m_qos.entity_factory.autoenable_created_entities) {
        return DataReaderImplEnable(reader);
    }
    return DDS_RETCODE_OK;
}

// Creates a reader and enables it in one step under both locks. A reader that cannot be enabled is
// deleted again and NULL returned, so the caller does not receive a half-started one. A topic
// owned by another participant also gives NULL, without a log line.
DataReaderImpl* SubscriberCreateDataReader(SubscriberImpl* self, TopicDescriptionImpl* topic,
                                           const DDS_DataReaderQos* qos, DataReaderListenerImpl* listener,
                                           DDS_StatusKindMask mask)
{
    if (self == NULL || topic == NULL || qos == NULL) {
        return NULL;
    }
    DomainParticipantImpl* dp = self->m_owner;
    ListenerCallScope calls(dp); // the new reader's matches call its listener once both locks are let go
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    QNThreadMutexAcquire(&self->m_subRscLock);
    DataReaderImpl* r = NULL;
    if (topic->m_owner == dp) {
        r = SubscriberImplCreateDataReaderNotEnabled(self, topic, qos, listener, mask);
        if (r == NULL) {
            SUB_LOG(QNLOG_ERROR, "create DataReader failed.");
        } else if (SubscriberImplAutoEnable(self, r) != DDS_RETCODE_OK) {
            // Takes both locks again while this thread still holds them, so the mutexes must admit
            // the same thread twice.
            SubscriberDeleteDataReader(self, r);
            SUB_LOG(QNLOG_ERROR, "auto enable DataReader failed.");
            r = NULL;
        }
    }
    QNThreadMutexRelease(&self->m_subRscLock);
    QNThreadMutexRelease(&dp->m_dpRscLock);
    return r;
}

DataReaderImpl* SubscriberCreateDataReaderWithProfile(SubscriberImpl* self, TopicDescriptionImpl* topic,
                                                     const char* library, const char* profile, const char* qosName,
                                                     DataReaderListenerImpl* drListener, DDS_StatusKindMask mask)
{
    if (self == NULL) {
        return NULL;
    }
    // q keeps the loaded QoS alive until the reader has been created. The topic is not checked
    // here, as SubscriberCreateDataReader refuses a null one.
    QosFromProfile<DDS_DataReaderQos> q(self->m_owner->m_factory, library, profile, qosName);
    return q.ok() ? SubscriberCreateDataReader(self, topic, q.qos(), drListener, mask) : NULL;
}

// Returns the first reader in the set's order whose topic name matches. With several readers on
// one topic the others are not reported. The lock is released before returning, so the caller must
// see to it that the reader is not deleted while the pointer is in use.
DataReaderImpl* SubscriberLookupDataReader(SubscriberImpl* self, const char* topicName)
{
    if (self == NULL || topicName == NULL) {
        return NULL;
    }
    DataReaderImpl* found = NULL;
    QNThreadMutexAcquire(&self->m_subRscLock);
    for (DataReaderImplSet::iterator it = self->m_datareaders->begin(); it != self->m_datareaders->end(); ++it) {
        TopicDescriptionImpl* t = DataReaderImplGetTopicDescription(*it);
        if (t != NULL && strcmp(t->m_topicName, topicName) == 0) {
            found = *it;
            break;
        }
    }
    QNThreadMutexRelease(&self->m_subRscLock);
    return found;
}

// Appends the readers that hold samples in the given states to the caller's sequence. Entries
// already in the sequence are kept, not cleared. After an error the readers appended so far remain
// in it.
DDS_ReturnCode_t SubscriberGetDataReaders(SubscriberImpl* self, DataReaderImplSeq* readers, QN_UINT32 sampleStates,
                                          QN_UINT32 viewStates, QN_UINT32 instanceStates)
{
    if (self == NULL || readers == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    QNThreadMutexAcquire(&self->m_subRscLock);
    DDS_ReturnCode_t r = DDS_RETCODE_OK;
    if (self->m_base.m_enabled != ENABLED) {
        r = DDS_RETCODE_NOT_ENABLED;
    }
    for (DataReaderImplSet::iterator it = self->m_datareaders->begin();
         r == DDS_RETCODE_OK && it != self->m_datareaders->end(); ++it) {
        if (!DataReaderImplContainsData(*it, sampleStates, viewStates, instanceStates)) {
            continue;
        }
        DDS_ULong len = DataReaderImplSeq_get_length(readers);
        DDS_ULong max = DataReaderImplSeq_get_maximum(readers);
        // A full sequence that owns its buffer grows by doubling, with capacities 0, 1, 2, 4 and
        // so on. A buffer lent by the user is not replaced: with room for two and a third match,
        // the call ends with ERROR.
        if (len == max) {
            if (!DataReaderImplSeq_has_ownership(readers)) {
                SUB_LOG(QNLOG_ERROR, "user sequence maximum is not enough(%d).", (int)max);
                r = DDS_RETCODE_ERROR;
                break;
            }
            if (!DataReaderImplSeq_set_maximum(readers, max == 0 ? 1 : max * 2)) {
                SUB_LOG(QNLOG_ERROR, "set maximum to %d failed.", (int)max);
                r = DDS_RETCODE_ERROR;
                break;
            }
        }
        DataReaderImplPtr p = *it;
        if (!DataReaderImplSeq_append(readers, &p)) {
            SUB_LOG(QNLOG_ERROR, "append reader to readers failed.(%d, %d)", (int)len,
                    (int)DataReaderImplSeq_get_maximum(readers));
            r = DDS_RETCODE_ERROR;
        }
    }
    QNThreadMutexRelease(&self->m_subRscLock);
    return r;
}

// Calls the data-available listener for each reader with that status pending. The reader's own
// listener has priority, and the subscriber's is tried if the reader's mask does not ask for the
// status. A reader whose mask asks for it but has no listener is not passed on to the
// subscriber's, and its bit stays set.
DDS_ReturnCode_t SubscriberNotifyDataReaders(SubscriberImpl* self)
{
    if (self == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    QNThreadMutexAcquire(&self->m_subRscLock);
    if (self->m_base.m_enabled != ENABLED) {
        QNThreadMutexRelease(&self->m_subRscLock);
        return DDS_RETCODE_NOT_ENABLED;
    }
    // Listeners run with m_subRscLock held (an application's call, made
    // from its data-on-readers listener); a reader's listener fields change
    // under its store lock, so they are read once.
    const QNThreadMutex* allowed = QNLockAllowListenersUnder(&self->m_subRscLock);
    for (DataReaderImplSet::iterator it = self->m_datareaders->begin(); it != self->m_datareaders->end(); ++it) {
        DataReaderImpl* dr = *it;
        if ((__atomic_load_n(&dr->m_base.m_statusMask, __ATOMIC_RELAXED) & DDS_DATA_AVAILABLE_STATUS) == 0) {
            continue;
        }
        bool called = false;
        if ((__atomic_load_n(&dr->m_listenerMask, __ATOMIC_ACQUIRE) & DDS_DATA_AVAILABLE_STATUS) != 0) {
            DataReaderListenerImpl* l = __atomic_load_n(&dr->m_listener, __ATOMIC_ACQUIRE);
            called = l != NULL && DataReaderListenerImplCall(l, dr, DDS_DATA_AVAILABLE_STATUS);
        } else if ((self->m_listenerMask & DDS_DATA_AVAILABLE_STATUS) != 0 && self->m_listener != NULL) {
            called = DataReaderListenerImplCall(&self->m_listener->m_datareaderlistener, dr, DDS_DATA_AVAILABLE_STATUS);
        }
        // The reader's bit is cleared just when a callback ran, so data nobody was told of stays
        // pending. The subscriber's data-on-readers bit further down is cleared regardless.
        if (called) {
            __atomic_and_fetch(&dr->m_base.m_statusMask, (QN_UINT16)~DDS_DATA_AVAILABLE_STATUS, __ATOMIC_RELAXED);
        }
    }
    QNLockAllowListenersUnder(allowed);
    __atomic_and_fetch(&self->m_base.m_statusMask, (QN_UINT16)~DDS_DATA_ON_READERS_STATUS, __ATOMIC_RELAXED);
    QNThreadMutexRelease(&self->m_subRscLock);
    return DDS_RETCODE_OK;
}

// Answers whether the handle belongs to one of this subscriber's readers. The subscriber's own
// handle is not compared, so asking for it gives false.
bool SubscriberImplContainsEntity(SubscriberImpl* self, const DDS_InstanceHandle_t* handle)
{
    if (self == NULL || handle == NULL) {
        return false;
    }
    bool found = false;
    QNThreadMutexAcquire(&self->m_subRscLock);
    for (DataReaderImplSet::iterator it = self->m_datareaders->begin(); it != self->m_datareaders->end(); ++it) {
        if ((*it)->m_base.m_handle == *handle) {
            found = true;
            break;
        }
    }
    QNThreadMutexRelease(&self->m_subRscLock);
    return found;
}
