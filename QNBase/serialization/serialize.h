#pragma once
// The archive framework: a type lists its members once, in
// serialize(Archive&, T&) with `ar & member`, and the same function runs for
// writing and for reading. The node type decides the wire form.
#include <cstddef>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "QNBase/QNByteArray.h"

namespace base {

namespace details {

// The type base_object<B>(d) yields: B without its reference, const when d is.
template <class B, class D>
struct base_cast {
    typedef typename std::remove_reference<B>::type Base;
    typedef typename std::conditional<std::is_const<D>::value, const Base, Base>::type type;
};

}  // namespace details

// The base-class part of an object, for `ar & base_object<Base&>(*this)`.
template <class B, class D>
typename details::base_cast<B, D>::type& base_object(D& d) {
    static_assert(std::is_base_of<typename std::remove_cv<typename std::remove_reference<B>::type>::type,
                                  typename std::remove_cv<D>::type>::value,
                  "base_object needs a base class of the object");
    return static_cast<typename details::base_cast<B, D>::type&>(d);
}

namespace serialization {

// Gives a node the text's bytes on output and takes a new text on input.
template <class String>
class StringAdapter {
public:
    explicit StringAdapter(String& s) : m_str(s) {}
    const char* data() const { return m_str.data(); }
    std::size_t length() const { return m_str.size(); }
    void setData(std::string&& text) { m_str = String(std::move(text)); }
    String& target() { return m_str; }

private:
    String& m_str;
};

// Carries an enumeration as a signed 32-bit number. The text table, when
// given, also bounds what a reader accepts: 0 .. size - 1.
template <class E>
class EnumAdapter {
public:
    explicit EnumAdapter(E& e, const char* const* texts = nullptr, int size = 0)
        : m_enum(e), m_texts(texts), m_size(size) {}
    int value() const { return static_cast<int>(m_enum); }
    void setValue(int v) { m_enum = static_cast<E>(v); }
    const char* const* texts() const { return m_texts; }
    int size() const { return m_size; }
    bool accepts(int v) const { return m_size <= 0 || (v >= 0 && v < m_size); }

private:
    E& m_enum;
    const char* const* m_texts;
    int m_size;
};

template <class Node>
class OArchiveHelper;
template <class Node>
class IArchiveHelper;

// Unqualified, so that argument-dependent lookup finds the serialize
// function of T's own namespace.
template <class Archive, class T>
inline void serialize_adl(Archive& ar, T& t) {
    serialize(ar, t);
}

// Write rule of one kind of value. Numbers and enumerations go to the node;
// any other type is an object described by its serialize function.
template <class Node, class T>
struct OSerialize {
    static void save(Node& node, const T& t) {
        if constexpr (std::is_arithmetic<T>::value) {
            node.save(t);
        } else if constexpr (std::is_enum<T>::value) {
            node.save(EnumAdapter<T>(const_cast<T&>(t)));
        } else {
            node.saveAsObject();
            OArchiveHelper<Node> helper(node);
            // serialize takes T& because the same function also reads.
            serialize_adl(helper, const_cast<T&>(t));
        }
    }
};

template <class Node, class T>
struct ISerialize {
    static void load(Node& node, T& t) {
        if constexpr (std::is_arithmetic<T>::value) {
            node.load(t);
        } else if constexpr (std::is_enum<T>::value) {
            EnumAdapter<T> adapter(t);
            node.load(adapter);
        } else {
            IArchiveHelper<Node> helper(node);
            serialize_adl(helper, t);
        }
    }
};

template <class Node, class String>
struct OSerialize<Node, StringAdapter<String>> {
    static void save(Node& node, const StringAdapter<String>& s) { node.save(s); }
};
template <class Node, class String>
struct ISerialize<Node, StringAdapter<String>> {
    static void load(Node& node, StringAdapter<String>& s) { node.load(s); }
};

template <class Node, class E>
struct OSerialize<Node, EnumAdapter<E>> {
    static void save(Node& node, const EnumAdapter<E>& e) { node.save(e); }
};
template <class Node, class E>
struct ISerialize<Node, EnumAdapter<E>> {
    static void load(Node& node, EnumAdapter<E>& e) { node.load(e); }
};

template <class Node>
struct OSerialize<Node, std::string> {
    static void save(Node& node, const std::string& s) {
        node.save(StringAdapter<std::string>(const_cast<std::string&>(s)));
    }
};
template <class Node>
struct ISerialize<Node, std::string> {
    static void load(Node& node, std::string& s) {
        StringAdapter<std::string> adapter(s);
        node.load(adapter);
    }
};

template <class Node>
struct OSerialize<Node, CByteArray> {
    static void save(Node& node, const CByteArray& ba) { node.save(ba); }
};
template <class Node>
struct ISerialize<Node, CByteArray> {
    static void load(Node& node, CByteArray& ba) { node.load(ba); }
};

template <class Node, class K, class V>
struct OSerialize<Node, std::pair<K, V>> {
    static void save(Node& node, const std::pair<K, V>& p) {
        node.saveAsObject();
        Node key = node.newNode();
        OSerialize<Node, typename std::remove_const<K>::type>::save(key, p.first);
        node.addObjectMember("key", key);
        Node value = node.newNode();
        OSerialize<Node, typename std::remove_const<V>::type>::save(value, p.second);
        node.addObjectMember("value", value);
    }
};
template <class Node, class K, class V>
struct ISerialize<Node, std::pair<K, V>> {
    static void load(Node& node, std::pair<K, V>& p) {
        Node key = node.subMember("key");
        if (key) ISerialize<Node, K>::load(key, p.first);
        Node value = node.subMember("value");
        if (value) ISerialize<Node, V>::load(value, p.second);
    }
};

template <class Node, class T, class A>
struct OSerialize<Node, std::vector<T, A>> {
    static void save(Node& node, const std::vector<T, A>& v) {
        node.saveAsArray(v.size(), false);
        for (const T& e : v) {
            Node child = node.newNode();
            OSerialize<Node, T>::save(child, e);
            node.pushArrayNode(child);
        }
    }
};
template <class Node, class T, class A>
struct ISerialize<Node, std::vector<T, A>> {
    // Appends after what the vector holds.
    static void load(Node& node, std::vector<T, A>& v) {
        auto it = node.subArrayItems();
        v.reserve(v.size() + it.reserveHint());
        for (; it; ++it) {
            T e{};
            auto child = *it;
            ISerialize<Node, T>::load(child, e);
            v.push_back(std::move(e));
        }
    }
};

template <class Node, class K, class V, class C, class A>
struct OSerialize<Node, std::map<K, V, C, A>> {
    static void save(Node& node, const std::map<K, V, C, A>& m) {
        node.saveAsArray(m.size(), false);
        for (const auto& entry : m) {
            Node child = node.newNode();
            OSerialize<Node, std::pair<const K, V>>::save(child, entry);
            node.pushArrayNode(child);
        }
    }
};
template <class Node, class K, class V, class C, class A>
struct ISerialize<Node, std::map<K, V, C, A>> {
    // Of two entries with the same key (or a key already present) the first stays.
    static void load(Node& node, std::map<K, V, C, A>& m) {
        for (auto it = node.subArrayItems(); it; ++it) {
            std::pair<K, V> entry{};
            auto child = *it;
            ISerialize<Node, std::pair<K, V>>::load(child, entry);
            m.emplace(std::move(entry));
        }
    }
};

template <class Node>
class OArchiveHelper {
public:
    explicit OArchiveHelper(Node& node) : m_node(node) {}

