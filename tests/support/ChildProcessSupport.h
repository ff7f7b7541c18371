#pragma once
// Bounded reaping of forked test children.
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <chrono>

#include "TestSupport.h"

namespace childtest {

// waitpid with a deadline: the child's pid once it has ended, or -1 after
// killing and reaping a child that did not end in time.
inline pid_t reapWithin(pid_t pid, int* status, std::chrono::milliseconds timeout = std::chrono::seconds(30))
{
    pid_t got = 0;
    omktest::waitUntil(
        [&] {
            got = waitpid(pid, status, WNOHANG);
            return got != 0;
        },
        timeout);
    if (got == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, status, 0);
        return -1;
    }
    return got;
}

}  // namespace childtest
