/*
 * Turns IDL type records into the names, labels and discriminator text that generated C# code
 * uses. A name starts in rawName, which works by record kind and looks through typedefs, and is
 * then made dotted; csharpReferenceName may add a global prefix, for which it searches the files
 * and symbols of the shared GenerationContext. The discriminator helpers agree on one rule, a long
 * or an int `_d`, so that labels and field type match. CSharpFileStems keeps a map built at its
 * first look-up, so types added to the context after that are not in the worked-out stems.
 */
#include "CSharpNames.h"

#include <map>
#include <set>
#include <vector>

#include "CodeGenerator.h"
#include "GenerationContext.h"
#include "TargetChecks.h"
#include "TextUtil.h"

namespace {

// "::A::B::T" becomes "A.B.T". The leading "::" goes first, as it would otherwise turn into a
// leading dot.
std::string dotted(std::string name)
{
    if (startsWith(name, "::"))
        name.erase(0, 2);
    replaceAll(name, "::", ".");
    return name;
}

// The code is an index into the table. Codes 10 and 11 both give "double", and a code outside 0 to
// 12 gives an empty name.
std::string baseTypeName(int code)
{
    static const char* const names[] = {"",     "byte", "sbyte", "short",  "ushort", "int",    "uint",
                                        "long", "ulong", "float", "double", "double", "bool"};
    // void has no C# value type; nothing written needs one.
    return code >= 0 && code <= 12 ? names[code] : std::string();
}

// The result can still hold "::"; csharpTypeName makes it dotted. An empty string means that the
// type has no C# name.
std::string rawName(int kind, const InfoRecord* target)
{
    if (!target)
        return std::string();
    switch (kind) {
    case KindFwdStruct: {
        // The key ends in one character that is not part of the name, so it is cut off.
        const std::string& key = static_cast<const FwdStructInfo*>(target)->key;
        return key.empty() ? key : key.substr(0, key.size() - 1);
    }
    case KindStruct: return static_cast<const StructInfo*>(target)->qualifiedName;
    case KindEnum: return static_cast<const EnumInfo*>(target)->qualifiedName;
    case KindUnion: return static_cast<const UnionInfo*>(target)->qualifiedName;
    case KindTypedef: {
        auto* t = static_cast<const TypedefInfo*>(target);
        // A typedef that ends in a base type, an enum or a string goes by the name of that end
        // type, while one of a struct, union or sequence keeps its own name.
        TypeRef r = GenerationContext::resolveTypedef(TypeRef{KindTypedef, const_cast<TypedefInfo*>(t)});
        if (r.kind == KindBaseType || r.kind == KindEnum || r.kind == KindString)
            return rawName(r.kind, r.record);
        return t->qualifiedName;
    }
    case KindSequence: {
        // The element is made dotted before "Seq" is added, since the built-in table is looked up
        // by the finished name. An element with base type code 5 gives "int", then "intSeq", then
        // "QNDDS_CSharp.LongSeq"; a struct M::T gives "M.TSeq".
        const TypeRef& e = static_cast<const SequenceInfo*>(target)->element;
        std::string name = dotted(rawName(e.kind, e.record)) + "Seq";
        // A typedef of a base type holds that base type's values.
        if (GenerationContext::resolveTypedef(e).kind == KindBaseType)
            return csharpBuiltinSequenceName(name);
        return name;
    }
    case KindString: return "String";
    case KindBaseType: return baseTypeName(static_cast<const BaseTypeInfo*>(target)->code);
    default: return std::string();
    }
}

const char* const kBuiltinSequences[] = {"OctetSeq",    "CharSeq",      "ShortSeq", "UShortSeq",
                                         "LongSeq",     "ULongSeq",     "LongLongSeq", "ULongLongSeq",
                                         "FloatSeq",    "DoubleSeq",    "BooleanSeq", "StringSeq"};

std::string plainName(const InfoRecord* r, int kind)
{
    switch (kind) {
    case KindStruct: return static_cast<const StructInfo*>(r)->name;
    case KindUnion: return static_cast<const UnionInfo*>(r)->name;
    case KindEnum: return static_cast<const EnumInfo*>(r)->name;
    case KindTypedef: return static_cast<const TypedefInfo*>(r)->name;
    default: return std::string();
    }
}

// Finds the kind from the record's dynamic type, for callers that hold only a pointer. Any other
// record gives KindNone, for which plainName returns an empty string.
int kindOf(const InfoRecord* r)
{
    if (dynamic_cast<const StructInfo*>(r))
        return KindStruct;
    if (dynamic_cast<const UnionInfo*>(r))
        return KindUnion;
    if (dynamic_cast<const EnumInfo*>(r))
        return KindEnum;
    if (dynamic_cast<const TypedefInfo*>(r))
        return KindTypedef;
    return KindNone;
}

// The leading "::" must go before the search, or "::T" would count as inside a module. "::M::T"
// does count.
bool insideModule(std::string qualifiedName)
{
    if (startsWith(qualifiedName, "::"))
        qualifiedName.erase(0, 2);
    return qualifiedName.find("::") != std::string::npos;
}

std::string lastPart(const std::string& qualifiedName)
{
    const std::size_t at = qualifiedName.rfind("::");
    return at == std::string::npos ? qualifiedName : qualifiedName.substr(at + 2);
}

// Whether a module defines `name`: a nested module, a type or one of the
// classes written for a type.
bool definedInAModule(const std::string& name)
{
    const GenerationContext& ctx = GenerationContext::instance();
    // Only nested modules matter here: "::A" fails insideModule, while "::B::A" passes and defines
    // "A".
    for (const auto& file : ctx.files())
        for (const ModuleInfo* m : file.second.scopes)
            if (m && insideModule(m->qualifiedName) && lastPart(m->qualifiedName) == name)
                return true;
    static const char* const classes[] = {"", "Seq", "TypeSupport", "DataWriter", "DataReader"};
    // A type M::Foo takes five names in its module: Foo, FooSeq, FooTypeSupport, FooDataWriter and
    // FooDataReader. The empty suffix stands for the type itself.
    for (const auto& entry : ctx.symbols()) {
        const int k = entry.second.kind;
        if ((k != KindStruct && k != KindUnion && k != KindEnum && k != KindTypedef && k != KindFwdStruct) ||
            !insideModule(entry.first))
            continue;
        const std::string plain = lastPart(entry.first);
        for (const char* c : classes)
            if (plain + c == name)
                return true;
    }
    return false;
}

}  // namespace

