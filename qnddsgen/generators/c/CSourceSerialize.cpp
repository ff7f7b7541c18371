// <T>Serialize, <T>Deserialize, the size functions and the key functions of
// structs, unions and typedefs.
#include "CdrFunctions.h"
#include "CSourceGenerator.h"
#include "CodeGenerator.h"
#include "GenerationContext.h"
#include "Nesting.h"

using ccodec::close;
using ccodec::Ctx;
using ccodec::fail;
using ccodec::open;

namespace {

void end(CodeWriter& w, const std::string& result)
{
    w.line(result);
    close(w);
    w.line("");
}

std::string baseName(ccodec::NameFn name, const StructInfo* s) { return name(TypeRef{KindStruct, s->base}); }

// Resolves the struct behind a typedef without dimensions, for key functions.
const StructInfo* keyedTarget(const TypedefInfo* td)
{
    if (!td->dimensions.empty())
        return nullptr;
    TypeRef r = GenerationContext::resolveTypedef(td->target);
    if (r.kind != KindStruct || !recordAs<StructInfo>(r)->hasKey)
        return nullptr;
    return recordAs<StructInfo>(r);
}

// A typedef of a keyed struct keys through that struct's function; "@" in
// `call` stands for the struct's C name. True when the body was written.
bool forwardKey(CodeWriter& w, ccodec::NameFn name, const TypeRef& self, const std::string& call)
{
    if (self.kind != KindTypedef)
        return false;
    const StructInfo* k = keyedTarget(recordAs<TypedefInfo>(self));
    if (!k)
        return false;
    std::string text = call;
    const std::string kt = name(TypeRef{KindStruct, const_cast<StructInfo*>(k)});
    for (std::size_t pos; (pos = text.find('@')) != std::string::npos;)
        text.replace(pos, 1, kt);
    end(w, "return " + text + ";");
    return true;
}

// One member inside its own parameter: header, body, patched length.
template <typename Body>
void parameter(CodeWriter& w, bool longHeader, std::int64_t id, Body body)
{
    w.line(std::string("useExtend = ") + (longHeader ? "true;" : "false;"));
    w.line("lenAddr = ParameterHeaderSerialize(");
    ++w.level;
    w.line("cdr,").line("useExtend,").line("true,").line(std::to_string(id) + ");");
    w.dedent();
    w.line("if (lenAddr == NULL)");
    fail(w, "serialize parameter header failed.", -2);
    w.line("beforeLen = CDRSerializerGetBufferSpace(cdr);");
    body();
    w.line("afterLen = CDRSerializerGetBufferSpace(cdr);");
    // A parameter whose length cannot be stored breaks the list: a failure.
    w.line("if (!ParameterLenSerialize(cdr, lenAddr, beforeLen - afterLen, useExtend ? 4 : 2))");
    fail(w, "serialize parameter length failed.", -2);
    w.line("");
}

void parameterLocals(CodeWriter& w)
{
    w.line("DDS_Boolean useExtend = false;").line("DDS_ULong beforeLen = 0, afterLen = 0;").line("QN_INT8* lenAddr = NULL;");
    // A key list can hold only the base's keys.
    w.line("(void)useExtend;").line("(void)beforeLen;").line("(void)afterLen;").line("(void)lenAddr;");
}

void listEnd(CodeWriter& w)
{
    w.line("if (ParameterHeaderSerialize(cdr, false, true, PID_LIST_END) == NULL)");
    fail(w, "serialize parameter list end failed.", -2);
}

// The parameter-list loop of a mutable reader; `cases` writes one case per member.
template <typename Cases>
void parameterLoop(CodeWriter& w, Cases cases)
{
    w.line("DDS_ULong memberId = 0;").line("DDS_ULong length = 0;").line("QN_BOOLEAN useExtend = false;");
    w.line("QN_BOOLEAN mustUnderstand = false;").line("DDS_ULong readLen = 0;");
    open(w, "while (memberId != PID_LIST_END)");
    w.line("if (ParameterHeaderDeserialize(cdr, (QN_UINT32*) &memberId, (QN_UINT32*) &length, &useExtend, &mustUnderstand) < 0)");
    fail(w, "deserialize parameter header failed.", -2);
    w.line("readLen = CDRDeserializerGetBufferLength(cdr);");
    w.line("switch(memberId)");
    w.line("{");
    ++w.level;
    cases();
    w.line("case PID_LIST_END:");
    w.line("    break;");
    w.line("default:");
    open(w, "");
    w.line("if (mustUnderstand)");
    fail(w, "do not understand must understad member", -3);
    w.line("break;");
    close(w);
    close(w);
    w.line("if (memberId != PID_LIST_END && !CDRDeserializerAheadLength(cdr, readLen, length))");
    open(w, "");
    w.line("printf(\"move to next header failed(%u, %u).\", (unsigned) readLen, (unsigned) length);").line("return -4;");
    close(w);
    close(w);
}

// Case labels of a union case; an enum discriminator switch gets a default.
void labels(CodeWriter& w, const UnionInfo* u, const UnionCaseInfo& c)
{
    for (auto l : c.labels)
        w.line("case " + cCaseLabel(u, l) + ":");
    if (c.isDefault)
        w.line("default:");
}

bool hasDefault(const UnionInfo* u)
{
    for (const UnionCaseInfo& c : u->cases)
        if (c.isDefault)
            return true;
    return false;
}

bool hasSpare(const StructInfo* s)
{
    for (const MemberInfo& m : s->members)
        if (m.spare)
            return true;
    return false;
}

const char* const kSpareOn = "#ifdef _QNDDS_INCLUDE_SPARE_TYPE\n";
const char* const kSpareOff = "#endif // _QNDDS_INCLUDE_SPARE_TYPE\n";

}  // namespace

