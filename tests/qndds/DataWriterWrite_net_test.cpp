// The write path on the wire: byte-exact DATA and DATA_FRAG datagrams from a
// best-effort writer to a reader record on 127.0.0.1, instances, the
// payload alignment and the handling of failing send records.
#include "DataWriterTestSupport.h"

#include <string.h>

#include <atomic>
#include <thread>

#include "DiscoveryParameterCodec.h"
#include "PcapWriter.h"
#include "RemoteReaderList.h"

namespace {

// The next function hands this kind to the code under test whenever it asks for a writer's own
// locators. It is a global that outlives a single test, so a test that changes it must put back 1,
// or the writers made after it would be given the wrong transport.
QN_INT32 g_locatorKind = 1;

}  // namespace

// Stands in for the discovery module's function at link time. The writer gets a single unicast
// locator with port 7400 and an all-zero address, and the second list is left as it came. A
// negative result from the insert becomes -1.
QN_INT32 QNSedpGetLocalWriterLocators(QNSedp*, DataWriterImpl*, LocatorList_t* unicast, LocatorList_t*)
{
    const QN_UINT8 any[16] = {0};
    return LocatorListInsert(unicast, g_locatorKind, 7400, any) < 0 ? -1 : 0;
}

namespace {

using Bytes = std::vector<QN_UINT8>;
using dwtest::MakeReader;
using dwtest::Reader;
using dwtest::UdpReceiver;

// Reads a little-endian 16-bit field: the bytes 0x70 0x00 give 0x0070. There is no range check, so
// callers assert the datagram's size first. The big-endian test compares raw bytes instead of
// using this.
QN_UINT32 U16(const Bytes& b, size_t at)
{
    return (QN_UINT32)b[at] | ((QN_UINT32)b[at + 1] << 8);
}

// Low half first, so 44 33 22 11 gives 0x11223344.
QN_UINT32 U32(const Bytes& b, size_t at)
{
    return U16(b, at) | (U16(b, at + 2) << 16);
}

// Copies an object's bytes in memory order. It serves for vendor id, GUID prefix and entity ids,
// which the tests expect on the wire exactly as they lie in memory, whatever the message's byte
// order.
Bytes Of(const void* p, size_t n)
{
    return Bytes((const QN_UINT8*)p, (const QN_UINT8*)p + n);
}

// Base of the tests here: one UDP socket and one best-effort, volatile reader record whose unicast
// port is that socket. The record is only prepared; a writer sends to it after a
// DataWriterMatchReader call, which matched() makes and several tests make themselves.
struct WriteFixture : dwtest::Fixture {
    UdpReceiver rx;
    Reader reader;
    void SetUp() override
    {
        // Set ahead of the base SetUp, so that the base already sees this domain. The big-endian
        // test uses 73 for its own participant.
        domain = 72;
        Fixture::SetUp();
        MakeReader(reader, 0x0A0B0C0D, 1, DDS_BEST_EFFORT_RELIABILITY_QOS, DDS_VOLATILE_DURABILITY_QOS, rx.port);
    }
    // Makes a best-effort writer and matches it with the fixture's reader. The tune callback runs
    // after the reliability is set and so has the last word on the QoS. Failures are reported with
    // EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
    DataWriterImpl* matched(TopicImpl* topic, const std::function<void(DDS_DataWriterQos&)>& tune = nullptr)
    {
        DataWriterImpl* dw = make(topic, [&](DDS_DataWriterQos& q) {
            q.reliability.kind = DDS_BEST_EFFORT_RELIABILITY_QOS;
            if (tune) tune(q);
        });
        EXPECT_NE(nullptr, dw);
        EXPECT_EQ(0, DataWriterMatchReader(dw, &reader.guid, reader.rd));
        return dw;
    }
};

// Owns a DDS_Bytes for the length of a test. Its bytes count up from the fill value, so a payload
// that is shifted or cut shows up in a comparison.
struct BytesSample {
    DDS_Bytes b;
    explicit BytesSample(size_t n, QN_UINT8 fill = 0x5A)
    {
        std::vector<QN_UINT8> v(n, fill);
        // The cast wraps the count: from 0x5A the values run 0x5A, 0x5B and so on, and index 166
        // is 0x00 again.
        for (size_t i = 0; i < n; ++i) v[i] = (QN_UINT8)(fill + i);
        DDS_OctetSeq_from_array(&b.value, v.data(), (DDS_ULong)n);
    }
    ~BytesSample() { DDS_OctetSeq_finalize(&b.value); }
};

// Builds the expected datagram piece by piece and compares it whole. The 68 bytes are 20 of RTPS
// header, 12 of INFO_TS, 24 of DATA header and 12 of payload: encapsulation 4, length word 4, one
// data byte and 3 of padding.
TEST_F(WriteFixture, FiveByteSampleIsOneExactDatagram)
{
    DataWriterImpl* dw = matched(bytesTopic);
    BytesSample s(1);  // length word and one byte: 5 serialized bytes
    // Every byte differs, so a swapped order cannot go unnoticed. The second word is expected on
    // the wire as it is given here, without conversion to a fraction of a second.
    const DDS_Time_t ts = {0x11223344, 0x55667788};
    ASSERT_EQ(DDS_RETCODE_OK, DataWriterWriteWTimestamp(dw, &s.b, &DDS_HANDLE_NIL_NATIVE, &ts));
    const Bytes got = rx.next();
    ASSERT_EQ(68u, got.size());
    Bytes want = Of("RTPS", 4);
    const Bytes ver = {0x02, 0x01};
    want.insert(want.end(), ver.begin(), ver.end());
    const Bytes vendor = Of(&VENDORID_QN, 2), prefix = Of(&dw->guid.m_prefix, 12);
    want.insert(want.end(), vendor.begin(), vendor.end());
    want.insert(want.end(), prefix.begin(), prefix.end());
    const Bytes infoTs = {0x09, 0x01, 0x08, 0x00, 0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55};
    want.insert(want.end(), infoTs.begin(), infoTs.end());
    // DATA with flags E (0x01) and D (0x04). Length 32 is the 20 header bytes that follow the
    // length field plus 12 of payload. The 16 is the distance from the end of that field to the
    // payload: two entity ids of 4 and a sequence number of 8.
    const Bytes head = {0x15, 0x05, 32, 0, 0, 0, 16, 0};
    want.insert(want.end(), head.begin(), head.end());
    const Bytes rid = Of(&reader.guid.m_entityId, 4), wid = Of(&dw->guid.m_entityId, 4);
    want.insert(want.end(), rid.begin(), rid.end());
    want.insert(want.end(), wid.begin(), wid.end());
    // Sequence number 1 with its high word first, the little-endian CDR encapsulation, the length
    // word 1, the data byte and three zeros that pad the payload to a multiple of 4.
    const Bytes tail = {0, 0, 0, 0, 1, 0, 0, 0, 0x00, 0x01, 0x00, 0x00, 1, 0, 0, 0, 0x5A, 0, 0, 0};
    want.insert(want.end(), tail.begin(), tail.end());
    EXPECT_EQ(want, got);
    EXPECT_EQ(1u, dw->statistic.msgInfo.sendCount[RTPS_MSG_DATA]);
    EXPECT_EQ(1u, dw->statistic.msgInfo.sampleCount);

    // The next write reuses the record: only its number and payload change.
    ASSERT_EQ(DDS_RETCODE_OK, DataWriterWriteWTimestamp(dw, &s.b, &DDS_HANDLE_NIL_NATIVE, &ts));
    const Bytes again = rx.next();
    ASSERT_EQ(68u, again.size());
    // Offset 52 holds the low word of the sequence number: the DATA starts at 32, and 4 bytes of
    // submessage header, 4 of flags and offset, 8 of entity ids and the 4-byte high word come
    // first.
    EXPECT_EQ(2u, U32(again, 52));

    // An extra check by an independent decoder, skipped where tshark is not installed. The byte
    // comparisons above do not depend on it.
    if (omktest::haveTshark()) {
        int rc = -1;
        const std::string text = omktest::tsharkDecode({omktest::PcapBytes(got.begin(), got.end())}, &rc);
        EXPECT_EQ(0, rc);
        EXPECT_NE(std::string::npos, text.find("DATA")) << text;
        EXPECT_EQ(std::string::npos, text.find("Malformed")) << text;
    }
}

// A type whose empty samples serialize to no bytes at all: such a write
// leaves as a DATA whose payload is the encapsulation header alone, also in
// a record that an earlier sample with data left behind.
TEST_F(WriteFixture, SampleOfNoBytesLeavesAsTheEncapsulationHeaderAlone)
{
    // Static because the participant is handed a pointer to the plugin and belongs to the fixture,
    // so it is still there when this body returns. The lambdas capture nothing and so convert to
    // the plugin's plain function pointers.
    static QNDDSTypePlugin maybeEmpty = [] {
        QNDDSTypePlugin p = *omktest::BytesTypePlugin();
        // The size function and the serialize function must agree on the empty case. Here both
        // report 0 for it and nothing is put into the stream; other samples go through the
        // ordinary DDS_Bytes functions.
        p.m_getSizeFunc = [](const void* s, DDS_ULong a, const void* ts) -> DDS_ULong {
            const DDS_Bytes* b = (const DDS_Bytes*)s;
            return b->value._length == 0 ? 0 : DDS_BytesGetSerializedSampleSize(b, a, ts);
        };
        p.m_serializeFunc = [](const void* s, CDRSerializer* c, const void* ts) -> DDS_Long {
            const DDS_Bytes* b = (const DDS_Bytes*)s;
            return b->value._length == 0 ? 0 : DDS_BytesSerialize(b, c, ts);
        };
        return p;
    }();
    ASSERT_EQ(DDS_RETCODE_OK, DomainParticipantRegisterType(dp, "MaybeEmpty", &maybeEmpty));
    TopicImpl* topic = DomainParticipantCreateTopic(dp, "maybeEmpty", "MaybeEmpty", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, topic);
    DataWriterImpl* dw = matched(topic);
    BytesSample some(3), none(0);
    const DDS_Time_t ts = {1, 2};
    QN_UINT32 sn = 0;
    // The order covers the transitions: empty after data, empty after empty, data after empty, and
    // empty after data once more. A length or payload left over from the previous sample would
    // show in the size or in the bytes. The sequence numbers run from 1 to 5.
    for (const BytesSample* s : {&some, &none, &none, &some, &none}) {
        SCOPED_TRACE(++sn);
        ASSERT_EQ(DDS_RETCODE_OK, DataWriterWriteWTimestamp(dw, &s->b, &DDS_HANDLE_NIL_NATIVE, &ts));
        const Bytes got = rx.next();
        EXPECT_EQ(sn, U32(got, 52));
        if (s == &some) {
            // The length word and three bytes, padded.
            EXPECT_EQ(20u + 12u + 24u + 12u, got.size());
            continue;
        }
        ASSERT_EQ(20u + 12u + 24u + 4u, got.size());
        // DATA with the E and D flags and 24 bytes after its header: 20 more of header, 4 of payload.
        const Bytes head = {0x15, 0x05, 24, 0, 0, 0, 16, 0};
        EXPECT_EQ(head, Bytes(got.begin() + 32, got.begin() + 40));
        const Bytes encapsulation = {0x00, 0x01, 0x00, 0x00};
        EXPECT_EQ(encapsulation, Bytes(got.begin() + 56, got.end()));
    }
}

// Follows one instance through a write and a dispose. With a key, inline QoS begins at offset 56:
// a 4-byte parameter header, the 16-byte hash and a 4-byte sentinel, which puts the payload at 80.
TEST_F(WriteFixture, KeyedSamplesCarryTheKeyHashAndDisposeIsANotification)
{
    DataWriterImpl* dw = matched(keyedTopic);
    DDS_KeyedString k;
    k.key = (DDS_Char*)"sensor";
    k.value = (DDS_Char*)"42";
    // The 16 value bytes of this handle are the key hash expected in the datagram below.
    const DDS_InstanceHandle_t h = DataWriterRegisterInstance(dw, &k);
    ASSERT_TRUE(h.valid);
    ASSERT_EQ(DDS_RETCODE_OK, DataWriterWrite(dw, &k, &h));
    const Bytes d = rx.next();
    ASSERT_GE(d.size(), 32u + 24u + 24u);
    EXPECT_EQ(0x15, d[32]);
    EXPECT_EQ(0x07, d[33]);  // E, Q, D
    EXPECT_EQ(0x0070u, U16(d, 56));
    EXPECT_EQ(16u, U16(d, 58));
    EXPECT_EQ(Bytes(h.value, h.value + 16), Bytes(d.begin() + 60, d.begin() + 76));
    EXPECT_EQ(0x0001u, U16(d, 76));  // sentinel
    const QN_UINT32 payload = (QN_UINT32)d.size() - 80;
    EXPECT_EQ(0u, payload % 4);
    // The length field covers the 20 remaining header bytes, the 24 of inline QoS and the payload.
    EXPECT_EQ(20u + 24u + payload, U16(d, 34));

    ASSERT_EQ(DDS_RETCODE_OK, DataWriterDispose(dw, &k, &h));
    const Bytes n = rx.next();
    // 88 bytes: 32 up to the DATA, 24 of its header, 20 for the key hash parameter, 8 for the
    // status info parameter and 4 for the sentinel. The submessage length is therefore 88 - 36 =
    // 52, with no payload at all.
    ASSERT_EQ(88u, n.size());
    EXPECT_EQ(0x03, n[33]);  // Q set, D clear
    EXPECT_EQ(52u, U16(n, 34));
    EXPECT_EQ(0x0071u, U16(n, 76));
    // Status info is four bytes at 80 to 83 with its flags in the last one, whatever the byte
    // order of the message. Bit 0 means disposed.
    EXPECT_EQ(1, n[83]);  // disposed
    EXPECT_EQ(0x0001u, U16(n, 84));
    // A second dispose sends nothing.
    ASSERT_EQ(DDS_RETCODE_OK, DataWriterDispose(dw, &k, &h));
    EXPECT_TRUE(rx.next(100).empty());
    if (omktest::haveTshark()) {
        int rc = -1;
        const std::string text = omktest::tsharkDecode(
            {omktest::PcapBytes(d.begin(), d.end()), omktest::PcapBytes(n.begin(), n.end())}, &rc);
        EXPECT_EQ(std::string::npos, text.find("Malformed")) << text;
    }
}

// Checks that a sample too large for one datagram goes out as DATA_FRAG messages in order, all
// under one sequence number, and that together they carry the whole serialized sample.
TEST_F(WriteFixture, LargeSampleLeavesAsAFragmentChain)
{
    DataWriterImpl* dw = matched(bytesTopic);
    const QN_UINT32 frag = dw->statistic.fragmentLength;
    BytesSample s(200000);
    const QN_UINT32 total = 4 + 200000 + 4;  // encapsulation, length word, data
    // Rounds up, so a partly filled last fragment counts. With a fragment length of 60000, say,
    // the 200008 bytes would need (200008 + 59999) / 60000 = 4 fragments, the last holding 20008.
    const QN_UINT32 frags = (total + frag - 1) / frag;
    std::vector<Bytes> got;
    // The socket is drained while the write is still sending, because a whole sample of 200 KB
    // could overflow the receive buffer and UDP would drop the rest. An empty result ends the
    // thread early, so a lost fragment costs one timeout and not one for each missing piece.
    std::thread t([&] {
        for (QN_UINT32 i = 0; i < frags; ++i) {
            Bytes b = rx.next();
            if (b.empty()) return;
            got.push_back(b);
        }
    });
    // The result is kept and asserted after the join. An ASSERT that returned with the thread
    // still joinable would end the process in std::terminate.
    const DDS_ReturnCode_t r = DataWriterWrite(dw, &s.b, &DDS_HANDLE_NIL_NATIVE);
    t.join();
    ASSERT_EQ(DDS_RETCODE_OK, r);
    ASSERT_EQ(frags, got.size());
    QN_UINT32 seen = 0;
    for (QN_UINT32 i = 0; i < frags; ++i) {
        const Bytes& b = got[i];
        // A DATA_FRAG header takes 36 bytes from offset 32, so the fragment's data starts at 68.
        // The offset field reads 28, the distance from byte 40 to 68.
        ASSERT_GT(b.size(), 32u + 36u);
        EXPECT_EQ(0x16, b[32]);
        EXPECT_EQ(0x01, b[33]);  // no inline QoS
        EXPECT_EQ(28u, U16(b, 38));
        EXPECT_EQ(1u, U32(b, 52));  // one sample number for all
        // Fragment numbers start at 1. The next field says that each message carries one fragment.
        EXPECT_EQ(i + 1, U32(b, 56));
        EXPECT_EQ(1u, U16(b, 60));
        // The wire field has 16 bits, so a fragment length of 65536 would appear as 0.
        EXPECT_EQ(frag & 0xFFFFu, U16(b, 62));
        EXPECT_EQ(total, U32(b, 64));
        const QN_UINT32 len = (QN_UINT32)b.size() - 68;
        // The length counts the data and the 32 header bytes behind the field. If that does not
        // fit 16 bits, 0 is expected, which RTPS reads as reaching to the end of the message:
        // 65503 data bytes give 65535, and 65504 give 0.
        EXPECT_EQ(len + 32u < 0x10000 ? len + 32u : 0u, U16(b, 34));
        // Encapsulation and length word belong to the serialized sample as a whole, so they appear
        // once, at the head of the first fragment.
        if (i == 0) {
            EXPECT_EQ(0x00, b[68]);
            EXPECT_EQ(0x01, b[69]);
            EXPECT_EQ(200000u, U32(b, 72));
        }
        seen += len;
    }
    // At least, not exactly: padding behind the last fragment's data is allowed for.
    EXPECT_GE(seen, total);
    EXPECT_EQ((QN_UINT64)frags, dw->statistic.msgInfo.sendCount[RTPS_MSG_DATA_FRAG]);
}

// No reader is matched here. The test looks at the header the write left in the newest history
// record, since a DATA of this size would not fit a UDP datagram.
TEST_F(WriteFixture, LengthAbove64KiBGoesIntoTheExtraFlags)
{
    // The kind matters while the writer is being made. It is put back before the first ASSERT, so
    // that a failure cannot leave it changed for the tests that follow.
    g_locatorKind = 8;  // a TCP writer: one DATA holds it
    DataWriterImpl* dw = make(bytesTopic, [](DDS_DataWriterQos& q) { q.reliability.kind = DDS_BEST_EFFORT_RELIABILITY_QOS; });
    g_locatorKind = 1;
    ASSERT_NE(nullptr, dw);
    BytesSample s(70000 - 4);  // 70000 serialized bytes
    ASSERT_EQ(DDS_RETCODE_OK, DataWriterWrite(dw, &s.b, &DDS_HANDLE_NIL_NATIVE));
    // The history list hangs off a header node: prev is the newest record, next the oldest.
    WriterSampleEx* last = dw->sampleManager->m_historyCache.header.prev;
    ASSERT_EQ(SUBMSG_DATA, last->mainSubmsg);
    // This cast is valid because mainSubmsg was just asserted to be SUBMSG_DATA.
    WriterSubmsgData* d = static_cast<WriterSubmsgData*>(last);
    EXPECT_EQ(70004u, d->userData->length);
    const QN_UINT8* h = d->dataHeaderBuf;
    // The submessage length is 20 + 70004 = 70024, or 0x11188. Its low 16 bits, 0x1188, fill the
    // normal length field as 88 11, and the 1 above them goes into the second byte of the extra
    // flags.
    EXPECT_EQ(0x88, h[2]);
    EXPECT_EQ(0x11, h[3]);
    EXPECT_EQ(0x00, h[4]);
    EXPECT_EQ(0x01, h[5]);
}

// Takes one key through register, dispose, register, unregister and register, then checks the
// timestamp order on writes. The handle stays the same throughout, since it comes from the key.
TEST_F(WriteFixture, InstancesTable)
{
    DataWriterImpl* dw = matched(keyedTopic, [](DDS_DataWriterQos& q) {
        q.destination_order.kind = DDS_BY_SOURCE_TIMESTAMP_DESTINATIONORDER_QOS;
    });
    DDS_KeyedString k;
    k.key = (DDS_Char*)"a";
    k.value = (DDS_Char*)"v";
    const DDS_InstanceHandle_t h = DataWriterRegisterInstance(dw, &k);
    ASSERT_TRUE(h.valid);
    // The pointer is kept across dispose and unregister and read again after each new
    // registration, so the test relies on the entry staying in place in the table.
    InstanceInfo* inst = dw->instances.find(h)->second;
    const DDS_InstanceHandle_t h2 = DataWriterRegisterInstance(dw, &k);
    EXPECT_EQ(0, DataWriterInstanceHandleCmp(&h, &h2));
    // Registering an instance that is still alive leaves its generation alone. It goes to 1 when
    // the key comes back after the dispose and to 2 after the unregister.
    EXPECT_EQ(0u, inst->generation);
    EXPECT_EQ(DDS_RETCODE_OK, DataWriterDispose(dw, &k, &h));
    EXPECT_EQ(1, rx.next()[83]);
    EXPECT_TRUE(DataWriterLookupInstance(dw, &k).valid);  // disposed, still found
    DDS_InstanceHandle_t again = DataWriterRegisterInstance(dw, &k);
    EXPECT_EQ(0, DataWriterInstanceHandleCmp(&h, &again));
    EXPECT_EQ(1u, inst->generation);
    EXPECT_EQ(DDS_RETCODE_OK, DataWriterUnregisterInstance(dw, &k, &h));
    // Takes the unregister notification off the socket. Left there, it would be mistaken for the
    // first write below.
    rx.next();
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, DataWriterUnregisterInstance(dw, &k, &h));
    EXPECT_FALSE(DataWriterLookupInstance(dw, &k).valid);
    again = DataWriterRegisterInstance(dw, &k);
    EXPECT_EQ(0, DataWriterInstanceHandleCmp(&h, &again));
    EXPECT_EQ(2u, inst->generation);

