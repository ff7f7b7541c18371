#pragma once
// A point in time as microseconds since the Unix epoch, with its text form.
#include <cstdint>
#include <ctime>
#include <string>

#include "QNBase/QNElapsedTimer.h"

namespace base {

int qn_localtime_s(struct tm* res, const time_t* timep);
int qn_gmtime_s(struct tm* res, const time_t* timep);

class CTimestamp {
public:
    CTimestamp(int64_t _microSecondsSinceEpoch = invalidValue())
        : macroSecondsSinceEpoch(_microSecondsSinceEpoch)
    {
    }

    // Wall-clock now: record times are printed and sent.
    static CTimestamp now();
    static CTimestamp invalid() { return CTimestamp(invalidValue()); }

    operator int64_t() const { return macroSecondsSinceEpoch; }
    CTimestamp& operator=(int64_t us)
    {
        macroSecondsSinceEpoch = us;
        return *this;
    }
    CTimestamp& operator+=(int64_t us)
    {
        macroSecondsSinceEpoch += us;
        return *this;
    }
    bool valid() const { return macroSecondsSinceEpoch != invalidValue(); }

    std::string toString(bool showMilliseconds, bool showMicroseconds, bool utc) const;

private:
    static constexpr int64_t invalidValue() { return INT64_MIN; }

    int64_t macroSecondsSinceEpoch;
};

}  // namespace base
