#include "CGuard.h"

#include "QNBase/QNLogging.h"

namespace omk {

void reportEscaped(const char* function, const char* what) noexcept
{
    try {
        QN_LOG_CAT(base::ERRR, "OMKKernel") << function << "异常退出: " << what;
    } catch (...) {
        // Out of memory even for the record: the failure value still stands.
    }
}

}  // namespace omk
