// Endpoint discovery's record, builtin endpoints and topic records.
#include "QNSedp.h"

#include <string.h>

#include "BuiltinQoS.h"
#include "ContentFilteredTopicImpl.h"
#include "DataReaderImpl.h"
#include "DataWriterImpl.h"
#include "DiscoveredReaderData.h"
#include "DiscoveredWriterData.h"
#include "QNSpdp.h"
#include "DomainParticipantImpl.h"
#include "NetLocatorInfo.h"
#include "PublisherImpl.h"
#include "QNLog.h"
#include "QNSedpLog.h"
#include "QNTypeToString.h"
#include "SubscriberImpl.h"
#include "TypeObject.h"
#include "TypeObjectImpl.h"
#include "TopicImpl.h"

// Returns a copy, NUL included, from the global pool, to be released with QNDealloc. The text must
// not be null, since strlen reads it at once. "abc" asks for 4 bytes. A length that does not fit
// the pool's unsigned size gives NULL, as a failed allocation does, so callers have one failure to
// test.
static char* copyText(const char* text)
{
    size_t n = strlen(text) + 1;
    // The size is narrowed to unsigned for QNMalloc below. Without this test a huge text would get
    // a block of the truncated size, and memcpy would run past its end.
    if (n > UINT32_MAX) {
        return NULL;
    }
    char* c = (char*)QNMalloc(NULL, (unsigned)n);
    if (c != NULL) {
        memcpy(c, text, n);
    }
    return c;
}

// The counterpart of newContainer: it runs the destructor and hands the block to the class's own
// operator delete, and it accepts null. Only the container goes. Keys and values that are plain
// pointers must be released by the caller beforehand, as releaseTypeMap and QNSedpDestroy do.
template <class T>
static void deleteContainer(T* c)
{
    if (c != NULL) {
        c->~T();
        T::operator delete(c);
    }
}

// Allocates with the class's own non-throwing operator new and constructs in place, so that a
// missing block shows as NULL and not as an exception. Release the result with deleteContainer,
// not with QNDealloc, which would skip the destructor.
template <class T>
static T* newContainer()
{
    void* block = T::operator new(sizeof(T), std::nothrow);
    return block == NULL ? NULL : new (block) T();
}

// True only when both top bits of the entity kind are set. 0xC2 & 0xC0 gives 0xC0, so it is
// builtin; 0x02 gives 0 and 0x42 gives 0x40, so neither is. This is not the plain opposite of
// isUserKind: a kind with just one of the two bits fails both tests.
static bool isBuiltinKind(const GUID_t& guid)
{
    return (guid.m_entityId.entityKind & 0xC0) == 0xC0;
}

// Releases what the node owns: the set of matched remote ids, the announcement sample, its own
// transports and the block itself. The endpoint in m_entityImpl is only referred to and stays. The
// node must have been zeroed when it was made, because one of the two sample pointers is left
// unset for a reader and the other for a writer. It must be out of its map, or the map must be
// going too.
void LocalEndpointNodeDestroy(LocalEndpointNode* self)
{
    if (self == NULL) {
        return;
    }
    deleteContainer(self->m_remoteId);
    DiscoveredReaderDataDestroySample(NULL, self->m_readerData, NULL);
    DiscoveredWriterDataDestroySample(NULL, self->m_writerData, NULL);
    // Only an endpoint with locators of its own has this; others run on the participant's. The
    // contents are cleaned up before the memory that holds them is returned.
    if (self->m_netInfo != NULL) {
        NetLocatorInfoCleanup(self->m_netInfo);
        QNDealloc(NULL, self->m_netInfo);
    }
    QNDealloc(NULL, self);
}

// ---- record ----

QNSedp* QNSedpNew(DomainParticipantImpl* owner)
{
    // Everything is allocated first and checked once, so one failure branch releases whatever was
    // obtained. The record comes back without publisher, subscriber, builtin endpoints or
    // participant discovery: those fields are zero until they are linked from outside this
    // function. NULL means a null owner, a failed builtin QoS setup or a failed allocation.
    if (owner == NULL) {
        return NULL;
    }
    QN_INT32 r = BuiltinQoSInitial();
    if (r < 0) {
        SEDP_LOG(QNLOG_ERROR, "local(%s) BuiltinQoSInitial failed(%d)", GuidPrefixToString(&owner->m_prefix), (int)r);
        return NULL;
    }
    QNSedp* self = (QNSedp*)QNMalloc(NULL, sizeof(QNSedp));
    DiscoveryWriterMap* rw = newContainer<DiscoveryWriterMap>();
    DiscoveryReaderMap* rr = newContainer<DiscoveryReaderMap>();
    LocalWriterMap* lw = newContainer<LocalWriterMap>();
    LocalReaderMap* lr = newContainer<LocalReaderMap>();
    TopicMap* topics = newContainer<TopicMap>();
    GUIDSet* ignored = newContainer<GUIDSet>();
    LivelinessWriterInfoSet* automatic = newContainer<LivelinessWriterInfoSet>();
    LivelinessWriterInfoSet* manual = newContainer<LivelinessWriterInfoSet>();
    QNTimerUserEvent* event = NULL;
    // The event carries the record as its argument, so it is made only when the record's block
    // exists. A participant without a timer leaves event null, and the check below then fails the
    // whole creation. The block is still unfilled here; the memset and the assignments follow
    // before the function returns.
    if (self != NULL && owner->m_timer != NULL) {
        // The first argument is a period in milliseconds, as adoptShortestLease passes it, so this
        // one is about 49.7 days: in effect an idle event. It is replaced by one with a working
        // period when an AUTOMATIC writer comes to stand first in m_automaticWriter.
        event = owner->m_timer->createEvent(0xFFFFFFFFULL, 0xFFFFFFFFU, QNSedpSendAutoLiveliness, 0, self);
    }
    DiscoveredTopicDataMap* topicInfos = newContainer<DiscoveredTopicDataMap>();
    if (self == NULL || rw == NULL || rr == NULL || lw == NULL || lr == NULL || topics == NULL || ignored == NULL ||
        automatic == NULL || manual == NULL || event == NULL || topicInfos == NULL) {
        const char* p = GuidPrefixToString(&owner->m_prefix);
        SEDP_LOG(QNLOG_ERROR, "local(%s) malloc for QNSedp failed(%p %p %p %p %p %p %p)", p, (void*)self, (void*)rw,
                 (void*)rr, (void*)lw, (void*)lr, (void*)topics, (void*)ignored);
        SEDP_LOG(QNLOG_ERROR, "local(%s) malloc for QNSedp liveliness failed(%p %p %p)", p, (void*)automatic,
                 (void*)manual, (void*)event);
        SEDP_LOG(QNLOG_ERROR, "local(%s) malloc for QNSedp builtin topic data failed(%p)", p, (void*)topicInfos);
        // The event goes first, because its callback argument is the record that is freed at the
        // end of this branch.
        if (event != NULL) {
            owner->m_timer->removeEvent(event, false);
        }
        deleteContainer(rw);
        deleteContainer(rr);
        deleteContainer(lw);
        deleteContainer(lr);
        deleteContainer(topics);
        deleteContainer(ignored);
        deleteContainer(automatic);
        deleteContainer(manual);
        deleteContainer(topicInfos);
        QNDealloc(NULL, self);
        return NULL;
    }
    // Clears the whole record, so the containers made above are kept in locals and stored only
    // afterwards. The zeros matter later: participantLists tests m_spdp for null, and
    // QNSedpCleanupBuiltinEndpoints and builtinPubEnabled test the publisher or subscriber for
    // null.
    memset((void*)self, 0, sizeof(*self));
    self->m_discoveredTopicInfos = topicInfos;
    self->m_remoteWriter = rw;
    self->m_remoteReader = rr;
    self->m_localWriter = lw;
    self->m_localReader = lr;
    self->m_topics = topics;
    self->m_owner = owner;
    self->m_ignoredEndpoint = ignored;
    self->m_automaticWriter = automatic;
    self->m_autoSendTimer = event;
    self->m_manualByParticipantWriter = manual;
    self->m_msgData.m_participantGuidPrefix = owner->m_prefix;
    // Paired with the DDS_CharSeq_finalize in QNSedpDestroy.
    DDS_CharSeq_initialize(&self->m_msgData.m_extraData);
    // Set explicitly to the unknown id, so that QNSedpRemoveLocalDataReader, which compares
    // m_lastLoanId with the id of the reader it removes, finds no match until a loan was recorded.
    self->m_lastLoanId = GUID_UNKNOWN;
    self->m_lastRemoteWriterId = GUID_UNKNOWN;
    // The debug id that the SEDP_DEBUG records and QNLogVerifyDebugCondition work with. The prefix
    // stays the participant's, while each operation sets its own entity id at its start, so the id
    // is shared state of the record and not of a call.
    self->m_debugGuid.m_prefix = owner->m_prefix;
    self->m_debugGuid.m_entityId = ENTITYID_PARTICIPANT;
    return self;
}

// Enables the subscriber before the publisher, so the builtin readers are enabled by the time the
// builtin writers are. Both entities must have been created and stored in the record already. -1
// means that the subscriber failed and the publisher was not tried; -2 means that the publisher
// failed after the subscriber had been enabled.
QN_INT32 QNSedpEnable(QNSedp* self)
{
    DDS_ReturnCode_t r = SubscriberEnable(self->m_builtinSub);
    if (r != DDS_RETCODE_OK) {
        SEDP_LOG(QNLOG_ERROR, "local(%s) builtin SubscriberEnable failed(%d).", localText(self), (int)r);
        return -1;
    }
    r = PublisherEnable(self->m_builtinPub);
    if (r != DDS_RETCODE_OK) {
        SEDP_LOG(QNLOG_ERROR, "local(%s) builtin PublisherEnable failed(%d).", localText(self), (int)r);
        return -2;
    }
    setDebugEntity(self, ENTITYID_SEDP_BUILTIN_PUBLICATIONS_READER);
    SEDP_DEBUG(self, 70, BUILTIN_PUBLICATION_TOPIC_NAME, "local(%s) sedp enable finished.", localText(self));
    return 0;
}

// Takes the builtin entities down from the inside out: contained writers, their publisher,
// contained readers, their subscriber, then topics, then types. DDS refuses to delete a topic that
// a reader or writer still uses, hence topics last. A failing step is logged and sets the result
// to -1, but the remaining steps still run. Calling it again finds both pointers null and skips
// those parts.
QN_INT32 QNSedpCleanupBuiltinEndpoints(QNSedp* self)
{
    setDebugEntity(self, ENTITYID_SPDP_BUILTIN_PARTICIPANT_WRITER);
    QN_INT32 result = 0;
    if (self->m_builtinPub != NULL) {
        DDS_ReturnCode_t r = PublisherDeleteContainedEntities(self->m_builtinPub);
        if (r != DDS_RETCODE_OK) {
            SEDP_LOG(QNLOG_WARNING, "local(%s) delete builtin Publisher contained entities failed(%d).",
                     localText(self), (int)r);
            result = -1;
        }
        int d = PublisherImplDelete(self->m_builtinPub, true);
        if (d != 0) {
            SEDP_LOG(QNLOG_WARNING, "local(%s) delete builtin Publisher failed(%d).", localText(self), d);
            result = -1;
        }
    }
    // The pointers are cleared whatever the deletions returned, so later code sees the builtin
    // side as gone. builtinPubEnabled then answers false, which keeps QNSedpRemoveTopic from
    // writing a dispose through m_topicWriter once this has run.
    self->m_builtinPub = NULL;
    self->m_topicWriter = NULL;
    self->m_pubWriter = NULL;
    self->m_pubReader = NULL;
    self->m_subWriter = NULL;
    self->m_subReader = NULL;
    self->m_msgWriter = NULL;
    // gone with their publisher and subscriber: a late lease check must not reach them
    self->m_partReader = NULL;
    self->m_topicWriter = NULL;
    self->m_topicReader = NULL;
    if (self->m_builtinSub != NULL) {
        DDS_ReturnCode_t r = SubscriberDeleteContainedEntities(self->m_builtinSub);
        if (r != DDS_RETCODE_OK) {
            SEDP_LOG(QNLOG_WARNING, "local(%s) delete builtin Subscriber contained entities failed(%d).",
                     localText(self), (int)r);
            result = -1;
        }
        int d = SubscriberImplDelete(self->m_builtinSub);
        if (d != 0) {
            SEDP_LOG(QNLOG_WARNING, "local(%s) delete builtin Subscriber failed(%d).", localText(self), d);
            result = -1;
        }
    }
    self->m_builtinSub = NULL;
    self->m_topicReader = NULL;
    self->m_partReader = NULL;
    SEDP_DEBUG(self, 75, BUILTIN_TOPIC_TOPIC_NAME, "local(%s) cleanup builtin publisher and subscriber finished.",
               localText(self));
    static const char* const names[] = {BUILTIN_PARTICIPANT_TOPIC_NAME, BUILTIN_PUBLICATION_TOPIC_NAME,
                                        BUILTIN_SUBSCRIPTION_TOPIC_NAME, BUILTIN_TOPIC_TOPIC_NAME,
                                        BUILTIN_PARTICIPANT_MSG_TOPIC_NAME};
    // A name without an entry, or with an entry that only remote endpoints filled, has no local
    // topic to delete and is skipped. The iterator is not used again after the deletion, so the
    // deletion may remove the entry it points to.
    for (const char* name : names) {
        TopicMap::iterator it = self->m_topics->find(name);
        if (it == self->m_topics->end() || it->second.m_localTopic == NULL) {
            continue;
        }
        TopicImpl* topic = it->second.m_localTopic;
        // Copied because the topic is deleted next and must not be read after that, while the type
        // can be unregistered only once its topic is gone. If the copy fails, the topic is still
        // deleted and the type stays registered.
        char* typeName = copyText(topic->m_description.m_typeName);
        if (DomainParticipantDeleteTopic(self->m_owner, topic) != DDS_RETCODE_OK) {
            result = -1;
        }
        if (typeName != NULL) {
            DomainParticipantUnRegisterType(self->m_owner, typeName);
            QNDealloc(NULL, typeName);
        }
    }
    SEDP_DEBUG(self, 76, BUILTIN_TOPIC_TOPIC_NAME, "local(%s) cleanup builtin topics and types finished.",
               localText(self));
    return result;
}

// Frees the key texts and the id sets before the map itself. The keys came from copyText and the
// values from newContainer, so each needs its own kind of release. Between freeing the keys and
// destroying the map, nothing may search or insert, since that would compare freed texts.
static void releaseTypeMap(DiscoveredTypeMap* map)
{
    if (map == NULL) {
        return;
    }
    for (DiscoveredTypeMap::iterator t = map->begin(); t != map->end(); ++t) {
        QNDealloc(NULL, (void*)t->first);
        deleteContainer(t->second);
    }
    deleteContainer(map);
}

// Used for the reader map as well as the writer map: the two are one type, and a node knows by its
// own pointers which sample it holds.
static void releaseLocalNodes(LocalWriterMap* map)
{
    // Nodes still registered here were never removed by their endpoints:
    // release them with what they hold rather than leak them.
    for (LocalWriterMap::iterator it = map->begin(); it != map->end(); ++it) {
        LocalEndpointNodeDestroy(it->second);
    }
    deleteContainer(map);
}

