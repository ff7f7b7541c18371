/*
 * Holds the platform-independent half of the helpers: fatal messages, string formatting and the
 * clocks derived from the microsecond clock. Both assertion functions end in the fatal one, which
 * formats, prints and flushes before it stops a debugger and aborts. The start time is stored
 * during static initialisation and is the origin of the process clock.
 */
#include "QNGlobal.h"

#include <cstdio>
#include <cstdlib>

namespace base {

int64_t g_ullStartTime = 0;

namespace {
// Set before the library's other static objects, which may read the clock.
struct StartTimeInit {
    StartTimeInit() { g_ullStartTime = qnGetCurrentMicroSeconds(); }
};
__attribute__((init_priority(101))) StartTimeInit s_startTimeInit;
}  // namespace

void qnNoop() {}

void qnMessageFatal(const char* file, int line, const char* msg, ...)
{
    va_list args;
    va_start(args, msg);
    const std::string text = qnFormatString(msg, args);
    va_end(args);
    std::fprintf(stderr, "%s(%d): %s\n", file ? file : "", line, text.c_str());
    std::fflush(stderr);
    details::qnDebugBreak();
    std::abort();
}

void qnAssert(const char* assertion, const char* file, int line)
{
    qnMessageFatal(file, line, "Assertion failed: \"%s\"", assertion ? assertion : "");
}

void qnAssertX(const char* where, const char* what, const char* file, int line)
{
    qnMessageFatal(file, line, "Assertion failure in %s: \"%s\"", where ? where : "",
                   what ? what : "");
}

std::string qnFormatString(const char* formatString, va_list args)
{
    std::string result;
    if (formatString == nullptr)
        return result;
    // Each vsnprintf pass uses up its list, so both work on copies and the caller's list stays at
    // its start.
    va_list measure;
    va_copy(measure, args);
    const int needed = std::vsnprintf(nullptr, 0, formatString, measure);
    va_end(measure);
    if (needed < 0)
        return result;
    const size_t n = static_cast<size_t>(needed) + 1;
    result.resize(n);
    va_list fill;
    va_copy(fill, args);
    const int written = std::vsnprintf(&result[0], n, formatString, fill);
    va_end(fill);
    // A failing second pass must not leave the zero-filled buffer behind.
    if (written < 0) {
        result.clear();
        return result;
    }
    // Drops the terminator that the buffer had room for: "abc" needs 3, n is 4, and the result
    // shrinks to 3.
    result.resize(static_cast<size_t>(written) < n ? static_cast<size_t>(written) : n - 1);
    return result;
}

std::string qnFormatString(const char* formatString, ...)
{
    va_list args;
    va_start(args, formatString);
    std::string result = qnFormatString(formatString, args);
    va_end(args);
    return result;
}

int64_t qnGetCurrentMilliSeconds()
{
    return qnGetCurrentMicroSeconds() / 1000;
}

int64_t qnGetCurrentClock()
{
    // Milliseconds since load, taken from wall time, so a change of the system clock shifts it.
    return (qnGetCurrentMicroSeconds() - g_ullStartTime) / 1000;
}

}  // namespace base
