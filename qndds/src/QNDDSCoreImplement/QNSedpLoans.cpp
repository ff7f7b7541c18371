// What the receive dispatch asks of endpoint discovery for each submessage:
// the local endpoints it concerns, the sending writer's liveliness and
// addresses, and the locators a local writer announces.
#include <string.h>

#include "DataWriterImpl.h"
#include "DiscoveredReaderData.h"
#include "DiscoveredWriterData.h"
#include "DomainParticipantImpl.h"
#include "QNSedpLog.h"
#include "QNSedpRemote.h"
#include "QNSpdp.h"

// Finds the local readers or writers a submessage is for, and the addresses of the remote writer
// behind it. A reader GUID with ENTITYID_UNKNOWN stands for all matched readers, which come back
// as a list linked through m_nextNode; another GUID yields at most one node. Lent nodes are marked
// m_loaned and stay in their maps, and nodes being deleted are not lent. Two one-entry caches in
// self, for the last remote writer and the last directed reader, shorten repeated lookups.
static bool undirected(const GUID_t& reader)
{
    return memcmp(&reader.m_entityId, &ENTITYID_UNKNOWN, sizeof(EntityId_t)) == 0;
}

// The arguments are evaluated only when the log line is wanted, so they must not have side effects
// the code depends on. The do-while form makes it a single statement, which the unbraced if
// statements below need.
#define LOAN_DEBUG(self, no, ...)                                                                               \
    do {                                                                                                        \
        if (QNLogEntityDebugWanted() &&                                                                         \
            QNLogVerifyDebugCondition((no), "QNDDS_DOMAINPARTICIPANT_TOPIC", &(self)->m_debugGuid)) {            \
            QNLogAquireLock();                                                                                  \
            QNLogToConsole(QNLOG_ADMIN_INFO, &(self)->m_debugGuid, "QNDDS_DOMAINPARTICIPANT_TOPIC", (no), __FILE__, \
                           __FUNCTION__, __LINE__, __VA_ARGS__);                                                \
            QNLogReleaseLock();                                                                                 \
        }                                                                                                       \
    } while (0)

static QN_UINT32 domainOf(const QNSedp* self)
{
    // Used for log text: 0 is printed when there is no owner, although 0 is also a valid domain
    // id.
    return self->m_owner ? self->m_owner->m_domainId : 0;
}

static DiscoveredWriterInfo* findWriter(QNSedp* self, const GUID_t& writer)
{
    // Consecutive submessages from one writer skip the map search. A hit does not consult
    // m_remoteWriter, so whatever removes an entry there must also clear m_lastWriterInfo, or this
    // returns a dangling pointer.
    if (self->m_lastWriterInfo && GUIDCompare(&writer, &self->m_lastRemoteWriterId) == 0) {
        LOAN_DEBUG(self, 78, "domainId(%u) participant(%s) last writerId(%s)", domainOf(self), localText(self),
                   GuidToString(&writer));
        return self->m_lastWriterInfo;
    }
    DiscoveryWriterMap::iterator it = self->m_remoteWriter->find(writer);
    // A miss is not remembered and leaves the cached pair as it was, so a writer discovered later
    // is found by the next lookup.
    if (it == self->m_remoteWriter->end()) return NULL;
    self->m_lastRemoteWriterId = writer;
    self->m_lastWriterInfo = it->second;
    return it->second;
}

static void claimAlive(QNSedp* self, const GUID_t& writer, DiscoveredWriterInfo* info)
{
    // The stamp comes first, so that a writer is never marked alive with the old claim time, which
    // could make it lapse again at the next check.
    QNSedpLivelinessNow(&info->m_lastClaimLiveTime);
    QNSedpWriterBecomeAlive(self, &writer, info);
}