// The order is the point here. The timer event stops first because its callback works on this
// record. The builtin endpoints go next, while the maps they are looked up in still exist. Only
// then are the containers and what they point to released. A failed cleanup is logged and returned
// but does not stop the release. The record's own block is not freed here; its container fields
// are set to null instead.
QN_INT32 QNSedpDestroy(QNSedp* self)
{
    if (self == NULL) {
        return 0;
    }
    setDebugEntity(self, ENTITYID_SPDP_BUILTIN_PARTICIPANT_WRITER);
    if (self->m_autoSendTimer != NULL && self->m_owner->m_timer != NULL) {
        self->m_owner->m_timer->removeEvent(self->m_autoSendTimer, false);
        self->m_autoSendTimer = NULL;
    }
    // Must come before m_topics is deleted, because the cleanup looks the builtin topics up there
    // by name. Endpoint removal also works on the local maps and the liveliness sets, which are
    // likewise still in place at this point.
    QN_INT32 r = QNSedpCleanupBuiltinEndpoints(self);
    if (r < 0) {
        SEDP_LOG(QNLOG_ERROR, "local(%s) cleanup builtin endpoint failed(%d).", localText(self), (int)r);
    }
    deleteContainer(self->m_automaticWriter);
    deleteContainer(self->m_manualByParticipantWriter);
    self->m_automaticWriter = NULL;
    self->m_manualByParticipantWriter = NULL;
    DDS_CharSeq_finalize(&self->m_msgData.m_extraData);
    // The map holds plain pointers, so each record's parts are released by hand: the set of
    // matched local readers, the remote address information, the announcement sample, then the
    // block. Deleting the map alone would lose all four.
    for (DiscoveryWriterMap::iterator it = self->m_remoteWriter->begin(); it != self->m_remoteWriter->end(); ++it) {
        deleteContainer(it->second->m_matchedLocalReader);
        QNSpdpRemoteAddrInfoFinilize(&it->second->m_remoteAddr);
        DiscoveredWriterDataDestroySample(NULL, it->second->m_writerData, NULL);
        QNDealloc(NULL, it->second);
    }
    deleteContainer(self->m_remoteWriter);
    for (DiscoveredTopicDataMap::iterator it = self->m_discoveredTopicInfos->begin();
         it != self->m_discoveredTopicInfos->end(); ++it) {
        DiscoveredTopicDataDestroySample(NULL, it->second, NULL);
    }
    deleteContainer(self->m_discoveredTopicInfos);
    // As for the remote writers above, except that a remote reader's record has no address
    // information to finish.
    for (DiscoveryReaderMap::iterator it = self->m_remoteReader->begin(); it != self->m_remoteReader->end(); ++it) {
        deleteContainer(it->second->m_matchedLocalWriter);
        DiscoveredReaderDataDestroySample(NULL, it->second->m_readerData, NULL);
        QNDealloc(NULL, it->second);
    }
    deleteContainer(self->m_remoteReader);
    // Normally the maps are empty of user endpoints by now, since QNSedpRemoveLocalDataWriter and
    // QNSedpRemoveLocalDataReader take their nodes out. Nodes still present are released without a
    // dispose message, because the builtin writers are already gone.
    releaseLocalNodes(self->m_localWriter);
    releaseLocalNodes(self->m_localReader);
    // An entry owns the two local id sets, the type map and its key text. The key goes last, and
    // the map is then only destroyed, not searched.
    for (TopicMap::iterator it = self->m_topics->begin(); it != self->m_topics->end(); ++it) {
        deleteContainer(it->second.m_localReaderIds);
        deleteContainer(it->second.m_localWriterIds);
        releaseTypeMap(it->second.m_discoveredTopicMap);
        QNDealloc(NULL, (void*)it->first);
    }
    deleteContainer(self->m_topics);
    deleteContainer(self->m_ignoredEndpoint);
    QNSedpForgetTopicFilings(self);
    self->m_remoteWriter = NULL;
    self->m_discoveredTopicInfos = NULL;
    self->m_remoteReader = NULL;
    self->m_localWriter = NULL;
    self->m_localReader = NULL;
    self->m_topics = NULL;
    self->m_ignoredEndpoint = NULL;
    return r;
}

// Only properties marked propagate reach the announcement; the rest stay local. With three
// properties of which the second is not marked, two entries are inserted. The first failed insert
// ends the copy with -1 and leaves the earlier entries in the list, which belongs to the caller's
// sample and is released with it.
QN_INT32 QNSedpFillPropertyListFromQos(DDS_PropertyList* propertyList, const DDS_PropertyQosPolicy* qos)
{
    DDS_ULong n = DDS_PropertySeq_get_length(&qos->value);
    for (DDS_ULong i = 0; i < n; ++i) {
        const DDS_Property_t* p = DDS_PropertySeq_get_reference(&qos->value, i);
        if (!p->propagate) {
            continue;
        }
        if (DDS_PropertyListInsert(propertyList, p->name, p->value, NULL) != 0) {
            SEDP_LOG(QNLOG_ERROR, "insert property \"%s\" failed.", p->name);
            return -1;
        }
    }
    return 0;
}

// ---- topic records ----

QN_INT32 QNSedpAddTopic(QNSedp* self, TopicImpl* topic)
{
    // Registers a local topic by name. 0 means it was stored and no differing remote type is
    // known, 1 that another local topic of that name is already there and stays, 2 that it was
    // stored but remote endpoints use other type names, and 3 that memory ran out. An entry may
    // exist beforehand, because QNSedpAddDiscoveredTopic makes one for names heard from peers.
    setDebugEntity(self, ENTITYID_SEDP_BUILTIN_TOPIC_WRITER);
    const char* name = topic->m_description.m_topicName;
    TopicMap::iterator it = self->m_topics->find(name);
    if (it == self->m_topics->end()) {
        // The entry gets a key text of its own because it can outlive the topic: QNSedpRemoveTopic
        // keeps it while remote types are known for the name. A key borrowed from the topic would
        // then dangle.
        char* key = copyText(name);
        if (key == NULL) {
            SEDP_LOG(QNLOG_ERROR, "local(%s) malloc(%u) for keyTopicName failed.", localText(self),
                     (unsigned)(strlen(name) + 1));
            return 3;
        }
        // The remaining fields stay null until needed: topicSet makes the id sets with the first
        // endpoint, and QNSedpAddDiscoveredTopic makes the type map.
        TopicTypeInfo info = {topic, NULL, NULL, NULL};
        if (!self->m_topics->insert(TopicMap::value_type(key, info)).second) {
            QNDealloc(NULL, key);
            SEDP_LOG(QNLOG_ERROR, "local(%s) malloc(%u) for keyTopicName failed.", localText(self),
                     (unsigned)(strlen(name) + 1));
            return 3;
        }
        SEDP_DEBUG(self, 96, BUILTIN_TOPIC_TOPIC_NAME, "local(%s) add new topic(%s)", localText(self), name);
        return 0;
    }
    TopicTypeInfo& info = it->second;
    if (info.m_localTopic != NULL) {
        SEDP_DEBUG(self, 97, BUILTIN_TOPIC_TOPIC_NAME,
                   "local(%s) already exsit topic with topicname(%s) typename(%s).", localText(self), name,
                   topic->m_description.m_typeName);
        return 1;
    }
    info.m_localTopic = topic;
    // Counts type names, not endpoints. With remote types "A", "B" and "C" known and a local type
    // "B", n becomes 2, however many endpoints use "A" and "C". The variable differing ends up
    // with the last of them and serves only the log.
    QN_UINT32 n = 0;
    const char* differing = NULL;
    if (info.m_discoveredTopicMap != NULL) {
        for (DiscoveredTypeMap::iterator t = info.m_discoveredTopicMap->begin(); t != info.m_discoveredTopicMap->end();
             ++t) {
            if (strcmp(t->first, topic->m_description.m_typeName) != 0) {
                ++n;
                differing = t->first;
            }
        }
    }
    if (n == 0) {
        return 0;
    }
    // These are the counters of the inconsistent-topic status. Unlike QNSedpAddDiscoveredTopic,
    // this function does not call TopicImplInfoUser; the return value 2 tells the caller that the
    // counters moved.
    topic->m_topicStatus.total_count += n;
    topic->m_topicStatus.total_count_change += n;
    SEDP_DEBUG(self, 98, BUILTIN_TOPIC_TOPIC_NAME, "local(%s) discovery topic(%s) with diff typename(%d %s).",
               localText(self), name, (int)n, differing);
    return 2;
}

// Fills an already initialised sample from the topic. On failure the two names are released here
// and set to null, so that the caller can still destroy the sample without freeing them twice.
// Whatever else was copied is left to that destroy.
QN_INT32 QNSedpFillLocalDiscoveredTopicData(DDS_TopicBuiltinTopicData* self, TopicImpl* topic)
{
    // The topic's GUID serves as the instance key. QNSedpRemoveTopic builds its dispose key from
    // the same bytes, and the two must stay alike, or the dispose would name another instance than
    // the one announced.
    memcpy(&self->key, &topic->m_guid, sizeof(self->key));
    const char* topicName = topic->m_description.m_topicName;
    const char* typeName = topic->m_description.m_typeName;
    self->topic_name = copyText(topicName);
    self->type_name = copyText(typeName);
    if (self->topic_name == NULL || self->type_name == NULL) {
        SEDP_LOG(QNLOG_ERROR, "local malloc DiscoveredReaderData for topic(%s %s) failed.", topicName, typeName);
        goto fail;
    }
    self->durability = topic->m_qos.durability;
    self->durability_service = topic->m_qos.durability_service;
    self->deadline = topic->m_qos.deadline;
    self->latency_budget = topic->m_qos.latency_budget;
    self->liveliness = topic->m_qos.liveliness;
    self->reliability = topic->m_qos.reliability;
    self->transport_priority = topic->m_qos.transport_priority;
    self->lifespan = topic->m_qos.lifespan;
    self->ownership = topic->m_qos.ownership;
    self->destination_order = topic->m_qos.destination_order;
    // An empty sequence is not copied: the initialised sample already holds an empty one. A null
    // return for a non-empty sequence means that the copy failed.
    if (DDS_CharSeq_get_length(&topic->m_qos.topic_data.value) != 0 &&
        DDS_CharSeq_copy(&self->topic_data.value, &topic->m_qos.topic_data.value) == NULL) {
        SEDP_LOG(QNLOG_ERROR, "local malloc DiscoveredReaderData for topic(%s %s) failed.", topicName, typeName);
        goto fail;
    }
    // A type without a typecode function, or whose function returns null, is announced without a
    // type object. When a typecode exists but cannot be converted, the fill fails, which is
    // stricter than typeObjectOf, where the same case only logs a warning.
    if (topic->m_typeInfo != NULL && topic->m_typeInfo->m_typecodeFunc != NULL) {
        TypeCodeHeader* tc = topic->m_typeInfo->m_typecodeFunc(topic->m_typeInfo->m_typeSupport);
        if (tc != NULL) {
            self->type_object = TypeObjectFactoryCreateShared(tc);
            if (self->type_object == NULL) {
                SEDP_LOG(QNLOG_ERROR, "local convert TypeObject from typecode for topic(%s %s) failed.", topicName,
                         typeName);
                goto fail;
            }
        }
    }
    return 0;
fail:
    QNDealloc(NULL, self->topic_name);
    QNDealloc(NULL, self->type_name);
    self->topic_name = NULL;
    self->type_name = NULL;
    return -1;
}

// Announces a registered topic to the peers. A name that was not added before gives
// DDS_RETCODE_NO_DATA, and a builtin topic counts as done without being sent. Otherwise the result
// is 0, -1 when the sample could not be filled, or the return code of the failed write.
QN_INT32 QNSedpEnableTopic(QNSedp* self, TopicImpl* topic)
{
    setDebugEntity(self, ENTITYID_SEDP_BUILTIN_TOPIC_WRITER);
    const char* name = topic->m_description.m_topicName;
    if (self->m_topics->find(name) == self->m_topics->end()) {
        SEDP_DEBUG(self, 93, BUILTIN_TOPIC_TOPIC_NAME, "local(%s) ignore enable unknown topic(%s)", localText(self),
                   name);
        return DDS_RETCODE_NO_DATA;
    }
    if (isBuiltinKind(topic->m_guid)) {
        return 0;
    }
    DDS_TopicBuiltinTopicData data;
    DDS_TopicBuiltinTopicDataInitial(&data);
    QN_INT32 r = QNSedpFillLocalDiscoveredTopicData(&data, topic);
    if (r != 0) {
        DDS_TopicBuiltinTopicDataDestroy(&data);
        return -1;
    }
    // The sample lives on the stack and is destroyed right after the write, whether or not the
    // write succeeded. The code is kept in r and tested only afterwards, so both outcomes share
    // the one release.
    r = DataWriterWrite(self->m_topicWriter, &data, &DDS_HANDLE_NIL_NATIVE);
    DDS_TopicBuiltinTopicDataDestroy(&data);
    if (r != DDS_RETCODE_OK) {
        SEDP_LOG(QNLOG_ERROR, "local(%s) send data(t) for topic(%s) failed(%d).", localText(self), name, (int)r);
        return r;
    }
    SEDP_DEBUG(self, 94, BUILTIN_TOPIC_TOPIC_NAME, "local(%s) enable and send data(t) for topic(%s)", localText(self),
               name);
    return 0;
}

// NULL stands for three cases: a null name, a name without an entry, and an entry that only remote
// endpoints made. The last one means that NULL does not prove the name is absent from m_topics.
TopicImpl* QNSedpLookupLocalTopic(QNSedp* self, const char* topicName)
{
    setDebugEntity(self, ENTITYID_SEDP_BUILTIN_TOPIC_WRITER);
    if (topicName == NULL) {
        SEDP_DEBUG(self, 100, BUILTIN_TOPIC_TOPIC_NAME, "local(%s) ignore lookup null local topic name.",
                   localText(self));
        return NULL;
    }
    TopicMap::iterator it = self->m_topics->find(topicName);
    return it == self->m_topics->end() ? NULL : it->second.m_localTopic;
}

// Asked before a dispose is written through the topic writer. The null test covers the time before
// the publisher is linked and after QNSedpCleanupBuiltinEndpoints has cleared it.
static bool builtinPubEnabled(const QNSedp* self)
{
    return self->m_builtinPub != NULL && self->m_builtinPub->entity.m_enabled == ENABLED;
}

