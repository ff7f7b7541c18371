#pragma once
// What every control message shares: the protocol version, the 36-byte
// header, the type enumerations, the server description and the key of a
// data source. All integers travel big-endian.
#include <cstdint>
#include <ostream>
#include <string>

#include "AubCommonLib/AubConst.h"
#include "QNBase/serialization/serialize.h"

namespace aub {

struct Version {
    int major = 0;
    unsigned short minor = 0;
    unsigned short patch = 0;

    static Version current();
    bool operator==(const Version& o) const
    {
        return major == o.major && minor == o.minor && patch == o.patch;
    }
    bool operator!=(const Version& o) const { return !(*this == o); }
};

// Fixed 32-bit underlying types: a received value outside the list is held as
// read, and only the receiver decides what to do with it.
enum MessageMainType : int32_t {
    MT_INVALID = 0,
    MT_HANDSHAKE = 1,
    MT_USER_SIGNIN = 2,
    MT_USER_MANAGE = 3,
    MT_USER_GROUP_MANAGE = 4,
    MT_PICTURE_MANAGE = 5,
    MT_SYSTEM_SETTINGS = 6,
    MT_IDENTIFIER_MANAGE = 7,
    MT_DEVICE_MANAGE = 8,
    MT_PROJECT_MANAGE = 9,
    MT_PROJECT_FILTER_MANAGE = 10,
    MT_DATA_DESIGN_MANAGE = 101,
    MT_MODEL_DESIGN_MANAGE = 102,
    MT_TOPIC_MANAGE = 103,
    MT_MODEL_RESOURCE_MANAGE = 104,
    MT_USE_CASE_MANAGE = 201,
    MT_INTERCONN_DESIGN_MANAGE = 202,
    MT_UI_TEMPLATE_MANAGE = 203,
    MT_INIT_PARAM_MANAGE = 204,
    MT_TASK_MANAGE = 205,
    MT_TASK_CONTROL = 301,
    MT_TASK_MONITOR = 302,
    MT_MODEL_DEPLOY = 401,
    MT_MODEL_CONTROL = 501,
    MT_MODEL_MONITOR = 502,
};

enum TaskControlMessage : int32_t {
    TASK_CTRL_INVALID = 0,
    TASK_CTRL_QUERY = 11,
    TASK_CTRL_QUERY_REPLY = 12,
    TASK_CTRL_INIT_DESIGN = 21,
    TASK_CTRL_INIT_DESIGN_REPLY = 22,
    TASK_CTRL_INIT_PARAM = 31,
    TASK_CTRL_INIT_PARAM_REPLY = 32,
    TASK_CTRL_COMMAND = 41,
    TASK_CTRL_COMMAND_REPLY = 42,
    TASK_CTRL_COMMAND_RESULT = 43,
    TASK_CTRL_EVENT = 51,
    TASK_CTRL_EVENT_REPLY = 52,
    TASK_CTRL_EVENT_RESULT = 53,
    TASK_CTRL_RELEASE = 61,
    TASK_CTRL_RELEASE_REPLY = 62,
    TASK_CTRL_MODEL_STATUS_REQUEST = 101,
    TASK_CTRL_MODEL_STATUS_REPORT_PERIOD_SET = 102,
};

enum TaskMonitorMessage : int32_t {
    TASK_MON_INVALID = 0,
    TASK_MON_RUN_ROUND = 1,
    TASK_MON_IO_STATUS = 2,
    TASK_MON_CUSTOM_STATE = 3,
    TASK_MON_TRANS_TIMEOUT_WARN = 4,
    TASK_MON_LOG = 5,
};

enum ClientType : int32_t {
    CT_DEFAULT = 0,
    CT_CONTROLLER = 1,
    CT_MODEL_DEPLOY = 2,
    CT_MODEL_SERVICE = 3,
    CT_DEVICE = 4,
    CT_DEVICE_DEPLY = 5,
    CT_MODEL = 6,
    CT_ALL = 65535,
};

enum ReplyReturnCode : int32_t {
    RRC_INVALID = -1,
    RRC_OK = 0,
    RRC_OK_PART = 1,
    RRC_FAIL_PASSWORD_ERROR = 2,
    RRC_FAIL_USER_FREEZED = 3,
    RRC_FAIL_UNKNOWN_TYPE = 4,
    RRC_FAIL_UNKNOWN_SUB_TYPE = 5,
    RRC_FAIL_NOT_IMPLEMENT = 6,
    RRC_FAIL_NOT_INIT = 7,
    RRC_FAIL_DENIED = 8,
    RRC_FAIL_PARAMETER_ERROR = 9,
    RRC_FAIL_DATABASE_EXCEPT = 10,
    RRC_FAIL_SERVER_EXCEPT = 11,
    RRC_FAIL_NOT_EXIST = 12,
    RRC_FAIL_EXISTS = 13,
    RRC_FAIL_NOT_AVAILABLE = 14,
    RRC_FAIL_FAIL_SEND = 15,
    RRC_FAIL_NOSPACE = 16,
    RRC_FAIL_PROJECT_SELECTED = 17,
    RRC_FAIL_PROJECT_RUNNING = 18,
    RRC_FAIL_LINK_ERROR = 19,
    RRC_FAIL_TYPE_ERROR = 20,
    RRC_FAIL_EMPTY = 21,
    RRC_FAIL_PROJECT_NA = 22,
    RRC_FAIL_PROJECT_IDENTITY_ERROR = 23,
    RRC_FAIL_MASTER_NOT_EXIST = 24,
};

struct MessageHeader {
    Version version;
    // An IPv4 socket address read as a host integer: first octet lowest.
    unsigned int address = 0;
    unsigned int processId = 0;
    int clientType = 0;
    int messageMainType = 0;
    int messageSubType = 0;
    int replyResult = 0;
    int reserve = 0;

