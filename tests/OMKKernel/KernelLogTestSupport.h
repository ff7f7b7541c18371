#pragma once
// Files, temporary folders and forked children for the kernel log tests.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "ChildProcessSupport.h"
#include "TestSupport.h"
#include "OMKKernel/logging/Appender.h"

namespace kerneltest {

typedef OMKRollingFileAppender<omklog::TxtFormatter> FileAppender;
typedef OMKConsoleAppender<omklog::TxtFormatter> ConsoleAppender;

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A fresh folder, removed with everything in it.
struct TempDir {
    explicit TempDir(const std::string& tag) : path(omktest::makeTempDir(tag)) {}
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

// Runs body in a forked child (a fresh kernel log) and gives its exit code,
// -1 when it did not end normally. The child reports failures on stderr.
inline int inChild(const std::function<int()>& body)
{
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        int rc = 1;
        try {
            rc = body();
        } catch (...) {
        }
        std::fflush(nullptr);
        _exit(rc);
    }
    int status = 0;
    if (pid < 0 || childtest::reapWithin(pid, &status) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

}  // namespace kerneltest

// For bodies run by inChild: print the failed condition and fail the child.
#define CHILD_CHECK(cond)                                                         \
    do {                                                                          \
        if (!(cond)) {                                                            \
            std::fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #cond); \
            return 1;                                                             \
        }                                                                         \
    } while (0)
