// A bare QNDDS lockstep over N processes, the baseline of the stepping
// benchmarks: a coordinator writes the round on one topic; each process
// writes the round to its neighbour's topic (process i to i+1, the last to
// the first) and answers; the next round begins after all answers. Every
// thread waits in a wait set. The same records and topics serve forked
// processes and programs started on other hosts, so nothing but DDS links
// the coordinator to its processes.
#pragma once

#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "../tests/support/PeerProcess.h"
#include "BenchNode.h"
#include "ConditionImpl.h"
#include "ReadConditionImpl.h"
#include "WaitSet.h"
#include "WaitSetImpl.h"

namespace lockstep {

const long long kMs = 1000000LL;

// Reads n bytes from a pipe within the limit.
inline bool readAll(int fd, void* p, size_t n, int limitMs)
{
    char* b = static_cast<char*>(p);
    const long long end = procbench::nowNs() + (long long)limitMs * kMs;
    while (n > 0) {
        const long long left = (end - procbench::nowNs()) / kMs;
        pollfd pf{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&pf, 1, (int)left) != 1) return false;
        const ssize_t r = ::read(fd, b, n);
        if (r <= 0) return false;
        b += r;
        n -= (size_t)r;
    }
    return true;
}
inline bool sendLL(const omktest::PeerProcess::Channel& c, long long v)
{
    return ::write(c.out, &v, sizeof v) == (ssize_t)sizeof v;
}
inline bool readLL(const omktest::PeerProcess& p, long long& v, int limitMs = 60000)
{
    return readAll(p.channel().in, &v, sizeof v, limitMs);
}

// Waits until the writer has at least wn matched readers and the reader at
// least rn matched writers (either may be null).
inline bool matchedAll(DDS::DataWriter* w, unsigned wn, DDS::DataReader* r, unsigned rn,
                       std::chrono::milliseconds limit)
{
    return procbench::waitUntil(
        [&] {
            DDS_PublicationMatchedStatus ps;
            DDS_SubscriptionMatchedStatus ss;
            const bool ok =
                (w == nullptr || (w->get_publication_matched_status(ps) == DDS_RETCODE_OK && ps.current_count >= wn)) &&
                (r == nullptr || (r->get_subscription_matched_status(ss) == DDS_RETCODE_OK && ss.current_count >= rn));
            if (!ok) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return ok;
        },
        limit);
}

// Peak resident memory of this process in KiB.
inline long long peakRssKiB()
{
    rusage u{};
    return getrusage(RUSAGE_SELF, &u) == 0 ? (long long)u.ru_maxrss : 0;
}

const char kRoundTopic[] = "BENCH_LOCKSTEP_ROUND";
const char kAnswerTopic[] = "BENCH_LOCKSTEP_ANSWER";
const DDS::DomainId_t kDomain = 77;

// Kinds of the coordinator's samples: a round (round 0 only gathers the
// processes and carries no neighbour sample), the end of the run (round is
// the run's count) and leave.
enum Kind : uint32_t { kRound = 0, kEnd = 1, kLeave = 2 };

// Every sample of the lockstep, in host order (one machine, one byte order).
struct Record {
    uint32_t kind;
    uint32_t round;
    uint32_t index;  // the answering process
    uint32_t received;
    uint32_t gaps;
    uint32_t pad;
    int64_t peakKiB;
};

// A reliable writer keeping all and the sample it writes, lent its record.
struct Writer {
    procbench::BytesWriter* w = nullptr;
    DDS_Bytes sample;
    Record rec{};

    Writer() { DDS_OctetSeq_initialize(&sample.value); }
    ~Writer() { DDS_OctetSeq_unloan(&sample.value); }
    bool open(procbench::Node& node, const char* topic)
    {
        DDS::Topic* t = node.topic(topic);
        if (t == nullptr) return false;
        DDS_DataWriterQos q = procbench::defaultQos<DDS_DataWriterQos>(node.pub, DDS_RELIABLE_RELIABILITY_QOS,
                                                                        DDS_KEEP_ALL_HISTORY_QOS);
        w = static_cast<procbench::BytesWriter*>(node.pub->create_datawriter(t, q, nullptr, DDS::STATUS_MASK_NONE));
        DDS_DataWriterQosDestroy(&q);
        return w != nullptr && DDS_OctetSeq_loan_contiguous(&sample.value, (DDS_Octet*)&rec, sizeof rec, sizeof rec);
    }
    bool write(uint32_t kind, uint32_t round)
    {
        rec.kind = kind;
        rec.round = round;
        return w->write(sample, DDS_HANDLE_NIL_NATIVE) == DDS_RETCODE_OK;
    }
};

// A reliable reader keeping all, its read condition in the wait set.
struct Reader {
    procbench::BytesReader* r = nullptr;
    DDS::ReadCondition* cond = nullptr;
    DDS_BytesSeq data;
    DDS_SampleInfoSeq infos;
    WaitSetImpl* ws = nullptr;

