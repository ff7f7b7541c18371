#include "QNBase/QNByteArray.h"

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include "QNBase/QNByteArrayMatcher.h"
#include "QNBase/QNNumeric.h"
#include "QNBase/QNUtility.h"

namespace base {

namespace {

const size_t kHeaderSize = sizeof(CArrayData);

inline int lengthOf(const char* str) {
    if (!str) return 0;
    size_t len = std::strlen(str);
    if (len > size_t(INT_MAX)) qnBadAlloc();
    return int(len);
}

inline CByteArray sharedEmpty() {
    return CByteArray(CByteArrayDataPtr{CByteArray::Data::allocate(0)});
}

// A request that cannot be expressed as a 32-bit capacity can never be met.
inline unsigned checkedCapacity(unsigned long long need) {
    if (need > 0xFFFFFFFFull) qnBadAlloc();
    return unsigned(need);
}

inline bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

struct CaseTables {
    unsigned char lower[256];
    unsigned char upper[256];
    constexpr CaseTables() : lower(), upper() {
        for (int c = 0; c < 256; ++c) {
            lower[c] = static_cast<unsigned char>(c);
            upper[c] = static_cast<unsigned char>(c);
        }
        for (int c = 0x41; c <= 0x5A; ++c) lower[c] = static_cast<unsigned char>(c + 0x20);
        for (int c = 0xC0; c <= 0xDE; ++c)
            if (c != 0xD7) lower[c] = static_cast<unsigned char>(c + 0x20);
        for (int c = 0x61; c <= 0x7A; ++c) upper[c] = static_cast<unsigned char>(c - 0x20);
        for (int c = 0xE0; c <= 0xFE; ++c)
            if (c != 0xF7) upper[c] = static_cast<unsigned char>(c - 0x20);
    }
};
constexpr CaseTables kCase{};

}  // namespace

namespace details {

const uint16_t crc_tbl[16] = {0x0000, 0x1081, 0x2102, 0x3183, 0x4204, 0x5285, 0x6306, 0x7387,
                              0x8408, 0x9489, 0xA50A, 0xB58B, 0xC60C, 0xD68D, 0xE70E, 0xF78F};

static CByteArray toCaseTemplate(const CByteArray& input, const unsigned char* table) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(input.constData());
    const int n = input.size();
    int first = 0;
    while (first < n && table[p[first]] == p[first]) ++first;
    if (first == n) return input;
    CByteArray result(input.constData(), n);
    unsigned char* q = reinterpret_cast<unsigned char*>(result.data());
    for (int i = first; i < n; ++i) q[i] = table[q[i]];
    return result;
}

}  // namespace details

// ---------------------------------------------------------------------------
// Construction and assignment

CByteArray::CByteArray(const char* data, int size) {
    if (!data) {
        d = Data::sharedNull();
        return;
    }
    if (size < 0) size = lengthOf(data);
    if (!size) {
        d = Data::allocate(0);
        return;
    }
    d = Data::allocate(size_t(size) + 1u);
    if (!d) qnBadAlloc();
    std::memcpy(d->data(), data, size_t(size));
    d->data()[size] = '\0';
    d->size = size;
}

CByteArray::CByteArray(int size, char ch) {
    if (size <= 0) {
        d = Data::allocate(0);
        return;
    }
    d = Data::allocate(size_t(size) + 1u);
    if (!d) qnBadAlloc();
    std::memset(d->data(), ch, size_t(size));
    d->data()[size] = '\0';
    d->size = size;
}

CByteArray::CByteArray(int size) {
    // A negative size is a huge request and fails like one.
    d = Data::allocate(size_t(unsigned(size)) + 1u);
    if (!d) qnBadAlloc();
    d->size = size;
    d->data()[size] = '\0';
}

CByteArray& CByteArray::operator=(const CByteArray& other) noexcept {
    other.d->ref.ref();
    if (!d->ref.deref()) Data::deallocate(d);
    d = other.d;
    return *this;
}

CByteArray& CByteArray::operator=(const char* str) {
    Data* x;
    if (!str) {
        x = Data::sharedNull();
    } else if (!*str) {
        x = Data::allocate(0);
    } else {
        const int len = lengthOf(str);
        const unsigned fullLen = unsigned(len) + 1u;
        if (d->ref.isShared() || fullLen > d->alloc ||
            (len < d->size && fullLen < unsigned(d->alloc >> 1)))
            reallocData(fullLen, d->detachFlags());
        std::memcpy(d->data(), str, fullLen);
        d->size = len;
        return *this;
    }
    x->ref.ref();
    if (!d->ref.deref()) Data::deallocate(d);
    d = x;
    return *this;
}

CByteArray CByteArray::fromRawData(const char* data, int size) {
    if (!data) return CByteArray();
    if (size <= 0) return sharedEmpty();
    Data* x = Data::fromRawData(data, size_t(size));
    if (!x) qnBadAlloc();
    return CByteArray(CByteArrayDataPtr{x});
}

CByteArray& CByteArray::setRawData(const char* data, unsigned size) {
    if (size > unsigned(INT_MAX)) qnBadAlloc();
    if (d->ref.isShared() || d->alloc) {
        *this = fromRawData(data, int(size));
    } else if (data && size) {
        d->size = int(size);
        d->offset = data - reinterpret_cast<char*>(d);
    } else {
        // A raw header has no room for the zero byte of an empty text.
        *this = sharedEmpty();
    }
    return *this;
}

// ---------------------------------------------------------------------------
// Capacity

void CByteArray::reallocData(unsigned alloc, Data::AllocationOptions options) {
    if (!alloc) alloc = 1;  // room for the zero byte at least
    if (d->ref.isShared() || !d->ownsElements()) {
        Data* x = Data::allocate(alloc, options);
        if (!x) qnBadAlloc();
        const int n = int(alloc - 1u) < d->size ? int(alloc - 1u) : d->size;
        if (n) std::memcpy(x->data(), d->data(), size_t(n));
        x->data()[n] = '\0';
        x->size = n;
        if (!d->ref.deref()) Data::deallocate(d);
        d = x;
        return;
    }
    size_t blockSize;
    size_t capacity;
    if (options & Data::Grow) {
        CalculateGrowingBlockSizeResult r = qnCalculateGrowingBlockSize(alloc, 1, kHeaderSize);
        blockSize = r.size;
        capacity = r.elementCount;
    } else {
        blockSize = qnCalculateBlockSize(alloc, 1, kHeaderSize);
        capacity = alloc;
    }
    if (blockSize == size_t(-1)) qnBadAlloc();
    Data* x = static_cast<Data*>(std::realloc(d, blockSize));
    if (!x) qnBadAlloc();
    x->alloc = unsigned(capacity) & 0x7FFFFFFFu;
    x->capacityReserved = (options & Data::CapacityReserved) ? 1 : 0;
    if (unsigned(x->size) >= x->alloc) {
        x->size = int(x->alloc) - 1;
        x->data()[x->size] = '\0';
    }
    d = x;
}

