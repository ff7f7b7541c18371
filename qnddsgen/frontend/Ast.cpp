#include "Ast.h"

std::string int64ToString(std::int64_t value)
{
    return std::to_string(static_cast<long long>(value));
}

bool AstEnum::accept(AstVisitor& v) { return v.visitEnum(this); }
bool AstFwdStruct::accept(AstVisitor& v) { return v.visitFwdStruct(this); }
bool AstBaseType::accept(AstVisitor& v) { return v.visitBaseType(this); }
bool AstScopedName::accept(AstVisitor& v) { return v.visitScopedName(this); }
bool AstSequenceType::accept(AstVisitor& v) { return v.visitSequenceType(this); }
bool AstStringType::accept(AstVisitor& v) { return v.visitStringType(this); }
bool AstSimpleDeclarator::accept(AstVisitor& v) { return v.visitSimpleDeclarator(this); }
bool AstArrayDeclarator::accept(AstVisitor& v) { return v.visitArrayDeclarator(this); }
bool AstVariableDefinition::accept(AstVisitor& v) { return v.visitVariableDefinition(this); }
bool AstStructMember::accept(AstVisitor& v) { return v.visitStructMember(this); }
bool AstInterfaceOperation::accept(AstVisitor& v) { return v.visitInterfaceOperation(this); }
bool AstStruct::accept(AstVisitor& v) { return v.visitStruct(this); }
bool AstTypedef::accept(AstVisitor& v) { return v.visitTypedef(this); }
bool AstUnion::accept(AstVisitor& v) { return v.visitUnion(this); }
bool AstInterfaceMember::accept(AstVisitor& v) { return v.visitInterfaceMember(this); }
bool AstInterface::accept(AstVisitor& v) { return v.visitInterface(this); }
bool AstModule::accept(AstVisitor& v) { return v.visitModule(this); }
bool AstRoot::accept(AstVisitor& v) { return v.visitRoot(this); }
