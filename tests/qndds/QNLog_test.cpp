// The DDS logger: header formats, colours, blocks, files and rotation,
// listeners, debug filters and the distributed-log sample.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "QNLog.h"
#include "TestSupport.h"

namespace {

// Captures cannot be nested, so fn must not call this function itself. The text of a check that
// fails inside fn lands in the result and not on the terminal.
std::string capture(const std::function<void()>& fn)
{
    testing::internal::CaptureStdout();
    fn();
    return testing::internal::GetCapturedStdout();
}

// A file that cannot be opened reads as an empty string, so a check that some text is absent also
// passes when the file is missing.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Names come in the order readdir gives them, which is not sorted. Callers that expect several
// files must not rely on positions. A folder that cannot be opened gives an empty list.
std::vector<std::string> listDir(const std::string& dir)
{
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) {
        return names;
    }
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..") {
            names.push_back(n);
        }
    }
    closedir(d);
    return names;
}

// Works depth first, because rmdir only removes an empty folder. The names are collected before
// anything is deleted, so no folder is changed while it is being read.
void removeTree(const std::string& dir)
{
    for (const std::string& n : listDir(dir)) {
        std::string p = dir + "/" + n;
        struct stat st;
        if (stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            removeTree(p);
        } else {
            unlink(p.c_str());
        }
    }
    rmdir(dir.c_str());
}

// compare() shortens the range to what s holds, so an s shorter than p simply gives false.
bool startsWith(const std::string& s, const std::string& p)
{
    return s.compare(0, p.size(), p) == 0;
}

bool endsWith(const std::string& s, const std::string& p)
{
    // The length test must come first: for a shorter s the subtraction would wrap and compare()
    // would throw out_of_range.
    return s.size() >= p.size() && s.compare(s.size() - p.size(), p.size(), p) == 0;
}

// Takes the log lock around the call, as a logging site does. The text goes in as an argument of
// "%s", so a percent sign in it stays literal. Later tests expect the fixed file, function and
// line given here.
void logRecord(DDS_LogType type, const char* text, const char* topic = nullptr, unsigned no = 0,
               const GUID_t* guid = nullptr)
{
    QNLogAquireLock();
    QNLogToConsole(type, guid, topic, no, "/src/dir/file.cpp", "func", 42, "%s", text);
    QNLogReleaseLock();
}

const std::string kEndLine = std::string(67, '*') + "\n";

// Takes the place of the real write through g_distLogWrite. That is a plain function pointer, so
// the state has to be static. The sample list has no lock of its own: tests read it only after
// QNLogDistLogWaitIdle says that the sending thread is done.
struct RecordingWriter {
    struct Sample {
        unsigned level;
        std::string function, topic, content, file;
        int debugNum;
        unsigned line;
        QN_UINT32 entity[4];
        QN_UINT8 version[2];
        unsigned host, app;
        std::string appName;
    };
    static std::vector<Sample>& samples()
    {
        static std::vector<Sample> s;
        return s;
    }
    static bool& logInside()
    {
        static bool b = false;
        return b;
    }
    static DDS_ReturnCode_t write(DataWriterImpl* dw, void* sample, const DDS_InstanceHandle_t* handle)
    {
        // The writer is compared with null and never used as an object, which is why tests can
        // pass the fixture's address for it.
        EXPECT_NE(dw, nullptr);
        EXPECT_EQ(handle->valid, 0);
        auto* m = static_cast<QNLogMessage*>(sample);
        // Every field is copied out, the texts into std::string, so the record does not depend on
        // how long the message lives.
        Sample s{m->level, m->function, m->debug_topic_name, m->content, m->file, m->debug_num, m->line_no,
                 {m->entity_id[0], m->entity_id[1], m->entity_id[2], m->entity_id[3]},
                 {m->version[0], m->version[1]}, m->rtps_host_id, m->rtps_app_id, m->rtps_app_name};
        samples().push_back(s);
        // The inner record is an ERROR, a level that the distributed mask of the test using this
        // flag lets through. Only the logger itself can keep it out, and if it did not, each write
        // would cause the next one.
        if (logInside()) {
            // A record logged by the write itself must not reach the sample.
            QNLogAquireLock();
            QNLogToConsole(QNLOG_ERROR, nullptr, nullptr, 0, __FILE__, __FUNCTION__, __LINE__, "inner");
            QNLogReleaseLock();
        }
        return DDS_RETCODE_OK;
    }
};

class QNLogTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = omktest::makeTempDir("qnlog");
        // The recorder's state is static and outlives a fixture, so samples and the flag left by
        // an earlier test are dropped here.
        RecordingWriter::samples().clear();
        RecordingWriter::logInside() = false;
    }
    void TearDown() override
    {
        // Both globals outlive the fixture, and the writer pointer may be its address, so they are
        // cleared first. The logger is destroyed before its folder is removed. Some tests have
        // already destroyed it, so a repeated QNLogDestroy must do no harm.
        g_distLogDw = nullptr;
        g_distLogWrite = nullptr;
        capture([] { QNLogDestroy(); });
        removeTree(m_dir);
    }
    // Starts the logger on the temp folder; returns what initialisation printed.
    std::string init(QNLogDisplayStyle style = PRACTICAL_STYLE, unsigned consoleMask = 30, unsigned fileMask = 30,
                     QNLogBackupMode mode = QNLOG_BACKUP_NOTUSED, int backupParam = 0, const char* name = "t")
    {
        QNLogParam p;
        // The defaults go in first, so fields that are not set below, such as distMask, have a
        // known value.
        QNLogParamInitial(&p);
        p.consoleMask = consoleMask;
        p.fileMask = fileMask;
        p.style = style;
        p.logFileDir = const_cast<char*>(m_dir.c_str());
        p.logFileName = const_cast<char*>(name);
        p.backupParam.mode = mode;
        p.backupParam.param = backupParam;
        int ret = 0;
        // capture() returns only the printed text, so the result of the call leaves the lambda
        // through ret.
        std::string out = capture([&] { ret = QNLogInitial(&p); });
        EXPECT_EQ(ret, 0);
        return out;
    }
    std::string logPath(const char* name = "t") const { return m_dir + "/" + name + ".ddslog"; }

    std::string m_dir;
};

TEST(QNLogBeforeInit, ErrorPrintsPlainLineAndDebugRecordNothing)
{
    // The rest of the test only holds while no logger exists, so it stops here if an earlier one
    // was left running.
    ASSERT_EQ(g_logInfo, nullptr);
    EXPECT_EQ(capture([] { logRecord(QNLOG_ERROR, "plain 100%s"); }), "plain 100%s\n");
    EXPECT_EQ(capture([] { logRecord(QNLOG_ADMIN_INFO, "dropped"); }), "");
    // Without a logger the filter lets everything through, although the console drops such a
    // record, as the check above shows. The setters report -1, since they have nothing to change.
    EXPECT_TRUE(QNLogVerifyDebugCondition(1, "x", nullptr));
    EXPECT_EQ(QNLogSetListener(nullptr), -1);
    EXPECT_EQ(QNLogDebugMaskEnableRange(1, 2), -1);
}

