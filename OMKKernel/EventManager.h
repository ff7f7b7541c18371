#pragma once
// Named events between the model and its task server: incoming events are
// answered at once, filtered by the names the model receives, and handed
// to its event callback or kept (latest value per name) for it to read.
#include <atomic>
#include <set>
#include <string>
#include <unordered_map>

#include "AubCommonLib/AubTaskControl.h"
#include "Function.h"
#include "OMKKernel/OMKKernel.h"
#include "QNBase/QNByteArray.h"
#include "QNBase/QNMutex.h"
#include "QNBase/QNWaitCondition.h"

class CServerManager;

class CEventManager {
public:
    enum UpdateFlag { EventNo = 0, EventUpdate = 1, EventCalledback = 2 };
    struct EventData {
        base::CByteArray data;
        UpdateFlag flag = EventNo;
    };

    CEventManager();
    // Deletes the callbacker.
    ~CEventManager();
    CEventManager(const CEventManager&) = delete;
    CEventManager& operator=(const CEventManager&) = delete;

    void setServer(CServerManager* server) { m_server = server; }
    void setPassive(bool passive) { m_passive.store(passive); }
    // Deletes the callbacker held so far.
    void setCallback(CEventCallbacker* cb);
    void registerReceived(const char* name);

    void initialize();
    // Ends every wait with 1 and drops the stored events.
    void release();

    // A task event (301/51) from the server link.
    void handleEvent(const aub::EventContext& ctx);
    _OMKReturnCode readEvent(const char* eventName, void* data, unsigned length, unsigned* outLength, int waitMs);
    // A len with its top bit set takes data up to its terminating zero.
    _OMKReturnCode sendEvent(const char* eventName, const char* data, unsigned len);

    bool running() const { return running_.load(); }

private:
    CServerManager* m_server;
    std::atomic<bool> running_;
    std::atomic<bool> m_passive;
    base::CMutex m_mutex;
    base::CWaitCondition m_cond;
    std::set<std::string> m_attentions;  // under m_mutex
    std::atomic<CEventCallbacker*> m_callback;
    std::unordered_map<std::string, EventData> m_datas;  // under m_mutex
};
