// The kernel log registry: start-up from the INI file, omkLogSet, the C
// functions through the shared library, and log folders that cannot be made.
// Each start-up runs in a child of its own: the registry lives once a process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "KernelLogTestSupport.h"
#include "OMKKernel/OMKKernel.h"
#include "OMKKernel/OMKLog.h"
#include "OMKKernel/logging/Appender.h"
#include "QNBase/QNConfigFile.h"

namespace {

using kerneltest::FileAppender;
using kerneltest::inChild;
using kerneltest::readFile;
using kerneltest::TempDir;
using kerneltest::writeFile;

// The file name expected at start-up, and when the name given is missing, empty or holds a slash.
const char* const kDefaultName = "test_OMKKernel_KernelLog_test.log";

// One letter per appender in list order: File, Remote, Console.
std::string kinds(const std::vector<OMKIAppender*>& appenders)
{
    std::string out;
    for (OMKIAppender* a : appenders) {
        // The letters follow the order of the list, so "FR" and "RF" are different results. An
        // appender of another type gives a question mark and makes the comparison fail instead of
        // being passed over.
        if (dynamic_cast<FileAppender*>(a) != nullptr)
            out += 'F';
        else if (dynamic_cast<OMKLogSenderAppender*>(a) != nullptr)
            out += 'R';
        else if (dynamic_cast<kerneltest::ConsoleAppender*>(a) != nullptr)
            out += 'C';
        else
            out += '?';
    }
    return out;
}

// Gives the first file appender of the list, or null when there is none, so callers check it
// before use. Nothing here frees it.
FileAppender* fileAppender(const std::vector<OMKIAppender*>& appenders)
{
    for (OMKIAppender* a : appenders) {
        if (FileAppender* f = dynamic_cast<FileAppender*>(a))
            return f;
    }
    return nullptr;
}

// The working folder and INI file of a fresh kernel log.
void startIn(const TempDir& dir, const std::string& ini)
{
    // Must run before anything in the process uses the log, which is why the callers do it first
    // thing in a forked child.
    writeFile(dir / "config.ini", ini);
    // Abort ends the child by a signal; inChild then gives -1 and the test fails, instead of going
    // on in a wrong folder.
    if (chdir(dir.path.c_str()) != 0)
        std::abort();
    base::qnSetCurrentConfigFile(dir / "config.ini");
}

TEST(KernelLog, StartUpFromTheIniFile)
{
    struct Case {
        const char* ini;
        const char* kinds;
        omklog::Severity level;
        bool console;
    };
    // Without a [Log] section the log goes to file and remote at INFO. MaxLevel=5 stands for DBUG
    // and 2 for ERRR, ToConsole=true adds the console and ToRemote=false takes the remote appender
    // out.
    const Case cases[] = {
        {"[Address]\nDefault=127.0.0.1\n", "FR", omklog::INFO, false},
        {"[Log]\nMaxLevel=5\nToConsole=true\n", "FRC", omklog::DBUG, true},
        {"[Log]\nMaxLevel=2\nToRemote=false\n", "F", omklog::ERRR, false},
    };
    for (const Case& c : cases) {
        TempDir dir("klog_startup");
        // A failure inside the child is not seen by the test framework of the parent, so the body
        // reports by its exit code alone: 0, or 1 from CHILD_CHECK.
        const int rc = inChild([&] {
            startIn(dir, c.ini);
            LoggerRegistry& registry = LoggerRegistry::getInstance();
            const std::vector<OMKIAppender*> appenders = registry.appenders();
            CHILD_CHECK(kinds(appenders) == c.kinds);
            CHILD_CHECK(registry.maxSeverity() == c.level);
            CHILD_CHECK(registry.print2Console() == c.console);
            CHILD_CHECK(omklog::CLogger::isPrint2Console() == c.console);
            for (OMKIAppender* a : appenders) {
                CHILD_CHECK(a->check(c.level));
                // A higher number is more detailed, so an appender takes its own level and must
                // refuse the next one.
                CHILD_CHECK(!a->check(static_cast<omklog::Severity>(c.level + 1)));
            }
            FileAppender* file = fileAppender(appenders);
            CHILD_CHECK(file != nullptr);
            // The slash operator binds before the plus, so this is the folder's logs/ with the
            // default name appended.
            CHILD_CHECK(file->filePath() == dir / "logs/" + kDefaultName);
            // 10 * 1024 * 1024 bytes.
            CHILD_CHECK(file->maxFileSize() == 10485760u);

            OMK_LOG_CAT(static_cast<omklog::Severity>(c.level + 1), "Framework") << "too detailed";
            OMK_LOG_CAT(c.level, "Framework") << "accepted";
            const std::string text = readFile(file->filePath());
            // The newline in front and the empty line behind show that the text stands alone on
            // its line and that the record was closed.
            CHILD_CHECK(text.find("\naccepted\n\n") != std::string::npos);
            CHILD_CHECK(text.find("too detailed") == std::string::npos);
            return 0;
        });
        EXPECT_EQ(rc, 0) << c.ini;
    }
}

TEST(KernelLog, LogSetReplacesTheAppenders)
{
    TempDir dir("klog_set");
    writeFile(dir / "plain", "a file where a folder is asked for");
    // The path leads through a plain file, so making the folder fails even for root, whom
    // permissions would not stop.
    const std::string unmakeable = dir / "plain/logs";
    struct Case {
        const char* what;
        const char* dirname;
        const char* filename;
        bool toConsole, toRemote, toFile;
        uint32_t fileMaxSize;
        const char* kinds;
        std::string dir;  // of the file appender
        std::string name;
        uint64_t size;
    };
    // The rows build on one another. A remote appender already there keeps its place and the new
    // file goes behind it, which gives "RF" and, with the console, "RCF"; after the row "nothing"
    // emptied the list, all three come as "CFR". Sizes below 1048576 are raised to it, while
    // 1048577 stays. A folder that cannot be made falls back to logs, and no folder means the
    // working folder.
    const Case cases[] = {
        {"size 0", "set", "set.log", false, true, true, 0, "RF", dir / "set", "set.log", 1048576},
        {"size below 1 MiB", "set", "set.log", false, true, true, 1048575, "RF", dir / "set", "set.log", 1048576},
        {"size above 1 MiB", "set", "set.log", false, true, true, 1048577, "RF", dir / "set", "set.log", 1048577},
        {"console on", "set", "set.log", true, true, true, 0, "RCF", dir / "set", "set.log", 1048576},
        {"console off", "set", "set.log", false, true, true, 0, "RF", dir / "set", "set.log", 1048576},
        {"console off again", "set", "set.log", false, true, true, 0, "RF", dir / "set", "set.log", 1048576},
        {"name with a slash", "set", "a/b.log", false, true, true, 0, "RF", dir / "set", kDefaultName, 1048576},
        {"empty name", "set", "", false, true, true, 0, "RF", dir / "set", kDefaultName, 1048576},
        {"no name", "set", nullptr, false, true, true, 0, "RF", dir / "set", kDefaultName, 1048576},
        {"folder that cannot be made", unmakeable.c_str(), "f.log", false, true, true, 0, "RF", dir / "logs", "f.log", 1048576},
        {"no folder", nullptr, "f.log", false, true, true, 0, "RF", dir.path, "f.log", 1048576},
        {"no file", nullptr, "f.log", false, true, false, 0, "R", "", "", 0},
        {"nothing", nullptr, "f.log", false, false, false, 0, "", "", "", 0},
        {"all three", "set", "set.log", true, true, true, 0, "CFR", dir / "set", "set.log", 1048576},
    };
    const int rc = inChild([&] {
        startIn(dir, "[Other]\nKey=1\n");
        omkLogSet(nullptr);  // does nothing; the next line starts the log from the INI file
        CHILD_CHECK(kinds(LoggerRegistry::getInstance().appenders()) == "FR");
        for (const Case& c : cases) {
            OMKLogParam param = {};
            param.dirname = c.dirname;
            param.filename = c.filename;
            param.toConsole = c.toConsole;
            param.toRemote = c.toRemote;
            param.toFile = c.toFile;
            // The three limits differ, so a limit given to the wrong appender is noticed below.
            param.consoleMaxSeverity = 3;
            param.remoteMaxSeverity = 2;
            param.fileMaxSeverity = 5;
            param.fileMaxSize = c.fileMaxSize;
            omkLogSet(&param);
            const std::vector<OMKIAppender*> appenders = LoggerRegistry::getInstance().appenders();
            // CHILD_CHECK prints the condition only; this line tells which row it belongs to.
            std::fprintf(stderr, "case: %s\n", c.what);
            CHILD_CHECK(kinds(appenders) == c.kinds);
            CHILD_CHECK(LoggerRegistry::getInstance().print2Console() == c.toConsole);
            for (OMKIAppender* a : appenders) {
                const char kind = kinds({a})[0];
                CHILD_CHECK(a->maxSeverity() == (kind == 'C' ? 3 : kind == 'R' ? 2 : 5));
            }
            FileAppender* file = fileAppender(appenders);
            if (c.toFile) {
                CHILD_CHECK(file != nullptr);
                // A relative folder such as "set" comes back as a full path under the working
                // folder.
                CHILD_CHECK(file->fileDir() == c.dir);
                CHILD_CHECK(file->filePath() == c.dir + "/" + c.name);
                CHILD_CHECK(file->maxFileSize() == c.size);
            }
        }
        return 0;
    });
    EXPECT_EQ(rc, 0);
}

TEST(KernelLog, NamesAreRememberedForTheNextFile)
{
    TempDir dir("klog_names");
    const int rc = inChild([&] {
        startIn(dir, "[Other]\nKey=1\n");
        CHILD_CHECK(!omklog::CLogger::setFileName(""));
        CHILD_CHECK(!omklog::CLogger::setFileName("a/b.log"));
        // The length is given because the literal alone would end at its zero character and be the
        // valid name "a".
        CHILD_CHECK(!omklog::CLogger::setFileName(std::string("a\0b", 3)));
        CHILD_CHECK(omklog::CLogger::setFileName("OMKKernel_Engine.log"));
        // A refused name must leave the one accepted before in place, as the path below shows.
        CHILD_CHECK(!omklog::CLogger::setFileName("x/y"));
        // The false does not mean that the folder was refused: the file made next lies in it.
        CHILD_CHECK(!omklog::CLogger::setDir("named"));
        FileAppender* file = fileAppender(LoggerRegistry::getInstance().appenders());
        CHILD_CHECK(file != nullptr);
        CHILD_CHECK(file->filePath() == dir / "named/OMKKernel_Engine.log");
        // An existing file appender keeps its file.
        CHILD_CHECK(omklog::CLogger::setFileName("later.log"));
        CHILD_CHECK(file->filePath() == dir / "named/OMKKernel_Engine.log");
        return 0;
    });
    EXPECT_EQ(rc, 0);
}

TEST(KernelLog, FileThatCannotBeOpenedIsDroppedOnce)
{
    TempDir dir("klog_dropped");
    const int rc = inChild([&] {
        startIn(dir, "[Log]\nToRemote=true\n");
        const int err = open((dir / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Points the child's standard error at a file, so that the log's own complaints can be
        // read back. A failed CHILD_CHECK goes there too, which is why the parent prints that file
        // at the end.
        CHILD_CHECK(err >= 0 && dup2(err, 2) == 2);
        // A folder where the file should be: it cannot be opened for writing.
        std::filesystem::create_directories(dir / "out/blocked.log");
        OMKLogParam param = {};
        param.dirname = "out";
        param.filename = "blocked.log";
        param.toFile = true;
        param.toRemote = true;
        param.fileMaxSeverity = 4;
        param.remoteMaxSeverity = 4;
        omkLogSet(&param);
        // The set itself does not notice the trouble: the file is opened with the first record, so
        // the appender is still listed here.
        CHILD_CHECK(kinds(LoggerRegistry::getInstance().appenders()) == "RF");
        for (int i = 0; i < 10; ++i)
            omkLog("f.c", 1, "fn", 4, "lost %d", i);
        // The first record that cannot be written takes the file appender out. The later ones go
        // to the remote appender alone, so ten records leave one complaint.
        CHILD_CHECK(kinds(LoggerRegistry::getInstance().appenders()) == "R");
        const std::vector<std::string> reported = {
            "kernel log: no log file in " + dir / "out" + ": cannot open log file (Is a directory)"};
        CHILD_CHECK(readFile(dir / "stderr.txt") == reported[0] + "\n");

        param.filename = "usable.log";
        // A dropped file is not final: the next set makes a new appender, which writes again and
        // adds no further complaint.
        omkLogSet(&param);
        omkLog("f.c", 1, "fn", 4, "kept %d", 1);
        CHILD_CHECK(readFile(dir / "out/usable.log").find("\nkept 1\n\n") != std::string::npos);
        CHILD_CHECK(readFile(dir / "stderr.txt") == reported[0] + "\n");
        return 0;
    });
    EXPECT_EQ(rc, 0) << readFile(dir / "stderr.txt");
}

// Runs the C program in folder cwd, or its staged copy as the unprivileged
// user; its standard error goes to errPath. Gives the exit code or -1.
int runLogProgram(const std::vector<std::string>& args, const std::string& cwd,
                  const omktest::StagedProgram* unprivileged, const std::string& errPath)
{
    std::vector<std::string> argv;
    if (unprivileged != nullptr) {
        argv = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                "/usr/bin/env", "LD_LIBRARY_PATH=" + unprivileged->ldPath(), unprivileged->program()};
    } else {
        argv.push_back(KERNEL_LOG_C_EXE);
    }
    argv.insert(argv.end(), args.begin(), args.end());
    // Pointers into the strings of argv, so argv must not change from here on. execv needs a null
    // pointer as the last one.
    std::vector<char*> raw;
    for (std::string& a : argv)
        raw.push_back(&a[0]);
    raw.push_back(nullptr);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int out = open("/dev/null", O_WRONLY);
        // 126 means that the setting up failed and 127 below that the program could not be
        // started; both differ from the 0 and 2 that the program itself returns.
        if (err < 0 || out < 0 || dup2(err, 2) < 0 || dup2(out, 1) < 0 || chdir(cwd.c_str()) != 0)
            _exit(126);
        // The user's own home: root's cannot even be looked into.
        if (unprivileged != nullptr)
            setenv("HOME", "/nonexistent", 1);
        execv(raw[0], raw.data());
        _exit(127);
    }
    int status = 0;
    // -1 covers a fork that failed, a child that was not reaped in time and one ended by a signal.
    if (pid < 0 || childtest::reapWithin(pid, &status) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Splits at newlines and keeps empty lines inside the text. A newline at the end adds no empty
// last line: "a\nb\n" and "a\nb" both give two lines, and an empty text gives none.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        out.push_back(text.substr(start, end - start));
    if (start < text.size())
        out.push_back(text.substr(start));
    return out;
}

TEST(KernelLog, CProgramLogsThroughTheSharedLibrary)
{
    TempDir dir("klog_cprogram");
    ASSERT_EQ(runLogProgram({dir / "out", "model.log", "1"}, dir.path, nullptr, dir / "stderr.txt"), 0)
        << readFile(dir / "stderr.txt");
    const std::string text = readFile(dir / "out/model.log");
    // The whole file has to match, so it holds the banner and one record and nothing else. Records
    // from omkLog are of category User, and the 42 and main are the values that the program passed
    // in.
    const std::regex expected(
        "\n-{29} \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d -{29}\n\n"
        "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} \\[INFO\\]  \\[\\d+\\] \\[User\\]\n"
        "[^\n]*KernelLogProgram\\.c:42\\(main\\)\nhello 7 x\n\n");
    EXPECT_TRUE(std::regex_match(text, expected)) << text;
    EXPECT_EQ(text.find("hidden"), std::string::npos);
    // Neither the log nor the loading of the shared library may have complained.
    EXPECT_EQ(readFile(dir / "stderr.txt"), "");
}

TEST(KernelLog, UnwritableFolderNeverStopsTheModel)
{
    // Only root may switch to another user, and root itself would not be stopped by the folder's
    // permissions.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run the program as another user";
    struct Case {
        const char* what;
        std::string dirname;  // "-": none
        std::vector<std::string> folders;  // named on standard error, in order
    };
    // The build tree may lie where that user cannot go.
    const omktest::StagedProgram program(KERNEL_LOG_C_EXE, {OMK_SHARED_LIBRARY_SONAME_FILE});
    ASSERT_FALSE(program.program().empty()) << program.error();
    TempDir dir("klog_unwritable");
    // A folder apart from dir, because dir must be found empty after each run.
    TempDir errors("klog_unwritable_err");
    // The other user may enter and list the folder but cannot create anything in it.
    ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);
    // The start-up tries logs and fails, which is the first line in both cases. The set then fails
    // too: in the first case it falls back from sub/logs to logs, named a second time, and in the
    // second, without a folder, it tries the working folder itself.
    const Case cases[] = {
        {"folder under an unwritable one", dir / "sub/logs", {dir / "logs", dir / "logs"}},
        {"default folders unwritable", "-", {dir / "logs", dir.path}},
    };
    for (const Case& c : cases) {
        const std::string errPath = errors / "stderr.txt";
        // The program writes 100 records, and still just the two lines are expected: a file that
        // failed is not tried again for each record. The exit code must stay 0.
        EXPECT_EQ(runLogProgram({c.dirname, "model.log", "100"}, dir.path, &program, errPath), 0) << c.what;
        const std::vector<std::string> got = lines(readFile(errPath));
        // Asserted and not only expected, because the loop uses the same index for both lists.
        ASSERT_EQ(got.size(), c.folders.size()) << c.what << ": " << readFile(errPath);
        for (size_t i = 0; i < got.size(); ++i) {
            // The colon closes the path, so a line about dir/logs cannot pass for one about dir.
            EXPECT_NE(got[i].find("in " + c.folders[i] + ":"), std::string::npos) << c.what << ": " << got[i];
            EXPECT_NE(got[i].find("Permission denied"), std::string::npos) << c.what << ": " << got[i];
        }
        EXPECT_TRUE(std::filesystem::is_empty(dir.path)) << c.what;
    }
}

}  // namespace
