#include "TargetChecks.h"

#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>

#include "CodeGenerator.h"
#include "Errors.h"
#include "GenerationContext.h"
#include "GeneratorConfig.h"
#include "TextUtil.h"

namespace {

// MATLAB's `namelengthmax`: the longest struct field, class and function name.
constexpr std::size_t kMatlabNameMax = 63;
// The longest type name discovery carries: an RTPS parameter's length is 16
// bits, and a name takes its count word, its characters, a terminator and
// padding to 4 (so at most 65532 bytes of value).
constexpr std::size_t kDiscoveryNameMax = 65527;

template <typename E>
[[noreturn]] void refuseAt(E e, const InfoRecord& where)
{
    e.locate(where.sourcePath, where.loc.line, where.loc.column);
    throw e;
}

std::string moduleOf(const ModuleInfo* scope) { return scope ? scope->qualifiedName : std::string(); }

std::string fileOf(const InfoRecord& r) { return baseName(r.sourcePath); }

// A name as a message shows it: a very long one is cut.
std::string shown(const std::string& name) { return name.size() > 40 ? name.substr(0, 32) + "..." : name; }

bool withoutMembers(const StructInfo* s)
{
    for (const StructInfo* p = s; p; p = p->base)
        if (!p->members.empty())
            return false;
    return true;
}

// What every target can hold: Java and C# count in 32-bit signed integers,
// and the C code sizes a bound's allocation, plus its terminator, in one.
constexpr std::int64_t kCountMax = 2147483647;
// mcs takes identifiers of at most 512 characters.
constexpr std::size_t kCSharpIdentifierMax = 512;
// The longest class file javac writes for a type: its reader's listener.
const char kLongestJavaClass[] = "DataReaderListener.class";

// The per-type functions the C and C++ code declares after a type's name.
const char* const kTypeFunctions[] = {
    "Initialize", "InitializeEx", "Finalize", "FinalizeEx", "Copy", "CopyEx", "PrintData", "GetTypeCode",
    "GetInnerTypeCode", "CreateSample", "DestroySample", "GetSerializedSampleMaxSize", "GetSerializedSampleSize",
    "Serialize", "Deserialize", "GetSerializedKeyMaxSize", "GetSerializedKeySize", "SerializeKey", "DeserializeKey",
    "GetKeyHash", "HasKey", "NoSerializingSupported", "FixedHeaderLength", "OnSiteDeserialize", "LoanSampleBuf",
    "ReturnSampleBuf", "LoanDeserialize", "CompareDepth"};

// The operations of a sequence type, after its name ("PointSeq_get_length"),
// and the element type and hooks its source defines beside them.
const char* const kSequenceOperations[] = {
    "_is_initialized", "_initialize", "_initialize_ex", "_new", "_get_maximum", "_set_maximum", "_get_length",
    "_set_length", "_ensure_length", "_get_reference", "_set", "_append", "_append_autosize", "_copy_no_alloc",
    "_copy", "_compare", "_from_array", "_to_array", "_loan_contiguous", "_loan_discontiguous", "_unloan",
    "_get_contiguous_buffer", "_get_discontiguous_buffer", "_get_reader_and_data_ptr", "_set_reader_and_data_ptr",
    "_has_ownership", "_clear", "_finalize", "_shallow_copy", "_Element", "_ElementIn", "_ElementInitialize",
    "_ElementFinalize", "_ElementCopy", "_ElementCompare", "_ElementOps"};

// The functions the XRCE-C code declares after a type's name.
const char* const kXrceFunctions[] = {"Serialize",  "SerializeDepth", "Deserialize",    "DeserializeDepth",
                                      "GetLen",     "GetLenImpl",     "GetLenImplDepth"};

// The classes of a type with type support, after its name.
const char* const kEntityClasses[] = {"TypeSupport", "DataWriter", "DataReader"};

// Windows and macOS compare file names without letter case.
std::string folded(std::string name)
{
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return name;
}

std::string placeOf(const InfoRecord& r)
{
    return r.sourcePath + ":" + std::to_string(r.loc.line) + ":" + std::to_string(r.loc.column);
}

// The scope, plain name and qualified name of a named type.
struct Named
{
    const ModuleInfo* scope = nullptr;
    std::string name, qualifiedName;
};

template <typename T>
Named namedOf(const T* r)
{
    return Named{r->scope, r->name, r->qualifiedName};
}

Named namedOf(const TypeRef& e)
{
    switch (e.kind) {
    case KindStruct: return namedOf(recordAs<StructInfo>(e));
    case KindUnion: return namedOf(recordAs<UnionInfo>(e));
    case KindEnum: return namedOf(recordAs<EnumInfo>(e));
    case KindTypedef: return namedOf(recordAs<TypedefInfo>(e));
    default: return Named();
    }
}

const ModuleInfo* scopeOf(const TypeRef& e) { return namedOf(e).scope; }
std::string plainNameOf(const TypeRef& e) { return namedOf(e).name; }
std::string qualifiedNameOf(const TypeRef& e) { return namedOf(e).qualifiedName; }

std::string joined(const ModuleInfo* scope, const std::string& name, const char* separator)
{
    const std::string path = CodeGenerator::joinMarkedNames(scope, separator);
    return path.empty() ? name : path + separator + name;
}

void assignStems(const ModuleInfo* scope, bool rootOnly, std::set<std::string>& taken,
                 std::map<const InfoRecord*, std::string>& stems)
{
    for (const TypeRef& e : scope->definitions) {
        if (e.kind == KindModule) {
            if (!rootOnly)
                assignStems(recordAs<ModuleInfo>(e), false, taken, stems);
            continue;
        }
        if ((e.kind != KindStruct && e.kind != KindUnion && e.kind != KindEnum && e.kind != KindTypedef) ||
            stems.count(e.record))
            continue;
        const std::string prefixed = joined(scopeOf(e), plainNameOf(e), "_");
        std::string stem = e.kind == KindTypedef ? prefixed : plainNameOf(e);
        if (taken.count(folded(stem)))
            stem = prefixed;
        taken.insert(folded(stem));
        stems[e.record] = stem;
    }
}

// The bytes a sample of the type takes in C and C++ memory at least (no
// padding counted); saturates at kMemoryMax + 1.
constexpr std::uint64_t kMemoryMax = 4294967295u;

std::uint64_t memoryAtLeast(const TypeRef& type, const std::vector<std::int64_t>& dimensions, int depth = 0);

std::uint64_t saturated(std::uint64_t a, std::uint64_t b)
{
    if (a == 0 || b == 0)
        return 0;
    return a > (kMemoryMax + 1) / b ? kMemoryMax + 1 : std::min<std::uint64_t>(a * b, kMemoryMax + 1);
}

std::uint64_t memoryAtLeast(const TypeRef& type, const std::vector<std::int64_t>& dimensions, int depth)
{
    std::uint64_t count = 1;
    for (std::int64_t d : dimensions)
        count = saturated(count, d > 0 ? static_cast<std::uint64_t>(d) : 1);
    std::uint64_t one = 1;
    const TypeRef t = type;
    if (depth > 64) {
        one = 1;
    } else if (t.kind == KindBaseType) {
        one = static_cast<std::uint64_t>(std::max(1, recordAs<BaseTypeInfo>(t)->size));
    } else if (t.kind == KindTypedef) {
        const TypedefInfo* td = recordAs<TypedefInfo>(t);
        one = memoryAtLeast(td->target, td->dimensions, depth + 1);
    } else if (t.kind == KindStruct) {
        one = 0;
        for (const StructInfo* p = recordAs<StructInfo>(t); p; p = p->base)
            for (const MemberInfo& m : p->members)
                one = std::min(kMemoryMax + 1, one + (m.shared ? 8 : memoryAtLeast(m.type, m.dimensions, depth + 1)));
        one = std::max<std::uint64_t>(one, 1);
    } else if (t.kind == KindUnion) {
        for (const UnionCaseInfo& c : recordAs<UnionInfo>(t)->cases)
            one = std::max(one, memoryAtLeast(c.memberType, c.memberDimensions, depth + 1));
    } else {
        one = t.kind == KindEnum ? 4 : 8;  // strings and sequences hold pointers
    }
    return saturated(count, one);
}

bool atFileScope(const ModuleInfo* scope) { return !scope || scope->name.empty(); }

// The user class that Java code naming `t` names, if any (sequences name
// their element's class; aliases of base types and strings name none, but
// with `stringAlias` the sequence class of an alias of a string counts).
struct UsedClass
{
    const InfoRecord* where = nullptr;
    const ModuleInfo* scope = nullptr;
    std::string name, qualifiedName;
};

UsedClass javaClassUsed(TypeRef t, bool stringAlias = false)
{
    // A sequence of an alias of a string is that alias's sequence class.
    for (; t.kind == KindSequence; stringAlias = true)
        t = recordAs<SequenceInfo>(t)->element;
    if (t.kind == KindFwdStruct) {
        const FwdStructInfo* f = recordAs<FwdStructInfo>(t);
        if (!f->resolved)
            return UsedClass{f, f->scope, f->name, f->key.empty() ? f->key : f->key.substr(0, f->key.size() - 1)};
        t = TypeRef{KindStruct, f->resolved};
    }
    if (t.kind == KindTypedef) {
        const int r = GenerationContext::resolveTypedef(t).kind;
        if (r == KindBaseType || r == KindNone || (r == KindString && !stringAlias))
            return UsedClass();
    }
    const Named n = namedOf(t);
    if (n.name.empty() || GenerationContext::instance().isRpcHeader(t.record))
        return UsedClass();
    return UsedClass{t.record, n.scope, n.name, n.qualifiedName};
}

// The classes the Java code of a definition declares, after its name.
std::vector<std::string> javaClassSuffixes(const TypeRef& e)
{
    const bool sampleType = e.kind == KindStruct || e.kind == KindUnion;
    if (e.kind != KindTypedef) {
        std::vector<std::string> s = {"", "Seq", "TypeSupport"};
        if (sampleType)
            s.insert(s.end(), {"DataWriter", "DataReader"});
        return s;
    }
    const TypedefInfo* td = recordAs<TypedefInfo>(e);
    const int target = td->target.kind;
    const int resolved = GenerationContext::resolveTypedef(td->target).kind;
    std::vector<std::string> s;
    if (resolved != KindBaseType && resolved != KindString && resolved != KindNone)
        s.push_back("");
    if (resolved != KindBaseType)
        s.push_back("Seq");
    if (target == KindStruct || target == KindUnion || target == KindEnum || target == KindFwdStruct)
        s.push_back("TypeSupport");
    if (target == KindStruct || target == KindUnion)
        s.insert(s.end(), {"DataWriter", "DataReader"});
    return s;
}

// The example programs are written for the example type, when asked for.
bool isJavaExampleType(const TypeRef& e)
{
    const GeneratorConfig& cfg = GeneratorConfig::instance();
    std::string example = cfg.exampleTypeName();
    if (example.compare(0, 2, "::") == 0)
        example.erase(0, 2);
    return cfg.exampleEnabled && (e.kind == KindStruct || e.kind == KindUnion) && example == qualifiedNameOf(e);
}

const char* const kJavaExampleClasses[] = {"_publication", "_subscription"};

class Checker
{
public:
    Checker(const GenerationContext& ctx, const std::string& language, const std::string& outputDir)
        : m_language(language), m_namespaces(GeneratorConfig::instance().namespaceModules), m_rpc(ctx.rpcFlag)
    {
        if (language == "C#")
            m_stems = csharpFileStems(ctx);
        if (language == "JAVA")
            for (const std::string& name : ctx.fileNames()) {
                auto it = ctx.files().find(name);
                if (it != ctx.files().end() && it->second.globalScope)
                    collectJavaClasses(it->second.globalScope);
            }
        const long max = ::pathconf(outputDir.empty() ? "." : outputDir.c_str(), _PC_NAME_MAX);
        m_nameMax = max > 0 ? static_cast<std::size_t>(max) : 255;
    }

