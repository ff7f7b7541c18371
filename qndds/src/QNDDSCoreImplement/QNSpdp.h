#ifndef QNDDS_QNSPDP_H
#define QNDDS_QNSPDP_H
/* Participant discovery: the participant's own announcement, the remote
 * participants discovered or held back, the clock offsets to them and the
 * topic names announced for pre-matching. Every operation runs under the
 * participant's m_dpRscLock, held by its caller. */
#include "BuiltinParticipantWriter.h"
#include "Data.h"
#include "Guid_t.h"
#include "InfoTimestamp.h"
#include "MessageBlock.h"
#include "QNContainerInstances.h"
#include "RTPSReceiver.h"
#include "SPDPParticipantData.h"
#include "SequenceNumberFacility.h"
#include "QNSpdpRemoteAddr.h"
#include "DomainParticipantQos.h"

struct NetLocatorInfo;
struct QNSedp;
struct QNTimerUserEvent;
struct DomainParticipantImpl;
class QNTimer;

/* The ten builtin endpoints every participant offers: participant,
 * publication and subscription announcers and detectors, topics announcer and
 * detector, participant-message writer and reader. */
#define QNSPDP_ANNOUNCED_BUILTIN_ENDPOINTS 0x30000C3Fu

/* No clock offset measured yet. */
#define QNSPDP_NO_DIFF_TIME ((QN_INT64)4294967295LL)

/* The remote participants one participant keeps, associated and held back
 * together (docs/limits.md): a task of 100 models over four hosts makes
 * some 210 participants in domain 0, four full hosts 496. Announcements of
 * further ones are dropped before anything is kept of them. */
#define QNSPDP_MAX_REMOTE_PARTICIPANTS 512u

struct QNSpdp;

typedef struct DiscoveryDPInfo {
    SPDPParticipantData m_pData;
    DDS_SequenceNumber_t m_lastSeq;
    DDS_Time_t m_lastSeenTime;
    DDS_Time_t m_createTime;
    struct QNTimerUserEvent* m_expireEvent;
    struct QNSpdp* m_owner;
    QNSpdpRemoteAddrInfo m_remoteUserAddrs;
    QNSpdpRemoteAddrInfo m_remoteMetaAddrs;
    QN_INT64 m_diffTime; /* remote clock minus local, microseconds */
    /* Its builtin endpoints are matched with ours: only once it has spoken
     * to them, so that an announcement alone (a replayed one among them)
     * costs this record and nothing more. */
    bool m_endpointsMatched;
    /* It has spoken (QNSpdpSpeaks): kept at the bound and held to its
     * announced lease; until then the first to go, on a short one. */
    bool m_spoke;
    /* Its participant-message and topic endpoints are matched too: only once
     * it has announced an endpoint of its own (they serve endpoints), so one
     * that speaks and announces none holds four builtin endpoints, not eight. */
    bool m_laterEndpointsMatched;
    QN_UINT64 m_filedOrder; /* when it was filed, in QNSpdp::m_filings */
    QN_UINT32 m_userEndpoints; /* its remote writers and readers SEDP keeps */
    QN_INT64 m_lastKnockMs; /* when our endpoints last spoke to it first, monotonic */
    /* appointed addresses put in front of its metatraffic and usertraffic unicast lists */
    QN_UINT8 m_appointedMeta;
    QN_UINT8 m_appointedUser;
} DiscoveryDPInfo;

typedef struct PreDiscoveryDPInfo {
    DDS_SequenceNumber_t m_lastSeq;
    DDS_SequenceNumber_t m_localLastSeq;
    QN_UINT64 m_filedOrder; /* a held-back participant never speaks: first to go at the bound */
} PreDiscoveryDPInfo;

/* What a participant that has not spoken yet is granted at most, whatever
 * lease it announced: a forged announcement costs its record this long once
 * its sender falls silent. */
#define QNSPDP_PROVISIONAL_LEASE_MS 5000u

/* Unknown participants that spoke to us while the table was full, kept a
 * while so that their next announcement finds room. */
