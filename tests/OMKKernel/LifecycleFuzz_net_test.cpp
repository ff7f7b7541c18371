// The lifecycle fuzzer: seeded random sequences of the kernel's C and C++
// calls, made from several threads of a model program and from inside every
// kind of callback the kernel makes (step, command, event, input, match and
// user timer), while the stand-in task server of the test process drives the
// model with random actions (design, parameters, START, PAUSE, RESUME, STEP,
// STOP, RESET, RELEASE, events, status requests and periods, a restart of
// the server, a model process killed). Every call must give a code its
// lifecycle rule allows (docs/kernel.md), none may hang, and the sanitizers
// watch that nothing reachable is freed.
//
// One sequence is one model's life in the model process: made through the C
// interface (omkCreateObject .. omkCloseHandle) or the C++ one (a class of
// omk::ModelBase, new .. delete), registrations, joins and exits, and calls
// from worker threads and callbacks until the main thread ends it. Models
// run in children forked before this process makes any DDS entity; a killed
// model's child is followed by a spare one, which goes on with the next
// sequence.
//
// OMK_LIFECYCLE_FUZZ_SEED=<n> replays the run of one seed (its sequences and
// the server's actions; the threads' interleaving is the machine's).
// OMK_LIFECYCLE_FUZZ_SECONDS=<s> runs random seeds for that long (the long
// run of FromTheEnvironment), OMK_LIFECYCLE_FUZZ_SEQUENCES=<n> sets the
// sequences of a seed. A failing run prints its seed and the last calls of
// every thread.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ModelTestSupport.h"
#include "OMKKernel/OMKKernel.h"
#include "OMKKernel/OMKModelBase.h"
#include "StandInSupport.h"
#include "TestSupport.h"
#include "TestTimeouts.h"

namespace {

using namespace msgtest;
using Channel = omktest::PeerProcess::Channel;
using standin::StandIn;
using Steady = std::chrono::steady_clock;
using std::chrono::milliseconds;

const unsigned kDesignDomain = 12;
const OMKTypeInfo kInfo = {"5e1f0c0d-0000-4000-8000-00000000f022", "FuzzModel", "lifecycle fuzz", "1.0"};
// The names of every registration, few enough that they clash now and then.
const char* const kOutputs[] = {"out0", "out1"};
const char* const kInputs[] = {"in0", "in1"};
const char* const kEvents[] = {"go", "quit"};
const char* const kProperties[] = {"p0", "p1"};

uint64_t mix(uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

struct Rng {
    std::mt19937_64 engine;
    explicit Rng(uint64_t seed = 0) : engine(seed) {}
    unsigned below(unsigned n) { return n == 0 ? 0 : static_cast<unsigned>(engine() % n); }
    bool chance(unsigned percent) { return below(100) < percent; }
    // A wait time of a kernel call: mostly none or short; inside callbacks
    // never without limit.
    int waitMs(bool unbounded)
    {
        const unsigned p = below(100);
        if (p < 50) return 0;
        if (p < 90 || !unbounded) return 1 + static_cast<int>(below(20));
        return -1;
    }
};

// ---- the model process ----

enum class Api { C, Cxx };

// What a model is configured to be; one configuration file each.
struct Shape {
    bool local;
    bool passive;
    int joinWaitMs;
};
const Shape kShapes[] = {{false, true, 0}, {false, true, 200}, {false, false, 0}, {false, false, 200},
                         {true, true, 0},  {true, false, 0}};

std::string configPath(const std::string& dir, size_t shape) { return dir + "/fuzz" + std::to_string(shape) + ".xml"; }

std::string configText(const std::string& task, const Shape& s)
{
    std::string design;
    if (s.local) {
        design = " local=\"1\"><domain id=\"" + std::to_string(kDesignDomain) +
                 "\"/><inputs><input name=\"in0\" topic=\"loop\"><reliable>true</reliable></input>"
                 "<input name=\"in1\" topic=\"side\"/></inputs><outputs>"
                 "<output name=\"out0\" topic=\"loop\"><reliable>true</reliable></output>"
                 "<output name=\"out1\" topic=\"side\"/></outputs></instance>";
    } else {
        design = "></instance>";
    }
    return "<model><instance name=\"fuzzed\"" + design + "<task uuid=\"" + task +
           "\" name=\"fuzz\" time_step=\"10\" join_wait_time=\"" + std::to_string(s.joinWaitMs) + "\" passive=\"" +
           (s.passive ? "1" : "0") + "\"/></model>";
}

// The last calls of one thread, for the report of a failure.
struct Trail {
    std::mutex mutex;
    std::map<std::string, std::deque<std::string>> threads;
    void add(const std::string& thread, const std::string& call)
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::deque<std::string>& d = threads[thread];
        d.push_back(call);
        if (d.size() > 24) d.pop_front();
    }
    std::string text()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::string out;
        for (auto& t : threads) {
            out += "  " + t.first + ":";
            for (const std::string& c : t.second) out += " " + c;
            out += "\n";
        }
        return out;
    }
};

class FuzzModel;

// One model's life: what the threads and callbacks share.
struct Sequence {
    uint64_t seed = 0;
    int index = 0;
    Api api = Api::C;
    Shape shape{};
    std::string config;
    std::atomic<OMKHandle> model{OMK_INVALID_HANDLE};  // C
    FuzzModel* cxx = nullptr;                          // C++
    // Set before a close (or delete) is asked: from then on every call may
    // find no model.
    std::atomic<bool> closeAsked{false};
    std::atomic<bool> stop{false};
    std::array<std::atomic<OMKHandle>, 2> outputs{};
    std::array<std::atomic<OMKHandle>, 2> inputs{};
    std::atomic<long long> calls{0};
    std::atomic<long long> callbacks{0};
    std::mutex timersMutex;
    std::vector<OMKHandle> timers;  // user timers not yet destroyed
    std::mutex failureMutex;
    std::string failure;
    Trail trail;
    int property[2][4] = {};

    void fail(const std::string& what)
    {
        std::lock_guard<std::mutex> lock(failureMutex);
        if (failure.empty()) failure = what;
    }
    bool failed()
    {
        std::lock_guard<std::mutex> lock(failureMutex);
        return !failure.empty();
    }
};

std::atomic<Sequence*> g_sequence{nullptr};
// Bumped per sequence, so that a callback thread draws from a generator of
// the current one.
std::atomic<unsigned> g_generation{0};

std::string threadLabel()
{
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    std::ostringstream out;
    out << name << "#" << (static_cast<unsigned long>(pthread_self()) % 10007);
    return out.str();
}

// The calls a thread may make. Inside a callback the waits are bounded.
enum Op {
    kJoin,
    kExit,
    kWait,
    kClose,
    kCloseChild,
    kLocalControl,
    kTimestamp,
    kName,
    kRegister,
    kWrite,
    kWriteWrongSize,
    kRead,
    kAvailable,
    kCommandRead,
    kCommandInit,
    kStepWait,
    kStepEnd,
    kEventSend,
    kEventRead,
    kState,
    kLog,
    kTimer,
    kCreate,
    kOps
};
const char* const kOpNames[] = {"join", "exit", "wait", "close", "closeChild", "local", "timestamp", "name",
                                "register", "write", "writeWrongSize", "read", "available", "commandRead",
                                "commandInit", "stepWait", "stepEnd", "eventSend", "eventRead", "state", "log",
                                "timer", "create"};