    bool open(procbench::Node& node, const char* topic, WaitSetImpl* waitSet)
    {
        ws = waitSet;
        DDS::Topic* t = node.topic(topic);
        if (t == nullptr) return false;
        DDS_DataReaderQos q = procbench::defaultQos<DDS_DataReaderQos>(node.sub, DDS_RELIABLE_RELIABILITY_QOS,
                                                                        DDS_KEEP_ALL_HISTORY_QOS);
        r = static_cast<procbench::BytesReader*>(node.sub->create_datareader(t, q, nullptr, DDS::STATUS_MASK_NONE));
        DDS_DataReaderQosDestroy(&q);
        if (r == nullptr) return false;
        cond = r->create_readcondition(DDS::NOT_READ_SAMPLE_STATE, DDS::ANY_VIEW_STATE, DDS::ANY_INSTANCE_STATE);
        return cond != nullptr && WaitSetAttachCondition(ws, condition()) == DDS_RETCODE_OK;
    }
    ConditionImpl* condition() const
    {
        return &static_cast<DDS::ReadConditionCPlusPlusImpl*>(cond)->m_cReadCondition->m_base;
    }
    // Before the reader goes: the wait set outlives it.
    void close()
    {
        if (cond == nullptr) return;
        WaitSetDetachCondition(ws, condition());
        r->delete_readcondition(cond);
        cond = nullptr;
    }
    // Hands every record taken to f; samples of another size are dropped.
    template <class F>
    void take(F&& f)
    {
        if (r->take(data, infos, -1, DDS::ANY_SAMPLE_STATE, DDS::ANY_VIEW_STATE, DDS::ANY_INSTANCE_STATE) !=
            DDS_RETCODE_OK) {
            return;
        }
        for (DDS_ULong i = 0; i < data.length(); ++i) {
            if (!infos[i].valid_data || data[i].value.length() != sizeof(Record)) continue;
            Record rec;
            memcpy(&rec, data[i].value.get_contiguous_buffer(), sizeof rec);
            f(rec);
        }
        r->return_loan(data, infos);
    }
};

// A wait set and the sequence of its active conditions, kept for the run.
struct Waiter {
    WaitSetImpl* ws = WaitSetNew();
    ConditionImplSeq active;
    Waiter() { ConditionImplSeq_initialize(&active); }
    ~Waiter()
    {
        ConditionImplSeq_finalize(&active);
        if (ws != nullptr) WaitSetDelete(ws);
    }
    // False on time-out.
    bool wait(int ms)
    {
        const DDS_Duration_t t = {ms / 1000, (DDS_UnsignedLong)((ms % 1000) * 1000000)};
        return WaitSetWait(ws, &active, &t) == DDS_RETCODE_OK;
    }
};

inline std::string neighbourTopic(int index)
{
    return "BENCH_LOCKSTEP_NEXT_" + std::to_string(index);
}

// A process of the lockstep: 0 when it answered every round and the end.
inline int worker(int index, int processes)
{
    procbench::Node node;
    if (!node.start(kDomain)) return 2;
    int rc = 0;
    {
        Waiter waiter;
        Writer answer, next;
        Reader round, prev;
        const std::string mine = neighbourTopic(index), theirs = neighbourTopic((index + 1) % processes);
        if (waiter.ws == nullptr || !answer.open(node, kAnswerTopic) || !next.open(node, theirs.c_str()) ||
            !prev.open(node, mine.c_str(), waiter.ws)) {
            rc = 3;
        }
        // The round reader comes last: once the coordinator sees it, this
        // process's neighbour and answer endpoints are matched both ways.
        if (rc == 0 && !matchedAll(next.w, 1, prev.r, 1, std::chrono::seconds(180))) rc = 4;
        if (rc == 0 && !matchedAll(answer.w, 1, nullptr, 0, std::chrono::seconds(180))) rc = 4;
        if (rc == 0 && !round.open(node, kRoundTopic, waiter.ws)) rc = 3;
        answer.rec.index = (uint32_t)index;
        uint32_t expected = 1, endRounds = 0;
        bool ending = false, left = false, reported = false;
        long long endBy = 0;
        while (rc == 0 && !left) {
            const bool woke = waiter.wait(ending ? 100 : 240000);
            round.take([&](const Record& r) {
                if (r.kind == kRound) {
                    if (r.round != 0 && !next.write(kRound, r.round)) rc = 5;
                    if (!answer.write(kRound, r.round)) rc = 5;
                } else if (r.kind == kEnd && !ending) {
                    ending = true;
                    endRounds = r.round;
                    endBy = procbench::nowNs() + 10000 * kMs;
                } else if (r.kind == kLeave) {
                    left = true;
                }
            });
            prev.take([&](const Record& r) {
                if (r.round >= expected) {
                    answer.rec.gaps += r.round - expected;
                    expected = r.round + 1;
                    ++answer.rec.received;
                }
            });
            // The last round's neighbour sample may follow the end.
            if (ending && !reported && (expected > endRounds || procbench::nowNs() > endBy)) {
                answer.rec.peakKiB = peakRssKiB();
                if (!answer.write(kEnd, endRounds)) rc = 5;
                reported = true;
                endBy = procbench::nowNs() + 30000 * kMs;
            }
            if (!woke && !ending) rc = 6;
            if (reported && procbench::nowNs() > endBy) left = true;
        }
        round.close();
        prev.close();
    }
    node.stop();
    return rc;
}

