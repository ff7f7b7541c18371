// The frame of every «T»TypeSupport.cs: using lines, namespaces, singleton,
// life cycle and bookkeeping, the CDR methods in their fixed order, reader
// and writer factories; and the type code and print methods.
#include <functional>

#include "BitFieldRuns.h"
#include "CSharpGenerators.h"
#include "CSharpNames.h"
#include "CSharpTypeSupportText.h"
#include "GeneratorConfig.h"
#include "Nesting.h"

using namespace cstext;

namespace {

std::string num(std::int64_t v) { return std::to_string(v); }
std::string unum(std::uint64_t v) { return std::to_string(v); }
// A negative bound means unbounded and is written as 0xffffffff; a bound of 10 is written as 10.
std::string boundText(std::int64_t b) { return b < 0 ? "0xffffffff" : num(b); }

std::string moduleOf(const ModuleInfo* scope) { return CodeGenerator::joinMarkedNames(scope, "."); }

// Writes a whole method with a blank line after it. The body lines go one level in; deeper lines
// bring their own leading spaces.
void method(CodeWriter& w, const std::string& signature, std::initializer_list<std::string> body)
{
    w.line(signature);
    w.line("{");
    ++w.level;
    for (const std::string& l : body)
        w.line(l);
    close(w);
    w.line("");
}

// Besides the lazily created instance this declares s_typeCode, which the text from typeCodeHead
// reads. Both must therefore go into the same class.
void singleton(CodeWriter& w, const std::string& cls)
{
    w.line("private static QNDDS_CSharp.TypeCode s_typeCode = null;");
    w.line("public static " + cls + " get_instance()");
    w.line("{");
    w.line("    return m_instance ?? (m_instance = new " + cls + "());");
    w.line("}");
    w.line("private static " + cls + " m_instance = null;");
}

// A type code already built answers every later call, recursive ones included.
void typeCodeHead(CodeWriter& w)
{
    // Leaves the method body open with `factory` in scope; the caller writes the rest and the
    // closing brace.
    w.line("public QNDDS_CSharp.TypeCode get_type_code()");
    w.line("{");
    ++w.level;
    w.line("if (s_typeCode != null)");
    w.line("    return s_typeCode;");
    w.line("TypeCodeFactory factory = TypeCodeFactory.getInstance();");
}

// Writes the block that follows an `if` in get_type_code. Resetting s_typeCode matters: the test
// at the head of that method would otherwise hand a deleted code to the next caller. With an empty
// message nothing is printed.
void dropTypeCode(CodeWriter& w, const std::string& message)
{
    w.line("{");
    ++w.level;
    if (!message.empty())
        w.line("Console.WriteLine(\"" + message + "\");");
    w.line("factory.deleteTC(s_typeCode);");
    w.line("s_typeCode = null;");
    w.line("return null;");
    close(w);
}

const char* extensibilityName(int e)
{
    // Any value other than ExtFinal and ExtMutable is written as extensible.
    return e == ExtFinal
        ? "ExtensibilityKind.FINAL_EXTENSIBILITY"
        : (e == ExtMutable ? "ExtensibilityKind.MUTABLE_EXTENSIBILITY" : "ExtensibilityKind.EXTENSIBLE_EXTENSIBILITY");
}

}  // namespace

// Leaves the writer at the level of the innermost namespace and returns the number of module
// blocks, which closeAndWrite needs to close them.
int CSharpTypeSupportGenerator::openFile(const ModuleInfo* scope, bool withInterop)
{
    CodeWriter& w = m_writer;
    w.clear();
    for (const char* u : {"using System;", "using System.Collections.Generic;", "using System.Linq;",
                          "using System.Text;", "using System.Threading.Tasks;"})
        w.line(u);
    // The generated register_type uses GCHandle from this namespace; the enum classes have no such
    // method and leave the line out.
    if (withInterop)
        w.line("using System.Runtime.InteropServices;");
    w.line("using QNDDS_CSharp;");
    w.line("");
    w.line("namespace QNDDS_CSharp");
    w.line("{");
    w.level = 1;
    return openCSharpNamespaces(w, moduleOf(scope));
}

