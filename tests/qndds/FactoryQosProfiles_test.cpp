// The factory built from an XML QoS profile found through QNDDS_HOME, and
// libraries and profiles added and removed as text.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "DomainParticipantFactoryImpl.h"
#include "TestSupport.h"

namespace {

const char kProfiles[] =
    "<qndds_qos><qos_library name=\"L\"><qos_profile name=\"P\">"
    "<participantfactory_qos name=\"f\"><entity_factory><autoenable_created_entities>false"
    "</autoenable_created_entities></entity_factory><dds_log><console_mask>0</console_mask></dds_log>"
    "</participantfactory_qos>"
    "<participant_qos name=\"d\"><rtps_message_little_endian>false</rtps_message_little_endian></participant_qos>"
    "</qos_profile></qos_library></qndds_qos>";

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
        if (DomainParticipantFactoryPeekInstance() != nullptr) {
            DomainParticipantFactoryDeleteContainedEntities(DomainParticipantFactoryPeekInstance());
            EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryFinalizeInstance());
        }
        unsetenv("QNDDS_HOME");
    }
};

TEST_F(ProfileFixture, FactoryFromAProfileInTheHomeFolder)
{
    EXPECT_EQ(nullptr, DomainParticipantFactoryGetInstanceWProfile("absent.xml", "L", "P", "f"));
    DomainParticipantFactoryImpl* f = DomainParticipantFactoryGetInstanceWProfile("prof.xml", "L", "P", "f");
    ASSERT_NE(nullptr, f);
    EXPECT_FALSE(f->m_qos.entity_factory.autoenable_created_entities);
    ASSERT_EQ(1u, DDS_StringSeq_get_length(&f->m_qos.qos_profile.profile_paths));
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
    EXPECT_EQ(NOT_ENABLED, dp->m_base.m_enabled);
    EXPECT_EQ(nullptr, DomainParticipantFactoryCreateParticipantWithQosProfile(f, 50, "L", "P", "none", nullptr, 0));
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryDeleteParticipant(f, dp));
}

TEST_F(ProfileFixture, TextEditsOfTheRepository)
{
    DomainParticipantFactoryImpl* f = DomainParticipantFactoryGetInstanceWProfile("prof.xml", "L", "P", "f");
    ASSERT_NE(nullptr, f);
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
    EXPECT_EQ(nullptr, DomainParticipantFactoryGetQosLibraryFromXML(name.c_str(), found));
}

}  // namespace
