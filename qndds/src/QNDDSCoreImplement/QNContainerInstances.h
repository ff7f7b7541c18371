#ifndef QNDDS_QNCONTAINERINSTANCES_H
#define QNDDS_QNCONTAINERINSTANCES_H
/* The map, set and vector instances that the participant-side records keep
 * their collections in. Pointer elements are never owned by the container. */
#include "Guid_t.h"
#include "InstanceHandle_t.h"
#include "Locator_t.h"
#include "QNBasicAllocator.h"
#include "QNList.h"
#include "QNMap.h"
#include "QNMemPoolAllocator.h"
#include "QNSet.h"
#include "QNVector.h"
#include "SequenceNumberCompareClass.h"
#include "SequenceNumberFacility.h"

struct DomainParticipantImpl;
struct RegisteredTypeInfo;
struct TopicImpl;
struct PublisherImpl;
struct SubscriberImpl;
struct ContentFilteredTopicImpl;
struct QNNetLocator;
class QNNetTCPRecvThread;
struct DDS_TopicBuiltinTopicData;
struct DataWriterImpl;
struct DataReaderImpl;
struct InstanceInfo;

/* Participant factory: the participants of each domain id; a domain's set
 * exists only while the domain has participants. */
typedef QNSet<DomainParticipantImpl*, _less<DomainParticipantImpl*>, QNBasicAllocator<DomainParticipantImpl*> >
    DPSet;
typedef QNMap<unsigned int, DPSet*, _less<unsigned int>, QNBasicAllocator<QNPair<const unsigned int, DPSet*> > >
    DPMap;

/* GUID prefixes of the factory's participants, and of ignored remote ones. */
typedef QNSet<GuidPrefix_t, GuidPrefixCompareClass, QNBasicAllocator<GuidPrefix_t> > DPGUIDSet;
typedef QNSet<GuidPrefix_t, GuidPrefixCompareClass, QNBasicAllocator<GuidPrefix_t> > GuidPrefixSet;

/* Participant: keys of string maps are compared by text, not by pointer. */
typedef QNMap<const char*, RegisteredTypeInfo*, StringCompareClass,
              QNBasicAllocator<QNPair<const char* const, RegisteredTypeInfo*> > >
    RegisteredTypeMap;
typedef QNMap<DDS_InstanceHandle_t, TopicImpl*, DDS_InstanceHandleCompareClass,
              QNBasicAllocator<QNPair<const DDS_InstanceHandle_t, TopicImpl*> > >
    TopicInfoMap;
typedef QNSet<PublisherImpl*, _less<PublisherImpl*>, QNBasicAllocator<PublisherImpl*> > PublisherImplSet;
typedef QNSet<SubscriberImpl*, _less<SubscriberImpl*>, QNBasicAllocator<SubscriberImpl*> > SubscriberImplSet;
typedef QNMap<const char*, ContentFilteredTopicImpl*, StringCompareClass,
              QNBasicAllocator<QNPair<const char* const, ContentFilteredTopicImpl*> > >
    ContentFilteredTopicSeq;

/* Transport: accepted connections with their accept time in milliseconds. */
typedef QNMap<QNNetLocator*, unsigned long long, _less<QNNetLocator*>,
              QNBasicAllocator<QNPair<QNNetLocator* const, unsigned long long> > >
    QNNetLocatorTimeMap;

/* Discovery: GUIDs of ignored, matched and announcing endpoints; created with
 * the tree's no-throw operator new and released with its operator delete. */
typedef QNSet<GUID_t, GUIDCompareClass, QNBasicAllocator<GUID_t> > GUIDSet;

/* Type-object printer: copies of the names already written during one call. */
typedef QNSet<char*, StringCompareClass, QNBasicAllocator<char*> > PrintedTypeNameSet;

/* Discovery: discovered topics by GUID. */
typedef QNMap<GUID_t, DDS_TopicBuiltinTopicData*, GUIDCompareClass,
              QNBasicAllocator<QNPair<const GUID_t, DDS_TopicBuiltinTopicData*> > >
    DiscoveredTopicDataMap;

/* Registered type: the topics that use it, by instance handle. */
typedef QNSet<DDS_InstanceHandle_t, DDS_InstanceHandleCompareClass, QNBasicAllocator<DDS_InstanceHandle_t> >
    DDS_InstanceHandleSet;

