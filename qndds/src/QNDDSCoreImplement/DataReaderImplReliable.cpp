// A reliable reader's half of the protocol: HEARTBEAT and GAP write off what
// the writer no longer holds or never sends, and ACKNACK and NACK_FRAG ask
// for what is missing, within the room the reader has. Everything runs under
// the reader's store lock; the periodic ACKNACK takes the participant's
// lock first.
#include <string.h>

#include "DataReaderImplReliable.h"
#include "DomainParticipantImpl.h"
#include "NackFrag.h"
#include "QNNetwork.h"
#include "QNSedp.h"
#include "QNSharedMemory.h"
#include "QNSpdp.h"
#include "QNTypeToString.h"
#include "RTPSMsgHeader.h"
#include "SubscriberImpl.h"
#include "TopicImpl.h"

namespace {

QN_INT64 sn64(const DDS_SequenceNumber_t& s)
{
    return (QN_INT64)(((QN_UINT64)(QN_UINT32)s.high << 32) | s.low);
}

DDS_SequenceNumber_t snOf(QN_INT64 v)
{
    DDS_SequenceNumber_t s;
    s.high = (QN_INT32)((QN_UINT64)v >> 32);
    s.low = (QN_UINT32)v;
    return s;
}

QN_UINT32 slotOf(const WriterSampleList* w, QN_INT64 seq)
{
    return (QN_UINT32)(seq - 1) & (w->m_recvWindowSize - 1);
}

DomainParticipantImpl* participantOf(DataReaderImpl* dr)
{
    return dr->m_parent != NULL ? dr->m_parent->m_owner : NULL;
}

bool littleOf(DataReaderImpl* dr)
{
    DomainParticipantImpl* dp = participantOf(dr);
    return dp == NULL || dp->m_qos.rtps_message_little_endian;
}

// Link counter and message statistics may take different kinds.
void countKinds(DataReaderImpl* dr, WriterSampleList* w, DDS_RTPS_MESSAGE_KIND link, DDS_RTPS_MESSAGE_KIND stats)
{
    QNMsgStatisticsInfoCountRecv(&dr->m_msgInfo, stats);
    if (w != NULL) {
        QNMsgStatisticsInfoAdd(&w->m_recvCount[link], 1);
    }
}

void trace(DataReaderImpl* dr, QN_UINT32 no, const char* what, const WriterSampleList* w)
{
    const char* topic = dr->m_relatedTopic != NULL ? dr->m_relatedTopic->m_description.m_topicName : NULL;
    if (QNLogEntityDebugWanted() && QNLogVerifyDebugCondition(no, topic, &dr->m_guid)) {
        QNLogAquireLock();
        QNLogToConsole(QNLOG_ADMIN_INFO, &dr->m_guid, topic, no, "qndds/src/QNDDSCoreImplement/DataReaderImpl",
                       __FUNCTION__, __LINE__,
                       "reader(%s) %s writer(%s) expected(%d %u) delivering(%d %u) maxSeqNum(%d %u) windSize(%u)",
                       GuidToString(&dr->m_guid), what, GuidToString2(&w->m_writerId), w->m_expectNum.high,
                       w->m_expectNum.low, w->m_deliveringNum.high, w->m_deliveringNum.low, w->m_maxSeqNum.high,
                       w->m_maxSeqNum.low, w->m_recvWindowSize);
        QNLogReleaseLock();
    }
}

// Moves the expected number only when its slot lies in the window; beyond
// it a slot would alias an earlier number.
void moveExpected(DataReaderImpl* dr, WriterSampleList* w)
{
    if (sn64(w->m_expectNum) - sn64(w->m_deliveringNum) < (QN_INT64)w->m_recvWindowSize) {
        DataReaderImplMoveToNextExpectedNum(dr, w);
    }
}

// Everything below `first` is delivered or written off as lost; what had
// already arrived from `first` on follows in order.
void writeOffBelow(DataReaderImpl* dr, WriterSampleList* w, QN_INT64 first)
{
    w->m_expectNum = snOf(first);
    moveExpected(dr, w);
    DataReaderImplDeliverData(dr, w);
    const QN_INT64 expect = sn64(w->m_expectNum);
    const QN_INT64 delivering = sn64(w->m_deliveringNum);
    if (expect > delivering) {
        const QN_INT64 lost = expect - delivering;
        const QN_INT32 add = lost > 0x7FFFFFFF ? 0x7FFFFFFF : (QN_INT32)lost;
        dr->m_sampleLostStatus.total_count += add;
        dr->m_sampleLostStatus.total_count_change += add;
        GUIDToDDS_InstanceHandle(&w->m_writerId, &dr->m_sampleLostStatus.writer_handle);
        dr->m_sampleLostStatus.start_seq = w->m_deliveringNum;
        dr->m_sampleLostStatus.end_seq = snOf(expect - 1);
        DataReaderImplInfoPlainStatus(dr, DDS_SAMPLE_LOST_STATUS);
        // The numbers skipped give back the units reserved for them.
        const QN_INT64 reserved = sn64(w->m_maxReservedSeqNum);
        const QN_INT64 reservedTo = reserved < expect - 1 ? reserved : expect - 1;
        if (reservedTo >= delivering) {
            dr->m_recvQueue.m_dataSampleMgr.m_curAvailSampleNum += (QN_UINT32)(reservedTo - delivering + 1);
        }
        w->m_deliveringNum = w->m_expectNum;
    }
    if (sn64(w->m_maxReservedSeqNum) < sn64(w->m_deliveringNum)) {
        w->m_maxReservedSeqNum = snOf(sn64(w->m_deliveringNum) - 1);
    }
    if (sn64(w->m_maxSeqNum) < sn64(w->m_expectNum)) {
        w->m_maxSeqNum = snOf(sn64(w->m_expectNum) - 1);
    }
    moveExpected(dr, w);
    DataReaderImplDeliverData(dr, w);
}

// A number the writer will not send: its empty slot becomes the lost
// marker; a sample under reassembly is dropped when asked.
void markLost(DataReaderImpl* dr, WriterSampleList* w, QN_INT64 s, bool dropFragments)
{
    ReceivedWindowNode* slot = &w->m_recvedSamples[slotOf(w, s)];
    if (slot->m_sampleNode == NULL) {
        slot->m_sampleNode = DATA_SAMPLE_NODE_GAP_MARKER;
    }
    if (dropFragments) {
        const DDS_SequenceNumber_t seq = snOf(s);
        WriterSampleListDropFragInfoAt(dr, w, &seq);
    }
    if (sn64(w->m_maxSeqNum) < s) {
        w->m_maxSeqNum = snOf(s);
    }
}

// Sequence numbers from the wire are used only from 1 to 2^62, so that no
// distance or sum below can overflow.
bool plausible(const DDS_SequenceNumber_t& s)
{
    return s.high >= 0 && s.high < 0x40000000 && (s.high > 0 || s.low > 0);
}

bool inWindow(const WriterSampleList* w, QN_INT64 s)
{
    const QN_INT64 d = s - sn64(w->m_deliveringNum);
    return d >= 0 && d < (QN_INT64)w->m_recvWindowSize;
}

QN_INT64 nsSince(const DDS_Time_t& then)
{
    DDS_Time_t now;
    QNGetNowTime(&now);
    return ((QN_INT64)now.sec - then.sec) * 1000000000 + ((QN_INT64)now.nanosec - (QN_INT64)then.nanosec);
}

QN_INT64 durationNs(const DDS_Duration_t& d)
{
    return (QN_INT64)d.sec * 1000000000 + d.nanosec;
}

// How long a request holds back the next one: the configured suppression,
// shortened to the measured repair round trip, so that a request or answer
// lost costs one round trip and the next heartbeat, not the whole period.
// Never below 100 us: a round trip is never measured that short reliably.
QN_INT64 suppressionNs(const DataReaderImpl* dr, const WriterSampleList* w)
{
    const QN_INT64 configured = durationNs(dr->m_drConfig.m_defalutHbSuppression);
    if (w->m_repairRoundTripNs <= 0) {
        return configured;
    }
    const QN_INT64 rtt = w->m_repairRoundTripNs < 100000 ? 100000 : w->m_repairRoundTripNs;
    return rtt < configured ? rtt : configured;
}

void setAckNackLength(AckNack* ack)
{
    ack->m_header.m_submessageLength =
        (QN_UINT16)(ACKNACK_HEADER_MINSIZE - 4 + 4 * ((ack->m_readerSNState.m_numBits + 31) / 32));
}

void logError(DataReaderImpl* dr, const char* text)
{
    DR_LOG(QNLOG_ERROR, "reader(%s) %s", GuidToString(&dr->m_guid), text);
}

// The NACK_FRAGs of every listed sample into `msg`, after its INFO_DST.
void serializeNackFrags(DataReaderImpl* dr, WriterSampleList* w, DataFragInfo* list, NackFrag* nf, MessageBlock* msg,
                        QN_UINT32 reserve = 0)
{
    NackFragInitial(nf, littleOf(dr) ? 1 : 0);
    nf->m_readerId = dr->m_guid.m_entityId;
    nf->m_writerId = w->m_writerId.m_entityId;
    for (DataFragInfo* rec = list; rec != NULL; rec = rec->m_nextFragInfo) {
        FragmentNumber_t start = 1;
        while (start <= rec->m_totalFragNum && MessageBlockSpace(msg) >= NACKFRAG_MAXSIZE + reserve) {
            memset(nf->m_fragNumState.m_bitMap, 0, sizeof(nf->m_fragNumState.m_bitMap));
            DisjointFragmentNumGetSeqSet(&rec->m_recvFrag, rec->m_totalFragNum, FRAGMENTNUMBERSET_MAX_BITS,
                                         &nf->m_fragNumState, &start);
            if (nf->m_fragNumState.m_numBits == 0) {
                break;
            }
            // Bits past the set's end name no fragment: they go out clear.
            const QN_UINT32 nb = nf->m_fragNumState.m_numBits;
            if (nb % 32 != 0) {
                nf->m_fragNumState.m_bitMap[nb / 32] &= ~(0xFFFFFFFFu >> (nb % 32));
            }
            nf->m_writerSN = rec->m_seqNum;
            nf->m_count = ++w->m_ackNackCounter;
            nf->m_header.m_submessageLength = (QN_UINT16)(NACKFRAG_MINSIZE - 4 + 4 * ((nf->m_fragNumState.m_numBits + 31) / 32));
            if (NackFragSerialize(nf, msg) != 1) {
                DR_LOG(QNLOG_ERROR, "serialize fragment number failed.");
                break;
            }
        }
    }
}

// Runs `body` under the reader's feed hold with the sender's record; an
// unmatched sender is only counted.
template <class Body>
QN_INT32 withMatchedWriter(DataReaderImpl* dr, const GUID_t* srcId, Body body)
{
    if (dr == NULL || dr->m_parent == NULL || srcId == NULL) {
        return -1;
    }
    const bool withSub = DataReaderImplLockInOrder(dr);
    if (dr->m_base.m_enabled == ENABLED) {
        WriterSampleList* w = DataReaderImplFindWriter(dr, srcId, false);
        if (w == NULL) {
            countKinds(dr, NULL, RTPS_MSG_UNKNOWN_WRITER_DATA, RTPS_MSG_INVALID);
        } else {
            body(w);
        }
    }
    DataReaderImplUnlockInOrder(dr, withSub);
    return 0;
}

// The INFO_TS of a clock-offset request, when the ACKNACK carries one.
bool serializeClockRequest(DataReaderImpl* dr, WriterSampleList* w, AckNack* ack, MessageBlock* msg)
{
    if (DataReaderNTPRequestWithAckNack(dr, w, ack) != 1) {
        return true;
    }
    InfoTimeStamp ts;
    InfoTimeStampInitial(&ts, littleOf(dr) ? 1 : 0);
    QNGetNowTime(&ts.m_value);
    return InfoTsSerialize(&ts, msg) == 1;
}

// A writer over shared memory gets the reader's answers through the link
// back to it: it has no network address to answer to. 0 when written.
// An answer that finds the ring full is dropped, not waited for: the writer's
// process may be blocked writing to this reader, and the next heartbeat asks
// again.
QN_INT32 writeToLink(WriterSampleList* w, MessageBlock* chain, QN_UINT32 blocks)
{
    QNShmemSendLocator* link = (QNShmemSendLocator*)w->m_sendLocator;
    QNNetBuf bufs[3];
    QN_UINT32 count = 0;
    QN_UINT32 bytes = 4;
    for (MessageBlock* b = chain; b != NULL && count < blocks && count < 3; b = b->m_cont, ++count) {
        bufs[count].content = b->m_base + b->m_rdPtr;
        bufs[count].length = b->m_wrPtr - b->m_rdPtr;
        bytes += bufs[count].length;
    }
    const QN_UINT32 rd = __atomic_load_n(&link->m_buffer->m_rdPtr, __ATOMIC_ACQUIRE);
    const QN_UINT32 wr = __atomic_load_n(&link->m_buffer->m_wrPtr, __ATOMIC_ACQUIRE);
    if (QNShmemRingFree(rd, wr, link->m_wndSize) < bytes) {
        return -1;
    }
    return QNShmemWrite(link, bufs, count) == 0 ? 0 : -1;
}

// Header, the INFO_TS of a clock-offset request, INFO_DST, the NACK_FRAGs
// of the listed samples and ACKNACK into the reader's own message block.
// The ACKNACK goes last: the writer's heartbeat after it then follows every
// repair the message asks for.
QN_INT32 serializeOwnAckNack(DataReaderImpl* dr, WriterSampleList* w, InfoDestination* dst, AckNack* ack,
                             MessageBlock* blk, DataFragInfo* nackList = NULL)
{
    RTPSMsgHeader header;
    header.m_protocol = PROTOCOL_RTPS_LITTLE_ENDIAN;
    header.m_version = PROTOCOLVERSION;
    header.m_vendorId = VENDORID_QN;
    header.m_guidPrefix = dr->m_guid.m_prefix;
    blk->m_rdPtr = blk->m_wrPtr = 0;
    blk->m_cont = NULL;
    if (!RTPSMsgHeaderSerialize(&header, blk)) {
        logError(dr, "serialize rtpsmsgheader failed.");
        return -2;
    }
    if (!serializeClockRequest(dr, w, ack, blk)) {
        logError(dr, "serialize info ts failed.");
        return -3;
    }
    if (InfoDstSerialize(dst, blk) != 0) {
        logError(dr, "serialize info dst failed.");
        return -3;
    }
    if (nackList != NULL) {
        NackFrag nf;
        serializeNackFrags(dr, w, nackList, &nf, blk, ACKNACK_HEADER_MINSIZE + 4 * 8);
    }
    if (AckNackSerialize(ack, blk) != 0) {
        logError(dr, "serialize info acknack blk failed.");
        return -4;
    }
    return 0;
}

// The reader's own feedback message, outside a HEARTBEAT reply: over the
// shared-memory link back to the writer when there is one, to the writer's
// unicast addresses through a gateway, else as discovery routes it.
QN_INT32 sendByDiscovery(DataReaderImpl* dr, DomainParticipantImpl* dp, WriterSampleList* w, MessageBlock* blk)
{
    const bool userReader = (dr->m_guid.m_entityId.entityKind & 0xC0) == 0;
    if (userReader && dp->m_qos.gateway.kind == 2) {
        // Through a gateway: straight to each unicast address of the writer.
        QNNetSocksAddr* addrs = NULL;
        unsigned addrNum = 0;
        QNNetLocator** netLocs = NULL;
        unsigned netLocNum = 0;
        if (QNSedpGetWriterAddrs(dp->m_sedp, &w->m_writerId, NULL, &addrs, &addrNum, &netLocs, &netLocNum) < 0) {
            DR_LOG(QNLOG_ADMIN_INFO, "get writer address failed.");
            return -1;
        }
        QNNetLocator* sendLoc = dr->m_sendLocator != NULL ? dr->m_sendLocator : dp->m_defaultSendLocator;
        QNNetBuf buf;
        buf.content = blk->m_base;
        buf.length = blk->m_wrPtr;
        for (unsigned i = 0; i < addrNum; ++i) {
            const QNNetECode rc = QNNetSend(sendLoc, &buf, 1, &addrs[i], 0);
            if (rc != QNNET_SUCCEED) {
                DR_LOG(QNLOG_ADMIN_INFO, "send data failed.");
                return -1;
            }
        }
        return 0;
    }
    if (DomainParticipantImplSendMessage(dp, &w->m_writerId, blk) < 0) {
        logError(dr, "send acknack blk failed.");
        return -5;
    }
    return 0;
}

QN_INT32 sendToWriter(DataReaderImpl* dr, DomainParticipantImpl* dp, WriterSampleList* w, MessageBlock* blk)
{
    if (w->m_sendLocator != NULL) {
        if (writeToLink(w, blk, 1) != 0) {
            logError(dr, "send HB response failed.");
            return -1;
        }
        return 0;
    }
    // Discovery's addresses are read under the participant lock, which ranks
    // above the store lock a reader fed outside it holds here: when busy,
    // this request is dropped and the writer's next heartbeat asks for it again.
    if (QNThreadMutexTryAcquire(&dp->m_dpRscLock) == 0) {
        return 0;
    }
    const QN_INT32 r = sendByDiscovery(dr, dp, w, blk);
    QNThreadMutexRelease(&dp->m_dpRscLock);
    return r;
}

}  // namespace

