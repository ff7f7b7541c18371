#include "JavaNames.h"

#include <map>

#include "CodeGenerator.h"
#include "GenerationContext.h"
#include "GeneratorConfig.h"
#include "TextUtil.h"

namespace {

const std::string& baseJavaName(int code)
{
    static const std::vector<std::string> table = {"",      "byte",  "byte",   "short",  "short",
                                                   "int",   "int",   "long",   "long",   "float",
                                                   "double", "double", "boolean", "void"};
    static const std::string none;
    return code >= 0 && code < static_cast<int>(table.size()) ? table[static_cast<std::size_t>(code)] : none;
}

std::string dotted(std::string name)
{
    if (startsWith(name, "::"))
        name.erase(0, 2);
    replaceAll(name, "::", ".");
    return name;
}

bool isUserClass(int kind)
{
    return kind == KindStruct || kind == KindUnion || kind == KindEnum || kind == KindTypedef ||
        kind == KindFwdStruct;
}

}  // namespace

std::string javaTypeName(int kind, InfoRecord* record)
{
    if (!record)
        return std::string();
    switch (kind) {
    case KindFwdStruct: {
        const std::string& key = static_cast<FwdStructInfo*>(record)->key;
        return dotted(key.empty() ? key : key.substr(0, key.size() - 1));
    }
    case KindStruct: return dotted(static_cast<StructInfo*>(record)->qualifiedName);
    case KindTypedef: {
        TypeRef r = GenerationContext::resolveTypedef(TypeRef{kind, record});
        if (r.kind == KindBaseType)
            return javaTypeName(r);
        return dotted(static_cast<TypedefInfo*>(record)->qualifiedName);
    }
    case KindEnum: return dotted(static_cast<EnumInfo*>(record)->qualifiedName);
    case KindUnion: return dotted(static_cast<UnionInfo*>(record)->qualifiedName);
    case KindSequence: return javaTypeName(static_cast<SequenceInfo*>(record)->element) + "Seq";
    case KindString: return "String";
    case KindBaseType: return baseJavaName(static_cast<BaseTypeInfo*>(record)->code);
    default: return std::string();
    }
}

std::string javaTypeName(const TypeRef& type) { return javaTypeName(type.kind, type.record); }

std::string javaBuiltinSequenceName(const std::string& name)
{
    static const std::map<std::string, std::string> table = {
        {"byteSeq", "ByteSeq"},     {"shortSeq", "ShortSeq"},   {"intSeq", "LongSeq"},
        {"longSeq", "LongLongSeq"}, {"floatSeq", "FloatSeq"},   {"doubleSeq", "DoubleSeq"},
        {"booleanSeq", "BooleanSeq"}, {"DDS_StringSeq", "StringSeq"}, {"StringSeq", "StringSeq"},
    };
    auto it = table.find(name);
    return it == table.end() ? name : "com.qndds.infrastructure." + it->second;
}

std::string javaSimpleName(const std::string& name)
{
    auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

std::string javaPackagePart(const std::string& name)
{
    auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(0, dot);
}

std::string javaOutputFolder(const ModuleInfo* scope)
{
    std::vector<std::string> names;
    for (; scope && !scope->name.empty(); scope = scope->parent)
        names.push_back(scope->name);
    std::string folder = GeneratorConfig::instance().outputDir();
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        folder += "/" + *it;
        makeDirectories(folder);
    }
    return folder;
}

std::string javaPackageOf(const ModuleInfo* scope)
{
    std::string package = CodeGenerator::joinMarkedNames(scope, ".");
    const std::string option = GeneratorConfig::instance().javaPackage();
    if (!option.empty())
        package = package.empty() ? option : option + "." + package;
    return package;
}

std::string writeJavaPackageLine(CodeWriter& writer, int kind, InfoRecord* definition)
{
    const ModuleInfo* scope = nullptr;
    if (definition) {
        switch (kind) {
        case KindStruct: scope = static_cast<StructInfo*>(definition)->scope; break;
        case KindTypedef: scope = static_cast<TypedefInfo*>(definition)->scope; break;
        case KindEnum: scope = static_cast<EnumInfo*>(definition)->scope; break;
        case KindUnion: scope = static_cast<UnionInfo*>(definition)->scope; break;
        default: break;
        }
    }
    const std::string package = javaPackageOf(scope);
    if (!package.empty())
        writer << "package " << package << ";\n\n";
    return package;
}

bool refersToDefaultPackage(const std::string& package, const std::string& javaType)
{
    return !package.empty() && javaType.find('.') == std::string::npos;
}

std::string javaReferenceName(const TypeRef& type)
{
    std::string name = javaTypeName(type);
    if (type.kind == KindSequence) {
        std::string builtin = javaBuiltinSequenceName(name);
        if (builtin != name)
            return builtin;
    } else if (!isUserClass(type.kind) ||
               GenerationContext::resolveTypedef(type).kind == KindBaseType ||
               GenerationContext::instance().isRpcHeader(type.record)) {
        // The request and reply headers are the binding's classes, imported by their simple names.
        return name;
    }
    const std::string option = GeneratorConfig::instance().javaPackage();
    // Java reads "B.N" from package pkg.A as a package B: name every type through its full package.
    return option.empty() ? name : option + "." + name;
}

std::int64_t JavaMember::count() const { return CodeGenerator::dimensionProduct(dimensions); }

JavaMember describeJavaMember(const TypeRef& type, const std::vector<std::int64_t>& dimensions, bool shared)
{
    JavaMember m;
    m.dimensions = dimensions;
    // A typedef with dimensions stands for an array of its target.
    TypeRef element = type;
    for (TypeRef cur = type; cur.kind == KindTypedef && cur.record;) {
        auto* t = recordAs<TypedefInfo>(cur);
        if (!t->dimensions.empty()) {
            m.dimensions.insert(m.dimensions.end(), t->dimensions.begin(), t->dimensions.end());
            element = t->target;
        }
        cur = t->target;
    }
    TypeRef resolved = GenerationContext::resolveTypedef(element);
    m.type = javaReferenceName(element);
    switch (element.kind) {
    case KindStruct: m.kind = shared ? JavaMemberKind::Shared : JavaMemberKind::Object; break;
    case KindUnion: m.kind = JavaMemberKind::Object; break;
    case KindEnum: m.kind = JavaMemberKind::Enum; break;
    case KindFwdStruct: m.kind = JavaMemberKind::Shared; break;
    case KindSequence:
        m.kind = JavaMemberKind::Sequence;
        m.bound = recordAs<SequenceInfo>(element)->bound;
        break;
    case KindString: m.kind = JavaMemberKind::Text; break;
    case KindTypedef:
        if (resolved.kind == KindBaseType) {
            m.kind = JavaMemberKind::TypedefPrimitive;
        } else if (resolved.kind == KindString) {
            // String cannot be extended: such a typedef has no class.
            m.kind = JavaMemberKind::Text;
            m.type = "String";
        } else if (resolved.kind == KindFwdStruct || (shared && resolved.kind == KindStruct)) {
            m.kind = JavaMemberKind::Shared;
            m.type = javaReferenceName(resolved);
        } else {
            m.kind = JavaMemberKind::Object;
        }
        break;
    default: m.kind = JavaMemberKind::Primitive; break;
    }
    m.referencesUserType = m.kind == JavaMemberKind::Object || m.kind == JavaMemberKind::Enum ||
        m.kind == JavaMemberKind::Shared ||
        (m.kind == JavaMemberKind::Sequence && javaBuiltinSequenceName(javaTypeName(element)) ==
                                                    javaTypeName(element));
    return m;
}
