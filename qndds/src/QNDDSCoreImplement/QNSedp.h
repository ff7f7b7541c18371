#ifndef QNDDS_QNSEDP_H
#define QNDDS_QNSEDP_H
/* Endpoint discovery of one participant: its builtin endpoints, the topic
 * records by name, the local and remote writers and readers, ignored
 * endpoints and the writers whose liveliness it asserts. No lock of its own:
 * every operation runs under the participant's m_dpRscLock (see the lock
 * order in DomainParticipantImpl.h). */
#include "DiscoveredTopicData.h"
#include "DataWriterQos.h"
#include "Duration_t.h"
#include "PublisherQos.h"
#include "Guid_t.h"
#include "ParticipantMessageData.h"
#include "PropertyList.h"
#include "QNContainerInstances.h"
#include "QNNetwork.h"
#include "QNTimer.h"
#include "QNVector.h"
#include "RTPSReceiver.h"
#include "QNSpdpRemoteAddr.h"

#define BUILTIN_PARTICIPANT_TOPIC_NAME "BUILTIN_PARTICIPANT_TOPIC_NAME"
#define BUILTIN_TOPIC_TOPIC_NAME "BUILTIN_TOPIC_TOPIC_NAME"
#define BUILTIN_PUBLICATION_TOPIC_NAME "BUILTIN_PUBLICATION_TOPIC_NAME"
#define BUILTIN_SUBSCRIPTION_TOPIC_NAME "BUILTIN_SUBSCRIPTION_TOPIC_NAME"
#define BUILTIN_PARTICIPANT_MSG_TOPIC_NAME "BUILTIN_PARTICIPANT_MSG_TOPIC_NAME"

/* The remote writers and readers (builtin ones apart: they go with their
 * participants) and the remote topic records one participant keeps
 * (docs/limits.md). DATA(w), DATA(r) and DATA(t) of further ones are dropped
 * before the builtin readers keep them. */
#define QNSEDP_MAX_REMOTE_ENDPOINTS 1024u
#define QNSEDP_MAX_REMOTE_TOPICS 1024u
/* At the endpoint bound, room is made only for an endpoint whose participant
 * holds fewer than this many: a participant that announces endpoints by the
 * thousand would otherwise churn the table at its own pace. */
#define QNSEDP_ROOM_MAKING_ENDPOINTS 256u

struct DomainParticipantImpl;
struct TopicImpl;
struct PublisherImpl;
struct SubscriberImpl;
struct DataWriterImpl;
struct DataReaderImpl;
struct QNSpdp;
struct NetLocatorInfo;
struct DDS_PropertyQosPolicy;
typedef struct DiscoveredWriterData DiscoveredWriterData;
typedef struct DiscoveredReaderData DiscoveredReaderData;

/* One local writer or reader. A lent node: the caller clears m_loaned once it is done with it. */
typedef struct LocalEndpointNode {
    void* m_entityImpl; /* DataReaderImpl* or DataWriterImpl*, not owned */
    bool m_loaned;
    bool m_isDeleting;
    GUIDSet* m_remoteId; /* remote endpoints matched with this one */
    struct LocalEndpointNode* m_nextNode;
    DiscoveredReaderData* m_readerData;
    DiscoveredWriterData* m_writerData;
    NetLocatorInfo* m_netInfo;
} LocalEndpointNode;

typedef QNMap<const char*, GUIDSet*, StringCompareClass, QNBasicAllocator<QNPair<const char* const, GUIDSet*> > >
    DiscoveredTypeMap;

/* A topic name known locally or from remote endpoints. */
typedef struct TopicTypeInfo {
    typedef ::DiscoveredTypeMap DiscoveredTypeMap;
    TopicImpl* m_localTopic;
    GUIDSet* m_localReaderIds;
    GUIDSet* m_localWriterIds;
    DiscoveredTypeMap* m_discoveredTopicMap; /* type name -> remote endpoints announcing it */
} TopicTypeInfo;

typedef struct WriterLivelinessPair {
    GUID_t m_writerId;
    DDS_Duration_t m_leaseDuration;
} WriterLivelinessPair;

/* Shortest lease first, then by GUID. */
struct WriterLivelinessPairCompareClass {
    bool operator()(const WriterLivelinessPair& a, const WriterLivelinessPair& b) const
    {
        int c = DurationCompare(&a.m_leaseDuration, &b.m_leaseDuration);
        if (c != 0) {
            return c < 0;
        }
        return GUIDCompare(&a.m_writerId, &b.m_writerId) < 0;
    }
};

