/*
 * Builds RTPS messages in the byte vector b: the constructor writes the 20-byte message header,
 * and the methods append to it and return the same Msg, so calls chain in wire order. Most methods
 * fill a codec struct and hand its serialiser to put, which encodes into a scratch block and
 * copies out what was written; payload bytes are then appended by hand. Forced lengths, an
 * oversized bit count and raw bytes let a test send what a correct sender would not.
 */
#pragma once
// Whole RTPS messages built with the submessage codecs, for the receive
// dispatch tests and its fuzz seeds.
#include <string.h>

#include <vector>

#include "AckNack.h"
#include "Data.h"
#include "DataBatch.h"
#include "DataFrag.h"
#include "Gap.h"
#include "Heartbeat.h"
#include "InfoDestination.h"
#include "InfoTimestamp.h"
#include "MessageBlock.h"
#include "NackFrag.h"
#include "RTPSMsgHeader.h"

namespace rtpsmsg {

using Bytes = std::vector<QN_UINT8>;

const GuidPrefix_t kLocal = {0x0A000001, 0x100, 1};
const GuidPrefix_t kRemote = {0x0A000002, 0x200, 2};
// Writer and reader share the key 0 0 1 and differ only in the last octet, the entity kind.
const EntityId_t kWriterId = {{0, 0, 1}, 0x02};
const EntityId_t kReaderId = {{0, 0, 1}, 0x07};

struct Msg {
    Bytes b;

    explicit Msg(const char* protocol = "RTPS", VendorId_t vendor = VENDORID_QN, GuidPrefix_t prefix = kRemote)
    {
        // Sized up front: GCC 12 at -O2 misreads growth by push_back then insert.
        b.resize(8 + sizeof(prefix));
        // Copies four characters without the terminator, so protocol must hold at least four;
        // another word gives a message with the wrong magic.
        memcpy(b.data(), protocol, 4);
        b[4] = 2;
        b[5] = 1;
        b[6] = vendor.vendorId[0];
        b[7] = vendor.vendorId[1];
        memcpy(b.data() + 8, &prefix, sizeof(prefix));
    }

    template <class F>
    Msg& put(F encode)
    {
        // Room for more than 65535 bytes, the most a 16-bit submessage length can state.
        std::vector<QN_INT8> buf(70000);
        MessageBlock mb;
        MessageBlockInit(&mb, buf.data(), QN_UINT32(buf.size()), nullptr, false);
        encode(&mb);
        b.insert(b.end(), buf.begin(), buf.begin() + mb.m_wrPtr);
        return *this;
    }

    Msg& raw(const Bytes& bytes)
    {
        // Nothing is checked or padded. bytes must not be this message's own b, since insert may
        // not take a range from the vector it grows.
        b.insert(b.end(), bytes.begin(), bytes.end());
        return *this;
    }

    // DATA with an encapsulation header and `payload` bytes when D or K is set;
    // Q adds a list holding only the sentinel. length < 0: the true length.
    Msg& data(QN_UINT8 flags, size_t payload, int length = -1, EntityId_t writer = kWriterId,
              EntityId_t reader = ENTITYID_UNKNOWN, QN_UINT8 ef0 = 0, QN_UINT8 ef1 = 0)
    {
        Data d;
        memset(&d, 0, sizeof(d));
        ParameterListInit(&d.m_inlineQos);
        d.m_header = {DATA, flags, 0};
        d.m_readerId = reader;
        d.m_writerId = writer;
        d.m_writerSN = {0, 7};
        if (flags & DATA_FLAG_INLINEQOS) ParameterListInsert(&d.m_inlineQos, 0x0001, 0, nullptr);
        const bool withData = (flags & (DATA_FLAG_DATA | DATA_FLAG_KEY)) != 0;
        // The 4 is the encapsulation header. This runs before the override below, so a given
        // length, 0 included, replaces the one in the header while the bytes appended stay the
        // same.
        DataSetPayloadSize(&d, withData ? QN_UINT32(4 + payload) : 0);
        if (length >= 0) d.m_header.m_submessageLength = QN_UINT16(length);
        d.m_extraFlags[0] = ef0;
        d.m_extraFlags[1] = ef1;
        put([&](MessageBlock* mb) { DataSerialize(&d, mb); });
        if (withData) {
            // The encapsulation id follows the E flag: 00 01 for little-endian CDR, 00 00 for
            // big-endian. The payload then counts up from 0xA0 and wraps to 0 at its 97th byte.
            b.push_back(0);
            b.push_back((flags & 1) ? 1 : 0);
            b.push_back(0);
            b.push_back(0);
            for (size_t i = 0; i < payload; ++i) b.push_back(QN_UINT8(0xA0 + i));
        }
        // Only after put, whose codec still reads the list.
        ParameterListClearList(&d.m_inlineQos);
        return *this;
    }

