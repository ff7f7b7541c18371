/*
 * Walks the IDL syntax tree of one file and turns its declarations into the symbol records of the
 * shared GenerationContext, refusing input the target language cannot take. Type and declarator
 * visitors return nothing directly: they leave their result in m_lastType, m_lastTypeName,
 * m_lastDeclName and m_lastDims, and the struct, union and typedef visitors read those fields
 * straight after accept(). Names resolve against m_scope, the module being visited, so a type must
 * be registered before it is used. Most failed checks throw; a member id conflict is logged and
 * travels up as a false return instead.
 */
#include "TypeInfoBuilder.h"

#include <algorithm>

#include "Errors.h"
#include "GeneratorConfig.h"
#include "LineUps.h"
#include "Logger.h"
#include "ReservedWords.h"
#include "TextUtil.h"

namespace {
// Equals 2^28 - 1. Explicit ids above it are refused, and automatic numbering wraps to 0 after it.
constexpr std::int64_t kMaxMemberId = 268435455;
// Equals 2^32 - 1, the common ceiling for string bounds, sequence bounds and array element counts.
constexpr std::int64_t kMaxCount = 4294967295LL;
}  // namespace

// A null scope and the unnamed file-level scope both give the bare name, so "T" stays "T" there
// and becomes "a::T" in module a. Symbol table keys are built with this, so definitions and
// lookups must keep using the same form.
std::string qualifyName(const ModuleInfo* scope, const std::string& name)
{
    if (scope && !scope->qualifiedName.empty())
        return scope->qualifiedName + "::" + name;
    return name;
}

// Text other than the two tested words, the empty string included, yields ExtExtensible.
int extensibilityCode(const std::string& text)
{
    if (text == "MUTABLE")
        return ExtMutable;
    if (text == "FINAL")
        return ExtFinal;
    return ExtExtensible;
}

// The match is exact and case sensitive; text other than "IN" and "OUT" gives 1.
int directionCode(const std::string& text)
{
    if (text == "IN")
        return 0;
    if (text == "OUT")
        return 2;
    return 1;
}

TypeInfoBuilder::TypeInfoBuilder() : m_ctx(GenerationContext::instance()) {}

// Forward declarations are stored by visitFwdStruct under the name plus "@". The plain key is
// tried first, so once the full struct is defined it wins over its forward declaration. On failure
// the caller must not rely on out.
bool TypeInfoBuilder::lookupSymbolOrForward(const std::string& key, TypeRef& out) const
{
    int kind = 0;
    InfoRecord* rec = nullptr;
    if (m_ctx.lookupSymbol(key, kind, rec) || m_ctx.lookupSymbol(key + "@", kind, rec)) {
        out = TypeRef{kind, rec};
        return true;
    }
    return false;
}

// From scope a::b the name "T" is tried as a::b::T, a::T and then T, and at each step the forward
// declaration is tried right after the full type. An inner forward declaration therefore hides a
// full definition further out. A miss is reported as kind KindNone, which callers have to test.
TypeRef TypeInfoBuilder::lookupType(const ModuleInfo* scope, const std::string& name) const
{
    TypeRef out;
    // A leading "::" makes the name absolute: it is looked up once without the prefix, and the
    // enclosing scopes are not searched.
    if (startsWith(name, "::"))
        return lookupSymbolOrForward(name.substr(2), out) ? out : TypeRef();
    // A relative name is searched in the scope it is written in, then in each
    // enclosing module outward, and at file level last.
    for (const ModuleInfo* s = scope; s; s = s->parent)
        if (!s->qualifiedName.empty() && lookupSymbolOrForward(qualifyName(s, name), out))
            return out;
    if (lookupSymbolOrForward(name, out))
        return out;
    return TypeRef();
}

// ---- roots and modules ----

bool TypeInfoBuilder::visitRoot(AstRoot* node)
{
    m_fileName = node->fileKey;
    m_path = node->path.empty() ? node->fileKey + ".idl" : node->path;
    m_diagFile = baseName(m_path);
    m_ctx.diagnosticFile = m_diagFile;
    // The file has to be selected before the next step, because m_scope is taken from whatever
    // currentFile() then returns.
    m_ctx.selectFile(m_fileName);
    m_scope = m_ctx.currentFile() ? m_ctx.currentFile()->globalScope : nullptr;
    for (auto& inc : node->includes)
        if (m_ctx.currentFile())
            m_ctx.currentFile()->includedFileNames.insert(idlNameOf(inc));
    try {
        for (auto& item : node->items)
            if (!item->accept(*this))
                return false;
    } catch (err::DDSGenException& e) {
        // The exception gets the position held in m_loc at the moment of the throw. This is why
        // the visitors call place() before a check, and again after visiting a child that may have
        // moved the position.
        e.locate(m_path, m_loc.line, m_loc.column);
        throw;
    }
    return true;
}

bool TypeInfoBuilder::visitModule(AstModule* node)
{
    // A module node without a name opens no scope; its definitions land in the current one.
    if (node->name.empty())
        return visitDefinitions(node);
    refuseReserved(node->name, node->loc);
    refuseTargetName(node->name, node->loc);
    place(node->loc);
    ModuleInfo* outer = m_scope;
    ModuleInfo* m = m_ctx.newScope(qualifyName(outer, node->name));
    stamp(m, node->loc);
    if (outer)
        outer->definitions.push_back(TypeRef{KindModule, m});
    // The parent link has to be set before anything inside is visited, since lookupType follows it
    // outward to resolve relative names.
    m->parent = outer;
    m->name = node->name;
    m_scope = m;
    bool ok = true;
    // A failed check in a nested module fails the run like one at file level.
    for (auto& child : node->children)
        if (ok && !child->accept(*this))
            ok = false;
    // The module's own definitions come after its nested modules, so they can name types declared
    // in those modules.
    if (ok)
        ok = visitDefinitions(node);
    // Failures by return value pass through here too, so the outer scope is restored before the
    // result goes up.
    m_scope = outer;
    return ok;
}

