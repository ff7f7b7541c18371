// Maximum serialized sizes of every type, -1 meaning unbounded.
#include <algorithm>
#include <limits>

#include "GenerationContext.h"
#include "TypeInfoBuilder.h"

namespace {

constexpr std::int64_t kUnbounded = -1;
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

std::int64_t align(std::int64_t offset, std::int64_t n)
{
    if (offset < 0 || n <= 1)
        return offset;
    std::int64_t r = offset % n;
    if (r == 0)
        return offset;
    return offset > kMax - (n - r) ? kUnbounded : offset + (n - r);
}

std::int64_t add(std::int64_t offset, std::int64_t n)
{
    if (offset < 0 || n < 0 || offset > kMax - n)
        return kUnbounded;
    return offset + n;
}

std::int64_t product(const std::vector<std::int64_t>& dims)
{
    std::int64_t p = 1;
    for (auto d : dims) {
        if (d <= 0)
            return 0;
        if (p > kMax / d)
            return kMax;
        p *= d;
    }
    return p;
}

// Adds `count` elements in a row. An element's layout depends only on the
// offset modulo 8, so after at most nine elements the growth repeats with a
// fixed period; the rest is computed from that period, exactly and in
// constant time whatever the count.
template <typename Fn>
std::int64_t repeatAdd(std::int64_t offset, std::int64_t count, Fn element)
{
    if (count <= 0 || offset < 0)
        return offset;
    std::vector<std::int64_t> o;  // o[k]: offset after k + 1 elements
    std::int64_t cur = offset;
    for (std::int64_t k = 0; k < count && k < 9; ++k) {
        cur = element(cur);
        if (cur < 0)
            return kUnbounded;
        for (std::size_t i = 0; i < o.size(); ++i) {
            if (o[i] % 8 != cur % 8)
                continue;
            const std::int64_t j = static_cast<std::int64_t>(o.size());  // cur is o[j]
            const std::int64_t period = j - static_cast<std::int64_t>(i);
            const std::int64_t growth = cur - o[i];
            const std::int64_t left = count - 1 - j;
            const std::int64_t full = left / period;
            const std::int64_t rest = left % period;
            if (growth > 0 && full > (kMax - cur) / growth)
                return kUnbounded;
            std::int64_t end = cur + full * growth;
            return add(end, o[i + static_cast<std::size_t>(rest)] - o[i]);
        }
        o.push_back(cur);
    }
    return cur;
}

// Marks a record as being laid out for the lifetime of the guard.
struct LayoutGuard
{
    std::set<const StructInfo*>& set;
    const StructInfo* s;
    bool entered;
    LayoutGuard(std::set<const StructInfo*>& st, const StructInfo* x) : set(st), s(x), entered(st.insert(x).second) {}
    ~LayoutGuard()
    {
        if (entered)
            set.erase(s);
    }
};

}  // namespace

void GenerationContext::computeTypeSizes(TypeInfoBuilder&)
{
    for (auto& e : m_structs) {
        StructInfo* s = e.second;
        if (s->nested)
            continue;
        std::int64_t size = computeMaxSize(s, 0, false);
        s->maxSerializedSize = size == 0 ? kUnbounded : size;
        s->maxSerializedKeySize = computeKeyMaxSize(s, 0, false);
    }
    for (auto& e : m_unions) {
        UnionInfo* u = e.second;
        if (!u->nested)
            u->maxSerializedSize = computeUnionMaxSize(u, 0);
    }
}

std::int64_t GenerationContext::addSequenceMaxSize(SequenceInfo* s, std::int64_t offset)
{
    if (s->bound < 0 || offset < 0)
        return kUnbounded;
    offset = add(align(offset, 4), 4);
    return repeatAdd(offset, s->bound, [&](std::int64_t o) { return addTypeMaxSize(s->element, o); });
}

std::int64_t GenerationContext::addSequenceKeyMaxSize(SequenceInfo* s, std::int64_t offset)
{
    if (s->bound < 0 || offset < 0)
        return kUnbounded;
    offset = add(align(offset, 4), 4);
    return repeatAdd(offset, s->bound, [&](std::int64_t o) { return addTypeKeyMaxSize(s->element, o); });
}

std::int64_t GenerationContext::addTypeMaxSize(TypeRef t, std::int64_t offset)
{
    if (offset < 0 || !t.record)
        return offset < 0 ? kUnbounded : offset;
    switch (t.kind) {
    case KindBaseType: {
        int size = recordAs<BaseTypeInfo>(t)->size;
        return size == 0 ? offset : add(align(offset, size), size);
    }
    case KindEnum: {
        int size = recordAs<EnumInfo>(t)->size;
        return add(align(offset, size), size);
    }
    case KindString: {
        auto* s = recordAs<StringInfo>(t);
        if (s->bound < 0)
            return kUnbounded;
        return add(add(align(offset, 4), 4), (s->bound + 1) * (s->wide ? 2 : 1));
    }
    case KindSequence: return addSequenceMaxSize(recordAs<SequenceInfo>(t), offset);
    case KindStruct: return computeMaxSize(recordAs<StructInfo>(t), offset, false);
    case KindFwdStruct: {
        StructInfo* s = recordAs<FwdStructInfo>(t)->resolved;
        return s ? computeMaxSize(s, offset, false) : offset;
    }
    case KindUnion: return computeUnionMaxSize(recordAs<UnionInfo>(t), offset);
    case KindTypedef: {
        auto* td = recordAs<TypedefInfo>(t);
        return addMemberMaxSize(td->target, td->dimensions, offset);
    }
    default: return offset;
    }
}

