// The C interface seen by model programs: a C11 program runs the edge cases
// of the lifecycle, registration and data functions against the static
// library; the checks that need C++ (regular expressions, string samples)
// run here.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "OMKKernel/OMKKernel.h"
#include "ProgramRunSupport.h"

namespace {

// Exercises the C interface from two sides. A compiled C program runs as a child process in a
// temporary directory, and its exit code, its output and the log files it leaves there are
// checked. The other tests call the C functions in this process: the version text, the UUID check,
// and a string sample that goes through a registered input and back out. The substring search here
// serves the child's output and logs.
bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

}  // namespace

TEST(CInterface, CProgramRunsTheEdgeCases)
{
    kerneltest::TempDir dir("c_interface");
    const kerneltest::ProgramRun run = kerneltest::runProgram(C_INTERFACE_C_EXE, dir.path);
    ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
    for (const char* name : {"omkObjectRegisterExecuteFunction", "omkObjectRegisterLuanchFunction",
                             "omkObjectRegisterTriggerFunction"}) {
        const std::string line = std::string("Interface(") + name + ") not implemented\n";
        // The doubled text must stand in the output without a gap, so one search proves that both
        // calls printed it, one right after the other.
        EXPECT_TRUE(contains(run.out, line + line)) << run.out;  // for a model and for -1
    }
    // A null type info leaves the kernel log's file name as it was.
    const std::string exe = std::string(C_INTERFACE_C_EXE).substr(std::string(C_INTERFACE_C_EXE).rfind('/') + 1);
    EXPECT_TRUE(contains(kerneltest::readFile(dir / ("before/" + exe + ".log")), "log in before"));
    // A type without a name names it "OMKKernel_.log".
    const std::string log = kerneltest::readFile(dir / "named/OMKKernel_.log");
    struct Case {
        const char* text;
    } cases[] = {{"log in named"},
                 {"模型对象在一个进程中只能存在一个实例"},
                 {"创建模型对象CModelT"},
                 {"无法设置模型对象信息"},
                 {"无法发送数据，数据为空"},
                 {"输入函数unknown未找到已注册的数据类型属性"},
                 {"Version: 1.6.0"}};
    for (const Case& c : cases)
        EXPECT_TRUE(contains(log, c.text)) << c.text << "\n" << log;
}

TEST(CInterface, VersionTextHasItsFiveLines)
{
    const std::string text = omkVersion();
    ASSERT_FALSE(text.empty());
    // Checked apart from the lines: getline drops a final newline, so the count of five below
    // would not reveal one.
    EXPECT_NE(text.back(), '\n');
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    const char* patterns[] = {"^Git branch: .+$", "^Git Hash: [0-9a-f]{40}$", "^Compiler: .+$",
                              "^Version: 1\\.6\\.0$",
                              "^Build Date: [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}$"};
    // Must end the test on a mismatch, because the loop indexes patterns by line number and a
    // sixth line would read past the array.
    ASSERT_EQ(lines.size(), 5u) << text;
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(std::regex_match(lines[i], std::regex(patterns[i]))) << lines[i];
    EXPECT_EQ(omkVersion(), omkVersion());  // one constant text
}

TEST(CInterface, UuidIsValidUnlessNullOrAllZero)
{
    struct Case {
        int last;
        int first;
        // The set byte sits once at the end and once at the start, so a check that skipped either
        // end would fail.
        int want;
    } cases[] = {{0, 0, 0}, {1, 0, 1}, {0, 0x80, 1}};
    for (const Case& c : cases) {
        OMKUuid uuid = {};
        uuid.Data[15] = static_cast<unsigned char>(c.last);
        uuid.Data[0] = static_cast<unsigned char>(c.first);
        EXPECT_EQ(omkUuidIsValid(&uuid), c.want);
    }
    EXPECT_EQ(omkUuidIsValid(nullptr), 0);
}

TEST(CInterface, StringReadThenReadEndLeavesItEmpty)
{
    const OMKTypeInfo info = {"3f2504e0-4f89-11d3-9a0c-0305e82c3301", "CModelS", nullptr, nullptr};
    const OMKHandle model = omkCreateObject(&info, nullptr, "1.0", nullptr);
    ASSERT_NE(model, OMK_INVALID_HANDLE);
    const OMKHandle input = omkObjectRegisterInputFunction(model, "text", OMK_UUID_STRING, nullptr);
    ASSERT_NE(input, OMK_INVALID_HANDLE);
    const std::string sent = "a text longer than any short-string buffer";
    // The sample is the string object itself, so the size is that of std::string and not the
    // number of characters.
    omkDataAvailable(input, nullptr, &sent, sizeof(std::string));
    std::string got;
    EXPECT_EQ(omkDataRead(input, nullptr, &got, sizeof(std::string)), 0);
    EXPECT_EQ(got, sent);
    omkDataReadEnd(input, &got);
    EXPECT_TRUE(got.empty());
    // One byte less than the object size is refused with 3.
    EXPECT_EQ(omkDataRead(input, nullptr, &got, sizeof(std::string) - 1), 3);
    EXPECT_EQ(omkCloseHandle(model), 0);
}
