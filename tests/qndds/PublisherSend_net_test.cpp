// The publisher's send walk over real UDP sockets on 127.0.0.1, record
// creation, and the asynchronous send thread.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "DataWriterImpl.h"
#include "DomainParticipantOperations.h"
#include "FactorySupport.h"
#include "LoopbackPorts.h"
#include "QNLog.h"
#include "QNNetRecvThread.h"
#include "TestSupport.h"
#include "TestTypePlugin.h"
#include "TopicImpl.h"

namespace {

// A plain UDP receiver on 127.0.0.1.
struct Receiver {
    int fd = -1;
    QN_UINT32 port = 0;
    Receiver()
    {
        fd = socket(AF_INET, SOCK_DGRAM, 0);
        port = omktest::BindLoopback(fd);
    }
    ~Receiver() { close(fd); }
    // The next datagram's text, or "" when none came within the limit.
    std::string next(int ms = 2000)
    {
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0) return "";
        char buf[256];
        ssize_t n = recv(fd, buf, sizeof(buf), 0);
        return n > 0 ? std::string(buf, (size_t)n) : "";
    }
    Locator_t locator() const
    {
        Locator_t l = {};
        l.kind = 1;
        l.port = port;
        l.address[12] = 127;
        l.address[15] = 1;
        return l;
    }
};

// A TCP listener on 127.0.0.1 and the one connection it accepts.
struct TcpPeer {
    int listenFd = -1, conn = -1;
    QN_UINT32 port = 0;
    TcpPeer()
    {
        listenFd = socket(AF_INET, SOCK_STREAM, 0);
        port = omktest::BindLoopback(listenFd);
        listen(listenFd, 1);
    }
    ~TcpPeer()
    {
        if (conn >= 0) close(conn);
        close(listenFd);
    }
    bool accept(int ms = 2000)
    {
        pollfd p = {listenFd, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0) return false;
        conn = ::accept(listenFd, nullptr, nullptr);
        return conn >= 0;
    }
    // Exactly n bytes, or what came before the limit.
    std::string read(size_t n, int ms = 2000)
    {
        std::string out;
        while (out.size() < n) {
            pollfd p = {conn, POLLIN, 0};
            if (poll(&p, 1, ms) <= 0) break;
            char buf[256];
            ssize_t r = recv(conn, buf, std::min(sizeof(buf), n - out.size()), 0);
            if (r <= 0) break;
            out.append(buf, (size_t)r);
        }
        return out;
    }
    Locator_t locator() const
    {
        Locator_t l = {};
        l.kind = 8;
        l.port = port;
        l.address[12] = 127;
        l.address[15] = 1;
        return l;
    }
};

// What the logger hands its listeners at one level, while it lives.
class Warnings {
public:
    explicit Warnings(DDS_LogType level) : m_level(level)
    {
        m_cb = {nullptr, &Warnings::out, nullptr, this};
        QNLogSetListener(&m_cb);
    }
    ~Warnings() { QNLogRemoveListener(&m_cb); }
    int count(const std::string& needle)
    {
        std::lock_guard<std::mutex> l(m_lock);
        int n = 0;
        for (const std::string& t : m_texts) n += t.find(needle) != std::string::npos ? 1 : 0;
        return n;
    }

private:
    static int out(DDS_LogType type, const char*, unsigned, const char*, const char*, const char*, unsigned,
                   const char* content, void* param)
    {
        Warnings* self = static_cast<Warnings*>(param);
        if (type == self->m_level && content != nullptr) {
            std::lock_guard<std::mutex> l(self->m_lock);
            self->m_texts.push_back(content);
        }
        return 0;
    }
    DDS_LogType m_level;
    QNLogCallback m_cb;
    std::mutex m_lock;
    std::vector<std::string> m_texts;
};

// The frame a TCP record puts on the stream: the payload length, then the payload.
std::string tcpFrame(const std::string& payload)
{
    QN_UINT32 n = (QN_UINT32)payload.size();
    return std::string((const char*)&n, sizeof(n)) + payload;
}

