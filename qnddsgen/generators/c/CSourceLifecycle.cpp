// <T>InitializeEx and <T>FinalizeEx of structs, unions and typedefs.
#include "CSourceCodec.h"
#include "CSourceGenerator.h"
#include "CTypeNames.h"
#include "GeneratorConfig.h"
#include "Logger.h"

namespace {

std::string count(const std::vector<std::int64_t>& dims)
{
    return std::to_string(static_cast<unsigned long long>(CodeGenerator::dimensionProduct(dims)));
}

// The dimensions of an array member together with those of the typedefs its type goes through.
std::vector<std::int64_t> allDimensions(TypeRef t, std::vector<std::int64_t> dims)
{
    while (t.kind == KindTypedef) {
        const TypedefInfo* td = recordAs<TypedefInfo>(t);
        dims.insert(dims.end(), td->dimensions.begin(), td->dimensions.end());
        t = td->target;
    }
    return dims;
}

void open(CodeWriter& w, const std::string& head)
{
    w.line(head).line("{");
    ++w.level;
}

void close(CodeWriter& w)
{
    w.dedent();
    w.line("}");
}

// Signature and opening brace of <T>InitializeEx or <T>FinalizeEx.
void openLifecycle(CodeWriter& w, const std::string& head, const std::string& t, const char* flag)
{
    w.line(head + "(");
    ++w.level;
    w.line(t + "* self,").line("QNMemPool* pool,").line(std::string("DDS_Boolean ") + flag + ")");
    w.dedent();
    w.line("{");
    ++w.level;
    // Types without mutable members take no memory from the pool; a struct
    // of members without initial values leaves itself as it is.
    w.line("(void)self;").line("(void)pool;");
}

// Closes both branches, appends them and ends the function.
void closeInitialize(CodeWriter& w, CodeWriter& alloc, CodeWriter& noAlloc)
{
    close(alloc);
    close(noAlloc);
    w << alloc.text() << noAlloc.text();
    w.line("return true;");
    w.dedent();
    w.line("}").line("");
}

// <T>FinalizeEx, and for a type that counts levels its form with the depth.
void openFinalize(CodeWriter& w, const TypeRef& self, const std::string& t)
{
    ccodec::functionHead(w, {"void " + t + "FinalizeEx(", t + "* self,", "QNMemPool* pool,", "DDS_Boolean deletePointers)"},
                         t + "FinalizeEx", "self, pool, deletePointers", ccodec::counts(self), false);
    // A type without mutable members has nothing to give back.
    w.line("(void)self;").line("(void)pool;");
}

// The first literal of an enum: its value is one every reader takes.
std::string firstLiteral(const TypeRef& t)
{
    const EnumInfo* e = recordAs<EnumInfo>(t);
    return e->literals.empty() ? std::string("0") : e->literals.front()->name;
}

void closeFinalize(CodeWriter& w, CodeWriter& dp)
{
    close(dp);
    w << dp.text();
    w.dedent();
    w.line("}").line("");
}

}  // namespace

bool CSourceGenerator::emitInitializeLocals(CodeWriter& w, const TypeRef& type, const std::string& name,
                                            bool noDimensions)
{
    if (type.kind == KindEnum)
        return false;
    if (noDimensions) {
        if (type.kind == KindTypedef) {
            auto* td = recordAs<TypedefInfo>(type);
            if (td->target.kind != KindSequence)
                return emitInitializeLocals(w, td->target, name, td->dimensions.empty());
        }
        return true;
    }
    TypeRef r = GenerationContext::resolveTypedef(type);
    if (type.kind != KindBaseType && r.kind != KindEnum && r.kind != KindBaseType) {
        w.line(cTypeName(type) + "* " + name + "Array;");
        w.line("DDS_ULong " + name + "Index;");
    }
    return true;
}

