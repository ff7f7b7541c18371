#ifndef QNDDS_CPP_QNDDSRPCLISTENER_H
#define QNDDS_CPP_QNDDSRPCLISTENER_H
// The shared part of the remote-procedure-call requester and replier: their
// parameters, the DDS entities of one service's two topics, and the listener
// a replier calls when requests arrive.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "DataReader.h"
#include "DataReaderListener.h"
#include "DataWriter.h"
#include "DomainParticipant.h"
#include "DomainParticipantFactory.h"
#include "Publisher.h"
#include "QNDDSRPCCommon.h"
#include "Subscriber.h"
#include "Topic.h"

typedef DDS_Duration_t Duration_t;

// What a client or service is made with. A service named S uses the topics
// "S_Request" and "S_Reply". Without a participant of its own the entity
// makes one on the domain given (1, the examples' domain, by default).
class QNDDSRPCParams
{
public:
    void service_name(const char* name) { m_serviceName = name != NULL ? name : ""; }
    const std::string& service_name() const { return m_serviceName; }
    void datawriter_qos(const DDS_DataWriterQos& qos)
    {
        m_writerQos = qos;
        m_hasWriterQos = true;
    }
    void datareader_qos(const DDS_DataReaderQos& qos)
    {
        m_readerQos = qos;
        m_hasReaderQos = true;
    }
    void domain_participant(DDS::DomainParticipant* participant) { m_participant = participant; }
    DDS::DomainParticipant* domain_participant() const { return m_participant; }
    void domain_id(DDS_DomainId_t id) { m_domainId = id; }
    DDS_DomainId_t domain_id() const { return m_domainId; }

    bool hasWriterQos() const { return m_hasWriterQos; }
    bool hasReaderQos() const { return m_hasReaderQos; }
    const DDS_DataWriterQos& writerQos() const { return m_writerQos; }
    const DDS_DataReaderQos& readerQos() const { return m_readerQos; }

private:
    std::string m_serviceName;
    DDS_DataWriterQos m_writerQos = DDS_DataWriterQos();
    DDS_DataReaderQos m_readerQos = DDS_DataReaderQos();
    bool m_hasWriterQos = false;
    bool m_hasReaderQos = false;
    DDS::DomainParticipant* m_participant = NULL;
    DDS_DomainId_t m_domainId = 1;
};

class ClientParams : public QNDDSRPCParams
{
};

class ServiceParams : public QNDDSRPCParams
{
};

class QNDDSRPCEntity;

// Told by a replier that requests can be taken.
class QNDDSRPCEntityListener
{
public:
    virtual ~QNDDSRPCEntityListener() {}
    virtual void on_request_received(QNDDSRPCEntity* replierEntity) = 0;
};

// One end of a service: a writer on one of its topics and a reader on the
// other, on a participant of its own or the one given.
class QNDDSRPCEntity
{
public:
    virtual ~QNDDSRPCEntity() { close(); }
    // False when an entity could not be made; the others are then deleted.
    bool is_valid() const { return m_writer != NULL && m_reader != NULL; }

protected:
    QNDDSRPCEntity() : m_readerListener(this), m_writerListener(this) {}

