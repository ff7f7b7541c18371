// The stand-in task server program against test model processes: each model
// is a forked child that answers the control exchange over the model's
// server link, writes its output and counts its input on the data transfer,
// and steps on the clock client. The test process itself makes no DDS
// entity; it runs the program as a child of its own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <random>
#include <regex>
#include <set>
#include <thread>

#include "../QNTelecom/MessageChild.h"
#include "ChildProcessSupport.h"
#include "ClockService/src/cs_clock_client_private.h"
#include "OMKKernel/BaseTypeSupport.h"
#include "OMKKernel/ServerManager.h"
#include "QNBase/QNUtility.h"
#include "TestModelSupport.h"
#include "TransferTestSupport.h"

namespace {

using namespace msgtest;
using Channel = omktest::PeerProcess::Channel;
using transfertest::Handle;

const unsigned kDataDomain = 100;  // the design's raw data transfer domain

std::string iniText()
{
    return ini(omktest::kDomainTaskServerProgram, "[Address]\nDefault = 127.0.0.1\n[RawDataTransfer:" +
                                                      std::to_string(kDataDomain) + "]\nID = " +
                                                      std::to_string(omktest::kDomainTaskServerProgramData) + "\n",
               telecomtest::kLogSection);
}

ClockId clockOf(const std::string& task)
{
    const std::string upper = base::to_upper(task);
    return static_cast<ClockId>(base::qnHash64(reinterpret_cast<const uint8_t*>(upper.data()), upper.size()));
}

struct Counting : CReceiverCallbacker {
    void callback(const _OMKMessageHead*, const void*, unsigned) override { samples.fetch_add(1); }
    void subscriptionMatched(DDS::DataReader*, const _OMKUuid&, bool matched) override
    {
        if (matched) matches.fetch_add(1);
    }
    std::atomic<int> samples{0}, matches{0};
};

struct Matching : CSenderCallbacker {
    void publicationMatched(DDS::DataWriter*, const _OMKUuid&, bool matched) override
    {
        if (matched) matches.fetch_add(1);
    }
    std::atomic<int> matches{0};
};

// Answers the task server as a passive model with one INT32 input "in", one
// INT32 output "out" and the received event "go" would.
class TestModel : public CModelHandlers {
public:
    // A model with lastRound above 0 stops following the clock after it.
    TestModel(const std::string& task, const std::string& instance, long long lastRound = 0)
        : m_prefix(base::to_upper(task) + "_"), m_clockId(clockOf(task)), m_instance(instance), m_lastRound(lastRound)
    {
        m_out->setCallback(&m_outMatch);
        m_in->setCallback(&m_inCount);
    }
    ~TestModel() override
    {
        stopStepping();
        // Its listeners call the output and input, which go first.
        m_transfer.finalize();
    }

    void setLink(CServerManager* link) { m_link = link; }

    void handleTaskQuery(const aub::TaskInfo&) override
    {
        const std::string type = baseTypeSupports.at(OMK_UUID_INT32).info.uuid;
        aub::ModelEntity e;
        e.uuid = "6d0c6b5e-0000-4000-8000-0000000000aa";
        e.name = "TestModel";
        e.instanceName = m_instance;
        e.events = {"go"};
        e.inputs = {aub::ModelTypeFunction{"in", type}};
        e.outputs = {aub::ModelTypeFunction{"out", type}};
        m_link->sendTaskQueryReply(e);
        omklog::CLogContext context(omklog::INFO, __FILE__, __LINE__, __func__, "Framework");
        m_link->sendLog(context, "test model answered the query");
    }
    void handleInitDesign(const aub::ModelInitDesign& d) override
    {
        aub::ModelInitDesignResult result;
        result.domainId = d.domainId;
        if (m_transfer.isValid()) {
            m_link->sendInitDesignReply(result, 1, "互联设计初始化：已运行的传输服务未释放，请联系开发人员！");
            return;
        }
        if (!m_transfer.initialize(d.domainId)) {
            m_link->sendInitDesignReply(result, 2, "互联设计初始化：传输域对象初始化失败！");
            return;
        }
        for (const aub::ModelIO& io : d.inputs) {
            aub::ModelInitDesignIOInfo info;
            if (io.interfaceName == "in" && m_transfer.subscribe(m_in.object, m_prefix, io, info)) {
                result.inputs.push_back(info);
                m_wiredIn = true;
            }
        }
        for (const aub::ModelIO& io : d.outputs) {
            aub::ModelInitDesignIOInfo info;
            if (io.interfaceName == "out" && m_transfer.publish(m_out.object, m_prefix, io, info)) {
                result.outputs.push_back(info);
                m_wiredOut = true;
            }
        }
        m_link->sendInitDesignReply(result, 0, "");
        m_stepper = std::thread([this] { step(); });
    }
    void handleInitParam(const aub::ModelInitParam& p) override
    {
        if (!m_transfer.isValid()) {
            m_link->sendInitParamReply(1, "未初始化模型");
            return;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_params = p.params;
        }
        m_link->sendCommandResult(0, 0, "");
        m_link->sendInitParamReply(0, "");
    }
    void handleCommand(const aub::TaskControlParameter& c) override
    {
        m_link->sendCommandReply(c.sequenceNo, c.command);
        if (c.command == aub::TASK_COMMAND_START) {
            m_timeStep.store(c.timeStep);
            m_out->flag(true);
        } else if (c.command == aub::TASK_COMMAND_STOP) {
            m_out->flag(false);
        }
        if (c.command != aub::TASK_COMMAND_INIT) m_link->sendCommandResult(c.sequenceNo, 0, "");
    }
    void handleEvent(const aub::EventContext& e) override
    {
        m_link->sendEventReply(0, "");
        if (e.name == "go") m_link->sendEventResult(e.sequenceNo, 0, "");
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_events.push_back(e.name + "=" + std::string(e.data.constData(), e.data.size()));
        }
        m_cv.notify_all();
    }
    void handleRelease() override { m_link->sendReleaseReply(); }
    void handleModelStatusRequest() override
    {
        aub::ModelRunRound r;
        r.number = ++m_reports;
        r.context.push_back(aub::RunRound{"", m_round.load()});
        m_link->sendRunRound(r);
        aub::ModelIOStatus io;
        m_out->status(io.outputStatus);
        m_in->status(io.inputStatus);
        m_link->sendIOStatus(io);
    }
    void handleModelStatusReportIntervalSet(long long ms) override { m_interval.store(ms); }