// Withdraws the announcement and then the registration. A failed dispose gives -1 but the local
// entry is still cleared, so the record keeps no pointer to a topic that is about to go. The entry
// itself is dropped only when neither a local topic nor a discovered type is left; otherwise a
// topic of the same name created later still learns about the remote types.
QN_INT32 QNSedpRemoveTopic(QNSedp* self, TopicImpl* topic)
{
    setDebugEntity(self, ENTITYID_SEDP_BUILTIN_TOPIC_WRITER);
    const char* name = topic->m_description.m_topicName;
    TopicMap::iterator it = self->m_topics->find(name);
    if (it == self->m_topics->end()) {
        SEDP_DEBUG(self, 102, BUILTIN_TOPIC_TOPIC_NAME, "local(%s) ignore remove local topic name(%s).",
                   localText(self), name);
        return 0;
    }
    QN_INT32 result = 0;
    if (!isBuiltinKind(topic->m_guid) && builtinPubEnabled(self)) {
        // A dispose needs only the key, so nothing but the GUID is set in the otherwise blank
        // sample.
        DDS_TopicBuiltinTopicData key;
        DDS_TopicBuiltinTopicDataInitial(&key);
        memcpy(&key.key, &topic->m_guid, sizeof(key.key));
        DDS_ReturnCode_t r = DataWriterDispose(self->m_topicWriter, &key, &DDS_HANDLE_NIL_NATIVE);
        DDS_TopicBuiltinTopicDataDestroy(&key);
        if (r != DDS_RETCODE_OK) {
            SEDP_LOG(QNLOG_ERROR, "local(%s) send dispose data(t) failed(%d).", localText(self), (int)r);
            result = -1;
        }
    }
    TopicTypeInfo& info = it->second;
    // Only this topic is withdrawn: another object of the same name keeps its entry.
    if (info.m_localTopic == topic) {
        info.m_localTopic = NULL;
    }
    // A type map that exists but is empty counts as no information, the same as a null one.
    if (info.m_localTopic == NULL && (info.m_discoveredTopicMap == NULL || info.m_discoveredTopicMap->empty())) {
        SEDP_DEBUG(self, 103, BUILTIN_TOPIC_TOPIC_NAME, "local(%s) remove topicTypeInfo(%s) since no related info.",
                   localText(self), name);
        deleteContainer(info.m_localReaderIds);
        deleteContainer(info.m_localWriterIds);
        releaseTypeMap(info.m_discoveredTopicMap);
        // The key pointer is taken before the erase, which invalidates the iterator, and freed
        // after it, because the map may still need the text while it removes the node.
        void* key = (void*)it->first;
        self->m_topics->erase(it);
        QNDealloc(NULL, key);
    }
    SEDP_DEBUG(self, 104, BUILTIN_TOPIC_TOPIC_NAME, "local(%s) remove local topic name(%s) finish.", localText(self),
               name);
    return result;
}

// Topic data travels inside the announcements of the topic's readers and writers, so a change is
// copied into each local endpoint's sample and the sample is written again. No other topic policy
// is carried over here. The topic must be the registered object itself, not just one of the same
// name; otherwise nothing happens and 0 is returned. The first failure stops the walk, and
// endpoints handled before it keep the new data.
QN_INT32 QNSedpUpdateTopicQos(QNSedp* self, TopicImpl* topic)
{
    setDebugEntity(self, ENTITYID_SEDP_BUILTIN_TOPIC_WRITER);
    TopicMap::iterator it = self->m_topics->find(topic->m_description.m_topicName);
    if (it == self->m_topics->end() || it->second.m_localTopic != topic) {
        SEDP_DEBUG(self, 106, BUILTIN_TOPIC_TOPIC_NAME, "local(%s) ignore local topic name(%s).", localText(self),
                   topic->m_description.m_topicName);
        return 0;
    }
    TopicTypeInfo& info = it->second;
    const DDS_CharSeq* topicData = &topic->m_qos.topic_data.value;
    if (info.m_localReaderIds != NULL) {
        for (GUIDSet::iterator r = info.m_localReaderIds->begin(); r != info.m_localReaderIds->end(); ++r) {
            // operator[] relies on each id in the set having a node in the map. The add functions
            // enter the map first and the set second, and removal takes the id out of the set
            // first. If that order were turned around, a missing id would make a null node here
            // and the access through it would fail.
            DiscoveredReaderData* d = (*self->m_localReader)[*r]->m_readerData;
            if (DDS_CharSeq_copy(&d->m_dcpsSubData.topic_data.value, topicData) == NULL) {
                SEDP_LOG(QNLOG_ERROR, "local(%s) copy topic data for guid(%s) topic_name(%s) update qos failed.",
                         localText(self), GuidToString(&*r), topic->m_description.m_topicName);
                return -1;
            }
            DDS_ReturnCode_t w = DataWriterWrite(self->m_subWriter, d, &DDS_HANDLE_NIL_NATIVE);
            if (w != DDS_RETCODE_OK) {
                SEDP_LOG(QNLOG_ERROR, "local(%s) send data(r) for reader(%s) topic qos update failed(%d).",
                         localText(self), GuidToString(&*r), (int)w);
                return -1;
            }
            SEDP_DEBUG(self, 107, BUILTIN_TOPIC_TOPIC_NAME, "local(%s) update reader(%s) topic qos finish.",
                       localText(self), GuidToString(&*r));
        }
    }
    if (info.m_localWriterIds != NULL) {
        for (GUIDSet::iterator wr = info.m_localWriterIds->begin(); wr != info.m_localWriterIds->end(); ++wr) {
            // Rests on the same order of registration as the reader loop. A failed write gives -2
            // here, while a failed copy gives -1 as for readers.
            DiscoveredWriterData* d = (*self->m_localWriter)[*wr]->m_writerData;
            if (DDS_CharSeq_copy(&d->m_dcpsPubData.topic_data.value, topicData) == NULL) {
                SEDP_LOG(QNLOG_ERROR, "local(%s) copy topic data for guid(%s) topic_name(%s) update qos failed.",
                         localText(self), GuidToString(&*wr), topic->m_description.m_topicName);
                return -1;
            }
            DDS_ReturnCode_t w = DataWriterWrite(self->m_pubWriter, d, &DDS_HANDLE_NIL_NATIVE);
            if (w != DDS_RETCODE_OK) {
                SEDP_LOG(QNLOG_ERROR, "local(%s) send data(r) for writer(%s) topic qos update failed(%d).",
                         localText(self), GuidToString(&*wr), (int)w);
                return -2;
            }
            SEDP_DEBUG(self, 108, BUILTIN_TOPIC_TOPIC_NAME, "local(%s) update writer(%s) topic qos finish.",
                       localText(self), GuidToString(&*wr));
        }
    }
    SEDP_DEBUG(self, 109, BUILTIN_TOPIC_TOPIC_NAME, "local(%s) update topic(%s) qos finish.", localText(self),
               topic->m_description.m_topicName);
    return 0;
}

// Records that the remote endpoint guid uses this topic name with this type name, and returns the
// topic's entry, or NULL when memory ran out. *hasEndpoint is written only when a local topic of
// that name exists, and then tells whether the type names agree. Without a local topic it keeps
// the caller's value, so the caller must set it beforehand.
TopicTypeInfo* QNSedpAddDiscoveredTopic(QNSedp* self, const char* topicName, const char* typeName, const GUID_t* guid,
                                        bool* hasEndpoint)
{
    setDebugEntity(self, ENTITYID_SEDP_BUILTIN_TOPIC_READER);
    // Both possible keys are copied up front. A copy that becomes a key is set to null at that
    // point, so the releases at the end of the function free just the unused ones.
    char* nameCopy = copyText(topicName);
    char* typeCopy = copyText(typeName);
    if (nameCopy == NULL || typeCopy == NULL) {
        SEDP_LOG(QNLOG_ERROR, "local(%s) malloc for topic(%u)/type(%u) name(%p %p) for map key failed.",
                 localText(self), (unsigned)(strlen(topicName) + 1), (unsigned)(strlen(typeName) + 1),
                 (void*)nameCopy, (void*)typeCopy);
        QNDealloc(NULL, nameCopy);
        QNDealloc(NULL, typeCopy);
        return NULL;
    }
    // Remembers whether this call made the topic's entry. On a later failure only such an entry is
    // taken out again; one that was there before may hold a local topic or other types and must
    // stay.
    bool madeEntry = false;
    TopicMap::iterator it = self->m_topics->find(topicName);
    if (it == self->m_topics->end()) {
        TopicTypeInfo blank = {NULL, NULL, NULL, NULL};
        QNPair<TopicMap::iterator, bool> ins = self->m_topics->insert(TopicMap::value_type(nameCopy, blank));
        if (!ins.second) {
            QNDealloc(NULL, nameCopy);
            QNDealloc(NULL, typeCopy);
            return NULL;
        }
        it = ins.first;
        nameCopy = NULL;  // now the entry's key
        madeEntry = true;
        SEDP_DEBUG(self, 162, BUILTIN_TOPIC_TOPIC_NAME, "local(%s) initial topic info for(%s).", localText(self),
                   topicName);
    } else {
        SEDP_DEBUG(self, 163, BUILTIN_TOPIC_TOPIC_NAME, "local(%s) find topic info for(%s).", localText(self),
                   topicName);
    }
    TopicTypeInfo* info = &it->second;
    TopicImpl* local = info->m_localTopic;
    if (info->m_discoveredTopicMap == NULL) {
        info->m_discoveredTopicMap = newContainer<DiscoveredTypeMap>();
        if (info->m_discoveredTopicMap == NULL) {
            SEDP_LOG(QNLOG_ERROR, "local(%s) new DiscoveredWriterInfo::DiscoveredTypeMap for topic(%s) failed.",
                     localText(self), topicName);
            goto failEntry;
        }
    }
    {
        // The braces around this part are needed: the goto above jumps to failEntry, and C++ does
        // not allow a jump past the initialisation of a variable into its scope. They end the
        // scope of the iterator before the label.
        DiscoveredTypeMap::iterator t = info->m_discoveredTopicMap->find(typeName);
        if (t != info->m_discoveredTopicMap->end()) {
            // The set absorbs an id that is announced again, so a repeated announcement of the
            // same endpoint changes nothing.
            t->second->insert(*guid);
            SEDP_DEBUG(self, 166, BUILTIN_TOPIC_TOPIC_NAME, "local(%s) find topic(%s) with type(%s).", localText(self),
                       topicName, typeName);
        } else {
            // One id set serves each type name and holds both readers and writers. That is why the
            // matching loops later test the entity kind of each id before they look it up.
            GUIDSet* set = newContainer<GUIDSet>();
            // The three steps are joined so that any failure leaves one state: the set is not in
            // the map and typeCopy still belongs to this function. The set is deleted here, the
            // text at failEntry.
            if (set == NULL || !set->insert(*guid).second ||
                !info->m_discoveredTopicMap->insert(DiscoveredTypeMap::value_type(typeCopy, set)).second) {
                deleteContainer(set);
                SEDP_LOG(QNLOG_ERROR,
                         "local(%s) new DiscoveredWriterInfo::DiscoveredTypeMap::GUIDSet for topic(%s) failed.",
                         localText(self), topicName);
                goto failEntry;
            }
            typeCopy = NULL;  // now the type map's key
            SEDP_DEBUG(self, 165, BUILTIN_TOPIC_TOPIC_NAME, "local(%s) add new topic(%s) with type(%s).",
                       localText(self), topicName, typeName);
            // Counted once per new type name, since a known type takes the other branch. With a
            // local type "A", two remote writers of type "B" raise the total by 1, not 2. This
            // fits the count QNSedpAddTopic makes when the local topic arrives last.
            if (local != NULL && strcmp(local->m_description.m_typeName, typeName) != 0) {
                local->m_topicStatus.total_count += 1;
                local->m_topicStatus.total_count_change += 1;
                SEDP_DEBUG(self, 164, BUILTIN_TOPIC_TOPIC_NAME, "local(%s) find topic(%s %s) with diff type(%s).",
                           localText(self), topicName, local->m_description.m_typeName, typeName);
                TopicImplInfoUser(local);
            }
        }
    }
    if (local != NULL) {
        *hasEndpoint = strcmp(local->m_description.m_typeName, typeName) == 0;
    } else {
        SEDP_DEBUG(self, 167, BUILTIN_TOPIC_TOPIC_NAME, "local(%s) no local topic(%s) with type(%s).", localText(self),
                   topicName, typeName);
    }
    SEDP_DEBUG(self, 168, BUILTIN_TOPIC_TOPIC_NAME,
               "local(%s) add local topic(%s) with type(%s) finish hasEndpoint(%d).", localText(self), topicName,
               typeName, local != NULL ? (int)*hasEndpoint : -1);
    QNDealloc(NULL, nameCopy);
    QNDealloc(NULL, typeCopy);
    return info;
failEntry:
    // Undoes the entry made above in the order used by QNSedpRemoveTopic: contents, then the map
    // node, then the key text. nameCopy is null by now in this case, so the key is not released
    // twice.
    if (madeEntry) {
        releaseTypeMap(info->m_discoveredTopicMap);
        void* key = (void*)it->first;
        self->m_topics->erase(it);
        QNDealloc(NULL, key);
    }
    QNDealloc(NULL, nameCopy);
    QNDealloc(NULL, typeCopy);
    return NULL;
}

// Forgets the announced topic data of one remote topic. The position after the erased one goes to
// *nextIter, so a caller can remove entries while walking the map; for an unknown id that is
// end(). The name and type records in m_topics are not touched.
QN_INT32 QNSedpRemoveDiscoveredTopic(QNSedp* self, const GUID_t* guid, DiscoveredTopicDataMap::iterator* nextIter)
{
    setDebugEntity(self, ENTITYID_SEDP_BUILTIN_TOPIC_READER);
    DiscoveredTopicDataMap::iterator it = self->m_discoveredTopicInfos->find(*guid);
    if (it == self->m_discoveredTopicInfos->end()) {
        if (nextIter != NULL) {
            *nextIter = it;
        }
        return 0;
    }
    // The sample is released while the iterator still points to it; the erase that follows removes
    // only the entry. The guid is not read again after this, so it may point into the entry being
    // removed.
    DiscoveredTopicDataDestroySample(NULL, it->second, NULL);
    DiscoveredTopicDataMap::iterator next = self->m_discoveredTopicInfos->erase(it);
    if (nextIter != NULL) {
        *nextIter = next;
    }
    return 0;
}

QNDDS_TEST_SEAM void LocalEndpointNodePrintData(const LocalEndpointNode*)
{
}

// ---- endpoint locators ----

// The text of a locator list for a log record, released with the record.
struct ListText {
    // Owned by this object and freed in its destructor, so an instance is meant to stay a local
    // variable: a copy would free the same text a second time. It may be null when the conversion
    // gave nothing, which c_str turns into an empty text for the %s in the log records.
    char* text;
    explicit ListText(const LocatorList_t* list) : text(LocatorListToString(list)) {}
    ~ListText() { QNDealloc(NULL, text); }
    const char* c_str() const { return text != NULL ? text : ""; }
};

// True when neither of the top two bits of the kind is set: 0x02 passes, 0xC2 and 0x42 do not. It
// decides between the participant's user lists and its metatraffic lists, and whether an
// endpoint's announced locators are reduced to its own.
static bool isUserKind(const GUID_t& guid)
{
    return (guid.m_entityId.entityKind & 0xC0) == 0;
}

