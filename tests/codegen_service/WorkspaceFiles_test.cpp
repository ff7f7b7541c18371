// Workspace files: exact bytes on disk, merging folder copies, symbolic
// links refused on the way, and the conversion of request text into the
// locale's character set.
#include <fcntl.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "CodegenTestSupport.h"
#include "WorkspaceFiles.h"

using namespace cgtest;

TEST(WorkspaceFiles, WriteFileStoresBytesAndReportsFailure)
{
    TempDir dir;
    const std::string path = dir / "Model.xml";
    // The explicit length of 8 keeps the zero byte and the "d" behind it; built from the bare
    // literal, the string would end after six bytes. The lone \n beside \r\n shows that line ends
    // are not translated either way.
    EXPECT_EQ(writeFile(path, std::string("a\nb\r\nc\0d", 8)), 0);
    EXPECT_EQ(readFile(path), std::string("a\nb\r\nc\0d", 8));
    // Five bytes over the earlier eight: an old tail left in the file would show in the next read.
    EXPECT_EQ(writeFile(path, "short"), 0);
    EXPECT_EQ(readFile(path), "short");
    // The parent folder is not made on the way, so the write fails and leaves nothing behind.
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
    // Present in the destination alone, so it survives only if the copy merges into the folder
    // instead of replacing it.
    putFile(dir / "dst/keep.txt", "keep");

    EXPECT_EQ(copyDirectory(dir / "src", dir / "dst"), 0);
    EXPECT_EQ(readFile(dir / "dst/a.txt"), "new");
    EXPECT_EQ(readFile(dir / "dst/keep.txt"), "keep");
    EXPECT_EQ(readFile(dir / "dst/nested/deeper/b.txt"), "b");

    // Neither "fresh" nor "sub" exists yet: unlike writeFile, the copy makes the missing levels of
    // its destination.
    EXPECT_EQ(copyDirectory(dir / "src", dir / "fresh/sub"), 0);
    EXPECT_EQ(readFile(dir / "fresh/sub/a.txt"), "new");
}

TEST(WorkspaceFiles, CopyDirectoryRefusesBadEnds)
{
    TempDir dir;
    fs::create_directories(dir / "src");
    putFile(dir / "file", "x");
    // A missing source has to be noticed before the destination is created, which the next check
    // confirms.
    EXPECT_EQ(copyDirectory(dir / "nothing", dir / "dst"), -1);
    EXPECT_FALSE(fs::exists(dir / "dst"));
    EXPECT_EQ(copyDirectory(dir / "src", dir / "file"), -1);
    // The source was empty until now, so this dangling link alone makes the copy below fail.
    fs::create_symlink(dir / "gone", dir / "src/dangling");
    EXPECT_EQ(copyDirectory(dir / "src", dir / "dst2"), -1);
}

TEST(WorkspaceFiles, ConversionFollowsTheCharacterSet)
{
    // Bad input is marked in two ways. For UTF-8 and ANSI_X3.4-1968 each undecodable byte becomes
    // EF BF BD, so the cut-off pair E4 B8 gives two marks. For the other sets a "?" stands in, one
    // per character: the three bytes of 中 give a single "?" in ISO-8859-1, while C3 A9 fits and
    // becomes E9.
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
    // No character set is passed here, so only plain ASCII and empty text are compared.
    EXPECT_EQ(utf8ToAnsi("abc"), "abc");
    EXPECT_EQ(utf8ToAnsi(""), "");
}