void DataReaderImplWriteOffMalformed(DataReaderImpl* dr, WriterSampleList* w, const DDS_SequenceNumber_t* seqNum,
                                     QN_INT32 fillResult)
{
    if (fillResult != DATA_READER_MALFORMED_SAMPLE || dr->m_qos.reliability.kind != DDS_RELIABLE_RELIABILITY_QOS ||
        !inWindow(w, sn64(*seqNum))) {
        return;
    }
    markLost(dr, w, sn64(*seqNum), false);
    moveExpected(dr, w);
    DataReaderImplDeliverData(dr, w);
}

QN_INT32 DataReaderImplGetWriterSeqNumSet(DataReaderImpl* dr, WriterSampleList* w, const DDS_SequenceNumber_t* lastSeq,
                                          QN_UINT32 maxNum, SequenceNumberSet* set, QN_UINT32* nackFragNum,
                                          DataFragInfo** needNackFrag)
{
    *nackFragNum = 0;
    *needNackFrag = NULL;
    memset(set, 0, sizeof(*set));
    set->m_base = w->m_expectNum;
    const QN_INT64 base = sn64(w->m_expectNum);
    const QN_INT64 d = sn64(*lastSeq) - base;
    if (d < 0) {
        return 0;
    }
    // The set spans as many numbers as its form allows; maxNum bounds the
    // samples asked for, not the span, so that one request reaches past
    // the samples that did arrive.
    QN_INT64 n = d + 1;
    if (n > SEQUENCENUMBERSET_MAX_BITS) {
        n = SEQUENCENUMBERSET_MAX_BITS;
    }
    QN_INT64 highest = 0;
    QN_UINT32 asked = 0;
    DataFragInfo* tail = NULL;
    for (QN_INT64 i = 0; i < n && asked < maxNum; ++i) {
        const QN_INT64 s = base + i;
        if (inWindow(w, s) && w->m_recvedSamples[slotOf(w, s)].m_sampleNode != NULL) {
            continue;
        }
        highest = s;
        ++asked;
        const DDS_SequenceNumber_t seq = snOf(s);
        DataFragInfo* rec = WriterSampleListFindFragInfo(w, &seq);
        if (rec != NULL) {
            rec->m_nextFragInfo = NULL;
            if (tail == NULL) {
                *needNackFrag = rec;
            } else {
                tail->m_nextFragInfo = rec;
            }
            tail = rec;
            ++*nackFragNum;
        } else {
            set->m_bitMap[i / 32] |= 0x80000000u >> (i % 32);
            set->m_numBits = (QN_UINT32)i + 1;
        }
    }
    if (highest == 0) {
        return 0;
    }
    // One NACK per suppression period, unless it was answered meanwhile.
    if (nsSince(w->m_lastNackTime) > suppressionNs(dr, w)) {
        w->m_lastNackMaxSeqNum = SEQUENCENUMBER_ZERO;
    }
    if (sn64(w->m_lastNackMaxSeqNum) == 0) {
        QNGetNowTime(&w->m_lastNackTime);
        w->m_lastNackMaxSeqNum = snOf(highest);
    } else {
        memset(set->m_bitMap, 0, sizeof(set->m_bitMap));
        set->m_numBits = 0;
        *nackFragNum = 0;
        *needNackFrag = NULL;
    }
    return 0;
}

