#pragma once
// Binary archive nodes: members go onto one CDataStream one after the other,
// without names, type tags or markers, so an object's bytes are the
// concatenation of its members' wire forms.
#include <climits>
#include <cstddef>
#include <string>
#include <type_traits>

#include "QNBase/QNByteArray.h"
#include "QNBase/QNDataStream.h"
#include "QNBase/serialization/serialize.h"

namespace base {
namespace serialization {

class ODataStreamNode {
public:
    explicit ODataStreamNode(CDataStream* stream) : m_stream(stream) {}

    void save(bool v) { *m_stream << v; }
    void save(char v) { *m_stream << v; }
    void save(signed char v) { *m_stream << v; }
    void save(unsigned char v) { *m_stream << v; }
    void save(short v) { *m_stream << v; }
    void save(unsigned short v) { *m_stream << v; }
    void save(int v) { *m_stream << v; }
    void save(unsigned int v) { *m_stream << v; }
    void save(long v) { *m_stream << v; }
    void save(unsigned long v) { *m_stream << v; }
    void save(long long v) { *m_stream << v; }
    void save(unsigned long long v) { *m_stream << v; }
    void save(float v) { *m_stream << v; }
    void save(double v) { *m_stream << v; }

    template <class String>
    void save(const StringAdapter<String>& s) {
        if (s.length() > std::size_t(INT_MAX)) {
            m_stream->setStatus(CDataStream::WriteFailed);
            return;
        }
        m_stream->writeBytes(s.data(), static_cast<unsigned int>(s.length()));
    }
    void save(const CByteArray& ba) { *m_stream << ba; }
    template <class E>
    void save(const EnumAdapter<E>& e) {
        save(e.value());
    }

    ODataStreamNode newNode() const { return ODataStreamNode(m_stream); }
    void saveAsObject() {}
    void addObjectMember(const char* name, ODataStreamNode& child) {
        QN_UNUSED(name);
        QN_UNUSED(child);
    }
    void saveAsArray(std::size_t size, bool fixedLen);
    void pushArrayNode(ODataStreamNode& child) { QN_UNUSED(child); }

private:
    CDataStream* m_stream;
};

class IDataStreamNode {
public:
    class ArrayIterator {
    public:
        // Reads the element count (0 when that read fails).
        explicit ArrayIterator(CDataStream* stream);
        // More elements remain and the stream has not failed.
        explicit operator bool() const { return pos < size && m_stream->isOk(); }
        ArrayIterator& operator++() {
            ++pos;
            return *this;
        }
        IDataStreamNode operator*() const { return IDataStreamNode(m_stream); }
        // Elements worth reserving room for: the count is not trusted, so
        // never more than the bytes left, and at most 1024.
        std::size_t reserveHint() const {
            unsigned int n = size - pos;
            const unsigned int left = unsigned(m_stream->bytesAvailable());
            if (n > left) n = left;
            return n < 1024u ? n : 1024u;
        }

    private:
        CDataStream* m_stream;
        unsigned int pos;
        unsigned int size;
    };

    // Made once per member and element: kept inline on the decode path.
    explicit IDataStreamNode(CDataStream* stream) : m_stream(stream) {
        QN_ASSERT_X(stream != nullptr, "IDataStreamNode", "stream is nullptr");
    }

    explicit operator bool() const { return m_stream != nullptr && m_stream->isOk(); }

    void load(bool& v) { *m_stream >> v; }
    void load(char& v) { *m_stream >> v; }
    void load(signed char& v) { *m_stream >> v; }
    void load(unsigned char& v) { *m_stream >> v; }
    void load(short& v) { *m_stream >> v; }
    void load(unsigned short& v) { *m_stream >> v; }
    void load(int& v) { *m_stream >> v; }
    void load(unsigned int& v) { *m_stream >> v; }
    void load(long& v) { *m_stream >> v; }
    void load(unsigned long& v) { *m_stream >> v; }
    void load(long long& v) { *m_stream >> v; }
    void load(unsigned long long& v) { *m_stream >> v; }
    void load(float& v) { *m_stream >> v; }
    void load(double& v) { *m_stream >> v; }

    // The target is replaced: empty when nothing could be read.
    template <class String>
    void load(StringAdapter<String>& s) {
        if constexpr (std::is_same<String, std::string>::value) {
            // Read in place: same result as a fresh string, without its allocation.
            std::string& target = s.target();
            target.clear();
            *m_stream >> target;
        } else {
            std::string text;
            *m_stream >> text;
            s.setData(std::move(text));
        }
    }
    void load(CByteArray& ba) { *m_stream >> ba; }
    // Stored as read unless the adapter knows the range and the value is
    // outside it; then the stream fails with ReadCorruptData.
    template <class E>
    void load(EnumAdapter<E>& e) {
        int v = 0;
        *m_stream >> v;
        if (!e.accepts(v)) {
            m_stream->setStatus(CDataStream::ReadCorruptData);
            return;
        }
        e.setValue(v);
    }

    IDataStreamNode subMember(const char* name) const {
        QN_UNUSED(name);
        return IDataStreamNode(m_stream);
    }
    ArrayIterator subArrayItems() const { return ArrayIterator(m_stream); }

private:
    CDataStream* m_stream;
};

}  // namespace serialization
}  // namespace base
