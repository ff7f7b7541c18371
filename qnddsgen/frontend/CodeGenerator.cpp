/*
 * Walks a module's definitions and hands each to the virtual operation for its kind, so nested
 * modules recurse through generateScope. Return values of those operations are dropped on the way;
 * a failed name check or file write is instead remembered in the shared flag behind runFailed. The
 * checks look for repeated names before output, and writeOutputFile registers a file once it is
 * written.
 */
#include "CodeGenerator.h"

#include <cerrno>
#include <set>

#include "GeneratorConfig.h"
#include "Logger.h"
#include "TextUtil.h"

// One flag for the whole program, handed out by reference; the code here only sets it to true, so
// a failure survives later successes.
bool& CodeGenerator::runFailed()
{
    static bool failed = false;
    return failed;
}

bool CodeGenerator::dispatchDefinition(const TypeRef& e)
{
    switch (e.kind) {
    case KindFwdStruct: return generateFwdStruct(recordAs<FwdStructInfo>(e));
    case KindStruct: return generateStruct(recordAs<StructInfo>(e));
    case KindInterface: return generateInterface(recordAs<InterfaceInfo>(e));
    case KindTypedef: return generateTypedef(recordAs<TypedefInfo>(e));
    case KindEnum: return generateEnum(recordAs<EnumInfo>(e));
    case KindUnion: return generateUnion(recordAs<UnionInfo>(e));
    case KindModule: return generateScope(recordAs<ModuleInfo>(e));
    case KindSequence: return generateSequence(recordAs<SequenceInfo>(e));
    default: return true;
    }
}

bool CodeGenerator::generateScope(ModuleInfo* scope)
{
    if (!scope)
        return true;
    for (const TypeRef& e : scope->definitions)
        dispatchDefinition(e);
    return true;
}

bool CodeGenerator::generateScopeWithNewline(ModuleInfo* scope)
{
    m_writer.line("");
    // The qualified call bypasses overrides, so an override of generateScope can call this method
    // without recursing into itself.
    return CodeGenerator::generateScope(scope);
}

bool CodeGenerator::checkAndGenerateScope(ModuleInfo* scope)
{
    if (!scope)
        return true;
    // The checks finish before the first dispatch, so a repeated name leaves nothing generated for
    // this scope. Nested modules are not looked into here; the second loop reaches them through
    // generateScope.
    for (const TypeRef& e : scope->definitions) {
        bool ok = true;
        if (e.kind == KindStruct)
            ok = checkStruct(recordAs<StructInfo>(e));
        else if (e.kind == KindEnum)
            ok = checkEnum(recordAs<EnumInfo>(e));
        else if (e.kind == KindUnion)
            ok = checkUnion(recordAs<UnionInfo>(e));
        if (!ok) {
            runFailed() = true;
            return false;
        }
    }
    for (const TypeRef& e : scope->definitions)
        dispatchDefinition(e);
    return true;
}

bool CodeGenerator::generate()
{
    beginFile();
    generateScope(m_context.currentRootScope);
    endFile();
    return true;
}

static bool reportRepeat(std::set<std::string>& names, const std::string& name, const std::string& type,
                         const InfoRecord& where)
{
    // The insert itself is the test: it fails when the name is already in the set, and `where` is
    // then the later occurrence.
    if (names.insert(name).second)
        return true;
    Logger::error() << "fatal error: \"" << type << "\" 中存在重复变量名： \"" << name << "\" (" << where.sourcePath
                    << ":" << where.loc.line << ":" << where.loc.column << ")\n";
    return false;
}

bool CodeGenerator::checkStruct(const StructInfo* s)
{
    std::set<std::string> names;
    // One set serves the whole inheritance chain, so a member that repeats a base's name is
    // caught; the location reported is then the base's.
    for (const StructInfo* cur = s; cur; cur = cur->base)
        for (const MemberInfo& m : cur->members)
            if (!reportRepeat(names, m.name, s->name, m))
                return false;
    return true;
}

bool CodeGenerator::checkEnum(const EnumInfo* e)
{
    std::set<std::string> names;
    for (const EnumLiteralInfo* l : e->literals)
        if (!reportRepeat(names, l->name, e->name, *l))
            return false;
    return true;
}

bool CodeGenerator::checkUnion(const UnionInfo* u)
{
    std::set<std::string> names;
    for (const UnionCaseInfo& c : u->cases)
        if (!reportRepeat(names, c.memberName, u->name, c))
            return false;
    return true;
}

std::int64_t CodeGenerator::dimensionProduct(const std::vector<std::int64_t>& dimensions)
{
    // Multiplies unsigned, so that an overflow wraps instead of being undefined; no dimensions
    // give 1.
    std::uint64_t p = 1;
    for (auto d : dimensions)
        p *= static_cast<std::uint64_t>(d);
    return static_cast<std::int64_t>(p);
}

std::string CodeGenerator::joinMarkedNames(const ModuleInfo* scope, const std::string& separator)
{
    std::string out;
    // Climbs from the innermost scope, putting each name in front: b inside a with "::" grows as
    // "b::", then "a::b::", and loses the last separator below. Unnamed scopes add nothing.
    for (; scope; scope = scope->parent)
        if (!scope->name.empty())
            out = scope->name + separator + out;
    if (!out.empty())
        out.erase(out.size() - separator.size());
    return out;
}

std::string CodeGenerator::memberAccessName(const std::string& path)
{
    if (path.empty())
        return "self";
    if (path[0] == '*')
        return path.substr(1);
    // Longer prefixes must come first: "self->_u.x" also starts with "self->", which would leave
    // "_u.x" instead of "x".
    for (const char* prefix :
         {"self->_u.", "sample->_u.", "self->", "sample->", "dst->_u.", "dst->", "sample."})
        if (startsWith(path, prefix))
            return path.substr(std::string(prefix).size());
    return "self";
}

bool CodeGenerator::writeOutputFile(const CodeWriter& writer, const std::string& path, int role)
{
    return writeOutputFile(writer, path, role, nullptr, std::string());
}

bool CodeGenerator::writeOutputFile(const CodeWriter& writer, const std::string& path, int role,
                                    CodeWriter::Convert convert, const std::string& convertFailure)
{
    // Cleared so that the number logged below cannot stem from an earlier call.
    errno = 0;
    bool converted = true;
    if (!writer.writeToFile(path, convert, &converted)) {
        if (converted)
            Logger::error() << "写入文件 \"" << path << "\" 失败:" << errno << "\n";
        else
            Logger::error() << convertFailure;
        runFailed() = true;
        return false;
    }
    GeneratorConfig::instance().outputFiles->registerOutputFile(baseName(path), role);
    return true;
}