    Msg& infoTs(bool invalid, QN_INT32 sec = 1000)
    {
        InfoTimeStamp ts;
        InfoTimeStampInitial(&ts, 1);
        // Or-ed in to keep the flags already set. In RTPS this flag says that the submessages
        // after it have no timestamp.
        if (invalid) ts.m_header.m_subMsgFlags |= INFOTS_INVALID_FLAG;
        ts.m_value = {sec, 5};
        return put([&](MessageBlock* mb) { InfoTsSerialize(&ts, mb); });
    }

    Msg& infoDst(GuidPrefix_t prefix)
    {
        // In RTPS the destination holds for the submessages that follow, so call this before those
        // it should address.
        InfoDestination d;
        InfoDestinationInitial(&d, 1);
        d.m_prefix = prefix;
        return put([&](MessageBlock* mb) { InfoDstSerialize(&d, mb); });
    }

    Msg& heartbeat(QN_UINT8 flags = 0x01, EntityId_t writer = kWriterId, EntityId_t reader = ENTITYID_UNKNOWN)
    {
        // 28 = two entity ids (8), first and last sequence number (16) and the count (4). The
        // range 1 to 9 takes in the numbers data (7) and frag (3) use.
        Heartbeat hb = {{HEARTBEAT, flags, 28}, reader, writer, {0, 1}, {0, 9}, 3};
        return put([&](MessageBlock* mb) { HBSerialize(&hb, mb); });
    }

    Msg& acknack(EntityId_t writer = kWriterId, QN_UINT32 numBits = 0, EntityId_t reader = kReaderId)
    {
        AckNack a;
        memset(&a, 0, sizeof(a));
        AckNackInitial(&a, 1, 1);
        a.m_readerId = reader;
        a.m_writerId = writer;
        a.m_readerSNState.m_numBits = numBits > 256 ? 0 : numBits;
        // 24 = ids 8, base 8, numBits 4, count 4; each started group of 32 bits adds a word. For
        // 33 bits: (33 + 31) / 32 = 2 words, length 32.
        a.m_header.m_submessageLength = QN_UINT16(24 + 4 * ((a.m_readerSNState.m_numBits + 31) / 32));
        a.m_count = 1;
        put([&](MessageBlock* mb) { AckNackSerialize(&a, mb); });
        if (numBits > 256) {
            // A set claiming more bits than a set holds: the numBits word sits
            // 8 bytes before the count.
            const size_t at = b.size() - 8;
            memcpy(&b[at], &numBits, 4);
        }
        return *this;
    }

    Msg& nackfrag(EntityId_t writer = kWriterId, EntityId_t reader = kReaderId)
    {
        NackFrag n;
        memset(&n, 0, sizeof(n));
        NackFragInitial(&n, 1);
        n.m_readerId = reader;
        n.m_writerId = writer;
        n.m_writerSN = {0, 4};
        n.m_fragNumState.m_base = 1;
        NackFragInsert(&n, 2);
        // One bitmap word is added and the 4-byte submessage header taken off, as the length does
        // not count it.
        n.m_header.m_submessageLength = QN_UINT16(NACKFRAG_MINSIZE + 4 - 4);
        n.m_count = 1;
        return put([&](MessageBlock* mb) { NackFragSerialize(&n, mb); });
    }

