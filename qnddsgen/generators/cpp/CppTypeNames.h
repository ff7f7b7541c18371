#pragma once
// How every C++ emitter spells IDL types, member paths and numbers.
#include <cstdint>
#include <string>
#include <vector>

#include "CodeWriter.h"
#include "TypeInfo.h"

std::string cppTypeName(const TypeRef& type);
// The C++ type name up to its last "::"; empty when it has none.
std::string cppScopeOf(const TypeRef& type);
// The C++ type name from the global scope ("::A::S"), for the places where a
// member, a parameter or a class member of the same spelling would hide it.
std::string cppQualifiedTypeName(const TypeRef& type);
// The printf conversion of a value of that IDL base type; "%x" for any other name.
std::string printFormat(const std::string& baseTypeName);
// The member part of an access path such as "self->a", for names of generated locals.
std::string plainMemberName(const std::string& accessPath);
// Bits a run of bit fields occupies in its last 32-bit unit.
int bitFieldTailWidth(const std::vector<int>& widths);
std::string uint64ToString(std::uint64_t value);

// The name a definition is declared under in the C++ files: its own name in
// namespace mode, its flattened name (the one every reference uses) in
// prefix mode.
std::string cppDeclaredName(const TypeRef& self);

// The three-line banner of every C++ file, in UTF-8 like the rest of the text
// until it is written.
extern const char* const kCppBanner;
// Writes a writer's text in the generated files' encoding (GB2312); a text
// that cannot be converted or written is reported and fails the run.
bool writeCppOutputFile(const CodeWriter& writer, const std::string& fileName, int role = 0);
// Names the file a writer's text is for, so that a large text grows there.
void cppOutputFor(CodeWriter& writer, const std::string& fileName);