    // Source-timestamp order: equal passes, a nanosecond earlier fails and sends nothing.
    const DDS_Time_t t = {100, 500};
    const DDS_Time_t earlier = {100, 499};
    EXPECT_EQ(DDS_RETCODE_OK, DataWriterWriteWTimestamp(dw, &k, &h, &t));
    EXPECT_FALSE(rx.next().empty());
    EXPECT_EQ(DDS_RETCODE_OK, DataWriterWriteWTimestamp(dw, &k, &h, &t));
    EXPECT_FALSE(rx.next().empty());
    // The counter is read before the refused write and compared after it, so the test does not
    // rest on the socket's silence alone.
    const QN_UINT64 sent = dw->statistic.msgInfo.sendCount[RTPS_MSG_DATA];
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, DataWriterWriteWTimestamp(dw, &k, &h, &earlier));
    EXPECT_EQ(sent, dw->statistic.msgInfo.sendCount[RTPS_MSG_DATA]);
    EXPECT_TRUE(rx.next(100).empty());

    // A null handle pointer is refused for this keyed writer, and the two calls give different
    // codes. It is not the same as a pointer to the nil handle, with which the next test writes a
    // keyed sample.
    EXPECT_EQ(DDS_RETCODE_ERROR, DataWriterWrite(dw, &k, nullptr));
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, DataWriterUnregisterInstance(dw, &k, nullptr));
}

