// Matching remote readers: the QoS check, the reader records with their
// endpoints and send records, late joiners, unmatching and QoS updates.
#include <string.h>

#include <new>

#include "DataWriterImplLog.h"
#include "DiscoveredReaderData.h"
#include "DomainParticipantImpl.h"
#include "PartitionMatch.h"
#include "PublisherImpl.h"
#include "QNDDSEntitySeams.h"
#include "QNSharedMemory.h"
#include "QoSHelper.h"
#include "RemoteReaderList.h"
#include "SampleManager.h"
#include "SystemConfiguration.h"

namespace {

// Decides which of the two reader maps a reader belongs to. A kind other than best-effort counts
// as reliable, so a reader's record and its later lookups must use the same answer.
bool IsBestEffort(const DiscoveredReaderData* rd)
{
    return rd->m_dcpsSubData.reliability.kind == DDS_BEST_EFFORT_RELIABILITY_QOS;
}

// Builds a valid instance handle by copying the 16 GUID bytes, so a handle in a matched status can
// be turned back into the reader's GUID.
DDS_InstanceHandle_t HandleOf(const GUID_t& g)
{
    DDS_InstanceHandle_t h = DDS_HANDLE_NIL_NATIVE;
    memcpy(h.value, &g, 16);
    h.valid = QN_TRUE;
    return h;
}

// Keeps remoteReaderId at the single matched reader, if there is exactly one over both maps. One
// reliable and no best-effort reader gives that reader's entity id; one of each, or none at all,
// gives ENTITYID_UNKNOWN. It reads the map sizes, so call it after the insertion or the erase. A
// writer that is not volatile keeps its value untouched.
void RecomputeRemoteReaderId(DataWriterImpl* dw)
{
    if (dw->qos.durability.kind != DDS_VOLATILE_DURABILITY_QOS) {
        return;
    }
    RemoteReaderList* rl = dw->remoteReaders;
    const size_t rel = rl->reliableReaders.size();
    const size_t be = rl->besteffortReaders.size();
    if (rel == 1 && be == 0) {
        dw->remoteReaderId = rl->reliableReaders.begin()->first.m_entityId;
    } else if (rel == 0 && be == 1) {
        dw->remoteReaderId = rl->besteffortReaders.begin()->first.m_entityId;
    } else {
        dw->remoteReaderId = ENTITYID_UNKNOWN;
    }
}

// The writer's factory is its publisher and the publisher's factory is the participant. A writer
// without a publisher gives NULL.
DomainParticipantImpl* ParticipantOf(DataWriterImpl* dw)
{
    return dw->factory != NULL ? dw->factory->factory : NULL;
}

// The handle is stored before the status is raised, so the status names the reader that changed.
// change is 1 for a match and -1 for an unmatch.
void MatchedChanged(DataWriterImpl* dw, const GUID_t& reader, int change)
{
    dw->publicationMatchedStatus.last_subscription_handle = HandleOf(reader);
    DataWriterInfoPlainStatus(dw, DDS_PUBLICATION_MATCHED_STATUS, change, NULL);
}

/* Drops one reference; at zero the endpoint's send records go and it leaves the list. */
void Unref(DataWriterImpl* dw, RemoteDREndpoint* ep, unsigned debugNo)
{
    // A count already at zero is not lowered, which keeps the unsigned-style count from wrapping;
    // such an endpoint goes straight on to deletion.
    if (ep->refCount > 0) {
        --ep->refCount;
    }
    if (ep->refCount != 0) {
        return;
    }
    DW_DEBUG(dw, debugNo, "Deleting endpoint %s.", GuidToString(&ep->guid));
    PublisherDestroySendInfos(dw, &ep->sendInfos);
    // The GUID is copied out first, so the list is not handed a key that lives inside the endpoint
    // it removes.
    const GUID_t key = ep->guid;
    dw->remoteReaders->delEndpoint(key);
}

// Frees what JoinAddrGroup allocated for a group. The pointers are set to NULL afterwards, so a
// second call on the same group frees nothing twice.
void FreeAddrCopies(RemoteAddr& a)
{
    for (QN_UINT32 i = 0; i < (QN_UINT32)a.addrs.size(); ++i) {
        PublisherSendInfo& r = a.addrs[i];
        if (r.locator != NULL && r.type != 64) {  // a shared-memory link stays the endpoint's
            QNNetDeleteLocator(r.locator);
        }
        if (r.addr != NULL) {
            QNNetDeleteAddr(r.addr);
        }
        r.locator = NULL;
        r.addr = NULL;
    }
}

// Finds the reader's group by comparing send records, not by a stored pointer. It therefore has to
// run while the endpoint still has its records, before Unref can destroy them. If no group is
// equal, as after a failed JoinAddrGroup, nothing changes.
void LeaveAddrGroup(DataWriterImpl* dw, ReaderInfo* rd)
{
    RemoteDREndpoint* ep = rd->epRef;
    RemoteReaderList::AddrsList& list = dw->remoteReaders->addrsList;
    for (RemoteReaderList::AddrsList::iterator it = list.begin(); it != list.end(); ++it) {
        if (!DataWriterSendInfoListIsSame(it->addrs, ep->sendInfos)) {
            continue;
        }
        if (it->ref > 0) {
            --it->ref;
        }
        // Several readers can share one endpoint. Only when the last of them leaves does the
        // endpoint's pointer come out of the group's set.
        if (ep->refCount == 1) {
            EndpointPtrList::iterator e = it->endpointPtrsList.find(ep);
            if (e != it->endpointPtrsList.end()) {
                it->endpointPtrsList.erase(e);
            }
        }
        // The last reader of the group frees the copies and then the entry. The function returns
        // right after the erase, so the erased iterator is never advanced.
        if (it->ref == 0) {
            FreeAddrCopies(*it);
            list.erase(it);
        }
        return;
    }
}

// Takes the reader out of the set kept for its participant's GUID prefix. A prefix without a set
// is only logged, which also happens when an insertion is undone before the set could be made.
void LeaveSendInfoDst(DataWriterImpl* dw, const GUID_t& reader)
{
    ReaderMap::iterator it = dw->sendInfoDst.find(reader.m_prefix);
    if (it == dw->sendInfoDst.end()) {
        const QN_UINT32* w = (const QN_UINT32*)(const void*)&reader.m_prefix;
        DW_LOG(QNLOG_ADMIN_INFO, "does not find GuidPrefix_t(%08x %08x %08x).", w[0], w[1], w[2]);
        return;
    }
    it->second->erase(reader);
    // The set was built by placement new in a pool block, so it needs an explicit destructor call
    // before the block goes back to the pool. The map entry goes last, because the iterator is
    // still used to reach the set.
    if (it->second->size() == 0) {
        it->second->~ReaderSet();
        QNDealloc(dw->memPool, it->second);
        dw->sendInfoDst.erase(it);
    }
}

/* The acknowledgement a reader that leaves would give for everything. */
void FinalAckNack(DataWriterImpl* dw, AckNack& a)
{
    // The base is one past the highest sequence number and the bitmap is empty, which in RTPS
    // acknowledges everything below the base and asks for nothing. With a top of 41 the base is
    // 42. In batch mode the top comes from the batch numbering and the message kind changes to
    // match. Reader id and count are filled in later by ReleaseReader.
    AckNackInitial(&a, 1, dw->statistic.littleEndian ? 1 : 0);
    if (dw->statistic.enableBatch) {
        a.m_header.m_msgKind = ACKNACK_BATCH;
    }
    a.m_writerId = dw->guid.m_entityId;
    QNSequenceNumber top;
    if (dw->statistic.enableBatch) {
        top = dw->sampleManager->m_curMaxBatchSeqNum;
    } else {
        dw->sampleManager->getCurMaxSn(top);
    }
    a.m_readerSNState.m_base = QNSequenceNumber(top.qpart + 1);
    a.m_readerSNState.m_numBits = 0;
}

/* Takes one reader out of every record but its map; the caller erases the entry. */
void ReleaseReader(DataWriterImpl* dw, ReaderInfo* rd, bool reliable, AckNack* ack, unsigned refNo, unsigned epNo)
{
    // Order matters here: the address group is left first, because it is found through the
    // endpoint's send records, then the endpoints are released, then the acknowledgement state.
    // The caller holds the writer's lock, and rd itself stays allocated until FreeReader.
    RemoteReaderList* rl = dw->remoteReaders;
    dw->publicationMatchedStatus.last_subscription_handle = HandleOf(rd->guid);
    if (rd->epRef != NULL) {
        RemoteDREndpoint* ep = rd->epRef;
        if (dw->isUserForward) {
            LeaveAddrGroup(dw, rd);
        }
        // Group endpoints first: the reader endpoint's list names them.
        for (QN_UINT32 i = 0; i < (QN_UINT32)ep->refEndpoints.size(); ++i) {
            Unref(dw, ep->refEndpoints[i], refNo);
        }
        // A count of one means this reader is the last user of the endpoint, so the list of groups
        // is emptied before the endpoint itself is released.
        if (ep->refCount == 1) {
            ep->refEndpoints.clear();
        }
        Unref(dw, ep, epNo);
        rd->epRef = NULL;
    }
    if (reliable) {
        // ack is NULL when a failed insertion is being undone, and then no acknowledgement is
        // reported. Otherwise the shared message is completed for this reader, with a count one
        // above the last one recorded for it.
        if (ack != NULL) {
            ack->m_readerId = rd->guid.m_entityId;
            ack->m_count = rd->ackNackCount + 1;
            DataWriterInfoAckNack(dw, &rd->guid.m_prefix, NULL, ack);
        }
        // The entry is looked up by reader and ackedSN together, so ackedSN must still be the
        // value the entry was stored with.
        ReaderMinSeqNumSet::iterator it = rl->ackedSeqNums.find(DataReaderMinSeqNum(rd, rd->ackedSN));
        if (it != rl->ackedSeqNums.end()) {
            rl->ackedSeqNums.erase(it);
        }
        // The one that left may have been the slowest: the rest set the mark.
        SampleManager* sm = dw->sampleManager;
        if (rl->ackedSeqNums.size() != 0) {
            // The first entry has the lowest number still awaited, so all before it is
            // acknowledged by every remaining reliable reader. With entries at 8 and 12, x is 7.
            // If 7 is already acknowledged, the sample manager is not told again.
            const QNSequenceNumber x(rl->ackedSeqNums.begin()->seqNum.qpart - 1);
            if (!sm->isAcked(x)) {
                sm->sampleAcked(x);
            }
        } else {
            // With no reliable reader left there is no lowest entry to derive a mark from, so the
            // sample manager is told that directly.
            sm->noReliableReaders();
        }
    }
    if (dw->isUserForward) {
        LeaveSendInfoDst(dw, rd->guid);
    }
}

// Counterpart of the placement new in DataWriterMatchReader: the destructor runs by hand, then the
// block returns to the writer's pool. Anything needed from rd, such as its GUID, must be copied
// before this call.
void FreeReader(DataWriterImpl* dw, ReaderInfo* rd)
{
    rd->~ReaderInfo();
    QNDealloc(dw->memPool, rd);
}

// Turns noHistoryCache on only if no reliable reader is left, the writer is volatile and batching
// is off. It looks at the reliable map, so the leaving reader must already be erased from it.
void SetNoHistoryWhenNoReliable(DataWriterImpl* dw)
{
    if (dw->remoteReaders->reliableReaders.size() == 0 && dw->qos.durability.kind == DDS_VOLATILE_DURABILITY_QOS &&
        !dw->statistic.enableBatch) {
        dw->statistic.noHistoryCache = true;
    }
}

/* Raw transfer is not supported: such a locator is skipped with a warning. */
bool IsRawLocator(DataWriterImpl* dw, const DiscoveredReaderData* rd, const Locator_t* l)
{
    // These are locator kinds, a different numbering from the type of a send record: there 64
    // marks a shared-memory link, while a shared-memory locator has kind 0x1000000.
    if (l->kind != 64 && l->kind != 32) {
        return false;
    }
    DW_LOG(QNLOG_WARNING,
           "Invalid locator found in reader %s. Unsupported transfer: raw transfer in DataWriter %s of Topic %s.",
           GuidToString(&rd->m_rtpsReaderInfo.m_remoteGUID), GuidToString2(&dw->guid), DataWriterTopicName(dw));
    return true;
}

// Both host id and process id have to agree, since process ids repeat from one host to another.
bool SameProcess(const GUID_t& a, const GUID_t& b)
{
    return a.m_prefix.m_hostId == b.m_prefix.m_hostId && a.m_prefix.m_processId == b.m_prefix.m_processId;
}

/* A shared-memory send record: the link to the endpoint (the reader, or its
 * participant), its window the locator's port. */
bool ShmemRecord(DataWriterImpl* dw, RemoteDREndpoint* ep, const Locator_t* l, PublisherSendInfo* r)
{
    // The record is cleared as raw memory first, so locator and addr are NULL unless set below. On
    // a false return the caller drops the record without adding it to the endpoint.
    memset(static_cast<void*>(r), 0, sizeof(*r));
    r->pub = dw->factory;
    LocatorListInitial(&r->reconnLocList);
    QNNetSocksAddr where;
    memset(&where, 0, sizeof(where));
    QNNetSocksAddrFromLocator(l, &where, true);
    memcpy(where.addr.ucAddr, l->address, 8);
    QNShmemSendLocator* link = QNShmemAddSend(dw->guid, ep->guid, l->port, &where);
    if (link == NULL) {
        return false;
    }
    r->type = 64;
    // The link is stored under the general locator type by a cast. Type 64 is what tells later
    // code that it must not be handled as an ordinary network locator, as FreeAddrCopies does when
    // it skips it.
    r->locator = (QNNetLocator*)link;
    r->err = QNNET_SUCCEED;
    return true;
}

/* One send record per usable locator of the reader's unicast list. */
void AddUnicastRecords(DataWriterImpl* dw, RemoteDREndpoint* ep, const DiscoveredReaderData* rd)
{
    PublisherImpl* pub = dw->factory;
    const LocatorList_t* list = &rd->m_rtpsReaderInfo.m_unicastLocatorList;
    // The first configured affinity mask is used, or 0 if the writer has none.
    const QN_UINT32 mask = DDS_ULongSeq_get_length(&dw->m_available_affinity_masks) != 0
                               ? *DDS_ULongSeq_get_reference(&dw->m_available_affinity_masks, 0)
                               : 0;
    DW_DEBUG(dw, 1733, "Creating addresses for endpoint %s.", GuidToString(&ep->guid));
    for (QN_UINT32 i = 0; i < list->m_size; ++i) {
        const Locator_t* l = LocatorListConstAt(list, i);
        if (IsRawLocator(dw, rd, l)) {
            continue;
        }
        DW_DEBUG(dw, 1734, "Creating address of locator %s for endpoint %s.", "", GuidToString(&ep->guid));
        // The locator is noted before the transport filter, so rtpsLocators also holds locators
        // for which no send record is made.
        ep->rtpsLocators.insert(*l);
        const bool shmem = l->kind == 0x1000000;
        // An endpoint sends either through shared memory or through the network, never both. With
        // enableShmem set, a list of one shared-memory and one network locator yields a single
        // record for the first; with it clear, only the second is used.
        if (ep->enableShmem != shmem) {
            continue;
        }
        if (shmem) {
            PublisherSendInfo r;
            if (!ShmemRecord(dw, ep, l, &r)) {
                DW_LOG(QNLOG_WARNING,
                       "Match Reader failed: failed to add Send to SHMEM for new Reader %s in DataWriter %s of Topic %s.",
                       GuidToString(&rd->m_rtpsReaderInfo.m_remoteGUID), GuidToString2(&dw->guid),
                       DataWriterTopicName(dw));
                continue;
            }
            ep->sendInfos.push_back(r);
            continue;
        }
        PublisherSendInfo r = PublisherCreateSendInfo(pub, l, dw->qos.protocol.push_on_write, NULL,
                                                      dw->qos.transport_priority.value, mask, list);
        if (r.err != QNNET_SUCCEED) {
            DW_LOG(QNLOG_WARNING, "Match Reader failed: failed to create address for new Reader %s in DataWriter %s of Topic %s.",
                   GuidToString(&rd->m_rtpsReaderInfo.m_remoteGUID), GuidToString2(&dw->guid), DataWriterTopicName(dw));
            // A record that failed is not added to the endpoint, so its reconnect list is released
            // here. The loop goes on, and one bad locator does not fail the match.
            LocatorListClear(&r.reconnLocList);
            continue;
        }
        DomainParticipantImpl* dp = pub->factory;
        // Behind a forwarding gateway, a type 1 record whose locator the publisher does not
        // already have gives that locator up. It borrows the writer's own send locator, or the
        // participant's default if the writer has none. The old one is deleted before the pointer
        // is replaced, or it would be lost.
        if (dp->m_qos.gateway.kind == DDS_SEDP_FORWARD_GATEWAY_QOS && r.type == 1 && r.locator != NULL &&
            !PublisherContainsLocator(pub, r.locator)) {
            QNNetDeleteLocator(r.locator);
            r.locator = dw->sendLocator != NULL ? dw->sendLocator : dp->m_defaultSendLocator;
        }
        ep->sendInfos.push_back(r);
        // One created record of this kind ends the scan. Failed ones took the continue above, so
        // later locators still get their turn.
        if (l->kind == 256) {
            break;
        }
    }
    // The records stay where they are now: their connections can start.
    for (QN_UINT32 i = 0; i < (QN_UINT32)ep->sendInfos.size(); ++i) {
        PublisherStartConnect(&ep->sendInfos[i]);
    }
}

/* The writer's own addresses name a multicast group: it is meant to send by multicast. */
bool WriterAsksForMulticast(const DataWriterImpl* dw)
{
    // Without configured addresses there is nothing to parse and the answer is no.
    if (DDS_StringSeq_get_length(&dw->qos.receive_addresses.addresses) == 0) {
        return false;
    }
    LocatorList_t multicast, unicast;
    LocatorListInitial(&multicast);
    LocatorListInitial(&unicast);
    // Sorts the address strings into multicast and unicast lists. A failed parse counts as no, and
    // a single multicast address is enough for yes. The answer is taken before both lists are
    // cleared, since clearing would lose the size.
    const bool asks = LocatorListFromStringSeq(&multicast, &unicast, &dw->qos.receive_addresses.addresses, NULL, false) &&
                      multicast.m_size > 0;
    LocatorListClear(&multicast);
    LocatorListClear(&unicast);
    return asks;
}

/* Each multicast locator of the reader: its group endpoint, shared by the group's readers. */
void AddMulticastGroups(DataWriterImpl* dw, RemoteDREndpoint* ep, const DiscoveredReaderData* rd)
{
    PublisherImpl* pub = dw->factory;
    RemoteReaderList* rl = dw->remoteReaders;
    const LocatorList_t* list = &rd->m_rtpsReaderInfo.m_multicastLocatorList;
    for (QN_UINT32 i = 0; i < list->m_size; ++i) {
        const Locator_t* l = LocatorListConstAt(list, i);
        if (IsRawLocator(dw, rd, l)) {
            continue;
        }
        GUID_t key = GUID_UNKNOWN;
        memcpy(&key.m_prefix, l->address + 12, 4);
        memcpy((QN_UINT8*)&key.m_prefix + 4, &l->port, 4);
        key.m_entityId = ENTITYID_UNKNOWN;
        RemoteDREndpoint* group = rl->findEndpoint(key);
        // Only the first use of a group creates its endpoint and send record; later readers find
        // both in place.
        if (group == NULL) {
            group = rl->addEndpoint(key);
            if (group == NULL) {
                continue;
            }
            group->rtpsLocators.insert(*l);
            PublisherSendInfo r = PublisherCreateSendInfo(pub, l, dw->qos.protocol.push_on_write, NULL,
                                                          dw->qos.transport_priority.value, 0, NULL);
            if (r.err != QNNET_SUCCEED) {
                DW_LOG(QNLOG_WARNING,
                       "Match Reader failed: failed to create address for new endpoint %s in DataWriter %s of Topic %s.",
                       GuidToString(&key), GuidToString2(&dw->guid), DataWriterTopicName(dw));
                LocatorListClear(&r.reconnLocList);
            } else {
                group->sendInfos.push_back(r);
            }
        }
        // The group is now referenced from the reader's endpoint, and refEndpoints is how
        // ReleaseReader finds it again.
        ++group->refCount;
        ep->refEndpoints.push_back(group);
        ep->rtpsLocators.insert(*l);
    }
}

/* A copy of each send record with its own locator and address. */
bool JoinAddrGroup(DataWriterImpl* dw, ReaderInfo* rd)
{
    // Readers whose endpoints have equal send records share one group. ref counts the readers in
    // it, so joining an existing group just adds one, and a new group starts at one.
    RemoteReaderList* rl = dw->remoteReaders;
    RemoteDREndpoint* ep = rd->epRef;
    RemoteAddr* found = NULL;
    for (RemoteReaderList::AddrsList::iterator it = rl->addrsList.begin(); it != rl->addrsList.end(); ++it) {
        if (DataWriterSendInfoListIsSame(it->addrs, ep->sendInfos)) {
            found = &*it;
            ++found->ref;
            break;
        }
    }
    if (found == NULL) {
        RemoteAddr a;
        a.ref = 1;
        for (QN_UINT32 i = 0; i < (QN_UINT32)ep->sendInfos.size(); ++i) {
            const PublisherSendInfo& s = ep->sendInfos[i];
            PublisherSendInfo c;
            memset(static_cast<void*>(&c), 0, sizeof(c));
            c.type = s.type;
            c.err = s.err;
            c.errCount = s.errCount;
            c.pub = s.pub;
            LocatorListInitial(&c.reconnLocList);
            if (s.type == 64) {
                c.locator = s.locator;  // the endpoint's link, shared
            } else if (s.locator != NULL) {
                // The copy gets a fresh locator of the same type rather than the endpoint's
                // pointer, because FreeAddrCopies deletes it independently of the endpoint.
                c.locator = QNNetCreateLocator(s.locator->type, NULL, 0, 0);
            }
            // An address object of the same type is allocated, then overwritten as a whole with
            // the endpoint's address. The values passed at creation are therefore only
            // placeholders.
            if (s.addr != NULL) {
                c.addr = QNNetTransNumericAddr(s.addr->type, 0, 0, 0, NULL);
                if (c.addr != NULL) {
                    *c.addr = *s.addr;
                }
            }
            a.addrs.push_back(c);
        }
        // The list reports no error from push_back, so an unchanged size is taken as a failed
        // insertion. The copies then belong to nobody and are freed here.
        const size_t before = rl->addrsList.size();
        rl->addrsList.push_back(a);
        if (rl->addrsList.size() == before) {
            FreeAddrCopies(a);
            return false;
        }
        found = &rl->addrsList.back();
    }
    rd->addr = found;
    // The set holds each endpoint once, even if several of its readers join; LeaveAddrGroup relies
    // on that when it removes the pointer with the last reader.
    found->endpointPtrsList.insert(ep);
    return true;
}

}  // namespace

