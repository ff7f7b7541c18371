#include "QNTelecom/DDS/DomainObject.h"

#include <cstdio>
#include <iostream>

#include "DomainParticipant.h"
#include "DomainParticipantFactory.h"
#include "DomainParticipantFactoryImpl.h"
#include "Duration_t.h"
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
const unsigned kMaxDomainId = 232;

std::string toUtf8(const std::string& path)
{
    return base::qnEncodingConvert(path, base::Default, base::UTF8);
}

// The INI file as it was when first asked for; later edits are not seen.
const base::CINIReader& parameterReader()
{
    static const base::CINIReader reader(base::qnGetCurrentConfigFile());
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
    if (!onlyPresent || ini.hasValue(section, "LocalAddress")) {
        out.addresses = details::splitAddresses(ini.get(section, "LocalAddress", ""));
    }
}

}  // namespace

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
    if (ini.hasValue(name, "ID")) {
        out.domainId = static_cast<unsigned>(ini.getInteger(name, "ID", defaultDomainId));
    }
    readLiveliness(ini, name, out, true);
}

namespace details {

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

std::string selectQosProfiles(const base::CINIReader& ini)
{
    if (!ini.getBoolean("QosProfilesConfig", "Enbale", true)) {
        QN_LOG_CAT(base::INFO, kCategory) << "不使用QoS配置文件";
        return std::string();
    }
    std::string path = ini.get("QosProfilesConfig", "Profile", "");
    if (!path.empty() && !base::CFileSystem::isReadable(path)) {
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
    m_domainObjects.emplace(domainName, ParticipantItem(participant, config));
    return participant;
}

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
        for (const Default& d : defaults) {
            if ((config.*d.field).empty()) {
                config.*d.field = d.value;
                QN_LOG_CAT(base::WARN, kCategory) << "域" << config.qosConfigName << "(DomainId = " << config.domainId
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
    const DDS_StringSeq& user = qos.usertraffic_receive_addresses.addresses;
    const char* first = DDS_StringSeq_get_length(&user) > 0 ? *DDS_StringSeq_get_reference(&user, 0) : nullptr;
    QN_LOG_CAT(base::INFO, kCategory)("域 %u 使用地址 %s", parameter.domainId, first != nullptr ? first : "");
    return m_factory->create_participant(parameter.domainId, qos, nullptr, 0);
}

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
