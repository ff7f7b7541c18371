// Other vendors' time form (seconds and a 2^-32 s fraction) read from their
// messages, extraFlags taken only from our own vendor, and the fast receive
// shapes counting every submessage they consume.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "RecvDispatchFakes.h"
#include "RtpsMessageBuilder.h"
#include "RtpsTestSupport.h"
#include "TypeSerializer.h"
#include "VendorTimeForm.h"
#include "WireTestSupport.h"

namespace {

using namespace rtpsmsg;
using recvfakes::rec;

// A vendor id that is neither our own nor the unknown one; the tests use it as the sender whose
// times are fractions and whose extraFlags carry no meaning for us.
const VendorId_t kOther = {{0x01, 0x10}};

TEST(VendorTimeForm, FractionAndNanosecondsConvertBothWays)
{
    // Nanoseconds are fraction * 10^9 / 2^32, rounded to nearest: 4 gives 0.93 and becomes 1,
    // while 0xFFFFFFFC gives 999999999.07 and becomes 999999999. The way back rounds too, 1 ns
    // being 4.29 units and so 4. The infinite and invalid values pass through untouched, since
    // converting them would turn them into ordinary times.
    struct Case {
        DDS_Duration_t fraction, nanoseconds;
        bool roundTrips;
    } cases[] = {
        {{10, 0x80000000u}, {10, 500000000u}, true},                // 10.5 s
        {{0, 0x80000000u}, {0, 500000000u}, true},                  // 0.5 s
        {{0, 0xFFFFFFFCu}, {0, 999999999u}, true},                  // 0.999999999 s
        {{1, 0x00000004u}, {1, 1u}, true},                          // 1 ns
        {{0, 0}, {0, 0}, true},                                     // zero
        {{0x7FFFFFFF, 0xFFFFFFFFu}, {0x7FFFFFFF, 0xFFFFFFFFu}, true},  // infinite
        {{-1, 0xFFFFFFFFu}, {-1, 0xFFFFFFFFu}, true},               // invalid
        {{3, 0xFFFFFFFFu}, {4, 0}, false},                          // rounds up to the next second
        {{0x7FFFFFFF, 0xFFFFFFFEu}, {0x7FFFFFFF, 999999999u}, false},  // no second left to carry into
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fraction.sec) + " " + std::to_string(c.fraction.nanosec));
        DDS_Duration_t n = DurationFromFraction(&c.fraction);
        EXPECT_EQ(n.sec, c.nanoseconds.sec);
        EXPECT_EQ(n.nanosec, c.nanoseconds.nanosec);
        // Rows that carry or clamp cannot be reversed: {3, 0xFFFFFFFF} becomes {4, 0}, and nothing
        // in that result tells it from an exact four seconds.
        if (c.roundTrips) {
            DDS_Duration_t f = DurationToFraction(&c.nanoseconds);
            EXPECT_EQ(f.sec, c.fraction.sec);
            EXPECT_EQ(f.nanosec, c.fraction.nanosec);
        }
    }
}

TEST(VendorTimeForm, OnlyOurOwnAndTheUnknownVendorWriteNanoseconds)
{
    // An unknown vendor counts as a nanosecond writer, so its times are taken as they stand rather
    // than converted.
    EXPECT_FALSE(RTPSVendorWritesFraction(&VENDORID_QN));
    EXPECT_FALSE(RTPSVendorWritesFraction(&VENDORID_UNKNOWN));
    EXPECT_TRUE(RTPSVendorWritesFraction(&kOther));
    EXPECT_TRUE(RTPSVendorOwnsExtraFlags(&VENDORID_QN));
    EXPECT_FALSE(RTPSVendorOwnsExtraFlags(&kOther));
}

