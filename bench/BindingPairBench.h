/*
 * Measures DDS throughput between two child processes that report to their parent through text on
 * a pipe. pairRate() spawns the reader, waits for its READY line, and only then spawns the writer;
 * the rate is parsed from the reader's RATE line. cppPeer() is the child's side of that exchange,
 * so the words it prints and the words readFor() looks for must change together. A Child carries
 * the process id, the pipe and the text read so far from spawn() through readFor() to reap().
 */
#pragma once
// The two-process pair of the binding benchmarks: the C++ writer and reader
// of the generated Reading (reliable, keep-all) that a benchmark program runs
// as itself with "pub|sub D N", and the reader's rate of one pair of child
// processes, first sample to last.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "../tests/support/DiscoveryDomains.h"
#include "DomainParticipantFactory.h"
#include "LoopbackOnly.h"
#include "Publisher.h"
#include "Subscriber.h"
#include "readings.h"
#include "readingsDataReader.h"
#include "readingsDataWriter.h"
#include "readingsTypeSupport.h"

namespace bindingbench {

using Clock = std::chrono::steady_clock;
constexpr int kSamples = 5000;

// Returns 1 so that a caller can print the reason and leave with a failing status in one
// statement.
int fail(const char* what)
{
    printf("FAIL %s\n", what);
    return 1;
}

// Works for writer and reader QoS alike, which must agree for a lossless run. With keep-all
// history a write() that finds no room blocks, here for up to 5 s, before it fails.
template <class Q>
void reliable(Q& q)
{
    q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    q.reliability.max_blocking_time.sec = 5;
    q.reliability.max_blocking_time.nanosec = 0;
    q.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
}

// Returns 0 when the run is complete and 1 after a FAIL line. Both roles share the participant and
// topic set-up and the teardown at the end.
int cppPeer(bool pub, int domain, int n)
{
    DDS::DomainParticipantFactory* f = DDS::DomainParticipantFactory::get_instance();
    DDS::DomainParticipant* dp =
        f->create_participant(static_cast<DDS::DomainId_t>(domain), DDS::DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
    if (dp == nullptr || Demo::ReadingTypeSupport::get_instance()->register_type(dp, nullptr) != DDS_RETCODE_OK)
        return fail("participant");
    DDS::Topic* t = dp->create_topic("bench_cpp", Demo::ReadingTypeSupport::get_instance()->get_type_name(),
                                     DDS::TOPIC_QOS_DEFAULT, nullptr, 0);
    if (t == nullptr)
        return fail("topic");
    // Shorter than the 180 s of pairRate(), so a stalled reader reports its own failure before the
    // parent gives up.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(120);
    if (pub) {
        DDS::Publisher* p = dp->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, 0);
        DDS_DataWriterQos q;
        DDS_DefaultDataWriterQosInitial(&q);
        p->get_default_datawriter_qos(q);
        reliable(q);
        // The cast gives null both when creation failed and when the writer has another type, so
        // one test covers both.
        auto* w = dynamic_cast<Demo::ReadingDataWriter*>(p->create_datawriter(t, q, nullptr, 0));
        DDS_DataWriterQosDestroy(&q);
        if (w == nullptr)
            return fail("writer");
        // Samples written before the reader is matched could be missed by it, and its count would
        // then never reach n.
        DDS_PublicationMatchedStatus s = {};
        while (Clock::now() < deadline && (w->get_publication_matched_status(s) != DDS_RETCODE_OK || s.current_count < 1))
            std::this_thread::yield();
        // One sample is filled once and reused; only id changes in the loop, which keeps set-up
        // cost out of the measured rate.
        Demo::Reading r;
        Demo::ReadingInitialize(&r);
        strcpy(r.name, "bench");
        r.values.ensure_length(4, 4);
        for (int k = 0; k < 4; ++k)
            r.values[k] = k;
        r.tags.ensure_length(1, 1);
        r.tags.set_at(0, const_cast<DDS_Char*>("tag"));
        for (int i = 0; i < n; ++i) {
            r.id = i;
            if (w->write(r, DDS::HANDLE_NIL_NATIVE) != DDS_RETCODE_OK)
                return fail("write");
        }
        // Deleting the writer drops samples still waiting for delivery, so the reader must have
        // confirmed them before teardown.
        DDS_Duration_t d = {120, 0};
        if (w->wait_for_acknowledgments(d) != DDS_RETCODE_OK)
            return fail("acknowledgments");
        Demo::ReadingFinalize(&r);
    } else {
        DDS::Subscriber* s = dp->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
        DDS_DataReaderQos q;
        DDS_DefaultDataReaderQosInitial(&q);
        s->get_default_datareader_qos(q);
        reliable(q);
        auto* r = dynamic_cast<Demo::ReadingDataReader*>(s->create_datareader(t, q, nullptr, 0));
        DDS_DataReaderQosDestroy(&q);
        if (r == nullptr)
            return fail("reader");
        // Printed once the reader exists. Stdout is a pipe here and so fully buffered: without the
        // flush the parent would not see the word and would not start the writer.
        printf("READY\n");
        fflush(stdout);
        int got = 0;
        Clock::time_point first;
        while (got < n && Clock::now() < deadline) {
            Demo::ReadingSeq data;
            DDS::SampleInfoSeq infos;
            if (r->take(data, infos, 0x7FFFFFFF, DDS::ANY_SAMPLE_STATE, DDS::ANY_VIEW_STATE, DDS::ANY_INSTANCE_STATE) !=
                DDS_RETCODE_OK) {
                // Nothing to take yet: polls again instead of sleeping, which would add wake-up
                // delay to the rate.
                std::this_thread::yield();
                continue;
            }
            if (got == 0)
                first = Clock::now();
            got += static_cast<int>(infos.length());
            // The sequences hold memory lent by the reader, which must go back before they are
            // destroyed.
            r->return_loan(data, infos);
        }
        if (got < n)
            return fail("too few samples");
        const double secs = std::chrono::duration<double>(Clock::now() - first).count();
        // The clock starts after the first successful take, so discovery and process start are not
        // counted. With n = 5000 and 0.5 s this prints RATE 9998, from 4999 / 0.5.
        printf("RATE %lld\n", static_cast<long long>((n - 1) / secs));
    }
    // A participant that still contains entities cannot be deleted, so they go first and the
    // singletons last.
    dp->delete_contained_entities();
    f->delete_participant(dp);
    Demo::ReadingTypeSupport::finalize_instance();
    DDS::DomainParticipantFactory::finalize_instance();
    return 0;
}

struct Child {
    pid_t pid = -1;
    int out = -1;
    std::string text;
};

// Starts argv[0], which must be a path since execv does not search PATH. If the pipe cannot be
// made, pid stays -1 and reap() ignores the child.
Child spawn(const std::vector<std::string>& argv)
{
    Child c;
    int fds[2];
    // Close-on-exec keeps a later child from holding this pipe open; the copies dup2 makes for
    // stdout and stderr do not carry the flag.
    if (pipe2(fds, O_CLOEXEC) != 0)
        return c;
    c.pid = fork();
    if (c.pid == 0) {
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        // Reached only if execv fails. _exit skips the exit handlers and stdio buffers copied from
        // the parent.
        _exit(127);
    }
    // While the parent held the writing end, read() would never report the end of the output.
    close(fds[1]);
    c.out = fds[0];
    return c;
}

// Reads until `word` is seen or the output ends or the deadline passes.
bool readFor(Child& c, const char* word, Clock::time_point deadline)
{
    char buf[4096];
    while (c.text.find(word) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd p{c.out, POLLIN, 0};
        // A time-out or an interrupting signal goes back to the top, where the time left is worked
        // out anew.
        if (poll(&p, 1, static_cast<int>(left)) <= 0)
            continue;
        const ssize_t got = read(c.out, buf, sizeof buf);
        if (got <= 0)
            return false;
        // Appending lets a word split over two reads, such as "REA" and "DY", still be found.
        c.text.append(buf, static_cast<size_t>(got));
    }
    return true;
}

void reap(Child& c)
{
    // A pid of -1 would make waitpid wait for any child and kill signal every process it may.
    if (c.pid <= 0)
        return;
    const Clock::time_point end = Clock::now() + std::chrono::seconds(30);
    int st = 0;
    // Allows 30 s for an orderly exit, then kills; the blocking waitpid after the kill collects
    // the process so that no zombie remains.
    while (waitpid(c.pid, &st, WNOHANG) == 0) {
        if (Clock::now() > end) {
            kill(c.pid, SIGKILL);
            waitpid(c.pid, &st, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    close(c.out);
}

// The reader's rate of one pair, or -1.
long long pairRate(const std::vector<std::string>& sub, const std::vector<std::string>& pub)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(180);
    Child s = spawn(sub);
    long long rate = -1;
    if (readFor(s, "READY", deadline)) {
        Child p = spawn(pub);
        if (readFor(s, "RATE ", deadline) && readFor(s, "\n", deadline))
            rate = atoll(s.text.c_str() + s.text.find("RATE ") + 5);
        reap(p);
    }
    // The captured text includes the reader's stderr, so its FAIL line or log shows why there is
    // no rate.
    if (rate < 0)
        fprintf(stderr, "%s\n", s.text.c_str());
    reap(s);
    return rate;
}

}  // namespace bindingbench
