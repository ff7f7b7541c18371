/*
 * Checks the serializers against bytes written out by hand, then checks that the deserializers
 * give the same values back. The first test runs a table of writers in both byte orders and
 * compares each output block with hex text. The second feeds written bytes to the reader in
 * differently cut pieces, so a field may straddle two blocks. The third covers parameter headers,
 * truncated input and a size for which no byte swap exists. Each step uses a fresh Out or In, so
 * no position carries over between cases.
 */
#include "TypeSerializer.h"

#include <gtest/gtest.h>
#include <string.h>

#include <functional>

#include "RtpsTestSupport.h"

namespace {

using rtpstest::Bytes;
using rtpstest::hex;
using rtpstest::hostLittle;
using rtpstest::In;
using rtpstest::Out;

// The bytes of the number fields are all distinct, so a swapped, shifted or exchanged field shows
// up in the hex comparison. The history kind is an enum and goes out as the four-byte value 1.
DDS_DurabilityServiceQosPolicy durabilityService()
{
    DDS_DurabilityServiceQosPolicy p;
    p.service_cleanup_delay.sec = 0x01020304;
    p.service_cleanup_delay.nanosec = 0x05060708;
    p.history_kind = DDS_KEEP_ALL_HISTORY_QOS;
    p.history_depth = 0x0a0b0c0d;
    p.max_samples = 0x11121314;
    p.max_instances = 0x21222324;
    p.max_samples_per_instance = 0x31323334;
    return p;
}

}  // namespace

TEST(TypeSerializer, FixedValuesInBothByteOrders)
{
    // The bool handed to write asks for little-endian output when true; little and big are the
    // expected bytes for the two settings, with spaces only for reading.
    struct Case {
        const char* what;
        std::function<bool(MessageBlock*, bool)> write;
        const char* little;
        const char* big;
    };
    // The whole GUID is expected to come out the same for both byte orders, while the prefix alone
    // follows the flag: 0x0a0b0c0d gives 0d0c0b0a or 0a0b0c0d.
    const GUID_t guid = {{0x0a0b0c0d, 0x01020304, 0x11223344}, {{0, 0, 1}, 0xc1}};
    const DDS_Duration_t dur = {1, 0x20000000};
    const DDS_DurabilityServiceQosPolicy ds = durabilityService();
    DDS_LivelinessQosPolicy live;
    live.kind = DDS_MANUAL_BY_TOPIC_LIVELINESS_QOS;
    live.lease_duration = dur;
    DDS_ReliabilityQosPolicy rel;
    rel.kind = DDS_RELIABLE_RELIABILITY_QOS;
    rel.max_blocking_time = dur;
    DDS_PresentationQosPolicy pres;
    pres.access_scope = DDS_GROUP_PRESENTATION_QOS;
    // The two flags differ so that exchanging them would show. They take one byte each after the
    // four-byte scope, with no padding, which makes six bytes.
    pres.coherent_access = 1;
    pres.ordered_access = 0;
    DDS_TransportPriorityQosPolicy prio;
    // A negative value checks that the sign survives: -2 is 0xfffffffe in two's complement, hence
    // feffffff in little-endian order.
    prio.value = -2;
    const ProtocolVersion_t ver = {2, 1};
    const QN_UINT16 u16 = 0x0102;
    const QN_UINT64 u64 = 0x0102030405060708ull;
    const GuidPrefix_t prefix = guid.m_prefix;
    // guid bytes as they lie in memory on this (little-endian) host
    const char* guidBytes = "0d0c0b0a 04030201 44332211 000001c1";
    const std::vector<Case> cases = {
        {"header", [](MessageBlock* b, bool le) { return PIDAndLengthSerialize(0x0050, 16, b, le); }, "5000 1000",
         "0050 0010"},
        {"u16", [&](MessageBlock* b, bool le) { return BaseTypeSerialize(&u16, b, 2, le); }, "0201", "0102"},
        {"u64", [&](MessageBlock* b, bool le) { return BaseTypeSerialize(&u64, b, 8, le); }, "0807060504030201",
         "0102030405060708"},
        {"version", [&](MessageBlock* b, bool) { return ProtocolVersionSerialize(&ver, b); }, "0201", "0201"},
        {"guid", [&](MessageBlock* b, bool le) { return GUIDSerialize(&guid, b, le); }, guidBytes, guidBytes},
        {"prefix", [&](MessageBlock* b, bool le) { return GUIDPrefixSerialize(&prefix, b, le); },
         "0d0c0b0a 04030201 44332211", "0a0b0c0d 01020304 11223344"},
        {"duration", [&](MessageBlock* b, bool le) { return DurationSerialize(&dur, b, le); }, "01000000 00000020",
         "00000001 20000000"},
        {"durability service", [&](MessageBlock* b, bool le) { return DurabilityServiceSerialize(&ds, b, le); },
         "04030201 08070605 01000000 0d0c0b0a 14131211 24232221 34333231",
         "01020304 05060708 00000001 0a0b0c0d 11121314 21222324 31323334"},
        {"liveliness", [&](MessageBlock* b, bool le) { return LivelinessSerialize(&live, b, le); },
         "02000000 01000000 00000020", "00000002 00000001 20000000"},
        {"reliability", [&](MessageBlock* b, bool le) { return ReliabilitySerialize(&rel, b, le); },
         "02000000 01000000 00000020", "00000002 00000001 20000000"},
        {"presentation", [&](MessageBlock* b, bool le) { return PresentationSerialize(&pres, b, le); },
         "02000000 01 00", "00000002 01 00"},
        {"transport priority", [&](MessageBlock* b, bool le) { return TransportPrioritySerialize(&prio, b, le); },
         "feffffff", "fffffffe"},
    };
    // guidBytes holds only on a little-endian host, so the test stops here on another one instead
    // of reporting a misleading mismatch.
    ASSERT_TRUE(hostLittle());
    for (const Case& c : cases) {
        for (bool le : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (le ? " little" : " big"));
            Out out;
            ASSERT_TRUE(c.write(&out.mb, le));
            EXPECT_EQ(out.bytes(), hex(le ? c.little : c.big));
        }
    }
    // the caller's values are never swapped
    EXPECT_EQ(ds.history_depth, 0x0a0b0c0d);
    EXPECT_EQ(dur.nanosec, 0x20000000u);
}

