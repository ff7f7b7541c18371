// omk_test_model: a passive model process built on the runtime's model
// object. It registers an INT32 input "in" and output "out", the properties
// "gain" (INT32) and "raw" (16 bytes of a type without deserializer) and the
// events "go" and "task_end", joins the task of its configuration file and
// writes its round number to "out" at every step. What its functions see goes
// to the task server as custom states ("command", "event", "gain", "ratio",
// "label", "raw"; the properties gain INT32, ratio REAL64 and label STRING
// read as the builtin types read their parameters),
// and, once "task_end" came, to "report.txt" in the working folder, with
// the count of its input's samples and of the rounds missing among them.
// With --drop=SHARE --drop-rounds=N it loses that share of the datagrams it
// receives (seeded) from START until its step of round N. START waits until
// its input and output have matched --peers=N peers each (default 1); the
// report gives the fewest and most samples of any round, for an input that
// several writers feed. With --end-at=WHEN its process ends, with
// --end-with=HOW: WHEN is a round (as soon as its step begins), or "init",
// "start", "go", "stop" or "task_end" (in that command's or event's
// function, before it returns); HOW is an exit code for _exit (default 0)
// or a signal's name (KILL, TERM, INT, HUP, USR1, ALRM) it sends itself.
// With --stop-at=ROUND it stops itself (SIGSTOP) as that round's step
// begins, before it writes, and goes on from there when continued.
// With --hold-data=DOMAIN what its participants of that DDS domain are sent
// stays unread from its start until START's function: its endpoints there
// match their peers only after the runtime's START wait for them ran out.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "OMKKernel/HandleWrapper.h"
#include "OMKKernel/Model.h"
#include "OMKKernel/Receiver.h"
#include "DataReader.h"
#include "DataWriter.h"
#include "OMKKernel/Sender.h"
#include "QNNetRecvThread.h"

