#pragma once
// Writes "<base>.cpp": the sequence instantiations, the wrapper functions
// and enum type codes of every type of one IDL file, and calls the emitter
// families for the bodies of the per-type functions.
#include <cstdint>
#include <string>
#include <vector>

#include "CodeGenerator.h"

class CdrFunctions;

class CppSourceGenerator : public CodeGenerator
{
public:
    explicit CppSourceGenerator(GenerationContext& context);
    ~CppSourceGenerator() override;

    bool generateScope(ModuleInfo* scope) override;
    bool generateEnum(EnumInfo* e) override;
    bool generateTypedef(TypedefInfo* td) override;
    bool generateInterface(InterfaceInfo*) override { return true; }
    bool generateFwdStruct(FwdStructInfo*) override { return true; }
    bool generateStruct(StructInfo* s) override;
    bool generateUnion(UnionInfo* u) override;
    void beginFile() override;

    // The string-sequence block of a typedef; true when the typedef needs nothing more.
    bool writeStringSequenceInstance(TypedefInfo* td);

    // Slots the spare-member reader reserves: the own members of every
    // MUTABLE struct written so far, over every IDL file of the run.
    static std::int64_t& spareSlotCount();
    // On while the statements of a @shared member are written: struct and
    // union values are then written in their pointer form.
    bool pointerMember() const { return m_pointerMember; }
    void setPointerMember(bool on) { m_pointerMember = on; }

    // Emitter families. Each writes the complete functions of one row of the
    // per-type order for `self` (a struct, union or typedef) and returns true
    // when it wrote the real bodies.
    bool writeInitializeEx(const TypeRef& self);
    bool writeFinalizeEx(const TypeRef& self);
    bool writeCopyEx(const TypeRef& self);
    bool writePrintData(const TypeRef& self);
    bool writeGetTypeCode(const TypeRef& self);
    bool writeSerializeIgnoreListEnd(const TypeRef& self);
    bool writeSerialize(const TypeRef& self);
    bool writeDeserialize(const TypeRef& self);
    bool writeSampleSizeIgnoreListEnd(const TypeRef& self);
    bool writeSampleSize(const TypeRef& self);
    bool writeSerializeKeyIgnoreListEnd(const TypeRef& self);
    bool writeSerializeKey(const TypeRef& self);
    bool writeDeserializeKey(const TypeRef& self);
    bool writeKeySizeIgnoreListEnd(const TypeRef& self);
    bool writeKeySize(const TypeRef& self);
    bool writeSampleBufLoans(const TypeRef& self);
    bool writeOnSiteDeserialize(const TypeRef& self);

    // Per-value emitters of the families above; `shown` names the value in
    // messages (empty: the plain member name of the path).
    bool writeMemberInitialize(CodeWriter& main, CodeWriter& alloc, CodeWriter& reuse, const TypeRef& type,
                               const std::string& path, const std::vector<std::int64_t>& dims,
                               const std::string& shown);
    bool writeMemberDefault(CodeWriter& main, CodeWriter& alloc, CodeWriter& reuse, const TypeRef& type,
                            const std::string& path, const std::vector<std::int64_t>& dims, const std::string& shown);
    void writeRemainingMemberDefaults(CodeWriter& main, const StructInfo* s, const std::string& memberName);
    bool writeMemberFinalize(CodeWriter& main, CodeWriter& del, const TypeRef& type, const std::string& path,
                             const std::vector<std::int64_t>& dims);
    void writeMemberCopy(CodeWriter& w, const TypeRef& type, const std::string& dst, const std::string& src,
                         const std::vector<std::int64_t>& dims, const std::string& shown);
    void writeMemberPrintData(CodeWriter& w, const TypeRef& type, const std::string& path, const std::string& label,
                              const std::vector<std::string>& indexNames, const std::vector<std::int64_t>& dims);
    // True when the code left in memberTc was created for this value and is
    // the caller's to delete once used.
    bool writeMemberTypeCode(CodeWriter& w, const TypeRef& type, const std::vector<std::int64_t>& dims);

private:
    bool memberInitialize(CodeWriter& main, CodeWriter& alloc, CodeWriter& reuse, const TypeRef& type,
                          const std::string& path, const std::vector<std::int64_t>& dims, const std::string& shown,
                          bool defaults);
    // The stem of the generated locals of an array at `path`: the plain
    // member name, or a numbered one for an element of an outer array.
    std::string arrayStem(const std::string& path);
    // The CDR function writer of the C target, with the C++ names.
    CdrFunctions cdrFunctions();
    void lifecycleHead(CodeWriter& w, const std::string& result, const std::string& n, const char* flag);
    // Opens `function` in `w`; when m_depth, in its counting form, after
    // writing the function as declared, calling that form, to the file.
    void countingHead(CodeWriter& w, const std::vector<std::string>& head, const std::string& function,
                      const std::string& args, bool returns);
    void typeCodeFailure(const std::vector<std::string>& lines);

    enum WrapperKind { StructWrappers, UnionWrappers, TypedefWrappers };
    // With hooks, elements are set up, released and copied by the functions
    // of `hookOwner` (`element` when empty).
    void sequenceBlock(const std::string& element, const std::string& sequence, bool hooks,
                       const std::string& hookOwner = std::string());
    void initializeFinalizeWrappers(const std::string& n);
    // W3 to W10; `maxSize` and `maxKeySize` are unused for typedefs.
    void wrappers(const std::string& n, WrapperKind kind, std::int64_t maxSize, std::int64_t maxKeySize,
                  bool hasKey);
    void compareFunction(StructInfo* s, const std::string& n);
    void emitterFamilies(const TypeRef& self);

    std::string m_base;
    bool m_namespaces;
    bool m_pointerMember = false;
    // Set while the function being written counts nesting levels.
    bool m_depth = false;
    int m_nestCounter = 0;
};
