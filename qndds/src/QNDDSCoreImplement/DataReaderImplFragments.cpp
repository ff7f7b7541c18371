// A reader's reassembly of DATA_FRAG into whole samples: one record per
// sample under reassembly and writer, a small free list of records, and the
// completed sample handed to the same receive window as a whole DATA.
// Everything runs under the reader's store lock.
#include <string.h>

#include <new>

#include "DataReaderImplReliable.h"
#include "QNDDSTypePlugin.h"
#include "QNTypeToString.h"
#include "SubscriberImpl.h"
#include "TopicImpl.h"

namespace {

QN_INT64 sn64(const DDS_SequenceNumber_t& s)
{
    return (QN_INT64)(((QN_UINT64)(QN_UINT32)s.high << 32) | s.low);
}

bool sameSn(const DDS_SequenceNumber_t& a, const DDS_SequenceNumber_t& b)
{
    return a.high == b.high && a.low == b.low;
}

QN_INT8* bodyOf(DataFragInfo* rec)
{
    return rec->m_payloads.m_base;
}

// The body room a record holds goes back to its reader's budget.
void releaseBody(DataFragInfo* rec)
{
    if (rec->m_payloads.m_base != NULL) {
        if (rec->m_reader != NULL) {
            rec->m_reader->m_reassemblyBytes -= rec->m_payloads.m_maxSize;
        }
        QNDealloc(NULL, rec->m_payloads.m_base);
    }
    MessageBlockInit(&rec->m_payloads, NULL, 0, NULL, false);
}

void resetInlineQos(DataFragInfo* rec)
{
    ParameterListInit(&rec->m_inlineQos);
    rec->m_inlineQos.m_paraInfo.m_coherentNum = SEQUENCENUMBER_ZERO;
    rec->m_inlineQos.m_paraInfo.m_handle.valid = 0;
    rec->m_inlineQos.m_paraInfo.m_statusInfo = STATUSINFO_DATA;
}

// Bytes on the wire of the whole chain, positions counted as the receive
// walk counts them.
QN_UINT64 chainWritten(const MessageBlock* first)
{
    QN_UINT64 n = 0;
    for (const MessageBlock* b = first; b != NULL; b = b->m_cont) {
        n += b->m_wrPtr;
    }
    return n;
}

// Copies [pos, pos + len) of the chain; false when the chain lacks it.
bool chainCopy(const MessageBlock* first, QN_UINT64 pos, QN_UINT32 len, QN_INT8* dst)
{
    QN_UINT64 running = 0;
    for (const MessageBlock* b = first; b != NULL && len > 0; b = b->m_cont) {
        const QN_UINT64 end = running + b->m_wrPtr;
        if (pos < end) {
            const QN_UINT32 off = (QN_UINT32)(pos - running);
            const QN_UINT32 take = b->m_wrPtr - off < len ? b->m_wrPtr - off : len;
            memcpy(dst, b->m_base + off, take);
            dst += take;
            pos += take;
            len -= take;
        }
        running = end;
    }
    return len == 0;
}

// [pos, pos + len) when it lies in one block, else null.
QN_INT8* chainSpan(const MessageBlock* first, QN_UINT64 pos, QN_UINT32 len)
{
    QN_UINT64 running = 0;
    for (const MessageBlock* b = first; b != NULL; b = b->m_cont) {
        const QN_UINT64 end = running + b->m_wrPtr;
        if (pos < end || (len == 0 && pos == end)) {
            return pos + len <= end ? b->m_base + (pos - running) : NULL;
        }
        running = end;
    }
    return NULL;
}

// Fragment i (from 1) of a sample: its body offset and length. Fragment 1
// comes without the 4-byte encapsulation header, read by the receive walk.
struct FragGeometry {
    QN_UINT32 fragSize;
    QN_UINT32 dataSize;
    QN_UINT32 total;

