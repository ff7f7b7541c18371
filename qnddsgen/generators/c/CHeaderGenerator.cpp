#include "CHeaderGenerator.h"

#include <utility>

#include "CSourceCodec.h"
#include "CTypeNames.h"
#include "GeneratorConfig.h"

namespace {

const char* extensibilityText(int e)
{
    return e == ExtFinal ? "FINAL" : (e == ExtMutable ? "MUTABLE" : "EXTENSIBLE");
}

}  // namespace

CHeaderGenerator::~CHeaderGenerator()
{
    if (!m_base.empty())
        writeOutputFile(m_writer, GeneratorConfig::instance().outputDir() + "/" + m_base + ".h", 0);
}

void CHeaderGenerator::beginFile()
{
    m_base = m_context.idlBaseName();
    m_writer.forFile(GeneratorConfig::instance().outputDir() + "/" + m_base + ".h", nullptr);
    CodeWriter& w = m_writer;
    w.line("#ifndef " + m_base + "_H_").line("#define " + m_base + "_H_").line("");
    for (const char* inc : {"OsResource.h", "QNSequence.h", "TypeCode.h", "InstanceHandle_t.h", "CDRStream.h",
                            "QNBuiltinTypes.h"})
        w.line(std::string("#include \"") + inc + "\"");
    for (const std::string& name : m_context.currentIncludes())
        w.line("#include \"" + name.substr(0, name.find('.')) + ".h\"");
    w.line("").line("#ifdef __cplusplus").line("extern \"C\"").line("{").line("#endif");
}

void CHeaderGenerator::endFile()
{
    m_writer.line("#ifdef __cplusplus").line("}").line("#endif").line("").line("#endif");
}

bool CHeaderGenerator::generateEnum(EnumInfo* e)
{
    const std::string t = cTypeName(TypeRef{KindEnum, e});
    CodeWriter& w = m_writer;
    w.line("typedef enum " + t).line("{");
    ++w.level;
    for (std::size_t i = 0; i < e->literals.size(); ++i)
        w.line(e->literals[i]->name + " = " + std::to_string(e->literals[i]->value) +
               (i + 1 < e->literals.size() ? "," : ""));
    w.dedent();
    w.line("} " + t + ";/* @BitBound(" + std::to_string(e->bitBound) + ") */").line("");
    w.line("DDS_USER_SEQUENCE_C(" + t + "Seq, " + t + ");").line("");
    w.line("TypeCode* " + t + "GetTypeCode();").line("");
    w.line("TypeCodeHeader* " + t + "GetInnerTypeCode();").line("");
    return true;
}

void CHeaderGenerator::sortLeadingBitFields(StructInfo& s)
{
    auto& ms = s.members;
    for (std::size_t i = 0; i < ms.size() && ms[i].bitWidth >= 0; ++i)
        for (std::size_t j = i + 1; j < ms.size() && ms[j].bitWidth >= 0; ++j)
            if (ms[j].bitWidth < ms[i].bitWidth)
                std::swap(ms[i], ms[j]);
    // The ID table points into the member list: rebuild it after the exchange.
    s.idTable.clear();
    for (const MemberInfo& m : ms)
        s.idTable[m.id] = &m;
}

std::string memberCommentTail(const MemberInfo& m, bool inherited)
{
    std::string text = "; /* @ID(" + std::to_string(m.id) + ")";
    if (inherited)
        text += m.key ? " @Key*/" : "*/";
    else
        text += m.key ? " @Key */" : " */";
    if (m.type.kind == KindString) {
        std::int64_t b = recordAs<StringInfo>(m.type)->bound;
        text += b > 0 ? " /* maximum length = (" + std::to_string(b) + ") */" : " /* unbounded string */ ";
    } else if (m.type.kind == KindSequence) {
        std::int64_t b = recordAs<SequenceInfo>(m.type)->bound;
        if (b > 0) {
            text += " /* maximum length = (" + std::to_string(b) + ") */";
        } else if (!inherited) {
            text += " /* unbounded sequence */ ";
        } else {
            std::int64_t cfg = GeneratorConfig::instance().sequenceBound;
            text += " /* maximum length = (" +
                (cfg != 0 ? std::to_string(static_cast<unsigned long long>(cfg)) : std::string("255")) + ") */";
        }
    }
    return text;
}

void CHeaderGenerator::memberLine(const MemberInfo& m, bool inherited)
{
    const std::string mt = cTypeName(m.type);
    std::string text;
    if (m.shared) {
        text = "struct " + mt + "* " + m.name;
    } else if (m.bitWidth > 0) {
        text = mt + " " + m.name + " : " + std::to_string(m.bitWidth);
    } else {
        text = mt + " " + m.name;
        for (auto d : m.dimensions)
            text += "[" + std::to_string(static_cast<unsigned long long>(d)) + "]";
    }
    text += memberCommentTail(m, inherited);
    m_writer.line(text);
}

