#pragma once
// The fence of the C interface: a C caller cannot catch, so an exception
// that reaches an exported function ends there as the function's failure
// value and one ERROR record naming the function. Each exported function is
// a function-try-block, so that records written in its body keep its name:
//   int omkX(...)
//   try {
//       ...
//   } catch (...) {
//       return omk::escaped(__func__, OMK_RETCODE_BAD_PARAMETER);
//   }
#include <cxxabi.h>

#include <exception>

namespace omk {

// Writes the record; never throws.
void reportEscaped(const char* function, const char* what) noexcept;

// Called in a catch-all handler: reports the exception being handled and
// gives failure. Thread cancellation passes on.
template <typename R>
R escaped(const char* function, R failure)
{
    try {
        throw;
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (const std::exception& e) {
        reportEscaped(function, e.what());
    } catch (...) {
        reportEscaped(function, "unknown exception");
    }
    return failure;
}

// For the functions without a result.
inline void escaped(const char* function)
{
    escaped(function, 0);
}

}  // namespace omk
