/*
 * Builds the text of one generated C source in a single writer, type by type. beginFile sets the
 * base name and writes the banner and includes, the generate methods append the code of one type
 * each, and the destructor writes the result to disk. For structs and unions a sequence
 * instantiation comes first, then the initialise, finalise, copy, print, type code and codec
 * functions, and last the frame functions that wrap them. These parts are tied together only by
 * the names built from the type name, so a changed suffix must be changed wherever it is used. The
 * order of the calls is the order of the output.
 */
#include "CSourceGenerator.h"

#include "CdrFunctions.h"

#include "CTypeNames.h"
#include "GeneratorConfig.h"

// Values other than final and mutable, including unknown ones, are treated as extensible.
std::string extensibilityConstant(int extensibility)
{
    if (extensibility == ExtFinal)
        return "DDS_FINAL_EXTENSIBILITY";
    if (extensibility == ExtMutable)
        return "DDS_MUTABLE_EXTENSIBILITY";
    return "DDS_EXTENSIBLE_EXTENSIBILITY";
}

// Aliases are judged by the type they finally name, so an alias of a string counts as constructed
// and an alias of a base type does not. The const_cast is there because TypeRef takes a non-const
// record pointer.
bool isConstructedKind(int kind, const InfoRecord* record)
{
    TypeRef r = GenerationContext::resolveTypedef(TypeRef{kind, const_cast<InfoRecord*>(record)});
    switch (r.kind) {
    case KindStruct:
    case KindEnum:
    case KindUnion:
    case KindSequence:
    case KindString: return true;
    default: return false;
    }
}

// The file is written when the generator is destroyed. An empty base name means that beginFile
// never ran, and then nothing is written.
CSourceGenerator::~CSourceGenerator()
{
    if (!m_base.empty())
        writeOutputFile(m_writer, GeneratorConfig::instance().outputDir() + "/" + m_base + ".c", 0);
}

// The base name must be set first: the output path and the include of the type's own header are
// built from it, and it also enables the write in the destructor.
void CSourceGenerator::beginFile()
{
    m_base = m_context.idlBaseName();
    m_writer.forFile(GeneratorConfig::instance().outputDir() + "/" + m_base + ".c", nullptr);
    m_writer.line("/*************************************************************/")
        .line("/*           此文件由编译器生成，请勿随意修改                */")
        .line("/*************************************************************/")
        .line("#include \"QNMemPool.h\"")
        .line("#include <stdio.h>")
        .line("#include <stdlib.h>")
        .line("#include <string.h>")
        .line("#include \"" + m_base + ".h\"");
}

bool CSourceGenerator::generateScope(ModuleInfo* scope) { return generateScopeWithNewline(scope); }

// Writes one parameter to a line, with a comma after each but the last, which gets the closing
// parenthesis. The list must not be empty, because the parenthesis is closed only with a last
// parameter; functions without parameters are written directly instead.
void CSourceGenerator::signature(const std::string& head, const std::vector<std::string>& params)
{
    m_writer.line(head + "(");
    ++m_writer.level;
    for (std::size_t i = 0; i < params.size(); ++i)
        m_writer.line(params[i] + (i + 1 < params.size() ? "," : ")"));
    m_writer.dedent();
}

// Instantiates the sequence code by including QNSequence.cpp with T and TSeq defined, much like a
// template. With `hooks` the elements are initialised, finalised and copied through the named
// functions; without them the hook macros stay undefined. An empty `hookOwner` means that the
// element type supplies its own functions.
void CSourceGenerator::sequenceBlock(const std::string& t, bool hooks, const std::string& hookOwner)
{
    CodeWriter& w = m_writer;
    const std::string& h = hookOwner.empty() ? t : hookOwner;
    w.line("#define T " + t).line("#define TSeq " + t + "Seq");
    if (hooks)
        w.line("#define TINITIALIZE " + h + "InitializeEx")
            .line("#define TFINALIZE " + h + "FinalizeEx")
            .line("#define TCOPY " + h + "CopyEx");
    w.line("").line("#include \"QNSequence.cpp\"").line("");
    // The macros are removed after the include because the next type's block defines the same
    // names with other values.
    if (hooks)
        w.line("#undef TCOPY").line("#undef TFINALIZE").line("#undef TINITIALIZE");
    w.line("#undef TSeq").line("#undef T").line("");
}