static_assert(sizeof kOpNames / sizeof kOpNames[0] == kOps, "a name per call");

// Weights per call, for the worker threads and the callbacks; the main
// thread adds its own lifecycle calls.
const unsigned kWeights[kOps] = {3, 3, 4, 0, 2, 4, 2, 2, 4, 14, 2, 8, 3, 6, 3, 6, 4, 4, 4, 3, 2, 4, 1};

Op pick(Rng& r, const unsigned (&weights)[kOps])
{
    unsigned total = 0;
    for (unsigned w : weights) total += w;
    unsigned x = r.below(total);
    for (int op = 0; op < kOps; ++op) {
        if (x < weights[op]) return static_cast<Op>(op);
        x -= weights[op];
    }
    return kWait;
}

// How often each call gave each code, by where it was made: the figures of
// a run. Index 23 counts calls that give no code.
const int kCodes = 24;
std::atomic<long long> g_tally[kOps][3][kCodes];

void writeTally(const char* path)
{
    std::ofstream out(path);
    for (int op = 0; op < kOps; ++op)
        for (int w = 0; w < 3; ++w)
            for (int c = 0; c < kCodes; ++c)
                out << g_tally[op][w][c].load() << " ";
}

bool inSet(int code, const std::vector<int>& allowed)
{
    return std::find(allowed.begin(), allowed.end(), code) != allowed.end();
}

// Where a call is made from.
enum class Context { Thread, ModelCallback, Timer };

void doOps(Sequence& s, Rng& r, Context where, int count);

// ---- the C++ model ----

class FuzzReaderListener : public omk::DataReaderListener {
public:
    void onDataAvailable(omk::DataReader* reader, const void* data, unsigned size) override;
    void onSubscriptionMatched(omk::DataReader*, DDS::DataReader*, const OMKUuid&, bool) override;
};

class FuzzWriterListener : public omk::DataWriterListener {
public:
    void onPublicationMatched(omk::DataWriter*, DDS::DataWriter*, const OMKUuid&, bool) override;
};

void inCallback(const char* kind);

class FuzzModel : public omk::ModelBase {
public:
    explicit FuzzModel(const omk::TypeInfo& info) : omk::ModelBase(info)
    {
        for (int k = 0; k < 2; ++k) {
            readers[k].reset(new omk::DataReader(OMK_UUID_INT32));
            writers[k].reset(new omk::DataWriter(OMK_UUID_INT32));
        }
    }
    int onInitialize() override
    {
        inCallback("init");
        return 0;
    }
    int onCommandCallback(const OMKCommandData*) override
    {
        inCallback("command");
        return 0;
    }
    int onStepCallback(const OMKStepPara*) override
    {
        inCallback("step");
        return 0;
    }
    int onEventCallback(const char*, const void*, unsigned) override
    {
        inCallback("event");
        return 0;
    }

    std::unique_ptr<omk::DataReader> readers[2];
    std::unique_ptr<omk::DataWriter> writers[2];
    FuzzReaderListener readerListener;
    FuzzWriterListener writerListener;
};

void FuzzReaderListener::onDataAvailable(omk::DataReader*, const void*, unsigned) { inCallback("input"); }
void FuzzReaderListener::onSubscriptionMatched(omk::DataReader*, DDS::DataReader*, const OMKUuid&, bool)
{
    inCallback("match");
}
void FuzzWriterListener::onPublicationMatched(omk::DataWriter*, DDS::DataWriter*, const OMKUuid&, bool)
{
    inCallback("match");
}

// ---- the callbacks of the C model ----

int cCommand(const OMKCommandData*)
{
    inCallback("command");
    return 0;
}
int cEvent(const char*, const void*, uint32_t)
{
    inCallback("event");
    return 0;
}
void cStep(const OMKStepPara*) { inCallback("step"); }
void cInput(const OMKMessageHead*, const void*) { inCallback("input"); }
void cManagedTimer(int64_t, int64_t, int64_t) {}

void userTimer(int64_t, int64_t, int64_t, void* self)
{
    Sequence* s = g_sequence.load();
    inCallback("timer");
    // Now and then a timer ends itself from its own callback.
    thread_local Rng r(mix(reinterpret_cast<uintptr_t>(self)));
    if (s != nullptr && r.chance(5)) {
        {
            std::lock_guard<std::mutex> lock(s->timersMutex);
            auto it = std::find(s->timers.begin(), s->timers.end(), static_cast<OMKHandle>(self));
            if (it == s->timers.end()) return;
            s->timers.erase(it);
        }
        omkDestroyTimer(self);
    }
}

// A callback's share of the calls: from a generator of this thread and
// sequence, now and then a call or two. A user timer is no callback of the
// model: only its waits are kept bounded.
void inCallback(const char* kind)
{
    const bool ofModel = std::strcmp(kind, "timer") != 0;
    Sequence* s = g_sequence.load();
    if (s == nullptr) return;
    ++s->callbacks;
    thread_local unsigned generation = ~0u;
    thread_local Rng r;
    const unsigned g = g_generation.load();
    if (generation != g) {
        generation = g;
        r = Rng(mix(s->seed ^ mix(std::hash<std::string>()(threadLabel()))));
    }
    if (s->stop.load() || !r.chance(30)) return;
    s->trail.add(threadLabel(), std::string("[") + kind + "]");
    doOps(*s, r, ofModel ? Context::ModelCallback : Context::Timer, 1 + static_cast<int>(r.below(2)));
}

// ---- one call ----

// A registered input or output, or OMK_INVALID_HANDLE.
OMKHandle anyOf(std::array<std::atomic<OMKHandle>, 2>& handles, Rng& r)
{
    const OMKHandle h = handles[r.below(2)].load();
    return h != nullptr ? h : OMK_INVALID_HANDLE;
}

