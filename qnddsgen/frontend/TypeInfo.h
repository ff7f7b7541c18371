/*
 * Defines the records for modules, structs, unions, enums, typedefs, sequences, strings, base
 * types and interfaces, which together form a graph. Records refer to each other through TypeRef,
 * a kind tag beside an untyped record pointer, and recordAs turns that pointer back into the
 * concrete struct. The links are plain pointers that own nothing, so they are good only while the
 * owner of the records lives. Many fields start at a marker such as -1 or null, and readers must
 * tell it from a real value.
 */
#pragma once
// Type information records: what the checking pass learns of every named IDL
// entity and what every generator reads. The generation context owns them all.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Ast.h"

// The kind is what tells a reader which record struct a TypeRef points to, so a new kind needs
// handling wherever kinds are told apart.
enum SymbolKind : int {
    KindNone = 0,
    KindFwdStruct = 1,
    KindStruct = 2,
    KindInterface = 3,
    KindTypedef = 4,
    KindEnum = 5,
    KindEnumLiteral = 6,
    KindUnion = 7,
    KindModule = 8,
    KindSequence = 9,
    KindString = 10,
    KindBaseType = 11,
};

enum Extensibility : int { ExtExtensible = 0, ExtFinal = 1, ExtMutable = 2 };

// The virtual destructor lets an owner delete any record through a base pointer.
struct InfoRecord
{
    virtual ~InfoRecord() = default;
    // Where the entity was written, for diagnostics.
    std::string sourcePath;
    SourceLoc loc;
    // Answers of Nesting.h, worked out once per record (-1: not yet).
    mutable signed char holdsSamplesMemo = -1;
    // Mutable, so that an answer can be stored in a const record. A stored answer does not follow
    // later changes to the record, and a copy of the record takes it along.
    mutable signed char recursiveMemo = -1;
};

struct TypeRef
{
    int kind = KindNone;
    InfoRecord* record = nullptr;
    // Compares the record's identity, not its content: two separate records with equal fields
    // count as different types.
    bool operator==(const TypeRef& o) const { return kind == o.kind && record == o.record; }
    bool operator!=(const TypeRef& o) const { return !(*this == o); }
};

struct SequenceInfo;
struct StructInfo;

struct ModuleInfo : InfoRecord
{
    ModuleInfo* parent = nullptr;
    std::string name;
    std::string qualifiedName;
    std::vector<TypeRef> definitions;
    std::set<std::string> forwardDeclarations;
};

struct MemberInfo : InfoRecord
{
    TypeRef type;
    std::string name;
    std::vector<std::int64_t> dimensions;
    // The -1 start lies outside the ids counted from 0, so a member without an id can be told from
    // member 0.
    std::int64_t id = -1;
    bool explicitId = false;
    bool shared = false;
    bool spare = false;
    bool longParameterHeader = false;
    bool key = false;
    bool baseType = false;
    int direction = 0;  // 0 in, 1 inout, 2 out
    // -1 stands apart from a width of 0, so test the sign and not for zero.
    int bitWidth = -1;
};

struct StructInfo : InfoRecord
{
    ModuleInfo* scope = nullptr;
    StructInfo* base = nullptr;
    std::string name;
    std::string qualifiedName;
    std::string fileName;
    // Held by value: growing the vector or copying the struct puts the members at new addresses.
    // Pointers into it, such as those idTable can carry, must be taken when the list is complete
    // and not be carried over to a copy.
    std::vector<MemberInfo> members;
    // Sorted by id with one member for each, so walking it gives id order while `members` keeps
    // the order of insertion.
    std::map<std::int64_t, const MemberInfo*> idTable;
    std::int64_t lowestId = 0;
    std::int64_t highestId = 0;
    int extensibility = ExtExtensible;
    bool hasKey = false;
    bool nested = false;
    bool rpcRequestType = false;
    bool rpcReplyType = false;
    std::int64_t maxSerializedSize = 0;
    std::int64_t maxSerializedKeySize = 0;
    std::int64_t nextAutoId = 0;
    bool fixedHeaderWithTail = true;
    bool replyStruct = false;
    bool placeholder = false;
    SequenceInfo* sequence = nullptr;
};

