// The participant's life: ids, building, enabling and the teardown in timed
// stages on its own timer thread.
#include <errno.h>
#include <pthread.h>
#include <string.h>

#include <new>

#include "DomainParticipantFactoryImpl.h"
#include "QNLockRank.h"
#include "DomainParticipantImpl.h"
#include "EntityIdCollection.h"
#include "GuidGen.h"
#include "PublisherImpl.h"
#include "QNDDSEntitySeams.h"
#include "SubscriberImpl.h"
#include "TopicImpl.h"
#include "QNLog.h"
#include "QNMemPool.h"
#include "QNMemPoolImpl.h"
#include "QNNetRecvThread.h"
#include "QoSHelper.h"

// Log records name DomainParticipantImpl.cpp as their source, while the function and line number
// in them are those of the call here.
#define DP_LOG QNDDS_DP_LOG

// Name of the binary QoS property that choosePrefix looks for. Its value replaces the generated
// GUID prefix.
static const char kGuidPrefixProperty[] = "qndds.sys.guid.prefix";

// Used under the factory lock only.
static QN_UINT32 participantId = 0;
// Both bounds keep these defaults until the first id is drawn, when DomainParticipantModuleIdRange
// may set them for this copy of the library.
static QN_UINT32 participantBaseId = 0;
static QN_UINT32 maxParticipantId = 0xFFFFFFFFu;

// Hands out ids one after another from participantBaseId up to, but not including,
// maxParticipantId, then starts again at the base. The counter is a plain static, so the caller's
// factory lock is what keeps two builds from getting the same id.
QN_UINT32 DomainParticipantGetParticipantId(void)
{
    // Zero doubles as the mark for "range not fetched yet". With a base of 0 the first call
    // fetches the range, returns 0 and leaves the counter at 1, so the next call skips this step.
    if (participantId == 0) {
        // Copies of the library in one process draw from ranges of their own.
        DomainParticipantModuleIdRange(&participantBaseId, &maxParticipantId);
        participantId = participantBaseId;
    }
    // The test comes before the id is handed out, so the maximum itself is not used. With base 0
    // and maximum 0xFFFFFFFF, the last id given is 0xFFFFFFFE and the next call returns 0.
    if (participantId == maxParticipantId) {
        DP_LOG(QNLOG_WARNING, "participant id reach max value(%d), restart from start(%d) may cause guid conflict",
               (int)maxParticipantId, (int)participantBaseId);
        participantId = participantBaseId;
    }
    return participantId++;
}

// Test access to the id counter (the wrap-around case).
void DomainParticipantSetNextParticipantId(QN_UINT32 next)
{
    // Setting 0 makes the next draw fetch the range again and start at its base, and setting the
    // maximum makes the next draw wrap.
    participantId = next;
}

// A thread id of 0 stands for a thread that is not running. Without that test, an unstarted thread
// could be compared as if it had an id.
static bool threadIsSelf(QNThread* t)
{
    return t != NULL && t->getThreadID() != 0 && t->getThreadID() == QNThread::currentThreadID();
}

// A record without a thread of its own, as the shared-memory one is, counts as not the caller's.
static bool recvThreadIsSelf(DomainParticipantNetRecvThread* r)
{
    return r != NULL && threadIsSelf(r->m_thread);
}

// Compares the calling thread with the timer thread and with the thread of each receive record.
// The answer matters for teardown: it joins the receive threads and waits on a semaphore that the
// timer thread posts, so a teardown run on one of these threads would wait for itself.
bool DomainParticipantImplOnOwnThread(const DomainParticipantImpl* self)
{
    if (self == NULL) {
        return false;
    }
    if (threadIsSelf(self->m_timer)) {
        return true;
    }
    for (int i = 0; i < 2; i++) {
        if (recvThreadIsSelf(self->m_allPortRecvThread[i]) || recvThreadIsSelf(self->m_perKindMetaRecvThread[i]) ||
            recvThreadIsSelf(self->m_perKindUserRecvThread[i])) {
            return true;
        }
    }
    // The count is bounded by the array size as well, so the loop stays inside
    // m_perPortRecvThreads whatever the counter holds.
    for (QN_UINT32 i = 0; i < self->m_perPortRecvThreadsNum && i < QNDDS_MAX_PER_PORT_RECV_THREADS; i++) {
        if (recvThreadIsSelf(self->m_perPortRecvThreads[i])) {
            return true;
        }
    }
    return recvThreadIsSelf(self->m_shmemRecvThread);
}

