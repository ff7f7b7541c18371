// The request/reply layer's plain parts: the handle's text form and
// comparisons, the pending-request table with its number counter, and the
// payload decoding of received samples (forged compression frames included).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <iomanip>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "QNBase/QNCompress.h"
#include "QNTelecom/Message/MessageReader.h"
#include "QNTelecom/Message/TelecomClient.h"
#include "TestTimeouts.h"

namespace {

using net::CInstanceHandle;
using Clock = std::chrono::steady_clock;

CInstanceHandle counting()
{
    unsigned char b[16];
    for (int i = 0; i < 16; ++i) b[i] = static_cast<unsigned char>(i);
    return CInstanceHandle(b);
}

std::string text(const CInstanceHandle& h)
{
    std::ostringstream s;
    base::operator<<(s, h);
    return s.str();
}

TEST(InstanceHandle, TextFormGroupsTheBytes)
{
    EXPECT_EQ("(00010203,04050607,08090a0b,0c0d0e,0f)", text(counting()));
    EXPECT_EQ("(00000000,00000000,00000000,000000,00)", text(net::NULL_HANDLE));
    EXPECT_EQ("(ffffffff,ffffffff,ffffffff,ffffff,ff)", text(net::INVALID_HANDLE));
    // The stream is left in hexadecimal, its fill as it was.
    std::ostringstream s;
    base::operator<<(s, counting()) << 255 << std::setw(3) << 1;
    EXPECT_EQ("(00010203,04050607,08090a0b,0c0d0e,0f)ff  1", s.str());
}

TEST(InstanceHandle, ValidityAndComparisons)
{
    CInstanceHandle lastByte;
    lastByte.val[15] = 1;
    CInstanceHandle samePrefix = counting();
    samePrefix.val[8] = 0x77;
    CInstanceHandle otherProcess = counting();
    otherProcess.val[7] = 0x77;
    struct Case {
        const char* name;
        CInstanceHandle a, b;
        bool aValid, differ, front8;
    } cases[] = {
        {"zero", net::NULL_HANDLE, net::NULL_HANDLE, false, false, true},
        {"invalid handle is valid", net::INVALID_HANDLE, net::NULL_HANDLE, true, true, false},
        {"last byte", lastByte, net::NULL_HANDLE, true, true, true},
        {"same", counting(), counting(), true, false, true},
        {"same host and process", counting(), samePrefix, true, true, true},
        {"other process", counting(), otherProcess, true, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.aValid, c.a.isValid()) << c.name;
        EXPECT_EQ(c.differ, c.a != c.b) << c.name;
        EXPECT_EQ(!c.differ, c.a == c.b) << c.name;
        EXPECT_EQ(c.front8, c.a.compareFront8Bytes(c.b)) << c.name;
        EXPECT_EQ(c.front8, c.b.compareFront8Bytes(c.a)) << c.name;
    }
}

TEST(InstanceHandle, CopiesSixteenBytes)
{
    unsigned char out[17];
    std::memset(out, 0xAA, sizeof out);
    counting().to(out);
    EXPECT_EQ(0, std::memcmp(out, counting().value(), 16));
    EXPECT_EQ(0xAA, out[16]);
    CInstanceHandle h = counting();
    h.from(nullptr);
    EXPECT_FALSE(h.isValid());
    h = static_cast<const unsigned char*>(counting());
    EXPECT_EQ(counting(), h);
}

TEST(ReplyWaiter, ReplyOfAPendingNumberOnly)
{
    net::details::CReplyWaiter w;
    EXPECT_TRUE(w.join(5));
    EXPECT_FALSE(w.join(5));
    w.notify(6, base::CByteArray("other"));  // never asked: dropped
    w.notify(5, base::CByteArray("five"));
    base::CByteArray out("stale");
    EXPECT_TRUE(w.wait(5, 0, &out));
    EXPECT_EQ(std::string("five"), std::string(out.constData(), out.size()));
    EXPECT_FALSE(w.pending(5));
    // Answered once: a second reply of 5 finds nothing.
    w.notify(5, base::CByteArray("again"));
    EXPECT_FALSE(w.wait(5, 0, &out));
    EXPECT_FALSE(w.pending(6));
}

TEST(ReplyWaiter, TimeOutLeavesNothingPending)
{
    net::details::CReplyWaiter w;
    ASSERT_TRUE(w.join(1));
    base::CByteArray out("stale");
    const Clock::time_point start = Clock::now();
    EXPECT_FALSE(w.wait(1, 50, &out));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(50));
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(50) + omktest::kPromptLimit);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_FALSE(w.pending(1));
    ASSERT_TRUE(w.join(2));
    EXPECT_FALSE(w.wait(2, 0, &out)) << "0 ms: only a reply already there counts";
    EXPECT_FALSE(w.wait(3, 1000, &out)) << "never joined";
}

TEST(ReplyWaiter, ClearAndExitReleaseWaitersPromptly)
{
    net::details::CReplyWaiter w;
    ASSERT_TRUE(w.join(1));
    ASSERT_TRUE(w.join(2));
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    for (int n : {1, 2}) {
        threads.emplace_back([&, n] {
            base::CByteArray out;
            if (!w.wait(n, 60000, &out)) ++done;
        });
    }
    // Whether a waiter is already inside wait or not yet, it finds its entry gone.
    const Clock::time_point start = Clock::now();
    w.exit(1);
    w.clear();
    for (std::thread& t : threads) t.join();
    // At once, not when their minute is up.
    EXPECT_EQ(2, done.load());
    EXPECT_LT(Clock::now() - start, omktest::kPromptLimit);
}

