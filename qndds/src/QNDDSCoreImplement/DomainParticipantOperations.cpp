// Operations on a live participant: QoS, listener, publishers and
// subscribers, defaults for new children, and deleting what it holds.
#include "DomainParticipantOperations.h"

#include "ContentFilteredTopicImpl.h"
#include "DomainParticipantFactoryImpl.h"
#include "QNDDSEntitySeams.h"
#include "QNLockRank.h"
#include "QNLog.h"
#include "QNMemPoolImpl.h"
#include "DataReaderImpl.h"
#include "DataWriterImpl.h"
#include "QNSequenceImpl.h"
#include "QoSHelper.h"
#include "QNSedp.h"
#include "QNSpdp.h"
#include "QosFromProfile.h"
#include "TopicImpl.h"

// Implements the calls made on an existing participant. Most of them check their arguments, take
// m_dpRscLock, work on the participant's sets and maps and release the lock at a common exit. A
// child is created in two steps, listed first and enabled second, and is rolled back if enabling
// fails. Deletions and ignore calls open a ListenerCallScope before the lock, so that listener
// calls for other entities happen after it is released. Default QoS, profile and ignore variants
// are thin wrappers around shared templates and helpers.
#define OP_LOG QNDDS_DP_LOG

QNDDS_SEQUENCE_DEFINE_BYTES(PublisherImplSeq, PublisherImplPtr)
QNDDS_SEQUENCE_ASSIGN_DEFINE(PublisherImplSeq)
QNDDS_SEQUENCE_DEFINE_BYTES(SubscriberImplSeq, SubscriberImplPtr)
QNDDS_SEQUENCE_ASSIGN_DEFINE(SubscriberImplSeq)