// ---------------------------------------------------------------- Serialize

void CdrFunctions::serializeIgnoreListEnd(const TypeRef& self)
{
    if (self.kind != KindStruct || recordAs<StructInfo>(self)->extensibility != ExtMutable)
        return;
    const StructInfo* s = recordAs<StructInfo>(self);
    const std::string t = m_self(self);
    CodeWriter& w = m_w;
    m_localCounter = 0;
    begin(self, {"DDS_Long " + t + "SerializeIgnoreListEnd(const " + t + "* sample, CDRSerializer *cdr)"},
          t + "SerializeIgnoreListEnd", "sample, cdr");
    used({"sample", "cdr"});
    if (s->base) {
        const bool mutableBase = s->base->extensibility == ExtMutable;
        w.line("if (" + call(TypeRef{KindStruct, s->base}, baseName(m_name, s) + (mutableBase ? "SerializeIgnoreListEnd" : "Serialize"),
                             "(" + baseName(m_name, s) + "*) sample, cdr") + " < 0)");
        fail(w, "Serialize parent failed.", -1);
        w.line("");
    }
    parameterLocals(w);
    // The previous sample, when the stream holds one: a spare member equal
    // to its value there is left out.
    const bool spare = m_spare && hasSpare(s);
    if (spare) {
        w << kSpareOn;
        w.line("const " + t + "* tmpSample = (const " + t + "*) CDRSerializerGetLastSample(cdr);");
        w << kSpareOff;
    }
    for (const MemberInfo& m : s->members) {
        const SpareForm f = spare && m.spare ? spareForm(m) : SpareForm();
        if (spare) {
            w << kSpareOn;
            if (!f.same.empty())
                open(w, "if (tmpSample == NULL || !(" + f.same + "))");
            // A nested struct sees its own previous value, or none.
            w.line(f.nested ? "CDRSerializerSetLastSample(cdr, tmpSample != NULL ? (void*) &tmpSample->" + m.name +
                                  " : NULL);"
                            : "CDRSerializerSetLastSample(cdr, NULL);");
            w << kSpareOff;
        }
        parameter(w, m.longParameterHeader, m.id, [&] {
            Ctx c = ctx();
            c.shared = m.shared;
            if (m.bitWidth > 0) {
                // A bit field has no address: its value goes through a local.
                open(w, "");
                w.line(m_name(m.type) + " bitValue = sample->" + m.name + ";");
                ccodec::serialize(w, m.type, "bitValue", {}, "sample->" + m.name, c);
                close(w);
                return;
            }
            ccodec::serialize(w, m.type, "sample->" + m.name, m.dimensions, "", c);
        });
        if (spare) {
            w << kSpareOn;
            w.line("CDRSerializerSetLastSample(cdr, (void*) tmpSample);");
            if (!f.same.empty())
                close(w);
            w << kSpareOff;
        }
    }
    end(w, "return 0;");
}

void CdrFunctions::serialize(const TypeRef& self)
{
    const std::string t = m_self(self);
    CodeWriter& w = m_w;
    m_localCounter = 0;
    Ctx c = ctx();
    c.counter = &m_localCounter;
    begin(self, {"DDS_Long " + t + "Serialize(const " + t + "* sample, CDRSerializer *cdr)"}, t + "Serialize",
          "sample, cdr");
    c.depth = m_depth;
    used({"sample", "cdr"});
    if (self.kind == KindStruct) {
        const StructInfo* s = recordAs<StructInfo>(self);
        if (s->extensibility == ExtMutable) {
            w.line("if (" + call(self, t + "SerializeIgnoreListEnd", "sample, cdr") + " < 0)");
            fail(w, "serialize sample ignore list end failed.", -1);
            listEnd(w);
        } else {
            if (s->base) {
                w.line("if (" + call(TypeRef{KindStruct, s->base}, baseName(m_name, s) + "Serialize",
                                     "(" + baseName(m_name, s) + "*) sample, cdr") + " < 0)");
                fail(w, "Serialize parent failed.", -1);
                w.line("");
            }
            ccodec::bitFieldSerialize(w, s);
            for (const MemberInfo& m : s->members) {
                if (m.bitWidth > 0)
                    continue;
                c.shared = m.shared;
                ccodec::serialize(w, m.type, "sample->" + m.name, m.dimensions, "", c);
                w.line("");
            }
        }
    } else if (self.kind == KindUnion) {
        const UnionInfo* u = recordAs<UnionInfo>(self);
        const bool mut = u->extensibility == ExtMutable;
        if (mut) {
            parameterLocals(w);
            parameter(w, false, 0, [&] { ccodec::serialize(w, u->discriminator, "sample->_d", {}, "", c); });
        } else {
            ccodec::serialize(w, u->discriminator, "sample->_d", {}, "", c);
            w.line("");
        }
        w.line("switch (sample->_d)").line("{");
        ++w.level;
        for (std::size_t i = 0; i < u->cases.size(); ++i) {
            const UnionCaseInfo& uc = u->cases[i];
            labels(w, u, uc);
            open(w, "");
            auto body = [&] {
                ccodec::serialize(w, uc.memberType, "sample->_u." + uc.memberName, uc.memberDimensions, "", c);
            };
            if (mut)
                parameter(w, uc.longParameterHeader, static_cast<std::int64_t>(i + 1), body);
            else
                body();
            w.line("break;");
            close(w);
            w.line("");
        }
        if (!hasDefault(u))
            w.line("default:").line("    break;");
        close(w);
        if (mut) {
            w.line("");
            listEnd(w);
        }
    } else {
        auto* td = recordAs<TypedefInfo>(self);
        ccodec::serialize(w, td->target, "*sample", td->dimensions, "", c);
    }
    end(w, "return 0;");
}

