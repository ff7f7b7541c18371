#pragma once
// Process-wide helpers of the base library: assertions, formatting, clocks,
// ids, environment and error texts.
#include <cstdarg>
#include <cstdint>
#include <string>

namespace base {

// Wall-clock microseconds taken once while the library is loaded.
extern int64_t g_ullStartTime;

// The passing branch of every assertion; kept out of line so that the
// assertion expression has the same shape in every build.
void qnNoop();

[[noreturn]] void qnAssert(const char* assertion, const char* file, int line);
[[noreturn]] void qnAssertX(const char* where, const char* what, const char* file, int line);
[[noreturn]] void qnMessageFatal(const char* file, int line, const char* msg, ...)
    __attribute__((format(printf, 3, 4)));

std::string qnFormatString(const char* formatString, ...) __attribute__((format(printf, 1, 2)));
std::string qnFormatString(const char* formatString, va_list args)
    __attribute__((format(printf, 1, 0)));

int64_t qnGetCurrentMicroSeconds();
int64_t qnGetCurrentMilliSeconds();
int64_t qnGetCurrentClock();

int32_t qnGetCurrentProcessId();
int32_t qnGetCurrentThreadId();

void qnInstallExceptionFilter();

std::string qnGetEnvironmentValue(const char* name);
std::string qnErrorString(int errorCode);

void qnPrintf(const char* formatString, ...) __attribute__((format(printf, 1, 2)));

namespace details {
// Stops in an attached debugger (Windows); nothing on Linux.
void qnDebugBreak();
}  // namespace details

}  // namespace base

// The fatal functions are reached only when the condition failed.
#define QN_ASSERT(cond) \
    ((cond) ? ::base::qnNoop() : ::base::qnAssert(#cond, __FILE__, __LINE__))
#define QN_ASSERT_X(cond, where, what) \
    ((cond) ? ::base::qnNoop() : ::base::qnAssertX(where, what, __FILE__, __LINE__))

#define QN_UNUSED(x) (void)(x)

#define QN_DISABLE_COPY(Class)        \
    Class(const Class&) = delete;     \
    Class& operator=(const Class&) = delete;
