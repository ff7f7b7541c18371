// Key-only DATA (K flag, no D flag) as standard writers send a dispose or an
// unregister: the instance comes from the key hash or the serialized key,
// the number counts as received, and an unreadable key drops only that
// sample. Also the key of a discovery goodbye.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "Data.h"
#include "DataReaderImplReliable.h"
#include "DiscoveryParameterCodec.h"
#include "ReaderTestSupport.h"
#include "RtpsTestSupport.h"

// No ACKNACK leaves: the reader under test has no remote writer to answer.
QN_INT32 DataReaderImplSendAckNack(DataReaderImpl*, WriterSampleList*)
{
    // Zero reports success, so the reader carries on as if the ACKNACK had gone out. The function
    // stands outside the unnamed namespace because the reader has to link against it.
    return 0;
}

namespace {

using rtpstest::Bytes;
using rtpstest::hex;

// The DATA of the capture: flags 0x0b, status info inline, the
// serialized key "k0" behind a CDR_LE header; optionally a key hash first.
Bytes keyOnlyData(QN_UINT32 seq, const char* status, const Bytes& keyHash, const char* key = "03000000 6b300000")
{
    Bytes inlineQos;
    if (!keyHash.empty()) {
        // Parameter id 0x0070 with length 0x0010, both little-endian: the 16 octets of the key
        // hash have to follow.
        inlineQos = hex("7000 1000");
        inlineQos.insert(inlineQos.end(), keyHash.begin(), keyHash.end());
    }
    // Parameter 0x0071 carries the four status octets as given, lowest bits last, so "00000001" is
    // a dispose and "00000002" an unregister. The sentinel 0100 0000 closes the inline QoS.
    Bytes st = hex(std::string("7100 0400 ") + status + " 0100 0000");
    inlineQos.insert(inlineQos.end(), st.begin(), st.end());
    // The default key reads as length 3, which counts the terminator, then "k0", its zero octet
    // and one octet of padding.
    Bytes payload = hex(std::string("0001 0001 ") + key);
    // The length is left at zero here and filled in at the end. The 0x0010 after the extra flags
    // is the distance to the inline QoS: 4 + 4 octets of entity ids and 8 of sequence number.
    Bytes b = hex("15 0b 0000 0000 1000 00000000 00000203 00000000");
    // The low half of the number goes out lowest octet first: 2 becomes 02 00 00 00.
    for (int i = 0; i < 4; ++i) b.push_back((QN_UINT8)(seq >> (8 * i)));
    b.insert(b.end(), inlineQos.begin(), inlineQos.end());
    b.insert(b.end(), payload.begin(), payload.end());
    // The submessage length leaves out its own 4-octet header. Without a key hash there are 24 +
    // 12 + 12 = 48 octets, so 44 is written as 2c 00.
    const QN_UINT16 len = (QN_UINT16)(b.size() - 4);
    b[2] = (QN_UINT8)len;
    b[3] = (QN_UINT8)(len >> 8);
    return b;
}

// Adds to the shared fixture one keyed reader matched with writer 2, a way to hand it a raw
// submessage, and queries for the instance state and the number of stored samples. make has to run
// before the others, as they use the reader it sets.
struct KeyOnlyFixture : omktest::ReaderFixture {
    DataReaderImpl* r = nullptr;

    void make(DDS_ReliabilityQosPolicyKind kind)
    {
        r = makeReader(keyedTopic, [&](DDS_DataReaderQos& q) {
            q.reliability.kind = kind;
            // Keeping all history means no sample pushes out an older one, so storedCount shows
            // exactly what was accepted.
            q.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
        });
        ASSERT_NE(nullptr, r);
        // The writer offers what the reader asks for; a best-effort writer would not match a
        // reliable reader.
        ASSERT_EQ(0, match(r, 2, [&](DDS_PublicationBuiltinTopicData& p) { p.reliability.kind = kind; }));
    }

    // The submessage decoded as the receive walk does and handed to the reader.
    QN_INT32 deliver(const Bytes& sub)
    {
        // One spare zero octet follows the submessage in the buffer, and the block is told the
        // size without it. The data thus ends at the last real octet.
        buf.assign(sub.begin(), sub.end());
        buf.push_back(0);
        MessageBlockInit(&block, buf.data(), (QN_UINT32)buf.size() - 1, NULL, false);
        block.m_wrPtr = (QN_UINT32)buf.size() - 1;
        Data d;
        // The structure is cleared before the parameter list is set up; the other way round would
        // wipe the list's initial state.
        memset((void*)&d, 0, sizeof(d));
        ParameterListInit(&d.m_inlineQos);
        EXPECT_EQ(0, DataDeserialize(&d, &block));
        RTPSReceiver rcv;
        memset((void*)&rcv, 0, sizeof(rcv));
        // The next message starts where the block ends, which makes the payload run up to the last
        // octet of the submessage.
        rcv.m_nextMsgOffset = block.m_wrPtr;
        rcv.m_headerBlock = &block;
        QN_INT32 rc = DataReaderImplOnDataReceivedRapid(r, writerGuid(2), d, &block, rcv);
        ParameterListClearList(&d.m_inlineQos);
        return rc;
    }