DDS_ReturnCode_t DomainParticipantGetQos(DomainParticipantImpl* self, DDS_DomainParticipantQos* qos)
{
    if (self == NULL || qos == NULL) {
        OP_LOG(QNLOG_ERROR, "bad paramters: self(%08x qosList(%08x)", (unsigned)(size_t)self, (unsigned)(size_t)qos);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    QNThreadMutexAcquire(&self->m_dpRscLock);
    // Copied under the lock that DomainParticipantSetQos holds while assigning, so the caller does
    // not get a mix of old and new values.
    bool ok = DomainParticipantQosAssign(qos, &self->m_qos);
    QNThreadMutexRelease(&self->m_dpRscLock);
    if (!ok) {
        OP_LOG(QNLOG_ERROR, "DomainParticipantQosAssign failed.");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

// Runs its checks in order, and the first failure decides the return code: valid, consistent,
// changeable, accepted by discovery. After that the statistics monitor is started, stopped or
// re-timed by comparing the stored QoS with the new one. The stored QoS is replaced last, because
// that comparison needs the old values.
DDS_ReturnCode_t DomainParticipantSetQos(DomainParticipantImpl* self, const DDS_DomainParticipantQos* qos)
{
    if (self == NULL || qos == NULL) {
        OP_LOG(QNLOG_ERROR, "bad paramters: self(%08x qosList(%08x)", (unsigned)(size_t)self, (unsigned)(size_t)qos);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    QNThreadMutexAcquire(&self->m_dpRscLock);
    // The sentinel is recognised by its address, not its content; a copy of it is treated as an
    // ordinary QoS. Without a factory the built-in constant itself is applied.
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
        // Applies to an enabled participant. Before that, a valid and consistent QoS may change
        // policies that are fixed later, and discovery is not informed.
        OP_LOG(QNLOG_ERROR, "modified un-changeable DomainParticipantQos.");
        r = DDS_RETCODE_IMMUTABLE_POLICY;
    } else if (self->m_base.m_enabled == ENABLED && QNSpdpDomainParticipantUdpateQos(self->m_spdp, qos) < 0) {
        OP_LOG(QNLOG_ERROR, "QNSpdpDomainParticipantUdpateQos failed.");
        r = DDS_RETCODE_ERROR;
    } else {
        // A reference into the stored QoS, not a copy, so it shows the old settings until the
        // assignment at the end.
        const DDS_MsgStatisticsInfoQosPolicy& was = self->m_qos.message_staticstics_info_config;
        const DDS_MsgStatisticsInfoQosPolicy& now = qos->message_staticstics_info_config;
        // The new QoS is passed on, since m_qos still says disabled at this point and holds the
        // old send period.
        if (!was.enable && now.enable && DomainParticipantInitialStatisticsInfoWriter(self, qos) != 0) {
            OP_LOG(QNLOG_ERROR, "DomainParticipantInitialStatisticsInfoWriter failed.");
            r = DDS_RETCODE_ERROR;
        } else if (was.enable && !now.enable) {
            // The timer goes before the writer it feeds. A callback already waiting for the lock
            // will find its event removed and leave the writer alone.
            if (self->m_msgStatistcsInfoTimer != NULL) {
                self->m_timer->removeEvent(self->m_msgStatistcsInfoTimer, false);
            }
            if (self->m_msgStatisticsInfoPublisher != NULL) {
                if (PublisherDeleteContainedEntities(self->m_msgStatisticsInfoPublisher) != DDS_RETCODE_OK) {
                    OP_LOG(QNLOG_ERROR, "delete msgStatisticsInfo Publisher contained entities failed.");
                }
                // Deleted directly, because DomainParticipantDeletePublisher would look in
                // m_publishers, where the monitoring publisher is not listed.
                if (PublisherImplDelete(self->m_msgStatisticsInfoPublisher, false) != 0) {
                    OP_LOG(QNLOG_ERROR, "delete msgStatisticsInfo Publisher failed.");
                }
                if (self->m_msgStatisticsInfoTopic != NULL &&
                    DomainParticipantDeleteTopic(self, self->m_msgStatisticsInfoTopic) != DDS_RETCODE_OK) {
                    OP_LOG(QNLOG_ERROR, "delete msgStatisticsInfo Topic failed.");
                }
            }
            // Cleared whatever the deletions returned; the callback takes a NULL writer as nothing
            // to send, and the next switch-on fills all four fields again.
            self->m_msgStatisticsInfoPublisher = NULL;
            self->m_msgStatisticsInfoWriter = NULL;
            self->m_msgStatisticsInfoTopic = NULL;
            self->m_msgStatistcsInfoTimer = NULL;
        } else if (was.enable && now.enable && DurationCompare(&was.send_period, &now.send_period) != 0 &&
                   self->m_msgStatistcsInfoTimer != NULL) {
            // When just the period differs the writer is kept and its event re-timed: a change
            // from 1 s to 5 s passes 5000 here.
            self->m_timer->resetEventDuration(self->m_msgStatistcsInfoTimer, DurationGetMillisec(&now.send_period));
        }
        // Skipped when the monitor could not be started, so the stored QoS still says disabled and
        // a repeated call tries again.
        if (r == DDS_RETCODE_OK && !DomainParticipantQosAssign(&self->m_qos, qos)) {
            OP_LOG(QNLOG_ERROR, "DomainParticipantQosAssign failed.");
            r = DDS_RETCODE_ERROR;
        }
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
    // Stored atomically although the lock is held, because the reader status functions load both
    // fields without it. The listener goes first and the mask second, so a thread that sees the
    // new mask also sees the new listener.
    __atomic_store_n(&self->m_listener, listener, __ATOMIC_RELEASE);
    __atomic_store_n(&self->m_listenerMask, mask, __ATOMIC_RELEASE);
    QNThreadMutexRelease(&self->m_dpRscLock);
    // Waits after the lock is released: a running listener call may need the lock to finish, and
    // waiting while holding it could then block both threads. After the return the caller may
    // dispose of the old listener.
    DataReaderImplWaitRunningNotices(self, self); // none still uses the old one
    return DDS_RETCODE_OK;
}

// Expects the caller to hold m_dpRscLock, since it reads the default QoS and changes the publisher
// set without locking. The publisher it returns is listed but not enabled;
// DomainParticipantCreatePublisher does both steps under one lock. A NULL qos has to be ruled out
// by the caller.
PublisherImpl* DomainParticipantImplCreatePublisherNotEnabled(DomainParticipantImpl* self, const DDS_PublisherQos* qos,
                                                              PublisherListenerImpl* listener, DDS_StatusKindMask mask)
{
    // Swapped for the participant's current default by address, so that
    // DomainParticipantSetDefaultPublisherQos takes effect for publishers made from now on.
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
    // Compared with NOT_ENABLED rather than ENABLED, so a participant in some other state of
    // m_enabled enables its children too. When the test fails the publisher stays disabled and the
    // result is still OK, which lets the creation succeed.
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
    // Held from creation to the end of the rollback, so that DomainParticipantGetPublishers cannot
    // list a publisher that is about to be deleted again.
    QNThreadMutexAcquire(&self->m_dpRscLock);
    PublisherImpl* pub = DomainParticipantImplCreatePublisherNotEnabled(self, qos, listener, mask);
    if (pub == NULL) {
        OP_LOG(QNLOG_ERROR, "DomainParticipantImplCreatePublisherNotEnabled failed.");
    } else {
        DDS_ReturnCode_t r = DomainParticipantImplAutoEnablePublisher(self, pub);
        if (r != DDS_RETCODE_OK) {
            OP_LOG(QNLOG_ERROR, "DomainParticipantImplAutoEnablePublisher failed retCode(%d).", (int)r);
            // Taken out of the set before it is deleted, so the set holds no pointer to a dead
            // publisher.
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
    // Reads the publisher before any lock is taken, so the caller must pass one that still exists.
    // A publisher of another participant is refused here.
    if (publisher->factory != self) {
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    ListenerCallScope calls(self); // unmatch calls of this participant's other entities, once the lock goes
    QNThreadMutexAcquire(&self->m_dpRscLock);
    DDS_ReturnCode_t r = DDS_RETCODE_OK;
    // Belonging to this participant is not enough: the monitoring publishers do, but are not in
    // the set, and so cannot be deleted through this call.
    PublisherImplSet::iterator it = self->m_publishers->find(publisher);
    if (it == self->m_publishers->end()) {
        OP_LOG(QNLOG_ERROR, "find pulisher failed.");
        r = DDS_RETCODE_ALREADY_DELETED;
    } else {
        int d = PublisherImplDelete(publisher, false);
        // Codes 2 and 4 are reported as an unmet precondition, other nonzero codes as a plain
        // error. In both cases the publisher stays in the set.
        if (d == 2 || d == 4) {
            OP_LOG(QNLOG_ERROR, "Publisher does not statified delete condition.");
            r = DDS_RETCODE_PRECONDITION_NOT_MET;
        } else if (d != 0) {
            OP_LOG(QNLOG_ERROR, "cleanup Publisher failed.");
            r = DDS_RETCODE_ERROR;
        } else {
            self->m_publishers->erase(it);
            // Otherwise DomainParticipantGetAutoCreatedPublisher would keep returning the deleted
            // publisher; with NULL it makes a new one.
            if (self->m_autoCreatedPub == publisher) {
                self->m_autoCreatedPub = NULL;
            }
        }
    }
    QNThreadMutexRelease(&self->m_dpRscLock);
    return r;
}

// The counterpart of the publisher version with the same terms: the caller holds the lock and has
// ruled out a NULL qos, and the result is listed but not yet enabled.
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

// Called after the subscriber is listed; a failure makes DomainParticipantCreateSubscriber unlist
// and delete it.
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
    // The lock is taken again by callers that already hold it, such as
    // DomainParticipantGetAutoCreatedSubscriber.
    QNThreadMutexAcquire(&self->m_dpRscLock);
    SubscriberImpl* sub = DomainParticipantImplCreateSubscriberNotEnabled(self, qos, listener, mask);
    if (sub == NULL) {
        OP_LOG(QNLOG_ERROR, "DomainParticipantImplCreateSubscriberNotEnabled failed.");
    } else {
        DDS_ReturnCode_t r = DomainParticipantImplAutoEnableSubscriber(self, sub);
        if (r != DDS_RETCODE_OK) {
            OP_LOG(QNLOG_ERROR, "DomainParticipantImplAutoEnableSubscriber failed retCode(%d).", (int)r);
            // Unlisted first, so that a failing SubscriberImplDelete does not leave a half-deleted
            // subscriber in the set.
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
    // Ownership is tested without the lock, so the subscriber must still be alive when the call is
    // made.
    if (subscriber->m_owner != self) {
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    ListenerCallScope calls(self); // unmatch calls of this participant's other entities, once the lock goes
    QNThreadMutexAcquire(&self->m_dpRscLock);
    DDS_ReturnCode_t r = DDS_RETCODE_OK;
    SubscriberImplSet::iterator it = self->m_subscribers->find(subscriber);
    if (it == self->m_subscribers->end()) {
        OP_LOG(QNLOG_ERROR, "find Subscriber failed.");
        // An unlisted subscriber is answered with BAD_PARAMETER, whereas the publisher call
        // answers ALREADY_DELETED; callers that treat both alike have to expect two codes.
        r = DDS_RETCODE_BAD_PARAMETER;
    } else if (SubscriberImplContainedEntities(subscriber) > 0) {
        // The contents are counted before the deletion is tried, so a subscriber that still has
        // any is left exactly as it was.
        r = DDS_RETCODE_PRECONDITION_NOT_MET;
    } else if (SubscriberImplDelete(subscriber) != 0) {
        // Kept listed: a subscriber whose clean-up failed is still reachable.
        OP_LOG(QNLOG_ERROR, "cleanup Subscriber failed.");
        r = DDS_RETCODE_ERROR;
    } else {
        self->m_subscribers->erase(it);
        // Forgets the implicit subscriber with its object, so the next request for it creates a
        // fresh one.
        if (self->m_autoCreatedSub == subscriber) {
            self->m_autoCreatedSub = NULL;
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
    // Test and creation share one hold of the lock, so two threads asking at once get the same
    // publisher. A failed creation leaves NULL, which is returned, and the next call tries again.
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
    // Also NULL after the earlier implicit subscriber was deleted, by itself or with all contained
    // entities, in which case a new one is made here.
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
    // Comes before any use of stored, which the callers pass as NULL when self is NULL.
    if (self == NULL || qos == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    QNThreadMutexAcquire(&self->m_dpRscLock);
    DDS_ReturnCode_t r = DDS_RETCODE_OK;
    // Compared by address and ahead of the checks, so the sentinel resets the default instead of
    // being copied. A QoS refused by the checks below leaves the stored one as it was.
    if (qos == sentinel) {
        // The old value is destroyed before the fields are set up again, so that what it held is
        // released and not overwritten.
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

// Reads a stored default under the same lock the setter writes it with. The outcome is kept in ok
// so that logging and returning happen after the release.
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
    // The member's address is formed just for a participant that exists; the NULL case is turned
    // into BAD_PARAMETER by setDefault. The new value is used where
    // DomainParticipantImplCreatePublisherNotEnabled meets the sentinel.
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
    // Picked up by DomainParticipantImplCreateSubscriberNotEnabled when a creation passes
    // DDS_SUBSCRIBER_QOS_DEFAULT.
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

// In RTPS the top two bits of the entity kind tell who defined an entity, and 00 means the user. A
// kind of 0x02 gives 0 and counts as a user topic; 0xC2 gives 0xC0 and 0x42 gives 0x40, and
// neither does.
static bool isUserTopic(const TopicImpl* t)
{
    return (t->m_guid.m_entityId.entityKind & 0xC0) == 0;
}

static DDS_ReturnCode_t deleteContained(DomainParticipantImpl* self);

// The readers' listener calls end first (or the call is refused).
DDS_ReturnCode_t DomainParticipantDeleteContainedEntities(DomainParticipantImpl* self)
{
    if (self == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // When closing is refused the call ends before anything is deleted, and without the reopening
    // below.
    DDS_ReturnCode_t r = DataReaderImplCloseNotices(self, NULL, NULL);
    if (r != DDS_RETCODE_OK) {
        return r;
    }
    r = deleteContained(self);
    // Runs whatever deleteContained returned, because entities that could not be deleted live on
    // and their listener calls must be let through again.
    DataReaderImplOpenNotices(self, self);
    return r;
}

// Sweeps subscribers, publishers, content filtered topics and then topics, which come last because
// a topic still in use is skipped. An entity that refuses stays listed and the sweep goes on with
// the next, so one call deletes as much as it can. The result is then PRECONDITION_NOT_MET, and
// the caller can repeat the call once the obstacle is gone.
static DDS_ReturnCode_t deleteContained(DomainParticipantImpl* self)
{
    // Taken before the lock, so that the unmatch calls the deletions raise
    // are recorded (and, the participant's calls being closed, dropped)
    // rather than made under it.
    ListenerCallScope calls(self);
    QNThreadMutexAcquire(&self->m_dpRscLock);
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    SubscriberImplSet::iterator si = self->m_subscribers->begin();
    while (si != self->m_subscribers->end()) {
        SubscriberImpl* sub = *si;
        if (SubscriberDeleteContainedEntities(sub) == DDS_RETCODE_PRECONDITION_NOT_MET) {
            result = DDS_RETCODE_PRECONDITION_NOT_MET;
            // The iterator has to move on by hand here; on the deleting path it is advanced by
            // erase.
            ++si;
            continue;
        }
        // Saved now because the clean-up function runs after the subscriber has been deleted.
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
    // The implicit subscriber may be among those kept above, so its pointer is cleared only when
    // the set no longer lists it.
    if (self->m_autoCreatedSub != NULL &&
        self->m_subscribers->find(self->m_autoCreatedSub) == self->m_subscribers->end()) {
        self->m_autoCreatedSub = NULL;
    }
    PublisherImplSet::iterator pi = self->m_publishers->begin();
    while (pi != self->m_publishers->end()) {
        PublisherImpl* pub = *pi;
        // Fetched before the deletion for the same reason as with the subscribers.
        void* user = pub->entity.m_userObject;
        EntityCleanUpFunc clean = pub->entity.m_cleanUpFunc;
        DDS_ReturnCode_t r = PublisherDeleteContainedEntities(pub);
        if (r == DDS_RETCODE_PRECONDITION_NOT_MET) {
            result = DDS_RETCODE_PRECONDITION_NOT_MET;
            ++pi;
            continue;
        }
        if (r != DDS_RETCODE_OK) {
            // Writers it could not delete keep it listed: dropping it would leak them.
            OP_LOG(QNLOG_ERROR, "cleanup Publisher failed (%d).", (int)r);
            result = DDS_RETCODE_PRECONDITION_NOT_MET;
            ++pi;
            continue;
        }
        int d = PublisherImplDelete(pub, true);
        if (d != 0) {
            OP_LOG(QNLOG_ERROR, "delete Publisher failed (%d).", d);
        }
        if (d == 3 || d == 4) {
            // Refused untouched while another thread waits for acknowledgements, or under the
            // caller's hold of its lock: still live, so still listed.
            result = DDS_RETCODE_PRECONDITION_NOT_MET;
            ++pi;
            continue;
        }
        if (clean != NULL) {
            clean(user);
        }
        // Unlike a subscriber, a publisher leaves the set after its deletion was accepted, since a
        // refusal has to keep it listed.
        pi = self->m_publishers->erase(pi);
    }
    if (self->m_autoCreatedPub != NULL && self->m_publishers->find(self->m_autoCreatedPub) == self->m_publishers->end()) {
        self->m_autoCreatedPub = NULL;
    }
    DDS_ReturnCode_t cfts = DomainParticipantImplDeleteContentFilteredTopics(self);
    // An ERROR ends the sweep before the topics are touched. Another failure becomes the result
    // and the topics are still tried.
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
        // Builtin and vendor topics are passed over and do not affect the result.
        if (!isUserTopic(t)) {
            ++ti;
            continue;
        }
        // A topic with no attached object and a reference count of 1 is deleted; one attached
        // object or a count of 2 keeps it.
        if (t->m_attachedObjCount > 0 || t->m_refCount > 1) {
            result = DDS_RETCODE_PRECONDITION_NOT_MET;
            ++ti;
            continue;
        }
        // The registered type keeps the handles of its topics, and this one must go before the
        // topic does. The type may already be missing from the map, hence the test.
        RegisteredTypeMap::iterator type = self->m_typeInfo->find(t->m_description.m_typeName);
        if (type != self->m_typeInfo->end()) {
            type->second->m_relatedTopicIds->erase(t->m_base.m_handle);
        }
        // A failure is logged and the topic is deleted all the same; the message needs the topic's
        // names, so it is written while the topic exists.
        if (QNSedpRemoveTopic(self->m_sedp, t) < 0) {
            OP_LOG(QNLOG_ERROR, "remove Topic(%s, %s)info from sedp failed.", t->m_description.m_topicName,
                   t->m_description.m_typeName);
        }
        if (t->m_base.m_cleanUpFunc != NULL) {
            // Here the clean-up function runs while the topic still exists, whereas for
            // subscribers and publishers it runs after the deletion.
            t->m_base.m_cleanUpFunc(t->m_base.m_userObject);
        }
        // The entry leaves the map before the topic is destroyed, and erase supplies the next
        // position.
        ti = self->m_topics->erase(ti);
        TopicImplDestroy(t);
    }
    QNThreadMutexRelease(&self->m_dpRscLock);
    return result;
}

// A builtin discovery reader with samples on loan holds the participant back.
static bool discoveryLoansOut(const DomainParticipantImpl* self)
{
    // Reads the discovery readers without locking; DomainParticipantImplContainedEntitiesNum calls
    // it with the participant's lock held.
    const QNSedp* sedp = self->m_sedp;
    if (sedp == NULL) {
        return false;
    }
    const DataReaderImpl* readers[] = {sedp->m_partReader, sedp->m_pubReader, sedp->m_subReader};
    for (const DataReaderImpl* r : readers) {
        if (r != NULL && r->m_loanedNum > 0) {
            return true;
        }
    }
    return false;
}

QN_INT32 DomainParticipantImplContainedEntitiesNum(DomainParticipantImpl* self)
{
    QNThreadMutexAcquire(&self->m_dpRscLock);
    if (discoveryLoansOut(self)) {
        QNThreadMutexRelease(&self->m_dpRscLock);
        // A loan is reported as the largest signed 32-bit count, so a caller that tests for zero
        // sees the participant as still in use.
        return 2147483647;
    }
    // Two publishers, one subscriber, no filtered topic and one user topic among several builtin
    // ones give 2 + 1 + 0 + 1 = 4. The monitoring publishers are not in the set and so do not
    // count.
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
    // The arguments are not examined, so even NULL gets this answer.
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
    // Demands exactly ENABLED; the output is left untouched otherwise.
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

// The participant's own discovery endpoints are not the application's: their
// statuses stop below its listener.
static bool isBuiltinEndpoint(const EntityId_t& id)
{
    // Both top bits have to be set: 0xC2 is builtin, but a vendor kind such as 0x42 is not and can
    // still reach the participant's listener.
    return (id.entityKind & 0xC0) == 0xC0;
}

// Returns -1 when the participant does not take the status, because its mask lacks the kind or the
// endpoint is builtin, and 0 when it does. A mask with the bit set but a NULL listener also gives
// 0: the status is taken and nothing is called.
int DomainParticipantImplInfoDataWriterPlainStatus(DomainParticipantImpl* self, DataWriterImpl* dw,
                                                   DDS_StatusKind kind)
{
    if (self == NULL || (self->m_listenerMask & (QN_UINT32)kind) == 0 || isBuiltinEndpoint(dw->guid.m_entityId)) {
        return -1;
    }
    if (self->m_listener != NULL) {
        DataWriterListenerImplCall(&self->m_listener->m_publisherlistener.m_datawriterlistener, dw, kind);
    }
    return 0;
}

// Also called by a reader's deferred call with no lock held: the listener
// fields are read once.
int DomainParticipantImplInfoDataReaderPlainStatus(DomainParticipantImpl* self, DataReaderImpl* dr,
                                                   DDS_StatusKind kind)
{
    // The mask is loaded before the listener, the reverse of the order in which
    // DomainParticipantSetListener stores them. Whoever sees a new mask therefore finds a listener
    // at least as new.
    if (self == NULL || (__atomic_load_n(&self->m_listenerMask, __ATOMIC_ACQUIRE) & (QN_UINT32)kind) == 0 ||
        isBuiltinEndpoint(dr->m_guid.m_entityId)) {
        return -1;
    }
    DomainParticipantListenerImpl* l = __atomic_load_n(&self->m_listener, __ATOMIC_ACQUIRE);
    if (l != NULL && DataReaderListenerImplCall(&l->m_subscriberlistener.m_datareaderlistener, dr, kind) &&
        kind == DDS_DATA_AVAILABLE_STATUS) {
        // Once the data-available call was made, the data-on-readers flag that
        // DomainParticipantImplDataOnDataReader raises on the participant is taken back as well.
        __atomic_and_fetch(&self->m_base.m_statusMask, (QN_UINT16)~DDS_DATA_ON_READERS_STATUS, __ATOMIC_RELAXED);
    }
    // Clears just the bit of this status: 0x0600 with kind 0x0400 leaves 0x0200. Done atomically,
    // as other threads may change other bits of the same mask without a lock.
    __atomic_and_fetch(&dr->m_base.m_statusMask, (QN_UINT16)~(QN_UINT32)kind, __ATOMIC_RELAXED);
    return 0;
}

// Returns 0 when the participant's mask selects the data-on-readers status and 1 when it does not
// or the reader is builtin, so the caller can tell whether the arrival was taken here.
int DomainParticipantImplDataOnDataReader(DomainParticipantImpl* self, DataReaderImpl* dr)
{
    if (isBuiltinEndpoint(dr->m_guid.m_entityId)) {
        return 1;
    }
    // Flag and status condition are set before the mask is looked at, so the status shows on the
    // participant even if no listener is interested.
    __atomic_or_fetch(&self->m_base.m_statusMask, (QN_UINT16)DDS_DATA_ON_READERS_STATUS, __ATOMIC_RELAXED);
    StatusConditionImplSetStatus(&self->m_base.m_statusCondition, DDS_DATA_ON_READERS_STATUS);
    if ((__atomic_load_n(&self->m_listenerMask, __ATOMIC_ACQUIRE) & DDS_DATA_ON_READERS_STATUS) == 0) {
        return 1;
    }
    DomainParticipantListenerImpl* l = __atomic_load_n(&self->m_listener, __ATOMIC_ACQUIRE);
    if (l != NULL && l->m_subscriberlistener.m_on_data_on_readers != NULL) {
        // The listener is application code that may call back into the library and take locks, so
        // the check for held locks sits directly before the call.
        QNLockCheckNoneHeld("a data-on-readers listener");
        l->m_subscriberlistener.m_on_data_on_readers(dr->m_parent);
    }
    // Reached whenever the mask selects the status, also with no function to call, so the flag
    // does not stay raised.
    __atomic_and_fetch(&self->m_base.m_statusMask, (QN_UINT16)~DDS_DATA_ON_READERS_STATUS, __ATOMIC_RELAXED);
    return 0;
}

// Lists a set into a sequence: grown when it owns its buffer, else refused when short.
template <class Set, class Seq, class T>
static DDS_ReturnCode_t listInto(const Set* set, Seq* seq, DDS_ULong (*getMax)(const Seq*),
                                 DDS_Boolean (*owns)(const Seq*), DDS_Boolean (*setMax)(Seq*, DDS_ULong),
                                 DDS_Boolean (*setLen)(Seq*, DDS_ULong), T* (*ref)(const Seq*, DDS_ULong),
                                 const char* shortText, const char* growText)
{
    // The size must still hold when the copying loop ends, so the caller keeps the participant's
    // lock for the whole call.
    const DDS_ULong n = (DDS_ULong)set->size();
    const DDS_ULong max = getMax(seq);
    if (max < n) {
        if (!owns(seq)) {
            // shortText is used as a format that takes two ints, and growText further down as one
            // that takes an unsigned; texts passed by callers have to match. Five entities and a
            // borrowed buffer for three end here, with the sequence unchanged.
            OP_LOG(QNLOG_ERROR, shortText, (int)n, (int)max);
            return DDS_RETCODE_OUT_OF_RESOURCES;
        }
        if (!setMax(seq, n)) {
            OP_LOG(QNLOG_ERROR, growText, (unsigned)n);
            return DDS_RETCODE_OUT_OF_RESOURCES;
        }
    }
    // Set on every successful call, so a longer earlier list is cut to the present size and an
    // empty set gives an empty sequence.
    setLen(seq, n);
    DDS_ULong i = 0;
    for (typename Set::const_iterator it = set->begin(); it != set->end(); ++it) {
        *ref(seq, i++) = *it;
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DomainParticipantGetPublishers(DomainParticipantImpl* self, PublisherImplSeq* publishers)
{
    if (self == NULL || publishers == NULL) {
        OP_LOG(QNLOG_ERROR, "bad parameters: self(%08x) publishers(%08x)", (unsigned)(size_t)self,
               (unsigned)(size_t)publishers);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Guards the set during the listing, not the publishers afterwards: the sequence receives
    // pointers, and another thread may delete a publisher once the lock is released.
    QNThreadMutexAcquire(&self->m_dpRscLock);
    DDS_ReturnCode_t r = listInto(self->m_publishers, publishers, PublisherImplSeq_get_maximum,
                                  PublisherImplSeq_has_ownership, PublisherImplSeq_set_maximum,
                                  PublisherImplSeq_set_length, PublisherImplSeq_get_reference,
                                  "publishers maxlen is not enough(%d, %d).", "PublisherImplSeq_set_maximum failed(%u).");
    QNThreadMutexRelease(&self->m_dpRscLock);
    return r;
}

DDS_ReturnCode_t DomainParticipantGetSubscribers(DomainParticipantImpl* self, SubscriberImplSeq* subscribers)
{
    if (self == NULL || subscribers == NULL) {
        OP_LOG(QNLOG_ERROR, "bad parameters: self(%08x) subscribers(%08x)", (unsigned)(size_t)self,
               (unsigned)(size_t)subscribers);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    QNThreadMutexAcquire(&self->m_dpRscLock);
    DDS_ReturnCode_t r = listInto(self->m_subscribers, subscribers, SubscriberImplSeq_get_maximum,
                                  SubscriberImplSeq_has_ownership, SubscriberImplSeq_set_maximum,
                                  SubscriberImplSeq_set_length, SubscriberImplSeq_get_reference,
                                  "subscribers maxlen is not enough(%d, %d).", "SubscriberImplSeq_set_maximum(%u) failed.");
    QNThreadMutexRelease(&self->m_dpRscLock);
    return r;
}

DDS_Boolean DomainParticipantContainsEntity(DomainParticipantImpl* self, const DDS_InstanceHandle_t* handle)
{
    if (self == NULL || handle == NULL) {
        return false;
    }
    QNThreadMutexAcquire(&self->m_dpRscLock);
    // Topics are keyed by handle and found directly, builtin ones included. Publishers and
    // subscribers have to be walked, comparing the handle of each and then asking it about its own
    // contents; a hit ends the search.
    bool found = self->m_topics->find(*handle) != self->m_topics->end();
    for (PublisherImplSet::iterator it = self->m_publishers->begin(); !found && it != self->m_publishers->end(); ++it) {
        found = (*it)->entity.m_handle == *handle || PublisherContainsEntity(*it, handle);
    }
    for (SubscriberImplSet::iterator it = self->m_subscribers->begin(); !found && it != self->m_subscribers->end();
         ++it) {
        found = (*it)->m_base.m_handle == *handle || SubscriberImplContainsEntity(*it, handle);
    }
    QNThreadMutexRelease(&self->m_dpRscLock);
    return found;
}

DDS_ReturnCode_t DomainParticipantAssertLiveliness(DomainParticipantImpl* self)
{
    if (self == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    QNThreadMutexAcquire(&self->m_dpRscLock);
    DDS_ReturnCode_t r = DDS_RETCODE_OK;
    if (self->m_base.m_enabled != ENABLED) {
        r = DDS_RETCODE_NOT_ENABLED;
    } else if (QNSedpSendManualByParticipantLiveliness(self->m_sedp) < 0) {
        r = DDS_RETCODE_ERROR;
    } else {
        // Done after the participant-wide message went out, so a failed send returns an error with
        // no publisher asserted.
        for (PublisherImplSet::iterator it = self->m_publishers->begin(); it != self->m_publishers->end(); ++it) {
            PublisherInfoLivelinessAssert(*it);
        }
    }
    QNThreadMutexRelease(&self->m_dpRscLock);
    return r;
}

SubscriberImpl* DomainParticipantGetBuiltinSubscriber(DomainParticipantImpl* self)
{
    // The builtin subscriber belongs to discovery, so there is none to return while m_sedp is
    // NULL.
    return self == NULL || self->m_sedp == NULL ? NULL : self->m_sedp->m_builtinSub;
}

// The profile variants: a temporary QoS from the factory's repository, then
// the plain operation with it.
template <class Q>
static DDS_ReturnCode_t setWithProfile(DomainParticipantImpl* self, const char* library, const char* profile,
                                       const char* qosName, DDS_ReturnCode_t (*set)(DomainParticipantImpl*, const Q*))
{
    // Tested here and not left to the operation, because m_factory is read before it is called.
    if (self == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // This QoS ends with the function, so the operation must copy what it keeps, as
    // DomainParticipantSetQos and setDefault do. Its address is not that of a default sentinel, so
    // it passes the normal checks.
    QosFromProfile<Q> q(self->m_factory, library, profile, qosName);
    return q.ok() ? set(self, q.qos()) : DDS_RETCODE_ERROR;
}

DDS_ReturnCode_t DomainParticipantSetQosWithProfile(DomainParticipantImpl* self, const char* library,
                                                    const char* profile, const char* qosName)
{
    // A profile cannot get round the rules for an enabled participant: changing a fixed policy
    // this way is still refused.
    return setWithProfile(self, library, profile, qosName, DomainParticipantSetQos);
}

DDS_ReturnCode_t DomainParticipantSetDefaultTopicQosWithProfile(DomainParticipantImpl* self, const char* library,
                                                                const char* profile, const char* qosName)
{
    return setWithProfile(self, library, profile, qosName, DomainParticipantSetDefaultTopicQos);
}

DDS_ReturnCode_t DomainParticipantSetDefaultPublisherQosWithProfile(DomainParticipantImpl* self, const char* library,
                                                                    const char* profile, const char* qosName)
{
    return setWithProfile(self, library, profile, qosName, DomainParticipantSetDefaultPublisherQos);
}

DDS_ReturnCode_t DomainParticipantSetDefaultSubscriberQosWithProfile(DomainParticipantImpl* self, const char* library,
                                                                     const char* profile, const char* qosName)
{
    return setWithProfile(self, library, profile, qosName, DomainParticipantSetDefaultSubscriberQos);
}

TopicImpl* DomainParticipantCreateTopicWithQosProfile(DomainParticipantImpl* self, const char* topicName,
                                                      const char* typeName, const char* library, const char* profile,
                                                      const char* qosName, TopicListenerImpl* listener,
                                                      DDS_StatusKindMask mask)
{
    if (self == NULL) {
        return NULL;
    }
    // If the profile cannot be loaded the result is NULL and no creation is attempted, so NULL
    // alone does not tell which of the two failed.
    QosFromProfile<DDS_TopicQos> q(self->m_factory, library, profile, qosName);
    return q.ok() ? DomainParticipantCreateTopic(self, topicName, typeName, q.qos(), listener, mask) : NULL;
}

PublisherImpl* DomainParticipantCreatePublisherWithQosProfile(DomainParticipantImpl* self, const char* library,
                                                              const char* profile, const char* qosName,
                                                              PublisherListenerImpl* listener, DDS_StatusKindMask mask)
{
    if (self == NULL) {
        return NULL;
    }
    // Kept in a local variable so that the QoS stays alive until the publisher has been created
    // from it.
    QosFromProfile<DDS_PublisherQos> q(self->m_factory, library, profile, qosName);
    return q.ok() ? DomainParticipantCreatePublisher(self, q.qos(), listener, mask) : NULL;
}

SubscriberImpl* DomainParticipantCreateSubscriberWithQosProfile(DomainParticipantImpl* self, const char* library,
                                                                const char* profile, const char* qosName,
                                                                SubscriberListenerImpl* listener,
                                                                DDS_StatusKindMask mask)
{
    if (self == NULL) {
        return NULL;
    }
    // Loaded before the participant's lock is taken; the lock is then held just for the creation.
    QosFromProfile<DDS_SubscriberQos> q(self->m_factory, library, profile, qosName);
    return q.ok() ? DomainParticipantCreateSubscriber(self, q.qos(), listener, mask) : NULL;
}

// The three ignore operations share their checks; `fits` tests the handle's entity id.
static DDS_ReturnCode_t ignoreRemote(DomainParticipantImpl* self, const DDS_InstanceHandle_t* handle,
                                     bool (*fits)(const EntityId_t*), QN_INT32 (*ignore)(DomainParticipantImpl*, const GUID_t*),
                                     const char* failText)
{
    if (self == NULL || handle == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    ListenerCallScope calls(self); // the unmatch calls of the ignored endpoints, once the lock goes
    QNThreadMutexAcquire(&self->m_dpRscLock);
    // The state is tested before the handle, so a participant that is not enabled answers
    // NOT_ENABLED even for a bad handle.
    if (self->m_base.m_enabled != ENABLED) {
        QNThreadMutexRelease(&self->m_dpRscLock);
        OP_LOG(QNLOG_ERROR, "DomainParticipant not enabled operater not support.");
        return DDS_RETCODE_NOT_ENABLED;
    }
    GUID_t guid;
    GUIDFromDDS_InstanceHandle(&guid, handle);
    // The conversion above does not look at the valid flag; the GUID is used further only after
    // both tests pass.
    if (!handle->valid || !fits(&guid.m_entityId)) {
        QNThreadMutexRelease(&self->m_dpRscLock);
        OP_LOG(QNLOG_ERROR, "parameter handle is invalid.");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Zero and positive results count as success; a negative one is turned into an error after the
    // lock is released.
    QN_INT32 r = ignore(self, &guid);
    QNThreadMutexRelease(&self->m_dpRscLock);
    if (r < 0) {
        OP_LOG(QNLOG_ERROR, "%s", failText);
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

// The whole entity id has to match, so the handle of a writer or reader is not accepted in place
// of its participant's.
static bool isParticipantId(const EntityId_t* id)
{
    return memcmp(id, &ENTITYID_PARTICIPANT, sizeof(EntityId_t)) == 0;
}

DDS_ReturnCode_t DomainParticipantIgnoreParticipant(DomainParticipantImpl* self, const DDS_InstanceHandle_t* handle)
{
    // Just the prefix is handed to discovery: it is shared by all entities of a participant and so
    // identifies it.
    return ignoreRemote(
        self, handle, isParticipantId,
        [](DomainParticipantImpl* dp, const GUID_t* g) { return QNSpdpIgnoreDomainParticipant(dp->m_spdp, &g->m_prefix); },
        "Spdp ignore DomainParticipant failed.");
}

DDS_ReturnCode_t DomainParticipantIgnorePublication(DomainParticipantImpl* self, const DDS_InstanceHandle_t* handle)
{
    // The lambdas must stay without captures, since ignoreRemote takes plain function pointers;
    // what they need comes in through their parameters.
    return ignoreRemote(
        self, handle, [](const EntityId_t* id) { return (bool)EntityIdIsWriter(id); },
        [](DomainParticipantImpl* dp, const GUID_t* g) { return QNSedpIgnoreDataWriter(dp->m_sedp, g); },
        "Sedp ignore DataWriter failed.");
}

DDS_ReturnCode_t DomainParticipantIgnoreSubscription(DomainParticipantImpl* self, const DDS_InstanceHandle_t* handle)
{
    // With the reader test in place, a writer's handle ends as BAD_PARAMETER and does not reach
    // discovery.
    return ignoreRemote(
        self, handle, [](const EntityId_t* id) { return (bool)EntityIdIsReader(id); },
        [](DomainParticipantImpl* dp, const GUID_t* g) { return QNSedpIgnoreDataReader(dp->m_sedp, g); },
        "Sedp ignore DataReder failed.");
}

DDS_ReturnCode_t DomainParticipantGetDiscoveredParticipants(DomainParticipantImpl* self,
                                                            DDS_InstanceHandleSeq* handles)
{
    if (self == NULL || handles == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    QNThreadMutexAcquire(&self->m_dpRscLock);
    DDS_ReturnCode_t r = DDS_RETCODE_OK;
    // Discovered participants can be listed once this one is enabled; before that the sequence is
    // not touched.
    if (self->m_base.m_enabled != ENABLED) {
        r = DDS_RETCODE_NOT_ENABLED;
    } else if (QNSpdpGetDiscoveredHandles(self->m_spdp, handles) != 0) {
        OP_LOG(QNLOG_ERROR, "get discovered participant failed.");
        r = DDS_RETCODE_ERROR;
    }
    QNThreadMutexRelease(&self->m_dpRscLock);
    return r;
}

DDS_ReturnCode_t DomainParticipantGetDiscoveredParticipantData(DomainParticipantImpl* self,
                                                               DDS_ParticipantBuiltinTopicData* data,
                                                               const DDS_InstanceHandle_t* handle)
{
    if (self == NULL || data == NULL || handle == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    QNThreadMutexAcquire(&self->m_dpRscLock);
    DDS_ReturnCode_t r = DDS_RETCODE_OK;
    GUID_t guid;
    GUIDFromDDS_InstanceHandle(&guid, handle);
    // Filled in inside the condition chain below, so the search runs only for an enabled
    // participant and a handle that names a participant.
    DiscoveryDPInfo* info = NULL;
    if (self->m_base.m_enabled != ENABLED) {
        OP_LOG(QNLOG_ERROR, "DomainParticipant not enabled operater not support.");
        r = DDS_RETCODE_NOT_ENABLED;
    } else if (!handle->valid || !isParticipantId(&guid.m_entityId)) {
        OP_LOG(QNLOG_ERROR, "parameter handle is invalid.");
        // An unsuitable handle gives PRECONDITION_NOT_MET here, the same code as an unknown
        // participant, while the ignore calls answer BAD_PARAMETER.
        r = DDS_RETCODE_PRECONDITION_NOT_MET;
    } else if ((info = QNSpdpFindDiscoveredDPInfo(self->m_spdp, &guid.m_prefix)) == NULL) {
        OP_LOG(QNLOG_ERROR, "can not find correlated Participant with parameter handle.");
        r = DDS_RETCODE_PRECONDITION_NOT_MET;
    } else {
        // Refers into discovery's own record, so it is used and copied from while the lock is
        // held.
        const DDS_ParticipantBuiltinTopicData& src = info->m_pData.m_dcpsData;
        if (DDS_CharSeq_copy(&data->user_data.value, &src.user_data.value) == NULL) {
            OP_LOG(QNLOG_ERROR, "copy user_data failed.");
            r = DDS_RETCODE_ERROR;
        } else if (DDS_PropertyListCopy(&data->property_list, &src.property_list) != 0) {
            // The user data has already been replaced when this fails, so the output is not to be
            // used after an error.
            OP_LOG(QNLOG_ERROR, "copy property_list failed.");
            r = DDS_RETCODE_ERROR;
        } else {
            // The domain id is this participant's own, and the key is taken from the leading bytes
            // of the caller's handle; neither comes from the discovered record.
            data->domain_id = self->m_domainId;
            memcpy(data->key.value, handle->value, sizeof(data->key.value));
        }
    }
    QNThreadMutexRelease(&self->m_dpRscLock);
    return r;
}

DDS_ReturnCode_t DomainParticipantGetDiscoveredTopics(DomainParticipantImpl* self, DDS_InstanceHandleSeq* handles)
{
    if (self == NULL || handles == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    QNThreadMutexAcquire(&self->m_dpRscLock);
    DDS_ReturnCode_t r = DDS_RETCODE_OK;
    // There is no test for an enabled participant: without discovery or its topic map n is 0, and
    // the call succeeds with an empty list.
    const DiscoveredTopicDataMap* topics = self->m_sedp == NULL ? NULL : self->m_sedp->m_discoveredTopicInfos;
    const DDS_ULong n = topics == NULL ? 0 : (DDS_ULong)topics->size();
    const DDS_ULong max = DDS_InstanceHandleSeq_get_maximum(handles);
    // The same rule as in listInto: four topics and room for two are refused for a borrowed
    // buffer, while an owned one is enlarged first.
    if (max < n && !DDS_InstanceHandleSeq_has_ownership(handles)) {
        r = DDS_RETCODE_OUT_OF_RESOURCES;
    } else if (max < n && !DDS_InstanceHandleSeq_set_maximum(handles, n)) {
        OP_LOG(QNLOG_ERROR, "set handles maximum(maximun: %d) failed.", (int)n);
        r = DDS_RETCODE_OUT_OF_RESOURCES;
    } else {
        DDS_InstanceHandleSeq_set_length(handles, n);
        DDS_ULong i = 0;
        // The empty iterator is a placeholder for a missing map. The loop condition tests topics
        // first, so the placeholder is neither compared nor read.
        for (DiscoveredTopicDataMap::const_iterator it = topics == NULL ? DiscoveredTopicDataMap::const_iterator()
                                                                        : topics->begin();
             topics != NULL && it != topics->end(); ++it) {
            // The handle is made from the map's key, which DomainParticipantGetDiscoveredTopicData
            // turns back into a GUID to find the entry.
            GUIDToDDS_InstanceHandle(&it->first, DDS_InstanceHandleSeq_get_reference(handles, i++));
        }
    }
    QNThreadMutexRelease(&self->m_dpRscLock);
    return r;
}

DDS_ReturnCode_t DomainParticipantGetDiscoveredTopicData(DomainParticipantImpl* self, DDS_TopicBuiltinTopicData* data,
                                                         const DDS_InstanceHandle_t* handle)
{
    if (self == NULL || data == NULL || handle == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    QNThreadMutexAcquire(&self->m_dpRscLock);
    DDS_ReturnCode_t r = DDS_RETCODE_OK;
    GUID_t guid;
    GUIDFromDDS_InstanceHandle(&guid, handle);
    DiscoveredTopicDataMap* topics = self->m_sedp == NULL ? NULL : self->m_sedp->m_discoveredTopicInfos;
    DiscoveredTopicDataMap::iterator it;
    // The map is tested before the search, and the iterator set here is what the copy below reads.
    // A handle that is not in the map gives BAD_PARAMETER; its valid flag plays no part.
    if (topics == NULL || (it = topics->find(guid)) == topics->end()) {
        r = DDS_RETCODE_BAD_PARAMETER;
    } else if (DDS_TopicBuiltinTopicDataCopy(data, it->second) != 0) {
        OP_LOG(QNLOG_ERROR, "copy TopicBuiltinTopicData failed.");
        r = DDS_RETCODE_ERROR;
    }
    QNThreadMutexRelease(&self->m_dpRscLock);
    return r;
}