bool CHeaderGenerator::generateStruct(StructInfo* s)
{
    sortLeadingBitFields(*s);
    const std::string t = cTypeName(TypeRef{KindStruct, s});
    CodeWriter& w = m_writer;
    w.line("typedef struct " + t).line("{");
    ++w.level;
    std::vector<const StructInfo*> bases;
    for (const StructInfo* b = s->base; b; b = b->base)
        bases.insert(bases.begin(), b);
    for (const StructInfo* b : bases)
        for (const MemberInfo& m : b->members)
            memberLine(m, true);
    for (const MemberInfo& m : s->members)
        memberLine(m, false);
    w.dedent();
    w.line("} " + t + "; /* @Extensibility(" + extensibilityText(s->extensibility) + ")" +
           (s->nested ? " @Nested" : "") + " */")
        .line("");
    declareTypeFunctions(t);
    declareDepthFunctions(TypeRef{KindStruct, s}, t);
    if (s->extensibility == ExtMutable) {
        w.line("DDS_Long " + t + "SerializeIgnoreListEnd(const " + t + "* sample, CDRSerializer *cdr);").line("");
        w.line("DDS_ULong " + t + "GetSerializedSampleSizeIgnoreListEnd(const " + t +
               "* sample, DDS_ULong currentAlignment);")
            .line("");
        if (s->hasKey) {
            w.line("DDS_Long " + t + "SerializeKeyIgnoreListEnd(const " + t + "* sample, CDRSerializer *cdr);")
                .line("");
            w.line("DDS_ULong " + t + "GetSerializedKeySizeIgnoreListEnd(const " + t +
                   "* sample, DDS_ULong currentAlignment);")
                .line("");
        }
    }
    return true;
}

bool CHeaderGenerator::generateUnion(UnionInfo* u)
{
    const std::string t = cTypeName(TypeRef{KindUnion, u});
    CodeWriter& w = m_writer;
    w.line("typedef struct " + t).line("{");
    ++w.level;
    w.line(cTypeName(u->discriminator) + " _d;").line("struct " + t + "_u").line("{");
    ++w.level;
    for (const UnionCaseInfo& c : u->cases) {
        std::string text = cTypeName(c.memberType) + " " + c.memberName;
        for (auto d : c.memberDimensions)
            text += "[" + std::to_string(static_cast<unsigned long long>(d)) + "]";
        text += "; /*";
        for (auto l : c.labels)
            text += " " + cCaseLabel(u, l);
        if (c.isDefault)
            text += " default";
        w.line(text + " */");
    }
    w.dedent();
    w.line("} _u;");
    w.dedent();
    w.line("} " + t + "; /* @Extensibility(" + extensibilityText(u->extensibility) + ")" +
           (u->nested ? " @Nested" : "") + "*/")
        .line("");
    declareTypeFunctions(t);
    declareDepthFunctions(TypeRef{KindUnion, u}, t);
    return true;
}

bool CHeaderGenerator::generateTypedef(TypedefInfo* td)
{
    const std::string t = cTypeName(TypeRef{KindTypedef, td});
    CodeWriter& w = m_writer;
    if (td->target.kind == KindSequence) {
        w.line("DDS_USER_SEQUENCE_CPP(" + t + " ," + cTypeName(recordAs<SequenceInfo>(td->target)->element) + ");")
            .line("");
        // Sequences of this sequence type are named after the alias.
        w.line("DDS_USER_SEQUENCE_C(" + t + "Seq, " + t + ");").line("");
        return true;
    }
    std::string text = "typedef " + cTypeName(td->target) + " " + t;
    for (auto d : td->dimensions)
        text += "[" + std::to_string(static_cast<unsigned long long>(d)) + "]";
    w.line(text + ";").line("");
    const int k = td->target.kind;
    if (k == KindStruct || k == KindEnum || k == KindUnion) {
        declareTypeFunctions(t);
    } else if (td->dimensions.empty()) {
        // Sequences of this alias are named after it: declare that sequence too.
        if (ownsSequence(td))
            w.line("DDS_USER_SEQUENCE_C(" + t + "Seq, " + t + ");").line("");
    }
    return true;
}

bool CHeaderGenerator::generateFwdStruct(FwdStructInfo* f)
{
    m_writer.line("struct " + cTypeName(TypeRef{KindFwdStruct, f}) + ";").line("");
    return true;
}

void CHeaderGenerator::prototype(const std::vector<std::string>& lines)
{
    CodeWriter& w = m_writer;
    w << lines[0] << "\n";
    for (std::size_t i = 1; i < lines.size(); ++i)
        w.line(lines[i]);
    w << "\n";
}

