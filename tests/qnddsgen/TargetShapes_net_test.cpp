// IDL shapes at the edge of what the targets express, through every target:
// a sequence of an array typedef (directly and through an alias), a sequence
// of an alias of an alias of a struct, an array of an array typedef, names
// the target's code uses itself (a C# member named as its struct, types named
// String and Object), an empty struct, a struct of empty structs and an empty
// mutable one, a case label of 2^64-1 and the constant form of it, a
// 200,000-letter type name, and the names and values real IDL brings: one
// name in two modules, names that flatten alike or differ in case alone, a
// typedef named as a generated sequence, an alias chain of a sequence, enum
// values at and past their range, bounds and labels past what a target
// counts in, names past a compiler's length and a type of an enclosing
// module used unqualified; and the names of the Java and C# code: a type of
// file scope used from a module (also as an alias of its own name), a
// package or namespace named as a class, a class named as its module, an
// example program named as a type but for case, a typedef's sequence class
// taken by a struct, a module named Seq, a struct named var, an alias of a
// struct only declared, enum literals of one value and a sequence of a
// nested struct. Each is either refused with its place in the IDL,
// exit status -1 and no file left, or its output compiles with the stock
// toolchain (gcc, g++, javac, mcs, the C++ compiler over Octave's MEX
// headers; C and C++ at -Wall -Wextra) and, in C, C++, Java and C#, the
// example pair it writes exchanges a sample. Per target, the accepted shapes stand in one IDL file whose
// example type holds a member of each, so that one build and one pair serve
// them all; the empty structs also get pairs of their own, as the type
// written (the samples of two of them are the encapsulation header alone).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "ExamplePair.h"
#include "GenRun.h"
#include "JavaPeers.h"
#include "TargetCompile.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;
using examplepair::occurrences;
using gentest::edit;
using javatest::Peer;

// The names are spelled as the -l option takes them. The list also feeds everyTarget(), the rows
// accepted in all targets and the test parameters, so a language added here joins all three and
// needs a branch in buildAndExchange if it writes examples.
const char* const kLanguages[] = {"C", "C++", "JAVA", "C#", "XRCE-C", "MEX"};

// Far past the 65527 characters that the C and C++ rows expect as the limit for a type name. The
// XRCE-C target has no such row and must compile the name.
const std::string kLongName(200000, 'N');
// Longer than mcs takes; a struct name whose reader's listener class file is
// longer than a file name holds.
const std::string kLongMember(2000, 'm');
// The longest class file name adds "DataReaderListener.class", 24 characters, to the struct name:
// 235 + 24 = 259, more than the 255 bytes a file name holds. The limit in the expected message
// follows from the same sum, 255 - 24 = 231.
const std::string kJavaLongName(235, 'S');

// A struct whose samples are no bytes though it has members.
const char* const kShellIdl = "@Nested struct Void { };\nstruct Shell { Void v; Void vs[2]; };\n";

// A temporary folder that lives as long as the object. The destructor removes the whole tree, so
// processes started in it should be declared after it: they are then destroyed first.
struct Folder
{
    explicit Folder(const char* name) : path(omktest::makeTempDir(name)) {}
    ~Folder() { fs::remove_all(path); }
    std::string path;
};

// The file a shape includes; its last struct is the example type of the
// shape written alone.
const char* const kIncludedIdl = "struct P2 { long a; string<4> s; };\n";

// qnddsgen on dir/t.idl (and the file it may include) into dir/out, which the run creates.
gentest::RunResult generate(const std::string& dir, const std::string& idl, const std::string& language,
                            std::vector<std::string> extra = {})
{
    // Written for each run, whether or not the shape includes it. Both streams are temporaries, so
    // the two files are closed before the generator starts.
    std::ofstream(dir + "/inc2.idl") << kIncludedIdl;
    std::ofstream(dir + "/t.idl") << idl;
    // The folder is removed and not made again: the generator has to create it. The refusal test
    // relies on this, as it checks that a refused run leaves no out/ behind, and a folder made
    // here would hide that.
    fs::remove_all(dir + "/out");
    std::vector<std::string> args = {"-i", "t.idl", "-d", "out", "-l", language};
    args.insert(args.end(), extra.begin(), extra.end());
    // The generator runs in dir, so "t.idl" and "out" are relative to it and messages name the
    // input as plain "t.idl". The time limit ends a run that hangs on one of the extreme shapes.
    return gentest::runProgram(QNDDSGEN_EXE, args, dir, targetcompile::kToolLimit);
}

// Replaces each occurrence of from. The search starts again at the front after a replacement, so
// to must not contain from, or the loop would not end. The loop variable is set in the condition,
// before its first use.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at; (at = text.find(from)) != std::string::npos;)
        text.replace(at, from.size(), to);
    return text;
}

// Fills in each "%s" of a message, however many it has, and leaves a text without one unchanged.
// The placeholder lets one message serve several languages.
std::string withLanguage(const std::string& text, const std::string& language)
{
    return replaced(text, "%s", language);
}

// A shape that some targets must refuse. The languages that are keys of messages are the ones run;
// a language left out is not tested by this row, and may be listed for the same shape in
// accepted().
struct Refusal
{
    const char* shape;
    std::string idl;
    // Per language, the text after "[Error] ", "%s" standing for the language.
    std::map<std::string, std::string> messages;
    std::vector<std::string> extra = {};  // options beyond the language
};

// Maps each language of kLanguages to one message. "%s" is kept as it is and filled in when the
// test compares, so the text can still name the language.
std::map<std::string, std::string> everyTarget(const std::string& message)
{
    std::map<std::string, std::string> m;
    for (const char* l : kLanguages)
        m[l] = message;
    return m;
}

// The targets whose output goes through a C or C++ compiler, MEX included, and which therefore
// share the names taken by C library headers, such as uint8_t, and by main.
const std::vector<std::string> kCFamily = {"C", "C++", "XRCE-C", "MEX"};

// As everyTarget(), for a chosen list of languages. A language named twice would simply be stored
// twice under one key, and an empty list gives a row that runs nothing.
std::map<std::string, std::string> inTargets(const std::vector<std::string>& languages, const std::string& message)
{
    std::map<std::string, std::string> m;
    for (const std::string& l : languages)
        m[l] = message;
    return m;
}

