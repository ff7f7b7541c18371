// A reliable reader reassembling 70,000-byte samples from 16,000-byte
// DATA_FRAGs and handing each to its store, against a plain memcpy of the
// same bytes; both copying fragments into the record and decoding them on
// site. Each sample is taken back out of the store so the steady state is
// measured.
#include <benchmark/benchmark.h>

#include <string.h>

#include <vector>

#include "../tests/support/TestTypePlugin.h"
#include "BenchSupport.h"
#include "DataReaderImplReliable.h"
#include "DomainParticipantFactoryImpl.h"
#include "DomainParticipantOperations.h"
#include "SubscriberImpl.h"
#include "TopicImpl.h"

namespace {

// Feeds hand-built DATA_FRAGs straight into a reliable reader's receive function and times how
// fast whole samples come out. One reader serves the whole process; Reassemble cuts an encoded
// sample into pieces once, then per iteration delivers them in order under a new sequence number
// and takes the finished sample from the store. Both modes share that reader and the sequence
// counter. main divides the measured rates by the memcpy baseline's.
const QN_UINT32 kSample = 70000;
const QN_UINT32 kFrag = 16000;

struct Reader {
    SubscriberImpl* sub = nullptr;
    DataReaderImpl* r = nullptr;
    GUID_t writer;

