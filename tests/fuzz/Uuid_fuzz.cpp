// Untrusted text through the UUID parsers: nothing may read past the
// terminating zero, and whatever parses must print back to the same text.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "QNBase/QNUuid.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

bool sameTextIgnoringCase(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    // The parsers take zero-terminated text: an exact-size copy with its zero.
    std::string text(reinterpret_cast<const char*>(data), size);
    const char* in = text.c_str();

    uint8_t uuid[16];
    if (uuidv7_from_string(in, uuid) == 0) {
        char again[37];
        uuidv7_to_string(uuid, again);
        check(std::strlen(in) == 36 && sameTextIgnoringCase(in, again, 36));
    }

    uint8_t lenient[16];
    if (base::qnUuidFromString(in, lenient)) {
        const std::string printed = base::qnUuidToString(lenient);
        uint8_t back[16];
        check(base::qnUuidFromString(printed.c_str(), back) && std::memcmp(back, lenient, 16) == 0);
    }
    return 0;
}
