// Arbitrary sample bytes against a fixed type holding strings and nested
// sequences, filtered by expressions over every kind of field: the walk
// must never read outside the chain, whatever the counts and lengths say.
//
// Input: [cut] [order] body...; cut splits the body into two blocks.
#include <cstddef>
#include <cstdint>

#include "ContentFilteredTopicImpl.h"
#include "FuzzChain.h"
#include "QuietDdsLog.h"
#include "TypeCodeKind.h"

namespace {

const bool g_quiet = fuzzsupport::quietDdsLog();

void check(bool ok)
{
    if (!ok) __builtin_trap();
}

TypeCodeHeader* member(TypeCodeHeader* s, QN_UINT32 i, const char* name, TypeCodeHeader* tc)
{
    check(TypeCodeAddMemberToStruct(s, i, i, name, tc, QN_FALSE, QN_FALSE) >= 0);
    return s;
}

// struct Inner { unsigned long v; string tag; };
// struct Elem { char c; sequence<Inner> inner; short h; };
// struct T { long x; string name; sequence<Elem> items; double z;
//            sequence<long long> nums; boolean flag; };
TypeCodeHeader* makeType()
{
    TypeCodeFactoryImpl* f = TypeCodeFactoryGetInstance();
    TypeCodeHeader* str = TypeCodeFactoryCreateStringTC(f, 0);
    TypeCodeHeader* inner = TypeCodeFactoryCreateStructTC(f, "Inner", DDS_FINAL_EXTENSIBILITY);
    member(inner, 0, "v", TypeCodeFactoryGetPrimitiveTC(f, DDS_TK_UINT));
    member(inner, 1, "tag", str);
    TypeCodeHeader* innerSeq = TypeCodeFactoryCreateSequenceTC(f, 0, inner);
    TypeCodeHeader* elem = TypeCodeFactoryCreateStructTC(f, "Elem", DDS_FINAL_EXTENSIBILITY);
    member(elem, 0, "c", TypeCodeFactoryGetPrimitiveTC(f, DDS_TK_CHAR));
    member(elem, 1, "inner", innerSeq);
    member(elem, 2, "h", TypeCodeFactoryGetPrimitiveTC(f, DDS_TK_SHORT));
    TypeCodeHeader* t = TypeCodeFactoryCreateStructTC(f, "T", DDS_FINAL_EXTENSIBILITY);
    member(t, 0, "x", TypeCodeFactoryGetPrimitiveTC(f, DDS_TK_INT));
    member(t, 1, "name", str);
    member(t, 2, "items", TypeCodeFactoryCreateSequenceTC(f, 0, elem));
    member(t, 3, "z", TypeCodeFactoryGetPrimitiveTC(f, DDS_TK_DOUBLE));
    member(t, 4, "nums", TypeCodeFactoryCreateSequenceTC(f, 0, TypeCodeFactoryGetPrimitiveTC(f, DDS_TK_LONGLONG)));
    member(t, 5, "flag", TypeCodeFactoryGetPrimitiveTC(f, DDS_TK_BOOLEAN));
    return t;
}

struct Filters {
    ContentFilteredTopicImpl* cft[3];
    Filters()
    {
        TypeCodeHeader* t = makeType();
        DDS_StringSeq para;
        DDS_String p0 = const_cast<char*>("3");
        DDS_String p1 = const_cast<char*>("'ab'");
        DDS_StringSeq_append_autosize(&para, &p0);
        DDS_StringSeq_append_autosize(&para, &p1);
        const char* exps[3] = {
            "x > %0 OR name = %1 OR z BETWEEN 1 TO 2",
            "items[1].inner[0].tag = 'q' AND items[0].h < 5 OR NOT (items[300].c = 'a')",
            "nums[2] = 0x10 OR flag = 1 AND items[2].inner[7].v >= 1",
        };
        for (int i = 0; i < 3; ++i) {
            cft[i] = ContentFilteredTopicImplBuild("cft", nullptr, t, exps[i], &para);
            check(cft[i] != nullptr);
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)g_quiet;
    static Filters filters;
    if (size < 2) return 0;
    const uint8_t* p = data + 2;
    const size_t n = size - 2;
    fuzzsupport::Chain in(p, n, n ? data[0] % (n + 1) : 0);
    const bool little = (data[1] & 1) != 0;
    for (ContentFilteredTopicImpl* cft : filters.cft) {
        (void)ContentFilteredTopicEvaluateFilterExp(cft, in.first(), little);
        check(in.intact() && in.blocks[0].m_rdPtr == 0 && in.blocks[1].m_rdPtr == 0);
    }
    return 0;
}