// Unbounded sizes and sizes beyond 32 bits both read as the maximum.
static std::string maxLine(std::int64_t size)
{
    // A size of 4294967295 still fits 32 bits and is printed as it is, 4294967296 becomes the
    // maximum, and so does -1.
    if (size < 0 || size > 4294967295LL)
        return "return MAX_UINT32_VALUE;";
    return "return " + std::to_string(size) + ";";
}

// Writes the short functions that callers use directly, mostly wrappers that fill in default
// arguments for the Ex functions. `kind` decides whether the given sizes are used and how the last
// function is laid out.
void CSourceGenerator::frameFunctions(const std::string& t, FrameKind kind, std::int64_t maxSize,
                                      std::int64_t maxKeySize, bool hasKey)
{
    CodeWriter& w = m_writer;
    // Writes a braced body one level deeper than the head, which must already have been written,
    // and a blank line after it.
    auto body = [&](const std::vector<std::string>& lines) {
        w.line("{");
        ++w.level;
        for (auto& l : lines)
            w.line(l);
        w.dedent();
        w.line("}").line("");
    };
    w.line("DDS_Boolean " + t + "Initialize(" + t + "* self)");
    body({"return " + t + "InitializeEx(self, NULL, true);"});
    w.line("void " + t + "Finalize(" + t + "* self)");
    body({t + "FinalizeEx(self, NULL, true);"});
    signature("DDS_Boolean " + t + "Copy", {t + "* dst", "const " + t + "* src"});
    body({"return " + t + "CopyEx(dst, src, NULL);"});
    // A null pool is the process-wide pool for every kind.
    w.line("void " + t + "DestroySample(QNMemPool* pool, " + t + "* sample)");
    // Finalising has to precede the release, as it walks the sample's own pointers. A NULL sample
    // is accepted and ignored.
    body({"if (sample == NULL) return;", t + "FinalizeEx(sample, pool, true);", "QNDealloc(pool, sample);"});
    signature(t + "* " + t + "CreateSample", {"QNMemPool* pool", "DDS_Boolean allocMutable"});
    // If initialising fails, the new sample goes through DestroySample, so FinalizeEx also has to
    // cope with a sample that is only partly initialised.
    body({t + "* newSample = (" + t + "*)QNMalloc(pool, sizeof(" + t + "));", "if (newSample == NULL)", "{",
          "    printf(\"malloc for " + t + " failed.\");", "    return NULL;", "}",
          "if (!" + t + "InitializeEx(newSample, pool, allocMutable))", "{", "    printf(\"initial Sample failed.\");",
          "    " + t + "DestroySample(pool, newSample);", "    return NULL;", "}", "return newSample;"});
    w.line("DDS_ULong " + t + "GetSerializedSampleMaxSize()");
    // A typedef reports the maximum whatever sizes are passed in.
    body({kind == FrameTypedef ? "return MAX_UINT32_VALUE;" : maxLine(maxSize)});
    w.line("DDS_ULong " + t + "GetSerializedKeyMaxSize()");
    body({kind == FrameTypedef ? "return MAX_UINT32_VALUE;" : maxLine(maxKeySize)});
    // A key hash holds 16 bytes, so a key that may be longer has to be digested. A maximum of 16
    // gives false, while 17, an unbounded key and a typedef give true.
    std::string md5 = kind == FrameTypedef || maxKeySize < 0 || maxKeySize > 16 ? "true" : "false";
    signature("DDS_Long " + t + "GetKeyHash", {"const " + t + "* sample", "CDRSerializer* cdr",
                                               "DDS_KeyHash_t* result"});
    // Both failure paths set the result to the nil handle before returning -1, so the caller does
    // not read an unset hash. It is marked valid only once both steps have succeeded.
    body({"DDS_Long ret = " + t + "SerializeKey(sample, cdr);", "if (ret < 0)", "{",
          "    printf(\"serialize key failed.\");", "    *result = DDS_HANDLE_NIL_NATIVE;", "    return -1;", "}",
          "ret = CDRSerializeGetKeyHash(cdr, result->value, " + md5 + ");", "if (ret < 0)", "{",
          "    printf(\"get keyhash failed.\");", "    *result = DDS_HANDLE_NIL_NATIVE;", "    return -1;", "}",
          "result->valid = true;", "return 0;"});
    w.line("DDS_Boolean " + t + "HasKey()");
    body({hasKey ? "return true;" : "return false;"});
    w.line("TypeCodeHeader* " + t + "GetInnerTypeCode()").line("{");
    // Both branches write the same statement and differ only in indentation; the raw stream form
    // needs its own newline.
    if (kind == FrameStruct)
        w.line("    return " + t + "GetTypeCode();");
    else
        w << "return " << t << "GetTypeCode();\n";
    w.line("}").line("");
}

