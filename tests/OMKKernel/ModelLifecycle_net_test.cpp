// What a model program may do to its model from any thread and from inside
// the callbacks, as the lifecycle table of docs/kernel.md gives it:
// - it closes its model's handle from inside each kind of callback (step,
//   command, event, passive input): the close returns 0, takes effect once
//   the callback has returned, and a new model can then be made;
// - another thread exits or closes the model while its join is under way:
//   the join ends, what it made is torn down, and the model can be closed;
// - a process that holds the host's participant claim and does not go on (a
//   model stopped in the middle of its join) holds no other join for long.
// The models run in forked children made before this process makes any DDS
// entity; the sanitizers watch that nothing reachable is freed.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

#include "ModelTestSupport.h"
#include "OMKKernel/OMKKernel.h"
#include "OMKKernel/OMKModelBase.h"
#include "OMKKernel/ParticipantClaim.h"
#include "StandInSupport.h"
#include "TestSupport.h"
#include "TestTimeouts.h"

namespace {

using namespace msgtest;
using Channel = omktest::PeerProcess::Channel;
using standin::Session;
using standin::StandIn;
using std::chrono::milliseconds;

const unsigned kDesignDomain = 12;
const milliseconds kPoll(1);

// A task of its own per run, so that copies running side by side never meet.
std::string taskOf(unsigned what)
{
    char text[40];
    std::snprintf(text, sizeof text, "5e1f0c0d-%04x-4000-8000-0000c1053%03x", static_cast<unsigned>(::getpid()) & 0xFFFFu,
                  what & 0xFFFu);
    return text;
}

std::string modelConfig(const std::string& task, int joinWaitMs)
{
    return "<model><instance name=\"lifecycle\"></instance><task uuid=\"" + task +
           "\" name=\"lifecycle\" time_step=\"10\" join_wait_time=\"" + std::to_string(joinWaitMs) +
           "\" passive=\"1\"/></model>";
}

std::string iniFor(unsigned domain)
{
    return ini(domain,
               "[Address]\nDefault = 127.0.0.1\n[RawDataTransfer:" + std::to_string(kDesignDomain) + "]\nID = " +
                   std::to_string(domain) + "\n",
               telecomtest::kLogSection);
}

const OMKTypeInfo kInfo = {"5e1f0c0d-0000-4000-8000-0000000c1053", "LifecycleModel", "lifecycle", "1.0"};

// Until a model can be made again (the last one is gone), then that one closed.
bool modelCanBeMadeAgain(const std::string& config)
{
    OMKHandle next = OMK_INVALID_HANDLE;
    const bool made = omktest::waitUntil(
        [&] {
            next = omkCreateObject(&kInfo, config.c_str(), "1.0", nullptr);
            return next != OMK_INVALID_HANDLE;
        },
        omktest::kStallLimit, milliseconds(5));
    return made && omkCloseHandle(next) == OMK_RETCODE_OK;
}

// ---- a close from inside each kind of callback ----

enum class Callback { Step, Command, Event, PassiveInput };

struct Closer {
    Callback kind = Callback::Step;
    OMKHandle model = OMK_INVALID_HANDLE;
    OMKHandle out = OMK_INVALID_HANDLE;
    std::atomic<bool> armed{false};
    std::atomic<long long> steps{0}, samples{0};
    std::atomic<int> closeCode{-1};  // what the close in the callback gave
    std::atomic<int> waitCode{-1};   // omkObjectWait right after it, in the callback
    std::atomic<bool> closed{false};
    std::atomic<int> callsAfter{0};  // callbacks that came once the close had returned
};
Closer* g_closer = nullptr;

void closeInCallback()
{
    if (g_closer->closed.load()) ++g_closer->callsAfter;
    if (!g_closer->armed.exchange(false)) return;
    g_closer->closeCode = omkCloseHandle(g_closer->model);
    // The close takes effect once this callback has returned: the handle
    // still answers, for a model that no longer runs.
    g_closer->waitCode = omkObjectWait(g_closer->model, 0);
    g_closer->closed = true;
}

void closerStep(const OMKStepPara* step)
{
    ++g_closer->steps;
    const int32_t round = static_cast<int32_t>(step->currentRound);
    if (!g_closer->closed.load()) omkDataWrite(g_closer->out, &round, sizeof round);
    if (g_closer->kind == Callback::Step) closeInCallback();
}

int closerCommand(const OMKCommandData* command)
{
    if (g_closer->kind == Callback::Command && command->command == OMK_COMMAND_PAUSE) closeInCallback();
    return 0;
}

int closerEvent(const char* name, const void*, uint32_t)
{
    if (g_closer->kind == Callback::Event && std::strcmp(name, "quit") == 0) closeInCallback();
    return 0;
}

void closerInput(const OMKMessageHead*, const void*)
{
    ++g_closer->samples;
    if (g_closer->kind == Callback::PassiveInput) closeInCallback();
}

// Tokens: 'n' answered 'y' once a step and a sample came after it; 'a' arms
// the close (answered 'a'); then 'd' once a new model could be made, or 'f'.
int closerBody(const Channel& ch, const Place& place, const std::string& config, Callback kind)
{
    if (!enter(place)) return 90;
    ::setenv("QNDDS_HOME", CLOCK_QOS_HOME, 1);
    Closer c;
    c.kind = kind;
    g_closer = &c;
    c.model = omkCreateObject(&kInfo, config.c_str(), "1.0", nullptr);
    if (c.model == OMK_INVALID_HANDLE) return 91;
    omkObjectRegisterCommandCallback(c.model, closerCommand);
    omkObjectRegisterEventCallback(c.model, closerEvent);
    omkObjectRegisterReceivedEvent(c.model, "quit");
    omkObjectRegisterStepCallback(c.model, closerStep);
    c.out = omkObjectRegisterOutputFunction(c.model, "out", OMK_UUID_INT32);
    const OMKHandle in = omkObjectRegisterInputFunction(c.model, "in", OMK_UUID_INT32, closerInput);
    if (c.out == OMK_INVALID_HANDLE || in == OMK_INVALID_HANDLE) return 92;
    if (omkObjectJoin(c.model) != OMK_RETCODE_OK) return 93;
    bool armed = false;
    for (char k; !armed && (k = ch.receive(std::chrono::seconds(180))) != 0 && k != 'q';) {
        if (k == 'n') {
            const long long steps = c.steps.load(), samples = c.samples.load();
            const bool both = omktest::waitUntil(
                [&] { return c.steps.load() > steps && c.samples.load() > samples; }, omktest::kStallLimit, kPoll);
            ch.send(both ? 'y' : 'n');
        } else if (k == 'a') {
            c.armed = true;
            armed = ch.send('a');
        }
    }
    if (!armed) return 94;
    Checks checks;
    checks.that(omktest::waitUntil([&] { return c.closed.load(); }, omktest::kStallLimit, kPoll));
    // Made only once the closed model is gone.
    checks.that(modelCanBeMadeAgain(config));
    checks.that(c.closeCode.load() == OMK_RETCODE_OK);
    checks.that(c.waitCode.load() == OMK_RETCODE_NOT_ENABLED);
    checks.that(c.callsAfter.load() == 0);
    g_closer = nullptr;
    ch.send(checks.failed == 0 ? 'd' : 'f');
    return checks.failed;
}

standin::Trigger triggerOf(Callback kind)
{
    return kind == Callback::Command ? standin::Trigger::Pause
           : kind == Callback::Event ? standin::Trigger::QuitEvent
                                     : standin::Trigger::None;
}

void runCloseIn(Callback kind, unsigned domain)
{
    const std::string task = taskOf(static_cast<unsigned>(kind));
    standin::runArmedModel(domain, kDesignDomain, task, modelConfig(task, 0), triggerOf(kind),
                           [kind](const Channel& ch, const Place& place, const std::string& config) {
                               return closerBody(ch, place, config, kind);
                           });
}

// ---- a C++ model deleted inside its own step callback ----

class Deleter;
std::atomic<bool> g_deleteArmed{false};
std::atomic<bool> g_deleted{false};
std::atomic<long long> g_deleterSteps{0}, g_deleterSamples{0};
std::atomic<int> g_callsAfterDelete{0};

// Its reader, writer and listeners are its members: gone with it. It exits
// before it deletes itself inside its step callback, as a C++ model must.
class Deleter : public omk::ModelBase, public omk::DataReaderListener, public omk::DataWriterListener {
public:
    Deleter() : omk::ModelBase(cxxInfo()), writer(OMK_UUID_INT32), reader(OMK_UUID_INT32) {}
    static omk::TypeInfo cxxInfo() { return omk::TypeInfo{kInfo.uuid, kInfo.name, kInfo.note, kInfo.version}; }
    int onInitialize() override { return counted(); }
    int onCommandCallback(const OMKCommandData*) override { return counted(); }
    int onEventCallback(const char*, const void*, unsigned) override { return counted(); }
    int onStepCallback(const OMKStepPara* step) override
    {
        counted();
        ++g_deleterSteps;
        const int32_t round = static_cast<int32_t>(step->currentRound);
        writer.write(&round, sizeof round);
        if (g_deleteArmed.exchange(false)) {
            // Nothing reaches this object once the exit has returned: its
            // members may go.
            exit(0);
            delete this;
            g_deleted = true;
        }
        return 0;
    }
    void onDataAvailable(omk::DataReader*, const void*, unsigned) override
    {
        counted();
        ++g_deleterSamples;
    }
    void onSubscriptionMatched(omk::DataReader*, DDS::DataReader*, const OMKUuid&, bool) override { counted(); }
    void onPublicationMatched(omk::DataWriter*, DDS::DataWriter*, const OMKUuid&, bool) override { counted(); }

