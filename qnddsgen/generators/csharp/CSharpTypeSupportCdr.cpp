// The CDR methods of C# type supports: serialize, deserialize and the size
// methods of samples and keys. They put the same bytes on the wire as the C
// target (widths, parameter lists, bit-field runs, presence markers), refuse
// over-bound values on output and check every length read against its bound
// and the bytes left before room is made for it.

#include "BitFieldRuns.h"
#include "CSharpGenerators.h"
#include "CSharpNames.h"
#include "CSharpTypeSupportText.h"
#include "Nesting.h"

using namespace cstext;

namespace {

// Selects what one walk over a type emits: Ser writes cdr.put_ calls, De writes cdr.get_ calls,
// Size writes additions to offset. The value functions branch on it side by side, so a change to
// how a value is laid out has to be made in each branch, or sizes and bytes drift apart.
enum class Op { Ser, De, Size };

// What a value needs to know about its surroundings while codec descends into it. It is passed by
// const reference and copied where a level needs other settings, as sequenceValue does for its
// elements.
struct Cx
{
    Op op = Op::Ser;
    // Makes nested structs and unions go through their key methods instead of their sample
    // methods.
    bool key = false;
    // The value is an object that may be null and travels behind a presence word. Only objectValue
    // acts on it.
    bool shared = false;
    bool element = false;  // an element of a sequence
    // Points at the generator's m_counter, so copies of a context keep drawing from the same
    // numbering. It must be set before anything calls fresh.
    int* counter = nullptr;
    std::string label;  // the member the messages name
};

// Numbers each generated local within its method, because C# refuses a nested local that repeats
// the name of an enclosing one. Serializing an array of sequences from a zero counter gives i1,
// then buf2 and i3. The number also keeps these names apart from fixed locals such as tmp and
// length.
std::string fresh(const Cx& c, const char* what) { return std::string(what) + std::to_string(++*c.counter); }

// The element count as text for the generated code. Several dimensions are walked with a single
// index, so one number serves as loop limit and as array length.
std::string count(const std::vector<std::int64_t>& dims)
{
    return std::to_string(static_cast<unsigned long long>(CodeGenerator::dimensionProduct(dims)));
}

// The type must already have its typedefs resolved, since the record is read as a base type. A
// size of 0 is possible and marks a type that puts nothing on the wire.
int baseSize(const TypeRef& t) { return recordAs<BaseTypeInfo>(t)->size; }
int enumSize(const TypeRef& t) { return recordAs<EnumInfo>(t)->size; }

// The primitive the stream carries for an enum of `size` bytes.
const char* enumWire(int size) { return size == 1 ? "byte" : (size == 2 ? "ushort" : "int"); }

// A typedef of a value with its dimensions joined to the member's, as the
// data class holds it; other types come back unchanged.
TypeRef valueForm(const TypeRef& type, std::vector<std::int64_t>& dims)
{
    if (type.kind != KindTypedef)
        return type;
    TypeRef r = GenerationContext::resolveTypedef(type);
    // Typedefs of structs, unions and sequences stay typedefs here and are handled by the
    // KindTypedef case of codec, because they have classes of their own.
    if (r.kind != KindBaseType && r.kind != KindEnum && r.kind != KindString)
        return type;
    // Walks from the outer typedef inwards and appends each one's dimensions to those of the
    // member. A member x[2] of a typedef that is long[3] ends with dimensions 2 and 3, so one flat
    // run of 6 values.
    for (TypeRef t = type; t.kind == KindTypedef; t = recordAs<TypedefInfo>(t)->target)
        for (auto d : recordAs<TypedefInfo>(t)->dimensions)
            dims.push_back(d);
    return r;
}

std::string structName(const TypeRef& t)
{
    // A forward declaration has no record of the full struct itself, so the name is taken from the
    // struct it resolves to.
    if (t.kind == KindFwdStruct)
        return csharpReferenceName(KindStruct, recordAs<FwdStructInfo>(t)->resolved);
    return csharpReferenceName(t);
}

// Declared ahead because arrayLoop and sequenceValue call back into it for their elements. The
// string a is the C# expression that reaches the value. The dimensions come by value, since
// valueForm appends to them.
void codec(CodeWriter& w, TypeRef t, const std::string& a, std::vector<std::int64_t> dims, const Cx& c);

// Calls codec for each index with no dimensions left, as n already covers them. The context passes
// through unchanged, so in an array of shared objects each element has its own presence word.
void arrayLoop(CodeWriter& w, const TypeRef& t, const std::string& a, const std::string& n, const Cx& c)
{
    const std::string i = fresh(c, "i");
    open(w, "for (int " + i + " = 0; " + i + " < " + n + "; ++" + i + ")");
    codec(w, t, a + "[" + i + "]", {}, c);
    close(w);
}

void baseValue(CodeWriter& w, const TypeRef& t, const std::string& a, const Cx& c)
{
    const std::string p = csharpTypeName(t);
    const int size = baseSize(t);
    // A base type without a size emits nothing for any operation, which keeps the writer, the
    // reader and the size in agreement.
    if (size == 0)
        return;
    if (c.op == Op::Ser) {
        w.line("if (!cdr.put_" + p + "_value(" + a + "))");
        fail(w, "serialize " + c.label + " failed.", -2);
    } else if (c.op == Op::De) {
        // The value is filled through ref, so the expression must name a variable such as a field
        // or an array element; an ordinary C# property would not compile here.
        w.line("if (!cdr.get_" + p + "_value(ref " + a + "))");
        fail(w, "deserialize " + c.label + " failed.", -2);
    } else {
        // Takes the running offset as well as the size because the padding ahead of the value
        // depends on where it starts.
        w.line("offset += Serializer.get_untype_size(" + std::to_string(size) + ", offset);");
    }
}

void enumValue(CodeWriter& w, const TypeRef& t, const std::string& a, const Cx& c)
{
    const int size = enumSize(t);
    const std::string wire = enumWire(size);
    if (c.op == Op::Ser) {
        w.line("if (!cdr.put_" + wire + "_value((" + wire + ")" + a + "))");
        fail(w, "serialize " + c.label + " failed.", -2);
    } else if (c.op == Op::De) {
        // An enum variable cannot be passed by ref as its integer type, so the wire value is read
        // into a local and then cast. The bare block limits that local to this one value.
        const std::string v = fresh(c, "tmp_");
        open(w, "");
        w.line(wire + " " + v + " = 0;");
        w.line("if (!cdr.get_" + wire + "_value(ref " + v + "))");
        fail(w, "deserialize " + c.label + " failed.", -2);
        w.line(a + " = (" + csharpReferenceName(t) + ")" + v + ";");
        close(w);
    } else {
        w.line("offset += Serializer.get_untype_size(" + std::to_string(size) + ", offset);");
    }
}

void stringValue(CodeWriter& w, const TypeRef& t, const std::string& a, const Cx& c)
{
    const std::int64_t bound = recordAs<StringInfo>(t)->bound;
    if (c.op == Op::Ser) {
        if (bound > 0) {
            // The length compared here counts the terminator, as CDR strings do, so a bound of 10
            // emits a test for more than 11. An unbounded string gets no test.
            w.line("if (Serializer.string_length(" + a + ") > " + std::to_string(bound + 1) + ")");
            fail(w, "serialize " + c.label + " failed.", -2);
        }
        w.line("if (!cdr.put_string(" + a + ", Serializer.string_length(" + a + ")))");
        fail(w, "serialize " + c.label + " failed.", -2);
    } else if (c.op == Op::De) {
        // The reader is given the bound itself, without the extra 1 used when writing, and 0 when
        // the string is unbounded.
        w.line("if (!cdr.get_string(ref " + a + ", " + std::to_string(bound > 0 ? bound : 0) + "))");
        fail(w, "deserialize member " + c.label + " failed.", -4);
        // A length of 0 is no string: null in a member, as NULL in C; a
        // sequence holds the empty string there, as C's sequences do.
        if (c.element)
            w.line("if (" + a + " == null) " + a + " = \"\";");
    } else {
        w.line("offset += Serializer.get_string_size(Serializer.string_length(" + a + "), offset);");
    }
}

// The statements of `body` one nesting level deeper: refused past the limit;
// a size only stops counting there.
template <typename Body>
void deeper(CodeWriter& w, const Cx& c, Body body)
{
    // A size method returns a uint and has no error value to give back, so past the limit it
    // leaves the value out, while the other two operations fail the call.
    if (c.op == Op::Size) {
        open(w, "if (SampleNesting.enter())");
    } else {
        w.line("if (!SampleNesting.enter())");
        fail(w, std::string(c.op == Op::Ser ? "serialize " : "deserialize ") + c.label + " nested too deep.", -2);
    }
    inLevel(w, body);
    if (c.op == Op::Size)
        close(w);
}

// Hands the value to the type support of its own type, so its layout is decided there and not
// repeated in the enclosing type. With key set, a nested type that has no key members still sends
// its whole sample, through the fallback in emitStructSerializeKey.
void objectValue(CodeWriter& w, const TypeRef& t, const std::string& a, const Cx& c)
{
    const std::string ts = structName(t) + "TypeSupport.get_instance()";
    const char* ser = c.key ? "serialize_key" : "serialize";
    const char* de = c.key ? "deserialize_key" : "deserialize";
    const char* size = c.key ? "get_serialized_key_size" : "get_serialized_sample_size";
    if (!c.shared) {
        if (c.op == Op::Ser) {
            w.line("if (" + ts + "." + ser + "(" + a + ", cdr) < 0)");
            fail(w, (c.key ? "serialize key " : "serialize ") + c.label + " failed.", -2);
        } else if (c.op == Op::De) {
            // The object is passed by plain reference and filled in place, so it must exist before
            // the call. Only the shared form below creates one.
            w.line("if (" + ts + "." + de + "(" + a + ", cdr) < 0)");
            fail(w, (c.key ? "deserialize key " : "deserialize ") + c.label + " failed.", -2);
        } else {
            // The nested method returns how far it moved from the offset it was given, not the end
            // position, hence the addition.
            w.line("offset += " + ts + "." + size + "(" + a + ", offset);");
        }
        return;
    }
    // Presence as 1 or 0, then the value when there is one, a level deeper.
    if (c.op == Op::Ser) {
        // The word is written for null too, so the reader can tell an absent value from the next
        // member. Nothing else follows it in that case.
        w.line("if (!cdr.put_uint_value(" + a + " != null ? 1u : 0u))");
        fail(w, "serialize " + c.label + " failed.", -2);
        open(w, "if (" + a + " != null)");
        // A shared member can lead back to its own type, so the depth has to be counted or a long
        // or cyclic chain would recurse without limit.
        deeper(w, c, [&] {
            w.line("if (" + ts + "." + ser + "(" + a + ", cdr) < 0)");
            fail(w, "serialize " + c.label + " failed.", -2);
        });
        close(w);
    } else if (c.op == Op::De) {
        const std::string p = fresh(c, "present");
        open(w, "");
        w.line("uint " + p + " = 0;");
        w.line("if (!cdr.get_uint_value(ref " + p + "))");
        fail(w, "deserialize " + c.label + " failed.", -2);
        // Any word but 0 is present: a writer may put the pointer's own bytes there.
        open(w, "if (" + p + " != 0)");
        deeper(w, c, [&] {
            // An object already in the sample is filled again, and a new one is made only where
            // there is none. This comes after the nesting check, so a refused level creates no
            // object.
            w.line("if (" + a + " == null)");
            w.line("    " + a + " = new " + structName(t) + "();");
            w.line("if (" + ts + "." + de + "(" + a + ", cdr) < 0)");
            fail(w, "deserialize " + c.label + " failed.", -2);
        });
        close(w);
        w.line("else");
        // Clears what an earlier read may have left, so a reused sample does not show an old value
        // as present.
        w.line("    " + a + " = null;");
        close(w);
    } else {
        // The presence word counts even when the value is null, matching the writer.
        w.line("offset += Serializer.get_untype_size(4, offset);");
        open(w, "if (" + a + " != null)");
        deeper(w, c, [&] { w.line("offset += " + ts + "." + size + "(" + a + ", offset);"); });
        close(w);
    }
}

// Emits the length as a 4-byte word followed by the elements. Primitive elements move in one array
// call, others go through codec one by one.
void sequenceValue(CodeWriter& w, const SequenceInfo* seq, const std::string& a, const Cx& c)
{
    // The element is kept in two forms: as declared, which codec walks, and with typedefs
    // resolved, which decides between a block copy and a loop.
    TypeRef el = seq->element;
    TypeRef er = GenerationContext::resolveTypedef(el);
    const bool block = er.kind == KindBaseType && baseSize(er) > 0;
    // Here 0 stands for no bound. The writer then emits no check, and the reader passes the 0 on
    // to get_sequence_length.
    const std::string bound = std::to_string(seq->bound > 0 ? seq->bound : 0);
    Cx ec = c;
    // The flag describes the member that holds the sequence. Elements are written without presence
    // words, so it must not reach them.
    ec.shared = false;
    // Worked out again at each level: for a sequence of sequences of strings it is false for the
    // outer elements and true for the inner ones.
    ec.element = er.kind == KindString;
    const std::string b = fresh(c, "buf");
    const std::string i = fresh(c, "i");
    auto loop = [&](const std::string& n) {
        // The index is a uint because sequence lengths are; array members use an int index
        // instead.
        open(w, "for (uint " + i + " = 0; " + i + " < " + n + "; ++" + i + ")");
        codec(w, el, b + "[" + i + "]", {}, ec);
        close(w);
    };
    // Elements that can hold their own type are one level deeper.
    auto elements = [&](const std::string& n) {
        if (nesting::recursiveElements(seq))
            deeper(w, c, [&] { loop(n); });
        else
            loop(n);
    };
    if (c.op == Op::Ser) {
        open(w, "");
        // Checked before the length is written, so an over-long sequence fails before any of its
        // own bytes go out.
        if (seq->bound > 0) {
            w.line("if (" + a + ".length() > " + bound + ")");
            fail(w, "serialize length of " + c.label + " failed.", -2);
        }
        w.line("if (!cdr.put_uint_value(" + a + ".length()))");
        fail(w, "serialize length of " + c.label + " failed.", -2);
        w.line("var " + b + " = " + a + ".get_contiguous_buffer();");
        if (block) {
            w.line("if (!cdr.put_" + csharpTypeName(er) + "_array(" + b + ", " + a + ".length()))");
            fail(w, "serialize " + c.label + " failed.", -2);
        } else {
            elements(a + ".length()");
        }
        close(w);
    } else if (c.op == Op::De) {
        const std::string n = fresh(c, "len");
        open(w, "");
        w.line("uint " + n + " = 0;");
        w.line("if (!cdr.get_sequence_length(ref " + n + ", " + bound + "))");
        fail(w, "deserialize length of " + c.label + " failed.", -3);
        auto room = [&] {
            // The second argument is the larger of the new length and the present maximum, so the
            // room asked for never shrinks. With a maximum of 10, a length of 3 asks for (3, 10)
            // and a length of 12 asks for (12, 12).
            w.line("if (!" + a + ".ensure_length(" + n + ", " + n + " > " + a + ".maximum() ? " + n + " : " + a +
                   ".maximum()))");
            fail(w, "Set maxiumum member " + c.label + " failed.", -3);
            // Fetched only after ensure_length, since the elements must land in the buffer that
            // has the new room.
            w.line("var " + b + " = " + a + ".get_contiguous_buffer();");
        };
        if (block) {
            room();
            w.line("if (!cdr.get_" + csharpTypeName(er) + "_array(" + b + ", " + n + "))");
            fail(w, "deserialize " + c.label + " failed.", -2);
        } else if (nesting::recursiveElements(seq)) {
            // The level is counted before its elements are made: a refused level allocates nothing.
            deeper(w, c, [&] {
                room();
                loop(n);
            });
        } else {
            room();
            loop(n);
        }
        close(w);
    } else {
        w.line("offset += Serializer.get_untype_size(4, offset);");
        // Enums are written one at a time because of the cast, but they can be measured together:
        // once the first is aligned, equal sizes need no padding between them. Three 2-byte enums
        // take 6 bytes after alignment either way.
        if (block || er.kind == KindEnum) {
            const int size = block ? baseSize(er) : enumSize(er);
            w.line("offset += Serializer.get_untype_array_size(" + std::to_string(size) + ", " + a +
                   ".length(), offset);");
            return;
        }
        // The block keeps the buffer local out of the rest of the method. The fixed-size path
        // above has no local and needs none.
        open(w, "");
        w.line("var " + b + " = " + a + ".get_contiguous_buffer();");
        elements(a + ".length()");
        close(w);
    }
}

// The central dispatch: unwraps value typedefs, deals with dimensions, then picks the function for
// the kind. Struct and union members alike come through here for all three operations, so a new
// kind of type needs its case here.
void codec(CodeWriter& w, TypeRef t, const std::string& a, std::vector<std::int64_t> dims, const Cx& c)
{
    // Has to run before the dimension test, because it can turn a plain member into an array. A
    // member without dimensions whose typedef is long[4] takes the array path below.
    t = valueForm(t, dims);
    if (!dims.empty()) {
        const std::string n = count(dims);
        if (t.kind == KindBaseType && baseSize(t) > 0) {
            const std::string p = csharpTypeName(t);
            if (c.op == Op::Ser) {
                w.line("if (!cdr.put_" + p + "_array(" + a + ", " + n + "))");
                fail(w, "serialize " + c.label + " failed.", -2);
            } else if (c.op == Op::De) {
                w.line("if (!cdr.get_" + p + "_array(" + a + ", " + n + "))");
                fail(w, "deserialize " + c.label + " failed.", -2);
            } else {
                w.line("offset += Serializer.get_untype_array_size(" + std::to_string(baseSize(t)) + ", " + n +
                       ", offset);");
            }
            return;
        }
        // Only the size has this shortcut. Writing and reading an enum array goes on to arrayLoop,
        // where each element is cast.
        if (t.kind == KindEnum && c.op == Op::Size) {
            w.line("offset += Serializer.get_untype_array_size(" + std::to_string(enumSize(t)) + ", " + n +
                   ", offset);");
            return;
        }
        // Strings, objects, sequences and remaining typedefs are handled element by element, since
        // their sizes may differ from one element to the next.
        arrayLoop(w, t, a, n, c);
        return;
    }
    switch (t.kind) {
    case KindBaseType:
        baseValue(w, t, a, c);
        return;
    case KindEnum:
        enumValue(w, t, a, c);
        return;
    case KindString:
        stringValue(w, t, a, c);
        return;
    case KindFwdStruct:
    case KindStruct:
    case KindUnion:
        objectValue(w, t, a, c);
        return;
    case KindSequence:
        sequenceValue(w, recordAs<SequenceInfo>(t), a, c);
        return;
    case KindTypedef: {
        // An array typedef is a class of its own with an indexer; others
        // derive from their target's class, so the value is used as it is.
        auto* td = recordAs<TypedefInfo>(t);
        // Each pass through here peels off one typedef, so the recursion ends at a type that is
        // not a typedef. With dimensions, the loop reaches the elements through a[i].
        if (td->dimensions.empty())
            codec(w, td->target, a, {}, c);
        else
            arrayLoop(w, td->target, a, count(td->dimensions), c);
        return;
    }
    // A kind without a case emits nothing in any of the three operations.
    default:
        return;
    }
}

// Builds the context for a member. The element flag stays false, as only sequenceValue sets it.
Cx member(Op op, bool key, int* counter, const std::string& access, bool shared)
{
    Cx c;
    c.op = op;
    c.key = key;
    c.counter = counter;
    c.label = access;
    c.shared = shared;
    return c;
}

// The discriminator in its declared width, through the int field _d.
void discriminator(CodeWriter& w, const UnionInfo* u, Op op, int* counter)
{
    // Typedefs are resolved first so that the width comes from the underlying enum or base type.
    // For any other kind nothing is emitted.
    TypeRef t = GenerationContext::resolveTypedef(u->discriminator);
    std::string p;
    int size = 4;
    if (t.kind == KindEnum) {
        size = enumSize(t);
        p = enumWire(size);
    } else if (t.kind == KindBaseType) {
        size = baseSize(t);
        p = csharpTypeName(t);
    } else {
        return;
    }
    if (op == Op::Size) {
        w.line("offset += Serializer.get_untype_size(" + std::to_string(size) + ", offset);");
        return;
    }
    if (op == Op::Ser) {
        // C# has no cast from int to bool, so a bool discriminator is written as a comparison with
        // 0.
        const std::string v = p == "bool" ? "sample._d != 0" : "(" + p + ")sample._d";
        w.line("if (!cdr.put_" + p + "_value(" + v + "))");
        fail(w, "serialize sample._d failed.", -2);
        return;
    }
    // Made only to carry the counter into fresh; its other fields are not used.
    Cx c;
    c.counter = counter;
    const std::string v = fresh(c, "tmp_d");
    open(w, "");
    w.line(p + " " + v + (p == "bool" ? " = false;" : " = 0;"));
    w.line("if (!cdr.get_" + p + "_value(ref " + v + "))");
    fail(w, "deserialize sample._d failed.", -2);
    // The reverse of the writer's conversion: a bool becomes 1 or 0, and other types are cast to
    // the type the union's discriminator has in C#.
    w.line(p == "bool" ? "sample._d = " + v + " ? 1 : 0;" : "sample._d = (" + csharpDiscriminatorType(u) + ")" + v + ";");
    close(w);
}

// ---------------------------------------------------------------- bit fields

std::vector<const MemberInfo*> wireOrder(const StructInfo* s) { return cMemberOrder(s); }

// Unlike enumWire, 4 bytes map to uint, because the packed bits are masked and shifted as unsigned
// values.
const char* unitType(int bytes) { return bytes == 1 ? "byte" : (bytes == 2 ? "ushort" : "uint"); }

// Packs the bit fields of a struct into whole integers and unpacks them again. The writer, reader
// and size loop over the same units in the same order, which is what keeps them aligned with each
// other.
void bitFields(CodeWriter& w, const StructInfo* s, Op op, int* counter)
{
    auto chars = bitFieldRuns(wireOrder(s), true), longs = bitFieldRuns(wireOrder(s), false);
    Cx c;
    c.counter = counter;
    for (const BitFieldUnit& u : bitFieldUnits(chars, longs)) {
        const std::string ty = unitType(u.bytes);
        if (op == Op::Size) {
            w.line("offset += Serializer.get_untype_size(" + std::to_string(u.bytes) + ", offset);");
            continue;
        }
        const std::string v = fresh(c, "bits");
        open(w, "");
        w.line(ty + " " + v + " = 0;");
        // The first field of a run takes the lowest bits, and each later one starts where the
        // previous ended. Both directions add up the widths in the same order.
        int shift = 0;
        if (op == Op::Ser) {
            for (const MemberInfo* f : u.run->fields) {
                // The mask stops high or sign bits from spilling into the neighbour. With widths 3
                // and 5 and values 5 and 9, the unit is 5 | (9 << 3) = 77. The outer cast is
                // needed because C# does not accept a uint on the right of |= for a byte or
                // ushort.
                w.line(v + " |= (" + ty + ")(((uint)sample." + f->name + " & " + bitFieldMask(f->bitWidth) + ") << " +
                       std::to_string(shift) + ");");
                shift += f->bitWidth;
            }
            w.line("if (!cdr.put_" + ty + "_value(" + v + "))");
            fail(w, "serialize " + v + " failed.", -2);
        } else {
            w.line("if (!cdr.get_" + ty + "_value(ref " + v + "))");
            fail(w, "deserialize " + v + " failed.", -2);
            for (const MemberInfo* f : u.run->fields) {
                // Shifts first and masks after: from 77, the low 3 bits give 5, and 77 >> 3 leaves
                // 9 for the second field. The typedef is resolved so that the cast names the real
                // C# type.
                w.line("sample." + f->name + " = (" + csharpReferenceName(GenerationContext::resolveTypedef(f->type)) +
                       ")(((uint)" + v + " >> " + std::to_string(shift) + ") & " + bitFieldMask(f->bitWidth) + ");");
                shift += f->bitWidth;
            }
        }
        close(w);
    }
}

// ---------------------------------------------------------------- parameter
// lists

void parameterLocals(CodeWriter& w)
{
    // Declared once for the method and reused by each parameter, so this must be emitted before
    // the first call of parameter.
    w.line("bool useExtend = false;");
    w.line("uint beforeLen = 0, afterLen = 0;");
    w.line("int lenAddr = -1;");
}

template <typename Body> void parameter(CodeWriter& w, bool longHeader, std::int64_t id, Body body)
{
    w.line(std::string("useExtend = ") + (longHeader ? "true;" : "false;"));
    // Returns where the length belongs, or a negative value on failure. The length is not known
    // yet, because the body has not been written.
    w.line("lenAddr = ParameterHeaderSerialize(cdr, useExtend, true, " + std::to_string(id) + ");");
    w.line("if (lenAddr < 0)");
    fail(w, "serialize parameter header failed.", -2);
    // Space left is measured before and after the body, so the difference is the body's length:
    // 100 left before and 92 after gives 8.
    w.line("beforeLen = CDRSerializerGetBufferSpace(cdr);");
    body();
    w.line("afterLen = CDRSerializerGetBufferSpace(cdr);");
    // Goes back to fill in the length. Its width has to follow the header kind chosen above, 4
    // bytes for the long form and 2 for the short one.
    w.line("if (!ParameterLenSerialize(cdr, lenAddr, beforeLen - afterLen, "
           "useExtend ? 4 : 2))");
    fail(w, "serialize parameter length failed.", -2);
    w.line("");
}

// Ends a parameter list. The loop from parameterLoop stops at this id, so a mutable type must
// write it exactly once, after the base's and its own parameters.
void listEnd(CodeWriter& w)
{
    w.line("if (ParameterHeaderSerialize(cdr, false, true, PID_LIST_END) < 0)");
    fail(w, "serialize parameter list end failed.", -2);
}

// A parameter measured from its own start: header after 2-alignment, body,
// body padded to 4 as the writer pads it.
template <typename Body> void parameterSize(CodeWriter& w, bool longHeader, Body body)
{
    // The call counts padding plus the 2 bytes themselves, so taking 2 off leaves only the
    // padding.
    w.line("offset += Serializer.get_untype_size(2, offset) - 2;");
    // The long header takes 12 bytes and the short one 4, so the flag must be the same one the
    // writer passes to parameter.
    w.line(std::string("offset += ") + (longHeader ? "12;" : "4;"));
    w.line("tmpAlignment = offset;");
    // Alignment inside a parameter counts from the start of its body, so the position is put aside
    // in tmpAlignment, which the calling method must have declared, and the body is measured from
    // 0.
    w.line("offset = 0;");
    body();
    // Rounds the body up to a multiple of 4: a body of 5 gets (4 - 1) & 3 = 3 more, while for 8
    // the outer mask turns 4 into 0.
    w.line("offset = tmpAlignment + offset + ((4 - (offset & 3)) & 3);");
}

// Padding to 2, then the 4 bytes of the short header that listEnd writes; it has no body.
void listEndSize(CodeWriter& w) { w.line("offset += Serializer.get_untype_size(2, offset) - 2 + 4;"); }

// Members matched by id in any order; unknown ones skipped unless they must be
// understood.
template <typename Cases> void parameterLoop(CodeWriter& w, Cases cases)
{
    w.line("int memberId = 0;");
    w.line("int length = 0;");
    w.line("bool mustUnderstand = false;");
    w.line("uint readLen = 0;");
    w.line("int[] tmp = cdr.header_scratch();");
    open(w, "while (memberId != PID_LIST_END)");
    w.line("if (parameter_header_deserialize(cdr, tmp) < 0)");
    fail(w, "deserialize parameter header failed.", -2);
    // The header goes into locals before the switch, because a nested mutable type takes its
    // scratch array from the same cdr and may overwrite these entries.
    w.line("memberId = tmp[0];");
    w.line("length = tmp[1];");
    w.line("mustUnderstand = tmp[3] == 1;");
    // Taken right after the header, so it marks where the parameter's body begins.
    w.line("readLen = CDRDeserializerGetBufferLength(cdr);");
    w.line("switch (memberId)");
    w.line("{");
    cases();
    w.line("case PID_LIST_END:");
    w.line("    break;");
    // An unknown id that need not be understood just leaves the switch, and the step after it
    // moves past the body.
    w.line("default:");
    open(w, "");
    w.line("if (mustUnderstand)");
    fail(w, "do not understand must understad member", -3);
    w.line("break;");
    close(w);
    w.line("}");
    // Moves to the end of the parameter from its start mark and stated length, however much of the
    // body the case consumed. The list end has no body and is left alone.
    w.line("if (memberId != PID_LIST_END && !CDRDeserializerAheadLength(cdr, "
           "readLen, (uint)length))");
    open(w, "");
    w.line("Console.WriteLine(\"move to next header failed({0}, {1}).\", "
           "readLen, length);");
    w.line("return -4;");
    close(w);
    close(w);
}

// The body gets its own block, and the break leaves only the switch, so the loop goes on to the
// next header.
template <typename Body> void parameterCase(CodeWriter& w, std::int64_t id, Body body)
{
    w.line("case " + std::to_string(id) + ":");
    open(w, "");
    body();
    w.line("break;");
    close(w);
}

// A case that is also the default gets its labels and default stacked on one block.
void labels(CodeWriter& w, const UnionInfo* u, const UnionCaseInfo& c)
{
    for (auto l : c.labels)
        w.line("case " + csharpCaseLabel(u, l) + ":");
    if (c.isDefault)
        w.line("default:");
}

// Opens the method and raises the indentation by hand; tail must follow to close it. An empty cast
// means the parameter is already usable as it is.
void head(CodeWriter& w, const std::string& signature, const std::string& cast)
{
    w.line(signature);
    w.line("{");
    ++w.level;
    if (!cast.empty())
        w.line(cast);
}

void tail(CodeWriter& w, const std::string& result)
{
    w.line(result);
    close(w);
    w.line("");
}

// The methods take object, so a sample of an unrelated class throws here before any bytes move. A
// derived sample passes, which lets a derived type hand its own sample to the base's type support.
std::string castLine(const std::string& n) { return n + " sample = (" + n + ")_sample;"; }

// Callers must have checked that the struct has a base.
std::string baseTs(const StructInfo* s) { return csharpReferenceName(KindStruct, s->base) + "TypeSupport.get_instance()"; }

// The members of the member-by-member form, each followed by an empty line:
// all but bit fields (written before them) or, for keys, the key members.
void memberByMember(CodeWriter& w, const StructInfo* s, Op op, bool key, int* counter)
{
    for (const MemberInfo* m : wireOrder(s)) {
        // In the key form the bit width is not looked at, so a bit field that is a key goes out as
        // a whole value of its type.
        if (key ? !m->key : m->bitWidth > 0)
            continue;
        // Size methods print no messages, so they need no label.
        const std::string label = op == Op::Size ? std::string() : "sample." + m->name;
        // Key members are written without a presence word, even when the member is shared.
        codec(w, m->type, "sample." + m->name, m->dimensions, member(op, key, counter, label, m->shared && !key));
        w.line("");
    }
}

}  // namespace

