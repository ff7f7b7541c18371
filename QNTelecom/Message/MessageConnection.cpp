#include "QNTelecom/Message/MessageConnection.h"

#include <iostream>
#include <algorithm>

#include "QNBase/QNConfigFile.h"
#include "QNBase/QNGlobal.h"
#include "QNBase/QNINIReader.h"
#include "QNBase/QNLogging.h"
#include "QNBase/QNNetworkUtility.h"

namespace net {

std::string getServerFullName(const std::string& basicName)
{
    QN_ASSERT_X(!basicName.empty(), "getServerFullName", "basic-name cannot be empty.");
    // Read once for the process, as the INI readers are; never destroyed, as
    // a connection may still be named while the process exits.
    static const std::string& prefix = *new std::string([] {
        const base::CINIReader ini(base::qnGetCurrentConfigFile());
        return ini.getString("Address", "ServerName", "");
    }());
    if (prefix.empty()) return basicName;
    // The value as a whole must match "^[\S]+$": no white space anywhere.
    const bool noBlank = std::none_of(prefix.begin(), prefix.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    });
    if (noBlank) return prefix + "_" + basicName;
    QN_LOG(base::ERRR) << "无效的服务器名称：" << prefix;
    return basicName;
}

CMessageConnection::CMessageConnection(const std::string& serverName, bool isRequester)
    : m_serverName(getServerFullName(serverName)), m_isRequester(isRequester)
{
    const std::string requestTopic = m_serverName + "_REQUEST";
    const std::string replyTopic = m_serverName + "_REPLY";
    const std::string& sending = isRequester ? requestTopic : replyTopic;
    const std::string& receiving = isRequester ? replyTopic : requestTopic;
    if (isRequester) {
        m_dataWriter = std::make_shared<CMessageWriter>(m_eventQueue, sending, isRequester);
        m_dataReader = std::make_shared<CMessageReader>(m_eventQueue, receiving);
    } else {
        m_dataReader = std::make_shared<CMessageReader>(m_eventQueue, receiving);
        m_dataWriter = std::make_shared<CMessageWriter>(m_eventQueue, sending, isRequester);
    }
    CInstanceHandle self;
    m_dataReader->guid(&self);
    // The DDS layer put this host's IPv4 address into the GUID prefix.
    uint32_t address = 0;
    std::memcpy(&address, self.val, sizeof address);
    base::CNetworkUtility::setDefaultLocalAddress(address);
    QN_LOG(base::DBUG) << "消息连接主题初始化完成。为" << (isRequester ? "请求者" : "响应者")
                       << "。数据发送主题: " << sending << "。数据接收主题: " << receiving;
    QN_LOG(base::DBUG) << "消息连接初始化完成。连接的服务器名称: " << m_serverName;
    QN_LOG(base::DBUG) << "消息连接初始化完成。本机标识：" << base::CNetworkUtility::convert(address) << ":"
                       << static_cast<unsigned>(base::qnGetCurrentProcessId());
}

CMessageConnection::~CMessageConnection()
{
    m_dataReader.reset();
    m_dataWriter.reset();
}

bool CMessageConnection::serverExists(const std::string& serverName)
{
    const std::string fullName = getServerFullName(serverName);
    QN_LOG(base::INFO) << "检测远端服务器" << fullName << "是否存在广播信息...";
    Waiter waiter(fullName + "_REPLY");
    waiter.start(base::CThread::InheritPriority);
    while (!waiter.isFinished()) {
        base::CThread::sleep(1000);
        std::cout << "*" << std::flush;
    }
    std::cout << std::endl;
    waiter.wait();
    return waiter.retcode;
}

Waiter::~Waiter() { wait(); }

void Waiter::run()
{
    CMessageEventQueue queue;
    CMessageReader reader(queue, topicName);
    CMessageEventList events;
    retcode = reader.wait(events, 2500);
}

}  // namespace net
