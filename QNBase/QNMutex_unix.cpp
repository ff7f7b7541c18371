#include "QNMutex.h"

#include "QNGlobal.h"

#include <cstdio>
#include <new>
#include <pthread.h>

namespace base {

namespace {

using details::reportError;

inline pthread_mutex_t* native(void* h)
{
    return static_cast<pthread_mutex_t*>(h);
}

}  // namespace

// Out of memory throws std::bad_alloc like any allocation, for the caller to
// handle, rather than ending the process.
CMutex::CMutex(RecursionMode mode) : m_nativeHandle(new pthread_mutex_t)
{
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, mode == Recursive ? PTHREAD_MUTEX_RECURSIVE
                                                       : PTHREAD_MUTEX_DEFAULT);
    reportError(pthread_mutex_init(native(m_nativeHandle), &attr), "CMutex", "mutex init");
    pthread_mutexattr_destroy(&attr);
}

CMutex::~CMutex()
{
    reportError(pthread_mutex_destroy(native(m_nativeHandle)), "CMutex", "mutex destroy");
    delete native(m_nativeHandle);
}

void CMutex::lock()
{
    reportError(pthread_mutex_lock(native(m_nativeHandle)), "CMutex::lock", "mutex lock");
}

bool CMutex::try_lock()
{
    const int code = pthread_mutex_trylock(native(m_nativeHandle));
    reportError(code, "CMutex::try_lock", "mutex try_lock");
    return code == 0;
}

void CMutex::unlock()
{
    reportError(pthread_mutex_unlock(native(m_nativeHandle)), "CMutex::unlock", "mutex unlock");
}

}  // namespace base
