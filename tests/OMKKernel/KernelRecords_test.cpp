// The public C header as model programs see it, and the shared library they link.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <regex>
#include <string>
#include <type_traits>
#include <vector>

#include "ChildProcessSupport.h"
#include "OMKKernel/OMKKernel.h"

namespace {

// Runs a program and gives its exit status (-1 when it did not end normally).
int runProgram(const char* path)
{
    const pid_t pid = fork();
    if (pid == 0) {
        execl(path, path, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || childtest::reapWithin(pid, &status) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

std::string commandOutput(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

std::vector<std::string> matches(const std::string& text, const std::regex& re)
{
    std::vector<std::string> out;
    for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it)
        out.push_back((*it)[1]);
    return out;
}

}  // namespace

TEST(KernelRecords, CProgramRunsAgainstSharedLibrary)
{
    EXPECT_EQ(runProgram(KERNEL_HEADER_C_EXE), 0);
}

TEST(KernelRecords, SameSourceAsCxxProgramRuns)
{
    EXPECT_EQ(runProgram(KERNEL_HEADER_CXX_EXE), 0);
}

TEST(KernelRecords, SharedLibraryNamesAndLinks)
{
    const std::string library = OMK_SHARED_LIBRARY;
    const std::string folder = library.substr(0, library.rfind('/'));
    EXPECT_EQ(library.substr(folder.size()), "/libOMKKernel.so.1.6.0");
    char target[4096] = {};
    ASSERT_GT(readlink((folder + "/libOMKKernel.so.1").c_str(), target, sizeof(target) - 1), 0);
    EXPECT_STREQ(target, "libOMKKernel.so.1.6.0");
    std::fill(std::begin(target), std::end(target), '\0');
    ASSERT_GT(readlink((folder + "/libOMKKernel.so").c_str(), target, sizeof(target) - 1), 0);
    EXPECT_STREQ(target, "libOMKKernel.so.1");
}

TEST(KernelRecords, SonameAndOnlySystemLibrariesNeeded)
{
    const std::string dynamic = commandOutput("readelf -d '" OMK_SHARED_LIBRARY "'");
    const std::vector<std::string> soname = matches(dynamic, std::regex(R"(Library soname: \[([^\]]+)\])"));
    ASSERT_EQ(soname.size(), 1u) << dynamic;
    EXPECT_EQ(soname[0], "libOMKKernel.so.1");

    // The C and C++ runtimes, zlib and inih; a sanitizer build adds its runtimes.
    const std::regex system(R"(^(libc|libm|libstdc\+\+|libgcc_s|libz|libinih|libpthread|libdl|librt|ld-linux[-a-z0-9_]*|libasan|libubsan|libtsan)\.so(\.[0-9]+)*$)");
    const std::vector<std::string> needed = matches(dynamic, std::regex(R"(Shared library: \[([^\]]+)\])"));
    EXPECT_FALSE(needed.empty());
    for (const std::string& lib : needed)
        EXPECT_TRUE(std::regex_match(lib, system)) << lib;
}

TEST(KernelRecords, ExportsTheCInterface)
{
    const std::string symbols = commandOutput("nm -D --defined-only '" OMK_SHARED_LIBRARY "'");
    for (const char* name : {"omkCloseHandle", "omkGetName", "omkGetParent", "omkGetLastError",
                             "OMK_UUID_INT32", "OMK_UNICODE_ENUM", "OMK_INVALID_HANDLE"}) {
        EXPECT_TRUE(std::regex_search(symbols, std::regex(std::string(" [A-Za-z] ") + name + "\n")))
            << name;
    }
}

TEST(KernelRecords, CxxAliasesAreTheCRecords)
{
    static_assert(std::is_same<omk::TypeSupport, OMKTypeSupport>::value, "TypeSupport");
    static_assert(std::is_same<omk::TypeInfo, OMKTypeInfo>::value, "TypeInfo");
    static_assert(std::is_same<omk::Timeval, OMKTimeval>::value, "Timeval");
    static_assert(std::is_same<omk::DDSTypeSupport, OMKDDSTypeSupport>::value, "DDSTypeSupport");
    static_assert(std::is_same<omk::ReturnCode, OMKReturnCode>::value, "ReturnCode");
    static_assert(std::is_same<omk::TriggerType, OMKTriggerType>::value, "TriggerType");
    static_assert(std::is_same<omk::TriggerWhen, OMKTriggerWhen>::value, "TriggerWhen");
    OMKTypeSupport filled = {};
    filled.size = 12;
    filled.info.name = "Position";
    const omk::TypeSupport& seen = filled;
    EXPECT_EQ(&seen, &filled);
    EXPECT_EQ(seen.size, 12u);
    EXPECT_STREQ(seen.info.name, "Position");
}

TEST(KernelRecords, EnumerationValues)
{
    EXPECT_EQ(OMK_RETCODE_NOT_ALLOWED_BY_SEC, 13);
    EXPECT_EQ(OMK_RETCODE_ALREADY_CALLBACK, 17);
    EXPECT_EQ(OMK_COMMAND_RELEASE, 8);
    EXPECT_EQ(OMK_MODE_ACTIVE, 2);
    EXPECT_EQ(OMK_MODEL_STATUS_EXITED, 3);
    EXPECT_EQ(int(OMK_TRIGGER_TYPE_INPUT), int(OMK_TRIGGER_TYPE_UNKNOWN));
    EXPECT_EQ(int(OMK_TRIGGER_TYPE_OUTPUT), int(OMK_TRIGGER_TYPE_PROPERTY));
    EXPECT_EQ(OMK_TRIGGER_TYPE_EVENT, 4);
    EXPECT_EQ(OMK_TRIGGER_WHEN_AFTER, 1);
}
