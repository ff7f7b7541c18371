#pragma once
// Builders and codec helpers shared by the type-object tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CDRSerializer.h"
#include "MessageBlock.h"
#include "QNMemPool.h"
#include "TypeCodeImpl.h"
#include "TypeObject.h"
#include "WireTestSupport.h"

namespace typeobjtest {

using wiretest::Bytes;

// Owns a type object made by the factory or read from bytes.
struct Obj {
    TypeObject* p = nullptr;
    Obj() = default;
    explicit Obj(TypeObject* o) : p(o) {}
    ~Obj() { reset(); }
    Obj(const Obj&) = delete;
    Obj& operator=(const Obj&) = delete;
    void reset()
    {
        if (p != nullptr) {
            TypeObjectFactoryDeleteTypeObject(p);
            QNDealloc(nullptr, p);
            p = nullptr;
        }
    }
    TypeObject* operator->() const { return p; }
    TypeLibraryElement* element(DDS_ULong i) const
    {
        return TypeLibraryElementSeq_get_reference(&p->m_library->m_element, i);
    }
    DDS_ULong size() const { return p->m_library->m_element._length; }
};

// Owns a type code (shared primitive codes are left alone by the factory).
struct Tc {
    TypeCodeHeader* tc = nullptr;
    explicit Tc(TypeCodeHeader* c = nullptr) : tc(c) {}
    ~Tc()
    {
        if (tc != nullptr) {
            TypeCodeFactoryDeleteTC(TypeCodeFactoryGetInstance(), tc);
        }
    }
    Tc(const Tc&) = delete;
    Tc& operator=(const Tc&) = delete;
    operator TypeCodeHeader*() const { return tc; }
};

inline TypeCodeFactoryImpl* factory()
{
    return TypeCodeFactoryGetInstance();
}

inline TypeCodeHeader* prim(TCTypeKind k)
{
    return TypeCodeFactoryGetPrimitiveTC(factory(), k);
}

// A library built slot by slot (room made up front, so adding never copies
// the elements already there).
struct Lib {
    TypeLibraryImpl* lib;
    explicit Lib(DDS_ULong room = 16) : lib(make(room)) {}
    ~Lib()
    {
        if (lib != nullptr) {
            TypeLibraryElementSeq_finalize(&lib->m_element);
            QNDealloc(nullptr, lib);
        }
    }
    Lib(const Lib&) = delete;
    Lib& operator=(const Lib&) = delete;
    static TypeLibraryImpl* make(DDS_ULong room = 16)
    {
        TypeLibraryImpl* l = static_cast<TypeLibraryImpl*>(QNMalloc(nullptr, sizeof(TypeLibraryImpl)));
        TypeLibraryElementSeq_initialize(&l->m_element);
        TypeLibraryElementSeq_set_maximum(&l->m_element, room);
        return l;
    }
    // Hands the library over (to a module element or a type object).
    TypeLibraryImpl* release()
    {
        TypeLibraryImpl* l = lib;
        lib = nullptr;
        return l;
    }
    TypeLibraryElement* add(TypeLibraryElementKind kind)
    {
        const DDS_ULong n = lib->m_element._length;
        TypeLibraryElementSeq_set_length(&lib->m_element, n + 1);
        TypeLibraryElement* e = TypeLibraryElementSeq_get_reference(&lib->m_element, n);
        e->m_d = kind;
        return e;
    }
};

inline TypeObjectTypeId typeId(QN_INT16 kind, QN_INT64 value)
{
    TypeObjectTypeId id;
    id.m_u.m_constructedTypId = 0;
    id.m_d = kind;
    if (static_cast<QN_UINT16>(kind) < 14) {
        id.m_u.m_primitiveTypeId = static_cast<QN_INT16>(value);
    } else {
        id.m_u.m_constructedTypId = value;
    }
    return id;
}

// Runs write over a fresh serializer of the given capacity; the bytes written.
template <class F>
Bytes encodeWith(QN_UINT32 capacity, bool little, F&& write, QN_INT32 expect = 0)
{
    std::vector<QN_INT8> buf(capacity + 1u);
    MessageBlock mb;
    MessageBlockInit(&mb, buf.data(), capacity, nullptr, false);
    CDRSerializer s;
    CDRSerializerInitial(&s, &mb, little);
    EXPECT_EQ(expect, write(&s));
    return Bytes(buf.begin(), buf.begin() + mb.m_wrPtr);
}

inline Bytes encode(const TypeObject* obj, bool little)
{
    return encodeWith(TypeObjectGetSize(obj) + 64u, little,
                      [&](CDRSerializer* s) { return TypeObjectSerialize(obj, s); });
}

// A deserializer over an exact copy of the bytes.
struct Reader {
    std::vector<QN_INT8> buf;
    MessageBlock mb;
    CDRDeserializer d;
    Reader(const Bytes& bytes, bool little) : buf(bytes.begin(), bytes.end())
    {
        buf.push_back(0);
        MessageBlockInit(&mb, buf.data(), static_cast<QN_UINT32>(bytes.size()), nullptr, false);
        mb.m_wrPtr = static_cast<QN_UINT32>(bytes.size());
        CDRDeserializerInitial(&d, &mb, little);
    }
    CDRDeserializer* operator&() { return &d; }
};

// Reads a type object; the result code goes to *result.
inline TypeObject* decode(const Bytes& bytes, bool little, QN_INT32* result)
{
    Reader r(bytes, little);
    TypeObject* obj = static_cast<TypeObject*>(QNMalloc(nullptr, sizeof(TypeObject)));
    obj->m_library = nullptr;
    *result = TypeObjectDeserialize(obj, &r.d);
    return obj;
}

// Replaces the first occurrence of from (which must be there) with to.
inline void patch(Bytes& bytes, const Bytes& from, const Bytes& to)
{
    for (size_t i = 0; i + from.size() <= bytes.size(); ++i) {
        if (std::equal(from.begin(), from.end(), bytes.begin() + static_cast<long>(i))) {
            std::copy(to.begin(), to.end(), bytes.begin() + static_cast<long>(i));
            return;
        }
    }
    ADD_FAILURE() << "pattern not found";
}

inline TypeCodeHeader* structCode(const char* name, ExtensibilityKind ext,
                                  std::initializer_list<std::pair<const char*, TypeCodeHeader*>> members)
{
    TypeCodeHeader* s = TypeCodeFactoryCreateStructTC(factory(), name, ext);
    QN_UINT32 i = 0;
    for (const auto& m : members) {
        TypeCodeAddMemberToStruct(s, i, i, m.first, m.second, QN_FALSE, QN_FALSE);
        ++i;
    }
    return s;
}

}  // namespace typeobjtest
