#pragma once
// Writes "<base>.h": the C-compatible declarations of every type of one IDL
// file, their sequence classes and the per-type function declarations.
#include <set>
#include <string>
#include <vector>

#include "CodeGenerator.h"

class CppHeaderGenerator : public CodeGenerator
{
public:
    explicit CppHeaderGenerator(GenerationContext& context);
    ~CppHeaderGenerator() override;

    bool generateScope(ModuleInfo* scope) override;
    bool generateEnum(EnumInfo* e) override;
    bool generateTypedef(TypedefInfo* td) override;
    bool generateInterface(InterfaceInfo*) override { return true; }
    bool generateFwdStruct(FwdStructInfo* f) override;
    bool generateStruct(StructInfo* s) override;
    bool generateUnion(UnionInfo* u) override;
    void beginFile() override;
    void endFile() override;

private:
    void memberLine(const MemberInfo& m);
    void declaration(const std::vector<std::string>& lines);
    void declareTypeFunctions(const std::string& n, const std::string& qualified);
    // The counting forms of a struct or union whose samples hold samples.
    void declareCountingForms(const TypeRef& self, const std::string& n);

    std::string m_base;
    bool m_namespaces;
    // Structs written so far, and those declared ahead for a shared member.
    std::set<const StructInfo*> m_written;
    std::set<const StructInfo*> m_declared;
};