    QN_UINT64 start(QN_UINT32 i) const { return i == 1 ? 0 : (QN_UINT64)(i - 1) * fragSize - 4; }
    QN_UINT32 length(QN_UINT32 i) const
    {
        const QN_UINT64 end = (QN_UINT64)i * fragSize < dataSize ? (QN_UINT64)i * fragSize : dataSize;
        return (QN_UINT32)(end - 4 - start(i));
    }
};

DataFragInfoMap* fragMap(WriterSampleList* w)
{
    if (w->m_dataFragInfo == NULL) {
        w->m_dataFragInfo = new (std::nothrow) DataFragInfoMap();
    }
    return w->m_dataFragInfo;
}

// One ADMIN_INFO trace of a decision about one sample's fragments.
void traceFrag(DataReaderImpl* dr, QN_UINT32 no, const char* what, const DDS_SequenceNumber_t& s, QN_UINT32 a,
               QN_UINT32 b)
{
    const char* topic = dr->m_relatedTopic != NULL ? dr->m_relatedTopic->m_description.m_topicName : NULL;
    if (QNLogEntityDebugWanted() && QNLogVerifyDebugCondition(no, topic, &dr->m_guid)) {
        QNLogAquireLock();
        QNLogToConsole(QNLOG_ADMIN_INFO, &dr->m_guid, topic, no, "qndds/src/QNDDSCoreImplement/DataReaderImpl",
                       __FUNCTION__, __LINE__, "reader(%s) %s seqNum(%d %u) (%u %u)", GuidToString(&dr->m_guid), what,
                       s.high, s.low, a, b);
        QNLogReleaseLock();
    }
}

// A refused DATA_FRAG: counted, never stored.
QN_INT32 refuse(DataReaderImpl* dr, WriterSampleList* w, const DataFrag& f, const char* why)
{
    DataReaderImplCountRecv(dr, w, RTPS_MSG_INVALID);
    traceFrag(dr, 499, why, f.m_writerSN, f.m_startFragNum, f.m_fragInSubMsg);
    return 0;
}

// Gives a record's node back and the record to the free list. A reliable
// sample's unit stays with its window slot; a best-effort node takes its own.
void dropRecord(DataReaderImpl* dr, WriterSampleList* w, DataFragInfo* rec, bool nodeHoldsUnit)
{
    DataSampleNode* node = rec->m_sampleNode;
    if (node != NULL) {
        node->m_isPartialSample = nodeHoldsUnit ? 0 : 1;
        node->m_ownerInstance = NULL;
        DataSampleNodeMgrReturnSample(dr, node);
    }
    if (w->m_lastDataFragInfo == rec) {
        w->m_lastDataFragInfo = NULL;
        w->m_lastFragSeqNum = SEQUENCENUMBER_ZERO;
    }
    WriterSampleListReturnFragInfo(w, rec);
}

// Drops the oldest incomplete sample of the writer other than `keep`, and
// counts it. A reliable reader's window slot stays open, so the sample is
// asked for again and is not reported lost. False when there is none.
bool dropOldest(DataReaderImpl* dr, WriterSampleList* w, const DataFragInfo* keep)
{
    DataFragInfoMap* map = w->m_dataFragInfo;
    if (map == NULL) {
        return false;
    }
    DataFragInfoMap::iterator it = map->begin();
    if (it != map->end() && it->second == keep) {
        ++it;
    }
    if (it == map->end()) {
        return false;
    }
    DataFragInfo* old = it->second;
    const DDS_SequenceNumber_t seq = old->m_seqNum;
    map->erase(it);
    traceFrag(dr, 578, "drop incomplete sample over the reassembly limits", seq, old->m_recvedNum,
              old->m_totalFragNum);
    const bool bestEffort = dr->m_qos.reliability.kind == DDS_BEST_EFFORT_RELIABILITY_QOS;
    dropRecord(dr, w, old, bestEffort);
    dr->m_reassemblyDropped++;
    return true;
}

// Room in the record's body for [0, need): the body grows with what has
// arrived, within the reader's budget; over it, the writer's spare bodies go
// first, then its oldest incomplete samples. False when no room is left.
bool ensureBody(DataReaderImpl* dr, WriterSampleList* w, DataFragInfo* rec, QN_UINT64 need)
{
    const QN_UINT32 cap = rec->m_payloads.m_maxSize;
    if (need <= cap) {
        return true;
    }
    const QN_UINT32 full = rec->m_dataSize - 4;
    if (need > full) {
        return false;
    }
    QN_UINT64 grown = (QN_UINT64)cap * 2 > need ? (QN_UINT64)cap * 2 : need;
    if (grown < 4096) {
        grown = 4096;
    }
    if (grown > full) {
        grown = full;
    }
    const QN_UINT64 budget = dr->m_drConfig.m_maxReassemblyBytes;
    while (dr->m_reassemblyBytes + (grown - cap) > budget) {
        if (w->m_freeFragInfo != NULL) {
            for (DataFragInfo* f = w->m_freeFragInfo; f != NULL; f = f->m_nextFragInfo) {
                releaseBody(f);
            }
            if (dr->m_reassemblyBytes + (grown - cap) <= budget) {
                break;
            }
        }
        if (!dropOldest(dr, w, rec)) {
            return false;
        }
    }
    QN_INT8* body = (QN_INT8*)QNMalloc(NULL, (QN_UINT32)grown);
    if (body == NULL) {
        return false;
    }
    if (rec->m_payloads.m_base != NULL) {
        memcpy(body, rec->m_payloads.m_base, cap);
        QNDealloc(NULL, rec->m_payloads.m_base);
    }
    MessageBlockInit(&rec->m_payloads, body, (QN_UINT32)grown, NULL, false);
    rec->m_reader = dr;
    dr->m_reassemblyBytes += grown - cap;
    return true;
}

// Places one fragment; false when it could not be taken (left missing).
QN_INT32 placeFragment(DataReaderImpl* dr, WriterSampleList* w, DataFragInfo* rec, const DataFrag& f, QN_UINT32 i,
                       const FragGeometry& g, const MessageBlock* payload, QN_UINT64 pos)
{
    const QN_UINT32 len = g.length(i);
    const QN_UINT64 off = g.start(i);
    if (rec->m_onSite) {
        QNDDSTypePlugin* tp = dr->m_relatedTypePlugin;
        if (!DataReaderImplEnsureSampleObject(dr, rec->m_sampleNode)) {
            return -1;
        }
        QN_INT8* bytes = chainSpan(payload, pos, len);
        if (bytes == NULL || tp->m_onSiteDeserializeFunc == NULL) {
            return 1;
        }
        const bool little = i == 1 ? (f.m_dataInfo.m_cdrType[1] == CDR_LE[1] || f.m_dataInfo.m_cdrType[1] == PL_CDR_LE[1])
                                   : true;
        MessageBlock view;
        MessageBlockInit(&view, bytes, len, NULL, false);
        view.m_wrPtr = len;
        CDRDeserializer cdr;
        CDRDeserializerInitial(&cdr, &view, little);
        const QN_INT32 r = tp->m_onSiteDeserializeFunc(&cdr, rec->m_sampleNode->m_payloadData, (DDS_ULong)off,
                                                       g.dataSize - 4, bytes, len, dr->m_fixedHeaderLen,
                                                       tp->m_typeSupport);
        if (r < 0) {
            DR_LOG(QNLOG_ERROR,
                   "reader(%s %s %s) invoke m_onSiteDeserializeFunc offset(%u) dataSize(%u) rdPtr(%u) payloadSize(%u) "
                   "fixedHeaderLen(%u) failed(%d).",
                   GuidToString(&dr->m_guid), dr->m_relatedTopic->m_description.m_topicName,
                   dr->m_relatedTopic->m_description.m_typeName, (unsigned)off, g.dataSize, (unsigned)pos, len,
                   dr->m_fixedHeaderLen, (int)r);
            return -1;
        }
        return 0;
    }
    if (!ensureBody(dr, w, rec, off + len)) {
        traceFrag(dr, 579, "no reassembly room for fragment", f.m_writerSN, i, rec->m_recvedNum);
        return 1;
    }
    if (!chainCopy(payload, pos, len, bodyOf(rec) + off)) {
        DR_LOG(QNLOG_ERROR,
               "reader(%s %s %s) copy fragment(%u) payload rdPtr(%u) wrPtr(%u) next message offset (%d) failed.",
               GuidToString(&dr->m_guid), dr->m_relatedTopic->m_description.m_topicName,
               dr->m_relatedTopic->m_description.m_typeName, i, (unsigned)pos, (unsigned)(pos + len), (int)len);
        return 1;
    }
    return 0;
}

// The sample is complete: fill its node and hand it to the window.
QN_INT32 completeSample(DataReaderImpl* dr, WriterSampleList* w, DataFragInfo* rec, const GUID_t& srcId,
                        const DataFrag& f, RTPSReceiver* receiver)
{
    DataSampleNode* node = rec->m_sampleNode;
    const DDS_SequenceNumber_t seq = rec->m_seqNum;
    const QN_UINT32 body = rec->m_dataSize - 4;
    node->m_sampleSize = body;
    MessageBlock view;
    MessageBlock* payload = NULL;
    if (!rec->m_onSite) {
        MessageBlockInit(&view, bodyOf(rec), body, NULL, false);
        view.m_wrPtr = body;
        payload = &view;
    } else {
        QNMsgStatisticsInfoCountSamples(&dr->m_msgInfo, 1, body);
    }
    const bool little = rec->m_dataInfo.m_cdrType[1] == CDR_LE[1] || rec->m_dataInfo.m_cdrType[1] == PL_CDR_LE[1];
    // The node's payload is the record's body, not the receive buffer.
    const QN_UINT32 savedNext = receiver->m_nextMsgOffset;
    receiver->m_nextMsgOffset = body;
    QN_INT32 r = DataReaderImplFillDataSampleNode(dr, w, node, &srcId, &seq, &rec->m_inlineQos, receiver, true,
                                                  rec->m_onSite != 0, little, payload);
    receiver->m_nextMsgOffset = savedNext;
    if (r < 0) {
        DR_LOG(QNLOG_ERROR, "reader(%s) fillDataSampleNode for dataMsg(%d %u) from srcId(%s) failed(%d).",
               GuidToString(&dr->m_guid), seq.high, seq.low, GuidToString2(&srcId), (int)r);
        w->m_lastFragSeqNum = SEQUENCENUMBER_ZERO;
        w->m_lastDataFragInfo = NULL;
        rec->m_sampleNode = NULL;
        DataReaderImplGiveBackUnplaced(dr, w, node, &seq);
        w->m_dataFragInfo->erase(seq);
        WriterSampleListReturnFragInfo(w, rec);
        DataReaderImplCountRecv(dr, w, RTPS_MSG_INVALID);
        DataReaderImplWriteOffMalformed(dr, w, &seq, r);
        return -1;
    }
    node->m_storeRst = DataReaderImplVerifyStoreSampleCondition(dr, node);
    if (node->m_storeRst < 0) {
        // Refused for now (a full KEEP_ALL history): the first fragment of
        // this submessage is taken back so that it is asked for again.
        node->m_isPartialSample = 1;
        if (DisjointFragmentNumRemove(&rec->m_recvFrag, f.m_startFragNum)) {
            rec->m_recvedNum--;
        }
        traceFrag(dr, 520, "store refused, fragment taken back", seq,
                  f.m_startFragNum, rec->m_recvedNum);
        return 0;
    }
    w->m_lastFragSeqNum = SEQUENCENUMBER_ZERO;
    w->m_lastDataFragInfo = NULL;
    rec->m_sampleNode = NULL;
    w->m_dataFragInfo->erase(seq);
    WriterSampleListReturnFragInfo(w, rec);
    DataReaderImplSetRecvInfo(node, receiver);
    r = DataReaderImplDataWriterStoreData(dr, w, &seq, node);
    if (r < 0) {
        DR_LOG(QNLOG_ERROR, "reader(%s) store data to writer(%s) failed(%d).", GuidToString(&dr->m_guid),
               GuidToString2(&srcId), (int)r);
        if (node->m_ownerInstance != NULL && node->m_ownerInstance->m_notStoredSample > 0) {
            node->m_ownerInstance->m_notStoredSample--;
        }
        DataReaderImplGiveBackUnplaced(dr, w, node, &seq);
        return -1;
    }
    return DataReaderImplDeliverData(dr, w);
}

QN_INT32 onDataFrag(DataReaderImpl* dr, const GUID_t& srcId, const DataFrag& f, MessageBlock* payload,
                    RTPSReceiver* receiver)
{
    WriterSampleList* w = DataReaderImplFindWriter(dr, &srcId, true);
    if (w == NULL) {
        DataReaderImplCountRecv(dr, NULL, RTPS_MSG_INVALID);
        return 0;
    }
    // Every size and number is checked against each other and against the
    // bytes really there before anything is reserved or moved.
    // Numbers from 1 to 2^62 only: no distance to them can overflow.
    if (f.m_writerSN.high < 0 || f.m_writerSN.high >= 0x40000000 || sn64(f.m_writerSN) == 0) {
        return refuse(dr, w, f, "sequence number");
    }
    FragGeometry g;
    g.fragSize = (QN_UINT32)f.m_fragSize + ((QN_UINT32)f.m_extraFlags[0] << 24) + ((QN_UINT32)f.m_extraFlags[1] << 16);
    g.dataSize = f.m_dataSize;
    if (g.fragSize < 4 || g.dataSize < 4) {
        return refuse(dr, w, f, "size");
    }
    const QN_UINT64 total = ((QN_UINT64)g.dataSize + g.fragSize - 1) / g.fragSize;
    if (total > DISJOINTFRAGMENTNUM_MAX_FRAGMENT) {
        DR_LOG(QNLOG_ERROR, "reader(%s) receive data with too many fragments(receive %u, max %u).",
               GuidToString(&dr->m_guid), (unsigned)total, DISJOINTFRAGMENTNUM_MAX_FRAGMENT);
        return refuse(dr, w, f, "fragments");
    }
    g.total = (QN_UINT32)total;
    const QN_UINT64 last = (QN_UINT64)f.m_startFragNum + f.m_fragInSubMsg - 1;
    if (f.m_startFragNum == 0 || f.m_fragInSubMsg == 0 || last > total) {
        return refuse(dr, w, f, "numbers");
    }
    const QN_UINT32 typeMax = dr->m_maxSampleSize != 0 ? dr->m_maxSampleSize : 0xFFFFFFFFu;
    if (g.dataSize - 4 > READER_MAX_FRAG_SAMPLE_SIZE || g.dataSize - 4 > typeMax) {
        return refuse(dr, w, f, "sample size");
    }
    const QN_UINT64 from = MessageBlockGetRdPtr(payload);
    if (receiver->m_nextMsgOffset < from || receiver->m_nextMsgOffset > chainWritten(payload)) {
        return refuse(dr, w, f, "payload");
    }
    QN_UINT64 expected = 0;
    for (QN_UINT32 i = f.m_startFragNum; i <= (QN_UINT32)last; ++i) {
        expected += g.length(i);
    }
    // Up to three octets of alignment may follow the last fragment.
    const QN_UINT64 have = receiver->m_nextMsgOffset - from;
    if (have < expected || have > expected + 3) {
        return refuse(dr, w, f, "payload length");
    }

    QN_UINT32 requested = 1;
    const QN_INT32 chk = DataReaderImplDataRTPSCheck(dr, &f.m_writerSN, &requested, w);
    if (chk < 1) {
        DataReaderImplCountRecv(dr, w, RTPS_MSG_INVALID);
        return chk;
    }
    DataReaderImplCountRecv(dr, w, RTPS_MSG_DATA_FRAG);
    const bool bestEffort = dr->m_qos.reliability.kind == DDS_BEST_EFFORT_RELIABILITY_QOS;
    DataFragInfoMap* map = fragMap(w);
    if (map == NULL) {
        return -1;
    }
    DataFragInfo* rec = NULL;
    if (w->m_lastDataFragInfo != NULL && sameSn(f.m_writerSN, w->m_lastFragSeqNum)) {
        rec = w->m_lastDataFragInfo;
    } else {
        if (bestEffort && sn64(w->m_lastFragSeqNum) != 0) {
            if (sn64(f.m_writerSN) < sn64(w->m_lastFragSeqNum)) {
                traceFrag(dr, 505, "ignore leased fragment, lastFragSeqNum", f.m_writerSN,
                          (QN_UINT32)w->m_lastFragSeqNum.high, w->m_lastFragSeqNum.low);
                return 0;
            }
        }
        if (bestEffort) {
            // A best-effort writer has at most one sample under reassembly.
            for (DataFragInfoMap::iterator it = map->begin(); it != map->end();) {
                DataFragInfo* old = it->second;
                if (sameSn(old->m_seqNum, f.m_writerSN)) {
                    ++it;
                    continue;
                }
                if (sn64(old->m_seqNum) > sn64(f.m_writerSN)) {
                    return 0; // older than the sample under reassembly
                }
                it = map->erase(it);
                traceFrag(dr, 506, "remove buffered frags for newer sample", old->m_seqNum, f.m_writerSN.low, 0);
                dropRecord(dr, w, old, true);
            }
        }
        if (rec == NULL) {
            DataFragInfoMap::iterator it = map->find(f.m_writerSN);
            rec = it != map->end() ? it->second : NULL;
        }
        if (rec == NULL) {
            // A best-effort stream keeps increasing numbers, as whole samples do.
            if (bestEffort && sn64(f.m_writerSN) <= sn64(w->m_maxSeqNum)) {
                return 0;
            }
            // A writer keeps a bounded number of samples in reassembly.
            while (map->size() >= READER_MAX_FRAG_SAMPLES_PER_WRITER && dropOldest(dr, w, NULL)) {
            }
            w->m_fragSize = g.fragSize;
            // On-site decoding sizes the sample object for the whole body at
            // once, so only a body of modest size takes that path.
            const bool onSite = dr->m_onSiteDeSerialize && dr->m_fixedHeaderLen < g.fragSize &&
                                g.dataSize - 4 <= READER_MAX_ONSITE_FRAG_SAMPLE_SIZE;
            traceFrag(dr, 507, "received new sample, fragSize totalFragNum", f.m_writerSN,
                      g.fragSize, g.total);
            rec = WriterSampleListGetFragInfo(dr, w, g.total, onSite ? 0 : g.fragSize, g.dataSize - 4);
            if (rec == NULL) {
                DR_LOG(QNLOG_ERROR, "reader(%s) get fragInfo(%u) fragSize(%u) failed.", GuidToString(&dr->m_guid),
                       g.total, g.fragSize);
                return -1;
            }
            DataSampleNode* node = DataSampleNodeMgrLoanSample(dr, requested);
            if (node == NULL) {
                WriterSampleListReturnFragInfo(w, rec);
                DataReaderImplRejectBySamplesLimit(dr, &f.m_inlineQos.m_paraInfo.m_handle);
                DataReaderImplCountRecv(dr, w, RTPS_MSG_MAX_SAMPLES_LIMITS_DATA);
                return 0;
            }
            if (requested != 0) {
                w->m_maxReservedSeqNum = f.m_writerSN;
            }
            node->m_isPartialSample = 1;
            rec->m_totalFragNum = g.total;
            rec->m_sampleNode = node;
            rec->m_seqNum = f.m_writerSN;
            rec->m_fragSize = g.fragSize;
            rec->m_dataSize = g.dataSize;
            rec->m_onSite = onSite ? 1 : 0;
            resetInlineQos(rec);
            map->insert(DataFragInfoMap::value_type(f.m_writerSN, rec));
        }
    }
    // Later fragments must describe the same sample as the first.
    if (rec->m_fragSize != g.fragSize || rec->m_dataSize != g.dataSize) {
        return refuse(dr, w, f, "geometry");
    }
    WriterSampleListRepairArrived(w, &f.m_writerSN, false);
    QN_UINT64 pos = from;
    for (QN_UINT32 i = f.m_startFragNum; i <= (QN_UINT32)last; pos += g.length(i), ++i) {
        if (DisjointFragmentNumContains(&rec->m_recvFrag, i)) {
            traceFrag(dr, 509, "received and ignore duplicate fragment", f.m_writerSN, i, 0);
            continue;
        }
        const QN_INT32 r = placeFragment(dr, w, rec, f, i, g, payload, pos);
        if (r < 0) {
            return -1;
        }
        if (r > 0) {
            continue;
        }
        DisjointFragmentNumInsert(&rec->m_recvFrag, i);
        rec->m_recvedNum++;
        if (i == 1) {
            resetInlineQos(rec);
            if ((f.m_header.m_subMsgFlags & DATA_FLAG_INLINEQOS) != 0) {
                rec->m_inlineQos.m_paraInfo = f.m_inlineQos.m_paraInfo;
            }
            rec->m_dataInfo = f.m_dataInfo;
        }
        w->m_lastDataFragInfo = rec;
        w->m_lastFragSeqNum = f.m_writerSN;
    }
    traceFrag(dr, 521, "received, recvNum totalFragNum", f.m_writerSN, rec->m_recvedNum,
              rec->m_totalFragNum);
    if (rec->m_recvedNum == rec->m_totalFragNum) {
        return completeSample(dr, w, rec, srcId, f, receiver);
    }
    if (sn64(f.m_writerSN) > sn64(w->m_maxSeqNum)) {
        w->m_maxSeqNum = f.m_writerSN;
    }
    return 0;
}

}  // namespace

