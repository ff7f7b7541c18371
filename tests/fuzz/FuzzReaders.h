/*
 * Brings up a participant, a subscriber and a topic, then creates and enables two readers that
 * differ only in reliability. The constructor reports no error: it returns early or leaves a null
 * reader, so ready() must be asked before r is used. There is no destructor, and the entities stay
 * alive.
 */
#pragma once
// A best-effort and a reliable reader of one topic in one participant that
// lives for the whole process (a fuzz run checks leaks with
// ASAN_OPTIONS=detect_leaks=0 for that reason; the replay test exits clean).
#include <cstring>

#include "../support/TestTypePlugin.h"
#include "DataReaderImpl.h"
#include "DomainParticipantFactoryImpl.h"
#include "DomainParticipantOperations.h"
#include "SubscriberImpl.h"
#include "TopicImpl.h"

namespace fuzzsupport {

struct FuzzReaders {
    DomainParticipantImpl* dp = nullptr;
    SubscriberImpl* sub = nullptr;
    DataReaderImpl* r[2] = {nullptr, nullptr}; // best effort, reliable
    GUID_t writer;

    FuzzReaders(QN_UINT32 domain, const char* typeName, int maxSamples, int maxInstances)
    {
        memset(&writer, 0, sizeof(writer));
        writer.m_entityId.entityKind = 2;
        DDS_DomainParticipantFactoryQos fq;
        DDS_DefaultDomainParticipantFactoryQosInitial(&fq);
        // Cleared before the factory is obtained, since these settings are handed over in that
        // call.
        fq.dds_log.console_mask = 0;
        DomainParticipantFactoryImpl* f = DomainParticipantFactoryGetInstanceWQos(&fq);
        DDS_DomainParticipantFactoryQosDestroy(&fq);
        dp = f == nullptr ? nullptr
                          : DomainParticipantFactoryCreateParticipant(f, domain, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT,
                                                                      nullptr, 0);
        // The types are registered before the topic is created, because the topic refers to its
        // type by name.
        if (dp == nullptr || omktest::RegisterTestTypes(dp) != DDS_RETCODE_OK) {
            return;
        }
        sub = DomainParticipantCreateSubscriber(dp, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
        TopicImpl* t = DomainParticipantCreateTopic(dp, "Fuzz", typeName, &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
        if (sub == nullptr || t == nullptr) {
            return;
        }
        for (int i = 0; i < 2; ++i) {
            DDS_DataReaderQos q;
            DDS_DefaultDataReaderQosInitial(&q);
            q.reliability.kind = i == 0 ? DDS_BEST_EFFORT_RELIABILITY_QOS : DDS_RELIABLE_RELIABILITY_QOS;
            q.resource_limits.max_samples = maxSamples;
            // Zero or a negative value keeps the default instance limit.
            if (maxInstances > 0) {
                q.resource_limits.max_instances = maxInstances;
            }
            q.history.depth = 4;
            // The reader is created with both locks held, participant first and subscriber second,
            // and they are released in reverse. Enabling happens after both are free.
            QNThreadMutexAcquire(&dp->m_dpRscLock);
            QNThreadMutexAcquire(&sub->m_subRscLock);
            r[i] = DataReaderImplNew(sub, &t->m_description, &q, nullptr, 0, sub->m_memPool);
            QNThreadMutexRelease(&sub->m_subRscLock);
            QNThreadMutexRelease(&dp->m_dpRscLock);
            DDS_DataReaderQosDestroy(&q);
            if (r[i] == nullptr || DataReaderImplEnable(r[i]) != DDS_RETCODE_OK) {
                // Dropping a reader that could not be enabled makes ready() false, even if the
                // other one works.
                r[i] = nullptr;
            }
        }
    }
    bool ready() const { return r[0] != nullptr && r[1] != nullptr; }
};

}  // namespace fuzzsupport
