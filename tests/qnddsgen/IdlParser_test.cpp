/*
 * Exercises an IDL front end on two levels: whole texts go through gentest::parseText, whose
 * result carries a return code, messages, the root node and a printed tree, while token tests
 * drive the shared IdlScanner instance directly. Tables pair an input with the exact string
 * expected, so a change in dump format, message wording or column counting shows up here. Lines
 * and columns count from 1, and an end column lies one past the last character. The token test
 * resets the shared scanner when done, so its last text does not linger there.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AstDump.h"
#include "IdlScanner.h"

using namespace idl_parser_yy;

namespace {

struct TreeCase
{
    const char* idl;
    // Expected dump. A missing bound prints as -1, so sequence<long> gives seq<long,-1> and
    // sequence<long, 10> gives seq<long,10>.
    const char* tree;
};

TEST(IdlParser, BuildsTheTreeAsWritten)
{
    // Union labels print with numbers left of the bar and names or default right of it: "case 1:
    // case X: default:" becomes [1,|X,default,]. Annotation arguments keep an explicit zero apart
    // from an absent one: @ID(0) fills the second slot with 0 where @Key leaves it empty, and
    // @BitWidth(0) puts 0 in the third slot where the others show -1.
    const TreeCase cases[] = {
        {"", "<none>"},
        {"// only\n// comments", "<none>"},
        {"enum E { A, B = 5, C };", "{enum E{A;B=5;C;}}"},
        {"union U switch (long) { case 1: case X: default: long a; case -1: short b; };",
         "{union U(long){[1,|X,default,]long a;[-1,|]short b;}}"},
        {"struct S { sequence<long> a; sequence<long, 10> b; string<8> c; string d; };",
         "{struct S{seq<long,-1> a;seq<long,10> b;string<8> c;string<-1> d;}}"},
        {"struct S { long m[2][3]; };", "{struct S{long m[2][3];}}"},
        {"struct B : ::M::A { };", "{struct B:::M::A{}}"},
        {"module M { struct S { long x; }; };", "module M{struct S{long x;}}"},
        {"module M { struct S { long x; }; struct T { long y; }; };",
         "module M{{struct S{long x;}}{struct T{long y;}}}"},
        {"module M { module N { struct S { long x; }; }; };", "module M{module N{struct S{long x;}}}"},
        {"struct S { long x; @Key long y; };", "{struct S{long x@1(,,-1);long y;}}"},
        {"struct S { long x; @Key @ID(0) @BitWidth(0) long y; };",
         "{struct S{long x@1(,,-1)@7(,0,-1)@8(,,0);long y;}}"},
        {"struct S { long double a; long long b; unsigned long long c; unsigned short d; wchar e; };",
         "{struct S{long double a;long long b;unsigned long long c;unsigned short d;wchar e;}}"},
        {"interface I { void ping(); long f(in long a, out string b, inout T c); long x; };",
         "{interface I{op void ping();op long f(IN long a,OUT OUT string<-1> b,INOUT INOUT T c,);attr long x;}}"},
        {"@Service @RequestTopic(Rq) interface I : A, ::B::C { void f(); };",
         "{@9(,,-1)@12(Rq,,-1)interface I:A:::B::C{op void f();}}"},
        {"@Extensibility(MUTABLE_EXTENSIBILITY) @BitBound(8) enum E { A };",
         "{@0(,MUTABLE,-1)@6(,8,-1)enum E{A;}}"},
        {"#include <a.idl>\n#include< b.idl >\nstruct S; typedef sequence<S> SS;",
         "#<a.idl>#< b.idl>{fwd S}{typedef seq<S,-1> SS}"},
        {"struct S { @shared S* p; };", "<none>"},
        {"enum E { A = 0x1F, B = -0x1f, C = 007 };", "<none>"},
    };
    for (const auto& c : cases) {
        auto r = gentest::parseText(c.idl);
        EXPECT_EQ(r.tree, c.tree) << c.idl << "\n" << r.messages;
    }
}

TEST(IdlParser, RefusedInputNamesFileLineAndColumnOnce)
{
    struct Case
    {
        std::string idl;
        std::string message;
    };
    // Builds the message for a token that lies on one line; e is exclusive. In "struct S { wstring
    // w; };" the word wstring fills columns 12 to 18, so the row passes 12 and 19.
    auto syn = [](const std::string& near, int line, int b, int e) {
        return "[Error] failed to parse file \"t.idl\", syntax error near \"" + near + "\" from (" +
            std::to_string(line) + ", " + std::to_string(b) + ") to (" + std::to_string(line) + ", " +
            std::to_string(e) + ")\n";
    };
    // Follows the syntax error only when the offending token is itself an annotation; a bad
    // argument, as in @BitBound(0), gets the plain error.
    const std::string hint =
        "[Info] a struct member's annotation follows the member, after its semicolon, as in \"long station; @Key\"; "
        "union cases take none\n";
    // Probes the nesting limit: 64 levels pass and the 65th is refused. Each "module M { " takes
    // 11 characters, so the 65th starts at 64 * 11 + 1 = 705. For sequences the prefix takes 11
    // and each "sequence<" 9, giving 11 + 64 * 9 + 1 = 588. Neither text is ever closed, so the
    // column is what proves that depth caused the refusal.
    std::string deepModules, deepSeq = "struct S { ";
    for (int i = 0; i < 65; ++i)
        deepModules += "module M { ";
    for (int i = 0; i < 65; ++i)
        deepSeq += "sequence<";
    const std::vector<Case> cases = {
        {"const long X = 1;", syn("const", 1, 1, 6)},
        {"struct S { wstring w; };", syn("wstring", 1, 12, 19)},
        {"struct S { long x; };\n#include <a.idl>\n", syn("#include", 2, 1, 9)},
        {"module M { };", syn("}", 1, 12, 13)},
        {"enum E { A, };", syn("}", 1, 13, 14)},
        {"enum E { };", syn("}", 1, 10, 11)},
        // An annotation where none may stand gets the hint of the member form.
        {"struct S {\n  @Key long x; };", syn("@Key", 2, 3, 7) + hint},
        {"struct S { long station @key; };", syn("@key", 1, 25, 29) + hint},
        {"union U switch (long) { case 1: long a; @Key };", syn("@Key", 1, 41, 45) + hint},
        {"struct S { sequence<long, 0> a; };", syn("0", 1, 27, 28)},
        {"struct S { long a[0]; };", syn("0", 1, 19, 20)},
        {"@BitBound(0) enum E { A };", syn("0", 1, 11, 12)},
        {"union U switch (long) { case A::B: long a; };", syn("::", 1, 31, 33)},
        {"union U switch (long double) { case 1: long a; };", syn("double", 1, 22, 28)},
        {"struct S { long long long x; };", syn("long", 1, 22, 26)},
        {"#include <a.idl>\n", syn("", 2, 1, 1)},
        {"#include \"a.idl\"\n", "Unknown character '\"' in line 1, column 10, file \"t.idl\""},
        {" a.idl\n", syn(" a.idl", 1, 1, 7)},
        {"@Key typedef long T;", syn("typedef", 1, 6, 13)},
        {"@Key struct S;", syn(";", 1, 14, 15)},
        {"@Service struct S { long x; };", syn("struct", 1, 10, 16)},
        {"@Key interface I { void f(); };", syn("interface", 1, 6, 15)},
        {"typedef long A, B;", syn(",", 1, 15, 16)},
        {"interface I { };", syn("}", 1, 15, 16)},
        {"interface I { attribute long x; };", syn("long", 1, 25, 29)},
        {"struct S { long x; } /* c */;", "Unknown character '/' in line 1, column 22, file \"t.idl\""},
        {"struct S { long x;\x01 };", "Unknown character '\\x01' in line 1, column 19, file \"t.idl\""},
        {"enum E { A = -0 };", "Unknown character '-' in line 1, column 14, file \"t.idl\""},
        {deepModules, syn("module", 1, 705, 711)},
        {deepSeq, syn("sequence", 1, 588, 596)},
        {"enum E { A = 9223372036854775808 };",
         "[Error] failed to parse file \"t.idl\", integer literal out of range near \"9223372036854775808\" from "
         "(1, 14) to (1, 33)\n"},
        {"enum E { A = 0x10000000000000000 };",
         "[Error] failed to parse file \"t.idl\", integer literal out of range near \"0x10000000000000000\" from "
         "(1, 14) to (1, 33)\n"},
        {"enum E { A = --5 };",
         "[Error] failed to parse file \"t.idl\", integer literal out of range near \"--5\" from (1, 14) to (1, 17)\n"},
    };
    for (const auto& c : cases) {
        auto r = gentest::parseText(c.idl);
        EXPECT_NE(r.rc, 0) << c.idl;
        // Comparing the whole text, not a substring, is what catches an error reported twice.
        EXPECT_EQ(r.messages, c.message) << c.idl;
        EXPECT_EQ(r.tree, "<none>") << c.idl;
    }
}

