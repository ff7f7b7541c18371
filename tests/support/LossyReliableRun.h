#pragma once
// One reliable KEEP_ALL stream between two participants of this process,
// matched by hand, over UDP on 127.0.0.1 while the receive path's fault hook
// drops a seeded share of the datagrams of both directions. A writer thread
// writes numbered samples; this thread takes them and checks that each
// arrives once and in order. Shared by the loss benchmark and its CI test.
//
// Includes HandMatchedLoans.h: include this header in exactly one source
// file of a program.
#include <string.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "DataReaderImplRead.h"
#include "DataWriterImpl.h"
#include "DiscoveredReaderData.h"
#include "DomainParticipantFactoryImpl.h"
#include "DomainParticipantOperations.h"
#include "HandMatchedLoans.h"
#include "LoopbackTransport.h"
#include "PublisherImpl.h"
#include "QNDDSEntitySeams.h"
#include "RemoteReaderList.h"
#include "SampleManager.h"
#include "SubscriberImpl.h"
#include "TestTypePlugin.h"
#include "TopicImpl.h"
#include "UdpFaultHook.h"

namespace lossrun {

struct Row {
    double loss;       // share of datagrams dropped on receipt, both sides
    size_t size;       // payload bytes of each sample
    QN_UINT32 count;   // samples written
    QN_INT32 history;  // the writer's max_samples (KEEP_ALL)
};

struct Result {
    bool setUp = false;
    bool complete = false;  // every sample taken and acknowledged in time
    QN_UINT32 taken = 0;
    QN_UINT32 outOfOrder = 0;  // duplicates, jumps back or forward
    QN_UINT32 badContents = 0;
    QN_INT32 lost = 0;  // the reader's SAMPLE_LOST count
    double seconds = 0;
    QN_UINT64 nacks = 0;  // ACKNACKs with a request, as the writer counted them
    QN_UINT32 nackFrags = 0;  // the count of the last NACK_FRAG the writer took; 0: none
    QN_UINT64 duplicates = 0;  // DATA the reader got again after it had it: repairs sent twice
    double rate() const { return seconds > 0 ? taken / seconds : 0.0; }
};

// The sample's number in its first four bytes, the rest a pattern of it.
inline void fill(std::vector<QN_UINT8>& v, QN_UINT32 n)
{
    memcpy(v.data(), &n, 4);
    for (size_t i = 4; i < v.size(); ++i) v[i] = (QN_UINT8)(n + i);
}

inline bool contentsOf(const DDS_Bytes& b, size_t size, QN_UINT32* n)
{
    if (DDS_OctetSeq_get_length(&b.value) != size || size < 4) return false;
    const QN_UINT8* p = b.value._contiguousBuffer;
    memcpy(n, p, 4);
    for (size_t i = 4; i < size; i += 251) {
        if (p[i] != (QN_UINT8)(*n + i)) return false;
    }
    return true;
}

// Runs one row on a fresh pair of participants (domains d and d + 1 of the
// factory) and tears it down again. limit bounds the whole run; nackSamples,
// when not 0, replaces the reader's "sysctl.dr.max_nack_sample_num".
inline Result run(DomainParticipantFactoryImpl* f, QN_UINT32 d, const Row& row, QN_UINT64 seed,
                  std::chrono::milliseconds limit, QN_UINT32 nackSamples = 0, QN_UINT32 heartbeatMs = 100)
{
    Result res;
    // On before the receive threads start, so that every one of them drops.
    omktest::UdpFaults faults(row.loss, 0.0, 0.0, seed);
    DomainParticipantImpl* dp[2] = {nullptr, nullptr};
    for (int i = 0; i < 2; ++i) {
        dp[i] = DomainParticipantFactoryCreateParticipant(f, d + i, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
        if (dp[i] == nullptr || omktest::RegisterTestTypes(dp[i]) != DDS_RETCODE_OK) return res;
    }
    PublisherImpl* pub = DomainParticipantCreatePublisher(dp[0], &DDS_PUBLISHER_QOS_DEFAULT, nullptr, 0);
    TopicImpl* wt = DomainParticipantCreateTopic(dp[0], "lossy", "DDS_Bytes", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
    SubscriberImpl* sub = DomainParticipantCreateSubscriber(dp[1], &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
    TopicImpl* rt = DomainParticipantCreateTopic(dp[1], "lossy", "DDS_Bytes", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
    DataReaderImpl* r = nullptr;
    DataWriterImpl* dw = nullptr;
    WriterSampleList* w = nullptr;
    DiscoveredReaderData* rd = nullptr;
    omktest::LoopbackTransport t[2];
    if (pub != nullptr && wt != nullptr && sub != nullptr && rt != nullptr) {
        // The reader's own settings stay the defaults: what is measured is
        // the repair a default reader gets.
        DDS_DataReaderQos rq;
        DDS_DefaultDataReaderQosInitial(&rq);
        rq.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        rq.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
        QNThreadMutexAcquire(&dp[1]->m_dpRscLock);
        QNThreadMutexAcquire(&sub->m_subRscLock);
        r = DataReaderImplNew(sub, &rt->m_description, &rq, nullptr, 0, sub->m_memPool);
        QNThreadMutexRelease(&sub->m_subRscLock);
        QNThreadMutexRelease(&dp[1]->m_dpRscLock);
        DDS_DataReaderQosDestroy(&rq);
    }
    if (r != nullptr && DataReaderImplEnable(r) == DDS_RETCODE_OK) {
        // 0 keeps "sysctl.dr.max_nack_sample_num" as configured.
        if (nackSamples != 0) r->m_drConfig.m_maxNackNum = nackSamples;
        DDS_DataWriterQos wq;
        DDS_DefaultDataWriterQosInitial(&wq);
        wq.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        wq.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
        wq.resource_limits.max_samples = row.history;
        wq.resource_limits.max_samples_per_instance = row.history;
        wq.protocol.rtps_reliable_writer.heartbeat_period = DurationFromMillis(heartbeatMs);
        dw = PublisherCreateDataWriter(pub, wt, &wq, nullptr, 0);
        DDS_DataWriterQosDestroy(&wq);
    }
    if (dw != nullptr) {
        DataReaderImplLockStore(r);
        w = WriterSampleListNew(r, &dw->guid);
        DataReaderImplUnlockStore(r);
    }
    if (w != nullptr && t[0].start(dp[0], d) && t[1].start(dp[1], d + 1)) {
        rd = handmatch::matchReliable(dw, r, t[0].port(), t[1].port());
    }
    res.setUp = rd != nullptr;
    if (res.setUp) {
        std::atomic<bool> stop{false};
        const auto start = std::chrono::steady_clock::now();
        std::thread writer([&] {
            std::vector<QN_UINT8> v(row.size);
            DDS_Bytes b;
            DDS_OctetSeq_initialize(&b.value);
            for (QN_UINT32 n = 0; n < row.count && !stop.load();) {
                fill(v, n);
                DDS_OctetSeq_from_array(&b.value, v.data(), (DDS_ULong)v.size());
                // A full history times out the write: the same sample again.
                if (DataWriterWrite(dw, &b, &DDS_HANDLE_NIL_NATIVE) == DDS_RETCODE_OK) ++n;
            }
            DDS_OctetSeq_finalize(&b.value);
        });
        const auto end = start + limit;
        DDS_Bytes got;
        DDS_OctetSeq_initialize(&got.value);
        DDS_SampleInfo info;
        bool acked = false;
        while (std::chrono::steady_clock::now() < end) {
            if (res.taken < row.count) {
                if (DataReaderImplReadOrTakeNextSample(r, &got, &info, true) == DDS_RETCODE_OK) {
                    QN_UINT32 n = 0;
                    if (!contentsOf(got, row.size, &n)) {
                        ++res.badContents;
                    } else if (n != res.taken) {
                        ++res.outOfOrder;
                    }
                    ++res.taken;
                    if (res.taken == row.count) {
                        res.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                    }
                    continue;
                }
            } else {
                QNThreadMutexAcquire(dw->pubRscLock);
                acked = dw->sampleManager->m_maxAckedSn.qpart >= (QN_INT64)row.count;
                QNThreadMutexRelease(dw->pubRscLock);
                if (acked) break;
            }
            std::this_thread::yield();
        }
        stop.store(true);
        writer.join();
        DDS_OctetSeq_finalize(&got.value);
        res.complete = acked && res.taken == row.count;
        DataReaderImplLockStore(r);
        res.lost = r->m_sampleLostStatus.total_count;
        res.duplicates = r->m_msgInfo.recvCount[RTPS_MSG_DUPLICATE_DATA];
        DataReaderImplUnlockStore(r);
        QNThreadMutexAcquire(dw->pubRscLock);
        res.nacks = dw->statistic.msgInfo.recvCount[RTPS_MSG_NACK];
        ReadersMap& readers = dw->remoteReaders->reliableReaders;
        res.nackFrags = readers.size() != 0 ? readers.begin()->second->fragNackCount : 0;
        QNThreadMutexRelease(dw->pubRscLock);
    }
    t[0].stop();
    t[1].stop();
    handmatch::g_writer = nullptr;
    handmatch::g_reader = nullptr;
    if (rd != nullptr) {
        DataWriterDismatchReader(dw, &r->m_guid);
        DiscoveredReaderDataDestroySample(nullptr, rd, nullptr);
    }
    if (r != nullptr) {
        QNThreadMutexAcquire(&dp[1]->m_dpRscLock);
        QNThreadMutexAcquire(&sub->m_subRscLock);
        if (w != nullptr) {
            DataReaderImplLockStore(r);
            WriterSampleListDelete(r, w);
            DataReaderImplUnlockStore(r);
        }
        DataReaderImplDelete(r);
        QNThreadMutexRelease(&sub->m_subRscLock);
        QNThreadMutexRelease(&dp[1]->m_dpRscLock);
    }
    for (int i = 0; i < 2; ++i) {
        if (dp[i] != nullptr) {
            DomainParticipantDeleteContainedEntities(dp[i]);
            DomainParticipantFactoryDeleteParticipant(f, dp[i]);
        }
    }
    return res;
}

}  // namespace lossrun