// ---------------------------------------------------------------- Deserialize

void CdrFunctions::deserialize(const TypeRef& self)
{
    const std::string t = m_self(self);
    CodeWriter& w = m_w;
    m_localCounter = 0;
    Ctx c = ctx();
    c.counter = &m_localCounter;
    begin(self, {"DDS_Long " + t + "Deserialize(", t + "* sample,", "CDRDeserializer* cdr,", "QNMemPool* pool)"},
          t + "Deserialize", "sample, cdr, pool");
    c.depth = m_depth;
    used({"sample", "cdr", "pool"});
    // C marks the one a type without mutable members leaves unused.
    if (!m_markUsed)
        w.line("(void)pool;");
    if (self.kind == KindStruct) {
        const StructInfo* s = recordAs<StructInfo>(self);
        if (s->extensibility == ExtMutable) {
            if (s->base) {
                // A mutable base reads the whole list, which is then read again here;
                // any other base is read on from where its bytes end.
                const bool mutableBase = s->base->extensibility == ExtMutable;
                if (mutableBase)
                    w.line("CDRDeserializerPushState(cdr);");
                w.line("if (" + call(TypeRef{KindStruct, s->base}, baseName(m_name, s) + "Deserialize",
                                     "(" + baseName(m_name, s) + "*) sample, cdr, pool") + " < 0)");
                fail(w, "deserialize parent failed.", -2);
                if (mutableBase)
                    w.line("CDRDeserializerPopState(cdr);");
                w.line("");
            }
            // A spare member left out of the list keeps the previous sample's value.
            const bool spare = m_spare && hasSpare(s);
            if (spare) {
                w << kSpareOn;
                w.line(t + "* tmpSample = (" + t + "*) CDRDeserializerGetLastSample(cdr);");
                w.line("bool usedFlag[" + std::to_string(s->members.size()) + "];");
                w.line("memset(usedFlag, 0, sizeof(usedFlag));");
                w << kSpareOff;
            }
            parameterLoop(w, [&] {
                for (std::size_t k = 0; k < s->members.size(); ++k) {
                    const MemberInfo& m = s->members[k];
                    const SpareForm f = spare && m.spare ? spareForm(m) : SpareForm();
                    w.line("case " + std::to_string(m.id) + ":");
                    open(w, "");
                    if (spare) {
                        w << kSpareOn;
                        w.line(f.nested ? "CDRDeserializerSetLastSample(cdr, tmpSample != NULL ? (void*) &tmpSample->" +
                                              m.name + " : NULL);"
                                        : "CDRDeserializerSetLastSample(cdr, NULL);");
                        w << kSpareOff;
                    }
                    c.shared = m.shared;
                    if (m.bitWidth > 0) {
                        w.line(m_name(m.type) + " bitValue = 0;");
                        ccodec::deserialize(w, m.type, "bitValue", {}, "sample->" + m.name, c);
                        w.line("sample->" + m.name + " = bitValue;");
                    } else {
                        ccodec::deserialize(w, m.type, "sample->" + m.name, m.dimensions, "", c);
                    }
                    if (spare) {
                        w << kSpareOn;
                        w.line("CDRDeserializerSetLastSample(cdr, tmpSample);");
                        w.line("usedFlag[" + std::to_string(k) + "] = true;");
                        w << kSpareOff;
                    }
                    w.line("break;");
                    close(w);
                    w.line("");
                }
            });
            if (spare) {
                w << kSpareOn;
                open(w, "if (tmpSample != NULL && tmpSample != sample)");
                for (std::size_t k = 0; k < s->members.size(); ++k) {
                    const MemberInfo& m = s->members[k];
                    const SpareForm f = m.spare ? spareForm(m) : SpareForm();
                    if (f.restore.empty())
                        continue;
                    open(w, "if (!usedFlag[" + std::to_string(k) + "])");
                    for (const std::string& line : f.restore)
                        w.line(line);
                    close(w);
                }
                close(w);
                w << kSpareOff;
            }
        } else {
            bool fromBase = false;
            const std::string lastKey = GenerationContext::findMarkedMember(s, fromBase);
            const bool extensible = s->extensibility == ExtExtensible;
            if (extensible) {
                if (lastKey.empty())
                    w.line("/*no key*/");
                else if (fromBase)
                    w.line("// has key(in the base) :last key name:" + lastKey);
                else
                    w.line("//has key :last key name:" + lastKey);
            }
            if (s->base) {
                w.line("if (" + call(TypeRef{KindStruct, s->base}, baseName(m_name, s) + "Deserialize",
                                     "(" + baseName(m_name, s) + "*) sample, cdr, pool") + " < 0)");
                fail(w, "deserialize parent failed.", -2);
                w.line("");
                if (extensible && fromBase)
                    w.line("// last key has been Deserialied");
            }
            ccodec::bitFieldDeserialize(w, s, m_name);
            // Data that ends before the last member is a sample cut short and
            // refused, in every extensibility: readers of every language take
            // the same decision on the same bytes.
            for (const MemberInfo& m : s->members) {
                if (m.bitWidth > 0)
                    continue;
                Ctx mc = c;
                mc.shared = m.shared;
                ccodec::deserialize(w, m.type, "sample->" + m.name, m.dimensions, "", mc);
                if (!extensible)
                    w.line("");
                if (extensible && !fromBase && m.name == lastKey)
                    w.line("//last key :" + lastKey + " has been Deserialized");
            }
        }
    } else if (self.kind == KindUnion) {
        const UnionInfo* u = recordAs<UnionInfo>(self);
        if (u->extensibility == ExtMutable) {
            // A list without the discriminator says nothing of the case.
            w.line("DDS_Boolean discriminatorRead = false;");
            parameterLoop(w, [&] {
                w.line("case 0:");
                open(w, "");
                ccodec::deserialize(w, u->discriminator, "sample->_d", {}, "", c);
                w.line("discriminatorRead = true;");
                w.line("break;");
                close(w);
                for (std::size_t i = 0; i < u->cases.size(); ++i) {
                    const UnionCaseInfo& uc = u->cases[i];
                    w.line("case " + std::to_string(i + 1) + ":");
                    open(w, "");
                    ccodec::deserialize(w, uc.memberType, "sample->_u." + uc.memberName, uc.memberDimensions, "", c);
                    w.line("break;");
                    close(w);
                }
            });
            w.line("if (!discriminatorRead)");
            fail(w, "deserialize sample->_d failed.", -2);
        } else {
            ccodec::deserialize(w, u->discriminator, "sample->_d", {}, "", c);
            w.line("");
            w.line("switch (sample->_d)").line("{");
            ++w.level;
            for (const UnionCaseInfo& uc : u->cases) {
                labels(w, u, uc);
                open(w, "");
                ccodec::deserialize(w, uc.memberType, "sample->_u." + uc.memberName, uc.memberDimensions, "", c);
                w.line("break;");
                close(w);
                w.line("");
            }
            if (!hasDefault(u))
                w.line("default:").line("    break;");
            close(w);
        }
    } else {
        auto* td = recordAs<TypedefInfo>(self);
        ccodec::deserialize(w, td->target, "*sample", td->dimensions, "", c);
    }
    end(w, "return 0;");
}

