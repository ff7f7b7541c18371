// Debug commands from the command file: each case runs in a child process
// with its own working folder, starts the factory (which reads the file at
// once) and checks the response file and the logger's state.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcessSupport.h"
#include "DomainParticipantFactoryImpl.h"
#include "QNLog.h"
#include "TestSupport.h"

namespace {

// A file that is missing or cannot be opened reads as an empty string, the same as an empty file,
// so callers that must tell the two apart ask exists() first. Binary mode keeps line ends as they
// were written.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A temporary file of the response left in the working folder.
bool leftTemporary()
{
    // The 21 characters compared are the whole prefix, leading dot included, so whatever follows
    // it in a name still matches. The real response file has no leading dot and is not counted. A
    // folder that cannot be opened gives false.
    DIR* d = opendir(".");
    bool found = false;
    // The conditional start value keeps readdir from being called with a null handle; the loop
    // then ends at once and closedir is skipped below.
    for (struct dirent* e = d == NULL ? NULL : readdir(d); e != NULL && !found; e = readdir(d)) {
        found = strncmp(e->d_name, ".qndds_debug_response", 21) == 0;
    }
    if (d != NULL) {
        closedir(d);
    }
    return found;
}

// lstat looks at the name itself: a link counts as existing even when its target is gone, and a
// FIFO is reported without being opened, which could block.
bool exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

void writeFile(const std::string& path, const std::string& text, mode_t mode = 0600)
{
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the mode changes. The explicit chmod is needed because the umask trims the mode of a new
    // file: under umask 022 a wanted 0620 would lose its group-write bit and that case would test
    // nothing.
    std::ofstream(path, std::ios::binary) << text;
    chmod(path.c_str(), mode);
}

// Length and maximum are both the text size, so the sequence holds just the characters, with no
// terminating null.
void setCharSeq(DDS_CharSeq* seq, const std::string& text)
{
    DDS_CharSeq_ensure_length(seq, (DDS_ULong)text.size(), (DDS_ULong)text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        *DDS_CharSeq_get_reference(seq, (DDS_ULong)i) = text[i];
    }
}

// An empty logDir leaves file_dir at its default, so the command file can then come from the
// working folder. The result may be NULL and callers check it before going on. Commands already in
// the file have been run by the time this returns, so the file has to be in place before the call.
DomainParticipantFactoryImpl* startFactory(const std::string& logDir = "")
{
    DDS_DomainParticipantFactoryQos q;
    DDS_DefaultDomainParticipantFactoryQosInitial(&q);
    // Neither this zero nor the default of 65535 equals the 0x1e that the debug_cmd 6 case looks
    // for, so that value can come from the command alone.
    q.dds_log.console_mask = 0;
    if (!logDir.empty()) {
        setCharSeq(&q.dds_log.file_dir, logDir);
    }
    DomainParticipantFactoryImpl* f = DomainParticipantFactoryGetInstanceWQos(&q);
    DDS_DomainParticipantFactoryQosDestroy(&q);
    return f;
}

// Runs body in a child inside a fresh folder; the body's text is empty when
// every check held, else it says what failed.
std::string inChild(const std::function<std::string(const std::string& dir)>& body)
{
    // The factory and g_logInfo are shared by the whole process, so a case run in the test process
    // itself would leave its masks, style and filters to the next one. Forking gives each body
    // fresh state, and a crash or hang there becomes a message here. The result text travels back
    // through a pipe, and the folder is removed by the parent however the child ended.
    std::string dir = omktest::makeTempDir("dbgcmd");
    int fds[2];
    if (pipe(fds) != 0) {
        return "pipe failed";
    }
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string err = chdir(dir.c_str()) == 0 ? body(dir) : "chdir failed";
        // The factory is finalized before the result is sent. A crash during finalizing therefore
        // loses the text but still shows, as "(child failed)", instead of passing unnoticed.
        if (DomainParticipantFactoryPeekInstance() != NULL) {
            DomainParticipantFactoryFinalizeInstance();
        }
        ssize_t w = write(fds[1], err.data(), err.size());
        (void)w;
        close(fds[1]);
        // _exit skips the exit handlers and static destructors inherited from the test process,
        // which must not run a second time in the child.
        _exit(err.empty() ? 0 : 1);
    }
    // The parent has to drop its own copy of the write end, or the read loop below would never see
    // end of file. Reading to the end before reaping also keeps the child from blocking on a full
    // pipe.
    close(fds[1]);
    std::string got;
    char buf[512];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof(buf))) > 0) {
        got.append(buf, (size_t)n);
    }
    close(fds[0]);
    int status = 0;
    if (childtest::reapWithin(pid, &status) < 0) {
        // A child that exits with 1 and has sent "no factory" already explains itself, so nothing
        // is added. One killed by a signal, or ending with a nonzero code and no text, gets
        // "(child failed)", so an empty result really means success.
        got += " (child did not end)";
    } else if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && got.empty())) {
        got += " (child failed)";
    }
    std::string rm = "rm -rf '" + dir + "'";
    if (system(rm.c_str()) != 0) {
        got += " (cleanup failed)";
    }
    return got;
}