// What the coordinator measured.
struct Result {
    int processes = 0;
    long long rounds = 0;
    long long ns = 1;
    long long firstTenthNs = 1;
    long long lastTenthNs = 1;
    long long received = 0;  // neighbour samples, all processes
    long long gaps = 0;
    long long reports = 0;  // processes that reported at the end
    long long peakKiBSum = 0;
    int status = 0;  // 0 when every round and report came

    double rate() const { return (double)rounds * 1e9 / (double)ns; }
    // The rate of the last tenth against the first: under 1 when rounds slow down.
    double tenths() const { return (double)firstTenthNs / (double)lastTenthNs; }
    long long lost() const { return (long long)processes * rounds - received; }
    double meanMiB() const { return reports > 0 ? (double)peakKiBSum / (double)reports / 1024.0 : 0.0; }
};

// Runs rounds over the processes once all of them are there.
inline Result coordinator(int processes, int rounds)
{
    Result res;
    res.processes = processes;
    procbench::Node node;
    if (!node.start(kDomain)) {
        res.status = 2;
        return res;
    }
    {
        Waiter waiter;
        Writer round;
        Reader answers;
        if (waiter.ws == nullptr || !round.open(node, kRoundTopic) || !answers.open(node, kAnswerTopic, waiter.ws) ||
            !matchedAll(round.w, (unsigned)processes, answers.r, (unsigned)processes, std::chrono::seconds(240))) {
            res.status = 3;
        }
        // Round 0, written again until every process has answered it: a
        // reader matched on this side may not yet know this writer.
        std::vector<char> here((size_t)processes, 0);
        int present = 0;
        const long long gatherBy = procbench::nowNs() + 60000 * kMs;
        while (res.status == 0 && present < processes) {
            if (procbench::nowNs() > gatherBy || !round.write(kRound, 0)) res.status = 4;
            waiter.wait(100);
            answers.take([&](const Record& r) {
                if (r.kind == kRound && r.round == 0 && r.index < (uint32_t)processes && !here[r.index]) {
                    here[r.index] = 1;
                    ++present;
                }
            });
        }
        // Late answers to round 0 are skipped below by their round number.
        const int tenth = std::max(1, rounds / 10);
        long long start = procbench::nowNs(), firstEnd = 0, lastStart = 0;
        for (int k = 1; res.status == 0 && k <= rounds; ++k) {
            if (k == rounds - tenth + 1) lastStart = procbench::nowNs();
            if (!round.write(kRound, (uint32_t)k)) res.status = 5;
            int got = 0;
            while (res.status == 0 && got < processes) {
                if (!waiter.wait(10000)) res.status = 6;
                answers.take([&](const Record& r) { got += r.kind == kRound && r.round == (uint32_t)k; });
            }
            if (k == tenth) firstEnd = procbench::nowNs();
            ++res.rounds;
        }
        const long long end = procbench::nowNs();
        res.ns = std::max(1LL, end - start);
        res.firstTenthNs = std::max(1LL, firstEnd - start);
        res.lastTenthNs = std::max(1LL, end - lastStart);
        if (res.status == 0 && !round.write(kEnd, (uint32_t)rounds)) res.status = 7;
        const long long reportBy = procbench::nowNs() + 30000 * kMs;
        while (res.status == 0 && res.reports < processes && procbench::nowNs() < reportBy) {
            waiter.wait(100);
            answers.take([&](const Record& r) {
                if (r.kind != kEnd) return;
                ++res.reports;
                res.received += r.received;
                res.gaps += r.gaps;
                res.peakKiBSum += r.peakKiB;
            });
        }
        if (res.status == 0 && res.reports < processes) res.status = 8;
        round.write(kLeave, 0);
        // Until the processes are gone, so that none misses the leave.
        procbench::waitUntil(
            [&] {
                DDS_PublicationMatchedStatus ps;
                const bool gone = round.w->get_publication_matched_status(ps) != DDS_RETCODE_OK || ps.current_count == 0;
                if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                return gone;
            },
            std::chrono::seconds(20));
        answers.close();
    }
    node.stop();
    return res;
}

// One line of figures for a run.
inline void print(const Result& r, const char* where)
{
    printf("bare QNDDS lockstep, %d processes%s: %.0f rounds/s (%lld rounds), last tenth's rate / first's %.2f, "
           "lost %lld, gaps %lld, mean memory %.1f MiB%s\n",
           r.processes, where, r.rate(), r.rounds, r.tenths(), r.lost(), r.gaps, r.meanMiB(),
           r.status == 0 ? "" : " (failed)");
    fflush(stdout);
}

}  // namespace lockstep
