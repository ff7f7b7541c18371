// The Winsock half of the time synchronisation and the clock service's
// Windows helpers: receive time-outs in milliseconds, datagrams longer than
// the packet told apart (WSAEMSGSIZE), a blocked receive woken by the stop,
// a worker answering on loopback, the processors a thread keeps to, the
// local time as the real-time clock and the setter seam.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <future>
#include <stdexcept>
#include <thread>

#include "ClockService/src/cs_clock_define_private.h"
#include "QNTelecom/TimeSync/NetworkTiming.h"
#include "TestTimeouts.h"

using namespace net::details;

namespace {

// Kept in network byte order, as sockaddr_in stores it, so it goes into s_addr and compares with
// Host::address unconverted. Ports are the other way round: boundPort() and Host::port are
// compared directly, while a raw sin_port needs ntohs first.
const uint32_t kLoopback = htonl(INADDR_LOOPBACK);

// The steady clock does not jump when the wall clock is set; only differences between two readings
// mean anything.
int64_t steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Clears the whole packet before filling it, so the fields not set here go out as zero. The tests
// send and expect it as exactly 40 bytes.
TimingData request(int32_t code)
{
    TimingData d;
    std::memset(&d, 0, sizeof d);
    d.checkCode = code;
    d.t1 = 1234;
    return d;
}

}  // namespace

TEST(WinTimeSync, ReceiveTimeOutIsInMilliseconds)
{
    CMyUDPSocket s;
    // Port 0 lets the system choose a free port, so tests running side by side do not collide;
    // boundPort() then tells which one it was.
    s.setAddress(kLoopback, 0);
    ASSERT_NE(s.boundPort(), 0);
    s.setReceiveTimeout(300);
    TimingData d;
    Host from;
    const int64_t begin = steadyMs();
    // Nobody sends to this port, so the receive can end only by its time-out.
    EXPECT_EQ(s.receiveFrom(&d, sizeof d, &from), -1);
    const int64_t waited = steadyMs() - begin;
    EXPECT_TRUE(socketTimedOut()) << socketErrorText();
    // The lower bound leaves 50 ms for coarse timers. Winsock takes SO_RCVTIMEO as a count of
    // milliseconds, not as a timeval, so a unit mix-up would end the wait far too early or far too
    // late.
    EXPECT_GE(waited, 250);
    EXPECT_LT(waited, 300 + omktest::kPromptLimit.count());
}

TEST(WinTimeSync, LongerDatagramIsToldApartAndRefused)
{
    CMyUDPSocket receiver;
    CMyUDPSocket sender;
    receiver.setAddress(kLoopback, 0);
    receiver.setReceiveTimeout(5000);
    sender.setAddress(kLoopback, 0);
    unsigned char big[100];
    std::memset(big, 0, sizeof big);
    const TimingData exchange = request(TIMING_EXCHANGE_CODE);
    // The first 40 of the 100 bytes form a valid request, so the refusal below can rest on the
    // length alone.
    std::memcpy(big, &exchange, sizeof exchange);
    ASSERT_EQ(sender.sendTo(big, sizeof big, kLoopback, receiver.boundPort()), 100);
    TimingData d;
    Host from;
    const long n = receiver.receiveFrom(&d, sizeof d, &from);
    // Winsock fills the buffer, drops the rest and reports an error here, without the true length.
    // The test therefore asks only for a count above the packet size, not for 100.
    EXPECT_GT(n, long(sizeof d));
    EXPECT_EQ(from.address, kLoopback);
    EXPECT_EQ(from.port, sender.boundPort());
    EXPECT_FALSE(acceptRequest(&d, size_t(n)));
    // The exact packet is taken.
    ASSERT_EQ(sender.sendTo(&exchange, sizeof exchange, kLoopback, receiver.boundPort()), 40);
    // The cut-off tail of the long datagram is not left in the queue: this receive starts at the
    // next datagram.
    EXPECT_EQ(receiver.receiveFrom(&d, sizeof d, &from), 40);
    EXPECT_TRUE(acceptRequest(&d, 40));
}

