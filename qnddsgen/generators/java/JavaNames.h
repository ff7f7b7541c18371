#pragma once
// Java names of IDL types, and the folder and package of a definition's files.
#include <cstdint>
#include <string>
#include <vector>

#include "CodeWriter.h"
#include "TypeInfo.h"

// The dotted scoped name of a user type, the primitive of a base type (also
// behind typedefs), "String", or the element name followed by "Seq".
std::string javaTypeName(int kind, InfoRecord* record);
std::string javaTypeName(const TypeRef& type);
// The qualified class of a built-in sequence ("intSeq" is the LongSeq class); other names unchanged.
std::string javaBuiltinSequenceName(const std::string& name);
std::string javaSimpleName(const std::string& dotted);
std::string javaPackagePart(const std::string& dotted);
// Output directory plus one folder per enclosing module, each created on the way.
std::string javaOutputFolder(const ModuleInfo* scope);
// The package of a struct, typedef, enum or union; writes its package line when not empty.
std::string writeJavaPackageLine(CodeWriter& writer, int kind, InfoRecord* definition);
bool refersToDefaultPackage(const std::string& package, const std::string& javaType);

// The package of a scope: -java_package and the module names joined by ".".
std::string javaPackageOf(const ModuleInfo* scope);
// How generated code names a type from any package: user types carry the
// -java_package prefix, built-in sequences their infrastructure class.
std::string javaReferenceName(const TypeRef& type);

// What the data classes do with a member, by the type behind its typedefs.
enum class JavaMemberKind {
    Object,       // struct, union or a typedef class: created, copied with copy()
    Enum,         // enum instance of its own
    Shared,       // forward-declared struct: null until set, deep-copied when present
    Sequence,     // created, bounded with maximum(), copied with copy()
    Text,         // String, also behind a typedef
    Primitive,    // base type
    TypedefPrimitive,  // typedef whose chain ends in a base type
};

struct JavaMember
{
    JavaMemberKind kind = JavaMemberKind::Primitive;
    std::string type;                  // Java type of one element
    std::vector<std::int64_t> dimensions;  // the member's, then those of its typedefs
    std::int64_t bound = 0;            // of a plain sequence
    bool referencesUserType = false;   // the type lives in a package of its own
    // Product of the dimensions: the length of the one flat Java array.
    std::int64_t count() const;
    bool isArray() const { return !dimensions.empty(); }
};

// A @shared struct member is held like a forward-declared one: it may refer to its own struct.
JavaMember describeJavaMember(const TypeRef& type, const std::vector<std::int64_t>& dimensions, bool shared = false);