// An empty return means equal, the convention the bodies of inChild use. The brackets make blanks
// and line ends at the edges of a value visible in the failure text.
std::string expectEq(const std::string& what, const std::string& want, const std::string& got)
{
    return want == got ? "" : what + ": want [" + want + "] got [" + got + "]";
}

// Both names are relative, so they refer to the child's own folder once inChild has changed into
// it.
const char* const kCmd = "qndds_debug_file.qndebug";
const char* const kResp = "qndds_debug_response_file.qndebug";

TEST(DebugCommands, CommandFileLinesAndTheirResponses)
{
    struct Case {
        std::string file;
        std::string response;
        // Left null where the response text alone decides the case.
        std::function<std::string()> check;  // the logger's state afterwards
    };
    // The number 99999999999 does not fit 32 bits and must come out as the maximum, 4294967295,
    // not wrapped to 1215752191. In the two-line cases the response holds just the answer to the
    // last line: the earlier "hello" or failed range leaves no trace. An ignored line is echoed
    // with its line end inside the brackets. A command that succeeds still leaves a response file,
    // but an empty one. Trailing "\r", blank and tab must not spoil the last parameter.
    const Case cases[] = {
        {"debug_cmd 0 100 200\n", "",
         [] {
             return QNLogDebugMask(100) && QNLogDebugMask(150) && QNLogDebugMask(200) ? "" : "range not enabled";
         }},
        {"debug_cmd 1 200 100\n", "QNLogDebugMaskDisableRange 200 100 failed(-1).", nullptr},
        {"debug_cmd 7\n", "ignore unknown cmd kind(7).", nullptr},
        {"debug_cmd 12 x\n", "ignore unknown cmd kind(12).", nullptr},
        {"debug_cmd 99999999999\n", "ignore unknown cmd kind(4294967295).", nullptr},
        {"hello\n", "ignore line(hello\n)", nullptr},
        {"hello\ndebug_cmd 1 5 4\n", "QNLogDebugMaskDisableRange 5 4 failed(-1).", nullptr},
        {"debug_cmd 1 5 4\nhello\n", "ignore line(hello\n)", nullptr},
        {"debug_cmd 8 6\n", "",
         [] { return g_logInfo->m_logParam.style == DEBUG_STYLE ? "" : "style not DEBUG_STYLE"; }},
        {"debug_cmd 8 3\r\n", "",
         [] { return g_logInfo->m_logParam.style == UNKNOWN_STYLE ? "" : "style not UNKNOWN_STYLE"; }},
        {"debug_cmd 6 0000001e 00000002 00000000\n", "",
         [] {
             // The three parameters are read as hexadecimal: 0000001e sets the console mask to
             // 0x1e, 00000002 the file mask to 2, and the last one clears the distributed mask.
             const QNLogParam& p = g_logInfo->m_logParam;
             return p.consoleMask == 0x1e && p.fileMask == 2 && g_logInfo->m_distLogMask == 0 ? "" : "masks";
         }},
        {"debug_cmd 4 00000000000000000000000000000000\n", "",
         [] { return g_logInfo->m_filterInfo->m_allowAnyEntity ? "" : "any entity not allowed"; }},
        {"debug_cmd 2 QNDDS_ANY_LOG_TOPIC_NAME___ \t\n", "",
         [] { return g_logInfo->m_filterInfo->m_allowAnyTopicName ? "" : "any topic not allowed"; }},
    };
    for (const Case& c : cases) {
        std::string err = inChild([&c](const std::string&) {
            writeFile(kCmd, c.file);
            if (startFactory() == NULL) {
                return std::string("no factory");
            }
            // This check comes before the comparison because readFile gives an empty string for a
            // missing file too, which would pass for the cases expecting an empty response.
            if (!exists(kResp)) {
                return std::string("no response file");
            }
            std::string e = expectEq("response", c.response, readFile(kResp));
            // The logger's state is examined only when the response was right, so the first
            // difference is the one reported. A std::function made from nullptr tests false here.
            if (e.empty() && c.check) {
                e = c.check();
            }
            return e;
        });
        EXPECT_EQ("", err) << c.file;
    }
}