void CByteArray::resize(int size) {
    if (size < 0) size = 0;
    if (!d->ownsElements() && !d->ref.isShared() && size < d->size) {
        d->size = size;  // never write into the caller's memory
        return;
    }
    if (size == 0 && !d->capacityReserved) {
        Data* x = Data::allocate(0);
        if (!d->ref.deref()) Data::deallocate(d);
        d = x;
        return;
    }
    if (d->size == 0 && d->ref.isStatic()) {
        Data* x = Data::allocate(size_t(size) + 1u);
        if (!x) qnBadAlloc();
        x->size = size;
        x->data()[size] = '\0';
        d = x;  // the static header needs no release
        return;
    }
    const unsigned need = unsigned(size) + 1u;
    if (d->ref.isShared() || need > d->alloc ||
        (!d->capacityReserved && size < d->size && need < unsigned(d->alloc >> 1)))
        reallocData(need, d->detachFlags() | Data::Grow);
    if (d->alloc) {
        d->size = size;
        d->data()[size] = '\0';
    }
}

void CByteArray::reserve(int size) {
    const unsigned want = unsigned(size) > unsigned(d->size) ? unsigned(size) : unsigned(d->size);
    if (d->ref.isShared() || (unsigned long long)unsigned(size) + 1u > d->alloc)
        reallocData(checkedCapacity((unsigned long long)want + 1u),
                    d->detachFlags() | Data::CapacityReserved);
    else
        d->capacityReserved = 1;
}

void CByteArray::squeeze() {
    if (d->ref.isShared() || unsigned(d->size) + 1u < d->alloc)
        reallocData(unsigned(d->size) + 1u, d->detachFlags() & ~unsigned(Data::CapacityReserved));
    else
        d->capacityReserved = 0;
}

void CByteArray::clear() {
    if (!d->ref.deref()) Data::deallocate(d);
    d = Data::sharedNull();
}

void CByteArray::truncate(int pos) {
    if (pos < d->size) resize(pos);
}

void CByteArray::chop(int n) {
    if (n > 0) resize(d->size > n ? d->size - n : 0);
}

CByteArray& CByteArray::fill(char ch, int size) {
    resize(size < 0 ? d->size : size);
    if (d->size) std::memset(data(), ch, size_t(d->size));
    return *this;
}

void CByteArray::expand(int i) { resize(i + 1 > d->size ? i + 1 : d->size); }

CByteArray CByteArray::nulTerminated() const {
    if (d->ownsElements()) return *this;
    CByteArray copy(*this);
    copy.detach();
    return copy;
}

// ---------------------------------------------------------------------------
// Editing

CByteArray& CByteArray::appendSlow(char ch) {
    if (d->ref.isShared() || unsigned(d->size) + 2u > d->alloc)
        reallocData(unsigned(d->size) + 2u, d->detachFlags() | Data::Grow);
    char* p = d->data();
    p[d->size] = ch;
    p[++d->size] = '\0';
    return *this;
}

CByteArray& CByteArray::append(const char* str) {
    if (!str) return *this;
    return append(str, lengthOf(str));
}

CByteArray& CByteArray::append(const char* str, int len) {
    if (len < 0) len = lengthOf(str);
    if (!str || !len) return *this;
    const unsigned need = unsigned(d->size) + unsigned(len) + 1u;
    if (d->ref.isShared() || need > d->alloc) reallocData(need, d->detachFlags() | Data::Grow);
    char* p = d->data();
    std::memcpy(p + d->size, str, size_t(len));
    d->size += len;
    p[d->size] = '\0';
    return *this;
}

CByteArray& CByteArray::append(const CByteArray& ba) {
    if (d->size == 0 && d->ref.isStatic() && ba.ownsBlock()) {
        *this = ba;
    } else if (ba.d->size) {
        CByteArray keep(ba);  // ba may be this array
        append(keep.constData(), keep.size());
    }
    return *this;
}

CByteArray& CByteArray::prepend(char ch) {
    if (d->ref.isShared() || unsigned(d->size) + 2u > d->alloc)
        reallocData(unsigned(d->size) + 2u, d->detachFlags() | Data::Grow);
    char* p = d->data();
    std::memmove(p + 1, p, size_t(d->size) + 1u);
    p[0] = ch;
    ++d->size;
    return *this;
}

CByteArray& CByteArray::prepend(const char* str) { return prepend(str, lengthOf(str)); }

CByteArray& CByteArray::prepend(const char* str, int len) {
    if (!str || len <= 0) return *this;
    const unsigned need = unsigned(d->size) + unsigned(len) + 1u;
    if (d->ref.isShared() || need > d->alloc) reallocData(need, d->detachFlags() | Data::Grow);
    char* p = d->data();
    std::memmove(p + len, p, size_t(d->size) + 1u);
    std::memcpy(p, str, size_t(len));
    d->size += len;
    return *this;
}

CByteArray& CByteArray::prepend(const CByteArray& ba) {
    if (d->size == 0 && d->ref.isStatic() && ba.ownsBlock()) {
        *this = ba;
    } else if (ba.d->size) {
        CByteArray tmp = *this;
        *this = ba;
        append(tmp);
    }
    return *this;
}

// Room for n bytes at i, the tail moved up or, past the end, the gap blanked.
char* CByteArray::openGap(int i, int n) {
    const int old = d->size;
    const long long newSize = (long long)(i > old ? i : old) + n;
    if (newSize > INT_MAX) qnBadAlloc();
    resize(int(newSize));
    char* p = d->data();
    if (i > old)
        std::memset(p + old, ' ', size_t(i - old));
    else
        std::memmove(p + i + n, p + i, size_t(old - i));
    return p + i;
}

