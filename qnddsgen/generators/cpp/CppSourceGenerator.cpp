/*
 * Writes the C++ definitions for the types of one IDL file into a single .cpp text. beginFile
 * names the output and writes the includes, the generate methods append each type's code to the
 * shared m_writer, and the destructor hands the text over for output, so nothing is written unless
 * beginFile has run. A struct, union or alias of one passes through a sequence instantiation,
 * short wrapper functions and then emitterFamilies, which adds the longer functions those wrappers
 * call. Enums stop after their sequence and type code. Byte-level serialization is delegated to
 * CdrFunctions, and struct comparison is written only for mutable structs.
 */
#include "CppSourceGenerator.h"

#include "CdrFunctions.h"
#include "CppTypeNames.h"
#include "GeneratorConfig.h"
#include "LineUps.h"
#include "Nesting.h"

namespace {

// Returns the body of a generated size getter. 4294967295 still fits and is printed as a number,
// while 4294967296 and -1 both give MAX_UINT32_VALUE.
std::string maxSizeLine(std::int64_t size)
{
    // Unbounded sizes and sizes beyond 32 bits both read as the maximum.
    if (size < 0 || size > 4294967295LL)
        return "    return MAX_UINT32_VALUE;";
    return "    return " + std::to_string(size) + ";";
}

// A member's type with its typedefs passed, and what the comparison needs of it.
struct ResolvedMember
{
    // Not a typedef once resolveMember has returned, so callers can switch on its kind directly.
    TypeRef type;
    std::string sequenceName;  // the name the sequence type is declared under
    bool array = false;        // arrays of the member or of a typedef on the way
    std::uint64_t count = 1;   // elements of all those arrays
};

// Follows the typedef chain one step at a time, gathering array dimensions on the way. For a
// member Row m[2], where Row is an alias of long[3], the type ends as long, array is true and
// count is 2 * 3 = 6.
ResolvedMember resolveMember(const MemberInfo& m)
{
    ResolvedMember r;
    r.type = m.type;
    r.array = !m.dimensions.empty();
    r.count = static_cast<std::uint64_t>(CodeGenerator::dimensionProduct(m.dimensions));
    r.sequenceName = cppTypeName(m.type);
    while (r.type.kind == KindTypedef) {
        const TypedefInfo* td = recordAs<TypedefInfo>(r.type);
        if (!td->dimensions.empty()) {
            r.array = true;
            r.count *= static_cast<std::uint64_t>(CodeGenerator::dimensionProduct(td->dimensions));
        }
        // Overwritten at each step, so it ends as the innermost alias, the one whose target is the
        // sequence itself. With A an alias of sequence<long> and B an alias of A, a member of type
        // B gets the name A, and A is the name under which generateTypedef instantiates the
        // sequence.
        r.sequenceName = cppTypeName(r.type);
        r.type = td->target;
    }
    if (r.type.kind == KindSequence && r.sequenceName.empty())
        r.sequenceName = cppTypeName(r.type);
    return r;
}

// Gives the struct behind a direct or forward reference if it is mutable, and null otherwise,
// including for a forward declaration that was not resolved. Typedefs are not followed here, so a
// caller that wants them passed must hand in a resolved type. A non-null result means that
// compareFunction writes a Compare for that type.
const StructInfo* mutableStruct(const TypeRef& t)
{
    const StructInfo* s = nullptr;
    if (t.kind == KindStruct)
        s = recordAs<StructInfo>(t);
    else if (t.kind == KindFwdStruct)
        s = recordAs<FwdStructInfo>(t)->resolved;
    return s && s->extensibility == ExtMutable ? s : nullptr;
}

}  // namespace

// The counter is one static shared by all generator instances, not one per file. It is returned by
// reference so that compareFunction can add each compared struct's member count to it.
std::int64_t& CppSourceGenerator::spareSlotCount()
{
    static std::int64_t count = 0;
    return count;
}

CppSourceGenerator::CppSourceGenerator(GenerationContext& context)
    : CodeGenerator(context), m_namespaces(GeneratorConfig::instance().namespaceModules)
{
}

CppSourceGenerator::~CppSourceGenerator()
{
    // An empty base name means beginFile did not run, so there is no output name and no text to
    // write.
    if (!m_base.empty())
        writeCppOutputFile(m_writer, m_base + ".cpp");
}

