// <T>CopyEx and <T>PrintData of structs, unions and typedefs, and the loan
// and on-site groups.
#include "CSourceCodec.h"
#include "CdrFunctions.h"
#include "CSourceGenerator.h"
#include "CTypeNames.h"
#include "Nesting.h"

using ccodec::close;
using ccodec::fail;
using ccodec::open;

namespace {

// Writes the block that follows an emitted `if` line, so the caller must have written that
// condition just before. The message is pasted unescaped into a C literal that is also a printf
// format.
void failFalse(CodeWriter& w, const std::string& message)
{
    w.line("{");
    ++w.level;
    w.line("printf(\"" + message + "\");").line("return false;");
    w.dedent();
    w.line("}");
}

// Array dimensions are collapsed to one element count, so [2][3] becomes the text "6" and one flat
// loop or memcpy covers the whole array.
std::string count(const std::vector<std::int64_t>& dims)
{
    return std::to_string(static_cast<unsigned long long>(CodeGenerator::dimensionProduct(dims)));
}

// One instance serves one generated function. All prefixes draw on the same counter, so locals
// declared in nested blocks cannot hide each other: an array copy takes dst1, src2 and idx3, and
// one nested inside it starts at dst4.
struct Names
{
    int n = 0;
    bool depth = false;  // the function counts nesting levels
    std::string next(const char* what) { return what + std::to_string(++n); }
};

// Looks at the kind as given, without following aliases. An array whose element type is a typedef
// of a base type is therefore copied by the element loop instead of by memcpy.
bool plainElement(const TypeRef& t) { return t.kind == KindBaseType || t.kind == KindEnum; }

// Valid only for types that pass plainElement, because anything but an enum is read as a
// BaseTypeInfo record.
int sizeOf(const TypeRef& t)
{
    return t.kind == KindEnum ? 4 : recordAs<BaseTypeInfo>(t)->size;
}

// A forward-declared struct is named through the definition it resolves to; other kinds keep their
// own name, aliases included.
std::string realType(const TypeRef& t)
{
    if (t.kind == KindFwdStruct)
        return cTypeName(TypeRef{KindStruct, recordAs<FwdStructInfo>(t)->resolved});
    return cTypeName(t);
}

// Follows a single typedef. An alias of an alias of a sequence answers false here, and the
// KindTypedef case of copyMember or printValue then peels one alias and asks again.
bool isSequence(const TypeRef& t)
{
    return t.kind == KindSequence ||
        (t.kind == KindTypedef && recordAs<TypedefInfo>(t)->target.kind == KindSequence);
}

// Call it only when isSequence holds, since the typedef branch assumes that the alias names a
// sequence directly.
const TypeRef& elementOf(const TypeRef& t)
{
    if (t.kind == KindSequence)
        return recordAs<SequenceInfo>(t)->element;
    return recordAs<SequenceInfo>(recordAs<TypedefInfo>(t)->target)->element;
}

// ---------------------------------------------------------------- copy

void copyMember(CodeWriter& w, Names& n, const TypeRef& t, const std::string& dst, const std::string& src,
                const std::vector<std::int64_t>& dims, const std::string& what, bool shared)
{
    const std::string type = realType(t);
    const std::string failure = "copy member " + what + " failed.";
    // Arrays come before the test of the element kind. The recursive call for an element passes
    // empty dimensions, so this branch is not entered again for the same array.
    if (!dims.empty()) {
        // Base types and enums hold no pointers, so a byte copy is enough. A 4-byte element with
        // dimensions [2][3] gives `memcpy(dst, src, 4 * 6);`.
        if (plainElement(t)) {
            w.line("memcpy(" + dst + ", " + src + ", " + std::to_string(sizeOf(t)) + " * " + count(dims) + ");");
            return;
        }
        const std::string d = n.next("dst"), s = n.next("src"), k = n.next("idx");
        open(w, "");
        // The casts view a multidimensional array as a pointer to its first element, which lets a
        // single index run over it.
        w.line(type + "* " + d + " = (" + type + "*) " + dst + ";");
        w.line("const " + type + "* " + s + " = (const " + type + "*) " + src + ";");
        w.line("DDS_ULong " + k + ";");
        open(w, "for (" + k + " = 0; " + k + " < " + count(dims) + "; ++" + k + ")");
        copyMember(w, n, t, d + "[" + k + "]", s + "[" + k + "]", {}, what, false);
        close(w);
        close(w);
        return;
    }
    // Must be tested before the switch: an alias of a sequence has to keep its own name for the
    // `_copy` call, and the typedef case would replace it with the target.
    if (isSequence(t)) {
        w.line("if (!" + type + "_copy(&" + dst + ", &" + src + "))");
        failFalse(w, failure);
        return;
    }
    switch (t.kind) {
    case KindBaseType:
    case KindEnum: w.line(dst + " = " + src + ";"); return;
    case KindFwdStruct:
    case KindStruct:
    case KindUnion: {
        const TypeRef target = nesting::structOrUnion(t);
        // An embedded struct or union lies inside its parent's storage, so its address is passed
        // and the nesting level stays the same.
        if (!shared) {
            w.line("if (!" + ccodec::nestedCall(n.depth, target, type + "CopyEx", "&" + dst + ", &" + src + ", pool") + ")");
            failFalse(w, failure);
            return;
        }
        // The pointee belongs to its sample: copied deeply, never shared.
        open(w, "if (" + src + " == NULL)");
        open(w, "if (" + dst + " != NULL)");
        // A NULL source empties the destination. The pointee is finalised before its memory is
        // released, because finalising still reads it, and the pointer is cleared so that it does
        // not dangle.
        w.line(ccodec::nestedCall(n.depth, target, type + "FinalizeEx", dst + ", pool, true", true) + ";")
            .line("QNDealloc(pool, " + dst + ");");
        w.line(dst + " = NULL;");
        close(w);
        close(w);
        open(w, "else");
        // The level is checked before anything is allocated, so a refusal leaves the destination
        // pointer as it was.
        if (n.depth) {
            w.line("if (" + ccodec::tooDeep() + ")");
            failFalse(w, "copy member " + what + " nested too deep.");
        }
        // An existing pointee is reused. A new one is initialised before the copy because CopyEx
        // examines the destination's own pointers and strings; if that fails, the pointer goes
        // back to NULL.
        open(w, "if (" + dst + " == NULL)");
        w.line(dst + " = (" + type + "*) QNMalloc(pool, sizeof(" + type + "));");
        w.line("if (" + dst + " == NULL || !" + type + "InitializeEx(" + dst + ", pool, true))");
        open(w, "");
        w.line("QNDealloc(pool, " + dst + ");").line(dst + " = NULL;").line("printf(\"" + failure + "\");");
        w.line("return false;");
        close(w);
        close(w);
        // Following the pointer counts as one level, so the counting form receives a depth one
        // higher than the current one.
        w.line("if (!" + ccodec::nestedCall(n.depth, target, type + "CopyEx", dst + ", " + src + ", pool", true) + ")");
        failFalse(w, failure);
        close(w);
        return;
    }
    case KindString: {
        // A negative bound means an unbounded string, which needs a different rule for when the
        // destination buffer can be reused.
        const std::int64_t bound = recordAs<StringInfo>(t)->bound;
        open(w, "if (" + src + " == NULL)");
        w.line("QNDealloc(pool, " + dst + ");").line(dst + " = NULL;");
        close(w);
        open(w, "else");
        if (bound >= 0) {
            // A bounded copy never writes past bound + 1 bytes.
            w.line("if (strlen(" + src + ") > " + std::to_string(bound) + ")");
            failFalse(w, failure);
            // A bounded buffer is allocated once at full size and then reused, so an existing
            // destination must already have room for bound + 1 bytes. With bound 8 a source of 9
            // characters is refused, and one of 8 fits the 9 bytes with its terminator.
            open(w, "if (" + dst + " == NULL)");
            w.line(dst + " = (DDS_Char*) QNMalloc(pool, " + std::to_string(bound) + " + 1);");
        } else {
            const std::string len = n.next("srcLen");
            w.line("size_t " + len + " = strlen(" + src + ");");
            // The current text length stands in for the unknown capacity. Copying "abcd" over "ab"
            // finds 2 < 4 and allocates 5 bytes; copying "ab" over "abcd" keeps the old buffer.
            open(w, "if (" + dst + " == NULL || strlen(" + dst + ") < " + len + ")");
            w.line("QNDealloc(pool, " + dst + ");");
            w.line(dst + " = (DDS_Char*) QNMalloc(pool, (unsigned) " + len + " + 1);");
        }
        // Still inside the block that allocates, which both branches above left open; the second
        // close below ends it. The emitted strcpy then runs for reused and new buffers alike.
        w.line("if (" + dst + " == NULL)");
        open(w, "");
        w.line("printf(\"malloc for " + what + " failed.\");").line("return false;");
        close(w);
        close(w);
        w.line("strcpy(" + dst + ", " + src + ");");
        close(w);
        return;
    }
    case KindTypedef: {
        auto* td = recordAs<TypedefInfo>(t);
        // The alias contributes its own dimensions, so a typedef of an array re-enters through the
        // array branch. Sharing belongs to the member and is not passed on to the target.
        copyMember(w, n, td->target, dst, src, td->dimensions, what, false);
        return;
    }
    default: return;
    }
}

// ---------------------------------------------------------------- print

std::string castFor(const std::string& fmt)
{
    // The cast gives the variadic argument the type that the conversion reads. The whole format
    // string is compared, so a format not listed here gets the int cast.
    if (fmt == "0x%02x" || fmt == "%u" || fmt == "%x")
        return "(unsigned) ";
    if (fmt == "%lld")
        return "(long long) ";
    if (fmt == "%llu")
        return "(unsigned long long) ";
    if (fmt == "%f" || fmt == "%lf")
        return "(double) ";
    return "(int) ";
}

// Builds the index arguments, for example ", (unsigned) idx2, (unsigned) i4", and an empty string
// when there are none. They go right after the format, because the label's %u conversions come
// first in it.
std::string args(const std::vector<std::string>& idx)
{
    std::string out;
    for (auto& i : idx)
        out += ", (unsigned) " + i;
    return out;
}

void printValue(CodeWriter& w, Names& n, const TypeRef& t, const std::string& acc, const std::string& disp,
                const std::vector<std::string>& idx, const std::vector<std::int64_t>& dims, bool shared)
{
    // `acc` is the C expression that is read and `disp` the label inside the printf format. The
    // label must hold exactly one %u for each entry of `idx`, so each step that appends "[%u]"
    // also pushes an index name.
    const std::string type = realType(t);
    if (!dims.empty()) {
        const std::string a = n.next("cur"), k = n.next("idx");
        // Elements of inner arrays extend the outer element's label.
        const std::string shown = (idx.empty() ? memberVariableStem(acc) + "Array" : disp) + "[%u]";
        open(w, "");
        w.line("const " + type + "* " + a + " = (const " + type + "*) " + acc + ";");
        w.line("DDS_ULong " + k + ";");
        // The index is flat: an array [2][3] is labelled 0 to 5, not by row and column.
        open(w, "for (" + k + " = 0; " + k + " < " + count(dims) + "; ++" + k + ")");
        std::vector<std::string> more = idx;
        more.push_back(k);
        printValue(w, n, t, a + "[" + k + "]", shown, more, {}, false);
        w.line("printf(\"\\n\");");
        close(w);
        close(w);
        return;
    }
    if (isSequence(t)) {
        const std::string len = n.next("len"), i = n.next("i");
        open(w, "");
        w.line("DDS_ULong " + len + " = " + type + "_get_length(&" + acc + ");");
        w.line("DDS_ULong " + i + ";");
        // The length is read once into a local, and its value follows the index arguments because
        // its %u is the last in the format.
        w.line("printf(\"" + disp + ": %u\\n\"" + args(idx) + ", (unsigned) " + len + ");");
        open(w, "for (" + i + " = 0; " + i + " < " + len + "; ++" + i + ")");
        std::vector<std::string> more = idx;
        more.push_back(i);
        // The element is written as a dereferenced reference in parentheses, so the recursive call
        // can take its address or select from it like an ordinary member.
        printValue(w, n, elementOf(t), "(*" + type + "_get_reference(&" + acc + ", " + i + "))", disp + "[%u]", more, {},
                   false);
        close(w);
        close(w);
        return;
    }
    switch (t.kind) {
    case KindBaseType: {
        const std::string fmt = cPrintFormat(recordAs<BaseTypeInfo>(t)->name);
        w.line("printf(\"" + disp + ": " + fmt + "\\n\"" + args(idx) + ", " + castFor(fmt) + acc + ");");
        return;
    }
    case KindEnum: w.line("printf(\"" + disp + ": %d\\n\"" + args(idx) + ", (int) " + acc + ");"); return;
    case KindString:
        // A NULL string is printed with length 0 instead of being handed to strlen and %s.
        open(w, "if (" + acc + " != NULL)");
        w.line("printf(\"" + disp + "(%d): %s\\n\"" + args(idx) + ", (int) strlen(" + acc + "), " + acc + ");");
        close(w);
        open(w, "else");
        w.line("printf(\"" + disp + "(0): NULL\\n\"" + args(idx) + ");");
        close(w);
        return;
    case KindFwdStruct:
    case KindStruct:
    case KindUnion: {
        const TypeRef target = nesting::structOrUnion(t);
        // An embedded struct prints no label of its own; its PrintData writes the lines of its
        // members.
        if (!shared) {
            w.line(ccodec::nestedCall(n.depth, target, type + "PrintData", "&" + acc) + ";");
            return;
        }
        open(w, "if (" + acc + " == NULL)");
        w.line("printf(\"" + disp + ": NULL\\n\"" + args(idx) + ");");
        close(w);
        // This branch has to stand between the NULL test and the final `else`, as the three form
        // one chain. It ends the output for a sample whose pointers lead back to itself.
        if (n.depth) {
            // Printed no deeper than it may be read.
            open(w, "else if (" + ccodec::tooDeep() + ")");
            w.line("printf(\"" + disp + ": nested too deep\\n\"" + args(idx) + ");");
            close(w);
        }
        open(w, "else");
        w.line("printf(\"" + disp + ": %p\\n\"" + args(idx) + ", (const void*) " + acc + ");");
        w.line(ccodec::nestedCall(n.depth, target, type + "PrintData", acc, true) + ";");
        close(w);
        return;
    }
    case KindTypedef: {
        auto* td = recordAs<TypedefInfo>(t);
        // As in copying, the alias is replaced by its target and its dimensions, while label and
        // indices pass through unchanged.
        printValue(w, n, td->target, acc, disp, idx, td->dimensions, false);
        return;
    }
    default: return;
    }
}

// The labels of one branch are stacked so that they fall through to the same body, and `default:`
// may join explicit case labels.
void labels(CodeWriter& w, const UnionInfo* u, const UnionCaseInfo& c)
{
    for (auto l : c.labels)
        w.line("case " + cCaseLabel(u, l) + ":");
    if (c.isDefault)
        w.line("default:");
}

// Tells the callers whether they must add an empty `default:` themselves; a second one in the same
// switch would not compile.
bool hasDefault(const UnionInfo* u)
{
    for (const UnionCaseInfo& c : u->cases)
        if (c.isDefault)
            return true;
    return false;
}

}  // namespace