TEST(IdlParser, NodesCarryTheirSourcePlace)
{
    auto r = gentest::parseText("module M {\n  struct S {\n    long x; @Key\n  };\n  enum E { A };\n};\n");
    // Stops the test here on a failed parse, since the lines below dereference the root.
    ASSERT_NE(r.root, nullptr) << r.messages;
    const AstModule* m = r.root->items[0].get();
    EXPECT_EQ(m->loc.line, 1);
    // Each definition of a module sits in its own child: the struct in children[0], the enum in
    // children[1]. The pointers are borrowed from r, which has to stay alive while they are used.
    auto* s = dynamic_cast<AstStruct*>(m->children[0]->definitions[0].get());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->loc.line, 2);
    EXPECT_EQ(s->loc.column, 3);
    EXPECT_EQ(s->members[0]->loc.line, 3);
    EXPECT_EQ(s->members[0]->loc.column, 5);
    // Four blanks and "long x; " fill columns 1 to 12, so the annotation that follows the member
    // begins at 13.
    EXPECT_EQ(s->members[0]->annotations[0]->loc.column, 13);
    auto* e = dynamic_cast<AstEnum*>(m->children[1]->definitions[0].get());
    EXPECT_EQ(e->enumerators[0].loc.line, 5);
    EXPECT_EQ(e->enumerators[0].loc.column, 12);
}

