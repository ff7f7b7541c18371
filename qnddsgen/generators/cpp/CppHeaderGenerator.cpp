/*
 * Turns the types of one IDL file into a C++ header held in m_writer. beginFile names the header
 * and opens its include guard and extern "C" block, the generate methods append declarations scope
 * by scope, and endFile closes both. The text reaches disk when the generator is destroyed, so
 * beginFile has to run first and endFile before destruction. Structs, unions and aliases share
 * declareTypeFunctions for their per-type functions, while m_written and m_declared decide which
 * structs need a declaration ahead of their definition.
 */
#include "CppHeaderGenerator.h"

#include "CSourceCodec.h"
#include "CppTypeNames.h"
#include "GeneratorConfig.h"

namespace {

// Any value other than ExtFinal and ExtMutable reads as EXTENSIBLE. The text goes into a trailing
// comment of the written type and changes nothing in its layout.
const char* extensibilityText(int e)
{
    return e == ExtFinal ? "FINAL" : (e == ExtMutable ? "MUTABLE" : "EXTENSIBLE");
}

// Writes the array suffix in the order of the dimensions: {2, 3} gives "[2][3]". An empty list
// gives an empty string, so callers append the result without asking whether the member is an
// array.
std::string dimensionText(const std::vector<std::int64_t>& dims)
{
    std::string text;
    for (auto d : dims)
        text += "[" + uint64ToString(static_cast<std::uint64_t>(d)) + "]";
    return text;
}

}  // namespace

// The namespace mode is read once here, so one header cannot mix namespaces with prefixed names if
// the configuration changes later.
CppHeaderGenerator::CppHeaderGenerator(GenerationContext& context)
    : CodeGenerator(context), m_namespaces(GeneratorConfig::instance().namespaceModules)
{
}

// An empty m_base means that beginFile has not run, and then no file is written.
CppHeaderGenerator::~CppHeaderGenerator()
{
    if (!m_base.empty())
        writeCppOutputFile(m_writer, m_base + ".h");
}

// Everything written here stays open until endFile: the include guard, and the extern "C" block
// that C++ readers see.
void CppHeaderGenerator::beginFile()
{
    m_base = m_context.idlBaseName();
    // The record of written and declared structs belongs to one header. A struct left over from an
    // earlier one would lose the forward declaration it needs here.
    m_written.clear();
    m_declared.clear();
    cppOutputFor(m_writer, m_base + ".h");
    CodeWriter& w = m_writer;
    w.line("#ifndef " + m_base + "_H_").line("#define " + m_base + "_H_").line("");
    w << kCppBanner;
    for (const char* inc :
         {"OsResource.h", "QNSequence.h", "TypeCode.h", "CDRStream.h", "QNDDSCppWrapper.h", "QNBuiltinTypes.h"})
        w.line(std::string("#include \"") + inc + "\"");
    if (m_context.rpcFlag || GeneratorConfig::instance().usesRpc())
        w.line("#include \"RequestHeader.h\"").line("#include \"ReplyHeader.h\"");
    w.line("").line("typedef struct QNMemPool QNMemPool;").line("");
    // An included IDL file maps to the header of the same base name: "common.idl" becomes
    // "common.h". The name is cut at its first dot, and a name without a dot is kept whole.
    for (const std::string& name : m_context.currentIncludes())
        w.line("#include \"" + name.substr(0, name.find('.')) + ".h\"");
    w.line("").line("#ifdef __cplusplus").line("extern \"C\"").line("{").line("#endif");
}

// The first #endif ends the __cplusplus test around the closing brace, the second ends the include
// guard opened by beginFile.
void CppHeaderGenerator::endFile() { m_writer.line("#ifdef __cplusplus").line("}").line("#endif").line("#endif"); }

// Only a scope that has a name is wrapped, and only when modules become namespaces, so the
// file-level scope adds no braces. A null scope counts as success and writes nothing.
bool CppHeaderGenerator::generateScope(ModuleInfo* scope)
{
    if (!scope)
        return true;
    const bool named = m_namespaces && !scope->name.empty();
    if (named)
        m_writer.line("namespace " + scope->name).line("{");
    // A type with repeated member names stops its scope here, closing brace included.
    if (!checkAndGenerateScope(scope))
        return false;
    if (named)
        m_writer.line("}");
    return true;
}

