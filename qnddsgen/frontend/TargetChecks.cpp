#include "TargetChecks.h"

#include <unistd.h>

#include <map>

#include "CodeGenerator.h"
#include "Errors.h"
#include "GenerationContext.h"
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

class Checker
{
public:
    Checker(const std::string& language, const std::string& outputDir) : m_language(language)
    {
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
                if (m_language == "JAVA")
                    fileName(inner->name, "", *inner, inner->parent);
                scope(inner);
                break;
            }
            case KindStruct: structure(recordAs<StructInfo>(e)); break;
            case KindUnion: named(recordAs<UnionInfo>(e), true); break;
            case KindEnum: named(recordAs<EnumInfo>(e), false); break;
            case KindTypedef: {
                const int target = GenerationContext::resolveTypedef(recordAs<TypedefInfo>(e)->target).kind;
                named(recordAs<TypedefInfo>(e), target == KindStruct || target == KindUnion);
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
            auto it = m_mexFiles.emplace(s->name, s);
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
        if (m_language == "JAVA") {
            fileName(name, "_subscription.java", where, scope);
        } else if (m_language == "C#") {
            // A C# file may be named after the modules too.
            const std::string stem = CodeGenerator::joinMarkedNames(scope, "_");
            fileName((stem.empty() ? "" : stem + "_") + name, "TypeSupport.cs", where, scope);
        } else if (m_language == "MEX") {
            matlabName(name, where, scope);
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
};

}  // namespace

void checkTargetLimits(const GenerationContext& ctx, const std::string& language, const std::string& outputDir)
{
    Checker checker(language, outputDir);
    for (const std::string& name : ctx.fileNames()) {
        auto it = ctx.files().find(name);
        if (it != ctx.files().end() && it->second.globalScope)
            checker.scope(it->second.globalScope);
    }
}