    // Any failed step returns early with r null, which is the one sign of failure Reassemble looks
    // at.
    Reader()
    {
        memset(&writer, 0, sizeof(writer));
        writer.m_entityId.entityKind = 2;
        DomainParticipantFactoryImpl* f = DomainParticipantFactoryGetInstance();
        DomainParticipantImpl* dp =
            f == nullptr ? nullptr
                         : DomainParticipantFactoryCreateParticipant(f, 92, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
        if (dp == nullptr || omktest::RegisterTestTypes(dp) != DDS_RETCODE_OK) {
            return;
        }
        sub = DomainParticipantCreateSubscriber(dp, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
        TopicImpl* t = DomainParticipantCreateTopic(dp, "Bench", "DDS_Bytes", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
        if (sub == nullptr || t == nullptr) {
            return;
        }
        DDS_DataReaderQos q;
        DDS_DefaultDataReaderQosInitial(&q);
        q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        q.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
        q.resource_limits.max_samples = 16;
        // The participant lock is taken before the subscriber lock and released after it; both are
        // free again before the reader is enabled.
        QNThreadMutexAcquire(&dp->m_dpRscLock);
        QNThreadMutexAcquire(&sub->m_subRscLock);
        r = DataReaderImplNew(sub, &t->m_description, &q, nullptr, 0, sub->m_memPool);
        QNThreadMutexRelease(&sub->m_subRscLock);
        QNThreadMutexRelease(&dp->m_dpRscLock);
        DDS_DataReaderQosDestroy(&q);
        if (r == nullptr || DataReaderImplEnable(r) != DDS_RETCODE_OK) {
            r = nullptr;
            return;
        }
        QNThreadMutexAcquire(&sub->m_subRscLock);
        // The writer is entered by hand under the same GUID that Reassemble passes with each
        // fragment.
        WriterSampleListNew(r, &writer);
        QNThreadMutexRelease(&sub->m_subRscLock);
    }
};

Reader& reader()
{
    // Built on first use and kept, so repeated benchmark calls reuse one participant and reader.
    static Reader rd;
    return rd;
}

// The encapsulated sample: header, DDS_Bytes length, octets.
std::vector<QN_INT8> encapsulated()
{
    std::vector<QN_INT8> e = {0, 1, 0, 0};
    // The 4 header bytes and 4 length bytes count towards the 70,000, leaving 69,992 octets; the
    // length goes out low byte first as 68 11 01 00 hex.
    const QN_UINT32 n = kSample - 8;
    for (int i = 0; i < 4; ++i) e.push_back((QN_INT8)(n >> (8 * i)));
    for (QN_UINT32 i = 0; i < n; ++i) e.push_back((QN_INT8)i);
    return e;
}

void BaselineCopy(benchmark::State& state)
{
    omkbench::copyBaseline(state, kSample);
}

void Reassemble(benchmark::State& state)
{
    Reader& rd = reader();
    if (rd.r == nullptr) {
        state.SkipWithError("no reader");
        return;
    }
    rd.r->m_onSiteDeSerialize = state.range(0) != 0 ? 1 : 0;
    const std::vector<QN_INT8> enc = encapsulated();
    // Rounds up: 85,999 / 16,000 gives 5 fragments, four full ones and a last of 6,000 bytes.
    const QN_UINT32 frags = (kSample + kFrag - 1) / kFrag;
    std::vector<std::vector<QN_INT8>> pieces(frags);
    for (QN_UINT32 i = 1; i <= frags; ++i) {
        // The first piece skips the encapsulation header, so it holds 15,996 bytes; m_cdrType
        // below carries the encoding id instead. Later pieces start at multiples of 16,000 counted
        // with the header.
        const size_t from = i == 1 ? 4 : (size_t)(i - 1) * kFrag;
        const size_t to = std::min((size_t)i * kFrag, enc.size());
        pieces[i - 1].assign(enc.begin() + from, enc.begin() + to);
        // One spare byte follows the data; m_wrPtr and m_nextMsgOffset are set to stop short of
        // it.
        pieces[i - 1].push_back(0);
    }
    DataFrag d;
    memset((void*)&d, 0, sizeof(d));
    ParameterListInit(&d.m_inlineQos);
    d.m_header.m_subMsgFlags = 0x01;
    d.m_fragInSubMsg = 1;
    d.m_fragSize = (QN_UINT16)kFrag;
    d.m_dataSize = kSample;
    d.m_dataInfo.m_cdrType[1] = 0x01;
    RTPSReceiver rcv;
    memset((void*)&rcv, 0, sizeof(rcv));
    MessageBlock mb;
    // Static because the library calls this function several times and the reader outlives each
    // call: a restarted count would repeat sequence numbers the reader has already received.
    static QN_UINT32 seq = 0;
    for (auto _ : state) {
        d.m_writerSN.low = ++seq;
        for (QN_UINT32 i = 1; i <= frags; ++i) {
            std::vector<QN_INT8>& p = pieces[i - 1];
            MessageBlockInit(&mb, p.data(), (QN_UINT32)p.size(), nullptr, false);
            mb.m_wrPtr = (QN_UINT32)p.size() - 1;
            rcv.m_nextMsgOffset = mb.m_wrPtr;
            rcv.m_headerBlock = &mb;
            d.m_startFragNum = i;
            DataReaderImplOnDataFragReceived(rd.r, &rd.writer, &d, &mb, &rcv);
        }
        QNThreadMutexAcquire(&rd.sub->m_subRscLock);
        DataSampleNode* n = rd.r->m_recvQueue.m_storedSampleList.m_samples;
        // The fifth fragment must have completed the sample, so the head of the store has to carry
        // this iteration's number. Otherwise the lock is released before leaving the loop.
        if (n == nullptr || n->m_info.write_sequence_number.low != seq) {
            QNThreadMutexRelease(&rd.sub->m_subRscLock);
            state.SkipWithError("sample not delivered");
            break;
        }
        // Giving the node back keeps the store at one sample; under KEEP_ALL it would otherwise
        // reach the limit of 16.
        DataSampleNodeMgrReturnSample(rd.r, n);
        QNThreadMutexRelease(&rd.sub->m_subRscLock);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kSample);
}

BENCHMARK(BaselineCopy);
// The argument becomes part of the name, Reassemble/0 for copying and Reassemble/1 for on site,
// and main looks the rates up by those names.
BENCHMARK(Reassemble)->Arg(0)->Arg(1);

}  // namespace

int main(int argc, char** argv)
{
    static char logName[] = "fragment-reassembly-bench";
    omkbench::startQuietLogger(logName, QNLOG_ERROR);
    benchmark::Initialize(&argc, argv);
    omkbench::RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printf("reassembly over memcpy of the sample (bytes/s ratio):\n");
    printf("  copied fragments  %.3f\n", reporter.ratio("Reassemble/0", "BaselineCopy"));
    printf("  decoded on site   %.3f\n", reporter.ratio("Reassemble/1", "BaselineCopy"));
    benchmark::Shutdown();
    return 0;
}