// ---------------------------------------------------------------- structs

void CSharpTypeSupportGenerator::emitStructSerialize(const StructInfo* s)
{
    CodeWriter& w = m_writer;
    // Each generated method has its own scope, so numbering starts afresh and the output does not
    // depend on what was emitted before.
    m_counter = 0;
    head(w, "public int serialize(object _sample ,Serializer cdr)", castLine(s->name));
    if (s->extensibility == ExtMutable) {
        // The members are written by a helper that stops short of the list end. That split lets a
        // derived mutable type put the base's parameters and its own in one list.
        w.line("if (" + s->name + "SerializeIgnoreListEnd(sample, cdr) < 0)");
        fail(w, "serialize sample ignore list end failed.", -1);
        listEnd(w);
    } else {
        // The order is base, bit fields, then the other members. The reader and the size method
        // follow the same order, and without ids on the wire nothing would reveal a mismatch.
        if (s->base) {
            w.line("if (" + baseTs(s) + ".serialize(sample, cdr) < 0)");
            fail(w, "serialize parent failed.", -1);
            w.line("");
        }
        bitFields(w, s, Op::Ser, &m_counter);
        memberByMember(w, s, Op::Ser, false, &m_counter);
    }
    tail(w, "return 0;");
}

void CSharpTypeSupportGenerator::emitStructSerializeKey(const StructInfo* s)
{
    CodeWriter& w = m_writer;
    m_counter = 0;
    head(w, "public int serialize_key(object _sample, Serializer cdr)", castLine(s->name));
    if (!s->hasKey) {
        // Without key members the whole sample is the key, as in C.
        tail(w, "return serialize(sample, cdr) < 0 ? -1 : 0;");
        return;
    }
    if (s->extensibility == ExtMutable) {
        w.line("if (" + s->name + "SerializeKeyIgnoreListEnd(sample, cdr) < 0)");
        fail(w, "serialize sample ignore list end failed.", -1);
        listEnd(w);
    } else {
        // A base without key members adds nothing to the key. The reader and the key size apply
        // the same test.
        if (s->base && s->base->hasKey) {
            w.line("if (" + baseTs(s) + ".serialize_key(sample, cdr) < 0)");
            fail(w, "SerializeKey parent failed.", -1);
            w.line("");
        }
        memberByMember(w, s, Op::Ser, true, &m_counter);
    }
    tail(w, "return 0;");
}

