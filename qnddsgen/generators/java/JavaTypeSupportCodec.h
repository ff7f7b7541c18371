#pragma once
// Statement writers of the generated Java CDR code: one value written, read
// or sized on the C target's wire.
#include <functional>
#include <string>
#include <vector>

#include "CodeWriter.h"
#include "TypeInfo.h"

namespace jcodec {

enum class Mode { Write, Read, Size };

struct Emit
{
    CodeWriter& w;
    Mode mode;
    bool key = false;  // nested structs contribute their key
    int counter = 0;   // fresh local names within one generated method
};

// Where a value lives: a field or array element (assigned), or a sequence slot (set_at).
struct Slot
{
    std::string get;
    std::string seq;
    std::string index;
    std::string assign(const std::string& value) const;
};

void value(Emit& e, const TypeRef& type, const Slot& at, bool shared);
// One member: its typedef dimensions joined to its own, one flat loop over them.
void member(Emit& e, TypeRef type, const std::string& access, const std::vector<std::int64_t>& dims, bool shared);
void bitFields(Emit& e, const StructInfo* s);

// Follows typedefs that add dimensions; returns every dimension, leaves the element in `type`.
std::vector<std::int64_t> flatten(TypeRef& type, const std::vector<std::int64_t>& dims);
int wireSize(const TypeRef& resolved);
std::string typeSupportOf(const TypeRef& type);

// Unions: Java switches on int only, so a 64-bit discriminator (a long
// field) is switched on the position of its case, which the type support's
// caseOf method finds.
bool wideDiscriminator(const UnionInfo* u);
std::string unionSwitch(const UnionInfo* u);
// The "case" lines of case `index`, "default:" included.
void unionCaseLabels(CodeWriter& w, const UnionInfo* u, std::size_t index);
// The caseOf method of a union with a wide discriminator; nothing otherwise.
void caseOfMethod(CodeWriter& w, const UnionInfo* u);

void fail(CodeWriter& w, const std::string& message, int code);
// `body` inside the nesting level just taken, given back however it ends.
void inLevel(CodeWriter& w, const std::function<void()>& body);
extern const char* const kNesting;  // the binding's nesting counter
void open(CodeWriter& w, const std::string& head);
void close(CodeWriter& w);

}  // namespace jcodec
