#include "QNTimestamp.h"

#include <cstring>

#include "QNGlobal.h"
#include "linux/std_lib_ext1.h"

namespace base {

CTimestamp CTimestamp::now()
{
    return CTimestamp(qnGetCurrentMicroSeconds());
}

std::string CTimestamp::toString(bool showMilliseconds, bool showMicroseconds, bool utc) const
{
    int64_t seconds = macroSecondsSinceEpoch / 1000000;
    int64_t rest = macroSecondsSinceEpoch % 1000000;
    // Before the epoch, borrow a second so the fraction stays positive and
    // the text names the instant.
    if (rest < 0) {
        rest += 1000000;
        --seconds;
    }
    struct tm t;
    std::memset(&t, 0, sizeof(t));
    const time_t secs = static_cast<time_t>(seconds);
    if (utc)
        qn_gmtime_s(&t, &secs);
    else
        qn_localtime_s(&t, &secs);
    const long long year = static_cast<long long>(t.tm_year) + 1900;
    const int month = t.tm_mon + 1;
    const int ms = static_cast<int>(rest / 1000);
    const int us = static_cast<int>(rest % 1000);
    if (year < 0 || year > 9999) {
        // Would not fit the fixed buffer.
        if (showMicroseconds)
            return qnFormatString("%04lld-%02d-%02d %02d:%02d:%02d.%03d.%03d", year, month,
                                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, ms, us);
        if (showMilliseconds)
            return qnFormatString("%04lld-%02d-%02d %02d:%02d:%02d.%03d", year, month, t.tm_mday,
                                  t.tm_hour, t.tm_min, t.tm_sec, ms);
        return qnFormatString("%04lld-%02d-%02d %02d:%02d:%02d", year, month, t.tm_mday,
                              t.tm_hour, t.tm_min, t.tm_sec);
    }
    char buffer[28];
    const int y = static_cast<int>(year);
    if (showMicroseconds)
        qn_sprintf_s(buffer, "%04d-%02d-%02d %02d:%02d:%02d.%03d.%03d", y, month, t.tm_mday,
                     t.tm_hour, t.tm_min, t.tm_sec, ms, us);
    else if (showMilliseconds)
        qn_sprintf_s(buffer, "%04d-%02d-%02d %02d:%02d:%02d.%03d", y, month, t.tm_mday, t.tm_hour,
                     t.tm_min, t.tm_sec, ms);
    else
        qn_sprintf_s(buffer, "%04d-%02d-%02d %02d:%02d:%02d", y, month, t.tm_mday, t.tm_hour,
                     t.tm_min, t.tm_sec);
    return std::string(buffer);
}

}  // namespace base
