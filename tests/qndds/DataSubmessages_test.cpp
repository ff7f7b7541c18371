// DATA, DATA_FRAG and DATA_BATCH: golden bytes in both byte orders, the
// payload-size rules and the sample-info array of a batch.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "Data.h"
#include "DataBatch.h"
#include "DataFrag.h"
#include "QNMemPoolImpl.h"
#include "RtpsTestSupport.h"

namespace {

using namespace rtpstest;

const EntityId_t kReader = {{0, 0, 1}, 0x07};
const EntityId_t kWriter = {{0, 0, 1}, 0x02};
const QN_UINT8 kHash[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

void dataRecord(Data* d, QN_UINT8 flags)
{
    memset(d, 0, sizeof(*d));
    ParameterListInit(&d->m_inlineQos);
    d->m_header.m_msgKind = DATA;
    d->m_header.m_subMsgFlags = flags;
    d->m_readerId = kReader;
    d->m_writerId = kWriter;
    d->m_writerSN = {0, 5};
}

// DATA with Q (status info, key hash, sentinel) and D, payload 8 bytes.
void dataWithQos(Data* d, bool little)
{
    dataRecord(d, QN_UINT8((little ? 1 : 0) | DATA_FLAG_INLINEQOS | DATA_FLAG_DATA));
    const QN_UINT32 disposed = 1;
    ParameterListInsert(&d->m_inlineQos, 0x0071, 4, &disposed);
    ParameterListInsert(&d->m_inlineQos, 0x0070, 16, kHash);
    ParameterListInsert(&d->m_inlineQos, 0x0001, 0, NULL);
    DataSetPayloadSize(d, 8);
}

Bytes dataWithQosGolden(bool little)
{
    return hex(little ? "1507 3c00 0000 1000 00000107 00000102 00000000 05000000 "
                        "7100 0400 00000001 7000 1000 000102030405060708090a0b0c0d0e0f 0100 0000"
                      : "1506 003c 0000 0010 00000107 00000102 00000000 00000005 "
                        "0071 0004 00000001 0070 0010 000102030405060708090a0b0c0d0e0f 0001 0000");
}

Bytes bareDataGolden(bool little)
{
    return hex(little ? "1501 1400 0000 1000 00000107 00000102 00000000 05000000"
                      : "1500 0014 0000 0010 00000107 00000102 00000000 00000005");
}

void fragRecord(DataFrag* f, bool little)
{
    memset(f, 0, sizeof(*f));
    f->m_header = {DATA_FRAG, QN_UINT8(little ? 1 : 0), 0};
    f->m_readerId = kReader;
    f->m_writerId = kWriter;
    f->m_writerSN = {0, 5};
    f->m_startFragNum = 1;
    f->m_fragInSubMsg = 1;
    f->m_fragSize = 16;
    f->m_dataSize = 40;
    DataFragSetPayloadSize(f, 16);
}

Bytes fragGolden(bool little)
{
    return hex(little ? "1601 3000 0000 1c00 00000107 00000102 00000000 05000000 01000000 0100 1000 28000000"
                      : "1600 0030 0000 001c 00000107 00000102 00000000 00000005 00000001 0001 0010 00000028");
}

TEST(DataSubmessage, GoldenBytesInBothOrders)
{
    ASSERT_TRUE(hostLittle());
    for (bool little : {true, false}) {
        SCOPED_TRACE(little ? "little" : "big");
        Data d;
        dataWithQos(&d, little);
        EXPECT_EQ(d.m_header.m_submessageLength, 60);
        EXPECT_EQ(DataGetSize(&d), 56u);
        Out out;
        ASSERT_EQ(DataSerialize(&d, &out.mb), 0);
        EXPECT_EQ(out.bytes(), dataWithQosGolden(little));

        // The payload follows: its encapsulation header is read by the decoder.
        Bytes msg = dataWithQosGolden(little);
        Bytes payload = hex(little ? "0001 0000 01020304" : "0000 0000 01020304");
        msg.insert(msg.end(), payload.begin(), payload.end());
        for (size_t cut : {size_t(3), size_t(30), size_t(58)}) {
            In in(msg, cut);
            Data back;
            dataRecord(&back, 0);
            ASSERT_EQ(DataDeserialize(&back, in.first()), 0) << cut;
            EXPECT_EQ(in.consumed(), 60u);
            EXPECT_EQ(back.m_header.m_submessageLength, 60);
            EXPECT_EQ(back.m_octetsToInlineQos, 16);
            EXPECT_EQ(back.m_writerSN.low, 5u);
            EXPECT_EQ(back.m_dataInfo.m_cdrType[1], little ? 1 : 0);
            EXPECT_EQ(back.m_inlineQos.m_totalSize, 3u);
            EXPECT_EQ(back.m_inlineQos.m_paraInfo.m_statusInfo, STATUSINFO_DISPOSED);
            EXPECT_TRUE(back.m_inlineQos.m_paraInfo.m_handle.valid);
            Out again;
            ASSERT_EQ(DataSerialize(&back, &again.mb), 0);
            EXPECT_EQ(again.bytes(), dataWithQosGolden(little));
            ParameterListClearList(&back.m_inlineQos);
        }

        Data bare;
        dataRecord(&bare, little ? 1 : 0);
        DataSetPayloadSize(&bare, 1000);  // ignored without D and K
        EXPECT_EQ(DataGetSize(&bare), 24u);
        Out bareOut;
        ASSERT_EQ(DataSerialize(&bare, &bareOut.mb), 0);
        EXPECT_EQ(bareOut.bytes(), bareDataGolden(little));
        In bareIn(bareDataGolden(little));
        ASSERT_EQ(DataDeserialize(&bare, bareIn.first()), 0);
        EXPECT_EQ(bareIn.consumed(), 24u);

        DataFrag f;
        fragRecord(&f, little);
        EXPECT_EQ(DataFragGetSize(&f), 36u);
        Out fragOut;
        ASSERT_EQ(DataFragSerialize(&f, &fragOut.mb), 0);
        EXPECT_EQ(fragOut.bytes(), fragGolden(little));
        In fragIn(fragGolden(little), 17);
        DataFrag fragBack;
        memset(&fragBack, 0, sizeof(fragBack));
        ASSERT_EQ(DataFragDeserialize(&fragBack, fragIn.first()), 0);
        EXPECT_EQ(memcmp(&fragBack, &f, DATAFRAG_HEADER_MINSIZE), 0);
        ParameterListClearList(&d.m_inlineQos);
    }
}

TEST(DataSubmessage, HostOrderDataWithPayloadReadsFixedPartAndEncapsulationTogether)
{
    // E set, D set, no Q: 24 fixed bytes and the 4-byte encapsulation header.
    Bytes msg = hex("1505 1800 0000 1000 00000107 00000102 00000000 05000000 0001 0000 aabbccdd");
    Bytes other = hex("1504 0018 0000 0010 00000107 00000102 00000000 00000005 0001 0000 aabbccdd");
    Data fast, slow;
    dataRecord(&fast, 0);
    dataRecord(&slow, 0);
    In a(msg, 27), b(other, 27);
    ASSERT_EQ(DataDeserialize(&fast, a.first()), 0);
    ASSERT_EQ(DataDeserialize(&slow, b.first()), 0);
    EXPECT_EQ(a.consumed(), 28u);
    EXPECT_EQ(b.consumed(), 28u);
    slow.m_header.m_subMsgFlags = fast.m_header.m_subMsgFlags;
    EXPECT_EQ(memcmp(&fast, &slow, 28), 0);
    In shortIn(Bytes(msg.begin(), msg.begin() + 27));
    EXPECT_EQ(DataDeserialize(&fast, shortIn.first()), -1);
}

// octetsToInlineQos beyond the standard 16 skips fields this system does not
// know; inline QoS and encapsulation header are read within the submessage.
TEST(DataSubmessage, OctetsToInlineQosIsHonouredAndReadsStayInTheSubmessage)
{
    const std::string fixedQ = "1507 4000 0000 1400 00000107 00000102 00000000 05000000 ";
    const std::string qos = "7100 0400 00000001 7000 1000 000102030405060708090a0b0c0d0e0f 0100 0000";
    const std::string payload = " 0001 0000 01020304";
    struct Case {
        const char* name;
        std::string bytes;
        QN_INT32 rc;
        bool disposed;    // the inline QoS was read
        QN_UINT8 cdrType; // of the encapsulation header read
    } cases[] = {
        {"four unknown octets before the inline QoS", fixedQ + "aabbccdd " + qos + payload, 0, true, 1},
        {"four unknown octets before the payload (no Q)",
         "1505 1c00 0000 1400 00000107 00000102 00000000 05000000 aabbccdd" + payload, 0, false, 1},
        {"the standard offset (no Q)", "1505 1800 0000 1000 00000107 00000102 00000000 05000000" + payload, 0,
         false, 1},
        {"octetsToInlineQos below the fixed fields",
         "1505 1800 0000 0c00 00000107 00000102 00000000 05000000" + payload, -3, false, 0},
        {"octetsToInlineQos past the submessage",
         "1505 1800 0000 4000 00000107 00000102 00000000 05000000" + payload, -3, false, 0},
        // The length ends inside the key hash: the sentinel that follows in
        // the buffer belongs to no submessage of this DATA.
        {"inline QoS running past its submessage",
         "1507 2400 0000 1000 00000107 00000102 00000000 05000000 " + qos + payload, -2, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (size_t cut : {size_t(-1), size_t(30)}) {
            In in(hex(c.bytes), cut);
            Data back;
            dataRecord(&back, 0);
            EXPECT_EQ(c.rc, DataDeserialize(&back, in.first())) << cut;
            if (c.rc == 0) {
                EXPECT_EQ(c.disposed, back.m_inlineQos.m_paraInfo.m_statusInfo == STATUSINFO_DISPOSED) << cut;
                EXPECT_EQ(c.cdrType, back.m_dataInfo.m_cdrType[1]) << cut;
                EXPECT_EQ(5u, back.m_writerSN.low);
            }
            ParameterListClearList(&back.m_inlineQos);
        }
    }
}

TEST(DataSubmessage, FailuresAndTheSummaryReset)
{
    Data d;
    dataWithQos(&d, true);
    Bytes golden = dataWithQosGolden(true);
    struct Case {
        size_t keep;
        QN_INT32 result;
    } reads[] = {
        {23, -1},                 // fixed part
        {golden.size() - 4, -2},  // the list ends before its sentinel
        {golden.size(), -2},      // D without its encapsulation header
    };
    for (const Case& c : reads) {
        In in(Bytes(golden.begin(), golden.begin() + c.keep));
        Data back;
        dataRecord(&back, 0);
        EXPECT_EQ(DataDeserialize(&back, in.first()), c.result) << c.keep;
        ParameterListClearList(&back.m_inlineQos);
    }
    struct Write {
        size_t room;
        QN_UINT8 flags;
        QN_INT32 result;
    } writes[] = {{23, 0x01, -1}, {23, 0x03, -3}, {40, 0x03, -4}};
    for (const Write& w : writes) {
        Out out(w.room);
        d.m_header.m_subMsgFlags = w.flags;
        EXPECT_EQ(DataSerialize(&d, &out.mb), w.result) << w.room;
    }

    // A DATA without Q after one with Q: the list stays, the summary does not.
    Data back;
    dataRecord(&back, 0);
    In withQ(golden);
    ASSERT_EQ(DataDeserialize(&back, withQ.first()), -2);  // no encapsulation header, list read
    back.m_inlineQos.m_paraInfo.m_createTime = {5, 6};
    In bare(bareDataGolden(true));
    ASSERT_EQ(DataDeserialize(&back, bare.first()), 0);
    EXPECT_EQ(back.m_inlineQos.m_totalSize, 3u);
    EXPECT_FALSE(back.m_inlineQos.m_paraInfo.m_handle.valid);
    EXPECT_EQ(back.m_inlineQos.m_paraInfo.m_statusInfo, STATUSINFO_DATA);
    EXPECT_EQ(back.m_inlineQos.m_paraInfo.m_createTime.sec, 0);
    ParameterListClearList(&back.m_inlineQos);
    ParameterListClearList(&d.m_inlineQos);

    DataFrag f;
    fragRecord(&f, true);
    Out tiny(35);
    EXPECT_EQ(DataFragSerialize(&f, &tiny.mb), -1);
    Bytes fragBytes = fragGolden(true);
    In cut(Bytes(fragBytes.begin(), fragBytes.begin() + 35));
    EXPECT_EQ(DataFragDeserialize(&f, cut.first()), -1);
}

TEST(DataSubmessage, PayloadSizeRules)
{
    struct Case {
        QN_UINT8 flags;
        QN_UINT32 payload;
        QN_UINT16 length;
    } cases[] = {
        {0x05, 100, 120},
        {0x05, 65515, 65535},
        {0x05, 65516, 0},  // past 65535: runs to the end of the message
        {0x09, 70000, 0},
        {0x01, 70000, 20},  // neither D nor K: payload ignored
        {0x07, 65484, 0},   // 20 + 32 of inline QoS + payload
        {0x07, 65483, 65535},
    };
    for (const Case& c : cases) {
        Data d;
        dataWithQos(&d, true);
        d.m_header.m_subMsgFlags = c.flags;
        DataSetPayloadSize(&d, c.payload);
        EXPECT_EQ(d.m_header.m_submessageLength, c.length) << int(c.flags) << " " << c.payload;
        EXPECT_EQ(d.m_octetsToInlineQos, 16);
        ParameterListClearList(&d.m_inlineQos);
    }
}

// Two sample infos: one with a time stamp, one with an offset and inline QoS.
struct BatchFixture {
    DataBatch batch;
    BatchSampleInfo infos[2];
    ParameterList qos;
    explicit BatchFixture(bool little)
    {
        DataBatchInitial(&batch);
        batch.header.m_subMsgFlags = little ? 1 : 0;
        batch.header.m_submessageLength = 0x60;
        batch.octetsToInlineQos = 24;
        batch.readerId = kReader;
        batch.writerId = kWriter;
        batch.batchSN = {0, 3};
        batch.firstSampleSN = {0, 10};
        batch.offsetToLastSampleSN = 1;
        batch.batchSampleCount = 2;
        batch.octetsToSLEncapsulationId = 40;
        batch.sampleListEncapsulationId[1] = little ? 1 : 0;
        memset(infos, 0, sizeof(infos));
        ParameterListInit(&qos);
        const QN_UINT32 unregistered = 2;
        ParameterListInsert(&qos, 0x0071, 4, &unregistered);
        ParameterListInsert(&qos, 0x0001, 0, NULL);
        infos[0].flags[1] = DATABATCH_SAMPLEINFO_TS_FLAG | DATABATCH_SAMPLEINFO_DATA_FLAG;
        infos[0].octetsToInlineQos = 12;
        infos[0].serializedDataLength = 8;
        infos[0].timestamp = {100, 200};
        infos[1].flags[1] =
            DATABATCH_SAMPLEINFO_INLINEQOS_FLAG | DATABATCH_SAMPLEINFO_OFFSETSN_FLAG | DATABATCH_SAMPLEINFO_DATA_FLAG;
        infos[1].octetsToInlineQos = 8;
        infos[1].serializedDataLength = 4;
        infos[1].offsetSN = 1;
        infos[1].serializeSampleInlineQos = &qos;
        ParameterListInit(&infos[0].sampleInlineQos);
        ParameterListInit(&infos[1].sampleInlineQos);
        batch.sampleInfoList = infos;
    }
    ~BatchFixture() { ParameterListClearList(&qos); }
};

Bytes batchGolden(bool little)
{
    return hex(little ? "1801 6000 0000 1800 00000107 00000102 00000000 03000000 00000000 0a000000 01000000 "
                        "02000000 28000000 0009 0c00 08000000 64000000 c8000000 000e 0800 04000000 01000000 "
                        "7100 0400 00000002 0100 0000 0001 0000"
                      : "1800 0060 0000 0018 00000107 00000102 00000000 00000003 00000000 0000000a 00000001 "
                        "00000002 00000028 0009 000c 00000008 00000064 000000c8 000e 0008 00000004 00000001 "
                        "0071 0004 00000002 0001 0000 0000 0000");
}

TEST(DataBatchSubmessage, GoldenBytesInBothOrders)
{
    QNMemPool pool(false, 0);
    for (bool little : {true, false}) {
        SCOPED_TRACE(little ? "little" : "big");
        BatchFixture f(little);
        EXPECT_EQ(BatchSerializeSampleInfoGetSize(&f.infos[0]), 16u);
        EXPECT_EQ(BatchSerializeSampleInfoGetSize(&f.infos[1]), 24u);
        Out out;
        ASSERT_EQ(DataBatchSerialize(&f.batch, &out.mb), 0);
        EXPECT_EQ(out.bytes(), batchGolden(little));

        DataBatch back;
        DataBatchInitial(&back);
        for (size_t cut : {size_t(10), size_t(61)}) {
            In in(batchGolden(little), cut);
            ASSERT_EQ(DataBatchDeserialize(&back, in.first(), &pool), 0);
            EXPECT_EQ(in.consumed(), batchGolden(little).size());
            ASSERT_EQ(back.batchSampleCount, 2u);
            EXPECT_EQ(back.firstSampleSN.low, 10u);
            EXPECT_EQ(back.octetsToSLEncapsulationId, 40u);
            EXPECT_EQ(back.sampleInfoList[0].timestamp.sec, 100);
            EXPECT_EQ(back.sampleInfoList[0].timestamp.nanosec, 200u);
            EXPECT_EQ(back.sampleInfoList[1].offsetSN, 1u);
            EXPECT_EQ(back.sampleInfoList[1].serializedDataLength, 4u);
            EXPECT_EQ(back.sampleInfoList[1].sampleInlineQos.m_paraInfo.m_statusInfo, STATUSINFO_UNREGESTERED);
            EXPECT_EQ(BatchSampleInfoGetSize(&back.sampleInfoList[1]), 24u);
            EXPECT_EQ(DataBatchGetSize(&back), 88u);
        }
        DataBatchReleaseSampleInfos(&back, &pool);
        EXPECT_EQ(back.sampleInfoList, nullptr);
    }
}

TEST(DataBatchSubmessage, SampleInfoArrayIsReusedForAnEqualCountOnly)
{
    QNMemPool pool(false, 0);
    BatchFixture f(true);
    Bytes two = batchGolden(true);
    DataBatch back;
    DataBatchInitial(&back);
    In first(two);
    ASSERT_EQ(DataBatchDeserialize(&back, first.first(), &pool), 0);
    BatchSampleInfo* array = back.sampleInfoList;
    In second(two);
    ASSERT_EQ(DataBatchDeserialize(&back, second.first(), &pool), 0);
    EXPECT_EQ(back.sampleInfoList, array);

    // 40 plain sample infos: another count, another array.
    f.batch.batchSampleCount = 40;
    BatchSampleInfo many[40];
    memset(many, 0, sizeof(many));
    f.batch.sampleInfoList = many;
    f.batch.header.m_submessageLength = 0;  // to the message's end: the infos outgrow 0x60
    Out out;
    ASSERT_EQ(DataBatchSerialize(&f.batch, &out.mb), 0);
    In third(out.bytes());
    ASSERT_EQ(DataBatchDeserialize(&back, third.first(), &pool), 0);
    EXPECT_EQ(back.batchSampleCount, 40u);
    EXPECT_NE(back.sampleInfoList, nullptr);
    DataBatchReleaseSampleInfos(&back, &pool);
}

TEST(DataBatchSubmessage, RefusedCountsAndFailedSteps)
{
    QNMemPool pool(false, 0);
    struct Case {
        const char* what;
        QN_UINT32 count;
        size_t infoBytes;
        QN_UINT8 firstFlags;
        QN_INT32 result;
    } cases[] = {
        {"zero samples", 0, 0, 0, -4},
        {"a count near 2^32", 0xFFFFFFFFu, 16, 0, -4},
        {"more infos than bytes", 3, 16, 0, -4},
        {"a time stamp takes the second info's bytes", 2, 16, DATABATCH_SAMPLEINFO_TS_FLAG, -5},
    };
    for (const Case& c : cases) {
        Bytes msg = hex("1801 0000 0000 1800 00000107 00000102 00000000 03000000 00000000 0a000000 01000000");
        for (int i = 0; i < 4; ++i) msg.push_back(QN_UINT8(c.count >> (8 * i)));
        msg.insert(msg.end(), {0x10, 0, 0, 0});
        for (size_t i = 0; i < c.infoBytes; ++i) msg.push_back(i == 1 ? c.firstFlags : 0);
        DataBatch back;
        DataBatchInitial(&back);
        In in(msg);
        EXPECT_EQ(DataBatchDeserialize(&back, in.first(), &pool), c.result) << c.what;
        DataBatchReleaseSampleInfos(&back, &pool);
    }
    Bytes golden = batchGolden(true);
    struct Cut {
        size_t keep;
        QN_INT32 result;
    } cuts[] = {{39, -1}, {43, -3}, {golden.size() - 3, -6}, {golden.size() - 1, -7}};
    for (const Cut& c : cuts) {
        DataBatch back;
        DataBatchInitial(&back);
        In in(Bytes(golden.begin(), golden.begin() + c.keep));
        EXPECT_EQ(DataBatchDeserialize(&back, in.first(), &pool), c.result) << c.keep;
        DataBatchReleaseSampleInfos(&back, &pool);
    }
    BatchFixture f(true);
    struct Room {
        size_t room;
        QN_INT32 result;
    } rooms[] = {{39, -1}, {43, -3}, {50, -4}, {golden.size() - 3, -5}, {golden.size() - 1, -6}};
    for (const Room& r : rooms) {
        Out out(r.room);
        EXPECT_EQ(DataBatchSerialize(&f.batch, &out.mb), r.result) << r.room;
    }
}

TEST(DataBatchSubmessage, LongInlineQosOfSampleInfosIsFreedOnEveryRead)
{
    // Each sample info carries a 40-byte value (heap) and a sentinel; the
    // leak checker of the sanitizer build fails the test if a read leaks.
    QNMemPool pool(false, 0);
    BatchFixture f(true);
    ParameterList longQos;
    ParameterListInit(&longQos);
    QN_UINT8 value[40] = {1};
    ParameterListInsert(&longQos, 0x8000, 40, value);
    ParameterListInsert(&longQos, 0x0001, 0, NULL);
    f.infos[0].flags[1] |= DATABATCH_SAMPLEINFO_INLINEQOS_FLAG;
    f.infos[0].serializeSampleInlineQos = &longQos;
    f.infos[1].serializeSampleInlineQos = &longQos;
    f.batch.header.m_submessageLength = 0;  // to the message's end: the infos outgrow 0x60
    Out out;
    ASSERT_EQ(DataBatchSerialize(&f.batch, &out.mb), 0);
    DataBatch back;
    DataBatchInitial(&back);
    for (int round = 0; round < 3; ++round) {
        In in(out.bytes());
        ASSERT_EQ(DataBatchDeserialize(&back, in.first(), &pool), 0);
        EXPECT_EQ(back.sampleInfoList[1].sampleInlineQos.m_totalSize, 2u);
    }
    f.batch.batchSampleCount = 1;  // a new count replaces the array
    Out one;
    ASSERT_EQ(DataBatchSerialize(&f.batch, &one.mb), 0);
    In in(one.bytes());
    ASSERT_EQ(DataBatchDeserialize(&back, in.first(), &pool), 0);
    DataBatchReleaseSampleInfos(&back, &pool);
    ParameterListClearList(&longQos);
}

TEST(DataSubmessages, DumpsNameEveryField)
{
    Data d;
    dataWithQos(&d, true);
    DataFrag f;
    fragRecord(&f, true);
    BatchFixture b(true);
    std::string log = wiretest::captureBoth([&] {
        DataPrintData(&d);
        DataFragPrintData(&f);
        DataBatchPrintData(&b.batch);
        DataPrintData(NULL);
    });
    for (const char* want :
         {"m_header.m_msgKind(21)", "m_extraFlags(0x0000)", "m_readerId(00000107)", "m_writerSN(00000000 00000005)",
          "m_inlineQos(3)", "Parameter[1]: length(16)", "m_startFragNum(00000001)", "m_dataSize(00000028)",
          "m_batchSN(00000000 00000003)", "m_batchSampleCount(00000002)", "sample[1].m_offsetSN(00000001)",
          "sample[0].m_flags(0x0009)"}) {
        EXPECT_NE(log.find(want), std::string::npos) << want;
    }
    ParameterListClearList(&d.m_inlineQos);
}

}  // namespace
