// The receiving side of participant discovery: screening of DATA(p),
// association of new participants, leases, removal, ignore and queries.
#include <string.h>
#include <time.h>

#include <pthread.h>

#include <atomic>
#include <set>

#include "QNClockIds.h"

#include "AckNack.h"
#include "InfoDestination.h"
#include "RTPSMsgHeader.h"

#include "BuiltinDataTypeSupport.h"
#include "BuiltinQoS.h"
#include "DataReaderImpl.h"
#include "DiscoveryParameterCodec.h"
#include "DomainParticipantImpl.h"
#include "NetLocatorInfo.h"
#include "QNDDSEntitySeams.h"
#include "QNDiscoveryDrops.h"
#include "QNMemPoolImpl.h"
#include "QNSedpRemote.h"
#include "QNSpdpReception.h"
#include "QNTypeToString.h"
#include "QosLog.h"

static const char* const kUnit = "qndds/src/QNDDSCoreImplement/QNSpdpReception";

#define RX_LOG(type, ...) QOS_LOG(kUnit, type, __VA_ARGS__)

#define RX_DEBUG(spdp, no, ...)                                                                              \
    do {                                                                                                     \
        if ((spdp)->m_relatedDp &&                                                                           \
            QNLogVerifyDebugCondition((no), "BUILTIN_PARTICIPANT_TOPIC_NAME", &(spdp)->m_relatedDp->m_debugGuid)) { \
            QNLogAquireLock();                                                                               \
            QNLogToConsole(QNLOG_ADMIN_INFO, &(spdp)->m_relatedDp->m_debugGuid, "BUILTIN_PARTICIPANT_TOPIC_NAME",   \
                           (no), __FILE__, __FUNCTION__, __LINE__, __VA_ARGS__);                             \
            QNLogReleaseLock();                                                                              \
        }                                                                                                    \
    } while (0)

static const GuidPrefix_t& selfPrefix(const QNSpdp* spdp)
{
    return spdp->m_selfPartData.m_rtpsData.m_header.m_guidPrefix;
}

static const char* localOf(const QNSpdp* spdp)
{
    return GuidPrefixToString(&selfPrefix(spdp));
}