CByteArray& CByteArray::insert(int i, const char* str, int len) {
    if (!(i >= 0)) qnAssert("pos >= 0", __FILE__, __LINE__);
    if (i < 0 || len <= 0 || !str) return *this;
    std::memcpy(openGap(i, len), str, size_t(len));
    return *this;
}

CByteArray& CByteArray::insert(int i, char ch) { return insert(i, &ch, 1); }

CByteArray& CByteArray::insert(int i, const char* str) { return insert(i, str, lengthOf(str)); }

CByteArray& CByteArray::insert(int i, const CByteArray& ba) {
    CByteArray copy(ba);
    return insert(i, copy.constData(), copy.size());
}

CByteArray& CByteArray::insert(int i, int count, char ch) {
    if (i < 0 || count <= 0) return *this;
    std::memset(openGap(i, count), ch, size_t(count));
    return *this;
}

CByteArray& CByteArray::remove(int pos, int len) {
    if (len <= 0 || unsigned(pos) >= unsigned(d->size)) return *this;
    detach();
    if (len >= d->size - pos) {
        resize(pos);
    } else {
        char* p = d->data();
        std::memmove(p + pos, p + pos + len, size_t(d->size - pos - len));
        resize(d->size - len);
    }
    return *this;
}

CByteArray& CByteArray::replace(int pos, int len, const char* after, int alen) {
    if (len == alen && pos >= 0 && (long long)pos + alen <= d->size) {
        if (alen > 0 && after) {
            detach();
            std::memcpy(d->data() + pos, after, size_t(alen));
        }
        return *this;
    }
    remove(pos, len);
    return insert(pos, after, alen);
}

CByteArray& CByteArray::replace(int pos, int len, const char* after) {
    return replace(pos, len, after, lengthOf(after));
}

CByteArray& CByteArray::replace(int pos, int len, const CByteArray& after) {
    if (len == after.size() && pos >= 0 && (long long)pos + len <= d->size) {
        if (len > 0) {
            CByteArray keep(after);  // stays valid if after is this array
            detach();
            std::memmove(d->data() + pos, keep.constData(), size_t(len));
        }
        return *this;
    }
    CByteArray copy(after);
    remove(pos, len);
    return insert(pos, copy.constData(), copy.size());
}

CByteArray& CByteArray::replace(char before, char after) {
    if (!d->size) return *this;
    char* p = data();
    char* e = p + d->size;
    for (; p != e; ++p)
        if (*p == before) *p = after;
    return *this;
}

CByteArray& CByteArray::replace(const char* before, int bsize, const char* after, int asize) {
    if (isNull() || (before == after && bsize == asize)) return *this;
    if (bsize < 0) bsize = 0;
    if (asize < 0) asize = 0;

    // Private copies of operands that live inside our own bytes.
    std::unique_ptr<char[]> afterCopy, beforeCopy;
    const char* own = d->data();
    const char* ownEnd = own + d->size;
    if (after && after >= own && after < ownEnd && asize) {
        afterCopy.reset(new char[size_t(asize)]);
        std::memcpy(afterCopy.get(), after, size_t(asize));
        after = afterCopy.get();
    }
    if (before && before >= own && before < ownEnd && bsize) {
        beforeCopy.reset(new char[size_t(bsize)]);
        std::memcpy(beforeCopy.get(), before, size_t(bsize));
        before = beforeCopy.get();
    }
    static const char kNothing[1] = {0};
    if (!before) before = kNothing;
    if (!after) after = kNothing;

    CByteArrayMatcher matcher(before, bsize);
    detach();
    char* p = d->data();
    int len = d->size;

    if (bsize == asize) {
        if (bsize) {
            int index = 0;
            while ((index = matcher.IndexIn(p, len, index)) != -1) {
                std::memcpy(p + index, after, size_t(asize));
                index += bsize;
            }
        }
    } else if (asize < bsize) {
        int index = 0, to = 0, movestart = 0, num = 0;
        while ((index = matcher.IndexIn(p, len, index)) != -1) {
            if (num) {
                const int msize = index - movestart;
                if (msize > 0) {
                    std::memmove(p + to, p + movestart, size_t(msize));
                    to += msize;
                }
            } else {
                to = index;
            }
            if (asize) {
                std::memcpy(p + to, after, size_t(asize));
                to += asize;
            }
            index += bsize;
            movestart = index;
            ++num;
        }
        if (num) {
            const int msize = len - movestart;
            if (msize > 0) std::memmove(p + to, p + movestart, size_t(msize));
            resize(len - num * (bsize - asize));
        }
    } else {
        // Growing: collect a round of matches, then move every byte once.
        const int kRound = 4095;
        std::unique_ptr<int[]> indices(new int[kRound]);
        const long long growth = (long long)asize - bsize;
        int index = 0;
        while (index != -1) {
            int pos = 0;
            while (pos < kRound) {
                index = matcher.IndexIn(p, len, index);
                if (index == -1) break;
                indices[pos++] = index;
                index += bsize ? bsize : 1;
            }
            if (!pos) break;
            const long long adjust = pos * growth;
            if ((long long)len + adjust > INT_MAX) qnBadAlloc();
            if (index != -1) index += int(adjust);
            int moveend = len;
            resize(len + int(adjust));
            len += int(adjust);
            p = d->data();
            while (pos) {
                --pos;
                const int movestart = indices[pos] + bsize;
                const int insertstart = indices[pos] + int(pos * growth);
                const int moveto = insertstart + asize;
                std::memmove(p + moveto, p + movestart, size_t(moveend - movestart));
                std::memcpy(p + insertstart, after, size_t(asize));
                moveend = indices[pos];
            }
        }
    }
    return *this;
}

CByteArray& CByteArray::replace(const CByteArray& before, const CByteArray& after) {
    if (isNull() || before.d == after.d) return *this;
    CByteArray aft(after);
    if (&after == this) aft.detach();
    CByteArray bef(before);
    return replace(bef.constData(), bef.size(), aft.constData(), aft.size());
}

CByteArray& CByteArray::replace(const char* before, const CByteArray& after) {
    CByteArray aft(after);
    if (&after == this) aft.detach();
    return replace(before, lengthOf(before), aft.constData(), aft.size());
}

