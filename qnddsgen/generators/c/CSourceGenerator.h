#pragma once
// Writes "<base>.c": per IDL type its sequence instantiation and the C
// type-support functions.
#include <set>
#include <string>
#include <vector>

#include "CodeGenerator.h"

class CdrFunctions;

// Constants and kind tests the C and C++ generators share.
std::string extensibilityConstant(int extensibility);
bool isConstructedKind(int kind, const InfoRecord* record);

class CSourceGenerator : public CodeGenerator
{
public:
    explicit CSourceGenerator(GenerationContext& context) : CodeGenerator(context) {}
    ~CSourceGenerator() override;

    bool generateScope(ModuleInfo* scope) override;
    bool generateEnum(EnumInfo* e) override;
    bool generateTypedef(TypedefInfo* t) override;
    bool generateStruct(StructInfo* s) override;
    bool generateUnion(UnionInfo* u) override;
    void beginFile() override;

    bool emitStringSequenceTypedef(TypedefInfo* t);

    // Lifecycle.
    void emitStructInitializeEx(StructInfo* s);
    void emitUnionInitializeEx(UnionInfo* u);
    void emitTypedefInitializeEx(TypedefInfo* t);
    void emitStructFinalizeEx(StructInfo* s);
    void emitUnionFinalizeEx(UnionInfo* u);
    void emitTypedefFinalizeEx(TypedefInfo* t);
    bool emitMemberInitialize(CodeWriter& main, CodeWriter& alloc, CodeWriter& noAlloc, const TypeRef& type,
                              const std::string& expr, const std::vector<std::int64_t>& dims,
                              const std::string& label, bool reset = false);
    bool emitInitializeLocals(CodeWriter& w, const TypeRef& type, const std::string& name, bool noDimensions);
    bool emitMemberFinalize(CodeWriter& main, CodeWriter& deletePointers, const TypeRef& type,
                            const std::string& expr, const std::vector<std::int64_t>& dims);
    bool emitFinalizeLocals(CodeWriter& w, const TypeRef& type, const std::string& name, bool noDimensions);
    void emitResetFromMember(CodeWriter& w, const StructInfo* s, const std::string& memberName);

    // Type codes.
    void emitStructGetTypeCode(StructInfo* s);
    void emitUnionGetTypeCode(UnionInfo* u);
    void emitTypedefGetTypeCode(TypedefInfo* t);
    void emitMemberTypeCode(CodeWriter& w, const TypeRef& type, const std::vector<std::int64_t>& dims);
    void emitLabelArrays(CodeWriter& w, const TypeRef& type, const std::vector<std::int64_t>& dims,
                         std::set<std::size_t>& declared);

    // Serialization, sizes and keys: one function of the shared CDR writer.
    void emitCdrFunction(const TypeRef& self, void (CdrFunctions::*function)(const TypeRef&));

    // Copy, print, loans and on-site reading of a struct (2), union (7) or typedef (4).
    void emitCopyEx(const TypeRef& self);
    void emitPrintData(const TypeRef& self);
    void emitSampleBufLoans(const std::string& t);
    void emitOnSiteDeserialize(const TypeRef& self);

private:
    enum FrameKind { FrameStruct, FrameUnion, FrameTypedef };
    // The sequence functions of `t`; with hooks, elements are set up, released
    // and copied by the functions of `hookOwner` (`t` when empty).
    void sequenceBlock(const std::string& t, bool hooks, const std::string& hookOwner = std::string());
    void emitCodecFunctions(const TypeRef& self);
    int m_localCounter = 0;
    void frameFunctions(const std::string& t, FrameKind kind, std::int64_t maxSize, std::int64_t maxKeySize,
                        bool hasKey);
    void signature(const std::string& head, const std::vector<std::string>& params);

    std::string m_base;
    // Set while a @shared member is emitted.
    bool m_pointerFlag = false;
    // Set while the function being written counts nesting levels.
    bool m_depth = false;
};
