// Two-block message chains for the generated-code tests: the C programs get
// readers and writers whose bytes are split at a chosen place.
#include <cstring>
#include <new>

#include "CDRSerializer.h"
#include "MessageBlock.h"

namespace {

struct ReadChain
{
    CDRDeserializer cdr;
    MessageBlock blocks[2];
    QN_INT8* bufs[2];
};

struct WriteChain
{
    CDRSerializer cdr;
    MessageBlock blocks[2];
};

}  // namespace

// A reader over bytes[0, cut) followed by bytes[cut, n), each in a block of its own.
extern "C" CDRDeserializer* testChainReader(const char* bytes, unsigned n, unsigned cut, int littleEndian)
{
    auto* c = new ReadChain();
    const unsigned sizes[2] = {cut, n - cut};
    for (int b = 1; b >= 0; --b) {
        c->bufs[b] = new QN_INT8[sizes[b] + 1];
        std::memcpy(c->bufs[b], bytes + (b == 0 ? 0 : cut), sizes[b]);
        MessageBlockInit(&c->blocks[b], c->bufs[b], sizes[b], b == 0 ? &c->blocks[1] : nullptr, false);
        c->blocks[b].m_wrPtr = sizes[b];
    }
    CDRDeserializerInitial(&c->cdr, &c->blocks[0], littleEndian != 0);
    return &c->cdr;
}

extern "C" void testChainReaderFree(CDRDeserializer* cdr)
{
    auto* c = reinterpret_cast<ReadChain*>(cdr);
    delete[] c->bufs[0];
    delete[] c->bufs[1];
    delete c;
}

// A writer over a first block of `first` bytes and a second of `second` bytes.
extern "C" CDRSerializer* testChainWriter(char* a, unsigned first, char* b, unsigned second, int littleEndian)
{
    auto* c = new WriteChain();
    MessageBlockInit(&c->blocks[1], b, second, nullptr, false);
    MessageBlockInit(&c->blocks[0], a, first, &c->blocks[1], false);
    CDRSerializerInitial(&c->cdr, &c->blocks[0], littleEndian != 0);
    return &c->cdr;
}

// Bytes written into the two blocks, one after the other.
extern "C" unsigned testChainWritten(CDRSerializer* cdr, char* out)
{
    auto* c = reinterpret_cast<WriteChain*>(cdr);
    unsigned n0 = c->blocks[0].m_wrPtr, n1 = c->blocks[1].m_wrPtr;
    std::memcpy(out, c->blocks[0].m_base, n0);
    std::memcpy(out + n0, c->blocks[1].m_base, n1);
    return n0 + n1;
}

extern "C" void testChainWriterFree(CDRSerializer* cdr) { delete reinterpret_cast<WriteChain*>(cdr); }