    void scope(const ModuleInfo* m)
    {
        for (const TypeRef& e : m->definitions) {
            switch (e.kind) {
            case KindModule: {
                const ModuleInfo* inner = recordAs<ModuleInfo>(e);
                // Java modules are folders.
                identifier(inner->name, *inner, inner->parent);
                // A C++ namespace shares its scope with the types beside it; a
                // module opened again is the same namespace.
                if (cppScope() && m_namespaces)
                    notNamedAsItsModule(inner->name, *inner, inner->parent, inner->qualifiedName);
                if (cppScope() && m_namespaces && m_namespaceNames.insert(inner->qualifiedName).second)
                    claim("t:" + inner->qualifiedName, "the namespace " + inner->qualifiedName, *inner,
                          inner->qualifiedName, inner->parent);
                if (m_language == "JAVA") {
                    fileName(inner->name, "", *inner, inner->parent);
                    // A module opened again is the same folder.
                    const std::string key = "d:" + folded(joined(inner->parent, inner->name, "/"));
                    auto it = m_names.find(key);
                    if (it == m_names.end() || it->second.qualifiedName != inner->qualifiedName)
                        claim(key, joined(inner->parent, inner->name, "/") + "/", *inner, inner->qualifiedName,
                              inner->parent);
                    javaPackage(inner);
                }
                if (m_language == "C#")
                    csharpNamespace(inner);
                scope(inner);
                break;
            }
            case KindStruct: {
                const StructInfo* st = recordAs<StructInfo>(e);
                structure(st);
                fitsMemory(e, *st, st->name, st->scope);
                if (st->base)
                    javaUse(TypeRef{KindStruct, st->base}, *st, st->scope, st->name);
                for (const MemberInfo& m : st->members) {
                    member(m.type, m.dimensions, m.name, m, st->scope, true);
                    javaUse(m.type, m, st->scope, m.name);
                }
                claimNames(e);
                break;
            }
            case KindUnion: {
                const UnionInfo* u = recordAs<UnionInfo>(e);
                named(u, true);
                fitsMemory(e, *u, u->name, u->scope);
                javaUse(u->discriminator, *u, u->scope, u->name);
                for (const UnionCaseInfo& c : u->cases) {
                    const InfoRecord& at = c.loc.line > 0 ? static_cast<const InfoRecord&>(c) : *u;
                    member(c.memberType, c.memberDimensions, c.memberName, at, u->scope, true);
                    javaUse(c.memberType, at, u->scope, c.memberName);
                    // The Java type code carries a label as an int: a 64-bit
                    // discriminator's label past it would be cut.
                    const TypeRef d = GenerationContext::resolveTypedef(u->discriminator);
                    const bool wide = d.kind == KindBaseType && recordAs<BaseTypeInfo>(d)->size == 8;
                    if (m_language == "JAVA" && wide)
                        for (std::int64_t v : c.labels)
                            if (v < -kCountMax - 1 || v > kCountMax)
                                refuseAt(err::InvalidValue(fileOf(at), moduleOf(u->scope),
                                                           "-2147483648 <= " + u->name +
                                                               " case label <= 2147483647 in JAVA",
                                                           int64ToString(v), u->name + " case label"),
                                         at);
                }
                claimNames(e);
                break;
            }
            case KindEnum: {
                const EnumInfo* en = recordAs<EnumInfo>(e);
                named(en, false);
                for (const EnumLiteralInfo* lit : en->literals)
                    identifier(lit->name, *lit, en->scope);
                claimNames(e);
                break;
            }
            case KindTypedef: {
                const int target = GenerationContext::resolveTypedef(recordAs<TypedefInfo>(e)->target).kind;
                const TypedefInfo* td = recordAs<TypedefInfo>(e);
                // The C and C++ code declares a sequence typedef as the sequence
                // type itself: its dimensions would be lost.
                if (td->target.kind == KindSequence && !td->dimensions.empty() &&
                    (m_language == "C" || cppScope()))
                    refuseAt(err::UnsupportedFeature(fileOf(*td), moduleOf(td->scope),
                                                     "array typedef of a sequence in " + m_language, td->name),
                             *td);
                named(td, target == KindStruct || target == KindUnion);
                fitsMemory(e, *td, td->name, td->scope);
                member(td->target, td->dimensions, td->name, *td, td->scope, false);
                // The sequence class of a typedef extends its target's.
                javaUse(td->target, *td, td->scope, td->name, td->target.kind == KindTypedef);
                claimNames(e);
                break;
            }
            case KindInterface: {
                const InterfaceInfo* i = recordAs<InterfaceInfo>(e);
                if (m_language == "JAVA")
                    fileName(i->name, "Service_main.java", *i, i->scope);
                break;
            }
            default: break;
            }
        }
    }

private:
    bool cppScope() const { return m_language == "C++" || m_language == "MEX"; }

