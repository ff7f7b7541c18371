#pragma once
// The DDS side of every telecom domain: one participant factory for the
// process and one participant per domain name, made from the INI file.
#include <map>
#include <string>
#include <vector>

#include "QNBase/QNINIReader.h"
#include "QNBase/QNMutex.h"
#include "QNBase/QNSingleton.h"
#include "QNTelecom/DDS/TelecomPublic.h"

namespace DDS {
class DomainParticipant;
class DomainParticipantFactory;
}  // namespace DDS

namespace net {

// Fills out for the domain name from the "Domain" section and the domain's
// own one; an empty name gives the defaults without reading the file.
void readDomainParameter(const std::string& name, unsigned defaultDomainId, DomainParameter& out);

namespace details {
// The entries of text (separated by '|', ',' or blanks) that are addresses of this host, in order.
std::vector<std::string> splitAddresses(const std::string& text);
// The profile file chosen by section "QosProfilesConfig" of ini; empty when none.
std::string selectQosProfiles(const base::CINIReader& ini);
}  // namespace details

// The QoS names of one QoS-selection section; no section leaves config as it is.
void getQosConfig(const base::CINIReader& ini, const std::string& section, DomainConfig& config);

// "QNDDS_QOS_PROFILES.xml" of the working folder, else of "QNDDS_HOME"; empty when neither is readable.
std::string getDefaultQosProfiles();

class CDomainObject : public base::CSingleton<CDomainObject> {
public:
    explicit CDomainObject(Token);
    ~CDomainObject();

    // The participant of the domain, made on the first request; null when it cannot be made.
    DDS::DomainParticipant* getDomainParticipant(const std::string& domainName, unsigned domainId,
                                                 const std::string& qosConfigName, DomainConfig* domainConfig);
    // One user of the domain is done; the last one's release deletes its participant.
    void release(const std::string& domainName);
    // Deletes every participant made here, and the factory when nobody else's participant is left in it.
    void release();

    struct ParticipantItem {
        ParticipantItem(DDS::DomainParticipant* p, const DomainConfig& c) : participant(p), domainConfig(c) {}
        DDS::DomainParticipant* participant;
        DomainConfig domainConfig;
        unsigned users = 1;  // successful requests not yet released
    };

private:
    void createDomainParticipantFactory(DomainConfig& config);
    DDS::DomainParticipant* createWithProfile(const DomainConfig& config);
    DDS::DomainParticipant* createWithDefault(const DomainParameter& parameter);
    void deleteParticipant(const std::string& name, DDS::DomainParticipant* participant);

    base::CMutex m_mutex;
    DDS::DomainParticipantFactory* m_factory;
    std::map<std::string, ParticipantItem> m_domainObjects;
    std::string m_profiles;
    base::CINIReader m_iniReader;
};

}  // namespace net
