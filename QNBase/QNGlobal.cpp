#include "QNGlobal.h"

#include <cstdio>

namespace base {

void qnNoop() {}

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
    return (qnGetCurrentMicroSeconds() - g_ullStartTime) / 1000;
}

}  // namespace base