// Writes the bare declaration and leaves m_declared alone, so a shared member may still cause a
// second "struct X;" for the same struct, which C++ allows.
bool CppHeaderGenerator::generateFwdStruct(FwdStructInfo* f)
{
    m_writer.line("struct " + cppDeclaredName(TypeRef{KindFwdStruct, f}) + ";").line("");
    return true;
}

bool CppHeaderGenerator::generateEnum(EnumInfo* e)
{
    const std::string n = cppDeclaredName(TypeRef{KindEnum, e});
    CodeWriter& w = m_writer;
    // Of a fixed underlying type, so that a sample may hold any value its
    // reader takes from the wire, a literal of the enum or not.
    w.line("typedef enum " + n + " : DDS_Long").line("{");
    ++w.level;
    // The value is written for each literal, so gaps and negative values of the IDL survive. The
    // last literal gets no comma.
    for (std::size_t i = 0; i < e->literals.size(); ++i)
        w.line(e->literals[i]->name + " = " + std::to_string(e->literals[i]->value) +
               (i + 1 < e->literals.size() ? "," : ""));
    w.dedent();
    // The bit bound is recorded as a comment only. An enum with a bound of 8 still occupies a
    // DDS_Long in memory.
    w.line("} " + n + ";// @BitBound(" + std::to_string(e->bitBound) + ")").line("");
    w.line("DDS_USER_SEQUENCE_CPP(" + n + "Seq, " + cppQualifiedTypeName(TypeRef{KindEnum, e}) + ");").line("");
    w.line("DDS::TypeCode* " + n + "GetTypeCode();").line("");
    w.line("TypeCodeHeader* " + n + "GetInnerTypeCode();").line("");
    return true;
}

// The four forms exclude one another in the order tested: a shared member is written as a pointer
// even if it also has a bit width or is spare. For an int-like type T, a key member "a" with id 0
// and width 3 becomes "T a : 3; // @ID(0)// @bitwidth(3)  @Key".
void CppHeaderGenerator::memberLine(const MemberInfo& m)
{
    const std::string t = cppQualifiedTypeName(m.type);
    const std::string id = "// @ID(" + std::to_string(m.id) + ")";
    const std::string key = m.key ? " @Key" : "";
    const std::string dims = dimensionText(m.dimensions);
    std::string text;
    if (m.shared)
        text = t + "* " + m.name + dims + "; " + id + key;
    else if (m.bitWidth > 0)
        text = t + " " + m.name + " : " + std::to_string(m.bitWidth) + dims + "; " + id + "// @bitwidth(" +
            std::to_string(m.bitWidth) + ") " + key;
    else if (m.spare)
        text = t + " " + m.name + dims + "; // @spare " + id + key;
    else
        text = t + " " + m.name + dims + "; " + id + key;
    // The bound is noted for a member that is itself a string or sequence; one reached through a
    // typedef gets no note. The note lands behind the // of the line, so it stays plain text for
    // the compiler. A bound of 0 or less reads as unbounded.
    if (m.type.kind == KindString || m.type.kind == KindSequence) {
        std::int64_t b = m.type.kind == KindString ? recordAs<StringInfo>(m.type)->bound
                                                   : recordAs<SequenceInfo>(m.type)->bound;
        if (b > 0)
            text += " /* maximum length = (" + std::to_string(b) + ") */";
        else
            text += m.type.kind == KindString ? " /* unbounded string */ " : " /* unbounded sequence */ ";
    }
    m_writer.line(text);
}

