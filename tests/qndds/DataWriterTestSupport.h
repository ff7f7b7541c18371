/*
 * Lets a test drive a real writer without a remote process. The fixture builds factory,
 * participant, publisher and two topics, and takes them down from the inside out. A remote reader
 * is just a filled-in discovery sample that the test hands to the writer's matching call. Given
 * the port of a UdpReceiver, such a reader draws the writer's datagrams to a loopback socket,
 * where the tests can read their fields. Log output is gathered under a mutex, as it may come from
 * other threads.
 */
#pragma once
// A participant with a publisher and the test topics, writers made on it,
// synthetic remote readers as discovery would give them, and a plain UDP
// receiver on 127.0.0.1.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "DataWriterImpl.h"
#include "DiscoveredReaderData.h"
#include "DomainParticipantOperations.h"
#include "FactorySupport.h"
#include "LoopbackPorts.h"
#include "PublisherImpl.h"
#include "QNDDSEntitySeams.h"
#include "QNLog.h"
#include "RemoteReaderList.h"
#include "SampleManager.h"
#include "TestTypePlugin.h"
#include "TopicImpl.h"

namespace dwtest {

struct UdpReceiver {
    int fd = -1;
    QN_UINT32 port = 0;
    UdpReceiver()
    {
        fd = socket(AF_INET, SOCK_DGRAM, 0);
        int big = 4 << 20;
        // Asks for 4 MiB, so a burst sent before the test starts reading can wait in the socket.
        // The system may grant less.
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &big, sizeof(big));
        port = omktest::BindLoopback(fd);
    }
    ~UdpReceiver() { close(fd); }
    // The next datagram, or empty when none came within the limit.
    std::vector<QN_UINT8> next(int ms = 2000)
    {
        pollfd p = {fd, POLLIN, 0};
        // A timeout and a poll error both come back as an empty datagram.
        if (poll(&p, 1, ms) <= 0) return {};
        // Larger than any UDP payload over IPv4, which ends at 65507 bytes, so no datagram is cut
        // off.
        std::vector<QN_UINT8> buf(70000);
        ssize_t n = recv(fd, buf.data(), buf.size(), 0);
        // A failed recv returns -1 and ends up as an empty vector too.
        buf.resize(n > 0 ? (size_t)n : 0);
        return buf;
    }
};

// Owns the discovery sample and destroys it once, which is why copying is ruled out.
struct Reader {
    DiscoveredReaderData* rd = nullptr;
    GUID_t guid{};
    Reader() = default;
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    ~Reader()
    {
        if (rd != nullptr) DiscoveredReaderDataDestroySample(nullptr, rd, nullptr);
    }
};

// A remote reader of participant `host` with entity key `key`; port 0: no locators of its own.
inline void MakeReader(Reader& r, QN_UINT32 host, QN_UINT8 key, DDS_ReliabilityQosPolicyKind rel,
                       DDS_DurabilityQosPolicyKind dur, QN_UINT32 port = 0)
{
    // Meant to be called once for each Reader, since a sample already held would not be released
    // here.
    r.rd = DiscoveredReaderDataCreateSample(nullptr, false, nullptr);
    // Starts from all zeroes, so GUIDs made from the same host and key compare equal byte for
    // byte.
    r.guid = GUID_t{};
    r.guid.m_prefix.m_hostId = host;
    r.guid.m_entityId.entityKey[2] = key;
    r.guid.m_entityId.entityKind = 0x07;
    r.rd->m_rtpsReaderInfo.m_remoteGUID = r.guid;
    r.rd->m_dcpsSubData.reliability.kind = rel;
    r.rd->m_dcpsSubData.durability.kind = dur;
    if (port != 0) {
        // An IPv4 address sits in the last four of the locator's 16 bytes.
        const QN_UINT8 addr[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 127, 0, 0, 1};
        LocatorListInsert(&r.rd->m_rtpsReaderInfo.m_unicastLocatorList, 1, port, addr);
        r.rd->m_rtpsReaderInfo.m_readerSpecificLocators = true;
    }
}

// A DDS_Bytes sample of n bytes 0x5A.
struct BytesSample {
    DDS_Bytes b;
    explicit BytesSample(size_t n)
    {
        std::vector<QN_UINT8> v(n, 0x5A);
        DDS_OctetSeq_from_array(&b.value, v.data(), (DDS_ULong)n);
    }
    ~BytesSample() { DDS_OctetSeq_finalize(&b.value); }
    BytesSample(const BytesSample&) = delete;
    BytesSample& operator=(const BytesSample&) = delete;
};

// An ACKNACK of reader r to writer dw that acknowledges everything below base and asks for nothing.
inline AckNack AckNackBelow(const Reader& r, const DataWriterImpl* dw, QN_UINT32 base, QN_UINT32 count)
{
    AckNack a;
    AckNackInitial(&a, 1, 1);
    a.m_readerId = r.guid.m_entityId;
    a.m_writerId = dw->guid.m_entityId;
    // The base is the first number not acknowledged: with base 5, samples 1 to 4 are confirmed.
    // The high half stays 0, so only 32-bit numbers can be expressed.
    a.m_readerSNState.m_base = {0, base};
    a.m_readerSNState.m_numBits = 0;
    memset(a.m_readerSNState.m_bitMap, 0, sizeof(a.m_readerSNState.m_bitMap));
    // RTPS readers raise this count with each new ACKNACK so that a repeated one can be told
    // apart. The caller has to do the same.
    a.m_count = count;
    return a;
}