// The model's calls in C or C++; each checks its code against what its
// rule allows, where a model that may be gone adds the no-model code.
void call(Sequence& s, Rng& r, Op op, Context where)
{
    const bool inCb = where == Context::ModelCallback;
    const bool bounded = where != Context::Thread;
    const OMKHandle m = s.model.load();
    FuzzModel* x = s.cxx;
    const bool cxx = s.api == Api::Cxx;
    int code = 0;
    std::vector<int> allowed;
    bool check = false;
    std::string detail;
    const auto started = Steady::now();
    switch (op) {
    case kJoin:
        if (cxx) {
            code = x->join(0) ? 0 : 1;
            // Inside a callback a join cannot run.
            if (inCb && code == 0) s.fail("a C++ join inside a callback succeeded");
        } else {
            code = omkObjectJoin(m);
            check = true;
            allowed = inCb ? std::vector<int>{OMK_RETCODE_ILLEGAL_OPERATION}
                           : std::vector<int>{OMK_RETCODE_OK, OMK_RETCODE_ERROR, OMK_RETCODE_ILLEGAL_OPERATION};
        }
        break;
    case kExit:
        if (cxx)
            x->exit(0);
        else
            omkObjectExit(m, 0);
        break;
    case kWait:
        if (cxx) {
            code = x->status();
            check = true;
            allowed = {OMK_MODEL_STATUS_READY, OMK_MODEL_STATUS_JOINED, OMK_MODEL_STATUS_EXITED};
        } else {
            code = omkObjectWait(m, r.waitMs(false));
            check = true;
            allowed = {OMK_RETCODE_OK, OMK_RETCODE_NOT_ENABLED};
        }
        break;
    case kClose:
        // The C model only; the main thread deletes the C++ one.
        if (!cxx) {
            s.closeAsked = true;
            code = omkCloseHandle(m);
            check = true;
            allowed = {OMK_RETCODE_OK};
        }
        break;
    case kCloseChild:
        if (!cxx) {
            const OMKHandle child = r.chance(50) ? anyOf(s.outputs, r) : anyOf(s.inputs, r);
            if (child == OMK_INVALID_HANDLE) break;
            // An input or output goes only with its model.
            code = omkCloseHandle(child);
            check = true;
            allowed = {OMK_RETCODE_ILLEGAL_OPERATION};
        }
        break;
    case kLocalControl: {
        const OMKCommandType c = static_cast<OMKCommandType>(r.below(10));
        detail = std::to_string(c);
        if (!cxx) omkObjectLocalControl(m, c);
        break;
    }
    case kTimestamp:
        if (cxx) {
            omk::Timeval tv{};
            x->current(&tv);
        } else {
            const int64_t t = omkObjectCurrentTimestamp(m);
            code = t >= 0 ? 0 : 1;
            check = true;
            allowed = {0};
        }
        break;
    case kName:
        if (!cxx) {
            code = omkGetName(m) != nullptr && omkGetParent(m) == nullptr ? 0 : 1;
            check = true;
            allowed = {0};
        } else {
            code = x->runningMode();
            check = true;
            allowed = {OMK_MODE_PASSIVE, OMK_MODE_ACTIVE};
        }
        break;
    case kRegister: {
        const unsigned which = r.below(10);
        const unsigned k = r.below(2);
        detail = std::to_string(which);
        if (cxx) {
            switch (which) {
            case 0: x->registerOutput(kOutputs[k], x->writers[k].get(), &x->writerListener); break;
            case 1: x->registerInput(kInputs[k], x->readers[k].get(), &x->readerListener); break;
            case 2: x->registerReceivedEvent(kEvents[k]); break;
            case 3: x->registerProperty(kProperties[k], OMK_UUID_INT32, s.property[k], sizeof s.property[k]); break;
            case 4: x->registerDesign("design", 6); break;
            case 5: x->setVersion("2.0"); break;
            default: x->setConfigFile(s.config.c_str()); break;
            }
            break;
        }
        switch (which) {
        case 0: {
            const OMKHandle h = omkObjectRegisterOutputFunction(m, kOutputs[k], OMK_UUID_INT32);
            if (h != OMK_INVALID_HANDLE) s.outputs[k] = h;
            break;
        }
        case 1: {
            const OMKHandle h =
                omkObjectRegisterInputFunction(m, kInputs[k], OMK_UUID_INT32, r.chance(70) ? cInput : nullptr);
            if (h != OMK_INVALID_HANDLE) s.inputs[k] = h;
            break;
        }
        case 2: omkObjectRegisterReceivedEvent(m, kEvents[k]); break;
        case 3:
            code = omkObjectRegisterProperty(m, kProperties[k], OMK_UUID_INT32, s.property[k], sizeof s.property[k]);
            check = true;
            allowed = {OMK_RETCODE_OK, OMK_RETCODE_UNSUPPORTED, OMK_RETCODE_EXISTS};
            break;
        case 4: omkObjectRegisterCommandCallback(m, cCommand); break;
        case 5: omkObjectRegisterEventCallback(m, cEvent); break;
        case 6: omkObjectRegisterStepCallback(m, cStep); break;
        case 7: omkObjectSetStepWait(m, r.chance(50)); break;
        case 8: omkObjectRegisterTimerFunction(m, k == 0 ? "tick" : "tock", cManagedTimer); break;
        default: {
            static const unsigned char design[] = "design";
            omkObjectRegisterDesign(m, design, sizeof design);
            break;
        }
        }
        break;
    }
    case kWrite: {
        const int32_t v = static_cast<int32_t>(r.below(1000));
        if (cxx) {
            code = x->writers[r.below(2)]->write(&v, sizeof v);
            check = true;
            // 4: not (yet) registered as an output.
            allowed = {OMK_RETCODE_OK, OMK_RETCODE_ILLEGAL_OPERATION, OMK_RETCODE_PRECONDITION_NOT_MET};
        } else {
            const OMKHandle out = anyOf(s.outputs, r);
            if (out == OMK_INVALID_HANDLE) break;
            code = omkDataWrite(out, &v, sizeof v);
            check = true;
            allowed = {OMK_RETCODE_OK, OMK_RETCODE_ILLEGAL_OPERATION};
        }
        break;
    }
    case kWriteWrongSize: {
        const int64_t v = 7;
        if (cxx) {
            code = x->writers[r.below(2)]->write(&v, sizeof v);
            check = true;
            allowed = {OMK_RETCODE_BAD_PARAMETER, OMK_RETCODE_ILLEGAL_OPERATION, OMK_RETCODE_PRECONDITION_NOT_MET};
        } else {
            const OMKHandle out = anyOf(s.outputs, r);
            if (out == OMK_INVALID_HANDLE) break;
            code = omkDataWrite(out, &v, sizeof v);
            check = true;
            allowed = {OMK_RETCODE_BAD_PARAMETER, OMK_RETCODE_ILLEGAL_OPERATION};
        }
        break;
    }
    case kRead: {
        int32_t v = 0;
        if (cxx) {
            code = x->readers[r.below(2)]->read(nullptr, nullptr, &v, sizeof v);
            check = true;
            allowed = {OMK_RETCODE_OK, OMK_RETCODE_NO_DATA, OMK_RETCODE_ILLEGAL_OPERATION,
                       OMK_RETCODE_PRECONDITION_NOT_MET};
        } else {
            const OMKHandle in = anyOf(s.inputs, r);
            if (in == OMK_INVALID_HANDLE) break;
            code = omkDataRead(in, nullptr, &v, sizeof v);
            check = true;
            allowed = {OMK_RETCODE_OK, OMK_RETCODE_NO_DATA, OMK_RETCODE_ILLEGAL_OPERATION};
            omkDataReadEnd(in, &v);
        }
        break;
    }
    case kAvailable:
        if (!cxx) {
            const OMKHandle in = anyOf(s.inputs, r);
            const int32_t v = 5;
            if (in != OMK_INVALID_HANDLE) omkDataAvailable(in, nullptr, &v, sizeof v);
        }
        break;
    case kCommandRead:
        if (!cxx) {
            OMKCommandData d{};
            code = omkObjectCommandRead(m, &d, r.waitMs(!bounded));
            check = true;
            allowed = {OMK_RETCODE_OK,      OMK_RETCODE_ERROR,   OMK_RETCODE_TIMEOUT,     OMK_RETCODE_NO_DATA,
                       OMK_RETCODE_ILLEGAL_OPERATION, OMK_RETCODE_ALREADY_READ, OMK_RETCODE_OUT_OF_RESOURCES};
            if (code == OMK_RETCODE_OK) {
                if (d.command == OMK_COMMAND_INIT && r.chance(50))
                    omkObjectCommandInitEnd(m, 0, "");
                else
                    omkObjectCommandEnd(m, &d, static_cast<int>(r.below(3)), r.chance(50) ? nullptr : "fuzz");
            }
        }
        break;
    case kCommandInit:
        if (!cxx) {
            code = omkObjectCommandInitWait(m, r.waitMs(!bounded));
            check = true;
            allowed = {OMK_RETCODE_OK, OMK_RETCODE_ALREADY_CALLBACK, OMK_RETCODE_ERROR, OMK_RETCODE_TIMEOUT,
                       OMK_RETCODE_NO_DATA};
            if (code == OMK_RETCODE_OK || r.chance(20)) omkObjectCommandInitEnd(m, 0, nullptr);
        }
        break;
    case kStepWait:
        if (!cxx) {
            OMKStepPara p{};
            code = omkObjectStepWait(m, &p, r.waitMs(!bounded));
            check = true;
            allowed = {OMK_RETCODE_OK, OMK_RETCODE_ERROR, OMK_RETCODE_TIMEOUT, OMK_RETCODE_NO_DATA,
                       OMK_RETCODE_ILLEGAL_OPERATION};
            if (code == OMK_RETCODE_OK) omkObjectStepEnd(m, p.currentRound);
        }
        break;
    case kStepEnd:
        if (!cxx) omkObjectStepEnd(m, static_cast<int64_t>(r.below(5)));
        break;
    case kEventSend: {
        const char* name = kEvents[r.below(2)];
        if (cxx) {
            x->sendEvent(name, "e", 1);
        } else {
            code = omkObjectEventSend(m, name, "e", 1);
            check = true;
            allowed = {OMK_RETCODE_OK, OMK_RETCODE_PRECONDITION_NOT_MET};
        }
        break;
    }
    case kEventRead:
        if (!cxx) {
            char buffer[8];
            uint32_t got = 0;
            code = omkObjectEventRead(m, kEvents[r.below(2)], buffer, r.chance(80) ? sizeof buffer : 1, &got,
                                      r.waitMs(!bounded));
            check = true;
            allowed = {OMK_RETCODE_OK,      OMK_RETCODE_ERROR,   OMK_RETCODE_OUT_OF_RESOURCES,
                       OMK_RETCODE_TIMEOUT, OMK_RETCODE_NO_DATA, OMK_RETCODE_ILLEGAL_OPERATION};
        }
        break;
    case kState:
        if (cxx) {
            if (!x->sendState("load", "1", 1)) s.fail("a C++ state with a name was refused");
        } else {
            omkObjectStateSend(m, "load", "1", 1);
        }
        break;
    case kLog: omkLog(__FILE__, __LINE__, "fuzz", 5, "call %lld", static_cast<long long>(s.calls.load())); break;
    case kTimer: {
        // The list's lock is never held across a timer call: a destroy waits
        // for the timer's callback, which may want the list.
        std::unique_lock<std::mutex> lock(s.timersMutex);
        if (s.timers.empty() || r.chance(40)) {
            if (s.timers.size() < 4) {
                lock.unlock();
                const OMKHandle t = omkCreateTimer(1 + static_cast<int>(r.below(10)), r.chance(70) ? 1 : 0,
                                                   userTimer, nullptr);
                if (t == OMK_INVALID_HANDLE) {
                    s.fail("a user timer could not be made");
                } else {
                    omkStartTimer(t);
                    lock.lock();
                    s.timers.push_back(t);
                }
            }
        } else {
            const size_t i = r.below(static_cast<unsigned>(s.timers.size()));
            const OMKHandle t = s.timers[i];
            const unsigned what = r.below(3);
            if (what == 2) s.timers.erase(s.timers.begin() + static_cast<long>(i));
            lock.unlock();
            // Starting or stopping a timer another thread destroyed meanwhile does nothing.
            switch (what) {
            case 0: omkStopTimer(t); break;
            case 1: omkStartTimer(t); break;
            default: omkDestroyTimer(t); break;
            }
        }
        break;
    }
    case kCreate: {
        // A second model while this one lives: refused (one per process).
        const OMKHandle other = omkCreateObject(&kInfo, s.config.c_str(), "1.0", nullptr);
        code = other == OMK_INVALID_HANDLE ? 1 : 0;
        check = true;
        allowed = {1};
        if (other != OMK_INVALID_HANDLE && omkCloseHandle(other) != OMK_RETCODE_OK) s.fail("a second model's close failed");
        break;
    }
    default: break;
    }
    ++s.calls;
    const long long tookMs =
        std::chrono::duration_cast<milliseconds>(Steady::now() - started).count();
    g_tally[op][static_cast<int>(where)][check ? std::min(std::max(code, 0), kCodes - 2) : kCodes - 1]++;
    std::string record = kOpNames[op];
    if (!detail.empty()) record += "(" + detail + ")";
    if (check) record += "=" + std::to_string(code);
    s.trail.add(threadLabel(), record);
    // A model that may be gone answers as for no model.
    const bool gone = s.closeAsked.load();
    if (check && !inSet(code, allowed)) {
        // The no-model answers: 3, -1 or null; a child's close that meets
        // its model's close waits for it and gives 0.
        const bool noModel = code == OMK_RETCODE_BAD_PARAMETER || op == kTimestamp || op == kName ||
                             (op == kCloseChild && code == OMK_RETCODE_OK) || (op == kCreate && code == 0);
        if (!(gone && noModel))
            s.fail(std::string(kOpNames[op]) + (inCb ? " in a callback" : "") + " gave " + std::to_string(code));
    }
    // Only the calls that wait for the model's leaving may take long.
    const bool mayWaitLong = op == kCommandRead || op == kCommandInit || op == kStepWait || op == kEventRead;
    if (!mayWaitLong && tookMs > omktest::kStallLimit.count())
        s.fail(std::string(kOpNames[op]) + " took " + std::to_string(tookMs) + " ms");
}

