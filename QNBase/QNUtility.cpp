#include "QNUtility.h"

namespace base {

int64_t qnHash64(const uint8_t* x, size_t count)
{
    uint64_t h = 0xcbf29ce484222325ULL;
    for (size_t i = 0; i < count; ++i) {
        h ^= x[i];
        h *= 0x100000001b3ULL;
    }
    return static_cast<int64_t>(h);
}

}  // namespace base