void CSharpTypeSupportGenerator::emitStructDeserialize(const StructInfo* s)
{
    CodeWriter& w = m_writer;
    m_counter = 0;
    head(w, "public int deserialize(object _sample, Deserializer cdr)", castLine(s->name));
    if (s->extensibility == ExtMutable) {
        if (s->base) {
            // With a mutable base, both types share one list and the base reads it through to its
            // end. The state is therefore saved first and restored after, so that the loop below
            // can go over the same list for this type's own ids.
            w.line("CDRDeserializer.push_state(cdr);");
            w.line("if (" + baseTs(s) + ".deserialize(sample, cdr) < 0)");
            fail(w, "deserialize parent failed.", -2);
            w.line("CDRDeserializer.pop_state(cdr);");
            w.line("");
        }
        parameterLoop(w, [&] {
            for (const MemberInfo* m : wireOrder(s))
                parameterCase(w, m->id, [&] {
                    codec(w, m->type, "sample." + m->name, m->dimensions,
                          member(Op::De, false, &m_counter, "sample." + m->name, m->shared));
                });
        });
    } else {
        if (s->base) {
            w.line("if (" + baseTs(s) + ".deserialize(sample, cdr) < 0)");
            fail(w, "deserialize parent failed.", -2);
            w.line("");
        }
        // Bit fields come before the other members, wherever they were declared, because the
        // writer puts them there.
        bitFields(w, s, Op::De, &m_counter);
        memberByMember(w, s, Op::De, false, &m_counter);
    }
    tail(w, "return 0;");
}