void doOps(Sequence& s, Rng& r, Context where, int count)
{
    for (int i = 0; i < count && !s.failed(); ++i) {
        Op op = pick(r, kWeights);
        // A close now and then, from anywhere, most often from inside the
        // model's callbacks: the C model's rarest call.
        if (s.api == Api::C && r.below(where == Context::ModelCallback ? 40 : 300) == 0) op = kClose;
        call(s, r, op, where);
    }
}

// ---- one sequence on the main thread ----

// Until the model of the sequence before is gone, then the new one made.
bool makeModel(Sequence& s)
{
    bool made = false;
    omktest::waitUntil(
        [&] {
            if (s.api == Api::C) {
                s.model = omkCreateObject(&kInfo, s.config.c_str(), "1.0", nullptr);
                made = s.model.load() != OMK_INVALID_HANDLE;
            } else {
                try {
                    const omk::TypeInfo info = {kInfo.uuid, kInfo.name, kInfo.note, kInfo.version};
                    s.cxx = new FuzzModel(info);
                    s.cxx->setConfigFile(s.config.c_str());
                    made = true;
                } catch (const std::runtime_error&) {
                    made = false;
                }
            }
            return made;
        },
        omktest::kStallLimit, milliseconds(2));
    return made;
}

// The registrations a model starts with.
void registerFirst(Sequence& s, Rng& r)
{
    if (s.api == Api::Cxx) {
        FuzzModel& x = *s.cxx;
        for (int k = 0; k < 2; ++k) {
            if (r.chance(85)) x.registerOutput(kOutputs[k], x.writers[k].get(), &x.writerListener);
            if (r.chance(85)) x.registerInput(kInputs[k], x.readers[k].get(), &x.readerListener);
            if (r.chance(70)) x.registerReceivedEvent(kEvents[k]);
        }
        return;
    }
    const OMKHandle m = s.model.load();
    if (r.chance(80)) omkObjectRegisterCommandCallback(m, cCommand);
    if (r.chance(80)) omkObjectRegisterEventCallback(m, cEvent);
    if (r.chance(80)) omkObjectRegisterStepCallback(m, cStep);
    if (r.chance(20)) omkObjectSetStepWait(m, true);
    for (int k = 0; k < 2; ++k) {
        if (r.chance(70)) omkObjectRegisterReceivedEvent(m, kEvents[k]);
        if (r.chance(85)) s.outputs[k] = omkObjectRegisterOutputFunction(m, kOutputs[k], OMK_UUID_INT32);
        if (r.chance(85))
            s.inputs[k] = omkObjectRegisterInputFunction(m, kInputs[k], OMK_UUID_INT32, r.chance(70) ? cInput : nullptr);
    }
}

