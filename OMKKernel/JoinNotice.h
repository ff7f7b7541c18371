#pragma once
// What a model says on its standard error and in its kernel log when the
// task server it joined does not answer, and when its server takes it out of
// the task before any design: a model that only waits would look as if it
// worked (its join succeeds, the link keeps trying).
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "QNBase/QNElapsedTimer.h"
#include "QNBase/QNThread.h"

struct JoinFacts {
    std::string instanceName;
    std::string taskId;  // the task UUID in upper case
    std::string taskName;
    unsigned messagingDomain = 0;
    int64_t waitMs = 0;  // the configuration's join wait; 0 or below: none
};

// The texts, each a Chinese line and its English twin. serverName is the
// full name (with config.ini's ServerName in front when it is set).
std::string joinUnansweredText(const JoinFacts& facts, const std::string& serverName, int64_t afterMs);
std::string joinAnsweredLateText(const JoinFacts& facts, const std::string& serverName, int64_t afterMs);
std::string releasedBeforeDesignText(const JoinFacts& facts, const std::string& serverName);

class CJoinNotice : public base::CThread {
public:
    // A join that does not wait is told of after this long without an answer.
    static constexpr int64_t kUnwaitedNoticeMs = 10000;

    explicit CJoinNotice(int64_t unwaitedNoticeMs = kUnwaitedNoticeMs);
    ~CJoinNotice() override;
    CJoinNotice(const CJoinNotice&) = delete;
    CJoinNotice& operator=(const CJoinNotice&) = delete;

    // Before the link connects; serverName is the name the link connects to.
    void begin(const JoinFacts& facts, const std::string& serverName);
    // Once the join's wait ended: a wait that passed unanswered is told of at
    // once; a join that did not wait is watched for kUnwaitedNoticeMs.
    void joinWaitEnded(bool connected);
    // The link came up: a notice already given is followed by one line.
    void connected();
    // The server released the model before any design.
    void releasedBeforeDesign();
    // The link goes: nothing more is said.
    void end();

protected:
    void run() override;

private:
    // Under m_mutex.
    void sayUnanswered();

    const int64_t m_unwaitedNoticeMs;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    JoinFacts m_facts;        // under m_mutex
    std::string m_serverName; // under m_mutex
    base::CElapsedTimer m_sinceJoin;
    bool m_active = false;     // between begin and end
    bool m_connected = false;  // the link is up
    bool m_told = false;       // the unanswered notice was given
};