DataFragInfo* DataFragInfoNew(DataReaderImpl* dr, QN_UINT32 totalFragNum, QN_UINT32 fragSize, QN_UINT32 sampleSize)
{
    if (totalFragNum > DISJOINTFRAGMENTNUM_MAX_FRAGMENT) {
        DR_LOG(QNLOG_ERROR, "reader(%s) receive data with too many fragments(receive %u, max %u).",
               GuidToString(&dr->m_guid), totalFragNum, DISJOINTFRAGMENTNUM_MAX_FRAGMENT);
        return NULL;
    }
    if (fragSize != 0 && sampleSize > READER_MAX_FRAG_SAMPLE_SIZE) {
        return NULL;
    }
    DataFragInfo* rec = (DataFragInfo*)QNMalloc(NULL, (QN_UINT32)sizeof(DataFragInfo));
    if (rec == NULL) {
        DR_LOG(QNLOG_ERROR, "reader(%s) malloc for DataFragInfo totalFragNum(%d) failed.", GuidToString(&dr->m_guid),
               (int)totalFragNum);
        return NULL;
    }
    memset((void*)rec, 0, sizeof(*rec));
    DisjointFragmentNumInitial(&rec->m_recvFrag);
    MessageBlockInit(&rec->m_payloads, NULL, 0, NULL, false);
    rec->m_reader = dr;
    rec->m_totalFragNum = totalFragNum;
    rec->m_payloadNum = fragSize == 0 ? 0 : totalFragNum;
    resetInlineQos(rec);
    return rec;
}