// A reliability parameter value as another vendor writes a 10.5 s
// max-blocking time, and a 0.5 s deadline: read in the fraction form only
// inside the scope of such a sender's sample.
TEST(VendorTimeForm, DurationsDecodeAsFractionOnlyInsideTheScope)
{
    // Little-endian fields: kind 2, then 10 seconds, then 0x80000000, which is half a second as a
    // fraction but 2147483648 when read as plain nanoseconds.
    const wiretest::Bytes reliability = wiretest::hex("02000000 0a000000 00000080");
    const wiretest::Bytes deadline = wiretest::hex("00000000 00000080");
    for (bool fraction : {false, true}) {
        SCOPED_TRACE(fraction ? "other vendor" : "our vendor");
        // The deserializers take no argument for the time form; they follow the setting that this
        // object holds for its lifetime. It must therefore exist before the first read and stay
        // alive until the last one.
        VendorTimeFormScope scope(fraction);
        rtpstest::In r(reliability);
        DDS_ReliabilityQosPolicy rel;
        memset(&rel, 0, sizeof(rel));
        ASSERT_TRUE(ReliabilityDeserialize(&rel, r.first(), true));
        EXPECT_EQ(rel.max_blocking_time.sec, 10);
        EXPECT_EQ(rel.max_blocking_time.nanosec, fraction ? 500000000u : 0x80000000u);
        rtpstest::In d(deadline);
        DDS_Duration_t period = {0, 0};
        ASSERT_TRUE(DurationDeserialize(&period, d.first(), true));
        EXPECT_EQ(period.nanosec, fraction ? 500000000u : 0x80000000u);
    }
    // The scope ends with its block.
    EXPECT_FALSE(VendorTimeFormReadsFraction());
}

// Delivers built messages to a participant with one fake reader behind it. Calls that reach the
// reader are recorded in rec(), which is shared between tests, while the statistics counters live
// in the participant, which is new for each test.
struct RecvForms : testing::Test {
    recvfakes::FakeReader reader;
    std::unique_ptr<recvfakes::Participant> p;

    void SetUp() override
    {
        // Resetting first drops the records and the reader pointer that an earlier test left in
        // the shared recorder.
        rec().reset();
        p.reset(new recvfakes::Participant(kLocal));
        // Only the DataReaderImpl part is zeroed, leaving whatever FakeReader adds alone. It has
        // to happen before the GUID is filled in, or it would wipe it.
        memset(static_cast<void*>(static_cast<DataReaderImpl*>(&reader)), 0, sizeof(DataReaderImpl));
        reader.m_guid.m_prefix = kLocal;
        reader.m_guid.m_entityId = {{0, 0, 0x10}, 0x07};
        rec().readers.push_back(&reader);
    }
    void TearDown() override { p.reset(); }

    // The time is given in the form the chosen vendor puts on the wire; no conversion happens
    // here. The message is returned unfinished so that callers can chain further submessages onto
    // it.
    static Msg infoTs(VendorId_t vendor, DDS_Time_t t)
    {
        Msg m("RTPS", vendor);
        InfoTimeStamp ts;
        InfoTimeStampInitial(&ts, 1);
        ts.m_value = t;
        m.put([&](MessageBlock* mb) { InfoTsSerialize(&ts, mb); });
        return m;
    }
    size_t readerCalls() const
    {
        size_t n = 0;
        for (const recvfakes::Call& c : rec().calls) n += c.what == "reader data" || c.what == "reader frag";
        return n;
    }
};

