/*
 * Checks that the blocking queue hands over what was pushed, in order, and waits no longer than
 * asked, and that the plain queue keeps first-in, first-out order. The blocking queue is tested
 * from one thread for its results and from several for waking and for loss. Time is measured on
 * the steady clock, with generous upper limits for loaded machines.
 */
#include "QNBase/QNBlockingQueue.h"
#include "QNBase/QNQueue.h"
#include "TestTimeouts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono;

namespace {

int64_t msSince(steady_clock::time_point t)
{
    return duration_cast<milliseconds>(steady_clock::now() - t).count();
}

}  // namespace

TEST(QNBlockingQueue, EmptyTakeTimesOut)
{
    base::CBlockingQueue<int> q;
    struct Case { uint32_t waitMs; };
    for (const auto& c : {Case{0}, Case{50}}) {
        std::list<int> out{7};
        const auto start = steady_clock::now();
        EXPECT_FALSE(q.take(out, c.waitMs));
        const int64_t took = msSince(start);
        // msSince cuts off fractions, so a wait of 49.9 ms counts as 49; the 1 ms of slack allows
        // for that.
        EXPECT_GE(took, static_cast<int64_t>(c.waitMs) - 1);
        EXPECT_LE(took, static_cast<int64_t>(c.waitMs) + omktest::kPromptLimit.count());  // late on a busy machine
        EXPECT_EQ(out, std::list<int>{7});  // untouched
    }
}

TEST(QNBlockingQueue, TakeHandsOverTheWholeBatchInOrder)
{
    base::CBlockingQueue<std::string> q;
    q.push(std::string("a"));
    const std::string b = "b";
    q.push(b);
    q.push("c");
    // The old entries must vanish: a successful take replaces the list's content instead of
    // appending to it.
    std::list<std::string> out{"old1", "old2"};
    ASSERT_TRUE(q.take(out, 0));
    EXPECT_EQ(out, (std::list<std::string>{"a", "b", "c"}));
    EXPECT_EQ(q.size(), 0u);
    EXPECT_FALSE(q.take(out, 0));
}

TEST(QNBlockingQueue, MovesOnlyTypes)
{
    // unique_ptr cannot be copied, so this compiles only if push, the single-item take and drain
    // all move their elements.
    base::CBlockingQueue<std::unique_ptr<int>> q;
    q.push(std::make_unique<int>(5));
    std::unique_ptr<int> one;
    ASSERT_TRUE(q.take(one, 0));
    EXPECT_EQ(*one, 5);
    q.push(std::make_unique<int>(6));
    auto rest = q.drain();
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(*rest.front(), 6);
}

TEST(QNBlockingQueue, PushFromAnotherThreadWakesTakeAtOnce)
{
    base::CBlockingQueue<int> q;
    std::thread producer([&] {
        // The consumer may or may not be waiting yet; either way it must see it.
        q.push(42);
    });
    std::list<int> out;
    const auto start = steady_clock::now();
    const bool got = q.take(out, omktest::kStallLimit.count());
    // Joined before the ASSERT, which leaves the test on failure; destroying a thread that is
    // still joinable would end the program.
    producer.join();
    ASSERT_TRUE(got);
    EXPECT_EQ(out, std::list<int>{42});
    EXPECT_LT(msSince(start), omktest::kPromptLimit.count());
}

TEST(QNBlockingQueue, ManyProducersOneConsumerLoseNothing)
{
    base::CBlockingQueue<int> q;
    constexpr int kProducers = 4;
    constexpr int kEach = 5000;
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&q, p] {
            // The value carries its origin: 10003 is item 3 of producer 2, since 10003 / 5000 = 2
            // and 10003 % 5000 = 3.
            for (int i = 0; i < kEach; ++i)
                q.push(p * kEach + i);
        });
    // Starts at -1 so that item 0 of each producer counts as later than the last one seen.
    std::vector<int> lastSeen(kProducers, -1);
    int received = 0;
    bool ordered = true;
    const auto deadline = steady_clock::now() + seconds(20);
    while (received < kProducers * kEach && steady_clock::now() < deadline) {
        std::list<int> batch;
        // The short wait lets the loop look at the deadline again, so lost items end in a failed
        // count rather than a hang.
        if (!q.take(batch, 200))
            continue;
        for (int v : batch) {
            const int p = v / kEach;
            // Order is required within each producer only; items of different producers may
            // interleave freely.
            ordered = ordered && v % kEach > lastSeen[p];
            lastSeen[p] = v % kEach;
            ++received;
        }
    }
    for (auto& t : producers)
        t.join();
    EXPECT_EQ(received, kProducers * kEach);
    EXPECT_TRUE(ordered);
}

TEST(QNQueue, FifoAndRemoval)
{
    base::Queue<int> q;
    EXPECT_TRUE(q.empty());
    for (int v : {1, 2, 3, 2})
        q.enqueue(v);
    EXPECT_EQ(q.count(), 4u);
    EXPECT_EQ(q.head(), 1);
    // Removes just the first match: 1, 2, 3, 2 becomes 1, 3, 2.
    EXPECT_TRUE(q.remove(2));
    EXPECT_FALSE(q.remove(9));
    std::vector<int> rest(q.begin(), q.end());
    EXPECT_EQ(rest, (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(q.dequeue(), 1);
    q.erase(q.begin());
    EXPECT_EQ(q.size(), 1u);
    q.clear();
    EXPECT_TRUE(q.empty());
}
