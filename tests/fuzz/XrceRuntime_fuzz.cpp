// Drives the reads of the XRCE-C test runtime over the input: the first byte
// picks the byte order, the second how many of the following bytes are the
// script; each script byte is one read (kind, size, count) of the rest. A
// read must stay inside the bytes it was given and, when refused, leave the
// offset where it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "DDSXRCECdrBuffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const bool little = (data[0] & 1) != 0;
    const size_t scriptLen = data[1] % (size - 1);
    const uint8_t* script = data + 2;
    // The stream in a block of its own size, so that a read past it is caught.
    std::vector<uint8_t> bytes(script + scriptLen, data + size);
    DDS_XRCE_CdrBuffer cdr;
    DDS_XRCE_CdrBufferInit(&cdr, bytes.empty() ? nullptr : bytes.data(), static_cast<uint32_t>(bytes.size()),
                           little);
    uint8_t into[8 * 7];
    std::vector<uint8_t> run(256);
    uint32_t lastLength = 0;
    for (size_t i = 0; i < scriptLen; ++i) {
        const uint8_t op = script[i];
        const uint32_t sizeOf = 1u << ((op >> 2) & 3);
        const uint32_t before = DDS_XRCE_CdrBufferUsed(&cdr);
        bool ok = false;
        switch (op & 3) {
        case 0: ok = DDS_XRCE_CdrReadMultiBytes(&cdr, into, sizeOf); break;
        case 1: ok = DDS_XRCE_CdrReadMultiBytesArr(&cdr, into, (op >> 4) % 8, sizeOf); break;
        case 2: ok = DDS_XRCE_CdrReadByte4(&cdr, &lastLength); break;
        default:
            // A length read before: the byte run the generated code would take next.
            if (lastLength <= run.size())
                ok = DDS_XRCE_CdrReadByte1Arr(&cdr, run.data(), lastLength);
            else
                ok = DDS_XRCE_CdrReadByte1Arr(&cdr, nullptr, lastLength);
            break;
        }
        const uint32_t after = DDS_XRCE_CdrBufferUsed(&cdr);
        if (after > bytes.size() || (!ok && after != before) || (ok && after < before))
            std::abort();
    }
    return 0;
}