void CppSourceGenerator::beginFile()
{
    // Setting the base name is also what makes the destructor write the file.
    m_base = m_context.idlBaseName();
    cppOutputFor(m_writer, m_base + ".cpp");
    CodeWriter& w = m_writer;
    w << kCppBanner;
    w.line("#include \"QNMemPool.h\"")
        .line("#include <stdio.h>")
        .line("#include <stdlib.h>")
        .line("#include <string.h>")
        .line("#include \"" + m_base + ".h\"")
        .line("");
    // MEX writes the C++ types but no RPC files.
    const GeneratorConfig& cfg = GeneratorConfig::instance();
    if (cfg.hasInterfaces() && languageWritesRpc(cfg.language()))
        w.line("#include \"" + m_base + "RPC.h\"").line("");
}

bool CppSourceGenerator::generateScope(ModuleInfo* scope)
{
    // A null scope counts as done, not as a failure.
    if (!scope)
        return true;
    const bool named = m_namespaces && !scope->name.empty();
    if (named)
        m_writer.line("namespace " + scope->name).line("{").line("");
    // The base class walks the scope between the two braces, so the text written during the walk
    // lands inside the namespace. A scope without a name, or a configuration without namespaces,
    // gets the same content with no braces around it.
    CodeGenerator::generateScope(scope);
    if (named)
        m_writer.line("}");
    return true;
}

// Instantiates the sequence templates, which take their parameters as macros: T is the element,
// TSeq the sequence name, and the optional hooks set up, release and copy one element. The hooks
// are built from hookOwner when it is given, because the element may be spelled with its namespace
// or be an alias whose operations belong to another type.
void CppSourceGenerator::sequenceBlock(const std::string& element, const std::string& sequence, bool hooks,
                                       const std::string& hookOwner)
{
    CodeWriter& w = m_writer;
    const std::string& h = hookOwner.empty() ? element : hookOwner;
    w.line("#define T " + element).line("#define TSeq " + sequence);
    if (hooks)
        w.line("#define TINITIALIZE " + h + "InitializeEx")
            .line("#define TFINALIZE " + h + "FinalizeEx")
            .line("#define TCOPY " + h + "CopyEx");
    w.line("").line("#include \"QNSequence.cpp\"").line("#include \"QNCPlusPlusSequence.cpp\"").line("");
    // The macros must be gone before the next block, since a file holds many instantiations and a
    // leftover hook would be picked up by a sequence that was written without any.
    if (hooks)
        w.line("#undef TCOPY").line("#undef TFINALIZE").line("#undef TINITIALIZE");
    w.line("#undef TSeq").line("#undef T").line("");
}

// Writes the sequence and two type code getters. The generated GetTypeCode builds its result once
// and keeps it in a function-local static, so later calls return the same object.
bool CppSourceGenerator::generateEnum(EnumInfo* e)
{
    const TypeRef self{KindEnum, e};
    const std::string n = cppDeclaredName(self);
    sequenceBlock(cppQualifiedTypeName(self), n + "Seq", false);
    CodeWriter& w = m_writer;
    w.line("DDS::TypeCode* " + n + "GetTypeCode()").line("{");
    w.line("    static DDS::TypeCode* s_typeCode = NULL;").line("    if (s_typeCode != NULL) return s_typeCode;").line("");
    w.line("    s_typeCode = DDS::TypeCodeFactory::getInstance().createEnumTC(");
    w.line("        \"" + cppTypeName(self) + "\",").line("        " + std::to_string(e->bitBound) + ",");
    w.line("        DDS_EXTENSIBLE_EXTENSIBILITY);");
    w.line("    if (s_typeCode == NULL)").line("    {");
    w.line("        printf(\"create enum " + n + " typecode failed.\");").line("        return s_typeCode;").line("    }");
    w.line("    DDS_Long ret;");
    for (std::size_t i = 0; i < e->literals.size(); ++i) {
        const EnumLiteralInfo* l = e->literals[i];
        // The first argument is the literal's position and the last its value. Literals RED = 5
        // and BLUE = 9 are added as (0, "RED", 5) and (1, "BLUE", 9).
        w.line("    ret = s_typeCode->addMemberToEnum(" + std::to_string(i) + ", \"" + l->name + "\", " +
               std::to_string(l->value) + ");");
        w.line("    if (ret < 0)").line("    {");
        w.line("        printf(\"add enum member " + l->name + " failed(%d).\", ret);");
        // A half-built type code is deleted and the static reset to NULL, so a later call starts
        // again instead of returning an incomplete or freed object.
        w.line("        DDS::TypeCodeFactory::getInstance().deleteTC(s_typeCode);");
        w.line("        s_typeCode = NULL;").line("        return NULL;").line("    }");
    }
    // With no literals nothing reads ret, and the cast keeps the generated code free of an
    // unused-variable warning.
    if (e->literals.empty())
        w.line("    (void)ret;");
    w.line("    return s_typeCode;").line("}").line("");
    w.line("TypeCodeHeader* " + n + "GetInnerTypeCode()").line("{").line("#ifdef _QNDDS_INCLUDE_TYPECODE");
    w.line("    DDS::TypeCode* userTypeCode = " + n + "GetTypeCode();");
    w.line("    if (userTypeCode == NULL) { return NULL; }");
    w.line("    return userTypeCode->getImpl();").line("#else").line("    return NULL;").line("#endif").line("}").line("");
    return true;
}

