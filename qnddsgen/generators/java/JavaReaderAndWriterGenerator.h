#pragma once
// The typed «T»DataWriter and «T»DataReader of every struct, union and typedef of one.
#include "CodeGenerator.h"

class JavaReaderAndWriterGenerator : public CodeGenerator
{
public:
    explicit JavaReaderAndWriterGenerator(GenerationContext& context) : CodeGenerator(context) {}

    bool generateScope(ModuleInfo* scope) override;
    bool generateTypedef(TypedefInfo* t) override;
    bool generateStruct(StructInfo* s) override;
    bool generateUnion(UnionInfo* u) override;

private:
    void writePair(int kind, InfoRecord* definition, const ModuleInfo* scope, const std::string& name,
                   const std::string& writerHead, const std::string& readerHead, bool imports);

    CodeWriter m_readerWriter;
};