    // Until the event arrived, within the limit.
    bool waitEvent(const std::string& name, std::chrono::milliseconds limit)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, limit, [&] {
            for (const std::string& e : m_events)
                if (e.compare(0, name.size() + 1, name + "=") == 0) return true;
            return false;
        });
    }
    void stopStepping()
    {
        m_stop.store(true);
        if (m_stepper.joinable()) m_stepper.join();
    }
    std::vector<long long> rounds()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_rounds;
    }
    std::vector<std::string> events()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    int samples() const { return m_inCount.samples.load(); }
    long long interval() const { return m_interval.load(); }
    std::map<std::string, base::CByteArray> params()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_params;
    }

private:
    // The clock stepper's round: a step at each logic time the clock reaches
    // while it runs. The model announces itself until the clock runs, so the
    // server sees it before the first step.
    void step()
    {
        csc_init_client(m_clockId);
        const auto matchBy = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!m_stop.load() && std::chrono::steady_clock::now() < matchBy &&
               ((m_wiredOut && m_outMatch.matches.load() == 0) || (m_wiredIn && m_inCount.matches.load() == 0)))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        timespec zero = {0, 0};
        while (!m_stop.load() && csc_get_clock_state() != cs_CLOCK_RUNNING) {
            csc_advance_lt(&zero);
            csc_wait_clock_run(50);
        }
        while (!m_stop.load()) {
            if (csc_get_clock_state() != cs_CLOCK_RUNNING) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            timespec now;
            csc_get_clock_lt(&now);
            const long long round = m_round.load() + 1;
            if (m_lastRound > 0 && round > m_lastRound) break;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_rounds.push_back(round);
            }
            m_round.store(round);
            const int32_t value = static_cast<int32_t>(round);
            m_out->write(&value, sizeof value);
            timespec next;
            cs_add_timespec_ms(now, static_cast<int32_t>(m_timeStep.load()), next);
            csc_wait_clock_lt(&next);
        }
    }

    const std::string m_prefix;
    const ClockId m_clockId;
    const std::string m_instance;
    const long long m_lastRound;
    CServerManager* m_link = nullptr;
    CTransfer m_transfer;
    Handle<CSender> m_out{"out", &baseTypeSupports.at(OMK_UUID_INT32)};
    Handle<CReceiver> m_in{"in", &baseTypeSupports.at(OMK_UUID_INT32)};
    Matching m_outMatch;
    Counting m_inCount;
    bool m_wiredIn = false, m_wiredOut = false;
    std::atomic<long long> m_timeStep{1000};
    std::atomic<long long> m_round{0};
    std::atomic<bool> m_stop{false};
    std::atomic<long long> m_interval{-1};
    long long m_reports = 0;
    std::thread m_stepper;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<long long> m_rounds;
    std::vector<std::string> m_events;
    std::map<std::string, base::CByteArray> m_params;
};

// What a model child checks after the exchange: its rounds ran 1 to steps
// and its input counted steps samples (steps 0: no run expected); with
// extras, the parameter, report period and events of the two-model run.
struct ModelRun {
    std::string task;
    std::string instance;
    long long steps;
    bool extras;
    long long lastRound;
};

int modelBody(const Channel& ch, const Place& place, const ModelRun& run)
{
    if (!enter(place)) return 90;
    ::setenv("QNDDS_HOME", CLOCK_QOS_HOME, 1);
    Checks c;
    TestModel model(run.task, run.instance, run.lastRound);
    CServerManager link;
    model.setLink(&link);
    link.setMain(&model);
    c.that(link.connect(aub::TaskServerName(run.task), 60000));
    // The program has ended when the parent says so.
    c.that(ch.expect('x', std::chrono::seconds(200)));
    c.that(model.waitEvent("task_end", std::chrono::milliseconds(0)));
    model.stopStepping();
    if (run.steps > 0) {
        std::vector<long long> want;
        for (long long i = 1; i <= run.steps; ++i) want.push_back(i);
        c.that(model.rounds() == want);
        c.that(model.samples() == run.steps);
        if (model.samples() != run.steps || model.rounds() != want)
            std::fprintf(stderr, "rounds %zu, samples %d\n", model.rounds().size(), model.samples());
    }
    if (run.extras) {
        const std::map<std::string, base::CByteArray> params = model.params();
        c.that(params.size() == 1 && params.count("gain") == 1 &&
               bytes(params.at("gain")) == std::string("\x00\x00\x01\x02", 4));
        c.that(model.interval() == 50);
        c.that(model.events() == std::vector<std::string>({"go=now", "other=", "task_end="}));
    }
    link.setMain(nullptr);
    link.disconnect();
    return c.failed;
}

struct ProgramResult {
    int code = -1;
    std::string out, err;
};

