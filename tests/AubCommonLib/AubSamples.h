/*
 * Supplies the test data for the control messages: the sample functions build records from
 * constants, so repeated calls encode to the same bytes and a test may change its own copy freely.
 * The byte helpers convert to and from the library's byte array by explicit length, which keeps
 * zero bytes. Packet puts a record into a frame, and allSamples gathers the records in a tuple
 * that tests spread with std::apply. A record type left out of that tuple is not reached by the
 * tests that go through all samples.
 */
#pragma once
// One fully filled value of every payload record, and byte helpers, shared by
// the control-message tests.
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "AubCommonLib/AubTaskControl.h"
#include "AubCommonLib/AubTaskMonitor.h"
#include "QNBase/QNByteArray.h"

namespace aubtest {

inline base::CByteArray bytes(const std::vector<uint8_t>& v)
{
    return base::CByteArray(reinterpret_cast<const char*>(v.data()), int(v.size()));
}

// Read through uint8_t so that high bytes compare as 0 to 255; plain char may be signed and would
// turn 0xAB into -85.
inline std::vector<uint8_t> vec(const base::CByteArray& b)
{
    const auto* p = reinterpret_cast<const uint8_t*>(b.constData());
    return std::vector<uint8_t>(p, p + b.size());
}

inline base::CByteArray blob(const std::string& s) { return base::CByteArray(s.data(), int(s.size())); }

// A packet whose frame is the header and the payload alone, as every
// message class of the catalogue is.
template <class T>
class Packet : public aub::MessagePacket<T> {
public:
    // Each payload type gets the same type numbers. That works because the caller picks T and
    // parsing does not choose the record by them.
    Packet() : aub::MessagePacket<T>(aub::CT_MODEL, aub::MT_TASK_CONTROL, 0) {}
    explicit Packet(const T& v) : aub::MessagePacket<T>(v, aub::CT_MODEL, aub::MT_TASK_CONTROL, 0) {}
    // Leaves out the 12 bytes of project id and UUID on writing and reading alike; if one side
    // differed, the payload would be read 12 bytes off.
    bool skipProjectId() const override { return true; }
};

const char kPassword[] = "s3cret-Pa55";

inline aub::ServerInfo sampleServerInfo()
{
    aub::ServerInfo s;
    s.version.major = 2;
    s.version.minor = 3;
    s.version.patch = 4;
    s.name = "server";
    s.mainAddress = 0x0100007F;
    s.datahost.addresses = "10.0.0.1;10.0.0.2";
    s.datahost.userName = "operator";
    s.datahost.password = kPassword;
    s.timehost = "10.0.0.9";
    s.processId = 4660;
    s.startTime = -5;
    return s;
}

inline aub::TaskInfo sampleTaskInfo() { return aub::TaskInfo{"ab12-cd", "task"}; }

inline aub::ModelEntity sampleModelEntity()
{
    aub::ModelEntity e;
    e.uuid = "model-uuid";
    e.name = "Model";
    e.instanceName = "Model-1";
    e.note = "note";
    e.designVersion = "1.2";
    e.buildVersion = "3.4";
    // Length 8 is 3 + 1 + 4: without it the string would stop at the zero byte in the middle.
    e.design = std::string("<d>\0</d>", 8);
    e.events = {"go", "halt"};
    // The truncation test needs two types: it cuts inside the second and expects the first to
    // survive.
    e.types = {{"Int", "int-uuid", "n", "1", "alias", std::string(16, '\x11')},
               {"Str", "str-uuid", "", "", "", ""}};
    e.properties = {{"speed", "int-uuid"}};
    e.inputs = {{"in", "int-uuid"}};
    e.outputs = {{"out", "str-uuid"}, {"out2", "int-uuid"}};
    e.timers = {"t1"};
    return e;
}

inline aub::ModelIO sampleModelIO(const std::string& name)
{
    aub::ModelIO io;
    io.interfaceName = name;
    io.topicName = name + "_topic";
    io.transmissionType = aub::ModelIO::Reliable;
    io.transmissionInterval.type = aub::ModelIO::TransmissionInterval::Latest;
    io.transmissionInterval.interval = 250;
    io.transmissionTimeoutWarning = 1000;
    // Set but not sent: a parsed ModelIO has an empty address and port 0.
    io.multicast.address = "239.1.1.1";
    io.multicast.port = 7000;
    return io;
}

inline aub::ModelInitDesign sampleModelInitDesign()
{
    aub::ModelInitDesign d;
    d.domainId = 17;
    d.inputs = {sampleModelIO("in")};
    d.outputs = {sampleModelIO("out"), sampleModelIO("out2")};
    d.threads = {{"main", aub::ThreadConfig::SyncStep, 20}};
    return d;
}

inline aub::ModelInitDesignReplyData sampleModelInitDesignReplyData()
{
    aub::ModelInitDesignReplyData r;
    r.reply = {3, "partly"};
    r.result.domainId = 17;
    r.result.inputs = {{"in", "in_topic", "T_in_topic"}};
    r.result.outputs = {{"out", "out_topic", "T_out_topic"}};
    r.result.threads = {"main", "io"};
    return r;
}

inline aub::ModelInitParam sampleModelInitParam()
{
    aub::ModelInitParam p;
    p.typeUuid = "model-uuid";
    p.instanceName = "Model-1";
    // The literal begins with a zero byte, so without the length 4 the value would be empty.
    p.params["speed"] = blob(std::string("\x00\x00\x00\x05", 4));
    p.params["name"] = blob("abc");
    p.startTime = aub::TimeSpec(1700000000, 999999999);
    return p;
}

inline aub::ReplyResult sampleReplyResult() { return aub::ReplyResult{-2, "failed"}; }

inline aub::TaskControlParameter sampleTaskControlParameter()
{
    aub::TaskControlParameter c;
    c.sequenceNo = 9;
    // Encoded as 256, a value the truncation and command tests rely on byte by byte.
    c.command = aub::TASK_COMMAND_INIT;
    c.timestamp = 123456789;
    c.timeStep = 20;
    c.data = blob("cmd");
    return c;
}

inline aub::TaskControlResult sampleTaskControlResult()
{
    aub::TaskControlResult r;
    r.sequenceNo = 9;
    r.command = aub::TASK_COMMAND_RESET;
    return r;
}

inline aub::ExecuteResult sampleExecuteResult() { return aub::ExecuteResult{9, -1, "bad"}; }

inline aub::EventContext sampleEventContext() { return aub::EventContext{7, "alarm", blob("on")}; }

inline aub::ModelRunRound sampleModelRunRound()
{
    aub::ModelRunRound r;
    r.number = 3;
    r.context = {{"main", 100}, {"io", 7}};
    return r;
}

inline aub::ModelIOStatus sampleModelIOStatus()
{
    aub::ModelIOStatus s;
    aub::IOStatus in;
    in.interfaceName = "in";
    in.topicName = "T_in";
    in.counter = 5;
    in.lastTime = 11;
    in.sourceTime = 10;
    in.uk.u.address = 0x0100007F;
    in.uk.u.processId = 4660;
    in.writeSeqNum = 5;
    // Source time, key and write sequence number stay at their defaults; ByteExamplesHold expects
    // them as zeros at the end.
    aub::IOStatus out;
    out.interfaceName = "out";
    out.topicName = "T_out";
    out.counter = 8;
    out.lastTime = 12;
    s.inputStatus = {in};
    s.outputStatus = {out};
    return s;
}

inline aub::ModelCustomState sampleModelCustomState()
{
    return aub::ModelCustomState{"state", std::string("a\0b", 3)};
}

inline aub::LogContext sampleLogContext()
{
    aub::LogContext l;
    l.timestamp = 1700000000000000LL;
    l.level = 3;
    l.file = "Model.cpp";
    l.line = 42;
    l.function = "run";
    l.category = "Framework";
    l.threadId = 77;
    // Outside ASCII: these two characters take six bytes in UTF-8, so a length counted in
    // characters would cut the text.
    l.text = "警告";
    return l;
}

// The sixteen payload types a packet carries, each with its filled value.
inline auto allSamples()
{
    // The cast makes the last element a long long; a bare -60000 would be an int, and the tests
    // would then build a packet for a different payload type.
    return std::make_tuple(sampleServerInfo(), sampleTaskInfo(), sampleModelEntity(), sampleModelInitDesign(),
                           sampleModelInitDesignReplyData(), sampleModelInitParam(), sampleReplyResult(),
                           sampleTaskControlParameter(), sampleTaskControlResult(), sampleExecuteResult(),
                           sampleEventContext(), sampleModelRunRound(), sampleModelIOStatus(),
                           sampleModelCustomState(), sampleLogContext(), (long long)-60000);
}

}  // namespace aubtest