// Returns 0 if reader and writer fit, a negative code for the first mismatch, and 1 if a mismatch
// was found but could not be recorded in the status. Presentation is taken from the publisher, the
// other policies from the writer.
QN_INT32 DataWriterQosCompatibleCheck(DataWriterImpl* dw, const DiscoveredReaderData* rd)
{
    const DDS_DataWriterQos& q = dw->qos;
    const DDS_SubscriptionBuiltinTopicData& r = rd->m_dcpsSubData;
    struct Row {
        bool ok;
        QN_INT32 result;
        QN_INT32 policy;
        const char* text;
    };
    // All checks are evaluated while the table is built, but the loop reports only the first
    // failure. If Deadline and Ownership both fail, the result is -103 and Ownership is not
    // mentioned. The third column is the DDS policy id, which is not the row index: Liveliness is
    // row 5 with id 8. Reliability has no text because its message also prints both kinds.
    const Row rows[] = {
        {DurabilityQosRxO(&q.durability, &r.durability) != 0, -101, 2,
         "Match Reader %s failed: Durability incompatible in DataWriter %s of Topic %s."},
        {PresentationQosRxO(&dw->factory->qos.presentation, &r.presention) != 0, -102, 3,
         "Match Reader %s failed: Presentation incompatible in DataWriter %s of Topic %s."},
        {DeadlineQosRxO(&q.deadline, &r.deadline) != 0, -103, 4,
         "Match Reader %s failed: Deadline incompatible in DataWriter %s of Topic %s."},
        {LatencyBudgetQosRxO(&q.latency_budget, &r.latency_budget) != 0, -104, 5,
         "Match Reader %s failed: LatencyBudget incompatible in DataWriter %s of Topic %s."},
        {OwnershipQosRxO(&q.ownership, &r.ownership) != 0, -105, 6,
         "Match Reader %s failed: Ownership incompatible in DataWriter %s of Topic %s."},
        {LivelinessQosRxO(&q.liveliness, &r.liveliness) != 0, -106, 8,
         "Match Reader %s failed: Liveliness incompatible in DataWriter %s of Topic %s."},
        {ReliabilityQosRxO(&q.reliability, &r.reliability) != 0, -107, 11, NULL},
        {DestinationOrderQosRxO(&q.destination_order, &r.destination_order) != 0, -108, 12,
         "Match Reader %s failed: DestinationOrder incompatible in DataWriter %s of Topic %s."},
    };
    const GUID_t& reader = rd->m_rtpsReaderInfo.m_remoteGUID;
    for (QN_UINT32 i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i) {
        if (rows[i].ok) {
            continue;
        }
        if (rows[i].text != NULL) {
            DW_LOG(QNLOG_WARNING, rows[i].text, GuidToString(&reader), GuidToString2(&dw->guid),
                   DataWriterTopicName(dw));
        } else {
            DW_LOG(QNLOG_WARNING,
                   "Match Reader(%u) %s failed: Reliability incompatible in DataWriter(%u) %s of Topic %s.",
                   (unsigned)r.reliability.kind, GuidToString(&reader), (unsigned)q.reliability.kind,
                   GuidToString2(&dw->guid), DataWriterTopicName(dw));
        }
        if (DataWriterSetQosRxOMatchFailed(dw, rows[i].policy, i) != 0) {
            return 1;
        }
        DataWriterInfoPlainStatus(dw, DDS_OFFERED_INCOMPATIBLE_QOS_STATUS, 1, NULL);
        return rows[i].result;
    }
    // Runs only after all policies have passed. A failure here is logged and returned, but raises
    // no incompatible-QoS status.
    if (!QNDDSSystemDataWriterConfigRxO(&dw->m_dwConfig, &r.property_list)) {
        DW_LOG(QNLOG_WARNING, "DataWriter %s match Reader %s failed of Topic %s.", GuidToString(&dw->guid),
               GuidToString2(&reader), DataWriterTopicName(dw));
        return -112;
    }
    return 0;
}