// Runs the program in dir (its INI and the clock's profile file) and reaps it.
ProgramResult runProgram(const std::string& dir, const std::vector<std::string>& args,
                         std::chrono::milliseconds limit = std::chrono::seconds(180))
{
    ProgramResult result;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open((dir + "/program.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open((dir + "/program.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 || ::chdir(dir.c_str()) != 0) _exit(120);
        ::setenv("HOME", dir.c_str(), 1);
        ::setenv("QNDDS_HOME", CLOCK_QOS_HOME, 1);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(TASKSERVER_EXE));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(TASKSERVER_EXE, argv.data());
        _exit(121);
    }
    int status = 0;
    if (pid > 0 && childtest::reapWithin(pid, &status, limit) == pid && WIFEXITED(status))
        result.code = WEXITSTATUS(status);
    result.out = telecomtest::readFile(dir + "/program.out");
    result.err = telecomtest::readFile(dir + "/program.err");
    return result;
}

// The program's own lines (the libraries below it print a few more).
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> all;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const size_t at = line.find("taskserver: ");
        if (at != std::string::npos) all.push_back(line.substr(at));
    }
    return all;
}

const std::regex kLastLine(
    R"(taskserver: (\d+) models, (\d+) steps of (\d+) ms in [0-9]+\.[0-9]{2} s \([0-9]+\.[0-9] steps/s\), (\d+) samples exchanged, all answers as expected)");

// Models started as children, told to finish and reaped by the destructor.
struct Models {
    telecomtest::Folder dir;
    std::vector<std::unique_ptr<Place>> places;
    std::vector<std::unique_ptr<omktest::PeerProcess>> peers;
    std::string serverDir;

    Models(const std::string& task, const std::vector<std::string>& instances, long long steps,
           bool extras = false, long long lastRound = 0)
    {
        const std::string text = iniText();
        serverDir = Place(dir.path, "server", text).dir;
        for (const std::string& name : instances) {
            places.emplace_back(new Place(dir.path, name, text));
            peers.emplace_back(new omktest::PeerProcess);
            const Place& place = *places.back();
            ModelRun run{task, name, steps, extras, lastRound};
            EXPECT_TRUE(peers.back()->start([&place, run](const Channel& ch) { return modelBody(ch, place, run); }));
        }
    }
    // Every model's exit status, 0 when its own checks held.
    void finish()
    {
        for (size_t i = 0; i < peers.size(); ++i) {
            peers[i]->channel().send('x');
            EXPECT_EQ(0, peers[i]->reap(std::chrono::seconds(60)))
                << places[i]->dir << ": " << telecomtest::readFile(places[i]->dir + "/stderr.txt");
        }
    }
};

// Processes of the test model program, reaped by the destructor.
struct RealModels {
    telecomtest::Folder dir;
    std::string serverDir;
    std::vector<std::unique_ptr<modelprocess::TestModelProcess>> models;

    RealModels(const std::string& task, const std::vector<std::string>& instances)
    {
        const std::string text = iniText();
        serverDir = Place(dir.path, "server", text).dir;
        for (const std::string& name : instances)
            models.emplace_back(new modelprocess::TestModelProcess(dir.path + "/" + name, text,
                                                                   modelprocess::modelConfig(task, name)));
    }
    // Every model ends by itself once the end event came.
    void finish()
    {
        for (const auto& m : models) EXPECT_EQ(0, m->reap(std::chrono::seconds(60))) << m->dir() << ": " << m->errors();
    }
};

// The default exchange of two models for 200 steps of 5 ms.
template <class M>
ProgramResult runTwoHundredSteps(M& models, const std::string& task)
{
    const ProgramResult r = runProgram(
        models.serverDir, {"--task=" + task, "--models=2", "--steps=200", "--step-ms=5",
                           "--domain=" + std::to_string(kDataDomain), "--event=go=now", "--event=other",
                           "--param=gain=00000102", "--report-ms=50"});
    models.finish();
    return r;
}

void expectTwoHundredSteps(const ProgramResult& r)
{
    ASSERT_EQ(0, r.code) << r.out << r.err;
    const std::vector<std::string> out = lines(r.out);
    ASSERT_EQ(3u, out.size()) << r.out;
    // Per model, in instance-name order.
    EXPECT_TRUE(std::regex_match(out[0], std::regex(R"(taskserver: model model_a \(pid \d+\): 200 steps, 200 samples received, [1-9]\d* log records)")))
        << out[0];
    EXPECT_TRUE(std::regex_match(out[1], std::regex(R"(taskserver: model model_b \(pid \d+\): 200 steps, 200 samples received, [1-9]\d* log records)")))
        << out[1];
    std::smatch m;
    ASSERT_TRUE(std::regex_match(out[2], m, kLastLine)) << out[2];
    EXPECT_EQ("2", m[1].str());
    EXPECT_EQ("200", m[2].str());
    EXPECT_EQ("5", m[3].str());
    EXPECT_EQ("400", m[4].str());
    EXPECT_EQ(std::vector<std::string>(), lines(r.err));
}

// One model with the first command number 8589934597, traced.
template <class M>
ProgramResult runSequenceBase(M& models, const std::string& task)
{
    const ProgramResult r =
        runProgram(models.serverDir, {"--task=" + task, "--steps=20", "--step-ms=5", "--seq-base=8589934597",
                                      "--domain=" + std::to_string(kDataDomain), "--trace", "--event=go"});
    models.finish();
    return r;
}