CByteArray& CByteArray::replace(char before, const CByteArray& after) {
    CByteArray aft(after);
    if (&after == this) aft.detach();
    return replace(&before, 1, aft.constData(), aft.size());
}

CByteArray& CByteArray::replace(char before, const char* after) {
    return replace(&before, 1, after, lengthOf(after));
}

CByteArray& CByteArray::replace(const char* before, const char* after) {
    return replace(before, lengthOf(before), after, lengthOf(after));
}

// ---------------------------------------------------------------------------
// Searching

int CByteArray::indexOf(char ch, int from) const {
    return details::findChar(constData(), d->size, ch, from);
}

int CByteArray::indexOf(const char* c, int from) const {
    const int ol = lengthOf(c);
    if (ol == 1) return indexOf(c[0], from);
    if (from > d->size || (long long)ol + from > d->size) return -1;
    if (ol == 0) return from;
    return qnFindByteArrayAscend(constData(), d->size, from, c, ol);
}

int CByteArray::indexOf(const CByteArray& ba, int from) const {
    const int ol = ba.size();
    if (ol == 0) return from;
    if (ol == 1) return indexOf(ba.constData()[0], from);
    if (from > d->size || (long long)ol + from > d->size) return -1;
    return qnFindByteArrayAscend(constData(), d->size, from, ba.constData(), ol);
}

int CByteArray::lastIndexOf(char ch, int from) const {
    if (from < 0)
        from += d->size;
    else if (from >= d->size)
        from = d->size - 1;
    if (from < 0) return -1;
    const char* b = constData();
    for (const char* n = b + from; n >= b; --n)
        if (*n == ch) return int(n - b);
    return -1;
}

int CByteArray::lastIndexOf(const char* str, int from) const {
    const int ol = lengthOf(str);
    if (ol == 1) return lastIndexOf(str[0], from);
    return qnFindByteArrayDescend(constData(), d->size, str, ol, from);
}

int CByteArray::lastIndexOf(const CByteArray& ba, int from) const {
    const int ol = ba.size();
    if (ol == 1) return lastIndexOf(ba.constData()[0], from);
    return qnFindByteArrayDescend(constData(), d->size, ba.constData(), ol, from);
}

int CByteArray::count(char ch) const {
    int num = 0;
    const char* p = constData();
    const char* e = p + d->size;
    for (; p != e; ++p)
        if (*p == ch) ++num;
    return num;
}

int CByteArray::count(const char* str) const { return count(fromRawData(str, lengthOf(str))); }

int CByteArray::count(const CByteArray& ba) const {
    // The empty pattern occurs before every byte and at the end.
    if (ba.isEmpty()) return d->size + 1;
    int num = 0;
    int i = -1;
    if (d->size > 500 && ba.size() > 5) {
        CByteArrayMatcher matcher(ba);
        while ((i = matcher.IndexIn(*this, i + 1)) != -1) ++num;
    } else {
        while ((i = indexOf(ba, i + 1)) != -1) ++num;
    }
    return num;
}

bool CByteArray::startsWith(char ch) const { return d->size > 0 && constData()[0] == ch; }

bool CByteArray::startsWith(const char* str) const {
    if (!str || !*str) return true;
    const int len = lengthOf(str);
    if (d->size < len) return false;
    return qnStringCompareN(constData(), str, unsigned(len)) == 0;
}

bool CByteArray::startsWith(const CByteArray& ba) const {
    if (d == ba.d || ba.isEmpty()) return true;
    if (d->size < ba.size()) return false;
    return std::memcmp(constData(), ba.constData(), size_t(ba.size())) == 0;
}

bool CByteArray::endsWith(char ch) const {
    return d->size > 0 && constData()[d->size - 1] == ch;
}

bool CByteArray::endsWith(const char* str) const {
    if (!str || !*str) return true;
    const int len = lengthOf(str);
    if (d->size < len) return false;
    return qnStringCompareN(constData() + d->size - len, str, unsigned(len)) == 0;
}

bool CByteArray::endsWith(const CByteArray& ba) const {
    if (d == ba.d || ba.isEmpty()) return true;
    if (d->size < ba.size()) return false;
    return std::memcmp(constData() + d->size - ba.size(), ba.constData(), size_t(ba.size())) == 0;
}

// ---------------------------------------------------------------------------
// Slicing

ContainerImplHelper::CutResult ContainerImplHelper::mid(int originalLength, int* position,
                                                        int* length) noexcept {
    int& pos = *position;
    int& len = *length;
    if (pos > originalLength) return Null;
    if (pos < 0) {
        if (len < 0 || (long long)len + pos >= originalLength) return Full;
        if ((long long)len + pos <= 0) return Null;
        len += pos;
        pos = 0;
    } else if (unsigned(len) > unsigned(originalLength - pos)) {
        len = originalLength - pos;
    }
    if (pos == 0 && len == originalLength) return Full;
    return len > 0 ? Subset : Empty;
}

CByteArray CByteArray::left(int len) const {
    if (len >= d->size) return *this;
    if (len < 0) len = 0;
    return CByteArray(constData(), len);
}

CByteArray CByteArray::right(int len) const {
    if (len >= d->size) return *this;
    if (len < 0) len = 0;
    return CByteArray(constData() + d->size - len, len);
}

CByteArray CByteArray::mid(int pos, int len) const {
    switch (ContainerImplHelper::mid(d->size, &pos, &len)) {
        case ContainerImplHelper::Null:
            return CByteArray();
        case ContainerImplHelper::Empty:
            return sharedEmpty();
        case ContainerImplHelper::Full:
            return *this;
        case ContainerImplHelper::Subset:
            break;
    }
    return CByteArray(constData() + pos, len);
}

std::list<CByteArray> CByteArray::split(char sep) const {
    std::list<CByteArray> list;
    int start = 0;
    int end;
    while ((end = indexOf(sep, start)) != -1) {
        list.push_back(mid(start, end - start));
        start = end + 1;
    }
    list.push_back(mid(start, -1));
    return list;
}

