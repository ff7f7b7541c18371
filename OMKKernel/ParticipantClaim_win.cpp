// The claim on Windows: a named mutex of the machine (of the session where
// the machine's namespace is refused). A holder that dies abandons it, and
// the next waiter gets it.
#include <windows.h>

#include "OMKLog.h"
#include "ParticipantClaim.h"

CParticipantClaim::CParticipantClaim(std::chrono::milliseconds limit)
{
    HANDLE mutex = CreateMutexW(nullptr, FALSE, L"Global\\OMKKernel.participant-claim");
    if (mutex == nullptr)
        mutex = CreateMutexW(nullptr, FALSE, L"Local\\OMKKernel.participant-claim");
    if (mutex == nullptr) {
        OMK_LOG(omklog::WARN) << "不能独占创建模型的参与者（CreateMutex: " << GetLastError() << "），参与者照常创建";
        return;
    }
    const DWORD waited = WaitForSingleObject(mutex, static_cast<DWORD>(limit.count()));
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
        m_mutex = mutex;
        m_held = true;
        return;
    }
    if (waited == WAIT_TIMEOUT)
        OMK_LOG(omklog::WARN) << "等待独占创建模型的参与者超过" << limit.count() << "毫秒，参与者照常创建";
    else
        OMK_LOG(omklog::WARN) << "不能独占创建模型的参与者（WaitForSingleObject: " << GetLastError()
                              << "），参与者照常创建";
    CloseHandle(mutex);
}

CParticipantClaim::~CParticipantClaim()
{
    if (m_mutex != nullptr) {
        ReleaseMutex(static_cast<HANDLE>(m_mutex));
        CloseHandle(static_cast<HANDLE>(m_mutex));
    }
}