// Expects rd with guid and rdData set and the writer's lock held. On any failure rd has been taken
// out of the records again but is not freed; the caller still owns it.
QN_INT32 DataWriterInsertNewReader(DataWriterImpl* dw, ReaderInfo* rd)
{
    RemoteReaderList* rl = dw->remoteReaders;
    const DiscoveredReaderData* data = rd->rdData;
    const bool bestEffort = IsBestEffort(data);
    ReadersMap& map = bestEffort ? rl->besteffortReaders : rl->reliableReaders;
    if (bestEffort) {
        DW_DEBUG(dw, 1730, "Inserting best-effort DataReader %s to writer.", GuidToString(&rd->guid));
    } else {
        DW_DEBUG(dw, 1731, "Inserting reliable DataReader %s to writer.", GuidToString(&rd->guid));
    }
    if (map.find(rd->guid) != map.end() || !map.insert(QNMakePair(rd->guid, rd)).second) {
        DW_LOG(QNLOG_ERROR, "Match Reader failed: failed to insert ReaderInfo of reader %s in DataWriter %s of Topic %s.",
               GuidToString(&rd->guid), GuidToString2(&dw->guid), DataWriterTopicName(dw));
        return -1;
    }
    if (!bestEffort) {
        // A reliable reader may ask for samples again, so the history has to be kept from now on.
        // SetNoHistoryWhenNoReliable is the way back.
        dw->statistic.noHistoryCache = false;
    }
    SampleManager* sm = dw->sampleManager;
    // Sets where the reader starts. If samples 5 to 9 are stored and 10 is the first unsent, a
    // volatile reader begins at 10 and any other at 5, which is how a late joiner gets the earlier
    // samples.
    if (data->m_dcpsSubData.durability.kind == DDS_VOLATILE_DURABILITY_QOS) {
        sm->getFirstUnsentSeqNum(rd->ackedSN);
    } else {
        sm->getFirstSampleSeqNum(rd->ackedSN);
    }
    if (!bestEffort) {
        // The entry is keyed by the reader and its current ackedSN. A change to ackedSN has to
        // replace the entry too, or the lookups that remove it will miss.
        rl->ackedSeqNums.insert(DataReaderMinSeqNum(rd, rd->ackedSN));
    }
    // Undoes the insertion: no recorded reader may be left without an endpoint.
    auto takeBack = [&]() {
        if (!bestEffort) {
            ReaderMinSeqNumSet::iterator it = rl->ackedSeqNums.find(DataReaderMinSeqNum(rd, rd->ackedSN));
            if (it != rl->ackedSeqNums.end()) rl->ackedSeqNums.erase(it);
        }
        ReadersMap::iterator m = map.find(rd->guid);
        if (m != map.end()) map.erase(m);
        if (!bestEffort) SetNoHistoryWhenNoReliable(dw);
    };

    RemoteDREndpoint* ep = NULL;
    GUID_t key = rd->guid;
    // A reader with its own locators gets an endpoint under its own GUID. One without uses its
    // participant's entity id in the key, so such readers of one participant share one endpoint
    // and its connections.
    const bool own = data->m_rtpsReaderInfo.m_readerSpecificLocators;
    if (own) {
        DW_DEBUG(dw, 1732, "DataReader %s contains addresses information.", GuidToString(&rd->guid));
        // An endpoint under this reader's own GUID would carry records from an earlier match, so
        // it is refused rather than reused.
        if (rl->findEndpoint(key) != NULL) {
            takeBack();
            DW_LOG(QNLOG_WARNING, "Match Reader failed: endpoint %s has existed in DataWriter %s of Topic %s.",
                   GuidToString(&key), GuidToString2(&dw->guid), DataWriterTopicName(dw));
            return -2;
        }
    } else {
        key.m_entityId = ENTITYID_PARTICIPANT;
        ep = rl->findEndpoint(key);
    }
    if (ep == NULL) {
        ep = rl->addEndpoint(key);
        if (ep == NULL) {
            takeBack();
            return -1;
        }
        // Not to a reader of this process: its one shared-memory receive
        // thread, held up taking this writer's lock for an ACKNACK, could
        // never drain a ring this writer waits on under that lock.
        ep->enableShmem = data->m_rtpsReaderInfo.m_useShmem && !SameProcess(dw->guid, rd->guid);
        // enableShmem has to be set before this call, because it decides which locators are used.
        // A shared participant endpoint that already exists skips this whole block and keeps the
        // records made for its first reader.
        AddUnicastRecords(dw, ep, data);
        // A reader reached by unicast gets each sample once: its multicast
        // groups only serve a reader without unicast, or a writer told to
        // use multicast.
        if (ep->sendInfos.empty() || WriterAsksForMulticast(dw)) {
            AddMulticastGroups(dw, ep, data);
        }
    }
    rd->epRef = ep;
    // From here the reader counts as a user of the endpoint, and ReleaseReader can give that
    // reference back.
    ++ep->refCount;
    if (dw->isUserForward && !JoinAddrGroup(dw, rd)) {
        ReleaseReader(dw, rd, !bestEffort, NULL, 1354, 1355);
        ReadersMap::iterator m = map.find(rd->guid);
        if (m != map.end()) map.erase(m);
        return -1;
    }
    if (!bestEffort) {
        // The counter goes up before sending, since an RTPS reader ignores a heartbeat whose count
        // it has already seen. The heartbeat tells a new reliable reader which samples it can ask
        // for.
        ++dw->statistic.hbInfo.hbCounter;
        DataWriterSendHeartbeat(dw, rd, false, false);
    }
    dw->publicationMatchedStatus.last_subscription_handle = HandleOf(rd->guid);
    RecomputeRemoteReaderId(dw);
    if (dw->isUserForward) {
        // DataWriterMatchReader already holds this lock, so the mutex has to allow the same thread
        // to take it again. Each acquire needs its own release, including on the failing path.
        QNThreadMutexAcquire(dw->pubRscLock);
        ReaderMap::iterator it = dw->sendInfoDst.find(rd->guid.m_prefix);
        if (it == dw->sendInfoDst.end()) {
            void* mem = QNMalloc(dw->memPool, sizeof(ReaderSet));
            if (mem == NULL) {
                QNThreadMutexRelease(dw->pubRscLock);
                DW_LOG(QNLOG_ERROR, "alloc memory failed.");
                if (dw->remoteReaders != NULL) {
                    // The reader is already in the map, the endpoint and the address group, so all
                    // of that is undone, without an acknowledgement. remoteReaderId was computed
                    // with this reader counted and has to be computed again after the erase.
                    ReleaseReader(dw, rd, !bestEffort, NULL, 1354, 1355);
                    ReadersMap::iterator m = map.find(rd->guid);
                    if (m != map.end()) map.erase(m);
                    RecomputeRemoteReaderId(dw);
                }
                return -1;
            }
            // The first reader of a participant creates the set for its prefix; later ones only
            // add their GUID. LeaveSendInfoDst frees it with the last reader.
            dw->sendInfoDst[rd->guid.m_prefix] = new (mem) ReaderSet();
            it = dw->sendInfoDst.find(rd->guid.m_prefix);
        }
        it->second->insert(rd->guid);
        QNThreadMutexRelease(dw->pubRscLock);
    }
    // Raised last, when nothing can fail any more, so a match is never announced and then taken
    // back.
    MatchedChanged(dw, rd->guid, 1);
    return 0;
}