// Expects the writer to be just inside the class. It closes the class, then the module blocks,
// then the outer namespace, and saves the file under the type's stem, so equal names in different
// modules stay apart.
void CSharpTypeSupportGenerator::closeAndWrite(int blocks, const InfoRecord* type, const std::string&)
{
    CodeWriter& w = m_writer;
    close(w);  // the class
    for (int i = 0; i < blocks; ++i)
        close(w);
    w.level = 0;
    w << "}";
    writeOutputFile(w, GeneratorConfig::instance().outputDir() + "/" + m_stems.of(type) + "TypeSupport.cs", 0);
    w.clear();
    w.level = 0;
}

void CSharpTypeSupportGenerator::emitCreateSample(const std::string& t)
{
    method(m_writer, "public object create_sample()", {"return new " + t + "();"});
}

// C# objects are reclaimed by the garbage collector, so the method has nothing to free.
void CSharpTypeSupportGenerator::emitDestroySample()
{
    m_writer.line("public void destroy_sample(object ptr)");
    m_writer.line("{");
    m_writer.line("}");
    m_writer.line("");
}

// The generated method returns 1 on success and -1 when Copy throws InvalidOperationException. The
// two casts stand before the try, so an object of the wrong type still raises its own exception.
void CSharpTypeSupportGenerator::emitCopySample(const std::string& t)
{
    // A graph nested past the limit, a cycle among them, is refused.
    method(m_writer, "public int copy_sample(object dst,object src)",
           {t + " typedDst = (" + t + ")dst;", t + " typedSrc = (" + t + ")src;", "try", "{",
            "    typedDst.Copy(typedSrc);", "}", "catch (InvalidOperationException e)", "{",
            "    Console.WriteLine(\"copy " + t + " failed: \" + e.Message);", "    return -1;", "}", "return 1;"});
}

// Serves structs only; generateUnion writes its own versions, because a union's key size follows
// its full size.
void CSharpTypeSupportGenerator::emitBookkeeping(const std::string& name, std::int64_t maxSize, std::int64_t maxKeySize,
                                                 bool hasKey)
{
    CodeWriter& w = m_writer;
    emitCreateSample(name);
    emitDestroySample();
    emitCopySample(name);
    // A size past what a uint holds is told as no bound, as an unbounded one is.
    auto size = [](std::int64_t v) { return v < 0 || v > 0xffffffffLL ? "return 0xffffffff;" : "return " + num(v) + ";"; };
    method(w, "public uint get_max_size()", {size(maxSize)});
    method(w, "public uint get_max_key_size()", {size(maxKeySize)});
    method(w, "public bool has_key()", {hasKey ? "return true;" : "return false;"});
    w.line("public int get_key_hash(object sample, Serializer cdr, "
           "InstanceHandle_t result)");
    w.line("{");
    ++w.level;
    // Without a key the method returns -1 and leaves `result` untouched.
    if (!hasKey) {
        w.line("return -1;");
    } else {
        // A DDS key hash is 16 bytes long. A key that fits can be used as it stands, a longer or
        // unbounded one has to be digested: a maximum of 12 passes false, while 20 or -1 passes
        // true.
        const bool md5 = maxKeySize < 0 || maxKeySize > 16;
        // Follows each step that sets `ret`. Setting the handle to nil first means that a caller
        // who ignores the -1 does not go on with an old or partly filled handle.
        auto failed = [&](const char* message) {
            w.line("if (ret < 0)");
            w.line("{");
            ++w.level;
            w.line(std::string("Console.WriteLine(\"") + message + "\");");
            w.line("result.set_nil();");
            w.line("return -1;");
            close(w);
        };
        // The key must be serialized into `cdr` first, as the hash is then taken from that same
        // serializer.
        w.line("int ret = serialize_key(sample,cdr);");
        failed("serialize key failed.");
        w.line(std::string("ret = cdr.get_key_hash(result,") + (md5 ? "true" : "false") + ");");
        failed("get keyhash failed.");
        w.line("return 1;");
    }
    close(w);
    w.line("");
}

