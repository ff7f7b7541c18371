// Start-up and end of the telecom layer: the messaging domain starts once per
// process (also under eight concurrent first callers), only the control bit
// starts it, and the end releases every participant and allows a new start.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "DiscoveryDomains.h"
#include "DomainParticipant.h"
#include "DomainParticipantFactoryImpl.h"
#include "QNTelecom/DDS/DomainObject.h"
#include "QNTelecom/QNTelecom.h"
#include "TelecomChild.h"

namespace {

using telecomtest::Report;
using telecomtest::runChecks;
using Clock = std::chrono::steady_clock;

std::string ini()
{
    return std::string(telecomtest::kVerboseLogSection) + "[Domain]\nID = " +
           std::to_string(omktest::kDomainTelecomStartup) + "\nLocalAddress = " + telecomtest::localAddress() + "\n";
}

long long millisSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

net::CDomainObject& domains() { return net::CDomainObject::getInstance(); }

// How often the messaging domain made its publisher.
size_t startsIn(const std::vector<std::string>& records)
{
    const std::string start =
        "[VERB] 域Domain(" + std::to_string(omktest::kDomainTelecomStartup) + ")创建Publisher，不使用QoS配置文件";
    size_t n = 0;
    for (const std::string& rec : records) n += rec == start;
    return n;
}

TEST(TelecomStartup, TheFirstControlCallStartsTheMessagingDomainOnce)
{
    runChecks(ini(), [](Report& r) {
        telecomtest::RecordCollector records("CDomainBase");
        Clock::time_point start = Clock::now();
        TelecomInitialize(entry::TELECOM_CONTROL);
        r.that(millisSince(start) >= 1500, "the first call waits 1.5 s");
        r.that(TELECOM_INIT_FLAG[0], "control entry set");
        r.equal(1u, domains().users("Domain"), "messaging domain holds its participant");
        DDS::DomainParticipant* p = domains().getDomainParticipant("Domain", 0, "MessageQosConfig", nullptr);
        domains().release("Domain");
        r.that(p != nullptr && p->get_domain_id() == omktest::kDomainTelecomStartup, "in the INI's DDS domain");

        start = Clock::now();
        TelecomInitialize(entry::TELECOM_CONTROL);
        TelecomInitialize(entry::TELECOM_DESKTOP);
        r.that(millisSince(start) < 50, "later calls return at once");
        r.equal(size_t(1), startsIn(records.records), "started once");
        r.equal(1u, domains().users("Domain"), "no further user");
        TelecomFinalize();
    });
}

TEST(TelecomStartup, OtherBitsStartNothing)
{
    runChecks(ini(), [](Report& r) {
        const Clock::time_point start = Clock::now();
        for (entry::TelecomType t : {entry::TELECOM_DATATRANS, entry::TELECOM_DATAMONITOR, entry::TELECOM_NTP,
                                     entry::TELECOM_FTP, entry::TelecomType(2 | 4 | 8 | 16)}) {
            TelecomInitialize(t);
        }
        r.that(millisSince(start) < 50, "no wait");
        for (bool set : TELECOM_INIT_FLAG) r.that(!set, "no entry set");
        r.equal(0u, domains().users("Domain"), "no messaging domain");
        r.that(DomainParticipantFactoryPeekInstance() == nullptr, "DDS untouched");
    });
}

TEST(TelecomStartup, EightConcurrentFirstCallersStartOneDomain)
{
    runChecks(ini(), [](Report& r) {
        telecomtest::RecordCollector records("CDomainBase");
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i) {
            threads.emplace_back([] { TelecomInitialize(entry::TELECOM_SIMUNODE); });
        }
        for (std::thread& t : threads) t.join();
        r.equal(size_t(1), startsIn(records.records), "started once");
        r.equal(1u, domains().users("Domain"), "one user of the participant");
        TelecomFinalize();
    });
}

TEST(TelecomStartup, FinalizeReleasesEveryParticipantAndAllowsANewStart)
{
    std::string out;
    runChecks(ini(), [](Report& r) {
        TelecomInitialize(entry::TELECOM_CONTROL);
        r.that(domains().getDomainParticipant("Other", 3, "DatagramQosConfig", nullptr) != nullptr, "another one");
        TelecomFinalize();
        r.that(!TELECOM_INIT_FLAG[0], "control entry cleared");
        r.equal(0u, domains().users("Domain"), "messaging domain released");
        r.equal(0u, domains().users("Other"), "other participant released");
        r.that(DomainParticipantFactoryPeekInstance() == nullptr, "factory finalised");

        telecomtest::RecordCollector records("CDomainBase");
        TelecomInitialize(entry::TELECOM_CONTROL);
        r.equal(size_t(1), startsIn(records.records), "started again");
        r.equal(1u, domains().users("Domain"), "messaging domain again");
        TelecomFinalize();
        TelecomFinalize();
        r.equal(0u, domains().users("Domain"), "a second end does nothing more");
    }, &out);
    // Each end of the messaging domain deletes its participant.
    size_t deletions = 0;
    for (size_t at = out.find("Delete DomainParticipant 'Domain' return code: 0\n"); at != std::string::npos;
         at = out.find("Delete DomainParticipant 'Domain'", at + 1)) {
        ++deletions;
    }
    EXPECT_EQ(size_t(2), deletions) << out;
}

std::string symbolsOf(const std::string& command)
{
    std::string text;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n = 0;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
        pclose(p);
    }
    return text;
}

TEST(TelecomStartup, TheFunctionsHaveCLinkage)
{
    const std::string archive = symbolsOf("nm --defined-only '" QNTELECOM_LIBRARY "'");
    const std::string shared = symbolsOf("nm -D --defined-only '" OMK_SHARED_LIBRARY "'");
    for (const char* name : {"TelecomInitialize", "TelecomFinalize"}) {
        const std::regex text(std::string(" T ") + name + "\n");
        EXPECT_TRUE(std::regex_search(archive, text)) << name;
        EXPECT_TRUE(std::regex_search(shared, text)) << name;
    }
}

}  // namespace
