// DATA(p) and DATA(m) in RTPS DATA submessages, decoded by tshark with the
// standard parameter names and nothing marked malformed.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "DiscoveredReaderData.h"
#include "DiscoveredTopicData.h"
#include "DiscoveredWriterData.h"
#include "ParticipantMessageData.h"
#include "PcapWriter.h"
#include "RTPSMsgHeader.h"
#include "RtpsTestSupport.h"
#include "SPDPParticipantData.h"

namespace {

using rtpstest::Bytes;
using rtpstest::Out;

// Appends the two octets of v in the chosen order, whatever the host's own order: 0x1234 becomes
// 34 12 with le set and 12 34 without.
void put16(Bytes& b, QN_UINT16 v, bool le)
{
    b.push_back(le ? v & 0xff : v >> 8);
    b.push_back(le ? v >> 8 : v & 0xff);
}

// Two swaps make one: the halves are ordered here and put16 orders the octets in each half. The
// value 1 becomes 01 00 00 00 with le set and 00 00 00 01 without.
void put32(Bytes& b, QN_UINT32 v, bool le)
{
    put16(b, le ? v & 0xffff : v >> 16, le);
    put16(b, le ? v >> 16 : v & 0xffff, le);
}

// One RTPS message holding one DATA submessage from writer to reader.
Bytes rtpsData(const GuidPrefix_t& prefix, const EntityId_t& reader, const EntityId_t& writer, const Bytes& payload,
               bool le)
{
    // The message header does not depend on le. Byte order is a property of each submessage, so it
    // is flagged in the DATA submessage and not here.
    RTPSMsgHeader h;
    h.m_protocol = PROTOCOL_RTPS_LITTLE_ENDIAN;
    h.m_version = PROTOCOLVERSION;
    h.m_vendorId = VENDORID_QN;
    h.m_guidPrefix = prefix;
    Out out;
    // Helpers that return a value must use EXPECT, because gtest's ASSERT macros work in void
    // functions. A failed serialize is therefore recorded and the helper carries on.
    EXPECT_TRUE(RTPSMsgHeaderSerialize(&h, &out.mb));
    Bytes b = out.bytes();
    // The DATA submessage id, followed by its flags: bit 0 marks little endian and bit 2 says that
    // serialized data follows. Bit 1 stays clear, so no inline QoS may be written before the
    // payload.
    b.push_back(0x15);
    b.push_back(le ? 0x05 : 0x04);
    // The length counts what follows this field: 2 extra flags, 2 offset, 4 reader id, 4 writer id
    // and 8 sequence number make 20, then the payload. A 100-octet payload gives 120. The field
    // has 16 bits, so the payload may not exceed 65515 octets.
    put16(b, (QN_UINT16)(20 + payload.size()), le);
    put16(b, 0, le);
    // The offset to the inline QoS position, counted from just after this field: 4 + 4 + 8 = 16. A
    // field added between here and the payload changes both this number and the 20 above.
    put16(b, 16, le);
    // Entity ids are octet arrays on the wire, so they are copied as they lie in memory and le
    // does not touch them.
    b.insert(b.end(), (const QN_UINT8*)&reader, (const QN_UINT8*)&reader + 4);
    b.insert(b.end(), (const QN_UINT8*)&writer, (const QN_UINT8*)&writer + 4);
    // A sequence number is sent as its high word and then its low word, in either byte order.
    // These two calls write number 1.
    put32(b, 0, le);
    put32(b, 1, le);
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

// Fills a participant sample, serializes it behind its encapsulation header and destroys it again,
// so each call yields an independent payload for one byte order.
Bytes participantPayload(bool le)
{
    SPDPParticipantData* s = SPDPParticipantDataCreateSample(nullptr, false, nullptr);
    ParticipantProxy& r = s->m_rtpsData;
    r.m_header.m_version = PROTOCOLVERSION;
    r.m_header.m_vendorId = VENDORID_QN;
    // The same prefix that the test puts in the message header, so header and data name one
    // participant. Change them together.
    r.m_header.m_guidPrefix = {0x0100007f, 0x00001234, 0x00000001};
    r.m_availableBuiltinEndpoints = 0x00000c3f;
    r.m_leaseDuration = {100, 0};
    QN_UINT8 a[16] = {0};
    a[12] = 127;
    a[15] = 1;
    QN_UINT8 m[16] = {0};
    m[12] = 239;
    m[13] = 255;
    m[15] = 1;
    // Each list gets one entry with its own port, so a mix-up between the lists shows in the
    // decoded text.
    LocatorListInsert(&r.m_locaInfo.m_userUnicastAddrs, 1, 7411, a);
    LocatorListInsert(&r.m_locaInfo.m_metaUnicastAddrs, 1, 7410, a);
    LocatorListInsert(&r.m_locaInfo.m_userMulticastAddrs, 1, 7401, m);
    LocatorListInsert(&r.m_locaInfo.m_metaMulticastAddrs, 1, 7400, m);
    LocatorListInsert(&r.m_locaInfo.m_dpRecvUnicastAddrs, 1, 7412, a);
    // Three characters without a terminator, which is why the length is passed explicitly.
    const char ud[3] = {'s', 'i', 'm'};
    DDS_CharSeq_from_array(&s->m_dcpsData.user_data.value, ud, 3);
    DDS_PropertyListInsert(&s->m_dcpsData.property_list, "dds.sys_info.hostname", "simhost", nullptr);
    s->m_dcpsData.domain_id = 3;
    Out out(2048);
    // The encapsulation id is itself sent high octet first in both cases: 0x0003 is a
    // little-endian parameter list, 0x0002 a big-endian one. It must agree with the le given to
    // the serializer. The last two octets are options.
    Bytes b = {0x00, (QN_UINT8)(le ? 0x03 : 0x02), 0x00, 0x00};
    EXPECT_EQ(SPDPParticipantDataSerialize(s, &out.mb, le, nullptr), 0);
    Bytes body = out.bytes();
    b.insert(b.end(), body.begin(), body.end());
    SPDPParticipantDataDestroySample(nullptr, s, nullptr);
    return b;
}

// Unlike participant data this is plain CDR and not a parameter list, hence the ids 0x0001 and
// 0x0000.
Bytes messagePayload(bool le)
{
    ParticipantMessageData* m = ParticipantMessageDataCreateSample(nullptr, false, nullptr);
    m->m_participantGuidPrefix = {0x0100007f, 0x00001234, 0x00000001};
    memcpy(m->m_kind, PARTICIPANT_MESSAGE_DATA_KIND_AUTOMATIC_LIVELINESS_UPDATE, 4);
    Out out;
    Bytes b = {0x00, (QN_UINT8)(le ? 0x01 : 0x00), 0x00, 0x00};
    EXPECT_EQ(ParticipantMessageDataSerialize(m, &out.mb, le, nullptr), 0);
    Bytes body = out.bytes();
    b.insert(b.end(), body.begin(), body.end());
    ParticipantMessageDataDestroySample(nullptr, m, nullptr);
    return b;
}

// Copies s with its terminator into QNMalloc memory, so "Square" takes 7 octets. The samples that
// receive these strings are later handed to their destroy functions, so literals are not stored in
// them directly. s must not be null.
char* dupText(const char* s)
{
    size_t n = strlen(s) + 1;
    char* t = (char*)QNMalloc(nullptr, (unsigned)n);
    memcpy(t, s, n);
    return t;
}

void appendName(DDS_StringSeq* seq, const char* name)
{
    DDS_String s = (DDS_String)name;
    DDS_StringSeq_append_autosize(seq, &s);
}

// The encapsulation header of a parameter list, then the serialized sample.
template <class S, class F>
Bytes plPayload(const S* s, F serialize, bool le)
{
    // The serializer is a parameter so that writer, reader and topic samples share this code. It
    // must take the sample, buffer, byte order and a last pointer, and return 0 on success.
    Out out(4096);
    Bytes b = {0x00, (QN_UINT8)(le ? 0x03 : 0x02), 0x00, 0x00};
    EXPECT_EQ(serialize(s, &out.mb, le, nullptr), 0);
    Bytes body = out.bytes();
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// Builds a GUID whose entity key is fixed at 0, 0, 1. Endpoints of one prefix therefore differ
// just in the kind octet.
GUID_t endpointGuid(const GuidPrefix_t& prefix, QN_UINT8 kind)
{
    GUID_t g;
    g.m_prefix = prefix;
    QN_UINT8 id[4] = {0, 0, 1, kind};
    memcpy(&g.m_entityId, id, 4);
    return g;
}

}  // namespace

TEST(DiscoveryTshark, EndpointAndTopicDataDecodeAsStandardRtps)
{
    if (!omktest::haveTshark()) {
        GTEST_SKIP() << "tshark is not installed";
    }
    const GuidPrefix_t prefix = {0x0100007f, 0x00001234, 0x00000001};
    QN_UINT8 a[16] = {0};
    a[12] = 127;
    a[15] = 1;
    DiscoveredWriterData* w = DiscoveredWriterDataCreateSample(nullptr, false, nullptr);
    w->m_rtpsWriterInfo.m_remoteGUID = endpointGuid(prefix, 0x02);
    LocatorListInsert(&w->m_rtpsWriterInfo.m_unicastLocatorList, 1, 7411, a);
    w->m_dcpsPubData.topic_name = dupText("Square");
    w->m_dcpsPubData.type_name = dupText("ShapeType");
    w->m_dcpsPubData.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    DDS_PropertyListInsert(&w->m_dcpsPubData.property_list, "qndds.pub_topic", "Square", nullptr);
    appendName(&w->m_dcpsPubData.partition.name, "sim*");
    DiscoveredReaderData* r = DiscoveredReaderDataCreateSample(nullptr, false, nullptr);
    r->m_rtpsReaderInfo.m_remoteGUID = endpointGuid(prefix, 0x07);
    r->m_dcpsSubData.topic_name = dupText("Square");
    r->m_dcpsSubData.type_name = dupText("ShapeType");
    // A reference into the reader sample, so the filter is filled in place. Its %0 refers to the
    // first expression parameter, "5".
    DDS_ContentFilterProperty_t& c = r->m_dcpsSubData.content_filter_property;
    c.contentFilteredTopicName = dupText("cft");
    c.relatedTopicName = dupText("Square");
    c.filterClassName = dupText("DDSSQL");
    c.filterExpression = dupText("x > %0");
    appendName(&c.expressionParameters, "5");
    DDS_TopicBuiltinTopicData* t = DiscoveredTopicDataCreateSample(nullptr, false, nullptr);
    // The topic key is the raw GUID: 12 octets of prefix, then 4 of entity id.
    GUID_t tg = endpointGuid(prefix, 0x0a);
    memcpy(t->key.value, &tg, 16);
    t->topic_name = dupText("Square");
    t->type_name = dupText("ShapeType");
    t->reliability.kind = DDS_BEST_EFFORT_RELIABILITY_QOS;
    t->transport_priority.value = 128;
    for (bool le : {true, false}) {
        SCOPED_TRACE(le ? "little" : "big");
        Bytes pw = rtpsData(prefix, ENTITYID_SEDP_BUILTIN_PUBLICATIONS_READER, ENTITYID_SEDP_BUILTIN_PUBLICATIONS_WRITER,
                            plPayload(w, DiscoveredWriterDataSerialize, le), le);
        Bytes pr = rtpsData(prefix, ENTITYID_SEDP_BUILTIN_SUBSCRIPTIONS_READER,
                            ENTITYID_SEDP_BUILTIN_SUBSCRIPTIONS_WRITER, plPayload(r, DiscoveredReaderDataSerialize, le), le);
        Bytes pt = rtpsData(prefix, ENTITYID_SEDP_BUILTIN_TOPIC_READER, ENTITYID_SEDP_BUILTIN_TOPIC_WRITER,
                            plPayload(t, DiscoveredTopicDataSerialize, le), le);
        int rc = 0;
        // The three messages are decoded into one text. A name found below proves that some
        // message carried it, not which one.
        std::string text = omktest::tsharkDecode({omktest::PcapBytes(pw.begin(), pw.end()),
                                                  omktest::PcapBytes(pr.begin(), pr.end()),
                                                  omktest::PcapBytes(pt.begin(), pt.end())},
                                                 &rc);
        ASSERT_EQ(rc, 0) << text;
        // The exit code is not enough on its own, so the text is searched too. The second pattern
        // stops after "Error" to match that severity whatever group follows it; warnings do not
        // count.
        EXPECT_EQ(text.find("Malformed"), std::string::npos) << text;
        EXPECT_EQ(text.find("[Expert Info (Error"), std::string::npos) << text;
        for (const char* want :
             {"PID_ENDPOINT_GUID", "PID_UNICAST_LOCATOR", "PID_TOPIC_NAME", "PID_TYPE_NAME", "PID_DURABILITY",
              "PID_DURABILITY_SERVICE", "PID_PROPERTY_LIST", "PID_DEADLINE", "PID_LATENCY_BUDGET", "PID_LIVELINESS",
              "PID_RELIABILITY", "PID_LIFESPAN", "PID_USER_DATA", "PID_OWNERSHIP", "PID_OWNERSHIP_STRENGTH",
              "PID_DESTINATION_ORDER", "PID_PRESENTATION", "PID_PARTITION", "PID_TOPIC_DATA", "PID_GROUP_DATA",
              "PID_EXPECTS_INLINE_QOS", "PID_CONTENT_FILTER_PROPERTY", "PID_TIME_BASED_FILTER",
              "PID_TYPE_CONSISTENCY", "PID_TRANSPORT_PRIORITY", "PID_SENTINEL", "Square", "ShapeType", "DDSSQL",
              "x > %0", "sim*", "qndds.pub_topic"}) {
            // EXPECT lets the loop go on, so one run reports every missing name.
            EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
        }
    }
    // The samples serve both byte orders, so they are released after the loop.
    DiscoveredWriterDataDestroySample(nullptr, w, nullptr);
    DiscoveredReaderDataDestroySample(nullptr, r, nullptr);
    DiscoveredTopicDataDestroySample(nullptr, t, nullptr);
}

TEST(DiscoveryTshark, ParticipantDataAndMessagesDecodeAsStandardRtps)
{
    if (!omktest::haveTshark()) {
        GTEST_SKIP() << "tshark is not installed";
    }
    const GuidPrefix_t prefix = {0x0100007f, 0x00001234, 0x00000001};
    // The payload helpers build new samples on each pass, so nothing has to be released here.
    for (bool le : {true, false}) {
        SCOPED_TRACE(le ? "little" : "big");
        Bytes p = rtpsData(prefix, ENTITYID_SPDP_BUILTIN_PARTICIPANT_READER, ENTITYID_SPDP_BUILTIN_PARTICIPANT_WRITER,
                           participantPayload(le), le);
        Bytes m = rtpsData(prefix, ENTITYID_P2P_BUILTIN_PARTICIPANT_MESSAGE_READER,
                           ENTITYID_P2P_BUILTIN_PARTICIPANT_MESSAGE_WRITER, messagePayload(le), le);
        int rc = 0;
        std::string text = omktest::tsharkDecode(
            {omktest::PcapBytes(p.begin(), p.end()), omktest::PcapBytes(m.begin(), m.end())}, &rc);
        ASSERT_EQ(rc, 0) << text;
        EXPECT_EQ(text.find("Malformed"), std::string::npos) << text;
        EXPECT_EQ(text.find("[Expert Info (Error"), std::string::npos) << text;
        for (const char* want :
             {"PID_PROTOCOL_VERSION", "PID_VENDOR_ID", "PID_PARTICIPANT_GUID", "PID_BUILTIN_ENDPOINT_SET",
              "PID_PARTICIPANT_LEASE_DURATION", "PID_DEFAULT_UNICAST_LOCATOR", "PID_METATRAFFIC_UNICAST_LOCATOR",
              "PID_DEFAULT_MULTICAST_LOCATOR", "PID_METATRAFFIC_MULTICAST_LOCATOR", "PID_USER_DATA",
              "PID_PROPERTY_LIST", "dds.sys_info.hostname", "PID_SENTINEL", "127.0.0.1", "239.255.0.1",
              "ParticipantMessageData", "AUTOMATIC_LIVELINESS_UPDATE"}) {
            EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
        }
    }
}
