// A sample of 16 mixed scalars, a string and a 1 KiB octet sequence written
// and read through dynamic data, against the same values written and read
// with the CDR functions directly.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CDRSerializer.h"
#include "MessageBlock.h"
#include "QNDynamicData.h"
#include "TypeCodeImpl.h"

namespace {

const TCTypeKind kScalars[16] = {DDS_TK_INT,      DDS_TK_DOUBLE, DDS_TK_SHORT,   DDS_TK_BOOLEAN,
                                 DDS_TK_LONGLONG, DDS_TK_FLOAT,  DDS_TK_UINT,    DDS_TK_UCHAR,
                                 DDS_TK_USHORT,   DDS_TK_CHAR,   DDS_TK_ULONGLONG, DDS_TK_INT,
                                 DDS_TK_DOUBLE,   DDS_TK_SHORT,  DDS_TK_INT,     DDS_TK_FLOAT};
// Byte width of the scalar at the same index in kScalars; the two tables must be edited together.
// Entry 4, a DDS_TK_LONGLONG, is 8 bytes wide.
const QN_UINT32 kWidths[16] = {4, 8, 2, 1, 8, 4, 4, 1, 2, 1, 8, 4, 8, 2, 4, 4};
const char kText[] = "dynamic data benchmark sample";
const QN_UINT32 kBulk = 1024;

// Holds the one set of values both sides use: the dynamic sample, and raw and bulk for the direct
// calls. The constructor must give the sample and the plain arrays equal contents, otherwise the
// two sides would not handle the same bytes.
struct Fixture {
    TypeCodeHeader* type = nullptr;
    QNDynamicData* sample = nullptr;
    std::vector<DDS_Octet> bulk;
    QN_UINT64 raw[16];
    QN_UINT32 size = 0;
    Fixture() : bulk(kBulk)
    {
        TypeCodeFactoryImpl* f = TypeCodeFactoryGetInstance();
        type = TypeCodeFactoryCreateStructTC(f, "BenchSample", DDS_EXTENSIBLE_EXTENSIBILITY);
        for (QN_UINT32 i = 0; i < 16; ++i) {
            const std::string name = "v" + std::to_string(i);
            TypeCodeAddMemberToStruct(type, i, i, name.c_str(), TypeCodeFactoryGetPrimitiveTC(f, kScalars[i]),
                                      QN_FALSE, QN_FALSE);
        }
        TypeCodeHeader* str = TypeCodeFactoryCreateStringTC(f, 64);
        TypeCodeHeader* octets = TypeCodeFactoryCreateSequenceTC(f, kBulk, TypeCodeFactoryGetPrimitiveTC(f, DDS_TK_UCHAR));
        TypeCodeAddMemberToStruct(type, 16, 16, "text", str, QN_FALSE, QN_FALSE);
        TypeCodeAddMemberToStruct(type, 17, 17, "bulk", octets, QN_FALSE, QN_FALSE);
        // The string and sequence type codes were created here, so they are deleted here, after
        // both members are added; the primitive ones are only fetched from the factory and are
        // left alone.
        TypeCodeFactoryDeleteTC(f, str);
        TypeCodeFactoryDeleteTC(f, octets);
        sample = QNDynamicDataNew(type, &DEFAULT_DYNAMIC_DATA_PROPERTY);
        for (QN_UINT32 i = 0; i < 16; ++i) {
            // Every byte of raw[i] is i + 1, so its first kWidths[i] bytes hold the same pattern
            // on any byte order: for i = 2, two bytes of 0x03.
            raw[i] = 0x0101010101010101ULL * (i + 1);
            QNDynamicDataMember* m = &sample->_buffer._membersBuffer[i];
            memcpy(m->_fixedPart, &raw[i], kWidths[i]);
            // The value was copied straight into the member's storage, past the setters, so its
            // size has to be recorded by hand.
            m->_memberSize = static_cast<DDS_Long>(kWidths[i]);
        }
        QNDynamicDataSetString(sample, "text", -1, kText);
        for (QN_UINT32 i = 0; i < kBulk; ++i) {
            bulk[i] = static_cast<DDS_Octet>(i);
        }
        QNDynamicDataSetUInt8Array(sample, "bulk", -1, kBulk, bulk.data());
        // Taken only after all members are set; the encode loops and encoded() get this size.
        size = static_cast<QN_UINT32>(QNDynamicDataGetSerializeSize(sample, 0));
    }
    ~Fixture()
    {
        // The sample was built from type, so it goes first.
        QNDynamicDataDelete(sample);
        TypeCodeFactoryDeleteTC(TypeCodeFactoryGetInstance(), type);
    }
};

Fixture& fixture()
{
    // Built on the first call and shared by all benchmarks. Each of them calls this before its
    // loop starts, so the construction is not timed.
    static Fixture f;
    return f;
}

// Writes the members in the order the constructor added them to the struct: scalars, text, then
// the sequence as a 4-byte count followed by its octets. A change to the struct must be repeated
// here and in directDecode. The string length passed is 30, the 29 characters and the terminating
// zero.
bool directEncode(const Fixture& f, CDRSerializer* s)
{
    for (QN_UINT32 i = 0; i < 16; ++i) {
        if (!CDRSerializerPutUntype(s, &f.raw[i], kWidths[i])) {
            return false;
        }
    }
    const QN_UINT32 count = kBulk;
    return CDRSerializerPutString(s, kText, sizeof(kText)) && CDRSerializerPutUntype(s, &count, 4) &&
           CDRSerializerPutUntypeArray(s, f.bulk.data(), kBulk, 1);
}

struct Decoded {
    QN_UINT64 v[16];
    char text[64];
    // Sized once, so directDecode never allocates.
    std::vector<DDS_Octet> bulk = std::vector<DDS_Octet>(kBulk);
};

bool directDecode(CDRDeserializer* d, Decoded& out)
{
    for (QN_UINT32 i = 0; i < 16; ++i) {
        // Fills only the first kWidths[i] bytes of the 8-byte slot.
        if (!CDRDeserializerGetUntype(d, &out.v[i], kWidths[i])) {
            return false;
        }
    }
    QN_UINT32 len = 0, count = 0;
    // The count comes from the encoded data, so it is checked against the room in out.bulk before
    // the octets are copied; a larger one makes the decode fail.
    return CDRDeserializerGetString(d, out.text, &len, sizeof(out.text)) && CDRDeserializerGetUntype(d, &count, 4) &&
           count <= kBulk && CDRDeserializerGetUntypeArray(d, out.bulk.data(), count, 1);
}

// Both decode benchmarks read these bytes, which the dynamic side wrote, so directDecode works
// only while its layout matches that of QNDynamicDataSerialize.
std::vector<QN_INT8> encoded()
{
    const Fixture& f = fixture();
    return omkbench::cdrEncoded(f.size, [&](CDRSerializer* s) { QNDynamicDataSerialize(f.sample, s); });
}

void BM_DirectEncode(benchmark::State& state)
{
    const Fixture& f = fixture();
    omkbench::cdrEncodeLoop(state, f.size, [&](CDRSerializer* s) { return directEncode(f, s); });
}

void BM_DynamicEncode(benchmark::State& state)
{
    const Fixture& f = fixture();
    omkbench::cdrEncodeLoop(state, f.size,
                            [&](CDRSerializer* s) { return QNDynamicDataSerialize(f.sample, s) == DDS_RETCODE_OK; });
}

void BM_DirectDecode(benchmark::State& state)
{
    Decoded out;
    std::vector<QN_INT8> bytes = encoded();
    omkbench::cdrDecodeLoop(state, bytes, [&](CDRDeserializer* d) {
        const bool ok = directDecode(d, out);
        // Keeps the compiler from dropping a decode whose result nobody reads.
        benchmark::DoNotOptimize(out.v);
        return ok;
    });
}

void BM_DynamicDecode(benchmark::State& state)
{
    // A separate object, reused for every pass, so the shared sample stays unchanged and creating
    // the target is not timed.
    QNDynamicData* target = QNDynamicDataNew(fixture().type, &DEFAULT_DYNAMIC_DATA_PROPERTY);
    std::vector<QN_INT8> bytes = encoded();
    omkbench::cdrDecodeLoop(state, bytes,
                            [&](CDRDeserializer* d) { return QNDynamicDataDeserialize(target, d) == DDS_RETCODE_OK; });
    QNDynamicDataDelete(target);
}

BENCHMARK(BM_DirectEncode);
BENCHMARK(BM_DynamicEncode);
BENCHMARK(BM_DirectDecode);
BENCHMARK(BM_DynamicDecode);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    omkbench::RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printf("\ndynamic data sample of %u bytes; bytes/s over the direct CDR calls:\n", fixture().size);
    // Names are looked up as registered above, without arguments and so without a suffix. A ratio
    // of 0.5 means dynamic data moves half as many bytes per second as the direct calls.
    printf("  encode %.3f\n  decode %.3f\n", reporter.ratio("BM_DynamicEncode", "BM_DirectEncode"),
           reporter.ratio("BM_DynamicDecode", "BM_DirectDecode"));
    benchmark::Shutdown();
    return 0;
}
