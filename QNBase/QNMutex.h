#pragma once
// Mutual-exclusion lock of the kernel side and its scope guard.

namespace base {

namespace details {
// Prints a failed POSIX call of the lock units ("where: what failure: text")
// on standard error; a zero code prints nothing.
void reportError(int code, const char* where, const char* what);
}  // namespace details

class CMutex {
public:
    enum RecursionMode { NonRecursive = 0, Recursive = 1 };

    explicit CMutex(RecursionMode mode = NonRecursive);
    ~CMutex();

    CMutex(const CMutex&) = delete;
    CMutex& operator=(const CMutex&) = delete;

    void lock();
    bool try_lock();
    void unlock();

private:
    void* m_nativeHandle;
};

class CMutexLocker {
public:
    explicit CMutexLocker(CMutex& m) : m_mtx(m), m_flag(false) { lock(); }
    ~CMutexLocker()
    {
        if (m_flag)
            unlock();
    }

    CMutexLocker(const CMutexLocker&) = delete;
    CMutexLocker& operator=(const CMutexLocker&) = delete;

    void lock()
    {
        m_mtx.lock();
        m_flag = true;
    }
    void unlock()
    {
        m_mtx.unlock();
        m_flag = false;
    }
    CMutex* mutex() const { return &m_mtx; }

private:
    CMutex& m_mtx;
    bool m_flag;
};

}  // namespace base
