// The C++ side of the Java binding's tests, over the generated C++ Reading
// types, one role per run:
//   pub D N TOPIC / sub D N TOPIC   N reliable Reading samples, in order
//   keypub D TOPIC                  one Reading of id 7
//   typecode                        prints the Reading's type code
//   keysub D TOPIC                  takes the id-7 samples of two writers and
//                                   checks that both address one instance
// Prints "OK <role>" and exits 0 on success, "FAIL ..." and 1 otherwise.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <string>
#include <thread>

#include "DomainParticipantFactory.h"
#include "Publisher.h"
#include "Subscriber.h"
#include "shapes.h"
#include "shapesDataReader.h"
#include "shapesDataWriter.h"
#include "shapesTypeSupport.h"

namespace {

using Clock = std::chrono::steady_clock;
// Bounds the wait for a match and, separately, the whole of a take loop; the wait for
// acknowledgments has its own 60 seconds.
constexpr std::chrono::seconds kWait(60);

// Ends the process without unwinding: exit runs no destructors of locals, so after a failure the
// Peer in main is not torn down.
[[noreturn]] void fail(const std::string& what)
{
    printf("FAIL %s\n", what.c_str());
    fflush(stdout);
    exit(1);
}

void check(bool ok, const std::string& what)
{
    if (!ok) {
        fail(what);
    }
}

// The sample i of both peers: the Java peer builds the same.
void fill(Demo::Reading& r, int i)
{
    // Each field follows from i alone, so a subscriber can rebuild the expected sample from its
    // position. For i = 12: id 12, name "reading-12", values 36, 37, 38 and tags "t2" and "x".
    r.id = i;
    // At most 32 characters and the terminator; the longest int gives 19 characters, so no name is
    // cut.
    snprintf(r.name, 33, "reading-%d", i);
    // The length must be set before the elements are assigned by index; the same sample is filled
    // again for each i.
    check(r.values.ensure_length(3, 3), "values");
    for (int k = 0; k < 3; ++k) {
        r.values[k] = i * 3 + k;
    }
    std::string t = "t" + std::to_string(i % 10);
    check(r.tags.ensure_length(2, 2) && r.tags.set_at(0, const_cast<DDS_Char*>(t.c_str())) &&
              r.tags.set_at(1, const_cast<DDS_Char*>("x")),
          "tags");
}

bool same(const Demo::Reading& a, const Demo::Reading& b)
{
    // Equal lengths are settled first, so the loops below may index both sequences by the length
    // of a.
    if (a.id != b.id || strcmp(a.name, b.name) != 0 || a.values.length() != b.values.length() ||
        a.tags.length() != b.tags.length()) {
        return false;
    }
    for (DDS_ULong k = 0; k < a.values.length(); ++k) {
        if (a.values[k] != b.values[k]) {
            return false;
        }
    }
    for (DDS_ULong k = 0; k < a.tags.length(); ++k) {
        if (strcmp(a.tags[k], b.tags[k]) != 0) {
            return false;
        }
    }
    return true;
}

// A template because writer and reader QoS are separate types with these same members. Keep-all
// history goes with reliability: with keep-last, newer samples could replace ones not yet
// delivered or taken, and the gapless sequence that "sub" checks would break.
template <class Q>
void reliable(Q& q)
{
    q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    q.reliability.max_blocking_time.sec = 5;
    q.reliability.max_blocking_time.nanosec = 0;
    q.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
}

// One participant with one Reading topic. The caller then asks for a writer or a reader, which the
// participant owns and the destructor deletes with it.
struct Peer {
    DDS::DomainParticipant* dp = nullptr;
    DDS::Topic* topic = nullptr;

