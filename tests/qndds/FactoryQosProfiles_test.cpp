// The factory built from an XML QoS profile found through QNDDS_HOME, and
// libraries and profiles added and removed as text.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "DomainParticipantFactoryImpl.h"
#include "FactorySupport.h"
#include "QNLog.h"
#include "QNQosLibrary.h"
#include "TestSupport.h"

namespace {

// One profile with a factory QoS "f" and a participant QoS "d". The flag in "f" decides whether
// new participants start enabled, and its console mask is 0. The tests write this text to files
// and also use it as the start of padded ones.
const char kProfiles[] =
    "<qndds_qos><qos_library name=\"L\"><qos_profile name=\"P\">"
    "<participantfactory_qos name=\"f\"><entity_factory><autoenable_created_entities>false"
    "</autoenable_created_entities></entity_factory><dds_log><console_mask>0</console_mask></dds_log>"
    "</participantfactory_qos>"
    "<participant_qos name=\"d\"><rtps_message_little_endian>false</rtps_message_little_endian></participant_qos>"
    "</qos_profile></qos_library></qndds_qos>";

// Every record the logger hands its listeners while it lives, with its level.
class Records {
public:
    // Registers the address of a member, so the object has to stay in place while it listens; the
    // destructor takes the listener out before the members go away.
    Records()
    {
        // The last field carries this object, which the static callback gets back as its last
        // argument.
        m_cb = {nullptr, &Records::out, nullptr, this};
        QNLogSetListener(&m_cb);
    }
    ~Records() { QNLogRemoveListener(&m_cb); }
    // Returns a copy made under the lock, so that the caller can walk through it while new records
    // may still arrive.
    std::vector<std::pair<DDS_LogType, std::string>> all()
    {
        std::lock_guard<std::mutex> l(m_lock);
        return m_texts;
    }
    // Counts records of exactly this level whose text contains the needle. Records of another
    // level are not counted even if the text matches.
    int count(DDS_LogType type, const std::string& needle)
    {
        int n = 0;
        for (const auto& r : all()) n += r.first == type && r.second.find(needle) != std::string::npos ? 1 : 0;
        return n;
    }

private:
    // Static, since the logger calls a plain function pointer; the object comes back through
    // "param". A null text is stored as an empty string, because a std::string can't be built from
    // a null pointer.
    static int out(DDS_LogType type, const char*, unsigned, const char*, const char*, const char*, unsigned,
                   const char* content, void* param)
    {
        Records* self = static_cast<Records*>(param);
        std::lock_guard<std::mutex> l(self->m_lock);
        self->m_texts.push_back({type, content == nullptr ? "" : content});
        return 0;
    }
    QNLogCallback m_cb;
    std::mutex m_lock;
    std::vector<std::pair<DDS_LogType, std::string>> m_texts;
};

// Uses two folders: "home" holds prof.xml and is named by QNDDS_HOME, "work" is the current folder
// and starts empty. A bare "prof.xml" can thus be found only through the variable.
struct ProfileFixture : ::testing::Test {
    std::string home, work;
    void SetUp() override
    {
        home = omktest::makeTempDir("profiles-home");
        work = omktest::makeTempDir("profiles-work");
        std::ofstream(home + "/prof.xml") << kProfiles;
        ASSERT_EQ(0, chdir(work.c_str()));
        setenv("QNDDS_HOME", home.c_str(), 1);
    }
    void TearDown() override
    {
        // Peek gives null when no factory exists, as in tests where each attempt to build one
        // fails; then there is nothing to finalize. Contained entities go first, before the
        // factory itself.
        if (DomainParticipantFactoryPeekInstance() != nullptr) {
            DomainParticipantFactoryDeleteContainedEntities(DomainParticipantFactoryPeekInstance());
            EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryFinalizeInstance());
        }
        // The environment belongs to the whole process, so the variable would otherwise still be
        // set for the tests that follow.
        unsetenv("QNDDS_HOME");
    }
};

