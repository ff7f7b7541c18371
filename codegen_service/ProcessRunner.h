#pragma once
// Runs an outside generation tool directly (argument vector, no command
// interpreter, no PATH search) and collects what it writes. Windows: the
// vector is quoted into one command line by the rules CommandLineToArgvW
// and the C run time read it back with.
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

struct RunOutcome {
    enum State {
        NotStarted,  // pipes or the process could not be created; `error` says why
        TimedOut,    // killed with its process group (Windows: job) when the time-out passed
        Exited,      // ended by itself; `status` is its exit code, or 128 + signal
    };
    State state = NotStarted;
    int status = 0;
    std::string error;

    bool succeeded() const { return state == Exited && status == 0; }
};

// Kept per run, for standard output and standard error together; the rest is
// read and dropped.
const std::size_t kDefaultOutputLimit = 1u << 20;

// Starts `program` (an absolute path) with `args` as argv[1..], standard input
// /dev/null and the service's environment and working folder. Both outputs
// are drained at once; when both have ended, all standard output and then all
// standard error are appended to `output`, which is never cleared. The child
// runs in its own process group, which is killed when `timeout` passes; the
// child is always reaped.
// Windows: the texts are in the ANSI code page; the child gets no console
// window, runs in a job object of its own (ended on time-out, with what it
// started) and inherits only its three standard handles; what it writes is
// taken in the ANSI code page and appended as UTF-8.
RunOutcome runCommand(const std::string& program, const std::vector<std::string>& args, std::string& output,
                      std::chrono::milliseconds timeout, std::size_t outputLimit = kDefaultOutputLimit);

#ifdef _WIN32
// One argument as CommandLineToArgvW reads it back: unquoted when it holds no
// blank, tab, line break or quote and is not empty; otherwise in quotes, with
// each quote escaped and the backslashes before a quote (or the closing one)
// doubled.
std::wstring quoteArgument(const std::wstring& arg);

// The command line of `program` (quoted whole: the first word is read up to
// the next quote) and `args`.
std::wstring commandLine(const std::wstring& program, const std::vector<std::wstring>& args);
#endif

// Text of an outcome for logs and error answers.
std::string describeOutcome(const RunOutcome& outcome);
