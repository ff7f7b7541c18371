// Participant discovery: the record's life, the local announcement, clock
// offsets and topic pre-matching.
#include "QNSpdp.h"

#include <stdio.h>
#include <string.h>

#include <initializer_list>
#include <new>
#include <string>

#include "DomainParticipantImpl.h"
#include "NetworkUtility.h"
#include "ProcessUtility.h"
#include "QNTypeToString.h"
#include "QosLog.h"

static const char* const kUnit = "qndds/src/QNDDSCoreImplement/QNSpdp";

#define SPDP_LOG(type, ...) QOS_LOG(kUnit, type, __VA_ARGS__)

// Property names shared by three places: the participant's QoS, the announced property list and
// the lists received from peers. Both ends compare them as plain text, so a changed spelling stops
// pre-matching with peers that use the old one.
static const char* const kPrematch = "qndds.topic_prematch";
static const char* const kPubTopic = "qndds.pub_topic";
static const char* const kSubTopic = "qndds.sub_topic";

// Looks a remote participant up by GUID prefix alone, so every endpoint of one participant leads
// to the same entry. The map is created late in QNSpdpNew; until then, as for an unknown prefix,
// the answer is NULL.
static DiscoveryDPInfo* findParticipant(QNSpdp* spdp, const GuidPrefix_t& prefix)
{
    if (!spdp || !spdp->m_discParts) return NULL;
    QNSpdp::DiscoveryDPInfoMap::iterator it = spdp->m_discParts->find(prefix);
    return it == spdp->m_discParts->end() ? NULL : it->second;
}

/* Signed microseconds since the clock's origin. */
static QN_INT64 micros(const DDS_Time_t& t)
{
    // The cast comes before the multiplication so that the product is formed in 64 bits.
    // Nanoseconds are cut, not rounded: 1999 ns count as 1 microsecond.
    return (QN_INT64)t.sec * 1000000 + (QN_INT64)(t.nanosec / 1000u);
}

// Weak so the receive-dispatch tests can count the calls in its place.
QNDDS_TEST_SEAM void QNSpdpProcessNTPSubMessage(QNSpdp* spdp, const RTPSReceiver* receiver, const InfoNTP* ntp)
{
    // Measurements from a sender that has no entry in m_discParts are ignored, because the offset
    // is stored in that entry.
    if (!receiver || !ntp) return;
    const GuidPrefix_t& sender = receiver->m_header.m_guidPrefix;
    DiscoveryDPInfo* info = findParticipant(spdp, sender);
    if (!info) return;
    // This participant's own messages share its clock, so the offset is set to exactly 0 and
    // scheduling delays never enter it.
    if (GuidPrefixCompare(&sender, &spdp->m_selfPartData.m_rtpsData.m_header.m_guidPrefix) == 0) {
        info->m_diffTime = 0;
        return;
    }
    /* differences only: a sum of two absolute times would saturate */
    QN_INT64 t1 = micros(ntp->m_value[0]), t2 = micros(ntp->m_value[1]), t3 = micros(ntp->m_value[2]);
    QN_INT64 t4 = micros(receiver->m_receivedTimeStamp);
    // Half the sum of both differences cancels a transit time that is equal in both directions.
    // With t1=100, t2=1150, t3=1160 and t4=130 the differences are 1050 and 1030, which gives
    // 1040: a clock 1040 microseconds ahead, with 10 spent on the way each time.
    QN_INT64 half = ((t2 - t1) + (t3 - t4)) / 2;
    // The first sample replaces the "no value" marker as it is; averaging with the marker would
    // spoil the result. Later samples weigh as much as the whole history: 1000 followed by 1040
    // gives 1020, and another 1040 gives 1030.
    info->m_diffTime = info->m_diffTime == QNSPDP_NO_DIFF_TIME ? half : (info->m_diffTime + half) / 2;
}

// Three kinds of answer: QNSPDP_NO_DIFF_TIME when the participant is unknown or not measured yet,
// 0 for a peer whose version is too old to be measured, otherwise the smoothed offset in
// microseconds. Callers have to test for the marker before they do arithmetic with it.
QN_INT64 QNSpdpGetNTPDiffTime(QNSpdp* spdp, const GUID_t* guid)
{
    if (!guid) return QNSPDP_NO_DIFF_TIME;
    DiscoveryDPInfo* info = findParticipant(spdp, guid->m_prefix);
    if (!info) return QNSPDP_NO_DIFF_TIME;
    // Both version bytes must pass their own limit: {2, 0x42} yields the stored offset, {2, 0x41}
    // yields 0.
    const QN_UINT8* v = info->m_pData.m_rtpsData.m_ddsversion;
    /* older peers never answer a measurement request */
    return v[0] > 1 && v[1] > 0x41 ? info->m_diffTime : 0;
}

static QNSpdp::TopicReferenceMap* topicMap(QNSpdp* spdp, bool publication)
{
    return publication ? spdp->m_pubTopics : spdp->m_subTopics;
}

