// <T>CopyEx and <T>PrintData of structs, unions and typedefs.
#include "CppSourceGenerator.h"
#include "CppSourceMembers.h"
#include "CppTypeNames.h"
#include "Nesting.h"

using cppsrc::close;
using cppsrc::count;
using cppsrc::failBlock;
using cppsrc::open;
using cppsrc::realType;

namespace {

int elementSize(const TypeRef& t)
{
    return t.kind == KindEnum ? recordAs<EnumInfo>(t)->bitBound / 8 : recordAs<BaseTypeInfo>(t)->size;
}

bool sequenceLike(const TypeRef& t)
{
    if (t.kind == KindSequence)
        return true;
    if (t.kind != KindTypedef)
        return false;
    const TypedefInfo* td = recordAs<TypedefInfo>(t);
    return td->target.kind == KindSequence && td->dimensions.empty();
}

const TypeRef& sequenceElement(const TypeRef& t)
{
    if (t.kind == KindSequence)
        return recordAs<SequenceInfo>(t)->element;
    return recordAs<SequenceInfo>(recordAs<TypedefInfo>(t)->target)->element;
}

bool structLike(const TypeRef& t)
{
    return t.kind == KindStruct || t.kind == KindUnion ||
        (t.kind == KindFwdStruct && recordAs<FwdStructInfo>(t)->resolved);
}

// Case labels in ascending order, then the default; a switch without a
// default case gets an empty one so that no discriminator value is unhandled.
void caseLabels(CodeWriter& w, const UnionInfo* u, const UnionCaseInfo& c)
{
    for (std::int64_t l : c.labels)
        w.line("case " + cCaseLabel(u, l) + ":");
    if (c.isDefault)
        w.line("default:");
}

void emptyDefault(CodeWriter& w, const UnionInfo* u)
{
    for (const UnionCaseInfo& c : u->cases)
        if (c.isDefault)
            return;
    w.line("default:").line("    break;");
}

// 64-bit values are long on this platform: cast to what the format names.
std::string printCast(const std::string& format)
{
    if (format == "%lld")
        return "(long long) ";
    if (format == "%llu")
        return "(unsigned long long) ";
    return "";
}

std::string indexArguments(const std::vector<std::string>& names)
{
    std::string out;
    for (const std::string& n : names)
        out += ", " + n;
    return out;
}

}  // namespace

// ---------------------------------------------------------------- copy

void CppSourceGenerator::writeMemberCopy(CodeWriter& w, const TypeRef& type, const std::string& dst,
                                         const std::string& src, const std::vector<std::int64_t>& dims,
                                         const std::string& shown)
{
    const std::string what = shown.empty() ? plainMemberName(dst) : shown;
    const std::string t = realType(type);
    const std::string failure = "printf(\"copy member " + what + " failed.\");";
    if (!dims.empty()) {
        if (type.kind == KindBaseType || type.kind == KindEnum) {
            w.line("memcpy(" + dst + ", " + src + ", " + std::to_string(elementSize(type)) + " * " + count(dims) + ");");
            return;
        }
        const std::string stem = arrayStem(dst);
        const std::string srcArray = stem + "SrcArray", dstArray = stem + "DstArray", index = stem + "Index";
        w.line(t + "* " + srcArray + " = (" + t + "*) " + src + ";");
        w.line(t + "* " + dstArray + " = (" + t + "*) " + dst + ";");
        open(w, "for (DDS_ULong " + index + " = 0; " + index + " < " + count(dims) + "; ++" + index + ")");
        writeMemberCopy(w, type, dstArray + "[" + index + "]", srcArray + "[" + index + "]", {}, what);
        close(w);
        return;
    }
    if (sequenceLike(type)) {
        w.line("if (!" + t + "_copy(&" + dst + ", &" + src + "))");
        failBlock(w, {failure, "return false;"});
        return;
    }
    if (structLike(type)) {
        const TypeRef target = nesting::structOrUnion(type);
        if (!m_pointerMember) {
            w.line("if (!" + ccodec::nestedCall(m_depth, target, t + "CopyEx", "&" + dst + ", &" + src + ", pool") + ")");
            failBlock(w, {failure, "return false;"});
            return;
        }
        // The pointee belongs to its sample: copied deeply, never shared.
        open(w, "if (" + src + " == NULL)");
        w.line("if (" + dst + " != NULL)");
        failBlock(w, {ccodec::nestedCall(m_depth, target, t + "FinalizeEx", dst + ", pool, true", true) + ";",
                      "QNDealloc(pool, " + dst + ");", dst + " = NULL;"});
        close(w);
        open(w, "else");
        if (m_depth) {
            w.line("if (" + ccodec::tooDeep() + ")");
            failBlock(w, {"printf(\"copy member " + what + " nested too deep.\");", "return false;"});
        }
        open(w, "if (" + dst + " == NULL)");
        w.line(dst + " = (" + t + "*) QNMalloc(pool, sizeof(" + t + "));");
        w.line("if (" + dst + " == NULL)");
        failBlock(w, {failure, "return false;"});
        w.line("if (!" + t + "InitializeEx(" + dst + ", pool, true))");
        failBlock(w, {t + "FinalizeEx(" + dst + ", pool, true);", "QNDealloc(pool, " + dst + ");", dst + " = NULL;",
                      failure, "return false;"});
        close(w);
        w.line("if (!" + ccodec::nestedCall(m_depth, target, t + "CopyEx", dst + ", " + src + ", pool", true) + ")");
        failBlock(w, {failure, "return false;"});
        close(w);
        return;
    }
    switch (type.kind) {
    case KindBaseType:
    case KindEnum: w.line(dst + " = " + src + ";"); return;
    case KindString: {
        const std::int64_t bound = recordAs<StringInfo>(type)->bound;
        w.line("if (" + src + " == NULL)");
        failBlock(w, {"QNDealloc(pool, " + dst + ");", dst + " = NULL;"});
        open(w, "else");
        if (bound < 0) {
            w.line("DDS_ULong srcLen = strlen(" + src + ");").line("DDS_Long dstLen = -1;");
            w.line("if (" + dst + " == NULL)");
            failBlock(w, {"dstLen = srcLen + 1;"});
            w.line("else if (strlen(" + dst + ") < srcLen)");
            failBlock(w, {"QNDealloc(pool, " + dst + ");", "dstLen = srcLen + 1;"});
            open(w, "if (dstLen >= 0)");
            w.line(dst + " = (DDS_Char*) QNMalloc(pool, dstLen);");
        } else {
            // The target's buffer holds bound + 1 bytes: a longer source is refused.
            w.line("if (strlen(" + src + ") > " + std::to_string(bound) + ")");
            failBlock(w, {failure, "return false;"});
            open(w, "if (" + dst + " == NULL)");
            w.line(dst + " = (DDS_Char*) QNMalloc(pool, " + std::to_string(bound) + " + 1);");
        }
        w.line("if (" + dst + " == NULL)");
        failBlock(w, {"printf(\"malloc for " + what + " failed.\");", "return false;"});
        close(w);
        w.line("strcpy(" + dst + ", " + src + ");");
        close(w);
        return;
    }
    case KindTypedef: {
        const TypedefInfo* td = recordAs<TypedefInfo>(type);
        writeMemberCopy(w, td->target, dst, src, td->dimensions, shown);
        return;
    }
    default: return;
    }
}

