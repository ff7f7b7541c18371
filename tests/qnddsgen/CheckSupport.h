/*
 * Gives the checker tests their two halves: checkText() fills the shared GenerationContext from
 * one IDL text, and globalScope() with dumpScope() then turns what it holds into a string to
 * compare. The context is not reset afterwards, so the records can be read until the next
 * checkText() call.
 */
#pragma once
// Runs the checking pass over one IDL text as the driver does, and prints
// the records of a scope in a compact form.
#include <functional>
#include <string>

#include "AstDump.h"
#include "Errors.h"
#include "GenerationContext.h"
#include "TypeInfoBuilder.h"

namespace gentest {

struct CheckResult
{
    bool ok = false;
    std::string messages;
};

// Resets configuration and context, lets `configure` set options, parses the
// text as "a.idl" and checks it; errors are reported as the driver logs them.
inline CheckResult checkText(const std::string& text,
                             const std::function<void(GeneratorConfig&)>& configure = nullptr)
{
    // The reset comes first, so that configure sets its options on top of the defaults and nothing
    // stays from an earlier test.
    GeneratorConfig& cfg = GeneratorConfig::instance();
    cfg.reset();
    if (configure)
        configure(cfg);
    GenerationContext::instance().reset();
    ParseResult p = parseText(text, "a.idl", false);
    CheckResult r;
    // Without a tree there is nothing to check: ok stays false and the parser's messages come back
    // behind a "parse: " prefix.
    if (!p.root) {
        r.messages = "parse: " + p.messages;
        return r;
    }
    p.root->fileKey = "a";
    Logger::instance().clear();
    try {
        TypeInfoBuilder builder;
        r.ok = p.root->accept(builder);
        // A forward declaration can precede its definition, so references are resolved once the
        // whole tree has been visited, and only if that succeeded.
        if (r.ok)
            GenerationContext::instance().resolveForwardReferences(builder);
    } catch (const err::DDSGenException& e) {
        r.ok = false;
        Logger::error() << e.message();
    } catch (const std::string& s) {
        r.ok = false;
        Logger::error() << s << "\n";
    }
    Logger::instance().flushPending();
    for (auto& e : Logger::instance().entries())
        r.messages += e.text;
    return r;
}

// The cast has to match the kind, so a new kind needs its own case here; until then it prints as
// "?".
inline std::string typeName(const TypeRef& t)
{
    switch (t.kind) {
    case KindStruct: return recordAs<StructInfo>(t)->qualifiedName;
    case KindUnion: return recordAs<UnionInfo>(t)->qualifiedName;
    case KindEnum: return recordAs<EnumInfo>(t)->qualifiedName;
    case KindTypedef: return recordAs<TypedefInfo>(t)->qualifiedName;
    case KindSequence: return recordAs<SequenceInfo>(t)->key;
    case KindString: return recordAs<StringInfo>(t)->key;
    case KindBaseType: return recordAs<BaseTypeInfo>(t)->name;
    case KindFwdStruct: return recordAs<FwdStructInfo>(t)->key;
    case KindInterface: return recordAs<InterfaceInfo>(t)->qualifiedName;
    case KindModule: return recordAs<ModuleInfo>(t)->qualifiedName + "::";
    default: return "?";
    }
}

inline std::string dims(const std::vector<std::int64_t>& d)
{
    std::string out;
    for (auto n : d)
        out += "[" + std::to_string(n) + "]";
    return out;
}

// "kind:name{member type name[dims]#id ...}" for every definition of a scope.
inline std::string dumpScope(const ModuleInfo* scope)
{
    std::string out;
    for (const TypeRef& t : scope->definitions) {
        if (!out.empty())
            out += " ";
        // Kinds are printed as numbers, so renumbering them changes the dumps. A nested module
        // shows only its name with "::"; its own definitions are not listed.
        out += std::to_string(t.kind) + ":" + typeName(t);
        if (t.kind == KindStruct) {
            auto* s = recordAs<StructInfo>(t);
            out += "{";
            for (auto& m : s->members)
                out += typeName(m.type) + " " + m.name + dims(m.dimensions) + "#" + std::to_string(m.id) + ";";
            out += "}";
        } else if (t.kind == KindUnion) {
            auto* u = recordAs<UnionInfo>(t);
            out += "(" + typeName(u->discriminator) + "){";
            for (auto& c : u->cases) {
                // A comma ends each label: labels 1 and 2 on a member x of type T give "1,2,:T
                // x;", a default case without labels "default,:T x;".
                for (auto l : c.labels)
                    out += std::to_string(l) + ",";
                out += c.isDefault ? "default," : "";
                out += ":" + typeName(c.memberType) + " " + c.memberName + ";";
            }
            out += "}";
        } else if (t.kind == KindEnum) {
            out += "{";
            for (auto* l : recordAs<EnumInfo>(t)->literals)
                out += l->name + "=" + std::to_string(l->value) + ";";
            out += "}";
        } else if (t.kind == KindTypedef) {
            out += "=" + typeName(recordAs<TypedefInfo>(t)->target);
        }
    }
    return out;
}

// Null when no file is current. dumpScope() reads through its pointer at once, so test the result
// first.
inline const ModuleInfo* globalScope()
{
    auto* f = GenerationContext::instance().currentFile();
    return f ? f->globalScope : nullptr;
}

}  // namespace gentest