// With pre-matching off nothing is sent, but the changed property list stays in m_selfPartData and
// goes out with the next update of it. A result of -1 means the update failed; the topic maps and
// the list keep their new content.
static QN_INT32 announceTopics(QNSpdp* spdp)
{
    if (!spdp->enableTopicPrematch) return 0;
    if (BuiltinParticipantWriterUpdataData(spdp->m_partWriter, &spdp->m_selfPartData) < 0) {
        SPDP_LOG(QNLOG_WARNING, "BuiltinParticipantWriter update Topic info failed.");
        return -1;
    }
    return 0;
}

/* Header, DATA with its inline QoS, encapsulation and the participant data. */
static bool announcementFits(QNSpdp* spdp)
{
    // The fixed parts add up to 64 bytes, so the participant data may take at most
    // QNSPDP_MAX_DATAP_BYTES - 64. A size of 0 counts as not fitting.
    QN_UINT32 body = SPDPParticipantDataGetSerializedSampleSize(&spdp->m_selfPartData, 0, NULL);
    return body != 0 && 20u + 24u + 16u + 4u + body <= QNSPDP_MAX_DATAP_BYTES;
}

static QN_INT32 dropProperty(DDS_PropertyList* list, const char* name, const char* value);
static void setPrematchProperty(DDS_PropertyList* list, bool on);

/* Too many topic names for one datagram: announce none and no pre-matching,
 * so that peers never hold this participant back. */
static void leaveTopicsOut(QNSpdp* spdp)
{
    DDS_PropertyList* list = &spdp->m_selfPartData.m_dcpsData.property_list;
    // Runs from the end because dropProperty shortens the list by one each time. Entries behind
    // the removed one move down, and index i - 2 is still inside the list on the next round.
    for (QN_UINT32 i = list->size; i > 0; i--) {
        const DDS_Property* p = DDS_PropertyListAt(list, i - 1);
        if (p && (strcmp(p->name, kPubTopic) == 0 || strcmp(p->name, kSubTopic) == 0)) {
            // Copies, because p points into the list that dropProperty is about to rewrite.
            std::string name = p->name, value = p->value;
            dropProperty(list, name.c_str(), value.c_str());
        }
    }
    setPrematchProperty(list, false);
    // Nothing in this unit resets the flag. From now on QNSpdpAddTopic still counts names in the
    // maps, which QNSpdpTopicPrematchHoldsBack needs, but no longer puts them into the announced
    // list.
    spdp->m_topicsLeftOut = true;
    SPDP_LOG(QNLOG_WARNING, "topic names do not fit one DATA(p): announcing none and no topic pre-matching.");
}

// Weak so the endpoint-discovery tests can record the topic lists instead.
QNDDS_TEST_SEAM QN_INT32 QNSpdpAddTopic(QNSpdp* spdp, const char* topicName, bool publication)
{
    // Topics are reference-counted per direction. Only the first use of a name changes the
    // property list and may trigger an announcement; QNSpdpRemoveTopic undoes one use, so the
    // calls have to be paired.
    if (!spdp || !topicName) return -1;
    QNSpdp::TopicReferenceMap* map = topicMap(spdp, publication);
    if (!map) return -1;
    QNSpdp::TopicReferenceMap::iterator it = map->find(topicName);
    // A second writer on topic "A" only raises the count from 1 to 2; peers already know the name.
    if (it != map->end()) {
        it->second++;
        return 0;
    }
    // The map stores the pointer, not the characters, so it gets its own copy that outlives the
    // caller's string. QNSpdpRemoveTopic or QNSpdpTopicListsDestroy frees it.
    size_t n = strlen(topicName) + 1;
    char* key = (char*)QNMalloc(NULL, (QN_UINT32)n);
    if (!key) return -1;
    memcpy(key, topicName, n);
    (*map)[key] = 1;
    if (spdp->m_topicsLeftOut) return 0;
    if (DDS_PropertyListInsert(&spdp->m_selfPartData.m_dcpsData.property_list, publication ? kPubTopic : kSubTopic,
                               topicName, NULL) < 0) {
        SPDP_LOG(QNLOG_ADMIN_INFO, "Insert Topic \"%s\" info to property list failed.", topicName);
        return -1;
    }
    // Checked after the insertion, because the size is measured on the complete data including the
    // new name. If the limit is passed, all topic names go, not just this one, and the reduced
    // data is what gets announced.
    if (!announcementFits(spdp)) leaveTopicsOut(spdp);
    return announceTopics(spdp);
}

/* The list without its first entry of that name and value, the others in order. */
static QN_INT32 dropProperty(DDS_PropertyList* list, const char* name, const char* value)
{
    // The remaining entries are collected in a second list first, so a failed insertion returns -1
    // with the original untouched. Without a match the list is rewritten with the same content.
    DDS_PropertyList kept;
    DDS_PropertyListInitial(&kept);
    bool dropped = false;
    for (QN_UINT32 i = 0; i < list->size; i++) {
        const DDS_Property* p = DDS_PropertyListAt(list, i);
        // Both name and value have to match, since one property name occurs many times, once per
        // topic. Only the first match is dropped, so an equal entry further on survives.
        if (!dropped && p && strcmp(p->name, name) == 0 && strcmp(p->value, value) == 0) {
            dropped = true;
            continue;
        }
        if (p && DDS_PropertyListInsert(&kept, p->name, p->value, NULL) < 0) {
            DDS_PropertyListClear(&kept);
            return -1;
        }
    }
    QN_INT32 rc = DDS_PropertyListCopy(list, &kept);
    DDS_PropertyListClear(&kept);
    return rc;
}

