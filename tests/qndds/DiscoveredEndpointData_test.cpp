// Publication, subscription and topic samples: their parameter lists byte
// for byte in both orders, what reading makes of them, and the standard
// defaults for what a standard peer leaves out.
#include <gtest/gtest.h>
#include <string.h>

#include <sstream>
#include <string>
#include <vector>

#include "DiscoveryParameterCodec.h"
#include "EndpointDataTestSupport.h"
#include "TypeObjectTestSupport.h"
#include "QoSHelper.h"
#include "TypeSerializer.h"

using namespace endpointtest;

namespace {

// Two lowercase digits per byte with no separators, so a failed comparison prints two readable
// strings. The buffer holds the two digits and the closing NUL.
std::string hexText(const Bytes& b)
{
    std::string t;
    char x[4];
    for (QN_UINT8 c : b) {
        snprintf(x, sizeof x, "%02x", c);
        t += x;
    }
    return t;
}

// The little-endian golden text and its big-endian twin: every token is one
// number and is reversed, except tokens marked '=' (byte strings).
Bytes golden(const std::string& text, bool le)
{
    // Tokens are split at blanks, so the grouping of the text matters: "1d00" is one 16-bit number
    // and gives 1d 00 in little-endian or 00 1d in big-endian order, while "1d00 0400" written
    // without its blank would be reversed as a single 32-bit number.
    std::istringstream in(text);
    std::string tok;
    Bytes out;
    while (in >> tok) {
        bool raw = tok[0] == '=';
        Bytes b = hex(raw ? tok.substr(1) : tok);
        if (!raw && !le) std::reverse(b.begin(), b.end());
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}

// The GUID stands behind '=' because its 16 bytes keep their order in both encodings; kind becomes
// the last of them. The blanks at both ends keep the token apart when it is joined to its
// neighbours.
const std::string kGuidTok(QN_UINT8 kind)
{
    char k[3];
    snprintf(k, sizeof k, "%02x", kind);
    return std::string(" =0a0b0c0d0102030411223344000001") + k + " ";
}

// An infinite duration as sent: seconds 0x7fffffff, then 0xffffffff. These are two tokens, so that
// each half is reversed on its own.
const char* const kInf = " ffffff7f ffffffff ";
// Topic name "T" and type name "AB" as parameters 0x0005 and 0x0007. The count includes the NUL,
// giving 2 and 3, and zero bytes fill each value up to 8. The letters are marked '=' and the
// counts are not.
const char* const kNames = " 0500 0800 02000000 =54000000 0700 0800 03000000 =41420000 ";

// Sets only what identifies the writer. Everything else stays as newWriter() leaves it, so the
// expected bytes of the minimal publication also pin those initial values.
Writer minimalWriter()
{
    Writer w = newWriter();
    w->m_rtpsWriterInfo.m_remoteGUID = exampleGuid(0x02);
    w->m_dcpsPubData.topic_name = dup("T");
    w->m_dcpsPubData.type_name = dup("AB");
    return w;
}

Reader minimalReader()
{
    Reader r = newReader();
    r->m_rtpsReaderInfo.m_remoteGUID = exampleGuid(0x07);
    r->m_dcpsSubData.topic_name = dup("T");
    r->m_dcpsSubData.type_name = dup("AB");
    return r;
}

// A topic sample has no endpoint record; its GUID lives in the key. The 16 bytes are copied as
// they are, since the key is declared as a different type.
Topic minimalTopic()
{
    Topic t = newTopic();
    GUID_t g = exampleGuid(0x0a);
    memcpy(t->key.value, &g, 16);
    t->topic_name = dup("T");
    t->type_name = dup("AB");
    return t;
}

// Returns the deserializer's own result: 0 on success, a negative value on failure. The cut goes
// to In to break the bytes into blocks; the default is larger than any buffer and leaves them in
// one piece.
template <class S, class D>
QN_INT32 decodeInto(S* s, D deserialize, const Bytes& b, bool le, size_t cut = size_t(-1))
{
    In in(b, cut);
    return deserialize(s, in.first(), le, nullptr);
}

// std::string must not be built from a null pointer. The substitute text also keeps a missing name
// distinct from an empty one when two samples are compared.
std::string name(const char* s)
{
    return s ? s : "(null)";
}

// Appends byte by byte up to the sequence length, so zero bytes inside the data take part in the
// comparison.
std::string octets(const DDS_CharSeq& s)
{
    std::string t;
    for (DDS_ULong i = 0; i < DDS_CharSeq_get_length(&s); i++) t += *DDS_CharSeq_get_reference(&s, i);
    return t;
}

// The ';' after each name keeps the boundaries visible: {"ab"} gives "ab;" and {"a", "b"} gives
// "a;b;".
std::string names(const DDS_StringSeq& s)
{
    std::string t;
    for (DDS_ULong i = 0; i < DDS_StringSeq_get_length(&s); i++) t += std::string(*DDS_StringSeq_get_reference(&s, i)) + ";";
    return t;
}

// Copies the memory of an object, zero bytes included, because the length is given. Padding inside
// a struct would be copied too and could differ between equal samples; that is why the
// presentation policy is passed in member by member below.
std::string raw(const void* p, size_t n)
{
    return std::string((const char*)p, n);
}

// The order of the list counts: the same locators in another order give another text.
std::string locators(const LocatorList_t& l)
{
    std::string t;
    for (QN_UINT32 i = 0; i < l.m_size; i++) t += raw(LocatorListConstAt(&l, i), sizeof(Locator_t));
    return t;
}

// Covers name and value only; both must be non-null to be joined.
std::string props(const DDS_PropertyList& l)
{
    std::string t;
    for (QN_UINT32 i = 0; i < l.size; i++) {
        const DDS_Property* p = DDS_PropertyListAt(&l, i);
        t += std::string(p->name) + "=" + p->value + ";";
    }
    return t;
}

// Every field of a publication that travels, as one comparable text.
std::string fields(const DiscoveredWriterData& w)
{
    // The '|' marks stand after the parts of variable length, so bytes moving from one to the next
    // change the text. The type object counts only as present or absent; its contents need a
    // comparison of encoded bytes. The builtin topic keys are left out because reading derives
    // them from the GUID.
    const DDS_PublicationBuiltinTopicData& p = w.m_dcpsPubData;
    return raw(&w.m_rtpsWriterInfo.m_remoteGUID, 16) + locators(w.m_rtpsWriterInfo.m_unicastLocatorList) + "|" +
           locators(w.m_rtpsWriterInfo.m_multicastLocatorList) + "|" + name(p.topic_name) + "|" + name(p.type_name) +
           "|" + raw(&p.durability, sizeof p.durability) + raw(&p.durability_service, sizeof p.durability_service) +
           props(p.property_list) + raw(&p.deadline, sizeof p.deadline) +
           raw(&p.latency_budget, sizeof p.latency_budget) + raw(&p.liveliness, sizeof p.liveliness) +
           raw(&p.reliability, sizeof p.reliability) + raw(&p.lifespan, sizeof p.lifespan) + octets(p.user_data.value) +
           "|" + raw(&p.ownership, 4) + raw(&p.ownership_strength, 4) + raw(&p.destination_order, 4) +
           raw(&p.presention.access_scope, 4) + raw(&p.presention.coherent_access, 1) +
           raw(&p.presention.ordered_access, 1) + names(p.partition.name) + "|" + octets(p.topic_data.value) + "|" +
           octets(p.group_data.value) + "|" + (p.type_object ? "TO" : "-");
}

std::string fields(const DiscoveredReaderData& r)
{
    // The content filter is not part of this text, so a change to it has to be checked separately,
    // as the content filter test does. For durability the first four bytes, the kind, are
    // compared.
    const DDS_SubscriptionBuiltinTopicData& p = r.m_dcpsSubData;
    return raw(&r.m_rtpsReaderInfo.m_remoteGUID, 16) + (r.m_rtpsReaderInfo.m_expectInlineQos ? "Q" : "-") +
           locators(r.m_rtpsReaderInfo.m_unicastLocatorList) + "|" +
           locators(r.m_rtpsReaderInfo.m_multicastLocatorList) + "|" + name(p.topic_name) + "|" + name(p.type_name) +
           "|" + props(p.property_list) + raw(&p.durability, 4) + raw(&p.deadline, sizeof p.deadline) +
           raw(&p.latency_budget, sizeof p.latency_budget) + raw(&p.liveliness, sizeof p.liveliness) +
           raw(&p.reliability, sizeof p.reliability) + raw(&p.ownership, 4) + raw(&p.destination_order, 4) +
           octets(p.user_data.value) + "|" + raw(&p.time_based_filter, sizeof p.time_based_filter) +
           raw(&p.presention.access_scope, 4) + raw(&p.presention.coherent_access, 1) +
           raw(&p.presention.ordered_access, 1) + raw(&p.type_compatibility, 4) + names(p.partition.name) + "|" +
           octets(p.topic_data.value) + "|" + octets(p.group_data.value) + "|" + (p.type_object ? "TO" : "-");
}

std::string fields(const DDS_TopicBuiltinTopicData& t)
{
    // Here the key itself carries the GUID and is compared directly. History is absent from the
    // text because the topic's parameter list does not carry it.
    return raw(t.key.value, 16) + name(t.topic_name) + "|" + name(t.type_name) + "|" + raw(&t.durability, 4) +
           raw(&t.durability_service, sizeof t.durability_service) + raw(&t.deadline, sizeof t.deadline) +
           raw(&t.latency_budget, sizeof t.latency_budget) + raw(&t.liveliness, sizeof t.liveliness) +
           raw(&t.reliability, sizeof t.reliability) + raw(&t.transport_priority, 4) +
           raw(&t.lifespan, sizeof t.lifespan) + raw(&t.ownership, 4) + raw(&t.destination_order, 4) +
           octets(t.topic_data.value) + "|" + (t.type_object ? "TO" : "-");
}

void fillLocators(LocatorList_t* uni, LocatorList_t* multi)
{
    // An IPv4 address takes the last four of the 16 octets and the first twelve stay zero. The two
    // unicast entries differ only in their port, so a decoder that merged or swapped them would be
    // noticed.
    QN_UINT8 a[16] = {0};
    a[12] = 127;
    a[15] = 1;
    QN_UINT8 m[16] = {0};
    m[12] = 239;
    m[13] = 255;
    m[15] = 2;
    LocatorListInsert(uni, 1, 7411, a);
    LocatorListInsert(uni, 1, 7413, a);
    LocatorListInsert(multi, 1, 7401, m);
}

TypeObject* smallTypeObject()
{
    using namespace typeobjtest;
    // Two members of different size and alignment are enough for a real type description that
    // still fits the ordinary 16-bit parameter length. Each call builds a new object, which the
    // sharing test relies on.
    Tc tc(structCode("Pos", DDS_FINAL_EXTENSIBILITY, {{"x", prim(DDS_TK_INT)}, {"y", prim(DDS_TK_DOUBLE)}}));
    return TypeObjectFactoryCreateFromTypeCode(tc);
}

// A type whose encoding exceeds 64 KiB: many members with long names.
TypeObject* largeTypeObject()
{
    using namespace typeobjtest;
    Tc tc(TypeCodeFactoryCreateStructTC(factory(), "Big", DDS_FINAL_EXTENSIBILITY));
    // The names alone take more than 400 * 200 = 80000 bytes, beyond the 65535 a 16-bit length can
    // express. The number appended to each name keeps the members distinct.
    std::string base(200, 'm');
    for (QN_UINT32 i = 0; i < 400; i++) {
        std::string n = base + std::to_string(i);
        TypeCodeAddMemberToStruct(tc, i, i, n.c_str(), prim(DDS_TK_INT), QN_FALSE, QN_FALSE);
    }
    return TypeObjectFactoryCreateFromTypeCode(tc);
}

// Nearly every number is different (1 to 14 across the durations and limits), so two fields
// exchanged in writing or reading show up as a mismatch instead of cancelling out.
Writer fullWriter()
{
    Writer w = minimalWriter();
    DDS_PublicationBuiltinTopicData& p = w->m_dcpsPubData;
    fillLocators(&w->m_rtpsWriterInfo.m_unicastLocatorList, &w->m_rtpsWriterInfo.m_multicastLocatorList);
    p.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
    p.durability_service = {{1, 2}, DDS_KEEP_ALL_HISTORY_QOS, 3, 4, 5, 6};
    DDS_PropertyListInsert(&p.property_list, "qndds.x", "1", nullptr);
    p.deadline.period = {7, 8};
    p.latency_budget.duration = {9, 10};
    p.liveliness = {DDS_MANUAL_BY_TOPIC_LIVELINESS_QOS, {11, 12}};
    p.reliability = {DDS_RELIABLE_RELIABILITY_QOS, {0, 5000}};
    p.lifespan.duration = {13, 14};
    // The octet sequences differ in length on purpose of alignment: "user" fills four bytes
    // exactly, "td" leaves two to pad and "group" three. A wrong padding would shift every
    // parameter that follows.
    setOctets(&p.user_data.value, "user");
    p.ownership.kind = DDS_EXCLUSIVE_OWNERSHIP_QOS;
    // A negative strength shows that the value survives as a signed number.
    p.ownership_strength.value = -5;
    p.destination_order.kind = DDS_BY_SOURCE_TIMESTAMP_DESTINATIONORDER_QOS;
    p.presention = {DDS_GROUP_PRESENTATION_QOS, 1, 1};
    // Each partition name is counted with its NUL and padded by itself: "A*" and "bc" take 3 bytes
    // and one of padding each. With two entries the second is found only if the first was padded
    // correctly.
    addName(&p.partition.name, "A*");
    addName(&p.partition.name, "bc");
    setOctets(&p.topic_data.value, "td");
    setOctets(&p.group_data.value, "group");
    p.type_object = smallTypeObject();
    return w;
}

// Like the full writer, but with the fields only a subscription has: the inline-QoS flag, the
// time-based filter and the type compatibility kind. The content filter stays unset.
Reader fullReader()
{
    Reader r = minimalReader();
    DDS_SubscriptionBuiltinTopicData& p = r->m_dcpsSubData;
    r->m_rtpsReaderInfo.m_expectInlineQos = true;
    fillLocators(&r->m_rtpsReaderInfo.m_unicastLocatorList, &r->m_rtpsReaderInfo.m_multicastLocatorList);
    DDS_PropertyListInsert(&p.property_list, "qndds.y", "two", nullptr);
    p.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
    p.deadline.period = {7, 8};
    p.latency_budget.duration = {9, 10};
    p.liveliness = {DDS_MANUAL_BY_PARTICIPANT_LIVELINESS_QOS, {11, 12}};
    p.reliability = {DDS_RELIABLE_RELIABILITY_QOS, {1, 0}};
    p.ownership.kind = DDS_EXCLUSIVE_OWNERSHIP_QOS;
    p.destination_order.kind = DDS_BY_SOURCE_TIMESTAMP_DESTINATIONORDER_QOS;
    setOctets(&p.user_data.value, "u");
    p.time_based_filter.minimum_separation = {0, 77};
    // Coherent access is set and ordered access is not, so exchanging the two flags is detected;
    // the full writer sets both and could not show it.
    p.presention = {DDS_TOPIC_PRESENTATION_QOS, 1, 0};
    p.type_compatibility.kind = DDS_ALLOW_TYPE_COERCION;
    addName(&p.partition.name, "p");
    setOctets(&p.topic_data.value, "tdata");
    setOctets(&p.group_data.value, "g");
    p.type_object = smallTypeObject();
    return r;
}

// Adds transport priority, which only the topic's list carries. There is no partition, user data
// or group data to fill here.
Topic fullTopic()
{
    Topic t = minimalTopic();
    t->durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
    t->durability_service = {{1, 2}, DDS_KEEP_ALL_HISTORY_QOS, 3, 4, 5, 6};
    t->deadline.period = {7, 8};
    t->latency_budget.duration = {9, 10};
    t->liveliness = {DDS_MANUAL_BY_TOPIC_LIVELINESS_QOS, {11, 12}};
    t->reliability = {DDS_RELIABLE_RELIABILITY_QOS, {0, 100000000}};
    t->transport_priority.value = 128;
    t->lifespan.duration = {13, 14};
    t->ownership.kind = DDS_EXCLUSIVE_OWNERSHIP_QOS;
    t->destination_order.kind = DDS_BY_SOURCE_TIMESTAMP_DESTINATIONORDER_QOS;
    setOctets(&t->topic_data.value, "topic!");
    t->type_object = smallTypeObject();
    return t;
}

}  // namespace

TEST(DiscoveredWriterData, MinimalPublicationIsTheTableInOrder)
{
    Writer w = minimalWriter();
    // Each parameter is a 16-bit id, a 16-bit length and the value, up to the sentinel 0100 0000.
    // Length 1c00 is 28: seven 32-bit numbers of the durability service. In 1a00 the kind 1 means
    // best effort, and 00e1f505 is 0x05f5e100, or 100000000 ns. Empty user, topic and group data
    // are sent with count 0, whereas empty partition, property and locator lists and a missing
    // type object add no parameter at all.
    const std::string text = "5a00 1000" + kGuidTok(0x02) + kNames +
                             "1d00 0400 00000000  1e00 1c00 00000000 00000000 00000000 00000000 00000000 00000000 "
                             "00000000  2300 0800" + kInf + " 2700 0800 00000000 00000000  1b00 0c00 00000000" +
                             kInf + " 1a00 0c00 01000000 00000000 00e1f505  2b00 0800" + kInf +
                             " 2c00 0400 00000000  1f00 0400 00000000  0600 0400 00000000  2500 0400 00000000"
                             "  2100 0800 00000000 =00000000  2e00 0400 00000000  2d00 0400 00000000  0100 0000";
    for (bool le : {true, false}) {
        SCOPED_TRACE(le ? "little" : "big");
        Bytes b = encode(w.get(), DiscoveredWriterDataSerialize, le);
        EXPECT_EQ(hexText(b), hexText(golden(text, le)));
        // The size has to include the final sentinel as well, since callers allocate the buffer
        // from it.
        EXPECT_EQ(DiscoveredWriterDataGetSerializedSampleSize(w.get(), 0, nullptr), b.size());
    }
    // a one-letter topic name: count 2, the letter, its NUL and 2 zero bytes
    Bytes le = encode(w.get(), DiscoveredWriterDataSerialize, true);
    // The GUID parameter takes 4 + 16 = 20 bytes, so the topic name starts at offset 20; its
    // 4-byte header and 8-byte value end at 32.
    EXPECT_EQ(Bytes(le.begin() + 20, le.begin() + 32), hex("0500 0800 02000000 54000000"));
}

TEST(DiscoveredReaderData, MinimalSubscriptionIsTheTableInOrder)
{
    Reader r = minimalReader();
    // a filter without its class name is not announced
    DDS_ContentFilterProperty_t& c = r->m_dcpsSubData.content_filter_property;
    c.contentFilteredTopicName = dup("cft");
    c.relatedTopicName = dup("T");
    c.filterExpression = dup("x > %0");
    // Differs from the publication's table: the inline-QoS flag follows the GUID, as one byte and
    // padding marked '=', and the durability service, lifespan and ownership strength are missing.
    // The time-based filter (0400) and type compatibility (7400) come in. None of the three filter
    // strings set above may leave a trace here.
    const std::string text = "5a00 1000" + kGuidTok(0x07) + " 4300 0400 =00000000" + kNames +
                             "1d00 0400 00000000  2300 0800" + kInf + " 2700 0800 00000000 00000000"
                             "  1b00 0c00 00000000" + kInf + " 1a00 0c00 01000000 00000000 00e1f505"
                             "  1f00 0400 00000000  2500 0400 00000000  2c00 0400 00000000"
                             "  0400 0800 00000000 00000000  2100 0800 00000000 =00000000  7400 0400 00000000"
                             "  2e00 0400 00000000  2d00 0400 00000000  0100 0000";
    for (bool le : {true, false}) {
        SCOPED_TRACE(le ? "little" : "big");
        Bytes b = encode(r.get(), DiscoveredReaderDataSerialize, le);
        EXPECT_EQ(hexText(b), hexText(golden(text, le)));
        EXPECT_EQ(DiscoveredReaderDataGetSerializedSampleSize(r.get(), 0, nullptr), b.size());
    }
}

TEST(DiscoveredTopicData, MinimalTopicIsTheTableInOrder)
{
    Topic t = minimalTopic();
    // A fresh topic sample is all zeros, so the deadline, lease duration and lifespan appear as
    // zero where a publication has infinite ones, and the reliability kind is 0. Writing must pass
    // these values on without putting defaults in their place.
    const std::string text = "5a00 1000" + kGuidTok(0x0a) + kNames +
                             "1d00 0400 00000000  1e00 1c00 00000000 00000000 00000000 00000000 00000000 00000000 "
                             "00000000  2300 0800 00000000 00000000  2700 0800 00000000 00000000"
                             "  1b00 0c00 00000000 00000000 00000000  1a00 0c00 00000000 00000000 00000000"
                             "  4900 0400 00000000  2b00 0800 00000000 00000000  1f00 0400 00000000"
                             "  2500 0400 00000000  2e00 0400 00000000  0100 0000";
    for (bool le : {true, false}) {
        SCOPED_TRACE(le ? "little" : "big");
        Bytes b = encode(t.get(), DiscoveredTopicDataSerialize, le);
        EXPECT_EQ(hexText(b), hexText(golden(text, le)));
        EXPECT_EQ(DiscoveredTopicDataGetSerializedSampleSize(t.get(), 0, nullptr), b.size());
    }
}

TEST(DiscoveredEndpointData, FullSamplesRoundTripInBothOrdersAcrossBlocks)
{
    Writer w = fullWriter();
    Reader r = fullReader();
    Topic t = fullTopic();
    for (bool le : {true, false}) {
        SCOPED_TRACE(le ? "little" : "big");
        Bytes wb = encode(w.get(), DiscoveredWriterDataSerialize, le);
        Bytes rb = encode(r.get(), DiscoveredReaderDataSerialize, le);
        Bytes tb = encode(t.get(), DiscoveredTopicDataSerialize, le);
        EXPECT_EQ(DiscoveredWriterDataGetSerializedSampleSize(w.get(), 0, nullptr), wb.size());
        EXPECT_EQ(DiscoveredReaderDataGetSerializedSampleSize(r.get(), 0, nullptr), rb.size());
        EXPECT_EQ(DiscoveredTopicDataGetSerializedSampleSize(t.get(), 0, nullptr), tb.size());
        // A cut at 3 falls inside the 4-byte header of the first parameter, and 57 is odd and so
        // never on a 4-byte boundary. Reading therefore has to join numbers and strings whose
        // bytes lie in different blocks. The last cut is taken from the writer's size and used for
        // all three samples.
        for (size_t cut : {size_t(-1), size_t(3), size_t(57), wb.size() / 2}) {
            Writer w2 = newWriter();
            ASSERT_EQ(decodeInto(w2.get(), DiscoveredWriterDataDeserialize, wb, le, cut), 0);
            // Comparing the decoded fields is needed besides comparing the bytes: an error made
            // alike in writing and reading would give equal bytes again.
            EXPECT_EQ(fields(*w2), fields(*w));
            Reader r2 = newReader();
            ASSERT_EQ(decodeInto(r2.get(), DiscoveredReaderDataDeserialize, rb, le, cut), 0);
            EXPECT_EQ(fields(*r2), fields(*r));
            Topic t2 = newTopic();
            ASSERT_EQ(decodeInto(t2.get(), DiscoveredTopicDataDeserialize, tb, le, cut), 0);
            EXPECT_EQ(fields(*t2), fields(*t));
            // what was read writes the same bytes again
            EXPECT_EQ(encode(w2.get(), DiscoveredWriterDataSerialize, le), wb);
            EXPECT_EQ(encode(r2.get(), DiscoveredReaderDataSerialize, le), rb);
            EXPECT_EQ(encode(t2.get(), DiscoveredTopicDataSerialize, le), tb);
        }
    }
    // a topic written in one order reads back the same in the other
    Topic fromLe = newTopic();
    Topic fromBe = newTopic();
    ASSERT_EQ(decodeInto(fromLe.get(), DiscoveredTopicDataDeserialize, encode(t.get(), DiscoveredTopicDataSerialize, true), true), 0);
    ASSERT_EQ(decodeInto(fromBe.get(), DiscoveredTopicDataDeserialize, encode(t.get(), DiscoveredTopicDataSerialize, false), false), 0);
    EXPECT_EQ(fields(*fromLe), fields(*fromBe));
}

TEST(DiscoveredEndpointData, ReadingGivesKeysFromTheEndpointGuid)
{
    Writer w = minimalWriter();
    Reader r = minimalReader();
    Writer w2 = newWriter();
    Reader r2 = newReader();
    ASSERT_EQ(decodeInto(w2.get(), DiscoveredWriterDataDeserialize, encode(w.get(), DiscoveredWriterDataSerialize, false), false), 0);
    ASSERT_EQ(decodeInto(r2.get(), DiscoveredReaderDataDeserialize, encode(r.get(), DiscoveredReaderDataSerialize, true), true), 0);
    // The writer is read from big-endian and the reader from little-endian bytes, yet the same
    // rule must hold for both, because a GUID is a byte string and is never swapped.
    struct Case {
        const DDS_BuiltinTopicKey_t* key;
        const DDS_BuiltinTopicKey_t* participantKey;
        const GUID_t* guid;
    } cases[] = {{&w2->m_dcpsPubData.key, &w2->m_dcpsPubData.participant_key, &w2->m_rtpsWriterInfo.m_remoteGUID},
                 {&r2->m_dcpsSubData.key, &r2->m_dcpsSubData.participant_key, &r2->m_rtpsReaderInfo.m_remoteGUID}};
    for (const Case& c : cases) {
        const QN_UINT8* k = (const QN_UINT8*)c.key->value;
        const QN_UINT8* pk = (const QN_UINT8*)c.participantKey->value;
        // The key is the whole endpoint GUID. The participant key shares its first 12 bytes and
        // ends in the participant's own entity id: a writer ending in 00000102 gives a participant
        // key ending in 000001c1.
        EXPECT_EQ(Bytes(k, k + 16), Bytes((const QN_UINT8*)c.guid, (const QN_UINT8*)c.guid + 16));
        EXPECT_EQ(Bytes(pk + 12, pk + 16), hex("000001c1"));
        EXPECT_EQ(Bytes(pk, pk + 12), Bytes(k, k + 12));
    }
    // key hashes are the GUIDs; a null sample gives the nil handle
    DDS_InstanceHandle_t h;
    ASSERT_EQ(DiscoveredWriterDataGetKeyHash(w.get(), nullptr, &h, nullptr), 0);
    EXPECT_EQ(Bytes(h.value, h.value + 16), hex(kGuid));
    EXPECT_TRUE(h.valid);
    ASSERT_EQ(DiscoveredReaderDataGetKeyHash(r.get(), nullptr, &h, nullptr), 0);
    EXPECT_EQ(Bytes(h.value, h.value + 16), Bytes((const QN_UINT8*)&r->m_rtpsReaderInfo.m_remoteGUID,
                                                  (const QN_UINT8*)&r->m_rtpsReaderInfo.m_remoteGUID + 16));
    Topic t = minimalTopic();
    ASSERT_EQ(DiscoveredTopicDataGetKeyHash(t.get(), nullptr, &h, nullptr), 0);
    EXPECT_EQ(Bytes(h.value, h.value + 16), Bytes((const QN_UINT8*)t->key.value, (const QN_UINT8*)t->key.value + 16));
    // Failure is reported twice, by -1 and by a handle whose valid flag is cleared, so the handle
    // left over from the call before cannot be mistaken for a result.
    EXPECT_EQ(DiscoveredTopicDataGetKeyHash(nullptr, nullptr, &h, nullptr), -1);
    EXPECT_FALSE(h.valid);
    EXPECT_EQ(DiscoveredWriterDataGetSerializedKeySize(w.get(), nullptr), 16u);
    EXPECT_EQ(DiscoveredReaderDataSerializeKey(r.get(), nullptr, true, nullptr), -1);
    // The largest 32-bit value stands for "no fixed limit". A buffer has to be sized from the
    // actual sample instead.
    EXPECT_EQ(DiscoveredTopicDataGetSerializedSampleMaxSize(nullptr), 0xFFFFFFFFu);
}

TEST(DiscoveredEndpointData, TypeObjectsInStandardAndExtendedForm)
{
    Writer w = minimalWriter();
    w->m_dcpsPubData.type_object = largeTypeObject();
    ASSERT_NE(w->m_dcpsPubData.type_object, nullptr);
    // Makes sure the sample really needs the extended form. If the type shrank below this size,
    // the rest would pass without testing it.
    ASSERT_GT(TypeObjectGetSize(w->m_dcpsPubData.type_object), 0xFFFFu);
    for (bool le : {true, false}) {
        SCOPED_TRACE(le ? "little" : "big");
        Bytes b = encode(w.get(), DiscoveredWriterDataSerialize, le, 1 << 20);
        // the size counts the 12-byte extended header
        EXPECT_EQ(DiscoveredWriterDataGetSerializedSampleSize(w.get(), 0, nullptr), b.size());
        Writer w2 = newWriter();
        ASSERT_EQ(decodeInto(w2.get(), DiscoveredWriterDataDeserialize, b, le), 0);
        ASSERT_NE(w2->m_dcpsPubData.type_object, nullptr);
        // The two type objects are separate in memory, so they are compared through their
        // encodings in the same byte order.
        EXPECT_EQ(typeobjtest::encode(w2->m_dcpsPubData.type_object, le),
                  typeobjtest::encode(w->m_dcpsPubData.type_object, le));
        // a buffer sized by the size function is never short
        Out exact(b.size());
        EXPECT_EQ(DiscoveredWriterDataSerialize(w.get(), &exact.mb, le, nullptr), 0);
    }
    // a type object that does not decode is dropped, the publication kept
    Writer small = minimalWriter();
    small->m_dcpsPubData.type_object = smallTypeObject();
    Bytes b = encode(small.get(), DiscoveredWriterDataSerialize, true);
    Bytes plain = encode(minimalWriter().get(), DiscoveredWriterDataSerialize, true);
    // The two samples are equal apart from the type object, so everything before the sentinel of
    // the plain one lies at the same offsets in the other.
    size_t at = plain.size() - 4;  // the type object stands just before the sentinel
    ASSERT_EQ(Bytes(b.begin() + at, b.begin() + at + 2), hex("7200"));
    // Overwrites the value only. The id and length at the front and the 4-byte sentinel at the end
    // stay intact, so the list can still be walked and the type object alone fails to decode.
    for (size_t i = at + 4; i < b.size() - 4; i++) b[i] = 0xEE;
    Writer w3 = newWriter();
    EXPECT_EQ(decodeInto(w3.get(), DiscoveredWriterDataDeserialize, b, true), 0);
    EXPECT_EQ(w3->m_dcpsPubData.type_object, nullptr);
    EXPECT_STREQ(w3->m_dcpsPubData.topic_name, "T");
}

// Announcements of one type, writers' and readers' alike, decode into one
// shared type library (100 endpoints of a type held 100 copies before); a
// different type, or the other byte order, gets its own.
TEST(DiscoveredEndpointData, AnnouncementsOfOneTypeShareOneLibrary)
{
    Writer w = minimalWriter();
    w->m_dcpsPubData.type_object = smallTypeObject();
    Reader r = minimalReader();
    r->m_dcpsSubData.type_object = smallTypeObject();
    Writer other = minimalWriter();
    other->m_dcpsPubData.type_object = largeTypeObject();
    const Bytes wb = encode(w.get(), DiscoveredWriterDataSerialize, true);
    const Bytes rb = encode(r.get(), DiscoveredReaderDataSerialize, true);
    const Bytes ob = encode(other.get(), DiscoveredWriterDataSerialize, true, 1 << 20);
    const Bytes wbBig = encode(w.get(), DiscoveredWriterDataSerialize, false);
    std::vector<Writer> writers;
    // The same bytes twice and then another type, all little-endian, so that writers[0] and
    // writers[1] must share and writers[2] must not.
    for (const Bytes* b : {&wb, &wb, &ob}) {
        writers.push_back(newWriter());
        ASSERT_EQ(decodeInto(writers.back().get(), DiscoveredWriterDataDeserialize, *b, true), 0);
        ASSERT_NE(writers.back()->m_dcpsPubData.type_object, nullptr);
    }
    Reader r2 = newReader();
    ASSERT_EQ(decodeInto(r2.get(), DiscoveredReaderDataDeserialize, rb, true), 0);
    Writer big = newWriter();
    ASSERT_EQ(decodeInto(big.get(), DiscoveredWriterDataDeserialize, wbBig, false), 0);
    ASSERT_NE(r2->m_dcpsSubData.type_object, nullptr);
    ASSERT_NE(big->m_dcpsPubData.type_object, nullptr);
    // A borrowed pointer that holds no reference. It may be compared only while one of the
    // endpoints below still keeps the library alive.
    const TypeLibraryImpl* lib = writers[0]->m_dcpsPubData.type_object->m_library;
    EXPECT_EQ(lib, writers[1]->m_dcpsPubData.type_object->m_library);
    // The reader's announcement differs in GUID and parameters, so sharing must depend on the type
    // object alone.
    EXPECT_EQ(lib, r2->m_dcpsSubData.type_object->m_library);
    EXPECT_NE(lib, writers[2]->m_dcpsPubData.type_object->m_library);
    EXPECT_NE(lib, big->m_dcpsPubData.type_object->m_library);
    EXPECT_NE(lib, w->m_dcpsPubData.type_object->m_library);  // the local one is not a read one
    // Each holder still sees the whole type.
    EXPECT_EQ(typeobjtest::encode(r2->m_dcpsSubData.type_object, true),
              typeobjtest::encode(w->m_dcpsPubData.type_object, true));
    // Released one by one, the last holder frees it; the next reading builds it anew.
    writers.clear();
    r2.reset();
    // Compared by content, not with lib: that library has been released, and a new one could
    // happen to get the same address.
    Writer again = newWriter();
    ASSERT_EQ(decodeInto(again.get(), DiscoveredWriterDataDeserialize, wb, true), 0);
    ASSERT_NE(again->m_dcpsPubData.type_object, nullptr);
    EXPECT_EQ(typeobjtest::encode(again->m_dcpsPubData.type_object, true),
              typeobjtest::encode(w->m_dcpsPubData.type_object, true));
}

TEST(DiscoveredEndpointData, DecoderCases)
{
    // The GUID parameter every case starts with. Its entity id is a writer's, but the same bytes
    // are also given to the reader's decoder.
    const std::string head = "5a00 1000 0a0b0c0d 01020304 11223344 00000102 ";
    // In the first row 013f 0800 is an extended header: its length 8 covers only a 32-bit id and a
    // 32-bit length, here 4, and the four bytes aabbccdd come after it. A decoder that skipped
    // just the 8 would take aabb for the next parameter id. In the second row length 3 is rounded
    // up to 4, which puts the sentinel where it is expected.
    struct Case {
        const char* what;
        std::string params;  // little-endian, sentinel added unless absent
        bool sentinel;
        // A damaged parameter yields its id negated, such as -0x2c for user data, which tells the
        // caller where reading stopped. Running out of bytes without a sentinel yields -1.
        QN_INT32 want;
    } cases[] = {
        {"unknown ids and an extended parameter are skipped", "0080 0400 01020304  013f 0800 00001234 04000000 aabbccdd",
         true, 0},
        {"odd length takes one more byte", "1d00 0300 01000000", true, 0},
        {"name count 0", "0500 0400 00000000", true, -0x05},
        {"name without its NUL", "0500 0800 02000000 54540000", true, -0x05},
        {"name longer than its parameter", "0700 0800 09000000 41420000", true, -0x07},
        {"partition count beyond the parameter", "2900 0800 ffffff0f 00000000", true, -0x29},
        {"user data count beyond the parameter", "2c00 0400 05000000", true, -0x2c},
        {"property count beyond the parameter", "5900 0800 ffffff7f 00000000", true, -0x59},
        {"length beyond the bytes there", "2e00 4000 00000000", true, -0x2e},
        {"locator of 20 bytes", "2f00 1400 01000000 00000000 00000000 00000000 00000000", true, -0x2f},
        {"reliability short", "1a00 0400 02000000", true, -0x1a},
        {"no sentinel", "1d00 0400 00000000", false, -1},
    };
    // The counts must be checked against the parameter, not merely against the buffer. User data
    // claims 5 octets in a length of 4 that the count itself uses up, and the type name claims 9
    // where 4 remain. Length 4000 means 64 bytes with only 8 left, sentinel included. A locator
    // needs 24 bytes (kind, port and 16 octets), and reliability needs 12.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = hex(head + c.params + (c.sentinel ? " 0100 0000" : ""));
        Writer w = newWriter();
        EXPECT_EQ(decodeInto(w.get(), DiscoveredWriterDataDeserialize, b, true), c.want);
        Reader r = newReader();
        // Both decoders must give the same result for the same bytes, so a change to how one of
        // them handles a parameter has to hold for the other.
        EXPECT_EQ(decodeInto(r.get(), DiscoveredReaderDataDeserialize, b, true), c.want);
    }
    // the topic's own table: its names are checked the same way
    Topic t = newTopic();
    EXPECT_EQ(decodeInto(t.get(), DiscoveredTopicDataDeserialize, hex(head + "0500 0800 02000000 54540000 0100 0000"),
                         true),
              -0x05);
    // A rejected name leaves nothing behind in the sample.
    EXPECT_EQ(t->topic_name, nullptr);
}