// Writes the deep copy of one type: the parent first, then the members in their declared order. A
// failed step returns false at once, so the destination may then be partly copied.
void CSourceGenerator::emitCopyEx(const TypeRef& self)
{
    const std::string t = cTypeName(self);
    CodeWriter& w = m_writer;
    Names n;
    n.depth = ccodec::counts(self);
    ccodec::functionHead(w, {"DDS_Boolean " + t + "CopyEx(", t + "* dst,", "const " + t + "* src,", "QNMemPool* pool)"},
                         t + "CopyEx", "dst, src, pool", n.depth);
    // Keeps the parameter used for types whose members need no memory.
    w.line("(void)pool;");
    if (self.kind == KindStruct) {
        const StructInfo* s = recordAs<StructInfo>(self);
        // The parent's CopyEx works on the same object through a cast, which relies on the
        // parent's fields lying at the start of the derived struct. The nesting level does not
        // change.
        if (s->base) {
            const std::string p = cTypeName(TypeRef{KindStruct, s->base});
            w.line("if (!" + ccodec::nestedCall(n.depth, TypeRef{KindStruct, s->base}, p + "CopyEx",
                                                 "(" + p + "*) dst, (const " + p + "*) src, pool") + ")");
            failFalse(w, "copy parent failed.");
            w.line("");
        }
        for (const MemberInfo& m : s->members) {
            // A shared member is a pointer to one object, so its dimensions are dropped and it
            // does not enter the array branch.
            copyMember(w, n, m.type, "dst->" + m.name, "src->" + m.name, m.shared ? std::vector<std::int64_t>{} : m.dimensions,
                       m.name, m.shared);
            w.line("");
        }
    } else if (self.kind == KindUnion) {
        const UnionInfo* u = recordAs<UnionInfo>(self);
        // The discriminator is copied first because the emitted switch reads it from the
        // destination to pick the branch.
        w.line("dst->_d = src->_d;").line("");
        w.line("switch (dst->_d)").line("{");
        for (const UnionCaseInfo& c : u->cases) {
            labels(w, u, c);
            open(w, "");
            copyMember(w, n, c.memberType, "dst->_u." + c.memberName, "src->_u." + c.memberName, c.memberDimensions,
                       c.memberName, false);
            w.line("break;");
            close(w);
        }
        // A discriminator that matches no branch is valid: only `_d` is copied and the function
        // succeeds.
        if (!hasDefault(u))
            w.line("default:").line("    break;");
        w.line("}");
    } else {
        auto* td = recordAs<TypedefInfo>(self);
        copyMember(w, n, td->target, "*dst", "*src", td->dimensions, "dst", false);
    }
    w.line("return true;");
    close(w);
    w.line("");
}