QNDDS_TEST_SEAM QN_INT32 QNSpdpRemoveTopic(QNSpdp* spdp, const char* topicName, bool publication)
{
    if (!spdp || !topicName) return -1;
    QNSpdp::TopicReferenceMap* map = topicMap(spdp, publication);
    // Without a map the iterator is only a placeholder; the next test looks at the map first and
    // never compares it.
    QNSpdp::TopicReferenceMap::iterator it = map ? map->find(topicName) : QNSpdp::TopicReferenceMap::iterator();
    if (!map || it == map->end()) {
        SPDP_LOG(QNLOG_ERROR, "Topic \"%s\" not found in spdp %s topic list.", topicName,
                 publication ? "publication" : "subscription");
        return -1;
    }
    // Other endpoints still use the topic: a count going from 2 to 1 leaves the list and the peers
    // alone.
    if (--it->second > 0) return 0;
    // The key must outlive the erase: it is still the value dropProperty searches for, and it is
    // freed only after that.
    char* key = const_cast<char*>(it->first);
    map->erase(it);
    // When topic names were left out of the announcement there is no entry to find, and that is no
    // error.
    QN_INT32 rc = dropProperty(&spdp->m_selfPartData.m_dcpsData.property_list, publication ? kPubTopic : kSubTopic,
                               key);
    QNDealloc(NULL, key);
    if (rc < 0) return -1;
    return announceTopics(spdp);
}

/* The announced switch entry, cleared and made anew (inserted when missing). */
static void setPrematchProperty(DDS_PropertyList* list, bool on)
{
    const char* value = on ? "true" : "false";
    // QNSpdpFillLocalParticipantInfo inserts this entry with "false", so normally it is found and
    // rewritten in place. That keeps a single switch entry in the list, which matters because a
    // receiver evaluates each one it meets.
    DDS_Property* p = DDS_PropertyListGet(list, kPrematch);
    if (!p) {
        DDS_PropertyListInsert(list, kPrematch, value, NULL);
        return;
    }
    DDS_PropertyClear(p);
    DDS_PropertyInitial(p, kPrematch, value);
}

// Takes the switch and any fixed topic names from the participant's QoS. Each run counts those
// names once more, which is why QNSpdpEnable runs it a single time. The result is 1 in every case,
// so it says nothing about success.
QN_INT32 QNSpdpUpdateTopicPrematchProperty(QNSpdp* spdp)
{
    if (!spdp) return 1;
    bool changed = true;
    bool on = false;
    if (spdp->m_relatedDp) {
        const DDS_PropertySeq* props = &spdp->m_relatedDp->m_qos.property.value;
        for (DDS_ULong i = 0; i < DDS_PropertySeq_get_length(props); i++) {
            const DDS_Property_t* p = DDS_PropertySeq_get_reference(props, i);
            if (!p || !p->name || !p->value) continue;
            if (strcmp(p->name, kPrematch) == 0) {
                // The announcement already says "false" from the start, so nothing has to be
                // rewritten or sent. The loop ends here, and topic names listed after this entry
                // are not added.
                if (strcmp(p->value, "false") == 0) {
                    changed = false;
                    break;
                }
                if (strcmp(p->value, "true") == 0) on = true;
            } else if (strcmp(p->name, kPubTopic) == 0) {
                // During the first run enableTopicPrematch is still false, so these calls only
                // fill the map and the list. The single update at the end then carries all the
                // names, in place of one message per topic.
                QNSpdpAddTopic(spdp, p->value, true);
            } else if (strcmp(p->name, kSubTopic) == 0) {
                QNSpdpAddTopic(spdp, p->value, false);
            }
        }
    }
    spdp->enableTopicPrematch = on;
    if (changed) {
        // Once the names are left out, peers are told "false" even though the local switch stays
        // on. A peer that saw "true" without any names would find no match and hold this
        // participant back.
        setPrematchProperty(&spdp->m_selfPartData.m_dcpsData.property_list, on && !spdp->m_topicsLeftOut);
        BuiltinParticipantWriterUpdataData(spdp->m_partWriter, &spdp->m_selfPartData);
    }
    return 1;
}

static bool hasTopic(QNSpdp::TopicReferenceMap* map, const char* name)
{
    return map && map->find(name) != map->end();
}

// Decides whether a discovered participant can be held back because no topic is shared. That needs
// the switch on at both ends; a peer that does not announce it is never held back.
bool QNSpdpTopicPrematchHoldsBack(QNSpdp* spdp, const SPDPParticipantData* remote)
{
    if (!spdp || !remote || !spdp->enableTopicPrematch) return false;
    if (GuidPrefixCompare(&remote->m_rtpsData.m_header.m_guidPrefix,
                          &spdp->m_selfPartData.m_rtpsData.m_header.m_guidPrefix) == 0)
        return false;
    // Only remembered, not returned at once, because a matching topic may follow later in the
    // list. Example: the peer sends prematch "true" and pub_topic "A". If "A" is in m_subTopics
    // the result is false; if it is only in m_pubTopics the result is true.
    bool wanted = false;
    const DDS_PropertyList* list = &remote->m_dcpsData.property_list;
    for (QN_UINT32 i = 0; i < list->size; i++) {
        const DDS_Property* p = DDS_PropertyListAt(list, i);
        if (!p || !p->name || !p->value) continue;
        // The directions cross: what the peer publishes is looked up among the local
        // subscriptions, and the other way round. One hit is enough.
        if (strcmp(p->name, kPubTopic) == 0 && hasTopic(spdp->m_subTopics, p->value)) return false;
        if (strcmp(p->name, kSubTopic) == 0 && hasTopic(spdp->m_pubTopics, p->value)) return false;
        if (strcmp(p->name, kPrematch) == 0) {
            if (strcmp(p->value, "false") == 0) return false;
            if (strcmp(p->value, "true") == 0) wanted = true;
        }
    }
    return wanted;
}

