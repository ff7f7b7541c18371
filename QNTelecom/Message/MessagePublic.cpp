#include "QNTelecom/Message/MessagePublic.h"

#include <iomanip>

namespace net {

const CInstanceHandle NULL_HANDLE;
const CInstanceHandle INVALID_HANDLE = [] {
    CInstanceHandle h;
    std::memset(h.val, 0xFF, sizeof h.val);
    return h;
}();

}  // namespace net

namespace base {

// "(00010203,04050607,08090a0b,0c0d0e,0f)"; the stream stays in hexadecimal.
std::ostream& operator<<(std::ostream& os, const net::CInstanceHandle& handle)
{
    const char fill = os.fill('0');
    os << "(" << std::hex;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 8 || i == 12 || i == 15) os << ",";
        os << std::setw(2) << static_cast<unsigned>(handle.val[i]);
    }
    os.fill(fill);
    return os << ")";
}

}  // namespace base
