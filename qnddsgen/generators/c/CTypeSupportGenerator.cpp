#include "CTypeSupportGenerator.h"

#include "CTypeNames.h"
#include "GeneratorConfig.h"
#include "Logger.h"
#include "TextUtil.h"

namespace {

const char* const kStars = "/*************************************************************/";

// The banner's middle line, in the encoding of the generated files; the header
// and the source banners differ only in the blanks after the text.
std::string banner(int trailingBlanks)
{
    const std::string middle =
        "/*" + std::string(11, ' ') + "此文件由编译器生成，请勿随意修改" + std::string(trailingBlanks, ' ') + "*/";
    std::string encoded;
    if (!gb2312FromUtf8(middle, encoded)) {
        Logger::error() << "无法将生成文件的注释转换为GB2312编码\n";
        CodeGenerator::runFailed() = true;
        encoded = middle;
    }
    return std::string(kStars) + "\n" + encoded + "\n" + kStars + "\n";
}

void openExternC(CodeWriter& w) { w.line("#ifdef __cplusplus").line("extern \"C\"").line("{").line("#endif").line(""); }

void closeExternC(CodeWriter& w) { w.line("#ifdef __cplusplus").line("}").line("#endif"); }

}  // namespace

void writeEntityHeaderPrologues(CodeWriter& reader, CodeWriter& writer, CodeWriter& support, const std::string& base,
                                const std::string& banner)
{
    auto include = [](const std::string& file) { return "#include \"" + file + "\""; };
    auto openHeader = [&](CodeWriter& w, const std::string& guard) {
        w.line("#ifndef " + guard + "_h__").line("#define " + guard + "_h__");
        w << banner;
        w.line("");
    };
    openHeader(reader, base + "DataReader");
    reader.line(include(base + ".h")).line(include("QNDDSDataReader.h")).line("");
    openHeader(writer, base + "DataWriter");
    writer.line(include(base + ".h")).line(include("QNDDSDataWriter.h")).line("");
    openHeader(support, base + "TypeSupport");
    support.line(include("QNDDSTypeSupport.h")).line("");
}

CTypeSupportGenerator::~CTypeSupportGenerator()
{
    if (m_base.empty())
        return;
    const std::string stem = GeneratorConfig::instance().outputDir() + "/" + m_base;
    writeOutputFile(m_readerHeader, stem + "DataReader.h", 0);
    writeOutputFile(m_writerHeader, stem + "DataWriter.h", 0);
    writeOutputFile(m_supportHeader, stem + "TypeSupport.h", 0);
    writeOutputFile(m_readerSource, stem + "DataReader.c", 0);
    writeOutputFile(m_writerSource, stem + "DataWriter.c", 0);
    writeOutputFile(m_supportSource, stem + "TypeSupport.c", 0);
}

void CTypeSupportGenerator::beginFile()
{
    m_base = m_context.idlBaseName();
    const std::string& b = m_base;
    const std::string headerBanner = banner(18);
    const std::string sourceBanner = banner(16);
    auto include = [](const std::string& file) { return "#include \"" + file + "\""; };
    writeEntityHeaderPrologues(m_readerHeader, m_writerHeader, m_supportHeader, b, headerBanner);

    m_readerSource << sourceBanner;
    m_readerSource.line("#include <stdlib.h>")
        .line(include(b + ".h"))
        .line(include(b + "DataReader.h"))
        .line(include("QNDDSDataReader.cpp"))
        .line("");

    m_writerSource << sourceBanner;
    m_writerSource.line("#include <stdlib.h>")
        .line(include(b + ".h"))
        .line(include(b + "DataWriter.h"))
        .line(include("QNDDSDataWriter.cpp"))
        .line("");

    m_supportSource << sourceBanner;
    m_supportSource.line("#include <stdlib.h>")
        .line(include("QNDDSTypePlugin.h"))
        .line(include(b + ".h"))
        .line(include(b + "TypeSupport.h"))
        .line(include(b + "DataReader.h"))
        .line(include(b + "DataWriter.h"))
        .line(include("QNDDSTypeSupport.cpp"))
        .line("");
}

void CTypeSupportGenerator::endFile()
{
    for (CodeWriter* w : {&m_readerHeader, &m_writerHeader, &m_supportHeader})
        w->line("#endif").line("");
}

bool CTypeSupportGenerator::generateStruct(StructInfo* s)
{
    if (!s->nested)
        writeType(cTypeName(TypeRef{KindStruct, s}), s->name, false);
    return true;
}

bool CTypeSupportGenerator::generateUnion(UnionInfo* u)
{
    if (!u->nested)
        writeType(cTypeName(TypeRef{KindUnion, u}), u->name, true);
    return true;
}

void CTypeSupportGenerator::writeType(const std::string& n, const std::string& registered, bool isUnion)
{
    if (isUnion)
        m_readerHeader << "\n";
    openExternC(m_readerHeader);
    m_readerHeader.line("typedef struct " + n + "DataReader " + n + "DataReader;")
        .line("")
        .line("QNDDSUserDataReader(" + n + "DataReader, " + n + "Seq, " + n + ");")
        .line("");
    closeExternC(m_readerHeader);

    openExternC(m_writerHeader);
    m_writerHeader.line("typedef struct " + n + "DataWriter " + n + "DataWriter;")
        .line("")
        .line("QNDDSUserDataWriter(" + n + "DataWriter, " + n + ");")
        .line("");
    closeExternC(m_writerHeader);

    openExternC(m_supportHeader);
    m_supportHeader.line("DDSTypeSupport(" + n + "TypeSupport, " + n + ");").line("");
    closeExternC(m_supportHeader);

    m_readerSource.line("QNDDSDataReaderImpl(" + n + "DataReader, " + n + "Seq, " + n + ");");
    m_writerSource.line("QNDDSDataWriterImpl(" + n + "DataWriter, " + n + ");");

    // Registered under the IDL name without its modules, as the C++ target
    // does: peers of the two languages match by this name.
    CodeWriter& w = m_supportSource;
    openExternC(w);
    w.line("const DDS_Char* " + n + "_TYPENAME = \"" + registered + "\";")
        .line("DDSTypeSupportImpl(" + n + "TypeSupport, " + n + ", " + n + "_TYPENAME);")
        .line("")
        .line("DDS_TypeSupport " + n + "TypeSupport_instance = {");
    ++w.level;
    w.line(n + "TypeSupport_register_type,")
        .line(n + "TypeSupport_unregister_type,")
        .line(n + "TypeSupport_get_type_name");
    w.dedent();
    w.line("};").line("");
    closeExternC(w);
}