// Weights of the main thread: the lifecycle first.
const unsigned kMainWeights[kOps] = {14, 8, 4, 0, 1, 5, 1, 1, 3, 4, 1, 2, 1, 1, 1, 1, 1, 2, 1, 1, 1, 3, 1};

// One model's life; true when every call gave what its rule allows.
bool runSequence(Sequence& s, int workers, int mainCalls, int workerCalls)
{
    Rng r(s.seed);
    // Every handle of the model before is gone with it.
    if (!omktest::waitUntil([] { return HandleWrapper::liveCount() == 0; }, omktest::kStallLimit, milliseconds(2))) {
        s.fail(std::to_string(HandleWrapper::liveCount()) + " handles of the model before are left");
        return false;
    }
    if (!makeModel(s)) {
        s.fail("no model could be made: the one before is not gone");
        return false;
    }
    s.trail.add("main", s.api == Api::C ? "create(C)" : "create(C++)");
    registerFirst(s, r);
    g_sequence = &s;
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w) {
        threads.emplace_back([&s, w, workerCalls] {
            Rng wr(mix(s.seed + 0x100 + static_cast<uint64_t>(w)));
            for (int i = 0; i < workerCalls && !s.stop.load() && !s.failed(); ++i) {
                doOps(s, wr, Context::Thread, 1);
                // A pace of the program's own, not a wait for anything.
                if (wr.chance(30)) std::this_thread::sleep_for(std::chrono::microseconds(wr.below(3000)));
            }
        });
    }
    for (int i = 0; i < mainCalls && !s.failed() && !s.closeAsked.load(); ++i) {
        Op op = pick(r, kMainWeights);
        if (s.api == Api::C && r.below(60) == 0) op = kClose;
        call(s, r, op, Context::Thread);
        // A pace of the program's own, long enough now and then for the
        // server to find the model and drive it.
        std::this_thread::sleep_for(milliseconds(r.chance(15) ? 200 + r.below(800) : r.below(30)));
    }
    // The end: the workers stop, the waits they may be in end with the exit.
    s.stop = true;
    if (s.api == Api::C)
        omkObjectExit(s.model.load(), 0);
    else
        s.cxx->exit(0);
    for (std::thread& t : threads) t.join();
    std::vector<OMKHandle> timers;
    {
        std::lock_guard<std::mutex> lock(s.timersMutex);
        timers.swap(s.timers);
    }
    for (OMKHandle t : timers) omkDestroyTimer(t);
    if (s.api == Api::C) {
        s.closeAsked = true;
        const int rc = omkCloseHandle(s.model.load());
        // 3 when a close of the sequence has already taken effect.
        if (rc != OMK_RETCODE_OK && rc != OMK_RETCODE_BAD_PARAMETER) s.fail("the last close gave " + std::to_string(rc));
    } else {
        // Exited first, as a C++ model program must before its model goes.
        s.cxx->exit(0);
        s.closeAsked = true;
        delete s.cxx;
        s.cxx = nullptr;
    }
    s.trail.add("main", "end");
    return !s.failed();
}

// Tokens to the test: 's' per sequence done, 'F' a failure (the report in
// "failure.txt"), 'E' the end. From the test: 'g' and the first sequence's
// index as 4 bytes; 'q' ends.
struct ChildPlan {
    uint64_t seed;
    int sequences;
    int workers;
    int mainCalls;
    int workerCalls;
};

std::string sequenceReport(Sequence& s)
{
    std::ostringstream out;
    out << "sequence " << s.index << " (" << (s.api == Api::C ? "C" : "C++") << ", "
        << (s.shape.local ? "local" : "remote") << ", " << (s.shape.passive ? "passive" : "active") << "): "
        << s.failure << "\nthe last calls of each thread:\n"
        << s.trail.text();
    return out.str();
}