// Returns 0 if the reader is matched now or was already, 1 if the partitions differ and 2 if a QoS
// mismatch could not be recorded. Negative results are -1 for a NULL argument, -2 for a writer
// that is not enabled, -6 without memory, -8 for a failed insertion, or the code of the QoS check.
// Every path after the lock is taken must release it by hand.
QNDDS_TEST_SEAM QN_INT32 DataWriterMatchReader(DataWriterImpl* dw, const GUID_t* readerGuid,
                                                     const DiscoveredReaderData* rd)
{
    // Weak: discovery's own tests record the matches they ask for here.
    if (dw == NULL || readerGuid == NULL || rd == NULL) {
        return -1;
    }
    DW_DEBUG(dw, 1330, "Matching new reader %s.", GuidToString(readerGuid));
    // Its listener is called once the publisher lock is let go (by the
    // caller's scope when the caller defers already).
    ListenerCallScope calls(ParticipantOf(dw));
    QNThreadMutexAcquire(dw->pubRscLock);
    if (dw->entity.m_enabled != ENABLED || dw->remoteReaders == NULL) {
        QNThreadMutexRelease(dw->pubRscLock);
        DW_LOG(QNLOG_WARNING, "Match Reader failed: DataWriter not enabled in DataWriter %s of Topic %s.",
               GuidToString(&dw->guid), DataWriterTopicName(dw));
        return -2;
    }
    // Partitions are compared before QoS, so a reader in another partition raises no
    // incompatible-QoS status.
    if (PartitionMatch(&dw->factory->qos.partition.name, &rd->m_dcpsSubData.partition.name) != 0) {
        QNThreadMutexRelease(dw->pubRscLock);
        DW_DEBUG(dw, 1334, "Match Reader failed: not in same partition in DataWriter %s of Topic %s.",
                 GuidToString(&dw->guid), DataWriterTopicName(dw));
        return 1;
    }
    const QN_INT32 c = DataWriterQosCompatibleCheck(dw, rd);
    if (c == 1) {
        QNThreadMutexRelease(dw->pubRscLock);
        DW_LOG(QNLOG_WARNING, "Match Reader failed: QoS incompatible & failed to info status  in DataWriter %s of Topic %s.",
               GuidToString(&dw->guid), DataWriterTopicName(dw));
        return 2;
    }
    if (c < 0) {
        QNThreadMutexRelease(dw->pubRscLock);
        return c;
    }
    RemoteReaderList* rl = dw->remoteReaders;
    ReadersMap& map = IsBestEffort(rd) ? rl->besteffortReaders : rl->reliableReaders;
    // A repeated announcement of a known reader succeeds without a second record or a second
    // status change.
    if (map.find(*readerGuid) != map.end()) {
        QNThreadMutexRelease(dw->pubRscLock);
        return 0;
    }
    void* mem = QNMalloc(dw->memPool, sizeof(ReaderInfo));
    if (mem == NULL) {
        QNThreadMutexRelease(dw->pubRscLock);
        DW_LOG(QNLOG_WARNING, "Match Reader failed: failed to alloc memory for ReaderInformation  in DataWriter %s of Topic %s.",
               GuidToString(&dw->guid), DataWriterTopicName(dw));
        return -6;
    }
    ReaderInfo* info = new (mem) ReaderInfo();
    info->guid = *readerGuid;
    // Only the pointer is kept, so the discovered data must live as long as this record or until
    // an update replaces it.
    info->rdData = rd;
    // The reader starts with the writer's piggyback interval and a full countdown, so its
    // heartbeats are counted from its own match.
    info->hbInfo.piggybackHBSamples = dw->statistic.hbInfo.piggybackHBSamples;
    info->hbInfo.nextPiggybackHBSamplesLeft = dw->statistic.hbInfo.piggybackHBSamples;
    info->hbInfo.periodicHbCounter = dw->statistic.hbInfo.periodicHbCounter;
    if (DataWriterInsertNewReader(dw, info) != 0) {
        // Every failed insertion has taken the reader out of the records again.
        FreeReader(dw, info);
        QNThreadMutexRelease(dw->pubRscLock);
        DW_LOG(QNLOG_WARNING, "Match Reader failed: failed to insert ReaderInfo in DataWriter %s of Topic %s.",
               GuidToString(&dw->guid), DataWriterTopicName(dw));
        return -8;
    }
    DW_DEBUG(dw, 1335, "New reader %s has been matched and ready for communication.", GuidToString(readerGuid));
    QNThreadMutexRelease(dw->pubRscLock);
    return 0;
}

