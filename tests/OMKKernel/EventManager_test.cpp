// The event manager against a recording server link: replies to every
// event, results of passive events, the latest value per name, buffers too
// small, sent events and a link that is not connected.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "KernelLogCapture.h"
#include "ManagerTestSupport.h"
#include "OMKKernel/EventManager.h"
#include "TestTimeouts.h"

namespace {

using managertest::elapsedMs;
using managertest::RecordingLink;
using Strings = std::vector<std::string>;

// Turns a lambda into the callback object the manager expects. The lambdas refer to locals of
// their case, so no event may be handled after the case has returned.
class FnCallbacker : public CEventCallbacker {
public:
    explicit FnCallbacker(std::function<int(const char*, const void*, unsigned)> fn) : m_fn(std::move(fn)) {}
    int onEventCallback(const char* name, const void* data, unsigned length) override
    {
        return m_fn(name, data, length);
    }

private:
    std::function<int(const char*, const void*, unsigned)> m_fn;
};

// Takes the length from the string, so an empty text gives a payload of zero bytes and an embedded
// NUL would be kept.
aub::EventContext event(long long seq, const std::string& name, const std::string& data)
{
    aub::EventContext e;
    e.sequenceNo = seq;
    e.name = name;
    e.data = base::CByteArray(data.data(), static_cast<int>(data.size()));
    return e;
}

// "ev" is registered twice on purpose: the second time must change nothing, and the cases below
// still see one reply and one callback for each event. The link comes first so that it outlives
// the manager that points to it.
struct Fixture {
    RecordingLink link;
    CEventManager mgr;
    explicit Fixture(bool passive)
    {
        mgr.setServer(&link);
        mgr.setPassive(passive);
        mgr.registerReceived("ev");
        mgr.registerReceived("ev");
        mgr.initialize();
    }
};

TEST(EventManager, EdgeCases)
{
    const std::vector<managertest::Case<Fixture>> cases = {
        {"unregistered: the reply only; reading it is refused", false,
         [](Fixture& f) {
             // The capture starts before the event is handled and is checked after the read, so
             // the two calls together must log exactly one warning.
             kerneltest::LogCapture log;
             f.mgr.handleEvent(event(4, "other", "x"));
             EXPECT_EQ(Strings({"52 0/"}), f.link.take());
             char buf[4];
             EXPECT_EQ(OMK_RETCODE_ERROR, f.mgr.readEvent("other", buf, sizeof buf, nullptr, 0));
             const std::vector<kerneltest::Captured> want = {
                 {omklog::WARN, "Framework", "事件未注册，不能接收事件other"}};
             EXPECT_EQ(want, log.take());
         }},
        {"passive: the function's answer is the result", true,
         [](Fixture& f) {
             std::string seen;
             // Two messages follow one event: first the reply, then the result, which carries the
             // event's number 9 and the function's return value 7.
             f.mgr.setCallback(new FnCallbacker([&](const char* n, const void* d, unsigned len) {
                 seen = std::string(n) + "/" + std::string(static_cast<const char*>(d), len);
                 return 7;
             }));
             f.mgr.handleEvent(event(9, "ev", "data"));
             EXPECT_EQ("ev/data", seen);
             EXPECT_EQ(Strings({"52 0/", "53 9/7/"}), f.link.take());
             char buf[8];
             EXPECT_EQ(OMK_RETCODE_ILLEGAL_OPERATION, f.mgr.readEvent("ev", buf, sizeof buf, nullptr, 0));
         }},
        {"passive without a function: kept, but not to be read", true,
         [](Fixture& f) {
             // The event is acknowledged, but with no function there is no result to send, so no
             // 53 follows. The read is refused because of the mode, not for lack of data.
             f.mgr.handleEvent(event(1, "ev", "data"));
             EXPECT_EQ(Strings({"52 0/"}), f.link.take());
             char buf[8];
             EXPECT_EQ(OMK_RETCODE_ILLEGAL_OPERATION, f.mgr.readEvent("ev", buf, sizeof buf, nullptr, 0));
         }},
        {"two events before a read: the second, then 11", false,
         [](Fixture& f) {
             // Both events get a reply although only the later value is kept. The read without
             // limit returns at once because a value is there, and it uses that value up, so the
             // next one finds nothing.
             f.mgr.handleEvent(event(1, "ev", "one"));
             f.mgr.handleEvent(event(2, "ev", "two"));
             EXPECT_EQ(Strings({"52 0/", "52 0/"}), f.link.take());
             char buf[8] = {};
             unsigned n = 0;
             EXPECT_EQ(OMK_RETCODE_OK, f.mgr.readEvent("ev", buf, sizeof buf, &n, -1));
             EXPECT_EQ("two", std::string(buf, n));
             EXPECT_EQ(OMK_RETCODE_NO_DATA, f.mgr.readEvent("ev", buf, sizeof buf, &n, 0));
         }},
        {"a 4-byte buffer for 10 bytes", false,
         [](Fixture& f) {
             // A read with too little room reports the 10 bytes needed through n and leaves the
             // event in place, so a second read with enough room still gets all of it.
             f.mgr.handleEvent(event(1, "ev", "0123456789"));
             char buf[10] = {};
             unsigned n = 0;
             EXPECT_EQ(OMK_RETCODE_OUT_OF_RESOURCES, f.mgr.readEvent("ev", buf, 4, &n, 0));
             EXPECT_EQ(10u, n);
             EXPECT_EQ(OMK_RETCODE_OK, f.mgr.readEvent("ev", buf, 10, &n, 0));
             EXPECT_EQ("0123456789", std::string(buf, n));
         }},
        {"sent events: whole text for 0xFFFFFFFF, 4 when not connected, 0 in local mode", false,
         [](Fixture& f) {
             // Length 0xFFFFFFFF sends the text up to its first NUL, "hello", while length 10
             // sends all ten bytes including the NUL. Null data goes out empty whatever its
             // length.
             EXPECT_EQ(OMK_RETCODE_OK, f.mgr.sendEvent("out", "hello\0tail", 0xFFFFFFFFu));
             EXPECT_EQ(OMK_RETCODE_OK, f.mgr.sendEvent("out", "hello\0tail", 10));
             EXPECT_EQ(OMK_RETCODE_OK, f.mgr.sendEvent("out", nullptr, 5));
             // The second string needs its length spelled out, 9 bytes of prefix plus 10 of data,
             // as it would otherwise end at the NUL.
             EXPECT_EQ(Strings({"51 0/out/hello", std::string("51 0/out/hello\0tail", 19), "51 0/out/"}),
                       f.link.take());
             f.link.setConnected(false);
             EXPECT_EQ(OMK_RETCODE_PRECONDITION_NOT_MET, f.mgr.sendEvent("out", "x", 1));
             // Local mode takes precedence over the missing connection: the send succeeds, but
             // nothing reaches the link.
             f.link.setLocalMode(true);
             EXPECT_EQ(OMK_RETCODE_OK, f.mgr.sendEvent("out", "x", 1));
             EXPECT_EQ(Strings(), f.link.take());
         }},
        {"nothing: 10 after the wait, 1 once released", false,
         [](Fixture& f) {
             char buf[4];
             const auto start = std::chrono::steady_clock::now();
             EXPECT_EQ(OMK_RETCODE_TIMEOUT, f.mgr.readEvent("ev", buf, sizeof buf, nullptr, 50));
             EXPECT_GE(elapsedMs(start), 45);
             // Stores an unread event first, so that the error after release shows that release
             // wins over waiting data.
             f.mgr.handleEvent(event(1, "ev", "x"));
             f.mgr.release();
             // Stored events are dropped.
             EXPECT_EQ(OMK_RETCODE_ERROR, f.mgr.readEvent("ev", buf, sizeof buf, nullptr, -1));
         }},
        {"the event function sends an event", true,
         [](Fixture& f) {
             // Sending from inside the function must not block on the delivery in progress. The
             // order shows when the function runs: after the reply 52 and before the result 53,
             // whose code 0 is what sendEvent returned.
             f.mgr.setCallback(new FnCallbacker([&](const char*, const void*, unsigned) {
                 return f.mgr.sendEvent("answer", "ok", 2);
             }));
             const auto start = std::chrono::steady_clock::now();
             f.mgr.handleEvent(event(3, "ev", ""));
             EXPECT_LT(elapsedMs(start), omktest::kPromptLimit.count());
             EXPECT_EQ(Strings({"52 0/", "51 0/answer/ok", "53 3/0/"}), f.link.take());
         }},
    };
    managertest::runCases(cases);
}

TEST(EventManager, AReadWaitingWithoutLimitIsReleasedFromAnotherThread)
{
    Fixture f(false);
    // Starts as OK so that the error checked at the end must come from the reader. It is looked at
    // only after the join, which makes the plain variable enough.
    _OMKReturnCode rc = OMK_RETCODE_OK;
    std::thread reader([&] {
        char buf[4];
        rc = f.mgr.readEvent("ev", buf, sizeof buf, nullptr, -1);
    });
    // The release may happen before the reader has begun to wait. It must hold for later reads as
    // well, or the join below would hang.
    f.mgr.release();
    reader.join();
    EXPECT_EQ(OMK_RETCODE_ERROR, rc);
}

}  // namespace
