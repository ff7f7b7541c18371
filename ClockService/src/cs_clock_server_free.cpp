// The free-running engine is the shared cycle without publishing.
#include "ClockService/src/cs_clock_server_free.h"
