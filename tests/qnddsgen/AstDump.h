#pragma once
// Compact printed form of a syntax tree, and a one-call parse of an IDL text.
#include <string>

#include "Ast.h"
#include "GeneratorConfig.h"
#include "IdlParser.h"
#include "Logger.h"

namespace gentest {

inline std::string dumpType(const AstTypeSpec* t)
{
    if (auto s = dynamic_cast<const AstSequenceType*>(t))
        return "seq<" + dumpType(s->element.get()) + "," + std::to_string(s->bound) + ">";
    if (auto s = dynamic_cast<const AstStringType*>(t))
        return std::string(s->wide ? "wstring<" : "string<") + std::to_string(s->bound) + ">";
    return t->name;
}

inline std::string dumpDecl(const AstDeclarator* d)
{
    std::string out = d->name;
    if (auto a = dynamic_cast<const AstArrayDeclarator*>(d))
        for (auto n : a->dimensions)
            out += "[" + std::to_string(n) + "]";
    return out;
}

inline std::string dumpAnns(const AnnotationList& anns)
{
    std::string out;
    for (auto& a : anns)
        out += "@" + std::to_string(a->kind) + "(" + a->name + "," + a->value + "," + std::to_string(a->number) + ")";
    return out;
}

inline std::string dumpVar(const AstVariableDefinition* v)
{
    std::string out;
    if (auto m = dynamic_cast<const AstStructMember*>(v))
        if (m->direction && m->direction->kind != 0)
            out += m->direction->text + " ";
    return out + dumpType(v->type.get()) + " " + dumpDecl(v->declarator.get()) + dumpAnns(v->annotations);
}

inline std::string dumpDef(const AstDefinition* d)
{
    std::string out = dumpAnns(d->annotations);
    if (auto s = dynamic_cast<const AstStruct*>(d)) {
        out += "struct " + s->name + (s->baseName.empty() ? "" : ":" + s->baseName) + "{";
        for (auto& m : s->members)
            out += dumpVar(m.get()) + ";";
        return out + "}";
    }
    if (auto e = dynamic_cast<const AstEnum*>(d)) {
        out += "enum " + e->name + "{";
        for (auto& en : e->enumerators)
            out += en.name + (en.hasValue ? "=" + std::to_string(en.value) : std::string()) + ";";
        return out + "}";
    }
    if (auto u = dynamic_cast<const AstUnion*>(d)) {
        out += "union " + u->name + "(" + dumpType(u->discriminator.get()) + "){";
        for (auto& c : u->cases) {
            out += "[";
            for (auto n : c->numericLabels)
                out += std::to_string(n) + ",";
            out += "|";
            for (auto& n : c->namedLabels)
                out += n + ",";
            out += "]" + dumpVar(c->member.get()) + ";";
        }
        return out + "}";
    }
    if (auto t = dynamic_cast<const AstTypedef*>(d))
        return out + "typedef " + dumpVar(t->definition.get());
    if (auto f = dynamic_cast<const AstFwdStruct*>(d))
        return out + "fwd " + f->name;
    if (auto i = dynamic_cast<const AstInterface*>(d)) {
        out += "interface " + i->name;
        for (auto& b : i->bases)
            out += ":" + b->name;
        out += "{";
        for (auto& m : i->members) {
            if (m->attribute) {
                out += "attr " + dumpVar(m->attribute.get()) + ";";
            } else {
                out += "op " + dumpVar(m->operation.get()) + "(";
                for (auto& p : m->operation->parameters)
                    out += p->direction->text + " " + dumpVar(p.get()) + ",";
                out += ");";
            }
        }
        return out + "}";
    }
    return out + "?";
}

inline std::string dumpModule(const AstModule* m)
{
    std::string out = m->name.empty() ? "{" : "module " + m->name + "{";
    for (auto& c : m->children)
        out += dumpModule(c.get());
    for (auto& d : m->definitions)
        out += dumpDef(d.get());
    return out + "}";
}

inline std::string dumpRoot(const AstRoot* r)
{
    std::string out;
    for (auto& i : r->includes)
        out += "#<" + i + ">";
    for (auto& m : r->items)
        out += dumpModule(m.get());
    return out;
}

struct ParseResult
{
    int rc = -1;           // parse() result, 2 when the scanner threw
    std::string tree;      // printed tree, "<none>" when no root was stored
    std::string messages;  // everything logged, plus the thrown text
    AstRoot* root = nullptr;
};

// Parses an IDL text as the file "t.idl" with fresh configuration and log.
inline ParseResult parseText(const std::string& text, const std::string& path = "t.idl", bool resetConfig = true)
{
    if (resetConfig)
        GeneratorConfig::instance().reset();
    Logger::instance().clear();
    GeneratorConfig::instance().currentFileName = idlNameOf(path);
    idl_parser_yy::IdlScanner::instance().restartText(text);
    ParseResult r;
    try {
        idl_parser_yy::IdlParser parser(path);
        r.rc = parser.parse();
    } catch (const std::string& thrown) {
        r.rc = 2;
        r.messages = thrown;
    }
    idl_parser_yy::IdlScanner::instance().reset();
    Logger::instance().flushPending();
    for (auto& e : Logger::instance().entries())
        r.messages += e.text;
    auto& roots = GeneratorConfig::instance().parsedRoots;
    auto it = roots.find(idlNameOf(path));
    r.root = it == roots.end() ? nullptr : it->second;
    r.tree = r.root ? dumpRoot(r.root) : "<none>";
    return r;
}

}  // namespace gentest
