/*
 * Feeds small INI texts to the reader and checks what its typed getters return, mostly from memory
 * and twice from disk. Conversions are tested with a default that differs from the text's value,
 * so a returned default can be told from a parsed value. The parse result has three forms here: 0
 * for success, the number of the first bad line, or -1 when the source can't be used. On POSIX
 * systems the last test runs in a child process, because the log's settings are read at its first
 * statement and a reader that waits on a pipe must not hang the whole run.
 */
#include "QNBase/QNINIReader.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "TestSupport.h"
#ifndef _WIN32
#include "ChildProcessSupport.h"
#include "QNBase/QNLogging.h"
#include "UnreadableFiles.h"
#endif

using base::CINIReader;

namespace {

CINIReader fromText(const std::string& text)
{
    return CINIReader(text.data(), text.size());
}

}  // namespace

TEST(CINIReader, SectionAndNameAreCaseInsensitive)
{
    CINIReader r = fromText("[Log]\nMaxLevel = 4\n");
    EXPECT_EQ(r.parseError(), 0);
    EXPECT_EQ(r.getInteger("log", "maxlevel", -1), 4);
    EXPECT_EQ(r.getInteger("LOG", "MAXLEVEL", -1), 4);
    // Lookups ignore case because section and name are joined by "=" and lowered into one key.
    EXPECT_EQ(CINIReader::makeKey("LoG", "MaxLevel"), "log=maxlevel");
}

TEST(CINIReader, IntegerConversionFollowsStrtolBaseZero)
{
    struct Case { const char* text; long expected; };
    // The prefix picks the base, so "010" is octal 8. Conversion stops at the first character that
    // doesn't fit, which turns "12abc" into 12, and the default 99 appears only when no digit was
    // read at all.
    const Case cases[] = {
        {"0x10", 16}, {"010", 8}, {"12abc", 12}, {"-7", -7}, {"abc", 99}, {"", 99},
    };
    for (const auto& c : cases) {
        CINIReader r = fromText(std::string("[s]\nk = ") + c.text + "\n");
        EXPECT_EQ(r.getInteger("s", "k", 99), c.expected) << c.text;
    }
    CINIReader r = fromText("[s]\nk=1\n");
    EXPECT_EQ(r.getInteger("s", "missing", 5), 5);
}

TEST(CINIReader, RealConversionFollowsStrtod)
{
    // A number followed by other text still counts, while text that starts with a letter yields
    // the default, just like a missing key.
    CINIReader r = fromText("[s]\na = 2.5x\nb = x2.5\n");
    EXPECT_DOUBLE_EQ(r.getReal("s", "a", 0.0), 2.5);
    EXPECT_DOUBLE_EQ(r.getReal("s", "b", 7.0), 7.0);
    EXPECT_DOUBLE_EQ(r.getReal("s", "c", 8.0), 8.0);
}

TEST(CINIReader, BooleanWordsAndDefault)
{
    struct Case { const char* text; bool defaultValue; bool expected; };
    // An unknown word gives the caller's default and not a fixed false, which is why "maybe" is
    // tried with both. The number "2" is no boolean word either.
    const Case cases[] = {
        {"Yes", false, true},  {"ON", false, true},   {"1", false, true},   {"true", false, true},
        {"No", true, false},   {"off", true, false},  {"0", true, false},   {"FALSE", true, false},
        {"maybe", true, true}, {"maybe", false, false}, {"", true, true},  {"2", false, false},
    };
    for (const auto& c : cases) {
        CINIReader r = fromText(std::string("[s]\nk = ") + c.text + "\n");
        EXPECT_EQ(r.getBoolean("s", "k", c.defaultValue), c.expected) << c.text;
    }
}

TEST(CINIReader, RepeatedKeyJoinsValuesWithLineFeed)
{
    CINIReader r = fromText("[s]\nk = 1\nk = 2\n");
    EXPECT_EQ(r.getString("s", "k", "d"), "1\n2");
    // The joined text is "1\n2", and the integer conversion stops at the line feed, so the first
    // value wins for numbers.
    EXPECT_EQ(r.getInteger("s", "k", 0), 1);
}

TEST(CINIReader, ContinuationLineAppendsToPreviousKey)
{
    CINIReader r = fromText("[s]\nk = first\n  second\n");
    EXPECT_EQ(r.get("s", "k", ""), "first\nsecond");
}

TEST(CINIReader, EmptyValueExistsButGetStringDefaults)
{
    CINIReader r = fromText("[s]\nk =\n");
    // An empty value is stored and found. Only getString treats it like a missing one, while get
    // returns the empty text as it is.
    EXPECT_TRUE(r.hasValue("s", "k"));
    EXPECT_EQ(r.getString("s", "k", "dflt"), "dflt");
    EXPECT_EQ(r.get("s", "k", "dflt"), "");
    EXPECT_FALSE(r.hasValue("s", "other"));
}

TEST(CINIReader, HasSectionNeedsASetting)
{
    CINIReader r = fromText("[empty]\n[Full]\nk=v\n[fuller]\nx=y\n");
    EXPECT_FALSE(r.hasSection("empty"));
    EXPECT_TRUE(r.hasSection("full"));
    EXPECT_TRUE(r.hasSection("FULLER"));
    // "ful" is the start of both stored section names, so a search by prefix alone would wrongly
    // find it.
    EXPECT_FALSE(r.hasSection("ful"));
}