TEST_F(RecvForms, SourceTimeOfAnotherVendorIsReadAsAFraction)
{
    // Flag 0x02 in a DATA submessage announces inline QoS, and adding it to 0x05 takes the message
    // off the fast path. Both paths must convert the time, hence a row for each vendor on each
    // path. Neighbouring rows expect different nanoseconds, so a timestamp left over from the
    // previous delivery would not pass.
    struct Case {
        const char* name;
        VendorId_t vendor;
        QN_UINT8 dataFlags;  // 0x05 the fast shape, 0x07 walked
        DDS_Time_t wire, seen;
    } cases[] = {
        {"ours, fast", VENDORID_QN, 0x05, {1700000000, 500000000u}, {1700000000, 500000000u}},
        {"ours, walked", VENDORID_QN, 0x07, {1700000000, 999999999u}, {1700000000, 999999999u}},
        {"other, fast", kOther, 0x05, {1700000000, 0x80000000u}, {1700000000, 500000000u}},
        {"other, walked", kOther, 0x07, {1700000000, 0xFFFFFFFCu}, {1700000000, 999999999u}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec().calls.clear();
        p->deliver(infoTs(c.vendor, c.wire).data(c.dataFlags, 4).b);
        ASSERT_EQ(readerCalls(), 1u);
        // The receiver keeps its timestamp state after the delivery, which is what allows it to be
        // inspected here.
        const RTPSReceiver& r = p->thread->m_receiver;
        EXPECT_TRUE(r.m_haveTimestamp);
        EXPECT_EQ(r.m_timestamp.sec, c.seen.sec);
        EXPECT_EQ(r.m_timestamp.nanosec, c.seen.nanosec);
    }
}

// extraFlags 0x00 0x01 from us: the DATA runs 64 KiB further, past the
// message, so the HEARTBEAT behind it is part of its payload. From another
// vendor the bits are reserved: the HEARTBEAT is a submessage of its own.
TEST_F(RecvForms, ExtraFlagsAreLengthBitsOnlyFromOurVendor)
{
    for (bool ours : {true, false}) {
        SCOPED_TRACE(ours ? "ours" : "other");
        rec().calls.clear();
        p->deliver(Msg("RTPS", ours ? VENDORID_QN : kOther)
                       .data(0x07, 12, -1, kWriterId, ENTITYID_UNKNOWN, 0x00, 0x01)
                       .heartbeat()
                       .b);
        size_t heartbeats = 0;
        for (const recvfakes::Call& c : rec().calls) heartbeats += c.what == "reader hb";
        // The DATA reaches the reader for both vendors, even where its extended length runs past
        // the end of the message.
        EXPECT_EQ(readerCalls(), 1u);
        EXPECT_EQ(heartbeats, ours ? 0u : 1u);
        EXPECT_EQ(p->dp.m_msgStatisticsInfo.recvCount[RTPS_MSG_HEARTBEAT] != 0, !ours);
        // The counter adds up over deliveries and clearing the recorded calls does not touch it.
        // Without this reset, the check for non-zero would depend on the order of the passes.
        p->dp.m_msgStatisticsInfo.recvCount[RTPS_MSG_HEARTBEAT] = 0;
    }
}

TEST_F(RecvForms, FastShapesCountTheirInfoTs)
{
    // infoTs is the expected increase of the INFO_TS counter, not a total. The last row sends the
    // same submessages along the slower path, so both paths must agree on the counts.
    struct Case {
        const char* name;
        rtpsmsg::Bytes msg;
        DDS_RTPS_MESSAGE_KIND kind;
        QN_UINT64 infoTs;
    } cases[] = {
        {"INFO_TS + DATA", Msg().infoTs(false).data(0x05, 4).b, RTPS_MSG_DATA, 1},
        {"INFO_TS + DATA_FRAG", Msg().infoTs(false).frag(1, 16).b, RTPS_MSG_DATA_FRAG, 1},
        {"DATA", Msg().data(0x05, 4).b, RTPS_MSG_DATA, 0},
        {"DATA_FRAG", Msg().frag(1, 16).b, RTPS_MSG_DATA_FRAG, 0},
        {"INFO_TS + DATA walked", Msg().infoTs(false).data(0x07, 4).b, RTPS_MSG_DATA, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QN_UINT64* n = p->dp.m_msgStatisticsInfo.recvCount;
        // The counters keep growing from row to row, so the values before delivery are saved and
        // only the differences are compared.
        const QN_UINT64 ts = n[RTPS_MSG_INFO_TS], kind = n[c.kind];
        p->deliver(c.msg);
        EXPECT_EQ(n[RTPS_MSG_INFO_TS], ts + c.infoTs);
        EXPECT_EQ(n[c.kind], kind + 1);
    }
}

}  // namespace
