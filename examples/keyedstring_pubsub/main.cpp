// A publisher and a subscriber of DDS_KeyedString on this host. Without a
// role the program runs the pair: it starts itself twice, as subscriber and
// as publisher, waits for both within a time limit and reports how each
// ended. The subscriber prints what it receives and the rate it measured.
//
//   example_keyedstring_pubsub [subscribe|publish] [--domain=N] [--best-effort]
//                              [--size=BYTES] [--count=N]
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DomainParticipant.h"
#include "DomainParticipantFactory.h"
#include "Publisher.h"
#include "QNBuiltinTypesTypeSupport.h"
#include "QNDDSDataReader.h"
#include "QNDDSDataWriter.h"
#include "Subscriber.h"
#include "Topic.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

typedef DDS::QNDDSDataWriter<DDS_KeyedString> KeyedStringWriter;
typedef DDS::QNDDSDataReader<DDS_KeyedString, DDS_KeyedStringSeq> KeyedStringReader;

const char* const kTopic = "Example KeyedString";
// Best effort, the subscriber says here (reliably) that its reader has
// matched the writer, as a sample written before that is lost, and that it
// has finished, as samples still on their way when the publisher's
// participant leaves are dropped with its writer.
const char* const kReadyTopic = "Example KeyedString ready";
const char* const kKey = "example";

struct Options {
    std::string role;  // "", "publish" or "subscribe"
    unsigned long domain = 0;
    bool bestEffort = false;
    unsigned long size = 64;  // bytes of each sample's value
    unsigned long count = 10000;
};

void usage(const char* program)
{
    fprintf(stderr,
            "usage: %s [subscribe|publish] [--domain=N] [--best-effort] [--size=BYTES] [--count=N]\n"
            "  without a role both run, the subscriber first\n"
            "  --domain=N     DDS domain, 0 to 232 (0)\n"
            "  --best-effort  best-effort instead of reliable delivery\n"
            "  --size=BYTES   length of each sample's value, 1 to 16777216 (64)\n"
            "  --count=N      samples to publish and to wait for, 1 to 100000000 (10000)\n",
            program);
}

bool number(const char* text, unsigned long low, unsigned long high, unsigned long* out)
{
    char* end = nullptr;
    if (*text < '0' || *text > '9') return false;
    const unsigned long long v = strtoull(text, &end, 10);
    if (*end != '\0' || v < low || v > high) return false;
    *out = (unsigned long)v;
    return true;
}

bool parse(int argc, char** argv, Options* o)
{
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (i == 1 && (strcmp(a, "publish") == 0 || strcmp(a, "subscribe") == 0)) {
            o->role = a;
        } else if (strncmp(a, "--domain=", 9) == 0) {
            if (!number(a + 9, 0, 232, &o->domain)) return false;
        } else if (strcmp(a, "--best-effort") == 0) {
            o->bestEffort = true;
        } else if (strncmp(a, "--size=", 7) == 0) {
            if (!number(a + 7, 1, 16u << 20, &o->size)) return false;
        } else if (strncmp(a, "--count=", 8) == 0) {
            if (!number(a + 8, 1, 100000000, &o->count)) return false;
        } else {
            return false;
        }
    }
    return true;
}

