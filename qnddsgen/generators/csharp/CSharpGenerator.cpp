/*
 * Writes one C# source file for each enum, typedef, struct and union definition. Each generate
 * method first rejects a name that clashes with a builtin sequence, then openFile starts the
 * shared m_writer afresh, the body is emitted, and closeAndWrite closes the open blocks, writes
 * the file and clears the writer. Struct and union members are first turned into Field records by
 * makeField, and the construct, copy and compare emitters choose their C# text from those. The
 * emitted methods rely on fixed local names (typedSrc, typedDst, typedObj, ret), so the helpers
 * that declare them and those that use them must change together.
 */
#include "CSharpGenerators.h"

#include <cstdint>
#include <string>
#include <vector>

#include "CSharpNames.h"
#include "GeneratorConfig.h"
#include "Nesting.h"

namespace {

std::string num(std::int64_t v) { return std::to_string(v); }
std::string unum(std::uint64_t v) { return std::to_string(v); }

// A member as the class holds it. Typedefs of values (base, enum, string)
// are the value itself, their array dimensions joining the member's; other
// typedefs stay objects of their own class. Arrays of any rank are one flat
// array in row-major order.
struct Field
{
    // The kind that selects the emitted code. For a typedef of a value it is the resolved kind, so
    // KindTypedef here means a class of its own.
    int kind = KindNone;
    std::string name;
    std::string type;      // T
    // Set only for a member declared directly as a sequence; a typedef of a sequence is named by
    // `type` alone.
    std::string sequence;  // S
    std::vector<std::int64_t> dims;
    std::int64_t bound = 0;  // sequences; > 0 sets the maximum
    // Holds only for structs and forward-declared structs; makeField drops the mark on other
    // kinds.
    bool shared = false;
    bool deeper = false;  // a sequence of a type that holds itself: its elements are a level deeper
    // Generated classes spell these methods Copy and CompareTo, the sequence classes copy and
    // compare. C# is case-sensitive, so the verb has to suit the class that receives the call.
    std::string copyVerb = "Copy";
    std::string compareVerb = "CompareTo";
    // An enum whose first literal is not 0 starts there: the zero value is no literal.
    std::string initial;

