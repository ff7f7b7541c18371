/*
 * Collects the reader, writer and type support text of one IDL file in four writers and puts them
 * on disk when the generator is destroyed. beginFile must come first, since it sets the base name
 * and the prologues; the scopes and types follow, and endFile closes the header guards. Namespaces
 * are opened and closed in the four writers together.
 */
#include "CppTypeSupportGenerator.h"

#include "CTypeSupportGenerator.h"
#include "CppTypeNames.h"
#include "GeneratorConfig.h"

CppTypeSupportGenerator::CppTypeSupportGenerator(GenerationContext& context)
    : CodeGenerator(context), m_namespaces(GeneratorConfig::instance().namespaceModules)
{
}

CppTypeSupportGenerator::~CppTypeSupportGenerator()
{
    // m_base is filled by beginFile alone, so a generator that never began a file writes nothing.
    if (m_base.empty())
        return;
    writeCppOutputFile(m_readerHeader, m_base + "DataReader.h");
    writeCppOutputFile(m_writerHeader, m_base + "DataWriter.h");
    writeCppOutputFile(m_supportHeader, m_base + "TypeSupport.h");
    writeCppOutputFile(m_supportSource, m_base + "TypeSupport.cpp");
}

void CppTypeSupportGenerator::beginFile()
{
    m_base = m_context.idlBaseName();
    const std::string& b = m_base;
    auto include = [](const std::string& file) { return "#include \"" + file + "\""; };
    writeEntityHeaderPrologues(m_readerHeader, m_writerHeader, m_supportHeader, b, kCppBanner);

    m_supportSource << kCppBanner;
    // The last include pulls a .cpp in as text, after the headers that declare the types, so its
    // code is compiled as part of this source.
    m_supportSource.line("#include <stdlib.h>")
        .line(include("QNDDSTypePlugin.h"))
        .line(include(b + ".h"))
        .line(include(b + "TypeSupport.h"))
        .line(include(b + "DataReader.h"))
        .line(include(b + "DataWriter.h"))
        .line(include("QNDDSTypeSupport.cpp"))
        .line("");
}

void CppTypeSupportGenerator::endFile()
{
    // Ends the include guards of the headers; the source file has none.
    for (CodeWriter* w : {&m_readerHeader, &m_writerHeader, &m_supportHeader})
        w->line("#endif").line("");
}

bool CppTypeSupportGenerator::generateScope(ModuleInfo* scope)
{
    if (!scope)
        return true;
    // A scope without a name opens no namespace, and prefix mode opens none at all.
    const bool named = m_namespaces && !scope->name.empty();
    CodeWriter* const all[] = {&m_readerHeader, &m_writerHeader, &m_supportHeader, &m_supportSource};
    if (named)
        for (CodeWriter* w : all)
            w->line("namespace " + scope->name).line("{");
    // The qualified call runs the base class walk; without the qualifier this override would call
    // itself for ever.
    CodeGenerator::generateScope(scope);
    if (named)
        for (CodeWriter* w : all)
            w->line("}");
    return true;
}

bool CppTypeSupportGenerator::generateStruct(StructInfo* s)
{
    // Nested types are passed over, which still counts as success.
    if (!s->nested)
        writeType(cppDeclaredName(TypeRef{KindStruct, s}), s->name, false);
    return true;
}

bool CppTypeSupportGenerator::generateUnion(UnionInfo* u)
{
    if (!u->nested)
        writeType(cppDeclaredName(TypeRef{KindUnion, u}), u->name, true);
    return true;
}

void CppTypeSupportGenerator::writeType(const std::string& n, const std::string& registered, bool isUnion)
{
    m_readerHeader.line("typedef struct " + n + "Seq " + n + "Seq;")
        .line("")
        .line("typedef DDS::QNDDSDataReader<" + n + ", " + n + "Seq> " + n + "DataReader;")
        .line("");
    // isUnion changes blank lines only, never the declarations.
    if (!isUnion)
        m_writerHeader.line("");
    m_writerHeader.line("typedef DDS::QNDDSDataWriter<" + n + "> " + n + "DataWriter;").line("");
    m_supportHeader.line("DDSTypeSupport(" + n + "TypeSupport, " + n + ");");
    if (isUnion)
        m_supportHeader.line("");
    else
        m_supportSource.line("");
    // Registered under the IDL name without its modules in both module modes,
    // so that peers of every language and mode match by it.
    m_supportSource.line("const DDS_Char* " + n + "_TYPENAME = \"" + registered + "\";")
        .line("DDSTypeSupportImpl(" + n + "TypeSupport, " + n + ", " + n + "_TYPENAME);")
        .line("");
}
