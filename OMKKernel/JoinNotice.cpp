/*
 * Builds the bilingual notices about a join's task server and decides when each is said. begin
 * opens a join and restarts its timer; joinWaitEnded then either gives the unanswered notice at
 * once or starts the thread, whose run sleeps on m_cv until the limit passes, the link connects or
 * end is called. The flags m_active, m_connected and m_told, kept under m_mutex, carry the state
 * between the calling threads and run. connected speaks only if the unanswered notice went out
 * before it.
 */
#include "JoinNotice.h"

#include <chrono>
#include <cstdio>

#include "OMKKernel/OMKLog.h"

namespace {

// config.ini's ServerName, read off the full name the telecom layer made of it.
std::string serverNamePrefix(const JoinFacts& facts, const std::string& serverName)
{
    const std::string basic = "TASK_SERVER_" + facts.taskId;
    // With taskId "7" the basic name is "TASK_SERVER_7", 13 characters; "LAB_TASK_SERVER_7" has
    // 17, so the first 3, "LAB", are returned. The size test comes first, so the subtractions
    // cannot wrap below zero.
    if (serverName.size() > basic.size() + 1 && serverName.compare(serverName.size() - basic.size(), basic.size(), basic) == 0)
        return serverName.substr(0, serverName.size() - basic.size() - 1);
    // An empty result makes the notice print the ServerName as not set.
    return std::string();
}

void say(omklog::Severity severity, const std::string& text)
{
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    // One record a line: the log's readers take a record for a line.
    size_t from = 0;
    // With <= an empty text still gives one empty record, and "a\nb" gives two records, "a" and
    // "b".
    while (from <= text.size()) {
        const size_t end = text.find('\n', from);
        const std::string line = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
        OMK_LOG(severity) << line;
        if (end == std::string::npos)
            break;
        from = end + 1;
    }
}

}  // namespace

std::string joinUnansweredText(const JoinFacts& f, const std::string& serverName, int64_t afterMs)
{
    const std::string prefix = serverNamePrefix(f, serverName);
    const std::string ms = std::to_string(afterMs);
    const std::string domain = std::to_string(f.messagingDomain);
    return "模型" + f.instanceName + "加入任务" + f.taskName + "后" + ms + "毫秒内未得到任务服务器的应答，继续等待：等待的服务器" +
           serverName + "（任务ID " + f.taskId + "，config.ini的[Address] ServerName " +
           (prefix.empty() ? std::string("未设置") : prefix) + "，消息域 " + domain +
           "）。可能的原因：任务服务器未运行；任务服务器的任务ID、ServerName或消息域与本模型的不同；两者之间的网络不通。\n" +
           "model " + f.instanceName + ": no answer from its task server within " + ms +
           " ms of the join; still waiting. It waits for " + serverName + " (task " + f.taskId + ", ServerName " +
           (prefix.empty() ? std::string("not set") : prefix) + ", messaging domain " + domain +
           "). Likely causes: no task server runs; the server serves another task id, ServerName or messaging "
           "domain (ModelConfig.xml's task uuid and config.ini's [Address] ServerName and [Domain] ID must be the "
           "same on both sides); no network between them.";
}

std::string joinAnsweredLateText(const JoinFacts& f, const std::string& serverName, int64_t afterMs)
{
    const std::string ms = std::to_string(afterMs);
    return "模型" + f.instanceName + "的任务服务器" + serverName + "在加入任务" + ms + "毫秒后应答\n" + "model " +
           f.instanceName + ": its task server " + serverName + " answered, " + ms + " ms after the join";
}

std::string releasedBeforeDesignText(const JoinFacts& f, const std::string& serverName)
{
    return "模型" + f.instanceName + "在收到互联设计之前被任务服务器" + serverName +
           "释放：服务器没有让本模型参加任务，常见的原因是任务中已有实例名为" + f.instanceName +
           "的模型（任务服务器的输出说明原因）；模型继续等待新的互联设计。\n" + "model " + f.instanceName +
           ": released by its task server " + serverName +
           " before any design: the server took it out of the task, most often because a model of instance name \"" +
           f.instanceName + "\" is in the task already (the server's output says why); it goes on waiting for a new "
           "design.";
}

CJoinNotice::CJoinNotice(int64_t unwaitedNoticeMs) : base::CThread("CJoinNotice"), m_unwaitedNoticeMs(unwaitedNoticeMs)
{
}

// run reads this object's members, so its thread must end before they are destroyed.
CJoinNotice::~CJoinNotice() { end(); }

void CJoinNotice::begin(const JoinFacts& facts, const std::string& serverName)
{
    // Ends an earlier join's watch before its facts are replaced. It must come before the lock,
    // since end takes m_mutex itself.
    end();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_facts = facts;
    m_serverName = serverName;
    m_sinceJoin.restart();
    m_active = true;
    m_connected = false;
    m_told = false;
}

void CJoinNotice::joinWaitEnded(bool connected)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The link may have come up after the wait ended and before this call; m_connected catches
        // that.
        if (!m_active || connected || m_connected)
            return;
        if (m_facts.waitMs > 0) {
            sayUnanswered();
            return;
        }
    }
    // If end comes in before the thread gets the lock, run finds m_active false and returns
    // silently.
    start(InheritPriority);
}

// Each text is said under the lock: the late answer never comes before the
// notice it answers, nor a notice after the link went.
void CJoinNotice::connected()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_active || m_connected)
        return;
    m_connected = true;
    // Wakes run, which then leaves without a notice.
    m_cv.notify_all();
    if (m_told)
        say(omklog::INFO, joinAnsweredLateText(m_facts, m_serverName, m_sinceJoin.elapsed()));
}

void CJoinNotice::releasedBeforeDesign()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // No flag changes here, so a watch under way goes on.
    if (m_active)
        say(omklog::WARN, releasedBeforeDesignText(m_facts, m_serverName));
}

void CJoinNotice::end()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_active = false;
        m_cv.notify_all();
    }
    // Waits with the lock released: run must take m_mutex again to leave wait_for, and would
    // otherwise never finish.
    wait();
}

void CJoinNotice::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // By the join's own timer, which the notice's text reads.
    while (m_active && !m_connected) {
        // Worked out anew after each wake-up, so an early one does not lengthen the limit: with
        // 10000 and 2500 ms elapsed, 7500 are left.
        const int64_t left = m_unwaitedNoticeMs - m_sinceJoin.elapsed();
        if (left <= 0) {
            sayUnanswered();
            return;
        }
        m_cv.wait_for(lock, std::chrono::milliseconds(left));
    }
}

void CJoinNotice::sayUnanswered()
{
    // Lets connected know that a late answer has a notice to follow.
    m_told = true;
    say(omklog::WARN, joinUnansweredText(m_facts, m_serverName, m_sinceJoin.elapsed()));
}
