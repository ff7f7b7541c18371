// Topics of a participant: creation, deletion with deferred release, find,
// lookup, QoS, listener and the inconsistent-topic status.
#include "TopicImpl.h"

#include <string.h>
#include <time.h>

#include "DataReaderImpl.h"
#include "EntityIdCollection.h"
#include "QNDDSEntitySeams.h"
#include "QNLockRank.h"
#include "QNLog.h"
#include "QNMemPool.h"
#include "QoSHelper.h"
#include "QosFromProfile.h"

// The log lock is held around the console call so that lines of different threads do not mix. The
// do/while form makes the macro one statement, usable in an unbraced if.
#define TOPIC_LOG(type, ...)                                                                           \
    do {                                                                                               \
        QNLogAquireLock();                                                                             \
        QNLogToConsole((type), NULL, NULL, 0, "TopicImpl.cpp", __FUNCTION__, __LINE__, __VA_ARGS__); \
        QNLogReleaseLock();                                                                            \
    } while (0)

// A find waits in slices, so a waiter whose wake-up another find took still
// looks again soon.
static const QN_UINT64 kFindSliceMs = 50;

// Builds the kind byte of the topic's entity id: the keyed flag chooses the base, and an exact,
// case-sensitive name match adds high bits. A keyed "BUILTIN_TOPIC_TOPIC_NAME" gives 0x05 | 0xC0 =
// 0xC5, a keyless "QNDDSMsgStatisticsInfo" gives 0x06 | 0x40 = 0x46, and other names keep 0x05 or
// 0x06.
static QN_UINT8 topicKindFor(const char* name, bool keyed)
{
    static const char* const builtin[] = {"BUILTIN_PARTICIPANT_TOPIC_NAME", "BUILTIN_PUBLICATION_TOPIC_NAME",
                                          "BUILTIN_SUBSCRIPTION_TOPIC_NAME", "BUILTIN_TOPIC_TOPIC_NAME",
                                          "BUILTIN_PARTICIPANT_MSG_TOPIC_NAME"};
    static const char* const vendor[] = {"QNDDSMsgStatisticsInfo", "DDS_BuiltinQualityEvaluationTopic"};
    QN_UINT8 kind = keyed ? 0x05 : 0x06;
    for (const char* b : builtin) {
        if (strcmp(name, b) == 0) {
            return (QN_UINT8)(kind | 0xC0);
        }
    }
    for (const char* v : vendor) {
        if (strcmp(name, v) == 0) {
            return (QN_UINT8)(kind | 0x40);
        }
    }
    return kind;
}

// The copy belongs to the caller and goes back through QNDealloc; NULL means the allocation
// failed. s must not be NULL.
static char* dupText(const char* s)
{
    size_t n = strlen(s) + 1;
    char* d = (char*)QNMalloc(NULL, (unsigned)n);
    if (d != NULL) {
        memcpy(d, s, n);
    }
    return d;
}

