#include "Nesting.h"

#include <set>
#include <vector>

#include "GenerationContext.h"

namespace nesting {

namespace {

// The types a sample of `t` holds directly, by value, through pointers or as
// sequence elements.
void children(const TypeRef& t, std::vector<TypeRef>& out)
{
    switch (t.kind) {
    case KindStruct: {
        const auto* s = recordAs<StructInfo>(t);
        if (s->base)
            out.push_back(TypeRef{KindStruct, s->base});
        for (const MemberInfo& m : s->members)
            out.push_back(m.type);
        return;
    }
    case KindUnion:
        for (const UnionCaseInfo& c : recordAs<UnionInfo>(t)->cases)
            out.push_back(c.memberType);
        return;
    case KindTypedef: out.push_back(recordAs<TypedefInfo>(t)->target); return;
    case KindSequence: out.push_back(recordAs<SequenceInfo>(t)->element); return;
    case KindFwdStruct:
        if (recordAs<FwdStructInfo>(t)->resolved)
            out.push_back(TypeRef{KindStruct, recordAs<FwdStructInfo>(t)->resolved});
        return;
    default: return;
    }
}

// A level starts right in `t`: a sequence of a recursive type, seen through
// typedefs and sequences.
bool levelIn(TypeRef t)
{
    for (int guard = 0; guard < 1000; ++guard) {
        t = GenerationContext::resolveTypedef(t);
        if (t.kind != KindSequence || !t.record)
            return false;
        if (recursiveElements(recordAs<SequenceInfo>(t)))
            return true;
        t = recordAs<SequenceInfo>(t)->element;
    }
    return false;
}

bool holds(const TypeRef& t, std::set<const InfoRecord*>& open)
{
    const TypeRef r = structOrUnion(t);
    if (!r.record)
        return false;
    if (r.kind != KindStruct && r.kind != KindUnion)
        return levelIn(r) || (r.kind == KindSequence && holds(recordAs<SequenceInfo>(r)->element, open));
    if (r.record->holdsSamplesMemo >= 0)
        return r.record->holdsSamplesMemo != 0;
    if (!open.insert(r.record).second)
        return false;  // on the path already: what it holds is decided there
    bool found = false;
    // Levels that start in the type itself first, so that a type on the
    // current path is never asked about a part of the path.
    if (r.kind == KindStruct)
        for (const MemberInfo& m : recordAs<StructInfo>(r)->members) {
            const int k = structOrUnion(m.type).kind;
            found = found || (m.shared && (k == KindStruct || k == KindUnion)) || levelIn(m.type);
        }
    else
        for (const UnionCaseInfo& c : recordAs<UnionInfo>(r)->cases)
            found = found || levelIn(c.memberType);
    std::vector<TypeRef> next;
    children(r, next);
    for (const TypeRef& c : next)
        found = found || holds(c, open);
    open.erase(r.record);
    r.record->holdsSamplesMemo = found ? 1 : 0;
    return found;
}

}  // namespace

TypeRef structOrUnion(const TypeRef& t)
{
    TypeRef r = GenerationContext::resolveTypedef(t);
    if (r.kind == KindFwdStruct && r.record && recordAs<FwdStructInfo>(r)->resolved)
        return TypeRef{KindStruct, recordAs<FwdStructInfo>(r)->resolved};
    return r;
}

bool holdsSamples(const TypeRef& t)
{
    std::set<const InfoRecord*> open;
    return holds(t, open);
}

bool recursive(const TypeRef& t)
{
    const TypeRef self = structOrUnion(t);
    if ((self.kind != KindStruct && self.kind != KindUnion) || !self.record)
        return false;
    if (self.record->recursiveMemo >= 0)
        return self.record->recursiveMemo != 0;
    // Every type reachable from the members; the type is recursive when it is one of them.
    std::set<const InfoRecord*> seen;
    std::vector<TypeRef> todo;
    children(self, todo);
    bool found = false;
    while (!todo.empty() && !found) {
        TypeRef c = todo.back();
        todo.pop_back();
        if (c.kind == KindFwdStruct)
            c = structOrUnion(c);
        if (!c.record || !seen.insert(c.record).second)
            continue;
        found = c.record == self.record;
        children(c, todo);
    }
    self.record->recursiveMemo = found ? 1 : 0;
    return found;
}

bool recursiveElements(const SequenceInfo* s)
{
    return s && recursive(s->element);
}

bool recursiveSequence(const TypeRef& t)
{
    const TypeRef r = GenerationContext::resolveTypedef(t);
    return r.kind == KindSequence && r.record && recursiveElements(recordAs<SequenceInfo>(r));
}

}  // namespace nesting
