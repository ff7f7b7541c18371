#ifndef QNDDS_CPP_TOPIC_H
#define QNDDS_CPP_TOPIC_H
// Topic descriptions and topics: a topic is both an entity and a description.
#include "QNDDSCppWrapper.h"

namespace DDS {

class TopicDescription {
public:
    virtual DomainParticipant* get_participant() = 0;
    virtual const char* get_type_name() = 0;
    virtual const char* get_name() = 0;
    virtual ~TopicDescription() {}
};

class Topic : public virtual DomainEntity, public virtual TopicDescription {
public:
    virtual ~Topic() {}
};

}  // namespace DDS

#endif  // QNDDS_CPP_TOPIC_H
