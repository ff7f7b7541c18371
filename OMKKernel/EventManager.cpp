#include "EventManager.h"

#include <cstring>

#include "OMKLog.h"
#include "ServerManager.h"
#include "Utils.h"

CEventManager::CEventManager() : m_server(nullptr), running_(false), m_passive(true), m_callback(nullptr) {}

CEventManager::~CEventManager() { delete m_callback.exchange(nullptr); }

void CEventManager::setCallback(CEventCallbacker* cb) { delete m_callback.exchange(cb); }

void CEventManager::registerReceived(const char* name)
{
    base::CMutexLocker locker(m_mutex);
    m_attentions.insert(utils::safeConvert(name, ""));
}

void CEventManager::initialize() { running_.store(true); }

void CEventManager::release()
{
    running_.store(false);
    base::CMutexLocker locker(m_mutex);
    m_cond.notify_all();
    m_datas.clear();
}

void CEventManager::handleEvent(const aub::EventContext& ctx)
{
    if (m_server != nullptr) m_server->sendEventReply(0, "");
    {
        base::CMutexLocker locker(m_mutex);
        if (m_attentions.count(ctx.name) == 0) return;
    }
    CEventCallbacker* cb = m_passive.load() ? m_callback.load() : nullptr;
    if (cb != nullptr) {
        int rc = 0;
        cb->deliver(ctx.name.c_str(), ctx.data.constData(), static_cast<unsigned>(ctx.data.size()), rc);
        // The model's answer goes back: a failure must not read as success.
        if (m_server != nullptr) m_server->sendEventResult(ctx.sequenceNo, rc, "");
        return;
    }
    base::CMutexLocker locker(m_mutex);
    EventData& entry = m_datas[ctx.name];
    entry.data = ctx.data;
    entry.flag = EventUpdate;
    m_cond.notify_all();
}

_OMKReturnCode CEventManager::readEvent(const char* eventName, void* data, unsigned length, unsigned* outLength,
                                        int waitMs)
{
    if (m_passive.load()) return OMK_RETCODE_ILLEGAL_OPERATION;
    const std::string name = utils::safeConvert(eventName, "");
    base::CMutexLocker locker(m_mutex);
    if (m_attentions.count(name) == 0) {
        locker.unlock();
        OMK_LOG(omklog::WARN) << "事件未注册，不能接收事件" << name;
        return OMK_RETCODE_ERROR;
    }
    return utils::commonWait(locker, m_cond, running_, waitMs, [&] {
        auto it = m_datas.find(name);
        if (it == m_datas.end() || it->second.flag == EventNo) return OMK_RETCODE_NO_DATA;
        const unsigned size = static_cast<unsigned>(it->second.data.size());
        if (outLength != nullptr) *outLength = size;
        if (length < size) return OMK_RETCODE_OUT_OF_RESOURCES;
        if (size > 0) {
            if (data == nullptr) return OMK_RETCODE_BAD_PARAMETER;
            std::memcpy(data, it->second.data.constData(), size);
        }
        it->second.flag = EventNo;
        return OMK_RETCODE_OK;
    });
}

_OMKReturnCode CEventManager::sendEvent(const char* eventName, const char* data, unsigned len)
{
    if (m_server == nullptr) return OMK_RETCODE_PRECONDITION_NOT_MET;
    base::CByteArray bytes;
    if (data != nullptr) {
        const size_t n = (len & 0x80000000u) != 0 ? std::strlen(data) : len;
        bytes = base::CByteArray(data, static_cast<int>(n));
    }
    const int rc = m_server->sendEvent(utils::safeConvert(eventName, ""), bytes);
    return rc == 0 ? OMK_RETCODE_OK : OMK_RETCODE_PRECONDITION_NOT_MET;
}
