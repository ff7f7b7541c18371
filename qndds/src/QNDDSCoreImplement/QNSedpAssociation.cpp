// A remote participant's builtin endpoints as remote writers and readers,
// their removal with the participant, and the two record builders.
#include <string.h>

#include "BuiltinDataTypeSupport.h"
#include "BuiltinQoS.h"
#include "DataReaderImpl.h"
#include "QNDDSEntitySeams.h"
#include "QNSedpLog.h"
#include "QNSedpRemote.h"
#include "QNSpdpReception.h"

// Gives *dst its own QNMalloc copy of src, terminator included: "abc" takes 4 bytes. src must not
// be null, which namesFor checks before it calls. A failed allocation leaves *dst null and returns
// false.
static bool copyName(char** dst, const char* src)
{
    size_t n = strlen(src) + 1;
    *dst = (char*)QNMalloc(NULL, (unsigned)n);
    if (*dst) memcpy(*dst, src, n);
    return *dst != NULL;
}

// Copies both names or neither. The record pointer is tested here too, so the two builders can
// pass theirs unchecked and touch it only after this has returned true. On success the two copies
// belong to the caller, which hangs them in the record.
static bool namesFor(char** topic, char** type, const void* record, const char* topicName, const char* typeName)
{
    *topic = NULL;
    *type = NULL;
    // The chain stops at the first failure, and both outputs were nulled beforehand. If the copy
    // of the topic name succeeds and that of the type name fails, the branch below frees the first
    // and the caller sees two nulls.
    bool ok = record && topicName && typeName && copyName(topic, topicName) && copyName(type, typeName);
    if (!ok) {
        // Also reached when the record or a name is null, not just when memory runs out; a null
        // name is logged with length 0.
        SEDP_LOG(QNLOG_ERROR, "malloc for topicName(%u) typeName(%u) failed.", topicName ? (unsigned)strlen(topicName) : 0,
                 typeName ? (unsigned)strlen(typeName) : 0);
        QNDealloc(NULL, *topic);
        QNDealloc(NULL, *type);
        *topic = *type = NULL;
    }
    return ok;
}

// The endpoint's key is its whole GUID, the participant's key just the prefix of it. Both keys are
// raw bytes, so the key type must be at least as large as GUID_t.
static void keysOf(DDS_BuiltinTopicKey_t* key, DDS_BuiltinTopicKey_t* participantKey, const GUID_t* guid)
{
    memcpy(key, guid, sizeof(GUID_t));
    // The prefix does not fill the key. Without the zeroing the bytes behind it would be left over
    // from before, and two endpoints of one participant could carry different participant keys.
    memset(participantKey, 0, sizeof(*participantKey));
    memcpy(participantKey, &guid->m_prefix, sizeof(GuidPrefix_t));
}

