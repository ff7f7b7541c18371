// Participant discovery: clock offsets and topic pre-matching. Reception,
// association and leases are not built yet: no remote participant becomes
// alive and every announcement is new; those bodies are weak so that the
// reception code replaces them in place.
#include "QNSpdp.h"

#include <string.h>

#include <initializer_list>
#include <new>

#include "DomainParticipantImpl.h"
#include "QosLog.h"

static const char* const kUnit = "qndds/src/QNDDSCoreImplement/QNSpdp";

#define SPDP_LOG(type, ...) QOS_LOG(kUnit, type, __VA_ARGS__)

static const char* const kPrematch = "qndds.topic_prematch";
static const char* const kPubTopic = "qndds.pub_topic";
static const char* const kSubTopic = "qndds.sub_topic";

__attribute__((weak)) void QNSpdpAssertRemoteParticipantLiveliness(QNSpdp*, const RTPSReceiver*)
{
}

__attribute__((weak)) QN_INT32 QNSpdpPreprocessDatap(QNSpdp*, const Data*, MessageBlock*, const GUID_t*,
                                                     const GUID_t*)
{
    return 1;
}

__attribute__((weak)) QN_INT32 QNSpdpOnParticipantDataReceived(QNSpdp*, const DDS_SequenceNumber_t*,
                                                               const SPDPParticipantData*, const GuidPrefix_t*)
{
    return 0;
}

static DiscoveryDPInfo* findParticipant(QNSpdp* spdp, const GuidPrefix_t& prefix)
{
    if (!spdp || !spdp->m_discParts) return NULL;
    QNSpdp::DiscoveryDPInfoMap::iterator it = spdp->m_discParts->find(prefix);
    return it == spdp->m_discParts->end() ? NULL : it->second;
}

/* Signed microseconds since the clock's origin. */
static QN_INT64 micros(const DDS_Time_t& t)
{
    return (QN_INT64)t.sec * 1000000 + (QN_INT64)(t.nanosec / 1000u);
}

void QNSpdpProcessNTPSubMessage(QNSpdp* spdp, const RTPSReceiver* receiver, const InfoNTP* ntp)
{
    if (!receiver || !ntp) return;
    const GuidPrefix_t& sender = receiver->m_header.m_guidPrefix;
    DiscoveryDPInfo* info = findParticipant(spdp, sender);
    if (!info) return;
    if (GuidPrefixCompare(&sender, &spdp->m_selfPartData.m_rtpsData.m_header.m_guidPrefix) == 0) {
        info->m_diffTime = 0;
        return;
    }
    /* differences only: a sum of two absolute times would saturate */
    QN_INT64 t1 = micros(ntp->m_value[0]), t2 = micros(ntp->m_value[1]), t3 = micros(ntp->m_value[2]);
    QN_INT64 t4 = micros(receiver->m_receivedTimeStamp);
    QN_INT64 half = ((t2 - t1) + (t3 - t4)) / 2;
    info->m_diffTime = info->m_diffTime == QNSPDP_NO_DIFF_TIME ? half : (info->m_diffTime + half) / 2;
}

QN_INT64 QNSpdpGetNTPDiffTime(QNSpdp* spdp, const GUID_t* guid)
{
    if (!guid) return QNSPDP_NO_DIFF_TIME;
    DiscoveryDPInfo* info = findParticipant(spdp, guid->m_prefix);
    if (!info) return QNSPDP_NO_DIFF_TIME;
    const QN_UINT8* v = info->m_pData.m_rtpsData.m_ddsversion;
    /* older peers never answer a measurement request */
    return v[0] > 1 && v[1] > 0x41 ? info->m_diffTime : 0;
}

static QNSpdp::TopicReferenceMap* topicMap(QNSpdp* spdp, bool publication)
{
    return publication ? spdp->m_pubTopics : spdp->m_subTopics;
}

static QN_INT32 announceTopics(QNSpdp* spdp)
{
    if (!spdp->enableTopicPrematch) return 0;
    if (BuiltinParticipantWriterUpdataData(spdp->m_partWriter, &spdp->m_selfPartData) < 0) {
        SPDP_LOG(QNLOG_WARNING, "BuiltinParticipantWriter update Topic info failed.");
        return -1;
    }
    return 0;
}

