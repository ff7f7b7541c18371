#include "JavaTypeSupportGenerator.h"

#include <set>

#include "GenerationContext.h"
#include "JavaNames.h"
#include "JavaTypeSupportCodec.h"

using jcodec::close;
using jcodec::Emit;
using jcodec::fail;
using jcodec::Mode;
using jcodec::open;

namespace {

std::string javaTypeSupportImports(const std::string& body)
{
    return "import com.qndds.infrastructure.*;\nimport com.qndds.topic.TypeSupport;\n"
           "import com.qndds.publication.DataWriter;\nimport com.qndds.subscription.DataReader;\n"
           "import java.io.UnsupportedEncodingException;\n\n" +
        body;
}

std::string sizeLiteral(std::int64_t v) { return v < 0 || v > 0x7FFFFFFF ? "0xffffffff" : std::to_string(v); }

// A method whose body cannot let an exception out: a null field or a wrong
// cast ends in `code`. Nesting is bounded by the generated code itself, so
// no error of the virtual machine is caught.
template <typename Body>
void guarded(CodeWriter& w, const std::string& head, const std::string& what, int code, Body body)
{
    open(w, head);
    open(w, "try");
    body();
    w.dedent();
    w.line("} catch (RuntimeException e) {");
    ++w.level;
    w.line("System.out.println(\"" + what + " failed: \" + e);").line("return " + std::to_string(code) + ";");
    close(w);
    close(w);
    w.line("");
}

void listEnd(CodeWriter& w)
{
    w.line("if (CDRSerializer.parameter_header_serialize(cdr, false, true, CDRDeserializer.PID_LIST_END) == 0)");
    fail(w, "serialize parameter list end failed.", -2);
}

// One member in a parameter of its own: header, payload, padded length.
template <typename Body>
void parameter(Emit& e, bool extended, std::int64_t id, Body body)
{
    CodeWriter& w = e.w;
    const std::string n = std::to_string(++e.counter);
    const std::string ext = extended ? "true" : "false";
    w.line("long lenAddr" + n + " = CDRSerializer.parameter_header_serialize(cdr, " + ext + ", true, " +
           std::to_string(id) + ");");
    w.line("if (lenAddr" + n + " == 0)");
    fail(w, "serialize parameter header failed.", -2);
    w.line("int beforeLen" + n + " = CDRSerializer.get_length(cdr);");
    body();
    w.line("if (!CDRSerializer.parameter_len_serialize(cdr, lenAddr" + n + ", CDRSerializer.get_length(cdr) - beforeLen" +
           n + ", (short) " + (extended ? "4" : "2") + "))");
    fail(w, "serialize parameter length failed.", -2);
    w.line("");
}

// The size of one parameter: 2-byte alignment, the header, the payload sized
// from 0 (the core counts alignment from the payload's start), its padding to 4.
template <typename Body>
void parameterSize(Emit& e, bool extended, Body body)
{
    CodeWriter& w = e.w;
    w.line("offset += offset & 1;");
    w.line(std::string("offset += ") + (extended ? "12;" : "4;"));
    w.line("tmpAlignment = offset;").line("offset = 0;");
    body();
    w.line("offset += (4 - (offset & 3)) & 3;");
    w.line("offset += tmpAlignment;");
}

// The reading loop of a parameter list; `cases` writes one case per known id.
template <typename Cases>
void parameterLoop(CodeWriter& w, Cases cases)
{
    open(w, "while (true)");
    w.line("if (CDRDeserializer.parameter_header_deserialize(cdr) < 0)");
    fail(w, "deserialize parameter header failed.", -2);
    w.line("int memberId = CDRDeserializer.header_id(cdr);");
    w.line("int length = CDRDeserializer.header_length(cdr);");
    w.line("if (memberId == CDRDeserializer.PID_LIST_END)");
    w.line("    break;");
    w.line("int readLen = CDRDeserializer.get_buffer_length(cdr);");
    w.line("switch (memberId) {");
    ++w.level;
    cases();
    w.line("default:");
    ++w.level;
    // Only a peer's flag makes an unknown member fatal: our writers set none.
    w.line("if (CDRDeserializer.header_must_understand(cdr))");
    fail(w, "do not understand must understad member", -3);
    w.line("break;");
    w.dedent();
    close(w);
    w.line("if (!CDRDeserializer.ahead_length(cdr, readLen, length))");
    open(w, "");
    w.line("System.out.printf(\"move to next header failed(%d, %d).\", readLen, length);").line("return -4;");
    close(w);
    close(w);
}

// The union discriminator in its declared width.
struct Discriminator
{
    bool byEnum = false;
    int size = 4;
    bool unsignedValue = false;
    TypeRef type;
    std::string access() const { return byEnum ? "sample._e" : "sample._d"; }
};

Discriminator discriminatorOf(const UnionInfo* u)
{
    Discriminator d;
    d.type = GenerationContext::resolveTypedef(u->discriminator);
    d.byEnum = d.type.kind == KindEnum;
    d.size = jcodec::wireSize(d.type);
    if (d.type.kind == KindBaseType) {
        const int code = recordAs<BaseTypeInfo>(d.type)->code;
        d.unsignedValue = code == 1 || code == 4 || code == 6 || code == 8 || code == 12;
    }
    return d;
}

void discriminatorCode(Emit& e, const Discriminator& d)
{
    if (d.byEnum) {
        jcodec::value(e, d.type, jcodec::Slot{"sample._e", "", ""}, false);
        if (e.mode == Mode::Read) {
            e.w.line("if (CDRDeserializer.failed(cdr))");
            fail(e.w, "deserialize sample._e failed.", -2);
        }
        return;
    }
    const std::string s = std::to_string(d.size);
    if (e.mode == Mode::Write) {
        e.w.line("if (!CDRSerializer.put_sized(cdr, sample._d, " + s + "))");
        fail(e.w, "serialize sample._d failed.", -2);
    } else if (e.mode == Mode::Read) {
        const char* mask = d.size == 1 ? " & 0xFFL" : (d.size == 2 ? " & 0xFFFFL" : "");
        const std::string cast = d.size == 8 ? "" : "(int) ";
        e.w.line("sample._d = " + cast + "(CDRDeserializer.get_sized(cdr, " + s + ")" + (d.unsignedValue ? mask : "") +
                 ");");
        e.w.line("if (CDRDeserializer.failed(cdr))");
        fail(e.w, "deserialize sample._d failed.", -2);
    } else {
        e.w.line("offset += CDRSerializer.get_untype_size(" + s + ", offset);");
    }
}

std::string baseSupport(const StructInfo* s) { return jcodec::typeSupportOf(TypeRef{KindStruct, s->base}) + ".get_instance()"; }

}  // namespace