// ---------------------------------------------------------------- sizes

namespace {

// Sizes of one member inside its parameter: header, body, padding to 4.
template <typename Body>
void parameterSize(CodeWriter& w, bool longHeader, Body body)
{
    w.line("currentAlignment += CDRSerializerGetUntypeSize(2, currentAlignment) - 2;");
    w.line(std::string("currentAlignment += ") + (longHeader ? "12;" : "4;"));
    // A parameter body aligns from its own start.
    w.line("tmpAlignment = currentAlignment;").line("currentAlignment = 0;");
    body();
    w.line("currentAlignment += tmpAlignment;");
    w.line("currentAlignment += (currentAlignment & 3) == 0 ? 0 : (4 - (currentAlignment & 3));");
}

void sizeEnd(CodeWriter& w) { end(w, "return currentAlignment - initialAlignment;"); }

}  // namespace

void CdrFunctions::sampleSizeIgnoreListEnd(const TypeRef& self)
{
    if (self.kind != KindStruct || recordAs<StructInfo>(self)->extensibility != ExtMutable)
        return;
    const StructInfo* s = recordAs<StructInfo>(self);
    const std::string t = m_self(self);
    CodeWriter& w = m_w;
    m_localCounter = 0;
    sizeBegin(self, "GetSerializedSampleSizeIgnoreListEnd");
    used({"sample"});
    w.line("DDS_ULong tmpAlignment;");
    if (s->base) {
        const bool mutableBase = s->base->extensibility == ExtMutable;
        w.line("currentAlignment += " +
               call(TypeRef{KindStruct, s->base},
                    baseName(m_name, s) + (mutableBase ? "GetSerializedSampleSizeIgnoreListEnd" : "GetSerializedSampleSize"),
                    "(" + baseName(m_name, s) + "*) sample, currentAlignment") + ";");
    }
    for (const MemberInfo& m : s->members) {
        parameterSize(w, m.longParameterHeader, [&] {
            Ctx c = ctx();
            c.counter = &m_localCounter;
            c.shared = m.shared;
            ccodec::sampleSize(w, m.type, "sample->" + m.name, m.dimensions, c);
        });
    }
    w.line("(void)tmpAlignment;");
    sizeEnd(w);
}

