// <T>InitializeEx and <T>FinalizeEx of structs, unions and typedefs, and the
// member defaults the deserialisers write for members a stream lacked.
#include "CSourceGenerator.h"
#include "CTypeNames.h"
#include "CppSourceGenerator.h"
#include "CppSourceMembers.h"
#include "CppTypeNames.h"
#include "GeneratorConfig.h"
#include "Nesting.h"

using cppsrc::close;
using cppsrc::count;
using cppsrc::failBlock;
using cppsrc::open;
using cppsrc::realType;

namespace {

std::string firstEnumerator(const TypeRef& type)
{
    const EnumInfo* e = recordAs<EnumInfo>(type);
    const std::string first = e->literals.empty() ? std::string("0") : e->literals.front()->name;
    return cppScopeOf(type) + "::" + first;
}

}  // namespace

// Stems name the generated locals: "self->grid" gives the plain member name, while an element path
// such as "gridArray[gridIndex]" gives "nest1", then "nest2" and so on. The counter restarts with
// every InitializeEx or FinalizeEx written, so the numbers need to be unique within one function
// only.
std::string CppSourceGenerator::arrayStem(const std::string& path)
{
    // Element paths have no member name; a numbered stem keeps nested cursors apart.
    if (path.find('[') != std::string::npos || path.find('(') != std::string::npos)
        return "nest" + std::to_string(++m_nestCounter);
    return plainMemberName(path);
}

// Leaves the body open one level deep; the caller has to close it. The result type picks the name:
// "void" gives FinalizeEx, anything else InitializeEx.
void CppSourceGenerator::lifecycleHead(CodeWriter& w, const std::string& result, const std::string& n,
                                       const char* flag)
{
    w.line(result + " " + n + (result == "void" ? "FinalizeEx(" : "InitializeEx("));
    w.line("    " + n + "* self,").line("    QNMemPool* pool,").line(std::string("    DDS_Boolean ") + flag + ")");
    w.line("{");
    ++w.level;
}

bool CppSourceGenerator::writeMemberInitialize(CodeWriter& main, CodeWriter& alloc, CodeWriter& reuse,
                                               const TypeRef& type, const std::string& path,
                                               const std::vector<std::int64_t>& dims, const std::string& shown)
{
    return memberInitialize(main, alloc, reuse, type, path, dims, shown, false);
}

// Same text as for initialisation, with two differences: nested calls get a literal true instead
// of the allocateMemory parameter, and a failing struct or union makes the generated function
// return -2 instead of false.
bool CppSourceGenerator::writeMemberDefault(CodeWriter& main, CodeWriter& alloc, CodeWriter& reuse,
                                            const TypeRef& type, const std::string& path,
                                            const std::vector<std::int64_t>& dims, const std::string& shown)
{
    return memberInitialize(main, alloc, reuse, type, path, dims, shown, true);
}