    bool array() const { return !dims.empty(); }
    // A forward-declared struct is not counted, so it gets code only through the shared branches.
    bool object() const { return kind == KindStruct || kind == KindUnion || kind == KindTypedef; }
    bool value() const { return kind == KindEnum || kind == KindBaseType; }
    // The length of the flat array: dimensions 2 and 3 give 6. Callers use it for fields that have
    // dimensions.
    std::uint64_t count() const { return static_cast<std::uint64_t>(CodeGenerator::dimensionProduct(dims)); }
    std::string countText() const { return unum(count()); }
    std::string newArray(const std::string& element) const { return "new " + element + "[" + countText() + "]"; }
};

bool chainHasDimensions(TypeRef t)
{
    // Follows the typedefs from the outermost inwards; dimensions on any link make the whole chain
    // an array.
    while (t.kind == KindTypedef) {
        auto* td = recordAs<TypedefInfo>(t);
        if (!td->dimensions.empty())
            return true;
        t = td->target;
    }
    return false;
}

Field makeField(const TypeRef& type, const std::string& name, const std::vector<std::int64_t>& dims, bool shared)
{
    Field f;
    f.kind = type.kind;
    f.name = name;
    f.dims = dims;
    f.type = csharpReferenceName(type);
    f.shared = shared && (type.kind == KindStruct || type.kind == KindFwdStruct);
    f.deeper = nesting::recursiveSequence(type);
    if (type.kind == KindTypedef) {
        // Looks through the whole chain, so a typedef of a typedef of a value is also treated as
        // the value.
        TypeRef r = GenerationContext::resolveTypedef(type);
        if (r.kind == KindBaseType || r.kind == KindEnum || r.kind == KindString) {
            f.kind = r.kind;
            // The member's own dimensions come first, then those of the typedefs from the outside
            // in, which keeps the row-major order. With "typedef long Row[3]", a member "Row m[2]"
            // gets dimensions 2 and 3, one array of 6.
            for (TypeRef t = type; t.kind == KindTypedef; t = recordAs<TypedefInfo>(t)->target)
                for (auto d : recordAs<TypedefInfo>(t)->dimensions)
                    f.dims.push_back(d);
        } else if (r.kind == KindSequence && !chainHasDimensions(type)) {
            // Without dimensions the typedef's class derives from the sequence class and inherits
            // its lower-case methods. With dimensions it is, or derives from, the wrapper of
            // writeArrayWrapper, which has Copy and CompareTo.
            f.copyVerb = "copy";
            f.compareVerb = "compare";
        }
    }
    if (f.kind == KindEnum) {
        const TypeRef r = GenerationContext::resolveTypedef(type);
        const EnumInfo* e = recordAs<EnumInfo>(r);
        // C# starts enum fields at zero. A first literal of 5 in enum E gives the initial text
        // "(E)5", and -1 gives "(E)(-1)", since "(E)-1" would be read as a subtraction.
        if (!e->literals.empty() && e->literals.front()->value != 0) {
            // A negative value cast needs its own parentheses.
            const std::int64_t v = e->literals.front()->value;
            f.initial = "(" + csharpReferenceName(r) + ")" + (v < 0 ? "(" + num(v) + ")" : num(v));
        }
    }
    // Typedefs keep their own kind when they resolve to a sequence, so `type` is a direct sequence
    // here and its record can be read as SequenceInfo.
    if (f.kind == KindSequence) {
        f.sequence = csharpBuiltinSequenceName(f.type);
        f.bound = effectiveSequenceBound(recordAs<SequenceInfo>(type)->bound);
        f.copyVerb = "copy";
        f.compareVerb = "compare";
    }
    return f;
}

std::string moduleOf(const ModuleInfo* scope) { return CodeGenerator::joinMarkedNames(scope, "."); }

void checkBuiltinConflict(const ModuleInfo* scope, const std::string& name, const char* what)
{
    // Only definitions outside any module are tested; inside one, the namespace keeps the names
    // apart. The exception is a std::string and is thrown before the writer is touched, as callers
    // check before openFile.
    if ((!scope || scope->name.empty()) && isCSharpBuiltinSequence(name))
        throw std::string(what) + "\"" + name + "\" conflict with DDS builtin type";
}

// "if(<a>.CompareTo(<b>)<sep>!= 0)" and its sign test: values of every base
// kind, booleans and unsigned included, and enums.
void valueCompare(CodeWriter& w, const std::string& a, const std::string& b, const std::string& sep)
{
    // The result is brought down to -1 or 1, whatever size of number CompareTo returns. Equal
    // values emit no return, so control goes on to the next member.
    w.line("if(" + a + ".CompareTo(" + b + ")" + sep + "!= 0)");
    w.line("{");
    ++w.level;
    w.line("if(" + a + ".CompareTo(" + b + ")" + sep + "< 0)");
    ++w.level;
    w.line("return -1;");
    w.dedent();
    w.line("else");
    ++w.level;
    w.line("return 1;");
    w.dedent();
    w.dedent();
    w.line("}");
}

void openLoop(CodeWriter& w, const Field& f)
{
    // Leaves the block open for closeBlock. The index is always called i, so two of these loops
    // must not be nested; flat arrays need just one.
    w.line("for(int i = 0; i < " + f.countText() + "; ++i)");
    w.line("{");
    ++w.level;
}

void closeBlock(CodeWriter& w)
{
    w.dedent();
    w.line("}");
}

// `call` on a member, one nesting level deeper when its elements are.
std::string nested(const Field& f, const std::string& call)
{
    // The call is wrapped in a lambda so that SampleNesting.deeper can run it itself:
    // "a.compare(b)" becomes "SampleNesting.deeper(() => a.compare(b))".
    return f.deeper ? "SampleNesting.deeper(() => " + call + ")" : call;
}

// A @shared member: null until set, compared absent-before-present.
void sharedCompare(CodeWriter& w, const std::string& a, const std::string& b)
{
    // Two nulls count as equal and fall through. If just one is null, the result is -1 when it is
    // the left side and 1 when it is the right.
    w.line("if(" + a + " == null || " + b + " == null)");
    w.line("{");
    ++w.level;
    w.line("if(" + a + " != " + b + ")");
    ++w.level;
    w.line("return " + a + " == null ? -1 : 1;");
    w.dedent();
    closeBlock(w);
    w.line("else");
    w.line("{");
    ++w.level;
    // Assigns to ret, so the emitted method must have declared it; both CompareTo writers do so
    // before their members.
    w.line("ret = SampleNesting.deeper(() => " + a + ".CompareTo(" + b + "));");
    w.line("if(ret != 0)");
    w.line("{");
    ++w.level;
    w.line("return ret;");
    closeBlock(w);
    closeBlock(w);
}

void sharedCopy(CodeWriter& w, const Field& f, const std::string& index)
{
    // `index` is empty for a single member and "[i]" inside a loop. Clone returns object, hence
    // the cast, and the destination receives its own copy instead of a reference to the source's.
    std::string src = "typedSrc." + f.name + index;
    // One level deeper: a graph nested past the limit, a cycle among them, is refused.
    w.line("typedDst." + f.name + index + " = " + src + " == null ? null : SampleNesting.deeper(() => (" + f.type + ")" +
           src + ".Clone());");
}

void structCompareMember(CodeWriter& w, const Field& f)
{
    std::string a = "this." + f.name, b = "typedObj." + f.name;
    // Shared members are handled first because they can be null; the branches below call methods
    // on the member directly.
    if (f.shared) {
        if (!f.array()) {
            sharedCompare(w, a, b);
            return;
        }
        openLoop(w, f);
        sharedCompare(w, a + "[i]", b + "[i]");
        closeBlock(w);
        return;
    }
    if (!f.array()) {
        if (f.object() || f.kind == KindSequence || f.kind == KindString) {
            // The static CompareOrdinal accepts null on either side, where a call on the member
            // would throw, and its order does not depend on the culture.
            if (f.kind == KindString)
                w.line("ret = String.CompareOrdinal(" + a + ", " + b + ");");
            else
                w.line("ret = " + nested(f, a + "." + f.compareVerb + "(" + b + ")") + ";");
            w.line("if(ret != 0)");
            w.line("{");
            ++w.level;
            w.line("return ret;");
            closeBlock(w);
        } else if (f.value()) {
            valueCompare(w, a, b, "");
        }
        return;
    }
    if (f.object() || f.kind == KindSequence || f.kind == KindString) {
        openLoop(w, f);
        if (f.kind == KindString)
            w.line("ret = String.CompareOrdinal(" + a + "[i], " + b + "[i]);");
        else
            w.line("ret = " + nested(f, a + "[i]." + f.compareVerb + "(" + b + "[i])") + ";");
        w.line("if(ret != 0)");
        w.line("{");
        ++w.level;
        w.line("return -1;");
        closeBlock(w);
        closeBlock(w);
    } else if (f.value()) {
        openLoop(w, f);
        valueCompare(w, a + "[i]", b + "[i]", " ");
        closeBlock(w);
    }
}

void unionCompareMember(CodeWriter& w, const Field& f)
{
    std::string a = "this." + f.name, b = "typedObj." + f.name;
    // Strings and objects end the same way, so the lambda writes both the comparison and the early
    // return. There is no shared branch, since fieldsOf never marks a union member as shared.
    auto retLine = [&](const std::string& x, const std::string& y) {
        if (f.kind == KindString)
            w.line("ret = String.CompareOrdinal(" + x + ", " + y + ");");
        else
            w.line("ret = " + nested(f, x + "." + f.compareVerb + "(" + y + ")") + ";");
        w.line("if (ret != 0)");
        ++w.level;
        w.line("return ret;");
        w.dedent();
    };
    // The last branch treats whatever is left as a value; that holds because writeUnionCompareTo
    // passes on known kinds only.
    if (!f.array()) {
        if (f.object() || f.kind == KindSequence || f.kind == KindString)
            retLine(a, b);
        else
            valueCompare(w, a, b, " ");
        return;
    }
    openLoop(w, f);
    if (f.object() || f.kind == KindSequence || f.kind == KindString)
        retLine(a + "[i]", b + "[i]");
    else
        valueCompare(w, a + "[i]", b + "[i]", " ");
    closeBlock(w);
}

bool knownKind(const Field& f)
{
    // False for a forward-declared struct that is not shared, for example.
    return f.object() || f.value() || f.kind == KindSequence || f.kind == KindString || f.shared;
}

// Constructor lines of a member; `structForm` picks the struct's spacing.
void constructMember(CodeWriter& w, const Field& f, bool structForm)
{
    // Only enums have an initial text. An array needs the loop because a new C# array is filled
    // with zeros.
    if (!f.initial.empty()) {
        if (!f.array()) {
            w.line("this." + f.name + " = " + f.initial + ";");
            return;
        }
        openLoop(w, f);
        w.line("this." + f.name + "[i] = " + f.initial + ";");
        closeBlock(w);
        return;
    }
    // Nothing to construct: shared members begin as null, values at zero, and strings are left to
    // their declaration.
    if (f.shared || f.value() || f.kind == KindString)
        return;
    // A bound of 10 adds the call ".maximum(10);"; a bound of 0 adds none and leaves the sequence
    // as created.
    std::string maximum = f.bound > 0 ? ".maximum(" + num(f.bound) + ");" : std::string();
    if (!f.array()) {
        if (f.object()) {
            w.line("this." + f.name + "= new " + f.type + "();");
        } else if (f.kind == KindSequence) {
            w.line("this." + f.name + (structForm ? " = new " : "= new ") + f.type + "();");
            if (!maximum.empty())
                w.line("this." + f.name + maximum);
        }
        return;
    }
    if (!f.object() && f.kind != KindSequence)
        return;
    if (structForm) {
        openLoop(w, f);
    } else {
        w.line("for(int i = 0; i < " + f.countText() + ";++i){");
        ++w.level;
    }
    // A new array of a class type holds nulls. The elements must exist before Copy runs, since it
    // copies into them and does not replace them.
    w.line("this." + f.name + "[i] = new " + f.type + "();");
    if (f.kind == KindSequence && !maximum.empty())
        w.line("this." + f.name + "[i]" + maximum);
    closeBlock(w);
}

void copyMember(CodeWriter& w, const Field& f, bool structForm)
{
    const std::string dst = "typedDst." + f.name, src = "typedSrc." + f.name;
    const std::string assign = structForm ? " =  " : " = ";
    // Handled apart from other structs: a shared destination may still be null, so it is assigned
    // a clone or null and nothing is called on it.
    if (f.shared) {
        if (!f.array()) {
            sharedCopy(w, f, "");
            return;
        }
        openLoop(w, f);
        sharedCopy(w, f, "[i]");
        closeBlock(w);
        return;
    }
    if (!f.array()) {
        // Copies into the object the destination already holds, which its default constructor
        // created.
        if (f.object() || f.kind == KindSequence)
            w.line(nested(f, dst + "." + f.copyVerb + "(" + src + ")") + ";");
        else if (f.value() || f.kind == KindString)
            w.line(dst + assign + src + ";");
        return;
    }
    // One Array.Copy is enough here: values are copied whole, and strings cannot change, so
    // sharing the references does no harm.
    if (f.value() || f.kind == KindString) {
        w.line("Array.Copy(" + src + "," + dst + "," + f.countText() + ");");
    } else if (f.object() || f.kind == KindSequence) {
        openLoop(w, f);
        w.line(nested(f, dst + "[i]." + f.copyVerb + "(" + src + "[i])") + ";");
        closeBlock(w);
    }
}

std::vector<Field> fieldsOf(const StructInfo* s)
{
    // Keeps the order and number of the members, so callers may use one index for fields[i] and
    // members[i].
    std::vector<Field> out;
    for (const MemberInfo& m : s->members)
        out.push_back(makeField(m.type, m.name, m.dimensions, m.shared));
    return out;
}

std::vector<Field> fieldsOf(const UnionInfo* u)
{
    // Parallel to u->cases in the same way; the last argument says that no union member is shared.
    std::vector<Field> out;
    for (const UnionCaseInfo& c : u->cases)
        out.push_back(makeField(c.memberType, c.memberName, c.memberDimensions, false));
    return out;
}

void writeClone(CodeWriter& w, const std::string& name, bool structForm)
{
    w.line("public object Clone()");
    w.line("{");
    ++w.level;
    // Builds through the default constructor, so that the member objects exist when Copy fills
    // them.
    w.line(name + (structForm ? "  typedDst = new " : " typedDst = new ") + name + "();");
    w.line("typedDst.Copy(this);");
    w.line("return typedDst;");
    closeBlock(w);
}

// The default and copy constructors, Copy and Clone; `copyHead` is the first
// copy line after typedDst.
void writeLifecycle(CodeWriter& w, const std::string& name, const std::vector<Field>& fields, bool structForm,
                    const std::string& copyHead)
{
    w.line("");
    w.line("public " + name + "()");
    w.line("{");
    ++w.level;
    // Base members are not in `fields`; C# runs the base class's default constructor before this
    // body.
    for (const Field& f : fields)
        constructMember(w, f, structForm);
    closeBlock(w);
    w.line("");
    // Through the default constructor, so that the member objects exist.
    if (structForm) {
        w.line("public " + name + "(" + name + " other) : this(){");
    } else {
        w.line("public " + name + "(" + name + " other) : this()");
        w.line("{");
    }
    ++w.level;
    w.line("Copy(other);");
    closeBlock(w);
    w.line("");
    w.line("public " + std::string(structForm ? "object" : name) + " Copy(" + name + " typedSrc)");
    w.line("{");
    ++w.level;
    // copyMember writes to typedDst and reads from typedSrc, so this alias and the parameter name
    // above must keep those spellings.
    w.line(name + " typedDst = this;");
    // For a derived struct this is the call to base.Copy, without which the inherited members
    // would keep their old values; for a union it copies the discriminator.
    if (!copyHead.empty())
        w.line(copyHead);
    for (const Field& f : fields)
        copyMember(w, f, structForm);
    w.line("return this;");
    closeBlock(w);
    writeClone(w, name, structForm);
}

void writeDeepCopy(CodeWriter& w, const std::string& name)
{
    w.line("public object DeepCopy(object src)");
    w.line("{");
    ++w.level;
    // The cast throws in C# when src is of an unrelated class, before any member is changed.
    w.line("this.Copy((" + name + ")src);");
    w.line("return this;");
    closeBlock(w);
}

// The signature and the type test; another class compares as `mismatch`.
void writeCompareToHead(CodeWriter& w, const std::string& name, const char* mismatch)
{
    w.line("public int CompareTo(object obj)");
    w.line("{");
    ++w.level;
    // Compares the exact runtime classes, so an object of a derived class is a mismatch too. The
    // method body stays open for the caller to fill and close.
    w.line("if(obj.GetType() != this.GetType())");
    w.line("{");
    ++w.level;
    w.line(std::string("return ") + mismatch + ";");
    closeBlock(w);
    w.line(name + " typedObj = (" + name + ")obj;");
}

}  // namespace

