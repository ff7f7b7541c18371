#pragma once
// The configuration records of a telecom domain, as read from the INI file.
#include <string>
#include <vector>

namespace net {

// One domain's DDS id, profile file and the QoS names of its entities.
struct DomainConfig {
    std::string domainName;
    unsigned domainId = 0;
    std::string profiles;
    std::string qosConfigName;
    std::string qosLibraryName;
    std::string qosProfileName;
    std::string participantFactoryQosName;
    std::string participantQosName;
    std::string topicQosName;
    std::string publisherQosName;
    std::string subscriberQosName;
    std::string dataWriterQosName;
    std::string dataReaderQosName;

    bool isEnableQosProfile() const { return !qosLibraryName.empty() && !qosProfileName.empty(); }
    bool isEnableParticipantFactoryQos() const { return isEnableQosProfile() && !participantFactoryQosName.empty(); }
    bool isEnableParticipantQos() const { return isEnableQosProfile() && !participantQosName.empty(); }
    bool isEnablePublisherQos() const { return isEnableQosProfile() && !publisherQosName.empty(); }
    bool isEnableSubscriberQos() const { return isEnableQosProfile() && !subscriberQosName.empty(); }
    bool isEnableTopicQos() const { return isEnableQosProfile() && !topicQosName.empty(); }
    bool isEnableDataWriterQos() const { return isEnableQosProfile() && !dataWriterQosName.empty(); }
    bool isEnableDataReaderQos() const { return isEnableQosProfile() && !dataReaderQosName.empty(); }
};

// What a participant is created with when no profile names its QoS.
struct DomainParameter {
    unsigned domainId = 0;
    unsigned livelinessAssertPeriod = 8;    // seconds
    unsigned livelinessLeaseDuration = 30;  // seconds
    std::vector<std::string> addresses;     // this host's IPv4 addresses to receive on
};

}  // namespace net
