// The domain object: one participant per domain name from the INI file, the
// factory with or without the profile file, and releases that leave alone
// what others in the process still hold. Each variant runs in a child.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "DiscoveryDomains.h"
#include "DomainParticipant.h"
#include "DomainParticipantFactory.h"
#include "DomainParticipantFactoryImpl.h"
#include "Publisher.h"
#include "Subscriber.h"
#include "TelecomChild.h"
#include "TelecomMessageTypeSupport.h"
#include "QNTelecom/DDS/DomainObject.h"

namespace {

using telecomtest::runChecks;
using telecomtest::Report;

// The domain id as text, needed both for the INI file and inside the expected records.
const std::string kId = std::to_string(omktest::kDomainTelecomObject);

// Must stay above kLocator: constants in one source file are initialised from top to bottom, and
// kLocator is built from this one.
const std::string kLocal = telecomtest::localAddress();
const std::string kLocator = "udpv4://" + kLocal + "//0";
const char kNoProfile[] = "[INFO] 不使用QoS配置文件";

// Messaging in the test's domain, on one address of this host.
std::string iniWith(const std::string& more)
{
    // The extra text follows the keys of [Domain], so it has to begin with a section header of its
    // own; a bare key would land in [Domain].
    return std::string(telecomtest::kLogSection) + "[Domain]\nID = " + kId + "\nLocalAddress = " + kLocal + "\n" +
           more;
}

std::string profilesFile()
{
    // Absolute: __FILE__ is relative where ccache rewrites paths, and the child changes folder.
    return std::string(TELECOM_TEST_SOURCE_DIR) + "/TelecomQosProfiles.xml";
}


// What the child has written to its standard output so far.
size_t printedSoFar()
{
    // Buffered output would not be in the file yet, and a size taken without the flush could hide
    // a line or count it later.
    fflush(stdout);
    return telecomtest::readFile("stdout.txt").size();
}

size_t countOf(const std::string& text, const std::string& needle)
{
    // The search resumes one character after each hit, so overlapping matches count too: "aa"
    // occurs twice in "aaa".
    size_t n = 0;
    for (size_t p = text.find(needle); p != std::string::npos; p = text.find(needle, p + 1)) ++n;
    return n;
}

net::CDomainObject& domains()
{
    // The singleton is used inside the children, so its participants and counts end with the child
    // and do not reach the next test.
    return net::CDomainObject::getInstance();
}

TEST(DomainObject, OneNameGivesOneParticipantAndItsStoredConfiguration)
{
    // Two QoS sections with different libraries, so the stored configuration can be told apart
    // from one read anew on the second request.
    runChecks(iniWith("[MessageQosConfig]\nQosLibraryName = lib\n[OtherQos]\nQosLibraryName = other\n"), [](Report& r) {
        telecomtest::RecordCollector records("CDomainObject");
        net::DomainConfig first;
        DDS::DomainParticipant* p = domains().getDomainParticipant("Domain", 0, "MessageQosConfig", &first);
        r.that(p != nullptr, "participant");
        // The next check dereferences p, so the child reports the failure and stops here.
        if (p == nullptr) return;
        // The id from [Domain] takes precedence over the 0 passed as default.
        r.equal(static_cast<unsigned>(omktest::kDomainTelecomObject), static_cast<unsigned>(p->get_domain_id()), "DDS domain");
        r.equal(std::string("Domain"), first.domainName, "name");
        r.equal(static_cast<unsigned>(omktest::kDomainTelecomObject), first.domainId, "id");
        r.equal(std::string("MessageQosConfig"), first.qosConfigName, "QoS section");
        r.equal(std::string("lib"), first.qosLibraryName, "library");
        r.that(first.profiles.empty(), "no profile file");

        net::DomainConfig second;
        second.topicQosName = "stale";
        // The name alone is the key: the different default id 5 and the section OtherQos have no
        // effect on a participant that already exists.
        r.that(domains().getDomainParticipant("Domain", 5, "OtherQos", &second) == p, "same participant");
        r.equal(std::string("MessageQosConfig"), second.qosConfigName, "stored QoS section");
        r.equal(std::string("lib"), second.qosLibraryName, "stored library");
        r.that(second.topicQosName.empty(), "stored configuration replaces the caller's");
        r.that(domains().getDomainParticipant("Domain", 0, "", nullptr) == p, "without a record");
        r.that(domains().getDomainParticipant("", 0, "MessageQosConfig", nullptr) == nullptr, "empty name");

        // The id stays 3 because [Domain]'s ID is not inherited, while its LocalAddress is, as the
        // last record shows. [DatagramQosConfig] is absent from the INI file and the participant
        // is still created.
        DDS::DomainParticipant* raw = domains().getDomainParticipant("RawDataTransfer:3", 3, "DatagramQosConfig", nullptr);
        r.that(raw != nullptr && raw != p, "another name, another participant");
        // The exact list also shows what leaves no record: the repeated requests and the one with
        // the empty name. The choice of the profile is recorded once, and the second participant
        // finds the factory already there.
        r.equal(std::vector<std::string>{kNoProfile, "[DEBUG] 创建域" + kId + "对象时，获取工厂对象使用默认配置",
                                         "[INFO] 域 " + kId + " 使用地址 " + kLocator,
                                         "[DEBUG] DomainParticipantFactory对象已存在，直接返回",
                                         "[INFO] 域 3 使用地址 " + kLocator},
                records.records, "records");
        domains().release();
    });
}

TEST(DomainObject, DomainIdsAbove232AreRefused)
{
    // The two ids lie on either side of the limit: 232 is the highest accepted, 233 the first
    // refused.
    runChecks(iniWith("[RawDataTransfer:1]\nID = 233\n[RawDataTransfer:2]\nID = 232\n"), [](Report& r) {
        telecomtest::RecordCollector records("CDomainObject");
        r.that(domains().getDomainParticipant("RawDataTransfer:1", 1, "DatagramQosConfig", nullptr) == nullptr,
               "233 refused");
        // Asked twice to show that a refusal stores nothing under the name: the id is checked and
        // reported again.
        r.that(domains().getDomainParticipant("RawDataTransfer:1", 1, "DatagramQosConfig", nullptr) == nullptr,
               "233 refused again");
        r.equal(std::vector<std::string>{kNoProfile, "[FATAL] 域ID233超出范围[0,232]，请检查配置",
                                         "[FATAL] 域ID233超出范围[0,232]，请检查配置"},
                records.records, "records");
        // Earlier refusals must not block a valid request in the same process.
        DDS::DomainParticipant* p = domains().getDomainParticipant("RawDataTransfer:2", 2, "DatagramQosConfig", nullptr);
        r.that(p != nullptr, "232 created");
        if (p != nullptr) r.equal(232u, static_cast<unsigned>(p->get_domain_id()), "DDS domain");
        domains().release();
    });
}

TEST(DomainObject, ProfileFileWithoutQosNamesUsesTheDefaultNames)
{
    const std::string path = profilesFile();
    runChecks(iniWith("[QosProfilesConfig]\nProfile = " + path + "\n"), [path](Report& r) {
        telecomtest::RecordCollector records("CDomainObject");
        net::DomainConfig config;
        // The INI file has no [MessageQosConfig] section, so the library, profile and factory
        // names are filled with defaults, and the caller's record receives them. The participant
        // name gets no such default and stays empty, hence default participant QoS.
        DDS::DomainParticipant* p = domains().getDomainParticipant("Domain", 0, "MessageQosConfig", &config);
        r.that(p != nullptr, "participant");
        r.equal(path, config.profiles, "profile file");
        r.equal(std::string("default_lib"), config.qosLibraryName, "library");
        r.equal(std::string("default_profile"), config.qosProfileName, "profile");
        r.equal(std::string("default"), config.participantFactoryQosName, "factory QoS");
        r.that(!config.isEnableParticipantQos(), "participant from default QoS");
        // The text after 域 is the name of the QoS section, not the domain name "Domain".
        const std::string head = "域MessageQosConfig(DomainId = " + kId + ")的";
        // The order matters: the file is chosen and the factory made from it before the missing
        // names are filled in; the participant's address comes last.
        r.equal(std::vector<std::string>{
                    "[INFO] 使用QoS配置文件: " + path, "[INFO] 使用QoS配置文件（" + path + "）创建域工厂对象。",
                    "[INFO] " + head + "QosLibName未指定，使用默认值default_lib",
                    "[INFO] " + head + "QosProfileName未指定，使用默认值default_profile",
                    "[INFO] " + head + "ParticipantFactoryQosName未指定，使用默认值default",
                    "[DEBUG] 创建域" + kId + "对象时，获取工厂对象使用QoS配置文件: " + path +
                        ", qos_library=default_lib, qos_profile=default_profile, participant_factory_qos_name=default",
                    "[INFO] 域 " + kId + " 使用地址 " + kLocator},
                records.records, "records");
        // The factory QoS came from the profile.
        DDS_DomainParticipantFactoryQos qos;
        // The C structure must be initialised before get_qos fills it and destroyed afterwards, so
        // that its contents are freed.
        DDS_DefaultDomainParticipantFactoryQosInitial(&qos);
        // get_instance returns the factory the domain object has already made, so its QoS shows
        // whether the profile was applied; console_mask 0 is the sign looked for.
        r.that(DDS::DomainParticipantFactory::get_instance()->get_qos(qos) == DDS_RETCODE_OK &&
                   qos.dds_log.console_mask == 0,
               "factory QoS of the profile");
        DDS_DomainParticipantFactoryQosDestroy(&qos);
        domains().release();
    });
}

TEST(DomainObject, ReleaseEndsTheFactoryAndALaterRequestStartsAgain)
{
    std::string out;
    runChecks(iniWith(""), [](Report& r) {
        DDS::DomainParticipant* p = domains().getDomainParticipant("Domain", 0, "MessageQosConfig", nullptr);
        r.that(p != nullptr, "first participant");
        // Output sizes are compared, so even a single extra byte printed by the release would
        // show.
        const size_t before = printedSoFar();
        domains().release("NoSuchDomain");
        r.equal(before, printedSoFar(), "release of an unknown name prints nothing");
        domains().release();
        // Peek does not create a factory; get_instance would make a new one here and defeat the
        // check.
        r.that(DomainParticipantFactoryPeekInstance() == nullptr, "factory finalised");
        // Created after the release, so it holds the second round alone. The record about the
        // profile file is missing from the expected list: that choice is made once and outlasts
        // release().
        telecomtest::RecordCollector records("CDomainObject");
        p = domains().getDomainParticipant("Domain", 0, "MessageQosConfig", nullptr);
        r.that(p != nullptr && DomainParticipantFactoryPeekInstance() != nullptr, "new factory and participant");
        r.equal(std::vector<std::string>{"[DEBUG] 创建域" + kId + "对象时，获取工厂对象使用默认配置",
                                         "[INFO] 域 " + kId + " 使用地址 " + kLocator},
                records.records, "records");
        domains().release();
    }, &out);
    // Both rounds ended with release() without a name, which must not print the deletion line that
    // release by name prints in the last test.
    EXPECT_EQ(0u, countOf(out, "Delete DomainParticipant")) << out;
}

// Writes until the sample arrives (or the time is up).
bool exchange(DDS::DomainParticipant* a, DDS::DomainParticipant* b, const char* topicName)
{
    TelecomMessageTypeSupport* ts = TelecomMessageTypeSupport::get_instance();
    DDS::Publisher* pub = a->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE);
    DDS::Subscriber* sub = b->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE);
    // A topic belongs to the participant that created it, so each side needs its own, with the
    // same name and type for the two to match.
    DDS::Topic* ta = a->create_topic_w_type_support(topicName, ts, DDS::TOPIC_QOS_DEFAULT, nullptr, 0);
    DDS::Topic* tb = b->create_topic_w_type_support(topicName, ts, DDS::TOPIC_QOS_DEFAULT, nullptr, 0);
    // The early returns leave the entities behind; the caller's delete_contained_entities removes
    // them.
    if (!(pub && sub && ta && tb)) return false;
    // The cast gives null both for a failed creation and for a writer of another type, so one
    // check below covers both.
    auto* w = dynamic_cast<TelecomMessageDataWriter*>(pub->create_datawriter(ta, DDS::DATAWRITER_QOS_DEFAULT, nullptr, 0));
    auto* rd = dynamic_cast<TelecomMessageDataReader*>(sub->create_datareader(tb, DDS::DATAREADER_QOS_DEFAULT, nullptr, 0));
    if (!(w && rd)) return false;
    TelecomMessage m;
    TelecomMessageInitialize(&m);
    m.requestNo = 11;
    TelecomMessageSeq data;
    DDS::SampleInfoSeq infos;
    // Tries every 20 ms for up to 20 s. One write would not do: a sample sent before the two sides
    // have discovered each other can be lost.
    const bool arrived = omktest::waitUntil(
        [&] {
            if (rd->take(data, infos, 1, DDS::ANY_SAMPLE_STATE, DDS::ANY_VIEW_STATE, DDS::ANY_INSTANCE_STATE) ==
                DDS_RETCODE_OK) {
                // Evaluated before return_loan, because the loaned samples must not be read after
                // it. The loan goes back on success and on a mismatch alike, so the next take
                // starts with empty sequences.
                const bool got = data.length() == 1 && data[0].requestNo == 11;
                rd->return_loan(data, infos);
                if (got) return true;
            }
            w->write(m, DDS::HANDLE_NIL_NATIVE);
            return false;
        },
        std::chrono::seconds(20), std::chrono::milliseconds(20));
    TelecomMessageFinalize(&m);
    return arrived;
}

