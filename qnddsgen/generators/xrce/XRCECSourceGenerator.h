#pragma once
// Writes "<base>.c" of the XRCE-C target: per type the runtime's sequence
// functions and the CDR functions GetLenImpl, GetLen, Serialize and
// Deserialize over a DDS_XRCE_CdrBuffer.
#include <cstdint>
#include <string>
#include <vector>

#include "CodeGenerator.h"

class XRCECSourceGenerator : public CodeGenerator
{
public:
    explicit XRCECSourceGenerator(GenerationContext& context) : CodeGenerator(context) {}
    ~XRCECSourceGenerator() override;

    bool generateScope(ModuleInfo* scope) override;
    bool generateEnum(EnumInfo* e) override;
    bool generateTypedef(TypedefInfo* t) override;
    bool generateStruct(StructInfo* s) override;
    bool generateUnion(UnionInfo* u) override;
    void beginFile() override;

    // Length functions of a struct or union, and the statements of one value.
    void writeStructGetLen(StructInfo* s);
    void writeUnionGetLen(UnionInfo* u);
    void writeMemberGetLen(CodeWriter& w, const TypeRef& type, const std::string& path,
                           const std::vector<std::int64_t>& dims, bool pointer);
    // Serialize functions.
    void writeStructSerialize(StructInfo* s);
    void writeUnionSerialize(UnionInfo* u);
    void writeMemberSerialize(CodeWriter& w, const TypeRef& type, const std::string& path,
                              const std::vector<std::int64_t>& dims, bool pointer, const std::string& prefix);
    // Deserialize functions.
    void writeStructDeserialize(StructInfo* s);
    void writeUnionDeserialize(UnionInfo* u);
    void writeMemberDeserialize(CodeWriter& w, const TypeRef& type, const std::string& path,
                                const std::vector<std::int64_t>& dims, const std::string& prefix, bool pointer);

private:
    void sequenceLine(const std::string& element, const std::string& name);
    void writeTypedefFunctions(TypedefInfo* td, const std::string& t);
    // The stand-in of a function whose statements are not written yet.
    void unfinishedBody(const std::string& head, const std::string& result);

    std::string m_base;
    bool m_refused = false;
};