struct SendFixture : ::testing::Test {
    DomainParticipantFactoryImpl* f = nullptr;
    DomainParticipantImpl* dp = nullptr;
    PublisherImpl* pub = nullptr;
    // What a queued job reads outlives the test body: the send thread ends in TearDown.
    std::unique_ptr<PublisherSendInfoList> jobRecords;
    char one[4] = "one", two[4] = "two";
    QNNetBuf jobBufs[2] = {{one, 3}, {two, 3}};
    void SetUp() override
    {
        f = omktest::StartQuietFactory("sendpath");
        ASSERT_NE(nullptr, f);
        dp = DomainParticipantFactoryCreateParticipant(f, 40, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
        ASSERT_NE(nullptr, dp);
        pub = DomainParticipantCreatePublisher(dp, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, 0);
        ASSERT_NE(nullptr, pub);
        ASSERT_EQ(ENABLED, pub->entity.m_enabled);
    }
    void TearDown() override
    {
        EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantDeleteContainedEntities(dp));
        EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryDeleteParticipant(f, dp));
        EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryFinalizeInstance());
    }
    // An enabled writer of asynchronous publishing on a topic of its own; the
    // publisher's send thread runs then.
    DataWriterImpl* asyncWriter(const char* topicName)
    {
        if (omktest::RegisterTestTypes(dp) != DDS_RETCODE_OK) return nullptr;
        TopicImpl* topic = DomainParticipantCreateTopic(dp, topicName, "DDS_Bytes", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
        if (topic == nullptr) return nullptr;
        DDS_DataWriterQos q;
        DDS_DefaultDataWriterQosInitial(&q);
        q.publish_mode.kind = DDS_ASYNCHRONOUS_PUBLISH_MODE_QOS;
        DataWriterImpl* dw = PublisherCreateDataWriter(pub, topic, &q, nullptr, 0);
        DDS_DataWriterQosDestroy(&q);
        if (dw == nullptr) return nullptr;
        PublisherInfoDataWriterEnable(pub, dw);
        return pub->asyncSendThread != nullptr ? dw : nullptr;
    }
    // A TCP record is made unconnected; its connection is made on the
    // participant's timer thread, once the record lies where it stays.
    bool connected(PublisherSendInfo& r)
    {
        QNThreadMutexAcquire(&pub->pubRscLock);
        const bool started = PublisherStartConnect(&r);
        QNThreadMutexRelease(&pub->pubRscLock);
        return started && omktest::waitUntil(
                              [&] {
                                  QNThreadMutexAcquire(&pub->pubRscLock);
                                  const bool done = !r.reconnecting;
                                  QNThreadMutexRelease(&pub->pubRscLock);
                                  return done;
                              },
                              std::chrono::seconds(10));
    }
};

TEST_F(SendFixture, WalkMovesToTheRecordThatDelivered)
{
    Receiver second, third;
    PublisherSendInfoList list;
    Locator_t bad = {};
    bad.kind = 2; // not a kind the publisher makes records for
    PublisherSendInfo unusable = PublisherCreateSendInfo(pub, &bad, false, nullptr, 0, 0, nullptr);
    EXPECT_EQ(0u, unusable.type);
    EXPECT_EQ(QNNET_ENOTINIT, unusable.err);
    list.push_back(unusable);
    Locator_t l2 = second.locator(), l3 = third.locator();
    PublisherSendInfo r2 = PublisherCreateSendInfo(pub, &l2, false, nullptr, 0, 0, nullptr);
    PublisherSendInfo r3 = PublisherCreateSendInfo(pub, &l3, false, nullptr, 0, 0, nullptr);
    ASSERT_EQ(QNNET_SUCCEED, r2.err);
    EXPECT_EQ(1u, r2.type);
    EXPECT_EQ(pub->sendLocators[0], r2.locator); // immediate UDP sends share one socket
    list.push_back(r2);
    list.push_back(r3);

    char text[] = "first";
    QNNetBuf buf = {text, 5};
    QN_UINT32 valid = 0;
    EXPECT_EQ(-3, PublisherSend(pub, nullptr, SENDDATA_DATA, &buf, 1, 0, &list, valid, false, 0, nullptr));
    EXPECT_EQ("first", second.next());
    EXPECT_EQ("", third.next(50));
    EXPECT_EQ(1u, valid);
    EXPECT_EQ(1u, list[0].errCount);
    EXPECT_EQ(QNNET_EADDRTYPE, list[0].err);
    EXPECT_TRUE(list[1].hasSendSucc);

    // The next message starts at the good record: no failure this time.
    char text2[] = "second";
    QNNetBuf buf2 = {text2, 6};
    EXPECT_EQ(0, PublisherSend(pub, nullptr, SENDDATA_HB, &buf2, 1, 0, &list, valid, false, 0, nullptr));
    EXPECT_EQ("second", second.next());
    EXPECT_EQ(1u, list[0].errCount);

    PublisherSendInfoList empty;
    EXPECT_EQ(0, PublisherSend(pub, nullptr, SENDDATA_DATA, &buf, 1, 0, &empty, valid, false, 0, nullptr));

    // A TCP peer, there or not: kept, reconnecting, and nothing connected yet.
    Locator_t tcp = second.locator();
    tcp.kind = 8;
    PublisherSendInfo t = PublisherCreateSendInfo(pub, &tcp, true, nullptr, 0, 0, nullptr);
    EXPECT_TRUE(t.err == QNNET_SUCCEED && t.reconnecting && t.reconnEvent == nullptr);
    list.push_back(t);

    DataWriterImpl owner = {};
    owner.factory = pub;
    PublisherDestroySendInfos(&owner, &list);
}

