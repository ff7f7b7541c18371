#pragma once
// Writes "<base>.h": one C type per IDL definition and the prototypes of its
// type-support functions.
#include <string>
#include <vector>

#include "CodeGenerator.h"

// The end of a struct member's line from its semicolon: the ID and key
// comment and the bound comment of a string or sequence (the C and XRCE-C
// headers share it).
std::string memberCommentTail(const MemberInfo& m, bool inherited);

class CHeaderGenerator : public CodeGenerator
{
public:
    explicit CHeaderGenerator(GenerationContext& context) : CodeGenerator(context) {}
    ~CHeaderGenerator() override;

    bool generateScope(ModuleInfo* scope) override { return checkAndGenerateScope(scope); }
    bool generateEnum(EnumInfo* e) override;
    bool generateTypedef(TypedefInfo* t) override;
    bool generateFwdStruct(FwdStructInfo* f) override;
    bool generateStruct(StructInfo* s) override;
    bool generateUnion(UnionInfo* u) override;
    void beginFile() override;
    void endFile() override;

    void declareTypeFunctions(const std::string& name);
    // The counting forms of a struct or union whose samples hold samples.
    void declareDepthFunctions(const TypeRef& self, const std::string& name);
    static void sortLeadingBitFields(StructInfo& s);

private:
    void memberLine(const MemberInfo& m, bool inherited);
    // A prototype: first line at column 0, the others one level deeper.
    void prototype(const std::vector<std::string>& lines);

    std::string m_base;
};