    omk::DataWriter writer;
    omk::DataReader reader;

private:
    static int counted()
    {
        if (g_deleted.load()) ++g_callsAfterDelete;
        return 0;
    }
};

// Tokens as for the C closer: 'n', 'a' (arms the delete), then 'd' or 'f'.
int deleterBody(const Channel& ch, const Place& place, const std::string& config)
{
    if (!enter(place)) return 90;
    ::setenv("QNDDS_HOME", CLOCK_QOS_HOME, 1);
    Deleter* model = new Deleter;
    model->setConfigFile(config.c_str());
    if (!model->registerOutput("out", &model->writer, model) || !model->registerInput("in", &model->reader, model))
        return 92;
    if (!model->join(0)) return 93;
    bool armed = false;
    for (char k; !armed && (k = ch.receive(std::chrono::seconds(180))) != 0 && k != 'q';) {
        if (k == 'n') {
            const long long steps = g_deleterSteps.load(), samples = g_deleterSamples.load();
            const bool both = omktest::waitUntil(
                [&] { return g_deleterSteps.load() > steps && g_deleterSamples.load() > samples; },
                omktest::kStallLimit, kPoll);
            ch.send(both ? 'y' : 'n');
        } else if (k == 'a') {
            g_deleteArmed = true;
            armed = ch.send('a');
        }
    }
    if (!armed) return 94;
    Checks checks;
    checks.that(omktest::waitUntil([] { return g_deleted.load(); }, omktest::kStallLimit, kPoll));
    // A new model can be made once the deleted one is gone.
    Deleter* next = nullptr;
    checks.that(omktest::waitUntil(
        [&] {
            try {
                next = new Deleter;
            } catch (const std::runtime_error&) {
                next = nullptr;
            }
            return next != nullptr;
        },
        omktest::kStallLimit, milliseconds(5)));
    delete next;
    checks.that(g_callsAfterDelete.load() == 0);
    ch.send(checks.failed == 0 ? 'd' : 'f');
    return checks.failed;
}

// ---- an exit or a close while the join is under way ----

enum class During { ExitOnceRunning, ExitOnceConnected, CloseOnceRunning };

bool closes(During d) { return d == During::CloseOnceRunning; }

// Tokens: 'g' starts the join and, on another thread, the exit or close at
// the point named; 'd' once all is checked and a new model could be made,
// else 'f'. What the join returned goes to "join.txt".
int joinerBody(const Channel& ch, const Place& place, const std::string& config, During during)
{
    if (!enter(place)) return 90;
    ::setenv("QNDDS_HOME", CLOCK_QOS_HOME, 1);
    const OMKHandle model = omkCreateObject(&kInfo, config.c_str(), "1.0", nullptr);
    CModel* object = handle_cast<CModel>(model);
    if (object == nullptr) return 91;
    const OMKHandle out = omkObjectRegisterOutputFunction(model, "out", OMK_UUID_INT32);
    if (out == OMK_INVALID_HANDLE) return 92;
    if (ch.receive(std::chrono::seconds(180)) != 'g') return 94;
    std::atomic<bool> joinStarted{false};
    std::atomic<int> joinCode{-1};
    std::thread joiner([&] {
        joinStarted = true;
        joinCode = omkObjectJoin(model);
    });
    Checks checks;
    checks.that(omktest::waitUntil([&] { return joinStarted.load(); }, omktest::kStallLimit, milliseconds(0)));
    if (during == During::ExitOnceRunning || during == During::CloseOnceRunning) {
        checks.that(omktest::waitUntil([&] { return omkObjectWait(model, 0) == OMK_RETCODE_OK; },
                                       omktest::kStallLimit, std::chrono::microseconds(50)));
    }
    if (during == During::ExitOnceConnected) {
        checks.that(omktest::waitUntil([&] { return object->serverManager().isConnect(); }, omktest::kStallLimit,
                                       std::chrono::microseconds(50)));
    }
    if (closes(during)) {
        // Waits for the join it cuts short; the model is gone when it returns.
        checks.that(omkCloseHandle(model) == OMK_RETCODE_OK);
        joiner.join();
    } else {
        omkObjectExit(model, 0);
        joiner.join();
        checks.that(omkObjectWait(model, 0) == OMK_RETCODE_NOT_ENABLED);
        checks.that(!object->hasStatusBroadcastor());
        checks.that(!object->serverManager().isConnect());
        checks.that(!CModelTestAccess::transferUp(*object));
        checks.that(!CModelTestAccess::tearingDown(*object));
        checks.that(omkCloseHandle(model) == OMK_RETCODE_OK);
    }
    checks.that(modelCanBeMadeAgain(config));
    std::ofstream("join.txt") << joinCode.load() << "\n";
    ch.send(checks.failed == 0 ? 'd' : 'f');
    return checks.failed;
}

int readJoinCode(const std::string& dir)
{
    int code = -1;
    std::ifstream(dir + "/join.txt") >> code;
    return code;
}

void runJoinCutShort(During during, unsigned domain)
{
    telecomtest::Folder dir;
    const std::string text = iniFor(domain);
    const Place modelPlace(dir.path, "model", text);
    const Place serverPlace(dir.path, "server", text);
    const std::string task = taskOf(0x100u + static_cast<unsigned>(during));
    const std::string config = modelPlace.dir + "/ModelConfig.xml";
    // Long enough that the join still waits for its server when the exit comes.
    telecomtest::writeFile(config, modelConfig(task, 30000));
    omktest::PeerProcess model;
    ASSERT_TRUE(model.start([&](const Channel& ch) { return joinerBody(ch, modelPlace, config, during); }));
    StandIn standIn;
    ASSERT_TRUE(standIn.start(serverPlace, task));
    ASSERT_TRUE(model.channel().send('g'));
    EXPECT_EQ('d', model.channel().receive(omktest::kRunLimit));
    EXPECT_EQ(0, model.reap(omktest::kStallLimit)) << telecomtest::readFile(modelPlace.dir + "/stderr.txt");
    const int code = readJoinCode(modelPlace.dir);
    // Cut short, the join gives 1; one that ended first gave 0.
    EXPECT_TRUE(code == OMK_RETCODE_ERROR || (during == During::ExitOnceConnected && code == OMK_RETCODE_OK))
        << "the join gave " << code;
}

// ---- a holder of the participant claim that does not go on ----

// The holder's state letter in /proc ('T' stopped), or 0.
char processState(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : 0;
}

}  // namespace