CByteArray CByteArray::repeated(int times) const {
    if (d->size == 0) return *this;
    if (times <= 1) return times == 1 ? *this : CByteArray();
    const long long total = (long long)d->size * times;
    if (total > INT_MAX) return CByteArray();
    CByteArray result;
    result.reserve(int(total));
    if ((long long)result.d->alloc != total + 1) return CByteArray();
    char* r = result.d->data();
    std::memcpy(r, constData(), size_t(d->size));
    long long filled = d->size;
    while (filled <= total / 2) {
        std::memcpy(r + filled, r, size_t(filled));
        filled *= 2;
    }
    std::memcpy(r + filled, r, size_t(total - filled));
    r[total] = '\0';
    result.d->size = int(total);
    return result;
}

// ---------------------------------------------------------------------------
// Text shaping

CByteArray CByteArray::toLower() const { return details::toCaseTemplate(*this, kCase.lower); }

CByteArray CByteArray::toUpper() const { return details::toCaseTemplate(*this, kCase.upper); }

CByteArray CByteArray::trimmed() const {
    const char* b = constData();
    int start = 0;
    int end = d->size;
    while (start < end && isSpace(b[start])) ++start;
    while (end > start && isSpace(b[end - 1])) --end;
    if (start == 0 && end == d->size) return *this;
    return CByteArray(b + start, end - start);
}

CByteArray CByteArray::simplified() const {
    const int n = d->size;
    if (n == 0) return *this;
    const char* src = constData();

    // Already simple: no white space at the ends, inner runs are single blanks.
    bool simple = !isSpace(src[0]) && !isSpace(src[n - 1]);
    for (int i = 0; simple && i < n; ++i)
        if (isSpace(src[i]) && (src[i] != ' ' || isSpace(src[i + 1]))) simple = false;
    if (simple) return *this;

    CByteArray result(n);
    char* dst = result.d->data();
    int out = 0;
    int i = 0;
    for (;;) {
        while (i < n && isSpace(src[i])) ++i;
        while (i < n && !isSpace(src[i])) dst[out++] = src[i++];
        if (i == n) break;
        dst[out++] = ' ';
    }
    if (out > 0 && dst[out - 1] == ' ' && isSpace(src[n - 1])) --out;
    result.resize(out);
    return result;
}

CByteArray CByteArray::leftJustified(int width, char fill, bool truncate) const {
    // Widened: width - size overflows int for widths near INT_MIN.
    const long long padlen = (long long)width - d->size;
    if (padlen > 0) {
        CByteArray result(width);
        char* r = result.d->data();
        if (d->size) std::memcpy(r, constData(), size_t(d->size));
        std::memset(r + d->size, fill, size_t(padlen));
        return result;
    }
    return truncate ? left(width) : *this;
}

CByteArray CByteArray::rightJustified(int width, char fill, bool truncate) const {
    // Widened: width - size overflows int for widths near INT_MIN.
    const long long padlen = (long long)width - d->size;
    if (padlen > 0) {
        CByteArray result(width);
        char* r = result.d->data();
        std::memset(r, fill, size_t(padlen));
        if (d->size) std::memcpy(r + padlen, constData(), size_t(d->size));
        return result;
    }
    return truncate ? left(width) : *this;
}

int qnStringCompare(const CByteArray& str1, const char* str2) {
    if (!str2) return str1.isEmpty() ? 0 : 1;
    const unsigned char* a = reinterpret_cast<const unsigned char*>(str1.constData());
    const unsigned char* b = reinterpret_cast<const unsigned char*>(str2);
    const unsigned char* aend = a + str1.size();
    for (; a < aend && *b; ++a, ++b)
        if (*a != *b) return int(*a) - int(*b);
    if (*b) return -1;
    if (a < aend) return 1;
    return 0;
}

int qnStringCompare(const CByteArray& str1, const CByteArray& str2) {
    const int l1 = str1.size();
    const int l2 = str2.size();
    const int n = l1 < l2 ? l1 : l2;
    if (n) {
        const int r = std::memcmp(str1.constData(), str2.constData(), size_t(n));
        if (r) return r;
    }
    return l1 - l2;
}

// ---------------------------------------------------------------------------
// Numbers from text

namespace {

inline bool validBase(int base) { return base == 0 || (base >= 2 && base <= 36); }

// Parses the whole text's leading number; ok is false without digits or on overflow.
unsigned long long parseUnsigned(const CByteArray& a, int base, bool* ok) {
    *ok = false;
    if (!validBase(base)) return 0;
    CByteArray text = a.nulTerminated();
    const char* s = text.constData();
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(s, &end, base);
    if (end == s || errno == ERANGE) return 0;
    *ok = true;
    return v;
}

long long parseSigned(const CByteArray& a, int base, bool* ok) {
    *ok = false;
    if (!validBase(base)) return 0;
    CByteArray text = a.nulTerminated();
    const char* s = text.constData();
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(s, &end, base);
    if (end == s || errno == ERANGE) return 0;
    *ok = true;
    return v;
}

template <typename T>
T inRange(long long v, long long lo, long long hi, bool parsed, bool* ok) {
    const bool good = parsed && v >= lo && v <= hi;
    if (ok) *ok = good;
    return good ? T(v) : T(0);
}

}  // namespace

short CByteArray::toShort(bool* ok, int base) const {
    bool parsed;
    long long v = (long long)parseUnsigned(*this, base, &parsed);
    return inRange<short>(v, SHRT_MIN, SHRT_MAX, parsed, ok);
}

unsigned short CByteArray::toUShort(bool* ok, int base) const {
    bool parsed;
    unsigned long long v = parseUnsigned(*this, base, &parsed);
    const bool good = parsed && v <= USHRT_MAX;
    if (ok) *ok = good;
    return good ? static_cast<unsigned short>(v) : 0;
}

int CByteArray::toInt(bool* ok, int base) const {
    bool parsed;
    long long v = (long long)parseUnsigned(*this, base, &parsed);
    return inRange<int>(v, INT_MIN, INT_MAX, parsed, ok);
}

unsigned int CByteArray::toUInt(bool* ok, int base) const {
    bool parsed;
    unsigned long long v = parseUnsigned(*this, base, &parsed);
    const bool good = parsed && v <= UINT_MAX;
    if (ok) *ok = good;
    return good ? unsigned(v) : 0u;
}

long CByteArray::toLong(bool* ok, int base) const {
    bool parsed;
    unsigned long long v = parseUnsigned(*this, base, &parsed);
    if (ok) *ok = parsed;
    return parsed ? long(v) : 0L;
}