bool TypeInfoBuilder::visitDefinitions(AstModule* module)
{
    // The list grows while lowered definitions are appended; they are visited in turn.
    for (std::size_t i = 0; i < module->definitions.size(); ++i) {
        // The raw pointer is taken because appending to the list may move its owning pointers,
        // while the node itself stays where it is. An iterator or a reference into the list would
        // not survive that.
        AstDefinition* d = module->definitions[i].get();
        // Cleared for each definition, so an interface left over from an earlier one cannot be
        // lowered a second time.
        m_lastInterface = nullptr;
        if (!d->accept(*this))
            return false;
        auto* ai = dynamic_cast<AstInterface*>(d);
        if (ai && m_lastInterface) {
            // The name is qualified before the lookup, so in module a the search can hit
            // a::UnknownOperation but not a plain file-level UnknownOperation. The test is thus
            // about support types in this scope, not in an enclosing one.
            TypeRef support = lookupType(m_scope, qualifyName(m_scope, "UnknownOperation"));
            if (support.kind == KindNone)
                addRpcSupportTypedefs(module);
            // Only a served interface gets RPC code and its examples.
            if (m_lastInterface->service)
                m_servicesLowered = true;
            m_rpcTypesUsed = true;
            m_ctx.rpcFlag = true;
            lowerInterface(m_lastInterface, module, ai->loc);
        }
    }
    return true;
}

// ---- declarators and type specifiers ----

bool TypeInfoBuilder::visitSimpleDeclarator(AstSimpleDeclarator* node)
{
    m_lastDeclName = node->name;
    // Without this, the dimensions of a preceding array declarator would stick to this plain name.
    m_lastDims.clear();
    return true;
}

bool TypeInfoBuilder::visitArrayDeclarator(AstArrayDeclarator* node)
{
    m_lastDeclName = node->name;
    m_lastDims = node->dimensions;
    return true;
}

bool TypeInfoBuilder::visitVariableDefinition(AstVariableDefinition* node)
{
    // The results stay in the m_last fields for the caller. The return values are not tested
    // because the type and declarator visitors here either succeed or throw.
    node->type->accept(*this);
    node->declarator->accept(*this);
    return true;
}

bool TypeInfoBuilder::visitBaseType(AstBaseType* node)
{
    BaseTypeInfo* b = m_ctx.lookupBaseType(node->name);
    if (!b) {
        place(node->loc);
        throw err::TypeNotFound(m_diagFile, mod(), node->name, "", "");
    }
    m_lastType = TypeRef{KindBaseType, b};
    m_lastTypeName = node->name;
    return true;
}

bool TypeInfoBuilder::visitScopedName(AstScopedName* node)
{
    TypeRef t = lookupType(m_scope, node->name);
    if (t.kind == KindNone) {
        place(node->loc);
        throw err::TypeNotFound(m_diagFile, mod(), node->name, "", "");
    }
    // Literals and interfaces share the symbol table with types but cannot be the type of
    // anything. A forward declared struct passes, because whether it is allowed depends on the
    // place of use, which the caller knows.
    if (t.kind == KindEnumLiteral || t.kind == KindInterface) {
        place(node->loc);
        throw err::InvalidTypeRef(m_diagFile, mod(), node->name, GenerationContext::kindName(t.kind), "", "");
    }
    m_lastType = t;
    m_lastTypeName = node->name;
    return true;
}

// elementCount reports an oversized product as kMaxCount + 1, which fails here just like a bound
// that was written too large.
void TypeInfoBuilder::checkCount(std::int64_t count, const std::string& name)
{
    if (count > kMaxCount || count < 0)
        throw err::InvalidValue(m_diagFile, mod(), "0 < " + name + " <= 4294967295", int64ToString(count), name);
}

bool TypeInfoBuilder::visitStringType(AstStringType* node)
{
    place(node->loc);
    // An oversized bound is refused before effectiveStringBound sees it; other values are left for
    // that function to interpret.
    if (node->bound > kMaxCount)
        checkCount(node->bound, "string bound");
    std::int64_t bound = effectiveStringBound(node->bound);
    // The key is made from the width and the effective bound alone, so equal strings get equal
    // keys: an effective bound of 10 gives "@@string10@@" or "@@wstring10@@".
    std::string key = std::string("@@") + (node->wide ? "wstring" : "string") + int64ToString(bound) + "@@";
    StringInfo* s = m_ctx.defineString(key);
    s->name = key;
    s->wide = node->wide;
    s->bound = bound;
    m_lastType = TypeRef{KindString, s};
    // An anonymous type has no written name. Clearing the field keeps later diagnostics from
    // quoting the name of an earlier type.
    m_lastTypeName.clear();
    return true;
}

