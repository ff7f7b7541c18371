// The type object of a 20-member struct written and read as discovery does,
// against the same parameter headers and values written and read with the
// CDR functions directly in one flat pass.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <string.h>

#include <vector>

#include "BenchSupport.h"
#include "CDRSerializer.h"
#include "MessageBlock.h"
#include "QNMemPool.h"
#include "TypeCodeImpl.h"
#include "TypeObject.h"

namespace {

const int kMembers = 20;

struct Fixture {
    TypeCodeHeader* tc = nullptr;
    TypeObject* obj = nullptr;
    QN_UINT32 size = 0;
    Fixture()
    {
        TypeCodeFactoryImpl* f = TypeCodeFactoryGetInstance();
        tc = TypeCodeFactoryCreateStructTC(f, "BenchSample", DDS_EXTENSIBLE_EXTENSIBILITY);
        for (int i = 0; i < kMembers; ++i) {
            char name[16];
            snprintf(name, sizeof(name), "field_%d", i);
            TypeCodeAddMemberToStruct(tc, i, i, name, TypeCodeFactoryGetPrimitiveTC(f, DDS_TK_INT), i == 0, QN_FALSE);
        }
        obj = TypeObjectFactoryCreateFromTypeCode(tc);
        size = TypeObjectGetSize(obj);
    }
    ~Fixture()
    {
        TypeObjectFactoryDeleteTypeObject(obj);
        QNDealloc(nullptr, obj);
        TypeCodeFactoryDeleteTC(TypeCodeFactoryGetInstance(), tc);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// The flat pass: the same bytes from the struct element's fields.
struct Ext {
    CDRSerializer* s;
    QN_INT8* place;
    QN_UINT32 space;
    Ext(CDRSerializer* ser, QN_UINT32 id) : s(ser), place(ParameterHeaderSerialize(ser, true, false, id)), space(ser->m_totalSpace) {}
    ~Ext() { ParameterLenSerialize(s, place, space - s->m_totalSpace, 4); }
};

void putId(CDRSerializer* s, const TypeObjectTypeId& id)
{
    CDRSerializerPutUntype(s, &id.m_d, 2);
    if (static_cast<QN_UINT16>(id.m_d) < 14) {
        CDRSerializerPutUntype(s, &id.m_u.m_primitiveTypeId, 2);
    } else {
        CDRSerializerPutUntype(s, &id.m_u.m_constructedTypId, 8);
    }
}

void putEnd(CDRSerializer* s)
{
    const QN_UINT16 end[2] = {0x3F02, 0};
    CDRSerializerPutUntype(s, &end[0], 2);
    CDRSerializerPutUntype(s, &end[1], 2);
    s->m_index = 0;
}

void flatEncode(const TypeObject* obj, CDRSerializer* s)
{
    const TypeLibraryElement* e = TypeLibraryElementSeq_get_reference(&obj->m_library->m_element, 0);
    const QNStructureType& st = e->m_u.m_structureType;
    const QN_UINT32 zero = 0, one = 1, count = st.m_member._length;
    {
        Ext lib(s, 0);
        CDRSerializerPutUntype(s, &one, 4);
        QN_INT8* kind = ParameterHeaderSerialize(s, false, false, 0);
        const QN_UINT32 k = static_cast<QN_UINT32>(e->m_d), space = s->m_totalSpace;
        CDRSerializerPutUntype(s, &k, 4);
        ParameterLenSerialize(s, kind, space - s->m_totalSpace, 2);
        {
            Ext body(s, 9);
            {
                Ext prop(s, 0);
                CDRSerializerPutUntype(s, &st.m_property.m_flag, 2);
                putId(s, st.m_property.m_typeId);
                CDRSerializerPutString(s, st.m_property.m_name, static_cast<QN_UINT32>(strlen(st.m_property.m_name)) + 1);
            }
            {
                Ext ann(s, 1);
                CDRSerializerPutUntype(s, &zero, 4);
            }
            {
                Ext base(s, 100);
                putId(s, st.m_baseType);
            }
            {
                Ext members(s, 101);
                CDRSerializerPutUntype(s, &count, 4);
                for (QN_UINT32 i = 0; i < count; ++i) {
                    const QNMemberProperty& p = st.m_member._contiguousBuffer[i].m_property;
                    {
                        Ext prop(s, 0);
                        CDRSerializerPutUntype(s, &p.m_flag, 2);
                        CDRSerializerPutUntype(s, &p.m_memberId, 4);
                        putId(s, p.m_typeId);
                        CDRSerializerPutString(s, p.m_name, static_cast<QN_UINT32>(strlen(p.m_name)) + 1);
                    }
                    {
                        Ext ann(s, 1);
                        CDRSerializerPutUntype(s, &zero, 4);
                    }
                    putEnd(s);
                }
            }
            putEnd(s);
        }
        putEnd(s);
    }
    {
        Ext top(s, 1);
        putId(s, obj->m_typeId);
    }
    putEnd(s);
}

// Reads the same bytes back in their known order into plain fields.
struct FlatMember {
    QN_UINT16 flag;
    QN_INT32 id;
    TypeObjectTypeId type;
    char name[256];
};

// Opens a parameter; close moves past its padding.
struct Param {
    CDRDeserializer* d;
    QN_UINT32 begin = 0;
    QN_UINT32 len = 0;
    bool ok;
    explicit Param(CDRDeserializer* des) : d(des)
    {
        QN_UINT32 id;
        QN_BOOLEAN ext, mu;
        ok = ParameterHeaderDeserialize(d, &id, &len, &ext, &mu) == 0;
        begin = d->m_totalRemains;
    }
    bool close() { return ok && CDRDeserializerAheadLength(d, begin, len); }
};

void getId(CDRDeserializer* d, TypeObjectTypeId* id)
{
    CDRDeserializerGetUntype(d, &id->m_d, 2);
    if (static_cast<QN_UINT16>(id->m_d) < 14) {
        CDRDeserializerGetUntype(d, &id->m_u.m_primitiveTypeId, 2);
    } else {
        CDRDeserializerGetUntype(d, &id->m_u.m_constructedTypId, 8);
    }
}

bool flatDecode(CDRDeserializer* d, std::vector<FlatMember>& members, TypeObjectTypeId* top)
{
    QN_UINT32 count = 0, kind = 0, ann = 0, len = 0;
    QN_UINT16 flag = 0;
    char name[256];
    TypeObjectTypeId own, base;
    bool ok = true;
    Param lib(d);
    CDRDeserializerGetUntype(d, &count, 4);
    Param kindParam(d);
    CDRDeserializerGetUntype(d, &kind, 4);
    ok = kindParam.close() && ok;
    Param body(d);
    {
        Param prop(d);
        CDRDeserializerGetUntype(d, &flag, 2);
        getId(d, &own);
        CDRDeserializerGetString(d, name, &len, sizeof(name));
        ok = prop.close() && ok;
    }
    {
        Param a(d);
        CDRDeserializerGetUntype(d, &ann, 4);
        ok = a.close() && ok;
    }
    {
        Param b(d);
        getId(d, &base);
        ok = b.close() && ok;
    }
    Param list(d);
    CDRDeserializerGetUntype(d, &count, 4);
    if (count > members.size()) {
        return false;
    }
    for (QN_UINT32 i = 0; i < count; ++i) {
        FlatMember& m = members[i];
        Param prop(d);
        CDRDeserializerGetUntype(d, &m.flag, 2);
        CDRDeserializerGetUntype(d, &m.id, 4);
        getId(d, &m.type);
        CDRDeserializerGetString(d, m.name, &len, sizeof(m.name));
        ok = prop.close() && ok;
        Param a(d);
        CDRDeserializerGetUntype(d, &ann, 4);
        ok = a.close() && ok;
        ok = Param(d).close() && ok;  // member list end
    }
    ok = list.close() && ok;
    ok = Param(d).close() && ok;  // body list end
    ok = body.close() && ok;
    ok = Param(d).close() && ok;  // element list end
    ok = lib.close() && ok;
    Param t(d);
    getId(d, top);
    ok = t.close() && ok;
    return Param(d).close() && ok;
}

std::vector<QN_INT8> encoded()
{
    const Fixture& f = fixture();
    return omkbench::cdrEncoded(f.size, [&](CDRSerializer* s) { TypeObjectSerialize(f.obj, s); });
}

void BM_FlatEncode(benchmark::State& state)
{
    const Fixture& f = fixture();
    omkbench::cdrEncodeLoop(state, f.size, [&](CDRSerializer* s) {
        flatEncode(f.obj, s);
        return true;
    });
}

void BM_TypeObjectEncode(benchmark::State& state)
{
    const Fixture& f = fixture();
    omkbench::cdrEncodeLoop(state, f.size, [&](CDRSerializer* s) { return TypeObjectSerialize(f.obj, s) == 0; });
}

void BM_FlatDecode(benchmark::State& state)
{
    std::vector<QN_INT8> buf = encoded();
    std::vector<FlatMember> members(kMembers);
    TypeObjectTypeId top;
    omkbench::cdrDecodeLoop(state, buf, [&](CDRDeserializer* d) {
        const bool ok = flatDecode(d, members, &top);
        benchmark::DoNotOptimize(members.data());
        return ok;
    });
}

void BM_TypeObjectDecode(benchmark::State& state)
{
    std::vector<QN_INT8> buf = encoded();
    TypeObject obj;
    omkbench::cdrDecodeLoop(state, buf, [&](CDRDeserializer* d) {
        obj.m_library = nullptr;
        const QN_INT32 r = TypeObjectDeserialize(&obj, d);
        TypeObjectFactoryDeleteTypeObject(&obj);
        return r == 0;
    });
}

BENCHMARK(BM_FlatEncode);
BENCHMARK(BM_TypeObjectEncode);
BENCHMARK(BM_FlatDecode);
BENCHMARK(BM_TypeObjectDecode);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    omkbench::RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printf("\n%d-member struct type object, %u bytes; bytes/s over the flat CDR pass:\n", kMembers,
           fixture().size);
    printf("  encode %.3f\n  decode %.3f\n", reporter.ratio("BM_TypeObjectEncode", "BM_FlatEncode"),
           reporter.ratio("BM_TypeObjectDecode", "BM_FlatDecode"));
    benchmark::Shutdown();
    return 0;
}