QN_INT32 QNSpdpTopicListsInitial(QNSpdp* spdp)
{
    if (!spdp) return -1;
    spdp->m_pubTopics = new (std::nothrow) QNSpdp::TopicReferenceMap();
    spdp->m_subTopics = new (std::nothrow) QNSpdp::TopicReferenceMap();
    // One map may exist while the other does not; the destroy function copes with either being
    // NULL.
    if (!spdp->m_pubTopics || !spdp->m_subTopics) {
        QNSpdpTopicListsDestroy(spdp);
        return -1;
    }
    return 0;
}

void QNSpdpTopicListsDestroy(QNSpdp* spdp)
{
    if (!spdp) return;
    // The keys are separate allocations that the map does not own, so they are freed before the
    // map is deleted. The pointers are reset because a failed QNSpdpNew can come through here
    // twice, from QNSpdpTopicListsInitial and again from QNSpdpDestroy.
    for (QNSpdp::TopicReferenceMap** m : {&spdp->m_pubTopics, &spdp->m_subTopics}) {
        if (!*m) continue;
        for (QNSpdp::TopicReferenceMap::iterator it = (*m)->begin(); it != (*m)->end(); ++it)
            QNDealloc(NULL, const_cast<char*>(it->first));
        delete *m;
        *m = NULL;
    }
}

/* ---- the local announcement ---- */

static const char* const kGatewayNames[5] = {"DDS_NO_FORWARD_GATEWAY_QOS", "DDS_SPDP_FORWARD_GATEWAY_QOS",
                                             "DDS_SEDP_FORWARD_GATEWAY_QOS", "DDS_USER_FORWARD_GATEWAY_QOS",
                                             "DDS_USER_FORWARD_ONLY_GATEWAY_QOS"};

// Starts the list afresh, so it has to run before anything else is inserted. A value that cannot
// be read or inserted is logged and left out; only a null list or failed memory for the addresses
// gives -1.
QN_INT32 QNSpdpGetPropertyList(DDS_PropertyList* list)
{
    if (!list) return -1;
    DDS_PropertyListInitial(list);
    char buf[512];
    // Getters share one convention, negative for failure, and each non-empty message takes that
    // code as its only argument.
    struct Entry {
        const char* name;
        int (*get)(char*, unsigned);
        const char* getFailed;
        const char* insertFailed;
    } entries[3] = {
        {"dds.sys_info.hostname", [](char* b, unsigned n) { return QNGetHostname(b, n); }, "get hostname failed(%d).",
         "insert hostname property failed(%d)."},
        {"dds.sys_info.username", [](char* b, unsigned n) { return QNGetUserName(b, n); },
         "get user name failed(%d).", "insert username property failed(%d)."},
        {"dds.sys_info.process_id",
         [](char* b, unsigned n) { return snprintf(b, n, "%d", QNGetProcessId()) > 0 ? 0 : -1; }, "",
         "insert processId property failed(%d)."},
    };
    for (const Entry& e : entries) {
        /* a value that could not be read is never taken from a stale buffer */
        memset(buf, 0, sizeof buf);
        int rc = e.get(buf, sizeof buf);
        if (rc < 0) SPDP_LOG(QNLOG_WARNING, e.getFailed, rc);
        if (rc < 0) continue;
        rc = DDS_PropertyListInsert(list, e.name, buf, NULL);
        if (rc < 0) SPDP_LOG(QNLOG_WARNING, e.insertFailed, rc);
    }
    memset(buf, 0, sizeof buf);
    int rc = QNGetProcessPath(buf, sizeof buf);
    if (rc < 0) {
        SPDP_LOG(QNLOG_WARNING, "get process path failed(%d).", rc);
    } else if ((rc = DDS_PropertyListInsert(list, "dds.sys_info.executable_filepath", buf, NULL)) < 0) {
        SPDP_LOG(QNLOG_WARNING, "insert executable filepath property failed(%d).", rc);
    }
    int n = QNGetIPv4AddrNumbers();
    if (n < 0) {
        SPDP_LOG(QNLOG_WARNING, "get ipv4 addr nunmber failed(%d).", n);
        return 0;
    }
    if (n == 0) return 0;
    QN_UINT32* ips = (QN_UINT32*)QNMalloc(NULL, (QN_UINT32)(4 * n));
    if (!ips) {
        SPDP_LOG(QNLOG_ERROR, "get local ip number failed(%d %p).", n, (void*)ips);
        return -1;
    }
    // May report fewer addresses than were counted before; a negative result simply skips the
    // loop.
    int got = QNGetIPv4AddrList(ips, NULL, (unsigned)n);
    for (int i = 0; i < got; i++) {
        // The bytes are printed in memory order, so the text does not depend on the host's byte
        // order. The 16 characters hold the longest form: 12 digits, 3 dots and the terminator.
        // Each address becomes a property of its own under the same name.
        const QN_UINT8* a = (const QN_UINT8*)&ips[i];
        char text[16];
        snprintf(text, sizeof text, "%d.%d.%d.%d", a[0], a[1], a[2], a[3]);
        if ((rc = DDS_PropertyListInsert(list, "dds.sys_info.host_ip", text, NULL)) < 0)
            SPDP_LOG(QNLOG_WARNING, "insert localhost IP property failed(%d).", rc);
    }
    QNDealloc(NULL, ips);
    return 0;
}

