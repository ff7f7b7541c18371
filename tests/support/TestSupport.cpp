/*
 * Polls predicates up to a deadline, makes uniquely named temporary folders, reads the network
 * flag from the environment and stages programs. A StagedProgram builds on makeTempDir(), leaves
 * m_program empty and sets m_error on failure, and removes its folder when destroyed.
 */
#include "TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

namespace omktest {

bool waitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout, std::chrono::microseconds poll) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!pred()) {
        // One last look after the deadline: pred may have come true while this thread was sleeping
        // or waiting for a core.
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
        // create_directory() returns false for a name already taken, so a clash just draws another
        // number and an existing folder is never handed out.
        if (std::filesystem::create_directory(p, ec)) return p.string();
    }
    return std::string();
}

bool inIsolatedNetwork() {
    const char* v = std::getenv("OMK_ISOLATED_NET");
    return v != nullptr && v[0] == '1';
}

StagedProgram::StagedProgram(const std::string& program, const std::vector<std::string>& libraries) {
    namespace fs = std::filesystem;
    m_dir = makeTempDir("staged");
    if (m_dir.empty()) {
        m_error = "no temporary folder";
        return;
    }
    std::error_code ec;
    fs::permissions(m_dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec, ec);
    // Libraries keep their file names as the loader asks for them (the soname
    // link's name), whatever file the link points at.
    std::vector<std::string> files = libraries;
    files.push_back(program);
    for (const std::string& f : files) {
        const fs::path to = fs::path(m_dir) / fs::path(f).filename();
        // Follows links to the real file, while the target keeps the link's name: libx.so.1
        // pointing to libx.so.1.2 is copied as libx.so.1.
        const fs::path from = fs::canonical(f, ec);
        if (ec || !fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec) || ec) {
            m_error = "cannot copy " + f + " to " + m_dir + ": " + ec.message();
            return;
        }
    }
    m_program = (fs::path(m_dir) / fs::path(program).filename()).string();
}

StagedProgram::~StagedProgram() {
    std::error_code ec;
    if (!m_dir.empty()) std::filesystem::remove_all(m_dir, ec);
}

}  // namespace omktest
