// The generated C++ reader of probe.idl, one role per run:
//   decode CASES          reads each byte string of CASES with ProbeDeserialize
//   sub DOMAIN TOPIC N    takes samples from a reliable, transient-local reader
//                         until the marker of case N - 1 has come
// Every delivered sample is printed as "S <dump>", the end of case i as
// "M <i>" (in a subscriber: the marker sample of id 1000000 + i).
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "CDRSerializer.h"
#include "DomainParticipantFactory.h"
#include "Subscriber.h"
#include "probe.h"
#include "probeDataReader.h"
#include "probeTypeSupport.h"

#include "CaseFile.h"
#include "ProbeDump.h"

namespace {

constexpr DDS_Long kMarker = 1000000;
// Counted from after READY, so the setup does not use any of it up.
constexpr std::chrono::seconds kWait(200);

// Prints "M <i>" for accepted and rejected cases alike; a rejected one just has no "S" line before
// it.
int decode(const char* path)
{
    unsigned n = 0;
    ProbeCase* cases = probeCases(path, &n);
    for (unsigned i = 0; i < n; ++i) {
        // A buffer of the case's own size: a read past it is an overrun.
        std::vector<QN_INT8> exact(cases[i].bytes, cases[i].bytes + cases[i].length);
        // Without this byte an empty case would leave the vector empty and data() possibly null.
        // The length passed on below does not count it.
        exact.push_back(0);
        CDRDeserializer* cdr = CDRDeserializerInitialWBuf(exact.data(), cases[i].length, true);
        Probe sample;
        if (!ProbeInitializeEx(&sample, nullptr, true)) {
            printf("FAIL initialize\n");
            return 1;
        }
        if (ProbeDeserialize(&sample, cdr, nullptr) == 0)
            probePrint(&sample);
        printf("\nM %u\n", i);
        CDRDeserializerDestoryBuffer(cdr);
        ProbeFinalizeEx(&sample, nullptr, true);
    }
    probeCasesFree(cases, n);
    return 0;
}

// Prints cases and markers as they arrive and returns 0 once next reaches count. A failed setup
// step or running out of time returns 1.
int subscribe(int domain, const char* topicName, unsigned count)
{
    DDS::DomainParticipantFactory* f = DDS::DomainParticipantFactory::get_instance();
    DDS::DomainParticipant* dp =
        f->create_participant(static_cast<DDS::DomainId_t>(domain), DDS::DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
    // Registration comes first because create_topic looks the type up by its name.
    if (dp == nullptr || ProbeTypeSupport::get_instance()->register_type(dp, nullptr) != DDS_RETCODE_OK) {
        printf("FAIL participant\n");
        return 1;
    }
    DDS::Topic* topic =
        dp->create_topic(topicName, ProbeTypeSupport::get_instance()->get_type_name(), DDS::TOPIC_QOS_DEFAULT, nullptr, 0);
    DDS::Subscriber* sub = dp->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
    if (topic == nullptr || sub == nullptr) {
        printf("FAIL topic\n");
        return 1;
    }
    DDS_DataReaderQos q;
    DDS_DefaultDataReaderQosInitial(&q);
    sub->get_default_datareader_qos(q);
    // Together these keep every sample until it is taken, including those written before this
    // reader was matched.
    q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    q.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
    q.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
    // The cast yields null both when creation failed and when the reader is of another type, so
    // the one check below covers both.
    auto* reader = dynamic_cast<ProbeDataReader*>(sub->create_datareader(topic, q, nullptr, 0));
    // Released before the check, so the failure path needs no cleanup of its own for q.
    DDS_DataReaderQosDestroy(&q);
    if (reader == nullptr) {
        printf("FAIL reader\n");
        return 1;
    }
    printf("READY\n");
    fflush(stdout);
    unsigned next = 0;
    const auto end = std::chrono::steady_clock::now() + kWait;
    while (next < count && std::chrono::steady_clock::now() < end) {
        ProbeSeq data;
        DDS::SampleInfoSeq infos;
        if (reader->take(data, infos, 0x7FFFFFFF, DDS::ANY_SAMPLE_STATE, DDS::ANY_VIEW_STATE,
                         DDS::ANY_INSTANCE_STATE) != DDS_RETCODE_OK) {
            // No data yet is the usual reason to get here; the short sleep keeps the polling from
            // using a whole core.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        for (DDS_ULong i = 0; i < infos.length(); ++i) {
            // Entries without valid data only announce a state change, so there are no members to
            // read.
            if (!infos[i].valid_data)
                continue;
            Probe& s = data[i];
            // For id 1000007 this prints "M 7" and sets next to 8; with count 8 the loop then ends
            // after this batch.
            if (s.id >= kMarker) {
                printf("\nM %u\n", static_cast<unsigned>(s.id - kMarker));
                next = static_cast<unsigned>(s.id - kMarker) + 1;
            } else {
                probePrint(&s);
            }
        }
        // s refers to memory in data, so nothing may use it after this call.
        reader->return_loan(data, infos);
        fflush(stdout);
    }
    // Contained entities go before their participant, and the participant before the factory, as
    // each deletion relies on the one before.
    dp->delete_contained_entities();
    f->delete_participant(dp);
    DDS::DomainParticipantFactory::finalize_instance();
    if (next < count) {
        printf("FAIL only %u of %u cases came\n", next, count);
        return 1;
    }
    printf("DONE\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Must precede all output; the parent process then sees lines as they are completed rather
    // than at exit.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc == 3 && strcmp(argv[1], "decode") == 0)
        return decode(argv[2]);
    if (argc == 5 && strcmp(argv[1], "sub") == 0)
        return subscribe(atoi(argv[2]), argv[3], static_cast<unsigned>(atoi(argv[4])));
    printf("usage: %s decode CASES | sub DOMAIN TOPIC N\n", argv[0]);
    // Wrong arguments give 2, which sets them apart from the 1 of a failed run.
    return 2;
}