// Fills a record for the writer named by guid from the QoS of its publisher, itself and its topic.
// Returns 0, or -1 when an argument checked by namesFor is null or a copy fails. If namesFor fails
// the record is untouched; if a sequence copy fails the rest is still filled in, so the caller has
// a record to destroy either way.
QN_INT32 DiscoveredWriterDataInitial(DiscoveredWriterData* data, const GUID_t* guid, const DDS_PublisherQos* pubQos,
                                     const DDS_DataWriterQos* qos, const DDS_TopicQos* topicQos,
                                     const char* topicName, const char* typeName)
{
    char *tn, *ty;
    if (!namesFor(&tn, &ty, data, topicName, typeName)) return -1;
    DDS_PublicationBuiltinTopicData& d = data->m_dcpsPubData;
    // Has to come before the assignments: it sets up the whole builtin topic data, including the
    // sequences that are copied into further down.
    DDS_PublicationBuiltinTopicDataInitial(&d);
    d.durability.kind = qos->durability.kind;
    d.durability_service = qos->durability_service;
    d.deadline = qos->deadline;
    d.latency_budget = qos->latency_budget;
    d.liveliness = qos->liveliness;
    d.reliability = qos->reliability;
    d.lifespan = qos->lifespan;
    d.ownership.kind = qos->ownership.kind;
    d.ownership_strength = qos->ownership_strength;
    d.destination_order.kind = qos->destination_order.kind;
    d.presention = pubQos->presentation;
    // Partition and group data come from the publisher, topic data from the topic. An empty
    // sequence is not copied, so the record keeps what the initialisation gave it. The first
    // failing copy skips the later ones, and ok carries that to the return value.
    bool ok = (DDS_CharSeq_get_length(&qos->user_data.value) == 0 || DDS_CharSeq_copy(&d.user_data.value, &qos->user_data.value)) &&
              (DDS_StringSeq_get_length(&pubQos->partition.name) == 0 || DDS_StringSeq_copy(&d.partition.name, &pubQos->partition.name)) &&
              (DDS_CharSeq_get_length(&pubQos->group_data.value) == 0 || DDS_CharSeq_copy(&d.group_data.value, &pubQos->group_data.value)) &&
              (DDS_CharSeq_get_length(&topicQos->topic_data.value) == 0 || DDS_CharSeq_copy(&d.topic_data.value, &topicQos->topic_data.value));
    keysOf(&d.key, &d.participant_key, guid);
    // The names are handed over whatever ok says, so that after a failed sequence copy they are
    // still reachable through the record and not lost with the local pointers.
    d.topic_name = tn;
    d.type_name = ty;
    d.type_object = NULL;
    WriterProxy& p = data->m_rtpsWriterInfo;
    p.m_remoteGUID = *guid;
    // Empty lists and a false m_writerSpecificLocators belong together: the endpoint starts with
    // no addresses of its own.
    LocatorListInitial(&p.m_unicastLocatorList);
    LocatorListInitial(&p.m_multicastLocatorList);
    p.m_writerSpecificLocators = false;
    p.m_useShmem = false;
    return ok ? 0 : -1;
}

// The reader's counterpart of DiscoveredWriterDataInitial, with the same results and the same
// state after a failure. It takes presentation, partition and group data from the subscriber.
// Durability service, lifespan and ownership strength are writer policies and have no place here;
// the time based filter is the reader's own.
QN_INT32 DiscoveredReaderDataInitial(DiscoveredReaderData* data, const GUID_t* guid, const DDS_SubscriberQos* subQos,
                                     const DDS_DataReaderQos* qos, const DDS_TopicQos* topicQos,
                                     const char* topicName, const char* typeName)
{
    char *tn, *ty;
    if (!namesFor(&tn, &ty, data, topicName, typeName)) return -1;
    DDS_SubscriptionBuiltinTopicData& d = data->m_dcpsSubData;
    DDS_SubscriptionBuiltinTopicDataInitial(&d);
    d.durability.kind = qos->durability.kind;
    d.deadline = qos->deadline;
    d.latency_budget = qos->latency_budget;
    d.liveliness = qos->liveliness;
    d.reliability = qos->reliability;
    d.ownership.kind = qos->ownership.kind;
    d.destination_order.kind = qos->destination_order.kind;
    d.time_based_filter = qos->time_based_filter;
    d.presention = subQos->presentation;
    bool ok = (DDS_CharSeq_get_length(&qos->user_data.value) == 0 || DDS_CharSeq_copy(&d.user_data.value, &qos->user_data.value)) &&
              (DDS_StringSeq_get_length(&subQos->partition.name) == 0 || DDS_StringSeq_copy(&d.partition.name, &subQos->partition.name)) &&
              (DDS_CharSeq_get_length(&subQos->group_data.value) == 0 || DDS_CharSeq_copy(&d.group_data.value, &subQos->group_data.value)) &&
              (DDS_CharSeq_get_length(&topicQos->topic_data.value) == 0 || DDS_CharSeq_copy(&d.topic_data.value, &topicQos->topic_data.value));
    keysOf(&d.key, &d.participant_key, guid);
    d.topic_name = tn;
    d.type_name = ty;
    d.type_object = NULL;
    ReaderProxy& p = data->m_rtpsReaderInfo;
    p.m_remoteGUID = *guid;
    // The remote reader is recorded as not asking writers to send QoS inline with their data.
    p.m_expectInlineQos = false;
    LocatorListInitial(&p.m_unicastLocatorList);
    LocatorListInitial(&p.m_multicastLocatorList);
    p.m_readerSpecificLocators = false;
    p.m_useShmem = false;
    return ok ? 0 : -1;
}

