#pragma once
// Blocks for the submessage codec tests: a destination to encode into, and a
// source chain of one or two blocks over exact-size copies of given bytes.
#include <vector>

#include "MessageBlock.h"
#include "WireTestSupport.h"

namespace rtpstest {

using wiretest::Bytes;
using wiretest::hex;

struct Out {
    std::vector<QN_INT8> buf;
    MessageBlock mb;
    explicit Out(size_t room = 1024) : buf(room) { MessageBlockInit(&mb, buf.data(), QN_UINT32(room), NULL, false); }
    Bytes bytes() const { return Bytes(buf.begin(), buf.begin() + mb.m_wrPtr); }
};

// The bytes cut at `cut` into two chained blocks (cut >= size: one block).
struct In {
    std::vector<QN_INT8> head, tail;
    MessageBlock mb[2];
    explicit In(const Bytes& b, size_t cut = size_t(-1))
    {
        if (cut > b.size()) cut = b.size();
        head.assign(b.begin(), b.begin() + cut);
        tail.assign(b.begin() + cut, b.end());
        head.push_back(0);  // never a null base; the extra byte is not written
        tail.push_back(0);
        MessageBlockInit(&mb[1], tail.data(), QN_UINT32(tail.size() - 1), NULL, false);
        mb[1].m_wrPtr = QN_UINT32(tail.size() - 1);
        MessageBlockInit(&mb[0], head.data(), QN_UINT32(head.size() - 1), &mb[1], false);
        mb[0].m_wrPtr = QN_UINT32(head.size() - 1);
    }
    In(const In&) = delete;
    MessageBlock* first() { return &mb[0]; }
    QN_UINT32 consumed() const { return mb[0].m_rdPtr + mb[1].m_rdPtr; }
};

inline bool hostLittle()
{
    const QN_UINT16 one = 1;
    return *reinterpret_cast<const QN_UINT8*>(&one) == 1;
}

}  // namespace rtpstest
