#include "QNTimestamp.h"

#include <ctime>

namespace base {

// The C run time's own secure forms, with the arguments in their order.
int qn_localtime_s(struct tm* res, const time_t* timep)
{
    return localtime_s(res, timep);
}

int qn_gmtime_s(struct tm* res, const time_t* timep)
{
    return gmtime_s(res, timep);
}

}  // namespace base