// The limit is one instance and the QoS allows an alive one to be replaced. What holds the
// replacement back is the sample the reliable reader has not acknowledged.
TEST_F(WriteFixture, UnacknowledgedInstanceIsNeverReplaced)
{
    DataWriterImpl* dw = make(keyedTopic, [](DDS_DataWriterQos& q) {
        q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        q.resource_limits.max_instances = 1;
        q.writer_resource_limits.instance_replacement = DDS_ALIVE_INSTANCE_REPLACEMENT;
    });
    ASSERT_NE(nullptr, dw);
    Reader rel;
    // This is a reader record with a socket behind it, and the test sends no acknowledgement for
    // it. Sample 1 therefore stays open until the test acknowledges it by hand.
    MakeReader(rel, 0x0A0B0C0E, 2, DDS_RELIABLE_RELIABILITY_QOS, DDS_VOLATILE_DURABILITY_QOS, rx.port);
    ASSERT_EQ(0, DataWriterMatchReader(dw, &rel.guid, rel.rd));
    DDS_KeyedString a, b;
    a.key = (DDS_Char*)"a";
    a.value = (DDS_Char*)"1";
    b.key = (DDS_Char*)"b";
    b.value = (DDS_Char*)"2";
    // Written with the nil handle: the write itself brings instance a into the table and takes the
    // single place.
    ASSERT_EQ(DDS_RETCODE_OK, DataWriterWrite(dw, &a, &DDS_HANDLE_NIL_NATIVE));
    EXPECT_FALSE(DataWriterRegisterInstance(dw, &b).valid);
    // Once everything is acknowledged the alive instance may go.
    QNThreadMutexAcquire(dw->pubRscLock);
    // Called under pubRscLock, the lock these tests hold whenever they touch the writer's records
    // directly.
    dw->sampleManager->sampleAcked(QNSequenceNumber(1));
    QNThreadMutexRelease(dw->pubRscLock);
    EXPECT_TRUE(DataWriterRegisterInstance(dw, &b).valid);
    // Still one entry: b took the place of a and was not added beside it.
    EXPECT_EQ(1u, dw->instances.size());
}

