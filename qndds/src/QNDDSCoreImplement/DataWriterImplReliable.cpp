// The writer's side of reliability: heartbeats (periodic, fast, in answer and
// piggybacked), the handling of ACKNACK and NACK_FRAG with their resends and
// GAPs, and the clock-offset answer. Everything runs with pubRscLock held.
#include <string.h>

#include <new>

#include "DataWriterImplLog.h"
#include "DataWriterImplWire.h"
#include "DiscoveredReaderData.h"
#include "PublisherImpl.h"
#include "QNDDSEntitySeams.h"
#include "RemoteReaderList.h"
#include "SampleManager.h"
#include "SubmessageHeader.h"

namespace {

using dwwire::Put16;
using dwwire::Put32;

const QN_UINT8 FLAG_E = 0x01;
const QN_UINT8 FLAG_FINAL = 0x02;
const QN_UINT8 FLAG_LIVELINESS = 0x04;
const QN_UINT8 ACKNACK_FLAG_TIME_PROBE = 0x08;

// The high word goes first in either byte order; swap only turns the bytes within each 32-bit
// half. Number 5 is written as high 0 and then low 5.
void PutSeq(QN_UINT8* at, const QNSequenceNumber& sn, bool swap)
{
    Put32(at, (QN_UINT32)sn.high(), swap);
    Put32(at + 4, sn.low(), swap);
}

/* A prepared header of a big-endian writer: E clear, length in its order. */
void HeaderToBigEndian(WriterSampleEx::SubmsgHeaderLocator& loc)
{
    *loc.flagsLoc &= (QN_UINT8)~FLAG_E;
    QN_UINT16 v;
    // The length is copied out and back with memcpy because its place inside the submessage bytes
    // need not be aligned for a 16-bit access.
    memcpy(&v, loc.octetsToNextSubmsgLoc, 2);
    v = SwitchEndian16(v);
    memcpy(loc.octetsToNextSubmsgLoc, &v, 2);
}

// The whole flags byte is replaced, not merged. The byte order must therefore be passed on each
// call, or a reused record of a little-endian writer would lose its E flag.
void SetFlags(WriterSampleEx::SubmsgHeaderLocator& loc, bool littleEndian, bool final, bool liveliness)
{
    *loc.flagsLoc = (QN_UINT8)((littleEndian ? FLAG_E : 0) | (final ? FLAG_FINAL : 0) | (liveliness ? FLAG_LIVELINESS : 0));
}

// Clears what the previous use left behind. With validSendBufsNum back at 1 only the RTPS header
// counts, so entries of an earlier send, such as an INFO_DST, are ignored until the builder
// appends its own.
void ResetControlRecord(WriterSampleEx* r, const QNNetBuf& rtpsHeader)
{
    r->sampleContent = 0;
    r->sampleState = SAMPLESTATE_UNSENT;
    r->sentInfoCount = 0;
    r->infoSent = false;
    r->threadIndex = 0;
    r->unionSample = NULL;
    r->unionSampleNum = 0;
    r->extraSendBuf = NULL;
    r->infoDstPtr = NULL;
    r->sendBuf[0] = rtpsHeader;
    r->validSendBufsNum = 1;
}

/* A spare record of the list, or a new one from the writer's pool whose
 * writer id and byte order are set once (parts names its submessage bytes
 * and header); its list restarts with the RTPS header. */
template <class Rec, class List, class Parts>
Rec* TakeControlRecord(List& list, const DataWriterImpl* dw, const QNNetBuf& rtpsHeader, Parts parts)
{
    Rec* r = NULL;
    if (list.size() != 0) {
        r = list.front();
        list.pop_front();
    } else {
        // Allocation happens only when the spare list is empty. NULL is passed on to the builders,
        // which log it and give up on the message.
        void* mem = QNMalloc(dw->memPool, sizeof(Rec));
        if (mem == NULL) {
            return NULL;
        }
        r = new (mem) Rec();
        QN_UINT8* submsg = NULL;
        WriterSampleEx::SubmsgHeaderLocator* header = NULL;
        parts(r, submsg, header);
        // The writer id sits at offset 8, behind the 4-byte submessage header and the 4-byte
        // reader id. It never changes for this writer, so a spare record taken later still carries
        // it.
        memcpy(submsg + 8, &dw->guid.m_entityId, 4);
        if (!dw->statistic.littleEndian) {
            HeaderToBigEndian(*header);
            WriterSampleEx::SetupSampleBigEndian(r);
        }
    }
    // Runs for spare and new records alike, so a builder can rely on slot 0 holding the RTPS
    // header and on the next free slot being 1.
    ResetControlRecord(r, rtpsHeader);
    return r;
}

/* Appends the record's INFO_DST with that prefix. */
void AppendInfoDst(WriterSampleEx* r, const GuidPrefix_t& prefix)
{
    // The entry takes the next free slot, so this has to be called before the submessage is
    // appended: an INFO_DST applies to the submessages that follow it in the message.
    r->sendBuf[r->validSendBufsNum] = r->infoDst;
    r->infoDstPtr = &r->sendBuf[r->validSendBufsNum];
    ++r->validSendBufsNum;
    memcpy(r->infoDstLoc.dstLoc, &prefix, 12);
    r->sampleContent |= SUBMSG_INFODST;
}

/* The reader id of a heartbeat, with the INFO_DST its destination needs. */
EntityId_t AddressHeartbeat(const DataWriterImpl* dw, WriterSampleEx* hb, const ReaderInfo* rd)
{
    // With a reader, the INFO_DST prefix and the returned entity id name exactly that reader.
    // Without one, the unknown entity id addresses the writer's matched readers, and a
    // user-forwarding writer also puts the unknown prefix in front.
    if (rd != NULL) {
        AppendInfoDst(hb, rd->guid.m_prefix);
        return rd->guid.m_entityId;
    }
    if (dw->isUserForward) {
        AppendInfoDst(hb, GUIDPREFIX_UNKNOWN_VALUE);
    }
    return ENTITYID_UNKNOWN;
}

// A reader whose discovery data is absent counts as volatile, so it is treated as one that is owed
// no earlier history.
bool IsVolatile(const ReaderInfo* rd)
{
    return rd->rdData == NULL || rd->rdData->m_dcpsSubData.durability.kind == DDS_VOLATILE_DURABILITY_QOS;
}

// Bit 0 is the most significant bit of the first word, as in the RTPS number sets. For i = 33 the
// word is 33 / 32 = 1 and the mask is 0x80000000 >> 1 = 0x40000000. The caller must keep i within
// the bitmap, as nothing is checked here.
bool BitSet(const QN_UINT32* bitmap, QN_UINT32 i)
{
    return (bitmap[i / 32] & (0x80000000u >> (i % 32))) != 0;
}

// The offset is signed: callers pass 1 for the number after, and -1 for the last number below an
// acknowledgement mark.
QNSequenceNumber Plus(const QNSequenceNumber& sn, QN_INT64 d)
{
    return QNSequenceNumber(sn.qpart + d);
}

// Looks only among the reliable readers. A reader matched in another way gives NULL just like an
// unknown one, and its feedback is then refused.
ReaderInfo* FindReliable(DataWriterImpl* dw, const GUID_t& g)
{
    RemoteReaderList* rl = dw->remoteReaders;
    if (rl == NULL) {
        return NULL;
    }
    ReadersMap::iterator it = rl->reliableReaders.find(g);
    return it == rl->reliableReaders.end() ? NULL : it->second;
}

void EnterFastMode(DataWriterImpl* dw, unsigned debugNo)
{
    WriterInfo& st = dw->statistic;
    // The timer is touched only on the change into fast mode. Later requests that arrive while the
    // mode is on leave the running period alone.
    if (st.fastHbMode) {
        return;
    }
    DW_DEBUG(dw, debugNo, "Enter fast heartbeat mode, heartbeat duration is set to %llu ms.",
             (unsigned long long)st.fastHbPeriod);
    if (dw->generalTimer != NULL && dw->heartbeatTimerEvent != NULL) {
        dw->generalTimer->resetEventDuration(dw->heartbeatTimerEvent, st.fastHbPeriod);
    }
    st.fastHbMode = true;
}

void LeaveFastMode(DataWriterImpl* dw)
{
    WriterInfo& st = dw->statistic;
    if (!st.fastHbMode) {
        return;
    }
    DW_DEBUG(dw, 1294, "Exist fast heartbeat mode, heartbeat duration is set to %llu ms.",
             (unsigned long long)st.hbPeriod);
    // The sample manager has the last word: while it still needs fast heartbeats the flag stays
    // set and the timer keeps the short period, even though this reader has nothing outstanding.
    st.fastHbMode = dw->sampleManager->needFastHb();
    if (!st.fastHbMode && dw->generalTimer != NULL && dw->heartbeatTimerEvent != NULL) {
        dw->generalTimer->resetEventDuration(dw->heartbeatTimerEvent, st.hbPeriod);
    }
}

/* Sends one history record again to one reader, addressed to it. */
QN_INT32 Resend(DataWriterImpl* dw, ReaderInfo* rd, WriterSampleEx* r)
{
    // The history record is shared by all readers, so its destination prefix and reader id are
    // overwritten for this one before each send. Sending first would address the copy to whichever
    // reader was served before.
    SampleManager::setupInfoDst(r, rd->guid.m_prefix);
    WriterSampleDataContainer* d = static_cast<WriterSampleDataContainer*>(r);
    // Not each record has a place for a reader id; where the locator is NULL, the INFO_DST prefix
    // alone is set.
    if (d->dataLoc.dataHeaderLoc.readerIdLoc != NULL) {
        memcpy(d->dataLoc.dataHeaderLoc.readerIdLoc, &rd->guid.m_entityId, 4);
    }
    r->infoSent = true;
    return DataWriterSendMsg(dw, SENDDATA_NACKDATA, r, rd->epRef);
}

/* A sample whose earlier send still waits on the send path for its completion. */
bool InFlight(const WriterSampleEx* s)
{
    return s->sentInfoCount != 0;
}

/* Repairs wait while the writer's queue for its send-lock holder is all but
 * full, or while the send queue they would join still holds a whole
 * request's worth: a burst of NACKs then cannot flood the socket, and what
 * is left is asked for again after the heartbeat queued behind them. */
bool Backlogged(const DataWriterImpl* dw, const WriterSampleEx* r)
{
    if (DataWriterSendQueueFull(dw)) {
        return true;
    }
    const PublisherImpl* pub = dw->factory;
    // Index 0 means that the record does not go through an asynchronous send thread, so there is
    // no thread queue to measure.
    if (r->threadIndex == 0 || pub == NULL || pub->asyncSendThread == NULL || pub->asyncThreadCount == 0) {
        return false;
    }
    // Indexes beyond the number of threads wrap around: with 4 threads, index 5 selects thread 1.
    AsyncPublishThread* t = pub->asyncSendThread[r->threadIndex % pub->asyncThreadCount];
    return t != NULL && t->waiting() >= SEQUENCENUMBERSET_MAX_BITS;
}

// The range is half open: from 4 to 7 tells the reader that 4, 5 and 6 will not come, while 7 is
// still to be dealt with. Calling it with no open gap does nothing, so the walks can call it
// before each record they keep.
void SendPendingGap(DataWriterImpl* dw, ReaderInfo* rd, bool& open, const QNSequenceNumber& from,
                    const QNSequenceNumber& to)
{
    if (!open) {
        return;
    }
    // Closed before the send, so a failed GAP is logged and not repeated within this request. The
    // reader still lacks those numbers and can ask for them again.
    open = false;
    const QN_INT32 r = DataWriterSendGap(dw, rd, from, to);
    if (r != 0) {
        DW_LOG(QNLOG_ERROR, "Info ACKNACK failed: failed to send GAP(%d) in DataWriter %s of Topic %s.", (int)r,
               GuidToString(&dw->guid), DataWriterTopicName(dw));
    }
}

/* The reader's acknowledgement entry moves to a new mark. */
void MoveMark(RemoteReaderList* rl, ReaderMinSeqNumSet::iterator entry, ReaderInfo* rd, const QNSequenceNumber& mark)
{
    // The set is ordered by mark and its key holds the mark, so the old entry must leave before
    // ackedSN changes. Both have to end up equal, because the next ACKNACK finds the entry through
    // ackedSN and stops with an inconsistency error otherwise. The iterator passed in is invalid
    // afterwards.
    rl->ackedSeqNums.erase(entry);
    rd->ackedSN = mark;
    rl->ackedSeqNums.insert(DataReaderMinSeqNum(rd, mark));
}

}  // namespace