// Builds the table of refused shapes. Places in the messages are line and column from 1, so
// changing the wording or spacing of an IDL text means recounting them. Problems of a name are
// often placed at the name itself, those of a member's type or bound at the start of the member,
// and those of a type at the start of its declaration.
std::vector<Refusal> refusals()
{
    // Two placeholders are filled at different times: "@", the struct's name, just below, and
    // "%s", the language, when the test compares. Replacing "@" first leaves "%s" untouched.
    const std::string noMembers =
        "Feature \"struct without members in %s\" in file \"t.idl\" location \"@\" is not supported (t.idl:1:1)";
    // C, XRCE-C and MEX have no struct without members, nested or not.
    std::map<std::string, std::string> empty, hollow, shell;
    // For the shape with two structs the expected place is Void, not Shell: Void has no members
    // and comes first, while Shell does have some. The annotation counts as part of the
    // declaration, so the place is 1:1 and not the column of the word struct.
    for (const char* l : {"C", "XRCE-C", "MEX"}) {
        empty[l] = replaced(noMembers, "@", "E");
        hollow[l] = replaced(noMembers, "@", "Hollow");
        shell[l] = replaced(noMembers, "@", "Void");
    }
    // A long name is expected cut to its first 32 characters and "...", and the actual value gives
    // its length instead of the name. Otherwise a message would carry 200,000 letters.
    const std::string longName = "Value \"" + std::string(32, 'N') + "...\" in file \"t.idl\" is not valid, expected value: ";
    const std::string longActual = ", actual value: 200000 characters (t.idl:1:1)";
    // 2000 characters are past both limits the rows expect for a member name, 512 for mcs and 63
    // for MATLAB.
    const std::string longMember =
        "Value \"" + std::string(32, 'm') + "...\" in file \"t.idl\" is not valid, expected value: ";
    // This place is the start of the member, not its name: "struct T { " takes eleven characters,
    // so the type long stands at column 12.
    const std::string memberActual = ", actual value: 2000 characters (t.idl:1:12)";
    const std::string javaName =
        "Value \"" + std::string(32, 'S') + "...\" in file \"t.idl\" is not valid, expected value: ";
    const std::string javaActual = ", actual value: 235 characters (t.idl:1:1)";
    // The whole message for C and C++. The JAVA and C# rows of the same shape stop at "a name of
    // at most ", which leaves the number open, and the MEX row expects MATLAB's 63 characters.
    const std::string discovery =
        longName + "a type name of at most 65527 characters, the longest a discovery parameter carries" + longActual;
    // Several rows sit just past a limit. A string bound of 2147483646 plus its terminating zero
    // gives 2^31 - 1. 536870910 longs take 2147483640 bytes, and with a four-byte length stay
    // below 2^31, while one more long would reach it. 536870912 doubles of 8 bytes are exactly
    // 2^32 bytes, one more than the 4294967295 allowed. The label 18446744073709551615 must be
    // refused as that number, not wrapped to -1, which a signed discriminator could hold.
    return {
        {"sequence of an array typedef", "typedef double M[3];\nstruct S { sequence<M, 2> m; };\n",
         everyTarget("Feature \"sequence of an array typedef in %s\" in file \"t.idl\" location \"M\" is not "
                     "supported (t.idl:2:12)")},
        {"sequence of an array typedef through an alias",
         "typedef double M[3];\ntypedef M F;\nstruct S { sequence<F, 2> m; };\n",
         everyTarget("Feature \"sequence of an array typedef in %s\" in file \"t.idl\" location \"F\" is not "
                     "supported (t.idl:3:12)")},
        {"a C# member named as its struct", "struct Level { long Level; };\n",
         {{"C#", "Value \"Level\" in file \"t.idl\" is not valid, expected value: a member name other than the name "
                 "of Level in C#, actual value: Level (t.idl:1:21)"}}},
        {"a type named String", "struct String { long a; };\n",
         {{"JAVA", "Value \"String\" in file \"t.idl\" is not valid, expected value: a name the generated JAVA code "
                   "does not use itself, actual value: String (t.idl:1:1)"},
          {"C#", "Value \"String\" in file \"t.idl\" is not valid, expected value: a name the generated C# code does "
                 "not use itself, actual value: String (t.idl:1:1)"}}},
        {"a type named Object", "struct Object { long a; };\n",
         {{"JAVA", "Value \"Object\" in file \"t.idl\" is not valid, expected value: a name the generated JAVA code "
                   "does not use itself, actual value: Object (t.idl:1:1)"}}},
        {"an empty struct", "struct E { };\n", empty},
        {"a struct of empty structs", kShellIdl, shell},
        {"an empty mutable struct", "@Extensibility(MUTABLE_EXTENSIBILITY) struct Hollow { };\n", hollow},
        {"a label of 2^64-1 on a signed discriminator",
         "union U switch (long long) { case 18446744073709551615: long a; };\n",
         everyTarget("Value \"U case label\" in file \"t.idl\" is not valid, expected value: -9223372036854775808 <= "
                     "U case label <= 9223372036854775807, actual value: 18446744073709551615 (t.idl:1:30)")},
        {"a constant of 2^64-1", "const unsigned long long C = 18446744073709551615;\nstruct S { long a; };\n",
         everyTarget("failed to parse file \"t.idl\", syntax error near \"const\" from (1, 1) to (1, 6)")},
        {"a 200,000-letter type name", "struct " + kLongName + " { long a; };\n",
         {{"C", discovery},
          {"C++", discovery},
          {"JAVA", longName + "a name of at most "},
          {"C#", longName + "a name of at most "},
          {"MEX", longName + "a name of at most 63 characters, the longest MATLAB takes" + longActual}}},
        {"two structs of one name in two modules and their flattened name",
         "module A { struct S { long a; }; };\nmodule B { struct S { long a; }; };\nstruct B_S { long b; };\n",
         {{"C", "Value \"B_S\" in file \"t.idl\" is not valid, expected value: a name of its own in the "
             "C code, as \"B::S\" (t.idl:2:12) defines the type B_S too, actual value: B_S "
             "(t.idl:3:1)"},
          {"C++", "Value \"B::S\" in file \"t.idl\" module \"B\" is not valid, expected value: a name of "
              "its own in the C++ code, as \"A::S\" (t.idl:1:12) defines the functions SSeq_* too, "
              "actual value: B::S (t.idl:2:12)"},
          {"C#", "Value \"B_S\" in file \"t.idl\" is not valid, expected value: a name of its own in "
              "the C# code, as \"B::S\" (t.idl:2:12) defines the file B_S.cs too, actual value: B_S "
              "(t.idl:3:1)"},
          {"XRCE-C", "Value \"B_S\" in file \"t.idl\" is not valid, expected value: a name of its own in "
              "the XRCE-C code, as \"B::S\" (t.idl:2:12) defines the type B_S too, actual value: B_S "
              "(t.idl:3:1)"},
          {"MEX", "Value \"B::S\" in file \"t.idl\" module \"B\" is not valid, expected value: one "
              "struct of each name, as \"A::S\" (t.idl:1:12) writes SMex.cpp and S.m too, actual "
              "value: S (t.idl:2:12)"}}},
        {"one struct name in modules that differ in case",
         "module Zone { struct Spot { long a; }; };\nmodule zone { struct Spot { long a; }; };\n",
         {{"C++", "Value \"zone::Spot\" in file \"t.idl\" module \"zone\" is not valid, expected value: a "
             "name of its own in the C++ code, as \"Zone::Spot\" (t.idl:1:15) defines the functions "
             "SpotSeq_* too, actual value: zone::Spot (t.idl:2:15)"},
          {"JAVA", "Value \"zone\" in file \"t.idl\" is not valid, expected value: a name of its own in "
              "the JAVA code, as \"Zone\" (t.idl:1:1) defines Zone/ too, actual value: zone "
              "(t.idl:2:1)"},
          {"MEX", "Value \"zone::Spot\" in file \"t.idl\" module \"zone\" is not valid, expected value: "
              "one struct of each name, as \"Zone::Spot\" (t.idl:1:15) writes SpotMex.cpp and Spot.m "
              "too, actual value: Spot (t.idl:2:15)"}}},
        {"two flattenings to one name",
         "module A { struct B_C { long a; }; };\nmodule A_B { struct C { long a; }; };\n",
         {{"C", "Value \"A_B::C\" in file \"t.idl\" module \"A_B\" is not valid, expected value: a name "
             "of its own in the C code, as \"A::B_C\" (t.idl:1:12) defines the type A_B_C too, "
             "actual value: A_B::C (t.idl:2:14)"},
          {"XRCE-C", "Value \"A_B::C\" in file \"t.idl\" module \"A_B\" is not valid, expected value: a "
              "name of its own in the XRCE-C code, as \"A::B_C\" (t.idl:1:12) defines the type A_B_C "
              "too, actual value: A_B::C (t.idl:2:14)"}}},
        {"a typedef named as a generated sequence", "struct Point { long x; };\ntypedef sequence<Point, 2> PointSeq;\n",
         {{"C", "Value \"PointSeq\" in file \"t.idl\" is not valid, expected value: a name of its own "
             "in the C code, as \"Point\" (t.idl:1:1) defines the sequence PointSeq too, actual "
             "value: PointSeq (t.idl:2:1)"},
          {"C++", "Value \"PointSeq\" in file \"t.idl\" is not valid, expected value: a name of its own "
              "in the C++ code, as \"Point\" (t.idl:1:1) defines the sequence PointSeq too, actual "
              "value: PointSeq (t.idl:2:1)"},
          {"JAVA", "Value \"PointSeq\" in file \"t.idl\" is not valid, expected value: a name of its own "
              "in the JAVA code, as \"Point\" (t.idl:1:1) defines the file PointSeq.java too, actual "
              "value: PointSeq (t.idl:2:1)"},
          {"C#", "Value \"PointSeq\" in file \"t.idl\" is not valid, expected value: a name of its own "
              "in the C# code, as \"Point\" (t.idl:1:1) defines the file PointSeq.cs too, actual "
              "value: PointSeq (t.idl:2:1)"},
          {"XRCE-C", "Value \"PointSeq\" in file \"t.idl\" is not valid, expected value: a name of its own "
              "in the XRCE-C code, as \"Point\" (t.idl:1:1) defines the sequence PointSeq too, "
              "actual value: PointSeq (t.idl:2:1)"},
          {"MEX", "Value \"PointSeq\" in file \"t.idl\" is not valid, expected value: a name of its own "
              "in the MEX code, as \"Point\" (t.idl:1:1) defines the sequence PointSeq too, actual "
              "value: PointSeq (t.idl:2:1)"}}},
        {"an enum value of 2^31", "enum E { A = 5, B = 2147483648 };\n",
         {{"C", "Value \"B\" in file \"t.idl\" is not valid, expected value: -2147483648 <= B <= "
             "2147483647, actual value: 2147483648 (t.idl:1:17)"},
          {"C++", "Value \"B\" in file \"t.idl\" is not valid, expected value: -2147483648 <= B <= "
              "2147483647, actual value: 2147483648 (t.idl:1:17)"},
          {"JAVA", "Value \"B\" in file \"t.idl\" is not valid, expected value: -2147483648 <= B <= "
              "2147483647, actual value: 2147483648 (t.idl:1:17)"},
          {"C#", "Value \"B\" in file \"t.idl\" is not valid, expected value: -2147483648 <= B <= "
              "2147483647, actual value: 2147483648 (t.idl:1:17)"},
          {"XRCE-C", "Value \"B\" in file \"t.idl\" is not valid, expected value: -2147483648 <= B <= "
              "2147483647, actual value: 2147483648 (t.idl:1:17)"},
          {"MEX", "Value \"B\" in file \"t.idl\" is not valid, expected value: -2147483648 <= B <= "
              "2147483647, actual value: 2147483648 (t.idl:1:17)"}}},
        {"a string bound of 2^32-1", "struct T { string<4294967295> s; };\n",
         {{"C", "Value \"s\" in file \"t.idl\" is not valid, expected value: a string bound of at most "
             "2147483646 in C, actual value: 4294967295 (t.idl:1:12)"},
          {"C++", "Value \"s\" in file \"t.idl\" is not valid, expected value: a string bound of at most "
              "2147483646 in C++, actual value: 4294967295 (t.idl:1:12)"},
          {"JAVA", "Value \"s\" in file \"t.idl\" is not valid, expected value: a string bound of at most "
              "2147483646 in JAVA, actual value: 4294967295 (t.idl:1:12)"},
          {"C#", "Value \"s\" in file \"t.idl\" is not valid, expected value: a string bound of at most "
              "2147483646 in C#, actual value: 4294967295 (t.idl:1:12)"},
          {"XRCE-C", "Value \"s\" in file \"t.idl\" is not valid, expected value: a string bound of at most "
              "2147483646 in XRCE-C, actual value: 4294967295 (t.idl:1:12)"},
          {"MEX", "Value \"s\" in file \"t.idl\" is not valid, expected value: a string bound of at most "
              "2147483646 in MEX, actual value: 4294967295 (t.idl:1:12)"}}},
        {"a sequence of longs bounded by 2^31-1", "struct T { sequence<long, 2147483647> s; };\n",
         {{"C", "Value \"s\" in file \"t.idl\" is not valid, expected value: a sequence bound of at "
             "most 536870910 in C, actual value: 2147483647 (t.idl:1:12)"},
          {"C++", "Value \"s\" in file \"t.idl\" is not valid, expected value: a sequence bound of at "
              "most 536870910 in C++, actual value: 2147483647 (t.idl:1:12)"},
          {"JAVA", "Value \"s\" in file \"t.idl\" is not valid, expected value: a sequence bound of at "
              "most 536870910 in JAVA, actual value: 2147483647 (t.idl:1:12)"},
          {"C#", "Value \"s\" in file \"t.idl\" is not valid, expected value: a sequence bound of at "
              "most 536870910 in C#, actual value: 2147483647 (t.idl:1:12)"},
          {"XRCE-C", "Value \"s\" in file \"t.idl\" is not valid, expected value: a sequence bound of at "
              "most 536870910 in XRCE-C, actual value: 2147483647 (t.idl:1:12)"},
          {"MEX", "Value \"s\" in file \"t.idl\" is not valid, expected value: a sequence bound of at "
              "most 536870910 in MEX, actual value: 2147483647 (t.idl:1:12)"}}},
        {"an array of 2^31 octets", "struct T { octet a[2147483648]; };\n",
         {{"C", "Value \"a\" in file \"t.idl\" is not valid, expected value: an array of elements of at "
             "most 2147483647 in C, actual value: 2147483648 (t.idl:1:12)"},
          {"C++", "Value \"a\" in file \"t.idl\" is not valid, expected value: an array of elements of "
              "at most 2147483647 in C++, actual value: 2147483648 (t.idl:1:12)"},
          {"JAVA", "Value \"a\" in file \"t.idl\" is not valid, expected value: an array of elements of "
              "at most 2147483647 in JAVA, actual value: 2147483648 (t.idl:1:12)"},
          {"C#", "Value \"a\" in file \"t.idl\" is not valid, expected value: an array of elements of "
              "at most 2147483647 in C#, actual value: 2147483648 (t.idl:1:12)"},
          {"XRCE-C", "Value \"a\" in file \"t.idl\" is not valid, expected value: an array of elements of "
              "at most 2147483647 in XRCE-C, actual value: 2147483648 (t.idl:1:12)"},
          {"MEX", "Value \"a\" in file \"t.idl\" is not valid, expected value: an array of elements of "
              "at most 2147483647 in MEX, actual value: 2147483648 (t.idl:1:12)"}}},
        {"a 64-bit case label", "union U switch (long long) { case 4294967296: long a; case 1: short b; };\n",
         {{"JAVA", "Value \"U case label\" in file \"t.idl\" is not valid, expected value: -2147483648 <= "
             "U case label <= 2147483647 in JAVA, actual value: 4294967296 (t.idl:1:30)"}}},
        {"a member named _Complex", "struct T { long _Complex; };\n",
         {{"C", "Value \"_Complex\" in file \"t.idl\" is not valid, expected value: a name that is no "
             "reserved word of C, actual value: _Complex (t.idl:1:17)"},
          {"C++", "Value \"_Complex\" in file \"t.idl\" is not valid, expected value: a name that is no "
              "reserved word of C++, actual value: _Complex (t.idl:1:17)"},
          {"XRCE-C", "Value \"_Complex\" in file \"t.idl\" is not valid, expected value: a name that is no "
              "reserved word of XRCE-C, actual value: _Complex (t.idl:1:17)"},
          {"MEX", "Value \"_Complex\" in file \"t.idl\" is not valid, expected value: a name that is no "
              "reserved word of MEX, actual value: _Complex (t.idl:1:17)"}}},
        {"a 2,000-letter member name", "struct T { long " + kLongMember + "; };\n",
         {{"C#", longMember + "a name of at most 512 characters, the longest mcs takes" + memberActual},
          {"MEX", longMember + "a name of at most 63 characters, the longest MATLAB takes" + memberActual}}},
        {"a 235-letter struct name", "struct " + kJavaLongName + " { long a; };\n",
         {{"JAVA", javaName + "a name of at most 231 characters, as the JAVA code names its files after it (\"" +
                       std::string(32, 'S') + "...DataReaderListener.class\"), and a file name here holds 255 bytes" +
                       javaActual},
          {"MEX", javaName + "a name of at most 63 characters, the longest MATLAB takes" + javaActual}}},
        {"a struct named as the struct of a union's cases",
         "union U9 switch (long) { case 1: long a; };\nstruct U9_u { long b; };\n",
         {{"C", "Value \"U9_u\" in file \"t.idl\" is not valid, expected value: a name of its own in the C code, as "
                "\"U9\" (t.idl:1:1) defines the struct U9_u too, actual value: U9_u (t.idl:2:1)"},
          {"XRCE-C", "Value \"U9_u\" in file \"t.idl\" is not valid, expected value: a name of its own in the XRCE-C "
                     "code, as \"U9\" (t.idl:1:1) defines the struct U9_u too, actual value: U9_u (t.idl:2:1)"}}},
        {"two structs that differ in case", "struct Foo { long a; };\nstruct foo { long b; };\n",
         {{"JAVA", "Value \"foo\" in file \"t.idl\" is not valid, expected value: a name of its own in the "
             "JAVA code, as \"Foo\" (t.idl:1:1) defines the file Foo.java too, actual value: foo "
             "(t.idl:2:1)"},
          {"C#", "Value \"foo\" in file \"t.idl\" is not valid, expected value: a name of its own in "
              "the C# code, as \"Foo\" (t.idl:1:1) defines the file Foo.cs too, actual value: foo "
              "(t.idl:2:1)"},
          {"MEX", "Value \"foo\" in file \"t.idl\" is not valid, expected value: one struct of each "
              "name, as \"Foo\" (t.idl:1:1) writes fooMex.cpp and foo.m too, actual value: foo "
              "(t.idl:2:1)"}}},
        {"a module named as a sequence beside it", "struct Zone { long a; };\nmodule ZoneSeq { struct In { long b; }; };\n",
         {{"C++", "Value \"ZoneSeq\" in file \"t.idl\" is not valid, expected value: a name of its own in the C++ code, as "
                  "\"Zone\" (t.idl:1:1) defines the sequence ZoneSeq too, actual value: ZoneSeq (t.idl:2:1)"},
          {"MEX", "Value \"ZoneSeq\" in file \"t.idl\" is not valid, expected value: a name of its own in the MEX code, as "
                  "\"Zone\" (t.idl:1:1) defines the sequence ZoneSeq too, actual value: ZoneSeq (t.idl:2:1)"}}},
        {"a struct named as a module beside it", "struct s7 { long a; };\nmodule s7 { struct M7 { long b; }; };\n",
         {{"C++", "Value \"s7\" in file \"t.idl\" is not valid, expected value: a name of its own in the C++ code, as "
                  "\"s7\" (t.idl:1:1) defines the type s7 too, actual value: s7 (t.idl:2:1)"},
          {"MEX", "Value \"s7\" in file \"t.idl\" is not valid, expected value: a name of its own in the MEX code, as "
                  "\"s7\" (t.idl:1:1) defines the type s7 too, actual value: s7 (t.idl:2:1)"}}},
        {"a struct named as its module", "module M5 { struct M5 { long b; }; struct X5 { M5 m; }; };\n",
         {{"C++", "Value \"M5\" in file \"t.idl\" module \"M5\" is not valid, expected value: a name other than its "
                  "module's in the C++ code, actual value: M5::M5 (t.idl:1:13)"},
          {"MEX", "Value \"M5\" in file \"t.idl\" module \"M5\" is not valid, expected value: a name other than its "
                  "module's in the MEX code, actual value: M5::M5 (t.idl:1:13)"}}},
        {"a struct of more than 4 GiB", "struct Huge { double d[536870912]; };\n",
         inTargets(kCFamily, "Value \"Huge\" in file \"t.idl\" is not valid, expected value: a type of at most 4294967295 "
                             "bytes in %s, actual value: more than 4294967295 bytes (t.idl:1:1)")},
        {"a struct named main", "struct main { long a; };\n",
         inTargets(kCFamily, "Value \"main\" in file \"t.idl\" is not valid, expected value: a name the generated %s code "
                             "does not use itself, actual value: main (t.idl:1:1)")},
        {"a module named as its module", "module N6 { module N6 { struct P6 { long a; }; }; };\n",
         {{"C++", "Value \"N6\" in file \"t.idl\" module \"N6\" is not valid, expected value: a name other than its "
                  "module's in the C++ code, actual value: N6::N6 (t.idl:1:13)"},
          {"MEX", "Value \"N6\" in file \"t.idl\" module \"N6\" is not valid, expected value: a name other than its "
                  "module's in the MEX code, actual value: N6::N6 (t.idl:1:13)"}}},
        {"a struct named as the MEX gateway", "struct mexFunction { long a; };\n",
         {{"MEX", "Value \"mexFunction\" in file \"t.idl\" is not valid, expected value: a name the generated MEX code "
                  "does not use itself, actual value: mexFunction (t.idl:1:1)"}}},
        {"a typedef named as a sequence operation", "struct P3 { long a; };\ntypedef long P3Seq_get_length;\n",
         {{"C", "Value \"P3Seq_get_length\" in file \"t.idl\" is not valid, expected value: a name of its own in the C "
                "code, as \"P3\" (t.idl:1:1) defines the function P3Seq_get_length too, actual value: P3Seq_get_length "
                "(t.idl:2:1)"},
          {"C++", "Value \"P3Seq_get_length\" in file \"t.idl\" is not valid, expected value: a name of its own in the C++ "
                  "code, as \"P3\" (t.idl:1:1) defines the function P3Seq_get_length too, actual value: "
                  "P3Seq_get_length (t.idl:2:1)"},
          {"MEX", "Value \"P3Seq_get_length\" in file \"t.idl\" is not valid, expected value: a name of its own in the MEX "
                  "code, as \"P3\" (t.idl:1:1) defines the function P3Seq_get_length too, actual value: "
                  "P3Seq_get_length (t.idl:2:1)"}}},
        {"an enumerator named as a generated name in its namespace",
         "module M4 { struct P4 { long a; }; enum E4 { P4Seq, P4Other }; };\n",
         {{"C++", "Value \"M4::P4Seq\" in file \"t.idl\" module \"M4\" is not valid, expected value: a name of its own in "
                  "the C++ code, as \"M4::P4\" (t.idl:1:13) defines the sequence M4::P4Seq too, actual value: "
                  "M4::P4Seq (t.idl:1:46)"},
          {"MEX", "Value \"M4::P4Seq\" in file \"t.idl\" module \"M4\" is not valid, expected value: a name of its own in "
                  "the MEX code, as \"M4::P4\" (t.idl:1:13) defines the sequence M4::P4Seq too, actual value: "
                  "M4::P4Seq (t.idl:1:46)"}}},
        {"an array of strings", "struct A9 { string<4> s[2]; };\n",
         {{"MEX", "Feature \"array of strings in MEX\" in file \"t.idl\" location \"s\" is not supported (t.idl:1:13)"}}},
        {"an array of sequences", "typedef sequence<long, 2> LS9;\nstruct B9 { LS9 q[2]; };\n",
         {{"MEX", "Feature \"array of sequences in MEX\" in file \"t.idl\" location \"q\" is not supported (t.idl:2:13)"}}},
        {"a type named as a C library type", "struct uint8_t { long a; };\n",
         inTargets(kCFamily, "Value \"uint8_t\" in file \"t.idl\" is not valid, expected value: a name the generated %s code does "
                     "not use itself, actual value: uint8_t (t.idl:1:1)")},
        {"an enumerator named as a library type", "enum E10 { DDS_Long10, E10b };\n",
         inTargets(kCFamily, "Value \"DDS_Long10\" in file \"t.idl\" is not valid, expected value: a name the generated %s code "
                     "does not use itself, actual value: DDS_Long10 (t.idl:1:12)")},
        {"a type of file scope used from a module", "struct R3 { long a; };\nmodule M3 { struct S3 { R3 r; }; };\n",
         {{"JAVA", "Value \"r\" in file \"t.idl\" module \"M3\" is not valid, expected value: a type the JAVA code of "
                   "a package can name, as \"R3\" (t.idl:1:1) is a class of the default package (-java_package puts "
                   "it in one), actual value: R3 (t.idl:2:25)"}}},
        {"an alias in a module named as the type of file scope it stands for",
         "struct _S { long a; };\nmodule M7 { typedef _S _S; struct T7 { _S s; }; };\n",
         {{"JAVA", "Value \"_S\" in file \"t.idl\" module \"M7\" is not valid, expected value: a type the JAVA code "
                   "of a package can name, as \"_S\" (t.idl:1:1) is a class of the default package (-java_package "
                   "puts it in one), actual value: _S (t.idl:2:13)"}}},
        {"a module named as a struct of its enclosing module",
         "module P4 { struct Q4 { long a; }; };\nmodule P4 { module Q4 { struct R4 { long b; }; }; };\n",
         {{"JAVA", "Value \"P4::Q4\" in file \"t.idl\" module \"P4\" is not valid, expected value: a name of its own "
                   "in the JAVA code, as \"P4::Q4\" (t.idl:1:13) defines the class P4.Q4 too, actual value: P4::Q4 "
                   "(t.idl:2:13)"},
          {"C#", "Value \"P4::Q4\" in file \"t.idl\" module \"P4\" is not valid, expected value: a name of its own "
                 "in the C# code, as \"P4::Q4\" (t.idl:1:13) defines the class P4.Q4 too, actual value: P4::Q4 "
                 "(t.idl:2:13)"}}},
        {"an example program named as a type but for case", "struct t5_publication { long a; };\nstruct T5 { long b; };\n",
         {{"JAVA", "Value \"T5\" in file \"t.idl\" is not valid, expected value: a name of its own in the JAVA code, "
                   "as \"t5_publication\" (t.idl:1:1) defines the file t5_publication.java too, actual value: T5 "
                   "(t.idl:2:1)"}},
         {"-e", "normal"}},
        {"a struct named as its module and used by qualified name", "module M6 { struct M6 { long a; }; struct N6 { M6 m; }; };\n",
         {{"JAVA", "Value \"m\" in file \"t.idl\" module \"M6\" is not valid, expected value: a type the JAVA code of "
                   "package M6 can name, as it names \"M6::M6\" starting with M6, and M6 there is a class of "
                   "\"M6::M6\" (t.idl:1:13), actual value: M6::M6 (t.idl:1:48)"}}},
        {"a typedef whose sequence class a struct takes", "typedef long Q8TypeSupport;\nstruct Q8TypeSupportSeq { long a; };\n",
         {{"C#", "Value \"Q8TypeSupportSeq\" in file \"t.idl\" is not valid, expected value: a name of its own in the "
                 "C# code, as \"Q8TypeSupport\" (t.idl:1:1) defines the class Q8TypeSupportSeq too, actual value: "
                 "Q8TypeSupportSeq (t.idl:2:1)"}}},
        {"a module named as a generated class", "struct S11 { long a; };\nmodule S11DataWriter { struct X11 { long b; }; };\n",
         {{"JAVA", "Value \"X11\" in file \"t.idl\" module \"S11DataWriter\" is not valid, expected value: a type the "
                   "JAVA code of the default package can name, as it names \"S11DataWriter::X11\" starting with "
                   "S11DataWriter, and S11DataWriter there is a class of \"S11\" (t.idl:1:1), actual value: "
                   "S11DataWriter::X11 (t.idl:2:24)"},
          {"C#", "Value \"S11DataWriter\" in file \"t.idl\" is not valid, expected value: a name of its own in the C# "
                 "code, as \"S11\" (t.idl:1:1) defines the class S11DataWriter too, actual value: S11DataWriter "
                 "(t.idl:2:1)"}},
         {"-e", "normal"}},
        {"a module named as a struct of file scope",
         "module M13 { struct X13 { long a; }; };\nstruct M13 { long b; };\nstruct Q13 { M13::X13 x; };\n",
         {{"JAVA", "Value \"x\" in file \"t.idl\" is not valid, expected value: a type the JAVA code of the default "
                   "package can name, as it names \"M13::X13\" starting with M13, and M13 there is a class of \"M13\" "
                   "(t.idl:2:1), actual value: M13::X13 (t.idl:3:14)"},
          {"C#", "Value \"M13\" in file \"t.idl\" is not valid, expected value: a name of its own in the C# code, as "
                 "\"M13\" (t.idl:1:1) defines the namespace M13 too, actual value: M13 (t.idl:2:1)"}}},
        {"an alias of a struct only declared", "module F14 { struct G14; typedef G14 H14; };\nstruct K14 { long a; };\n",
         {{"JAVA", "Value \"H14\" in file \"t.idl\" module \"F14\" is not valid, expected value: a struct that is "
                   "defined, as the JAVA code has no class of \"F14::G14\" (t.idl:1:14), which is only declared, "
                   "actual value: F14::G14 (t.idl:1:26)"}}},
        {"an alias in a module of an alias of strings of file scope",
         "typedef string<8> P15[2];\nmodule M15 { typedef P15 Q15; };\nstruct K15 { long a; };\n",
         {{"JAVA", "Value \"Q15\" in file \"t.idl\" module \"M15\" is not valid, expected value: a type the JAVA code "
                   "of a package can name, as \"P15\" (t.idl:1:1) is a class of the default package (-java_package "
                   "puts it in one), actual value: P15 (t.idl:2:14)"}}},
        {"a struct named var", "struct var { long a; };\n",
         {{"JAVA", "Value \"var\" in file \"t.idl\" is not valid, expected value: a type name javac takes (var, yield, "
                   "record, sealed and permits name no class), actual value: var (t.idl:1:1)"}}},
        {"a sequence of a nested struct", "@Nested struct N12 { long a; };\nstruct H12 { sequence<N12, 2> ns; };\n",
         {{"JAVA", "Feature \"sequence of a nested type in JAVA\" in file \"t.idl\" location \"ns\" is not supported "
                   "(t.idl:2:14)"}}},
    };
}

