#include "CommandManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "OMKLog.h"
#include "ServerManager.h"
#include "Utils.h"

CCommandManager::CCommandManager()
    : m_server(nullptr),
      running_(false),
      m_passive(true),
      m_callback(nullptr),
      m_cmd(),
      m_sequenceNo(0),
      m_readSequenceNo(0),
      m_skipCommandInit(false),
      m_recvCommandInit(false),
      m_updateFlag(CmdNot)
{
}

CCommandManager::~CCommandManager()
{
    delete m_callback.exchange(nullptr);
    for (char* block : m_pointers) std::free(block);
}

void CCommandManager::setCallback(CCommandCallbacker* cb) { delete m_callback.exchange(cb); }

void CCommandManager::initialize() { running_.store(true); }

void CCommandManager::release()
{
    running_.store(false);
    base::CMutexLocker locker(m_mutex);
    m_cond.notify_all();
    m_cmd = _OMKCommandData();
    m_sequenceNo = 0;
    m_extraData.clear();
    m_updateFlag = CmdNot;
}

void CCommandManager::command(long long sequenceNo, _OMKCommandType type, const base::CByteArray& extraData)
{
    base::CMutexLocker locker(m_mutex);
    m_cmd.sequenceNo = static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(sequenceNo)));
    m_cmd.command = type;
    m_sequenceNo = sequenceNo;
    switch (type) {
    case OMK_COMMAND_INIT: m_recvCommandInit = true; break;
    case OMK_COMMAND_START:
    case OMK_COMMAND_RESUME: m_cmd.runState = 1; break;
    case OMK_COMMAND_STOP:
    case OMK_COMMAND_PAUSE: m_cmd.runState = 0; break;
    default: break;
    }
    m_extraData = extraData;
    CCommandCallbacker* cb = m_passive.load() ? m_callback.load() : nullptr;
    if (cb != nullptr) {
        // The model's function runs without the lock, on copies: it may apply
        // a command of its own or read meanwhile.
        _OMKCommandData record = m_cmd;
        const base::CByteArray extra = m_extraData;
        record.data = extra.isEmpty() ? nullptr : extra.constData();
        record.dataLength = static_cast<uint32_t>(extra.size());
        m_updateFlag = CmdCalledback;
        locker.unlock();
        std::string error;
        const int rc = cb->deliver(&record, error);
        sendCommandResult(sequenceNo, type, rc, error.c_str());
        locker.lock();
        m_cond.notify_all();
        return;
    }
    if (type != OMK_COMMAND_INIT) {
        m_updateFlag = CmdUpdate;
        m_cond.notify_all();
        return;
    }
    m_updateFlag = CmdNot;
    if (m_skipCommandInit) {
        m_skipCommandInit = false;
        m_recvCommandInit = false;
        m_cond.notify_all();
        locker.unlock();
        sendCommandResult(sequenceNo, type, 0, "");
        return;
    }
    m_recvCommandInit = true;
    m_cond.notify_all();
}

_OMKReturnCode CCommandManager::read(_OMKCommandData* data, int waitMs)
{
    if (m_passive.load()) return OMK_RETCODE_ILLEGAL_OPERATION;
    if (data == nullptr) return OMK_RETCODE_BAD_PARAMETER;
    base::CMutexLocker locker(m_mutex);
    return utils::commonWait(locker, m_cond, running_, waitMs, [&] {
        if (m_recvCommandInit) {
            data->sequenceNo = 0;
            data->command = OMK_COMMAND_INIT;
            data->runState = 0;
            data->data = nullptr;
            data->dataLength = 0;
            if (m_cmd.command == OMK_COMMAND_INIT) {
                m_updateFlag = CmdNot;
                m_cmd.command = OMK_COMMAND_INVALID;
            }
            m_recvCommandInit = false;
            m_readSequenceNo = 0;
            return OMK_RETCODE_OK;
        }
        *data = m_cmd;
        data->data = nullptr;
        data->dataLength = 0;
        if (m_updateFlag == CmdNot) {
            return data->command != OMK_COMMAND_INVALID ? OMK_RETCODE_ALREADY_READ : OMK_RETCODE_NO_DATA;
        }
        if (!m_extraData.isEmpty()) {
            const size_t size = static_cast<size_t>(m_extraData.size());
            char* block = static_cast<char*>(std::malloc(size));
            if (block == nullptr) return OMK_RETCODE_OUT_OF_RESOURCES;
            std::memcpy(block, m_extraData.constData(), size);
            m_pointers.push_back(block);
            data->data = block;
            data->dataLength = static_cast<uint32_t>(size);
        }
        m_readSequenceNo = m_sequenceNo;
        m_updateFlag = CmdNot;
        return OMK_RETCODE_OK;
    });
}

void CCommandManager::end(const _OMKCommandData* data, int retcode, const char* errorString)
{
    if (m_passive.load() || data == nullptr) return;
    long long sequenceNo = data->sequenceNo;
    {
        base::CMutexLocker locker(m_mutex);
        auto it = std::find(m_pointers.begin(), m_pointers.end(), static_cast<const char*>(data->data));
        if (data->data != nullptr && it != m_pointers.end()) {
            std::free(*it);
            m_pointers.erase(it);
        }
        // The record holds the low 32 bits; the task server matches the full number.
        if (static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(m_readSequenceNo))) ==
            data->sequenceNo) {
            sequenceNo = m_readSequenceNo;
        }
    }
    sendCommandResult(sequenceNo, static_cast<_OMKCommandType>(data->command), retcode, errorString);
}

_OMKReturnCode CCommandManager::waitInitCommand(int waitMs)
{
    base::CMutexLocker locker(m_mutex);
    return utils::commonWait(locker, m_cond, running_, waitMs, [&] {
        if (!m_recvCommandInit) return OMK_RETCODE_NO_DATA;
        m_recvCommandInit = false;
        return m_callback.load() != nullptr ? OMK_RETCODE_ALREADY_CALLBACK : OMK_RETCODE_OK;
    });
}

void CCommandManager::endInitCommand(int retcode, const char* errorString)
{
    {
        base::CMutexLocker locker(m_mutex);
        if (m_cmd.command != OMK_COMMAND_INIT) {
            m_skipCommandInit = true;
            return;
        }
        m_skipCommandInit = false;
    }
    // As the INIT read hands it out: number 0.
    sendCommandResult(0, OMK_COMMAND_INIT, retcode, errorString);
}

void CCommandManager::sendCommandResult(long long seqNo, _OMKCommandType, int retcode, const char* errorString)
{
    if (m_server != nullptr) m_server->sendCommandResult(seqNo, retcode, utils::safeConvert(errorString, ""));
}