bool TypeInfoBuilder::visitSequenceType(AstSequenceType* node)
{
    node->element->accept(*this);
    // Visiting the element may have moved the position, so it is set back to the sequence before
    // the checks that follow.
    place(node->loc);
    TypeRef element = m_lastType;
    // This looks at the written element without resolving typedefs, so a typedef that stands for a
    // sequence is not caught by this test.
    if (element.kind == KindSequence)
        throw err::UnsupportedFeature(m_diagFile, "", "sequence<sequence> or sequence<string>", "");
    if (element.kind == KindFwdStruct)
        throw err::InvalidTypeRef(m_diagFile, mod(), m_lastTypeName, "FwdStruct", "sequence", "");
    // No target has a sequence of arrays: C, C++ and XRCE-C would need the
    // element operations of an array, Java and C# drop a typedef's dimensions.
    if (GenerationContext::typedefsHoldArray(element))
        throw err::UnsupportedFeature(m_diagFile, mod(),
                                      "sequence of an array typedef in " + GeneratorConfig::instance().language(),
                                      m_lastTypeName);
    // The companion record supplies the name of the sequence type; a null result means the element
    // kind has none and cannot be put in a sequence.
    SequenceInfo* companion = sequenceCompanionOf(element.kind, element.record);
    if (!companion)
        throw err::InvalidTypeRef(m_diagFile, mod(), m_lastTypeName, GenerationContext::kindName(element.kind),
                                  "sequence", "");
    if (node->bound > kMaxCount)
        checkCount(node->bound, "sequence bound");
    std::int64_t bound = effectiveSequenceBound(node->bound);
    // The bound is part of the key but not of the name. With a companion named FooSeq, bounds 10
    // and 20 give the keys FooSeq@10 and FooSeq@20, while both records are called FooSeq.
    SequenceInfo* s = m_ctx.defineSequence(companion->name + "@" + int64ToString(bound));
    s->element = element;
    s->bound = bound;
    s->name = companion->name;
    m_lastType = TypeRef{KindSequence, s};
    m_lastTypeName.clear();
    return true;
}

// ---- nesting and counts ----

std::int64_t TypeInfoBuilder::elementCount(const TypeRef& t, const std::vector<std::int64_t>& dims) const
{
    // Saturates above the 32-bit limit so the caller can refuse it.
    std::int64_t count = 1;
    // The division tests for excess before multiplying, so the 64-bit product cannot overflow. For
    // dimensions 65536 and 65536 the second step sees 65536 > 4294967295 / 65536 = 65535 and
    // stores kMaxCount + 1. A further positive dimension keeps it there.
    auto mul = [&](std::int64_t d) { count = (d > 0 && count > kMaxCount / d) ? kMaxCount + 1 : count * d; };
    for (auto d : dims)
        mul(d);
    TypeRef r = t;
    // Dimensions of typedefs multiply with those of the member: with "typedef long Row[4]" a
    // member "Row m[3]" counts 3 * 4 = 12. The step counter ends the walk even if the typedef
    // chain were circular.
    for (int i = 0; r.kind == KindTypedef && r.record && i <= kMaxTypeNesting; ++i) {
        auto* td = recordAs<TypedefInfo>(r);
        for (auto d : td->dimensions)
            mul(d);
        r = td->target;
    }
    return count;
}

// Gives the depth that checkNesting recorded for a finished type, or 0 for kinds without one.
// Callers add 1 for their own level: a struct of base types has depth 1, and a struct holding it
// has depth 2. The flag cycle is set when t is the record under construction, meaning it would
// contain itself by value; it is never reset here, so callers must pass it in as false.
int TypeInfoBuilder::nestingOf(const TypeRef& t, const InfoRecord* self, bool& cycle) const
{
    switch (t.kind) {
    case KindStruct:
    case KindUnion:
    case KindTypedef: {
        if (t.record == self) {
            cycle = true;
            return 0;
        }
        auto it = m_nesting.find(t.record);
        return it == m_nesting.end() ? 0 : it->second;
    }
    case KindSequence: {
        // Sequence elements are held by pointer: no containment cycle, but
        // later passes recurse through them.
        auto* s = recordAs<SequenceInfo>(t);
        // The record under construction has no depth yet, so a sequence of it counts as a single
        // level.
        if (s->element.record == self)
            return 1;
        bool ignored = false;
        return 1 + nestingOf(s->element, self, ignored);
    }
    default:
        return 0;
    }
}

// The depth is recorded only after it passes, and nestingOf reads it when a later type uses this
// one. A composite type that skips this call would count as depth 0 in the types built on it.
void TypeInfoBuilder::checkNesting(InfoRecord* record, int depth, const std::string& name)
{
    if (depth > kMaxTypeNesting)
        throw err::InvalidValue(m_diagFile, mod(), "type nesting depth <= 64", std::to_string(depth),
                                name + " nesting depth");
    m_nesting[record] = depth;
}

// Typedefs are resolved first, so a forbidden kind cannot slip in behind an alias. Callers that
// can still accept a forward declared struct pass refuseForward as false and decide on it
// themselves.
void TypeInfoBuilder::refuseMisplaced(const TypeRef& t, const std::string& typeName, const std::string& combination,
                                      const std::string& member, bool refuseForward)
{
    TypeRef r = GenerationContext::resolveTypedef(t);
    if (r.kind == KindEnumLiteral || r.kind == KindInterface || r.kind == KindModule)
        throw err::InvalidTypeRef(m_diagFile, mod(), typeName, GenerationContext::kindName(r.kind), combination,
                                  member);
    if (refuseForward && r.kind == KindFwdStruct)
        throw err::InvalidTypeRef(m_diagFile, mod(), typeName, "FwdStruct", combination, member);
}

void TypeInfoBuilder::refuseReserved(const std::string& name, const SourceLoc& loc)
{
    const std::string language = GeneratorConfig::instance().language();
    if (!isReservedWord(language, name))
        return;
    // The position moves only when the name is refused, so an accepted name leaves the caller's
    // location as it was.
    place(loc);
    throw err::InvalidValue(m_diagFile, mod(), "a name that is no reserved word of " + language, name, name);
}

