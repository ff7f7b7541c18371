#pragma once
// The implicitly shared byte buffer of the library: copies share one block,
// bytes are copied only when a sharer writes. An owned block always keeps a
// zero byte behind the data so it can be handed to C functions.
#include <cstring>
#include <list>
#include <string>
#include <utility>
#include <vector>

#include "QNBase/QNArrayData.h"
#include "QNBase/QNGlobal.h"

namespace base {

class CByteArray;

struct ContainerImplHelper {
    enum CutResult { Null = 0, Empty = 1, Full = 2, Subset = 3 };
    static CutResult mid(int originalLength, int* position, int* length) noexcept;
};

class CByteRef {
public:
    CByteRef(CByteArray& array, int idx) noexcept : a(array), i(idx) {}
    inline operator char() const;
    inline CByteRef& operator=(char c);
    inline CByteRef& operator=(const CByteRef& c);

private:
    CByteArray& a;
    int i;
};

class CByteArray {
public:
    typedef CTypedArrayData<char> Data;

    enum Base64Option {
        Base64Encoding = 0,
        Base64UrlEncoding = 1,
        KeepTrailingEquals = 0,
        OmitTrailingEquals = 2
    };

    // Construction, assignment, lifetime
    CByteArray() noexcept : d(Data::sharedNull()) {}
    CByteArray(const char* data, int size = -1);
    CByteArray(int size, char ch);
    explicit CByteArray(int size);
    CByteArray(const CByteArray& a) noexcept : d(a.d) { d->ref.ref(); }
    CByteArray(CByteArray&& other) noexcept : d(other.d) { other.d = Data::sharedNull(); }
    explicit CByteArray(CByteArrayDataPtr dd) noexcept : d(dd.ptr) {}
    ~CByteArray() {
        if (!d->ref.deref()) Data::deallocate(d);
    }

    CByteArray& operator=(const CByteArray& other) noexcept;
    CByteArray& operator=(CByteArray&& other) noexcept {
        std::swap(d, other.d);
        return *this;
    }
    CByteArray& operator=(const char* str);
    void swap(CByteArray& other) noexcept { std::swap(d, other.d); }

    static CByteArray fromRawData(const char* data, int size);
    CByteArray& setRawData(const char* data, unsigned size);

    // Queries
    int size() const noexcept { return d->size; }
    int length() const noexcept { return d->size; }
    int count() const noexcept { return d->size; }
    bool isEmpty() const noexcept { return d->size == 0; }
    bool isNull() const noexcept { return d == Data::sharedNull(); }
    // Capacity in bytes, the terminating zero byte included.
    int capacity() const noexcept { return int(d->alloc); }

    // Element access
    char* data() {
        detach();
        return d->data();
    }
    const char* data() const noexcept { return d->data(); }
    const char* constData() const noexcept { return d->data(); }
    char at(int i) const {
        if (!(unsigned(i) < unsigned(size()))) qnAssert("uint(i) < uint(size())", __FILE__, __LINE__);
        return d->data()[i];
    }
    CByteRef operator[](int i) {
        if (!(i >= 0)) qnAssert("i >= 0", __FILE__, __LINE__);
        return CByteRef(*this, i);
    }
    char operator[](int i) const { return at(i); }

    char* begin() {
        detach();
        return d->data();
    }
    char* end() {
        detach();
        return d->data() + d->size;
    }
    const char* begin() const noexcept { return d->data(); }
    const char* end() const noexcept { return d->data() + d->size; }
    const char* cbegin() const noexcept { return d->data(); }
    const char* constBegin() const noexcept { return d->data(); }
    const char* cend() const noexcept { return d->data() + d->size; }
    const char* constEnd() const noexcept { return d->data() + d->size; }

    CByteArray& operator+=(char ch) { return append(ch); }

    // Capacity
    void resize(int size);
    void reserve(int size);
    void squeeze();
    void clear();
    void truncate(int pos);
    void chop(int n);
    CByteArray& fill(char ch, int size = -1);
    void expand(int i);
    void detach() {
        if (d->ref.isShared() || !d->ownsElements()) reallocData(unsigned(d->size) + 1u, d->detachFlags());
    }
    void reallocData(unsigned alloc, Data::AllocationOptions options);
    CByteArray nulTerminated() const;

