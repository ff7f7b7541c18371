// The writer history's records: number and time conversions, the header
// bytes each record prewrites, and the two intrusive lists.
#include <gtest/gtest.h>

#include <vector>

#include "QNEndian.h"
#include "WriterSample.h"

namespace {

std::vector<QN_UINT8> bytes(const void* p, size_t n)
{
    const QN_UINT8* b = static_cast<const QN_UINT8*>(p);
    return std::vector<QN_UINT8>(b, b + n);
}

TEST(WriterSample, ConversionsHoldAtTheEdges)
{
    struct Case {
        QN_INT32 high;
        QN_UINT32 low;
        QN_INT64 q;
    } cases[] = {{-1, 0xFFFFFFFFu, -1}, {1, 0, 4294967296LL}, {0, 0x80000000u, 2147483648LL}, {0, 0, 0}};
    for (const Case& c : cases) {
        DDS_SequenceNumber_t in = {c.high, c.low};
        QNSequenceNumber sn(in);
        EXPECT_EQ(sn.qpart, c.q);
        DDS_SequenceNumber_t back = sn;
        EXPECT_EQ(back.high, c.high);
        EXPECT_EQ(back.low, c.low);
        EXPECT_EQ(sn.high(), c.high);
        EXPECT_EQ(sn.low(), c.low);
    }

    struct Cmp {
        DDS_SequenceNumber_t a, b;
        bool greater, greaterOrEqual, equal;
    } cmps[] = {
        {{0, 5}, {0, 5}, false, true, true},
        {{0, 0x80000000u}, {0, 1}, true, true, false},  // low words compare unsigned
        {{-1, 0xFFFFFFFFu}, {0, 0}, false, false, false},
        {{1, 0}, {0, 0xFFFFFFFFu}, true, true, false},
    };
    for (const Cmp& c : cmps) {
        EXPECT_EQ(SequenceNumberUtility::SeqNumGreater(c.a, c.b), c.greater);
        EXPECT_EQ(SequenceNumberUtility::SeqNumGreaterOrEqual(c.a, c.b), c.greaterOrEqual);
        EXPECT_EQ(SequenceNumberUtility::SeqNumEqual(c.a, c.b), c.equal);
    }

    DDS_Duration_t d = {1, 500000000u};
    QNTimestamp ts(d);
    EXPECT_EQ(ts.qpart, 1500000000LL);
    DDS_Duration_t back = ts;
    EXPECT_EQ(back.sec, 1);
    EXPECT_EQ(back.nanosec, 500000000u);
}

TEST(WriterSample, RecordsPrewriteTheirHeaders)
{
    ASSERT_TRUE(QNHostIsLittleEndian());
    WriterSubmsgHb hb;
    EXPECT_EQ(bytes(hb.hbBuf, 4), (std::vector<QN_UINT8>{0x07, 0x01, 0x1C, 0x00}));
    EXPECT_EQ(bytes(hb.infoMsgBuf, 4), (std::vector<QN_UINT8>{0x09, 0x01, 0x08, 0x00}));
    EXPECT_EQ(bytes(hb.infoMsgBuf + 12, 4), (std::vector<QN_UINT8>{0x0E, 0x01, 0x0C, 0x00}));
    EXPECT_EQ(hb.hbLoc.countLoc, hb.hbBuf + 28);

    WriterSampleEx::SetupSampleBigEndian(&hb);
    EXPECT_EQ(bytes(hb.infoMsgBuf, 4), (std::vector<QN_UINT8>{0x09, 0x00, 0x00, 0x08}));
    EXPECT_EQ(bytes(hb.infoMsgBuf + 12, 4), (std::vector<QN_UINT8>{0x0E, 0x00, 0x00, 0x0C}));
    WriterSampleEx::SetupSampleBigEndian(&hb);  // already big-endian: unchanged
    EXPECT_EQ(bytes(hb.infoMsgBuf, 4), (std::vector<QN_UINT8>{0x09, 0x00, 0x00, 0x08}));

    WriterSubmsgHbBatch hbb;
    WriterSubmsgGap gap;
    WriterSubmsgData data;
    WriterSubmsgDataFrag frag;
    WriterSubmsgDataBatch batch;
    struct Case {
        const char* name;
        const QN_UINT8* header;
        std::vector<QN_UINT8> first4;
        SubMsgContent kind;
        QN_UINT32 sampleLength;
    } cases[] = {
        {"hbbatch", hbb.hbBatchBuf, {0x19, 0x01, 0x2C, 0x00}, SUBMSG_HBBATCH, 48},
        {"gap", gap.gapBuf, {0x08, 0x01, 0x00, 0x00}, SUBMSG_GAP, 32},
        {"data", data.dataHeaderBuf, {0x15, 0x01, 0x00, 0x00}, SUBMSG_DATA, 24},
        {"datafrag", frag.dataFragHeaderBuf, {0x16, 0x01, 0x00, 0x00}, SUBMSG_DATAFRAG, 36},
        {"databatch", batch.dataBatchHeaderBuf, {0x18, 0x01, 0x00, 0x00}, SUBMSG_DATABATCH, 0},
    };
    const WriterSampleEx* recs[] = {&hbb, &gap, &data, &frag, &batch};
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(bytes(cases[i].header, 4), cases[i].first4);
        EXPECT_EQ(recs[i]->mainSubmsg, cases[i].kind);
        EXPECT_EQ(recs[i]->sampleLength, cases[i].sampleLength);
        EXPECT_EQ(recs[i]->pktLinkNum, 1u);
        EXPECT_EQ(recs[i]->pktPrev, recs[i]);
    }
    EXPECT_EQ(frag.fragLoc.sampleSizeLoc, frag.dataFragHeaderBuf + 32);
    EXPECT_EQ(data.dataLoc.dataHeaderLoc.snLoc, data.dataHeaderBuf + 16);
    EXPECT_EQ(batch.dataBatchHeaderLoc.inlineQos.length, 28u);
}

