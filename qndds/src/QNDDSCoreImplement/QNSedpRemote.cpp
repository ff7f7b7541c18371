// Remote writers and readers: their records, their matches with the local
// endpoints of the same topic and type, QoS updates and removal.
#include "QNSedpRemote.h"

#include <string.h>
#include <time.h>

#include "DataReaderImpl.h"
#include "DataWriterImpl.h"
#include "DiscoveryParameterCodec.h"
#include "DomainParticipantImpl.h"
#include "QNDiscoveryDrops.h"
#include "QNSedpLog.h"
#include "QNSpdpReception.h"
#include "TopicImpl.h"
#include "QNSharedMemory.h"

// Counterpart of makeContainer: runs the destructor and then the type's own operator delete. NULL
// is accepted, so error paths can pass containers that were not created.
template <class T>
static void dropContainer(T* c)
{
    if (c) {
        c->~T();
        T::operator delete(c);
    }
}

// Allocates through the container type's own operator new without throwing, so callers test for
// NULL. The result has to go back through dropContainer, not plain delete.
template <class T>
static T* makeContainer()
{
    void* block = T::operator new(sizeof(T), std::nothrow);
    return block == NULL ? NULL : new (block) T();
}

// Matching asks this again after an endpoint accepted its peer, since the ignore list may have
// changed while the call ran.
static bool ignoredGuid(const QNSedp* self, const GUID_t& g)
{
    return self->m_ignoredEndpoint->find(g) != self->m_ignoredEndpoint->end();
}

// Stricter than userEndpoint: kind 0x02 passes both tests, kind 0x42 passes only userEndpoint, and
// kind 0xC2 passes neither.
static bool userKind(const GUID_t& g)
{
    return (g.m_entityId.entityKind & 0xC0) == 0;
}

// The bound counts every endpoint but the builtin ones.
static bool userEndpoint(const GUID_t* g)
{
    return (g->m_entityId.entityKind & 0xC0) != 0xC0;
}

// Keeps two counters in step: the total that the bound is checked against and the participant's
// own share, which decides whether it may push others out. Each filing with 1 needs exactly one
// matching call with -1. Both counters stop at zero instead of wrapping round.
static void countEndpoint(QNSedp* self, const GUID_t* g, int by)
{
    if (!userEndpoint(g)) return;
    if (by > 0) self->m_remoteUserEndpoints++;
    else if (self->m_remoteUserEndpoints > 0) self->m_remoteUserEndpoints--;
    // The participant record may be gone already when its endpoints are removed; then the total
    // alone is adjusted.
    DiscoveryDPInfo* dp = QNSpdpFindDiscoveredDPInfo(self->m_spdp, &g->m_prefix);
    if (!dp) return;
    if (by > 0) dp->m_userEndpoints++;
    else if (dp->m_userEndpoints > 0) dp->m_userEndpoints--;
}

static bool sameEntityId(const EntityId_t& a, const EntityId_t& b)
{
    return memcmp(&a, &b, sizeof(a)) == 0;
}

// A copied octet sequence; an empty source empties the destination.
static bool copyOctets(DDS_CharSeq* dst, const DDS_CharSeq* src)
{
    // An empty source is handled by setting the length to 0, so old contents do not survive an
    // update that clears the value. A nonzero result of the set call counts as success.
    if (DDS_CharSeq_get_length(src) == 0) return DDS_CharSeq_set_length(dst, 0) != 0;
    return DDS_CharSeq_copy(dst, src) != NULL;
}

// Same contract as copyOctets, used for partition names: an announcement without partitions
// empties the stored list.
static bool copyStrings(DDS_StringSeq* dst, const DDS_StringSeq* src)
{
    if (DDS_StringSeq_get_length(src) == 0) return DDS_StringSeq_set_length(dst, 0) != 0;
    return DDS_StringSeq_copy(dst, src) != NULL;
}

// Two participants count as being on one host when any host address property of one equals any of
// the other as text. The name may occur several times in a list, so two local and three remote
// entries take up to six comparisons. A NULL list or no such property gives false.
bool QNPropertyListIsSameNode(const DDS_PropertyList* local, const DDS_PropertyList* remote)
{
    if (!local || !remote) return false;
    static const char* const kHostIp = "dds.sys_info.host_ip";
    for (QN_UINT32 i = 0; i < local->size; i++) {
        const DDS_Property* a = DDS_PropertyListAt(const_cast<DDS_PropertyList*>(local), i);
        if (!a || !a->name || !a->value || strcmp(a->name, kHostIp) != 0) continue;
        for (QN_UINT32 j = 0; j < remote->size; j++) {
            const DDS_Property* b = DDS_PropertyListAt(const_cast<DDS_PropertyList*>(remote), j);
            if (b && b->name && b->value && strcmp(b->name, kHostIp) == 0 && strcmp(a->value, b->value) == 0)
                return true;
        }
    }
    return false;
}

/* ---- the bounds ---- */

static const QN_INT64 kDropLogEveryMs = 60000;

// The monotonic clock keeps the log interval unaffected by changes of the wall clock. The cast
// comes before the multiplication so that it is done in 64 bits: 12 s and 345678901 ns give 12345.
static QN_INT64 monoMs()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (QN_INT64)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

// A drop is logged at once, later ones at most once a minute with their count since.
static bool dropLogDue(QN_INT64* lastMs, QN_UINT64* since)
{
    (*since)++;
    // The counter is raised even when nothing is logged, and the caller resets it after printing.
    // Drops at 5000, 20000 and 66000 ms log a count of 1, stay silent, then log a count of 2, as
    // 61000 ms have passed. A stored time of 0 means nothing was logged yet, which is why a clock
    // value of 0 is stored as 1.
    const QN_INT64 now = monoMs();
    if (*lastMs != 0 && now - *lastMs < kDropLogEveryMs) return false;
    *lastMs = now > 0 ? now : 1;
    return true;
}

// An endpoint speaks once it is matched with one of ours (which takes its
// participant having spoken, QNSpdpSpeaks): those the participant announced
// on topics nobody here uses never do. Noted at every match; a match seen
// here catches one noted nowhere else.
static bool writerSpoke(DiscoveredWriterInfo* w)
{
    // The flag is sticky: once set it outlives the match, so an endpoint that was matched before
    // is not let go for room after its local partner has gone.
    if (!w->m_matchedLocalReader->empty()) w->m_spoke = true;
    return w->m_spoke;
}

static bool readerSpoke(DiscoveredReaderInfo* r)
{
    if (!r->m_matchedLocalWriter->empty()) r->m_spoke = true;
    return r->m_spoke;
}

// Asks writers first and then readers, and updates the flag of the record it finds. An unknown
// GUID has not spoken.
bool QNSedpEndpointSpoke(QNSedp* self, const GUID_t* guid)
{
    if (!self || !guid) return false;
    DiscoveryWriterMap::iterator w = self->m_remoteWriter->find(*guid);
    if (w != self->m_remoteWriter->end()) return writerSpoke(w->second);
    DiscoveryReaderMap::iterator r = self->m_remoteReader->find(*guid);
    return r != self->m_remoteReader->end() && readerSpoke(r->second);
}

// Never let go: the builtin ones, and the local participant's own, heard back.
static bool kept(const QNSedp* self, const GUID_t& g)
{
    return !userEndpoint(&g) || (self->m_owner && GuidPrefixCompare(&g.m_prefix, &self->m_owner->m_prefix) == 0);
}