// Writes the short forms that pass a NULL pool and true to InitializeEx and FinalizeEx. Those two
// are written later, by emitterFamilies, so the generated file relies on earlier declarations of
// them.
void CppSourceGenerator::initializeFinalizeWrappers(const std::string& n)
{
    CodeWriter& w = m_writer;
    w.line("DDS_Boolean " + n + "Initialize(" + n + "* self)").line("{");
    w.line("    return " + n + "InitializeEx(self, NULL, true);").line("}").line("");
    w.line("void " + n + "Finalize(" + n + "* self)").line("{");
    w.line("    " + n + "FinalizeEx(self, NULL, true);").line("}").line("");
}

// Writes the functions that differ between types only in name, sizes and key flag. They call
// InitializeEx, FinalizeEx, CopyEx, SerializeKey and GetTypeCode of the same type, all of which
// come later in the output. For TypedefWrappers the two size arguments are not used.
void CppSourceGenerator::wrappers(const std::string& n, WrapperKind kind, std::int64_t maxSize,
                                  std::int64_t maxKeySize, bool hasKey)
{
    CodeWriter& w = m_writer;
    auto close = [&] { w.line("}").line(""); };
    w.line("DDS_Boolean " + n + "Copy(").line("    " + n + "* dst,").line("    const " + n + "* src)").line("{");
    w.line("    return " + n + "CopyEx(dst, src, NULL);");
    close();

    // A null pool is the process-wide pool, for unions as for structs.
    w.line(n + "* " + n + "CreateSample(").line("    QNMemPool* pool,").line("    DDS_Boolean allocMutable)").line("{");
    w.line("    " + n + "* newSample = (" + n + "*)QNMalloc(pool, sizeof(" + n + "));");
    w.line("    if (newSample == NULL)").line("    {");
    w.line("        printf(\"malloc for " + n + (kind == StructWrappers ? " " : "") + "failed.\");");
    w.line("        return NULL;").line("    }");
    w.line("    if (!" + n + "InitializeEx(newSample, pool, allocMutable))").line("    {");
    w.line("        printf(\"initial Sample failed.\");");
    // When initialization fails the new sample is released through DestroySample with the pool it
    // came from, so the caller receives NULL and owns nothing.
    w.line("        " + n + "DestroySample(pool, newSample);").line("        return NULL;").line("    }");
    w.line("    return newSample;");
    close();

    w.line("void " + n + "DestroySample(QNMemPool* pool, " + n + "* sample)").line("{");
    // Contents are finalized before the memory that holds them is given back, and both steps use
    // the same pool. A NULL sample is accepted and ignored.
    w.line("    if (sample == NULL) return;").line("    " + n + "FinalizeEx(sample, pool, true);");
    w.line("    QNDealloc(pool, sample);");
    close();

    w.line("DDS_ULong " + n + "GetSerializedSampleMaxSize()").line("{");
    w.line(kind == TypedefWrappers ? maxSizeLine(-1) : maxSizeLine(maxSize));
    close();
    w.line("DDS_ULong " + n + "GetSerializedKeyMaxSize()").line("{");
    w.line(kind == TypedefWrappers ? maxSizeLine(-1) : maxSizeLine(maxKeySize));
    close();

    // An RTPS key hash is 16 bytes wide, so a key that can be longer has to be reduced to a
    // digest. A maximum of 16 gives false, 17 gives true, and an unbounded size (-1) gives true.
    // Aliases carry no real size here and so use the digest too.
    const bool digest = kind == TypedefWrappers || maxKeySize < 0 || maxKeySize > 16;
    // Both failure paths of GetKeyHash leave the nil handle in the result, so a caller that reads
    // it after -1 does not see a partial hash.
    auto failed = [&](const std::string& message) {
        w.line("    if (ret < 0)").line("    {").line("        printf(\"" + message + "\");");
        w.line("        *result = DDS_HANDLE_NIL_NATIVE;").line("        return -1;").line("    }");
    };
    w.line("DDS_Long " + n + "GetKeyHash(").line("    const " + n + "* sample,").line("    CDRSerializer* cdr,");
    w.line("    DDS::KeyHash_t* result)").line("{");
    w.line("    DDS_Long ret = " + n + "SerializeKey(sample, cdr);");
    failed("serialize key failed.");
    w.line(std::string("    ret = CDRSerializeGetKeyHash(cdr, result->value, ") + (digest ? "true" : "false") + ");");
    failed("get keyhash failed.");
    w.line("    result->valid = true;").line("    return 0;");
    close();

    w.line("DDS_Boolean " + n + "HasKey()").line("{");
    w.line(hasKey ? "    return true;" : "    return false;");
    close();

    w.line("TypeCodeHeader* " + n + "GetInnerTypeCode()").line("{").line("#ifdef _QNDDS_INCLUDE_TYPECODE");
    w.line("    DDS::TypeCode* userTypeCode = " + n + "GetTypeCode();");
    w.line("    if (userTypeCode == NULL) return NULL;");
    w.line("    return userTypeCode->getImpl();").line("#else").line("    return NULL;").line("#endif");
    close();
}

