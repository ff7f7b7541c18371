#pragma once
// Keyed-string topics through the C++ interface, and the end of a test
// process's factory, shared by the tests that run writers and readers of them.
#include <functional>

#include "CppEntities.h"
#include "DomainParticipantFactory.h"
#include "QNBuiltinTypesTypeSupport.h"
#include "QNDDSDataReader.h"
#include "QNDDSDataWriter.h"

namespace omktest {

typedef DDS::QNDDSDataWriter<DDS_KeyedString> KeyedStringWriter;
typedef DDS::QNDDSDataReader<DDS_KeyedString, DDS_KeyedStringSeq> KeyedStringReader;
typedef Loan<KeyedStringReader, DDS_KeyedStringSeq> KeyedStringLoan;

// Takes what a keyed-string reader holds, as TakeAll does.
inline int TakeKeyedStrings(DDS::DataReader* r, const std::function<void(const DDS_KeyedString&)>& each = nullptr)
{
    return TakeAll<KeyedStringReader, DDS_KeyedStringSeq, DDS_KeyedString>(r, each);
}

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
