// The quoting of tool arguments into one Windows command line: byte-exact,
// and read back whole by the system's own parser.
#include <gtest/gtest.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "ProcessRunner.h"

namespace {

// The parser returns one block holding both the pointers and the strings, so the strings are
// copied out before a single LocalFree. If parsing fails the result is empty, which the size
// checks of the callers then report.
std::vector<std::wstring> parse(const std::wstring& line)
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(line.c_str(), &argc);
    std::vector<std::wstring> out;
    if (!argv) return out;
    out.assign(argv, argv + argc);
    LocalFree(argv);
    return out;
}

struct QuoteCase {
    const wchar_t* arg;
    const wchar_t* quoted;
};

const QuoteCase kQuoteCases[] = {
    {L"plain", L"plain"},
    {L"--input=C:\\ws\\m\\Model.xml", L"--input=C:\\ws\\m\\Model.xml"},
    {L"", L"\"\""},
    {L"a b", L"\"a b\""},
    {L"tab\there", L"\"tab\there\""},
    {L"line\nbreak", L"\"line\nbreak\""},
    {L"say \"hi\"", L"\"say \\\"hi\\\"\""},
    {L"\"", L"\"\\\"\""},
    {L"C:\\a b\\", L"\"C:\\a b\\\\\""},
    {L"C:\\a b\\\\", L"\"C:\\a b\\\\\\\\\""},
    {L"back\\\"quote", L"\"back\\\\\\\"quote\""},
    {L"two\\\\\"quotes\"", L"\"two\\\\\\\\\\\"quotes\\\"\""},
    {L"no\\quote\\", L"no\\quote\\"},
    {L"%PATH%&|<>^", L"%PATH%&|<>^"},
    {L"--object=mod\u00e9l \u6a21\u578b", L"\"--object=mod\u00e9l \u6a21\u578b\""},
};

TEST(CodegenCommandLine, QuotesEachArgumentByteExact)
{
    for (const QuoteCase& c : kQuoteCases) EXPECT_EQ(quoteArgument(c.arg), c.quoted) << "argument [" << c.arg << "]";
}

TEST(CodegenCommandLine, SystemParserReadsBackEveryArgument)
{
    // The blank in the path makes the program need quoting as well. It takes slot 0, so argument i
    // comes back at i + 1.
    const std::wstring program = L"C:\\Program Files\\tools\\SolutionMaker.exe";
    std::vector<std::wstring> args;
    for (const QuoteCase& c : kQuoteCases) args.push_back(c.arg);
    const std::wstring line = commandLine(program, args);
    const std::vector<std::wstring> back = parse(line);
    ASSERT_EQ(back.size(), args.size() + 1) << line;
    EXPECT_EQ(back[0], program);
    for (std::size_t i = 0; i < args.size(); ++i) EXPECT_EQ(back[i + 1], args[i]) << "argument " << i;
    // Each argument alone after the program, too: no neighbour props it up.
    for (const std::wstring& a : args) {
        const std::vector<std::wstring> one = parse(commandLine(program, {a}));
        // An empty argument that was dropped would give a count of 1 here.
        ASSERT_EQ(one.size(), 2u) << "[" << a << "]";
        EXPECT_EQ(one[1], a);
    }
}

}  // namespace
