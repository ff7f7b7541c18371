#include "AubCommonLib/AubTaskControl.h"