// The oldest filed user endpoint that never spoke is let go; false when all have.
static bool evictOneSilentEndpoint(QNSedp* self)
{
    const GUID_t* oldest = NULL;
    QN_UINT64 order = 0;
    bool writer = false;
    for (DiscoveryWriterMap::iterator it = self->m_remoteWriter->begin(); it != self->m_remoteWriter->end(); ++it) {
        if (kept(self, it->first) || writerSpoke(it->second)) continue;
        // Writers and readers draw m_filedOrder from one counter, so their ages compare directly
        // and the best writer carries over into the reader loop. With writers filed as 7 and 9 and
        // a reader as 4, the reader goes.
        if (!oldest || it->second->m_filedOrder < order) {
            oldest = &it->first;
            order = it->second->m_filedOrder;
            writer = true;
        }
    }
    for (DiscoveryReaderMap::iterator it = self->m_remoteReader->begin(); it != self->m_remoteReader->end(); ++it) {
        if (kept(self, it->first) || readerSpoke(it->second)) continue;
        if (!oldest || it->second->m_filedOrder < order) {
            oldest = &it->first;
            order = it->second->m_filedOrder;
            writer = false;
        }
    }
    if (!oldest) return false;
    // Copied because oldest points at the map's own key, which the erase destroys while the
    // removal function still reads its guid argument afterwards.
    const GUID_t gone = *oldest;
    const QN_UINT32 before = self->m_remoteUserEndpoints;
    if (writer) QNSedpRemoveDiscoveredDataWriter(self, &gone, NULL);
    else QNSedpRemoveDiscoveredDataReader(self, &gone, NULL);
    // Success is judged by the count, not by the return value: removing a reader with an unsettled
    // match returns 0 but keeps the record, and then no room was made.
    if (self->m_remoteUserEndpoints >= before) return false;
    self->m_evictedEndpoints++;
    QNSpdpGiveBackLater(self->m_spdp);
    SEDP_DEBUG(self, writer ? 186 : 202, writer ? BUILTIN_PUBLICATION_TOPIC_NAME : BUILTIN_SUBSCRIPTION_TOPIC_NAME,
               "local(%s) let silent remote endpoint(%s) go for room.", localText(self), GuidToString(&gone));
    return true;
}

// True means one more record fits now; nothing is reserved. It may remove another endpoint on the
// way, so callers must not hold map iterators or record pointers across it.
bool QNSedpRoomForEndpoint(QNSedp* self, const GUID_t* guid)
{
    if (!userEndpoint(guid)) return true;
    if (self->m_remoteUserEndpoints < QNSEDP_MAX_REMOTE_ENDPOINTS) return true;
    const DiscoveryDPInfo* dp = QNSpdpFindDiscoveredDPInfo(self->m_spdp, &guid->m_prefix);
    // Only a known participant with few endpoints of its own may displace a silent one. One that
    // already has QNSEDP_ROOM_MAKING_ENDPOINTS or more is turned away, so it cannot push out the
    // others by announcing more and more.
    if (dp && dp->m_userEndpoints < QNSEDP_ROOM_MAKING_ENDPOINTS && evictOneSilentEndpoint(self)) return true;
    self->m_droppedEndpoints++;
    DomainParticipantCountDiscoveryDrop(QNDISCOVERY_DROP_ENDPOINT);
    if (dropLogDue(&self->m_endpointDropLogMs, &self->m_endpointDropsSinceLog)) {
        SEDP_LOG(QNLOG_WARNING, "local(%s) drop remote endpoint(%s): %u remote writers and readers known already, no more "
                 "are kept (%llu dropped since the last warning).", localText(self), GuidToString(guid),
                 (unsigned)QNSEDP_MAX_REMOTE_ENDPOINTS, (unsigned long long)self->m_endpointDropsSinceLog);
        // Reset only after the warning was printed, so that suppressed drops add up for the next
        // one.
        self->m_endpointDropsSinceLog = 0;
    }
    return false;
}

// Whether a remote topic record may go for room: not the local
// participant's own (heard back), nor one whose topic name any remote
// endpoint that spoke (matched with one of ours) names. A topic only named
// by endpoints that never spoke, or by none, may go.
static bool topicMayGo(QNSedp* self, const GUID_t& key, const DDS_TopicBuiltinTopicData* topic)
{
    // The prefix is compared rather than the whole GUID, which covers each topic the local
    // participant announced itself.
    if (self->m_owner && GuidPrefixCompare(&key.m_prefix, &self->m_owner->m_prefix) == 0) return false;
    if (!topic || !topic->topic_name) return true;
    // Topic records and endpoints are tied together by topic name alone: the endpoints of all type
    // names under that topic are examined, not just those with the type of this record.
    TopicMap::iterator it = self->m_topics->find(topic->topic_name);
    if (it == self->m_topics->end() || !it->second.m_discoveredTopicMap) return true;
    DiscoveredTypeMap* types = it->second.m_discoveredTopicMap;
    for (DiscoveredTypeMap::iterator t = types->begin(); t != types->end(); ++t) {
        if (!t->second) continue;
        for (GUIDSet::iterator g = t->second->begin(); g != t->second->end(); ++g) {
            const GUID_t endpoint = *g;
            if (QNSedpEndpointSpoke(self, &endpoint)) return false;
        }
    }
    return true;
}

// The oldest filed remote topic record that may go is let go; false when none may.
static bool evictOneSilentTopic(QNSedp* self)
{
    // Keys were appended in the order of filing, so the first one that may go is the oldest.
    // Without a list nothing can be let go, even if records exist.
    QNVector<GUID_t, QNMemPoolAllocator<GUID_t> >* order = self->m_topicFilings;
    if (!order) return false;
    for (QN_UINT32 i = 0; i < order->size(); i++) {
        const GUID_t key = (*order)[i];
        DiscoveredTopicDataMap::iterator it = self->m_discoveredTopicInfos->find(key);
        // Keys of records removed earlier stay in the list and are skipped here. The key evicted
        // below stays in it as well, until QNSedpFileTopic prunes.
        if (it == self->m_discoveredTopicInfos->end() || !topicMayGo(self, key, it->second)) continue;
        DiscoveredTopicDataDestroySample(NULL, it->second, NULL);
        self->m_discoveredTopicInfos->erase(it);
        self->m_evictedTopics++;
        QNSpdpGiveBackLater(self->m_spdp);
        SEDP_DEBUG(self, 209, BUILTIN_TOPIC_TOPIC_NAME, "local(%s) let silent remote topic(%s) go for room.",
                   localText(self), GuidToString(&key));
        return true;
    }
    return false;
}

// Notes the age of a topic record just inserted. The list is created on first use; if that
// allocation fails, the topic stays known but cannot be chosen for eviction.
void QNSedpFileTopic(QNSedp* self, const GUID_t* guid)
{
    if (!self->m_topicFilings) {
        void* mem = QNMalloc(NULL, sizeof(*self->m_topicFilings));
        if (!mem) return;
        self->m_topicFilings = new (mem) QNVector<GUID_t, QNMemPoolAllocator<GUID_t> >();
    }
    QNVector<GUID_t, QNMemPoolAllocator<GUID_t> >* order = self->m_topicFilings;
    // keys of records gone since are dropped once they are as many as those kept
    if (order->size() >= 2 * self->m_discoveredTopicInfos->size() + 16) {
        QN_UINT32 kept = 0;
        for (QN_UINT32 i = 0; i < order->size(); i++) {
            const GUID_t key = (*order)[i];
            if (self->m_discoveredTopicInfos->find(key) != self->m_discoveredTopicInfos->end()) (*order)[kept++] = key;
        }
        while (order->size() > kept) order->pop_back();
    }
    order->push_back(*guid);
}

// Releases the list with an explicit destructor call, because it was built by placement new in
// memory from QNMalloc. The cleared pointer makes a second call harmless and lets a later filing
// start a new list.
void QNSedpForgetTopicFilings(QNSedp* self)
{
    if (!self || !self->m_topicFilings) return;
    self->m_topicFilings->~QNVector();
    QNDealloc(NULL, self->m_topicFilings);
    self->m_topicFilings = NULL;
}

