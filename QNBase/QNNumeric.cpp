#include "QNNumeric.h"

#include <cmath>
#include <limits>

namespace base {

namespace numeric_std_wrapper {
// Kept apart so the classification macros of <math.h> cannot interfere.
template <typename T> bool isinf(T v) { return std::isinf(v); }
template <typename T> bool isnan(T v) { return std::isnan(v); }
template <typename T> bool isfinite(T v) { return std::isfinite(v); }
}  // namespace numeric_std_wrapper

namespace {
bool qn_is_inf(double d) { return numeric_std_wrapper::isinf(d); }
bool qn_is_inf(float f) { return numeric_std_wrapper::isinf(f); }
bool qn_is_nan(double d) { return numeric_std_wrapper::isnan(d); }
bool qn_is_nan(float f) { return numeric_std_wrapper::isnan(f); }
bool qn_is_finite(double d) { return numeric_std_wrapper::isfinite(d); }
bool qn_is_finite(float f) { return numeric_std_wrapper::isfinite(f); }
double qn_inf() { return std::numeric_limits<double>::infinity(); }
double qn_qnan() { return std::numeric_limits<double>::quiet_NaN(); }
double qn_snan() { return std::numeric_limits<double>::signaling_NaN(); }
}  // namespace

bool qnIsInf(double d) { return qn_is_inf(d); }
bool qnIsInf(float f) { return qn_is_inf(f); }
bool qnIsNaN(double d) { return qn_is_nan(d); }
bool qnIsNaN(float f) { return qn_is_nan(f); }
bool qnIsFinite(double d) { return qn_is_finite(d); }
bool qnIsFinite(float f) { return qn_is_finite(f); }
double qnInf() { return qn_inf(); }
double qnQNaN() { return qn_qnan(); }
double qnSNaN() { return qn_snan(); }

}  // namespace base