    struct Claim
    {
        const InfoRecord* where;
        std::string qualifiedName;
        std::string shownName;
    };

    // One definition's `shown` name under `key`; a second definition of the
    // key is refused with both places.
    void claim(const std::string& key, const std::string& shownName, const InfoRecord& where,
               const std::string& qualifiedName, const ModuleInfo* scope)
    {
        auto it = m_names.emplace(key, Claim{&where, qualifiedName, shownName});
        if (it.second)
            return;
        if (it.first->second.where == &where)
            return;
        refuseClash(it.first->second, where, qualifiedName, scope);
    }

    // The C and C++ sequence of a type counts its element's bytes in 32 bits.
    void fitsMemory(const TypeRef& e, const InfoRecord& where, const std::string& name, const ModuleInfo* scope)
    {
        if (m_language != "C" && m_language != "XRCE-C" && !cppScope())
            return;
        const std::uint64_t bytes = memoryAtLeast(e, {});
        if (bytes <= kMemoryMax)
            return;
        refuseAt(err::InvalidValue(fileOf(where), moduleOf(scope),
                                   "a type of at most " + std::to_string(kMemoryMax) + " bytes in " + m_language,
                                   "more than " + std::to_string(kMemoryMax) + " bytes", name),
                 where);
    }

    // The C++ code names a module's types and functions qualified from
    // within it: a type or module named as an enclosing module is found first.
    void notNamedAsItsModule(const std::string& plain, const InfoRecord& where, const ModuleInfo* scope,
                             const std::string& qualified)
    {
        for (const ModuleInfo* m = scope; m; m = m->parent)
            if (m->name == plain)
                refuseAt(err::InvalidValue(fileOf(where), moduleOf(scope),
                                           "a name other than its module's in the " + m_language + " code", qualified,
                                           plain),
                         where);
    }

