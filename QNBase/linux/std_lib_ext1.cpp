/*
 * Offers bounded string and memory helpers that check their arguments before they write. Where the
 * destination is usable, a failed copy or append leaves it empty, or zero-filled for the memory
 * copy, rather than half written. The string limits are found with memchr over the permitted
 * length, so an oversized source or an unterminated buffer is not read past it.
 */
#include "std_lib_ext1.h"

#include <cstdint>
#include <cstring>

// The message strings are part of the asserted condition so that the
// C library's report names the broken contract.
#define QN_CRT_FAIL(message) assert(false && message)

namespace base {

int qn_strcpy_s(char* dest, size_t size, const char* src)
{
    assert(dest != nullptr && size > 0);
    if (dest == nullptr || size == 0)
        return -1;
    if (src == nullptr) {
        dest[0] = '\0';
        QN_CRT_FAIL("Source's buffer invalidate");
        return -1;
    }
    // The terminator has to lie within the first size bytes: for size 4, abc fits and abcd fails.
    const void* end = std::memchr(src, '\0', size);
    if (end == nullptr) {
        dest[0] = '\0';
        QN_CRT_FAIL("Destination's buffer is too small");
        return -1;
    }
    std::memcpy(dest, src, static_cast<const char*>(end) - src + 1);
    return 0;
}

int qn_strcat_s(char* dest, size_t size, const char* src)
{
    assert(dest != nullptr && size > 0);
    if (dest == nullptr || size == 0)
        return -1;
    if (src == nullptr) {
        dest[0] = '\0';
        QN_CRT_FAIL("Source's buffer invalidate");
        return -1;
    }
    const void* zero = std::memchr(dest, '\0', size);
    if (zero == nullptr) {
        dest[0] = '\0';
        QN_CRT_FAIL("String is not null terminated");
        return -1;
    }
    const size_t used = static_cast<const char*>(zero) - dest;
    // Includes the old terminator's byte, which the append overwrites: size 8 holding abc leaves
    // 5, enough for 4 characters and a zero.
    const size_t room = size - used;
    const void* end = std::memchr(src, '\0', room);
    if (end == nullptr) {
        dest[0] = '\0';
        QN_CRT_FAIL("Destination's buffer is too small");
        return -1;
    }
    std::memcpy(dest + used, src, static_cast<const char*>(end) - src + 1);
    return 0;
}

int qn_strset_s(char* dest, size_t size, int value)
{
    assert(dest != nullptr && size > 0);
    if (dest == nullptr || size == 0)
        return -1;
    const void* zero = std::memchr(dest, '\0', size);
    if (zero == nullptr) {
        dest[0] = '\0';
        QN_CRT_FAIL("String is not null terminated");
        return -1;
    }
    // The terminator itself is left alone, so abc filled with '*' becomes ***.
    std::memset(dest, static_cast<char>(value), static_cast<const char*>(zero) - dest);
    return 0;
}

char* qn_strtok_s(char* string, const char* control, char** context)
{
    assert(context != nullptr);
    if (context == nullptr)
        return nullptr;
    assert(control != nullptr);
    if (control == nullptr)
        return nullptr;
    assert(string != nullptr || *context != nullptr);
    if (string == nullptr && *context == nullptr)
        return nullptr;

    // One bit per byte value: a comma, 44, is bit 4 of set[5]. Reading the bytes as unsigned keeps
    // the index within 0 to 31.
    uint8_t set[32] = {0};
    const unsigned char* c = reinterpret_cast<const unsigned char*>(control);
    do {
        set[*c >> 3] |= static_cast<uint8_t>(1u << (*c & 7));
    } while (*c++ != 0);
    auto inSet = [&set](unsigned char ch) { return (set[ch >> 3] & (1u << (ch & 7))) != 0; };

    unsigned char* p = reinterpret_cast<unsigned char*>(string ? string : *context);
    while (*p != 0 && inSet(*p))
        ++p;
    unsigned char* token = p;
    while (*p != 0 && !inSet(*p))
        ++p;
    // The delimiter is overwritten and the context resumes after it: a,,b split at commas returns
    // a, then b, then null, so empty fields are skipped.
    if (*p != 0)
        *p++ = 0;
    *context = reinterpret_cast<char*>(p);
    return *token != 0 ? reinterpret_cast<char*>(token) : nullptr;
}

int qn_memcpy_s(void* dest, size_t dest_size, const void* src, size_t src_size)
{
    // Comes before the pointer checks, so an empty copy succeeds even with null pointers.
    if (src_size == 0)
        return 0;
    if (dest == nullptr) {
        QN_CRT_FAIL("Destinatin's buffer is invalid");
        return -1;
    }
    if (src == nullptr) {
        std::memset(dest, 0, dest_size);
        QN_CRT_FAIL("Source's buffer is invalid");
        return -1;
    }
    if (dest_size < src_size) {
        std::memset(dest, 0, dest_size);
        QN_CRT_FAIL("Result too large");
        return -1;
    }
    std::memcpy(dest, src, src_size);
    return 0;
}

// The caller provides the room: with a 32-bit int, INT_MIN in base 2 takes 34 bytes with sign and
// terminator.
char* qn_itoa(int value, char* result, int base)
{
    if (base < 2 || base > 36) {
        *result = '\0';
        return result;
    }
    // Index 35 is '0' and the digits run outward both ways, so remainders -7 and 7 both give '7'.
    static const char digits[] =
        "zyxwvutsrqponmlkjihgfedcba9876543210123456789abcdefghijklmnopqrstuvwxyz";
    const bool negative = value < 0;
    char* p = result;
    do {
        // The remainder keeps the sign of value, so INT_MIN never overflows.
        const int rem = value % base;
        *p++ = digits[35 + rem];
        value /= base;
    } while (value != 0);
    if (negative)
        *p++ = '-';
    *p = '\0';
    // Digits were produced lowest first and the sign last, so -123 stands here as 321- and has to
    // be reversed.
    for (char *a = result, *b = p - 1; a < b; ++a, --b) {
        const char t = *a;
        *a = *b;
        *b = t;
    }
    return result;
}

}  // namespace base
