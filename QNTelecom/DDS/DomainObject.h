#pragma once
// The DDS side of every telecom domain: one participant factory for the
// process and one participant per domain name, made from the INI file; the
// running domains on those participants and the telecom QoS mapping.
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "QNBase/QNINIReader.h"
#include "QNBase/QNMutex.h"
#include "QNBase/QNSingleton.h"
#include "QNTelecom/DDS/TelecomPublic.h"
#include "QosPolicy.h"

struct DDS_DataWriterQos;
struct DDS_DataReaderQos;

namespace DDS {
class DataReader;
class DataReaderListener;
class DataWriter;
class DataWriterListener;
class DomainParticipant;
class DomainParticipantFactory;
class Publisher;
class Subscriber;
class Topic;
class TypeSupport;
}  // namespace DDS

namespace net {

// Fills out for the domain name from the "Domain" section and the domain's
// own one; an empty name gives the defaults without reading the file.
void readDomainParameter(const std::string& name, unsigned defaultDomainId, DomainParameter& out);

// The largest payload, in bytes, that a compressed telecom message of the
// domain may expand to: "MaxDecompressedSize" of the domain's own section,
// else of "Domain"; by default the compression threshold, 8 MiB, and never
// above the 1 GiB that the compression frame allows.
const uint32_t DEFAULT_MAX_DECOMPRESSED_SIZE = 8388608;
uint32_t readMaxDecompressedSize(const std::string& name);

// The DDS domain id that the INI gives the messaging domain "Domain" (0 by
// default); false when it lies outside 0 to 232, where no participant can be made.
bool messagingDomainId(unsigned& id);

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
    // Holders of the domain's participant not yet released; 0 for an unknown name.
    unsigned users(const std::string& domainName);
    // Whether the participant of that serial number is still the one held for the name.
    bool holds(const std::string& domainName, unsigned long long participantSerial);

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
    unsigned long long m_serial = 0;
    std::string m_profiles;
    base::CINIReader m_iniReader;
};

// Seconds beyond the DDS range (the infinite duration among them) become the DDS infinite duration.
DDS_Duration_t fromNet(const Duration_t& duration);
DDS_LivelinessQosPolicyKind fromNet(LivelinessQosPolicyKind kind);
DDS_HistoryQosPolicyKind fromNet(HistoryQosPolicyKind kind);
DDS_ReliabilityQosPolicyKind fromNet(ReliabilityQosPolicyKind kind);
DDS_OwnershipQosPolicyKind fromNet(OwnershipQosPolicyKind kind);
DDS_DurabilityQosPolicyKind fromNet(DurabilityQosPolicyKind kind);

// The publisher's (subscriber's) default QoS with the enabled policies applied;
// the status bits those policies report are added to mask.
void getDataWriterQoS(const QosPolicy& qos, DDS::Publisher* publisher, DDS_DataWriterQos& writerQos, unsigned& mask);
void getDataReaderQoS(const QosPolicy& qos, DDS::Subscriber* subscriber, DDS_DataReaderQos& readerQos,
                      unsigned& mask);

// One running telecom domain: the participant of its name with one publisher
// and one subscriber, its registered types, its topics and the writers and
// readers made through it. Lock order: mtx before the domain object's mutex.
class CDomainBase {
public:
    CDomainBase();
    virtual ~CDomainBase();
    CDomainBase(const CDomainBase&) = delete;
    CDomainBase& operator=(const CDomainBase&) = delete;