// Little-endian fields of a received datagram.
inline QN_UINT32 U16(const std::vector<QN_UINT8>& b, size_t at)
{
    // Low byte first: 0x34, 0x12 gives 0x1234. The index is not checked, so the caller has to know
    // that the datagram is long enough.
    return (QN_UINT32)b[at] | ((QN_UINT32)b[at + 1] << 8);
}

inline QN_UINT32 U32(const std::vector<QN_UINT8>& b, size_t at)
{
    return U16(b, at) | (U16(b, at + 2) << 16);
}

// Collects what the logger says while it is alive.
struct LogCapture {
    QNLogCallback cb = {};
    std::mutex m;
    std::string text;
    bool listening = false;
    LogCapture()
    {
        // The callback is a plain function pointer and cannot capture, so the object travels along
        // as the callback parameter. The logger gets the address of cb, hence no copies of this
        // type.
        cb.log_callback_param = this;
        cb.log_output_callback = [](DDS_LogType, const char*, unsigned, const char*, const char*, const char*, unsigned,
                                    const char* content, void* self) {
            LogCapture* c = static_cast<LogCapture*>(self);
            std::lock_guard<std::mutex> lock(c->m);
            c->text += content;
            return 0;
        };
        // A negative result means that the listener was not registered, and then stop() must not
        // remove it.
        listening = QNLogSetListener(&cb) >= 0;
    }
    ~LogCapture() { stop(); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    // May be called more than once: the flag makes the destructor's call do nothing after an
    // explicit one.
    void stop()
    {
        if (listening) QNLogRemoveListener(&cb);
        listening = false;
    }
    std::string said()
    {
        // Returns a copy made under the lock, as a logging thread may still be appending.
        std::lock_guard<std::mutex> lock(m);
        return text;
    }
};

// A publisher whose writers change coherently per topic.
inline PublisherImpl* CoherentPublisher(DomainParticipantImpl* dp)
{
    DDS_PublisherQos pq;
    DDS_DefaultPublisherQosInitial(&pq);
    pq.presentation.coherent_access = true;
    pq.presentation.access_scope = DDS_TOPIC_PRESENTATION_QOS;
    PublisherImpl* p = DomainParticipantCreatePublisher(dp, &pq, nullptr, 0);
    DDS_PublisherQosDestroy(&pq);
    return p;
}

// What a writer asks of the zero-copy type: its name, size and key.
inline QNDDSTypePlugin ZeroCopyPlugin()
{
    // The callbacks not set below stay null, so the plugin serves only for what a writer asks of
    // the type.
    QNDDSTypePlugin p = {};
    p.m_getMaxSizeFunc = [](const void* ts) { return DDS_ZeroCopyBytesGetSerializedSampleMaxSize(ts); };
    p.m_hasKeyFunc = [](const void* ts) { return DDS_ZeroCopyBytesHasKey(ts); };
    p.m_typecodeFunc = [](const void* ts) { return DDS_ZeroCopyBytesGetInnerTypeCode(ts); };
    return p;
}

struct Fixture : ::testing::Test {
    DomainParticipantFactoryImpl* f = nullptr;
    DomainParticipantImpl* dp = nullptr;
    PublisherImpl* pub = nullptr;
    TopicImpl* bytesTopic = nullptr;
    TopicImpl* keyedTopic = nullptr;
    QN_UINT32 domain = 70;

    void SetUp() override
    {
        f = omktest::StartQuietFactory("datawriter");
        ASSERT_NE(nullptr, f);
        // Uses the domain as it stands now, so a derived fixture has to change it before calling
        // this SetUp.
        dp = DomainParticipantFactoryCreateParticipant(f, domain, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
        ASSERT_NE(nullptr, dp);
        ASSERT_EQ(DDS_RETCODE_OK, omktest::RegisterTestTypes(dp));
        pub = DomainParticipantCreatePublisher(dp, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, 0);
        ASSERT_NE(nullptr, pub);
        bytesTopic = DomainParticipantCreateTopic(dp, "bytes", "DDS_Bytes", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
        keyedTopic = DomainParticipantCreateTopic(dp, "keyed", "DDS_KeyedString", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
        ASSERT_NE(nullptr, bytesTopic);
        ASSERT_NE(nullptr, keyedTopic);
    }
    void TearDown() override
    {
        // The order matters: DDS refuses to delete a participant that still contains entities. The
        // checks do not abort, so the later steps run even if one fails.
        EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantDeleteContainedEntities(dp));
        EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryDeleteParticipant(f, dp));
        EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryFinalizeInstance());
    }
    DataWriterImpl* make(TopicImpl* topic, const std::function<void(DDS_DataWriterQos&)>& tune = nullptr,
                         PublisherImpl* on = nullptr)
    {
        DDS_DataWriterQos q;
        DDS_DefaultDataWriterQosInitial(&q);
        // Runs on the default QoS, so a test states only what it changes.
        if (tune) tune(q);
        // A failed creation is passed on as null, which the caller has to check.
        DataWriterImpl* dw = PublisherCreateDataWriter(on != nullptr ? on : pub, topic, &q, nullptr, 0);
        DDS_DataWriterQosDestroy(&q);
        return dw;
    }
};

}  // namespace dwtest