// A NULL GUID unmatches all readers. Returns 0 when done, -1 if the writer is not ready and -2 if
// the named reader is in neither map.
QNDDS_TEST_SEAM QN_INT32 DataWriterDismatchReader(DataWriterImpl* dw, const GUID_t* readerGuid)
{
    if (dw == NULL || dw->entity.m_enabled != ENABLED || dw->sampleManager == NULL || dw->remoteReaders == NULL) {
        return -1;
    }
    ListenerCallScope calls(ParticipantOf(dw));
    QNThreadMutexAcquire(dw->pubRscLock);
    DW_DEBUG(dw, 1350, "Dismatching reader %s.", readerGuid != NULL ? GuidToString(readerGuid) : "");
    RemoteReaderList* rl = dw->remoteReaders;
    AckNack ack;
    // Built once for all readers that leave in this call; ReleaseReader puts in each one's id and
    // count.
    FinalAckNack(dw, ack);
    if (readerGuid != NULL) {
        bool reliable = false;
        ReadersMap::iterator it = rl->besteffortReaders.find(*readerGuid);
        if (it == rl->besteffortReaders.end()) {
            it = rl->reliableReaders.find(*readerGuid);
            reliable = it != rl->reliableReaders.end();
            if (!reliable) {
                QNThreadMutexRelease(dw->pubRscLock);
                DW_LOG(QNLOG_WARNING, "Dismatch Reader failed: Reader %s not found in DataWriter %s of Topic %s.",
                       GuidToString(readerGuid), GuidToString2(&dw->guid), DataWriterTopicName(dw));
                return -2;
            }
        }
        ReaderInfo* rd = it->second;
        ReleaseReader(dw, rd, reliable, &ack, 1351, 1352);
        // The GUID is copied because the record is freed before the status change that needs it.
        const GUID_t g = rd->guid;
        FreeReader(dw, rd);
        (reliable ? rl->reliableReaders : rl->besteffortReaders).erase(it);
        if (reliable) {
            SetNoHistoryWhenNoReliable(dw);
        }
        MatchedChanged(dw, g, -1);
    } else {
        // All groups go at once here, so no reader has to search for its own. Shared-memory links
        // are left alone and go with their endpoints.
        if (dw->isUserForward) {
            for (RemoteReaderList::AddrsList::iterator a = rl->addrsList.begin(); a != rl->addrsList.end(); ++a) {
                a->endpointPtrsList.clear();
                FreeAddrCopies(*a);
                a->validAddrIdx = 0;
            }
            rl->addrsList.clear();
        }
        const bool userForward = dw->isUserForward;
        // The address groups and participant sets are gone already.
        dw->isUserForward = QN_FALSE;
        // Best-effort readers go first, then reliable ones, which also get the final
        // acknowledgement. Entries are set to NULL and the map cleared after the loop, so the
        // iterator stays valid throughout.
        for (int pass = 0; pass < 2; ++pass) {
            const bool reliable = pass == 1;
            ReadersMap& map = reliable ? rl->reliableReaders : rl->besteffortReaders;
            for (ReadersMap::iterator it = map.begin(); it != map.end(); ++it) {
                ReaderInfo* rd = it->second;
                ReleaseReader(dw, rd, reliable, &ack, reliable ? 1357 : 1354, reliable ? 1358 : 1355);
                const GUID_t g = rd->guid;
                FreeReader(dw, rd);
                it->second = NULL;
                MatchedChanged(dw, g, -1);
            }
            map.clear();
        }
        dw->isUserForward = userForward;
        // Uses the saved flag. ReleaseReader skipped the participant sets while the flag was off,
        // so they are destroyed and returned to the pool together here.
        if (userForward) {
            for (ReaderMap::iterator it = dw->sendInfoDst.begin(); it != dw->sendInfoDst.end(); it++) {
                it->second->~ReaderSet();
                QNDealloc(dw->memPool, it->second);
            }
            dw->sendInfoDst.clear();
        }
        SetNoHistoryWhenNoReliable(dw);
    }
    RecomputeRemoteReaderId(dw);
    DW_DEBUG(dw, 1361, "Dismatch reader %s done.", readerGuid != NULL ? GuidToString(readerGuid) : "");
    QNThreadMutexRelease(dw->pubRscLock);
    return 0;
}