    Peer(int domain, const char* topicName)
    {
        DDS::DomainParticipantFactory* f = DDS::DomainParticipantFactory::get_instance();
        dp = f == nullptr ? nullptr
                          : f->create_participant(static_cast<DDS::DomainId_t>(domain),
                                                  DDS::DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
        check(dp != nullptr, "participant");
        // Must come before create_topic, which refers to the type by its registered name.
        check(Demo::ReadingTypeSupport::get_instance()->register_type(dp, nullptr) == DDS_RETCODE_OK, "register");
        topic = dp->create_topic(topicName, Demo::ReadingTypeSupport::get_instance()->get_type_name(),
                                 DDS::TOPIC_QOS_DEFAULT, nullptr, 0);
        check(topic != nullptr, "topic");
    }

    // Returns only once a reader has matched, so that nothing is written before there is someone
    // to receive it; ends the process if none matches within kWait.
    Demo::ReadingDataWriter* writer()
    {
        DDS::Publisher* pub = dp->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, 0);
        check(pub != nullptr, "publisher");
        DDS_DataWriterQos q;
        DDS_DefaultDataWriterQosInitial(&q);
        check(pub->get_default_datawriter_qos(q) == DDS_RETCODE_OK, "writer qos");
        reliable(q);
        // The cast gives null both for a failed creation and for a writer of another type, so the
        // one check below covers both.
        auto* w = dynamic_cast<Demo::ReadingDataWriter*>(pub->create_datawriter(topic, q, nullptr, 0));
        DDS_DataWriterQosDestroy(&q);
        check(w != nullptr, "writer");
        const Clock::time_point end = Clock::now() + kWait;
        // Zeroed so that, if the status can never be read, the count stays 0 and the check after
        // the loop fails.
        DDS_PublicationMatchedStatus s = {};
        while (Clock::now() < end && (w->get_publication_matched_status(s) != DDS_RETCODE_OK || s.current_count < 1)) {
            std::this_thread::yield();
        }
        check(s.current_count >= 1, "no reader matched");
        return w;
    }

    Demo::ReadingDataReader* reader()
    {
        DDS::Subscriber* sub = dp->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
        check(sub != nullptr, "subscriber");
        DDS_DataReaderQos q;
        DDS_DefaultDataReaderQosInitial(&q);
        check(sub->get_default_datareader_qos(q) == DDS_RETCODE_OK, "reader qos");
        reliable(q);
        auto* r = dynamic_cast<Demo::ReadingDataReader*>(sub->create_datareader(topic, q, nullptr, 0));
        DDS_DataReaderQosDestroy(&q);
        check(r != nullptr, "reader");
        // The tests wait for this line before they start a publisher, so it may be printed only
        // after the reader exists.
        printf("READY\n");
        fflush(stdout);
        return r;
    }

    // Goes from the inside out: the contained entities first, since a participant that still has
    // some cannot be deleted, then the participant, and the type support and factory singletons
    // last.
    ~Peer()
    {
        dp->delete_contained_entities();
        DDS::DomainParticipantFactory::get_instance()->delete_participant(dp);
        Demo::ReadingTypeSupport::finalize_instance();
        DDS::DomainParticipantFactory::finalize_instance();
    }
};

void publish(Peer& p, int n)
{
    Demo::ReadingDataWriter* w = p.writer();
    Demo::Reading s;
    check(Demo::ReadingInitialize(&s), "init");
    for (int i = 0; i < n; ++i) {
        fill(s, i);
        check(w->write(s, DDS::HANDLE_NIL_NATIVE) == DDS_RETCODE_OK, "write " + std::to_string(i));
    }
    DDS_Duration_t d = {60, 0};
    // The caller destroys the Peer right after this returns, so the samples must have reached the
    // reader by now or they could be lost with the writer.
    check(w->wait_for_acknowledgments(d) == DDS_RETCODE_OK, "acknowledgments");
    Demo::ReadingFinalize(&s);
}

// Takes until n valid samples came or the wait ends; calls each(sample, info).
template <class F>
int takeAll(Demo::ReadingDataReader* r, int n, F&& each)
{
    // Counts whole batches, so the result can exceed n when more samples arrive in the last take;
    // callers compare with == and so notice extras as well as losses.
    int got = 0;
    const Clock::time_point end = Clock::now() + kWait;
    while (got < n && Clock::now() < end) {
        Demo::ReadingSeq data;
        DDS::SampleInfoSeq infos;
        // Any result but OK, including no data yet, means trying again until the deadline.
        if (r->take(data, infos, 0x7FFFFFFF, DDS::ANY_SAMPLE_STATE, DDS::ANY_VIEW_STATE,
                    DDS::ANY_INSTANCE_STATE) != DDS_RETCODE_OK) {
            std::this_thread::yield();
            continue;
        }
        for (DDS_ULong i = 0; i < infos.length(); ++i) {
            // An entry without valid data only reports a change of instance state, such as a
            // writer leaving; its data must not be read and does not count.
            if (infos[i].valid_data) {
                each(data[i], infos[i]);
                ++got;
            }
        }
        // The samples are on loan from the reader, so the references given to each() hold only
        // during that call.
        r->return_loan(data, infos);
    }
    return got;
}

}  // namespace

