// Operations on a live participant: QoS, listener, publishers and
// subscribers, defaults for new children, and deleting what it holds.
#include "DomainParticipantOperations.h"

#include "ContentFilteredTopicImpl.h"
#include "DomainParticipantFactoryImpl.h"
#include "QNDDSEntitySeams.h"
#include "QNLog.h"
#include "QNMemPoolImpl.h"
#include "DataReaderImpl.h"
#include "DataWriterImpl.h"
#include "QoSHelper.h"
#include "TopicImpl.h"

#define OP_LOG QNDDS_DP_LOG

DDS_ReturnCode_t DomainParticipantGetQos(DomainParticipantImpl* self, DDS_DomainParticipantQos* qos)
{
    if (self == NULL || qos == NULL) {
        OP_LOG(QNLOG_ERROR, "bad paramters: self(%08x qosList(%08x)", (unsigned)(size_t)self, (unsigned)(size_t)qos);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    QNThreadMutexAcquire(&self->m_dpRscLock);
    bool ok = DomainParticipantQosAssign(qos, &self->m_qos);
    QNThreadMutexRelease(&self->m_dpRscLock);
    if (!ok) {
        OP_LOG(QNLOG_ERROR, "DomainParticipantQosAssign failed.");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DomainParticipantSetQos(DomainParticipantImpl* self, const DDS_DomainParticipantQos* qos)
{
    if (self == NULL || qos == NULL) {
        OP_LOG(QNLOG_ERROR, "bad paramters: self(%08x qosList(%08x)", (unsigned)(size_t)self, (unsigned)(size_t)qos);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    QNThreadMutexAcquire(&self->m_dpRscLock);
    if (qos == &DDS_DOMAINPARTICIPANT_QOS_DEFAULT && self->m_factory != NULL) {
        qos = &self->m_factory->m_defaultQos;
    }
    DDS_ReturnCode_t r = DDS_RETCODE_OK;
    if (!DomainParticipantQosValid(qos)) {
        OP_LOG(QNLOG_ERROR, "DomainParticipantQos is invalid.");
        r = DDS_RETCODE_BAD_PARAMETER;
    } else if (!DomainParticipantQosConsistent(qos)) {
        OP_LOG(QNLOG_ERROR, "DomainParticipantQos is inconsistent.");
        r = DDS_RETCODE_INCONSISTENT;
    } else if (self->m_base.m_enabled == ENABLED && !DomainParticipantQosChangeable(&self->m_qos, qos)) {
        OP_LOG(QNLOG_ERROR, "modified un-changeable DomainParticipantQos.");
        r = DDS_RETCODE_IMMUTABLE_POLICY;
    } else if (!DomainParticipantQosAssign(&self->m_qos, qos)) {
        OP_LOG(QNLOG_ERROR, "DomainParticipantQosAssign failed.");
        r = DDS_RETCODE_ERROR;
    }
    QNThreadMutexRelease(&self->m_dpRscLock);
    return r;
}

DomainParticipantListenerImpl* DomainParticipantGetListener(DomainParticipantImpl* self)
{
    return self == NULL ? NULL : self->m_listener;
}

DDS_ReturnCode_t DomainParticipantSetListener(DomainParticipantImpl* self, DomainParticipantListenerImpl* listener,
                                              QN_UINT32 mask)
{
    if (self == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    QNThreadMutexAcquire(&self->m_dpRscLock);
    self->m_listener = listener;
    self->m_listenerMask = mask;
    QNThreadMutexRelease(&self->m_dpRscLock);
    return DDS_RETCODE_OK;
}

PublisherImpl* DomainParticipantImplCreatePublisherNotEnabled(DomainParticipantImpl* self, const DDS_PublisherQos* qos,
                                                              PublisherListenerImpl* listener, DDS_StatusKindMask mask)
{
    if (qos == &DDS_PUBLISHER_QOS_DEFAULT) {
        qos = &self->m_defaultPubQos;
    }
    if (!PublisherQosValid(qos)) {
        OP_LOG(QNLOG_ERROR, "PublisherQos is invalid.");
        return NULL;
    }
    if (!PublisherQosConsistent(qos)) {
        OP_LOG(QNLOG_ERROR, "PublisherQos is incomsistent.");
        return NULL;
    }
    PublisherImpl* pub = PublisherImplNew(self, qos, listener, mask, self->m_memPool);
    if (pub == NULL) {
        OP_LOG(QNLOG_ERROR, "PublisherImplNew(%08x %08x %08x %u %08x) failed.", (unsigned)(size_t)self,
               (unsigned)(size_t)qos, (unsigned)(size_t)listener, mask, (unsigned)(size_t)self->m_memPool);
        return NULL;
    }
    self->m_publishers->insert(pub);
    return pub;
}

DDS_ReturnCode_t DomainParticipantImplAutoEnablePublisher(DomainParticipantImpl* self, PublisherImpl* publisher)
{
    if (self->m_base.m_enabled != NOT_ENABLED && self->m_qos.entity_factory.autoenable_created_entities) {
        return PublisherEnable(publisher);
    }
    return DDS_RETCODE_OK;
}

PublisherImpl* DomainParticipantCreatePublisher(DomainParticipantImpl* self, const DDS_PublisherQos* qos,
                                                PublisherListenerImpl* listener, DDS_StatusKindMask mask)
{
    if (self == NULL || qos == NULL) {
        OP_LOG(QNLOG_ERROR, "bad parameters: self(%08x) qos(%08x).", (unsigned)(size_t)self, (unsigned)(size_t)qos);
        return NULL;
    }
    QNThreadMutexAcquire(&self->m_dpRscLock);
    PublisherImpl* pub = DomainParticipantImplCreatePublisherNotEnabled(self, qos, listener, mask);
    if (pub == NULL) {
        OP_LOG(QNLOG_ERROR, "DomainParticipantImplCreatePublisherNotEnabled failed.");
    } else {
        DDS_ReturnCode_t r = DomainParticipantImplAutoEnablePublisher(self, pub);
        if (r != DDS_RETCODE_OK) {
            OP_LOG(QNLOG_ERROR, "DomainParticipantImplAutoEnablePublisher failed retCode(%d).", (int)r);
            self->m_publishers->erase(pub);
            if (PublisherImplDelete(pub, true) < 0) {
                OP_LOG(QNLOG_ERROR, "cleanup Publisher failed.");
            }
            pub = NULL;
        }
    }
    QNThreadMutexRelease(&self->m_dpRscLock);
    return pub;
}

DDS_ReturnCode_t DomainParticipantDeletePublisher(DomainParticipantImpl* self, PublisherImpl* publisher)
{
    if (self == NULL || publisher == NULL) {
        OP_LOG(QNLOG_ERROR, "bad parameters: self(%08x) publisher(%08x)", (unsigned)(size_t)self,
               (unsigned)(size_t)publisher);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (publisher->factory != self) {
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    QNThreadMutexAcquire(&self->m_dpRscLock);
    DDS_ReturnCode_t r = DDS_RETCODE_OK;
    PublisherImplSet::iterator it = self->m_publishers->find(publisher);
    if (it == self->m_publishers->end()) {
        OP_LOG(QNLOG_ERROR, "find pulisher failed.");
        r = DDS_RETCODE_ALREADY_DELETED;
    } else {
        int d = PublisherImplDelete(publisher, false);
        if (d == 2) {
            OP_LOG(QNLOG_ERROR, "Publisher does not statified delete condition.");
            r = DDS_RETCODE_PRECONDITION_NOT_MET;
        } else if (d != 0) {
            OP_LOG(QNLOG_ERROR, "cleanup Publisher failed.");
            r = DDS_RETCODE_ERROR;
        } else {
            self->m_publishers->erase(it);
            if (self->m_autoCreatedPub == publisher) {
                self->m_autoCreatedPub = NULL;
            }
        }
    }
    QNThreadMutexRelease(&self->m_dpRscLock);
    return r;
}

SubscriberImpl* DomainParticipantImplCreateSubscriberNotEnabled(DomainParticipantImpl* self,
                                                                const DDS_SubscriberQos* qos,
                                                                SubscriberListenerImpl* listener,
                                                                DDS_StatusKindMask mask)
{
    if (qos == &DDS_SUBSCRIBER_QOS_DEFAULT) {
        qos = &self->m_defaultSubQos;
    }
    if (!SubscriberQosValid(qos)) {
        OP_LOG(QNLOG_ERROR, "SubscriberQos is invalid.");
        return NULL;
    }
    if (!SubscriberQosConsistent(qos)) {
        OP_LOG(QNLOG_ERROR, "SubscriberQos is incomsistent.");
        return NULL;
    }
    SubscriberImpl* sub = SubscriberImplNew(self, qos, listener, mask);
    if (sub == NULL) {
        OP_LOG(QNLOG_ERROR, "SubscriberImplNew(%08x %08x %08x %u %08x) failed.", (unsigned)(size_t)self,
               (unsigned)(size_t)qos, (unsigned)(size_t)listener, mask, (unsigned)(size_t)self->m_memPool);
        return NULL;
    }
    self->m_subscribers->insert(sub);
    return sub;
}

DDS_ReturnCode_t DomainParticipantImplAutoEnableSubscriber(DomainParticipantImpl* self, SubscriberImpl* subscriber)
{
    if (self->m_base.m_enabled != NOT_ENABLED && self->m_qos.entity_factory.autoenable_created_entities) {
        return SubscriberEnable(subscriber);
    }
    return DDS_RETCODE_OK;
}

SubscriberImpl* DomainParticipantCreateSubscriber(DomainParticipantImpl* self, const DDS_SubscriberQos* qos,
                                                  SubscriberListenerImpl* listener, DDS_StatusKindMask mask)
{
    if (self == NULL || qos == NULL) {
        OP_LOG(QNLOG_ERROR, "bad parameters: self(%08x) qos(%08x)", (unsigned)(size_t)self, (unsigned)(size_t)qos);
        return NULL;
    }
    QNThreadMutexAcquire(&self->m_dpRscLock);
    SubscriberImpl* sub = DomainParticipantImplCreateSubscriberNotEnabled(self, qos, listener, mask);
    if (sub == NULL) {
        OP_LOG(QNLOG_ERROR, "DomainParticipantImplCreateSubscriberNotEnabled failed.");
    } else {
        DDS_ReturnCode_t r = DomainParticipantImplAutoEnableSubscriber(self, sub);
        if (r != DDS_RETCODE_OK) {
            OP_LOG(QNLOG_ERROR, "DomainParticipantImplAutoEnableSubscriber failed retCode(%d).", (int)r);
            self->m_subscribers->erase(sub);
            if (SubscriberImplDelete(sub) < 0) {
                OP_LOG(QNLOG_ERROR, "SubscriberImplDelete failed.");
            }
            sub = NULL;
        }
    }
    QNThreadMutexRelease(&self->m_dpRscLock);
    return sub;
}

DDS_ReturnCode_t DomainParticipantDeleteSubscriber(DomainParticipantImpl* self, SubscriberImpl* subscriber)
{
    if (self == NULL || subscriber == NULL) {
        OP_LOG(QNLOG_ERROR, "bad parameters: self(%08x) subscriber(%08x)", (unsigned)(size_t)self,
               (unsigned)(size_t)subscriber);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (subscriber->m_owner != self) {
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    QNThreadMutexAcquire(&self->m_dpRscLock);
    DDS_ReturnCode_t r = DDS_RETCODE_OK;
    SubscriberImplSet::iterator it = self->m_subscribers->find(subscriber);
    if (it == self->m_subscribers->end()) {
        OP_LOG(QNLOG_ERROR, "find Subscriber failed.");
        r = DDS_RETCODE_BAD_PARAMETER;
    } else if (SubscriberImplContainedEntities(subscriber) > 0) {
        r = DDS_RETCODE_PRECONDITION_NOT_MET;
    } else {
        self->m_subscribers->erase(it);
        if (self->m_autoCreatedSub == subscriber) {
            self->m_autoCreatedSub = NULL;
        }
        if (SubscriberImplDelete(subscriber) != 0) {
            OP_LOG(QNLOG_ERROR, "cleanup Subscriber failed.");
            r = DDS_RETCODE_ERROR;
        }
    }
    QNThreadMutexRelease(&self->m_dpRscLock);
    return r;
}

PublisherImpl* DomainParticipantGetAutoCreatedPublisher(DomainParticipantImpl* self)
{
    if (self == NULL) {
        return NULL;
    }
    QNThreadMutexAcquire(&self->m_dpRscLock);
    if (self->m_autoCreatedPub == NULL) {
        self->m_autoCreatedPub = DomainParticipantCreatePublisher(self, &DDS_PUBLISHER_QOS_DEFAULT, NULL, 0);
        if (self->m_autoCreatedPub == NULL) {
            OP_LOG(QNLOG_ERROR, "auto created publisher failed.");
        }
    }
    PublisherImpl* p = self->m_autoCreatedPub;
    QNThreadMutexRelease(&self->m_dpRscLock);
    return p;
}

SubscriberImpl* DomainParticipantGetAutoCreatedSubscriber(DomainParticipantImpl* self)
{
    if (self == NULL) {
        return NULL;
    }
    QNThreadMutexAcquire(&self->m_dpRscLock);
    if (self->m_autoCreatedSub == NULL) {
        self->m_autoCreatedSub = DomainParticipantCreateSubscriber(self, &DDS_SUBSCRIBER_QOS_DEFAULT, NULL, 0);
        if (self->m_autoCreatedSub == NULL) {
            OP_LOG(QNLOG_ERROR, "auto created subscriber failed.");
        }
    }
    SubscriberImpl* s = self->m_autoCreatedSub;
    QNThreadMutexRelease(&self->m_dpRscLock);
    return s;
}

// The three default-QoS setters share one shape: the sentinel resets to the
// built-in defaults; anything else is checked and copied.
template <class Q>
static DDS_ReturnCode_t setDefault(DomainParticipantImpl* self, Q* stored, const Q* qos, const Q* sentinel,
                                   void (*init)(Q*), void (*destroy)(Q*), QN_BOOLEAN (*valid)(const Q*),
                                   QN_BOOLEAN (*consistent)(const Q*), QN_BOOLEAN (*assign)(Q*, const Q*),
                                   const char* copyFailed)
{
    if (self == NULL || qos == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    QNThreadMutexAcquire(&self->m_dpRscLock);
    DDS_ReturnCode_t r = DDS_RETCODE_OK;
    if (qos == sentinel) {
        destroy(stored);
        init(stored);
    } else if (!valid(qos)) {
        OP_LOG(QNLOG_ERROR, "qos is invalid.");
        r = DDS_RETCODE_BAD_PARAMETER;
    } else if (!consistent(qos)) {
        OP_LOG(QNLOG_ERROR, "qos is inconsistent.");
        r = DDS_RETCODE_INCONSISTENT;
    } else if (!assign(stored, qos)) {
        OP_LOG(QNLOG_ERROR, "%s", copyFailed);
        r = DDS_RETCODE_ERROR;
    }
    QNThreadMutexRelease(&self->m_dpRscLock);
    return r;
}

template <class Q>
static DDS_ReturnCode_t getDefault(DomainParticipantImpl* self, const Q* stored, Q* out,
                                   QN_BOOLEAN (*assign)(Q*, const Q*), const char* copyFailed)
{
    if (self == NULL || out == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    QNThreadMutexAcquire(&self->m_dpRscLock);
    bool ok = assign(out, stored);
    QNThreadMutexRelease(&self->m_dpRscLock);
    if (!ok) {
        OP_LOG(QNLOG_ERROR, "%s", copyFailed);
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DomainParticipantSetDefaultPublisherQos(DomainParticipantImpl* self, const DDS_PublisherQos* qos)
{
    return setDefault(self, self == NULL ? NULL : &self->m_defaultPubQos, qos, &DDS_PUBLISHER_QOS_DEFAULT,
                      DDS_DefaultPublisherQosInitial, DDS_PublisherQosDestroy, PublisherQosValid,
                      PublisherQosConsistent, PublisherQosAssign, "copy PublisherQos failed.");
}

DDS_ReturnCode_t DomainParticipantGetDefaultPublisherQos(DomainParticipantImpl* self, DDS_PublisherQos* qos)
{
    return getDefault(self, self == NULL ? NULL : &self->m_defaultPubQos, qos, PublisherQosAssign,
                      "copy PublisherQos failed.");
}

DDS_ReturnCode_t DomainParticipantSetDefaultSubscriberQos(DomainParticipantImpl* self, const DDS_SubscriberQos* qos)
{
    return setDefault(self, self == NULL ? NULL : &self->m_defaultSubQos, qos, &DDS_SUBSCRIBER_QOS_DEFAULT,
                      DDS_DefaultSubscriberQosInitial, DDS_SubscriberQosDestroy, SubscriberQosValid,
                      SubscriberQosConsistent, SubscriberQosAssign, "copy SubscriberQos failed.");
}

DDS_ReturnCode_t DomainParticipantGetDefaultSubscriberQos(DomainParticipantImpl* self, DDS_SubscriberQos* qos)
{
    return getDefault(self, self == NULL ? NULL : &self->m_defaultSubQos, qos, SubscriberQosAssign,
                      "copy SubscriberQos failed.");
}

DDS_ReturnCode_t DomainParticipantSetDefaultTopicQos(DomainParticipantImpl* self, const DDS_TopicQos* qos)
{
    return setDefault(self, self == NULL ? NULL : &self->m_defaultTopicQos, qos, &DDS_TOPIC_QOS_DEFAULT,
                      DDS_DefaultTopicQosInitial, DDS_TopicQosDestroy, TopicQosValid, TopicQosConsistent,
                      TopicQosAssign, "copy TopicQos failed.");
}

DDS_ReturnCode_t DomainParticipantGetDefaultTopicQos(DomainParticipantImpl* self, DDS_TopicQos* qos)
{
    return getDefault(self, self == NULL ? NULL : &self->m_defaultTopicQos, qos, TopicQosAssign,
                      "copy TopicQos failed.");
}

static bool isUserTopic(const TopicImpl* t)
{
    return (t->m_guid.m_entityId.entityKind & 0xC0) == 0;
}

DDS_ReturnCode_t DomainParticipantDeleteContainedEntities(DomainParticipantImpl* self)
{
    if (self == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    QNThreadMutexAcquire(&self->m_dpRscLock);
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    SubscriberImplSet::iterator si = self->m_subscribers->begin();
    while (si != self->m_subscribers->end()) {
        SubscriberImpl* sub = *si;
        if (SubscriberDeleteContainedEntities(sub) == DDS_RETCODE_PRECONDITION_NOT_MET) {
            result = DDS_RETCODE_PRECONDITION_NOT_MET;
            ++si;
            continue;
        }
        void* user = sub->m_base.m_userObject;
        EntityCleanUpFunc clean = sub->m_base.m_cleanUpFunc;
        si = self->m_subscribers->erase(si);
        int r = SubscriberImplDelete(sub);
        if (r != 0) {
            OP_LOG(QNLOG_ERROR, "cleanup Subscriber failed (%d).", r);
        }
        if (clean != NULL) {
            clean(user);
        }
    }
    self->m_autoCreatedSub = NULL;
    PublisherImplSet::iterator pi = self->m_publishers->begin();
    while (pi != self->m_publishers->end()) {
        PublisherImpl* pub = *pi;
        void* user = pub->entity.m_userObject;
        EntityCleanUpFunc clean = pub->entity.m_cleanUpFunc;
        DDS_ReturnCode_t r = PublisherDeleteContainedEntities(pub);
        if (r == DDS_RETCODE_PRECONDITION_NOT_MET) {
            result = DDS_RETCODE_PRECONDITION_NOT_MET;
            ++pi;
            continue;
        }
        if (r != DDS_RETCODE_OK) {
            OP_LOG(QNLOG_ERROR, "cleanup Publisher failed (%d).", (int)r);
        } else {
            int d = PublisherImplDelete(pub, true);
            if (d != 0) {
                OP_LOG(QNLOG_ERROR, "delete Publisher failed (%d).", d);
            }
        }
        if (clean != NULL) {
            clean(user);
        }
        pi = self->m_publishers->erase(pi);
    }
    self->m_autoCreatedPub = NULL;
    DDS_ReturnCode_t cfts = DomainParticipantImplDeleteContentFilteredTopics(self);
    if (cfts == DDS_RETCODE_ERROR) {
        QNThreadMutexRelease(&self->m_dpRscLock);
        return DDS_RETCODE_ERROR;
    }
    if (cfts != DDS_RETCODE_OK) {
        result = cfts;
    }
    TopicInfoMap::iterator ti = self->m_topics->begin();
    while (ti != self->m_topics->end()) {
        TopicImpl* t = ti->second;
        if (!isUserTopic(t)) {
            ++ti;
            continue;
        }
        if (t->m_attachedObjCount > 0 || t->m_refCount > 1) {
            result = DDS_RETCODE_PRECONDITION_NOT_MET;
            ++ti;
            continue;
        }
        RegisteredTypeMap::iterator type = self->m_typeInfo->find(t->m_description.m_typeName);
        if (type != self->m_typeInfo->end()) {
            type->second->m_relatedTopicIds->erase(t->m_base.m_handle);
        }
        if (QNSedpRemoveTopic(self->m_sedp, t) < 0) {
            OP_LOG(QNLOG_ERROR, "remove Topic(%s, %s)info from sedp failed.", t->m_description.m_topicName,
                   t->m_description.m_typeName);
        }
        if (t->m_base.m_cleanUpFunc != NULL) {
            t->m_base.m_cleanUpFunc(t->m_base.m_userObject);
        }
        ti = self->m_topics->erase(ti);
        TopicImplDestroy(t);
    }
    QNThreadMutexRelease(&self->m_dpRscLock);
    return result;
}

QN_INT32 DomainParticipantImplContainedEntitiesNum(DomainParticipantImpl* self)
{
    QNThreadMutexAcquire(&self->m_dpRscLock);
    QN_INT32 n = (QN_INT32)(self->m_publishers->size() + self->m_subscribers->size() +
                            self->m_contentFilterTopics->size());
    // Builtin and vendor topics do not count.
    for (TopicInfoMap::iterator it = self->m_topics->begin(); it != self->m_topics->end(); ++it) {
        if (isUserTopic(it->second)) {
            n++;
        }
    }
    QNThreadMutexRelease(&self->m_dpRscLock);
    return n;
}

DDS_ReturnCode_t DomainParticipantIgnoreTopic(DomainParticipantImpl*, const DDS_InstanceHandle_t*)
{
    return DDS_RETCODE_UNSUPPORTED;
}

QN_UINT32 DomainParticipantGetDomainId(DomainParticipantImpl* self)
{
    return self == NULL ? (QN_UINT32)DDS_RETCODE_BAD_PARAMETER : self->m_domainId;
}

DDS_ReturnCode_t DomainParticipantGetCurrentTime(DomainParticipantImpl* self, DDS_Duration_t* time)
{
    if (self == NULL || time == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    QNThreadMutexAcquire(&self->m_dpRscLock);
    DDS_ReturnCode_t r = DDS_RETCODE_OK;
    if (self->m_base.m_enabled != ENABLED) {
        OP_LOG(QNLOG_ERROR, "DomainParticipant not enabled operater not support.");
        r = DDS_RETCODE_NOT_ENABLED;
    } else {
        QNGetNowTime(time);
    }
    QNThreadMutexRelease(&self->m_dpRscLock);
    return r;
}

QN_UINT16 DomainParticipantGetStatusChanges(DomainParticipantImpl* self)
{
    return self == NULL ? 0 : EntityGetStatusChanges(&self->m_base);
}

int DomainParticipantImplInfoDataWriterPlainStatus(DomainParticipantImpl* self, DataWriterImpl* dw,
                                                   DDS_StatusKind kind)
{
    if (self == NULL || (self->m_listenerMask & (QN_UINT32)kind) == 0) {
        return -1;
    }
    if (self->m_listener != NULL) {
        DataWriterListenerImplCall(&self->m_listener->m_publisherlistener.m_datawriterlistener, dw, kind);
    }
    return 0;
}

int DomainParticipantImplInfoDataReaderPlainStatus(DomainParticipantImpl* self, DataReaderImpl* dr,
                                                   DDS_StatusKind kind)
{
    if (self == NULL || (self->m_listenerMask & (QN_UINT32)kind) == 0) {
        return -1;
    }
    if (self->m_listener != NULL &&
        DataReaderListenerImplCall(&self->m_listener->m_subscriberlistener.m_datareaderlistener, dr, kind) &&
        kind == DDS_DATA_AVAILABLE_STATUS) {
        __atomic_and_fetch(&self->m_base.m_statusMask, (QN_UINT16)~DDS_DATA_ON_READERS_STATUS, __ATOMIC_RELAXED);
    }
    __atomic_and_fetch(&dr->m_base.m_statusMask, (QN_UINT16)~(QN_UINT32)kind, __ATOMIC_RELAXED);
    return 0;
}

int DomainParticipantImplDataOnDataReader(DomainParticipantImpl* self, DataReaderImpl* dr)
{
    __atomic_or_fetch(&self->m_base.m_statusMask, (QN_UINT16)DDS_DATA_ON_READERS_STATUS, __ATOMIC_RELAXED);
    StatusConditionImplSetStatus(&self->m_base.m_statusCondition, DDS_DATA_ON_READERS_STATUS);
    if ((self->m_listenerMask & DDS_DATA_ON_READERS_STATUS) == 0) {
        return 1;
    }
    if (self->m_listener != NULL && self->m_listener->m_subscriberlistener.m_on_data_on_readers != NULL) {
        self->m_listener->m_subscriberlistener.m_on_data_on_readers(dr->m_parent);
    }
    __atomic_and_fetch(&self->m_base.m_statusMask, (QN_UINT16)~DDS_DATA_ON_READERS_STATUS, __ATOMIC_RELAXED);
    return 0;
}