TEST_F(SendFixture, AsynchronousWritesGoThroughTheOneSendThread)
{
    DataWriterImpl* dw = asyncWriter("async");
    ASSERT_NE(nullptr, dw);

    Receiver rx;
    Locator_t l = rx.locator();
    jobRecords.reset(new PublisherSendInfoList());
    PublisherSendInfoList* list = jobRecords.get();
    list->push_back(PublisherCreateSendInfo(pub, &l, false, nullptr, 0, 0, nullptr));
    QN_UINT32 valid = 0;
    EXPECT_EQ(0, PublisherSend(pub, dw, SENDDATA_DATA, &jobBufs[0], 1, 0, list, valid, true, 1, nullptr));
    EXPECT_EQ(0, PublisherSend(pub, dw, SENDDATA_DATA, &jobBufs[1], 1, 0, list, valid, true, 2, nullptr));
    EXPECT_EQ("one", rx.next());
    EXPECT_EQ("two", rx.next());
    // The records are released by the thread behind the jobs queued before.
    PublisherDestroySendInfos(dw, list);
}

TEST_F(SendFixture, TcpRecordCarriesTheFrameAndAReconnectingOneIsPassedOver)
{
    TcpPeer peer;
    Receiver udp;
    Locator_t tl = peer.locator(), ul = udp.locator();
    PublisherSendInfoList list;
    list.push_back(PublisherCreateSendInfo(pub, &tl, true, nullptr, 0, 0, nullptr));
    list.push_back(PublisherCreateSendInfo(pub, &ul, false, nullptr, 0, 0, nullptr));
    PublisherSendInfo& tcp = list[0];
    ASSERT_EQ(QNNET_SUCCEED, tcp.err);
    ASSERT_EQ(1u, tcp.type);
    ASSERT_TRUE(tcp.reconnecting);
    ASSERT_TRUE(connected(tcp));
    ASSERT_NE(nullptr, tcp.locator);
    EXPECT_EQ(&tcp.locator->addr, tcp.addr) << "a TCP record's address lies in its own locator";
    EXPECT_FALSE(PublisherContainsLocator(pub, tcp.locator));
    ASSERT_TRUE(peer.accept());

    struct Step {
        const char* payload;
        bool tcpReconnecting;
        QN_INT32 result;
        const char* overTcp;
        const char* overUdp;
        QN_UINT32 validAfter;
        QN_UINT32 tcpErrCount;
        int reorderings;
    } steps[] = {
        {"abc", false, 0, "abc", "", 0, 0, 0},
        // The writer's reconnection marks the record: the walk records the refusal and moves on.
        {"defg", true, -3, "", "defg", 1, 1, 1},
        // The next message starts at the record that delivered.
        {"hi", true, 0, "", "hi", 1, 1, 1},
    };
    Warnings warnings(QNLOG_WARNING);
    QN_UINT32 valid = 0;
    for (const Step& st : steps) {
        list[0].reconnecting = st.tcpReconnecting;
        std::string text = st.payload;
        QNNetBuf buf = {&text[0], (QN_UINT32)text.size()};
        EXPECT_EQ(st.result, PublisherSend(pub, nullptr, SENDDATA_DATA, &buf, 1, 0, &list, valid, false, 0, nullptr))
            << st.payload;
        const std::string tcpWant = *st.overTcp != '\0' ? tcpFrame(st.overTcp) : "";
        EXPECT_EQ(tcpWant, peer.read(tcpWant.empty() ? 1 : tcpWant.size(), tcpWant.empty() ? 50 : 2000)) << st.payload;
        EXPECT_EQ(st.overUdp, udp.next(*st.overUdp != '\0' ? 2000 : 50)) << st.payload;
        EXPECT_EQ(st.validAfter, valid) << st.payload;
        EXPECT_EQ(st.tcpErrCount, list[0].errCount) << st.payload;
        EXPECT_EQ(st.reorderings, warnings.count("Reordering send info, moving [1] send info")) << st.payload;
    }
    EXPECT_EQ(QNNET_ERECONNECTING, list[0].err);
    EXPECT_TRUE(list[1].hasSendSucc);

    DataWriterImpl owner = {};
    owner.factory = pub;
    PublisherDestroySendInfos(&owner, &list);
}