TEST(DiscoveredEndpointData, WhatAStandardPeerLeavesOutTakesTheStandardDefaults)
{
    // Only a GUID and the two names. The same bytes serve all three decoders, whose defaults
    // differ.
    const Bytes bare = hex(std::string("5a00 1000 ") + kGuid + " 0500 0800 02000000 54000000"
                           "  0700 0800 03000000 41420000  0100 0000");
    Writer w = newWriter();
    ASSERT_EQ(decodeInto(w.get(), DiscoveredWriterDataDeserialize, bare, true), 0);
    // newWriter() itself starts at best effort, as the minimal publication's bytes show. The
    // decoder has to put in reliable with 100 ms when the parameter is missing; leaving the sample
    // untouched would give the wrong kind.
    EXPECT_EQ(w->m_dcpsPubData.reliability.kind, DDS_RELIABLE_RELIABILITY_QOS);
    EXPECT_EQ(w->m_dcpsPubData.reliability.max_blocking_time.sec, 0);
    EXPECT_EQ(w->m_dcpsPubData.reliability.max_blocking_time.nanosec, 100000000u);
    Reader r = newReader();
    ASSERT_EQ(decodeInto(r.get(), DiscoveredReaderDataDeserialize, bare, true), 0);
    EXPECT_EQ(r->m_dcpsSubData.reliability.kind, DDS_BEST_EFFORT_RELIABILITY_QOS);
    Topic t = newTopic();
    ASSERT_EQ(decodeInto(t.get(), DiscoveredTopicDataDeserialize, bare, true), 0);
    // History is not sent for a topic, so keep last with depth 1 can come only from the decoder.
    EXPECT_EQ(t->history.kind, DDS_KEEP_LAST_HISTORY_QOS);
    EXPECT_EQ(t->history.depth, 1);
    // an explicit best effort is kept
    Writer be = minimalWriter();
    Writer be2 = newWriter();
    // The encoder writes reliability even at its initial value, so the decoder can tell a stated
    // best effort from a missing parameter.
    ASSERT_EQ(decodeInto(be2.get(), DiscoveredWriterDataDeserialize, encode(be.get(), DiscoveredWriterDataSerialize, true), true), 0);
    EXPECT_EQ(be2->m_dcpsPubData.reliability.kind, DDS_BEST_EFFORT_RELIABILITY_QOS);
}