namespace {

const char kRawUuid[] = "5a5a5a5a-0000-4000-8000-0000000000bb";

struct State {
    CModel* model = nullptr;
    OMKHandle out = OMK_INVALID_HANDLE;
    CSender* sender = nullptr;
    CReceiver* receiver = nullptr;
    int32_t gain = 0;
    double ratio = 0;
    std::string label;
    unsigned char raw[16] = {};
    std::atomic<long long> rounds{0}, firstRound{0}, lastRound{0};
    std::atomic<bool> contiguous{true};
    std::atomic<long long> samples{0};
    // The rounds of the input's samples: each one after the one before.
    std::atomic<long long> lastSample{0}, gaps{0};
    // The samples of each round, for an input that several writers feed.
    std::mutex roundsMutex;
    std::vector<unsigned> perRound;
    // The matched peers each input and output waits for at START.
    unsigned peers = 1;
    // From START until the step of round dropRounds, a seeded share of the
    // datagrams this process receives is lost.
    double drop = 0.0;
    long long dropRounds = 0;
    // The steps since the stepper began at round 1 again, and the time
    // stamp of that round 1.
    std::atomic<long long> runSteps{0}, runFirstStamp{-1};
    // The process ends at this round's step (0: never) or in the function of
    // this command or event, with this exit code or, when endSignal is not
    // 0, by this signal.
    long long endRound = 0;
    long long stopRound = 0;
    // The DDS domain whose datagrams wait unread until START (-1: none).
    long long holdDomain = -1;
    std::string endOn;
    int endCode = 0;
    int endSignal = 0;
    std::mutex mutex;
    std::condition_variable cv;
    bool ended = false;
};
State g;

void endNow()
{
    std::fflush(nullptr);
    if (g.endSignal != 0) {
        ::signal(g.endSignal, SIG_DFL);
        ::kill(::getpid(), g.endSignal);
    }
    ::_exit(g.endCode);
}

void endOn(const char* when)
{
    if (g.endOn == when) endNow();
}

void* createRaw() { return std::calloc(1, 16); }
void destroyRaw(void* p) { std::free(p); }

struct Counting : CReceiverCallbacker {
    void setReceiver(CReceiver* receiver) override { g.receiver = receiver; }
    void callback(const _OMKMessageHead*, const void* data, unsigned size) override
    {
        g.samples.fetch_add(1);
        int32_t round = 0;
        if (size == sizeof round)
            std::memcpy(&round, data, sizeof round);
        // A new design starts the rounds again at 1.
        if (round != 1 && round != g.lastSample.load() + 1)
            g.gaps.fetch_add(1);
        g.lastSample.store(round);
        if (round >= 1 && round <= 1000000) {
            std::lock_guard<std::mutex> lock(g.roundsMutex);
            if (g.perRound.size() <= static_cast<size_t>(round))
                g.perRound.resize(static_cast<size_t>(round) + 1, 0);
            ++g.perRound[static_cast<size_t>(round)];
        }
    }
};

struct Matching : CSenderCallbacker {
    void setSender(CSender* sender) override { g.sender = sender; }
};

std::string hex(const unsigned char* p, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

void state(const char* name, const std::string& value)
{
    g.model->sendState(name, value.data(), static_cast<unsigned>(value.size()));
}

// A wired input and output must see their peers before the clock runs, so no
// step's sample is written into the void.
void awaitPeers()
{
    // The design's endpoints, on this (the companion) thread that made
    // them; asked of themselves, so that no earlier design's count is taken.
    auto allMatched = [] {
        if (g.receiver != nullptr) {
            for (const CReceiver::ReaderInfo& r : g.receiver->m_readers) {
                DDS_SubscriptionMatchedStatus st;
                if (r.reader->get_subscription_matched_status(st) != DDS::RETCODE_OK || st.current_count < g.peers)
                    return false;
            }
        }
        if (g.sender != nullptr) {
            for (const CSender::WriterInfo& w : g.sender->m_writers) {
                DDS_PublicationMatchedStatus st;
                if (w.writer->get_publication_matched_status(st) != DDS::RETCODE_OK || st.current_count < g.peers)
                    return false;
            }
        }
        return true;
    };
    const auto by = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < by && !allMatched())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

int onCommand(const OMKCommandData* c)
{
    if (c->command == OMK_COMMAND_INIT) endOn("init");
    if (c->command == OMK_COMMAND_START) endOn("start");
    if (c->command == OMK_COMMAND_STOP) endOn("stop");
    state("command", std::to_string(c->command) + "/" + std::to_string(c->sequenceNo));
    if (c->command == OMK_COMMAND_INIT) {
        state("gain", std::to_string(g.gain));
        char ratio[32];
        std::snprintf(ratio, sizeof ratio, "%.17g", g.ratio);
        state("ratio", ratio);
        state("label", g.label);
        state("raw", hex(g.raw, sizeof g.raw));
    } else if (c->command == OMK_COMMAND_START) {
        if (g.holdDomain >= 0)
            QNNetUDPRecvHoldPorts(0, 0);
        awaitPeers();
        if (g.drop > 0.0)
            QNNetUDPRecvSetFaults(g.drop, 0.0, 0.0, static_cast<QN_UINT64>(::getpid()));
        // A null value and a whole zero-terminated text.
        g.model->sendState("null", nullptr, 3);
        g.model->sendState("whole", "all of it", 0xFFFFFFFFu);
    }
    return 0;
}

int onEvent(const char* name, const void* data, uint32_t length)
{
    endOn(name);
    state("event", std::string(name) + "=" + std::string(static_cast<const char*>(data), data ? length : 0));
    if (std::strcmp(name, "task_end") == 0) {
        std::lock_guard<std::mutex> lock(g.mutex);
        g.ended = true;
        g.cv.notify_all();
    }
    return 0;
}

void onStep(const OMKStepPara* step)
{
    const long long round = step->currentRound;
    if (g.endRound > 0 && round == g.endRound) endNow();
    if (g.stopRound > 0 && round == g.stopRound) {
        std::fflush(nullptr);
        ::raise(SIGSTOP);
    }
    if (g.rounds.fetch_add(1) == 0) g.firstRound.store(round);
    if (g.lastRound.load() != 0 && round != g.lastRound.load() + 1) g.contiguous.store(false);
    g.lastRound.store(round);
    if (round == 1) {
        g.runSteps.store(0);
        g.runFirstStamp.store(step->timestamp);
    }
    g.runSteps.fetch_add(1);
    if (g.drop > 0.0 && round == g.dropRounds)
        QNNetUDPRecvSetFaults(0.0, 0.0, 0.0, 0);
    const int32_t value = static_cast<int32_t>(round);
    if (g.sender != nullptr) g.sender->write(&value, sizeof value);
}

bool registerAll(CModel& m)
{
    const _OMKTypeInfo info = {"6d0c6b5e-0000-4000-8000-0000000000aa", "TestModel", "a test model", "1.0"};
    m.setType(info);
    m.setVersion("test");
    OMKTypeSupport raw;
    std::memset(&raw, 0, sizeof raw);
    raw.info = _OMKTypeInfo{kRawUuid, "Raw16", "16 bytes", "1.0"};
    raw.size = 16;
    raw.fnCreate = createRaw;
    raw.fnDestroy = destroyRaw;
    bool ok = m.registerTypeSupport(&raw);
    ok = ok && m.registerProperty("gain", OMK_UUID_INT32, &g.gain, sizeof g.gain) == OMK_RETCODE_OK;
    ok = ok && m.registerProperty("ratio", OMK_UUID_REAL64, &g.ratio, sizeof g.ratio) == OMK_RETCODE_OK;
    ok = ok && m.registerProperty("label", OMK_UUID_STRING, &g.label, sizeof g.label) == OMK_RETCODE_OK;
    ok = ok && m.registerProperty("raw", kRawUuid, g.raw, sizeof g.raw) == OMK_RETCODE_OK;
    ok = ok && m.registerReceivedEvent("go") && m.registerReceivedEvent("task_end");
    ok = ok && m.registerInputObject("in", OMK_UUID_INT32, new Counting) != OMK_INVALID_HANDLE;
    ok = ok && m.registerOutputObject("out", OMK_UUID_INT32, new Matching) != OMK_INVALID_HANDLE;
    m.registerCommandCallback(onCommand);
    m.registerEventCallback(onEvent);
    m.registerStepCallback(onStep);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string config = "ModelConfig.xml";
    long long runSeconds = 170;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.compare(0, 9, "--config=") == 0) {
            config = arg.substr(9);
        } else if (arg.compare(0, 8, "--run-s=") == 0) {
            runSeconds = std::atoll(arg.c_str() + 8);
        } else if (arg.compare(0, 7, "--drop=") == 0) {
            g.drop = std::atof(arg.c_str() + 7);
        } else if (arg.compare(0, 14, "--drop-rounds=") == 0) {
            g.dropRounds = std::atoll(arg.c_str() + 14);
        } else if (arg.compare(0, 8, "--peers=") == 0) {
            g.peers = static_cast<unsigned>(std::atoi(arg.c_str() + 8));
        } else if (arg.compare(0, 9, "--end-at=") == 0) {
            g.endOn = arg.substr(9);
            g.endRound = std::atoll(g.endOn.c_str());
        } else if (arg.compare(0, 10, "--stop-at=") == 0) {
            g.stopRound = std::atoll(arg.c_str() + 10);
        } else if (arg.compare(0, 12, "--hold-data=") == 0) {
            g.holdDomain = std::atoll(arg.c_str() + 12);
        } else if (arg.compare(0, 11, "--end-with=") == 0) {
            const std::string how = arg.substr(11);
            const struct {
                const char* name;
                int signal;
            } signals[] = {{"KILL", SIGKILL}, {"TERM", SIGTERM}, {"INT", SIGINT},
                           {"HUP", SIGHUP},   {"USR1", SIGUSR1}, {"ALRM", SIGALRM}};
            for (const auto& s : signals)
                if (how == s.name) g.endSignal = s.signal;
            if (g.endSignal == 0) g.endCode = std::atoi(how.c_str());
        } else {
            std::fprintf(stderr, "usage: omk_test_model [--config=FILE] [--run-s=N] [--drop=SHARE --drop-rounds=N] "
                                 "[--peers=N] [--end-at=ROUND|init|start|go|stop|task_end [--end-with=CODE|SIGNAL]] "
                                 "[--stop-at=ROUND] [--hold-data=DOMAIN]\n");
            return 2;
        }
    }
    if (g.holdDomain >= 0 && g.holdDomain <= 232) {
        // Every port of the domain: the standard mapping's 250 from 7400.
        const QN_UINT32 base = 7400 + 250 * static_cast<QN_UINT32>(g.holdDomain);
        QNNetUDPRecvHoldPorts(base, base + 250);
    }
    HandleWrapper* handle = HandleWrapper::allocate(HandleWrapper::Object, "model", nullptr, g.model);
    if (handle == nullptr) return 3;
    if (!registerAll(*g.model) || !g.model->setConfigFile(config.c_str())) {
        std::fprintf(stderr, "omk_test_model: registration failed\n");
        HandleWrapper::deallocate(handle);
        return 3;
    }
    const int joined = g.model->join(0);
    // Told at once: a test counts the joins of models that then stay.
    std::printf("join %d\n", joined);
    std::fflush(stdout);
    bool ended = false;
    if (joined == OMK_RETCODE_OK) {
        std::unique_lock<std::mutex> lock(g.mutex);
        ended = g.cv.wait_for(lock, std::chrono::seconds(runSeconds), [] { return g.ended; });
    }
    // Said, so that a server whose model stops answering knows why.
    if (joined == OMK_RETCODE_OK && !ended)
        std::fprintf(stderr, "omk_test_model: no task_end within %lld s (--run-s): leaving the task\n", runSeconds);
    g.model->exit(0);
    unsigned fewest = 0, most = 0;
    {
        std::lock_guard<std::mutex> lock(g.roundsMutex);
        for (size_t r = 1; r < g.perRound.size(); ++r) {
            fewest = r == 1 ? g.perRound[r] : std::min(fewest, g.perRound[r]);
            most = std::max(most, g.perRound[r]);
        }
    }
    {
        std::ofstream report("report.txt");
        report << "join " << joined << "\nended " << (ended ? 1 : 0) << "\nrounds " << g.rounds.load() << " first "
               << g.firstRound.load() << " last " << g.lastRound.load() << " contiguous "
               << (g.contiguous.load() ? 1 : 0) << "\nsamples " << g.samples.load() << "\ngaps " << g.gaps.load()
               << "\nlastSample " << g.lastSample.load() << "\nrunSteps " << g.runSteps.load() << "\nrunFirstStamp "
               << g.runFirstStamp.load() << "\nperRound " << fewest << " " << most << "\n";
    }
    HandleWrapper::deallocate(handle);
    return joined == OMK_RETCODE_OK && ended ? 0 : 1;
}