TEST(QNLogParam, InitialDefaults)
{
    QNLogParam p;
    // A pattern that equals none of the defaults makes any field that QNLogParamInitial leaves
    // untouched show up below.
    memset(&p, 0x5A, sizeof(p));
    QNLogParamInitial(&p);
    EXPECT_EQ(p.consoleMask, 30u);
    EXPECT_EQ(p.fileMask, 30u);
    EXPECT_EQ(p.distMask, 30u);
    EXPECT_EQ(p.style, GRACEFUL_STYLE);
    EXPECT_EQ(p.logFileDir, nullptr);
    EXPECT_EQ(p.logFileName, nullptr);
    EXPECT_EQ(p.backupParam.mode, QNLOG_BACKUP_NOTUSED);
    EXPECT_EQ(p.backupParam.param, 0);
}

TEST(QNLogFileName, BaseNameAfterLastSeparator)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // Both kinds of slash count, and the last of either wins: "a/b\\c" gives "c". A path that ends
    // in a slash gives an empty name, while null stays null.
    const Case cases[] = {{"a/b/c.cpp", "c.cpp"}, {"a\\b\\c.cpp", "c.cpp"}, {"a/b\\c", "c"}, {"c.cpp", "c.cpp"},
                          {"dir/", ""}};
    for (const Case& c : cases) {
        EXPECT_STREQ(QNLogGetFileName(c.in), c.out) << c.in;
    }
    EXPECT_EQ(QNLogGetFileName(nullptr), nullptr);
}

TEST_F(QNLogTest, InitPrintsVersionBannerAndCreatesFile)
{
    std::string out = init(GRACEFUL_STYLE);
    EXPECT_NE(out.find("Current QNDDS version(2.4.4) was compiled at "), std::string::npos) << out;
    // On the console the banner sits between a colour code and a reset. The file, read below,
    // starts directly with the stars.
    EXPECT_TRUE(startsWith(out, "\033[1;32m********************  ")) << out;
    EXPECT_TRUE(endsWith(out, "\n" + kEndLine + "\033[0m")) << out;
    std::string file = readFile(logPath());
    EXPECT_TRUE(startsWith(file, "********************  ")) << file;
    EXPECT_NE(file.find("Current QNDDS version(2.4.4)"), std::string::npos);
}

TEST_F(QNLogTest, HeaderFormatsOfEveryStyle)
{
    init();
    struct Case {
        QNLogDisplayStyle style;
        DDS_LogType type;
        const char* topic;
        unsigned no;
        const char* want;
    };
    // An ADMIN_INFO record with number 5 and a topic is labelled DEBUG, and one with neither is
    // labelled ADMIN_INFO. PRACTICAL_STYLE shows the changed label but not the number or topic.
    // UNKNOWN_STYLE gives the graceful layout, and the unlisted value 3 gives an empty header.
    const Case cases[] = {
        {GRACEFUL_STYLE, QNLOG_ERROR, nullptr, 0,
         "********************  T  ********************\nLOGINFO: LEVEL(ERROR)\nFUNC: f.cpp:fn(LINE: 7)\n"},
        {GRACEFUL_STYLE, QNLOG_ADMIN_INFO, "tp", 5,
         "********************  T  ********************\nLOGINFO: LEVEL(DEBUG) NO(5) TOPIC(tp)\nFUNC: "
         "f.cpp:fn(LINE: 7)\n"},
        {UNKNOWN_STYLE, QNLOG_WARNING, nullptr, 0,
         "********************  T  ********************\nLOGINFO: LEVEL(WARNING)\nFUNC: f.cpp:fn(LINE: 7)\n"},
        {PRACTICAL_STYLE, QNLOG_USER_INFO, nullptr, 0, "[T] [USER_INFO] "},
        {PRACTICAL_STYLE, QNLOG_ADMIN_INFO, "tp", 5, "[T] [DEBUG] "},
        {META_STYLE, QNLOG_ADMIN_INFO, nullptr, 0, "[T] [ADMIN_INFO] [f.cpp:fn:7]\n"},
        {META_STYLE, QNLOG_ADMIN_INFO, "tp", 5, "[T] [DEBUG] [NO:5] [tp] [f.cpp:fn:7]\n"},
        {META_STYLE, LOGTYPE_UNKNOWN, nullptr, 0, "[T] [UNKNOWN] [f.cpp:fn:7]\n"},
        {DEBUG_STYLE, QNLOG_ERROR, nullptr, 0, "[T] [ERROR] "},
        {DEBUG_STYLE, QNLOG_ADMIN_INFO, nullptr, 5, "[T] [NO:5] "},
        {(QNLogDisplayStyle)3, QNLOG_ERROR, nullptr, 0, ""},
    };
    for (const Case& c : cases) {
        QNLogSetDisplayStyle(c.style);
        char buf[1024];
        unsigned n = QNLogMetaInfoToString(buf, sizeof(buf), c.type, "T", "f.cpp", "fn", 7, c.topic, c.no);
        // Building the string from the returned length checks length and text together; the strlen
        // below then checks that the terminator sits right behind them.
        EXPECT_EQ(std::string(buf, n), c.want) << c.style << " " << c.type;
        EXPECT_EQ(strlen(buf), n);
    }
    char buf[80];
    // The loop has left style 3 in force, yet without a file and function name the star line still
    // comes out: 20 stars, 2 spaces, "T", 2 spaces, 20 stars and a newline make 46.
    EXPECT_EQ(QNLogMetaInfoToString(buf, sizeof(buf), QNLOG_ERROR, "T", nullptr, nullptr, 0, nullptr, 0), 46u);
    EXPECT_STREQ(buf, "********************  T  ********************\n");
    EXPECT_EQ(QNLogMetaInfoToString(nullptr, 10, QNLOG_ERROR, "T", "f", "g", 1, nullptr, 0), (unsigned)-1);
    // Style 3 is still set, so with a file name the header is empty, as in the last row of the
    // table.
    EXPECT_EQ(QNLogMetaInfoToString(buf, 8, QNLOG_ERROR, "T", "f", "g", 1, nullptr, 0), 0u);
    QNLogSetDisplayStyle(PRACTICAL_STYLE);
    // Eight bytes hold seven characters and the terminator, so the header is cut to "[T] [ER". The
    // result is the length stored, not the length that would have been needed.
    EXPECT_EQ(QNLogMetaInfoToString(buf, 8, QNLOG_ERROR, "T", "f", "g", 1, nullptr, 0), 7u);
    EXPECT_STREQ(buf, "[T] [ER");
}

