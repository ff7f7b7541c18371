#pragma once
// Writes "<base>.c" of the XRCE-C target: per type the runtime's sequence
// functions and the CDR functions GetLenImpl, GetLen, Serialize and
// Deserialize over a DDS_XRCE_CdrBuffer.
#include <cstdint>
#include <functional>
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
    std::string fresh(const char* what);
    // Opens "<result> <function>(<params>)"; a struct or union whose samples
    // hold samples gets it as a call of its counting form at depth 0, then
    // that form, with "uint32_t depth", whose body follows.
    void openFunction(const TypeRef& self, const std::string& result, const std::string& function,
                      const std::string& params, const std::string& args);
    // A call from the function being written (ccodec::nestedCall).
    std::string call(const TypeRef& type, const std::string& function, const std::string& args,
                     bool deeper = false) const;
    std::string elementLoop(CodeWriter& w, const TypeRef& element, const std::string& sequenceType,
                            const std::string& path, const std::string& count);
    void forEachElement(CodeWriter& w, const TypeRef& t, const std::string& path, const std::vector<std::int64_t>& dims,
                        bool pointer, bool readOnly, const std::function<void(const std::string&)>& element);

    std::string m_base;
    bool m_refused = false;
    int m_fresh = 0;
    bool m_depth = false;  // the function being written counts nesting levels
};
