/*
 * Checks how a participant announcement is written as an RTPS parameter list and read back.
 * emptySample and fullSample build the input, serialize encodes it into a block, and decode reads
 * bytes into a fresh sample, if asked from two chained blocks. Results are compared as exact bytes
 * or through wireFields, which turns the travelling fields into one text. Decoder edge cases skip
 * the serialiser and use lists written in hex by plist. Other tests cover failure codes, copying
 * and the limit on locators per list.
 */
#include "SPDPParticipantData.h"

#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "DiscoveryParameterCodec.h"
#include "QNBuiltinTypes.h"
#include "QosTestSupport.h"
#include "RtpsTestSupport.h"
#include "TypeSerializer.h"

namespace {

using rtpstest::Bytes;
using rtpstest::hex;
using rtpstest::In;
using rtpstest::Out;

// Lets unique_ptr release a sample through the type's own destroy function. unique_ptr does not
// call it for a null pointer, so an empty Sample, as the tests declare before decode, is fine.
struct SampleDeleter {
    void operator()(SPDPParticipantData* s) const { SPDPParticipantDataDestroySample(nullptr, s, nullptr); }
};
using Sample = std::unique_ptr<SPDPParticipantData, SampleDeleter>;

Sample newSample()
{
    return Sample(SPDPParticipantDataCreateSample(nullptr, false, nullptr));
}

// The sample of an idle participant: no locators, no user data, no properties.
Sample emptySample()
{
    Sample s = newSample();
    ParticipantProxy& r = s->m_rtpsData;
    r.m_header.m_version = {2, 1};
    r.m_header.m_vendorId = VENDORID_QN;
    r.m_header.m_guidPrefix = {0x0a0b0c0d, 0x01020304, 0x11223344};
    r.m_availableBuiltinEndpoints = 0x00000c3f;
    r.m_leaseDuration = {100, 0};
    s->m_dcpsData.domain_id = 7;
    // Were the GUID parameter taken from this key and not from m_guidPrefix, it would show ee
    // octets and the byte comparisons would fail.
    memset(s->m_dcpsData.key.value, 0xee, 16);  // not what goes on the wire
    return s;
}

// Puts at least one entry in each of the six locator lists. Kinds, ports and addresses vary
// between most of them, so that a list decoded into the wrong place changes the text wireFields
// gives.
Sample fullSample()
{
    Sample s = emptySample();
    DPLocatorInfo& l = s->m_rtpsData.m_locaInfo;
    QN_UINT8 a[16] = {0};
    a[12] = 127;
    a[15] = 1;
    LocatorListInsert(&l.m_userUnicastAddrs, 1, 7411, a);
    LocatorListInsert(&l.m_userUnicastAddrs, 1, 7411, a);  // duplicates stay
    LocatorListInsert(&l.m_metaUnicastAddrs, 1, 7410, a);
    QN_UINT8 m[16] = {0};
    m[12] = 239;
    m[13] = 255;
    m[15] = 1;
    LocatorListInsert(&l.m_userMulticastAddrs, 1, 7401, m);
    LocatorListInsert(&l.m_metaMulticastAddrs, 1, 7400, m);
    LocatorListInsert(&l.m_dpRecvUnicastAddrs, 4, 7412, a);
    LocatorListInsert(&l.m_dpRecvMulticastAddrs, 1, 7400, m);
    const char ud[5] = {'h', 'e', 'l', 'l', 'o'};
    // Five characters, so the parameter does not end on a 4-byte boundary by itself and needs
    // padding.
    DDS_CharSeq_from_array(&s->m_dcpsData.user_data.value, ud, 5);
    DDS_PropertyListInsert(&s->m_dcpsData.property_list, "dds.sys_info.hostname", "simhost", nullptr);
    // An empty value must survive the round trip as well.
    DDS_PropertyListInsert(&s->m_dcpsData.property_list, "x", "", nullptr);
    return s;
}

std::string listText(const LocatorList_t& l)
{
    std::string t;
    for (QN_UINT32 i = 0; i < l.m_size; i++) {
        const Locator_t* x = LocatorListConstAt(&l, i);
        // The address is taken as 16 raw octets with an explicit length, since its zero octets
        // would end a C string.
        t += std::to_string(x->kind) + ":" + std::to_string(x->port) + ":" +
             std::string((const char*)x->address, 16) + ";";
    }
    return t;
}

// Every field that travels, as one comparable text.
std::string wireFields(const SPDPParticipantData& s)
{
    // Leaves out the topic key on purpose: decoding sets it from the GUID, so it can differ from
    // the key of the sample that was sent. The tests check it separately.
    const ParticipantProxy& r = s.m_rtpsData;
    std::string t((const char*)&r.m_header.m_version, 2);
    t += std::string((const char*)r.m_header.m_vendorId.vendorId, 2);
    t += std::string((const char*)&r.m_header.m_guidPrefix, 12);
    t += std::to_string(r.m_availableBuiltinEndpoints) + "/" + std::to_string(r.m_leaseDuration.sec) + "." +
         std::to_string(r.m_leaseDuration.nanosec) + "/" + std::to_string(s.m_dcpsData.domain_id) + "/";
    const DPLocatorInfo& l = r.m_locaInfo;
    // The bar after each list keeps the boundaries visible; without it, a locator that moved to
    // the end of the list before would give the same text.
    for (const LocatorList_t* x : {&l.m_userUnicastAddrs, &l.m_metaUnicastAddrs, &l.m_userMulticastAddrs,
                                   &l.m_metaMulticastAddrs, &l.m_dpRecvUnicastAddrs, &l.m_dpRecvMulticastAddrs})
        t += listText(*x) + "|";
    const DDS_CharSeq& ud = s.m_dcpsData.user_data.value;
    for (QN_UINT32 i = 0; i < DDS_CharSeq_get_length(&ud); i++) t += *DDS_CharSeq_get_reference(&ud, i);
    t += "|";
    for (QN_UINT32 i = 0; i < s.m_dcpsData.property_list.size; i++) {
        const DDS_Property* p = DDS_PropertyListAt(&s.m_dcpsData.property_list, i);
        t += std::string(p->name) + "=" + p->value + ";";
    }
    return t;
}

Bytes serialize(const SPDPParticipantData* s, bool le)
{
    // 4096 bytes hold the samples used here; tests of a full buffer set up their own block.
    Out out(4096);
    EXPECT_EQ(SPDPParticipantDataSerialize(s, &out.mb, le, nullptr), 0);
    return out.bytes();
}

QN_INT32 decode(const Bytes& b, bool le, Sample* into = nullptr, size_t cut = size_t(-1))
{
    Sample s = newSample();
    In in(b, cut);
    QN_INT32 rc = SPDPParticipantDataDeserialize(s.get(), in.first(), le, nullptr);
    // The sample is handed over even when decoding failed, so a caller can always dereference it.
    if (into) *into = std::move(s);
    return rc;
}

// A parameter list of the given parameters (hex, little-endian) and a sentinel.
Bytes plist(const std::string& params, bool sentinel = true)
{
    // The closing 0100 0000 is parameter id 1, the sentinel, with length 0. Leaving it out gives a
    // list that just stops. As the ids and lengths are little-endian, decode such a list with le
    // true.
    return hex(params + (sentinel ? " 0100 0000" : ""));
}

// The prefix words 0x0a0b0c0d, 0x01020304 and 0x11223344 as they lie in memory on a little-endian
// host. The big-endian expectations use the same text, because the prefix is copied as octets and
// not swapped.
const char* const kPrefixLe = "0d0c0b0a 04030201 44332211";

}  // namespace

