#pragma once
// Writes the four files that bind each top-level struct and union to the
// typed reader, writer and type support of the C++ interface:
// "<base>DataReader.h", "<base>DataWriter.h", "<base>TypeSupport.h" and
// "<base>TypeSupport.cpp".
#include <string>

#include "CodeGenerator.h"

class CppTypeSupportGenerator : public CodeGenerator
{
public:
    explicit CppTypeSupportGenerator(GenerationContext& context);
    ~CppTypeSupportGenerator() override;

    bool generateScope(ModuleInfo* scope) override;
    bool generateStruct(StructInfo* s) override;
    bool generateUnion(UnionInfo* u) override;
    void beginFile() override;
    void endFile() override;

private:
    // `name` is the declared C++ name, `registered` the IDL name without modules.
    void writeType(const std::string& name, const std::string& registered, bool isUnion);

    std::string m_base;
    bool m_namespaces;
    CodeWriter m_readerHeader, m_writerHeader, m_supportHeader, m_supportSource;
};
