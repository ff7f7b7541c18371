#include "AubCommonLib/AubTaskMonitor.h"
