#pragma once
// Text helpers of the model runtime.
#include <cstdint>
#include <string>

namespace utils {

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

}  // namespace utils
