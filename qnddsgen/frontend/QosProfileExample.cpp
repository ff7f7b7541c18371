#include "QosProfileExample.h"

// Replaced by the C example work; until then no profile file is written.
bool writeQosProfileFile() { return true; }