TEST_F(QNLogTest, ConsoleColourByLevel)
{
    // LOGTYPE_UNKNOWN is added to the console mask because the last case logs at that level.
    init(PRACTICAL_STYLE, 30 | LOGTYPE_UNKNOWN, 0);
    struct Case {
        DDS_LogType type;
        const char* prefix;
        const char* level;
    };
    // USER_INFO uses the reset code as its colour. An unknown level gets no code in front, so its
    // output starts with the time's bracket, but the reset still follows it.
    const Case cases[] = {{QNLOG_ERROR, "\033[1;31m", "[ERROR] "},
                          {QNLOG_ADMIN_INFO, "\033[1;32m", "[ADMIN_INFO] "},
                          {QNLOG_USER_INFO, "\033[0m", "[USER_INFO] "},
                          {QNLOG_WARNING, "\033[1;33m", "[WARNING] "},
                          {LOGTYPE_UNKNOWN, "[", "[UNKNOWN] "}};
    for (const Case& c : cases) {
        std::string out = capture([&] { logRecord(c.type, "msg"); });
        EXPECT_TRUE(startsWith(out, c.prefix)) << out;
        EXPECT_TRUE(endsWith(out, std::string(c.level) + "msg\n\033[0m")) << out;
    }
}

TEST_F(QNLogTest, GracefulRecordGoesToConsoleAndFile)
{
    init(GRACEFUL_STYLE);
    // The file already holds the banner, so its content is kept to cut out just what the record
    // adds.
    std::string before = readFile(logPath());
    std::string out = capture([] { logRecord(QNLOG_WARNING, "hello"); });
    // Starts behind the time, which changes from run to run. Console and file share this text;
    // only the console adds the colour codes around it.
    std::string body = "  ********************\nLOGINFO: LEVEL(WARNING)\nFUNC: file.cpp:func(LINE: 42)\nhello\n" + kEndLine;
    EXPECT_TRUE(startsWith(out, "\033[1;33m********************  ")) << out;
    EXPECT_TRUE(endsWith(out, body + "\033[0m")) << out;
    std::string added = readFile(logPath()).substr(before.size());
    EXPECT_TRUE(startsWith(added, "********************  ")) << added;
    EXPECT_TRUE(endsWith(added, body)) << added;
}

TEST_F(QNLogTest, MasksChooseConsoleAndFile)
{
    init(PRACTICAL_STYLE, QNLOG_ERROR, QNLOG_WARNING);
    // The size with only the banner in it. The ERROR record must leave it unchanged, since the
    // file takes only warnings here.
    size_t base = readFile(logPath()).size();
    EXPECT_NE(capture([] { logRecord(QNLOG_ERROR, "e"); }), "");
    EXPECT_EQ(readFile(logPath()).size(), base);
    EXPECT_EQ(capture([] { logRecord(QNLOG_WARNING, "w"); }), "");
    EXPECT_TRUE(endsWith(readFile(logPath()), "[WARNING] w\n"));
    QNLogSetMask(0, 0, 0);
    EXPECT_EQ(capture([] { logRecord(QNLOG_ERROR, "e"); }), "");
}

TEST_F(QNLogTest, DebugStyleDebugRecordPrintsOnlyHeader)
{
    init(DEBUG_STYLE, 30, 0);
    // In DEBUG_STYLE a debug record is reduced to its time and number, and its text is dropped.
    std::string out = capture([] { logRecord(QNLOG_ADMIN_INFO, "hidden", nullptr, 5); });
    EXPECT_TRUE(startsWith(out, "\033[1;32m[")) << out;
    EXPECT_TRUE(endsWith(out, "] [NO:5] \n\033[0m")) << out;
    EXPECT_EQ(out.find("hidden"), std::string::npos);
}

TEST_F(QNLogTest, LongContentIsCutToRecordLimit)
{
    init(GRACEFUL_STYLE, 0, 30);
    size_t base = readFile(logPath()).size();
    std::string big(40000, 'x');
    logRecord(QNLOG_ERROR, big.c_str());
    std::string added = readFile(logPath()).substr(base);
    // The limit covers the whole record with header and end line. It is the content that gives
    // way: of the 40000 characters just enough remain for the end line still to fit whole.
    EXPECT_EQ(added.size(), 16384u);
    EXPECT_TRUE(endsWith(added, "x\n" + kEndLine));
}

TEST_F(QNLogTest, NestedBlockPrintsOneHeader)
{
    init(PRACTICAL_STYLE, 30, 0);
    std::string out = capture([] {
        // The outer block prints the only header. It is labelled DEBUG because it has a number and
        // a topic.
        QNLogBeginLogWNo(QNLOG_ADMIN_INFO, "a/b.cpp", "fn", 3, true, "topic", 9);
        QNLogToConsole(QNLOG_ERROR, nullptr, nullptr, 0, "x.cpp", "g", 1, "one");
        // A block inside a block prints no header, and its end does not close the outer one:
        // "three" still belongs to the outer block.
        QNLogBeginLog(QNLOG_ERROR, "c.cpp", "h", 4, false);
        QNLogToConsole(QNLOG_ERROR, nullptr, nullptr, 0, "x.cpp", "g", 1, "two");
        QNLogEndLog();
        QNLogToConsole(QNLOG_ERROR, nullptr, nullptr, 0, "x.cpp", "g", 1, "three");
        QNLogEndLog();
    });
    const std::string g = "\033[1;32m", r = "\033[0m";
    size_t tail = out.find("] [DEBUG] ");
    ASSERT_NE(tail, std::string::npos) << out;
    // The ERROR records come out in the block's green, not in red, and the inner block's level
    // changes nothing. Each piece has its own colour and reset, and the one newline comes from the
    // outer end.
    EXPECT_EQ(out.substr(tail), "] [DEBUG] " + r + g + "one" + r + g + "two" + r + g + "three" + r + g + "\n" + r);
    EXPECT_EQ(out.find("[DEBUG]", tail + 10), std::string::npos);
    EXPECT_FALSE(g_logInfo->m_isContigousLogging);
    // The lock is free again: another thread can log at once.
    std::thread t([] { logRecord(QNLOG_ERROR, "after"); });
    // If the block's ends had not given back every take of the lock, this join would hang instead
    // of reporting a failure.
    t.join();
}