    bool initialize(const std::string& domainName, unsigned defaultDomainId, const std::string& qosConfigName);
    void finalize();
    // Whether the domain holds its participant.
    bool running();
    bool addTypeSupport(DDS::TypeSupport* typeSupport);
    DDS::DataWriter* publish(const std::string& topicName, const QosPolicy& qos, DDS::TypeSupport* typeSupport,
                             DDS::DataWriterListener* listener);
    // The writer's former listener; null for a writer this domain does not hold.
    DDS::DataWriterListener* unpublish(DDS::DataWriter* writer);
    DDS::DataReader* subscribe(const std::string& topicName, const QosPolicy& qos, DDS::TypeSupport* typeSupport,
                               DDS::DataReaderListener* listener);
    // The reader's former listener; null for a reader this domain does not hold or cannot delete.
    DDS::DataReaderListener* unsubscribe(DDS::DataReader* reader);
    // Called with mtx held.
    DDS::Topic* getTopic(const std::string& topicName, const char* typeName);
    void deleteTopic(DDS::Topic* topic);

protected:
    std::string domainName;
    base::CMutex mtx;
    DomainConfig domainConfig;
    DDS::DomainParticipant* participant;
    DDS::Publisher* publisher;
    DDS::Subscriber* subscriber;
    std::list<DDS::TypeSupport*> types;
    std::list<DDS::DataWriter*> writers;
    std::list<DDS::DataReader*> readers;
    std::map<std::string, DDS::Topic*> topics;

private:
    // Under mtx: whether the participant is still held; one that the domain
    // object deleted meanwhile is forgotten with everything made in it.
    bool alive();
    bool registerType(DDS::TypeSupport* typeSupport);
    // Under mtx: the topic a new writer or reader goes on, or null when refused.
    DDS::Topic* endpointTopic(const std::string& topicName, DDS::TypeSupport* typeSupport, bool ready,
                              const char* action, bool withListener);
    void logEndpoint(const char* action, const std::string& topicName, bool profile, const std::string& qosName,
                     unsigned mask) const;
    void finalizeLocked();
    std::string logName() const;
};

// The process's one domain over the type support TS; n tells apart
// instances over the same type support.
template <class TS, int n>
class CDomainOperator : public CDomainBase, public base::CSingleton<CDomainOperator<TS, n>> {
    using Singleton = base::CSingleton<CDomainOperator<TS, n>>;

public:
    explicit CDomainOperator(typename Singleton::Token) : typeSupport(TS::get_instance()) {}

    using Singleton::getInstance;

    bool initialize(const std::string& domainName, unsigned domainId, const std::string& qosConfigName)
    {
        return CDomainBase::initialize(domainName, domainId, qosConfigName) && addTypeSupport(typeSupport);
    }
    void release() { finalize(); }
    DDS::DataWriter* publish(const std::string& topicName, DDS::DataWriterListener* listener, bool reliable,
                             bool durability)
    {
        QosPolicy qos;
        qos.reliability.enabled = true;
        qos.reliability.kind = reliable ? RELIABLE_RELIABILITY_QOS : BEST_EFFORT_RELIABILITY_QOS;
        setDurability(qos, durability);
        return publish(topicName, qos, listener);
    }
    // With the caller's own policies.
    DDS::DataWriter* publish(const std::string& topicName, const QosPolicy& qos, DDS::DataWriterListener* listener)
    {
        return CDomainBase::publish(topicName, qos, typeSupport, listener);
    }
    DDS::DataReader* subscribe(const std::string& topicName, DDS::DataReaderListener* listener, bool reliable,
                               bool durability)
    {
        QosPolicy qos;
        qos.reliability.enabled = true;
        qos.reliability.kind = reliable ? RELIABLE_RELIABILITY_QOS : BEST_EFFORT_RELIABILITY_QOS;
        if (reliable) {
            qos.history.enabled = true;
            qos.history.kind = KEEP_ALL_HISTORY_QOS;
        }
        setDurability(qos, durability);
        return CDomainBase::subscribe(topicName, qos, typeSupport, listener);
    }
    DDS::DataWriterListener* unpublish(DDS::DataWriter* writer) { return CDomainBase::unpublish(writer); }
    DDS::DataReaderListener* unsubscribe(DDS::DataReader* reader) { return CDomainBase::unsubscribe(reader); }

protected:
    DDS::TypeSupport* typeSupport;

private:
    static void setDurability(QosPolicy& qos, bool durability)
    {
        if (durability) {
            qos.durability.enabled = true;
            qos.durability.kind = TRANSIENT_LOCAL_DURABILITY_QOS;
        }
    }
};

}  // namespace net