QN_INT32 QNSpdpFillPropertyListFromQos(DDS_PropertyList* list, DDS_PropertyQosPolicy* qos)
{
    if (!list || !qos) return -1;
    for (DDS_ULong i = 0; i < DDS_PropertySeq_get_length(&qos->value); i++) {
        const DDS_Property_t* p = DDS_PropertySeq_get_reference(&qos->value, i);
        // Only properties marked for propagation leave the process; the rest stay local.
        if (!p || !p->propagate) continue;
        if (DDS_PropertyListInsert(list, p->name ? p->name : "", p->value ? p->value : "", NULL) < 0) {
            SPDP_LOG(QNLOG_ERROR, "insert property \"%s\" failed.", p->name ? p->name : "");
            return -1;
        }
    }
    return 0;
}

/* One random identifier per process, in place of the factory's address
 * (which would tell peers where this process's memory lies). */
static const char* processIdentifier()
{
    static char text[32] = {0};
    // The initialiser of a function-level static runs once even when several threads arrive
    // together, so text is written a single time. If the random source cannot be read, the
    // identifier stays empty for the life of the process.
    static bool drawn = [] {
        FILE* f = fopen("/dev/urandom", "rb");
        unsigned long long v = 0;
        bool ok = f && fread(&v, sizeof v, 1, f) == 1;
        if (f) fclose(f);
        if (ok) snprintf(text, sizeof text, "0x%016llx", v);
        return ok;
    }();
    return drawn ? text : "";
}

QN_INT32 QNSpdpFillPropertyListWithDpFactoryInstance(DDS_PropertyList* list)
{
    // All participants of one process announce the same text, since it is drawn per process and
    // not per participant.
    return DDS_PropertyListInsert(list, "dds.sys_info.domain_participant_factory", processIdentifier(), NULL);
}

static const char* prefixText(const GuidPrefix_t& p, char* buf, size_t n)
{
    // Three groups of 8 hex digits, two spaces and the terminator need 27 characters; a shorter
    // buffer cuts the text.
    snprintf(buf, n, "%08x %08x %08x", p.m_hostId, p.m_processId, p.m_participantId);
    return buf;
}