// Unlike the endpoint bound, this one does not look at how many topics the announcing participant
// already has: any newcomer may replace the oldest topic that no matched endpoint names.
bool QNSedpRoomForTopic(QNSedp* self, const GUID_t* guid)
{
    if (self->m_discoveredTopicInfos->size() < QNSEDP_MAX_REMOTE_TOPICS) return true;
    if (evictOneSilentTopic(self)) return true;
    self->m_droppedTopics++;
    DomainParticipantCountDiscoveryDrop(QNDISCOVERY_DROP_TOPIC);
    if (dropLogDue(&self->m_topicDropLogMs, &self->m_topicDropsSinceLog)) {
        SEDP_LOG(QNLOG_WARNING, "local(%s) drop remote topic(%s): %u remote topics known already, no more are kept "
                 "(%llu dropped since the last warning).", localText(self), GuidToString(guid),
                 (unsigned)QNSEDP_MAX_REMOTE_TOPICS, (unsigned long long)self->m_topicDropsSinceLog);
        self->m_topicDropsSinceLog = 0;
    }
    return false;
}

// The builtin reader's entity id selects the table to search. Missing arguments and other readers
// yield true, so false always means a table was searched and held no entry.
bool QNSedpKnowsAnnounced(QNSedp* self, const GUID_t* reader, const DDS_InstanceHandle_t* key)
{
    if (!self || !reader || !key) return true;
    GUID_t guid;
    GUIDFromDDS_InstanceHandle(&guid, key);
    const EntityId_t& id = reader->m_entityId;
    if (sameEntityId(id, ENTITYID_SPDP_BUILTIN_PARTICIPANT_READER))
        return QNSpdpFindDiscoveredDPInfo(self->m_spdp, &guid.m_prefix) != NULL;
    if (sameEntityId(id, ENTITYID_SEDP_BUILTIN_PUBLICATIONS_READER))
        return self->m_remoteWriter->find(guid) != self->m_remoteWriter->end();
    if (sameEntityId(id, ENTITYID_SEDP_BUILTIN_SUBSCRIPTIONS_READER))
        return self->m_remoteReader->find(guid) != self->m_remoteReader->end();
    if (sameEntityId(id, ENTITYID_SEDP_BUILTIN_TOPIC_READER))
        return self->m_discoveredTopicInfos->find(guid) != self->m_discoveredTopicInfos->end();
    return true;
}

// Decides from the still serialized payload whether an announcement is worth keeping. It answers
// true whenever it cannot tell: missing arguments, another reader, a table with room or an
// unreadable key.
bool QNSedpKeepsAnnouncement(QNSedp* self, const GUID_t* reader, MessageBlock* payload, bool littleEndian)
{
    if (!self || !reader || !payload) return true;
    const EntityId_t& id = reader->m_entityId;
    const bool topic = sameEntityId(id, ENTITYID_SEDP_BUILTIN_TOPIC_READER);
    const bool pub = sameEntityId(id, ENTITYID_SEDP_BUILTIN_PUBLICATIONS_READER);
    if (!topic && !pub && !sameEntityId(id, ENTITYID_SEDP_BUILTIN_SUBSCRIPTIONS_READER)) return true;
    // The key is parsed only when the table is full, which keeps the usual case cheap. Both
    // endpoint readers share one bound, as remote writers and readers are counted together.
    const bool full = topic ? self->m_discoveredTopicInfos->size() >= QNSEDP_MAX_REMOTE_TOPICS
                            : self->m_remoteUserEndpoints >= QNSEDP_MAX_REMOTE_ENDPOINTS;
    if (!full) return true;
    DDS_InstanceHandle_t key;
    if (DiscoveryReadKeyHandle(payload, littleEndian, PID_ENDPOINT_GUID, &key) != 0) return true;  // the reader judges it
    GUID_t guid;
    GUIDFromDDS_InstanceHandle(&guid, &key);
    // Known records pass even at the bound, since their updates and removals need no new room. For
    // an unknown one the room function may evict, count a drop and log; the later add then finds
    // the room made here.
    if (topic)
        return self->m_discoveredTopicInfos->find(guid) != self->m_discoveredTopicInfos->end() ||
               QNSedpRoomForTopic(self, &guid);
    const bool known = pub ? self->m_remoteWriter->find(guid) != self->m_remoteWriter->end()
                           : self->m_remoteReader->find(guid) != self->m_remoteReader->end();
    return known || QNSedpRoomForEndpoint(self, &guid);
}

// Weak: the reader's matching tests give their own writer data.
QNDDS_TEST_SEAM DiscoveredWriterData* QNSedpLookupDiscoveredWriterData(QNSedp* self, const GUID_t* guid)
{
    // The result points into the record and is not a copy: it becomes invalid once the writer is
    // removed, whether by its participant or to make room.
    if (!self || !guid || !self->m_remoteWriter) return NULL;
    DiscoveryWriterMap::iterator it = self->m_remoteWriter->find(*guid);
    return it == self->m_remoteWriter->end() ? NULL : it->second->m_writerData;
}

// Returns the stored reader data itself, valid until the record is removed, or NULL when the
// reader is unknown.
DiscoveredReaderData* QNSedpLookupDiscoveredReaderData(QNSedp* self, const GUID_t* guid)
{
    if (!self || !guid || !self->m_remoteReader) return NULL;
    DiscoveryReaderMap::iterator it = self->m_remoteReader->find(*guid);
    return it == self->m_remoteReader->end() ? NULL : it->second->m_readerData;
}

// The participant's lists an endpoint of this kind is reached through.
static void dpLists(const DiscoveryDPInfo* dp, const GUID_t& guid, const LocatorList_t** uni,
                    const LocatorList_t** multi)
{
    // The pointers handed out refer to lists inside the participant record and are not copies.
    // Kind 0x02 gets the user traffic lists, 0xC2 and 0x42 the metatraffic lists.
    const DPLocatorInfo& l = dp->m_pData.m_rtpsData.m_locaInfo;
    *uni = userKind(guid) ? &l.m_userUnicastAddrs : &l.m_metaUnicastAddrs;
    *multi = userKind(guid) ? &l.m_userMulticastAddrs : &l.m_metaMulticastAddrs;
}

// Whether the local participant lets endpoints name TCP addresses their
// participant never announced.
static bool unannouncedAllowed(const QNSedp* self)
{
    const DomainParticipantImpl* dp = self->m_spdp ? self->m_spdp->m_relatedDp : NULL;
    if (!dp) return false;
    const DDS_PropertySeq* props = &dp->m_qos.property.value;
    for (DDS_ULong i = 0; i < DDS_PropertySeq_get_length(props); i++) {
        const DDS_Property_t* p = DDS_PropertySeq_get_reference(props, i);
        // The first property of this name that has a value decides; later ones are not looked at.
        // Exactly "true" or "1" allows, any other spelling refuses, as does a missing property.
        if (p && p->name && p->value && strcmp(p->name, "dds.connect_unannounced_addresses") == 0)
            return strcmp(p->value, "true") == 0 || strcmp(p->value, "1") == 0;
    }
    return false;
}

static bool announcedAddress(const DiscoveryDPInfo* dp, const Locator_t* l)
{
    const DPLocatorInfo& li = dp->m_pData.m_rtpsData.m_locaInfo;
    const LocatorList_t* lists[] = {&li.m_metaUnicastAddrs, &li.m_userUnicastAddrs, &li.m_dpRecvUnicastAddrs};
    for (const LocatorList_t* list : lists) {
        for (QN_UINT32 i = 0; i < list->m_size; i++) {
            // An IPv4 address sits in the last 4 bytes of the 16-byte locator address. Port and
            // kind are not compared, so another port on an announced host passes.
            if (memcmp(LocatorListConstAt(list, i)->address + 12, l->address + 12, 4) == 0) return true;
        }
    }
    return false;
}