bool CSourceGenerator::emitMemberInitialize(CodeWriter& main, CodeWriter& alloc, CodeWriter& noAlloc,
                                            const TypeRef& type, const std::string& expr,
                                            const std::vector<std::int64_t>& dims, const std::string& label,
                                            bool reset)
{
    const std::string what = label.empty() ? expr : label;
    const std::string mtype = cTypeName(type);
    const std::string allocArg = reset ? "true" : "allocateMemory";
    const std::string failValue = reset ? "-2" : "false";
    if (type.kind == KindEnum && dims.empty()) {
        // An enum starts at its first literal: the zero bytes may be no literal.
        main.line(expr + " = " + firstLiteral(type) + ";");
        return true;
    }
    if (!dims.empty()) {
        TypeRef r = GenerationContext::resolveTypedef(type);
        if (type.kind == KindBaseType || r.kind == KindBaseType) {
            // Examples send what the initializer leaves: no byte is left unset.
            main.line("memset(" + expr + ", 0, sizeof(" + expr + "));");
            return true;
        }
        if (r.kind == KindEnum) {
            const std::string e = cTypeName(r), stem = "enum" + std::to_string(++m_localCounter);
            main.line("{");
            ++main.level;
            main.line(e + "* " + stem + "Array = (" + e + "*) " + expr + ";").line("DDS_ULong " + stem + "Index;");
            open(main, "for (" + stem + "Index = 0; " + stem + "Index < " + count(allDimensions(type, dims)) + "; ++" +
                           stem + "Index)");
            main.line(stem + "Array[" + stem + "Index] = " + firstLiteral(r) + ";");
            close(main);
            close(main);
            return true;
        }
        // An element of an outer array gets a cursor of its own in a block.
        const bool nested = expr.find('[') != std::string::npos || expr.find('(') != std::string::npos;
        const std::string stem = nested ? "nest" + std::to_string(++m_localCounter) : memberVariableStem(expr);
        const std::string cursor = stem + "Array", index = stem + "Index";
        const std::string loop = "for (" + index + " = 0; " + index + " < " + count(dims) + "; ++" + index + ")";
        bool constructed = !reset && isConstructedKind(type.kind, type.record);
        auto begin = [&](CodeWriter& w, bool assign) {
            if (nested) {
                open(w, "");
                w.line(mtype + "* " + cursor + " = (" + mtype + "*) " + expr + ";").line("DDS_ULong " + index + ";");
                w.line("(void)" + cursor + ";");  // a branch may have nothing to do per element
            } else if (assign) {
                w.line(cursor + " = (" + mtype + "*) " + expr + ";");
            }
            open(w, loop);
        };
        auto end = [&](CodeWriter& w) {
            close(w);
            if (nested)
                close(w);
        };
        begin(main, true);
        if (constructed) {
            begin(alloc, false);
            begin(noAlloc, false);
        }
        emitMemberInitialize(main, alloc, noAlloc, type, cursor + "[" + index + "]", {}, what, reset);
        end(main);
        if (constructed) {
            end(alloc);
            end(noAlloc);
        }
        return true;
    }
    switch (type.kind) {
    case KindBaseType: main.line(expr + " = 0;"); break;
    case KindString: {
        main.line(expr + " = NULL;");
        if (reset)
            break;
        std::int64_t bound = recordAs<StringInfo>(type)->bound;
        if (bound > 0) {
            alloc.line(expr + " = (DDS_Char*) QNMalloc(pool, " + std::to_string(bound) + " + 1);");
            open(alloc, "if (" + expr + " == NULL)");
            alloc.line("printf(\"Malloc for " + what + " failed.\");").line("return false;");
            close(alloc);
            alloc.line(expr + "[0] = '\\0';");
        }
        open(noAlloc, "if (" + expr + " != NULL)");
        noAlloc.line(expr + "[0] = '\\0';");
        close(noAlloc);
        break;
    }
    case KindSequence: {
        main.line(mtype + "_initialize_ex(&" + expr + ", pool, " + allocArg + ");");
        if (reset)
            break;
        std::int64_t bound = recordAs<SequenceInfo>(type)->bound;
        std::string max;
        if (bound > 0) {
            max = std::to_string(bound);
        } else if (!GeneratorConfig::instance().unbounded) {
            std::int64_t cfg = GeneratorConfig::instance().sequenceBound;
            max = cfg != 0 ? std::to_string(cfg) : "255";
        }
        if (!max.empty()) {
            open(alloc, "if (!" + mtype + "_set_maximum(&" + expr + ", " + max + "))");
            alloc.line("printf(\"Set maximum for " + what + " failed.\");").line("return false;");
            close(alloc);
        }
        break;
    }
    case KindStruct:
    case KindUnion:
        if (m_pointerFlag) {
            main.line(expr + " = NULL;");
        } else {
            open(main, "if (!" + mtype + "InitializeEx(&" + expr + ", pool, " + allocArg + "))");
            main.line("printf(\"Initialize member " + what + " failed.\");").line("return " + failValue + ";");
            close(main);
        }
        break;
    case KindTypedef: {
        auto* td = recordAs<TypedefInfo>(type);
        if (td->target.kind == KindSequence) {
            main.line(mtype + "_initialize_ex(&" + expr + ", pool, " + allocArg + ");");
            break;
        }
        return emitMemberInitialize(main, alloc, noAlloc, td->target, expr, td->dimensions, what, reset);
    }
    default: break;
    }
    return true;
}