void CdrFunctions::sampleSize(const TypeRef& self)
{
    const std::string t = m_self(self);
    CodeWriter& w = m_w;
    m_localCounter = 0;
    Ctx c = ctx();
    c.counter = &m_localCounter;
    sizeBegin(self, "GetSerializedSampleSize");
    c.depth = m_depth;
    used({"sample"});
    if (self.kind == KindStruct) {
        const StructInfo* s = recordAs<StructInfo>(self);
        if (s->extensibility == ExtMutable) {
            w.line("currentAlignment += " + call(self, t + "GetSerializedSampleSizeIgnoreListEnd", "sample, currentAlignment") + ";");
            w.line("currentAlignment += CDRSerializerGetUntypeSize(4, currentAlignment);");
        } else {
            if (s->base)
                w.line("currentAlignment += " +
                       call(TypeRef{KindStruct, s->base}, baseName(m_name, s) + "GetSerializedSampleSize",
                            "(" + baseName(m_name, s) + "*) sample, currentAlignment") + ";");
            // Bit fields count as the writer packs them.
            ccodec::bitFieldSize(w, s);
            for (const MemberInfo& m : s->members) {
                if (m.bitWidth > 0)
                    continue;
                c.shared = m.shared;
                ccodec::sampleSize(w, m.type, "sample->" + m.name, m.dimensions, c);
            }
        }
    } else if (self.kind == KindUnion) {
        const UnionInfo* u = recordAs<UnionInfo>(self);
        const bool mut = u->extensibility == ExtMutable;
        if (mut) {
            w.line("DDS_ULong tmpAlignment = 0;");
            parameterSize(w, false, [&] { ccodec::sampleSize(w, u->discriminator, "sample->_d", {}, c); });
        } else {
            ccodec::sampleSize(w, u->discriminator, "sample->_d", {}, c);
        }
        w.line("switch (sample->_d)").line("{");
        ++w.level;
        for (const UnionCaseInfo& uc : u->cases) {
            labels(w, u, uc);
            open(w, "");
            auto body = [&] {
                ccodec::sampleSize(w, uc.memberType, "sample->_u." + uc.memberName, uc.memberDimensions, c);
            };
            if (mut)
                parameterSize(w, uc.longParameterHeader, body);
            else
                body();
            w.line("break;");
            close(w);
        }
        if (!hasDefault(u))
            w.line("default:").line("    break;");
        close(w);
        if (mut) {
            w.line("currentAlignment += CDRSerializerGetUntypeSize(4, currentAlignment);");
            w.line("(void)tmpAlignment;");
        }
    } else {
        auto* td = recordAs<TypedefInfo>(self);
        ccodec::sampleSize(w, td->target, "*sample", td->dimensions, c);
    }
    sizeEnd(w);
}

// ---------------------------------------------------------------- keys

void CdrFunctions::serializeKeyIgnoreListEnd(const TypeRef& self)
{
    if (self.kind != KindStruct)
        return;
    const StructInfo* s = recordAs<StructInfo>(self);
    if (s->extensibility != ExtMutable || !s->hasKey)
        return;
    const std::string t = m_self(self);
    CodeWriter& w = m_w;
    m_localCounter = 0;
    begin(self, {"DDS_Long " + t + "SerializeKeyIgnoreListEnd(const " + t + "* sample, CDRSerializer *cdr)"},
          t + "SerializeKeyIgnoreListEnd", "sample, cdr");
    used({"sample", "cdr"});
    if (s->base && s->base->hasKey) {
        const bool mutableBase = s->base->extensibility == ExtMutable;
        w.line("if (" + call(TypeRef{KindStruct, s->base}, baseName(m_name, s) + (mutableBase ? "SerializeKeyIgnoreListEnd" : "SerializeKey"),
                             "(" + baseName(m_name, s) + "*) sample, cdr") + " < 0)");
        fail(w, "SerializeKey parent failed.", -1);
        w.line("");
    }
    parameterLocals(w);
    for (const MemberInfo& m : s->members) {
        if (!m.key)
            continue;
        parameter(w, m.longParameterHeader, m.id, [&] {
            Ctx c = ctx();
            c.counter = &m_localCounter;
            c.keyOnly = true;
            ccodec::serialize(w, m.type, "sample->" + m.name, m.dimensions, "", c);
        });
    }
    end(w, "return 0;");
}

void CdrFunctions::serializeKey(const TypeRef& self)
{
    const std::string t = m_self(self);
    CodeWriter& w = m_w;
    m_localCounter = 0;
    begin(self, {"DDS_Long " + t + "SerializeKey(const " + t + "* sample, CDRSerializer *cdr)"}, t + "SerializeKey",
          "sample, cdr");
    used({"sample", "cdr"});
    if (forwardKey(w, m_name, self, "@SerializeKey((const @*) sample, cdr)"))
        return;
    if (self.kind != KindStruct || !recordAs<StructInfo>(self)->hasKey) {
        end(w, "return " + call(self, t + "Serialize", "sample, cdr") + " < 0 ? -1 : 0;");
        return;
    }
    const StructInfo* s = recordAs<StructInfo>(self);
    if (s->extensibility == ExtMutable) {
        w.line("if (" + call(self, t + "SerializeKeyIgnoreListEnd", "sample, cdr") + " < 0)");
        fail(w, "serialize sample ignore list end failed.", -1);
        listEnd(w);
    } else {
        if (s->base && s->base->hasKey) {
            w.line("if (" + call(TypeRef{KindStruct, s->base}, baseName(m_name, s) + "SerializeKey",
                                 "(" + baseName(m_name, s) + "*) sample, cdr") + " < 0)");
            fail(w, "SerializeKey parent failed.", -1);
            w.line("");
        }
        for (const MemberInfo& m : s->members) {
            if (!m.key)
                continue;
            Ctx c = ctx();
            c.counter = &m_localCounter;
            c.keyOnly = true;
            ccodec::serialize(w, m.type, "sample->" + m.name, m.dimensions, "", c);
            w.line("");
        }
    }
    end(w, "return 0;");
}