// A placeholder is covered by one macro line and gets none of the functions below. Any other
// struct is written as forward declarations, the body with its base, the common functions, the
// counting forms and then the extra forms of mutable types.
bool CppHeaderGenerator::generateStruct(StructInfo* s)
{
    const std::string n = cppDeclaredName(TypeRef{KindStruct, s});
    CodeWriter& w = m_writer;
    if (s->placeholder) {
        w << "QNDDSRPCDummyType(" << n << ");\n\n";
        return true;
    }
    // A shared member may point to a struct written further down (types
    // that refer to each other): declare it first.
    m_written.insert(s);
    // The struct itself is already in m_written, so a member pointing back to its own type asks
    // for no declaration. A forward struct counts as the struct it resolves to, and one that is
    // unresolved leaves t null and is passed over.
    for (const MemberInfo& m : s->members) {
        const StructInfo* t = nullptr;
        if (m.shared && m.type.kind == KindStruct)
            t = recordAs<StructInfo>(m.type);
        else if (m.shared && m.type.kind == KindFwdStruct)
            t = recordAs<FwdStructInfo>(m.type)->resolved;
        // With modules as namespaces only a struct of this scope can be
        // declared here; prefixed names are all at file level.
        const bool here = t != nullptr && (!m_namespaces || t->scope == s->scope);
        // The insert comes last in the condition because it has an effect: it marks the struct as
        // declared just when the line is written. With two shared members of type B, the first
        // writes "struct B;" and the second finds B in the set and writes nothing.
        if (here && !t->placeholder && !m_written.count(t) && m_declared.insert(t).second)
            w.line("struct " + cppDeclaredName(TypeRef{KindStruct, const_cast<StructInfo*>(t)}) + ";").line("");
    }
    // A struct without members of its own lies in the header's extern "C"
    // block, where Clang warns that C would give it size 0: only C++ uses it.
    const bool noMembers = s->members.empty();
    if (noMembers)
        w.line("#if defined(__clang__)")
            .line("#pragma clang diagnostic push")
            .line("#pragma clang diagnostic ignored \"-Wextern-c-compat\"")
            .line("#endif");
    // The base is named in full because it may lie in another namespace. It needs a complete
    // definition before this line, which a forward declaration cannot give.
    w.line("typedef struct " + n + (s->base ? " : public " + cppQualifiedTypeName(TypeRef{KindStruct, s->base}) : ""))
        .line("{");
    ++w.level;
    for (const MemberInfo& m : s->members)
        memberLine(m);
    w.dedent();
    w.line("} " + n + "; // @Extensibility(" + extensibilityText(s->extensibility) + ")" +
           (s->nested ? " @Nested" : ""));
    if (noMembers)
        w.line("#if defined(__clang__)").line("#pragma clang diagnostic pop").line("#endif");
    w.line("");
    declareTypeFunctions(n, cppQualifiedTypeName(TypeRef{KindStruct, s}));
    declareCountingForms(TypeRef{KindStruct, s}, n);
    // A mutable struct has extra forms of its serialize and size functions whose names end in
    // IgnoreListEnd. The key versions are declared only for a struct that has a key, unlike the
    // plain key functions, which declareTypeFunctions declares for keyless types too.
    if (s->extensibility == ExtMutable) {
        w.line("DDS_Long " + n + "SerializeIgnoreListEnd(const " + n + "* sample, CDRSerializer *cdr);").line("");
        w.line("DDS_ULong " + n + "GetSerializedSampleSizeIgnoreListEnd(const " + n +
               "* sample, DDS_ULong currentAlignment);")
            .line("");
        if (s->hasKey) {
            w.line("DDS_Long " + n + "SerializeKeyIgnoreListEnd(const " + n + "* sample, CDRSerializer *cdr);")
                .line("");
            w.line("DDS_ULong " + n + "GetSerializedKeySizeIgnoreListEnd(const " + n +
                   "* sample, DDS_ULong currentAlignment);")
                .line("");
        }
    }
    return true;
}

// The cases become members of a nested struct, not of a C++ union, so each has storage of its own
// and may be a class type such as a sequence. The value of _d tells which member counts.
bool CppHeaderGenerator::generateUnion(UnionInfo* u)
{
    const std::string n = cppDeclaredName(TypeRef{KindUnion, u});
    CodeWriter& w = m_writer;
    w.line("typedef struct " + n).line("{");
    ++w.level;
    w.line(cppQualifiedTypeName(u->discriminator) + " _d;").line("struct " + n + "_u").line("{");
    ++w.level;
    // Labels are listed in a comment behind the member, as the header does nothing with them. A
    // case with several labels gets one member and one line.
    for (const UnionCaseInfo& c : u->cases) {
        std::string text = cppQualifiedTypeName(c.memberType) + " " + c.memberName + dimensionText(c.memberDimensions) + "; //";
        for (auto l : c.labels)
            text += " " + cCaseLabel(u, l);
        if (c.isDefault)
            text += " default";
        w.line(text);
    }
    w.dedent();
    w.line("} _u;");
    w.dedent();
    w.line("} " + n + "; // @Extensibility(" + extensibilityText(u->extensibility) + ")" +
           (u->nested ? " @Nested" : ""))
        .line("");
    declareTypeFunctions(n, cppQualifiedTypeName(TypeRef{KindUnion, u}));
    declareCountingForms(TypeRef{KindUnion, u}, n);
    return true;
}

