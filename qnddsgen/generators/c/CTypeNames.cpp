#include "CTypeNames.h"

#include <map>

#include "GenerationContext.h"
#include "GeneratorConfig.h"
#include "TextUtil.h"

static std::string rawName(const TypeRef& t, bool elementForm)
{
    if (!t.record)
        return std::string();
    switch (t.kind) {
    case KindFwdStruct: {
        const std::string& key = recordAs<FwdStructInfo>(t)->key;
        return key.empty() ? key : key.substr(0, key.size() - 1);
    }
    case KindStruct: return recordAs<StructInfo>(t)->qualifiedName;
    case KindUnion: return recordAs<UnionInfo>(t)->qualifiedName;
    case KindEnum: return recordAs<EnumInfo>(t)->qualifiedName;
    case KindTypedef: return recordAs<TypedefInfo>(t)->qualifiedName;
    case KindSequence: return rawName(recordAs<SequenceInfo>(t)->element, true) + "Seq";
    case KindString:
        if (elementForm)
            return "DDS_String";
        return GeneratorConfig::instance().typeNameStyle == 1 ? "DDS_INT8*" : "DDS_Char*";
    case KindBaseType: {
        static const char* const names[] = {"",          "DDS_Octet",     "DDS_Char",      "DDS_Short",
                                            "DDS_UShort", "DDS_Long",      "DDS_ULong",     "DDS_LongLong",
                                            "DDS_ULongLong", "DDS_Float",  "DDS_Double",    "DDS_Double",
                                            "DDS_Boolean",   "void"};
        int code = recordAs<BaseTypeInfo>(t)->code;
        return code >= 1 && code <= 13 ? names[code] : std::string();
    }
    default: return std::string();
    }
}

std::string flattenCName(std::string name)
{
    if (startsWith(name, "::"))
        name.erase(0, 2);
    replaceAll(name, "::", "_");
    return name;
}

std::string rawTypeName(const TypeRef& type) { return rawName(type, false); }

std::string cTypeName(const TypeRef& type) { return flattenCName(rawName(type, false)); }

std::string memberVariableStem(const std::string& expression)
{
    if (expression.empty())
        return "self";
    if (expression[0] == '*')
        return expression.substr(1);
    for (const char* prefix : {"self->_u.", "sample->_u.", "dst->_u.", "sample->", "self->", "dst->"})
        if (startsWith(expression, prefix))
            return expression.substr(std::string(prefix).size());
    return "self";
}

std::string initialDiscriminator(const UnionInfo* u, std::string (*literal)(const TypeRef& enumType),
                                 std::string (*typeName)(const TypeRef&))
{
    const TypeRef r = GenerationContext::resolveTypedef(u->discriminator);
    if (r.kind == KindEnum)
        return literal(r);
    if (r.kind == KindBaseType && recordAs<BaseTypeInfo>(r)->code == 12)
        return "false";
    return "(" + typeName(u->discriminator) + ")-0x1234";
}

std::string typeCodeLabel(std::int64_t label)
{
    if (label >= INT32_MIN && label <= INT32_MAX)
        return std::to_string(label);
    // The least 64-bit value has no literal of its own in C.
    if (label == INT64_MIN)
        return "(DDS_Long) (-9223372036854775807LL - 1)";
    return "(DDS_Long) " + std::to_string(label) + "LL";
}

std::string cCaseLabel(const UnionInfo* u, std::int64_t label)
{
    const TypeRef r = GenerationContext::resolveTypedef(u->discriminator);
    if (label < 0 && r.kind == KindBaseType && recordAs<BaseTypeInfo>(r)->code == 8)
        return std::to_string(static_cast<std::uint64_t>(label)) + "ULL";
    if (label == INT64_MIN)
        return "(-9223372036854775807LL - 1)";
    return std::to_string(label);
}

bool ownsSequence(const TypedefInfo* td)
{
    // The support typedefs of remote procedure calls are written in every
    // scope that lowers an interface, and no sequence is made of them: C++
    // would define their sequence functions, of C linkage, once per scope.
    if (GenerationContext::instance().rpcFlag &&
        (td->name == "UnknownOperation" || td->name == "UnknownException" || td->name == "UnusedMember"))
        return false;
    const int k = td->target.kind;
    if (k == KindSequence || k == KindStruct || k == KindEnum || k == KindUnion || !td->dimensions.empty())
        return false;
    const int r = GenerationContext::resolveTypedef(td->target).kind;
    // An alias of an alias of a sequence names its own sequence type as well.
    // No sequence holds arrays: an alias of an array names none.
    if (GenerationContext::typedefsHoldArray(td->target))
        return false;
    return r == KindStruct || r == KindUnion || r == KindSequence || r == KindBaseType || r == KindString ||
        r == KindEnum;
}

std::string cPrintFormat(const std::string& idlName)
{
    static const std::map<std::string, std::string> table = {
        {"octet", "0x%02x"}, {"char", "0x%02x"}, {"short", "%d"}, {"long", "%d"},
        {"long long", "%lld"}, {"unsigned short", "%u"}, {"unsigned long", "%u"},
        {"unsigned long long", "%llu"}, {"float", "%f"}, {"double", "%lf"}, {"long double", "%lf"},
        {"boolean", "%d"},
    };
    auto it = table.find(idlName);
    return it == table.end() ? "%x" : it->second;
}