// The participant's lists that an endpoint of this kind would receive on, as
// its announcement carries them: the user lists for user entities, else the
// metatraffic lists. Null before the participant discovery is linked.
static void participantLists(const QNSedp* self, const GUID_t& guid, const LocatorList_t** unicast,
                             const LocatorList_t** multicast)
{
    *unicast = NULL;
    *multicast = NULL;
    // Both results are null in this case, and callers must allow for it: listHolds takes null as
    // an empty list, and QNSedpAddLocalDataReader tests for it. In the other case the pointers
    // lead into the participant's own data and must not be changed or freed.
    if (self->m_spdp == NULL) {
        return;
    }
    const DPLocatorInfo* dp = &self->m_spdp->m_selfPartData.m_rtpsData.m_locaInfo;
    const bool user = isUserKind(guid);
    *unicast = user ? &dp->m_userUnicastAddrs : &dp->m_metaUnicastAddrs;
    *multicast = user ? &dp->m_userMulticastAddrs : &dp->m_metaMulticastAddrs;
}

// Two locators are the same only if kind, port and all 16 address bytes agree, so the same address
// with ports 7410 and 7411 counts as two. A null list holds nothing.
static bool listHolds(const LocatorList_t* list, const Locator_t* loc)
{
    for (QN_UINT32 i = 0; list != NULL && i < list->m_size; ++i) {
        const Locator_t* l = LocatorListConstAt(list, i);
        if (l->kind == loc->kind && l->port == loc->port && memcmp(l->address, loc->address, 16) == 0) {
            return true;
        }
    }
    return false;
}

// Keeps the locators on which the endpoint receives apart from its participant.
static QN_INT32 keepOwnLocators(QNSedp* self, const GUID_t* guid, const LocatorList_t* given,
                                const LocatorList_t* participant, LocatorList_t* kept, unsigned firstDebug,
                                QN_INT32 failure)
{
    // An endpoint needs sockets of its own only for locators its participant does not already
    // serve. Given ports 7000, 0 and 7410 on one address, with 7410 also in the participant's
    // list, only 7000 is kept. firstDebug is the first of three consecutive debug ids: no port,
    // shared with the participant, kept. The caller's code is returned only when an insert fails;
    // ending up with nothing kept is no failure.
    for (QN_UINT32 i = 0; i < given->m_size; ++i) {
        const Locator_t* loc = LocatorListConstAt(given, i);
        if (loc->port == 0) {
            SEDP_DEBUG(self, firstDebug, BUILTIN_TOPIC_TOPIC_NAME, "local(%s) ignore guid(%s) auto port locator(%u %s)",
                       localText(self), GuidToString(guid), (unsigned)i, LocatorToString(loc));
            continue;
        }
        if (listHolds(participant, loc)) {
            SEDP_DEBUG(self, firstDebug + 1, BUILTIN_TOPIC_TOPIC_NAME,
                       "local(%s) ignore guid(%s) same locator (%u %s) in dp", localText(self), GuidToString(guid),
                       (unsigned)i, LocatorToString(loc));
            continue;
        }
        QN_INT32 r = LocatorListInsertLocotor(kept, loc);
        if (r != 0) {
            SEDP_LOG(QNLOG_ERROR, "local(%s) insert locator(%s) for entity(%s) failed(%d).", localText(self),
                     LocatorToString(loc), GuidToString(guid), (int)r);
            return failure;
        }
        SEDP_DEBUG(self, firstDebug + 2, BUILTIN_TOPIC_TOPIC_NAME, "local(%s) insert locator(%s) for guid(%s)",
                   localText(self), LocatorToString(loc), GuidToString(guid));
    }
    return 0;
}

// Turns the endpoint's locator lists into transports of its own. Those the participant lacks are
// collected in a temporary DPLocatorInfo, from which netInfo is set up. The lists passed in belong
// to the announcement sample and are rewritten for user endpoints, so this must run before the
// sample is written. 0 is success; -3 to -5 are failures, and -4 and -5 each stand for more than
// one step.
QN_INT32 QNSedpFillNetLocatorInfo(QNSedp* self, NetLocatorInfo* netInfo, const GUID_t* guid, LocatorList_t* unicast,
                                  LocatorList_t* multicast)
{
    // The caller's operation keeps its own debug id for its later records.
    const EntityId_t callerId = self->m_debugGuid.m_entityId;
    setDebugEntity(self, ENTITYID_SEDP_BUILTIN_TOPIC_WRITER);
    const bool user = isUserKind(*guid);
    DPLocatorInfo own;
    DPLocatorInfoInitial(&own);
    // The kept locators go into the same kind of list they are compared with: user lists for user
    // endpoints, metatraffic lists otherwise. The other pair in the temporary stays as
    // initialised.
    LocatorList_t* ownUnicast = user ? &own.m_userUnicastAddrs : &own.m_metaUnicastAddrs;
    LocatorList_t* ownMulticast = user ? &own.m_userMulticastAddrs : &own.m_metaMulticastAddrs;
    const LocatorList_t* dpUnicast;
    const LocatorList_t* dpMulticast;
    participantLists(self, *guid, &dpUnicast, &dpMulticast);
    QN_INT32 result = keepOwnLocators(self, guid, unicast, dpUnicast, ownUnicast, 133, -3);
    if (result == 0) {
        result = keepOwnLocators(self, guid, multicast, dpMulticast, ownMulticast, 136, -4);
    }
    if (result == 0) {
        // Only a negative result counts as a failure here; zero and positive values both go on.
        QN_INT32 r = NetLocatorInfoInitial(netInfo, self->m_owner->m_domainId, guid, &self->m_owner->m_qos, &own);
        if (r < 0) {
            SEDP_LOG(QNLOG_ERROR, "local(%s) initial net locator info for guid(%s) failed(%d).", localText(self),
                     GuidToString(guid), (int)r);
            result = -5;
        }
    }
    // A user endpoint announces only what it adds to its participant's locators.
    if (result == 0 && user) {
        // Cleared first, so that the copy replaces the list and does not add to it. If the list
        // held one locator shared with the participant and one of its own, only the second remains
        // to be announced.
        LocatorListClear(unicast);
        if (LocatorListCopy(unicast, &own.m_userUnicastAddrs) != 0) {
            SEDP_LOG(QNLOG_ADMIN_INFO, "copy unicast LocatorList failed.");
            result = -4;
        } else {
            LocatorListClear(multicast);
            if (LocatorListCopy(multicast, &own.m_userMulticastAddrs) != 0) {
                SEDP_LOG(QNLOG_ADMIN_INFO, "copy multicast LocatorList failed.");
                result = -5;
            }
        }
    }
    // Each path reaches this point, failed or not, because the steps above are chained through
    // result and do not return early. The temporary lists are thus released once.
    DPLocatorInfoClear(&own);
    self->m_debugGuid.m_entityId = callerId;
    return result;
}

// Gives the endpoint its own transports when its announcement names locators;
// on failure nothing is left attached. 0, or the writer's or reader's code.
static QN_INT32 attachOwnLocators(QNSedp* self, LocalEndpointNode* node, const GUID_t* guid, void* entity,
                                  LocatorList_t* unicast, LocatorList_t* multicast, const char* what,
                                  const QN_INT32 codes[3])
{
    // The node owns the new block from here on, even if a later step fails: the callers then drop
    // the node through unregisterLocal, and LocalEndpointNodeDestroy cleans up and frees it. codes
    // holds, in this order, the results for a failed allocation, a failed setup and a failed
    // attachment to the receive threads.
    node->m_netInfo = (NetLocatorInfo*)QNMalloc(NULL, sizeof(NetLocatorInfo));
    if (node->m_netInfo == NULL) {
        SEDP_LOG(QNLOG_ERROR, "local(%s) malloc(%u) NetLocatorInfo for %s(%s) failed.", localText(self),
                 (unsigned)sizeof(NetLocatorInfo), what, GuidToString(guid));
        return codes[0];
    }
    // Zeroed before use, so that the cleanup after a failed setup does not meet stray values in
    // fields that were not reached.
    memset((void*)node->m_netInfo, 0, sizeof(NetLocatorInfo));
    QN_INT32 r = QNSedpFillNetLocatorInfo(self, node->m_netInfo, guid, unicast, multicast);
    if (r != 0) {
        ListText u(unicast), m(multicast);
        SEDP_LOG(QNLOG_ERROR, "local(%s) fill locator(%s %s) info for %s(%s) failed(%d).", localText(self), u.c_str(),
                 m.c_str(), what, GuidToString(guid), (int)r);
        NetLocatorInfoCleanup(node->m_netInfo);
        return codes[1];
    }
    r = DomainParticipantAddEntityRecvThread(self->m_owner, node->m_netInfo, guid, entity);
    if (r != 0) {
        SEDP_LOG(QNLOG_ERROR, "local(%s) DomainParticipantAddEntityRecvThread for %s(%s) failed(%d).", localText(self),
                 what, GuidToString(guid), (int)r);
        // What was attached before the failure goes again before the sockets close.
        DomainParticipantRemoveEntityRecvThread(self->m_owner, node->m_netInfo, guid);
        return codes[2];
    }
    return 0;
}

// Must run before the node is destroyed, since the receive threads work with the NetLocatorInfo
// that is freed with it. It is also called for endpoints that use the participant's locators,
// whose m_netInfo is null, and passes that on. A failure is only logged, because the callers go on
// with the removal anyway.
static void detachOwnLocators(QNSedp* self, LocalEndpointNode* node, const GUID_t* guid)
{
    QN_INT32 r = DomainParticipantRemoveEntityRecvThread(self->m_owner, node->m_netInfo, guid);
    if (r < 0) {
        SEDP_LOG(QNLOG_ERROR, "local(%s) remove entity(%s) receive thread failed(%d).", localText(self),
                 GuidToString(guid), (int)r);
    }
}

// ---- local writers ----

static QN_INT32 copyNames(char** topicName, char** typeName, const TopicImpl* topic)
{
    *topicName = copyText(topic->m_description.m_topicName);
    *typeName = copyText(topic->m_description.m_typeName);
    // Both names or neither: if one copy fails, the other is released and both outputs become
    // null. The sample that holds these fields can then still be destroyed in the usual way.
    if (*topicName == NULL || *typeName == NULL) {
        QNDealloc(NULL, *topicName);
        QNDealloc(NULL, *typeName);
        *topicName = NULL;
        *typeName = NULL;
        return -1;
    }
    return 0;
}

// NULL when the type has no typecode function, when that function returns null, or when the
// conversion fails. None of these stops the endpoint; it is then announced without a type object.
static TypeObject* typeObjectOf(const TopicImpl* topic)
{
    if (topic->m_typeInfo == NULL || topic->m_typeInfo->m_typecodeFunc == NULL) {
        return NULL;
    }
    TypeCodeHeader* tc = topic->m_typeInfo->m_typecodeFunc(topic->m_typeInfo->m_typeSupport);
    if (tc == NULL) {
        return NULL;
    }
    TypeObject* t = TypeObjectFactoryCreateShared(tc);
    if (t == NULL) {
        SEDP_LOG(QNLOG_WARNING, "convert TypeObject from TypeCode failed.");
    }
    return t;
}

// Gathers the announcement from three places: the writer's QoS, the publisher's QoS for
// presentation, partition and group data, and the topic for names, topic data and type. On failure
// the sample stays partly filled, and the caller must destroy it. -2 stands for unusable receive
// addresses and -1 for everything else.
QN_INT32 QNSedpFillLocalDiscoveredPublicationData(DiscoveredWriterData* self, DataWriterImpl* writer)
{
    if (self == NULL || writer == NULL) {
        SEDP_LOG(QNLOG_ERROR, "bad parameter self(%p) writer(%p).", (void*)self, (void*)writer);
        return -1;
    }
    DDS_PublicationBuiltinTopicData* d = &self->m_dcpsPubData;
    const DDS_DataWriterQos* q = &writer->qos;
    const DDS_PublisherQos* pq = &writer->factory->qos;
    const TopicImpl* topic = writer->topic;
    d->durability = q->durability;
    d->durability_service = q->durability_service;
    d->deadline = q->deadline;
    d->latency_budget = q->latency_budget;
    d->liveliness = q->liveliness;
    d->reliability = q->reliability;
    d->lifespan = q->lifespan;
    d->ownership = q->ownership;
    d->ownership_strength = q->ownership_strength;
    d->destination_order = q->destination_order;
    d->presention = pq->presentation;
    if (DDS_CharSeq_copy(&d->user_data.value, &q->user_data.value) == NULL ||
        DDS_StringSeq_copy(&d->partition.name, &pq->partition.name) == NULL ||
        DDS_CharSeq_copy(&d->group_data.value, &pq->group_data.value) == NULL ||
        DDS_CharSeq_copy(&d->topic_data.value, &topic->m_qos.topic_data.value) == NULL) {
        SEDP_LOG(QNLOG_ERROR, "copy QoS sequences for publication data failed.");
        return -1;
    }
    if (copyNames(&d->topic_name, &d->type_name, topic) != 0) {
        SEDP_LOG(QNLOG_ERROR, "malloc for topic_name or type_name failed.");
        return -1;
    }
    d->type_object = typeObjectOf(topic);
    if (QNSedpFillPropertyListFromQos(&d->property_list, &q->property) != 0) {
        SEDP_LOG(QNLOG_ADMIN_INFO, "QNSedpFillPropertyListFromQos for publication data failed.");
        return -1;
    }
    // The announcement carries the writer's own GUID here. It identifies the instance for later
    // writes and for the dispose in QNSedpRemoveLocalDataWriter, which passes this same sample.
    self->m_rtpsWriterInfo.m_remoteGUID = writer->guid;
    // Turns the receive addresses named in the QoS into locators. If both lists stay empty,
    // QNSedpAddLocalDataWriter attaches nothing and the writer runs on its participant's locators.
    if (!LocatorListFromStringSeq(&self->m_rtpsWriterInfo.m_multicastLocatorList,
                                  &self->m_rtpsWriterInfo.m_unicastLocatorList, &q->receive_addresses.addresses, NULL,
                                  1)) {
        ListText u(&self->m_rtpsWriterInfo.m_unicastLocatorList), m(&self->m_rtpsWriterInfo.m_multicastLocatorList);
        SEDP_LOG(QNLOG_ERROR, "LocatorListFromStringSeq(%s %s) failed.", u.c_str(), m.c_str());
        return -2;
    }
    return 0;
}

// Makes the set with the topic's first endpoint of that side. The variable is a reference to the
// entry's field, so the new set is stored in the entry and not just returned. NULL means that it
// could not be allocated.
static GUIDSet* topicSet(TopicTypeInfo* info, bool writers)
{
    GUIDSet*& set = writers ? info->m_localWriterIds : info->m_localReaderIds;
    if (set == NULL) {
        set = newContainer<GUIDSet>();
    }
    return set;
}

// One ignored side is enough to keep a pair apart, so the order of the two ids does not matter.
static bool isIgnored(const QNSedp* self, const GUID_t& a, const GUID_t& b)
{
    return self->m_ignoredEndpoint->find(a) != self->m_ignoredEndpoint->end() ||
           self->m_ignoredEndpoint->find(b) != self->m_ignoredEndpoint->end();
}