TEST(DebugCommands, TouchingTheFileRunsItAgain)
{
    std::string err = inChild([](const std::string&) {
        writeFile(kCmd, "debug_cmd 7\n");
        DomainParticipantFactoryImpl* f = startFactory();
        if (f == NULL || !exists(kResp)) {
            return std::string("first run");
        }
        // Untouched: a tick does not run it again.
        unlink(kResp);
        // This hand-made event stands for a timer tick: param carries the factory. The response
        // was unlinked just before, so its reappearance would prove a second run.
        QNTimerUserEvent tick;
        memset(&tick, 0, sizeof(tick));
        tick.param = f;
        QNDDSInteractiveEvent(NORMAL, &tick);
        if (exists(kResp)) {
            return std::string("ran again untouched");
        }
        // Touched with the same content: the factory's own timer runs it within its period.
        struct timespec later[2];
        clock_gettime(CLOCK_REALTIME, &later[0]);
        // Both times move ten seconds ahead, so the modification time differs from the stored one
        // even on a file system with coarse timestamps. The content stays the same, which shows
        // that the time alone triggers the run.
        later[0].tv_sec += 10;
        later[1] = later[0];
        if (utimensat(AT_FDCWD, kCmd, later, 0) != 0) {
            return std::string("touch failed");
        }
        // The timer thread creates the file before it writes the answer.
        if (!omktest::waitUntil([] { return exists(kResp) && !readFile(kResp).empty(); })) {
            return std::string("not run after touching");
        }
        return expectEq("response", "ignore unknown cmd kind(7).", readFile(kResp));
    });
    EXPECT_EQ("", err);
}

TEST(DebugCommands, LogFolderFileWhenTheWorkingFolderHasNone)
{
    std::string err = inChild([](const std::string& dir) {
        // The working folder stays without a command file, so the one in the log folder is used.
        // Its response must appear beside it and not in the working folder; both places are
        // checked.
        std::string logs = dir + "/logs";
        mkdir(logs.c_str(), 0700);
        writeFile(logs + "/" + kCmd, "debug_cmd 12 x\n");
        if (startFactory(logs) == NULL) {
            return std::string("no factory");
        }
        if (exists(kResp)) {
            return std::string("response in the working folder");
        }
        return expectEq("response", "ignore unknown cmd kind(12).", readFile(logs + "/" + kResp));
    });
    EXPECT_EQ("", err);
}

