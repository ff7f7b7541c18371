/*
 * Runs the generator's driver on small IDL files and compares its status, its printed text and the
 * files it leaves with exact expectations. Most tests call qnddsgenMain in this process through
 * runMain, with recording generators that log their calls to the shared g_events; tests that may
 * hang or read too much do so in a child process, and the symbolic link tests start the built
 * program. State of the compiler outlives a run, so runMain resets it before a run and tests may
 * inspect it afterwards. The last tests check CodeWriter and CodeGenerator directly, without the
 * recording generators.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "ChildProcessSupport.h"
#include "CheckSupport.h"
#include "GenRun.h"
#include "CodeGenerator.h"
#include "Driver.h"
#include "LineUps.h"
#include "TestSupport.h"
#include "TextUtil.h"
#include "UnreadableFiles.h"

namespace {

// Shared by the recording generators, so it shows how the calls of different generators
// interleave. Events logged by destructors count too, so a test can also check when a generator is
// destroyed.
std::vector<std::string> g_events;

// Records what the driver asks of it, checks its scopes, and writes one file.
class RecordingGenerator : public CodeGenerator
{
public:
    RecordingGenerator(GenerationContext& c, std::string tag) : CodeGenerator(c), m_tag(std::move(tag)) {}
    // The file is written on destruction, so the order in which the driver destroys its generators
    // is the order in which files appear. For a.idl the tag CHeaderGenerator gives
    // a_CHeaderGenerator.h in the output folder.
    ~RecordingGenerator() override
    {
        g_events.push_back("end " + m_tag + " " + m_file);
        // m_file stays empty unless beginFile was called; a generator used just for the example
        // step therefore writes no file.
        if (!m_file.empty())
            writeOutputFile(m_writer, GeneratorConfig::instance().outputDir() + "/" + m_file + "_" + m_tag + ".h", 0);
    }
    void beginFile() override { m_file = m_context.idlBaseName(); }
    bool generateScope(ModuleInfo* scope) override
    {
        // Logged before the check, so a scope that fails still leaves its event.
        g_events.push_back("scope " + m_tag + " " + m_context.idlBaseName());
        return checkAndGenerateScope(scope);
    }
    bool generateStruct(StructInfo* s) override
    {
        // Gives a test a way to make generation fail: a struct of this name throws a std::string,
        // whose text the driver is expected to print as an error.
        if (s->name == "Boom")
            throw std::string("generator gave up");
        // The qualified name is all that is written per struct, so the file's text tells which
        // structs this generator was handed.
        m_writer << s->qualifiedName << "\n";
        return true;
    }
    bool generate() override
    {
        g_events.push_back("example " + m_tag + " " + m_context.idlBaseName());
        return true;
    }

private:
    std::string m_tag;
    std::string m_file;
};

// Replaces the installed generators with recording ones for the given names. A name left out
// counts as not provided, and the driver warns about it.
void installRecording(const std::vector<std::string>& names)
{
    resetLineUps();
    // The factory keeps its own copy of the name, because it is called after the list passed in is
    // gone.
    for (auto& n : names)
        installGenerator(n, [n](GenerationContext& c) { return std::make_unique<RecordingGenerator>(c, n); });
}

// The status is the plain return value of qnddsgenMain, so a failure is -1 here; a test that
// starts the program sees the same failure as exit status 255.
struct GenRun
{
    int status;
    std::string out;
};

GenRun runMain(const std::vector<std::string>& args)
{
    // Resetting before the run, not after it, keeps GeneratorConfig readable for the caller. The
    // events are cleared after the reset, so nothing logged during the reset counts for the new
    // run.
    resetCompilerState();
    g_events.clear();
    testing::internal::CaptureStdout();
    int status = qnddsgenMain(args);
    return GenRun{status, testing::internal::GetCapturedStdout()};
}

class DriverRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = omktest::makeTempDir("qnddsgen_driver");
        out = dir + "/out";
        // CTypeSupportGenerator is deliberately absent, so a C run that gets as far as generating
        // prints missingWarning first.
        installRecording({"CHeaderGenerator", "CSourceGenerator"});
    }
    void TearDown() override
    {
        // The line-ups are process-wide; without this, later tests in the same program would get
        // the recording generators.
        resetLineUps();
        resetCompilerState();
        std::system(("rm -rf '" + dir + "'").c_str());
    }
    // The name may contain folders, which are created first. The stream is a temporary that closes
    // at the end of its statement, so the text is on disk before the driver reads it.
    void file(const std::string& name, const std::string& text)
    {
        makeDirectories(directoryOf(dir + "/" + name));
        std::ofstream(dir + "/" + name) << text;
    }
    // The input path is absolute, so the messages expected by the tests contain dir. Extra options
    // go after the fixed ones.
    GenRun gen(const std::string& input, std::vector<std::string> extra = {})
    {
        std::vector<std::string> args = {"-i", dir + "/" + input, "-d", out, "-l", "C"};
        args.insert(args.end(), extra.begin(), extra.end());
        return runMain(args);
    }
    std::string dir, out;
    const std::string missingWarning = "[Warning] 以下生成器尚未提供，其文件未生成：CTypeSupportGenerator\n\n";
    const std::string ok = "[Info] 生成成功\n\n";
};

// a.idl includes b.idl, which includes a.idl again. The run must end with an error that spells out
// the whole chain, including the file that closes it.
TEST_F(DriverRun, IncludeCycleParsesBothOnceAndFails)
{
    file("a.idl", "#include <b.idl>\nstruct A { long x; };\n");
    file("b.idl", "#include <a.idl>\nstruct B { long y; };\n");
    GenRun r = gen("a.idl");
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(r.out, "[Error] 检测到循环依赖。" + dir + "/a.idl -> " + dir + "/b.idl -> " + dir + "/a.idl\n\n");
    // Two roots, one for a.idl and one for b.idl: coming back to a.idl did not parse it a second
    // time.
    EXPECT_EQ(GeneratorConfig::instance().parsedRoots.size(), 2u);
}

TEST_F(DriverRun, DiamondChecksEachFileOnceIncludedFirst)
{
    // d.idl is reached through both b.idl and c.idl, yet four files must give four parsed roots
    // and one group of events each.
    file("a.idl", "#include <b.idl>\n#include <c.idl>\nstruct A { B b; C c; };\n");
    file("b.idl", "#include <d.idl>\nstruct B { D d; };\n");
    file("c.idl", "#include <d.idl>\nstruct C { D d; };\n");
    file("d.idl", "struct D { long x; };\n");
    GenRun r = gen("a.idl");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, missingWarning + ok);
    EXPECT_EQ(GeneratorConfig::instance().parsedRoots.size(), 4u);
    // The given file comes first, then b, c and d. Within a file both generators see the scope
    // before either is destroyed, and they are destroyed in reverse order of their scope calls.
    const std::vector<std::string> events = {
        "scope CHeaderGenerator a", "scope CSourceGenerator a", "end CSourceGenerator a", "end CHeaderGenerator a",
        "scope CHeaderGenerator b", "scope CSourceGenerator b", "end CSourceGenerator b", "end CHeaderGenerator b",
        "scope CHeaderGenerator c", "scope CSourceGenerator c", "end CSourceGenerator c", "end CHeaderGenerator c",
        "scope CHeaderGenerator d", "scope CSourceGenerator d", "end CSourceGenerator d", "end CHeaderGenerator d",
    };
    EXPECT_EQ(g_events, events);
    auto& reg = *GeneratorConfig::instance().outputFiles;
    // Files are registered as the destructors write them, so the source file stands before the
    // header of the same IDL file.
    EXPECT_EQ(reg.filesOf(0, 1), std::vector<std::string>({"a_CSourceGenerator.h", "a_CHeaderGenerator.h",
                                                            "b_CSourceGenerator.h", "b_CHeaderGenerator.h",
                                                            "c_CSourceGenerator.h", "c_CHeaderGenerator.h",
                                                            "d_CSourceGenerator.h", "d_CHeaderGenerator.h"}));
    std::ifstream in(out + "/a_CHeaderGenerator.h");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Just A: the structs B and C from the included files belong to the output of their own files.
    EXPECT_EQ(text, "A\n");
}

TEST_F(DriverRun, FileLevelFailures)
{
    // Includes are looked up beside the including file: sub/a.idl finds sub/b.idl, while
    // sub2/a.idl fails on sub2/b.idl although a b.idl exists in sub.
    file("sub/a.idl", "#include <b.idl>\nstruct A { B b; };\n");
    file("sub/b.idl", "struct B { long x; };\n");
    file("sub2/a.idl", "#include <b.idl>\nstruct A { long x; };\n");
    file("empty.idl", "// nothing here\n");
    file("bad.idl", "struct S { long x; } ;\nstruct T { long y };\n");
    file("char.idl", "struct S { long x; };\n\"\n");
    file("dup.idl", "struct A { long x; };\nstruct B : A { long x; };\n");
    file("boom.idl", "struct Boom { long x; };\n");
    file("conflict.idl", "struct S { long x; };\nstruct S { long y; };\n");
    struct Case
    {
        std::string input;
        std::string out;
    };
    // Expected texts that start with missingWarning belong to runs that got as far as the
    // generators; the others were stopped while the files were being read and parsed.
    const std::vector<Case> cases = {
        {"sub/a.idl", missingWarning + ok},
        {"sub2/a.idl", "[Error] 打开文件 \"" + dir + "/sub2/b.idl\" 失败:2 (" + dir + "/sub2/a.idl:1:1)\n\n"},
        {"none.idl", "[Error] 打开文件 \"" + dir + "/none.idl\" 失败:2\n\n"},
        {"empty.idl", "[Error] IDL文件为空: \"" + dir + "/empty.idl\"\n\n"},
        {"bad.idl", "[Error] failed to parse file \"" + dir + "/bad.idl\", syntax error near \"}\" from (2, 19) to (2, 20)\n\n"
                    "[Error] 文件 \"" + dir + "/bad.idl\" 解析失败\n\n"},
        {"char.idl", "[Error] Unknown character '\"' in line 2, column 1, file \"" + dir + "/char.idl\"\n"
                     "[Error] 文件 \"" + dir + "/char.idl\" 解析失败\n\n"},
        // Each checking generator reports the repeat of its own scope.
        {"dup.idl", missingWarning + "[Error] fatal error: \"B\" 中存在重复变量名： \"x\" (" + dir + "/dup.idl:1:12)\n\n" +
                        "[Error] fatal error: \"B\" 中存在重复变量名： \"x\" (" + dir + "/dup.idl:1:12)\n\n"},
        {"boom.idl", missingWarning + "[Error] generator gave up\n\n"},
        {"conflict.idl", "[Error] Name \"S\" defined as type \"struct\" in module \"\" in file \"conflict.idl\" "
                         "conflicted with another definition with type \"struct\" (" + dir + "/conflict.idl:2:1)\n"},
    };
    for (const auto& c : cases) {
        GenRun r = gen(c.input);
        EXPECT_EQ(r.out, c.out) << c.input;
        // The expected text decides the expected status: an [Error] in it means -1, otherwise 0. A
        // row therefore needs no status of its own.
        EXPECT_EQ(r.status, c.out.find("[Error]") == std::string::npos ? 0 : -1) << c.input;
    }
}

// An IDL file that is no regular file (a link to /dev/zero, read without
// end) or is larger than 8 MiB is refused before it is read, also when an
// include names it.
TEST_F(DriverRun, DeviceOrOversizedIdlFileIsRefusedUnread)
{
    ASSERT_EQ(0, ::symlink("/dev/zero", (dir + "/zero.idl").c_str()));
    file("includes.idl", "#include <zero.idl>\nstruct A { long x; };\n");
    const std::string body = "struct A { long x; };\n";
    // Padded with spaces to 8388609 bytes, one more than the limit of 8388608, so this also pins
    // the exact boundary. Were it not for its size, the file would be valid IDL.
    file("over.idl", body + std::string((8u << 20) + 1 - body.size(), ' '));
    struct Case
    {
        std::string input;
        std::string out;
    };
    // When the file is reached by an include, the message still names the refused file and adds
    // the place of the include.
    const std::vector<Case> cases = {
        {"zero.idl", "[Error] 文件 \"" + dir + "/zero.idl\" 不是普通文件\n\n"},
        {"includes.idl", "[Error] 文件 \"" + dir + "/zero.idl\" 不是普通文件 (" + dir + "/includes.idl:1:1)\n\n"},
        {"over.idl", "[Error] 文件 \"" + dir + "/over.idl\" 有8388609字节，超过上限8388608字节\n\n"},
    };
    for (const auto& c : cases) {
        GenRun r = gen(c.input);
        EXPECT_EQ(r.out, c.out) << c.input;
        EXPECT_EQ(r.status, c.out.find("[Error]") == std::string::npos ? 0 : -1) << c.input;
    }
}

// An IDL file, given or reached by an include, that is a device, a pipe, a
// folder or a 100 MB file is refused at once with a message naming it:
// without waiting on it (the child would be killed) nor reading more of it
// than an IDL file may have (8 MB).
TEST_F(DriverRun, UnreadableIdlOrIncludeIsRefusedAtOnce)
{
    file("main.idl", "#include <bad.idl>\nstruct A { long x; };\n");
    const std::string bad = dir + "/bad.idl";
    for (const unreadable::Kind& kind : unreadable::kinds()) {
        SCOPED_TRACE(kind.name);
        // The same path is used for all kinds, so the previous one must go first; it may have been
        // a folder, hence the recursive removal.
        std::system(("rm -rf '" + bad + "'").c_str());
        ASSERT_TRUE(kind.make(bad));
        // The large file is the one kind that is a regular file, so it is refused for its size
        // (100 * 1024 * 1024 = 104857600 bytes) and the others for their type.
        const std::string reason =
            std::string(kind.name) == "a 100 MB file" ? "有104857600字节，超过上限8388608字节" : "不是普通文件";
        for (const std::string input : {"bad.idl", "main.idl"}) {
            SCOPED_TRACE(input);
            // runMain captures standard output inside the child, so the text is printed again to
            // standard error, from where it comes back as run.err. The child ends with 0 exactly
            // when the driver returned -1.
            const childtest::ChildRun run = childtest::runCaptured([&] {
                const GenRun r = gen(input);
                std::fputs(r.out.c_str(), stderr);
                return r.status == -1 ? 0 : 1;
            });
            const std::string site = input == "main.idl" ? " (" + dir + "/main.idl:1:1)" : "";
            EXPECT_EQ(0, run.status) << run.err;
            EXPECT_EQ("[Error] 文件 \"" + bad + "\" " + reason + site + "\n\n", run.err);
            // Checked separately because a negative count would pass the upper bound below. That
            // bound is 9 MiB, which leaves 1 MiB above the size limit for other reads and stays
            // far below the 100 MB file.
            EXPECT_GE(run.readBytes, 0);
            EXPECT_LT(run.readBytes, 9 << 20);
        }
        // A template of the user's template folder is no more read than an IDL file.
        const childtest::ChildRun run = childtest::runCaptured([&] {
            // A refused load returns false, which the child turns into exit status 0.
            CodeWriter w;
            return w.loadFile(bad) ? 1 : 0;
        });
        EXPECT_EQ(0, run.status) << run.err;
        EXPECT_GE(run.readBytes, 0);
        EXPECT_LT(run.readBytes, 9 << 20);
    }
}

TEST_F(DriverRun, WriteFailureFailsTheRun)
{
    file("a.idl", "struct A { long x; };\n");
    // Opening a directory for writing fails with error 21 (EISDIR), even for a user whom file
    // permissions would not stop.
    makeDirectories(out + "/a_CHeaderGenerator.h");  // a directory where the file should go
    GenRun r = gen("a.idl");
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(r.out, missingWarning + "[Error] 写入文件 \"" + out + "/a_CHeaderGenerator.h\" 失败:21\n\n");
    // The source generator is destroyed first, so its file was already written and registered when
    // the header failed. The header itself never enters the list.
    EXPECT_EQ(GeneratorConfig::instance().outputFiles->filesOf(0, 1),
              std::vector<std::string>({"a_CSourceGenerator.h"}));
}

TEST_F(DriverRun, FailedRunTakesBackWhatItWrote)
{
    // Refused before any file: the folders the run made are gone.
    file("e.idl", "struct E { };\n");
    GenRun r = gen("e.idl", {"-java_package", "p/q"});
    EXPECT_EQ(r.status, -1) << r.out;
    EXPECT_FALSE(isDirectory(out)) << r.out;

    // A file of an earlier run, and a directory where a file of this one goes:
    // the earlier file gets its text back, the file written meanwhile goes.
    file("a.idl", "struct A { long x; };\n");
    // The name starts with out/, so the file lands in the output folder of the run.
    file("out/a_CSourceGenerator.h", "earlier text");
    makeDirectories(out + "/a_CHeaderGenerator.h");
    r = gen("a.idl");
    EXPECT_EQ(r.status, -1) << r.out;
    // The source file is written before the header fails, so its earlier text really was replaced
    // and had to be restored.
    EXPECT_EQ(gentest::readFile(out + "/a_CSourceGenerator.h"), "earlier text");
    EXPECT_TRUE(isDirectory(out + "/a_CHeaderGenerator.h"));
}

// What lies at `root`, recursively: each entry's kind, a file's bytes, a link's target.
std::map<std::string, std::string> snapshot(const std::string& root)
{
    std::map<std::string, std::string> seen;
    // With an error code the walk does not throw; a root that is missing or cannot be opened gives
    // an empty map.
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec); !ec && it != decltype(it)(); it.increment(ec)) {
        const std::string path = it->path().string();
        struct stat st;
        // lstat looks at the entry itself, so a link is recorded as a link whatever it points to.
        // The iterator does not descend into linked folders either, so their contents are not
        // mixed into the result.
        if (::lstat(path.c_str(), &st) != 0)
            seen[path] = "gone";
        else if (S_ISLNK(st.st_mode))
            seen[path] = "link " + std::filesystem::read_symlink(path).string();
        else if (S_ISDIR(st.st_mode))
            seen[path] = "folder";
        else
            seen[path] = "file " + gentest::readFile(path);
    }
    return seen;
}

// A link lies in the output folder where the run wants to put a file or a package folder. A
// successful run must replace the link, a failed one must leave it as it was, and in both cases
// nothing behind the link may change.
TEST(OutputFolderLinks, ReplacedNotWrittenThroughAndPutBackWhenTheRunFails)
{
    enum Points { ToFile, Dangling, ToFolder };
    struct Case
    {
        const char* name;
        const char* language;
        const char* link;    // below the output folder
        Points points;
        const char* failAt;  // a folder planted where a later file goes, or none
    };
    const Case cases[] = {
        {"link to a file outside", "C", "t.h", ToFile, nullptr},
        {"dangling link", "C", "t.c", Dangling, nullptr},
        {"link to a folder outside", "C", "tTypeSupport.c", ToFolder, nullptr},
        {"link to a file outside, failed C run", "C", "t.h", ToFile, "t_publication.c"},
        {"dangling link, failed C run", "C", "t.h", Dangling, "t_publication.c"},
        {"link to a folder outside, failed C run", "C", "tTypeSupport.c", ToFolder, "t_publication.c"},
        {"package folder linked outside", "JAVA", "M", ToFolder, nullptr},
        {"package folder linked outside, failed Java run", "JAVA", "M", ToFolder, "S_subscription.java"},
        {"dangling package folder link, failed Java run", "JAVA", "M", Dangling, "S_subscription.java"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = omktest::makeTempDir("qnddsgen_links");
        const std::string out = dir + "/out", outside = dir + "/outside";
        ASSERT_TRUE(makeDirectories(out) && makeDirectories(outside + "/folder"));
        // The length is given because the text contains a zero byte, which would otherwise end it
        // after "earlier": 7 + 1 + 5 + 1 = 14 bytes.
        std::ofstream(outside + "/file", std::ios::binary) << std::string("earlier\0bytes\n", 14);
        std::ofstream(dir + "/t.idl") << "module M { struct S { long x; }; };\n";
        // The name "missing" is never created, so a write through the dangling link would show up
        // as a new entry in the outside snapshot.
        const std::string target = outside + (c.points == ToFile ? "/file" : c.points == ToFolder ? "/folder" : "/missing");
        ASSERT_EQ(0, ::symlink(target.c_str(), (out + "/" + c.link).c_str()));
        if (c.failAt) {
            ASSERT_TRUE(makeDirectories(out + "/" + c.failAt));
        }
        // Taken after the link and the planted folder are in place, so that both are part of what
        // a failed run has to leave behind.
        const auto outsideBefore = snapshot(outside);
        const auto outBefore = snapshot(out);

        // Runs the built program with dir as working folder and relative paths, which is why the
        // messages below say "out/" without dir.
        gentest::RunResult r =
            gentest::runProgram(QNDDSGEN_EXE, {"-i", "t.idl", "-d", "out", "-l", c.language, "-e", "normal"}, dir);

        EXPECT_EQ(snapshot(outside), outsideBefore) << r.out;
        struct stat st;
        // Must not follow the link: stat would report the target's type and could not tell a
        // replaced link from one that was written through.
        ASSERT_EQ(0, ::lstat((out + "/" + c.link).c_str(), &st)) << r.out;
        if (c.failAt) {
            EXPECT_EQ(r.status, 255) << r.out;
            EXPECT_NE(r.out.find("[Error] 写入文件 \"out/" + std::string(c.failAt) + "\" 失败:21"), std::string::npos)
                << r.out;
            // Exactly what was there: the link with its target, the folder in the way.
            EXPECT_EQ(snapshot(out), outBefore);
            EXPECT_TRUE(S_ISLNK(st.st_mode));
        } else {
            EXPECT_EQ(r.status, 0) << r.out;
            EXPECT_FALSE(S_ISLNK(st.st_mode));
            // For Java the link stood in for the package folder M, so a real folder must replace
            // it; for C it stood in for a generated file.
            EXPECT_TRUE(std::string(c.language) == "JAVA" ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode));
            if (S_ISREG(st.st_mode)) {
                EXPECT_NE(gentest::readFile(out + "/" + c.link).find("M_S"), std::string::npos);
            }
        }
        std::filesystem::remove_all(dir);
    }
}

TEST_F(DriverRun, HelpExamplesAndLanguages)
{
    file("a.idl", "struct A { long x; };\n");
    GenRun r = gen("a.idl", {"-h"});
    EXPECT_EQ(r.status, 0);
    // The help option wins over a complete set of other options: the run succeeds without calling
    // a generator.
    EXPECT_TRUE(g_events.empty());
    EXPECT_EQ(r.out.rfind("qnddsgen version 2.3.0\n", 0), 0u);

    // Adds one of the two example generators of C, so that the warning must still name the other
    // one beside CTypeSupportGenerator.
    installRecording({"CHeaderGenerator", "CSourceGenerator", "CPublicationMainGenerator"});
    r = gen("a.idl", {"-e", "normal", "-p", "linuxmakefile"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "[Warning] 以下生成器尚未提供，其文件未生成：CTypeSupportGenerator, CSubscriptionMainGenerator\n\n"
                     "[Warning] 工程类型 \"LINUXMAKEFILE\" 的工程文件生成尚未提供，未生成工程文件\n\n" + ok);
    // The name ends in a space because m_file is empty: the example generator got generate but no
    // beginFile, so it also wrote no file.
    EXPECT_EQ(g_events.back(), "end CPublicationMainGenerator ");
    EXPECT_EQ(g_events[g_events.size() - 2], "example CPublicationMainGenerator a");

    // Calls runMain directly because gen always passes C. The language name is case-sensitive:
    // "java" is refused, while the link tests pass "JAVA".
    r = runMain({"-i", dir + "/a.idl", "-d", out, "-l", "java"});
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(r.out, "[Error] 指定的输出语言 \"java\" 不支持\n\n");
}

TEST(CodeWriter, WriterOperations)
{
    CodeWriter w;
    w.writeDimensions({3, 4});
    w.writeDimensions({});
    // At level 0 a dedent has no effect, so the level cannot go negative.
    w.dedent();
    EXPECT_EQ(w.level, 0);
    w.level = 2;
    w.writeIndent();
    // The empty list of dimensions added nothing, and level 2 gives eight spaces, four per level.
    EXPECT_EQ(w.text(), "[3][4]        ");
    w.clear();
    EXPECT_EQ(w.level, 0);
    EXPECT_EQ(w.text(), "");
    w.line("x;");
    w.setText("only");
    EXPECT_EQ(w.text(), "only");
    // No dimensions give 1, the neutral factor, so a plain member counts as one element; {2, 3, 4}
    // gives 24.
    EXPECT_EQ(CodeGenerator::dimensionProduct({}), 1);
    EXPECT_EQ(CodeGenerator::dimensionProduct({2, 3, 4}), 24);
    EXPECT_FALSE(w.loadFile("/nonexistent/x"));
    EXPECT_FALSE(w.writeToFile("/nonexistent/x"));
    EXPECT_FALSE(w.appendToFile("/nonexistent/x"));
    // None of the three failed operations may disturb the text; a failed load in particular must
    // not empty it.
    EXPECT_EQ(w.text(), "only");
    // Appending adds to an existing file and creates a missing one.
    const std::string dir = omktest::makeTempDir("qnddsgen_append");
    // The first path does not exist yet, the second already holds "head ". Appending twice shows
    // that writing does not use up the writer's text.
    for (const std::string& path : {dir + "/new", dir + "/old"}) {
        if (path == dir + "/old")
            std::ofstream(path) << "head ";
        EXPECT_TRUE(w.appendToFile(path)) << path;
        EXPECT_TRUE(w.appendToFile(path)) << path;
    }
    CodeWriter r;
    ASSERT_TRUE(r.loadFile(dir + "/new"));
    EXPECT_EQ(r.text(), "onlyonly");
    r.clear();
    ASSERT_TRUE(r.loadFile(dir + "/old"));
    EXPECT_EQ(r.text(), "head onlyonly");
    std::remove((dir + "/new").c_str());
    std::remove((dir + "/old").c_str());
    // rmdir removes empty folders only, so both files have to be deleted first.
    rmdir(dir.c_str());
}

// A text far above what a writer keeps in memory writes and reads back the
// same bytes: in a file of its own, in the file named for it (converted on
// the way), to another path, and after a clear.
TEST(CodeWriter, LargeTextsGrowOutsideMemoryAndWriteTheSameBytes)
{
    const std::string dir = omktest::makeTempDir("qnddsgen_large");
    std::string expected;
    CodeWriter plain, named, converted;
    named.forFile(dir + "/named", nullptr);
    converted.forFile(dir + "/converted", gb2312FromUtf8);
    for (int i = 0; i < 200000; ++i) {
        // Some lines carry Chinese, which the conversion turns into GB2312.
        const std::string line = (i % 1000 == 0 ? "// 此文件由编译器生成 " : "line ") + std::to_string(i) + " ";
        for (CodeWriter* w : {&plain, &named, &converted}) {
            w->level = i % 3;
            w->line(line);
            *w << i << ' ' << "tail\n";
        }
        expected += std::string(static_cast<std::size_t>(i % 3) * 4, ' ') + line + "\n" + std::to_string(i) + " tail\n";
    }
    // Guards the premise: were the text shorter than 4 MiB, the checks below could pass without
    // the writers ever outgrowing memory.
    ASSERT_GT(expected.size(), 4u << 20);
    std::string gb;
    ASSERT_TRUE(gb2312FromUtf8(expected, gb));
    EXPECT_EQ(plain.text(), expected);
    ASSERT_TRUE(plain.writeToFile(dir + "/plain"));
    EXPECT_EQ(gentest::readFile(dir + "/plain"), expected);
    bool ok = false;
    ASSERT_TRUE(plain.writeToFile(dir + "/plain_gb", gb2312FromUtf8, &ok));
    EXPECT_TRUE(ok);
    EXPECT_EQ(gentest::readFile(dir + "/plain_gb"), gb);
    ASSERT_TRUE(named.writeToFile(dir + "/named"));
    EXPECT_EQ(gentest::readFile(dir + "/named"), expected);
    ASSERT_TRUE(converted.writeToFile(dir + "/converted", gb2312FromUtf8, &ok));
    EXPECT_EQ(gentest::readFile(dir + "/converted"), gb);
    // Another path or conversion than the one the text grows in is refused, the file kept.
    CodeWriter other;
    other.forFile(dir + "/other", nullptr);
    for (int i = 0; i < 300000; ++i)
        other.line("some text of a large file");
    // The writer was set up for this path without a conversion, so asking for one now must fail.
    // The text survives the refusal, and writing it to a different path afterwards succeeds in
    // full.
    EXPECT_FALSE(other.writeToFile(dir + "/other", gb2312FromUtf8, &ok));
    EXPECT_TRUE(other.writeToFile(dir + "/elsewhere"));
    // A line is 25 characters and a line end, so 300000 lines make 7800000 bytes.
    EXPECT_EQ(gentest::readFile(dir + "/elsewhere").size(), 300000u * 26);
    // A text cleared before it is written leaves no file half grown.
    other.clear();
    EXPECT_FALSE(std::ifstream(dir + "/other").good());
    other.line("small");
    // After the clear the writer can be used again and holds none of the large text.
    EXPECT_EQ(other.text(), "small\n");
    std::system(("rm -rf '" + dir + "'").c_str());
}

// The output of one struct grows with its members, not with their square
// (a reader's reset of the members after one that is missing is written once).
TEST(CodeWriter, OutputOfAStructIsLinearInItsMembers)
{
    const std::string dir = omktest::makeTempDir("qnddsgen_linear");
    // Generates code for a struct with the given number of long and string members and returns the
    // total size of the output. The sum covers the file names of both languages, so one function
    // serves C and C++.
    auto bytes = [&](int members, const char* language) {
        std::string idl = "struct Big {\n";
        for (int i = 0; i < members; ++i)
            idl += "  long m" + std::to_string(i) + "; string<8> s" + std::to_string(i) + ";\n";
        std::ofstream(dir + "/big.idl") << idl << "};\n";
        // Output of the previous size or language would otherwise be added to this total.
        std::system(("rm -rf '" + dir + "/out'").c_str());
        auto r = gentest::runGen({"-i", "big.idl", "-d", "out", "-l", language}, dir);
        EXPECT_EQ(r.status, 0) << r.out;
        std::size_t total = 0;
        for (const char* f : {"big.c", "big.cpp", "big.h"})
            total += gentest::readFile(dir + "/out/" + f).size();
        return static_cast<double>(total);
    };
    for (const char* language : {"C", "C++"}) {
        SCOPED_TRACE(language);
        const double small = bytes(500, language), large = bytes(2000, language);
        // Four times the members should give about four times the output. Longer names such as
        // m1999 push the ratio up a little, fixed text pulls it down, and a part growing with the
        // square would head towards 16.
        EXPECT_LT(large / small, 4.4) << small << " " << large;
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(CodeGenerator, DuplicateNameChecksAndScopeNames)
{
    struct Case
    {
        std::string idl;
        std::string message;
    };
    // For the struct the error points at the inherited member, 1:12; for the union it points at
    // the second case label, 1:41. The enums show that different names in different scopes raise
    // nothing.
    const std::vector<Case> cases = {
        {"struct A { long x; };\nstruct B : A { long y; long x; };",
         "[Error] fatal error: \"B\" 中存在重复变量名： \"x\" (a.idl:1:12)\n"},
        {"enum E { RED, GREEN };\nmodule M { enum F { BLUE }; };", ""},
        {"union U switch (long) { case 1: long a; case 2: short a; };",
         "[Error] fatal error: \"U\" 中存在重复变量名： \"a\" (a.idl:1:41)\n"},
    };
    for (const auto& c : cases) {
        auto r = gentest::checkText(c.idl);
        ASSERT_TRUE(r.ok) << r.messages;
        // Drops what parsing logged, so that the entries compared below come from the scope check
        // alone.
        Logger::instance().clear();
        CodeGenerator g(GenerationContext::instance());
        // The check takes a non-const scope while globalScope returns a const one, hence the cast.
        // It must return true exactly when no message is expected.
        EXPECT_EQ(g.checkAndGenerateScope(gentest::globalScope() ? const_cast<ModuleInfo*>(gentest::globalScope())
                                                                  : nullptr),
                  c.message.empty());
        // Must come before the entries are read, so that messages still pending are counted.
        Logger::instance().flushPending();
        std::string got;
        for (auto& e : Logger::instance().entries())
            got += e.text;
        EXPECT_EQ(got, c.message) << c.idl;
    }
    // The flag is shared by the whole process; the failures provoked above must not carry over to
    // later code.
    CodeGenerator::runFailed() = false;

    auto r = gentest::checkText("module A { module B { struct S { long x; }; }; };");
    ASSERT_TRUE(r.ok);
    const StructInfo* s = GenerationContext::instance().lookupStruct("A::B::S");
    // The enclosing modules are joined from the outside in, without the name of the struct. The
    // global scope gives an empty string.
    EXPECT_EQ(CodeGenerator::joinMarkedNames(s->scope, "."), "A.B");
    EXPECT_EQ(CodeGenerator::joinMarkedNames(gentest::globalScope(), "."), "");
}

}  // namespace