TEST_F(QNLogTest, BlocksOfManyThreadsStayWhole)
{
    init(PRACTICAL_STYLE, 0, 30);
    const int threads = 8, rounds = 50;
    std::vector<std::thread> pool;
    for (int i = 0; i < threads; ++i) {
        pool.emplace_back([i] {
            std::string a = "<" + std::to_string(i) + "a>", b = "<" + std::to_string(i) + "b>";
            for (int r = 0; r < rounds; ++r) {
                // Everything up to QNLogEndLog must reach the file as one line, whatever the other
                // seven threads log meanwhile.
                QNLogBeginLogWNo(QNLOG_ADMIN_INFO, "f.cpp", "fn", 1, false, "tp", 1);
                QNLogToConsole(QNLOG_ERROR, nullptr, nullptr, 0, "f.cpp", "fn", 1, "%s", a.c_str());
                // Takes the log lock again inside the block, so the lock must let its holder in a
                // second time.
                logRecord(QNLOG_USER_INFO, b.c_str());
                QNLogEndLog();
            }
        });
    }
    for (auto& t : pool) {
        t.join();
    }
    std::istringstream in(readFile(logPath()));
    std::string line;
    int blocks = 0;
    while (std::getline(in, line)) {
        size_t p = line.find("] [DEBUG] ");
        // Lines without the block header, such as the banner, are not counted.
        if (p == std::string::npos) {
            continue;
        }
        std::string rest = line.substr(p + 10);
        // A whole line ends in, for example, "<3a><3b>": eight characters with the thread's digit
        // at 1 and 5. Two different digits would mean mixed blocks. The fixed positions need
        // one-digit thread numbers, so the test cannot go beyond ten threads.
        ASSERT_EQ(rest.size(), 8u) << line;
        EXPECT_EQ(rest[1], rest[5]) << line;
        EXPECT_EQ(rest.substr(2, 2), "a>");
        ++blocks;
    }
    // 8 threads with 50 rounds each must give 400 lines, so a lost block is noticed as well as a
    // torn one.
    EXPECT_EQ(blocks, threads * rounds);
}

// A listener that notes what it was told and gives the answers the test chose. The callbacks are
// lambdas without captures, so they find their probe through log_callback_param. That holds the
// probe's own address, so a probe must not be copied or moved once it is built.
struct ListenerProbe {
    int answer = 0;
    int calls = 0;
    int initAnswer = 0;
    int finalAnswer = 0;
    int finals = 0;
    std::string content, file, topic, time;
    unsigned no = 0;
    DDS_LogType type = LOGTYPE_UNKNOWN;
    QNLogCallback cb{};

    ListenerProbe()
    {
        cb.initialize_callback = [](void* p) { return static_cast<ListenerProbe*>(p)->initAnswer; };
        cb.log_output_callback = [](DDS_LogType type, const char* topicName, unsigned debugNo, const char* time,
                                    const char* file, const char*, unsigned, const char* content, void* p) {
            auto* self = static_cast<ListenerProbe*>(p);
            ++self->calls;
            self->type = type;
            // The topic may be null, and building a std::string from null is not allowed.
            self->topic = topicName != nullptr ? topicName : "";
            self->no = debugNo;
            self->time = time;
            self->file = file;
            self->content = content;
            return self->answer;
        };
        cb.finalize_callback = [](void* p) {
            auto* self = static_cast<ListenerProbe*>(p);
            ++self->finals;
            return self->finalAnswer;
        };
        cb.log_callback_param = this;
    }
};

TEST_F(QNLogTest, ListenerAnswersDecideOutput)
{
    struct Case {
        std::vector<int> answers;
        bool shown;
    };
    // The first answer other than 0 decides, and -1 hides the record: {1, -1} is shown because 1
    // comes first, while {0, -1} is hidden because 0 leaves the choice to the next listener.
    const Case cases[] = {{{-1}, false}, {{0}, true}, {{1, -1}, true}, {{0, -1}, false}, {{2}, true}};
    for (const Case& c : cases) {
        init(PRACTICAL_STYLE, 30, 30);
        g_distLogDw = reinterpret_cast<DataWriterImpl*>(this);
        g_distLogWrite = RecordingWriter::write;
        ASSERT_EQ(QNLogStartDistLogThread(), 0);
        QNLogEnableDistLog(30, 1, 2);
        // Made at its full size at once: growing the vector would move the probes and leave their
        // callbacks pointing at the old places.
        std::vector<ListenerProbe> probes(c.answers.size());
        for (size_t i = 0; i < probes.size(); ++i) {
            probes[i].answer = c.answers[i];
            ASSERT_EQ(QNLogSetListener(&probes[i].cb), (int)i);
        }
        size_t fileBefore = readFile(logPath()).size();
        RecordingWriter::samples().clear();
        std::string out = capture([] { logRecord(QNLOG_ERROR, "msg 50%", "tp", 3); });
        // Publishing happens on another thread, so the samples may only be counted once its queue
        // has been worked off.
        ASSERT_TRUE(QNLogDistLogWaitIdle(5000));
        EXPECT_EQ(!out.empty(), c.shown) << out;
        EXPECT_EQ(readFile(logPath()).size() > fileBefore, c.shown);
        EXPECT_EQ(RecordingWriter::samples().size(), c.shown ? 1u : 0u);
        for (auto& p : probes) {
            // Each listener is called once even when an earlier answer has already settled the
            // matter. It gets the full path, unlike the sample, which carries the base name.
            EXPECT_EQ(p.calls, 1);
            EXPECT_EQ(p.content, "msg 50%\n");
            EXPECT_EQ(p.file, "/src/dir/file.cpp");
            EXPECT_EQ(p.topic, "tp");
            EXPECT_EQ(p.no, 3u);
            EXPECT_EQ(p.type, QNLOG_ERROR);
        }
        // Ends the round's logger, so that the next init starts without listeners. Each probe must
        // be told exactly once.
        capture([] { QNLogDestroy(); });
        for (auto& p : probes) {
            EXPECT_EQ(p.finals, 1);
        }
    }
}

TEST_F(QNLogTest, ListenersSeeRecordsThatNoMaskShows)
{
    init(PRACTICAL_STYLE, 0, 0);
    // init() closed only the console and the file; this also closes the distributed log, which the
    // defaults leave open.
    QNLogSetMask(0, 0, 0);
    ListenerProbe p;
    ASSERT_EQ(QNLogSetListener(&p.cb), 0);
    EXPECT_EQ(capture([] { logRecord(QNLOG_ADMIN_INFO, "quiet"); }), "");
    EXPECT_EQ(p.calls, 1);
    EXPECT_EQ(p.content, "quiet\n");
    // "YYYY-MM-DD hh:mm:ss:mmm" has 10 + 1 + 12 = 23 characters.
    EXPECT_EQ(p.time.size(), 23u) << p.time;
    capture([] { QNLogDestroy(); });
}