// An endpoint's TCP locators are connected to: one at an address its
// participant did not announce in SPDP is dropped (unless allowed), so that a
// peer cannot point our connections at any host.
static void dropUnannouncedTcp(QNSedp* self, const DiscoveryDPInfo* dp, LocatorList_t* list, const GUID_t* guid)
{
    // The first pass only looks for an offending locator, so in the usual case the list is left
    // untouched and the property lookup is skipped.
    bool any = false;
    for (QN_UINT32 i = 0; i < list->m_size && !any; i++) {
        const Locator_t* l = LocatorListConstAt(list, i);
        any = l->kind == LOCATOR_KIND_TCPv4 && !announcedAddress(dp, l);
    }
    if (!any || unannouncedAllowed(self)) return;
    // The list is rebuilt from the locators that remain. Other kinds than TCP are kept without a
    // check, and the order of insertion follows the original list. The result may be empty, in
    // which case the caller falls back to the participant's addresses.
    LocatorList_t kept;
    LocatorListInitial(&kept);
    QN_UINT32 dropped = 0;
    for (QN_UINT32 i = 0; i < list->m_size; i++) {
        const Locator_t* l = LocatorListConstAt(list, i);
        if (l->kind == LOCATOR_KIND_TCPv4 && !announcedAddress(dp, l)) {
            dropped++;
            continue;
        }
        LocatorListInsertLocotor(&kept, l);
    }
    SEDP_LOG(QNLOG_WARNING, "local(%s) ignore %u TCP locators of endpoint(%s): not announced by its participant.",
             localText(self), (unsigned)dropped, GuidToString(guid));
    LocatorListClear(list);
    LocatorListCopy(list, &kept);
    LocatorListClear(&kept);
}

// Owns the text of a locator list for one scope, so that it is released however the block is left.
// Do not copy it: both destructors would release the same string. If the conversion gave NULL, c()
// yields an empty string fit for %s.
struct ListStr {
    char* t;
    explicit ListStr(const LocatorList_t* l) : t(LocatorListToString(l)) {}
    ~ListStr() { QNDealloc(NULL, t); }
    const char* c() const { return t ? t : ""; }
};

// Walks a GUID set in order while the calls may change it.
template <class F>
static void eachGuid(GUIDSet* set, F f)
{
    if (!set) return;
    GUID_t last = GUID_UNKNOWN;
    bool started = false;
    for (;;) {
        // The position is looked up afresh from the last GUID each time instead of keeping an
        // iterator that an erase in the callback would invalidate. If the set is A, B, C and the
        // callback for A erases B, C comes next. A GUID added behind the current one is still
        // visited, one added before it is not.
        GUIDSet::iterator it = started ? set->upper_bound(last) : set->begin();
        if (it == set->end()) return;
        started = true;
        // Taken by value, so the callback's argument stays valid even if it erases that very
        // element.
        last = *it;
        f(last);
    }
}

// NULL means the endpoint is not in the map, which callers treat as a reason to skip it, since the
// id sets are walked separately from the node maps.
static LocalEndpointNode* nodeOf(LocalWriterMap* map, const GUID_t& g)
{
    LocalWriterMap::iterator it = map->find(g);
    return it == map->end() ? NULL : it->second;
}

// The reader may have accepted a writer that was ignored meanwhile: undo it.
static void matchWriterToReaders(QNSedp* self, const GUID_t* guid, DiscoveredWriterInfo* info, TopicTypeInfo* topic)
{
    const char* tn = info->m_writerData->m_dcpsPubData.topic_name;
    const char* ty = info->m_writerData->m_dcpsPubData.type_name;
    eachGuid(topic->m_localReaderIds, [&](const GUID_t& rg) {
        LocalEndpointNode* node = nodeOf(self->m_localReader, rg);
        // Endpoints being deleted take no new matches.
        if (!node || node->m_isDeleting) return;
        DataReaderImpl* reader = (DataReaderImpl*)node->m_entityImpl;
        // Negative is an error, 0 a match; a positive result records nothing and shows up only in
        // the debug record below.
        QN_INT32 r = DataReaderImplAssociationWriter(reader, guid, info->m_writerData);
        if (r < 0) {
            SEDP_LOG(QNLOG_ERROR, "local reader(%s) match writer(%s) topicName(%s) typeName(%s) failed(%d).",
                     GuidToString(&rg), GuidToString2(guid), tn, ty, (int)r);
        } else if (r == 0) {
            if (!ignoredGuid(self, *guid)) {
                // A match is stored on both sides: the remote record lists the local reader, and
                // the reader's node lists the remote writer. Removal relies on the first to find
                // the readers it has to detach.
                info->m_matchedLocalReader->insert(rg);
                info->m_spoke = true;
                node->m_remoteId->insert(*guid);
            } else {
                DataReaderImplDisAssociateWriter(reader, guid);
            }
        }
        SEDP_DEBUG(self, 178, BUILTIN_SUBSCRIPTION_TOPIC_NAME,
                   "local(%s) match writer(%s) topicName(%s) typeName(%s) result(%d)", localText(self),
                   GuidToString(guid), tn, ty, (int)r);
    });
}

static QN_INT32 updateWriter(QNSedp* self, const GUID_t* guid, DiscoveredWriterInfo* info,
                             const DiscoveredWriterData* data)
{
    DDS_PublicationBuiltinTopicData& s = info->m_writerData->m_dcpsPubData;
    const DDS_PublicationBuiltinTopicData& n = data->m_dcpsPubData;
    // Just the policies listed here are taken over from a repeated announcement; the other stored
    // data, locators included, stays as first filed. The stored copy is changed before the readers
    // are asked, because they are handed that copy.
    s.deadline = n.deadline;
    s.latency_budget = n.latency_budget;
    s.lifespan = n.lifespan;
    s.ownership_strength = n.ownership_strength;
    if (!copyOctets(&s.user_data.value, &n.user_data.value) || !copyOctets(&s.group_data.value, &n.group_data.value) ||
        !copyOctets(&s.topic_data.value, &n.topic_data.value) || !copyStrings(&s.partition.name, &n.partition.name))
        SEDP_LOG(QNLOG_ERROR, "local(%s) copy qos of remote writer(%s) failed.", localText(self), GuidToString(guid));
    TopicMap::iterator t = n.topic_name ? self->m_topics->find(n.topic_name) : self->m_topics->end();
    // Without a local topic of the same type name, or with no local readers, the new QoS is stored
    // and there is nobody to tell. The order of the tests matters: t must not be dereferenced when
    // it is the end iterator.
    if (t == self->m_topics->end() || !t->second.m_localTopic || !t->second.m_localReaderIds || !n.type_name ||
        strcmp(n.type_name, t->second.m_localTopic->m_description.m_typeName) != 0) {
        SEDP_DEBUG(self, 171, BUILTIN_PUBLICATION_TOPIC_NAME,
                   "local(%s) has no matched local reader for remote writer(%s)", localText(self), GuidToString(guid));
        return 0;
    }
    eachGuid(t->second.m_localReaderIds, [&](const GUID_t& rg) {
        LocalEndpointNode* node = nodeOf(self->m_localReader, rg);
        if (!node || node->m_isDeleting) return;
        // An update can go either way: 0 means the pair matches, perhaps for the first time, and 1
        // means the change ended or prevented the match, so both sides forget each other.
        QN_INT32 r = DataReaderImplUpdateWriterQos((DataReaderImpl*)node->m_entityImpl, guid, info->m_writerData);
        if (r < 0) {
            SEDP_LOG(QNLOG_ERROR, "update writer(%s) qos to local reader(%s) failed(%d).", GuidToString(guid),
                     GuidToString2(&rg), (int)r);
        } else if (r == 0 && !ignoredGuid(self, *guid)) {
            info->m_matchedLocalReader->insert(rg);
            info->m_spoke = true;
            node->m_remoteId->insert(*guid);
            SEDP_DEBUG(self, 172, BUILTIN_PUBLICATION_TOPIC_NAME,
                       "local(%s) associate with remote writer(%s) caused by qos changed(%d)", localText(self),
                       GuidToString(guid), (int)r);
        } else if (r == 1) {
            info->m_matchedLocalReader->erase(rg);
            node->m_remoteId->erase(*guid);
            SEDP_DEBUG(self, 173, BUILTIN_PUBLICATION_TOPIC_NAME,
                       "local(%s) disassociate with remote writer(%s) caused by qos changed(%d)", localText(self),
                       GuidToString(guid), (int)r);
        }
    });
    SEDP_DEBUG(self, 174, BUILTIN_PUBLICATION_TOPIC_NAME,
               "local(%s) update remote writer(%s) topicName(%s) typeName(%s) qos finish.", localText(self),
               GuidToString(guid), n.topic_name, n.type_name);
    return 0;
}