// With an alignment of 64, a PAD submessage goes in front of the DATA so that the payload starts
// on a multiple of 64 within the message.
TEST_F(WriteFixture, PayloadAlignmentPadsInFrontOfTheData)
{
    struct Case {
        TopicImpl* topic;
        bool directed, coherent, withoutTs;
        QN_UINT32 before;  // header bytes ahead of the payload
        // The sums by row: 20 + 12 + 24 = 56, and 8 more make 64. The key hash adds 24, so 80 + 48
        // = 128. The directed coherent sample has 16 of INFO_DST and 28 of inline QoS, so 100 + 28
        // = 128. Without a timestamp, 20 + 16 + 24 = 60.
        QN_UINT32 pad;     // 0: sent unaligned
    } cases[] = {
        {bytesTopic, false, false, false, 56, 8},
        {keyedTopic, false, false, false, 80, 48},
        {bytesTopic, true, true, false, 100, 28},
        {bytesTopic, true, false, true, 60, 0},  // a pad of 4 has no room: unaligned, with the warning
    };
    for (const Case& c : cases) {
        DataWriterImpl* dw = matched(c.topic, [&](DDS_DataWriterQos& q) { q.message_mode.without_timestamp = c.withoutTs; });
        // Both fields are set on the finished writer, past the QoS and the coherent-changes calls.
        // A fresh writer per case keeps the settings from carrying over.
        dw->m_dwConfig.m_alignPayloadSize = 64;
        dw->coherentChanges = c.coherent;
        DDS_KeyedString k;
        k.key = (DDS_Char*)"p";
        k.value = (DDS_Char*)"q";
        BytesSample s(3);
        const void* sample = c.topic == bytesTopic ? (const void*)&s.b : (const void*)&k;
        DDS_InstanceHandle_t dst = DDS_HANDLE_NIL_NATIVE;
        // A destination handle is the reader's 16-byte GUID copied into the value, marked valid.
        memcpy(dst.value, &reader.guid, 16);
        dst.valid = QN_TRUE;
        const DDS_Time_t ts = {5, 6};
        ASSERT_EQ(DDS_RETCODE_OK, DataWriterWriteWDst(dw, sample, &DDS_HANDLE_NIL_NATIVE, c.withoutTs ? nullptr : &ts,
                                                      c.directed ? &dst : nullptr));
        const Bytes m = rx.next();
        ASSERT_GE(m.size(), c.before + c.pad + 8);
        // Offset of the first submessage after the INFO ones: 32 with a timestamp or 20 without,
        // and 16 more for INFO_DST. In the third case that is 48.
        const QN_UINT32 at = c.withoutTs ? 20 + (c.directed ? 16 : 0) : 32 + (c.directed ? 16 : 0);
        if (c.pad != 0) {
            EXPECT_EQ(0x01, m[at]);  // PAD in front of the DATA
            EXPECT_EQ(0x01, m[at + 1]);
            // PAD's length field leaves out its own 4-byte header: a pad of 8 carries the length
            // 4.
            EXPECT_EQ(c.pad - 4, U16(m, at + 2));
            EXPECT_EQ(0u, (c.before + c.pad) % 64);
        }
        EXPECT_EQ(0x15, m[at + c.pad]);
        EXPECT_EQ(0x00, m[c.before + c.pad]);  // the payload's encapsulation
        EXPECT_EQ(0x01, m[c.before + c.pad + 1]);
        if (omktest::haveTshark()) {
            int rc = -1;
            const std::string text = omktest::tsharkDecode({omktest::PcapBytes(m.begin(), m.end())}, &rc);
            EXPECT_EQ(std::string::npos, text.find("Malformed")) << text;
        }
        dw->coherentChanges = QN_FALSE;
        // The same reader record is matched again by the next case's writer, so this one lets go
        // of it first.
        EXPECT_EQ(0, DataWriterDismatchReader(dw, &reader.guid));
    }
}

// An aligned message must be sent by the thread that called write, even though the writer is set
// to publish asynchronously.
TEST_F(WriteFixture, PaddedMessageOfAnAsynchronousWriterLeavesBeforeTheWriteReturns)
{
    DataWriterImpl* dw = matched(bytesTopic, [](DDS_DataWriterQos& q) {
        q.publish_mode.kind = DDS_ASYNCHRONOUS_PUBLISH_MODE_QOS;
    });
    ASSERT_NE(nullptr, pub->asyncSendThread);
    // With the send thread stopped, only what the writing call sends itself arrives.
    pub->asyncSendThread[0]->infoStop();
    dw->m_dwConfig.m_alignPayloadSize = 64;
    BytesSample s(3);
    ASSERT_EQ(DDS_RETCODE_OK, DataWriterWrite(dw, &s.b, &DDS_HANDLE_NIL_NATIVE));
    const Bytes m = rx.next();
    ASSERT_GE(m.size(), 56u + 8 + 8 + 3);
    EXPECT_EQ(0x01, m[32]);  // PAD in front of the DATA
    EXPECT_EQ(4, U16(m, 34));
    EXPECT_EQ(0x15, m[40]);
    EXPECT_EQ(0x5A, m[56 + 8 + 8]);  // the payload after its encapsulation and length
    // The record is done with: its completion ran on the writing thread.
    QNThreadMutexAcquire(dw->pubRscLock);
    // Runs from the oldest record to the end of the list under the lock and expects none still
    // marked as sending.
    for (const WriterSampleEx* r = dw->sampleManager->m_historyCache.header.next; r != NULL; r = r->next) {
        EXPECT_NE(SAMPLESTATE_SENDING, r->sampleState);
    }
    QNThreadMutexRelease(dw->pubRscLock);
}

