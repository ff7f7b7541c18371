#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "GeneratorConfig.h"
#include "TestSupport.h"
#include "TextUtil.h"

namespace {

TEST(TextUtil, TextHelpers)
{
    struct Case
    {
        std::string text, pattern, replacement, replaced;
    };
    const Case cases[] = {
        {"a.b.c", ".", "::", "a::b::c"},
        {"aa", "a", "aa", "aaaa"},
        {"out\\sub\\", "\\", "/", "out/sub/"},
        {"none", "x", "y", "none"},
    };
    for (const auto& c : cases) {
        std::string t = c.text;
        replaceAll(t, c.pattern, c.replacement);
        EXPECT_EQ(t, c.replaced);
    }
    EXPECT_EQ(toUpper("xml-ex"), "XML-EX");
    EXPECT_EQ(toUpper("c++ é"), "C++ é");
    EXPECT_EQ(capitalize("abc"), "Abc");
    EXPECT_EQ(capitalize("1bc"), "1bc");
    EXPECT_EQ(capitalize(""), "");
    EXPECT_TRUE(startsWith("self->x", "self->"));
    EXPECT_FALSE(startsWith("se", "self"));
    EXPECT_TRUE(startsWith("x", ""));
}

TEST(TextUtil, PathParts)
{
    struct Case
    {
        std::string path, dir, base, idl;
    };
    const Case cases[] = {
        {"a\\b/c", "a", "b/c", "b/c"},
        {"file.idl", ".", "file.idl", "file"},
        {"dir/x.idl", "dir", "x.idl", "x"},
        {"d/a.b.idl", "d", "a.b.idl", "a"},
        {"/x.idl", "", "x.idl", "x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(directoryOf(c.path), c.dir) << c.path;
        EXPECT_EQ(baseName(c.path), c.base) << c.path;
        EXPECT_EQ(idlNameOf(c.path), c.idl) << c.path;
    }
    EXPECT_FALSE(idlNameOf("").empty());
}

TEST(TextUtil, MakeDirectoriesAnswersWhetherTheDirectoryExists)
{
    std::string root = omktest::makeTempDir("qnddsgen_dirs");
    std::ofstream(root + "/plain") << "x";
    struct Case
    {
        std::string path;
        bool result;
    };
    const Case cases[] = {
        {root + "/out/a/b", true},
        {root + "/out/a/b", true},  // already there
        {root, true},
        {root + "/plain/sub", false},  // parent is a regular file
        {root + "/plain", false},      // a regular file of that name
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(makeDirectories(c.path), c.result) << c.path;
        if (c.result) {
            EXPECT_TRUE(isDirectory(c.path));
        }
    }
    EXPECT_TRUE(isDirectory(root + "/out/a"));
    EXPECT_FALSE(isDirectory(root + "/plain"));
    std::system(("rm -rf '" + root + "'").c_str());
}

}  // namespace
