/* The XRCE-C functions against the C target's, for every sample of
 * xrce_side.c in both byte orders: the C target reads the XRCE-C bytes and
 * writes them again identically, sized by its own size function; the XRCE-C
 * side reads the C target's bytes and writes them again identically. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "CDRSerializer.h"
#include "ShapeType.h"
#include "XrceSide.h"
#include "hostile.h"
#include "types.h"

typedef struct CCodec
{
    const char* name;
    size_t size;
    DDS_Boolean (*init)(void*);
    DDS_Long (*read)(void*, CDRDeserializer*);
    DDS_Long (*write)(const void*, CDRSerializer*);
    DDS_ULong (*len)(const void*);
    void (*fini)(void*);
} CCodec;

#define CCODEC(T)                                                                                   \
    static DDS_Boolean T##Init(void* s) { return T##InitializeEx((T*)s, NULL, true); }              \
    static DDS_Long T##Read(void* s, CDRDeserializer* c) { return T##Deserialize((T*)s, c, NULL); } \
    static DDS_Long T##Write(const void* s, CDRSerializer* c) { return T##Serialize((const T*)s, c); } \
    static DDS_ULong T##Len(const void* s) { return T##GetSerializedSampleSize((const T*)s, 0); }  \
    static void T##Fini(void* s) { T##FinalizeEx((T*)s, NULL, true); }
CCODEC(Primitives)
CCODEC(Texts)
CCODEC(Arrays)
CCODEC(Flags)
CCODEC(Node)
CCODEC(ByLong)
CCODEC(Outer_Inner_Holder)
CCODEC(Outer_Keyed)
CCODEC(Exact)
CCODEC(KeyStr)
CCODEC(Frame)
CCODEC(Small)
CCODEC(Nest)
CCODEC(Grid)
CCODEC(Common_Stamp)
CCODEC(ShapeType)
CCODEC(Hostile)
CCODEC(Narrow)
#define ENTRY(T) {#T, sizeof(T), T##Init, T##Read, T##Write, T##Len, T##Fini}

static const CCodec kCodecs[] = {
    ENTRY(Primitives), ENTRY(Texts), ENTRY(Arrays),       ENTRY(Flags), ENTRY(Node),      ENTRY(ByLong),
    ENTRY(Outer_Inner_Holder), ENTRY(Outer_Keyed), ENTRY(Exact), ENTRY(KeyStr), ENTRY(Frame), ENTRY(Small),
    ENTRY(Nest),       ENTRY(Grid),  ENTRY(Common_Stamp), ENTRY(ShapeType), ENTRY(Hostile), ENTRY(Narrow),
};

enum { BUF = 65536 };
static unsigned char g_x[BUF], g_c[BUF], g_back[BUF];
static _Alignas(16) unsigned char g_sample[4096];
static int g_failures;

#define EXPECT(cond, what)                                                          \
    do {                                                                            \
        if (!(cond)) {                                                              \
            fprintf(stderr, "%s (%s order): %s\n", name, le ? "little" : "big", what); \
            ++g_failures;                                                           \
            return;                                                                 \
        }                                                                           \
    } while (0)

static const CCodec* find(const char* name)
{
    for (size_t i = 0; i < sizeof kCodecs / sizeof kCodecs[0]; ++i)
        if (strcmp(kCodecs[i].name, name) == 0)
            return &kCodecs[i];
    return NULL;
}

static void compare(int k, int le)
{
    const char* name = xrceSideType(k);
    const CCodec* c = find(name);
    EXPECT(c != NULL && c->size <= sizeof g_sample, "no C codec");
    const unsigned n = xrceSideWrite(k, le, g_x, BUF);
    EXPECT(n > 0, "XRCE-C Serialize, GetLen or its exact buffer failed");
    memset(g_sample, 0, sizeof g_sample);
    EXPECT(c->init(g_sample), "C Initialize failed");
    CDRDeserializer* r = CDRDeserializerInitialWBuf((QN_INT8*)g_x, n, le);
    DDS_Long rc = c->read(g_sample, r);
    CDRDeserializerDestoryBuffer(r);
    EXPECT(rc == 0, "C Deserialize refused the XRCE-C bytes");
    CDRSerializer* w = CDRSerializerInitialWBuf((QN_INT8*)g_c, BUF, le);
    rc = c->write(g_sample, w);
    const unsigned cn = BUF - CDRSerializerGetBufferSpace(w);
    CDRSerializerDestoryBuffer(w);
    EXPECT(rc == 0 && cn == n && memcmp(g_c, g_x, n) == 0, "C bytes differ from the XRCE-C bytes");
    EXPECT(c->len(g_sample) == n, "C size differs");
    c->fini(g_sample);
    const unsigned bn = xrceSideRewrite(k, le, g_c, cn, g_back, BUF);
    EXPECT(bn == cn && memcmp(g_back, g_c, cn) == 0, "XRCE-C rewrite of the C bytes differs");
    /* Seed corpus of the fuzz harness: the C target's bytes of Hostile. */
    const char* dir = getenv("XRCE_SEED_DIR");
    if (dir != NULL && strcmp(name, "Hostile") == 0) {
        char path[512];
        snprintf(path, sizeof path, "%s/hostile_%d_%s", dir, k, le ? "le" : "be");
        FILE* f = fopen(path, "wb");
        if (f != NULL) {
            unsigned char order = (unsigned char)le;
            fwrite(&order, 1, 1, f);
            fwrite(g_c, 1, cn, f);
            fclose(f);
        }
    }
}

int main(void)
{
    int k, le;
    for (k = 0; k < xrceSideCount(); ++k)
        for (le = 0; le < 2; ++le)
            compare(k, le);
    printf("%d samples in two byte orders, %d failures\n", xrceSideCount(), g_failures);
    return g_failures == 0 ? 0 : 1;
}