TEST(ReplyWaiter, ConcurrentRequestsEachGetTheirOwnReply)
{
    net::details::CReplyWaiter w;
    std::atomic<int32_t> counter{0};
    std::vector<int> numbers(3);
    std::vector<std::string> replies(3);
    std::vector<std::thread> threads;
    std::atomic<int> joined{0};
    for (int i = 0; i < 3; ++i) {
        threads.emplace_back([&, i] {
            numbers[i] = net::details::nextRequestNo(counter, w);
            ++joined;
            base::CByteArray out;
            if (w.wait(numbers[i], 60000, &out)) replies[i].assign(out.constData(), out.size());
        });
    }
    while (joined < 3) std::this_thread::yield();
    // Answered in reverse order of the numbers.
    for (int n = 3; n >= 1; --n) w.notify(n, base::CByteArray(("reply " + std::to_string(n)).c_str()));
    for (std::thread& t : threads) t.join();
    for (int i = 0; i < 3; ++i) EXPECT_EQ("reply " + std::to_string(numbers[i]), replies[i]);
    EXPECT_NE(numbers[0], numbers[1]);
    EXPECT_NE(numbers[1], numbers[2]);
    EXPECT_NE(numbers[0], numbers[2]);
}

TEST(RequestNumbers, WrapToOneAndSkipPendingNumbers)
{
    net::details::CReplyWaiter w;
    std::atomic<int32_t> counter{0};
    EXPECT_EQ(1, net::details::nextRequestNo(counter, w));
    EXPECT_EQ(2, net::details::nextRequestNo(counter, w));
    counter = INT32_MAX - 1;
    EXPECT_EQ(INT32_MAX, net::details::nextRequestNo(counter, w));
    // 1 and 2 are still pending: the wrap skips them.
    EXPECT_EQ(3, net::details::nextRequestNo(counter, w));
    w.clear();
    counter = INT32_MAX;
    EXPECT_EQ(1, net::details::nextRequestNo(counter, w));
}

std::string bytesOf(const base::CByteArray& a) { return std::string(a.constData(), a.size()); }

TEST(MessagePayload, PlainCopiedAndCompressedExpanded)
{
    const std::string plain = "payload bytes";
    base::CByteArray out;
    ASSERT_TRUE(net::details::payloadOf(plain.data(), plain.size(), 0, out));
    EXPECT_EQ(plain, bytesOf(out));
    ASSERT_TRUE(net::details::payloadOf(nullptr, 0, 0, out));
    EXPECT_TRUE(out.isEmpty());
    const std::string big(100000, 'x');
    const base::CByteArray frame = base::qnCompress(reinterpret_cast<const unsigned char*>(big.data()), big.size());
    ASSERT_TRUE(net::details::payloadOf(frame.constData(), frame.size(), 1, out));
    EXPECT_EQ(big, bytesOf(out));
    // Any flag but 1 means the bytes as they are.
    ASSERT_TRUE(net::details::payloadOf(frame.constData(), frame.size(), 2, out));
    EXPECT_EQ(frame.size(), out.size());
}

TEST(MessagePayload, ForgedFramesAreRefused)
{
    const std::string big(100000, 'x');
    const base::CByteArray frame = base::qnCompress(reinterpret_cast<const unsigned char*>(big.data()), big.size());
    std::string huge(frame.constData(), frame.size());
    huge[0] = char(0x80);  // declares 2 GiB
    huge[1] = huge[2] = huge[3] = 0;
    std::string otherSize(frame.constData(), frame.size());
    otherSize[3] = char(otherSize[3] + 1);
    std::string damaged(frame.constData(), frame.size());
    for (size_t i = 8; i < damaged.size(); i += 7) damaged[i] = char(damaged[i] ^ 0x5a);
    const std::string shortFrame("\x00\x00", 2);
    for (const std::string& f : {huge, otherSize, damaged, shortFrame}) {
        base::CByteArray out;
        EXPECT_FALSE(net::details::payloadOf(f.data(), f.size(), 1, out)) << f.size();
    }
    base::CByteArray out;
    EXPECT_FALSE(net::details::payloadOf(nullptr, 5, 0, out));
    EXPECT_FALSE(net::details::payloadOf("x", 0x80000000u, 0, out));
}

}  // namespace

namespace {

TEST(MessageListeners, MatchedCountChangesOfZeroRaiseNoEvent)
{
    net::CMessageEventQueue q;
    net::details::CDataReaderListener reader(&q);
    DDS_SubscriptionMatchedStatus s{};
    counting().to(s.last_publication_handle.value);
    for (int change : {0, 1, -1, 0, 2}) {
        s.current_count_change = change;
        reader.on_subscription_matched(nullptr, s);
    }
    reader.on_data_available(nullptr);
    std::vector<int> types;
    for (const auto& e : q.drain()) {
        types.push_back(e->type());
        if (e->type() != net::CMessageEvent::SubscriptionDataAvailable) EXPECT_EQ(counting(), e->publicationHandle());
        else EXPECT_FALSE(e->publicationHandle().isValid());
    }
    EXPECT_EQ(std::vector<int>({1, 2, 1, 3}), types);
}

}  // namespace