void CdrFunctions::deserializeKey(const TypeRef& self)
{
    const std::string t = m_self(self);
    CodeWriter& w = m_w;
    m_localCounter = 0;
    begin(self, {"DDS_Long " + t + "DeserializeKey(", t + "* sample,", "CDRDeserializer* cdr,", "QNMemPool* pool)"},
          t + "DeserializeKey", "sample, cdr, pool");
    used({"sample", "cdr", "pool"});
    if (forwardKey(w, m_name, self, "@DeserializeKey((@*) sample, cdr, pool)"))
        return;
    if (self.kind != KindStruct || !recordAs<StructInfo>(self)->hasKey) {
        end(w, "return " + call(self, t + "Deserialize", "sample, cdr, pool") + " < 0 ? -1 : 0;");
        return;
    }
    const StructInfo* s = recordAs<StructInfo>(self);
    // C marks the pool keys of fixed size leave unused.
    if (!m_markUsed)
        w.line("(void)pool;");
    Ctx c = ctx();
    c.counter = &m_localCounter;
    c.keyOnly = true;
    if (s->extensibility == ExtMutable) {
        if (s->base && s->base->hasKey) {
            const bool mutableBase = s->base->extensibility == ExtMutable;
            if (mutableBase)
                w.line("CDRDeserializerPushState(cdr);");
            w.line("if (" + call(TypeRef{KindStruct, s->base}, baseName(m_name, s) + "DeserializeKey",
                                 "(" + baseName(m_name, s) + "*) sample, cdr, pool") + " < 0)");
            fail(w, "deserialize key parent failed.", -2);
            if (mutableBase)
                w.line("CDRDeserializerPopState(cdr);");
            w.line("");
        }
        parameterLoop(w, [&] {
            for (const MemberInfo& m : s->members) {
                if (!m.key)
                    continue;
                w.line("case " + std::to_string(m.id) + ":");
                open(w, "");
                ccodec::deserialize(w, m.type, "sample->" + m.name, m.dimensions, "", c);
                w.line("break;");
                close(w);
            }
        });
    } else {
        if (s->base && s->base->hasKey) {
            w.line("if (" + call(TypeRef{KindStruct, s->base}, baseName(m_name, s) + "DeserializeKey",
                                 "(" + baseName(m_name, s) + "*) sample, cdr, pool") + " < 0)");
            fail(w, "DeserializeKey parent failed.", -1);
            w.line("");
        }
        for (const MemberInfo& m : s->members) {
            if (!m.key)
                continue;
            ccodec::deserialize(w, m.type, "sample->" + m.name, m.dimensions, "", c);
            w.line("");
        }
    }
    end(w, "return 0;");
}

void CdrFunctions::keySizeIgnoreListEnd(const TypeRef& self)
{
    if (self.kind != KindStruct)
        return;
    const StructInfo* s = recordAs<StructInfo>(self);
    if (s->extensibility != ExtMutable || !s->hasKey)
        return;
    const std::string t = m_self(self);
    CodeWriter& w = m_w;
    m_localCounter = 0;
    sizeBegin(self, "GetSerializedKeySizeIgnoreListEnd");
    used({"sample"});
    w.line("DDS_ULong tmpAlignment;");
    if (s->base && s->base->hasKey) {
        const bool mutableBase = s->base->extensibility == ExtMutable;
        w.line("currentAlignment += " +
               call(TypeRef{KindStruct, s->base},
                    baseName(m_name, s) + (mutableBase ? "GetSerializedKeySizeIgnoreListEnd" : "GetSerializedKeySize"),
                    "(" + baseName(m_name, s) + "*) sample, currentAlignment") + ";");
    }
    for (const MemberInfo& m : s->members) {
        if (!m.key)
            continue;
        parameterSize(w, m.longParameterHeader, [&] {
            Ctx c = ctx();
            c.counter = &m_localCounter;
            c.keyOnly = true;
            ccodec::sampleSize(w, m.type, "sample->" + m.name, m.dimensions, c);
        });
    }
    w.line("(void)tmpAlignment;");
    sizeEnd(w);
}

void CdrFunctions::keySize(const TypeRef& self)
{
    const std::string t = m_self(self);
    CodeWriter& w = m_w;
    m_localCounter = 0;
    if (self.kind != KindStruct || !recordAs<StructInfo>(self)->hasKey) {
        begin(self, {"DDS_ULong " + t + "GetSerializedKeySize(const " + t + "* sample, DDS_ULong currentAlignment)"},
              t + "GetSerializedKeySize", "sample, currentAlignment");
        used({"sample"});
        if (!forwardKey(w, m_name, self, "@GetSerializedKeySize((const @*) sample, currentAlignment)"))
            end(w, "return " + call(self, t + "GetSerializedSampleSize", "sample, currentAlignment") + ";");
        return;
    }
    const StructInfo* s = recordAs<StructInfo>(self);
    sizeBegin(self, "GetSerializedKeySize");
    used({"sample"});
    used({"sample"});
    if (s->extensibility == ExtMutable) {
        w.line("currentAlignment += " + call(self, t + "GetSerializedKeySizeIgnoreListEnd", "sample, currentAlignment") + ";");
        w.line("currentAlignment += CDRSerializerGetUntypeSize(4, currentAlignment);");
    } else {
        if (s->base && s->base->hasKey)
            w.line("currentAlignment += " +
                   call(TypeRef{KindStruct, s->base}, baseName(m_name, s) + "GetSerializedKeySize",
                        "(" + baseName(m_name, s) + "*) sample, currentAlignment") + ";");
        for (const MemberInfo& m : s->members) {
            if (!m.key)
                continue;
            Ctx c = ctx();
            c.counter = &m_localCounter;
            c.keyOnly = true;
            ccodec::sampleSize(w, m.type, "sample->" + m.name, m.dimensions, c);
        }
    }
    sizeEnd(w);
}