TEST(TypeSerializer, ReadsBackWhatItWroteAcrossBlocks)
{
    const DDS_DurabilityServiceQosPolicy ds = durabilityService();
    for (bool le : {true, false}) {
        Out out;
        ASSERT_TRUE(DurabilityServiceSerialize(&ds, &out.mb, le));
        // The record is 28 bytes long: a cut at 5 falls inside the nanosec field, 27 separates the
        // very last byte, and 99 lies beyond the end.
        for (size_t cut : {size_t(0), size_t(5), size_t(27), size_t(99)}) {
            In in(out.bytes(), cut);
            DDS_DurabilityServiceQosPolicy back;
            ASSERT_TRUE(DurabilityServiceDeserialize(&back, in.first(), le));
            // Comparing raw memory depends on the struct having no padding. A new field that
            // introduces some would call for a field-by-field comparison.
            EXPECT_EQ(memcmp(&back, &ds, sizeof ds), 0) << cut;
        }
    }
    DDS_PresentationQosPolicy pres;
    In in(hex("00000001 01 01"));
    ASSERT_TRUE(PresentationDeserialize(&pres, in.first(), false));
    EXPECT_EQ(pres.access_scope, DDS_TOPIC_PRESENTATION_QOS);
    EXPECT_EQ(pres.coherent_access, 1);
    EXPECT_EQ(pres.ordered_access, 1);
    EXPECT_EQ(in.consumed(), 6u);
}

TEST(TypeSerializer, ParameterHeadersAndOddSizes)
{
    struct Case {
        const char* bytes;
        bool le;
        bool ok;
        QN_UINT16 id;
        QN_UINT32 extendedId;
        QN_UINT32 length;
    };
    // Plain headers are four bytes, and the extended id then repeats the id. Extended ones add a
    // 32-bit id and length, so 0x10010 (65552) fits although it exceeds 16 bits. Wire ids 0x3f01
    // and 0x7f01 both come back as PID_EXTENDED and 0x40000072 comes back as 0x72, so the flag
    // bits are masked off. The two failing rows end in the middle of a length.
    const Case cases[] = {
        {"0005 0018", false, true, 0x0005, 0x0005, 24},
        {"0500 1800", true, true, 0x0005, 0x0005, 24},
        {"0500 18", true, false, 0, 0, 0},
        {"013f 0800 72000000 10000100", true, true, PID_EXTENDED, 0x72, 0x10010},
        {"017f 0800 72000040 10000100", true, true, PID_EXTENDED, 0x72, 0x10010},
        {"7f01 0008 40000072 00010010", false, true, PID_EXTENDED, 0x72, 0x10010},
        {"013f 0800 72000000 1000", true, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        In in(hex(c.bytes));
        QN_UINT16 id = 0;
        QN_UINT32 ext = 0;
        QN_UINT32 len = 0;
        ASSERT_EQ(PIDAndLengthDeserializeEx(&id, &ext, &len, in.first(), c.le), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(id, c.id);
        EXPECT_EQ(ext, c.extendedId);
        EXPECT_EQ(len, c.length);
    }

    const QN_UINT8 sixteen[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    for (bool le : {true, false}) {
        // Sixteen-byte values are only copied, never swapped. A request for the other byte order
        // returns false and writes nothing.
        bool same = le == hostLittle();
        Out out;
        EXPECT_EQ(BaseTypeSerialize(sixteen, &out.mb, 16, le), same);
        EXPECT_EQ(out.bytes().size(), same ? 16u : 0u);
        In in(Bytes(sixteen, sixteen + 16));
        QN_UINT8 back[16] = {0};
        EXPECT_EQ(BaseTypeDeserialize(back, in.first(), 16, le), same);
        // The reader moves past the sixteen bytes even when it returns false, so what follows in
        // the stream stays aligned.
        EXPECT_EQ(in.consumed(), 16u);
    }
}