QN_INT32 DataFragInfoFinalize(DataFragInfo* rec)
{
    if (rec != NULL) {
        ParameterListClearList(&rec->m_inlineQos);
        releaseBody(rec);
        QNDealloc(NULL, rec);
    }
    return 0;
}

DataFragInfo* WriterSampleListGetFragInfo(DataReaderImpl* dr, WriterSampleList* w, QN_UINT32 totalFragNum,
                                          QN_UINT32 fragSize, QN_UINT32 sampleSize)
{
    // A spare whose body already fits is preferred; any other grows its body.
    DataFragInfo** pick = NULL;
    for (DataFragInfo** link = &w->m_freeFragInfo; *link != NULL; link = &(*link)->m_nextFragInfo) {
        if (pick == NULL || (*link)->m_payloads.m_maxSize >= sampleSize) {
            pick = link;
        }
        if ((*link)->m_payloads.m_maxSize >= sampleSize) {
            break;
        }
    }
    if (pick == NULL) {
        return DataFragInfoNew(dr, totalFragNum, fragSize, sampleSize);
    }
    DataFragInfo* rec = *pick;
    *pick = rec->m_nextFragInfo;
    rec->m_nextFragInfo = NULL;
    w->m_freeFragInfoNum--;
    if (fragSize == 0) {
        releaseBody(rec);  // decoded on site: no body
    }
    rec->m_recvedNum = 0;
    rec->m_totalFragNum = totalFragNum;
    rec->m_payloadNum = fragSize == 0 ? 0 : totalFragNum;
    return rec;
}