void CHeaderGenerator::declareTypeFunctions(const std::string& t)
{
    CodeWriter& w = m_writer;
    ++w.level;
    prototype({"DDS_USER_SEQUENCE_C(" + t + "Seq, " + t + ");"});
    w << "/* 用户使用接口 */\n";
    prototype({"DDS_Boolean " + t + "Initialize(", t + "* self);"});
    prototype({"DDS_Boolean " + t + "InitializeEx(", t + "* self,", "QNMemPool* pool,", "DDS_Boolean allocateMemory);"});
    prototype({"void " + t + "Finalize(", t + "* self);"});
    prototype({"void " + t + "FinalizeEx(", t + "* self,", "QNMemPool* pool,", "DDS_Boolean deletePointers);"});
    prototype({"DDS_Boolean " + t + "Copy(", t + "* dst,", "const " + t + "* src);"});
    prototype({"DDS_Boolean " + t + "CopyEx(", t + "* dst,", "const " + t + "* src,", "QNMemPool* pool);"});
    prototype({"void " + t + "PrintData(", "const " + t + "* sample);"});
    prototype({"TypeCode* " + t + "GetTypeCode();"});
    w << "/* 底层使用函数 */\n";
    prototype({t + "* " + t + "CreateSample(", "QNMemPool* pool,", "DDS_Boolean allocMutable);"});
    prototype({"void " + t + "DestroySample(", "QNMemPool* pool,", t + "* sample);"});
    prototype({"DDS_ULong " + t + "GetSerializedSampleMaxSize();"});
    prototype({"DDS_ULong " + t + "GetSerializedSampleSize(", "const " + t + "* sample,",
               "DDS_ULong currentAlignment);"});
    prototype({"DDS_Long " + t + "Serialize(", "const " + t + "* sample,", "CDRSerializer* cdr);"});
    prototype({"DDS_Long " + t + "Deserialize(", t + "* sample,", "CDRDeserializer* cdr,", "QNMemPool* pool);"});
    prototype({"DDS_ULong " + t + "GetSerializedKeyMaxSize();"});
    prototype({"DDS_ULong " + t + "GetSerializedKeySize(", "const " + t + "* sample,",
               "DDS_ULong currentAlignment);"});
    prototype({"DDS_Long " + t + "SerializeKey(", "const " + t + "* sample,", "CDRSerializer* cdr);"});
    prototype({"DDS_Long " + t + "DeserializeKey(", t + "* sample,", "CDRDeserializer* cdr,", "QNMemPool* pool);"});
    prototype({"DDS_Long " + t + "GetKeyHash(", "const " + t + "* sample,", "CDRSerializer* cdr,",
               "DDS_KeyHash_t* result);"});
    prototype({"DDS_Boolean " + t + "HasKey();"});
    prototype({"TypeCodeHeader* " + t + "GetInnerTypeCode();"});
    w << "#ifdef _QNDDS_INCLUDE_ONSITE_DESERILIZE\n";
    prototype({"DDS_Boolean " + t + "NoSerializingSupported();"});
    prototype({"DDS_ULong " + t + "FixedHeaderLength();"});
    prototype({"DDS_Long " + t + "OnSiteDeserialize(CDRDeserializer* cdr,", t + "* sample,", "DDS_ULong offset,",
               "DDS_ULong totalSize,", "DDS_Char* payload,", "DDS_ULong payloadLen,", "DDS_ULong fixedHeaderLen);"});
    w << "#endif/*_QNDDS_INCLUDE_ONSITE_DESERILIZE*/\n\n";
    w << "#ifdef _QNDDS_INCLUDE_NO_SERIALIZE_MODE\n";
    prototype({"DDS_Char* " + t + "LoanSampleBuf(" + t + "* sample, DDS_Boolean takeBuffer);"});
    prototype({"void " + t + "ReturnSampleBuf(DDS_Char* sampleBuf);"});
    prototype({"DDS_Long " + t + "LoanDeserialize(" + t + "* sampleBuf,", "CDRDeserializer* cdr,", "DDS_ULong curIndex,",
               "DDS_ULong totalNum,", "DDS_Char* base,", "DDS_ULong offset,", "DDS_ULong space,",
               "DDS_ULong fixedHeaderLen);"});
    w << "#endif/*_QNDDS_INCLUDE_NO_SERIALIZE_MODE*/\n";
    w.dedent();
}

void CHeaderGenerator::declareDepthFunctions(const TypeRef& self, const std::string& t)
{
    CodeWriter& w = m_writer;
    ++w.level;
    for (const std::vector<std::string>& lines : ccodec::countingPrototypes(self, t))
        prototype(lines);
    w.dedent();
}
