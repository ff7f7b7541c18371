// Calls cs_set_real_time with the current time plus one hour, as the
// real-time test runs it under an unprivileged user.
#include "ClockService/src/cs_clock_define_private.h"

int main()
{
    timespec t;
    cs_get_real_time(&t);
    t.tv_sec += 3600;
    cs_set_real_time(&t);
    return 0;
}