TEST(WriterSample, ZeroCopyMessageStartsAtOneWithData)
{
    DataWriterZeroCopySample z;
    EXPECT_EQ(z.sn.qpart, 1);
    EXPECT_EQ(z.dataHeaderBuf[0], 0x15);
    EXPECT_EQ(z.dataHeaderBuf[1], 0x05);  // E and D
    EXPECT_EQ(reinterpret_cast<QN_UINT8*>(z.userDataLenLoc), z.dataHeaderBuf + 28);
    EXPECT_EQ(z.dataHeader.length, 32u);
    EXPECT_EQ(z.infoDstPtr, nullptr);
}

TEST(WriterSample, ListsKeepHeaderLinksAcrossRemoval)
{
    SampleLinkList list;
    WriterSubmsgData a, b, c;
    list.addSample(&a);
    list.removeSample(&a);
    EXPECT_EQ(list.header.next, nullptr);
    EXPECT_EQ(list.header.prev, &list.header);
    EXPECT_EQ(list.num, 0u);
    EXPECT_EQ(a.prev, nullptr);

    list.addSample(&a);
    list.addSample(&b);
    list.addSample(&c);
    list.removeSample(&c);
    EXPECT_EQ(list.header.prev, &b);
    EXPECT_EQ(b.next, nullptr);
    list.removeSample(&a);
    EXPECT_EQ(list.header.next, &b);
    EXPECT_EQ(b.prev, &list.header);
    EXPECT_EQ(list.num, 1u);

    SampleInstanceLinkList inst;
    inst.addSample(&a);
    inst.addSample(&c);
    inst.removeSample(&c);
    EXPECT_EQ(inst.header.instPrev, &a);
    EXPECT_EQ(a.instNext, nullptr);
    inst.removeSample(&a);
    EXPECT_EQ(inst.header.instNext, nullptr);
    EXPECT_EQ(inst.header.instPrev, &inst.header);
    EXPECT_EQ(inst.num, 0u);
}

}  // namespace