void JavaTypeSupportGenerator::writeFile(const ModuleInfo* scope, const std::string& name)
{
    writeOutputFile(m_writer, javaOutputFolder(scope) + "/" + name + "TypeSupport.java", 0);
    m_writer.clear();
    m_writer.level = 0;
}

void JavaTypeSupportGenerator::emitCreateSample(const std::string& t)
{
    CodeWriter& w = m_writer;
    open(w, "public Object create_sampleI()");
    w.line(t + " sample = new " + t + "();").line("return sample;");
    close(w);
    w.line("");
}

void JavaTypeSupportGenerator::emitDestroySample()
{
    m_writer.line("public void destroy_sampleI(Object sample) {").line("").line("}").line("");
}

void JavaTypeSupportGenerator::emitCopySample(const std::string& t)
{
    CodeWriter& w = m_writer;
    open(w, "public int copy_sampleI(Object dst,Object src)");
    // A wrong type, or a graph nested past the limit (a cycle among them), is refused.
    open(w, "try");
    w.line(t + " " + t + "Dst = (" + t + ")dst;").line(t + " " + t + "Src = (" + t + ")src;");
    w.line(t + "Dst.copy(" + t + "Src);").line("return 1;");
    w.dedent();
    w.line("} catch (RuntimeException e) {");
    w.line("    System.out.println(\"copy " + t + " failed: \" + e);").line("    return -1;").line("}");
    close(w);
    w.line("");
}

