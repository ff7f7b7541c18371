// A three-field content filter evaluated on the serialized sample, against
// deserializing the same sample and comparing its fields in plain code.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <string.h>

#include <vector>

#include "BenchSupport.h"
#include "CDRSerializer.h"
#include "ContentFilteredTopicImpl.h"
#include "MessageBlock.h"
#include "QNEndian.h"
#include "TypeCodeKind.h"

namespace {

// struct Track { long id; string name; double speed; long count; short flags; };
struct Track {
    QN_INT32 id;
    char name[64];
    double speed;
    QN_INT32 count;
    QN_INT16 flags;
};

const char* kFilter = "id > 5 AND speed < 100.5 AND count = 3";

TypeCodeHeader* trackType()
{
    TypeCodeFactoryImpl* f = TypeCodeFactoryGetInstance();
    TypeCodeHeader* t = TypeCodeFactoryCreateStructTC(f, "Track", DDS_FINAL_EXTENSIBILITY);
    TypeCodeHeader* str = TypeCodeFactoryCreateStringTC(f, 64);
    TypeCodeAddMemberToStruct(t, 0, 0, "id", TypeCodeFactoryGetPrimitiveTC(f, DDS_TK_INT), QN_FALSE, QN_FALSE);
    TypeCodeAddMemberToStruct(t, 1, 1, "name", str, QN_FALSE, QN_FALSE);
    TypeCodeAddMemberToStruct(t, 2, 2, "speed", TypeCodeFactoryGetPrimitiveTC(f, DDS_TK_DOUBLE), QN_FALSE,
                              QN_FALSE);
    TypeCodeAddMemberToStruct(t, 3, 3, "count", TypeCodeFactoryGetPrimitiveTC(f, DDS_TK_INT), QN_FALSE, QN_FALSE);
    TypeCodeAddMemberToStruct(t, 4, 4, "flags", TypeCodeFactoryGetPrimitiveTC(f, DDS_TK_SHORT), QN_FALSE,
                              QN_FALSE);
    return t;
}

struct Body {
    std::vector<QN_INT8> buf;
    QN_UINT32 size;
    Body() : buf(256)
    {
        CDRSerializer* s = CDRSerializerInitialWBuf(buf.data(), (QN_UINT32)buf.size(), QNHostIsLittleEndian());
        QN_INT32 id = 7, count = 3;
        double speed = 88.25;
        QN_INT16 flags = 1;
        const char* name = "vehicle-0042";
        CDRSerializerPutUntype(s, &id, 4);
        CDRSerializerPutString(s, name, (QN_UINT32)strlen(name) + 1);
        CDRSerializerPutUntype(s, &speed, 8);
        CDRSerializerPutUntype(s, &count, 4);
        CDRSerializerPutUntype(s, &flags, 2);
        size = s->m_tgaMsgBlock->m_wrPtr;
        CDRSerializerDestoryBuffer(s);
    }
};

void BM_DeserializeAndCompare(benchmark::State& state)
{
    Body body;
    CDRDeserializer d;
    MessageBlock mb;
    Track t;
    for (auto _ : state) {
        MessageBlockInit(&mb, body.buf.data(), body.size, nullptr, false);
        mb.m_wrPtr = body.size;
        CDRDeserializerInitial(&d, &mb, QNHostIsLittleEndian());
        QN_UINT32 length = 0;
        bool ok = CDRDeserializerGetUntype(&d, &t.id, 4) &&
                  CDRDeserializerGetString(&d, t.name, &length, sizeof(t.name)) &&
                  CDRDeserializerGetUntype(&d, &t.speed, 8) && CDRDeserializerGetUntype(&d, &t.count, 4) &&
                  CDRDeserializerGetUntype(&d, &t.flags, 2);
        bool pass = ok && t.id > 5 && t.speed < 100.5 && t.count == 3;
        benchmark::DoNotOptimize(pass);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * body.size);
}

void BM_FilterOnSerialized(benchmark::State& state)
{
    Body body;
    DDS_StringSeq none;
    ContentFilteredTopicImpl* cft = ContentFilteredTopicImplBuild("cft", nullptr, trackType(), kFilter, &none);
    if (cft == nullptr) {
        state.SkipWithError("filter not made");
        return;
    }
    MessageBlock mb;
    MessageBlockInit(&mb, body.buf.data(), body.size, nullptr, false);
    mb.m_wrPtr = body.size;
    for (auto _ : state) {
        bool pass = ContentFilteredTopicEvaluateFilterExp(cft, &mb, QNHostIsLittleEndian());
        benchmark::DoNotOptimize(pass);
    }
    ContentFilterTopicDestroy(cft);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * body.size);
}

BENCHMARK(BM_DeserializeAndCompare);
BENCHMARK(BM_FilterOnSerialized);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    omkbench::RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto base = reporter.rates.find("BM_DeserializeAndCompare");
    if (base != reporter.rates.end() && base->second > 0) {
        printf("\n%s on one sample; samples/s over deserializing and comparing in plain code:\n", kFilter);
        reporter.printRatios("BM_DeserializeAndCompare", base->second, 28);
    }
    benchmark::Shutdown();
    return 0;
}