TEST(DiscoveredReaderData, ContentFilterPropertyTravelsWhenComplete)
{
    Reader r = minimalReader();
    DDS_ContentFilterProperty_t& c = r->m_dcpsSubData.content_filter_property;
    c.contentFilteredTopicName = dup("cft");
    c.relatedTopicName = dup("T");
    c.filterClassName = dup("DDSSQL");
    c.filterExpression = dup("x > %0");
    addName(&c.expressionParameters, "5");
    // Length 3400 is 52. Each string is a count, its letters with NUL, and padding to four: 8
    // bytes for "cft", 8 for "T", 12 for "DDSSQL" and 12 for "x > %0", together 40. The parameter
    // count adds 4, and "5" adds 4 + 2 and two bytes of padding, which makes 52.
    const std::string cfp = " 3500 3400 04000000 =63667400 02000000 =54000000 07000000 =44445353514c0000"
                            " 07000000 =78203e20253000 =00 01000000 02000000 =3500 =0000 ";
    for (bool le : {true, false}) {
        SCOPED_TRACE(le ? "little" : "big");
        Bytes b = encode(r.get(), DiscoveredReaderDataSerialize, le);
        EXPECT_EQ(DiscoveredReaderDataGetSerializedSampleSize(r.get(), 0, nullptr), b.size());
        // after GUID (20), inline-QoS flag (8), topic and type names (12 each)
        Bytes want = golden(cfp, le);
        // 52 is 20 + 8 + 12 + 12, the offset where the filter starts; 56 is its 4-byte header plus
        // the 52 bytes of value. The check keeps the slice below inside the buffer.
        ASSERT_GE(b.size(), 52u + 56u);
        EXPECT_EQ(hexText(Bytes(b.begin() + 52, b.begin() + 52 + want.size())), hexText(want));
        Reader r2 = newReader();
        ASSERT_EQ(decodeInto(r2.get(), DiscoveredReaderDataDeserialize, b, le), 0);
        const DDS_ContentFilterProperty_t& d = r2->m_dcpsSubData.content_filter_property;
        EXPECT_STREQ(d.contentFilteredTopicName, "cft");
        EXPECT_STREQ(d.relatedTopicName, "T");
        EXPECT_STREQ(d.filterClassName, "DDSSQL");
        EXPECT_STREQ(d.filterExpression, "x > %0");
        EXPECT_EQ(names(d.expressionParameters), "5;");
        EXPECT_EQ(encode(r2.get(), DiscoveredReaderDataSerialize, le), b);
    }
}

