// The CDR codec statements of generated C code. Every length from the wire is
// checked against its bound and the unread bytes before anything is
// allocated or written; cursor and index variables live in blocks of their
// own so nested arrays and sequences never share them.
#include "CSourceCodec.h"

#include <cstdio>

#include "BitFieldRuns.h"
#include "CTypeNames.h"
#include "CodeGenerator.h"
#include "GenerationContext.h"
#include "Nesting.h"

namespace ccodec {

namespace {

// Makes a variable name that is unique in the generated code. The counter is reached through a
// pointer, so the copies of Ctx passed down by value still advance one shared number. With the
// counter at 0, reading a sequence takes len1 and i2, and a sequence inside it continues with 3,
// so an inner loop can't hide the index of the outer one.
std::string fresh(Ctx& c, const char* what)
{
    return std::string(what) + std::to_string(++*c.counter);
}

// The element count of an array over all its dimensions, as text: {2, 3} gives "6".
std::string count(const std::vector<std::int64_t>& dims)
{
    return std::to_string(static_cast<unsigned long long>(CodeGenerator::dimensionProduct(dims)));
}

// This and baseSize read the type's record as one fixed kind, so the kind has to be tested before
// either is called.
int enumSize(const TypeRef& t) { return recordAs<EnumInfo>(t)->size; }
int baseSize(const TypeRef& t) { return recordAs<BaseTypeInfo>(t)->size; }
const char* unsignedOf(int size) { return size == 1 ? "DDS_Octet" : (size == 2 ? "DDS_UShort" : "DDS_ULong"); }

// A plain element: base type or 4-byte enum, copied as one block.
bool blockElement(const TypeRef& t)
{
    // A base type of size 0 has no bytes to copy, and an enum of another width needs a conversion
    // per element. The kind is tested as it stands, without following aliases, so a sequence whose
    // element is an alias of a base type goes element by element.
    return (t.kind == KindBaseType && baseSize(t) > 0) || (t.kind == KindEnum && enumSize(t) == 4);
}

int elementSize(const TypeRef& t) { return t.kind == KindEnum ? enumSize(t) : baseSize(t); }

// The sequence reached by a type: itself, or the target of a typedef.
SequenceInfo* sequenceOf(const TypeRef& t)
{
    // The type passed in, not the sequence behind it, gives the prefix of the generated
    // _get_reference, _ensure_length and _set calls. That is why one alias step is looked through
    // here: the alias name is still at hand in the caller. Longer alias chains return null at
    // first and are unwrapped by the typedef case until one step is left.
    if (t.kind == KindSequence)
        return recordAs<SequenceInfo>(t);
    if (t.kind == KindTypedef && recordAs<TypedefInfo>(t)->target.kind == KindSequence)
        return recordAs<SequenceInfo>(recordAs<TypedefInfo>(t)->target);
    return nullptr;
}

std::string boundText(std::int64_t b) { return std::to_string(b); }

// A block over the elements of an array: a cursor of the element type and an
// index of their own, the element statements written by `element`.
template <typename Element>
void forEachElement(CodeWriter& w, Ctx& c, const TypeRef& t, const std::string& access,
                    const std::vector<std::int64_t>& dims, bool readOnly, Element element)
{
    // The flat cursor walks an array of several dimensions with one index. For an unshared T and
    // dims {2, 3} it writes a block with "T* cur1 = (T*) access;" and a loop of idx2 from 0 to 5,
    // and hands "cur1[idx2]" to the callback. For a shared member the array holds pointers, so the
    // cursor becomes a pointer to struct pointers. With readOnly, const is put on the elements,
    // which for a shared member means the pointers and not the structs.
    const std::string type = c.typeName(t);
    const std::string a = fresh(c, "cur"), k = fresh(c, "idx");
    std::string cursor = c.shared ? "struct " + type + "*" + (readOnly ? " const" : "") + "*"
                                  : (readOnly ? "const " : "") + type + "*";
    open(w, "");
    w.line(cursor + " " + a + " = (" + cursor + ") " + access + ";");
    w.line("DDS_ULong " + k + ";");
    open(w, "for (" + k + " = 0; " + k + " < " + count(dims) + "; ++" + k + ")");
    element(a + "[" + k + "]");
    close(w);
    close(w);
}

}  // namespace

// Writes the body of the if line that the caller has just written: print, then return the code.
// The message becomes a printf format string unchanged, so it must not hold quotes, backslashes or
// percent signs.
void fail(CodeWriter& w, const std::string& message, int code)
{
    w.line("{");
    ++w.level;
    w.line("printf(\"" + message + "\");").line("return " + std::to_string(code) + ";");
    w.dedent();
    w.line("}");
}

// Builds a call to another type's function, in the counting form where one exists. With depth set,
// a type that holds samples and deeper true, "FooSerialize" and "x, cdr" give
// "FooSerializeDepth(x, cdr, depth + 1)". In every other type the plain name is used, because
// countingPrototypes declares no Depth form for it. The codecs below pass deeper as true just
// where a shared pointer is followed, so members held by value stay at their owner's depth.
std::string nestedCall(bool depth, const TypeRef& type, const std::string& function, const std::string& args,
                       bool deeper)
{
    if (!depth || !nesting::holdsSamples(type))
        return function + "(" + args + ")";
    return function + "Depth(" + args + (deeper ? ", depth + 1)" : ", depth)");
}

// The exact opposite of tooDeep(), and the two have to stay so. With a limit of N, code at depth N
// - 1 may follow one more pointer and code at depth N may not.
std::string deeperAllowed() { return "depth < " + std::to_string(nesting::kNestingLimit); }

std::string tooDeep() { return "depth >= " + std::to_string(nesting::kNestingLimit); }

// Needs a variable named depth in the generated function, so callers write it just for counting
// functions.
void refuseDeeper(CodeWriter& w, const std::string& message, int code)
{
    w.line("if (" + tooDeep() + ")");
    fail(w, message, code);
}

// Decides whether a type gets Depth functions. It has to agree with the test in nestedCall, or
// calls would be written to functions that don't exist.
bool counts(const TypeRef& self)
{
    return (self.kind == KindStruct || self.kind == KindUnion) && nesting::holdsSamples(self);
}

// Lists the Depth prototypes of a type, each as a first line with the opening parenthesis followed
// by one line per parameter. The result is empty for a type that doesn't count. The names are the
// plain function names plus "Depth", the same rule that nestedCall and countingHead use.
std::vector<std::vector<std::string>> countingPrototypes(const TypeRef& self, const std::string& t)
{
    std::vector<std::vector<std::string>> out;
    if (!counts(self))
        return out;
    const std::string d = "DDS_ULong depth);";
    out.push_back({"void " + t + "FinalizeExDepth(", t + "* self,", "QNMemPool* pool,", "DDS_Boolean deletePointers,", d});
    out.push_back({"DDS_Boolean " + t + "CopyExDepth(", t + "* dst,", "const " + t + "* src,", "QNMemPool* pool,", d});
    out.push_back({"void " + t + "PrintDataDepth(", "const " + t + "* sample,", d});
    std::vector<std::string> sizes = {"GetSerializedSampleSize", "GetSerializedKeySize"};
    std::vector<std::string> puts = {"Serialize", "SerializeKey"};
    // Null for a union, so the mutable forms below are added for structs alone, and the one for
    // keys just when the struct has a key.
    const StructInfo* s = self.kind == KindStruct ? recordAs<StructInfo>(self) : nullptr;
    if (s && s->extensibility == ExtMutable) {
        sizes.push_back("GetSerializedSampleSizeIgnoreListEnd");
        puts.push_back("SerializeIgnoreListEnd");
        if (s->hasKey) {
            sizes.push_back("GetSerializedKeySizeIgnoreListEnd");
            puts.push_back("SerializeKeyIgnoreListEnd");
        }
    }
    for (const std::string& size : sizes)
        out.push_back({"DDS_ULong " + t + size + "Depth(", "const " + t + "* sample,", "DDS_ULong currentAlignment,", d});
    for (const std::string& put : puts)
        out.push_back({"DDS_Long " + t + put + "Depth(", "const " + t + "* sample,", "CDRSerializer* cdr,", d});
    for (const char* get : {"Deserialize", "DeserializeKey"})
        out.push_back({"DDS_Long " + t + get + "Depth(", t + "* sample,", "CDRDeserializer* cdr,", "QNMemPool* pool,", d});
    return out;
}

// Writes the first line at the current level, the parameters one level deeper and the opening
// brace back at the current level. It returns with the level inside the body, so the caller owes
// one close(). The head must have at least one line.
void openHead(CodeWriter& w, const std::vector<std::string>& head)
{
    w.line(head[0]);
    ++w.level;
    for (std::size_t i = 1; i < head.size(); ++i)
        w.line(head[i]);
    w.dedent();
    w.line("{");
    ++w.level;
}

// Derives the head of the counting form from the plain one. For function "FooFinalizeEx", the
// lines "void FooFinalizeEx(", "Foo* self,", "DDS_Boolean deletePointers)" become "void
// FooFinalizeExDepth(", "Foo* self,", "DDS_Boolean deletePointers,", "DDS_ULong depth)".
std::vector<std::string> countingHead(const std::vector<std::string>& head, const std::string& function)
{
    std::vector<std::string> form = head;
    // Searching for the name with its parenthesis keeps a shorter name from matching inside a
    // longer one, such as FooSerialize in FooSerializeKey. The name must be in the first line, as
    // replace() throws when the search finds nothing.
    form[0].replace(form[0].find(function + "("), function.size(), function + "Depth");
    // The last line has to end in the closing parenthesis, which is cut off so that a parameter
    // can follow. The reference is finished with before push_back, which may move the strings and
    // leave it dangling.
    std::string& last = form.back();
    last.pop_back();
    if (form.size() == 1) {
        last += ", DDS_ULong depth)";
    } else {
        last += ",";
        form.push_back("DDS_ULong depth)");
    }
    return form;
}

// Writes the plain function as a wrapper that starts the count at 0. Code outside the counting
// functions thus keeps calling the plain name and needs no depth.
void forwardToCounting(CodeWriter& w, const std::vector<std::string>& head, const std::string& function,
                       const std::string& args, bool returns)
{
    openHead(w, head);
    w.line(std::string(returns ? "return " : "") + function + "Depth(" + args + ", 0);");
    close(w);
    w.line("");
}

// Opens a function whose body the caller then writes. With counting on, the complete wrapper comes
// out first and the open body belongs to the Depth form. In both cases the caller writes one body
// and one close(). The wrapper stands above the function it calls, so the generated code needs the
// Depth prototype ahead of it.
void functionHead(CodeWriter& w, const std::vector<std::string>& head, const std::string& function,
                  const std::string& args, bool counting, bool returns)
{
    if (!counting) {
        openHead(w, head);
        return;
    }
    forwardToCounting(w, head, function, args, returns);
    openHead(w, countingHead(head, function));
}

// An empty head gives a bare block, which is how the codecs give their variables a scope of their
// own.
void open(CodeWriter& w, const std::string& head)
{
    if (!head.empty())
        w.line(head);
    w.line("{");
    ++w.level;
}

void close(CodeWriter& w)
{
    w.dedent();
    w.line("}");
}

// ---------------------------------------------------------------- writing

void serialize(CodeWriter& w, const TypeRef& t, const std::string& access, const std::vector<std::int64_t>& dims,
               const std::string& label, Ctx c)
{
    const std::string name = label.empty() ? access : label;
    const std::string type = c.typeName(t);
    const std::string failMsg = "serialize " + name + " failed.";
    if (!dims.empty()) {
        // Base values and 4-byte enums go out with one call for the whole array. Narrower enums
        // take the loop, since each element needs its conversion to the wire width.
        if (t.kind == KindBaseType || (t.kind == KindEnum && enumSize(t) == 4)) {
            w.line("if (!CDRSerializerPutUntypeArray(cdr, (const DDS_Octet*) " + access + ", " + count(dims) + ", " +
                   std::to_string(elementSize(t)) + "))");
            fail(w, failMsg, -2);
            return;
        }
        forEachElement(w, c, t, access, dims, false,
                       [&](const std::string& e) { serialize(w, t, e, {}, name, c); });
        return;
    }
    // Tested before the switch, because the typedef case would replace an alias of a sequence by
    // its target and lose the name that the _get_reference calls are built on.
    if (SequenceInfo* seq = sequenceOf(t)) {
        // A bound of 0 or less writes no check. With a bound of 10, a length of 11 returns -2
        // before the length itself is written.
        if (seq->bound > 0) {
            w.line("if (" + access + "._length > " + boundText(seq->bound) + ")");
            fail(w, "serialize length of " + name + " failed.", -2);
        }
        w.line("if (!CDRSerializerPutUntype(cdr, (DDS_Octet*) &" + access + "._length, 4))");
        fail(w, "serialize length of " + name + " failed.", -2);
        // The opening brace here and the closing brace further down stand under the same macro, so
        // the generated braces balance whether it is defined or not. The length has already been
        // written at this point and goes out in either mode.
        w << "#ifdef _QNDDS_INCLUDE_NO_SERIALIZE_MODE\n";
        open(w, "if (!CDRSerializerNoSerializingMode(cdr))");
        w << "#endif/*_QNDDS_INCLUDE_NO_SERIALIZE_MODE*/\n";
        const TypeRef el = seq->element;
        const std::string i = fresh(c, "i");
        Ctx ec = c;
        // Sharing belongs to the member as a whole. The elements of a sequence are handled as held
        // by value, with no presence marker in front of each.
        ec.shared = false;
        if (blockElement(el)) {
            // A sequence may keep its elements in one buffer, which is copied in a single call. If
            // that pointer is null, the else branch fetches each element through _get_reference.
            // The extra close() after the loop ends this else and depends on the same blockElement
            // test.
            open(w, "if (" + access + "._contiguousBuffer)");
            w.line("if (!CDRSerializerPutUntypeArray(cdr, (DDS_Octet*)" + access + "._contiguousBuffer, " + access +
                   "._length, " + std::to_string(elementSize(el)) + "))");
            fail(w, failMsg, -2);
            close(w);
            open(w, "else");
        }
        open(w, "");
        w.line("DDS_ULong " + i + ";");
        open(w, "for (" + i + " = 0; " + i + " < " + access + "._length; ++" + i + ")");
        // The outer parentheses let the recursive call put & in front of the expression or a
        // member access behind it.
        serialize(w, el, "(*" + type + "_get_reference(&" + access + ", " + i + "))", {}, name, ec);
        close(w);
        close(w);
        if (blockElement(el))
            close(w);
        w << "#ifdef _QNDDS_INCLUDE_NO_SERIALIZE_MODE\n";
        close(w);
        w << "#endif/*_QNDDS_INCLUDE_NO_SERIALIZE_MODE*/\n";
        return;
    }
    switch (t.kind) {
    case KindBaseType:
        // A base type of size 0 writes nothing. deserialize and sampleSize skip it too, so the
        // three agree about the bytes on the wire.
        if (baseSize(t) == 0)
            return;
        w.line("if (!CDRSerializerPutUntype(cdr, (DDS_Octet*) &" + access + ", " + std::to_string(baseSize(t)) + "))");
        fail(w, failMsg, -2);
        return;
    case KindEnum: {
        int size = enumSize(t);
        if (size == 4) {
            w.line("if (!CDRSerializerPutUntype(cdr, (DDS_Octet*) &" + access + ", 4))");
            fail(w, failMsg, -2);
            return;
        }
        // A narrow enum goes through a value of its wire width.
        const std::string v = fresh(c, "narrow");
        open(w, "");
        w.line(std::string(unsignedOf(size)) + " " + v + " = (" + unsignedOf(size) + ") " + access + ";");
        w.line("if (!CDRSerializerPutUntype(cdr, (DDS_Octet*) &" + v + ", " + std::to_string(size) + "))");
        fail(w, failMsg, -2);
        close(w);
        return;
    }
    case KindString: {
        std::int64_t bound = recordAs<StringInfo>(t)->bound;
        // The bound counts characters without the terminator, so with a bound of 8 a string of 8
        // characters passes and one of 9 is refused. NULL passes.
        if (bound > 0) {
            w.line("if (" + access + " != NULL && strlen(" + access + ") > " + boundText(bound) + ")");
            fail(w, failMsg, -2);
        }
        // The length includes the terminator: "abc" is passed as 4 and an empty string as 1. NULL
        // is passed as 0, which lets the reader tell it from an empty string.
        w.line("if (!CDRSerializerPutString(cdr, (DDS_Char*) " + access + ", " + access + " == NULL ? 0 : (QN_UINT32) strlen(" +
               access + ") + 1))");
        fail(w, failMsg, -2);
        return;
    }
    case KindFwdStruct:
    case KindStruct:
    case KindUnion: {
        std::string ty = type;
        // The generated functions carry the name of the defined struct, so a forward declaration
        // is replaced by the struct it resolves to.
        if (t.kind == KindFwdStruct)
            ty = c.typeName(TypeRef{KindStruct, recordAs<FwdStructInfo>(t)->resolved});
        const std::string fn = c.keyOnly ? "SerializeKey" : "Serialize";
        const TypeRef target = nesting::structOrUnion(t);
        if (!c.shared) {
            w.line("if (" + nestedCall(c.depth, target, ty + fn, "&" + access + ", cdr") + " < 0)");
            fail(w, (c.keyOnly ? "serialize key " : "serialize ") + name + " failed.", -2);
            return;
        }
        // Presence as 1 or 0: the pointer's bytes stay off the wire.
        const std::string p = fresh(c, "present");
        open(w, "");
        w.line("DDS_ULong " + p + " = " + access + " != NULL ? 1u : 0u;");
        w.line("if (!CDRSerializerPutUntype(cdr, (DDS_Octet*) &" + p + ", 4))");
        fail(w, failMsg, -2);
        close(w);
        // The marker has been written by now, so a null pointer ends here with a 0 on the wire.
        // The depth test stands inside this branch, so a null pointer at the limit still passes.
        // Pointers that lead back to an earlier sample end with -2 at the limit where they would
        // otherwise recurse without end.
        open(w, "if (" + access + " != NULL)");
        if (c.depth)
            refuseDeeper(w, "serialize " + name + " nested too deep.", -2);
        w.line("if (" + nestedCall(c.depth, target, ty + fn, access + ", cdr", true) + " < 0)");
        fail(w, failMsg, -2);
        close(w);
        return;
    }
    case KindTypedef: {
        // An alias is replaced by its target, and its own dimensions become the ones to unroll.
        // For an alias of a 4-byte base type with dimensions {2, 3}, the call ends in one put of 6
        // elements.
        auto* td = recordAs<TypedefInfo>(t);
        serialize(w, td->target, access, td->dimensions, name, c);
        return;
    }
    default: return;
    }
}

// ---------------------------------------------------------------- reading

void deserialize(CodeWriter& w, const TypeRef& t, const std::string& access, const std::vector<std::int64_t>& dims,
                 const std::string& label, Ctx c)
{
    // The mirror of serialize: the same order of tests and the same wire layout, so a change to
    // one needs the matching change in the other. Memory comes from the pool variable, which the
    // generated function must have in scope along with cdr.
    const std::string name = label.empty() ? access : label;
    const std::string type = c.typeName(t);
    const std::string failMsg = "deserialize " + name + " failed.";
    if (!dims.empty()) {
        if (t.kind == KindBaseType || (t.kind == KindEnum && enumSize(t) == 4)) {
            w.line("if (!CDRDeserializerGetUntypeArray(cdr, (DDS_Octet*) " + access + ", " + count(dims) + ", " +
                   std::to_string(elementSize(t)) + "))");
            fail(w, failMsg, -2);
            return;
        }
        forEachElement(w, c, t, access, dims, false,
                       [&](const std::string& e) { deserialize(w, t, e, {}, name, c); });
        return;
    }
    if (SequenceInfo* seq = sequenceOf(t)) {
        const TypeRef el = seq->element;
        const std::string len = fresh(c, "len"), i = fresh(c, "i");
        open(w, "");
        w.line("DDS_ULong " + len + " = 0;").line("DDS_ULong " + i + ";");
        w.line("if (!CDRDeserializerGetUntype(cdr, (DDS_Octet*) &" + len + ", 4))");
        fail(w, "deserialize length of " + name + " failed.", -2);
        // Refused before any room is made: above the bound, or more elements than bytes left.
        std::string check = len + " > CDRDeserializerGetBufferLength(cdr)";
        // With a bound of 10 the test reads "len1 > 10 || len1 >
        // CDRDeserializerGetBufferLength(cdr)". A claimed length of a million with 20 bytes left
        // returns -3 here, before _ensure_length is asked for room.
        if (seq->bound > 0)
            check = len + " > " + boundText(seq->bound) + " || " + check;
        w.line("if (" + check + ")");
        fail(w, "Set maxiumum member " + name + " failed.", -3);
        w.line("if (!" + type + "_ensure_length(&" + access + ", " + len + ", " + len + "))");
        fail(w, "Set maxiumum member " + name + " failed.", -3);
        // Aliases are followed here, so a sequence of an alias of string takes the string path as
        // well.
        TypeRef er = GenerationContext::resolveTypedef(el);
        Ctx ec = c;
        ec.shared = false;
        if (er.kind == KindString) {
            std::int64_t eb = recordAs<StringInfo>(er)->bound;
            const std::string sl = fresh(c, "strLen"), st = fresh(c, "str");
            // The element type as the sequence declares it (the library's string sequence holds DDS_String).
            const std::string elementCast =
                "(const " + (type == "DDS_StringSeq" ? std::string("DDS_String") : c.typeName(el)) + "*)";
            open(w, "for (" + i + " = 0; " + i + " < " + len + "; ++" + i + ")");
            w.line("DDS_ULong " + sl + " = 0;").line("DDS_Char* " + st + ";");
            w.line("if (!CDRDeserializerGetUntype(cdr, (DDS_Octet*)&" + sl + ", 4))");
            fail(w, "deserializer string length failed.", -3);
            std::string scheck = sl + " > CDRDeserializerGetBufferLength(cdr)";
            // The wire length counts the terminator, so an element bound of 8 admits lengths up to
            // 9.
            if (eb > 0)
                scheck += " || " + sl + " > " + boundText(eb + 1);
            w.line("if (" + scheck + ")");
            fail(w, "deserializer string length failed.", -3);
            // A NULL element goes out with length 0 and comes back empty.
            w.line(st + " = (DDS_Char*)QNMalloc(pool, " + sl + " == 0 ? 1 : " + sl + ");");
            w.line("if (" + st + " == NULL)");
            fail(w, "deserializer string failed.", -3);
            // Gives the empty string for length 0, where the read below is skipped.
            w.line(st + "[0] = '\\0';");
            // The tests run from left to right: read the bytes, check that the last one is the
            // terminator, and after that hand the string to _set, which thus sees terminated text.
            // The temporary string is freed on the failing and on the normal path, so the sequence
            // must not keep the pointer itself.
            w.line("if ((" + sl + " != 0 && (!CDRDeserializerGetUntypeArray(cdr, (DDS_Octet*)" + st + ", " + sl + ", 1) || " +
                   st + "[" + sl + " - 1] != '\\0')) || !" + type + "_set(&" + access + ", " + i + ", " + elementCast + "&" +
                   st + "))");
            open(w, "");
            w.line("QNDealloc(pool, " + st + ");").line("printf(\"deserializer string failed.\");").line("return -3;");
            close(w);
            w.line("QNDealloc(pool, " + st + ");");
            close(w);
        } else {
            const bool block = blockElement(el);
            if (block) {
                // The same choice as in serialize, made after _ensure_length, which may have
                // changed the buffer.
                open(w, "if (" + access + "._contiguousBuffer)");
                w.line("if (!CDRDeserializerGetUntypeArray(cdr, (DDS_Octet*)" + access + "._contiguousBuffer, " + len +
                       ", " + std::to_string(elementSize(el)) + "))");
                fail(w, "deserialize " + access + " failed.", -2);
                close(w);
                open(w, "else");
            }
            open(w, "for (" + i + " = 0; " + i + " < " + len + "; ++" + i + ")");
            deserialize(w, el, "(*" + type + "_get_reference(&" + access + ", " + i + "))", {}, name, ec);
            close(w);
            if (block)
                close(w);
        }
        close(w);
        return;
    }
    switch (t.kind) {
    case KindBaseType:
        if (baseSize(t) == 0)
            return;
        w.line("if (!CDRDeserializerGetUntype(cdr, (DDS_Octet*) &" + access + ", " + std::to_string(baseSize(t)) + "))");
        fail(w, failMsg, -2);
        return;
    case KindEnum: {
        // Any value of the enum's width is read, a literal of it or not, as
        // every target reads it.
        int size = enumSize(t);
        if (size == 4) {
            w.line("if (!CDRDeserializerGetUntype(cdr, (DDS_Octet*) &" + access + ", 4))");
            fail(w, failMsg, -2);
            return;
        }
        // Read into an unsigned variable of the wire width and then widened by the cast, so a
        // one-byte 0xFF arrives as 255 and not as -1.
        const std::string v = fresh(c, "narrow");
        open(w, "");
        w.line(std::string(unsignedOf(size)) + " " + v + " = 0;");
        w.line("if (!CDRDeserializerGetUntype(cdr, (DDS_Octet*) &" + v + ", " + std::to_string(size) + "))");
        fail(w, failMsg, -2);
        w.line(access + " = (" + type + ") " + v + ";");
        close(w);
        return;
    }
    case KindString: {
        std::int64_t bound = recordAs<StringInfo>(t)->bound;
        const std::string len = fresh(c, "len");
        open(w, "");
        w.line("DDS_ULong " + len + " = 0;");
        w.line("if (!CDRDeserializerGetUntype(cdr, (DDS_Octet*) &" + len + ", 4))");
        fail(w, "deserialize length of " + name + " failed.", -2);
        // The length must fit the bound and the unread bytes before a byte is stored.
        std::string check = len + " > CDRDeserializerGetBufferLength(cdr)";
        // As for sequence elements, the terminator is counted: a bound of 8 lets 9 through and
        // refuses 10.
        if (bound > 0)
            check = len + " > " + boundText(bound + 1) + " || " + check;
        w.line("if (" + check + ")");
        fail(w, "deserialize member " + name + " failed.", -4);
        // Length 0 is what serialize sends for NULL, so the old string is released and the member
        // becomes NULL. A string that was sent empty has length 1 and takes the other branch.
        open(w, "if (0 == " + len + ")");
        w.line("QNDealloc(pool, " + access + ");").line(access + " = NULL;");
        close(w);
        open(w, "else");
        if (bound > 0) {
            // A bounded string owns bound + 1 bytes whatever length arrives.
            open(w, "if (" + access + " == NULL)");
            w.line(access + " = (DDS_Char*) QNMalloc(pool, " + boundText(bound) + " + 1);");
        } else {
            // An unbounded string reuses its memory when the text now in it shows that there is
            // room. If it holds "abcd", at least 5 bytes are there, so a length of 5 is read in
            // place and a length of 6 gets a new allocation.
            open(w, "if (" + access + " == NULL || strlen(" + access + ") + 1 < " + len + ")");
            w.line("QNDealloc(pool, " + access + ");");
            w.line(access + " = (DDS_Char*) QNMalloc(pool, " + len + ");");
        }
        w.line("if (" + access + " == NULL)");
        open(w, "");
        w.line("printf(\"malloc for " + name + " failed(%u).\", (unsigned) " + len + ");").line("return -3;");
        close(w);
        close(w);
        // The length is at least 1 in this branch, so the index of the last byte is valid. If the
        // read fails or the terminator is missing, the first byte is set to zero, so the sample is
        // left with a terminated string that it still owns.
        w.line("if (!CDRDeserializerGetUntypeArray(cdr, (DDS_Octet*)" + access + ", " + len + ", 1) || " + access + "[" +
               len + " - 1] != '\\0')");
        open(w, "");
        w.line(access + "[0] = '\\0';").line("printf(\"deserialize member " + name + " failed.\");").line("return -4;");
        close(w);
        close(w);
        close(w);
        return;
    }
    case KindFwdStruct:
    case KindStruct:
    case KindUnion: {
        std::string ty = type;
        if (t.kind == KindFwdStruct)
            ty = c.typeName(TypeRef{KindStruct, recordAs<FwdStructInfo>(t)->resolved});
        const std::string fn = c.keyOnly ? "DeserializeKey" : "Deserialize";
        const TypeRef target = nesting::structOrUnion(t);
        if (!c.shared) {
            w.line("if (" + nestedCall(c.depth, target, ty + fn, "&" + access + ", cdr, pool") + " < 0)");
            fail(w, (c.keyOnly ? "deserialize key " : "deserialize ") + name + " failed.", -2);
            return;
        }
        const std::string p = fresh(c, "present");
        open(w, "");
        w.line("DDS_ULong " + p + " = 0;");
        // Any word but 0 is present: a writer may put the pointer's own bytes there.
        w.line("if (!CDRDeserializerGetUntype(cdr, (DDS_Octet*) &" + p + ", 4))");
        fail(w, failMsg, -2);
        open(w, "if (" + p + " != 0)");
        // Comes before the allocation, so a refusal at the limit leaves the member's pointer as it
        // was.
        if (c.depth)
            refuseDeeper(w, "deserialize " + name + " nested too deep.", -2);
        // A pointee that is already there is read into again. A new one must be initialized before
        // it is read into, and if that fails it is freed and the member set back to NULL, so the
        // sample doesn't point at a half-built object.
        open(w, "if (" + access + " == NULL)");
        w.line(access + " = (" + ty + "*) QNMalloc(pool, sizeof(" + ty + "));");
        w.line("if (" + access + " == NULL || !" + ty + "InitializeEx(" + access + ", pool, false))");
        open(w, "");
        w.line("QNDealloc(pool, " + access + ");").line(access + " = NULL;");
        w.line("printf(\"" + ty + "Deserialize " + access + " failed.\\n\");").line("return -1;");
        close(w);
        close(w);
        w.line("if (" + nestedCall(c.depth, target, ty + fn, access + ", cdr, pool", true) + " < 0)");
        open(w, "");
        w.line("printf(\"" + ty + "Deserialize " + access + " failed.\\n\");").line("return -1;");
        close(w);
        close(w);
        // The wire says absent while the sample still holds a pointee from before. It is
        // finalized, freed and cleared, so a reused sample ends up equal to what was sent.
        open(w, "else if (" + access + " != NULL)");
        w.line(nestedCall(c.depth, target, ty + "FinalizeEx", access + ", pool, true", true) + ";")
            .line("QNDealloc(pool, " + access + ");");
        w.line(access + " = NULL;");
        close(w);
        close(w);
        return;
    }
    case KindTypedef: {
        auto* td = recordAs<TypedefInfo>(t);
        deserialize(w, td->target, access, td->dimensions, name, c);
        return;
    }
    default: return;
    }
}

// ---------------------------------------------------------------- sizes

void sampleSize(CodeWriter& w, const TypeRef& t, const std::string& access, const std::vector<std::int64_t>& dims,
                Ctx c)
{
    // Writes statements that advance currentAlignment by what serialize would put out. Each step
    // passes the running position along, because the padding before a value depends on where it
    // starts. The steps must therefore follow the order of the writing code, or the computed size
    // would differ from the bytes written.
    const std::string type = c.typeName(t);
    if (!dims.empty()) {
        // An array of base values, also through array aliases, is one run of them.
        std::vector<std::int64_t> all = dims;
        // Gathers the dimensions down the alias chain. A member with dims {2} whose type is an
        // alias of a base type with dims {3} gives {2, 3}, so one array of 6 elements is counted.
        TypeRef r = t;
        for (; r.kind == KindTypedef; r = recordAs<TypedefInfo>(r)->target)
            all.insert(all.end(), recordAs<TypedefInfo>(r)->dimensions.begin(),
                       recordAs<TypedefInfo>(r)->dimensions.end());
        if (r.kind == KindBaseType || (r.kind == KindEnum && enumSize(r) == 4)) {
            w.line("currentAlignment += CDRSerializerGetUntypeArraySize(" + std::to_string(elementSize(r)) + ", " +
                   count(all) + ", currentAlignment);");
            return;
        }
        // Uses the original type and dims, not the gathered ones, since each alias is unrolled
        // again in the recursion.
        forEachElement(w, c, t, access, dims, true, [&](const std::string& e) { sampleSize(w, t, e, {}, c); });
        return;
    }
    if (SequenceInfo* seq = sequenceOf(t)) {
        const TypeRef el = seq->element;
        w.line("currentAlignment += CDRSerializerGetUntypeSize(4, currentAlignment);");
        // Counted as one run, whether the writer copies a contiguous buffer or goes element by
        // element.
        if (blockElement(el)) {
            w.line("currentAlignment += CDRSerializerGetUntypeArraySize(" + std::to_string(elementSize(el)) + ", " +
                   access + "._length, currentAlignment);");
            return;
        }
        const std::string i = fresh(c, "i");
        Ctx ec = c;
        ec.shared = false;
        open(w, "");
        w.line("DDS_ULong " + i + ";");
        open(w, "for (" + i + " = 0; " + i + " < " + access + "._length; ++" + i + ")");
        sampleSize(w, el, "(*" + type + "_get_reference(&" + access + ", " + i + "))", {}, ec);
        close(w);
        close(w);
        return;
    }
    switch (t.kind) {
    case KindBaseType:
        if (baseSize(t) > 0)
            w.line("currentAlignment += CDRSerializerGetUntypeSize(" + std::to_string(baseSize(t)) +
                   ", currentAlignment);");
        return;
    case KindEnum:
        w.line("currentAlignment += CDRSerializerGetUntypeSize(" + std::to_string(enumSize(t)) + ", currentAlignment);");
        return;
    case KindString:
        // Mirrors the length passed in serialize: 0 for NULL, otherwise the characters plus the
        // terminator.
        w.line("currentAlignment += CDRSerializerGetStringSize(" + access + " == NULL ? 0 : (QN_UINT32) strlen(" + access +
               ") + 1, currentAlignment);");
        return;
    case KindFwdStruct:
    case KindStruct:
    case KindUnion: {
        std::string ty = type;
        if (t.kind == KindFwdStruct)
            ty = c.typeName(TypeRef{KindStruct, recordAs<FwdStructInfo>(t)->resolved});
        const std::string fn = c.keyOnly ? "GetSerializedKeySize" : "GetSerializedSampleSize";
        const TypeRef target = nesting::structOrUnion(t);
        if (!c.shared) {
            w.line("currentAlignment += " + nestedCall(c.depth, target, ty + fn, "&" + access + ", currentAlignment") + ";");
            return;
        }
        // The presence marker, then the pointee when there is one and the
        // writer would take it.
        w.line("currentAlignment += CDRSerializerGetUntypeSize(4, currentAlignment);");
        // At the depth limit just the marker is counted, because the serializer refuses to go
        // further there. The size functions return no error code, so the refusal itself is left to
        // the serializer.
        w.line("if (" + access + " != NULL" + (c.depth ? " && depth < " + std::to_string(nesting::kNestingLimit) : "") +
               ") currentAlignment += " + nestedCall(c.depth, target, ty + fn, access + ", currentAlignment", true) + ";");
        return;
    }
    case KindTypedef: {
        auto* td = recordAs<TypedefInfo>(t);
        sampleSize(w, td->target, access, td->dimensions, c);
        return;
    }
    default: return;
    }
}

// ---------------------------------------------------------------- bit fields

namespace {

// The result points into s->members, so that vector must not change while the pointers are in use.
std::vector<const MemberInfo*> membersOf(const StructInfo* s)
{
    std::vector<const MemberInfo*> out;
    for (const MemberInfo& m : s->members)
        out.push_back(&m);
    return out;
}

// Units in wire order with the names their values go by.
struct Unit
{
    std::string var;
    int bytes;
    const BitFieldRun* run;
};

std::vector<Unit> units(const std::vector<BitFieldRun>& chars, const std::vector<BitFieldRun>& longs)
{
    std::vector<Unit> out;
    // Several units can get the same variable name. The callers open a block for each unit, which
    // keeps the declarations apart.
    for (const BitFieldUnit& u : bitFieldUnits(chars, longs))
        out.push_back(Unit{u.charGroup ? "combineCharValue" : (u.lastLong ? "restValue" : "combineLongValue"), u.bytes,
                           u.run});
    return out;
}

std::vector<BitFieldRun> runs(const StructInfo* s, bool charGroup) { return bitFieldRuns(membersOf(s), charGroup); }

std::string mask(int width) { return bitFieldMask(width); }

const char* unitType(int bytes) { return bytes == 1 ? "DDS_Octet" : (bytes == 2 ? "DDS_UShort" : "DDS_ULong"); }

}  // namespace

// Packs the fields of a unit into one integer, the first field in the lowest bits. With widths 3
// and 5 and values 5 and 2, the shifts are 0 and 3 and the unit holds 5 | (2 << 3) = 21. Each
// value is masked before the shift, so that one too large for its width doesn't spill into its
// neighbour.
void bitFieldSerialize(CodeWriter& w, const StructInfo* s)
{
    auto chars = runs(s, true), longs = runs(s, false);
    for (const Unit& u : units(chars, longs)) {
        open(w, "");
        w.line(std::string(unitType(u.bytes)) + " " + u.var + " = 0;");
        int shift = 0;
        for (const MemberInfo* f : u.run->fields) {
            w.line(u.var + " |= (" + unitType(u.bytes) + ")(((DDS_ULong) sample->" + f->name + " & " + mask(f->bitWidth) +
                   ") << " + std::to_string(shift) + ");");
            shift += f->bitWidth;
        }
        w.line("if (!CDRSerializerPutUntype(cdr, (DDS_Octet*)&" + u.var + ", " + std::to_string(u.bytes) + "))");
        fail(w, "serialize " + u.var + " failed.", -2);
        close(w);
    }
}

// Undoes bitFieldSerialize with the same units and the same running shift. From 21 with widths 3
// and 5 it takes 21 & 7 = 5 and (21 >> 3) & 31 = 2. The unit is read whole and checked before any
// of its fields is assigned.
void bitFieldDeserialize(CodeWriter& w, const StructInfo* s, NameFn typeName)
{
    auto chars = runs(s, true), longs = runs(s, false);
    for (const Unit& u : units(chars, longs)) {
        open(w, "");
        w.line(std::string(unitType(u.bytes)) + " " + u.var + " = 0;");
        // Data that ends inside the bit fields is a sample cut short, as anywhere else.
        w.line("if (!CDRDeserializerGetUntype(cdr, (DDS_Octet*)&" + u.var + ", " + std::to_string(u.bytes) + "))");
        fail(w, "deserialize " + u.var + " failed.", -2);
        int shift = 0;
        for (const MemberInfo* f : u.run->fields) {
            w.line("sample->" + f->name + " = (" + typeName(f->type) + ")(((DDS_ULong) " + u.var + " >> " +
                   std::to_string(shift) + ") & " + mask(f->bitWidth) + ");");
            shift += f->bitWidth;
        }
        close(w);
    }
}

// Counts whole units and not fields, in the order in which they are written, as alignment depends
// on the position each unit starts at.
void bitFieldSize(CodeWriter& w, const StructInfo* s)
{
    auto chars = runs(s, true), longs = runs(s, false);
    for (const Unit& u : units(chars, longs))
        w.line("currentAlignment += CDRSerializerGetUntypeSize(" + std::to_string(u.bytes) + ", currentAlignment);");
}

}  // namespace ccodec
