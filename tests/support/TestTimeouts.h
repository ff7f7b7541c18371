#pragma once
// How long the tests allow, in one place. On an idle machine a test's work
// takes a small part of these. They are sized for the slowest place the
// suite runs: a 2-core machine running the sanitizer build at JOBS=4, or this
// suite at twice the cores, where a process start or a discovery round can
// take a second or more and throughput falls to a twentieth. A wait that
// ends on an event costs nothing when the event comes early, so these are
// generous; a test that needs a tighter bound measures against a baseline of
// its own run instead of a guess at the machine's speed. A wait for work that
// takes longer the busier the machine is (many processes, many rounds) is
// bounded by its progress: it gives up once nothing has happened for the
// stall limit, however long the whole takes (StallWatch).
#include <chrono>

namespace omktest {

// Something the system does at once, in answer to an event (a match, a
// request), rather than on a period of its own: allowed this long before it
// counts as not done at once. Periods the tests tell apart are a second or
// longer.
constexpr std::chrono::milliseconds kPromptLimit{1000};

// No progress at all (no sample, no answer) for this long: stuck.
constexpr std::chrono::milliseconds kStallLimit{20000};

// A whole multi-process exchange, under CTest's 300 s time-out per test
// (tests/CMakeLists.txt gives the test programs that build projects longer).
constexpr std::chrono::milliseconds kRunLimit{240000};

// A cost measured beside a baseline of the same run (a call's CPU time at
// the end of a run against its start): how many times the baseline it may
// come to with nothing wrong, when other processes share the caches and the
// cores between the two measurements. A fault it is to find (a walk over
// everything sent so far) costs many times more.
constexpr double kLoadRatio = 3.0;

// A wait bounded by progress: given the count of what has happened so far
// (answers, steps, samples), it says to go on until that count has not grown
// for the limit.
//   for (StallWatch watch; !done() && watch.moving(count());) poll();
class StallWatch {
public:
    explicit StallWatch(std::chrono::milliseconds limit = kStallLimit)
        : m_limit(limit), m_since(std::chrono::steady_clock::now())
    {
    }
    bool moving(long long count)
    {
        const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
        if (!m_seen || count != m_count) {
            m_seen = true;
            m_count = count;
            m_since = now;
        }
        return now - m_since < m_limit;
    }
    // How long the count has stood still.
    std::chrono::steady_clock::duration still() const { return std::chrono::steady_clock::now() - m_since; }

private:
    std::chrono::milliseconds m_limit;
    std::chrono::steady_clock::time_point m_since;
    long long m_count = 0;
    bool m_seen = false;
};

}  // namespace omktest