void CdrFunctions::used(std::initializer_list<const char*> parameters)
{
    if (!m_markUsed)
        return;
    for (const char* p : parameters)
        m_w.line(std::string("(void)") + p + ";");
}

ccodec::Ctx CdrFunctions::ctx()
{
    Ctx c;
    c.counter = &m_localCounter;
    c.typeName = m_name;
    c.depth = m_depth;
    return c;
}

void CdrFunctions::begin(const TypeRef& self, const std::vector<std::string>& head, const std::string& function,
                         const std::string& args)
{
    m_depth = ccodec::counts(self);
    ccodec::functionHead(m_w, head, function, args, m_depth);
    if (m_depth)
        used({"depth"});
}

void CdrFunctions::sizeBegin(const TypeRef& self, const std::string& function)
{
    const std::string t = m_self(self);
    begin(self, {"DDS_ULong " + t + function + "(const " + t + "* sample, DDS_ULong currentAlignment)"}, t + function,
          "sample, currentAlignment");
    m_w.line("DDS_ULong initialAlignment = currentAlignment;");
    // C marks the sample a size of fixed members leaves unused.
    if (!m_markUsed)
        m_w.line("(void)sample;");
}

std::string CdrFunctions::call(const TypeRef& type, const std::string& function, const std::string& args)
{
    return ccodec::nestedCall(m_depth, type, function, args);
}


// ---------------------------------------------------------------- spare members

// How a spare member is compared with and restored from the previous sample.
CdrFunctions::SpareForm CdrFunctions::spareForm(const MemberInfo& m)
{
    SpareForm f;
    if (m.shared || m.bitWidth > 0)
        return f;
    TypeRef t = m.type;
    std::string sequenceName = m_name(t);
    bool array = !m.dimensions.empty();
    while (t.kind == KindTypedef) {
        const TypedefInfo* td = recordAs<TypedefInfo>(t);
        array = array || !td->dimensions.empty();
        sequenceName = m_name(t);
        t = td->target;
    }
    if (t.kind == KindSequence && sequenceName.empty())
        sequenceName = m_name(t);
    const std::string a = "sample->" + m.name, b = "tmpSample->" + m.name;
    const std::string failed = "printf(\"restore " + a + " failed.\");";
    if (t.kind == KindBaseType || t.kind == KindEnum) {
        f.same = "memcmp(&" + a + ", &" + b + ", sizeof(" + a + ")) == 0";
        f.restore = {"memcpy(&" + a + ", &" + b + ", sizeof(" + a + "));"};
        return f;
    }
    if (array)
        return f;
    if (t.kind == KindString) {
        const std::int64_t bound = recordAs<StringInfo>(t)->bound;
        f.same = "(" + a + " == NULL && " + b + " == NULL) || (" + a + " != NULL && " + b + " != NULL && strcmp(" + a +
                 ", " + b + ") == 0)";
        // A bounded string keeps its bound + 1 bytes.
        f.restore = {"if (" + b + " == NULL)", "{", "    QNDealloc(pool, " + a + ");", "    " + a + " = NULL;", "}",
                     "else", "{"};
        if (bound > 0) {
            const std::string room = std::to_string(bound) + " + 1";
            f.restore.insert(f.restore.end(), {"    if (" + a + " == NULL)",
                                               "        " + a + " = (DDS_Char*) QNMalloc(pool, " + room + ");",
                                               "    if (" + a + " == NULL)", "    {", "        " + failed, "        return -3;", "    }",
                                               "    strncpy(" + a + ", " + b + ", " + std::to_string(bound) + ");",
                                               "    " + a + "[" + std::to_string(bound) + "] = '\\0';", "}"});
        } else {
            f.restore.insert(f.restore.end(), {"    QNDealloc(pool, " + a + ");",
                                               "    " + a + " = (DDS_Char*) QNMalloc(pool, (QN_UINT32) strlen(" + b +
                                                   ") + 1);",
                                               "    if (" + a + " == NULL)", "    {", "        " + failed, "        return -3;", "    }",
                                               "    strcpy(" + a + ", " + b + ");", "}"});
        }
        return f;
    }
    if (t.kind == KindSequence) {
        f.same = sequenceName + "_compare(&" + a + ", &" + b + ") == 0";
        f.restore = {"if (" + sequenceName + "_copy(&" + a + ", &" + b + ") == NULL)", "{", "    " + failed, "    return -3;", "}"};
        return f;
    }
    if (t.kind == KindStruct || t.kind == KindUnion) {
        const std::string n = m_name(t);
        f.nested = t.kind == KindStruct;
        if (t.kind == KindStruct && recordAs<StructInfo>(t)->extensibility == ExtMutable)
            f.same = n + "Compare((" + n + "*) &" + a + ", &" + b + ") == true";
        f.restore = {"if (!" + n + "CopyEx(&" + a + ", &" + b + ", pool))", "{", "    " + failed, "    return -3;", "}"};
    }
    return f;
}