void TypeInfoBuilder::refuseTargetName(const std::string& name, const SourceLoc& loc)
{
    const std::string language = GeneratorConfig::instance().language();
    if (!isTargetTypeName(language, name))
        return;
    place(loc);
    throw err::InvalidValue(m_diagFile, mod(), "a name the generated " + language + " code does not use itself", name,
                            name);
}

void TypeInfoBuilder::refuseTargetMember(const std::string& name, const std::string& owner, bool unionCase,
                                         const SourceLoc& loc)
{
    // The language decides both the test and the wording, so the same member name can pass for one
    // target and fail for another.
    const std::string language = GeneratorConfig::instance().language();
    // A C# member cannot be named as its enclosing class.
    const bool ownName = language == "C#" && name == owner;
    if (!ownName && !isTargetMemberName(language, name, unionCase))
        return;
    place(loc);
    throw err::InvalidValue(m_diagFile, mod(),
                            ownName ? "a member name other than the name of " + owner + " in " + language
                                    : "a member name the generated " + language + " class of " + owner +
                                          " does not use itself",
                            name, name);
}

void TypeInfoBuilder::refuseSelfSequence(const TypeRef& t, const InfoRecord* self, const std::string& member)
{
    const std::string language = GeneratorConfig::instance().language();
    // Java and C# hold sequence elements by reference and compile it.
    if (language == "JAVA" || language == "C#")
        return;
    // Both the member type and the sequence element are resolved, so inside struct Node a typedef
    // for sequence<Node> is recognised as well as the direct form. Records are compared by
    // identity, which works because the enclosing type is registered before its members are
    // visited.
    TypeRef r = GenerationContext::resolveTypedef(t);
    if (r.kind != KindSequence || GenerationContext::resolveTypedef(recordAs<SequenceInfo>(r)->element).record != self)
        return;
    throw err::UnsupportedFeature(m_diagFile, mod(), "sequence of the enclosing type in " + language, member);
}

void TypeInfoBuilder::checkLabelRange(const UnionInfo* u, const UnionCaseInfo& c, const std::set<std::int64_t>& wide,
                                      const std::string& unionName)
{
    const std::string what = unionName + " case label";
    // Labels above INT64_MAX are kept as the same 64 bits in a signed value and listed in wide. A
    // stored -1 found in wide is thus printed as 18446744073709551615, and one not in wide as -1.
    auto written = [&](std::int64_t v) {
        return wide.count(v) ? std::to_string(static_cast<std::uint64_t>(v)) : int64ToString(v);
    };
    TypeRef r = GenerationContext::resolveTypedef(u->discriminator);
    if (r.kind == KindEnum) {
        const EnumInfo* e = recordAs<EnumInfo>(r);
        for (auto v : c.labels) {
            bool found = false;
            // A wide label cannot equal a literal even if the signed values match, because its
            // real value is above INT64_MAX.
            for (const EnumLiteralInfo* lit : e->literals)
                found = found || (lit->value == v && !wide.count(v));
            if (!found)
                throw err::InvalidValue(m_diagFile, mod(), "a value of a literal of " + e->name, written(v), what);
        }
        return;
    }
    std::int64_t lo = 0, hi = 0;
    const int code = recordAs<BaseTypeInfo>(r)->code;
    // Only the codes that visitUnion accepts as discriminators have a range here, and visitUnion
    // makes its test before calling. A newly accepted code needs a case here too, or its labels
    // would go unchecked through the default branch.
    switch (code) {
    case 1: hi = 255; break;
    case 2: lo = -128; hi = 127; break;
    case 3: lo = -32768; hi = 32767; break;
    case 4: hi = 65535; break;
    case 5: lo = -2147483648LL; hi = 2147483647LL; break;
    case 6: hi = 4294967295LL; break;
    case 7: lo = INT64_MIN; hi = INT64_MAX; break;
    // Labels up to INT64_MAX are compared with this limit; larger ones arrive through wide and are
    // accepted for code 8 alone.
    case 8: hi = INT64_MAX; break;
    case 12: hi = 1; break;
    default: return;
    }
    // An unsigned 64-bit discriminator holds every label from 0 to 2^64-1.
    const std::string range = code == 8 ? "0 <= " + what + " <= " + std::to_string(UINT64_MAX)
                                        : int64ToString(lo) + " <= " + what + " <= " + int64ToString(hi);
    for (auto v : c.labels) {
        // With code 2 and label 200, the test 200 <= 127 fails and the message gives the range
        // -128 to 127.
        const bool fits = wide.count(v) ? code == 8 : v >= lo && v <= hi;
        if (!fits)
            throw err::InvalidValue(m_diagFile, mod(), range, written(v), what);
    }
}

// ---- enums ----

