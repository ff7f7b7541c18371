// get_typecode and print_sample of the generated Java type supports.
#include <set>

#include "GenerationContext.h"
#include "JavaNames.h"
#include "JavaTypeSupportCodec.h"
#include "JavaTypeSupportGenerator.h"
#include "Nesting.h"

using jcodec::close;
using jcodec::open;

namespace {

std::string boundLiteral(std::int64_t b) { return b < 0 ? "0xffffffffL" : std::to_string(b) + "L"; }

// An expression giving the type code of a value; null when a part cannot be made.
// Dimensions of a typedef nest as an array inside the member's array, as the C target builds them.
std::string typeCodeOf(const TypeRef& t, const std::vector<std::int64_t>& dims)
{
    std::string element;
    if (t.kind == KindTypedef) {
        const auto* td = recordAs<TypedefInfo>(t);
        element = typeCodeOf(td->target, td->dimensions);
    }
    const TypeRef r = GenerationContext::resolveTypedef(t);
    switch (t.kind == KindTypedef ? KindNone : r.kind) {
    case KindNone: break;
    case KindFwdStruct:
    case KindStruct:
    case KindUnion: element = "(TypeCodeImpl) " + jcodec::typeSupportOf(r) + ".get_instance().get_typecode()"; break;
    case KindEnum: element = jcodec::typeSupportOf(r) + ".get_typecode()"; break;
    case KindString: element = "factory.create_string_TC(" + boundLiteral(recordAs<StringInfo>(r)->bound) + ")"; break;
    case KindSequence: {
        auto* q = recordAs<SequenceInfo>(r);
        element = "factory.create_sequence_TC(" + boundLiteral(q->bound > 0 ? q->bound : -1) + ", " + typeCodeOf(q->element, {}) + ")";
        break;
    }
    case KindBaseType:
        element = "factory.get_primitive_TC(TypeCodeKind." + recordAs<BaseTypeInfo>(r)->typeCodeConstant + ")";
        break;
    default: element = "null"; break;
    }
    if (dims.empty())
        return element;
    std::string list;
    for (auto d : dims)
        list += (list.empty() ? "" : ", ") + std::to_string(d);
    return "factory.create_array_TC(" + std::to_string(dims.size()) + ", new int[] {" + list + "}, " + element + ")";
}

void head(CodeWriter& w)
{
    open(w, "public synchronized TypeCode get_typecode()");
    w.line("if (s_typeCode != null) {").line("    return s_typeCode;").line("}");
    w.line("TypeCodeFactory factory = TypeCodeFactory.get_instance();");
    w.line("TypeCodeImpl memberTc = null;").line("int ret = 0;");
}

// A failed build deletes what it made and returns null, so a later call tries again.
void check(CodeWriter& w, const std::string& test, const std::string& message)
{
    w.line("if (" + test + "){");
    ++w.level;
    w.line("System.out.println(\"" + message + "\");").line("factory.delete_TC(tc);").line("s_typeCode = null;");
    w.line("return null;");
    close(w);
}

// `body` one nesting level deeper; past the limit only the label is printed.
template <typename Body>
void deeper(CodeWriter& w, const std::string& label, Body body)
{
    w.line(std::string("if (!") + jcodec::kNesting + ".enter())");
    w.line("    System.out.println(\"" + label + ": nested too deep\");");
    open(w, "else");
    jcodec::inLevel(w, body);
    close(w);
}

void printValue(CodeWriter& w, int& counter, TypeRef t, const std::string& access, const std::string& label,
                const std::vector<std::int64_t>& declaredDims, bool shared)
{
    const std::vector<std::int64_t> dims = jcodec::flatten(t, declaredDims);
    if (!dims.empty()) {
        const std::string k = "k" + std::to_string(++counter);
        open(w, "for (int " + k + " = 0; " + k + " < " + std::to_string(CodeGenerator::dimensionProduct(dims)) + "; ++" +
                    k + ")");
        printValue(w, counter, t, access + "[" + k + "]", label + "[\" + " + k + " + \"]", {}, shared);
        close(w);
        return;
    }
    const TypeRef r = GenerationContext::resolveTypedef(t);
    switch (r.kind) {
    case KindBaseType: w.line("System.out.println(\"" + label + ":\" + " + access + ");"); return;
    case KindEnum: w.line("System.out.println(\"" + label + ": \" + " + access + ".ordinal());"); return;
    case KindString:
        w.line("System.out.println(\"" + label + ":\" + (" + access + " == null ? \"null\" : " + access + "));");
        return;
    case KindFwdStruct:
    case KindStruct:
    case KindUnion: {
        const std::string print = jcodec::typeSupportOf(r) + ".get_instance().print_sample(" + access + ");";
        if (!shared) {
            w.line(print);
            return;
        }
        open(w, "if (" + access + " != null)");
        deeper(w, label, [&] { w.line(print); });
        close(w);
        return;
    }
    case KindSequence: {
        const std::string i = "i" + std::to_string(++counter);
        w.line("System.out.println(\"" + label + ".length():\" + " + access + ".length());");
        auto loop = [&] {
            open(w, "for (int " + i + " = 0; " + i + " < " + access + ".length(); ++" + i + ")");
            printValue(w, counter, recordAs<SequenceInfo>(r)->element, access + ".get_at(" + i + ")",
                       label + ".get_at(\" + " + i + " + \")", {}, false);
            close(w);
        };
        if (nesting::recursiveElements(recordAs<SequenceInfo>(r)))
            deeper(w, label, loop);
        else
            loop();
        return;
    }
    default: return;
    }
}

void printHead(CodeWriter& w, const std::string& t)
{
    open(w, "public int print_sample(Object _sample)");
    w.line("if (_sample == null){").line("    System.out.println(\"NULL\");").line("    return -1;").line("}");
    w.line(t + " sample = (" + t + ")_sample;");
}

}  // namespace