void expectFullSequenceNumbers(const ProgramResult& r)
{
    ASSERT_EQ(0, r.code) << r.out << r.err;
    // START, the event, STOP and the end event take the numbers in turn.
    std::vector<std::string> results, receipts;
    const std::regex result(R"(taskserver: <- pid \d+ 301/43 \(command result\) sequence (\d+) code 0)");
    const std::regex receipt(R"(taskserver: <- pid \d+ 301/42 \(command receipt\) sequence (\d+) command (\d+))");
    for (const std::string& line : lines(r.out)) {
        std::smatch m;
        if (std::regex_match(line, m, result)) results.push_back(m[1]);
        if (std::regex_match(line, m, receipt)) receipts.push_back(m[1].str() + "/" + m[2].str());
    }
    EXPECT_EQ(std::vector<std::string>({"0", "8589934597", "8589934599"}), results) << r.out;
    EXPECT_EQ(std::vector<std::string>({"8589934597/1", "8589934599/0"}), receipts) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("301/53 (event result) sequence 8589934598 code 0")) << r.out;
}

// One model "broken" given a design on domain 233.
template <class M>
ProgramResult runUnusableDomain(M& models, const std::string& task)
{
    const ProgramResult r =
        runProgram(models.serverDir, {"--task=" + task, "--steps=10", "--domain=233", "--reply-ms=3000", "--quiet"});
    models.finish();
    return r;
}

void expectUnusableDomain(const ProgramResult& r, const std::string& task)
{
    EXPECT_EQ(1, r.code) << r.out << r.err;
    const std::string topic = "\"" + base::to_upper(task) + "_ring_0\"";
    EXPECT_NE(std::string::npos,
              r.err.find("): expected 301/22 (design answer) code 0, domain 233, input in " + topic + ", output out " +
                         topic + ", received 301/22 (design answer) code 2 \"互联设计初始化：传输域对象初始化失败！\", domain 233\n"))
        << r.err;
    EXPECT_TRUE(std::regex_search(r.err, std::regex(R"(taskserver: model broken \(pid \d+\): expected 301/22)")))
        << r.err;
    // The parameters then find no design.
    EXPECT_NE(std::string::npos, r.err.find("expected 301/32 (parameters answer) code 0, received 301/32 (parameters answer) code 1 \"未初始化模型\""))
        << r.err;
    // Quiet: the last line alone.
    const std::vector<std::string> out = lines(r.out);
    ASSERT_EQ(1u, out.size()) << r.out;
    EXPECT_TRUE(std::regex_match(out[0], std::regex(R"(taskserver: 1 models, 10 steps of 10 ms in .*, [2-9] answers not as expected)")))
        << out[0];
}

TEST(TaskServerProgram, TwoTestModelsRunTwoHundredStepsOfFiveMs)
{
    const std::string task = "8a1f3c20-7b4e-4d1a-9c55-0e2f6a7b1c11";
    RealModels models(task, {"model_b", "model_a"});
    expectTwoHundredSteps(runTwoHundredSteps(models, task));
    // What each model's own functions saw.
    for (const auto& model : models.models) {
        auto report = model->report();
        EXPECT_EQ("1", report["ended"]) << model->dir();
        EXPECT_EQ("200 first 1 last 200 contiguous 1", report["rounds"]) << model->dir();
        EXPECT_EQ("200", report["samples"]) << model->dir();
    }
}

TEST(TaskServerProgram, TestModelAnswersWithTheFullSequenceNumber)
{
    const std::string task = "8a1f3c20-7b4e-4d1a-9c55-0e2f6a7b1c12";
    RealModels models(task, {"solo"});
    const ProgramResult r = runSequenceBase(models, task);
    expectFullSequenceNumbers(r);
    EXPECT_NE(std::string::npos, r.out.find("301/53 (event result) sequence 8589934600 code 0")) << r.out;
}

TEST(TaskServerProgram, TestModelOnAnUnusableDomainFailsNamingTheModel)
{
    const std::string task = "8a1f3c20-7b4e-4d1a-9c55-0e2f6a7b1c13";
    RealModels models(task, {"broken"});
    expectUnusableDomain(runUnusableDomain(models, task), task);
}

TEST(TaskServerProgram, TwoModelsRunTheDefaultExchangeForTwoHundredSteps)
{
    const std::string task = "8a1f3c20-7b4e-4d1a-9c55-0e2f6a7b1c01";
    Models models(task, {"model_b", "model_a"}, 200, true);
    expectTwoHundredSteps(runTwoHundredSteps(models, task));
}

TEST(TaskServerProgram, SequenceBaseTravelsWholeInEveryCommandResult)
{
    const std::string task = "8a1f3c20-7b4e-4d1a-9c55-0e2f6a7b1c02";
    Models models(task, {"solo"}, 20);
    expectFullSequenceNumbers(runSequenceBase(models, task));
}

TEST(TaskServerProgram, DesignOnAnUnusableDomainFailsNamingTheModel)
{
    const std::string task = "8a1f3c20-7b4e-4d1a-9c55-0e2f6a7b1c03";
    Models models(task, {"broken"}, 0);
    expectUnusableDomain(runUnusableDomain(models, task), task);
}

TEST(TaskServerProgram, ClockThatStandsStillFailsTheRunAndTheExchangeGoesOn)
{
    const std::string task = "8a1f3c20-7b4e-4d1a-9c55-0e2f6a7b1c06";
    Models models(task, {"stalling"}, 0, false, 5);
    const ProgramResult r =
        runProgram(models.serverDir, {"--task=" + task, "--steps=50", "--step-ms=10", "--reply-ms=2000",
                                      "--domain=" + std::to_string(kDataDomain)});
    models.finish();
    EXPECT_EQ(1, r.code) << r.out << r.err;
    EXPECT_NE(std::string::npos, r.err.find("taskserver: clock stood still at 50 ms for 2000 ms\n")) << r.err;
    EXPECT_TRUE(std::regex_search(
        r.err, std::regex(R"(taskserver: model stalling \(pid \d+\): expected 302/2 \(IO status report\) input counters of 50, received a counter of 5\n)")))
        << r.err;
    // The model still answered STOP, the release and the end event.
    EXPECT_TRUE(std::regex_search(r.out, std::regex(R"(taskserver: model stalling \(pid \d+\): 5 steps, 5 samples received)")))
        << r.out;
    EXPECT_NE(std::string::npos, r.out.find(", 2 answers not as expected")) << r.out;
    // The last line counts the five steps the clock made, not the fifty asked for.
    const std::vector<std::string> all = lines(r.out);
    ASSERT_FALSE(all.empty());
    EXPECT_TRUE(std::regex_match(
        all.back(), std::regex(R"(taskserver: 1 models, 5 steps of 10 ms in [0-9]+\.[0-9]{2} s \([0-9]+\.[0-9] steps/s\), 5 samples exchanged, 2 answers not as expected)")))
        << all.back();
}