TEST(WinTimeSync, ShutdownWakesABlockedReceive)
{
    CMyUDPSocket s;
    s.setAddress(kLoopback, 0);
    std::atomic<bool> started(false);
    // No receive time-out is set on this socket, so the thread depends on shutdown() to come back.
    auto done = std::async(std::launch::async, [&] {
        TimingData d;
        Host from;
        started = true;
        return s.receiveFrom(&d, sizeof d, &from);
    });
    while (!started)
        std::this_thread::yield();
    // Past the flag the thread is in, or about to enter, its receive; the
    // wake-up datagram waits for it either way.
    s.shutdown();
    ASSERT_EQ(done.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    // Either outcome is accepted, an error (-1) or the length of the datagram that woke it. get()
    // also makes sure the thread has left the receive before close() runs.
    EXPECT_GE(done.get(), -1);
    s.close();
    EXPECT_FALSE(s.isOpen());
}

TEST(WinTimeSync, SocketSetUpFailuresThrowTheirTexts)
{
    CMyUDPSocket s;
    s.setAddress(kLoopback, 0);
    try {
        // The first address stays in force; a second call has to throw, and the line after it is
        // reached only if it did not.
        s.setAddress(kLoopback, 0);
        ADD_FAILURE() << "set twice";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "CMyUDPSocket::setAddress() repeated set!");
    }
    // A port another socket holds for itself alone.
    const SOCKET holder = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    const BOOL on = TRUE;
    // Has to be set before bind to take effect. With it, another socket cannot share the port even
    // if it asks for address reuse.
    ASSERT_EQ(::setsockopt(holder, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on), sizeof on), 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = kLoopback;
    ASSERT_EQ(::bind(holder, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0);
    int len = sizeof a;
    // Overwrites the zero port in a with the one bind chose, which the next socket then tries to
    // take.
    ASSERT_EQ(::getsockname(holder, reinterpret_cast<sockaddr*>(&a), &len), 0);
    CMyUDPSocket taken;
    try {
        taken.setAddress(kLoopback, ntohs(a.sin_port));
        ADD_FAILURE() << "bound";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "CMyUDPSocket::setAddress(): udp socket bind error");
    }
    // A failed set-up must not leave a half-made socket behind.
    EXPECT_FALSE(taken.isOpen());
    ::closesocket(holder);
}