bool TypeInfoBuilder::visitEnum(AstEnum* node)
{
    refuseReserved(node->name, node->loc);
    refuseTargetName(node->name, node->loc);
    place(node->loc);
    EnumInfo* e = m_ctx.defineEnum(qualifyName(m_scope, node->name));
    stamp(e, node->loc);
    if (m_scope)
        m_scope->definitions.push_back(TypeRef{KindEnum, e});
    e->scope = m_scope;
    e->name = node->name;
    e->generated = node->generated;
    std::int64_t next = 0;
    const std::string language = GeneratorConfig::instance().language();
    // C and C++ enumerators stand beside the types of their scope.
    const bool besideTypes = language == "C" || language == "C++" || language == "MEX" || language == "XRCE-C";
    for (auto& en : node->enumerators) {
        refuseReserved(en.name, en.loc);
        if (besideTypes)
            refuseTargetName(en.name, en.loc);
        place(en.loc);
        // Enumerators without a value continue from the one before: { A, B = 5, C } gives 0, 5 and
        // 6. The 64-bit arithmetic lets an implicit value after 2147483647 reach 2147483648 and be
        // refused below rather than overflow.
        std::int64_t value = en.hasValue ? en.value : next;
        if (value < -2147483648LL || value > 2147483647LL)
            throw err::InvalidValue(m_diagFile, mod(), "-2147483648 <= " + en.name + " <= 2147483647",
                                    int64ToString(value), en.name);
        next = value + 1;
        // Literals are registered in the scope around the enum, not under the enum's name: A of
        // enum E in module m becomes m::A. Named union labels are found through this key.
        EnumLiteralInfo* lit = m_ctx.defineEnumLiteral(qualifyName(m_scope, en.name));
        stamp(lit, en.loc);
        lit->name = en.name;
        lit->value = value;
        e->literals.push_back(lit);
    }
    for (auto& a : node->annotations) {
        place(a->loc);
        if (a->kind == AnnExtensibility) {
            e->extensibility = extensibilityCode(a->value);
        } else if (a->kind == AnnBitBound) {
            if (a->fullValue < 1 || a->fullValue > 32)
                throw err::InvalidValue(m_diagFile, mod(), "1 <= " + node->name + " bitbound <= 32", a->value,
                                        node->name + " bitbound");
            e->bitBound = static_cast<int>(a->fullValue);
            // The size is the smallest of 1, 2 or 4 bytes that holds the bit bound: 8 gives 1, 9
            // gives 2 and 17 gives 4.
            e->size = e->bitBound <= 8 ? 1 : (e->bitBound <= 16 ? 2 : 4);
        }
    }
    return true;
}

// ---- structs ----

void TypeInfoBuilder::updateIdRange(StructInfo* s)
{
    // With no ids of its own yet, a struct takes over the range of its base, or 0 to 0 without
    // one. The empty table then still lets id 0 count as free.
    if (s->idTable.empty()) {
        s->lowestId = s->base ? s->base->lowestId : 0;
        s->highestId = s->base ? s->base->highestId : 0;
        return;
    }
    s->lowestId = s->idTable.begin()->first;
    s->highestId = s->idTable.rbegin()->first;
    // The range has to cover the bases too, because checkMemberIdFree ends its walk up the chain
    // as soon as an id lies outside it.
    if (s->base) {
        s->lowestId = std::min(s->lowestId, s->base->lowestId);
        s->highestId = std::max(s->highestId, s->base->highestId);
    }
}

bool TypeInfoBuilder::checkMemberIdFree(StructInfo* s, std::int64_t id, bool checkBases, bool report,
                                        const MemberInfo& m)
{
    // Tells whether id is unused in s and, when checkBases is set, in its bases as well. With
    // checkBases off the loop stops after the first table.
    for (StructInfo* cur = s; cur; cur = cur->base) {
        if (cur != s && !checkBases)
            return true;
        if (id < cur->lowestId || id > cur->highestId)
            return true;
        auto it = cur->idTable.find(id);
        if (it != cur->idTable.end()) {
            // Automatic numbering probes with report off, since a taken id is then an ordinary
            // result and not an error.
            if (report)
                Logger::error() << "在类型 \"" << cur->name << " \" 中，成员 \"" << it->second->name << "\" 和 \""
                                << m.name << "\" ID冲突 (" << m_path << ":" << m.loc.line << ":" << m.loc.column
                                << ")\n";
            return false;
        }
    }
    return true;
}

// Gives ids in declaration order and stops at the first conflict with ok set to false. Automatic
// ids continue after the previous member, so members a, b with id 5, and c get 0, 5 and 6.
// Explicit ids further down are not reserved in advance: if a took 0 automatically, a later
// explicit 0 is a conflict.
void TypeInfoBuilder::assignMemberIds(StructInfo* s, bool& ok)
{
    std::int64_t next = s->base ? s->base->nextAutoId : 0;
    bool checkBases = next != 0;
    updateIdRange(s);
    for (MemberInfo& m : s->members) {
        // A negative id means that no annotation gave one. The flag is set before the id is filled
        // in, as the two cases cannot be told apart afterwards.
        if (m.id >= 0) {
            m.explicitId = true;
            if (!checkMemberIdFree(s, m.id, checkBases, true, m)) {
                ok = false;
                return;
            }
        } else {
            std::int64_t v = next;
            // With explicit ids 1 and then 0, the next member starts at 1, finds it taken and gets
            // 2.
            while (!checkMemberIdFree(s, v, checkBases, false, m)) {
                if (++v > kMaxMemberId) {
                    v = 0;
                    // After the wrap the low ids may belong to a base, so from here on the base
                    // tables must be searched too.
                    checkBases = true;
                }
            }
            m.id = v;
        }
        // The table points into s->members. Appending to that vector afterwards could move its
        // elements and leave the pointers dangling, so the member list must be complete before ids
        // are assigned.
        s->idTable[m.id] = &m;
        next = m.id + 1;
        if (next > kMaxMemberId) {
            next = 0;
            checkBases = true;
        }
        // Refreshed after every member, since a new id outside a stale range would be taken for
        // free at the next check.
        updateIdRange(s);
    }
    // A derived struct starts its automatic ids here. highestId already includes the bases, so the
    // value lies above the whole chain unless it wrapped to 0.
    s->nextAutoId = s->highestId + 1 > kMaxMemberId ? 0 : s->highestId + 1;
}