/* ---- records ---- */

WriterSubmsgHb* SampleManager::newHb(ReaderInfo* rd, bool final, bool liveliness)
{
    DW_DEBUG(m_dw, 790, "Trying to create new heartbeat sample.");
    WriterSubmsgHb* hb = TakeControlRecord<WriterSubmsgHb>(
        m_hbSamples, m_dw, rtpsHeader, [](WriterSubmsgHb* r, QN_UINT8*& b, WriterSampleEx::SubmsgHeaderLocator*& h) {
            b = r->hbBuf;
            h = &r->hbLoc.headerLoc;
        });
    if (hb == NULL) {
        DW_LOG(QNLOG_WARNING,
               "Failed to construct Heartbeat message: alloc space for heartbeat sample failed in DataWriter %s of topic %s.",
               GuidToString(&m_dw->guid), DataWriterTopicName(m_dw));
        return NULL;
    }
    const bool le = m_dw->statistic.littleEndian;
    // The range starts at 1 unless the history holds a record, in which case it starts at the
    // oldest one kept.
    QNSequenceNumber first(1);
    const RemoteReaderList* rl = m_dw->remoteReaders;
    if (m_historyCache.num != 0 && m_historyCache.header.next != NULL) {
        first = m_historyCache.header.next->sn;
        if (rd != NULL) {
            // A volatile reader is offered nothing below its own mark. With the oldest record at 3
            // and a mark of 8 the heartbeat starts at 8, otherwise the reader could request
            // samples from before its match.
            if (IsVolatile(rd) && first < rd->ackedSN) {
                first = rd->ackedSN;
            }
        } else if (m_dw->statistic.noHistoryCache && rl != NULL && rl->ackedSeqNums.size() != 0 &&
                   first < rl->ackedSeqNums.begin()->seqNum) {
            first = rl->ackedSeqNums.begin()->seqNum;
        }
    }
    const EntityId_t readerId = AddressHeartbeat(m_dw, hb, rd);
    memcpy(hb->hbLoc.readerIdLoc, &readerId, 4);
    SetFlags(hb->hbLoc.headerLoc, le, final, liveliness);
    // Only a heartbeat for all readers is reported with true here; one addressed to a single
    // reader says nothing to the others.
    heartbeatBuilt(final, rd == NULL);
    PutSeq(hb->hbLoc.firstSnLoc, first, m_switchEndian);
    PutSeq(hb->hbLoc.lastSnLoc, m_curMaxSeqNum, m_switchEndian);
    Put32(hb->hbLoc.countLoc, m_hbCounter, m_switchEndian);
    DW_DEBUG(m_dw, 791, "New heartbeat(%u) from %d.%u to %d.%u.", m_hbCounter, first.high(), first.low(),
             m_curMaxSeqNum.high(), m_curMaxSeqNum.low());
    // The heartbeat goes in last, behind the INFO_DST that AddressHeartbeat may have added.
    hb->sendBuf[hb->validSendBufsNum++] = hb->hbNetBuf;
    // The counter is shared by plain and batch heartbeats and rises with each one built, even if
    // its send fails later. Readers can tell a new heartbeat from a repeated one by it.
    ++m_hbCounter;
    return hb;
}