void CSharpTypeSupportGenerator::emitStructDeserializeKey(const StructInfo* s)
{
    CodeWriter& w = m_writer;
    m_counter = 0;
    head(w, "public int deserialize_key(object _sample, Deserializer cdr)", castLine(s->name));
    if (!s->hasKey) {
        // Mirrors serialize_key: with no key members the stream holds a whole sample.
        tail(w, "return deserialize(sample, cdr) < 0 ? -1 : 0;");
        return;
    }
    if (s->extensibility == ExtMutable) {
        if (s->base && s->base->hasKey) {
            w.line("CDRDeserializer.push_state(cdr);");
            w.line("if (" + baseTs(s) + ".deserialize_key(sample, cdr) < 0)");
            fail(w, "deserialize parent failed.", -2);
            w.line("CDRDeserializer.pop_state(cdr);");
            w.line("");
        }
        parameterLoop(w, [&] {
            for (const MemberInfo* m : wireOrder(s))
                if (m->key)
                    parameterCase(w, m->id, [&] {
                        codec(w, m->type, "sample." + m->name, m->dimensions,
                              member(Op::De, true, &m_counter, "sample." + m->name, false));
                    });
        });
    } else {
        if (s->base && s->base->hasKey) {
            w.line("if (" + baseTs(s) + ".deserialize_key(sample, cdr) < 0)");
            fail(w, "deserialize parent key failed.", -2);
            w.line("");
        }
        memberByMember(w, s, Op::De, true, &m_counter);
    }
    tail(w, "return 0;");
}