// Mirrors emitCopyEx but returns nothing, hence the final `false` given to functionHead, which
// keeps the forwarding call from returning a value.
void CSourceGenerator::emitPrintData(const TypeRef& self)
{
    const std::string t = cTypeName(self);
    CodeWriter& w = m_writer;
    Names n;
    n.depth = ccodec::counts(self);
    ccodec::functionHead(w, {"void " + t + "PrintData(const " + t + " *sample)"}, t + "PrintData", "sample", n.depth, false);
    // The NULL test comes first since everything after it dereferences the sample.
    w.line("if (sample == NULL)");
    open(w, "");
    w.line("printf(\"NULL\\n\");").line("return;");
    close(w);
    if (self.kind == KindStruct) {
        const StructInfo* s = recordAs<StructInfo>(self);
        if (s->base) {
            const std::string p = cTypeName(TypeRef{KindStruct, s->base});
            w.line(ccodec::nestedCall(n.depth, TypeRef{KindStruct, s->base}, p + "PrintData", "(const " + p + " *) sample") + ";")
                .line("");
        }
        for (const MemberInfo& m : s->members) {
            const std::string acc = "sample->" + m.name;
            // The same text serves as expression and as label, so the output shows the access
            // path, such as "sample->x: 5".
            printValue(w, n, m.type, acc, acc, {}, m.shared ? std::vector<std::int64_t>{} : m.dimensions, m.shared);
            w.line("printf(\"\\n\");").line("");
        }
    } else if (self.kind == KindUnion) {
        const UnionInfo* u = recordAs<UnionInfo>(self);
        printValue(w, n, u->discriminator, "sample->_d", "sample->_d", {}, {}, false);
        w.line("");
        w.line("switch (sample->_d)").line("{");
        for (const UnionCaseInfo& c : u->cases) {
            labels(w, u, c);
            open(w, "");
            const std::string acc = "sample->_u." + c.memberName;
            printValue(w, n, c.memberType, acc, acc, {}, c.memberDimensions, false);
            w.line("break;");
            close(w);
        }
        if (!hasDefault(u))
            w.line("default:").line("    break;");
        w.line("}");
    } else {
        auto* td = recordAs<TypedefInfo>(self);
        printValue(w, n, td->target, "*sample", "*sample", {}, td->dimensions, false);
    }
    close(w);
    w.line("");
}

