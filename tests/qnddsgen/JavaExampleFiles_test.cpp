// The Java examples of -e as the built compiler writes them: the six built-in
// texts whole, the template folder filled on the first run and loaded on the
// second, a user-edited template, -java_package, and an IDL without types.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GenRun.h"
#include "TestSupport.h"
#include "TextUtil.h"

namespace {

using gentest::readFile;

// The expected texts and file names in every test but the one without a struct follow from this
// input: the type name Point gives Point_publication.java and Point_subscription.java, and the
// module M gives the line "import M.*;". Renaming either one means renewing the golden texts.
const char* kPointIdl = "module M\n{\n    struct Point\n    {\n        long x;\n        long y;\n    };\n};\n";

// The value passed to -e doubles as the name of the golden subfolder, so a new kind needs a folder
// of exactly that name.
std::string golden(const std::string& kind, const std::string& file)
{
    return readFile(std::string(QNDDSGEN_TEST_DIR) + "/java/golden/examples/" + kind + "/" + file);
}

// A working folder holding p.idl; removed at the end of the test.
struct Work {
    std::string dir = omktest::makeTempDir("qnddsgen_java_examples");
    // The stream is a temporary that closes at the end of the statement, so p.idl is completely
    // written before run() starts the compiler.
    Work(const std::string& idl = kPointIdl) { std::ofstream(dir + "/p.idl") << idl; }
    ~Work() { std::filesystem::remove_all(dir); }
    gentest::RunResult run(const std::string& kind, std::vector<std::string> extra = {})
    {
        std::vector<std::string> args = {"-i", "p.idl", "-d", "out", "-l", "JAVA", "-e", kind};
        args.insert(args.end(), extra.begin(), extra.end());
        // An existing folder is no error here, which lets one Work run the compiler twice and lets
        // a test put something into "out" beforehand.
        std::filesystem::create_directories(dir + "/out");
        return gentest::runGen(args, dir);
    }
    std::string out(const std::string& file) const { return readFile(dir + "/out/" + file); }
};

// The example text without its first line (the type's import).
std::string afterImport(const std::string& text)
{
    // For "import M.*;\nabc" the newline is at 11 and the result starts at 12. Without a newline,
    // npos + 1 wraps to 0 and the whole text comes back.
    return text.substr(text.find('\n') + 1);
}

struct Kind {
    const char* name;
    // The name of the folder below "template" that belongs to this -e value.
    const char* style;
};
const Kind kKinds[] = {{"normal", "Standard"}, {"xml-ex", "Extension"}, {"xml-sim", "Simplify"}};

TEST(JavaExampleFiles, BuiltInTextsWholeWithoutTemplateFolder)
{
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        Work w;
        gentest::RunResult r = w.run(k.name);
        ASSERT_EQ(0, r.status) << r.out;
        EXPECT_EQ(golden(k.name, "Point_publication.java"), w.out("Point_publication.java"));
        EXPECT_EQ(golden(k.name, "Point_subscription.java"), w.out("Point_subscription.java"));
        // Position 0 means that the import is the very first line, which afterImport() relies on
        // when it cuts one line off.
        EXPECT_EQ(0u, golden(k.name, "Point_publication.java").find("import M.*;\n"));
        EXPECT_FALSE(std::filesystem::exists(w.dir + "/template")) << "no template folder is made";
        const bool simple = std::string(k.name) == "xml-sim";
        // Comparing two booleans checks both directions: DDSIF has to occur for xml-sim and must
        // not occur for the other kinds.
        EXPECT_EQ(simple, w.out("Point_publication.java").find("DDSIF") != std::string::npos);
        if (simple) {
            EXPECT_EQ(std::string::npos, w.out("Point_publication.java").find("create_topic"));
            EXPECT_EQ(std::string::npos, w.out("Point_subscription.java").find("create_topic"));
        }
    }
}