void CSharpTypeSupportGenerator::emitStructSampleSize(const StructInfo* s)
{
    CodeWriter& w = m_writer;
    m_counter = 0;
    head(w, "public uint get_serialized_sample_size(object _sample,uint offset)", castLine(s->name));
    // Kept so the method can return its growth. Entering at 6 with a single 4-byte member, offset
    // moves to 8 for alignment and then to 12, and the result is 6.
    w.line("uint initialAlignment = offset;");
    if (s->extensibility == ExtMutable) {
        w.line("offset += " + s->name + "GetSerializedSampleSizeIgnoreListEnd(sample, offset);");
        listEndSize(w);
    } else {
        if (s->base) {
            w.line("offset += " + baseTs(s) + ".get_serialized_sample_size(sample,offset);");
            w.line("");
        }
        bitFields(w, s, Op::Size, &m_counter);
        memberByMember(w, s, Op::Size, false, &m_counter);
    }
    tail(w, "return offset - initialAlignment;");
}

void CSharpTypeSupportGenerator::emitStructKeySize(const StructInfo* s)
{
    CodeWriter& w = m_writer;
    m_counter = 0;
    head(w, "public uint get_serialized_key_size(object _sample,uint offset)", castLine(s->name));
    if (!s->hasKey) {
        // Must stay paired with the fallback in serialize_key, so the size describes the bytes
        // actually written.
        tail(w, "return get_serialized_sample_size(sample, offset);");
        return;
    }
    w.line("uint initialAlignment = offset;");
    if (s->extensibility == ExtMutable) {
        w.line("offset += " + s->name + "GetSerializedKeySizeIgnoreListEnd(sample, offset);");
        listEndSize(w);
    } else {
        if (s->base && s->base->hasKey) {
            w.line("offset += " + baseTs(s) + ".get_serialized_key_size(sample ,offset);");
            w.line("");
        }
        memberByMember(w, s, Op::Size, true, &m_counter);
    }
    tail(w, "return offset - initialAlignment;");
}

