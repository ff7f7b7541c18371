// A PAUSE of a free-running clock while the client's engine is blocked in
// its DDS write: the command comes on a DDS listener thread, which must not
// wait for the engine. The engine's write is held in a wrapped QNNetSend (the
// send of the write, on the engine's own thread) until the test lets it go.
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <cstring>

#include "ClockService/src/cs_clock_client_private.h"
#include "ClockTestSupport.h"
#include "HeldSend.h"
#include "QNNetwork.h"

extern "C" QNNetECode __real_QNNetSend(QNNetLocator* loc, const QNNetBuf* buffers, QN_UINT32 count,
                                       const QNNetSocksAddr* addr, QN_UINT32 option);
extern "C" QNNetECode __real_QNNetSendToMany(QNNetLocator* loc, const QNNetBuf* buffers, QN_UINT32 count,
                                             const QNNetSocksAddr* const* addrs, QN_UINT32 n, QN_UINT32* sent);

namespace {

// Once armed, the first send of the engine's thread is held.
std::atomic<bool> g_armed{false};
omktest::HeldSend g_hold;

bool heldHere()
{
    if (!g_armed.load()) return false;
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return std::strcmp(name, "ClockClientFree") == 0 && g_hold.claim();
}

}  // namespace

extern "C" QNNetECode __wrap_QNNetSend(QNNetLocator* loc, const QNNetBuf* buffers, QN_UINT32 count,
                                       const QNNetSocksAddr* addr, QN_UINT32 option)
{
    if (!heldHere()) return __real_QNNetSend(loc, buffers, count, addr, option);
    return g_hold.hold(buffers, count, [&] { return __real_QNNetSend(loc, buffers, count, addr, option); });
}

extern "C" QNNetECode __wrap_QNNetSendToMany(QNNetLocator* loc, const QNNetBuf* buffers, QN_UINT32 count,
                                             const QNNetSocksAddr* const* addrs, QN_UINT32 n, QN_UINT32* sent)
{
    if (!heldHere()) return __real_QNNetSendToMany(loc, buffers, count, addrs, n, sent);
    return g_hold.hold(buffers, count, [&] { return __real_QNNetSendToMany(loc, buffers, count, addrs, n, sent); });
}

namespace {

using namespace clocktest;
using std::chrono::milliseconds;

bool clientAt(cs_CLOCK_STATE state, timespec t)
{
    timespec now;
    csc_get_clock_lt(&now);
    return csc_get_clock_state() == state && same(now, t);
}

TEST(ClockClientPause, PauseReturnsWhileTheEngineIsBlockedInItsWriteAndTheClockStopsAfterIt)
{
    StandInServer server;
    ASSERT_TRUE(server.start());
    csc_init_client(kClock);
    // The stand-in reads the announcements: the engine's writes go out to it.
    ASSERT_TRUE(omktest::waitUntil(
        [&] {
            timespec t = ts(0, 1);
            csc_advance_lt(&t);
            return server.seenAnnouncement(ts(0, 1));
        },
        kLimit, milliseconds(20)));
    const cs::FreeTypeClockCmd ready = command(cs_FREE_TYPE_CLOCK_CMD_READY, 1.0, ts(0), ts(10000000));
    ASSERT_TRUE(server.writeUntil('F', &ready, sizeof ready, [] { return clientAt(cs_CLOCK_READY, ts(0)); }));
    ASSERT_TRUE(server.writeCommand(command(cs_FREE_TYPE_CLOCK_CMD_RUN)));
    ASSERT_TRUE(omktest::waitUntil([] { return csc_get_clock_state() == cs_CLOCK_RUNNING; }, kLimit));

    g_armed = true;
    ASSERT_TRUE(omktest::waitUntil([] { return g_hold.held.load() == 1; }, kLimit, milliseconds(1)))
        << "the engine wrote nothing";
    ASSERT_TRUE(server.writeCommand(command(cs_FREE_TYPE_CLOCK_CMD_PAUSE)));
    // The listener that took the PAUSE is free at once: the next command is
    // applied while the engine's write is still held.
    ASSERT_TRUE(server.writeCommand(command(cs_FREE_TYPE_CLOCK_CMD_READY, 1.0, ts(77), ts(10000000))));
    EXPECT_TRUE(omktest::waitUntil([] { return clientAt(cs_CLOCK_READY, ts(77)); }, milliseconds(5000),
                                   milliseconds(1)))
        << "the PAUSE waited for the engine";
    EXPECT_EQ(0, g_hold.done.load()) << "the write was let go too early for the test to mean anything";

    g_hold.release();
    ASSERT_TRUE(omktest::waitUntil([] { return g_hold.done.load() == 1; }, kLimit, milliseconds(1)));
    // Its write returned, the engine ends and leaves the clock where it is.
    EXPECT_TRUE(omktest::waitUntil([] { return threadsNamed("ClockClientFree") == 0; }, kLimit));
    EXPECT_TRUE(clientAt(cs_CLOCK_READY, ts(77)));

    // The next run starts a new engine from there.
    ASSERT_TRUE(server.writeCommand(command(cs_FREE_TYPE_CLOCK_CMD_RUN)));
    EXPECT_TRUE(omktest::waitUntil(
        [] {
            timespec t;
            csc_get_clock_lt(&t);
            return csc_get_clock_state() == cs_CLOCK_RUNNING && cs_compare_timespec(t, ts(77)) > 0;
        },
        kLimit, milliseconds(1)));
    ASSERT_TRUE(server.writeCommand(command(cs_FREE_TYPE_CLOCK_CMD_PAUSE)));
    EXPECT_TRUE(omktest::waitUntil([] { return threadsNamed("ClockClientFree") == 0; }, kLimit));
    EXPECT_EQ(0, server.quit());
}

}  // namespace