// Feeds hand-made error states to DataWriterProcSendFailed. Unreachable host or network keeps the
// record whatever the count; an unknown error keeps it if it has sent before or has counted no
// error yet. The last row meets none of these and is dropped, so it has to stay last.
TEST_F(WriteFixture, FailingSendRecordsAreKeptOrDropped)
{
    DataWriterImpl* dw = matched(bytesTopic);
    struct Case {
        QNNetECode err;
        bool hasSent;
        QN_UINT32 errCount;
        bool kept;
    } cases[] = {
        {QNNET_EHOSTUNREACH, false, 1, true},
        {QNNET_ENETUNREACH, false, 3, true},
        {QNNET_EUNKNOW, true, 1, true},
        {QNNET_EUNKNOW, false, 0, true},
        {QNNET_EUNKNOW, false, 1, false},
    };
    RemoteDREndpoint* ep = &dw->remoteReaders->endpointsList.front();
    ASSERT_EQ(1u, ep->sendInfos.size());
    for (const Case& c : cases) {
        // Fetched anew each round, because the call below can erase the record.
        PublisherSendInfo& r = ep->sendInfos[0];
        r.err = c.err;
        r.hasSendSucc = c.hasSent;
        r.errCount = c.errCount;
        QNThreadMutexAcquire(dw->pubRscLock);
        const QN_INT32 res = DataWriterProcSendFailed(dw, ep, __LINE__, __FUNCTION__);
        QNThreadMutexRelease(dw->pubRscLock);
        EXPECT_EQ(c.kept ? 1u : 0u, ep->sendInfos.size()) << c.err;
        // A kept record gives 0, a dropped one hands back its error code.
        EXPECT_EQ(c.kept ? 0 : (QN_INT32)c.err, res);
        // Once the record is erased, r refers to nothing, so the loop ends before the assignment
        // below.
        if (!c.kept) break;
        r.err = QNNET_SUCCEED;
    }
    // Nothing left to send through: the write still completes.
    BytesSample s(2);
    EXPECT_EQ(DDS_RETCODE_OK, DataWriterWrite(dw, &s.b, &DDS_HANDLE_NIL_NATIVE));
    // With no record left to wait for, the sample counts as acknowledged at once.
    EXPECT_EQ(SAMPLESTATE_ACKED, dw->sampleManager->m_historyCache.header.prev->sampleState);
}

// The caller leaves room in front of the data for the headers. The same sample goes out merged
// into that room or as a gather list, and the datagrams must be identical.
TEST_F(WriteFixture, ZeroCopySamplesLeaveInPlaceMergedOrNot)
{
    static QNDDSTypePlugin zc = dwtest::ZeroCopyPlugin();
    ASSERT_EQ(DDS_RETCODE_OK, DomainParticipantRegisterType(dp, "DDS_ZeroCopyBytes", &zc));
    TopicImpl* t = DomainParticipantCreateTopic(dp, "zc", "DDS_ZeroCopyBytes", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, t);
    // Asked to be reliable: enabled best-effort, in place, without history.
    DataWriterImpl* dw = make(t, [](DDS_DataWriterQos& q) { q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS; });
    ASSERT_NE(nullptr, dw);
    ASSERT_EQ(ENABLED, dw->entity.m_enabled);
    EXPECT_FALSE(dw->statistic.reliableWriter);
    EXPECT_TRUE(dw->statistic.onSiteSerializing);
    EXPECT_TRUE(dw->statistic.noHistoryCache);

    // 64 bytes for headers (20 + 12 + 24, encapsulation 4, length word 4) and 8 for the user's
    // data: five bytes of text and the 3 that pad them.
    std::vector<char> buf(64 + 8, 0);
    DDS_ZeroCopyBytes z = {(DDS_Long)buf.size(), 64, buf.data(), buf.data() + 64, 5};
    memcpy(z.userBuffer, "hello", 5);
    const DDS_Time_t ts = {7, 9};
    // A write with nobody matched succeeds, and so does the null handle here, unlike on the keyed
    // writer above.
    EXPECT_EQ(DDS_RETCODE_OK, DataWriterWriteWTimestamp(dw, &z, nullptr, &ts));  // nobody matched
    ASSERT_EQ(0, DataWriterMatchReader(dw, &reader.guid, reader.rd));
    std::vector<Bytes> seen;
    for (bool merge : {false, true}) {
        dw->m_dwConfig.m_mergeZeroCopy = merge;
        for (DDS_Long reserved : {64, 60}) {  // 60 cannot hold the 64 header bytes: the gather list goes
            z.reservedLength = reserved;
            ASSERT_EQ(DDS_RETCODE_OK, DataWriterWriteWTimestamp(dw, &z, nullptr, &ts));
            Bytes m = rx.next();
            ASSERT_EQ(72u, m.size());
            EXPECT_EQ(0x15, m[32]);
            // 20 of remaining header, 4 of encapsulation, 4 of length word and 8 of padded data.
            EXPECT_EQ(36u, U16(m, 34));
            EXPECT_EQ(16u, U16(m, 38));
            EXPECT_EQ(5u, U32(m, 60));
            EXPECT_EQ(Bytes({'h', 'e', 'l', 'l', 'o'}), Bytes(m.begin() + 64, m.begin() + 69));
            // Clears the low byte of the sequence number. With so few writes it is the one byte
            // that changes, so the four messages can then be compared whole.
            m[52] = 0;  // the sequence numbers differ
            seen.push_back(m);
        }
    }
    for (const Bytes& m : seen) EXPECT_EQ(seen[0], m);
    z.userLength = 9;  // payload and pad past the buffer
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, DataWriterWriteWTimestamp(dw, &z, nullptr, &ts));
}

// A reader with a unicast port and two groups, matched by a writer that is told to use multicast.
// One directed write must go out on all three paths and still complete once.
TEST_F(WriteFixture, DirectedSendReachesTheEndpointAndItsGroups)
{
    DataWriterImpl* dw = make(bytesTopic, [](DDS_DataWriterQos& q) { q.reliability.kind = DDS_BEST_EFFORT_RELIABILITY_QOS; });
    ASSERT_NE(nullptr, dw);
    Reader grouped;
    MakeReader(grouped, 0x0A0B0C0F, 3, DDS_BEST_EFFORT_RELIABILITY_QOS, DDS_VOLATILE_DURABILITY_QOS, rx.port);
    for (QN_UINT8 g : {1, 2}) {
        const QN_UINT8 addr[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 239, 255, 0, g};
        LocatorListInsert(&grouped.rd->m_rtpsReaderInfo.m_multicastLocatorList, 1, 7500 + g, addr);
    }
    // The writer is told to use multicast: its own addresses name a group.
    // (Swapped in for the match only: the writer's announcement is made.)
    char group[] = "udpv4://239.255.0.9//7600";
    DDS_StringSeq told;
    DDS_StringSeq_initialize(&told);
    ASSERT_TRUE(DDS_StringSeq_ensure_length(&told, 1, 1));
    *DDS_StringSeq_get_reference(&told, 0) = group;
    std::swap(told, dw->qos.receive_addresses.addresses);
    // The result is held in a variable and asserted after the addresses are swapped back and
    // freed, so a failure cannot leave the writer with the borrowed sequence.
    const QN_INT32 matched = DataWriterMatchReader(dw, &grouped.guid, grouped.rd);
    std::swap(told, dw->qos.receive_addresses.addresses);
    *DDS_StringSeq_get_reference(&told, 0) = NULL;
    // The slot was cleared just before this because it pointed at the array on the stack, which
    // the sequence must not free.
    DDS_StringSeq_finalize(&told);
    ASSERT_EQ(0, matched);
    RemoteReaderList* rl = dw->remoteReaders;
    // One endpoint for the reader and one for each of its two groups, linked through refEndpoints.
    ASSERT_EQ(3u, rl->endpointsList.size());
    RemoteDREndpoint* ep = rl->findEndpoint(grouped.guid);
    ASSERT_NE(nullptr, ep);
    ASSERT_EQ(2u, ep->refEndpoints.size());
    DDS_InstanceHandle_t dst = DDS_HANDLE_NIL_NATIVE;
    memcpy(dst.value, &grouped.guid, 16);
    dst.valid = QN_TRUE;
    BytesSample s(3);
    const DDS_Time_t ts = {1, 2};
    ASSERT_EQ(DDS_RETCODE_OK, DataWriterWriteWDst(dw, &s.b, &DDS_HANDLE_NIL_NATIVE, &ts, &dst));
    const Bytes m = rx.next();
    ASSERT_FALSE(m.empty());
    // INFO_DST takes 16 bytes from offset 32, with the prefix at 36. The DATA therefore starts at
    // 48 and its reader entity id lies at 56.
    EXPECT_EQ(0x0E, m[32]);  // INFO_DST with the reader's prefix
    EXPECT_EQ(Of(&grouped.guid.m_prefix, 12), Bytes(m.begin() + 36, m.begin() + 48));
    EXPECT_EQ(Of(&grouped.guid.m_entityId, 4), Bytes(m.begin() + 56, m.begin() + 60));
    EXPECT_TRUE(ep->sendInfos[0].hasSendSucc);
    for (RemoteDREndpoint* g : {ep->refEndpoints[0], ep->refEndpoints[1]}) {
        ASSERT_EQ(1u, g->sendInfos.size());
        EXPECT_TRUE(g->sendInfos[0].hasSendSucc);  // three sends
        EXPECT_EQ(1u, g->refCount);
    }
    WriterSampleEx* w = dw->sampleManager->m_historyCache.header.prev;
    EXPECT_EQ(0u, w->sentInfoCount);  // one completion, on the last send
    EXPECT_EQ(SAMPLESTATE_ACKED, w->sampleState);
    EXPECT_EQ(0, DataWriterDismatchReader(dw, &grouped.guid));
    // Each group endpoint had a refCount of 1, so letting the reader go removes the groups with
    // it.
    EXPECT_EQ(0u, rl->endpointsList.size());
}

