/*
 * Joins DDS domain 0 with a participant of its own, subscribes to the status topic as plain bytes
 * and hands out each valid sample as a string. open() must have returned true before take() is
 * called, because take() uses the reader unchecked. The destructor also clears up after an open()
 * that failed halfway, since the participant is stored as soon as it exists. plainText() then
 * strips the framing from one taken sample.
 */
#pragma once
// A reader of the model status topic in DDS domain 0, as a monitoring tool
// would have one, and the model status text out of a sample.
#include <cstdint>
#include <string>
#include <vector>

#include "DataReader.h"
#include "DomainParticipant.h"
#include "DomainParticipantFactory.h"
#include "OMKKernel/StatusBroadcastor.h"
#include "QNBuiltinTypesTypeSupport.h"
#include "QNDDSCppWrapper.h"
#include "QNDDSDataReader.h"
#include "Subscriber.h"
#include "Topic.h"

namespace statustest {

// Owns its participant, and through it the topic, subscriber and reader, so a copy would delete
// them twice.
class StatusReader {
public:
    StatusReader() = default;
    StatusReader(const StatusReader&) = delete;
    StatusReader& operator=(const StatusReader&) = delete;
    ~StatusReader()
    {
        if (m_participant == nullptr) return;
        // DDS refuses to delete a participant that still contains entities, so these go first.
        m_participant->delete_contained_entities();
        DDS::DomainParticipantFactory::get_instance()->delete_participant(m_participant);
    }

    bool open()
    {
        DDS::DomainParticipantFactory* f = DDS::DomainParticipantFactory::get_instance();
        if (f == nullptr) return false;
        m_participant = f->create_participant(0, DDS::DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE);
        if (m_participant == nullptr) return false;
        DDS::BytesTypeSupport* bytes = DDS::BytesTypeSupport::get_instance();
        if (bytes->register_type(m_participant, nullptr) != DDS_RETCODE_OK) return false;
        DDS::Topic* topic = m_participant->create_topic(StatusBroadcastor::TopicName, bytes->get_type_name(),
                                                        DDS::TOPIC_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE);
        DDS::Subscriber* sub = m_participant->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
        if (topic == nullptr || sub == nullptr) return false;
        DDS_DataReaderQos qos;
        sub->get_default_datareader_qos(qos);
        // A reliable reader is matched only with a writer that offers reliable delivery too.
        qos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        // The cast yields null both for a failed creation and for a reader of another type, so one
        // check covers both.
        m_reader = dynamic_cast<DDS::BytesDataReader*>(sub->create_datareader(topic, qos, nullptr, 0));
        return m_reader != nullptr;
    }

    // The samples that have arrived, each as its bytes.
    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        DDS_BytesSeq data;
        DDS_SampleInfoSeq infos;
        // The length -1 means no limit. No data and a real error both end in an empty list.
        if (m_reader->take(data, infos, -1, DDS::ANY_SAMPLE_STATE, DDS::ANY_VIEW_STATE, DDS::ANY_INSTANCE_STATE) !=
            DDS_RETCODE_OK)
            return out;
        for (DDS_ULong k = 0; k < data.length(); ++k) {
            // Such samples only tell of a state change, for example a disposed instance, and carry
            // no bytes.
            if (!infos[k].valid_data) continue;
            const DDS_OctetSeq& value = data[k].value;
            std::string bytes;
            for (DDS_ULong i = 0; i < value.length(); ++i) bytes.push_back(static_cast<char>(value[i]));
            out.push_back(bytes);
        }
        // The sequences are on loan from the middleware; the bytes were copied out above, so the
        // result stays valid after this.
        m_reader->return_loan(data, infos);
        return out;
    }

private:
    DDS::DomainParticipant* m_participant = nullptr;
    // Belongs to the participant and is never deleted on its own.
    DDS::BytesDataReader* m_reader = nullptr;
};

// The XML text of an uncompressed sample (four zero bytes, the text, one
// zero byte); empty for anything else.
inline std::string plainText(const std::string& sample)
{
    // Five bytes are the frame around an empty text. A nine-byte sample holding <a/> gives
    // substr(4, 4); a framed empty text and a refused sample both give "".
    if (sample.size() < 5 || sample.compare(0, 4, std::string(4, '\0')) != 0 || sample.back() != '\0') return {};
    return sample.substr(4, sample.size() - 5);
}

}  // namespace statustest