// The event is re-made before the old one goes, so a failure keeps the old period.
static QN_INT32 adoptShortestLease(QNSedp* self, const WriterLivelinessPair& pair)
{
    // The caller has already inserted the pair, so the new writer is found first only if the order
    // of the set puts it ahead of all others. In any other case the present timer period already
    // serves it, and nothing is re-made.
    LivelinessWriterInfoSet::iterator first = self->m_automaticWriter->begin();
    if (first == self->m_automaticWriter->end() || GUIDCompare(&first->m_writerId, &pair.m_writerId) != 0) {
        SEDP_DEBUG(self, 112, BUILTIN_PUBLICATION_TOPIC_NAME, "local(%s) add AUTOMATIC writer(%s) lease(%lu) recreate(0)",
                   localText(self), GuidToString(&pair.m_writerId),
                   (unsigned long)DurationGetMillisec(&pair.m_leaseDuration));
        return 0;
    }
    // Several assertions per lease, so one late DATA(m) does not cost a writer its liveliness.
    QN_UINT64 period = DurationGetMillisec(&pair.m_leaseDuration) / 3;
    // The division by three rounds down: a lease of 3000 ms gives a period of 1000 ms, 100 ms
    // gives 33, and 2 ms gives 0. The last is raised to 1, so that the timer does not get a period
    // of zero.
    if (period == 0) {
        period = 1;
    }
    QNTimer* timer = self->m_owner->m_timer;
    QNTimerUserEvent* made =
        timer == NULL ? NULL : timer->createEvent(period, 0xFFFFFFFFU, QNSedpSendAutoLiveliness, 0, self);
    if (made == NULL) {
        SEDP_LOG(QNLOG_ERROR,
                 "local(%s) re-create AUTOMATIC liveliness timer event for writer(%s) with duration(%lu) failed.",
                 localText(self), GuidToString(&pair.m_writerId), (unsigned long)period);
        return -6;
    }
    if (self->m_autoSendTimer != NULL) {
        timer->removeEvent(self->m_autoSendTimer, false);
    }
    self->m_autoSendTimer = made;
    SEDP_DEBUG(self, 112, BUILTIN_PUBLICATION_TOPIC_NAME, "local(%s) add AUTOMATIC writer(%s) lease(%lu) recreate(1)",
               localText(self), GuidToString(&pair.m_writerId), (unsigned long)period);
    return 0;
}

// Offers a new local writer to the readers already discovered for its topic and type. Those
// discovered later are not handled here. Matches are recorded on both sides: the reader's id in
// the node, and the writer's id in the remote reader's record. The removal functions rely on this
// to find the other side again.
static void matchNewWriter(QNSedp* self, DataWriterImpl* writer, LocalEndpointNode* node, TopicTypeInfo* info)
{
    const char* typeName = writer->topic->m_description.m_typeName;
    if (info->m_discoveredTopicMap == NULL) {
        SEDP_DEBUG(self, 114, BUILTIN_PUBLICATION_TOPIC_NAME,
                   "local(%s) no discovered remote endpoint with topic(%s) for guid(%s)", localText(self),
                   writer->topic->m_description.m_topicName, GuidToString(&writer->guid));
        return;
    }
    DiscoveredTypeMap::iterator t = info->m_discoveredTopicMap->find(typeName);
    if (t == info->m_discoveredTopicMap->end()) {
        SEDP_DEBUG(self, 115, BUILTIN_PUBLICATION_TOPIC_NAME,
                   "local(%s) no discovered remote endpoint with type(%s) for guid(%s)", localText(self), typeName,
                   GuidToString(&writer->guid));
        return;
    }
    GUID_t last = GUID_UNKNOWN;
    bool started = false;
    for (;;) {
        // The walk remembers the last id and not an iterator, and looks up its successor each
        // time. The match and dismatch calls below may therefore remove the current id from the
        // set without breaking the loop. The flag started is needed because the first round has no
        // last id to go on from.
        GUIDSet::iterator r = started ? t->second->upper_bound(last) : t->second->begin();
        if (r == t->second->end()) {
            return;
        }
        started = true;
        last = *r;
        // The set of a type mixes reader and writer ids, and a writer can be matched only with
        // readers.
        if (!EntityIdIsReader(&last.m_entityId)) {
            continue;
        }
        // An id can be filed under the topic without a reader record existing for it. There is
        // then no QoS to compare, and the id is passed over.
        DiscoveryReaderMap::iterator remote = self->m_remoteReader->find(last);
        if (remote == self->m_remoteReader->end()) {
            continue;
        }
        // Entered as not yet matched before the match call, so that the remote record already
        // knows the writer while the call runs. A refusal erases it again, and an accepted match
        // sets the flag to true.
        MatchedLocalWriterInfo provisional = {writer->guid, false};
        (*remote->second->m_matchedLocalWriter)[writer->guid] = provisional;
        // 0 is an accepted match. Any other value leaves the pair unmatched, but only a negative
        // one is logged as an error; a positive one appears just in the debug record.
        QN_INT32 res = DataWriterMatchReader(writer, &last, remote->second->m_readerData);
        if (res != 0) {
            remote->second->m_matchedLocalWriter->erase(writer->guid);
            if (res < 0) {
                SEDP_LOG(QNLOG_ERROR, "local(%s) associate writer(%s) with reader(%s) failed(%d)", localText(self),
                         GuidToString(&writer->guid), GuidToString2(&last), (int)res);
            }
        } else if (!isIgnored(self, writer->guid, last)) {
            node->m_remoteId->insert(last);
            (*remote->second->m_matchedLocalWriter)[writer->guid].matched = true;
            remote->second->m_spoke = true;
        } else {
            // The match was accepted, but one side is on the ignore list, so it is undone at once
            // and the provisional entry goes as well.
            QN_INT32 d = DataWriterDismatchReader(writer, &last);
            if (d < 0) {
                SEDP_LOG(QNLOG_ERROR, "local(%s) disassociate writer(%s) with reader(%s) ret(%d)", localText(self),
                         GuidToString(&writer->guid), GuidToString2(&last), (int)d);
            }
            remote->second->m_matchedLocalWriter->erase(writer->guid);
            // The type's entry is looked up again, since the iterator held until now must not be
            // relied on after the dismatch. If the entry is gone, no candidates are left.
            t = info->m_discoveredTopicMap->find(typeName);
            if (t == info->m_discoveredTopicMap->end()) {
                return;
            }
        }
        SEDP_DEBUG(self, 117, BUILTIN_SUBSCRIPTION_TOPIC_NAME,
                   "local(%s) add writer(%s) associate with reader(%s) with topic(%s) type(%s) assocRes(%d)",
                   localText(self), GuidToString(&writer->guid), GuidToString2(&last),
                   writer->topic->m_description.m_topicName, typeName, (int)res);
    }
}

// Takes back a registration that failed halfway, for readers as well as writers, since both maps
// are one type. The id leaves the topic's set before the map, so that an id in the set still has a
// node behind it. topicIds is null when the topic has no entry or its set could not be made.
static void unregisterLocal(QNSedp* self, LocalWriterMap* map, const GUID_t& guid, LocalEndpointNode* node,
                            GUIDSet* topicIds)
{
    if (topicIds != NULL) {
        topicIds->erase(guid);
    }
    map->erase(guid);
    LocalEndpointNodeDestroy(node);
    (void)self;
}

// Registers the writer in steps: build its announcement, enter it in the map and under its topic,
// attach its own transports, announce it, file its liveliness, match it. Each failing step undoes
// the ones before it. The topic must have been added with QNSedpAddTopic, or the result is -2.
// Other codes are -1 for the sample, -3 to -5 for the transports, -5 also for the announcement,
// and -6 for the liveliness timer.
QN_INT32 QNSedpAddLocalDataWriter(QNSedp* self, DataWriterImpl* writer, const GUID_t* guid)
{
    setDebugEntity(self, ENTITYID_SEDP_BUILTIN_PUBLICATIONS_WRITER);
    LocalEndpointNode* node = (LocalEndpointNode*)QNMalloc(NULL, sizeof(LocalEndpointNode));
    GUIDSet* remote = newContainer<GUIDSet>();
    DiscoveredWriterData* data = DiscoveredWriterDataCreateSample(NULL, true, NULL);
    // Filled only if the sample exists; -1 stands in for a missing one, so the test below covers
    // both.
    QN_INT32 fill = data == NULL ? -1 : QNSedpFillLocalDiscoveredPublicationData(data, writer);
    // The parts are released one by one, because the node is not zeroed yet:
    // LocalEndpointNodeDestroy would read unset pointers from it.
    if (node == NULL || remote == NULL || data == NULL || fill != 0) {
        SEDP_LOG(QNLOG_ERROR, "local(%s) create and fill local publication data for writer(%s) failed(%p %p %p %d).",
                 localText(self), GuidToString(guid), (void*)node, (void*)remote, (void*)data, (int)fill);
        QNDealloc(NULL, node);
        deleteContainer(remote);
        DiscoveredWriterDataDestroySample(NULL, data, NULL);
        return -1;
    }
    memset((void*)node, 0, sizeof(*node));
    node->m_entityImpl = writer;
    node->m_remoteId = remote;
    node->m_writerData = data;
    (*self->m_localWriter)[*guid] = node;
    const char* topicName = writer->topic->m_description.m_topicName;
    TopicMap::iterator it = self->m_topics->find(topicName);
    GUIDSet* ids = it == self->m_topics->end() ? NULL : topicSet(&it->second, true);
    if (ids == NULL || !ids->insert(*guid).second) {
        SEDP_LOG(QNLOG_ERROR, "local(%s) new topicInfo->m_localWriterIds for writer(%s) failed.", localText(self),
                 GuidToString(guid));
        unregisterLocal(self, self->m_localWriter, *guid, node, ids);
        return -2;
    }
    LocatorList_t* unicast = &data->m_rtpsWriterInfo.m_unicastLocatorList;
    LocatorList_t* multicast = &data->m_rtpsWriterInfo.m_multicastLocatorList;
    // Decided on the lists as the QoS gave them. attachOwnLocators then reduces the lists of a
    // user writer to what the participant lacks, so the two sizes can be zero afterwards even
    // though the node has a NetLocatorInfo.
    if (unicast->m_size != 0 || multicast->m_size != 0) {
        static const QN_INT32 codes[3] = {-3, -4, -5};
        QN_INT32 r = attachOwnLocators(self, node, guid, writer, unicast, multicast, "writer", codes);
        if (r != 0) {
            // -5 is the code of the last step, the only one that was handed the writer itself. The
            // writer's sendLocator is therefore cleared before the node and its NetLocatorInfo are
            // freed.
            if (r == -5) {
                writer->sendLocator = NULL;
            }
            unregisterLocal(self, self->m_localWriter, *guid, node, ids);
            return r;
        }
        if (QNLogVerifyDebugCondition(110, BUILTIN_PUBLICATION_TOPIC_NAME, &self->m_debugGuid)) {
            ListText u(unicast), m(multicast);
            SEDP_DEBUG(self, 110, BUILTIN_PUBLICATION_TOPIC_NAME, "local(%s) add writer(%s) with specific locators(%s %s)",
                       localText(self), GuidToString(guid), u.c_str(), m.c_str());
        }
    } else {
        SEDP_DEBUG(self, 111, BUILTIN_PUBLICATION_TOPIC_NAME, "local(%s) add writer(%s) with dp locators",
                   localText(self), GuidToString(guid));
    }
    // Builtin writers are registered and matched like others but are not announced. Failing to
    // list the topic in the participant's own announcement is only logged; failing to write the
    // endpoint's announcement ends the registration.
    if (!isBuiltinKind(*guid)) {
        if (QNSpdpAddTopic(self->m_spdp, topicName, true) != 0) {
            SEDP_LOG(QNLOG_ADMIN_INFO, "Add local topic \"%s\" information to DATA(p) failed.", topicName);
        }
        DDS_ReturnCode_t w = DataWriterWrite(self->m_pubWriter, data, &DDS_HANDLE_NIL_NATIVE);
        if (w != DDS_RETCODE_OK) {
            SEDP_LOG(QNLOG_ERROR, "local(%s) send data(w) for guid(%s) failed(%d).", localText(self),
                     GuidToString(guid), (int)w);
            // The undoing starts with what refers to the node's transports: the writer's pointer
            // and the receive threads. Only then does unregisterLocal free the node with its
            // NetLocatorInfo and sample.
            writer->sendLocator = NULL;
            detachOwnLocators(self, node, guid);
            QNSpdpRemoveTopic(self->m_spdp, topicName, true);
            unregisterLocal(self, self->m_localWriter, *guid, node, ids);
            return -5;
        }
    }
    // The lease is taken from the sample, not from the writer, and QNSedpRemoveLocalDataWriter
    // rebuilds the pair from the same field. Both must give the same value, or the pair would not
    // be found again.
    WriterLivelinessPair pair = {*guid, data->m_dcpsPubData.liveliness.lease_duration};
    // AUTOMATIC writers are kept alive by the timer, whose period may have to shrink for the new
    // one. MANUAL_BY_PARTICIPANT writers are just collected in their own set. MANUAL_BY_TOPIC
    // falls to the default, as no shared set is kept for it.
    switch (data->m_dcpsPubData.liveliness.kind) {
        case DDS_AUTOMATIC_LIVELINESS_QOS: {
            self->m_automaticWriter->insert(pair);
            QN_INT32 r = adoptShortestLease(self, pair);
            if (r != 0) {
                // The enable fails: undo the registration and withdraw the announcement.
                self->m_automaticWriter->erase(pair);
                // The announcement has already gone out at this point, so the peers are told with
                // a dispose. It must precede unregisterLocal, which frees the sample used as its
                // key.
                if (!isBuiltinKind(*guid)) {
                    QNSpdpRemoveTopic(self->m_spdp, topicName, true);
                    DataWriterDispose(self->m_pubWriter, data, &DDS_HANDLE_NIL_NATIVE);
                }
                detachOwnLocators(self, node, guid);
                unregisterLocal(self, self->m_localWriter, *guid, node, ids);
                return r;
            }
            break;
        }
        case DDS_MANUAL_BY_PARTICIPANT_LIVELINESS_QOS:
            self->m_manualByParticipantWriter->insert(pair);
            SEDP_DEBUG(self, 113, BUILTIN_PUBLICATION_TOPIC_NAME, "local(%s) add MANUAL_BY_PARTICIPANT writer(%s)",
                       localText(self), GuidToString(guid));
            break;
        default:
            break;
    }
    // Comes last, when the writer is registered, announced and filed, so that code reached through
    // a match finds it complete. A failed match with one reader does not fail the registration.
    matchNewWriter(self, writer, node, &it->second);
    return 0;
}

