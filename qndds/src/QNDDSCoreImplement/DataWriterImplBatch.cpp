// Batching: samples gathered into one DATA_BATCH, the batch records of the
// history, the flush on request and by the writer's batch timer. A batch
// only points at its samples' payloads; nothing is copied.
#include <string.h>

#include <new>

#include "DataWriterImplLog.h"
#include "DataWriterImplWire.h"
#include "PublisherImpl.h"
#include "QNDDSEntitySeams.h"
#include "SampleManager.h"

using dwwire::Put16;
using dwwire::Put32;

namespace {

const QN_UINT8 BATCH_FLAG_E = 0x01;
const QN_UINT8 BATCH_FLAG_Q = 0x02;
const QN_UINT8 DATA_FLAG_D = 0x04;
const QN_UINT8 DATA_FLAG_K = 0x08;
const QN_UINT8 INFO_TS_FLAG = 0x01;
const QN_UINT8 INFO_INLINEQOS_FLAG = 0x02;
const QN_UINT8 INFO_OFFSETSN_FLAG = 0x04;
const QN_UINT8 INFO_DATA_FLAG = 0x08;
const QN_UINT8 INFO_KEY_FLAG = 0x20;
// 40 fixed bytes plus the 4-byte length of the sample information. With the presentation QoS in
// between it is 40 + 24 + 4 (sentinel) + 4 = 72.
const QN_UINT32 HEADER_LEN = 44;
const QN_UINT32 HEADER_LEN_QOS = 72;
const QN_UINT32 COHERENT_BITS = INLINEQOS_PRESENTATION | INLINEQOS_COHERENTSET;

// Writes 8 bytes, the high word first; swap applies within each word and does not exchange the
// two.
void PutSn(QN_UINT8* at, const QNSequenceNumber& sn, bool swap)
{
    Put32(at, (QN_UINT32)sn.high(), swap);
    Put32(at + 4, sn.low(), swap);
}

// The batch header's first 40 bytes as a new record gets them.
void InitHeader(DataWriterImpl* dw, WriterSubmsgDataBatch* b)
{
    const bool swap = dw->statistic.switchEndian;
    QN_UINT8* h = b->dataBatchHeaderBuf;
    memset(h, 0, sizeof(b->dataBatchHeaderBuf));
    h[0] = 0x18;
    h[1] = dw->statistic.littleEndian ? BATCH_FLAG_E : 0;
    // Counted from the byte after this field: 8 + 32 = 40, which is where addBatchElement puts the
    // inline QoS.
    Put16(h + 6, 32, swap);
    memcpy(h + 12, &dw->guid.m_entityId, 4);
    b->dataBatchHeaderNetBuf.length = HEADER_LEN;
}

// Sends the closed batch to R and E (or everywhere); the send result.
QN_INT32 SendBatch(DataWriterImpl* dw, WriterSubmsgDataBatch* b, ReaderInfo* rd, RemoteDREndpoint* ep)
{
    // Counted before the send, so a batch whose send fails is in the statistics too.
    QNMsgStatisticsInfo& mi = dw->statistic.msgInfo;
    QNMsgStatisticsInfoCountSend(&mi, RTPS_MSG_DATA_BATCH);
    QNMsgStatisticsInfoCountSamples(&mi, b->userDataNum, b->userDataTotalLen);
    return DataWriterSendUnsentData(dw, b, rd, ep);
}

QN_UINT64 NowUs()
{
    DDS_Time_t now;
    QNGetNowTime(&now);
    // Seconds are widened before multiplying, so the product does not overflow 32 bits: 5 s and
    // 250000 ns give 5000250.
    return (QN_UINT64)(QN_INT64)now.sec * 1000000u + now.nanosec / 1000u;
}

// The flush timer reads these off the event without the publisher's lock:
// the open batch's first-sample time plus one, or 0 without an open batch.
void MarkBatchOpened(DataWriterImpl* dw)
{
    // The event exists only after DataWriterBatchStep has made it. The added one keeps a batch
    // opened at microsecond 0 apart from the 0 that means none open.
    if (dw->batchTimerEvent != NULL) {
        __atomic_store_n(&dw->batchTimerEvent->ownerStamp, NowUs() + 1, __ATOMIC_RELEASE);
    }
}

// With the stamp at 0 the timer callback goes back to sleep for a full period without taking the
// publisher's lock.
void MarkBatchClosed(DataWriterImpl* dw)
{
    if (dw->batchTimerEvent != NULL) {
        __atomic_store_n(&dw->batchTimerEvent->ownerStamp, 0, __ATOMIC_RELEASE);
    }
}

// Closes and sends the open batch. 0 without an open batch.
QN_INT32 FlushAndSend(DataWriterImpl* dw, ReaderInfo* rd, RemoteDREndpoint* ep)
{
    WriterSubmsgDataBatch* b = dw->sampleManager->flushBatch();
    if (b != NULL) {
        // The batch leaves after the publisher's lock, with the write's
        // other messages from now on.
        DataWriterOpenSends(dw);
    }
    MarkBatchClosed(dw);
    return b != NULL ? SendBatch(dw, b, rd, ep) : 0;
}

}  // namespace

