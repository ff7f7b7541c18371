/*
 * Models a data type as a tree: composites hold linked member records, each pointing to the code
 * of its own type, while sequences, arrays and value types point to an element or base code. A
 * caller gets the factory, creates an empty composite, adds members, then queries, compares,
 * prints or serialises it through the common header pointer. Since a composite copies the member
 * codes it is given, the caller remains responsible for the originals. The Ex wire functions share
 * one running offset, which lets nested codes follow each other in a single block.
 */
#ifndef QNDDS_TYPECODEKIND_H
#define QNDDS_TYPECODEKIND_H
/* Type codes: records describing user data types, made, copied and deleted
 * through the process-wide type-code factory. Every code starts with a
 * TypeCodeHeader whose kind tells which record it is. */
#include "QNDDSBasicTypes.h"

/* The numbers skip 19 to 21 and the unknown kind is negative, so a table indexed by kind needs 23
   slots and a range check first. */
typedef enum TCTypeKind {
    DDS_TK_NULL = 0,
    DDS_TK_SHORT = 1,
    DDS_TK_INT = 2,
    DDS_TK_USHORT = 3,
    DDS_TK_UINT = 4,
    DDS_TK_FLOAT = 5,
    DDS_TK_DOUBLE = 6,
    DDS_TK_BOOLEAN = 7,
    DDS_TK_CHAR = 8,
    DDS_TK_UCHAR = 9,
    DDS_TK_STRUCT = 10,
    DDS_TK_UNION = 11,
    DDS_TK_ENUM = 12,
    DDS_TK_STRING = 13,
    DDS_TK_SEQUENCE = 14,
    DDS_TK_ARRAY = 15,
    DDS_TK_ALIAS = 16,
    DDS_TK_LONGLONG = 17,
    DDS_TK_ULONGLONG = 18,
    DDS_TK_VALUETYPE = 22,
    DDS_TK_UNKNOWN = -1
} TCTypeKind;

/* Not ordered by strictness: extensible is 0, final 1 and mutable 2. Compare for equality, not
   with less-than or greater-than. */
typedef enum ExtensibilityKind {
    DDS_EXTENSIBLE_EXTENSIBILITY = 0,
    DDS_FINAL_EXTENSIBILITY = 1,
    DDS_MUTABLE_EXTENSIBILITY = 2
} ExtensibilityKind;

typedef enum TypeCodeModifierKind { DDS_MODIFIER_NONE = 0 } TypeCodeModifierKind;

/* Delivered through an out-parameter because the returned number cannot signal failure by itself:
   -1 may be a genuine label or enumerator value. */
typedef enum TypeCodeExceptionCode { TC_EC_OK = 0, TC_EC_ERROR = 1 } TypeCodeExceptionCode;

/* Must stay the first field of each code record. C then allows a pointer to the record to be used
   as a pointer to its header and back, which the generic functions depend on. Read m_tcType before
   casting to a larger record. */
typedef struct TypeCodeHeader {
    TCTypeKind m_tcType;
    QN_UINT16 m_tclen;  /* body length of the wire form; 0 in made codes */
    void* m_userObject; /* the C++ interface's wrapper, or null */
} TypeCodeHeader;

typedef struct StructMemTypeCode {
    QN_UINT16 m_length;
    QN_INT8* m_name;
    QN_BOOLEAN m_isKey;
    QN_BOOLEAN m_isOptional;
    /* Given by the caller when the member is added and separate from its position, so a member at
       index 0 may well have id 7. */
    QN_UINT32 m_memberId;
    TypeCodeHeader* m_tc;
    /* Members form a singly linked list, so reaching index 3 from the head takes three steps;
       there is no direct access by position. */
    struct StructMemTypeCode* m_nextMember;
} StructMemTypeCode;

typedef struct StructTypeCode {
    TypeCodeHeader m_header;
    QN_INT8* m_name;
    /* Kept beside the list, so code that links or unlinks a member has to update both together. */
    QN_UINT32 m_memCount;
    StructMemTypeCode* m_members;
    ExtensibilityKind m_extensibilityKind;
} StructTypeCode;

