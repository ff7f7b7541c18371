// The builtin endpoints of endpoint discovery: the builtin subscriber and
// publisher, the five discovery types, their topics, writers and readers. A unit of
// its own, so that what links the record alone does not pull the codecs in.
#include "BuiltinDataTypeSupport.h"
#include "BuiltinQoS.h"
#include "DataReaderImpl.h"
#include "DomainParticipantImpl.h"
#include "PublisherImpl.h"
#include "QNSedpLog.h"
#include "SubscriberImpl.h"
#include "TopicImpl.h"

// Builds the endpoints that discovery itself talks through, in a fixed order: subscriber and
// publisher, then type registration, then for each table row a topic, its writer if it has one,
// and its reader. Writers and readers land in fields of self through the pointers in the table.
// The first failure stops the work and returns a negative code of its own that tells the failed
// step; entities made before it are not taken down here. 0 means that everything was created.
QN_INT32 QNSedpInitialBuiltinEndpoints(QNSedp* self, DomainParticipantImpl* owner)
{
    setDebugEntity(self, ENTITYID_SPDP_BUILTIN_PARTICIPANT_WRITER);
    self->m_builtinSub = SubscriberImplNew(owner, &DEFAULT_BUILTIN_SUBSCRIBER_QOS, NULL, 0);
    if (self->m_builtinSub == NULL) {
        SEDP_LOG(QNLOG_ERROR, "local(%s) SubscriberImplNew builtin SubscriberImpl failed.", localText(self));
        return -1;
    }
    // The pool is read from owner at this point, so m_memPool has to hold its final value before
    // this call.
    self->m_builtinPub = PublisherImplNew(owner, &DEFAULT_BUILTIN_PUBLISHER_QOS, NULL, 0, owner->m_memPool);
    if (self->m_builtinPub == NULL) {
        SEDP_LOG(QNLOG_ERROR, "local(%s) PublisherImplNew builtin PublisherImpl failed.", localText(self));
        return -2;
    }
    struct Registration {
        DDS_ReturnCode_t (*reg)(DomainParticipantImpl*, const char*);
        const char* message;
    };
    static const Registration registrations[] = {
        {SPDPParticipantDataTypeSupportRegisterType, "local(%s) register SPDPParticipantData type failed(%d)."},
        {DiscoveredWriterDataTypeSupportRegisterType, "local(%s) register DiscoveredWriterData type failed(%d)."},
        {DiscoveredReaderDataTypeSupportRegisterType, "local(%s) register DiscoveredReaderData type failed(%d)."},
        {DiscoveredTopicDataTypeSupportRegisterType, "local(%s) register DiscoveredTopicData type failed(%d)."},
        {ParticipantMessageDataTypeSupportRegisterType, "local(%s) register ParticipantMessageData type failed(%d)."},
    };
    // Registration comes before the topic loop because a DDS topic can only be created for a type
    // name already registered with the participant.
    for (size_t i = 0; i < sizeof(registrations) / sizeof(registrations[0]); ++i) {
        DDS_ReturnCode_t r = registrations[i].reg(owner, NULL);
        if (r != DDS_RETCODE_OK) {
            SEDP_LOG(QNLOG_ERROR, registrations[i].message, localText(self), (int)r);
            // The code tells the failing row: i = 0 gives -3 and i = 4 gives -7. One more row
            // would take -8, and a second one would collide with the topic code -9 below.
            return -3 - (QN_INT32)i;
        }
    }
    // The participant topic's writer is SPDP's; the participant-message
    // reader is kept by the builtin subscriber only.
    struct Builtin {
        const char* topic;
        const char* type;
        const DDS_DataWriterQos* writerQos;
        DataWriterImpl** writer;
        const DDS_DataReaderQos* readerQos;
        DataReaderImpl** reader;
        // Returned when the topic fails. The writer and reader codes count down from it, so a row
        // with a writer takes up three codes and a row without one takes two.
        QN_INT32 topicCode;
    };
    DataReaderImpl* msgReader = NULL;
    // Not static, unlike the table above: the rows hold addresses inside self and of the local
    // msgReader, which differ from call to call. A static table would keep those of the first call
    // and write later participants' endpoints there.
    const Builtin builtins[] = {
        {BUILTIN_TOPIC_TOPIC_NAME, DISCOVEREDTOPIC, &DEFAULT_SUBSCRIPTION_BUILTIN_WRITER_QOS, &self->m_topicWriter,
         &DEFAULT_SUBSCRIPTION_BUILTIN_READER_QOS, &self->m_topicReader, -9},
        {BUILTIN_PARTICIPANT_TOPIC_NAME, SPDPPARTICIPANTDATA_TYPENAME, NULL, NULL,
         &DEFAULT_PARTICIPANT_BUILTIN_READER_QOS, &self->m_partReader, -12},
        {BUILTIN_PUBLICATION_TOPIC_NAME, DISCOVEREDWRITER_TYPENAME, &DEFAULT_PUBLICATION_BUILTIN_WRITER_QOS,
         &self->m_pubWriter, &DEFAULT_PUBLICATION_BUILTIN_READER_QOS, &self->m_pubReader, -14},
        {BUILTIN_SUBSCRIPTION_TOPIC_NAME, DISCOVEREDREADER_TYPENAME, &DEFAULT_SUBSCRIPTION_BUILTIN_WRITER_QOS,
         &self->m_subWriter, &DEFAULT_SUBSCRIPTION_BUILTIN_READER_QOS, &self->m_subReader, -17},
        {BUILTIN_PARTICIPANT_MSG_TOPIC_NAME, PARTICIPANT_MSG_TYPENAME, &DEFAULT_PARTICIPANT_MSG_BUILTIN_WRITER_QOS,
         &self->m_msgWriter, &DEFAULT_PARTICIPANT_MSG_BUILTIN_READER_QOS, &msgReader, -20},
    };
    for (const Builtin& b : builtins) {
        TopicImpl* topic = DomainParticipantCreateTopic(owner, b.topic, b.type, &DEFAULT_BUILTIN_TOPIC_QOS, NULL, 0);
        if (topic == NULL) {
            SEDP_LOG(QNLOG_ERROR, "local(%s) create topic(%s %s) failed.", localText(self), b.topic, b.type);
            return b.topicCode;
        }
        // Without a writer the reader's code follows the topic's directly, so -12 gives -13. With
        // a writer that place is the writer's: -14 for the topic, -15 for the writer, -16 for the
        // reader.
        QN_INT32 readerCode = b.topicCode - 1;
        if (b.writer != NULL) {
            *b.writer = PublisherCreateDataWriter(self->m_builtinPub, topic, b.writerQos, NULL, 0);
            if (*b.writer == NULL) {
                SEDP_LOG(QNLOG_ERROR, "local(%s) create builtin datawriter(%s) failed.", localText(self), b.topic);
                return b.topicCode - 1;
            }
            readerCode = b.topicCode - 2;
        }
        *b.reader = SubscriberCreateDataReader(self->m_builtinSub, &topic->m_description, b.readerQos, NULL, 0);
        if (*b.reader == NULL) {
            SEDP_LOG(QNLOG_ERROR, "local(%s) create builtin datareader(%s) failed.", localText(self), b.topic);
            return readerCode;
        }
        // Received discovery samples go to the participant, which hands them on by the sender's entity id.
        (*b.reader)->m_builtinListener.m_builtinDataReceived = DomainParticipantOnBuiltinDataReceived;
    }
    SEDP_DEBUG(self, 72, BUILTIN_TOPIC_TOPIC_NAME,
               "local(%s) create builtin entities topic(%d) liveliness(%d) rio(%d) finished.", localText(self), 1, 1,
               0);
    return 0;
}