TEST_F(ProfileFixture, FactoryFromAProfileInTheHomeFolder)
{
    // The failed call must leave no factory behind, or the next call would return that one instead
    // of building it from prof.xml.
    EXPECT_EQ(nullptr, DomainParticipantFactoryGetInstanceWProfile("absent.xml", "L", "P", "f"));
    DomainParticipantFactoryImpl* f = DomainParticipantFactoryGetInstanceWProfile("prof.xml", "L", "P", "f");
    ASSERT_NE(nullptr, f);
    EXPECT_FALSE(f->m_qos.entity_factory.autoenable_created_entities);
    ASSERT_EQ(1u, DDS_StringSeq_get_length(&f->m_qos.qos_profile.profile_paths));
    // The path recorded in the factory's QoS is the full one in the home folder and not the bare
    // name passed in.
    EXPECT_EQ(home + "/prof.xml", *DDS_StringSeq_get_reference(&f->m_qos.qos_profile.profile_paths, 0));
    // The listed file was loaded into the factory's repository.
    DDS_StringSeq names;
    DDS_StringSeq_initialize(&names);
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryLookupQosLibraries(f, "*", &names));
    ASSERT_EQ(1u, DDS_StringSeq_get_length(&names));
    EXPECT_STREQ("L", *DDS_StringSeq_get_reference(&names, 0));
    DDS_StringSeq_finalize(&names);
    // A second call returns the factory and reads nothing.
    EXPECT_EQ(f, DomainParticipantFactoryGetInstanceWProfile("absent.xml", "L", "P", "f"));

    DomainParticipantImpl* dp = DomainParticipantFactoryCreateParticipantWithQosProfile(f, 50, "L", "P", "d", nullptr, 0);
    ASSERT_NE(nullptr, dp);
    EXPECT_FALSE(dp->m_qos.rtps_message_little_endian);
    // The factory's profile turns automatic enabling off, so the new participant stays disabled
    // until someone enables it.
    EXPECT_EQ(NOT_ENABLED, dp->m_base.m_enabled);
    // An unknown participant QoS name gives no participant; nothing falls back to a default.
    EXPECT_EQ(nullptr, DomainParticipantFactoryCreateParticipantWithQosProfile(f, 50, "L", "P", "none", nullptr, 0));
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryDeleteParticipant(f, dp));
}

TEST_F(ProfileFixture, TextEditsOfTheRepository)
{
    DomainParticipantFactoryImpl* f = DomainParticipantFactoryGetInstanceWProfile("prof.xml", "L", "P", "f");
    ASSERT_NE(nullptr, f);
    // The rows run in order on one factory and build on each other: "M" has to exist before
    // profile "R" can be added, and the second removal fails because the first one succeeded.
    // Malformed text and a root of the wrong kind for a profile give BAD_PARAMETER, an unknown
    // root for a library gives ERROR.
    struct Case {
        const char* what;
        DDS_ReturnCode_t (*op)(DomainParticipantFactoryImpl*);
        DDS_ReturnCode_t expect;
    } cases[] = {
        {"library text", [](DomainParticipantFactoryImpl* x) {
             return DomainParticipantFactoryAddQosLibrary(x, "<qos_library name=\"M\"><qos_profile name=\"Q\"/></qos_library>");
         }, DDS_RETCODE_OK},
        {"profile with a library root", [](DomainParticipantFactoryImpl* x) {
             return DomainParticipantFactoryAddQosProfile(x, "M", "<qos_library name=\"N\"/>");
         }, DDS_RETCODE_BAD_PARAMETER},
        {"profile", [](DomainParticipantFactoryImpl* x) {
             return DomainParticipantFactoryAddQosProfile(x, "M", "<qos_profile name=\"R\"/>");
         }, DDS_RETCODE_OK},
        {"unknown root", [](DomainParticipantFactoryImpl* x) {
             return DomainParticipantFactoryAddQosLibrary(x, "<qos_profiles/>");
         }, DDS_RETCODE_ERROR},
        {"broken XML", [](DomainParticipantFactoryImpl* x) {
             return DomainParticipantFactoryAddQosLibrary(x, "<qos_library name=\"x\">");
         }, DDS_RETCODE_BAD_PARAMETER},
        {"remove profile", [](DomainParticipantFactoryImpl* x) {
             return DomainParticipantFactoryRemoveQosProfile(x, "M", "R");
         }, DDS_RETCODE_OK},
        {"remove library", [](DomainParticipantFactoryImpl* x) { return DomainParticipantFactoryRemoveQosLibrary(x, "M"); },
         DDS_RETCODE_OK},
        {"remove it again", [](DomainParticipantFactoryImpl* x) { return DomainParticipantFactoryRemoveQosLibrary(x, "M"); },
         DDS_RETCODE_ERROR},
        {"null library", [](DomainParticipantFactoryImpl* x) { return DomainParticipantFactoryRemoveQosLibrary(x, nullptr); },
         DDS_RETCODE_BAD_PARAMETER},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expect, c.op(f)) << c.what;
    }
    // A reload with files empties the repository first and loads them again.
    ASSERT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryAddQosLibrary(f, "<qos_library name=\"Z\"/>"));
    // "Z" exists only in memory, whereas "L" comes from the listed prof.xml. After the reload one
    // library is left, so "Z" is gone.
    ASSERT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryReloadQosProfiles(f));
    DDS_StringSeq names;
    DDS_StringSeq_initialize(&names);
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryLookupQosLibraries(f, "*", &names));
    EXPECT_EQ(1u, DDS_StringSeq_get_length(&names));
    DDS_StringSeq_finalize(&names);
}

