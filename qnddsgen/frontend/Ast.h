#pragma once
// Syntax tree of one IDL file, read by visitors only. Every node keeps the
// line and 1-based column of its first token for the diagnostics.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

class AstVisitor;

struct SourceLoc
{
    int line = 0;
    int column = 0;
};

enum AnnotationKind : int {
    AnnExtensibility = 0,
    AnnKey = 1,
    AnnOption = 2,
    AnnNested = 3,
    AnnShared = 4,
    AnnSpare = 5,
    AnnBitBound = 6,
    AnnId = 7,
    AnnBitWidth = 8,
    AnnService = 9,
    AnnRpcRequestType = 10,
    AnnRpcReplyType = 11,
    AnnRequestTopic = 12,
    AnnReplyTopic = 13,
};

std::string int64ToString(std::int64_t value);

struct AstAnnotation
{
    explicit AstAnnotation(int k) : kind(k) {}
    AstAnnotation(int k, std::string n, std::string v) : kind(k), name(std::move(n)), value(std::move(v)) {}
    AstAnnotation(int k, std::string n, std::int64_t v) : kind(k), name(std::move(n)), value(int64ToString(v)) {}
    AstAnnotation(int k, int num) : kind(k), number(num) {}

    int kind;
    std::string name;
    std::string value;
    int number = -1;
    // The full written value of @ID and @BitWidth, for range checks before narrowing.
    std::int64_t fullValue = 0;
    SourceLoc loc;
};

using AnnotationList = std::vector<std::unique_ptr<AstAnnotation>>;

class AstDefinition
{
public:
    virtual ~AstDefinition() = default;
    virtual bool accept(AstVisitor& v) = 0;

    AnnotationList annotations;
    SourceLoc loc;
};

class AstTypeDefinition : public AstDefinition
{
public:
    std::string name;
};

struct AstEnumerator
{
    std::string name;
    // Every 64-bit value can be written, so "none written" is a flag of its own.
    bool hasValue = false;
    std::int64_t value = 0;
    SourceLoc loc;
};

class AstEnum : public AstTypeDefinition
{
public:
    bool accept(AstVisitor& v) override;
    std::vector<AstEnumerator> enumerators;
    bool generated = false;
};

class AstFwdStruct : public AstTypeDefinition
{
public:
    bool accept(AstVisitor& v) override;
};

class AstTypeSpec
{
public:
    explicit AstTypeSpec(std::string n = std::string()) : name(std::move(n)) {}
    virtual ~AstTypeSpec() = default;
    virtual bool accept(AstVisitor& v) = 0;
    std::string name;
    SourceLoc loc;
};

class AstBaseType : public AstTypeSpec
{
public:
    explicit AstBaseType(std::string n) : AstTypeSpec(std::move(n)) {}
    bool accept(AstVisitor& v) override;
};

class AstScopedName : public AstTypeSpec
{
public:
    explicit AstScopedName(std::string n) : AstTypeSpec(std::move(n)) {}
    bool accept(AstVisitor& v) override;
};

class AstSequenceType : public AstTypeSpec
{
public:
    AstSequenceType(std::unique_ptr<AstTypeSpec> e, std::int64_t b) : element(std::move(e)), bound(b) {}
    bool accept(AstVisitor& v) override;
    std::unique_ptr<AstTypeSpec> element;
    std::int64_t bound;
};

class AstStringType : public AstTypeSpec
{
public:
    AstStringType(std::int64_t b, bool w) : wide(w), bound(b) {}
    bool accept(AstVisitor& v) override;
    bool wide;
    std::int64_t bound;
};

class AstDeclarator
{
public:
    explicit AstDeclarator(std::string n) : name(std::move(n)) {}
    virtual ~AstDeclarator() = default;
    virtual bool accept(AstVisitor& v) = 0;
    std::string name;
    SourceLoc loc;
};

class AstSimpleDeclarator : public AstDeclarator
{
public:
    explicit AstSimpleDeclarator(std::string n) : AstDeclarator(std::move(n)) {}
    bool accept(AstVisitor& v) override;
};

class AstArrayDeclarator : public AstDeclarator
{
public:
    explicit AstArrayDeclarator(std::string n) : AstDeclarator(std::move(n)) {}
    bool accept(AstVisitor& v) override;
    std::vector<std::int64_t> dimensions;
};

