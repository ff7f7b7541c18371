#pragma once
// Child processes of the Java binding's tests: a program in a folder with its
// output on a pipe, read up to a bounded deadline and always reaped. A JVM
// or mono child gets the sanitizer runtime of a sanitized binding preloaded.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "DiscoveryDomains.h"
#include "ExamplePair.h"

namespace javatest {

using examplepair::Clock;

// A peer process with its output on a pipe; always reaped.
struct Peer {
    pid_t pid = -1;
    int out = -1;
    std::string text;

    int in = -1;  // the child's input when piped; closing it ends that input

    // The JVM and mono load a sanitized binding: the sanitizer runtime goes first.
    static bool preloaded(const std::string& exe)
    {
#ifdef MONO_EXE
        if (exe == MONO_EXE) {
            return true;
        }
#endif
        return exe == JAVA_EXE;
    }

    explicit Peer(const std::vector<std::string>& argv, const std::string& dir = ".", bool pipedInput = false)
    {
        int fds[2];
        int inFds[2] = {-1, -1};
        if (pipe2(fds, O_CLOEXEC) != 0 || (pipedInput && pipe2(inFds, O_CLOEXEC) != 0)) {
            return;
        }
        int devnull = pipedInput ? inFds[0] : open("/dev/null", O_RDONLY | O_CLOEXEC);
        pid = fork();
        if (pid == 0) {
            dup2(devnull, 0);
            dup2(fds[1], 1);
            dup2(fds[1], 2);
            if (chdir(dir.c_str()) != 0) {
                _exit(127);
            }
            // The JVM handles SIGSEGV itself and keeps what it maps; a
            // sanitized binding needs its runtime loaded before the JVM.
            setenv("ASAN_OPTIONS", "detect_leaks=0:handle_segv=0:allow_user_segv_handler=1", 1);
            if (preloaded(argv[0]) && JAVA_SANITIZER_PRELOAD[0] != '\0') {
                setenv("LD_PRELOAD", JAVA_SANITIZER_PRELOAD, 1);
            }
            std::vector<char*> args;
            for (const std::string& a : argv) {
                args.push_back(const_cast<char*>(a.c_str()));
            }
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
        close(devnull);
        close(fds[1]);
        out = fds[0];
        in = inFds[1];
    }

    void closeInput()
    {
        if (in >= 0) {
            close(in);
            in = -1;
        }
    }

    bool waitFor(const std::string& line, std::chrono::seconds limit = std::chrono::seconds(60))
    {
        return examplepair::readUntil(out, text, Clock::now() + limit,
                                      [&] { return text.find(line) != std::string::npos; });
    }

    // The exit status (-1000 when it had to be killed), with all it printed.
    int finish(std::chrono::seconds limit = std::chrono::seconds(120))
    {
        examplepair::readUntil(out, text, Clock::now() + limit, [] { return false; });
        closeInput();
        const int status = examplepair::reap(pid, std::chrono::seconds(10));
        close(out);
        pid = -1;
        return status;
    }

    ~Peer()
    {
        closeInput();
        if (pid > 0) {
            kill(pid, SIGKILL);
            examplepair::reap(pid, std::chrono::seconds(10));
            close(out);
        }
    }
};

// A domain as a peer's argument.
inline std::string domain(omktest::DiscoveryDomain d)
{
    return std::to_string(static_cast<unsigned>(d));
}

// The peer ended well and said so: "OK <role>".
inline void expectOk(Peer& p, const std::string& role)
{
    const int status = p.finish();
    EXPECT_EQ(0, status) << p.text;
    EXPECT_NE(std::string::npos, p.text.find("OK " + role)) << p.text;
}

}  // namespace javatest