QN_INT32 DataReaderImplConstructAckNack(DataReaderImpl* dr, WriterSampleList* w, const DDS_SequenceNumber_t* lastSeq,
                                        InfoDestination* infoDst, AckNack* ack, QN_UINT32* nackFragNum,
                                        DataFragInfo** needNackFrag)
{
    const QN_INT32 little = littleOf(dr) ? 1 : 0;
    InfoDestinationInitial(infoDst, little);
    infoDst->m_prefix = w->m_writerId.m_prefix;
    AckNackInitial(ack, 1, little);
    memset(ack->m_readerSNState.m_bitMap, 0, sizeof(ack->m_readerSNState.m_bitMap));
    ack->m_readerId = dr->m_guid.m_entityId;
    ack->m_writerId = w->m_writerId.m_entityId;
    ack->m_count = ++w->m_ackNackCounter;
    // Never ask for more samples than the reader can keep.
    QN_UINT64 maxNum = (QN_UINT64)dr->m_recvQueue.m_dataSampleMgr.m_curAvailSampleNum + WriterSampleListFragInfoCount(w);
    if (maxNum > dr->m_drConfig.m_maxNackNum) {
        maxNum = dr->m_drConfig.m_maxNackNum;
    }
    if (maxNum < 1) {
        maxNum = 1;
    }
    DataReaderImplGetWriterSeqNumSet(dr, w, lastSeq, (QN_UINT32)maxNum, &ack->m_readerSNState, nackFragNum,
                                     needNackFrag);
    if (ack->m_readerSNState.m_numBits > 0 && !dr->m_rejectedByInstance) {
        ack->m_header.m_subMsgFlags &= (QN_UINT8)~ACKNACK_FLAG_FINAL;
    }
    setAckNackLength(ack);
    return 0;
}