// Emits the helpers the mutable forms call: a writer and a size method for the sample, and the
// same pair for the key when there is one. Each leaves out the list end, which the public methods
// add.
void CSharpTypeSupportGenerator::emitStructIgnoreListEnd(const StructInfo* s)
{
    if (s->extensibility != ExtMutable)
        return;
    CodeWriter& w = m_writer;
    const std::string& n = s->name;
    const bool mutableBase = s->base && s->base->extensibility == ExtMutable;
    const std::string basePlain = s->base ? s->base->name : std::string();
    // The key pass is skipped without key members, because the public key methods then go through
    // the sample methods and never call a key helper.
    for (bool key : {false, true}) {
        if (key && !s->hasKey)
            continue;
        const bool withBase = s->base && (!key || s->base->hasKey);
        const std::string kw = key ? "Key" : "";
        m_counter = 0;
        head(w, "public int " + n + "Serialize" + kw + "IgnoreListEnd(" + n + " sample, Serializer cdr)", "");
        if (withBase) {
            // A mutable base is called through its own helper, since its public serialize would
            // end the list before this type's parameters. A base of another kind has no such
            // helper and is written by its public method.
            if (mutableBase)
                w.line("if (" + baseTs(s) + "." + basePlain + "Serialize" + kw + "IgnoreListEnd(sample, cdr) < 0)");
            else
                w.line("if (" + baseTs(s) + (key ? ".serialize_key" : ".serialize") + "(sample, cdr) < 0)");
            fail(w, key ? "SerializeKey parent failed." : "serialize parent failed.", -1);
            w.line("");
        }
        parameterLocals(w);
        for (const MemberInfo* mp : wireOrder(s)) {
            const MemberInfo& m = *mp;
            if (key && !m.key)
                continue;
            // The id and header form come from the member itself; parameterSize below reads the
            // same flag, so both count the same header.
            parameter(w, m.longParameterHeader, m.id, [&] {
                codec(w, m.type, "sample." + m.name, m.dimensions,
                      member(Op::Ser, key, &m_counter, "sample." + m.name, m.shared && !key));
            });
        }
        tail(w, "return 0;");
        m_counter = 0;
        const std::string fn = key ? "GetSerializedKeySize" : "GetSerializedSampleSize";
        head(w, "public uint " + n + fn + "IgnoreListEnd(" + n + " sample, uint offset)", "");
        w.line("uint initialAlignment = offset;");
        // Used by parameterSize to hold the position while a body is measured from 0.
        w.line("uint tmpAlignment = 0;");
        if (withBase) {
            if (mutableBase)
                w.line("offset += " + baseTs(s) + "." + basePlain + fn + "IgnoreListEnd(sample, offset);");
            else
                w.line("offset += " + baseTs(s) + (key ? ".get_serialized_key_size" : ".get_serialized_sample_size") +
                       "(sample, offset);");
        }
        for (const MemberInfo* mp : wireOrder(s)) {
            const MemberInfo& m = *mp;
            if (key && !m.key)
                continue;
            parameterSize(w, m.longParameterHeader, [&] {
                codec(w, m.type, "sample." + m.name, m.dimensions,
                      member(Op::Size, key, &m_counter, "", m.shared && !key));
            });
        }
        tail(w, "return offset - initialAlignment;");
    }
}

