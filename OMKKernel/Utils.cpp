/*
 * Converts bytes to and from hexadecimal text and builds strings from C text that may be null. The
 * functions keep no state, and the caller provides the output buffers.
 */
#include "Utils.h"

namespace utils {

void hexToString(const unsigned char* data, uint32_t length, char* output)
{
    static const char digits[] = "0123456789abcdef";
    for (uint32_t i = 0; i < length; ++i) {
        // For i = 0, the byte 0xA7 puts 'a' at output[0] and '7' at output[1].
        output[2 * i] = digits[data[i] >> 4];
        output[2 * i + 1] = digits[data[i] & 0x0F];
    }
    output[2 * length] = '\0';
}

bool unicodeToHex(const char* text, unsigned char* output)
{
    if (text == nullptr)
        return false;
    for (int i = 0; i < 32; ++i) {
        const char c = text[i];
        int value;
        if (c >= '0' && c <= '9')
            value = c - '0';
        else if (c >= 'a' && c <= 'f')
            value = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            value = c - 'A' + 10;
        else
            return false;  // the terminating zero of a shorter text too
        unsigned char& byte = output[i / 2];
        // The high digit assigns the whole byte, clearing old content, and the low digit is then
        // merged in: "3f" gives 0x30, then 0x3F.
        if (i % 2 == 0)
            byte = static_cast<unsigned char>(value << 4);
        else
            byte = static_cast<unsigned char>(byte | value);
    }
    // Characters after the 32nd are not read.
    return true;
}

std::string safeConvert(const char* text, uint32_t length, const char* fallback)
{
    if (text == nullptr)
        return fallback != nullptr ? std::string(fallback) : std::string();
    if (length == 0xFFFFFFFFu)
        return std::string(text);
    return std::string(text, length);
}

}  // namespace utils