// Looks at the newest batch alone: new batches are appended and an open one is closed before the
// next is started, so no earlier record can still be open.
WriterSubmsgDataBatch* SampleManager::getFirstUnsentBatchSample()
{
    WriterSampleEx* newest = m_batchSamples.header.prev;
    if (m_batchSamples.num == 0 || newest->sampleState != SAMPLESTATE_UNSENT) {
        return NULL;
    }
    // Closed but held back (publication suspended): no longer open.
    const WriterSubmsgDataBatch* b = static_cast<WriterSubmsgDataBatch*>(newest);
    // flushBatch marks the last sample, not the batch, so a batch that is still unsent but has a
    // marked last sample is closed and must not take more samples.
    if (b->lastSample != NULL && b->lastSample->sampleState != SAMPLESTATE_UNSENT) {
        return NULL;
    }
    return static_cast<WriterSubmsgDataBatch*>(newest);
}

// Finds the first batch numbered batchSn or higher, relying on the list being in ascending order.
// With batches 3, 5 and 6, asking for 4 gives 5; asking for 7 gives NULL.
WriterSubmsgDataBatch* SampleManager::getBatchSample(const QNSequenceNumber& batchSn)
{
    for (WriterSampleEx* s = m_batchSamples.header.next; s != NULL && s != &m_batchSamples.header; s = s->next) {
        if (!(s->sn < batchSn)) {
            return static_cast<WriterSubmsgDataBatch*>(s);
        }
    }
    return NULL;
}