WriterSubmsgHbBatch* SampleManager::newHbBatch(ReaderInfo* rd, bool final, bool liveliness)
{
    DW_DEBUG(m_dw, 810, "Trying to create new heartbeatbatch sample.");
    WriterSubmsgHbBatch* hb = TakeControlRecord<WriterSubmsgHbBatch>(
        m_hbBatchSamples, m_dw, rtpsHeader,
        [](WriterSubmsgHbBatch* r, QN_UINT8*& b, WriterSampleEx::SubmsgHeaderLocator*& h) {
            b = r->hbBatchBuf;
            h = &r->hbBatchLoc.headerLoc;
        });
    if (hb == NULL) {
        DW_LOG(QNLOG_WARNING,
               "Failed to construct HeartbeatBatch message: alloc space for HeartbeatBatch sample failed in DataWriter %s of topic %s.",
               GuidToString(&m_dw->guid), DataWriterTopicName(m_dw));
        return NULL;
    }
    const bool le = m_dw->statistic.littleEndian;
    const RemoteReaderList* rl = m_dw->remoteReaders;
    // The set is ordered by mark, so its first entry is the reader that is furthest behind.
    const ReaderInfo* lowest = rl != NULL && rl->ackedSeqNums.size() != 0 ? rl->ackedSeqNums.begin()->reader : NULL;
    QNSequenceNumber n = m_curMaxSeqNum;
    // n becomes the smaller of the newest number and the lowest mark. It can pull the announced
    // sample range down further below.
    if (lowest != NULL && lowest->ackedSN < n) {
        n = lowest->ackedSN;
    }
    QNSequenceNumber firstBatch, lastBatch, first, last;
    if (m_batchSamples.num != 0 && m_batchSamples.header.next != NULL) {
        firstBatch = m_batchSamples.header.next->sn;
        if (rd != NULL) {
            // A reader that is not volatile and has sent just its first ACKNACK is offered all
            // batches still kept. Others start at the batch they have acknowledged up to.
            if ((rd->ackNackCount != 1 || IsVolatile(rd)) && firstBatch < rd->ackedBatchSN) {
                firstBatch = rd->ackedBatchSN;
            }
        } else if (lowest != NULL && firstBatch < lowest->ackedBatchSN) {
            firstBatch = lowest->ackedBatchSN;
        }
        WriterSampleEx* bf = m_batchSamples.header.next;
        // Finds the oldest kept batch that is not below the announced start. The result is NULL
        // when the start lies beyond the newest batch.
        while (bf != NULL && bf->sn < firstBatch) {
            bf = bf->next;
        }
        const WriterSubmsgDataBatch* lb = static_cast<const WriterSubmsgDataBatch*>(m_batchSamples.header.prev);
        if (lb == getFirstUnsentBatchSample()) {
            // The open batch is announced once it has left: readers told of
            // it now would ask for samples on their way, and have them resent
            // one by one before the batch brings them again.
            lastBatch = QNSequenceNumber(lb->sn.qpart - 1);
            // If the open batch is number 7 and begins with sample 31, the heartbeat ends at batch
            // 6 and sample 30.
            last = QNSequenceNumber(lb->firstSn.qpart - 1);
        } else {
            lastBatch = lb->sn;
            last = lb->lastSn;
        }
        const WriterSubmsgDataBatch* b = static_cast<const WriterSubmsgDataBatch*>(bf);
        first = b != NULL && b->firstSample != NULL ? b->firstSample->sn : m_curMaxSeqNum;
        // The sample range may begin below the first announced batch: with that batch starting at
        // 25 and the slowest reader's mark at 20, first becomes 20.
        if (n < first) {
            first = n;
        }
        // Nothing announced is first = last + 1, never more.
        if (last.qpart + 1 < first.qpart) {
            first = QNSequenceNumber(last.qpart + 1);
        }
        if (lastBatch.qpart + 1 < firstBatch.qpart) {
            firstBatch = QNSequenceNumber(lastBatch.qpart + 1);
        }
    }
    const EntityId_t readerId = AddressHeartbeat(m_dw, hb, rd);
    memcpy(hb->hbBatchLoc.readerIdLoc, &readerId, 4);
    SetFlags(hb->hbBatchLoc.headerLoc, le, final, liveliness);
    // It may announce less than the newest sample: it covers no wait.
    heartbeatBuilt(final, false);
    PutSeq(hb->hbBatchLoc.firstBatchSnLoc, firstBatch, m_switchEndian);
    PutSeq(hb->hbBatchLoc.lastBatchSnLoc, lastBatch, m_switchEndian);
    PutSeq(hb->hbBatchLoc.firstSnLoc, first, m_switchEndian);
    PutSeq(hb->hbBatchLoc.lastSnLoc, last, m_switchEndian);
    Put32(hb->hbBatchLoc.countLoc, m_hbCounter, m_switchEndian);
    DW_DEBUG(m_dw, 811, "New heartbeatbatch(%u) from %d.%u to %d.%u, sample sn from %d.%u to %d.%u.", m_hbCounter,
             firstBatch.high(), firstBatch.low(), lastBatch.high(), lastBatch.low(), first.high(), first.low(),
             last.high(), last.low());
    hb->sendBuf[hb->validSendBufsNum++] = hb->hbBatchNetBuf;
    ++m_hbCounter;
    return hb;
}