    [[noreturn]] void refuseClash(const Claim& other, const InfoRecord& where, const std::string& qualifiedName,
                                  const ModuleInfo* scope)
    {
        refuseAt(err::InvalidValue(fileOf(where), moduleOf(scope),
                                   "a name of its own in the " + m_language + " code, as \"" + other.qualifiedName +
                                       "\" (" + placeOf(*other.where) + ") defines " + other.shownName + " too",
                                   qualifiedName, qualifiedName),
                 where);
    }

    // Every name in the target's global scope, and every file, the code of
    // one type defines.
    void claimNames(const TypeRef& e)
    {
        // The support typedefs of remote procedure calls are written once per
        // scope that lowers an interface; they are left as they are.
        if (m_rpc && e.kind == KindTypedef) {
            const std::string& n = recordAs<TypedefInfo>(e)->name;
            if (n == "UnknownOperation" || n == "UnknownException" || n == "UnusedMember")
                return;
        }
        const InfoRecord& where = *e.record;
        const ModuleInfo* scope = scopeOf(e);
        const std::string plain = plainNameOf(e), qualified = qualifiedNameOf(e);
        const TypedefInfo* td = e.kind == KindTypedef ? recordAs<TypedefInfo>(e) : nullptr;
        const int target = td ? td->target.kind : KindNone;
        const bool sampleType = e.kind == KindStruct || e.kind == KindUnion;
        // Structs, unions and their direct aliases get the whole set of type functions.
        const bool functions = sampleType || target == KindStruct || target == KindUnion || target == KindEnum;
        auto put = [&](const std::string& key, const std::string& shownName) {
            claim(key, shownName, where, qualified, scope);
        };
        const std::string& lang = m_language;
        if (lang == "C" || lang == "XRCE-C" || lang == "C++" || lang == "MEX") {
            // C has one scope; C++ types stand in their namespaces, but their
            // functions are of C linkage, named by the plain name.
            const bool flat = lang == "C" || lang == "XRCE-C";
            const std::string typeName = flat ? joined(scope, plain, "_") : (m_namespaces ? qualified : plain);
            const std::string fnName = flat ? typeName : plain;
            const std::string t = flat ? "" : "t:", f = flat ? "" : "f:";
            // A C++ function or enumerator is declared in the type's
            // namespace too, beside the types there.
            const std::string within =
                flat ? "" : "t:" + (m_namespaces ? qualified.substr(0, qualified.size() - plain.size()) : "");
            auto function = [&](const std::string& name) {
                put(f + name, "the function " + name);
                if (!flat)
                    put(within + name, "the function " + name);
            };
            if (!flat && m_namespaces)
                notNamedAsItsModule(plain, where, scope, qualified);
            put(t + typeName, "the type " + typeName);
            put(t + typeName + "Seq", "the sequence " + typeName + "Seq");
            if (!flat)
                put(f + fnName + "Seq", "the functions " + fnName + "Seq_*");
            const bool xrce = lang == "XRCE-C";
            if (!xrce) {
                // A sequence typedef is a sequence type itself.
                for (const char* op : kSequenceOperations) {
                    function(fnName + "Seq" + op);
                    if (target == KindSequence)
                        function(fnName + op);
                }
            }
            if (e.kind == KindEnum) {
                if (!xrce)
                    for (const char* s : {"GetTypeCode", "GetInnerTypeCode"})
                        function(fnName + s);
                for (const EnumLiteralInfo* lit : recordAs<EnumInfo>(e)->literals)
                    claim((flat ? "" : within) + lit->name, "the enumerator " + lit->name, *lit, lit->qualifiedName,
                          scope);
            } else if (xrce && (sampleType || target == KindStruct || target == KindUnion)) {
                for (const char* s : kXrceFunctions)
                    put(fnName + s, "the function " + fnName + s);
            } else if (functions && !xrce) {
                for (const char* s : kTypeFunctions)
                    function(fnName + s);
            }
            // C puts the struct of a union's cases at file scope.
            if (flat && e.kind == KindUnion)
                put(typeName + "_u", "the struct " + typeName + "_u");
            if (sampleType && !xrce)
                for (const char* s : kEntityClasses)
                    put(t + typeName + s, "the type " + typeName + s);
        } else if (lang == "JAVA") {
            const std::string path = joined(scope, plain, "/");
            const std::vector<std::string> files = javaClassSuffixes(e);
            const GeneratorConfig& cfg = GeneratorConfig::instance();
            const bool examples = isJavaExampleType(e);
            const std::string package = javaPackageName(scope);
            for (const std::string& s : files) {
                put("f:" + folded(path + s), "the file " + path + s + ".java");
                // javac refuses a class named as a package; the default package holds none.
                if (!package.empty())
                    put("n:" + package + "." + plain + s, "the class " + package + "." + plain + s);
            }
            if (examples && package != cfg.javaPackage()) {
                // The example programs import the type's package and name its
                // classes simply: a class of theirs of one of those names wins.
                std::string first = package.substr(0, package.find('.'));
                javaObscured(first, cfg.javaPackage(), qualified, where, scope, plain);
                for (const std::string& s : files)
                    javaObscured(plain + s, cfg.javaPackage(), qualified, where, scope, plain);
            }
            for (const char* s : kJavaExampleClasses) {
                if (!examples)
                    break;
                put("f:" + folded(plain + s), "the file " + plain + s + ".java");
                if (!cfg.javaPackage().empty())
                    put("n:" + cfg.javaPackage() + "." + plain + s, "the class " + cfg.javaPackage() + "." + plain + s);
            }
        } else if (lang == "C#") {
            const std::string stem = m_stems.count(&where) ? m_stems[&where] : plain;
            const std::string dotted = joined(scope, plain, ".");
            std::vector<std::string> files = {""};
            if (sampleType || e.kind == KindEnum)
                files.insert(files.end(), {"Seq", "TypeSupport"});
            if (sampleType)
                files.insert(files.end(), {"DataWriter", "DataReader"});
            for (const std::string& s : files) {
                put("f:" + folded(stem + s), "the file " + stem + s + ".cs");
                put("c:" + dotted + s, "the class " + dotted + s);
            }
            // A typedef's file holds the sequence class of it too.
            if (td) {
                const int r = GenerationContext::resolveTypedef(td->target).kind;
                if (r == KindStruct || r == KindUnion || r == KindBaseType || r == KindString || r == KindEnum ||
                    r == KindSequence)
                    put("c:" + dotted + "Seq", "the class " + dotted + "Seq");
            }
        }
    }

