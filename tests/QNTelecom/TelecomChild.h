#pragma once
// One configuration variant of the telecom layer per forked child: its own
// working folder (holding "config/config.ini") and HOME, since the INI
// readers read their file once per process. The child's report comes back
// over a pipe, its standard output in a file; the child is always reaped.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcessSupport.h"
#include "QNBase/QNConfigFile.h"
#include "QNBase/QNLogging.h"
#include "QNBase/QNNetworkUtility.h"
#include "TestSupport.h"

namespace telecomtest {

struct ChildResult {
    bool exitedCleanly = false;
    std::string report;  // empty when every check of the child held
    std::string out;     // the child's standard output
};

inline void writeFile(const std::string& path, const std::string& text)
{
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent);
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A temporary folder that goes with the object when the test passed.
struct Folder {
    std::string path = omktest::makeTempDir("telecom");
    ~Folder()
    {
        if (!::testing::Test::HasFailure()) {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    }
};

// A child started by startChild: its pid and the read end of its report pipe.
struct StartedChild {
    pid_t pid = -1;
    int report = -1;
    std::string dir;
};

// Starts body in a child inside dir; ini, when not null, becomes dir/config/config.ini.
inline StartedChild startChild(const std::string& dir, const char* ini, const std::function<std::string()>& body)
{
    StartedChild started;
    started.dir = dir;
    if (ini != nullptr) {
        writeFile(dir + "/config/config.ini", ini);
    }
    int fds[2];
    if (::pipe(fds) != 0) {
        return started;
    }
    std::cout.flush();
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::string report;
        const int out = ::open((dir + "/stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || ::dup2(out, 1) < 0 || ::chdir(dir.c_str()) != 0 || ::setenv("HOME", dir.c_str(), 1) != 0) {
            report = "child set-up failed";
        } else {
            ::unsetenv("QNDDS_HOME");
            try {
                report = body();
            } catch (...) {
                report = "exception";
            }
        }
        std::cout.flush();
        std::fflush(nullptr);
        size_t done = 0;
        while (done < report.size()) {
            const ssize_t n = ::write(fds[1], report.data() + done, report.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return started;
    }
    started.pid = pid;
    started.report = fds[0];
    return started;
}

// Reads the child's report to its end and reaps it.
inline ChildResult finishChild(const StartedChild& started)
{
    ChildResult result;
    if (started.pid < 0) {
        result.report = "child not started";
        return result;
    }
    char buf[4096];
    ssize_t n = 0;
    while ((n = ::read(started.report, buf, sizeof buf)) > 0) {
        result.report.append(buf, static_cast<size_t>(n));
    }
    ::close(started.report);
    int status = 0;
    result.exitedCleanly = childtest::reapWithin(started.pid, &status, std::chrono::seconds(60)) == started.pid &&
                           WIFEXITED(status) && WEXITSTATUS(status) == 0;
    result.out = readFile(started.dir + "/stdout.txt");
    return result;
}

// Runs body in a child inside dir; ini, when not null, becomes dir/config/config.ini.
inline ChildResult runInChild(const std::string& dir, const char* ini, const std::function<std::string()>& body)
{
    return finishChild(startChild(dir, ini, body));
}

// The records of one category, as "[SEVERITY] message".
class RecordCollector : public base::CLoggerListener {
public:
    explicit RecordCollector(const char* category) : m_category(category) { base::CLogger::addListener(this); }
    void write(const base::CLogContext& context, const std::string& message) override
    {
        if (context.category != nullptr && m_category == context.category) {
            records.push_back(std::string(base::severityToString(context.severity)) + " " + message);
        }
    }
    std::vector<std::string> records;

private:
    std::string m_category;
};

inline std::string join(const std::vector<std::string>& lines)
{
    std::string s;
    for (const std::string& l : lines) s += l + "|";
    return s;
}

template <class A>
std::string toText(const A& a)
{
    std::ostringstream s;
    s << a;
    return s.str();
}
inline std::string toText(const std::vector<std::string>& v) { return join(v); }

// The checks of a child: each failed one adds a line to the report.
struct Report {
    std::string text;
    template <class A, class B>
    void equal(const A& expected, const B& actual, const std::string& what)
    {
        if (!(expected == actual)) {
            text += what + ": expected " + toText(expected) + ", got " + toText(actual) + "\n";
        }
    }
    void that(bool ok, const std::string& what)
    {
        if (!ok) text += what + "\n";
    }
};

// The logger's own settings: every record up to DEBUG, nothing on the console.
const char kLogSection[] = "[Log]\nMaxLevel = 5\nToConsole = false\n";
// The same with the VERB records.
const char kVerboseLogSection[] = "[Log]\nMaxLevel = 6\nToConsole = false\n";

// An address of this host (127.0.0.1 in a namespace of loopback only).
inline std::string localAddress()
{
    std::vector<std::string> local;
    base::CNetworkUtility::localAddresses(local);
    return local.empty() ? std::string("127.0.0.1") : local.front();
}

// Runs body in a child of its own folder with ini; every check must hold.
inline void runChecks(const std::string& ini, const std::function<void(Report&)>& body, std::string* out = nullptr)
{
    Folder dir;
    const ChildResult child = runInChild(dir.path, ini.c_str(), [&body] {
        Report r;
        body(r);
        return r.text;
    });
    EXPECT_TRUE(child.exitedCleanly);
    EXPECT_EQ("", child.report);
    if (out != nullptr) *out = child.out;
}

}  // namespace telecomtest
