#ifndef QNDDS_TYPEOBJECT_H
#define QNDDS_TYPEOBJECT_H
/* Type objects: a type described as a flat library of named elements, each
 * identified by a structural type id, plus the id of the top type. Discovery
 * sends their CDR form; type codes convert to and from them. C++ only: the
 * element records derive from one another. */
#ifndef __cplusplus
#error "TypeObject.h needs C++"
#endif

#include "CDRSerializer.h"
#include "QNDDSBasicTypes.h"
#include "QNPrimitiveSeq.h"
#include "QNSequence.h"
#include "TypeCodeKind.h"

#define QNTYPEOBJECT_NAME_SIZE 256

/* Kinds of type ids and of library elements; 0 to 13 are the primitive kinds. */
enum TypeLibraryElementKind : QN_INT32 {
    QNNO_TYPE = 0,
    QNENUMERATION_TYPE_ELEMENT = 14,
    QNBITSET_TYPE_ELEMENT = 15,
    QNALIAS_TYPE_ELEMENT = 16,
    QNARRAY_TYPE_ELEMENT = 17,
    QNSEQUENCE_TYPE_ELEMENT = 18,
    QNSTRING_TYPE_ELEMENT = 19,
    QNMAP_TYPE_ELEMENT = 20,
    QNUNION_TYPE_ELEMENT = 21,
    QNSTRUCTURE_TYPE_ELEMENT = 22,
    QNANNOTATION_TYPE_ELEMENT = 23,
    QNMODULE_ELEMENT = 24
};

/* Kind a module's type id carries. */
#define QNMODULE_TYPE_ID_KIND 100

typedef QN_INT32 TypeObjectMemberId;

enum QNTypeFlag { QN_IS_FINAL = 1, QN_IS_MUTABLE = 2, QN_IS_NESTED = 4 };
enum QNMemberFlag { QN_IS_KEY = 1, QN_IS_OPTIONAL = 2, QN_IS_SHAREABLE = 4, QN_IS_UNION_DEFAULT = 8 };

typedef union TypeIdUnion {
    QN_INT16 m_primitiveTypeId;
    QN_INT64 m_constructedTypId;
} TypeIdUnion;

typedef struct TypeObjectTypeId {
    QN_INT16 m_d;
    TypeIdUnion m_u;
} TypeObjectTypeId;

typedef union AnnotationUnion {
    DDS_Boolean booleanValue;
    DDS_Octet byteValue;
    DDS_Short int16Value;
    DDS_UShort uint16Value;
    DDS_Long int32Value;
    DDS_ULong uint32Value;
    DDS_LongLong int64Value;
    DDS_ULongLong uint64Value;
    DDS_Float float32Value;
    DDS_Double float64Value;
    DDS_Double float128Value[2];
    DDS_Char characterValue;
    QN_UINT16 widecharacterValue;
    DDS_Long enumerationValue;
    QN_UINT16* stringValue;
} AnnotationUnion;

typedef struct AnnotationMemberValue {
    QN_INT16 m_d;
    AnnotationUnion m_u;
} AnnotationMemberValue;

typedef struct QNAnnotationUsageMember {
    TypeObjectMemberId m_memberId;
    AnnotationMemberValue m_value;
} QNAnnotationUsageMember;

QNDDS_SEQUENCE_PLAIN_RECORD(QNAnnotationUsageMemberSeq, QNAnnotationUsageMember)

typedef struct QNAnnotationUsage {
    TypeObjectTypeId m_typeId;
    QNAnnotationUsageMemberSeq m_member;
} QNAnnotationUsage;

QNDDS_SEQUENCE_PLAIN_RECORD(QNAnnotationUsageSeq, QNAnnotationUsage)

typedef struct QNTypeProperty {
    QN_UINT16 m_flag;
    TypeObjectTypeId m_typeId;
    QN_INT8 m_name[QNTYPEOBJECT_NAME_SIZE];
} QNTypeProperty;

struct QNType {
    QNTypeProperty m_property;
    QNAnnotationUsageSeq m_annotation;
};

struct QNAliasType : QNType {
    TypeObjectTypeId m_baseType;
};

