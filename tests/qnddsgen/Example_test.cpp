/*
 * Starts the generator in a temporary folder to produce C publisher examples of the kinds normal,
 * xml-ex and xml-sim, then checks the files written. The folder is also the program's working
 * folder, so a test controls the use of templates by creating or editing a template folder there.
 * The tests build on successive runs: a first run gives the built-in text, a second saves it as a
 * template, and a third uses the edited template.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "GenRun.h"
#include "TestSupport.h"
#include "TextUtil.h"

namespace {

using gentest::readFile;

// The struct sits in a module, so its C name is M_Shape; the examples must use that name and not
// plain Shape.
const char* const kShapes = "module M { struct Shape { string<16> color; @Key long x; long y; }; };\n";

class Example : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = omktest::makeTempDir("qnddsgen_example");
        std::ofstream(dir + "/shapes.idl") << kShapes;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
    // Paths are relative to dir, and so are the template paths that the warnings name.
    gentest::RunResult gen(const std::string& kind, const std::string& idl = "shapes.idl")
    {
        return gentest::runGen({"-i", idl, "-d", "out", "-l", "C", "-e", kind}, dir);
    }
    // Syntax check of the example against the public headers and the
    // files qnddsgen wrote beside it.
    gentest::RunResult syntax()
    {
        // Warnings count as errors, so the example must compile cleanly against the generated
        // headers. Nothing is linked or run.
        return gentest::runProgram("/usr/bin/gcc",
                                   {"-std=c11", "-fsyntax-only", "-Wall", "-Werror", "-I" QNDDS_INCLUDE_DIR,
                                    "-I" QNDDS_CPP_INCLUDE_DIR, "-I" + dir + "/out", dir + "/out/shapes_publication.c"});
    }
    std::string dir;
};

TEST_F(Example, PublisherOfEachKindWithAndWithoutTemplates)
{
    struct Case
    {
        std::string kind, templ, marker;
    };
    // The marker is a call that the example of that kind must contain.
    const std::vector<Case> cases = {
        {"normal", "template/Standard/c/pubExample.c", "DDS_DomainParticipantFactory_create_participant("},
        {"xml-ex", "template/Extension/c/pubExample.c", "create_datawriter_with_topic_and_qos_profile("},
        {"xml-sim", "template/Simplify/c/pubExample.c", "DDS_PubTopic("},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Without this the templates and output of the previous kind would be picked up here.
        std::system(("rm -rf '" + dir + "/template' '" + dir + "/out'").c_str());
        // No template folder: the built-in text, nothing saved.
        auto r = gen(c.kind);
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(r.out, "[Info] 生成成功\n\n");
        std::string text = readFile(dir + "/out/shapes_publication.c");
        EXPECT_NE(text.find("#include \"shapesTypeSupport.h\"\n#include \"shapesDataWriter.h\"\n#include \"shapes.h\"\n"),
                  std::string::npos);
        EXPECT_NE(text.find("M_ShapeDataWriter *exampleWriter;"), std::string::npos);
        EXPECT_NE(text.find("    M_Shape data;"), std::string::npos);
        EXPECT_NE(text.find(c.marker), std::string::npos);
        // A dollar sign left over would be a placeholder that was not filled in.
        EXPECT_EQ(text.find('$'), std::string::npos);
        EXPECT_FALSE(isDirectory(dir + "/template"));
        auto s = syntax();
        EXPECT_EQ(s.status, 0) << s.out;

        // Template folder present: the template is saved with the built-in text.
        makeDirectories(dir + "/" + directoryOf(c.templ));
        r = gen(c.kind);
        EXPECT_EQ(r.status, 0) << r.out;
        std::string saved = readFile(dir + "/" + c.templ);
        // The saved template still has its placeholders, not the names of this run, so it can
        // serve other IDL files.
        EXPECT_NE(saved.find("$exampleName$DataWriter *exampleWriter"), std::string::npos);
        EXPECT_EQ(readFile(dir + "/out/shapes_publication.c"), text);

        // A user-edited template is used verbatim apart from the placeholders, with a warning.
        std::ofstream(dir + "/" + c.templ) << "/* mine */ $exampleName$ $fileName$ $EXAMPLENAME$\n";
        r = gen(c.kind);
        EXPECT_EQ(r.status, 0);
        // The subscriber template was not edited, but the run before saved it, so it exists and is
        // warned about too. The same holds for the QoS profile, except for the normal kind, which
        // has none.
        std::string subTempl = c.templ;
        replaceAll(subTempl, "pubExample", "subExample");
        EXPECT_EQ(r.out, "[Warning] 使用工作目录中的示例模板 \"" + c.templ + "\"\n\n[Warning] 使用工作目录中的示例模板 \"" +
                             subTempl + "\"\n\n" +
                             (c.kind == "normal" ? "" : "[Warning] 使用工作目录中的QoS配置模板 \"template/QNDDS_QOS_PROFILES.xml\"\n\n") +
                             "[Info] 生成成功\n\n");
        // Placeholders are case-sensitive: $exampleName$ and $fileName$ are filled in,
        // $EXAMPLENAME$ stays as it is.
        EXPECT_EQ(readFile(dir + "/out/shapes_publication.c"), "/* mine */ M_Shape shapes $EXAMPLENAME$\n");
        std::system(("rm -f '" + dir + "/template/QNDDS_QOS_PROFILES.xml'").c_str());
    }
}

