/*
 * Writes the C# sequence classes and the typed data reader and writer classes, and registers the
 * factories of the C# generators by name. Each generate method passes the type's record, scope and
 * class text to a write method; fillFile puts the using lines and namespaces around the class in a
 * CodeWriter, and writeAndClear saves it under the type's file stem. Enum sequences derive from
 * BasicSequence, struct and union ones from ObjectSequence. Nested types get a sequence class but
 * no reader or writer.
 */
#include "CSharpExampleGenerators.h"
#include "CSharpGenerators.h"
#include "CSharpNames.h"
#include "GeneratorConfig.h"
#include "LineUps.h"

namespace {

std::string moduleOf(const ModuleInfo* scope) { return CodeGenerator::joinMarkedNames(scope, "."); }

// The text shared by the sequence, reader and writer files; `body` writes
// the class at the level of the innermost namespace.
template <typename Body>
void fillFile(CodeWriter& w, const ModuleInfo* scope, Body body)
{
    // Drops whatever text the writer still holds, so each file starts empty.
    w.clear();
    for (const char* u : {"using System;", "using System.Collections.Generic;", "using System.Linq;",
                          "using System.Text;", "using System.Threading.Tasks;", "using QNDDS_CSharp;"})
        w.line(u);
    w.line("");
    w.line("namespace QNDDS_CSharp");
    w.line("{");
    w.level = 1;
    int blocks = openCSharpNamespaces(w, moduleOf(scope));
    // The body must leave the level as it found it, because the closing braces below dedent from
    // there.
    body();
    for (int i = 0; i < blocks; ++i) {
        w.dedent();
        w.line("}");
    }
    w.level = 0;
    w.line("}");
}

// Saves the text in the configured output directory and leaves the writer empty for the next type.
void writeAndClear(CodeWriter& w, const std::string& fileName)
{
    CodeGenerator::writeOutputFile(w, GeneratorConfig::instance().outputDir() + "/" + fileName, 0);
    w.clear();
}

void entityClass(CodeWriter& w, const std::string& classLine, const std::string& constructor)
{
    w.line(classLine);
    w.line("{");
    ++w.level;
    w.line(constructor);
    w.line("{");
    w.line("");
    w.line("}");
    w.dedent();
    w.line("}");
}

}  // namespace

void CSharpSeqGenerator::write(const InfoRecord* type, const ModuleInfo* scope, const std::string& classLine)
{
    fillFile(m_writer, scope, [&] {
        m_writer.line(classLine);
        m_writer.line("{");
        m_writer.line("");
        m_writer.line("}");
    });
    // The class keeps its plain name, since its namespace tells it apart, but the file uses the
    // stem: types of the same name in two modules would otherwise write to one file.
    writeAndClear(m_writer, m_stems.of(type) + "Seq.cs");
}

bool CSharpSeqGenerator::generateEnum(EnumInfo* e)
{
    write(e, e->scope, "public class " + e->name + "Seq : BasicSequence<" + e->name + ">");
    return true;
}

bool CSharpSeqGenerator::generateStruct(StructInfo* s)
{
    write(s, s->scope, "public class " + s->name + "Seq : ObjectSequence<" + s->name + ">");
    return true;
}

bool CSharpSeqGenerator::generateUnion(UnionInfo* u)
{
    write(u, u->scope, "public class " + u->name + "Seq : ObjectSequence<" + u->name + ">");
    return true;
}

void CSharpReaderAndWriterGenerator::write(const InfoRecord* type, const ModuleInfo* scope, const std::string& n,
                                           bool nested)
{
    // No file is written for a nested type. CSharpTypeSupportGenerator::emitFactories relies on
    // this rule and returns null instead of naming these classes.
    if (nested)
        return;
    fillFile(m_writerText, scope, [&] {
        entityClass(m_writerText, "public class " + n + "DataWriter : QNDDSDataWriterCSharp<" + n + ">",
                    "public " + n + "DataWriter(DataWriter impl) : base(impl)");
    });
    // The reader class names the type's sequence class as its second type argument, so it compiles
    // only together with the file that CSharpSeqGenerator writes.
    fillFile(m_writer, scope, [&] {
        entityClass(m_writer, "public class " + n + "DataReader : QNDDSDataReaderCSharp<" + n + "," + n + "Seq>",
                    "public " + n + "DataReader(DataReader impl) : base(impl)");
    });
    std::string stem = m_stems.of(type);
    writeAndClear(m_writerText, stem + "DataWriter.cs");
    writeAndClear(m_writer, stem + "DataReader.cs");
}

bool CSharpReaderAndWriterGenerator::generateStruct(StructInfo* s)
{
    write(s, s->scope, s->name, s->nested);
    return true;
}

bool CSharpReaderAndWriterGenerator::generateUnion(UnionInfo* u)
{
    write(u, u->scope, u->name, u->nested);
    return true;
}

void installCSharpGenerators()
{
    // A factory is registered, not a generator, so each generator is created only when its factory
    // is called with a context.
    installGenerator("CSharpGenerator", [](GenerationContext& c) { return std::make_unique<CSharpGenerator>(c); });
    installGenerator("CSharpSeqGenerator",
                     [](GenerationContext& c) { return std::make_unique<CSharpSeqGenerator>(c); });
    installGenerator("CSharpTypeSupportGenerator",
                     [](GenerationContext& c) { return std::make_unique<CSharpTypeSupportGenerator>(c); });
    installGenerator("CSharpReaderAndWriterGenerator",
                     [](GenerationContext& c) { return std::make_unique<CSharpReaderAndWriterGenerator>(c); });
    installGenerator("CSharpPublicationMainGenerator",
                     [](GenerationContext& c) { return std::make_unique<CSharpPublicationMainGenerator>(c); });
    installGenerator("CSharpSubscriptionMainGenerator",
                     [](GenerationContext& c) { return std::make_unique<CSharpSubscriptionMainGenerator>(c); });
}