typedef struct QNEnumeratedConstant {
    QN_INT32 m_value;
    QN_INT8 m_name[QNTYPEOBJECT_NAME_SIZE];
} QNEnumeratedConstant;

QNDDS_SEQUENCE_PLAIN_RECORD(QNEnumeratedConstantSeq, QNEnumeratedConstant)

struct EnumerationType : QNType {
    QN_UINT32 m_bitBound;
    QNEnumeratedConstantSeq m_constant;
};

struct QNCollectionType : QNType {
    TypeObjectTypeId m_elementType;
    DDS_Boolean m_elementShared;
};

struct QNArrayType : QNCollectionType {
    DDS_ULongSeq m_bound; /* one length per dimension, outermost first */
};

struct QNSequenceType : QNCollectionType {
    QN_UINT32 m_bound;
};

struct QNStringType : QNCollectionType {
    QN_UINT32 m_bound;
};

typedef struct QNMemberProperty {
    QN_UINT16 m_flag;
    TypeObjectMemberId m_memberId;
    TypeObjectTypeId m_typeId;
    QN_INT8 m_name[QNTYPEOBJECT_NAME_SIZE];
} QNMemberProperty;

struct QNMember {
    QNMemberProperty m_property;
    QNAnnotationUsageSeq m_annotation;
};

struct QNUnionMember : QNMember {
    DDS_ULongSeq m_label;
};

QNDDS_SEQUENCE_PLAIN_RECORD(QNMemberSeq, QNMember)
QNDDS_SEQUENCE_PLAIN_RECORD(QNUnionMemberSeq, QNUnionMember)

struct QNStructureType : QNType {
    TypeObjectTypeId m_baseType; /* kind 0: no base */
    QNMemberSeq m_member;
};

struct QNUnionType : QNType {
    QNUnionMemberSeq m_member; /* member 0 is the discriminator */
};

struct TypeLibraryImpl;

typedef struct ModuleElement {
    QN_INT8 m_name[QNTYPEOBJECT_NAME_SIZE];
    TypeLibraryImpl* m_library; /* owned, or null */
} ModuleElement;

/* One record of each kind side by side: every sequence is set up and torn
 * down together, whatever the kind. */
struct TypeLibraryElementUnion {
    QNAliasType m_aliasType;
    EnumerationType m_enumerationType;
    QNArrayType m_arrayType;
    QNSequenceType m_sequenceType;
    QNStringType m_stringType;
    QNStructureType m_structureType;
    QNUnionType m_unionType;
    ModuleElement m_mod;
};

struct TypeLibraryElement {
    TypeLibraryElementKind m_d;
    TypeLibraryElementUnion m_u;
};

QNDDS_SEQUENCE_PLAIN_RECORD(TypeLibraryElementSeq, TypeLibraryElement)

struct TypeLibraryImpl {
    TypeLibraryElementSeq m_element;
};

typedef struct TypeObject {
    TypeLibraryImpl* m_library; /* owned */
    TypeObjectTypeId m_typeId;  /* the top type */
} TypeObject;

QNDDS_BEGIN_C

QNDDS_SEQUENCE_OPS(QNAnnotationUsageMemberSeq, QNAnnotationUsageMember)
QNDDS_SEQUENCE_OPS(QNAnnotationUsageSeq, QNAnnotationUsage)
QNDDS_SEQUENCE_OPS(QNEnumeratedConstantSeq, QNEnumeratedConstant)
QNDDS_SEQUENCE_OPS(QNMemberSeq, QNMember)
QNDDS_SEQUENCE_OPS(QNUnionMemberSeq, QNUnionMember)
QNDDS_SEQUENCE_OPS(TypeLibraryElementSeq, TypeLibraryElement)

/* Element hooks; pool and flag are not used; true on success. */
QNDDS_API DDS_Boolean TypeLibraryElementInitialize(TypeLibraryElement* element, QNMemPool* pool,
                                                   DDS_Boolean allocMemory);
QNDDS_API DDS_Boolean TypeLibraryElementFinalize(TypeLibraryElement* element, QNMemPool* pool,
                                                 DDS_Boolean deletePointer);
QNDDS_API DDS_Boolean TypeLibraryElementCopyEx(TypeLibraryElement* dst, const TypeLibraryElement* src,
                                               QNMemPool* pool);