// A reader that has unicast locators is sent to by unicast only: each
// sample reaches it once. Only a reader without unicast gets its groups.
TEST_F(WriteFixture, ReaderWithUnicastIsNotAlsoSentToItsGroups)
{
    DataWriterImpl* dw = make(bytesTopic, [](DDS_DataWriterQos& q) { q.reliability.kind = DDS_BEST_EFFORT_RELIABILITY_QOS; });
    ASSERT_NE(nullptr, dw);
    const QN_UINT8 addr[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 239, 255, 0, 1};
    Reader both, groupOnly;
    MakeReader(both, 0x0A0B0C0F, 3, DDS_BEST_EFFORT_RELIABILITY_QOS, DDS_VOLATILE_DURABILITY_QOS, rx.port);
    LocatorListInsert(&both.rd->m_rtpsReaderInfo.m_multicastLocatorList, 1, 7501, addr);
    // No port is passed, which leaves this reader without a unicast locator; its group is the one
    // way to reach it.
    MakeReader(groupOnly, 0x0A0B0C10, 4, DDS_BEST_EFFORT_RELIABILITY_QOS, DDS_VOLATILE_DURABILITY_QOS);
    groupOnly.rd->m_rtpsReaderInfo.m_readerSpecificLocators = true;
    LocatorListInsert(&groupOnly.rd->m_rtpsReaderInfo.m_multicastLocatorList, 1, 7501, addr);
    ASSERT_EQ(0, DataWriterMatchReader(dw, &both.guid, both.rd));
    RemoteReaderList* rl = dw->remoteReaders;
    // The reader alone: its group was not made into an endpoint. In the directed test above the
    // groups were added because the writer's own addresses named one.
    ASSERT_EQ(1u, rl->endpointsList.size());
    RemoteDREndpoint* ep = rl->findEndpoint(both.guid);
    ASSERT_NE(nullptr, ep);
    EXPECT_EQ(1u, ep->sendInfos.size());
    EXPECT_TRUE(ep->refEndpoints.empty());
    ASSERT_EQ(0, DataWriterMatchReader(dw, &groupOnly.guid, groupOnly.rd));
    RemoteDREndpoint* g = rl->findEndpoint(groupOnly.guid);
    ASSERT_NE(nullptr, g);
    EXPECT_TRUE(g->sendInfos.empty());
    EXPECT_EQ(1u, g->refEndpoints.size());
    // The first reader, the second reader and the second one's group. The second reader has no
    // send record of its own and refers to the group's endpoint.
    EXPECT_EQ(3u, rl->endpointsList.size());
    // One sample, one datagram to the unicast reader.
    BytesSample s(3);
    const DDS_Time_t ts = {1, 2};
    // The nil destination handle means an undirected write.
    ASSERT_EQ(DDS_RETCODE_OK, DataWriterWriteWDst(dw, &s.b, &DDS_HANDLE_NIL_NATIVE, &ts, &DDS_HANDLE_NIL_NATIVE));
    EXPECT_FALSE(rx.next().empty());
    EXPECT_EQ(0, DataWriterDismatchReader(dw, &both.guid));
    EXPECT_EQ(0, DataWriterDismatchReader(dw, &groupOnly.guid));
    EXPECT_EQ(0u, rl->endpointsList.size());
}

// Several readers behind the writer's one send socket share the system call
// of each message: every reader still gets the same bytes once, each record
// is marked delivered, and the sample completes once.
TEST_F(WriteFixture, SeveralReadersGetTheSameDatagramOnce)
{
    DataWriterImpl* dw = matched(bytesTopic);
    // Each added reader gets a socket of its own, so a duplicate or missing datagram can be pinned
    // to one reader.
    UdpReceiver more[3];
    Reader others[3];
    for (int i = 0; i < 3; ++i) {
        MakeReader(others[i], 0x0A0B0C20 + (QN_UINT32)i, (QN_UINT8)(5 + i), DDS_BEST_EFFORT_RELIABILITY_QOS,
                   DDS_VOLATILE_DURABILITY_QOS, more[i].port);
        ASSERT_EQ(0, DataWriterMatchReader(dw, &others[i].guid, others[i].rd));
    }
    ASSERT_EQ(4u, dw->remoteReaders->endpointsList.size());
    BytesSample s(1024);
    const DDS_Time_t ts = {3, 4};
    for (QN_UINT32 k = 1; k <= 2; ++k) {
        ASSERT_EQ(DDS_RETCODE_OK, DataWriterWriteWTimestamp(dw, &s.b, &DDS_HANDLE_NIL_NATIVE, &ts));
        const Bytes first = rx.next();
        ASSERT_GT(first.size(), 1024u);
        EXPECT_EQ(k, U32(first, 52));  // the sequence number's low word
        for (UdpReceiver& r : more) EXPECT_EQ(first, r.next()) << k;
        // The first socket waits a little for a stray second copy. By then the others have had the
        // same time, so they are polled without waiting.
        EXPECT_TRUE(rx.next(100).empty());
        for (UdpReceiver& r : more) EXPECT_TRUE(r.next(0).empty());
        WriterSampleEx* w = dw->sampleManager->m_historyCache.header.prev;
        EXPECT_EQ(0u, w->sentInfoCount);
        EXPECT_EQ(SAMPLESTATE_ACKED, w->sampleState);
    }
    for (RemoteDREndpoint& ep : dw->remoteReaders->endpointsList) {
        ASSERT_EQ(1u, ep.sendInfos.size());
        EXPECT_TRUE(ep.sendInfos[0].hasSendSucc);
        EXPECT_EQ(0u, ep.sendInfos[0].errCount);
    }
    // Counts samples, not sends: two writes to four readers are eight datagrams but two samples.
    EXPECT_EQ(2u, dw->statistic.msgInfo.sampleCount);
    for (Reader& r : others) EXPECT_EQ(0, DataWriterDismatchReader(dw, &r.guid));
}

