/*
 * Pairs plain structs with serialize templates that list their fields in transmission order, and
 * wraps four of the structs in MessagePacket subclasses that fix the sender, main type and
 * sub-type. The archive type is a template parameter, so one field list per struct serves whatever
 * archive it is used with. Three of the message classes take a finished record and a reply code at
 * construction, while the log message starts with neither.
 */
#pragma once
// Payload records of the task-monitor messages (main type 302), all sent by
// the model. Declaration order is wire order.
#include <string>
#include <vector>

#include "AubCommonLib/AubBase.h"
#include "AubCommonLib/AubMessageEncoding.h"

namespace aub {

struct RunRound {
    std::string name;
    long long round = 0;
};

struct ModelRunRound {
    long long number = 0;
    std::vector<RunRound> context;
};

struct IOStatus {
    std::string interfaceName;
    std::string topicName;
    unsigned long long counter = 0;
    long long lastTime = 0;
    long long sourceTime = 0;
    UniqueKey uk;
    unsigned long long writeSeqNum = 0;
};

struct ModelIOStatus {
    std::vector<IOStatus> inputStatus;
    std::vector<IOStatus> outputStatus;
};

struct ModelCustomState {
    std::string name;
    // Any bytes, zero bytes included.
    std::string value;
};

struct LogContext {
    long long timestamp = 0;
    int level = 0;
    std::string file;
    int line = 0;
    std::string function;
    std::string category;
    long long threadId = 0;
    std::string text;
};

// Declared for the reserved sub-type 4; it has no encoding.
struct TransTimeoutWaring {
    std::string interfaceName;
    long long timeoutInterval = 0;
};

template <class Archive>
void serialize(Archive& ar, RunRound& t)
{
    ar & t.name & t.round;
}

template <class Archive>
void serialize(Archive& ar, ModelRunRound& t)
{
    ar & t.number & wholeElements(t.context);
}

template <class Archive>
void serialize(Archive& ar, IOStatus& t)
{
    // Nothing ties this list to the struct: a field added to IOStatus but not here would compile
    // and be left out of the message.
    ar & t.interfaceName & t.topicName & t.counter & t.lastTime & t.sourceTime & t.uk & t.writeSeqNum;
}

template <class Archive>
void serialize(Archive& ar, ModelIOStatus& t)
{
    // Both lists have the same element type, so exchanging them would still compile and give the
    // receiver inputs as outputs.
    ar & wholeElements(t.inputStatus) & wholeElements(t.outputStatus);
}

template <class Archive>
void serialize(Archive& ar, ModelCustomState& t)
{
    ar & t.name & t.value;
}

template <class Archive>
void serialize(Archive& ar, LogContext& t)
{
    ar & t.timestamp & t.level & t.file & t.line & t.function & t.category & t.threadId & t.text;
}

class MsgModelRunRound : public MessagePacket<ModelRunRound> {
public:
    MsgModelRunRound(const ModelRunRound& v, ReplyReturnCode code)
        : MessagePacket<ModelRunRound>(v, CT_MODEL, MT_TASK_MONITOR, TASK_MON_RUN_ROUND)
    {
        // Set in the body because it is a call on the packet, whose base must first exist with its
        // payload and type codes.
        replyResult(code);
    }
    AUB_MESSAGE_CLASS(MsgModelRunRound)
};

class MsgIOStatus : public MessagePacket<ModelIOStatus> {
public:
    MsgIOStatus(const ModelIOStatus& v, ReplyReturnCode code)
        : MessagePacket<ModelIOStatus>(v, CT_MODEL, MT_TASK_MONITOR, TASK_MON_IO_STATUS)
    {
        replyResult(code);
    }
    AUB_MESSAGE_CLASS(MsgIOStatus)
};

class MsgCustomState : public MessagePacket<ModelCustomState> {
public:
    MsgCustomState(const ModelCustomState& v, ReplyReturnCode code)
        : MessagePacket<ModelCustomState>(v, CT_MODEL, MT_TASK_MONITOR, TASK_MON_CUSTOM_STATE)
    {
        replyResult(code);
    }
    AUB_MESSAGE_CLASS(MsgCustomState)
};

// Its sender fills value() afterwards.
class MsgModelLog : public MessagePacket<LogContext> {
public:
    // Makes no replyResult call, so the packet keeps the reply code the base gives it.
    MsgModelLog() : MessagePacket<LogContext>(CT_MODEL, MT_TASK_MONITOR, TASK_MON_LOG) {}
    AUB_MESSAGE_CLASS(MsgModelLog)
};

}  // namespace aub
