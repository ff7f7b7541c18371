// <T>GetTypeCode of structs, unions and typedefs.
#include "CSourceGenerator.h"
#include "CTypeNames.h"
#include "CppSourceGenerator.h"
#include "CppSourceMembers.h"
#include "CppTypeNames.h"

using cppsrc::close;
using cppsrc::failBlock;
using cppsrc::open;

namespace {

// A negative bound means unbounded: -1 gives MAX_UINT32_VALUE, 16 gives "16".
std::string boundText(std::int64_t bound) { return bound < 0 ? "MAX_UINT32_VALUE" : std::to_string(bound); }

// The generated function builds its code once and keeps it in a static, so later calls return the
// same pointer. For structs and unions the static is set before the members are added; a type that
// reaches itself through a sequence then gets the pointer already stored instead of recursing
// without end.
void prologue(CodeWriter& w, const std::string& n)
{
    w.line("DDS::TypeCode* " + n + "GetTypeCode()");
    open(w, "");
    w.line("static DDS::TypeCode* s_typeCode = NULL;").line("if (s_typeCode != NULL) return s_typeCode;");
    w.line("DDS::TypeCodeFactory &factory = DDS::TypeCodeFactory::getInstance();");
}

void locals(CodeWriter& w)
{
    w.line("DDS_Long ret = 0;").line("DDS::TypeCode* memberTc = NULL;").line("DDS::TypeCode* eleTc = NULL;");
}

// Not every function uses every local.
void epilogue(CodeWriter& w)
{
    w.line("(void)factory;").line("(void)ret;").line("(void)memberTc;").line("(void)eleTc;").line("return s_typeCode;");
    close(w);
    w.line("");
}

// The half-built code is deleted before the static is cleared, and clearing it lets the next call
// start afresh instead of returning a deleted code.
const char* const kDrop[] = {"factory.deleteTC(s_typeCode);", "s_typeCode = NULL;", "return NULL;"};

std::vector<std::string> dropWith(const std::string& message)
{
    std::vector<std::string> lines;
    if (!message.empty())
        lines.push_back("printf(\"" + message + "\");");
    lines.insert(lines.end(), std::begin(kDrop), std::end(kDrop));
    return lines;
}

}  // namespace

// The generated statements leave the result in memberTc and use eleTc as scratch. A code that
// could not be obtained leaves memberTc NULL, which callers test before use, so the ownership
// result holds only for a non-null code.
bool CppSourceGenerator::writeMemberTypeCode(CodeWriter& w, const TypeRef& type, const std::vector<std::int64_t>& dims)
{
    if (!dims.empty()) {
        const bool ownedElement = writeMemberTypeCode(w, type, {});
        w.line("eleTc = memberTc;");
        // The braces give each array its own "labels", so several array members fit into one
        // function. Dimensions [2][3] come out as labels[0] = 2, labels[1] = 3 and
        // createArrayTC(2, labels, eleTc). With a NULL element the block is skipped and memberTc
        // stays NULL.
        open(w, "if (eleTc != NULL)");
        w.line("DDS_ULong labels[" + std::to_string(dims.size()) + "];");
        for (std::size_t i = 0; i < dims.size(); ++i)
            w.line("labels[" + std::to_string(i) + "] = " + uint64ToString(static_cast<std::uint64_t>(dims[i])) + ";");
        w.line("memberTc = factory.createArrayTC(" + std::to_string(dims.size()) + ", labels, eleTc);");
        // The array holds its own copy of the element code.
        if (ownedElement)
            w.line("factory.deleteTC(eleTc);");
        close(w);
        return true;
    }
    switch (type.kind) {
    // These codes live in the static of the named type's own GetTypeCode. Deleting one here would
    // leave that static dangling, hence false.
    case KindStruct:
    case KindUnion:
    case KindEnum: w.line("memberTc = " + cppTypeName(type) + "GetTypeCode();"); return false;
    case KindFwdStruct: {
        // A forward declaration stands for the struct it resolves to.
        const StructInfo* s = recordAs<FwdStructInfo>(type)->resolved;
        w.line(s ? "memberTc = " + cppTypeName(TypeRef{KindStruct, const_cast<StructInfo*>(s)}) + "GetTypeCode();"
                 : std::string("memberTc = NULL;"));
        return false;
    }
    // The typedef's own GetTypeCode is not called; its target is written in place, so ownership
    // follows the target. A typedef of string<16> creates a new string code that the caller
    // deletes.
    case KindTypedef: {
        const TypedefInfo* td = recordAs<TypedefInfo>(type);
        return writeMemberTypeCode(w, td->target, td->dimensions);
    }
    case KindSequence: {
        const SequenceInfo* s = recordAs<SequenceInfo>(type);
        const bool ownedElement = writeMemberTypeCode(w, s->element, {});
        open(w, "if (memberTc != NULL)");
        // An owned element is kept in eleTc, since memberTc is overwritten by the sequence code
        // and the element could no longer be deleted.
        if (ownedElement) {
            w.line("eleTc = memberTc;");
            w.line("memberTc = factory.createSequenceTC(" + boundText(s->bound) + ", eleTc);");
            w.line("factory.deleteTC(eleTc);");
        } else {
            w.line("memberTc = factory.createSequenceTC(" + boundText(s->bound) + ", memberTc);");
        }
        close(w);
        return true;
    }
    case KindString:
        w.line("memberTc = factory.createStringTC(" + boundText(recordAs<StringInfo>(type)->bound) + ");");
        return true;
    case KindBaseType:
        w.line("memberTc = factory.getPrimitiveTC(" + recordAs<BaseTypeInfo>(type)->typeCodeConstant + ");");
        return false;
    default: w.line("memberTc = NULL;"); return false;
    }
}