// Spreads one value over three writers. main holds what runs unconditionally, alloc the body of
// "if (allocateMemory)", reuse the body of its else. Arrays and typedefs recurse until a plain
// value is left, so the switch below sees a type without dimensions.
bool CppSourceGenerator::memberInitialize(CodeWriter& main, CodeWriter& alloc, CodeWriter& reuse,
                                          const TypeRef& type, const std::string& path,
                                          const std::vector<std::int64_t>& dims, const std::string& shown,
                                          bool defaults)
{
    const std::string what = shown.empty() ? plainMemberName(path) : shown;
    const std::string t = realType(type);
    const std::string allocArg = defaults ? "true" : "allocateMemory";
    if (!dims.empty()) {
        // sizeof works here because the path names a real array. With "typedef long Row[4]; Row
        // grid[3];" the outer loop runs 3 times and the recursion arrives with one element of type
        // Row, so each memset clears exactly one row.
        if (type.kind == KindBaseType) {
            // Examples send what the initializer leaves: no byte is left unset.
            main.line("memset(" + path + ", 0, sizeof(" + path + "));");
            return true;
        }
        const bool nested = path.find('[') != std::string::npos || path.find('(') != std::string::npos;
        const std::string stem = arrayStem(path);
        const std::string cursor = stem + "Array", index = stem + "Index";
        // All dimensions are walked by a single loop over a flat element pointer: a struct array
        // [2][3] becomes one loop to 6.
        const std::string loop = "for (DDS_ULong " + index + " = 0; " + index + " < " + count(dims) + "; ++" + index + ")";
        // Only constructed elements get loops in alloc and reuse. Defaults leave both without
        // loops, because writeRemainingMemberDefaults drops what those writers collect.
        const bool sides = !defaults && isConstructedKind(type.kind, type.record);
        // For a direct member this declaration lands at function level, so the loops in alloc and
        // reuse, placed later in the same function, can use it too. For a nested element it sits
        // inside an outer loop of main and is out of scope there, hence the second declaration
        // below.
        main.line(t + "* " + cursor + " = (" + t + "*) " + path + ";");
        open(main, loop);
        if (sides) {
            for (CodeWriter* w : {&alloc, &reuse}) {
                // An inner cursor is declared where the outer loop of this writer runs.
                if (nested) {
                    w->line(t + "* " + cursor + " = (" + t + "*) " + path + ";");
                    w->line("(void)" + cursor + ";");  // this writer may have nothing to do per element
                }
                open(*w, loop);
            }
        }
        // The member's own name is handed down, so that failure messages show it rather than the
        // cursor expression.
        memberInitialize(main, alloc, reuse, type, cursor + "[" + index + "]", {}, what, defaults);
        if (sides) {
            close(alloc);
            close(reuse);
        }
        close(main);
        return true;
    }
    switch (type.kind) {
    case KindBaseType: main.line(path + " = 0;"); break;
    case KindString: {
        main.line(path + " = NULL;");
        const std::int64_t bound = recordAs<StringInfo>(type)->bound;
        // string<255> asks the pool for "255 + 1" bytes, the extra one for the terminator, and
        // starts as an empty string. An unbounded string gets no buffer and stays NULL from the
        // line in main.
        if (bound > 0) {
            alloc.line(path + " = (DDS_Char*) QNMalloc(pool, " + std::to_string(bound) + " + 1);");
            alloc.line("if (" + path + " == NULL)");
            failBlock(alloc, {"printf(\"Malloc for " + what + " failed.\");", "return false;"});
            alloc.line(path + "[0] = '\\0';");
        }
        reuse.line("if (" + path + " != NULL)");
        failBlock(reuse, {path + "[0] = '\\0';"});
        break;
    }
    // The sequence itself is set up in both modes; reserving its maximum is allocation and
    // therefore goes to alloc, for bounded sequences only.
    case KindSequence: {
        main.line(t + "_initialize_ex(&" + path + ", pool, " + allocArg + ");");
        const std::int64_t bound = recordAs<SequenceInfo>(type)->bound;
        if (bound > 0) {
            alloc.line("if (!" + t + "_set_maximum(&" + path + ", " + std::to_string(bound) + "))");
            failBlock(alloc, {"printf(\"Set maximum for " + what + " failed.\");", "return false;"});
        }
        break;
    }
    case KindEnum: main.line(path + " = " + firstEnumerator(type) + ";"); break;
    // A forward declaration that resolves to no struct writes nothing; one that does is handled as
    // that struct, whose name realType has already put into t.
    case KindFwdStruct:
        if (!recordAs<FwdStructInfo>(type)->resolved)
            break;
        [[fallthrough]];
    case KindStruct:
    case KindUnion:
        // The pointer form starts as NULL and allocates nothing. It does not apply to defaults,
        // where the caller writes the NULL for a @shared member itself.
        if (m_pointerMember && !defaults) {
            main.line(path + " = NULL;");
        } else {
            main.line("if (!" + t + "InitializeEx(&" + path + ", pool, " + allocArg + "))");
            failBlock(main, {"printf(\"Initialize member " + what + " failed.\");",
                             defaults ? "return -2;" : "return false;"});
        }
        break;
    case KindTypedef: {
        const TypedefInfo* td = recordAs<TypedefInfo>(type);
        // A typedef straight to a sequence has its own sequence type, so its functions carry the
        // typedef's name. Other typedefs are peeled: the target is written at the same path with
        // the typedef's dimensions. The check on dimensions matters, since an array of sequences
        // needs the element loop.
        if (td->target.kind == KindSequence && td->dimensions.empty()) {
            main.line(t + "_initialize_ex(&" + path + ", pool, " + allocArg + ");");
            break;
        }
        return memberInitialize(main, alloc, reuse, td->target, path, td->dimensions, shown, defaults);
    }
    default: break;
    }
    return true;
}

// Covers the named member and every own member after it, in declaration order; members of a base
// struct are not visited, and a name that matches nothing writes nothing. alloc and reuse are
// needed for the call but their text is thrown away, so a bounded string defaults to NULL without
// a buffer.
void CppSourceGenerator::writeRemainingMemberDefaults(CodeWriter& main, const StructInfo* s,
                                                      const std::string& memberName)
{
    CodeWriter alloc(main), reuse(main);
    bool on = false;
    for (const MemberInfo& m : s->members) {
        on = on || m.name == memberName;
        if (!on)
            continue;
        if (m.shared)
            main.line("sample->" + m.name + " = NULL;");
        else
            writeMemberDefault(main, alloc, reuse, m.type, "sample->" + m.name, m.dimensions, "");
    }
}

