#pragma once
// Readers served by a receive thread of their own, for the tests that hold
// one receive thread up and watch another go on.
#include <functional>
#include <string>

#include "DomainParticipantFactory.h"
#include "LoopbackPorts.h"

namespace omktest {

// A reader on a UDP port of its own, so on a receive thread of its own when
// the participant has one per port; `tweak` adjusts the QoS first.
inline DDS::DataReader* OwnPortReader(DDS::Subscriber* sub, DDS::Topic* topic, DDS::DataReaderListener* listener,
                                      DDS_StatusKindMask mask = DDS::STATUS_MASK_ALL,
                                      const std::function<void(DDS_DataReaderQos&)>& tweak = nullptr)
{
    DDS_DataReaderQos q;
    DDS_DefaultDataReaderQosInitial(&q);
    if (tweak) tweak(q);
    const std::string own = "udpv4://127.0.0.1//" + std::to_string(FreeLoopbackUdpPort());
    DDS_String addr = (DDS_String)own.c_str();
    DDS::DataReader* r = DDS_StringSeq_append_autosize(&q.receive_addresses.addresses, &addr)
                             ? sub->create_datareader(topic, q, listener, mask)
                             : nullptr;
    DDS_StringSeq_set_length(&q.receive_addresses.addresses, 0);
    DDS_DataReaderQosDestroy(&q);
    return r;
}

// A participant with a receive thread per port, so that readers on ports of
// their own are served side by side.
inline DDS::DomainParticipant* ThreadPerPortParticipant(DDS::DomainParticipantFactory* f, DDS_DomainId_t domain)
{
    DDS_DomainParticipantQos pq;
    DDS_DefaultDomainParticipantQosInitial(&pq);
    pq.receiver_thread_config.kind = DDS_THREAD_PER_PORT;
    DDS::DomainParticipant* dp = f->create_participant(domain, pq, nullptr, 0);
    DDS_DomainParticipantQosDestroy(&pq);
    return dp;
}

}  // namespace omktest