int CSharpGenerator::openFile(const ModuleInfo* scope)
{
    m_writer.clear();
    m_writer.line("using System;");
    m_writer.line("");
    m_writer.line("namespace QNDDS_CSharp");
    m_writer.line("{");
    m_writer.level = 1;
    // Returns how many module namespaces were opened, which has to reach closeAndWrite. The outer
    // QNDDS_CSharp block is not part of that count.
    return openCSharpNamespaces(m_writer, moduleOf(scope));
}

void CSharpGenerator::closeAndWrite(int blocks, bool finalNewline, const std::string& stem)
{
    // Enums, structs and unions pass one more than openFile returned, for the brace of the type
    // itself; typedefs pass the plain count because their classes are already closed. A wrong
    // count leaves the braces unbalanced.
    for (int i = 0; i < blocks; ++i) {
        m_writer.dedent();
        m_writer.line("}");
    }
    m_writer.level = 0;
    // Closes the outer QNDDS_CSharp namespace.
    m_writer << (finalNewline ? "}\n" : "}");
    writeOutputFile(m_writer, GeneratorConfig::instance().outputDir() + "/" + stem + ".cs", 0);
    m_writer.clear();
}

bool CSharpGenerator::generateEnum(EnumInfo* e)
{
    // Throws before openFile, so a rejected name leaves no half-written text.
    checkBuiltinConflict(e->scope, e->name, "Enum name ");
    int blocks = openFile(e->scope);
    m_writer.line("public enum " + e->name);
    m_writer.line("{");
    ++m_writer.level;
    // The IDL values, so that a value means the same on every peer.
    for (std::size_t i = 0; i < e->literals.size(); ++i)
        m_writer.line(e->literals[i]->name + " = " + num(e->literals[i]->value) +
                      (i + 1 < e->literals.size() ? "," : ""));
    closeAndWrite(blocks + 1, false, m_stems.of(e));
    return true;
}