TEST(DiscoveredWriterData, AStandardWriterLeftAtItsDefaultMatchesAReliableReader)
{
    DDS_ReliabilityQosPolicy requested = {DDS_RELIABLE_RELIABILITY_QOS, {0, 100000000u}};
    const std::string head = std::string("5a00 1000 ") + kGuid + " 0500 0800 02000000 54000000"
                             "  0700 0800 03000000 41420000 ";
    // The rows differ only in the reliability parameter, where kind 1 is best effort and 2 is
    // reliable. An offer of best effort cannot satisfy a reliable request, so the first row
    // matches only if the decoder supplies the standard writer default.
    struct Case {
        const char* what;
        std::string reliability;
        bool matches;
    } cases[] = {
        {"no reliability parameter", "", true},
        {"explicit best effort", "1a00 0c00 01000000 00000000 00000000 ", false},
        {"explicit reliable", "1a00 0c00 02000000 00000000 00e1f505 ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Writer w = newWriter();
        ASSERT_EQ(decodeInto(w.get(), DiscoveredWriterDataDeserialize, hex(head + c.reliability + "0100 0000"), true), 0);
        EXPECT_EQ(ReliabilityQosRxO(&w->m_dcpsPubData.reliability, &requested) != 0, c.matches);
    }
}

// A remote endpoint keeps eight unicast and eight multicast locators; the
// rest are read, ignored and counted.
TEST(DiscoveredEndpointData, LocatorListsKeepEightEach)
{
    Writer w = minimalWriter();
    Reader r = minimalReader();
    // Every list gets 20 entries with different ports and addresses, so none can be taken for a
    // repetition of another. The limit of eight applies on reading, not to these lists.
    for (QN_UINT8 i = 0; i < 20; ++i) {
        const QN_UINT8 uni[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 127, 0, 0, QN_UINT8(i + 1)};
        const QN_UINT8 multi[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 239, 255, 0, QN_UINT8(i + 1)};
        LocatorListInsert(&w->m_rtpsWriterInfo.m_unicastLocatorList, LOCATOR_KIND_TCPv4, 7400u + i, uni);
        LocatorListInsert(&w->m_rtpsWriterInfo.m_multicastLocatorList, LOCATOR_KIND_UDPv4, 7400u + i, multi);
        LocatorListInsert(&r->m_rtpsReaderInfo.m_unicastLocatorList, LOCATOR_KIND_TCPv4, 7400u + i, uni);
        LocatorListInsert(&r->m_rtpsReaderInfo.m_multicastLocatorList, LOCATOR_KIND_UDPv4, 7400u + i, multi);
    }
    Writer w2 = newWriter();
    Reader r2 = newReader();
    // The counter runs on for the whole process, so only the difference over the two readings
    // means anything. Four lists each drop 20 - 8 = 12 locators, which gives 48.
    const QN_UINT64 before = DiscoveryIgnoredLocatorCount();
    ASSERT_EQ(decodeInto(w2.get(), DiscoveredWriterDataDeserialize, encode(w.get(), DiscoveredWriterDataSerialize, true), true), 0);
    ASSERT_EQ(decodeInto(r2.get(), DiscoveredReaderDataDeserialize, encode(r.get(), DiscoveredReaderDataSerialize, false), false), 0);
    EXPECT_EQ(4 * 12u, DiscoveryIgnoredLocatorCount() - before);
    const LocatorList_t* lists[] = {&w2->m_rtpsWriterInfo.m_unicastLocatorList, &w2->m_rtpsWriterInfo.m_multicastLocatorList,
                                    &r2->m_rtpsReaderInfo.m_unicastLocatorList, &r2->m_rtpsReaderInfo.m_multicastLocatorList};
    for (const LocatorList_t* l : lists) {
        ASSERT_EQ(DISCOVERY_MAX_LOCATORS_PER_LIST, l->m_size);
        EXPECT_EQ(7400u, LocatorListConstAt(l, 0)->port);  // the first ones are kept
        EXPECT_EQ(7407u, LocatorListConstAt(l, 7)->port);
    }
}
