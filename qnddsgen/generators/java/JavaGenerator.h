#pragma once
// The Java data class of every enum, struct, union and typedef: one file each.
#include "CodeGenerator.h"

class JavaGenerator : public CodeGenerator
{
public:
    explicit JavaGenerator(GenerationContext& context) : CodeGenerator(context) {}

    // Creates the scope's folder, checks its definitions, then dispatches them.
    bool generateScope(ModuleInfo* scope) override;
    bool generateEnum(EnumInfo* e) override;
    bool generateTypedef(TypedefInfo* t) override;
    bool generateStruct(StructInfo* s) override;
    bool generateUnion(UnionInfo* u) override;

private:
    void writeFile(const ModuleInfo* scope, const std::string& name);
};
