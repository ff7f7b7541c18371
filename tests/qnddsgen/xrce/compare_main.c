/* The XRCE-C functions against the C target's, for every sample of
 * xrce_side.c in both byte orders: the C target reads the XRCE-C bytes and
 * writes them again identically, sized by its own size function; the XRCE-C
 * side reads the C target's bytes and writes them again identically. For
 * the samples the C target fills here too, its own bytes equal the XRCE-C
 * bytes and PrintData shows the sample it read from them equal to its own. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "CDRSerializer.h"
#include "ShapeType.h"
#include "XrceSide.h"
#include "hostile.h"
#include "types.h"

/* Drives the C functions of each sample type through one table of uniform function pointers and
   passes the bytes back and forth between the two sides. main calls compare for each sample number
   and byte order; compare looks up the codec by the name the XRCE-C side reports and runs its
   steps in a fixed order, each using the buffer the step before it filled. Samples and buffers are
   static and reused, so a sample is zeroed before use and nothing here may run in parallel.
   Failures are counted and decide the exit code. */
typedef struct CCodec
{
    const char* name;
    /* compare checks this against the static sample area before anything is put there. */
    size_t size;
    DDS_Boolean (*init)(void*);
    /* Like write, returns 0 on success. */
    DDS_Long (*read)(void*, CDRDeserializer*);
    DDS_Long (*write)(const void*, CDRSerializer*);
    DDS_ULong (*len)(const void*);
    void (*fini)(void*);
    void (*print)(const void*);
} CCodec;

/* Thin wrappers with void pointers, because calling T's own functions through pointers of another
   type would be undefined behaviour. T must be both the type name and the prefix of its functions. */
#define CCODEC(T)                                                                                   \
    static DDS_Boolean T##Init(void* s) { return T##InitializeEx((T*)s, NULL, true); }              \
    static DDS_Long T##Read(void* s, CDRDeserializer* c) { return T##Deserialize((T*)s, c, NULL); } \
    static DDS_Long T##Write(const void* s, CDRSerializer* c) { return T##Serialize((const T*)s, c); } \
    static DDS_ULong T##Len(const void* s) { return T##GetSerializedSampleSize((const T*)s, 0); }  \
    static void T##Fini(void* s) { T##FinalizeEx((T*)s, NULL, true); }                           \
    static void T##Print(const void* s) { T##PrintData((const T*)s); }
/* A type needs a line here and an ENTRY in the table; a sample whose name has no entry is counted
   as a failure. */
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
CCODEC(Pick)
#define ENTRY(T) {#T, sizeof(T), T##Init, T##Read, T##Write, T##Len, T##Fini, T##Print}

static const CCodec kCodecs[] = {
    ENTRY(Primitives), ENTRY(Texts), ENTRY(Arrays),       ENTRY(Flags), ENTRY(Node),      ENTRY(ByLong),
    ENTRY(Outer_Inner_Holder), ENTRY(Outer_Keyed), ENTRY(Exact), ENTRY(KeyStr), ENTRY(Frame), ENTRY(Small),
    ENTRY(Nest),       ENTRY(Grid),  ENTRY(Common_Stamp), ENTRY(ShapeType), ENTRY(Hostile), ENTRY(Narrow),
    ENTRY(Pick),
};

enum { BUF = 65536 };
/* g_x holds the XRCE-C bytes, g_c the C target's, and g_back what the XRCE-C side makes of g_c. */
static unsigned char g_x[BUF], g_c[BUF], g_back[BUF];
/* Raw memory that each type in turn is laid over, hence the explicit alignment. */
static _Alignas(16) unsigned char g_sample[4096];
static int g_failures;
/* Counts passes per byte order, so one sample adds 2. */
static int g_filled;

/* Uses name and le of the calling function and returns from it, so it fits only void functions
   that have both. The first failure ends that sample and order. */
#define EXPECT(cond, what)                                                          \
    do {                                                                            \
        if (!(cond)) {                                                              \
            fprintf(stderr, "%s (%s order): %s\n", name, le ? "little" : "big", what); \
            ++g_failures;                                                           \
            return;                                                                 \
        }                                                                           \
    } while (0)

/* The values xrce_side.c fills, set through the C target's own types. */
static char g_blue[] = "BLUE";
static int fillOriginal(const char* name, void* sample)
{
    if (strcmp(name, "ShapeType") == 0) {
        ShapeType* t = (ShapeType*)sample;
        /* Points to a static array, not to allocated memory; the filled sample is never passed to
           fini. */
        t->color = g_blue;
        t->x = 10;
        t->y = -20;
        t->shapesize = 30;
        return 1;
    }
    if (strcmp(name, "Primitives") == 0) {
        Primitives* p = (Primitives*)sample;
        XRCE_SIDE_FILL_PRIMITIVES(p);
        return 1;
    }
    return 0;
}

