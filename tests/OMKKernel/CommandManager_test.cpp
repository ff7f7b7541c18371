// The command manager against a recording server link: the join order of
// local control, INIT ended early, passive delivery, reads of one command,
// the task server's full sequence numbers, the blocks read hands out,
// re-entrant command functions and deliveries, reads and a release on
// four threads.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include "ManagerTestSupport.h"
#include "OMKKernel/CommandManager.h"
#include "OMKKernel/EventManager.h"
#include "TestTimeouts.h"

namespace {

using managertest::elapsedMs;
using managertest::RecordingLink;
using Strings = std::vector<std::string>;

// 2^33 + 5, which is 8589934597. Its low 32 bits are just 5, so a number cut to 32 bits on its way
// shows up at once as 5 instead of the full value.
const long long kBig = (1LL << 33) + 5;

// Lets a case give a lambda where the manager wants a callback object. The lambdas capture locals
// of the case by reference, so no command may be delivered once the case's body has returned.
class FnCallbacker : public CCommandCallbacker {
public:
    explicit FnCallbacker(std::function<int(const _OMKCommandData*)> fn) : m_fn(std::move(fn)) {}
    int onCommandCallback(const _OMKCommandData* data) override { return m_fn(data); }

private:
    std::function<int(const _OMKCommandData*)> m_fn;
};

// The link is declared before the manager, so it is destroyed after it and the pointer given to
// setServer stays good for the manager's whole life. Server and mode are set before initialize.
struct Fixture {
    RecordingLink link;
    CCommandManager mgr;
    explicit Fixture(bool passive)
    {
        mgr.setServer(&link);
        mgr.setPassive(passive);
        mgr.initialize();
    }
};

// Flattens a command to "sequence/command/run state/data", such as "11/1/0/xy", so that one
// comparison checks all four. A null data pointer is replaced by an empty string and must come
// with length 0, because dataLength bytes are read from whichever pointer is used.
std::string text(const _OMKCommandData& d)
{
    return std::to_string(d.sequenceNo) + "/" + std::to_string(d.command) + "/" + std::to_string(d.runState) + "/" +
           std::string(static_cast<const char*>(d.data) != nullptr ? static_cast<const char*>(d.data) : "",
                       d.dataLength);
}

TEST(CommandManager, EdgeCases)
{
    const std::vector<managertest::Case<Fixture>> cases = {
        {"local join, INIT waited", false,
         [](Fixture& f) {
             // Both commands carry sequence number 0 and arrive before anyone reads. Waiting for
             // INIT uses it up, so the read that follows yields START with run state 1, and the
             // link has recorded no reply.
             f.mgr.command(0, OMK_COMMAND_INIT, base::CByteArray());
             f.mgr.command(0, OMK_COMMAND_START, base::CByteArray());
             EXPECT_EQ(OMK_RETCODE_OK, f.mgr.waitInitCommand(0));
             _OMKCommandData d{};
             EXPECT_EQ(OMK_RETCODE_OK, f.mgr.read(&d, 0));
             EXPECT_EQ("0/2/1/", text(d));
             EXPECT_EQ(Strings(), f.link.take());
         }},
        {"local join, INIT read then START", false,
         [](Fixture& f) {
             // The same two commands without the wait: the reads hand out INIT first and then
             // START, so a START that arrives early does not overwrite an unread INIT. The third
             // read finds nothing newer.
             f.mgr.command(0, OMK_COMMAND_INIT, base::CByteArray());
             f.mgr.command(0, OMK_COMMAND_START, base::CByteArray());
             _OMKCommandData d{};
             EXPECT_EQ(OMK_RETCODE_OK, f.mgr.read(&d, 0));
             EXPECT_EQ("0/1/0/", text(d));
             EXPECT_EQ(OMK_RETCODE_OK, f.mgr.read(&d, 0));
             EXPECT_EQ("0/2/1/", text(d));
             EXPECT_EQ(OMK_RETCODE_ALREADY_READ, f.mgr.read(&d, 0));
         }},
        {"INIT ended before it came", false,
         [](Fixture& f) {
             // With no INIT to answer yet, ending it sends nothing but is remembered. When INIT 7
             // arrives it is answered at once with code 0 and no text, not with the 3 and
             // "dropped" given earlier.
             f.mgr.endInitCommand(3, "dropped");
             EXPECT_EQ(Strings(), f.link.take());
             f.mgr.command(7, OMK_COMMAND_INIT, base::CByteArray());
             EXPECT_EQ(Strings({"43 7/0/"}), f.link.take());
             _OMKCommandData d{};
             // The INIT counts as already read, yet the block is still filled in, so d.command is
             // 1 despite the return code.
             EXPECT_EQ(OMK_RETCODE_ALREADY_READ, f.mgr.read(&d, 0));
             EXPECT_EQ(1, d.command);
             EXPECT_EQ(OMK_RETCODE_NO_DATA, f.mgr.waitInitCommand(0));
         }},
        {"INIT waited and ended", false,
         [](Fixture& f) {
             // Both replies carry sequence number 0, not the 9 of the INIT. Each call to
             // endInitCommand sends its own reply, and a null text goes out as an empty one.
             f.mgr.command(9, OMK_COMMAND_INIT, base::CByteArray());
             EXPECT_EQ(OMK_RETCODE_OK, f.mgr.waitInitCommand(-1));
             f.mgr.endInitCommand(2, "bad");
             f.mgr.endInitCommand(0, nullptr);
             EXPECT_EQ(Strings({"43 0/2/bad", "43 0/0/"}), f.link.take());
         }},
        {"passive: INIT to the function, waitInit 17, read 12", true,
         [](Fixture& f) {
             std::string seen;
             // In passive mode the function's return value becomes the code in the reply, so 6
             // here gives "43 11/6/" without any call to end.
             f.mgr.setCallback(new FnCallbacker([&](const _OMKCommandData* d) {
                 seen = text(*d);
                 return 6;
             }));
             f.mgr.command(11, OMK_COMMAND_INIT, base::CByteArray("xy", 2));
             EXPECT_EQ("11/1/0/xy", seen);
             EXPECT_EQ(Strings({"43 11/6/"}), f.link.take());
             EXPECT_EQ(OMK_RETCODE_ALREADY_CALLBACK, f.mgr.waitInitCommand(0));
             _OMKCommandData d{};
             EXPECT_EQ(OMK_RETCODE_ILLEGAL_OPERATION, f.mgr.read(&d, 0));
             // Passive: end sends nothing.
             f.mgr.end(&d, 0, "");
             // The reply must carry all of 8589934597; a 32-bit sequence number would send 5.
             f.mgr.command(kBig, OMK_COMMAND_STOP, base::CByteArray());
             EXPECT_EQ(Strings({"43 8589934597/6/"}), f.link.take());
         }},
        {"read twice: 0 then 16", false,
         [](Fixture& f) {
             // A command stays known after it is read, so the second read reports it as already
             // read rather than as no data, and a wait of 20 ms changes nothing. A null block is
             // refused as a bad parameter.
             f.mgr.command(3, OMK_COMMAND_START, base::CByteArray());
             _OMKCommandData d{};
             EXPECT_EQ(OMK_RETCODE_OK, f.mgr.read(&d, 0));
             EXPECT_EQ(OMK_RETCODE_ALREADY_READ, f.mgr.read(&d, 0));
             EXPECT_EQ(OMK_RETCODE_ALREADY_READ, f.mgr.read(&d, 20));
             EXPECT_EQ(OMK_RETCODE_BAD_PARAMETER, f.mgr.read(nullptr, 0));
         }},
        {"full sequence number, end with and without the block", false,
         [](Fixture& f) {
             // The block shows only the low part of the number, 5, while the replies below carry
             // 8589934597. The manager therefore has to find the full number again when end is
             // called, even after the data block has been released.
             f.mgr.command(kBig, OMK_COMMAND_PAUSE, base::CByteArray("abc", 3));
             _OMKCommandData d{};
             EXPECT_EQ(OMK_RETCODE_OK, f.mgr.read(&d, -1));
             EXPECT_EQ("5/4/0/abc", text(d));
             f.mgr.end(&d, 0, nullptr);
             // The block is gone; a second end frees nothing and sends again.
             f.mgr.end(&d, 3, "again");
             // A block the manager never handed out: its data is a string literal, which must not
             // be freed, and its number 77 matches no command, so it is sent as it stands. The
             // null block after it sends nothing, which leaves three replies.
             _OMKCommandData other = d;
             other.sequenceNo = 77;
             other.data = "not a block";
             f.mgr.end(&other, 1, "x");
             f.mgr.end(nullptr, 1, "x");
             EXPECT_EQ(Strings({"43 8589934597/0/", "43 8589934597/3/again", "43 77/1/x"}), f.link.take());
         }},
        {"nothing: 11 at once, 10 after the wait, 1 once released", false,
         [](Fixture& f) {
             // A timeout of 0 only looks and reports no data; a positive one waits and then
             // reports a timeout. The lower bound of 45 ms leaves 5 ms of slack under the 50 asked
             // for.
             _OMKCommandData d{};
             EXPECT_EQ(OMK_RETCODE_NO_DATA, f.mgr.read(&d, 0));
             const auto start = std::chrono::steady_clock::now();
             EXPECT_EQ(OMK_RETCODE_TIMEOUT, f.mgr.read(&d, 50));
             EXPECT_GE(elapsedMs(start), 45);
             EXPECT_EQ(OMK_RETCODE_TIMEOUT, f.mgr.waitInitCommand(10));
             // After release even a wait of -1 must return, with an error. If it did not, the two
             // calls below would hang the test.
             f.mgr.release();
             EXPECT_EQ(OMK_RETCODE_ERROR, f.mgr.read(&d, -1));
             EXPECT_EQ(OMK_RETCODE_ERROR, f.mgr.waitInitCommand(-1));
         }},
        {"the command function applies a command and reads", true,
         [](Fixture& f) {
             int calls = 0;
             // The function calls back into the manager from inside a delivery. A plain mutex held
             // across the callback would deadlock here, and a read without limit has to be refused
             // at once instead of waiting for a command.
             f.mgr.setCallback(new FnCallbacker([&](const _OMKCommandData* d) {
                 ++calls;
                 _OMKCommandData r{};
                 EXPECT_EQ(OMK_RETCODE_ILLEGAL_OPERATION, f.mgr.read(&r, -1));
                 // Only START delivers another command, so the nesting stops after PAUSE and calls
                 // ends at 2. The inner command is answered before the outer one, hence 21 ahead
                 // of 20 in the replies.
                 if (d->command == OMK_COMMAND_START) f.mgr.command(21, OMK_COMMAND_PAUSE, base::CByteArray());
                 return d->command;
             }));
             const auto start = std::chrono::steady_clock::now();
             f.mgr.command(20, OMK_COMMAND_START, base::CByteArray());
             EXPECT_LT(elapsedMs(start), omktest::kPromptLimit.count());
             EXPECT_EQ(2, calls);
             EXPECT_EQ(Strings({"43 21/4/", "43 20/2/"}), f.link.take());
         }},
    };
    managertest::runCases(cases);
}

TEST(CommandManager, AReadWaitingWithoutLimitTakesTheCommandOfAnotherThread)
{
    Fixture f(false);
    _OMKCommandData d{};
    // The command may arrive before or after the reader starts to wait, and both orders must give
    // the same result. The main thread looks at d only after the join, so the block needs no lock.
    std::thread reader([&] { EXPECT_EQ(OMK_RETCODE_OK, f.mgr.read(&d, -1)); });
    f.mgr.command(4, OMK_COMMAND_RESUME, base::CByteArray());
    reader.join();
    EXPECT_EQ("4/5/1/", text(d));
}

class CountingEvents : public CEventCallbacker {
public:
    int onEventCallback(const char*, const void*, unsigned) override { return 0; }
};

// One thread delivers commands and events, two read both, a fourth releases
// both managers at a random moment: every wait returns.
TEST(CommandManager, DeliveriesReadsAndAReleaseOnFourThreads)
{
    // A fresh seed gives other release moments on each run. Only the releaser thread draws from
    // the generator, and it is joined before the next round, so no lock is needed.
    std::mt19937 rng(std::random_device{}());
    for (int round = 0; round < 20; ++round) {
        RecordingLink link;
        CCommandManager commands;
        CEventManager events;
        commands.setServer(&link);
        events.setServer(&link);
        commands.setPassive(false);
        events.setPassive(false);
        events.registerReceived("tick");
        commands.initialize();
        events.initialize();
        std::atomic<bool> stop{false};
        std::thread delivery([&] {
            // Odd numbers send START and even ones PAUSE. The loop ends only on stop, which is set
            // after both releases, so deliveries can also reach managers that are already
            // released.
            for (long long i = 1; !stop.load(); ++i) {
                commands.command(i, i % 2 ? OMK_COMMAND_START : OMK_COMMAND_PAUSE, base::CByteArray("d", 1));
                aub::EventContext e;
                e.sequenceNo = i;
                e.name = "tick";
                e.data = base::CByteArray("0123456789", 10);
                events.handleEvent(e);
                std::this_thread::yield();
            }
        });
        std::atomic<int> ended{0};
        auto readerBody = [&] {
            for (;;) {
                _OMKCommandData d{};
                const _OMKReturnCode c = commands.read(&d, -1);
                if (c == OMK_RETCODE_OK) commands.end(&d, 0, "");
                // The 16 bytes hold the 10-byte payload, so a buffer that is too small cannot be
                // the cause of a failed read.
                char buf[16];
                unsigned n = 0;
                const _OMKReturnCode e = events.readEvent("tick", buf, sizeof buf, &n, -1);
                // Once released, the deliveries stop and the event wait ends with 1.
                if (e == OMK_RETCODE_ERROR) break;
                // A wait without limit has no reason to time out. An error is allowed, since
                // commands are released a moment before events and a reader can come round in
                // between.
                EXPECT_NE(OMK_RETCODE_TIMEOUT, c);
            }
            ++ended;
        };
        std::thread r1(readerBody), r2(readerBody);
        std::thread releaser([&] {
            // Sleeps from 0 to 19999 microseconds, so the release falls at varying points of the
            // deliveries and reads.
            std::this_thread::sleep_for(std::chrono::microseconds(rng() % 20000));
            commands.release();
            events.release();
            stop = true;
        });
        // All four threads are joined inside the round, because they use the link and both
        // managers, which are destroyed when it ends.
        releaser.join();
        r1.join();
        r2.join();
        delivery.join();
        EXPECT_EQ(2, ended.load());
    }
}

}  // namespace