// Writes a Compare that returns false at the first differing member and true when none differs.
// The test for each member depends on how it is stored, and the order of the branches matters:
// shared members are pointers whatever their type, and bit-fields have no address, so both are
// settled before the tests that take one.
void CppSourceGenerator::compareFunction(StructInfo* s, const std::string& n)
{
    CodeWriter& w = m_writer;
    w.line("#ifdef _QNDDS_INCLUDE_SPARE_TYPE");
    const bool counting = ccodec::counts(TypeRef{KindStruct, s});
    std::vector<std::string> head = {"DDS_Boolean " + n + "Compare(", n + "* dst,", "const " + n + "* src)"};
    // For a type that needs depth counting, the plain Compare only forwards to a second function
    // that also takes the depth, and the body below becomes that second function.
    if (counting) {
        ccodec::forwardToCounting(w, head, n + "Compare", "dst, src", true);
        head = ccodec::countingHead(head, n + "Compare");
    }
    ccodec::openHead(w, head);
    // The lines below carry their own leading spaces, so the writer's indentation is taken back
    // first.
    w.dedent();
    // Only nested comparisons use depth, and a struct may have none.
    if (counting)
        w.line("    (void)depth;");
    // Pointees deeper than a sample may hold compare unequal: the member is then written whole, and refused.
    auto nestedCompare = [&](const TypeRef& type, const std::string& args, bool deeper) {
        const std::string call = ccodec::nestedCall(counting, type, cppTypeName(type) + "Compare", args, deeper);
        // The depth test stands before the call, so the generated || stops the descent without
        // calling further.
        return deeper && counting ? "(" + ccodec::tooDeep() + " || " + call + " != true)" : call + " != true";
    };
    auto differs = [&](const std::string& test) {
        w.line(test).line("    {").line("        return false;").line("    }");
    };
    // Two values are equal when both are absent, or both present and equal.
    auto bothAbsentOrEqual = [](const std::string& a, const std::string& b, const std::string& unequal) {
        // When both are NULL the first test is false and the second stops at a != NULL, so they
        // count as equal. When exactly one is NULL the first test is true. The unequal expression
        // runs only when both are present, so it may dereference them.
        return "    if ((" + a + " == NULL) != (" + b + " == NULL) || (" + a + " != NULL && " + unequal + "))";
    };
    for (const MemberInfo& m : s->members) {
        const std::string d = "dst->" + m.name, sr = "src->" + m.name;
        const std::string t = cppTypeName(m.type);
        const ResolvedMember r = resolveMember(m);
        if (m.shared) {
            // Held through a pointer: the pointees are compared.
            const std::string unequal = mutableStruct(m.type)
                ? nestedCompare(nesting::structOrUnion(m.type), d + ", " + sr, true)
                : "memcmp(" + d + ", " + sr + ", sizeof(" + t + ")) != 0";
            differs(bothAbsentOrEqual(d, sr, unequal));
        } else if (m.bitWidth > 0) {
            // The address of a bit-field cannot be taken, which rules out memcmp.
            differs("    if (" + d + " != " + sr + ")");
        } else if (r.type.kind == KindString && !r.array) {
            // The member holds a pointer, so comparing its bytes would compare addresses instead
            // of text.
            differs(bothAbsentOrEqual(d, sr, "strcmp((const char*)" + d + ", (const char*)" + sr + ") != 0"));
        } else if (r.type.kind == KindString) {
            const std::string i = plainMemberName(d) + "Index";
            w.line("    for (DDS_ULong " + i + " = 0; " + i + " < " + uint64ToString(r.count) + "; ++" + i + ")");
            w.line("    {");
            // The cast flattens an array of several dimensions into one row of pointers, matching
            // the single loop over r.count. A member string s[2][3] is compared as elements 0 to
            // 5.
            w.line("        const char* dstElement = ((const char* const*)&" + d + ")[" + i + "];");
            w.line("        const char* srcElement = ((const char* const*)&" + sr + ")[" + i + "];");
            w.line("    " + bothAbsentOrEqual("dstElement", "srcElement", "strcmp(dstElement, srcElement) != 0"));
            w.line("        {").line("            return false;").line("        }").line("    }");
        } else if (r.type.kind == KindStruct && !r.array && mutableStruct(r.type)) {
            // The nested struct is held by value, so a sample of finite size bounds this step and
            // it is not marked as going deeper.
            differs("    if(" + nestedCompare(r.type, "&" + d + ", &" + sr, false) + ")");
        } else if (r.type.kind == KindSequence && !r.array) {
            // The function name comes from the innermost alias found by resolveMember, and a
            // result of 0 means equal.
            differs("    if(" + r.sequenceName + "_compare(&" + d + ", &" + sr + ") != 0)");
        } else if (m.dimensions.empty()) {
            differs("    if(memcmp(&" + d + ", &" + sr + ", sizeof(" + t + ")) != 0)");
        } else {
            // Only the member's own dimensions multiply the size, because sizeof of an array alias
            // already covers the alias's dimensions. For Row m[2] with Row as long[3] the length
            // is sizeof(Row) * 2; using r.count, which is 6, would read past the member.
            differs("    if(memcmp(&" + d + ", &" + sr + ", sizeof(" + t + ") * " +
                    uint64ToString(static_cast<std::uint64_t>(dimensionProduct(m.dimensions))) + ") != 0)");
        }
    }
    w.line("    return true;").line("}").line("#endif //_QNDDS_INCLUDE_SPARE_TYPE");
    spareSlotCount() += static_cast<std::int64_t>(s->members.size());
}