typedef struct ValueTypeTypeCode {
    TypeCodeHeader m_header;
    QN_INT8* m_name;
    QN_UINT32 m_memCount;
    StructMemTypeCode* m_members; /* own members only */
    TypeCodeModifierKind m_modifier;
    /* Inherited members are reached through this code and are not repeated in m_members. With 3
       members in the base and 2 here, the whole type has 5. */
    TypeCodeHeader* m_base;
    ExtensibilityKind m_extensibilityKind;
} ValueTypeTypeCode;

typedef struct UnionMemTypeCode {
    QN_UINT16 m_length;
    QN_INT8* m_name;
    QN_BOOLEAN m_isOptional;
    QN_UINT32 m_memberId; /* position + 1: the discriminator is member 0 */
    /* Number of entries in m_labels. A branch selected by both case 1 and case 2 is one member
       with a count of 2 and labels {1, 2}. */
    QN_UINT32 m_labelCount;
    QN_UINT32* m_labels;
    TypeCodeHeader* m_tc;
    struct UnionMemTypeCode* m_nextMember;
} UnionMemTypeCode;

typedef struct UnionTypeCode {
    TypeCodeHeader m_header;
    QN_INT8* m_name;
    QN_UINT32 m_memCount;
    /* Stored unsigned but returned by TypeCodeGetDefaultIndex as a signed number, so values above
       2147483647 do not come back unchanged. */
    QN_UINT32 m_defaultIndex;
    /* The type of the discriminator. It is held here and not in m_members, which is why the list's
       ids begin at 1. */
    TypeCodeHeader* m_switchTc;
    UnionMemTypeCode* m_members; /* ascending m_memberId */
    ExtensibilityKind m_extensibilityKind;
} UnionTypeCode;

typedef struct EnumMemTypeCode {
    QN_UINT16 m_length;
    QN_INT8* m_name;
    /* Unsigned, so an enumerator of -1 is held as 4294967295 and must be converted to a signed
       type to get -1 back. */
    QN_UINT32 m_value;
    struct EnumMemTypeCode* m_nextMember;
} EnumMemTypeCode;

typedef struct EnumTypeCode {
    TypeCodeHeader m_header;
    QN_INT8* m_name;
    QN_UINT32 m_memCount;
    EnumMemTypeCode* m_members;
    /* The width in bits of the enumeration's values; with 8, for example, there is room for 256
       distinct values. */
    QN_UINT32 m_bitBound;
    ExtensibilityKind m_extensibilityKind;
} EnumTypeCode;

typedef struct StringTypeCode {
    TypeCodeHeader m_header;
    /* The bound of the type, not the length of some string: a type code describes data without
       holding it. */
    QN_UINT32 m_maxlen;
} StringTypeCode;

typedef struct SequenceTypeCode {
    TypeCodeHeader m_header;
    TypeCodeHeader* m_elementTc;
    QN_UINT32 m_maxlen;
} SequenceTypeCode;

typedef struct ArrayTypeCode {
    TypeCodeHeader m_header;
    TypeCodeHeader* m_elementTc;
    /* For a type declared as [2][3], m_dimension is 2 and m_length is {2, 3}, which makes 2 * 3 =
       6 elements. m_elementTc describes one such element, not a row. */
    QN_UINT32 m_dimension;
    QN_UINT32* m_length; /* m_dimension sizes, outermost first */
} ArrayTypeCode;

/* Left incomplete so that callers can only pass the pointer around; the factory's layout can
   change without recompiling them. */
typedef struct TypeCodeFactoryImpl TypeCodeFactoryImpl;

/* Hooks of the C++ interface: attach a wrapper to a fresh copy, destroy one. */
typedef void* (*TypeCodeWrapperUserObjectFun)(TypeCodeHeader* tc);
/* Receives the wrapper stored in m_userObject, not the code that carries it. */
typedef void (*TypeCodeDeleteUserObjectFun)(void* userObject);

QNDDS_BEGIN_C