QN_INT32 QNSpdpAddTopic(QNSpdp* spdp, const char* topicName, bool publication)
{
    if (!spdp || !topicName) return -1;
    QNSpdp::TopicReferenceMap* map = topicMap(spdp, publication);
    if (!map) return -1;
    QNSpdp::TopicReferenceMap::iterator it = map->find(topicName);
    if (it != map->end()) {
        it->second++;
        return 0;
    }
    size_t n = strlen(topicName) + 1;
    char* key = (char*)QNMalloc(NULL, (QN_UINT32)n);
    if (!key) return -1;
    memcpy(key, topicName, n);
    (*map)[key] = 1;
    if (DDS_PropertyListInsert(&spdp->m_selfPartData.m_dcpsData.property_list, publication ? kPubTopic : kSubTopic,
                               topicName, NULL) < 0) {
        SPDP_LOG(QNLOG_ADMIN_INFO, "Insert Topic \"%s\" info to property list failed.", topicName);
        return -1;
    }
    return announceTopics(spdp);
}

/* The list without its first entry of that name and value, the others in order. */
static QN_INT32 dropProperty(DDS_PropertyList* list, const char* name, const char* value)
{
    DDS_PropertyList kept;
    DDS_PropertyListInitial(&kept);
    bool dropped = false;
    for (QN_UINT32 i = 0; i < list->size; i++) {
        const DDS_Property* p = DDS_PropertyListAt(list, i);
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

QN_INT32 QNSpdpRemoveTopic(QNSpdp* spdp, const char* topicName, bool publication)
{
    if (!spdp || !topicName) return -1;
    QNSpdp::TopicReferenceMap* map = topicMap(spdp, publication);
    QNSpdp::TopicReferenceMap::iterator it = map ? map->find(topicName) : QNSpdp::TopicReferenceMap::iterator();
    if (!map || it == map->end()) {
        SPDP_LOG(QNLOG_ERROR, "Topic \"%s\" not found in spdp %s topic list.", topicName,
                 publication ? "publication" : "subscription");
        return -1;
    }
    if (--it->second > 0) return 0;
    char* key = const_cast<char*>(it->first);
    map->erase(it);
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
    DDS_Property* p = DDS_PropertyListGet(list, kPrematch);
    if (!p) {
        DDS_PropertyListInsert(list, kPrematch, value, NULL);
        return;
    }
    DDS_PropertyClear(p);
    DDS_PropertyInitial(p, kPrematch, value);
}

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
                if (strcmp(p->value, "false") == 0) {
                    changed = false;
                    break;
                }
                if (strcmp(p->value, "true") == 0) on = true;
            } else if (strcmp(p->name, kPubTopic) == 0) {
                QNSpdpAddTopic(spdp, p->value, true);
            } else if (strcmp(p->name, kSubTopic) == 0) {
                QNSpdpAddTopic(spdp, p->value, false);
            }
        }
    }
    spdp->enableTopicPrematch = on;
    if (changed) {
        setPrematchProperty(&spdp->m_selfPartData.m_dcpsData.property_list, on);
        BuiltinParticipantWriterUpdataData(spdp->m_partWriter, &spdp->m_selfPartData);
    }
    return 1;
}

static bool hasTopic(QNSpdp::TopicReferenceMap* map, const char* name)
{
    return map && map->find(name) != map->end();
}

bool QNSpdpTopicPrematchHoldsBack(QNSpdp* spdp, const SPDPParticipantData* remote)
{
    if (!spdp || !remote || !spdp->enableTopicPrematch) return false;
    if (GuidPrefixCompare(&remote->m_rtpsData.m_header.m_guidPrefix,
                          &spdp->m_selfPartData.m_rtpsData.m_header.m_guidPrefix) == 0)
        return false;
    bool wanted = false;
    const DDS_PropertyList* list = &remote->m_dcpsData.property_list;
    for (QN_UINT32 i = 0; i < list->size; i++) {
        const DDS_Property* p = DDS_PropertyListAt(list, i);
        if (!p || !p->name || !p->value) continue;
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
    if (!spdp->m_pubTopics || !spdp->m_subTopics) {
        QNSpdpTopicListsDestroy(spdp);
        return -1;
    }
    return 0;
}

void QNSpdpTopicListsDestroy(QNSpdp* spdp)
{
    if (!spdp) return;
    for (QNSpdp::TopicReferenceMap** m : {&spdp->m_pubTopics, &spdp->m_subTopics}) {
        if (!*m) continue;
        for (QNSpdp::TopicReferenceMap::iterator it = (*m)->begin(); it != (*m)->end(); ++it)
            QNDealloc(NULL, const_cast<char*>(it->first));
        delete *m;
        *m = NULL;
    }
}
