// <T>GetTypeCode of structs, unions and typedefs.
#include "CSourceGenerator.h"
#include "CTypeNames.h"

#include <set>

namespace {

// Writes a braced block one level deeper. The caller writes the "if" line directly before it, so
// nothing may come between the two.
void failBlock(CodeWriter& w, const std::vector<std::string>& lines)
{
    w.line("{");
    ++w.level;
    for (auto& l : lines)
        w.line(l);
    w.dedent();
    w.line("}");
}

// Generated C text, not code run here. Both lines work only inside a function that declares
// s_typeCode and memberTc under exactly these names.
const char* kDeleteTc = "TypeCodeFactoryDeleteTC(TypeCodeFactoryGetInstance(), s_typeCode);";
const char* kDeleteMemberTc = "TypeCodeFactoryDeleteTC(TypeCodeFactoryGetInstance(), memberTc);";

// Picks the members whose code is deleted once it has been added to the parent. A struct or union
// code is the static one cached by that type's own GetTypeCode; deleting it would leave the cache
// pointing at freed memory.
bool createdCode(const TypeRef& t, const std::vector<std::int64_t>& dims)
{
    return t.kind == KindString || t.kind == KindSequence || !dims.empty();
}

}  // namespace

// Declares the scratch arrays that the code from emitMemberTypeCode fills, so it has to walk
// typedefs, sequences and dimensions along the same path. There is one array per number of
// dimensions: members a[2][3] and b[4][5] share labels2[2], which works because it is refilled
// right before each use. The set must be fresh for each generated function and shared by all
// members in it.
void CSourceGenerator::emitLabelArrays(CodeWriter& w, const TypeRef& type, const std::vector<std::int64_t>& dims,
                                       std::set<std::size_t>& declared)
{
    if (dims.empty()) {
        // A typedef can bring dimensions of its own. With M defined as long[3][4], a member "M
        // m[2]" needs labels2 for the typedef and labels1 for the member.
        if (type.kind == KindTypedef) {
            auto* td = recordAs<TypedefInfo>(type);
            emitLabelArrays(w, td->target, td->dimensions, declared);
        } else if (type.kind == KindSequence) {
            emitLabelArrays(w, recordAs<SequenceInfo>(type)->element, {}, declared);
        }
        return;
    }
    emitLabelArrays(w, type, {}, declared);
    // insert().second is true only the first time a size is seen, which prevents a second
    // declaration of the same C variable.
    if (declared.insert(dims.size()).second) {
        const std::string n = std::to_string(dims.size());
        w.line("DDS_ULong labels" + n + "[" + n + "];");
    }
}