WriterSubmsgGap* SampleManager::newGap()
{
    DW_DEBUG(m_dw, 830, "Trying to create new gap sample.");
    WriterSubmsgGap* gap = TakeControlRecord<WriterSubmsgGap>(
        m_gapSamples, m_dw, rtpsHeader, [](WriterSubmsgGap* r, QN_UINT8*& b, WriterSampleEx::SubmsgHeaderLocator*& h) {
            b = r->gapBuf;
            h = &r->gapLoc.headerLoc;
        });
    if (gap == NULL) {
        DW_LOG(QNLOG_WARNING, "Failed to construct Heartbeat message: alloc space for heartbeat sample failed.");
        return NULL;
    }
    // A GAP is built for one reader, so the INFO_DST always has slot 1. Its prefix, the reader id
    // and the range are left for DataWriterSendGap to fill in; a reused record still holds those
    // of its last use.
    gap->sendBuf[1] = gap->infoDst;
    gap->infoDstPtr = &gap->sendBuf[1];
    gap->sendBuf[2] = gap->gapNetBuf;
    gap->validSendBufsNum = 3;
    gap->sampleContent = SUBMSG_INFODST;
    // No single numbers are listed, so the range is given by the start and the list base alone.
    // Zero looks the same in either byte order and needs no swap.
    Put32(gap->gapLoc.gapListNumBitsLoc, 0, false);
    Put32(gap->gapLoc.gapListLoc, 0, false);
    // 28 bytes follow the header: reader id 4, writer id 4, gap start 8, list base 8 and bit count
    // 4. With a bit count of 0 no bitmap word belongs to the message.
    Put16(gap->gapLoc.headerLoc.octetsToNextSubmsgLoc, 28, m_switchEndian);
    return gap;
}

/* ---- sending ---- */

QN_INT32 DataWriterSendHeartbeat(DataWriterImpl* dw, ReaderInfo* rd, bool finalFlag, bool livelinessFlag)
{
    if (dw == NULL || dw->sampleManager == NULL) {
        return -3;
    }
    DW_DEBUG(dw, 1270, "Sending heartbeat to reader %s.", rd != NULL ? GuidToString(&rd->guid) : "NULL");
    WriterInfo& st = dw->statistic;
    SampleManager* sm = dw->sampleManager;
    WriterSampleEx* rec = NULL;
    // Batching being enabled is not enough: while no batch is held, the plain heartbeat is sent,
    // because the batch form would have no batch range to announce.
    if (st.enableBatch && sm->m_batchSamples.num != 0) {
        rec = sm->newHbBatch(rd, finalFlag, livelinessFlag);
        if (rec == NULL) {
            DW_LOG(QNLOG_ERROR, "Send HEARTBEAT_BATCH failed: failed to construct heartbeat batch message.");
            return -4;
        }
        QNMsgStatisticsInfoCountSend(&st.msgInfo, RTPS_MSG_HEARTBEAT_BATCH);
    } else {
        rec = sm->newHb(rd, finalFlag, livelinessFlag);
        if (rec == NULL) {
            DW_LOG(QNLOG_ERROR, "Send HEARTBEAT failed: failed to construct heartbeat message.");
            return -3;
        }
        QNMsgStatisticsInfoCountSend(&st.msgInfo, RTPS_MSG_HEARTBEAT);
    }
    rec->infoSent = true;
    // An asynchronous writer sends control messages by thread index 1, others by 0, overriding the
    // 0 set when the record was taken.
    rec->threadIndex = st.asyncWrite ? 1 : 0;
    const QN_INT32 r = DataWriterSendMsg(dw, SENDDATA_HB, rec, rd != NULL ? rd->epRef : NULL);
    // Whatever the send path reports, the caller sees -5; the original code is only in the log.
    // The earlier codes mean that nothing was sent because no record could be built or the writer
    // was incomplete.
    if (r != 0) {
        DW_LOG(QNLOG_ERROR, "Send HEARTBEAT failed: failed to send message(%d).", (int)r);
        return -5;
    }
    return 0;
}

// gapEnd is the first number that is not skipped, so a single sample 5 is given as 5 to 6. The
// reader must not be NULL, since its id, prefix and endpoint are read without a test.
QN_INT32 DataWriterSendGap(DataWriterImpl* dw, ReaderInfo* rd, const QNSequenceNumber& gapStart,
                           const QNSequenceNumber& gapEnd)
{
    DW_DEBUG(dw, 1150, "Sending gap from %lld to %lld to reader %s.", (long long)gapStart.qpart,
             (long long)gapEnd.qpart, GuidToString(&rd->guid));
    WriterInfo& st = dw->statistic;
    WriterSubmsgGap* gap = dw->sampleManager->newGap();
    if (gap == NULL) {
        DW_LOG(QNLOG_ERROR, "Create gap sample failed in DataWriter %s of Topic %s.", GuidToString(&dw->guid),
               DataWriterTopicName(dw));
        return -1;
    }
    memcpy(gap->infoDstLoc.dstLoc, &rd->guid.m_prefix, 12);
    memcpy(gap->gapLoc.readerIdLoc, &rd->guid.m_entityId, 4);
    PutSeq(gap->gapLoc.gapStartLoc, gapStart, st.switchEndian);
    // With an empty list, the base closes the range: everything from gapStart up to, but not
    // including, this number is declared irrelevant.
    PutSeq(gap->gapLoc.gapListBaseLoc, gapEnd, st.switchEndian);
    QNMsgStatisticsInfoCountSend(&st.msgInfo, RTPS_MSG_GAP);
    gap->infoSent = true;
    gap->threadIndex = st.asyncWrite ? 1 : 0;
    const QN_INT32 r = DataWriterSendMsg(dw, SENDDATA_GAP, gap, rd->epRef);
    if (r != 0) {
        DW_LOG(QNLOG_ERROR, "Send GAP failed(%d) in DataWriter %s of Topic %s.", (int)r, GuidToString(&dw->guid),
               DataWriterTopicName(dw));
    }
    return r;
}

QN_INT32 DataWriterSendGapToNoDstReader(DataWriterImpl* dw, ReaderInfo* dstRd)
{
    if (dw == NULL || dw->remoteReaders == NULL || dw->sampleManager == NULL) {
        return 0;
    }
    // The newest number given out is the sample meant for dstRd alone, so this has to run before
    // another number is taken. If it is 12, each other reliable reader gets a GAP from 12 to 13
    // and does not wait for a sample it will not receive.
    QNSequenceNumber s;
    dw->sampleManager->getCurMaxSn(s);
    ReadersMap& map = dw->remoteReaders->reliableReaders;
    for (ReadersMap::iterator it = map.begin(); it != map.end(); ++it) {
        ReaderInfo* rd = it->second;
        if (rd == dstRd) {
            continue;
        }
        // The first failure ends the round, and the readers after it in the map get no GAP from
        // this call.
        if (DataWriterSendGap(dw, rd, s, Plus(s, 1)) < 0) {
            DW_LOG(QNLOG_ERROR, " writer(%s) send gap to reader(%s) of Topic %s failed.", GuidToString(&dw->guid),
                   GuidToString2(&rd->guid), DataWriterTopicName(dw));
            return -1;
        }
    }
    return 0;
}

