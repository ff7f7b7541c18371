#pragma once
// The type support class «T»TypeSupport of every enum, struct, union and
// typedef: life cycle, CDR coding, sizes, keys, type code and printing, on the
// same wire as the C target of the same IDL.
#include "CodeGenerator.h"

class JavaTypeSupportGenerator : public CodeGenerator
{
public:
    explicit JavaTypeSupportGenerator(GenerationContext& context) : CodeGenerator(context) {}

    bool generateEnum(EnumInfo* e) override;
    bool generateTypedef(TypedefInfo* t) override;
    bool generateStruct(StructInfo* s) override;
    bool generateUnion(UnionInfo* u) override;

private:
    void writeFile(const ModuleInfo* scope, const std::string& name);
    void emitCreateSample(const std::string& type);
    void emitDestroySample();
    void emitCopySample(const std::string& type);
    void emitFrameMiddle(const std::string& type, std::int64_t maxSize, std::int64_t maxKeySize, bool hasKey,
                         bool nested);
    void emitStructTypeCode(const StructInfo* s);
    void emitUnionTypeCode(const UnionInfo* u);
    void emitStructPrintSample(const StructInfo* s);
    void emitUnionPrintSample(const UnionInfo* u);
    void emitStructCodec(const StructInfo* s);
    void emitUnionCodec(const UnionInfo* u);
};
