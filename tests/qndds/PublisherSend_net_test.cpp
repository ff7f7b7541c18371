// The publisher's send walk over real UDP sockets on 127.0.0.1, record
// creation, and the asynchronous send thread.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "DataWriterImpl.h"
#include "DomainParticipantOperations.h"
#include "FactorySupport.h"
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
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, (sockaddr*)&a, sizeof(a));
        socklen_t len = sizeof(a);
        getsockname(fd, (sockaddr*)&a, &len);
        port = ntohs(a.sin_port);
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

struct SendFixture : ::testing::Test {
    DomainParticipantFactoryImpl* f = nullptr;
    DomainParticipantImpl* dp = nullptr;
    PublisherImpl* pub = nullptr;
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

    // A TCP peer that is not there: refused (no record) or still connecting (kept, reconnecting).
    Locator_t tcp = second.locator();
    tcp.kind = 8;
    PublisherSendInfo t = PublisherCreateSendInfo(pub, &tcp, true, nullptr, 0, 0, nullptr);
    EXPECT_TRUE((t.type == 0 && t.err != QNNET_SUCCEED) || (t.err == QNNET_SUCCEED && t.reconnecting));
    if (t.type != 0) list.push_back(t);

    DataWriterImpl owner = {};
    owner.factory = pub;
    PublisherDestroySendInfos(&owner, &list);
}

TEST_F(SendFixture, AsynchronousWritesGoThroughTheOneSendThread)
{
    ASSERT_EQ(DDS_RETCODE_OK, omktest::RegisterTestTypes(dp));
    TopicImpl* topic = DomainParticipantCreateTopic(dp, "async", "DDS_Bytes", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, topic);
    DDS_DataWriterQos q;
    DDS_DefaultDataWriterQosInitial(&q);
    q.publish_mode.kind = DDS_ASYNCHRONOUS_PUBLISH_MODE_QOS;
    DataWriterImpl* dw = PublisherCreateDataWriter(pub, topic, &q, nullptr, 0);
    DDS_DataWriterQosDestroy(&q);
    ASSERT_NE(nullptr, dw);
    PublisherInfoDataWriterEnable(pub, dw);
    ASSERT_NE(nullptr, pub->asyncSendThread);

    Receiver rx;
    Locator_t l = rx.locator();
    PublisherSendInfoList* list = new PublisherSendInfoList();
    list->push_back(PublisherCreateSendInfo(pub, &l, false, nullptr, 0, 0, nullptr));
    char a[] = "one", b[] = "two";
    QNNetBuf ba = {a, 3}, bb = {b, 3};
    QN_UINT32 valid = 0;
    EXPECT_EQ(0, PublisherSend(pub, dw, SENDDATA_DATA, &ba, 1, 0, list, valid, true, 1, nullptr));
    EXPECT_EQ(0, PublisherSend(pub, dw, SENDDATA_DATA, &bb, 1, 0, list, valid, true, 2, nullptr));
    EXPECT_EQ("one", rx.next());
    EXPECT_EQ("two", rx.next());
    // The records are released by the thread behind the jobs queued before.
    PublisherDestroySendInfos(dw, list);
    delete list;
}

}  // namespace