// Rows 7, 8, 10, 12, 13 and 15 of the function order, as unions and typedefs have them.
void CSourceGenerator::emitCodecFunctions(const TypeRef& self)
{
    // The array of member pointers fixes the output order. Structs do not come through here,
    // because their list also has the IgnoreListEnd forms.
    for (auto f : {&CdrFunctions::serialize, &CdrFunctions::deserialize, &CdrFunctions::sampleSize,
                   &CdrFunctions::serializeKey, &CdrFunctions::deserializeKey, &CdrFunctions::keySize})
        emitCdrFunction(self, f);
}
// Writes everything a struct needs. The sequence block comes first although its hooks are defined
// after it, so it relies on their prototypes being declared by then.
bool CSourceGenerator::generateStruct(StructInfo* s)
{
    const std::string t = cTypeName(TypeRef{KindStruct, s});
    sequenceBlock(t, true);
    emitStructInitializeEx(s);
    emitStructFinalizeEx(s);
    emitCopyEx(TypeRef{KindStruct, s});
    emitPrintData(TypeRef{KindStruct, s});
    emitStructGetTypeCode(s);
    const TypeRef self{KindStruct, s};
    // Each IgnoreListEnd form is written directly before the function it belongs to; the two
    // deserializing functions have none.
    for (auto f : {&CdrFunctions::serializeIgnoreListEnd, &CdrFunctions::serialize, &CdrFunctions::deserialize,
                   &CdrFunctions::sampleSizeIgnoreListEnd, &CdrFunctions::sampleSize,
                   &CdrFunctions::serializeKeyIgnoreListEnd, &CdrFunctions::serializeKey,
                   &CdrFunctions::deserializeKey, &CdrFunctions::keySizeIgnoreListEnd, &CdrFunctions::keySize})
        emitCdrFunction(self, f);
    emitSampleBufLoans(t);
    emitOnSiteDeserialize(TypeRef{KindStruct, s});
    frameFunctions(t, FrameStruct, s->maxSerializedSize, s->maxSerializedKeySize, s->hasKey);
    return true;
}

bool CSourceGenerator::generateUnion(UnionInfo* u)
{
    const std::string t = cTypeName(TypeRef{KindUnion, u});
    sequenceBlock(t, true);
    emitUnionInitializeEx(u);
    emitUnionFinalizeEx(u);
    emitCopyEx(TypeRef{KindUnion, u});
    emitPrintData(TypeRef{KindUnion, u});
    emitUnionGetTypeCode(u);
    emitCodecFunctions(TypeRef{KindUnion, u});
    emitSampleBufLoans(t);
    emitOnSiteDeserialize(TypeRef{KindUnion, u});
    // A union has no key, so its full size is passed as the key limit as well. That limit then
    // decides whether GetKeyHash digests: a union of at most 16 bytes does not.
    frameFunctions(t, FrameUnion, u->maxSerializedSize, u->maxSerializedSize, false);
    return true;
}

