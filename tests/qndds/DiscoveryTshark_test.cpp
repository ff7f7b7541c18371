// DATA(p) and DATA(m) in RTPS DATA submessages, decoded by tshark with the
// standard parameter names and nothing marked malformed.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "ParticipantMessageData.h"
#include "PcapWriter.h"
#include "RTPSMsgHeader.h"
#include "RtpsTestSupport.h"
#include "SPDPParticipantData.h"

namespace {

using rtpstest::Bytes;
using rtpstest::Out;

void put16(Bytes& b, QN_UINT16 v, bool le)
{
    b.push_back(le ? v & 0xff : v >> 8);
    b.push_back(le ? v >> 8 : v & 0xff);
}

void put32(Bytes& b, QN_UINT32 v, bool le)
{
    put16(b, le ? v & 0xffff : v >> 16, le);
    put16(b, le ? v >> 16 : v & 0xffff, le);
}

// One RTPS message holding one DATA submessage from writer to reader.
Bytes rtpsData(const GuidPrefix_t& prefix, const EntityId_t& reader, const EntityId_t& writer, const Bytes& payload,
               bool le)
{
    RTPSMsgHeader h;
    h.m_protocol = PROTOCOL_RTPS_LITTLE_ENDIAN;
    h.m_version = PROTOCOLVERSION;
    h.m_vendorId = VENDORID_QN;
    h.m_guidPrefix = prefix;
    Out out;
    EXPECT_TRUE(RTPSMsgHeaderSerialize(&h, &out.mb));
    Bytes b = out.bytes();
    b.push_back(0x15);
    b.push_back(le ? 0x05 : 0x04);
    put16(b, (QN_UINT16)(20 + payload.size()), le);
    put16(b, 0, le);
    put16(b, 16, le);
    b.insert(b.end(), (const QN_UINT8*)&reader, (const QN_UINT8*)&reader + 4);
    b.insert(b.end(), (const QN_UINT8*)&writer, (const QN_UINT8*)&writer + 4);
    put32(b, 0, le);
    put32(b, 1, le);
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

Bytes participantPayload(bool le)
{
    SPDPParticipantData* s = SPDPParticipantDataCreateSample(nullptr, false, nullptr);
    ParticipantProxy& r = s->m_rtpsData;
    r.m_header.m_version = PROTOCOLVERSION;
    r.m_header.m_vendorId = VENDORID_QN;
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
    LocatorListInsert(&r.m_locaInfo.m_userUnicastAddrs, 1, 7411, a);
    LocatorListInsert(&r.m_locaInfo.m_metaUnicastAddrs, 1, 7410, a);
    LocatorListInsert(&r.m_locaInfo.m_userMulticastAddrs, 1, 7401, m);
    LocatorListInsert(&r.m_locaInfo.m_metaMulticastAddrs, 1, 7400, m);
    LocatorListInsert(&r.m_locaInfo.m_dpRecvUnicastAddrs, 1, 7412, a);
    const char ud[3] = {'s', 'i', 'm'};
    DDS_CharSeq_from_array(&s->m_dcpsData.user_data.value, ud, 3);
    DDS_PropertyListInsert(&s->m_dcpsData.property_list, "dds.sys_info.hostname", "simhost", nullptr);
    s->m_dcpsData.domain_id = 3;
    Out out(2048);
    Bytes b = {0x00, (QN_UINT8)(le ? 0x03 : 0x02), 0x00, 0x00};
    EXPECT_EQ(SPDPParticipantDataSerialize(s, &out.mb, le, nullptr), 0);
    Bytes body = out.bytes();
    b.insert(b.end(), body.begin(), body.end());
    SPDPParticipantDataDestroySample(nullptr, s, nullptr);
    return b;
}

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

}  // namespace

TEST(DiscoveryTshark, ParticipantDataAndMessagesDecodeAsStandardRtps)
{
    if (!omktest::haveTshark()) {
        GTEST_SKIP() << "tshark is not installed";
    }
    const GuidPrefix_t prefix = {0x0100007f, 0x00001234, 0x00000001};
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
