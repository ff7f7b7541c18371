// The TCP reassembly fed arbitrary bytes in arbitrary chunks with a small
// capacity: every delivered message lies inside the buffer and equals, in
// order, what a plain parse of the whole stream finds; oversize messages
// are skipped.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "QNNetRecvThread.h"

namespace {

// Input: byte 0 picks the capacity; then pairs of (chunk length, bytes).
struct Plan {
    uint32_t capacity;
    std::string stream;
    std::vector<size_t> chunks;
};

Plan plan(const uint8_t* data, size_t size)
{
    Plan p;
    p.capacity = 4 + (size > 0 ? data[0] % 61 : 0);
    size_t pos = 1;
    while (pos < size) {
        size_t n = 1 + data[pos++] % 64;
        if (n > size - pos) {
            n = size - pos;
        }
        if (n == 0) {
            break;
        }
        p.stream.append(reinterpret_cast<const char*>(data + pos), n);
        p.chunks.push_back(n);
        pos += n;
    }
    return p;
}

// Whole messages of the stream in order; oversize ones left out.
std::vector<std::string> reference(const std::string& s, uint32_t capacity)
{
    std::vector<std::string> out;
    size_t pos = 0;
    while (s.size() - pos >= 4) {
        uint32_t len;
        memcpy(&len, s.data() + pos, 4);
        pos += 4;
        if (len > s.size() - pos) {
            break;
        }
        if (len <= capacity) {
            out.push_back(s.substr(pos, len));
        }
        pos += len;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Plan p = plan(data, size);
    std::vector<char> buf(2 * p.capacity);
    QNNetTcpReassembly r;
    r.attach(buf.data(), p.capacity);
    std::vector<std::string> got;
    size_t pos = 0;
    for (size_t chunk : p.chunks) {
        size_t left = chunk;
        while (left > 0) {
            QN_UINT32 room = 0;
            char* at = r.nextRead(&room);
            if (at < buf.data() || room == 0 || at + room > buf.data() + buf.size()) {
                __builtin_trap();
            }
            size_t n = left < room ? left : room;
            memcpy(at, p.stream.data() + pos, n);
            pos += n;
            left -= n;
            r.feed(
                (QN_UINT32)n,
                [&](char* m, QN_UINT32 len) {
                    if (m < buf.data() || m + len > buf.data() + buf.size()) {
                        __builtin_trap();
                    }
                    got.emplace_back(m, len);
                },
                [&](QN_UINT32 len) {
                    if (len <= p.capacity) {
                        __builtin_trap();
                    }
                });
        }
    }
    std::vector<std::string> want = reference(p.stream, p.capacity);
    if (got != want) {
        __builtin_trap();
    }
    return 0;
}
