// The logs' Windows halves: file names after the program, the source root
// cut from record file names, backslash paths, the file writer's UTF-16 open
// that denies other writers (a second writer takes "<name>.<pid>"), its
// error texts, and the console appenders of the base library and the kernel
// on a redirected standard handle. The kernel log's default file is checked
// in a fresh child process.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "OMKKernel/OMKKernel.h"
#include "OMKKernel/OMKLog.h"
#include "OMKKernel/logging/Appender.h"
#include "QNBase/QNLogAppender.h"
#include "QNBase/QNUtility.h"

namespace fs = std::filesystem;

namespace {

// Reads in binary mode, so line ends are compared as they lie on disk. A file that cannot be
// opened reads as empty.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A folder of the test's own, named with the process id. Tests declare it before the writers and
// appenders that use it, so it is destroyed after them; Windows would not delete files they still
// hold open.
struct TempDir {
    fs::path path;
    explicit TempDir(const std::string& name)
    {
        path = fs::temp_directory_path() / (name + "_" + std::to_string(GetCurrentProcessId()));
        // Clears what an earlier process with the same id may have left.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir()
    {
        // The error code form keeps the destructor from throwing when something cannot be removed.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// Points a standard handle at a file for the lifetime of the object.
class RedirectedHandle {
public:
    // The old handle is saved in the initializer list, before the body replaces it.
    RedirectedHandle(DWORD which, const fs::path& file) : m_which(which), m_old(GetStdHandle(which))
    {
        m_file = CreateFileW(file.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        SetStdHandle(which, m_file);
    }
    ~RedirectedHandle()
    {
        // Restores the old handle first, so the standard handle never names a closed file.
        SetStdHandle(m_which, m_old);
        CloseHandle(m_file);
    }

private:
    DWORD m_which;
    HANDLE m_old;
    HANDLE m_file;
};

// An array, not a pointer, so that sizeof gives its length plus one for the ending null.
const char kThisFile[] = "tests/windows/KernelLogWin_test.cpp";

}  // namespace

TEST(WinBaseLog, BothSlashesSeparatePaths)
{
    EXPECT_TRUE(base::isPathSeperator('\\'));
    EXPECT_TRUE(base::isPathSeperator('/'));
    EXPECT_FALSE(base::isPathSeperator(':'));
}

TEST(WinBaseLog, LogFilesAreNamedAfterTheProgram)
{
    struct Case {
        const char* program;
        const char* base;    // base library's log
        const char* kernel;  // the kernel log's default
    };
    // Only a name with something before a final ".exe", in either case, gives its own log name,
    // and the stem keeps its letters as they are. Everything else falls back to default.log in
    // both libraries, without the kernel's prefix.
    const Case cases[] = {
        {"sim.exe", "sim.log", "omkkernel_sim.log"},
        {"Model.EXE", "Model.log", "omkkernel_Model.log"},
        {"a.exe", "a.log", "omkkernel_a.log"},
        {".exe", "default.log", "default.log"},
        {"sim", "default.log", "default.log"},
        {"sim.exe.bak", "default.log", "default.log"},
        {"", "default.log", "default.log"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base::details::programLogFileName(c.program), c.base) << c.program;
        EXPECT_EQ(omklog::programLogFileName(c.program), c.kernel) << c.program;
    }
}

TEST(WinBaseLog, RecordsNameTheirFilesBelowTheSourceRoot)
{
    // This file's name as the compiler saw it: the root, then the path below it.
    const std::string seen = __FILE__;
    EXPECT_STREQ(Util::sourceRelativePath(__FILE__), kThisFile) << seen;
    // A null name gives an empty string, not null.
    EXPECT_STREQ(Util::sourceRelativePath(nullptr), "");
    // Length of the root including its slash. For "C:/src/" in front of this file's 35 characters,
    // seen has 42 and sizeof(kThisFile) is 36, so cut is 42 - 36 + 1 = 7 and the root below
    // becomes "C:/src".
    const size_t cut = seen.size() - sizeof(kThisFile) + 1;
    if (cut == 0)
        GTEST_SKIP() << "the compiler saw the sources without their root";
    std::string root = seen.substr(0, cut - 1);
    // Letters in any case and either slash match.
    std::string other;
    // Builds the same root in capitals with backslashes, which must still be recognized and cut.
    for (char ch : root)
        other += ch == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const std::string below = other + "\\OMKKernel\\Model.cpp";
    EXPECT_STREQ(Util::sourceRelativePath(below.c_str()), "OMKKernel\\Model.cpp") << below;
    // A path that is not below the root comes back unchanged. "|" cannot occur in a Windows file
    // name, so no real root matches it.
    EXPECT_STREQ(Util::sourceRelativePath("|elsewhere\\x.cpp"), "|elsewhere\\x.cpp");
}

TEST(WinBaseLog, RollingFileIsTheFolderAndTheNameWithABackslash)
{
    TempDir dir("winlog_roll");
    {
        // The inner block destroys the appender, and with it the open file, before the file is
        // read.
        RollingFileAppender<TxtFormatter> appender("roll.log", dir.path.string(), 1 << 20, 2, 30);
        base::CRecord record(base::INFO, "a.cpp", 7, "f", "cat");
        record << "hello";
        record.ready();
        appender.write(record);
    }
    const std::string text = readFile(dir.path / "roll.log");
    // Read in binary, so this also shows that the file gets plain LF line ends.
    EXPECT_NE(text.find("hello\n\n"), std::string::npos) << text;
}

TEST(WinBaseLog, SecondWriterOfAFileTakesItsOwnNameWithTheProcessId)
{
    TempDir dir("winlog_share");
    const std::string path = (dir.path / "shared.log").string();
    Util::TextFileWriter first;
    Util::TextFileWriter second;
    EXPECT_EQ(first.open(path), 0u);
    EXPECT_EQ(first.write("one"), 3u);
    // open() returns the size of the file it opened. The 0 shows that the second writer got a new
    // file, since the first has already written three bytes to shared.log.
    EXPECT_EQ(second.open(path), 0u);
    EXPECT_EQ(second.write("two"), 3u);
    first.close();
    second.close();
    EXPECT_EQ(readFile(path), "one");
    EXPECT_EQ(readFile(path + "." + std::to_string(GetCurrentProcessId())), "two");
    // Reopened, the file is appended to and its size told.
    EXPECT_EQ(first.open(path), 3u);
}

TEST(WinBaseLog, FileThatCannotBeOpenedSaysWhy)
{
    TempDir dir("winlog_fail");
    Util::TextFileWriter writer;
    try {
        writer.open((dir.path / "missing" / "x.log").string());
        ADD_FAILURE() << "opened";
    } catch (const std::runtime_error& e) {
        // 2 is the errno value ENOENT, here because the folder "missing" does not exist.
        EXPECT_EQ(std::string(e.what()), "cannot open log file: errno =2");
    }
    // Writing without an open file returns the largest size_t, so it cannot be mistaken for zero
    // bytes written.
    EXPECT_EQ(writer.write("x"), static_cast<size_t>(-1));
}

TEST(WinBaseLog, ConsoleAppenderWritesTheRecordToARedirectedStream)
{
    TempDir dir("winlog_console");
    base::CRecord record(base::WARN, "b.cpp", 9, "g", "cat");
    record << "to the console";
    record.ready();
    {
        // Declared before the appender, so the redirection is in place when the appender is built
        // and ends after it is gone. The block closes the file before it is read.
        RedirectedHandle out(STD_OUTPUT_HANDLE, dir.path / "out.txt");
        ConsoleAppender<TxtFormatter> appender(ConsoleAppender<TxtFormatter>::streamStdOut);
        appender.write(record);
    }
    EXPECT_EQ(readFile(dir.path / "out.txt"), TxtFormatter::format(record));
    // The wide form must be exactly the narrow one converted, so both kinds of output carry the
    // same text.
    EXPECT_EQ(TxtFormatter::formatForWide(record), base::qnMultiByteToWideChar(TxtFormatter::format(record), base::Default));
}

TEST(WinKernelLog, ConsoleAppenderWritesTheRecordOrSaysHowMuchItWrote)
{
    TempDir dir("winklog_console");
    omklog::CRecord record(omklog::INFO, "k.cpp", 3, "h", "Framework");
    record << "kernel text";
    record.ready();
    const std::string text = omklog::TxtFormatter::format(record);
    {
        RedirectedHandle err(STD_ERROR_HANDLE, dir.path / "err.txt");
        OMKConsoleAppender<omklog::TxtFormatter> appender(OMKConsoleAppender<omklog::TxtFormatter>::streamStdErr);
        appender.write(record);
    }
    EXPECT_EQ(readFile(dir.path / "err.txt"), text);

    const HANDLE old = GetStdHandle(STD_OUTPUT_HANDLE);
    // The appender is built while standard output is invalid and keeps that handle. The real one
    // is back before the write, so only this appender is broken.
    SetStdHandle(STD_OUTPUT_HANDLE, INVALID_HANDLE_VALUE);
    OMKConsoleAppender<omklog::TxtFormatter> broken(OMKConsoleAppender<omklog::TxtFormatter>::streamStdOut);
    SetStdHandle(STD_OUTPUT_HANDLE, old);
    testing::internal::CaptureStderr();
    broken.write(record);
    // The message goes to standard error and gives the characters written, 0, beside the full
    // length of the record.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "WriteConsoleA failed, writtenNum = 0, str.length() = " + std::to_string(text.size()) + "\n");
}

TEST(WinKernelLog, TwoFileAppendersOfOneLogWriteTwoFiles)
{
    TempDir dir("winklog_files");
    omklog::CRecord record(omklog::INFO, "k.cpp", 3, "h", "Framework");
    record << "both";
    record.ready();
    OMKRollingFileAppender<omklog::TxtFormatter> first("k.log", dir.path.string(), 1 << 20, 10, 30);
    // Built while the first appender still holds k.log open, so it falls back to the name with the
    // process id. Both use the same process id, and only the first file's name is without it.
    OMKRollingFileAppender<omklog::TxtFormatter> second("k.log", dir.path.string(), 1 << 20, 10, 30);
    // The kernel's appender joins folder and name with a forward slash, even on Windows.
    EXPECT_EQ(first.filePath(), dir.path.string() + "/k.log");
    first.write(record);
    second.write(record);
    EXPECT_NE(readFile(dir.path / "k.log").find("both"), std::string::npos);
    EXPECT_NE(readFile(dir.path / ("k.log." + std::to_string(GetCurrentProcessId()))).find("both"),
              std::string::npos);
}

// Run alone by the next test, in a process of its own: the first record of a
// fresh kernel log opens its default file.
TEST(WinKernelLogChild, DISABLED_WritesOneRecord)
{
    omkLog("child.c", 1, "main", 4, "%s", "first record");
}

TEST(WinKernelLog, DefaultFileIsNamedAfterTheProgramInTheLogsFolder)
{
    TempDir dir("winklog_default");
    wchar_t self[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    // Runs this same program again with only the one disabled test. Both options are needed: the
    // filter picks the test, and the other lets a disabled one run.
    std::wstring command = L"\"" + std::wstring(self) +
                           L"\" --gtest_also_run_disabled_tests --gtest_filter=WinKernelLogChild.DISABLED_WritesOneRecord";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child = {};
    // CreateProcessW may write to the command line, so it gets the string's own buffer. The
    // child's working folder is the temporary one, which is where its relative "logs" folder
    // appears.
    ASSERT_TRUE(CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, dir.path.wstring().c_str(),
                               &startup, &child));
    const DWORD waited = WaitForSingleObject(child.hProcess, 60000);
    if (waited != WAIT_OBJECT_0)
        TerminateProcess(child.hProcess, 1);
    // Starts at 1 so that a failed query does not look like a successful child.
    DWORD code = 1;
    GetExitCodeProcess(child.hProcess, &code);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    ASSERT_EQ(waited, WAIT_OBJECT_0);
    EXPECT_EQ(code, 0u);
    const std::string program = fs::path(self).filename().string();
    const fs::path log = dir.path / "logs" / omklog::programLogFileName(program);
    // Checks that the name starts with the prefix. The path above comes from the function under
    // test, so without this check a fallback to default.log would go unnoticed.
    EXPECT_EQ(log.filename().string().rfind("omkkernel_", 0), 0u) << log;
    EXPECT_NE(readFile(log).find("first record"), std::string::npos) << log;
}
