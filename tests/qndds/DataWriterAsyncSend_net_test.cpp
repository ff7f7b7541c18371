// A writer in asynchronous publish mode hands its messages to the
// publisher's send thread. Here that thread is held inside a send (QNNetSend
// is wrapped at link time) while the writer, its publisher or the message's
// instance goes: the held message's bytes stay as they were, and the writer
// is freed only once the thread is done with it (run under AddressSanitizer
// and ThreadSanitizer).
#include "DataWriterTestSupport.h"

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "DiscoveryDomains.h"
#include "HeldSend.h"
#include "HeldTimer.h"
#include "TestSupport.h"

extern "C" QNNetECode __real_QNNetSend(QNNetLocator* loc, const QNNetBuf* buffers, QN_UINT32 count,
                                       const QNNetSocksAddr* addr, QN_UINT32 option);

namespace {

// The first send to this port (host order; 0 none) is held (g_hold).
std::atomic<QN_UINT32> g_holdPort{0};
omktest::HeldSend g_hold;

}  // namespace

extern "C" QNNetECode __wrap_QNNetSend(QNNetLocator* loc, const QNNetBuf* buffers, QN_UINT32 count,
                                       const QNNetSocksAddr* addr, QN_UINT32 option)
{
    const QN_UINT32 port = g_holdPort.load();
    if (port == 0 || addr == nullptr || ntohs((uint16_t)addr->port) != port || !g_hold.claim()) {
        return __real_QNNetSend(loc, buffers, count, addr, option);
    }
    return g_hold.hold(buffers, count, [&] { return __real_QNNetSend(loc, buffers, count, addr, option); });
}

namespace {

using namespace dwtest;

struct AsyncSend : Fixture {
    UdpReceiver rx;
    Reader reader;
    PublisherImpl* p = nullptr;
    DataWriterImpl* w = nullptr;
    void SetUp() override
    {
        domain = omktest::kDomainAsyncSends;
        g_holdPort = 0;
        g_hold.reset();
        Fixture::SetUp();
        MakeReader(reader, 0x0A0B0C41, 1, DDS_BEST_EFFORT_RELIABILITY_QOS, DDS_VOLATILE_DURABILITY_QOS, rx.port);
        p = DomainParticipantCreatePublisher(dp, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, 0);
        ASSERT_NE(nullptr, p);
        w = make(keyedTopic, [](DDS_DataWriterQos& q) {
            q.reliability.kind = DDS_BEST_EFFORT_RELIABILITY_QOS;
            q.publish_mode.kind = DDS_ASYNCHRONOUS_PUBLISH_MODE_QOS;
            q.history.depth = 10;  // a new sample of the instance does not wait for the held one
        }, p);
        ASSERT_NE(nullptr, w);
        ASSERT_NE(nullptr, p->asyncSendThread);
        ASSERT_EQ(0, DataWriterMatchReader(w, &reader.guid, reader.rd));
    }
    void TearDown() override
    {
        g_hold.release();
        g_holdPort = 0;
        Fixture::TearDown();
    }
    // A sample of the instance "held".
    static DDS_KeyedString held(const char* value)
    {
        DDS_KeyedString k;
        k.key = (DDS_Char*)"held";
        k.value = (DDS_Char*)value;
        return k;
    }
    // One sample of the instance arrives, then the writer's next message
    // stays in the send thread.
    void writtenThenHold()
    {
        const DDS_KeyedString k = held("value");
        ASSERT_EQ(DDS_RETCODE_OK, DataWriterWrite(w, &k, &DDS_HANDLE_NIL_NATIVE));
        ASSERT_FALSE(rx.next().empty());
        g_holdPort = rx.port;
    }
    void letGo()
    {
        g_hold.release();
        ASSERT_TRUE(omktest::waitUntil([] { return g_hold.done.load() > 0; }));
    }
};

// Whether the publisher is deleted too while the thread still holds the job.
struct Deletion {
    bool publisherToo;
    const char* name;
};

void PrintTo(const Deletion& d, std::ostream* os) { *os << d.name; }

struct HeldPastTheDeletion : AsyncSend, ::testing::WithParamInterface<Deletion> {};

INSTANTIATE_TEST_SUITE_P(Deletions, HeldPastTheDeletion,
                         ::testing::Values(Deletion{false, "Writer"}, Deletion{true, "WriterThenPublisher"}),
                         [](const ::testing::TestParamInfo<Deletion>& i) { return std::string(i.param.name); });

// The job stays in the send thread for longer than a second after the
// writer's deletion: the writer's record waits for it (saying so once), and
// a publisher's deletion meanwhile waits for its thread to end.
TEST_P(HeldPastTheDeletion, TheWriterIsFreedOnlyAfterItsJob)
{
    ASSERT_NO_FATAL_FAILURE(writtenThenHold());
    const DDS_KeyedString k = held("second");
    ASSERT_EQ(DDS_RETCODE_OK, DataWriterWrite(w, &k, &DDS_HANDLE_NIL_NATIVE));
    ASSERT_TRUE(omktest::waitUntil([] { return g_hold.held.load() > 0; }));

    LogCapture log;
    ASSERT_EQ(DDS_RETCODE_OK, PublisherDeleteDataWriter(p, w));
    const bool waited = omktest::waitUntil(
        [&] { return log.said().find("asynchronous send jobs after a second") != std::string::npos; },
        std::chrono::milliseconds(5000));
    EXPECT_TRUE(waited);
    EXPECT_NE(nullptr, DataWriterLivePublisher(w));
    std::future<bool> gone;
    if (GetParam().publisherToo) {
        gone = std::async(std::launch::async, [&] { return DomainParticipantDeletePublisher(dp, p) == DDS_RETCODE_OK; });
        // It joins the send thread, which is still in the held send.
        EXPECT_EQ(std::future_status::timeout, gone.wait_for(std::chrono::milliseconds(200)));
    }
    ASSERT_NO_FATAL_FAILURE(letGo());
    if (GetParam().publisherToo) {
        EXPECT_TRUE(gone.get());
    } else {
        EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantDeletePublisher(dp, p));
    }
    EXPECT_TRUE(omktest::waitUntil([&] { return DataWriterLivePublisher(w) == nullptr; }));
    EXPECT_FALSE(g_hold.changed.load());
    // Said once, however many times the deletion waited.
    const std::string said = log.said();
    EXPECT_EQ(said.find("asynchronous send jobs"), said.rfind("asynchronous send jobs"));
}