unsigned long CByteArray::toULong(bool* ok, int base) const {
    bool parsed;
    unsigned long long v = parseUnsigned(*this, base, &parsed);
    if (ok) *ok = parsed;
    return parsed ? static_cast<unsigned long>(v) : 0UL;
}

long long CByteArray::toLongLong(bool* ok, int base) const {
    bool parsed;
    long long v = parseSigned(*this, base, &parsed);
    if (ok) *ok = parsed;
    return v;
}

unsigned long long CByteArray::toULongLong(bool* ok, int base) const {
    bool parsed;
    unsigned long long v = parseUnsigned(*this, base, &parsed);
    if (ok) *ok = parsed;
    return v;
}

double CByteArray::toDouble(bool* ok) const {
    CByteArray text = nulTerminated();
    const char* s = text.constData();
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(s, &end);
    bool good = end != s && !(errno == ERANGE && std::isinf(v));
    if (ok) *ok = good;
    return good ? v : 0.0;
}

float CByteArray::toFloat(bool* ok) const {
    bool parsed;
    double v = toDouble(&parsed);
    if (parsed && !qnIsInf(v) && std::fabs(v) > double(FLT_MAX)) parsed = false;
    if (ok) *ok = parsed;
    return parsed ? float(v) : 0.0f;
}

// ---------------------------------------------------------------------------
// Numbers to text

namespace {

// Digits least significant first into the end of a 66-byte work area.
int formatUnsigned(unsigned long long n, int base, bool negative, char (&buf)[66], char** first) {
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    char* p = buf + sizeof(buf);
    do {
        *--p = kDigits[n % unsigned(base)];
        n /= unsigned(base);
    } while (n);
    if (negative) *--p = '-';
    *first = p;
    return int(buf + sizeof(buf) - p);
}

}  // namespace

CByteArray& CByteArray::setNum(long long n, int base) {
    clear();
    if (base < 2 || base > 36) return *this;
    char buf[66];
    char* first;
    int len;
    if (base == 10 && n < 0)
        len = formatUnsigned(0ull - static_cast<unsigned long long>(n), 10, true, buf, &first);
    else
        len = formatUnsigned(static_cast<unsigned long long>(n), base, false, buf, &first);
    return append(first, len);
}

CByteArray& CByteArray::setNum(unsigned long long n, int base) {
    clear();
    if (base < 2 || base > 36) return *this;
    char buf[66];
    char* first;
    int len = formatUnsigned(n, base, false, buf, &first);
    return append(first, len);
}

CByteArray& CByteArray::setNum(int n, int base) {
    if (base == 10) return setNum((long long)n, 10);
    return setNum((unsigned long long)unsigned(n), base);
}

CByteArray& CByteArray::setNum(unsigned int n, int base) {
    return setNum((unsigned long long)n, base);
}

CByteArray& CByteArray::setNum(double n, char f, int prec) {
    if (prec < 0) prec = 6;
    if (!std::strchr("eEfFgGaA", f) || f == '\0') f = 'g';
    char format[32];
    std::snprintf(format, sizeof(format), "%%.%d%c", prec, f);
    const int len = std::snprintf(nullptr, 0, format, n);
    if (len <= 0) return *this;
    const int old = d->size;
    if ((long long)old + len > INT_MAX) qnBadAlloc();
    resize(old + len);
    // snprintf writes the zero byte too: the block always has room for it.
    std::snprintf(d->data() + old, size_t(len) + 1u, format, n);
    return *this;
}

CByteArray CByteArray::number(int n, int base) {
    CByteArray s;
    s.setNum(n, base);
    return s;
}

CByteArray CByteArray::number(unsigned int n, int base) {
    CByteArray s;
    s.setNum(n, base);
    return s;
}

CByteArray CByteArray::number(long long n, int base) {
    CByteArray s;
    s.setNum(n, base);
    return s;
}

CByteArray CByteArray::number(unsigned long long n, int base) {
    CByteArray s;
    s.setNum(n, base);
    return s;
}

CByteArray CByteArray::number(double n, char f, int prec) {
    CByteArray s;
    s.setNum(n, f, prec);
    return s;
}

// ---------------------------------------------------------------------------
// Encodings

namespace {

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char kBase64Url[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
const char kHexUpper[] = "0123456789ABCDEF";
const char kHexLower[] = "0123456789abcdef";

inline int hexValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

inline bool isUnreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Membership by the bytes before the set's first zero byte.
void markSet(const CByteArray& set, bool* table) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(set.constData());
    for (int i = 0; i < set.size() && p[i]; ++i) table[p[i]] = true;
}

}  // namespace

CByteArray CByteArray::toBase64(Base64Option options) const {
    if (d->size == 0) return sharedEmpty();
    const char* alphabet = (options & Base64UrlEncoding) ? kBase64Url : kBase64;
    const bool omit = (options & OmitTrailingEquals) != 0;
    const long long outLen = 4LL * ((d->size + 2LL) / 3);
    if (outLen > INT_MAX) qnBadAlloc();
    CByteArray tmp{int(outLen)};
    const unsigned char* in = reinterpret_cast<const unsigned char*>(constData());
    char* out = tmp.d->data();
    int i = 0;
    int o = 0;
    const int n = d->size;
    while (i + 3 <= n) {
        const unsigned v = (unsigned(in[i]) << 16) | (unsigned(in[i + 1]) << 8) | in[i + 2];
        out[o++] = alphabet[(v >> 18) & 63];
        out[o++] = alphabet[(v >> 12) & 63];
        out[o++] = alphabet[(v >> 6) & 63];
        out[o++] = alphabet[v & 63];
        i += 3;
    }
    const int rest = n - i;
    if (rest) {
        unsigned v = unsigned(in[i]) << 16;
        if (rest == 2) v |= unsigned(in[i + 1]) << 8;
        out[o++] = alphabet[(v >> 18) & 63];
        out[o++] = alphabet[(v >> 12) & 63];
        if (rest == 2)
            out[o++] = alphabet[(v >> 6) & 63];
        else if (!omit)
            out[o++] = '=';
        if (!omit) out[o++] = '=';
    }
    if (o != tmp.size()) tmp.resize(o);
    return tmp;
}