// Fills m_selfPartData from the participant's QoS. Each group of steps has its own negative code
// for the log. A failure leaves the data partly filled, and the caller has to release it, as
// QNSpdpNew does through dropNewRecord.
QN_INT32 QNSpdpFillLocalParticipantInfo(QNSpdp* spdp)
{
    if (!spdp || !spdp->m_relatedDp) return -1;
    DomainParticipantImpl* dp = spdp->m_relatedDp;
    const DDS_DomainParticipantQos& qos = dp->m_qos;
    SPDPParticipantData& self = spdp->m_selfPartData;
    char who[40];
    prefixText(dp->m_prefix, who, sizeof who);
    self.m_dcpsData.domain_id = dp->m_domainId;
    DDS_PropertyList* list = &self.m_dcpsData.property_list;
    QN_INT32 rc = QNSpdpGetPropertyList(list);
    if (rc < 0) {
        SPDP_LOG(QNLOG_ERROR, "local(%s) QNSpdpGetPropertyList for m_selfPartData failed(%d).", who, rc);
        return -1;
    }
    if (QNSpdpFillPropertyListFromQos(list, const_cast<DDS_PropertyQosPolicy*>(&qos.property)) < 0) {
        SPDP_LOG(QNLOG_ADMIN_INFO, "local(%s) QNSpdpFillPropertyListFromQos failed.", who);
        return -1;
    }
    if (QNSpdpFillPropertyListWithDpFactoryInstance(list) < 0)
        SPDP_LOG(QNLOG_WARNING, "local(%s) QNSpdpFillPropertyListWithDpFactoryInstance failed.", who);
    int kind = (int)qos.gateway.kind;
    // A kind outside 0 to 4 is announced as an empty string, so the name table is never read out
    // of bounds.
    if (DDS_PropertyListInsert(list, "dds.sys_info.gateway_kind", kind >= 0 && kind < 5 ? kGatewayNames[kind] : "",
                               NULL) < 0) {
        SPDP_LOG(QNLOG_ERROR, "insert gateway_kind property failed.");
        return -1;
    }
    if (kind != 0) {
        const DDS_StringSeq* relays = &qos.gateway.relay_addresses.addresses;
        for (DDS_ULong i = 0; i < DDS_StringSeq_get_length(relays); i++) {
            const DDS_String* r = DDS_StringSeq_get_reference(relays, i);
            if (DDS_PropertyListInsert(list, "dds.sys_info.relay_addresses", r && *r ? *r : "", NULL) < 0) {
                SPDP_LOG(QNLOG_ERROR, "insert relay_addresses property failed.");
                return -1;
            }
        }
    }
    // Pre-matching starts switched off in the announcement; QNSpdpUpdateTopicPrematchProperty
    // replaces the value when the participant is enabled.
    if (DDS_PropertyListInsert(list, kPrematch, "false", NULL) < 0) {
        SPDP_LOG(QNLOG_ERROR, "insert %s property failed.", kPrematch);
        return -1;
    }
    DDS_CharSeq_initialize(&self.m_dcpsData.user_data.value);
    // Empty user data is not copied at all: a NULL result from the copy is treated as a failure
    // here.
    if (DDS_CharSeq_get_length(&qos.user_data.value) > 0 &&
        DDS_CharSeq_copy(&self.m_dcpsData.user_data.value, &qos.user_data.value) == NULL) {
        SPDP_LOG(QNLOG_ERROR, "local(%s) DDS_CharSeq_copy for m_selfPartData.m_dcpsData.m_user_data failed.", who);
        return -2;
    }
    RTPSMsgHeader& h = self.m_rtpsData.m_header;
    h.m_protocol = PROTOCOL_RTPS_LITTLE_ENDIAN;
    h.m_version = PROTOCOLVERSION;
    h.m_vendorId = VENDORID_QN;
    // This prefix is also what received messages and discovered participants are compared with to
    // recognise the participant itself.
    h.m_guidPrefix = dp->m_prefix;
    self.m_rtpsData.m_availableBuiltinEndpoints = QNSPDP_ANNOUNCED_BUILTIN_ENDPOINTS;
    self.m_rtpsData.m_leaseDuration = qos.discovery_config.participant_liveliness_lease_duration;
    DPLocatorInfo& l = self.m_rtpsData.m_locaInfo;
    static const QN_UINT8 kPdpMulticast[4] = {239, 255, 0, 1};
    int gw = kind;
    // pdp_receive_addresses is processed differently by gateway kind. Kind 0 or above 4 runs only
    // the first pass, with the multicast default; kinds 1 to 3 run only the second, with the
    // unicast default; kind 4 runs both, into the same two lists.
    bool firstPass = gw == 0 || gw > 4 || gw == 4;
    bool secondPass = gw >= 1 && gw <= 4;
    // One row per address list, processed top to bottom; the first failure ends the work with that
    // row's code. The last row passes the same list as multicast and unicast target, so both kinds
    // of send address end up together.
    struct Step {
        const DDS_StringSeq* addresses;
        LocatorList_t* multicast;
        LocatorList_t* unicast;
        const QN_UINT8* defaultMulticast;
        bool defaultUnicast;
        bool run;
        QN_INT32 code;
        const char* message;
    } steps[] = {
        {&qos.domain_destination_addresses.addresses, &l.m_domainDstMulticastAddrs, &l.m_domainDstUnicastAddrs, NULL,
         false, true, -3, "local(%s) process domain_destination_addresses failed."},
        {&qos.domain_receive_addresses.addresses, &l.m_domainRecvMulticastAddrs, &l.m_domainRecvUnicastAddrs, NULL,
         false, true, -4, "process domain_receive_addresses failed."},
        {&qos.pdp_destination_addresses.addresses, &l.m_dpDstMulticastAddrs, &l.m_dpDstUnicastAddrs, kPdpMulticast,
         false, true, -5, "process pdp_destination_addresses failed."},
        {&qos.pdp_receive_addresses.addresses, &l.m_dpRecvMulticastAddrs, &l.m_dpRecvUnicastAddrs, kPdpMulticast,
         false, firstPass, -6, "process pdp_receive_addresses failed."},
        {&qos.pdp_receive_addresses.addresses, &l.m_dpRecvMulticastAddrs, &l.m_dpRecvUnicastAddrs, NULL, true,
         secondPass, -6, "process pdp_receive_addresses failed."},
        {&qos.metatraffic_receive_addresses.addresses, &l.m_metaMulticastAddrs, &l.m_metaUnicastAddrs, NULL, true,
         true, -7, "process metatraffic_receive_addresses failed."},
        {&qos.usertraffic_receive_addresses.addresses, &l.m_userMulticastAddrs, &l.m_userUnicastAddrs, NULL, true,
         true, -8, "process usertraffic_receive_addresses failed."},
        {&qos.pdp_send_addresses.addresses, &l.m_dpSendUnicastAddrs, &l.m_dpSendUnicastAddrs, NULL, true, true, -10,
         "process pdp_send_addresses failed."},
    };
    for (const Step& s : steps) {
        if (!s.run) continue;
        if (!LocatorListFromStringSeq(s.multicast, s.unicast, s.addresses, s.defaultMulticast, s.defaultUnicast)) {
            // Only the first row's message has a place for the participant text; the others ignore
            // the extra argument.
            SPDP_LOG(QNLOG_ERROR, s.message, who);
            return s.code;
        }
    }
    return 0;
}

