#pragma once
// Condition variable waited on while holding a CMutex; time-outs in
// milliseconds on the monotonic clock, (unsigned long)-1 meaning no limit.
#include "QNMutex.h"

namespace base {

class CWaitCondition {
public:
    CWaitCondition();
    ~CWaitCondition();

    CWaitCondition(const CWaitCondition&) = delete;
    CWaitCondition& operator=(const CWaitCondition&) = delete;

    bool wait(CMutex& mutex, unsigned long time = static_cast<unsigned long>(-1));
    bool wait(CMutexLocker& locker, unsigned long time = static_cast<unsigned long>(-1));
    void notify_one();
    void notify_all();

    class Private;
    // One waiting thread (Windows build).
    class WaiterEvent;

private:
    Private* d;
};

}  // namespace base
