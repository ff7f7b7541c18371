#pragma once
// Small helpers the whole code base leans on: string shaping, the 64-bit
// hash, key packing, byte order, container and path helpers.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <sstream>
#include <string>

namespace base {

// --- std::string helpers -------------------------------------------------

inline std::string to_upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

inline std::string to_lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

inline void trim_left(std::string& s)
{
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
        ++i;
    s.erase(0, i);
}

inline void trim_right(std::string& s)
{
    size_t n = s.size();
    while (n > 0 && std::isspace(static_cast<unsigned char>(s[n - 1])))
        --n;
    s.erase(n);
}

inline bool compare_ignore_case(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

template <typename T>
std::string to_string(T value)
{
    std::ostringstream os;
    os << value;
    return os.str();
}

// --- hash, keys, byte order ----------------------------------------------

// 64-bit FNV-1a.
int64_t qnHash64(const uint8_t* x, size_t count);

inline uint64_t qnMakeKey(uint32_t h, uint32_t l)
{
    return (static_cast<uint64_t>(h) << 32) | l;
}
inline uint32_t qnGetLowPart(uint64_t key) { return static_cast<uint32_t>(key); }
inline uint32_t qnGetHighPart(uint64_t key) { return static_cast<uint32_t>(key >> 32); }

namespace details {
inline uint16_t byteSwap(uint16_t v) { return __builtin_bswap16(v); }
inline uint32_t byteSwap(uint32_t v) { return __builtin_bswap32(v); }
inline uint64_t byteSwap(uint64_t v) { return __builtin_bswap64(v); }
inline uint8_t byteSwap(uint8_t v) { return v; }

template <size_t N> struct UnsignedOfSize;
template <> struct UnsignedOfSize<1> { typedef uint8_t type; };
template <> struct UnsignedOfSize<2> { typedef uint16_t type; };
template <> struct UnsignedOfSize<4> { typedef uint32_t type; };
template <> struct UnsignedOfSize<8> { typedef uint64_t type; };
}  // namespace details

template <typename T>
inline T qnByteSwap(T source)
{
    typedef typename details::UnsignedOfSize<sizeof(T)>::type U;
    U u;
    std::memcpy(&u, &source, sizeof(T));
    u = details::byteSwap(u);
    T result;
    std::memcpy(&result, &u, sizeof(T));
    return result;
}

#if __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the supported hosts are little-endian"
#endif

template <typename T>
inline T qnFromBigEndian(T source)
{
    return qnByteSwap(source);
}

// Reads sizeof(T) big-endian bytes at src; no alignment needed.
template <typename T>
inline T qnFromBigEndian(const void* src)
{
    T value;
    std::memcpy(&value, src, sizeof(T));
    return qnByteSwap(value);
}

template <typename T>
inline T qnToBigEndian(T source)
{
    return qnByteSwap(source);
}

// --- containers, paths, streams ------------------------------------------

// Deletes every non-null pointer; the container keeps the dangling
// pointers and the caller empties it.
template <typename Iterator>
void qnDeleteAll(Iterator begin, Iterator end)
{
    for (; begin != end; ++begin) {
        if (*begin != nullptr)
            delete *begin;
    }
}

template <typename Container>
void qnDeleteAll(const Container& c)
{
    qnDeleteAll(c.begin(), c.end());
}

template <typename Container, typename Pred>
auto find_if(Container& c, Pred pred) -> decltype(&*c.begin())
{
    for (auto it = c.begin(); it != c.end(); ++it) {
        if (pred(*it))
            return &*it;
    }
    return nullptr;
}

template <typename Container, typename T>
void remove(Container& c, const T& value)
{
    for (auto it = c.begin(); it != c.end();) {
        if (*it == value)
            it = c.erase(it);
        else
            ++it;
    }
}

// Windows takes either slash.
inline bool isPathSeperator(char ch)
{
#ifdef _WIN32
    return ch == '\\' || ch == '/';
#else
    return ch == '/';
#endif
}

template <typename T>
struct IOManipHelper {
    std::ostream& (*fn)(std::ostream&, T);
    T arg;
};

template <typename T>
std::ostream& operator<<(std::ostream& os, const IOManipHelper<T>& helper)
{
    helper.fn(os, helper.arg);
    return os;
}

}  // namespace base
