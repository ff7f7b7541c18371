#include "ServerManager.h"

#include <mutex>
#include <shared_mutex>
#include <stdexcept>

#include "QNBase/QNElapsedTimer.h"
#include "QNBase/QNLogging.h"
#include "QNBase/QNThread.h"
#include "QNTelecom/Message/MessageConnection.h"

#define LINK_LOG(severity) QN_LOG_CAT(severity, "OMKKernel")

namespace {

std::atomic<CServerManager*> g_instance{nullptr};
// Held shared while a kernel record goes out through the global instance, so
// that its destructor waits for those sends.
std::shared_mutex& instanceLock()
{
    static std::shared_mutex lock;
    return lock;
}

const aub::Version& currentVersion()
{
    static const aub::Version version = aub::Version::current();
    return version;
}

}  // namespace

CLogForwarder::CLogForwarder(net::CTelecomClient* client)
    : base::CThread("CLogForwarder"), m_client(client), m_open(false), m_dropped(0)
{
}

CLogForwarder::~CLogForwarder() { stop(); }

void CLogForwarder::begin()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
    }
    start(InheritPriority);
}

void CLogForwarder::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = false;
        m_dropped += m_queue.size();
        m_queue.clear();
        m_cv.notify_all();
    }
    wait();
}

bool CLogForwarder::push(aub::LogContext&& record)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_open && m_queue.size() < kCapacity) {
            m_queue.push_back(std::move(record));
            m_cv.notify_one();
            return true;
        }
    }
    ++m_dropped;
    return false;
}

void CLogForwarder::run()
{
    std::deque<aub::LogContext> batch;
    std::unique_lock<std::mutex> lock(m_mutex);
    while (m_open) {
        m_cv.wait(lock, [this] { return !m_open || !m_queue.empty(); });
        batch.swap(m_queue);
        lock.unlock();
        for (aub::LogContext& record : batch) {
            aub::MsgModelLog msg;
            msg.value() = std::move(record);
            msg.header().clientType = aub::CT_MODEL;
            // Straight to the client: send() would write a record for each.
            m_client->send(msg.toBuffer());
        }
        batch.clear();
        lock.lock();
    }
}

CServerManager::CServerManager()
    : m_main(nullptr), m_localMode(false), m_client(new net::CTelecomClient), m_connected(false),
      m_forwarder(m_client.get())
{
    g_instance.store(this);
}

CServerManager::~CServerManager()
{
    {
        std::unique_lock<std::shared_mutex> lock(instanceLock());
        // A newer instance stays the global one.
        CServerManager* self = this;
        g_instance.compare_exchange_strong(self, nullptr);
    }
    m_joinNotice.end();
    m_forwarder.stop();
    m_client.reset();
}

CServerManager* CServerManager::globalInstance() { return g_instance.load(); }

void CServerManager::sendLogToGlobal(const omklog::CLogContext& context, const std::string& text)
{
    std::shared_lock<std::shared_mutex> lock(instanceLock());
    if (CServerManager* link = g_instance.load()) link->sendLog(context, text);
}

bool CServerManager::connect(const std::string& serverName, int64_t waitMs, const std::function<bool()>& goOn)
{
    // Ready before the connection can come up: its first records go too.
    m_forwarder.begin();
    m_designed.store(false);
    m_joinNotice.begin(m_joinFacts, net::getServerFullName(serverName));
    if (!m_client->connect(serverName, this)) {
        m_joinNotice.end();
        m_forwarder.stop();
        return false;
    }
    const base::CElapsedTimer timer;
    // Polled finer than the 100 ms the caller may be promised, so a connection
    // is seen well within that.
    while (!timer.hasExpired(waitMs) && !m_connected.load() && (!goOn || goOn())) {
        base::CThread::sleep(10);
    }
    const bool connected = m_connected.load();
    // A join cut short waited for nothing the user must hear of; the
    // teardown that follows ends the notice.
    if (goOn && !goOn())
        return connected;
    m_joinNotice.joinWaitEnded(connected);
    return connected;
}

void CServerManager::disconnect()
{
    // No log record goes out any more; the handler under way and the sends
    // under way end before the connection goes.
    m_forwarder.stop();
    m_joinNotice.end();
    m_client->disconnect();
    // Only now that no notification can come any more: the next connect must
    // greet the server again.
    m_connected.store(false);
}

void CServerManager::onConnectStatusChanged(bool connected)
{
    if (connected && m_connected.load()) {
        LINK_LOG(base::WARN) << "重复连接服务器";
        return;
    }
    if (connected) {
        LINK_LOG(base::INFO) << "与服务器连接成功，即将开始握手。";
        // A server found anew (one that took a lost one's place) has
        // designed nothing yet; marked before the greeting it answers.
        m_designed.store(false);
        // The greeting is written before anyone sees the connection: what the
        // model sends once connected follows it on the same writer, and a
        // server reads nothing of a writer that has not greeted.
        sendHandshake();
        m_connected.store(true);
        m_joinNotice.connected();
        return;
    }
    if (m_connected.exchange(false))
        m_losses.fetch_add(1);
    LINK_LOG(base::WARN) << "与服务器断开连接，请检查服务器或者通信网络！";
}