// A GUID already on record goes to updateWriter, so it is not counted or filed twice. Returns 0
// also when the writer is ignored or there is no room; each negative value stands for a different
// failed step, and those paths release what was allocated so far.
QN_INT32 QNSedpAddDiscoveredDataWriter(QNSedp* self, const GUID_t* guid, DiscoveredWriterData* data)
{
    setDebugEntity(self, ENTITYID_SEDP_BUILTIN_PUBLICATIONS_READER);
    const char* tn = data->m_dcpsPubData.topic_name;
    const char* ty = data->m_dcpsPubData.type_name;
    if (ignoredGuid(self, *guid)) {
        SEDP_DEBUG(self, 170, BUILTIN_PUBLICATION_TOPIC_NAME, "local(%s) ignore remote writer(%s) topicName(%s) typeName(%s)",
                   localText(self), GuidToString(guid), tn, ty);
        return 0;
    }
    DiscoveryWriterMap::iterator known = self->m_remoteWriter->find(*guid);
    if (known != self->m_remoteWriter->end()) return updateWriter(self, guid, known->second, data);
    // Must come before the record is created and after the lookup: it may evict another endpoint,
    // and the known iterator is not used after this point.
    if (!QNSedpRoomForEndpoint(self, guid)) return 0;
    DiscoveredWriterInfo* info = (DiscoveredWriterInfo*)QNMalloc(NULL, sizeof(DiscoveredWriterInfo));
    GUIDSet* set = makeContainer<GUIDSet>();
    DiscoveredWriterData* copy = DiscoveredWriterDataCreateSample(NULL, true, NULL);
    if (!info || !set || !copy) {
        SEDP_LOG(QNLOG_ERROR, "local(%s) process writer(%s) alloc memory for DiscoveredWriterInfo failed(%p %p %p).",
                 localText(self), GuidToString(guid), (void*)info, (void*)set, (void*)copy);
        QNDealloc(NULL, info);
        dropContainer(set);
        if (copy) DiscoveredWriterDataDestroySample(NULL, copy, NULL);
        return -1;
    }
    // Zeroed because m_remoteAddr is finalized on later paths whether or not it was initialized; a
    // writer without locators of its own leaves it untouched.
    memset((void*)info, 0, sizeof(*info));
    if (!sameEntityId(guid->m_entityId, ENTITYID_SPDP_BUILTIN_PARTICIPANT_WRITER)) {
        WriterProxy& wp = data->m_rtpsWriterInfo;
        DiscoveryDPInfo* dp = QNSpdpFindDiscoveredDPInfo(self->m_spdp, &guid->m_prefix);
        // An endpoint is accepted only while its participant is known, since the record keeps a
        // pointer to the participant and may need its addresses. The participant announcement
        // writer is exempt.
        if (!dp) {
            SEDP_LOG(QNLOG_ERROR, "local(%s) get related dpInfo(%s) failed.", localText(self),
                     GuidPrefixToString2(&guid->m_prefix));
            QNDealloc(NULL, info);
            dropContainer(set);
            DiscoveredWriterDataDestroySample(NULL, copy, NULL);
            return -2;
        }
        // Has to run before the size test below: a writer whose locators are all dropped then
        // counts as having none and uses those of its participant.
        dropUnannouncedTcp(self, dp, &wp.m_unicastLocatorList, guid);
        // These changes are made in the caller's data; the stored copy is taken from it further
        // down, after the proxy has been adjusted.
        wp.m_writerSpecificLocators = wp.m_unicastLocatorList.m_size > 0 || wp.m_multicastLocatorList.m_size > 0;
        info->m_discoveredDpInfo = dp;
        const LocatorList_t* uni = &wp.m_unicastLocatorList;
        const LocatorList_t* multi = &wp.m_multicastLocatorList;
        if (wp.m_writerSpecificLocators) {
            // connections to its TCP locators come from a probe off the receive thread
            if (QNSpdpRemoteAddrInfoInitial(&info->m_remoteAddr, dp, self->m_spdp, guid, uni, multi) != 0)
                SEDP_LOG(QNLOG_ERROR, "self(%s) QNSpdpRemoteAddrInfoInitial for writer(%s) failed.", localText(self),
                         GuidToString(guid));
            else if (QNSpdpProbeWriterLater(self->m_spdp, guid, uni) != 0)
                SEDP_LOG(QNLOG_WARNING, "self(%s) probe writer(%s) addresses failed.", localText(self),
                         GuidToString(guid));
        } else {
            // The participant's lists are only pointed at, for the shared memory test and the
            // debug record. The writer's own lists stay empty, unlike for readers, which get a
            // copy.
            dpLists(dp, *guid, &uni, &multi);
        }
        // As for readers: a writer on this host that offers shared memory is
        // answered over it (a reader's link back), not over the network.
        if (self->m_spdp &&
            QNPropertyListIsSameNode(&self->m_spdp->m_selfPartData.m_dcpsData.property_list,
                                     &dp->m_pData.m_dcpsData.property_list))
            wp.m_useShmem = LocatorListContainsKind(uni, LOCATOR_KIND_SHMEM);
        ListStr u(uni), m(multi);
        SEDP_DEBUG(self, 175, BUILTIN_PUBLICATION_TOPIC_NAME,
                   "local(%s) get writer(%s) unicast(%s) multicast(%s) writerSpecificLocators(%d)", localText(self),
                   GuidToString(guid), u.c(), m.c(), (int)wp.m_writerSpecificLocators);
    }
    info->m_matchedLocalReader = set;
    // A newly filed writer starts out live, with the present moment as its last sign of life.
    QNSedpLivelinessNow(&info->m_lastClaimLiveTime);
    info->m_notLive = false;
    QN_INT32 rc = DiscoveredWriterDataCopySample(copy, data, NULL, NULL);
    if (rc != 0) {
        SEDP_LOG(QNLOG_ERROR, "local(%s) copy discovered writer data(%s) failed(%d).", localText(self),
                 GuidToString(guid), (int)rc);
        // From here on the remote address information has to be finalized before info is released,
        // as it may have been initialized above.
        QNSpdpRemoteAddrInfoFinilize(&info->m_remoteAddr);
        QNDealloc(NULL, info);
        dropContainer(set);
        DiscoveredWriterDataDestroySample(NULL, copy, NULL);
        return -6;
    }
    info->m_writerData = copy;
    // Incremented before use, so the first endpoint filed gets 1 and a lower number always means
    // an older record.
    info->m_filedOrder = ++self->m_endpointFilings;
    (*self->m_remoteWriter)[*guid] = info;
    countEndpoint(self, guid, 1);
    bool hasEndpoint = false;
    // The record is already in the map at this point, so a failure has to take it out again and
    // undo the count before the memory is released.
    TopicTypeInfo* topic = QNSedpAddDiscoveredTopic(self, tn, ty, guid, &hasEndpoint);
    if (!topic) {
        SEDP_LOG(QNLOG_ERROR, "local(%s) add remote topic info topicName(%s) typeName(%s) from writer(%s) failed.",
                 localText(self), tn, ty, GuidToString(guid));
        self->m_remoteWriter->erase(*guid);
        countEndpoint(self, guid, -1);
        QNSpdpRemoteAddrInfoFinilize(&info->m_remoteAddr);
        QNDealloc(NULL, info);
        dropContainer(set);
        DiscoveredWriterDataDestroySample(NULL, copy, NULL);
        return -7;
    }
    // Matching needs both a positive hasEndpoint and a set of local reader ids; otherwise the
    // writer simply stays on record unmatched.
    if (hasEndpoint && topic->m_localReaderIds) {
        matchWriterToReaders(self, guid, info, topic);
    } else {
        SEDP_DEBUG(self, 177, BUILTIN_PUBLICATION_TOPIC_NAME,
                   "local(%s) has no matched topic(%d) or reader(%p) associate with remote writer(%s)", localText(self),
                   (int)hasEndpoint, (void*)topic->m_localReaderIds, GuidToString(guid));
    }
    return 0;
}