void CSharpTypeSupportGenerator::emitFactories(const std::string& n, bool nested)
{
    CodeWriter& w = m_writer;
    // Nested types get no reader and writer classes.
    if (nested) {
        // The missing classes could not be named without breaking the build of the generated code,
        // so the factory returns null.
        method(w, "public DataReader datareader_createI(DataReader impl)", {"return null;"});
    } else {
        method(w, "public DataReader datareader_createI(DataReader impl)",
               {n + "DataReader _thetype = new " + n + "DataReader(impl);", "return _thetype;"});
    }
    method(w, "public int datareader_destroyI(object dr)", {"dr = null;", "return 0;"});
    if (nested) {
        method(w, "public DataWriter datawriter_createI(DataWriter impl)", {"return null;"});
    } else {
        method(w, "public DataWriter datawriter_createI(DataWriter impl)",
               {n + "DataWriter _thetype = new " + n + "DataWriter(impl);", "return _thetype;"});
    }
    method(w, "public int datawriter_destroyI(object dw)", {"dw = null;", "return 0;"});
}

// An enum's class holds just the singleton and get_type_code. It has no TypePlugin base and no CDR
// methods, and other types reach it through the calls that emitMemberTypeCode writes.
bool CSharpTypeSupportGenerator::generateEnum(EnumInfo* e)
{
    CodeWriter& w = m_writer;
    int blocks = openFile(e->scope, false);
    const std::string cls = e->name + "TypeSupport";
    w.line("public class " + cls);
    w.line("{");
    ++w.level;
    singleton(w, cls);
    typeCodeHead(w);
    // The type code carries the dotted name with its modules, while the messages use the plain
    // one.
    w.line("s_typeCode = factory.createEnumTC(\"" + csharpTypeName(KindEnum, e) + "\", " +
           unum(static_cast<unsigned>(e->bitBound)) + ", ExtensibilityKind.EXTENSIBLE_EXTENSIBILITY);");
    // Returning s_typeCode here returns null, so a later call tries again.
    w.line("if(s_typeCode == null){");
    w.line("    Console.WriteLine(\"create enum " + e->name + " typecode failed.\");");
    w.line("    return s_typeCode;");
    w.line("}");
    w.line("int ret = 0;");
    // The first argument is the position and the last is the literal's value. Literals RED = 0 and
    // BLUE = 5 give (0, "RED", 0) and (1, "BLUE", 5).
    for (std::size_t i = 0; i < e->literals.size(); ++i) {
        const std::string& n = e->literals[i]->name;
        w.line("ret = s_typeCode.addMemberToEnum(" + unum(i) + ", \"" + n + "\", " + num(e->literals[i]->value) + ");");
        w.line("if (ret < 0)");
        dropTypeCode(w, "add enum member " + n + " failed");
    }
    w.line("return s_typeCode;");
    close(w);
    w.line("");
    closeAndWrite(blocks, e, e->name);
    return true;
}

// Each emit call appends to the same writer, so their order here is the order of the methods in
// the file. openFile must come first and closeAndWrite last, with the class level raised in
// between.
bool CSharpTypeSupportGenerator::generateStruct(StructInfo* s)
{
    CodeWriter& w = m_writer;
    int blocks = openFile(s->scope, true);
    const std::string& t = s->name;
    const std::string cls = t + "TypeSupport";
    w.line("public class " + cls + " : TypePlugin, ITypeSupport");
    w.line("{");
    ++w.level;
    singleton(w, cls);
    method(w, "public override string get_type_name()", {"return \"" + t + "\";"});
    // GCHandle.Alloc makes a handle that keeps this instance from being collected, and ToIntPtr
    // turns it into a pointer-sized value that can be passed to register_type_help.
    method(w,
           "public override ReturnCode_t register_type(DomainParticipant "
           "participant, String type_name)",
           {" IntPtr ptr = GCHandle.ToIntPtr(GCHandle.Alloc(this));",
            " return register_type_help(participant, type_name, ptr);"});
    emitBookkeeping(t, s->maxSerializedSize, s->maxSerializedKeySize, s->hasKey);
    emitStructSampleSize(s);
    emitStructSerialize(s);
    emitStructSerializeKey(s);
    emitStructDeserialize(s);
    emitStructDeserializeKey(s);
    emitStructKeySize(s);
    emitStructIgnoreListEnd(s);
    emitStructPrintData(s);
    emitFactories(t, s->nested);
    emitStructTypeCode(s);
    closeAndWrite(blocks, s, t);
    return true;
}