namespace {

// One builtin endpoint a remote participant may have, and how to record it. The writer flag
// decides which type qos is cast to, DDS_DataWriterQos or DDS_DataReaderQos, so the two must
// agree. Both messages are used as formats with the local name, the remote prefix and the inner
// result, in that order. The codes must be negative, since associateRow uses 0 and 1 for its other
// outcomes.
struct BuiltinRow {
    bool writer;
    const EntityId_t* id;
    QN_UINT32 bit; /* 0: always present */
    const char* topic;
    const char* type;
    const void* qos;
    QN_INT32 buildCode, addCode;
    const char* buildMsg;
    const char* addMsg;
};

// Both rows have a bit, so they depend on what the participant announces as well as on
// laterRowsWanted.
const BuiltinRow kSpdpRows[] = {
    {true, &ENTITYID_P2P_BUILTIN_PARTICIPANT_MESSAGE_WRITER, 0x00000400u, BUILTIN_PARTICIPANT_MSG_TOPIC_NAME,
     PARTICIPANT_MSG_TYPENAME, &DEFAULT_PARTICIPANT_MSG_BUILTIN_WRITER_QOS, -1, -2,
     "local(%s) initial PARTICIPANT_MSG_WRITER builtin DiscoveredWriterData for remote(%s) failed(%d).",
     "local(%s) add remote ParticipantMessageWriter for remote(%s) failed(%d)."},
    {false, &ENTITYID_P2P_BUILTIN_PARTICIPANT_MESSAGE_READER, 0x00000800u, BUILTIN_PARTICIPANT_MSG_TOPIC_NAME,
     PARTICIPANT_MSG_TYPENAME, &DEFAULT_PARTICIPANT_MSG_BUILTIN_READER_QOS, -3, -4,
     "local(%s) initial PARTICIPANT_MSG builtin DiscoveredReaderData for remote(%s) failed(%d).",
     "local(%s) add remote ParticipantMessageDataReader for remote(%s) failed(%d)."},
};

// Rows with bit 0 are matched with each participant given to QNSedpAssociationSedpEntities; those
// with a bit wait for laterRowsDue. No code occurs twice in the two tables, so a result names both
// row and stage: -17 means the topic writer's record could not be built, -18 that it was built but
// not added.
const BuiltinRow kSedpRows[] = {
    {true, &ENTITYID_SEDP_BUILTIN_PUBLICATIONS_WRITER, 0, BUILTIN_PUBLICATION_TOPIC_NAME, DISCOVEREDWRITER_TYPENAME,
     &DEFAULT_PUBLICATION_BUILTIN_WRITER_QOS, -5, -6,
     "local(%s) initial PUBLICATION builtin DiscoveredWriterData for remote(%s) failed(%d).",
     "local(%s) add remote(%s) PublicationWriter failed(%d)."},
    {true, &ENTITYID_SEDP_BUILTIN_SUBSCRIPTIONS_WRITER, 0, BUILTIN_SUBSCRIPTION_TOPIC_NAME, DISCOVEREDREADER_TYPENAME,
     &DEFAULT_SUBSCRIPTION_BUILTIN_WRITER_QOS, -7, -8,
     "local(%s) initial SUBSCRIPTION builtin DiscoveredWriterData for remote(%s) failed(%d).",
     "local(%s) add remote(%s) SubscriptionWriter failed(%d)."},
    {false, &ENTITYID_SEDP_BUILTIN_PUBLICATIONS_READER, 0, BUILTIN_PUBLICATION_TOPIC_NAME, DISCOVEREDWRITER_TYPENAME,
     &DEFAULT_PUBLICATION_BUILTIN_READER_QOS, -9, -10,
     "local(%s) initial PUBLICATION builtin DiscoveredReaderData for remote(%s) failed(%d).",
     "local(%s) add remote(%s) PublicationReader failed(%d)."},
    {false, &ENTITYID_SEDP_BUILTIN_SUBSCRIPTIONS_READER, 0, BUILTIN_SUBSCRIPTION_TOPIC_NAME, DISCOVEREDREADER_TYPENAME,
     &DEFAULT_SUBSCRIPTION_BUILTIN_READER_QOS, -15, -16,
     "local(%s) initial SUBSCRIPTION builtin DiscoveredReaderData for remote(%s) failed(%d).",
     "local(%s) add remote(%s) SubscriptionReader failed(%d)."},
    {true, &ENTITYID_SEDP_BUILTIN_TOPIC_WRITER, 0x10000000u, BUILTIN_TOPIC_TOPIC_NAME, DISCOVEREDTOPIC,
     &DEFAULT_SUBSCRIPTION_BUILTIN_WRITER_QOS, -17, -18,
     "local(%s) initial TOPIC builtin DiscoveredWriterData for remote(%s) failed(%d).",
     "local(%s) add remote(%s) TopicWriter failed(%d)."},
    {false, &ENTITYID_SEDP_BUILTIN_TOPIC_READER, 0x20000000u, BUILTIN_TOPIC_TOPIC_NAME, DISCOVEREDTOPIC,
     &DEFAULT_PUBLICATION_BUILTIN_READER_QOS, -19, -20,
     "local(%s) initial TOPIC builtin DiscoveredReaderData for remote(%s) failed(%d).",
     "local(%s) add remote(%s) TopicReader failed(%d)."},
};

// One row: 1 added, 0 not present, else the row's code.
QN_INT32 associateRow(QNSedp* self, const ParticipantProxy* proxy, const BuiltinRow& row)
{
    // With m_availableBuiltinEndpoints at 0x00000400, the message writer's row (0x00000400) goes
    // on, while the message reader's row (0x00000800) gives 0 here and nothing is built.
    if (row.bit != 0 && (proxy->m_availableBuiltinEndpoints & row.bit) == 0) return 0;
    const GuidPrefix_t& prefix = proxy->m_header.m_guidPrefix;
    // Builtin entity ids are the same in all participants, so the remote prefix and the row's id
    // make up the full GUID without any announcement of the endpoint itself.
    GUID_t guid = {prefix, *row.id};
    QN_INT32 rc;
    if (row.writer) {
        DiscoveredWriterData* d = DiscoveredWriterDataCreateSample(NULL, true, NULL);
        // A sample that could not be created counts as a failed build, with -1 as the inner
        // result, and ends in the row's buildCode.
        rc = d ? DiscoveredWriterDataInitial(d, &guid, &DEFAULT_BUILTIN_PUBLISHER_QOS, (const DDS_DataWriterQos*)row.qos,
                                             &DEFAULT_BUILTIN_TOPIC_QOS, row.topic, row.type)
               : -1;
        if (rc == 0) {
            rc = QNSedpAddDiscoveredDataWriter(self, &guid, d);
            // The inner result is logged before the next line replaces it with the row's code; the
            // caller gets to see just the latter.
            if (rc < 0) SEDP_LOG(QNLOG_ERROR, row.addMsg, localText(self), GuidPrefixToString2(&prefix), (int)rc);
            rc = rc < 0 ? row.addCode : 1;
        } else {
            SEDP_LOG(QNLOG_ERROR, row.buildMsg, localText(self), GuidPrefixToString2(&prefix), (int)rc);
            rc = row.buildCode;
        }
        // The record is destroyed here on each path, also after a successful add; nothing below
        // may use it.
        if (d) DiscoveredWriterDataDestroySample(NULL, d, NULL);
    } else {
        DiscoveredReaderData* d = DiscoveredReaderDataCreateSample(NULL, true, NULL);
        rc = d ? DiscoveredReaderDataInitial(d, &guid, &DEFAULT_BUILTIN_SUBSCRIBER_QOS,
                                             (const DDS_DataReaderQos*)row.qos, &DEFAULT_BUILTIN_TOPIC_QOS, row.topic,
                                             row.type)
               : -1;
        if (rc == 0) {
            rc = QNSedpAddDiscoveredDataReader(self, &guid, d);
            if (rc < 0) SEDP_LOG(QNLOG_ERROR, row.addMsg, localText(self), GuidPrefixToString2(&prefix), (int)rc);
            rc = rc < 0 ? row.addCode : 1;
        } else {
            SEDP_LOG(QNLOG_ERROR, row.buildMsg, localText(self), GuidPrefixToString2(&prefix), (int)rc);
            rc = row.buildCode;
        }
        if (d) DiscoveredReaderDataDestroySample(NULL, d, NULL);
    }
    return rc;
}

// The optional rows (a bit of their own: participant messages, topics)
// serve a participant's endpoints; they wait for it to announce one, or
// are the local participant's. Whether they are wanted for this one.
bool laterRowsWanted(QNSedp* self, const GuidPrefix_t& prefix)
{
    // Without a QNSpdp there is nothing to ask about the participant, so the rows are not held
    // back.
    if (!self->m_spdp) return true;
    if (GuidPrefixCompare(&prefix, &self->m_spdp->m_selfPartData.m_rtpsData.m_header.m_guidPrefix) == 0) return true;
    const DiscoveryDPInfo* dp = QNSpdpFindDiscoveredDPInfo(self->m_spdp, &prefix);
    // A participant with no discovery record is not held back either. The matched flag counts as
    // wanted so that QNSedpAssociationSpdpEntities still adds its rows after laterRowsDue has set
    // it.
    return !dp || dp->m_laterEndpointsMatched || dp->m_userEndpoints > 0;
}

// Whether they are to be matched now: wanted and not yet; marked matched.
bool laterRowsDue(QNSedp* self, const GuidPrefix_t& prefix)
{
    DiscoveryDPInfo* dp = self->m_spdp ? QNSpdpFindDiscoveredDPInfo(self->m_spdp, &prefix) : NULL;
    // Makes the rows due once per discovered participant. The local participant or an unknown one
    // may have no record to mark; then each call answers as laterRowsWanted does.
    if (dp && dp->m_laterEndpointsMatched) return false;
    if (!laterRowsWanted(self, prefix)) return false;
    if (dp) dp->m_laterEndpointsMatched = true;
    return true;
}

}  // namespace