void CSharpGenerator::writeArrayWrapper(const TypedefInfo* t, const std::string& element)
{
    CodeWriter& w = m_writer;
    // Supplies just the element count and the verbs; the element's class name comes in as
    // `element`. Dimensions 2 and 3 make one array of 6, reached through a single index.
    Field f = makeField(t->target, "arr", t->dimensions, false);
    std::string count = f.countText();
    const std::string& name = t->name;
    w.line("public class " + name + " : IQNDDSDeepCopy");
    w.line("{");
    ++w.level;
    w.line("private " + element + "[] arr = new " + element + "[" + count + "];");
    w.line("public " + element + " this[int i]");
    w.line("{");
    ++w.level;
    w.line("get { return arr[i]; }");
    w.line("set { arr[i] = value; }");
    closeBlock(w);
    // The elements exist from the start and are copied and compared by value.
    w.line("public " + name + "()");
    w.line("{");
    ++w.level;
    openLoop(w, f);
    w.line("arr[i] = new " + element + "();");
    closeBlock(w);
    closeBlock(w);
    w.line("public " + name + "(" + name + " other) : this(){");
    ++w.level;
    w.line("Copy(other);");
    closeBlock(w);
    w.line("public object Copy(" + name + " typedSrc)");
    w.line("{");
    ++w.level;
    openLoop(w, f);
    // Works on the elements that the constructor created, so the two objects share none of them
    // afterwards.
    w.line("arr[i]." + f.copyVerb + "(typedSrc.arr[i]);");
    closeBlock(w);
    w.line("return this;");
    closeBlock(w);
    writeClone(w, name, false);
    writeCompareToHead(w, name, "-2");
    w.line("int ret = 0;");
    // Stops at the first pair that differs and returns its result; if none does, ret is still 0.
    openLoop(w, f);
    w.line("ret = arr[i]." + f.compareVerb + "(typedObj.arr[i]);");
    w.line("if(ret != 0)");
    w.line("{");
    ++w.level;
    w.line("return ret;");
    closeBlock(w);
    closeBlock(w);
    w.line("return ret;");
    closeBlock(w);
    writeDeepCopy(w, name);
    closeBlock(w);
}

