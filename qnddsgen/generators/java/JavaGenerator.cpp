#include "JavaGenerator.h"

#include <set>

#include "GenerationContext.h"
#include "JavaNames.h"
#include "JavaTypeSupportCodec.h"
#include "Logger.h"
#include "Nesting.h"

namespace {

using K = JavaMemberKind;

std::string initialValue(const JavaMember& m)
{
    switch (m.kind) {
    case K::Shared: return "null";
    case K::Text: return "\"\"";
    case K::Primitive:
    case K::TypedefPrimitive: return m.type == "boolean" ? "false" : "0";
    default: return "new " + m.type + "()";
    }
}

// The declaration up to its ";": a plain field or one flat array of all dimensions.
std::string fieldDeclaration(const JavaMember& m, const std::string& name)
{
    if (m.isArray())
        return "public " + m.type + "[] " + name + " = new " + m.type + "[" + std::to_string(m.count()) + "];";
    return "public " + m.type + " " + name + " = " + initialValue(m) + ";";
}

void warnDefaultPackage(const char* what, const std::string& owner, const std::string& package,
                        const std::string& type)
{
    Logger::warning() << what << " \"" << owner << "\" in package \"" << package << "\" cannot refer type \""
                      << type << "\" in default package\n";
}

// Statements of the constructor that create what a field declaration cannot.
void constructorStatements(CodeWriter& w, const JavaMember& m, const std::string& name, bool inUnion)
{
    const std::string n = std::to_string(m.count());
    const std::string field = "this." + name;
    auto loop = [&](const std::vector<std::string>& body) {
        w.line(inUnion ? "for(int i = 0; i < " + n + ";++i){" : "for( int i = 0;i < " + n + ";++i) {");
        ++w.level;
        for (auto& b : body)
            w.line(b);
        w.dedent();
        w.line("}");
    };
    if (!m.isArray()) {
        if (m.kind == K::Sequence && m.bound > 0)
            w.line(field + ".maximum(" + std::to_string(m.bound) + ");");
        return;
    }
    switch (m.kind) {
    case K::Object:
    case K::Enum: loop({field + "[i] = new " + m.type + "();"}); break;
    case K::TypedefPrimitive: w.line(field + " = new " + m.type + "[" + n + "];"); break;
    case K::Sequence: {
        std::vector<std::string> body = {field + "[i] = new " + m.type + "();"};
        if (m.bound > 0)
            body.push_back(field + "[i].maximum(" + std::to_string(m.bound) + ");");
        loop(body);
        break;
    }
    case K::Text:
        if (!inUnion) {
            w.line("for( int i = 0; i < " + n + "; ++i) {");
            ++w.level;
            w.line(field + "[i] = \"\";");
            w.dedent();
            w.line("}");
        }
        break;
    default: break;
    }
}

// Copies one member from typedSrc so that the copy shares no mutable object
// with it. A held sample, and the elements of a sequence of a type that holds
// itself (`deeper`), are copied one nesting level deeper.
void copyStatements(CodeWriter& w, const JavaMember& m, const std::string& name, bool inUnion, bool deeper = false)
{
    const std::string dst = "this." + name;
    const std::string src = "typedSrc." + name;
    const std::string nesting = jcodec::kNesting;
    auto elementCopy = [&](const std::string& d, const std::string& s) {
        switch (m.kind) {
        // An enum field gets an instance of its own: never one of the constants.
        case K::Enum: return d + " = new " + m.type + "(" + s + ");";
        case K::Shared: return d + " = " + s + " == null ? null : " + nesting + ".deeper(" + s + ", " + m.type + "::new);";
        default:
            if (deeper)
                return nesting + ".enterChecked(); try { " + d + ".copy(" + s + "); } finally { " + nesting + ".leave(); }";
            return d + ".copy(" + s + ");";
        }
    };
    if (!m.isArray()) {
        switch (m.kind) {
        case K::TypedefPrimitive: w.line(dst + " =  " + src + ";"); break;
        case K::Text:
        case K::Primitive: w.line(dst + (inUnion ? " = " : " =  ") + src + ";"); break;
        default: w.line(elementCopy(dst, src)); break;
        }
        return;
    }
    const std::string n = std::to_string(m.count());
    switch (m.kind) {
    case K::Primitive:
    case K::TypedefPrimitive: w.line(dst + " = " + src + ".clone();"); break;
    case K::Text:
        if (!inUnion) {
            w.line(dst + " = " + src + ".clone();");
            break;
        }
        [[fallthrough]];
    default:
        w.line(inUnion ? "for(int i = 0;i < " + n + "; ++i){" : "for(int i = 0;i < " + n + ";++i){");
        ++w.level;
        w.line(m.kind == K::Text ? dst + "[i] = " + src + "[i];" : elementCopy(dst + "[i]", src + "[i]"));
        w.dedent();
        w.line("}");
        break;
    }
}

}  // namespace

