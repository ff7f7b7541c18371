/*
 * Runs small IDL texts through the checker and compares what comes back: the messages for texts
 * that must be refused, and the recorded definitions for texts that must pass. gentest::checkText
 * takes the text and, optionally, a function that changes the configuration; the tests then read
 * the outcome through the GenerationContext and GeneratorConfig singletons. These reflect the
 * latest call, so expectations on them have to stand between their own checkText and the next one.
 * Annotations in these texts come after the member they belong to, but before a type definition.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CheckSupport.h"

namespace {

// The place as messages spell it for a definition outside any module: the module name is present
// but empty. Some messages leave the module out altogether and so do not use this text.
const std::string kIn = " in module \"\" in file \"a.idl\"";

TEST(TypeInfoBuilder, RefusedDefinitionsNameTheirPlace)
{
    struct Case
    {
        std::string idl;
        std::string message;
    };
    std::string deepTypedefs = "typedef long T0;\n";
    for (int i = 1; i <= 64; ++i)
        deepTypedefs += "typedef T" + std::to_string(i - 1) + " T" + std::to_string(i) + ";\n";
    // The pair in brackets is the line and column, counted from 1, of the definition, member or
    // annotation at fault. With @BitWidth(3) @Key after a member, the second annotation is the one
    // reported, at column 33; with the two swapped, the message changes as well. Several numbers
    // sit just past a limit: 65536 * 65536 is 4294967296, one more than allowed, and is caught
    // both in one member and split over a typedef. 4294967297 would become 1 if cut to 32 bits, so
    // it shows that the value is checked at full width.
    const std::vector<Case> cases = {
        {"struct Point { long x; };\nstruct Point { long y; };",
         "[Error] Name \"Point\" defined as type \"struct\"" + kIn +
             " conflicted with another definition with type \"struct\" (a.idl:2:1)"},
        {"enum E { A };\nstruct A { long x; };",
         "[Error] Name \"A\" defined as type \"struct\"" + kIn +
             " conflicted with another definition with type \"enum literal\" (a.idl:2:1)"},
        {"module M { struct S { long x; }; typedef long S; };",
         "[Error] Name \"M::S\" defined as type \"typedef\" in module \"M\" in file \"a.idl\" conflicted with "
         "another definition with type \"struct\" (a.idl:1:34)"},
        {"struct S : Base { long x; };", "[Error] Can not refer type \"Base\"" + kIn + " (a.idl:1:1)"},
        {"struct S { wchar c; };", "[Error] Can not refer type \"wchar\"" + kIn + " (a.idl:1:12)"},
        {"struct S { Missing m; };", "[Error] Can not refer type \"Missing\"" + kIn + " (a.idl:1:12)"},
        {"enum E { A };\nstruct S : E { long x; };",
         "[Error] Can not use type \"E\" declared as \"enum\" in combination type \"S\"" + kIn + " (a.idl:2:1)"},
        {"struct S : S { long x; };",
         "[Error] Can not use type \"S\" declared as \"struct\" in combination type \"S\"" + kIn + " (a.idl:1:1)"},
        {"struct S {\n  sequence<sequence<long> > s; };",
         "[Error] Feature \"sequence<sequence> or sequence<string>\" in file \"a.idl\" is not supported (a.idl:2:3)"},
        {"module M { struct S { long x; @ID(300000000) }; };",
         "[Error] Value \"x id\" in file \"a.idl\" module \"M\" is not valid, expected value: 0 <= x id <= "
         "268435455, actual value: 300000000 (a.idl:1:31)"},
        {"struct S { long x; @ID(4294967296) };",
         "[Error] Value \"x id\" in file \"a.idl\" is not valid, expected value: 0 <= x id <= 268435455, actual "
         "value: 4294967296 (a.idl:1:20)"},
        {"enum E { A, X = 3000000000 };",
         "[Error] Value \"X\" in file \"a.idl\" is not valid, expected value: -2147483648 <= X <= 2147483647, actual "
         "value: 3000000000 (a.idl:1:13)"},
        {"enum E { A = 5, B = 2147483648 };",
         "[Error] Value \"B\" in file \"a.idl\" is not valid, expected value: -2147483648 <= B <= 2147483647, actual "
         "value: 2147483648 (a.idl:1:17)"},
        {"enum E { A = 2147483647, B };",
         "[Error] Value \"B\" in file \"a.idl\" is not valid, expected value: -2147483648 <= B <= 2147483647, actual "
         "value: 2147483648 (a.idl:1:26)"},
        {"@BitBound(33) enum E { A };",
         "[Error] Value \"E bitbound\" in file \"a.idl\" is not valid, expected value: 1 <= E bitbound <= 32, actual "
         "value: 33 (a.idl:1:1)"},
        {"struct S { long a; @BitWidth(33) };",
         "[Error] Value \"a bitwidth\" in file \"a.idl\" is not valid, expected value: 0 < a bitwidth <= 32, actual "
         "value: 33 (a.idl:1:20)"},
        {"struct S { long a; @BitWidth(4294967297) };",
         "[Error] Value \"a bitwidth\" in file \"a.idl\" is not valid, expected value: 0 < a bitwidth <= 32, actual "
         "value: 4294967297 (a.idl:1:20)"},
        {"struct S { octet a; @BitWidth(9) };",
         "[Error] Value \"a bitwidth\" in file \"a.idl\" is not valid, expected value: 0 < a bitwidth <= 8, actual "
         "value: 9 (a.idl:1:21)"},
        {"struct S { short a; @BitWidth(3) };",
         "[Error] Feature \"bitwidth for short\" in file \"a.idl\" location \"a\" is not supported (a.idl:1:21)"},
        {"struct S { sequence<long> a; @BitWidth(3) };",
         "[Error] Feature \"bitwidth for \" in file \"a.idl\" location \"a\" is not supported (a.idl:1:30)"},
        {"struct S { long a[2]; @BitWidth(3) };",
         "[Error] Feature \"bitwidth for sequence or array\" in file \"a.idl\" location \"a\" is not supported "
         "(a.idl:1:23)"},
        {"struct S { long a; @BitWidth(3) @Key };",
         "[Error] Property \"a key flag\" conflicts with property \"bit field\"" + kIn + " (a.idl:1:33)"},
        {"struct S { long a; @Key @BitWidth(3) };",
         "[Error] Feature \"bitwidth for key member\" in file \"a.idl\" location \"a\" is not supported (a.idl:1:25)"},
        {"struct B { long x; };\n@Extensibility(MUTABLE_EXTENSIBILITY) struct S : B { long y; };",
         "[Error] Property \"S extensibility\" conflicts with property \"B extensibility\"" + kIn + " (a.idl:2:1)"},
        {"struct N;\nstruct S { N n; };",
         "[Error] Can not use type \"N\" declared as \"FwdStruct\" for member \"n\" in combination type \"S\"" + kIn +
             " (a.idl:2:12)"},
        {"struct N;\nstruct S { N n; @shared };",
         "[Error] Unresolved symbol \"N\"" + kIn + " (a.idl:1:1)"},
        {"union U switch (long) { case X: long a; };",
         "[Error] Feature \"union case with type \" in file \"a.idl\" location \"U\" is not supported (a.idl:1:25)"},
        {"struct S { long x; long y; @ID(0) };",
         "[Error] 在类型 \"S \" 中，成员 \"x\" 和 \"y\" ID冲突 (a.idl:1:20)\n"},
        {"module M { struct S { long x; long y; @ID(0) }; struct T { long z; }; };",
         "[Error] 在类型 \"S \" 中，成员 \"x\" 和 \"y\" ID冲突 (a.idl:1:31)\n"},
        {"enum E { A };\nstruct S { A a; };",
         "[Error] Can not use type \"A\" declared as \"enum literal\"" + kIn + " (a.idl:2:12)"},
        {"@Service interface I { void f(); };\nstruct S { I i; };",
         "[Error] Can not use type \"I\" declared as \"\"" + kIn + " (a.idl:2:12)"},
        {"struct N;\nstruct S { sequence<N> s; };",
         "[Error] Can not use type \"N\" declared as \"FwdStruct\" in combination type \"sequence\"" + kIn +
             " (a.idl:2:12)"},
        {"struct N;\ninterface I { void f(in N n); };",
         "[Error] Can not use type \"N\" declared as \"FwdStruct\" for member \"n\" in combination type \"I\"" + kIn +
             " (a.idl:2:22)"},
        {"struct N;\ninterface I { N f(); };",
         "[Error] Can not use type \"N\" declared as \"FwdStruct\" for member \"f\" in combination type \"I\"" + kIn +
             " (a.idl:2:15)"},
        {"typedef float F;\nunion U switch (F) { case 1: long a; };",
         "[Error] Can not use type \"F\" declared as \"base\" in combination type \"U\"" + kIn + " (a.idl:2:17)"},
        {"union U switch (long) { case 1: long a; case 2: case 1: long b; };",
         "[Error] Can not use type \"case 1\" declared as \"repeated label\" in combination type \"U\"" + kIn +
             " (a.idl:1:41)"},
        {"union U switch (long) { default: long a; default: long b; };",
         "[Error] Can not use type \"default\" declared as \"repeated label\" in combination type \"U\"" + kIn +
             " (a.idl:1:42)"},
        {"struct S { long a; S s; };",
         "[Error] Can not use type \"S\" declared as \"struct\" for member \"s\" in combination type \"S\"" + kIn +
             " (a.idl:1:20)"},
        {"union U switch (long) { case 1: U u[2]; };",
         "[Error] Can not use type \"U\" declared as \"union\" for member \"u\" in combination type \"U\"" + kIn +
             " (a.idl:1:25)"},
        {"struct S { long a[65536][65536]; };",
         "[Error] Value \"a element count\" in file \"a.idl\" is not valid, expected value: 0 < a element count <= "
         "4294967295, actual value: 4294967296 (a.idl:1:12)"},
        {"typedef long Row[65536];\nstruct S { Row a[65536]; };",
         "[Error] Value \"a element count\" in file \"a.idl\" is not valid, expected value: 0 < a element count <= "
         "4294967295, actual value: 4294967296 (a.idl:2:12)"},
        {"struct S { sequence<long, 4294967296> a; };",
         "[Error] Value \"sequence bound\" in file \"a.idl\" is not valid, expected value: 0 < sequence bound <= "
         "4294967295, actual value: 4294967296 (a.idl:1:12)"},
        {"struct S { string<4294967296> a; };",
         "[Error] Value \"string bound\" in file \"a.idl\" is not valid, expected value: 0 < string bound <= "
         "4294967295, actual value: 4294967296 (a.idl:1:12)"},
        {"interface I : Missing { void f(); };",
         "[Error] InexistentParentError: base \"Missing\" of interface \"I\" is no interface (a.idl:1:15)\n"},
        {deepTypedefs,
         "[Error] Value \"T64 nesting depth\" in file \"a.idl\" is not valid, expected value: type nesting depth <= "
         "64, actual value: 65 (a.idl:65:1)"},
    };
    // The cases define names such as S and E again and again. The first case shows that a repeated
    // name is itself an error, so this works only because each checkText starts from an empty
    // scope.
    for (const auto& c : cases) {
        auto r = gentest::checkText(c.idl);
        EXPECT_FALSE(r.ok) << c.idl;
        // The whole text is compared, so a second message following from the first would fail the
        // case too. A line break at the end counts as well: some expected messages have one and
        // others do not.
        EXPECT_EQ(r.messages, c.message) << c.idl;
    }
}

// Checks the records of valid definitions through dumpScope, which writes a scope as one line. The
// number before a colon marks the sort of entry: 2 goes with structs, 3 with interfaces, 4 with
// typedefs, 5 with enums, 7 with unions and 8 with modules. A struct member is followed by # and
// its id, and a union branch comes after its labels, each with a comma behind it.
TEST(TypeInfoBuilder, RecordsOfAcceptedDefinitions)
{
    struct Case
    {
        std::string idl;
        std::string scope;
    };
    // Implicit enum values go on from the one before: after B = 10, C is 11, and after D =
    // -2147483648, F is -2147483647. Ids do the same: @ID(5) belongs to a, so b gets 6. A derived
    // struct goes on after its base, so z gets 2 after x and y; behind the empty base E, w gets 1
    // and not 0. Union labels are stored once and in ascending order: RETCODE_OK and 0 become a
    // single 0, and X with -3 becomes -3,0.
    const std::vector<Case> cases = {
        {"enum E { A, B = 10, C, D = -2147483648, F };", "5:E{A=0;B=10;C=11;D=-2147483648;F=-2147483647;}"},
        {"struct S { long a; @ID(5) long b; };", "2:S{long a#5;long b#6;}"},
        {"struct B { long x; long y; };\nstruct D : B { long z; };\nstruct E {};\nstruct F : E { long w; };",
         "2:B{long x#0;long y#1;} 2:D{long z#2;} 2:E{} 2:F{long w#1;}"},
        {"union U switch (long) { case RETCODE_OK: case 0: long a; default: short b; };",
         "7:U(long){0,:long a;default,:short b;}"},
        {"enum K { X, Y, Z = -3 };\nunion U switch (K) { case Y: long a; case X: case -3: octet b; };",
         "5:K{X=0;Y=1;Z=-3;} 7:U(K){1,:long a;-3,0,:octet b;}"},
        {"struct S { sequence<string> names; string<8> s; string t; };",
         "2:S{DDS_StringSeq@255 names#0;@@string8@@ s#1;@@string255@@ t#2;}"},
        {"module Geo { struct Point { long x; }; };\nmodule Geo { typedef sequence<Point, 3> Line; };",
         "8:Geo:: 8:Geo::"},
        {"interface A { void f(); };\nmodule M { struct S { long x; }; struct T { long y; }; };\ninterface B { void g(); };",
         "3:A 4:UnknownOperation=octet 4:UnknownException=octet 4:UnusedMember=octet 2:A_f_In{UnusedMember dummy#0;} "
         "2:A_f_Out{UnusedMember dummy#0;} 7:A_f_Result(long){0,:A_f_Out result;} 5:A_CallCase{A_f=0;} "
         "7:A_Call(A_CallCase){0,:A_f_In f;default,:UnknownOperation unknownOp;} "
         "7:A_Return(A_CallCase){0,:A_f_Result f;default,:UnknownOperation unknownOp;} 2:A_Reply{A_Return data#0;} "
         "2:A_Request{A_Call data#0;} 8:M:: 3:B 2:B_g_In{UnusedMember dummy#0;} 2:B_g_Out{UnusedMember dummy#0;} "
         "7:B_g_Result(long){0,:B_g_Out result;} 5:B_CallCase{B_g=0;} "
         "7:B_Call(B_CallCase){0,:B_g_In g;default,:UnknownOperation unknownOp;} "
         "7:B_Return(B_CallCase){0,:B_g_Result g;default,:UnknownOperation unknownOp;} 2:B_Reply{B_Return data#0;} "
         "2:B_Request{B_Call data#0;}"},
    };
    for (const auto& c : cases) {
        auto r = gentest::checkText(c.idl);
        ASSERT_TRUE(r.ok) << c.idl << "\n" << r.messages;
        // Entries come in order of definition. In the last case the types made for A stand before
        // module M and those for B after it, while the three helper typedefs appear with A only. A
        // module shows up once for each time it is opened, without its contents.
        EXPECT_EQ(gentest::dumpScope(gentest::globalScope()), c.scope) << c.idl;
    }
}

// Looks up single records and flags after three runs: with the default bounds, with a string bound
// of 100, and with no bounds at all. The ctx reference stays the same, but what it finds changes
// with each checkText.
TEST(TypeInfoBuilder, FlagsBoundsAndLookups)
{
    auto& ctx = GenerationContext::instance();
    auto r = gentest::checkText(
        "module Geo { struct Point { long x; }; };\n"
        "struct H1 { octet len; sequence<octet> data; };\n"
        "struct H2 { sequence<octet> data; octet len; };\n"
        "struct H3 { sequence<octet> a; sequence<octet> b; };\n"
        "typedef octet Byte;\nstruct H4 { long n; sequence<Byte> data; };\n"
        "struct K : Geo::Point { long k; @Key long j; @key };\n"
        "struct L : K { long z; };\n");
    ASSERT_TRUE(r.ok) << r.messages;
    // Only H1, an octet followed by a sequence of octets as the last member, gets the flag. It is
    // absent when the sequence comes first (H2), when there are two sequences (H3) and when a long
    // stands before a sequence of a typedef of octet (H4).
    EXPECT_TRUE(ctx.lookupStruct("H1")->fixedHeaderWithTail);
    EXPECT_FALSE(ctx.lookupStruct("H2")->fixedHeaderWithTail);
    EXPECT_FALSE(ctx.lookupStruct("H3")->fixedHeaderWithTail);
    EXPECT_FALSE(ctx.lookupStruct("H4")->fixedHeaderWithTail);
    int kind = -1;
    InfoRecord* rec = nullptr;
    EXPECT_TRUE(ctx.lookupSymbol("Geo::Point", kind, rec));
    EXPECT_EQ(kind, KindStruct);
    EXPECT_FALSE(ctx.lookupSymbol("Geo::", kind, rec));
    // No sequence of Point is written in the text, yet a record for one exists. Its name is built
    // from the element type, Seq, and the bound after the @, here the default of 255.
    EXPECT_NE(ctx.lookupSequence("Geo::PointSeq@255"), nullptr);
    EXPECT_EQ(ctx.lookupBaseType("wchar"), nullptr);
    EXPECT_NE(ctx.lookupBaseType("unsigned long long"), nullptr);
    bool fromBase = false;
    // Finds j, which is marked @key, and not k, which is marked @Key. L has only z of its own, so
    // the search goes on into K, and fromBase tells that the member was inherited.
    EXPECT_EQ(GenerationContext::findMarkedMember(ctx.lookupStruct("K"), fromBase), "j");
    EXPECT_FALSE(fromBase);
    EXPECT_EQ(GenerationContext::findMarkedMember(ctx.lookupStruct("L"), fromBase), "j");
    EXPECT_TRUE(fromBase);
    // Gives the outermost module only, so A::B::C yields A and not A::B.
    EXPECT_EQ(modulePart("A::B::C"), "A");
    EXPECT_EQ(modulePart("C"), "");
    // Interfaces have no kind name, so the message about an interface used as a member type shows
    // empty quotes after "declared as".
    EXPECT_EQ(GenerationContext::kindName(KindInterface), "");
    EXPECT_EQ(GenerationContext::kindName(KindEnumLiteral), "enum literal");
    EXPECT_EQ(effectiveSequenceBound(10), 10);
    // Zero stands for a bound that was not given and is replaced by the default of 255; a given
    // bound such as 10 is kept.
    EXPECT_EQ(effectiveSequenceBound(0), 255);
    EXPECT_EQ(GeneratorConfig::instance().defaultExampleTypeName, "L");

    r = gentest::checkText("struct S { string s; sequence<long> q; };\nmodule Geo { struct Point { long x; }; };",
                           [](GeneratorConfig& c) { c.stringBound = 100; });
    ASSERT_TRUE(r.ok) << r.messages;
    EXPECT_NE(ctx.lookupString("@@string100@@"), nullptr);
    EXPECT_EQ(ctx.lookupString("@@string100@@")->bound, 100);
    r = gentest::checkText("struct S { string s; sequence<long> q; };\nmodule Geo { struct Point { long x; }; };",
                           [](GeneratorConfig& c) { c.unbounded = true; });
    ASSERT_TRUE(r.ok) << r.messages;
    // Without bounds, -1 takes the place of the number in the names, also for the sequence of
    // Point that the text never mentions. Code that reads a bound has to treat -1 as no limit and
    // not as a length.
    EXPECT_NE(ctx.lookupString("@@string-1@@"), nullptr);
    EXPECT_NE(ctx.lookupSequence("LongSeq@-1"), nullptr);
    EXPECT_NE(ctx.lookupSequence("Geo::PointSeq@-1"), nullptr);
    EXPECT_EQ(effectiveStringBound(-1), -1);
}

// A relative name is found in the scope it is written in, then in each
// enclosing module outward, then at file level; a leading "::" is absolute.
TEST(TypeInfoBuilder, NamesResolveFromTheInnermostScopeOutward)
{
    auto& ctx = GenerationContext::instance();
    auto r = gentest::checkText("struct P { long a; };\nstruct G { long g; };\n"
                                "module O { struct P { short b; };\n"
                                "  module I { struct Q { P p; G g; ::P top; }; };\n"
                                "  module I { struct R { P p; Q q; I::Q iq; O::P op; }; };\n};\n");
    ASSERT_TRUE(r.ok) << r.messages;
    // Gives the full name of the struct that a member refers to, by the member's position counted
    // from 0. An unknown struct or a position past the end gives a question mark, so the
    // expectation fails with readable text. Use it only for members whose type is a struct, as the
    // record is read as StructInfo.
    auto typeOf = [&](const char* structName, std::size_t member) {
        const StructInfo* s = ctx.lookupStruct(structName);
        return s && member < s->members.size() ? recordAs<StructInfo>(s->members[member].type)->qualifiedName
                                                : std::string("?");
    };
    EXPECT_EQ(typeOf("O::I::Q", 0), "O::P");
    EXPECT_EQ(typeOf("O::I::Q", 1), "G");
    EXPECT_EQ(typeOf("O::I::Q", 2), "P");
    // A module opened again searches the same scopes.
    EXPECT_EQ(typeOf("O::I::R", 0), "O::P");
    EXPECT_EQ(typeOf("O::I::R", 1), "O::I::Q");
    // A scoped name is searched outward as well: there is no O::I::I, but seen from O the name
    // I::Q fits.
    EXPECT_EQ(typeOf("O::I::R", 2), "O::I::Q");
    EXPECT_EQ(typeOf("O::I::R", 3), "O::P");
    // Only what stands before the use is found.
    r = gentest::checkText("module O { module I { struct Q { Later l; }; }; struct Later { long x; }; };\n");
    EXPECT_FALSE(r.ok);
}

// An interface is turned into ordinary types. Each operation gives an _In struct, an _Out struct
// and a _Result union. The interface then gives a _CallCase enum with one number per operation,
// the unions _Call and _Return that use these numbers as labels, and the structs _Reply and
// _Request that wrap the unions.
TEST(TypeInfoBuilder, InterfacesLowerIntoRequestAndReplyTypes)
{
    struct Case
    {
        std::string idl;
        std::string scope;
    };
    // These typedefs follow the interface entry and come before the types made from it.
    // UnusedMember fills structs that would otherwise be empty, and UnknownOperation is the
    // default branch of _Call and _Return.
    const std::string support = "4:UnknownOperation=octet 4:UnknownException=octet 4:UnusedMember=octet ";
    // _In takes the in and inout parameters, _Out the out and inout ones and then the result as
    // return_. If that name is taken, another is used: with return_ and return_1 present it
    // becomes return_12. An attribute becomes a get and a set operation, numbered after the
    // declared operations even when written before them: p is 0, getSpeed 1, setSpeed 2. The
    // getter of the array v returns it in a member named v, not return_. With @Service a header
    // takes id 0 and moves data to 1.
    const std::vector<Case> cases = {
        {"interface Calc { long add(in long a, in long b); };",
         "3:Calc " + support + "2:Calc_add_In{long a#0;long b#1;} 2:Calc_add_Out{long return_#0;} "
             "7:Calc_add_Result(long){0,:Calc_add_Out result;} 5:Calc_CallCase{Calc_add=0;} "
             "7:Calc_Call(Calc_CallCase){0,:Calc_add_In add;default,:UnknownOperation unknownOp;} "
             "7:Calc_Return(Calc_CallCase){0,:Calc_add_Result add;default,:UnknownOperation unknownOp;} "
             "2:Calc_Reply{Calc_Return data#0;} 2:Calc_Request{Calc_Call data#0;}"},
        {"interface I { long f(out long return_, inout long return_1); };",
         "3:I " + support + "2:I_f_In{long return_1#0;} 2:I_f_Out{long return_#0;long return_1#1;long return_12#2;} "
             "7:I_f_Result(long){0,:I_f_Out result;} 5:I_CallCase{I_f=0;} "
             "7:I_Call(I_CallCase){0,:I_f_In f;default,:UnknownOperation unknownOp;} "
             "7:I_Return(I_CallCase){0,:I_f_Result f;default,:UnknownOperation unknownOp;} "
             "2:I_Reply{I_Return data#0;} 2:I_Request{I_Call data#0;}"},
        {"struct P { long x; };\n@Service interface C { long speed; long v[3]; P p(in string<5> s); };",
         "2:P{long x#0;} 3:C " + support +
             "2:C_p_In{@@string5@@ s#0;} 2:C_p_Out{P return_#0;} 7:C_p_Result(long){0,:C_p_Out result;} "
             "2:C_getSpeed_In{UnusedMember dummy#0;} 2:C_getSpeed_Out{long return_#0;} "
             "7:C_getSpeed_Result(long){0,:C_getSpeed_Out result;} "
             "2:C_setSpeed_In{long speed#0;} 2:C_setSpeed_Out{UnusedMember dummy#0;} "
             "7:C_setSpeed_Result(long){0,:C_setSpeed_Out result;} "
             "2:C_getV_In{UnusedMember dummy#0;} 2:C_getV_Out{long v[3]#0;} "
             "7:C_getV_Result(long){0,:C_getV_Out result;} "
             "2:C_setV_In{long v[3]#0;} 2:C_setV_Out{UnusedMember dummy#0;} "
             "7:C_setV_Result(long){0,:C_setV_Out result;} "
             "5:C_CallCase{C_p=0;C_getSpeed=1;C_setSpeed=2;C_getV=3;C_setV=4;} "
             "7:C_Call(C_CallCase){0,:C_p_In p;1,:C_getSpeed_In getSpeed;2,:C_setSpeed_In setSpeed;"
             "3,:C_getV_In getV;4,:C_setV_In setV;default,:UnknownOperation unknownOp;} "
             "7:C_Return(C_CallCase){0,:C_p_Result p;1,:C_getSpeed_Result getSpeed;2,:C_setSpeed_Result setSpeed;"
             "3,:C_getV_Result getV;4,:C_setV_Result setV;default,:UnknownOperation unknownOp;} "
             "2:C_Reply{::ReplyHeader header#0;C_Return data#1;} "
             "2:C_Request{::RequestHeader header#0;C_Call data#1;}"},
        {"module M { interface I { void f(); }; };", "8:M::"},
    };
    for (const auto& c : cases) {
        auto r = gentest::checkText(c.idl);
        ASSERT_TRUE(r.ok) << c.idl << "\n" << r.messages;
        EXPECT_EQ(gentest::dumpScope(gentest::globalScope()), c.scope) << c.idl;
    }
    // An interface that is a module's only content is lowered in that module.
    auto r = gentest::checkText("module M { interface I { void f(); }; };");
    ASSERT_TRUE(r.ok);
    auto& ctx = GenerationContext::instance();
    EXPECT_NE(ctx.lookupStruct("M::I_Request"), nullptr);
    EXPECT_NE(ctx.lookupStruct("M::I_f_In"), nullptr);
    // f has no parameters, so its _In struct holds nothing but the dummy member.
    EXPECT_TRUE(ctx.lookupStruct("M::I_f_In")->placeholder);
    EXPECT_TRUE(ctx.lookupStruct("M::I_f_In")->nested);
    EXPECT_TRUE(ctx.lookupStruct("M::I_Reply")->replyStruct);
    EXPECT_TRUE(ctx.rpcFlag);
}

// Only the languages that write RPC code have the request and reply headers:
// elsewhere a served interface's request and reply types are left out, each
// with a warning; an interface without @Service keeps them, header-less, and
// is warned about in every language. No nested lowered type becomes the
// example type, and a served interface becomes it only where RPC code is
// written (the last lowered sample follows it there).
TEST(TypeInfoBuilder, RequestAndReplyTypesOnlyWhereRpcHeadersExist)
{
    // service puts @Service before the interface, and samples tells whether _Request and _Reply
    // must exist. An empty warning means that there must be no message at all; other texts need
    // only occur somewhere in the messages. example is the type expected to be chosen as the
    // example.
    struct Case
    {
        const char* language;
        bool service;
        bool samples;
        const char* warning;
        const char* example;
    };
    // The two full warnings pin the wording down once for each kind; the other rows check only the
    // part that changes with the language. Where _Request and _Reply are left out, the choice
    // falls back on P.
    const Case cases[] = {
        {"C++", true, true, "", "Calc_Request"},
        {"JAVA", true, true, "", "Calc_Request"},
        {"C", true, false,
         "[Warning] Interface \"Calc\" is marked @Service, but -l C writes no RPC code: its request and reply types "
         "\"Calc_Request\" and \"Calc_Reply\", which need the RPC headers, are left out\n",
         "P"},
        {"XRCE-C", true, false, "-l XRCE-C writes no RPC code", "P"},
        {"C#", true, false, "-l C# writes no RPC code", "P"},
        {"MEX", true, false, "-l MEX writes no RPC code", "P"},
        {"C++", false, true,
         "[Warning] Interface \"Calc\" is not marked @Service: no C++ RPC classes or examples are written for it\n",
         "Calc_Request"},
        {"JAVA", false, true, "no Java RPC classes", "Calc_Request"},
        {"C", false, true, "no C RPC classes", "Calc_Request"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + (c.service ? " @Service" : ""));
        const std::string idl = std::string("struct P { long x; };\n") + (c.service ? "@Service " : "") +
            "interface Calc { P add(in P a); long n; };";
        // What is lowered depends on the language, so it has to be set through the configuring
        // function and not after the call.
        auto r = gentest::checkText(idl, [&](GeneratorConfig& cfg) { cfg.setLanguage(c.language); });
        ASSERT_TRUE(r.ok) << r.messages;
        auto& ctx = GenerationContext::instance();
        EXPECT_EQ(c.samples, ctx.lookupStruct("Calc_Request") != nullptr);
        EXPECT_EQ(c.samples, ctx.lookupStruct("Calc_Reply") != nullptr);
        // The types for single operations stay in every row; only the two that wrap them can be
        // left out. getN comes from the attribute n.
        EXPECT_NE(ctx.lookupStruct("Calc_add_In"), nullptr);
        EXPECT_NE(ctx.lookupStruct("Calc_getN_Out"), nullptr);
        if (c.warning[0] == '\0')
            EXPECT_EQ(r.messages, "");
        else
            EXPECT_NE(r.messages.find(c.warning), std::string::npos) << r.messages;
        EXPECT_EQ(GeneratorConfig::instance().exampleTypeName(), c.example);
    }
}

}  // namespace