TEST(CloseInCallback, Step) { runCloseIn(Callback::Step, omktest::kDomainCloseInStep); }

TEST(CloseInCallback, Command) { runCloseIn(Callback::Command, omktest::kDomainCloseInCommand); }

TEST(CloseInCallback, Event) { runCloseIn(Callback::Event, omktest::kDomainCloseInEvent); }

TEST(CloseInCallback, PassiveInput) { runCloseIn(Callback::PassiveInput, omktest::kDomainCloseInInput); }

TEST(JoinCutShort, ExitFromAnotherThreadOnceTheModelRuns)
{
    runJoinCutShort(During::ExitOnceRunning, omktest::kDomainJoinCutShortRunning);
}

TEST(JoinCutShort, ExitFromAnotherThreadOnceTheLinkIsUp)
{
    runJoinCutShort(During::ExitOnceConnected, omktest::kDomainJoinCutShortConnected);
}

TEST(JoinCutShort, CloseFromAnotherThreadOnceTheModelRuns)
{
    runJoinCutShort(During::CloseOnceRunning, omktest::kDomainJoinCutShortClose);
}

// A process holds the claim and stops (as a model stopped by SIGSTOP in the
// middle of its join would); a model joining beside it joins while the holder
// stays stopped.
TEST(ParticipantClaim, AStoppedHolderHoldsNoJoinForLong)
{
    telecomtest::Folder dir;
    const std::string text = iniFor(omktest::kDomainStoppedClaimHolder);
    const Place holderPlace(dir.path, "holder", text);
    const Place modelPlace(dir.path, "model", text);
    const std::string config = modelPlace.dir + "/ModelConfig.xml";
    telecomtest::writeFile(config, modelConfig(taskOf(0x200u), 0));
    omktest::PeerProcess holder;
    ASSERT_TRUE(holder.start([&](const Channel& ch) {
        if (!enter(holderPlace)) return 90;
        const CParticipantClaim claim(milliseconds(1000));
        if (!claim.held() || !ch.send('h')) return 91;
        ::raise(SIGSTOP);
        return ch.receive(omktest::kRunLimit) == 'q' ? 0 : 92;
    }));
    omktest::PeerProcess joiner;
    ASSERT_TRUE(joiner.start([&](const Channel& ch) {
        if (!enter(modelPlace)) return 90;
        ::setenv("QNDDS_HOME", CLOCK_QOS_HOME, 1);
        const OMKHandle model = omkCreateObject(&kInfo, config.c_str(), "1.0", nullptr);
        if (model == OMK_INVALID_HANDLE) return 91;
        if (ch.receive(omktest::kRunLimit) != 'g') return 92;
        const int rc = omkObjectJoin(model);
        ch.send(rc == OMK_RETCODE_OK ? 'j' : 'f');
        omkObjectExit(model, 0);
        return omkCloseHandle(model) == OMK_RETCODE_OK && rc == OMK_RETCODE_OK ? 0 : 93;
    }));
    ASSERT_EQ('h', holder.channel().receive(omktest::kStallLimit));
    ASSERT_TRUE(omktest::waitUntil([&] { return processState(holder.pid()) == 'T'; }, omktest::kStallLimit, kPoll));
    ASSERT_TRUE(joiner.channel().send('g'));
    EXPECT_EQ('j', joiner.channel().receive(omktest::kStallLimit)) << "the join waited for the stopped holder";
    EXPECT_EQ('T', processState(holder.pid())) << "the holder went on before the join ended";
    ::kill(holder.pid(), SIGCONT);
    holder.channel().send('q');
    EXPECT_EQ(0, joiner.reap(omktest::kStallLimit)) << telecomtest::readFile(modelPlace.dir + "/stderr.txt");
    EXPECT_EQ(0, holder.reap(omktest::kStallLimit));
}

