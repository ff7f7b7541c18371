/*
 * Splits INI text into lines and hands each key and value to the caller's handler. Both entry
 * points wrap their source, a file or a string, in a LineReader and share one parse loop, which
 * edits its line buffer in place. The current section and the last key survive from line to line,
 * but the buffers are reused, so the handler must copy what it keeps.
 */
#include "ini.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

// inih's standard limits: lines of 200 bytes, section and key names of 49.
const int kMaxLine = 200;
const size_t kMaxName = 50;

char* rstrip(char* s)
{
    char* p = s + std::strlen(s);
    while (p > s && std::isspace(static_cast<unsigned char>(*--p)))
        *p = '\0';
    return s;
}

char* lskip(char* s)
{
    while (*s && std::isspace(static_cast<unsigned char>(*s)))
        ++s;
    return s;
}

// The first of `chars` (any when null), or a ';' that follows white space.
char* findCharsOrComment(char* s, const char* chars)
{
    bool wasSpace = false;
    // White space must come before ';', so "a;b" is kept whole while "a ;b" stops at the ';'.
    while (*s && (chars == nullptr || std::strchr(chars, *s) == nullptr) && !(wasSpace && *s == ';')) {
        wasSpace = std::isspace(static_cast<unsigned char>(*s)) != 0;
        ++s;
    }
    return s;
}

void copyName(char* dest, const char* src)
{
    // At most 49 bytes are copied, which leaves room for the terminator in a kMaxName buffer.
    const size_t n = strnlen(src, kMaxName - 1);
    std::memcpy(dest, src, n);
    dest[n] = '\0';
}

// Reads one line (at most size - 1 bytes, the line feed kept); false at the end.
typedef std::function<bool(char* line, int size)> LineReader;

// A malformed line or a handler returning 0 does not stop the loop; error keeps the first such
// line number, and 0 means none.
int parse(const LineReader& reader, ini_handler handler, void* user)
{
    char line[kMaxLine];
    char section[kMaxName] = "";
    char prevName[kMaxName] = "";
    int lineno = 0;
    int error = 0;
    while (reader(line, kMaxLine)) {
        ++lineno;
        char* start = line;
        if (lineno == 1 && static_cast<unsigned char>(start[0]) == 0xEF &&
            static_cast<unsigned char>(start[1]) == 0xBB && static_cast<unsigned char>(start[2]) == 0xBF)
            start += 3;
        start = lskip(rstrip(start));
        if (*start == ';' || *start == '#')
            continue;
        if (*prevName && *start && start > line) {
            // An indented line continues the previous value.
            char* end = findCharsOrComment(start, nullptr);
            *end = '\0';
            rstrip(start);
            if (!handler(user, section, prevName, start) && !error)
                error = lineno;
        } else if (*start == '[') {
            char* end = findCharsOrComment(start + 1, "]");
            if (*end == ']') {
                *end = '\0';
                copyName(section, start + 1);
                // Without this an indented line under the new header would extend the previous
                // section's key.
                prevName[0] = '\0';
            } else if (!error) {
                error = lineno;
            }
        } else if (*start) {
            char* end = findCharsOrComment(start, "=:");
            if (*end == '=' || *end == ':') {
                *end = '\0';
                char* name = rstrip(start);
                char* value = end + 1;
                end = findCharsOrComment(value, nullptr);
                *end = '\0';
                value = lskip(value);
                rstrip(value);
                copyName(prevName, name);
                if (!handler(user, section, name, value) && !error)
                    error = lineno;
            } else if (!error) {
                error = lineno;
            }
        }
    }
    return error;
}

}  // namespace

extern "C" int ini_parse(const char* filename, ini_handler handler, void* user)
{
    std::FILE* file = std::fopen(filename, "r");
    if (file == nullptr)
        return -1;
    const int result = parse([file](char* line, int size) { return std::fgets(line, size, file) != nullptr; },
                             handler, user);
    std::fclose(file);
    return result;
}

extern "C" int ini_parse_string(const char* string, ini_handler handler, void* user)
{
    const char* p = string;
    return parse(
        [&p](char* line, int size) {
            if (*p == '\0')
                return false;
            int n = 0;
            // Up to 199 bytes go out at once, as with fgets: a line of 250 bytes arrives as 199
            // and 51 and counts as two.
            while (n < size - 1 && *p != '\0') {
                const char c = *p++;
                line[n++] = c;
                if (c == '\n')
                    break;
            }
            line[n] = '\0';
            return true;
        },
        handler, user);
}