bool CppSourceGenerator::writeCopyEx(const TypeRef& self)
{
    const std::string n = cppDeclaredName(self);
    CodeWriter w;
    m_nestCounter = 0;
    m_depth = ccodec::counts(self);
    countingHead(w, {"DDS_Boolean " + n + "CopyEx(", n + "* dst,", "const " + n + "* src,", "QNMemPool* pool)"},
                 n + "CopyEx", "dst, src, pool", true);
    if (self.kind == KindStruct) {
        const StructInfo* s = recordAs<StructInfo>(self);
        if (s->base) {
            const std::string p = cppTypeName(TypeRef{KindStruct, s->base});
            w.line("if (!" + ccodec::nestedCall(m_depth, TypeRef{KindStruct, s->base}, p + "CopyEx",
                                                 "(" + p + "*) dst, (const " + p + "*) src, pool") + ")");
            failBlock(w, {"printf(\"copy parent failed.\");", "return false;"});
            w.line("");
        }
        for (const MemberInfo& m : s->members) {
            m_pointerMember = m.shared;
            writeMemberCopy(w, m.type, "dst->" + m.name, "src->" + m.name,
                            m.shared ? std::vector<std::int64_t>{} : m.dimensions, "");
            m_pointerMember = false;
        }
    } else if (self.kind == KindUnion) {
        const UnionInfo* u = recordAs<UnionInfo>(self);
        w.line("dst->_d = src->_d;").line("").line("switch (dst->_d)").line("{");
        for (const UnionCaseInfo& c : u->cases) {
            caseLabels(w, u, c);
            open(w, "");
            writeMemberCopy(w, c.memberType, "dst->_u." + c.memberName, "src->_u." + c.memberName, c.memberDimensions,
                            "");
            w.line("break;");
            close(w);
        }
        emptyDefault(w, u);
        w.line("}");
    } else {
        const TypedefInfo* td = recordAs<TypedefInfo>(self);
        writeMemberCopy(w, td->target, "*dst", "*src", td->dimensions, "");
    }
    w.line("return true;");
    close(w);
    w.line("");
    m_writer << cppsrc::markUnused(w.text(), m_depth ? std::vector<std::string>{"dst", "src", "pool", "depth"}
                                                     : std::vector<std::string>{"dst", "src", "pool"});
    m_depth = false;
    return true;
}

// ---------------------------------------------------------------- print