TEST(DebugCommands, FilesOthersCouldPlantAreNotUsed)
{
    struct Case {
        const char* what;
        // Runs in the child after the change of folder and before the factory starts, so the
        // relative names land in the fresh folder.
        std::function<void()> plant;
        // True when a regular response file must exist at the end, whatever was planted under that
        // name.
        bool responds;
    };
    // Cases about the command file use "debug_cmd 8 6", whose effect is visible as DEBUG_STYLE if
    // it is obeyed. Cases about the response file use "debug_cmd 7", which changes no style but
    // always has an answer to write. A new case must keep to this pairing, because the checks
    // below look for exactly these two signs.
    const Case cases[] = {
        {"group-writable command file", [] { writeFile(kCmd, "debug_cmd 8 6\n", 0620); }, false},
        {"world-writable command file", [] { writeFile(kCmd, "debug_cmd 8 6\n", 0602); }, false},
        {"command file behind a link",
         [] {
             // The target is a private file of the same user, so the link itself is the one thing
             // that can cause the refusal.
             writeFile("real", "debug_cmd 8 6\n");
             symlink("real", kCmd);
         },
         false},
        // A response path holding a link, a FIFO or a file linked elsewhere is
        // replaced by a new file, never written through.
        {"response file behind a link",
         [] {
             writeFile(kCmd, "debug_cmd 7\n");
             writeFile("victim", "keep me");
             symlink("victim", kResp);
         },
         true},
        {"response file hard-linked to another file",
         [] {
             writeFile(kCmd, "debug_cmd 7\n");
             writeFile("victim", "keep me");
             link("victim", kResp);
         },
         true},
        // The command FIFO may not hang the factory: opened without waiting, then refused.
        {"command file is a FIFO", [] { mkfifo(kCmd, 0600); }, false},
        {"response file is a FIFO",
         [] {
             writeFile(kCmd, "debug_cmd 7\n");
             mkfifo(kResp, 0600);
         },
         true},
        // Only root can give a file away; as anyone else the case plants nothing.
        {"command file of another user",
         [] {
             writeFile(kCmd, "debug_cmd 8 6\n");
             if (geteuid() != 0 || chown(kCmd, 4242, 4242) != 0) {
                 // Without a command file no response is expected either, so the same expectation
                 // holds when the file could not be given away.
                 unlink(kCmd);
             }
         },
         false},
    };
    for (const Case& c : cases) {
        std::string err = inChild([&c](const std::string&) {
            c.plant();
            if (startFactory() == NULL) {
                return std::string("no factory");
            }
            if (exists("victim") && readFile("victim") != "keep me") {
                return std::string("link target truncated");
            }
            if (g_logInfo->m_logParam.style == DEBUG_STYLE) {
                return std::string("command obeyed");
            }
            struct stat st;
            // lstat makes a link that is still in place fail the S_ISREG test instead of being
            // judged by its target. It also means that the read below is reached only for a
            // regular file and cannot block on a FIFO.
            bool regularResponse = lstat(kResp, &st) == 0 && S_ISREG(st.st_mode);
            if (regularResponse != c.responds) {
                return std::string("response file state");
            }
            if (c.responds && readFile(kResp) != "ignore unknown cmd kind(7).") {
                return "response [" + readFile(kResp) + "]";
            }
            return std::string();
        });
        EXPECT_EQ("", err) << c.what;
    }
    // A response file the process creates is private.
    std::string err = inChild([](const std::string&) {
        writeFile(kCmd, "debug_cmd 7\n");
        if (startFactory() == NULL) {
            return std::string("no factory");
        }
        struct stat st;
        if (stat(kResp, &st) != 0) {
            return std::string("no response");
        }
        if (leftTemporary()) {
            return std::string("a temporary response file is left");
        }
        // The mask 077 covers all permission bits of group and others: 0600 leaves 0, while 0644
        // would leave 044 and fail.
        return (st.st_mode & 077) == 0 ? std::string() : std::string("response readable by others");
    });
    EXPECT_EQ("", err);
    // A response path that cannot be replaced (a folder) stays as it is, and
    // the new file is removed.
    err = inChild([](const std::string&) {
        writeFile(kCmd, "debug_cmd 7\n");
        // A file cannot be renamed over a folder, so this makes the last step of replacing the
        // response fail, after the new file has been created.
        mkdir(kResp, 0700);
        if (startFactory() == NULL) {
            return std::string("no factory");
        }
        struct stat st;
        if (lstat(kResp, &st) != 0 || !S_ISDIR(st.st_mode)) {
            return std::string("the folder was replaced");
        }
        return leftTemporary() ? std::string("a temporary response file is left")
                                                       : std::string();
    });
    EXPECT_EQ("", err);
}

// What the logger hears of each processing of the command file: its first
// line and its last line. Two processings at once would show as two firsts
// before a last.
struct ProcessingWatch {
    // inside counts processings begun and not yet ended, and widest is the highest value it
    // reached. The other two split the beginnings by thread. They are atomic because the callback
    // runs on several threads.
    std::atomic<int> inside{0}, widest{0}, byDirect{0}, byTick{0};
    std::thread::id direct;
    QNLogCallback cb = {};
};
// watchLog reaches its counters through this pointer and does not test it for null, so it must be
// set before the listener is registered and cleared only after the listener is removed.
ProcessingWatch* g_watch = nullptr;

// Kind 7 is the first line of the long file and kind 12 the last, so their messages mark the
// beginning and end of one processing. Other log content is passed over.
int watchLog(DDS_LogType, const char*, unsigned, const char*, const char*, const char*, unsigned, const char* content,
             void*)
{
    ProcessingWatch& w = *g_watch;
    if (strstr(content, "ignore unknown cmd kind(7).") != NULL) {
        const int now = ++w.inside;
        int seen = w.widest.load();
        // Raises widest to now unless another thread has already stored more. A failed exchange
        // reloads seen, so with now 1 and a stored 2 the loop simply ends.
        while (now > seen && !w.widest.compare_exchange_weak(seen, now)) {
        }
        ++(std::this_thread::get_id() == w.direct ? w.byDirect : w.byTick);
    } else if (strstr(content, "ignore unknown cmd kind(12).") != NULL) {
        --w.inside;
    }
    return 0;
}