// What an alias declares depends on the kind directly behind it. An alias of another alias is not
// followed here, so it takes the plain typedef and, if ownsSequence says so, its own sequence.
bool CppHeaderGenerator::generateTypedef(TypedefInfo* td)
{
    const std::string n = cppDeclaredName(TypeRef{KindTypedef, td});
    CodeWriter& w = m_writer;
    // Sequences of an alias are named after it ("<alias>Seq"): the alias
    // declares that sequence whenever the per-type declarations do not.
    const std::string q = cppQualifiedTypeName(TypeRef{KindTypedef, td});
    auto declareOwnSequence = [&] { w.line("DDS_USER_SEQUENCE_CPP(" + n + "Seq, " + q + ");").line(""); };
    // An alias of a sequence becomes a sequence class under the alias name, not a typedef. An
    // alias Names over a sequence therefore yields two classes: Names, holding the elements, and
    // NamesSeq, holding values of type Names.
    if (td->target.kind == KindSequence) {
        w.line("DDS_USER_SEQUENCE_CPP(" + n + ", " + cppQualifiedTypeName(recordAs<SequenceInfo>(td->target)->element) + ");")
            .line("");
        declareOwnSequence();
        return true;
    }
    w.line("typedef " + cppQualifiedTypeName(td->target) + " " + n + dimensionText(td->dimensions) + ";").line("");
    const int k = td->target.kind;
    // declareTypeFunctions already declares the "Seq" class, so the second branch must stay an
    // alternative. Running both would declare the same class twice.
    if (k == KindStruct || k == KindEnum || k == KindUnion) {
        declareTypeFunctions(n, q);
    } else if (ownsSequence(td)) {
        declareOwnSequence();
    }
    return true;
}

// Expects at least one line. The first is written as it stands and the others go through line(),
// which indents them by the current level, so a declaration starts at the margin with its
// parameters set in below it.
void CppHeaderGenerator::declaration(const std::vector<std::string>& lines)
{
    CodeWriter& w = m_writer;
    w << lines[0] << "\n";
    for (std::size_t i = 1; i < lines.size(); ++i)
        w.line(lines[i]);
    w << "\n";
}

