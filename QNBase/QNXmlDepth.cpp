/*
 * Scans the text once with a single depth counter and returns a pointer to the '<' of the start
 * tag that passes the limit; with a limit of 2, that is the third of three nested elements. Null
 * means that the limit held up to the end of the text, or up to a construct that is never closed,
 * where the scan stops.
 */
#include "QNBase/QNXmlDepth.h"

#include <cstring>

namespace base {

// Follows the parser's own reading of comments, CDATA, processing
// instructions, declarations and quoted attribute values, so that it never
// counts fewer levels than the parser would recurse; wherever the two could
// differ the parser fails before it descends further.
const char* qnXmlFirstTooDeep(const char* p, int maxDepth)
{
    int depth = 0;
    auto skipPast = [](const char* from, const char* end) -> const char* {
        const char* found = std::strstr(from, end);
        return found != nullptr ? found + std::strlen(end) : nullptr;
    };
    while (p != nullptr && *p != '\0') {
        if (*p != '<') {
            ++p;
            continue;
        }
        if (p[1] == '?') {
            p = skipPast(p + 2, "?>");
        } else if (std::strncmp(p, "<!--", 4) == 0) {
            // Tested before the general declaration case, which would end a comment at the first
            // '>' inside it.
            p = skipPast(p + 4, "-->");
        } else if (std::strncmp(p, "<![CDATA[", 9) == 0) {
            p = skipPast(p + 9, "]]>");
        } else if (std::strncmp(p, "<!DOCTYPE", 9) == 0 && p[9] != '\0' && std::strchr(" \t\r\n", p[9])) {
            p += 9;
            while (*p != '\0' && *p != '>') {
                if (*p == '[') {
                    int brackets = 1;
                    ++p;
                    while (brackets > 0 && *p != '\0') {
                        // A '>' within the brackets does not end the DOCTYPE, and nested brackets
                        // are counted to find the closing one.
                        brackets += (*p == '[') - (*p == ']');
                        ++p;
                    }
                } else {
                    ++p;
                }
            }
            p = *p == '>' ? p + 1 : nullptr;
        } else if (p[1] == '!') {
            p = std::strchr(p + 2, '>');
            p = p != nullptr ? p + 1 : nullptr;
        } else if (p[1] == '/') {
            // A stray end tag must not take the count below zero, or later levels would be counted
            // too low.
            if (depth > 0)
                --depth;
            p = std::strchr(p + 2, '>');
            p = p != nullptr ? p + 1 : nullptr;
        } else {
            const char* start = p++;
            char quote = 0;
            while (*p != '\0' && (quote != 0 || *p != '>')) {
                if (quote != 0) {
                    if (*p == quote)
                        quote = 0;
                } else if (*p == '"' || *p == '\'') {
                    quote = *p;
                }
                ++p;
            }
            if (*p == '\0')
                return nullptr;
            // A tag ending in '/' has no content, so && skips the increment and the depth stays.
            if (p[-1] != '/' && ++depth > maxDepth)
                return start;
            ++p;
        }
    }
    return nullptr;
}

}  // namespace base
