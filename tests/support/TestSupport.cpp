#include "TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

namespace omktest {

bool waitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout, std::chrono::microseconds poll) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= deadline) return pred();
        std::this_thread::yield();
        std::this_thread::sleep_for(poll);  // polling interval, not synchronisation
    }
    return true;
}

std::string makeTempDir(const std::string& tag) {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (int i = 0; i < 100; ++i) {
        auto p = base / ("omk_" + tag + "_" + std::to_string(rd()));
        std::error_code ec;
        if (std::filesystem::create_directory(p, ec)) return p.string();
    }
    return std::string();
}

bool inIsolatedNetwork() {
    const char* v = std::getenv("OMK_ISOLATED_NET");
    return v != nullptr && v[0] == '1';
}

}  // namespace omktest