bool CppSourceGenerator::writeGetTypeCode(const TypeRef& self)
{
    const std::string n = cppDeclaredName(self);
    const std::string qualified = cppTypeName(self);
    CodeWriter& w = m_writer;
    prologue(w, n);
    if (self.kind == KindStruct) {
        const StructInfo* s = recordAs<StructInfo>(self);
        const std::string ext = extensibilityConstant(s->extensibility);
        w.line("");
        std::string add = "addMemberToStruct";
        // A struct with a base becomes a value type that takes the base's type code, and its
        // members are added by a different call.
        if (!s->base) {
            w.line("s_typeCode = factory.createStructTC(");
            w.line("    \"" + qualified + "\",").line("    " + ext + ");");
        } else {
            add = "addMemberToValueType";
            w.line("s_typeCode = factory.createValueTypeTC(");
            w.line("    \"" + qualified + "\",").line("    DDS_MODIFIER_NONE,").line("    " + ext + ",");
            w.line("    " + cppTypeName(TypeRef{KindStruct, s->base}) + "GetTypeCode());");
        }
        w.line("if (s_typeCode == NULL)");
        failBlock(w, {"printf(\"create struct " + n + " typecode failed.\");", "return s_typeCode;"});
        locals(w);
        w.line("");
        // The index counts own members from 0, also in a derived struct; the member id is passed
        // separately.
        for (std::size_t i = 0; i < s->members.size(); ++i) {
            const MemberInfo& m = s->members[i];
            const bool owned = writeMemberTypeCode(w, m.type, m.dimensions);
            w.line("if (memberTc == NULL)");
            failBlock(w, dropWith("Get Member " + m.name + " TypeCode failed."));
            w.line("ret = s_typeCode->" + add + "(");
            ++w.level;
            w.line(std::to_string(i) + ",").line(std::to_string(m.id) + ",").line("\"" + m.name + "\",");
            w.line("memberTc,").line(m.key ? "true," : "false,").line("false);");
            w.dedent();
            // Deleting comes before the check of ret, so an owned member code is released on the
            // failure path as well.
            if (owned)
                w.line("factory.deleteTC(memberTc);");
            w.line("if (ret < 0)");
            failBlock(w, dropWith(""));
            w.line("");
        }
    } else if (self.kind == KindUnion) {
        const UnionInfo* u = recordAs<UnionInfo>(self);
        locals(w);
        // The discriminator's code has to exist before the union's can be created. If it is NULL
        // there is no union code to drop yet, so a plain return is enough.
        const bool ownedSwitch = writeMemberTypeCode(w, u->discriminator, {});
        w.line("if (memberTc == NULL)");
        failBlock(w, {"printf(\"Get union discriminator typecode failed.\");", "return NULL;"});
        w.line("");
        // Position of the default case, or the number of cases when there is none: of three cases,
        // a default in second place gives 1 and no default gives 3.
        std::size_t def = u->cases.size();
        for (std::size_t i = 0; i < u->cases.size(); ++i)
            if (u->cases[i].isDefault) {
                def = i;
                break;
            }
        w.line("s_typeCode = factory.createUnionTC(");
        w.line("    \"" + qualified + "\",").line("    memberTc,").line("    " + std::to_string(def) + ");");
        if (ownedSwitch)
            w.line("factory.deleteTC(memberTc);");
        w.line("if (s_typeCode == NULL)");
        failBlock(w, {"printf(\"Create union typecode " + n + " failed.\");", "return NULL;"});
        w.line("");
        for (std::size_t i = 0; i < u->cases.size(); ++i) {
            const UnionCaseInfo& c = u->cases[i];
            const bool owned = writeMemberTypeCode(w, c.memberType, c.memberDimensions);
            w.line("if (memberTc == NULL)");
            failBlock(w, dropWith("Get union member " + c.memberName + " failed."));
            const std::string values = c.memberName + "Values";
            std::size_t labelCount = c.labels.size();
            // A default case without labels still hands over one value, so its array has one
            // element and the count passed is 1, not 0.
            if (c.labels.empty() && c.isDefault) {
                w.line("DDS_Long " + values + "[1];").line(values + "[0] = -0x1234;");
                labelCount = 1;
            } else {
                // The array is named after the case member because all of them are declared at the
                // same level of one function. Labels are stored signed and passed through a cast
                // to DDS_ULong pointer.
                w.line("DDS_Long " + values + "[" + std::to_string(labelCount) + "];");
                std::size_t k = 0;
                for (std::int64_t l : c.labels)
                    w.line(values + "[" + std::to_string(k++) + "] = " + typeCodeLabel(l) + ";");
            }
            w.line("ret = s_typeCode->addMemberToUnion(");
            ++w.level;
            w.line(std::to_string(i) + ",").line("\"" + c.memberName + "\",").line(std::to_string(labelCount) + ",");
            w.line("(DDS_ULong *) " + values + ",").line("memberTc);");
            if (owned)
                w.line("factory.deleteTC(memberTc);");
            w.dedent();
            w.line("if (ret < 0)");
            failBlock(w, dropWith("add union member " + c.memberName + " failed."));
            w.line("");
        }
    } else {
        const TypedefInfo* td = recordAs<TypedefInfo>(self);
        locals(w);
        // The ownership result is dropped on purpose of the assignment below: a new array,
        // sequence or string code is kept in the static, while for a struct, union or enum the
        // static holds the very pointer that type's own function returns. A NULL result stays
        // uncached, so the next call tries again.
        writeMemberTypeCode(w, td->target, td->dimensions);
        w.line("s_typeCode = memberTc;");
    }
    epilogue(w);
    return true;
}
