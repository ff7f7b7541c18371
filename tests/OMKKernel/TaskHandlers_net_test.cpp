// The model's task handlers against the stand-in task server core of the
// test process: a test model program on the runtime's model object joins the
// task of a lower-case UUID, and every answer comes back decoded. What the
// model's own functions saw it tells as custom states. The core's message
// loop is a CThread of the test process.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../QNTelecom/MessageChild.h"
#include "StandInSupport.h"
#include "TestModelSupport.h"
#include "TestTimeouts.h"
#include "tools/taskserver/TaskServerCore.h"

namespace {

using namespace msgtest;
using Ms = std::chrono::milliseconds;

const char kTask[] = "3f2504e0-4f89-11d3-9a0c-0305e82c3301";
// The report test's own task, so that tests running side by side never meet.
const char kReportTask[] = "3f2504e0-4f89-11d3-9a0c-0305e82c3302";
const char kPrefix[] = "3F2504E0-4F89-11D3-9A0C-0305E82C3301_";
const unsigned kDataDomain = 12;

std::string iniText()
{
    return ini(omktest::kDomainTaskHandlers, "[Address]\nDefault = 127.0.0.1\n[RawDataTransfer:" +
                                                 std::to_string(kDataDomain) + "]\nID = " +
                                                 std::to_string(omktest::kDomainTaskHandlersData) + "\n",
               telecomtest::kLogSection);
}

int64_t nowMs()
{
    return std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The stand-in server and one test model process of its task.
class TaskHandlers : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string text = iniText();
        const Place server(dir.path, "server", text);
        ::unsetenv("QNDDS_HOME");
        ASSERT_EQ(0, ::chdir(server.dir.c_str()));
        ASSERT_EQ(0, ::setenv("HOME", server.dir.c_str(), 1));
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        const std::string task = test.find("Report") != std::string::npos ? kReportTask : kTask;
        // Upper case, as the core names its server: the model must find it.
        core.reset(new taskserver::CTaskServerCore(base::to_upper(task), taskserver::Settings()));
        ASSERT_TRUE(core->start());
        // The START test's model does not wait for its peers itself.
        const std::vector<std::string> args = test.find("Start") != std::string::npos
                                                  ? std::vector<std::string>{"--peers=0"}
                                                  : std::vector<std::string>{};
        model.reset(new modelprocess::TestModelProcess(dir.path + "/model", text,
                                                       modelprocess::modelConfig(task, "handled"), args));
        ASSERT_TRUE(core->waitClients(1, 60000)) << model->errors();
        client = core->clients().front().subGuid;
    }
    void TearDown() override
    {
        if (core != nullptr && model != nullptr) {
            aub::EventContext end;
            end.sequenceNo = 999;
            end.name = "task_end";
            core->sendEvent(client, end);
            EXPECT_EQ(0, model->reap(Ms(60000))) << model->errors();
        }
        model.reset();
        core.reset();
    }

    // The oldest answer of main and sub type, decoded as T.
    template <class T>
    T take(int mainType, int subType, int64_t waitMs = 20000)
    {
        taskserver::Received r;
        if (!core->waitFor(client, mainType, subType, waitMs, &r)) {
            ADD_FAILURE() << "no " << mainType << "/" << subType << " within " << waitMs << " ms";
            return T();
        }
        const T* value = std::get_if<T>(&r.payload);
        EXPECT_TRUE(r.decoded && value != nullptr) << mainType << "/" << subType;
        return value != nullptr ? *value : T();
    }
    bool none(int mainType, int subType, int64_t waitMs)
    {
        return !core->waitFor(client, mainType, subType, waitMs, nullptr);
    }
    aub::ReplyResult reply(int subType) { return take<aub::ReplyResult>(aub::MT_TASK_CONTROL, subType); }
    aub::ExecuteResult result() { return take<aub::ExecuteResult>(aub::MT_TASK_CONTROL, aub::TASK_CTRL_COMMAND_RESULT); }