/* The factory. */
QNDDS_API TypeCodeFactoryImpl* TypeCodeFactoryGetInstance(void);
/* Ends the instance shared by the whole process, so finish with the factory everywhere before
   calling it and do not keep using an older pointer. */
QNDDS_API QN_BOOLEAN TypeCodeFactoryFinalize(void);
QNDDS_API TypeCodeHeader* TypeCodeFactoryGetPrimitiveTC(TypeCodeFactoryImpl* self, TCTypeKind kind);
/* Takes no members: the new code starts empty and is filled with TypeCodeAddMemberToStruct. */
QNDDS_API TypeCodeHeader* TypeCodeFactoryCreateStructTC(TypeCodeFactoryImpl* self, const QN_INT8* name,
                                                        ExtensibilityKind kind);
QNDDS_API TypeCodeHeader* TypeCodeFactoryCreateValueTypeTC(TypeCodeFactoryImpl* self, const QN_INT8* name,
                                                           TypeCodeModifierKind modifierKind,
                                                           ExtensibilityKind kind,
                                                           const TypeCodeHeader* baseTC);
QNDDS_API TypeCodeHeader* TypeCodeFactoryCreateEnumTC(TypeCodeFactoryImpl* self, const QN_INT8* name,
                                                      QN_UINT32 bitBound, ExtensibilityKind kind);
/* defaultIdx is given before the union has members, so it names a position that a later
   TypeCodeAddMemberToUnion call has to fill. */
QNDDS_API TypeCodeHeader* TypeCodeFactoryCreateUnionTC(TypeCodeFactoryImpl* self, const QN_INT8* name,
                                                       const TypeCodeHeader* switchTC, QN_UINT32 defaultIdx);
QNDDS_API TypeCodeHeader* TypeCodeFactoryCreateStringTC(TypeCodeFactoryImpl* self, QN_UINT32 length);
QNDDS_API TypeCodeHeader* TypeCodeFactoryCreateSequenceTC(TypeCodeFactoryImpl* self, QN_UINT32 maxLength,
                                                          const TypeCodeHeader* tc);
/* dimensions must point to at least dimensionCount values, since the function has no other way to
   learn the array's size. */
QNDDS_API TypeCodeHeader* TypeCodeFactoryCreateArrayTC(TypeCodeFactoryImpl* self, QN_UINT32 dimensionCount,
                                                       const QN_UINT32* dimensions, const TypeCodeHeader* tc);
QNDDS_API TypeCodeHeader* TypeCodeFactoryCloneTC(TypeCodeFactoryImpl* self, const TypeCodeHeader* tc);
/* Needed for originals too: a code passed to an add-member call was copied, so deleting the
   composite does not release the caller's own code. */
QNDDS_API QN_BOOLEAN TypeCodeFactoryDeleteTC(TypeCodeFactoryImpl* self, TypeCodeHeader* tc);

/* Members; the composite keeps its own copy of tc. */
QNDDS_API QN_INT32 TypeCodeAddMemberToStruct(TypeCodeHeader* self, QN_UINT32 index, QN_UINT32 memberId,
                                             const QN_INT8* name, const TypeCodeHeader* tc, QN_BOOLEAN isKey,
                                             QN_BOOLEAN isOption);
QNDDS_API QN_INT32 TypeCodeAddMemberToValueType(TypeCodeHeader* self, QN_UINT32 index, QN_UINT32 memberId,
                                                const QN_INT8* name, const TypeCodeHeader* tc,
                                                QN_BOOLEAN isKey, QN_BOOLEAN isOption);
/* There is no memberId parameter because the id follows from the position: the member at index 0
   gets id 1. Labels are passed together, labelCount of them, since one branch may serve several. */
QNDDS_API QN_INT32 TypeCodeAddMemberToUnion(TypeCodeHeader* self, QN_UINT32 index, const QN_INT8* name,
                                            QN_UINT32 labelCount, const QN_UINT32* labels,
                                            const TypeCodeHeader* tc);
QNDDS_API QN_INT32 TypeCodeAddMemberToEnum(TypeCodeHeader* self, QN_UINT32 index, const QN_INT8* name,
                                           QN_UINT32 value);