    DDS_InstanceStateKind stateOf(const std::string& key)
    {
        DDS_InstanceHandle_t h = keyHandle(r, key);
        InstanceMap::iterator it = r->m_recvQueue.m_instances->find(h);
        // An instance that is not held gives 0, which equals none of the DDS instance states, so a
        // comparison with a real state fails.
        return it == r->m_recvQueue.m_instances->end() ? (DDS_InstanceStateKind)0 : it->second->m_instanceState;
    }

    QN_UINT32 storedCount() const { return r->m_recvQueue.m_storedSampleList.m_curSamplesNum; }
};

TEST_F(KeyOnlyFixture, DisposeAndUnregisterKeepTheStreamGoing)
{
    struct Case {
        const char* name;
        DDS_ReliabilityQosPolicyKind kind;
        const char* status;
        bool withKeyHash;
        DDS_InstanceStateKind state;
    } cases[] = {
        {"reliable dispose, no key hash", DDS_RELIABLE_RELIABILITY_QOS, "00000001", false,
         DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE},
        {"reliable dispose with key hash", DDS_RELIABLE_RELIABILITY_QOS, "00000001", true,
         DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE},
        {"reliable unregister", DDS_RELIABLE_RELIABILITY_QOS, "00000002", false,
         DDS_NOT_ALIVE_NO_WRITERS_INSTANCE_STATE},
        // The only writer unregisters too: no writers left.
        {"reliable dispose and unregister", DDS_RELIABLE_RELIABILITY_QOS, "00000003", false,
         DDS_NOT_ALIVE_NO_WRITERS_INSTANCE_STATE},
        {"best-effort dispose, no key hash", DDS_BEST_EFFORT_RELIABILITY_QOS, "00000001", false,
         DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE},
        {"best-effort unregister with key hash", DDS_BEST_EFFORT_RELIABILITY_QOS, "00000002", true,
         DDS_NOT_ALIVE_NO_WRITERS_INSTANCE_STATE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make(c.kind);
        // A normal sample comes first, so that the instance exists and is alive before its
        // key-only change arrives.
        ASSERT_EQ(0, feed(r, 2, 1, keyedBody("k0", "v1")));
        ASSERT_EQ(DDS_ALIVE_INSTANCE_STATE, stateOf("k0"));
        Bytes hash;
        // The hash is the handle the reader itself derives for "k0", so both ways of naming the
        // instance have to lead to the same one.
        if (c.withKeyHash) {
            DDS_InstanceHandle_t h = keyHandle(r, "k0");
            hash.assign(h.value, h.value + 16);
        }
        const QN_UINT64 invalid = r->m_msgInfo.recvCount[RTPS_MSG_INVALID];
        EXPECT_EQ(0, deliver(keyOnlyData(2, c.status, hash)));
        EXPECT_EQ(c.state, stateOf("k0"));
        EXPECT_EQ(invalid, r->m_msgInfo.recvCount[RTPS_MSG_INVALID]);
        const GUID_t g = writerGuid(2);
        WriterSampleList* w = DataReaderImplFindWriter(r, &g, false);
        ASSERT_NE(nullptr, w);
        if (c.kind == DDS_RELIABLE_RELIABILITY_QOS) {
            EXPECT_EQ(3u, w->m_expectNum.low);  // number 2 counts as received
        }
        // Sample 3 brings the instance back to life. Were number 2 still missing, a reliable
        // reader would hold this sample back.
        ASSERT_EQ(0, feed(r, 2, 3, keyedBody("k0", "v3")));
        EXPECT_EQ(DDS_ALIVE_INSTANCE_STATE, stateOf("k0"));
        ASSERT_EQ(0, feed(r, 2, 4, keyedBody("k1", "v4")));
        EXPECT_EQ(DDS_ALIVE_INSTANCE_STATE, stateOf("k1"));
        // v1, v3 and v4 are stored; the key-only sample takes no place in this count.
        EXPECT_EQ(3u, storedCount());
        // Each row gets a fresh set of entities. The two lists are emptied in between because they
        // refer to what was just torn down, and the last SetUp is paired with the TearDown gtest
        // runs itself.
        TearDown();
        readers.clear();
        writers.clear();
        SetUp();
    }
}

// Both bits count, and bits beyond them change nothing: with a second writer
// left the instance is disposed, not merely unregistered.
TEST_F(KeyOnlyFixture, DisposeWithUnregisterAndUnknownBitsDisposes)
{
    make(DDS_BEST_EFFORT_RELIABILITY_QOS);
    ASSERT_EQ(0, match(r, 3));
    ASSERT_EQ(0, feed(r, 3, 1, keyedBody("k0", "from 3")));
    ASSERT_EQ(0, feed(r, 2, 1, keyedBody("k0", "from 2")));
    // 0x23 is the dispose bit 1, the unregister bit 2 and the further bit 0x20. Writer 3 has also
    // written "k0", so an unregister alone would leave the instance with a writer.
    EXPECT_EQ(0, deliver(keyOnlyData(2, "00000023", {})));
    EXPECT_EQ(DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE, stateOf("k0"));
}

TEST_F(KeyOnlyFixture, UnreadableKeyDropsOnlyThatSample)
{
    for (DDS_ReliabilityQosPolicyKind kind : {DDS_RELIABLE_RELIABILITY_QOS, DDS_BEST_EFFORT_RELIABILITY_QOS}) {
        SCOPED_TRACE(kind == DDS_RELIABLE_RELIABILITY_QOS ? "reliable" : "best effort");
        make(kind);
        ASSERT_EQ(0, feed(r, 2, 1, keyedBody("k0", "v1")));
        const QN_UINT64 invalid = r->m_msgInfo.recvCount[RTPS_MSG_INVALID];
        // A string length far past the payload.
        EXPECT_EQ(0, deliver(keyOnlyData(2, "00000001", {}, "ffffff7f 6b300000")));
        // The sample counts as invalid although the call returns 0. The key claims a length of
        // 0x7fffffff with only four octets behind it.
        EXPECT_EQ(invalid + 1, r->m_msgInfo.recvCount[RTPS_MSG_INVALID]);
        EXPECT_EQ(DDS_ALIVE_INSTANCE_STATE, stateOf("k0"));
        const GUID_t g = writerGuid(2);
        WriterSampleList* w = DataReaderImplFindWriter(r, &g, false);
        ASSERT_NE(nullptr, w);
        if (kind == DDS_RELIABLE_RELIABILITY_QOS) {
            EXPECT_EQ(3u, w->m_expectNum.low);
        }
        ASSERT_EQ(0, feed(r, 2, 3, keyedBody("k0", "v3")));
        // Only v1 and v3 are stored; the dropped sample between them neither counts nor blocks the
        // stream.
        EXPECT_EQ(2u, storedCount());
        TearDown();
        readers.clear();
        writers.clear();
        SetUp();
    }
}

// Goodbyes of discovery: the GUID parameter of a key-only payload, or a key
// hash parameter, names the participant or endpoint that leaves.
TEST(DiscoveryGoodbye, KeyOnlyPayloadNamesTheLeavingEntity)
{
    // Twelve octets of prefix and four of entity id; 000001c1 is the RTPS id of the participant
    // itself.
    const char* guid = "01020304 05060708 090a0b0c 000001c1";
    const char* endpoint = "01020304 05060708 090a0b0c 00000102";
    struct Case {
        const char* name;
        std::string bytes;  // parameter list after the encapsulation header
        // Byte order of the parameter ids and lengths. The GUID octets are the same in both
        // orders, as the two participant rows show.
        bool little;
        QN_UINT16 id;
        const char* expected;  // null: refused
    } cases[] = {
        {"participant guid", std::string("5000 1000 ") + guid + " 0100 0000", true, PID_PARTICIPANT_GUID, guid},
        {"participant guid, big-endian", std::string("0050 0010 ") + guid + " 0001 0000", false, PID_PARTICIPANT_GUID,
         guid},
        {"endpoint guid", std::string("5a00 1000 ") + endpoint + " 0100 0000", true, PID_ENDPOINT_GUID, endpoint},
        {"key hash", std::string("7000 1000 ") + endpoint + " 0100 0000", true, PID_ENDPOINT_GUID, endpoint},
        {"other parameters first", std::string("7100 0400 00000003 5a00 1000 ") + endpoint + " 0100 0000", true,
         PID_ENDPOINT_GUID, endpoint},
        {"wrong guid kind", std::string("5a00 1000 ") + endpoint + " 0100 0000", true, PID_PARTICIPANT_GUID, nullptr},
        {"short value", "5000 0800 01020304 05060708 0100 0000", true, PID_PARTICIPANT_GUID, nullptr},
        {"length past the end", std::string("5000 2000 ") + guid, true, PID_PARTICIPANT_GUID, nullptr},
        {"no sentinel", std::string("5000 1000 ") + guid, true, PID_PARTICIPANT_GUID, nullptr},
        {"empty", "", true, PID_PARTICIPANT_GUID, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rtpstest::In in(hex(c.bytes));
        DDS_InstanceHandle_t h = DDS_HANDLE_NIL_NATIVE;
        // The id picks which GUID parameter is acceptable: an endpoint GUID is refused when a
        // participant is asked for. A value of 8 octets, a stated length of 32 with 16 present,
        // and a list without its sentinel are refused too.
        const QN_INT32 rc = DiscoveryReadKeyHandle(in.first(), c.little, c.id, &h);
        if (c.expected == nullptr) {
            EXPECT_NE(0, rc);
            continue;
        }
        ASSERT_EQ(0, rc);
        EXPECT_TRUE(h.valid);
        EXPECT_EQ(Bytes(h.value, h.value + 16), hex(c.expected));
    }
}

}  // namespace
