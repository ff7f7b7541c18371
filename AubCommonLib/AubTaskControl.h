#pragma once
// Payload records of the task-control exchange (main type 301). Declaration
// order is wire order.
#include <map>
#include <string>
#include <vector>

#include "AubCommonLib/AubBase.h"
#include "AubCommonLib/AubMessageEncoding.h"
#include "QNBase/QNByteArray.h"

namespace aub {

struct TaskInfo {
    std::string uuid;
    std::string name;
};

// Name before UUID, the opposite of ModelEntity.
struct ModelTypeInfo {
    std::string name;
    std::string uuid;
    std::string note;
    std::string designVersion;
    std::string alias;
    // The 16 raw bytes of the type's identifier, or empty.
    std::string unicode;
};

struct ModelProperty {
    std::string name;
    std::string typeUuid;
};

struct ModelTypeFunction {
    std::string name;
    std::string typeUuid;
};

struct ModelEntity {
    std::string uuid;
    std::string name;
    std::string instanceName;
    std::string note;
    std::string designVersion;
    std::string buildVersion;
    std::string design;
    std::vector<std::string> events;
    std::vector<ModelTypeInfo> types;
    std::vector<ModelProperty> properties;
    std::vector<ModelTypeFunction> inputs;
    std::vector<ModelTypeFunction> outputs;
    std::vector<std::string> timers;
};

struct ModelIO {
    enum TransmissionType : int32_t { BestEffort = 0, Reliable = 1 };
    struct TransmissionInterval {
        enum Type : int32_t { Disable = -1, All = 0, Latest = 1 };
        Type type = Disable;
        long long interval = 0;
    };
    struct Multicast {
        std::string address;
        unsigned short port = 0;
    };

    std::string interfaceName;
    std::string topicName;
    TransmissionType transmissionType = BestEffort;
    TransmissionInterval transmissionInterval;
    long long transmissionTimeoutWarning = 0;
    // Only from the local configuration: never written or read.
    Multicast multicast;
};

struct ThreadConfig {
    enum Type : int32_t { SyncNo = 0, SyncStep = 1, SyncGlobal = 2 };
    std::string name;
    Type syncType = SyncNo;
    long long interval = 0;
};

struct ModelInitDesign {
    unsigned int domainId = 0;
    std::vector<ModelIO> inputs;
    std::vector<ModelIO> outputs;
    std::vector<ThreadConfig> threads;
};

struct ReplyResult {
    int code = 0;
    std::string info;
};

struct ModelInitDesignIOInfo {
    std::string interfaceName;
    std::string topicName;
    std::string fullTopicName;
};

struct ModelInitDesignResult {
    unsigned int domainId = 0;
    std::vector<ModelInitDesignIOInfo> inputs;
    std::vector<ModelInitDesignIOInfo> outputs;
    std::vector<std::string> threads;
};

struct ModelInitDesignReplyData {
    ReplyResult reply;
    ModelInitDesignResult result;
};

struct TimeSpec {
    long long sec = 0;
    unsigned long long nsec = 0;

