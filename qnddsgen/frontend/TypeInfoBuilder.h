#pragma once
// The checking pass: walks the syntax trees of all files, defines every named
// entity in the generation context, checks it and fills its record; lowers
// interfaces into request and reply types that it then visits like written ones.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Ast.h"
#include "GenerationContext.h"
#include "TypeInfo.h"

std::string qualifyName(const ModuleInfo* scope, const std::string& name);
int extensibilityCode(const std::string& text);
int directionCode(const std::string& text);

class TypeInfoBuilder : public AstVisitor
{
public:
    // Structs, unions and typedef chains nest by value at most this deep.
    static constexpr int kMaxTypeNesting = 64;

    TypeInfoBuilder();

    bool visitArrayDeclarator(AstArrayDeclarator* node) override;
    bool visitSimpleDeclarator(AstSimpleDeclarator* node) override;
    bool visitStringType(AstStringType* node) override;
    bool visitSequenceType(AstSequenceType* node) override;
    bool visitScopedName(AstScopedName* node) override;
    bool visitBaseType(AstBaseType* node) override;
    bool visitUnion(AstUnion* node) override;
    bool visitEnum(AstEnum* node) override;
    bool visitTypedef(AstTypedef* node) override;
    bool visitInterface(AstInterface* node) override;
    bool visitStruct(AstStruct* node) override;
    bool visitFwdStruct(AstFwdStruct* node) override;
    bool visitInterfaceMember(AstInterfaceMember* node) override;
    bool visitStructMember(AstStructMember* node) override;
    bool visitInterfaceOperation(AstInterfaceOperation* node) override;
    bool visitVariableDefinition(AstVariableDefinition* node) override;
    bool visitModule(AstModule* node) override;
    bool visitRoot(AstRoot* node) override;

    TypeRef lookupType(const ModuleInfo* scope, const std::string& name) const;

    bool servicesLowered() const { return m_servicesLowered; }
    bool rpcTypesUsed() const { return m_rpcTypesUsed; }
    const std::string& diagnosticFile() const { return m_diagFile; }
    std::string currentScopeName() const { return m_scope ? m_scope->qualifiedName : std::string(); }

private:
    bool visitDefinitions(AstModule* module);
    void addRpcSupportTypedefs(AstModule* module);
    void lowerInterface(InterfaceInfo* info, AstModule* module, const SourceLoc& loc);
    void assignMemberIds(StructInfo* s, bool& ok);
    bool checkMemberIdFree(StructInfo* s, std::int64_t id, bool checkBases, bool report, const MemberInfo& m);
    void updateIdRange(StructInfo* s);
    bool lookupSymbolOrForward(const std::string& key, TypeRef& out) const;
    void place(const SourceLoc& loc) { m_loc = loc; }
    template <typename T>
    void stamp(T* record, const SourceLoc& loc)
    {
        record->sourcePath = m_path;
        record->loc = loc;
    }
    std::string mod() const { return currentScopeName(); }
    int nestingOf(const TypeRef& t, const InfoRecord* self, bool& cycle) const;
    void checkNesting(InfoRecord* record, int depth, const std::string& name);
    void checkCount(std::int64_t count, const std::string& name);
    std::int64_t elementCount(const TypeRef& t, const std::vector<std::int64_t>& dims) const;
    void refuseMisplaced(const TypeRef& t, const std::string& typeName, const std::string& combination,
                         const std::string& member, bool refuseForward);
    // A name the chosen target language reserves, refused at `loc`.
    void refuseReserved(const std::string& name, const SourceLoc& loc);
    // A type or module name the chosen target's code uses for a type of its own.
    void refuseTargetName(const std::string& name, const SourceLoc& loc);
    // A member (or union case) name the target's class of `owner` cannot take.
    void refuseTargetMember(const std::string& name, const std::string& owner, bool unionCase, const SourceLoc& loc);
    // A member of `self` that is a sequence of `self`, where the target
    // declares the sequence type after the type and cannot compile it.
    void refuseSelfSequence(const TypeRef& t, const InfoRecord* self, const std::string& member);
    // Union labels the discriminator type cannot hold; `wide` holds the labels
    // written from 2^63 to 2^64-1 (as bit patterns).
    void checkLabelRange(const UnionInfo* u, const UnionCaseInfo& c, const std::set<std::int64_t>& wide,
                         const std::string& unionName);

    GenerationContext& m_ctx;
    ModuleInfo* m_scope = nullptr;
    StructInfo* m_struct = nullptr;
    InterfaceInfo* m_interface = nullptr;
    InterfaceInfo* m_lastInterface = nullptr;
    TypeRef m_lastType;
    std::string m_lastTypeName;
    std::string m_lastDeclName;
    std::vector<std::int64_t> m_lastDims;
    MemberInfo m_scratchMember;
    OperationSignature m_scratchOp;
    std::string m_fileName;
    std::string m_path;
    std::string m_diagFile;
    bool m_servicesLowered = false;
    bool m_rpcTypesUsed = false;
    SourceLoc m_loc;
    std::map<const InfoRecord*, int> m_nesting;
};