TEST(CloseInCallback, CxxModelDeletedInItsStepCallback)
{
    const std::string task = taskOf(0x300u);
    standin::runArmedModel(omktest::kDomainDeleteInStep, kDesignDomain, task, modelConfig(task, 0),
                           standin::Trigger::None, [](const Channel& ch, const Place& place, const std::string& config) {
                               return deleterBody(ch, place, config);
                           });
}

namespace {

// A child that takes the claim, tells 'h', stops itself when asked to, and
// gives the claim back on 'q'.
int holderBody(const Channel& ch, bool stop)
{
    const CParticipantClaim claim(milliseconds(1000));
    if (!claim.held() || !ch.send('h')) return 91;
    if (stop) ::raise(SIGSTOP);
    return ch.receive(omktest::kRunLimit) == 'q' ? 0 : 92;
}

}  // namespace

// A holder that goes on but keeps the claim beyond the bound is passed over.
TEST(ParticipantClaim, AHolderThatKeepsItBeyondTheBoundIsPassedOver)
{
    omktest::PeerProcess holder;
    ASSERT_TRUE(holder.start([](const Channel& ch) { return holderBody(ch, false); }));
    ASSERT_EQ('h', holder.channel().receive(omktest::kStallLimit));
    {
        const CParticipantClaim claim(omktest::kStallLimit, nullptr, milliseconds(300));
        EXPECT_TRUE(claim.held());
        EXPECT_EQ(1, claim.passedOver());
        EXPECT_NE(0, processState(holder.pid())) << "the holder ended meanwhile";
    }
    ASSERT_TRUE(holder.channel().send('q'));
    EXPECT_EQ(0, holder.reap(omktest::kStallLimit));
}

