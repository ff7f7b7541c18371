#ifndef QNDDS_CPP_WRAPPER_H
#define QNDDS_CPP_WRAPPER_H
// The DDS C++ interface in one include, for applications and generated code.
#include "TypeCodeFactory.h"

#endif  // QNDDS_CPP_WRAPPER_H