// ---------------------------------------------------------------- on-site reading

void CdrFunctions::onSiteDeserialize(const TypeRef& self)
{
    const std::string t = m_self(self);
    CodeWriter& w = m_w;
    const StructInfo* s = self.kind == KindStruct ? recordAs<StructInfo>(self) : nullptr;
    const bool onSite = s && s->fixedHeaderWithTail && s->extensibility != ExtMutable;
    m_depth = false;
    w << "#ifdef _QNDDS_INCLUDE_ONSITE_DESERILIZE\n";
    w.line("DDS_Long " + t + "OnSiteDeserialize(CDRDeserializer* cdr,");
    ++w.level;
    w.line(t + "* sample,").line("DDS_ULong offset,").line("DDS_ULong totalSize,").line("DDS_Char* payload,");
    w.line("DDS_ULong payloadLen,").line("DDS_ULong fixedHeaderLen)");
    w.dedent();
    w.line("{");
    ++w.level;
    if (onSite) {
        const MemberInfo& tail = s->members.back();
        const std::string seq = m_name(tail.type);
        w.line(seq + "* seqMember = &(sample->" + tail.name + ");");
        // Every fragment must land inside the sized tail.
        w.line("if (totalSize < fixedHeaderLen ||");
        w.line("    (offset == 0 && (payloadLen < fixedHeaderLen || payloadLen > totalSize)) ||");
        w.line("    (offset != 0 && (offset < fixedHeaderLen || offset > totalSize || payloadLen > totalSize - offset)))");
        fail(w, "on-site fragment refused.", -5);
        w.line("if (!" + seq + "_set_maximum(seqMember, totalSize - fixedHeaderLen))");
        fail(w, "Set maxiumum member " + tail.name + " failed.", -3);
        open(w, "if (offset == 0)");
        m_localCounter = 0;
        for (std::size_t i = 0; i + 1 < s->members.size(); ++i) {
            const MemberInfo& m = s->members[i];
            ccodec::Ctx c = ctx();
            ccodec::deserialize(w, m.type, "sample->" + m.name, m.dimensions, "", c);
        }
        w.line("if (!CDRDeserializerGetUntype(cdr, (DDS_Octet*)&seqMember->_length, 4))");
        fail(w, "get " + tail.name + " length failed.", -1);
        w.line("if (seqMember->_length > totalSize - fixedHeaderLen)");
        open(w, "");
        w.line("seqMember->_length = 0;").line("printf(\"get " + tail.name + " length failed.\");").line("return -1;");
        close(w);
        w.line("if (payloadLen > fixedHeaderLen)");
        w.line("    memcpy(seqMember->_contiguousBuffer,");
        w.line("        (DDS_Char*)payload + fixedHeaderLen,");
        w.line("        payloadLen - fixedHeaderLen);");
        w.line("return 0;");
        close(w);
        w.line("if (payloadLen > 0)");
        w.line("    memcpy(seqMember->_contiguousBuffer + offset - fixedHeaderLen,");
        w.line("        payload, payloadLen);");
    } else {
        w.line("(void)cdr;").line("(void)sample;").line("(void)offset;").line("(void)totalSize;");
        w.line("(void)payload;").line("(void)payloadLen;").line("(void)fixedHeaderLen;");
    }
    w.line("return 0;");
    close(w);
    w.line("");
    w.line("DDS_Boolean " + t + "NoSerializingSupported()").line("{");
    w.line(onSite ? "    return true;" : "    return false;").line("}").line("");
    w.line("DDS_ULong " + t + "FixedHeaderLength()").line("{");
    ++w.level;
    if (onSite) {
        w.line("DDS_ULong curLen = 0;");
        for (std::size_t i = 0; i + 1 < s->members.size(); ++i) {
            const MemberInfo& m = s->members[i];
            TypeRef r = GenerationContext::resolveTypedef(m.type);
            const int size = r.kind == KindEnum ? recordAs<EnumInfo>(r)->size : recordAs<BaseTypeInfo>(r)->size;
            // An array aligns to its element, as it is written.
            if (m.dimensions.empty())
                w.line("curLen += CDRSerializerGetUntypeSize(" + std::to_string(size) + ", curLen);");
            else
                w.line("curLen += CDRSerializerGetUntypeArraySize(" + std::to_string(size) + ", " +
                       std::to_string(static_cast<unsigned long long>(CodeGenerator::dimensionProduct(m.dimensions))) +
                       ", curLen);");
        }
        w.line("curLen += CDRSerializerGetUntypeSize(4, curLen);").line("return curLen;");
    } else {
        w.line("return 0;");
    }
    close(w);
    w.line("");
    w << "#endif/*_QNDDS_INCLUDE_ONSITE_DESERILIZE*/\n\n";
}

// ---------------------------------------------------------------- the C target

void CSourceGenerator::emitCdrFunction(const TypeRef& self, void (CdrFunctions::*function)(const TypeRef&))
{
    CdrFunctions f(m_writer, cTypeName, cTypeName);
    (f.*function)(self);
}