void CSourceGenerator::emitStructInitializeEx(StructInfo* s)
{
    const std::string t = cTypeName(TypeRef{KindStruct, s});
    CodeWriter& w = m_writer;
    openLifecycle(w, "DDS_Boolean " + t + "InitializeEx", t, "allocateMemory");
    for (const MemberInfo& m : s->members) {
        if (m.spare) {
            // Reported once per member; the run fails instead of writing unusable code.
            Logger::error() << "当前语言不支持稀疏类型 (" << m.sourcePath << ":" << m.loc.line << ":" << m.loc.column
                            << ")\n";
            runFailed() = true;
            continue;
        }
        if (!m.shared)
            emitInitializeLocals(w, m.type, m.name, m.dimensions.empty());
    }
    CodeWriter alloc(w), noAlloc(w);
    open(alloc, "if (allocateMemory)");
    open(noAlloc, "else");
    if (s->base) {
        const std::string p = cTypeName(TypeRef{KindStruct, s->base});
        open(w, "if (!" + p + "InitializeEx((" + p + "*) self, pool, allocateMemory))");
        w.line("printf(\"Initialize parent failed.\");").line("return false;");
        close(w);
        w.line("");
    }
    for (const MemberInfo& m : s->members) {
        m_pointerFlag = m.shared;
        const std::vector<std::int64_t> dims = m.shared ? std::vector<std::int64_t>{} : m.dimensions;
        if (emitMemberInitialize(w, alloc, noAlloc, m.type, "self->" + m.name, dims, ""))
            w.line("");
        m_pointerFlag = false;
    }
    closeInitialize(w, alloc, noAlloc);
}

void CSourceGenerator::emitUnionInitializeEx(UnionInfo* u)
{
    const std::string t = cTypeName(TypeRef{KindUnion, u});
    CodeWriter& w = m_writer;
    openLifecycle(w, "DDS_Boolean " + t + "InitializeEx", t, "allocateMemory");
    for (const UnionCaseInfo& c : u->cases)
        if (emitInitializeLocals(w, c.memberType, c.memberName, c.memberDimensions.empty()))
            w.line("");
    CodeWriter alloc(w), noAlloc(w);
    open(alloc, "if (allocateMemory)");
    open(noAlloc, "else");
    w.line("self->_d = " + initialDiscriminator(u, firstLiteral, cTypeName) + ";").line("");
    for (const UnionCaseInfo& c : u->cases)
        if (emitMemberInitialize(w, alloc, noAlloc, c.memberType, "self->_u." + c.memberName, c.memberDimensions, ""))
            w.line("");
    closeInitialize(w, alloc, noAlloc);
}