std::int64_t GenerationContext::addMemberMaxSize(TypeRef t, const std::vector<std::int64_t>& dims,
                                                 std::int64_t offset)
{
    return repeatAdd(offset, product(dims), [&](std::int64_t o) { return addTypeMaxSize(t, o); });
}

std::int64_t GenerationContext::addTypeKeyMaxSize(TypeRef t, std::int64_t offset)
{
    if (offset < 0 || !t.record)
        return offset < 0 ? kUnbounded : offset;
    switch (t.kind) {
    case KindStruct: return computeKeyMaxSize(recordAs<StructInfo>(t), offset, false);
    case KindFwdStruct: {
        StructInfo* s = recordAs<FwdStructInfo>(t)->resolved;
        return s ? computeKeyMaxSize(s, offset, false) : offset;
    }
    case KindTypedef: {
        auto* td = recordAs<TypedefInfo>(t);
        return addMemberKeyMaxSize(td->target, td->dimensions, offset);
    }
    case KindSequence: return addSequenceKeyMaxSize(recordAs<SequenceInfo>(t), offset);
    default: return addTypeMaxSize(t, offset);
    }
}

std::int64_t GenerationContext::addMemberKeyMaxSize(TypeRef t, const std::vector<std::int64_t>& dims,
                                                    std::int64_t offset)
{
    bool fullElements = t.kind == KindSequence && !dims.empty();
    return repeatAdd(offset, product(dims), [&](std::int64_t o) {
        return fullElements ? addTypeMaxSize(t, o) : addTypeKeyMaxSize(t, o);
    });
}

std::int64_t GenerationContext::layoutMembers(const std::vector<MemberInfo>& members, int extensibility,
                                              bool keysOnly, std::int64_t offset, bool asBasePart)
{
    // The members are not changed except for their long-header flag.
    auto& ms = const_cast<std::vector<MemberInfo>&>(members);
    for (MemberInfo& m : ms) {
        if (keysOnly && !m.key)
            continue;
        if (extensibility != ExtMutable) {
            offset = keysOnly ? addMemberKeyMaxSize(m.type, m.dimensions, offset)
                              : addMemberMaxSize(m.type, m.dimensions, offset);
            if (offset < 0)
                return kUnbounded;
            continue;
        }
        std::int64_t s = keysOnly ? addMemberKeyMaxSize(m.type, m.dimensions, 0)
                                  : addMemberMaxSize(m.type, m.dimensions, 0);
        if (s < 0 || s > 65535)
            m.longParameterHeader = true;
        if (offset < 0)
            continue;
        if (s < 0) {
            offset = kUnbounded;
            continue;
        }
        offset = align(add(add(align(offset, 2), m.longParameterHeader ? 12 : 4), s), 4);
    }
    if (extensibility == ExtMutable && !asBasePart && offset >= 0)
        offset = add(offset, 4);
    return offset;
}

std::int64_t GenerationContext::computeMaxSize(StructInfo* s, std::int64_t offset, bool asBasePart)
{
    if (offset < 0 || m_layingOut.count(s))
        return kUnbounded;  // a struct reached again while laid out has no bound
    LayoutGuard guard(m_layingOut, s);
    if (s->base) {
        offset = computeMaxSize(s->base, offset, true);
        if (offset < 0)
            return kUnbounded;
    }
    return layoutMembers(s->members, s->extensibility, false, offset, asBasePart);
}

std::int64_t GenerationContext::computeKeyMaxSize(StructInfo* s, std::int64_t offset, bool asBasePart)
{
    if (!s->hasKey)
        return computeMaxSize(s, offset, asBasePart);
    if (offset < 0 || m_layingOut.count(s))
        return kUnbounded;
    LayoutGuard guard(m_layingOut, s);
    if (s->base) {
        offset = computeKeyMaxSize(s->base, offset, true);
        if (offset < 0)
            return kUnbounded;
    }
    return layoutMembers(s->members, s->extensibility, true, offset, asBasePart);
}

std::int64_t GenerationContext::computeUnionMaxSize(UnionInfo* u, std::int64_t offset)
{
    if (offset < 0 || m_layingOutUnions.count(u))
        return kUnbounded;
    m_layingOutUnions.insert(u);
    std::int64_t result;
    if (u->extensibility != ExtMutable) {
        std::int64_t start = addTypeMaxSize(u->discriminator, offset);
        result = start;
        for (UnionCaseInfo& c : u->cases) {
            std::int64_t end = addMemberMaxSize(c.memberType, c.memberDimensions, start);
            if (end < 0) {
                result = kUnbounded;
                break;
            }
            result = std::max(result, end);
        }
    } else {
        std::int64_t ds = addTypeMaxSize(u->discriminator, 0);
        result = align(add(add(align(offset, 2), 4), ds), 4);
        std::int64_t m = 0;
        for (UnionCaseInfo& c : u->cases) {
            std::int64_t s = addMemberMaxSize(c.memberType, c.memberDimensions, 0);
            if (s < 0 || s > 65535)
                c.longParameterHeader = true;
            if (s < 0) {
                result = kUnbounded;
                break;
            }
            m = std::max(m, s);
        }
        // The writer ends a mutable union's parameter list with its list-end marker.
        if (result >= 0)
            result = add(align(add(add(align(result, 2), m >= 65536 ? 12 : 4), m), 4), 4);
    }
    m_layingOutUnions.erase(u);
    return result;
}
