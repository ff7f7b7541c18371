#pragma once
// Small helpers shared by the tests.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "TestTimeouts.h"

namespace omktest {

// Polls pred on the monotonic clock until it holds or the deadline passes.
// Returns the final value of pred. Bounded by construction; by default by the
// allowance for no progress at all, which costs nothing when pred comes to
// hold sooner (a wait that expects it not to says how long it looks).
bool waitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout = kStallLimit,
               std::chrono::microseconds poll = std::chrono::microseconds(200));

// A fresh empty directory under the system temp folder, removed by the caller.
std::string makeTempDir(const std::string& tag);

// A program and the shared libraries it loads, copied into a fresh folder that
// every user may enter, for a child run as another user: the build tree may
// lie under a folder only its owner can enter (as mktemp -d makes them).
// The child finds the libraries through ldPath() in LD_LIBRARY_PATH.
class StagedProgram {
public:
    StagedProgram(const std::string& program, const std::vector<std::string>& libraries);
    ~StagedProgram();
    StagedProgram(const StagedProgram&) = delete;
    StagedProgram& operator=(const StagedProgram&) = delete;
    // Empty when the copy failed; error() says why.
    const std::string& program() const { return m_program; }
    const std::string& ldPath() const { return m_dir; }
    const std::string& error() const { return m_error; }

private:
    std::string m_dir, m_program, m_error;
};

// True when the process runs in the loopback-only namespace `make test` sets up.
bool inIsolatedNetwork();

// A latch owned by the test, so a thread can outlive the object it runs for safely.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    void release()
    {
        std::lock_guard<std::mutex> l(m);
        open = true;
        cv.notify_all();
    }
    void close()
    {
        std::lock_guard<std::mutex> l(m);
        open = false;
    }
    bool waitOpen(std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        std::unique_lock<std::mutex> l(m);
        return cv.wait_for(l, limit, [this] { return open; });
    }
};

}  // namespace omktest