// Lends every matched reader not being deleted; the chain runs in descending GUID order.
static LocalEndpointNode* chainMatched(QNSedp* self, DiscoveredWriterInfo* info, unsigned* readerNum)
{
    LocalEndpointNode* head = NULL;
    for (GUIDSet::iterator it = info->m_matchedLocalReader->begin(); it != info->m_matchedLocalReader->end(); ++it) {
        LocalReaderMap::iterator n = self->m_localReader->find(*it);
        if (n == self->m_localReader->end() || n->second->m_isDeleting) {
            if (readerNum)
                LOAN_DEBUG(self, 82, "domainId(%u) participant(%s) ignore unknown(%d) or deleting reader(%s)",
                           domainOf(self), localText(self), (int)(n == self->m_localReader->end()), GuidToString(&*it));
            continue;
        }
        LocalEndpointNode* node = n->second;
        node->m_loaned = true;
        // The link lives in the node itself, so a node can be in one chain at a time and lending
        // it again overwrites the earlier link. Putting each node in front turns readers visited
        // as A, B, C into the chain C, B, A.
        node->m_nextNode = head;
        head = node;
        // A NULL readerNum turns off both the counting and the log lines. The count is added to,
        // not set, so it has to come in as 0 to equal the chain's length.
        if (readerNum) {
            (*readerNum)++;
            LOAN_DEBUG(self, 83, "domainId(%u) participant(%s) loan reader(%s) readerNum(%u)", domainOf(self),
                       localText(self), GuidToString(&*it), *readerNum);
        }
    }
    return head;
}

static LocalEndpointNode* lendDirected(QNSedp* self, const GUID_t& reader, const GUID_t& writer)
{
    // The writer's GUID serves the log lines here; the reader is found by its own GUID alone.
    if (self->m_lastLoanedNode && GUIDCompare(&reader, &self->m_lastLoanId) == 0) {
        LocalEndpointNode* node = self->m_lastLoanedNode;
        // The node may have been marked for deletion since it was cached, so the flag is tested on
        // a hit as well.
        if (node->m_isDeleting) return NULL;
        node->m_loaned = true;
        // Cuts a link left from an earlier chain; otherwise a submessage for one reader would also
        // reach the readers behind it.
        node->m_nextNode = NULL;
        LOAN_DEBUG(self, 84, "domainId(%u) participant(%s) loan last specific reader(%s) for writer(%s)", domainOf(self),
                   localText(self), GuidToString(&reader), GuidToString2(&writer));
        return node;
    }
    LocalReaderMap::iterator n = self->m_localReader->find(reader);
    const bool found = n != self->m_localReader->end();
    const bool deleting = found && n->second->m_isDeleting;
    LOAN_DEBUG(self, 85, "domainId(%u) participant(%s) loan specific reader(%s %d %d) for writer(%s)", domainOf(self),
               localText(self), GuidToString(&reader), (int)found, (int)deleting, GuidToString2(&writer));
    if (!found || deleting) return NULL;
    LocalEndpointNode* node = n->second;
    node->m_loaned = true;
    node->m_nextNode = NULL;
    // Remembered only after a successful lookup. Removing this node from m_localReader has to
    // clear m_lastLoanedNode too, as a hit does not go back to the map.
    self->m_lastLoanId = reader;
    self->m_lastLoanedNode = node;
    return node;
}

// Weak: the receive-dispatch tests record the calls in its place.
QNDDS_TEST_SEAM LocalEndpointNode* QNSedpLoanMatchedReadersForData(QNSedp* self, const RTPSReceiver*, const GUID_t& writer,
                                                   const GUID_t& reader, unsigned& readerNum)
{
    if (!self) return NULL;
    DiscoveredWriterInfo* info = findWriter(self, writer);
    if (!info) {
        LOAN_DEBUG(self, 79, "domainId(%u) participant(%s) received unknown writerId(%s)", domainOf(self),
                   localText(self), GuidToString(&writer));
        return NULL;
    }
    // The claim comes before the reader is looked up, so data renews the writer's lease even when
    // no local reader can be lent.
    claimAlive(self, writer, info);
    LOAN_DEBUG(self, 80, "domainId(%u) participant(%s) update writer(%s) liveliness at(%d %u)", domainOf(self),
               localText(self), GuidToString(&writer), info->m_lastClaimLiveTime.sec,
               info->m_lastClaimLiveTime.nanosec);
    if (undirected(reader)) {
        LOAN_DEBUG(self, 81, "domainId(%u) participant(%s) writer(%s) matchedLocalReader(%u)", domainOf(self),
                   localText(self), GuidToString(&writer), (unsigned)info->m_matchedLocalReader->size());
        return chainMatched(self, info, &readerNum);
    }
    readerNum = 1;
    return lendDirected(self, reader, writer);
}

