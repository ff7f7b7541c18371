#include "QNBase/QNByteArrayMatcher.h"

#include <climits>
#include <cstring>

namespace base {

namespace details {

void bm_init_skiptable(const unsigned char* pattern, int length, unsigned char* table) {
    int n = length < 255 ? length : 255;
    std::memset(table, n, 256);
    pattern += length - n;
    // A later occurrence overwrites an earlier one: each entry is the
    // smallest distance of its byte from the pattern's end.
    while (n--) table[*pattern++] = static_cast<unsigned char>(n);
}

int bm_find(const unsigned char* cc, int l, int index, const unsigned char* puc, unsigned pl,
            const unsigned char* skiptable) {
    if (pl == 0) return index > l ? -1 : index;
    const unsigned plMinusOne = pl - 1;
    long long current = (long long)index + plMinusOne;
    const long long end = l;
    while (current < end) {
        unsigned skip = skiptable[cc[current]];
        if (!skip) {
            while (skip < pl && cc[current - skip] == puc[plMinusOne - skip]) ++skip;
            if (skip > plMinusOne) return int(current - skip + 1);
            if (skiptable[cc[current - skip]] == pl)
                skip = pl - skip;
            else
                skip = 1;
        }
        if (current > end - skip) break;
        current += skip;
    }
    return -1;
}

int findChar(const char* str, int len, char ch, int from) {
    if (from < 0) {
        from += len;
        if (from < 0) from = 0;
    }
    if (from >= len) return -1;
    const void* hit = std::memchr(str + from, static_cast<unsigned char>(ch), size_t(len - from));
    return hit ? int(static_cast<const char*>(hit) - str) : -1;
}

int findByteArrayBoyerMoore(const char* haystack, int haystackLen, int haystackOffset,
                            const char* needle, int needleLen) {
    unsigned char skiptable[256];
    const unsigned char* puc = reinterpret_cast<const unsigned char*>(needle);
    bm_init_skiptable(puc, needleLen, skiptable);
    if (haystackOffset < 0) haystackOffset = 0;
    return bm_find(reinterpret_cast<const unsigned char*>(haystack), haystackLen, haystackOffset, puc,
                   unsigned(needleLen), skiptable);
}

}  // namespace details

int qnFindByteArrayAscend(const char* haystack0, int haystackLen, int from, const char* needle,
                          int needleLen) {
    if (from < 0) from += haystackLen;
    if (from < 0 || needleLen < 0 || (long long)needleLen + from > haystackLen) return -1;
    if (!needleLen) return from;
    if (!haystackLen) return -1;
    if (needleLen == 1) return details::findChar(haystack0, haystackLen, needle[0], from);
    if (haystackLen > 500 && needleLen > 5)
        return details::findByteArrayBoyerMoore(haystack0, haystackLen, from, needle, needleLen);

    const unsigned char* h = reinterpret_cast<const unsigned char*>(haystack0);
    const unsigned char* n = reinterpret_cast<const unsigned char*>(needle);
    const unsigned olMinusOne = unsigned(needleLen) - 1;
    unsigned hashNeedle = 0, hashHaystack = 0;
    for (int idx = 0; idx < needleLen; ++idx) {
        hashNeedle = (hashNeedle << 1) + n[idx];
        hashHaystack = (hashHaystack << 1) + h[from + idx];
    }
    hashHaystack -= h[from + olMinusOne];

    const int last = haystackLen - needleLen;
    for (int s = from; s <= last; ++s) {
        hashHaystack += h[s + olMinusOne];
        if (hashHaystack == hashNeedle && h[s] == n[0] && std::memcmp(h + s, n, size_t(needleLen)) == 0)
            return s;
        if (olMinusOne < sizeof(unsigned) * CHAR_BIT) hashHaystack -= unsigned(h[s]) << olMinusOne;
        hashHaystack <<= 1;
    }
    return -1;
}

int qnFindByteArrayDescend(const char* haystack, int l, const char* needle, int ol, int from) {
    const int delta = l - ol;
    if (from < 0) from = delta;
    if (from < 0 || from > l) return -1;
    if (from > delta) from = delta;
    if (ol == 0) return from;

    const unsigned char* h = reinterpret_cast<const unsigned char*>(haystack);
    const unsigned char* n = reinterpret_cast<const unsigned char*>(needle);
    const unsigned olMinusOne = unsigned(ol) - 1;
    unsigned hashNeedle = 0, hashHaystack = 0;
    for (int idx = 0; idx < ol; ++idx) {
        hashNeedle = (hashNeedle << 1) + n[olMinusOne - idx];
        hashHaystack = (hashHaystack << 1) + h[from + olMinusOne - idx];
    }
    hashHaystack -= h[from];

    for (int p = from; p >= 0; --p) {
        hashHaystack += h[p];
        if (hashHaystack == hashNeedle && std::memcmp(h + p, n, size_t(ol)) == 0) return p;
        if (olMinusOne < sizeof(unsigned) * CHAR_BIT) hashHaystack -= unsigned(h[p + olMinusOne]) << olMinusOne;
        hashHaystack <<= 1;
    }
    return -1;
}

CByteArrayMatcher::CByteArrayMatcher() : m_pattern() {
    std::memset(p.m_skiptable, 0, sizeof(p.m_skiptable));
    p.p = nullptr;
    p.l = 0;
}

CByteArrayMatcher::CByteArrayMatcher(const char* pattern, int length) : m_pattern() {
    p.p = reinterpret_cast<const unsigned char*>(pattern);
    p.l = length < 0 ? 0 : length;
    details::bm_init_skiptable(p.p, p.l, p.m_skiptable);
}

CByteArrayMatcher::CByteArrayMatcher(const CByteArray& pattern) : m_pattern(pattern) {
    p.p = reinterpret_cast<const unsigned char*>(m_pattern.constData());
    p.l = m_pattern.size();
    details::bm_init_skiptable(p.p, p.l, p.m_skiptable);
}

CByteArrayMatcher::CByteArrayMatcher(const CByteArrayMatcher& other)
    : m_pattern(other.m_pattern), p(other.p) {}

CByteArrayMatcher::~CByteArrayMatcher() = default;

CByteArrayMatcher& CByteArrayMatcher::operator=(const CByteArrayMatcher& other) {
    m_pattern = other.m_pattern;
    p = other.p;
    return *this;
}

void CByteArrayMatcher::setPattern(const CByteArray& pattern) {
    m_pattern = pattern;
    p.p = reinterpret_cast<const unsigned char*>(m_pattern.constData());
    p.l = m_pattern.size();
    details::bm_init_skiptable(p.p, p.l, p.m_skiptable);
}

int CByteArrayMatcher::IndexIn(const CByteArray& ba, int from) const {
    if (from < 0) from = 0;
    return details::bm_find(reinterpret_cast<const unsigned char*>(ba.constData()), ba.size(), from,
                            p.p, unsigned(p.l), p.m_skiptable);
}

int CByteArrayMatcher::IndexIn(const char* str, int len, int from) const {
    if (from < 0) from = 0;
    return details::bm_find(reinterpret_cast<const unsigned char*>(str), len, from, p.p, unsigned(p.l),
                            p.m_skiptable);
}

}  // namespace base
