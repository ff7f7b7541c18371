// No exception leaves a function of the C interface: allocations that fail
// inside the runtime, listeners that throw and a log folder that cannot be
// made end as the functions' failure values, each escape with one ERROR
// record naming the function, and the program goes on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "AllocationFault.h"
#include "KernelLogTestSupport.h"
#include "OMKKernel/Model.h"
#include "OMKKernel/OMKKernel.h"
#include "OMKKernel/OMKModelBase.h"
#include "OMKKernel/Receiver.h"
#include "OMKKernel/cpp/OMKModelBaseImp.h"
#include "QNBase/QNLogging.h"

namespace {

// The base library's ERROR records; a listener cannot be removed, so one
// serves the whole program.
class ErrorRecords : public base::CLoggerListener {
public:
    static ErrorRecords& instance()
    {
        // The lambda runs once, at the first call, and registers the listener then. The object is
        // never deleted, so the logger's pointer to it stays valid even while statics are
        // destroyed at exit.
        static ErrorRecords* records = [] {
            auto* r = new ErrorRecords;
            base::CLogger::addListener(r);
            return r;
        }();
        return *records;
    }
    void write(const base::CLogContext& context, const std::string& message) override
    {
        if (context.severity != base::ERRR)
            return;
        // Records may be written from any thread that logs, so the list is touched only under the
        // mutex, here and in take().
        std::lock_guard<std::mutex> lock(m_mutex);
        m_messages.push_back(message);
    }
    std::vector<std::string> take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::string> out;
        // The swap hands over the list and leaves an empty one, so each take() gives just the
        // records written since the one before.
        out.swap(m_messages);
        return out;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_messages;
};

// rfind with position 0 can match only at the start, so this counts the records that begin with
// the function's name. A prefix is enough: a record beginning with omkLogSet counts for omkLog
// too, which is why the records are taken after each case.
int countNaming(const std::vector<std::string>& records, const std::string& function)
{
    int n = 0;
    for (const std::string& r : records)
        n += r.rfind(function, 0) == 0 ? 1 : 0;
    return n;
}

[[noreturn]] void terminated()
{
    std::fputs("std::terminate ran\n", stderr);
    std::_Exit(99);
}

class NoExceptionEscapes : public testing::Test {
protected:
    void SetUp() override
    {
        std::set_terminate(terminated);
        // Drops what earlier tests left in the program-wide list, so that counts start from this
        // test's own records.
        ErrorRecords::instance().take();
        model = omkCreateObject(&kType, nullptr, "1.0", nullptr);
        ASSERT_NE(model, OMK_INVALID_HANDLE);
    }
    // Tests that close the model themselves set it to null, so that the same handle is not closed
    // twice here.
    void TearDown() override { omkCloseHandle(model); }

    static constexpr OMKTypeInfo kType = {"3f2504e0-4f89-11d3-9a0c-0305e82c3301", "Escapes", nullptr, nullptr};
    OMKHandle model = nullptr;
};

// Taking the address of kType needs a definition of the member outside the class before C++17;
// from C++17 on this line is redundant but allowed.
constexpr OMKTypeInfo NoExceptionEscapes::kType;

void noTick(int64_t, int64_t, int64_t, void*) {}

const OMKTypeInfo NoExceptionEscapesType = {"3f2504e0-4f89-11d3-9a0c-0305e82c3301", "Escapes", nullptr, nullptr};

}  // namespace