    // The value of the next custom state of that name; others are kept.
    std::string state(const std::string& name)
    {
        const int64_t by = nowMs() + 20000;
        while (states.count(name) == 0 || states[name].empty()) {
            taskserver::Received r;
            if (!core->waitFor(client, aub::MT_TASK_MONITOR, aub::TASK_MON_CUSTOM_STATE, by - nowMs(), &r)) {
                ADD_FAILURE() << "no custom state " << name;
                return "(none)";
            }
            if (const auto* s = std::get_if<aub::ModelCustomState>(&r.payload)) states[s->name].push_back(s->value);
        }
        const std::string value = states[name].front();
        states[name].erase(states[name].begin());
        return value;
    }
    // Whether a log record of that text came within the wait.
    bool logged(const std::string& text, int64_t waitMs = 20000)
    {
        for (const std::string& t : logs)
            if (t == text) return true;
        const int64_t by = nowMs() + waitMs;
        taskserver::Received r;
        while (core->waitFor(client, aub::MT_TASK_MONITOR, aub::TASK_MON_LOG, std::max<int64_t>(0, by - nowMs()), &r)) {
            if (const auto* l = std::get_if<aub::LogContext>(&r.payload)) {
                logs.push_back(l->text);
                if (l->text == text) return true;
            }
        }
        return false;
    }

    aub::ModelInitDesign design(const std::string& topic = "self") { return standin::loopDesign(kDataDomain, topic); }
    void sendParams(const std::map<std::string, base::CByteArray>& params)
    {
        aub::ModelInitParam p;
        p.instanceName = "handled";
        p.params = params;
        p.startTime = aub::TimeSpec(1700000000, 250000000ULL);
        core->sendInitParam(client, p);
    }
    void command(long long seq, aub::TaskCommand c, long long timeStep = 20)
    {
        aub::TaskControlParameter p;
        p.sequenceNo = seq;
        p.command = c;
        p.timeStep = timeStep;
        core->sendCommand(client, p);
    }
    // The receipt and the result of a command the model runs.
    void expectCommand(long long seq, aub::TaskCommand c)
    {
        const auto receipt = take<aub::TaskControlResult>(aub::MT_TASK_CONTROL, aub::TASK_CTRL_COMMAND_REPLY);
        EXPECT_EQ(seq, receipt.sequenceNo);
        EXPECT_EQ(c, receipt.command);
        const aub::ExecuteResult done = result();
        EXPECT_EQ(seq, done.sequenceNo);
        EXPECT_EQ(0, done.retcode);
    }
    // Design, parameters and START, each answered.
    void prepare(long long startSeq)
    {
        core->sendInitDesign(client, design());
        EXPECT_EQ(0, take<aub::ModelInitDesignReplyData>(aub::MT_TASK_CONTROL, aub::TASK_CTRL_INIT_DESIGN_REPLY).reply.code);
        sendParams({});
        EXPECT_EQ(0, reply(aub::TASK_CTRL_INIT_PARAM_REPLY).code);
        EXPECT_EQ(0, result().sequenceNo);
        command(startSeq, aub::TASK_COMMAND_START);
        expectCommand(startSeq, aub::TASK_COMMAND_START);
    }
    // The next run-round report, its number and arrival kept; with its IO status.
    bool report(int64_t waitMs)
    {
        taskserver::Received r;
        if (!core->waitFor(client, aub::MT_TASK_MONITOR, aub::TASK_MON_RUN_ROUND, waitMs, &r)) return false;
        const auto* round = std::get_if<aub::ModelRunRound>(&r.payload);
        if (round == nullptr) return false;
        numbers.push_back(round->number);
        arrivals.push_back(nowMs());
        return core->waitFor(client, aub::MT_TASK_MONITOR, aub::TASK_MON_IO_STATUS, 5000, nullptr);
    }
    // Reports already on their way when the period changed.
    void settleReports()
    {
        while (report(400)) {
        }
    }