int modelProcess(const Channel& ch, const Place& place, const std::string& task, const ChildPlan& plan)
{
    if (!enter(place)) return 90;
    ::setenv("QNDDS_HOME", CLOCK_QOS_HOME, 1);
    for (size_t i = 0; i < sizeof kShapes / sizeof kShapes[0]; ++i)
        telecomtest::writeFile(configPath(place.dir, i), configText(task, kShapes[i]));
    // The kernel's records go to its file only.
    const OMKLogParam log = {"logs", nullptr, false, false, true, 3, 3, 4, 0};
    omkLogSet(&log);
    if (ch.receive(omktest::kRunLimit * 4) != 'g') return 0;  // a spare never needed
    int32_t first = 0;
    {
        char bytes[4];
        for (char& b : bytes) b = ch.receive(omktest::kStallLimit);
        std::memcpy(&first, bytes, 4);
    }
    // A sequence that does not end: its trail, for the test's report.
    std::atomic<bool> over{false};
    std::atomic<long long> progress{0};
    std::thread watchdog([&] {
        long long seen = -1;
        Steady::time_point since = Steady::now();
        while (!over.load()) {
            std::this_thread::sleep_for(milliseconds(100));  // a pace of its own
            if (progress.load() != seen) {
                seen = progress.load();
                since = Steady::now();
            } else if (Steady::now() - since > omktest::kStallLimit * 2) {
                if (Sequence* s = g_sequence.load()) std::ofstream("hang.txt") << sequenceReport(*s);
                since = Steady::now() + std::chrono::hours(1);
            }
        }
    });
    struct Join {
        std::atomic<bool>& over;
        std::thread& thread;
        ~Join()
        {
            over = true;
            thread.join();
        }
    } join{over, watchdog};
    long long calls = 0, callbacks = 0;
    for (int i = first; i < plan.sequences; ++i) {
        ++progress;
        std::unique_ptr<Sequence> owned(new Sequence);
        Sequence& s = *owned;
        s.seed = mix(plan.seed ^ mix(static_cast<uint64_t>(i) + 1));
        s.index = i;
        Rng pickShape(s.seed ^ 0x5A);
        s.api = pickShape.chance(35) ? Api::Cxx : Api::C;
        const size_t shape = pickShape.below(sizeof kShapes / sizeof kShapes[0]);
        s.shape = kShapes[shape];
        s.config = configPath(place.dir, shape);
        ++g_generation;
        const bool ok = runSequence(s, plan.workers, plan.mainCalls, plan.workerCalls);
        g_sequence = nullptr;
        calls += s.calls.load();
        callbacks += s.callbacks.load();
        std::ofstream("counts.txt") << calls << " " << callbacks << " " << (i + 1) << "\n";
        writeTally("tally.txt");
        if (!ok) {
            std::ofstream("failure.txt") << sequenceReport(s);
            ch.send('F');
            // The callbacks may still reach it: it stays.
            owned.release();
            return 1;
        }
        ch.send('s');
        // Callbacks of a model still going may read it: it stays.
        owned.release();
    }
    ch.send('E');
    return ch.receive(omktest::kStallLimit) == 'q' ? 0 : 0;
}

// ---- the test process: the stand-in and its random actions ----

struct Counts {
    long long calls = 0, callbacks = 0;
    int sequences = 0;
};

// The tallies of the model processes, added up.
struct Tally {
    std::vector<long long> n = std::vector<long long>(static_cast<size_t>(kOps) * 3 * kCodes, 0);
    void add(const std::string& dir)
    {
        std::ifstream in(dir + "/tally.txt");
        for (long long& v : n) {
            long long x = 0;
            if (!(in >> x)) return;
            v += x;
        }
    }
    void add(const Tally& o)
    {
        for (size_t i = 0; i < n.size(); ++i) n[i] += o.n[i];
    }
    // One line per call and place: "join (thread): 0 x123, 1 x5, 12 x400".
    std::string text() const
    {
        static const char* const places[] = {"thread", "model callback", "timer"};
        std::ostringstream out;
        for (int op = 0; op < kOps; ++op) {
            for (int w = 0; w < 3; ++w) {
                std::ostringstream line;
                long long total = 0;
                for (int c = 0; c < kCodes; ++c) {
                    const long long v = n[(static_cast<size_t>(op) * 3 + w) * kCodes + c];
                    if (v == 0) continue;
                    total += v;
                    line << " " << (c == kCodes - 1 ? std::string("-") : std::to_string(c)) << " x" << v;
                }
                if (total != 0) out << "  " << kOpNames[op] << " (" << places[w] << "):" << line.str() << "\n";
            }
        }
        return out.str();
    }
};

Counts readCounts(const std::string& dir)
{
    Counts c;
    std::ifstream(dir + "/counts.txt") >> c.calls >> c.callbacks >> c.sequences;
    return c;
}

// A design of the registered names: each output on a topic one input reads.
aub::ModelInitDesign randomDesign(Rng& r)
{
    aub::ModelInitDesign d;
    d.domainId = kDesignDomain;
    const char* topics[] = {"loop", "side"};
    for (int k = 0; k < 2; ++k) {
        aub::ModelIO io;
        io.transmissionType = r.chance(60) ? aub::ModelIO::Reliable : aub::ModelIO::BestEffort;
        io.transmissionInterval.type = aub::ModelIO::TransmissionInterval::All;
        io.topicName = topics[k];
        if (r.chance(85)) {
            io.interfaceName = kInputs[k];
            d.inputs.push_back(io);
        }
        if (r.chance(85)) {
            io.interfaceName = kOutputs[k];
            d.outputs.push_back(io);
        }
    }
    // Now and then a name no model registered.
    if (r.chance(10)) {
        aub::ModelIO io;
        io.interfaceName = "nobody";
        io.topicName = "loop";
        d.outputs.push_back(io);
    }
    return d;
}

class Server {
public:
    Server(const Place& place, const std::string& task) : m_place(place), m_task(task) {}
    bool start() { return m_standIn.start(m_place, m_task); }
    // Ends the task server and starts a new one for the same task; the
    // clock goes on.
    bool restart()
    {
        m_standIn.core.reset();
        m_standIn.core.reset(new taskserver::CTaskServerCore(base::to_upper(m_task), taskserver::Settings()));
        ++m_restarts;
        return m_standIn.core->start();
    }
    // One random action to the clients that greeted last.
    void act(Rng& r)
    {
        taskserver::CTaskServerCore& core = *m_standIn.core;
        drain(core);
        std::vector<taskserver::ClientInfo> clients = core.clients();
        if (clients.empty()) return;
        const size_t from = clients.size() > 2 ? clients.size() - 2 : 0;
        for (size_t i = from; i < clients.size(); ++i) {
            const net::CInstanceHandle& c = clients[i].subGuid;
            const unsigned p = r.below(100);
            ++m_actions;
            if (p < 12) {
                core.sendInitDesign(c, randomDesign(r));
            } else if (p < 20) {
                aub::ModelInitParam param;
                param.instanceName = "fuzzed";
                core.sendInitParam(c, param);
            } else if (p < 62) {
                static const aub::TaskCommand commands[] = {
                    aub::TASK_COMMAND_START, aub::TASK_COMMAND_START, aub::TASK_COMMAND_START, aub::TASK_COMMAND_STOP,
                    aub::TASK_COMMAND_PAUSE, aub::TASK_COMMAND_RESUME, aub::TASK_COMMAND_STEP, aub::TASK_COMMAND_RESET,
                    aub::TASK_COMMAND_INIT};
                aub::TaskControlParameter command;
                command.sequenceNo = ++m_sequence;
                command.command = commands[r.below(sizeof commands / sizeof commands[0])];
                command.timeStep = 10;
                core.sendCommand(c, command);
            } else if (p < 70) {
                core.sendRelease(c);
            } else if (p < 86) {
                static const char* const names[] = {"go", "quit", "noise"};
                aub::EventContext event;
                event.sequenceNo = ++m_sequence;
                event.name = names[r.below(3)];
                event.data = base::CByteArray("payload", 7);
                core.sendEvent(c, event);
            } else if (p < 91) {
                core.sendStatusRequest(c);
            } else if (p < 95) {
                static const long long periods[] = {0, 50, 200, 1000};
                core.sendStatusReportInterval(c, periods[r.below(4)]);
            } else {
                aub::TaskInfo info;
                core.sendTaskQuery(c, info);
            }
        }
    }
    unsigned long long dropped() { return m_standIn.core->dropped(); }
    long long actions() const { return m_actions; }
    int restarts() const { return m_restarts; }

private:
    static void drain(taskserver::CTaskServerCore& core)
    {
        // What the model sends is read and let go: only its decoding counts.
        for (int sub : {aub::TASK_CTRL_QUERY_REPLY, aub::TASK_CTRL_INIT_DESIGN_REPLY, aub::TASK_CTRL_INIT_PARAM_REPLY,
                        aub::TASK_CTRL_COMMAND_REPLY, aub::TASK_CTRL_COMMAND_RESULT, aub::TASK_CTRL_EVENT,
                        aub::TASK_CTRL_EVENT_REPLY, aub::TASK_CTRL_EVENT_RESULT, aub::TASK_CTRL_RELEASE_REPLY})
            core.takeAll(aub::MT_TASK_CONTROL, sub, nullptr);
        for (int sub : {aub::TASK_MON_RUN_ROUND, aub::TASK_MON_IO_STATUS, aub::TASK_MON_CUSTOM_STATE,
                        aub::TASK_MON_LOG})
            core.takeAll(aub::MT_TASK_MONITOR, sub, nullptr);
        core.takeAll(aub::MT_HANDSHAKE, 0, nullptr);
    }