bool CppSourceGenerator::generateStruct(StructInfo* s)
{
    const TypeRef self{KindStruct, s};
    const std::string n = cppDeclaredName(self);
    // A placeholder gets one macro call in place of the sequence, wrappers and serialization
    // functions.
    if (s->placeholder) {
        m_writer << "QNDDSRPCDummyTypeImpl(" << n << ");\n\n";
        return true;
    }
    sequenceBlock(cppQualifiedTypeName(self), n + "Seq", true, n);
    initializeFinalizeWrappers(n);
    // mutableStruct applies the same condition, so a Compare is called only for structs that get
    // one.
    if (s->extensibility == ExtMutable)
        compareFunction(s, n);
    wrappers(n, StructWrappers, s->maxSerializedSize, s->maxSerializedKeySize, s->hasKey);
    emitterFamilies(self);
    return true;
}

bool CppSourceGenerator::generateUnion(UnionInfo* u)
{
    const TypeRef self{KindUnion, u};
    const std::string n = cppDeclaredName(self);
    sequenceBlock(cppQualifiedTypeName(self), n + "Seq", true, n);
    initializeFinalizeWrappers(n);
    // A union is reported as having no key, and its full serialized size stands in as the key's
    // maximum.
    wrappers(n, UnionWrappers, u->maxSerializedSize, u->maxSerializedSize, false);
    emitterFamilies(self);
    return true;
}