    // Replies are kept for readers that match late; requests are not.
    bool open(const QNDDSRPCParams& params, DDS::TypeSupport* writeType, const char* writeSuffix,
              DDS::TypeSupport* readType, const char* readSuffix, bool writesReplies)
    {
        m_participant = params.domain_participant();
        if (m_participant == NULL) {
            DDS::DomainParticipantFactory* factory = DDS::DomainParticipantFactory::get_instance();
            if (factory == NULL)
                return false;
            DDS_DomainParticipantQos qos;
            factory->get_default_participant_qos(qos);
            m_participant = factory->create_participant(params.domain_id(), qos, NULL, DDS::STATUS_MASK_NONE);
            if (m_participant == NULL)
                return fail("create participant failed");
            m_ownParticipant = true;
        }
        const std::string& s = params.service_name();
        if (writeType->register_type(m_participant, writeType->get_type_name()) != DDS::RETCODE_OK ||
            readType->register_type(m_participant, readType->get_type_name()) != DDS::RETCODE_OK)
            return fail("register type failed");
        m_writeTopic = m_participant->create_topic((s + writeSuffix).c_str(), writeType->get_type_name(),
                                                   DDS::TOPIC_QOS_DEFAULT, NULL, DDS::STATUS_MASK_NONE);
        m_readTopic = m_participant->create_topic((s + readSuffix).c_str(), readType->get_type_name(),
                                                  DDS::TOPIC_QOS_DEFAULT, NULL, DDS::STATUS_MASK_NONE);
        if (m_writeTopic == NULL || m_readTopic == NULL)
            return fail("create topic failed");
        m_publisher = m_participant->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, NULL, DDS::STATUS_MASK_NONE);
        m_subscriber = m_participant->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, NULL, DDS::STATUS_MASK_NONE);
        if (m_publisher == NULL || m_subscriber == NULL)
            return fail("create publisher or subscriber failed");

        DDS_DataWriterQos wq;
        m_publisher->get_default_datawriter_qos(wq);
        wq.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        wq.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
        DDS_DataReaderQos rq;
        m_subscriber->get_default_datareader_qos(rq);
        rq.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        rq.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
        if (writesReplies) {
            wq.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
            wq.history.kind = DDS_KEEP_LAST_HISTORY_QOS;
            wq.history.depth = kKeptReplies;
        } else {
            rq.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
        }
        if (params.hasWriterQos())
            wq = params.writerQos();
        if (params.hasReaderQos())
            rq = params.readerQos();
        m_writer = m_publisher->create_datawriter(m_writeTopic, wq, &m_writerListener,
                                                  DDS::PUBLICATION_MATCHED_STATUS);
        m_reader = m_subscriber->create_datareader(m_readTopic, rq, &m_readerListener, DDS::DATA_AVAILABLE_STATUS);
        if (m_writer == NULL || m_reader == NULL)
            return fail("create writer or reader failed");
        return true;
    }

    // Deletes the entities, the reader first so that no listener call is
    // running on a half-destroyed entity; the derived entity calls it first.
    void close()
    {
        if (m_participant == NULL)
            return;
        if (m_reader != NULL) {
            m_reader->set_listener(NULL, DDS::STATUS_MASK_NONE);
            m_subscriber->delete_datareader(m_reader);
        }
        if (m_writer != NULL) {
            m_writer->set_listener(NULL, DDS::STATUS_MASK_NONE);
            m_publisher->delete_datawriter(m_writer);
        }
        m_reader = NULL;
        m_writer = NULL;
        if (m_subscriber != NULL)
            m_participant->delete_subscriber(m_subscriber);
        if (m_publisher != NULL)
            m_participant->delete_publisher(m_publisher);
        if (m_readTopic != NULL)
            m_participant->delete_topic(m_readTopic);
        if (m_writeTopic != NULL)
            m_participant->delete_topic(m_writeTopic);
        m_subscriber = NULL;
        m_publisher = NULL;
        m_readTopic = NULL;
        m_writeTopic = NULL;
        if (m_ownParticipant)
            DDS::DomainParticipantFactory::get_instance()->delete_participant(m_participant);
        m_participant = NULL;
        m_ownParticipant = false;
    }

    // Listener calls, on the middleware's thread.
    virtual void dataAvailable() {}
    virtual void publicationMatched() {}

    DDS::DataWriter* m_writer = NULL;
    DDS::DataReader* m_reader = NULL;

private:
    static const int kKeptReplies = 64;

    bool fail(const char* what)
    {
        printf("QNDDSRPC: %s\n", what);
        close();
        return false;
    }

    class ReaderListener : public DDS::DataReaderListener
    {
    public:
        explicit ReaderListener(QNDDSRPCEntity* owner) : m_owner(owner) {}
        void on_data_available(DDS::DataReader*) override { m_owner->dataAvailable(); }

    private:
        QNDDSRPCEntity* m_owner;
    };
    class WriterListener : public DDS::DataWriterListener
    {
    public:
        explicit WriterListener(QNDDSRPCEntity* owner) : m_owner(owner) {}
        void on_publication_matched(DDS::DataWriter*, const DDS_PublicationMatchedStatus&) override
        {
            m_owner->publicationMatched();
        }

    private:
        QNDDSRPCEntity* m_owner;
    };

    DDS::DomainParticipant* m_participant = NULL;
    bool m_ownParticipant = false;
    DDS::Topic* m_writeTopic = NULL;
    DDS::Topic* m_readTopic = NULL;
    DDS::Publisher* m_publisher = NULL;
    DDS::Subscriber* m_subscriber = NULL;
    ReaderListener m_readerListener;
    WriterListener m_writerListener;
};

#define QNDDS_RPC_CAT_(a, b) a##b
#define QNDDS_RPC_CAT(a, b) QNDDS_RPC_CAT_(a, b)

#endif  // QNDDS_CPP_QNDDSRPCLISTENER_H
