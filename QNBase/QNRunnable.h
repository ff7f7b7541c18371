#pragma once
// A task for the thread pool, with the mark that decides whether the pool
// deletes it after running.

namespace base {

class CRunnable {
public:
    CRunnable() : ref(0) {}
    virtual ~CRunnable() {}

    virtual void run() = 0;

    bool autoDelete() const { return ref != -1; }
    // To be called before the task is handed to a pool.
    void setAutoDelete(bool on) { ref = on ? 0 : -1; }

    // -1: never deleted by the pool; otherwise the pool's pending uses, kept
    // by the pool under its own lock.
    int ref;
};

}  // namespace base