TEST(DebugCommands, DirectCallAndTickNeverProcessTheFileAtOnce)
{
    std::string err = inChild([](const std::string&) {
        // A long file, so that two processings at once would overlap.
        std::string file = "debug_cmd 7\n";
        for (int i = 0; i < 200; ++i) {
            file += "debug_cmd 0 100 200\n";
        }
        file += "debug_cmd 12\n";
        writeFile(kCmd, file);
        // This start processes the file once before the listener exists, so that run is not in the
        // counts checked below.
        DomainParticipantFactoryImpl* f = startFactory();
        if (f == NULL) {
            return std::string("no factory");
        }
        ProcessingWatch watch;
        g_watch = &watch;
        watch.cb.log_output_callback = watchLog;
        if (QNLogSetListener(&watch.cb) < 0) {
            return std::string("no listener");
        }
        const int rounds = 40;
        std::atomic<bool> go{false};
        struct timespec base;
        clock_gettime(CLOCK_REALTIME, &base);
        // As the factory's QoS application calls it.
        std::thread direct([&] {
            while (!go.load()) std::this_thread::yield();
            for (int i = 0; i < rounds; ++i) {
                // A null event makes the file be processed whether or not it was touched, so the
                // forty rounds must give exactly forty beginnings on this thread.
                QNDDSInteractiveEvent(NORMAL, NULL);
            }
        });
        // Stored while both threads still wait for go, so the id is in place before their first
        // callback compares against it.
        watch.direct = direct.get_id();
        // As the factory's timer calls it, the file touched before every tick.
        std::thread tick([&] {
            QNTimerUserEvent ev;
            memset(&ev, 0, sizeof(ev));
            ev.param = f;
            while (!go.load()) std::this_thread::yield();
            for (int i = 0; i < rounds; ++i) {
                struct timespec t[2];
                t[0] = base;
                // Every round gets a time of its own, from 10 to 49 seconds past base, so a tick
                // always meets a modification time unlike that of the round before.
                t[0].tv_sec += 10 + i;
                t[1] = t[0];
                utimensat(AT_FDCWD, kCmd, t, 0);
                QNDDSInteractiveEvent(NORMAL, &ev);
            }
        });
        go = true;
        direct.join();
        tick.join();
        // Both threads are joined and the listener is removed before the pointer is cleared; in
        // another order a late callback could use a null pointer.
        QNLogRemoveListener(&watch.cb);
        g_watch = nullptr;
        std::ostringstream out;
        // Exactly 1 is wanted: 2 would mean an overlap, and 0 that the listener heard nothing and
        // the test proved nothing.
        if (watch.widest.load() != 1) {
            out << "processed " << watch.widest.load() << " at once; ";
        }
        if (watch.inside.load() != 0) {
            out << "unfinished " << watch.inside.load() << "; ";
        }
        // Every direct call processes; the ticks did too, or nothing was shown.
        if (watch.byDirect.load() != rounds || watch.byTick.load() == 0) {
            // The tick count need only be nonzero, since the factory's own timer may also notice a
            // touched file and is counted there as well.
            out << "direct " << watch.byDirect.load() << " ticks " << watch.byTick.load();
        }
        return out.str();
    });
    EXPECT_EQ("", err);
}

TEST(DebugCommands, RemoteCommandStringSplits)
{
    struct Case {
        const char* text;
        std::string name;
        std::vector<int> cmds;
    };
    // The name ends at the colon and each number at its "*". In "x:*9*tail" the empty field gives
    // 0, then comes 9, and "tail" is dropped because no "*" closes it. Without a colon there is
    // neither name nor number.
    const Case cases[] = {
        {"dw:3*17*", "dw", {3, 17}},
        {"dr:5*", "dr", {5}},
        {"x:*9*tail", "x", {0, 9}},
        {"noname", "", {}},
    };
    for (const Case& c : cases) {
        char name[32] = {0};
        int cmds[8] = {0};
        // Starting from -1 shows that the parser stores a count even when it finds no numbers.
        int count = -1;
        EXPECT_EQ(0, QNDDSRemoteDbgParserCmd(c.text, name, sizeof(name), cmds, 8, &count));
        EXPECT_EQ(c.name, name) << c.text;
        // An assertion, because the next line builds a vector from count entries and a wrong count
        // could read outside cmds.
        ASSERT_EQ((int)c.cmds.size(), count) << c.text;
        EXPECT_EQ(c.cmds, std::vector<int>(cmds, cmds + count)) << c.text;
    }
}