QN_INT32 DataReaderNTPRequestWithAckNack(DataReaderImpl* dr, WriterSampleList* w, AckNack* ack)
{
    ack->m_header.m_subMsgFlags &= (QN_UINT8)~ACKNACK_FLAG_NTP_REQUEST;
    if (memcmp(&dr->m_guid.m_entityId, &ENTITYID_SEDP_BUILTIN_PUBLICATIONS_READER, sizeof(EntityId_t)) != 0) {
        return 0;
    }
    DomainParticipantImpl* dp = participantOf(dr);
    const QN_INT64 diff = dp != NULL ? QNSpdpGetNTPDiffTime(dp->m_spdp, &w->m_writerId) : QNSPDP_NO_DIFF_TIME;
    if (diff == QNSPDP_NO_DIFF_TIME) {
        ack->m_header.m_subMsgFlags |= ACKNACK_FLAG_NTP_REQUEST;
        return 1;
    }
    w->m_diffTime = diff;
    return 0;
}

QN_INT32 DataReaderImplSendHBReply(DataReaderImpl* dr, WriterSampleList* w, const DDS_SequenceNumber_t* lastSeq,
                                   QNNetSocksAddr* replyLocators, unsigned replyLocatorNum, QNNetLocator** netLocators,
                                   unsigned netLocatorNum, DomainParticipantNetRecvThread* t)
{
    if (t == NULL) {
        return -1;
    }
    QN_UINT32 nackFragNum = 0;
    DataFragInfo* nackList = NULL;
    DataReaderImplConstructAckNack(dr, w, lastSeq, &t->m_infoDst, &t->m_ackNack, &nackFragNum, &nackList);
    MessageBlock* am = &t->m_ackNackMsg;
    am->m_rdPtr = am->m_wrPtr = 0;
    am->m_cont = NULL;
    if (!serializeClockRequest(dr, w, &t->m_ackNack, am)) {
        logError(dr, "serialize info ts for ntp failed.");
        return -3;
    }
    if (InfoDstSerialize(&t->m_infoDst, am) != 0) {
        logError(dr, "serialize info dst for ackNack failed.");
        return -1;
    }
    QN_UINT32 blocks = 2;
    if (nackFragNum != 0) {
        MessageBlock* nm = &t->m_nackFragMsg;
        nm->m_rdPtr = nm->m_wrPtr = 0;
        nm->m_cont = NULL;
        if (InfoDstSerialize(&t->m_infoDst, nm) != 0) {
            DR_LOG(QNLOG_ERROR, "serialize Info_dst failed.");
            return -1;
        }
        serializeNackFrags(dr, w, nackList, &t->m_nackFrag, nm);
        am->m_cont = nm;
        blocks = 3;
    }
    if (AckNackSerialize(&t->m_ackNack, am) != 0) {
        DR_LOG(QNLOG_ERROR, "serialize AckNack failed.");
        return -1;
    }
    t->m_headerMsg.m_rdPtr = 0;
    t->m_headerMsg.m_cont = am;
    QNMsgStatisticsInfoCountSend(&dr->m_msgInfo, RTPS_MSG_ACKNACK);
    const QN_INT32 r = w->m_sendLocator != NULL
                           ? writeToLink(w, &t->m_headerMsg, blocks)
                           : NetRecvSendMessage(t, dr, replyLocators, replyLocatorNum, netLocators, netLocatorNum,
                                                &t->m_headerMsg, blocks);
    t->m_headerMsg.m_cont = NULL;
    if (r < 0) {
        DR_LOG(QNLOG_ERROR, "send HB response failed.");
        return -1;
    }
    return 0;
}