TEST_F(QNLogTest, ListenerRegistrationAndRemoval)
{
    init();
    ListenerProbe refused;
    refused.initAnswer = -1;
    EXPECT_EQ(QNLogSetListener(&refused.cb), -1);
    // All members are null here. A listener without an output callback is refused, while the other
    // two callbacks may be missing, as ListenerMayLogItself shows.
    QNLogCallback noOutput{};
    EXPECT_EQ(QNLogSetListener(&noOutput), -1);
    EXPECT_EQ(QNLogSetListener(nullptr), -1);

    // One more than the 256 places there are, so that the last probe is refused until another has
    // gone.
    std::vector<ListenerProbe> probes(257);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(QNLogSetListener(&probes[i].cb), i);
    }
    EXPECT_EQ(QNLogSetListener(&probes[256].cb), -1);
    EXPECT_EQ(QNLogRemoveListener(&probes[256].cb), -1);
    probes[10].finalAnswer = 7;
    // A removal passes on what the finalize callback answered, here 7. The second try finds
    // nothing and gives -1.
    EXPECT_EQ(QNLogRemoveListener(&probes[10].cb), 7);
    EXPECT_EQ(QNLogRemoveListener(&probes[10].cb), -1);
    EXPECT_EQ(g_logInfo->m_listenerCount, 255);
    // The listeners behind the gap move down by one and keep their order, which matters because
    // the first answer other than 0 wins. The freed place is therefore the last one, 255.
    EXPECT_EQ(g_logInfo->m_listeners[10], &probes[11].cb);
    EXPECT_EQ(g_logInfo->m_listeners[254], &probes[255].cb);
    EXPECT_EQ(QNLogSetListener(&probes[256].cb), 255);
    probes[0].answer = 0;
    probes[1].answer = 4;
    probes[2].answer = -1;
    // Probe 0 leaves the choice open and probe 1 says 4, so the -1 of probe 2 has no effect.
    EXPECT_EQ(QNLogCallListeners(QNLOG_ERROR, nullptr, 0, "t", "f", "g", 1, "c"), 4);
    capture([] { QNLogDestroy(); });
    EXPECT_EQ(probes[0].finals, 1);
    // Still one: its removal already finalized it, and the destroy must not do so again.
    EXPECT_EQ(probes[10].finals, 1);
}

TEST_F(QNLogTest, ListenerMayLogItself)
{
    init(PRACTICAL_STYLE, 30, 0);
    struct Self {
        static int out(DDS_LogType, const char*, unsigned, const char*, const char*, const char*, unsigned,
                       const char* content, void* p)
        {
            ++*static_cast<int*>(p);
            // A record logged from inside a callback must not be handed to listeners again, or
            // this would never end. It also takes the log lock while the outer record is still
            // being handled.
            logRecord(QNLOG_WARNING, "from listener");
            // Checked after the inner record on purpose: logging it must not overwrite the text of
            // the outer one.
            EXPECT_STREQ(content, "outer\n");
            return 0;
        }
    };
    int calls = 0;
    QNLogCallback a{nullptr, Self::out, nullptr, &calls};
    QNLogCallback b{nullptr, Self::out, nullptr, &calls};
    ASSERT_EQ(QNLogSetListener(&a), 0);
    ASSERT_EQ(QNLogSetListener(&b), 1);
    std::string out = capture([] { logRecord(QNLOG_ERROR, "outer"); });
    // One call for each listener, all from the outer record. The inner records reach only the
    // console.
    EXPECT_EQ(calls, 2);
    EXPECT_NE(out.find("[WARNING] from listener\n"), std::string::npos) << out;
    EXPECT_NE(out.find("[ERROR] outer\n"), std::string::npos) << out;
    capture([] { QNLogDestroy(); });
}

