/*
 * Lays out the record behind a DDS subscriber and declares the functions that work on it, each
 * taking the record as a plain pointer argument instead of being a member. Functions marked
 * QNDDS_API are the calls offered to users; the unmarked ones serve the participant, the readers
 * and the timer. Readers are created, found, listed and deleted through the subscriber, and a
 * status that a reader's own listener leaves comes back here to be passed upwards.
 */
#ifndef QNDDS_SUBSCRIBERIMPL_H
#define QNDDS_SUBSCRIBERIMPL_H
/* The subscriber: the data readers of one participant that share a
 * subscriber QoS, with the pool handed to its readers. Lock order: the
 * participant's m_dpRscLock, then m_subRscLock, then a reader's store lock.
 * m_subRscLock guards the reader set, the QoS and what is subscriber-wide;
 * each reader's store has a lock of its own. */
#include "DataReaderQos.h"
#include "DomainParticipantImpl.h"
#include "EntityImpl.h"
#include "ListenerImpl.h"
#include "QNContainerInstances.h"
#include "QNThreadMutex.h"
#include "SubscriberQos.h"

/* The sequence macros take the element type as a single name, so the pointer type gets one. The
   sequence therefore holds pointers to readers and not the readers themselves. */
typedef DataReaderImpl* DataReaderImplPtr;
QNDDS_SEQUENCE_PLAIN_RECORD(DataReaderImplSeq, DataReaderImplPtr)
QNDDS_BEGIN_C
QNDDS_SEQUENCE_OPS(DataReaderImplSeq, DataReaderImplPtr)
QNDDS_END_C

struct TopicDescriptionImpl;

/* The members are open to all code that includes this header, so the compiler enforces none of the
   locking; whoever touches the reader set or the QoS has to hold m_subRscLock. */
struct SubscriberImpl {
    EntityImpl m_base;
    DDS_SubscriberQos m_qos;
    /* Policies for readers, kept apart from m_qos, which holds the subscriber's own. */
    DDS_DataReaderQos m_defaultReaderQos;
    SubscriberListenerImpl* m_listener;
    /* Bit mask of the status kinds meant for m_listener; other kinds are left for the participant. */
    DDS_StatusKindMask m_listenerMask;
    /* Code that already holds m_subRscLock must not take this participant's m_dpRscLock, since
       that reverses the lock order; take the participant's lock first. */
    DomainParticipantImpl* m_owner;
    DataReaderImplSet* m_datareaders;
    QNMemPool* m_memPool;
    /* A reader's store lock may be taken while this one is held. The opposite nesting can deadlock
       against a thread that goes the documented way. */
    QNThreadMutex m_subRscLock;
    /* Recorded listener calls of its readers not yet ended (DataReaderImplNotify.cpp). */
    QN_UINT32 m_noticesPending;
};

QNDDS_BEGIN_C
SubscriberImpl* SubscriberImplNew(DomainParticipantImpl* owner, const DDS_SubscriberQos* qos,
                                  SubscriberListenerImpl* listener, DDS_StatusKindMask mask);
QNDDS_API DDS_ReturnCode_t SubscriberEnable(SubscriberImpl* self);
int SubscriberImplDelete(SubscriberImpl* self);
int SubscriberImplCleanup(SubscriberImpl* sub);
/* Has the parameters of a timer callback, so the subscriber must be reached through the event and
   not through a self argument. */
int SubscriberInfoDeleteSubscriber(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event);
QN_UINT32 SubscriberImplContainedEntities(SubscriberImpl* sub);

/* A reader status (DATA_AVAILABLE included) its own listener did not take:
 * to the subscriber's listener, else the participant's; 0. */
int SubscriberImplInfoDataReaderPlainStatus(SubscriberImpl* self, DataReaderImpl* dr, DDS_StatusKind kind);
/* Arriving data: DATA_ON_READERS on the subscriber, else the participant;
 * 0 when one of them took it. */
int SubscriberImplDataOnDataReader(SubscriberImpl* self, DataReaderImpl* dr);

/* Takes the same arguments as SubscriberCreateDataReader, but leaves enabling to a separate step,
   for which SubscriberImplAutoEnable takes the reader. */
