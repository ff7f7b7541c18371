// The unhandled-exception handler of the Windows build, in a child program
// that makes an access violation.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

std::string readFile(const std::string& path)
{
    // Binary mode keeps the dump's bytes and the report's CR LF as written. A file that cannot be
    // opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The dumps named "<program>_YYYY-MM-DD.hh.mm.ss.dmp" in the folder.
std::vector<std::string> dumpsOf(const std::string& dir, const std::string& program)
{
    std::vector<std::string> found;
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA((dir + "\\" + program + "_*.dmp").c_str(), &data);
    if (h == INVALID_HANDLE_VALUE)
        return found;
    do {
        // cFileName is the bare name, so the folder is put back in front for readFile().
        found.push_back(dir + "\\" + data.cFileName);
    } while (FindNextFileA(h, &data));
    FindClose(h);
    return found;
}

}  // namespace

TEST(CrashHandler, AccessViolationWritesMinidumpAndReport)
{
    const std::string dir = omktest::makeTempDir("crash");
    const std::string program = "crash_program.exe";
    const std::string exe = dir + "\\" + program;
    // The program runs from a copy in a fresh folder, so the dump written beside it is the only
    // one dumpsOf() can find.
    ASSERT_TRUE(CopyFileA(CRASH_PROGRAM_EXE, exe.c_str(), FALSE)) << GetLastError();
    const std::string errPath = dir + "\\stderr.txt";

    // The last field makes the handle inheritable. The child gets it only because CreateProcessA
    // is also told to inherit handles.
    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
    HANDLE err = CreateFileA(errPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(err, INVALID_HANDLE_VALUE);
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = err;
    si.hStdError = err;
    PROCESS_INFORMATION pi = {};
    // The quotes keep a path with spaces as one argument.
    std::string cmd = "\"" + exe + "\"";
    ASSERT_TRUE(CreateProcessA(exe.c_str(), &cmd[0], nullptr, nullptr, TRUE, 0, nullptr, dir.c_str(),
                               &si, &pi))
        << GetLastError();
    CloseHandle(err);
    // A hung child is ended after 60 seconds. The wait's result is asserted only once both handles
    // are closed, because a fatal assertion returns at once.
    const DWORD waited = WaitForSingleObject(pi.hProcess, 60000);
    if (waited != WAIT_OBJECT_0)
        TerminateProcess(pi.hProcess, 1);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    ASSERT_EQ(waited, static_cast<DWORD>(WAIT_OBJECT_0));
    // The handler's result lets the process end with the exception's code.
    EXPECT_EQ(code, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));

    const std::vector<std::string> dumps = dumpsOf(dir, program);
    ASSERT_EQ(dumps.size(), 1u);
    const std::string dump = readFile(dumps[0]);
    ASSERT_GE(dump.size(), 4u);
    EXPECT_EQ(dump.substr(0, 4), "MDMP");
    // "<program>_" then the local time as YYYY-MM-DD.hh.mm.ss and ".dmp".
    const std::string name = dumps[0].substr(dir.size() + 1);
    // "crash_program.exe" has 17 characters, so the name must have 17 + 1 + 19 + 4 = 41.
    EXPECT_EQ(name.size(), program.size() + 1 + 19 + 4) << name;

    // Standard error is a text stream: its line ends arrive as CR LF.
    std::string report = readFile(errPath);
    // Erasing one character at the match drops the CR and keeps the LF, so the texts below can be
    // matched with plain "\n".
    for (size_t pos; (pos = report.find("\r\n")) != std::string::npos;)
        report.erase(pos, 1);
    EXPECT_NE(report.find("QNBase: unknown error: \n"), std::string::npos) << report;
    EXPECT_NE(report.find("thread id: "), std::string::npos) << report;
    // The code is expected in decimal: 0xC0000005 appears as 3221225477.
    EXPECT_NE(report.find("exception code:" + std::to_string(EXCEPTION_ACCESS_VIOLATION) + "\n"),
              std::string::npos)
        << report;
    // An access violation carries two parameters: the kind of access and the address.
    EXPECT_NE(report.find("number parameters:2\n"), std::string::npos) << report;
    // With an error code the removal does not throw, so a failed cleanup does not fail the test.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