bool CSharpTypeSupportGenerator::generateUnion(UnionInfo* u)
{
    CodeWriter& w = m_writer;
    int blocks = openFile(u->scope, true);
    const std::string& n = u->name;
    const std::string cls = n + "TypeSupport";
    w.line("public class " + cls + " : TypePlugin, ITypeSupport");
    w.line("{");
    ++w.level;
    singleton(w, cls);
    // The plain IDL name, as every other language registers it.
    method(w, "public override string get_type_name()", {"return \"" + n + "\";"});
    emitCreateSample(n);
    emitDestroySample();
    emitCopySample(n);
    method(w, "public uint get_max_size()",
           {u->maxSerializedSize < 0 ? "return 0xffffffff;" : "return " + num(u->maxSerializedSize) + ";"});
    // The whole union is its key, as in C.
    method(w, "public uint get_max_key_size()",
           {u->maxSerializedSize < 0 ? "return 0xffffffff;" : "return " + num(u->maxSerializedSize) + ";"});
    // This goes with the get_key_hash below, which returns -1 without a hash, as emitBookkeeping
    // writes for a struct without a key.
    method(w, "public bool has_key()", {"return false;"});
    method(w,
           "public int get_key_hash(object sample, Serializer cdr, "
           "InstanceHandle_t result)",
           {"return -1;"});
    emitUnionSampleSize(u);
    emitUnionSerialize(u);
    emitUnionSerializeKey(u);
    emitUnionDeserialize(u);
    emitUnionDeserializeKey(u);
    emitUnionKeySize(u);
    emitFactories(n, u->nested);
    emitUnionTypeCode(u);
    emitUnionPrintData(u);
    closeAndWrite(blocks, u, n);
    return true;
}

// ---------------------------------------------------------------- type codes

void CSharpTypeSupportGenerator::emitMemberTypeCode(CodeWriter& w, const TypeRef& type,
                                                    const std::vector<std::int64_t>& dims)
{
    // Arrays of array typedefs nest, as in the C target's codes.
    if (!dims.empty()) {
        // The written code leaves its result in the C# variable memberTc and uses eleTc as
        // scratch, so the caller must have declared both. The element's code is built first. If
        // that is null, memberTc stays null and the caller's own test catches it.
        emitMemberTypeCode(w, type, {});
        w.line("eleTc = memberTc;");
        w.line("if (eleTc != null)");
        w.line("{");
        ++w.level;
        // The surrounding block keeps `labels` local, so several array members in one method can
        // each declare it. Dimensions {2, 3} give labels 2 and 3 and createArrayTC(2, labels,
        // eleTc).
        w.line("uint[] labels = new uint[" + unum(dims.size()) + "]; ");
        for (std::size_t j = 0; j < dims.size(); ++j)
            w.line("labels[" + unum(j) + "] = " + unum(static_cast<std::uint64_t>(dims[j])) + ";");
        w.line("memberTc = factory.createArrayTC(" + unum(dims.size()) + ", labels, eleTc);");
        close(w);
        return;
    }
    if (type.kind == KindTypedef) {
        auto* td = recordAs<TypedefInfo>(type);
        // The typedef itself leaves no trace in the type code; its target and dimensions take its
        // place. With `typedef long Row[3]`, a member `Row m[2]` becomes an array of 2 whose
        // element is an array of 3.
        emitMemberTypeCode(w, td->target, td->dimensions);
        return;
    }
    const TypeRef& t = type;
    switch (t.kind) {
    case KindFwdStruct:
        // The support class is named after the struct that the forward declaration resolved to,
        // not after the declaration.
        w.line("memberTc = " + csharpReferenceName(KindStruct, recordAs<FwdStructInfo>(t)->resolved) +
               "TypeSupport.get_instance().get_type_code();");
        return;
    case KindStruct:
    case KindEnum:
    case KindUnion:
        // The other type's singleton is asked at run time. A type that leads back to itself
        // reaches its own get_type_code again, which returns the s_typeCode set before any member
        // was added, and so the recursion ends.
        w.line("memberTc = " + csharpReferenceName(t) + "TypeSupport.get_instance().get_type_code();");
        return;
    case KindSequence:
        // The element's code lands in memberTc and is then replaced by the sequence's. A sequence
        // of at most 10 elements passes 10, an unbounded one 0xffffffff; a null element code stays
        // null for the caller's test.
        emitMemberTypeCode(w, recordAs<SequenceInfo>(t)->element, {});
        w.line("if (memberTc != null)");
        w.line("{");
        w.line("    memberTc = factory.createSequenceTC(" + boundText(recordAs<SequenceInfo>(t)->bound) +
               ", memberTc);");
        w.line("}");
        return;
    case KindString:
        w.line("memberTc = factory.createStringTC(" + boundText(recordAs<StringInfo>(t)->bound) + ");");
        return;
    case KindBaseType:
        // A kind that csharpTypeKindName does not list is written as TK_NULL.
        w.line("memberTc = factory.getPrimitiveTC(TCTypeKind." +
               csharpTypeKindName(recordAs<BaseTypeInfo>(t)->typeCodeConstant) + ");");
        return;
    default:
        return;
    }
}

