// Feeds the input to the generated XRCE-C reader of the hostile-input type:
// the first byte picks the byte order, the rest is the sample. The sample's
// storage has exactly the sizes the generated header promises, so a write
// past it is caught; after any read the sample must be consistent, and a
// sample read whole is written again in exactly GetLen bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "hostile.h"

namespace {

void require(bool ok)
{
    if (!ok)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    const bool little = (data[0] & 1) != 0;
    std::vector<uint8_t> bytes(data + 1, data + size);

    std::vector<char> name(9), note(256), word(7);
    std::vector<std::vector<char>> words(3, std::vector<char>(6));
    std::vector<char*> slots = {words[0].data(), words[1].data(), words[2].data()};
    std::vector<Point> points(2), where(1);
    std::vector<double> values(4);
    Hostile s;
    std::memset(&s, 0, sizeof s);
    s.name = name.data();
    s.note = note.data();
    s.choice._u.word = word.data();
    s.where = where.data();
    require(DDS_XRCE_StringSeq_Init(&s.words, slots.data(), 3));
    require(PointSeq_Init(&s.points, points.data(), 2));
    require(DDS_XRCE_Float64Seq_Init(&s.values, values.data(), 4));

    DDS_XRCE_CdrBuffer cdr;
    DDS_XRCE_CdrBufferInit(&cdr, bytes.data(), static_cast<uint32_t>(bytes.size()), little);
    const bool read = HostileDeserialize(&cdr, &s);
    require(DDS_XRCE_CdrBufferUsed(&cdr) <= bytes.size());
    require(s.words.length <= 3 && s.points.length <= 2 && s.values.length <= 4);
    require(strnlen(name.data(), name.size()) < name.size() && strnlen(note.data(), note.size()) < note.size());
    require(strnlen(word.data(), word.size()) < word.size());
    for (const auto& w : words)
        require(strnlen(w.data(), w.size()) < w.size());
    if (!read)
        return 0;
    require(s.where == nullptr || s.where == where.data());
    std::vector<uint8_t> out(HostileGetLen(&s));
    DDS_XRCE_CdrBufferInit(&cdr, out.data(), static_cast<uint32_t>(out.size()), little);
    require(HostileSerialize(&cdr, &s) && DDS_XRCE_CdrBufferUsed(&cdr) == out.size());
    return 0;
}
