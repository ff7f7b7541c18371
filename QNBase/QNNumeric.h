#pragma once
// IEEE 754 classification and special values; part of the exported interface.

#define QN_NUMERIC_API __attribute__((visibility("default")))

namespace base {

QN_NUMERIC_API bool qnIsInf(double d);
QN_NUMERIC_API bool qnIsInf(float f);
QN_NUMERIC_API bool qnIsNaN(double d);
QN_NUMERIC_API bool qnIsNaN(float f);
QN_NUMERIC_API bool qnIsFinite(double d);
QN_NUMERIC_API bool qnIsFinite(float f);
QN_NUMERIC_API double qnInf();
QN_NUMERIC_API double qnQNaN();
QN_NUMERIC_API double qnSNaN();

}  // namespace base
