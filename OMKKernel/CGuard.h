#pragma once
// The fence of the C interface: a C caller cannot catch, so an exception
// that reaches an exported function ends there as the function's failure
// value and one ERROR record naming the function.
#include <cxxabi.h>

#include <exception>
#include <utility>

namespace omk {

// Writes the record; never throws.
void reportEscaped(const char* function, const char* what) noexcept;

// body's result, or failure when body threw. Thread cancellation passes.
//   return omk::guarded<int>(__func__, OMK_RETCODE_BAD_PARAMETER, [&]() -> int { ... });
template <typename R, typename F>
R guarded(const char* function, R failure, F&& body)
{
    try {
        return std::forward<F>(body)();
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
template <typename F>
void guarded(const char* function, F&& body)
{
    guarded<int>(function, 0, [&]() {
        std::forward<F>(body)();
        return 0;
    });
}

}  // namespace omk