    template <class T>
    OArchiveHelper& io(const char* name, const T& value) {
        Node child = m_node.newNode();
        OSerialize<Node, T>::save(child, value);
        m_node.addObjectMember(name, child);
        return *this;
    }

    template <class T>
    OArchiveHelper& operator&(const T& value) {
        return io("", value);
    }

    template <class T>
    OArchiveHelper& operator<<(const T& value) {
        OSerialize<Node, T>::save(m_node, value);
        return *this;
    }

private:
    Node& m_node;
};

template <class Node>
class IArchiveHelper {
public:
    explicit IArchiveHelper(Node& node) : m_node(node) {}

    // Takes adapters by value too: `ar & EnumAdapter<E>(member)`.
    template <class T>
    IArchiveHelper& io(const char* name, T&& value) {
        typedef typename std::decay<T>::type V;
        Node child = m_node.subMember(name);
        if (child) ISerialize<Node, V>::load(child, value);
        return *this;
    }

    template <class T>
    IArchiveHelper& operator&(T&& value) {
        return io(nullptr, std::forward<T>(value));
    }

    template <class T>
    const IArchiveHelper& operator>>(T& value) const {
        ISerialize<Node, T>::load(m_node, value);
        return *this;
    }

private:
    Node& m_node;
};

}  // namespace serialization
}  // namespace base
