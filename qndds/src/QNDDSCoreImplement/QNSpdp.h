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

struct NetLocatorInfo;
struct QNSedp;
struct QNTimerUserEvent;
struct DomainParticipantImpl;
class QNTimer;

/* No clock offset measured yet. */
#define QNSPDP_NO_DIFF_TIME ((QN_INT64)4294967295LL)

struct QNSpdp;

typedef struct DiscoveryDPInfo {
    SPDPParticipantData m_pData;
    DDS_SequenceNumber_t m_lastSeq;
    DDS_Time_t m_lastSeenTime;
    DDS_Time_t m_createTime;
    struct QNTimerUserEvent* m_expireEvent;
    struct QNSpdp* m_owner;
    QN_INT64 m_diffTime; /* remote clock minus local, microseconds */
} DiscoveryDPInfo;

typedef struct PreDiscoveryDPInfo {
    DDS_SequenceNumber_t m_lastSeq;
    DDS_SequenceNumber_t m_localLastSeq;
} PreDiscoveryDPInfo;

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
} QNSpdp;

QNDDS_BEGIN_C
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

#endif /* QNDDS_QNSPDP_H */
