/*
 * Implements the platform half of the helpers with Linux system calls and the C library.
 */
#include "QNGlobal.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/syscall.h>
#include <unistd.h>

namespace base {

int64_t qnGetCurrentMicroSeconds()
{
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    // Seconds and nanoseconds join as microseconds: 2 s and 5999 ns give 2000005, the rest being
    // cut off.
    return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

namespace details {

void qnDebugBreak() {}

}  // namespace details

int32_t qnGetCurrentProcessId()
{
    return static_cast<int32_t>(syscall(SYS_getpid));
}

int32_t qnGetCurrentThreadId()
{
    return static_cast<int32_t>(syscall(SYS_gettid));
}

void qnInstallExceptionFilter() {}

std::string qnGetEnvironmentValue(const char* name)
{
    if (name == nullptr || *name == '\0')
        return std::string();
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string qnErrorString(int errorCode)
{
    // -1 stands for the calling thread's current errno, so it has to be read before another call
    // changes it.
    if (errorCode == -1)
        errorCode = errno;
    char buffer[4096];
    buffer[0] = '\0';
    // This form of strerror_r returns the text, which may be a static string and not the buffer.
    const char* text = strerror_r(errorCode, buffer, sizeof(buffer));
    if (text == nullptr)
        return "strerror_r error";
    return text;
}

void qnPrintf(const char* formatString, ...)
{
    if (formatString == nullptr)
        return;
    va_list args;
    va_start(args, formatString);
    std::vprintf(formatString, args);
    va_end(args);
}

}  // namespace base