void JavaTypeSupportGenerator::emitFrameMiddle(const std::string& t, std::int64_t maxSize, std::int64_t maxKeySize,
                                               bool hasKey, bool nested)
{
    CodeWriter& w = m_writer;
    w.line("public String get_type_name(){").line("    return this.type_name;").line("}").line("");
    w.line("public int get_max_sizeI(){").line("    return " + sizeLiteral(maxSize) + ";").line("}").line("");
    w.line("public int get_max_key_sizeI(){").line("    return " + sizeLiteral(maxKeySize) + ";").line("}").line("");
    w.line("public boolean has_keyI(){").line(std::string("    return ") + (hasKey ? "true;" : "false;")).line("}");
    w.line("");
    open(w, "public String get_keyhashI(Object sample, long cdr)");
    if (hasKey) {
        w.line("int ret = serialize_keyI(sample,cdr);");
        w.line("if (ret < 0){").line("    System.out.println(\"serialize key failed.\");").line("    return \"-1\";");
        w.line("}");
        w.line(std::string("String result = CDRSerializer.get_key_hash(cdr,") +
               (maxKeySize < 0 || maxKeySize > 16 ? "true" : "false") + ");");
        w.line("if (result == null){").line("    System.out.println(\"get keyhash failed.\");");
        w.line("    return \"-1\";").line("}").line("return result;");
    } else {
        w.line("return \"-1\";");
    }
    close(w);
    w.line("");
    if (nested) {
        w.line("public DataReader create_data_reader() {return null;}").line("");
        w.line("public DataWriter create_data_writer() {return null;}").line("");
    } else {
        w.line("public DataReader create_data_reader() {return new " + t + "DataReader();}").line("");
        w.line("public DataWriter create_data_writer() {return new " + t + "DataWriter();}").line("");
    }
    w.line("public TypeCode get_inner_typecode(){").line("    TypeCode userTypeCode = get_typecode();");
    w.line("    if (userTypeCode == null) return null;").line("    return userTypeCode.get_impl();").line("}");
    w.line("");
}

// ---------------------------------------------------------------- frames

bool JavaTypeSupportGenerator::generateEnum(EnumInfo* e)
{
    CodeWriter& w = m_writer;
    w.clear();
    writeJavaPackageLine(w, KindEnum, e);
    w.line("import com.qndds.infrastructure.TypeCodeImpl;").line("import com.qndds.infrastructure.TypeCodeFactory;");
    w.line("");
    w.line("public class " + e->name + "TypeSupport{").line("");
    ++w.level;
    w.line("private static TypeCodeImpl s_typeCode = null;").line("");
    w.line("protected " + e->name + "TypeSupport(){}").line("");
    // Built once and kept: every member type code names this one object.
    open(w, "public static synchronized TypeCodeImpl get_typecode()");
    w.line("if (s_typeCode != null) {").line("    return s_typeCode;").line("}");
    w.line("TypeCodeImpl tc = TypeCodeFactory.get_instance().create_enum_TC( \"" + javaTypeName(KindEnum, e) + "\", " +
           std::to_string(e->bitBound) + ");");
    w.line("if(tc == null){").line("    System.out.println(\"create enum " + e->name + " typecode failed.\");");
    w.line("    return null;").line("}").line("int ret = 0;");
    for (std::size_t i = 0; i < e->literals.size(); ++i) {
        const EnumLiteralInfo* l = e->literals[i];
        w.line("ret = tc.add_member_to_enum(" + std::to_string(i) + ", \"" + l->name + "\", " + std::to_string(l->value) +
               ");");
        w.line("if (ret < 0){").line("    System.out.println(\"add enum member " + l->name + " failed\"+ ret);");
        w.line("    TypeCodeFactory.get_instance().delete_TC(tc);").line("    return null;").line("}");
    }
    w.line("s_typeCode = tc;").line("return s_typeCode;");
    close(w);
    w.line("");
    open(w, "public static TypeCodeImpl get_inner_typecode()");
    w.line("TypeCodeImpl userTypeCode = get_typecode();").line("if (userTypeCode == null) return null;");
    w.line("return (TypeCodeImpl) userTypeCode.get_impl();");
    close(w);
    w.line("");
    w.dedent();
    w << "}";
    writeFile(e->scope, e->name);
    return true;
}

bool JavaTypeSupportGenerator::generateTypedef(TypedefInfo* t)
{
    const int target = t->target.kind;
    const TypeRef resolved = GenerationContext::resolveTypedef(t->target);
    // A sequence, base type, typedef or string target has no class to extend (a string is String).
    if (target == KindSequence || target == KindTypedef || target == KindBaseType || target == KindString ||
        resolved.kind == KindString || resolved.kind == KindNone)
        return true;
    CodeWriter& w = m_writer;
    w.clear();
    writeJavaPackageLine(w, KindTypedef, t);
    w << "public class " << t->name << "TypeSupport extends " << javaReferenceName(t->target) << "TypeSupport {\n\n}";
    writeFile(t->scope, t->name);
    return true;
}