QNDDS_API DDS_Boolean TypeLibraryElementCopy(TypeLibraryElement* dst, const TypeLibraryElement* src);
QNDDS_API DDS_Boolean QNMemberInitialize(QNMember* member, QNMemPool* pool, DDS_Boolean allocMemory);
QNDDS_API DDS_Boolean QNMemberFinalize(QNMember* member, QNMemPool* pool, DDS_Boolean deletePointer);
QNDDS_API DDS_Boolean QNMemberCopyEx(QNMember* dst, const QNMember* src, QNMemPool* pool);
QNDDS_API DDS_Boolean QNMemberCopy(QNMember* dst, const QNMember* src);
QNDDS_API DDS_Boolean QNUnionMemberInitialize(QNUnionMember* member, QNMemPool* pool, DDS_Boolean allocMemory);
QNDDS_API DDS_Boolean QNUnionMemberFinalize(QNUnionMember* member, QNMemPool* pool, DDS_Boolean deletePointer);
QNDDS_API DDS_Boolean QNUnionMemberCopyEx(QNUnionMember* dst, const QNUnionMember* src, QNMemPool* pool);
QNDDS_API DDS_Boolean QNUnionMemberCopy(QNUnionMember* dst, const QNUnionMember* src);
QNDDS_API DDS_Boolean QNAnnotationUsageInitialize(QNAnnotationUsage* usage, QNMemPool* pool,
                                                  DDS_Boolean allocMemory);
QNDDS_API DDS_Boolean QNAnnotationUsageFinalize(QNAnnotationUsage* usage, QNMemPool* pool,
                                                DDS_Boolean deletePointer);
QNDDS_API DDS_Boolean QNAnnotationUsageCopyEx(QNAnnotationUsage* dst, const QNAnnotationUsage* src,
                                              QNMemPool* pool);
QNDDS_API DDS_Boolean QNAnnotationUsageCopy(QNAnnotationUsage* dst, const QNAnnotationUsage* src);

/* Type ids and lookups. */
QNDDS_API DDS_Boolean TypeIdIsPrimitiveType(const TypeObjectTypeId* typeId);
QNDDS_API QN_INT32 TypeIdCompare(const TypeObjectTypeId* id1, const TypeObjectTypeId* id2);
QNDDS_API QN_INT32 TypeLibraryElementCompare(const TypeLibraryElement* e1, const TypeLibraryElement* e2);
QNDDS_API TypeLibraryElement* FindTypeInTypeLibrary(const TypeLibraryImpl* library, const TypeObjectTypeId* typeId);
QNDDS_API QN_INT32 AddElementToTypeLibrary(const TypeLibraryElement* element, TypeLibraryImpl* library);
QNDDS_API QNType* TypeLibraryElementBaseType(TypeLibraryElement* element);

/* CDR form: 0 or negative; sizes in bytes from an alignment origin (or from
 * the given offset past it). */
QNDDS_API QN_INT32 TypeObjectSerialize(const TypeObject* typeObject, CDRSerializer* cdr);
QNDDS_API QN_INT32 TypeObjectDeserialize(TypeObject* typeObject, CDRDeserializer* cdr);
QNDDS_API QN_UINT32 TypeObjectGetSize(const TypeObject* typeObject);

