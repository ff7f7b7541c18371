#include "QNBase/QNCompress.h"

#include <zlib.h>

#include "QNBase/QNUtility.h"

#include <cstdint>
#include <cstring>
#include <iostream>
#include <new>

namespace base {

namespace {

// Largest byte array the block arithmetic allows.
constexpr uint64_t kMaxArraySize = 2147483623u;
// A declared size beyond this is refused before anything is allocated, so a
// forged header cannot make the receiver reserve gigabytes.
constexpr uint32_t kMaxDeclaredSize = 1u << 30;
constexpr uint64_t kMaxRatio = 1040;

CByteArray corrupted() {
    std::cerr << "qnUncompress: Input data is corrupted\n";
    return CByteArray();
}

}  // namespace

CByteArray qnCompress(const unsigned char* data, int nbytes, int compressionLevel) {
    if (nbytes == 0) return CByteArray(4, '\0');
    if (data == nullptr) {
        std::cerr << "qnCompress: Data is null!\n";
        return CByteArray();
    }
    if (nbytes < 0) return CByteArray();
    if (compressionLevel < -1 || compressionLevel > 9) compressionLevel = -1;

    uint64_t len = uint64_t(nbytes) + uint64_t(nbytes) / 100 + 13;
    CByteArray out;
    for (;;) {
        // The frame must fit the largest byte array.
        if (len + 4 > kMaxArraySize) return CByteArray();
        out.resize(int(len + 4));
        uLongf destLen = uLongf(len);
        const int rc = compress2(reinterpret_cast<Bytef*>(out.data() + 4), &destLen, data,
                                 uLong(nbytes), compressionLevel);
        if (rc == Z_OK) {
            out.resize(int(destLen + 4));
            const uint32_t declared = qnToBigEndian<uint32_t>(uint32_t(nbytes));
            std::memcpy(out.data(), &declared, 4);
            return out;
        }
        if (rc == Z_MEM_ERROR) {
            std::cerr << "qnCompress: Z_MEM_ERROR: Not enough memory\n";
            out.resize(0);
            return out;
        }
        if (rc != Z_BUF_ERROR) return CByteArray();
        len *= 2;
    }
}

CByteArray qnUncompress(const unsigned char* data, int nbytes) {
    if (data == nullptr) {
        std::cerr << "qnUncompress: Data is null\n";
        return CByteArray();
    }
    if (nbytes <= 4) {
        if (nbytes < 4 || data[0] != 0 || data[1] != 0 || data[2] != 0 || data[3] != 0)
            std::cerr << "qnUncompress: Input data is corrupted\n";
        return CByteArray();
    }

    const uint32_t expected = qnFromBigEndian<uint32_t>(data);
    if (expected > kMaxDeclaredSize) return corrupted();
    // Deflate cannot expand more than about 1032 to 1: a larger declared
    // size is a lie, refused before the output block is allocated.
    if (uint64_t(expected) > uint64_t(nbytes - 4) * kMaxRatio + 1024u) return corrupted();

    // Decompressed straight into the result's own block: no copy afterwards.
    CByteArray out;
    try {
        out = CByteArray(static_cast<int>(expected));
    } catch (const std::bad_alloc&) {
        std::cerr << "qnUncompress: could not allocate enough memory to uncompress data\n";
        return CByteArray();
    }

    uLongf len = uLongf(expected);
    const int rc = uncompress(reinterpret_cast<Bytef*>(out.data()), &len, data + 4, uLong(nbytes - 4));
    switch (rc) {
    case Z_OK:
        // The header and the stream must agree; a shorter stream is damaged.
        if (len != expected) return corrupted();
        return out;
    case Z_BUF_ERROR:
        // More data than the header declared.
        return corrupted();
    case Z_MEM_ERROR:
        std::cerr << "qnUncompress: Z_MEM_ERROR: Not enough memory\n";
        return CByteArray();
    case Z_DATA_ERROR:
        std::cerr << "qnUncompress: Z_DATA_ERROR: Input data is corrupted\n";
        return CByteArray();
    default:
        return corrupted();
    }
}

CByteArray qnUncompress(const CByteArray& data) {
    return qnUncompress(reinterpret_cast<const unsigned char*>(data.constData()), data.size());
}

}  // namespace base