    const Place& m_place;
    const std::string m_task;
    StandIn m_standIn;
    int64_t m_sequence = 0;
    long long m_actions = 0;
    int m_restarts = 0;
};

struct RunPlan {
    uint64_t seed = 1;
    int sequences = 8;
    int workers = 3;
    int mainCalls = 40;
    int workerCalls = 120;
    int kills = 1;     // at most this many model processes killed
    int restarts = 1;  // at most this many server restarts
    unsigned domain = 0;
};

struct Outcome {
    Tally tally;
    bool ok = true;
    std::string report;
    Counts counts;
    int killed = 0;
    int restarts = 0;
    long long actions = 0;
};

std::string taskOf(uint64_t seed)
{
    char text[40];
    std::snprintf(text, sizeof text, "5e1f0c0d-%04x-4000-8000-%012" PRIx64, static_cast<unsigned>(::getpid()) & 0xFFFFu,
                  static_cast<uint64_t>(seed & 0xFFFFFFFFFFFFull));
    return text;
}

// The stacks of a model process that hangs, where gdb can be had.
std::string threadsOf(pid_t pid, const std::string& dir)
{
    const std::string out = dir + "/stacks.txt";
    const std::string command = "gdb -p " + std::to_string(pid) +
                                " -batch -nx -ex 'thread apply all bt 30' > " + out + " 2>&1 < /dev/null";
    if (std::system(command.c_str()) != 0) return "";
    return "the model's threads:\n" + telecomtest::readFile(out);
}

// The next token within the limit (0 when none came); false once the
// child's end of the pipe is closed.
bool nextToken(const Channel& ch, milliseconds limit, char* token)
{
    *token = 0;
    pollfd p{ch.in, POLLIN, 0};
    const int n = ::poll(&p, 1, static_cast<int>(limit.count()));
    if (n <= 0) return true;
    return ::read(ch.in, token, 1) == 1;
}

// One seed's run: the model processes (one at a time, spares for the kills)
// against the stand-in of this process.
Outcome runSeed(const RunPlan& plan)
{
    Outcome o;
    telecomtest::Folder dir;
    const std::string text = ini(plan.domain,
                                 "[Address]\nDefault = 127.0.0.1\n[RawDataTransfer:" + std::to_string(kDesignDomain) +
                                     "]\nID = " + std::to_string(plan.domain) + "\n",
                                 telecomtest::kLogSection);
    const std::string task = taskOf(plan.seed);
    const Place serverPlace(dir.path, "server", text);
    const ChildPlan childPlan{plan.seed, plan.sequences, plan.workers, plan.mainCalls, plan.workerCalls};
    std::vector<std::unique_ptr<Place>> places;
    std::vector<std::unique_ptr<omktest::PeerProcess>> children;
    // Every child first: they are forked before this process makes a DDS entity.
    for (int k = 0; k <= plan.kills; ++k) {
        places.emplace_back(new Place(dir.path, "model" + std::to_string(k), text));
        children.emplace_back(new omktest::PeerProcess);
        const Place& place = *places.back();
        if (!children.back()->start(
                [&place, task, childPlan](const Channel& ch) { return modelProcess(ch, place, task, childPlan); })) {
            o.ok = false;
            o.report = "a model process could not be started";
            return o;
        }
    }
    Server server(serverPlace, task);
    if (!server.start()) {
        o.ok = false;
        o.report = "the stand-in could not start";
        return o;
    }
    Rng r(mix(plan.seed ^ 0x5E7E7));
    auto begin = [&](size_t k, int first) {
        const Channel& ch = children[k]->channel();
        char bytes[4];
        std::memcpy(bytes, &first, 4);
        bool sent = ch.send('g');
        for (char b : bytes) sent = sent && ch.send(b);
        return sent;
    };
    size_t current = 0;
    int done = 0;
    if (!begin(current, 0)) {
        o.ok = false;
        o.report = "the first model process did not take its plan";
        return o;
    }
    // Progress is a sequence done; a model process quiet for this long hangs.
    const milliseconds quiet = omktest::kStallLimit * 3;
    Steady::time_point lastProgress = Steady::now();
    bool ended = false;
    while (!ended && o.ok) {
        char token = 0;
        if (!nextToken(children[current]->channel(), milliseconds(5), &token)) {
            o.ok = false;
            o.report = "the model process died after sequence " + std::to_string(done) + "; its stderr:\n" +
                       telecomtest::readFile(places[current]->dir + "/stderr.txt");
            break;
        }
        if (token == 's') {
            ++done;
            lastProgress = Steady::now();
        } else if (token == 'E') {
            ended = true;
            break;
        } else if (token == 'F') {
            o.ok = false;
            o.report = telecomtest::readFile(places[current]->dir + "/failure.txt");
            break;
        }
        if (Steady::now() - lastProgress > quiet) {
            o.ok = false;
            o.report = "no sequence ended for " + std::to_string(quiet.count()) + " ms after sequence " +
                       std::to_string(done) + " (a call hangs)\n" + telecomtest::readFile(places[current]->dir + "/hang.txt") +
                       threadsOf(children[current]->pid(), places[current]->dir) + "\nthe model's stderr:\n" +
                       telecomtest::readFile(places[current]->dir + "/stderr.txt");
            break;
        }
        // Server actions at a pace of some 200 a second.
        server.act(r);
        const unsigned p = r.below(100000);
        if (p < 25 && o.restarts < plan.restarts) {
            ++o.restarts;
            if (!server.restart()) {
                o.ok = false;
                o.report = "the stand-in could not start again";
            }
        } else if (p >= 99975 && o.killed < plan.kills && current + 1 < children.size()) {
            // The model process killed mid-sequence; the next one goes on.
            ::kill(children[current]->pid(), SIGKILL);
            children[current]->reap(omktest::kStallLimit);
            ++o.killed;
            ++current;
            ++done;  // the killed one's sequence counts as ended
            if (!begin(current, done)) {
                o.ok = false;
                o.report = "a spare model process did not take its plan";
            }
            lastProgress = Steady::now();
        }
    }
    const Counts last = readCounts(places[current]->dir);
    for (size_t k = 0; k < children.size(); ++k) {
        if (k != current) o.counts.calls += readCounts(places[k]->dir).calls;
        if (k != current) o.counts.callbacks += readCounts(places[k]->dir).callbacks;
    }
    for (size_t k = 0; k <= current && k < places.size(); ++k) o.tally.add(places[k]->dir);
    o.counts.calls += last.calls;
    o.counts.callbacks += last.callbacks;
    o.counts.sequences = done;
    o.actions = server.actions();
    if (o.ok) {
        children[current]->channel().send('q');
        const int code = children[current]->reap(omktest::kStallLimit);
        if (code != 0) {
            o.ok = false;
            o.report = "the model process ended with " + std::to_string(code) + "; its stderr:\n" +
                       telecomtest::readFile(places[current]->dir + "/stderr.txt");
        }
        if (server.dropped() != 0) {
            o.ok = false;
            o.report += "\nthe stand-in dropped " + std::to_string(server.dropped()) + " messages shorter than a header";
        }
    } else if (o.report.find("stderr") == std::string::npos) {
        o.report += "\nthe model's stderr:\n" + telecomtest::readFile(places[current]->dir + "/stderr.txt");
    }
    for (size_t k = current + 1; k < children.size(); ++k) children[k]->reap(milliseconds(0));
    return o;
}