TEST_F(QNLogTest, DefaultFilterPassesOnlyNumber7000WithoutTopicOrGuid)
{
    init();
    GUID_t guid;
    memset(&guid, 0x11, sizeof(guid));
    struct Case {
        unsigned no;
        const char* topic;
        const GUID_t* guid;
        bool pass;
    };
    // A topic or a GUID closes even number 7000 as long as neither is enabled. 70000 lies above
    // the highest number the filter can hold, 65535.
    const Case cases[] = {{7000, nullptr, nullptr, true}, {7000, "tp", nullptr, false}, {7000, nullptr, &guid, false},
                          {6999, nullptr, nullptr, false}, {7001, nullptr, nullptr, false},
                          {70000, nullptr, nullptr, false}, {0, nullptr, nullptr, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(QNLogVerifyDebugCondition(c.no, c.topic, c.guid), c.pass) << c.no;
    }
    EXPECT_TRUE(QNLogDebugMask(7000));
    EXPECT_FALSE(QNLogDebugMask(70000));
    // Debug records have the level ADMIN_INFO. If no mask takes that level, the filter is closed
    // whatever the number; the distributed mask alone is enough to open it again.
    QNLogSetMask(QNLOG_ERROR, QNLOG_ERROR, QNLOG_ERROR);
    EXPECT_FALSE(QNLogVerifyDebugCondition(7000, nullptr, nullptr));
    QNLogSetMask(0, 0, QNLOG_ADMIN_INFO);
    EXPECT_TRUE(QNLogVerifyDebugCondition(7000, nullptr, nullptr));
}

TEST_F(QNLogTest, DebugNumberRanges)
{
    init();
    // A reversed range is refused as a whole: neither 3 nor 4 may be switched on.
    EXPECT_EQ(QNLogDebugMaskEnableRange(5, 3), -1);
    EXPECT_FALSE(QNLogDebugMask(3));
    EXPECT_FALSE(QNLogDebugMask(4));
    // Both ends belong to the range. It runs across 32 and 64, where bits kept in words would pass
    // from one word to the next.
    EXPECT_EQ(QNLogDebugMaskEnableRange(30, 70), 0);
    EXPECT_FALSE(QNLogDebugMask(29));
    EXPECT_TRUE(QNLogDebugMask(30));
    EXPECT_TRUE(QNLogDebugMask(64));
    EXPECT_TRUE(QNLogDebugMask(70));
    EXPECT_FALSE(QNLogDebugMask(71));
    EXPECT_EQ(QNLogDebugMaskDisableRange(40, 50), 0);
    EXPECT_TRUE(QNLogDebugMask(39));
    EXPECT_FALSE(QNLogDebugMask(45));
    EXPECT_TRUE(QNLogDebugMask(51));
    // The end is cut to 65535. Counting up to it uncut would not stop, since no unsigned value is
    // greater than 0xFFFFFFFF.
    EXPECT_EQ(QNLogDebugMaskEnableRange(65530, 0xFFFFFFFFu), 0);
    EXPECT_TRUE(QNLogDebugMask(65535));
    EXPECT_FALSE(QNLogDebugMask(65536));
    // Also clears 7000, which is on by default, so nothing is left on from the start.
    EXPECT_EQ(QNLogDebugMaskDisableRange(0, 0xFFFFFFFFu), 0);
    EXPECT_FALSE(QNLogDebugMask(7000));
}

TEST_F(QNLogTest, TopicFilterKeepsOneCopyAndAnyTopicPassesAll)
{
    init();
    EXPECT_EQ(QNLogDebugMaskEnableTopicName(nullptr), -1);
    // This call returns a plain char, which is unsigned on some platforms. The cast makes the
    // comparison hold on both kinds.
    EXPECT_EQ(QNLogDebugMaskDisableTopicName(nullptr), (char)-1);
    std::string name = "tp";
    EXPECT_EQ(QNLogDebugMaskEnableTopicName(name.c_str()), 0);
    EXPECT_EQ(QNLogDebugMaskEnableTopicName("tp"), 0);
    EXPECT_EQ(g_logInfo->m_filterInfo->m_enabledTopicNames.size(), 1u);
    // Compares addresses: the filter keeps its own copy, so the caller's string may change or go
    // away. The second enable, with equal text at another address, added no entry.
    EXPECT_NE(*g_logInfo->m_filterInfo->m_enabledTopicNames.begin(), name.c_str());
    EXPECT_TRUE(QNLogVerifyDebugCondition(7000, "tp", nullptr));
    EXPECT_FALSE(QNLogVerifyDebugCondition(7000, "other", nullptr));
    // This name is a wildcard for any topic. Taking it out again leaves the names that were
    // enabled singly.
    EXPECT_EQ(QNLogDebugMaskEnableTopicName("QNDDS_ANY_LOG_TOPIC_NAME___"), 0);
    EXPECT_TRUE(QNLogVerifyDebugCondition(7000, "other", nullptr));
    EXPECT_EQ(QNLogDebugMaskDisableTopicName("QNDDS_ANY_LOG_TOPIC_NAME___"), 0);
    EXPECT_FALSE(QNLogVerifyDebugCondition(7000, "other", nullptr));
    EXPECT_EQ(QNLogDebugMaskDisableTopicName("tp"), 0);
    // Disabling a name that is not there counts as success; only null is an error.
    EXPECT_EQ(QNLogDebugMaskDisableTopicName("absent"), 0);
    EXPECT_TRUE(g_logInfo->m_filterInfo->m_enabledTopicNames.empty());
    EXPECT_FALSE(QNLogVerifyDebugCondition(7000, "tp", nullptr));
}

TEST_F(QNLogTest, EntityFilterAndNilHandle)
{
    init();
    GUID_t a, b;
    memset(&a, 0x11, sizeof(a));
    memset(&b, 0x22, sizeof(b));
    DDS_InstanceHandle_t ha;
    // The filter is set by instance handle but asked by GUID, so the handle is made from the same
    // GUID.
    GUIDToDDS_InstanceHandle(&a, &ha);
    // No entity can pass yet: the hot paths' records that name one are not worked out.
    EXPECT_FALSE(QNLogEntityDebugWanted());
    EXPECT_EQ(QNLogDebugMaskEnableEntityId(nullptr), -1);
    EXPECT_EQ(QNLogDebugMaskEnableEntityId(&ha), 0);
    EXPECT_TRUE(QNLogEntityDebugWanted());
    EXPECT_TRUE(QNLogVerifyDebugCondition(7000, nullptr, &a));
    EXPECT_FALSE(QNLogVerifyDebugCondition(7000, nullptr, &b));
    // A record that names both a topic and an entity needs both enabled; the entity alone does not
    // carry it.
    EXPECT_FALSE(QNLogVerifyDebugCondition(7000, "tp", &a));
    // The nil handle stands for any entity. Disabling it later must leave the entry for a in
    // place.
    EXPECT_EQ(QNLogDebugMaskEnableEntityId(&DDS_HANDLE_NIL_NATIVE), 0);
    EXPECT_TRUE(QNLogVerifyDebugCondition(7000, nullptr, &b));
    EXPECT_EQ(QNLogDebugMaskDisableEntityId(&DDS_HANDLE_NIL_NATIVE), 0);
    EXPECT_FALSE(QNLogVerifyDebugCondition(7000, nullptr, &b));
    EXPECT_TRUE(QNLogVerifyDebugCondition(7000, nullptr, &a));
    EXPECT_TRUE(QNLogEntityDebugWanted());
    EXPECT_EQ(QNLogDebugMaskDisableEntityId(&ha), 0);
    EXPECT_FALSE(QNLogVerifyDebugCondition(7000, nullptr, &a));
    EXPECT_FALSE(QNLogEntityDebugWanted());
    // Any entity opens it alone; no sink of debug records closes it whatever the filter.
    EXPECT_EQ(QNLogDebugMaskEnableEntityId(&DDS_HANDLE_NIL_NATIVE), 0);
    EXPECT_TRUE(QNLogEntityDebugWanted());
    QNLogSetMask(QNLOG_ERROR, QNLOG_ERROR, QNLOG_ERROR);
    EXPECT_FALSE(QNLogEntityDebugWanted());
}

TEST_F(QNLogTest, BackupModeExistingFileIsMovedAside)
{
    {
        // The block closes the stream, so the old content is on disk before the logger looks at
        // the file.
        std::ofstream old(logPath());
        old << "old content";
    }
    std::string out = init(PRACTICAL_STYLE, 30, 30, QNLOG_BACKUP_EXIST_FILE);
    EXPECT_NE(out.find(logPath() + " file exist backup to " + m_dir + "/t-"), std::string::npos) << out;
    std::vector<std::string> names = listDir(m_dir);
    ASSERT_EQ(names.size(), 2u);
    // listDir gives no fixed order, so the backup is whichever name is not the current log.
    std::string backup = names[0] == "t.ddslog" ? names[1] : names[0];
    // "t-" + "YYYY-MM-DD-hh-mm-ss-mmm" + ".ddslog"
    EXPECT_TRUE(startsWith(backup, "t-")) << backup;
    EXPECT_TRUE(endsWith(backup, ".ddslog")) << backup;
    EXPECT_EQ(backup.size(), 2u + 23u + 7u) << backup;
    EXPECT_EQ(readFile(m_dir + "/" + backup), "old content");
    EXPECT_EQ(readFile(logPath()).find("old content"), std::string::npos);
}

TEST_F(QNLogTest, FixedFileIsTruncatedWhenOpened)
{
    {
        std::ofstream old(logPath());
        old << "old content";
    }
    init();
    EXPECT_EQ(listDir(m_dir).size(), 1u);
    // Without a backup mode the old content is lost, and no second file appears.
    EXPECT_EQ(readFile(logPath()).find("old content"), std::string::npos);
}

// Rotated names carry the millisecond; wait for the next one so names differ.
void waitNextMillisecond()
{
    char a[64], b[64];
    QNGetNowTimeString2(a);
    // A failed ASSERT leaves only this helper. The test that called it goes on and fails at its
    // own checks.
    ASSERT_TRUE(omktest::waitUntil([&] {
        QNGetNowTimeString2(b);
        return strcmp(a, b) != 0;
    }));
}

TEST_F(QNLogTest, SizeLimitOpensNewTimeStampedFile)
{
    init(PRACTICAL_STYLE, 0, 30, QNLOG_BACKUP_FILE_SIZE, 1);
    std::vector<std::string> names = listDir(m_dir);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(startsWith(names[0], "t_")) << names[0];
    // In this mode even the first file carries the time: "t_", 23 characters of time and ".ddslog"
    // make 32.
    EXPECT_EQ(names[0].size(), 2u + 23u + 7u) << names[0];
    std::string big(1100, 'y');
    // The 1100 characters take the file past its limit, but the size is acted on only at the next
    // write, so there is still one file.
    logRecord(QNLOG_ERROR, big.c_str());
    EXPECT_EQ(listDir(m_dir).size(), 1u);
    waitNextMillisecond();
    logRecord(QNLOG_ERROR, "next");
    names = listDir(m_dir);
    ASSERT_EQ(names.size(), 2u);
    std::string current = QNLogGetFileName(g_logInfo->m_logFileName);
    EXPECT_TRUE(endsWith(readFile(m_dir + "/" + current), "[ERROR] next\n"));
    // The exact size shows that a rotated file starts with the record itself and has no banner.
    // The zeros only stand in for a time of the same length.
    EXPECT_EQ(readFile(m_dir + "/" + current).size(), strlen("[0000-00-00 00:00:00:000] [ERROR] next\n"));
}

TEST_F(QNLogTest, TimeIntervalRotatesAtNextWrite)
{
    EXPECT_FALSE(QNLogCheckBackupCondition());
    init(PRACTICAL_STYLE, 0, 30, QNLOG_BACKUP_TIME_INTERVAL, 0);
    // An interval of 0 is due at once. The check only sets the flag, and while the flag is set it
    // does not report the same rotation again.
    EXPECT_TRUE(QNLogCheckBackupCondition());
    EXPECT_TRUE(g_logInfo->m_logFileBackupFlag);
    EXPECT_FALSE(QNLogCheckBackupCondition());
    waitNextMillisecond();
    // The write does the pending rotation first and clears the flag, so this record opens the new
    // file.
    logRecord(QNLOG_ERROR, "rotated");
    EXPECT_FALSE(g_logInfo->m_logFileBackupFlag);
    EXPECT_EQ(listDir(m_dir).size(), 2u);
    EXPECT_TRUE(endsWith(readFile(g_logInfo->m_logFileName), "[ERROR] rotated\n"));
}

TEST_F(QNLogTest, ReconfigureKeepsOrReplacesFile)
{
    init();
    QNLogParam p;
    QNLogParamInitial(&p);
    p.consoleMask = 0;
    p.style = META_STYLE;
    p.logFileDir = const_cast<char*>(m_dir.c_str());
    p.logFileName = const_cast<char*>("t");
    // The same folder and name keep the open file, so nothing is printed. The masks are taken over
    // from the new parameters, but the style stays as it was.
    EXPECT_EQ(capture([&] { EXPECT_EQ(QNLogInitial(&p), 0); }), "");
    EXPECT_EQ(g_logInfo->m_logParam.style, PRACTICAL_STYLE);
    EXPECT_EQ(g_logInfo->m_logParam.consoleMask, 0u);
    p.logFileName = const_cast<char*>("u");
    std::string out = capture([&] { EXPECT_EQ(QNLogInitial(&p), 0); });
    // A new name opens a new file and says so even though the console mask is 0.
    EXPECT_EQ(out, "QNLogInitial(): log will be write into file: " + logPath("u") + ".\n");
    logRecord(QNLOG_ERROR, "to u");
    EXPECT_TRUE(endsWith(readFile(logPath("u")), "[ERROR] to u\n"));
}

TEST_F(QNLogTest, UnusableFolderFallsBackToWorkingFolder)
{
    std::string cwd = m_dir + "/cwd";
    ASSERT_EQ(mkdir(cwd.c_str(), 0700), 0);
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof(old)), nullptr);
    // The working folder belongs to the whole process, so it is set back before any of the results
    // are checked.
    ASSERT_EQ(chdir(cwd.c_str()), 0);
    QNLogParam p;
    QNLogParamInitial(&p);
    p.logFileDir = const_cast<char*>("/nonexistent-dir/x");
    p.logFileName = const_cast<char*>("t");
    int ret = 0;
    std::string out = capture([&] { ret = QNLogInitial(&p); });
    EXPECT_EQ(chdir(old), 0);
    // The fallback counts as success: both failures are printed, and the log is opened under the
    // same name in the working folder.
    EXPECT_EQ(ret, 0);
    EXPECT_NE(out.find("fopen /nonexistent-dir/x/t.ddslog file failed("), std::string::npos) << out;
    EXPECT_NE(out.find("QNLogInitial(): create /nonexistent-dir/x/t.ddslog file failed.\n"), std::string::npos);
    EXPECT_EQ(listDir(cwd), std::vector<std::string>{"t.ddslog"});
}

