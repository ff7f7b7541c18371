// Arbitrary bytes as a link segment and as a meta segment, read by the rules
// the receive and accept threads use: nothing is read outside the bytes, and
// every accepted message fits the receive buffer and what was written.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "QNSharedMemory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) {
        return 0;
    }
    // Byte 0 picks the receive buffer; the rest is the segment.
    const QN_UINT32 cap = 1 + data[0] * 4u;
    std::vector<char> seg(data + 1, data + size);
    const QN_UINT32 segSize = (QN_UINT32)seg.size();
    if (segSize >= sizeof(QNMappedShmem)) {
        QNMappedShmem* hdr = reinterpret_cast<QNMappedShmem*>(seg.data());
        if (QNShmemLinkValid(hdr, segSize)) {
            const QN_UINT32 wnd = segSize - QNSHMEM_HEADER_SIZE;
            const char* ring = seg.data() + QNSHMEM_HEADER_SIZE;
            std::vector<char> out(cap);
            QN_UINT32 rd = hdr->m_rdPtr;
            const QN_UINT32 wr = hdr->m_wrPtr;
            for (int i = 0; i < 1000; ++i) {
                QN_UINT32 len = 0, next = 0;
                QN_INT32 r = QNShmemRingGet(ring, wnd, rd, wr, out.data(), cap, &len, &next);
                if (r != 1) {
                    break;
                }
                if (len > cap || next >= wnd) {
                    __builtin_trap();
                }
                rd = next;
            }
        }
    }
    static QNShmemMetaData meta;
    memset(&meta, 0, sizeof(meta));
    memcpy(&meta, data + 1, size - 1 < sizeof(meta) ? size - 1 : sizeof(meta));
    const QN_UINT32 n = QNShmemMetaWaitingCount(&meta);
    if (n > QNSHMEM_MAX_WAITING) {
        __builtin_trap();
    }
    for (QN_UINT32 k = 0; k <= n; ++k) {
        (void)QNShmemMetaWaitingValid(&meta, k, segSize);
    }
    return 0;
}