typedef struct MatchedLocalWriterInfo {
    GUID_t guid;
    bool matched;
} MatchedLocalWriterInfo;

typedef QNMap<GUID_t, MatchedLocalWriterInfo, GUIDCompareClass,
              QNBasicAllocator<QNPair<const GUID_t, MatchedLocalWriterInfo> > >
    MatchedLocalWriterInfoMap;

/* Remote endpoints learnt from DATA(w) and DATA(r); kept by the remote side of discovery. */
typedef struct DiscoveredWriterInfo {
    bool m_notLive;
    DDS_Time_t m_lastClaimLiveTime; /* monotonic clock */
    DiscoveredWriterData* m_writerData;
    GUIDSet* m_matchedLocalReader;
    struct DiscoveryDPInfo* m_discoveredDpInfo; /* borrowed; none for the remote SPDP writer */
    QNSpdpRemoteAddrInfo m_remoteAddr;          /* only with writer-specific locators */
    bool m_spoke;            /* matched with a local endpoint once (QNSedpEndpointSpoke) */
    QN_UINT64 m_filedOrder;  /* when it was filed, in QNSedp::m_endpointFilings */
} DiscoveredWriterInfo;

typedef struct DiscoveredReaderInfo {
    DiscoveredReaderData* m_readerData;
    MatchedLocalWriterInfoMap* m_matchedLocalWriter;
    bool m_spoke;            /* matched with a local endpoint once (QNSedpEndpointSpoke) */
    QN_UINT64 m_filedOrder;  /* when it was filed, in QNSedp::m_endpointFilings */
} DiscoveredReaderInfo;

typedef QNMap<GUID_t, DiscoveredWriterInfo*, GUIDCompareClass,
              QNBasicAllocator<QNPair<const GUID_t, DiscoveredWriterInfo*> > >
    DiscoveryWriterMap;
typedef QNMap<GUID_t, DiscoveredReaderInfo*, GUIDCompareClass,
              QNBasicAllocator<QNPair<const GUID_t, DiscoveredReaderInfo*> > >
    DiscoveryReaderMap;
typedef QNMap<GUID_t, LocalEndpointNode*, GUIDCompareClass, QNBasicAllocator<QNPair<const GUID_t, LocalEndpointNode*> > >
    LocalWriterMap;
typedef LocalWriterMap LocalReaderMap;
typedef QNMap<const char*, TopicTypeInfo, StringCompareClass, QNBasicAllocator<QNPair<const char* const, TopicTypeInfo> > >
    TopicMap;
typedef QNSet<WriterLivelinessPair, WriterLivelinessPairCompareClass, QNBasicAllocator<WriterLivelinessPair> >
    LivelinessWriterInfoSet;

typedef struct QNSedp {
    DiscoveredTopicDataMap* m_discoveredTopicInfos;
    DataWriterImpl* m_topicWriter;
    DataReaderImpl* m_topicReader;
    DiscoveryWriterMap* m_remoteWriter;
    DiscoveryReaderMap* m_remoteReader;
    LocalWriterMap* m_localWriter;
    LocalReaderMap* m_localReader;
    TopicMap* m_topics;
    QNSpdp* m_spdp;
    DomainParticipantImpl* m_owner;
    SubscriberImpl* m_builtinSub;
    PublisherImpl* m_builtinPub;
    DataReaderImpl* m_partReader;
    DataWriterImpl* m_pubWriter;
    DataReaderImpl* m_pubReader;
    DataWriterImpl* m_subWriter;
    DataReaderImpl* m_subReader;
    GUIDSet* m_ignoredEndpoint;
    DataWriterImpl* m_msgWriter;
    LivelinessWriterInfoSet* m_automaticWriter;
    QNTimerUserEvent* m_autoSendTimer;
    LivelinessWriterInfoSet* m_manualByParticipantWriter;
    ParticipantMessageData m_msgData;
    LocalEndpointNode* m_lastLoanedNode;
    GUID_t m_lastLoanId;
    DiscoveredWriterInfo* m_lastWriterInfo;
    GUID_t m_lastRemoteWriterId;
    GUID_t m_debugGuid;
    QN_UINT32 m_remoteUserEndpoints; /* remote writers and readers but the builtin ones */
    /* announcements dropped at the bounds; a drop is logged at once, later
     * ones at most once a minute with their count since */
    QN_UINT64 m_droppedEndpoints;
    QN_UINT64 m_droppedTopics;
    QN_INT64 m_endpointDropLogMs;
    QN_UINT64 m_endpointDropsSinceLog;
    QN_INT64 m_topicDropLogMs;
    QN_UINT64 m_topicDropsSinceLog;
    /* remote endpoints that had never matched, let go at the bound for room */
    QN_UINT64 m_evictedEndpoints;
    QN_UINT64 m_endpointFilings;
    /* remote topic records let go at the bound for room (QNSedpRoomForTopic) */
    QN_UINT64 m_evictedTopics;
    /* The keys of remote topic records in the order they were filed, some
     * perhaps gone since (compacted as it grows); made at the first one. */
    QNVector<GUID_t, QNMemPoolAllocator<GUID_t> >* m_topicFilings;
} QNSedp;

