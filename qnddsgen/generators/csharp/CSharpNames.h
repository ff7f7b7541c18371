#pragma once
// Names of the C# target: type names, the binding's built-in sequence
// classes and type-kind names, namespace blocks and file stems.
#include <cstdint>
#include <map>
#include <string>

#include "CodeWriter.h"
#include "TypeInfo.h"

// The C# name of a type; types inside modules are dotted.
std::string csharpTypeName(int kind, const InfoRecord* target);
inline std::string csharpTypeName(const TypeRef& type) { return csharpTypeName(type.kind, type.record); }
// The name code uses for a type: its C# name, written from the global
// namespace down when a module defines a name the C# name starts with (in
// that module's namespace the module's own name would be found first).
std::string csharpReferenceName(int kind, const InfoRecord* target);
inline std::string csharpReferenceName(const TypeRef& type) { return csharpReferenceName(type.kind, type.record); }
// "intSeq" and the like become the qualified built-in sequence class; any
// other name comes back unchanged.
std::string csharpBuiltinSequenceName(const std::string& name);
bool isCSharpBuiltinSequence(const std::string& name);
// The binding's `TCTypeKind` member for a DDS kind name.
std::string csharpTypeKindName(const std::string& ddsKindName);
// The type of a union's _d field: long for 64-bit discriminators, int otherwise.
std::string csharpDiscriminatorType(const UnionInfo* u);
// The _d a new union starts with: an enum discriminator's first literal, else 0.
std::string csharpInitialDiscriminator(const UnionInfo* u);
// A case label of the union's switch on _d; a 32-bit label above the int
// range is the int of the same bits, as _d holds it.
std::string csharpCaseLabel(const UnionInfo* u, std::int64_t label);
// One namespace block per component of a dotted module path; returns how many.
int openCSharpNamespaces(CodeWriter& writer, const std::string& modulePath);

// The stems of the type files of a run: a type's plain name, unless a type
// of file scope, or one walked earlier in this run, already took that stem;
// then the module path joined with "_" goes before it (file-scope types have
// none, so they keep their names first). Typedefs in modules always carry
// that prefix. Worked out once, at the first look-up.
class CSharpFileStems
{
public:
    const std::string& of(const InfoRecord* type);

private:
    bool m_ready = false;
    std::map<const InfoRecord*, std::string> m_stems;
};
