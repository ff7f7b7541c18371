#pragma once
// The stand-in task server in the test process with a forced clock paced to
// the wall clock, and one client's side of the control exchange with it,
// each step waiting for its answer. The model it drives runs in a child
// forked before this process makes any DDS entity.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "../QNTelecom/MessageChild.h"
#include "PeerProcess.h"
#include "TestTimeouts.h"
#include "ClockService/src/cs_clock_server_private.h"
#include "QNBase/QNUtility.h"
#include "tools/taskserver/TaskServerCore.h"

namespace standin {

const int64_t kReplyMs = 20000;

inline std::string key(const net::CInstanceHandle& h) { return std::string(reinterpret_cast<const char*>(h.value()), 16); }

// One input "in" and one output "out" of the data domain on one reliable
// topic, so that each sample the model writes comes back to it.
inline aub::ModelInitDesign loopDesign(unsigned domain, const std::string& topic)
{
    aub::ModelIO io;
    io.transmissionType = aub::ModelIO::Reliable;
    io.transmissionInterval.type = aub::ModelIO::TransmissionInterval::All;
    io.topicName = topic;
    aub::ModelInitDesign d;
    d.domainId = domain;
    io.interfaceName = "in";
    d.inputs.push_back(io);
    io.interfaceName = "out";
    d.outputs.push_back(io);
    return d;
}

// The task server and a forced clock paced to the wall clock.
struct StandIn {
    std::unique_ptr<taskserver::CTaskServerCore> core;
    ClockId clock = 0;
    bool clockMade = false;

    bool start(const msgtest::Place& place, const std::string& task)
    {
        ::setenv("QNDDS_HOME", CLOCK_QOS_HOME, 1);
        if (::chdir(place.dir.c_str()) != 0 || ::setenv("HOME", place.dir.c_str(), 1) != 0) return false;
        const std::string upper = base::to_upper(task);
        clock = static_cast<ClockId>(base::qnHash64(reinterpret_cast<const uint8_t*>(upper.data()), upper.size()));
        clockMade = css_create_clock(clock) == 0;
        if (!clockMade) return false;
        timespec begin = {0, 0};
        timespec pause = {1000000, 0};
        css_init_clock(clock, cs_CLOCK_FORCE_TYPE, 1.0, &begin, &pause);
        css_run_clock(clock);
        core.reset(new taskserver::CTaskServerCore(upper, taskserver::Settings()));
        return core->start();
    }
    ~StandIn()
    {
        core.reset();
        if (clockMade) css_free_lock(clock);
    }

    // The client that greeted last, once there are n of them (the stand-in
    // counts a client once its reader acknowledged the reply writer).
    bool nextClient(std::set<std::string>& seen, size_t n, net::CInstanceHandle* out)
    {
        if (!core->waitClients(n, 60000)) return false;
        for (const taskserver::ClientInfo& c : core->clients()) {
            if (seen.insert(key(c.subGuid)).second) {
                *out = c.subGuid;
                return true;
            }
        }
        return false;
    }
};

// One client's side of the control exchange; each step waits for its answer.
class Session {
public:
    Session(taskserver::CTaskServerCore& core, const net::CInstanceHandle& client, int64_t& sequence)
        : m_core(core), m_client(client), m_sequence(sequence)
    {
    }