QNDDS_BEGIN_C
/* Record and builtin endpoints. */
QNSedp* QNSedpNew(DomainParticipantImpl* owner);
QN_INT32 QNSedpInitialBuiltinEndpoints(QNSedp* self, DomainParticipantImpl* owner);
QN_INT32 QNSedpEnable(QNSedp* self);
QN_INT32 QNSedpCleanupBuiltinEndpoints(QNSedp* self);
/* Does not free the record; null gives 0. */
QN_INT32 QNSedpDestroy(QNSedp* self);
QN_INT32 QNSedpFillPropertyListFromQos(DDS_PropertyList* propertyList, const DDS_PropertyQosPolicy* qos);
void LocalEndpointNodeDestroy(LocalEndpointNode* self);

/* Topic records. */
QN_INT32 QNSedpAddTopic(QNSedp* self, TopicImpl* topic);
QN_INT32 QNSedpEnableTopic(QNSedp* self, TopicImpl* topic);
QN_INT32 QNSedpFillLocalDiscoveredTopicData(DDS_TopicBuiltinTopicData* self, TopicImpl* topic);
TopicImpl* QNSedpLookupLocalTopic(QNSedp* self, const char* topicName);
QN_INT32 QNSedpRemoveTopic(QNSedp* self, TopicImpl* topic);
QN_INT32 QNSedpUpdateTopicQos(QNSedp* self, TopicImpl* topic);
TopicTypeInfo* QNSedpAddDiscoveredTopic(QNSedp* self, const char* topicName, const char* typeName, const GUID_t* guid,
                                        bool* hasEndpoint);
QN_INT32 QNSedpRemoveDiscoveredTopic(QNSedp* self, const GUID_t* guid, DiscoveredTopicDataMap::iterator* nextIter);

/* Local writers. */
QN_INT32 QNSedpAddLocalDataWriter(QNSedp* self, DataWriterImpl* writer, const GUID_t* guid);
QN_INT32 QNSedpFillLocalDiscoveredPublicationData(DiscoveredWriterData* self, DataWriterImpl* writer);
/* The endpoint's own transports for its locators apart from port 0 and the
 * participant's; a user endpoint's lists become what it adds. 0, -3, -4, -5. */
QN_INT32 QNSedpFillNetLocatorInfo(QNSedp* self, NetLocatorInfo* netInfo, const GUID_t* guid, LocatorList_t* unicast,
                                  LocatorList_t* multicast);
QN_INT32 QNSedpDataWriterUpdateQos(QNSedp* self, const GUID_t* guid, const DDS_DataWriterQos* dwQos,
                                   const DDS_PublisherQos* pubQos);
QN_INT32 QNSedpIgnoreDataWriter(QNSedp* self, const GUID_t* guid);
QN_INT32 QNSedpRemoveLocalDataWriter(QNSedp* self, const GUID_t* guid);

/* Local readers. */
QN_INT32 QNSedpAddLocalDataReader(QNSedp* self, DataReaderImpl* reader, const GUID_t* guid);
QN_INT32 QNSedpFillLocalDiscoveredSubscriptionData(DiscoveredReaderData* self, DataReaderImpl* reader);
QN_INT32 QNSedpIgnoreDataReader(QNSedp* self, const GUID_t* guid);
QN_INT32 QNSedpRemoveLocalDataReader(QNSedp* self, const GUID_t* guid);