    telecomtest::Folder dir;
    std::unique_ptr<taskserver::CTaskServerCore> core;
    std::unique_ptr<modelprocess::TestModelProcess> model;
    net::CInstanceHandle client;
    std::map<std::string, std::vector<std::string>> states;
    std::vector<std::string> logs;
    std::vector<long long> numbers;
    std::vector<int64_t> arrivals;
};

TEST_F(TaskHandlers, EveryMessageIsAnsweredAsItsRowSays)
{
    core->sendTaskQuery(client, aub::TaskInfo{kTask, "q"});
    const auto entity = take<aub::ModelEntity>(aub::MT_TASK_CONTROL, aub::TASK_CTRL_QUERY_REPLY);
    EXPECT_EQ("handled", entity.instanceName);
    EXPECT_EQ("TestModel", entity.name);
    EXPECT_EQ(std::vector<std::string>({"go", "task_end"}), entity.events);
    ASSERT_EQ(1u, entity.inputs.size());
    EXPECT_EQ("in", entity.inputs[0].name);
    ASSERT_EQ(4u, entity.properties.size());

    // Parameters before any design.
    sendParams({{"gain", base::CByteArray::fromHex("00000102")}});
    aub::ReplyResult r = reply(aub::TASK_CTRL_INIT_PARAM_REPLY);
    EXPECT_EQ(1, r.code);
    EXPECT_EQ("未初始化模型", r.info);
    EXPECT_TRUE(none(aub::MT_TASK_CONTROL, aub::TASK_CTRL_COMMAND_RESULT, 500));

    core->sendInitDesign(client, design());
    auto d = take<aub::ModelInitDesignReplyData>(aub::MT_TASK_CONTROL, aub::TASK_CTRL_INIT_DESIGN_REPLY);
    EXPECT_EQ(0, d.reply.code);
    EXPECT_EQ("", d.reply.info);
    EXPECT_EQ(kDataDomain, d.result.domainId);
    ASSERT_EQ(1u, d.result.inputs.size());
    ASSERT_EQ(1u, d.result.outputs.size());
    EXPECT_EQ("in", d.result.inputs[0].interfaceName);
    EXPECT_EQ("self", d.result.inputs[0].topicName);
    EXPECT_EQ(std::string(kPrefix) + "self", d.result.inputs[0].fullTopicName);
    EXPECT_EQ(std::string(kPrefix) + "self", d.result.outputs[0].fullTopicName);
    // A second design while the first holds the transfer.
    core->sendInitDesign(client, design());
    d = take<aub::ModelInitDesignReplyData>(aub::MT_TASK_CONTROL, aub::TASK_CTRL_INIT_DESIGN_REPLY);
    EXPECT_EQ(1, d.reply.code);
    EXPECT_EQ("互联设计初始化：已运行的传输服务未释放，请联系开发人员！", d.reply.info);
    EXPECT_TRUE(d.result.inputs.empty() && d.result.outputs.empty());

    // An INT32 and a REAL64 from big-endian bytes, a STRING from a
    // big-endian length and its bytes (the forms docs/writing-a-model.md
    // gives), a type without deserializer copies at most its 16 bytes, a
    // parameter without property is passed over.
    base::CByteArray raw;
    for (int i = 0; i < 20; ++i) raw.append(static_cast<char>(i));
    sendParams({{"gain", base::CByteArray::fromHex("00000102")}, {"nope", base::CByteArray::fromHex("01")},
                {"ratio", base::CByteArray::fromHex("3FF8000000000000")},
                {"label", base::CByteArray::fromHex("00000003616263")}, {"raw", raw}});
    r = reply(aub::TASK_CTRL_INIT_PARAM_REPLY);
    EXPECT_EQ(0, r.code);
    EXPECT_EQ("", r.info);
    const aub::ExecuteResult init = result();
    EXPECT_EQ(0, init.sequenceNo);
    EXPECT_EQ(0, init.retcode);
    EXPECT_EQ("1/0", state("command"));
    EXPECT_EQ("258", state("gain"));
    EXPECT_EQ("1.5", state("ratio"));
    EXPECT_EQ("abc", state("label"));
    EXPECT_EQ("000102030405060708090a0b0c0d0e0f", state("raw"));
    EXPECT_TRUE(logged("未找到属性对象nope"));
    EXPECT_TRUE(logged("参数raw无反序列化支持，仅拷贝"));

    // The control protocol's INIT as a command: a receipt, nothing delivered.
    command(256, aub::TASK_COMMAND_INIT);
    const auto receipt = take<aub::TaskControlResult>(aub::MT_TASK_CONTROL, aub::TASK_CTRL_COMMAND_REPLY);
    EXPECT_EQ(256, receipt.sequenceNo);
    EXPECT_EQ(aub::TASK_COMMAND_INIT, receipt.command);
    EXPECT_TRUE(none(aub::MT_TASK_CONTROL, aub::TASK_CTRL_COMMAND_RESULT, 1000));

    // An event the model did not register: the receipt only.
    aub::EventContext e;
    e.sequenceNo = 40;
    e.name = "unknown";
    core->sendEvent(client, e);
    EXPECT_EQ(0, reply(aub::TASK_CTRL_EVENT_REPLY).code);
    EXPECT_TRUE(none(aub::MT_TASK_CONTROL, aub::TASK_CTRL_EVENT_RESULT, 1000));
    e.sequenceNo = 41;
    e.name = "go";
    e.data = base::CByteArray("now", 3);
    core->sendEvent(client, e);
    EXPECT_EQ(0, reply(aub::TASK_CTRL_EVENT_REPLY).code);
    EXPECT_EQ(41, take<aub::ExecuteResult>(aub::MT_TASK_CONTROL, aub::TASK_CTRL_EVENT_RESULT).sequenceNo);
    EXPECT_EQ("go=now", state("event"));

    command(8589934597LL, aub::TASK_COMMAND_START);
    expectCommand(8589934597LL, aub::TASK_COMMAND_START);
    EXPECT_EQ("2/5", state("command"));  // the model's record holds the low 32 bits
    // States sent with a null value and with the whole text.
    EXPECT_EQ("", state("null"));
    EXPECT_EQ("all of it", state("whole"));

    // After a release: a new design, parameters and START work again.
    core->sendRelease(client);
    EXPECT_TRUE(core->waitFor(client, aub::MT_TASK_CONTROL, aub::TASK_CTRL_RELEASE_REPLY, 20000, nullptr));
    prepare(9);
}

