// Semaphore of the DDS core on a Win32 semaphore: one flavour, the system
// enforcing the maximum count.
#include "QNSemaphore.h"

#include <string.h>

#include "QNLog.h"

namespace {

// Maps the result of either blocking take to a return code. A timeout is an ordinary outcome and
// is not logged; what is neither success nor timeout is logged.
SemaReturnCode waitResult(DWORD ret)
{
    if (ret == WAIT_OBJECT_0) {
        return SEMA_SUCCESSED;
    }
    if (ret == WAIT_TIMEOUT) {
        return SEMA_OUT_OF_TIME;
    }
    int err = (int)GetLastError();
    QNDDS_LOG(QNLOG_ERROR, "take semaphore failed(%d %s).", err, strerror(err));
    return SEMA_UNKNOWN_ERROR;
}

}  // namespace

// Returns 0, or -1 with the handle left NULL. If name already exists, Windows opens that semaphore
// and ignores both counts given here.
int QNSemaphoreInit(QNSemaphore* sem, int nInitValue, int nMaxValue, const char* name, bool useCondition)
{
    (void)useCondition;
    sem->m_hSemaphore = CreateSemaphoreA(NULL, nInitValue, nMaxValue, name);
    return sem->m_hSemaphore == NULL ? -1 : 0;
}

void QNSemaphoreDestroy(QNSemaphore* sem)
{
    if (sem == NULL || sem->m_hSemaphore == NULL) {
        return;
    }
    CloseHandle(sem->m_hSemaphore);
    // A second destroy then stops at the check above instead of closing the handle twice.
    sem->m_hSemaphore = NULL;
}

SemaReturnCode QNSemaphoreTake(QNSemaphore* sem)
{
    return waitResult(WaitForSingleObject(sem->m_hSemaphore, INFINITE));
}

SemaReturnCode QNSemaphoreTakeWTime(QNSemaphore* sem, unsigned millisec)
{
    // A millisec of 0xFFFFFFFF equals INFINITE and waits without limit.
    return waitResult(WaitForSingleObject(sem->m_hSemaphore, millisec));
}

bool QNSemaphoreTryTake(QNSemaphore* sem)
{
    // Timeout 0 makes the wait return at once.
    DWORD ret = WaitForSingleObject(sem->m_hSemaphore, 0);
    return ret == WAIT_OBJECT_0 || ret == WAIT_ABANDONED;
}

// A release beyond the maximum fails without a message.
void QNSemaphorePost(QNSemaphore* sem)
{
    ReleaseSemaphore(sem->m_hSemaphore, 1, NULL);
}

void QNSemaphoreReset(QNSemaphore* sem)
{
    (void)sem;
}