// Undoes QNSedpAddLocalDataWriter and returns 0 in each case, also for an unknown id: the writer
// is going away, and failures on the way are only logged. The node is freed last, because the
// topic name, the liveliness pair, the list of matched readers and the dispose key are all read
// from it.
QN_INT32 QNSedpRemoveLocalDataWriter(QNSedp* self, const GUID_t* guid)
{
    setDebugEntity(self, ENTITYID_SEDP_BUILTIN_PUBLICATIONS_READER);
    LocalWriterMap::iterator n = self->m_localWriter->find(*guid);
    if (n == self->m_localWriter->end()) {
        SEDP_LOG(QNLOG_WARNING, "local(%s) no writer with guid(%s) ignore remove.", localText(self), GuidToString(guid));
        return 0;
    }
    LocalEndpointNode* node = n->second;
    detachOwnLocators(self, node, guid);
    DiscoveredWriterData* data = node->m_writerData;
    // Points into the node's sample and not at a copy, so it is valid only until
    // LocalEndpointNodeDestroy.
    const char* topicName = data->m_dcpsPubData.topic_name;
    // Before the topic lookup: a writer released without its topic entry leaves no pair behind.
    WriterLivelinessPair pair = {*guid, data->m_dcpsPubData.liveliness.lease_duration};
    // The pair equals the one stored at registration, because QNSedpDataWriterUpdateQos leaves the
    // liveliness in the sample alone. The timer is not re-made here: its period stays as short as
    // the shortest lease required.
    if (data->m_dcpsPubData.liveliness.kind == DDS_AUTOMATIC_LIVELINESS_QOS) {
        self->m_automaticWriter->erase(pair);
    } else if (data->m_dcpsPubData.liveliness.kind == DDS_MANUAL_BY_PARTICIPANT_LIVELINESS_QOS) {
        self->m_manualByParticipantWriter->erase(pair);
    }
    TopicMap::iterator it = self->m_topics->find(topicName);
    if (it == self->m_topics->end()) {
        // Released all the same: a node left registered would outlive its writer.
        SEDP_DEBUG(self, 130, BUILTIN_SUBSCRIPTION_TOPIC_NAME, "local(%s) no topic(%s) for writer(%s)",
                   localText(self), topicName, GuidToString(guid));
        self->m_localWriter->erase(n);
        LocalEndpointNodeDestroy(node);
        return 0;
    }
    // Only the id leaves the topic's entry. The entry itself, and a set that is now empty, stay
    // until QNSedpRemoveTopic.
    if (it->second.m_localWriterIds != NULL) {
        it->second.m_localWriterIds->erase(*guid);
    }
    // The node lists the remote readers it matched, so their records can be cleared of this writer
    // without searching all of them. A reader that has been forgotten in the meantime is simply
    // skipped.
    for (GUIDSet::iterator r = node->m_remoteId->begin(); r != node->m_remoteId->end(); ++r) {
        DiscoveryReaderMap::iterator remote = self->m_remoteReader->find(*r);
        if (remote != self->m_remoteReader->end()) {
            remote->second->m_matchedLocalWriter->erase(*guid);
        }
    }
    if (!isBuiltinKind(*guid)) {
        if (QNSpdpRemoveTopic(self->m_spdp, topicName, true) != 0) {
            SEDP_LOG(QNLOG_ADMIN_INFO, "Remove local topic \"%s\" information to DATA(p) failed.", topicName);
        }
        DDS_ReturnCode_t r = DataWriterDispose(self->m_pubWriter, data, &DDS_HANDLE_NIL_NATIVE);
        if (r != DDS_RETCODE_OK) {
            SEDP_LOG(QNLOG_ERROR, "local(%s) send dispose data(w) for writer(%s) retCode(%d).", localText(self),
                     GuidToString(guid), (int)r);
        }
    }
    self->m_localWriter->erase(n);
    LocalEndpointNodeDestroy(node);
    SEDP_DEBUG(self, 131, BUILTIN_PUBLICATION_TOPIC_NAME, "local(%s) remove writer(%s) finished.", localText(self),
               GuidToString(guid));
    return 0;
}

// First drops the writer with what is known about it, then puts its id on the ignore list, even if
// the removal failed. The list is what isIgnored consults, so a pair with this id that matches
// later is taken apart again.
QN_INT32 QNSedpIgnoreDataWriter(QNSedp* self, const GUID_t* guid)
{
    setDebugEntity(self, ENTITYID_SEDP_BUILTIN_PUBLICATIONS_READER);
    QN_INT32 r = QNSedpRemoveDiscoveredDataWriter(self, guid, NULL);
    if (r < 0) {
        SEDP_LOG(QNLOG_ERROR, "local(%s) remove discovered writer(%s) failed(%d).", localText(self), GuidToString(guid),
                 (int)r);
    }
    self->m_ignoredEndpoint->insert(*guid);
    SEDP_DEBUG(self, 128, BUILTIN_PUBLICATION_TOPIC_NAME, "local(%s) ignore discovered writer(%s) finished(%d).",
               localText(self), GuidToString(guid), (int)r);
    return 0;
}

// ---- local readers ----

static QN_INT32 copyFilterProperty(DDS_ContentFilterProperty_t* p, const ContentFilteredTopicImpl* cft)
{
    // Copies the filter of a content-filtered topic into the announcement. Two topic names are
    // involved: the filtered topic's own and that of the topic it is based on. Texts copied before
    // a failure stay in the sample and are released when the caller destroys it. -6 means that a
    // text could not be copied, -7 the parameter list.
    const char* cftName = cft->m_base.m_topicName;
    const char* related = cft->m_topic->m_description.m_topicName;
    p->filterClassName = copyText("DDSSQL");
    p->contentFilteredTopicName = copyText(cftName);
    p->filterExpression = copyText(cft->m_filterExp);
    p->relatedTopicName = copyText(related);
    if (p->filterClassName == NULL || p->contentFilteredTopicName == NULL || p->filterExpression == NULL ||
        p->relatedTopicName == NULL) {
        // The fixed 7 is the size of "DDSSQL" with its NUL: 6 characters plus 1.
        SEDP_LOG(QNLOG_ERROR, "malloc(%u %u %u %u) for DiscoveredReaderData::ContentFilterProperty failed.", 7u,
                 (unsigned)(strlen(cftName) + 1), (unsigned)(strlen(cft->m_filterExp) + 1),
                 (unsigned)(strlen(related) + 1));
        return -6;
    }
    if (DDS_StringSeq_copy(&p->expressionParameters, &cft->m_filterPara) == NULL) {
        SEDP_LOG(QNLOG_ERROR, "QNStringCopy expressionParameters failed.");
        return -7;
    }
    return 0;
}

// The reader's counterpart of the publication fill, with the subscriber as the source of
// partition, presentation and group data. Most steps have a code of their own, from -1 to -9,
// which reaches only the log, since QNSedpAddLocalDataReader turns any of them into -4. A partly
// filled sample is left for the caller to destroy.
QN_INT32 QNSedpFillLocalDiscoveredSubscriptionData(DiscoveredReaderData* self, DataReaderImpl* reader)
{
    if (self == NULL || reader == NULL) {
        SEDP_LOG(QNLOG_ERROR, "bad parameter self(%p) reader(%p).", (void*)self, (void*)reader);
        return -1;
    }
    DDS_SubscriptionBuiltinTopicData* d = &self->m_dcpsSubData;
    const DDS_DataReaderQos* q = &reader->m_qos;
    const DDS_SubscriberQos* sq = &reader->m_parent->m_qos;
    // For a reader on a content-filtered topic, the announced topic name still comes from this
    // related topic, so that writers of it can match. The filtered topic's name goes only into the
    // filter property.
    const TopicImpl* topic = reader->m_relatedTopic;
    d->deadline = q->deadline;
    d->destination_order = q->destination_order;
    d->durability = q->durability;
    if (DDS_CharSeq_copy(&d->group_data.value, &sq->group_data.value) == NULL) {
        SEDP_LOG(QNLOG_ERROR, "DDS_CharSeq_copy group_data failed.");
        return -2;
    }
    d->latency_budget = q->latency_budget;
    d->liveliness = q->liveliness;
    d->ownership = q->ownership;
    d->presention = sq->presentation;
    d->reliability = q->reliability;
    if (DDS_StringSeq_copy(&d->partition.name, &sq->partition.name) == NULL) {
        SEDP_LOG(QNLOG_ERROR, "DDS_StringSeq_copy partition failed.");
        return -3;
    }
    d->time_based_filter = q->time_based_filter;
    if (DDS_CharSeq_copy(&d->topic_data.value, &topic->m_qos.topic_data.value) == NULL) {
        SEDP_LOG(QNLOG_ERROR, "DDS_CharSeq_copy topic_data.value failed.");
        return -4;
    }
    if (DDS_CharSeq_copy(&d->user_data.value, &q->user_data.value) == NULL) {
        SEDP_LOG(QNLOG_ERROR, "DDS_CharSeq_copy user_data.value failed.");
        return -5;
    }
    if (reader->m_contentFilterTopic != NULL) {
        QN_INT32 r = copyFilterProperty(&d->content_filter_property, reader->m_contentFilterTopic);
        if (r != 0) {
            return r;
        }
    }
    if (copyNames(&d->topic_name, &d->type_name, topic) != 0) {
        SEDP_LOG(QNLOG_ERROR, "malloc(%u %u) for topic_name or type_name failed.",
                 (unsigned)(strlen(topic->m_description.m_topicName) + 1),
                 (unsigned)(strlen(topic->m_description.m_typeName) + 1));
        return -8;
    }
    d->type_object = typeObjectOf(topic);
    if (QNSedpFillPropertyListFromQos(&d->property_list, &q->property) != 0) {
        SEDP_LOG(QNLOG_ADMIN_INFO, "QNSedpFillPropertyListFromQos for subscription data failed.");
        return -1;
    }
    self->m_rtpsReaderInfo.m_remoteGUID = reader->m_guid;
    // In RTPS this tells the writers that the reader does not ask for QoS values along with the
    // data.
    self->m_rtpsReaderInfo.m_expectInlineQos = false;
    // Empty lists afterwards mean that the reader has no addresses of its own and receives on its
    // participant's locators.
    if (!LocatorListFromStringSeq(&self->m_rtpsReaderInfo.m_multicastLocatorList,
                                  &self->m_rtpsReaderInfo.m_unicastLocatorList, &q->receive_addresses.addresses, NULL,
                                  1)) {
        ListText u(&self->m_rtpsReaderInfo.m_unicastLocatorList), m(&self->m_rtpsReaderInfo.m_multicastLocatorList);
        SEDP_LOG(QNLOG_ERROR, "LocatorListFromStringSeq(%s %s) failed.", u.c_str(), m.c_str());
        return -9;
    }
    return 0;
}

// Offers a new local reader to the writers already discovered for its topic and type, with the
// same walk by last id as matchNewWriter. No provisional entry is made on this side: the writer's
// record learns of the reader only once the association was accepted and is not ignored.
static void matchNewReader(QNSedp* self, DataReaderImpl* reader, LocalEndpointNode* node, TopicTypeInfo* info)
{
    const char* typeName = reader->m_relatedTopic->m_description.m_typeName;
    const char* topicName = reader->m_relatedTopic->m_description.m_topicName;
    if (info->m_discoveredTopicMap == NULL) {
        SEDP_DEBUG(self, 143, BUILTIN_SUBSCRIPTION_TOPIC_NAME,
                   "local(%s) no discovered remote endpoint with topic(%s) for guid(%s)", localText(self), topicName,
                   GuidToString(&reader->m_guid));
        return;
    }
    DiscoveredTypeMap::iterator t = info->m_discoveredTopicMap->find(typeName);
    if (t == info->m_discoveredTopicMap->end()) {
        SEDP_DEBUG(self, 144, BUILTIN_SUBSCRIPTION_TOPIC_NAME,
                   "local(%s) no discovered remote endpoint with type(%s) for guid(%s)", localText(self), typeName,
                   GuidToString(&reader->m_guid));
        return;
    }
    GUID_t last = GUID_UNKNOWN;
    bool started = false;
    for (;;) {
        GUIDSet::iterator w = started ? t->second->upper_bound(last) : t->second->begin();
        if (w == t->second->end()) {
            return;
        }
        started = true;
        last = *w;
        if (!EntityIdIsWriter(&last.m_entityId)) {
            continue;
        }
        DiscoveryWriterMap::iterator remote = self->m_remoteWriter->find(last);
        if (remote == self->m_remoteWriter->end()) {
            continue;
        }
        // A negative result is an error and is logged as such, 0 is an accepted association, and a
        // positive value leaves the pair unmatched with nothing to undo.
        QN_INT32 res = DataReaderImplAssociationWriter(reader, &last, QNSedpLookupDiscoveredWriterData(self, &last));
        if (res < 0) {
            SEDP_LOG(QNLOG_ERROR, "local(%s) associate reader(%s) with writer(%s %s %s) failed(%d)", localText(self),
                     GuidToString(&reader->m_guid), GuidToString2(&last), topicName, typeName, (int)res);
        } else if (res == 0) {
            if (!isIgnored(self, reader->m_guid, last)) {
                // Recorded on both sides. QNSedpRemoveLocalDataReader walks m_remoteId to erase
                // the reader from each writer's m_matchedLocalReader, so an entry on one side
                // alone would be left behind.
                node->m_remoteId->insert(last);
                remote->second->m_matchedLocalReader->insert(reader->m_guid);
                remote->second->m_spoke = true;
            } else {
                // As the writer side does: an accepted but ignored writer is dropped again.
                DataReaderImplDisAssociateWriter(reader, &last);
                t = info->m_discoveredTopicMap->find(typeName);
                if (t == info->m_discoveredTopicMap->end()) {
                    return;
                }
            }
        }
        SEDP_DEBUG(self, 146, BUILTIN_SUBSCRIPTION_TOPIC_NAME,
                   "local(%s) add reader(%s) associate with writer(%s) with topic(%s) type(%s) assocRes(%d)",
                   localText(self), GuidToString(&reader->m_guid), GuidToString2(&last), topicName, typeName,
                   (int)res);
    }
}

