#include "QNBase/QNFileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <vector>

#include "TestSupport.h"

using base::CByteArray;
using base::CFileSystem;
using base::FileInfo;
using base::FileInfoList;

namespace fs = std::filesystem;

namespace {

class FileSystemTest : public testing::Test {
protected:
    void SetUp() override
    {
        dir = omktest::makeTempDir("fs");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string path(const std::string& rel) const { return dir + "/" + rel; }
    void put(const std::string& rel, const std::string& content) const
    {
        fs::create_directories(fs::path(path(rel)).parent_path());
        std::ofstream(path(rel), std::ios::binary) << content;
    }
    std::string slurp(const std::string& p) const
    {
        std::ifstream f(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    std::string dir;
};

std::string bytes(const CByteArray& a)
{
    return std::string(a.constData(), static_cast<size_t>(a.size()));
}

}  // namespace

TEST_F(FileSystemTest, ReadAllFailuresAreQuiet)
{
    const std::string missing = path("missing");
    const std::string sources[] = {std::string(), missing, dir};
    for (const auto& src : sources) {
        bool ok = true;
        testing::internal::CaptureStderr();
        CByteArray a = CFileSystem::readAll(src, &ok);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(ok) << src;
        EXPECT_TRUE(a.isEmpty()) << src;
        if (src != dir) {
            EXPECT_EQ(err, "") << src;
        }
    }
    EXPECT_TRUE(CFileSystem::readAll(missing, nullptr).isEmpty());
}

TEST_F(FileSystemTest, ReadAllReturnsContents)
{
    struct Case { const char* name; std::string content; };
    const Case cases[] = {{"empty", ""}, {"text", "hello\n"}, {"binary", std::string("a\0b\xff", 4)}};
    for (const auto& c : cases) {
        put(c.name, c.content);
        bool ok = false;
        CByteArray a = CFileSystem::readAll(path(c.name), &ok);
        EXPECT_TRUE(ok) << c.name;
        EXPECT_EQ(bytes(a), c.content) << c.name;
    }
}

TEST_F(FileSystemTest, ReadAllOfTooLargeFileFails)
{
    const std::string big = path("big");
    {
        std::ofstream f(big);
    }
    // Sparse: the size is what counts, no data is written.
    ASSERT_EQ(truncate(big.c_str(), 2147483647LL), 0);
    bool ok = true;
    testing::internal::CaptureStderr();
    CByteArray a = CFileSystem::readAll(big, &ok);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(ok);
    EXPECT_TRUE(a.isEmpty());
    EXPECT_EQ(err, "the file is too big: " + big + "\n");
}

// A file of exactly the bound is read; one byte more, or anything but a
// regular file, is refused unread with a reason that names it.
TEST_F(FileSystemTest, ReadRegularReadsUpToTheBoundAndNamesWhatItRefuses)
{
    put("exact", "12345");
    put("over", "123456");
    struct Case {
        std::string src;
        base::FileRefusal refusal;
        std::string why;
    };
    std::vector<Case> cases = {
        {path("exact"), base::FileRefusal::None, ""},
        {path("over"), base::FileRefusal::TooLarge, "\"" + path("over") + "\" has 6 bytes, more than the 5 it may have"},
        {path("missing"), base::FileRefusal::CannotOpen,
         "\"" + path("missing") + "\" cannot be opened: No such file or directory"},
    };
#ifndef _WIN32
    // (On Windows a folder does not open for reading, and there are no such pipes or devices.)
    ASSERT_EQ(0, ::mkfifo(path("fifo").c_str(), 0600));
    cases.push_back({dir, base::FileRefusal::NotRegular, "\"" + dir + "\" is not a regular file"});
    cases.push_back({path("fifo"), base::FileRefusal::NotRegular, "\"" + path("fifo") + "\" is not a regular file"});
    cases.push_back({"/dev/zero", base::FileRefusal::NotRegular, "\"/dev/zero\" is not a regular file"});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.src);
        CByteArray out("stale", 5);
        std::string why;
        EXPECT_EQ(c.refusal, CFileSystem::readRegular(c.src, 5, &out, &why));
        EXPECT_EQ(c.why, why);
        EXPECT_EQ(c.refusal == base::FileRefusal::None ? "12345" : "", bytes(out));
    }
#ifndef _WIN32
    // readAll says what it refused, naming it.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(CFileSystem::readAll(path("fifo")).isEmpty());
    EXPECT_EQ("the file is not a regular file: " + path("fifo") + "\n", testing::internal::GetCapturedStderr());
#endif
}

TEST_F(FileSystemTest, WriteAllCases)
{
    const CByteArray data("payload", 7);
    EXPECT_FALSE(CFileSystem::writeAll(path("none"), CByteArray()));
    EXPECT_FALSE(fs::exists(path("none")));
    EXPECT_FALSE(CFileSystem::writeAll(std::string(), data));
    EXPECT_TRUE(CFileSystem::writeAll(path("a/b/c.bin"), data));
    EXPECT_EQ(slurp(path("a/b/c.bin")), "payload");
    EXPECT_TRUE(CFileSystem::writeAll(path("a/b/c.bin"), CByteArray("x", 1)));  // truncates
    EXPECT_EQ(slurp(path("a/b/c.bin")), "x");

    const std::string before = CFileSystem::currentDirectory();
    CFileSystem::currentDirectory(dir);
    EXPECT_FALSE(CFileSystem::writeAll("bare.bin", data));  // no folder part
    EXPECT_FALSE(fs::exists(path("bare.bin")));
    EXPECT_TRUE(CFileSystem::writeAll("./bare.bin", data));
    CFileSystem::currentDirectory(before);
    EXPECT_EQ(slurp(path("bare.bin")), "payload");
}

TEST_F(FileSystemTest, WriteTextShapesAndConverts)
{
    const char in[] = {'a', '\r', '\n', 'b', '\t', 'c'};
    ASSERT_TRUE(CFileSystem::writeText(path("t/u.txt"), in, 6, base::UTF8, true, true));
    EXPECT_EQ(slurp(path("t/u.txt")), "\xEF\xBB\xBF" "a\nb    c");

    ASSERT_TRUE(CFileSystem::writeText(path("plain.txt"), "x\ry\tz", 5, base::UTF8, false, false));
    EXPECT_EQ(slurp(path("plain.txt")), "x\ry\tz");

    const std::string zhong = "中文";
    ASSERT_TRUE(CFileSystem::writeText(path("gb.txt"), zhong.data(), static_cast<int>(zhong.size()),
                                       base::GB2312, false, false));
    EXPECT_EQ(slurp(path("gb.txt")), "\xD6\xD0\xCE\xC4");

    EXPECT_FALSE(CFileSystem::writeText(std::string(), "a", 1));
    EXPECT_FALSE(CFileSystem::writeText(path("n.txt"), nullptr, 1));
    EXPECT_FALSE(CFileSystem::writeText(path("n.txt"), "a", 0));
    EXPECT_FALSE(fs::exists(path("n.txt")));
}

TEST_F(FileSystemTest, WriteTextFailedConversionKeepsOldFile)
{
    put("keep.txt", "old");
    const std::string euro = "\xE2\x82\xAC";  // not in GB2312
    EXPECT_FALSE(CFileSystem::writeText(path("keep.txt"), euro.data(), 3, base::GB2312, false, false));
    EXPECT_EQ(slurp(path("keep.txt")), "old");
}

TEST_F(FileSystemTest, PathsAndFolders)
{
    put("file", "12345");
    EXPECT_TRUE(CFileSystem::removeAll(path("not-there")));
    EXPECT_FALSE(CFileSystem::makePath(path("file")));
    EXPECT_EQ(slurp(path("file")), "12345");
    EXPECT_TRUE(CFileSystem::makePath(path("p/q/r")));
    EXPECT_TRUE(CFileSystem::isDirectory(path("p/q/r")));
    EXPECT_TRUE(CFileSystem::makePath(path("p/q")));
    EXPECT_FALSE(CFileSystem::makeDir("bare"));
    EXPECT_TRUE(CFileSystem::makeDir(path("m/n/leaf.txt")));
    EXPECT_TRUE(CFileSystem::isDirectory(path("m/n")));
    EXPECT_FALSE(fs::exists(path("m/n/leaf.txt")));
    EXPECT_TRUE(CFileSystem::removeAll(path("p")));
    EXPECT_FALSE(fs::exists(path("p")));

    EXPECT_TRUE(CFileSystem::isFile(path("file")));
    EXPECT_FALSE(CFileSystem::isFile(dir));
    EXPECT_TRUE(CFileSystem::exists(path("file")));
    EXPECT_EQ(CFileSystem::size(path("file")), 5u);
    EXPECT_TRUE(CFileSystem::copyFile(path("file"), path("copy/of/file")));
    EXPECT_EQ(slurp(path("copy/of/file")), "12345");
    EXPECT_FALSE(CFileSystem::copyFile(path("nope"), path("x")));
    EXPECT_TRUE(CFileSystem::copyFiles(path("copy"), path("tree2/copy")));
    EXPECT_EQ(slurp(path("tree2/copy/of/file")), "12345");
    EXPECT_TRUE(CFileSystem::rename(path("file"), path("renamed")));
    EXPECT_FALSE(CFileSystem::exists(path("file")));
    EXPECT_TRUE(CFileSystem::exists(path("renamed")));
}

TEST_F(FileSystemTest, PathLibraryErrorsAreReportedOnce)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(CFileSystem::size(dir), 0u);
    EXPECT_FALSE(CFileSystem::rename(path("a"), path("b")));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("CFileSystem::size: ", 0), 0u) << err;
    EXPECT_NE(err.find("\nCFileSystem::rename: "), std::string::npos) << err;
}

