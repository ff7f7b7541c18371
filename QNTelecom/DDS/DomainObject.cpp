/*
 * Shares DDS participants by domain name and builds publishers, subscribers, topics, writers and
 * readers on top of them. CDomainObject reads the INI settings, picks a QoS profile file once, and
 * keeps one counted participant per name. CDomainBase borrows a participant in initialize, creates
 * endpoints through publish and subscribe, and gives everything back in finalize, endpoints first
 * and the participant last. Each class guards its state with its own non-recursive mutex, and
 * CDomainBase takes its own before CDomainObject's, an order new code must keep. A participant
 * serial lets a CDomainBase notice that its participant was deleted elsewhere.
 */
#include "QNTelecom/DDS/DomainObject.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "DataReader.h"
#include "DataReaderQos.h"
#include "DataWriter.h"
#include "DataWriterQos.h"
#include "DomainParticipant.h"
#include "DomainParticipantFactory.h"
#include "DomainParticipantFactoryImpl.h"
#include "Duration_t.h"
#include "Publisher.h"
#include "QNDDSTypeSupport.h"
#include "Subscriber.h"
#include "Topic.h"
#include "QNBase/QNByteArray.h"
#include "QNBase/QNConfigFile.h"
#include "QNBase/QNEncoding.h"
#include "QNBase/QNFileSystem.h"
#include "QNBase/QNGlobal.h"
#include "QNBase/QNLogging.h"
#include "QNBase/QNNetworkUtility.h"