// Builds the function in a local writer and hands it to the file at the end, because the two
// allocation branches fill up side by side with the main text and are joined only after the last
// member.
bool CppSourceGenerator::writeInitializeEx(const TypeRef& self)
{
    const std::string n = cppDeclaredName(self);
    CodeWriter w;
    m_nestCounter = 0;
    lifecycleHead(w, "DDS_Boolean", n, "allocateMemory");
    CodeWriter alloc(w), reuse(w);
    open(alloc, "if (allocateMemory)");
    open(reuse, "else");
    if (self.kind == KindStruct) {
        const StructInfo* s = recordAs<StructInfo>(self);
        if (s->base) {
            const std::string p = cppTypeName(TypeRef{KindStruct, s->base});
            // The base part comes first, and its failure ends the function before any own member
            // is touched.
            w.line("if (!" + p + "InitializeEx((" + p + "*) self, pool, allocateMemory))");
            failBlock(w, {"printf(\"Initialize parent failed.\");", "return false;"});
            w.line("");
        }
        for (const MemberInfo& m : s->members) {
            // Set for one member at a time and cleared right after the call; a flag left on would
            // turn the next struct member held by value into a pointer.
            m_pointerMember = m.shared;
            // A @shared member is one pointer whatever its declarator.
            writeMemberInitialize(w, alloc, reuse, m.type, "self->" + m.name,
                                  m.shared ? std::vector<std::int64_t>{} : m.dimensions, "");
            m_pointerMember = false;
            w.line("");
        }
    } else if (self.kind == KindUnion) {
        const UnionInfo* u = recordAs<UnionInfo>(self);
        // Every case member is initialised, not just the one the starting discriminator selects.
        w.line("self->_d = " + initialDiscriminator(u, firstEnumerator, cppTypeName) + ";").line("");
        for (const UnionCaseInfo& c : u->cases) {
            writeMemberInitialize(w, alloc, reuse, c.memberType, "self->_u." + c.memberName, c.memberDimensions, "");
            w.line("");
        }
    } else {
        const TypedefInfo* td = recordAs<TypedefInfo>(self);
        // The typedef's value is the pointee, so the usual statements come out as "*self = 0;" or
        // "&*self".
        writeMemberInitialize(w, alloc, reuse, td->target, "*self", td->dimensions, "");
    }
    close(alloc);
    close(reuse);
    // The order is fixed: main declares the cursors and sets the pointers to NULL before alloc
    // fills them, and reuse opens with "else", so it must follow the closing brace of alloc
    // directly.
    w << alloc.text() << reuse.text();
    w.line("return true;");
    close(w);
    w.line("");
    // Whether a parameter goes unused is known only once the whole body exists. allocateMemory is
    // not listed because the "if" always names it.
    m_writer << cppsrc::markUnused(w.text(), {"self", "pool"});
    return true;
}

