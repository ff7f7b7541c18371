#pragma once
// Text helpers of the model runtime.
#include <cxxabi.h>

#include <atomic>
#include <cstdint>
#include <exception>
#include <string>

#include "OMKKernel/OMKKernel.h"
#include "QNBase/QNElapsedTimer.h"
#include "QNBase/QNMutex.h"
#include "QNBase/QNWaitCondition.h"

namespace utils {

// Two lower-case hexadecimal digits per byte, high half first, then a
// terminating zero: output holds 2 * length + 1 characters.
void hexToString(const unsigned char* data, uint32_t length, char* output);
// Exactly 32 hexadecimal digits (either case) into 16 bytes; false at the
// first character that is not one, with the bytes converted so far kept.
bool unicodeToHex(const char* text, unsigned char* output);

// Runs fn where the kernel calls model code: an exception stops there and
// its text goes to error (false). Thread cancellation passes through.
template <typename F>
bool callGuarded(F&& fn, std::string& error)
{
    try {
        fn();
        return true;
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "非标准异常";
    }
    return false;
}

// The text, or the fallback for a null text.
inline const char* safeConvert(const char* text, const char* fallback)
{
    return text != nullptr ? text : fallback;
}

// A length of 0xFFFFFFFF takes the whole zero-terminated text; any other
// takes exactly that many bytes. A null fallback counts as empty.
std::string safeConvert(const char* text, uint32_t length, const char* fallback);

// The widths of an untyped value: 1, 2, 4 or 8 bytes.
inline bool isValidTypeSize(uint32_t size)
{
    return size != 0 && size <= 8 && (size & (size - 1)) == 0;
}

// The wait of the managers, run with the locker held: the predicate gives
// OMK_RETCODE_NO_DATA while there is nothing yet. A wait time of 0 returns
// at once, a negative one waits without limit, a positive one gives
// OMK_RETCODE_TIMEOUT once it has passed; a cleared running flag gives
// OMK_RETCODE_ERROR. Whoever clears the flag takes the lock before waking,
// so that a waiter between its check and its wait cannot miss it.
template <typename Predicate>
_OMKReturnCode commonWait(base::CMutexLocker& locker, base::CWaitCondition& cond, const std::atomic<bool>& running,
                          int64_t waitMs, Predicate&& predicate)
{
    _OMKReturnCode rc = predicate();
    if (rc != OMK_RETCODE_NO_DATA || waitMs == 0) return rc;
    const base::CElapsedTimer timer;
    for (;;) {
        if (!running.load()) return OMK_RETCODE_ERROR;
        if (waitMs < 0) {
            cond.wait(locker);
        } else {
            const int64_t rest = waitMs - timer.elapsed();
            if (rest <= 0 || !cond.wait(locker, static_cast<unsigned long>(rest))) return OMK_RETCODE_TIMEOUT;
        }
        rc = predicate();
        if (rc != OMK_RETCODE_NO_DATA) return rc;
    }
}

}  // namespace utils