// START holds the model until its reliable inputs and outputs have found
// their peers, so that the first step's samples reach them: at once for a
// design that feeds the model's output to its own input; for one whose
// output and input have no peer, at most 3 s, with a WARN naming the first.
TEST_F(TaskHandlers, StartWaitsForThePeersOfTheReliableDesignedEndpoints)
{
    const std::string warning = "启动：可靠输出out在3000毫秒内未连接到对端，模型照常启动";
    struct Case {
        const char* name;
        aub::ModelInitDesign design;
        bool warned;
    };
    aub::ModelInitDesign apart = design("lonely_in");
    apart.outputs[0].topicName = "lonely_out";
    aub::ModelInitDesign bestEffort = apart;
    bestEffort.inputs[0].transmissionType = aub::ModelIO::BestEffort;
    bestEffort.outputs[0].transmissionType = aub::ModelIO::BestEffort;
    const Case cases[] = {{"its own peer", design("self"), false},
                          {"no peer, best effort", bestEffort, false},
                          {"no peer", apart, true}};
    long long seq = 1;
    for (const Case& c : cases) {
        core->sendInitDesign(client, c.design);
        EXPECT_EQ(0, take<aub::ModelInitDesignReplyData>(aub::MT_TASK_CONTROL, aub::TASK_CTRL_INIT_DESIGN_REPLY).reply.code)
            << c.name;
        sendParams({});
        EXPECT_EQ(0, reply(aub::TASK_CTRL_INIT_PARAM_REPLY).code) << c.name;
        EXPECT_EQ(0, result().sequenceNo) << c.name;
        const int64_t sent = nowMs();
        command(seq, aub::TASK_COMMAND_START);
        expectCommand(seq, aub::TASK_COMMAND_START);
        const int64_t took = nowMs() - sent;
        if (c.warned) {
            EXPECT_GE(took, 3000) << c.name;
            EXPECT_TRUE(logged(warning)) << c.name;
        } else {
            EXPECT_LT(took, omktest::kStallLimit.count()) << c.name;
            EXPECT_FALSE(logged(warning, 0)) << c.name;
        }
        core->sendRelease(client);
        EXPECT_TRUE(core->waitFor(client, aub::MT_TASK_CONTROL, aub::TASK_CTRL_RELEASE_REPLY, 20000, nullptr)) << c.name;
        ++seq;
    }
}

