// The CDR statements of generated Java: one value written, read or sized the
// way the generated C of the same IDL does it, byte for byte. Every length
// from the wire is checked against its bound and the bytes left before a
// sequence or string is made; loop and local names are fresh per method, so
// nested arrays and sequences never share them.
#include "JavaTypeSupportCodec.h"

#include "CodeGenerator.h"
#include "GenerationContext.h"
#include "JavaNames.h"
#include "Nesting.h"

namespace jcodec {

namespace {

std::string fresh(Emit& e, const char* what) { return std::string(what) + std::to_string(++e.counter); }

const char* primitiveOf(const BaseTypeInfo* b)
{
    switch (b->size) {
    case 1: return b->code == 12 ? "boolean" : "byte";
    case 2: return "short";
    case 4: return b->code == 9 ? "float" : "int";
    case 8: return (b->code == 7 || b->code == 8) ? "long" : "double";
    default: return "";
    }
}

std::string unsignedMask(int size)
{
    return size == 1 ? "0xFFL" : (size == 2 ? "0xFFFFL" : (size == 4 ? "0xFFFFFFFFL" : "-1L"));
}

TypeRef structOf(TypeRef r)
{
    if (r.kind == KindFwdStruct && recordAs<FwdStructInfo>(r)->resolved)
        return TypeRef{KindStruct, recordAs<FwdStructInfo>(r)->resolved};
    return r;
}

// The statements of `body` one nesting level deeper: refused with `message`
// and `code` past the limit; a size only stops counting there.
template <typename Body>
void deeper(Emit& e, const std::string& message, int code, Body body)
{
    CodeWriter& w = e.w;
    if (e.mode == Mode::Size) {
        open(w, std::string("if (") + kNesting + ".enter())");
    } else {
        w.line(std::string("if (!") + kNesting + ".enter())");
        fail(w, message, code);
    }
    inLevel(w, body);
    if (e.mode == Mode::Size)
        close(w);
}

std::string caseLabel(std::int64_t l)
{
    if (l >= INT32_MIN && l <= INT32_MAX)
        return "case " + std::to_string(l) + ":";
    return "case (int) " + std::to_string(l) + "L:";
}

}  // namespace

bool wideDiscriminator(const UnionInfo* u)
{
    const TypeRef r = GenerationContext::resolveTypedef(u->discriminator);
    return r.kind == KindBaseType && recordAs<BaseTypeInfo>(r)->size == 8;
}

std::string unionSwitch(const UnionInfo* u)
{
    if (GenerationContext::resolveTypedef(u->discriminator).kind == KindEnum)
        return "switch (sample._e.ordinal())";
    return wideDiscriminator(u) ? "switch (caseOf(sample._d))" : "switch (sample._d)";
}

void unionCaseLabels(CodeWriter& w, const UnionInfo* u, std::size_t index)
{
    const UnionCaseInfo& c = u->cases[index];
    if (wideDiscriminator(u)) {
        if (!c.labels.empty())
            w.line("case " + std::to_string(index) + ":");
    } else {
        for (auto l : c.labels)
            w.line(caseLabel(l));
    }
    if (c.isDefault)
        w.line("default:");
}

void caseOfMethod(CodeWriter& w, const UnionInfo* u)
{
    if (!wideDiscriminator(u))
        return;
    open(w, "static int caseOf(long d)");
    for (std::size_t i = 0; i < u->cases.size(); ++i)
        for (auto l : u->cases[i].labels)
            w.line("if (d == " + std::to_string(l) + "L) return " + std::to_string(i) + ";");
    w.line("return -1;");
    close(w);
    w.line("");
}

void fail(CodeWriter& w, const std::string& message, int code)
{
    w.line("{");
    ++w.level;
    w.line("System.out.println(\"" + message + "\");").line("return " + std::to_string(code) + ";");
    w.dedent();
    w.line("}");
}

const char* const kNesting = "com.qndds.infrastructure.Nesting";

void inLevel(CodeWriter& w, const std::function<void()>& body)
{
    open(w, "try");
    body();
    w.dedent();
    w.line("} finally {");
    w.line(std::string("    ") + kNesting + ".leave();");
    w.line("}");
}

void open(CodeWriter& w, const std::string& head)
{
    w.line(head.empty() ? "{" : head + " {");
    ++w.level;
}

void close(CodeWriter& w)
{
    w.dedent();
    w.line("}");
}

std::string typeSupportOf(const TypeRef& t) { return javaReferenceName(structOf(t)) + "TypeSupport"; }

std::vector<std::int64_t> flatten(TypeRef& t, const std::vector<std::int64_t>& dims)
{
    std::vector<std::int64_t> all = dims;
    TypeRef element = t;
    for (TypeRef cur = t; cur.kind == KindTypedef && cur.record;) {
        auto* td = recordAs<TypedefInfo>(cur);
        if (!td->dimensions.empty()) {
            all.insert(all.end(), td->dimensions.begin(), td->dimensions.end());
            element = td->target;
        }
        cur = td->target;
    }
    t = element;
    return all;
}

int wireSize(const TypeRef& resolved)
{
    if (resolved.kind == KindBaseType)
        return recordAs<BaseTypeInfo>(resolved)->size;
    if (resolved.kind == KindEnum)
        return recordAs<EnumInfo>(resolved)->size;
    return 0;
}

static int minimumWireSize(const TypeRef& r)
{
    if (r.kind == KindBaseType || r.kind == KindEnum)
        return wireSize(r);
    if (r.kind == KindString || r.kind == KindSequence)
        return 4;
    return 0;
}

std::string Slot::assign(const std::string& value) const
{
    return seq.empty() ? get + " = " + value + ";" : seq + ".set_at(" + index + ", " + value + ");";
}

void value(Emit& e, const TypeRef& declared, const Slot& a, bool shared)
{
    CodeWriter& w = e.w;
    const TypeRef r = structOf(GenerationContext::resolveTypedef(declared));
    const std::string what = e.mode == Mode::Write ? "serialize " : "deserialize ";
    const std::string failMsg = what + a.get + " failed.";
    switch (r.kind) {
    case KindBaseType: {
        const auto* b = recordAs<BaseTypeInfo>(r);
        const std::string p = primitiveOf(b);
        if (p.empty())
            return;
        if (e.mode == Mode::Write) {
            w.line("if (!CDRSerializer.put_" + p + "(cdr, " + a.get + "))");
            fail(w, failMsg, -2);
        } else if (e.mode == Mode::Read) {
            w.line(a.assign("CDRDeserializer.get_" + p + "(cdr)"));
        } else {
            w.line("offset += CDRSerializer.get_untype_size(" + std::to_string(b->size) + ", offset);");
        }
        return;
    }
    case KindEnum: {
        const int size = wireSize(r);
        const std::string s = std::to_string(size);
        if (e.mode == Mode::Write) {
            w.line("if (!CDRSerializer.put_sized(cdr, " + a.get + ".ordinal(), " + s + "))");
            fail(w, failMsg, -2);
        } else if (e.mode == Mode::Read) {
            const std::string v = fresh(e, "value");
            const std::string cls = javaReferenceName(r);
            const std::string own = javaReferenceName(declared);
            w.line("int " + v + " = (int) (CDRDeserializer.get_sized(cdr, " + s + ") & " + unsignedMask(size) + ");");
            // A field may hold one of the shared constants: it gets an instance of its own first.
            if (a.seq.empty())
                w.line("if (" + a.get + " == null || " + a.get + " == " + cls + ".valueOf(" + a.get + ".ordinal())) " +
                       a.get + " = new " + own + "();");
            w.line(a.get + ".ordinal(" + v + ");");
        } else {
            w.line("offset += CDRSerializer.get_untype_size(" + s + ", offset);");
        }
        return;
    }
    case KindString: {
        const std::int64_t bound = recordAs<StringInfo>(r)->bound;
        const std::string b = std::to_string(bound > 0 ? bound : 0);
        if (e.mode == Mode::Write) {
            w.line("if (!CDRSerializer.put_string(cdr, " + a.get + ", " + b + "))");
            fail(w, failMsg, -2);
        } else if (e.mode == Mode::Read) {
            const std::string v = fresh(e, "text");
            w.line("String " + v + " = CDRDeserializer.get_string(cdr, " + b + ");");
            w.line("if (CDRDeserializer.failed(cdr))");
            fail(w, "deserialize member " + a.get + " failed.", -3);
            // A length of 0 is no string: null in a member, as NULL in C;
            // a sequence holds the empty string there, as C's sequences do.
            w.line(a.assign(a.seq.empty() ? v : v + " != null ? " + v + " : \"\""));
        } else {
            w.line("offset += CDRSerializer.get_string_size(" + a.get + ", offset);");
        }
        return;
    }
    case KindStruct:
    case KindUnion: {
        const std::string ts = typeSupportOf(r) + ".get_instance()";
        const std::string wr = e.key ? "serialize_keyI" : "serializeI";
        const std::string rd = e.key ? "deserialize_keyI" : "deserializeI";
        const std::string sz = e.key ? "get_key_sizeI" : "get_sizeI";
        if (!shared) {
            if (e.mode == Mode::Write) {
                w.line("if (" + ts + "." + wr + "(" + a.get + ", cdr) < 0)");
                fail(w, failMsg, -2);
            } else if (e.mode == Mode::Read) {
                w.line("if (" + ts + "." + rd + "(" + a.get + ", cdr) < 0)");
                fail(w, failMsg, -2);
            } else {
                w.line("offset += " + ts + "." + sz + "(" + a.get + ", cdr, offset);");
            }
            return;
        }
        // Presence as 1 or 0, then the struct when there is one, a level deeper.
        const std::string tooDeep = what + a.get + " nested too deep.";
        if (e.mode == Mode::Write) {
            w.line("if (!CDRSerializer.put_int(cdr, " + a.get + " != null ? 1 : 0))");
            fail(w, failMsg, -2);
            open(w, "if (" + a.get + " != null)");
            deeper(e, tooDeep, -2, [&] {
                w.line("if (" + ts + "." + wr + "(" + a.get + ", cdr) < 0)");
                fail(w, failMsg, -2);
            });
            close(w);
        } else if (e.mode == Mode::Read) {
            const std::string p = fresh(e, "present");
            w.line("int " + p + " = CDRDeserializer.get_int(cdr);");
            w.line("if (CDRDeserializer.failed(cdr))");
            fail(w, failMsg, -2);
            // Any word but 0 is present: a writer may put the pointer's own bytes there.
            open(w, "if (" + p + " != 0)");
            deeper(e, tooDeep, -2, [&] {
                w.line("if (" + a.get + " == null) " + a.get + " = new " + javaReferenceName(r) + "();");
                w.line("if (" + ts + "." + rd + "(" + a.get + ", cdr) < 0)");
                fail(w, failMsg, -2);
            });
            close(w);
            w.line("else");
            w.line("    " + a.get + " = null;");
        } else {
            w.line("offset += CDRSerializer.get_untype_size(4, offset);");
            open(w, "if (" + a.get + " != null)");
            deeper(e, "", 0, [&] { w.line("offset += " + ts + "." + sz + "(" + a.get + ", cdr, offset);"); });
            close(w);
        }
        return;
    }
    case KindSequence: {
        const auto* q = recordAs<SequenceInfo>(r);
        const std::string bound = std::to_string(q->bound > 0 ? q->bound : 0);
        const TypeRef el = q->element;
        const TypeRef er = structOf(GenerationContext::resolveTypedef(el));
        const std::string i = fresh(e, "i");
        auto loop = [&](const std::string& count) {
            open(w, "for (int " + i + " = 0; " + i + " < " + count + "; ++" + i + ")");
            value(e, el, Slot{a.get + ".get_at(" + i + ")", a.get, i}, false);
            close(w);
        };
        // Elements that can hold their own type are one level deeper.
        auto elements = [&](const std::string& count) {
            if (nesting::recursiveElements(q))
                deeper(e, what + a.get + " nested too deep.", -2, [&] { loop(count); });
            else
                loop(count);
        };
        // Sequences of primitives move in one call: no handle look-up per element.
        std::string kind;
        if (er.kind == KindBaseType) {
            const std::string p = primitiveOf(recordAs<BaseTypeInfo>(er));
            kind = p == "boolean" ? "z" : (p.empty() ? "" : p.substr(0, 1));
        }
        auto bulk = [&](const std::string& call) {
            w.line("if (!" + call + ")");
            fail(w, failMsg, -2);
        };
        if (e.mode == Mode::Write) {
            if (q->bound > 0) {
                w.line("if (" + a.get + ".length() > " + bound + ")");
                fail(w, "serialize length of " + a.get + " failed.", -2);
            }
            w.line("if (!CDRSerializer.put_int(cdr, " + a.get + ".length()))");
            fail(w, "serialize length of " + a.get + " failed.", -2);
            if (!kind.empty())
                bulk("CDRSerializer.put_elements(cdr, " + a.get + ", '" + kind + "')");
            else
                elements(a.get + ".length()");
        } else if (e.mode == Mode::Read) {
            const std::string n = fresh(e, "count");
            // Refused before any room is made: above the bound, or more elements than bytes left.
            w.line("int " + n + " = CDRDeserializer.get_length(cdr, " + bound + ", " +
                   std::to_string(minimumWireSize(er)) + ");");
            auto room = [&](const std::string& test) {
                w.line("if (" + test + ")");
                fail(w, "Set maxiumum member " + a.get + " failed.", -3);
            };
            const std::string ensure = "!" + a.get + ".ensure_length(" + n + ", " + n + ")";
            if (!kind.empty()) {
                room(n + " < 0 || " + ensure);
                bulk("CDRDeserializer.get_elements(cdr, " + a.get + ", " + n + ", '" + kind + "')");
            } else if (nesting::recursiveElements(q)) {
                // The level is counted before its elements are made: a refused level allocates nothing.
                room(n + " < 0");
                deeper(e, what + a.get + " nested too deep.", -2, [&] {
                    room(ensure);
                    loop(n);
                });
            } else {
                room(n + " < 0 || " + ensure);
                loop(n);
            }
            w.line("if (CDRDeserializer.failed(cdr))");
            fail(w, failMsg, -2);
        } else {
            w.line("offset += CDRSerializer.get_untype_size(4, offset);");
            if (er.kind == KindBaseType || er.kind == KindEnum) {
                if (wireSize(er) > 0)
                    w.line("offset += CDRSerializer.get_untype_array_size(" + std::to_string(wireSize(er)) + ", " +
                           a.get + ".length(), offset);");
            } else {
                elements(a.get + ".length()");
            }
        }
        return;
    }
    default: return;
    }
}

void member(Emit& e, TypeRef t, const std::string& access, const std::vector<std::int64_t>& declaredDims,
            bool shared)
{
    CodeWriter& w = e.w;
    const std::vector<std::int64_t> dims = flatten(t, declaredDims);
    if (dims.empty()) {
        value(e, t, Slot{access, "", ""}, shared);
    } else {
        const std::string n = std::to_string(CodeGenerator::dimensionProduct(dims));
        const TypeRef r = GenerationContext::resolveTypedef(t);
        if (e.mode == Mode::Size && (r.kind == KindBaseType || r.kind == KindEnum)) {
            if (wireSize(r) > 0)
                w.line("offset += CDRSerializer.get_untype_array_size(" + std::to_string(wireSize(r)) + ", " + n +
                       ", offset);");
        } else {
            const std::string k = fresh(e, "k");
            open(w, "for (int " + k + " = 0; " + k + " < " + n + "; ++" + k + ")");
            value(e, t, Slot{access + "[" + k + "]", "", ""}, shared);
            close(w);
        }
    }
    if (e.mode == Mode::Read) {
        w.line("if (CDRDeserializer.failed(cdr))");
        fail(w, "deserialize " + access + " failed.", -2);
    }
}

// ---------------------------------------------------------------- bit fields

namespace {

struct Run
{
    std::vector<const MemberInfo*> fields;
    int width = 0;
    int bytes = 4;
};

// The C target's packing: runs of octet and char fields in single bytes
// first, then runs of long fields in 4-byte words, the last one narrowed to
// the bytes its width needs.
std::vector<Run> bitRuns(const StructInfo* s)
{
    std::vector<Run> out;
    for (bool charGroup : {true, false}) {
        std::vector<Run> group;
        const int limit = charGroup ? 8 : 32;
        for (const MemberInfo& m : s->members) {
            if (m.bitWidth <= 0)
                continue;
            TypeRef r = GenerationContext::resolveTypedef(m.type);
            bool isChar = r.kind == KindBaseType && recordAs<BaseTypeInfo>(r)->size == 1;
            if (isChar != charGroup)
                continue;
            if (group.empty() || group.back().width + m.bitWidth > limit)
                group.push_back(Run());
            group.back().fields.push_back(&m);
            group.back().width += m.bitWidth;
        }
        for (std::size_t i = 0; i < group.size(); ++i) {
            if (charGroup)
                group[i].bytes = 1;
            else if (i + 1 == group.size())
                group[i].bytes = group[i].width <= 8 ? 1 : (group[i].width <= 16 ? 2 : 4);
        }
        out.insert(out.end(), group.begin(), group.end());
    }
    return out;
}

std::string fieldMask(int width)
{
    return width >= 32 ? "0xFFFFFFFFL" : std::to_string((1ull << width) - 1) + "L";
}

}  // namespace

void bitFields(Emit& e, const StructInfo* s)
{
    CodeWriter& w = e.w;
    for (const Run& run : bitRuns(s)) {
        const std::string bytes = std::to_string(run.bytes);
        const std::string v = fresh(e, "bits");
        int shift = 0;
        if (e.mode == Mode::Write) {
            w.line("long " + v + " = 0;");
            for (const MemberInfo* f : run.fields) {
                w.line(v + " |= ((long) sample." + f->name + " & " + fieldMask(f->bitWidth) + ") << " +
                       std::to_string(shift) + ";");
                shift += f->bitWidth;
            }
            w.line("if (!CDRSerializer.put_sized(cdr, " + v + ", " + bytes + "))");
            fail(w, "serialize bit fields failed.", -2);
        } else if (e.mode == Mode::Read) {
            w.line("long " + v + " = CDRDeserializer.get_sized(cdr, " + bytes + ");");
            w.line("if (CDRDeserializer.failed(cdr))");
            fail(w, "deserialize bit fields failed.", -2);
            for (const MemberInfo* f : run.fields) {
                const std::string type = describeJavaMember(f->type, {}).type;
                w.line("sample." + f->name + " = (" + type + ") ((" + v + " >>> " + std::to_string(shift) + ") & " +
                       fieldMask(f->bitWidth) + ");");
                shift += f->bitWidth;
            }
        } else {
            w.line("offset += CDRSerializer.get_untype_size(" + bytes + ", offset);");
        }
    }
}

}  // namespace jcodec