#define QNSPDP_SPEAKERS_NOTED 64u
#define QNSPDP_SPEAKER_NOTED_MS 10000

/* Announcements of new participants at the bound are answered (our first
 * word and our announcement, sent as the bytes kept for it) at most this
 * many times a second, and one prefix at most once in the wait below (a
 * note per hash of it): a flood of forged prefixes costs its answers at
 * this rate, and a real peer among fewer than rate x wait others is
 * answered within the wait. */
#define QNSPDP_ANSWERS_PER_SECOND 200u
#define QNSPDP_ANSWER_AGAIN_MS 3000u
#define QNSPDP_ANSWER_NOTES 1024u

typedef struct QNSpdpSpeaker {
    GuidPrefix_t m_prefix;
    QN_INT64 m_ms; /* monotonic ms it spoke; 0 an empty slot */
} QNSpdpSpeaker;

typedef struct QNSpdp {
    typedef QNMap<GuidPrefix_t, DiscoveryDPInfo*, GuidPrefixCompareClass,
                  QNBasicAllocator<QNPair<const GuidPrefix_t, DiscoveryDPInfo*> > >
        DiscoveryDPInfoMap;
    typedef QNMap<GuidPrefix_t, PreDiscoveryDPInfo, GuidPrefixCompareClass,
                  QNBasicAllocator<QNPair<const GuidPrefix_t, PreDiscoveryDPInfo> > >
        PreDiscoveryDPInfoMap;
    typedef ::GuidPrefixSet GuidPrefixSet;
    /* Keys are copies owned by the map: a QoS change cannot leave one dangling. */
    typedef QNMap<const char*, unsigned int, StringCompareClass,
                  QNBasicAllocator<QNPair<const char* const, unsigned int> > >
        TopicReferenceMap;

    BuiltinParticipantWriter* m_partWriter;
    DiscoveryDPInfoMap* m_discParts;
    PreDiscoveryDPInfoMap* m_preDiscParts;
    DDS_Time_t m_lastCleanTime;
    GuidPrefixSet* m_ignoredParticipants;
    SPDPParticipantData m_selfPartData;
    QNTimer* m_timer;
    struct QNSedp* m_sedp;
    struct NetLocatorInfo* m_netLocInfo; /* the participant's transport set */
    struct DomainParticipantImpl* m_relatedDp;
    bool enableTopicPrematch;
    TopicReferenceMap* m_pubTopics;
    TopicReferenceMap* m_subTopics;
    /* the topic entries no longer fit one datagram: none are announced */
    bool m_topicsLeftOut;
    /* the QoS pre-matching settings were taken (a retried enable takes them once) */
    bool m_prematchTaken;
    /* associated participants that have not spoken yet */
    QN_UINT32 m_endpointsAwaited;
    /* announcements of new participants dropped at QNSPDP_MAX_REMOTE_PARTICIPANTS */
    QN_UINT64 m_droppedParticipants;
    /* participants that had not spoken, let go at the bound to make room */
    QN_UINT64 m_evictedParticipants;
    QN_UINT64 m_filings; /* participants filed so far, associated or held back */
    QNSpdpSpeaker m_speakers[QNSPDP_SPEAKERS_NOTED];
    QN_UINT32 m_nextSpeaker;
    QN_UINT64 m_challenged; /* announcements answered with a first word at the bound */
    /* announcements at the bound left unanswered: answered recently, or past the rate */
    QN_UINT64 m_unanswered;
    QN_UINT32 m_answeredMs[QNSPDP_ANSWER_NOTES]; /* low 32 bits of the monotonic ms, odd; 0 none */
    QN_UINT32 m_answerTokens;
    QN_INT64 m_answerTokensMs; /* when the tokens were last counted up */
    QN_INT64 m_dropLogMs;            /* monotonic ms of the last drop warning, 0 none yet */
    QN_UINT64 m_droppedSinceLog;     /* drops since that warning */
    /* announcements of participants association would decline, turned away in the screening */
    QN_UINT64 m_declinedAnnouncements;
} QNSpdp;