    // Editing
    CByteArray& append(char ch) {
        Data* x = d;
        const int s = x->size;
        if (unsigned(s) + 2u <= x->alloc && x->ownsElements() && !x->ref.isShared()) {
            char* p = reinterpret_cast<char*>(x) + sizeof(CArrayData);
            p[s] = ch;
            p[s + 1] = '\0';
            x->size = s + 1;
            return *this;
        }
        return appendSlow(ch);
    }
    CByteArray& append(const char* str);
    CByteArray& append(const char* str, int len);
    CByteArray& append(const CByteArray& ba);
    CByteArray& prepend(char ch);
    CByteArray& prepend(const char* str);
    CByteArray& prepend(const char* str, int len);
    CByteArray& prepend(const CByteArray& ba);
    CByteArray& insert(int i, const char* str, int len);
    CByteArray& insert(int i, char ch);
    CByteArray& insert(int i, const char* str);
    CByteArray& insert(int i, const CByteArray& ba);
    CByteArray& insert(int i, int count, char ch);
    CByteArray& remove(int pos, int len);
    CByteArray& replace(int pos, int len, const char* after, int alen);
    CByteArray& replace(int pos, int len, const char* after);
    CByteArray& replace(int pos, int len, const CByteArray& after);
    CByteArray& replace(char before, char after);
    CByteArray& replace(const char* before, int bsize, const char* after, int asize);
    CByteArray& replace(const CByteArray& before, const CByteArray& after);
    CByteArray& replace(const char* before, const CByteArray& after);
    CByteArray& replace(char before, const CByteArray& after);
    CByteArray& replace(char before, const char* after);
    CByteArray& replace(const char* before, const char* after);

    // Searching
    int indexOf(char ch, int from = 0) const;
    int indexOf(const char* c, int from = 0) const;
    int indexOf(const CByteArray& ba, int from = 0) const;
    int lastIndexOf(char ch, int from = -1) const;
    int lastIndexOf(const char* str, int from = -1) const;
    int lastIndexOf(const CByteArray& ba, int from = -1) const;
    int count(char ch) const;
    int count(const char* str) const;
    int count(const CByteArray& ba) const;
    bool startsWith(char ch) const;
    bool startsWith(const char* str) const;
    bool startsWith(const CByteArray& ba) const;
    bool endsWith(char ch) const;
    bool endsWith(const char* str) const;
    bool endsWith(const CByteArray& ba) const;

    // Slicing
    CByteArray left(int len) const;
    CByteArray right(int len) const;
    CByteArray mid(int pos, int len = -1) const;
    std::list<CByteArray> split(char sep) const;
    CByteArray repeated(int times) const;

    // Text shaping (Latin-1 letters)
    CByteArray toLower() const;
    CByteArray toUpper() const;
    CByteArray trimmed() const;
    CByteArray simplified() const;
    CByteArray leftJustified(int width, char fill = ' ', bool truncate = false) const;
    CByteArray rightJustified(int width, char fill = ' ', bool truncate = false) const;

    // Numbers from text; ok is false when the text holds no number or the value is out of range.
    short toShort(bool* ok = nullptr, int base = 10) const;
    unsigned short toUShort(bool* ok = nullptr, int base = 10) const;
    int toInt(bool* ok = nullptr, int base = 10) const;
    unsigned int toUInt(bool* ok = nullptr, int base = 10) const;
    long toLong(bool* ok = nullptr, int base = 10) const;
    unsigned long toULong(bool* ok = nullptr, int base = 10) const;
    long long toLongLong(bool* ok = nullptr, int base = 10) const;
    unsigned long long toULongLong(bool* ok = nullptr, int base = 10) const;
    float toFloat(bool* ok = nullptr) const;
    double toDouble(bool* ok = nullptr) const;

    // Numbers to text
    CByteArray& setNum(int n, int base = 10);
    CByteArray& setNum(unsigned int n, int base = 10);
    CByteArray& setNum(long long n, int base = 10);
    CByteArray& setNum(unsigned long long n, int base = 10);
    CByteArray& setNum(double n, char f = 'g', int prec = 6);
    static CByteArray number(int n, int base = 10);
    static CByteArray number(unsigned int n, int base = 10);
    static CByteArray number(long long n, int base = 10);
    static CByteArray number(unsigned long long n, int base = 10);
    static CByteArray number(double n, char f = 'g', int prec = 6);

    // Encodings
    CByteArray toBase64(Base64Option options = Base64Encoding) const;
    static CByteArray fromBase64(const CByteArray& base64, Base64Option options = Base64Encoding);
    CByteArray toHex() const;
    static CByteArray fromHex(const CByteArray& hexEncoded);
    CByteArray toPercentEncoding(const CByteArray& exclude = CByteArray(),
                                 const CByteArray& include = CByteArray(),
                                 char percent = '%') const;
    static CByteArray fromPercentEncoding(const CByteArray& input, char percent = '%');