// Runs each refused shape through the languages its row names and checks four things: the exit
// code, the message with its place, no report of success, and no output folder.
TEST(TargetShapes, RefusedWithTheirPlaceAndNoFileLeft)
{
    // Shared by all the runs, which is possible because generate() rewrites t.idl and removes out/
    // before it starts the generator.
    Folder d("qnddsgen_shapes_refused");
    for (const Refusal& r : refusals()) {
        for (const auto& m : r.messages) {
            const std::string& language = m.first;
            SCOPED_TRACE(language + ": " + r.shape);
            // The row's own options go along, as some clashes arise only from the example
            // programs: "T5" meets "t5_publication" only when -e normal makes the generator write
            // T5_publication.java beside it.
            gentest::RunResult run = generate(d.path, r.idl, language, r.extra);
            // The exit code -1 arrives as 255, its low eight bits. The output is cut to 2000
            // characters in a failure report, since a shape may have a name of 200,000 letters.
            EXPECT_EQ(run.status, 255) << run.out.substr(0, 2000);
            // "[Error] " is part of the text searched for, so the message must directly follow
            // that mark. A row that gives only the start of a message, as the JAVA one of the
            // 200,000-letter name does, still matches.
            EXPECT_NE(run.out.find("[Error] " + withLanguage(m.second, language)), std::string::npos)
                << run.out.substr(0, 2000);
            EXPECT_EQ(run.out.find("生成成功"), std::string::npos);
            // The run made the output folder: nothing of it is left.
            EXPECT_FALSE(fs::exists(d.path + "/out"));
        }
    }
}