DataReaderImpl* SubscriberImplCreateDataReaderNotEnabled(SubscriberImpl* self, TopicDescriptionImpl* topic,
                                                        const DDS_DataReaderQos* qos, DataReaderListenerImpl* listener,
                                                        DDS_StatusKindMask mask);
DDS_ReturnCode_t SubscriberImplAutoEnable(SubscriberImpl* self, DataReaderImpl* reader);
QNDDS_API DataReaderImpl* SubscriberCreateDataReader(SubscriberImpl* self, TopicDescriptionImpl* topic,
                                                     const DDS_DataReaderQos* qos, DataReaderListenerImpl* listener,
                                                     DDS_StatusKindMask mask);
QNDDS_API DataReaderImpl* SubscriberLookupDataReader(SubscriberImpl* self, const char* topicName);
/* The three state arguments are DDS bit masks that select readers by the samples they hold. */
QNDDS_API DDS_ReturnCode_t SubscriberGetDataReaders(SubscriberImpl* self, DataReaderImplSeq* readers,
                                                    QN_UINT32 sampleStates, QN_UINT32 viewStates,
                                                    QN_UINT32 instanceStates);
QNDDS_API DDS_ReturnCode_t SubscriberNotifyDataReaders(SubscriberImpl* self);
bool SubscriberImplContainsEntity(SubscriberImpl* self, const DDS_InstanceHandle_t* handle);
QNDDS_API DDS_ReturnCode_t SubscriberDeleteDataReader(SubscriberImpl* self, DataReaderImpl* reader);
QNDDS_API DDS_ReturnCode_t SubscriberDeleteContainedEntities(SubscriberImpl* self);
QNDDS_API DDS_ReturnCode_t SubscriberBeginAccess(SubscriberImpl* self);
QNDDS_API DDS_ReturnCode_t SubscriberEndAccess(SubscriberImpl* self);
QNDDS_API DomainParticipantImpl* SubscriberGetParticipant(SubscriberImpl* self);
QNDDS_API QN_UINT16 SubscriberGetStatusChanges(SubscriberImpl* self);
QNDDS_API DDS_ReturnCode_t SubscriberGetQos(SubscriberImpl* self, DDS_SubscriberQos* qos);
QNDDS_API DDS_ReturnCode_t SubscriberSetQos(SubscriberImpl* self, const DDS_SubscriberQos* qos);
QNDDS_API SubscriberListenerImpl* SubscriberGetListener(SubscriberImpl* self);
QNDDS_API DDS_ReturnCode_t SubscriberSetListener(SubscriberImpl* self, SubscriberListenerImpl* listener,
                                                 DDS_StatusKindMask mask);
QNDDS_API DDS_ReturnCode_t SubscriberGetDefaultDatareaderQos(SubscriberImpl* self, DDS_DataReaderQos* qos);
QNDDS_API DDS_ReturnCode_t SubscriberSetDefaultDataReaderQos(SubscriberImpl* self, const DDS_DataReaderQos* qos);
/* The WithProfile forms name a QoS by library, profile and QoS name where the plain forms take a
   filled structure; their other arguments are the same. */
QNDDS_API DDS_ReturnCode_t SubscriberSetQosWithProfile(SubscriberImpl* self, const char* library,
                                                       const char* profile, const char* qosName);
QNDDS_API DDS_ReturnCode_t SubscriberSetDefaultDataReaderQosWithProfile(SubscriberImpl* self, const char* library,
                                                                        const char* profile, const char* qosName);
QNDDS_API DataReaderImpl* SubscriberCreateDataReaderWithProfile(SubscriberImpl* self, TopicDescriptionImpl* topic,
                                                                const char* library, const char* profile,
                                                                const char* qosName,
                                                                DataReaderListenerImpl* drListener,
                                                                DDS_StatusKindMask mask);
/* Needs no subscriber: it works on the two structures alone and writes only to readerQos. */
QNDDS_API DDS_ReturnCode_t SubscriberCopyFromTopicQos(DDS_DataReaderQos* readerQos, const DDS_TopicQos* topicQos);
QNDDS_END_C

#endif /* QNDDS_SUBSCRIBERIMPL_H */