void JavaTypeSupportGenerator::emitStructCodec(const StructInfo* s)
{
    CodeWriter& w = m_writer;
    const std::string& t = s->name;
    const bool mut = s->extensibility == ExtMutable;
    const bool mutableBase = s->base && s->base->extensibility == ExtMutable;
    const std::string cast = t + " sample = (" + t + ") _sample;";
    auto members = [&](Emit& e, bool keysOnly) {
        for (const MemberInfo& m : s->members) {
            if ((keysOnly && !m.key) || m.bitWidth > 0)
                continue;
            jcodec::member(e, m.type, "sample." + m.name, m.dimensions, m.shared);
        }
    };
    auto parameters = [&](Emit& e, bool keysOnly) {
        for (const MemberInfo& m : s->members) {
            if (keysOnly && !m.key)
                continue;
            if (e.mode == Mode::Size)
                parameterSize(e, m.longParameterHeader,
                              [&] { jcodec::member(e, m.type, "sample." + m.name, m.dimensions, m.shared); });
            else
                parameter(e, m.longParameterHeader, m.id,
                          [&] { jcodec::member(e, m.type, "sample." + m.name, m.dimensions, m.shared); });
        }
    };
    for (bool key : {false, true}) {
        // A type without a key is its own key, as in the C target.
        const bool whole = key && !s->hasKey;
        const std::string sz = key ? "get_key_sizeI" : "get_sizeI";
        const std::string wr = key ? "serialize_keyI" : "serializeI";
        const std::string rd = key ? "deserialize_keyI" : "deserializeI";
        const std::string wrList = key ? "serialize_key_ignore_list_end" : "serialize_ignore_list_end";
        const std::string szList = key ? "get_serialized_key_size_ignore_list_end" : "get_serialized_sample_size_ignore_list_end";
        const bool baseCounts = s->base && (!key || s->base->hasKey);
        // Sizes.
        guarded(w, "public int " + sz + "(Object _sample, long cdr, int offset) throws UnsupportedEncodingException",
                "size of " + t, -1, [&] {
                    if (whole) {
                        w.line("return get_sizeI(_sample, cdr, offset);");
                        return;
                    }
                    Emit e{w, Mode::Size, key};
                    w.line("int initialAlignment = offset;").line(cast);
                    if (mut) {
                        w.line("offset += " + szList + "(sample, offset);");
                        w.line("offset += offset & 1;").line("offset += 4;");
                    } else {
                        if (baseCounts)
                            w.line("offset += " + baseSupport(s) + "." + sz + "(sample, cdr, offset);");
                        if (!key)
                            jcodec::bitFields(e, s);
                        members(e, key);
                    }
                    w.line("return offset - initialAlignment;");
                });
        if (mut && !whole) {
            guarded(w, "public int " + szList + "(Object _sample, int offset) throws UnsupportedEncodingException",
                    "size of " + t, -1, [&] {
                        Emit e{w, Mode::Size, key};
                        w.line("int initialAlignment = offset;").line("int tmpAlignment = 0;").line("long cdr = 0;");
                        w.line(cast);
                        if (baseCounts)
                            w.line("offset += " + baseSupport(s) + "." + (mutableBase ? szList + "(sample, offset)" : sz + "(sample, cdr, offset)") + ";");
                        parameters(e, key);
                        w.line("return offset - initialAlignment;");
                    });
        }
        // Writing.
        guarded(w, "public int " + wr + "(Object _sample, long cdr)", "serialize " + t, -2, [&] {
            if (whole) {
                w.line("return serializeI(_sample, cdr) < 0 ? -1 : 0;");
                return;
            }
            Emit e{w, Mode::Write, key};
            w.line(cast);
            if (mut) {
                w.line("if (" + wrList + "(sample, cdr) < 0)");
                fail(w, "serialize sample ignore list end failed.", -1);
                listEnd(w);
            } else {
                if (baseCounts) {
                    w.line("if (" + baseSupport(s) + "." + wr + "(sample, cdr) < 0)");
                    fail(w, "Serialize parent failed.", -1);
                }
                if (!key)
                    jcodec::bitFields(e, s);
                members(e, key);
            }
            w.line("return 0;");
        });
        if (mut && !whole) {
            guarded(w, "public int " + wrList + "(Object _sample, long cdr)", "serialize " + t, -2, [&] {
                Emit e{w, Mode::Write, key};
                w.line(cast);
                if (baseCounts) {
                    w.line("if (" + baseSupport(s) + "." + (mutableBase ? wrList : wr) + "(sample, cdr) < 0)");
                    fail(w, key ? "SerializeKey parent failed." : "Serialize parent failed.", -1);
                }
                parameters(e, key);
                w.line("return 0;");
            });
        }
        // Reading.
        guarded(w, "public int " + rd + "(Object _sample, long cdr)", "deserialize " + t, -2, [&] {
            if (whole) {
                w.line("return deserializeI(_sample, cdr) < 0 ? -1 : 0;");
                return;
            }
            Emit e{w, Mode::Read, key};
            w.line(cast);
            if (baseCounts) {
                // A mutable base reads the whole list; the members here read it again.
                if (mut && mutableBase)
                    w.line("CDRDeserializer.push_state(cdr);");
                w.line("if (" + baseSupport(s) + "." + rd + "(sample, cdr) < 0)");
                fail(w, "deserialize parent failed.", -2);
                if (mut && mutableBase)
                    w.line("CDRDeserializer.pop_state(cdr);");
            }
            if (mut) {
                parameterLoop(w, [&] {
                    for (const MemberInfo& m : s->members) {
                        if (key && !m.key)
                            continue;
                        w.line("case " + std::to_string(m.id) + ": {");
                        ++w.level;
                        jcodec::member(e, m.type, "sample." + m.name, m.dimensions, m.shared);
                        w.line("break;");
                        close(w);
                    }
                });
            } else {
                if (!key)
                    jcodec::bitFields(e, s);
                members(e, key);
            }
            w.line("return 0;");
        });
    }
}

