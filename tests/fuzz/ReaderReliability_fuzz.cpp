// Untrusted sequences of DATA_FRAG, HEARTBEAT and GAP submessages, decoded
// with the transport's codecs and handed to a best-effort and a reliable
// reader of one writer. Nothing may crash, read or write outside the input
// or the reassembly records, or break the pool's counts: a reliable reader's
// free units, stored samples and window reservations always add up to its
// capacity.
//
// Input: [mode] then records [kind][length lo][length hi][submessage bytes]:
//   mode bit 0: the reliable reader; kind % 3: 0 DATA_FRAG, 1 HEARTBEAT, 2 GAP.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "FuzzReaders.h"
#include "DataFrag.h"
#include "DataReaderImplReliable.h"
#include "DomainParticipantFactoryImpl.h"
#include "DomainParticipantOperations.h"
#include "Gap.h"
#include "Heartbeat.h"
#include "MessageBlock.h"
#include "QuietDdsLog.h"
#include "SubscriberImpl.h"
#include "TopicImpl.h"

namespace {

const bool g_quiet = fuzzsupport::quietDdsLog();
const int kMaxSamples = 32;

#define check(x) checkAt((x), __LINE__)
void checkAt(bool ok, int line) {
    if (!ok) {
        fprintf(stderr, "check at line %d failed\n", line);
        __builtin_trap();
    }
}

struct Readers : fuzzsupport::FuzzReaders {
    DomainParticipantNetRecvThread* thread = nullptr;

    Readers() : FuzzReaders(91, "DDS_Bytes", kMaxSamples, 0) {
        if (dp != nullptr) {
            thread = static_cast<DomainParticipantNetRecvThread*>(DomainParticipantCreateNetRecvThread(nullptr, dp));
        }
    }
};

Readers& readers() {
    static Readers r;
    return r;
}

// A fresh writer record per input, so every input starts from sequence 1.
WriterSampleList* freshWriter(Readers& rs, DataReaderImpl* r) {
    DataReaderImplLockStore(r);
    WriterSampleMap* map = r->m_recvQueue.m_writerSampleList;
    WriterSampleMap::iterator it = map->find(rs.writer);
    if (it != map->end()) {
        WriterSampleListDelete(r, it->second);
    }
    // Whatever the last input stored goes too.
    DataReaderPurgeSampleBuffer(r, &DDS_HANDLE_NIL_NATIVE, kMaxSamples);
    WriterSampleList* w = WriterSampleListNew(r, &rs.writer);
    DataReaderImplUnlockStore(r);
    return w;
}

void feed(Readers& rs, DataReaderImpl* r, uint8_t kind, std::vector<QN_INT8>& bytes, size_t len) {
    bytes.push_back(0);  // never an empty buffer
    MessageBlock block;
    MessageBlockInit(&block, bytes.data(), (QN_UINT32)bytes.size(), NULL, false);
    block.m_wrPtr = (QN_UINT32)len;
    RTPSReceiver rcv;
    memset((void*)&rcv, 0, sizeof(rcv));
    rcv.m_headerBlock = &block;
    rcv.m_nextMsgOffset = (QN_UINT32)len;
    switch (kind % 3) {
    case 0: {
        DataFrag f;
        memset((void*)&f, 0, sizeof(f));
        ParameterListInit(&f.m_inlineQos);
        if (DataFragDeserialize(&f, &block) == 0 &&
            (f.m_startFragNum != 1 || SerializedDataHeaderDeserialize(&f.m_dataInfo, &block) == 0)) {
            DataReaderImplOnDataFragReceived(r, &rs.writer, &f, &block, &rcv);
        }
        ParameterListClearList(&f.m_inlineQos);
        break;
    }
    case 1: {
        Heartbeat hb;
        if (HBDeserialize(&hb, &block) == 0) {
            DataReaderImplOnHeartbeatReceived(r, &rs.writer, &hb, &rcv, nullptr, 0, nullptr, 0, rs.thread, false);
        }
        break;
    }
    default: {
        Gap g;
        GapInitial(&g);
        if (GapDeserialize(&g, &block) == 0) {
            DataReaderImplOnGapReceived(r, &rs.writer, &g, &rcv);
        }
        break;
    }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)g_quiet;
    Readers& rs = readers();
    if (size < 1 || !rs.ready() || rs.thread == nullptr) {
        return 0;
    }
    const bool reliable = (data[0] & 1) != 0;
    DataReaderImpl* r = rs.r[reliable ? 1 : 0];
    WriterSampleList* w = freshWriter(rs, r);
    if (w == nullptr) {
        return 0;
    }
    size_t at = 1;
    while (at + 3 <= size) {
        const uint8_t kind = data[at];
        size_t len = (size_t)data[at + 1] | ((size_t)data[at + 2] << 8);
        at += 3;
        if (len > size - at) {
            len = size - at;
        }
        std::vector<QN_INT8> bytes(data + at, data + at + len);
        at += len;
        feed(rs, r, kind, bytes, len);
        DataReaderImplLockStore(r);
        const DataSampleNodeMgr& mgr = r->m_recvQueue.m_dataSampleMgr;
        check(mgr.m_curAvailSampleNum <= (QN_UINT32)kMaxSamples);
        check(r->m_recvQueue.m_storedSampleList.m_curSamplesNum <= (QN_UINT32)kMaxSamples);
        check(w->m_freeFragInfoNum <= w->m_maxFreeFragInfoNum);
        if (w->m_dataFragInfo != nullptr) {
            for (DataFragInfoMap::iterator it = w->m_dataFragInfo->begin(); it != w->m_dataFragInfo->end(); ++it) {
                check(it->second->m_recvedNum <= it->second->m_totalFragNum);
                check(it->second->m_totalFragNum <= DISJOINTFRAGMENTNUM_MAX_FRAGMENT);
            }
        }
        if (!reliable) {
            // Best effort: a stored sample or the one under reassembly holds each unit.
            check(mgr.m_curAvailSampleNum + r->m_recvQueue.m_storedSampleList.m_curSamplesNum +
                      WriterSampleListFragInfoCount(w) ==
                  (QN_UINT32)kMaxSamples);
        } else {
            const int64_t reserved = (int64_t)((((uint64_t)(uint32_t)w->m_maxReservedSeqNum.high) << 32) |
                                               w->m_maxReservedSeqNum.low) -
                                     (int64_t)((((uint64_t)(uint32_t)w->m_deliveringNum.high) << 32) |
                                               w->m_deliveringNum.low) + 1;
            check((int64_t)mgr.m_curAvailSampleNum + r->m_recvQueue.m_storedSampleList.m_curSamplesNum +
                      (reserved > 0 ? reserved : 0) ==
                  kMaxSamples);
        }
        DataReaderImplUnlockStore(r);
    }
    return 0;
}
