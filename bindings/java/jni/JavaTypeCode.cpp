// The library's type code of a Java type, built from the token line of the
// Java type code (TypeCodeText): the one the participant announces for it.
#include <stdlib.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "JavaBinding.h"
#include "TypeCodeFactory.h"

namespace qnddsjava {

namespace {

class Builder {
public:
    explicit Builder(const std::string& text) : m_in(text) {}

    DDS::TypeCode* type()
    {
        std::string tag;
        if (!(m_in >> tag) || ++m_depth > 64) {
            return nullptr;
        }
        DDS::TypeCode* tc = one(tag);
        --m_depth;
        return tc;
    }

    bool done() { return !(m_in >> std::ws).good() || m_in.peek() == EOF; }

private:
    template <class T>
    bool read(T& v)
    {
        return static_cast<bool>(m_in >> v);
    }

    // A count read from outside: bounded, so a broken line cannot make us loop long.
    bool count(unsigned& n)
    {
        long long v = 0;
        if (!read(v) || v < 0 || v > 100000) {
            return false;
        }
        n = static_cast<unsigned>(v);
        return true;
    }

    DDS::TypeCode* one(const std::string& tag)
    {
        DDS::TypeCodeFactory& f = DDS::TypeCodeFactory::getInstance();
        if (tag == "P") {
            int kind = 0;
            return read(kind) ? f.getPrimitiveTC(static_cast<TCTypeKind>(kind)) : nullptr;
        }
        if (tag == "T") {
            unsigned bound = 0;
            return read(bound) ? f.createStringTC(bound) : nullptr;
        }
        if (tag == "Q") {
            unsigned bound = 0;
            DDS::TypeCode* e = read(bound) ? type() : nullptr;
            return e == nullptr ? nullptr : f.createSequenceTC(bound, e);
        }
        if (tag == "A") {
            unsigned n = 0;
            if (!count(n) || n == 0) {
                return nullptr;
            }
            std::vector<unsigned> dims(n);
            for (unsigned& d : dims) {
                if (!read(d)) {
                    return nullptr;
                }
            }
            DDS::TypeCode* e = type();
            return e == nullptr ? nullptr : f.createArrayTC(n, dims.data(), e);
        }
        if (tag == "R") {
            std::string name;
            if (!read(name)) {
                return nullptr;
            }
            auto it = m_named.find(name);
            return it == m_named.end() ? nullptr : it->second;
        }
        if (tag == "E") {
            return enumType();
        }
        if (tag == "U") {
            return unionType();
        }
        if (tag == "S") {
            return structType();
        }
        return nullptr;
    }

    DDS::TypeCode* enumType()
    {
        std::string name;
        unsigned bits = 0, n = 0;
        if (!read(name) || !read(bits) || !count(n)) {
            return nullptr;
        }
        DDS::TypeCode* tc = DDS::TypeCodeFactory::getInstance().createEnumTC(name.c_str(), bits,
                                                                              DDS_FINAL_EXTENSIBILITY);
        if (tc == nullptr) {
            return nullptr;
        }
        m_named[name] = tc;
        for (unsigned i = 0; i < n; ++i) {
            std::string member;
            long long value = 0;
            if (!read(member) || !read(value) || tc->addMemberToEnum(i, member.c_str(),
                                                                     static_cast<unsigned>(value)) < 0) {
                return nullptr;
            }
        }
        return tc;
    }

    DDS::TypeCode* unionType()
    {
        std::string name;
        int defaultIndex = -1;
        if (!read(name) || !read(defaultIndex)) {
            return nullptr;
        }
        DDS::TypeCode* disc = type();
        unsigned n = 0;
        if (disc == nullptr || !count(n)) {
            return nullptr;
        }
        DDS::TypeCode* tc = DDS::TypeCodeFactory::getInstance().createUnionTC(
            name.c_str(), disc, defaultIndex < 0 ? 0xFFFFFFFFu : static_cast<unsigned>(defaultIndex));
        if (tc == nullptr) {
            return nullptr;
        }
        m_named[name] = tc;
        for (unsigned i = 0; i < n; ++i) {
            std::string member;
            unsigned labelCount = 0;
            if (!read(member) || !count(labelCount)) {
                return nullptr;
            }
            std::vector<unsigned> labels(labelCount);
            for (unsigned& l : labels) {
                long long v = 0;
                if (!read(v)) {
                    return nullptr;
                }
                l = static_cast<unsigned>(v);
            }
            DDS::TypeCode* mt = type();
            if (mt == nullptr ||
                tc->addMemberToUnion(i, member.c_str(), labelCount, labels.empty() ? nullptr : labels.data(), mt) < 0) {
                return nullptr;
            }
        }
        return tc;
    }

    DDS::TypeCode* structType()
    {
        std::string name;
        int ext = 0, hasBase = 0;
        if (!read(name) || !read(ext) || !read(hasBase) || ext < 0 || ext > 2) {
            return nullptr;
        }
        DDS::TypeCodeFactory& f = DDS::TypeCodeFactory::getInstance();
        DDS::TypeCode* base = hasBase != 0 ? type() : nullptr;
        if (hasBase != 0 && base == nullptr) {
            return nullptr;
        }
        const ExtensibilityKind kind = static_cast<ExtensibilityKind>(ext);
        DDS::TypeCode* tc = base != nullptr ? f.createValueTypeTC(name.c_str(), DDS_MODIFIER_NONE, kind, base)
                                            : f.createStructTC(name.c_str(), kind);
        unsigned n = 0;
        if (tc == nullptr || !count(n)) {
            return nullptr;
        }
        m_named[name] = tc;
        for (unsigned i = 0; i < n; ++i) {
            long long id = 0;
            int key = 0;
            std::string member;
            if (!read(id) || !read(key) || !read(member)) {
                return nullptr;
            }
            DDS::TypeCode* mt = type();
            const unsigned mid = static_cast<unsigned>(id);
            const int r = mt == nullptr ? -1
                          : base != nullptr
                              ? tc->addMemberToValueType(i, mid, member.c_str(), mt, key != 0, false)
                              : tc->addMemberToStruct(i, mid, member.c_str(), mt, key != 0, false);
            if (r < 0) {
                return nullptr;
            }
        }
        return tc;
    }

    std::istringstream m_in;
    std::map<std::string, DDS::TypeCode*> m_named;
    int m_depth = 0;
};

}  // namespace

TypeCodeHeader* typeCodeFromText(const char* text)
{
    if (text == nullptr) {
        return nullptr;
    }
    Builder b(text);
    DDS::TypeCode* tc = b.type();
    return tc == nullptr || !b.done() ? nullptr : tc->getImpl();
}

}  // namespace qnddsjava