// ---------------------------------------------------------------- unions

namespace {

// Emits a switch on the discriminator with one block for each case. The case's index is passed on
// because mutable unions derive parameter ids from it. A discriminator that matches no label
// selects no member.
template <typename Body> void unionSwitch(CodeWriter& w, const UnionInfo* u, Body body)
{
    w.line("switch (sample._d)");
    w.line("{");
    for (std::size_t i = 0; i < u->cases.size(); ++i) {
        labels(w, u, u->cases[i]);
        open(w, "");
        body(i, u->cases[i]);
        w.line("break;");
        close(w);
        w.line("");
    }
    w.line("}");
}

}  // namespace

void CSharpTypeSupportGenerator::emitUnionSerialize(const UnionInfo* u)
{
    CodeWriter& w = m_writer;
    m_counter = 0;
    head(w, "public int serialize(object _sample ,Serializer cdr)", castLine(u->name));
    const bool mut = u->extensibility == ExtMutable;
    // Shared by both forms: plain unions call it directly in the switch, mutable ones wrap it in a
    // parameter. Union members are written without presence words.
    auto body = [&](std::size_t, const UnionCaseInfo& uc) {
        codec(w, uc.memberType, "sample." + uc.memberName, uc.memberDimensions,
              member(Op::Ser, false, &m_counter, "sample." + uc.memberName, false));
    };
    if (mut) {
        parameterLocals(w);
        // The discriminator is parameter 0 and the case at index i is parameter i + 1, so the
        // third case has id 3. Reordering the cases would change the ids on the wire.
        parameter(w, false, 0, [&] { discriminator(w, u, Op::Ser, &m_counter); });
        unionSwitch(w, u, [&](std::size_t i, const UnionCaseInfo& uc) {
            parameter(w, uc.longParameterHeader, static_cast<std::int64_t>(i + 1), [&] { body(i, uc); });
        });
        w.line("");
        listEnd(w);
    } else {
        discriminator(w, u, Op::Ser, &m_counter);
        w.line("");
        unionSwitch(w, u, body);
    }
    tail(w, "return 0;");
}

