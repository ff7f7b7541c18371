#pragma once
// Writes the six files that bind each top-level struct and union to the typed
// reader, writer and type support of the C interface: "<base>DataReader.h/.c",
// "<base>DataWriter.h/.c" and "<base>TypeSupport.h/.c".
#include <string>

#include "CodeGenerator.h"

// The guards, banner and includes of the reader, writer and type-support
// headers, alike in the C and the C++ target.
void writeEntityHeaderPrologues(CodeWriter& reader, CodeWriter& writer, CodeWriter& support, const std::string& base,
                                const std::string& banner);

class CTypeSupportGenerator : public CodeGenerator
{
public:
    explicit CTypeSupportGenerator(GenerationContext& context) : CodeGenerator(context) {}
    ~CTypeSupportGenerator() override;

    bool generateStruct(StructInfo* s) override;
    bool generateUnion(UnionInfo* u) override;
    void beginFile() override;
    void endFile() override;

private:
    // `name` is the C name, `registered` the name the type is registered under.
    void writeType(const std::string& name, const std::string& registered, bool isUnion);

    std::string m_base;
    CodeWriter m_readerHeader, m_writerHeader, m_supportHeader;
    CodeWriter m_readerSource, m_writerSource, m_supportSource;
};