int main(int argc, char** argv)
{
    // Handled before the argument count is checked, as this role needs neither domain nor topic.
    // The Java binding's test cuts out the text between "TYPECODE<" and the closing bracket at the
    // line's end and compares it with the Java peer's.
    if (argc == 2 && strcmp(argv[1], "typecode") == 0) {
        char* text = Demo::ReadingGetTypeCode()->getPrintableString();
        printf("TYPECODE<%s>\n", text);
        Demo::ReadingGetTypeCode()->releasePrintableString(text);
        return 0;
    }
    if (argc < 4) {
        fail("usage: pub|sub D N TOPIC, keypub|keysub D TOPIC");
    }
    // Output to a pipe is otherwise held back in a buffer, and a waiting test would not see a line
    // when it is printed.
    setvbuf(stdout, nullptr, _IONBF, 0);
    const std::string role = argv[1];
    const int domain = atoi(argv[2]);
    if (role == "pub" || role == "sub") {
        check(argc == 5, "arguments");
        const int n = atoi(argv[3]);
        Peer p(domain, argv[4]);
        if (role == "pub") {
            publish(p, n);
        } else {
            Demo::Reading want;
            check(Demo::ReadingInitialize(&want), "init");
            int next = 0;
            const int got = takeAll(p.reader(), n, [&](const Demo::Reading& s, const DDS_SampleInfo&) {
                // The expected sample comes from the count of those taken, not from the received
                // id. If sample 4 were lost, sample 5 would be compared with the fill of 4 and
                // fail.
                fill(want, next);
                check(same(s, want), "sample " + std::to_string(next) + " differs or is out of order (id " +
                                         std::to_string(s.id) + ")");
                ++next;
            });
            check(got == n, "took " + std::to_string(got) + " of " + std::to_string(n));
            Demo::ReadingFinalize(&want);
        }
    } else if (role == "keypub") {
        Peer p(domain, argv[3]);
        Demo::ReadingDataWriter* w = p.writer();
        Demo::Reading s;
        check(Demo::ReadingInitialize(&s), "init");
        // Every keyed writer uses 7, the id that "keysub" insists on, so that their samples share
        // one key.
        fill(s, 7);
        check(w->write(s, DDS::HANDLE_NIL_NATIVE) == DDS_RETCODE_OK, "write");
        DDS_Duration_t d = {60, 0};
        check(w->wait_for_acknowledgments(d) == DDS_RETCODE_OK, "acknowledgments");
        Demo::ReadingFinalize(&s);
    } else if (role == "keysub") {
        Peer p(domain, argv[3]);
        DDS_InstanceHandle_t first = DDS::HANDLE_NIL_NATIVE;
        DDS_InstanceHandle_t publications[2] = {};
        int seen = 0;
        const int got = takeAll(p.reader(), 2, [&](const Demo::Reading& s, const DDS_SampleInfo& info) {
            check(s.id == 7 && info.instance_handle.valid, "a sample of id 7 with its instance");
            if (seen == 0) {
                first = info.instance_handle;
            } else {
                // Handles are compared by their 16 value bytes; the first sample sets the
                // reference for the later one.
                check(memcmp(first.value, info.instance_handle.value, 16) == 0,
                      "the two writers' samples address different instances");
            }
            // The mask keeps the index within the two slots if a batch brings more than two
            // samples: the third would go to slot 0, and the count check below then fails.
            publications[seen++ & 1] = info.publication_handle;
        });
        check(got == 2, "took " + std::to_string(got) + " of 2");
        // Without this, two samples from a single writer would pass the instance check and prove
        // nothing about two writers agreeing.
        check(memcmp(publications[0].value, publications[1].value, 16) != 0, "both samples came from one writer");
    } else {
        fail("unknown role " + role);
    }
    // Each role's Peer lives inside its branch, so this is printed only after its entities and the
    // factory are torn down.
    printf("OK %s\n", role.c_str());
    return 0;
}