std::string csharpTypeName(int kind, const InfoRecord* target) { return dotted(rawName(kind, target)); }

std::string csharpReferenceName(int kind, const InfoRecord* target)
{
    const std::string name = csharpTypeName(kind, target);
    // C# keywords, String and names that already start at the binding's namespace need no prefix.
    if (kind == KindBaseType || kind == KindString || name.empty() || startsWith(name, "QNDDS_CSharp."))
        return name;
    if (kind == KindTypedef) {
        const int r = GenerationContext::resolveTypedef(TypeRef{kind, const_cast<InfoRecord*>(target)}).kind;
        if (r == KindBaseType || r == KindString)
            return name;
    }
    // C# looks up the first component of a dotted name from the innermost namespace outwards, so
    // only that part is checked. With a module B::A present, "A.T" becomes
    // "global::QNDDS_CSharp.A.T".
    return definedInAModule(name.substr(0, name.find('.'))) ? "global::QNDDS_CSharp." + name : name;
}

std::string csharpBuiltinSequenceName(const std::string& name)
{
    // Keys use C# type names and values use IDL ones, so "longSeq" gives LongLongSeq and "intSeq"
    // gives LongSeq.
    static const std::map<std::string, std::string> table = {
        {"byteSeq", "OctetSeq"},      {"sbyteSeq", "CharSeq"},      {"shortSeq", "ShortSeq"},
        {"ushortSeq", "UShortSeq"},   {"intSeq", "LongSeq"},        {"uintSeq", "ULongSeq"},
        {"longSeq", "LongLongSeq"},   {"ulongSeq", "ULongLongSeq"}, {"floatSeq", "FloatSeq"},
        {"doubleSeq", "DoubleSeq"},   {"boolSeq", "BooleanSeq"},    {"DDS_StringSeq", "StringSeq"},
    };
    auto it = table.find(name);
    return it == table.end() ? name : "QNDDS_CSharp." + it->second;
}