uint64_t envNumber(const char* name, uint64_t fallback)
{
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 0) : fallback;
}

// A seed's run in a process of its own, forked from this one, which makes
// no DDS entity and starts no thread: every run forks its children before
// its first DDS entity, whatever ran before it.
Outcome runSeedApart(const RunPlan& plan)
{
    telecomtest::Folder dir;
    const std::string base = dir.path + "/outcome";
    omktest::PeerProcess runner;
    Outcome o;
    if (!runner.start([&](const Channel&) {
            const Outcome r = runSeed(plan);
            std::ofstream(base + ".report") << r.report;
            std::ofstream(base + ".figures") << (r.ok ? 1 : 0) << " " << r.counts.calls << " " << r.counts.callbacks
                                             << " " << r.counts.sequences << " " << r.killed << " " << r.restarts << " "
                                             << r.actions << "\n";
            std::ofstream tally(base + ".tally");
            for (long long v : r.tally.n) tally << v << " ";
            return 0;
        })) {
        o.ok = false;
        o.report = "the run's process could not be started";
        return o;
    }
    const int code = runner.reap(omktest::kRunLimit * 60);
    int ok = 0;
    std::ifstream figures(base + ".figures");
    if (!(figures >> ok >> o.counts.calls >> o.counts.callbacks >> o.counts.sequences >> o.killed >> o.restarts >>
          o.actions)) {
        o.ok = false;
        o.report = "the run's process ended with " + std::to_string(code) + " and told nothing";
        return o;
    }
    o.ok = ok == 1 && code == 0;
    o.report = telecomtest::readFile(base + ".report");
    if (code != 0) o.report += "\nthe run's process ended with " + std::to_string(code);
    std::ifstream tally(base + ".tally");
    for (long long& v : o.tally.n) tally >> v;
    return o;
}

void expectClean(const RunPlan& plan, const Outcome& o)
{
    std::printf("lifecycle fuzz seed %" PRIu64 ": %d sequences, %lld calls (%lld callbacks), %lld server actions, "
                "%d models killed, %d server restarts%s\n",
                plan.seed, o.counts.sequences, o.counts.calls, o.counts.callbacks, o.actions, o.killed, o.restarts,
                o.ok ? "" : " - FAILED");
    std::fflush(stdout);
    EXPECT_TRUE(o.ok) << "seed " << plan.seed << " (OMK_LIFECYCLE_FUZZ_SEED=" << plan.seed << " replays it)\n"
                      << o.report;
}

}  // namespace

// The fixed seeds CI runs: each a few sequences, C and C++, every shape.
const unsigned kSeedDomains[] = {omktest::kDomainLifecycleFuzzSeed1, omktest::kDomainLifecycleFuzzSeed2,
                                 omktest::kDomainLifecycleFuzzSeed3};

class LifecycleFuzz : public ::testing::TestWithParam<uint64_t> {};

TEST_P(LifecycleFuzz, FixedSeed)
{
    RunPlan plan;
    plan.seed = envNumber("OMK_LIFECYCLE_FUZZ_SEED", GetParam());
    plan.sequences = static_cast<int>(envNumber("OMK_LIFECYCLE_FUZZ_SEQUENCES", 6));
    plan.domain = kSeedDomains[(GetParam() - 1) % 3];
    RecordProperty("seed", std::to_string(plan.seed));
    const Outcome o = runSeedApart(plan);
    expectClean(plan, o);
    EXPECT_EQ(o.counts.sequences, plan.sequences);
    std::printf("calls by code:\n%s", o.tally.text().c_str());
}

INSTANTIATE_TEST_SUITE_P(Seeds, LifecycleFuzz, ::testing::Values(1u, 2u, 3u));

// The long run: random seeds for OMK_LIFECYCLE_FUZZ_SECONDS (none without it).
TEST(LifecycleFuzzLong, FromTheEnvironment)
{
    const uint64_t seconds = envNumber("OMK_LIFECYCLE_FUZZ_SECONDS", 0);
    if (seconds == 0) GTEST_SKIP() << "OMK_LIFECYCLE_FUZZ_SECONDS=<s> runs random seeds that long";
    const auto end = Steady::now() + std::chrono::seconds(seconds);
    std::random_device device;
    long long sequences = 0, calls = 0, callbacks = 0, actions = 0;
    int seeds = 0, killed = 0, restarts = 0;
    Tally total;
    while (Steady::now() < end) {
        RunPlan plan;
        plan.seed = (static_cast<uint64_t>(device()) << 32) | device();
        plan.sequences = static_cast<int>(envNumber("OMK_LIFECYCLE_FUZZ_SEQUENCES", 12));
        plan.kills = 2;
        plan.restarts = 2;
        plan.domain = omktest::kDomainLifecycleFuzzLong;
        const Outcome o = runSeedApart(plan);
        expectClean(plan, o);
        ++seeds;
        sequences += o.counts.sequences;
        calls += o.counts.calls;
        callbacks += o.counts.callbacks;
        actions += o.actions;
        killed += o.killed;
        restarts += o.restarts;
        total.add(o.tally);
        if (!o.ok) break;
    }
    std::printf("lifecycle fuzz total: %d seeds, %lld sequences, %lld calls (%lld callbacks), %lld server actions, "
                "%d models killed, %d server restarts\n",
                seeds, sequences, calls, callbacks, actions, killed, restarts);
    std::printf("calls by code:\n%s", total.text().c_str());
}
