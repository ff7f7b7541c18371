#pragma once
// A send held inside a test's wrapped QNNetSend: its bytes before the hold,
// and a bounded wait for a release flag. The flag is read relaxed, so that
// nothing orders what other threads did meanwhile before the send's reads:
// ThreadSanitizer sees them as the overlap they would be.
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

// Until letGo is set, at most 10 s.
inline void WaitForRelease(const std::atomic<bool>& letGo)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!letGo.load(std::memory_order_relaxed) && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

// Waits for the release; the bytes as they were before.
inline std::vector<char> HoldSend(const QNNetBuf* buffers, QN_UINT32 count, const std::atomic<bool>& letGo)
{
    std::vector<char> before = GatheredBytes(buffers, count);
    WaitForRelease(letGo);
    return before;
}

}  // namespace omktest
