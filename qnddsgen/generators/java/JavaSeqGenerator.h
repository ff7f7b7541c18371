#pragma once
// The sequence class «T»Seq of every enum, struct, union and typedef class.
#include "CodeGenerator.h"

class JavaSeqGenerator : public CodeGenerator
{
public:
    explicit JavaSeqGenerator(GenerationContext& context) : CodeGenerator(context) {}

    bool generateEnum(EnumInfo* e) override;
    bool generateTypedef(TypedefInfo* t) override;
    bool generateStruct(StructInfo* s) override;
    bool generateUnion(UnionInfo* u) override;

private:
    // The class over QNSequence with its element operations.
    void writeElementSequence(int kind, InfoRecord* definition, const ModuleInfo* scope, const std::string& name,
                              bool blankBeforeImport, bool copyReturnsBoolean);
};