class AstVariableDefinition : public AstDefinition
{
public:
    bool accept(AstVisitor& v) override;
    std::unique_ptr<AstTypeSpec> type;
    std::unique_ptr<AstDeclarator> declarator;
};

struct AstParameterDirection
{
    AstParameterDirection(int k, std::string t) : kind(k), text(std::move(t)) {}
    int kind;
    std::string text;
};

class AstStructMember : public AstVariableDefinition
{
public:
    bool accept(AstVisitor& v) override;
    std::unique_ptr<AstParameterDirection> direction;
};

class AstInterfaceOperation : public AstVariableDefinition
{
public:
    bool accept(AstVisitor& v) override;
    std::vector<std::unique_ptr<AstStructMember>> parameters;
};

class AstStruct : public AstTypeDefinition
{
public:
    bool accept(AstVisitor& v) override;
    std::vector<std::unique_ptr<AstStructMember>> members;
    std::string baseName;
    bool replyStruct = false;
    bool placeholderMember = false;
};

class AstTypedef : public AstTypeDefinition
{
public:
    bool accept(AstVisitor& v) override;
    std::unique_ptr<AstVariableDefinition> definition;
};

struct AstUnionCase
{
    std::vector<std::int64_t> numericLabels;
    // The numeric labels written from 2^63 to 2^64-1, as their bit patterns.
    std::set<std::int64_t> wideLabels;
    std::vector<std::string> namedLabels;
    std::unique_ptr<AstVariableDefinition> member;
    SourceLoc loc;
};

class AstUnion : public AstTypeDefinition
{
public:
    bool accept(AstVisitor& v) override;
    std::unique_ptr<AstTypeSpec> discriminator;
    std::vector<std::unique_ptr<AstUnionCase>> cases;
    bool resultUnion = false;
};

class AstInterfaceMember
{
public:
    bool accept(AstVisitor& v);
    std::unique_ptr<AstStructMember> attribute;
    std::unique_ptr<AstInterfaceOperation> operation;
    SourceLoc loc;
};

class AstInterface : public AstTypeDefinition
{
public:
    bool accept(AstVisitor& v) override;
    std::vector<std::unique_ptr<AstScopedName>> bases;
    std::vector<std::unique_ptr<AstInterfaceMember>> members;
};

class AstModule
{
public:
    bool accept(AstVisitor& v);
    std::string name;
    std::vector<std::unique_ptr<AstModule>> children;
    std::vector<std::unique_ptr<AstDefinition>> definitions;
    SourceLoc loc;
};

class AstRoot
{
public:
    bool accept(AstVisitor& v);
    std::string fileKey;
    std::vector<std::string> includes;
    std::vector<SourceLoc> includeLocs;
    std::vector<std::unique_ptr<AstModule>> items;
    std::vector<AstRoot*> includedRoots;
    bool checked = false;
    // Path of the file as opened, for the diagnostics of later passes.
    std::string path;
};

class AstVisitor
{
public:
    virtual bool visitArrayDeclarator(AstArrayDeclarator* node) = 0;
    virtual bool visitSimpleDeclarator(AstSimpleDeclarator* node) = 0;
    virtual bool visitStringType(AstStringType* node) = 0;
    virtual bool visitSequenceType(AstSequenceType* node) = 0;
    virtual bool visitScopedName(AstScopedName* node) = 0;
    virtual bool visitBaseType(AstBaseType* node) = 0;
    virtual bool visitUnion(AstUnion* node) = 0;
    virtual bool visitEnum(AstEnum* node) = 0;
    virtual bool visitTypedef(AstTypedef* node) = 0;
    virtual bool visitInterface(AstInterface* node) = 0;
    virtual bool visitStruct(AstStruct* node) = 0;
    virtual bool visitFwdStruct(AstFwdStruct* node) = 0;
    virtual bool visitInterfaceMember(AstInterfaceMember* node) = 0;
    virtual bool visitStructMember(AstStructMember* node) = 0;
    virtual bool visitInterfaceOperation(AstInterfaceOperation* node) = 0;
    virtual bool visitVariableDefinition(AstVariableDefinition* node) = 0;
    virtual bool visitModule(AstModule* node) = 0;
    virtual bool visitRoot(AstRoot* node) = 0;
    virtual ~AstVisitor() = default;
};