// Follows the same steps as for a writer, with two differences: there is no liveliness to file,
// and the reliability may be lowered before the announcement. Codes are -1 for a null argument, -2
// to -4 for the node and its sample, -5 for a topic that was not added or whose id set refused the
// id, -6 to -8 for the transports and -10 for the announcement.
QN_INT32 QNSedpAddLocalDataReader(QNSedp* self, DataReaderImpl* reader, const GUID_t* guid)
{
    if (self == NULL || reader == NULL || guid == NULL) {
        SEDP_LOG(QNLOG_ERROR, "bad parameter self(%p) reader(%p) guid(%p).", (void*)self, (void*)reader,
                 (const void*)guid);
        return -1;
    }
    setDebugEntity(self, ENTITYID_SEDP_BUILTIN_SUBSCRIPTIONS_WRITER);
    LocalEndpointNode* node = (LocalEndpointNode*)QNMalloc(NULL, sizeof(LocalEndpointNode));
    if (node == NULL) {
        SEDP_LOG(QNLOG_ERROR, "local(%s) alloc(%u) LocalEndpointNode for reader(%s) failed.", localText(self),
                 (unsigned)sizeof(LocalEndpointNode), GuidToString(guid));
        return -2;
    }
    // Zeroed at once, unlike on the writer side, so that from the sample onwards a failure can be
    // handed to LocalEndpointNodeDestroy whole.
    memset((void*)node, 0, sizeof(*node));
    node->m_remoteId = newContainer<GUIDSet>();
    if (node->m_remoteId == NULL) {
        SEDP_LOG(QNLOG_ERROR, "local(%s) new GUIDSet for reader(%s) failed.", localText(self), GuidToString(guid));
        QNDealloc(NULL, node);
        return -3;
    }
    node->m_readerData = DiscoveredReaderDataCreateSample(NULL, true, NULL);
    QN_INT32 fill = node->m_readerData == NULL ? -1 : QNSedpFillLocalDiscoveredSubscriptionData(node->m_readerData, reader);
    if (fill != 0) {
        SEDP_LOG(QNLOG_ERROR, "local(%s) create and fill local subscription data for reader(%s) failed(%d).",
                 localText(self), GuidToString(guid), (int)fill);
        LocalEndpointNodeDestroy(node);
        return -4;
    }
    node->m_entityImpl = reader;
    (*self->m_localReader)[*guid] = node;
    const char* topicName = reader->m_relatedTopic->m_description.m_topicName;
    TopicMap::iterator it = self->m_topics->find(topicName);
    GUIDSet* ids = it == self->m_topics->end() ? NULL : topicSet(&it->second, false);
    if (ids == NULL || !ids->insert(*guid).second) {
        SEDP_LOG(QNLOG_ERROR, "local(%s) new topicInfo->m_localReaderids for reader(%s) failed.", localText(self),
                 GuidToString(guid));
        unregisterLocal(self, self->m_localReader, *guid, node, ids);
        return -5;
    }
    DDS_SubscriptionBuiltinTopicData* sub = &node->m_readerData->m_dcpsSubData;
    // Without a UDP path a reliable volatile reader is served best effort: the
    // transports it has deliver reliably themselves.
    bool switchToBestEffort = !isBuiltinKind(*guid) && sub->durability.kind == DDS_VOLATILE_DURABILITY_QOS;
    // The flag above starts out true for a volatile user reader and is taken back below as soon as
    // a UDP path shows up. Builtin readers and those with a stronger durability start with false
    // and keep the reliability they asked for.
    LocatorList_t* unicast = &node->m_readerData->m_rtpsReaderInfo.m_unicastLocatorList;
    LocatorList_t* multicast = &node->m_readerData->m_rtpsReaderInfo.m_multicastLocatorList;
    // Read before attachOwnLocators, which may remove locators from this list. The value is used
    // only in the debug record.
    const bool rapidio = LocatorListContainsKind(unicast, LOCATOR_KIND_RAPIDIO);
    if (unicast->m_size != 0 || multicast->m_size != 0) {
        static const QN_INT32 codes[3] = {-6, -7, -8};
        QN_INT32 r = attachOwnLocators(self, node, guid, reader, unicast, multicast, "reader", codes);
        if (r != 0) {
            unregisterLocal(self, self->m_localReader, *guid, node, ids);
            return r;
        }
        // Looks at the receive locators really set up for the reader, not at the list in its QoS.
        // One entry in the UDP map is enough to keep the reliability.
        const UDPLocatorInfo::RecvLocatorMap* udp = node->m_netInfo->m_udpv4Info.m_recvLocatorMap;
        if (udp != NULL && udp->size() != 0) {
            switchToBestEffort = false;
        }
        if (QNLogVerifyDebugCondition(140, BUILTIN_SUBSCRIPTION_TOPIC_NAME, &self->m_debugGuid)) {
            ListText u(unicast), m(multicast);
            SEDP_DEBUG(self, 140, BUILTIN_SUBSCRIPTION_TOPIC_NAME,
                       "local(%s) add reader(%s) with useReliableTransport(%d) containsRapidio(%d) from specific "
                       "locators(%s %s)",
                       localText(self), GuidToString(guid), (int)switchToBestEffort, (int)rapidio, u.c_str(),
                       m.c_str());
        }
    } else {
        const LocatorList_t* dpUnicast;
        const LocatorList_t* dpMulticast;
        participantLists(self, *guid, &dpUnicast, &dpMulticast);
        // A participant that announces no locators yet shows no transport
        // at all, so nothing says the reader lacks a UDP path.
        const bool announcesNone = (dpUnicast == NULL || dpUnicast->m_size == 0) &&
                                   (dpMulticast == NULL || dpMulticast->m_size == 0);
        // A participant that lists a UDPv4 locator next to a RapidIO one keeps the reader
        // reliable. One that lists only RapidIO locators leaves the flag true, and the reader is
        // switched.
        if (announcesNone || (dpUnicast != NULL && LocatorListContainsKind(dpUnicast, LOCATOR_KIND_UDPv4)) ||
            (dpMulticast != NULL && LocatorListContainsKind(dpMulticast, LOCATOR_KIND_UDPv4))) {
            switchToBestEffort = false;
        }
        if (QNLogVerifyDebugCondition(141, BUILTIN_SUBSCRIPTION_TOPIC_NAME, &self->m_debugGuid)) {
            ListText u(dpUnicast), m(dpMulticast);
            SEDP_DEBUG(self, 141, BUILTIN_SUBSCRIPTION_TOPIC_NAME,
                       "local(%s) add reader(%s) with useReliableTransport(%d) containsRapidio(%d) from dp "
                       "locators(%s %s)",
                       localText(self), GuidToString(guid), (int)switchToBestEffort,
                       (int)(dpUnicast != NULL && LocatorListContainsKind(dpUnicast, LOCATOR_KIND_RAPIDIO)),
                       u.c_str(), m.c_str());
        }
    }
    if (switchToBestEffort) {
        // The reader's own QoS and its announcement change together and before the write below, so
        // that the peers match against the reliability the reader really uses. For a reader that
        // is best effort already, this changes nothing.
        reader->m_qos.reliability.kind = DDS_BEST_EFFORT_RELIABILITY_QOS;
        sub->reliability.kind = DDS_BEST_EFFORT_RELIABILITY_QOS;
        SEDP_DEBUG(self, 142, BUILTIN_SUBSCRIPTION_TOPIC_NAME,
                   "local(%s) set reader(%s) reliability to BEST_EFFORT because of reliable transport",
                   localText(self), GuidToString(guid));
    }
    if (!isBuiltinKind(*guid)) {
        if (QNSpdpAddTopic(self->m_spdp, topicName, false) != 0) {
            SEDP_LOG(QNLOG_ADMIN_INFO, "Add local topic \"%s\" information to DATA(p) failed.", topicName);
        }
        DDS_ReturnCode_t w = DataWriterWrite(self->m_subWriter, node->m_readerData, &DDS_HANDLE_NIL_NATIVE);
        // Without its announcement the reader would stay unknown to the peers, so the registration
        // is undone: first the reader's pointer and the receive threads, then the topic in the
        // participant's announcement, and last the node with its transports.
        if (w != DDS_RETCODE_OK) {
            SEDP_LOG(QNLOG_ERROR, "local(%s) send data(r) for guid(%s) failed(%d).", localText(self),
                     GuidToString(guid), (int)w);
            reader->m_sendLocator = NULL;
            detachOwnLocators(self, node, guid);
            QNSpdpRemoveTopic(self->m_spdp, topicName, false);
            unregisterLocal(self, self->m_localReader, *guid, node, ids);
            return -10;
        }
    }
    matchNewReader(self, reader, node, &it->second);
    return 0;
}

// Undoes QNSedpAddLocalDataReader, returns 0 in each case and only logs failures. As on the writer
// side, the node is freed last because the topic name, the matched writers and the dispose key are
// read from it.
QN_INT32 QNSedpRemoveLocalDataReader(QNSedp* self, const GUID_t* guid)
{
    setDebugEntity(self, ENTITYID_SEDP_BUILTIN_SUBSCRIPTIONS_WRITER);
    // Done before the lookup, so the remembered loan id is dropped even if the reader has no node
    // any more.
    if (GUIDCompare(&self->m_lastLoanId, guid) == 0) {
        self->m_lastLoanId = GUID_UNKNOWN;
    }
    LocalReaderMap::iterator n = self->m_localReader->find(*guid);
    if (n == self->m_localReader->end()) {
        SEDP_LOG(QNLOG_WARNING, "local(%s) no reader with guid(%s) ignore remove.", localText(self), GuidToString(guid));
        return 0;
    }
    LocalEndpointNode* node = n->second;
    detachOwnLocators(self, node, guid);
    // The node stays in m_localReader until near the end, and the steps in between call out, for
    // example to write the dispose. The mark lets code that finds the node in that time see that
    // it is going.
    node->m_isDeleting = true;
    DiscoveredReaderData* data = node->m_readerData;
    const char* topicName = data->m_dcpsSubData.topic_name;
    TopicMap::iterator it = self->m_topics->find(topicName);
    if (it == self->m_topics->end()) {
        // Released all the same: a node left registered would outlive its reader.
        SEDP_DEBUG(self, 159, BUILTIN_SUBSCRIPTION_TOPIC_NAME, "local(%s) no topic(%s) for reader(%s)",
                   localText(self), topicName, GuidToString(guid));
        self->m_localReader->erase(n);
        LocalEndpointNodeDestroy(node);
        return 0;
    }
    if (it->second.m_localReaderIds != NULL) {
        it->second.m_localReaderIds->erase(*guid);
    }
    // Takes the reader out of the records of the writers it was matched with. The set itself goes
    // with the node.
    for (GUIDSet::iterator w = node->m_remoteId->begin(); w != node->m_remoteId->end(); ++w) {
        DiscoveryWriterMap::iterator remote = self->m_remoteWriter->find(*w);
        if (remote != self->m_remoteWriter->end()) {
            remote->second->m_matchedLocalReader->erase(*guid);
        }
    }
    if (!isBuiltinKind(*guid)) {
        if (QNSpdpRemoveTopic(self->m_spdp, topicName, false) != 0) {
            SEDP_LOG(QNLOG_ADMIN_INFO, "Remove local topic \"%s\" information to DATA(p) failed.", topicName);
        }
        DDS_ReturnCode_t r = DataWriterDispose(self->m_subWriter, data, &DDS_HANDLE_NIL_NATIVE);
        if (r != DDS_RETCODE_OK) {
            SEDP_LOG(QNLOG_ERROR, "local(%s) send dispose data(r) for reader(%s) retCode(%d).", localText(self),
                     GuidToString(guid), (int)r);
        }
    }
    self->m_localReader->erase(n);
    LocalEndpointNodeDestroy(node);
    SEDP_DEBUG(self, 160, BUILTIN_SUBSCRIPTION_TOPIC_NAME, "local(%s) remove reader(%s) finished.", localText(self),
               GuidToString(guid));
    return 0;
}

// The counterpart of QNSedpIgnoreDataWriter: the reader is dropped first, then its id goes on the
// shared ignore list, whatever the removal returned. The result is 0 even when the removal failed,
// which shows only in the log.
QN_INT32 QNSedpIgnoreDataReader(QNSedp* self, const GUID_t* guid)
{
    setDebugEntity(self, ENTITYID_SEDP_BUILTIN_SUBSCRIPTIONS_READER);
    QN_INT32 r = QNSedpRemoveDiscoveredDataReader(self, guid, NULL);
    if (r < 0) {
        SEDP_LOG(QNLOG_ERROR, "local(%s) remove discovered reader(%s) failed(%d).", localText(self), GuidToString(guid),
                 (int)r);
    }
    self->m_ignoredEndpoint->insert(*guid);
    SEDP_DEBUG(self, 157, BUILTIN_SUBSCRIPTION_TOPIC_NAME, "local(%s) ignore discovered reader(%s) finished(%d).",
               localText(self), GuidToString(guid), (int)r);
    return 0;
}

// ---- QoS changes of local readers ----

// A changed sequence field: the old value kept for a restore.
struct SavedCharSeq {
    // Points into the announcement sample, so the node must stay in place until restoreCharSeq has
    // run.
    DDS_CharSeq* field;
    DDS_CharSeq old;
    // Set only after both copies succeeded, and it alone decides whether restoreCharSeq writes the
    // old value back.
    bool changed;
};

// Sets the field to the new value and keeps the old one, but leaves both alone when the values are
// equal: that is a success with changed false. The old sequence is initialised before anything can
// fail, so restoreCharSeq may be called after any outcome, and must be, to release it.
static bool saveAndSetCharSeq(SavedCharSeq& s, DDS_CharSeq* field, const DDS_CharSeq* now)
{
    s.field = field;
    s.changed = false;
    DDS_CharSeq_initialize(&s.old);
    if (DDS_CharSeq_compare(field, now) == 0) {
        return true;
    }
    if (DDS_CharSeq_copy(&s.old, field) == NULL || DDS_CharSeq_copy(field, now) == NULL) {
        return false;
    }
    s.changed = true;
    return true;
}

// Also ends the saved copy's life, so it runs once for each saveAndSetCharSeq. Whether the old
// value is written back depends on changed, which endSequences clears when the new value is to
// stay.
static void restoreCharSeq(SavedCharSeq& s)
{
    if (s.changed) {
        DDS_CharSeq_copy(s.field, &s.old);
    }
    DDS_CharSeq_finalize(&s.old);
}

// The changeable sequences of an announcement: user data always, partition
// and group data when the parent's QoS is given; old values kept for a restore.
struct SavedSequences {
    SavedCharSeq user, group;
    DDS_StringSeq* partitionField;
    DDS_StringSeq oldPartition;
    // True when the partition was really replaced. The update functions also read it to decide
    // whether matching must run again.
    bool partition;
};

// Pass null for both the new partition and the new group data when the parent's QoS is not given;
// those fields then stay untouched. If newPartition is given, newGroup must be too, since only the
// former is tested. After any result, endSequences must follow, with restore set when false was
// returned or the announcement could not be sent.
static bool saveAndSetSequences(SavedSequences& s, DDS_CharSeq* user, const DDS_CharSeq* newUser,
                                DDS_StringSeq* partition, const DDS_StringSeq* newPartition, DDS_CharSeq* group,
                                const DDS_CharSeq* newGroup)
{
    // The group part is prepared here because its turn may not come: the user data can fail first,
    // or the parent's QoS may be absent. endSequences finalizes it all the same and must not meet
    // unset memory.
    s.group.field = group;
    s.group.changed = false;
    DDS_CharSeq_initialize(&s.group.old);
    s.partitionField = partition;
    s.partition = false;
    DDS_StringSeq_initialize(&s.oldPartition);
    bool ok = saveAndSetCharSeq(s.user, user, newUser);
    if (ok && newPartition != NULL) {
        if (DDS_StringSeq_compare(partition, newPartition) != 0) {
            ok = DDS_StringSeq_copy(&s.oldPartition, partition) != NULL &&
                 DDS_StringSeq_copy(partition, newPartition) != NULL;
            s.partition = ok;
        }
        ok = ok && saveAndSetCharSeq(s.group, group, newGroup);
    }
    return ok;
}

// Tells whether the announcement has to be written again for the sequences alone, so that setting
// equal values sends nothing.
static bool sequencesChanged(const SavedSequences& s)
{
    return s.user.changed || s.partition || s.group.changed;
}

