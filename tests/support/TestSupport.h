#pragma once
// Small helpers shared by the tests.
#include <chrono>
#include <functional>
#include <string>

namespace omktest {

// Polls pred on the monotonic clock until it holds or the deadline passes.
// Returns the final value of pred. Bounded by construction.
bool waitUntil(const std::function<bool()>& pred,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

// A fresh empty directory under the system temp folder, removed by the caller.
std::string makeTempDir(const std::string& tag);

// True when the process runs in the loopback-only namespace `make test` sets up.
bool inIsolatedNetwork();

}  // namespace omktest