/* Publisher and subscriber. */
typedef QNMap<GUID_t, DataWriterImpl*, GUIDCompareClass, QNMemPoolAllocator<QNPair<const GUID_t, DataWriterImpl*> > >
    DataWriterMap;
typedef QNSet<DataReaderImpl*, _less<DataReaderImpl*>, QNBasicAllocator<DataReaderImpl*> > DataReaderImplSet;

/* Data writer: instances by handle, matched readers per remote participant. */
typedef QNMap<DDS_InstanceHandle_t, InstanceInfo*, DDS_InstanceHandleCompareClass,
              QNMemPoolAllocator<QNPair<const DDS_InstanceHandle_t, InstanceInfo*> > >
    InstanceListMap;
typedef QNSet<GUID_t, GUIDCompareClass, QNMemPoolAllocator<GUID_t> > ReaderSet;
typedef QNMap<GuidPrefix_t, ReaderSet*, GuidPrefixCompareClass,
              QNMemPoolAllocator<QNPair<const GuidPrefix_t, ReaderSet*> > >
    ReaderMap;

/* Participant-QoS change check: property name to value, walked in key order. */
typedef QNMap<const char*, const char*, StringCompareClass, QNBasicAllocator<QNPair<const char* const, const char*> > >
    PropertyDict;

/* Send locators of a publisher; the locators a receive thread waits on. */
typedef QNVector<QNNetLocator*, QNMemPoolAllocator<QNNetLocator*> > NetLocatorList;
typedef QNVector<QNNetLocator*, QNMemPoolAllocator<QNNetLocator*> > RecvThreadLocatorList;

/* TCP listen thread: connections without a CPU slot of their own, ended
 * receive threads waiting to be joined, and the receive thread of each
 * accepted connection (one shared thread under the null key in
 * multi-locator mode). */
typedef QNVector<QNNetLocator*, QNMemPoolAllocator<QNNetLocator> > RecvThreadNoCoreLocatorList;
typedef QNList<QNNetTCPRecvThread*, QNMemPoolAllocator<QNNetTCPRecvThread*> > TCPRecvThreadList;
typedef QNMap<QNNetLocator*, QNNetTCPRecvThread*, _less<QNNetLocator*>,
              QNMemPoolAllocator<QNPair<QNNetLocator* const, QNNetTCPRecvThread*> > >
    TCPRecvThreadMap;

/* Data reader: matched writers' reception states, keyed instances, read
 * conditions, the writers of one instance strongest first, and one writer's
 * samples under reassembly. */
struct WriterSampleList;
struct SubscriptionInstance;
struct ReadConditionImpl;
struct DataFragInfo;
typedef QNMap<GUID_t, WriterSampleList*, GUIDCompareClass, QNMemPoolAllocator<QNPair<GUID_t, WriterSampleList*> > >
    WriterSampleMap;
typedef QNMap<DDS_InstanceHandle_t, SubscriptionInstance*, DDS_InstanceHandleCompareClass,
              QNMemPoolAllocator<QNPair<DDS_InstanceHandle_t, SubscriptionInstance*> > >
    InstanceMap;
typedef QNSet<ReadConditionImpl*, _less<ReadConditionImpl*>, QNMemPoolAllocator<ReadConditionImpl*> > ConditionSet;

typedef struct OwnerStrengthNode {
    GUID_t m_writerId;
    QN_UINT32 m_strengthVal;
} OwnerStrengthNode;

/* Stronger first; among equal strengths the greater GUID first. */
struct OwnerStrengthNodeCompare {
    bool operator()(const OwnerStrengthNode& a, const OwnerStrengthNode& b) const
    {
        if (a.m_strengthVal != b.m_strengthVal) {
            return a.m_strengthVal > b.m_strengthVal;
        }
        return GUIDCompare(&a.m_writerId, &b.m_writerId) > 0;
    }
};
typedef QNSet<OwnerStrengthNode, OwnerStrengthNodeCompare, QNMemPoolAllocator<OwnerStrengthNode> > OwnerStrengthSet;
typedef QNMap<DDS_SequenceNumber_t, DataFragInfo*, SequenceNumberCompareClass,
              QNMemPoolAllocator<QNPair<DDS_SequenceNumber_t, DataFragInfo*> > >
    DataFragInfoMap;

#endif /* QNDDS_QNCONTAINERINSTANCES_H */
