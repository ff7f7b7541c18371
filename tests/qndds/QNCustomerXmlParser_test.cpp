/*
 * Tests a store that keeps one sequence number per reader and writer GUID pair in an XML file in
 * the working folder. The tests mostly run store operations in a forked child that has changed
 * into a temporary folder, while the parent compares the resulting file text. A store is
 * initialized before it is used; updates and deletes then change its tree and write it out, and a
 * later process reads the numbers back. Further cases cover incomplete elements, large files,
 * failed writes, concurrent threads and a process killed in the middle of updating.
 */
#include "QNCustomerXmlParser.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcessSupport.h"
#include "TestSupport.h"

namespace {

GUID_t guid(QN_UINT32 host, QN_UINT32 proc, QN_UINT32 part, QN_UINT8 k0, QN_UINT8 k1, QN_UINT8 k2, QN_UINT8 kind)
{
    GUID_t g;
    g.m_prefix.m_hostId = host;
    g.m_prefix.m_processId = proc;
    g.m_prefix.m_participantId = part;
    g.m_entityId.entityKey[0] = k0;
    g.m_entityId.entityKey[1] = k1;
    g.m_entityId.entityKey[2] = k2;
    g.m_entityId.entityKind = kind;
    return g;
}

const GUID_t kReader = guid(0x0a0b0c0d, 1, 2, 0, 0, 1, 7);
const GUID_t kWriter = guid(0x0a0b0c0d, 1, 3, 0, 0, 1, 3);
const GUID_t kWriter2 = guid(0x0a0b0c0d, 1, 3, 0, 0, 2, 2);
// A GUID is written as 32 hex digits: three 8-digit prefix fields, then two digits for each key
// byte and the kind. For kReader that is 0a0b0c0d, 00000001, 00000002, 000001 and 07.
const char* const kReaderText = "0a0b0c0d000000010000000200000107";
const char* const kWriterText = "0a0b0c0d000000010000000300000103";
const char* const kWriter2Text = "0a0b0c0d000000010000000300000202";

std::string readFile(const std::string& path)
{
    // A file that can't be opened yields an empty string, so a missing file looks the same as an
    // empty one to the caller.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Runs body in a forked child whose working folder is dir; true when it
// returned true. Each child starts with a fresh store object.
bool inChild(const std::string& dir, const std::function<bool()>& body)
{
    pid_t pid = fork();
    if (pid == 0) {
        // The folder changes in the child alone, so the test process keeps its own. Bodies report
        // by return value because a gtest failure recorded in the child would not reach the
        // parent.
        bool ok = chdir(dir.c_str()) == 0 && body();
        // _exit ends the child without running the exit handlers and stream flushes inherited from
        // the test process.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    if (pid < 0 || childtest::reapWithin(pid, &status) != pid) return false;
    // A child ended by a signal counts as a failure too, since WIFEXITED is false for it.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct StoreDir : ::testing::Test {
    std::string dir;
    void SetUp() override { dir = omktest::makeTempDir("snstore"); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string file() const { return dir + "/qndds.customer.xml"; }
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before a child opens it.
    void put(const std::string& text) const { std::ofstream(file(), std::ios::binary) << text; }
};

DDS_SequenceNumber_t sn(QN_INT32 high, QN_UINT32 low)
{
    DDS_SequenceNumber_t s;
    s.high = high;
    s.low = low;
    return s;
}

std::string oneWriter(const char* dw, const char* high, const char* low)
{
    return std::string("<data_writer high=\"") + high + "\" low=\"" + low + "\">" + dw + "</data_writer>";
}

}  // namespace

TEST_F(StoreDir, UpdatesWriteTheTreeOnOneLine)
{
    ASSERT_TRUE(inChild(dir, [] {
        QNCustomerXmlParser store;
        DDS_SequenceNumber_t got = sn(9, 9);
        // A missing file is no error for initialize; it leaves an empty store in which the lookup
        // returns false.
        if (store.initialize(false) != 0 || store.get_sn(kReader, kWriter, got)) return false;
        DDS_SequenceNumber_t s = sn(1, 2);
        return store.update_sn(kReader, kWriter, s) == 0;
    }));
    std::string reader = std::string("<dds><data_reader guid=\"") + kReaderText + "\">";
    EXPECT_EQ(readFile(file()), reader + oneWriter(kWriterText, "1", "2") + "</data_reader></dds>");

    ASSERT_TRUE(inChild(dir, [] {
        QNCustomerXmlParser store;
        // The low half is unsigned, but the file shows it as a signed number: 4294967295 is
        // written as -1 and must convert back to the same value on reading.
        DDS_SequenceNumber_t s = sn(0, 4294967295u);
        DDS_SequenceNumber_t t = sn(-2, 5);
        return store.initialize(true) == 0 && store.update_sn(kReader, kWriter, s) == 0 &&
               store.update_sn(kReader, kWriter2, t) == 0;
    }));
    // The known pair had its numbers replaced in place, while the new writer was appended behind
    // it under the same reader element.
    EXPECT_EQ(readFile(file()), reader + oneWriter(kWriterText, "0", "-1") + oneWriter(kWriter2Text, "-2", "5") +
                                    "</data_reader></dds>");

    // a second process reads the numbers back
    ASSERT_TRUE(inChild(dir, [] {
        QNCustomerXmlParser store;
        DDS_SequenceNumber_t a = sn(7, 7);
        DDS_SequenceNumber_t b = sn(7, 7);
        return store.initialize(false) == 0 && store.get_sn(kReader, kWriter, a) && a.high == 0 &&
               a.low == 4294967295u && store.get_sn(kReader, kWriter2, b) && b.high == -2 && b.low == 5;
    }));
}

TEST_F(StoreDir, DeleteRemovesTheEmptiedReaderAndLeavesAbsentPairsAlone)
{
    ASSERT_TRUE(inChild(dir, [] {
        QNCustomerXmlParser store;
        DDS_SequenceNumber_t s = sn(0, 1);
        return store.initialize(false) == 0 && store.update_sn(kReader, kWriter, s) == 0 &&
               store.update_sn(kWriter, kWriter2, s) == 0 && store.delete_data(kReader, kWriter) == 1;
    }));
    std::string left = std::string("<dds><data_reader guid=\"") + kWriterText + "\">" +
                       oneWriter(kWriter2Text, "0", "1") + "</data_reader></dds>";
    EXPECT_EQ(readFile(file()), left);
    struct stat before;
    ASSERT_EQ(stat(file().c_str(), &before), 0);
    ASSERT_TRUE(inChild(dir, [] {
        QNCustomerXmlParser store;
        // The two calls miss in different ways: kReader has no element any more, while kWriter has
        // one but without the requested writer. Both return 0, against 1 for a real removal.
        return store.initialize(false) == 0 && store.delete_data(kReader, kWriter) == 0 &&
               store.delete_data(kWriter, kReader) == 0;
    }));
    struct stat after;
    ASSERT_EQ(stat(file().c_str(), &after), 0);
    // An update puts a new file in place of the old one, so an unchanged inode number indicates
    // that deleting an absent pair wrote nothing.
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(readFile(file()), left);
}

TEST_F(StoreDir, FilesWithoutStoredPairsAndSecondInitialize)
{
    struct Case {
        const char* text;
        bool create;
    };
    const Case cases[] = {{"", true}, {"<!-- nothing -->", true}, {"<dds></dds>", true}, {"<dds/>", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        put(c.text);
        ASSERT_TRUE(inChild(dir, [] {
            QNCustomerXmlParser store;
            DDS_SequenceNumber_t s = sn(0, 3);
            return store.initialize(false) == 0 && !store.get_sn(kReader, kWriter, s) &&
                   store.update_sn(kReader, kWriter, s) == 0;
        }));
        // rfind with position 0 can match at the start alone, so this is a prefix check.
        EXPECT_EQ(readFile(file()).rfind("<dds><data_reader guid=", 0), 0u) << readFile(file());
    }
    // a second initialize reads nothing, also when the first found no file
    std::filesystem::remove(file());
    std::string path = file();
    ASSERT_TRUE(inChild(dir, [path] {
        QNCustomerXmlParser store;
        if (store.initialize(false) != 0) return false;
        // The file appears after the first initialize, so a second one that did read it would make
        // the lookup below succeed.
        std::ofstream(path) << "<dds><data_reader guid=\"" << kReaderText << "\">" << oneWriter(kWriterText, "0", "9")
                            << "</data_reader></dds>";
        DDS_SequenceNumber_t s = sn(0, 0);
        return store.initialize(false) == 0 && !store.get_sn(kReader, kWriter, s);
    }));
}

TEST_F(StoreDir, ElementsMissingAttributesCountAsNotStored)
{
    // The first reader lacks its guid, so its complete writer can't be found under kReader. Under
    // the second reader one writer lacks low and the other lacks high.
    put(std::string("<dds><data_reader>") + oneWriter(kWriterText, "0", "1") + "</data_reader>" +
        "<data_reader guid=\"" + kReaderText + "\"><data_writer high=\"0\">" + kWriterText +
        "</data_writer><data_writer low=\"1\">" + kWriter2Text + "</data_writer></data_reader></dds>");
    ASSERT_TRUE(inChild(dir, [] {
        QNCustomerXmlParser store;
        DDS_SequenceNumber_t a = sn(5, 5);
        DDS_SequenceNumber_t b = sn(5, 5);
        if (store.initialize(false) != 0 || store.get_sn(kReader, kWriter, a) || store.get_sn(kReader, kWriter2, b))
            return false;
        // an update completes the element
        DDS_SequenceNumber_t s = sn(0, 8);
        // The output starts at 5 and 5, so reading 0 and 8 shows that both halves were set from
        // the completed element.
        return store.update_sn(kReader, kWriter, s) == 0 && store.get_sn(kReader, kWriter, a) && a.low == 8 &&
               a.high == 5 - 5;
    }));
}

TEST_F(StoreDir, LongFilesAreReadWholeAndHugeOnesRefused)
{
    std::string big = "<dds>";
    for (int i = 0; i < 2000; i++) {
        // 32 hex digits plus the terminating null.
        char g[33];
        snprintf(g, sizeof g, "%032x", i);
        big += std::string("<data_reader guid=\"") + g + "\">" + oneWriter(kWriterText, "0", "1") + "</data_reader>";
    }
    // The wanted reader comes last, so finding it requires that the whole file was read.
    big += std::string("<data_reader guid=\"") + kReaderText + "\">" + oneWriter(kWriterText, "3", "4") +
           "</data_reader></dds>";
    ASSERT_GT(big.size(), 16384u * 10);
    put(big);
    ASSERT_TRUE(inChild(dir, [] {
        QNCustomerXmlParser store;
        DDS_SequenceNumber_t a = sn(0, 0);
        DDS_SequenceNumber_t s = sn(0, 2);
        return store.initialize(false) == 0 && store.get_sn(kReader, kWriter, a) && a.high == 3 && a.low == 4 &&
               store.update_sn(kWriter, kWriter, s) == 0;
    }));
    // The last 6 characters are the closing dds tag. A new reader goes right before it, and
    // everything earlier must come back byte for byte.
    EXPECT_EQ(readFile(file()), big.substr(0, big.size() - 6) + "<data_reader guid=\"" + kWriterText + "\">" +
                                    oneWriter(kWriterText, "0", "2") + "</data_reader></dds>");

    // One byte over the limit is enough for initialize to return -1.
    std::filesystem::resize_file(file(), QNCustomerXmlParser::s_maxFileSize + 1);
    ASSERT_TRUE(inChild(dir, [] {
        QNCustomerXmlParser store;
        return store.initialize(false) == -1;
    }));
}

TEST_F(StoreDir, FailedWritesKeepTheOldFileAndLinksAreReplacedNotFollowed)
{
    std::string victim = dir + "/victim";
    std::ofstream(victim) << "keep";
    std::filesystem::create_symlink(victim, file());
    std::string path = file();
    ASSERT_TRUE(inChild(dir, [path] {
        QNCustomerXmlParser store;
        DDS_SequenceNumber_t s = sn(0, 1);
        if (store.initialize(false) != 0 || store.update_sn(kReader, kWriter, s) != 0) return false;
        // a folder in the file's place: the write fails and the tree keeps the change
        std::filesystem::remove(path);
        std::filesystem::create_directory(path);
        DDS_SequenceNumber_t t = sn(0, 2);
        // Both calls return -1 because the file can't be written, yet the tree has already
        // changed: kWriter2 is stored with 2 and kWriter is gone, as the lookups below confirm.
        if (store.update_sn(kReader, kWriter2, t) != -1 || store.delete_data(kReader, kWriter) != -1) return false;
        DDS_SequenceNumber_t u = sn(0, 0);
        if (!store.get_sn(kReader, kWriter2, u) || u.low != 2 || store.get_sn(kReader, kWriter, u)) return false;
        std::filesystem::remove(path);
        // This update writes the whole tree, so the delete that failed to reach the disk earlier
        // takes effect in the file now.
        return store.update_sn(kReader, kWriter2, t) == 0;
    }));
    EXPECT_EQ(readFile(victim), "keep");
    EXPECT_FALSE(std::filesystem::is_symlink(file()));
    EXPECT_EQ(readFile(file()), std::string("<dds><data_reader guid=\"") + kReaderText + "\">" +
                                    oneWriter(kWriter2Text, "0", "2") + "</data_reader></dds>");
    // no temporary file is left behind
    int entries = 0;
    // Each entry other than the victim adds one, so a total of 1 means the store file alone.
    for (auto& e : std::filesystem::directory_iterator(dir)) entries += e.path().filename() != "victim";
    EXPECT_EQ(entries, 1);
}

TEST_F(StoreDir, ThreadsAreSerialisedWithoutTheThreadSafeFlag)
{
    ASSERT_TRUE(inChild(dir, [] {
        QNCustomerXmlParser store;
        if (store.initialize(false) != 0) return false;
        std::vector<std::thread> threads;
        for (QN_UINT32 t = 0; t < 4; t++) {
            threads.emplace_back([&store, t] {
                for (QN_UINT32 i = 1; i <= 25; i++) {
                    // Thread number and counter together make each GUID unique, so the four
                    // threads add 100 different writers under one shared reader.
                    GUID_t w = guid(t, i, 0, 0, 0, 1, 2);
                    DDS_SequenceNumber_t s = sn(0, i);
                    store.update_sn(kReader, w, s);
                }
            });
        }
        for (auto& th : threads) th.join();
        for (QN_UINT32 t = 0; t < 4; t++)
            for (QN_UINT32 i = 1; i <= 25; i++) {
                DDS_SequenceNumber_t s = sn(0, 0);
                // A lost insertion fails the lookup, and a number mixed up between threads fails
                // the comparison with i.
                if (!store.get_sn(kReader, guid(t, i, 0, 0, 0, 1, 2), s) || s.low != i) return false;
            }
        return true;
    }));
}

TEST_F(StoreDir, KilledWhileUpdatingLeavesAWholeFile)
{
    // The fixed seed repeats the same series of delays in each run, though the point reached in
    // the child still varies.
    std::mt19937 rng(29);
    for (int round = 0; round < 12; round++) {
        SCOPED_TRACE(round);
        pid_t pid = fork();
        if (pid == 0) {
            if (chdir(dir.c_str()) != 0) _exit(1);
            QNCustomerXmlParser store;
            if (store.initialize(false) != 0) _exit(1);
            // The loop has no exit, so the child runs until the parent kills it.
            for (QN_UINT32 i = 1;; i++) {
                DDS_SequenceNumber_t s = sn(0, i);
                // The remainder limits the store to seven writers, so the file stays small and
                // later updates mostly overwrite existing numbers.
                store.update_sn(kReader, guid(1, i % 7, 0, 0, 0, 1, 2), s);
            }
        }
        ASSERT_GT(pid, 0);
        // This waits in the first round until a file exists. Later rounds find the one left by the
        // killed child, which the new child must also be able to load.
        omktest::waitUntil([&] { return std::filesystem::exists(file()); });
        // The delay lies between 1000 and 20999 microseconds.
        usleep(1000 + rng() % 20000); /* a random moment, not a synchronisation */
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(childtest::reapWithin(pid, &status), pid);
        std::string text = readFile(file());
        // The parser is given a writable copy, so text stays intact for the failure message; the
        // buffer outlives the tree, which is freed below.
        std::vector<char> buf(text.begin(), text.end());
        QNXMLElement* root = QNXMLParseString(buf.data(), buf.size());
        // An empty error text means the parse succeeded, so a file cut off in the middle of an
        // element would show up here.
        EXPECT_STREQ(QNXMLError(root), "") << text;
        QNXMLElement* reader = QNXMLChildElement(root, "data_reader");
        ASSERT_TRUE(reader);
        for (QNXMLElement* w = QNXMLChildElement(reader, "data_writer"); w; w = w->next) {
            EXPECT_TRUE(QNXMLAttr(w, "high"));
            EXPECT_TRUE(QNXMLAttr(w, "low"));
        }
        QNXMLFree(root);
    }
}