void CSharpTypeSupportGenerator::emitStructTypeCode(const StructInfo* s)
{
    CodeWriter& w = m_writer;
    typeCodeHead(w);
    w.line("");
    const std::string n = csharpTypeName(KindStruct, const_cast<StructInfo*>(s));
    std::string add = "addMemberToStruct";
    // A struct with a base is described as a value type, because that call takes the base's type
    // code. The call that adds members has to match the kind of code created, so `add` changes
    // with it.
    if (s->base) {
        w.line("s_typeCode = factory.createValueTypeTC(");
        ++w.level;
        w.line("\"" + n + "\",");
        w.line("TypeCodeModifierKind.MODIFIER_NONE,");
        w.line(std::string(extensibilityName(s->extensibility)) + ",");
        w.line(csharpReferenceName(KindStruct, s->base) + "TypeSupport.get_instance().get_type_code());");
        w.dedent();
        add = "addMemberToValueType";
    } else {
        w.line("s_typeCode = factory.createStructTC(\"" + n + "\", " + extensibilityName(s->extensibility) + ");");
    }
    w.line("if (s_typeCode == null)");
    w.line("{");
    w.line("    Console.WriteLine(\"create struct " + s->name + " typecode failed.\");");
    w.line("    return s_typeCode;");
    w.line("}");
    w.line("int ret = 0;");
    // The text from emitMemberTypeCode assigns these two variables, so they must be declared
    // before the first member.
    w.line("QNDDS_CSharp.TypeCode memberTc = null;");
    w.line("QNDDS_CSharp.TypeCode eleTc = null;");
    w.line("");
    const std::vector<const MemberInfo*> order = cMemberOrder(s);
    // The first number passed is the position in this order and the second is the member's id. The
    // two are independent, so ids may have gaps.
    for (std::size_t i = 0; i < order.size(); ++i) {
        const MemberInfo& m = *order[i];
        emitMemberTypeCode(w, m.type, m.dimensions);
        // A member without a type code gives up the whole struct: the code built so far is deleted
        // and null is returned, so no partial description stays behind.
        w.line("if (memberTc == null)");
        dropTypeCode(w, "Get Member " + m.name + " TypeCode failed.");
        w.line("ret = s_typeCode." + add + "(");
        ++w.level;
        w.line(unum(i) + ",");
        w.line(num(m.id) + ",");
        w.line("\"" + m.name + "\",");
        w.line("memberTc,");
        w.line(std::string(m.key ? "true" : "false") + ",");
        w.line(std::string(m.shared ? "true" : "false") + ");");
        w.dedent();
        w.line("if (ret < 0)");
        dropTypeCode(w, "");
        w.line("");
    }
    w.line("eleTc = null;");
    w.line("return s_typeCode;");
    close(w);
    w.line("");
}

