#pragma once
// The one store of everything known after parsing: files and scopes, the
// symbol table, one table per kind of record, base types and interned
// sequence and string types.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "TypeInfo.h"

class TypeInfoBuilder;

struct SymbolEntry
{
    int kind = KindNone;
    InfoRecord* record = nullptr;
    std::string qualifiedName;
    std::string fileName;
};

struct FileEntry
{
    std::string fileName;
    std::vector<ModuleInfo*> scopes;
    std::set<std::string> includedFileNames;
    ModuleInfo* globalScope = nullptr;
};

SequenceInfo* sequenceCompanionOf(int kind, InfoRecord* record);
std::int64_t effectiveSequenceBound(std::int64_t bound);
std::int64_t effectiveStringBound(std::int64_t bound);
std::string modulePart(const std::string& key);

class GenerationContext
{
public:
    static GenerationContext& instance();
    // Forgets everything and registers the base types again; tests and the fuzz harness only.
    void reset();

    static std::string kindName(int kind);

    void selectFile(const std::string& name);
    std::string idlBaseName() const;
    // The base name of the IDL file that defines the named type ("::M::P" or
    // "M::P"); empty when no file does.
    std::string fileOfType(const std::string& qualifiedName) const;
    std::vector<std::string> fileNames() const;
    std::vector<std::string> currentIncludes() const;
    FileEntry* currentFile() const { return m_currentFile; }
    ModuleInfo* newScope(const std::string& qualifiedName);

    StructInfo* defineStruct(const std::string& key);
    UnionInfo* defineUnion(const std::string& key);
    EnumInfo* defineEnum(const std::string& key);
    EnumLiteralInfo* defineEnumLiteral(const std::string& key);
    TypedefInfo* defineTypedef(const std::string& key);
    InterfaceInfo* defineInterface(const std::string& key);
    FwdStructInfo* defineFwdStruct(const std::string& key);
    SequenceInfo* defineSequence(const std::string& key);
    StringInfo* defineString(const std::string& key);
    SequenceInfo* registerSequence(const std::string& name, int kind, InfoRecord* record);

    bool lookupSymbol(const std::string& key, int& kind, InfoRecord*& record) const;
    BaseTypeInfo* lookupBaseType(const std::string& name) const;
    StructInfo* lookupStruct(const std::string& key) const;
    SequenceInfo* lookupSequence(const std::string& key) const;
    StringInfo* lookupString(const std::string& key) const;

    static TypeRef resolveTypedef(TypeRef ref);
    // True when a typedef on the way from `ref` to its final type has array
    // dimensions: the type is an array.
    static bool typedefsHoldArray(TypeRef ref);
    static std::string findMarkedMember(const StructInfo* s, bool& fromBase);

    void resolveForwardReferences(TypeInfoBuilder& builder);
    void computeTypeSizes(TypeInfoBuilder& builder);

    // Shared `header` members of request and reply structs.
    const MemberInfo& requestHeaderType();
    const MemberInfo& replyHeaderType();
    // True for the records of those two headers, which the runtime defines.
    bool isRpcHeader(const InfoRecord* record) const
    {
        return record && (record == m_requestHeader || record == m_replyHeader);
    }

    // Layout pass (maximum serialized sizes).
    std::int64_t computeMaxSize(StructInfo* s, std::int64_t offset, bool asBasePart);
    std::int64_t computeKeyMaxSize(StructInfo* s, std::int64_t offset, bool asBasePart);
    std::int64_t computeUnionMaxSize(UnionInfo* u, std::int64_t offset);
    std::int64_t addTypeMaxSize(TypeRef t, std::int64_t offset);
    std::int64_t addMemberMaxSize(TypeRef t, const std::vector<std::int64_t>& dims, std::int64_t offset);
    std::int64_t addTypeKeyMaxSize(TypeRef t, std::int64_t offset);
    std::int64_t addMemberKeyMaxSize(TypeRef t, const std::vector<std::int64_t>& dims, std::int64_t offset);
    std::int64_t addSequenceMaxSize(SequenceInfo* s, std::int64_t offset);
    std::int64_t addSequenceKeyMaxSize(SequenceInfo* s, std::int64_t offset);

    const std::map<std::string, FileEntry>& files() const { return m_files; }
    const std::map<std::string, SymbolEntry>& symbols() const { return m_symbols; }
    const std::map<std::string, StructInfo*>& structs() const { return m_structs; }
    const std::map<std::string, UnionInfo*>& unions() const { return m_unions; }
    const std::map<std::string, EnumInfo*>& enums() const { return m_enums; }
    const std::map<std::string, TypedefInfo*>& typedefs() const { return m_typedefs; }
    const std::map<std::string, InterfaceInfo*>& interfaces() const { return m_interfaces; }
    const std::map<std::string, FwdStructInfo*>& fwdStructs() const { return m_fwds; }
    const std::map<std::string, SequenceInfo*>& sequences() const { return m_sequences; }
    const std::map<std::string, StringInfo*>& strings() const { return m_strings; }
    const std::map<std::string, BaseTypeInfo*>& baseTypes() const { return m_baseTypes; }

    TypeRef lastDataType;
    ModuleInfo* currentRootScope = nullptr;
    bool rpcFlag = false;
    // The file being examined as the diagnostics name it.
    std::string diagnosticFile;

private:
    GenerationContext();
    void builtinSequences();
    template <typename T>
    T* own(T* record)
    {
        m_records.emplace_back(record);
        return record;
    }
    template <typename T>
    T* defineSimple(const std::string& key, int kind, std::map<std::string, T*>& table);
    void addSymbol(const std::string& key, int kind, InfoRecord* record);
    [[noreturn]] void conflict(const std::string& key, int kind, int otherKind) const;
    std::int64_t layoutMembers(const std::vector<MemberInfo>& members, int extensibility, bool keysOnly,
                               std::int64_t offset, bool asBasePart);

    std::vector<std::unique_ptr<InfoRecord>> m_records;
    std::map<std::string, FileEntry> m_files;
    FileEntry* m_currentFile = nullptr;
    std::map<std::string, SymbolEntry> m_symbols;
    std::map<std::string, StructInfo*> m_structs;
    std::map<std::string, InterfaceInfo*> m_interfaces;
    std::map<std::string, FwdStructInfo*> m_fwds;
    std::map<std::string, TypedefInfo*> m_typedefs;
    std::map<std::string, EnumInfo*> m_enums;
    std::map<std::string, EnumLiteralInfo*> m_enumLiterals;
    std::map<std::string, UnionInfo*> m_unions;
    std::map<std::string, SequenceInfo*> m_sequences;
    std::map<std::string, StringInfo*> m_strings;
    std::map<std::string, BaseTypeInfo*> m_baseTypes;
    std::set<const StructInfo*> m_layingOut;
    std::set<const UnionInfo*> m_layingOutUnions;
    StructInfo* m_requestHeader = nullptr;
    StructInfo* m_replyHeader = nullptr;
    MemberInfo m_requestHeaderMember;
    MemberInfo m_replyHeaderMember;
};
