// The C++ publisher and subscriber examples qnddsgen writes with -l C++ -e:
// the six built-in texts whole in both module modes, template files, the
// example name, and the failure without an example type.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "CppExampleGenerators.h"
#include "GenRun.h"
#include "GeneratorConfig.h"
#include "TestSupport.h"
#include "TextUtil.h"

namespace {

using gentest::readFile;

class CppExampleFiles : public ::testing::Test
{
protected:
    void SetUp() override { dir = omktest::makeTempDir("qnddsgen_cpp_example"); }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
    gentest::RunResult gen(const std::string& kind, const std::string& mode,
                           const std::string& idl = QNDDSGEN_TEST_DIR "/c/examples/readings.idl")
    {
        return gentest::runGen({"-i", idl, "-d", "out", "-l", "C++", "-m", mode, "-e", kind}, dir);
    }
    std::string dir;
};

struct Kind
{
    const char* option;
    const char* style;
};
const Kind kKinds[] = {{"normal", "Standard"}, {"xml-ex", "Extension"}, {"xml-sim", "Simplify"}};

// A reviewed text (UTF-8) as the files carry it: GB2312, like every other
// generated C++ file.
std::string inGb2312(const std::string& utf8)
{
    std::string gb;
    EXPECT_TRUE(gb2312FromUtf8(utf8, gb));
    EXPECT_NE(gb, utf8) << "the text has Chinese comments";
    return gb;
}

// The expected texts are the templates the built-in texts store, markers kept.
std::string golden(const std::string& style, const std::string& role, const std::string& exampleName)
{
    std::string text = readFile(QNDDSGEN_TEST_DIR "/cpp/golden/examples/" + style + "/" + role + "Example.cpp");
    replaceAll(text, "$exampleName$", exampleName);
    replaceAll(text, "$fileName$", "readings");
    return inGb2312(text);
}

TEST_F(CppExampleFiles, BuiltInTextsOfEachKindInBothModuleModes)
{
    // The prefix-mode type files declare the flattened name.
    const std::vector<std::pair<std::string, std::string>> modes = {{"namespace", "Demo::Reading"},
                                                                   {"prefix", "Demo_Reading"}};
    for (const Kind& k : kKinds) {
        for (const auto& m : modes) {
            SCOPED_TRACE(std::string(k.option) + " " + m.first);
            std::system(("rm -rf '" + dir + "/out'").c_str());
            auto r = gen(k.option, m.first);
            ASSERT_EQ(r.status, 0) << r.out;
            EXPECT_EQ(r.out, "[Info] 生成成功\n\n");
            EXPECT_EQ(readFile(dir + "/out/readings_publication.cpp"), golden(k.style, "pub", m.second));
            EXPECT_EQ(readFile(dir + "/out/readings_subscription.cpp"), golden(k.style, "sub", m.second));
            // No template folder: none is made.
            EXPECT_FALSE(isDirectory(dir + "/template"));
        }
    }
}

TEST_F(CppExampleFiles, TemplatesAreStoredWhenTheirFolderExistsAndThenUsed)
{
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.option);
        const std::string folder = std::string("template/") + k.style + "/c++";
        makeDirectories(dir + "/" + folder);
        auto r = gen(k.option, "namespace");
        ASSERT_EQ(r.status, 0) << r.out;
        // The stored templates keep their markers.
        EXPECT_EQ(readFile(dir + "/" + folder + "/pubExample.cpp"),
                  inGb2312(readFile(QNDDSGEN_TEST_DIR "/cpp/golden/examples/" + std::string(k.style) + "/pubExample.cpp")));
        EXPECT_EQ(readFile(dir + "/" + folder + "/subExample.cpp"),
                  inGb2312(readFile(QNDDSGEN_TEST_DIR "/cpp/golden/examples/" + std::string(k.style) + "/subExample.cpp")));

        // Edited: every marker is replaced, the template file keeps them; a
        // text without markers passes through unchanged.
        const std::string marked = "// $exampleName$ in $fileName$.h, $exampleName$Seq $EXAMPLENAME$\n";
        std::ofstream(dir + "/" + folder + "/pubExample.cpp") << marked;
        std::ofstream(dir + "/" + folder + "/subExample.cpp") << "int main() { return 0; }";
        r = gen(k.option, "prefix");
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(readFile(dir + "/out/readings_publication.cpp"),
                  "// Demo_Reading in readings.h, Demo_ReadingSeq $EXAMPLENAME$\n");
        EXPECT_EQ(readFile(dir + "/out/readings_subscription.cpp"), "int main() { return 0; }");
        EXPECT_EQ(readFile(dir + "/" + folder + "/pubExample.cpp"), marked);
    }
}

TEST_F(CppExampleFiles, NoExampleTypeFailsTheRun)
{
    std::ofstream(dir + "/enums.idl") << "module M { enum E { A, B }; typedef long L; };\n";
    makeDirectories(dir + "/template/Standard/c++");
    auto r = gen("normal", "namespace", "enums.idl");
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.out.find("No valid type found to generate example.\n"), std::string::npos) << r.out;
    // The template stored before the check stays; no example is written.
    EXPECT_FALSE(readFile(dir + "/template/Standard/c++/pubExample.cpp").empty());
    EXPECT_FALSE(std::ifstream(dir + "/out/enums_publication.cpp").good());
    EXPECT_FALSE(std::ifstream(dir + "/out/enums_subscription.cpp").good());
}

TEST(CppExampleName, LeadingSeparatorStyleAndModuleMode)
{
    GeneratorConfig& cfg = GeneratorConfig::instance();
    struct Case
    {
        const char* name;
        int style;
        bool namespaces;
        const char* prepared;
    };
    const Case cases[] = {
        {"::Shapes::Point", 0, true, "Shapes::Point"}, {"Shapes::Point", 0, false, "Shapes_Point"},
        {"::Point", 0, false, "Point"},                {"DDS::Octet", 1, true, "Octet"},
        {"A::DDS::B", 1, true, "B"},                   {"A::DDS::B", 0, true, "A::DDS::B"},
        {"A::B", 1, true, "A::B"},                     {"Demo::Gauge", 0, false, "Demo_Gauge"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cfg.reset();
        cfg.typeNameStyle = c.style;
        cfg.namespaceModules = c.namespaces;
        EXPECT_EQ(cppExampleName(c.name), c.prepared);
    }
    cfg.reset();
}

}  // namespace