void CSourceGenerator::emitTypedefInitializeEx(TypedefInfo* td)
{
    const std::string t = cTypeName(TypeRef{KindTypedef, td});
    CodeWriter& w = m_writer;
    openLifecycle(w, "DDS_Boolean " + t + "InitializeEx", t, "allocateMemory");
    emitInitializeLocals(w, td->target, "self", td->dimensions.empty());
    CodeWriter alloc(w), noAlloc(w);
    open(alloc, "if (allocateMemory)");
    open(noAlloc, "else");
    emitMemberInitialize(w, alloc, noAlloc, td->target, "*self", td->dimensions, "");
    closeInitialize(w, alloc, noAlloc);
}

bool CSourceGenerator::emitFinalizeLocals(CodeWriter& w, const TypeRef& type, const std::string& name,
                                          bool noDimensions)
{
    if (type.kind == KindBaseType || type.kind == KindEnum)
        return false;
    if (noDimensions) {
        if (type.kind == KindTypedef) {
            auto* td = recordAs<TypedefInfo>(type);
            return emitFinalizeLocals(w, td->target, name, td->dimensions.empty());
        }
        return type.kind != KindString;
    }
    TypeRef r = GenerationContext::resolveTypedef(type);
    if (r.kind != KindBaseType && r.kind != KindEnum) {
        w.line(cTypeName(type) + "* " + name + "Array;");
        w.line("DDS_ULong " + name + "Index;");
    }
    return type.kind != KindString;
}

bool CSourceGenerator::emitMemberFinalize(CodeWriter& main, CodeWriter& dp, const TypeRef& type,
                                          const std::string& expr, const std::vector<std::int64_t>& dims)
{
    const std::string mtype = cTypeName(type);
    if (type.kind == KindBaseType || type.kind == KindEnum)
        return false;
    if (!dims.empty()) {
        TypeRef r = GenerationContext::resolveTypedef(type);
        if (r.kind == KindBaseType || r.kind == KindEnum)
            return true;
        const bool nested = expr.find('[') != std::string::npos || expr.find('(') != std::string::npos;
        const std::string stem = nested ? "nest" + std::to_string(++m_localCounter) : memberVariableStem(expr);
        const std::string cursor = stem + "Array", index = stem + "Index";
        if (nested) {
            open(dp, "");
            dp.line(mtype + "* " + cursor + " = (" + mtype + "*) " + expr + ";").line("DDS_ULong " + index + ";");
        } else {
            dp.line(cursor + " = (" + mtype + "*) " + expr + ";");
        }
        open(dp, "for (" + index + " = 0; " + index + " < " + count(dims) + "; ++" + index + ")");
        if (r.kind == KindString)
            emitMemberFinalize(main, dp, type, cursor + "[" + index + "]", {});
        else
            emitMemberFinalize(dp, dp, type, cursor + "[" + index + "]", {});
        close(dp);
        if (nested)
            close(dp);
        return true;
    }
    switch (type.kind) {
    case KindStruct:
    case KindUnion:
        if (m_pointerFlag) {
            // The pointee belongs to its sample: finalised and given back with
            // it. One too deep is given back alone: what it holds is left.
            open(dp, "if (" + expr + " != NULL)");
            const std::string finalize =
                ccodec::nestedCall(m_depth, type, mtype + "FinalizeEx", expr + ", pool, deletePointers", true) + ";";
            if (m_depth) {
                dp.line("if (" + ccodec::deeperAllowed() + ")").line("    " + finalize);
                dp.line("else").line("    printf(\"finalize " + expr + " nested too deep.\");");
            } else {
                dp.line(finalize);
            }
            dp.line("QNDealloc(pool, " + expr + ");").line(expr + " = NULL;");
            close(dp);
        } else {
            main.line(ccodec::nestedCall(m_depth, type, mtype + "FinalizeEx", "&" + expr + ", pool, deletePointers") + ";");
        }
        return true;
    case KindSequence: main.line(mtype + "_finalize(&" + expr + ");"); return true;
    case KindTypedef: {
        auto* td = recordAs<TypedefInfo>(type);
        if (td->target.kind == KindSequence) {
            main.line(mtype + "_finalize(&" + expr + ");");
            return true;
        }
        return emitMemberFinalize(main, dp, td->target, expr, td->dimensions);
    }
    case KindString:
        // Bounded and unbounded strings alike were allocated by the sample.
        open(dp, "if (" + expr + " != NULL)");
        dp.line("QNDealloc(pool, " + expr + ");").line(expr + " = NULL;");
        close(dp);
        return false;
    default: return true;
    }
}