TEST_F(FileSystemTest, PermissionBits)
{
    put("f", "x");
    struct Case { mode_t mode; bool readable; bool executable; };
    const Case cases[] = {{0400, true, false}, {0100, false, true}, {0077, false, false}, {0500, true, true}};
    for (const auto& c : cases) {
        ASSERT_EQ(chmod(path("f").c_str(), c.mode), 0);
        EXPECT_EQ(CFileSystem::isReadable(path("f")), c.readable) << c.mode;
        EXPECT_EQ(CFileSystem::isExecutable(path("f")), c.executable) << c.mode;
    }
    EXPECT_FALSE(CFileSystem::isReadable(path("missing")));
    EXPECT_FALSE(CFileSystem::isExecutable(path("missing")));
}

TEST(CFileSystem, LexicalParts)
{
    struct Case { const char* path; const char* name; const char* suffix; const char* parent; };
    const Case cases[] = {
        {"/a/b/c.tar.gz", "c.tar.gz", ".gz", "/a/b"},
        {"/a/b/", "", "", "/a/b"},
        {"name", "name", "", ""},
        {"./x.ini", "x.ini", ".ini", "."},
        {"/", "", "", "/"},
        {".hidden", ".hidden", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CFileSystem::filename(c.path), c.name) << c.path;
        EXPECT_EQ(CFileSystem::fileSuffix(c.path), c.suffix) << c.path;
        EXPECT_EQ(CFileSystem::parentPath(c.path), c.parent) << c.path;
    }
}