// A dispose held in the send thread while its instance is unregistered and
// then its writer deleted (which purges the instance): the held message
// keeps the instance's key hash and dispose status it was made with.
TEST_F(AsyncSend, AHeldDisposeKeepsItsInstanceBytes)
{
    ASSERT_NO_FATAL_FAILURE(writtenThenHold());
    const DDS_KeyedString k = held("");
    ASSERT_EQ(DDS_RETCODE_OK, DataWriterDispose(w, &k, &DDS_HANDLE_NIL_NATIVE));
    ASSERT_TRUE(omktest::waitUntil([] { return g_hold.held.load() > 0; }));
    EXPECT_EQ(DDS_RETCODE_OK, DataWriterUnregisterInstance(w, &k, &DDS_HANDLE_NIL_NATIVE));
    ASSERT_EQ(DDS_RETCODE_OK, PublisherDeleteDataWriter(p, w));
    ASSERT_NO_FATAL_FAILURE(letGo());
    EXPECT_FALSE(g_hold.changed.load());
    // The dispose, then the unregistration, arrive with their own status.
    std::vector<QN_UINT8> dispose = rx.next();
    std::vector<QN_UINT8> unregister = rx.next();
    auto status = [](const std::vector<QN_UINT8>& b) {
        // The key-hash parameter (id 0x0070, 16 bytes), then the status
        // info (id 0x0071, 4 bytes) with the status in its last byte.
        for (size_t i = 0; i + 28 <= b.size(); ++i) {
            if (U16(b, i) == 0x0070 && U16(b, i + 2) == 16 && U16(b, i + 20) == 0x0071 && U16(b, i + 22) == 4) {
                return (int)b[i + 27];
            }
        }
        return -1;
    };
    EXPECT_EQ(1, status(dispose));
    EXPECT_EQ(3, status(unregister));
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantDeletePublisher(dp, p));
    EXPECT_TRUE(omktest::waitUntil([&] { return DataWriterLivePublisher(w) == nullptr; }));
}

// A deleted writer no longer holds its topic: the topic may go while the
// writer's record still waits for its job (as on a starved machine), and
// nothing of the writer reads the freed topic afterwards: not its deferred
// clean-up, nor its log lines.
TEST_F(AsyncSend, ATopicDeletedWhileItsWriterWaitsForItsJobIsNotReadAgain)
{
    TopicImpl* t = DomainParticipantCreateTopic(dp, "short-lived", "DDS_Bytes", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, t);
    DataWriterImpl* v = make(t, [](DDS_DataWriterQos& q) {
        q.reliability.kind = DDS_BEST_EFFORT_RELIABILITY_QOS;
        q.publish_mode.kind = DDS_ASYNCHRONOUS_PUBLISH_MODE_QOS;
    }, p);
    ASSERT_NE(nullptr, v);
    ASSERT_EQ(0, DataWriterMatchReader(v, &reader.guid, reader.rd));
    g_holdPort = rx.port;
    BytesSample s(64);
    ASSERT_EQ(DDS_RETCODE_OK, DataWriterWrite(v, &s.b, &DDS_HANDLE_NIL_NATIVE));
    ASSERT_TRUE(omktest::waitUntil([] { return g_hold.held.load() > 0; }));
    ASSERT_EQ(DDS_RETCODE_OK, PublisherDeleteDataWriter(p, v));
    ASSERT_EQ(DDS_RETCODE_OK, DomainParticipantDeleteTopic(dp, t));
    {
        // The topic's record is freed by an event of the participant's timer.
        omktest::TimerMark mark(dp->m_timer, 100);
        ASSERT_TRUE(mark.passed.waitOpen());
    }
    ASSERT_NO_FATAL_FAILURE(letGo());
    // Frees the writer's record now if its own event has not yet.
    EXPECT_EQ(DDS_RETCODE_OK, PublisherDeleteDataWriter(p, w));
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantDeletePublisher(dp, p));
}

}  // namespace