// A shape that the listed languages must generate and compile. All rows of a language are joined
// in one IDL text by carrierIdl(), so the type names of a row must not clash with those of another
// row for the same language.
struct Accepted
{
    const char* shape;
    // Must be complete on its own when written is set, as it is then also generated without the
    // other rows.
    std::string idl;
    // One or more member declarations, each with its semicolon, copied as they stand into Carrier.
    // Their names must differ from those of the other rows and from id.
    std::string member;  // of the example type, which holds one of each
    std::vector<std::string> languages;
    // Has to name the last struct of idl or, where idl defines none, the last of the included
    // text, because the generator writes its example programs for that type.
    const char* written = nullptr;  // a type also exchanged on its own
};

// Builds the table of accepted shapes. Many rows repeat a shape of refusals() with the remaining
// languages: the empty struct E is refused in C, XRCE-C and MEX and accepted here in C++, JAVA and
// C#. When a target starts or stops taking a shape, both tables need the change.
std::vector<Accepted> accepted()
{
    // Shared by the rows that hold in each target. For XRCE-C and MEX this means the output
    // compiles, as buildAndExchange runs no pair for them.
    const std::vector<std::string> all(std::begin(kLanguages), std::end(kLanguages));
    // Some rows work through a detail of their IDL. LowA is -2147483648, the lowest 32-bit value,
    // and LowB follows it as -2147483647. TwiceA and TwiceB are both 1 and TwiceC is 2, so a
    // generated switch with a case per literal would repeat case 1. In Hides4 the member Inner4
    // bears the name of the type that the next member uses, so that member's type must still be
    // found past the one before it.
    return {
        {"a sequence of an alias of an alias of a struct",
         "struct Part { long x; string<4> s; };\ntypedef Part PartAlias;\ntypedef PartAlias PartAlias2;\n",
         "sequence<PartAlias2, 2> parts;", all},
        {"an array of an array typedef", "typedef double Triple[3];\n", "Triple triples[2];", all},
        {"a member named as its struct", "struct Level { long Level; };\n", "Level level;",
         {"C", "C++", "JAVA", "XRCE-C", "MEX"}},
        {"a type named String", "struct String { long a; };\n", "String text;", {"C", "C++", "XRCE-C", "MEX"}},
        {"a type named Object", "struct Object { long a; };\n", "Object thing;", {"C", "C++", "C#", "XRCE-C", "MEX"}},
        {"an empty struct", "struct E { };\n", "E empty;", {"C++", "JAVA", "C#"}, "E"},
        {"a struct of empty structs", kShellIdl, "Shell shell;", {"C++", "JAVA", "C#"}, "Shell"},
        {"an empty mutable struct", "@Extensibility(MUTABLE_EXTENSIBILITY) struct Hollow { };\n", "Hollow hollow;",
         {"C++", "JAVA", "C#"}, "Hollow"},
        {"a case label of 2^64-1",
         "union Wide switch (unsigned long long) { case 18446744073709551615: long top; case 1: short one; };\n",
         "Wide wide;", all},
        {"a 200,000-letter type name", "struct " + kLongName + " { long a; };\n", kLongName + " big;", {"XRCE-C"}},
        {"two structs of one name in two modules and their flattened name",
         "module A { struct S { long a; }; };\nmodule B { struct S { long a; }; };\nstruct B_S { long b; };\n",
         "A::S as; B::S bs; B_S flat;", {"JAVA"}},
        {"one struct name in modules that differ in case",
         "module Zone { struct Spot { long a; }; };\nmodule zone { struct Spot { long a; }; };\n",
         "Zone::Spot upper; zone::Spot lower;", {"C", "C#", "XRCE-C"}},
        {"two flattenings to one name",
         "module A { struct B_C { long a; }; };\nmodule A_B { struct C { long a; }; };\n",
         "A::B_C inner; A_B::C outer;", {"C++", "JAVA", "C#", "MEX"}},
        {"an alias of an alias of a sequence", "typedef sequence<long, 2> SS;\ntypedef SS SSA;\n",
         "sequence<SSA, 2> ssa;", all},
        {"an alias of an array of sequences",
         "typedef sequence<long, 2> LS5;\ntypedef LS5 LSA5[3];\ntypedef LSA5 LSAA5;\n",
         "LSAA5 lsaa;", all},
        {"the lowest enum value", "enum Low { LowA = -2147483648, LowB };\n", "Low low;", all},
        {"a 64-bit case label", "union U7 switch (long long) { case 4294967296: long a; case 1: short b; };\n",
         "U7 u7;", {"C", "C++", "C#", "XRCE-C", "MEX"}},
        {"a member named _Complex", "struct Cx { long _Complex; };\n", "Cx cx;", {"JAVA", "C#"}},
        {"a 2,000-letter member name", "struct LongMember { long " + kLongMember + "; };\n", "LongMember lm;",
         {"C", "C++", "JAVA", "XRCE-C"}},
        {"a 235-letter struct name", "struct " + kJavaLongName + " { long a; };\n", kJavaLongName + " named;",
         {"C", "C++", "C#", "XRCE-C"}},
        {"a struct named as the struct of a union's cases",
         "union U9 switch (long) { case 1: long a; };\nstruct U9_u { long b; };\n", "U9 u9; U9_u u9u;",
         {"C++", "JAVA", "C#", "MEX"}},
        {"two structs that differ in case", "struct Foo { long a; };\nstruct foo { long b; };\n",
         "Foo upperFoo; foo lowerFoo;",
         {"C", "C++", "XRCE-C"}},
        {"a type of an enclosing module used unqualified",
         "module Outer { struct P12 { long a; }; module Inner { struct Q12 { P12 p; }; }; };\n",
         "Outer::Inner::Q12 q12;",
         all},
        // Names the sequence and type-support code spell its parameters and
        // locals with; they are the C++ code's types only from the global scope.
        {"types named as the sequence code's parameters",
         "struct value { long a; };\nstruct s { string<3> t; };\nstruct e { sequence<long, 2> q; };\n",
         "value v1; s s1; e e1; sequence<value, 2> vs; sequence<e, 2> es;", {"C", "C++", "XRCE-C", "MEX"}},
        {"a member named as a type a later member uses",
         "struct Inner4 { long a; };\nstruct Hides4 { sequence<short, 2> Inner4; Inner4 later; };\n", "Hides4 hides;",
         {"C", "C++", "XRCE-C", "MEX"}},
        {"an example type only in the included file", "#include <inc2.idl>\ntypedef long Count2;\n", "P2 p2;", {"C", "C++"},
         "P2"},
        {"a long double", "struct LD9 { long double d; };\n", "LD9 ld;", {"C", "C++", "MEX"}},
        {"a union of a boolean discriminator", "union UB7 switch (boolean) { case 1: long a; case 0: short b; };\n",
         "UB7 ub;", {"C", "C++", "XRCE-C"}},
        {"a module named Seq whose struct is a base", "module Seq { struct P8 { long a; }; };\nstruct Q8 : Seq::P8 { long b; };\n",
         "Q8 q8;", {"C", "C++", "MEX"}},
        // Sizes of fixed keys and of mutable structs leave their arguments unused.
        {"fixed keys of a mutable struct",
         "@Extensibility(MUTABLE_EXTENSIBILITY) struct K11 { long id; @Key double v; };\n", "K11 k11;",
         {"C", "C++", "MEX"}},
        {"enum literals of one value", "enum Twice { TwiceA = 1, TwiceB = 1, TwiceC };\n", "Twice twice;",
         {"C", "C++", "JAVA", "C#"}},
        {"a type of file scope used from a module", "struct R3 { long a; };\nmodule M3 { struct S3 { R3 r; }; };\n",
         "M3::S3 s3;", {"C#"}},
        {"an alias in a module named as the type of file scope it stands for",
         "struct _S { long a; };\nmodule M7 { typedef _S _S; struct T7 { _S s; }; };\n", "M7::T7 t7;", {"C#"}},
        {"a struct named as its module and used by qualified name",
         "module M6 { struct M6 { long a; }; struct N6 { M6 m; }; };\n", "M6::N6 n6;", {"C#"}},
        {"a typedef whose sequence class a struct takes", "typedef long Q8TypeSupport;\nstruct Q8TypeSupportSeq { long a; };\n",
         "Q8TypeSupport q8; Q8TypeSupportSeq q8s;", {"JAVA"}},
        {"a module named Seq", "module Seq { struct P10 { long a; }; };\n", "Seq::P10 p10;", {"JAVA", "C#"}},
        {"a sequence of a nested struct", "@Nested struct N12 { long a; };\n", "sequence<N12, 2> ns12;", {"C#"}},
    };
}

