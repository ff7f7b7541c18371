// Workspace files: exact bytes on disk, merging folder copies, and the
// conversion of request text into the locale's character set.
#include <gtest/gtest.h>

#include "CodegenTestSupport.h"
#include "WorkspaceFiles.h"

using namespace cgtest;

TEST(WorkspaceFiles, WriteFileStoresBytesAndReportsFailure)
{
    TempDir dir;
    const std::string path = dir / "Model.xml";
    EXPECT_EQ(writeFile(path, std::string("a\nb\r\nc\0d", 8)), 0);
    EXPECT_EQ(readFile(path), std::string("a\nb\r\nc\0d", 8));
    EXPECT_EQ(writeFile(path, "short"), 0);
    EXPECT_EQ(readFile(path), "short");
    EXPECT_EQ(writeFile(dir / "missing/Model.xml", "x"), -1);
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST(WorkspaceFiles, CopyDirectoryMergesAndOverwrites)
{
    TempDir dir;
    fs::create_directories(dir / "src/nested/deeper");
    putFile(dir / "src/a.txt", "new");
    putFile(dir / "src/nested/deeper/b.txt", "b");
    fs::create_directories(dir / "dst");
    putFile(dir / "dst/a.txt", "old");
    putFile(dir / "dst/keep.txt", "keep");

    EXPECT_EQ(copyDirectory(dir / "src", dir / "dst"), 0);
    EXPECT_EQ(readFile(dir / "dst/a.txt"), "new");
    EXPECT_EQ(readFile(dir / "dst/keep.txt"), "keep");
    EXPECT_EQ(readFile(dir / "dst/nested/deeper/b.txt"), "b");

    EXPECT_EQ(copyDirectory(dir / "src", dir / "fresh/sub"), 0);
    EXPECT_EQ(readFile(dir / "fresh/sub/a.txt"), "new");
}

TEST(WorkspaceFiles, CopyDirectoryRefusesBadEnds)
{
    TempDir dir;
    fs::create_directories(dir / "src");
    putFile(dir / "file", "x");
    EXPECT_EQ(copyDirectory(dir / "nothing", dir / "dst"), -1);
    EXPECT_FALSE(fs::exists(dir / "dst"));
    EXPECT_EQ(copyDirectory(dir / "src", dir / "file"), -1);
    fs::create_symlink(dir / "gone", dir / "src/dangling");
    EXPECT_EQ(copyDirectory(dir / "src", dir / "dst2"), -1);
}

TEST(WorkspaceFiles, ConversionFollowsTheCharacterSet)
{
    struct Case {
        std::string in, charset, want;
    } cases[] = {
        {"abc", "UTF-8", "abc"},
        {"", "UTF-8", ""},
        {"", "GBK", ""},
        {"中文", "UTF-8", "中文"},
        {"bad\xFF\xC0 end", "UTF-8", "bad\xEF\xBF\xBD\xEF\xBF\xBD end"},
        {"\xE4\xB8", "ANSI_X3.4-1968", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {std::string("a\0b", 3), "UTF-8", std::string("a\0b", 3)},
        {"caf\xC3\xA9", "ISO-8859-1", "caf\xE9"},
        {"x中y", "ISO-8859-1", "x?y"},
        {"中文", "GBK", "\xD6\xD0\xCE\xC4"},
        {"a\xFFz", "GBK", "a?z"},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8ToCharset(c.in, c.charset), c.want) << c.in << " " << c.charset;
    EXPECT_EQ(utf8ToAnsi("abc"), "abc");
    EXPECT_EQ(utf8ToAnsi(""), "");
}
