#pragma once
// The C# generators: data classes with the typedef and enum files, sequence
// classes, and typed readers and writers.
#include "CSharpNames.h"
#include "CodeGenerator.h"

class CSharpGenerator : public CodeGenerator
{
public:
    explicit CSharpGenerator(GenerationContext& context) : CodeGenerator(context) {}

    bool generateScope(ModuleInfo* scope) override { return checkAndGenerateScope(scope); }
    bool generateEnum(EnumInfo* e) override;
    bool generateTypedef(TypedefInfo* t) override;
    bool generateStruct(StructInfo* s) override;
    bool generateUnion(UnionInfo* u) override;

    void writeStructCompareTo(const StructInfo* s, CodeWriter& w);
    void writeUnionCompareTo(const UnionInfo* u, CodeWriter& w);

private:
    // Opens the file text; returns the number of module blocks opened.
    int openFile(const ModuleInfo* scope);
    // Closes `blocks` braces plus the namespace and writes the file.
    void closeAndWrite(int blocks, bool finalNewline, const std::string& stem);
    void writeArrayWrapper(const TypedefInfo* t, const std::string& elementName);

    CSharpFileStems m_stems;
};

class CSharpSeqGenerator : public CodeGenerator
{
public:
    explicit CSharpSeqGenerator(GenerationContext& context) : CodeGenerator(context) {}

    bool generateEnum(EnumInfo* e) override;
    bool generateStruct(StructInfo* s) override;
    bool generateUnion(UnionInfo* u) override;

private:
    void write(const InfoRecord* type, const ModuleInfo* scope, const std::string& classLine);

    CSharpFileStems m_stems;
};

class CSharpReaderAndWriterGenerator : public CodeGenerator
{
public:
    explicit CSharpReaderAndWriterGenerator(GenerationContext& context) : CodeGenerator(context) {}

    bool generateStruct(StructInfo* s) override;
    bool generateUnion(UnionInfo* u) override;

private:
    void write(const InfoRecord* type, const ModuleInfo* scope, const std::string& name, bool nested);

    // The reader text is built in the base's writer.
    CodeWriter m_writerText;
    CSharpFileStems m_stems;
};

// Fills the C# slots of the generator line-ups.
void installCSharpGenerators();