TEST_F(SendFixture, SendThreadSkipsAReconnectingRecordWithoutTouchingIt)
{
    DataWriterImpl* dw = asyncWriter("async-tcp");
    ASSERT_NE(nullptr, dw);

    TcpPeer peer;
    Receiver udp;
    Locator_t tl = peer.locator(), ul = udp.locator();
    PublisherSendInfoList* list = new PublisherSendInfoList();
    list->push_back(PublisherCreateSendInfo(pub, &tl, true, nullptr, 0, 0, nullptr));
    list->push_back(PublisherCreateSendInfo(pub, &ul, false, nullptr, 0, 0, nullptr));
    ASSERT_EQ(QNNET_SUCCEED, (*list)[0].err);
    ASSERT_TRUE(connected((*list)[0]));
    ASSERT_TRUE(peer.accept());

    // Over TCP first while the record is usable; then, marked reconnecting, the thread passes it over.
    char a[] = "tcp", b[] = "udp";
    QNNetBuf ba = {a, 3}, bb = {b, 3};
    QN_UINT32 valid = 0;
    EXPECT_EQ(0, PublisherSend(pub, dw, SENDDATA_DATA, &ba, 1, 0, list, valid, false, 1, nullptr));
    EXPECT_EQ(tcpFrame("tcp"), peer.read(7));
    (*list)[0].reconnecting = true;
    EXPECT_EQ(0, PublisherSend(pub, dw, SENDDATA_HB, &bb, 1, 0, list, valid, false, 2, nullptr));
    EXPECT_EQ("udp", udp.next());
    EXPECT_EQ(0u, (*list)[0].errCount);
    EXPECT_EQ(QNNET_SUCCEED, (*list)[0].err);
    EXPECT_EQ(0u, valid) << "queued sends leave the valid index alone";
    EXPECT_EQ("", peer.read(1, 50));
    // Released by the thread behind the jobs queued before: its TCP connection closes then.
    PublisherDestroySendInfos(dw, list);
    delete list;
    pollfd p = {peer.conn, POLLIN, 0};
    ASSERT_EQ(1, poll(&p, 1, 2000));
    char c;
    EXPECT_EQ(0, recv(peer.conn, &c, 1, 0)) << "the peer sees the end of the stream";
}