void JavaTypeSupportGenerator::emitStructTypeCode(const StructInfo* s)
{
    CodeWriter& w = m_writer;
    head(w);
    const std::string n = javaTypeName(KindStruct, const_cast<StructInfo*>(s));
    std::string add = "add_member_to_struct";
    if (s->base) {
        add = "add_member_to_value_type";
        w.line("TypeCodeImpl tc = factory.create_valueType_TC(\"" + n + "\", TypeCodeModifierKind.valueOf(0), (TypeCodeImpl) " +
               jcodec::typeSupportOf(TypeRef{KindStruct, s->base}) + ".get_instance().get_typecode());");
    } else {
        w.line("TypeCodeImpl tc = factory.create_struct_TC(\"" + n + "\");");
    }
    w.line("if (tc == null){").line("    System.out.println(\"create struct " + s->name + " typecode failed.\");");
    w.line("    return null;").line("}");
    w.line("tc.set_extensibility(" + std::to_string(s->extensibility) + ");");
    // Kept before the members are added: a @shared member may name this struct.
    w.line("s_typeCode = tc;");
    for (std::size_t i = 0; i < s->members.size(); ++i) {
        const MemberInfo& m = s->members[i];
        w.line("memberTc = " + typeCodeOf(m.type, m.dimensions) + ";");
        check(w, "memberTc == null", "Get Member " + m.name + " TypeCode failed.");
        w.line("ret = tc." + add + "(" + std::to_string(i) + ", " + std::to_string(m.id) + ", \"" + m.name +
               "\", memberTc, " + (m.key ? "true" : "false") + ", false);");
        check(w, "ret < 0", "add member " + m.name + " failed.");
    }
    w.line("return s_typeCode;");
    close(w);
    w.line("");
}