// Leases run on the monotonic clock whatever clock the configuration picks.
static QN_INT64 nowMs()
{
    struct timespec ts;
    clock_gettime(QN_CLOCK_MONOTONIC_COARSE, &ts);
    return (QN_INT64)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

// Read for every received message: the coarse clock is enough for leases.
static void nowTime(DDS_Time_t* t)
{
    struct timespec ts;
    clock_gettime(QN_CLOCK_MONOTONIC_COARSE, &ts);
    t->sec = (DDS_Long)ts.tv_sec;
    t->nanosec = (DDS_ULong)ts.tv_nsec;
}

static QN_INT64 msOf(const DDS_Time_t& t)
{
    return (QN_INT64)t.sec * 1000 + (QN_INT64)(t.nanosec / 1000000u);
}

// The creation time of the DATA(p) the screening just let through on this
// thread: the reader delivers it synchronously, and a sample whose reader
// did not fill its creation time takes it from here.
static thread_local GuidPrefix_t t_screenedPrefix;
static thread_local DDS_Time_t t_screenedCreate;
static thread_local bool t_screened = false;

DiscoveryDPInfo* QNSpdpFindDiscoveredDPInfo(QNSpdp* spdp, const GuidPrefix_t* prefix)
{
    if (!spdp || !prefix || !spdp->m_discParts) return NULL;
    QNSpdp::DiscoveryDPInfoMap::iterator it = spdp->m_discParts->find(*prefix);
    return it == spdp->m_discParts->end() ? NULL : it->second;
}

void DiscoveryDPInfoCleanup(DiscoveryDPInfo* info)
{
    if (!info) return;
    DPLocatorInfo& l = info->m_pData.m_rtpsData.m_locaInfo;
    LocatorList_t* lists[] = {&l.m_domainDstUnicastAddrs, &l.m_domainDstMulticastAddrs, &l.m_domainRecvUnicastAddrs,
                              &l.m_domainRecvMulticastAddrs, &l.m_dpDstUnicastAddrs, &l.m_dpDstMulticastAddrs,
                              &l.m_dpRecvUnicastAddrs, &l.m_dpRecvMulticastAddrs, &l.m_metaUnicastAddrs,
                              &l.m_metaMulticastAddrs, &l.m_userUnicastAddrs, &l.m_userMulticastAddrs,
                              &l.m_dpSendUnicastAddrs};
    for (LocatorList_t* list : lists) LocatorListClear(list);
    DDS_ParticipantBuiltinTopicDataDestroy(&info->m_pData.m_dcpsData);
    QNSpdpRemoteAddrInfoFinilize(&info->m_remoteUserAddrs);
    QNSpdpRemoteAddrInfoFinilize(&info->m_remoteMetaAddrs);
}

static void freeRecord(DiscoveryDPInfo* info)
{
    DiscoveryDPInfoCleanup(info);
    QNDealloc(NULL, info);
}

// A record leaves the table: it no longer waits for its endpoints.
static void unfile(QNSpdp* spdp, DiscoveryDPInfo* info)
{
    if (!info->m_spoke && spdp->m_endpointsAwaited > 0) spdp->m_endpointsAwaited--;
}

static void stopLease(QNSpdp* spdp, DiscoveryDPInfo* info)
{
    if (info->m_expireEvent && spdp->m_timer) {
        // the DELETING call frees the record on the timer thread
        spdp->m_timer->removeEvent(info->m_expireEvent, false);
    } else {
        freeRecord(info);
    }
}

// Memory of removed remotes goes back to the system once the builtin
// readers have purged their samples too: they look every second and keep a
// disposed sample one second. An event per participant timer that removed
// something: what its thread freed waits in that thread's cache.
// Never destroyed, and taken with no lock of the timers held inside it:
// timers call in under their own lock (a timer's teardown deletes its events).
static pthread_mutex_t s_giveBackLock = PTHREAD_MUTEX_INITIALIZER;
static std::set<QNTimer*>* const s_giveBackTimers = new std::set<QNTimer*>();
static std::atomic<QN_INT64> s_lastReleaseMs{0};
static const QN_INT64 kGiveBackQuietMs = 2100;
static const QN_UINT64 kGiveBackLookMs = 250;

static void disarm(QNTimer* timer)
{
    pthread_mutex_lock(&s_giveBackLock);
    s_giveBackTimers->erase(timer);
    pthread_mutex_unlock(&s_giveBackLock);
}

static int giveBackEvent(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event)
{
    QNTimer* timer = static_cast<QNTimer*>(event->param);
    if (type == DELETING) {
        disarm(timer);
        return 0;
    }
    if (nowMs() - s_lastReleaseMs.load() < kGiveBackQuietMs) return 0;
    disarm(timer);
    QNGlobalMemPoolGiveBack();
    timer->removeEvent(event, false);
    return 0;
}

void QNSpdpGiveBackLater(QNSpdp* spdp)
{
    s_lastReleaseMs.store(nowMs());
    if (!spdp || !spdp->m_timer) return;
    pthread_mutex_lock(&s_giveBackLock);
    const bool arm = s_giveBackTimers->insert(spdp->m_timer).second;
    pthread_mutex_unlock(&s_giveBackLock);
    if (arm && !spdp->m_timer->createEvent(kGiveBackLookMs, 0xFFFFFFFFu, giveBackEvent, 0, spdp->m_timer))
        disarm(spdp->m_timer);
}

QN_INT32 QNSpdpRemoveParticipant(QNSpdp* spdp, const GuidPrefix_t* prefix)
{
    if (!spdp || !spdp->m_discParts) return 1;
    QNSpdp::DiscoveryDPInfoMap::iterator it = spdp->m_discParts->find(*prefix);
    if (it == spdp->m_discParts->end()) return 1;
    DiscoveryDPInfo* info = it->second;
    if (spdp->m_sedp) {
        QN_INT32 r = QNSedpDisAssociationParticipant(spdp->m_sedp, prefix);
        if (r < 0)
            RX_LOG(QNLOG_WARNING, "local(%s) dismatch with dp(%s) failed(%d).", localOf(spdp),
                   GuidPrefixToString2(prefix), (int)r);
    }
    if (spdp->m_partWriter && spdp->m_relatedDp &&
        spdp->m_relatedDp->m_qos.gateway.kind == DDS_SPDP_FORWARD_GATEWAY_QOS)
        BuiltinParticipantWriterRemoveKnownDP(spdp->m_partWriter, prefix);
    spdp->m_discParts->erase(it);
    unfile(spdp, info);
    stopLease(spdp, info);
    QNSpdpGiveBackLater(spdp);
    RX_DEBUG(spdp, 40, "local(%s) remove participant(%s).", localOf(spdp), GuidPrefixToString2(prefix));
    return 0;
}

QN_INT32 QNSpdpDisassociateAllParticipant(QNSpdp* spdp)
{
    if (!spdp || !spdp->m_discParts) return -1;
    for (QNSpdp::DiscoveryDPInfoMap::iterator it = spdp->m_discParts->begin(); it != spdp->m_discParts->end(); ++it) {
        if (spdp->m_sedp) {
            QN_INT32 r = QNSedpDisAssociationParticipant(spdp->m_sedp, &it->first);
            if (r < 0)
                RX_LOG(QNLOG_WARNING, "local(%s) dismatch with dp(%s) failed(%d).", localOf(spdp),
                       GuidPrefixToString2(&it->first), (int)r);
        }
        unfile(spdp, it->second);
        stopLease(spdp, it->second);
    }
    delete spdp->m_discParts;
    delete spdp->m_preDiscParts;
    spdp->m_discParts = NULL;
    spdp->m_preDiscParts = NULL;
    return 0;
}

QN_INT32 QNSpdpIgnoreDomainParticipant(QNSpdp* spdp, const GuidPrefix_t* prefix)
{
    if (!spdp || !prefix || !spdp->m_ignoredParticipants) return -1;
    QN_INT32 r = QNSpdpRemoveParticipant(spdp, prefix);
    if (r < 0) {
        RX_LOG(QNLOG_ERROR, "local(%s) ignore remote dp(%s) failed(%d).", localOf(spdp), GuidPrefixToString2(prefix),
               (int)r);
        return -1;
    }
    spdp->m_ignoredParticipants->insert(*prefix);
    return 0;
}

QN_INT32 QNSpdpGetDiscoveredHandles(QNSpdp* spdp, DDS_InstanceHandleSeq* handles)
{
    if (!spdp || !handles) return -1;
    const QN_UINT32 n = spdp->m_discParts ? (QN_UINT32)spdp->m_discParts->size() : 0;
    if (DDS_InstanceHandleSeq_get_maximum(handles) < n) {
        if (!DDS_InstanceHandleSeq_has_ownership(handles)) return -1;
        if (!DDS_InstanceHandleSeq_set_maximum(handles, n)) {
            RX_LOG(QNLOG_ERROR, "set handles maximun(maximun: %d) failed.", (int)n);
            return -1;
        }
    }
    if (!DDS_InstanceHandleSeq_set_length(handles, n)) return -1;
    QN_UINT32 i = 0;
    if (spdp->m_discParts) {
        for (QNSpdp::DiscoveryDPInfoMap::iterator it = spdp->m_discParts->begin(); it != spdp->m_discParts->end();
             ++it, ++i) {
            DDS_InstanceHandle_t* h = DDS_InstanceHandleSeq_get_reference(handles, i);
            memset(h, 0, sizeof(*h));
            memcpy(h->value, &it->first, sizeof(GuidPrefix_t));
            memcpy(h->value + sizeof(GuidPrefix_t), &ENTITYID_PARTICIPANT, sizeof(EntityId_t));
            h->valid = QN_TRUE;
        }
    }
    return 0;
}

// Weak: the receive-dispatch tests record the calls in its place.
QNDDS_TEST_SEAM void QNSpdpAssertRemoteParticipantLiveliness(QNSpdp* spdp, const RTPSReceiver* receiver)
{
    if (!spdp || !receiver) return;
    DiscoveryDPInfo* info = QNSpdpFindDiscoveredDPInfo(spdp, &receiver->m_header.m_guidPrefix);
    if (info) nowTime(&info->m_lastSeenTime);
}

static bool sameTime(const DDS_Time_t& a, const DDS_Duration_t& b)
{
    return a.sec == b.sec && a.nanosec == b.nanosec;
}

static bool payloadLittle(const Data* d)
{
    return (d->m_dataInfo.m_cdrType[1] & 0x01) != 0;
}

// Reads the announcement without moving the payload's read position.
static QN_INT32 readScratch(const Data* d, MessageBlock* payload, SPDPParticipantData** out)
{
    *out = SPDPParticipantDataCreateSample(NULL, true, NULL);
    if (!*out) return -1;
    const QN_UINT32 rd = payload ? payload->m_rdPtr : 0;
    QN_INT32 rc = payload ? SPDPParticipantDataDeserialize(*out, payload, payloadLittle(d), NULL) : -1;
    if (payload) payload->m_rdPtr = rd;
    return rc;
}

// The first word of endpoint discovery towards a participant whose
// endpoints are not matched yet: our publications reader asks its
// publications writer for everything (an ACKNACK of nothing). A participant
// that answers, or speaks to our endpoints first, gets them matched.
static const QN_INT64 kKnockAgainMs = 1000;

static bool knockable(const QNSpdpRemoteAddrInfo& to)
{
    for (QN_UINT32 i = 0; i < to.m_locatorNum; i++)
        if (to.m_locators[i].kind == LOCATOR_KIND_UDPv4) return true;
    return false;
}

// Our publications reader's ACKNACK of nothing to the participant at these addresses.
static void sendFirstWord(QNSpdp* spdp, const GuidPrefix_t& prefix, const QNNetSocksAddr* addrs, QN_UINT32 count)
{
    if (!spdp->m_netLocInfo) return;
    // Its unicast addresses, else its multicast ones (everyone there hears
    // it; the destination names whom it is for).
    QNNetSocksAddr udp[2 * DISCOVERY_MAX_LOCATORS_PER_LIST];
    QN_UINT32 n = 0;
    for (int pass = 0; pass < 2 && n == 0; pass++) {
        const QN_UINT32 type = pass == 0 ? QNNET_ADDR_IPv4_UNICAST : QNNET_ADDR_IPv4_MULTICAST;
        for (QN_UINT32 i = 0; i < count && n < sizeof udp / sizeof udp[0]; i++)
            if (addrs[i].kind == LOCATOR_KIND_UDPv4 && addrs[i].type == type) udp[n++] = addrs[i];
    }
    QN_INT8 bytes[RTPS_MSG_HEADER_SIZE + INFODST_MSG_SIZE + ACKNACK_MAXSIZE];
    MessageBlock blk;
    MessageBlockInit(&blk, bytes, sizeof bytes, NULL, false);
    RTPSMsgHeader header;
    header.m_protocol = PROTOCOL_RTPS_LITTLE_ENDIAN;
    header.m_version = PROTOCOLVERSION;
    header.m_vendorId = VENDORID_QN;
    header.m_guidPrefix = selfPrefix(spdp);
    InfoDestination dst;
    InfoDestinationInitial(&dst, 1);
    dst.m_prefix = prefix;
    AckNack ack;
    AckNackInitial(&ack, 0, 1);
    ack.m_readerId = ENTITYID_SEDP_BUILTIN_PUBLICATIONS_READER;
    ack.m_writerId = ENTITYID_SEDP_BUILTIN_PUBLICATIONS_WRITER;
    ack.m_count = 1;
    if (n == 0 || !RTPSMsgHeaderSerialize(&header, &blk) || InfoDstSerialize(&dst, &blk) != 0 ||
        AckNackSerialize(&ack, &blk) != 0)
        return;
    QNNetBuf buf;
    buf.content = (char*)blk.m_base;
    buf.length = blk.m_wrPtr;
    const QN_INT32 rc = NetLocatorSendMsg(spdp->m_netLocInfo, udp, n, &buf, 1);
    if (rc < 0)
        RX_DEBUG(spdp, 36, "local(%s) first acknack to remote(%s) not sent(%d).", localOf(spdp),
                 GuidPrefixToString2(&prefix), (int)rc);
}

static void knock(QNSpdp* spdp, DiscoveryDPInfo* info)
{
    info->m_lastKnockMs = nowMs();
    sendFirstWord(spdp, info->m_pData.m_rtpsData.m_header.m_guidPrefix, info->m_remoteMetaAddrs.m_locators,
                  info->m_remoteMetaAddrs.m_locatorNum);
}

// A participant that announces itself again while our first word went
// unanswered hears it again, at most once a second.
static void knockAgain(QNSpdp* spdp, DiscoveryDPInfo* info)
{
    if (!info->m_endpointsMatched && nowMs() - info->m_lastKnockMs >= kKnockAgainMs) knock(spdp, info);
}

static const char* const kGatewayNames[] = {"DDS_NO_FORWARD_GATEWAY_QOS", "DDS_SPDP_FORWARD_GATEWAY_QOS",
                                            "DDS_SEDP_FORWARD_GATEWAY_QOS", "DDS_USER_FORWARD_GATEWAY_QOS"};

// The announced gateway kind, or -1 when none is announced.
static int remoteGatewayKind(const SPDPParticipantData* s)
{
    const DDS_PropertyList& l = s->m_dcpsData.property_list;
    for (QN_UINT32 i = 0; i < l.size; i++) {
        const DDS_Property* p = DDS_PropertyListAt(&l, i);
        if (!p || !p->name || strcmp(p->name, "dds.sys_info.gateway_kind") != 0) continue;
        for (int k = 0; k < 4; k++)
            if (p->value && strcmp(p->value, kGatewayNames[k]) == 0) return k;
        return -1;
    }
    return -1;
}

// Whether association would decline the participant: ignored, or of a
// gateway kind that does not fit ours.
static bool declined(const QNSpdp* spdp, const SPDPParticipantData* s)
{
    const GuidPrefix_t& prefix = s->m_rtpsData.m_header.m_guidPrefix;
    if (spdp->m_ignoredParticipants && spdp->m_ignoredParticipants->find(prefix) != spdp->m_ignoredParticipants->end())
        return true;
    const int remoteKind = remoteGatewayKind(s);
    const int localKind = spdp->m_relatedDp ? (int)spdp->m_relatedDp->m_qos.gateway.kind : 0;
    return remoteKind >= 0 ? remoteKind != localKind : localKind != 0;
}

// At the bound nothing is kept of a new announcement: it is answered with our
// first word and our own announcement. A real participant takes the word as
// speech and our announcement with it, and answers the same way: its word
// notes it here, and its announcement right after finds room. A replayed one
// never answers, and costs no more than the answer.
static bool tableFull(const QNSpdp* spdp)
{
    const size_t known = spdp->m_discParts ? spdp->m_discParts->size() : 0;
    return known + (spdp->m_preDiscParts ? spdp->m_preDiscParts->size() : 0) >= QNSPDP_MAX_REMOTE_PARTICIPANTS;
}

static QNSpdpSpeaker* speakerOf(QNSpdp* spdp, const GuidPrefix_t& prefix)
{
    const QN_INT64 now = nowMs();
    for (QN_UINT32 i = 0; i < QNSPDP_SPEAKERS_NOTED; i++) {
        QNSpdpSpeaker& s = spdp->m_speakers[i];
        if (s.m_ms != 0 && now - s.m_ms < QNSPDP_SPEAKER_NOTED_MS && GuidPrefixCompare(&s.m_prefix, &prefix) == 0)
            return &s;
    }
    return NULL;
}

static void noteSpeaker(QNSpdp* spdp, const GuidPrefix_t& prefix)
{
    QNSpdpSpeaker* s = speakerOf(spdp, prefix);
    if (!s) {
        s = &spdp->m_speakers[spdp->m_nextSpeaker];
        spdp->m_nextSpeaker = (spdp->m_nextSpeaker + 1) % QNSPDP_SPEAKERS_NOTED;
        s->m_prefix = prefix;
    }
    const QN_INT64 now = nowMs();
    s->m_ms = now > 0 ? now : 1;
}

// Whether it spoke while unknown; the note is used up.
static bool takeSpeaker(QNSpdp* spdp, const GuidPrefix_t& prefix)
{
    QNSpdpSpeaker* s = speakerOf(spdp, prefix);
    if (!s) return false;
    s->m_ms = 0;
    return true;
}

// Whether an announcement at the bound from this prefix is answered now:
// not when one of its hash was answered less than QNSPDP_ANSWER_AGAIN_MS
// ago, nor past QNSPDP_ANSWERS_PER_SECOND. Decided from the sender's prefix
// alone, before anything of the announcement is read.
static bool answerDue(QNSpdp* spdp, const GuidPrefix_t& prefix)
{
    const QN_INT64 now = nowMs();
    QN_UINT32 h = 2166136261u;
    const QN_UINT8* b = reinterpret_cast<const QN_UINT8*>(&prefix);
    for (size_t i = 0; i < sizeof prefix; i++) h = (h ^ b[i]) * 16777619u;
    QN_UINT32& note = spdp->m_answeredMs[h & (QNSPDP_ANSWER_NOTES - 1)];
    const QN_UINT32 stamp = (QN_UINT32)now | 1u;
    if (note != 0 && stamp - note < QNSPDP_ANSWER_AGAIN_MS) return false;
    if (spdp->m_answerTokensMs == 0) {
        spdp->m_answerTokens = QNSPDP_ANSWERS_PER_SECOND;
        spdp->m_answerTokensMs = now;
    } else if (now > spdp->m_answerTokensMs) {
        const QN_INT64 earned = (now - spdp->m_answerTokensMs) * QNSPDP_ANSWERS_PER_SECOND / 1000;
        if (earned > 0) {
            const QN_INT64 tokens = spdp->m_answerTokens + earned;
            spdp->m_answerTokens = tokens > QNSPDP_ANSWERS_PER_SECOND ? QNSPDP_ANSWERS_PER_SECOND : (QN_UINT32)tokens;
            spdp->m_answerTokensMs += earned * 1000 / QNSPDP_ANSWERS_PER_SECOND;
        }
    }
    if (spdp->m_answerTokens == 0) return false;
    spdp->m_answerTokens--;
    note = stamp;
    return true;
}

// Our first word, then our announcement, to a participant no room was found for.
static void challenge(QNSpdp* spdp, const SPDPParticipantData* s)
{
    const DPLocatorInfo& li = s->m_rtpsData.m_locaInfo;
    const LocatorList_t* to = li.m_metaUnicastAddrs.m_size > 0 ? &li.m_metaUnicastAddrs : &li.m_metaMulticastAddrs;
    QNNetSocksAddr addrs[DISCOVERY_MAX_LOCATORS_PER_LIST];
    QN_UINT32 n = 0;
    for (QN_UINT32 i = 0; i < to->m_size && n < DISCOVERY_MAX_LOCATORS_PER_LIST; i++) {
        const Locator_t* l = LocatorListConstAt(to, i);
        if (l && l->kind == LOCATOR_KIND_UDPv4 && QNNetSocksAddrFromLocator(l, &addrs[n], false)) n++;
    }
    if (n == 0) return;
    spdp->m_challenged++;
    sendFirstWord(spdp, s->m_rtpsData.m_header.m_guidPrefix, addrs, n);
    if (spdp->m_partWriter) BuiltinParticipantWriterSendParticipant(spdp->m_partWriter, true, to);
}

// How long a participant's record may live past the last message from it.
static QN_INT64 leaseMsOf(const DiscoveryDPInfo* info)
{
    const QN_INT64 announced = (QN_INT64)DurationGetMillisec(&info->m_pData.m_rtpsData.m_leaseDuration);
    if (info->m_spoke || announced <= (QN_INT64)QNSPDP_PROVISIONAL_LEASE_MS) return announced;
    return (QN_INT64)QNSPDP_PROVISIONAL_LEASE_MS;
}

// The oldest filed participant that has not spoken, associated or held back,
// is let go to make room; false when every one kept has spoken.
static bool evictOneUnspoken(QNSpdp* spdp)
{
    const DiscoveryDPInfo* oldest = NULL;
    for (QNSpdp::DiscoveryDPInfoMap::iterator it = spdp->m_discParts->begin(); it != spdp->m_discParts->end(); ++it) {
        const DiscoveryDPInfo* info = it->second;
        if (!info->m_spoke && (!oldest || info->m_filedOrder < oldest->m_filedOrder)) oldest = info;
    }
    QNSpdp::PreDiscoveryDPInfoMap::iterator held;
    bool heldOlder = false;
    if (spdp->m_preDiscParts) {
        for (QNSpdp::PreDiscoveryDPInfoMap::iterator it = spdp->m_preDiscParts->begin();
             it != spdp->m_preDiscParts->end(); ++it) {
            if (oldest && it->second.m_filedOrder >= oldest->m_filedOrder) continue;
            if (heldOlder && it->second.m_filedOrder >= held->second.m_filedOrder) continue;
            held = it;
            heldOlder = true;
        }
    }
    if (heldOlder) {
        const GuidPrefix_t prefix = held->first;
        spdp->m_preDiscParts->erase(held);
        // with the writer record its announcement left (screening registered it)
        if (spdp->m_sedp && !QNSpdpFindDiscoveredDPInfo(spdp, &prefix))
            QNSedpDisAssociationParticipant(spdp->m_sedp, &prefix);
        RX_DEBUG(spdp, 41, "local(%s) let held-back participant(%s) go for room.", localOf(spdp),
                 GuidPrefixToString2(&prefix));
    } else if (oldest) {
        const GuidPrefix_t prefix = oldest->m_pData.m_rtpsData.m_header.m_guidPrefix;
        QNSpdpRemoveParticipant(spdp, &prefix);
        RX_DEBUG(spdp, 41, "local(%s) let silent participant(%s) go for room.", localOf(spdp),
                 GuidPrefixToString2(&prefix));
    } else {
        return false;
    }
    spdp->m_evictedParticipants++;
    return true;
}

static const QN_INT64 kDropLogEveryMs = 60000;

// Room for one more remote participant, made by letting one that has not
// spoken go when need be. A drop is logged at once, later ones at most once
// a minute with their count since.
static bool roomForAnother(QNSpdp* spdp, const GuidPrefix_t& sender)
{
    const size_t known = spdp->m_discParts->size() + (spdp->m_preDiscParts ? spdp->m_preDiscParts->size() : 0);
    if (known < QNSPDP_MAX_REMOTE_PARTICIPANTS || GuidPrefixCompare(&sender, &selfPrefix(spdp)) == 0) return true;
    if (speakerOf(spdp, sender) && evictOneUnspoken(spdp)) return true;
    spdp->m_droppedParticipants++;
    spdp->m_droppedSinceLog++;
    DomainParticipantCountDiscoveryDrop(QNDISCOVERY_DROP_PARTICIPANT);
    const QN_INT64 now = nowMs();
    if (spdp->m_dropLogMs == 0 || now - spdp->m_dropLogMs >= kDropLogEveryMs) {
        RX_LOG(QNLOG_WARNING,
               "local(%s) drop data(p) of new participant(%s): %u remote participants known already, no more are "
               "kept (%llu dropped since the last warning).",
               localOf(spdp), GuidPrefixToString2(&sender), (unsigned)QNSPDP_MAX_REMOTE_PARTICIPANTS,
               (unsigned long long)spdp->m_droppedSinceLog);
        spdp->m_dropLogMs = now > 0 ? now : 1;
        spdp->m_droppedSinceLog = 0;
    }
    return false;
}

// Weak: the receive-dispatch tests record the calls in its place.
QNDDS_TEST_SEAM QN_INT32 QNSpdpPreprocessDatap(QNSpdp* spdp, const Data* d, MessageBlock* payload, const GUID_t* src,
                               const GUID_t* dst)
{
    if (!spdp || !d || !src) return -1;
    t_screened = false;
    const GuidPrefix_t& sender = src->m_prefix;
    if (spdp->m_preDiscParts) {
        QNSpdp::PreDiscoveryDPInfoMap::iterator p = spdp->m_preDiscParts->find(sender);
        if (p != spdp->m_preDiscParts->end() && spdp->m_partWriter &&
            SequenceNumCompare(&p->second.m_lastSeq, &d->m_writerSN) >= 0 &&
            SequenceNumCompare(&p->second.m_localLastSeq, &spdp->m_partWriter->m_seqNum) >= 0)
            return 0;
    }
    DiscoveryDPInfo* info = QNSpdpFindDiscoveredDPInfo(spdp, &sender);
    const DDS_Duration_t& created = d->m_inlineQos.m_paraInfo.m_createTime;
    const bool restarted = info && !sameTime(info->m_createTime, created);
    if (info && !restarted) knockAgain(spdp, info);
    if (info && !restarted && SequenceNumCompare(&info->m_lastSeq, &d->m_writerSN) >= 0) return 0;
    const bool heldBack = spdp->m_preDiscParts && spdp->m_preDiscParts->find(sender) != spdp->m_preDiscParts->end();
    const bool noRoom = !info && !heldBack && spdp->m_discParts && !roomForAnother(spdp, sender);
    if (noRoom && !answerDue(spdp, sender)) {
        spdp->m_unanswered++;
        return 0;
    }
    SPDPParticipantData* scratch = NULL;
    QN_INT32 rc = readScratch(d, payload, &scratch);
    if (noRoom) {
        if (rc == 0 && GuidPrefixCompare(&scratch->m_rtpsData.m_header.m_guidPrefix, &sender) == 0 &&
            !declined(spdp, scratch))
            challenge(spdp, scratch);
        if (scratch) SPDPParticipantDataDestroySample(NULL, scratch, NULL);
        return 0;
    }
    if (rc != 0) {
        RX_LOG(QNLOG_ERROR, "local(%s) deserialize data(p) from(%s) failed(%d).", localOf(spdp),
               GuidPrefixToString2(&sender), (int)rc);
        if (scratch) SPDPParticipantDataDestroySample(NULL, scratch, NULL);
        return -1;
    }
    // One participant per announcement: a DATA(p) about another prefix than its sender's is not believed.
    if (GuidPrefixCompare(&scratch->m_rtpsData.m_header.m_guidPrefix, &sender) != 0) {
        RX_LOG(QNLOG_WARNING, "local(%s) drop data(p) for participant(%s) sent by(%s).", localOf(spdp),
               GuidPrefixToString2(&scratch->m_rtpsData.m_header.m_guidPrefix), GuidToString(src));
        SPDPParticipantDataDestroySample(NULL, scratch, NULL);
        return 0;
    }
    // Only now: a DATA(p) dropped above must not remove the participant it names.
    if (restarted) {
        QN_INT32 r = QNSpdpRemoveParticipant(spdp, &sender);
        if (r < 0)
            RX_LOG(QNLOG_ERROR,
                   "local(%s) recv and found data(p) from(%s) dp_created_time changed, then try to remove dp failed(%d).",
                   localOf(spdp), GuidPrefixToString2(&sender), (int)r);
        info = NULL;
    }
    if (info) {
        const bool same = SPDPParticipantDataCompare(scratch, &info->m_pData);
        SPDPParticipantDataDestroySample(NULL, scratch, NULL);
        return same ? 0 : 1;
    }
    // Nothing is kept of a participant association would decline: not even
    // the writer record below, which would outlive it.
    const bool decline = declined(spdp, scratch);
    SPDPParticipantDataDestroySample(NULL, scratch, NULL);
    if (decline) {
        spdp->m_declinedAnnouncements++;
        return 0;
    }
    if (d->m_extraFlags[0] != 0x02 || d->m_extraFlags[1] != 0x44)
        RX_LOG(QNLOG_USER_INFO, "current(%d.%d.%d) discovery participant(%s) with diff version(%d.%d.%d)", 2, 4, 4,
               GuidPrefixToString2(&sender), d->m_extraFlags[0], d->m_extraFlags[1] >> 4, d->m_extraFlags[1] & 0x0F);
    if (spdp->m_sedp) {
        DiscoveredWriterData* w = DiscoveredWriterDataCreateSample(NULL, true, NULL);
        GUID_t writerGuid = *src;
        rc = w ? DiscoveredWriterDataInitial(w, dst ? dst : src, &DEFAULT_BUILTIN_PUBLISHER_QOS,
                                             &DEFAULT_PUBLICATION_BUILTIN_WRITER_QOS, &DEFAULT_BUILTIN_TOPIC_QOS,
                                             BUILTIN_PARTICIPANT_TOPIC_NAME, SPDPParticipantDataTypeSupportGetTypeName())
               : -1;
        if (rc != 0) {
            RX_LOG(QNLOG_ERROR, "local(%s) initial DiscoveredWriterData for remote(%s) failed(%d).", localOf(spdp),
                   GuidPrefixToString2(&sender), (int)rc);
            if (w) DiscoveredWriterDataDestroySample(NULL, w, NULL);
            return -1;
        }
        rc = QNSedpAddDiscoveredDataWriter(spdp->m_sedp, &writerGuid, w);
        DiscoveredWriterDataDestroySample(NULL, w, NULL);
        if (rc != 0) {
            RX_LOG(QNLOG_ERROR, "local(%s) auto add remote(%s) ParticipantWriter failed(%d).", localOf(spdp),
                   GuidPrefixToString2(&sender), (int)rc);
            return -1;
        }
    }
    t_screenedPrefix = sender;
    t_screenedCreate = created;
    t_screened = true;
    return 1;
}

// Appointed addresses are unicast IPv4 with a port, as announced ones are.
static bool appointable(const Locator_t& l)
{
    if (l.kind != LOCATOR_KIND_UDPv4 && l.kind != LOCATOR_KIND_TCPv4) return false;
    if (l.port == 0 || LocatorIsMulticast(&l)) return false;
    const QN_UINT8* a = l.address + 12;
    const bool unspecified = a[0] == 0 && a[1] == 0 && a[2] == 0 && a[3] == 0;
    const bool broadcast = a[0] == 255 && a[1] == 255 && a[2] == 255 && a[3] == 255;
    return !unspecified && !broadcast;
}

// A peer's appointed addresses would go in front of what it announced, so
// they are taken only when the local participant says so.
static bool appointedAccepted(const QNSpdp* spdp)
{
    if (!spdp->m_relatedDp) return false;
    const DDS_PropertySeq* props = &spdp->m_relatedDp->m_qos.property.value;
    for (DDS_ULong i = 0; i < DDS_PropertySeq_get_length(props); i++) {
        const DDS_Property_t* p = DDS_PropertySeq_get_reference(props, i);
        if (p && p->name && p->value && strcmp(p->name, "dds.accept_appointed_recv_address") == 0)
            return strcmp(p->value, "true") == 0 || strcmp(p->value, "1") == 0;
    }
    return false;
}

// Counted, so that a probe later looks at the announced entries only.
static void takeAppointedAddresses(DiscoveryDPInfo* info)
{
    SPDPParticipantData* s = &info->m_pData;
    static const char* const names[] = {"dds.appointed_dp_recv_address", "dds.appointed_meta_recv_address",
                                        "dds.appointed_user_recv_address"};
    DPLocatorInfo& li = s->m_rtpsData.m_locaInfo;
    LocatorList_t* lists[] = {&li.m_dpRecvUnicastAddrs, &li.m_metaUnicastAddrs, &li.m_userUnicastAddrs};
    const DDS_PropertyList& l = s->m_dcpsData.property_list;
    for (QN_UINT32 i = 0; i < l.size; i++) {
        const DDS_Property* p = DDS_PropertyListAt(&l, i);
        if (!p || !p->name || !p->value) continue;
        for (int k = 0; k < 3; k++) {
            if (strcmp(p->name, names[k]) != 0) continue;
            Locator_t loc;
            memset(&loc, 0, sizeof(loc));
            if (LocatorFromString(&loc, p->value) != 0 || !appointable(loc)) {
                RX_LOG(QNLOG_WARNING, "parse address from property(%s=%s) failed.", p->name, p->value);
                break;
            }
            LocatorListPrependLocotor(lists[k], &loc);
            if (k == 1) info->m_appointedMeta++;
            if (k == 2) info->m_appointedUser++;
            break;
        }
    }
}

static void undoAssociation(QNSpdp* spdp, DiscoveryDPInfo* info, bool disassociate)
{
    const GuidPrefix_t prefix = info->m_pData.m_rtpsData.m_header.m_guidPrefix;
    if (disassociate && spdp->m_sedp) QNSedpDisAssociationParticipant(spdp->m_sedp, &prefix);
    spdp->m_discParts->erase(prefix);
    unfile(spdp, info);
    stopLease(spdp, info);
}

// The participant's builtin endpoints matched with ours, then its addresses
// probed; 0, or SEDP's result.
static QN_INT32 matchEndpoints(QNSpdp* spdp, DiscoveryDPInfo* info)
{
    SPDPParticipantData& c = info->m_pData;
    const GuidPrefix_t& prefix = c.m_rtpsData.m_header.m_guidPrefix;
    if (spdp->m_sedp) {
        QN_INT32 rc = QNSedpAssociationSpdpEntities(spdp->m_sedp, &c.m_rtpsData);
        if (rc != 0) {
            RX_LOG(QNLOG_ERROR, "local(%s) associate builtin spdp endpoint with(%s) failed(%d).", localOf(spdp),
                   GuidPrefixToString2(&prefix), (int)rc);
            return rc;
        }
        rc = QNSedpAssociationSedpEntities(spdp->m_sedp, &c.m_rtpsData);
        if (rc != 0) {
            RX_LOG(QNLOG_ERROR, "local(%s) associate builtin sedp endpoint with(%s) failed(%d).", localOf(spdp),
                   GuidPrefixToString2(&prefix), (int)rc);
            return rc;
        }
    }
    if (QNSpdpProbeParticipantLater(spdp, info, remoteGatewayKind(&c) != DDS_USER_FORWARD_GATEWAY_QOS) != 0)
        RX_LOG(QNLOG_WARNING, "local(%s) probe remote(%s) addresses failed.", localOf(spdp), GuidPrefixToString2(&prefix));
    return 0;
}

QN_INT32 QNSpdpAssociationParticipant(QNSpdp* spdp, const DDS_SequenceNumber_t* seq, const SPDPParticipantData* s)
{
    const GuidPrefix_t& prefix = s->m_rtpsData.m_header.m_guidPrefix;
    if (spdp->m_ignoredParticipants && spdp->m_ignoredParticipants->find(prefix) != spdp->m_ignoredParticipants->end())
        return 0;
    const int remoteKind = remoteGatewayKind(s);
    const int localKind = spdp->m_relatedDp ? (int)spdp->m_relatedDp->m_qos.gateway.kind : 0;
    if (remoteKind >= 0 ? remoteKind != localKind : localKind != 0) {
        RX_DEBUG(spdp, 30, "local(%s) decline remote(%s) gateway kind(%d) local kind(%d).", localOf(spdp),
                 GuidPrefixToString2(&prefix), remoteKind, localKind);
        return 0;
    }
    const bool isSelf = GuidPrefixCompare(&prefix, &selfPrefix(spdp)) == 0;
    if (!isSelf && spdp->enableTopicPrematch && QNSpdpTopicPrematchHoldsBack(spdp, s)) {
        if (spdp->m_preDiscParts && spdp->m_partWriter) {
            PreDiscoveryDPInfo pre = {*seq, spdp->m_partWriter->m_seqNum, ++spdp->m_filings};
            (*spdp->m_preDiscParts)[prefix] = pre;
        }
        return 1;
    }
    DiscoveryDPInfo* info = (DiscoveryDPInfo*)QNMalloc(NULL, sizeof(DiscoveryDPInfo));
    if (!info) {
        RX_LOG(QNLOG_ERROR, "local(%s) malloc DiscoveryDPInfo for remote dp(%s) failed.", localOf(spdp),
               GuidPrefixToString2(&prefix));
        return -1;
    }
    memset((void*)info, 0, sizeof(*info));
    info->m_owner = spdp;
    // its announcement is the first message heard from it: the lease runs from here
    nowTime(&info->m_lastSeenTime);
    info->m_lastSeq = *seq;
    info->m_createTime = s->m_dcpsData.create_time;
    if (info->m_createTime.sec == 0 && info->m_createTime.nanosec == 0 && t_screened &&
        GuidPrefixCompare(&t_screenedPrefix, &prefix) == 0)
        info->m_createTime = t_screenedCreate;
    info->m_diffTime = QNSPDP_NO_DIFF_TIME;
    if (!SPDPParticipantDataCopySample(&info->m_pData, s, NULL, NULL)) {
        RX_LOG(QNLOG_ERROR, "local(%s) copy DiscoveryDPInfo for remote dp(%s) failed.", localOf(spdp),
               GuidPrefixToString2(&prefix));
        freeRecord(info);
        return -2;
    }
    SPDPParticipantData& c = info->m_pData;
    DPLocatorInfo& li = c.m_rtpsData.m_locaInfo;
    GUID_t remote = {prefix, ENTITYID_PARTICIPANT};
    // Association goes on with the announced order; the probes run on the
    // timer thread once its endpoints are matched, their result applied when they end.
    QN_INT32 rc = QNSpdpRemoteAddrInfoInitial(&info->m_remoteUserAddrs, info, spdp, &remote, &li.m_userUnicastAddrs,
                                              &li.m_userMulticastAddrs);
    if (rc != 0) {
        char* t = LocatorListToString(&li.m_userUnicastAddrs);
        RX_LOG(QNLOG_ERROR, "local(%s) initial remote(%s) user addr from unicast(%s) multicast() failed(%d).",
               localOf(spdp), GuidPrefixToString2(&prefix), t ? t : "", (int)rc);
        QNDealloc(NULL, t);
        freeRecord(info);
        return -2;
    }
    rc = QNSpdpRemoteAddrInfoInitial(&info->m_remoteMetaAddrs, info, spdp, &remote, &li.m_metaUnicastAddrs,
                                     &li.m_metaMulticastAddrs);
    if (rc != 0) {
        char* t = LocatorListToString(&li.m_metaUnicastAddrs);
        RX_LOG(QNLOG_ERROR, "local(%s) initial remote(%s) meta addr from unicast(%s) multicast() failed(%d).",
               localOf(spdp), GuidPrefixToString2(&prefix), t ? t : "", (int)rc);
        QNDealloc(NULL, t);
        freeRecord(info);
        return -2;
    }
    if (remoteKind != DDS_USER_FORWARD_GATEWAY_QOS && appointedAccepted(spdp)) takeAppointedAddresses(info);
    info->m_spoke = isSelf || takeSpeaker(spdp, prefix);
    const QN_UINT64 leaseMs = (QN_UINT64)leaseMsOf(info);
    info->m_expireEvent =
        spdp->m_timer ? spdp->m_timer->createEvent(leaseMs > 0 ? leaseMs : 1, 0xFFFFFFFFu, QNSpdpExpireTimeCallback, 0, info)
                      : NULL;
    if (!info->m_expireEvent) {
        RX_LOG(QNLOG_ERROR, "local(%s) create expire event with duration(%llu) for remote(%s) failed.", localOf(spdp),
               (unsigned long long)leaseMs, GuidPrefixToString2(&prefix));
        freeRecord(info);
        return -3;
    }
    // A participant reached by no UDP address, or through a gateway, may
    // never hear a first word: it is matched at once, as is the local one.
    const bool now = info->m_spoke || localKind != 0 || !knockable(info->m_remoteMetaAddrs);
    info->m_endpointsMatched = now;
    info->m_filedOrder = ++spdp->m_filings;
    (*spdp->m_discParts)[prefix] = info;
    if (!info->m_spoke) spdp->m_endpointsAwaited++;
    if (spdp->m_preDiscParts) spdp->m_preDiscParts->erase(prefix);
    if (remoteKind == DDS_SPDP_FORWARD_GATEWAY_QOS && spdp->m_partWriter)
        BuiltinParticipantWriterAddKnownDP(spdp->m_partWriter, &prefix, &li.m_dpRecvUnicastAddrs);
    if (now) {
        rc = matchEndpoints(spdp, info);
        if (rc != 0) {
            undoAssociation(spdp, info, true);
            return rc;
        }
    }
    RX_DEBUG(spdp, 35, "local(%s) associate participant(%s) lease(%llu).", localOf(spdp), GuidPrefixToString2(&prefix),
             (unsigned long long)leaseMs);
    if (isSelf) return 0;
    const LocatorList_t* to = li.m_metaUnicastAddrs.m_size > 0 ? &li.m_metaUnicastAddrs : &li.m_metaMulticastAddrs;
    if (to->m_size == 0 || !spdp->m_partWriter) return 0;
    // One that spoke while unknown may have no room for us either: our
    // first word before our announcement gets it.
    if (info->m_spoke && knockable(info->m_remoteMetaAddrs)) knock(spdp, info);
    rc = BuiltinParticipantWriterSendParticipant(spdp->m_partWriter, true, to);
    if (rc != 0) {
        RX_LOG(QNLOG_ERROR, "local(%s) send feedback data(p) to(%s) failed(%d).", localOf(spdp),
               GuidPrefixToString2(&prefix), (int)rc);
        undoAssociation(spdp, info, true);
        return -4;
    }
    if (!now) knock(spdp, info);
    return 0;
}

// What "speaks" means, here only: a remote participant speaks when a
// submessage from one of its builtin endpoints other than the participant
// announcer and reader reaches us (its endpoint discovery's DATA, HEARTBEAT,
// GAP or ACKNACK, in answer to our first word or before it). An announcement
// alone, replayed or forged, proves nothing: one never followed so costs a
// record on a short lease, and is the first let go when the table is full.
bool QNSpdpSpeaks(const GUID_t* remote)
{
    const EntityId_t& id = remote->m_entityId;
    return (id.entityKind & 0xC0) == 0xC0 && memcmp(&id, &ENTITYID_SPDP_BUILTIN_PARTICIPANT_WRITER, sizeof id) != 0 &&
           memcmp(&id, &ENTITYID_SPDP_BUILTIN_PARTICIPANT_READER, sizeof id) != 0;
}

bool QNSpdpAwaitsEndpoints(QNSpdp* spdp, const GUID_t* remote)
{
    if (!spdp || !remote || !QNSpdpSpeaks(remote)) return false;
    const bool full = tableFull(spdp);
    if (spdp->m_endpointsAwaited == 0 && !full) return false;
    const DiscoveryDPInfo* info = QNSpdpFindDiscoveredDPInfo(spdp, &remote->m_prefix);
    // an unknown one speaking while the table is full is noted
    return info ? !info->m_spoke : full;
}

bool QNSpdpMatchEndpointsOf(QNSpdp* spdp, const GUID_t* remote)
{
    if (!QNSpdpAwaitsEndpoints(spdp, remote)) return false;
    DiscoveryDPInfo* info = QNSpdpFindDiscoveredDPInfo(spdp, &remote->m_prefix);
    if (!info) {
        noteSpeaker(spdp, remote->m_prefix);
        return false;
    }
    RX_DEBUG(spdp, 37, "local(%s) remote(%s) spoke to our endpoints(%s).", localOf(spdp),
             GuidPrefixToString2(&remote->m_prefix), GuidToString(remote));
    if (!info->m_endpointsMatched) {
        const QN_INT32 rc = matchEndpoints(spdp, info);
        if (rc != 0) {
            undoAssociation(spdp, info, true);
            return false;
        }
        info->m_endpointsMatched = true;
    }
    // From now on its announced lease: the lease check that falls due
    // reckons with it.
    info->m_spoke = true;
    spdp->m_endpointsAwaited--;
    return true;
}

// Weak: the receive-dispatch tests record the calls in its place.
QNDDS_TEST_SEAM QN_INT32 QNSpdpOnParticipantDataReceived(QNSpdp* spdp, const DDS_SequenceNumber_t* seq,
                                         const SPDPParticipantData* data, const GuidPrefix_t* prefix)
{
    if (!spdp || !spdp->m_discParts) return 0;
    if (!data) {
        if (!prefix || !QNSpdpFindDiscoveredDPInfo(spdp, prefix)) return 0;
        return QNSpdpRemoveParticipant(spdp, prefix);
    }
    DiscoveryDPInfo* info = QNSpdpFindDiscoveredDPInfo(spdp, &data->m_rtpsData.m_header.m_guidPrefix);
    if (!info) return QNSpdpAssociationParticipant(spdp, seq, data);
    DDS_CharSeq& mine = info->m_pData.m_dcpsData.user_data.value;
    const DDS_CharSeq& theirs = data->m_dcpsData.user_data.value;
    const bool ok = DDS_CharSeq_get_length(&theirs) == 0 ? DDS_CharSeq_set_length(&mine, 0) != 0
                                                          : DDS_CharSeq_copy(&mine, &theirs) != NULL;
    if (!ok) RX_LOG(QNLOG_ERROR, "copy user_data failed.");
    return 0;
}

// The disposal a silent participant would have sent, handed to the
// participant reader so that its removal takes the road of a received one.
static QN_INT32 buildDisposal(QNSpdp* spdp, DiscoveryDPInfo* info)
{
    const GuidPrefix_t prefix = info->m_pData.m_rtpsData.m_header.m_guidPrefix;
    const char* remote = GuidPrefixToString2(&prefix);
    Data d;
    memset(&d, 0, sizeof(d));
    ParameterListInit(&d.m_inlineQos);
    d.m_header.m_msgKind = 21;
    d.m_header.m_subMsgFlags = DATA_FLAG_INLINEQOS;
    d.m_readerId = ENTITYID_SPDP_BUILTIN_PARTICIPANT_READER;
    d.m_writerId = ENTITYID_SPDP_BUILTIN_PARTICIPANT_WRITER;
    d.m_writerSN = SequenceNumberAdd(&info->m_lastSeq, &SEQUENCENUMBER_START);
    // A status info value is given in host order; the list keeps it big-endian.
    const QN_UINT32 status = STATUSINFO_UNREGESTERED_DISPOSED;
    QN_UINT8 key[16];
    memcpy(key, &prefix, 12);
    memcpy(key + 12, &ENTITYID_PARTICIPANT, 4);
    QN_INT32 rc = ParameterListInsert(&d.m_inlineQos, 0x0071, 4, &status);
    if (rc != 0) {
        RX_LOG(QNLOG_ERROR, "local(%s) insert pid_status_info for(%s) failed(%d).", localOf(spdp), remote, (int)rc);
        return -1;
    }
    rc = ParameterListInsert(&d.m_inlineQos, 0x0070, 16, key);
    if (rc != 0) {
        RX_LOG(QNLOG_ERROR, "local(%s) insert pid_key_hash for(%s) failed(%d).", localOf(spdp), remote, (int)rc);
        ParameterListClearList(&d.m_inlineQos);
        return -1;
    }
    rc = ParameterListInsert(&d.m_inlineQos, 0x0001, 0, NULL);
    if (rc != 0) {
        RX_LOG(QNLOG_ERROR, "local(%s) insert PID_SENTINEL for(%s) failed(%d).", localOf(spdp), remote, (int)rc);
        ParameterListClearList(&d.m_inlineQos);
        return -1;
    }
    DataSetPayloadSize(&d, 0);
    RTPSReceiver r;
    memset(&r, 0, sizeof(r));
    r.m_header.m_guidPrefix = prefix;
    r.m_destGuidPrefix = selfPrefix(spdp);
    r.m_localPrefix = selfPrefix(spdp);
    nowTime(&r.m_receivedTimeStamp);
    MessageBlock empty;
    memset(&empty, 0, sizeof(empty));
    GUID_t src = {prefix, ENTITYID_SPDP_BUILTIN_PARTICIPANT_WRITER};
    DataReaderImpl* reader = spdp->m_sedp ? spdp->m_sedp->m_partReader : NULL;
    rc = reader ? DataReaderImplOnDataReceivedRapid(reader, src, d, &empty, r) : 0;
    ParameterListClearList(&d.m_inlineQos);
    if (rc < 0) {
        RX_LOG(QNLOG_ERROR, "local(%s) process auto construct dispose data(p) for(%s) failed(%d).", localOf(spdp),
               remote, (int)rc);
        return -1;
    }
    return 0;
}

// Held-back participants are forgotten with the writer record their
// announcement left (screening registered it).
static void forgetHeldBack(QNSpdp* spdp)
{
    if (!spdp->m_preDiscParts) return;
    for (QNSpdp::PreDiscoveryDPInfoMap::iterator it = spdp->m_preDiscParts->begin(); it != spdp->m_preDiscParts->end();
         ++it) {
        if (spdp->m_sedp && !QNSpdpFindDiscoveredDPInfo(spdp, &it->first))
            QNSedpDisAssociationParticipant(spdp->m_sedp, &it->first);
    }
    spdp->m_preDiscParts->clear();
}

int QNSpdpExpireTimeCallback(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event)
{
    DiscoveryDPInfo* info = (DiscoveryDPInfo*)event->param;
    if (type == DELETING) {
        freeRecord(info);
        return 0;
    }
    QNSpdp* spdp = info->m_owner;
    DomainParticipantImpl* dp = spdp->m_relatedDp;
    // The unmatch calls of the expired participant's endpoints, once the locks are let go.
    ListenerCallScope calls(dp);
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    if (QNTimerEventRemoved(event)) {
        QNThreadMutexRelease(&dp->m_dpRscLock);
        return 0;
    }
    const QN_INT64 now = nowMs();
    const GuidPrefix_t prefix = info->m_pData.m_rtpsData.m_header.m_guidPrefix;
    if (GuidPrefixCompare(&prefix, &selfPrefix(spdp)) == 0) {
        const QN_INT64 clean = (QN_INT64)DurationGetMillisec(&dp->m_dpConfig.m_cleanPreMatchParticipantDuration);
        if (now >= msOf(spdp->m_lastCleanTime) + clean) {
            forgetHeldBack(spdp);
            nowTime(&spdp->m_lastCleanTime);
        }
    }
    const QN_INT64 lease = leaseMsOf(info);
    const QN_INT64 remaining = msOf(info->m_lastSeenTime) + lease - now;
    QN_INT32 rc = 0;
    if (remaining < 1) {
        RX_DEBUG(spdp, 45, "local(%s) lease of remote(%s) expired.", localOf(spdp), GuidPrefixToString2(&prefix));
        rc = buildDisposal(spdp, info);
        // whatever the reader made of it, an expired participant goes
        if (QNSpdpFindDiscoveredDPInfo(spdp, &prefix) == info) QNSpdpRemoveParticipant(spdp, &prefix);
    } else {
        event->duration = (QN_UINT64)remaining;
    }
    QNThreadMutexRelease(&dp->m_dpRscLock);
    return rc < 0 ? -1 : 0;
}
