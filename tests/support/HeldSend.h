#pragma once
// One send held inside a test's wrapped QNNetSend until the test lets it go,
// and whether its bytes changed meanwhile. The release flag is read relaxed,
// so that nothing orders what other threads did meanwhile before the send's
// reads: ThreadSanitizer sees them as the overlap they would be.
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "QNNetwork.h"

namespace omktest {

inline std::vector<char> GatheredBytes(const QNNetBuf* buffers, QN_UINT32 count)
{
    std::vector<char> all;
    for (QN_UINT32 i = 0; i < count; ++i) all.insert(all.end(), buffers[i].content, buffers[i].content + buffers[i].length);
    return all;
}

struct HeldSend {
    std::atomic<bool> claimed{false};
    std::atomic<int> held{0};     // set once its bytes are noted
    std::atomic<bool> letGo{false};
    std::atomic<int> done{0};     // set once it was sent
    std::atomic<bool> changed{false};

    void reset()
    {
        claimed = false;
        held = 0;
        letGo = false;
        done = 0;
        changed = false;
    }
    // True for the first send that asks: that one is to be held.
    bool claim() { return !claimed.exchange(true); }
    // Notes the bytes, waits for letGo (at most 10 s), then sends.
    template <class Send>
    QNNetECode hold(const QNNetBuf* buffers, QN_UINT32 count, Send send)
    {
        const std::vector<char> before = GatheredBytes(buffers, count);
        ++held;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!letGo.load(std::memory_order_relaxed) && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        const QNNetECode r = send();
        changed = GatheredBytes(buffers, count) != before;
        ++done;
        return r;
    }
    void release() { letGo.store(true, std::memory_order_relaxed); }
};

}  // namespace omktest
