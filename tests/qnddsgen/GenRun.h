#pragma once
// Runs a program as a child process in a chosen folder and collects its
// standard output; the child is always reaped.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace gentest {

struct RunResult
{
    int status = -1000;  // exit status, or -1000 when killed or not started
    std::string out;
};

inline RunResult runProgram(const std::string& exe, const std::vector<std::string>& args,
                            const std::string& cwd = std::string(),
                            std::chrono::milliseconds limit = std::chrono::seconds(60))
{
    RunResult r;
    int fds[2];
    if (pipe(fds) != 0)
        return r;
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return r;
    }
    if (pid == 0) {
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0)
            _exit(127);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(exe.c_str()));
        for (auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    close(fds[1]);
    auto deadline = std::chrono::steady_clock::now() + limit;
    bool killed = false;
    char buf[4096];
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            kill(pid, SIGKILL);
            killed = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        int n = poll(&p, 1, static_cast<int>(left.count()));
        if (n <= 0)
            continue;
        ssize_t got = read(fds[0], buf, sizeof buf);
        if (got <= 0)
            break;
        r.out.append(buf, static_cast<std::size_t>(got));
    }
    close(fds[0]);
    int st = 0;
    waitpid(pid, &st, 0);
    if (!killed && WIFEXITED(st))
        r.status = WEXITSTATUS(st);
    return r;
}

// The whole file, byte for byte; empty when it cannot be read.
inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces every `from` in the file by `to`; false when there is none.
inline bool edit(const std::string& path, const std::string& from, const std::string& to)
{
    std::string text = readFile(path);
    bool found = false;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
        found = true;
    }
    std::ofstream(path, std::ios::binary) << text;
    return found;
}

inline RunResult runGen(const std::vector<std::string>& args, const std::string& cwd = std::string())
{
    return runProgram(QNDDSGEN_EXE, args, cwd);
}

}  // namespace gentest