// Makes a topic record with one reference. The two names are copied, while listener and typePlugin
// are kept as pointers and must outlive their use by the topic. m_factory stays NULL here: the
// caller has to set it before TopicImplDestroy, which reads it without a check.
TopicImpl* TopicImplNew(DomainParticipantImpl* participant, const GUID_t* guid, const char* topicName,
                        const char* typeName, const DDS_TopicQos* qos, TopicListenerImpl* listener,
                        DDS_StatusKindMask mask, QNDDSTypePlugin* typePlugin)
{
    TopicImpl* t = (TopicImpl*)QNMalloc(NULL, sizeof(TopicImpl));
    char* tn = dupText(topicName);
    char* ty = dupText(typeName);
    // One test covers all three allocations, so the failure path hands back whichever of them
    // succeeded.
    if (t == NULL || tn == NULL || ty == NULL) {
        TOPIC_LOG(QNLOG_ERROR, "QNMalloc(NULL, %u %u %u) for TopicImpl(%08x %08x %08x) failed.",
                  (unsigned)sizeof(TopicImpl), (unsigned)strlen(topicName) + 1, (unsigned)strlen(typeName) + 1,
                  (unsigned)(size_t)t, (unsigned)(size_t)tn, (unsigned)(size_t)ty);
        QNDealloc(NULL, t);
        QNDealloc(NULL, tn);
        QNDealloc(NULL, ty);
        return NULL;
    }
    // Gives the fields not set below their start values: no attached objects, zero status counts,
    // and a NULL m_typeRefName that freeTopic can pass on.
    memset(static_cast<void*>(t), 0, sizeof(*t));
    DDS_DefaultTopicQosInitial(&t->m_qos);
    if (!TopicQosAssign(&t->m_qos, qos)) {
        TOPIC_LOG(QNLOG_ERROR, "TopicQosAssign failed.");
        DDS_TopicQosDestroy(&t->m_qos);
        QNDealloc(NULL, t);
        QNDealloc(NULL, tn);
        QNDealloc(NULL, ty);
        return NULL;
    }
    t->m_description.m_kind = TOPIC_KIND;
    t->m_description.m_owner = participant;
    t->m_description.m_topicName = tn;
    t->m_description.m_typeName = ty;
    EntityImplInit(&t->m_base);
    // The 16 GUID bytes double as the instance handle, which is the key of this topic in m_topics
    // and in its type's m_relatedTopicIds.
    memcpy(t->m_base.m_handle.value, guid, 16);
    t->m_base.m_handle.valid = true;
    t->m_guid = *guid;
    t->m_listener = listener;
    t->m_statusMask = mask;
    t->m_refCount = 1;
    t->m_typeInfo = typePlugin;
    t->m_needInfoUser = false;
    return t;
}

// The record itself goes last, because everything else is reached through it.
static void freeTopic(TopicImpl* t)
{
    QNDealloc(NULL, t->m_description.m_topicName);
    QNDealloc(NULL, t->m_description.m_typeName);
    QNDealloc(NULL, t->m_description.m_typeRefName);
    DDS_TopicQosDestroy(&t->m_qos);
    EntityImplDestroy(&t->m_base);
    QNDealloc(NULL, t);
}

// Timer callback that carries out the release scheduled by TopicImplDestroy. An ordinary trigger
// frees the topic and removes the event; a DELETING call frees the topic only if no trigger did so
// before. event->param tells the two apart, so the record is freed once.
int TopicInfoDeleteTopic(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event)
{
    TopicImpl* t = event == NULL ? NULL : (TopicImpl*)event->param;
    if (type == DELETING) {
        // A timer destroyed before the release ran (a participant never
        // enabled) still hands the record over: it is freed, not lost.
        if (t != NULL) {
            freeTopic(t);
        }
        return 0;
    }
    if (t == NULL) {
        return -1;
    }
    // Fetched before freeTopic, because removeEvent below needs the timer when the topic that
    // leads to it is gone.
    QNTimer* timer = t->m_factory->m_timer;
    event->param = NULL; /* the DELETING call that follows finds nothing to free */
    freeTopic(t);
    timer->removeEvent(event, false);
    return 0;
}

// Retires a topic: detaches its listener, gives the entity id back and leaves the memory to a
// timer event, so the record is not freed within this call. The callers take it out of m_topics
// first or have not yet put it in.
int TopicImplDestroy(TopicImpl* topic)
{
    if (TopicSetListener(topic, NULL, 0) != DDS_RETCODE_OK) {
        TOPIC_LOG(QNLOG_WARNING, "set topic Listener NULL failed.");
    }
    DomainParticipantImpl* dp = topic->m_factory;
    if (dp->m_entityCollection != NULL) {
        // Counterpart of the EntityIdCollectionLoan made when the topic was created.
        EntityIdCollectionReturn(dp->m_entityCollection, &topic->m_guid.m_entityId);
    }
    if (dp->m_timer == NULL || dp->m_timer->createEvent(21, 1, TopicInfoDeleteTopic, 0, topic) == NULL) {
        TOPIC_LOG(QNLOG_ERROR, "create Topic deletion failed. Memory leaked.");
    }
    return 0;
}

