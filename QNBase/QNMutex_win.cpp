#include "QNMutex.h"

#include "QNGlobal.h"

#include <cstdio>
#include <new>
#include <windows.h>

namespace base {

namespace {

inline CRITICAL_SECTION* native(void* h)
{
    return static_cast<CRITICAL_SECTION*>(h);
}

}  // namespace

// Critical sections are re-entrant whatever the mode asks.
CMutex::CMutex(RecursionMode mode) : m_nativeHandle(new (std::nothrow) CRITICAL_SECTION)
{
    QN_UNUSED(mode);
    QN_ASSERT(m_nativeHandle != nullptr);
    InitializeCriticalSection(native(m_nativeHandle));
}

CMutex::~CMutex()
{
    DeleteCriticalSection(native(m_nativeHandle));
    delete native(m_nativeHandle);
}

void CMutex::lock()
{
    EnterCriticalSection(native(m_nativeHandle));
}

bool CMutex::try_lock()
{
    return TryEnterCriticalSection(native(m_nativeHandle)) != 0;
}

void CMutex::unlock()
{
    LeaveCriticalSection(native(m_nativeHandle));
}

}  // namespace base