TEST(JavaExampleFiles, TemplateFolderFilledOnTheFirstRunAndLoadedOnTheSecond)
{
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        Work w;
        const std::string folder = w.dir + "/template/" + k.style + "/java";
        // An existing but empty folder is what makes the first run write its templates; the test
        // above shows that none is created without it.
        std::filesystem::create_directories(folder);
        gentest::RunResult first = w.run(k.name);
        ASSERT_EQ(0, first.status) << first.out;
        for (const char* role : {"pub", "sub"}) {
            const std::string file = std::string(role) == "pub" ? "Point_publication.java" : "Point_subscription.java";
            std::string expected = afterImport(golden(k.name, file));
            // The expected template is derived from the golden example: the import line goes, and
            // each "Point" turns back into the placeholder, so "Point_x" would become
            // "$exampleName$_x".
            replaceAll(expected, "Point", "$exampleName$");
            EXPECT_EQ(expected, readFile(folder + "/" + role + "Example.java")) << role;
        }
        // This run finds the templates left by the first one. Its output has to equal the built-in
        // texts again, and its log has to name the loaded template, since equal output alone would
        // not show where the text came from.
        gentest::RunResult second = w.run(k.name);
        ASSERT_EQ(0, second.status) << second.out;
        EXPECT_EQ(golden(k.name, "Point_publication.java"), w.out("Point_publication.java"));
        EXPECT_EQ(golden(k.name, "Point_subscription.java"), w.out("Point_subscription.java"));
        EXPECT_NE(std::string::npos, second.out.find("template/" + std::string(k.style) + "/java/pubExample.java"))
            << second.out;
    }
}

TEST(JavaExampleFiles, UserTemplateVerbatimAfterPackageAndImport)
{
    Work w;
    std::filesystem::create_directories(w.dir + "/template/Standard/java");
    // The second placeholder runs straight into "_x", so the substitution has to end at the
    // closing "$" and keep the characters after it.
    std::ofstream(w.dir + "/template/Standard/java/pubExample.java") << "// mine: $exampleName$, $exampleName$_x\n";
    gentest::RunResult r = w.run("normal", {"-java_package", "pkg"});
    ASSERT_EQ(0, r.status) << r.out;
    // The examples lie in the package's folder, as their package line says.
    EXPECT_EQ("package pkg;\nimport pkg.M.*;\n// mine: Point, Point_x\n", w.out("pkg/Point_publication.java"));
}

TEST(JavaExampleFiles, JavaPackageGivesThePackageLineAndTheTypesRealPackage)
{
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        Work w;
        gentest::RunResult r = w.run(k.name, {"-java_package", "pkg"});
        ASSERT_EQ(0, r.status) << r.out;
        for (const char* file : {"Point_publication.java", "Point_subscription.java"})
            EXPECT_EQ("package pkg;\nimport pkg.M.*;\n" + afterImport(golden(k.name, file)), w.out(std::string("pkg/") + file))
                << file;
    }
}

TEST(JavaExampleFiles, NoTypeFailsAndWritesNeitherExample)
{
    // The module holds just an enum, which does not count as a type for an example; the E_ names
    // below are those it would get if it did.
    Work w("module M { enum E { A, B }; };\n");
    gentest::RunResult r = w.run("normal");
    EXPECT_NE(0, r.status);
    EXPECT_NE(std::string::npos, r.out.find("No valid type found to generate example.")) << r.out;
    EXPECT_FALSE(std::filesystem::exists(w.dir + "/out/E_publication.java"));
    EXPECT_FALSE(std::filesystem::exists(w.dir + "/out/E_subscription.java"));
}

TEST(JavaExampleFiles, UnwritableExampleFailsTheRun)
{
    Work w;
    // Opening a directory for writing fails whatever the user's rights are, so the test also holds
    // when run as root.
    std::filesystem::create_directories(w.dir + "/out/Point_subscription.java");  // a folder where the file goes
    gentest::RunResult r = w.run("normal");
    EXPECT_NE(0, r.status);
    EXPECT_NE(std::string::npos, r.out.find("Point_subscription.java")) << r.out;
}

}  // namespace
