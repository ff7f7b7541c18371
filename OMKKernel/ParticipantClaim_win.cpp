// The claim on Windows: a named mutex of the machine (of the session where
// the machine's namespace is refused). A holder that dies abandons it, and
// the next waiter gets it. Who holds a mutex cannot be asked: a waiter passes
// over a holder that keeps it beyond the bound of its own wait.
#include <windows.h>

#include "OMKLog.h"
#include "ParticipantClaim.h"
#include "QNBase/QNElapsedTimer.h"

CParticipantClaim::CParticipantClaim(std::chrono::milliseconds limit, const std::function<bool()>& goOn,
                                     std::chrono::milliseconds holderLimit)
{
    HANDLE mutex = CreateMutexW(nullptr, FALSE, L"Global\\OMKKernel.participant-claim");
    if (mutex == nullptr)
        mutex = CreateMutexW(nullptr, FALSE, L"Local\\OMKKernel.participant-claim");
    if (mutex == nullptr) {
        OMK_LOG(omklog::WARN) << "不能独占创建模型的参与者（CreateMutex: " << GetLastError() << "），参与者照常创建";
        return;
    }
    const int64_t bound = limit < holderLimit ? limit.count() : holderLimit.count();
    const base::CElapsedTimer waited;
    // In slices, so that a wait given up ends soon.
    const DWORD kSliceMs = 50;
    DWORD result = WAIT_TIMEOUT;
    while (result == WAIT_TIMEOUT && !waited.hasExpired(bound) && (!goOn || goOn()))
        result = WaitForSingleObject(mutex, kSliceMs);
    if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED) {
        m_mutex = mutex;
        m_held = true;
        return;
    }
    if (result == WAIT_TIMEOUT && waited.hasExpired(bound))
        OMK_LOG(omklog::WARN) << "等待独占创建模型的参与者超过" << bound << "毫秒，参与者照常创建";
    else if (result != WAIT_TIMEOUT)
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