// Enum values are plain, so the sequence gets no hooks, and neither copy, print nor codec
// functions are written. What remains is the type code, built on first use.
bool CSourceGenerator::generateEnum(EnumInfo* e)
{
    const std::string t = cTypeName(TypeRef{KindEnum, e});
    sequenceBlock(t, false);
    CodeWriter& w = m_writer;
    w.line("TypeCode* " + t + "GetTypeCode()").line("{");
    ++w.level;
    // The type code is kept in a function-level static, so later calls return the same object. It
    // stays NULL after a failure, and the next call tries again.
    w.line("static TypeCode* s_typeCode = NULL;").line("if (s_typeCode != NULL) return s_typeCode;").line("");
    w.line("s_typeCode = TypeCodeFactoryCreateEnumTC(");
    ++w.level;
    w.line("TypeCodeFactoryGetInstance(),").line("\"" + t + "\",").line(std::to_string(e->bitBound) + ",");
    w.line("DDS_EXTENSIBLE_EXTENSIBILITY);");
    w.dedent();
    w.line("if (s_typeCode == NULL)").line("{");
    w.line("    printf(\"create enum " + t + " typecode failed.\");").line("    return s_typeCode;").line("}");
    w.line("DDS_Long ret;");
    for (std::size_t i = 0; i < e->literals.size(); ++i) {
        const EnumLiteralInfo* l = e->literals[i];
        // The position in the list and the literal's value are passed separately: a second literal
        // with value 5 is added with index 1 and value 5.
        w.line("ret = TypeCodeAddMemberToEnum(s_typeCode, " + std::to_string(i) + ", \"" + l->name + "\", " +
               std::to_string(l->value) + ");");
        w.line("if (ret < 0)").line("{");
        w.line("    printf(\"add enum member " + l->name + " failed(%d).\", ret);");
        // A partly filled type code is deleted and the static cleared; otherwise the next call
        // would return the deleted object as if it were complete.
        w.line("    TypeCodeFactoryDeleteTC(TypeCodeFactoryGetInstance(), s_typeCode);");
        w.line("    s_typeCode = NULL;").line("    return NULL;").line("}");
    }
    // Without literals nothing assigns or reads `ret`, so this keeps it from being an unused
    // variable.
    if (e->literals.empty())
        w.line("(void)ret;");
    w.line("return s_typeCode;");
    w.dedent();
    w.line("}").line("");
    w.line("TypeCodeHeader* " + t + "GetInnerTypeCode()").line("{");
    w << "return " << t << "GetTypeCode();\n";
    w.line("}").line("");
    return true;
}

// The rest of a string sequence's block after its "#define T" line.
static void stringSequenceTail(CodeWriter& w, const std::string& seq)
{
    // The caller must have written the `#define T` line, because its form depends on the element;
    // this part removes it again at the end. Elements are handled by the DDS_String functions, and
    // a comparison hook is defined too, which sequenceBlock does not do.
    w.line("#define TSeq " + seq)
        .line("#define TINITIALIZE DDS_StringInitializeEx")
        .line("#define TCOPY DDS_StringInnerCopyEx")
        .line("#define TCOMPARE DDS_StringCompare")
        .line("#define TFINALIZE DDS_StringFinalizeEx")
        .line("")
        .line("#include \"QNSequence.cpp\"")
        .line("")
        .line("#undef TFINALIZE")
        .line("#undef TCOMPARE")
        .line("#undef TCOPY")
        .line("#undef TINITIALIZE")
        .line("#undef TSeq")
        .line("#undef T")
        .line("");
}

// Returns true when nothing more is to be written for the typedef, which includes an alias of an
// alias. False means that the target is not a sequence of strings and the caller must go on.
bool CSourceGenerator::emitStringSequenceTypedef(TypedefInfo* td)
{
    if (td->target.kind == KindTypedef)
        return true;
    if (td->target.kind != KindSequence)
        return false;
    const TypeRef el = recordAs<SequenceInfo>(td->target)->element;
    TypeRef r = GenerationContext::resolveTypedef(el);
    if (r.kind != KindString)
        return false;
    const std::string t = cTypeName(TypeRef{KindTypedef, td});
    CodeWriter& w = m_writer;
    // A direct string element is spelled as a char pointer, while an alias of a string keeps its
    // own name. Both end up with the string hooks, as the test above looked through aliases.
    if (el.kind == KindString)
        w.line("#define T DDS_Char* ");
    else
        w.line("#define T " + cTypeName(el));
    stringSequenceTail(w, t);
    return true;
}