TEST_F(ProfileFixture, HomePathLengthLimit)
{
    char found[512];
    // home + "/" + name + NUL of exactly 513 bytes is refused.
    std::string name(512 - home.size() - 1, 'n');
    // No file of that name exists either, so only the null result is checked here; the limit
    // itself is tested with real files in the next test.
    EXPECT_EQ(nullptr, DomainParticipantFactoryGetQosLibraryFromXML(name.c_str(), found));
}

// The lookup's messages need a running logger: a quiet factory stands first.
TEST_F(ProfileFixture, HomeFolderLookupAndItsLimit)
{
    ASSERT_NE(nullptr, omktest::StartQuietFactory("profiles-logger"));
    // Sets the current folder again after the factory start, since the warning expected below
    // depends on prof.xml not being in it.
    ASSERT_EQ(0, chdir(work.c_str()));
    // Listens from here on, so records from the factory's start are not counted.
    Records records;
    char found[512];
    QosLibraryRepo* repo = DomainParticipantFactoryGetQosLibraryFromXML("prof.xml", found);
    ASSERT_NE(nullptr, repo);
    // The caller owns the repository it gets from the lookup and has to delete it.
    QosLibraryRepoDelete(repo);
    EXPECT_EQ(home + "/prof.xml", found);
    EXPECT_EQ(1, records.count(QNLOG_WARNING, "File \"prof.xml\" not existed in current dir,find \"prof.xml\" in QNDDS_HOME(" + home + ") dir"));

    // home + "/" + path + NUL: 513 bytes refused, 512 accepted; the path runs
    // through folders short enough for the file system.
    const std::string dirs = std::string(200, 'x') + "/" + std::string(200, 'y');
    ASSERT_EQ(0, system(("mkdir -p " + home + "/" + dirs).c_str()));
    // With a home path of 30 characters, the folders take 401 and the file name 511 - 30 - 401 - 1
    // = 79. The path is then 481 long, and 30 + 1 + 481 + 1 gives 513.
    const std::string tooLong = dirs + "/" + std::string(511 - home.size() - dirs.size() - 1, 'n');
    ASSERT_EQ(513u, home.size() + 1 + tooLong.size() + 1);
    // The file really exists, so the refusal must come from the length and not from a missing
    // file.
    std::ofstream(home + "/" + tooLong) << kProfiles;
    EXPECT_EQ(nullptr, DomainParticipantFactoryGetQosLibraryFromXML(tooLong.c_str(), found));
    EXPECT_EQ(1, records.count(QNLOG_WARNING, "try to find file \"" + tooLong + "\" at QNDDS_HOMEE(" + home + ")"));
    // One character less gives 512 bytes with the final NUL, which just fills the "found" buffer.
    const std::string fits = tooLong.substr(0, tooLong.size() - 1);
    std::ofstream(home + "/" + fits) << kProfiles;
    repo = DomainParticipantFactoryGetQosLibraryFromXML(fits.c_str(), found);
    EXPECT_NE(nullptr, repo);
    if (repo != nullptr) QosLibraryRepoDelete(repo);
    EXPECT_EQ(home + "/" + fits, found);

    // An empty file gives no repository and no message of the lookup's own.
    std::ofstream(work + "/empty.xml").flush();
    // Comparing the number of records before and after shows that the lookup added none at any
    // level.
    const size_t before = records.all().size();
    EXPECT_EQ(nullptr, DomainParticipantFactoryGetQosLibraryFromXML("empty.xml", found));
    EXPECT_EQ(before, records.all().size());
}