// Puts the old values back when asked, then releases them.
static void endSequences(SavedSequences& s, bool restore)
{
    if (restore && s.partition) {
        DDS_StringSeq_copy(s.partitionField, &s.oldPartition);
    }
    // With the flags cleared, the two restoreCharSeq calls only release the saved copies and leave
    // the new values in the sample.
    if (!restore) {
        s.user.changed = false;
        s.group.changed = false;
    }
    restoreCharSeq(s.user);
    restoreCharSeq(s.group);
    DDS_StringSeq_finalize(&s.oldPartition);
}

// Works in two passes after a QoS change. The first tries the known writers of the topic and type,
// so that pairs which did not fit before can form now. The second goes over the matched writers
// and drops those that no longer fit. Both compare with the QoS in the remote records, so the
// reader's new values must be in place before the call.
static void rematchReader(QNSedp* self, const GUID_t* guid, LocalEndpointNode* node)
{
    DataReaderImpl* reader = (DataReaderImpl*)node->m_entityImpl;
    const DDS_SubscriptionBuiltinTopicData* d = &node->m_readerData->m_dcpsSubData;
    TopicMap::iterator it = self->m_topics->find(d->topic_name);
    if (it == self->m_topics->end() || it->second.m_discoveredTopicMap == NULL) {
        SEDP_DEBUG(self, 152, BUILTIN_SUBSCRIPTION_TOPIC_NAME, "local(%s) no discovered endpoint for reader(%s)",
                   localText(self), GuidToString(guid));
        return;
    }
    DiscoveredTypeMap::iterator t = it->second.m_discoveredTopicMap->find(d->type_name);
    if (t == it->second.m_discoveredTopicMap->end()) {
        SEDP_DEBUG(self, 153, BUILTIN_SUBSCRIPTION_TOPIC_NAME, "local(%s) no discovered type for reader(%s)",
                   localText(self), GuidToString(guid));
        return;
    }
    for (GUIDSet::iterator w = t->second->begin(); w != t->second->end(); ++w) {
        DiscoveryWriterMap::iterator remote = self->m_remoteWriter->find(*w);
        // The id set also holds remote readers, and an id may have no writer record. Either way
        // there is nothing to associate with.
        if (!EntityIdIsWriter(&w->m_entityId) || remote == self->m_remoteWriter->end()) {
            continue;
        }
        QN_INT32 r = DataReaderImplAssociationWriter(reader, &*w, remote->second->m_writerData);
        if (r == 0) {
            node->m_remoteId->insert(*w);
            remote->second->m_matchedLocalReader->insert(*guid);
            remote->second->m_spoke = true;
        }
        SEDP_DEBUG(self, 154, BUILTIN_SUBSCRIPTION_TOPIC_NAME, "local(%s) reader(%s) association with writer(%s) ret(%d).",
                   localText(self), GuidToString(guid), GuidToString2(&*w), (int)r);
    }
    // The step to the next element is made inside the loop, because a dropped writer is erased
    // from the very set being walked; erase returns the element after it.
    for (GUIDSet::iterator w = node->m_remoteId->begin(); w != node->m_remoteId->end();) {
        DiscoveryWriterMap::iterator remote = self->m_remoteWriter->find(*w);
        if (remote == self->m_remoteWriter->end()) {
            ++w;
            continue;
        }
        QN_INT32 r = DataReaderImplUpdateWriterQos(reader, &*w, remote->second->m_writerData);
        if (r != 0) {
            SEDP_DEBUG(self, 155, BUILTIN_SUBSCRIPTION_TOPIC_NAME,
                       "local(%s) reader(%s) update qos influence association with writer(%s) updateRes(%d).",
                       localText(self), GuidToString(guid), GuidToString2(&*w), (int)r);
        }
        // A positive result means that the change ended the association, so both sides forget it.
        // A negative one is an error: it is logged and the pair stays recorded.
        if (r > 0) {
            remote->second->m_matchedLocalReader->erase(*guid);
            w = node->m_remoteId->erase(w);
            continue;
        }
        if (r < 0) {
            SEDP_LOG(QNLOG_ERROR, "local(%s) reader(%s) update qos influence association with writer(%s) failed(%d).",
                     localText(self), GuidToString(guid), GuidToString2(&*w), (int)r);
        }
        ++w;
    }
}

// Changes the announcement of a local reader as one unit: the new values are put in with the old
// ones kept, the sample is written if anything differs, and a failure puts the old values back and
// returns -1. It touches the sample and the matches, not the reader's own QoS. subQos may be null
// when the subscriber's policies did not change; partition and group data are then left alone.
QN_INT32 QNSedpDataReaderUpdateQos(QNSedp* self, const GUID_t* guid, const DDS_DataReaderQos* qos,
                                   const DDS_SubscriberQos* subQos)
{
    setDebugEntity(self, ENTITYID_SEDP_BUILTIN_SUBSCRIPTIONS_WRITER);
    LocalReaderMap::iterator n = self->m_localReader->find(*guid);
    if (n == self->m_localReader->end()) {
        SEDP_LOG(QNLOG_ERROR, "local(%s) no reader with guid(%s)", localText(self), GuidToString(guid));
        return -1;
    }
    LocalEndpointNode* node = n->second;
    DDS_SubscriptionBuiltinTopicData* d = &node->m_readerData->m_dcpsSubData;
    const DDS_DeadlineQosPolicy oldDeadline = d->deadline;
    const DDS_LatencyBudgetQosPolicy oldLatency = d->latency_budget;
    const DDS_TimeBasedFilterQosPolicy oldFilter = d->time_based_filter;
    // The comparisons must come before the assignments below, after which both sides would be
    // equal and no change would be seen.
    const bool deadline = DurationCompare(&d->deadline.period, &qos->deadline.period) != 0;
    const bool latency = DurationCompare(&d->latency_budget.duration, &qos->latency_budget.duration) != 0;
    const bool filter =
        DurationCompare(&d->time_based_filter.minimum_separation, &qos->time_based_filter.minimum_separation) != 0;
    d->deadline = qos->deadline;
    d->latency_budget = qos->latency_budget;
    d->time_based_filter = qos->time_based_filter;
    SavedSequences seqs;
    bool ok = saveAndSetSequences(seqs, &d->user_data.value, &qos->user_data.value, &d->partition.name,
                                  subQos != NULL ? &subQos->partition.name : NULL, &d->group_data.value,
                                  subQos != NULL ? &subQos->group_data.value : NULL);
    // Nothing is sent when all values are the same. The sample is written with the new values
    // already in it, so a failed write needs the restore below to keep the record in line with
    // what the peers last heard.
    if (ok && (deadline || latency || filter || sequencesChanged(seqs))) {
        DDS_ReturnCode_t w = DataWriterWrite(self->m_subWriter, node->m_readerData, &DDS_HANDLE_NIL_NATIVE);
        if (w != DDS_RETCODE_OK) {
            SEDP_LOG(QNLOG_ERROR, "local(%s) send data(r) failed(%d).", localText(self), (int)w);
            ok = false;
        }
    }
    // Taken out before endSequences finishes with the structure, because the decision about
    // matching follows later.
    const bool partition = seqs.partition;
    endSequences(seqs, !ok);
    if (!ok) {
        d->deadline = oldDeadline;
        d->latency_budget = oldLatency;
        d->time_based_filter = oldFilter;
        return -1;
    }
    // Of the values handled here, only deadline, latency budget and partition lead to a new match.
    // If just the minimum separation goes from 0 to 100 ms, the peers get a new announcement, but
    // the function returns here and the matches stay as they are.
    if (!(deadline || latency || partition)) {
        SEDP_DEBUG(self, 151, BUILTIN_SUBSCRIPTION_TOPIC_NAME,
                   "local(%s) update reader(%s) qos finish not influence association.", localText(self),
                   GuidToString(guid));
        return 0;
    }
    rematchReader(self, guid, node);
    return 0;
}

// ---- QoS changes of local writers ----

static void rematchWriter(QNSedp* self, const GUID_t* guid, LocalEndpointNode* node)
{
    // The writer's version of rematchReader, with the same two passes: first try the known readers
    // of the topic and type, then drop matched readers that no longer fit. The writer's new QoS
    // must be in place before the call.
    DataWriterImpl* writer = (DataWriterImpl*)node->m_entityImpl;
    const DDS_PublicationBuiltinTopicData* d = &node->m_writerData->m_dcpsPubData;
    TopicMap::iterator it = self->m_topics->find(d->topic_name);
    if (it == self->m_topics->end() || it->second.m_discoveredTopicMap == NULL) {
        SEDP_DEBUG(self, 123, BUILTIN_PUBLICATION_TOPIC_NAME, "local(%s) no discovered endpoint for writer(%s)",
                   localText(self), GuidToString(guid));
        return;
    }
    DiscoveredTypeMap::iterator t = it->second.m_discoveredTopicMap->find(d->type_name);
    if (t == it->second.m_discoveredTopicMap->end()) {
        SEDP_DEBUG(self, 124, BUILTIN_PUBLICATION_TOPIC_NAME, "local(%s) no discovered type for writer(%s)",
                   localText(self), GuidToString(guid));
        return;
    }
    for (GUIDSet::iterator r = t->second->begin(); r != t->second->end(); ++r) {
        DiscoveryReaderMap::iterator remote = self->m_remoteReader->find(*r);
        if (!EntityIdIsReader(&r->m_entityId) || remote == self->m_remoteReader->end()) {
            continue;
        }
        QN_INT32 res = DataWriterMatchReader(writer, &*r, remote->second->m_readerData);
        if (res == 0) {
            node->m_remoteId->insert(*r);
            // The remote reader's record keeps a small structure per writer and not just the id.
            // It is entered as matched at once, without the provisional step of matchNewWriter,
            // and replaces an earlier entry for the same writer.
            MatchedLocalWriterInfo m = {*guid, true};
            (*remote->second->m_matchedLocalWriter)[*guid] = m;
            remote->second->m_spoke = true;
        }
        SEDP_DEBUG(self, 125, BUILTIN_PUBLICATION_TOPIC_NAME, "local(%s) writer(%s) association with reader(%s) ret(%d).",
                   localText(self), GuidToString(guid), GuidToString2(&*r), (int)res);
    }
    for (GUIDSet::iterator r = node->m_remoteId->begin(); r != node->m_remoteId->end();) {
        DiscoveryReaderMap::iterator remote = self->m_remoteReader->find(*r);
        if (remote == self->m_remoteReader->end()) {
            ++r;
            continue;
        }
        QN_INT32 res = DataWriterImplUpdateReaderQos(writer, &*r, remote->second->m_readerData);
        if (res != 0) {
            SEDP_DEBUG(self, 126, BUILTIN_SUBSCRIPTION_TOPIC_NAME,
                       "local(%s) writer(%s) update qos influence association with reader(%s) updateRes(%d).",
                       localText(self), GuidToString(guid), GuidToString2(&*r), (int)res);
        }
        // Only a positive result ends the match and removes it on both sides. A negative one is
        // logged and the reader stays in the set, so a later update or the writer's removal still
        // reaches it.
        if (res > 0) {
            remote->second->m_matchedLocalWriter->erase(*guid);
            r = node->m_remoteId->erase(r);
            continue;
        }
        if (res < 0) {
            SEDP_LOG(QNLOG_ERROR, "local(%s) writer(%s) update qos influence association with reader(%s) failed(%d).",
                     localText(self), GuidToString(guid), GuidToString2(&*r), (int)res);
        }
        ++r;
    }
}

// Handles a local writer as QNSedpDataReaderUpdateQos handles a reader: set, announce, and restore
// on failure. -1 is an unknown writer, -2 a failed copy or write. Liveliness is not among the
// values changed, which keeps the writer's pair in the liveliness sets findable. pubQos may be
// null; partition and group data then stay as they are.
QN_INT32 QNSedpDataWriterUpdateQos(QNSedp* self, const GUID_t* guid, const DDS_DataWriterQos* dwQos,
                                   const DDS_PublisherQos* pubQos)
{
    setDebugEntity(self, ENTITYID_SEDP_BUILTIN_PUBLICATIONS_WRITER);
    LocalWriterMap::iterator n = self->m_localWriter->find(*guid);
    if (n == self->m_localWriter->end()) {
        SEDP_LOG(QNLOG_ERROR, "local(%s) no writer with guid(%s)", localText(self), GuidToString(guid));
        return -1;
    }
    LocalEndpointNode* node = n->second;
    DDS_PublicationBuiltinTopicData* d = &node->m_writerData->m_dcpsPubData;
    const DDS_DeadlineQosPolicy oldDeadline = d->deadline;
    const DDS_OwnershipStrengthQosPolicy oldStrength = d->ownership_strength;
    const DDS_LatencyBudgetQosPolicy oldLatency = d->latency_budget;
    const DDS_LifespanQosPolicy oldLifespan = d->lifespan;
    // Compared with the old values still in the sample, hence before the assignments that follow.
    const bool deadline = DurationCompare(&d->deadline.period, &dwQos->deadline.period) != 0;
    const bool strength = d->ownership_strength.value != dwQos->ownership_strength.value;
    const bool latency = DurationCompare(&d->latency_budget.duration, &dwQos->latency_budget.duration) != 0;
    const bool lifespan = DurationCompare(&d->lifespan.duration, &dwQos->lifespan.duration) != 0;
    d->deadline = dwQos->deadline;
    d->ownership_strength = dwQos->ownership_strength;
    d->latency_budget = dwQos->latency_budget;
    d->lifespan = dwQos->lifespan;
    SavedSequences seqs;
    bool ok = saveAndSetSequences(seqs, &d->user_data.value, &dwQos->user_data.value, &d->partition.name,
                                  pubQos != NULL ? &pubQos->partition.name : NULL, &d->group_data.value,
                                  pubQos != NULL ? &pubQos->group_data.value : NULL);
    // One write covers all changes together. Strength and lifespan count here too, since the peers
    // need the new values even though the matches do not depend on them.
    if (ok && (deadline || strength || latency || lifespan || sequencesChanged(seqs))) {
        DDS_ReturnCode_t w = DataWriterWrite(self->m_pubWriter, node->m_writerData, &DDS_HANDLE_NIL_NATIVE);
        if (w != DDS_RETCODE_OK) {
            SEDP_LOG(QNLOG_ERROR, "local(%s) send data(w) failed(%d).", localText(self), (int)w);
            ok = false;
        }
    }
    const bool partition = seqs.partition;
    endSequences(seqs, !ok);
    if (!ok) {
        // endSequences has already put the sequences back; these plain values were saved by copy
        // and are returned by hand, so the sample again holds what it had before the call.
        d->deadline = oldDeadline;
        d->ownership_strength = oldStrength;
        d->latency_budget = oldLatency;
        d->lifespan = oldLifespan;
        return -2;
    }
    // A change of ownership strength from 5 to 10 was announced above but ends here. Only a new
    // deadline, latency budget or partition goes on to rematchWriter.
    if (!(deadline || latency || partition)) {
        SEDP_DEBUG(self, 122, BUILTIN_PUBLICATION_TOPIC_NAME,
                   "local(%s) update writer(%s) qos finish not influence association.", localText(self),
                   GuidToString(guid));
        return 0;
    }
    rematchWriter(self, guid, node);
    return 0;
}