    // The Java package of a scope: -java_package, then the modules.
    static std::string javaPackageName(const ModuleInfo* scope)
    {
        const std::string modules = CodeGenerator::joinMarkedNames(scope, ".");
        const std::string option = GeneratorConfig::instance().javaPackage();
        if (option.empty() || modules.empty())
            return option.empty() ? modules : option;
        return option + "." + modules;
    }

    // A package is one name with each class in it: a module opened again is
    // the same package.
    void javaPackage(const ModuleInfo* m)
    {
        const std::string package = javaPackageName(m);
        const std::string key = "n:" + package, shownName = "the package " + package;
        auto it = m_names.find(key);
        if (it != m_names.end() && it->second.qualifiedName == m->qualifiedName && it->second.shownName == shownName)
            return;
        claim(key, shownName, *m, m->qualifiedName, m->parent);
    }

    // A C# namespace and a class cannot share a name; a module opened again
    // is the same namespace.
    void csharpNamespace(const ModuleInfo* m)
    {
        const std::string dotted = joined(m->parent, m->name, ".");
        const std::string key = "c:" + dotted, shownName = "the namespace " + dotted;
        auto it = m_names.find(key);
        if (it != m_names.end() && it->second.qualifiedName == m->qualifiedName && it->second.shownName == shownName)
            return;
        claim(key, shownName, *m, m->qualifiedName, m->parent);
    }