namespace net {

namespace {

const char kCategory[] = "CDomainObject";
const char kDefaultProfilesFile[] = "QNDDS_QOS_PROFILES.xml";
// The default RTPS port rule, 7400 + 250 * id, puts domain 232 at port 65400; 233 would need
// 65650, beyond the last UDP port, 65535.
const unsigned kMaxDomainId = 232;

std::string toUtf8(const std::string& path)
{
    return base::qnEncodingConvert(path, base::Default, base::UTF8);
}

// The INI file as it was when first asked for; later edits are not seen.
// Never destroyed: a domain may still be read while the process exits.
const base::CINIReader& parameterReader()
{
    static const base::CINIReader& reader = *new base::CINIReader(base::qnGetCurrentConfigFile());
    return reader;
}

// Fills the three per-domain values from one section, keeping what it lacks.
void readLiveliness(const base::CINIReader& ini, const std::string& section, DomainParameter& out, bool onlyPresent)
{
    if (!onlyPresent || ini.hasValue(section, "LivelinessAssertPeriod")) {
        out.livelinessAssertPeriod =
            static_cast<unsigned>(ini.getInteger(section, "LivelinessAssertPeriod", out.livelinessAssertPeriod));
    }
    if (!onlyPresent || ini.hasValue(section, "LivelinessLeaseDuration")) {
        out.livelinessLeaseDuration =
            static_cast<unsigned>(ini.getInteger(section, "LivelinessLeaseDuration", out.livelinessLeaseDuration));
    }
    // The default here is an empty string, so without the hasValue check a domain section lacking
    // LocalAddress would wipe the addresses taken from "Domain".
    if (!onlyPresent || ini.hasValue(section, "LocalAddress")) {
        out.addresses = details::splitAddresses(ini.get(section, "LocalAddress", ""));
    }
}

}  // namespace

// Settles the values in three layers, each over the last: the built-in 8 and 30, the shared
// "Domain" section, then the section called name. With LivelinessLeaseDuration=60 under "Domain"
// and 20 under name the result is 20; without the second entry it is 60. An empty name gets the
// built-in values and defaultDomainId, and the INI is not consulted.
void readDomainParameter(const std::string& name, unsigned defaultDomainId, DomainParameter& out)
{
    out.domainId = defaultDomainId;
    out.livelinessAssertPeriod = 8;
    out.livelinessLeaseDuration = 30;
    out.addresses.clear();
    if (name.empty()) {
        return;
    }
    const base::CINIReader& ini = parameterReader();
    readLiveliness(ini, "Domain", out, false);
    // ID is looked up only in the domain's own section: an ID under "Domain" is not inherited by
    // other names.
    if (ini.hasValue(name, "ID")) {
        // One beyond 32 bits stays beyond the range rather than wrap into it.
        const long long id = ini.getInteger(name, "ID", defaultDomainId);
        // A cast alone would turn 4294967296 into domain 0. UINT32_MAX instead fails the
        // kMaxDomainId test in getDomainParticipant and messagingDomainId, so a bad ID is refused
        // there.
        out.domainId = id < 0 || id > static_cast<long long>(UINT32_MAX) ? UINT32_MAX : static_cast<unsigned>(id);
    }
    readLiveliness(ini, name, out, true);
}

// The domain's own section wins if it has the key, otherwise "Domain" is read. Values below 1 fall
// back to the default and values above 1073741824 (1 << 30) are cut to that, so 2000000000 comes
// back as 1073741824 and 0 as DEFAULT_MAX_DECOMPRESSED_SIZE.
uint32_t readMaxDecompressedSize(const std::string& name)
{
    const long long kLargest = 1LL << 30;
    const base::CINIReader& ini = parameterReader();
    const char key[] = "MaxDecompressedSize";
    const std::string section = !name.empty() && ini.hasValue(name, key) ? name : "Domain";
    const long long value = ini.getInteger(section, key, static_cast<long>(DEFAULT_MAX_DECOMPRESSED_SIZE));
    if (value < 1) return DEFAULT_MAX_DECOMPRESSED_SIZE;
    return static_cast<uint32_t>(std::min(value, kLargest));
}

// Takes the ID of the shared "Domain" section, or 0 when it has none. id is written even when the
// result is false, so test the result first.
bool messagingDomainId(unsigned& id)
{
    DomainParameter parameter;
    readDomainParameter("Domain", 0, parameter);
    id = parameter.domainId;
    return id <= kMaxDomainId;
}

namespace details {

// Keeps, in their given order, only the parts that isLocalAddress accepts, so one INI listing the
// addresses of several hosts yields on each host just its own. An empty result makes
// createWithDefault leave the default addresses in place.
std::vector<std::string> splitAddresses(const std::string& text)
{
    std::vector<std::string> parts = base::qnSplitString(text, "|, ", true);
    std::vector<std::string> local;
    for (const std::string& part : parts) {
        if (base::CNetworkUtility::isLocalAddress(part)) {
            local.push_back(part);
        }
    }
    return local;
}

// An empty result means no profile file. A Profile entry that cannot be used is not an error: it
// is cleared, and the search falls through to getDefaultQosProfiles, just as when the entry is
// missing.
std::string selectQosProfiles(const base::CINIReader& ini)
{
    if (!ini.getBoolean("QosProfilesConfig", "Enbale", true)) {
        QN_LOG_CAT(base::INFO, kCategory) << "不使用QoS配置文件";
        return std::string();
    }
    std::string path = ini.get("QosProfilesConfig", "Profile", "");
    // A device or a pipe is no profile file: it could be read without end.
    if (!path.empty() && (!base::CFileSystem::isReadable(path) || !base::CFileSystem::isFile(path))) {
        QN_LOG_CAT(base::WARN, kCategory) << "QoS配置文件（" << toUtf8(path) << "）不可读，将查找默认QosProfiles";
        path.clear();
    }
    if (path.empty()) {
        path = getDefaultQosProfiles();
    }
    if (path.empty()) {
        QN_LOG_CAT(base::INFO, kCategory) << "不使用QoS配置文件";
    } else {
        QN_LOG_CAT(base::INFO, kCategory) << "使用QoS配置文件: " << toUtf8(path);
    }
    return path;
}

}  // namespace details

// A missing section leaves config as it was, so getDomainParticipant clears it first. The library,
// profile and factory names are taken whenever the section exists, while the participant, topic,
// publisher, subscriber, writer and reader names need Enabled to be true and otherwise stay as
// they were.
void getQosConfig(const base::CINIReader& ini, const std::string& section, DomainConfig& config)
{
    if (!ini.hasSection(section)) {
        return;
    }
    config.qosLibraryName = ini.get(section, "QosLibraryName", "");
    config.qosProfileName = ini.get(section, "QosProfileName", "");
    config.participantFactoryQosName = ini.get(section, "ParticipantFactoryQosName", "");
    if (!ini.getBoolean(section, "Enabled", false)) {
        return;
    }
    config.participantQosName = ini.get(section, "ParticipantQosName", "");
    config.topicQosName = ini.get(section, "TopicQosName", "");
    config.publisherQosName = ini.get(section, "PublisherQosName", "");
    config.subscriberQosName = ini.get(section, "SubscriberQosName", "");
    config.dataWriterQosName = ini.get(section, "DataWriterQosName", "");
    config.dataReaderQosName = ini.get(section, "DataReaderQosName", "");
}

// The working directory is tried before QNDDS_HOME, and a hit there returns the bare file name,
// valid only while the working directory stays the same.
std::string getDefaultQosProfiles()
{
    if (base::CFileSystem::isReadable(kDefaultProfilesFile)) {
        QN_LOG_CAT(base::INFO, kCategory) << "在当前目录下找到QoS配置文件: " << kDefaultProfilesFile;
        return kDefaultProfilesFile;
    }
    std::string path = base::qnGetEnvironmentValue("QNDDS_HOME");
    if (path.empty()) {
        return std::string();
    }
    if (path.back() != '/') {
        path += '/';
    }
    path += kDefaultProfilesFile;
    if (!base::CFileSystem::isReadable(path)) {
        return std::string();
    }
    QN_LOG_CAT(base::INFO, kCategory) << "在QNDDS_HOME目录下找到QoS配置文件: " << path;
    return path;
}

// The INI reader kept here and the profile path are set once and serve the domains created later.
// The mutex is non-recursive, so a method that holds it must not call another that locks it;
// createDomainParticipantFactory, createWithProfile and createWithDefault run with it already
// held.
CDomainObject::CDomainObject(Token)
    : m_mutex(base::CMutex::NonRecursive), m_factory(nullptr), m_iniReader(base::qnGetCurrentConfigFile())
{
    m_profiles = details::selectQosProfiles(m_iniReader);
}

CDomainObject::~CDomainObject()
{
    for (auto& entry : m_domainObjects) {
        entry.second.participant->delete_contained_entities();
    }
    m_domainObjects.clear();
}

// Returns the participant for domainName, creating it on first use. The name alone is the key: for
// a known name domainId and qosConfigName are ignored, and domainConfig receives the settings used
// at creation. Each non-null result counts as one user and needs one release(domainName); a null
// result needs none. The lock is held to the end, so two threads asking for a new name cannot both
// create it.
DDS::DomainParticipant* CDomainObject::getDomainParticipant(const std::string& domainName, unsigned domainId,
                                                            const std::string& qosConfigName,
                                                            DomainConfig* domainConfig)
{
    if (domainName.empty()) {
        return nullptr;
    }
    base::CMutexLocker locker(m_mutex);
    auto found = m_domainObjects.find(domainName);
    if (found != m_domainObjects.end()) {
        if (domainConfig != nullptr) {
            *domainConfig = found->second.domainConfig;
        }
        ++found->second.users;
        return found->second.participant;
    }
    DomainParameter parameter;
    readDomainParameter(domainName, domainId, parameter);
    if (parameter.domainId > kMaxDomainId) {
        QN_LOG_CAT(base::FATAL, kCategory) << "域ID" << parameter.domainId << "超出范围[0,232]，请检查配置";
        return nullptr;
    }
    DomainConfig local;
    // Writing through the reference fills the caller's struct directly when there is one. It is
    // reset first because getQosConfig changes nothing when the section is missing, and names left
    // from an earlier use would otherwise be applied.
    DomainConfig& config = domainConfig != nullptr ? *domainConfig : local;
    config = DomainConfig();
    getQosConfig(m_iniReader, qosConfigName, config);
    config.domainName = domainName;
    config.domainId = parameter.domainId;
    config.profiles = m_profiles;
    config.qosConfigName = qosConfigName;

    createDomainParticipantFactory(config);
    if (m_factory == nullptr) {
        return nullptr;
    }
    DDS::DomainParticipant* participant =
        config.isEnableParticipantQos() ? createWithProfile(config) : createWithDefault(parameter);
    if (participant == nullptr) {
        QN_LOG_CAT(base::FATAL, kCategory) << "创建域" << domainName << "(" << domainId << ")失败";
        return nullptr;
    }
    // The serial goes into config before the copy is stored, so the map entry and the caller's
    // struct agree on it; holds compares the two later.
    config.participantSerial = ++m_serial;
    m_domainObjects.emplace(domainName, ParticipantItem(participant, config));
    return participant;
}

// Fills in default names and makes sure m_factory is set; on failure m_factory stays null and the
// next request tries again. The factory is shared, so the names of the first domain decide how it
// is obtained, and those of later domains have no effect on it until release() resets it.
void CDomainObject::createDomainParticipantFactory(DomainConfig& config)
{
    if (!config.profiles.empty()) {
        QN_LOG_CAT(base::INFO, kCategory) << "使用QoS配置文件（" << toUtf8(config.profiles) << "）创建域工厂对象。";
        struct Default {
            std::string DomainConfig::*field;
            const char* key;
            const char* value;
        };
        static const Default defaults[] = {
            {&DomainConfig::qosLibraryName, "QosLibName", "default_lib"},
            {&DomainConfig::qosProfileName, "QosProfileName", "default_profile"},
            {&DomainConfig::participantFactoryQosName, "ParticipantFactoryQosName", "default"},
        };
        // This runs before the early return below, because the library and profile names are also
        // used for participants, topics and endpoints, even when the factory exists already.
        for (const Default& d : defaults) {
            if ((config.*d.field).empty()) {
                config.*d.field = d.value;
                // The installed config.ini names none of them: the defaults are the usual case.
                QN_LOG_CAT(base::INFO, kCategory) << "域" << config.qosConfigName << "(DomainId = " << config.domainId
                                                  << ")的" << d.key << "未指定，使用默认值" << d.value;
            }
        }
    }
    if (m_factory != nullptr) {
        QN_LOG_CAT(base::DBUG, kCategory) << "DomainParticipantFactory对象已存在，直接返回";
        return;
    }
    DDS::DomainParticipantFactory* factory = nullptr;
    if (config.isEnableParticipantFactoryQos()) {
        factory = DDS::DomainParticipantFactory::get_instance_w_profile(
            config.profiles.c_str(), config.qosLibraryName.c_str(), config.qosProfileName.c_str(),
            config.participantFactoryQosName.c_str());
        if (factory == nullptr) {
            QN_LOG_CAT(base::FATAL, kCategory) << "cannot get DDS::DomainParticipantFactory's object by "
                                                  "DDS::DomainParticipantFactory::get_instance_w_profile";
            return;
        }
        QN_LOG_CAT(base::DBUG, kCategory) << "创建域" << config.domainId << "对象时，获取工厂对象使用QoS配置文件: "
                                          << toUtf8(config.profiles) << ", qos_library=" << config.qosLibraryName
                                          << ", qos_profile=" << config.qosProfileName
                                          << ", participant_factory_qos_name=" << config.participantFactoryQosName;
    } else {
        factory = DDS::DomainParticipantFactory::get_instance();
        if (factory == nullptr) {
            QN_LOG_CAT(base::FATAL, kCategory)
                << "cannot get DDS::DomainParticipantFactory's object by DDS::DomainParticipantFactory::get_instance";
            return;
        }
        QN_LOG_CAT(base::DBUG, kCategory) << "创建域" << config.domainId << "对象时，获取工厂对象使用默认配置";
    }
    m_factory = factory;
}

DDS::DomainParticipant* CDomainObject::createWithProfile(const DomainConfig& config)
{
    DDS::DomainParticipant* participant = m_factory->create_participant_with_qos_profile(
        config.domainId, config.qosLibraryName.c_str(), config.qosProfileName.c_str(),
        config.participantQosName.c_str(), nullptr, DDS::STATUS_MASK_NONE);
    if (participant == nullptr) {
        QN_LOG_CAT(base::FATAL, kCategory)
            << "cannot create DDS::DomainParticipant's object by factory->create_participant_with_qos_profile";
        return nullptr;
    }
    QN_LOG_CAT(base::DBUG, kCategory) << "域" << config.domainId << "对象创建成功，使用QoS配置：qos_library="
                                      << config.qosLibraryName << ", qos_profile=" << config.qosProfileName
                                      << ", participant_qos_name=" << config.participantQosName;
    return participant;
}

// Starts from the factory's default QoS and overrides the two liveliness times and, if there are
// any, the receive addresses.
DDS::DomainParticipant* CDomainObject::createWithDefault(const DomainParameter& parameter)
{
    DDS_DomainParticipantQos qos{};
    m_factory->get_default_participant_qos(qos);
    qos.discovery_config.participant_liveliness_assert_period = DurationFromSec(parameter.livelinessAssertPeriod);
    qos.discovery_config.participant_liveliness_lease_duration = DurationFromSec(parameter.livelinessLeaseDuration);
    if (!parameter.addresses.empty()) {
        DDS_StringSeq locators;
        const DDS_ULong n = static_cast<DDS_ULong>(parameter.addresses.size());
        if (DDS_StringSeq_ensure_length(&locators, n, n)) {
            for (DDS_ULong i = 0; i < n; ++i) {
                char text[4096];
                std::snprintf(text, sizeof text, "udpv4://%s//0", parameter.addresses[i].c_str());
                DDS_Char* entry = text;
                DDS_StringSeq_set(&locators, i, (const DDS_Char**)&entry);
            }
            DDS_StringSeq_copy(&qos.usertraffic_receive_addresses.addresses, &locators);
            DDS_StringSeq_copy(&qos.metatraffic_receive_addresses.addresses, &locators);
        }
    }
    // Read back from qos rather than from parameter, so the log shows a default address when none
    // was configured. The length check keeps index 0 from being read on an empty sequence.
    const DDS_StringSeq& user = qos.usertraffic_receive_addresses.addresses;
    const char* first = DDS_StringSeq_get_length(&user) > 0 ? *DDS_StringSeq_get_reference(&user, 0) : nullptr;
    QN_LOG_CAT(base::INFO, kCategory)("域 %u 使用地址 %s", parameter.domainId, first != nullptr ? first : "");
    return m_factory->create_participant(parameter.domainId, qos, nullptr, 0);
}

// Contained entities go first because DDS refuses to delete a participant that still has any. An
// empty name only silences the console line, which release() uses when it drops them all.
void CDomainObject::deleteParticipant(const std::string& name, DDS::DomainParticipant* participant)
{
    participant->delete_contained_entities();
    DDS_ReturnCode_t rc = DDS::DomainParticipantFactory::get_instance()->delete_participant(participant);
    if (!name.empty()) {
        std::cout << "Delete DomainParticipant '" << name << "' return code: " << rc << std::endl;
    }
}

void CDomainObject::release(const std::string& domainName)
{
    base::CMutexLocker locker(m_mutex);
    auto found = m_domainObjects.find(domainName);
    if (found == m_domainObjects.end()) {
        return;
    }
    // Every holder of the name counts; only the last one's release deletes.
    if (--found->second.users > 0) {
        return;
    }
    deleteParticipant(domainName, found->second.participant);
    m_domainObjects.erase(found);
}

unsigned CDomainObject::users(const std::string& domainName)
{
    base::CMutexLocker locker(m_mutex);
    auto found = m_domainObjects.find(domainName);
    return found == m_domainObjects.end() ? 0 : found->second.users;
}

// The name alone is not enough: after a release() the same name may hold a new participant,
// perhaps even at the old address. The serial rises with each creation, so an old holder gets
// false.
bool CDomainObject::holds(const std::string& domainName, unsigned long long participantSerial)
{
    base::CMutexLocker locker(m_mutex);
    auto found = m_domainObjects.find(domainName);
    return found != m_domainObjects.end() && found->second.domainConfig.participantSerial == participantSerial;
}

// Drops every participant whatever its user count, so CDomainBase objects may still point at
// deleted ones; their next alive() call finds out through holds.
void CDomainObject::release()
{
    base::CMutexLocker locker(m_mutex);
    for (auto& entry : m_domainObjects) {
        deleteParticipant(std::string(), entry.second.participant);
    }
    m_domainObjects.clear();
    if (m_factory == nullptr) {
        return;
    }
    // Participants made elsewhere in the process (the clock client's) keep
    // the factory alive; finalising would take them with it.
    if (DomainParticipantFactoryParticipantCount(DomainParticipantFactoryPeekInstance()) == 0) {
        DDS::DomainParticipantFactory::finalize_instance();
    } else {
        QN_LOG_CAT(base::DBUG, kCategory) << "域工厂中仍有其他域参与者，保留DomainParticipantFactory对象";
    }
    m_factory = nullptr;
}

}  // namespace net