bool TypeInfoBuilder::visitStruct(AstStruct* node)
{
    refuseReserved(node->name, node->loc);
    refuseTargetName(node->name, node->loc);
    place(node->loc);
    // The struct is registered before its members are visited, so a member such as sequence<Node>
    // inside Node can find it. Direct containment of itself then also resolves, and is refused
    // further down through nestingOf.
    StructInfo* s = m_ctx.defineStruct(qualifyName(m_scope, node->name));
    stamp(s, node->loc);
    s->name = node->name;
    s->scope = m_scope;
    s->fileName = m_fileName;
    s->replyStruct = node->replyStruct;
    s->placeholder = node->placeholderMember;
    for (auto& a : node->annotations) {
        switch (a->kind) {
        case AnnExtensibility: s->extensibility = extensibilityCode(a->value); break;
        case AnnNested: s->nested = true; break;
        case AnnRpcRequestType:
        case AnnRpcReplyType:
            (a->kind == AnnRpcRequestType ? s->rpcRequestType : s->rpcReplyType) = true;
            m_rpcTypesUsed = true;
            m_ctx.rpcFlag = true;
            break;
        default: break;
        }
    }
    // Only a language that writes RPC code has the header types.
    const std::string language = GeneratorConfig::instance().language();
    if ((s->rpcRequestType || s->rpcReplyType) && !languageWritesRpc(language))
        throw err::UnsupportedFeature(m_diagFile, mod(),
                                      std::string(s->rpcRequestType ? "@RPCRequestType" : "@RPCReplyType") +
                                          " with -l " + language,
                                      node->name);
    // The header goes in before the declared members, so it comes first in the layout and in the
    // id numbering.
    if (s->rpcRequestType)
        s->members.push_back(m_ctx.requestHeaderType());
    if (s->rpcReplyType)
        s->members.push_back(m_ctx.replyHeaderType());
    // Only header members exist at this point. They get the position of the struct, which a later
    // id conflict message can then print.
    for (MemberInfo& m : s->members)
        stamp(&m, node->loc);

    int depth = 1;
    if (!node->baseName.empty()) {
        TypeRef b = lookupType(m_scope, node->baseName);
        if (b.kind == KindNone)
            throw err::TypeNotFound(m_diagFile, mod(), node->baseName, "", "");
        // The struct itself is already known under its name, so inheriting from itself has to be
        // excluded explicitly. A typedef or a forward declaration is refused as a base as well,
        // because the kind must be exactly KindStruct.
        if (b.kind != KindStruct || b.record == s)
            throw err::InvalidTypeRef(m_diagFile, mod(), node->baseName, GenerationContext::kindName(b.kind),
                                      node->name, "");
        StructInfo* base = recordAs<StructInfo>(b);
        if (s->extensibility == ExtMutable && base->extensibility != ExtMutable)
            throw err::PropertyConflict(m_diagFile, mod(), node->name + " extensibility",
                                        node->baseName + " extensibility", "");
        s->base = base;
        s->hasKey = base->hasKey;
        bool cycle = false;
        // A base counts as one level of nesting, like a member. The cycle flag needs no test, as b
        // is known to differ from s.
        depth = std::max(depth, 1 + nestingOf(b, s, cycle));
    }

    StructInfo* outer = m_struct;
    // While m_struct is set, visitStructMember appends to it; when it is null, the same visitor
    // treats its node as a parameter or attribute.
    m_struct = s;
    for (auto& m : node->members)
        m->accept(*this);
    m_struct = outer;

    for (std::size_t i = 0; i < s->members.size(); ++i) {
        const MemberInfo& m = s->members[i];
        if (m.shared)
            continue;  // held by pointer
        // A sequence of the struct does not set this flag, so only containment by value is refused
        // here.
        bool cycle = false;
        int d = 1 + nestingOf(m.type, s, cycle);
        if (cycle) {
            place(m.loc);
            throw err::InvalidTypeRef(m_diagFile, mod(), node->name, "struct", node->name, m.name);
        }
        depth = std::max(depth, d);
    }
    place(node->loc);
    checkNesting(s, depth, node->name);

    bool ok = true;
    assignMemberIds(s, ok);
    if (!ok)
        return false;

    // Counts members whose type does not resolve to a base type; arrays of base types do not
    // count.
    int nonBase = 0;
    for (const MemberInfo& m : s->members)
        if (!m.baseType)
            ++nonBase;
    s->fixedHeaderWithTail = false;
    // True for a layout such as some base type members followed by one sequence of a one-byte base
    // type. As exactly one member is not a base type and the last one is tested for it, everything
    // before it must be one.
    if (nonBase == 1 && !s->members.empty()) {
        const MemberInfo& last = s->members.back();
        TypeRef r = GenerationContext::resolveTypedef(last.type);
        if (!last.baseType && last.dimensions.empty() && r.kind == KindSequence) {
            TypeRef el = recordAs<SequenceInfo>(r)->element;
            if (el.kind == KindBaseType && recordAs<BaseTypeInfo>(el)->size == 1)
                s->fixedHeaderWithTail = true;
        }
    }

    // Reached only when the checks and the id assignment have succeeded, so a refused struct is
    // neither listed in its scope nor offered as the last data type.
    m_ctx.lastDataType = TypeRef{KindStruct, s};
    if (m_scope)
        m_scope->definitions.push_back(TypeRef{KindStruct, s});
    // A nested type has no type support, so no example can publish it.
    if (!s->nested)
        GeneratorConfig::instance().defaultExampleTypeName = s->qualifiedName;
    return true;
}

