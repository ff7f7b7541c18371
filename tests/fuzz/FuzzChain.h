#pragma once
// The two-block input chain the codec harnesses decode from, and the block
// they encode into.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "MessageBlock.h"

namespace fuzzsupport {

// A chain of blocks over exact-size copies of the input pieces.
struct Chain {
    std::vector<std::vector<QN_INT8>> bufs;
    MessageBlock blocks[2] = {};

    Chain(const uint8_t* p, size_t n, size_t cut) : bufs(2) {
        bufs[0].assign(p, p + cut);
        bufs[1].assign(p + cut, p + n);
        for (int b = 1; b >= 0; --b) {
            QN_INT8* base = bufs[b].empty() ? new QN_INT8[0] : bufs[b].data();
            MessageBlockInit(&blocks[b], base, QN_UINT32(bufs[b].size()), b == 0 ? &blocks[1] : nullptr, false);
            blocks[b].m_wrPtr = QN_UINT32(bufs[b].size());
        }
    }
    ~Chain() {
        for (int b = 0; b < 2; ++b)
            if (bufs[b].empty()) delete[] blocks[b].m_base;
    }
    Chain(const Chain&) = delete;
    Chain& operator=(const Chain&) = delete;
    MessageBlock* first() { return &blocks[0]; }
    bool intact() const {
        for (const MessageBlock& b : blocks)
            if (b.m_rdPtr > b.m_wrPtr || b.m_wrPtr > b.m_maxSize) return false;
        return true;
    }
};

// One output block of a given room, for encoding back what was decoded.
struct Out {
    std::vector<QN_INT8> buf;
    MessageBlock block = {};
    explicit Out(size_t n) : buf(n) { MessageBlockInit(&block, buf.data(), QN_UINT32(n), nullptr, false); }
    std::vector<QN_INT8> bytes() const { return std::vector<QN_INT8>(buf.begin(), buf.begin() + block.m_wrPtr); }
};

}  // namespace fuzzsupport
