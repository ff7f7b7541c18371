/*
 * Forks and runs one program with its output sent to two files in the given folder, waits for it
 * up to the timeout, and reads both files back into a ProgramRun. Runs that share a folder
 * overwrite each other's output, so each needs its own.
 */
#pragma once
// Runs a test program in a folder of its own, its output in files there.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "ChildProcessSupport.h"
#include "KernelLogTestSupport.h"

namespace kerneltest {

struct ProgramRun {
    int exitCode = -1;  // -1: did not end normally in time
    std::string out;
    std::string err;
};

// env: variables set for the program, as name and value.
inline ProgramRun runProgram(const std::string& exe, const std::string& folder,
                             const std::vector<std::string>& args = {},
                             std::chrono::milliseconds timeout = std::chrono::seconds(60),
                             const std::vector<std::pair<std::string, std::string>>& env = {})
{
    const std::string outPath = folder + "/stdout.txt";
    const std::string errPath = folder + "/stderr.txt";
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The output files are opened before chdir, so a relative folder still resolves from the
        // caller's directory. 126 reports a failed setup, 127 a failed execv.
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || chdir(folder.c_str()) != 0)
            _exit(126);
        for (const auto& e : env)
            setenv(e.first.c_str(), e.second.c_str(), 1);
        // A relative exe is looked up from folder, since chdir has already happened.
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    ProgramRun run;
    int status = 0;
    // A program killed by a signal or out of time keeps -1.
    if (pid > 0 && childtest::reapWithin(pid, &status, timeout) == pid && WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    run.out = readFile(outPath);
    run.err = readFile(errPath);
    return run;
}

}  // namespace kerneltest