// Walks the participants of every domain in the factory's map, since a prefix has to be unique
// across domains. The map is read without taking a lock here, so the caller must hold the factory
// lock.
static bool prefixInUse(DomainParticipantFactoryImpl* factory, const GuidPrefix_t& prefix)
{
    for (DPMap::iterator it = factory->m_participantMap->begin(); it != factory->m_participantMap->end(); ++it) {
        for (DPSet::iterator p = it->second->begin(); p != it->second->end(); ++p) {
            if (GuidPrefixCompare(&(*p)->m_prefix, &prefix) == 0) {
                return true;
            }
        }
    }
    return false;
}

// 0 chosen; -1 failed. fromProperty tells whether the factory's set took it.
static int choosePrefix(DomainParticipantImpl* self, DomainParticipantFactoryImpl* factory, bool* fromProperty)
{
    *fromProperty = false;
    // The first property with the matching name decides. Once it is found, a wrong length or a
    // prefix already taken fails the build; there is no falling back to a generated prefix.
    const DDS_BinaryPropertySeq* bins = &self->m_qos.property.binary_value;
    for (DDS_ULong i = 0; i < DDS_BinaryPropertySeq_get_length(bins); i++) {
        const DDS_BinaryProperty_t* p = DDS_BinaryPropertySeq_get_reference(bins, i);
        if (p->name == NULL || strcmp(p->name, kGuidPrefixProperty) != 0) {
            continue;
        }
        // The value must be exactly as long as the prefix, 12 bytes: three 32-bit words for host,
        // process and participant. A value of 11 or 13 bytes is refused.
        if (DDS_OctetSeq_get_length(&p->value) != sizeof(GuidPrefix_t)) {
            DP_LOG(QNLOG_ADMIN_INFO, "the length of the value of qndds.sys.guid.prefix is error.");
            return -1;
        }
        // The bytes go into the prefix in the order given, with no byte swapping.
        GuidPrefix_t prefix;
        QN_UINT8* out = (QN_UINT8*)&prefix;
        for (DDS_ULong k = 0; k < sizeof(GuidPrefix_t); k++) {
            out[k] = *DDS_OctetSeq_get_reference(&p->value, k);
        }
        // Two places are searched because generated prefixes are not put into m_dpGuids here. A
        // clash with one of those shows up only among the live participants.
        if (factory != NULL && (prefixInUse(factory, prefix) ||
                                factory->m_dpGuids->find(prefix) != factory->m_dpGuids->end())) {
            DP_LOG(QNLOG_ADMIN_INFO, "the guidPrefix has been used.");
            return -1;
        }
        self->m_prefix = prefix;
        if (factory != NULL) {
            // The prefix is reserved at once, while the factory lock is held. fromProperty is set
            // only together with this insert, so the caller may take it as proof that factory is
            // not null and that there is an entry to give back.
            factory->m_dpGuids->insert(prefix);
            *fromProperty = true;
        }
        return 0;
    }
    QN_UINT32 id = DomainParticipantGetParticipantId();
    if (!GuidPrefixGenerator(AUTO_GUID_FROM_IP, &self->m_prefix, id)) {
        DP_LOG(QNLOG_ERROR, "GuidPrefixGenerator(AUTO_GUID_FROM_IP, 0x%08x%08x%08x, %u) failed.",
               self->m_prefix.m_hostId, self->m_prefix.m_processId, self->m_prefix.m_participantId, id);
        return -1;
    }
    // A generated prefix may match one that was reserved through the property. Only the
    // participant word is changed: if this host and process are reserved with 5 and 6 and the
    // counter has just given 5, the loop tries 6 and settles on 7.
    while (factory != NULL && factory->m_dpGuids->find(self->m_prefix) != factory->m_dpGuids->end()) {
        self->m_prefix.m_participantId = DomainParticipantGetParticipantId();
    }
    return 0;
}

// What building step 1 allocates, freed when a later early step fails.
static void freeParts(DomainParticipantImpl* self, RegisteredTypeMap* typeMap, PublisherImplSet* pubs,
                      SubscriberImplSet* subs, ContentFilteredTopicSeq* cfts, TopicInfoMap* topics, QNMemPool* pool,
                      QNSemaphore* findSem, QNSemaphore* cleanupSem, EntityIdCollection* collection)
{
    // This releases memory and nothing more. A lock or semaphore that was already initialised has
    // to be destroyed by the caller first.
    delete typeMap;
    delete pubs;
    delete subs;
    delete cfts;
    delete topics;
    delete pool;
    QNDealloc(NULL, findSem);
    QNDealloc(NULL, cleanupSem);
    QNDealloc(NULL, collection);
    QNDealloc(NULL, self);
}