TEST(SPDPParticipantData, EmptySampleIsTheEightyFourBytesInTableOrder)
{
    Sample s = emptySample();
    // The eight parameters take 8 + 8 + 20 + 8 + 12 + 8 + 8 + 8 bytes and the sentinel 4, together
    // 84. Empty locator lists write nothing, while empty user data (2c00) and properties (5900)
    // still send a zero count.
    const std::string little = std::string("1500 0400 0201 0000  1600 0400 01e1 0000  5000 1000 ") + kPrefixLe +
                               " 000001c1  5800 0400 3f0c0000  0200 0800 64000000 00000000"
                               "  2c00 0400 00000000  5900 0400 00000000  0f80 0400 07000000  0100 0000";
    const std::string big = std::string("0015 0004 0201 0000  0016 0004 01e1 0000  0050 0010 ") + kPrefixLe +
                            " 000001c1  0058 0004 00000c3f  0002 0008 00000064 00000000"
                            "  002c 0004 00000000  0059 0004 00000000  800f 0004 00000007  0001 0000";
    EXPECT_EQ(serialize(s.get(), true), hex(little));
    EXPECT_EQ(serialize(s.get(), false), hex(big));
    EXPECT_EQ(hex(little).size(), 84u);
    EXPECT_EQ(SPDPParticipantDataGetSerializedSampleSize(s.get(), 0, nullptr), 84u);
    // The second argument does not change the size, and a null sample has size 0.
    EXPECT_EQ(SPDPParticipantDataGetSerializedSampleSize(s.get(), 8, nullptr), 84u);
    EXPECT_EQ(SPDPParticipantDataGetSerializedSampleSize(nullptr, 0, nullptr), 0u);
}