// Returns true when the alias needs nothing more from the caller, and false when it is not a
// sequence of strings, in which case nothing has been written.
bool CppSourceGenerator::writeStringSequenceInstance(TypedefInfo* td)
{
    if (td->target.kind == KindTypedef)
        return true;
    if (td->target.kind != KindSequence)
        return false;
    const TypeRef element = recordAs<SequenceInfo>(td->target)->element;
    // The element's whole typedef chain is followed, so a sequence of an alias of strings is
    // caught here as well.
    if (GenerationContext::resolveTypedef(element).kind != KindString)
        return false;
    // A sequence<string> uses DDS_Char* as its element with DDS_StringInnerCopyEx. If the element
    // is an alias such as Name, T is that alias and the copy hook is DDS_StringCopyEx.
    const bool direct = element.kind == KindString;
    m_writer.line(direct ? std::string("#define T DDS_Char*") : "#define T " + cppQualifiedTypeName(element))
        .line("#define TSeq " + cppDeclaredName(TypeRef{KindTypedef, td}))
        .line("#define TINITIALIZE DDS_StringInitializeEx")
        .line(direct ? "#define TCOPY DDS_StringInnerCopyEx" : "#define TCOPY DDS_StringCopyEx")
        .line("#define TCOMPARE DDS_StringCompare")
        .line("#define TFINALIZE DDS_StringFinalizeEx")
        .line("")
        .line("#include \"QNSequence.cpp\"")
        .line("#include \"QNCPlusPlusSequence.cpp\"")
        .line("")
        .line("#undef TFINALIZE")
        .line("#undef TCOMPARE")
        .line("#undef TCOPY")
        .line("#undef TINITIALIZE")
        .line("#undef TSeq")
        .line("#undef T")
        .line("");
    return true;
}

// The direct target k chooses the branch, while the end of the typedef chain chooses the element
// hooks. Aliases of basic types, strings or other aliases get at most a sequence; aliases of
// sequences get the sequence itself; aliases of structs, unions and enums get the full set of
// functions under the alias name.
bool CppSourceGenerator::generateTypedef(TypedefInfo* td)
{
    const TypeRef self{KindTypedef, td};
    const std::string n = cppDeclaredName(self);
    const int k = td->target.kind;
    const TypeRef final = GenerationContext::resolveTypedef(td->target);
    const int resolved = final.kind;
    // The header declares "<alias>Seq" when the per-type declarations do not
    // (`ownsSequence`); it is defined here so that members of that sequence type link.
    const bool ownSequence = ownsSequence(td);
    if (k == KindBaseType || k == KindString || k == KindTypedef) {
        if (!ownSequence)
            return true;
        if (resolved == KindString) {
            // A sequence of an alias of strings holds strings.
            m_writer.line("#define T " + cppQualifiedTypeName(self)).line("#define TSeq " + n + "Seq");
            m_writer.line("#define TINITIALIZE DDS_StringInitializeEx").line("#define TCOPY DDS_StringCopyEx");
            m_writer.line("#define TCOMPARE DDS_StringCompare").line("#define TFINALIZE DDS_StringFinalizeEx");
            m_writer.line("").line("#include \"QNSequence.cpp\"").line("#include \"QNCPlusPlusSequence.cpp\"").line("");
            m_writer.line("#undef TFINALIZE").line("#undef TCOMPARE").line("#undef TCOPY").line("#undef TINITIALIZE");
            m_writer.line("#undef TSeq").line("#undef T").line("");
        } else if (resolved == KindStruct || resolved == KindUnion) {
            // Elements are set up, released and copied as the type the alias names.
            sequenceBlock(cppQualifiedTypeName(self), n + "Seq", true, cppTypeName(final));
        } else {
            sequenceBlock(cppQualifiedTypeName(self), n + "Seq", false);
        }
        return true;
    }
    // Must come before the general sequence branch, which would instantiate the sequence without
    // the string hooks.
    if (writeStringSequenceInstance(td))
        return true;
    if (k == KindSequence) {
        // Here the alias itself is the sequence type, so TSeq is the plain name n; the sequence of
        // such sequences, nSeq, follows below.
        sequenceBlock(cppQualifiedTypeName(recordAs<SequenceInfo>(td->target)->element), n, false);
        // The header declares the sequence of this sequence type too: its
        // elements are set up, released and copied by the alias's operations.
        CodeWriter& w = m_writer;
        // These static helpers adapt the sequence's own functions to the signatures the element
        // hooks need. They are written after the first instantiation because they use the type it
        // defines, and before the second because its hooks name them.
        w.line("static DDS_Boolean " + n + "SeqElementInitialize(" + n + "* e, QNMemPool* pool, DDS_Boolean allocate)");
        w.line("{").line("    " + n + "_initialize_ex(e, pool, allocate);").line("    return true;").line("}");
        w.line("static void " + n + "SeqElementFinalize(" + n + "* e, QNMemPool* pool, DDS_Boolean deletePointers)");
        w.line("{").line("    (void)pool;").line("    (void)deletePointers;").line("    " + n + "_finalize(e);").line("}");
        w.line("static DDS_Boolean " + n + "SeqElementCopy(" + n + "* dst, const " + n + "* src, QNMemPool* pool)");
        // The sequence copy returns a pointer and the hook a boolean, so a NULL result is turned
        // into false.
        w.line("{").line("    (void)pool;").line("    return " + n + "_copy(dst, src) != NULL;").line("}").line("");
        w.line("#define T " + cppQualifiedTypeName(self)).line("#define TSeq " + n + "Seq");
        w.line("#define TINITIALIZE " + n + "SeqElementInitialize").line("#define TFINALIZE " + n + "SeqElementFinalize");
        w.line("#define TCOPY " + n + "SeqElementCopy");
        w.line("").line("#include \"QNSequence.cpp\"").line("#include \"QNCPlusPlusSequence.cpp\"").line("");
        w.line("#undef TCOPY").line("#undef TFINALIZE").line("#undef TINITIALIZE").line("#undef TSeq").line("#undef T");
        w.line("");
        return true;
    }
    if (k != KindStruct && k != KindEnum && k != KindUnion)
        return true;
    // The header declares "<alias>Seq" with the per-type functions.
    sequenceBlock(cppQualifiedTypeName(self), n + "Seq", k != KindEnum, n);
    initializeFinalizeWrappers(n);
    // An alias has a key when the struct it names has one.
    const bool keyed = td->dimensions.empty() && k == KindStruct && recordAs<StructInfo>(td->target)->hasKey;
    wrappers(n, TypedefWrappers, -1, -1, keyed);
    emitterFamilies(self);
    return true;
}

