/*
 * Listens on the model status topic over DDS and keeps the models heard by instance name. open()
 * builds the participant, topic, subscriber and reader; collect() then takes samples for a given
 * time and passes them to parseModelStatus, which undoes the optional compression, bounds size and
 * nesting and reads two attributes from the XML. A sample that does not parse is skipped and the
 * rest still count. droppedAnnouncements() stands apart and puts this process's own discovery
 * counts into words.
 */
#include "tools/taskserver/StatusWatch.h"

#include <chrono>
#include <thread>
#include <vector>

#include <rapidxml/rapidxml.hpp>

#include "DataReader.h"
#include "DomainParticipant.h"
#include "DomainParticipantFactory.h"
#include "QNBase/QNCompress.h"
#include "QNBase/QNXmlDepth.h"
#include "QNBuiltinTypesTypeSupport.h"
#include "QNDiscoveryDrops.h"
#include "QNDDSCppWrapper.h"
#include "QNDDSDataReader.h"
#include "Subscriber.h"
#include "Topic.h"

namespace taskserver {

const char* const kModelStatusTopic = "TOPIC_HX53_OMKKERNEL_MODEL_STATUS";

namespace {

// A status text is a model's registrations and design: far below this.
constexpr uint32_t kMaxStatusText = 64u << 20;
// A status document is a few levels deep; the kernel refuses more than this in its own.
constexpr int kMaxStatusDepth = 1000;

// Bytes 00 00 01 2C give 300. Going through unsigned char keeps a byte of 0x80 or more from being
// sign-extended.
uint32_t be32(const char* p)
{
    const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
    return uint32_t(u[0]) << 24 | uint32_t(u[1]) << 16 | uint32_t(u[2]) << 8 | uint32_t(u[3]);
}

// A missing node or attribute gives an empty string, so first_node() results can be passed
// unchecked. The size is needed because a non-destructive parse leaves values unterminated inside
// the text.
std::string attributeOf(rapidxml::xml_node<>* node, const char* name)
{
    rapidxml::xml_attribute<>* a = node != nullptr ? node->first_attribute(name) : nullptr;
    return a != nullptr ? std::string(a->value(), a->value_size()) : std::string();
}

}  // namespace

bool parseModelStatus(const base::CByteArray& sample, StatusSeen* out)
{
    const int n = sample.size();
    if (n < 4 || out == nullptr) return false;
    const char* p = sample.constData();
    std::vector<char> text;
    // Zero marks plain text after the prefix; otherwise this is the block's length, and a sample
    // of 104 bytes has to say 100. The block must hold 4 bytes before its declared text length can
    // be read, and that length is checked before anything is expanded.
    const uint32_t block = be32(p);
    if (block == 0) {
        text.assign(p + 4, p + n);
    } else {
        // The block begins with the text's own length.
        if (block != uint32_t(n - 4) || block < 4 || be32(p + 4) > kMaxStatusText) return false;
        const base::CByteArray plain =
            base::qnUncompress(reinterpret_cast<const unsigned char*>(p + 4), static_cast<int>(block));
        if (plain.isEmpty()) return false;
        text.assign(plain.constData(), plain.constData() + plain.size());
    }
    text.push_back('\0');
    // The parser recurses once per level: a small block may inflate to a
    // nesting no stack holds.
    if (base::qnXmlFirstTooDeep(text.data(), kMaxStatusDepth) != nullptr) return false;
    rapidxml::xml_document<> doc;
    try {
        // The nodes point into text, which therefore has to outlive doc.
        doc.parse<rapidxml::parse_non_destructive>(text.data());
    } catch (const rapidxml::parse_error&) {
        return false;
    }
    rapidxml::xml_node<>* root = doc.first_node("root");
    if (root == nullptr) return false;
    out->instanceName = attributeOf(root->first_node("model"), "instance_name");
    out->taskUuid = attributeOf(root->first_node("task"), "uuid");
    // collect() files samples under the name, so one without it is refused; a missing task uuid is
    // accepted as empty.
    return !out->instanceName.empty();
}

std::string droppedAnnouncements()
{
    QNDiscoveryDrops d;
    DomainParticipantDiscoveryDrops(&d);
    std::string what;
    // With 3 participants dropped at a bound of 100 this adds "3 announcements of new participants
    // (at most 100 remote participants are kept)". A zero count adds nothing.
    auto add = [&](uint64_t count, const char* of, uint32_t bound, const char* kept) {
        if (count == 0) return;
        if (!what.empty()) what += ", and ";
        what += std::to_string(count) + " announcements of new " + of + " (at most " + std::to_string(bound) + " " +
                kept + " are kept)";
    };
    add(d.m_participants, "participants", d.m_participantBound, "remote participants");
    add(d.m_endpoints, "writers and readers", d.m_endpointBound, "remote writers and readers");
    if (what.empty()) return what;
    return "this server's discovery dropped " + what + " with its tables full: the model may be among them";
}

CStatusWatch::~CStatusWatch()
{
    if (m_participant == nullptr) return;
    // DDS refuses to delete a participant that still contains entities. This also clears up after
    // an open() that failed halfway.
    m_participant->delete_contained_entities();
    DDS::DomainParticipantFactory::get_instance()->delete_participant(m_participant);
}

bool CStatusWatch::open()
{
    DDS::DomainParticipantFactory* factory = DDS::DomainParticipantFactory::get_instance();
    if (factory == nullptr) return false;
    m_participant = factory->create_participant(0, DDS::DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE);
    if (m_participant == nullptr) return false;
    DDS::BytesTypeSupport* bytes = DDS::BytesTypeSupport::get_instance();
    // The type has to be registered with the participant before a topic can be created under its
    // name.
    if (bytes->register_type(m_participant, nullptr) != DDS_RETCODE_OK) return false;
    DDS::Topic* topic = m_participant->create_topic(kModelStatusTopic, bytes->get_type_name(), DDS::TOPIC_QOS_DEFAULT,
                                                    nullptr, DDS::STATUS_MASK_NONE);
    DDS::Subscriber* subscriber = m_participant->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
    if (topic == nullptr || subscriber == nullptr) return false;
    DDS_DataReaderQos qos;
    subscriber->get_default_datareader_qos(qos);
    qos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    // Every model writes the one instance of the keyless type: each sample counts.
    qos.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
    DDS::DataReader* reader = subscriber->create_datareader(topic, qos, nullptr, 0);
    // collect() needs the typed reader, so m_reader is set only when the cast holds.
    if (dynamic_cast<DDS::BytesDataReader*>(reader) == nullptr) return false;
    m_reader = reader;
    return true;
}

void CStatusWatch::collect(int64_t waitMs)
{
    DDS::BytesDataReader* reader = dynamic_cast<DDS::BytesDataReader*>(m_reader);
    if (reader == nullptr) return;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        DDS_BytesSeq data;
        DDS_SampleInfoSeq infos;
        // A maximum of -1 sets no limit. The deadline is tested after the take, so even a waitMs
        // of 0 takes once.
        if (reader->take(data, infos, -1, DDS::ANY_SAMPLE_STATE, DDS::ANY_VIEW_STATE, DDS::ANY_INSTANCE_STATE) ==
            DDS_RETCODE_OK) {
            for (DDS_ULong k = 0; k < data.length(); ++k) {
                const DDS_OctetSeq& value = data[k].value;
                StatusSeen seen;
                // A sample without valid data only reports a change of instance state. The size
                // test also keeps the cast to int below in range.
                if (!infos[k].valid_data || value.length() > kMaxStatusText) continue;
                const base::CByteArray sample(reinterpret_cast<const char*>(value.get_contiguous_buffer()),
                                              static_cast<int>(value.length()));
                // A later sample of the same name replaces the earlier one, and models from
                // earlier calls stay in the map.
                if (parseModelStatus(sample, &seen)) m_seen[seen.instanceName] = seen;
            }
            // After a successful take the sequences are on loan from the reader and have to go
            // back to it.
            reader->return_loan(data, infos);
        }
        if (std::chrono::steady_clock::now() >= end) return;
        // A status comes every few seconds: looking ten times a second is enough.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

}  // namespace taskserver