QNDDS_BEGIN_C
/* The participant's record with its announcement, transport set and
 * announcer, built while the participant is (under the factory lock); null
 * on failure. */
QNSpdp* QNSpdpNew(struct DomainParticipantImpl* participant);
/* Opens the TCP connection housekeeping, takes the pre-matching settings and
 * starts the announcements; 0 or -1. */
QN_INT32 QNSpdpEnable(QNSpdp* spdp);
/* Sends the disposal (when enabled) and releases all but the two participant
 * maps and the record's memory; 0. */
QN_INT32 QNSpdpDestroy(QNSpdp* spdp);
/* A known sender's participant is alive at the message's reception time. */
void QNSpdpAssertRemoteParticipantLiveliness(QNSpdp* spdp, const RTPSReceiver* receiver);
/* One clock-offset measurement from the sender of the message. */
void QNSpdpProcessNTPSubMessage(QNSpdp* spdp, const RTPSReceiver* receiver, const InfoNTP* ntpMsg);
/* The remote participant's clock offset in microseconds: QNSPDP_NO_DIFF_TIME
 * for an unknown one, 0 for one too old to answer measurements. */
QN_INT64 QNSpdpGetNTPDiffTime(QNSpdp* spdp, const GUID_t* guid);
/* A local user writer (publication) or reader uses the topic; 0 or -1. */
QN_INT32 QNSpdpAddTopic(QNSpdp* spdp, const char* topicName, bool publication);
QN_INT32 QNSpdpRemoveTopic(QNSpdp* spdp, const char* topicName, bool publication);
/* Reads the pre-matching switch and topics from the participant QoS; 1. */
QN_INT32 QNSpdpUpdateTopicPrematchProperty(QNSpdp* spdp);
/* True when a remote participant's announcement is to be held back: both
 * sides want pre-matching and they share no topic. */
bool QNSpdpTopicPrematchHoldsBack(QNSpdp* spdp, const SPDPParticipantData* remote);
/* The local announcement from the participant and its QoS: 0, -1 a property,
 * -2 the user data, -3 to -8 and -10 an address sequence. */
QN_INT32 QNSpdpFillLocalParticipantInfo(QNSpdp* spdp);
/* The host's entries (host, user, process, executable, one per IPv4 address). */
QN_INT32 QNSpdpGetPropertyList(DDS_PropertyList* list);
/* The QoS properties whose propagate flag is set. */
QN_INT32 QNSpdpFillPropertyListFromQos(DDS_PropertyList* list, DDS_PropertyQosPolicy* qos);
/* The process's random identifier, never an address. */
QN_INT32 QNSpdpFillPropertyListWithDpFactoryInstance(DDS_PropertyList* list);
/* Follows a user_data change with a new announcement; 0 or -1. */
QN_INT32 QNSpdpDomainParticipantUdpateQos(QNSpdp* spdp, const DDS_DomainParticipantQos* qos);
/* The two topic maps, empty; and their release with the names they own. */
QN_INT32 QNSpdpTopicListsInitial(QNSpdp* spdp);
void QNSpdpTopicListsDestroy(QNSpdp* spdp);
/* 0 nothing new, 1 on to the builtin participant reader, negative unreadable;
 * the payload's read position is left where it was. */
QN_INT32 QNSpdpPreprocessDatap(QNSpdp* spdp, const Data* pdata, MessageBlock* payload, const GUID_t* srcId,
                               const GUID_t* dstId);
QN_INT32 QNSpdpOnParticipantDataReceived(QNSpdp* spdp, const DDS_SequenceNumber_t* seqNum,
                                         const SPDPParticipantData* data, const GuidPrefix_t* prefix);
QNDDS_END_C

/* The participant's published (true) or subscribed topic list of its next
 * announcement, counted per reference; 0 or -1. */
QN_INT32 QNSpdpAddTopic(QNSpdp* spdp, const char* topicName, bool publication);
QN_INT32 QNSpdpRemoveTopic(QNSpdp* spdp, const char* topicName, bool publication);

#endif /* QNDDS_QNSPDP_H */