// The clock's profile with participant leases of 2 s, so that a model gone
// away leaves the clock's table, and its peers' matches, within seconds.
std::string shortLeaseProfiles() { return modelprocess::clockLeaseProfiles(500, 2); }

// One of two stepping models is killed, or stopped for longer than its
// lease: the survivor's reader and writer lose their peers when the lease
// runs out, their listeners (which log, and the log goes to the task
// server) run on the survivor's timer thread, and the Debug build's
// lock-order checks stop nothing. The clock goes on once the lost model
// left its table, and the survivor steps to the end of the run.
TEST(TaskServerProgram, SurvivorOfAModelLostWhileSteppingGoesOnToTheEnd)
{
    struct Case {
        const char* task;
        int signal;
    };
    const Case cases[] = {{"8a1f3c20-7b4e-4d1a-9c55-0e2f6a7b1c21", SIGKILL},
                          {"8a1f3c20-7b4e-4d1a-9c55-0e2f6a7b1c22", SIGSTOP}};
    const std::string profiles = shortLeaseProfiles();
    ASSERT_FALSE(profiles.empty());
    const std::string text =
        ini(omktest::kDomainModelLeaseExpiry,
            "[Address]\nDefault = 127.0.0.1\n[RawDataTransfer:" + std::to_string(kDataDomain) +
                "]\nID = " + std::to_string(omktest::kDomainModelLeaseExpiryData) +
                "\nLivelinessAssertPeriod = 1\nLivelinessLeaseDuration = 2\n",
            telecomtest::kLogSection);
    const long long steps = 20000;
    for (const Case& c : cases) {
        telecomtest::Folder dir;
        const std::string serverDir = Place(dir.path, "server", text).dir;
        telecomtest::writeFile(serverDir + "/QNDDS_QOS_PROFILES.xml", profiles);
        std::vector<std::unique_ptr<modelprocess::TestModelProcess>> models;
        for (const char* name : {"survivor", "lost"}) {
            const std::string modelDir = dir.path + "/" + name;
            telecomtest::writeFile(modelDir + "/QNDDS_QOS_PROFILES.xml", profiles);
            models.emplace_back(new modelprocess::TestModelProcess(modelDir, text, modelprocess::modelConfig(c.task, name)));
        }
        ProgramResult r;
        std::thread server([&] {
            r = runProgram(serverDir, {std::string("--task=") + c.task, "--models=2", "--steps=" + std::to_string(steps),
                                       "--step-ms=1", "--domain=" + std::to_string(kDataDomain), "--reply-ms=10000",
                                       "--trace"});
        });
        // Lost while the clock runs: the run of its steps is far from done.
        const bool running = omktest::waitUntil(
            [&] { return telecomtest::readFile(serverDir + "/program.out").find("taskserver: clock runs to") != std::string::npos; },
            std::chrono::seconds(120), std::chrono::milliseconds(1));
        const pid_t lost = models[1]->pid();
        ::kill(lost, c.signal);
        server.join();
        if (c.signal == SIGSTOP) ::kill(models[1]->pid(), SIGKILL);
        ASSERT_TRUE(running) << c.task << r.out << r.err;
        EXPECT_EQ(0, models[0]->reap(std::chrono::seconds(60))) << models[0]->errors();
        EXPECT_EQ(-1, models[1]->reap(std::chrono::seconds(10)));
        auto report = models[0]->report();
        EXPECT_EQ("1", report["ended"]) << c.task;
        EXPECT_EQ(std::to_string(steps) + " first 1 last " + std::to_string(steps) + " contiguous 1", report["rounds"])
            << c.task;
        // Its reader and writer lost their peers while it ran (the listeners' records).
        const std::string log = telecomtest::readFile(models[0]->dir() + "/logs/omk_test_model.log");
        EXPECT_TRUE(std::regex_search(log, std::regex("数据接收者in与[0-9a-f]{32}断开"))) << c.task << log;
        EXPECT_TRUE(std::regex_search(log, std::regex("数据发送者out与[0-9a-f]{32}断开"))) << c.task << log;
        EXPECT_EQ(std::string::npos, models[0]->errors().find("lock")) << models[0]->errors();
        // The lost model fails the exchange; the clock made every step all the same.
        EXPECT_EQ(1, r.code) << r.out << r.err;
        EXPECT_TRUE(std::regex_search(r.out, std::regex(R"(taskserver: model survivor \(pid \d+\): )" +
                                                        std::to_string(steps) + " steps")))
            << r.out;
        EXPECT_NE(std::string::npos, r.out.find("taskserver: 2 models, " + std::to_string(steps) + " steps of 1 ms in "))
            << r.out;
        // A killed process is named as such, at once; a stopped one still runs.
        const std::string told = "taskserver: model lost (pid " + std::to_string(lost) +
                                 "): its process was killed by signal 9 (SIGKILL) while the clock ran, after ";
        if (c.signal == SIGKILL)
            EXPECT_NE(std::string::npos, r.err.find(told)) << r.err;
        else
            EXPECT_EQ(std::string::npos, r.err.find("its process")) << r.err;
    }
}