void CSharpTypeSupportGenerator::emitUnionTypeCode(const UnionInfo* u)
{
    CodeWriter& w = m_writer;
    typeCodeHead(w);
    w.line("int ret = 0;");
    w.line("QNDDS_CSharp.TypeCode memberTc = null;");
    w.line("QNDDS_CSharp.TypeCode eleTc = null;");
    // The discriminator comes first because createUnionTC takes its type code as an argument.
    emitMemberTypeCode(w, u->discriminator, {});
    // No type code exists yet at this point, so there is nothing to delete and a plain return is
    // enough.
    w.line("if (memberTc == null)");
    w.line("{");
    w.line("    Console.WriteLine(\"Get union discriminator typecode failed.\");");
    w.line("    return null;");
    w.line("}");
    w.line("");
    // Without a default case the index stays at the number of cases, a position that no case has.
    // Of three cases with the last one as default, the index is 2; with no default it is 3.
    std::size_t defaultIndex = u->cases.size();
    for (std::size_t i = 0; i < u->cases.size(); ++i)
        if (u->cases[i].isDefault) {
            defaultIndex = i;
            break;
        }
    w.line("s_typeCode = factory.createUnionTC(");
    ++w.level;
    w.line("\"" + csharpTypeName(KindUnion, const_cast<UnionInfo*>(u)) + "\",");
    w.line("memberTc,");
    w.line(unum(defaultIndex) + ");");
    w.dedent();
    w.line("if (s_typeCode == null)");
    w.line("{");
    w.line("    Console.WriteLine(\"Create union typecode " + u->name + " failed.\");");
    w.line("    return null;");
    w.line("}");
    w.line("");
    for (std::size_t i = 0; i < u->cases.size(); ++i) {
        const UnionCaseInfo& c = u->cases[i];
        // Each case gets a label array named after its member, since all of them are declared in
        // one method body.
        const std::string v = c.memberName + "Values";
        emitMemberTypeCode(w, c.memberType, c.memberDimensions);
        w.line("if (memberTc == null)");
        dropTypeCode(w, "Get union member " + c.memberName + " failed.");
        std::size_t k = c.labels.size();
        // A default case without labels carries the marker label alone.
        if (k == 0 && c.isDefault) {
            k = 1;
            w.line("uint[] " + v + " = new uint[1];");
            // The C target's marker, so both describe the union alike.
            w.line(v + "[0] = unchecked((uint)-0x1234);");
        } else {
            // A default case that also has labels comes this way and lists only those labels;
            // defaultIndex already marks it as the default.
            w.line("uint[] " + v + " = new uint[" + unum(k) + "];");
            std::size_t j = 0;
            // The cast keeps the bits of a negative label: -1 is passed as 4294967295. Without
            // `unchecked`, C# would reject the constant.
            for (auto l : c.labels)
                w.line(v + "[" + unum(j++) + "] = unchecked((uint)" + num(l) + ");");
        }
        w.line("ret = s_typeCode.addMemberToUnion(");
        ++w.level;
        w.line(unum(i) + ",");
        w.line("\"" + c.memberName + "\",");
        w.line(unum(k) + ",");
        w.line("ref " + v + ",");
        w.line("memberTc);");
        w.dedent();
        // The same clean-up as in dropTypeCode: the partly built union is deleted and the field
        // reset, so the next call starts afresh.
        w.line("if (ret < 0){");
        ++w.level;
        w.line("Console.WriteLine(\"add union member " + c.memberName + " failed.\");");
        w.line("factory.deleteTC(s_typeCode);");
        w.line("s_typeCode = null;");
        w.line("return null;");
        close(w);
        w.line("");
    }
    w.line("eleTc = null;");
    w.line("return s_typeCode;");
    close(w);
    w.line("");
}

// ---------------------------------------------------------------- printing