void CServerManager::onMessage(const base::CByteArray& data)
{
    CModelHandlers* model = m_main.load();
    if (model == nullptr) {
        LINK_LOG(base::WARN) << "未设置主模型，不能处理收到的服务器消息";
        return;
    }
    try {
        aub::MessageParser parser(data);
        const aub::MessageHeader& header = parser.header();
        if (header.version != currentVersion()) {
            LINK_LOG(base::WARN) << "接收的消息" << header << "与当前版本" << currentVersion()
                                 << "不一致，请检查系统中的软件与库的版本";
            return;
        }
        dispatch(header, parser, model);
    } catch (const std::runtime_error&) {
        // Shorter than a header: nothing to answer.
    }
}

namespace {

// Decodes one payload and hands it on; the row's record when it does not decode.
template <class M, class F>
void decodeAndCall(aub::MessageParser& parser, const char* failure, F call)
{
    M message;
    if (!parser.parse(message)) {
        LINK_LOG(base::ERRR) << failure;
        return;
    }
    call(message.value());
}

}  // namespace

void CServerManager::dispatch(const aub::MessageHeader& header, aub::MessageParser& parser, CModelHandlers* model)
{
    if (header.messageMainType == aub::MT_HANDSHAKE) {
        LINK_LOG(base::DBUG) << "收到服务器描述信息";
        // Decoded only to be dropped: no field of it is used or shown.
        decodeAndCall<aub::MsgServerInfo>(parser, "解析服务器信息错误", [](const aub::ServerInfo&) {});
        return;
    }
    if (header.messageMainType != aub::MT_TASK_CONTROL) return;
    switch (header.messageSubType) {
    case aub::TASK_CTRL_QUERY:
        decodeAndCall<aub::MsgTaskQuery>(parser, "不能正确解析报文 TASK_CTRL_QUERY",
                                         [&](const aub::TaskInfo& v) { model->handleTaskQuery(v); });
        break;
    case aub::TASK_CTRL_INIT_DESIGN:
        decodeAndCall<aub::MsgInitDesign>(parser, "不能正确解析报文 TASK_CTRL_INIT_DESIGN",
                                          [&](const aub::ModelInitDesign& v) {
                                              m_designed.store(true);
                                              model->handleInitDesign(v);
                                          });
        break;
    case aub::TASK_CTRL_INIT_PARAM:
        decodeAndCall<aub::MsgInitParam>(parser, "不能正确解析报文 TASK_CTRL_INIT_PARAM",
                                         [&](const aub::ModelInitParam& v) { model->handleInitParam(v); });
        break;
    case aub::TASK_CTRL_COMMAND:
        decodeAndCall<aub::MsgTaskCommand>(parser, "不能正确解析报文 TASK_CTRL_START",
                                           [&](const aub::TaskControlParameter& v) { model->handleCommand(v); });
        break;
    case aub::TASK_CTRL_EVENT:
        decodeAndCall<aub::MsgTaskEvent>(parser, "不能正确解析报文 TASK_CTRL_STEP",
                                         [&](const aub::EventContext& v) { model->handleEvent(v); });
        break;
    case aub::TASK_CTRL_RELEASE:
        // Released before any design: the server took the model out of the
        // task, which would otherwise wait without a word.
        if (!m_designed.exchange(false))
            m_joinNotice.releasedBeforeDesign();
        model->handleRelease();
        break;
    case aub::TASK_CTRL_MODEL_STATUS_REQUEST:
        model->handleModelStatusRequest();
        break;
    case aub::TASK_CTRL_MODEL_STATUS_REPORT_PERIOD_SET:
        decodeAndCall<aub::MsgModelStatusReportIntervalSet>(
            parser, "不能正确解析报文 TASK_CTRL_MODEL_STATUS_REPORT_PERIOD_SET",
            [&](long long v) { model->handleModelStatusReportIntervalSet(v); });
        break;
    default:
        break;
    }
}

int32_t CServerManager::send(aub::AbstractMessage& msg)
{
    if (m_localMode.load()) {
        LINK_LOG(base::VERB) << "本地模式下不发送消息" << msg.name();
        return 0;
    }
    if (!isConnect()) {
        LINK_LOG(base::VERB) << "未连接服务器，不能发送消息" << msg.name();
        return -1;
    }
    msg.header().clientType = aub::CT_MODEL;
    const int32_t rc = m_client->send(msg.toBuffer());
    if (rc != 0) {
        LINK_LOG(base::WARN) << "发送消息" << msg.name() << "失败, DDS_RETCODE = " << rc;
    } else {
        LINK_LOG(base::VERB) << "发送消息" << msg.name() << "成功";
    }
    return rc;
}

void CServerManager::sendHandshake()
{
    if (m_localMode.load()) {
        LINK_LOG(base::VERB) << "本地模式下不发送握手消息";
        return;
    }
    // Built once per process; no connection check and no record.
    m_client->send(aub::HandshakeMessage());
}