// The accepted shapes of a language in one IDL text, its includes first and
// its example type last.
std::string carrierIdl(const std::string& language)
{
    // Three parts are gathered in one pass and joined at the end, as the order in the IDL differs
    // from the order of the rows: includes, then types, then the members of Carrier.
    std::string includes, types, members;
    for (const Accepted& a : accepted()) {
        for (const std::string& l : a.languages) {
            // A row goes to the includes if its text starts with "#include"; rfind with position 0
            // tries just that spot. The entire text moves, so for the row with inc2.idl its
            // typedef Count2 goes to the front together with the include.
            if (l == language) {
                (a.idl.rfind("#include", 0) == 0 ? includes : types) += a.idl;
                // The member is added in the same step as its types, so Carrier never uses a type
                // that this language's text does not define.
                members += "    " + a.member + "\n";
            }
        }
    }
    // Carrier stands last because the generator writes the example programs for the last struct.
    // The member id gives it content of its own, apart from the shapes, some of which have empty
    // samples.
    return includes + types + "struct Carrier\n{\n    long id;\n" + members + "};\n";
}

// The paths are set by the build and are empty strings where it found no tool. Both the compiler
// and the runtime are needed for a pair.
bool haveJava() { return std::string(JAVA_EXE).size() > 0 && std::string(JAVAC_EXE).size() > 0; }
bool haveCSharp() { return std::string(MONO_EXE).size() > 0 && std::string(MCS_EXE).size() > 0; }