// Marks the entry matched, or undoes the writer's match with an ignored pair.
static void settleWriterMatch(QNSedp* self, const GUID_t* guid, DiscoveredReaderInfo* info, const GUID_t& wg,
                              LocalEndpointNode* node, QN_INT32 r, bool update)
{
    if (r < 0) {
        info->m_matchedLocalWriter->erase(wg);
        SEDP_LOG(QNLOG_ERROR, update ? "update reader(%s) qos to local writer(%s) failed(%d)."
                                     : "local writer(%s) match reader(%s) failed(%d).",
                 GuidToString(update ? guid : &wg), GuidToString2(update ? &wg : guid), (int)r);
        return;
    }
    // A positive result means no match. The node's remote id is dropped only for an update,
    // because in a first match it has not been added yet.
    if (r > 0) {
        info->m_matchedLocalWriter->erase(wg);
        if (update) {
            node->m_remoteId->erase(*guid);
            SEDP_DEBUG(self, 192, BUILTIN_SUBSCRIPTION_TOPIC_NAME,
                       "local(%s) disassociate with remote reader(%s) caused by qos changed(%d)", localText(self),
                       GuidToString(guid), (int)r);
        }
        return;
    }
    // Both GUIDs are checked again after the writer accepted the reader, as either may have been
    // put on the ignore list meanwhile.
    if (!ignoredGuid(self, *guid) && !ignoredGuid(self, wg)) {
        node->m_remoteId->insert(*guid);
        (*info->m_matchedLocalWriter)[wg].matched = true;
        info->m_spoke = true;
        if (update)
            SEDP_DEBUG(self, 190, BUILTIN_SUBSCRIPTION_TOPIC_NAME,
                       "local(%s) associate with remote reader(%s) caused by qos changed(%d)", localText(self),
                       GuidToString(guid), (int)r);
        return;
    }
    // The writer has accepted the reader but the pair is ignored, so the writer is told to let go,
    // and then both sides of the bookkeeping are cleared.
    QN_INT32 d = DataWriterDismatchReader((DataWriterImpl*)node->m_entityImpl, guid);
    if (d < 0)
        SEDP_LOG(QNLOG_ERROR, "local(%s) disassociate writer(%s) with reader(%s) ret(%d)", localText(self),
                 GuidToString(&wg), GuidToString2(guid), (int)d);
    node->m_remoteId->erase(*guid);
    info->m_matchedLocalWriter->erase(wg);
    SEDP_DEBUG(self, update ? 191 : 196, BUILTIN_SUBSCRIPTION_TOPIC_NAME, "local(%s) disassociate writer(%s) with reader(%s)",
               localText(self), GuidToString(&wg), GuidToString2(guid));
}

static QN_INT32 updateReader(QNSedp* self, const GUID_t* guid, DiscoveredReaderInfo* info,
                             const DiscoveredReaderData* data)
{
    DDS_SubscriptionBuiltinTopicData& s = info->m_readerData->m_dcpsSubData;
    const DDS_SubscriptionBuiltinTopicData& n = data->m_dcpsSubData;
    // As for writers, only these policies and the sequences below are updated, in the stored copy
    // that the local writers are then given.
    s.deadline = n.deadline;
    s.latency_budget = n.latency_budget;
    s.time_based_filter = n.time_based_filter;
    if (!copyOctets(&s.user_data.value, &n.user_data.value) || !copyOctets(&s.group_data.value, &n.group_data.value) ||
        !copyOctets(&s.topic_data.value, &n.topic_data.value) || !copyStrings(&s.partition.name, &n.partition.name))
        SEDP_LOG(QNLOG_ERROR, "local(%s) copy qos of remote reader(%s) failed.", localText(self), GuidToString(guid));
    TopicMap::iterator t = n.topic_name ? self->m_topics->find(n.topic_name) : self->m_topics->end();
    if (t == self->m_topics->end() || !t->second.m_localTopic || !t->second.m_localWriterIds || !n.type_name ||
        strcmp(n.type_name, t->second.m_localTopic->m_description.m_typeName) != 0) {
        SEDP_DEBUG(self, 189, BUILTIN_SUBSCRIPTION_TOPIC_NAME,
                   "has no matched local(%s) writer localTopic(%p) localWriterIds(%p) localTypeName(%s) to reader(%s)",
                   localText(self), t == self->m_topics->end() ? NULL : (void*)t->second.m_localTopic,
                   t == self->m_topics->end() ? NULL : (void*)t->second.m_localWriterIds, "", GuidToString(guid));
        return 0;
    }
    eachGuid(t->second.m_localWriterIds, [&](const GUID_t& wg) {
        LocalEndpointNode* node = nodeOf(self->m_localWriter, wg);
        if (!node || node->m_isDeleting) return;
        // Remembers whether the pair was matched before, since the entry is overwritten with a
        // provisional one next.
        bool was = false;
        MatchedLocalWriterInfoMap::iterator e = info->m_matchedLocalWriter->find(wg);
        if (e != info->m_matchedLocalWriter->end()) was = e->second.matched;
        // While an entry says false, QNSedpRemoveDiscoveredDataReader keeps the record. So info
        // and its reader data stay valid if a removal of this reader runs during the call into the
        // writer.
        MatchedLocalWriterInfo provisional = {wg, false};
        (*info->m_matchedLocalWriter)[wg] = provisional;
        QN_INT32 r = DataWriterImplUpdateReaderQos((DataWriterImpl*)node->m_entityImpl, guid, info->m_readerData);
        // The pair did not match before and still does not, so the provisional entry goes and no
        // separation is reported.
        if (r > 0 && !was) {
            info->m_matchedLocalWriter->erase(wg);
            return;
        }
        settleWriterMatch(self, guid, info, wg, node, r, true);
    });
    SEDP_DEBUG(self, 193, BUILTIN_SUBSCRIPTION_TOPIC_NAME,
               "local(%s) update remote reader(%s) topicName(%s) typeName(%s) qos finish.", localText(self),
               GuidToString(guid), n.topic_name, n.type_name);
    return 0;
}