bool CSharpGenerator::generateTypedef(TypedefInfo* t)
{
    checkBuiltinConflict(t->scope, t->name, "Typedef name ");
    int blocks = openFile(t->scope);
    std::string target = csharpReferenceName(t->target);
    // Resolved through the whole chain, while `target` keeps the name of the direct target.
    int resolved = GenerationContext::resolveTypedef(t->target).kind;
    bool value = resolved == KindBaseType || resolved == KindString || resolved == KindEnum;
    // A typedef of a value gets no class, because makeField puts the value itself in its place;
    // only the sequence class below is written.
    if (!value) {
        // The subclass inherits the methods of the target's class, so makeField's verbs work on it
        // unchanged.
        if (t->dimensions.empty())
            m_writer.line("public class " + t->name + " : " + target + "{};");
        else
            writeArrayWrapper(t, target);
    }
    // The name built from the target goes through csharpBuiltinSequenceName, so the base class is
    // the one used for sequences of the target itself.
    if (resolved == KindStruct || resolved == KindUnion || value)
        m_writer.line("public class " + t->name + "Seq : " + csharpBuiltinSequenceName(target + "Seq") + "{};");
    else if (resolved == KindSequence)
        // Sequences of this typedef hold objects of its own class.
        m_writer.line("public class " + t->name + "Seq : ObjectSequence<" + t->name + ">{};");
    // No extra block is added here, since the classes above end with their own braces.
    closeAndWrite(blocks, true, m_stems.of(t));
    return true;
}