QN_INT32 DataWriterSendInfoNTP(DataWriterImpl* dw, const RTPSReceiver* receiver, ReaderInfo* rd)
{
    DW_DEBUG(dw, 1280, "Sending INFO_NTP to reader %s.", GuidToString(&rd->guid));
    RemoteDREndpoint* ep = rd->epRef;
    if (ep == NULL) {
        return 0;
    }
    InfoNTP ntp;
    InfoNTPInitial(&ntp, dw->statistic.littleEndian ? 1 : 0);
    // The answer returns the probe's own timestamp, the time it was received here and the time of
    // this reply. The last is taken just before serializing, so that it lies close to the actual
    // departure.
    ntp.m_value[0] = receiver->m_timestamp;
    ntp.m_value[1] = receiver->m_receivedTimeStamp;
    QNGetNowTime(&ntp.m_value[2]);
    QN_UINT8 bytes[INFONTP_MSG_SIZE];
    MessageBlock mb;
    if (!MessageBlockInit(&mb, (QN_INT8*)bytes, sizeof(bytes), NULL, false) || InfoNTPSerialize(&ntp, &mb) != 1) {
        return -5;
    }
    QNNetBuf list[2];
    list[0] = dw->sampleManager->rtpsHeader;
    list[1].content = (char*)bytes;
    list[1].length = INFONTP_MSG_SIZE;
    // Sent at once from this thread: the message lives on the stack.
    if (PublisherSend(dw->factory, dw, SENDDATA_INFO_NTP, list, 2, 0, &ep->sendInfos, ep->validSendInfoIdx, false, 0,
                      NULL) != 0) {
        // A failed send is first handed to the common failure handling. Only if that reports an
        // error too does the caller get -5.
        const QN_INT32 r = DataWriterProcSendFailed(dw, ep, __LINE__, __FUNCTION__);
        if (r != 0) {
            DW_LOG(QNLOG_ERROR, "Send INFO_NTP failed: failed to send message(%d).", (int)r);
            return -5;
        }
    }
    return 0;
}

/* ---- periodic heartbeats ---- */

int DataWriterInfoHeartbeat(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event)
{
    if (type == DELETING || event == NULL || event->param == NULL) {
        return 0;
    }
    // Once removed, the writer may be freed by the time the lock is had:
    // nothing of it is read before the removal is looked at.
    QNThreadMutex* lock = DataWriterEventLock(event);
    if (lock == NULL) {
        return 0;
    }
    DataWriterImpl* dw = (DataWriterImpl*)event->param;
    QNThreadMutexAcquire(lock);
    // The check is made only with the lock held, so a removal done under the same lock cannot slip
    // in between the check and the use of the writer.
    if (QNTimerEventRemoved(event)) {
        QNThreadMutexRelease(lock);
        return 0;
    }
    int result = 0;
    RemoteReaderList* rl = dw->remoteReaders;
    if (dw->entity.m_enabled != ENABLED || dw->sampleManager == NULL) {
        result = 1;
    } else if (rl != NULL && rl->ackedSeqNums.size() != 0) {
        QNSequenceNumber m;
        dw->sampleManager->getMaxSn(m);
        // Acknowledged records go back in steps, with ACKNACKs and writes:
        // a writer that wrote nothing for a whole period gives back the rest.
        HeartbeatInfo& h = dw->statistic.hbInfo;
        // If the newest number was 40 at the last tick and still is, nothing was written in
        // between and all acknowledged records are returned. The number is stored afterwards on
        // each tick, ready for the next comparison.
        if (m.qpart == h.lastTickMaxSn) {
            dw->sampleManager->returnAckedStep(SampleManager::RETURN_ALL);
        }
        h.lastTickMaxSn = m.qpart;
        // Every reader has everything: a fully acknowledged writer stays silent.
        if (m.qpart != 0 && !(m < rl->ackedSeqNums.begin()->seqNum)) {
            ++h.hbCounter;
            ++h.periodicHbCounter;
            // Every fifth tick asks, and every tick while acknowledgements are needed now.
            const bool final = h.periodicHbCounter % 5 != 0 && !dw->sampleManager->ackNeeded();
            // A stalled destination holds up this writer's heartbeats only,
            // not the publisher's other writers: they leave after the lock.
            DataWriterOpenSends(dw);
            for (ReadersMap::iterator it = rl->reliableReaders.begin(); it != rl->reliableReaders.end(); ++it) {
                ReaderInfo* rd = it->second;
                // Only readers that are behind are addressed; one whose mark is past the newest
                // number is skipped.
                if (!(m < rd->ackedSN)) {
                    DataWriterSendHeartbeat(dw, rd, final, false);
                }
            }
            DataWriterFlushSends(dw);
            // The writer's publisher was deleted while they were on the wire.
            if (dw->freeAfterSends && dw->sendsOnWire == 0) {
                // The writer may be gone after this call, so only the local lock and result are
                // used below.
                DataWriterImplCleanup(dw);
            }
        }
    }
    QNThreadMutexRelease(lock);
    return result;
}

/* ---- feedback from readers ---- */

namespace {

// Whoever opened the collecting of sends also flushes it, and only once, after the handler is
// done. A NULL writer is passed through untouched, since the handler has its own test for it.
template <class Handle>
QN_INT32 AnswerAfterLock(DataWriterImpl* dw, Handle handle)
{
    // Sends this thread opened already go with them, at the opener's flush.
    const bool mine = dw != NULL && !DataWriterSendsOpen(dw);
    if (mine) {
        DataWriterOpenSends(dw);
    }
    const QN_INT32 r = handle();
    if (mine) {
        DataWriterFlushSends(dw);
    }
    return r;
}

}  // namespace

QN_INT32 DataWriterReceiveAckNack(DataWriterImpl* dw, const GuidPrefix_t* readerPrefix, const RTPSReceiver* receiver,
                                  const AckNack* msg)
{
    // Capturing by reference is sound because the handler runs before this call returns; it is not
    // stored.
    return AnswerAfterLock(dw, [&] { return DataWriterInfoAckNack(dw, readerPrefix, receiver, msg); });
}

QN_INT32 DataWriterReceiveNackFrag(DataWriterImpl* dw, const GuidPrefix_t* readerPrefix, const NackFrag* msg,
                                   bool isLast)
{
    return AnswerAfterLock(dw, [&] { return DataWriterInfoNackFrag(dw, readerPrefix, msg, isLast); });
}