struct UnionCaseInfo : InfoRecord
{
    // One branch can carry several labels: "case 1: case 2:" fits in a single record as {1, 2}.
    // The set drops repeats within a branch only; a label used by two branches shows up only when
    // their sets are compared.
    std::set<std::int64_t> labels;
    // Kept apart from the labels, so a branch can be the default and still have labels of its own.
    bool isDefault = false;
    TypeRef memberType;
    std::string memberName;
    std::vector<std::int64_t> memberDimensions;
    bool longParameterHeader = false;
};

struct UnionInfo : InfoRecord
{
    ModuleInfo* scope = nullptr;
    std::string name;
    std::string qualifiedName;
    TypeRef discriminator;
    std::vector<UnionCaseInfo> cases;
    int extensibility = ExtExtensible;
    SequenceInfo* sequence = nullptr;
    std::int64_t maxSerializedSize = 0;
    bool resultUnion = false;
    bool nested = false;
};

struct EnumLiteralInfo : InfoRecord
{
    std::string name;
    std::string qualifiedName;
    std::int64_t value = 0;
};

struct EnumInfo : InfoRecord
{
    ModuleInfo* scope = nullptr;
    std::string name;
    std::string qualifiedName;
    // Pointers, unlike the members of a struct: growing this list leaves the literal records where
    // they are.
    std::vector<EnumLiteralInfo*> literals;
    int extensibility = ExtExtensible;
    // The two defaults agree, 32 bits being 4 bytes, but nothing here ties them together: code
    // that changes bitBound must set size as well.
    int bitBound = 32;
    int size = 4;
    SequenceInfo* sequence = nullptr;
    bool generated = false;
};

struct TypedefInfo : InfoRecord
{
    ModuleInfo* scope = nullptr;
    // Can itself name a typedef, so reaching the underlying type means following targets until the
    // kind is another one, minding the dimensions of each step.
    TypeRef target;
    std::string name;
    std::string qualifiedName;
    std::vector<std::int64_t> dimensions;
    SequenceInfo* sequence = nullptr;
};

struct SequenceInfo : InfoRecord
{
    std::string name;
    std::string key;
    TypeRef element;
    // -1 means that no bound has been set; compare against it before using the value as a length.
    std::int64_t bound = -1;
};

struct StringInfo : InfoRecord
{
    std::string name;
    std::string key;
    bool wide = false;
    SequenceInfo* sequence = nullptr;
    std::int64_t bound = -1;
};

struct BaseTypeInfo : InfoRecord
{
    // The only constructor besides copy and move, so a base type cannot exist without its code and
    // size.
    BaseTypeInfo(std::string n, int c, std::string tc, int s)
        : name(std::move(n)), code(c), typeCodeConstant(std::move(tc)), size(s)
    {
    }
    std::string name;
    int code;
    std::string typeCodeConstant;
    int size;
    SequenceInfo* sequence = nullptr;
};

struct FwdStructInfo : InfoRecord
{
    ModuleInfo* scope = nullptr;
    std::string name;
    std::string key;
    bool usedByShared = false;
    // Null until linked to the full definition; test it before following.
    StructInfo* resolved = nullptr;
};

struct OperationSignature
{
    TypeRef result;
    std::string name;
    std::vector<MemberInfo> parameters;
    bool resultShared = false;
    std::vector<std::int64_t> resultDimensions;
};

// Both halves always exist, but isAttribute says which one carries meaning; the other just holds
// its defaults.
struct InterfaceMemberInfo
{
    MemberInfo attribute;
    OperationSignature operation;
    bool isAttribute = false;
};

struct InterfaceInfo : InfoRecord
{
    ModuleInfo* scope = nullptr;
    std::vector<InterfaceInfo*> bases;
    std::string name;
    std::string qualifiedName;
    std::string fileName;
    std::vector<InterfaceMemberInfo> members;
    bool service = false;
    std::string requestTopic;
    std::string replyTopic;
};

// An unchecked cast: the caller must have matched T to r.kind first, for example KindStruct with
// StructInfo, as a wrong T is undefined behaviour and not a null result. A null record stays null.
template <typename T>
T* recordAs(const TypeRef& r)
{
    return static_cast<T*>(r.record);
}