// The sample goes on uncast, as serialize does the cast itself.
void CSharpTypeSupportGenerator::emitUnionSerializeKey(const UnionInfo*)
{
    CodeWriter& w = m_writer;
    head(w, "public int serialize_key( object sample,Serializer cdr)", "");
    tail(w, "return serialize(sample, cdr);");
}

void CSharpTypeSupportGenerator::emitUnionDeserialize(const UnionInfo* u)
{
    CodeWriter& w = m_writer;
    m_counter = 0;
    head(w, "public int deserialize(object _sample,Deserializer cdr)",
         u->name + " sample  = (" + u->name + ")_sample;");
    auto body = [&](std::size_t, const UnionCaseInfo& uc) {
        codec(w, uc.memberType, "sample." + uc.memberName, uc.memberDimensions,
              member(Op::De, false, &m_counter, "sample." + uc.memberName, false));
    };
    if (u->extensibility == ExtMutable) {
        parameterLoop(w, [&] {
            // The ids repeat the writer's numbering. The member is chosen by parameter id here,
            // not by the value of _d.
            parameterCase(w, 0, [&] { discriminator(w, u, Op::De, &m_counter); });
            for (std::size_t i = 0; i < u->cases.size(); ++i)
                parameterCase(w, static_cast<std::int64_t>(i + 1), [&] { body(i, u->cases[i]); });
        });
    } else {
        // Must be read before the switch, which runs on the sample._d just filled.
        discriminator(w, u, Op::De, &m_counter);
        w.line("");
        unionSwitch(w, u, body);
    }
    tail(w, "return 0;");
}

void CSharpTypeSupportGenerator::emitUnionDeserializeKey(const UnionInfo*)
{
    CodeWriter& w = m_writer;
    head(w, "public int deserialize_key(object _sample, Deserializer cdr)", "");
    // A union's key is the whole union, as in C.
    tail(w, "return deserialize(_sample, cdr) < 0 ? -1 : 0;");
}

void CSharpTypeSupportGenerator::emitUnionSampleSize(const UnionInfo* u)
{
    CodeWriter& w = m_writer;
    m_counter = 0;
    head(w, "public uint get_serialized_sample_size(object _sample, uint offset)", castLine(u->name));
    w.line("uint initialAlignment = offset;");
    auto body = [&](std::size_t, const UnionCaseInfo& uc) {
        codec(w, uc.memberType, "sample." + uc.memberName, uc.memberDimensions,
              member(Op::Size, false, &m_counter, "", false));
    };
    if (u->extensibility == ExtMutable) {
        w.line("uint tmpAlignment = 0;");
        w.line("");
        // Uses the short header, as the writer does for the discriminator.
        parameterSize(w, false, [&] { discriminator(w, u, Op::Size, &m_counter); });
        w.line("");
        // Only the selected member is measured, so _d must be set in the sample before its size is
        // asked for.
        unionSwitch(w, u, [&](std::size_t i, const UnionCaseInfo& uc) {
            parameterSize(w, uc.longParameterHeader, [&] { body(i, uc); });
        });
        w.line("");
        listEndSize(w);
    } else {
        discriminator(w, u, Op::Size, &m_counter);
        w.line("");
        unionSwitch(w, u, body);
    }
    tail(w, "return offset - initialAlignment;");
}

// Follows serialize_key, which writes the whole union, so the key size is the sample size.
void CSharpTypeSupportGenerator::emitUnionKeySize(const UnionInfo*)
{
    CodeWriter& w = m_writer;
    head(w, "public uint get_serialized_key_size(object sample, uint offset)", "");
    tail(w, "return get_serialized_sample_size(sample, offset);");
}