    // What the Java code of a use of `type` cannot name: a sequence class
    // of a nested type, a class of the default package from a package, a
    // package whose first part a class of the using package hides.
    void javaUse(const TypeRef& type, const InfoRecord& where, const ModuleInfo* scope, const std::string& name,
                 bool stringAlias = false)
    {
        if (m_language != "JAVA")
            return;
        // A nested struct or union has no Java sequence class.
        for (TypeRef t = GenerationContext::resolveTypedef(type); t.kind == KindSequence;) {
            t = GenerationContext::resolveTypedef(recordAs<SequenceInfo>(t)->element);
            if ((t.kind == KindStruct && recordAs<StructInfo>(t)->nested) ||
                (t.kind == KindUnion && recordAs<UnionInfo>(t)->nested))
                refuseAt(err::UnsupportedFeature(fileOf(where), moduleOf(scope), "sequence of a nested type in JAVA",
                                                 name),
                         where);
        }
        const UsedClass used = javaClassUsed(type, stringAlias);
        if (!used.where)
            return;
        const TypeRef direct = GenerationContext::resolveTypedef(type);
        if (direct.kind == KindFwdStruct && !recordAs<FwdStructInfo>(direct)->resolved)
            refuseAt(err::InvalidValue(fileOf(where), moduleOf(scope),
                                       "a struct that is defined, as the JAVA code has no class of \"" +
                                           used.qualifiedName + "\" (" + placeOf(*used.where) +
                                           "), which is only declared",
                                       used.qualifiedName, name),
                     where);
        const std::string option = GeneratorConfig::instance().javaPackage();
        if (option.empty() && !atFileScope(scope) && atFileScope(used.scope))
            refuseAt(err::InvalidValue(fileOf(where), moduleOf(scope),
                                       "a type the JAVA code of a package can name, as \"" + used.name + "\" (" +
                                           placeOf(*used.where) +
                                           ") is a class of the default package (-java_package puts it in one)",
                                       used.name, name),
                     where);
        // The code names the class by its package; a class of the using
        // package named as the package's first part stands in for it.
        std::string first = option.empty() ? used.qualifiedName : option;
        if (first.compare(0, 2, "::") == 0)
            first.erase(0, 2);
        if (option.empty() && first.find("::") == std::string::npos)
            return;
        first = first.substr(0, std::min(first.find("::"), first.find('.')));
        javaObscured(first, javaPackageName(scope), used.qualifiedName, where, scope, name);
    }

    static std::string javaPackageShown(const std::string& package)
    {
        return package.empty() ? "the default package" : "package " + package;
    }

    // Refuses a name that code in `package` writes with `first` as its
    // first part when a class of that package is called `first`.
    void javaObscured(const std::string& first, const std::string& package, const std::string& usedName,
                      const InfoRecord& where, const ModuleInfo* scope, const std::string& name)
    {
        auto classes = m_javaClasses.find(package);
        if (classes == m_javaClasses.end())
            return;
        auto hit = classes->second.find(first);
        if (hit == classes->second.end())
            return;
        refuseAt(err::InvalidValue(fileOf(where), moduleOf(scope),
                                   "a type the JAVA code of " + javaPackageShown(package) + " can name, as it names \"" +
                                       usedName + "\" starting with " + first + ", and " + first + " there is a class of \"" +
                                       hit->second.qualifiedName + "\" (" + placeOf(*hit->second.where) + ")",
                                   usedName, name),
                 where);
    }