TEST(WinTimeSync, WorkerAnswersProbesAndExchangesAndDropsTheRest)
{
    CMyNTPServerWorker worker(kLoopback, 0);
    ASSERT_NE(worker.port(), 0);
    CMyUDPSocket client;
    client.setAddress(kLoopback, 0);
    client.setReceiveTimeout(5000);
    struct Case {
        int32_t code;
        bool answered;
    };
    // The unanswered code stands last: no reply is awaited for it, so none could be mistaken for
    // the answer to a later case.
    const Case cases[] = {{TIMING_PROBE_CODE, true}, {TIMING_EXCHANGE_CODE, true}, {0x11223344, false}};
    for (const auto& c : cases) {
        const TimingData sent = request(c.code);
        ASSERT_EQ(client.sendTo(&sent, sizeof sent, kLoopback, worker.port()), 40);
        if (!c.answered)
            continue;
        TimingData reply;
        Host from;
        ASSERT_EQ(client.receiveFrom(&reply, sizeof reply, &from), 40) << socketErrorText();
        const Host server{kLoopback, worker.port()};
        // The reply is checked against its sender and the request it answers, not only by its
        // length.
        EXPECT_TRUE(acceptReply(&reply, 40, from, server, sent));
        EXPECT_GT(reply.t2, 0);
        // A probe's reply carries a fixed marker in t3 and zero in t4; an exchange carries a
        // second time in t3, which may equal t2 but not precede it.
        if (c.code == TIMING_PROBE_CODE) {
            EXPECT_EQ(reply.t3, TIMING_PROBE_MARKER);
            EXPECT_EQ(reply.t4, 0);
        } else {
            EXPECT_GE(reply.t3, reply.t2);
        }
    }
    // The stray request is read and counted before the stop.
    const int64_t end = steadyMs() + omktest::kStallLimit.count();
    // A finished sendTo does not mean the worker has read the datagram, so its counter is polled
    // up to a limit.
    while (worker.dropped() < 1 && steadyMs() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(worker.answered(), 2u);
    EXPECT_EQ(worker.dropped(), 1u);
    const int64_t begin = steadyMs();
    // The worker has nothing left to answer, so stop() must end it without waiting for another
    // request.
    worker.stop();
    EXPECT_LT(steadyMs() - begin, omktest::kPromptLimit.count());
}

TEST(WinTimeSync, ThreadsKeepToTheProcessorsOfTheirMask)
{
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
    // Bits 0 and 1 stand for the first two processors. A processor the process may not use is
    // skipped, as a thread cannot be bound to it.
    for (uint64_t mask : {uint64_t(1), uint64_t(2)}) {
        if ((process & mask) == 0)
            continue;
        // SetThreadAffinityMask gives 0 on failure, which matches neither mask. A thread of its
        // own keeps the test thread's affinity unchanged.
        DWORD_PTR kept = 0;
        std::thread t([&] {
            keepToProcessors(mask);
            kept = SetThreadAffinityMask(GetCurrentThread(), process);  // gives the mask it replaces
        });
        t.join();
        EXPECT_EQ(kept, DWORD_PTR(mask));
    }
}

TEST(WinClockHelpers, RealTimeIsTheLocalTimeInMilliseconds)
{
    timespec t = {};
    const time_t before = std::time(nullptr);
    // Bracketed by two readings of time(), with a second to spare on each side for rounding.
    cs_get_real_time(&t);
    const time_t after = std::time(nullptr);
    EXPECT_GE(t.tv_sec, before - 1);
    EXPECT_LE(t.tv_sec, after + 1);
    EXPECT_EQ(t.tv_nsec % 1000000, 0);
    EXPECT_LT(t.tv_nsec, 1000000000);
    // Null must simply be survived; there is no result to check.
    cs_get_real_time(nullptr);
}

namespace {

timespec g_seen;
int g_calls = 0;

// Stands in for the system's setter, so the test never changes the machine's clock. It copies the
// instant, as the pointer need only be valid during the call.
int recordInstant(const timespec* time)
{
    g_seen = *time;
    ++g_calls;
    return 0;
}

}  // namespace

TEST(WinClockHelpers, SettingTheClockGoesThroughTheSeamOnly)
{
    cs_real_time_setter previous = cs_replace_real_time_setter(&recordInstant);
    ASSERT_NE(previous, nullptr);
    timespec t = {1700000000, 123456789};
    cs_set_real_time(&t);
    // Null must not reach the setter: the count below stays at 1.
    cs_set_real_time(nullptr);
    cs_replace_real_time_setter(nullptr);
    EXPECT_EQ(g_calls, 1);
    EXPECT_EQ(g_seen.tv_sec, t.tv_sec);
    EXPECT_EQ(g_seen.tv_nsec, t.tv_nsec);
    // Null puts the system's setter back.
    EXPECT_EQ(cs_replace_real_time_setter(nullptr), previous);
}

TEST(WinClockHelpers, ProcessIdentityCarriesTheAddressAndTheProcessId)
{
    EXPECT_EQ(CurrentProcessId(), int32_t(GetCurrentProcessId()));
    const std::vector<uint32_t> addresses = GetLocalIP();
    const uint32_t first = addresses.empty() ? 0x7F000001u : addresses.front();
    const CS_GUID& g = CS_GUID::ProcessGUID();
    uint32_t address = 0;
    uint32_t pid = 0;
    // Both numbers are stored lowest byte first: 0x7F000001 lies in value[0] to value[3] as 01 00
    // 00 7F, and the process id follows in value[4] to value[7].
    for (int i = 0; i < 4; ++i) {
        address |= uint32_t(g.value[i]) << (8 * i);
        pid |= uint32_t(g.value[4 + i]) << (8 * i);
    }
    EXPECT_EQ(address, first);
    EXPECT_EQ(pid, uint32_t(GetCurrentProcessId()));
    EXPECT_EQ(g.value[8] & 0xF0, 0x80);
}