TEST_F(FileSystemTest, EntryListsAreBreadthFirst)
{
    put("f1", "1");
    put("d1/f2", "22");
    put("d1/d2/f3", "333");
    fs::create_directory_symlink(path("d1"), path("link"));  // a cycle once entered

    auto names = [&](const FileInfoList& list) {
        std::vector<std::string> out;
        for (const auto& e : list)
            out.push_back(fs::path(e.filepath).lexically_relative(dir).string());
        return out;
    };
    auto has = [](const std::vector<std::string>& v, const std::string& s) {
        return std::find(v.begin(), v.end(), s) != v.end();
    };

    EXPECT_TRUE(CFileSystem::entryInfoList(path("f1"), CFileSystem::NoFilter, true).empty());
    EXPECT_EQ(names(CFileSystem::entryInfoList(dir, CFileSystem::Files, false)),
              std::vector<std::string>{"f1"});
    EXPECT_EQ(names(CFileSystem::entryInfoList(dir, CFileSystem::Files, true)),
              (std::vector<std::string>{"f1", "d1/f2", "d1/d2/f3"}));

    const auto dirsOnly = names(CFileSystem::entryInfoList(dir, CFileSystem::NoDotAndDotDot, true));
    EXPECT_EQ(dirsOnly.size(), 3u);
    EXPECT_TRUE(has(dirsOnly, "d1") && has(dirsOnly, "d1/d2") && has(dirsOnly, "link"));

    const auto all = CFileSystem::entryInfoList(dir, CFileSystem::NoFilter, true);
    EXPECT_EQ(all.size(), 6u);
    for (const auto& e : all) {
        EXPECT_TRUE(fs::path(e.filepath).is_absolute());
        const uint64_t expected = e.isRegularFile() ? fs::file_size(e.filepath) : 0u;
        EXPECT_EQ(e.size, expected) << e.filepath;
    }
}