// Waits until the subscriber has printed `marker` three times.
bool takes(Peer& subscriber, const std::string& marker)
{
    // Reads the subscriber's output for up to 60 seconds. The predicate looks at the text by
    // reference, so it counts in all that has been read so far, and it asks for at least three,
    // since one read can bring several lines at once.
    return examplepair::readUntil(subscriber.out, subscriber.text,
                                  examplepair::Clock::now() + std::chrono::seconds(60),
                                  [&] { return occurrences(subscriber.text, marker) >= 3; });
}

// Generates `idl` with its examples into dir/out, compiles everything and
// runs the example pair of type `type`: the subscriber takes its samples.
void buildAndExchange(const std::string& language, const std::string& idl, const std::string& type)
{
    // A folder of its own for each exchange. It is declared before the processes below, so on
    // leaving the function they are destroyed first and the folder after them.
    Folder d("qnddsgen_shapes_pair");
    // For these four the generator is asked for an example pair with -e normal. XRCE-C and MEX get
    // no such option: their output is compiled and the function then returns.
    const bool examples = language == "C" || language == "C++" || language == "JAVA" || language == "C#";
    gentest::RunResult r =
        generate(d.path, idl, language, examples ? std::vector<std::string>{"-e", "normal"} : std::vector<std::string>{});
    // A failed ASSERT returns from this function, not from the test that called it. The caller
    // goes on to its next shape, and the SCOPED_TRACE there tells which one failed.
    ASSERT_EQ(r.status, 0) << r.out.substr(0, 2000);
    ASSERT_NE(r.out.find("生成成功"), std::string::npos) << r.out.substr(0, 2000);
    const std::string out = d.path + "/out";
    if (language == "JAVA") {
        // Listen long enough for the publisher's ten samples.
        ASSERT_TRUE(edit(out + "/" + type + "_subscription.java", "Thread.sleep(1000);", "Thread.sleep(60000);"));
    }
    // The print of an empty struct shows nothing: a line per valid sample taken.
    if (language == "C++") {
        // The added line comes right after the print call, so it appears once for each call. The
        // replacement begins with the original text, so the sample is still printed as before.
        // This gives the marker that the pair is judged by below.
        ASSERT_TRUE(edit(out + "/t_subscription.cpp", type + "PrintData(&dataValues[i]);",
                         type + "PrintData(&dataValues[i]);\n            printf(\"took a sample\\n\");"));
    }
    // The same marker for C#, put after print_data. It has to come before the compile step, as the
    // programs are built from the edited source.
    if (language == "C#") {
        ASSERT_TRUE(edit(out + "/t_subscription.cs", "print_data(dataSeq.get_at(i));",
                         "print_data(dataSeq.get_at(i));\n                "
                          "System.Console.WriteLine(\"took a sample\");"));
    }
    // Compiles after the edits, so the programs that run below contain the marker lines and the
    // longer wait.
    targetcompile::compileTarget(language, d.path, true);
    // The compile helper reports through the test's failure state, which is asked here before any
    // program is started. That state covers the whole test: once an earlier shape has failed,
    // later ones are still generated and compiled but no longer exchanged.
    if (testing::Test::HasFailure() || !examples)
        return;

    if (language == "C" || language == "C++") {
        // The programs keep the source's extension in their names, as in t_publication.c.exe and
        // t_subscription.cpp.exe.
        const std::string ext = language == "C" ? ".c" : ".cpp";
        // A C subscriber ends at the end of its input; a C++ one waits for ever and is ended.
        const bool cleanUp = language == "C";
        // The C subscriber is matched by a line of its own, "received data". The C++ one is
        // matched by the line added above, which also shows for a type whose print is empty.
        const std::string marker = language == "C" ? "received data" : "took a sample";
        // Three markers are required, so one sample that gets through is not enough. The last
        // argument says whether the subscriber is left to finish by itself, which decides if its
        // exit code means something.
        examplepair::PairResult p = examplepair::runPairUntil(
            {out + "/t_publication" + ext + ".exe"}, {out + "/t_subscription" + ext + ".exe"}, d.path,
            [&](const std::string& text) { return occurrences(text, marker) >= 3; }, cleanUp);
        EXPECT_TRUE(p.received) << p.out;
        // Checked for C alone: a C++ subscriber is ended from outside, so its status says nothing
        // about the generated code.
        if (cleanUp) {
            EXPECT_EQ(p.subStatus, 0) << p.out;
        }
    } else if (language == "JAVA") {
        // A skip inside this helper returns from the helper alone, in the way an ASSERT does. At
        // this point the generated code has been checked by the compile step, and just the
        // exchange is left out.
        if (!haveJava())
            GTEST_SKIP() << "no java in this build";
        // Builds the command line for one example class. The class path joins the compiled classes
        // and the library's jar with ":", and java.library.path tells the JVM where to look for
        // native libraries.
        auto javaRun = [&](const std::string& cls) {
            return std::vector<std::string>{JAVA_EXE, "-cp", d.path + "/classes:" + std::string(JAVA_JAR),
                                            std::string("-Djava.library.path=") + JAVA_LIBRARY_PATH, cls};
        };
        Peer subscriber(javaRun(type + "_subscription"), out);
        // The version line shows that the subscriber is up. The publisher sends just ten samples,
        // so starting it earlier could spend some of them before there is a reader.
        ASSERT_TRUE(subscriber.waitFor("QNDDS version")) << subscriber.text;
        Peer publisher(javaRun(type + "_publication"), out);
        // "Receive data." is printed by the generated Java subscriber itself, so no marker line
        // has to be edited in. The output of both sides goes into the report, as the cause may lie
        // with either.
        EXPECT_TRUE(takes(subscriber, "Receive data.")) << subscriber.text << publisher.text;
    } else if (language == "C#") {
        if (!haveCSharp())
            GTEST_SKIP() << "no mono in this build";
        // Set in the test process itself, because the mono processes started below inherit its
        // environment; the values replace earlier ones and stay set after this function. MONO_PATH
        // is where mono looks for the managed binding, LD_LIBRARY_PATH where the loader looks for
        // native libraries.
        setenv("MONO_PATH", CSHARP_BINDING_DIR, 1);
        setenv("LD_LIBRARY_PATH", CSHARP_BINDING_DIR, 1);
        // Collects the sources both programs share. The two example sources are left out because
        // each is the main program of its own executable, and compiling them together would give
        // two entry points. The match is on the full path, so the folder's name must not contain
        // "_publication" or "_subscription" either.
        std::vector<std::string> types;
        for (const std::string& f : targetcompile::filesOf(out, ".cs"))
            if (f.find("_publication") == std::string::npos && f.find("_subscription") == std::string::npos)
                types.push_back(f);
        // Builds publication.exe and subscription.exe, each from its own example source and all
        // the shared types. They lie beside out/, in the folder that both processes start in.
        for (const char* role : {"publication", "subscription"}) {
            std::vector<std::string> args = {"-nologo", std::string("-r:") + CSHARP_BINDING,
                                             "-out:" + d.path + "/" + role + ".exe", out + "/t_" + role + ".cs"};
            args.insert(args.end(), types.begin(), types.end());
            ASSERT_TRUE(targetcompile::run(MCS_EXE, args, d.path));
        }
        Peer subscriber({MONO_EXE, d.path + "/subscription.exe"}, d.path);
        // As with Java, the subscriber must have printed its version line before the publisher
        // starts.
        ASSERT_TRUE(subscriber.waitFor("QNDDS version")) << subscriber.text;
        Peer publisher({MONO_EXE, d.path + "/publication.exe"}, d.path);
        EXPECT_TRUE(takes(subscriber, "took a sample")) << subscriber.text << publisher.text;
        // Samples may arrive although some call of the publisher reported an error, so its output
        // is checked for "failed" as well.
        EXPECT_EQ(publisher.text.find("failed"), std::string::npos) << publisher.text;
    }
}

