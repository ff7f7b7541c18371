// Joining a task and leaving it, and a model that runs its local design by
// itself. Each case runs in a forked child of its own folder, since the INI
// readers read their file once per process; the local model's stepper and
// the status broadcaster run a CThread of their own.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "JoinTestSupport.h"
#include "KernelLogCapture.h"
#include "OMKKernel/BaseTypeSupport.h"
#include "OMKKernel/Sender.h"
#include "StatusReaderSupport.h"

namespace {

using jointest::ModelHandle;
using jointest::TaskElement;
using telecomtest::Report;

// The design domain the local model's topics live in. The INI maps it to a real DDS domain through
// its RawDataTransfer:7 section, and the status test looks for the literal id 7, so a new value
// has to change there too.
const unsigned kLocalDomain = 7;

// Gives design domain 7 a usable data domain and sends design domain 9 to 999, above the highest
// domain id of 232. The case that needs a design which cannot be applied relies on that second
// section.
std::string iniText()
{
    return std::string(telecomtest::kLogSection) + "[Domain]\nID = " + std::to_string(omktest::kDomainModelJoin) +
           "\nLocalAddress = " + telecomtest::localAddress() + "\n[RawDataTransfer:" + std::to_string(kLocalDomain) +
           "]\nID = " + std::to_string(omktest::kDomainModelJoinData) + "\n[RawDataTransfer:9]\nID = 999\n";
}

std::string cwd()
{
    char buf[4096];
    return ::getcwd(buf, sizeof buf) != nullptr ? std::string(buf) : std::string(".");
}

// Compares the severity and the whole text, not a part of it, so a record with one more character
// does not count.
bool hasRecord(const std::vector<kerneltest::Captured>& records, omklog::Severity severity, const std::string& text)
{
    for (const kerneltest::Captured& c : records)
        if (c.severity == severity && c.text == text) return true;
    return false;
}

// A joined remote model with the given task element, in the child's folder.
void joinRemote(Report& r, ModelHandle& m, const TaskElement& task)
{
    // The clock client's participant QoS comes from the shipped profiles.
    ::setenv("QNDDS_HOME", CLOCK_QOS_HOME, 1);
    const _OMKTypeInfo type = jointest::modelType();
    m->setType(type);
    r.that(m->setConfigFile(jointest::writeConfig(cwd(), "joiner", task).c_str()), "config file");
    r.equal(int(OMK_RETCODE_OK), int(m->join(0)), "join");
}

// Each row runs in a child of its own and reports through the Report it is given, because a gtest
// failure raised in a forked child does not reach the parent's result by itself. A new case needs
// only a new row.
TEST(ModelJoin, EdgeCases)
{
    struct Case {
        const char* name;
        std::function<void(Report&)> body;
    };
    const Case cases[] = {
        {"time step 0 or negative joins with 1000 ms",
         [](Report& r) {
             // The step is text because it goes into the config file as written. Both "0" and "-5"
             // have to come out as 1000.
             for (const char* step : {"0", "-5"}) {
                 ModelHandle m;
                 TaskElement task;
                 task.timeStep = step;
                 joinRemote(r, m, task);
                 r.equal(1000LL, static_cast<long long>(m->taskInfo().timeStep), std::string("task step ") + step);
                 // The default must reach the step manager as well as the stored task info: for
                 // "-5" both give 1000.
                 r.equal(1000LL, static_cast<long long>(m->stepManager().timeStep()),
                         std::string("manager step ") + step);
                 // The first model leaves the task before the second pass joins it again in the
                 // same process.
                 m->exit(0);
             }
         }},
        {"a lower-case task UUID names everything in upper case",
         [](Report& r) {
             // Made before the join, since the records looked for below are written while the
             // model joins.
             kerneltest::LogCapture capture;
             ModelHandle m;
             joinRemote(r, m, TaskElement());
             // The prefix is the upper-case UUID and an underscore; a topic name such as loop is
             // appended to it directly.
             r.equal(std::string("3F2504E0-4F89-11D3-9A0C-0305E82C3301_"), m->topicPrefix(), "topic prefix");
             const auto records = capture.take();
             r.that(hasRecord(records, omklog::INFO, "时钟服务 ID = 0x8ccf72c5650157e0"), "clock id record");
             r.that(hasRecord(records, omklog::INFO, "连接任务harbour(3F2504E0-4F89-11D3-9A0C-0305E82C3301)"),
                    "connect record");
             r.that(hasRecord(records, omklog::INFO, "模型对象joiner运行成功，远程模式"), "joined record");
             // The UUID is put in upper case here before the name is built, so this holds
             // whichever case taskInfo keeps.
             r.equal(std::string("TASK_SERVER_3F2504E0-4F89-11D3-9A0C-0305E82C3301"),
                     aub::TaskServerName(base::to_upper(m->taskInfo().uuid)), "server name");
         }},
        {"join twice gives 12, exit and join again a new broadcaster",
         [](Report& r) {
             ModelHandle m;
             joinRemote(r, m, TaskElement());
             r.that(m->hasStatusBroadcastor(), "first broadcaster");
             // The refused second join must leave the first one as it was, hence the status check
             // that follows.
             r.equal(int(OMK_RETCODE_ILLEGAL_OPERATION), int(m->join(0)), "second join");
             r.equal(int(OMK_MODEL_STATUS_JOINED), m->status(), "joined");
             m->exit(0);
             // Looked at straight after exit, without waiting: the broadcaster must be gone by the
             // time exit returns.
             r.that(!m->hasStatusBroadcastor(), "exit deletes it");
             r.equal(int(OMK_MODEL_STATUS_EXITED), m->status(), "exited");
             r.equal(int(OMK_RETCODE_OK), int(m->join(0)), "join after exit");
             r.that(m->hasStatusBroadcastor(), "a new broadcaster");
             r.equal(0, m->exitCode(), "exit code");
         }},
        {"wait gives 6, 0, 6",
         [](Report& r) {
             ModelHandle m;
             // The answer follows the running state: 6 before the join, 0 while joined and 6 again
             // after the exit.
             r.equal(int(OMK_RETCODE_NOT_ENABLED), int(m->wait(10)), "before join");
             joinRemote(r, m, TaskElement());
             r.equal(int(OMK_RETCODE_OK), int(m->wait(10)), "joined");
             m->exit(0);
             r.equal(int(OMK_RETCODE_NOT_ENABLED), int(m->wait(10)), "after exit");
         }},
        {"a task without UUID is refused with 3",
         [](Report& r) {
             kerneltest::LogCapture capture;
             ModelHandle m;
             TaskElement task;
             task.uuid = "";
             // joinRemote is not used here because it expects the join to succeed.
             m->setConfigFile(jointest::writeConfig(cwd(), "joiner", task).c_str());
             r.equal(int(OMK_RETCODE_BAD_PARAMETER), int(m->join(0)), "join");
             r.that(!m->isRunning(), "not running");
             r.that(hasRecord(capture.take(), omklog::ERRR, "读取配置文件中的任务信息失败, UUID为空harbour"),
                    "record");
         }},
        {"local control of 0, 8 and 9 delivers nothing; PAUSE does",
         [](Report& r) {
             ModelHandle m;
             TaskElement task;
             // An active model collects its commands with readCommand, which is how this case sees
             // what local control delivers.
             task.passive = false;
             joinRemote(r, m, task);
             for (int type : {0, 8, 9}) m->localControl(static_cast<_OMKCommandType>(type));
             _OMKCommandData data{};
             // Read before PAUSE is sent, so that anything the three types had delivered would
             // show up here instead of NO_DATA.
             r.equal(int(OMK_RETCODE_NO_DATA), int(m->readCommand(&data, 0)), "nothing delivered");
             r.that(!m->started(), "not started");
             m->localControl(OMK_COMMAND_PAUSE);
             r.equal(int(OMK_RETCODE_OK), int(m->readCommand(&data, 1000)), "PAUSE delivered");
             r.equal(int(OMK_COMMAND_PAUSE), data.command, "PAUSE");
             // A command from local control carries sequence number 0, as INIT and START of a
             // local model do.
             r.equal(0, data.sequenceNo, "sequence 0");
             m->endCommand(&data, 0, "");
         }},
        {"bad arguments give 3",
         [](Report& r) {
             ModelHandle m;
             // Joined first, so that a refusal below comes from the argument and not from a model
             // that is not running.
             joinRemote(r, m, TaskElement());
             // Valid storage for the readEvent calls: each call below has exactly one bad
             // argument, so the label of a failed check names the cause.
             char buf[4];
             unsigned got = 0;
             r.equal(int(OMK_RETCODE_BAD_PARAMETER), int(m->readCommand(nullptr, 0)), "readCommand");
             r.equal(int(OMK_RETCODE_BAD_PARAMETER), int(m->sendEvent("", "x", 1)), "sendEvent");
             r.equal(int(OMK_RETCODE_BAD_PARAMETER), int(m->sendEvent(nullptr, "x", 1)), "sendEvent null");
             r.equal(int(OMK_RETCODE_BAD_PARAMETER), int(m->readEvent("", buf, 4, &got, 0)), "readEvent name");
             r.equal(int(OMK_RETCODE_BAD_PARAMETER), int(m->readEvent("e", nullptr, 4, &got, 0)), "readEvent data");
             r.equal(int(OMK_RETCODE_BAD_PARAMETER), int(m->readEvent("e", buf, 0, &got, 0)), "readEvent length");
             r.equal(int(OMK_RETCODE_BAD_PARAMETER), int(m->sendState("", "v", 1)), "sendState");
             // Only the name is mandatory for a state: a null value passes even with a length of
             // 5.
             r.equal(int(OMK_RETCODE_OK), int(m->sendState("s", nullptr, 5)), "sendState null value");
             // The length is far beyond the five letters given, and the call must still succeed by
             // sending just the text.
             r.equal(int(OMK_RETCODE_OK), int(m->sendState("s", "whole", 0xFFFFFFFFu)), "sendState whole");
         }},
        {"a model destroyed while it runs leaves first",
         [](Report& r) {
             ModelHandle m;
             joinRemote(r, m, TaskElement());
             // Closed without an exit, so close itself has to take the model out of the task. The
             // second model then joins the same task from the same process.
             m.close();
             ModelHandle again;
             joinRemote(r, again, TaskElement());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        telecomtest::runChecks(iniText(), c.body);
    }
}

// A messaging domain id out of 0 to 232 in the INI fails the join with 3 and
// an ERROR record, before the model runs or makes any participant; an id
// beyond 32 bits does not wrap into the range.
TEST(ModelJoin, MessagingDomainIdOutOfRangeFailsTheJoin)
{
    // The id as written in the INI, and the number the ERROR record shows for it, which can
    // differ.
    struct Case {
        const char* id;
        const char* logged;
    };
    // 233 is the first id past the range. -1 shows as 4294967295, its value as an unsigned 32-bit
    // number. 4294967301 is 2^32 + 5: wrapped to 32 bits it would become the valid domain 5, so it
    // is held at 4294967295 instead and refused.
    const Case cases[] = {{"99999", "99999"}, {"233", "233"}, {"-1", "4294967295"}, {"4294967301", "4294967295"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::string ini = std::string(telecomtest::kLogSection) + "[Domain]\nID = " + c.id +
                                "\nLocalAddress = " + telecomtest::localAddress() + "\n";
        const std::string record = std::string("消息域ID") + c.logged + "超出范围[0,232]，不能加入任务harbour";
        // The record text is captured by value, so the body has its own copy of the expected text.
        telecomtest::runChecks(ini, [record](Report& r) {
            kerneltest::LogCapture capture;
            ModelHandle m;
            const _OMKTypeInfo type = jointest::modelType();
            m->setType(type);
            m->setConfigFile(jointest::writeConfig(cwd(), "joiner", TaskElement()).c_str());
            r.equal(int(OMK_RETCODE_BAD_PARAMETER), int(m->join(0)), "join");
            r.that(!m->isRunning(), "not running");
            r.that(!m->hasStatusBroadcastor(), "no broadcaster");
            r.that(hasRecord(capture.take(), omklog::ERRR, record), "ERROR record");
        });
    }
}

// A local model of one INT32 output and one input on one topic.
struct LocalModel {
    // The kernel's step and input callbacks are plain functions without a user pointer, so they
    // find their object here. Only one LocalModel may therefore exist in a process at a time.
    static LocalModel* self;
    explicit LocalModel(bool passive, unsigned domain = kLocalDomain, const char* timeStep = "20")
    {
        // Set before the callbacks are registered, since both of them dereference it.
        self = this;
        const _OMKTypeInfo type = jointest::modelType();
        m->setType(type);
        TaskElement task;
        task.passive = passive;
        task.timeStep = timeStep;
        // The domain goes into the local design: 7 has a usable mapping in the INI, 9 has not.
        m->setConfigFile(jointest::writeConfig(cwd(), "local", task, jointest::localDesign(domain)).c_str());
        m->registerStepCallback(&LocalModel::onStep);
        m->registerInputFunction("in", OMK_UUID_INT32, &LocalModel::onInput);
        // Stored before a test calls join, so the first step already finds a valid handle to write
        // to.
        out = m->registerOutputFunction("out", OMK_UUID_INT32);
    }
    ~LocalModel()
    {
        // The model is closed while self and the members are still there. Members are destroyed in
        // reverse order, so without this line the mutex and the vectors would go before m, with
        // callbacks perhaps still using them.
        m.close();
        self = nullptr;
    }
    static void onStep(const _OMKStepPara* para)
    {
        // The sample carries the number of its round, so a received value tells which step wrote
        // it: step 12 sends 12.
        const int32_t value = static_cast<int32_t>(para->currentRound);
        // Written before the mutex is taken. onInput locks the same mutex, so a delivery made from
        // inside the write would otherwise block for good.
        const int code = handle_cast<CSender>(self->out)->write(&value, sizeof value);
        std::lock_guard<std::mutex> lock(self->mutex);
        // Both vectors grow under one lock, so codes[i] is the result of the write made in
        // rounds[i].
        self->rounds.push_back(para->currentRound);
        self->codes.push_back(code);
        self->cv.notify_all();
    }
    static void onInput(const _OMKMessageHead*, const void* data)
    {
        int32_t value = 0;
        // Copied out because the pointer is untyped and promises no alignment for an int32_t.
        std::memcpy(&value, data, sizeof value);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->received.push_back(value);
        self->cv.notify_all();
    }
    // Until `n` samples came back, within the limit.
    bool waitReceived(size_t n, std::chrono::seconds limit)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The count is tested before waiting, so samples that came earlier are included, and a
        // spurious wake-up does not end the wait. At the limit the result is whether the count was
        // reached.
        return cv.wait_for(lock, limit, [&] { return received.size() >= n; });
    }

    ModelHandle m;
    OMKHandle out = OMK_INVALID_HANDLE;
    // Guards rounds, codes and received, which the kernel's callbacks fill while the test reads
    // them.
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<int64_t> rounds;
    std::vector<int> codes;  // of each step's write
    std::vector<int32_t> received;
};
LocalModel* LocalModel::self = nullptr;

TEST(LocalControl, PassiveModelStepsAndReceivesItsOwnOutput)
{
    telecomtest::runChecks(iniText(), [](Report& r) {
        kerneltest::LogCapture capture;
        LocalModel local(true);
        r.equal(int(OMK_RETCODE_OK), int(local.m->join(0)), "join");
        r.that(local.m->localMode(), "local mode");
        r.that(local.m->serverManager().isLocalMode(), "link in local mode");
        r.equal(20LL, static_cast<long long>(local.m->stepManager().timeStep()), "time step");
        // Output and input share one topic, so each sample that arrives was written by a step of
        // this same model.
        r.that(local.waitReceived(10, std::chrono::seconds(60)), "ten samples came back");
        local.m->exit(0);
        // Taken only after exit has returned: a callback still running needs this mutex to finish,
        // so holding it across the exit could block both.
        std::lock_guard<std::mutex> lock(local.mutex);
        // Ten samples need at least ten steps. With a first round of 1 and the loop below, the
        // rounds are 1, 2, 3 and so on without a gap.
        r.that(local.rounds.size() >= 10 && local.rounds.front() == 1, "rounds from 1");
        for (size_t i = 1; i < local.rounds.size(); ++i)
            r.that(local.rounds[i] == local.rounds[i - 1] + 1, "rounds rise by one");
        // The first steps may write before the reader matched; from then on
        // every step's sample comes back, in order.
        for (size_t i = 1; i < local.received.size(); ++i)
            r.that(local.received[i] == local.received[i - 1] + 1, "sample " + std::to_string(i));
        // A sample cannot name a round that was never stepped: if the last step was 14, the last
        // value is 14 or less.
        r.that(!local.received.empty() && local.received.back() <= local.rounds.back(), "no sample ahead");
        const auto records = capture.take();
        r.that(hasRecord(records, omklog::INFO, "模型使用本地模式"), "local record");
        r.that(hasRecord(records, omklog::INFO, "使用本地模式步进服务"), "local stepper");
        r.that(hasRecord(records, omklog::INFO, "模型对象local运行成功，本地模式"), "joined record");
    });
}

// The steps begin only after the local START: with a step of 1 ms, a
// stepper started with the design would step long before the outputs open.
TEST(LocalControl, FirstStepFindsTheOutputsOpen)
{
    telecomtest::runChecks(iniText(), [](Report& r) {
        LocalModel local(true, kLocalDomain, "1");
        r.equal(int(OMK_RETCODE_OK), int(local.m->join(0)), "join");
        std::vector<int> codes;
        {
            std::unique_lock<std::mutex> lock(local.mutex);
            r.that(local.cv.wait_for(lock, std::chrono::seconds(60), [&] { return local.codes.size() >= 50; }),
                   "fifty steps");
            // Copied under the lock, so that the exit and the comparison below run without holding
            // it.
            codes = local.codes;
        }
        local.m->exit(0);
        // Rounds begin at 1, so codes[0] belongs to step 1. Not even the first write may fail,
        // which is what catches steps that begin before the outputs open.
        for (size_t i = 0; i < codes.size(); ++i)
            r.equal(int(OMK_RETCODE_OK), codes[i], "the write of step " + std::to_string(i + 1));
    });
}

TEST(LocalControl, ActiveModelReadsInitThenStart)
{
    telecomtest::runChecks(iniText(), [](Report& r) {
        LocalModel local(false);
        r.equal(int(OMK_RETCODE_OK), int(local.m->join(0)), "join");
        _OMKCommandData data{};
        r.equal(int(OMK_RETCODE_OK), int(local.m->readCommand(&data, 5000)), "INIT read");
        r.equal(int(OMK_COMMAND_INIT), data.command, "INIT");
        r.equal(0, data.sequenceNo, "INIT sequence 0");
        // Each command is ended before the next one is read: INIT first, then START.
        local.m->endCommand(&data, 0, "");
        r.equal(int(OMK_RETCODE_OK), int(local.m->readCommand(&data, 5000)), "START read");
        r.equal(int(OMK_COMMAND_START), data.command, "START");
        r.equal(0, data.sequenceNo, "START sequence 0");
        local.m->endCommand(&data, 0, "");
        _OMKStepPara step{};
        r.equal(int(OMK_RETCODE_OK), int(local.m->waitStep(&step, 5000)), "a step");
        // At least 1 and not exactly 1, because the stepper may have moved on before this wait
        // began.
        r.that(step.currentRound >= 1, "round");
        local.m->endStep(step.currentRound);
        local.m->exit(0);
        // ERROR and not NO_DATA: a reader on an exited model is told that the model has gone,
        // where an empty queue on a running model gives NO_DATA.
        r.equal(int(OMK_RETCODE_ERROR), int(local.m->readCommand(&data, 1000)), "exit wakes readers");
    });
}

TEST(LocalControl, LocalStopEndsTheStepsAndChangesNoTaskState)
{
    telecomtest::runChecks(iniText(), [](Report& r) {
        LocalModel local(true);
        r.equal(int(OMK_RETCODE_OK), int(local.m->join(0)), "join");
        r.that(local.waitReceived(3, std::chrono::seconds(60)), "stepping");
        local.m->localControl(OMK_COMMAND_STOP);
        size_t stopped = 0;
        {
            std::lock_guard<std::mutex> lock(local.mutex);
            // Counted after STOP was given, so steps that ended before it are already included.
            stopped = local.rounds.size();
        }
        // A step under way may still finish; none follows it.
        std::unique_lock<std::mutex> lock(local.mutex);
        // Success here is a timeout. At 20 ms a step, 500 ms would hold about 25 more steps. With
        // 7 rounds counted, an eighth may still finish, while a ninth fails the check.
        r.that(!local.cv.wait_for(lock, std::chrono::milliseconds(500),
                                  [&] { return local.rounds.size() > stopped + 1; }),
               "no step after STOP");
        // Released before the exit below, since a step still finishing needs the mutex to record
        // its round.
        lock.unlock();
        // Neither the local START nor the local STOP counts as a command of the task, so the flag
        // stays false and the last command stays INVALID.
        r.that(!local.m->started(), "local control leaves the started flag");
        r.equal(int(OMK_COMMAND_INVALID), local.m->lastCommandType(), "and the last command");
        r.that(local.m->isRunning(), "still running");
        local.m->exit(0);
    });
}

TEST(LocalControl, StatusShowsTheLocalDesignAndTheLocalStart)
{
    telecomtest::runChecks(iniText(), [](Report& r) {
        LocalModel local(true);
        r.equal(int(OMK_RETCODE_OK), int(local.m->join(0)), "join");
        // After the join: the transfer made the participant factory with its profiles.
        statustest::StatusReader reader;
        r.that(reader.open(), "status reader");
        std::string text;
        // The result is not used: if the START never shows, the check on the same text below fails
        // and prints the last status seen.
        omktest::waitUntil(
            [&] {
                // The newest sample of a batch wins, and an empty batch keeps the text from
                // before.
                for (const std::string& sample : reader.take()) text = statustest::plainText(sample);
                return text.find("command=\"start\"") != std::string::npos;
            },
            std::chrono::seconds(30));
        r.that(text.find("local=\"true\"") != std::string::npos, "local task: " + text);
        r.that(text.find("command=\"start\"") != std::string::npos, "the local START: " + text);
        r.that(text.find("<domain id=\"7\"/>") != std::string::npos, "the local design: " + text);
        // The full topic is the task's prefix followed by the topic name of the design, here loop.
        r.that(text.find("full_topic=\"3F2504E0-4F89-11D3-9A0C-0305E82C3301_loop\"") != std::string::npos,
               "its topics: " + text);
        local.m->exit(0);
    });
}

TEST(LocalControl, LocalDesignThatCannotApplyFailsTheJoin)
{
    telecomtest::runChecks(iniText(), [](Report& r) {
        kerneltest::LogCapture capture;
        // The INI maps design domain 9 to 999, for which no transfer can be set up.
        LocalModel local(true, 9);
        r.equal(int(OMK_RETCODE_ERROR), int(local.m->join(0)), "join");
        r.that(!local.m->isRunning(), "not running");
        // A failed join has to undo the switch to local mode too, not just report the error.
        r.that(!local.m->localMode(), "not local");
        r.that(!local.m->hasStatusBroadcastor(), "no broadcaster");
        r.equal(int(OMK_RETCODE_NOT_ENABLED), int(local.m->wait(0)), "wait");
        r.that(hasRecord(capture.take(), omklog::ERRR, "本地模式初始化失败"), "record");
    });
}

// UDP sockets on the metatraffic unicast ports of domain 0 from one
// participant index on: each one keeps a participant off that index.
class IndexBlockers {
public:
    // Takes every index from firstTaken up to 123 and leaves the lower ones free: with 2, indexes
    // 0 and 1 remain.
    explicit IndexBlockers(int firstTaken)
    {
        // A port that cannot be bound is kept as -1 instead of being dropped, which is what
        // allHeld looks for.
        for (int p = firstTaken; p < kIndexes; ++p) m_fds.push_back(bindPort(port(p)));
    }
    ~IndexBlockers() { release(); }
    void release()
    {
        for (int fd : m_fds)
            if (fd >= 0) ::close(fd);
        // Emptied so that the destructor closes nothing a second time after an explicit release;
        // by then the same numbers could belong to other descriptors.
        m_fds.clear();
    }
    bool allHeld() const { return std::find(m_fds.begin(), m_fds.end(), -1) == m_fds.end(); }
    // Whether the port of index p can be had (again), within the limit.
    static bool freeWithin(int p, std::chrono::seconds limit)
    {
        // Each try binds the port and closes it again at once, so the probe itself does not keep
        // the index taken.
        return omktest::waitUntil(
            [&] {
                const int fd = bindPort(port(p));
                if (fd >= 0) ::close(fd);
                return fd >= 0;
            },
            limit);
    }

    // One past the highest index blocked, so the last port held is 7410 + 2 * 123 = 7656.
    static const int kIndexes = 124;

private:
    // Two ports lie between neighbouring indexes: index 0 has 7410, index 1 has 7412 and index 2
    // has 7414.
    static uint16_t port(int p) { return static_cast<uint16_t>(7410 + 2 * p); }
    // Without address reuse: a participant cannot bind the port beside it.
    static int bindPort(uint16_t port)
    {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        // The address stays zero, meaning every local interface, so the port is taken whichever
        // address a participant would use.
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        // The caller owns the returned descriptor and has to close it; a socket that could not be
        // bound is closed here.
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
        if (fd >= 0) ::close(fd);
        return -1;
    }
    std::vector<int> m_fds;
};

int threadsNamed(const std::string& name)
{
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string comm = telecomtest::readFile(e.path().string() + "/comm");
        while (!comm.empty() && comm.back() == '\n') comm.pop_back();
        if (comm == name) ++n;
    }
    return n;
}

TEST(ModelJoin, AParticipantThatCannotBeMadeFailsTheJoinAndLeavesNothing)
{
    // A model holds three participants in domain 0 (the messaging domain is
    // domain 0 here), made in this order; with fewer free indexes the one
    // that finds none fails the join.
    struct Case {
        // Also the first index the blockers take, so 1 leaves just index 0 free.
        int freeIndexes;
        const char* participant;  // the one that cannot be made, null: none
    } cases[] = {
        {0, "消息通信（messaging）"},
        {1, "时钟服务客户端（clock client）"},
        {2, "状态广播（status broadcaster）"},
        {3, nullptr},
    };
    // Unlike iniText, this names no domain ID, which puts the messaging participant in domain 0
    // where it competes for the same indexes as the other two.
    const std::string ini = std::string(telecomtest::kLogSection) + "[Domain]\nLocalAddress = " +
                            telecomtest::localAddress() + "\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.freeIndexes);
        telecomtest::runChecks(ini, [&c](Report& r) {
            IndexBlockers blockers(c.freeIndexes);
            // A port already in use elsewhere on the machine fails here, which tells a crowded
            // machine apart from a wrong join.
            r.that(blockers.allHeld(), "every other index held");
            kerneltest::LogCapture capture;
            ModelHandle m;
            ::setenv("QNDDS_HOME", CLOCK_QOS_HOME, 1);
            m->setType(jointest::modelType());
            m->setConfigFile(jointest::writeConfig(cwd(), "crowded", TaskElement()).c_str());
            // Kept in a variable because the expected code depends on the row: success with three
            // free indexes, OUT_OF_RESOURCES with fewer.
            const int joined = m->join(0);
            if (c.participant == nullptr) {
                r.equal(int(OMK_RETCODE_OK), joined, "join with three free");
                // With exactly three indexes free, finding all three taken shows that the model
                // holds three participants.
                for (int p = 0; p < 3; ++p)
                    r.that(!IndexBlockers::freeWithin(p, std::chrono::seconds(0)), "index " + std::to_string(p) + " used");
                m->exit(0);
                return;
            }
            r.equal(int(OMK_RETCODE_OUT_OF_RESOURCES), joined, "join");
            r.that(!m->isRunning() && m->wait(0) == OMK_RETCODE_NOT_ENABLED, "not running");
            r.that(!m->hasStatusBroadcastor(), "no broadcaster");
            // The record names the participant that found no index, which proves that the join
            // failed at the expected one: with 1 free, messaging takes it and the clock client
            // fails.
            r.that(hasRecord(capture.take(), omklog::ERRR,
                             std::string("模型加入任务失败：不能在DDS域0中创建") + c.participant +
                                 "的参与者，没有空闲的参与者索引（no free participant index），release port or "
                                 "specific port and retry."),
                   "record");
            // The participants made before are gone, and so are their threads.
            for (int p = 0; p < c.freeIndexes; ++p)
                r.that(IndexBlockers::freeWithin(p, std::chrono::seconds(20)), "index " + std::to_string(p) + " free");
            r.that(omktest::waitUntil([] { return threadsNamed("StatusBroadcastor") == 0; }, std::chrono::seconds(20)),
                   "no broadcaster thread");
            // Once the domain has room the same model joins.
            blockers.release();
            // The same object is used again without being set up anew, so the failed join must
            // have left its type and config in place.
            r.equal(int(OMK_RETCODE_OK), int(m->join(0)), "join with room");
            m->exit(0);
        });
    }
}

}  // namespace