void JavaTypeSupportGenerator::emitUnionCodec(const UnionInfo* u)
{
    CodeWriter& w = m_writer;
    const std::string& t = u->name;
    const bool mut = u->extensibility == ExtMutable;
    const Discriminator d = discriminatorOf(u);
    const std::string cast = t + " sample = (" + t + ") _sample;";
    // A discriminator that selects no case and no default stands alone on
    // the wire, as every other target writes and reads it.
    jcodec::caseOfMethod(w, u);
    guarded(w, "public int get_sizeI(Object _sample, long cdr, int offset) throws UnsupportedEncodingException",
            "size of " + t, -1, [&] {
                Emit e{w, Mode::Size};
                w.line("int initialAlignment = offset;").line("int tmpAlignment = 0;").line(cast);
                if (mut)
                    parameterSize(e, false, [&] { discriminatorCode(e, d); });
                else
                    discriminatorCode(e, d);
                open(w, jcodec::unionSwitch(u));
                for (std::size_t i = 0; i < u->cases.size(); ++i) {
                    const UnionCaseInfo& c = u->cases[i];
                    jcodec::unionCaseLabels(w, u, i);
                    open(w, "");
                    auto body = [&] { jcodec::member(e, c.memberType, "sample." + c.memberName, c.memberDimensions, false); };
                    if (mut)
                        parameterSize(e, c.longParameterHeader, body);
                    else
                        body();
                    w.line("break;");
                    close(w);
                }
                close(w);
                if (mut)
                    w.line("offset += offset & 1;").line("offset += 4;");
                w.line("return offset - initialAlignment;");
            });
    guarded(w, "public int serializeI(Object _sample, long cdr)", "serialize " + t, -2, [&] {
        Emit e{w, Mode::Write};
        w.line(cast);
        if (mut)
            parameter(e, false, 0, [&] { discriminatorCode(e, d); });
        else
            discriminatorCode(e, d);
        open(w, jcodec::unionSwitch(u));
        for (std::size_t i = 0; i < u->cases.size(); ++i) {
            const UnionCaseInfo& c = u->cases[i];
            jcodec::unionCaseLabels(w, u, i);
            open(w, "");
            auto body = [&] { jcodec::member(e, c.memberType, "sample." + c.memberName, c.memberDimensions, false); };
            if (mut)
                parameter(e, c.longParameterHeader, static_cast<std::int64_t>(i + 1), body);
            else
                body();
            w.line("break;");
            close(w);
        }
        close(w);
        if (mut)
            listEnd(w);
        w.line("return 0;");
    });
    guarded(w, "public int deserializeI(Object _sample, long cdr)", "deserialize " + t, -2, [&] {
        Emit e{w, Mode::Read};
        w.line(cast);
        if (mut) {
            parameterLoop(w, [&] {
                w.line("case 0: {");
                ++w.level;
                discriminatorCode(e, d);
                w.line("break;");
                close(w);
                for (std::size_t i = 0; i < u->cases.size(); ++i) {
                    const UnionCaseInfo& c = u->cases[i];
                    w.line("case " + std::to_string(i + 1) + ": {");
                    ++w.level;
                    jcodec::member(e, c.memberType, "sample." + c.memberName, c.memberDimensions, false);
                    w.line("break;");
                    close(w);
                }
            });
        } else {
            discriminatorCode(e, d);
            open(w, jcodec::unionSwitch(u));
            for (std::size_t i = 0; i < u->cases.size(); ++i) {
                const UnionCaseInfo& c = u->cases[i];
                jcodec::unionCaseLabels(w, u, i);
                open(w, "");
                jcodec::member(e, c.memberType, "sample." + c.memberName, c.memberDimensions, false);
                w.line("break;");
                close(w);
            }
            close(w);
        }
        w.line("return 0;");
    });
    w.line("public int get_key_sizeI(Object sample, long cdr, int offset) throws UnsupportedEncodingException {");
    w.line("    return get_sizeI(sample, cdr, offset);").line("}").line("");
    w.line("public int serialize_keyI(Object _sample, long cdr) {").line("    return serializeI(_sample, cdr);");
    w.line("}").line("");
    w.line("public int deserialize_keyI(Object _sample, long cdr) {").line("    return deserializeI(_sample, cdr);");
    w.line("}").line("");
}