TEST_F(QNLogTest, PercentInFolderAndNameIsNotAFormat)
{
    // If the path were used as a format, %s would read an argument that does not exist and %n
    // would write through one.
    std::string dir = m_dir + "/a%sb%n";
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    QNLogParam p;
    QNLogParamInitial(&p);
    p.logFileDir = const_cast<char*>(dir.c_str());
    p.logFileName = const_cast<char*>("n%d%s");
    int ret = 0;
    capture([&] { ret = QNLogInitial(&p); });
    EXPECT_EQ(ret, 0);
    EXPECT_EQ(listDir(dir), std::vector<std::string>{"n%d%s.ddslog"});
}

TEST_F(QNLogTest, DistributedSampleOfARecord)
{
    init(PRACTICAL_STYLE, 0, 0);
    g_distLogDw = reinterpret_cast<DataWriterImpl*>(this);
    g_distLogWrite = RecordingWriter::write;
    ASSERT_EQ(QNLogStartDistLogThread(), 0);
    QNLogEnableDistLog(QNLOG_ERROR | QNLOG_ADMIN_INFO, 0x11, 0x22);
    RecordingWriter::logInside() = true;
    GUID_t guid;
    // The four words go into the GUID as raw memory and must come out of entity_id unchanged and
    // in the same order.
    QN_UINT32 words[4] = {1, 2, 3, 4};
    memcpy(&guid, words, sizeof(guid));
    std::string topic(300, 't');
    logRecord(QNLOG_ERROR, "dist", topic.c_str(), 12, &guid);
    // WARNING is not in the distributed mask, so the single sample below excludes both this record
    // and the one logged by the write itself.
    logRecord(QNLOG_WARNING, "not published");
    ASSERT_TRUE(QNLogDistLogWaitIdle(5000));
    ASSERT_EQ(RecordingWriter::samples().size(), 1u);
    const RecordingWriter::Sample& s = RecordingWriter::samples()[0];
    EXPECT_EQ(s.level, (unsigned)QNLOG_ERROR);
    EXPECT_EQ(s.function, "func");
    EXPECT_EQ(s.file, "file.cpp");
    // The topic of 300 characters is cut to 255 and still arrives as a terminated text.
    EXPECT_EQ(s.topic, std::string(255, 't'));
    EXPECT_EQ(s.content, "dist\n");
    EXPECT_EQ(s.debugNum, 12);
    EXPECT_EQ(s.line, 42u);
    EXPECT_EQ(std::vector<QN_UINT32>(s.entity, s.entity + 4), std::vector<QN_UINT32>({1, 2, 3, 4}));
    EXPECT_EQ(s.version[0], 1);
    EXPECT_EQ(s.version[1], 0);
    EXPECT_EQ(s.host, 0x11u);
    EXPECT_EQ(s.app, 0x22u);
    EXPECT_FALSE(s.appName.empty());
    EXPECT_TRUE(g_logInfo->m_enableDistLog);

    // Without a writer nothing is published, and the console still shows records.
    g_distLogDw = nullptr;
    // The distributed mask stays open, so only the missing writer keeps the record from being
    // published.
    QNLogSetMask(30, 0, 30);
    EXPECT_NE(capture([] { logRecord(QNLOG_ERROR, "console only"); }).find("console only"), std::string::npos);
    ASSERT_TRUE(QNLogDistLogWaitIdle(5000));
    EXPECT_EQ(RecordingWriter::samples().size(), 1u);
    QNLogDisableDistLog();
    EXPECT_FALSE(g_logInfo->m_enableDistLog);
}