    // Every class the Java code declares, by package, before any check uses them.
    void collectJavaClasses(const ModuleInfo* scope)
    {
        for (const TypeRef& e : scope->definitions) {
            if (e.kind == KindModule) {
                collectJavaClasses(recordAs<ModuleInfo>(e));
                continue;
            }
            if (e.kind != KindStruct && e.kind != KindUnion && e.kind != KindEnum && e.kind != KindTypedef)
                continue;
            const Named n = namedOf(e);
            auto& classes = m_javaClasses[javaPackageName(n.scope)];
            for (const std::string& s : javaClassSuffixes(e))
                classes.emplace(n.name + s, Claim{e.record, n.qualifiedName, ""});
            if (isJavaExampleType(e))
                for (const char* s : kJavaExampleClasses)
                    m_javaClasses[GeneratorConfig::instance().javaPackage()].emplace(
                        n.name + s, Claim{e.record, n.qualifiedName, ""});
        }
    }

    // Structs, unions and their aliases are the types samples are written of.
    template <typename T>
    void named(const T* record, bool sampleType)
    {
        typeName(record->name, *record, record->scope);
        if (sampleType)
            discoveredName(record->qualifiedName, *record, record->scope);
    }

    // The name a type with type support is registered and announced under.
    void discoveredName(const std::string& name, const InfoRecord& where, const ModuleInfo* scope)
    {
        // XRCE-C registers no type with a participant of its own.
        if (m_language == "XRCE-C" || name.size() <= kDiscoveryNameMax)
            return;
        refuseLong(name, "a type name of at most " + std::to_string(kDiscoveryNameMax) +
                             " characters, the longest a discovery parameter carries",
                   where, scope);
    }

    void structure(const StructInfo* s)
    {
        const std::string lang = m_language;
        if ((lang == "C" || lang == "XRCE-C" || lang == "MEX") && withoutMembers(s))
            // ISO C has no struct without members (GNU C's has size 0, of which
            // no sample can be allocated); a MATLAB struct of it would have no field.
            // A struct whose samples are no bytes holds such a struct, so none
            // reaches these targets. The other targets carry its samples as the
            // encapsulation header alone.
            refuseAt(err::UnsupportedFeature(fileOf(*s), moduleOf(s->scope), "struct without members in " + lang,
                                             s->name),
                     *s);
        typeName(s->name, *s, s->scope);
        discoveredName(s->qualifiedName, *s, s->scope);
        if (lang == "MEX") {
            for (const StructInfo* p = s; p; p = p->base)
                for (const MemberInfo& m : p->members)
                    matlabName(m.name, m, p->scope);
            // MATLAB runs on case-insensitive file systems too.
            auto it = m_mexFiles.emplace(folded(s->name), s);
            if (!it.second) {
                const StructInfo* other = it.first->second;
                refuseAt(err::InvalidValue(fileOf(*s), moduleOf(s->scope),
                                           "one struct of each name, as \"" + other->qualifiedName + "\" (" +
                                               other->sourcePath + ":" + std::to_string(other->loc.line) + ":" +
                                               std::to_string(other->loc.column) + ") writes " + s->name +
                                               "Mex.cpp and " + s->name + ".m too",
                                           s->name, s->qualifiedName),
                         *s);
            }
        }
    }

    // A type's name becomes file names in Java and C#, and a MATLAB class in MEX.
    void typeName(const std::string& name, const InfoRecord& where, const ModuleInfo* scope)
    {
        identifier(name, where, scope);
        if (m_language == "JAVA") {
            fileName(name, kLongestJavaClass, where, scope);
            // Names javac takes for anything but a type.
            for (const char* word : {"var", "yield", "record", "sealed", "permits"})
                if (name == word)
                    refuseAt(err::InvalidValue(fileOf(where), moduleOf(scope),
                                               "a type name javac takes (var, yield, record, sealed and permits name "
                                               "no class)",
                                               name, name),
                             where);
        } else if (m_language == "C#") {
            // A C# file may be named after the modules too.
            const std::string stem = CodeGenerator::joinMarkedNames(scope, "_");
            fileName((stem.empty() ? "" : stem + "_") + name, "TypeSupport.cs", where, scope);
        } else if (m_language == "MEX") {
            matlabName(name, where, scope);
        }
    }

    void identifier(const std::string& name, const InfoRecord& where, const ModuleInfo* scope)
    {
        if (m_language != "C#" || name.size() <= kCSharpIdentifierMax)
            return;
        refuseLong(name,
                   "a name of at most " + std::to_string(kCSharpIdentifierMax) + " characters, the longest mcs takes",
                   where, scope);
    }

