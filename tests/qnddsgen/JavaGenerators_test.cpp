// The Java names, and the Java data, sequence, reader and writer classes
// compared whole with their reviewed texts.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "CodeGenerator.h"
#include "Driver.h"
#include "GenRun.h"
#include "GenerationContext.h"
#include "GeneratorConfig.h"
#include "JavaGenerators.h"
#include "JavaNames.h"
#include "LineUps.h"
#include "Logger.h"
#include "TestSupport.h"

namespace {

using gentest::readFile;

// Everything a test may inspect after generate() returns, copied into memory because the folder on
// disk is removed by then.
struct Files
{
    int status = -1;
    std::string log;
    // The keys keep their leading slash, as in "/A/S.java". Looking up a missing key with []
    // yields an empty text and also adds an entry, so tests for absence use count() instead.
    std::map<std::string, std::string> out;  // path under the output folder -> text
    std::vector<std::string> folders;
    std::vector<std::string> registered;  // Java files of the publication project
};

// Runs the Java line-up over one IDL text named t.idl, output into "out".
Files generate(const std::string& idl, std::vector<std::string> extra = {}, const std::string& blocked = std::string())
{
    // The compiler runs inside the test process here, not as a separate program, which is why its
    // global state is reset before and after the run.
    std::string dir = omktest::makeTempDir("qnddsgen_java");
    std::ofstream(dir + "/t.idl") << idl;
    // The path is relative to the output folder. With a directory already in that place, the
    // generator cannot open its file there.
    if (!blocked.empty())
        std::filesystem::create_directories(dir + "/out/" + blocked);  // a folder where a file goes
    // The order matters: state left by an earlier run is dropped first, then the Java generators
    // are installed into the emptied line-ups, and after that the driver may start.
    resetCompilerState();
    resetLineUps();
    installJavaGenerators();
    std::vector<std::string> args = {"-i", dir + "/t.idl", "-d", dir + "/out", "-l", "JAVA"};
    args.insert(args.end(), extra.begin(), extra.end());
    // Capturing starts right before the driver and ends right after it; a second capture may not
    // begin until the first has been fetched.
    testing::internal::CaptureStdout();
    Files f;
    f.status = qnddsgenMain(args);
    f.log = testing::internal::GetCapturedStdout();
    // Taken while the configuration of this run is still in place, ahead of the resets below.
    f.registered = GeneratorConfig::instance().outputFiles->filesOf(2, 1);
    // A failed run leaves no output folder it made.
    std::error_code none;
    // The overload with an error_code gives an end iterator for a missing folder, so the loop body
    // is skipped instead of an exception ending the test.
    for (auto& e : std::filesystem::recursive_directory_iterator(dir + "/out", none)) {
        // The 4 is the length of "/out": "<dir>/out/A/S.java" becomes "/A/S.java".
        std::string rel = e.path().string().substr(dir.size() + 4);
        if (e.is_directory())
            f.folders.push_back(rel);
        else
            f.out[rel] = readFile(e.path().string());
    }
    // Leaves no generators or configuration behind for the next test in the same process.
    resetLineUps();
    resetCompilerState();
    std::filesystem::remove_all(dir);
    return f;
}

std::string golden(const std::string& name)
{
    return readFile(std::string(QNDDSGEN_TEST_DIR) + "/java/golden/" + name);
}

TEST(JavaNames, TypeNamesSequencesAndPackageParts)
{
    // The configuration is shared by the whole process, so a package set by another test would
    // otherwise change the expected names.
    GeneratorConfig::instance().reset();
    BaseTypeInfo ulong("unsigned long", 6, "DDS_TK_UINT", 4);
    BaseTypeInfo octet("octet", 1, "DDS_TK_UCHAR", 1);
    BaseTypeInfo longLong("long long", 7, "DDS_TK_LONGLONG", 8);
    BaseTypeInfo boolean("boolean", 12, "DDS_TK_BOOLEAN", 1);
    BaseTypeInfo voidType("void", 13, "DDS_TK_VOID", 0);
    StructInfo point;
    point.qualifiedName = "A::Point";
    StructInfo rooted;
    // A leading "::" must vanish, giving "Top" and not ".Top".
    rooted.qualifiedName = "::Top";
    TypedefInfo count, count2, alias;
    count.qualifiedName = "M::Count";
    // Count2 reaches the base type through Count, so two typedef steps have to be resolved before
    // "int" comes out. The alias of a struct below stops at its own name instead, M.N.Alias,
    // because it has a class of its own.
    count.target = {KindBaseType, &ulong};
    count2.qualifiedName = "M::Count2";
    count2.target = {KindTypedef, &count};
    alias.qualifiedName = "M::N::Alias";
    alias.target = {KindStruct, &point};
    FwdStructInfo fwd;
    // The key of a forward declaration ends in "@", which must not show up in the Java name
    // A.B.Node.
    fwd.key = "A::B::Node@";
    EnumInfo e;
    e.qualifiedName = "E";
    UnionInfo u;
    u.qualifiedName = "A::U";
    StringInfo text;
    SequenceInfo longs, points, texts, counts, llongs;
    longs.element = {KindBaseType, &ulong};
    points.element = {KindStruct, &point};
    texts.element = {KindString, &text};
    counts.element = {KindTypedef, &count2};
    llongs.element = {KindBaseType, &longLong};
    InterfaceInfo iface;

    struct Case
    {
        TypeRef type;
        std::string name;
    };
    // The rows point at the locals above. A sequence is named after its resolved element plus
    // "Seq", so a sequence of Count2 is "intSeq". An interface gives an empty name, and so does
    // KindNone, even with a valid pointer beside it.
    const std::vector<Case> cases = {
        {{KindBaseType, &octet}, "byte"},
        {{KindBaseType, &ulong}, "int"},
        {{KindBaseType, &boolean}, "boolean"},
        {{KindBaseType, &voidType}, "void"},
        {{KindStruct, &point}, "A.Point"},
        {{KindStruct, &rooted}, "Top"},
        {{KindTypedef, &count2}, "int"},
        {{KindTypedef, &alias}, "M.N.Alias"},
        {{KindFwdStruct, &fwd}, "A.B.Node"},
        {{KindEnum, &e}, "E"},
        {{KindUnion, &u}, "A.U"},
        {{KindString, &text}, "String"},
        {{KindSequence, &longs}, "intSeq"},
        {{KindSequence, &points}, "A.PointSeq"},
        {{KindSequence, &texts}, "StringSeq"},
        {{KindSequence, &counts}, "intSeq"},
        {{KindInterface, &iface}, ""},
        {{KindNone, &point}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(javaTypeName(c.type), c.name) << c.name;

    // The keys are Java element names while the classes carry IDL names: "intSeq" belongs to
    // LongSeq and "longSeq" to LongLongSeq. Matching is case-sensitive, so "IntSeq" passes through
    // unchanged, as do user types and the empty name.
    const std::vector<std::pair<std::string, std::string>> sequences = {
        {"byteSeq", "com.qndds.infrastructure.ByteSeq"},       {"shortSeq", "com.qndds.infrastructure.ShortSeq"},
        {"intSeq", "com.qndds.infrastructure.LongSeq"},        {"longSeq", "com.qndds.infrastructure.LongLongSeq"},
        {"floatSeq", "com.qndds.infrastructure.FloatSeq"},     {"doubleSeq", "com.qndds.infrastructure.DoubleSeq"},
        {"booleanSeq", "com.qndds.infrastructure.BooleanSeq"}, {"DDS_StringSeq", "com.qndds.infrastructure.StringSeq"},
        {"StringSeq", "com.qndds.infrastructure.StringSeq"},   {"A.PointSeq", "A.PointSeq"},
        {"IntSeq", "IntSeq"},                                   {"", ""},
    };
    for (const auto& s : sequences)
        EXPECT_EQ(javaBuiltinSequenceName(s.first), s.second) << s.first;
    // Chains both functions: a sequence of long long is first "longSeq" and from there
    // LongLongSeq, so the two tables have to agree on the spelling.
    EXPECT_EQ(javaBuiltinSequenceName(javaTypeName({KindSequence, &llongs})), "com.qndds.infrastructure.LongLongSeq");

    EXPECT_EQ(javaSimpleName("a.b.C"), "C");
    EXPECT_EQ(javaSimpleName("C"), "C");
    // The package part is all text before the last dot, and it is empty for a name without one.
    EXPECT_EQ(javaPackagePart("a.b.C"), "a.b");
    EXPECT_EQ(javaPackagePart("C"), "");
    // The first argument is the package of the use, the second the name used. The answer is true
    // for a name without a dot used inside a named package; from the default package itself the
    // same name is fine.
    EXPECT_TRUE(refersToDefaultPackage("A.M", "Top"));
    EXPECT_FALSE(refersToDefaultPackage("A.M", "B.N"));
    EXPECT_FALSE(refersToDefaultPackage("", "Top"));

    // -java_package names every user type through its full package.
    GeneratorConfig::instance().setJavaPackage("pkg");
    // The package is put before the module names of user types, also when the type lies outside
    // all modules. Runtime sequences, primitives and String below have to stay without it.
    EXPECT_EQ(javaReferenceName({KindStruct, &rooted}), "pkg.Top");
    EXPECT_EQ(javaReferenceName({KindSequence, &points}), "pkg.A.PointSeq");
    EXPECT_EQ(javaReferenceName({KindSequence, &longs}), "com.qndds.infrastructure.LongSeq");
    EXPECT_EQ(javaReferenceName({KindTypedef, &count2}), "int");
    EXPECT_EQ(javaReferenceName({KindString, &text}), "String");
    // After the reset the same reference loses its prefix, so the package is read from the
    // configuration at each call and not kept.
    GeneratorConfig::instance().reset();
    EXPECT_EQ(javaReferenceName({KindStruct, &rooted}), "Top");
}

TEST(JavaNames, MemberAccessNames)
{
    // The access prefix is cut off: "dst->_u.c" loses "dst->" and the union part "_u." and leaves
    // "c". With "sample." just the first component goes, so "sample.a.b" leaves "a.b". Text that
    // matches no known form gives "self", and "self.x" with a dot is such a text.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"self->_u.x", "x"}, {"sample->_u.y", "y"}, {"self->a", "a"}, {"sample->b", "b"}, {"dst->_u.c", "c"},
        {"dst->y", "y"},     {"*p", "p"},           {"sample.point", "point"}, {"sample.a.b", "a.b"},
        {"", "self"},        {"value", "self"},     {"self.x", "self"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CodeGenerator::memberAccessName(c.first), c.second) << c.first;
}

TEST(JavaNames, PackageLineAndFoldersOfModules)
{
    std::string dir = omktest::makeTempDir("qnddsgen_java_names");
    GeneratorConfig& cfg = GeneratorConfig::instance();
    cfg.reset();
    // The folder has to be set before javaOutputFolder() is asked, as every expected path below
    // starts with it.
    ASSERT_TRUE(cfg.setOutputDir(dir));
    // Modules know their place through parent pointers alone: B leads to A and A to the nameless
    // root, and this chain yields "A.B" as well as "/A/B".
    ModuleInfo root, a, b;
    a.parent = &root;
    a.name = "A";
    b.parent = &a;
    b.name = "B";
    StructInfo s;
    s.scope = &b;
    StructInfo top;
    top.scope = &root;
    CodeWriter w;
    // With neither a module nor a package there is no package line at all, and the writer stays
    // empty.
    EXPECT_EQ(writeJavaPackageLine(w, KindStruct, &top), "");
    EXPECT_EQ(w.text(), "");
    EXPECT_EQ(javaOutputFolder(&root), dir);
    EXPECT_EQ(writeJavaPackageLine(w, KindStruct, &s), "A.B");
    EXPECT_EQ(w.text(), "package A.B;\n\n");
    cfg.setJavaPackage("pkg");
    // The writer collects text, so it is emptied before each check that compares its whole
    // content.
    w.clear();
    EXPECT_EQ(writeJavaPackageLine(w, KindStruct, &s), "pkg.A.B");
    EXPECT_EQ(w.text(), "package pkg.A.B;\n\n");
    w.clear();
    EXPECT_EQ(writeJavaPackageLine(w, KindStruct, &top), "pkg");
    // Other kinds of definition carry no module names.
    w.clear();
    EXPECT_EQ(writeJavaPackageLine(w, KindInterface, &s), "pkg");
    // The package "pkg" is still set, yet the result holds the module folders alone.
    EXPECT_EQ(javaOutputFolder(&b), dir + "/A/B");
    struct stat st;
    // Nothing in this test creates these folders, so their existence shows that javaOutputFolder()
    // makes the whole chain itself, the outer module included.
    EXPECT_EQ(::stat((dir + "/A").c_str(), &st), 0);
    EXPECT_EQ(::stat((dir + "/A/B").c_str(), &st), 0);
    cfg.reset();
    std::filesystem::remove_all(dir);
}

TEST(JavaGenerators, ClassesOfEveryKindWhole)
{
    // The input lies beside the expected texts, so a change to types.idl usually means changing
    // the .java texts in the same folder too.
    Files f = generate(golden("types.idl"));
    ASSERT_EQ(f.status, 0) << f.log;
    for (const char* name :
         {"Point", "Empty", "Color", "ByColor", "PointAlias", "Derived", "Node", "PointSeq", "ColorSeq", "ByColorSeq",
          "PointAliasSeq", "LabelSeq", "TripleSeq", "PointDataWriter", "PointDataReader", "ByColorDataWriter",
          "ByColorDataReader", "PointAliasDataWriter", "PointAliasDataReader"}) {
        const std::string file = std::string("/") + name + ".java";
        // A class that was not written reads as an empty text and fails against its golden text.
        // The lookup would also add it to the map and so disturb the size comparison further down.
        EXPECT_EQ(f.out[file], golden(std::string(name) + ".java")) << name;
    }
    // No class behind a primitive or a String; no sequence of a primitive
    // typedef; no reader or writer of enums and typedefs of no struct or union.
    for (const char* absent : {"L", "L2", "LSeq", "L2Seq", "Label", "ColorDataWriter", "ColorDataReader",
                               "TripleDataWriter", "LabelDataReader", "EmptyDataReader_"})
        EXPECT_EQ(f.out.count(std::string("/") + absent + ".java"), 0u) << absent;
    // Every written file is registered as a Java file.
    EXPECT_EQ(f.registered.size(), f.out.size());
    EXPECT_EQ(f.log.find("[Warning] Type"), std::string::npos) << f.log;
}

TEST(JavaGenerators, ModulesGivePackagesAndFolders)
{
    // The two sources of a package are combined here: the option comes first and the modules
    // follow, in the package line as "pkgroot.A.M" and on disk as pkgroot/A/M.
    Files f = generate("module A { module M { struct S { long v; }; }; };", {"-java_package", "pkgroot"});
    ASSERT_EQ(f.status, 0) << f.log;
    EXPECT_EQ(f.out["/pkgroot/A/M/S.java"], golden("S.java"));
    EXPECT_NE(f.out["/pkgroot/A/M/SSeq.java"].find("package pkgroot.A.M;\n\nimport com.qndds.infrastructure.QNSequence;\n\n"
                                                  "public class SSeq extends QNSequence<S> {\n"),
              std::string::npos);
    EXPECT_EQ(f.out["/pkgroot/A/M/SDataWriter.java"],
              "package pkgroot.A.M;\n\nimport com.qndds.publication.DataWriterImpl;\n\n"
              "public class SDataWriter extends DataWriterImpl<S>{\n}");
    std::vector<std::string> expected = {"/pkgroot", "/pkgroot/A", "/pkgroot/A/M"};
    // Directory iteration has no fixed order, so the list is sorted before it is compared.
    std::sort(f.folders.begin(), f.folders.end());
    EXPECT_EQ(f.folders, expected);
    // A root struct without -java_package lies in the output folder with no package line.
    Files root = generate("struct R { long v; };");
    // Searching backwards from position 0 can match at the start alone, which makes this a test
    // that the text begins with the class and has no package line before it.
    EXPECT_EQ(root.out["/R.java"].rfind("\npublic class R{\n", 0), 0u) << root.out["/R.java"];
    EXPECT_EQ(root.out["/RDataReader.java"],
              "import com.qndds.subscription.DataReaderImpl;\n\npublic class RDataReader extends DataReaderImpl<R, RSeq>{\n}");
}

// A class of the default package cannot be named from a package: every such
// use is refused with both places; with -java_package every class has a package.
TEST(JavaGenerators, DefaultPackageClassUsedFromAPackageIsRefused)
{
    const std::string root = "struct R { long v; };\nenum E { X };\ntypedef R RA;\nmodule N { struct Q { long w; }; };\n";
    struct Case
    {
        const char* use;  // line 5 of the IDL, inside module M
        const char* used;
        const char* at;   // the place of the use
        const char* definedAt;
    };
    // The columns follow from the text: "module M { " takes 11 characters, so a definition inside
    // starts at 12, and "struct S { " takes another 11, so its first member starts at 23. Members
    // are reported at 23; typedefs, base structs and union discriminators at the start of their
    // definition.
    const Case cases[] = {
        {"module M { struct S { R r; }; };", "R", "t.idl:5:23", "t.idl:1:1"},
        {"module M { struct S { R rs[2]; }; };", "R", "t.idl:5:23", "t.idl:1:1"},
        {"module M { struct S { sequence<R> q; }; };", "R", "t.idl:5:23", "t.idl:1:1"},
        {"module M { struct S { E e; }; };", "E", "t.idl:5:23", "t.idl:2:1"},
        {"module M { struct S { RA ra; }; };", "RA", "t.idl:5:23", "t.idl:3:1"},
        {"module M { typedef R MR; };", "R", "t.idl:5:12", "t.idl:1:1"},
        {"module M { struct D : R { long z; }; };", "R", "t.idl:5:12", "t.idl:1:1"},
        {"module M { union U switch (E) { case X: long a; }; };", "E", "t.idl:5:12", "t.idl:2:1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.use);
        Files f = generate(root + c.use + "\n");
        // The driver runs in-process, so its own return value of -1 is seen here and not an exit
        // status.
        EXPECT_EQ(f.status, -1);
        // The places without the temporary folder.
        for (std::size_t at = f.log.find("/t.idl:"); at != std::string::npos; at = f.log.find("/t.idl:", at)) {
            // Each place is printed in parentheses with its full path. The text between "(" and
            // the file name goes, so "(/tmp/x/t.idl:5:23)" becomes "(t.idl:5:23)", and the search
            // resumes behind the parenthesis.
            const std::size_t open = f.log.rfind('(', at);
            f.log.erase(open + 1, at + 1 - (open + 1));
            at = open + 1;
        }
        EXPECT_NE(f.log.find(std::string("expected value: a type the JAVA code of a package can name, as \"") + c.used +
                             "\" (" + c.definedAt + ") is a class of the default package (-java_package puts it in "
                             "one), actual value: " + c.used + " (" + c.at + ")"),
                  std::string::npos)
            << f.log;
        // A refused run leaves no output, not even the classes of R, E and N.Q, which are valid by
        // themselves.
        EXPECT_TRUE(f.out.empty());
        // With -java_package every reference carries the package.
        Files p = generate(root + c.use + "\n", {"-java_package", "pkg"});
        EXPECT_EQ(p.status, 0) << p.log;
    }
    // Base types, strings and the classes of other packages are no such use.
    Files f = generate(root + "module M { struct S { long plain; string t; N::Q other; }; };\nstruct T { R r; E e; };\n");
    ASSERT_EQ(f.status, 0) << f.log;
    EXPECT_EQ(f.log.find("cannot refer type"), std::string::npos) << f.log;
    EXPECT_NE(f.out["/M/S.java"].find("    public N.Q other = new N.Q();// @ID(2)\n"), std::string::npos);
    // The same uses that were refused above now have to carry the prefix in a member, in the
    // sequence class derived from R and in the extends clause of a typedef.
    Files p = generate(root + "module M { struct S { R r; sequence<R> q; }; typedef R MR; };\n", {"-java_package", "pkg"});
    ASSERT_EQ(p.status, 0) << p.log;
    EXPECT_NE(p.out["/pkg/M/S.java"].find("    public pkg.R r = new pkg.R();// @ID(0)\n"), std::string::npos)
        << p.out["/pkg/M/S.java"];
    EXPECT_NE(p.out["/pkg/M/S.java"].find("    public pkg.RSeq q = new pkg.RSeq();// @ID(1)\n"), std::string::npos);
    EXPECT_NE(p.out["/pkg/M/MR.java"].find("public class MR extends pkg.R {\n\n}"), std::string::npos);
}

TEST(JavaGenerators, DuplicateNamesSilenceTheScopeAndFailTheRun)
{
    // D gets x from its base B and declares it again, so the clash is found only when inherited
    // members are counted. B and Other are valid, but the run fails as a whole.
    Files f = generate("struct B { long x; };\nstruct D : B { long x; };\nstruct Other { long y; };");
    EXPECT_EQ(f.status, -1);
    EXPECT_NE(f.log.find("fatal error: \"D\" 中存在重复变量名： \"x\""), std::string::npos) << f.log;
    // The failed run takes back what it wrote, the files of the generators
    // that run no checks included.
    EXPECT_TRUE(f.out.empty()) << f.out.begin()->first;
}

TEST(JavaGenerators, UnwritableFileFailsTheRun)
{
    // The directory takes the place of the sequence class and not of S.java, so a failure in one
    // of the secondary classes has to fail the run too.
    Files f = generate("struct S { long v; };", {}, "SSeq.java");
    EXPECT_EQ(f.status, -1);
    EXPECT_NE(f.log.find("SSeq.java"), std::string::npos) << f.log;
    // The success message must not appear in the log of a run that could not write everything.
    EXPECT_EQ(f.log.find("生成成功"), std::string::npos) << f.log;
}

TEST(JavaGenerators, BuiltCompilerAcceptsJava)
{
    std::string dir = omktest::makeTempDir("qnddsgen_java_run");
    // This starts the built program instead of calling the driver in-process. The language is
    // given in lower case here, so both spellings have to be accepted.
    gentest::RunResult r = gentest::runGen(
        {"-i", std::string(QNDDSGEN_TEST_DIR) + "/idl/types.idl", "-d", dir, "-l", "java", "-java_package", "pkgroot"},
        dir);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(readFile(dir + "/pkgroot/Outer/Inner/Holder.java").empty());
    EXPECT_FALSE(readFile(dir + "/pkgroot/Common/UnitSeq.java").empty());
    // Reached even after a failed check, because the checks above are all EXPECT; an ASSERT would
    // return early and leave the folder behind.
    std::filesystem::remove_all(dir);
}

}  // namespace

// This test stands outside the unnamed namespace but can still use Files, generate() and golden(),
// whose names stay visible to the end of the same source file.
TEST(JavaTypeSupport, ClassesOfEveryKindWhole)
{
    Files f = generate(golden("types.idl"));
    ASSERT_EQ(f.status, 0) << f.log;
    for (const char* name : {"PointTypeSupport", "ColorTypeSupport", "ByColorTypeSupport", "PointAliasTypeSupport"}) {
        const std::string file = std::string("/") + name + ".java";
        EXPECT_EQ(f.out[file], golden(std::string(name) + ".java")) << name;
    }
    // Typedefs of a base type, a typedef, a string or a sequence write no type support.
    for (const char* absent : {"LTypeSupport", "L2TypeSupport", "LabelTypeSupport", "TripleTypeSupport"})
        EXPECT_EQ(f.out.count(std::string("/") + absent + ".java"), 0u) << absent;
}

TEST(JavaTypeSupport, FrameEdgeCases)
{
    struct Case
    {
        const char* idl;
        std::vector<std::string> options;
        // A key of Files::out, hence the leading slash and the package and module folders.
        const char* file;
        // Fragments that have to occur somewhere in the text; their order and number are not
        // checked.
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    // Some expected numbers worked out: two long long keys take 8 + 8 = 16 bytes and pass false,
    // and one more octet makes 17 and passes true. The lone case label -4660 gives the default the
    // next lower value, -4661. The padding term (4 - (offset & 3)) & 3 adds 3 at offset 5 and 0 at
    // offset 8, where the outer mask turns the 4 into 0.
    const std::vector<Case> cases = {
        // The key hash is an MD5 digest above 16 key bytes, the bytes themselves up to 16.
        {"struct K { long long a; @Key long long b; @Key };", {}, "/KTypeSupport.java",
         {"get_key_hash(cdr,false)", "return 16;"}, {}},
        {"struct K { long long a; @Key long long b; @Key octet c; @Key };", {}, "/KTypeSupport.java",
         {"get_key_hash(cdr,true)", "return 17;"}, {}},
        {"struct U { string s; };", {"-u"}, "/UTypeSupport.java", {"return 0xffffffff;"}, {}},
        {"@nested struct N { long v; };", {}, "/NTypeSupport.java",
         {"public DataReader create_data_reader() {return null;}", "public DataWriter create_data_writer() {return null;}"},
         {}},
        {"module A { struct S { long v; }; };", {"-java_package", "pkg"}, "/pkg/A/STypeSupport.java",
         {"package pkg.A;\n", "private String type_name = \"S\";", "factory.create_struct_TC(\"A.S\")"}, {}},
        // A struct on a base in another module names the base's type support by its Java name.
        {"module A { @Extensibility(MUTABLE_EXTENSIBILITY) struct B { long v; }; }; module C { "
         "@Extensibility(MUTABLE_EXTENSIBILITY) struct D : A::B { long w; }; };",
         {"-java_package", "pkg"}, "/pkg/C/DTypeSupport.java",
         {"(TypeCodeImpl) pkg.A.BTypeSupport.get_instance().get_typecode()", "tc.set_extensibility(2);",
          "CDRDeserializer.push_state(cdr);\n            if (pkg.A.BTypeSupport.get_instance().deserializeI(sample, cdr) < 0)",
          "if (pkg.A.BTypeSupport.get_instance().serialize_ignore_list_end(sample, cdr) < 0)"},
         {}},
        {"module A { struct B { long v; }; }; module C { struct D : A::B { long w; }; };", {"-java_package", "pkg"},
         "/pkg/C/DTypeSupport.java", {"if (pkg.A.BTypeSupport.get_instance().deserializeI(sample, cdr) < 0)"},
         {"push_state"}},
        // A default case without labels takes a label no other case uses.
        {"union V switch (long) { case -4660: long a; default: long b; };", {}, "/VTypeSupport.java",
         {"new int[] {-4661}, memberTc);"}, {}},
        // Discriminators travel in their declared width.
        {"union W switch (octet) { case 1: long a; };", {}, "/WTypeSupport.java",
         {"CDRSerializer.put_sized(cdr, sample._d, 1)", "CDRDeserializer.get_sized(cdr, 1) & 0xFFL",
          "CDRSerializer.get_untype_size(1, offset)"},
         {}},
        {"enum E { X };", {}, "/ETypeSupport.java",
         {"create_enum_TC( \"E\", 32);", "ret = tc.add_member_to_enum(0, \"X\", 0);", "if (s_typeCode != null) {"}, {}},
        // The sizes of a mutable member count its header and the payload's padding.
        {"@Extensibility(MUTABLE_EXTENSIBILITY) struct M { octet o; };", {}, "/MTypeSupport.java",
         {"offset += offset & 1;\n", "offset += 4;\n", "offset += (4 - (offset & 3)) & 3;"}, {"tmp_int_obj"}},
    };
    for (const Case& c : cases) {
        Files f = generate(c.idl, c.options);
        // A failed run ends the whole test, so the cases after it are not tried.
        ASSERT_EQ(f.status, 0) << c.idl << f.log;
        const std::string& text = f.out[c.file];
        // Needed before the loops below: a misspelled path reads as an empty text, in which every
        // forbidden fragment is trivially absent.
        ASSERT_FALSE(text.empty()) << c.idl;
        for (const std::string& p : c.present)
            EXPECT_NE(text.find(p), std::string::npos) << c.idl << " lacks " << p << "\n" << text;
        for (const std::string& a : c.absent)
            EXPECT_EQ(text.find(a), std::string::npos) << c.idl << " has " << a;
    }
}