// Writes C statements that leave the type code in memberTc, with NULL meaning failure. Nested
// types recurse from the inside out: the inner call leaves its result in memberTc and the outer
// step wraps it. The surrounding function must declare memberTc, eleTc and the label arrays, and
// must test memberTc afterwards.
void CSourceGenerator::emitMemberTypeCode(CodeWriter& w, const TypeRef& type, const std::vector<std::int64_t>& dims)
{
    if (!dims.empty()) {
        // The element code is produced first, with no dimensions, then moved to eleTc. If it is
        // NULL the block is skipped and memberTc stays NULL, so the caller's test still catches
        // the failure.
        emitMemberTypeCode(w, type, {});
        const std::string n = std::to_string(dims.size());
        w.line("eleTc = memberTc;").line("if (eleTc != NULL)").line("{");
        ++w.level;
        // All dimensions go into a single array code: for [2][3] this writes labels2[0] = 2 and
        // labels2[1] = 3.
        for (std::size_t j = 0; j < dims.size(); ++j)
            w.line("labels" + n + "[" + std::to_string(j) + "] = " +
                   std::to_string(static_cast<unsigned long long>(dims[j])) + ";");
        w.line("memberTc = TypeCodeFactoryCreateArrayTC(TypeCodeFactoryGetInstance()," + n + ", labels" + n +
               ", eleTc);");
        // A string or sequence code was created just for this element, so it is released once the
        // array code has been requested.
        if (type.kind == KindString || type.kind == KindSequence)
            w.line("TypeCodeFactoryDeleteTC(TypeCodeFactoryGetInstance(), eleTc);");
        w.dedent();
        w.line("}");
        return;
    }
    switch (type.kind) {
    case KindStruct:
    case KindEnum:
    case KindUnion: w.line("memberTc = " + cTypeName(type) + "GetTypeCode();"); break;
    case KindFwdStruct: {
        // A forward declaration stands for the struct it resolves to.
        StructInfo* s = recordAs<FwdStructInfo>(type)->resolved;
        // An unresolved declaration does not stop the generator. The generated function gets NULL
        // and takes its failure branch at run time.
        if (s)
            w.line("memberTc = " + cTypeName(TypeRef{KindStruct, s}) + "GetTypeCode();");
        else
            w.line("memberTc = NULL;");
        break;
    }
    case KindBaseType:
        w.line("memberTc = TypeCodeFactoryGetPrimitiveTC(TypeCodeFactoryGetInstance(), " +
               recordAs<BaseTypeInfo>(type)->typeCodeConstant + ");");
        break;
    case KindString: {
        // A negative bound is written as MAX_UINT32_VALUE, a bound of 16 as 16.
        std::int64_t b = recordAs<StringInfo>(type)->bound;
        w.line("memberTc = TypeCodeFactoryCreateStringTC(TypeCodeFactoryGetInstance()," +
               (b < 0 ? std::string("MAX_UINT32_VALUE") : std::to_string(b)) + ");");
        break;
    }
    case KindSequence: {
        auto* s = recordAs<SequenceInfo>(type);
        // The element code must be in memberTc before the create call, which reads it as an
        // argument and then overwrites the variable with the sequence code. A bound of 0 or less
        // is written as MAX_UINT32_VALUE.
        emitMemberTypeCode(w, s->element, {});
        w.line("if (memberTc != NULL)").line("{");
        ++w.level;
        w.line("memberTc = TypeCodeFactoryCreateSequenceTC(TypeCodeFactoryGetInstance()," +
               (s->bound > 0 ? std::to_string(s->bound) : std::string("MAX_UINT32_VALUE")) + ", memberTc);");
        w.dedent();
        w.line("}");
        break;
    }
    case KindTypedef: {
        auto* td = recordAs<TypedefInfo>(type);
        // The typedef is expanded in place and its own GetTypeCode is not called: a member of a
        // typedef for long[3] produces the same lines as a plain long[3].
        emitMemberTypeCode(w, td->target, td->dimensions);
        break;
    }
    default: break;
    }
}