bool CSharpGenerator::generateStruct(StructInfo* s)
{
    checkBuiltinConflict(s->scope, s->name, "Struct name ");
    CodeWriter& w = m_writer;
    int blocks = openFile(s->scope);
    const std::string& name = s->name;
    std::vector<Field> fields = fieldsOf(s);
    // C# wants the base class ahead of the interface in this list.
    if (s->base)
        w.line("public class " + name + " : " + csharpReferenceName(KindStruct, s->base) + " , IQNDDSDeepCopy");
    else
        w.line("public class " + name + " : IQNDDSDeepCopy");
    w.line("{");
    ++w.level;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const Field& f = fields[i];
        const MemberInfo& m = s->members[i];
        std::string decl;
        // Single objects and sequences are merely declared, as the constructor creates them; a
        // string starts as "" so that it is not null.
        if (!f.array()) {
            if (f.object() || f.value() || f.shared)
                decl = "public " + f.type + " " + f.name;
            else if (f.kind == KindSequence)
                decl = "public " + f.sequence + " " + f.name;
            else if (f.kind == KindString)
                decl = "public " + f.type + " " + f.name + " = \"\" ";
        } else if (f.kind == KindSequence) {
            decl = "public " + f.sequence + "[]" + f.name + " = " + f.newArray(f.sequence);
        } else if (knownKind(f)) {
            decl = "public " + f.type + "[] " + f.name + " = " + f.newArray(f.type);
        }
        // A member with id 3 that is a key ends in "// @ID(3) @Key". A kind that matched no branch
        // has an empty text and is left out.
        if (!decl.empty())
            w.line(decl + ";// @ID(" + num(m.id) + ")" + (m.key ? " @Key" : ""));
    }
    writeLifecycle(w, name, fields, true, s->base ? "base.Copy(typedSrc);" : "");
    writeStructCompareTo(s, w);
    writeDeepCopy(w, name);
    closeAndWrite(blocks + 1, false, m_stems.of(s));
    return true;
}