    // The design's reply has the code given (1 while a transfer is still up).
    bool design(const aub::ModelInitDesign& d, int code)
    {
        const aub::ModelInitDesignReplyData* reply = nullptr;
        taskserver::Received r;
        if (m_core.sendInitDesign(m_client, d) != 0 || !answer(aub::TASK_CTRL_INIT_DESIGN_REPLY, &r, &reply)) return false;
        EXPECT_EQ(code, reply->reply.code) << reply->reply.info;
        return reply->reply.code == code;
    }
    // The parameters' code: 0, or 1 without a transfer.
    bool param(bool transferUp)
    {
        aub::ModelInitParam p;
        p.instanceName = "stressed";
        const aub::ReplyResult* reply = nullptr;
        taskserver::Received r;
        if (m_core.sendInitParam(m_client, p) != 0 || !answer(aub::TASK_CTRL_INIT_PARAM_REPLY, &r, &reply)) return false;
        EXPECT_EQ(transferUp ? 0 : 1, reply->code) << reply->info;
        return reply->code == (transferUp ? 0 : 1);
    }
    // The command reply echoes the sequence number and the command.
    bool command(aub::TaskCommand c)
    {
        aub::TaskControlParameter p;
        p.sequenceNo = ++m_sequence;
        p.command = c;
        p.timeStep = 10;
        const aub::TaskControlResult* reply = nullptr;
        taskserver::Received r;
        if (m_core.sendCommand(m_client, p) != 0 || !answer(aub::TASK_CTRL_COMMAND_REPLY, &r, &reply)) return false;
        EXPECT_EQ(p.sequenceNo, reply->sequenceNo);
        EXPECT_EQ(c, reply->command);
        return reply->sequenceNo == p.sequenceNo && reply->command == c;
    }
    bool release()
    {
        taskserver::Received r;
        const bool answered = m_core.sendRelease(m_client) == 0 &&
                              m_core.waitFor(m_client, aub::MT_TASK_CONTROL, aub::TASK_CTRL_RELEASE_REPLY, kReplyMs, &r);
        EXPECT_TRUE(answered) << "no 301/62 within " << kReplyMs << " ms";
        return answered;
    }

private:
    template <class T>
    bool answer(int subType, taskserver::Received* r, const T** value)
    {
        if (!m_core.waitFor(m_client, aub::MT_TASK_CONTROL, subType, kReplyMs, r)) {
            ADD_FAILURE() << "no 301/" << subType << " within " << kReplyMs << " ms";
            return false;
        }
        *value = std::get_if<T>(&r->payload);
        EXPECT_TRUE(r->decoded && *value != nullptr) << "301/" << subType;
        return *value != nullptr;
    }

    taskserver::CTaskServerCore& m_core;
    net::CInstanceHandle m_client;
    int64_t& m_sequence;
};

// What sets an armed model child off once it steps.
enum class Trigger { None, Pause, QuitEvent };

// A model child in a folder of its own, forked before this process makes any
// DDS entity, driven by the stand-in: the loop design on designDomain, the
// parameters and START. Tokens to the child: 'n', answered 'y' once a step
// and a sample came after it; 'a' arms it (answered 'a'); then the trigger
// goes out, and the child answers 'd' once all it checks holds.
inline void runArmedModel(unsigned domain, unsigned designDomain, const std::string& task,
                          const std::string& configText, Trigger trigger,
                          const std::function<int(const omktest::PeerProcess::Channel&, const msgtest::Place&,
                                                  const std::string& config)>& body)
{
    using Channel = omktest::PeerProcess::Channel;
    telecomtest::Folder dir;
    const std::string text = msgtest::ini(domain,
                                          "[Address]\nDefault = 127.0.0.1\n[RawDataTransfer:" +
                                              std::to_string(designDomain) + "]\nID = " + std::to_string(domain) + "\n",
                                          telecomtest::kLogSection);
    const msgtest::Place modelPlace(dir.path, "model", text);
    const msgtest::Place serverPlace(dir.path, "server", text);
    const std::string config = modelPlace.dir + "/ModelConfig.xml";
    telecomtest::writeFile(config, configText);
    omktest::PeerProcess model;
    ASSERT_TRUE(model.start([&](const Channel& ch) { return body(ch, modelPlace, config); }));
    StandIn standIn;
    ASSERT_TRUE(standIn.start(serverPlace, task));
    taskserver::CTaskServerCore& core = *standIn.core;
    std::set<std::string> seen;
    net::CInstanceHandle client;
    ASSERT_TRUE(standIn.nextClient(seen, 1, &client)) << "the model did not greet the server";
    int64_t sequence = 0;
    Session s(core, client, sequence);
    ASSERT_TRUE(s.design(loopDesign(designDomain, "loop"), 0) && s.param(true) && s.command(aub::TASK_COMMAND_START));
    const Channel& ch = model.channel();
    ASSERT_TRUE(ch.send('n'));
    ASSERT_EQ('y', ch.receive(omktest::kRunLimit)) << "no step and sample";
    ASSERT_TRUE(ch.send('a'));
    ASSERT_EQ('a', ch.receive(omktest::kStallLimit));
    if (trigger == Trigger::Pause) {
        aub::TaskControlParameter pause;
        pause.sequenceNo = ++sequence;
        pause.command = aub::TASK_COMMAND_PAUSE;
        EXPECT_EQ(0, core.sendCommand(client, pause));
    }
    if (trigger == Trigger::QuitEvent) {
        aub::EventContext quit;
        quit.sequenceNo = 1;
        quit.name = "quit";
        EXPECT_EQ(0, core.sendEvent(client, quit));
    }
    EXPECT_EQ('d', ch.receive(omktest::kRunLimit));
    EXPECT_EQ(0, model.reap(omktest::kStallLimit)) << telecomtest::readFile(modelPlace.dir + "/stderr.txt");
}

}  // namespace standin
