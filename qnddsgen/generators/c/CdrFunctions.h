#pragma once
// The CDR functions of a struct, union or typedef (Serialize, Deserialize,
// the size and key functions and the on-site reader), written once for the C
// and the C++ targets so that both put the same bytes on the wire; a target
// differs only in how it spells type names.
#include <string>

#include "CSourceCodec.h"

class CdrFunctions
{
public:
    // `selfName` spells the name a definition's own functions are declared
    // under, `typeName` every reference to a type.
    CdrFunctions(CodeWriter& w, ccodec::NameFn typeName, ccodec::NameFn selfName)
        : m_w(w), m_name(typeName), m_self(selfName)
    {
    }

    void serializeIgnoreListEnd(const TypeRef& self);
    void serialize(const TypeRef& self);
    void deserialize(const TypeRef& self);
    void sampleSizeIgnoreListEnd(const TypeRef& self);
    void sampleSize(const TypeRef& self);
    void serializeKeyIgnoreListEnd(const TypeRef& self);
    void serializeKey(const TypeRef& self);
    void deserializeKey(const TypeRef& self);
    void keySizeIgnoreListEnd(const TypeRef& self);
    void keySize(const TypeRef& self);
    // OnSiteDeserialize, NoSerializingSupported and FixedHeaderLength; real
    // bodies for a non-MUTABLE struct of leading base members and a byte tail.
    void onSiteDeserialize(const TypeRef& self);

private:
    ccodec::Ctx ctx();

    CodeWriter& m_w;
    ccodec::NameFn m_name;
    ccodec::NameFn m_self;
    int m_localCounter = 0;
};