// Follows the same course as for writers, with two differences: participant addresses are copied
// into the reader's proxy, and local matches pass through a provisional state. Ignored readers and
// those there is no room for return 0.
QN_INT32 QNSedpAddDiscoveredDataReader(QNSedp* self, const GUID_t* guid, DiscoveredReaderData* data)
{
    setDebugEntity(self, ENTITYID_SEDP_BUILTIN_SUBSCRIPTIONS_READER);
    const char* tn = data->m_dcpsSubData.topic_name;
    const char* ty = data->m_dcpsSubData.type_name;
    if (ignoredGuid(self, *guid)) {
        SEDP_DEBUG(self, 188, BUILTIN_SUBSCRIPTION_TOPIC_NAME, "local(%s) ignore remote reader(%s) topicName(%s) typeName(%s)",
                   localText(self), GuidToString(guid), tn, ty);
        return 0;
    }
    DiscoveryReaderMap::iterator known = self->m_remoteReader->find(*guid);
    if (known != self->m_remoteReader->end()) return updateReader(self, guid, known->second, data);
    if (!QNSedpRoomForEndpoint(self, guid)) return 0;
    DiscoveredReaderInfo* info = (DiscoveredReaderInfo*)QNMalloc(NULL, sizeof(DiscoveredReaderInfo));
    MatchedLocalWriterInfoMap* map = makeContainer<MatchedLocalWriterInfoMap>();
    DiscoveredReaderData* copy = DiscoveredReaderDataCreateSample(NULL, true, NULL);
    if (!info || !map || !copy) {
        SEDP_LOG(QNLOG_ERROR, "local(%s) process reader(%s) alloc memory for DiscoveredReaderInfo failed(%p %p %p).",
                 localText(self), GuidToString(guid), (void*)info, (void*)map, (void*)copy);
        QNDealloc(NULL, info);
        dropContainer(map);
        if (copy) DiscoveredReaderDataDestroySample(NULL, copy, NULL);
        return -1;
    }
    // For failures after all three allocations succeeded. Once the record is in m_remoteReader, it
    // must be erased from the map before this is called, or the map would keep a dangling pointer.
    auto release = [&]() {
        QNDealloc(NULL, info);
        dropContainer(map);
        DiscoveredReaderDataDestroySample(NULL, copy, NULL);
    };
    ReaderProxy& rp = data->m_rtpsReaderInfo;
    if (!sameEntityId(guid->m_entityId, ENTITYID_SPDP_BUILTIN_PARTICIPANT_READER)) {
        DiscoveryDPInfo* dp = QNSpdpFindDiscoveredDPInfo(self->m_spdp, &guid->m_prefix);
        if (!dp) {
            SEDP_LOG(QNLOG_ERROR, "local(%s) get related dpInfo(%s) failed.", localText(self),
                     GuidPrefixToString2(&guid->m_prefix));
            release();
            return -1;
        }
        // Done before the lists are tested, so that a reader left without locators gets those of
        // its participant.
        dropUnannouncedTcp(self, dp, &rp.m_unicastLocatorList, guid);
        if (rp.m_unicastLocatorList.m_size > 0 || rp.m_multicastLocatorList.m_size > 0) {
            rp.m_readerSpecificLocators = true;
        } else {
            const LocatorList_t *uni, *multi;
            // Local writers send to the addresses in this proxy, so the participant's lists are
            // copied in rather than pointed at. A failed copy is only a warning, because the other
            // list may still supply an address.
            dpLists(dp, *guid, &uni, &multi);
            if (LocatorListCopy(&rp.m_unicastLocatorList, uni) < 0)
                SEDP_LOG(QNLOG_WARNING, "local(%s) copy unicast locator from dp(%s) size(%d) failed.", localText(self),
                         GuidPrefixToString2(&guid->m_prefix), (int)uni->m_size);
            if (LocatorListCopy(&rp.m_multicastLocatorList, multi) < 0)
                SEDP_LOG(QNLOG_WARNING, "local(%s) copy multicast locator from dp(%s) size(%d) failed.",
                         localText(self), GuidPrefixToString2(&guid->m_prefix), (int)multi->m_size);
        }
        // A reader that cannot be reached by any address is refused instead of being matched with
        // writers that could not send to it.
        if (rp.m_unicastLocatorList.m_size == 0 && rp.m_multicastLocatorList.m_size == 0) {
            SEDP_LOG(QNLOG_ERROR, "local(%s) get remote reader(%s) locator info failed.", localText(self),
                     GuidToString(guid));
            release();
            return -2;
        }
        // Shared memory takes both conditions: the same host and a shared memory locator in the
        // list in effect, which may be the participant's.
        if (self->m_spdp &&
            QNPropertyListIsSameNode(&self->m_spdp->m_selfPartData.m_dcpsData.property_list,
                                     &dp->m_pData.m_dcpsData.property_list))
            rp.m_useShmem = LocatorListContainsKind(&rp.m_unicastLocatorList, LOCATOR_KIND_SHMEM);
        ListStr u(&rp.m_unicastLocatorList), m(&rp.m_multicastLocatorList);
        SEDP_DEBUG(self, 194, BUILTIN_SUBSCRIPTION_TOPIC_NAME,
                   "local(%s) get reader(%s) unicast(%s) multicast(%s) readerSpecificLocators(%d) useShmem(%d)",
                   localText(self), GuidToString(guid), u.c(), m.c(), (int)rp.m_readerSpecificLocators,
                   (int)rp.m_useShmem);
    }
    // Taken after the proxy was completed, so the stored data includes the addresses filled in
    // above.
    QN_INT32 rc = DiscoveredReaderDataCopySample(copy, data, NULL, NULL);
    if (rc != 0) {
        SEDP_LOG(QNLOG_ERROR, "local(%s) copy discovered reader data(%s) failed(%d).", localText(self),
                 GuidToString(guid), (int)rc);
        release();
        return -3;
    }
    info->m_readerData = copy;
    info->m_matchedLocalWriter = map;
    info->m_spoke = false;
    info->m_filedOrder = ++self->m_endpointFilings;
    (*self->m_remoteReader)[*guid] = info;
    countEndpoint(self, guid, 1);
    bool hasEndpoint = false;
    TopicTypeInfo* topic = QNSedpAddDiscoveredTopic(self, tn, ty, guid, &hasEndpoint);
    if (!topic) {
        SEDP_LOG(QNLOG_ERROR, "local(%s) add remote topic info topicName(%s) typeName(%s) from reader(%s) failed.",
                 localText(self), tn, ty, GuidToString(guid));
        // Undone in this order because release() frees the record that the map entry points to.
        self->m_remoteReader->erase(*guid);
        countEndpoint(self, guid, -1);
        release();
        return -4;
    }
    if (!hasEndpoint || !topic->m_localWriterIds) {
        SEDP_DEBUG(self, 195, BUILTIN_SUBSCRIPTION_TOPIC_NAME,
                   "local(%s) has no matched topic(%d) or writer(%p) associate with remote reader(%s)", localText(self),
                   (int)hasEndpoint, (void*)topic->m_localWriterIds, GuidToString(guid));
        return 0;
    }
    eachGuid(topic->m_localWriterIds, [&](const GUID_t& wg) {
        LocalEndpointNode* node = nodeOf(self->m_localWriter, wg);
        if (!node || node->m_isDeleting) return;
        // Entered as unmatched before the writer is called, for the same reason as in
        // updateReader: it keeps the record alive until settleWriterMatch has decided.
        MatchedLocalWriterInfo provisional = {wg, false};
        (*map)[wg] = provisional;
        QN_INT32 r = DataWriterMatchReader((DataWriterImpl*)node->m_entityImpl, guid, copy);
        settleWriterMatch(self, guid, info, wg, node, r, false);
        SEDP_DEBUG(self, 197, BUILTIN_SUBSCRIPTION_TOPIC_NAME, "local(%s) match reader(%s) result(%d)",
                   localText(self), GuidToString(guid), (int)r);
    });
    return 0;
}

// Drops the endpoint from its type entry and a topic entry left empty.
static void forgetTopic(QNSedp* self, const GUID_t* guid, const char* topicName, const char* typeName, bool writer)
{
    // The names belong to the endpoint's stored data, so this has to be called before that sample
    // is destroyed.
    if (!topicName || !typeName) return;
    TopicMap::iterator t = self->m_topics->find(topicName);
    if (t == self->m_topics->end()) return;
    TopicTypeInfo& info = t->second;
    if (info.m_discoveredTopicMap) {
        DiscoveredTypeMap::iterator ty = info.m_discoveredTopicMap->find(typeName);
        if (ty != info.m_discoveredTopicMap->end() && ty->second) {
            ty->second->erase(*guid);
            if (ty->second->empty()) {
                SEDP_DEBUG(self, writer ? 184 : 200,
                           writer ? BUILTIN_PUBLICATION_TOPIC_NAME : BUILTIN_SUBSCRIPTION_TOPIC_NAME,
                           writer ? "local(%s) remove topic(%s) type(%s) info caused by writer(%s)"
                                  : "local(%s) remove topic(%s) type(%s) info caused by reader(%s)",
                           localText(self), topicName, typeName, GuidToString(guid));
                dropContainer(ty->second);
                // The key string is owned by this code, not by the map. Its pointer has to be read
                // before the erase invalidates the iterator, and freed afterwards, so that the map
                // does not hold a freed key at any time.
                void* key = (void*)ty->first;
                info.m_discoveredTopicMap->erase(ty);
                QNDealloc(NULL, key);
            }
        }
    }
    const bool noTypes = !info.m_discoveredTopicMap || info.m_discoveredTopicMap->empty();
    const bool noReaders = !info.m_localReaderIds || info.m_localReaderIds->empty();
    const bool noWriters = !info.m_localWriterIds || info.m_localWriterIds->empty();
    // A topic entry goes only when nothing refers to it: no remote type, no local reader or
    // writer, and no local topic. A missing container counts the same as an empty one.
    if (noTypes && noReaders && noWriters && !info.m_localTopic) {
        SEDP_DEBUG(self, writer ? 185 : 201, writer ? BUILTIN_PUBLICATION_TOPIC_NAME : BUILTIN_SUBSCRIPTION_TOPIC_NAME,
                   writer ? "local(%s) remove last topic(%s) info caused by writer(%s)"
                          : "local(%s) remove last topic(%s) info caused by reader(%s)",
                   localText(self), topicName, GuidToString(guid));
        dropContainer(info.m_discoveredTopicMap);
        dropContainer(info.m_localReaderIds);
        dropContainer(info.m_localWriterIds);
        // Same order as for the type key. The info reference is dead once the entry is erased, so
        // the containers are dropped before.
        void* key = (void*)t->first;
        self->m_topics->erase(t);
        QNDealloc(NULL, key);
    }
}