// Weak: the receive-dispatch tests record the calls in its place.
QNDDS_TEST_SEAM LocalEndpointNode* QNSedpLoanMatchedReaders(QNSedp* self, const RTPSReceiver*, const GUID_t* writer,
                                            const GUID_t* reader, QNNetSocksAddr** locators, unsigned* locatorNum,
                                            QNNetLocator*** netLocators, unsigned* netLocatorNum, bool liveliness)
{
    // Zeroed before the early returns, so a caller that gets NULL does not see counts from a
    // previous call.
    if (locatorNum) *locatorNum = 0;
    if (netLocatorNum) *netLocatorNum = 0;
    if (!self) return NULL;
    const bool all = undirected(*reader);
    const bool wantAddrs = locators || netLocators;
    // A directed submessage that asks for neither liveliness nor addresses skips the writer
    // lookup, and its reader is lent even if the writer is unknown. In the other cases an unknown
    // writer ends the call with NULL.
    if (all || liveliness || wantAddrs) {
        DiscoveredWriterInfo* info = findWriter(self, *writer);
        if (!info) return NULL;
        // Missing addresses are logged and do not stop the loan; the counts are then 0.
        if (wantAddrs &&
            QNSedpGetWriterAddrs(self, writer, info, locators, locatorNum, netLocators, netLocatorNum) != 0)
            LOAN_DEBUG(self, 86, "domainId(%u) participant(%s) QNSedpGetWriterAddrs for writer(%s) failed.",
                       domainOf(self), localText(self), GuidToString(writer));
        if (all) {
            if (liveliness) claimAlive(self, *writer, info);
            return chainMatched(self, info, NULL);
        }
    }
    return lendDirected(self, *reader, *writer);
}

// Weak: the receive-dispatch tests record the calls in its place.
QNDDS_TEST_SEAM LocalEndpointNode* QNSedpLoanMatchedWriters(QNSedp* self, const GUID_t* writer, const GUID_t* reader)
{
    if (!self) return NULL;
    LocalWriterMap::iterator n = self->m_localWriter->find(*writer);
    if (n == self->m_localWriter->end() || n->second->m_isDeleting) return NULL;
    LocalEndpointNode* node = n->second;
    // Unlike the directed reader loan, this one requires a match: the remote reader must be in the
    // writer's m_remoteId, and a writer without that set lends nothing.
    if (!node->m_remoteId || node->m_remoteId->find(*reader) == node->m_remoteId->end()) return NULL;
    node->m_loaned = true;
    node->m_nextNode = NULL;
    return node;
}

// Weak: the receive-dispatch tests record the calls in its place.
QNDDS_TEST_SEAM QN_INT32 QNSedpGetWriterAddrs(QNSedp* self, const GUID_t* writer, DiscoveredWriterInfo* info,
                              QNNetSocksAddr** locators, unsigned* locatorNum, QNNetLocator*** netLocators,
                              unsigned* netLocatorNum)
{
    // Callers that already hold the info pass it in. The lookup here goes straight to the map and
    // leaves the cached last writer alone.
    if (!info) {
        DiscoveryWriterMap::iterator it = self->m_remoteWriter->find(*writer);
        if (it == self->m_remoteWriter->end()) return -1;
        info = it->second;
    }
    const QNSpdpRemoteAddrInfo* addr = NULL;
    // Locators announced for the writer itself win over those of its participant.
    if (info->m_writerData && info->m_writerData->m_rtpsWriterInfo.m_writerSpecificLocators) {
        addr = &info->m_remoteAddr;
    } else if (info->m_discoveredDpInfo) {
        // The top two bits of the entity kind separate user entities from the rest: 0x03 & 0xC0 is
        // 0 and takes the user addresses, 0xC2 & 0xC0 is 0xC0 and takes the meta addresses.
        addr = (writer->m_entityId.entityKind & 0xC0) == 0 ? &info->m_discoveredDpInfo->m_remoteUserAddrs
                                                             : &info->m_discoveredDpInfo->m_remoteMetaAddrs;
    }
    // The outputs point into discovery's own storage, so they hold no longer than the writer or
    // participant info they come from.
    if (locators) *locators = addr ? addr->m_locators : NULL;
    // With shared memory in use the count is 0 although the pointer is still set, so the count has
    // to decide whether there is anything to read.
    if (locatorNum) *locatorNum = addr && !addr->m_useShmem ? addr->m_locatorNum : 0;
    if (netLocators) *netLocators = addr ? addr->m_connectionLocators : NULL;
    if (netLocatorNum) *netLocatorNum = addr ? addr->m_connectionLocatorNum : 0;
    return addr ? 0 : -1;
}