TEST_F(NoExceptionEscapes, AFailedAllocationInsideTheRuntimeGivesTheFailureValue)
{
    // Static, like custom below, so that the addresses handed to the model outlive the test body:
    // TearDown closes the model only after the body's locals are gone.
    static int buffer = 0;
    static const OMKTypeSupport custom = {
        {"11111111-2222-3333-4444-555555555555", "Custom", nullptr, nullptr}, 4, nullptr, nullptr, nullptr,
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    const OMKLogParam logParam = {"logs-that-are-not-made-here", "escapes.log", false, false, true, 4, 4, 4, 0};
    // One row for each function: its name as the ERROR record must begin, the call, and the
    // expected result. Handles are cast through intptr_t, so an invalid one compares as -1.
    // Functions without a result give a fixed 0, so for them only the failed allocation and the
    // record say anything.
    struct Case {
        const char* function;
        std::function<long long()> call;
        long long failure;
    } cases[] = {
        {"omkObjectRegisterProperty",
         [&] { return omkObjectRegisterProperty(model, "gain", OMK_UUID_INT32, &buffer, sizeof buffer); }, 3},
        {"omkObjectRegisterInputFunction",
         [&] { return (long long)(intptr_t)omkObjectRegisterInputFunction(model, "in", OMK_UUID_INT32, nullptr); },
         -1},
        {"omkObjectRegisterOutputFunction",
         [&] { return (long long)(intptr_t)omkObjectRegisterOutputFunction(model, "out", OMK_UUID_INT32); }, -1},
        {"omkObjectRegisterTypeSupport",
         [&] {
             omkObjectRegisterTypeSupport(model, &custom);
             return 0LL;
         },
         0},
        {"omkObjectRegisterReceivedEvent",
         [&] {
             // The name is too long for the string's internal buffer, so storing it as a
             // std::string must allocate; a short name might give the fault nothing to hit.
             omkObjectRegisterReceivedEvent(model, "an event name longer than a short string");
             return 0LL;
         },
         0},
        {"omkObjectJoin", [&] { return omkObjectJoin(model); }, 3},
        {"omkCreateObject", [&] { return (long long)(intptr_t)omkCreateObject(&kType, nullptr, "1.0", nullptr); },
         -1},
        {"omkCreateTimer", [&] { return (long long)(intptr_t)omkCreateTimer(10, 0, noTick, nullptr); }, -1},
        {"omkLogSet",
         [&] {
             omkLogSet(&logParam);
             return 0LL;
         },
         0},
        {"omkLog",
         [&] {
             omkLog(__FILE__, __LINE__, "test", 4, "%s", "a text that needs more than a short string");
             return 0LL;
         },
         0},
    };
    for (const Case& c : cases) {
        // With 0 the very next allocation fails. The std::function objects were built before this
        // point and calling one does not allocate, so the fault falls inside the function under
        // test.
        allocfault::failAfter(0);
        const long long got = c.call();
        // Without this check a function that never allocates could match its row, above all the
        // rows whose expected result is a fixed 0.
        ASSERT_TRUE(allocfault::failed()) << c.function << " allocated nothing";
        EXPECT_EQ(got, c.failure) << c.function;
        const std::vector<std::string> records = ErrorRecords::instance().take();
        // Exactly one: none would mean a silent failure, two that the same escape was reported at
        // more than one level.
        EXPECT_EQ(countNaming(records, c.function), 1) << c.function;
    }
    // The model is still there and takes what failed before.
    EXPECT_EQ(omkObjectRegisterProperty(model, "gain", OMK_UUID_INT32, &buffer, sizeof buffer), 0);
    // The names gain and in are the ones refused in the loop, so success here also shows that the
    // failed calls left no half-made entry that would count as a duplicate.
    EXPECT_NE(omkObjectRegisterInputFunction(model, "in", OMK_UUID_INT32, nullptr), OMK_INVALID_HANDLE);
    // The join failed in the loop, so the model is not running and the wait gives 6 instead of 0.
    EXPECT_EQ(omkObjectWait(model, 0), 6);
}

// Every allocation of a creation fails in turn: the creation gives -1 or a
// model that works; nothing is left behind (the leak check at exit).
TEST_F(NoExceptionEscapes, CreationFailingAnywhereReleasesTheHandleBlock)
{
    // Only the one model of the process: make room for the creations.
    ASSERT_EQ(omkCloseHandle(model), 0);
    model = nullptr;
    int refused = 0;
    long n = 0;
    // n allocations succeed and the next one fails. If a creation needs k allocations, rounds 0 to
    // k-1 each hit one of them and round k runs without a failure and ends the loop.
    for (; n < 2000; ++n) {
        allocfault::failAfter(n);
        const OMKHandle h = omkCreateObject(&kType, nullptr, "1.0", nullptr);
        // Read straight after the creation, so that the allocations of the checks below have no
        // part in the answer.
        const bool failed = allocfault::failed();
        if (h == OMK_INVALID_HANDLE) {
            ++refused;
            continue;
        }
        // Also reached when an allocation failed but the creation coped with it; such a model must
        // still have its name and close normally.
        EXPECT_STREQ(omkGetName(h), "Escapes") << n;
        ASSERT_EQ(omkCloseHandle(h), 0) << n;
        if (!failed)
            break;  // the creation needs no more allocations than these
    }
    // n stays below 2000 only if the loop left through the break, that is, if some creation ran
    // without meeting the fault.
    EXPECT_LT(n, 2000);
    // At least one round must have been refused, or the fault never reached an allocation the
    // creation depends on.
    EXPECT_GT(refused, 0);
    ErrorRecords::instance().take();
    // Gives TearDown an open model again, and shows that the refused rounds did not use up the
    // room for one.
    model = omkCreateObject(&kType, nullptr, "1.0", nullptr);
    EXPECT_NE(model, OMK_INVALID_HANDLE);
}

TEST_F(NoExceptionEscapes, ThrowingCallbacksAndListenersEndInTheRuntime)
{
    omkObjectRegisterCommandCallback(model, [](const OMKCommandData*) -> int { throw std::runtime_error("command"); });
    // A command as the task server's reach it (a local control does nothing
    // before the join).
    handle_cast<CModel>(model)->commandManager().command(0, OMK_COMMAND_PAUSE, base::CByteArray());
    // The listener throws from inside omkDataAvailable below, on the test's own thread; if the
    // exception came through, the test would fail there.
    const OMKHandle input = omkObjectRegisterInputFunction(
        model, "in", OMK_UUID_INT32, [](const OMKMessageHead*, const void*) { throw std::bad_alloc(); });
    ASSERT_NE(input, OMK_INVALID_HANDLE);
    const int32_t value = 7;
    omkDataAvailable(input, nullptr, &value, sizeof value);
    // The fixture's model is closed first because m below is a second model, and the process has
    // room for one.
    ASSERT_EQ(omkCloseHandle(model), 0);
    model = nullptr;

    // A model class whose reader's listener throws.
    struct Throwing : omk::DataReaderListener {
        // Throws an int, which no handler for std::exception catches, so the runtime has to catch
        // everything and not only standard exceptions.
        void onDataAvailable(omk::DataReader*, const void*, unsigned) override { throw 42; }
    };
    struct Model : omk::ModelBase {
        explicit Model(const omk::TypeInfo& info) : omk::ModelBase(info) {}
        int onInitialize() override { throw std::runtime_error("init"); }
        int onCommandCallback(const OMKCommandData*) override { throw std::runtime_error("command"); }
        int onStepCallback(const OMKStepPara*) override { return 0; }
        int onEventCallback(const char*, const void*, unsigned) override { return 0; }
    };
    // The reader and the listener are declared before m, so they are destroyed after it and the
    // pointers registered with m stay valid through its destructor.
    omk::DataReader reader(OMK_UUID_INT32);
    Throwing listener;
    Model m(kType);
    ASSERT_TRUE(m.registerInput("in", &reader, &listener));
    // Goes through the reader's implementation to the receiver behind it, whose own handle lets
    // the sample enter where a delivered one would.
    omkDataAvailable(omk::getData<DataReaderImp>(&reader)->m_receiver.load()->selfHandle(), nullptr, &value, sizeof value);
    SUCCEED();  // still here, and the terminate handler never ran
}

TEST_F(NoExceptionEscapes, AnUncreatableLogFolderNeverStopsTheModel)
{
    ASSERT_EQ(omkCloseHandle(model), 0);  // the child makes its own
    model = nullptr;
    kerneltest::TempDir dir("escapes_log");
    // With a plain file named logs, no folder can be made below it, whatever rights the user has;
    // taking away permissions would not stop root.
    kerneltest::writeFile(dir / "logs", "a file where the log folder would go");
    // The working folder and the log settings belong to the whole process, so they are changed in
    // a child and the other tests keep theirs.
    const int rc = kerneltest::inChild([&] {
        std::set_terminate(terminated);
        if (chdir(dir.path.c_str()) != 0)
            return 2;
        const OMKHandle model = omkCreateObject(&NoExceptionEscapesType, nullptr, "1.0", nullptr);
        CHILD_CHECK(model != OMK_INVALID_HANDLE);
        const OMKLogParam param = {"logs/below-a-file", "x.log", false, false, true, 4, 4, 4, 0};
        omkLogSet(&param);
        omkLog(__FILE__, __LINE__, "test", 4, "after %d", 1);
        // The empty name is refused with 3, so an ordinary error is also taken through the runtime
        // while its log has no folder.
        CHILD_CHECK(omkObjectRegisterProperty(model, "", OMK_UUID_INT32, nullptr, 0) == 3);
        CHILD_CHECK(omkCloseHandle(model) == 0);
        return 0;
    });
    EXPECT_EQ(rc, 0);
}