// Writes the functions that the wrappers written before it call. Only structs have the
// IgnoreListEnd variants, each placed just ahead of its plain counterpart, and aliases get neither
// the buffer loans nor OnSiteDeserialize.
void CppSourceGenerator::emitterFamilies(const TypeRef& self)
{
    writeInitializeEx(self);
    writeFinalizeEx(self);
    writeCopyEx(self);
    writePrintData(self);
    writeGetTypeCode(self);
    if (self.kind == KindStruct) {
        writeSerializeIgnoreListEnd(self);
        writeSerialize(self);
        writeDeserialize(self);
        writeSampleSizeIgnoreListEnd(self);
        writeSampleSize(self);
        writeSerializeKeyIgnoreListEnd(self);
        writeSerializeKey(self);
        writeDeserializeKey(self);
        writeKeySizeIgnoreListEnd(self);
        writeKeySize(self);
    } else {
        writeSerialize(self);
        writeDeserialize(self);
        writeSampleSize(self);
        writeSerializeKey(self);
        writeDeserializeKey(self);
        writeKeySize(self);
    }
    if (self.kind != KindTypedef) {
        writeSampleBufLoans(self);
        writeOnSiteDeserialize(self);
    }
}

namespace {

// The declared name of the type an emitter writes for.
std::string selfName(const TypeRef& self) { return cppDeclaredName(self); }

}  // namespace

// The C target's CDR functions spelled with the C++ names: C and C++ peers
// of one type exchange the same bytes.
CdrFunctions CppSourceGenerator::cdrFunctions()
{
    // An instance is made for each call over the shared writer, so the functions land in the
    // output in the order emitterFamilies asks for them.
    return CdrFunctions(m_writer, cppTypeName, cppDeclaredName, true);
}

// This and the methods down to writeKeySize append one function each and report success
// unconditionally, so their result carries no error.
bool CppSourceGenerator::writeSerializeIgnoreListEnd(const TypeRef& self)
{
    cdrFunctions().serializeIgnoreListEnd(self);
    return true;
}

bool CppSourceGenerator::writeSerialize(const TypeRef& self)
{
    cdrFunctions().serialize(self);
    return true;
}

bool CppSourceGenerator::writeDeserialize(const TypeRef& self)
{
    cdrFunctions().deserialize(self);
    return true;
}

bool CppSourceGenerator::writeSampleSizeIgnoreListEnd(const TypeRef& self)
{
    cdrFunctions().sampleSizeIgnoreListEnd(self);
    return true;
}