QN_INT32 WriterSampleListReturnFragInfo(WriterSampleList* w, DataFragInfo* rec)
{
    rec->m_payloads.m_rdPtr = rec->m_payloads.m_wrPtr = 0;
    rec->m_sampleNode = NULL;
    rec->m_recvedNum = 0;
    DisjointFragmentNumCleanup(&rec->m_recvFrag);
    if (w->m_freeFragInfoNum < w->m_maxFreeFragInfoNum) {
        rec->m_nextFragInfo = w->m_freeFragInfo;
        w->m_freeFragInfo = rec;
        w->m_freeFragInfoNum++;
    } else if (w->m_freeFragInfo != NULL) {
        // The newest takes the head's place.
        DataFragInfo* head = w->m_freeFragInfo;
        rec->m_nextFragInfo = head->m_nextFragInfo;
        w->m_freeFragInfo = rec;
        DataFragInfoFinalize(head);
    } else {
        DataFragInfoFinalize(rec);
    }
    return 0;
}

DataFragInfo* WriterSampleListFindFragInfo(WriterSampleList* w, const DDS_SequenceNumber_t* seqNum)
{
    if (w->m_dataFragInfo == NULL || w->m_dataFragInfo->empty()) {
        return NULL;
    }
    DataFragInfoMap::iterator it = w->m_dataFragInfo->find(*seqNum);
    return it != w->m_dataFragInfo->end() && sameSn(it->second->m_seqNum, *seqNum) ? it->second : NULL;
}