// A model whose process ends mid-task, by an exit of its own or killed, is
// told of as soon as it ended, with its exit code or signal, while the
// clock runs; it is not waited for again, and its line counts the steps it
// answered and the samples it reported up to its end. (The test, the
// models' parent, takes their status only after the stand-in ended, so the
// stand-in can read it.)
TEST(TaskServerProgram, ModelWhoseProcessEndsMidTaskIsToldWithItsExitCodeOrSignal)
{
    struct Case {
        const char* task;
        const char* end;
        std::string told;
        int reaped;
    };
    const Case cases[] = {
        {"8a1f3c20-7b4e-4d1a-9c55-0e2f6a7b1c31", "--end-with=3", "its process ended with exit code 3", 3},
        {"8a1f3c20-7b4e-4d1a-9c55-0e2f6a7b1c32", "--end-with=KILL", "its process was killed by signal 9 (SIGKILL)",
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end);
        RealModels models(c.task, {"keeper"});
        models.models.emplace_back(new modelprocess::TestModelProcess(
            models.dir.path + "/ender", iniText(), modelprocess::modelConfig(c.task, "ender"), {"--end-at=2001", c.end}));
        const std::string pid = std::to_string(models.models[1]->pid());
        const ProgramResult r = runProgram(models.serverDir, {std::string("--task=") + c.task, "--models=2",
                                                              "--steps=5000", "--step-ms=1", "--report-ms=200",
                                                              "--reply-ms=3000", "--domain=" + std::to_string(kDataDomain)});
        EXPECT_EQ(c.reaped, models.models[1]->reap(std::chrono::seconds(10)));
        EXPECT_EQ(0, models.models[0]->reap(std::chrono::seconds(60))) << models.models[0]->errors();
        EXPECT_EQ(1, r.code) << r.out << r.err;
        EXPECT_NE(std::string::npos,
                  r.err.find("taskserver: model ender (pid " + pid + "): " + c.told + " while the clock ran, after 2000 steps\n"))
            << r.err;
        // No answer was waited for from it after that.
        EXPECT_EQ(std::string::npos, r.err.find("taskserver: model ender (pid " + pid + "): expected")) << r.err;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(r.out, m,
                                      std::regex(R"(taskserver: model ender \(pid )" + pid +
                                                 R"(\): 2000 steps, (\d+) samples received, \d+ log records; )" +
                                                 std::regex_replace(c.told, std::regex(R"([()])"), R"(\$&)") + "\n")))
            << r.out;
        const long long samples = std::stoll(m[1].str());
        EXPECT_GT(samples, 0) << r.out;
        EXPECT_LE(samples, 2001) << r.out;
    }
}

// Models whose processes end at a seeded random point of the exchange (in
// the function of INIT, START, STOP or an event, or as a step begins) by a
// seeded random exit code or signal: each is told of once, with its exit code
// or signal exactly, and nothing more is waited for from it, so the run ends
// long before the stand-in's time for one answer. The clock's leases are
// short, so the clock goes on without it. OMK_TEST_SEED repeats a run,
// OMK_TEST_ROUNDS lengthens it.
TEST(TaskServerProgram, ModelsEndingAtRandomPointsAreToldOnceWithTheirEnd)
{
    const char* seedText = std::getenv("OMK_TEST_SEED");
    const char* roundsText = std::getenv("OMK_TEST_ROUNDS");
    const unsigned seed = seedText != nullptr ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10))
                                              : static_cast<unsigned>(std::random_device()());
    const int rounds = roundsText != nullptr ? std::atoi(roundsText) : 4;
    std::printf("seed %u, %d rounds\n", seed, rounds);
    std::mt19937 random(seed);
    const std::string profiles = shortLeaseProfiles();
    ASSERT_FALSE(profiles.empty());
    const std::string text =
        ini(omktest::kDomainTaskServerProgram,
            "[Address]\nDefault = 127.0.0.1\n[RawDataTransfer:" + std::to_string(kDataDomain) +
                "]\nID = " + std::to_string(omktest::kDomainTaskServerProgramData) +
                "\nLivelinessAssertPeriod = 1\nLivelinessLeaseDuration = 2\n",
            telecomtest::kLogSection);
    const char* const points[] = {"init", "start", "go", "stop", "task_end", "step"};
    const struct {
        const char* name;
        std::string told;
    } signals[] = {{"KILL", "its process was killed by signal 9 (SIGKILL)"},
                   {"TERM", "its process was killed by signal 15 (SIGTERM)"},
                   {"INT", "its process was killed by signal 2 (SIGINT)"},
                   {"HUP", "its process was killed by signal 1 (SIGHUP)"},
                   {"USR1", "its process was killed by signal 10 (SIGUSR1)"},
                   {"ALRM", "its process was killed by signal 14 (SIGALRM)"}};
    const long long replyMs = 30000;
    for (int round = 0; round < rounds; ++round) {
        std::string at = points[random() % 6];
        if (at == "step") at = std::to_string(1 + random() % 200);
        std::string with, told;
        int status = -1;
        if (random() % 2 == 0) {
            const int code = 1 + static_cast<int>(random() % 120);
            with = std::to_string(code);
            told = "its process ended with exit code " + with;
            status = code;
        } else {
            const auto& s = signals[random() % 6];
            with = s.name;
            told = s.told;
        }
        SCOPED_TRACE("seed " + std::to_string(seed) + " round " + std::to_string(round) + ": at " + at + " with " + with);
        char task[64];
        std::snprintf(task, sizeof task, "8a1f3c20-7b4e-4d1a-9c55-2e2f6a7b%04x", round);
        telecomtest::Folder dir;
        const std::string serverDir = Place(dir.path, "server", text).dir;
        telecomtest::writeFile(serverDir + "/QNDDS_QOS_PROFILES.xml", profiles);
        std::vector<std::unique_ptr<modelprocess::TestModelProcess>> models;
        for (const char* name : {"ender", "keeper"}) {
            const std::string modelDir = dir.path + "/" + name;
            telecomtest::writeFile(modelDir + "/QNDDS_QOS_PROFILES.xml", profiles);
            std::vector<std::string> args;
            if (std::string(name) == "ender") args = {"--end-at=" + at, "--end-with=" + with};
            // A model that ends by START has matched nothing the keeper's START could wait for.
            if (std::string(name) == "keeper" && (at == "init" || at == "start")) args = {"--peers=0"};
            models.emplace_back(
                new modelprocess::TestModelProcess(modelDir, text, modelprocess::modelConfig(task, name), args));
        }
        const std::string pid = std::to_string(models[0]->pid());
        const auto began = std::chrono::steady_clock::now();
        const ProgramResult r =
            runProgram(serverDir, {std::string("--task=") + task, "--models=2", "--steps=200", "--step-ms=1",
                                   "--event=go", "--reply-ms=" + std::to_string(replyMs),
                                   "--domain=" + std::to_string(kDataDomain)});
        const auto took = std::chrono::steady_clock::now() - began;
        // Its status is taken only now, after the stand-in read it.
        EXPECT_EQ(status, models[0]->reap(std::chrono::seconds(10)));
        EXPECT_EQ(0, models[1]->reap(std::chrono::seconds(60))) << models[1]->errors();
        EXPECT_EQ(1, r.code) << r.out << r.err;
        // Told once, with its end.
        size_t tellings = 0;
        for (const std::string& line : lines(r.err)) {
            if (line.find("taskserver: model ender (pid " + pid + "): ") != 0) continue;
            EXPECT_NE(std::string::npos, line.find(told)) << line;
            ++tellings;
        }
        EXPECT_EQ(1u, tellings) << r.err;
        EXPECT_TRUE(std::regex_search(r.out, std::regex(R"(taskserver: model ender \(pid )" + pid + R"(\): [^\n]*; )" +
                                                        std::regex_replace(told, std::regex(R"([()])"), R"(\$&)") +
                                                        "\n")))
            << r.out;
        // No answer of it was waited for, nor samples it would have written.
        EXPECT_LT(took, std::chrono::milliseconds(replyMs)) << r.err;
        std::printf("round %d: ended at %s with %s, told; the run took %.1f s\n", round, at.c_str(), with.c_str(),
                    std::chrono::duration<double>(took).count());
        if (HasFailure()) break;
    }
}

