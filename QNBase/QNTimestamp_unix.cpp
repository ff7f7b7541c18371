#include "QNTimestamp.h"

#include <cerrno>
#include <ctime>

namespace base {

int qn_localtime_s(struct tm* res, const time_t* timep)
{
    return localtime_r(timep, res) ? 0 : errno;
}

int qn_gmtime_s(struct tm* res, const time_t* timep)
{
    return gmtime_r(timep, res) ? 0 : errno;
}

}  // namespace base