QN_UINT32 WriterSampleListFragInfoCount(const WriterSampleList* w)
{
    return w->m_dataFragInfo == NULL ? 0 : (QN_UINT32)w->m_dataFragInfo->size();
}

void WriterSampleListDropFragInfosBelow(DataReaderImpl* dr, WriterSampleList* w, const DDS_SequenceNumber_t* seqNum)
{
    if (w->m_dataFragInfo == NULL || w->m_dataFragInfo->empty()) {
        return;
    }
    w->m_lastFragSeqNum = SEQUENCENUMBER_ZERO;
    w->m_lastDataFragInfo = NULL;
    DataFragInfoMap::iterator it = w->m_dataFragInfo->begin();
    while (it != w->m_dataFragInfo->end() && sn64(it->second->m_seqNum) < sn64(*seqNum)) {
        DataFragInfo* rec = it->second;
        it = w->m_dataFragInfo->erase(it);
        traceFrag(dr, 477, "clean sample fragInfo", rec->m_seqNum, rec->m_recvedNum, rec->m_totalFragNum);
        dropRecord(dr, w, rec, false);
    }
}

void WriterSampleListDropFragInfoAt(DataReaderImpl* dr, WriterSampleList* w, const DDS_SequenceNumber_t* seqNum)
{
    DataFragInfo* rec = WriterSampleListFindFragInfo(w, seqNum);
    if (rec != NULL) {
        w->m_dataFragInfo->erase(*seqNum);
        traceFrag(dr, 576, "mark sample lost, remove frag", rec->m_seqNum, rec->m_recvedNum, rec->m_totalFragNum);
        dropRecord(dr, w, rec, false);
    }
}