// The dispatch entries and the announcement stay weak: the dispatch's and
// the store's own tests put recording receivers in their place.
QNDDS_TEST_SEAM QN_INT32 DataReaderImplOnHeartbeatReceived(DataReaderImpl* dr, const GUID_t* srcId,
                                                                 const Heartbeat* hb, const RTPSReceiver*,
                                                                 QNNetSocksAddr* locators, unsigned locatorNum,
                                                                 QNNetLocator** netLocators, unsigned netLocatorNum,
                                                                 DomainParticipantNetRecvThread* recvThread,
                                                                 bool fromHeartbeatBatch)
{
    if (hb == NULL) {
        return -1;
    }
    return withMatchedWriter(dr, srcId, [&](WriterSampleList* w) {
        if (!plausible(hb->m_firstSN) || (!plausible(hb->m_lastSN) && sn64(hb->m_lastSN) != 0) ||
            sn64(hb->m_lastSN) < sn64(hb->m_firstSN) - 1) {
            countKinds(dr, w, RTPS_MSG_INVALID, RTPS_MSG_INVALID);
            return;
        }
        if (hb->m_count < w->m_hbCounter) {
            countKinds(dr, w, RTPS_MSG_INVALID, RTPS_MSG_INVALID);
            trace(dr, 473, "ignore stale hbMsg from", w);
            return;
        }
        if (w->m_hbCounter == 0) {
            w->m_ackNackCounter = hb->m_count;
        }
        w->m_hbCounter = hb->m_count;
        if (dr->m_qos.reliability.kind == DDS_BEST_EFFORT_RELIABILITY_QOS) {
            countKinds(dr, w, RTPS_MSG_UNKNOWN_SUBMSGKIND, RTPS_MSG_INVALID);
            return;
        }
        if (sn64(w->m_historySeq) == sn64(SEQUENCENUMBER_MAXIMUM)) {
            w->m_historySeq = hb->m_lastSN;
        }
        // The writer no longer holds the expected number: write off up to
        // its first.
        const QN_INT64 expect = sn64(w->m_expectNum);
        if (expect <= sn64(hb->m_lastSN) && sn64(hb->m_firstSN) > expect) {
            writeOffBelow(dr, w, sn64(hb->m_firstSN));
            WriterSampleListDropFragInfosBelow(dr, w, &w->m_expectNum);
            trace(dr, 478, "update expected after hbMsg from", w);
        }
        // A final heartbeat wants an answer only from a reader that misses some of it.
        const bool final = (hb->m_header.m_subMsgFlags & HEARTBEAT_FLAG_FINAL) != 0;
        if (!final || sn64(w->m_expectNum) <= sn64(hb->m_lastSN)) {
            DataReaderImplSendHBReply(dr, w, &hb->m_lastSN, locators, locatorNum, netLocators, netLocatorNum,
                                      recvThread);
        }
        const DDS_RTPS_MESSAGE_KIND k = fromHeartbeatBatch ? RTPS_MSG_HEARTBEAT_BATCH : RTPS_MSG_HEARTBEAT;
        countKinds(dr, w, k, k);
    });
}

