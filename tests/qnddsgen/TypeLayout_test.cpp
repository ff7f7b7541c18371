/*
 * Checks the largest serialized size computed for a type, and for structs that of the key as well.
 * checkText fills the shared GenerationContext and computeTypeSizes then works out the sizes
 * there, so the size fields may be compared only after both. A size of -1 means that there is no
 * maximum to give.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "CheckSupport.h"
#include "TestTimeouts.h"

namespace {

struct SizeCase
{
    std::string idl;
    std::string type;
    std::int64_t size;
    std::int64_t keySize;
    std::function<void(GeneratorConfig&)> configure;
};

// Looks for a struct first and then for a union, where key makes no difference. The -100 for an
// unknown name differs from -1, so a missing type cannot pass for one without a maximum.
std::int64_t sizeOf(const std::string& name, bool key)
{
    auto& ctx = GenerationContext::instance();
    if (StructInfo* s = ctx.lookupStruct(name))
        return key ? s->maxSerializedKeySize : s->maxSerializedSize;
    auto it = ctx.unions().find(name);
    return it == ctx.unions().end() ? -100 : it->second->maxSerializedSize;
}

TEST(TypeLayout, MaximumSizesOfTypes)
{
    auto unbounded = [](GeneratorConfig& c) { c.unbounded = true; };
    // A string<10> takes 4 bytes of length, 10 characters and a closing zero: 15. A nested struct
    // is not aligned as a whole: with x at 0, the three P put a at 1, 16 and 32 and b at 8, 24 and
    // 40, which ends at 48. 60000 * 60000 longs need 14400000000 bytes, more than 32 bits hold;
    // where even 64 bits are too few, the size is -1.
    const std::vector<SizeCase> cases = {
        {"@Extensibility(FINAL_EXTENSIBILITY) struct S { octet a; long b; double c; };", "S", 16, 16, nullptr},
        {"struct S { string<10> s; };", "S", 15, 15, nullptr},
        {"struct S { sequence<long, 10> s; };", "S", 44, 44, nullptr},
        {"struct S { octet a; sequence<octet, 3> s; };", "S", 11, 11, nullptr},
        {"@Extensibility(MUTABLE_EXTENSIBILITY) struct S { long a; };", "S", 12, 12, nullptr},
        {"@Extensibility(MUTABLE_EXTENSIBILITY) struct B { long a; };\n"
         "@Extensibility(MUTABLE_EXTENSIBILITY) struct D : B { long b; };",
         "D", 20, 20, nullptr},
        {"struct S {};", "S", -1, 0, nullptr},
        {"struct S { string s; };\nstruct T { S s; };\nstruct U : S { long x; };\nstruct V { sequence<S, 1> v; };",
         "V", -1, -1, unbounded},
        {"struct S { string s; };\nstruct T { S s; };", "T", -1, -1, unbounded},
        {"struct S { string s; };\nstruct U : S { long x; };", "U", -1, -1, unbounded},
        {"struct S { sequence<long> s; };", "S", 4, 4, [](GeneratorConfig& c) { c.sequenceBound = 0; }},
        {"struct Node;\nstruct Node { long v; Node next; @shared };", "Node", -1, -1, nullptr},
        {"@Extensibility(MUTABLE_EXTENSIBILITY) struct S { sequence<octet, 70000> a; };", "S", 70020, 70020, nullptr},
        {"@Extensibility(MUTABLE_EXTENSIBILITY) struct S { sequence<octet, 65000> a; };", "S", 65012, 65012, nullptr},
        {"struct K { long id; @Key string<8> name; double d; };", "K", 32, 4, nullptr},
        {"struct P { octet a; double b; };\nstruct S { octet x; P p[3]; };", "S", 48, 48, nullptr},
        {"struct S { long a[60000][60000]; };", "S", 14400000000LL, 14400000000LL, nullptr},
        {"struct K { sequence<long, 2000000000> s; @Key };", "K", 8000000004LL, 8000000004LL, nullptr},
        {"struct S { sequence<long, 2000000000> s[2000000000]; };", "S", -1, -1, nullptr},
        {"union U switch (long) { case 1: octet a; case 2: double d; };", "U", 16, 16, nullptr},
        {"@Extensibility(MUTABLE_EXTENSIBILITY) union U switch (short) { case 1: long a; };", "U", 20, 20, nullptr},
        // A sequence of itself: Java compiles it (the C and C++ targets refuse it).
        {"struct S { sequence<S> s; };", "S", -1, -1, [](GeneratorConfig& c) { c.setLanguage("JAVA"); }},
        {"@BitBound(8) enum E { A };\nstruct S { E e; long l; E f[3]; };", "S", 11, 11, nullptr},
    };
    for (const auto& c : cases) {
        auto r = gentest::checkText(c.idl, c.configure);
        ASSERT_TRUE(r.ok) << c.idl << "\n" << r.messages;
        // The clock starts after the parsing, so only the size computation counts against the
        // limit.
        auto start = std::chrono::steady_clock::now();
        TypeInfoBuilder builder;
        GenerationContext::instance().computeTypeSizes(builder);
        // Ends (a type that holds itself never does, however fast the machine).
        EXPECT_LT(std::chrono::steady_clock::now() - start, omktest::kStallLimit) << c.idl;
        EXPECT_EQ(sizeOf(c.type, false), c.size) << c.idl;
        if (GenerationContext::instance().lookupStruct(c.type)) {
            EXPECT_EQ(sizeOf(c.type, true), c.keySize) << c.idl;
        }
    }
}

TEST(TypeLayout, LongParameterHeaderFlags)
{
    auto r = gentest::checkText(
        "@Extensibility(MUTABLE_EXTENSIBILITY) struct S { sequence<octet, 70000> a; sequence<octet, 65000> b; "
        "string c; };",
        [](GeneratorConfig& c) { c.unbounded = true; });
    ASSERT_TRUE(r.ok) << r.messages;
    TypeInfoBuilder builder;
    GenerationContext::instance().computeTypeSizes(builder);
    StructInfo* s = GenerationContext::instance().lookupStruct("S");
    // Up to 70000 octets need the long header and up to 65000 do not. The string c has no bound in
    // this configuration, so it gets the long header too and makes the size of the whole struct
    // -1.
    EXPECT_TRUE(s->members[0].longParameterHeader);
    EXPECT_FALSE(s->members[1].longParameterHeader);
    EXPECT_TRUE(s->members[2].longParameterHeader);
    EXPECT_EQ(s->maxSerializedSize, -1);
}

}  // namespace
