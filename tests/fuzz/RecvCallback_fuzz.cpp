// Arbitrary datagrams through the receive callback, whole or split into a
// header buffer and a large buffer at a point taken from the input, with
// recording fakes for discovery, readers and writers. Every lock must be
// released at return, every payload handed over must lie inside the
// datagram, and nothing may read outside the buffers.
//
// Input: [split][flags] datagram...
//   split: 0 one buffer, else the header buffer holds split % (size + 1)
//   bytes; flags bit 0: the message arrives on a reader's own locator;
//   bit 1: unknown submessages do not end the message; bit 2: every trace
//   of the receive path is formatted (its output is thrown away).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "../support/RecvDispatchFakes.h"
#include "QNDDSSystemConfigSeam.h"
#include "QuietDdsLog.h"

namespace {

const bool g_quiet = fuzzsupport::quietDdsLog();

void check(bool ok) {
    if (!ok) __builtin_trap();
}

struct World {
    recvfakes::Participant participant{rtpsmsg_local()};
    recvfakes::FakeReader readers[2];
    recvfakes::FakeWriter writer;
    QNNetLocator ownLocator;

    static GuidPrefix_t rtpsmsg_local() { return GuidPrefix_t{0x0A000001, 0x100, 1}; }

    World() {
        memset(&ownLocator, 0, sizeof(ownLocator));
        for (int i = 0; i < 2; ++i) {
            memset(static_cast<void*>(static_cast<DataReaderImpl*>(&readers[i])), 0, sizeof(DataReaderImpl));
            readers[i].m_guid.m_prefix = rtpsmsg_local();
            readers[i].m_guid.m_entityId = {{0, 0, QN_UINT8(1 + i)}, 0x07};
        }
        QNThreadMutexInit(&writer.lock);
        writer.guid.m_prefix = rtpsmsg_local();
        writer.guid.m_entityId = {{0, 0, 1}, 0x02};
        writer.pubRscLock = &writer.lock;
        ownLocator.userKey = QNNET_USERKEY_ONE_READER;
        ownLocator.userValue = &readers[1];
    }
};

World& world() {
    static World* w = new World;  // lives for the process: the fakes point into it
    return *w;
}

// Traces pass their filters for this participant; the masks decide per input.
void allowTraces(const World& w) {
    static const bool done = [&] {
        DDS_InstanceHandle_t self;
        GUIDToDDS_InstanceHandle(&w.participant.dp.m_debugGuid, &self);
        QNLogDebugMaskEnableRange(256, 315);
        QNLogDebugMaskEnableTopicName("QNDDS_DOMAINPARTICIPANT_TOPIC");
        QNLogDebugMaskEnableEntityId(&self);
        return true;
    }();
    (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    World& w = world();
    recvfakes::Recorder& r = recvfakes::rec();
    r.calls.clear();
    r.readers = {&w.readers[0], &w.readers[1]};
    r.writers = {&w.writer};
    r.dp = &w.participant.dp;
    g_qnddsSysConfig.m_ignore_unknown_submessage = (data[1] & 2) == 0;
    allowTraces(w);
    QNLogSetMask((data[1] & 4) != 0 ? QNLOG_ADMIN_INFO : 0, 0, 0);

    const uint8_t* msg = data + 2;
    const size_t n = size - 2;
    const size_t cut = data[0] == 0 ? n : data[0] % (n + 1);
    // Exact-size copies, so that any read past a buffer is caught.
    std::vector<char> head(msg, msg + cut), tail(msg + cut, msg + n);
    QNNetBuf bufs[2] = {{head.empty() ? nullptr : head.data(), QN_UINT32(head.size())},
                        {tail.empty() ? nullptr : tail.data(), QN_UINT32(tail.size())}};
    const QN_UINT32 count = cut < n ? 2 : 1;
    QNNetRecvCallBack((data[1] & 1) ? &w.ownLocator : nullptr, 0, true, bufs, count, QN_UINT32(n), nullptr,
                      w.participant.thread);

    check(w.participant.dp.m_dpRscLock.m_lock.__data.__owner == 0);
    check(w.writer.lock.m_lock.__data.__owner == 0);
    check(w.participant.thread->m_ownedMutexWriter == nullptr);
    for (const recvfakes::Call& c : r.calls) {
        check(c.dpLockHeld);
        if (c.payloadLength >= 0) {
            check(c.payloadLength <= (QN_INT64)n);
            const char* at = static_cast<const char*>(c.payloadAt);
            // A payload may start in the header buffer and run on into the large one.
            const bool inHead = at >= head.data() && at < head.data() + head.size() &&
                                (at - head.data()) + c.payloadLength <= (QN_INT64)n;
            const bool inTail = at >= tail.data() && at < tail.data() + tail.size() &&
                                (at - tail.data()) + c.payloadLength <= (QN_INT64)tail.size();
            check(c.payloadLength == 0 || at == nullptr || inHead || inTail);
        }
    }
    for (const LocalEndpointNode& node : r.nodes) check(!node.m_loaned);
    return 0;
}