TEST_F(ProfileFixture, EmptyProfileFileBuildsNoFactory)
{
    // The file lies in the current folder, so it is found there, yet it holds no XML to build
    // from.
    std::ofstream(work + "/empty.xml").flush();
    EXPECT_EQ(nullptr, DomainParticipantFactoryGetInstanceWProfile("empty.xml", "L", "P", "f"));
    // The failed attempt must not leave a half-built factory as the instance.
    EXPECT_EQ(nullptr, DomainParticipantFactoryPeekInstance());
}

// A profile file that is no regular file (a device read without end, also
// behind a link, a pipe, a folder) or is larger than 4 MiB is refused unread,
// with an ERROR record; one of exactly 4 MiB is read.
TEST_F(ProfileFixture, DeviceOrOversizedProfileFileIsRefusedUnread)
{
    ASSERT_NE(nullptr, omktest::StartQuietFactory("profiles-bounds"));
    ASSERT_EQ(0, chdir(work.c_str()));
#ifndef _WIN32
    // (Windows has no /dev/zero, and links need a privilege.)
    ASSERT_EQ(0, symlink("/dev/zero", (work + "/zero.xml").c_str()));
    // A pipe nobody writes must not hold the open itself.
    ASSERT_EQ(0, mkfifo((work + "/fifo.xml").c_str(), 0600));
    ASSERT_EQ(0, mkdir((work + "/folder.xml").c_str(), 0700));
#endif
    // The profiles padded with a comment to a given size.
    const auto padded = [&](const std::string& name, size_t size) {
        // The 3 is the length of the closing "-->", so head, blanks and end add up to exactly
        // "size" bytes. The padding sits in a comment and the XML stays valid.
        const std::string head = std::string(kProfiles) + "<!--";
        std::ofstream(work + "/" + name) << head << std::string(size - head.size() - 3, ' ') << "-->";
    };
    // 4u << 20 is 4194304, the largest size accepted; the next file has one byte more, so the two
    // stand on either side of the limit.
    padded("limit.xml", 4u << 20);
    padded("over.xml", (4u << 20) + 1);
    struct Case {
        const char* path;
        const char* record;  // null: read
    };
    const Case cases[] = {
#ifndef _WIN32
        {"/dev/zero", "QoS profile file \"/dev/zero\" is not a regular file."},
        {"zero.xml", "QoS profile file \"zero.xml\" is not a regular file."},
        {"fifo.xml", "QoS profile file \"fifo.xml\" is not a regular file."},
        {"folder.xml", "QoS profile file \"folder.xml\" is not a regular file."},
#endif
        {"over.xml", "QoS profile file \"over.xml\" has 4194305 bytes, more than the 4194304 a profile file may have."},
        {"limit.xml", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A new listener for each case, so that the expected count of 1 covers this lookup alone.
        Records records;
        char found[512];
        QosLibraryRepo* repo = DomainParticipantFactoryGetQosLibraryFromXML(c.path, found);
        if (c.record == nullptr) {
            EXPECT_NE(nullptr, repo);
        } else {
            EXPECT_EQ(nullptr, repo);
            EXPECT_EQ(1, records.count(QNLOG_ERROR, c.record));
        }
        if (repo != nullptr) QosLibraryRepoDelete(repo);
    }
    // Listed in a factory's profile paths, it is skipped at a reload.
    DomainParticipantFactoryImpl* f = DomainParticipantFactoryPeekInstance();
    ASSERT_NE(nullptr, f);
    DDS_StringSeq* paths = &f->m_qos.qos_profile.profile_paths;
    DDS_String zero = const_cast<DDS_String>("/dev/zero");
    ASSERT_TRUE(DDS_StringSeq_append_autosize(paths, &zero));
    Records records;
    // The reload still succeeds when it skips such a file and only logs an error. A file with
    // malformed content is treated differently: it stops the reload, as
    // ReloadStopsAtAMalformedFile shows.
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryReloadQosProfiles(f));
    EXPECT_EQ(1, records.count(QNLOG_ERROR, "QoS profile file \"/dev/zero\" is not a regular file."));
}