bool JavaGenerator::generateScope(ModuleInfo* scope)
{
    javaOutputFolder(scope);
    return checkAndGenerateScope(scope);
}

void JavaGenerator::writeFile(const ModuleInfo* scope, const std::string& name)
{
    writeOutputFile(m_writer, javaOutputFolder(scope) + "/" + name + ".java", 0);
    m_writer.clear();
}

bool JavaGenerator::generateEnum(EnumInfo* e)
{
    m_writer.clear();
    writeJavaPackageLine(m_writer, KindEnum, e);
    CodeWriter& w = m_writer;
    const std::string& n = e->name;
    auto method = [&](const std::string& head, const std::vector<std::string>& body) {
        w.line(head);
        ++w.level;
        for (auto& b : body)
            w.line(b);
        w.dedent();
        w.line("}");
        w.line("");
    };
    w.line("public class " + n + " {");
    ++w.level;
    for (const EnumLiteralInfo* l : e->literals) {
        w.writeIndent();
        w << "public static final " << n << " " << l->name << " = " << " new " << n << "(" << l->value << ");\n";
        w.line("");
    }
    w.line("private int _ordinal;");
    w.line("");
    method("private " + n + "(int ordinal){", {"this._ordinal = ordinal;"});
    method("public " + n + "(" + n + " other){", {"this._ordinal = other.ordinal();"});
    method("public Object copy(" + n + " other){", {"this._ordinal = other.ordinal();", "return this;"});
    // A new value is the first literal: a value no reader refuses.
    method("public " + n + "(){", {"_ordinal = " + std::to_string(e->literals.empty() ? 0 : e->literals.front()->value) + ";"});
    method("public final int ordinal(){", {"return this._ordinal;"});
    method("public final void ordinal(int ordinal){", {" this._ordinal = ordinal;"});
    w.line("public static " + n + " valueOf(int ordinal){");
    ++w.level;
    w.line("switch (ordinal){");
    ++w.level;
    // Literals may share a value; the first of them stands for it.
    std::set<std::int64_t> cased;
    for (const EnumLiteralInfo* l : e->literals)
        if (cased.insert(l->value).second)
            w.line("case " + std::to_string(l->value) + ": return " + n + "." + l->name + ";");
    w.dedent();
    w.line("}");
    w.line("return null; ");
    w.dedent();
    w.line("}");
    w.line("");
    w.dedent();
    w << "}";
    writeFile(e->scope, n);
    return true;
}

bool JavaGenerator::generateStruct(StructInfo* s)
{
    m_writer.clear();
    CodeWriter& w = m_writer;
    const std::string package = writeJavaPackageLine(w, KindStruct, s);
    if (s->rpcRequestType)
        w << "import com.qndds.rpc.QNDDSRequesterType;\nimport com.qndds.rpc.idl.RequestHeader;\n";
    if (s->rpcReplyType)
        w << "import com.qndds.rpc.QNDDSReplierType;\nimport com.qndds.rpc.idl.ReplyHeader;\n";
    w.line("");
    w << "public class " << s->name;
    if (s->base) {
        const std::string base = javaReferenceName(TypeRef{KindStruct, s->base});
        if (refersToDefaultPackage(package, base))
            warnDefaultPackage("Type", s->name, package, base);
        w << " extends " << base;
    }
    if (s->rpcRequestType)
        w << " implements QNDDSRequesterType ";
    else if (s->rpcReplyType)
        w << " implements QNDDSReplierType ";
    w << "{\n";
    ++w.level;
    std::vector<JavaMember> members;
    for (const MemberInfo& mi : s->members) {
        JavaMember m = describeJavaMember(mi.type, mi.dimensions, mi.shared);
        // The request and reply headers are imported from the binding.
        const bool header = (s->rpcRequestType || s->rpcReplyType) && mi.name == "header";
        if (m.referencesUserType && !header && refersToDefaultPackage(package, m.type))
            warnDefaultPackage("Type", s->name, package, m.type);
        w.writeIndent();
        w << fieldDeclaration(m, mi.name) << "// @ID(" << mi.id << ")" << (mi.key ? " @Key" : "") << "\n";
        members.push_back(m);
    }
    w.line("");
    w.line("public " + s->name + "(){");
    w.line("");
    ++w.level;
    for (std::size_t i = 0; i < members.size(); ++i)
        constructorStatements(w, members[i], s->members[i].name, false);
    w.dedent();
    w.line("}");
    w.line("");
    w.line("public " + s->name + "(" + s->name + " other){");
    ++w.level;
    w.line("this();");
    w.line("copy(other);");
    w.dedent();
    w.line("}");
    w.line("");
    w.line("public Object copy(Object src) {");
    ++w.level;
    // The base members first: the copy below covers only this struct's own.
    if (s->base)
        w.line("super.copy(src);");
    w.line(s->name + " typedSrc = (" + s->name + ")src;");
    for (std::size_t i = 0; i < members.size(); ++i)
        copyStatements(w, members[i], s->members[i].name, false, nesting::recursiveSequence(s->members[i].type));
    w.line("return this;");
    w.dedent();
    w.line("}");
    if (s->rpcRequestType || s->rpcReplyType) {
        w.line("");
        w.line(std::string("public ") + (s->rpcRequestType ? "RequestHeader" : "ReplyHeader") + " get_header() {");
        ++w.level;
        w.line("return this.header;");
        w.dedent();
        w.line("}");
    }
    w.dedent();
    w << "}";
    writeFile(s->scope, s->name);
    return true;
}