// Appends one sample to the open batch, opening one if needed: it works out the size of the
// information entry, secures room for it, writes it and links the payload. NULL means the sample
// is in no batch, and the caller has to take it out of the history.
WriterSubmsgDataBatch* SampleManager::addBatchElement(WriterSubmsgData& sample)
{
    DataWriterImpl* dw = m_dw;
    const WriterInfo& st = dw->statistic;
    const bool swap = st.switchEndian;
    DW_DEBUG(m_dw, 690, "Add sample %lld with size %u to batch sample.", (long long)sample.sn.qpart, sample.sampleLength);
    WriterSubmsgDataBatch* b = getFirstUnsentBatchSample();
    const bool fresh = b == NULL;
    if (b == NULL) {
        // Records are sought in the order spare, newly allocated while below maxBatches, then the
        // oldest batch in the list. Only a new one needs InitHeader, since a reused record keeps
        // the fixed header bytes from before.
        if (m_batchSpareSamples.size() != 0) {
            b = m_batchSpareSamples.front();
            m_batchSpareSamples.pop_front();
        } else if (m_batchSamples.num < st.batchInfo.maxBatches) {
            void* mem = QNMalloc(dw->memPool, sizeof(WriterSubmsgDataBatch));
            if (mem == NULL) {
                DW_LOG(QNLOG_WARNING, "Alloc new batch sample failed in DataWriter %s of topic %s.",
                       GuidToString(&dw->guid), DataWriterTopicName(dw));
                return NULL;
            }
            b = new (mem) WriterSubmsgDataBatch();
            InitHeader(dw, b);
        } else if (m_batchSamples.num == 0) {
            // No batch may exist at all: nothing to reuse either.
            DW_LOG(QNLOG_WARNING, "Alloc new batch sample failed in DataWriter %s of topic %s.",
                   GuidToString(&dw->guid), DataWriterTopicName(dw));
            return NULL;
        } else {
            b = static_cast<WriterSubmsgDataBatch*>(m_batchSamples.header.next);
            m_batchSamples.removeSample(b);
            // The samples of the recycled batch may still be in the history, so their link to it
            // is cut; otherwise they would point at a batch that no longer contains them.
            for (QN_UINT32 i = 0; i < b->batchedSamples.size(); ++i) {
                b->batchedSamples[i]->batchSample = NULL;
            }
            // The record is about to be appended again as the newest. A marker left on it would
            // jump to the end of the list, so it moves back to the list header.
            if (m_lastAckedSample == b) {
                m_lastAckedSample = &m_batchSamples.header;
            }
        }
        b->samplesNum = b->userDataNum = b->samplesTotalLen = b->userDataTotalLen = 0;
        b->sampleDataList.clear();
        b->batchedSamples.clear();
        b->firstSample = b->lastSample = NULL;
        b->firstSn = b->lastSn = QNSequenceNumber();
        // One information block is kept for the next batch: no allocation in the steady state.
        while (b->sampleInfoList.size() > 1) {
            QNDealloc(dw->memPool, b->sampleInfoList.back().content);
            b->sampleInfoList.pop_back();
        }
        if (b->sampleInfoList.size() != 0) {
            b->sampleInfoList[0].length = 0;
        }
        b->sampleState = SAMPLESTATE_UNSENT;
        m_batchSamples.addSample(b);
        b->firstSample = b->lastSample = &sample;
        b->firstSn = b->lastSn = sample.sn;
        b->ts = b->lastTs = sample.ts;
        // Numbers are raised before use, so each opened batch gets the next one and the list stays
        // sorted for getBatchSample.
        ++m_curMaxBatchSeqNum.qpart;
        b->sn = m_curMaxBatchSeqNum;
        QN_UINT8* h = b->dataBatchHeaderBuf;
        // sampleContent remembers what the record's header held in its last use, so the header is
        // rewritten only when the coherent state differs from then.
        const bool carries = (b->sampleContent & COHERENT_BITS) != 0;
        if (dw->coherentChanges && !carries) {
            h[1] |= BATCH_FLAG_Q;
            memcpy(h + 40, inlineQosPresentation.content, 24);
            memcpy(h + 64, inlineQosSentinel.content, 4);
            b->dataBatchHeaderNetBuf.length = HEADER_LEN_QOS;
            b->sampleContent |= COHERENT_BITS;
        } else if (!dw->coherentChanges && carries) {
            h[1] &= (QN_UINT8)~BATCH_FLAG_Q;
            b->dataBatchHeaderNetBuf.length = HEADER_LEN;
            b->sampleContent &= ~COHERENT_BITS;
        }
    }
    DW_DEBUG(m_dw, 691, "Get batch sample with sn %lld. %u samples in batch sample, total length %u.",
             (long long)b->sn.qpart, b->samplesNum, b->samplesTotalLen);

    QN_UINT8 flags = 0;
    QN_UINT32 size = WriterSubmsgDataBatch::SampleInfoMinSize;
    const bool first = b->samplesNum == 0;
    // Compared with the last time written into the batch, not with the previous sample, so small
    // steps cannot add up unnoticed. With a resolution of 1000 ns and 5000 written last, a sample
    // at 5900 carries no time and one at 6100 does. The first sample needs none, as its time is
    // the batch's own.
    if (!first && !st.withoutTs && sample.ts.qpart - b->lastTs.qpart > st.batchInfo.tsResolution) {
        flags |= INFO_TS_FLAG;
        size += 8;
        b->lastTs = sample.ts;
    }
    // Only a gap is written: after number 7, sample 8 carries no offset and sample 10 carries 3.
    // The unsigned difference of the low words stays right when the low word wraps.
    const QN_UINT32 offset = sample.sn.low() - b->lastSn.low();
    if (!first && offset > 1) {
        flags |= INFO_OFFSETSN_FLAG;
        size += 4;
    }
    const QN_UINT32 content = sample.sampleContent;
    if (content & WriterSampleEx::CONTENT_INLINEQOS) {
        flags |= INFO_INLINEQOS_FLAG;
        // Must match what is copied into the entry below: key hash 20, status information 8,
        // sentinel 4, so 32 bytes with both.
        size += (content & INLINEQOS_KEYHASH ? 20 : 0) + (content & INLINEQOS_STATUSINFO ? 8 : 0) + 4;
    }
    const QN_UINT8 dataFlags = *sample.dataLoc.dataHeaderLoc.headerLoc.flagsLoc;
    if (dataFlags & DATA_FLAG_D) flags |= INFO_DATA_FLAG;
    if (dataFlags & DATA_FLAG_K) flags |= INFO_KEY_FLAG;
    const bool payload = (flags & (INFO_DATA_FLAG | INFO_KEY_FLAG)) != 0 && sample.userData != NULL;
    QNNetBuf part = {NULL, 0};
    if (payload) {
        // Skips the 4-byte encapsulation header in front of each payload; flushBatch puts a single
        // one before all payloads of the batch. The part points into the sample's buffer, which
        // must therefore stay until the batch has been sent.
        part.content = sample.userData->content + 4;
        part.length = sample.userData->length - 4;
    }

    auto refuse = [&]() -> WriterSubmsgDataBatch* {
        DW_LOG(QNLOG_WARNING, "Alloc sample info space failed in DataWriter %s of topic %s.",
               GuidToString(&dw->guid), DataWriterTopicName(dw));
        if (fresh) {
            // The record opened for this sample alone goes back with its batch
            // number, pointing at nothing: the caller gives the sample back next.
            b->firstSample = b->lastSample = NULL;
            sample.batchSample = NULL;
            returnSample(b);
        }
        return NULL;
    };
    const QN_UINT32 blocks = (QN_UINT32)b->sampleInfoList.size();
    // An entry is not split over two blocks: when the rest of the last block is too small it stays
    // unused and a new block is started.
    if (blocks == 0 || WriterSubmsgDataBatch::SampleInfoBlockSize - b->sampleInfoList[blocks - 1].length < size) {
        char* block = (char*)QNMalloc(dw->memPool, WriterSubmsgDataBatch::SampleInfoBlockSize);
        if (block == NULL) {
            return refuse();
        }
        QNNetBuf nb = {block, 0};
        b->sampleInfoList.push_back(nb);
    }
    // push_back returns no result here, so a failed growth is recognised by the size not having
    // changed.
    const QN_UINT32 held = b->batchedSamples.size();
    b->batchedSamples.push_back(&sample);
    if (b->batchedSamples.size() == held) {
        return refuse();
    }
    QNNetBuf& last = b->sampleInfoList[b->sampleInfoList.size() - 1];
    QN_UINT8* e = (QN_UINT8*)last.content + last.length;
    e[0] = 0;
    e[1] = flags;
    // Distance from the end of this field to the inline QoS: 4 for the payload length, 8 for a
    // time, 4 for an offset. With both it is 16, so the QoS starts at e + 4 + 16 = e + 20.
    Put16(e + 2, (QN_UINT16)(4 + (flags & INFO_TS_FLAG ? 8 : 0) + (flags & INFO_OFFSETSN_FLAG ? 4 : 0)), swap);
    Put32(e + 4, part.length, swap);
    QN_UINT8* at = e + 8;
    if (flags & INFO_TS_FLAG) {
        const QN_INT64 ns = sample.ts.qpart;
        Put32(at, (QN_UINT32)(ns / 1000000000LL), swap);
        Put32(at + 4, (QN_UINT32)(ns % 1000000000LL), swap);
        at += 8;
    }
    if (flags & INFO_OFFSETSN_FLAG) {
        Put32(at, offset, swap);
        at += 4;
    }
    if (flags & INFO_INLINEQOS_FLAG) {
        InstanceInfo* inst = sample.instanceInfoRef;
        if ((content & INLINEQOS_KEYHASH) && inst != NULL) {
            memcpy(at, inst->keyHashInlineQosNetBuf.content, 20);
            at += 20;
        }
        if ((content & INLINEQOS_STATUSINFO) && inst != NULL) {
            memcpy(at, inst->statusInfoInlineQosNetBuf.content, 8);
            at += 8;
        }
        memcpy(at, inlineQosSentinel.content, 4);
    }
    // The counters and totals change from here on, after the last point at which the sample can be
    // refused.
    last.length += size;
    b->lastSample = &sample;
    b->lastSn = sample.sn;
    b->samplesTotalLen += size;
    ++b->samplesNum;
    if (payload) {
        b->sampleDataList.push_back(part);
        // samplesTotalLen covers entries and payloads, userDataTotalLen payloads alone; flushBatch
        // takes the difference as the length of the entries.
        b->samplesTotalLen += part.length;
        b->userDataTotalLen += part.length;
        ++b->userDataNum;
    }
    sample.batchSample = b;
    return b;
}

