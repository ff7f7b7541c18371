#ifndef QNDDS_CPP_TYPECODEFACTORY_H
#define QNDDS_CPP_TYPECODEFACTORY_H
// The object view of type codes: every core code can carry one wrapper, and
// the factory singleton makes the wrappers of the codes it creates. Wrappers
// belong to their core codes; deleteTC is the only way to release one.
#include "TypeCodeKind.h"

struct TypeObject;

namespace DDS {

class TypeCode {
public:
    virtual ~TypeCode() {}
    virtual TCTypeKind getKind() const = 0;
    virtual bool compare(const TypeCode* typeCode2) const = 0;
    virtual const char* getName() const = 0;
    virtual int getMemberCount() const = 0;
    virtual const char* getMemberName(unsigned index) const = 0;
    virtual int getIndexByName(const char* name) const = 0;
    virtual TypeCode* getMemberType(unsigned index) const = 0;
    virtual int getLabelCount(unsigned index) const = 0;
    virtual int getLabel(unsigned memberIdx, unsigned labelIdx, TypeCodeExceptionCode* expCode) const = 0;
    virtual int getDefaultIndex() const = 0;
    virtual int getEnumVal(unsigned memberIdx, TypeCodeExceptionCode* expCode) const = 0;
    virtual const char* getEnumString(unsigned enumVal, TypeCodeExceptionCode* expCode) const = 0;
    virtual bool isMemberKey(unsigned index, TypeCodeExceptionCode* expCode) const = 0;
    virtual int getArrayDimensionCount() const = 0;
    virtual int getArrayDimension(unsigned index) const = 0;
    virtual int getMaxLength() const = 0;
    virtual const TypeCode* getBaseType() const = 0;
    virtual const TypeCode* getElementType() const = 0;
    virtual int addMemberToEnum(unsigned index, const char* name, unsigned value) = 0;
    virtual int addMemberToUnion(unsigned index, const char* name, unsigned labelCount, unsigned* labels,
                                 const TypeCode* tc) = 0;
    virtual int addMemberToStruct(unsigned index, unsigned memberId, const char* name, const TypeCode* tc,
                                  bool isKey, bool isOption) = 0;
    virtual int addMemberToValueType(unsigned index, unsigned memberId, const char* name, const TypeCode* tc,
                                     bool isKey, bool isOption) = 0;
    virtual int printIDL() const = 0;
    virtual char* getPrintableString() const = 0;
    virtual void releasePrintableString(char* buffer) const = 0;
    virtual TypeCodeHeader* getImpl() = 0;
    virtual bool hasKey() const = 0;
};

class TypeCodeFactory {
public:
    static TypeCodeFactory& getInstance();
    static void finalize();

    virtual ~TypeCodeFactory() {}
    virtual TypeCode* getPrimitiveTC(TCTypeKind kind) = 0;
    virtual TypeCode* createStructTC(const char* name, ExtensibilityKind kind) = 0;
    virtual TypeCode* createValueTypeTC(const char* name, TypeCodeModifierKind modifierKind, ExtensibilityKind kind,
                                        const TypeCode* baseTC) = 0;
    virtual TypeCode* wrapperTypeCode(TypeCodeHeader* cTypeCode) = 0;
    virtual TypeCode* createEnumTC(const char* name, unsigned bitBound, ExtensibilityKind kind) = 0;
    virtual TypeCode* createUnionTC(const char* name, const TypeCode* switchTC, unsigned defaultIdx) = 0;
    virtual TypeCode* createStringTC(unsigned length) = 0;
    virtual TypeCode* createSequenceTC(unsigned length, const TypeCode* tc) = 0;
    virtual TypeCode* createArrayTC(unsigned dimensionCount, const unsigned* dimensions, const TypeCode* tc) = 0;
    virtual TypeCode* cloneTC(const TypeCode* tc) = 0;
    virtual bool deleteTC(TypeCode* tc) = 0;
    virtual TypeCode* createFromTypeObject(const TypeObject* typeObject) = 0;
};

}  // namespace DDS

#endif  // QNDDS_CPP_TYPECODEFACTORY_H