// Adds the participant message rows. It asks laterRowsWanted, which marks nothing, so calling it
// does not use up the one time the topic rows are due. Returns 0 also when the rows are not wanted
// yet; QNSedpAssociationLaterEntities comes back for them.
QN_INT32 QNSedpAssociationSpdpEntities(QNSedp* self, const ParticipantProxy* proxy)
{
    setDebugEntity(self, ENTITYID_SPDP_BUILTIN_PARTICIPANT_READER);
    bool added = false;
    if (!laterRowsWanted(self, proxy->m_header.m_guidPrefix)) return 0;
    for (const BuiltinRow& row : kSpdpRows) {
        QN_INT32 rc = associateRow(self, proxy, row);
        // The first failure ends the loop with that row's code; rows added before it stay added.
        if (rc < 0) return rc;
        added = added || rc == 1;
    }
    if (added)
        SEDP_DEBUG(self, 203, BUILTIN_PARTICIPANT_MSG_TOPIC_NAME, "local(%s) associate participant_msg_topic with remote(%s)",
                   localText(self), GuidPrefixToString2(&proxy->m_header.m_guidPrefix));
    return 0;
}

QN_INT32 QNSedpAssociationSedpEntities(QNSedp* self, const ParticipantProxy* proxy)
{
    setDebugEntity(self, ENTITYID_SPDP_BUILTIN_PARTICIPANT_READER);
    bool topics = false;
    // Asked once, ahead of the loop, because a yes also sets the matched flag. Asked per row, it
    // would say yes for the topic writer and no for the topic reader right after it.
    const bool later = laterRowsDue(self, proxy->m_header.m_guidPrefix);
    for (const BuiltinRow& row : kSedpRows) {
        if (row.bit != 0 && !later) continue;
        QN_INT32 rc = associateRow(self, proxy, row);
        if (rc < 0) return rc;
        topics = topics || (rc == 1 && row.bit != 0);
    }
    if (topics)
        SEDP_DEBUG(self, 207, BUILTIN_TOPIC_TOPIC_NAME, "local(%s) associate BUILTIN_TOPIC_TOPIC with remote(%s)",
                   localText(self), GuidPrefixToString2(&proxy->m_header.m_guidPrefix));
    return 0;
}

