// QoS profile documents: libraries, profiles, base_name inheritance, merging
// into registered names, the repository's getters, lookups and removals.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MallocFaultHook.h"
#include "QNQosLibrary.h"
#include "QosTestSupport.h"
#include "QosXmlBuilder.h"

namespace {

using qostest::Defaulted;
using qostest::err;
using qostest::LogCapture;
using qostest::qosDiff;
using qostest::Repo;
using qostest::Rec;
using qostest::warn;
using qosxml::Doc;

// Parses a document and adds it: -1 when the text itself is malformed
// (nothing is added then), else the document's result.
int load(QosLibraryRepo* repo, const std::string& text, std::string* parseError = nullptr)
{
    // The parsed tree belongs to this local Doc and is only borrowed by the add below. The tests
    // query the repository after load() has returned, so what gets registered must not depend on
    // the tree.
    Doc doc(text);
    if (!doc.error().empty()) {
        // The message is optional, and most callers pass no pointer for it. The -1 alone tells a
        // malformed text apart, as the documents that do reach the repository here return 0 or 1.
        if (parseError != nullptr) {
            *parseError = doc.error();
        }
        return -1;
    }
    return QosLibraryRepoAddQosDocument(repo, doc.root);
}

// Gives the names in the order the lookup delivers them, which the tests compare as it is. The
// lookup's result code is dropped, so a failed lookup and an empty repository both show as an
// empty vector.
std::vector<std::string> libraries(QosLibraryRepo* repo)
{
    DDS_StringSeq names;
    QosLibraryRepoLookupQosLibrary(repo, "*", &names);
    std::vector<std::string> out;
    for (DDS_ULong i = 0; i < names._length; ++i) {
        out.push_back(qostest::text(names, i));
    }
    return out;
}

// An unknown library and a library without profiles both give an empty vector here. A test that
// has to tell them apart must call QosLibraryRepoLookupQosProfile itself and look at its result.
std::vector<std::string> profiles(QosLibraryRepo* repo, const char* library)
{
    DDS_StringSeq names;
    std::vector<std::string> out;
    if (QosLibraryRepoLookupQosProfile(repo, library, "*", &names) == 0) {
        for (DDS_ULong i = 0; i < names._length; ++i) {
            out.push_back(qostest::text(names, i));
        }
    }
    return out;
}

// The primary template has no body. The type of the out pointer picks one of the three
// specializations below, and a test that needs another kind of record must add a specialization
// first.
template <class R>
int get(QosLibraryRepo* repo, const char* lib, const char* profile, const char* name, R* out);
template <>
int get(QosLibraryRepo* repo, const char* lib, const char* profile, const char* name, DDS_DataWriterQos* out)
{
    return QosLibraryRepoGetDataWriterQos(repo, lib, profile, name, out);
}
template <>
int get(QosLibraryRepo* repo, const char* lib, const char* profile, const char* name, DDS_DataReaderQos* out)
{
    return QosLibraryRepoGetDataReaderQos(repo, lib, profile, name, out);
}
template <>
int get(QosLibraryRepo* repo, const char* lib, const char* profile, const char* name, DDS_TopicQos* out)
{
    return QosLibraryRepoGetTopicQos(repo, lib, profile, name, out);
}

// The writer history depth registered under the names, or -100 when absent.
int writerDepth(QosLibraryRepo* repo, const char* lib, const char* profile, const char* name)
{
    // The getters log errors when a name is missing, and asking for missing names is a normal use
    // of this helper. The capture has to be set up before the lookup to receive those records.
    LogCapture quiet;
    Defaulted<DDS_DataWriterQos> w;
    // The answer -100 can't be mistaken for a depth used in these documents. A writer that exists
    // but sets no depth shows 1 instead, as writer "u" does in the failed-read test.
    return get(repo, lib, profile, name, &w.q) == 0 ? w.q.history.depth : -100;
}

// Each step tests one way of naming a base. Derived inherits Base by a bare name, P reaches across
// libraries, w2 names a writer by its full path and w3 names one through P while P itself is still
// being read. Q and t2 refer to Lib::B before that library is closed. The library name holds the
// separator, so names must be split from the right: "Lib::B::P" is library "Lib::B" and profile
// "P".
const char* const kInheritance =
    "<qndds_qos>\n"
    "  <qos_library name=\"LibA\">\n"
    "    <qos_profile name=\"Base\">\n"
    "      <datawriter_qos name=\"w\"><history><depth>5</depth></history></datawriter_qos>\n"
    "      <topic_qos name=\"t\"><transport_priority><value>7</value></transport_priority></topic_qos>\n"
    "      <datareader_qos name=\"r1\"><history><depth>3</depth></history></datareader_qos>\n"
    "    </qos_profile>\n"
    "    <qos_profile name=\"Derived\" base_name=\"Base\">\n"
    "      <datawriter_qos name=\"w\"><lifespan><duration><sec>9</sec></duration></lifespan></datawriter_qos>\n"
    "      <datareader_qos name=\"r2\" base_name=\"r1\">"
    "<ownership><kind>EXCLUSIVE_OWNERSHIP_QOS</kind></ownership></datareader_qos>\n"
    "    </qos_profile>\n"
    "  </qos_library>\n"
    "  <qos_library name=\"Lib::B\" topic_filter=\"*\">\n"
    "    <qos_profile name=\"P\" base_name=\"LibA::Derived\">\n"
    "      <datawriter_qos name=\"w2\" base_name=\"LibA::Base::w\">"
    "<transport_priority><value>3</value></transport_priority></datawriter_qos>\n"
    "      <datawriter_qos name=\"w3\" base_name=\"P::w\"><ownership_strength><value>4</value></ownership_strength>"
    "</datawriter_qos>\n"
    "    </qos_profile>\n"
    "    <qos_profile name=\"Q\" base_name=\"Lib::B::P\">\n"
    "      <topic_qos name=\"t2\" base_name=\"Lib::B::P::t\"><lifespan><duration><sec>2</sec></duration></lifespan>"
    "</topic_qos>\n"
    "    </qos_profile>\n"
    "  </qos_library>\n"
    "</qndds_qos>\n";

// Follows values down the chain Base, Derived, P, Q. A value must arrive unchanged unless a later
// element sets it, and a base given on the entity itself takes the place of what the profile would
// have handed down.
TEST(QNQosLibraryRepo, InheritanceChainsGiveMergedCopies)
{
    LogCapture log;
    Repo repo;
    ASSERT_EQ(load(repo.r, kInheritance), 0) << qostest::show(log.records());
    // Inheritance that resolves must be silent, so even a warning fails the test. That includes
    // the topic_filter attribute on the second library, which has to be accepted without a record.
    EXPECT_TRUE(log.records().empty()) << qostest::show(log.records());
    // Names come back in byte order, not document order: ':' (0x3A) sorts before 'A' (0x41), so
    // "Lib::B" precedes "LibA" although it is defined second.
    EXPECT_EQ(libraries(repo.r), (std::vector<std::string>{"Lib::B", "LibA"}));
    EXPECT_EQ(profiles(repo.r, "LibA"), (std::vector<std::string>{"Base", "Derived"}));

    // One expected writer. The four numbers come from four different policies, so a merge that
    // overwrites a whole record instead of the policies that were given shows up in at least one
    // column.
    struct Row {
        const char* lib;
        const char* profile;
        const char* name;
        int depth;
        int lifespanSec;
        int priority;
        int strength;
    };
    // The seconds expected where nothing in the chain sets a lifespan, the largest 32-bit signed
    // value.
    const int inf = 2147483647;
    // Take Lib::B/P. Its w has depth 5 from Base and lifespan 9 from Derived. Its w2 is based on
    // LibA::Base::w, so it has depth 5 but no lifespan, and adds priority 3. Its w3 starts from
    // the inherited w and adds strength 4, and Q receives that w3 unchanged. Priority 128 and
    // strength 0 are what a writer shows when its chain sets neither.
    const Row writers[] = {
        {"LibA", "Base", "w", 5, inf, 128, 0},       {"LibA", "Derived", "w", 5, 9, 128, 0},
        {"Lib::B", "P", "w", 5, 9, 128, 0},          {"Lib::B", "P", "w2", 5, inf, 3, 0},
        {"Lib::B", "P", "w3", 5, 9, 128, 4},         {"Lib::B", "Q", "w3", 5, 9, 128, 4},
    };
    for (const Row& r : writers) {
        // A new record for each row keeps the values of the previous row from hiding a getter that
        // fills in too little.
        Defaulted<DDS_DataWriterQos> w;
        ASSERT_EQ(get(repo.r, r.lib, r.profile, r.name, &w.q), 0) << r.lib << "/" << r.profile << "/" << r.name;
        EXPECT_EQ(w.q.history.depth, r.depth) << r.name;
        EXPECT_EQ(w.q.lifespan.duration.sec, r.lifespanSec) << r.name;
        EXPECT_EQ(w.q.transport_priority.value, r.priority) << r.name;
        EXPECT_EQ(w.q.ownership_strength.value, r.strength) << r.name;
    }
    Defaulted<DDS_DataReaderQos> r2;
    // The base "r1" is a bare name, and Derived doesn't define it. It is found because the profile
    // already holds the copies from Base when its own children are read. Depth 3 comes from r1,
    // the ownership kind from r2's own element.
    ASSERT_EQ(get(repo.r, "LibA", "Derived", "r2", &r2.q), 0);
    EXPECT_EQ(r2.q.history.depth, 3);
    EXPECT_EQ(r2.q.ownership.kind, DDS_EXCLUSIVE_OWNERSHIP_QOS);
    Defaulted<DDS_TopicQos> t2;
    // Priority 7 was set on topic t in Base and has passed through Derived and P before t2 takes
    // it from "Lib::B::P::t". Only the lifespan of 2 seconds is t2's own.
    ASSERT_EQ(get(repo.r, "Lib::B", "Q", "t2", &t2.q), 0);
    EXPECT_EQ(t2.q.transport_priority.value, 7);
    EXPECT_EQ(t2.q.lifespan.duration.sec, 2);

    // A copy handed out can be changed freely.
    Defaulted<DDS_DataWriterQos> copy;
    // The copy gets a changed number and a new string list, so both plain and allocated content
    // are altered. The registered depth must still read 5 afterwards, not 99.
    ASSERT_EQ(get(repo.r, "LibA", "Base", "w", &copy.q), 0);
    copy.q.history.depth = 99;
    qostest::setStrings(&copy.q.receive_addresses.addresses, {"udpv4://127.0.0.1//1"});
    EXPECT_EQ(writerDepth(repo.r, "LibA", "Base", "w"), 5);
}

// One row: documents added in order, their results, the exact log records
// of the last one and a check of the repository afterwards.
struct DocRow {
    // Printed with each failed expectation, since all rows of the table run inside one test.
    const char* name;
    std::vector<std::string> docs;
    // Needs one entry for each document, because runDocRows indexes it with the document's
    // position and doesn't check the size. The values are those of load(): 0 when all went well, 1
    // when something was reported as an error.
    std::vector<int> results;
    // Complete and in order, warnings included. An empty list demands that the last document logs
    // nothing.
    std::vector<Rec> logs;
    std::function<void(QosLibraryRepo*)> check;
};

// Each row gets a repository of its own, so rows can reuse the library name "L" and can be moved
// or removed without changing the others. Only the documents inside one row build on each other.
void runDocRows(const std::vector<DocRow>& rows)
{
    LogCapture log;
    for (const DocRow& row : rows) {
        Repo repo;
        for (size_t i = 0; i < row.docs.size(); ++i) {
            // Clearing before each load leaves just the last document's records for the comparison
            // below. What earlier documents logged isn't looked at; only their result is.
            log.clear();
            EXPECT_EQ(load(repo.r, row.docs[i]), row.results[i]) << row.name << " document " << i;
        }
        // Has to run before the row's check, whose lookups may log records of their own.
        qostest::expectRecords(log, row.logs, row.name);
        // A row may leave the check out, and calling an empty std::function would throw.
        if (row.check) {
            row.check(repo.r);
        }
    }
}

// The list is captured by value because the returned function runs long after this call has ended.
// Names must be given in byte order, as libraries() returns them.
std::function<void(QosLibraryRepo*)> hasLibraries(std::vector<std::string> names)
{
    return [names](QosLibraryRepo* r) { EXPECT_EQ(libraries(r), names); };
}

// The rows pin down what survives an error. A new library with a bad profile is dropped as a
// whole, while its sibling libraries in the same document are kept and the result is still 1.
TEST(QNQosLibraryRepo, DocumentEdges)
{
    const std::string lib = "<qos_library name=\"L\">";
    const std::string libEnd = "</qos_library>";
    // Builds the log of a profile that fails to read, innermost cause first, as each level adds
    // its own line on the way out. It fits documents whose root is the library itself; below
    // <qndds_qos> the last text is "Add QoS library from element(qos_library) failed." instead.
    const auto profileFails = [](const std::string& message) {
        return std::vector<Rec>{err(message), err("QosProfileFromXMLElement failed, error in <qos_library>."),
                                err("QosLibraryFromXMLElement failed, error in <qos_library>."),
                                err("Add QoS library failed.")};
    };
    runDocRows({
        {"unknown root", {"<qos_profiles/>"}, {1}, {err("unknown root tag(qos_profiles).")}, hasLibraries({})},
        {"unknown tag between two libraries",
         {"<qndds_qos><qos_library name=\"A\"/>\n<bogus/><qos_library name=\"B\"/></qndds_qos>"},
         {1},
         {warn("line[2] Unknown tag <bogus>"), err("Add QoS library from element(bogus) failed.")},
         hasLibraries({"A", "B"})},
        {"unnamed elements are default",
         {"<qos_library><qos_profile><datawriter_qos><history><depth>4</depth></history></datawriter_qos>"
          "</qos_profile></qos_library>"},
         {0},
         {},
         [](QosLibraryRepo* r) { EXPECT_EQ(writerDepth(r, "default", "default", "default"), 4); }},
        {"two writers of one name merge",
         {lib + "<qos_profile name=\"P\"><datawriter_qos name=\"w\"><history><depth>4</depth></history>"
                "</datawriter_qos><datawriter_qos name=\"w\"><lifespan><duration><sec>3</sec></duration></lifespan>"
                "</datawriter_qos></qos_profile>" +
          libEnd},
         {0},
         {},
         [](QosLibraryRepo* r) {
             // The second element sets only a lifespan. Depth 4 can survive only if that element
             // is read on top of the first writer of that name and not on top of defaults.
             Defaulted<DDS_DataWriterQos> w;
             // A failed ASSERT here leaves just this lambda, so the remaining rows still run.
             ASSERT_EQ(get(r, "L", "P", "w", &w.q), 0);
             EXPECT_EQ(w.q.history.depth, 4);
             EXPECT_EQ(w.q.lifespan.duration.sec, 3);
         }},
        {"base profile defined later",
         {lib + "<qos_profile name=\"P\" base_name=\"Q\"/><qos_profile name=\"Q\"/>" + libEnd},
         {1},
         profileFails("line[1] unknown base profile(Q), error in <qos_profile>."),
         hasLibraries({})},
        {"empty profile base", {lib + "<qos_profile name=\"P\" base_name=\"\"/>" + libEnd}, {1},
         profileFails("line[1] split baseName () failed in tag(qos_profile)."), hasLibraries({})},
        {"separator alone", {lib + "<qos_profile name=\"P\" base_name=\"::\"/>" + libEnd}, {1},
         profileFails("line[1] split baseName (::) failed in tag(qos_profile)."), hasLibraries({})},
        {"trailing separator", {lib + "<qos_profile name=\"P\" base_name=\"L::\"/>" + libEnd}, {1},
         profileFails("line[1] split baseName (L::) failed in tag(qos_profile)."), hasLibraries({})},
        {"unknown base library", {lib + "<qos_profile name=\"P\" base_name=\"M::Q\"/>" + libEnd}, {1},
         profileFails("line[1] unknown base libraray(M), error in <qos_profile>."), hasLibraries({})},
        {"leading separator names a profile whole",
         {lib + "<qos_profile name=\"::P\"><datawriter_qos name=\"w\"><history><depth>6</depth></history>"
                "</datawriter_qos></qos_profile><qos_profile name=\"Q\" base_name=\"::P\"/>" +
          libEnd},
         {0},
         {},
         [](QosLibraryRepo* r) { EXPECT_EQ(writerDepth(r, "L", "Q", "w"), 6); }},
        {"the same library in a second document",
         {lib + "<qos_profile name=\"P1\"/>" + libEnd, lib + "<qos_profile name=\"P2\"/>" + libEnd},
         {0, 1},
         {err("duplicated qosLibrary <L>."), err("Add QoS library failed.")},
         [](QosLibraryRepo* r) { EXPECT_EQ(profiles(r, "L"), (std::vector<std::string>{"P1", "P2"})); }},
        {"QoS base defined later in the profile",
         {lib + "<qos_profile name=\"P\"><datawriter_qos name=\"a\" base_name=\"b\"/><datawriter_qos name=\"b\"/>"
                "</qos_profile>" +
          libEnd},
         {1},
         {err("line[1] failed get base qosprofile(b) failed, error in <datawriter_qos>."),
          err("line[1] DataWriterQosFromXMLElement failed, error in <qos_profile>."),
          err("QosProfileFromXMLElement failed, error in <qos_library>."),
          err("QosLibraryFromXMLElement failed, error in <qos_library>."), err("Add QoS library failed.")},
         hasLibraries({})},
        {"QoS base of another kind",
         {lib + "<qos_profile name=\"P\"><topic_qos name=\"t\"/><datareader_qos name=\"r\" base_name=\"t\"/>"
                "</qos_profile>" +
          libEnd},
         {1},
         {err("line[1] failed get base qosprofile(t) failed, error in <datareader_qos>."),
          err("line[1] DataReaderQosFromXMLElement failed, error in <qos_profile>."),
          err("QosProfileFromXMLElement failed, error in <qos_library>."),
          err("QosLibraryFromXMLElement failed, error in <qos_library>."), err("Add QoS library failed.")},
         hasLibraries({})},
        {"unknown attribute",
         {lib + "<qos_profile Name=\"P\"/>" + libEnd},
         {1},
         {err("unknown attribute(Name) in qos_profile."), err("QosProfileFromXMLElement failed, error in <qos_library>."),
          err("QosLibraryFromXMLElement failed, error in <qos_library>."), err("Add QoS library failed.")},
         hasLibraries({})},
        {"bad value deep in a policy, other libraries kept",
         {"<qndds_qos><qos_library name=\"Good\"/>" + lib +
          "\n<qos_profile name=\"P\">\n<datawriter_qos name=\"w\">\n<history><depth>x</depth></history>"
          "</datawriter_qos></qos_profile>" +
          libEnd + "</qndds_qos>"},
         {1},
         {err("invalid character x in int32 value."), err("error in nonNegativeInteger_UNLIMITED (x)."),
          err("line[4] error in <depth>."), err("line[4] error in <history>."),
          err("line[3] DataWriterQosFromXMLElement failed, error in <datawriter_qos>."),
          err("line[2] DataWriterQosFromXMLElement failed, error in <qos_profile>."),
          err("QosProfileFromXMLElement failed, error in <qos_library>."),
          err("QosLibraryFromXMLElement failed, error in <qos_library>."),
          err("Add QoS library from element(qos_library) failed.")},
         hasLibraries({"Good"})},
        {"repeated single element",
         {lib + "<qos_profile><participant_qos><gateway/><gateway/></participant_qos></qos_profile>" + libEnd},
         {1},
         {err("line[1] too many <gateway> should maxOccurs is 1."), err("line[1] error in <gateway>."),
          err("line[1] DomainParticipantQosFromXMLElement failed, error in <participant_qos>."),
          err("line[1] DomainParticipantQosFromXMLElement failed, error in <qos_profile>."),
          err("QosProfileFromXMLElement failed, error in <qos_library>."),
          err("QosLibraryFromXMLElement failed, error in <qos_library>."), err("Add QoS library failed.")},
         hasLibraries({})},
        {"unknown children are skipped",
         {lib + "<note/><qos_profile name=\"P\"><comment/></qos_profile>" + libEnd},
         {0},
         {warn("line[1] ignore unknown tag <note> in <qos_library>"),
          warn("line[1] ignore unknown tag <comment> in <qos_profile>")},
         [](QosLibraryRepo* r) { EXPECT_EQ(profiles(r, "L"), (std::vector<std::string>{"P"})); }},
    });
}

// These texts fail in the parser, so load() returns before the repository sees anything. The
// parser's message is part of the expectation, with the line where it gave up.
TEST(QNQosLibraryRepo, MalformedTextsAddNothing)
{
    struct Row {
        const char* name;
        std::string text;
        const char* parseError;
    };
    const Row rows[] = {
        {"truncated", "<qos_library name=\"L\">\n<qos_profile name=\"P\">", "[error near line 2]: unclosed tag <qos_profile>"},
        {"wrong nesting", "<qos_library><qos_profile></qos_library></qos_profile>",
         "[error near line 1]: unexpected closing tag </qos_library>"},
    };
    for (const Row& r : rows) {
        Repo repo;
        std::string error;
        EXPECT_EQ(load(repo.r, r.text, &error), -1) << r.name;
        EXPECT_EQ(error, r.parseError) << r.name;
        // The first text opens a named library before it breaks off, and even that name must not
        // turn up.
        EXPECT_EQ(libraries(repo.r), std::vector<std::string>{}) << r.name;
    }
}

// Reading an element is all or nothing for the records it touches. The test changes a registered
// writer in elements that fail further on, then in one that succeeds, and looks at the registered
// values after each.
TEST(QNQosLibraryRepo, FailedReadLeavesRegisteredRecordsAsTheyWere)
{
    LogCapture log;
    Repo repo;
    const std::string good = "<qos_library name=\"L\"><qos_profile name=\"P\"><datawriter_qos name=\"w\"><history>"
                             "<depth>5</depth></history></datawriter_qos></qos_profile></qos_library>";
    ASSERT_EQ(load(repo.r, good), 0);
    // A second document of the same library that changes w and then fails.
    const std::string bad = "<qos_library name=\"L\"><qos_profile name=\"P\"><datawriter_qos name=\"w\"><history>"
                            "<depth>7</depth></history></datawriter_qos><datawriter_qos name=\"v\"><history>"
                            "<depth>x</depth></history></datawriter_qos></qos_profile></qos_library>";
    // The new depth 7 for w is read before the bad depth of v is met. For w to stay at 5, the
    // changes must be kept apart from the registered record until the whole library has been read.
    EXPECT_EQ(load(repo.r, bad), 1);
    EXPECT_EQ(writerDepth(repo.r, "L", "P", "w"), 5);
    // v is the writer that failed, and it must not be left behind half read or with default
    // values.
    EXPECT_EQ(writerDepth(repo.r, "L", "P", "v"), -100);
    // A single profile of a registered name that fails.
    Doc profile("<qos_profile name=\"P\"><datawriter_qos name=\"w\"><history><depth>8</depth></history>"
                "</datawriter_qos><topic_qos><bad/><history><depth>y</depth></history></topic_qos></qos_profile>");
    // Here the failure sits in another kind of entity: the writer with depth 8 reads well and the
    // topic after it doesn't. The single-profile add reports failure as -1, where a document
    // reports 1.
    EXPECT_EQ(QosLibraryAddQosProfileFromXMLElement(repo.r, "L", profile.root), -1);
    EXPECT_EQ(writerDepth(repo.r, "L", "P", "w"), 5);
    // A good profile of a registered name updates it.
    Doc update("<qos_profile name=\"P\"><datawriter_qos name=\"w\"><lifespan><duration><sec>4</sec></duration>"
               "</lifespan></datawriter_qos><datawriter_qos name=\"u\"/></qos_profile>");
    EXPECT_EQ(QosLibraryAddQosProfileFromXMLElement(repo.r, "L", update.root), 0);
    Defaulted<DDS_DataWriterQos> w;
    // Depth 5 comes from the registered writer and lifespan 4 from the update, so a profile with a
    // known name is merged in, not put in place of the old one.
    ASSERT_EQ(get(repo.r, "L", "P", "w", &w.q), 0);
    EXPECT_EQ(w.q.history.depth, 5);
    EXPECT_EQ(w.q.lifespan.duration.sec, 4);
    // The element for u is empty and no writer of that name exists yet, so it shows the default
    // depth of 1.
    EXPECT_EQ(writerDepth(repo.r, "L", "P", "u"), 1);
    // A new profile through the single-profile add; an unknown library.
    Doc fresh("<qos_profile name=\"N\"/>");
    EXPECT_EQ(QosLibraryAddQosProfileFromXMLElement(repo.r, "L", fresh.root), 0);
    EXPECT_EQ(profiles(repo.r, "L"), (std::vector<std::string>{"N", "P"}));
    // The failed reads above have logged their errors into the same capture, and the next
    // comparison is meant for one record only.
    log.clear();
    // The tree of the earlier add is used again, so adding must leave it whole. Unlike reading a
    // document, this call doesn't create a library that is missing.
    EXPECT_EQ(QosLibraryAddQosProfileFromXMLElement(repo.r, "M", fresh.root), -1);
    qostest::expectRecords(log, {err("QoS library \"M\" not existed.")}, "unknown library");
}

// A base is normally copied into the record being read. When both are the same record, a copy that
// first empties its target would lose the values it is about to take.
TEST(QNQosLibraryRepo, BasesThatAreTheRecordItselfCopyNothing)
{
    LogCapture log;
    Repo repo;
    ASSERT_EQ(load(repo.r, "<qos_library name=\"L\"><qos_profile name=\"P\"><datawriter_qos name=\"w\"><history>"
                           "<depth>5</depth></history></datawriter_qos></qos_profile></qos_library>"),
              0);
    // The profile names itself as its base, its writer names itself.
    EXPECT_EQ(load(repo.r, "<qos_library name=\"L\"><qos_profile name=\"P\" base_name=\"P\"><datawriter_qos name=\"w\" "
                           "base_name=\"w\"><lifespan><duration><sec>6</sec></duration></lifespan></datawriter_qos>"
                           "</qos_profile></qos_library>"),
              1);  // the library repeats
    // Depth 5 is from the first document and lifespan 6 from the second, so neither self-reference
    // cleared the writer. The merge took effect although the load returned 1 for the repeated
    // library name.
    Defaulted<DDS_DataWriterQos> w;
    ASSERT_EQ(get(repo.r, "L", "P", "w", &w.q), 0);
    EXPECT_EQ(w.q.history.depth, 5);
    EXPECT_EQ(w.q.lifespan.duration.sec, 6);
}

// Fills a profile's writer map with names given a depth each.
void putWriters(QosProfile* p, const std::vector<std::pair<const char*, int>>& writers)
{
    for (const auto& w : writers) {
        // The map keeps this record and the key after the function returns, so both are taken from
        // the library's own allocator and not from the stack or from new.
        DDS_DataWriterQos* q = static_cast<DDS_DataWriterQos*>(QNMalloc(nullptr, sizeof(DDS_DataWriterQos)));
        // The block is raw memory. The defaults have to be filled in before the depth is set, or
        // they would overwrite it.
        DDS_DefaultDataWriterQosInitial(q);
        q->history.depth = w.second;
        // Room for the terminating zero, which the memcpy below copies along: "one" takes 4 bytes.
        const size_t n = strlen(w.first) + 1;
        char* key = static_cast<char*>(QNMalloc(nullptr, (unsigned)n));
        memcpy(key, w.first, n);
        // The map receives the pointers themselves. The key is a heap copy, so no entry points at
        // the caller's string literal.
        p->m_datawriterQosProfiles->insert(QNMakePair(static_cast<const char*>(key), q));
    }
}

// "one" is in both profiles, "two" only in the target and "three" only in the source, which covers
// replacing, keeping and adding in a single copy.
TEST(QNQosLibraryRepo, ProfileCopyReplacesNamesItHoldsAndKeepsTheRest)
{
    QosProfile* dst = QosProfileNew();
    QosProfile* src = QosProfileNew();
    putWriters(dst, {{"one", 1}, {"two", 2}});
    putWriters(src, {{"one", 11}, {"three", 33}});
    ASSERT_EQ(QosProfileCopy(dst, src), 0);
    std::vector<std::pair<std::string, int>> got;
    for (auto it = dst->m_datawriterQosProfiles->begin(); it != dst->m_datawriterQosProfiles->end(); ++it) {
        // Turning the key into a std::string makes the comparison below one of text. The pointers
        // differ from those of any literal.
        got.push_back({it->first, it->second->history.depth});
    }
    // The map iterates by name, so "three" comes before "two" whatever the order of insertion.
    EXPECT_EQ(got, (std::vector<std::pair<std::string, int>>{{"one", 11}, {"three", 33}, {"two", 2}}));
    // A null target is refused with -1, while copying a profile onto itself counts as success.
    EXPECT_EQ(QosProfileCopy(nullptr, src), -1);
    EXPECT_EQ(QosProfileCopy(dst, dst), 0);
    // The contents go first and the profile's own block after them, as the maps can't be reached
    // once the block is released. Both profiles are cleaned up, so dst must hold its own copies of
    // "one" and "three" and not share the records of src.
    QosProfileCleanUp(dst);
    QosProfileCleanUp(src);
    QNDealloc(nullptr, dst);
    QNDealloc(nullptr, src);
}

// Tests the two splitters on their own. The first takes a profile's base name apart into library
// and profile, the second finds the separators in an entity's base name.
TEST(QNQosLibraryRepo, BaseNameSplits)
{
    struct Row {
        const char* text;
        int rc;
        std::vector<int> idx;
    };
    // The four numbers are the first and last index of the library, then of the profile, both
    // inclusive. "Lib::B::P" has the library at 0 to 5, the separator at 6 and 7 and the profile
    // at 8. Without a library the first pair is -1. In "::P" nothing stands before the separator,
    // so the whole text, 0 to 2, is the profile. An empty profile part is an error.
    const Row rows[] = {
        {"P", 0, {-1, -1, 0, 0}},          {"L::P", 0, {0, 0, 3, 3}},   {"Lib::B::P", 0, {0, 5, 8, 8}},
        {"::P", 0, {-1, -1, 0, 2}},        {"", -1, {}},                {"::", -1, {}},
        {"L::", -1, {}},
    };
    for (const Row& r : rows) {
        // 7 occurs in no expected row, so an entry that the function forgets to write is noticed.
        QN_INT32 idx[4] = {7, 7, 7, 7};
        EXPECT_EQ(QosLibraryBaseNameSplit(r.text, idx, 4), r.rc) << r.text;
        // After a failure the contents of the array are left open, and callers can't count on
        // them.
        if (r.rc == 0) {
            EXPECT_EQ(std::vector<int>(idx, idx + 4), r.idx) << r.text;
        }
    }
    struct QosRow {
        const char* text;
        int lib;
        int profile;
    };
    // Each number is the index of the first colon of a separator, or -1 when that part is absent.
    // In "L::P::w" the separators begin at 1 and 4; in "Lib::B::P::t" the last two begin at 6 and
    // 9, and the one at 3 belongs to the library name. A separator at the very start or end
    // doesn't count, so "::Pw" and "a::" are plain names.
    const QosRow qosRows[] = {
        {"w", -1, -1}, {"a::", -1, -1}, {"P::w", -1, 1}, {"L::P::w", 1, 4}, {"::Pw", -1, -1}, {"Lib::B::P::t", 6, 9},
    };
    for (const QosRow& r : qosRows) {
        // Starting at 0, which no row expects, shows a position that was left unwritten.
        QN_INT32 lib = 0;
        QN_INT32 profile = 0;
        EXPECT_EQ(QosLibrarySplitBaseName(r.text, &lib, &profile), 0);
        EXPECT_EQ(lib, r.lib) << r.text;
        EXPECT_EQ(profile, r.profile) << r.text;
    }
}

TEST(QNQosLibraryRepo, GettersLookupsAndRemovals)
{
    LogCapture log;
    Repo repo;
    // Lookups in an empty repository.
    EXPECT_EQ(libraries(repo.r), std::vector<std::string>{});
    // With no libraries at all the lookup fails without logging, and the null sequence does no
    // harm. In the filled repository further down an unknown library gives -1 as well, but with an
    // error record.
    EXPECT_EQ(QosLibraryRepoLookupQosProfile(repo.r, "X", "*", nullptr), -1);
    EXPECT_TRUE(log.records().empty());
    ASSERT_EQ(load(repo.r, kInheritance), 0);
    // Adds names that differ only in the case of one letter, and an unnamed profile with an
    // unnamed writer, which the "default" row below relies on.
    ASSERT_EQ(load(repo.r, "<qndds_qos><qos_library name=\"Alpha\"/><qos_library name=\"Beta\"/>"
                           "<qos_library name=\"alpha\"><qos_profile><datawriter_qos/></qos_profile></qos_library>"
                           "</qndds_qos>"),
              0);
    struct Lookup {
        const char* pattern;
        std::vector<std::string> names;
    };
    // '*' stands for any run of characters and '?' for a single one, and case matters otherwise.
    // Capitals sort first, so "Alpha" leads and "alpha" ends the list. A pattern without a match
    // is still a success with an empty list.
    const Lookup lookups[] = {
        {"*", {"Alpha", "Beta", "Lib::B", "LibA", "alpha"}},
        {"Lib*", {"Lib::B", "LibA"}},
        {"?lpha", {"Alpha", "alpha"}},
        {"Gamma", {}},
    };
    for (const Lookup& l : lookups) {
        // A new sequence for each pattern, because a lookup keeps the names that are already in
        // it.
        DDS_StringSeq names;
        EXPECT_EQ(QosLibraryRepoLookupQosLibrary(repo.r, l.pattern, &names), 0);
        std::vector<std::string> got;
        for (DDS_ULong i = 0; i < names._length; ++i) {
            got.push_back(qostest::text(names, i));
        }
        EXPECT_EQ(got, l.names) << l.pattern;
    }
    // A sequence that already holds names keeps them; no room is made for more.
    {
        DDS_StringSeq names;
        // The repository holds five libraries as well, so the length alone couldn't tell an
        // untouched sequence from a refilled one. That is why the first entry is compared too.
        qostest::setStrings(&names, {"x", "y", "z", "u", "v"});
        QosLibraryRepoLookupQosLibrary(repo.r, "*", &names);
        EXPECT_EQ(names._length, 5u);
        EXPECT_EQ(qostest::text(names, 0), "x");
    }

    // One call on the shared repository with its result and log. The rows aren't independent: the
    // removals near the end change what the rows after them see, so their order matters.
    struct Get {
        const char* name;
        std::function<int()> call;
        int rc;
        std::vector<Rec> logs;
    };
    // The lambdas in the table write into these two records by reference. Several rows use the
    // same one, as only the result and the log are checked.
    Defaulted<DDS_DataWriterQos> w;
    Defaulted<DDS_TopicQos> t;
    // -3 means that the profile was found but has no such entity of that kind; -1 covers a null
    // argument, which logs nothing, and an unknown library or profile. A null entity name is read
    // as "default": library alpha has such a writer, LibA/Base doesn't, and the error shows the
    // name that was filled in.
    const std::vector<Get> gets = {
        {"null QoS name gives default", [&] { return QosLibraryRepoGetDataWriterQos(repo.r, "alpha", "default", nullptr, &w.q); },
         0, {}},
        {"null QoS name without a default",
         [&] { return QosLibraryRepoGetDataWriterQos(repo.r, "LibA", "Base", nullptr, &w.q); }, -3,
         {err("unknown qos qos_name(LibA Base default).")}},
        {"null library", [&] { return QosLibraryRepoGetDataWriterQos(repo.r, nullptr, "Base", "w", &w.q); }, -1, {}},
        {"null record", [&] { return QosLibraryRepoGetTopicQos(repo.r, "LibA", "Base", "t", nullptr); }, -1, {}},
        {"name of another kind", [&] { return QosLibraryRepoGetTopicQos(repo.r, "LibA", "Base", "w", &t.q); }, -3,
         {err("unknown qos qos_name(LibA Base w).")}},
        {"unknown profile", [&] { return QosLibraryRepoGetTopicQos(repo.r, "LibA", "Nope", "t", &t.q); }, -1,
         {err("unknown qos profile_name(LibA Nope)."), err("QosLibraryRepoGetQosProfile failed.")}},
        {"remove an unknown library", [&] { return QosLibraryRepoRemoveQosLibrary(repo.r, "Nope"); }, -1,
         {err("QoS library \"Nope\" not existed.")}},
        {"remove an unknown profile", [&] { return QosLibraryRemoveQosProfile(repo.r, "LibA", "Nope"); }, -1,
         {err("QoS profile \"Nope\" not existed.")}},
        {"profiles of an unknown library",
         [&] {
             // Only the result matters in this row, so the sequence lives just for the call.
             DDS_StringSeq names;
             return QosLibraryRepoLookupQosProfile(repo.r, "Nope", "*", &names);
         },
         -1, {err("QoS library \"Nope\" not existed.")}},
        // Removing a base: its heirs keep their copies.
        {"remove the base profile", [&] { return QosLibraryRemoveQosProfile(repo.r, "LibA", "Base"); }, 0, {}},
        {"heir keeps its copy", [&] { return writerDepth(repo.r, "LibA", "Derived", "w") == 5 ? 0 : 1; }, 0, {}},
        {"remove a library", [&] { return QosLibraryRepoRemoveQosLibrary(repo.r, "Lib::B"); }, 0, {}},
        {"get after removal", [&] { return QosLibraryRepoGetDataWriterQos(repo.r, "Lib::B", "P", "w", &w.q); }, -1,
         {err("unknown qos library_name(Lib::B)."), err("QosLibraryRepoGetQosProfile failed.")}},
    };
    for (const Get& g : gets) {
        // Removes the records of the row before, so that each row is compared with its own log.
        log.clear();
        EXPECT_EQ(g.call(), g.rc) << g.name;
        qostest::expectRecords(log, g.logs, g.name);
    }
    // A cleaned repository takes documents again.
    QosLibraryRepoCleanUp(repo.r);
    // The clean-up empties the repository but leaves the object usable. Loading the same document
    // then has to return 0; a library left over from before would be reported as a duplicate and
    // give 1.
    EXPECT_EQ(libraries(repo.r), std::vector<std::string>{});
    EXPECT_EQ(load(repo.r, kInheritance), 0);
    // w3 in Q stands at the end of the longest chain, so its depth of 5 shows that all the bases
    // were read anew.
    EXPECT_EQ(writerDepth(repo.r, "Lib::B", "Q", "w3"), 5);
}

// Every document of the edge cases, good or failing, read into one
// repository: deleting it returns every block the reads took.
TEST(QNQosLibraryRepo, ReadsLeaveNothingBehind)
{
    LogCapture log;
    // The mix covers new libraries, the same ones repeated, a base that can't be found, bad values
    // in registered and new records, an unknown root child and self-references. These are the
    // paths where half-built records have to be released or merged.
    const std::vector<std::string> docs = {
        kInheritance,
        kInheritance,
        "<qos_library name=\"L\"><qos_profile name=\"P\" base_name=\"Q\"/><qos_profile name=\"Q\"/></qos_library>",
        "<qos_library name=\"LibA\"><qos_profile name=\"Derived\"><datawriter_qos name=\"w\"><history><depth>x</depth>"
        "</history></datawriter_qos></qos_profile></qos_library>",
        "<qndds_qos><qos_library name=\"M\"><qos_profile><participant_qos><gateway/><gateway/></participant_qos>"
        "</qos_profile></qos_library><x/></qndds_qos>",
        "<qos_library name=\"LibA\"><qos_profile name=\"Base\" base_name=\"Base\"><datawriter_qos name=\"w\" "
        "base_name=\"w\"/></qos_profile></qos_library>",
    };
    // Comes before the repository is created, so that its blocks are counted from the first one
    // on.
    mallocfault::arm(0);
    {
        // The inner block ends the life of the repository and of the profile document before the
        // final count. In the outer scope they would still hold memory at that point.
        Repo repo;
        for (const std::string& d : docs) {
            // The results are ignored on purpose, since some of these documents fail and other
            // tests check how.
            load(repo.r, d);
        }
        Doc profile("<qos_profile name=\"Base\"><topic_qos name=\"t\"><history><depth>z</depth></history></topic_qos>"
                    "</qos_profile>");
        EXPECT_EQ(QosLibraryAddQosProfileFromXMLElement(repo.r, "LibA", profile.root), -1);
        // Removing a profile that others were derived from must release exactly its own records,
        // and the heirs are released later with the repository.
        EXPECT_EQ(QosLibraryRemoveQosProfile(repo.r, "LibA", "Base"), 0);
        // Guards the test itself: if the hook counted nothing, the zero at the end would prove
        // nothing.
        EXPECT_GT(mallocfault::live(), 0u);
    }
    mallocfault::disarm();
    EXPECT_EQ(mallocfault::live(), 0u);
}

}  // namespace
