// A model exits from inside each kind of callback the kernel makes (step,
// command, event, passive input, user timer), from the thread that reads an
// active input, and from a thread of its own while the main thread closes
// the model or exits too. The teardown of each exit is kept from ending
// until a close or a second exit waits for it: the callback that exits, or
// a step callback the teardown waits for, holds until then. So the close or
// the second exit always meets the teardown under way, and neither may free
// what the teardown or a callback still uses (the sanitizers watch).
// The model runs in a forked child made before this process makes any DDS
// entity, against the stand-in task server and forced clock of this process.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ModelTestSupport.h"
#include "OMKKernel/OMKKernel.h"
#include "StandInSupport.h"
#include "TestSupport.h"
#include "TestTimeouts.h"

namespace {

using namespace msgtest;
using Channel = omktest::PeerProcess::Channel;
using standin::Session;
using standin::StandIn;

const unsigned kDesignDomain = 12;
const std::chrono::milliseconds kPoll(1);

// Where the exit comes from.
enum class Kind { Step, Command, Event, PassiveInput, ActiveInput, Timer, Close, SecondExit };

bool exitsInCallback(Kind k)
{
    return k == Kind::Step || k == Kind::Command || k == Kind::Event || k == Kind::PassiveInput;
}

// A step callback holds the teardown of an exit made elsewhere.
bool stepHolds(Kind k) { return k == Kind::Timer || k == Kind::Close || k == Kind::SecondExit; }

// ---- the model child ----

struct Child {
    Kind kind = Kind::Step;
    OMKHandle model = OMK_INVALID_HANDLE;
    OMKHandle out = OMK_INVALID_HANDLE;
    OMKHandle in = OMK_INVALID_HANDLE;
    CModel* object = nullptr;
    std::atomic<bool> armed{false};     // the next chance exits
    std::atomic<bool> holdStep{false};  // the next step holds the teardown
    std::atomic<bool> holding{false};   // a step holds it now
    std::atomic<bool> stop{false};      // the active model's threads end
    std::atomic<long long> steps{0}, samples{0};
    std::atomic<bool> exited{false};    // the exit was made and returned
    std::atomic<bool> stopped{false};   // in the callback: the model no longer ran after the exit
    std::atomic<bool> underWay{false};  // in the callback: the teardown had not ended after the exit
    std::atomic<bool> waited{false};    // a close or a second exit waited for the teardown
    std::atomic<bool> returned{false};  // the callback holding the teardown went back to the kernel
};
Child* g = nullptr;

// Until a close or a second exit waits for the teardown under way.
bool untilWaitedFor()
{
    return omktest::waitUntil([] { return CModelTestAccess::exitWaiters(*g->object) > 0; }, omktest::kStallLimit,
                              kPoll);
}

// The armed callback exits. Its teardown waits for it to return, so the exit
// must return first; the callback then holds until a close or a second exit
// waits as well.
void exitInCallback()
{
    if (!g->armed.exchange(false)) return;
    omkObjectExit(g->model, 0);
    g->stopped = omkObjectWait(g->model, 0) == OMK_RETCODE_NOT_ENABLED;
    g->underWay = CModelTestAccess::tearingDown(*g->object);
    g->exited = true;
    g->waited = untilWaitedFor();
    g->returned = true;
}

// An exit that ends its teardown before it returns, made while a step
// callback holds that teardown. The close may free the model as soon as the
// exit has returned: nothing here touches it afterwards.
void exitOutsideCallbacks()
{
    if (!omktest::waitUntil([] { return g->holding.load(); }, omktest::kStallLimit, kPoll)) return;
    omkObjectExit(g->model, 0);
    g->exited = true;
}

void onStep(const OMKStepPara* step)
{
    ++g->steps;
    const int32_t round = static_cast<int32_t>(step->currentRound);
    omkDataWrite(g->out, &round, sizeof round);
    if (g->kind == Kind::Step) exitInCallback();
    if (g->holdStep.exchange(false)) {
        g->holding = true;
        g->waited = untilWaitedFor();
        g->returned = true;
    }
}

int onCommand(const OMKCommandData* command)
{
    if (g->kind == Kind::Command && command->command == OMK_COMMAND_PAUSE) exitInCallback();
    return 0;
}

int onEvent(const char* name, const void*, uint32_t)
{
    if (g->kind == Kind::Event && std::strcmp(name, "quit") == 0) exitInCallback();
    return 0;
}

void onInput(const OMKMessageHead*, const void*)
{
    ++g->samples;
    if (g->kind == Kind::PassiveInput) exitInCallback();
}

void onTimer(int64_t, int64_t, int64_t, void*)
{
    if (g->armed.exchange(false)) exitOutsideCallbacks();
}

// The active model: one thread collects the steps and writes each round,
// the other reads the input and exits once armed; neither touches the model
// after its exit.
std::vector<std::thread> startActiveThreads(Child& c)
{
    std::vector<std::thread> threads;
    threads.emplace_back([&c] {
        while (!c.stop.load()) {
            OMKStepPara step{};
            const int rc = omkObjectStepWait(c.model, &step, 200);
            if (rc == OMK_RETCODE_ERROR) return;  // the exit released the wait
            if (rc != OMK_RETCODE_OK) continue;
            ++c.steps;
            const int32_t round = static_cast<int32_t>(step.currentRound);
            omkDataWrite(c.out, &round, sizeof round);
        }
    });
    threads.emplace_back([&c] {
        while (!c.stop.load()) {
            int32_t value = 0;
            if (omkDataRead(c.in, nullptr, &value, sizeof value) == OMK_RETCODE_OK) {
                ++c.samples;
                if (c.armed.exchange(false)) {
                    omkObjectExit(c.model, 0);
                    c.exited = true;
                    return;
                }
            }
            std::this_thread::sleep_for(kPoll);  // a pace, not a wait for anything
        }
    });
    return threads;
}

// Tokens from the test: 'n' answered 'y' once a step and a sample have come
// after it; 'a' arms the exit (answered 'a'). The child then waits for the
// exit, closes the model (after an exit of its own for SecondExit) and
// answers 'd', or 'f' when a check failed.
int modelBody(const Channel& ch, const Place& place, const std::string& config, Kind kind)
{
    if (!enter(place)) return 90;
    ::setenv("QNDDS_HOME", CLOCK_QOS_HOME, 1);
    Child child;
    child.kind = kind;
    g = &child;
    const OMKTypeInfo info = {"5e1f0c0d-0000-4000-8000-0000000e0e17", "ExitModel", "exits", "1.0"};
    child.model = omkCreateObject(&info, config.c_str(), "1.0", nullptr);
    child.object = handle_cast<CModel>(child.model);
    if (child.object == nullptr) return 91;
    const bool active = kind == Kind::ActiveInput;
    omkObjectRegisterCommandCallback(child.model, onCommand);
    omkObjectRegisterEventCallback(child.model, onEvent);
    omkObjectRegisterReceivedEvent(child.model, "quit");
    if (!active) omkObjectRegisterStepCallback(child.model, onStep);
    child.out = omkObjectRegisterOutputFunction(child.model, "out", OMK_UUID_INT32);
    child.in = omkObjectRegisterInputFunction(child.model, "in", OMK_UUID_INT32, active ? nullptr : onInput);
    if (child.out == OMK_INVALID_HANDLE || child.in == OMK_INVALID_HANDLE) return 92;
    if (omkObjectJoin(child.model) != OMK_RETCODE_OK) return 93;
    std::vector<std::thread> threads;
    if (active) threads = startActiveThreads(child);
    OMKHandle timer = OMK_INVALID_HANDLE;
    bool armed = false;
    for (char k; !armed && (k = ch.receive(std::chrono::seconds(180))) != 0 && k != 'q';) {
        if (k == 'n') {
            const long long steps = child.steps.load(), samples = child.samples.load();
            const bool both = omktest::waitUntil(
                [&] { return child.steps.load() > steps && child.samples.load() > samples; }, omktest::kStallLimit,
                kPoll);
            ch.send(both ? 'y' : 'n');
        } else if (k == 'a') {
            child.holdStep = stepHolds(kind);
            if (kind == Kind::Close || kind == Kind::SecondExit) threads.emplace_back(exitOutsideCallbacks);
            child.armed = true;
            if (kind == Kind::Timer) {
                timer = omkCreateTimer(5, 0, onTimer, nullptr);
                omkStartTimer(timer);
            }
            armed = ch.send('a');
        }
    }
    if (!armed) return 94;
    Checks checks;
    checks.that(omktest::waitUntil([&] { return omkObjectWait(child.model, 0) == OMK_RETCODE_NOT_ENABLED; },
                                   omktest::kStallLimit, kPoll));
    if (active) {
        child.stop = true;
        for (std::thread& t : threads) t.join();
        threads.clear();
    }
    if (kind == Kind::SecondExit) {
        // Returns only once the first exit has torn the model down.
        omkObjectExit(child.model, 0);
        checks.that(!CModelTestAccess::tearingDown(*child.object));
        checks.that(!child.object->hasStatusBroadcastor());
        checks.that(!child.object->serverManager().isConnect());
        checks.that(!CModelTestAccess::transferUp(*child.object));
        checks.that(child.waited.load() && child.returned.load());
    }
    // Waits for the teardown under way before the inputs and outputs go.
    checks.that(omkCloseHandle(child.model) == OMK_RETCODE_OK);
    checks.that(child.exited.load());
    if (exitsInCallback(kind)) {
        checks.that(child.stopped.load());
        checks.that(child.underWay.load());
    }
    if (kind != Kind::ActiveInput) checks.that(child.waited.load() && child.returned.load());
    for (std::thread& t : threads) t.join();
    if (timer != OMK_INVALID_HANDLE) omkDestroyTimer(timer);
    g = nullptr;
    ch.send(checks.failed == 0 ? 'd' : 'f');
    return checks.failed;
}

// ---- the test process ----

// A task of its own per run, so that copies running side by side never meet.
std::string taskOf(Kind kind)
{
    char text[40];
    std::snprintf(text, sizeof text, "5e1f0c0d-%04x-4000-8000-0000e0e1%04x", static_cast<unsigned>(::getpid()) & 0xFFFFu,
                  static_cast<unsigned>(kind));
    return text;
}

std::string modelConfig(const std::string& task, bool passive)
{
    return "<model><instance name=\"exiting\"></instance><task uuid=\"" + task +
           "\" name=\"exit\" time_step=\"10\" join_wait_time=\"0\" passive=\"" + (passive ? "1" : "0") +
           "\"/></model>";
}

void runExit(Kind kind, unsigned domain)
{
    const standin::Trigger trigger = kind == Kind::Command ? standin::Trigger::Pause
                                     : kind == Kind::Event ? standin::Trigger::QuitEvent
                                                           : standin::Trigger::None;
    const std::string task = taskOf(kind);
    standin::runArmedModel(domain, kDesignDomain, task, modelConfig(task, kind != Kind::ActiveInput), trigger,
                           [kind](const Channel& ch, const Place& place, const std::string& config) {
                               return modelBody(ch, place, config, kind);
                           });
}

TEST(ModelExit, InTheStepCallback) { runExit(Kind::Step, omktest::kDomainModelExitStep); }

TEST(ModelExit, InTheCommandCallback) { runExit(Kind::Command, omktest::kDomainModelExitCommand); }

TEST(ModelExit, InTheEventCallback) { runExit(Kind::Event, omktest::kDomainModelExitEvent); }

TEST(ModelExit, InThePassiveInputCallback) { runExit(Kind::PassiveInput, omktest::kDomainModelExitPassiveInput); }

TEST(ModelExit, FromTheThreadThatReadsAnActiveInput)
{
    runExit(Kind::ActiveInput, omktest::kDomainModelExitActiveInput);
}

TEST(ModelExit, InAUserTimerCallback) { runExit(Kind::Timer, omktest::kDomainModelExitTimer); }

TEST(ModelExit, CloseWaitsForTheExitOfAnotherThread) { runExit(Kind::Close, omktest::kDomainModelExitClose); }

TEST(ModelExit, SecondExitReturnsOnlyOnceTheFirstHasEnded)
{
    runExit(Kind::SecondExit, omktest::kDomainModelExitSecond);
}

}  // namespace