bool TypeInfoBuilder::visitStructMember(AstStructMember* node)
{
    place(node->loc);
    node->type->accept(*this);
    node->declarator->accept(*this);
    // Set again because visiting the type and declarator may have moved the position.
    place(node->loc);
    MemberInfo m;
    stamp(&m, node->loc);
    m.type = m_lastType;
    m.name = m_lastDeclName;
    m.dimensions = m_lastDims;
    m.direction = directionCode(node->direction ? node->direction->text : "IN");
    // Name errors point at the declarator if it has a position, otherwise at the member as a
    // whole.
    const SourceLoc nameLoc = node->declarator->loc.line > 0 ? node->declarator->loc : node->loc;
    refuseReserved(m.name, nameLoc);
    if (m_struct)
        refuseTargetMember(m.name, m_struct->name, false, nameLoc);
    place(node->loc);
    checkCount(elementCount(m.type, m.dimensions), m.name + " element count");
    if (!m_struct) {
        // Parameters and attributes: no annotations, and no forward declarations.
        refuseMisplaced(m.type, m_lastTypeName, m_interface ? m_interface->name : "", m.name, true);
        TypeRef r = GenerationContext::resolveTypedef(m.type);
        m.baseType = r.kind == KindBaseType;
        // Outside a struct the member is handed over through this field, and the next such member
        // overwrites it.
        m_scratchMember = m;
        return true;
    }
    // The bit width test uses the name as written, so a typedef of long is refused where long
    // itself is accepted.
    const std::string writtenType = node->type->name;
    for (auto& a : node->annotations) {
        place(a->loc);
        switch (a->kind) {
        case AnnKey:
            // The clash between key and bit width is tested in both branches, because the
            // annotations may come in either order.
            if (m.bitWidth >= 0)
                throw err::PropertyConflict(m_diagFile, mod(), m.name + " key flag", "bit field", "");
            m.key = true;
            m_struct->hasKey = true;
            break;
        case AnnShared: m.shared = true; break;
        case AnnSpare: m.spare = true; break;
        case AnnId:
            if (a->fullValue < 0 || a->fullValue > kMaxMemberId)
                throw err::InvalidValue(m_diagFile, mod(), "0 <= " + m.name + " id <= 268435455", a->value,
                                        m.name + " id");
            // A value of 0 or more is what assignMemberIds later takes as an explicit id.
            m.id = a->fullValue;
            break;
        case AnnBitWidth: {
            std::int64_t w = a->fullValue;
            if (writtenType == "long" || writtenType == "unsigned long") {
                if (w < 1 || w > 32)
                    throw err::InvalidValue(m_diagFile, mod(), "0 < " + m.name + " bitwidth <= 32", int64ToString(w),
                                            m.name + " bitwidth");
            } else if (writtenType == "char" || writtenType == "octet") {
                if (w < 1 || w > 8)
                    throw err::InvalidValue(m_diagFile, mod(), "0 < " + m.name + " bitwidth <= 8", int64ToString(w),
                                            m.name + " bitwidth");
            } else {
                throw err::UnsupportedFeature(m_diagFile, mod(), "bitwidth for " + writtenType, m.name);
            }
            if (m.type.kind == KindSequence || !m.dimensions.empty())
                throw err::UnsupportedFeature(m_diagFile, mod(), "bitwidth for sequence or array", m.name);
            if (m.key)
                throw err::UnsupportedFeature(m_diagFile, mod(), "bitwidth for key member", m.name);
            m.bitWidth = static_cast<int>(w);
            break;
        }
        default: break;
        }
    }
    place(node->loc);
    // Forward declared structs are let through here and decided below: they are allowed only for
    // shared members, and m.shared is final only after the annotation loop.
    refuseMisplaced(m.type, m_lastTypeName, m_struct->name, m.name, false);
    refuseSelfSequence(m.type, m_struct, m.name);
    TypeRef r = GenerationContext::resolveTypedef(m.type);
    if (r.kind == KindFwdStruct) {
        auto* fwd = recordAs<FwdStructInfo>(r);
        if (!m.shared)
            throw err::InvalidTypeRef(m_diagFile, mod(), fwd->name, "FwdStruct", m_struct->name, m.name);
        // Marks the forward declaration as one that a shared member depends on.
        fwd->usedByShared = true;
    }
    m.baseType = r.kind == KindBaseType;
    m_struct->members.push_back(m);
    return true;
}

// ---- unions ----