// Weak: the endpoint-discovery tests inject a failed removal in its place.
QNDDS_TEST_SEAM QN_INT32 QNSedpRemoveDiscoveredDataWriter(QNSedp* self, const GUID_t* guid, DiscoveryWriterMap::iterator* nextIter)
{
    setDebugEntity(self, ENTITYID_SEDP_BUILTIN_PUBLICATIONS_READER);
    // Clears the remembered last writer first, so that it cannot go on pointing to the record
    // freed below.
    self->m_lastRemoteWriterId = GUID_UNKNOWN;
    self->m_lastWriterInfo = NULL;
    DiscoveryWriterMap::iterator it = self->m_remoteWriter->find(*guid);
    if (it == self->m_remoteWriter->end()) {
        SEDP_DEBUG(self, 182, BUILTIN_PUBLICATION_TOPIC_NAME, "local(%s) ignore remove writer(%s)", localText(self),
                   GuidToString(guid));
        return 0;
    }
    DiscoveredWriterInfo* info = it->second;
    // Each detach calls into a reader, so the set is walked with eachGuid, which tolerates changes
    // to it.
    eachGuid(info->m_matchedLocalReader, [&](const GUID_t& rg) {
        LocalEndpointNode* node = nodeOf(self->m_localReader, rg);
        if (node) {
            QN_INT32 r = DataReaderImplDisAssociateWriter((DataReaderImpl*)node->m_entityImpl, guid);
            if (r < 0)
                SEDP_LOG(QNLOG_ERROR, "local(%s) disassociate reader(%s) with writer(%s) ret(%d)", localText(self),
                         GuidToString(&rg), GuidToString2(guid), (int)r);
            node->m_remoteId->erase(*guid);
        }
        SEDP_DEBUG(self, 183, BUILTIN_PUBLICATION_TOPIC_NAME, "local(%s) disassociate reader(%s) with writer(%s)",
                   localText(self), GuidToString(&rg), GuidToString2(guid));
    });
    // Has to precede the destruction of the writer data, which holds the two name strings.
    forgetTopic(self, guid, info->m_writerData->m_dcpsPubData.topic_name, info->m_writerData->m_dcpsPubData.type_name,
                true);
    DomainParticipantImpl* dp = self->m_owner;
    // Shared memory reception is undone only for writers without bit 0x40 in their kind: 0x02
    // qualifies, while 0x42 and 0xC2 do not. A failure is logged and the removal goes on.
    if (dp && dp->m_shmemRecvThread && (guid->m_entityId.entityKind & 0x40) == 0) {
        GUID_t self_ = {dp->m_prefix, ENTITYID_PARTICIPANT};
        QN_INT32 r = QNShmemRemoveRecv(*guid, self_);
        if (r != 0) SEDP_LOG(QNLOG_ERROR, "QNShmemRemoveRecv failed(%d).", (int)r);
    }
    dropContainer(info->m_matchedLocalReader);
    QNSpdpRemoteAddrInfoFinilize(&info->m_remoteAddr);
    DiscoveredWriterDataDestroySample(NULL, info->m_writerData, NULL);
    QNDealloc(NULL, info);
    SEDP_DEBUG(self, 186, BUILTIN_PUBLICATION_TOPIC_NAME, "local(%s) discovered writer(%s) finish.", localText(self),
               GuidToString(guid));
    // The guid argument is still read after this erase, so it must not refer to the key of the
    // erased entry.
    DiscoveryWriterMap::iterator next = self->m_remoteWriter->erase(it);
    countEndpoint(self, guid, -1);
    if (nextIter) *nextIter = next;
    return 0;
}

// May do only part of the work: settled matches are detached at once, but the record stays while
// any match is unsettled, and the result is 0 in that case too. nextIter is left unwritten then,
// as it is for an unknown reader.
QN_INT32 QNSedpRemoveDiscoveredDataReader(QNSedp* self, const GUID_t* guid, DiscoveryReaderMap::iterator* nextIter)
{
    setDebugEntity(self, ENTITYID_SEDP_BUILTIN_SUBSCRIPTIONS_READER);
    DiscoveryReaderMap::iterator it = self->m_remoteReader->find(*guid);
    if (it == self->m_remoteReader->end()) {
        SEDP_DEBUG(self, 198, BUILTIN_SUBSCRIPTION_TOPIC_NAME, "local(%s) ignore remove discovered reader(%s)",
                   localText(self), GuidToString(guid));
        return 0;
    }
    DiscoveredReaderInfo* info = it->second;
    bool pending = false;
    for (MatchedLocalWriterInfoMap::iterator e = info->m_matchedLocalWriter->begin();
         e != info->m_matchedLocalWriter->end();) {
        // An unmatched entry belongs to a call into the local writer that has not been settled
        // yet. It is left for settleWriterMatch, which still needs the record.
        if (!e->second.matched) {
            pending = true;
            ++e;
            continue;
        }
        const GUID_t wg = e->first;
        LocalEndpointNode* node = nodeOf(self->m_localWriter, wg);
        if (node) {
            QN_INT32 r = DataWriterDismatchReader((DataWriterImpl*)node->m_entityImpl, guid);
            if (r < 0)
                SEDP_LOG(QNLOG_ERROR, "local(%s) disassociate writer(%s) with reader(%s) ret(%d)", localText(self),
                         GuidToString(&wg), GuidToString2(guid), (int)r);
            node->m_remoteId->erase(*guid);
        }
        SEDP_DEBUG(self, 199, BUILTIN_SUBSCRIPTION_TOPIC_NAME, "local(%s) disassociate writer(%s) with reader(%s)",
                   localText(self), GuidToString(&wg), GuidToString2(guid));
        e = info->m_matchedLocalWriter->erase(e);
    }
    // Neither the map nor the endpoint count has changed here, which is how evictOneSilentEndpoint
    // notices that no room was gained.
    if (pending) return 0;
    forgetTopic(self, guid, info->m_readerData->m_dcpsSubData.topic_name, info->m_readerData->m_dcpsSubData.type_name,
                false);
    dropContainer(info->m_matchedLocalWriter);
    DiscoveredReaderDataDestroySample(NULL, info->m_readerData, NULL);
    QNDealloc(NULL, info);
    SEDP_DEBUG(self, 202, BUILTIN_SUBSCRIPTION_TOPIC_NAME, "local(%s) remove discovered reader(%s) finish.",
               localText(self), GuidToString(guid));
    DiscoveryReaderMap::iterator next = self->m_remoteReader->erase(it);
    // Counted down only after the record is really gone, to balance the single count made when it
    // was filed.
    countEndpoint(self, guid, -1);
    if (nextIter) *nextIter = next;
    return 0;
}
