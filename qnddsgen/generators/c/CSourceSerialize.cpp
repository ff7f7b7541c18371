// <T>Serialize, <T>Deserialize, the size functions and the key functions of
// structs, unions and typedefs.
#include "CSourceCodec.h"
#include "CSourceGenerator.h"
#include "CTypeNames.h"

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

std::string baseName(const StructInfo* s) { return cTypeName(TypeRef{KindStruct, s->base}); }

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
bool forwardKey(CodeWriter& w, const TypeRef& self, const std::string& call)
{
    if (self.kind != KindTypedef)
        return false;
    const StructInfo* k = keyedTarget(recordAs<TypedefInfo>(self));
    if (!k)
        return false;
    std::string text = call;
    const std::string kt = cTypeName(TypeRef{KindStruct, const_cast<StructInfo*>(k)});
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
void labels(CodeWriter& w, const UnionCaseInfo& c)
{
    for (auto l : c.labels)
        w.line("case " + std::to_string(l) + ":");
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

}  // namespace

// ---------------------------------------------------------------- Serialize

void CSourceGenerator::emitSerializeIgnoreListEnd(const TypeRef& self)
{
    if (self.kind != KindStruct || recordAs<StructInfo>(self)->extensibility != ExtMutable)
        return;
    const StructInfo* s = recordAs<StructInfo>(self);
    const std::string t = cTypeName(self);
    CodeWriter& w = m_writer;
    m_localCounter = 0;
    w.line("DDS_Long " + t + "SerializeIgnoreListEnd(const " + t + "* sample, CDRSerializer *cdr)").line("{");
    ++w.level;
    if (s->base) {
        const bool mutableBase = s->base->extensibility == ExtMutable;
        w.line("if (" + baseName(s) + (mutableBase ? "SerializeIgnoreListEnd((" : "Serialize((") + baseName(s) +
               "*) sample, cdr) < 0)");
        fail(w, "Serialize parent failed.", -1);
        w.line("");
    }
    parameterLocals(w);
    for (const MemberInfo& m : s->members) {
        parameter(w, m.longParameterHeader, m.id, [&] {
            Ctx c;
            c.counter = &m_localCounter;
            c.shared = m.shared;
            ccodec::serialize(w, m.type, "sample->" + m.name, m.dimensions, "", c);
        });
    }
    end(w, "return 0;");
}

void CSourceGenerator::emitSerialize(const TypeRef& self)
{
    const std::string t = cTypeName(self);
    CodeWriter& w = m_writer;
    m_localCounter = 0;
    Ctx c;
    c.counter = &m_localCounter;
    w.line("DDS_Long " + t + "Serialize(const " + t + "* sample, CDRSerializer *cdr)").line("{");
    ++w.level;
    if (self.kind == KindStruct) {
        const StructInfo* s = recordAs<StructInfo>(self);
        if (s->extensibility == ExtMutable) {
            w.line("if (" + t + "SerializeIgnoreListEnd(sample, cdr) < 0)");
            fail(w, "serialize sample ignore list end failed.", -1);
            listEnd(w);
        } else {
            if (s->base) {
                w.line("if (" + baseName(s) + "Serialize((" + baseName(s) + "*) sample, cdr) < 0)");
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
            labels(w, uc);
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

void CSourceGenerator::emitDeserialize(const TypeRef& self)
{
    const std::string t = cTypeName(self);
    CodeWriter& w = m_writer;
    m_localCounter = 0;
    Ctx c;
    c.counter = &m_localCounter;
    w.line("DDS_Long " + t + "Deserialize(");
    ++w.level;
    w.line(t + "* sample,").line("CDRDeserializer* cdr,").line("QNMemPool* pool)");
    w.dedent();
    w.line("{");
    ++w.level;
    if (self.kind == KindStruct) {
        const StructInfo* s = recordAs<StructInfo>(self);
        if (s->extensibility == ExtMutable) {
            if (s->base) {
                // A mutable base reads the whole list, which is then read again here;
                // any other base is read on from where its bytes end.
                const bool mutableBase = s->base->extensibility == ExtMutable;
                if (mutableBase)
                    w.line("CDRDeserializerPushState(cdr);");
                w.line("if (" + baseName(s) + "Deserialize((" + baseName(s) + "*) sample, cdr, pool) < 0)");
                fail(w, "deserialize parent failed.", -2);
                if (mutableBase)
                    w.line("CDRDeserializerPopState(cdr);");
                w.line("");
            }
            parameterLoop(w, [&] {
                for (const MemberInfo& m : s->members) {
                    w.line("case " + std::to_string(m.id) + ":");
                    open(w, "");
                    c.shared = m.shared;
                    ccodec::deserialize(w, m.type, "sample->" + m.name, m.dimensions, "", c);
                    w.line("break;");
                    close(w);
                    w.line("");
                }
            });
        } else {
            bool fromBase = false;
            const std::string lastKey = GenerationContext::findMarkedMember(s, fromBase);
            const bool extensible = s->extensibility == ExtExtensible;
            bool afterKey = lastKey.empty() || fromBase;
            if (extensible) {
                if (lastKey.empty())
                    w.line("/*no key*/");
                else if (fromBase)
                    w.line("// has key(in the base) :last key name:" + lastKey);
                else
                    w.line("//has key :last key name:" + lastKey);
            }
            if (s->base) {
                w.line("if (" + baseName(s) + "Deserialize((" + baseName(s) + "*) sample, cdr, pool) < 0)");
                fail(w, "deserialize parent failed.", -2);
                w.line("");
                if (extensible && fromBase)
                    w.line("// last key has been Deserialied");
            }
            ccodec::bitFieldDeserialize(w, s);
            for (const MemberInfo& m : s->members) {
                if (m.bitWidth > 0)
                    continue;
                Ctx mc = c;
                mc.shared = m.shared;
                // A shared member's presence marker is always strict.
                mc.tolerant = extensible && afterKey && !m.shared;
                mc.owner = s;
                mc.member = m.name;
                ccodec::deserialize(w, m.type, "sample->" + m.name, m.dimensions, "", mc);
                if (!extensible)
                    w.line("");
                if (extensible && !fromBase && m.name == lastKey) {
                    w.line("//last key :" + lastKey + " has been Deserialized");
                    afterKey = true;
                }
            }
        }
    } else if (self.kind == KindUnion) {
        const UnionInfo* u = recordAs<UnionInfo>(self);
        if (u->extensibility == ExtMutable) {
            parameterLoop(w, [&] {
                w.line("case 0:");
                open(w, "");
                ccodec::deserialize(w, u->discriminator, "sample->_d", {}, "", c);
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
        } else {
            ccodec::deserialize(w, u->discriminator, "sample->_d", {}, "", c);
            w.line("");
            w.line("switch (sample->_d)").line("{");
            ++w.level;
            for (const UnionCaseInfo& uc : u->cases) {
                labels(w, uc);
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

void sizeHead(CodeWriter& w, const std::string& t, const std::string& fn)
{
    w.line("DDS_ULong " + t + fn + "(const " + t + "* sample, DDS_ULong currentAlignment)").line("{");
    ++w.level;
    w.line("DDS_ULong initialAlignment = currentAlignment;");
}

void sizeEnd(CodeWriter& w) { end(w, "return currentAlignment - initialAlignment;"); }

}  // namespace

void CSourceGenerator::emitSampleSizeIgnoreListEnd(const TypeRef& self)
{
    if (self.kind != KindStruct || recordAs<StructInfo>(self)->extensibility != ExtMutable)
        return;
    const StructInfo* s = recordAs<StructInfo>(self);
    const std::string t = cTypeName(self);
    CodeWriter& w = m_writer;
    m_localCounter = 0;
    sizeHead(w, t, "GetSerializedSampleSizeIgnoreListEnd");
    w.line("DDS_ULong tmpAlignment;");
    if (s->base) {
        const bool mutableBase = s->base->extensibility == ExtMutable;
        w.line("currentAlignment += " + baseName(s) +
               (mutableBase ? "GetSerializedSampleSizeIgnoreListEnd((" : "GetSerializedSampleSize((") + baseName(s) +
               "*) sample, currentAlignment);");
    }
    for (const MemberInfo& m : s->members) {
        parameterSize(w, m.longParameterHeader, [&] {
            Ctx c;
            c.counter = &m_localCounter;
            c.shared = m.shared;
            ccodec::sampleSize(w, m.type, "sample->" + m.name, m.dimensions, c);
        });
    }
    w.line("(void)tmpAlignment;");
    sizeEnd(w);
}

void CSourceGenerator::emitSampleSize(const TypeRef& self)
{
    const std::string t = cTypeName(self);
    CodeWriter& w = m_writer;
    m_localCounter = 0;
    Ctx c;
    c.counter = &m_localCounter;
    sizeHead(w, t, "GetSerializedSampleSize");
    if (self.kind == KindStruct) {
        const StructInfo* s = recordAs<StructInfo>(self);
        if (s->extensibility == ExtMutable) {
            w.line("currentAlignment += " + t + "GetSerializedSampleSizeIgnoreListEnd(sample, currentAlignment);");
            w.line("currentAlignment += CDRSerializerGetUntypeSize(4, currentAlignment);");
        } else {
            if (s->base)
                w.line("currentAlignment += " + baseName(s) + "GetSerializedSampleSize((" + baseName(s) +
                       "*) sample, currentAlignment);");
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
            labels(w, uc);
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

void CSourceGenerator::emitStructSerializeKeyIgnoreListEnd(StructInfo* s)
{
    if (s->extensibility != ExtMutable || !s->hasKey)
        return;
    const std::string t = cTypeName(TypeRef{KindStruct, s});
    CodeWriter& w = m_writer;
    m_localCounter = 0;
    w.line("DDS_Long " + t + "SerializeKeyIgnoreListEnd(const " + t + "* sample, CDRSerializer *cdr)").line("{");
    ++w.level;
    if (s->base && s->base->hasKey) {
        const bool mutableBase = s->base->extensibility == ExtMutable;
        w.line("if (" + baseName(s) + (mutableBase ? "SerializeKeyIgnoreListEnd((" : "SerializeKey((") + baseName(s) +
               "*) sample, cdr) < 0)");
        fail(w, "SerializeKey parent failed.", -1);
        w.line("");
    }
    parameterLocals(w);
    for (const MemberInfo& m : s->members) {
        if (!m.key)
            continue;
        parameter(w, m.longParameterHeader, m.id, [&] {
            Ctx c;
            c.counter = &m_localCounter;
            c.keyOnly = true;
            ccodec::serialize(w, m.type, "sample->" + m.name, m.dimensions, "", c);
        });
    }
    end(w, "return 0;");
}

void CSourceGenerator::emitSerializeKey(const TypeRef& self)
{
    const std::string t = cTypeName(self);
    CodeWriter& w = m_writer;
    m_localCounter = 0;
    w.line("DDS_Long " + t + "SerializeKey(const " + t + "* sample, CDRSerializer *cdr)").line("{");
    ++w.level;
    if (forwardKey(w, self, "@SerializeKey((const @*) sample, cdr)"))
        return;
    if (self.kind != KindStruct || !recordAs<StructInfo>(self)->hasKey) {
        end(w, "return " + t + "Serialize(sample, cdr) < 0 ? -1 : 0;");
        return;
    }
    const StructInfo* s = recordAs<StructInfo>(self);
    if (s->extensibility == ExtMutable) {
        w.line("if (" + t + "SerializeKeyIgnoreListEnd(sample, cdr) < 0)");
        fail(w, "serialize sample ignore list end failed.", -1);
        listEnd(w);
    } else {
        if (s->base && s->base->hasKey) {
            w.line("if (" + baseName(s) + "SerializeKey((" + baseName(s) + "*) sample, cdr) < 0)");
            fail(w, "SerializeKey parent failed.", -1);
            w.line("");
        }
        for (const MemberInfo& m : s->members) {
            if (!m.key)
                continue;
            Ctx c;
            c.counter = &m_localCounter;
            c.keyOnly = true;
            ccodec::serialize(w, m.type, "sample->" + m.name, m.dimensions, "", c);
            w.line("");
        }
    }
    end(w, "return 0;");
}

void CSourceGenerator::emitDeserializeKey(const TypeRef& self)
{
    const std::string t = cTypeName(self);
    CodeWriter& w = m_writer;
    m_localCounter = 0;
    w.line("DDS_Long " + t + "DeserializeKey(");
    ++w.level;
    w.line(t + "* sample,").line("CDRDeserializer* cdr,").line("QNMemPool* pool)");
    w.dedent();
    w.line("{");
    ++w.level;
    if (forwardKey(w, self, "@DeserializeKey((@*) sample, cdr, pool)"))
        return;
    if (self.kind != KindStruct || !recordAs<StructInfo>(self)->hasKey) {
        end(w, "return " + t + "Deserialize(sample, cdr, pool) < 0 ? -1 : 0;");
        return;
    }
    const StructInfo* s = recordAs<StructInfo>(self);
    Ctx c;
    c.counter = &m_localCounter;
    c.keyOnly = true;
    if (s->extensibility == ExtMutable) {
        if (s->base && s->base->hasKey) {
            const bool mutableBase = s->base->extensibility == ExtMutable;
            if (mutableBase)
                w.line("CDRDeserializerPushState(cdr);");
            w.line("if (" + baseName(s) + "DeserializeKey((" + baseName(s) + "*) sample, cdr, pool) < 0)");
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
            w.line("if (" + baseName(s) + "DeserializeKey((" + baseName(s) + "*) sample, cdr, pool) < 0)");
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

void CSourceGenerator::emitKeySizeIgnoreListEnd(const TypeRef& self)
{
    if (self.kind != KindStruct)
        return;
    const StructInfo* s = recordAs<StructInfo>(self);
    if (s->extensibility != ExtMutable || !s->hasKey)
        return;
    const std::string t = cTypeName(self);
    CodeWriter& w = m_writer;
    m_localCounter = 0;
    sizeHead(w, t, "GetSerializedKeySizeIgnoreListEnd");
    w.line("DDS_ULong tmpAlignment;");
    if (s->base && s->base->hasKey) {
        const bool mutableBase = s->base->extensibility == ExtMutable;
        w.line("currentAlignment += " + baseName(s) +
               (mutableBase ? "GetSerializedKeySizeIgnoreListEnd((" : "GetSerializedKeySize((") + baseName(s) +
               "*) sample, currentAlignment);");
    }
    for (const MemberInfo& m : s->members) {
        if (!m.key)
            continue;
        parameterSize(w, m.longParameterHeader, [&] {
            Ctx c;
            c.counter = &m_localCounter;
            c.keyOnly = true;
            ccodec::sampleSize(w, m.type, "sample->" + m.name, m.dimensions, c);
        });
    }
    w.line("(void)tmpAlignment;");
    sizeEnd(w);
}

void CSourceGenerator::emitKeySize(const TypeRef& self)
{
    const std::string t = cTypeName(self);
    CodeWriter& w = m_writer;
    m_localCounter = 0;
    if (self.kind != KindStruct || !recordAs<StructInfo>(self)->hasKey) {
        w.line("DDS_ULong " + t + "GetSerializedKeySize(const " + t + "* sample, DDS_ULong currentAlignment)").line("{");
        ++w.level;
        if (!forwardKey(w, self, "@GetSerializedKeySize((const @*) sample, currentAlignment)"))
            end(w, "return " + t + "GetSerializedSampleSize(sample, currentAlignment);");
        return;
    }
    const StructInfo* s = recordAs<StructInfo>(self);
    sizeHead(w, t, "GetSerializedKeySize");
    if (s->extensibility == ExtMutable) {
        w.line("currentAlignment += " + t + "GetSerializedKeySizeIgnoreListEnd(sample, currentAlignment);");
        w.line("currentAlignment += CDRSerializerGetUntypeSize(4, currentAlignment);");
    } else {
        if (s->base && s->base->hasKey)
            w.line("currentAlignment += " + baseName(s) + "GetSerializedKeySize((" + baseName(s) +
                   "*) sample, currentAlignment);");
        for (const MemberInfo& m : s->members) {
            if (!m.key)
                continue;
            Ctx c;
            c.counter = &m_localCounter;
            c.keyOnly = true;
            ccodec::sampleSize(w, m.type, "sample->" + m.name, m.dimensions, c);
        }
    }
    sizeEnd(w);
}