namespace {

// Every value goes as an argument of a constant format, so braces in a
// string print as they are. The label is made of IDL names and indexes only.
std::string printLine(const std::string& label, const std::vector<std::string>& idx, const std::string& value)
{
    // The indexes fill the first slots and the value the one after them. Label "sample.a[{0}]"
    // with index1 gives the format "sample.a[{0}]: {1}"; without indexes the value takes {0}.
    std::string args;
    for (const std::string& i : idx)
        args += ", " + i;
    const std::string slot = "{" + std::to_string(idx.size()) + "}";
    return "Console.WriteLine(\"" + label + ": " + slot + "\"" + args + ", " + value + ");";
}

}  // namespace

void CSharpTypeSupportGenerator::emitMemberPrint(CodeWriter& w, const TypeRef& type, const std::string& access,
                                                 const std::string& label, const std::vector<std::string>& idx,
                                                 const std::vector<std::int64_t>& dims, bool shared)
{
    // A held sample, and the elements of a sequence of a type that holds
    // itself, one level deeper; past the limit only the label is printed.
    auto deeper = [&](const std::function<void()>& body) {
        w.line("if (!SampleNesting.enter())");
        w.line("    Console.WriteLine(\"" + label + ": nested too deep\");");
        open(w, "else");
        cstext::inLevel(w, body);
        close(w);
    };
    // `t` is the type behind all typedefs and picks the case below, while `type` is kept as
    // written because a typedef on the way may hold dimensions.
    TypeRef t = GenerationContext::resolveTypedef(type);
    std::vector<std::int64_t> all = dims;
    TypeRef element = type;
    // Value typedefs hold their own dimensions in the same flat array.
    if (type.kind == KindTypedef && (t.kind == KindBaseType || t.kind == KindEnum || t.kind == KindString)) {
        element = t;
        // Walks the whole typedef chain to collect its dimensions, outermost first. With `typedef
        // long Row[3]`, a member `Row m[2]` gives {2, 3}, so one loop runs over 6 values of the
        // flat array.
        for (TypeRef r = type; r.kind == KindTypedef; r = recordAs<TypedefInfo>(r)->target)
            for (auto d : recordAs<TypedefInfo>(r)->dimensions)
                all.push_back(d);
    }
    if (!all.empty()) {
        // The counter gives every loop variable its own name. Loops can nest, and C# does not
        // allow an inner scope to declare a local again.
        const std::string i = "index" + std::to_string(++m_counter);
        w.line("for (int " + i + " = 0; " + i + " < " + unum(static_cast<std::uint64_t>(dimensionProduct(all))) +
               "; ++" + i + ")");
        w.line("{");
        ++w.level;
        // The dimensions are used up here, so the call passes none and goes on to the element. The
        // new label is built from the access text with one slot, so this loop's variable is the
        // only index handed on. `shared` goes along because each element is a held sample of its
        // own.
        emitMemberPrint(w, element, access + "[" + i + "]", access + "[{0}]", {i}, {}, shared);
        w.line("Console.WriteLine(\"\");");
        close(w);
        return;
    }
    if (type.kind == KindTypedef) {
        auto* td = recordAs<TypedefInfo>(type);
        // Value typedefs with dimensions have returned above, so this is an array typedef of
        // another type. Its dimensions go to the next call, which writes the loop and indexes
        // `access` directly.
        if (!td->dimensions.empty()) {
            emitMemberPrint(w, td->target, access, label, idx, td->dimensions);
            return;
        }
        // An alias of an array typedef is that array's class.
        if (td->target.kind == KindTypedef && GenerationContext::typedefsHoldArray(td->target)) {
            emitMemberPrint(w, td->target, access, label, idx, {}, shared);
            return;
        }
    }
    switch (t.kind) {
    case KindFwdStruct:
    case KindStruct:
    case KindUnion: {
        const std::string n = t.kind == KindFwdStruct ? csharpReferenceName(KindStruct, recordAs<FwdStructInfo>(t)->resolved)
                                                      : csharpReferenceName(t);
        // The type's own print_data writes the lines, with labels that start again at "sample.",
        // so `label` appears only when the nesting limit is reached. A null sample is handled
        // inside that method.
        const std::string print = n + "TypeSupport.get_instance().print_data(" + access + ");";
        // A shared member is counted as a level, because held samples can form long chains or
        // cycles that the printing would otherwise follow without end.
        if (shared)
            deeper([&] { w.line(print); });
        else
            w.line(print);
        return;
    }
    case KindEnum:
    case KindBaseType:
        w.line(printLine(label, idx, access));
        return;
    case KindString:
        // A null string prints as "label(0): null"; the added "(0)" tells it apart from a string
        // whose text is "null".
        w.line("if (" + access + " != null)");
        w.line("{");
        w.line("    " + printLine(label, idx, access));
        w.line("}");
        w.line("else");
        w.line("{");
        w.line("    " + printLine(label + "(0)", idx, "\"null\""));
        w.line("}");
        return;
    case KindSequence: {
        const std::string i = "i" + std::to_string(++m_counter);
        auto loop = [&] {
            w.line("for (uint " + i + " = 0; " + i + " < " + access + ".length(); ++" + i + ")");
            w.line("{");
            ++w.level;
            emitMemberPrint(w, recordAs<SequenceInfo>(t)->element, access + ".get_at(" + i + ")", access + "[{0}]",
                            {i}, {});
            close(w);
        };
        // Only a sequence whose elements can hold their own type again needs the depth count; for
        // the others the type definitions themselves limit the depth.
        if (nesting::recursiveElements(recordAs<SequenceInfo>(t)))
            deeper(loop);
        else
            loop();
        return;
    }
    default:
        return;
    }
}