CByteArray CByteArray::fromBase64(const CByteArray& base64, Base64Option options) {
    const bool url = (options & Base64UrlEncoding) != 0;
    const long long cap = (long long)base64.size() * 3 / 4;
    if (cap > INT_MAX) qnBadAlloc();
    if (cap == 0) return sharedEmpty();
    CByteArray tmp{int(cap)};
    char* out = tmp.d->data();
    const unsigned char* in = reinterpret_cast<const unsigned char*>(base64.constData());
    unsigned buf = 0;
    int nbits = 0;
    int o = 0;
    for (int i = 0; i < base64.size(); ++i) {
        const unsigned char ch = in[i];
        int v;
        if (ch >= 'A' && ch <= 'Z')
            v = ch - 'A';
        else if (ch >= 'a' && ch <= 'z')
            v = ch - 'a' + 26;
        else if (ch >= '0' && ch <= '9')
            v = ch - '0' + 52;
        else if (ch == (url ? '-' : '+'))
            v = 62;
        else if (ch == (url ? '_' : '/'))
            v = 63;
        else
            continue;
        buf = (buf << 6) | unsigned(v);
        nbits += 6;
        if (nbits >= 8) {
            nbits -= 8;
            if (o < tmp.size()) out[o++] = char((buf >> nbits) & 0xFF);
            buf &= (1u << nbits) - 1u;
        }
    }
    tmp.resize(o);
    return tmp;
}

CByteArray CByteArray::toHex() const {
    if (d->size == 0) return sharedEmpty();
    const long long outLen = 2LL * d->size;
    if (outLen > INT_MAX) qnBadAlloc();
    CByteArray hex{int(outLen)};
    char* out = hex.d->data();
    const unsigned char* in = reinterpret_cast<const unsigned char*>(constData());
    for (int i = 0; i < d->size; ++i) {
        out[2 * i] = kHexLower[in[i] >> 4];
        out[2 * i + 1] = kHexLower[in[i] & 0xF];
    }
    return hex;
}

CByteArray CByteArray::fromHex(const CByteArray& hexEncoded) {
    const int outLen = int((hexEncoded.size() + 1LL) / 2);
    if (outLen == 0) return sharedEmpty();
    CByteArray res(outLen);
    unsigned char* base = reinterpret_cast<unsigned char*>(res.d->data());
    unsigned char* result = base + outLen;
    bool oddDigit = true;
    const unsigned char* in = reinterpret_cast<const unsigned char*>(hexEncoded.constData());
    for (int i = hexEncoded.size() - 1; i >= 0; --i) {
        const int v = hexValue(in[i]);
        if (v < 0) continue;
        if (oddDigit) {
            --result;
            *result = static_cast<unsigned char>(v);
            oddDigit = false;
        } else {
            *result = static_cast<unsigned char>(*result | (v << 4));
            oddDigit = true;
        }
    }
    res.remove(0, int(result - base));
    return res;
}

CByteArray CByteArray::toPercentEncoding(const CByteArray& exclude, const CByteArray& include,
                                         char percent) const {
    if (isNull()) return CByteArray();
    if (isEmpty()) return sharedEmpty();

    bool inExclude[256] = {};
    bool inExtra[256] = {};
    markSet(exclude, inExclude);
    markSet(include, inExtra);
    const unsigned char pc = static_cast<unsigned char>(percent);
    if (percent != '%' && isUnreserved(pc)) inExtra[pc] = true;  // the escape byte is always encoded

    const unsigned char* in = reinterpret_cast<const unsigned char*>(constData());
    const int n = d->size;
    int first = 0;
    for (; first < n; ++first) {
        const unsigned char c = in[first];
        if (!((isUnreserved(c) || inExclude[c]) && !inExtra[c])) break;
    }
    if (first == n) return *this;

    const long long cap = 3LL * n;
    if (cap > INT_MAX) qnBadAlloc();
    CByteArray result{int(cap)};
    char* out = result.d->data();
    if (first) std::memcpy(out, in, size_t(first));
    int o = first;
    for (int i = first; i < n; ++i) {
        const unsigned char c = in[i];
        if ((isUnreserved(c) || inExclude[c]) && !inExtra[c]) {
            out[o++] = char(c);
        } else {
            out[o++] = percent;
            out[o++] = kHexUpper[c >> 4];
            out[o++] = kHexUpper[c & 0xF];
        }
    }
    result.resize(o);
    return result;
}

CByteArray CByteArray::fromPercentEncoding(const CByteArray& input, char percent) {
    if (input.isNull()) return CByteArray();
    if (input.isEmpty()) return sharedEmpty();
    const int n = input.size();
    const unsigned char* in = reinterpret_cast<const unsigned char*>(input.constData());
    if (!std::memchr(in, static_cast<unsigned char>(percent), size_t(n))) return input;

    CByteArray result(n);
    unsigned char* out = reinterpret_cast<unsigned char*>(result.d->data());
    int o = 0;
    for (int i = 0; i < n; ++i) {
        const unsigned char c = in[i];
        if (c == static_cast<unsigned char>(percent) && i + 2 < n) {
            int a = hexValue(in[i + 1]);
            int b = hexValue(in[i + 2]);
            if (a < 0) a = in[i + 1];
            if (b < 0) b = in[i + 2];
            out[o++] = static_cast<unsigned char>(((a << 4) | b) & 0xFF);
            i += 2;
        } else {
            out[o++] = c;
        }
    }
    result.resize(o);
    return result;
}

// ---------------------------------------------------------------------------
// Buffer codec

unsigned CByteArray::encode(char*& buffer, unsigned length) const {
    const unsigned long long need = (unsigned long long)d->size + 4u;
    if (!buffer || length < need) return 0;
    const uint32_t prefix = qnToBigEndian<uint32_t>(uint32_t(d->size));
    std::memcpy(buffer, &prefix, 4);
    if (d->size) std::memcpy(buffer + 4, constData(), size_t(d->size));
    buffer += need;
    return unsigned(need);
}

unsigned CByteArray::decode(const char*& buffer, unsigned length) {
    if (!buffer || !length) return 0;
    if (length < 4) return 0xFFFFFFFFu;
    const unsigned n = qnFromBigEndian<uint32_t>(buffer);
    if (n >= 2147483647u || (unsigned long long)length < 4ull + n) return 0xFFFFFFFFu;
    *this = CByteArray(buffer + 4, int(n));
    buffer += 4u + n;
    return 4u + n;
}