// Closes the open batch: fills in the header fields known only now and lists the buffers in wire
// order. It sends nothing; NULL means there was no open batch.
WriterSubmsgDataBatch* SampleManager::flushBatch()
{
    WriterSubmsgDataBatch* b = getFirstUnsentBatchSample();
    if (b == NULL || b->lastSample == NULL) {
        return NULL;
    }
    DataWriterImpl* dw = m_dw;
    const WriterInfo& st = dw->statistic;
    const bool swap = st.switchEndian;
    DW_DEBUG(m_dw, 710, "Flush batch sample with sn %lld. %u samples in batch sample, total length %u.",
             (long long)b->sn.qpart, b->samplesNum, b->samplesTotalLen);
    QN_UINT8* h = b->dataBatchHeaderBuf;
    const QN_UINT32 hlen = b->dataBatchHeaderNetBuf.length;
    const QN_UINT32 total = hlen + b->samplesTotalLen;
    // The field has 16 bits. In RTPS a length of 0 lets the last submessage run to the end of the
    // message, so a total of 70000 is written as 0.
    Put16(h + 2, (QN_UINT16)(total > 0xFFFF ? 0 : total), swap);
    PutSn(h + 16, b->sn, swap);
    PutSn(h + 24, b->firstSn, swap);
    // The distance between the numbers and the count of samples differ when numbers are missing:
    // samples 10, 11 and 14 give 4 here and 3 below.
    Put32(h + 32, b->lastSn.low() - b->firstSn.low(), swap);
    Put32(h + 36, b->samplesNum, swap);
    // The last word of the header, at 40 or at 68 depending on whether the inline QoS is present.
    Put32(h + hlen - 4, b->samplesTotalLen - b->userDataTotalLen, swap);

    const QN_UINT32 infos = (QN_UINT32)b->sampleInfoList.size();
    // Has to equal the number of entries filled in below, as the vector is sized by it. Three
    // payloads, one information block and a timestamp make 2 + 1 + 1 + (1 + 3) = 8.
    const QN_UINT32 n = 2 + infos + (st.withoutTs ? 0 : 1) + (b->userDataNum != 0 ? 1 + b->userDataNum : 0);
    // More than the inline entries: the whole list lives in the record's vector.
    QNNetBuf* list = b->sendBuf;
    if (n > WriterSampleEx::DEFAULT_SENDBUF_LEN) {
        b->extraNetBuf.clear();
        b->extraNetBuf.resize(n);
        list = &b->extraNetBuf[0];
        b->extraSendBuf = list;
    } else {
        // Clears the pointer a reused record may hold from a longer list, so that the inline
        // entries are used.
        b->extraSendBuf = NULL;
    }
    QN_UINT32 k = 0;
    list[k++] = rtpsHeader;
    if (!st.withoutTs) {
        const QN_INT64 ns = b->ts.qpart;
        Put32(b->infoTsLoc.tsLoc, (QN_UINT32)(ns / 1000000000LL), swap);
        Put32(b->infoTsLoc.tsLoc + 4, (QN_UINT32)(ns % 1000000000LL), swap);
        list[k++] = b->infoTs;
    }
    list[k++] = b->dataBatchHeaderNetBuf;
    for (QN_UINT32 i = 0; i < infos; ++i) {
        list[k++] = b->sampleInfoList[i];
    }
    if (b->userDataNum != 0) {
        list[k++] = encapsulationHeader;
        for (QN_UINT32 i = 0; i < b->userDataNum; ++i) {
            list[k++] = b->sampleDataList[i];
        }
    }
    b->validSendBufsNum = k;
    b->pktLinkNum = 1;
    b->pktNext = NULL;
    b->pktHead = NULL;
    memset(&b->sampleDst, 0, sizeof(b->sampleDst));
    // This closes the batch: getFirstUnsentBatchSample no longer returns it. The batch's own state
    // stays unsent, by which DataWriterSendHeldBatches can still find it.
    b->lastSample->sampleState = SAMPLESTATE_WAITFORSENDING;
    return b;
}