double secondsSince(Clock::time_point t)
{
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// Only errors on the console; the log file in the current folder keeps the rest.
DDS::DomainParticipantFactory* quietFactory()
{
    DDS_DomainParticipantFactoryQos q;
    DDS_DefaultDomainParticipantFactoryQosInitial(&q);
    q.dds_log.console_mask = 2;
    DDS::DomainParticipantFactory* f = DDS::DomainParticipantFactory::get_instance_w_qos(q);
    DDS_DomainParticipantFactoryQosDestroy(&q);
    return f;
}

// The participant and the topics of one side; deleted with everything in them.
struct Participant {
    DDS::DomainParticipantFactory* factory = quietFactory();
    DDS::DomainParticipant* dp = nullptr;
    DDS::Topic* topic = nullptr;
    DDS::Topic* readyTopic = nullptr;
    explicit Participant(unsigned long domain)
    {
        dp = factory ? factory->create_participant((DDS_DomainId_t)domain, DDS::DOMAINPARTICIPANT_QOS_DEFAULT,
                                                   nullptr, DDS::STATUS_MASK_NONE)
                     : nullptr;
        topic = makeTopic(kTopic);
        readyTopic = topic ? makeTopic(kReadyTopic) : nullptr;
    }
    DDS::Topic* makeTopic(const char* name)
    {
        return dp ? dp->create_topic_w_type_support(name, DDS::KeyedStringTypeSupport::get_instance(),
                                                    DDS::TOPIC_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE)
                  : nullptr;
    }
    ~Participant()
    {
        if (dp != nullptr) {
            dp->delete_contained_entities();
            factory->delete_participant(dp);
        }
        DDS::DomainParticipantFactory::finalize_instance();
    }
};

template <class Pred>
bool waitFor(milliseconds limit, Pred done)
{
    const Clock::time_point end = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() >= end) return false;
        std::this_thread::sleep_for(milliseconds(10));
    }
    return true;
}

// Set on the receive thread when the subscriber's "ready" and "done" come.
struct ReadySignal : DDS::SimpleDataReaderListener<DDS_KeyedString, DDS_KeyedStringSeq, KeyedStringReader> {
    std::atomic<bool> ready{false};
    std::atomic<bool> done{false};
    void on_process_sample(DDS::DataReader*, const DDS_KeyedString& s, const DDS_SampleInfo&) override
    {
        if (s.value != nullptr && strcmp(s.value, "done") == 0) {
            done = true;
        } else {
            ready = true;
        }
    }
};

void reliableReaderQos(DDS_DataReaderQos* q)
{
    DDS_DefaultDataReaderQosInitial(q);
    q->reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
}

int publish(const Options& o)
{
    ReadySignal readySignal;  // outlives the reader, which the participant deletes
    Participant p(o.domain);
    DDS::Publisher* pub =
        p.topic ? p.dp->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE) : nullptr;
    DDS::DataReader* readyReader = nullptr;
    if (pub != nullptr && o.bestEffort) {
        DDS::Subscriber* sub = p.dp->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE);
        DDS_DataReaderQos rq;
        reliableReaderQos(&rq);
        readyReader = sub ? sub->create_datareader(p.readyTopic, rq, &readySignal, DDS::STATUS_MASK_ALL) : nullptr;
        DDS_DataReaderQosDestroy(&rq);
    }
    DDS_DataWriterQos q;
    DDS_DefaultDataWriterQosInitial(&q);
    q.reliability.kind = o.bestEffort ? DDS_BEST_EFFORT_RELIABILITY_QOS : DDS_RELIABLE_RELIABILITY_QOS;
    q.reliability.max_blocking_time = DurationFromMillis(10000);
    // Keep every sample until the subscriber has it; a full history makes
    // the next write wait for acknowledgements.
    q.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
    q.resource_limits.max_samples = 1024;
    q.resource_limits.max_samples_per_instance = 1024;
    q.protocol.rtps_reliable_writer.heartbeat_period = DurationFromMillis(100);
    KeyedStringWriter* w =
        pub ? dynamic_cast<KeyedStringWriter*>(pub->create_datawriter(p.topic, q, nullptr, DDS::STATUS_MASK_NONE))
            : nullptr;
    DDS_DataWriterQosDestroy(&q);
    if (w == nullptr || (o.bestEffort && readyReader == nullptr)) {
        fprintf(stderr, "publisher: could not create the writer on domain %lu\n", o.domain);
        return 1;
    }
    DDS_PublicationMatchedStatus matched = {};
    if (!waitFor(milliseconds(30000), [&] {
            return w->get_publication_matched_status(matched) == DDS_RETCODE_OK && matched.current_count > 0;
        })) {
        fprintf(stderr, "publisher: no subscriber on domain %lu within 30 s\n", o.domain);
        return 1;
    }
    if (o.bestEffort && !waitFor(milliseconds(30000), [&] { return readySignal.ready.load(); })) {
        fprintf(stderr, "publisher: the subscriber on domain %lu did not match this writer within 30 s\n", o.domain);
        return 1;
    }
    printf("publisher: matched a subscriber; writing %lu samples of %lu bytes, %s\n", o.count, o.size,
           o.bestEffort ? "best effort" : "reliable");
    fflush(stdout);
    std::string value(o.size, '.');
    DDS_KeyedString sample = {const_cast<char*>(kKey), nullptr};
    const Clock::time_point start = Clock::now();
    for (unsigned long i = 0; i < o.count; ++i) {
        char head[32];
        const int n = snprintf(head, sizeof(head), "sample %lu", i);
        memcpy(&value[0], head, (size_t)n < value.size() ? (size_t)n : value.size());
        sample.value = &value[0];
        const DDS_ReturnCode_t rc = w->write(sample, DDS::HANDLE_NIL_NATIVE);
        if (rc != DDS_RETCODE_OK) {
            fprintf(stderr, "publisher: write %lu failed (%d)\n", i, (int)rc);
            return 1;
        }
    }
    if (!o.bestEffort && w->wait_for_acknowledgments(DurationFromMillis(30000)) != DDS_RETCODE_OK) {
        fprintf(stderr, "publisher: not every sample was acknowledged within 30 s\n");
        return 1;
    }
    const double s = secondsSince(start);
    if (o.bestEffort && !waitFor(milliseconds(90000), [&] { return readySignal.done.load(); })) {
        fprintf(stderr, "publisher: the subscriber did not say it had finished within 90 s\n");
        return 1;
    }
    printf("publisher: wrote %lu samples in %.3f s (%.0f samples/s)%s\n", o.count, s, s > 0 ? o.count / s : 0.0,
           o.bestEffort ? "" : ", all acknowledged");
    return 0;
}

