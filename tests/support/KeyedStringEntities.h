#pragma once
// Keyed-string topics through the C++ interface, and the end of a test
// process's factory, shared by the tests that run writers and readers of them.
#include "DomainParticipantFactory.h"
#include "QNBuiltinTypesTypeSupport.h"

namespace omktest {

inline DDS::Topic* KeyedStringTopic(DDS::DomainParticipant* dp, const char* name)
{
    return dp->create_topic_w_type_support(name, DDS::KeyedStringTypeSupport::get_instance(), DDS::TOPIC_QOS_DEFAULT,
                                           nullptr, DDS::STATUS_MASK_NONE);
}

// Deletes the participant's entities and the participant, then the factory.
inline void FinishKeyedStringFactory(DDS::DomainParticipantFactory* f, DDS::DomainParticipant* dp)
{
    if (dp != nullptr) {
        dp->delete_contained_entities();
        f->delete_participant(dp);
    }
    DDS::DomainParticipantFactory::finalize_instance();
    DDS::KeyedStringTypeSupport::finalize_instance();
}

}  // namespace omktest