// User data is the only policy looked at here. Equal content returns 0 without a message, so
// repeated calls with an unchanged QoS cost no traffic.
QN_INT32 QNSpdpDomainParticipantUdpateQos(QNSpdp* spdp, const DDS_DomainParticipantQos* qos)
{
    if (!spdp || !qos) return -1;
    DDS_CharSeq* announced = &spdp->m_selfPartData.m_dcpsData.user_data.value;
    const DDS_CharSeq* wanted = &qos->user_data.value;
    DDS_ULong n = DDS_CharSeq_get_length(wanted);
    bool same = n == DDS_CharSeq_get_length(announced);
    for (DDS_ULong i = 0; same && i < n; i++)
        same = *DDS_CharSeq_get_reference(announced, i) == *DDS_CharSeq_get_reference(wanted, i);
    if (same) return 0;
    // The old bytes are saved first, so that the record can be put back if the writer does not
    // take the new ones.
    DDS_CharSeq kept;
    DDS_CharSeq_initialize(&kept);
    if ((DDS_CharSeq_get_length(announced) > 0 && DDS_CharSeq_copy(&kept, announced) == NULL) ||
        DDS_CharSeq_copy(announced, wanted) == NULL) {
        SPDP_LOG(QNLOG_ERROR, "copy user_data failed.");
        DDS_CharSeq_finalize(&kept);
        return -1;
    }
    QN_INT32 rc = BuiltinParticipantWriterUpdataData(spdp->m_partWriter, &spdp->m_selfPartData);
    if (rc < 0) {
        SPDP_LOG(QNLOG_ERROR, "BuiltinParticipantWriter update Qos failed.");
        /* not rebuilt (only a failed send leaves the new message): the record
         * keeps what the message says */
        if (rc != -11) {
            // Emptied first, so that old data of length 0 is restored correctly too, as the copy
            // is skipped in that case.
            DDS_CharSeq_set_length(announced, 0);
            if (DDS_CharSeq_get_length(&kept) > 0) DDS_CharSeq_copy(announced, &kept);
        }
        // Every failure reaches the caller as -1. After -11 the new user data stays in the record,
        // so a repeated call with the same QoS finds no difference and returns 0 without sending.
        rc = -1;
    }
    DDS_CharSeq_finalize(&kept);
    return rc;
}

/* ---- the record's life ---- */

/* What QNSpdpNew built, released when a later step fails. */
static void dropNewRecord(QNSpdp* spdp)
{
    // QNSpdpDestroy leaves these two maps alone, so they are deleted here. Both are still empty at
    // this stage, hence no participant entries need freeing. The record itself is freed last and
    // must not be used afterwards.
    delete spdp->m_discParts;
    delete spdp->m_preDiscParts;
    spdp->m_discParts = NULL;
    spdp->m_preDiscParts = NULL;
    QNSpdpDestroy(spdp);
    QNDealloc(NULL, spdp);
}