void CSourceGenerator::emitStructFinalizeEx(StructInfo* s)
{
    const std::string t = cTypeName(TypeRef{KindStruct, s});
    CodeWriter& w = m_writer;
    m_depth = ccodec::counts(TypeRef{KindStruct, s});
    openFinalize(w, TypeRef{KindStruct, s}, t);
    for (const MemberInfo& m : s->members)
        if (!m.shared)
            emitFinalizeLocals(w, m.type, m.name, m.dimensions.empty());
    CodeWriter dp(w);
    open(dp, "if (deletePointers)");
    if (s->base) {
        const std::string p = cTypeName(TypeRef{KindStruct, s->base});
        w.line(ccodec::nestedCall(m_depth, TypeRef{KindStruct, s->base}, p + "FinalizeEx",
                                  "(" + p + "*) self, pool, deletePointers") + ";")
            .line("");
    }
    for (const MemberInfo& m : s->members) {
        m_pointerFlag = m.shared;
        emitMemberFinalize(w, dp, m.type, "self->" + m.name, m.shared ? std::vector<std::int64_t>{} : m.dimensions);
        m_pointerFlag = false;
    }
    closeFinalize(w, dp);
    m_depth = false;
}

void CSourceGenerator::emitUnionFinalizeEx(UnionInfo* u)
{
    const std::string t = cTypeName(TypeRef{KindUnion, u});
    CodeWriter& w = m_writer;
    m_depth = ccodec::counts(TypeRef{KindUnion, u});
    openFinalize(w, TypeRef{KindUnion, u}, t);
    CodeWriter dp(w);
    open(dp, "if (deletePointers)");
    for (const UnionCaseInfo& c : u->cases)
        if (emitFinalizeLocals(w, c.memberType, c.memberName, c.memberDimensions.empty()))
            w.line("");
    for (const UnionCaseInfo& c : u->cases)
        if (emitMemberFinalize(w, dp, c.memberType, "self->_u." + c.memberName, c.memberDimensions))
            w.line("");
    closeFinalize(w, dp);
    m_depth = false;
}

void CSourceGenerator::emitTypedefFinalizeEx(TypedefInfo* td)
{
    const std::string t = cTypeName(TypeRef{KindTypedef, td});
    CodeWriter& w = m_writer;
    openLifecycle(w, "void " + t + "FinalizeEx", t, "deletePointers");
    emitFinalizeLocals(w, td->target, "self", td->dimensions.empty());
    CodeWriter dp(w);
    open(dp, "if (deletePointers)");
    emitMemberFinalize(w, dp, td->target, "*self", td->dimensions);
    closeFinalize(w, dp);
}

void CSourceGenerator::emitResetFromMember(CodeWriter& w, const StructInfo* s, const std::string& memberName)
{
    bool on = false;
    CodeWriter discard;
    for (const MemberInfo& m : s->members) {
        on = on || m.name == memberName;
        if (!on)
            continue;
        if (m.shared)
            w.line("sample->" + m.name + " = NULL;");
        else
            emitMemberInitialize(w, discard, discard, m.type, "sample->" + m.name, m.dimensions, "", true);
    }
}
