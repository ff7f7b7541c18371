// The kernel deserializer over untrusted bytes. The input's head is a short
// script of reads (count byte, then per read: kind, size, buffer size); the
// rest is the stream they run over, in both byte orders, with and without
// placement mode. Nothing may crash, read outside the bytes or allocate for
// a length the bytes cannot hold.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "OMKKernel/OMKKernel.h"
#include "OMKKernel/Serializer.h"

namespace {

const size_t kMaxReads = 16;
// Arrays the harness can give a buffer for; larger ones are read with none.
const uint64_t kMaxArrayBytes = 1 << 16;

struct Read {
    uint8_t kind, size, buffer;
};

uint32_t arraySizeOf(uint8_t size)
{
    // The top values declare lengths no stream holds.
    return size >= 0xF0 ? 0xFFFFFFF0u + (size & 0x0F) : size;
}

void run(const std::vector<Read>& reads, const char* body, uint32_t length, bool little, bool placement)
{
    typedef std::aligned_storage<sizeof(std::string), alignof(std::string)>::type Raw;
    // Outlives the deserializer, which destroys the strings built in it.
    std::vector<Raw> raw(reads.size());
    _OMKDeserializer d(body, length, little, placement);
    size_t slot = 0;
    for (const Read& r : reads) {
        switch (r.kind % 4) {
        case 0: {
            std::vector<char> buffer(r.buffer);
            uint32_t size = r.buffer;
            omkDeserializerGetString(&d, (r.size & 1) != 0 ? nullptr : buffer.data(),
                                     (r.size & 2) != 0 ? nullptr : &size);
            break;
        }
        case 1: {
            if ((r.size & 1) != 0) {
                omkDeserializerGetStdString(&d, nullptr);
            } else if (placement) {
                omkDeserializerGetStdString(&d, reinterpret_cast<std::string*>(&raw[slot++]));
            } else {
                std::string s(r.buffer, 'x');
                omkDeserializerGetStdString(&d, &s);
            }
            break;
        }
        case 2: {
            uint8_t value[8];
            omkDeserializerGetUntype(&d, (r.buffer & 1) != 0 ? nullptr : value, r.size % 10);
            break;
        }
        case 3: {
            const uint32_t count = arraySizeOf(r.size);
            const uint32_t typeSize = r.buffer % 10;
            const uint64_t bytes = uint64_t(count) * typeSize;
            std::vector<uint8_t> buffer;
            const bool given = (r.buffer & 0x80) == 0 && bytes <= kMaxArrayBytes;
            if (given)
                buffer.resize(size_t(bytes) + 1);
            omkDeserializerGetUntypeArray(&d, given ? buffer.data() : nullptr, count, typeSize);
            break;
        }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t n = data[0] % (kMaxReads + 1);
    const size_t head = 1 + n * 3;
    if (size < head)
        return 0;
    std::vector<Read> reads(n);
    for (size_t i = 0; i < n; ++i)
        reads[i] = Read{data[1 + i * 3], data[2 + i * 3], data[3 + i * 3]};
    // A copy of exactly the stream's bytes, so that a read past them is seen.
    const std::vector<char> body(data + head, data + size);
    const char* bytes = body.empty() ? nullptr : body.data();
    for (int mode = 0; mode < 4; ++mode)
        run(reads, bytes, uint32_t(body.size()), (mode & 1) != 0, (mode & 2) != 0);
    return 0;
}