void CSharpTypeSupportGenerator::emitStructPrintData(const StructInfo* s)
{
    CodeWriter& w = m_writer;
    // Restarting the counter makes a type's text independent of the types generated before it.
    // Names need to be unique only within one method.
    m_counter = 0;
    w.line("public int print_data(" + s->name + " sample)");
    w.line("{");
    ++w.level;
    // The test must precede the member lines, which all read through `sample`. The method returns
    // -1 for null and 0 otherwise.
    w.line("if (sample == null)");
    w.line("{");
    w.line("    Console.WriteLine(\"null\\n\");");
    w.line("    return -1;");
    w.line("}");
    // The base's print_data takes the same object and prints the inherited part first; this
    // struct's members follow.
    if (s->base) {
        w.line(csharpReferenceName(KindStruct, s->base) + "TypeSupport.get_instance().print_data(sample);");
        w.line("");
    }
    // Members print in the order of the struct's own list, whereas emitStructTypeCode goes by
    // cMemberOrder.
    for (const MemberInfo& m : s->members)
        emitMemberPrint(w, m.type, "sample." + m.name, "sample." + m.name, {}, m.dimensions, m.shared);
    w.line("return 0;");
    close(w);
    w.line("");
}

void CSharpTypeSupportGenerator::emitUnionPrintData(const UnionInfo* u)
{
    CodeWriter& w = m_writer;
    m_counter = 0;
    w.line("public int print_data(object _sample)");
    w.line("{");
    ++w.level;
    // Casting a null object gives null, so the test below still works; an object of another type
    // makes the cast throw.
    w.line(u->name + " sample = (" + u->name + ")_sample;");
    w.line("if (sample == null)");
    w.line("{");
    w.line("    Console.WriteLine(\"NULL\\n\");");
    w.line("    return -1;");
    w.line("}");
    // The discriminator is printed before the switch, so it shows even when no case matches its
    // value.
    w.line(printLine("sample._d", {}, "sample._d"));
    w.line("");
    w.line("switch (sample._d)");
    w.line("{");
    for (const UnionCaseInfo& c : u->cases) {
        // All labels of a case are stacked above one block, with `default:` last: labels 1 and 2
        // on a default case give `case 1: case 2: default:`. For a value that no case covers, the
        // switch prints nothing and the method still returns 0.
        for (auto l : c.labels)
            w.line("case " + csharpCaseLabel(u, l) + ":");
        if (c.isDefault)
            w.line("default:");
        w.line("{");
        ++w.level;
        emitMemberPrint(w, c.memberType, "sample." + c.memberName, "sample." + c.memberName, {}, c.memberDimensions);
        // C# does not let one switch section run into the next, so each block ends with a break.
        w.line("break;");
        close(w);
    }
    w.line("}");
    w.line("return 0;");
    close(w);
    w.line("");
}