bool JavaTypeSupportGenerator::generateStruct(StructInfo* s)
{
    CodeWriter& w = m_writer;
    w.clear();
    const std::string& t = s->name;
    writeJavaPackageLine(w, KindStruct, s);
    if (s->rpcRequestType)
        w.line("import com.qndds.rpc.idl.RequestHeaderTypeSupport;");
    if (s->rpcReplyType)
        w.line("import com.qndds.rpc.idl.ReplyHeaderTypeSupport;");
    w << javaTypeSupportImports("");
    w.line("public class " + t + "TypeSupport extends TypeSupport {");
    ++w.level;
    w.line("private String type_name = \"" + t + "\";").line("private static TypeCodeImpl s_typeCode = null;");
    w.line("private static " + t + "TypeSupport m_instance = new " + t + "TypeSupport();").line("");
    // Protected: the type support of a typedef of this struct extends it.
    w.line(std::string(s->rpcRequestType || s->rpcReplyType ? "public " : "protected ") + t + "TypeSupport(){}");
    w.line("");
    w.line("public static TypeSupport get_instance() { return m_instance; }").line("");
    if (s->rpcRequestType || s->rpcReplyType)
        w.line("public TypeSupport get_intance_for_rpc() { return m_instance; }").line("");
    emitCreateSample(t);
    emitDestroySample();
    emitCopySample(t);
    emitStructPrintSample(s);
    emitFrameMiddle(t, s->maxSerializedSize, s->maxSerializedKeySize, s->hasKey, s->nested);
    emitStructCodec(s);
    emitStructTypeCode(s);
    w.dedent();
    w << "}";
    writeFile(s->scope, t);
    return true;
}

bool JavaTypeSupportGenerator::generateUnion(UnionInfo* u)
{
    CodeWriter& w = m_writer;
    w.clear();
    const std::string& t = u->name;
    writeJavaPackageLine(w, KindUnion, u);
    w << javaTypeSupportImports("");
    w.line("public class " + t + "TypeSupport extends TypeSupport {");
    ++w.level;
    w.line("private String type_name = \"" + t + "\";").line("private static TypeCodeImpl s_typeCode = null;");
    w.line("private static " + t + "TypeSupport m_instance = new " + t + "TypeSupport();").line("");
    w.line("protected " + t + "TypeSupport(){}").line("");
    w.line("public static TypeSupport get_instance() { return m_instance; }").line("");
    emitCreateSample(t);
    emitDestroySample();
    emitCopySample(t);
    emitUnionPrintSample(u);
    emitFrameMiddle(t, u->maxSerializedSize, u->maxSerializedSize, false, u->nested);
    emitUnionCodec(u);
    emitUnionTypeCode(u);
    w.dedent();
    w << "}";
    writeFile(u->scope, t);
    return true;
}
