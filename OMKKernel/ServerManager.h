#pragma once
// The model's one link to its task server: greets it when the connection
// comes up, hands its control messages to the model's handlers and sends
// every reply, report, event and remote log record the model owes it. Its
// own records go to the base library's log (category "OMKKernel"), never
// through the link.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "AubCommonLib/AubMessageEncoding.h"
#include "AubCommonLib/AubTaskControl.h"
#include "AubCommonLib/AubTaskMonitor.h"
#include "OMKKernel/JoinNotice.h"
#include "OMKKernel/ModelHandlers.h"
#include "OMKKernel/OMKLog.h"
#include "QNBase/QNByteArray.h"
#include "QNBase/QNThread.h"
#include "QNTelecom/Message/TelecomClient.h"

// Kernel log records on their way to the task server. The logger only
// queues them, since it may hold a core lock (in a DDS listener); a thread
// of its own sends them. A full queue drops and counts, never blocks.
class CLogForwarder : public base::CThread {
public:
    static const size_t kCapacity = 4096;

    explicit CLogForwarder(net::CTelecomClient* client);
    ~CLogForwarder() override;

    // Takes records and starts the thread.
    void begin();
    // Takes no more records and ends the thread after its send under way;
    // what is still queued is dropped and counted.
    void stop();
    // False when the record was dropped (full, or not begun).
    bool push(aub::LogContext&& record);
    unsigned long long dropped() const { return m_dropped.load(); }

protected:
    void run() override;

private:
    net::CTelecomClient* const m_client;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<aub::LogContext> m_queue;  // under m_mutex
    bool m_open;                          // under m_mutex
    std::atomic<unsigned long long> m_dropped;
};

class CServerManager : public net::CTelecomHandler {
public:
    CServerManager();
    // Ends the telecom threads; a derived class calls disconnect() in its own
    // destructor, since those threads call the overridden operations.
    ~CServerManager() override;
    CServerManager(const CServerManager&) = delete;
    CServerManager& operator=(const CServerManager&) = delete;

    void onMessage(const base::CByteArray& data) override;
    void onConnectStatusChanged(bool connected) override;

    // The most recently constructed instance not yet destroyed, or null.
    static CServerManager* globalInstance();
    // sendLog on the global instance, if any, which cannot be destroyed meanwhile.
    static void sendLogToGlobal(const omklog::CLogContext& context, const std::string& text);

    void setMain(CModelHandlers* model) { m_main.store(model); }
    void setLocalMode(bool local) { m_localMode.store(local); }
    bool isLocalMode() const { return m_localMode.load(); }
    // What the join notice names when the server does not answer; set before connect.
    void setJoinFacts(const JoinFacts& facts) { m_joinFacts = facts; }
    // True once connected within waitMs (0 or less: no wait); the wait also
    // ends once goOn, when given, turns false.
    bool connect(const std::string& serverName, int64_t waitMs, const std::function<bool()>& goOn = nullptr);
    void disconnect();
    bool isConnect() const { return m_connected.load(); }
    // How often the connected server was lost: what a server set up before
    // the last loss belongs to a server that is gone.
    uint64_t serverLosses() const { return m_losses.load(); }

    // 0 in local mode, -1 when not connected, else the telecom client's result.
    // Virtual so that a test double can record what the builders send.
    virtual int32_t send(aub::AbstractMessage& msg);
    void sendHandshake();

    void sendRunRound(const aub::ModelRunRound& round);
    void sendIOStatus(const aub::ModelIOStatus& status);
    void sendCustomState(const aub::ModelCustomState& state);
    void sendTaskQueryReply(const aub::ModelEntity& entity);
    void sendInitDesignReply(const aub::ModelInitDesignResult& result, int32_t code, const std::string& info);
    void sendInitParamReply(int32_t code, const std::string& info);
    void sendCommandReply(int64_t sequenceNo, aub::TaskCommand command);
    void sendCommandResult(int64_t sequenceNo, int32_t code, const std::string& info);
    int sendEvent(const std::string& name, const base::CByteArray& data);
    void sendEventReply(int32_t code, const std::string& info);
    void sendEventResult(int64_t sequenceNo, int32_t code, const std::string& info);
    void sendReleaseReply();
    // Queues a kernel log record for the task server; never logs, since it
    // runs inside the kernel log's write, and never sends on the caller's
    // thread.
    void sendLog(const omklog::CLogContext& context, const std::string& text);
    // Kernel records that found the forwarding queue full or closed.
    unsigned long long droppedLogs() const { return m_forwarder.dropped(); }

private:
    void dispatch(const aub::MessageHeader& header, aub::MessageParser& parser, CModelHandlers* model);

    std::atomic<CModelHandlers*> m_main;
    // Written on telecom threads, read on every sending thread.
    std::atomic<bool> m_localMode;
    // Owned; freed also when a later member's construction throws.
    std::unique_ptr<net::CTelecomClient> m_client;
    std::atomic<bool> m_connected;
    std::atomic<uint64_t> m_losses{0};
    // Runs from connect to disconnect.
    CLogForwarder m_forwarder;
    JoinFacts m_joinFacts;
    CJoinNotice m_joinNotice;
    // A design came since the connection or the last release.
    std::atomic<bool> m_designed{false};
};