// Builds the record in dependency order: local data, then the locators made from it, then the
// writer that is handed both, then the maps. The caller owns the result. NULL means that
// everything built so far has been released.
QNSpdp* QNSpdpNew(DomainParticipantImpl* participant)
{
    if (!participant) return NULL;
    const char* who = GuidPrefixToString(&participant->m_prefix);
    QNSpdp* spdp = (QNSpdp*)QNMalloc(NULL, sizeof(QNSpdp));
    if (!spdp) {
        SPDP_LOG(QNLOG_ERROR, "local(%s) malloc(%u) for QNSpdp failed.", who, (unsigned)sizeof(QNSpdp));
        return NULL;
    }
    // The memory comes without a constructor call. Zeroing gives null pointers and cleared flags,
    // on which dropNewRecord relies after a failure at any step, and so do m_topicsLeftOut and
    // m_prematchTaken later.
    memset(static_cast<void*>(spdp), 0, sizeof *spdp);
    spdp->m_relatedDp = participant;
    DDS_ParticipantBuiltinTopicDataInitial(&spdp->m_selfPartData.m_dcpsData);
    QN_INT32 rc = QNSpdpFillLocalParticipantInfo(spdp);
    if (rc < 0) {
        SPDP_LOG(QNLOG_ERROR, "local(%s) QNSpdpFillLocalParticipantInfo failed(%d).", who, rc);
        dropNewRecord(spdp);
        return NULL;
    }
    spdp->m_netLocInfo = (NetLocatorInfo*)QNMalloc(NULL, sizeof(NetLocatorInfo));
    GUID_t guid;
    guid.m_prefix = participant->m_prefix;
    guid.m_entityId = ENTITYID_PARTICIPANT;
    rc = spdp->m_netLocInfo ? NetLocatorInfoInitial(spdp->m_netLocInfo, participant->m_domainId, &guid,
                                                    &participant->m_qos, &spdp->m_selfPartData.m_rtpsData.m_locaInfo)
                            : -1;
    if (rc < 0) {
        SPDP_LOG(QNLOG_ERROR, "local(%s) NetLocatorInfoInitial failed(%d).", who, rc);
        // Released here and reset, so that QNSpdpDestroy does not run NetLocatorInfoCleanup on
        // locators whose setup failed.
        QNDealloc(NULL, spdp->m_netLocInfo);
        spdp->m_netLocInfo = NULL;
        dropNewRecord(spdp);
        return NULL;
    }
    const DDS_DomainParticipantQos& qos = participant->m_qos;
    spdp->m_partWriter = BuiltinParticipantWriterNew(spdp, participant->m_timer, &spdp->m_selfPartData,
                                                     spdp->m_netLocInfo, &spdp->m_selfPartData.m_rtpsData.m_locaInfo,
                                                     qos.rtps_message_little_endian,
                                                     &qos.discovery_config.participant_liveliness_assert_period);
    if (!spdp->m_partWriter) {
        SPDP_LOG(QNLOG_ERROR, "BuiltinParticipantWriterNew failed.");
        // The participant outlives the failed record, so its default send locator is reset before
        // dropNewRecord frees m_netLocInfo.
        participant->m_defaultSendLocator = NULL;
        dropNewRecord(spdp);
        return NULL;
    }
    spdp->m_discParts = new (std::nothrow) QNSpdp::DiscoveryDPInfoMap();
    spdp->m_preDiscParts = new (std::nothrow) QNSpdp::PreDiscoveryDPInfoMap();
    spdp->m_ignoredParticipants = new (std::nothrow) QNSpdp::GuidPrefixSet();
    if (!spdp->m_discParts || !spdp->m_preDiscParts || !spdp->m_ignoredParticipants) {
        SPDP_LOG(QNLOG_ERROR,
                 "new QNSpdp::m_discPart(%p)/QNSpdp::m_preDiscPart(%p)/QNSpdp::m_ignoredParticipants(%08x) failed.",
                 (void*)spdp->m_discParts, (void*)spdp->m_preDiscParts, (unsigned)(size_t)spdp->m_ignoredParticipants);
        participant->m_defaultSendLocator = NULL;
        dropNewRecord(spdp);
        return NULL;
    }
    if (QNSpdpTopicListsInitial(spdp) < 0) {
        SPDP_LOG(QNLOG_ERROR, "new QNSpdp::m_pubTopics(%08x)/QNSpdp::m_subTopics(%08x) failed.",
                 (unsigned)(size_t)spdp->m_pubTopics, (unsigned)(size_t)spdp->m_subTopics);
        participant->m_defaultSendLocator = NULL;
        dropNewRecord(spdp);
        return NULL;
    }
    spdp->enableTopicPrematch = false;
    // Borrowed from the participant: QNSpdpDestroy only forgets the pointer.
    spdp->m_timer = participant->m_timer;
    spdp->m_sedp = NULL;
    return spdp;
}

QN_INT32 QNSpdpEnable(QNSpdp* spdp)
{
    if (!spdp || !spdp->m_partWriter || !spdp->m_relatedDp || !spdp->m_netLocInfo) return -1;
    const char* who = GuidPrefixToString(&spdp->m_relatedDp->m_prefix);
    /* an enable retried after a failure starts nothing twice */
    QN_INT32 rc = 0;
    // The event serves as the mark that this step was done by an earlier attempt.
    if (spdp->m_netLocInfo->m_udpv4Info.m_closeConnectEvent == NULL) {
        rc = QNDDSCreateDeleteConnection(spdp->m_netLocInfo, spdp->m_timer);
        if (rc < 0) {
            SPDP_LOG(QNLOG_ERROR, "local(%s) QNDDSCreateDeleteConnection failed(%d).", who, rc);
            return -1;
        }
    }
    // A second run would count the QoS topics twice, and QNSpdpRemoveTopic would then not reach
    // zero when expected. It comes before the writer is enabled, so the switch and the names are
    // already in the data by then.
    if (!spdp->m_prematchTaken) {
        QNSpdpUpdateTopicPrematchProperty(spdp);
        spdp->m_prematchTaken = true;
    }
    rc = BuiltinParticipantWriterEnable(spdp->m_partWriter);
    if (rc < 0) {
        SPDP_LOG(QNLOG_ERROR, "local(%s) BuiltinParticipantWriterEnable failed(%d).", who, rc);
        return -1;
    }
    return 0;
}

// Releases what the record holds but not the record's own memory, nor m_discParts and
// m_preDiscParts, which remain the caller's task.
QN_INT32 QNSpdpDestroy(QNSpdp* spdp)
{
    if (!spdp) return 0;
    // The writer goes first, because it was created with pointers to the participant data and the
    // locators that are released below.
    BuiltinParticipantWriterDestroy(spdp->m_partWriter);
    spdp->m_partWriter = NULL;
    DDS_ParticipantBuiltinTopicDataDestroy(&spdp->m_selfPartData.m_dcpsData);
    DPLocatorInfoClear(&spdp->m_selfPartData.m_rtpsData.m_locaInfo);
    if (spdp->m_netLocInfo) {
        NetLocatorInfoCleanup(spdp->m_netLocInfo);
        QNDealloc(NULL, spdp->m_netLocInfo);
        spdp->m_netLocInfo = NULL;
    }
    delete spdp->m_ignoredParticipants;
    spdp->m_ignoredParticipants = NULL;
    QNSpdpTopicListsDestroy(spdp);
    spdp->m_timer = NULL;
    return 0;
}