TEST_F(ProfileFixture, RefusedPiecesOfText)
{
    // This factory has already loaded "L" from prof.xml, which is why the "L" in the text below is
    // a repeated name.
    DomainParticipantFactoryImpl* f = DomainParticipantFactoryGetInstanceWProfile("prof.xml", "L", "P", "f");
    ASSERT_NE(nullptr, f);
    Records records;
    // The second library repeats the first one's name and is refused; the other one stays.
    EXPECT_EQ(DDS_RETCODE_ERROR,
              DomainParticipantFactoryAddQosLibrary(
                  f, "<qndds_qos><qos_library name=\"A\"/><qos_library name=\"L\"/></qndds_qos>"));
    EXPECT_EQ(1, records.count(QNLOG_ERROR, "Add QoS library from element(qos_library) failed."));
    DDS_StringSeq names;
    DDS_StringSeq_initialize(&names);
    // Looks up "A" by name: the call as a whole returned an error, but what it had added before
    // the refusal is kept.
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryLookupQosLibraries(f, "A", &names));
    EXPECT_EQ(1u, DDS_StringSeq_get_length(&names));
    DDS_StringSeq_finalize(&names);

    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, DomainParticipantFactoryAddQosProfile(f, "L", "<qos_library name=\"N\"/>"));
    EXPECT_EQ(1, records.count(QNLOG_ERROR, "Invalid XML root: qos_library."));
}

TEST_F(ProfileFixture, ReloadStopsAtAMalformedFile)
{
    DomainParticipantFactoryImpl* f = DomainParticipantFactoryGetInstanceWProfile("prof.xml", "L", "P", "f");
    ASSERT_NE(nullptr, f);
    // The paths will be prof.xml, bad.xml, later.xml in that order, so there is a good file on
    // each side of the malformed one.
    const std::string bad = work + "/bad.xml", later = work + "/later.xml";
    // The XML itself is well formed; the fault is "abc" where a number of seconds belongs.
    std::ofstream(bad) << "<qndds_qos>\n<qos_library name=\"B\">\n<qos_profile name=\"x\">"
                          "<topic_qos><deadline><period><sec>abc</sec></period></deadline></topic_qos>"
                          "</qos_profile></qos_library></qndds_qos>";
    std::ofstream(later) << "<qos_library name=\"Later\"/>";
    DDS_StringSeq* paths = &f->m_qos.qos_profile.profile_paths;
    // Makes room for three entries, the one already listed and the two appended below.
    ASSERT_TRUE(DDS_StringSeq_set_maximum(paths, 3));
    for (const std::string* p : {&bad, &later}) {
        DDS_String s = const_cast<DDS_String>(p->c_str());
        ASSERT_TRUE(DDS_StringSeq_append(paths, &s));
    }
    Records records;
    EXPECT_NE(DDS_RETCODE_OK, DomainParticipantFactoryReloadQosProfiles(f));
    std::vector<std::pair<DDS_LogType, std::string>> all = records.all();
    ASSERT_FALSE(all.empty());
    // The message about stopping has to be the very last record, so nothing may be logged for
    // later.xml after it.
    EXPECT_EQ(QNLOG_ERROR, all.back().first);
    EXPECT_NE(std::string::npos,
              all.back().second.find("Invalid format of XML file \"" + bad + "\", stop loading other files."))
        << all.back().second;
    EXPECT_GT(records.count(QNLOG_ERROR, "line["), 0) << "the reader's own record comes first";
    DDS_StringSeq names;
    DDS_StringSeq_initialize(&names);
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryLookupQosLibraries(f, "*", &names));
    // The one library left is "L": "B" from the malformed file was not kept, and "Later" was never
    // reached.
    EXPECT_EQ(1u, DDS_StringSeq_get_length(&names)) << "the first file stays, the later one is not read";
    DDS_StringSeq_finalize(&names);
}

}  // namespace