// Failures are undone in two ways. Until the lock and both semaphores exist, each failure unwinds
// by hand and calls freeParts, because the teardown needs those three. From then on a failure
// jumps to fail, where DomainParticipantImplCleanup takes the half-built record apart.
DomainParticipantImpl* DomainParticipantImplNew(DomainParticipantFactoryImpl* factory, QN_UINT32 domainId,
                                                const DDS_DomainParticipantQos* qos,
                                                DomainParticipantListenerImpl* listener, QN_UINT32 mask)
{
    DomainParticipantImpl* self = (DomainParticipantImpl*)QNMalloc(NULL, sizeof(DomainParticipantImpl));
    RegisteredTypeMap* typeMap = new (std::nothrow) RegisteredTypeMap();
    PublisherImplSet* pubs = new (std::nothrow) PublisherImplSet();
    SubscriberImplSet* subs = new (std::nothrow) SubscriberImplSet();
    ContentFilteredTopicSeq* cfts = new (std::nothrow) ContentFilteredTopicSeq();
    TopicInfoMap* topics = new (std::nothrow) TopicInfoMap();
    QNMemPool* pool = new (std::nothrow) QNMemPool(false, 0);
    QNSemaphore* findSem = (QNSemaphore*)QNMalloc(NULL, sizeof(QNSemaphore));
    QNSemaphore* cleanupSem = (QNSemaphore*)QNMalloc(NULL, sizeof(QNSemaphore));
    EntityIdCollection* collection = (EntityIdCollection*)QNMalloc(NULL, sizeof(EntityIdCollection));
    if (self == NULL || typeMap == NULL || pubs == NULL || subs == NULL || cfts == NULL || topics == NULL ||
        pool == NULL || findSem == NULL || cleanupSem == NULL || collection == NULL) {
        DP_LOG(QNLOG_ERROR,
               "malloc or new for DomainParticipantImpl failed(0x%08x 0x%08x 0x%08x 0x%08x 0x%08x 0x%08x 0x%08x "
               "0x%08x).",
               (unsigned)(size_t)self, (unsigned)(size_t)typeMap, (unsigned)(size_t)pubs, (unsigned)(size_t)subs,
               (unsigned)(size_t)topics, (unsigned)(size_t)pool, (unsigned)(size_t)findSem,
               (unsigned)(size_t)collection);
        freeParts(self, typeMap, pubs, subs, cfts, topics, pool, findSem, cleanupSem, collection);
        return NULL;
    }
    // Zeroing makes every pointer null and every flag false. The teardown relies on this to tell
    // which parts a failed build had reached.
    memset(static_cast<void*>(self), 0, sizeof(*self));
    self->m_domainId = domainId;
    self->m_typeInfo = typeMap;
    self->m_publishers = pubs;
    self->m_subscribers = subs;
    self->m_contentFilterTopics = cfts;
    self->m_topics = topics;
    self->m_findTopicSema = findSem;
    self->m_cleanupSem = cleanupSem;
    self->m_memPool = pool;
    self->m_listener = listener;
    self->m_listenerMask = mask;
    self->m_factory = factory;

    const char* failure = NULL;
    self->m_noticeBoard = DataReaderImplNoticeBoardNew();
    // The notice board comes first, so the lock is not initialised when the board could not be
    // made. lockMade is then false for either failure, and the one message below covers both.
    const bool lockMade = self->m_noticeBoard != NULL && QNThreadMutexInit(&self->m_dpRscLock) == 0;
    if (lockMade) {
        QNThreadMutexSetRank(&self->m_dpRscLock, QNLOCK_RANK_PARTICIPANT, "participant lock");
    }
    if (!lockMade) {
        failure = "initial m_dpRscLock failed.";
    } else if (QNSemaphoreInit(cleanupSem, 0, 3, NULL, false) != 0) {
        // Each branch destroys what the earlier conditions initialised, newest first, before
        // freeParts releases the memory beneath it.
        QNThreadMutexDestroy(&self->m_dpRscLock);
        failure = "initial m_cleanupSemaphore failed.";
    } else if (QNSemaphoreInit(findSem, 0, 1, NULL, true) != 0) {
        QNSemaphoreDestroy(cleanupSem);
        QNThreadMutexDestroy(&self->m_dpRscLock);
        failure = "initial m_findTopicSemaphore failed.";
    }
    if (failure != NULL) {
        DP_LOG(QNLOG_ERROR, "%s", failure);
        DataReaderImplNoticeBoardDestroy(self->m_noticeBoard);
        freeParts(self, typeMap, pubs, subs, cfts, topics, pool, findSem, cleanupSem, collection);
        return NULL;
    }

    // Declared ahead of the first goto because C++ does not allow a jump past an initialised
    // variable into its scope.
    bool prefixTaken = false;
    self->m_entityCollection = collection;
    DDS_DefaultPublisherQosInitial(&self->m_defaultPubQos);
    DDS_DefaultSubscriberQosInitial(&self->m_defaultSubQos);
    DDS_DefaultTopicQosInitial(&self->m_defaultTopicQos);
    self->m_findTopicName = NULL;
    if (EntityIdCollectionInit(collection) < 0) {
        DP_LOG(QNLOG_ERROR, "EntityIdCollectionInit failed.");
        // A collection that failed to initialise is freed here and its pointer cleared, so the
        // teardown does not destroy it as a finished one.
        QNDealloc(NULL, collection);
        self->m_entityCollection = NULL;
        goto fail;
    }
    DDS_DefaultDomainParticipantQosInitial(&self->m_qos);
    // The participant works on its own QoS from here on, and the configuration below is read from
    // the properties in that copy.
    if (!DomainParticipantQosAssign(&self->m_qos, qos)) {
        DP_LOG(QNLOG_ERROR, "DomainParticipantQosAssign failed.");
        goto fail;
    }
    QNDDSSystemDomainParticipantConfigInitialize(&self->m_dpConfig);
    QNDDSSystemConfigSetDomainParticipantConfig(&self->m_dpConfig, self->m_qos.property);
    // A domain id from the configuration wins over the caller's if it lies in 0 to 232. With 3
    // passed in and 7 configured the participant joins 7, while -1 or 233 is ignored and 3 stays.
    // Later code must read m_domainId, as the parameter keeps the caller's value.
    if (self->m_dpConfig.m_domain_id >= 0 && self->m_dpConfig.m_domain_id <= 232 &&
        (QN_UINT32)self->m_dpConfig.m_domain_id != domainId) {
        self->m_domainId = (QN_UINT32)self->m_dpConfig.m_domain_id;
        DP_LOG(QNLOG_WARNING, "use domain id(%d) in qos xml instead interface domain id(%d)",
               (int)self->m_dpConfig.m_domain_id, (int)domainId);
    }
    EntityImplInit(&self->m_base);
    if (choosePrefix(self, factory, &prefixTaken) != 0) {
        goto fail;
    }
    // The same identity is stored in several places: as a GUID, as the 16-byte instance handle (12
    // bytes of prefix, 4 of entity id), in the statistics record and as the prefix of the entity
    // id collection. A change to the prefix after this point would have to reach each of them.
    self->m_debugGuid.m_prefix = self->m_prefix;
    self->m_debugGuid.m_entityId = ENTITYID_PARTICIPANT;
    memcpy(self->m_base.m_handle.value, &self->m_debugGuid, 16);
    self->m_base.m_handle.valid = true;
    self->m_msgStatisticsInfo.guid = self->m_debugGuid;
    if (self->m_entityCollection != NULL) {
        self->m_entityCollection->m_prefix = self->m_prefix;
    }

    // The timer object is needed by the discovery parts, but its thread is started later, in
    // DomainParticipantEnable.
    self->m_timer = new (std::nothrow) QNTimer();
    if (self->m_timer == NULL) {
        DP_LOG(QNLOG_ERROR, "new QNTimer failed.");
        goto fail;
    }
    // QNSpdpNew and QNSedpNew get nothing but the participant, so whatever they read from it, such
    // as domain id, prefix and timer, must be in place before these calls.
    self->m_spdp = QNSpdpNew(self);
    if (self->m_spdp == NULL) {
        DP_LOG(QNLOG_ERROR, "QNSpdpNew(%u, 0x%08x %08x %08x, 0x%08x, 0x%08x) failed.", self->m_domainId,
               self->m_prefix.m_hostId, self->m_prefix.m_processId, self->m_prefix.m_participantId,
               (unsigned)(size_t)qos, (unsigned)(size_t)self->m_timer);
        goto fail;
    }
    self->m_sedp = QNSedpNew(self);
    if (self->m_sedp == NULL) {
        DP_LOG(QNLOG_ERROR, "QNSedpNew(0x%08x%08x%08x) failed.", self->m_prefix.m_hostId, self->m_prefix.m_processId,
               self->m_prefix.m_participantId);
        goto fail;
    }
    // The two discovery parts are linked both ways before the builtin endpoints are created, so
    // that step can already reach one from the other.
    self->m_sedp->m_spdp = self->m_spdp;
    self->m_spdp->m_sedp = self->m_sedp;
    {
        // The extra block keeps r out of the scope of the fail label, which the earlier jumps
        // would otherwise enter past its initialisation.
        QN_INT32 r = QNSedpInitialBuiltinEndpoints(self->m_sedp, self);
        if (r < 0) {
            DP_LOG(QNLOG_ERROR, "QNSedpInitialBuiltinEndpoints failed errno(%d).", (int)r);
            goto fail;
        }
        self->m_spdp->m_sedp = self->m_sedp;
        self->m_sedp->m_spdp = self->m_spdp;
        // The receive threads are set up here but started by DomainParticipantEnable, after
        // discovery and the timer.
        r = DomainParticipantInitialRecvThread(self, qos);
        if (r < 0) {
            DP_LOG(QNLOG_ERROR, "DomainParticipantInitialRecvThread failed errno(%d).", (int)r);
            goto fail;
        }
    }
    return self;

fail:
    // A prefix this build took from the property goes back, so a later build may take it.
    if (prefixTaken) {
        // DomainParticipantImplCleanup does not touch m_dpGuids itself and frees the record, so
        // the prefix has to be given back before that call.
        factory->m_dpGuids->erase(self->m_prefix);
    }
    DomainParticipantImplCleanup(self);
    return NULL;
}

