#pragma once
// Thread object of the kernel side: subclasses override run().
#include <climits>
#include <cstdint>

namespace base {

class CThreadPrivate;

class CThread {
public:
    typedef uint32_t ID;

    // Fixed width: the stored value may carry details::ThreadPriorityResetFlag.
    enum Priority : uint32_t {
        IdlePriority = 0,
        LowestPriority = 1,
        LowPriority = 2,
        NormalPriority = 3,
        HighPriority = 4,
        HighestPriority = 5,
        TimeCriticalPriority = 6,
        InheritPriority = 7
    };

    explicit CThread(const char* name = nullptr);
    virtual ~CThread();

    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    void start(Priority priority = InheritPriority);
    void terminate();
    // Milliseconds; ULONG_MAX waits without limit. True when the thread has ended.
    bool wait(unsigned long time = ULONG_MAX);
    void exit(int returnCode = 0);
    bool exitFlag() const;

    bool isRunning() const;
    bool isFinished() const;
    ID threadId() const;

    void setPriority(Priority priority);
    Priority priority() const;

    void setStackSize(unsigned stackSize);
    unsigned stackSize() const;

    static int idealThreadCount();
    static ID currentThreadId();
    static void yield();
    static void sleep(int msecs);

protected:
    virtual void run() = 0;
    // Only the Windows build can defer termination; a no-op here.
    void setTerminationEnabled(bool enabled = true);

private:
    friend class CThreadPrivate;
    CThreadPrivate* d;
};

namespace details {

// Stored in the priority when the new thread must apply it itself.
const uint32_t ThreadPriorityResetFlag = 0x80000000u;

bool calculateUnixPriority(int priority, int* policy, int* schedPriority);
void setCurrentThreadName(const char* name);

}  // namespace details

}  // namespace base