TEST_F(QNLogTest, DistributedSampleOfABlock)
{
    init(PRACTICAL_STYLE, 0, 0);
    g_distLogDw = reinterpret_cast<DataWriterImpl*>(this);
    g_distLogWrite = RecordingWriter::write;
    ASSERT_EQ(QNLogStartDistLogThread(), 0);
    QNLogEnableDistLog(30, 0, 0);
    struct Case {
        bool combie;
        std::vector<std::string> contents;
    };
    // With the flag set, the block's records are joined into one sample when it ends; without it
    // each record becomes its own sample.
    const Case cases[] = {{true, {"a\nb\n"}}, {false, {"a\n", "b\n"}}};
    for (const Case& c : cases) {
        // Nothing is being sent at this point, because the round before waited for the queue to
        // empty.
        RecordingWriter::samples().clear();
        QNLogBeginLog(QNLOG_ADMIN_INFO, "dir/blk.cpp", "blockFn", 8, c.combie);
        logRecord(QNLOG_ERROR, "a");
        logRecord(QNLOG_ERROR, "b");
        QNLogEndLog();
        ASSERT_TRUE(QNLogDistLogWaitIdle(5000));
        std::vector<std::string> got;
        for (auto& s : RecordingWriter::samples()) {
            got.push_back(s.content);
            // The records were logged as errors from another function, but the samples carry the
            // block's level, function and file.
            EXPECT_EQ(s.level, (unsigned)QNLOG_ADMIN_INFO);
            EXPECT_EQ(s.function, "blockFn");
            EXPECT_EQ(s.file, "blk.cpp");
            EXPECT_EQ(s.debugNum, 0);
            EXPECT_EQ(s.topic, "");
        }
        EXPECT_EQ(got, c.contents) << c.combie;
    }
}

}  // namespace

namespace {

// A write that holds "its writer's lock" and waits until the test lets it go.
struct BlockingWriter {
    // The test's own gate; the writing thread is stopped before it goes.
    static omktest::Gate*& gatePtr()
    {
        // The write is a plain function and can reach the gate only through a static. The gate
        // itself lives in the test, so this pointer is valid only while that test runs.
        static omktest::Gate* g = nullptr;
        return g;
    }
    static omktest::Gate& gate() { return *gatePtr(); }
    static std::mutex& writerLock()
    {
        static std::mutex m;
        return m;
    }
    static std::atomic<int>& calls()
    {
        static std::atomic<int> n(0);
        return n;
    }
    static DDS_ReturnCode_t write(DataWriterImpl*, void*, const DDS_InstanceHandle_t*)
    {
        std::lock_guard<std::mutex> l(writerLock());
        // Counted before the wait, so the test can tell that a write has begun and is stuck. The
        // counter is atomic because the test reads it from another thread.
        ++calls();
        gate().waitOpen();
        return DDS_RETCODE_OK;
    }
};

TEST_F(QNLogTest, LoggingNeverWaitsForTheDistributedWrite)
{
    init(PRACTICAL_STYLE, 0, 0);
    omktest::Gate gate;
    // Cleans up on every way out, a failed ASSERT included. The gate must open first, since a
    // thread stuck in the write could not be stopped. The object is declared after the gate, so it
    // is destroyed before it.
    struct Release {
        omktest::Gate& g;
        ~Release()
        {
            g.release();
            QNLogStopDistLogThread();
        }
    } release{gate};
    BlockingWriter::gatePtr() = &gate;
    BlockingWriter::calls() = 0;
    g_distLogDw = reinterpret_cast<DataWriterImpl*>(this);
    g_distLogWrite = BlockingWriter::write;
    QNLogEnableDistLog(30, 0, 0);
    ASSERT_EQ(QNLogStartDistLogThread(), 0);
    // The count of dropped records may already be above 0 from earlier logging, so only the
    // difference is checked.
    const QN_UINT64 droppedBefore = QNLogDistLogDropped();
    logRecord(QNLOG_ERROR, "first");
    // The first record must have left the queue before the others come. If it still took up a
    // place, one more record than expected would be dropped.
    ASSERT_TRUE(omktest::waitUntil([] { return BlockingWriter::calls() == 1; }));
    // The write is stuck holding its lock; a thread that logs still returns at
    // once, and the records beyond the queue's room are dropped and counted.
    std::atomic<bool> done(false);
    std::thread logger([&done] {
        for (unsigned i = 0; i < QNLOG_DIST_QUEUE_CAPACITY + 5; ++i) {
            logRecord(QNLOG_ERROR, "more");
        }
        done = true;
    });
    EXPECT_TRUE(omktest::waitUntil([&done] { return done.load(); }));
    logger.join();
    // With the queue empty and the sender stuck, exactly QNLOG_DIST_QUEUE_CAPACITY records fit, so
    // the 5 beyond that are lost and counted.
    EXPECT_EQ(QNLogDistLogDropped() - droppedBefore, 5u);
    gate.release();
    EXPECT_TRUE(QNLogDistLogWaitIdle(10000));
    // The first record and a full queue. One release has to let all the later writes through as
    // well.
    EXPECT_EQ(BlockingWriter::calls(), (int)QNLOG_DIST_QUEUE_CAPACITY + 1);
    // The cleanup object stops the thread once more when the test ends, so stopping twice must be
    // allowed.
    QNLogStopDistLogThread();
    // Stopped: nothing is queued any more.
    logRecord(QNLOG_ERROR, "after stop");
    EXPECT_EQ(BlockingWriter::calls(), (int)QNLOG_DIST_QUEUE_CAPACITY + 1);
}

}  // namespace