// Catches up on the optional rows for a participant whose other builtin endpoints are matched
// already, once it has announced an endpoint. Returns 0 when there is nothing to do, so it can be
// called repeatedly; otherwise 0 or the code of the failing row.
QN_INT32 QNSedpAssociationLaterEntities(QNSedp* self, const GuidPrefix_t* prefix)
{
    DiscoveryDPInfo* dp = self && self->m_spdp ? QNSpdpFindDiscoveredDPInfo(self->m_spdp, prefix) : NULL;
    // laterRowsDue must stay last, since it sets the matched flag. Were it asked while
    // m_endpointsMatched is still false, the flag would be set with nothing added, and
    // QNSedpAssociationSedpEntities would then skip the topic rows.
    if (!dp || !dp->m_endpointsMatched || !laterRowsDue(self, *prefix)) return 0;
    const ParticipantProxy* proxy = &dp->m_pData.m_rtpsData;
    for (const BuiltinRow& row : kSedpRows) {
        // The rows without a bit belong to QNSedpAssociationSedpEntities and are not added a
        // second time.
        if (row.bit == 0) continue;
        QN_INT32 rc = associateRow(self, proxy, row);
        if (rc < 0) return rc;
    }
    // The flag set by laterRowsDue above makes laterRowsWanted true in there, so the message rows
    // follow.
    return QNSedpAssociationSpdpEntities(self, proxy);
}