/* Remote endpoints (their records are kept by the remote side of discovery). */
QN_INT32 QNSedpAddDiscoveredDataWriter(QNSedp* self, const GUID_t* guid, DiscoveredWriterData* data);
QN_INT32 QNSedpAddDiscoveredDataReader(QNSedp* self, const GUID_t* guid, DiscoveredReaderData* data);
QN_INT32 QNSedpRemoveDiscoveredDataWriter(QNSedp* self, const GUID_t* guid, DiscoveryWriterMap::iterator* nextIter);
QN_INT32 QNSedpRemoveDiscoveredDataReader(QNSedp* self, const GUID_t* guid, DiscoveryReaderMap::iterator* nextIter);
DiscoveredWriterData* QNSedpLookupDiscoveredWriterData(QNSedp* self, const GUID_t* guid);
int QNSedpSendAutoLiveliness(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event);

QNDDS_END_C

/* Receive path. */
/* The local readers of a DATA, DATA_FRAG or DATA_BATCH; null for an unknown writer. */
LocalEndpointNode* QNSedpLoanMatchedReadersForData(QNSedp* sedp, const RTPSReceiver* receiver, const GUID_t& writer,
                                                   const GUID_t& reader, unsigned& readerNum);
/* The local readers of a HEARTBEAT or GAP, with the writer's reply addresses when asked. */
LocalEndpointNode* QNSedpLoanMatchedReaders(QNSedp* sedp, const RTPSReceiver* receiver, const GUID_t* writer,
                                            const GUID_t* reader, QNNetSocksAddr** locators, unsigned* locatorNum,
                                            QNNetLocator*** netLocators, unsigned* netLocatorNum, bool liveliness);
/* The addressed local writer of an ACKNACK or NACK_FRAG, when matched with the reader. */
LocalEndpointNode* QNSedpLoanMatchedWriters(QNSedp* sedp, const GUID_t* writer, const GUID_t* reader);
/* -1 for an unknown writer, else 0. */
QN_INT32 QNSedpGetWriterAddrs(QNSedp* sedp, const GUID_t* writer, DiscoveredWriterInfo* writerInfo,
                              QNNetSocksAddr** locators, unsigned* locatorNum, QNNetLocator*** netLocators,
                              unsigned* netLocatorNum);
/* Before a builtin reader keeps a sample: false for a DATA(w), DATA(r) or
 * DATA(t) (payload after its encapsulation header) that announces an
 * endpoint or topic not known yet while the bound is reached and no room
 * can be made (counted).
 * True for everything else. */
bool QNSedpKeepsAnnouncement(QNSedp* sedp, const GUID_t* reader, MessageBlock* payload, bool littleEndian);
/* Whether discovery knows what a builtin reader's instance key names: the
 * participant, the remote writer or reader, or the topic record (true for
 * any other reader). */
bool QNSedpKnowsAnnounced(QNSedp* sedp, const GUID_t* reader, const DDS_InstanceHandle_t* key);
/* Room for one more remote endpoint or topic record: at the bound the
 * oldest endpoint that never spoke is let go for it, or the oldest topic
 * record whose name only endpoints that never spoke name (or none does); false
 * (counted, logged at most once a minute) when none is left to go. */
bool QNSedpRoomForEndpoint(QNSedp* sedp, const GUID_t* guid);
bool QNSedpRoomForTopic(QNSedp* sedp, const GUID_t* guid);
/* A remote topic record was filed: its place in the order they go at the bound. */
void QNSedpFileTopic(QNSedp* sedp, const GUID_t* guid);
/* The filing order's memory goes (with the record). */
void QNSedpForgetTopicFilings(QNSedp* sedp);
/* Whether the remote endpoint has spoken: matched with a local one once. */
bool QNSedpEndpointSpoke(QNSedp* sedp, const GUID_t* guid);
QN_INT32 QNSedpOnWriterDataReceived(QNSedp* sedp, DiscoveredWriterData* data, const GUID_t* guid);
QN_INT32 QNSedpOnReaderDataReceived(QNSedp* sedp, DiscoveredReaderData* data, const GUID_t* guid);
QN_INT32 QNSedpOnTopicDataReceived(QNSedp* sedp, DDS_TopicBuiltinTopicData* data, const GUID_t* guid);
QN_INT32 QNSedpOnMessageDataReceived(QNSedp* sedp, const ParticipantMessageData* data, const GUID_t* guid);
void LocalEndpointNodePrintData(const LocalEndpointNode* list);

#endif /* QNDDS_QNSEDP_H */