bool JavaGenerator::generateUnion(UnionInfo* u)
{
    m_writer.clear();
    CodeWriter& w = m_writer;
    const std::string package = writeJavaPackageLine(w, KindUnion, u);
    w.line("import com.qndds.infrastructure.*;");
    w.line("");
    w.line("public class " + u->name + " {");
    ++w.level;
    const bool byEnum = GenerationContext::resolveTypedef(u->discriminator).kind == KindEnum;
    const std::string discriminatorType = javaReferenceName(GenerationContext::resolveTypedef(u->discriminator));
    if (byEnum)
        w.line("public " + discriminatorType + " _e = new " + discriminatorType + "(); ");
    else
        w.line(jcodec::wideDiscriminator(u) ? "public long _d = 0;" : "public int _d = 0;");
    std::vector<JavaMember> members;
    for (const UnionCaseInfo& c : u->cases) {
        JavaMember m = describeJavaMember(c.memberType, c.memberDimensions);
        if (m.referencesUserType && refersToDefaultPackage(package, m.type))
            warnDefaultPackage("Type", u->name, package, m.type);
        w.writeIndent();
        w << fieldDeclaration(m, c.memberName) << " //";
        for (std::int64_t l : c.labels)
            w << " " << l;
        if (c.isDefault)
            w << " default";
        w << "\n";
        members.push_back(m);
    }
    w.line("");
    w.line("public " + u->name + "(){");
    ++w.level;
    for (std::size_t i = 0; i < members.size(); ++i)
        constructorStatements(w, members[i], u->cases[i].memberName, true);
    w.dedent();
    w.line("}");
    w.line("");
    w.line("public " + u->name + "(" + u->name + " other){");
    ++w.level;
    w.line("this();");
    w.line("copy(other);");
    w.dedent();
    w.line("}");
    w.line("");
    w.line("public Object copy(Object src){");
    ++w.level;
    w.line(u->name + " typedSrc = (" + u->name + ")src;");
    w.line(byEnum ? "this._e = new " + discriminatorType + "(typedSrc._e);" : "this._d = typedSrc._d;");
    for (std::size_t i = 0; i < members.size(); ++i)
        copyStatements(w, members[i], u->cases[i].memberName, true, nesting::recursiveSequence(u->cases[i].memberType));
    w.line("return this;");
    w.dedent();
    w.line("}");
    w.dedent();
    w << "}";
    writeFile(u->scope, u->name);
    return true;
}

bool JavaGenerator::generateTypedef(TypedefInfo* t)
{
    const TypeRef resolved = GenerationContext::resolveTypedef(t->target);
    // No class behind a primitive, nor behind String, which cannot be extended.
    if (resolved.kind == KindBaseType || resolved.kind == KindString || resolved.kind == KindNone)
        return true;
    m_writer.clear();
    const std::string package = writeJavaPackageLine(m_writer, KindTypedef, t);
    const std::string target = javaReferenceName(t->target);
    if (refersToDefaultPackage(package, target))
        warnDefaultPackage("Typedef", t->name, package, target);
    m_writer << "public class " << t->name << " extends " << target << " {\n\n}";
    writeFile(t->scope, t->name);
    return true;
}
