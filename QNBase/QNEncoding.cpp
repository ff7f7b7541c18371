#include "QNEncoding.h"

namespace base {

namespace details {

const char* getCodecName(Charset charset)
{
    switch (charset) {
    case UTF8:
        return "UTF-8";
    case GB2312:
        return "GB2312";
    default:
        return "";
    }
}

}  // namespace details

}  // namespace base