    // Length-prefixed buffer codec: 4-byte big-endian length, then the bytes.
    unsigned getBufferSize() const noexcept { return unsigned(d->size) + 4u; }
    unsigned encode(char*& buffer, unsigned length) const;
    unsigned decode(const char*& buffer, unsigned length);

private:
    CByteArray& appendSlow(char ch);
    char* openGap(int i, int n);
    bool ownsBlock() const noexcept { return d->ownsElements() && !d->ref.isStatic(); }

    Data* d;

    friend class CByteRef;
};

inline CByteArray::Base64Option operator|(CByteArray::Base64Option a, CByteArray::Base64Option b) {
    return CByteArray::Base64Option(unsigned(a) | unsigned(b));
}

inline CByteRef::operator char() const { return a.constData()[i]; }

inline CByteRef& CByteRef::operator=(char c) {
    if (i >= a.d->size)
        a.expand(i);
    else
        a.detach();
    a.d->data()[i] = c;
    return *this;
}

inline CByteRef& CByteRef::operator=(const CByteRef& c) { return operator=(char(c)); }

// Comparisons: bytes as unsigned values, then the length.
int qnStringCompare(const CByteArray& str1, const char* str2);
int qnStringCompare(const CByteArray& str1, const CByteArray& str2);

inline bool operator==(const CByteArray& a, const CByteArray& b) noexcept {
    return a.size() == b.size() && std::memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}
inline bool operator!=(const CByteArray& a, const CByteArray& b) noexcept { return !(a == b); }
inline bool operator==(const CByteArray& a, const char* b) { return qnStringCompare(a, b) == 0; }
inline bool operator!=(const CByteArray& a, const char* b) { return qnStringCompare(a, b) != 0; }
inline bool operator==(const char* a, const CByteArray& b) { return qnStringCompare(b, a) == 0; }
inline bool operator!=(const char* a, const CByteArray& b) { return qnStringCompare(b, a) != 0; }
inline bool operator<(const CByteArray& a, const CByteArray& b) { return qnStringCompare(a, b) < 0; }
inline bool operator>(const CByteArray& a, const CByteArray& b) { return qnStringCompare(a, b) > 0; }
inline bool operator<=(const CByteArray& a, const CByteArray& b) { return qnStringCompare(a, b) <= 0; }
inline bool operator>=(const CByteArray& a, const CByteArray& b) { return qnStringCompare(a, b) >= 0; }

// Buffer codec frames.
unsigned qnEncodeBuffer(char*& buffer, const char* b, unsigned length);
unsigned qnEncodeBuffer(char*& buffer, const CByteArray& ba);
unsigned qnDecodeBuffer(const char*& buffer, CByteArray& ba);

template <typename T>
unsigned qnEncodeVar(char*& buffer, const T& data);
template <typename T>
unsigned qnDecodeVar(const char*& buffer, T& data);

template <>
inline unsigned qnEncodeVar<unsigned int>(char*& buffer, const unsigned& data) {
    unsigned char* p = reinterpret_cast<unsigned char*>(buffer);
    p[0] = static_cast<unsigned char>(data >> 24);
    p[1] = static_cast<unsigned char>(data >> 16);
    p[2] = static_cast<unsigned char>(data >> 8);
    p[3] = static_cast<unsigned char>(data);
    buffer += 4;
    return 4;
}

template <>
inline unsigned qnDecodeVar<unsigned int>(const char*& buffer, unsigned& data) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(buffer);
    data = (unsigned(p[0]) << 24) | (unsigned(p[1]) << 16) | (unsigned(p[2]) << 8) | unsigned(p[3]);
    buffer += 4;
    return 4;
}

// Null-tolerant C-string helpers.
unsigned qnStringLength(const char* str);
unsigned qnStringLengthN(const char* str, unsigned maxlen);
char* qnStringCopy(char* dst, const char* src);
char* qnStringCopyN(char* dst, const char* src, unsigned len);
char* qnStringDuplicate(const char* src);
char* qnStringDuplicateN(const char* src, unsigned maxlen);
char* qnStringReplace(char* str, char src, char des);
int qnStringCompareN(const char* str1, const char* str2, unsigned len);
int qnStringCompareI(const char* str1, const char* str2);
int qnStringCompareNI(const char* str1, const char* str2, unsigned len);

int qnString2Int(const char* str, int radix = 10);
int qnString2Int(const std::string& str, int radix = 10);
long long qnString2LongLong(const char* str, int radix = 10);
long long qnString2LongLong(const std::string& str, int radix = 10);
unsigned long long qnString2ULongLong(const char* str, int radix = 10);

std::vector<std::string> qnSplitString(const std::string& src, const char* delimiter,
                                       bool skipEmptyParts = false);

// CRC-16/X-25.
uint16_t qnChecksum(const char* data, unsigned len);

namespace details {
extern const uint16_t crc_tbl[16];
}  // namespace details

}  // namespace base