TEST(CINIReader, ParserSyntaxOfInih)
{
    // The leading byte order mark must be skipped or it would become part of the name "top". A
    // semicolon starts a comment only after white space, so "kept ; dropped" is cut and "a;b"
    // stays whole. Settings ahead of the first section are stored under an empty section name.
    const std::string text =
        "\xEF\xBB\xBF"
        "top = before sections\n"
        "; comment line\n"
        "# hash comment\n"
        "[Sec]\n"
        "colon : value one\n"
        "inline = kept ; dropped\n"
        "nospace = a;b\n"
        "spaced   =   Mixed Case   \n"
        "[" + std::string(60, 'x') + "]\n"
        "k = v\n";
    CINIReader r = fromText(text);
    EXPECT_EQ(r.parseError(), 0);
    EXPECT_EQ(r.get("", "top", ""), "before sections");
    EXPECT_TRUE(r.hasValue("", "top"));
    EXPECT_EQ(r.get("sec", "colon", ""), "value one");
    EXPECT_EQ(r.get("sec", "inline", ""), "kept");
    EXPECT_EQ(r.get("sec", "nospace", ""), "a;b");
    EXPECT_EQ(r.get("sec", "spaced", ""), "Mixed Case");
    // Section names are cut to 49 characters.
    EXPECT_EQ(r.get(std::string(49, 'x'), "k", ""), "v");
}

TEST(CINIReader, BadLineIsReportedAndOthersKept)
{
    CINIReader r = fromText("[s]\na = 1\nthis line is bad\nb = 2\n[unclosed\nc = 3\n");
    EXPECT_EQ(r.parseError(), 3);
    EXPECT_EQ(r.getInteger("s", "a", 0), 1);
    EXPECT_EQ(r.getInteger("s", "b", 0), 2);
}

TEST(CINIReader, MissingFileGivesMinusOneAndDefaults)
{
    CINIReader r(std::string("/nonexistent/dir/config.ini"));
    EXPECT_EQ(r.parseError(), -1);
    EXPECT_EQ(r.get("a", "b", "d"), "d");
    EXPECT_EQ(r.getInteger("a", "b", 3), 3);
    EXPECT_FALSE(r.hasSection("a"));
}

TEST(CINIReader, ReadsFile)
{
    const std::string dir = omktest::makeTempDir("ini");
    const std::string path = dir + "/config.ini";
    {
        // The inner block closes the stream, which flushes the text to disk before the reader
        // opens it. The first value ends in a carriage return and line feed, and neither may show
        // up in the result.
        std::ofstream f(path);
        f << "[Address]\nDefault = 10.0.0.1\r\nSubnetMask=255.0.0.0\n";
    }
    CINIReader r(path);
    EXPECT_EQ(r.parseError(), 0);
    EXPECT_EQ(r.getString("Address", "Default", ""), "10.0.0.1");
    EXPECT_EQ(r.getString("address", "subnetmask", ""), "255.0.0.0");
    std::remove(path.c_str());
    std::remove(dir.c_str());
}

TEST(CINIReader, BufferWithoutTerminatorIsCopied)
{
    // There is no zero byte at the end. A reader that ignored the length would run on and return
    // "vX" or more.
    const char raw[] = {'[', 's', ']', '\n', 'k', '=', 'v', 'X'};
    CINIReader r(raw, sizeof(raw) - 1);  // the trailing X is outside the buffer
    EXPECT_EQ(r.get("s", "k", ""), "v");
    CINIReader empty(nullptr, 0);
    EXPECT_EQ(empty.parseError(), 0);
}

#ifndef _WIN32
// A config.ini that is a device, a pipe, a folder or a 100 MB file is found
// by the lookup like any other; the first log statement, which reads the
// log's settings from it, and every later reader refuse it at once with a
// line naming it: without waiting on it (the child would be killed) nor
// reading more of it than a config.ini may have (1 MB).
TEST(CINIReader, ConfigFileThatIsNoSmallRegularFileIsRefusedAtOnce)
{
    for (const unreadable::Kind& kind : unreadable::kinds()) {
        SCOPED_TRACE(kind.name);
        char real[PATH_MAX];
        const std::string made = omktest::makeTempDir("ini-unreadable");
        // Symbolic links in the temporary folder's path are resolved, because the path found from
        // the child's working directory and the one given to the reader must be spelled alike in
        // the expected message.
        ASSERT_NE(nullptr, ::realpath(made.c_str(), real));
        const std::string dir = real;
        ASSERT_EQ(0, ::mkdir((dir + "/config").c_str(), 0700));
        const std::string path = dir + "/config/config.ini";
        ASSERT_TRUE(kind.make(path));
        // The folder is changed before the first log statement, since that statement looks up
        // config/config.ini. The results 90 and 91 tell a failed chdir from a reader that didn't
        // refuse its input.
        const childtest::ChildRun run = childtest::runCaptured([&] {
            if (::chdir(dir.c_str()) != 0) return 90;
            QN_LOG(base::INFO) << "started";
            return CINIReader(path).parseError() == -1 ? 0 : 91;
        });
        EXPECT_EQ(0, run.status) << run.err;
        EXPECT_GE(run.readBytes, 0);
        // The limit of 2097152 bytes leaves room for other reads of the child but is far below the
        // 104857600 bytes of the big file, so reading it whole would be noticed.
        EXPECT_LT(run.readBytes, 2 << 20);
        const std::string reason = std::string(kind.name) == "a 100 MB file"
                                       ? "has 104857600 bytes, more than the 1048576 it may have"
                                       : "is not a regular file";
        const std::string line = "CINIReader: \"" + path + "\" " + reason + ": its settings are not used\n";
        // Once for the log's own settings, once for the reader above.
        size_t lines = 0;
        for (size_t at = run.err.find(line); at != std::string::npos; at = run.err.find(line, at + 1)) ++lines;
        EXPECT_EQ(2u, lines) << run.err;
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
}
#endif