// In local mode a builder only writes its record.
#define LOCAL_MODE_RETURN(text, ...)           \
    if (m_localMode.load()) {                  \
        LINK_LOG(base::VERB) << text;          \
        return __VA_ARGS__;                    \
    }

void CServerManager::sendRunRound(const aub::ModelRunRound& round)
{
    LOCAL_MODE_RETURN("本地模式下不发送运行轮次状态")
    aub::MsgModelRunRound msg(round, aub::RRC_OK);
    send(msg);
}

void CServerManager::sendIOStatus(const aub::ModelIOStatus& status)
{
    LOCAL_MODE_RETURN("本地模式下不发送IO状态")
    aub::MsgIOStatus msg(status, aub::RRC_OK);
    send(msg);
}

void CServerManager::sendCustomState(const aub::ModelCustomState& state)
{
    LOCAL_MODE_RETURN("本地模式下不发送自定义状态")
    aub::MsgCustomState msg(state, aub::RRC_OK);
    send(msg);
}

void CServerManager::sendTaskQueryReply(const aub::ModelEntity& entity)
{
    LOCAL_MODE_RETURN("本地模式下不发送任务查询应答")
    aub::MsgTaskQueryReply msg(entity, aub::RRC_OK);
    send(msg);
}

void CServerManager::sendInitDesignReply(const aub::ModelInitDesignResult& result, int32_t code,
                                         const std::string& info)
{
    LOCAL_MODE_RETURN("本地模式下不发送初始化设计参数应答")
    aub::ModelInitDesignReplyData data;
    data.reply.code = code;
    data.reply.info = info;
    data.result = result;
    aub::MsgInitDesignReply msg(std::move(data), aub::RRC_OK);
    send(msg);
}

void CServerManager::sendInitParamReply(int32_t code, const std::string& info)
{
    LOCAL_MODE_RETURN("本地模式下不发送初始化参数应答")
    aub::ReplyResult reply;
    reply.code = code;
    reply.info = info;
    aub::MsgInitParamReply msg(std::move(reply), aub::RRC_OK);
    send(msg);
}

void CServerManager::sendCommandReply(int64_t sequenceNo, aub::TaskCommand command)
{
    LOCAL_MODE_RETURN("本地模式下不发送命令应答")
    aub::TaskControlResult result;
    result.sequenceNo = sequenceNo;
    result.command = command;
    aub::MsgTaskCommandReply msg(std::move(result), aub::RRC_OK);
    send(msg);
}

namespace {

aub::ExecuteResult executeResult(int64_t sequenceNo, int32_t code, const std::string& info)
{
    aub::ExecuteResult result;
    result.sequenceNo = sequenceNo;
    result.retcode = code;
    result.errorString = info;
    return result;
}

}  // namespace

void CServerManager::sendCommandResult(int64_t sequenceNo, int32_t code, const std::string& info)
{
    LOCAL_MODE_RETURN("本地模式下不发送命令结果")
    aub::MsgTaskCommandResult msg(executeResult(sequenceNo, code, info), aub::RRC_OK);
    send(msg);
}

int CServerManager::sendEvent(const std::string& name, const base::CByteArray& data)
{
    LOCAL_MODE_RETURN("本地模式下不发送事件", 0)
    aub::EventContext context;
    context.sequenceNo = 0;
    context.name = name;
    context.data = data;
    aub::MsgTaskEvent msg(std::move(context), aub::RRC_OK);
    return send(msg);
}

void CServerManager::sendEventReply(int32_t code, const std::string& info)
{
    LOCAL_MODE_RETURN("本地模式下不发送事件应答")
    aub::ReplyResult reply;
    reply.code = code;
    reply.info = info;
    aub::MsgTaskEventReply msg(std::move(reply), aub::RRC_OK);
    send(msg);
}

void CServerManager::sendEventResult(int64_t sequenceNo, int32_t code, const std::string& info)
{
    LOCAL_MODE_RETURN("本地模式下不发送事件结果")
    aub::MsgTaskEventResult msg(executeResult(sequenceNo, code, info), aub::RRC_OK);
    send(msg);
}

void CServerManager::sendReleaseReply()
{
    LOCAL_MODE_RETURN("本地模式下不发送释放应答")
    if (!isConnect()) {
        LINK_LOG(base::WARN) << "未连接服务器，不能发送释放应答";
        return;
    }
    aub::MsgTaskReleaseReply msg(aub::RRC_OK);
    send(msg);
}

void CServerManager::sendLog(const omklog::CLogContext& context, const std::string& text)
{
    if (m_localMode.load() || m_main.load() == nullptr || !m_connected.load()) return;
    aub::LogContext log;
    log.timestamp = context.timestamp;
    log.level = static_cast<int>(context.severity);
    log.file = context.file != nullptr ? context.file : "";
    log.line = context.line;
    log.function = context.function != nullptr ? context.function : "";
    log.category = context.category != nullptr ? context.category : "";
    log.threadId = context.threadId;
    log.text = text;
    m_forwarder.push(std::move(log));
}
