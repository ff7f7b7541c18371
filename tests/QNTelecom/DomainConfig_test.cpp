// The telecom domains' configuration from the INI file and the choice of
// the QoS profile file, each variant in a child process of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "QNBase/QNINIReader.h"
#include "QNBase/QNNetworkUtility.h"
#include "QNTelecom/DDS/DomainObject.h"
#include "TelecomChild.h"

namespace {

using telecomtest::ChildResult;
using telecomtest::Folder;
using telecomtest::Report;

// Reads the INI file of the running process into a fresh config. Names the section lacks therefore
// stay as DomainConfig's constructor leaves them, and nothing carries over from an earlier call.
// It belongs inside a child, where the case's INI file is the current one.
net::DomainConfig qosOf(const std::string& section)
{
    const base::CINIReader ini(base::qnGetCurrentConfigFile());
    net::DomainConfig config;
    net::getQosConfig(ini, section, config);
    return config;
}

TEST(DomainConfig, IniKeysGiveTheDomainParameters)
{
    // The addresses come from the host at run time, so the expected list has to be built here,
    // before the table.
    std::vector<std::string> local;
    base::CNetworkUtility::localAddresses(local);
    // ASSERT rather than EXPECT, because front() and back() of an empty vector are undefined.
    ASSERT_FALSE(local.empty());
    // Bar, comma and blank between entries; 192.0.2.7 and 198.51.100.20 are documentation addresses.
    const std::string addressText = local.front() + "|192.0.2.7," + local.back() + " 198.51.100.20";
    const std::vector<std::string> kept = {local.front(), local.back()};
    const std::string addressIni = "[Domain]\nLocalAddress = " + addressText + "\n";

    struct Case {
        const char* name;
        std::string ini;  // empty: no INI file at all
        // Runs in the child and notes differences in the Report; a text left empty means the case
        // passed.
        std::function<void(Report&)> check;
    } cases[] = {
        {"no INI file", "",
         [](Report& r) {
             net::DomainParameter p;
             // Seeded so that the check below shows the list being cleared even when no INI file
             // exists.
             p.addresses.push_back("stale");
             net::readDomainParameter("Domain", 0, p);
             // The domain id is the default passed by the caller; 8 and 30 are the defaults that
             // apply without an INI file.
             r.equal(0u, p.domainId, "domain id");
             r.equal(8u, p.livelinessAssertPeriod, "assert period");
             r.equal(30u, p.livelinessLeaseDuration, "lease");
             r.that(p.addresses.empty(), "addresses");
             const net::DomainConfig c = qosOf("MessageQosConfig");
             r.that(c.qosLibraryName.empty() && c.qosProfileName.empty() && c.participantFactoryQosName.empty() &&
                        c.participantQosName.empty() && c.dataReaderQosName.empty(),
                    "QoS names");
             r.that(!c.isEnableQosProfile() && !c.isEnableParticipantQos(), "predicates");
         }},
        {"ID 7 in Domain", "[Domain]\nID = 7\n",
         [](Report& r) {
             net::DomainParameter p;
             net::readDomainParameter("Domain", 0, p);
             r.equal(7u, p.domainId, "messaging domain id");
             // The same p is used again, so the 7 read before must be overwritten. ID in [Domain]
             // is not inherited by another domain, unlike the address list and the liveliness
             // values in the cases below.
             net::readDomainParameter("RawDataTransfer:3", 3, p);
             r.equal(3u, p.domainId, "another domain keeps its default");
             net::readDomainParameter("", 9, p);
             r.equal(9u, p.domainId, "empty name");
         }},
        {"LocalAddress keeps this host's addresses in order", addressIni,
         [kept](Report& r) {
             net::DomainParameter p;
             // This INI file has no [RawDataTransfer:3] section, so the list must come from
             // [Domain].
             net::readDomainParameter("RawDataTransfer:3", 3, p);
             r.equal(kept, p.addresses, "addresses");
         }},
        {"a raw data transfer domain's own lease",
         "[Domain]\nLivelinessLeaseDuration = 45\nLivelinessAssertPeriod = 5\n"
         "[RawDataTransfer:3]\nLivelinessLeaseDuration = 60\nLocalAddress = 192.0.2.7\n",
         [](Report& r) {
             net::DomainParameter p;
             net::readDomainParameter("RawDataTransfer:3", 3, p);
             // Each key is looked up by itself: the domain's own 60 wins over the 45 in [Domain],
             // while the assert period, absent from its own section, falls back to the 5 there.
             r.equal(60u, p.livelinessLeaseDuration, "own lease");
             r.equal(5u, p.livelinessAssertPeriod, "Domain's assert period");
             // The one configured address does not belong to this host, so filtering leaves an
             // empty list and not an error.
             r.that(p.addresses.empty(), "no local address left");
             net::readDomainParameter("RawDataTransfer:4", 4, p);
             r.equal(45u, p.livelinessLeaseDuration, "other domain's lease");
             net::readDomainParameter("Domain", 0, p);
             r.equal(45u, p.livelinessLeaseDuration, "messaging domain's lease");
         }},
        {"Enabled false leaves the entity QoS names empty",
         "[MessageQosConfig]\nQosLibraryName = lib\nQosProfileName = prof\nParticipantFactoryQosName = fac\n"
         "Enabled = false\nParticipantQosName = p\nTopicQosName = t\nPublisherQosName = pub\n"
         "SubscriberQosName = sub\nDataWriterQosName = w\nDataReaderQosName = r\n"
         "[DatagramQosConfig]\nQosLibraryName = lib2\nQosProfileName = prof2\nEnabled = true\n"
         "ParticipantQosName = p2\nTopicQosName = t2\nPublisherQosName = pub2\n"
         "SubscriberQosName = sub2\nDataWriterQosName = w2\nDataReaderQosName = r2\n",
         [](Report& r) {
             // Enabled = false holds back the six entity names. The library, profile and factory
             // names are read regardless, which is why the factory predicate below is true and the
             // participant predicate false.
             net::DomainConfig c = qosOf("MessageQosConfig");
             r.equal(std::string("lib"), c.qosLibraryName, "library");
             r.equal(std::string("prof"), c.qosProfileName, "profile");
             r.equal(std::string("fac"), c.participantFactoryQosName, "factory QoS");
             r.that(c.participantQosName.empty() && c.topicQosName.empty() && c.publisherQosName.empty() &&
                        c.subscriberQosName.empty() && c.dataWriterQosName.empty() && c.dataReaderQosName.empty(),
                    "entity names");
             r.that(c.isEnableQosProfile() && c.isEnableParticipantFactoryQos() && !c.isEnableParticipantQos(),
                    "predicates");
             // Assigning a whole new config removes "fac" from the first section; otherwise the
             // check for an absent factory name would fail.
             c = qosOf("DatagramQosConfig");
             r.that(c.participantFactoryQosName.empty(), "absent factory name");
             // Joined into one string, so two names stored in each other's place show up in a
             // single comparison.
             r.equal(std::string("p2|t2|pub2|sub2|w2|r2"),
                     c.participantQosName + "|" + c.topicQosName + "|" + c.publisherQosName + "|" +
                         c.subscriberQosName + "|" + c.dataWriterQosName + "|" + c.dataReaderQosName,
                     "entity names");
             r.that(c.isEnableParticipantQos() && c.isEnableTopicQos() && c.isEnablePublisherQos() &&
                        c.isEnableSubscriberQos() && c.isEnableDataWriterQos() && c.isEnableDataReaderQos() &&
                        !c.isEnableParticipantFactoryQos(),
                    "predicates");
             // A missing section changes nothing.
             net::getQosConfig(base::CINIReader(base::qnGetCurrentConfigFile()), "NoSuchSection", c);
             r.equal(std::string("lib2"), c.qosLibraryName, "kept library");
         }},
        {"Enbale false disables a readable profile",
         "[QosProfilesConfig]\nEnbale = false\nProfile = mine.xml\n",
         [](Report& r) {
             // Both the named file and the one for the default lookup exist, so an empty path can
             // come from the switch alone and not from a missing file.
             telecomtest::writeFile("mine.xml", "<dds/>");
             telecomtest::writeFile("QNDDS_QOS_PROFILES.xml", "<dds/>");
             telecomtest::RecordCollector records("CDomainObject");
             r.equal(std::string(), net::details::selectQosProfiles(base::CINIReader(base::qnGetCurrentConfigFile())),
                     "profile path");
             r.equal(std::vector<std::string>{"[INFO] 不使用QoS配置文件"}, records.records, "records");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder dir;
        // An empty ini marks the case without a file, so the log section must not be added there:
        // the null pointer passed below depends on the same test.
        const std::string ini = c.ini.empty() ? std::string() : telecomtest::kLogSection + c.ini;
        const ChildResult child = telecomtest::runInChild(dir.path, c.ini.empty() ? nullptr : ini.c_str(), [&c] {
            Report r;
            c.check(r);
            return r.text;
        });
        // Both checks are needed: a child that died early might leave no report text, which alone
        // would look like a pass.
        EXPECT_TRUE(child.exitedCleanly);
        EXPECT_EQ("", child.report);
    }
}

TEST(DomainConfig, ProfileFileChoiceFallsBackToTheDefaultLookup)
{
    struct Case {
        const char* name;
        const char* profile;     // the "Profile" value, null for none
        bool inWorkingFolder;    // "QNDDS_QOS_PROFILES.xml" there
        const char* qnddsHome;   // relative to the folder, null for unset
        bool inHome;             // the file under QNDDS_HOME
        std::string expected;    // the chosen path ("@" stands for the folder)
        std::vector<std::string> records;
    } cases[] = {
        {"named and readable", "mine.xml", true, nullptr, false, "mine.xml", {"[INFO] 使用QoS配置文件: mine.xml"}},
        {"unreadable, found in the working folder", "missing.xml", true, nullptr, false, "QNDDS_QOS_PROFILES.xml",
         {"[WARN] QoS配置文件（missing.xml）不可读，将查找默认QosProfiles",
          "[INFO] 在当前目录下找到QoS配置文件: QNDDS_QOS_PROFILES.xml",
          "[INFO] 使用QoS配置文件: QNDDS_QOS_PROFILES.xml"}},
        {"unreadable, found under QNDDS_HOME", "missing.xml", false, "home", true, "@/home/QNDDS_QOS_PROFILES.xml",
         {"[WARN] QoS配置文件（missing.xml）不可读，将查找默认QosProfiles",
          "[INFO] 在QNDDS_HOME目录下找到QoS配置文件: @/home/QNDDS_QOS_PROFILES.xml",
          "[INFO] 使用QoS配置文件: @/home/QNDDS_QOS_PROFILES.xml"}},
        {"QNDDS_HOME with its slash", nullptr, false, "home/", true, "@/home/QNDDS_QOS_PROFILES.xml",
         {"[INFO] 在QNDDS_HOME目录下找到QoS配置文件: @/home/QNDDS_QOS_PROFILES.xml",
          "[INFO] 使用QoS配置文件: @/home/QNDDS_QOS_PROFILES.xml"}},
        {"QNDDS_HOME without the file", "missing.xml", false, "home", false, "",
         {"[WARN] QoS配置文件（missing.xml）不可读，将查找默认QosProfiles", "[INFO] 不使用QoS配置文件"}},
        {"nothing anywhere", nullptr, false, nullptr, false, "", {"[INFO] 不使用QoS配置文件"}},
        // A device is readable without end: no profile file.
        {"a device", "/dev/zero", true, nullptr, false, "QNDDS_QOS_PROFILES.xml",
         {"[WARN] QoS配置文件（/dev/zero）不可读，将查找默认QosProfiles",
          "[INFO] 在当前目录下找到QoS配置文件: QNDDS_QOS_PROFILES.xml",
          "[INFO] 使用QoS配置文件: QNDDS_QOS_PROFILES.xml"}},
        {"a link to a device", "zero.xml", false, nullptr, false, "",
         {"[WARN] QoS配置文件（zero.xml）不可读，将查找默认QosProfiles", "[INFO] 不使用QoS配置文件"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder dir;
        // Puts the temporary folder in place of the first "@". With the folder /tmp/x,
        // "@/home/QNDDS_QOS_PROFILES.xml" becomes "/tmp/x/home/QNDDS_QOS_PROFILES.xml". Text
        // without "@" is returned unchanged, since replace() at npos would throw. One replacement
        // is enough because no table string holds two.
        auto at = [&dir](std::string s) {
            const size_t p = s.find('@');
            return p == std::string::npos ? s : s.replace(p, 1, dir.path);
        };
        std::string ini = telecomtest::kLogSection;
        // With a null profile the whole section is left out, so the lookup starts without a
        // warning about an unreadable file.
        if (c.profile != nullptr) {
            ini += std::string("[QosProfilesConfig]\nProfile = ") + c.profile + "\n";
        }
        // This file and the link below exist in every case, so which of them is tried depends on
        // the Profile value alone.
        telecomtest::writeFile(dir.path + "/mine.xml", "<dds/>");
        // The name looks like an ordinary XML file; the type of the link's target must decide, not
        // the name or the link itself.
        std::filesystem::create_symlink("/dev/zero", dir.path + "/zero.xml");
        if (c.inWorkingFolder) telecomtest::writeFile(dir.path + "/QNDDS_QOS_PROFILES.xml", "<dds/>");
        if (c.inHome) telecomtest::writeFile(dir.path + "/home/QNDDS_QOS_PROFILES.xml", "<dds/>");
        std::vector<std::string> expectedRecords;
        for (const std::string& r : c.records) expectedRecords.push_back(at(r));
        const std::string expected = at(c.expected);
        // The trailing slash of "home/" is kept here. Both spellings expect the same path with a
        // single slash, so the code under test must not add a second one. An empty string means
        // that the variable is not set below.
        const std::string home = c.qnddsHome == nullptr ? std::string() : dir.path + "/" + c.qnddsHome;
        const ChildResult child = telecomtest::runInChild(dir.path, ini.c_str(), [&] {
            // Set in the child, so the variable does not leak into the parent or into later cases.
            if (!home.empty()) ::setenv("QNDDS_HOME", home.c_str(), 1);
            // Must exist before selectQosProfiles runs, as the records arise during that call;
            // they are compared afterwards for the same reason.
            telecomtest::RecordCollector records("CDomainObject");
            Report r;
            r.equal(expected, net::details::selectQosProfiles(base::CINIReader(base::qnGetCurrentConfigFile())),
                    "profile path");
            r.equal(expectedRecords, records.records, "records");
            return r.text;
        });
        EXPECT_TRUE(child.exitedCleanly);
        EXPECT_EQ("", child.report);
    }
}

}  // namespace