// The two feedback entries stay weak: the receive dispatch's own tests
// record the calls in their place.
QNDDS_TEST_SEAM QN_INT32 DataWriterInfoAckNack(DataWriterImpl* dw, const GuidPrefix_t* readerPrefix,
                                                     const RTPSReceiver* receiver, const AckNack* msg)
{
    // Works in this order: refuse bad or repeated messages, move the reader's mark, give back what
    // all have acknowledged, answer the requested numbers, then reply with a heartbeat and choose
    // its pace. It returns 0 when processed, 1 for an unknown reader, 2 for a duplicate and a
    // negative value for a message or state that cannot be used.
    if (dw == NULL || msg == NULL || readerPrefix == NULL) {
        DW_LOG(QNLOG_ERROR, "Info ACKNACK failed: incomplete parameter in DataWriter %s of Topic %s.",
               dw != NULL ? GuidToString(&dw->guid) : "null", dw != NULL ? DataWriterTopicName(dw) : "null");
        return -1;
    }
    WriterInfo& st = dw->statistic;
    QNMsgStatisticsInfo& mi = st.msgInfo;
    const bool batchAck = msg->m_header.m_msgKind == ACKNACK_BATCH;
    if (batchAck && !st.enableBatch) {
        QNMsgStatisticsInfoCountRecv(&mi, RTPS_MSG_INVALID);
        DW_LOG(QNLOG_ERROR, "Info ACKNACK(batch) failed: inconsistent state - batch not enable in DataWriter %s of Topic %s.",
               GuidToString(&dw->guid), DataWriterTopicName(dw));
        return -2;
    }
    GUID_t r;
    r.m_prefix = *readerPrefix;
    r.m_entityId = msg->m_readerId;
    // For a plain ACKNACK this is the first sample number the reader lacks; for the batch form it
    // counts batches instead.
    const QNSequenceNumber base(msg->m_readerSNState.m_base);
    DW_DEBUG(dw, 1290, "Processing acknack from reader %s, acked sn %lld.", GuidToString(&r), (long long)base.qpart);
    ReaderInfo* rd = FindReliable(dw, r);
    SampleManager* sm = dw->sampleManager;
    if (rd == NULL || sm == NULL) {
        QNMsgStatisticsInfoCountRecv(&mi, RTPS_MSG_INVALID);
        DW_LOG(QNLOG_WARNING, "Info ACKNACK failed: remote reader %s not found in DataWriter %s of Topic %s.",
               GuidToString(&r), GuidToString2(&dw->guid), DataWriterTopicName(dw));
        return 1;
    }
    const QN_UINT32 count = msg->m_count;
    // With 7 stored, 8 is taken while 7 and 5 are dropped as old. A count of 1 is always taken,
    // because a reader that restarted counts from the beginning and would otherwise be ignored
    // until it passed the old count.
    if (!(count > rd->ackNackCount || count == 1)) {
        QNMsgStatisticsInfoCountRecv(&mi, RTPS_MSG_INVALID);
        const GuidPrefix_t& p = r.m_prefix;
        const EntityId_t& e = r.m_entityId;
        DW_DEBUG(dw, 1297,
                 "Info ACKNACK failed: duplicate ACKNACK (received recently: %u received currently: %d) from reader %08x %08x %08x %02x%02x%02x%02x.",
                 rd->ackNackCount, (int)count, p.m_hostId, p.m_processId, p.m_participantId, e.entityKey[0], e.entityKey[1],
                 e.entityKey[2], e.entityKind);
        return 2;
    }
    if (count == 1) {
        // A restarted reader counts its NACK_FRAGs from the start again too.
        rd->fragNackCount = 0;
    }
    rd->ackNackCount = count;
    if ((msg->m_header.m_subMsgFlags & ACKNACK_FLAG_TIME_PROBE) != 0 && receiver != NULL) {
        DataWriterSendInfoNTP(dw, receiver, rd);
    }
    RemoteReaderList* rl = dw->remoteReaders;
    // The key is the pair of reader and mark, so the lookup succeeds only while ackedSN and the
    // set agree. MoveMark keeps them so.
    ReaderMinSeqNumSet::iterator entry = rl->ackedSeqNums.find(DataReaderMinSeqNum(rd, rd->ackedSN));
    if (entry == rl->ackedSeqNums.end()) {
        QNMsgStatisticsInfoCountRecv(&mi, RTPS_MSG_INVALID);
        DW_LOG(QNLOG_ERROR,
               "Info ACKNACK failed: inconsistent state detected: DataReader acked sequence number inconsistent.\nExpecting acked sn %lld in DataWriter %s of Topic %s.",
               (long long)rd->ackedSN.qpart, GuidToString(&dw->guid), DataWriterTopicName(dw));
        return -3;
    }
    // maxNackSeq is the highest sample requested and not yet seen to arrive. With 9 stored, a base
    // of 10 shows that it arrived and clears it, while a base of 9 leaves it outstanding.
    if (rd->maxNackSeq < base) {
        rd->maxNackSeq = QNSequenceNumber();
    }
    DW_DEBUG(dw, 1291, "Processing acknack from reader %s, last ack %lld, last nack %lld.", GuidToString(&r),
             (long long)rd->ackedSN.qpart, (long long)rd->maxNackSeq.qpart);
    QNMsgStatisticsInfoCountRecv(&mi, RTPS_MSG_ACKNACK);

    // A restarted reader may take the history again only when it keeps
    // history itself: a volatile one never gets what predates its match.
    const bool durable = dw->qos.durability.kind > DDS_VOLATILE_DURABILITY_QOS;
    // Normally a mark only moves forward. This is the one case where it may move back, so that a
    // restarted reader that keeps history can be sent old samples again.
    auto restartTakesHistory = [&] { return durable && count == 1 && !IsVolatile(rd); };
    QNSequenceNumber curMax;
    sm->getCurMaxSn(curMax);
    // The first number not given out yet, and so the highest mark a reader can have.
    const QNSequenceNumber top = Plus(curMax, 1);
    WriterSampleEx* batchCursor = NULL;
    if (batchAck) {
        // A base of 5 acknowledges the batches up to 4. If batch 4 is still kept and ends with
        // sample 40, the sample mark becomes 41, but never more than top.
        const QNSequenceNumber a = Plus(base, -1);
        WriterSampleEx* b = sm->m_batchSamples.header.next;
        while (b != NULL && b->sn < a) {
            b = b->next;
        }
        batchCursor = b;
        if (b != NULL && b->sn == a) {
            const QNSequenceNumber last = static_cast<WriterSubmsgDataBatch*>(b)->lastSn;
            if (rd->ackedSN < last || restartTakesHistory()) {
                QNSequenceNumber mark = Plus(last, 1);
                if (top < mark) {
                    mark = top;
                }
                MoveMark(rl, entry, rd, mark);
            }
            if (rd->ackedBatchSN < a) {
                rd->ackedBatchSN = Plus(last, 1);
            }
        }
    } else {
        QNSequenceNumber a = base;
        if (st.enableBatch) {
            WriterSampleEx* visited = NULL;
            // Finds the last batch that starts at or below the base. With batches starting at 1,
            // 11 and 21, a base of 15 stops at the second: the reader may still lack part of it,
            // so batch heartbeats must go on announcing it.
            for (WriterSampleEx* b = sm->m_batchSamples.header.next; b != NULL; b = b->next) {
                const WriterSubmsgDataBatch* db = static_cast<const WriterSubmsgDataBatch*>(b);
                if (db->firstSample != NULL && a < db->firstSample->sn) {
                    break;
                }
                visited = b;
            }
            // The base is the first number the reader lacks, batches or not:
            // one less would leave the last sample unacknowledged for ever.
            rd->ackedBatchSN = visited != NULL ? visited->sn : QNSequenceNumber();
        }
        // Nothing beyond what was written can be acknowledged.
        if (top < a) {
            a = top;
        }
        if (rd->ackedSN < a || restartTakesHistory()) {
            MoveMark(rl, entry, rd, a);
        }
    }
    // The highest number that all reliable readers have. Marks of 8, 11 and 14 give 7, so one slow
    // reader holds back the release for all of them.
    const QNSequenceNumber x = Plus(rl->ackedSeqNums.begin()->seqNum, -1);
    if (!sm->isAcked(x)) {
        // The receive thread holds the publisher's lock briefly: the
        // acknowledged records beyond a step go back from the writer.
        sm->sampleAcked(x, SampleManager::ACKED_RETURN_STEP);
    } else {
        sm->returnAckedStep(SampleManager::ACKED_RETURN_STEP);
    }

    QN_UINT32 numBits = msg->m_readerSNState.m_numBits;
    // The count comes from the message, and bits beyond the maximum would be read past the end of
    // the bitmap.
    if (numBits > SEQUENCENUMBERSET_MAX_BITS) {
        numBits = SEQUENCENUMBERSET_MAX_BITS;
    }
    // Numbers not given out yet are neither resent nor gapped: a GAP would
    // make the reader skip a sample still to be written.
    if (numBits != 0 && curMax < Plus(base, (QN_INT64)numBits - 1)) {
        numBits = curMax < base ? 0 : (QN_UINT32)(curMax.qpart - base.qpart + 1);
    }
    // Looks at the count as received, so a request that was cut to nothing above is still counted
    // as a NACK.
    if (msg->m_readerSNState.m_numBits != 0) {
        QNMsgStatisticsInfoCountRecv(&mi, RTPS_MSG_NACK);
    }
    const QN_UINT32* bits = msg->m_readerSNState.m_bitMap;
    bool repaired = false, paused = false;
    bool gapOpen = false;
    QNSequenceNumber gapFrom;
    if (batchAck) {
        for (QN_UINT32 i = 0; i < numBits && batchCursor != NULL; ++i) {
            const QNSequenceNumber s = Plus(base, i);
            const bool wanted = BitSet(bits, i);
            if (s < batchCursor->sn) {
                if (wanted && !gapOpen) {
                    gapOpen = true;
                    gapFrom = s;
                }
                continue;
            }
            SendPendingGap(dw, rd, gapOpen, gapFrom, s);
            if (wanted) {
                repaired = true;
                DW_DEBUG(dw, 1292, "Resend batch sample %lld to reader %s.", (long long)batchCursor->sn.qpart,
                         GuidToString(&r));
                SampleManager::setupInfoDst(batchCursor, r.m_prefix);
                QNMsgStatisticsInfoCountSend(&mi, RTPS_MSG_INFO_DST);
                QNMsgStatisticsInfoCountSend(&mi, RTPS_MSG_RESEND_DATA_BATCH);
                batchCursor->infoSent = true;
                const QN_INT32 res = DataWriterSendMsg(dw, SENDDATA_DATA, batchCursor, rd->epRef);
                if (res != 0) {
                    DW_LOG(QNLOG_WARNING, "Info ACKNACK failed: failed to send NACK reply(%d) in DataWriter %s of Topic %s.",
                           (int)res, GuidToString(&dw->guid), DataWriterTopicName(dw));
                }
            }
            batchCursor = batchCursor->next;
        }
        SendPendingGap(dw, rd, gapOpen, gapFrom, Plus(base, numBits));
    } else {
        QNSequenceNumber maxSn;
        sm->getMaxSn(maxSn);
        // A base beyond the newest sample asks for nothing that could be answered, so neither a
        // resend nor a GAP is attempted.
        if (numBits != 0 && !(maxSn < base)) {
            WriterSampleEx* c = sm->m_historyCache.header.next;
            while (c != NULL && c->sn < base) {
                c = c->next;
            }
            // Numbers and history are walked side by side, both rising. With base 5 and the next
            // kept records 7 and 8, numbers 5 and 6 open a gap, and reaching 7 sends it as 5 to 7
            // before 7 itself is looked at. Missing numbers join the gap even if their bit is
            // clear, which keeps it in one piece.
            for (QN_UINT32 i = 0; i < numBits; ++i) {
                const QNSequenceNumber s = Plus(base, i);
                // A sample written for one particular reader is treated as missing for all others:
                // they get a GAP for its number, never its data.
                const bool elsewhere = c != NULL && memcmp(&c->sampleDst, &GUID_UNKNOWN, sizeof(GUID_t)) != 0 &&
                                       GUIDCompare(&c->sampleDst, &r) != 0;
                if (c == NULL || s < c->sn || elsewhere) {
                    repaired = repaired || BitSet(bits, i);  // answered by the GAP
                    if (!gapOpen) {
                        gapOpen = true;
                        gapFrom = s;
                    }
                    // The cursor moves on only when it stands on this very number, as with a
                    // sample meant for another reader. A later record must wait until its own
                    // number comes up.
                    if (c != NULL && c->sn == s) {
                        c = c->next;
                    }
                    continue;
                }
                SendPendingGap(dw, rd, gapOpen, gapFrom, s);
                // Read before the record is handed to the send path, so that the walk does not
                // depend on the record afterwards.
                WriterSampleEx* next = c->next;
                if (BitSet(bits, i)) {
                    // Noted even when the resend is then skipped or put off. It keeps the request
                    // outstanding, which brings fast heartbeats that demand an answer.
                    if (rd->maxNackSeq < s) {
                        rd->maxNackSeq = s;
                    }
                    // Still queued on the send path, it reaches the reader without a
                    // second copy; behind a backlog, it is asked for again later.
                    paused = paused || Backlogged(dw, c);
                    repaired = true;
                    if (InFlight(c)) {
                        DW_DEBUG(dw, 1296, "Resend sample %lld to reader %s skipped: still being sent.",
                                 (long long)s.qpart, GuidToString(&r));
                    } else if (!paused) {
                        DW_DEBUG(dw, 1293, "Resend sample %lld to reader %s.", (long long)s.qpart, GuidToString(&r));
                        // A fragmented sample is a chain of records, and a request for the sample
                        // means all of its fragments. A failed one is logged and the others are
                        // still tried.
                        for (WriterSampleEx* rec = c; rec != NULL;) {
                            WriterSampleEx* pn = rec->pktNext;
                            const QN_INT32 res = Resend(dw, rd, rec);
                            if (res != 0) {
                                DW_LOG(QNLOG_ERROR, "Info ACKNACK failed: failed to resend sample(%d) in DataWriter %s of Topic %s.",
                                       (int)res, GuidToString(&dw->guid), DataWriterTopicName(dw));
                            }
                            rec = pn;
                        }
                    }
                }
                c = next;
            }
            // Closes a gap that runs to the end of the set. As numBits was cut to what has been
            // written, the end is at most one past the newest number.
            SendPendingGap(dw, rd, gapOpen, gapFrom, Plus(base, numBits));
        }
    }

    if ((msg->m_header.m_subMsgFlags & ACKNACK_FLAG_FINAL) == 0) {
        ++st.hbInfo.hbCounter;
        // After repairs, or while an earlier request (a NACK_FRAG's too) is
        // still outstanding, the reader must answer: its next request then
        // follows one round trip later, not at the next periodic heartbeat.
        const QN_INT32 res = DataWriterSendHeartbeat(dw, rd, !repaired && rd->maxNackSeq.qpart == 0, false);
        if (res != 0) {
            DW_LOG(QNLOG_ERROR, "Info ACKNACK failed: failed to send HEARTBEAT(%d) in DataWriter %s of Topic %s.",
                   (int)res, GuidToString(&dw->guid), DataWriterTopicName(dw));
        }
    }
    if (rd->maxNackSeq.qpart != 0) {
        EnterFastMode(dw, 1295);
    } else {
        LeaveFastMode(dw);
    }
    return 0;
}

