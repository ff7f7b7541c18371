#pragma once
// The C# generators: data classes with the typedef and enum files, sequence
// classes, and typed readers and writers.
#include "CSharpNames.h"
#include "CodeGenerator.h"

#include <cstdint>
#include <string>
#include <vector>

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

// The type support class of every enum, struct and union: life cycle,
// CDR code byte-for-byte like the C target's, type code and printing.
class CSharpTypeSupportGenerator : public CodeGenerator
{
public:
    explicit CSharpTypeSupportGenerator(GenerationContext& context) : CodeGenerator(context) {}

    bool generateEnum(EnumInfo* e) override;
    bool generateStruct(StructInfo* s) override;
    bool generateUnion(UnionInfo* u) override;

    void emitCreateSample(const std::string& typeName);
    void emitDestroySample();
    void emitCopySample(const std::string& typeName);

    void emitStructTypeCode(const StructInfo* s);
    void emitUnionTypeCode(const UnionInfo* u);
    void emitMemberTypeCode(CodeWriter& w, const TypeRef& type, const std::vector<std::int64_t>& dims);
    void emitStructPrintData(const StructInfo* s);
    void emitUnionPrintData(const UnionInfo* u);
    void emitMemberPrint(CodeWriter& w, const TypeRef& type, const std::string& access, const std::string& label,
                         const std::vector<std::string>& indexNames, const std::vector<std::int64_t>& dims, bool shared = false);

    void emitStructSerialize(const StructInfo* s);
    void emitStructSerializeKey(const StructInfo* s);
    void emitStructDeserialize(const StructInfo* s);
    void emitStructDeserializeKey(const StructInfo* s);
    void emitStructSampleSize(const StructInfo* s);
    void emitStructKeySize(const StructInfo* s);
    // The member lists of the parameter-list form, without the list end.
    void emitStructIgnoreListEnd(const StructInfo* s);
    void emitUnionSerialize(const UnionInfo* u);
    void emitUnionSerializeKey(const UnionInfo* u);
    void emitUnionDeserialize(const UnionInfo* u);
    void emitUnionDeserializeKey(const UnionInfo* u);
    void emitUnionSampleSize(const UnionInfo* u);
    void emitUnionKeySize(const UnionInfo* u);

private:
    int openFile(const ModuleInfo* scope, bool withInterop);
    void closeAndWrite(int blocks, const InfoRecord* type, const std::string& name);
    void emitBookkeeping(const std::string& name, std::int64_t maxSize, std::int64_t maxKeySize, bool hasKey);
    void emitFactories(const std::string& name, bool nested);

    int m_counter = 0;
    CSharpFileStems m_stems;
};

// Fills the C# slots of the generator line-ups.
void installCSharpGenerators();
