/*
 * Bit fields are packed greedily into runs, one group per call of bitFieldRuns, and bitFieldUnits
 * then turns the runs of both groups into sized units. Those units point into the run vectors,
 * which must outlive them and stay unchanged.
 */
#include "BitFieldRuns.h"

#include <cstdio>
#include <utility>

#include "GenerationContext.h"

std::vector<const MemberInfo*> cMemberOrder(const StructInfo* s)
{
    std::vector<const MemberInfo*> ms;
    for (const MemberInfo& m : s->members)
        ms.push_back(&m);
    // Stops at the first member with a negative width, so members behind it keep their places.
    // Swapping can reorder equal widths, so a stable sort would not give the same order.
    for (std::size_t i = 0; i < ms.size() && ms[i]->bitWidth >= 0; ++i)
        for (std::size_t j = i + 1; j < ms.size() && ms[j]->bitWidth >= 0; ++j)
            if (ms[j]->bitWidth < ms[i]->bitWidth)
                std::swap(ms[i], ms[j]);
    return ms;
}

std::vector<BitFieldRun> bitFieldRuns(const std::vector<const MemberInfo*>& members, bool charGroup)
{
    std::vector<BitFieldRun> out;
    const int limit = charGroup ? 8 : 32;
    for (const MemberInfo* m : members) {
        if (m->bitWidth <= 0)
            continue;
        TypeRef r = GenerationContext::resolveTypedef(m->type);
        bool isChar = r.kind == KindBaseType && recordAs<BaseTypeInfo>(r)->size == 1;
        if (isChar != charGroup)
            continue;
        // A field is never split: char widths 3, 4, 2 give runs of 7 and 2, since 7 + 2 exceeds 8.
        if (out.empty() || out.back().width + m->bitWidth > limit)
            out.push_back(BitFieldRun());
        out.back().fields.push_back(m);
        out.back().width += m->bitWidth;
    }
    return out;
}

std::vector<BitFieldUnit> bitFieldUnits(const std::vector<BitFieldRun>& chars, const std::vector<BitFieldRun>& longs)
{
    std::vector<BitFieldUnit> out;
    for (const BitFieldRun& r : chars)
        out.push_back(BitFieldUnit{1, true, false, &r});
    for (std::size_t i = 0; i < longs.size(); ++i) {
        const bool last = i + 1 == longs.size();
        const int w = longs[i].width;
        const int rest = w <= 8 ? 1 : (w <= 16 ? 2 : 4);
        out.push_back(BitFieldUnit{last ? rest : 4, false, last, &longs[i]});
    }
    return out;
}

std::string bitFieldMask(int width)
{
    unsigned long long m = width >= 32 ? 0xFFFFFFFFull : ((1ull << width) - 1);
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%llXu", m);
    return buf;
}
