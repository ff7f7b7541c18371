#pragma once
// The CDR functions of a struct, union or typedef (Serialize, Deserialize,
// the size and key functions and the on-site reader), written once for the C
// and the C++ targets so that both put the same bytes on the wire; a target
// differs only in how it spells type names.
#include <initializer_list>
#include <string>
#include <vector>

#include "CSourceCodec.h"

class CdrFunctions
{
public:
    // `selfName` spells the name a definition's own functions are declared
    // under, `typeName` every reference to a type.
    // The C++ target (`cxx`): every function marks its parameters used, for
    // programs built with unused-parameter warnings as errors, and under
    // _QNDDS_INCLUDE_SPARE_TYPE the spare members of MUTABLE structs are left
    // out when equal to the stream's previous sample and restored from it.
    CdrFunctions(CodeWriter& w, ccodec::NameFn typeName, ccodec::NameFn selfName, bool cxx = false)
        : m_w(w), m_name(typeName), m_self(selfName), m_markUsed(cxx), m_spare(cxx)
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
    struct SpareForm
    {
        std::string same;                  // true when equal to the previous value; empty: always written
        std::vector<std::string> restore;  // statements restoring it; empty: none
        bool nested = false;               // a struct that sees its own previous value
    };
    SpareForm spareForm(const MemberInfo& m);
    ccodec::Ctx ctx();
    void used(std::initializer_list<const char*> parameters);
    // Writes the head of `function` (its lines: the first at the current
    // level, the others one deeper) and opens the body. A struct or union
    // whose samples hold samples gets the function itself, which calls its
    // counting form at depth 0, then the head of that form, with the depth.
    void begin(const TypeRef& self, const std::vector<std::string>& head, const std::string& function,
               const std::string& args);
    void sizeBegin(const TypeRef& self, const std::string& function);
    // A call from the function being written (ccodec::nestedCall).
    std::string call(const TypeRef& type, const std::string& function, const std::string& args);

    CodeWriter& m_w;
    ccodec::NameFn m_name;
    ccodec::NameFn m_self;
    bool m_markUsed;
    bool m_spare;
    bool m_depth = false;  // the function being written counts nesting levels
    int m_localCounter = 0;
};