// A remote tool's string longer than the caller's buffers: what fits is
// kept, the name stays terminated, nothing past either buffer is touched.
TEST(DebugCommands, RemoteCommandStringStaysWithinTheCallersBuffers)
{
    struct Case {
        const char* text;
        size_t nameSize;
        int maxCmds;
        // -1 reports that something was cut, yet the name, numbers and count are still filled with
        // what fitted.
        int result;
        std::string name;
        std::vector<int> cmds;
    };
    // A name size includes the terminator: with 5, "datawriter" keeps "data". With room for three
    // numbers, the six in the string give a count of 3, the number stored and not the number
    // found. In the last case the text before the third colon, "a:b:c", needs six bytes, so four
    // keep "a:b".
    const Case cases[] = {
        {"datawriter:3*", 5, 4, -1, "data", {3}},
        {"dw:3*", 3, 4, 0, "dw", {3}},   // exactly fits with its terminator
        {"dw:3*", 2, 4, -1, "d", {3}},
        {"dw:3*", 0, 4, -1, "", {3}},    // no room at all: the name is left alone
        {"dw:1*2*3*4*5*6*", 8, 3, -1, "dw", {1, 2, 3}},
        {"dw:1*2*3*", 8, 3, 0, "dw", {1, 2, 3}},
        {"dw:1*2*", 8, 0, -1, "dw", {}},
        {"a:b:c:1*", 4, 4, -1, "a:b", {1}},  // every ':' copies from the start
    };
    const char guard = 0x5A;
    const int fence = 0x7E7E7E7E;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.text << " name " << c.nameSize << " cmds " << c.maxCmds);
        char name[40];
        // Painting both buffers with known values beforehand makes a write past the stated sizes
        // visible, although the arrays themselves are larger.
        memset(name, guard, sizeof(name));
        int cmds[12];
        for (int& v : cmds) v = fence;
        int count = -1;
        EXPECT_EQ(c.result, QNDDSRemoteDbgParserCmd(c.text, name, c.nameSize, cmds, c.maxCmds, &count));
        // With size 0 no terminator is written, so the painted bytes must not be read as a string.
        if (c.nameSize != 0) {
            EXPECT_EQ(c.name, std::string(name));
        }
        for (size_t i = c.nameSize; i < sizeof(name); ++i) {
            ASSERT_EQ(guard, name[i]) << "name byte " << i;
        }
        ASSERT_EQ((int)c.cmds.size(), count);
        EXPECT_EQ(c.cmds, std::vector<int>(cmds, cmds + count));
        for (int i = c.maxCmds; i < 12; ++i) {
            ASSERT_EQ(fence, cmds[i]) << "entry " << i;
        }
    }
    // Without a numbers buffer every field is still counted.
    int count = 0;
    char name[4];
    // A null buffer asks for a count and succeeds with 5. A real buffer with room for 0 numbers,
    // as in the "dw:1*2*" case above, returns -1 and counts 0.
    EXPECT_EQ(0, QNDDSRemoteDbgParserCmd("x:1*2*3*4*5*", name, sizeof(name), nullptr, 0, &count));
    EXPECT_EQ(5, count);
    EXPECT_STREQ("x", name);
}

TEST(DebugCommands, RequestsForAnotherProcessAreIgnored)
{
    QNDDSInteractiveCMD cmd;
    memset(&cmd, 0, sizeof(cmd));
    // Any id other than this process's own will do; the next one up is certain to differ.
    cmd.cmdId.appId = (QN_INT32)getpid() + 1;
    cmd.cmdKind = QNDDS_SET_LOG_DISABLE_RANGE;
    // The range is upside down, which in the command file cases draws a failure text. An empty
    // response therefore shows that the request was not carried out at all.
    strcpy(cmd.cmdParameter, "9 1");
    QNDDSInteractiveResponse resp;
    memset(&resp, 0, sizeof(resp));
    EXPECT_EQ(0, QNDDSProcessInteractiveCmdRequest(&cmd, &resp));
    EXPECT_STREQ("", resp.response);
    // A null request is accepted and also returns 0.
    EXPECT_EQ(0, QNDDSProcessInteractiveCmdRequest(nullptr, &resp));
}

}  // namespace