TEST(SPDPParticipantData, FullSampleRoundTripsInBothOrders)
{
    Sample s = fullSample();
    for (bool le : {true, false}) {
        SCOPED_TRACE(le);
        Bytes b = serialize(s.get(), le);
        EXPECT_EQ(b.size(), SPDPParticipantDataGetSerializedSampleSize(s.get(), 0, nullptr));
        // The cuts put the block boundary at awkward places: none at all, inside the length of the
        // first parameter header, one byte into the first locator (its body starts at 60), and
        // between the sentinel's id and its length.
        for (size_t cut : {size_t(-1), size_t(3), size_t(61), b.size() - 2}) {
            Sample back;
            ASSERT_EQ(decode(b, le, &back, cut), 0) << cut;
            EXPECT_EQ(wireFields(*back), wireFields(*s));
            // the key is the prefix and the participant entity id, whatever the sample held
            Bytes key((const QN_UINT8*)back->m_dcpsData.key.value, (const QN_UINT8*)back->m_dcpsData.key.value + 16);
            EXPECT_EQ(key, hex(std::string(kPrefixLe) + " 000001c1"));
        }
    }
    // the GUID parameter carries 00 00 01 C1 whatever the key holds
    Bytes b = serialize(s.get(), true);
    // The sample's own key is sixteen ee octets, so finding this run shows that the GUID was built
    // from the prefix.
    Bytes guidParam = hex(std::string("5000 1000 ") + kPrefixLe + " 000001c1");
    EXPECT_NE(std::search(b.begin(), b.end(), guidParam.begin(), guidParam.end()), b.end());

    Sample copy = newSample();
    ASSERT_TRUE(SPDPParticipantDataCopySample(copy.get(), s.get(), nullptr, nullptr));
    EXPECT_EQ(wireFields(*copy), wireFields(*s));
    EXPECT_TRUE(SPDPParticipantDataCompare(copy.get(), s.get()));
    Sample other = emptySample();
    // Both samples have the same prefix and the same key, so the difference must be found in the
    // other fields.
    EXPECT_FALSE(SPDPParticipantDataCompare(other.get(), s.get()));

    DDS_InstanceHandle_t h;
    // The hash too comes from the prefix and the participant entity id, not from the ee octets in
    // the key.
    ASSERT_EQ(SPDPParticipantDataGetKeyHash(s.get(), nullptr, &h, nullptr), 0);
    EXPECT_EQ(Bytes(h.value, h.value + 16), hex(std::string(kPrefixLe) + " 000001c1"));
    EXPECT_EQ(h.valid, 1);
}