static bool samePrefix(const GUID_t& g, const GuidPrefix_t* p)
{
    return GuidPrefixCompare(&g.m_prefix, p) == 0;
}

// Removes all that is recorded under the prefix: remote readers, then remote writers, then topic
// records. Each pass walks one stretch of a map ordered by GUID, takes the entry out and then has
// the local builtin reader drop what it holds for it. A failure is logged and the pass goes on, so
// one bad entry does not keep the others.
QN_INT32 QNSedpDisAssociationParticipant(QNSedp* self, const GuidPrefix_t* prefix)
{
    setDebugEntity(self, ENTITYID_SPDP_BUILTIN_PARTICIPANT_READER);
    QN_INT32 result = 0;
    // ENTITYID_UNKNOWN is all zeros and sorts ahead of the other entity ids, so lower_bound lands
    // on the participant's first entry, and samePrefix ends the walk at the next participant's.
    GUID_t from = {*prefix, ENTITYID_UNKNOWN};
    for (DiscoveryReaderMap::iterator it = self->m_remoteReader->lower_bound(from);
         it != self->m_remoteReader->end() && samePrefix(it->first, prefix);) {
        // A copy, because the key goes away with its map entry and the GUID is still needed for
        // the builtin reader and the logs.
        const GUID_t guid = it->first;
        DiscoveryReaderMap::iterator next = it;
        ++next;
        // next is advanced before the removal and passed along, so that the removal can keep it
        // valid; the old iterator must not be used afterwards.
        QN_INT32 r = QNSedpRemoveDiscoveredDataReader(self, &guid, &next);
        if (r < 0) {
            SEDP_LOG(QNLOG_ERROR, "local(%s) delete remote datareader(%s) failed(%d).", localText(self),
                     GuidToString(&guid), (int)r);
            result = -1;
        }
        it = next;
        // Remote readers are announced by their participant's subscriptions writer and received by
        // m_subReader, so that writer and the reader's GUID identify what is to go. Without an
        // m_subReader there is nothing to drop and the step counts as 0.
        GUID_t w = {*prefix, ENTITYID_SEDP_BUILTIN_SUBSCRIPTIONS_WRITER};
        r = self->m_subReader ? DataReaderImplBuiltinRemoveEndpoint(self->m_subReader, &w, &guid) : 0;
        if (r < 0) SEDP_LOG(QNLOG_ERROR, "local(%s) remove builtin endpoint(%s) failed(%d).", localText(self),
                            GuidToString(&guid), (int)r);
        result = r < 0 ? -2 : r;
        SEDP_DEBUG(self, 213, BUILTIN_PARTICIPANT_TOPIC_NAME, "local(%s) remove discovered reader(%s) finish.",
                   localText(self), GuidToString(&guid));
    }
    for (DiscoveryWriterMap::iterator it = self->m_remoteWriter->lower_bound(from);
         it != self->m_remoteWriter->end() && samePrefix(it->first, prefix);) {
        const GUID_t guid = it->first;
        DiscoveryWriterMap::iterator next = it;
        ++next;
        QN_INT32 r = QNSedpRemoveDiscoveredDataWriter(self, &guid, &next);
        if (r < 0) {
            SEDP_LOG(QNLOG_ERROR, "local(%s) delete remote datawriter(%s) failed(%d).", localText(self),
                     GuidToString(&guid), (int)r);
            result = -3;
        }
        it = next;
        // Remote writers are announced through the publications writer, hence the other builtin
        // pair here.
        GUID_t w = {*prefix, ENTITYID_SEDP_BUILTIN_PUBLICATIONS_WRITER};
        r = self->m_pubReader ? DataReaderImplBuiltinRemoveEndpoint(self->m_pubReader, &w, &guid) : 0;
        if (r < 0) SEDP_LOG(QNLOG_ERROR, "local(%s) remove builtin endpoint(%s) failed(%d).", localText(self),
                            GuidToString(&guid), (int)r);
        result = r < 0 ? -4 : r;
        SEDP_DEBUG(self, 214, BUILTIN_PARTICIPANT_TOPIC_NAME, "local(%s) remove discovered writer(%s) finish.",
                   localText(self), GuidToString(&guid));
    }
    // The map of topic records may be absent, and then this pass is skipped. It works like the two
    // above, with the participant's topic writer as the announcer.
    if (self->m_discoveredTopicInfos) {
        for (DiscoveredTopicDataMap::iterator it = self->m_discoveredTopicInfos->lower_bound(from);
             it != self->m_discoveredTopicInfos->end() && samePrefix(it->first, prefix);) {
            const GUID_t guid = it->first;
            DiscoveredTopicDataMap::iterator next = it;
            ++next;
            QN_INT32 r = QNSedpRemoveDiscoveredTopic(self, &guid, &next);
            if (r < 0) {
                SEDP_LOG(QNLOG_ERROR, "local(%s) delete remote topic(%s) failed(%d).", localText(self),
                         GuidToString(&guid), (int)r);
                result = -1;
            }
            it = next;
            GUID_t w = {*prefix, ENTITYID_SEDP_BUILTIN_TOPIC_WRITER};
            r = self->m_topicReader ? DataReaderImplBuiltinRemoveEndpoint(self->m_topicReader, &w, &guid) : 0;
            if (r < 0) SEDP_LOG(QNLOG_ERROR, "local(%s) remove builtin endpoint(%s) failed(%d).", localText(self),
                                GuidToString(&guid), (int)r);
            result = r < 0 ? -2 : r;
            SEDP_DEBUG(self, 215, BUILTIN_PARTICIPANT_TOPIC_NAME, "local(%s) remove discovered topic(%s) finish.",
                       localText(self), GuidToString(&guid));
        }
    }
    return result;
}