// Weak: the writer tests give their own locators.
QNDDS_TEST_SEAM QN_INT32 QNSedpGetLocalWriterLocators(QNSedp* self, DataWriterImpl* writer, LocatorList_t* unicast,
                                      LocatorList_t* multicast)
{
    if (!LocatorListFromStringSeq(multicast, unicast, &writer->qos.receive_addresses.addresses, NULL, true)) {
        SEDP_LOG(QNLOG_ERROR, "process receive_addresses failed.");
        return -1;
    }
    // Addresses from the writer's QoS replace the participant's rather than add to them: one entry
    // in either list is enough to skip the fallback below.
    if (unicast->m_size > 0 || multicast->m_size > 0) return 0;
    // Without m_spdp there is nothing to fall back on, so the call succeeds with both lists empty.
    if (!self->m_spdp) return 0;
    const DPLocatorInfo& l = self->m_spdp->m_selfPartData.m_rtpsData.m_locaInfo;
    const bool user = (writer->guid.m_entityId.entityKind & 0xC0) == 0;
    if (LocatorListCopy(unicast, user ? &l.m_userUnicastAddrs : &l.m_metaUnicastAddrs) < 0) {
        SEDP_LOG(QNLOG_ERROR, user ? "copy m_userUnicastAddrs failed." : "copy m_metaUnicastAddrs failed.");
        return -1;
    }
    // By now the unicast list is filled, so a failure here returns -1 with one list complete.
    if (LocatorListCopy(multicast, user ? &l.m_userMulticastAddrs : &l.m_metaMulticastAddrs) < 0) {
        SEDP_LOG(QNLOG_ERROR, user ? "copy m_userMulticastAddrs failed." : "copy m_metaMulticastAddrs failed.");
        return -1;
    }
    return 0;
}

// Gives 1 if the endpoint or participant has a unicast locator of that kind, 0 if not, and -1 if
// the GUID could not be resolved. As -1 is also true in a condition, compare the result with 1.
QN_INT32 QNSedpContainsLocatorKind(QNSedp* self, const GUID_t* guid, LocatorKind kind)
{
    // A reader that is being deleted or lacks m_netInfo or m_readerData does not answer 0 but
    // falls through to the later checks.
    LocalReaderMap::iterator r = self->m_localReader->find(*guid);
    if (r != self->m_localReader->end() && !r->second->m_isDeleting && r->second->m_netInfo && r->second->m_readerData)
        return LocatorListContainsKind(&r->second->m_readerData->m_rtpsReaderInfo.m_unicastLocatorList, kind) ? 1 : 0;
    LocalWriterMap::iterator w = self->m_localWriter->find(*guid);
    if (w != self->m_localWriter->end() && !w->second->m_isDeleting && w->second->m_writerData)
        return LocatorListContainsKind(&w->second->m_writerData->m_rtpsWriterInfo.m_unicastLocatorList, kind) ? 1 : 0;
    // The GUID may also name the local participant itself, which is judged by its user unicast
    // addresses, not by its meta ones.
    if (self->m_spdp && GuidPrefixCompare(&guid->m_prefix, &self->m_debugGuid.m_prefix) == 0 &&
        memcmp(&guid->m_entityId, &ENTITYID_PARTICIPANT, sizeof(EntityId_t)) == 0)
        return LocatorListContainsKind(&self->m_spdp->m_selfPartData.m_rtpsData.m_locaInfo.m_userUnicastAddrs, kind)
                   ? 1
                   : 0;
    return -1;
}