// The level is raised for the parameter lines that declaration() indents, and dedent at the end
// restores it for the caller. The name n builds the function names and their parameter types,
// while the qualified name is used for the sequence element.
void CppHeaderGenerator::declareTypeFunctions(const std::string& n, const std::string& qualified)
{
    CodeWriter& w = m_writer;
    ++w.level;
    declaration({"DDS_USER_SEQUENCE_CPP(" + n + "Seq, " + qualified + ");"});
    w << "// 用户使用接口\n";
    declaration({"DDS_Boolean " + n + "Initialize(", n + "* self);"});
    declaration({"DDS_Boolean " + n + "InitializeEx(", n + "* self,", "QNMemPool* pool,", "DDS_Boolean allocateMemory);"});
    declaration({"void " + n + "Finalize(", n + "* self);"});
    declaration({"void " + n + "FinalizeEx(", n + "* self,", "QNMemPool* pool,", "DDS_Boolean deletePointers);"});
    declaration({"DDS_Boolean " + n + "Copy(", n + "* dst,", "const " + n + "* src);"});
    declaration({"DDS_Boolean " + n + "CopyEx(", n + "* dst,", "const " + n + "* src,", "QNMemPool* pool);"});
    declaration({"void " + n + "PrintData(", "const " + n + "* sample);"});
    declaration({"DDS::TypeCode* " + n + "GetTypeCode();"});
    w << "// 底层使用函数\n";
    declaration({n + "* " + n + "CreateSample(", "QNMemPool* pool,", "DDS_Boolean allocMutable);"});
    declaration({"void " + n + "DestroySample(", "QNMemPool* pool,", n + "* sample);"});
    declaration({"DDS_ULong " + n + "GetSerializedSampleMaxSize();"});
    declaration({"DDS_ULong " + n + "GetSerializedSampleSize(", "const " + n + "* sample,",
                 "DDS_ULong currentAlignment);"});
    declaration({"DDS_Long " + n + "Serialize(", "const " + n + "* sample,", "CDRSerializer* cdr);"});
    declaration({"DDS_Long " + n + "Deserialize(", n + "* sample,", "CDRDeserializer* cdr,", "QNMemPool* pool);"});
    declaration({"DDS_ULong " + n + "GetSerializedKeyMaxSize();"});
    declaration({"DDS_ULong " + n + "GetSerializedKeySize(", "const " + n + "* sample,",
                 "DDS_ULong currentAlignment);"});
    declaration({"DDS_Long " + n + "SerializeKey(", "const " + n + "* sample,", "CDRSerializer* cdr);"});
    declaration({"DDS_Long " + n + "DeserializeKey(", n + "* sample,", "CDRDeserializer* cdr,", "QNMemPool* pool);"});
    declaration({"DDS_Long " + n + "GetKeyHash(", "const " + n + "* sample,", "CDRSerializer* cdr,",
                 "DDS::KeyHash_t* result);"});
    declaration({"DDS_Boolean " + n + "HasKey();"});
    declaration({"TypeCodeHeader* " + n + "GetInnerTypeCode();"});
    // The functions in this block and the next are visible only to code compiled with the matching
    // macro, so a caller has to define it before including the header.
    w << "#ifdef _QNDDS_INCLUDE_ONSITE_DESERILIZE\n";
    declaration({"DDS_Boolean " + n + "NoSerializingSupported();"});
    declaration({"DDS_ULong " + n + "FixedHeaderLength();"});
    declaration({"DDS_Long " + n + "OnSiteDeserialize(CDRDeserializer* cdr,", n + "* sample,", "DDS_ULong offset,",
                 "DDS_ULong totalSize,", "DDS_Char* payload,", "DDS_ULong payloadLen,", "DDS_ULong fixedHeaderLen);"});
    w << "#endif/*_QNDDS_INCLUDE_ONSITE_DESERILIZE*/\n\n";
    w << "#ifdef _QNDDS_INCLUDE_NO_SERIALIZE_MODE\n";
    declaration({"DDS_Char* " + n + "LoanSampleBuf(" + n + "* sample, DDS_Boolean takeBuffer);"});
    declaration({"void " + n + "ReturnSampleBuf(DDS_Char* sampleBuf);"});
    declaration({"DDS_Long " + n + "LoanDeserialize(" + n + "* sampleBuf,", "CDRDeserializer* cdr,",
                 "DDS_ULong curIndex,", "DDS_ULong totalNum,", "DDS_Char* base,", "DDS_ULong offset,",
                 "DDS_ULong space,", "DDS_ULong fixedHeaderLen);"});
    w << "#endif/*_QNDDS_INCLUDE_NO_SERIALIZE_MODE*/\n";
    w.dedent();
}

// The prototypes come from ccodec, which gives an empty list for a type without counting forms.
// The early return then skips CompareDepth as well, so a mutable struct gets that function only
// together with its counting forms.
void CppHeaderGenerator::declareCountingForms(const TypeRef& self, const std::string& n)
{
    const std::vector<std::vector<std::string>> forms = ccodec::countingPrototypes(self, n);
    if (forms.empty())
        return;
    CodeWriter& w = m_writer;
    ++w.level;
    for (const std::vector<std::string>& lines : forms)
        declaration(lines);
    if (self.kind == KindStruct && recordAs<StructInfo>(self)->extensibility == ExtMutable) {
        w << "#ifdef _QNDDS_INCLUDE_SPARE_TYPE\n";
        declaration({"DDS_Boolean " + n + "CompareDepth(", n + "* dst,", "const " + n + "* src,", "DDS_ULong depth);"});
        w << "#endif //_QNDDS_INCLUDE_SPARE_TYPE\n";
    }
    w.dedent();
}