// Runs the whole creation under the participant's lock, so that the check for a repeated name and
// the registration are one step for other threads. Each failure breaks out to the single release
// at the end with t NULL. A pending inconsistent-topic notice is only flagged in m_needInfoUser,
// since listeners must not be called with the lock held.
TopicImpl* DomainParticipantImplCreateTopic(DomainParticipantImpl* self, const char* topicName, const char* typeName,
                                            const DDS_TopicQos* qos, TopicListenerImpl* listener,
                                            DDS_StatusKindMask mask)
{
    if (self == NULL || topicName == NULL || typeName == NULL || qos == NULL) {
        TOPIC_LOG(QNLOG_ERROR, "bad parameter self(%08x) topicName(%08x) typeName(%08x) qos(%08x)",
                  (unsigned)(size_t)self, (unsigned)(size_t)topicName, (unsigned)(size_t)typeName,
                  (unsigned)(size_t)qos);
        return NULL;
    }
    QNThreadMutexAcquire(&self->m_dpRscLock);
    TopicImpl* t = NULL;
    do {
        // The lookup takes m_dpRscLock again, which relies on the lock being recursive. It also
        // searches the content-filtered topics, so a topic cannot take the name of one of those
        // either.
        if (DomainParticipantLookupTopicDescription(self, topicName) != NULL) {
            TOPIC_LOG(QNLOG_ERROR, "repetitive topic name(%s).", topicName);
            break;
        }
        // The default is recognised by its address, not its contents, and has to be replaced by
        // the participant's own default before the checks below.
        if (qos == &DDS_TOPIC_QOS_DEFAULT) {
            qos = &self->m_defaultTopicQos;
        }
        if (!TopicQosValid(qos)) {
            TOPIC_LOG(QNLOG_ERROR, "Create Topic failed: invalid QoS.");
            break;
        }
        if (!TopicQosConsistent(qos)) {
            TOPIC_LOG(QNLOG_ERROR, "Create Topic failed: inconsistent QoS.");
            break;
        }
        RegisteredTypeMap::iterator ti = self->m_typeInfo->find(typeName);
        if (ti == self->m_typeInfo->end()) {
            TOPIC_LOG(QNLOG_ERROR, "unregistered typename: %s", typeName);
            break;
        }
        QNDDSTypePlugin* plugin = ti->second->m_typePlugin;
        // A type plugin without a key function counts as keyless.
        const bool keyed = plugin->m_hasKeyFunc != NULL && plugin->m_hasKeyFunc(plugin->m_typeSupport);
        GUID_t guid;
        guid.m_prefix = self->m_prefix;
        // From here on the id is on loan, and each failure must return it: directly if
        // TopicImplNew fails, through TopicImplDestroy afterwards.
        if (!EntityIdCollectionLoan(self->m_entityCollection, topicKindFor(topicName, keyed), &guid.m_entityId)) {
            TOPIC_LOG(QNLOG_ERROR, "EntityIdCollectionLoan topic entity failed.");
            break;
        }
        t = TopicImplNew(self, &guid, topicName, typeName, qos, listener, mask, plugin);
        if (t == NULL) {
            TOPIC_LOG(QNLOG_ERROR, "TopicImplNew(%s %s %08x %08x %u %08x) failed.", topicName, typeName,
                      (unsigned)(size_t)qos, (unsigned)(size_t)listener, mask, (unsigned)(size_t)plugin);
            EntityIdCollectionReturn(self->m_entityCollection, &guid.m_entityId);
            break;
        }
        // Must be set before the steps below, as TopicImplDestroy reaches the id collection and
        // the timer through it.
        t->m_factory = self;
        QN_INT32 r = QNSedpAddTopic(self->m_sedp, t);
        // Results 1 and 3 reject the topic. Result 2 keeps it but asks for an inconsistent-topic
        // notice further down; other values count as plain success.
        if (r == 1 || r == 3) {
            if (r == 1) {
                TOPIC_LOG(QNLOG_ERROR, "local already exsit topic with topicname(%s).", topicName);
            } else {
                TOPIC_LOG(QNLOG_ERROR, "QNSedpAddTopic(%s %s) failed.", topicName, typeName);
            }
            // The topic is not yet in m_topics or in the type's id set, so there is nothing to
            // erase from them.
            TopicImplDestroy(t);
            t = NULL;
            break;
        }
        (*self->m_topics)[t->m_base.m_handle] = t;
        // Records the topic with its type; deleteTopic erases the handle again.
        ti->second->m_relatedTopicIds->insert(t->m_base.m_handle);
        if (r == 2) {
            t->m_needInfoUser = true;
        }
        // Posted only when a find is waiting. The woken thread can look only after the lock is
        // released below, when the topic is fully entered.
        if (self->m_findTopicWaiters > 0) {
            QNSemaphorePost(self->m_findTopicSema);
        }
        // In a participant that is not enabled, or has autoenable off, the topic is only
        // registered here. A failed enable is logged, and the topic is still returned.
        if (self->m_base.m_enabled != NOT_ENABLED && self->m_qos.entity_factory.autoenable_created_entities) {
            QN_INT32 e = QNSedpEnableTopic(self->m_sedp, t);
            if (e != 0) {
                TOPIC_LOG(QNLOG_WARNING, "QNSedpEnableTopic failed(%d).", (int)e);
            }
        }
    } while (false);
    QNThreadMutexRelease(&self->m_dpRscLock);
    return t;
}

