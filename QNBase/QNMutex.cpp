#include "QNMutex.h"

#include "QNGlobal.h"

#include <cstdio>

namespace base {

namespace details {

void reportError(int code, const char* where, const char* what)
{
    if (code == 0)
        return;
    std::fprintf(stderr, "%s: %s failure: %s\n", where, what, qnErrorString(code).c_str());
}

}  // namespace details

}  // namespace base