    Msg& gap(EntityId_t writer = kWriterId)
    {
        Gap g;
        memset(&g, 0, sizeof(g));
        GapInitial(&g);
        g.m_header.m_subMsgFlags = 1;
        g.m_header.m_submessageLength = 28;
        g.m_writerId = writer;
        g.m_gapStart = {0, 2};
        // The gap runs from gapStart up to the number before the base, so 2 and 3 are irrelevant;
        // the empty bitmap adds none.
        g.m_gapList.m_base = {0, 4};
        return put([&](MessageBlock* mb) { GapSerialize(&g, mb); });
    }

    // DATA_FRAG carrying `payload` bytes of fragment `start` (fragment 1
    // opens with an encapsulation header). length < 0: the true length.
    Msg& frag(QN_UINT32 start, size_t payload, int length = -1, QN_UINT8 flags = 0x01)
    {
        DataFrag f;
        memset(&f, 0, sizeof(f));
        f.m_header = {DATA_FRAG, flags, 0};
        f.m_writerId = kWriterId;
        f.m_writerSN = {0, 3};
        f.m_startFragNum = start;
        f.m_fragInSubMsg = 1;
        f.m_fragSize = QN_UINT16(payload);
        // The sample is four fragments long, so start values 1 to 4 lie inside it.
        f.m_dataSize = QN_UINT32(payload * 4);
        DataFragSetPayloadSize(&f, QN_UINT32(payload));
        if (length >= 0) f.m_header.m_submessageLength = QN_UINT16(length);
        put([&](MessageBlock* mb) { DataFragSerialize(&f, mb); });
        // The bytes count 0, 1, 2 and so on whatever start is, so fragment 1 opens with 00 01, the
        // little-endian CDR id.
        for (size_t i = 0; i < payload; ++i) b.push_back(i == 1 ? 1 : QN_UINT8(i));
        return *this;
    }

    // DATA_BATCH of one 4-byte sample. length < 0: the true length.
    Msg& batch(int length = -1)
    {
        DataBatch d;
        DataBatchInitial(&d);
        BatchSampleInfo info;
        memset(&info, 0, sizeof(info));
        ParameterListInit(&info.sampleInlineQos);
        info.flags[1] = DATABATCH_SAMPLEINFO_DATA_FLAG;
        info.octetsToInlineQos = 4;
        info.serializedDataLength = 4;
        d.header.m_subMsgFlags = 1;
        // Adds 8 bytes of sample info and the 4-byte sample, less the submessage header.
        d.header.m_submessageLength = QN_UINT16(length >= 0 ? length : DATABATCH_HEADER_MINSIZE + 8 + 4 - 4);
        d.writerId = kWriterId;
        d.batchSN = {0, 1};
        d.firstSampleSN = {0, 1};
        d.batchSampleCount = 1;
        d.octetsToSLEncapsulationId = 8;
        d.sampleInfoList = &info;
        d.sampleListEncapsulationId[1] = 1;
        put([&](MessageBlock* mb) { DataBatchSerialize(&d, mb); });
        raw({1, 2, 3, 4});
        return *this;
    }

    Msg& submessage(QN_UINT8 kind, QN_UINT16 length, QN_UINT8 flags = 0x01)
    {
        b.push_back(kind);
        b.push_back(flags);
        // The length goes out low byte first whatever flags says: 0x0102 becomes 02 01. It always
        // matches the filler that follows.
        b.push_back(QN_UINT8(length));
        b.push_back(QN_UINT8(length >> 8));
        b.insert(b.end(), length, 0x33);
        return *this;
    }
};

}  // namespace rtpsmsg