QNDDS_TEST_SEAM QN_INT32 DataReaderImplOnGapReceived(DataReaderImpl* dr, const GUID_t* srcId, const Gap* gap,
                                                           const RTPSReceiver*)
{
    if (gap == NULL) {
        return -1;
    }
    return withMatchedWriter(dr, srcId, [&](WriterSampleList* w) {
        if (!plausible(gap->m_gapStart) || !plausible(gap->m_gapList.m_base) ||
            sn64(gap->m_gapList.m_base) < sn64(gap->m_gapStart)) {
            countKinds(dr, w, RTPS_MSG_INVALID, RTPS_MSG_INVALID);
            return;
        }
        countKinds(dr, w, RTPS_MSG_GAP, RTPS_MSG_GAP);
        // A best-effort reader keeps no window to move.
        if (dr->m_qos.reliability.kind == DDS_BEST_EFFORT_RELIABILITY_QOS) {
            return;
        }
        w->m_lastNackMaxSeqNum = SEQUENCENUMBER_ZERO;
        const QN_INT64 start = sn64(gap->m_gapStart);
        const QN_INT64 listBase = sn64(gap->m_gapList.m_base);
        const QN_INT64 gapEnd = listBase - 1;
        const QN_INT64 expect = sn64(w->m_expectNum);
        if (start <= expect && gapEnd >= expect) {
            writeOffBelow(dr, w, listBase);
        } else if (start > expect) {
            const QN_INT64 delivering = sn64(w->m_deliveringNum);
            const QN_INT64 windowEnd = delivering + (QN_INT64)w->m_recvWindowSize - 1;
            if (start - delivering < (QN_INT64)w->m_recvWindowSize) {
                const QN_INT64 to = gapEnd < windowEnd ? gapEnd : windowEnd;
                for (QN_INT64 s = start; s <= to; ++s) {
                    markLost(dr, w, s, true);
                }
            } else {
                trace(dr, 574, "ignore gap beyond the window of", w);
            }
        } else {
            trace(dr, 573, "ignore gap below the expected number of", w);
        }
        const QN_UINT32 bits = gap->m_gapList.m_numBits < SEQUENCENUMBERSET_MAX_BITS ? gap->m_gapList.m_numBits
                                                                                     : SEQUENCENUMBERSET_MAX_BITS;
        for (QN_UINT32 i = 0; i < bits; ++i) {
            if ((gap->m_gapList.m_bitMap[i / 32] & (0x80000000u >> (i % 32))) != 0 && inWindow(w, listBase + i)) {
                markLost(dr, w, listBase + i, false);
            }
        }
        moveExpected(dr, w);
        WriterSampleListDropFragInfosBelow(dr, w, &w->m_expectNum);
        DataReaderImplDeliverData(dr, w);
        trace(dr, 575, "after gapMsg from", w);
    });
}