void JavaTypeSupportGenerator::emitUnionTypeCode(const UnionInfo* u)
{
    CodeWriter& w = m_writer;
    head(w);
    w.line("memberTc = " + typeCodeOf(u->discriminator, {}) + ";");
    w.line("if (memberTc == null){").line("    System.out.println(\"Get union discriminator typecode failed.\");");
    w.line("    return null;").line("}");
    std::size_t defaultIndex = u->cases.size();
    std::set<std::int64_t> used;
    for (std::size_t i = 0; i < u->cases.size(); ++i) {
        used.insert(u->cases[i].labels.begin(), u->cases[i].labels.end());
        if (u->cases[i].isDefault && defaultIndex == u->cases.size())
            defaultIndex = i;
    }
    // The placeholder label of a default case without labels: a value no case uses.
    std::int64_t placeholder = -0x1234;
    while (used.count(placeholder))
        --placeholder;
    w.line("TypeCodeImpl tc = factory.create_union_TC(\"" + javaTypeName(KindUnion, const_cast<UnionInfo*>(u)) +
           "\", memberTc, " + std::to_string(defaultIndex) + ");");
    w.line("if (tc == null)").line("{").line("    System.out.println(\"Create union typecode " + u->name + " failed.\");");
    w.line("    return null;").line("}");
    w.line("tc.set_extensibility(" + std::to_string(u->extensibility) + ");");
    w.line("s_typeCode = tc;");
    for (std::size_t i = 0; i < u->cases.size(); ++i) {
        const UnionCaseInfo& c = u->cases[i];
        std::string list;
        for (auto l : c.labels)
            list += (list.empty() ? "" : ", ") + std::string("(int) ") + std::to_string(l) + "L";
        std::size_t count = c.labels.size();
        if (c.labels.empty()) {
            list = placeholder == -0x1234 ? std::string("-0x1234") : std::to_string(placeholder);
            count = 1;
        }
        w.line("memberTc = " + typeCodeOf(c.memberType, c.memberDimensions) + ";");
        check(w, "memberTc == null", "Get union member " + c.memberName + " failed.");
        w.line("ret = tc.add_member_to_union(" + std::to_string(i) + ", \"" + c.memberName + "\", " + std::to_string(count) +
               ", new int[] {" + list + "}, memberTc);");
        check(w, "ret < 0", "add union member " + c.memberName + " failed.");
    }
    w.line("return s_typeCode;");
    close(w);
    w.line("");
}

void JavaTypeSupportGenerator::emitStructPrintSample(const StructInfo* s)
{
    CodeWriter& w = m_writer;
    printHead(w, s->name);
    if (s->base)
        w.line(jcodec::typeSupportOf(TypeRef{KindStruct, s->base}) + ".get_instance().print_sample( _sample);");
    int counter = 0;
    for (const MemberInfo& m : s->members)
        printValue(w, counter, m.type, "sample." + m.name, "sample." + m.name, m.dimensions, m.shared);
    w.line("return 0;");
    close(w);
    w.line("");
}

void JavaTypeSupportGenerator::emitUnionPrintSample(const UnionInfo* u)
{
    CodeWriter& w = m_writer;
    printHead(w, u->name);
    const bool byEnum = GenerationContext::resolveTypedef(u->discriminator).kind == KindEnum;
    const std::string x = byEnum ? "sample._e" : "sample._d";
    int counter = 0;
    if (byEnum)
        printValue(w, counter, u->discriminator, x, x, {}, false);
    else
        w.line("System.out.println(\"sample._d:\" + sample._d);");
    open(w, jcodec::unionSwitch(u));
    for (std::size_t i = 0; i < u->cases.size(); ++i) {
        const UnionCaseInfo& c = u->cases[i];
        jcodec::unionCaseLabels(w, u, i);
        open(w, "");
        printValue(w, counter, c.memberType, "sample." + c.memberName, "sample." + c.memberName, c.memberDimensions,
                   false);
        w.line("break;");
        close(w);
    }
    close(w);
    w.line("return 0;");
    close(w);
    w.line("");
}
