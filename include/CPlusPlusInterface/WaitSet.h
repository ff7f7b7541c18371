#ifndef QNDDS_CPP_WAITSET_H
#define QNDDS_CPP_WAITSET_H
// What code waiting on conditions includes: the condition classes. The C++
// interface has no wait set class of its own; a wait set is the core's.
#include "Condition.h"

#endif  // QNDDS_CPP_WAITSET_H
