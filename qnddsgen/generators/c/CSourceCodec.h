#pragma once
// Statement writers of the generated CDR codec: serialization,
// deserialization, sizes and keys of one member expression.
#include <string>
#include <vector>

#include "CTypeNames.h"
#include "CodeWriter.h"
#include "TypeInfo.h"

class CSourceGenerator;

namespace ccodec {

// How the target spells a type reference (the C or the C++ type name).
using NameFn = std::string (*)(const TypeRef&);

struct Ctx
{
    int* counter = nullptr;          // fresh local names within one generated function
    bool shared = false;             // the member is a pointer (@shared)
    bool keyOnly = false;            // nested types contribute their key
    NameFn typeName = cTypeName;
    // The function counts nesting levels: `depth` holds the current sample's.
    bool depth = false;
};

// The call of `function` of `type` (a struct or union) with `args`: the
// counting form "<function>Depth" when the type holds samples and the caller
// counts (`depth`), one level deeper when `deeper`.
std::string nestedCall(bool depth, const TypeRef& type, const std::string& function, const std::string& args,
                       bool deeper = false);
// "if (depth >= <limit>)" with a failure block: one more level is refused.
void refuseDeeper(CodeWriter& w, const std::string& message, int code);
// The conditions under which one more level is followed, or refused.
std::string deeperAllowed();
std::string tooDeep();
// Writes a function head (its first line at the current level, the others
// one deeper) and opens the body. When `counting`, first the function as
// declared, which calls "<function>Depth(<args>, 0)" (`forwardToCounting`),
// then the head of that form (`countingHead`); the body is that form's.
void functionHead(CodeWriter& w, const std::vector<std::string>& head, const std::string& function,
                  const std::string& args, bool counting, bool returns = true);
void forwardToCounting(CodeWriter& w, const std::vector<std::string>& head, const std::string& function,
                       const std::string& args, bool returns);
// `head` of `function` renamed "<function>Depth", with "DDS_ULong depth" last.
std::vector<std::string> countingHead(const std::vector<std::string>& head, const std::string& function);
// The head lines and "{", one level deeper for the body.
void openHead(CodeWriter& w, const std::vector<std::string>& head);
// True when the functions of the struct or union `self` count levels.
bool counts(const TypeRef& self);
// The prototypes of the counting forms of `self`, named `t` (none when it
// does not count), for the C and the C++ headers: first line, then the others.
std::vector<std::vector<std::string>> countingPrototypes(const TypeRef& self, const std::string& t);

void serialize(CodeWriter& w, const TypeRef& t, const std::string& access, const std::vector<std::int64_t>& dims,
               const std::string& name, Ctx ctx);
void deserialize(CodeWriter& w, const TypeRef& t, const std::string& access, const std::vector<std::int64_t>& dims,
                 const std::string& name, Ctx ctx);
void sampleSize(CodeWriter& w, const TypeRef& t, const std::string& access, const std::vector<std::int64_t>& dims,
                Ctx ctx);
// Block helpers of the generated text: a failure block, "{" with an optional
// head line, and the matching "}".
void fail(CodeWriter& w, const std::string& message, int code);
void open(CodeWriter& w, const std::string& head);
void close(CodeWriter& w);

// Bit fields of a struct: packing, unpacking and their packed size.
void bitFieldSerialize(CodeWriter& w, const StructInfo* s);
void bitFieldDeserialize(CodeWriter& w, const StructInfo* s, NameFn typeName);
void bitFieldSize(CodeWriter& w, const StructInfo* s);

}  // namespace ccodec
