/*
 * Checks the command line on two levels. The fixture test runs the generator through
 * gentest::runGen() in a temporary folder and compares its complete output and status, while the
 * other test calls CommandLine::parse() and then apply() directly and reads the values stored in
 * the GeneratorConfig singleton. The second one installs generators itself and has to reset
 * configuration, logger and line-ups, because they outlive the test.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "GenRun.h"
#include "GeneratorConfig.h"
#include "LineUps.h"
#include "Logger.h"
#include "TestSupport.h"
#include "TextUtil.h"

namespace {

const std::string kUsage =
    "qnddsgen version 2.3.0\n"
    "用法：qnddsgen.exe\n"
    "          -d <directory>\n"
    "          -i <path>\n"
    "          -l <language>\n"
    "          [-e]\n"
    "          [-p <project>]\n"
    "          [-java_package <package_name>]\n"
    "          [-type_name_style <type_name_style>]\n"
    "          [-string_bound <bound>]\n"
    "          [-sequence_bound <bound>]\n"
    "          [-u]\n"
    "          [-h]\n"
    "   -d -output_dir <directory>：指定生成文件的输出目录，必须指定\n"
    "   -i -input_idl <path>：指定输入的IDL文件，必须指定\n"
    "   -l -language <language>：指定输出的编程语言，必须指定，目前支持C,C++,C#和java\n"
    "   -e -example： <example_type>:生成发布订阅示例代码,指定输出的实例类型，目前支持normal（标准接口） "
    "，xml-ex（Qos配置扩展接口），xml-sim（Qos配置简化接口）\n"
    "   -p -project <project>：指定生成的示例工程的类型，目前支持C，C++工程：\n"
    "      Win32VS2008、Win32VS2010、Win32VS2012、Win32VS2013、Win32VS2015、\n"
    "      Win32VS2012XP、Win32VS2013XP、Win32VS2015XP、\n"
    "      Win64VS2010、Win64VS2012、Win64VS2013、Win64VS2015、\n"
    "      LinuxMakefile\n"
    "   -java_package <package_name>:指定包名，仅在java语言中有效，将所有代码放在指定包下\n"
    "   -type_name_style <type_name_style>：指定类型名风格，\n"
    "      可选项包括\"dds_standard\"和\"qn_style\"，\n"
    "      分别表示内置类型名使用DDS标准风格或者QN定义风格，默认使用DDS标准风格\n"
    "   -string_bound <bound>：指定默认的string的bound\n"
    "   -sequence_bound <bound>：指定默认的sequence的bound\n"
    "   -u -enable_unbounded：启用sequence和string的unbounded\n"
    "   -h -help：打印帮助信息\n";

// The messages passed in end with a newline of their own, so an error is expected to be followed
// by an empty line.
std::string err(const std::string& m) { return "[Error] " + m + "\n"; }

class CommandLineRun : public ::testing::Test
{
protected:
    // Each test gets a fresh folder. The name a.b.idl has two dots and must still pass as an IDL
    // file.
    void SetUp() override
    {
        dir = omktest::makeTempDir("qnddsgen_cmd");
        for (const char* name : {"a.idl", "a.b.idl"})
            std::ofstream(dir + "/" + name) << "struct S\n{\n    long x;\n};\n";
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
    std::string dir;
};

TEST_F(CommandLineRun, ArgumentListsGiveTheirOutputAndStatus)
{
    const std::string ok = "[Info] 生成成功\n\n";
    const int okStatus = 0;
    struct Case
    {
        std::vector<std::string> args;
        std::string out;
        int status;
        std::string madeDir;  // directory that must exist afterwards
    };
    // Option names are case-sensitive, and -d and -output_dir are one option, so giving both is a
    // repetition. An option name after -d is not taken as its value, while -5 after -string_bound
    // is, and then fails as a number. Bounds go up to 4294967295; one more is refused. The path
    // "/" loses its trailing slash and becomes empty, hence the two blanks in that message.
    // com.acme is one folder with a dot, not two nested ones. Help does not end parsing: -h -x
    // prints the usage and then the error, with status 255.
    const std::vector<Case> cases = {
        {{}, err("缺少必要的idl文件\n"), 255, ""},
        {{"-d"}, err("选项 \"-d\" 缺少参数\n"), 255, ""},
        {{"-d", "-i", "a.idl"}, err("选项 \"-d\" 缺少参数\n"), 255, ""},
        {{"-d", "out", "-output_dir", "x"}, err("选项 \"-output_dir\" 重复\n"), 255, ""},
        {{"-L"}, err("无法识别的选项 \"-L\"\n"), 255, ""},
        {{"-i", "a.idl", "-d", "out\\sub\\", "-l", "C"}, ok, okStatus, "out/sub"},
        {{"-i", "a.idl", "-d", "/", "-l", "C"}, err("输出目录  无法访问\n"), 255, ""},
        {{"-i", "model.IDL", "-d", "o", "-l", "C"}, err("非idl文件，请检查输入路径\n"), 255, ""},
        {{"-i", "a.b.idl", "-d", "o", "-l", "C"}, ok, okStatus, "o"},
        {{"-i", "a.idl", "-d", "o"}, err("缺少指定语言\n"), 255, ""},
        {{"-i", "a.idl"}, err("缺少输出目录\n"), 255, ""},
        {{"-i", "a.idl", "-d", "o", "-l", "pascal"}, err("指定的输出语言 \"pascal\" 不支持\n"), 255, ""},
        {{"-i", "a.idl", "-d", "o", "-l", "C", "-e", "fancy"}, err("指定的生成样例方式 \"fancy\" 不支持\n"), 255, ""},
        // Java has no projects.
        {{"-i", "a.idl", "-d", "o", "-l", "JAVA", "-p", "WIN32VS2013"},
         err("指定的工程类型 \"WIN32VS2013\" 在所选的输出语言下不支持\n"), 255, ""},
        {{"-i", "a.idl", "-d", "o", "-l", "C", "-m", "namespace"},
         err("指定的语言 \"C\" 不支持 \"namespace\" 参数\n"), 255, ""},
        {{"-i", "a.idl", "-d", "o", "-l", "C", "-m", "flat"}, err("指定的module_type参数 \"flat\" 不支持\n"), 255, ""},
        {{"-i", "a.idl", "-d", "o", "-l", "C", "-type_name_style", "x"},
         err("指定的type_name_style参数 \"x\" 不支持\n"), 255, ""},
        {{"-i", "a.idl", "-d", "out", "-l", "C", "-java_package", "com.acme"}, ok, okStatus, "out/com.acme"},
        {{"-string_bound", "abc"}, err("选项 \"-string_bound\" 参数错误\n"), 255, ""},
        {{"-string_bound", "-5"}, err("选项 \"-string_bound\" 参数错误\n"), 255, ""},
        {{"-sequence_bound", "4294967296"}, err("选项 \"-sequence_bound\" 参数错误\n"), 255, ""},
        {{"-sequence_bound", ""}, err("选项 \"-sequence_bound\" 参数错误\n"), 255, ""},
        {{"-i", "a.idl", "-d", "o", "-l", "C", "-sequence_bound", "4294967295", "-string_bound", "0"}, ok, okStatus, "o"},
        {{"-h"}, kUsage, 0, ""},
        {{"-h", "-i", "a.idl", "-d", "o", "-l", "C"}, kUsage, 0, ""},
        {{"-h", "-x"}, kUsage + err("无法识别的选项 \"-x\"\n"), 255, ""},
        {{"-h", "-help"}, kUsage + kUsage + err("选项 \"-help\" 重复\n"), 255, ""},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (auto& a : c.args)
            joined += a + " ";
        SCOPED_TRACE(joined);
        // The arguments use relative paths, so the run has to take place in dir, where a.idl lies
        // and where madeDir is looked up.
        auto r = gentest::runGen(c.args, dir);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.status, c.status);
        if (!c.madeDir.empty()) {
            EXPECT_TRUE(isDirectory(dir + "/" + c.madeDir));
        }
    }
}

TEST(CommandLineApply, StoresNormalisedValues)
{
    // What apply() accepts as language and project depends on the installed generators, so names
    // for C, Java and C++ are registered first. They create plain CodeGenerator objects, and this
    // test does not run them.
    for (const char* g : {"CHeaderGenerator", "JavaGenerator", "CppHeaderGenerator"})
        installGenerator(g, [](GenerationContext& c) { return std::make_unique<CodeGenerator>(c); });
    std::string dir = omktest::makeTempDir("qnddsgen_apply");
    struct Case
    {
        std::vector<std::string> args;
        std::string project, language, outputDir, idlName;
        bool examples, namespaces;
        std::int64_t stringBound;
    };
    // Letter case is normalised: c becomes C and linuxmakefile LINUXMAKEFILE. A project type turns
    // examples on without -e. d/a.b.idl gives the name a, without its folder and cut at the first
    // dot; the test creates no such file, so apply() does not need it. The slash after x is
    // dropped. A folder already ending in the package name p.q is not extended by it again. "-m
    // prefix" switches namespaces off, and the string bound is 255 unless given.
    const std::vector<Case> cases = {
        {{"-l", "c", "-p", "linuxmakefile", "-d", dir}, "LINUXMAKEFILE", "C", dir, "a", true, true, 255},
        {{"-l", "java", "-d", dir + "/x/", "-i", "d/a.b.idl"}, "", "JAVA", dir + "/x", "a", false, true, 255},
        {{"-l", "C++", "-m", "prefix", "-d", dir, "-string_bound", "17"}, "", "C++", dir, "a", false, false, 17},
        {{"-l", "java", "-java_package", "p.q", "-d", dir + "/p.q"}, "", "JAVA", dir + "/p.q", "a", false, true, 255},
    };
    for (const auto& c : cases) {
        GeneratorConfig::instance().reset();
        std::vector<std::string> args = c.args;
        bool hasInput = false;
        for (auto& a : args)
            hasInput = hasInput || a == "-i";
        // Cases that name no input get a.idl, since a missing IDL file is an error; this is why
        // they expect the name a.
        if (!hasInput) {
            args.push_back("-i");
            args.push_back("a.idl");
        }
        CommandLine cl(args);
        ASSERT_TRUE(cl.parse());
        ASSERT_TRUE(cl.apply());
        auto& cfg = GeneratorConfig::instance();
        EXPECT_EQ(cfg.project(), c.project);
        EXPECT_EQ(cfg.language(), c.language);
        EXPECT_EQ(cfg.outputDir(), c.outputDir);
        EXPECT_EQ(cfg.idlName(), c.idlName);
        EXPECT_EQ(cfg.exampleEnabled, c.examples);
        EXPECT_EQ(cfg.namespaceModules, c.namespaces);
        EXPECT_EQ(cfg.stringBound, c.stringBound);
    }
    // A project type the language cannot have (Java generators installed as stand-ins).
    GeneratorConfig::instance().reset();
    Logger::instance().clear();
    CommandLine java({"-i", "a.idl", "-d", dir, "-l", "JAVA", "-p", "WIN32VS2013"});
    ASSERT_TRUE(java.parse());
    EXPECT_FALSE(java.apply());
    Logger::instance().flushPending();
    // One entry and no more. Its text ends in a single newline, while the printed form in the
    // table above has two.
    ASSERT_EQ(Logger::instance().entries().size(), 1u);
    EXPECT_EQ(Logger::instance().entries()[0].text, "[Error] 指定的工程类型 \"WIN32VS2013\" 在所选的输出语言下不支持\n");
    Logger::instance().clear();
    GeneratorConfig::instance().reset();
    // Removes the generators installed above, which tests run later in this process would
    // otherwise find.
    resetLineUps();
    std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
