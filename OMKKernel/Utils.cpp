#include "Utils.h"

namespace utils {

std::string safeConvert(const char* text, uint32_t length, const char* fallback)
{
    if (text == nullptr)
        return fallback != nullptr ? std::string(fallback) : std::string();
    if (length == 0xFFFFFFFFu)
        return std::string(text);
    return std::string(text, length);
}

}  // namespace utils