QNDDS_TEST_SEAM QN_INT32 DataReaderImplSendAckNack(DataReaderImpl* dr, WriterSampleList* w)
{
    if (dr == NULL) {
        return -1;
    }
    if (dr->m_qos.reliability.kind == DDS_BEST_EFFORT_RELIABILITY_QOS) {
        return 0;
    }
    DomainParticipantImpl* dp = participantOf(dr);
    MessageBlock* blk = dr->m_ackMsgBlk;
    if (w == NULL || dp == NULL || blk == NULL) {
        return -1;
    }
    // Nothing received yet: the set stays empty, only the reader is announced.
    const DDS_SequenceNumber_t lastSeq = w->m_maxSeqNum;
    InfoDestination dst;
    AckNack ack;
    QN_UINT32 nackFragNum = 0;
    DataFragInfo* nackList = NULL;
    if (DataReaderImplConstructAckNack(dr, w, &lastSeq, &dst, &ack, &nackFragNum, &nackList) != 0) {
        logError(dr, "construct acknack failed.");
        return -1;
    }
    // Count 1 is always fresh to a writer, which answers with a HEARTBEAT.
    ack.m_count = 1;
    ack.m_header.m_subMsgFlags &= (QN_UINT8)~ACKNACK_FLAG_FINAL;
    const QN_INT32 r = serializeOwnAckNack(dr, w, &dst, &ack, blk);
    if (r != 0) {
        return r;
    }
    QNMsgStatisticsInfoCountSend(&dr->m_msgInfo, RTPS_MSG_ACKNACK);
    return sendToWriter(dr, dp, w, blk);
}