// The generated function builds the code on its first call and keeps it in a static variable for
// later ones. Every failure after creation deletes the half-built code and resets the variable to
// NULL, so the next call starts again instead of returning a freed pointer.
void CSourceGenerator::emitStructGetTypeCode(StructInfo* s)
{
    const std::string t = cTypeName(TypeRef{KindStruct, s});
    CodeWriter& w = m_writer;
    w.line("TypeCode* " + t + "GetTypeCode()").line("{");
    ++w.level;
    std::set<std::size_t> declared;
    for (const MemberInfo& m : s->members)
        emitLabelArrays(w, m.type, m.dimensions, declared);
    w.line("DDS_Long ret = 0;").line("TypeCode* memberTc = NULL;").line("TypeCode* eleTc = NULL;");
    w.line("static TypeCode* s_typeCode = NULL;").line("if (s_typeCode != NULL) return s_typeCode;").line("");
    const std::string ext = extensibilityConstant(s->extensibility);
    std::string add = "TypeCodeAddMemberToStruct";
    if (!s->base) {
        w.line("s_typeCode = TypeCodeFactoryCreateStructTC(TypeCodeFactoryGetInstance(),");
        ++w.level;
        w.line("\"" + t + "\",").line(ext + ");");
    } else {
        // A struct with a base is created as a value type, whose create call also takes the base's
        // type code. The add function has to change along with the create function.
        add = "TypeCodeAddMemberToValueType";
        w.line("s_typeCode = TypeCodeFactoryCreateValueTypeTC(TypeCodeFactoryGetInstance(),");
        ++w.level;
        w.line("\"" + t + "\",").line("DDS_MODIFIER_NONE,").line(ext + ",");
        w.line(cTypeName(TypeRef{KindStruct, s->base}) + "GetTypeCode());");
    }
    w.dedent();
    w.line("if (s_typeCode == NULL)");
    failBlock(w, {"printf(\"create struct " + t + " typecode failed.\");", "return s_typeCode;"});
    // s_typeCode is already set when members are read, so a member type that leads back to this
    // struct receives the code under construction instead of recursing without end.
    for (std::size_t i = 0; i < s->members.size(); ++i) {
        const MemberInfo& m = s->members[i];
        emitMemberTypeCode(w, m.type, m.dimensions);
        w.line("if (memberTc == NULL)");
        failBlock(w, {"printf(\"Get Member " + m.name + " TypeCode failed.\");", kDeleteTc, "s_typeCode = NULL;",
                      "return NULL;"});
        w.line("ret = " + add + "(");
        ++w.level;
        // Position and member id are separate arguments: a second member with id 10 is passed as 1
        // and 10.
        w.line("s_typeCode,").line(std::to_string(i) + ",").line(std::to_string(m.id) + ",");
        w.line("\"" + m.name + "\",").line("memberTc,").line(m.key ? "true," : "false,").line("false);");
        w.dedent();
        // The member code is released before ret is tested, so both the success and the failure
        // path free it.
        if (createdCode(m.type, m.dimensions))
            w.line(kDeleteMemberTc);
        w.line("if (ret < 0)");
        failBlock(w, {kDeleteTc, "s_typeCode = NULL;", "return NULL;"});
        w.line("");
    }
    // Locals that a member-less struct or one without arrays leaves unused.
    w.line("(void)ret;").line("(void)memberTc;").line("(void)eleTc;");
    w.line("return s_typeCode;");
    w.dedent();
    w.line("}").line("");
}