namespace {

// Every regular file below a folder, with its content.
std::vector<std::pair<std::string, std::string>> filesBelow(const std::string& dir)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) out.emplace_back(e.path().string(), readFile(e.path().string()));
    // Directory iteration has no defined order; sorting lets callers compare the whole list with
    // ==.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST(WorkspaceFiles, SymbolicLinksOnTheWayAreRefused)
{
    // A separate folder outside the base, so that anything written through a link turns up here.
    TempDir outside;
    putFile(outside / "target.txt", "outside");
    TempDir dir;
    fs::create_directories(dir / "src/include");
    putFile(dir / "src/include/sdk.h", "sdk");
    putFile(dir / "src/top.txt", "top");
    // Each case has its own top folder, a to h, so one case's link cannot get in the way of
    // another. A refused folder is named by its path from the base, a refused file or copied entry
    // by its name below the opened folder.
    struct Case {
        const char* name;
        std::vector<std::string> plant;  // a link below the base, and where it points
        std::vector<std::string> components;
        const char* writes;  // "file" writes Model.xml, "copy" copies src
        const char* entry;   // what the refusal names, relative to where the write began
    } cases[] = {
        {"folder component", {"a/link", "."}, {"a", "link", "M"}, "file", "a/link"},
        {"model folder", {"b/M", "."}, {"b", "M"}, "file", "b/M"},
        {"first component", {"c", "."}, {"c", "M"}, "file", "c"},
        {"link to a folder inside", {"d/M", "../inside"}, {"d", "M"}, "file", "d/M"},
        {"file", {"e/M/Model.xml", "target.txt"}, {"e", "M"}, "file", "Model.xml"},
        {"dangling file", {"f/M/Model.xml", "missing.txt"}, {"f", "M"}, "file", "Model.xml"},
        {"copied folder", {"g/M/include", "."}, {"g", "M"}, "copy", "include"},
        {"copied file", {"h/M/top.txt", "target.txt"}, {"h", "M"}, "copy", "top.txt"},
    };
    // The target of the "../inside" link, resolved from base/d. It lies within the base, and the
    // link is refused all the same.
    fs::create_directories(dir / "base/inside");
    UniqueFd base(::open((dir / "base").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(base.valid());
    for (const auto& k : cases) {
        const fs::path link = fs::path(dir / "base") / k.plant[0];
        // Makes real folders down to the link. For g/M/include, g/M opens normally and the link is
        // first met by the copy.
        fs::create_directories(link.parent_path());
        const std::string to = k.plant[1];
        // "." points at the outside folder itself, a target starting with ".." is kept relative,
        // and other names lie in the outside folder. missing.txt does not exist there, so that
        // link dangles.
        fs::create_symlink(to == "." ? fs::path(outside.path())
                           : to.rfind("..", 0) == 0 ? fs::path(to)
                                                     : fs::path(outside / to),
                           link);
        // Declared afresh for each case, so a refusal reported earlier cannot satisfy the checks
        // below.
        UniqueFd folder;
        bool created = false;
        WriteProblem problem;
        bool ok = openFolderBelow(base.get(), k.components, folder, created, problem);
        // Runs only once the folder is open. In the first four cases openFolderBelow itself must
        // refuse, and neither write is tried.
        if (ok && std::string(k.writes) == "file") ok = writeFileAt(folder.get(), "Model.xml", "xml", problem);
        if (ok && std::string(k.writes) == "copy") ok = copyDirectoryAt(dir / "src", folder.get(), problem);
        EXPECT_FALSE(ok) << k.name;
        EXPECT_EQ(problem.kind, WriteProblem::SymbolicLink) << k.name;
        EXPECT_EQ(problem.entry, k.entry) << k.name;
        // is_symlink looks at the link itself: it must be neither removed nor replaced by a real
        // file or folder.
        EXPECT_TRUE(fs::is_symlink(link)) << k.name;
    }
    // The exact list also proves that missing.txt was not created through the dangling link.
    const std::vector<std::pair<std::string, std::string>> untouched = {{outside / "target.txt", "outside"}};
    EXPECT_EQ(filesBelow(outside.path()), untouched);
    EXPECT_TRUE(fs::is_empty(dir / "base/inside"));
}

TEST(WorkspaceFiles, WritesReplaceNamesAndLeaveNoTemporaries)
{
    TempDir dir;
    UniqueFd base(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    UniqueFd folder;
    bool created = false;
    WriteProblem problem;
    ASSERT_TRUE(openFolderBelow(base.get(), {"p", "M"}, folder, created, problem));
    EXPECT_TRUE(created);
    // "created" is still true from the first call, so the second has to set it back to false when
    // both folders exist.
    ASSERT_TRUE(openFolderBelow(base.get(), {"p", "M"}, folder, created, problem));
    EXPECT_FALSE(created);
    ASSERT_TRUE(writeFileAt(folder.get(), "Model.xml", "one", problem));
    ASSERT_TRUE(writeFileAt(folder.get(), "Model.xml", "two", problem));
    EXPECT_EQ(readFile(dir / "p/M/Model.xml"), "two");
    // A folder in the way fails without a link being involved.
    fs::create_directories(dir / "p/M/sub");
    EXPECT_FALSE(writeFileAt(folder.get(), "sub", "x", problem));
    EXPECT_EQ(problem.kind, WriteProblem::Failed);
    putFile(dir / "p/file", "f");
    // The path breaks at its middle component, a regular file, so the entry reported below ends
    // there and leaves out M.
    EXPECT_FALSE(openFolderBelow(base.get(), {"p", "file", "M"}, folder, created, problem));
    EXPECT_EQ(problem.kind, WriteProblem::Failed);
    EXPECT_EQ(problem.err, ENOTDIR);
    EXPECT_EQ(problem.entry, "p/file");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir / "p/M")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    // The failed write onto "sub" counts too: a temporary left by it or by the two good writes
    // would be an extra name. Capitals sort before small letters, hence the order.
    EXPECT_EQ(names, (std::vector<std::string>{"Model.xml", "sub"}));
}