// Counts and prints samples on the receive thread; the main thread waits.
struct Printer : DDS::SimpleDataReaderListener<DDS_KeyedString, DDS_KeyedStringSeq, KeyedStringReader> {
    unsigned long count = 0;
    std::mutex m;
    std::condition_variable cv;
    unsigned long received = 0, bytes = 0, outOfOrder = 0;
    long long last = -1;
    Clock::time_point first, latest;
    void on_process_sample(DDS::DataReader*, const DDS_KeyedString& s, const DDS_SampleInfo& info) override
    {
        std::lock_guard<std::mutex> l(m);
        const long long seq = ((long long)info.write_sequence_number.high << 32) | info.write_sequence_number.low;
        if (seq <= last) ++outOfOrder;
        last = seq;
        latest = Clock::now();
        if (received == 0) first = latest;
        ++received;
        const size_t len = s.value ? strlen(s.value) : 0;
        bytes += len;
        if (received <= 5 || received % (count / 5 > 0 ? count / 5 : 1) == 0 || received == count) {
            printf("subscriber: [%s] \"%.24s%s\" (%zu bytes)\n", s.key ? s.key : "", s.value ? s.value : "",
                   len > 24 ? "..." : "", len);
            fflush(stdout);
        }
        cv.notify_all();
    }
};

