#ifndef QNDDS_CPP_DOMAINPARTICIPANT_H
#define QNDDS_CPP_DOMAINPARTICIPANT_H
// The participant's interface class (an entity without a domain parent)
// and its listener, which takes what its publishers, topics and
// subscribers leave.
#include "Publisher.h"
#include "QNDDSCppWrapper.h"
#include "QNDDSTypePlugin.h"
#include "Subscriber.h"
#include "Topic.h"

namespace DDS {

class DomainParticipantListener : public PublisherListener, public TopicListener, public SubscriberListener {
public:
    virtual ~DomainParticipantListener() {}
    virtual void on_domain_received(DDS::ULong /*domain_id*/) {}
};

class DomainParticipant : public Entity {
public:
    virtual ~DomainParticipant() {}
    // The last two operations of the class: a type's plugin under a name.
    virtual DDS_ReturnCode_t register_type(const char* type_name, QNDDSTypePlugin* plugin) = 0;
    virtual DDS_ReturnCode_t unregister_type(const char* type_name) = 0;
};

}  // namespace DDS

#endif  // QNDDS_CPP_DOMAINPARTICIPANT_H