// Two models that both call themselves "twin": the one that answers the
// query second is refused with a message naming both, is released, and
// drops out; the other runs the task to its end. The refusal fails the run.
TEST(TaskServerProgram, SecondModelOfAnInstanceNameInTheTaskIsRefused)
{
    const std::string task = "8a1f3c20-7b4e-4d1a-9c55-0e2f6a7b1c06";
    RealModels models(task, {});
    const std::string text = iniText();
    for (const char* folder : {"twin_a", "twin_b"})
        models.models.emplace_back(new modelprocess::TestModelProcess(models.dir.path + "/" + folder, text,
                                                                      modelprocess::modelConfig(task, "twin")));
    const ProgramResult r = runProgram(models.serverDir, {"--task=" + task, "--models=2", "--steps=20", "--step-ms=5",
                                                          "--domain=" + std::to_string(kDataDomain)});
    EXPECT_EQ(1, r.code) << r.out << r.err;
    std::smatch m;
    const std::regex refusal(R"(taskserver: model pid (\d+) refused: instance name "twin" is already in the task \(pid (\d+)\))");
    const std::string err = r.err;
    ASSERT_TRUE(std::regex_search(err, m, refusal)) << r.err;
    const pid_t refused = static_cast<pid_t>(std::stol(m[1].str()));
    const pid_t kept = static_cast<pid_t>(std::stol(m[2].str()));
    EXPECT_EQ(std::set<pid_t>({models.models[0]->pid(), models.models[1]->pid()}), std::set<pid_t>({refused, kept}));
    // The refusal is the run's one failure; the other twin ran all its steps.
    EXPECT_TRUE(std::regex_search(r.out, std::regex(R"(taskserver: model twin \(pid )" + std::to_string(kept) +
                                                    R"(\): 20 steps, 20 samples received)")))
        << r.out;
    EXPECT_NE(std::string::npos, r.out.find("1 answer not as expected")) << r.out;
    for (const auto& model : models.models) {
        if (model->pid() == kept) {
            EXPECT_EQ(0, model->reap(std::chrono::seconds(60))) << model->errors();
        } else {
            // Released before its design, it waits for a task that never
            // comes, and says so on its standard error and in its log.
            EXPECT_EQ(-1, model->reap(std::chrono::seconds(1)));
            const std::string server = "TASK_SERVER_" + base::to_upper(task);
            EXPECT_NE(std::string::npos,
                      model->errors().find("model twin: released by its task server " + server +
                                           " before any design: the server took it out of the task, most often "
                                           "because a model of instance name \"twin\" is in the task already"))
                << model->errors();
            const std::string log = telecomtest::readFile(model->dir() + "/logs/omk_test_model.log");
            EXPECT_NE(std::string::npos, log.find("模型twin在收到互联设计之前被任务服务器" + server + "释放")) << log;
        }
    }
}