// Behind a stopped holder the waiters claim among themselves, one at a time:
// a second waiter passes the stopped holder over, not the first waiter.
TEST(ParticipantClaim, WaitersBehindAStoppedHolderStillGoOneAtATime)
{
    omktest::PeerProcess holder;
    ASSERT_TRUE(holder.start([](const Channel& ch) { return holderBody(ch, true); }));
    omktest::PeerProcess first;
    ASSERT_TRUE(first.start([](const Channel& ch) {
        if (ch.receive(omktest::kRunLimit) != 'g') return 90;
        const CParticipantClaim claim(omktest::kStallLimit);
        if (!ch.send(claim.held() ? 'y' : 'n') || !ch.send(static_cast<char>('0' + claim.passedOver()))) return 91;
        return ch.receive(omktest::kRunLimit) == 'q' ? 0 : 92;
    }));
    ASSERT_EQ('h', holder.channel().receive(omktest::kStallLimit));
    ASSERT_TRUE(omktest::waitUntil([&] { return processState(holder.pid()) == 'T'; }, omktest::kStallLimit, kPoll));
    ASSERT_TRUE(first.channel().send('g'));
    EXPECT_EQ('y', first.channel().receive(omktest::kStallLimit));
    EXPECT_EQ('1', first.channel().receive(omktest::kStallLimit));
    {
        // Far below the bound on a holder that goes on: it waits for the first.
        const CParticipantClaim second(milliseconds(1000));
        EXPECT_FALSE(second.held());
        EXPECT_EQ(1, second.passedOver());
    }
    ASSERT_TRUE(first.channel().send('q'));
    EXPECT_EQ(0, first.reap(omktest::kStallLimit));
    ::kill(holder.pid(), SIGCONT);
    ASSERT_TRUE(holder.channel().send('q'));
    EXPECT_EQ(0, holder.reap(omktest::kStallLimit));
}