TEST_F(TaskHandlers, ReportsFollowTheEventLoopAndTheReportPeriod)
{
    prepare(1);
    // START runs the event loop with the periodic report of 1000 ms.
    ASSERT_TRUE(report(5000));

    // 50 ms is raised to 200.
    core->sendStatusReportInterval(client, 50);
    // The timer is re-armed from now: the first report may still be late.
    ASSERT_TRUE(report(3000));
    const size_t from = arrivals.size();
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(report(3000));
    const double mean = double(arrivals.back() - arrivals[from]) / 5.0;
    EXPECT_GE(mean, 150.0);
    EXPECT_LE(mean, 500.0);

    // 0 stops them; 1000 starts a new timer.
    core->sendStatusReportInterval(client, 0);
    settleReports();
    EXPECT_FALSE(report(2500));
    core->sendStatusReportInterval(client, 1000);
    ASSERT_TRUE(report(5000));
    ASSERT_TRUE(report(5000));
    EXPECT_GE(arrivals.back() - arrivals[arrivals.size() - 2], 600);

    // A status request gives one report at once.
    core->sendStatusRequest(client);
    const int64_t asked = nowMs();
    ASSERT_TRUE(report(5000));
    EXPECT_LT(arrivals.back() - asked, 900);

    // STOP stops the event loop; RESUME after it starts it again.
    command(2, aub::TASK_COMMAND_STOP);
    expectCommand(2, aub::TASK_COMMAND_STOP);
    settleReports();
    EXPECT_FALSE(report(2500));
    command(3, aub::TASK_COMMAND_RESUME);
    expectCommand(3, aub::TASK_COMMAND_RESUME);
    ASSERT_TRUE(report(5000));

    // PAUSE leaves the loop running; RESUME then only sets the time step.
    command(4, aub::TASK_COMMAND_PAUSE);
    expectCommand(4, aub::TASK_COMMAND_PAUSE);
    ASSERT_TRUE(report(5000));
    command(5, aub::TASK_COMMAND_RESUME, 30);
    expectCommand(5, aub::TASK_COMMAND_RESUME);
    ASSERT_TRUE(report(5000));
    EXPECT_EQ("1/0", state("command"));
    EXPECT_EQ("2/1", state("command"));
    EXPECT_EQ("3/2", state("command"));
    EXPECT_EQ("5/3", state("command"));
    EXPECT_EQ("4/4", state("command"));
    EXPECT_EQ("5/5", state("command"));

    // Numbers from 1, one more per report, the requested one included.
    ASSERT_FALSE(numbers.empty());
    for (size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(static_cast<long long>(i + 1), numbers[i]) << i;
}

}  // namespace
