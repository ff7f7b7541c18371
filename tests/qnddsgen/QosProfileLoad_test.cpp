/*
 * Runs the generator once on a one-struct IDL, then takes the XML it wrote through parser, profile
 * repository and writer QoS lookup.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DataWriterQos.h"
#include "GenRun.h"
#include "QNQosLibrary.h"
#include "QNXMLParser.h"
#include "TestSupport.h"

namespace {

// The profile file qnddsgen writes for the XML example kinds loads through
// the library's profile reader and gives the writer QoS its examples ask for.
TEST(QosProfileFile, LoadsThroughTheLibrarysProfileReader)
{
    std::string dir = omktest::makeTempDir("qnddsgen_qos");
    // The temporary stream closes at the end of this statement, so the IDL is on disk before the
    // generator starts.
    std::ofstream(dir + "/shapes.idl") << "struct Shape { long x; };\n";
    auto r = gentest::runGen({"-i", "shapes.idl", "-d", "out", "-l", "C", "-e", "xml-sim"}, dir);
    ASSERT_EQ(r.status, 0) << r.out;
    std::ifstream in(dir + "/out/QNDDS_QOS_PROFILES.xml");
    std::stringstream text;
    text << in.rdbuf();
    std::string xml = text.str();
    // The parser gets a writable copy and its exact length, with no terminating zero.
    std::vector<char> buf(xml.begin(), xml.end());
    QNXMLElement* root = QNXMLParseString(buf.data(), buf.size());
    ASSERT_NE(root, nullptr);
    QosLibraryRepo* repo = QosLibraryRepoNew();
    EXPECT_EQ(QosLibraryRepoAddQosDocument(repo, root), 0);
    EXPECT_NE(QosLibraryRepoGetQosProfile(repo, "default_lib", "default_profile"), nullptr);
    DDS_DataWriterQos qos;
    DDS_DefaultDataWriterQosInitial(&qos);
    EXPECT_EQ(QosLibraryRepoGetDataWriterQos(repo, "default_lib", "default_profile", "DataWriterReliability", &qos), 0);
    // DDS writers default to reliable and keep-last by the standard, so the history check is the
    // one that shows the profile took effect.
    EXPECT_EQ(qos.reliability.kind, DDS_RELIABLE_RELIABILITY_QOS);
    EXPECT_EQ(qos.history.kind, DDS_KEEP_ALL_HISTORY_QOS);
    DDS_DataWriterQosDestroy(&qos);
    QosLibraryRepoDelete(repo);
    QNXMLFree(root);
    // A failed ASSERT returns earlier and leaves the folder behind; failed EXPECTs still reach
    // this removal.
    std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