// A TCP record reconnects while the send thread still holds jobs that copied
// it with the old connection: that connection is deleted behind them, not
// under them (the sanitizer build catches a use after free otherwise).
TEST_F(SendFixture, AReconnectionDeletesTheOldConnectionOnlyBehindTheJobsStillUsingIt)
{
    DataWriterImpl* dw = asyncWriter("async-reconnect");
    ASSERT_NE(nullptr, dw);
    // The first send blocks on a peer that does not read, well within the socket's time-out.
    const QN_UINT32 savedTimeout = QNNetTCPListenThread::S_TIMEOUT_SEC.exchange(30);

    TcpPeer peer;
    Locator_t tl = peer.locator();
    PublisherSendInfoList* list = new PublisherSendInfoList();
    list->push_back(PublisherCreateSendInfo(pub, &tl, true, nullptr, 0, 0, nullptr));
    ASSERT_TRUE(connected((*list)[0]));
    ASSERT_TRUE(peer.accept());
    const int oldConn = peer.conn;
    QNNetLocator* oldLocator = (*list)[0].locator;

    std::vector<char> big(16u << 20, 'b');
    QNNetBuf blocking = {big.data(), (QN_UINT32)big.size()};
    char later[] = "later", fresh[] = "fresh";
    QNNetBuf laterBuf = {later, 5}, freshBuf = {fresh, 5};
    QN_UINT32 valid = 0;
    ASSERT_EQ(0, PublisherSend(pub, dw, SENDDATA_DATA, &blocking, 1, 0, list, valid, false, 1, nullptr));
    ASSERT_EQ(4u, peer.read(4).size()) << "the thread is in the first send";
    ASSERT_TRUE(omktest::waitUntil([&] { return pub->asyncSendThread[0]->waiting() == 0; }));
    ASSERT_EQ(0, PublisherSend(pub, dw, SENDDATA_DATA, &laterBuf, 1, 0, list, valid, false, 1, nullptr));
    EXPECT_EQ(1u, pub->asyncSendThread[0]->waiting());

    QNThreadMutexAcquire(&pub->pubRscLock);
    (*list)[0].reconnecting = true;
    QNThreadMutexRelease(&pub->pubRscLock);
    ASSERT_TRUE(connected((*list)[0]));
    EXPECT_NE(oldLocator, (*list)[0].locator);
    // The old connection ends: the blocked send fails, and the queued job
    // tries the old connection it copied.
    close(oldConn);
    peer.conn = -1;
    ASSERT_TRUE(peer.accept());
    ASSERT_EQ(0, PublisherSend(pub, dw, SENDDATA_DATA, &freshBuf, 1, 0, list, valid, false, 1, nullptr));
    EXPECT_EQ(tcpFrame("fresh"), peer.read(9, 10000));

    PublisherDestroySendInfos(dw, list);
    delete list;
    QNNetTCPListenThread::S_TIMEOUT_SEC.store(savedTimeout);
}

TEST_F(SendFixture, NumberedDebugRecordsWhenAdmitted)
{
    Receiver rx;
    Locator_t l = rx.locator();
    DDS_InstanceHandle_t self;
    GUIDToDDS_InstanceHandle(&pub->guid, &self);
    const QNLogParam saved = g_logInfo->m_logParam;
    QNLogDebugMaskEnableRange(1820, 1840);
    QNLogDebugMaskEnableTopicName("QNDDS_PUBLISHER_TOPIC");
    QNLogDebugMaskEnableEntityId(&self);
    QNLogSetMask(saved.consoleMask, saved.fileMask | QNLOG_ADMIN_INFO, saved.distMask);
    Warnings debug(QNLOG_ADMIN_INFO);
    PublisherSendInfoList list;
    list.push_back(PublisherCreateSendInfo(pub, &l, false, nullptr, 0, 0, nullptr));
    char text[] = "dbg";
    QNNetBuf buf = {text, 3};
    QN_UINT32 valid = 0;
    EXPECT_EQ(0, PublisherSend(pub, nullptr, SENDDATA_GAP, &buf, 1, 0, &list, valid, false, 0, nullptr));
    QNLogSetMask(saved.consoleMask, saved.fileMask, saved.distMask);
    QNLogDebugMaskDisableEntityId(&self);
    QNLogDebugMaskDisableTopicName("QNDDS_PUBLISHER_TOPIC");
    QNLogDebugMaskDisableRange(1820, 1840);
    EXPECT_EQ(1, debug.count("Creating send information for locator "));
    EXPECT_EQ(1, debug.count("Publisher sending data with type 5."));
    EXPECT_EQ(1, debug.count("Publisher sending data to address "));
    EXPECT_EQ("dbg", rx.next());
    // Not admitted any more: nothing new.
    EXPECT_EQ(0, PublisherSend(pub, nullptr, SENDDATA_GAP, &buf, 1, 0, &list, valid, false, 0, nullptr));
    EXPECT_EQ(1, debug.count("Publisher sending data with type 5."));
    EXPECT_EQ("dbg", rx.next());
    DataWriterImpl owner = {};
    owner.factory = pub;
    PublisherDestroySendInfos(&owner, &list);
}

}  // namespace
