/*
 * Matches a whole name against a pattern of literals, '?', '*', backslash escapes and bracket
 * sets, giving 0 for a match, 1 for none and -1 for some malformed sets. The main loop walks both
 * strings and hands each '[' to setMatch, which moves both pointers on success. A '*' recurses at
 * each possible restart, so the cost can grow steeply with length.
 */
#pragma once
// A plain transcription of the recursive partition-pattern algorithm, against
// which the bounded matcher is compared on short inputs.
namespace fnmatchref {

inline int setMatch(const unsigned char*& p, const unsigned char*& n)
{
    unsigned char ch = *n;
    p++;
    bool neg = *p == '^';
    if (neg) p++;
    for (;;) {
        if (*p == '\\') p++;
        unsigned char x = *p;
        if (!x) return 1;
        p++;
        unsigned char lo = x, hi = x;
        // For "[a-c]" this gives lo = 'a' and hi = 'c' and leaves p on the ']'. A '-' right before
        // ']' is a plain character.
        if (*p == '-' && p[1] != ']') {
            unsigned char y = p[1];
            if (!y || y == '.' || y < x) return -1;
            hi = y;
            p += 2;
        }
        if (*p == '.') {
            p++;
            if (!*p) return 1;
        }
        bool in = ch >= lo && ch <= hi;
        if (!neg) {
            if (in) {
                while (*p && *p != ']') p++;
                if (!*p) return -1;
                p++;
                n++;
                return 0;
            }
            if (*p == ']') return 1;
        } else {
            // A negated set can accept only at its ']', once every element has failed to match.
            if (in) return 1;
            if (*p == ']') {
                p++;
                n++;
                return 0;
            }
        }
    }
}

inline int match(const unsigned char* p, const unsigned char* n)
{
    for (;;) {
        if (!*p) return *n ? 1 : 0;
        if (*p == '?') {
            if (!*n) return 1;
            p++;
            n++;
        } else if (*p == '\\') {
            if (!p[1] || p[1] != *n) return 1;
            p += 2;
            n++;
        } else if (*p == '*') {
            while (*p == '*' || *p == '?') {
                if (*p == '?') {
                    if (!*n) return 1;
                    n++;
                }
                p++;
            }
            if (!*p) return 0;
            unsigned char c = *p == '\\' ? p[1] : *p;
            // The rest of the pattern needs at least one character, so the empty tail is not
            // tried. A -1 from the recursion counts as no match.
            for (; *n; n++)
                if ((c == '[' || c == *n) && match(p, n) == 0) return 0;
            return 1;
        } else if (*p == '[') {
            if (!*n) return 1;
            int r = setMatch(p, n);
            if (r != 0) return r;
        } else {
            if (*p != *n) return 1;
            p++;
            n++;
        }
    }
}

inline int match(const char* p, const char* n)
{
    return match(reinterpret_cast<const unsigned char*>(p), reinterpret_cast<const unsigned char*>(n));
}

}  // namespace fnmatchref
