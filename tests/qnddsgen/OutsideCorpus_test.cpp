// IDL files from outside this project: the statistics types of Fast DDS,
// converted to the dialect qnddsgen reads, give the type, entity and example
// files through -l C and -l C++ (the build compiles and links both),
// and the Cyclone DDS type-object IDL is refused at its first constant. A
// file the system lacks skips its case with a message.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "GenRun.h"
#include "TestSupport.h"
#include "TextUtil.h"

namespace {

using gentest::readFile;

// Opens the file for reading, so one that is present but unreadable counts as absent and its case
// is skipped.
bool exists(const std::string& path) { return std::ifstream(path).good(); }

std::vector<std::string> filesIn(const std::string& dir)
{
    std::vector<std::string> names;
    // A folder that cannot be opened gives the same empty list as an empty one, so the caller
    // cannot tell the two apart.
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

// Gives each case a folder of its own for the converted IDL and the output, removed afterwards
// even when an assertion ended the case early.
class OutsideCorpus : public ::testing::Test
{
protected:
    void SetUp() override { dir = omktest::makeTempDir("qnddsgen_corpus"); }
    // The quotes keep a path with blanks in one piece for the shell.
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
    gentest::RunResult convert(const std::string& from, const std::string& to)
    {
        // The converter is a Python script; it reads the installed IDL in place and writes only
        // into the case's folder.
        return gentest::runProgram(PYTHON3_EXE, {CORPUS_CONVERTER, from, dir + "/" + to});
    }
    std::string dir;
};

TEST_F(OutsideCorpus, FastDdsStatisticsTypes)
{
    if (!exists(CORPUS_STATISTICS_IDL))
        GTEST_SKIP() << CORPUS_STATISTICS_IDL << " is not installed (libfastrtps-dev)";
    // The IDL may have been installed after the build was configured. Then there are no compiled
    // files to compare with, and the case fails with advice instead of being skipped.
    ASSERT_NE(std::string(CORPUS_STATISTICS_BUILT), "")
        << "the build found no " << CORPUS_STATISTICS_IDL << ": configure again to compile its C";
    auto c = convert(CORPUS_STATISTICS_IDL, "statistics.idl");
    ASSERT_EQ(c.status, 0) << c.out;
    // The run starts in `dir`, so the relative names of the input and of the output folder are
    // looked up there.
    auto r = gentest::runGen({"-i", "statistics.idl", "-d", "out", "-l", "C", "-e", "normal"}, dir);
    ASSERT_EQ(r.status, 0) << r.out;
    // The whole log is compared, so a single warning about these types would fail the case too.
    EXPECT_EQ(r.out, "[Info] 生成成功\n\n");
    for (const char* suffix : {".h", ".c", "DataReader.h", "DataReader.c", "DataWriter.h", "DataWriter.c",
                               "TypeSupport.h", "TypeSupport.c", "_publication.c", "_subscription.c"}) {
        // The leading /out belongs to this run only: substr(4) turns /out/statistics.h into
        // /statistics.h, the name below the folder of the built files.
        const std::string name = std::string("/out/statistics") + suffix;
        // Two empty texts would compare equal below, so the file is first shown to have content.
        EXPECT_FALSE(readFile(dir + name).empty()) << name;
        // What the build compiled is what this run writes.
        EXPECT_EQ(readFile(dir + name), readFile(std::string(CORPUS_STATISTICS_BUILT) + name.substr(4))) << name;
    }
    // Module-qualified C names, the IDL's own name registered; nested module types get support too.
    const std::string support = readFile(dir + "/out/statisticsTypeSupport.c");
    EXPECT_NE(support.find("const DDS_Char* eprosima_fastdds_statistics_DiscoveryTime_TYPENAME = \"DiscoveryTime\";"),
              std::string::npos);
    EXPECT_NE(support.find("DDS_TypeSupport eprosima_fastdds_statistics_detail_GUID_sTypeSupport_instance = {"),
              std::string::npos);
    EXPECT_NE(readFile(dir + "/out/statisticsDataReader.h")
                  .find("QNDDSUserDataReader(eprosima_fastdds_statistics_DataDataReader, "
                        "eprosima_fastdds_statistics_DataSeq, eprosima_fastdds_statistics_Data);"),
              std::string::npos);
}

TEST_F(OutsideCorpus, FastDdsStatisticsTypesThroughCpp)
{
    if (!exists(CORPUS_STATISTICS_IDL))
        GTEST_SKIP() << CORPUS_STATISTICS_IDL << " is not installed (libfastrtps-dev)";
    ASSERT_NE(std::string(CORPUS_STATISTICS_BUILT), "")
        << "the build found no " << CORPUS_STATISTICS_IDL << ": configure again to compile its C++";
    auto c = convert(CORPUS_STATISTICS_IDL, "statistics.idl");
    ASSERT_EQ(c.status, 0) << c.out;
    // The two spellings of module names give different code, so each mode has its own output
    // folder and its own set of built files.
    for (const std::string mode : {"namespace", "prefix"}) {
        SCOPED_TRACE(mode);
        const std::string out = "out_" + mode;
        auto r = gentest::runGen({"-i", "statistics.idl", "-d", out, "-l", "C++", "-m", mode, "-e", "normal"}, dir);
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(r.out, "[Info] 生成成功\n\n");
        for (const char* suffix : {".h", ".cpp", "DataReader.h", "DataWriter.h", "TypeSupport.h", "TypeSupport.cpp",
                                   "_publication.cpp", "_subscription.cpp"}) {
            // For the namespace mode and .h, this run's out_namespace/statistics.h is compared
            // with the same name in the built folder whose name ends in _cpp_namespace.
            const std::string name = std::string("/statistics") + suffix;
            EXPECT_FALSE(readFile(dir + "/" + out + name).empty()) << name;
            // What the build compiled is what this run writes.
            EXPECT_EQ(readFile(dir + "/" + out + name),
                      readFile(std::string(CORPUS_STATISTICS_BUILT) + "_cpp_" + mode + name))
                << name;
        }
    }
}

TEST_F(OutsideCorpus, CycloneTypeObjectIdlRefusedAtItsFirstConstant)
{
    if (!exists(CORPUS_TYPEINFO_IDL))
        GTEST_SKIP() << CORPUS_TYPEINFO_IDL << " is not installed (cyclonedds-dev)";
    // Where the first constant stands in the installed file; the conversion keeps lines.
    std::istringstream original(readFile(CORPUS_TYPEINFO_IDL));
    std::string text;
    int line = 0, column = 0;
    // Stops at the first hit, because `line` is then no longer 0. Lines count from 1, as in the
    // compiler's message.
    for (int n = 1; line == 0 && std::getline(original, text); ++n) {
        std::size_t at = text.find_first_not_of(" \t");
        // The word must be the first on its line, and the blank after it keeps longer words that
        // begin alike from matching.
        if (at != std::string::npos && text.compare(at, 6, "const ") == 0) {
            line = n;
            // Columns count from 1 too: behind four blanks `at` is 4 and the column is 5.
            column = static_cast<int>(at) + 1;
        }
    }
    // Without a constant the expected message could not be built, so a changed system file ends
    // the case here with a clear reason.
    ASSERT_GT(line, 0) << "no constant in " << CORPUS_TYPEINFO_IDL;
    auto c = convert(CORPUS_TYPEINFO_IDL, "ddsi_xt_typeinfo.idl");
    ASSERT_EQ(c.status, 0) << c.out;
    auto r = gentest::runGen({"-i", "ddsi_xt_typeinfo.idl", "-d", "out", "-l", "C", "-e", "normal"}, dir);
    EXPECT_EQ(r.status, 255);
    const std::string where = "[Error] failed to parse file \"ddsi_xt_typeinfo.idl\", syntax error near \"const\" from (" +
        std::to_string(line) + ", " + std::to_string(column) + ")";
    // Searching backwards from position 0 can match only there, so the log has to begin with this
    // message; text after it is allowed.
    EXPECT_EQ(r.out.rfind(where, 0), 0u) << r.out;
    // A syntax error must stop the run before any generator writes a file.
    EXPECT_TRUE(filesIn(dir + "/out").empty());
    EXPECT_FALSE(isDirectory(dir + "/template"));
}

}  // namespace
