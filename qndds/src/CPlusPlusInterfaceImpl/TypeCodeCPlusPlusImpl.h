#ifndef QNDDS_TYPECODECPLUSPLUSIMPL_H
#define QNDDS_TYPECODECPLUSPLUSIMPL_H
// Wrappers over the core type codes and the factory singleton that binds them.
#include "TypeCodeFactory.h"

typedef struct TypeCodeFactoryImpl TypeCodeFactoryImpl;

namespace DDS {

class TypeCodeCPlusPlusImpl : public TypeCode {
public:
    explicit TypeCodeCPlusPlusImpl(TypeCodeHeader* cTypeCode = nullptr) : m_cTypeCode(cTypeCode) {}
    // The core code owns this object, never the other way round.
    ~TypeCodeCPlusPlusImpl() override {}

    TCTypeKind getKind() const override;
    bool compare(const TypeCode* typeCode2) const override;
    const char* getName() const override;
    int getMemberCount() const override;
    const char* getMemberName(unsigned index) const override;
    int getIndexByName(const char* name) const override;
    TypeCode* getMemberType(unsigned index) const override;
    int getLabelCount(unsigned index) const override;
    int getLabel(unsigned memberIdx, unsigned labelIdx, TypeCodeExceptionCode* expCode) const override;
    int getDefaultIndex() const override;
    int getEnumVal(unsigned memberIdx, TypeCodeExceptionCode* expCode) const override;
    const char* getEnumString(unsigned enumVal, TypeCodeExceptionCode* expCode) const override;
    bool isMemberKey(unsigned index, TypeCodeExceptionCode* expCode) const override;
    int getArrayDimensionCount() const override;
    int getArrayDimension(unsigned index) const override;
    int getMaxLength() const override;
    const TypeCode* getBaseType() const override;
    const TypeCode* getElementType() const override;
    int addMemberToEnum(unsigned index, const char* name, unsigned value) override;
    int addMemberToUnion(unsigned index, const char* name, unsigned labelCount, unsigned* labels,
                         const TypeCode* tc) override;
    int addMemberToStruct(unsigned index, unsigned memberId, const char* name, const TypeCode* tc, bool isKey,
                          bool isOption) override;
    int addMemberToValueType(unsigned index, unsigned memberId, const char* name, const TypeCode* tc, bool isKey,
                             bool isOption) override;
    int printIDL() const override;
    char* getPrintableString() const override;
    void releasePrintableString(char* buffer) const override;
    TypeCodeHeader* getImpl() override;
    bool hasKey() const override;

    TypeCodeHeader* m_cTypeCode;
};

class TypeCodeFactoryCPlusPlusImpl : public TypeCodeFactory {
public:
    TypeCodeFactoryCPlusPlusImpl() : m_cTcFactory(nullptr) {}
    ~TypeCodeFactoryCPlusPlusImpl() override {}

    TypeCode* getPrimitiveTC(TCTypeKind kind) override;
    TypeCode* createStructTC(const char* name, ExtensibilityKind kind) override;
    TypeCode* createValueTypeTC(const char* name, TypeCodeModifierKind modifierKind, ExtensibilityKind kind,
                                const TypeCode* baseTC) override;
    TypeCode* wrapperTypeCode(TypeCodeHeader* cTypeCode) override;
    TypeCode* createEnumTC(const char* name, unsigned bitBound, ExtensibilityKind kind) override;
    TypeCode* createUnionTC(const char* name, const TypeCode* switchTC, unsigned defaultIdx) override;
    TypeCode* createStringTC(unsigned length) override;
    TypeCode* createSequenceTC(unsigned length, const TypeCode* tc) override;
    TypeCode* createArrayTC(unsigned dimensionCount, const unsigned* dimensions, const TypeCode* tc) override;
    TypeCode* cloneTC(const TypeCode* tc) override;
    bool deleteTC(TypeCode* tc) override;
    TypeCode* createFromTypeObject(const TypeObject* typeObject) override;

    // The core's hooks: wrap a fresh copy, destroy a wrapper.
    static void* wrapperUserObjectFun(TypeCodeHeader* cTypeCode);
    static void deleteUserObjectFun(void* cTypeCode);

    static TypeCodeFactoryCPlusPlusImpl* m_instance;
    TypeCodeFactoryImpl* m_cTcFactory;
};

}  // namespace DDS

#endif  // QNDDS_TYPECODECPLUSPLUSIMPL_H