// Expects the writer's sends to have been opened by the caller, as DataWriterBatchFlushUnlocked
// does. A failed batch does not keep the other unsent messages back; the first failure is logged
// and reported as ERROR.
QN_INT32 DataWriterBatchFlushImpl(DataWriterImpl* dw, ReaderInfo*)
{
    if (!dw->statistic.enableBatch) {
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    WriterSubmsgDataBatch* b = dw->sampleManager->flushBatch();
    MarkBatchClosed(dw);
    QN_INT32 r = b != NULL ? SendBatch(dw, b, NULL, NULL) : 0;
    // What else is unsent (notifications) goes as it is.
    const QN_INT32 rest = DataWriterSendUnsentData(dw, NULL, NULL, NULL);
    if (r == 0) {
        r = rest;
    }
    if (r != 0) {
        DW_LOG(QNLOG_ERROR, "Batch flush failed(%d).", (int)r);
    }
    return r != 0 ? DDS_RETCODE_ERROR : DDS_RETCODE_OK;
}

QN_INT32 DataWriterSendHeldBatches(DataWriterImpl* dw)
{
    QN_INT32 r = 0;
    SampleLinkList& h = dw->sampleManager->m_batchSamples;
    for (WriterSampleEx* s = h.header.next; h.num != 0 && s != NULL && s != &h.header; s = s->next) {
        WriterSubmsgDataBatch* b = static_cast<WriterSubmsgDataBatch*>(s);
        // Takes closed batches that were not sent, from the oldest on; a batch still open is
        // passed over and goes on collecting. A failure does not end the walk, and the first one
        // is returned.
        if (b->sampleState == SAMPLESTATE_UNSENT && b->lastSample != NULL &&
            b->lastSample->sampleState != SAMPLESTATE_UNSENT) {
            const QN_INT32 x = SendBatch(dw, b, NULL, NULL);
            r = r != 0 ? r : x;
        }
    }
    return r;
}

QN_INT32 DataWriterBatchFlushUnlocked(DataWriterImpl* dw, bool inTurn)
{
    // Sends have to be opened before the flush, so that its messages are held for
    // DataWriterFlushSends, which sends them without the lock. Its failure is separate from that
    // of the flush, and either one gives ERROR.
    if (inTurn) {
        DataWriterOpenSendsInTurn(dw);
    } else {
        DataWriterOpenSends(dw);
    }
    QN_INT32 r = DataWriterBatchFlushImpl(dw, NULL);
    const QN_INT32 late = DataWriterFlushSends(dw);
    if (late != 0) {
        DW_LOG(QNLOG_ERROR, "Batch flush failed(%d).", (int)late);
        r = DDS_RETCODE_ERROR;
    }
    return r;
}

QN_UINT64 DataWriterBatchWait(QN_UINT64 openedStamp, QN_UINT64 nowUs, QN_UINT64 period)
{
    if (openedStamp == 0) {
        // Never 0, since that would mean flush now.
        return period != 0 ? period : 1;
    }
    const QN_UINT64 opened = openedStamp - 1;
    // From ms to microseconds. With a period of 10, a batch opened at 5000 and now at 8200, 6800
    // of 10000 are left and the wait is 7 ms; from 15000 on it is 0.
    const QN_UINT64 delay = period * 1000u;
    // A clock seen going back flushes rather than waits.
    if (nowUs < opened || nowUs - opened >= delay) {
        return 0;
    }
    // Rounded up: a batch a few microseconds old is not flushed because a
    // millisecond tick passed (a writer at full speed would send part-filled
    // batches from this thread, under its lock, a thousand times a second).
    return (delay - (nowUs - opened) + 999u) / 1000u;
}

int DataWriterInfoBatch(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event)
{
    if (type == DELETING || event == NULL || event->param == NULL) {
        return 0;
    }
    // Nothing open, or the open batch not yet due: the writer keeps its lock
    // and this call comes back when the batch falls due.
    const QN_UINT64 period = __atomic_load_n(&event->ownerPeriod, __ATOMIC_ACQUIRE);
    const QN_UINT64 wait = DataWriterBatchWait(__atomic_load_n(&event->ownerStamp, __ATOMIC_ACQUIRE), NowUs(), period);
    // Set before the flush as well, so the event has its next wait whichever way this call ends.
    // While a batch is open this is the time it has left, not a full period.
    event->duration = wait != 0 ? wait : (period != 0 ? period : 1);
    if (wait != 0) {
        return 0;
    }
    // The publisher's lock outlives the writer: a writer deleted while this
    // waited for the lock is already freed, so only the event is looked at.
    QNThreadMutex* lock = DataWriterEventLock(event);
    if (lock == NULL) {
        return 0;
    }
    // Only the pointer is copied here; the writer itself is not read until the event is seen,
    // under the lock, not to have been removed.
    DataWriterImpl* dw = (DataWriterImpl*)event->param;
    QNThreadMutexAcquire(lock);
    if (!QNTimerEventRemoved(event)) {
        // Sent after the lock, like a heartbeat of the timer: a stalled
        // destination holds up this writer's flushes only. This thread
        // cannot wait for another's sends of the writer: it may be freed.
        DataWriterBatchFlushUnlocked(dw, false);
        // Deleted meanwhile: the publisher's deletion joins this timer's
        // thread before its lock goes, and left the writer to this call.
        if (dw->freeAfterSends && dw->sendsOnWire == 0) {
            DataWriterImplCleanup(dw);
        }
    }
    // Released through the local pointer, because the writer that also holds it may have been
    // freed just above.
    QNThreadMutexRelease(lock);
    return 0;
}

// Handles one serialized sample. A plain DATA joins a batch, which is closed before it when there
// is no room and after it when a limit is reached; a fragmented sample goes out by itself.
DDS_ReturnCode_t DataWriterBatchStep(DataWriterImpl* dw, WriterSampleDataContainer* s, const DDS_Time_t& ts,
                                     ReaderInfo* rd, RemoteDREndpoint* ep)
{
    WriterInfo& st = dw->statistic;
    SampleManager* sm = dw->sampleManager;
    if (st.asyncBatchFlush && dw->batchTimer != NULL) {
        // Made at the first batched write. If that fails the event stays NULL and the next write
        // tries again; until then batches leave when full or when flushed on request.
        if (dw->batchTimerEvent == NULL) {
            const DDS_Duration_t& d = dw->qos.batch.max_flush_delay;
            DW_DEBUG(dw, 1653, "Creating batch flush event with duration %d:%u.", (int)d.sec, (unsigned)d.nanosec);
            QN_UINT64 ms = DurationGetMillisec(&d);
            ms = ms == 0 ? 1 : ms;
            dw->batchTimerEvent = dw->batchTimer->createEvent(ms, 0x7FFFFFFF, DataWriterInfoBatch, 0, dw);
            if (dw->batchTimerEvent == NULL) {
                DW_LOG(QNLOG_WARNING, "Warning: failed to create asynchronous batch flush event in DataWriter %s of Topic %s.",
                       GuidToString(&dw->guid), DataWriterTopicName(dw));
            } else {
                __atomic_store_n(&dw->batchTimerEvent->ownerPeriod, ms, __ATOMIC_RELEASE);
            }
        }
    }
    QN_INT32 r = 0;
    if (s->mainSubmsg == SUBMSG_DATA) {
        WriterSubmsgData* d = static_cast<WriterSubmsgData*>(s);
        WriterSubmsgDataBatch* open = sm->getFirstUnsentBatchSample();
        // Without user data this is 4, so that the subtraction below gives 0 instead of wrapping.
        const QN_UINT32 userLen = d->userData != NULL ? d->userDataLen : 4;
        // With maxDataBytes 1000 and 900 already held, a payload of 200 closes the batch first,
        // while one of 100 still joins and closes it afterwards. An empty batch is not tested, so
        // a sample over the limits gets a batch of its own.
        if (open != NULL && open->samplesNum != 0 &&
            (open->samplesTotalLen + d->sampleLength > st.fragmentLength ||
             open->userDataTotalLen + userLen - 4 > st.batchInfo.maxDataBytes)) {
            r = FlushAndSend(dw, rd, ep);
            if (r != 0) {
                DW_LOG(QNLOG_ERROR, "Batch flush failed %d in DataWriter %s of Topic %s.", (int)r,
                       GuidToString(&dw->guid), DataWriterTopicName(dw));
            }
        }
        // Set before the sample is added, because addBatchElement compares it with the batch's
        // last time.
        d->ts = QNTimestamp(ts);
        WriterSubmsgDataBatch* b = sm->addBatchElement(*d);
        if (b == NULL) {
            // Not in any batch, so never sent: it leaves the history again.
            sm->returnSample(d);
            return DDS_RETCODE_OUT_OF_RESOURCES;
        }
        // True only for the sample that opened the batch; later ones must not move the stamp, or
        // steady writing would keep postponing the flush.
        if (b->firstSample == d) {
            MarkBatchOpened(dw);
        }
        if (b->samplesTotalLen >= st.fragmentLength || b->samplesNum >= st.batchInfo.maxSamples ||
            b->userDataTotalLen >= st.batchInfo.maxDataBytes) {
            const QN_INT32 f = FlushAndSend(dw, rd, ep);
            if (f != 0) {
                DW_LOG(QNLOG_ERROR, "Send data failed %d in DataWriter %s of Topic %s.", (int)f,
                       GuidToString(&dw->guid), DataWriterTopicName(dw));
                r = r != 0 ? r : f;
            }
        }
    } else if (s->mainSubmsg == SUBMSG_DATAFRAG) {
        // The open batch holds older samples, so it leaves before the fragments. The fragments are
        // sent even if that fails, and the batch's failure is the one reported.
        r = FlushAndSend(dw, rd, ep);
        const QN_INT32 c = DataWriterSendUnsentData(dw, s, rd, ep);
        if (r != 0 || c != 0) {
            DW_LOG(QNLOG_ERROR, "Send data failed %d in DataWriter %s of Topic %s.", (int)(r != 0 ? r : c),
                   GuidToString(&dw->guid), DataWriterTopicName(dw));
        }
        r = r != 0 ? r : c;
    } else {
        DW_LOG(QNLOG_ERROR, "Unknown message type %d in DataWriter %s of Topic %s.", (int)s->mainSubmsg,
               GuidToString(&dw->guid), DataWriterTopicName(dw));
    }
    // A result of -1 is reported as lack of resources, other failures as a plain error. A failed
    // send does not take the sample out of its batch or the history here.
    return r == 0 ? DDS_RETCODE_OK : (r == -1 ? DDS_RETCODE_OUT_OF_RESOURCES : DDS_RETCODE_ERROR);
}
