// The Windows workspace writes: bytes stored unchanged, folders opened one
// component at a time with reparse points refused, the sdk copy merging.
#include <gtest/gtest.h>

#include "CodegenWinSupport.h"

using namespace codegen_test;
namespace fs = std::filesystem;

namespace {

// A workspace root held open, and folders opened below it.
struct HeldRoot {
    OpenFolder root;
    WriteProblem problem;
    bool created = false;
    explicit HeldRoot(const TempFolder& ws) { EXPECT_TRUE(openFolder(ws.text(), root, problem)); }
    bool below(const std::vector<std::string>& components, OpenFolder& folder)
    {
        return openFolderBelow(root.get(), components, folder, created, problem);
    }
};

TEST(CodegenWorkspaceFiles, WritesBytesUnchangedAndReplaces)
{
    TempFolder ws("write");
    const std::string file = ws.text() + "\\Model.xml";
    // Line ends stay as sent: no text-mode carriage returns.
    const std::string first = std::string("a\nb\r\nc\0d", 8);
    EXPECT_EQ(writeFile(file, first), 0);
    EXPECT_EQ(readFile(ws.path() / L"Model.xml"), first);
    EXPECT_EQ(writeFile(file, "second"), 0);
    EXPECT_EQ(readFile(ws.path() / L"Model.xml"), "second");
    EXPECT_EQ(writeFile(ws.text() + "\\missing\\Model.xml", "x"), -1);
    // Only the file itself is left: no temporary beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(ws.path()), fs::directory_iterator()), 1);
}

TEST(CodegenWorkspaceFiles, OpensAndMakesFoldersBelowTheRoot)
{
    TempFolder ws("below");
    HeldRoot held(ws);
    OpenFolder model, again, none;
    ASSERT_TRUE(held.below({"proj one", "m"}, model));
    EXPECT_TRUE(held.created);
    ASSERT_TRUE(writeFileAt(model.get(), "Model.xml", "<m/>", held.problem));
    EXPECT_EQ(readFile(ws.path() / L"proj one" / L"m" / L"Model.xml"), "<m/>");
    ASSERT_TRUE(held.below({"proj one", "m"}, again));
    EXPECT_FALSE(held.created);
    // A file in the way is no folder.
    ASSERT_TRUE(writeFileAt(model.get(), "file", "x", held.problem));
    EXPECT_FALSE(held.below({"proj one", "m", "file"}, none));
    EXPECT_EQ(held.problem.kind, WriteProblem::Failed);
    EXPECT_EQ(held.problem.entry, "proj one/m/file");
}

TEST(CodegenWorkspaceFiles, CopiesTheSdkMergingAndOverwriting)
{
    TempFolder src("sdk");
    TempFolder dst("dst");
    fs::create_directories(src.path() / L"include" / L"deep");
    ASSERT_EQ(writeFile(pathText(src.path() / L"include" / L"deep" / L"a.h"), "new a"), 0);
    ASSERT_EQ(writeFile(pathText(src.path() / L"README.txt"), "readme"), 0);
    fs::create_directories(dst.path() / L"include");
    ASSERT_EQ(writeFile(pathText(dst.path() / L"include" / L"keep.h"), "kept"), 0);
    ASSERT_EQ(writeFile(pathText(dst.path() / L"README.txt"), "old"), 0);
    EXPECT_EQ(copyDirectory(src.text(), dst.text()), 0);
    EXPECT_EQ(readFile(dst.path() / L"include" / L"deep" / L"a.h"), "new a");
    EXPECT_EQ(readFile(dst.path() / L"include" / L"keep.h"), "kept");
    EXPECT_EQ(readFile(dst.path() / L"README.txt"), "readme");
    EXPECT_EQ(copyDirectory(src.text() + "\\missing", dst.text() + "\\new"), -1);
    EXPECT_FALSE(fs::exists(dst.path() / L"new"));
}

// Wine lets a folder be renamed while it is held open without
// FILE_SHARE_DELETE: labelled wine_unsupported.
TEST(CodegenWorkspaceFiles, HeldFolderCannotBeRenamed)
{
    TempFolder ws("held");
    HeldRoot held(ws);
    OpenFolder model;
    ASSERT_TRUE(held.below({"proj", "m"}, model));
    EXPECT_FALSE(MoveFileW((ws.path() / L"proj").c_str(), (ws.path() / L"moved").c_str()));
    EXPECT_FALSE(MoveFileW((ws.path() / L"proj" / L"m").c_str(), (ws.path() / L"moved").c_str()));
}

// Wine keeps symbolic links as host links, which it follows without
// showing a reparse point: labelled wine_unsupported.
TEST(CodegenWorkspaceFiles, ReparsePointsAreRefused)
{
    TempFolder ws("link");
    TempFolder elsewhere("elsewhere");
    const fs::path link = ws.path() / L"link";
    if (!CreateSymbolicLinkW(link.c_str(), elsewhere.path().c_str(),
                             SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
        GTEST_SKIP() << "no symbolic links here (error " << GetLastError() << ")";
    HeldRoot held(ws);
    OpenFolder model;
    EXPECT_FALSE(held.below({"link", "m"}, model));
    EXPECT_EQ(held.problem.kind, WriteProblem::SymbolicLink);
    EXPECT_EQ(held.problem.entry, "link");
    EXPECT_TRUE(fs::is_empty(elsewhere.path()));
    // A file name that is a link is refused, not written through.
    const fs::path fileLink = ws.path() / L"Model.xml";
    ASSERT_TRUE(CreateSymbolicLinkW(fileLink.c_str(), (elsewhere.path() / L"target").c_str(),
                                    SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE));
    EXPECT_FALSE(writeFileAt(held.root.get(), "Model.xml", "x", held.problem));
    EXPECT_EQ(held.problem.kind, WriteProblem::SymbolicLink);
    EXPECT_TRUE(fs::is_empty(elsewhere.path()));
}

}  // namespace