// Runs under m_dpRscLock from start to end: discovery, timer, receive threads, then the entities
// made so far. A failed step leaves the state at ENABIEING, and a later call carries on from
// there, the flags skipping steps that are done. Calling it on an enabled participant returns OK
// and does nothing.
DDS_ReturnCode_t DomainParticipantEnable(DomainParticipantImpl* self)
{
    if (self == NULL) {
        DP_LOG(QNLOG_ERROR, "bad parameter: self(%08x).", 0u);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    QNThreadMutexAcquire(&self->m_dpRscLock);
    if (self->m_base.m_enabled == ENABLED) {
        QNThreadMutexRelease(&self->m_dpRscLock);
        return DDS_RETCODE_OK;
    }
    // A publisher left by an earlier attempt means the statistics writer was already set up, so a
    // retry does not build a second one.
    if (self->m_msgStatisticsInfoPublisher == NULL &&
        DomainParticipantInitialStatisticsInfoWriter(self, &self->m_qos) != 0) {
        DP_LOG(QNLOG_ERROR, "DomainParticipantInitialStatisticsInfoWriter failed.");
        QNThreadMutexRelease(&self->m_dpRscLock);
        return DDS_RETCODE_ERROR;
    }
    self->m_base.m_enabled = ENABIEING;
    if (!self->m_sedpEnabled) {
        if (QNSedpEnable(self->m_sedp) != 0) {
            DP_LOG(QNLOG_ERROR, "QNSedpEnable failed.");
            QNThreadMutexRelease(&self->m_dpRscLock);
            return DDS_RETCODE_ERROR;
        }
        self->m_sedpEnabled = true;
    }
    if (!self->m_spdpEnabled) {
        if (QNSpdpEnable(self->m_spdp) < 0) {
            DP_LOG(QNLOG_ERROR, "QNSpdpEnable failed.");
            QNThreadMutexRelease(&self->m_dpRscLock);
            return DDS_RETCODE_ERROR;
        }
        self->m_spdpEnabled = true;
    }
    const DDS_ThreadCoreAffinityQosPolicy& aff = self->m_qos.thread_core_affinity;
    // The timer start has no flag of its own, so a retry after failed receive threads calls
    // startTimer again.
    if (self->m_timer->startTimer(aff.timer_thread_affinity_mask) < 0) {
        DP_LOG(QNLOG_ERROR, "start timer failed.");
        QNThreadMutexRelease(&self->m_dpRscLock);
        return DDS_RETCODE_ERROR;
    }
    // The receive threads (and the shared-memory registration) start once.
    if (!self->m_recvThreadsStarted) {
        // These threads come last of the services, so discovery and the timer are ready when
        // messages arrive. A receive callback that needs m_dpRscLock waits until this call has let
        // it go.
        if (DomainParticipantStartRecvThreads(self) != 0) {
            QNThreadMutexRelease(&self->m_dpRscLock);
            return DDS_RETCODE_ERROR;
        }
        self->m_recvThreadsStarted = true;
    }

    // From here a failure no longer stops the enable. The other entities still get their turn, the
    // participant becomes ENABLED, and the last failure is what is returned: if a topic and then a
    // subscriber fail, the caller sees the subscriber's code.
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    if (self->m_qos.entity_factory.autoenable_created_entities) {
        for (TopicInfoMap::iterator it = self->m_topics->begin(); it != self->m_topics->end(); ++it) {
            QN_INT32 r = QNSedpEnableTopic(self->m_sedp, it->second);
            if (r != 0) {
                DP_LOG(QNLOG_WARNING, "QNSedpEnableTopic failed(%d).", (int)r);
                result = (DDS_ReturnCode_t)r;
            }
        }
        for (PublisherImplSet::iterator it = self->m_publishers->begin(); it != self->m_publishers->end(); ++it) {
            DDS_ReturnCode_t r = PublisherEnable(*it);
            if (r != DDS_RETCODE_OK) {
                DP_LOG(QNLOG_ERROR, "enable Publisher failed.");
                result = r;
            }
        }
        // The statistics publisher is not in m_publishers, so the loop above does not reach it.
        if (self->m_msgStatisticsInfoPublisher != NULL) {
            DDS_ReturnCode_t r = PublisherEnable(self->m_msgStatisticsInfoPublisher);
            if (r != DDS_RETCODE_OK) {
                DP_LOG(QNLOG_ERROR, "enable m_msgStatisticsInfoPublisher failed.");
                result = r;
            }
        }
        for (SubscriberImplSet::iterator it = self->m_subscribers->begin(); it != self->m_subscribers->end(); ++it) {
            DDS_ReturnCode_t r = SubscriberEnable(*it);
            if (r != DDS_RETCODE_OK) {
                DP_LOG(QNLOG_ERROR, "enable Subscriber failed.");
                result = r;
            }
        }
    }
    self->m_base.m_enabled = ENABLED;
    QNThreadMutexRelease(&self->m_dpRscLock);
    return result;
}

// Timer callback that ends one teardown stage by waking the thread waiting in runStage.
int DomainParticipantImplWaitEntitiesCleanup(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event)
{
    // A call made because the event is being deleted must not post, or a stage would count as
    // finished though its time had not come.
    if (type == DELETING) {
        return 0;
    }
    DomainParticipantImpl* self = event == NULL ? NULL : (DomainParticipantImpl*)event->param;
    if (self == NULL) {
        return 1;
    }
    // The event is removed before the post. Once the semaphore is posted, the waiting thread may
    // go on to delete the timer and free the participant, so nothing of self may be touched after
    // it.
    self->m_timer->removeEvent(event, false);
    QNSemaphorePost(self->m_cleanupSem);
    return 0;
}

// Clearing both pointers lets this run a second time without freeing the records twice.
static void freeDiscoveryRecords(DomainParticipantImpl* self)
{
    QNDealloc(NULL, self->m_sedp);
    QNDealloc(NULL, self->m_spdp);
    self->m_sedp = NULL;
    self->m_spdp = NULL;
}

// Frees the discovery records on the timer thread itself, so no other callback of that timer can
// be in the middle of using them.
int DomainParticipantImplDiscoveryProtocolCleanup(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event)
{
    if (type == DELETING) {
        return 0;
    }
    DomainParticipantImpl* self = event == NULL ? NULL : (DomainParticipantImpl*)event->param;
    if (self == NULL) {
        return 1;
    }
    freeDiscoveryRecords(self);
    // The participant is still there at this point, because the teardown is waiting for its 51 ms
    // stage, which is created after this event.
    self->m_timer->removeEvent(event, false);
    return 0;
}

// One stage: an n ms event on the participant timer, waited for with this
// teardown's own hold dropped. No other hold can be had here: a participant
// is never deleted on its own threads, where its listeners run.
static void runStage(DomainParticipantImpl* self, QN_UINT64 ms, const char* failText, bool heldHere)
{
    QNTimerUserEvent* ev = self->m_timer->createEvent(ms, 1, DomainParticipantImplWaitEntitiesCleanup, 0, self);
    // Without an event nobody would post the semaphore, so the stage is skipped instead of waited
    // for.
    if (ev == NULL) {
        DP_LOG(QNLOG_ERROR, "%s", failText);
        return;
    }
    // The lock has to go during the wait: a timer callback that needs it would otherwise block the
    // timer thread, this stage's event would not run, and the wait would not end.
    if (heldHere) {
        QNThreadMutexRelease(&self->m_dpRscLock);
    }
    QNSemaphoreTake(self->m_cleanupSem);
    if (heldHere) {
        QNThreadMutexAcquire(&self->m_dpRscLock);
    }
}

// An enabled participant goes through three waits of 31, 41 and 51 ms, about 123 ms together, each
// giving pending timer work time to finish before the next part is taken away. One whose timer is
// not running is taken apart without waits. Errors on the way are logged and the teardown goes on,
// since the record is freed in any case.
void DomainParticipantImplCleanup(DomainParticipantImpl* self)
{
    if (self == NULL) {
        return;
    }
    // Stopped and joined first: no receive callback runs during the rest.
    DomainParticipantCleanupRecvThreads(self);
    // The periodic statistics event goes before its writer is deleted below, so it cannot fire for
    // a writer that is gone.
    if (self->m_msgStatistcsInfoTimer != NULL && self->m_timer != NULL) {
        self->m_timer->removeEvent(self->m_msgStatistcsInfoTimer, false);
        self->m_msgStatistcsInfoTimer = NULL;
    }
    // The monitoring entities are not in the participant's sets: they go first, one by one.
    struct Monitor {
        // These are the addresses of the participant's own fields, which lets the loop clear them
        // after the entities are deleted.
        PublisherImpl** pub;
        DataWriterImpl** writer;
        TopicImpl** topic;
        const char* contained;
        const char* deleted;
        const char* topicFailed;
    } monitors[] = {
        {&self->m_msgStatisticsInfoPublisher, &self->m_msgStatisticsInfoWriter, &self->m_msgStatisticsInfoTopic,
         "delete msgStatisticsInfo Publisher contained entities failed.", "delete msgStatisticsInfo Publisher failed.",
         "delete msgStatisticsInfo Topic failed."},
        {&self->m_qualityEvalPublisher, &self->m_qualityEvalWriter, &self->m_qualityEvalTopic,
         "delete m_qualityEvalPublisher Publisher contained entities failed.",
         "delete m_qualityEvalPublisher Publisher failed.", "delete m_qualityEvalTopic Topic failed."},
    };
    for (Monitor& m : monitors) {
        if (*m.pub == NULL) {
            continue;
        }
        QNThreadMutexAcquire(&self->m_dpRscLock);
        // The writer goes first, then the publisher that holds it, and the topic last, as the
        // writer uses it.
        if (PublisherDeleteContainedEntities(*m.pub) != DDS_RETCODE_OK) {
            DP_LOG(QNLOG_ERROR, "%s", m.contained);
        }
        if (PublisherImplDelete(*m.pub, false) != 0) {
            DP_LOG(QNLOG_ERROR, "%s", m.deleted);
        }
        if (*m.topic != NULL && DomainParticipantDeleteTopic(self, *m.topic) != DDS_RETCODE_OK) {
            DP_LOG(QNLOG_ERROR, "%s", m.topicFailed);
        }
        *m.pub = NULL;
        *m.writer = NULL;
        *m.topic = NULL;
        QNThreadMutexRelease(&self->m_dpRscLock);
    }
    if (self->m_typeInfo != NULL && DomainParticipantDeleteContainedEntities(self) != DDS_RETCODE_OK) {
        DP_LOG(QNLOG_WARNING, "delete domainparticipant contained entities failed.");
    }
    // A participant left being enabled still has deferred work on a running timer.
    const bool staged = self->m_timer != NULL && (self->m_base.m_enabled == ENABLED ||
                                                  (self->m_base.m_enabled == ENABIEING &&
                                                   self->m_timer->getThreadID() != 0));
    // The waits need a running timer thread. If enabling failed in QNSedpEnable, the state is
    // ENABIEING but the thread id is still 0, and a wait would last forever. If it failed at the
    // receive threads, the timer was already running, so the stages apply. No lock is held here
    // yet, hence the false.
    if (staged) {
        runStage(self, 31, "create DomainParticipant cleanup event failed. inconsistent may happened.", false);
    }
    // This hold lasts until just before the lock is destroyed, apart from the gaps runStage makes
    // while it waits.
    QNThreadMutexAcquire(&self->m_dpRscLock);
    DDS_DomainParticipantQosDestroy(&self->m_qos);
    DDS_PublisherQosDestroy(&self->m_defaultPubQos);
    DDS_SubscriberQosDestroy(&self->m_defaultSubQos);
    DDS_TopicQosDestroy(&self->m_defaultTopicQos);
    if (self->m_spdp != NULL) {
        QNSpdpDisassociateAllParticipant(self->m_spdp);
    }
    // Timer work still pending after the remote participants were dropped gets 41 ms to run while
    // the discovery parts are intact.
    if (staged) {
        runStage(self, 41, "Create DomainParticipant cleanup event failed. Inconsistent may happened.", true);
    }
    // The Destroy calls clear what the two discovery records contain but leave the records
    // allocated. Their memory goes later, so that a timer event still pointing at them does not
    // meet freed memory.
    QNSedpDestroy(self->m_sedp);
    QNSpdpDestroy(self->m_spdp);
    if (staged) {
        // Created just before the 51 ms event, so the records are freed at 46 ms and the wait ends
        // about 5 ms later, with the timer deleted only after that.
        if (self->m_timer->createEvent(46, 1, DomainParticipantImplDiscoveryProtocolCleanup, 0, self) == NULL) {
            DP_LOG(QNLOG_ERROR, "Create DomainParticipant Discovery protocol cleanup event failed. Memory leak happened.");
        }
        runStage(self, 51, "Create DomainParticipant cleanup event failed. Inconsistent may happened.", true);
    } else {
        // With no stages to wait for, the timer is stopped first and the records can then be freed
        // on this thread.
        if (self->m_timer != NULL) {
            self->m_timer->stopTimer();
        }
        freeDiscoveryRecords(self);
    }
    delete self->m_timer;
    self->m_timer = NULL;
    // Should the 46 ms event not have run (its creation failed), the records still go.
    freeDiscoveryRecords(self);

    // The registry owns the name strings, the info records and their topic id sets, but not the
    // type plugins, which are left alone. After the loop the keys point to freed names, so no
    // lookup may come before clear().
    if (self->m_typeInfo != NULL) {
        for (RegisteredTypeMap::iterator it = self->m_typeInfo->begin(); it != self->m_typeInfo->end(); ++it) {
            QNDealloc(NULL, (void*)it->first);
            delete it->second->m_relatedTopicIds;
            QNDealloc(NULL, it->second);
        }
        self->m_typeInfo->clear();
    }
    EntityImplDestroy(&self->m_base);
    if (self->m_entityCollection != NULL) {
        EntityIdCollectionDestroy(self->m_entityCollection);
        QNDealloc(NULL, self->m_entityCollection);
    }
    // Only the containers go here; the entities in them were deleted by
    // DomainParticipantDeleteContainedEntities above. The memory pool comes after them because
    // subscribers and readers draw from it.
    delete self->m_typeInfo;
    delete self->m_topics;
    delete self->m_publishers;
    delete self->m_subscribers;
    delete self->m_contentFilterTopics;
    delete self->m_memPool;
    // Both semaphores were initialised in memory from QNMalloc, so each is destroyed first and its
    // memory freed separately.
    QNSemaphoreDestroy(self->m_findTopicSema);
    QNDealloc(NULL, self->m_findTopicSema);
    QNSemaphoreDestroy(self->m_cleanupSem);
    QNDealloc(NULL, self->m_cleanupSem);
    // The hold is let go first because a mutex must not be destroyed while locked. By now the
    // receive threads and the timer are gone, so none of the participant's own threads can be
    // waiting for it.
    QNThreadMutexRelease(&self->m_dpRscLock);
    QNThreadMutexDestroy(&self->m_dpRscLock);
    DataReaderImplNoticeBoardDestroy(self->m_noticeBoard);
    QNDealloc(NULL, self);
}
