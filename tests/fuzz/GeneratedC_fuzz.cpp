// Feeds the input to the generated C readers of the IDL test set and of the
// probe type of the cross-language reader test: the first byte picks the
// type, the second the byte order and the split of the data over two blocks;
// the sample is read whole and as a key, then finalised.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "CDRSerializer.h"
#include "FuzzChain.h"
#include "QuietDdsLog.h"
#include "probe.h"
#include "types.h"

namespace {

struct Reader
{
    size_t size;
    DDS_Boolean (*init)(void*, QNMemPool*, DDS_Boolean);
    DDS_Long (*read)(void*, CDRDeserializer*, QNMemPool*);
    DDS_Long (*readKey)(void*, CDRDeserializer*, QNMemPool*);
    void (*fini)(void*, QNMemPool*, DDS_Boolean);
};

#define READER(T)                                                                                        \
    Reader                                                                                               \
    {                                                                                                    \
        sizeof(T), [](void* s, QNMemPool* p, DDS_Boolean a) { return T##InitializeEx((T*)s, p, a); },      \
            [](void* s, CDRDeserializer* c, QNMemPool* p) { return T##Deserialize((T*)s, c, p); },        \
            [](void* s, CDRDeserializer* c, QNMemPool* p) { return T##DeserializeKey((T*)s, c, p); },     \
            [](void* s, QNMemPool* p, DDS_Boolean d) { T##FinalizeEx((T*)s, p, d); }                      \
    }

const Reader kReaders[] = {
    READER(Primitives), READER(Texts),        READER(Arrays),  READER(Shape),         READER(ColoredShape),
    READER(Flags),      READER(Node),         READER(ByLong),  READER(ByEnum),        READER(Outer_Inner_Holder),
    READER(Outer_Keyed), READER(Stamp2),      READER(ByLong2), READER(Exact),         READER(MutableExact),
    READER(KeyStr),     READER(ShapeAlias),   READER(Common_Stamp), READER(Frame),         READER(Small),
    READER(Nest),       READER(Grid),         READER(Probe),
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::quietDdsLog();
    if (size < 2)
        return 0;
    const Reader& r = kReaders[data[0] % (sizeof kReaders / sizeof kReaders[0])];
    const bool le = (data[1] & 1) != 0;
    const uint8_t* p = data + 2;
    const size_t n = size - 2;
    const size_t cut = n == 0 ? 0 : (data[1] >> 1) % (n + 1);
    for (int key = 0; key < 2; ++key) {
        fuzzsupport::Chain chain(p, n, cut);
        CDRDeserializer cdr;
        CDRDeserializerInitial(&cdr, chain.first(), le);
        std::vector<unsigned char> sample(r.size);
        r.init(sample.data(), nullptr, DDS_BOOLEAN_TRUE);
        (key ? r.readKey : r.read)(sample.data(), &cdr, nullptr);
        r.fini(sample.data(), nullptr, DDS_BOOLEAN_TRUE);
    }
    return 0;
}