bool WriterSampleListRepairArrived(WriterSampleList* w, const DDS_SequenceNumber_t* seqNum, bool orBelow)
{
    const QN_INT64 s = sn64(*seqNum), asked = sn64(w->m_lastNackMaxSeqNum);
    if (asked == 0 || s > asked || (!orBelow && s != asked)) {
        return false;
    }
    const QN_INT64 took = nsSince(w->m_lastNackTime);
    if (took > 0) {
        // Smoothed by eighths, as TCP smooths its round trip.
        w->m_repairRoundTripNs =
            w->m_repairRoundTripNs == 0 ? took : w->m_repairRoundTripNs + (took - w->m_repairRoundTripNs) / 8;
    }
    w->m_lastNackMaxSeqNum = SEQUENCENUMBER_ZERO;
    return s == asked;
}

QN_INT32 DataReaderImplSendRepairRequest(DataReaderImpl* dr, WriterSampleList* w)
{
    if (dr == NULL || w == NULL || dr->m_qos.reliability.kind != DDS_RELIABLE_RELIABILITY_QOS) {
        return 0;
    }
    DomainParticipantImpl* dp = participantOf(dr);
    MessageBlock* blk = dr->m_ackMsgBlk;
    if (dp == NULL || blk == NULL || w->m_hbCounter == 0) {
        return 0;
    }
    const DDS_SequenceNumber_t lastSeq = w->m_maxSeqNum;
    InfoDestination dst;
    AckNack ack;
    QN_UINT32 nackFragNum = 0;
    DataFragInfo* nackList = NULL;
    DataReaderImplConstructAckNack(dr, w, &lastSeq, &dst, &ack, &nackFragNum, &nackList);
    if (ack.m_readerSNState.m_numBits == 0 && nackFragNum == 0) {
        --w->m_ackNackCounter;  // nothing to ask: the count is not used up
        return 0;
    }
    // The heartbeat after the ACKNACK is what asks for the next request.
    if (nackFragNum != 0 && !dr->m_rejectedByInstance) {
        ack.m_header.m_subMsgFlags &= (QN_UINT8)~ACKNACK_FLAG_FINAL;
    }
    const QN_INT32 r = serializeOwnAckNack(dr, w, &dst, &ack, blk, nackList);
    if (r != 0) {
        return r;
    }
    QNMsgStatisticsInfoCountSend(&dr->m_msgInfo, RTPS_MSG_ACKNACK);
    return sendToWriter(dr, dp, w, blk);
}

int DataReaderImplSendAckNackPeriod(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event)
{
    if (type == DELETING || event == NULL) {
        return 0;
    }
    DataReaderImpl* dr = static_cast<DataReaderImpl*>(event->param);
    DomainParticipantImpl* dp = dr != NULL ? participantOf(dr) : NULL;
    if (dp == NULL) {
        return 0;
    }
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    if (!QNTimerEventRemoved(event)) {
        DataReaderImplLockStore(dr);
        WriterSampleMap* map = dr->m_recvQueue.m_writerSampleList;
        if (!QNTimerEventRemoved(event) && map != NULL) {
            const bool publications =
                memcmp(&dr->m_guid.m_entityId, &ENTITYID_SEDP_BUILTIN_PUBLICATIONS_READER, sizeof(EntityId_t)) == 0;
            for (WriterSampleMap::iterator it = map->begin(); it != map->end(); ++it) {
                WriterSampleList* w = it->second;
                if (w->m_hbCounter == 0 || (publications && w->m_diffTime == QNSPDP_NO_DIFF_TIME)) {
                    DataReaderImplSendAckNack(dr, w);
                }
            }
        }
        DataReaderImplUnlockStore(dr);
    }
    QNThreadMutexRelease(&dp->m_dpRscLock);
    return 0;
}