void WriterSampleListReleaseFragInfos(DataReaderImpl* dr, WriterSampleList* w)
{
    if (w->m_dataFragInfo != NULL) {
        while (!w->m_dataFragInfo->empty()) {
            DataFragInfo* rec = w->m_dataFragInfo->begin()->second;
            w->m_dataFragInfo->erase(w->m_dataFragInfo->begin());
            // The writer's window returns the units its slots reserved.
            if (rec->m_sampleNode != NULL) {
                rec->m_sampleNode->m_isPartialSample = 1;
                rec->m_sampleNode->m_ownerInstance = NULL;
                DataSampleNodeMgrReturnSample(dr, rec->m_sampleNode);
            }
            DataFragInfoFinalize(rec);
        }
        delete w->m_dataFragInfo;
        w->m_dataFragInfo = NULL;
    }
    while (w->m_freeFragInfo != NULL) {
        DataFragInfo* rec = w->m_freeFragInfo;
        w->m_freeFragInfo = rec->m_nextFragInfo;
        DataFragInfoFinalize(rec);
    }
    w->m_freeFragInfoNum = 0;
    w->m_lastDataFragInfo = NULL;
    w->m_lastFragSeqNum = SEQUENCENUMBER_ZERO;
}

// Weak, like the other dispatch entries: the dispatch's own tests put
// recording receivers in its place.
QNDDS_TEST_SEAM QN_INT32 DataReaderImplOnDataFragReceived(DataReaderImpl* dr, const GUID_t* srcId,
                                                                const DataFrag* dataMsg, MessageBlock* payload,
                                                                RTPSReceiver* receiver)
{
    if (dr == NULL || dr->m_parent == NULL || srcId == NULL || dataMsg == NULL || payload == NULL ||
        receiver == NULL) {
        return -1;
    }
    // Fragments are copied out of the receive buffer: the next datagram may
    // land at its start.
    if (receiver->m_recvBufState.m_bufferCount > 1) {
        receiver->m_recvBufState.m_nextOffset = 0;
    }
    const bool withSub = DataReaderImplLockInOrder(dr);
    QN_INT32 r = 0;
    if (dr->m_base.m_enabled == ENABLED) {
        if (dr->m_callBackHandle == 0) {
            dr->m_callBackHandle = pthread_self();
        }
        r = onDataFrag(dr, *srcId, *dataMsg, payload, receiver);
    }
    DataReaderImplUnlockInOrder(dr, withSub);
    return r;
}