// Chooses by the kind the typedef names directly, not by the fully resolved one. The order
// matters: string sequences must be taken out before the general sequence branch, which would give
// them no string hooks.
bool CSourceGenerator::generateTypedef(TypedefInfo* td)
{
    const std::string t = cTypeName(TypeRef{KindTypedef, td});
    const int k = td->target.kind;
    CodeWriter& w = m_writer;
    if (k == KindString || k == KindBaseType || k == KindTypedef) {
        // The alias's own sequence, declared in the header for these targets.
        TypeRef r = GenerationContext::resolveTypedef(td->target);
        if (ownsSequence(td)) {
            // A string alias gets the string hooks for its sequence; other targets go through
            // sequenceBlock.
            if (r.kind == KindString) {
                w.line("#define T " + t);
                stringSequenceTail(w, t + "Seq");
            } else {
                // Elements of a struct or union are handled as the type the alias names.
                const bool constructed = r.kind == KindStruct || r.kind == KindUnion;
                sequenceBlock(t, constructed, constructed ? cTypeName(r) : std::string());
            }
        }
        // Such an alias has no functions of its own, so at most its sequence is written.
        return true;
    }
    if (emitStringSequenceTypedef(td))
        return true;
    if (k == KindSequence) {
        // The alias itself is the sequence type here. For an alias named Items this block defines
        // Items over its element type, and the block further down defines ItemsSeq, a sequence
        // whose elements are Items.
        w.line("#define T " + cTypeName(recordAs<SequenceInfo>(td->target)->element))
            .line("#define TSeq " + t)
            .line("")
            .line("#include \"QNSequence.cpp\"")
            .line("")
            .line("#undef TSeq")
            .line("#undef T")
            .line("");
        // The sequence of this sequence type: its elements are initialised,
        // finalised and copied through the alias's own operations.
        w.line("static void " + t + "SeqElementFinalize(" + t + "* e, QNMemPool* pool, DDS_Boolean deletePointers)");
        w.line("{").line("    (void)pool;").line("    (void)deletePointers;").line("    " + t + "_finalize(e);").line("}");
        // These two adapters give the alias's `_finalize` and `_copy` the parameter lists that the
        // hooks are called with. The comparison with NULL turns the pointer returned by `_copy`
        // into a success flag.
        w.line("static DDS_Boolean " + t + "SeqElementCopy(" + t + "* dst, const " + t + "* src, QNMemPool* pool)");
        w.line("{").line("    (void)pool;").line("    return " + t + "_copy(dst, src) != NULL;").line("}");
        // Has to follow the first block and the adapters, because its hooks call the operations
        // that they define.
        w.line("#define T " + t)
            .line("#define TSeq " + t + "Seq")
            .line("#define TINITIALIZE " + t + "_initialize_ex")
            .line("#define TFINALIZE " + t + "SeqElementFinalize")
            .line("#define TCOPY " + t + "SeqElementCopy")
            .line("")
            .line("#include \"QNSequence.cpp\"")
            .line("")
            .line("#undef TCOPY")
            .line("#undef TFINALIZE")
            .line("#undef TINITIALIZE")
            .line("#undef TSeq")
            .line("#undef T")
            .line("");
        return true;
    }
    // Typedefs of the remaining kinds produce no code, and that is not an error.
    if (k != KindStruct && k != KindEnum && k != KindUnion)
        return true;
    // The header declares the alias's own sequence; it is defined here so
    // that members of that sequence type link.
    sequenceBlock(t, k != KindEnum);
    // From here the alias gets a full set of functions under its own name, in the same order as a
    // struct or union.
    emitTypedefInitializeEx(td);
    emitTypedefFinalizeEx(td);
    emitCopyEx(TypeRef{KindTypedef, td});
    emitPrintData(TypeRef{KindTypedef, td});
    emitTypedefGetTypeCode(td);
    emitCodecFunctions(TypeRef{KindTypedef, td});
    TypeRef r = GenerationContext::resolveTypedef(td->target);
    // The alias is keyed only if it names a single struct that has a key; an array of such structs
    // is not.
    bool keyed = td->dimensions.empty() && r.kind == KindStruct && recordAs<StructInfo>(r)->hasKey;
    // The sizes are placeholders, since the typedef kind makes frameFunctions ignore them.
    frameFunctions(t, FrameTypedef, -1, -1, keyed);
    return true;
}