QNDDS_API QN_INT32 TypeIdSerialize(const TypeObjectTypeId* typeId, CDRSerializer* cdr);
QNDDS_API QN_INT32 TypeIdDeserialize(TypeObjectTypeId* typeId, CDRDeserializer* cdr);
QNDDS_API QN_UINT32 TypeIdGetSize(const TypeObjectTypeId* typeId, QN_UINT32 offset);
QNDDS_API QN_INT32 TypeProperySerialize(const QNTypeProperty* property, CDRSerializer* cdr);
QNDDS_API QN_INT32 TypeProperyDeserialize(QNTypeProperty* property, CDRDeserializer* cdr);
QNDDS_API QN_UINT32 TypeProperyGetSize(const QNTypeProperty* property);
QNDDS_API QN_INT32 QNMemberPropertySerialize(const QNMemberProperty* property, CDRSerializer* cdr);
QNDDS_API QN_INT32 QNMemberPropertyDeserialize(QNMemberProperty* property, CDRDeserializer* cdr);
QNDDS_API QN_UINT32 QNMemberPropertyGetSize(const QNMemberProperty* property);
QNDDS_API QN_INT32 QNMemberSerialize(const QNMember* member, CDRSerializer* cdr, DDS_Boolean ignoreEnd);
QNDDS_API QN_INT32 QNMemberDeserialize(QNMember* member, CDRDeserializer* cdr);
QNDDS_API QN_UINT32 QNMemberGetSize(const QNMember* member, DDS_Boolean ignoreEnd);
QNDDS_API QN_UINT32 BaseTypeGetSize(const QNType* type);
QNDDS_API QN_INT32 AnnotationTypeMemberDeserialize(QNAnnotationUsageSeq* annotation, CDRDeserializer* cdr);
QNDDS_API QN_INT32 AnnotationUsageSerialize(const QNAnnotationUsage* usage, CDRSerializer* cdr);
QNDDS_API QN_INT32 AnnotationUsageDeserialize(QNAnnotationUsage* usage, CDRDeserializer* cdr);
QNDDS_API QN_UINT32 AnnotationUsageGetSize(const QNAnnotationUsage* usage);
QNDDS_API QN_INT32 QNAliasTypeSerialize(const QNAliasType* alias, CDRSerializer* cdr);
QNDDS_API QN_INT32 QNAliasTypeDeserialize(QNAliasType* alias, CDRDeserializer* cdr);
QNDDS_API QN_UINT32 QNAliasTypeGetSize(const QNAliasType* alias);
QNDDS_API QN_INT32 QNEnumeratedConstantSerialize(const QNEnumeratedConstant* constant, CDRSerializer* cdr);
QNDDS_API QN_INT32 QNEnumeratedConstantDeserialize(QNEnumeratedConstant* constant, CDRDeserializer* cdr);
QNDDS_API QN_UINT32 QNEnumeratedConstantGetSize(const QNEnumeratedConstant* constant, QN_UINT32 offset);
QNDDS_API QN_INT32 EnumerationTypeSerialize(const EnumerationType* type, CDRSerializer* cdr);
QNDDS_API QN_INT32 EnumerationTypeDeserialize(EnumerationType* type, CDRDeserializer* cdr);
QNDDS_API QN_UINT32 EnumerationTypeGetSize(const EnumerationType* type);
QNDDS_API QN_INT32 CollectionTypeSerialize(const QNCollectionType* type, CDRSerializer* cdr);
QNDDS_API QN_UINT32 CollectionTypeGetSize(const QNCollectionType* type);
/* Sequences share the string form: pass the sequence record through the
 * QNStringType view (same fields). */
QNDDS_API QN_INT32 StringTypeSerialize(const QNStringType* type, CDRSerializer* cdr);
QNDDS_API QN_INT32 StringTypeDeserialize(QNStringType* type, CDRDeserializer* cdr);
QNDDS_API QN_UINT32 StringTypeGetSize(const QNStringType* type);
QNDDS_API QN_INT32 QNArrayTypeSerialize(const QNArrayType* type, CDRSerializer* cdr);
QNDDS_API QN_INT32 QNArrayTypeDeserialize(QNArrayType* type, CDRDeserializer* cdr);
QNDDS_API QN_UINT32 QNArrayTypeGetSize(const QNArrayType* type);
QNDDS_API QN_INT32 StructTypeSerialize(const QNStructureType* type, CDRSerializer* cdr);
QNDDS_API QN_INT32 StructTypeDeserialize(QNStructureType* type, CDRDeserializer* cdr);
QNDDS_API QN_UINT32 StructTypeGetSize(const QNStructureType* type);
QNDDS_API QN_INT32 UnionMemberSerialize(const QNUnionMember* member, CDRSerializer* cdr);
QNDDS_API QN_INT32 UnionMemberDeserialize(QNUnionMember* member, CDRDeserializer* cdr);
QNDDS_API QN_UINT32 UnionMemberGetSize(const QNUnionMember* member);
QNDDS_API QN_INT32 UnionTypeSerialize(const QNUnionType* type, CDRSerializer* cdr);
QNDDS_API QN_INT32 UnionTypeDeserialize(QNUnionType* type, CDRDeserializer* cdr);
QNDDS_API QN_UINT32 UnionTypeGetSize(const QNUnionType* type);
QNDDS_API QN_INT32 ModuleTypeSerialize(const ModuleElement* module, CDRSerializer* cdr);
QNDDS_API QN_INT32 ModuleTypeDeserialize(ModuleElement* module, CDRDeserializer* cdr);
QNDDS_API QN_UINT32 ModuleTypeGetSize(const ModuleElement* module);
QNDDS_API QN_INT32 TypeLibraryElementDeserialize(TypeLibraryElement* element, CDRDeserializer* cdr);
QNDDS_API QN_INT32 TypeLibrarySerialize(const TypeLibraryImpl* library, CDRSerializer* cdr);
QNDDS_API QN_INT32 TypeLibraryDeserialize(TypeLibraryImpl* library, CDRDeserializer* cdr);
QNDDS_API QN_UINT32 TypeLibraryGetSize(const TypeLibraryImpl* library, QN_UINT32 offset);