void CSharpGenerator::writeStructCompareTo(const StructInfo* s, CodeWriter& w)
{
    w.line("");
    writeCompareToHead(w, s->name, "-2");
    w.line("int ret = 0;");
    // Base members first, outermost base first.
    std::vector<const StructInfo*> chain;
    // Inserting at the front turns the walk upwards round: C derived from B derived from A gives
    // A, B, C. The inherited comparisons are written out in full, with no call to base.CompareTo.
    for (const StructInfo* c = s; c; c = c->base)
        chain.insert(chain.begin(), c);
    for (const StructInfo* c : chain)
        for (const Field& f : fieldsOf(c))
            structCompareMember(w, f);
    w.line("return ret;");
    closeBlock(w);
}

bool CSharpGenerator::generateUnion(UnionInfo* u)
{
    checkBuiltinConflict(u->scope, u->name, "Union name ");
    CodeWriter& w = m_writer;
    int blocks = openFile(u->scope);
    const std::string& name = u->name;
    std::vector<Field> fields = fieldsOf(u);
    w.line("public class " + name + " : IQNDDSDeepCopy");
    w.line("{");
    ++w.level;
    // Each branch below is a field of its own, so they exist side by side, and _d tells which one
    // counts.
    w.line("public " + csharpDiscriminatorType(u) + " _d = " + csharpInitialDiscriminator(u) + ";");
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const Field& f = fields[i];
        const UnionCaseInfo& c = u->cases[i];
        std::string decl;
        if (f.array())
            decl = "public " + f.type + "[] " + f.name + " = " + f.newArray(f.type);
        else if (f.object())
            decl = "public " + f.type + " " + f.name + " = new " + f.type + "()";
        else if (f.value())
            decl = "public " + f.type + " " + f.name;
        else if (f.kind == KindSequence)
            decl = "public " + f.sequence + " " + f.name + " = new " + f.sequence + "()";
        else if (f.kind == KindString)
            decl = "public " + f.type + " " + f.name + " ";
        if (decl.empty())
            continue;
        // The labels are listed as numbers in a trailing comment: 1, 2 and default give "//  1 2
        // default".
        decl += "; // ";
        for (auto l : c.labels)
            decl += " " + num(l);
        if (c.isDefault)
            decl += " default";
        w.line(decl);
    }
    // Copies the discriminator first and then every branch with a known kind, not just the
    // selected one.
    writeLifecycle(w, name, fields, false, "typedDst._d = typedSrc._d;");
    writeUnionCompareTo(u, w);
    writeDeepCopy(w, name);
    closeAndWrite(blocks + 1, false, m_stems.of(u));
    return true;
}

void CSharpGenerator::writeUnionCompareTo(const UnionInfo* u, CodeWriter& w)
{
    w.line("");
    writeCompareToHead(w, u->name, "-1");
    w.line("if(this._d != typedObj._d)");
    w.line("{");
    ++w.level;
    w.line("return -1;");
    closeBlock(w);
    w.line("int ret = 0;");
    // Both discriminators are equal by now, so switching on one selects the branch to compare in
    // both objects.
    w.line("switch(this._d)");
    w.line("{");
    ++w.level;
    std::vector<Field> fields = fieldsOf(u);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const UnionCaseInfo& c = u->cases[i];
        // The labels of one case are stacked above a single body, the default among them.
        for (auto l : c.labels)
            w.line("case " + csharpCaseLabel(u, l) + " :");
        if (c.isDefault)
            w.line("default  :");
        if (!knownKind(fields[i]))
            continue;
        ++w.level;
        unionCompareMember(w, fields[i]);
        // C# does not let a case with statements run on into the next, so the break is required.
        w.line("break;");
        w.dedent();
    }
    closeBlock(w);
    // A discriminator that matches no label, in a union without a default, leaves ret at 0: the
    // two unions compare as equal.
    w.line("return ret;");
    closeBlock(w);
}
