#ifndef DDSXRCECommon_H_
#define DDSXRCECommon_H_
/* Test stand-in of the DDS-XRCE client runtime that qnddsgen's XRCE-C output
 * compiles against: fixed-width integers, bool and size_t. */
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#endif