TEST(SPDPParticipantData, DecoderCases)
{
    qostest::LogCapture quiet;
    // One locator is 24 bytes: kind 1, port 0x1cf3 = 7411, and 16 address octets ending in
    // 127.0.0.1.
    const std::string loc24 = "01000000 f31c0000 00000000 00000000 00000000 7f000001";
    // Parameters are read in order, so this has to stand before the vendor-specific ones; the last
    // case shows them ignored when no vendor id came first.
    const std::string ourVendor = "1600 0400 01e1 0000 ";
    const std::string otherVendor = "1600 0400 0102 0000 ";
    struct Case {
        const char* what;
        Bytes bytes;
        // Zero on success, otherwise the negated id of the parameter that failed. A list that ends
        // without its sentinel gives -1, the sentinel's own id.
        QN_INT32 rc;
        std::function<bool(const SPDPParticipantData&)> check;
    };
    // Several cases put a lease after the odd parameter: reading its seconds correctly proves that
    // the decoder skipped exactly the right number of bytes. The extended parameters hold a 32-bit
    // id and a 32-bit length in their first 8 bytes, then that many bytes of data. In the bad
    // counts, 00000100 claims 65536 characters where four follow, and ffffff7f claims 2147483647
    // properties where four bytes follow.
    const std::vector<Case> cases = {
        {"odd length 5 is consumed as 6", plist("0070 0500 0102030405 00 0200 0800 05000000 06000000"), 0,
         [](const SPDPParticipantData& s) { return s.m_rtpsData.m_leaseDuration.sec == 5; }},
        {"a 20-byte locator fails", plist("3100 1400 01000000 f31c0000 00000000 00000000 00000000"), -0x31, nullptr},
        {"no sentinel", plist("0200 0800 05000000 06000000", false), -1, nullptr},
        {"a 3-byte tail", plist("0200 0800 05000000 06000000 0100 00", false), -1, nullptr},
        {"duplicate locators are kept", plist("3100 1800 " + loc24 + " 3100 1800 " + loc24), 0,
         [](const SPDPParticipantData& s) { return s.m_rtpsData.m_locaInfo.m_userUnicastAddrs.m_size == 2; }},
        {"another entity id still gives the participant key",
         plist(std::string("5000 1000 ") + kPrefixLe + " 00000102"), 0,
         [](const SPDPParticipantData& s) {
             // Only the last four octets are compared. The entity id sent was 00000102, yet the
             // key must end in that of the participant.
             return memcmp((const QN_UINT8*)s.m_dcpsData.key.value + 12, "\x00\x00\x01\xc1", 4) == 0;
         }},
        {"a lease left out is 100 s", plist("5800 0400 01000000"), 0,
         [](const SPDPParticipantData& s) {
             return s.m_rtpsData.m_leaseDuration.sec == 100 && s.m_rtpsData.m_leaseDuration.nanosec == 0;
         }},
        // mended: lengths are checked against the bytes there
        {"a length beyond the data", plist("0200 0001 05000000 06000000", false), -0x02, nullptr},
        {"a user-data count beyond its parameter", plist("2c00 0800 00000100 41424344"), -0x2c, nullptr},
        {"a property count beyond its parameter", plist("5900 0800 ffffff7f 00000000"), -0x59, nullptr},
        {"a value longer than its parameter", plist("0200 0400 05000000 06000000"), -0x02, nullptr},
        // extended parameters are skipped by their 32-bit length, with and without must-understand
        {"extended 0x3F01", plist("013f 0800 72000000 08000000 0102030405060708 0200 0800 09000000 00000000"), 0,
         [](const SPDPParticipantData& s) { return s.m_rtpsData.m_leaseDuration.sec == 9; }},
        {"extended 0x7F01", plist("017f 0800 72000040 04000000 01020304 0200 0800 09000000 00000000"), 0,
         [](const SPDPParticipantData& s) { return s.m_rtpsData.m_leaseDuration.sec == 9; }},
        // this system's own ids count only from this system's peers
        {"vendor ids from our peers", plist(ourVendor + "0f80 0400 05000000 8180 1800 " + loc24), 0,
         [](const SPDPParticipantData& s) {
             // 0f80 is the domain id and 8180 a receive locator, both from the vendor range of
             // ids.
             return s.m_dcpsData.domain_id == 5 && s.m_rtpsData.m_locaInfo.m_dpRecvUnicastAddrs.m_size == 1;
         }},
        {"vendor ids from another vendor", plist(otherVendor + "0f80 0200 0500 8180 1800 " + loc24), 0,
         [](const SPDPParticipantData& s) {
             // The foreign 0f80 is only 2 bytes long, so it must be skipped by its length and not
             // read as a domain id; the domain stays 0.
             return s.m_dcpsData.domain_id == 0 && s.m_rtpsData.m_locaInfo.m_dpRecvUnicastAddrs.m_size == 0;
         }},
        {"vendor ids before any vendor id", plist("0f80 0400 05000000"), 0,
         [](const SPDPParticipantData& s) { return s.m_dcpsData.domain_id == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sample s;
        EXPECT_EQ(decode(c.bytes, true, &s), c.rc);
        // Cases expected to fail have no check.
        if (c.check) {
            EXPECT_TRUE(c.check(*s));
        }
    }
}

TEST(SPDPParticipantData, SerializeFailuresNameTheParameter)
{
    qostest::LogCapture log;
    Sample s = fullSample();
    Bytes whole = serialize(s.get(), true);
    struct Case {
        size_t room;
        QN_INT32 rc;
        const char* message;
    };
    // The rooms follow from the layout. Version and vendor id fill 0 to 16, the GUID header ends
    // at 20 and its value at 36, so 26 bytes cut the value. Endpoints and lease end at 56, where
    // the first locator's header no longer fits; with 62 the header fits but its 24-byte body does
    // not. One byte less than the whole leaves 3 for the 4-byte sentinel.
    const Case cases[] = {
        {2, -0x15, "serialize PID_PROTOCOL_VERSION header failed."},
        {26, -0x50, "serialize PID_PARTICIPANT_GUID failed."},
        {56, -0x31, "serialize PID_DEFAULT_UNICAST_LOCATOR(0) header failed."},
        {62, -0x31, "serialize PID_DEFAULT_UNICAST_LOCATOR(0) failed."},
        {whole.size() - 1, -0x01, "get PID_SENTINEL failed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Exactly as large as the room, so that a write past the end leaves the allocation and a
        // memory checker can see it.
        std::vector<QN_INT8> buf(c.room);
        MessageBlock mb;
        MessageBlockInit(&mb, buf.data(), (QN_UINT32)c.room, NULL, false);
        // Otherwise a message left from an earlier case could satisfy the search below.
        log.clear();
        EXPECT_EQ(SPDPParticipantDataSerialize(s.get(), &mb, true, nullptr), c.rc);
        std::vector<std::string> texts = log.texts();
        // The whole text must match, but other messages may be logged beside it.
        EXPECT_NE(std::find(texts.begin(), texts.end(), c.message), texts.end()) << (texts.empty() ? "" : texts[0]);
    }
    log.clear();
    Out out;
    EXPECT_EQ(SPDPParticipantDataSerialize(nullptr, &out.mb, true, nullptr), -1);
}

TEST(ParticipantBuiltinTopicData, CopyTakesKeyDomainPropertiesAndUserData)
{
    DDS_ParticipantBuiltinTopicData a;
    DDS_ParticipantBuiltinTopicData b;
    DDS_ParticipantBuiltinTopicDataInitial(&a);
    DDS_ParticipantBuiltinTopicDataInitial(&b);
    memset(a.key.value, 0x5a, 16);
    a.domain_id = 3;
    a.create_time = {9, 9};
    // Different from a's, so the check below can tell that the copy leaves the target's creation
    // time alone.
    b.create_time = {1, 1};
    DDS_PropertyListInsert(&a.property_list, "n", "v", nullptr);
    const char ud[2] = {1, 2};
    DDS_CharSeq_from_array(&a.user_data.value, ud, 2);
    ASSERT_TRUE(DDS_ParticipantBuiltinTopicDataCopy(&b, &a));
    EXPECT_EQ(memcmp(b.key.value, a.key.value, 16), 0);
    EXPECT_EQ(b.domain_id, 3u);
    EXPECT_EQ(b.create_time.sec, 1);
    ASSERT_EQ(b.property_list.size, 1u);
    EXPECT_STREQ(DDS_PropertyListAt(&b.property_list, 0)->value, "v");
    EXPECT_EQ(DDS_CharSeq_get_length(&b.user_data.value), 2u);
    // Both are destroyed, so the copy must own its properties and user data and not share those of
    // a.
    DDS_ParticipantBuiltinTopicDataDestroy(&a);
    DDS_ParticipantBuiltinTopicDataDestroy(&b);
}

// Each announced locator list of a participant keeps its first eight.
TEST(SPDPParticipantData, LocatorListsKeepEightEach)
{
    Sample s = emptySample();
    // The receive list is among the four tested. Its parameter counts only from this system's
    // peers, so the test relies on the vendor id emptySample sets.
    DPLocatorInfo& l = s->m_rtpsData.m_locaInfo;
    LocatorList_t* lists[] = {&l.m_userUnicastAddrs, &l.m_metaUnicastAddrs, &l.m_dpRecvUnicastAddrs,
                              &l.m_metaMulticastAddrs};
    for (LocatorList_t* list : lists) {
        for (QN_UINT8 i = 0; i < 10; ++i) {
            // Ten different addresses and ports, 7400 to 7409, so that the entries kept can be
            // told apart.
            const QN_UINT8 a[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 127, 0, 0, QN_UINT8(i + 1)};
            LocatorListInsert(list, LOCATOR_KIND_UDPv4, 7400u + i, a);
        }
    }
    // The counter runs on across decodes, so only its growth is compared: two of ten ignored in
    // each of four lists make 8. That also shows that the serialiser wrote all ten.
    const QN_UINT64 before = DiscoveryIgnoredLocatorCount();
    Sample back;
    ASSERT_EQ(decode(serialize(s.get(), true), true, &back), 0);
    EXPECT_EQ(4 * 2u, DiscoveryIgnoredLocatorCount() - before);
    DPLocatorInfo& b = back->m_rtpsData.m_locaInfo;
    for (const LocatorList_t* list : {&b.m_userUnicastAddrs, &b.m_metaUnicastAddrs, &b.m_dpRecvUnicastAddrs,
                                      &b.m_metaMulticastAddrs}) {
        ASSERT_EQ(DISCOVERY_MAX_LOCATORS_PER_LIST, list->m_size);
        // Index 7 holding port 7407 shows that the first eight were kept, in order, and the last
        // two dropped.
        EXPECT_EQ(7407u, LocatorListConstAt(list, 7)->port);
    }
}