TEST_F(WriteFixture, FragmentsOverTwoSendThreadsCompleteOnce)
{
    // A publisher left not enabled, so it can be given two send threads first.
    dp->m_qos.entity_factory.autoenable_created_entities = false;
    PublisherImpl* two = DomainParticipantCreatePublisher(dp, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, 0);
    // Put back right after the publisher is made, so the entities created later are enabled as
    // usual.
    dp->m_qos.entity_factory.autoenable_created_entities = true;
    ASSERT_NE(nullptr, two);
    ASSERT_EQ(NOT_ENABLED, two->entity.m_enabled);
    // Must come before PublisherEnable, which is what starts the send threads.
    two->asyncThreadCount = 2;
    ASSERT_EQ(DDS_RETCODE_OK, PublisherEnable(two));
    DataWriterImpl* dw = make(bytesTopic, [](DDS_DataWriterQos& w) {
        w.reliability.kind = DDS_BEST_EFFORT_RELIABILITY_QOS;
        w.publish_mode.kind = DDS_ASYNCHRONOUS_PUBLISH_MODE_QOS;
    }, two);
    ASSERT_NE(nullptr, dw);
    ASSERT_EQ(DDS_RETCODE_OK, DataWriterEnable(dw));
    ASSERT_NE(nullptr, two->asyncSendThread);
    ASSERT_EQ(0, DataWriterMatchReader(dw, &reader.guid, reader.rd));
    const QN_UINT32 frag = dw->statistic.fragmentLength;
    // With the 8 bytes of encapsulation and length word this makes three fragments: two full ones
    // and one with 108 bytes.
    BytesSample s(2 * frag + 100);
    std::vector<Bytes> got;
    std::thread t([&] {
        for (int i = 0; i < 3; ++i) {
            Bytes b = rx.next();
            if (b.empty()) return;
            got.push_back(b);
        }
    });
    ASSERT_EQ(DDS_RETCODE_OK, DataWriterWrite(dw, &s.b, &DDS_HANDLE_NIL_NATIVE));
    t.join();
    EXPECT_EQ(3u, got.size());
    WriterSampleEx* head = dw->sampleManager->m_historyCache.header.prev;
    ASSERT_EQ(SUBMSG_DATAFRAG, head->mainSubmsg);
    ASSERT_EQ(3u, head->pktLinkNum);
    WriterSampleEx* f2 = head->pktNext;
    WriterSampleEx* f3 = f2->pktNext;
    // The fragments alternate between the two threads, starting with the second: 2, 1, 2. The head
    // differs from the other two in its infoSent mark.
    EXPECT_EQ(2u, head->threadIndex);
    EXPECT_EQ(1u, f2->threadIndex);
    EXPECT_EQ(2u, f3->threadIndex);
    EXPECT_FALSE(head->infoSent);
    EXPECT_TRUE(f2->infoSent);
    EXPECT_TRUE(f3->infoSent);
    // Both fields are read under the lock because the send threads change them. The test polls,
    // since a datagram can arrive before its sender has finished the bookkeeping.
    auto acked = [&] {
        QNThreadMutexAcquire(dw->pubRscLock);
        const bool a = head->sampleState == SAMPLESTATE_ACKED && head->sentInfoCount == 0;
        QNThreadMutexRelease(dw->pubRscLock);
        return a;
    };
    EXPECT_TRUE(omktest::waitUntil(acked));
    EXPECT_EQ(0, DataWriterDismatchReader(dw, &reader.guid));
}

// Breaks a TCP send record by hand and follows it through one timer, one new connection and a send
// over that connection.
TEST_F(WriteFixture, BrokenTcpRecordReconnectsOnceASecond)
{
    DataWriterImpl* dw = matched(bytesTopic);
    int lfd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, bind(lfd, (sockaddr*)&a, sizeof(a)));
    ASSERT_EQ(0, listen(lfd, 8));
    socklen_t len = sizeof(a);
    // The socket was bound to port 0, so the system chose a port. It is read back here for the
    // locator, which holds it in host order.
    getsockname(lfd, (sockaddr*)&a, &len);
    Locator_t l = {};
    l.kind = 8;
    l.port = ntohs(a.sin_port);
    // An IPv4 address fills the last 4 of the locator's 16 bytes; these two lines give 127.0.0.1.
    l.address[12] = 127;
    l.address[15] = 1;
    PublisherSendInfo made = PublisherCreateSendInfo(pub, &l, false, nullptr, 0, 0, nullptr);
    ASSERT_EQ(QNNET_SUCCEED, made.err);
    ASSERT_NE(nullptr, made.locator);
    ASSERT_EQ(8, (int)made.locator->type);
    EXPECT_TRUE(made.reconnecting);  // connected later on the timer thread
    made.reconnecting = false;       // taken as connected, then broken
    GUID_t key = reader.guid;
    // Changes one byte of the key, so that the endpoint added below is not the one of the matched
    // reader.
    key.m_entityId.entityKey[2] = 9;
    RemoteReaderList* rl = dw->remoteReaders;
    QNThreadMutexAcquire(dw->pubRscLock);
    RemoteDREndpoint* ep = rl->addEndpoint(key);
    // The vector holds a copy. From here on the test works on that element, not on the local
    // variable.
    ep->sendInfos.push_back(made);
    PublisherSendInfo& r = ep->sendInfos[0];
    r.hasSendSucc = true;
    r.err = QNNET_ECONNRESET;
    r.errCount = 1;
    EXPECT_EQ(0, DataWriterProcSendFailed(dw, ep, __LINE__, __FUNCTION__));
    EXPECT_TRUE(r.reconnecting);
    QNTimerUserEvent* ev = r.reconnEvent;
    ASSERT_NE(nullptr, ev);
    // The interval in milliseconds, one attempt a second.
    EXPECT_EQ(1000u, ev->duration);
    // A further failure while reconnecting: 204, and no second timer.
    r.err = QNNET_ERECONNECTING;
    r.errCount = 1;
    EXPECT_EQ((QN_INT32)QNNET_ERECONNECTING, DataWriterProcSendFailed(dw, ep, __LINE__, __FUNCTION__));
    // The same event as before: the second failure did not start another timer.
    EXPECT_EQ(ev, r.reconnEvent);
    QNThreadMutexRelease(dw->pubRscLock);
    // The listener on 127.0.0.1 is there: the next tick swaps the connection in.
    auto back = [&] {
        QNThreadMutexAcquire(dw->pubRscLock);
        const bool done = !ep->sendInfos[0].reconnecting;
        QNThreadMutexRelease(dw->pubRscLock);
        return done;
    };
    EXPECT_TRUE(omktest::waitUntil(back, std::chrono::milliseconds(5000)));
    QNThreadMutexAcquire(dw->pubRscLock);
    EXPECT_EQ(nullptr, ep->sendInfos[0].reconnEvent);
    EXPECT_EQ(nullptr, ep->sendInfos[0].reconnLocator);
    ASSERT_NE(nullptr, ep->sendInfos[0].locator);
    char text[] = "again";
    QNNetBuf b = {text, 5};
    QN_UINT32 idx = 0;
    // Sends five bytes through the new connection: the record must work again, not just look
    // connected.
    EXPECT_EQ(0, PublisherSend(pub, dw, SENDDATA_DATA, &b, 1, 0, &ep->sendInfos, idx, false, 0, nullptr));
    // This endpoint was added by hand, so no dismatch will clean it up. Its records are destroyed
    // first, then the endpoint, both under the lock.
    PublisherDestroySendInfos(dw, &ep->sendInfos);
    rl->delEndpoint(key);
    QNThreadMutexRelease(dw->pubRscLock);
    close(lfd);
}

TEST_F(WriteFixture, ManualLivelinessWriteGoesOnWhileTheParticipantLockIsBusy)
{
    DataWriterImpl* dw = matched(bytesTopic, [](DDS_DataWriterQos& q) {
        q.liveliness.kind = DDS_MANUAL_BY_PARTICIPANT_LIVELINESS_QOS;
    });
    ASSERT_NE(nullptr, dw);
    ASSERT_EQ(ENABLED, dw->entity.m_enabled);
    // Another thread holds the participant's lock (as a timer callback waiting for a subscriber would).
    omktest::Gate held, done;
    // Holds the participant's lock until the write has been timed. The wait is bounded, so a write
    // that did block gets the lock in the end and the test fails instead of hanging.
    std::thread holder([&] {
        QNThreadMutexAcquire(&dp->m_dpRscLock);
        held.release();
        done.waitOpen(omktest::kStallLimit);
        QNThreadMutexRelease(&dp->m_dpRscLock);
    });
    ASSERT_TRUE(held.waitOpen());
    BytesSample s(4);
    const auto start = std::chrono::steady_clock::now();
    const DDS_ReturnCode_t r = DataWriterWrite(dw, &s.b, &DDS_HANDLE_NIL_NATIVE);
    const auto took = std::chrono::steady_clock::now() - start;
    // Received while the lock is still held, so it is not just the return of the write that went
    // on without it but the sending too.
    const Bytes m = rx.next();
    done.release();
    holder.join();
    EXPECT_EQ(DDS_RETCODE_OK, r);
    EXPECT_LT(took, omktest::kPromptLimit);  // at once: it did not wait for the holder
    EXPECT_FALSE(m.empty());
}