QNDDS_API QN_BOOLEAN TypeCodeImplIsPrimitive(const TypeCodeHeader* tc);

/* Queries. */
QNDDS_API TCTypeKind TypeCodeGetKind(const TypeCodeHeader* self);
QNDDS_API const QN_INT8* TypeCodeGetName(const TypeCodeHeader* self);
QNDDS_API QN_INT32 TypeCodeGetMemberCount(const TypeCodeHeader* self);
QNDDS_API const QN_INT8* TypeCodeGetMemberName(const TypeCodeHeader* self, QN_UINT32 index);
QNDDS_API QN_INT32 TypeCodeGetIndexByName(const TypeCodeHeader* self, const QN_INT8* name);
QNDDS_API TypeCodeHeader* TypeCodeGetMemberType(const TypeCodeHeader* self, QN_UINT32 index);
QNDDS_API TypeCodeHeader* TypeCodeGetBaseType(const TypeCodeHeader* self);
QNDDS_API TypeCodeHeader* TypeCodeGetElementType(const TypeCodeHeader* self);
QNDDS_API QN_INT32 TypeCodeGetLabelCount(const TypeCodeHeader* self, QN_UINT32 index);
/* memberIdx selects the branch and labelIdx one of its labels, from 0 up to TypeCodeGetLabelCount
   minus 1. Check expCode before trusting the result. */
QNDDS_API QN_INT32 TypeCodeGetLabel(const TypeCodeHeader* self, QN_UINT32 memberIdx, QN_UINT32 labelIdx,
                                    TypeCodeExceptionCode* expCode);
QNDDS_API QN_INT32 TypeCodeGetDefaultIndex(const TypeCodeHeader* self);
/* Takes a position, while TypeCodeGetEnumString takes a value. For RED = 5, BLUE = 9, position 1
   gives 9 here, and value 9 gives BLUE there. */
QNDDS_API QN_INT32 TypeCodeGetEnumVal(const TypeCodeHeader* self, QN_UINT32 memberIdx,
                                      TypeCodeExceptionCode* expCode);
QNDDS_API const QN_INT8* TypeCodeGetEnumString(const TypeCodeHeader* self, QN_UINT32 enumVal,
                                               TypeCodeExceptionCode* expCode);
QNDDS_API QN_BOOLEAN TypeCodeIsMemberKey(const TypeCodeHeader* self, QN_UINT32 index,
                                         TypeCodeExceptionCode* expCode);
QNDDS_API QN_INT32 TypeCodeGetArrayDimensionCount(const TypeCodeHeader* self);
/* Index 0 is the outermost dimension, following the order of m_length. */
QNDDS_API QN_INT32 TypeCodeGetArrayDimension(const TypeCodeHeader* self, QN_UINT32 index);
QNDDS_API QN_INT32 TypeCodeGetArrayElementCount(const TypeCodeHeader* self);
/* Relevant to strings and sequences, the two records that store m_maxlen. The field is unsigned
   and the result signed, so very large bounds do not survive the conversion. */
QNDDS_API QN_INT32 TypeCodeGetMaxLength(const TypeCodeHeader* self);
QNDDS_API QN_BOOLEAN TypeCodeHasKey(const TypeCodeHeader* self);
QNDDS_API QN_BOOLEAN TypeCodeCompare(const TypeCodeHeader* typeCode1, const TypeCodeHeader* typeCode2);

/* IDL-like text: printed, or in a new buffer released with
 * TypeCodeReleasePrintableString. 0 or -1. */
QNDDS_API QN_INT32 TypeCodePrintIDL(const TypeCodeHeader* self);
/* Ownership of the text passes to the caller; give it back through the release function below and
   not with free, so that it returns to the allocator it came from. */
QNDDS_API QN_INT8* TypeCodeGetTypePrintableString(const TypeCodeHeader* self);
QNDDS_API void TypeCodeReleasePrintableString(QN_INT8* buffer);
QNDDS_API QN_INT32 TypeCodePrintIDLImpl(const TypeCodeHeader* self, QN_BOOLEAN printToConsole, QN_INT8** buffer,
                                        QN_UINT32* length);
