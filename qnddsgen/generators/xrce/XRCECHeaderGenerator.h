#pragma once
// Writes "<base>.h" of the XRCE-C target: plain C declarations of the file's
// types for a small-footprint client, a sequence type per type and the
// prototypes of the length, serialize and deserialize functions.
#include <string>

#include "CodeGenerator.h"

class XRCECHeaderGenerator : public CodeGenerator
{
public:
    explicit XRCECHeaderGenerator(GenerationContext& context) : CodeGenerator(context) {}
    ~XRCECHeaderGenerator() override;

    bool generateScope(ModuleInfo* scope) override;
    bool generateEnum(EnumInfo* e) override;
    bool generateTypedef(TypedefInfo* t) override;
    bool generateStruct(StructInfo* s) override;
    bool generateUnion(UnionInfo* u) override;
    void beginFile() override;
    void endFile() override;

private:
    void memberLine(const MemberInfo& m, bool inherited);
    void declareTypeFunctions(const std::string& name);
    // The counting forms of a struct or union whose samples hold samples.
    void declareCountingForms(const TypeRef& self, const std::string& name);

    std::string m_base;
    // A file with a MUTABLE type is refused: nothing is written for it.
    bool m_refused = false;
};
