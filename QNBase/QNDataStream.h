#pragma once
// Binary stream over one byte array: fixed-width numbers, length-prefixed
// strings and byte blocks, in big- or little-endian order, with a sticky
// status so a caller can run a whole sequence and test isOk() once.
#include <string>
#include <vector>

#include "QNBase/QNByteArray.h"
#include "QNBase/QNGlobal.h"

namespace base {

class CDataStream {
public:
    enum Status { Ok = 0, ReadPastEnd = 1, ReadCorruptData = 2, WriteFailed = 3 };
    enum ByteOrder { BigEndian = 0, LittleEndian = 1 };

    CDataStream();
    explicit CDataStream(const CByteArray& a);
    virtual ~CDataStream();

    CByteArray data() const { return m_data; }
    const CByteArray& constData() const { return m_data; }

    Status status() const { return m_status; }
    bool isOk() const { return m_status == Ok; }
    // Only the first failure is kept; setPos() clears it.
    void setStatus(Status s) {
        if (m_status == Ok) m_status = s;
    }
    void resetStatus() { m_status = Ok; }

    ByteOrder byteOrder() const { return m_byteorder; }
    void setByteOrder(ByteOrder bo);

    int pos() const { return m_pos; }
    void setPos(int pos);
    bool atEnd() const { return m_pos >= m_data.size(); }

    // Bytes left between the cursor and the end of the data.
    int bytesAvailable() const { return m_pos < m_data.size() ? m_data.size() - m_pos : 0; }

    CDataStream& operator>>(char& i);
    CDataStream& operator>>(signed char& i) { return *this >> reinterpret_cast<char&>(i); }
    CDataStream& operator>>(unsigned char& i) { return *this >> reinterpret_cast<char&>(i); }
    CDataStream& operator>>(short& i);
    CDataStream& operator>>(unsigned short& i) { return *this >> reinterpret_cast<short&>(i); }
    CDataStream& operator>>(int& i);
    CDataStream& operator>>(unsigned int& i) { return *this >> reinterpret_cast<int&>(i); }
    CDataStream& operator>>(long long& i);
    CDataStream& operator>>(unsigned long long& i) {
        return *this >> reinterpret_cast<long long&>(i);
    }
    CDataStream& operator>>(long& i);
    CDataStream& operator>>(unsigned long& i) { return *this >> reinterpret_cast<long&>(i); }
    CDataStream& operator>>(bool& i);
    CDataStream& operator>>(float& f);
    CDataStream& operator>>(double& f);
    CDataStream& operator>>(char*& s);

    CDataStream& operator<<(char i);
    CDataStream& operator<<(signed char i) { return *this << char(i); }
    CDataStream& operator<<(unsigned char i) { return *this << char(i); }
    CDataStream& operator<<(short i);
    CDataStream& operator<<(unsigned short i) { return *this << short(i); }
    CDataStream& operator<<(int i);
    CDataStream& operator<<(unsigned int i) { return *this << int(i); }
    CDataStream& operator<<(long long i);
    CDataStream& operator<<(unsigned long long i) { return *this << (long long)(i); }
    CDataStream& operator<<(long i);
    CDataStream& operator<<(unsigned long i) { return *this << long(i); }
    // One byte, so that it reads back with operator>>(bool&).
    CDataStream& operator<<(bool i) { return *this << char(i ? 1 : 0); }
    CDataStream& operator<<(float f);
    CDataStream& operator<<(double f);
    CDataStream& operator<<(const char* s);

    // Length-prefixed block; the caller frees s with delete[].
    CDataStream& readBytes(char*& s, unsigned int& len);
    int readRawData(char* data, int len);
    int skipRawData(int len);
    int readUntype(char* data, int len);

    CDataStream& writeBytes(const char* s, unsigned int len);
    int writeRawData(const char* s, int len);
    int writeUntype(const char* data, int len);

    template <typename T>
    static bool toBuffer(const T& t, CByteArray& out, ByteOrder bo) {
        CDataStream stream;
        stream.setByteOrder(bo);
        stream << t;
        if (!stream.isOk()) return false;
        out = stream.data();
        return true;
    }

    template <typename T>
    static bool fromBuffer(T& t, const CByteArray& in, ByteOrder bo) {
        CDataStream stream(in);
        stream.setByteOrder(bo);
        stream >> t;
        return stream.isOk();
    }

    // Reads a length prefix and checks it against the bytes that remain:
    // a length the data cannot hold is ReadPastEnd (cursor at the end) and
    // gives false, so no caller allocates for a length from outside.
    bool readLength(unsigned int& len);
    // True when len bytes remain; otherwise the cursor moves to the end,
    // the status becomes ReadPastEnd and the result is false.
    bool checkAvailable(unsigned int len);

private:
    QN_DISABLE_COPY(CDataStream)

    template <typename T>
    void readNumber(T& v);
    template <typename T>
    void writeNumber(T v);
    // Grows the data by len bytes; false (and WriteFailed) when it cannot.
    bool grow(int len);

    CByteArray m_data;
    int m_pos;
    Status m_status;
    ByteOrder m_byteorder;
    bool m_noswap;
};

CDataStream& operator<<(CDataStream& s, const std::string& str);
CDataStream& operator>>(CDataStream& s, std::string& str);
CDataStream& operator<<(CDataStream& s, const CByteArray& ba);
CDataStream& operator>>(CDataStream& s, CByteArray& ba);

template <typename T>
CDataStream& operator<<(CDataStream& s, const std::vector<T>& v) {
    s << static_cast<unsigned int>(v.size());
    for (const T& e : v) s << e;
    return s;
}

template <typename T>
CDataStream& operator>>(CDataStream& s, std::vector<T>& v) {
    v.clear();
    // Every element takes at least one byte, so a count beyond the bytes
    // left cannot be honest; the reservation is capped all the same.
    unsigned int count = 0;
    if (!s.readLength(count)) return s;
    v.reserve(count < 1024u ? count : 1024u);
    for (unsigned int i = 0; i < count; i++) {
        T e{};
        s >> e;
        if (!s.isOk()) {
            v.clear();
            break;
        }
        v.push_back(std::move(e));
    }
    return s;
}

}  // namespace base