/* format holds at most one %s, filled from strArg (or format goes literally). */
QNDDS_API QN_INT32 PutIDLString(QN_BOOLEAN printToConsole, QN_INT8** buffer, QN_UINT32* length,
                                const QN_INT8* format, const QN_INT8* strArg);
/* Per-thread texts valid until the same thread's next call of the same
 * operation; null when the kind has no name or the text does not fit. */
QNDDS_API const QN_INT8* TypeCodeImplGetTypeName(const TypeCodeHeader* self);
QNDDS_API const QN_INT8* TypeCodeImplPrintArrayDime(const TypeCodeHeader* self);

/* The binary wire form: 0 or a negative step code; the Ex forms work at the
 * running offset *totalLength and advance it. */
typedef struct MessageBlock MessageBlock;
QNDDS_API QN_INT32 TypeCodeSerialize(const TypeCodeHeader* self, MessageBlock* dst, QN_BOOLEAN littleEndian);
/* If *totalLength is 100 on entry and the code takes 24 bytes, it is 124 afterwards, which is
   where the next code or member begins. */
QNDDS_API QN_INT32 TypeCodeSerializeEx(const TypeCodeHeader* self, MessageBlock* dst, QN_BOOLEAN littleEndian,
                                       QN_INT32* totalLength);
/* Reports success as a boolean, whereas the serialisers around it return 0 for success. A result
   check copied from one to the other would be inverted. */
QNDDS_API QN_BOOLEAN TypeCodeSerializeTypeKind(TCTypeKind typeKind, MessageBlock* dst, QN_BOOLEAN littleEndian);
/* Writes one member record rather than a list, so the caller walks m_nextMember and passes the
   same totalLength for each member. */
QNDDS_API QN_INT32 TypeCodeStructMemberSerialize(const StructMemTypeCode* self, MessageBlock* dst,
                                                 QN_BOOLEAN littleEndian, QN_INT32* totalLength);
QNDDS_API QN_INT32 TypeCodeEnumMemberSerialize(const EnumMemTypeCode* self, MessageBlock* dst,
                                               QN_BOOLEAN littleEndian, QN_INT32* totalLength);
QNDDS_API QN_INT32 TypeCodeUnionMemberSerialize(const UnionMemTypeCode* self, MessageBlock* dst,
                                                QN_BOOLEAN littleEndian, QN_INT32* totalLength);
QNDDS_API QN_UINT32 TypeCodeGetSize(const TypeCodeHeader* self, QN_UINT32 index);
/* Adds up the size without needing a message block, so room can be worked out before writing. It
   returns a boolean, not a step code. */
QNDDS_API QN_BOOLEAN TypeCodeGetSizeEx(const TypeCodeHeader* self, QN_INT32* totalLength);
/* Reads into *self: a null *self gets a new code; a given code of the same
 * kind is filled in place (old name and members released). */
QNDDS_API QN_INT32 TypeCodeDeserializeEx(TypeCodeHeader** self, MessageBlock* src, QN_INT32* totalLength);
/* As the Ex form at offset 0 into self; a code it makes and cannot hand
 * back is deleted. */
QNDDS_API QN_INT32 TypeCodeDeserialize(TypeCodeHeader* self, MessageBlock* src);
/* Fills a member record supplied by the caller. The byte order is a parameter here, unlike in
   TypeCodeDeserializeEx, so the caller must already know which one the enclosing code uses. */
QNDDS_API QN_INT32 TypeCodeStructMemberDeserialize(StructMemTypeCode* member, MessageBlock* src,
                                                   QN_BOOLEAN littleEndian, QN_INT32* totalLength);
QNDDS_API QN_INT32 TypeCodeEnumMemberDeserialize(EnumMemTypeCode* member, MessageBlock* src,
                                                 QN_BOOLEAN littleEndian, QN_INT32* totalLength);

QNDDS_END_C

#endif /* QNDDS_TYPECODEKIND_H */
