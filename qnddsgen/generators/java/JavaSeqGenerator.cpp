#include "JavaSeqGenerator.h"

#include "GenerationContext.h"
#include "JavaNames.h"

namespace {

bool isNested(const TypeRef& t)
{
    if (t.kind == KindStruct)
        return recordAs<StructInfo>(t)->nested;
    if (t.kind == KindUnion)
        return recordAs<UnionInfo>(t)->nested;
    return false;
}

}  // namespace

void JavaSeqGenerator::writeElementSequence(int kind, InfoRecord* definition, const ModuleInfo* scope,
                                            const std::string& n, bool blankBeforeImport, bool copyReturnsBoolean)
{
    CodeWriter& w = m_writer;
    w.clear();
    writeJavaPackageLine(w, kind, definition);
    if (blankBeforeImport)
        w.line("");
    w.line("import com.qndds.infrastructure.QNSequence;");
    w.line("");
    w.line("public class " + n + "Seq extends QNSequence<" + n + "> {");
    w.line("");
    ++w.level;
    w.line("protected Object[] alloc_element(int length) {");
    ++w.level;
    w.line(n + "[] result = new " + n + "[length];");
    w.line("for (int i = 0; i < result.length; ++i) {");
    ++w.level;
    w.line(" result[i] = new " + n + "();");
    w.dedent();
    w.line("}");
    w.line("return result;");
    w.dedent();
    w.line("}");
    w.line("");
    w.line("protected Object copy_from_element(Object dstEle, Object srcEle){");
    ++w.level;
    w.line(n + " typedDst = (" + n + ")dstEle;");
    w.line(n + " typedSrc = (" + n + ")srcEle;");
    if (copyReturnsBoolean) {
        // A sequence's copy answers whether it fitted; the element is the result.
        w.line("typedDst.copy(typedSrc);");
        w.line("return typedDst;");
    } else {
        w.line("return typedDst.copy(typedSrc);");
    }
    w.dedent();
    w.line("}");
    w.line("");
    w.line("public void pull_from_nativeI(long nativeSeq){");
    w.line("");
    w.line("}");
    w.line("");
    w.line("public void push_to_nativeI(long nativeSeq){");
    w.line("");
    w.line("}");
    w.dedent();
    w << "}";
    writeOutputFile(w, javaOutputFolder(scope) + "/" + n + "Seq.java", 0);
    w.clear();
}

bool JavaSeqGenerator::generateEnum(EnumInfo* e)
{
    writeElementSequence(KindEnum, e, e->scope, e->name, true, false);
    return true;
}

bool JavaSeqGenerator::generateStruct(StructInfo* s)
{
    if (!s->nested)
        writeElementSequence(KindStruct, s, s->scope, s->name, false, false);
    return true;
}

bool JavaSeqGenerator::generateUnion(UnionInfo* u)
{
    if (!u->nested)
        writeElementSequence(KindUnion, u, u->scope, u->name, true, false);
    return true;
}

bool JavaSeqGenerator::generateTypedef(TypedefInfo* t)
{
    const TypeRef resolved = GenerationContext::resolveTypedef(t->target);
    // Primitives have built-in sequences; a nested type has no sequence class to extend.
    if (resolved.kind == KindBaseType || resolved.kind == KindNone || resolved.kind == KindFwdStruct ||
        isNested(resolved))
        return true;
    if (t->target.kind == KindSequence) {
        // Elements of a sequence of this typedef are sequences themselves.
        writeElementSequence(KindTypedef, t, t->scope, t->name, false, true);
        return true;
    }
    std::string base;
    if (t->target.kind == KindString)
        base = javaBuiltinSequenceName("StringSeq");
    else
        base = javaReferenceName(t->target) + "Seq";
    m_writer.clear();
    writeJavaPackageLine(m_writer, KindTypedef, t);
    m_writer << "import com.qndds.infrastructure.QNSequence;\n\npublic class " << t->name << "Seq extends " << base
             << " {\n\n}";
    writeOutputFile(m_writer, javaOutputFolder(t->scope) + "/" + t->name + "Seq.java", 0);
    m_writer.clear();
    return true;
}
