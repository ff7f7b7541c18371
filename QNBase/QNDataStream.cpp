#include "QNBase/QNDataStream.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

#include "QNBase/QNUtility.h"

namespace base {

namespace {

// Capacity reserved by a writing stream: a typical control message fits.
constexpr int kWriteReserve = 4071;

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
constexpr bool kHostLittleEndian = false;
#else
constexpr bool kHostLittleEndian = true;
#endif

template <typename U>
inline U swapIf(U v, bool swap) {
    return swap ? qnByteSwap(v) : v;
}

}  // namespace

CDataStream::CDataStream()
    : m_pos(0), m_status(Ok), m_byteorder(BigEndian), m_noswap(!kHostLittleEndian) {
    m_data.reserve(kWriteReserve);
}

CDataStream::CDataStream(const CByteArray& a)
    : m_data(a), m_pos(0), m_status(Ok), m_byteorder(BigEndian), m_noswap(!kHostLittleEndian) {}

CDataStream::~CDataStream() {}

void CDataStream::setByteOrder(ByteOrder bo) {
    m_byteorder = bo;
    // Values are kept in memory order exactly when the stream's order is
    // the host's (little-endian on every supported host).
    m_noswap = (bo == LittleEndian) == kHostLittleEndian;
}

void CDataStream::setPos(int pos) {
    if (pos < 0) pos = 0;
    if (pos > m_data.size()) pos = m_data.size();
    m_pos = pos;
    m_status = Ok;
}

bool CDataStream::checkAvailable(unsigned int len) {
    if (len <= unsigned(bytesAvailable())) return true;
    m_pos = m_data.size();
    setStatus(ReadPastEnd);
    return false;
}

bool CDataStream::readLength(unsigned int& len) {
    len = 0;
    unsigned int v = 0;
    *this >> v;
    if (!isOk() || !checkAvailable(v)) return false;
    len = v;
    return true;
}

template <typename T>
void CDataStream::readNumber(T& v) {
    typedef typename details::UnsignedOfSize<sizeof(T)>::type U;
    v = T();
    if (m_status != Ok) return;
    U u;
    if (bytesAvailable() >= int(sizeof(T))) {
        std::memcpy(&u, m_data.constData() + m_pos, sizeof(T));
        m_pos += int(sizeof(T));
    } else {
        // Takes what is left, moves to the end and reports ReadPastEnd.
        readRawData(reinterpret_cast<char*>(&u), int(sizeof(T)));
        return;
    }
    u = swapIf(u, !m_noswap);
    std::memcpy(&v, &u, sizeof(T));
}

template <typename T>
void CDataStream::writeNumber(T v) {
    typedef typename details::UnsignedOfSize<sizeof(T)>::type U;
    if (m_status != Ok) return;
    U u;
    std::memcpy(&u, &v, sizeof(T));
    u = swapIf(u, !m_noswap);
    writeRawData(reinterpret_cast<const char*>(&u), int(sizeof(T)));
}

CDataStream& CDataStream::operator>>(char& i) {
    readNumber(i);
    return *this;
}

CDataStream& CDataStream::operator>>(short& i) {
    readNumber(i);
    return *this;
}

CDataStream& CDataStream::operator>>(int& i) {
    readNumber(i);
    return *this;
}

CDataStream& CDataStream::operator>>(long long& i) {
    readNumber(i);
    return *this;
}

CDataStream& CDataStream::operator>>(long& i) {
    // Always 8 bytes on the wire, whatever the width of the platform's long.
    long long v = 0;
    readNumber(v);
    i = long(v);
    return *this;
}

CDataStream& CDataStream::operator>>(bool& i) {
    char c = 0;
    readNumber(c);
    i = c != 0;
    return *this;
}

CDataStream& CDataStream::operator>>(float& f) {
    readNumber(f);
    return *this;
}

CDataStream& CDataStream::operator>>(double& f) {
    readNumber(f);
    return *this;
}

CDataStream& CDataStream::operator>>(char*& s) {
    unsigned int len = 0;
    return readBytes(s, len);
}

CDataStream& CDataStream::operator<<(char i) {
    writeNumber(i);
    return *this;
}

CDataStream& CDataStream::operator<<(short i) {
    writeNumber(i);
    return *this;
}

CDataStream& CDataStream::operator<<(int i) {
    writeNumber(i);
    return *this;
}

CDataStream& CDataStream::operator<<(long long i) {
    writeNumber(i);
    return *this;
}

CDataStream& CDataStream::operator<<(long i) {
    writeNumber(static_cast<long long>(i));
    return *this;
}

CDataStream& CDataStream::operator<<(float f) {
    writeNumber(f);
    return *this;
}

CDataStream& CDataStream::operator<<(double f) {
    writeNumber(f);
    return *this;
}

CDataStream& CDataStream::operator<<(const char* s) {
    if (s == nullptr) return writeBytes(nullptr, 0);
    return writeBytes(s, unsigned(std::strlen(s)));
}

CDataStream& CDataStream::readBytes(char*& s, unsigned int& len) {
    s = nullptr;
    len = 0;
    if (m_status != Ok) return *this;
    unsigned int n = 0;
    if (!readLength(n) || n == 0) return *this;
    char* buffer = new char[size_t(n) + 1];
    std::memcpy(buffer, m_data.constData() + m_pos, n);
    buffer[n] = '\0';
    m_pos += int(n);
    s = buffer;
    len = n;
    return *this;
}

int CDataStream::readRawData(char* data, int len) {
    if (m_status != Ok || len < 1) return -1;
    const int available = bytesAvailable();
    const int n = len < available ? len : available;
    if (n < 1) {
        m_pos = m_data.size();
        setStatus(ReadPastEnd);
        return 0;
    }
    std::memcpy(data, m_data.constData() + m_pos, size_t(n));
    m_pos += n;
    if (n < len) setStatus(ReadPastEnd);
    return n;
}

int CDataStream::skipRawData(int len) {
    if (m_status != Ok) return -1;
    if (len < 1) return 0;
    const int available = bytesAvailable();
    const int n = len < available ? len : available;
    m_pos += n;
    return n;
}

int CDataStream::readUntype(char* data, int len) {
    if (m_status != Ok || len < 1 || len > 8) return -1;
    if (len > 1 && !m_noswap) {
        if (bytesAvailable() < len) {
            m_pos = m_data.size();
            setStatus(ReadPastEnd);
            return 0;
        }
        const char* src = m_data.constData() + m_pos;
        for (int i = 0; i < len; i++) data[i] = src[len - 1 - i];
        m_pos += len;
        return len;
    }
    return readRawData(data, len) == len ? len : 0;
}

bool CDataStream::grow(int len) {
    const int old = m_data.size();
    if (len > INT_MAX - 1 - old) {
        setStatus(WriteFailed);
        return false;
    }
    try {
        m_data.resize(old + len);
    } catch (const std::bad_alloc&) {
        setStatus(WriteFailed);
        return false;
    }
    if (m_data.size() != old + len) {
        setStatus(WriteFailed);
        return false;
    }
    return true;
}

CDataStream& CDataStream::writeBytes(const char* s, unsigned int len) {
    if (m_status != Ok) return *this;
    if (len > unsigned(INT_MAX) || (s == nullptr && len != 0)) {
        setStatus(WriteFailed);
        return *this;
    }
    *this << len;
    if (len != 0) writeRawData(s, int(len));
    return *this;
}

int CDataStream::writeRawData(const char* s, int len) {
    if (m_status != Ok || len < 0) return -1;
    if (len == 0) return 0;
    if (s == nullptr) {
        setStatus(WriteFailed);
        return -1;
    }
    if (!grow(len)) return -1;
    std::memcpy(m_data.data() + m_pos, s, size_t(len));
    m_pos += len;
    // Writing is appending: a stream over existing bytes is for reading.
    QN_ASSERT_X(m_pos == m_data.size(), "writeRawData", "the offset is exception");
    return len;
}

int CDataStream::writeUntype(const char* data, int len) {
    if (m_status != Ok || len < 1 || len > 8) return -1;
    if (len > 1 && !m_noswap) {
        if (!grow(len)) return -1;
        char* dst = m_data.data() + m_pos;
        for (int i = 0; i < len; i++) dst[i] = data[len - 1 - i];
        m_pos += len;
        QN_ASSERT_X(m_pos == m_data.size(), "writeUntype", "the offset is exception");
        return len;
    }
    return writeRawData(data, len);
}

CDataStream& operator<<(CDataStream& s, const std::string& str) {
    if (str.size() > size_t(INT_MAX)) {
        s.setStatus(CDataStream::WriteFailed);
        return s;
    }
    return s.writeBytes(str.data(), unsigned(str.size()));
}

CDataStream& operator>>(CDataStream& s, std::string& str) {
    unsigned int len = 0;
    s >> len;
    if (!s.isOk()) return s;
    if (len == 0) {
        str.clear();
        return s;
    }
    if (!s.checkAvailable(len)) {
        str.clear();
        return s;
    }
    str.assign(s.constData().constData() + s.pos(), len);
    s.skipRawData(int(len));
    return s;
}

CDataStream& operator<<(CDataStream& s, const CByteArray& ba) {
    return s.writeBytes(ba.constData(), unsigned(ba.size()));
}

CDataStream& operator>>(CDataStream& s, CByteArray& ba) {
    ba.clear();
    unsigned int len = 0;
    s >> len;
    if (!s.isOk() || len == 0) return s;
    if (len >= 0x80000000u) {
        s.setStatus(CDataStream::ReadCorruptData);
        return s;
    }
    if (!s.checkAvailable(len)) return s;
    CByteArray bytes(static_cast<int>(len));
    s.readRawData(bytes.data(), int(len));
    ba.swap(bytes);
    return s;
}

}  // namespace base