TEST(IdlScanner, TokensOfTheVocabulary)
{
    struct Case
    {
        std::string text;
        std::string tokens;  // kind names and values, space separated
    };
    // The longest match wins, so "modules" is an identifier, not module plus s. Annotations match
    // in any of the letter cases shown and need no word end: "@optional" yields @Option and then
    // "al". Keywords do respect case, as "Module" shows. A file name token takes in a blank before
    // it.
    const Case cases[] = {
        {"x // comment at end", "IDENTIFIER:x"},
        {"0x1F -0x1f 0x 12abc", "POSITIVE_INT:31 NEGATIVE_INT:-31 ZERO_INT:0 IDENTIFIER:x POSITIVE_INT:12 IDENTIFIER:abc"},
        {"@optional @key(1)", "@Option IDENTIFIER:al @Key ( POSITIVE_INT:1 )"},
        {"007", "ZERO_INT:0 ZERO_INT:0 POSITIVE_INT:7"},
        {"#include<a.idl>", "#include < FILE_NAME:a.idl >"},
        {"#include < dir/x.idl >", "#include < FILE_NAME: dir/x.idl >"},
        {"modules long_x module Module :: : 1.idl", "IDENTIFIER:modules IDENTIFIER:long_x module IDENTIFIER:Module :: : FILE_NAME: 1.idl"},
        {"  \t\r\n// a\n\n//b", ""},
        {"-9223372036854775808 9223372036854775807", "NEGATIVE_INT:-9223372036854775808 POSITIVE_INT:9223372036854775807"},
        // Above 2^63-1 only an unsigned 64-bit value holds a literal; above 2^64-1 nothing does.
        {"9223372036854775808 18446744073709551615 0xFFFFFFFFFFFFFFFF 18446744073709551616 -9223372036854775809",
         "WIDE_INT:9223372036854775808 WIDE_INT:18446744073709551615 WIDE_INT:18446744073709551615 BAD_INT BAD_INT"},
        {"@Extensibility(FINAL_EXTENSIBILITY) @Extensibility( x", "@Extensibility(FINAL_EXTENSIBILITY)"},
    };
    for (const auto& c : cases) {
        // The scanner is one shared object, so each row has to load its own text first.
        IdlScanner::instance().restartText(c.text);
        std::string got;
        try {
            for (Token t = IdlScanner::instance().next(); t.kind != TokEnd; t = IdlScanner::instance().next()) {
                if (!got.empty())
                    got += " ";
                got += tokenKindName(t.kind);
                if (t.kind == TokIdentifier || t.kind == TokFileName)
                    got += ":" + t.text;
                else if (t.kind >= TokPositiveInt && t.kind <= TokNegativeInt)
                    got += ":" + std::to_string(t.value);
                else if (t.kind == TokWideInt)
                    got += ":" + std::to_string(static_cast<std::uint64_t>(t.value));
            }
        } catch (const std::string&) {
            // the last case stops at "@Extensibility(" which starts no token
        }
        EXPECT_EQ(got, c.tokens) << c.text;
    }
    IdlScanner::instance().reset();
    EXPECT_EQ(parseInteger("-0x1f", 16), -31);
    EXPECT_EQ(parseInteger("0XfF", 16), 255);
}

TEST(IdlParser, SourceTextOfALocation)
{
    const std::string text = "abc\ndefg\nhi";
    struct Case
    {
        Location loc;
        std::string text;
    };
    // Fields run begin line, begin column, end line, end column. {1, 2, 1, 4} takes columns 2 and
    // 3, "bc". An end column past the line stops at its end, a span over several lines keeps the
    // line breaks, and a line beyond the text gives an empty string.
    const Case cases[] = {
        {{1, 2, 1, 4}, "bc"},
        {{2, 1, 2, 9}, "defg"},
        {{1, 3, 3, 2}, "c\ndefg\nh"},
        {{2, 0, 2, 2}, "de"},
        {{4, 1, 4, 1}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IdlParser::sourceTextOf(text, c.loc), c.text);
}

TEST(IdlParser, FuzzSeedsParseOrFailAsNamed)
{
    int seen = 0;
    for (auto& e : std::filesystem::directory_iterator(QNDDSGEN_TEST_DIR "/../fuzz/corpus/IdlFrontEnd_fuzz")) {
        std::ifstream in(e.path());
        std::stringstream text;
        text << in.rdbuf();
        auto r = gentest::parseText(text.str());
        // The file name holds the expected verdict: a seed starting with "refused_" must yield no
        // root, and one without that prefix must yield a root. A new seed has to be named
        // accordingly.
        bool refused = e.path().filename().string().rfind("refused_", 0) == 0;
        EXPECT_EQ(r.root == nullptr, refused) << e.path() << "\n" << r.messages;
        ++seen;
    }
    // Keeps an empty or nearly empty corpus directory from passing unnoticed; at least 11 seeds
    // are needed.
    EXPECT_GT(seen, 10);
}

}  // namespace
