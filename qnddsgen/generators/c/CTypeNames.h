#pragma once
// C names of IDL types and the naming helpers every C emitter shares.
#include <cstdint>
#include <string>

#include "TypeInfo.h"

std::string cTypeName(const TypeRef& type);
// The type's name with its modules as the IDL writes them ("M::P", "M::PSeq"),
// before any language flattens it.
std::string rawTypeName(const TypeRef& type);
// A qualified IDL name as C spells it: a leading "::" dropped, every other "::" as "_".
std::string flattenCName(std::string name);
std::string memberVariableStem(const std::string& expression);
// The printf conversion of a value of that IDL base type; "%x" for any other name.
std::string cPrintFormat(const std::string& idlName);
// The discriminator a new union starts with, one every reader takes: the
// first literal of an enum (as `literal` names it), false, or the marker
// -0x1234 converted to the discriminator type (as `typeName` names it).
std::string initialDiscriminator(const UnionInfo* u, std::string (*literal)(const TypeRef& enumType),
                                 std::string (*typeName)(const TypeRef&));
// A union label in a type code's 32-bit label array: a label beyond 32 bits
// is cast to the bits the array keeps.
std::string typeCodeLabel(std::int64_t label);
// A union case label as C and C++ write it: a label of an unsigned 64-bit
// discriminator from 2^63 up keeps its unsigned value (C++ refuses the
// negative bit pattern as a narrowing conversion).
std::string cCaseLabel(const UnionInfo* u, std::int64_t label);
// True when the alias declares "<alias>Seq" outside the per-type declarations
// (which a direct alias of a struct, enum or union gets): an alias without
// dimensions of a base type, string or enum, or of a struct or union through
// other aliases none of which has dimensions.
bool ownsSequence(const TypedefInfo* td);
