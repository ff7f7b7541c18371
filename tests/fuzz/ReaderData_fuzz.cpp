// Untrusted DATA and DATA_BATCH submessages, decoded with the transport's
// codecs and handed to a best-effort and a reliable reader matched with one
// writer. Nothing may crash, read outside the input, or break the store's
// counts: stored samples never exceed the reader's capacity.
//
// Input: [mode] submessage...
//   mode bit 0: DATA_BATCH instead of DATA; bit 1: the reliable reader.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzReaders.h"
#include "Data.h"
#include "DataBatch.h"
#include "DataReaderImpl.h"
#include "DomainParticipantFactoryImpl.h"
#include "DomainParticipantOperations.h"
#include "MessageBlock.h"
#include "QNMemPoolImpl.h"
#include "QuietDdsLog.h"
#include "SubscriberImpl.h"
#include "TopicImpl.h"

namespace {

const bool g_quiet = fuzzsupport::quietDdsLog();
const int kMaxSamples = 64;

void check(bool ok) {
    if (!ok) __builtin_trap();
}

// The writer's record is made once: sequence numbers carry over between inputs.
struct Readers : fuzzsupport::FuzzReaders {
    Readers() : FuzzReaders(90, "DDS_KeyedString", kMaxSamples, 16) {
        for (DataReaderImpl* reader : r) {
            if (reader != nullptr) {
                DataReaderImplLockStore(reader);
                WriterSampleListNew(reader, &writer);
                DataReaderImplUnlockStore(reader);
            }
        }
    }
};

Readers& readers() {
    static Readers r;
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)g_quiet;
    Readers& rs = readers();
    if (size < 1 || rs.r[0] == nullptr || rs.r[1] == nullptr) {
        return 0;
    }
    const uint8_t mode = data[0];
    DataReaderImpl* r = rs.r[(mode >> 1) & 1];
    std::vector<QN_INT8> bytes(data + 1, data + size);
    bytes.push_back(0);  // never an empty buffer
    MessageBlock block;
    MessageBlockInit(&block, bytes.data(), (QN_UINT32)bytes.size(), NULL, false);
    block.m_wrPtr = (QN_UINT32)(size - 1);
    RTPSReceiver rcv;
    memset((void*)&rcv, 0, sizeof(rcv));
    rcv.m_headerBlock = &block;
    static QNMemPool pool(false, 0);
    if (mode & 1) {
        DataBatch b;
        DataBatchInitial(&b);
        if (DataBatchDeserialize(&b, &block, &pool) == 0) {
            rcv.m_nextMsgOffset = block.m_wrPtr;
            DataReaderImplOnDataBatchReceived(r, &rs.writer, &b, &block, &rcv);
        }
        DataBatchReleaseSampleInfos(&b, &pool);
        ParameterListClearList(&b.batchInlineQos);
    } else {
        Data d;
        memset((void*)&d, 0, sizeof(d));
        ParameterListInit(&d.m_inlineQos);
        if (DataDeserialize(&d, &block) == 0) {
            rcv.m_nextMsgOffset = block.m_wrPtr;
            DataReaderImplOnDataReceivedRapid(r, rs.writer, d, &block, rcv);
        }
        ParameterListClearList(&d.m_inlineQos);
    }
    DataReaderImplLockStore(r);
    check(r->m_recvQueue.m_storedSampleList.m_curSamplesNum <= (QN_UINT32)kMaxSamples + 16);
    check(r->m_recvQueue.m_dataSampleMgr.m_curAvailSampleNum <= (QN_UINT32)kMaxSamples);
    DataReaderImplUnlockStore(r);
    return 0;
}