// Writes placeholder functions that compile only when the macro is defined: the loan yields NULL,
// the return does nothing and the deserializer yields 0.
void CSourceGenerator::emitSampleBufLoans(const std::string& t)
{
    CodeWriter& w = m_writer;
    w << "#ifdef _QNDDS_INCLUDE_NO_SERIALIZE_MODE\n";
    w.line("DDS_Char* " + t + "LoanSampleBuf(" + t + "* sample, DDS_Boolean takeBuffer)");
    w.line("{").line("    return NULL;").line("}").line("");
    w.line("void " + t + "ReturnSampleBuf(DDS_Char* sampleBuf)").line("{").line("    ;").line("}").line("");
    w.line("DDS_Long " + t + "LoanDeserialize(" + t + "* sampleBuf,");
    ++w.level;
    w.line("CDRDeserializer* cdr,").line("DDS_ULong curIndex,").line("DDS_ULong totalNum,").line("DDS_Char* base,");
    w.line("DDS_ULong offset,").line("DDS_ULong space,").line("DDS_ULong fixedHeaderLen)");
    w.dedent();
    w.line("{").line("    return 0;").line("}").line("");
    w << "#endif/*_QNDDS_INCLUDE_NO_SERIALIZE_MODE*/\n\n";
}

void CSourceGenerator::emitOnSiteDeserialize(const TypeRef& self)
{
    CdrFunctions(m_writer, cTypeName, cTypeName).onSiteDeserialize(self);
}