TopicImpl* DomainParticipantCreateTopic(DomainParticipantImpl* self, const char* topicName, const char* typeName,
                                        const DDS_TopicQos* qos, TopicListenerImpl* listener, DDS_StatusKindMask mask)
{
    TopicImpl* t = DomainParticipantImplCreateTopic(self, topicName, typeName, qos, listener, mask);
    // The notice waits until the creation call has given up its hold of the lock, because it may
    // run user code that calls back into the participant.
    if (t != NULL && t->m_needInfoUser) {
        TopicImplInfoUser(t);
    }
    return t;
}

// Under the participant's lock: drops one reference, or, once the topic's
// listener calls are closed (`closed`), deletes it; *last when only those
// stand in the way.
static DDS_ReturnCode_t deleteTopic(DomainParticipantImpl* self, TopicImpl* topic, bool closed, bool* last)
{
    *last = false;
    QNThreadMutexAcquire(&self->m_dpRscLock);
    TopicInfoMap::iterator it = self->m_topics->find(topic->m_base.m_handle);
    // The handle must lead to this very record; a different topic under the same handle is refused
    // as not found.
    if (it == self->m_topics->end() || it->second != topic) {
        TOPIC_LOG(QNLOG_ERROR, "can not find topic.");
        QNThreadMutexRelease(&self->m_dpRscLock);
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    // Creation gives one reference and each successful find adds one. After one create and one
    // find the count is 2: the first delete lowers it to 1 and returns OK, and the second goes on
    // to the real deletion. Attached objects are not looked at while other references remain.
    if (topic->m_refCount >= 2) {
        topic->m_refCount--;
        QNThreadMutexRelease(&self->m_dpRscLock);
        return DDS_RETCODE_OK;
    }
    // Objects still attached to the topic block only the release of the last reference.
    if (topic->m_attachedObjCount > 0) {
        TOPIC_LOG(QNLOG_ERROR, "%u entity still related with this topic, does not statified delete condition.",
                  topic->m_attachedObjCount);
        QNThreadMutexRelease(&self->m_dpRscLock);
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    // The first pass ends here with nothing changed, so the caller can close the listener calls
    // without the lock and then try again.
    if (!closed) {
        *last = true;
        QNThreadMutexRelease(&self->m_dpRscLock);
        return DDS_RETCODE_OK;
    }
    RegisteredTypeMap::iterator ti = self->m_typeInfo->find(topic->m_description.m_typeName);
    // A type that is no longer registered has no id set left to clean up.
    if (ti != self->m_typeInfo->end()) {
        ti->second->m_relatedTopicIds->erase(topic->m_base.m_handle);
    }
    // A failure here is logged but does not stop the deletion.
    QN_INT32 r = QNSedpRemoveTopic(self->m_sedp, topic);
    if (r < 0) {
        TOPIC_LOG(QNLOG_ERROR, "QNSedpRemoveTopic(%s %s) failed retCode(%d).", topic->m_description.m_topicName,
                  topic->m_description.m_typeName, (int)r);
    }
    // The iterator is still valid because the lock has been held since the find. The entry goes
    // before the topic is retired, so the map does not keep a pointer to a record waiting to be
    // freed.
    self->m_topics->erase(it);
    TopicImplDestroy(topic);
    QNThreadMutexRelease(&self->m_dpRscLock);
    return DDS_RETCODE_OK;
}

// Deletes in two passes around a wait: the first drops a reference, refuses, or reports that only
// listener calls stand in the way; the second repeats all checks and deletes.
DDS_ReturnCode_t DomainParticipantDeleteTopic(DomainParticipantImpl* self, TopicImpl* topic)
{
    if (self == NULL || topic == NULL) {
        TOPIC_LOG(QNLOG_ERROR, "bad parameters: self(%08x), topic(%08x).", (unsigned)(size_t)self,
                  (unsigned)(size_t)topic);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    bool last = false;
    DDS_ReturnCode_t r = deleteTopic(self, topic, false, &last);
    if (!last) {
        return r;
    }
    // Its recorded listener calls end (or are dropped) before it goes; the
    // wait holds no lock, so everything is looked at again after it.
    r = TopicImplCloseNotices(topic);
    // If the listener calls could not be closed, the second pass is not tried and the topic stays
    // registered.
    if (r != DDS_RETCODE_OK) {
        return r;
    }
    // A find may have taken a new reference during the wait, in which case this pass only drops
    // one and the topic lives on; an object attached meanwhile makes it fail with
    // PRECONDITION_NOT_MET.
    r = deleteTopic(self, topic, true, &last);
    // Runs whatever the second pass returned, so a topic that survived it gets its listener calls
    // again.
    DataReaderImplOpenNotices(self, topic);
    return r;
}

// Uses the monotonic clock, so setting the system time does not stretch or cut a wait. Fractions
// are dropped: 5 s and 7900000 ns give 5007.
static QN_INT64 nowMs()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (QN_INT64)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

// Looks for a local topic by name and waits up to the time-out for its creation. A topic found
// carries an extra reference, to be given back with DomainParticipantDeleteTopic. Content-filtered
// topics are not searched. The first look comes before any test of the time, so a NULL or zero
// time-out still looks once.
TopicImpl* DomainParticipantFindTopic(DomainParticipantImpl* self, const char* topicName, const DDS_Duration_t* timeout)
{
    if (self == NULL || topicName == NULL) {
        return NULL;
    }
    QNThreadMutexAcquire(&self->m_dpRscLock);
    // A caller that holds the lock already (a listener inside a delivery)
    // only looks: waiting would open the lock under its caller. So does a
    // listener called after the walk: its receive thread is not kept.
    const bool callerHolds = QNThreadMutexHoldsOfCaller(&self->m_dpRscLock) > 1 || DataReaderImplInListener();
    // 64-bit milliseconds: a long time-out (the infinite one included) does not wrap.
    const QN_INT64 start = nowMs();
    QN_INT64 budget = 0;
    if (!callerHolds && timeout != NULL && timeout->sec >= 0) {
        // 2 s and 500000000 ns give 2500 ms. A remainder below 1 ms is dropped, so 0 s and 900000
        // ns does not wait.
        budget = (QN_INT64)timeout->sec * 1000 + timeout->nanosec / 1000000;
    }
    const QN_INT64 deadline = start + budget;
    TopicImpl* found = NULL;
    self->m_findTopicWaiters++;
    for (;;) {
        found = QNSedpLookupLocalTopic(self->m_sedp, topicName);
        if (found != NULL) {
            // Counted under the same hold as the lookup, so no delete can remove the topic in
            // between.
            found->m_refCount++;
            break;
        }
        QN_INT64 remaining = deadline - nowMs();
        if (remaining <= 0) {
            break; /* looked once more after the last wait */
        }
        self->m_findTopicName = (char*)topicName;
        // With 120 ms left and no wake-up, the waits are about 50, 50 and 20 ms.
        QN_UINT64 slice = (QN_UINT64)remaining < kFindSliceMs ? (QN_UINT64)remaining : kFindSliceMs;
        // The one hold of this call is dropped while waiting so topics can be created meanwhile.
        QNThreadMutexRelease(&self->m_dpRscLock);
        QNSemaphoreTakeWTime(self->m_findTopicSema, (unsigned)slice);
        QNThreadMutexAcquire(&self->m_dpRscLock);
    }
    // The last waiter to leave clears the name, because it points to text owned by a caller and
    // not to a copy.
    if (--self->m_findTopicWaiters == 0) {
        self->m_findTopicName = NULL;
    } else {
        QNSemaphorePost(self->m_findTopicSema); /* pass a possible wake-up on */
    }
    QNThreadMutexRelease(&self->m_dpRscLock);
    return found;
}

// Searches the real topics first, then the content-filtered ones. Unlike
// DomainParticipantFindTopic it neither waits nor adds a reference, so the result is valid only
// while the topic itself exists.
TopicDescriptionImpl* DomainParticipantLookupTopicDescription(DomainParticipantImpl* self, const char* name)
{
    if (self == NULL || name == NULL) {
        return NULL;
    }
    QNThreadMutexAcquire(&self->m_dpRscLock);
    TopicDescriptionImpl* d = NULL;
    TopicImpl* t = QNSedpLookupLocalTopic(self->m_sedp, name);
    if (t != NULL) {
        d = &t->m_description;
    } else {
        ContentFilteredTopicSeq::iterator it = self->m_contentFilterTopics->find(name);
        if (it != self->m_contentFilterTopics->end()) {
            d = (TopicDescriptionImpl*)it->second;
        }
    }
    QNThreadMutexRelease(&self->m_dpRscLock);
    return d;
}

const char* TopicDescriptionGetName(const TopicDescriptionImpl* self)
{
    return self == NULL ? NULL : self->m_topicName;
}

const char* TopicDescriptionGetTypeName(const TopicDescriptionImpl* self)
{
    return self == NULL ? NULL : self->m_typeName;
}

DomainParticipantImpl* TopicDescriptionGetParticipant(const TopicDescriptionImpl* self)
{
    return self == NULL ? NULL : self->m_owner;
}

// Reading the status also consumes it. With total_count 3 and total_count_change 2 the caller gets
// both values, and the next read shows 3 and 0 unless another mismatch was counted.
DDS_ReturnCode_t TopicGetInconsistentTopicStatus(TopicImpl* self, DDS_InconsistentTopicStatus* status)
{
    if (self == NULL || status == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Discovery counts it under the participant's lock.
    QNThreadMutex* lock = self->m_factory != NULL ? &self->m_factory->m_dpRscLock : NULL;
    if (lock != NULL) QNThreadMutexAcquire(lock);
    *status = self->m_topicStatus;
    self->m_topicStatus.total_count_change = 0;
    // Clears just this status bit; the atomic operation keeps changes that other threads make to
    // the remaining bits.
    __atomic_and_fetch(&self->m_base.m_statusMask, (QN_UINT16)~DDS_INCONSISTENT_TOPIC_STATUS, __ATOMIC_RELAXED);
    if (lock != NULL) QNThreadMutexRelease(lock);
    return DDS_RETCODE_OK;
}

// The order of the checks decides the code returned: invalid, then inconsistent, then a change to
// a policy that is fixed. If one of them fails, the stored QoS is untouched.
DDS_ReturnCode_t TopicSetQos(TopicImpl* self, const DDS_TopicQos* qos)
{
    if (self == NULL || qos == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DomainParticipantImpl* dp = self->m_factory;
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    if (qos == &DDS_TOPIC_QOS_DEFAULT) {
        qos = &dp->m_defaultTopicQos;
    }
    DDS_ReturnCode_t r = DDS_RETCODE_OK;
    if (!TopicQosValid(qos)) {
        TOPIC_LOG(QNLOG_ERROR, "TopicQos is invalid.");
        r = DDS_RETCODE_BAD_PARAMETER;
    } else if (!TopicQosConsistent(qos)) {
        TOPIC_LOG(QNLOG_ERROR, "TopicQos is inconsistent.");
        r = DDS_RETCODE_INCONSISTENT;
    } else if (!TopicQosChangeable(&self->m_qos, qos)) {
        TOPIC_LOG(QNLOG_ERROR, "TopicQos is unchangeable.");
        r = DDS_RETCODE_IMMUTABLE_POLICY;
    } else {
        // Has to be compared before the assignment, after which both sides would be equal. Only a
        // change of topic_data leads to a discovery update; other accepted changes stay local.
        const bool dataChanged = DDS_CharSeq_compare(&self->m_qos.topic_data.value, &qos->topic_data.value) != 0;
        if (!TopicQosAssign(&self->m_qos, qos)) {
            r = DDS_RETCODE_ERROR;
        } else if (dataChanged && QNSedpUpdateTopicQos(dp->m_sedp, self) < 0) {
            TOPIC_LOG(QNLOG_ERROR, "QNSedpUpdateTopicQos failed.");
            r = DDS_RETCODE_ERROR;
        }
    }
    QNThreadMutexRelease(&dp->m_dpRscLock);
    return r;
}

DDS_ReturnCode_t TopicSetQosWithProfile(TopicImpl* self, const char* library, const char* profile,
                                        const char* qosName)
{
    if (self == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // q owns the loaded QoS and lives until the return, so the pointer given to TopicSetQos stays
    // valid during the call. A profile that cannot be loaded gives ERROR.
    QosFromProfile<DDS_TopicQos> q(self->m_factory->m_factory, library, profile, qosName);
    return q.ok() ? TopicSetQos(self, q.qos()) : DDS_RETCODE_ERROR;
}

DDS_ReturnCode_t TopicGetQos(TopicImpl* self, DDS_TopicQos* qos)
{
    if (self == NULL || qos == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return TopicQosAssign(qos, &self->m_qos) ? DDS_RETCODE_OK : DDS_RETCODE_ERROR;
}

// Both stores come before the wait, so that calls starting during the wait already see the new
// values and only earlier ones have to be waited for. A NULL listener with mask 0 detaches.
DDS_ReturnCode_t TopicSetListener(TopicImpl* self, TopicListenerImpl* listener, DDS_StatusKindMask mask)
{
    if (self == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    __atomic_store_n(&self->m_listener, listener, __ATOMIC_RELEASE);
    __atomic_store_n(&self->m_statusMask, mask, __ATOMIC_RELEASE);
    DataReaderImplWaitRunningNotices(self->m_factory, self); // a call under way may still use the old one
    return DDS_RETCODE_OK;
}

TopicListenerImpl* TopicGetListener(TopicImpl* self)
{
    return self == NULL ? NULL : self->m_listener;
}

// Nothing is left to do here: DomainParticipantImplCreateTopic does the enabling through
// QNSedpEnableTopic.
DDS_ReturnCode_t TopicEnable(TopicImpl*)
{
    return DDS_RETCODE_OK;
}

EntityImpl* TopicAsEntity(TopicImpl* self)
{
    return self == NULL ? NULL : &self->m_base;
}

// Adds a signed change, so -1 takes a count of 2 to 1. Reaching 0 does not delete the topic. No
// lock is taken here, while find and delete change the same count under m_dpRscLock.
QN_UINT32 TopicImplChangeRef(TopicImpl* self, QN_INT32 change)
{
    self->m_refCount = (QN_UINT32)((QN_INT32)self->m_refCount + change);
    return self->m_refCount;
}

QN_UINT32 TopicImplGetRef(TopicImpl* self)
{
    return self->m_refCount;
}

// Counts an object that uses the topic; while the count is above 0, deleteTopic refuses to release
// the last reference.
QN_UINT32 TopicImplAttachObj(TopicImpl* self)
{
    return ++self->m_attachedObjCount;
}

// Must be paired with an earlier attach: the count is unsigned, so going below 0 would wrap to a
// huge value and block deletion.
QN_UINT32 TopicImplDetachObj(TopicImpl* self)
{
    return --self->m_attachedObjCount;
}

QN_UINT32 TopicImplGetAttachedObjCount(TopicImpl* self)
{
    return self->m_attachedObjCount;
}

// Reports an inconsistent topic. After the status is set, the listener call is either deferred,
// made on the topic's own listener, or passed to the participant's, in that order of preference.
int TopicImplInfoUser(TopicImpl* self)
{
    // The topic's own mask and condition first, then one listener along the chain.
    __atomic_or_fetch(&self->m_base.m_statusMask, (QN_UINT16)DDS_INCONSISTENT_TOPIC_STATUS, __ATOMIC_RELAXED);
    StatusConditionImplSetStatus(&self->m_base.m_statusCondition, DDS_INCONSISTENT_TOPIC_STATUS);
    // Once the call has been deferred, no listener is called here and total_count_change is left
    // as it is for the later call.
    if (TopicImplDeferInconsistent(self)) {
        self->m_needInfoUser = false;
        return 0;
    }
    if (self->m_listener != NULL && (self->m_statusMask & DDS_INCONSISTENT_TOPIC_STATUS) != 0) {
        // A topic listener whose mask selects the status but which has no callback ends the
        // search: the participant's listener is not asked.
        if (self->m_listener->m_on_inconsistent_topic != NULL) {
            QNLockCheckNoneHeld("an inconsistent-topic listener");
            self->m_listener->m_on_inconsistent_topic(self, &self->m_topicStatus);
            // Reset only after the callback, which receives a pointer to this same record and has
            // to see the change.
            self->m_topicStatus.total_count_change = 0;
        }
    } else {
        DomainParticipantImplInfoTopicPlainStatus(self->m_factory, self, DDS_INCONSISTENT_TOPIC_STATUS);
    }
    self->m_needInfoUser = false;
    return 0;
}

// Last step of the chain. Returns -1 if the participant has no listener or its mask leaves out
// kind, and 0 otherwise, even when the callback is NULL. kind is only tested against the mask and
// does not choose the callback.
int DomainParticipantImplInfoTopicPlainStatus(DomainParticipantImpl* self, TopicImpl* topic, DDS_StatusKind kind)
{
    if (self == NULL || self->m_listener == NULL || (self->m_listenerMask & (QN_UINT32)kind) == 0) {
        return -1;
    }
    if (self->m_listener->m_topiclistener.m_on_inconsistent_topic != NULL) {
        QNLockCheckNoneHeld("an inconsistent-topic listener");
        self->m_listener->m_topiclistener.m_on_inconsistent_topic(topic, &topic->m_topicStatus);
        topic->m_topicStatus.total_count_change = 0;
    }
    return 0;
}