bool TypeInfoBuilder::visitUnion(AstUnion* node)
{
    refuseReserved(node->name, node->loc);
    refuseTargetName(node->name, node->loc);
    place(node->loc);
    // Registered before the cases are visited, so that a case naming the union itself resolves and
    // can be refused as a cycle.
    UnionInfo* u = m_ctx.defineUnion(qualifyName(m_scope, node->name));
    stamp(u, node->loc);
    u->scope = m_scope;
    u->name = node->name;
    u->resultUnion = node->resultUnion;
    node->discriminator->accept(*this);
    u->discriminator = m_lastType;
    {
        TypeRef r = GenerationContext::resolveTypedef(m_lastType);
        bool ok = r.kind == KindEnum;
        if (r.kind == KindBaseType) {
            int code = recordAs<BaseTypeInfo>(r)->code;
            // The accepted codes must match the ranges listed in checkLabelRange.
            ok = (code >= 1 && code <= 8) || code == 12;
        }
        if (!ok) {
            place(node->discriminator->loc);
            throw err::InvalidTypeRef(m_diagFile, mod(), node->discriminator->name,
                                      GenerationContext::kindName(r.kind), node->name, "");
        }
    }
    // Collects labels across the cases, so a value used by two of them is found on the second
    // insert.
    std::set<std::int64_t> seen;
    bool seenDefault = false;
    int depth = 1;
    for (auto& c : node->cases) {
        place(c->loc);
        UnionCaseInfo ci;
        stamp(&ci, c->loc);
        for (auto v : c->numericLabels)
            ci.labels.insert(v);
        for (auto& name : c->namedLabels) {
            // This name stands for 0 without a lookup, so it needs no enum in scope.
            if (name == "RETCODE_OK") {
                ci.labels.insert(0);
            } else if (name == "default") {
                ci.isDefault = true;
            } else {
                TypeRef t = lookupType(m_scope, name);
                // An unknown name arrives as KindNone and is refused by the same test.
                if (t.kind != KindEnumLiteral)
                    throw err::UnsupportedFeature(m_diagFile, mod(),
                                                  "union case with type " + GenerationContext::kindName(t.kind),
                                                  node->name);
                ci.labels.insert(recordAs<EnumLiteralInfo>(t)->value);
            }
        }
        checkLabelRange(u, ci, c->wideLabels, node->name);
        for (auto v : ci.labels) {
            if (!seen.insert(v).second)
                throw err::InvalidTypeRef(m_diagFile, mod(), "case " + int64ToString(v), "repeated label",
                                          node->name, "");
        }
        if (ci.isDefault) {
            if (seenDefault)
                throw err::InvalidTypeRef(m_diagFile, mod(), "default", "repeated label", node->name, "");
            seenDefault = true;
        }
        // Leaves type, name and dimensions in the m_last fields, which are read below before
        // another visitor can overwrite them.
        c->member->accept(*this);
        const SourceLoc nameLoc = c->member->declarator->loc.line > 0 ? c->member->declarator->loc : c->loc;
        refuseReserved(m_lastDeclName, nameLoc);
        refuseTargetMember(m_lastDeclName, node->name, true, nameLoc);
        place(c->loc);
        ci.memberType = m_lastType;
        ci.memberName = m_lastDeclName;
        ci.memberDimensions = m_lastDims;
        checkCount(elementCount(ci.memberType, ci.memberDimensions), ci.memberName + " element count");
        // Forward declared structs are refused outright, as a case has no shared annotation that
        // would allow one.
        refuseMisplaced(ci.memberType, m_lastTypeName, node->name, ci.memberName, true);
        refuseSelfSequence(ci.memberType, u, ci.memberName);
        bool cycle = false;
        int d = 1 + nestingOf(ci.memberType, u, cycle);
        if (cycle)
            throw err::InvalidTypeRef(m_diagFile, mod(), node->name, "union", node->name, ci.memberName);
        // The union is as deep as its deepest case plus one, whichever case is active at run time.
        depth = std::max(depth, d);
        u->cases.push_back(ci);
    }
    place(node->loc);
    checkNesting(u, depth, node->name);
    for (auto& a : node->annotations) {
        if (a->kind == AnnExtensibility)
            u->extensibility = extensibilityCode(a->value);
        else if (a->kind == AnnNested)
            u->nested = true;
    }
    m_ctx.lastDataType = TypeRef{KindUnion, u};
    if (m_scope)
        m_scope->definitions.push_back(TypeRef{KindUnion, u});
    if (!u->nested)
        GeneratorConfig::instance().defaultExampleTypeName = u->qualifiedName;
    return true;
}

// ---- typedefs and forward declarations ----

bool TypeInfoBuilder::visitTypedef(AstTypedef* node)
{
    place(node->loc);
    // The target is resolved before the new name is registered, so the typedef cannot refer to
    // itself.
    node->definition->accept(*this);
    refuseReserved(m_lastDeclName, node->loc);
    refuseTargetName(m_lastDeclName, node->loc);
    place(node->loc);
    // A forward declared struct may be given an alias; the place where the alias is used decides
    // whether that is acceptable.
    refuseMisplaced(m_lastType, m_lastTypeName, "", m_lastDeclName, false);
    TypedefInfo* t = m_ctx.defineTypedef(qualifyName(m_scope, m_lastDeclName));
    stamp(t, node->loc);
    t->scope = m_scope;
    t->target = m_lastType;
    t->name = m_lastDeclName;
    t->dimensions = m_lastDims;
    // The dimensions are already in the record, so an empty list is passed; handing over
    // m_lastDims as well would count them twice. For "typedef long Row[4]" the result is 4.
    checkCount(elementCount(TypeRef{KindTypedef, t}, {}), t->name + " element count");
    bool cycle = false;
    checkNesting(t, 1 + nestingOf(t->target, t, cycle), t->name);
    // Only an alias that ends at a struct or union becomes the last data type; one for a base type
    // or a sequence leaves the earlier choice in place.
    TypeRef r = GenerationContext::resolveTypedef(t->target);
    if (r.kind == KindStruct || r.kind == KindUnion)
        m_ctx.lastDataType = TypeRef{KindTypedef, t};
    if (m_scope)
        m_scope->definitions.push_back(TypeRef{KindTypedef, t});
    return true;
}

bool TypeInfoBuilder::visitFwdStruct(AstFwdStruct* node)
{
    refuseReserved(node->name, node->loc);
    refuseTargetName(node->name, node->loc);
    place(node->loc);
    // The "@" keeps this entry apart from the full definition, so both can exist and
    // lookupSymbolOrForward can prefer the full one.
    std::string key = qualifyName(m_scope, node->name) + "@";
    FwdStructInfo* f = m_ctx.defineFwdStruct(key);
    // A repeated forward declaration keeps the position of the first, which an already filled
    // sourcePath indicates.
    if (f->sourcePath.empty())
        stamp(f, node->loc);
    if (m_scope)
        m_scope->forwardDeclarations.insert(key);
    f->scope = m_scope;
    f->name = node->name;
    return true;
}