/* From and to type codes. */
QNDDS_API TypeObject* TypeObjectFactoryCreateFromTypeCode(const TypeCodeHeader* typeCode);
QNDDS_API TypeObject* TypeObjectFactoryCloneTypeObject(const TypeObject* typeObject);
/* Releases the library; the record itself stays the caller's. */
QNDDS_API QN_INT32 TypeObjectFactoryDeleteTypeObject(TypeObject* typeObject);
QNDDS_API TypeCodeHeader* TypeObjectToTypeCode(const TypeObject* typeObject);
QNDDS_API QN_INT32 TypeCodeToTypeLibraryElement(const TypeCodeHeader* typeCode, TypeLibraryImpl* library,
                                                TypeObjectTypeId* typeId);
QNDDS_API QN_INT32 GenerateTypeId(TypeObjectTypeId* typeId, const TypeLibraryElement* element);
QNDDS_API TypeCodeHeader* TypeElementToTypeCode(const TypeLibraryImpl* library, const TypeObjectTypeId* typeId);

/* Text for people: a new buffer released with ReleaseTypeObjectPrintableString,
 * or null (missing elements, unprintable kinds, a cycle). */
QNDDS_API QN_INT8* GetTypeObjectPrintableString(const TypeObject* typeObject);
QNDDS_API void ReleaseTypeObjectPrintableString(QN_INT8* buffer);
/* Appends content to the text, doubling the capacity as needed; 0 or -1. */
QNDDS_API QN_INT32 StoreTypeObjectPrintableContent(const QN_INT8* content, QN_INT8** buffer, QN_UINT32* length);

/* Assignability: 0 when type 1 can take data of type 2. */
QNDDS_API QN_INT32 TypeObjectAssignableFrom(const TypeObject* type1, const TypeObject* type2);
QNDDS_API QN_INT32 TypeLibraryElementAssignableFrom(const TypeLibraryImpl* library1, const TypeObjectTypeId* typeId1,
                                                    const TypeLibraryElement* element1,
                                                    const TypeLibraryImpl* library2, const TypeObjectTypeId* typeId2,
                                                    const TypeLibraryElement* element2);
QNDDS_API QN_INT32 TypeLibraryElementStrongAssignableFrom(const TypeLibraryImpl* library1,
                                                          const TypeObjectTypeId* typeId1,
                                                          const TypeLibraryElement* element1,
                                                          const TypeLibraryImpl* library2,
                                                          const TypeObjectTypeId* typeId2,
                                                          const TypeLibraryElement* element2);
/* Appends to dst's members those of src's base chain, deepest first, then
 * src's own; 0 or negative. */
QNDDS_API QN_INT32 ExpandBaseTypeMemberToStructType(const TypeLibraryImpl* library, const QNStructureType* src,
                                                    QNStructureType* dst);

QNDDS_END_C

/* The type part of a type body: its property and its annotation count.
 * Distinct from the primitive codec of the same name. */
QNDDS_API QN_INT32 BaseTypeSerialize(const QNType* type, CDRSerializer* cdr);

#endif /* QNDDS_TYPEOBJECT_H */