TEST(TaskServerProgram, ScriptRunsOnlyItsSteps)
{
    const std::string task = "8a1f3c20-7b4e-4d1a-9c55-0e2f6a7b1c05";
    Models models(task, {"scripted"}, 0);
    telecomtest::writeFile(models.serverDir + "/steps.txt", "query\n\n# no run\n  design\nrelease\nend\n");
    const ProgramResult r = runProgram(models.serverDir, {"--task=" + task, "--wire=none", "--trace",
                                                          "--domain=" + std::to_string(kDataDomain),
                                                          "--script=" + models.serverDir + "/steps.txt"});
    models.finish();
    EXPECT_EQ(0, r.code) << r.out << r.err;
    std::vector<std::string> sent;
    const std::regex out(R"(taskserver: -> scripted \(pid \d+\) (\d+/\d+).*)");
    for (const std::string& line : lines(r.out)) {
        std::smatch m;
        if (std::regex_match(line, m, out)) sent.push_back(m[1]);
    }
    EXPECT_EQ(std::vector<std::string>({"301/21", "301/61", "301/51"}), sent) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("<- pid ")) << r.out;
    const std::vector<std::string> all = lines(r.out);
    ASSERT_FALSE(all.empty());
    // No run in the script: no step was made.
    EXPECT_TRUE(std::regex_match(all.back(), std::regex(R"(taskserver: 1 models, 0 steps of 10 ms in 0\.00 s \(0\.0 steps/s\), 0 samples exchanged, all answers as expected)")))
        << all.back();
}

TEST(TaskServerProgram, TooFewModelsWithinTheJoinTimeExitTwo)
{
    telecomtest::Folder dir;
    const Place place(dir.path, "server", iniText());
    const auto began = std::chrono::steady_clock::now();
    const ProgramResult r =
        runProgram(place.dir, {"--task=8a1f3c20-7b4e-4d1a-9c55-0e2f6a7b1c04", "--models=1", "--join-ms=1500"});
    EXPECT_EQ(2, r.code) << r.out << r.err;
    EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(1500));
    EXPECT_NE(std::string::npos, r.err.find("taskserver: 0 of 1 models joined within 1500 ms")) << r.err;
    EXPECT_NE(std::string::npos, r.err.find("taskserver: no other model broadcast its status (domain 0) within 6000 ms: "
                                            "the models not heard have not joined"))
        << r.err;
}

// One model greets the server; the other names another ServerName in its
// config.ini, so it greets elsewhere but still broadcasts its status: the
// server names the first as heard and the second as not heard, and why.
TEST(TaskServerProgram, ModelsNotHeardWithinTheJoinTimeAreNamed)
{
    const std::string task = "8a1f3c20-7b4e-4d1a-9c55-0e2f6a7b1c07";
    RealModels models(task, {"heard_one"});
    const std::string elsewhere =
        ini(omktest::kDomainTaskServerProgram, "[Address]\nDefault = 127.0.0.1\nServerName = elsewhere\n",
            telecomtest::kLogSection);
    models.models.emplace_back(new modelprocess::TestModelProcess(models.dir.path + "/lost_one", elsewhere,
                                                                  modelprocess::modelConfig(task, "lost_one")));
    const ProgramResult r = runProgram(models.serverDir, {"--task=" + task, "--models=2", "--join-ms=3000"});
    EXPECT_EQ(2, r.code) << r.out << r.err;
    EXPECT_NE(std::string::npos, r.err.find("taskserver: 1 of 2 models joined within 3000 ms")) << r.err;
    EXPECT_TRUE(std::regex_search(
        r.err, std::regex("taskserver: heard model heard_one \\(pid " + std::to_string(models.models[0]->pid()) +
                          "\\)")))
        << r.err;
    EXPECT_NE(std::string::npos,
              r.err.find("taskserver: did not hear model lost_one: it broadcasts its status for this task but sent "
                         "nothing to TASK_SERVER_" + base::to_upper(task) +
                         " (its config.ini may name another ServerName or messaging domain)"))
        << r.err;
}

TEST(TaskServerProgram, BadCommandLinesExitTwoWithTheUsage)
{
    telecomtest::Folder dir;
    const Place place(dir.path, "server", iniText());
    telecomtest::writeFile(dir.path + "/jump", "query\njump\n");
    struct Case {
        std::string arg;
        std::string why;
    };
    const Case cases[] = {
        {"--frobnicate", "unknown option --frobnicate"},
        {"--models=0", "bad option --models=0"},
        {"--steps=ten", "bad option --steps=ten"},
        {"--wire=star", "bad option --wire=star"},
        {"--param=gain=ABC", "bad option --param=gain=ABC"},
        {"--param==00", "bad option --param==00"},
        {"--reply-ms", "option --reply-ms needs a value"},
        {"--trace=yes", "bad option --trace=yes"},
        {"--script=" + dir.path + "/missing", "cannot read " + dir.path + "/missing"},
        {"--script=" + dir.path + "/jump", "unknown step \"jump\" in " + dir.path + "/jump"},
    };
    for (const Case& c : cases) {
        const ProgramResult r = runProgram(place.dir, {c.arg}, std::chrono::seconds(30));
        EXPECT_EQ(2, r.code) << c.arg;
        EXPECT_EQ("omk-taskserver: " + c.why + "\n", r.err.substr(0, r.err.find('\n') + 1)) << c.arg;
        EXPECT_NE(std::string::npos, r.err.find("usage: omk-taskserver [options]\n")) << c.arg;
        EXPECT_EQ("", r.out) << c.arg;
    }
    const ProgramResult help = runProgram(place.dir, {"--help"}, std::chrono::seconds(30));
    EXPECT_EQ(0, help.code);
    EXPECT_EQ(0u, help.out.find("usage: omk-taskserver [options]\n")) << help.out;
}

}  // namespace