void CppSourceGenerator::writeMemberPrintData(CodeWriter& w, const TypeRef& type, const std::string& path,
                                              const std::string& label, const std::vector<std::string>& indexNames,
                                              const std::vector<std::int64_t>& dims)
{
    const std::string t = realType(type);
    const std::string args = indexArguments(indexNames);
    if (!dims.empty()) {
        const std::string stem = arrayStem(path);
        const std::string array = stem + "Array", index = stem + "Index";
        w.line(t + "* " + array + " = (" + t + "*) " + path + ";");
        open(w, "for (DDS_ULong " + index + " = 0; " + index + " < " + count(dims) + "; ++" + index + ")");
        writeMemberPrintData(w, type, array + "[" + index + "]", array + "[%u]", {index}, {});
        w.line("printf(\"\\n\");");
        close(w);
        return;
    }
    if (sequenceLike(type)) {
        const bool nested = path.find('[') != std::string::npos || path.find('(') != std::string::npos;
        const std::string stem = arrayStem(path);
        // An inner loop needs an index of its own: the element path names the outer one.
        const std::string i = nested ? stem + "I" : "i";
        w.line("DDS_ULong " + stem + "TmpLen = " + t + "_get_length(&" + path + ");");
        w.line("printf(\"" + path + ": %d\\n\", " + stem + "TmpLen);");
        open(w, "for (DDS_ULong " + i + " = 0; " + i + " < " + stem + "TmpLen; ++" + i + ")");
        writeMemberPrintData(w, sequenceElement(type), "*" + t + "_get_reference(&" + path + ", " + i + ")",
                             path + "[%u]", {i}, {});
        close(w);
        return;
    }
    if (structLike(type)) {
        const TypeRef target = nesting::structOrUnion(type);
        if (!m_pointerMember) {
            w.line(ccodec::nestedCall(m_depth, target, t + "PrintData", "&" + path) + ";");
            return;
        }
        w.line("if (" + path + " == NULL)");
        failBlock(w, {"printf(\"" + path + ": NULL\\n\");"});
        if (m_depth) {
            // Printed no deeper than it may be read.
            w.line("else if (" + ccodec::tooDeep() + ")");
            failBlock(w, {"printf(\"" + path + ": nested too deep\\n\");"});
        }
        w.line("else");
        failBlock(w, {"printf(\"" + path + ": %p\\n\", (const void*) " + path + ");",
                      ccodec::nestedCall(m_depth, target, t + "PrintData", path, true) + ";"});
        return;
    }
    switch (type.kind) {
    case KindBaseType: {
        const std::string format = printFormat(recordAs<BaseTypeInfo>(type)->name);
        w.line("printf(\"" + label + ": " + format + "\\n\"" + args + ", " + printCast(format) + path + ");");
        return;
    }
    case KindEnum: w.line("printf(\"" + label + ": %d\\n\"" + args + ", " + path + ");"); return;
    case KindString:
        w.line("if (" + path + " != NULL)");
        failBlock(w, {"printf(\"" + label + "(%d): %s\\n\"" + args + ", (int) strlen(" + path + "), " + path + ");"});
        w.line("else");
        failBlock(w, {"printf(\"" + label + "(0): NULL\\n\"" + args + ");"});
        return;
    case KindTypedef: {
        const TypedefInfo* td = recordAs<TypedefInfo>(type);
        writeMemberPrintData(w, td->target, path, label, indexNames, td->dimensions);
        return;
    }
    default: return;
    }
}

bool CppSourceGenerator::writePrintData(const TypeRef& self)
{
    const std::string n = cppDeclaredName(self);
    CodeWriter& w = m_writer;
    m_nestCounter = 0;
    m_depth = ccodec::counts(self);
    countingHead(w, {"void " + n + "PrintData(const " + n + " *sample)"}, n + "PrintData", "sample", false);
    w.line("if (sample == NULL)");
    failBlock(w, {"printf(\"NULL\\n\");", "return;"});
    if (self.kind == KindStruct) {
        const StructInfo* s = recordAs<StructInfo>(self);
        if (s->base) {
            const std::string p = cppTypeName(TypeRef{KindStruct, s->base});
            w.line(ccodec::nestedCall(m_depth, TypeRef{KindStruct, s->base}, p + "PrintData", "(const " + p + " *) sample") +
                   ";")
                .line("");
        }
        for (const MemberInfo& m : s->members) {
            m_pointerMember = m.shared;
            const std::string path = "sample->" + m.name;
            writeMemberPrintData(w, m.type, path, path, {}, m.shared ? std::vector<std::int64_t>{} : m.dimensions);
            m_pointerMember = false;
            w.line("printf(\"\\n\");").line("");
        }
    } else if (self.kind == KindUnion) {
        const UnionInfo* u = recordAs<UnionInfo>(self);
        writeMemberPrintData(w, u->discriminator, "sample->_d", "sample->_d", {}, {});
        w.line("").line("switch (sample->_d)").line("{");
        for (const UnionCaseInfo& c : u->cases) {
            caseLabels(w, u, c);
            open(w, "");
            const std::string path = "sample->_u." + c.memberName;
            writeMemberPrintData(w, c.memberType, path, path, {}, c.memberDimensions);
            w.line("break;");
            close(w);
        }
        emptyDefault(w, u);
        w.line("}");
    } else {
        const TypedefInfo* td = recordAs<TypedefInfo>(self);
        writeMemberPrintData(w, td->target, "*sample", "*sample", {}, td->dimensions);
    }
    close(w);
    w.line("");
    m_depth = false;
    return true;
}
