// Untrusted bytes through the RTPS framing, interpreter, data and reliability
// submessage decoders and the parameter-list reader. Nothing
// may read outside the two blocks, move a read position past a write
// position, or leave a list that cannot be cleared; a fixed-size submessage
// that decodes must encode back to the bytes it came from.
//
// Input: [decoder][cut] payload...
//   decoder % kDecoders picks the decoder (table below); bit 7 is the
//   little-endian argument of the parameter-list reader; the payload is cut
//   into two blocks at cut % (payload size + 1).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "AckNack.h"
#include "Data.h"
#include "DataBatch.h"
#include "DataFrag.h"
#include "FuzzChain.h"
#include "Gap.h"
#include "Heartbeat.h"
#include "HeartbeatBatch.h"
#include "InfoDestination.h"
#include "InfoReply.h"
#include "InfoSource.h"
#include "InfoTimestamp.h"
#include "MessageBlock.h"
#include "NackFrag.h"
#include "ParameterList.h"
#include "QNMemPoolImpl.h"
#include "QuietDdsLog.h"
#include "RTPSMsgHeader.h"
#include "SerializedDataHeader.h"
#include "SubmessageHeader.h"

namespace {

const bool g_quiet = fuzzsupport::quietDdsLog();

void check(bool ok) {
    if (!ok) __builtin_trap();
}

using fuzzsupport::Chain;

using fuzzsupport::Out;

// The first `n` bytes of the payload, as the decoder consumed them.
bool sameAsInput(const Out& out, const uint8_t* p, size_t n) {
    return out.block.m_wrPtr == n && memcmp(out.buf.data(), p, n) == 0;
}

template <class T, class Dec, class Enc>
void fixedSize(Chain& chain, const uint8_t* p, size_t n, size_t size, Dec dec, Enc enc, int encOk) {
    T rec;
    memset(&rec, 0, sizeof(rec));
    const bool ok = dec(&rec, chain.first()) == 0;
    check(chain.intact());
    if (ok) {
        check(n >= size);
        Out out(size + 1);
        check(enc(&rec, &out.block) == encOk);
        check(sameAsInput(out, p, size));
    }
}

void header(Chain& chain, const uint8_t* p, size_t n) {
    RTPSMsgHeader h;
    const bool ok = RTPSMsgHeaderDeserialize(&h, chain.first());
    check(chain.intact());
    if (ok) {
        Out out(RTPS_MSG_HEADER_SIZE + 1);
        check(RTPSMsgHeaderSerialize(&h, &out.block));
        check(sameAsInput(out, p, RTPS_MSG_HEADER_SIZE));
    }
    check(!ok || n >= RTPS_MSG_HEADER_SIZE);
}

void peek(Chain& chain, size_t n) {
    SubmessageHeader h;
    const QN_UINT32 before = MessageBlockGetRdPtr(chain.first());
    const bool ok = SubmessageHeaderGetFromBuffer(&h, chain.first());
    check(ok == (n >= SUBMSG_HEADER_LEN));
    check(MessageBlockGetRdPtr(chain.first()) == before);
    check(chain.intact());
}

void encapsulation(Chain& chain, const uint8_t* p, size_t n) {
    SerializedDataHeader d;
    const bool ok = SerializedDataHeaderDeserialize(&d, chain.first()) == 0;
    check(ok == (n >= 4));
    check(chain.intact());
    if (ok) check(memcmp(&d, p, 4) == 0);
}

void reply(Chain& chain, const uint8_t* p, size_t n) {
    InfoReply r;
    r.m_header = {};
    LocatorListInitial(&r.m_unicast);
    LocatorListInitial(&r.m_multicast);
    const bool ok = InfoReplyDeserialize(&r, chain.first()) == 0;
    check(chain.intact());
    check(r.m_unicast.m_size <= n / 24 && r.m_multicast.m_size <= n / 24);
    if (ok) {
        const QN_UINT32 size = InfoReplyGetSize(&r);
        check(size <= n);
        Out out(size + 1);
        check(InfoReplySerialize(&r, &out.block) == 1);
        check(sameAsInput(out, p, size));
    }
    LocatorListClear(&r.m_unicast);
    LocatorListClear(&r.m_multicast);
}

void parameterList(Chain& chain, const uint8_t* p, size_t n, size_t cut, bool little) {
    ParameterList list;
    ParameterListInit(&list);
    const QN_INT32 ok = ParameterListDeserialize(&list, chain.first(), little);
    check(chain.intact());
    check(list.m_totalSize <= n / 4 + 1);
    {
        // The same bytes in one block (the in-place reader) and split at
        // another point give the same list and the same position.
        Chain whole(p, n, 0);
        Chain other(p, n, (cut * 7 + 3) % (n + 1));
        for (Chain* c : {&whole, &other}) {
            ParameterList again;
            ParameterListInit(&again);
            check(ParameterListDeserialize(&again, c->first(), little) == ok);
            check(again.m_totalSize == list.m_totalSize);
            check(MessageBlockGetRdPtr(c->first()) == MessageBlockGetRdPtr(chain.first()) || ok != 1);
            ParameterListClearList(&again);
        }
    }
    if (ok == 1) {
        // Alignment bytes need not be zero on input, so compare by re-reading.
        const QN_UINT32 size = ParameterListGetSize(&list, MessageBlockGetRdPtr(chain.first()) % 2);
        Out out(size + 2);
        out.block.m_wrPtr = MessageBlockGetRdPtr(chain.first()) % 2;
        check(ParameterListSerialize(&list, &out.block, little) == 1);
        ParameterList again;
        ParameterListInit(&again);
        out.block.m_rdPtr = 0;
        check(ParameterListDeserialize(&again, &out.block, little) == 1);
        check(again.m_totalSize == list.m_totalSize);
        ParameterListClearList(&again);
    }
    ParameterListClearList(&list);
    check(list.m_totalSize == 0 && list.m_values == nullptr);
}

// DATA and DATA_FRAG: a decoded fixed part without inline QoS encodes back
// to its input bytes; the list always clears.
template <class T, class Dec, class Enc>
void dataLike(Chain& chain, const uint8_t* p, size_t n, size_t fixed, Dec dec, Enc enc) {
    T rec;
    memset(&rec, 0, sizeof(rec));
    ParameterListInit(&rec.m_inlineQos);
    const bool ok = dec(&rec, chain.first()) == 0;
    check(chain.intact());
    if (ok) {
        check(n >= fixed);
        Out out(n + 64);
        check(enc(&rec, &out.block) == 0);
        if ((rec.m_header.m_subMsgFlags & DATA_FLAG_INLINEQOS) == 0) check(sameAsInput(out, p, fixed));
    }
    ParameterListClearList(&rec.m_inlineQos);
}

// Decoded twice into one record, as a receive thread does, so the reused
// sample-info array and its lists are exercised; then handed back.
void dataBatch(Chain& chain, const uint8_t* p, size_t n, size_t cut) {
    static QNMemPool* pool = new QNMemPool(false, 0);
    DataBatch batch;
    DataBatchInitial(&batch);
    const QN_INT32 first = DataBatchDeserialize(&batch, chain.first(), pool);
    check(chain.intact());
    if (first == 0) {
        check(QN_UINT64(batch.batchSampleCount) * BATCH_SAMPLEINFO_MINSIZE <= n);
        Out out(n + 64);
        DataBatchSerialize(&batch, &out.block);  // received infos hold no list to send: may refuse
    }
    Chain again(p, n, cut);
    DataBatchDeserialize(&batch, again.first(), pool);
    check(again.intact());
    DataBatchReleaseSampleInfos(&batch, pool);
    ParameterListClearList(&batch.batchInlineQos);
    check(batch.sampleInfoList == nullptr);
}

void heartbeatFromBatch(Chain& chain, size_t n) {
    Heartbeat hb;
    const bool ok = HBDeserializeFromHBBatchBuffer(&hb, chain.first()) == 0;
    check(chain.intact());
    check(!ok || (n >= HEARTBEATBATCH_MSG_SIZE && hb.m_header.m_msgKind == HEARTBEAT));
}

// The variable-size reliability submessages: what decodes encodes back to
// the bytes it consumed.
template <class T, class Dec, class Enc, class Size>
void reliability(Chain& chain, const uint8_t* p, size_t n, Dec dec, Enc enc, int encOk, Size size) {
    T rec;
    memset(&rec, 0, sizeof(rec));
    const bool ok = dec(&rec, chain.first()) == 0;
    check(chain.intact());
    if (ok) {
        const size_t used = size(&rec);
        check(used <= n && used == MessageBlockGetRdPtr(chain.first()));
        Out out(used + 1);
        check(enc(&rec, &out.block) == encOk);
        check(sameAsInput(out, p, used));
    }
}

QN_UINT32 gapSize(const Gap* g) {
    return 20 + SequenceNumberSetGetSize(&g->m_gapList);
}

const int kDecoders = 18;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t selector = data[0];
    const uint8_t* p = data + 2;
    const size_t n = size - 2;
    Chain chain(p, n, data[1] % (n + 1));
    switch ((selector & 0x7F) % kDecoders) {
    case 0:
        header(chain, p, n);
        break;
    case 1:
        peek(chain, n);
        break;
    case 2:
        encapsulation(chain, p, n);
        break;
    case 3:
        fixedSize<InfoDestination>(chain, p, n, INFODST_MSG_SIZE, InfoDstDeserialize, InfoDstSerialize, 0);
        break;
    case 4:
        reply(chain, p, n);
        break;
    case 5:
        fixedSize<InfoSource>(chain, p, n, INFOSRC_MSG_SIZE, InfoSrcDeserialize, InfoSrcSerialize, 1);
        break;
    case 6:
        fixedSize<InfoTimeStamp>(chain, p, n, INFOTS_MSG_SIZE, InfoTsDeserialize, InfoTsSerialize, 1);
        break;
    case 7:
        fixedSize<InfoNTP>(chain, p, n, INFONTP_MSG_SIZE, InfoNTPDeserialize, InfoNTPSerialize, 1);
        break;
    case 8:
        parameterList(chain, p, n, data[1] % (n + 1), (selector & 0x80) != 0);
        break;
    case 9:
        dataLike<Data>(chain, p, n, DATA_HEADER_MINSIZE, DataDeserialize, DataSerialize);
        break;
    case 10:
        dataLike<DataFrag>(chain, p, n, DATAFRAG_HEADER_MINSIZE, DataFragDeserialize, DataFragSerialize);
        break;
    case 11:
        dataBatch(chain, p, n, data[1] % (n + 1));
        break;
    case 12:
        fixedSize<Heartbeat>(chain, p, n, HEARTBEAT_MSG_SIZE, HBDeserialize, HBSerialize, 0);
        break;
    case 13:
        fixedSize<HeartbeatBatch>(chain, p, n, HEARTBEATBATCH_MSG_SIZE, HeartbeatBatchDeserialize,
                                  HeartbeatBatchSerialize, 0);
        break;
    case 14:
        heartbeatFromBatch(chain, n);
        break;
    case 15:
        reliability<AckNack>(chain, p, n, AckNackDeserialize, AckNackSerialize, 0, AckNackGetSize);
        break;
    case 16:
        reliability<NackFrag>(chain, p, n, NackFragDeserialize, NackFragSerialize, 1, NackFragGetSize);
        break;
    default:
        reliability<Gap>(chain, p, n, GapDeserialize, GapSerialize, 0, gapSize);
        break;
    }
    return 0;
}