int subscribe(const Options& o)
{
    Participant p(o.domain);
    DDS::Subscriber* sub =
        p.topic ? p.dp->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE) : nullptr;
    KeyedStringWriter* ready = nullptr;
    if (sub != nullptr && o.bestEffort) {
        DDS::Publisher* pub = p.dp->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE);
        DDS_DataWriterQos wq;
        DDS_DefaultDataWriterQosInitial(&wq);
        wq.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        wq.protocol.rtps_reliable_writer.heartbeat_period = DurationFromMillis(100);
        ready = pub ? dynamic_cast<KeyedStringWriter*>(
                          pub->create_datawriter(p.readyTopic, wq, nullptr, DDS::STATUS_MASK_NONE))
                    : nullptr;
        DDS_DataWriterQosDestroy(&wq);
    }
    DDS_DataReaderQos q;
    reliableReaderQos(&q);
    if (o.bestEffort) q.reliability.kind = DDS_BEST_EFFORT_RELIABILITY_QOS;
    q.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
    Printer printer;
    printer.count = o.count;
    KeyedStringReader* r =
        sub ? dynamic_cast<KeyedStringReader*>(sub->create_datareader(p.topic, q, &printer, DDS::STATUS_MASK_ALL))
            : nullptr;
    DDS_DataReaderQosDestroy(&q);
    if (r == nullptr || (o.bestEffort && ready == nullptr)) {
        fprintf(stderr, "subscriber: could not create the reader on domain %lu\n", o.domain);
        if (r != nullptr) sub->delete_datareader(r);
        return 1;
    }
    printf("subscriber: waiting on domain %lu for %lu samples, %s\n", o.domain, o.count,
           o.bestEffort ? "best effort" : "reliable");
    fflush(stdout);
    DDS_SubscriptionMatchedStatus matched = {};
    auto publisherPresent = [&] {
        return r->get_subscription_matched_status(matched) == DDS_RETCODE_OK && matched.current_count > 0;
    };
    if (!waitFor(milliseconds(30000), publisherPresent)) {
        fprintf(stderr, "subscriber: no publisher on domain %lu within 30 s\n", o.domain);
        sub->delete_datareader(r);
        return 1;
    }
    if (ready != nullptr) {
        // The reader knows the writer now: tell the publisher, once this
        // writer has found its "ready" reader (reliable does the rest).
        DDS_PublicationMatchedStatus readyMatched = {};
        char text[] = "ready";
        DDS_KeyedString said = {const_cast<char*>(kKey), text};
        if (!waitFor(milliseconds(30000),
                     [&] {
                         return ready->get_publication_matched_status(readyMatched) == DDS_RETCODE_OK &&
                                readyMatched.current_count > 0;
                     }) ||
            ready->write(said, DDS::HANDLE_NIL_NATIVE) != DDS_RETCODE_OK) {
            fprintf(stderr, "subscriber: could not tell the publisher on domain %lu it is ready\n", o.domain);
            sub->delete_datareader(r);
            return 1;
        }
    }
    // Until every sample came, the publisher left, or nothing came for 3 s
    // (at most a minute in all).
    const Clock::time_point end = Clock::now() + milliseconds(60000);
    Clock::time_point quietSince = Clock::now();
    unsigned long seen = 0;
    for (;;) {
        std::unique_lock<std::mutex> l(printer.m);
        printer.cv.wait_for(l, milliseconds(100), [&] { return printer.received >= o.count; });
        if (printer.received >= o.count || Clock::now() >= end) break;
        if (printer.received != seen) {
            seen = printer.received;
            quietSince = Clock::now();
        }
        l.unlock();
        if (!publisherPresent() || Clock::now() - quietSince > milliseconds(3000)) break;
    }
    if (ready != nullptr) {
        char text[] = "done";
        DDS_KeyedString said = {const_cast<char*>(kKey), text};
        if (ready->write(said, DDS::HANDLE_NIL_NATIVE) != DDS_RETCODE_OK ||
            ready->wait_for_acknowledgments(DurationFromMillis(10000)) != DDS_RETCODE_OK) {
            fprintf(stderr, "subscriber: could not tell the publisher it has finished\n");
        }
    }
    // No callback may run once the reader is gone.
    sub->delete_datareader(r);
    std::lock_guard<std::mutex> l(printer.m);
    const double s = printer.received > 1 ? std::chrono::duration<double>(printer.latest - printer.first).count() : 0;
    printf("subscriber: received %lu of %lu samples (%lu out of order) in %.3f s: %.0f samples/s, %.2f MB/s\n",
           printer.received, o.count, printer.outOfOrder, s, s > 0 ? printer.received / s : 0.0,
           s > 0 ? printer.bytes / s / 1e6 : 0.0);
    const bool ok = printer.outOfOrder == 0 && (o.bestEffort ? printer.received > 0 : printer.received == o.count);
    return ok ? 0 : 1;
}

}  // namespace

// Both roles as child processes of this program (pair_unix.cpp, pair_win.cpp).
int runPair(char** argv);

int main(int argc, char** argv)
{
    Options o;
    if (!parse(argc, argv, &o)) {
        usage(argv[0]);
        return 2;
    }
    if (o.role == "publish") return publish(o);
    if (o.role == "subscribe") return subscribe(o);
    return runPair(argv);
}