namespace net {

namespace {

const char kBaseCategory[] = "CDomainBase";
const char kPublishing[] = "发布主题";
const char kSubscribing[] = "订阅主题";

// Compares pointer values and never follows item, so item may point to an object that no longer
// exists.
template <class T>
bool holds(const std::list<T*>& list, const void* item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

// A sec that does not fit 32 bits, on either side, becomes the DDS infinite duration: 3000000000
// does, while 5 with nanosec 500000000 passes through as 5.5 seconds. INT32_MAX itself still fits
// and keeps its own nanosec.
DDS_Duration_t fromNet(const Duration_t& duration)
{
    // The DDS infinite duration, not {-1, ...}: the QoS checks refuse a negative one.
    if (duration.sec > INT32_MAX || duration.sec < INT32_MIN) {
        return DDS_Duration_t{0x7FFFFFFF, 0xFFFFFFFFu};
    }
    return DDS_Duration_t{static_cast<DDS_Long>(duration.sec), duration.nanosec};
}

// A kind outside the two manual ones, unknown values included, becomes AUTOMATIC, the DDS default.
DDS_LivelinessQosPolicyKind fromNet(LivelinessQosPolicyKind kind)
{
    switch (kind) {
    case MANUAL_BY_PARTICIPANT_LIVELINESS_QOS:
        return DDS_MANUAL_BY_PARTICIPANT_LIVELINESS_QOS;
    case MANUAL_BY_TOPIC_LIVELINESS_QOS:
        return DDS_MANUAL_BY_TOPIC_LIVELINESS_QOS;
    default:
        return DDS_AUTOMATIC_LIVELINESS_QOS;
    }
}

DDS_HistoryQosPolicyKind fromNet(HistoryQosPolicyKind kind)
{
    return kind == KEEP_ALL_HISTORY_QOS ? DDS_KEEP_ALL_HISTORY_QOS : DDS_KEEP_LAST_HISTORY_QOS;
}

DDS_ReliabilityQosPolicyKind fromNet(ReliabilityQosPolicyKind kind)
{
    return kind == RELIABLE_RELIABILITY_QOS ? DDS_RELIABLE_RELIABILITY_QOS : DDS_BEST_EFFORT_RELIABILITY_QOS;
}

DDS_OwnershipQosPolicyKind fromNet(OwnershipQosPolicyKind kind)
{
    return kind == EXCLUSIVE_OWNERSHIP_QOS ? DDS_EXCLUSIVE_OWNERSHIP_QOS : DDS_SHARED_OWNERSHIP_QOS;
}

// Unlisted kinds become VOLATILE, under which late joiners get no earlier samples.
DDS_DurabilityQosPolicyKind fromNet(DurabilityQosPolicyKind kind)
{
    switch (kind) {
    case TRANSIENT_LOCAL_DURABILITY_QOS:
        return DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
    case TRANSIENT_DURABILITY_QOS:
        return DDS_TRANSIENT_DURABILITY_QOS;
    case PERSISTENT_DURABILITY_QOS:
        return DDS_PERSISTENT_DURABILITY_QOS;
    default:
        return DDS_VOLATILE_DURABILITY_QOS;
    }
}

namespace {

// The policies a writer and a reader share.
template <class Q>
void applyCommon(const QosPolicy& qos, Q& target)
{
    // Each policy is copied only when enabled; otherwise target keeps the value its caller loaded,
    // the publisher's or subscriber's default.
    if (qos.history.enabled) {
        target.history.kind = fromNet(qos.history.kind);
        target.history.depth = qos.history.depth;
    }
    if (qos.reliability.enabled) {
        target.reliability.kind = fromNet(qos.reliability.kind);
        target.reliability.max_blocking_time = fromNet(qos.reliability.max_blocking_time);
    }
    if (qos.resource_limits.enabled) {
        target.resource_limits.max_samples = qos.resource_limits.max_samples;
        target.resource_limits.max_instances = qos.resource_limits.max_instances;
        target.resource_limits.max_samples_per_instance = qos.resource_limits.max_samples_per_instance;
        target.resource_limits.initial_samples = qos.resource_limits.initial_samples;
    }
    if (qos.ownership.enabled) {
        target.ownership.kind = fromNet(qos.ownership.kind);
    }
    if (qos.durability.enabled) {
        target.durability.kind = fromNet(qos.durability.kind);
    }
    if (qos.liveliness.enabled) {
        target.liveliness.kind = fromNet(qos.liveliness.kind);
        target.liveliness.lease_duration = fromNet(qos.liveliness.lease_duration);
    }
    if (qos.deadline.enabled) {
        target.deadline.period = fromNet(qos.deadline.period);
    }
}

}  // namespace

// The defaults must be loaded before applyCommon, or they would overwrite its values. mask is only
// added to, so the caller's listener bits survive. A status bit goes in with the policy that can
// raise it: an enabled deadline adds OFFERED_DEADLINE_MISSED_STATUS, for example.
void getDataWriterQoS(const QosPolicy& qos, DDS::Publisher* publisher, DDS_DataWriterQos& writerQos, unsigned& mask)
{
    publisher->get_default_datawriter_qos(writerQos);
    applyCommon(qos, writerQos);
    if (qos.liveliness.enabled) {
        mask |= DDS::LIVELINESS_LOST_STATUS;
    }
    if (qos.deadline.enabled) {
        mask |= DDS::OFFERED_DEADLINE_MISSED_STATUS;
    }
    if (qos.lifespan.enabled) {
        writerQos.lifespan.duration = fromNet(qos.lifespan.duration);
    }
    if (qos.resource_limits.enabled) {
        writerQos.protocol.rtps_reliable_writer.heartbeats_per_max_samples = 16;
    }
    if (qos.ownership_strength.enabled) {
        writerQos.ownership_strength.value = qos.ownership_strength.value;
    }
    if (qos.batch.enabled) {
        writerQos.batch.enable = DDS_BOOLEAN_TRUE;
        writerQos.batch.max_data_bytes = qos.batch.max_data_bytes;
        writerQos.batch.max_meta_data_bytes = qos.batch.max_meta_data_bytes;
        writerQos.batch.max_samples = qos.batch.max_samples;
        writerQos.batch.max_flush_delay = fromNet(qos.batch.max_flush_delay);
        writerQos.batch.source_timestamp_resolution = fromNet(qos.batch.source_timestamp_resolution);
        writerQos.batch.thread_safe_write = qos.batch.thread_safe_write ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    }
}

void getDataReaderQoS(const QosPolicy& qos, DDS::Subscriber* subscriber, DDS_DataReaderQos& readerQos,
                      unsigned& mask)
{
    subscriber->get_default_datareader_qos(readerQos);
    applyCommon(qos, readerQos);
    if (qos.liveliness.enabled) {
        mask |= DDS::LIVELINESS_CHANGED_STATUS;
    }
    if (qos.deadline.enabled) {
        mask |= DDS::REQUESTED_DEADLINE_MISSED_STATUS;
    }
}

CDomainBase::CDomainBase()
    : mtx(base::CMutex::NonRecursive), participant(nullptr), publisher(nullptr), subscriber(nullptr)
{
}

CDomainBase::~CDomainBase()
{
    // domainName outlives finalize, which resets domainConfig but not the name, so the line below
    // can still print it.
    finalize();
    std::cout << "Release " << domainName << std::endl;
}

std::string CDomainBase::logName() const
{
    return "域" + domainName;
}

// Binds this object to the participant of name and creates one publisher and one subscriber on it.
// An earlier binding is finalised first, so after a failure the object is uninitialised, not back
// on its old domain. Members are assigned only once all three objects exist; until then they are
// locals, and a failure undoes what was made.
bool CDomainBase::initialize(const std::string& name, unsigned defaultDomainId, const std::string& qosConfigName)
{
    base::CMutexLocker locker(mtx);
    if (participant != nullptr) {
        finalizeLocked();
    }
    CDomainObject& domains = CDomainObject::getInstance();
    DomainConfig config;
    DDS::DomainParticipant* p = domains.getDomainParticipant(name, defaultDomainId, qosConfigName, &config);
    if (p == nullptr) {
        QN_LOG_CAT(base::ERRR, kBaseCategory) << "不能为域" << name << "创建域参与者对象，默认域ID=" << defaultDomainId
                                              << "，域QoS配置名称=" << qosConfigName;
        return false;
    }
    const std::string head = "域" + name + "(" + std::to_string(config.domainId) + ")";
    DDS::Publisher* pub = nullptr;
    if (config.isEnablePublisherQos()) {
        pub = p->create_publisher_with_qos_profile(config.qosLibraryName.c_str(), config.qosProfileName.c_str(),
                                                   config.publisherQosName.c_str(), nullptr, DDS::STATUS_MASK_NONE);
        QN_LOG_CAT(base::VERB, kBaseCategory) << head << "创建Publisher，使用QoS配置：qos_library="
                                              << config.qosLibraryName << ", qos_profile=" << config.qosProfileName
                                              << ", qos_name=" << config.publisherQosName;
    } else {
        pub = p->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE);
        QN_LOG_CAT(base::VERB, kBaseCategory) << head << "创建Publisher，不使用QoS配置文件";
    }
    DDS::Subscriber* sub = nullptr;
    if (pub != nullptr) {
        if (config.isEnableSubscriberQos()) {
            sub = p->create_subscriber_with_qos_profile(config.qosLibraryName.c_str(), config.qosProfileName.c_str(),
                                                        config.subscriberQosName.c_str(), nullptr,
                                                        DDS::STATUS_MASK_NONE);
            QN_LOG_CAT(base::VERB, kBaseCategory) << head << "创建Subscriber，使用QoS配置：qos_library="
                                                  << config.qosLibraryName << ", qos_profile=" << config.qosProfileName
                                                  << ", qos_name=" << config.subscriberQosName;
        } else {
            sub = p->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE);
            QN_LOG_CAT(base::VERB, kBaseCategory) << head << "创建Subscriber，不使用QoS配置文件";
        }
        if (sub == nullptr) {
            p->delete_publisher(pub);
        }
    }
    if (sub == nullptr) {
        // The request counted as a user of the participant: give it back.
        domains.release(name);
        return false;
    }
    participant = p;
    publisher = pub;
    subscriber = sub;
    domainConfig = config;
    domainName = name;
    return true;
}

void CDomainBase::finalize()
{
    base::CMutexLocker locker(mtx);
    finalizeLocked();
}

bool CDomainBase::running()
{
    base::CMutexLocker locker(mtx);
    return alive();
}

// Expects mtx to be held. The public operations ask here before they touch the DDS pointers, since
// CDomainObject::release() can delete them without telling this object.
bool CDomainBase::alive()
{
    if (participant == nullptr) {
        return false;
    }
    if (CDomainObject::getInstance().holds(domainConfig.domainName, domainConfig.participantSerial)) {
        return true;
    }
    // Deleted with every participant (TelecomFinalize): what we held went with it.
    QN_LOG_CAT(base::WARN, kBaseCategory) << logName() << "的域参与者对象已被删除";
    // Forgotten, not deleted: calling DDS on these pointers now would use destroyed objects.
    // domainName stays, so later log lines still name the domain.
    participant = nullptr;
    publisher = nullptr;
    subscriber = nullptr;
    domainConfig = DomainConfig();
    types.clear();
    writers.clear();
    readers.clear();
    topics.clear();
    return false;
}

// Expects mtx to be held. The order matters: writers and readers go before the topics, because DDS
// will not delete a topic in use, topics before the types they name, and the participant is
// released last since the earlier steps still call on it.
void CDomainBase::finalizeLocked()
{
    if (!alive()) {
        return;
    }
    publisher->delete_contained_entities();
    participant->delete_publisher(publisher);
    publisher = nullptr;
    subscriber->delete_contained_entities();
    participant->delete_subscriber(subscriber);
    subscriber = nullptr;
    // Another holder of the same domain name keeps the participant: leave
    // it neither our topics (their names could not be created again) nor
    // types unregistered under the other's feet.
    for (auto& entry : topics) {
        participant->delete_topic(entry.second);
    }
    CDomainObject& domains = CDomainObject::getInstance();
    // A count of 1 is this object alone, so no other holder can still need the types. It must be
    // read before the release below lowers it.
    if (domains.users(domainConfig.domainName) <= 1) {
        for (DDS::TypeSupport* ts : types) {
            ts->unregister_type(participant, nullptr);
        }
    }
    types.clear();
    domains.release(domainConfig.domainName);
    participant = nullptr;
    domainConfig = DomainConfig();
    writers.clear();
    readers.clear();
    topics.clear();
}

// Registers a type ahead of use; publish and subscribe register theirs anyway. alive() comes
// first, as it clears participant when it is stale.
bool CDomainBase::addTypeSupport(DDS::TypeSupport* typeSupport)
{
    base::CMutexLocker locker(mtx);
    return alive() && registerType(typeSupport);
}

// Expects mtx to be held. The same TypeSupport object is registered once: a second call finds it
// in types and returns true at once. A failed registration is not recorded, so a later call tries
// again.
bool CDomainBase::registerType(DDS::TypeSupport* typeSupport)
{
    if (typeSupport == nullptr || participant == nullptr) {
        return false;
    }
    if (holds(types, typeSupport)) {
        return true;
    }
    const DDS_ReturnCode_t rc = typeSupport->register_type(participant, nullptr);
    if (rc != DDS_RETCODE_OK) {
        QN_LOG_CAT(base::WARN, kBaseCategory) << logName() << "，DDS::TypeSupport " << typeSupport->get_type_name()
                                              << "注册失败，retcode = " << rc;
        return false;
    }
    types.push_back(typeSupport);
    return true;
}

// The steps publish and subscribe share. ready is the caller's alive() result and action the word
// for the log. The type is registered before the topic is requested, because creating a topic
// needs a type name the participant already knows. A null result means the caller must stop.
DDS::Topic* CDomainBase::endpointTopic(const std::string& topicName, DDS::TypeSupport* typeSupport, bool ready,
                                       const char* action, bool withListener)
{
    if (!ready) {
        QN_LOG_CAT(base::ERRR, kBaseCategory) << logName() << "未初始化，不能" << action << topicName;
        return nullptr;
    }
    if (!registerType(typeSupport)) {
        return nullptr;
    }
    DDS::Topic* topic = getTopic(topicName, typeSupport->get_type_name());
    if (topic != nullptr && withListener) {
        QN_LOG_CAT(base::VERB, kBaseCategory) << logName() << action << topicName << "，启用Listener";
    }
    return topic;
}

void CDomainBase::logEndpoint(const char* action, const std::string& topicName, bool profile,
                              const std::string& qosName, unsigned mask) const
{
    if (profile) {
        QN_LOG_CAT(base::VERB, kBaseCategory) << logName() << action << topicName << "，使用QoS配置：qos_library="
                                              << domainConfig.qosLibraryName << "，qos_profile="
                                              << domainConfig.qosProfileName << "，qos_name=" << qosName
                                              << "，mask=" << std::hex << mask;
    } else {
        QN_LOG_CAT(base::VERB, kBaseCategory) << logName() << action << topicName << "，不使用QoS配置文件"
                                              << "，mask=" << std::hex << mask;
    }
}

// Each call makes a new writer, even for a topic already published; the Topic itself is shared
// through getTopic. The listener is not stored here: DDS holds the pointer, so it must outlive the
// writer, and unpublish hands it back to the caller.
DDS::DataWriter* CDomainBase::publish(const std::string& topicName, const QosPolicy& qos,
                                      DDS::TypeSupport* typeSupport, DDS::DataWriterListener* listener)
{
    base::CMutexLocker locker(mtx);
    DDS::Topic* topic = endpointTopic(topicName, typeSupport, alive(), kPublishing, listener != nullptr);
    if (topic == nullptr) {
        return nullptr;
    }
    unsigned mask = listener != nullptr ? DDS::PUBLICATION_MATCHED_STATUS : DDS::STATUS_MASK_NONE;
    DDS_DataWriterQos writerQos;
    getDataWriterQoS(qos, publisher, writerQos, mask);
    // With a profile the computed QoS contributes only its mask.
    const bool profile = domainConfig.isEnableDataWriterQos();
    DDS::DataWriter* writer =
        profile ? publisher->create_datawriter_with_qos_profile(topic, domainConfig.qosLibraryName.c_str(),
                                                                domainConfig.qosProfileName.c_str(),
                                                                domainConfig.dataWriterQosName.c_str(), listener, mask)
                : publisher->create_datawriter(topic, writerQos, listener, mask);
    logEndpoint(kPublishing, topicName, profile, domainConfig.dataWriterQosName, mask);
    if (writer != nullptr) {
        writers.push_back(writer);
    }
    return writer;
}

// An empty topic name is refused before the lock is taken. The rest follows publish: topic first,
// then QoS and mask, then the reader, which is remembered in readers so that unsubscribe can
// recognise it.
DDS::DataReader* CDomainBase::subscribe(const std::string& topicName, const QosPolicy& qos,
                                        DDS::TypeSupport* typeSupport, DDS::DataReaderListener* listener)
{
    if (topicName.empty()) {
        return nullptr;
    }
    base::CMutexLocker locker(mtx);
    DDS::Topic* topic = endpointTopic(topicName, typeSupport, alive(), kSubscribing, listener != nullptr);
    if (topic == nullptr) {
        return nullptr;
    }
    // A listener starts with new data and matched writers, so with liveliness enabled as well the
    // mask holds three bits: DATA_AVAILABLE, SUBSCRIPTION_MATCHED and LIVELINESS_CHANGED.
    unsigned mask =
        listener != nullptr ? DDS::DATA_AVAILABLE_STATUS | DDS::SUBSCRIPTION_MATCHED_STATUS : DDS::STATUS_MASK_NONE;
    DDS_DataReaderQos readerQos;
    getDataReaderQoS(qos, subscriber, readerQos, mask);
    const bool profile = domainConfig.isEnableDataReaderQos();
    DDS::DataReader* reader =
        profile ? subscriber->create_datareader_with_qos_profile(topic, domainConfig.qosLibraryName.c_str(),
                                                                 domainConfig.qosProfileName.c_str(),
                                                                 domainConfig.dataReaderQosName.c_str(), listener, mask)
                : subscriber->create_datareader(topic, readerQos, listener, mask);
    logEndpoint(kSubscribing, topicName, profile, domainConfig.dataReaderQosName, mask);
    if (reader != nullptr) {
        readers.push_back(reader);
    }
    return reader;
}

// Deletes the writer and returns the listener it had, so the caller can dispose of it. Null can
// mean that the writer was refused or that it never had a listener.
DDS::DataWriterListener* CDomainBase::unpublish(DDS::DataWriter* writer)
{
    if (writer == nullptr) {
        return nullptr;
    }
    base::CMutexLocker locker(mtx);
    // Only what this domain made and still holds is touched: a writer
    // forgotten by finalize went with its participant.
    if (!alive() || !holds(writers, writer)) {
        QN_LOG_CAT(base::ERRR, kBaseCategory) << logName() << "不能删除数据写对象，它不是本域创建的或域未初始化";
        return nullptr;
    }
    DDS::Topic* topic = writer->get_topic();
    const std::string topicName = topic != nullptr ? topic->get_name() : "";
    DDS::DataWriterListener* listener = writer->get_listener();
    writer->set_listener(nullptr, DDS::STATUS_MASK_NONE);
    const DDS_ReturnCode_t rc = publisher->delete_datawriter(writer);
    if (rc != DDS_RETCODE_OK) {
        QN_LOG_CAT(base::VERB, kBaseCategory) << logName() << "删除主题" << topicName
                                              << "的数据写对象失败，retcode = " << rc;
    }
    writers.remove(writer);
    // Must follow delete_datawriter: deleteTopic keeps the topic as long as a lookup still finds a
    // writer or reader on it.
    deleteTopic(topic);
    return listener;
}

// The pointer test against readers comes before any call on reader, so one that finalize already
// dropped is refused rather than followed.
DDS::DataReaderListener* CDomainBase::unsubscribe(DDS::DataReader* reader)
{
    if (reader == nullptr) {
        return nullptr;
    }
    base::CMutexLocker locker(mtx);
    if (!alive() || !holds(readers, reader)) {
        QN_LOG_CAT(base::ERRR, kBaseCategory) << logName() << "不能删除数据读对象，它不是本域创建的或域未初始化";
        return nullptr;
    }
    // A reader knows its source as a TopicDescription. The cast gives null if that is not a plain
    // Topic, and then the log name is empty and deleteTopic does nothing.
    DDS::Topic* topic = dynamic_cast<DDS::Topic*>(reader->get_topicdescription());
    const std::string topicName = topic != nullptr ? topic->get_name() : "";
    DDS::DataReaderListener* listener = reader->get_listener();
    reader->set_listener(nullptr, DDS::STATUS_MASK_NONE);
    const DDS_ReturnCode_t rc = subscriber->delete_datareader(reader);
    if (rc != DDS_RETCODE_OK) {
        QN_LOG_CAT(base::VERB, kBaseCategory) << logName() << "删除主题" << topicName
                                              << "的数据读对象失败，retcode = " << rc;
        return nullptr;
    }
    readers.remove(reader);
    deleteTopic(topic);
    return listener;
}

// Expects mtx to be held. Finds the topic by name in topics or creates it. A name is tied to one
// type: if "Status" was created with type A, asking for it with type B returns null instead of a
// topic whose samples could not be read.
DDS::Topic* CDomainBase::getTopic(const std::string& topicName, const char* typeName)
{
    if (participant == nullptr || typeName == nullptr) {
        return nullptr;
    }
    auto found = topics.find(topicName);
    if (found != topics.end()) {
        const char* cached = found->second->get_type_name();
        if (cached == nullptr || std::strcmp(cached, typeName) != 0) {
            QN_LOG_CAT(base::WARN, kBaseCategory) << logName() << "无法创建主题对象" << topicName << "，其已设置类型名称为"
                                                  << (cached != nullptr ? cached : "") << "，当前设置类型名称为"
                                                  << typeName;
            return nullptr;
        }
        QN_LOG_CAT(base::VERB, kBaseCategory) << logName() << "主题对象" << topicName << "已存在，类型名称为"
                                              << typeName;
        return found->second;
    }
    DDS::Topic* topic = nullptr;
    if (domainConfig.isEnableTopicQos()) {
        topic = participant->create_topic_with_qos_profile(
            topicName.c_str(), typeName, domainConfig.qosLibraryName.c_str(), domainConfig.qosProfileName.c_str(),
            domainConfig.topicQosName.c_str(), nullptr, DDS::STATUS_MASK_NONE);
        QN_LOG_CAT(base::VERB, kBaseCategory) << logName() << "创建主题对象" << topicName
                                              << "，使用QoS配置：qos_library=" << domainConfig.qosLibraryName
                                              << ", qos_profile=" << domainConfig.qosProfileName
                                              << ", qos_name=" << domainConfig.topicQosName;
    } else {
        topic = participant->create_topic(topicName.c_str(), typeName, DDS::TOPIC_QOS_DEFAULT, nullptr,
                                          DDS::STATUS_MASK_NONE);
        QN_LOG_CAT(base::VERB, kBaseCategory) << logName() << "创建主题" << topicName << "，不使用QoS配置文件";
    }
    if (topic == nullptr) {
        QN_LOG_CAT(base::WARN, kBaseCategory) << logName() << "无法创建主题对象" << topicName << "，当前类型名称为"
                                              << typeName;
        return nullptr;
    }
    // Stored only after a successful creation, so a found entry is never null and the lookup above
    // can use it unchecked.
    topics[topicName] = topic;
    return topic;
}

// Deletes the topic once nothing of this object uses it. With two writers on one topic, the first
// unpublish still finds the second through lookup_datawriter and leaves the topic; the second
// unpublish finds none and deletes it. Null is ignored.
void CDomainBase::deleteTopic(DDS::Topic* topic)
{
    if (topic == nullptr || participant == nullptr) {
        return;
    }
    const std::string name = topic->get_name();
    if ((publisher != nullptr && publisher->lookup_datawriter(name.c_str()) != nullptr) ||
        (subscriber != nullptr && subscriber->lookup_datareader(name.c_str()) != nullptr)) {
        return;
    }
    const DDS_ReturnCode_t rc = participant->delete_topic(topic);
    if (rc == DDS_RETCODE_OK) {
        QN_LOG_CAT(base::VERB, kBaseCategory) << logName() << "删除主题对象" << name << "成功";
    } else {
        QN_LOG_CAT(base::WARN, kBaseCategory) << logName() << "删除主题对象" << name << "失败，retcode = " << rc;
    }
    topics.erase(name);
}

}  // namespace net