/* What PrintData writes for a sample. */
static void printed(const CCodec* c, const void* sample, char* out, size_t capacity)
{
    /* Points descriptor 1 at a temporary file while the sample prints, then reads the file back.
       When that cannot be set up, out becomes the empty string. */
    FILE* f = tmpfile();
    int saved;
    size_t n = 0;
    /* Text still buffered from earlier output would otherwise land in the temporary file. */
    fflush(stdout);
    saved = dup(1);
    if (f != NULL && saved >= 0 && dup2(fileno(f), 1) >= 0) {
        c->print(sample);
        /* Has to come before descriptor 1 is restored, or the sample's text would go to the real
           output. */
        fflush(stdout);
        dup2(saved, 1);
        /* Both descriptors share one file position, which stands at the end after printing. */
        rewind(f);
        n = fread(out, 1, capacity - 1, f);
    }
    if (saved >= 0)
        close(saved);
    if (f != NULL)
        fclose(f);
    out[n] = '\0';
}

static unsigned char g_original[4096];
static char g_printOriginal[8192], g_printRead[8192];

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
    /* g_original has the same size as g_sample, so this check covers both. */
    EXPECT(c != NULL && c->size <= sizeof g_sample, "no C codec");
    const unsigned n = xrceSideWrite(k, le, g_x, BUF);
    EXPECT(n > 0, "XRCE-C Serialize, GetLen or its exact buffer failed");
    memset(g_sample, 0, sizeof g_sample);
    EXPECT(c->init(g_sample), "C Initialize failed");
    CDRDeserializer* r = CDRDeserializerInitialWBuf((QN_INT8*)g_x, n, le);
    DDS_Long rc = c->read(g_sample, r);
    /* Released before the check, since EXPECT would return past it; the serializers below follow
       the same order. */
    CDRDeserializerDestoryBuffer(r);
    EXPECT(rc == 0, "C Deserialize refused the XRCE-C bytes");
    CDRSerializer* w = CDRSerializerInitialWBuf((QN_INT8*)g_c, BUF, le);
    rc = c->write(g_sample, w);
    /* The space left tells what was written: 65536 - 65430 = 106 bytes. It must be asked before w
       is released. */
    const unsigned cn = BUF - CDRSerializerGetBufferSpace(w);
    CDRSerializerDestoryBuffer(w);
    EXPECT(rc == 0 && cn == n && memcmp(g_c, g_x, n) == 0, "C bytes differ from the XRCE-C bytes");
    EXPECT(c->len(g_sample) == n, "C size differs");
    memset(g_original, 0, sizeof g_original);
    /* Overwrites g_c, but the check below requires the same n bytes again, so g_c and cn still
       belong together for the rewrite. */
    if (fillOriginal(name, g_original)) {
        w = CDRSerializerInitialWBuf((QN_INT8*)g_c, BUF, le);
        rc = c->write(g_original, w);
        const unsigned on = BUF - CDRSerializerGetBufferSpace(w);
        CDRSerializerDestoryBuffer(w);
        EXPECT(rc == 0 && on == n && memcmp(g_c, g_x, n) == 0, "C bytes of the same values differ");
        printed(c, g_original, g_printOriginal, sizeof g_printOriginal);
        printed(c, g_sample, g_printRead, sizeof g_printRead);
        /* Two failed captures are both empty and would compare equal, so empty text is refused
           first. */
        EXPECT(g_printOriginal[0] != '\0' && strcmp(g_printOriginal, g_printRead) == 0,
               "PrintData of the sample read differs from the original");
        ++g_filled;
    }
    c->fini(g_sample);
    const unsigned bn = xrceSideRewrite(k, le, g_c, cn, g_back, BUF);
    EXPECT(bn == cn && memcmp(g_back, g_c, cn) == 0, "XRCE-C rewrite of the C bytes differs");
    /* Seed corpus of the fuzz harness: the C target's bytes of Hostile. */
    const char* dir = getenv("XRCE_SEED_DIR");
    /* Reached only after all checks have passed. The file starts with one byte for the order, 1
       for little, followed by the sample bytes. */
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
    printf("%d samples in two byte orders (%d also filled by the C target), %d failures\n", xrceSideCount(),
           g_filled / 2, g_failures);
    /* Two types, filled in two orders, make 4. Without this count a renamed sample would skip the
       fill comparison unnoticed; a further type in fillOriginal raises it by 2. */
    return g_failures == 0 && g_filled == 4 ? 0 : 1;
}