bool isCSharpBuiltinSequence(const std::string& name)
{
    // Compares bare class names, so a name with the "QNDDS_CSharp." prefix does not match.
    for (const char* s : kBuiltinSequences)
        if (name == s)
            return true;
    return false;
}

std::string csharpTypeKindName(const std::string& ddsKindName)
{
    static const char* const known[] = {"NULL",   "SHORT",  "INT",    "USHORT",   "UINT",     "FLOAT",    "DOUBLE",
                                        "BOOLEAN", "CHAR",  "UCHAR",  "STRUCT",   "UNION",    "ENUM",     "STRING",
                                        "SEQUENCE", "ARRAY", "ALIAS", "LONGLONG", "ULONGLONG", "VALUETYPE"};
    for (const char* k : known)
        if (ddsKindName == std::string("DDS_TK_") + k)
            return std::string("TK_") + k;
    return "TK_NULL";
}

int openCSharpNamespaces(CodeWriter& writer, const std::string& modulePath)
{
    if (modulePath.empty())
        return 0;
    int opened = 0;
    std::size_t start = 0;
    for (;;) {
        std::size_t dot = modulePath.find('.', start);
        // For the last component `dot` is npos, which makes substr take the rest. "A.B" opens A,
        // then B, raises the level by 2 and returns 2; the caller must write that many closing
        // braces.
        writer.line("namespace " + modulePath.substr(start, dot == std::string::npos ? dot : dot - start));
        writer.line("{");
        ++writer.level;
        ++opened;
        if (dot == std::string::npos)
            return opened;
        start = dot + 1;
    }
}

const std::string& CSharpFileStems::of(const InfoRecord* type)
{
    // A flag marks the map as built, so a run that yields an empty map is not worked out again.
    if (!m_ready) {
        m_stems = csharpFileStems(GenerationContext::instance());
        m_ready = true;
    }
    auto it = m_stems.find(type);
    if (it == m_stems.end()) {
        // A type outside every file's scopes: its plain name.
        int kind = kindOf(type);
        // The fallback is stored in the map so that a reference can be returned; std::map keeps
        // references valid when more entries are added.
        it = m_stems.emplace(type, plainName(type, kind)).first;
    }
    return it->second;
}

std::string csharpDiscriminatorType(const UnionInfo* u)
{
    const TypeRef r = GenerationContext::resolveTypedef(u->discriminator);
    // An enum discriminator, or a base type of any size but 8, gives int.
    return r.kind == KindBaseType && recordAs<BaseTypeInfo>(r)->size == 8 ? "long" : "int";
}

std::string csharpInitialDiscriminator(const UnionInfo* u)
{
    const TypeRef r = GenerationContext::resolveTypedef(u->discriminator);
    // The first literal's value is used because an enum need not have a literal of value 0.
    if (r.kind == KindEnum && !recordAs<EnumInfo>(r)->literals.empty())
        return std::to_string(recordAs<EnumInfo>(r)->literals.front()->value);
    return "0";
}

std::string csharpCaseLabel(const UnionInfo* u, std::int64_t label)
{
    if (csharpDiscriminatorType(u) == "long" || (label >= INT32_MIN && label <= INT32_MAX))
        return std::to_string(label);
    // For an int `_d`, 4294967295 is written as "unchecked((int)4294967295)", which is -1. C#
    // rejects a constant conversion that overflows unless it stands in an unchecked context.
    return "unchecked((int)" + std::to_string(label) + ")";
}