    // The bytes one element of a type takes at least.
    static std::int64_t elementSize(const TypeRef& t)
    {
        const TypeRef r = GenerationContext::resolveTypedef(t);
        if (r.kind == KindBaseType)
            return std::max(1, recordAs<BaseTypeInfo>(r)->size);
        return r.kind == KindEnum || r.kind == KindSequence || r.kind == KindString ? 4 : 1;
    }

    // A member's bounds and array sizes against what every target counts in.
    void member(const TypeRef& type, const std::vector<std::int64_t>& dimensions, const std::string& name,
                const InfoRecord& where, const ModuleInfo* scope, bool field)
    {
        identifier(name, where, scope);
        if (field && m_language == "MEX" && !dimensions.empty()) {
            // A MATLAB field holds one array of numbers or one text: an array
            // of sequences or of strings has no form there.
            const int k = GenerationContext::resolveTypedef(type).kind;
            if (k == KindSequence || k == KindString)
                refuseAt(err::UnsupportedFeature(fileOf(where), moduleOf(scope),
                                                 std::string("array of ") + (k == KindString ? "strings" : "sequences") +
                                                     " in MEX",
                                                 name),
                         where);
        }
        auto refuse = [&](const std::string& what, std::int64_t max, std::int64_t actual) {
            refuseAt(err::InvalidValue(fileOf(where), moduleOf(scope),
                                       what + " of at most " + int64ToString(max) + " in " + m_language,
                                       int64ToString(actual), name),
                     where);
        };
        std::int64_t count = 1;
        for (std::int64_t d : dimensions) {
            if (d > kCountMax / count)
                refuse("an array of elements", kCountMax, d);
            count *= d;
        }
        for (TypeRef t = GenerationContext::resolveTypedef(type);;) {
            if (t.kind == KindString) {
                const std::int64_t bound = recordAs<StringInfo>(t)->bound;
                // The terminator takes one more.
                if (bound > kCountMax - 1)
                    refuse("a string bound", kCountMax - 1, bound);
                return;
            }
            if (t.kind != KindSequence)
                return;
            const SequenceInfo* q = recordAs<SequenceInfo>(t);
            const std::int64_t max = (kCountMax - 4) / elementSize(q->element);
            if (q->bound > max)
                refuse("a sequence bound", max, q->bound);
            t = GenerationContext::resolveTypedef(q->element);
        }
    }

    void fileName(const std::string& stem, const std::string& suffix, const InfoRecord& where, const ModuleInfo* scope)
    {
        if (stem.size() + suffix.size() <= m_nameMax)
            return;
        refuseLong(stem,
                   "a name of at most " + std::to_string(m_nameMax - suffix.size()) + " characters, as the " +
                       m_language + " code names its files after it (\"" + shown(stem) + suffix +
                       "\"), and a file name here holds " + std::to_string(m_nameMax) + " bytes",
                   where, scope);
    }

    // A name longer than the target takes; `expected` says how long it may be.
    [[noreturn]] static void refuseLong(const std::string& name, const std::string& expected, const InfoRecord& where,
                                        const ModuleInfo* scope)
    {
        refuseAt(err::InvalidValue(fileOf(where), moduleOf(scope), expected,
                                   std::to_string(name.size()) + " characters", shown(name)),
                 where);
    }

    void matlabName(const std::string& name, const InfoRecord& where, const ModuleInfo* scope)
    {
        if (name.size() <= kMatlabNameMax)
            return;
        refuseLong(name, "a name of at most " + std::to_string(kMatlabNameMax) + " characters, the longest MATLAB takes",
                   where, scope);
    }

    std::string m_language;
    std::size_t m_nameMax = 255;
    std::map<std::string, const StructInfo*> m_mexFiles;
    bool m_namespaces = true;
    bool m_rpc = false;
    std::map<const InfoRecord*, std::string> m_stems;
    std::map<std::string, Claim> m_names;
    std::set<std::string> m_namespaceNames;
    // Java: package -> simple class name -> the definition that declares it.
    std::map<std::string, std::map<std::string, Claim>> m_javaClasses;
};

}  // namespace

void checkTargetLimits(const GenerationContext& ctx, const std::string& language, const std::string& outputDir)
{
    Checker checker(ctx, language, outputDir);
    for (const std::string& name : ctx.fileNames()) {
        auto it = ctx.files().find(name);
        if (it != ctx.files().end() && it->second.globalScope)
            checker.scope(it->second.globalScope);
    }
}

std::map<const InfoRecord*, std::string> csharpFileStems(const GenerationContext& ctx)
{
    std::set<std::string> taken;
    std::map<const InfoRecord*, std::string> stems;
    for (bool rootOnly : {true, false})
        for (const std::string& file : ctx.fileNames()) {
            auto it = ctx.files().find(file);
            if (it != ctx.files().end() && it->second.globalScope)
                assignStems(it->second.globalScope, rootOnly, taken, stems);
        }
    return stems;
}