TEST_F(FileSystemTest, FileInfoFromPath)
{
    const auto writing = CFileSystem::filetime();
    put("f", "abc");
    struct utimbuf times = {1000000000, 1234567890};
    ASSERT_EQ(utime(path("f").c_str(), &times), 0);
    FileInfo f(path("f"));
    EXPECT_EQ(f.type, FileInfo::RegularFile);
    EXPECT_EQ(f.size, 3u);
    EXPECT_EQ(f.lastWriteTime, 1234567890);
    EXPECT_EQ(f.filepath, path("f"));

    // Written by the put above, between these two readings of the clock (in
    // whole seconds; the file system's clock may lag the other by a tick).
    FileInfo d(dir);
    EXPECT_TRUE(d.isDirectory());
    EXPECT_GE(d.lastWriteTime + CFileSystem::ticksPerTime_t(), writing);
    EXPECT_LE(d.lastWriteTime, CFileSystem::filetime());

    FileInfo m(path("missing"));
    EXPECT_EQ(m.type, FileInfo::NotFound);
    EXPECT_EQ(m.lastWriteTime, 0);

    FileInfo none;
    EXPECT_EQ(none.type, FileInfo::None);
    EXPECT_TRUE(none.filepath.empty());
    EXPECT_EQ(CFileSystem::ticksPerTime_t(), 1);
}

TEST_F(FileSystemTest, CurrentDirectoryChangesOnlyToFolders)
{
    const std::string before = CFileSystem::currentDirectory();
    put("file", "x");
    testing::internal::CaptureStderr();
    CFileSystem::currentDirectory(path("file"));
    CFileSystem::currentDirectory(path("missing"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(CFileSystem::currentDirectory(), before);
    CFileSystem::currentDirectory(dir);
    EXPECT_EQ(fs::canonical(CFileSystem::currentDirectory()), fs::canonical(dir));
    CFileSystem::currentDirectory(before);
    EXPECT_EQ(CFileSystem::currentDirectory(), before);
}

TEST(CFileSystem, ModuleAndApplicationPaths)
{
    const std::string exe = fs::read_symlink("/proc/self/exe").string();
    EXPECT_EQ(CFileSystem::moduleFilePath(""), exe);
    // This library is linked statically, so its module is the executable.
    EXPECT_EQ(fs::canonical(CFileSystem::moduleFilePath("any")), fs::canonical(exe));
    EXPECT_EQ(CFileSystem::applicationDirPath(), fs::path(exe).parent_path().string());
    EXPECT_EQ(CFileSystem::applicationFileName(), fs::path(exe).filename().string());
    EXPECT_EQ(CFileSystem::moduleDirPath(""), CFileSystem::applicationDirPath());
}

TEST_F(FileSystemTest, HomeDirPathFollowsHome)
{
    const char* old = std::getenv("HOME");
    const std::string saved = old ? old : "";
    setenv("HOME", dir.c_str(), 1);
    EXPECT_EQ(CFileSystem::homeDirPath(), dir);
    if (old)
        setenv("HOME", saved.c_str(), 1);
    else
        unsetenv("HOME");
}