    // The current version, everything else 0: the target of a parse.
    MessageHeader();
    // The sender fields come from the first header built in this process.
    MessageHeader(int clientType, int messageMainType, int messageSubType);
};

// The task server's description. The password is never shown in a text form.
struct ServerInfo {
    Version version;
    std::string name;
    unsigned int mainAddress = 0;
    struct {
        std::string addresses;
        std::string userName;
        std::string password;
    } datahost;
    std::string timehost;
    unsigned int processId = 0;
    long long startTime = 0;
};

// Two views of the same 8 bytes; the wire always carries the record view.
union UniqueKey {
    struct Parts {
        unsigned int address;
        unsigned int processId;
    } u;
    unsigned long long quad;

    UniqueKey() : quad(0) {}
};

template <class Archive>
void serialize(Archive& ar, Version& v)
{
    ar & v.major & v.minor & v.patch;
}

template <class Archive>
void serialize(Archive& ar, MessageHeader& h)
{
    ar & h.version & h.address & h.processId & h.clientType & h.messageMainType & h.messageSubType
        & h.replyResult & h.reserve;
}

template <class Archive>
void serialize(Archive& ar, ServerInfo& s)
{
    ar & s.version & s.name & s.mainAddress;
    ar & s.datahost.addresses & s.datahost.userName & s.datahost.password;
    ar & s.timehost & s.processId & s.startTime;
}

template <class Archive>
void serialize(Archive& ar, UniqueKey& k)
{
    ar & k.u.address & k.u.processId;
}

// Text forms for logs.
std::ostream& operator<<(std::ostream& os, const Version& v);
std::ostream& operator<<(std::ostream& os, ClientType t);
std::ostream& operator<<(std::ostream& os, MessageMainType t);
std::ostream& operator<<(std::ostream& os, const MessageHeader& h);
// Every field but the data host's password, which shows as "***".
std::ostream& operator<<(std::ostream& os, const ServerInfo& s);

const char* GetSubMessageTypeName(int mainType, int subType);
std::string TaskServerName(const std::string& taskUuid);

// Manipulators holding their own copy of the header, so they outlive it.
struct OutTag {
    MessageHeader header;
};
struct OutTag2 {
    MessageHeader header;
};
inline OutTag outTag(const MessageHeader& h) { return OutTag{h}; }
inline OutTag2 outTag2(const MessageHeader& h) { return OutTag2{h}; }
// The sender only: dotted address, ":", process id.
std::ostream& operator<<(std::ostream& os, const OutTag& t);
// The full text form of the header.
std::ostream& operator<<(std::ostream& os, const OutTag2& t);

}  // namespace aub