// main runs on every finalise, del only under "if (deletePointers)". The result does not signal
// success: writeFinalizeEx uses it just to put a blank line after a union case, and base types,
// enums and strings return false.
bool CppSourceGenerator::writeMemberFinalize(CodeWriter& main, CodeWriter& del, const TypeRef& type,
                                             const std::string& path, const std::vector<std::int64_t>& dims)
{
    if (type.kind == KindBaseType || type.kind == KindEnum)
        return false;
    const std::string t = realType(type);
    if (!dims.empty()) {
        // Numbers and enums hold nothing to release, and that includes an enum reached through
        // typedefs.
        if (!isConstructedKind(type.kind, type.record) || GenerationContext::resolveTypedef(type).kind == KindEnum)
            return true;
        const std::string stem = arrayStem(path);
        const std::string cursor = stem + "Array", index = stem + "Index";
        del.line(t + "* " + cursor + " = (" + t + "*) " + path + ";");
        open(del, "for (DDS_ULong " + index + " = 0; " + index + " < " + count(dims) + "; ++" + index + ")");
        // del is passed for both writers, so the entire element loop, including calls that a
        // single member would put into main, lies in the deletePointers block where its cursor is
        // declared.
        writeMemberFinalize(del, del, type, cursor + "[" + index + "]", {});
        close(del);
        return true;
    }
    switch (type.kind) {
    case KindFwdStruct:
        if (!recordAs<FwdStructInfo>(type)->resolved)
            return true;
        [[fallthrough]];
    case KindStruct:
    case KindUnion:
        if (m_pointerMember) {
            // The pointee belongs to its sample: finalised, then given back.
            // One too deep is given back alone: what it holds is left.
            const std::string finalize = ccodec::nestedCall(m_depth, nesting::structOrUnion(type), t + "FinalizeEx",
                                                            path + ", pool, deletePointers", true) + ";";
            std::vector<std::string> lines = {finalize};
            if (m_depth)
                lines = {"if (" + ccodec::deeperAllowed() + ")", "    " + finalize, "else",
                         "    printf(\"finalize " + path + " nested too deep.\");"};
            // These lines follow the depth test and run whichever branch it took. The pointee must
            // be finalised before its memory goes back, and the NULL makes a later finalise skip
            // the member.
            lines.insert(lines.end(), {"QNDealloc(pool, " + path + ");", path + " = NULL;"});
            del.line("if (" + path + " != NULL)");
            failBlock(del, lines);
        } else {
            // A struct or union held by value is finalised even when deletePointers is false; the
            // flag is passed on so that the callee decides about its own pointers.
            main.line(ccodec::nestedCall(m_depth, nesting::structOrUnion(type), t + "FinalizeEx",
                                         "&" + path + ", pool, deletePointers") + ";");
        }
        return true;
    case KindSequence: main.line(t + "_finalize(&" + path + ");"); return true;
    case KindString:
        // Unbounded strings are the sample's as much as bounded ones.
        del.line("if (" + path + " != NULL)");
        failBlock(del, {"QNDealloc(pool, " + path + ");", path + " = NULL;"});
        return false;
    case KindTypedef: {
        const TypedefInfo* td = recordAs<TypedefInfo>(type);
        // Mirrors the typedef case of memberInitialize: what was set up under the typedef's name
        // is finalised under it.
        if (td->target.kind == KindSequence && td->dimensions.empty()) {
            main.line(t + "_finalize(&" + path + ");");
            return true;
        }
        writeMemberFinalize(main, del, td->target, path, td->dimensions);
        return true;
    }
    default: return true;
    }
}

bool CppSourceGenerator::writeFinalizeEx(const TypeRef& self)
{
    const std::string n = cppDeclaredName(self);
    CodeWriter w;
    m_nestCounter = 0;
    // Must be set before countingHead and the member calls, which read it to choose between the
    // plain and the counting form.
    m_depth = ccodec::counts(self);
    countingHead(w, {"void " + n + "FinalizeEx(", n + "* self,", "QNMemPool* pool,", "DDS_Boolean deletePointers)"},
                 n + "FinalizeEx", "self, pool, deletePointers", false);
    CodeWriter del(w);
    open(del, "if (deletePointers)");
    if (self.kind == KindStruct) {
        const StructInfo* s = recordAs<StructInfo>(self);
        if (s->base) {
            const std::string p = cppTypeName(TypeRef{KindStruct, s->base});
            w.line(ccodec::nestedCall(m_depth, TypeRef{KindStruct, s->base}, p + "FinalizeEx",
                                      "(" + p + "*) self, pool, deletePointers") + ";")
                .line("");
        }
        // Own members follow the base part. Nested finalise calls collect in w and releases in
        // del, which is appended after the last member.
        for (const MemberInfo& m : s->members) {
            m_pointerMember = m.shared;
            writeMemberFinalize(w, del, m.type, "self->" + m.name, m.shared ? std::vector<std::int64_t>{} : m.dimensions);
            m_pointerMember = false;
        }
    } else if (self.kind == KindUnion) {
        for (const UnionCaseInfo& c : recordAs<UnionInfo>(self)->cases)
            if (writeMemberFinalize(w, del, c.memberType, "self->_u." + c.memberName, c.memberDimensions))
                w.line("");
    } else {
        const TypedefInfo* td = recordAs<TypedefInfo>(self);
        writeMemberFinalize(w, del, td->target, "*self", td->dimensions);
    }
    close(del);
    w << del.text();
    close(w);
    w.line("");
    // "depth" is a parameter of the counting form only; marking it in the plain form would name
    // something undeclared and break the generated code.
    m_writer << cppsrc::markUnused(w.text(), m_depth ? std::vector<std::string>{"self", "pool", "depth"}
                                                     : std::vector<std::string>{"self", "pool"});
    // Cleared so that the next function written does not take over the counting form from this
    // one.
    m_depth = false;
    return true;
}

void CppSourceGenerator::countingHead(CodeWriter& w, const std::vector<std::string>& head, const std::string& function,
                                      const std::string& args, bool returns)
{
    if (!m_depth) {
        ccodec::openHead(w, head);
        return;
    }
    // The function as declared goes straight to the file: only the counting form's parameters may go unused.
    ccodec::forwardToCounting(m_writer, head, function, args, returns);
    ccodec::openHead(w, ccodec::countingHead(head, function));
}