// Works like the struct version, but creation also needs the discriminator's code and the index of
// the default case, and each case passes an array of label values.
void CSourceGenerator::emitUnionGetTypeCode(UnionInfo* u)
{
    const std::string t = cTypeName(TypeRef{KindUnion, u});
    CodeWriter& w = m_writer;
    w.line("TypeCode* " + t + "GetTypeCode()").line("{");
    ++w.level;
    std::set<std::size_t> declared;
    for (const UnionCaseInfo& c : u->cases) {
        emitLabelArrays(w, c.memberType, c.memberDimensions, declared);
        // The array length is the label count, but at least 1, because C has no zero-length arrays
        // and a case without labels still stores one value.
        std::size_t n = c.labels.empty() && c.isDefault ? 1 : c.labels.size();
        w.line("DDS_Long " + c.memberName + "Values[" + std::to_string(n == 0 ? 1 : n) + "];");
    }
    w.line("static TypeCode* s_typeCode = NULL;").line("TypeCode* memberTc = NULL;").line("TypeCode* eleTc = NULL;");
    w.line("DDS_Long ret = 0;").line("if(s_typeCode != NULL) return s_typeCode;");
    // The discriminator's code sits in memberTc only until the create call below; the cases then
    // reuse the variable, so this order must stay.
    emitMemberTypeCode(w, u->discriminator, {});
    w.line("if (memberTc == NULL)");
    failBlock(w, {"printf(\"Get union discriminator typecode failed.\");", "return NULL;"});
    w.line("");
    // Without a default case the index stays at the number of cases: with three cases it is 3, one
    // past the last valid index.
    std::size_t def = u->cases.size();
    for (std::size_t i = 0; i < u->cases.size(); ++i)
        if (u->cases[i].isDefault) {
            def = i;
            break;
        }
    // The label of a default case without labels: a value no case uses, so no two cases share one.
    std::set<std::int64_t> used;
    for (const UnionCaseInfo& c : u->cases)
        used.insert(c.labels.begin(), c.labels.end());
    // Counts down from -4660 until it finds a free value: if a case already uses -4660, the
    // placeholder becomes -4661. Labels of all cases have to be collected before this search.
    std::int64_t placeholder = -0x1234;
    while (used.count(placeholder))
        --placeholder;
    w.line("s_typeCode = TypeCodeFactoryCreateUnionTC(TypeCodeFactoryGetInstance(),");
    ++w.level;
    w.line("\"" + t + "\",").line("memberTc,").line(std::to_string(def) + ");");
    w.dedent();
    w.line("if (s_typeCode == NULL)");
    failBlock(w, {"printf(\"Create union typecode " + t + " failed.\");", "return NULL;"});
    w.line("");
    for (std::size_t i = 0; i < u->cases.size(); ++i) {
        const UnionCaseInfo& c = u->cases[i];
        emitMemberTypeCode(w, c.memberType, c.memberDimensions);
        w.line("if (memberTc == NULL)");
        failBlock(w, {"printf(\"Get union member " + c.memberName + " failed.\");", kDeleteTc, "s_typeCode = NULL;",
                      "return NULL;"});
        // k ends as the number of values written and is passed as the label count: two labels fill
        // [0] and [1] and give 2. The branch for no labels writes [0] and sets k to 1 itself.
        std::size_t k = 0;
        for (auto l : c.labels)
            w.line(c.memberName + "Values[" + std::to_string(k++) + "] = " + typeCodeLabel(l) + ";");
        if (c.labels.empty()) {
            w.line(c.memberName + "Values[0] = " +
                   (placeholder == -0x1234 ? std::string("-0x1234") : std::to_string(placeholder)) + ";");
            k = 1;
        }
        w.line("ret = TypeCodeAddMemberToUnion(");
        ++w.level;
        w.line("s_typeCode,").line(std::to_string(i) + ",").line("\"" + c.memberName + "\",");
        // The array is DDS_Long so that it can hold negative labels; the cast only adapts the
        // pointer to the parameter type.
        w.line(std::to_string(k) + ",").line("(DDS_ULong *) " + c.memberName + "Values,").line("memberTc);");
        w.dedent();
        if (createdCode(c.memberType, c.memberDimensions))
            w.line(kDeleteMemberTc);
        w.line("if (ret < 0)");
        failBlock(w, {"printf(\"add union member " + c.memberName + " failed.\");", kDeleteTc, "s_typeCode = NULL;",
                      "return NULL;"});
        w.line("");
    }
    w.line("(void)eleTc;");
    w.line("return s_typeCode;");
    w.dedent();
    w.line("}").line("");
}

// The cached code is that of the target; the typedef's name does not enter it. For a plain struct
// target it is the very pointer cached by the struct's function, so it must not be deleted through
// the typedef. A NULL result is not kept, and the next call tries again.
void CSourceGenerator::emitTypedefGetTypeCode(TypedefInfo* td)
{
    const std::string t = cTypeName(TypeRef{KindTypedef, td});
    CodeWriter& w = m_writer;
    w.line("TypeCode* " + t + "GetTypeCode()").line("{");
    ++w.level;
    std::set<std::size_t> declared;
    emitLabelArrays(w, td->target, td->dimensions, declared);
    w.line("DDS_Long ret = 0;").line("TypeCode* memberTc = NULL;").line("TypeCode* eleTc = NULL;");
    w.line("static TypeCode* s_typeCode = NULL;").line("if (s_typeCode != NULL) return s_typeCode;");
    emitMemberTypeCode(w, td->target, td->dimensions);
    w.line("s_typeCode = memberTc;").line("(void)ret;").line("(void)eleTc;").line("return s_typeCode;");
    w.dedent();
    w.line("}").line("");
}