TEST(DomainObject, ParticipantsMadeElsewhereOutliveRelease)
{
    runChecks(iniWith(""), [](Report& r) {
        // The factory and two participants exist before the domain object asks for its own, as
        // when other code in the process uses DDS directly.
        DDS::DomainParticipantFactory* f = DDS::DomainParticipantFactory::get_instance();
        DDS::DomainParticipant* a = f->create_participant(omktest::kDomainTelecomObject,
                                                          DDS::DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
        DDS::DomainParticipant* b = f->create_participant(omktest::kDomainTelecomObject,
                                                          DDS::DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
        r.that(a && b, "direct participants");
        if (!(a && b)) return;
        r.that(domains().getDomainParticipant("Domain", 0, "MessageQosConfig", nullptr) != nullptr, "telecom's");
        // Starts after the creation, so the record of the release is the only one expected.
        telecomtest::RecordCollector records("CDomainObject");
        domains().release();
        r.equal(std::vector<std::string>{"[DEBUG] 域工厂中仍有其他域参与者，保留DomainParticipantFactory对象"},
                records.records, "records");
        r.that(DDS::DomainParticipantFactory::get_instance() == f, "factory kept");
        // An unchanged pointer does not prove that the participants still work, so a sample is
        // sent from one to the other.
        r.that(exchange(a, b, "telecom_after_release"), "direct participants still publish");
        for (DDS::DomainParticipant* p : {a, b}) {
            // Order required by DDS: contained entities first, then the participant, then the
            // factory. Each step is refused while something below it remains.
            p->delete_contained_entities();
            f->delete_participant(p);
        }
        // Success here also shows that release() had deleted the domain object's own participant;
        // one left over would make this call fail.
        r.equal(DDS_RETCODE_OK, DDS::DomainParticipantFactory::finalize_instance(), "finalised at the end");
    });
}

TEST(DomainObject, TheLastOfTwoUsersDeletesTheParticipant)
{
    std::string out;
    runChecks(iniWith(""), [](Report& r) {
        DDS::DomainParticipant* p = domains().getDomainParticipant("Domain", 0, "MessageQosConfig", nullptr);
        // Each successful request counts as one user, even though both return the same pointer.
        r.that(p != nullptr && domains().getDomainParticipant("Domain", 0, "MessageQosConfig", nullptr) == p,
               "two users of one participant");
        const size_t before = printedSoFar();
        domains().release("Domain");
        r.equal(before, printedSoFar(), "first release prints nothing");
        // Creating a publisher proves that the participant is still alive after the first release.
        // It is left in place, so the deletion must also cope with a participant that still
        // contains something.
        DDS::Publisher* pub = p->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE);
        r.that(pub != nullptr, "participant kept for the second user");
        // The count goes from 2 to 1 at the release above and to 0 here, where the participant is
        // deleted. The third call finds no such name and must do nothing.
        domains().release("Domain");
        domains().release("Domain");
        DDS::DomainParticipant* again = domains().getDomainParticipant("Domain", 0, "MessageQosConfig", nullptr);
        r.that(again != nullptr, "a later request makes a new one");
        domains().release();
    }, &out);
    // One line for three releases by name and the final release(): the third call deletes nothing
    // and release() prints no such line.
    EXPECT_EQ(1u, countOf(out, "Delete DomainParticipant")) << out;
    // The line break in the text pins the code to exactly 0, so the deletion succeeded with the
    // publisher still inside.
    EXPECT_EQ(1u, countOf(out, "Delete DomainParticipant 'Domain' return code: 0\n")) << out;
}

}  // namespace