QNDDS_TEST_SEAM QN_INT32 DataWriterInfoNackFrag(DataWriterImpl* dw, const GuidPrefix_t* readerPrefix,
                                                      const NackFrag* msg, bool isLast)
{
    // Returns 1 for an unknown reader, 2 for an old count, 3 for an invalid first fragment and -3
    // if the closing heartbeat fails; 0 also covers requests that need no action.
    if (dw == NULL || msg == NULL || readerPrefix == NULL) {
        return -1;
    }
    GUID_t r;
    r.m_prefix = *readerPrefix;
    r.m_entityId = msg->m_readerId;
    const QNSequenceNumber sn(msg->m_writerSN);
    DW_DEBUG(dw, 1310, "Informing nack frag from reader %s, sn %lld.", GuidToString(&r), (long long)sn.qpart);
    ReaderInfo* rd = FindReliable(dw, r);
    SampleManager* sm = dw->sampleManager;
    if (rd == NULL || sm == NULL) {
        return 1;
    }
    // Unlike for ACKNACK, a count of 1 has no special meaning here. A restarted reader is accepted
    // again because its first ACKNACK sets the stored count to 0.
    if (rd->fragNackCount >= msg->m_count) {
        return 2;
    }
    const QN_UINT32 fragBase = msg->m_fragNumState.m_base;
    // Fragment numbers start at 1, so a base of 0 is invalid.
    if (fragBase == 0) {
        return 3;
    }
    QN_UINT32 numBits = msg->m_fragNumState.m_numBits;
    if (numBits == 0) {
        return 0;
    }
    if (numBits > FRAGMENTNUMBERSET_MAX_BITS) {
        numBits = FRAGMENTNUMBERSET_MAX_BITS;
    }
    // Stored before the sample is looked up, so a repeat of the same message is dropped even if
    // this one leads to no resend. An empty request returned earlier and leaves the count as it
    // was.
    rd->fragNackCount = msg->m_count;
    QNSequenceNumber curMax;
    sm->getCurMaxSn(curMax);
    if (curMax < sn || sn.qpart <= 0) {
        // Never written: a GAP would make the reader skip it once it is.
        return 0;
    }
    WriterSampleEx* s = sm->m_historyCache.header.next;
    while (s != NULL && s->sn < sn) {
        s = s->next;
    }
    // The sample is no longer kept, or it is not kept as fragments. The GAP lets the reader give
    // up on it, where silence would leave it asking again and again.
    if (s == NULL || s->sn != sn || s->mainSubmsg != SUBMSG_DATAFRAG) {
        DW_DEBUG(dw, 1311, "Informing nack frag from reader %s failed, sample %lld not found.", GuidToString(&r),
                 (long long)sn.qpart);
        return DataWriterSendGap(dw, rd, sn, Plus(sn, 1));
    }
    WriterSampleEx* rec = s;
    // Fragment 1 is the sample record itself, so a base of 4 takes three steps along the chain.
    // Running off the end means that the requested fragment does not exist, and the whole sample
    // is gapped.
    for (QN_UINT32 i = 1; i < fragBase && rec != NULL; ++i) {
        rec = rec->pktNext;
    }
    if (rec == NULL) {
        DW_DEBUG(dw, 1312, "Informing nack frag from reader %s failed, sample %lld not found.", GuidToString(&r),
                 (long long)sn.qpart);
        return DataWriterSendGap(dw, rd, sn, Plus(sn, 1));
    }
    if (rd->maxNackSeq < sn) {
        rd->maxNackSeq = sn;
    }
    bool resent = false;
    // Fragments of a sample still queued on the send path reach the reader
    // without second copies; behind a backlog they are asked for again
    // after the heartbeat, which then still follows.
    const bool held = InFlight(s) || Backlogged(dw, rec);
    // Bit 0 stands for fragBase: with a base of 4, bit 2 asks for fragment 6. The walk stops at
    // the last fragment, even if the request has more bits.
    for (QN_UINT32 i = 0; i < numBits && rec != NULL && !held; ++i) {
        WriterSampleEx* next = rec->pktNext;
        if (BitSet(msg->m_fragNumState.m_bitMap, i)) {
            DW_DEBUG(dw, 1313, "Resend frag %lld:%u to reader %s.", (long long)sn.qpart, fragBase + i,
                     GuidToString(&r));
            const QN_INT32 res = Resend(dw, rd, rec);
            if (res != 0) {
                DW_LOG(QNLOG_ERROR, "Info NACKFRAG failed: failed to resend DataFrag[%lld:%u] (%d) in DataWriter %s of Topic %s.",
                       (long long)sn.qpart, fragBase + i, (int)res, GuidToString(&dw->guid), DataWriterTopicName(dw));
            }
            // Set whether or not the send succeeded, so the heartbeat below still follows and the
            // reader can ask again for what was lost.
            resent = true;
        }
        rec = next;
    }
    // Fast mode is only entered here. It can end in DataWriterInfoAckNack, once the reader's base
    // has passed the number noted above.
    if (rd->maxNackSeq.qpart != 0) {
        EnterFastMode(dw, 1314);
    }
    // When several requests arrive together, only the last brings a heartbeat. It goes out without
    // the final flag, so the reader must answer and names whatever it still lacks.
    if ((resent || held) && isLast) {
        const QN_INT32 res = DataWriterSendHeartbeat(dw, rd, false, false);
        if (res != 0) {
            DW_LOG(QNLOG_ERROR, "Info NACKFRAG failed: failed to send HEARTBEAT(%d) in DataWriter %s of Topic %s.",
                   (int)res, GuidToString(&dw->guid), DataWriterTopicName(dw));
            return -3;
        }
    }
    return 0;
}