    TimeSpec() = default;
    TimeSpec(long long s, unsigned long long ns) : sec(s), nsec(ns) {}
};

struct ModelInitParam {
    std::string typeUuid;
    std::string instanceName;
    std::map<std::string, base::CByteArray> params;
    TimeSpec startTime;
};

enum TaskCommand : int32_t {
    TASK_COMMAND_STOP = 0,
    TASK_COMMAND_START = 1,
    TASK_COMMAND_PAUSE = 2,
    TASK_COMMAND_RESUME = 3,
    TASK_COMMAND_STEP = 4,
    TASK_COMMAND_RESET = 5,
    TASK_COMMAND_INIT = 256,
};

struct TaskControlParameter {
    long long sequenceNo = 0;
    TaskCommand command = TASK_COMMAND_STOP;
    long long timestamp = 0;
    long long timeStep = 0;
    base::CByteArray data;
};

struct TaskControlResult {
    long long sequenceNo = 0;
    TaskCommand command = TASK_COMMAND_STOP;
};

struct ExecuteResult {
    long long sequenceNo = 0;
    int retcode = 0;
    std::string errorString;
};

struct EventContext {
    long long sequenceNo = 0;
    std::string name;
    base::CByteArray data;
};

// Identifies a data source in the model runtime; no message carries it.
struct UUID {
    unsigned char Data[16] = {};
};

template <class E>
base::serialization::EnumAdapter<E> enumField(E& e)
{
    return base::serialization::EnumAdapter<E>(e, nullptr, 0);
}

template <class Archive>
void serialize(Archive& ar, TaskInfo& t)
{
    ar & t.uuid & t.name;
}

template <class Archive>
void serialize(Archive& ar, ModelTypeInfo& t)
{
    ar & t.name & t.uuid & t.note & t.designVersion & t.alias & t.unicode;
}

template <class Archive>
void serialize(Archive& ar, ModelProperty& t)
{
    ar & t.name & t.typeUuid;
}

template <class Archive>
void serialize(Archive& ar, ModelTypeFunction& t)
{
    ar & t.name & t.typeUuid;
}

template <class Archive>
void serialize(Archive& ar, ModelEntity& t)
{
    ar & t.uuid & t.name & t.instanceName & t.note & t.designVersion & t.buildVersion & t.design;
    ar & wholeElements(t.events) & wholeElements(t.types) & wholeElements(t.properties);
    ar & wholeElements(t.inputs) & wholeElements(t.outputs) & wholeElements(t.timers);
}

template <class Archive>
void serialize(Archive& ar, ModelIO& t)
{
    ar & t.interfaceName & t.topicName & enumField(t.transmissionType);
    ar & enumField(t.transmissionInterval.type) & t.transmissionInterval.interval;
    ar & t.transmissionTimeoutWarning;
}

template <class Archive>
void serialize(Archive& ar, ThreadConfig& t)
{
    ar & t.name & enumField(t.syncType) & t.interval;
}

template <class Archive>
void serialize(Archive& ar, ModelInitDesign& t)
{
    ar & t.domainId & wholeElements(t.inputs) & wholeElements(t.outputs) & wholeElements(t.threads);
}

template <class Archive>
void serialize(Archive& ar, ReplyResult& t)
{
    ar & t.code & t.info;
}

template <class Archive>
void serialize(Archive& ar, ModelInitDesignIOInfo& t)
{
    ar & t.interfaceName & t.topicName & t.fullTopicName;
}

template <class Archive>
void serialize(Archive& ar, ModelInitDesignResult& t)
{
    ar & t.domainId & wholeElements(t.inputs) & wholeElements(t.outputs) & wholeElements(t.threads);
}

template <class Archive>
void serialize(Archive& ar, ModelInitDesignReplyData& t)
{
    ar & t.reply & t.result;
}

template <class Archive>
void serialize(Archive& ar, TimeSpec& t)
{
    ar & t.sec & t.nsec;
}

template <class Archive>
void serialize(Archive& ar, ModelInitParam& t)
{
    ar & t.typeUuid & t.instanceName & wholeElements(t.params) & t.startTime;
}

template <class Archive>
void serialize(Archive& ar, TaskControlParameter& t)
{
    ar & t.sequenceNo & enumField(t.command) & t.timestamp & t.timeStep & t.data;
}

template <class Archive>
void serialize(Archive& ar, TaskControlResult& t)
{
    ar & t.sequenceNo & enumField(t.command);
}

template <class Archive>
void serialize(Archive& ar, ExecuteResult& t)
{
    ar & t.sequenceNo & t.retcode & t.errorString;
}

template <class Archive>
void serialize(Archive& ar, EventContext& t)
{
    ar & t.sequenceNo & t.name & t.data;
}

// The task server's description; parsed and logged, never answered.
class MsgServerInfo : public MessagePacket<ServerInfo> {
public:
    MsgServerInfo() : MessagePacket<ServerInfo>(CT_ALL, MT_INVALID, 0) {}
    AUB_MESSAGE_CLASS(MsgServerInfo)
};

class MsgTaskQuery : public MessagePacket<TaskInfo> {
public:
    MsgTaskQuery() : MessagePacket<TaskInfo>(CT_MODEL, MT_TASK_CONTROL, TASK_CTRL_QUERY) {}
    AUB_MESSAGE_CLASS(MsgTaskQuery)
};

// The payload helper is called qualified in the base initialisers below: GCC's
// vptr check takes an unqualified call there for one on the unbuilt object.
class MsgTaskQueryReply : public MessagePacket<ModelEntity> {
public:
    MsgTaskQueryReply(const ModelEntity& v, ReplyReturnCode code)
        : MessagePacket<ModelEntity>(v, CT_MODEL, MT_TASK_CONTROL, TASK_CTRL_QUERY_REPLY)
    {
        replyResult(code);
    }
    AUB_MESSAGE_CLASS(MsgTaskQueryReply)
};

class MsgInitDesign : public MessagePacket<ModelInitDesign> {
public:
    MsgInitDesign() : MessagePacket<ModelInitDesign>(CT_MODEL, MT_TASK_CONTROL, TASK_CTRL_INIT_DESIGN) {}
    AUB_MESSAGE_CLASS(MsgInitDesign)
};

class MsgInitDesignReply : public MessagePacket<ModelInitDesignReplyData> {
public:
    MsgInitDesignReply(ModelInitDesignReplyData&& v, ReplyReturnCode code)
        : MessagePacket<ModelInitDesignReplyData>(aub::takeValue(v), CT_MODEL, MT_TASK_CONTROL,
                                                  TASK_CTRL_INIT_DESIGN_REPLY)
    {
        replyResult(code);
    }
    AUB_MESSAGE_CLASS(MsgInitDesignReply)
};

class MsgInitParam : public MessagePacket<ModelInitParam> {
public:
    MsgInitParam() : MessagePacket<ModelInitParam>(CT_MODEL, MT_TASK_CONTROL, TASK_CTRL_INIT_PARAM) {}
    AUB_MESSAGE_CLASS(MsgInitParam)
};

class MsgInitParamReply : public MessagePacket<ReplyResult> {
public:
    MsgInitParamReply(ReplyResult&& v, ReplyReturnCode code)
        : MessagePacket<ReplyResult>(aub::takeValue(v), CT_MODEL, MT_TASK_CONTROL, TASK_CTRL_INIT_PARAM_REPLY)
    {
        replyResult(code);
    }
    AUB_MESSAGE_CLASS(MsgInitParamReply)
};

class MsgTaskCommand : public MessagePacket<TaskControlParameter> {
public:
    MsgTaskCommand() : MessagePacket<TaskControlParameter>(CT_MODEL, MT_TASK_CONTROL, TASK_CTRL_COMMAND) {}
    AUB_MESSAGE_CLASS(MsgTaskCommand)
};

class MsgTaskCommandReply : public MessagePacket<TaskControlResult> {
public:
    MsgTaskCommandReply(TaskControlResult&& v, ReplyReturnCode code)
        : MessagePacket<TaskControlResult>(aub::takeValue(v), CT_MODEL, MT_TASK_CONTROL, TASK_CTRL_COMMAND_REPLY)
    {
        replyResult(code);
    }
    AUB_MESSAGE_CLASS(MsgTaskCommandReply)
};

class MsgTaskCommandResult : public MessagePacket<ExecuteResult> {
public:
    MsgTaskCommandResult(ExecuteResult&& v, ReplyReturnCode code)
        : MessagePacket<ExecuteResult>(aub::takeValue(v), CT_MODEL, MT_TASK_CONTROL, TASK_CTRL_COMMAND_RESULT)
    {
        replyResult(code);
    }
    AUB_MESSAGE_CLASS(MsgTaskCommandResult)
};

// Both ways: received from the server, or raised by the model (sequence 0).
class MsgTaskEvent : public MessagePacket<EventContext> {
public:
    MsgTaskEvent() : MessagePacket<EventContext>(CT_MODEL, MT_TASK_CONTROL, TASK_CTRL_EVENT) {}
    MsgTaskEvent(EventContext&& v, ReplyReturnCode code)
        : MessagePacket<EventContext>(aub::takeValue(v), CT_MODEL, MT_TASK_CONTROL, TASK_CTRL_EVENT)
    {
        replyResult(code);
    }
    AUB_MESSAGE_CLASS(MsgTaskEvent)
};

class MsgTaskEventReply : public MessagePacket<ReplyResult> {
public:
    MsgTaskEventReply(ReplyResult&& v, ReplyReturnCode code)
        : MessagePacket<ReplyResult>(aub::takeValue(v), CT_MODEL, MT_TASK_CONTROL, TASK_CTRL_EVENT_REPLY)
    {
        replyResult(code);
    }
    AUB_MESSAGE_CLASS(MsgTaskEventReply)
};

class MsgTaskEventResult : public MessagePacket<ExecuteResult> {
public:
    MsgTaskEventResult(ExecuteResult&& v, ReplyReturnCode code)
        : MessagePacket<ExecuteResult>(aub::takeValue(v), CT_MODEL, MT_TASK_CONTROL, TASK_CTRL_EVENT_RESULT)
    {
        replyResult(code);
    }
    AUB_MESSAGE_CLASS(MsgTaskEventResult)
};

// A header alone.
class MsgTaskReleaseReply : public AbstractMessage {
public:
    explicit MsgTaskReleaseReply(ReplyReturnCode code)
        : AbstractMessage(CT_MODEL, MT_TASK_CONTROL, TASK_CTRL_RELEASE_REPLY)
    {
        replyResult(code);
    }
    AUB_MESSAGE_CLASS(MsgTaskReleaseReply)
};

// The status report period in milliseconds.
class MsgModelStatusReportIntervalSet : public MessagePacket<long long> {
public:
    MsgModelStatusReportIntervalSet()
        : MessagePacket<long long>(CT_MODEL, MT_TASK_CONTROL, TASK_CTRL_MODEL_STATUS_REPORT_PERIOD_SET)
    {
    }
    AUB_MESSAGE_CLASS(MsgModelStatusReportIntervalSet)
};

}  // namespace aub