TEST_F(Example, MissingExampleTypeFailsAfterSavingTheTemplate)
{
    // An enum alone offers no struct to publish, so the example fails, yet the template is saved
    // before that is noticed.
    std::ofstream(dir + "/enums.idl") << "enum E { A };\n";
    makeDirectories(dir + "/template/Standard/c");
    auto r = gen("normal", "enums.idl");
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.out.find("[Error] No valid type found to generate example.\n"), std::string::npos) << r.out;
    EXPECT_FALSE(readFile(dir + "/template/Standard/c/pubExample.c").empty());
    EXPECT_TRUE(readFile(dir + "/out/enums_publication.c").empty());
}

TEST_F(Example, QosProfileFileOfTheXmlKinds)
{
    auto r = gen("normal");
    EXPECT_EQ(r.status, 0);
    // The normal kind writes no profile file; the empty text stands for that.
    EXPECT_TRUE(readFile(dir + "/out/QNDDS_QOS_PROFILES.xml").empty());

    r = gen("xml-sim");
    EXPECT_EQ(r.status, 0);
    const std::string builtIn = readFile(dir + "/out/QNDDS_QOS_PROFILES.xml");
    EXPECT_NE(builtIn.find("<qos_library name=\"default_lib\">"), std::string::npos);
    EXPECT_NE(builtIn.find("<datareader_qos name=\"DataReaderReliability\">"), std::string::npos);
    EXPECT_FALSE(isDirectory(dir + "/template"));
    // With --noout xmllint just parses the file, and status 0 means it is well-formed.
    auto lint = gentest::runProgram("/usr/bin/xmllint", {"--noout", dir + "/out/QNDDS_QOS_PROFILES.xml"});
    EXPECT_EQ(lint.status, 0) << lint.out;

    makeDirectories(dir + "/template");
    r = gen("xml-ex");
    EXPECT_EQ(r.status, 0);
    // The profile template lies directly in the template folder and is shared by both XML kinds:
    // the text saved by xml-ex equals the one xml-sim wrote.
    EXPECT_EQ(readFile(dir + "/template/QNDDS_QOS_PROFILES.xml"), builtIn);
    EXPECT_EQ(readFile(dir + "/out/QNDDS_QOS_PROFILES.xml"), builtIn);

    std::ofstream(dir + "/template/QNDDS_QOS_PROFILES.xml") << "<edited/>\n";
    r = gen("xml-ex");
    EXPECT_EQ(r.status, 0);
    // The edited profile is copied as it stands, not replaced by the built-in text.
    EXPECT_EQ(readFile(dir + "/out/QNDDS_QOS_PROFILES.xml"), "<edited/>\n");
}

}  // namespace