// Byte order is a participant setting, so the test needs a participant of its own. The sample and
// timestamp are those of the first test, which makes the two layouts easy to compare.
TEST_F(WriteFixture, BigEndianParticipantWritesBigEndianMessages)
{
    DDS_DomainParticipantQos pq;
    DDS_DefaultDomainParticipantQosInitial(&pq);
    pq.rtps_message_little_endian = false;
    DomainParticipantImpl* be = DomainParticipantFactoryCreateParticipant(f, 73, &pq, nullptr, 0);
    DDS_DomainParticipantQosDestroy(&pq);
    ASSERT_NE(nullptr, be);
    ASSERT_EQ(DDS_RETCODE_OK, omktest::RegisterTestTypes(be));
    PublisherImpl* p = DomainParticipantCreatePublisher(be, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, 0);
    TopicImpl* t = DomainParticipantCreateTopic(be, "bytes", "DDS_Bytes", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, p);
    ASSERT_NE(nullptr, t);
    DataWriterImpl* dw = make(t, [](DDS_DataWriterQos& q) { q.reliability.kind = DDS_BEST_EFFORT_RELIABILITY_QOS; }, p);
    ASSERT_NE(nullptr, dw);
    ASSERT_FALSE(dw->statistic.littleEndian);
    ASSERT_EQ(0, DataWriterMatchReader(dw, &reader.guid, reader.rd));
    BytesSample s(1);
    const DDS_Time_t ts = {0x11223344, 0x55667788};
    ASSERT_EQ(DDS_RETCODE_OK, DataWriterWriteWTimestamp(dw, &s.b, &DDS_HANDLE_NIL_NATIVE, &ts));
    const Bytes m = rx.next();
    ASSERT_EQ(68u, m.size());
    // INFO_TS with the E flag clear: the length is now 00 08 and both time words run from the high
    // byte down.
    EXPECT_EQ(Bytes({0x09, 0x00, 0x00, 0x08, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}),
              Bytes(m.begin() + 20, m.begin() + 32));
    // Flag D alone, without E. The length 32 and the offset 16 have the values of the
    // little-endian message with their bytes reversed.
    EXPECT_EQ(Bytes({0x15, 0x04, 0x00, 0x20, 0x00, 0x00, 0x00, 0x10}), Bytes(m.begin() + 32, m.begin() + 40));
    EXPECT_EQ(Bytes({0, 0, 0, 0, 0, 0, 0, 1}), Bytes(m.begin() + 48, m.begin() + 56));
    // The encapsulation's second byte is 0 for big-endian CDR, and the length word follows the
    // same order.
    EXPECT_EQ(Bytes({0x00, 0x00, 0x00, 0x00, 0, 0, 0, 1, 0x5A}), Bytes(m.begin() + 56, m.begin() + 65));
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantDeleteContainedEntities(be));
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryDeleteParticipant(f, be));
}

}  // namespace


namespace {

// A subscription announcing a thousand TCP locators to closed ports: it is
// read with eight, its records connect later on the timer thread, and
// meanwhile neither a new publisher nor another thread's writes wait on it.
TEST_F(WriteFixture, ThousandTcpLocatorsGiveEightRecordsAndStallNothing)
{
    DataWriterImpl* dw = matched(bytesTopic);
    ASSERT_NE(nullptr, dw);
    Reader wide;
    MakeReader(wide, 0x0A0B0C0E, 2, DDS_BEST_EFFORT_RELIABILITY_QOS, DDS_VOLATILE_DURABILITY_QOS);
    const QN_UINT8 lo[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 127, 0, 0, 1};
    // The ports run from 1 to 1000, all on 127.0.0.1.
    for (QN_UINT32 i = 0; i < 1000; ++i) {
        LocatorListInsert(&wide.rd->m_rtpsReaderInfo.m_unicastLocatorList, LOCATOR_KIND_TCPv4, 1 + i, lo);
    }
    wide.rd->m_rtpsReaderInfo.m_readerSpecificLocators = true;
    // Through the codec, as SEDP reads it.
    std::vector<QN_INT8> wire(64 * 1024);
    MessageBlock mb;
    MessageBlockInit(&mb, wire.data(), (QN_UINT32)wire.size(), nullptr, false);
    ASSERT_EQ(0, DiscoveredReaderDataSerialize(wide.rd, &mb, true, nullptr));
    Reader read;
    read.rd = DiscoveredReaderDataCreateSample(nullptr, false, nullptr);
    // The GUID is copied by hand because the Reader helper keeps it beside the record that the
    // codec fills.
    read.guid = wide.guid;
    // Back to the start of the block, so that reading begins where the writing did.
    mb.m_rdPtr = 0;
    ASSERT_EQ(0, DiscoveredReaderDataDeserialize(read.rd, &mb, true, nullptr));
    ASSERT_EQ(DISCOVERY_MAX_LOCATORS_PER_LIST, read.rd->m_rtpsReaderInfo.m_unicastLocatorList.m_size);
    read.rd->m_rtpsReaderInfo.m_readerSpecificLocators = true;  // as discovery marks a reader's own

    std::atomic<bool> matching{true};
    std::atomic<long> slowestUs{0};
    std::atomic<int> writes{0};
    // Creates and deletes a publisher and writes a sample over and over while the main thread
    // matches. It makes at least 20 writes, so there is something to measure even if the match is
    // over at once.
    std::thread other([&] {
        auto note = [&](std::chrono::steady_clock::time_point from) {
            const long us = (long)std::chrono::duration_cast<std::chrono::microseconds>(
                                std::chrono::steady_clock::now() - from)
                                .count();
            // A plain compare and store is enough, since no other thread writes this value.
            if (us > slowestUs.load()) slowestUs = us;
        };
        BytesSample s(16);
        do {
            auto t0 = std::chrono::steady_clock::now();
            PublisherImpl* p = DomainParticipantCreatePublisher(dp, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, 0);
            note(t0);
            if (p != nullptr) DomainParticipantDeletePublisher(dp, p);
            t0 = std::chrono::steady_clock::now();
            EXPECT_EQ(DDS_RETCODE_OK, DataWriterWrite(dw, &s.b, &DDS_HANDLE_NIL_NATIVE));
            note(t0);
            ++writes;
        } while (matching.load() || writes.load() < 20);
    });
    // Under the participant's and the publisher's locks, as discovery matches.
    const auto t0 = std::chrono::steady_clock::now();
    // Participant lock first, then the publisher's, released in reverse. While they are held,
    // calls of the other thread that need them must wait, so a slow match would also show in
    // slowestUs.
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    QNThreadMutexAcquire(dw->pubRscLock);
    EXPECT_EQ(0, DataWriterMatchReader(dw, &read.guid, read.rd));
    QNThreadMutexRelease(dw->pubRscLock);
    QNThreadMutexRelease(&dp->m_dpRscLock);
    const auto matchMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    matching = false;
    other.join();
    // At once, as the application's calls are (a match that connected would
    // wait on every record).
    EXPECT_LT(matchMs, omktest::kPromptLimit.count());
    EXPECT_LT(slowestUs.load(), (long)std::chrono::microseconds(omktest::kPromptLimit).count());

    QNThreadMutexAcquire(dw->pubRscLock);
    RemoteDREndpoint* ep = dw->remoteReaders->findEndpoint(read.guid);
    ASSERT_NE(nullptr, ep);
    // Eight records, each making at most one connection at a time.
    EXPECT_LE(ep->sendInfos.size(), (size_t)DISCOVERY_MAX_LOCATORS_PER_LIST);
    // Nothing has connected, so each record must still be marked as reconnecting and have its
    // timer event.
    for (QN_UINT32 i = 0; i < (QN_UINT32)ep->sendInfos.size(); ++i) {
        EXPECT_TRUE(ep->sendInfos[i].reconnecting);
        EXPECT_NE(nullptr, ep->sendInfos[i].reconnEvent);
    }
    QNThreadMutexRelease(dw->pubRscLock);
    // The reader is let go while its reconnect timers are still set.
    EXPECT_EQ(0, DataWriterDismatchReader(dw, &read.guid));
}

}  // namespace