// Takes the language as its parameter and holds no state. The instantiated tests are listed as
// EveryTarget/TargetShapes, apart from the plain TargetShapes test above, which needs neither
// compilers nor a network.
class TargetShapes : public testing::TestWithParam<const char*>
{
};

TEST_P(TargetShapes, AcceptedShapesCompileAndTheirExamplesExchange)
{
    const std::string language = GetParam();
    // Gives the name of the first tool not found, or an empty text if the language can be built.
    // It is asked before generating, so a machine without the tool reports a skip and not a
    // failure.
    const std::string tool = targetcompile::missingTool(language);
    if (!tool.empty())
        GTEST_SKIP() << "no " << tool << " in this build";
    // The example pairs find each other over the network. Without a namespace of their own they
    // could meet other DDS programs, on this machine or beyond it, whose samples would blur the
    // result.
    if (!omktest::inIsolatedNetwork())
        GTEST_SKIP() << "needs the loopback-only namespace";
    {
        // The block ends this trace before the loop, so a failure in a single shape is not
        // reported under the title of the combined run.
        SCOPED_TRACE("every accepted shape as a member of the example type");
        buildAndExchange(language, carrierIdl(language), "Carrier");
    }
    for (const Accepted& a : accepted()) {
        // Picks the rows that name a type to exchange alone and that list this language. No such
        // row lists XRCE-C or MEX, so for these two the combined run is the whole test.
        if (!a.written || std::find(a.languages.begin(), a.languages.end(), language) == a.languages.end())
            continue;
        SCOPED_TRACE(std::string(a.shape) + " as the type written");
        // The row's text stands alone here, so its own last struct is the example type. This is
        // where a sample without any content is sent by itself: in Carrier an empty struct always
        // travels together with id.
        buildAndExchange(language, a.idl, a.written);
    }
}

// Test names may hold only letters, digits and underscores, so "+" becomes p, "#" becomes s and
// other signs become "_": "C++" gives Cpp, "C#" gives Cs and "XRCE-C" gives XRCE_C. The results
// must differ from each other, as gtest rejects duplicate names; mapping both signs to one letter
// would bring names closer to a clash.
std::string languageName(const testing::TestParamInfo<const char*>& info)
{
    std::string n;
    // The cast is needed because isalnum is undefined for negative values, which a plain char can
    // have.
    for (const char* c = info.param; *c; ++c)
        n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : (*c == '+' ? 'p' : (*c == '#' ? 's' : '_'));
    return n;
}

// Makes one test per language, so a target can be run alone with a filter on its name, such as
// Cpp, and a skip for one target leaves the others running.
INSTANTIATE_TEST_SUITE_P(EveryTarget, TargetShapes, testing::ValuesIn(kLanguages), languageName);

}  // namespace