bool CppSourceGenerator::writeSampleSize(const TypeRef& self)
{
    cdrFunctions().sampleSize(self);
    return true;
}

bool CppSourceGenerator::writeSerializeKeyIgnoreListEnd(const TypeRef& self)
{
    cdrFunctions().serializeKeyIgnoreListEnd(self);
    return true;
}

bool CppSourceGenerator::writeSerializeKey(const TypeRef& self)
{
    cdrFunctions().serializeKey(self);
    return true;
}

bool CppSourceGenerator::writeDeserializeKey(const TypeRef& self)
{
    cdrFunctions().deserializeKey(self);
    return true;
}

bool CppSourceGenerator::writeKeySizeIgnoreListEnd(const TypeRef& self)
{
    cdrFunctions().keySizeIgnoreListEnd(self);
    return true;
}

bool CppSourceGenerator::writeKeySize(const TypeRef& self)
{
    cdrFunctions().keySize(self);
    return true;
}

// Writes the functions that lend out a sample's buffer. Only a struct with a fixed header and a
// tail has one to lend, namely the contiguous buffer of its last member, which must therefore be a
// sequence. Other types get the same functions with bodies that return NULL or do nothing.
bool CppSourceGenerator::writeSampleBufLoans(const TypeRef& self)
{
    const std::string n = selfName(self);
    const StructInfo* s = self.kind == KindStruct ? recordAs<StructInfo>(self) : nullptr;
    const bool tail = s && s->fixedHeaderWithTail && !s->members.empty();
    CodeWriter& w = m_writer;
    w.line("#ifdef _QNDDS_INCLUDE_NO_SERIALIZE_MODE");
    w.line("DDS_Char* " + n + "LoanSampleBuf(" + n + "* sample, DDS_Boolean takeBuffer)").line("{");
    if (tail) {
        const std::string seq = "sample->" + s->members.back().name;
        // The pointer is saved before the fields below are cleared, otherwise the caller would get
        // NULL.
        w.line("    DDS_Char* rst = (DDS_Char*)(" + seq + "._contiguousBuffer);");
        // Only a buffer the sample owns can be taken from it.
        w.line("    if (takeBuffer)").line("    {");
        w.line("        if (!" + seq + "._owned)").line("        {").line("            return NULL;").line("        }");
        // Taking the buffer empties the sequence, so the sample no longer refers to it and the
        // caller must give it back through ReturnSampleBuf. Without takeBuffer the pointer is only
        // borrowed and the sample keeps it.
        w.line("        " + seq + "._length = 0;").line("        " + seq + "._maximum = 0;");
        w.line("        " + seq + "._contiguousBuffer = NULL;").line("    }").line("    return rst;");
    } else {
        w.line("    (void)sample;").line("    (void)takeBuffer;").line("    return NULL;");
    }
    w.line("}").line("");
    w.line("void " + n + "ReturnSampleBuf(DDS_Char* sampleBuf)").line("{");
    w.line(tail ? "    QNDealloc(NULL, sampleBuf);" : "    (void)sampleBuf;").line("}").line("");
    // Fragments are assembled by OnSiteDeserialize: the sequences hold no
    // fragment tables to record them in.
    w.line("DDS_Long " + n + "LoanDeserialize(" + n + "* sampleBuf,");
    for (const char* p : {"CDRDeserializer* cdr,", "DDS_ULong curIndex,", "DDS_ULong totalNum,", "DDS_Char* base,",
                          "DDS_ULong offset,", "DDS_ULong space,", "DDS_ULong fixedHeaderLen)"})
        w.line(std::string("    ") + p);
    w.line("{");
    // curIndex and totalNum are left out of this list because the return line uses them.
    for (const char* p : {"sampleBuf", "cdr", "base", "offset", "space", "fixedHeaderLen"})
        w.line(std::string("    (void)") + p + ";");
    // Only the index is checked: with totalNum 3, indexes 0 to 2 give 0 and index 3 gives -1. A
    // totalNum of 0 gives -1 for every index.
    w.line("    return curIndex < totalNum ? 0 : -1;").line("}").line("");
    w.line("#endif/*_QNDDS_INCLUDE_NO_SERIALIZE_MODE*/").line("");
    return true;
}

// Called for structs and unions only, and written outside the no-serialize guard that wraps the
// loan functions.
bool CppSourceGenerator::writeOnSiteDeserialize(const TypeRef& self)
{
    cdrFunctions().onSiteDeserialize(self);
    return true;
}
