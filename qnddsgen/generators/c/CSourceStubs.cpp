// Functions whose full bodies come with the copy, print and on-site work:
// until then each writes a function of the right signature that reports
// failure, so the generated source compiles and links.
#include "CSourceGenerator.h"
#include "CTypeNames.h"

namespace {

// Writes one complete C function into the generated source: the head, one parameter per line, a
// cast of each parameter to void so that it does not count as unused, then the body lines. An
// empty body suits only a void function.
void stub(CodeWriter& w, const std::string& head, const std::vector<std::string>& params,
          const std::vector<std::string>& body)
{
    w.line(head + "(");
    ++w.level;
    // The closing parenthesis comes with the last parameter, so the list must hold at least one
    // entry.
    for (std::size_t i = 0; i < params.size(); ++i)
        w.line(params[i] + (i + 1 < params.size() ? "," : ")"));
    w.dedent();
    w.line("{");
    ++w.level;
    for (const std::string& p : params) {
        // The parameter name starts after the last space or star: "const Foo* src" gives "src". An
        // entry with neither is taken whole, since npos + 1 is 0.
        auto pos = p.find_last_of(" *");
        w.line("(void)" + p.substr(pos + 1) + ";");
    }
    for (auto& l : body)
        w.line(l);
    w.dedent();
    w.line("}").line("");
}

}  // namespace

void CSourceGenerator::emitCopyEx(const std::string& t)
{
    stub(m_writer, "DDS_Boolean " + t + "CopyEx", {t + "* dst", "const " + t + "* src", "QNMemPool* pool"},
         {"return false;"});
}

void CSourceGenerator::emitPrintData(const std::string& t)
{
    stub(m_writer, "void " + t + "PrintData", {"const " + t + "* sample"}, {});
}

void CSourceGenerator::emitSampleBufLoans(const std::string& t)
{
    CodeWriter& w = m_writer;
    // The guard lines go into the generated text, so the C compiler decides whether these
    // functions exist, not the generator.
    w.line("#ifdef _QNDDS_INCLUDE_NO_SERIALIZE_MODE");
    stub(w, "DDS_Char* " + t + "LoanSampleBuf", {t + "* sample", "DDS_Boolean takeBuffer"}, {"return NULL;"});
    stub(w, "void " + t + "ReturnSampleBuf", {"DDS_Char* sampleBuf"}, {});
    stub(w, "DDS_Long " + t + "LoanDeserialize",
         {t + "* sampleBuf", "CDRDeserializer* cdr", "DDS_ULong curIndex", "DDS_ULong totalNum", "DDS_Char* base",
          "DDS_ULong offset", "DDS_ULong space", "DDS_ULong fixedHeaderLen"},
         {"return -1;"});
    w.line("#endif/*_QNDDS_INCLUDE_NO_SERIALIZE_MODE*/").line("");
}

void CSourceGenerator::emitOnSiteDeserialize(const std::string& t)
{
    CodeWriter& w = m_writer;
    w.line("#ifdef _QNDDS_INCLUDE_ONSITE_DESERILIZE");
    stub(w, "DDS_Long " + t + "OnSiteDeserialize",
         {"CDRDeserializer* cdr", t + "* sample", "DDS_ULong offset", "DDS_ULong totalSize", "DDS_Char* payload",
          "DDS_ULong payloadLen", "DDS_ULong fixedHeaderLen"},
         {"return -1;"});
    // Written out by hand because these two functions take no parameters, which stub() cannot
    // express.
    w.line("DDS_Boolean " + t + "NoSerializingSupported()").line("{").line("    return false;").line("}").line("");
    w.line("DDS_ULong " + t + "FixedHeaderLength()").line("{").line("    return 0;").line("}").line("");
    w.line("#endif/*_QNDDS_INCLUDE_ONSITE_DESERILIZE*/").line("");
}