unsigned qnEncodeBuffer(char*& buffer, const char* b, unsigned length) {
    const uint32_t prefix = qnToBigEndian<uint32_t>(length);
    std::memcpy(buffer, &prefix, 4);
    if (length) std::memcpy(buffer + 4, b, length);
    buffer += 4u + length;
    return length + 4u;
}

unsigned qnEncodeBuffer(char*& buffer, const CByteArray& ba) {
    return qnEncodeBuffer(buffer, ba.constData(), unsigned(ba.size()));
}

unsigned qnDecodeBuffer(const char*& buffer, CByteArray& ba) {
    const unsigned n = qnFromBigEndian<uint32_t>(buffer);
    if (!(n < 2147483647u)) qnAssert("length < MaxAllocSize", __FILE__, __LINE__);
    ba = CByteArray(buffer + 4, int(n));
    buffer += 4u + n;
    return n + 4u;
}

// ---------------------------------------------------------------------------
// C-string helpers

unsigned qnStringLength(const char* str) { return str ? unsigned(std::strlen(str)) : 0u; }

unsigned qnStringLengthN(const char* str, unsigned maxlen) {
    if (!str) return 0;
    unsigned n = 0;
    while (n < maxlen && str[n]) ++n;
    return n;
}

char* qnStringCopy(char* dst, const char* src) {
    if (!src || !dst) return nullptr;
    const size_t len = std::strlen(src);
    if (len >= size_t(0x80000000u)) return nullptr;
    std::memcpy(dst, src, len + 1);
    return dst;
}

char* qnStringCopyN(char* dst, const char* src, unsigned len) {
    if (!dst || !src) return nullptr;
    if (!len) return dst;
    // strncpy semantics: the text, then zero bytes up to len.
    unsigned i = 0;
    for (; i < len && src[i]; ++i) dst[i] = src[i];
    for (; i < len; ++i) dst[i] = '\0';
    dst[len - 1] = '\0';
    return dst;
}

char* qnStringDuplicate(const char* src) {
    if (!src) return nullptr;
    const size_t len = std::strlen(src) + 1;
    char* block = static_cast<char*>(std::malloc(len));
    if (!block) return nullptr;
    std::memcpy(block, src, len);
    return block;
}

char* qnStringDuplicateN(const char* src, unsigned maxlen) {
    if (!src) return nullptr;
    const unsigned textSize = unsigned(std::strlen(src)) + 1u;
    const unsigned limitSize = maxlen + 1u;
    const unsigned size = textSize > limitSize ? textSize : limitSize;
    char* block = new (std::nothrow) char[size];
    if (!block) return nullptr;
    return qnStringCopyN(block, src, size);
}

char* qnStringReplace(char* str, char src, char des) {
    if (!str) return nullptr;
    for (char* p = str; *p; ++p)
        if (*p == src) *p = des;
    return str;
}

int qnStringCompareN(const char* str1, const char* str2, unsigned len) {
    if (str1 && str2) return std::strncmp(str1, str2, len);
    if (str1) return 1;
    return str2 ? -1 : 0;
}

int qnStringCompareI(const char* str1, const char* str2) {
    if (!str1 || !str2) return str1 ? 1 : (str2 ? -1 : 0);
    const unsigned char* a = reinterpret_cast<const unsigned char*>(str1);
    const unsigned char* b = reinterpret_cast<const unsigned char*>(str2);
    for (;; ++a, ++b) {
        const unsigned char c1 = kCase.lower[*a];
        const unsigned char c2 = kCase.lower[*b];
        if (c1 != c2) return int(c1) - int(c2);
        if (!c1) return 0;
    }
}

int qnStringCompareNI(const char* str1, const char* str2, unsigned len) {
    if (!str1 || !str2) return str1 ? 1 : (str2 ? -1 : 0);
    const unsigned char* a = reinterpret_cast<const unsigned char*>(str1);
    const unsigned char* b = reinterpret_cast<const unsigned char*>(str2);
    for (unsigned i = 0; i < len; ++i) {
        const unsigned char c1 = kCase.lower[a[i]];
        const unsigned char c2 = kCase.lower[b[i]];
        if (c1 != c2) return int(c1) - int(c2);
        if (!c1) break;
    }
    return 0;
}

int qnString2Int(const char* str, int radix) {
    if (!str) return 0;
    return int(std::strtol(str, nullptr, radix));
}

int qnString2Int(const std::string& str, int radix) { return qnString2Int(str.c_str(), radix); }

long long qnString2LongLong(const char* str, int radix) {
    if (!str) return 0;
    return std::strtoll(str, nullptr, radix);
}

long long qnString2LongLong(const std::string& str, int radix) {
    return qnString2LongLong(str.c_str(), radix);
}

unsigned long long qnString2ULongLong(const char* str, int radix) {
    if (!str) return 0;
    return std::strtoull(str, nullptr, radix);
}

std::vector<std::string> qnSplitString(const std::string& src, const char* delimiter,
                                       bool skipEmptyParts) {
    (void)skipEmptyParts;  // runs of separators never yield empty parts
    std::vector<std::string> parts;
    if (!delimiter || !*delimiter) {
        parts.push_back(src);
        return parts;
    }
    bool sep[256] = {};
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(delimiter); *p; ++p)
        sep[*p] = true;
    // Like the C tokenizer, the text ends at its first zero byte.
    const size_t end = std::strlen(src.c_str());
    const unsigned char* s = reinterpret_cast<const unsigned char*>(src.data());
    size_t i = 0;
    while (i < end) {
        while (i < end && sep[s[i]]) ++i;
        const size_t start = i;
        while (i < end && !sep[s[i]]) ++i;
        if (i > start) parts.emplace_back(src, start, i - start);
    }
    return parts;
}

uint16_t qnChecksum(const char* data, unsigned len) {
    unsigned crc = 0xFFFF;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(data);
    for (unsigned i = 0; i < len; ++i) {
        const unsigned c = p[i];
        crc = ((crc >> 4) & 0x0FFF) ^ details::crc_tbl[(crc ^ c) & 15];
        crc = ((crc >> 4) & 0x0FFF) ^ details::crc_tbl[(crc ^ (c >> 4)) & 15];
    }
    return static_cast<uint16_t>(~crc & 0xFFFF);
}

}  // namespace base
