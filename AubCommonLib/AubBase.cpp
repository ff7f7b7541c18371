#include "AubCommonLib/AubBase.h"

#include "QNBase/QNGlobal.h"
#include "QNBase/QNLogging.h"
#include "QNBase/QNNetworkUtility.h"

namespace aub {

namespace {

struct Sender {
    unsigned int address;
    unsigned int processId;
};

// Taken by the first header of the process; later address changes do not
// split one process's messages over two senders.
const Sender& localSender()
{
    static const Sender sender{base::CNetworkUtility::localAddress(),
                               static_cast<unsigned int>(base::qnGetCurrentProcessId())};
    return sender;
}

// Numbers of a text form print in decimal; the stream keeps the number format
// the record chose for what follows.
class DecimalScope {
public:
    explicit DecimalScope(std::ostream& os) : m_os(os), m_flags(os.flags()) { os << std::dec; }
    ~DecimalScope() { m_os.flags(m_flags); }
    DecimalScope(const DecimalScope&) = delete;
    DecimalScope& operator=(const DecimalScope&) = delete;

private:
    std::ostream& m_os;
    std::ios_base::fmtflags m_flags;
};

}  // namespace

Version Version::current()
{
    Version v;
    v.major = VERSION_MAJOR;
    v.minor = VERSION_MINOR;
    v.patch = VERSION_PATCH;
    return v;
}

MessageHeader::MessageHeader() : version(Version::current()) {}

MessageHeader::MessageHeader(int clientType_, int messageMainType_, int messageSubType_)
    : version(Version::current()),
      address(localSender().address),
      processId(localSender().processId),
      clientType(clientType_),
      messageMainType(messageMainType_),
      messageSubType(messageSubType_)
{
}

std::ostream& operator<<(std::ostream& os, const Version& v)
{
    DecimalScope dec(os);
    return os << v.major << "." << v.minor << "." << v.patch;
}

std::ostream& operator<<(std::ostream& os, ClientType t)
{
    switch (t) {
    case CT_DEFAULT: return os << "Default";
    case CT_CONTROLLER: return os << "Controller";
    case CT_MODEL_DEPLOY: return os << "AutoDeployModel";
    case CT_MODEL_SERVICE: return os << "ManualRunModel";
    case CT_DEVICE: return os << "DeviceAgent";
    case CT_DEVICE_DEPLY: return os << "DeployableDeviceAgent";
    case CT_MODEL: return os << "Model";
    case CT_ALL: return os << "Server";
    }
    DecimalScope dec(os);
    return os << "Unknown_" << static_cast<int>(t);
}

std::ostream& operator<<(std::ostream& os, MessageMainType t)
{
    switch (t) {
    case MT_INVALID: return os << "Invalid";
    case MT_HANDSHAKE: return os << "Handshake";
    case MT_USER_SIGNIN: return os << "SignIn";
    case MT_USER_MANAGE: return os << "UserManage";
    case MT_PICTURE_MANAGE: return os << "PictureManage";
    case MT_DEVICE_MANAGE: return os << "DeviceManage";
    case MT_PROJECT_MANAGE: return os << "ProjectManage";
    case MT_TASK_CONTROL: return os << "TaskControl";
    case MT_TASK_MONITOR: return os << "TaskMonitor";
    case MT_MODEL_DEPLOY: return os << "ModelDeploy";
    case MT_MODEL_CONTROL: return os << "ModelControl";
    case MT_MODEL_MONITOR: return os << "ModelMonitor";
    default: break;
    }
    DecimalScope dec(os);
    return os << "Unknown_" << static_cast<int>(t);
}

const char* GetSubMessageTypeName(int mainType, int subType)
{
    if (mainType == MT_HANDSHAKE) return "Handshake";
    if (mainType == MT_TASK_CONTROL) {
        switch (subType) {
        case TASK_CTRL_QUERY: return "TaskQuery";
        case TASK_CTRL_QUERY_REPLY: return "TaskQueryReply";
        case TASK_CTRL_INIT_DESIGN: return "TaskInitDesign";
        case TASK_CTRL_INIT_DESIGN_REPLY: return "TaskInitDesignReply";
        case TASK_CTRL_INIT_PARAM: return "TaskInitParam";
        case TASK_CTRL_INIT_PARAM_REPLY: return "TaskInitParamReply";
        case TASK_CTRL_COMMAND: return "TaskCommand";
        case TASK_CTRL_COMMAND_REPLY: return "TaskCommandReply";
        case TASK_CTRL_COMMAND_RESULT: return "TaskCommandResult";
        case TASK_CTRL_EVENT: return "TaskEvent";
        case TASK_CTRL_EVENT_REPLY: return "TaskEventReply";
        case TASK_CTRL_EVENT_RESULT: return "TaskEventResult";
        case TASK_CTRL_RELEASE: return "TaskRelease";
        case TASK_CTRL_RELEASE_REPLY: return "TaskReleaseReply";
        default: break;
        }
    } else if (mainType == MT_TASK_MONITOR) {
        switch (subType) {
        case TASK_MON_RUN_ROUND: return "TaskRunRound";
        case TASK_MON_IO_STATUS: return "TaskIOStatus";
        case TASK_MON_CUSTOM_STATE: return "TaskCustomState";
        case TASK_MON_TRANS_TIMEOUT_WARN: return "TaskTransTimeoutWarn";
        case TASK_MON_LOG: return "TaskLog";
        default: break;
        }
    }
    return "UnknownSubType";
}

std::string TaskServerName(const std::string& taskUuid)
{
    std::string name = "TASK_SERVER_";
    for (char c : taskUuid)
        name += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    return name;
}

std::ostream& operator<<(std::ostream& os, const OutTag& t)
{
    DecimalScope dec(os);
    return os << base::outIp(t.header.address) << ":" << t.header.processId;
}

std::ostream& operator<<(std::ostream& os, const MessageHeader& h)
{
    return os << "{ " << OutTag{h} << " [ " << static_cast<ClientType>(h.clientType) << ":"
              << static_cast<MessageMainType>(h.messageMainType) << "("
              << GetSubMessageTypeName(h.messageMainType, h.messageSubType) << ")"
              << " Version = " << h.version << " ] }";
}

std::ostream& operator<<(std::ostream& os, const OutTag2& t) { return os << t.header; }

std::ostream& operator<<(std::ostream& os, const ServerInfo& s)
{
    DecimalScope dec(os);
    return os << "{ name = " << s.name << ", version = " << s.version
              << ", mainAddress = " << base::outIp(s.mainAddress) << ", datahost = { addresses = "
              << s.datahost.addresses << ", userName = " << s.datahost.userName
              << ", password = *** }, timehost = " << s.timehost << ", processId = " << s.processId << ", startTime = " << s.startTime << " }";
}

}  // namespace aub