// Returns 0 if the reader is matched with the new data, 1 if it was unmatched for QoS and 2 if for
// partition. -21 and -22 stand for missing arguments and a writer that is not enabled; a reader
// not yet recorded gives the result of DataWriterMatchReader.
QNDDS_TEST_SEAM QN_INT32 DataWriterImplUpdateReaderQos(DataWriterImpl* dw, const GUID_t* readerGuid,
                                                             const DiscoveredReaderData* rd)
{
    if (dw == NULL || readerGuid == NULL || rd == NULL) {
        DW_LOG(QNLOG_WARNING, "Update Reader QoS failed: incomplete parameters.");
        return -21;
    }
    ListenerCallScope calls(ParticipantOf(dw));
    QNThreadMutexAcquire(dw->pubRscLock);
    DW_DEBUG(dw, 1370, "Updating reader %s QoS.", GuidToString(readerGuid));
    if (dw->entity.m_enabled != ENABLED || dw->remoteReaders == NULL) {
        QNThreadMutexRelease(dw->pubRscLock);
        DW_LOG(QNLOG_WARNING, "Update Reader QoS failed: DataWriter %s of Topic %s not enabled.",
               GuidToString(&dw->guid), DataWriterTopicName(dw));
        return -22;
    }
    RemoteReaderList* rl = dw->remoteReaders;
    ReadersMap& map = IsBestEffort(rd) ? rl->besteffortReaders : rl->reliableReaders;
    ReadersMap::iterator it = map.find(*readerGuid);
    QN_INT32 r = 0;
    if (it == map.end()) {
        // An update can make a reader fit that was refused before, so an unknown reader goes
        // through the full match. The call takes the lock again inside this one, and its listener
        // calls wait for the outer scope.
        r = DataWriterMatchReader(dw, readerGuid, rd);
        if (r != 0) {
            DW_LOG(QNLOG_WARNING, "Update Reader %s QoS failed: failed to match with DataWriter %s of Topic %s.",
                   GuidToString(readerGuid), GuidToString2(&dw->guid), DataWriterTopicName(dw));
        }
    } else if (DataWriterQosCompatibleCheck(dw, rd) < 0) {
        // The unmatch erases the map entry, so the iterator must not be used after this.
        DataWriterDismatchReader(dw, readerGuid);
        DW_LOG(QNLOG_WARNING, "Update Reader %s QoS failed: incompatible QoS with DataWriter %s of Topic %s.",
               GuidToString(readerGuid), GuidToString2(&dw->guid), DataWriterTopicName(dw));
        r = 1;
    } else if (PartitionMatch(&dw->factory->qos.partition.name, &rd->m_dcpsSubData.partition.name) != 0) {
        DataWriterDismatchReader(dw, readerGuid);
        DW_LOG(QNLOG_WARNING, "Update Reader %s QoS failed: not in same partition with DataWriter %s of Topic %s.",
               GuidToString(readerGuid), GuidToString2(&dw->guid), DataWriterTopicName(dw));
        r = 2;
    } else {
        // Just the data pointer changes. Endpoint, send records and acknowledged position stay as
        // they were set at the match.
        it->second->rdData = rd;
        DW_DEBUG(dw, 1371, "Reader %s QoS updated.", GuidToString(readerGuid));
    }
    QNThreadMutexRelease(dw->pubRscLock);
    return r;
}
