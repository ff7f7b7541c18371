/* CDR round trips, hand-computed wire forms and refused inputs of the
 * generated C code of types.idl. */
#include <stdio.h>
#include <string.h>

#include "Check.h"
#include "types.h"


enum { BUF = 65536 };
static char g_first[BUF];
static char g_second[BUF];
static char g_blockA[BUF];
static char g_blockB[BUF];
static char g_joined[BUF];

CDRDeserializer* testChainReader(const char* bytes, unsigned n, unsigned cut, int littleEndian);
void testChainReaderFree(CDRDeserializer* cdr);
CDRSerializer* testChainWriter(char* a, unsigned first, char* b, unsigned second, int littleEndian);
unsigned testChainWritten(CDRSerializer* cdr, char* out);
void testChainWriterFree(CDRSerializer* cdr);

/* The same bytes read back from two blocks and, unless the type writes a
 * parameter list (whose header the writer keeps in one block), written across
 * two blocks, at every split of the first 40 bytes. */
#define CHAINED(T, sample, flat, n, le, splitWrites)                                                \
    do {                                                                                            \
        unsigned cut;                                                                               \
        for (cut = 1; cut < (unsigned)(n) && cut < 40; ++cut) {                                     \
            CDRSerializer* cw = testChainWriter(g_blockA, splitWrites ? cut : BUF, g_blockB, BUF, le); \
            CDRDeserializer* cr;                                                                    \
            T back;                                                                                 \
            CHECK(T##Serialize(sample, cw) == 0);                                                   \
            CHECK(testChainWritten(cw, g_joined) == (unsigned)(n) && memcmp(g_joined, flat, n) == 0); \
            testChainWriterFree(cw);                                                                \
            CHECK(T##InitializeEx(&back, NULL, true));                                              \
            cr = testChainReader(flat, n, cut, le);                                                 \
            CHECK(T##Deserialize(&back, cr, NULL) == 0);                                            \
            testChainReaderFree(cr);                                                                \
            cw = testChainWriter(g_blockA, BUF, g_blockB, BUF, le);                                  \
            CHECK(T##Serialize(&back, cw) == 0);                                                    \
            CHECK(testChainWritten(cw, g_joined) == (unsigned)(n) && memcmp(g_joined, flat, n) == 0); \
            testChainWriterFree(cw);                                                                \
            T##FinalizeEx(&back, NULL, true);                                                       \
        }                                                                                           \
    } while (0)

/* Serializes, deserializes into a fresh sample, serializes again: same bytes,
 * sized exactly by GetSerializedSampleSize and within the maximum. */
#define ROUNDTRIP(T, sample) ROUNDTRIP_WITH(T, sample, 1)
#define ROUNDTRIP_PL(T, sample) ROUNDTRIP_WITH(T, sample, 0)
#define ROUNDTRIP_WITH(T, sample, splitWrites)                                                      \
    do {                                                                                            \
        int le;                                                                                     \
        for (le = 0; le < 2; ++le) {                                                                \
            CDRSerializer* w = CDRSerializerInitialWBuf(g_first, BUF, le);                          \
            CDRSerializer* w2;                                                                      \
            CDRDeserializer* r;                                                                     \
            T fresh;                                                                                \
            DDS_ULong n1, n2;                                                                       \
            CHECK(T##Serialize(sample, w) == 0);                                                    \
            n1 = BUF - CDRSerializerGetBufferSpace(w);                                              \
            CDRSerializerDestoryBuffer(w);                                                          \
            CHECK(T##GetSerializedSampleSize(sample, 0) == n1);                                     \
            CHECK(T##GetSerializedSampleMaxSize() == MAX_UINT32_VALUE || n1 <= T##GetSerializedSampleMaxSize()); \
            CHECK(T##InitializeEx(&fresh, NULL, true));                                             \
            r = CDRDeserializerInitialWBuf(g_first, n1, le);                                        \
            CHECK(T##Deserialize(&fresh, r, NULL) == 0);                                            \
            CDRDeserializerDestoryBuffer(r);                                                        \
            w2 = CDRSerializerInitialWBuf(g_second, BUF, le);                                       \
            CHECK(T##Serialize(&fresh, w2) == 0);                                                   \
            n2 = BUF - CDRSerializerGetBufferSpace(w2);                                             \
            CDRSerializerDestoryBuffer(w2);                                                         \
            CHECK(n1 == n2 && memcmp(g_first, g_second, n1) == 0);                                  \
            T##FinalizeEx(&fresh, NULL, true);                                                      \
            CHAINED(T, sample, g_first, n1, le, splitWrites);                                       \
        }                                                                                           \
    } while (0)

static DDS_Char* text(const char* s)
{
    DDS_Char* p = (DDS_Char*)QNMalloc(NULL, (unsigned)strlen(s) + 1);
    strcpy(p, s);
    return p;
}

static void setText(DDS_Char** slot, const char* s)
{
    QNDealloc(NULL, *slot);
    *slot = text(s);
}

static void roundTrips(void)
{
    Primitives p;
    PrimitivesInitialize(&p);
    p.o = 0xAB; p.c = 'x'; p.s = -3; p.us = 65000; p.l = -100000; p.ul = 4000000000u;
    p.ll = -5; p.ull = 18000000000000000000ull; p.f = 1.5f; p.d = -2.25; p.ld = 3.0; p.b = 1;
    ROUNDTRIP(Primitives, &p);
    PrimitivesFinalize(&p);

    Texts t;
    TextsInitialize(&t);
    strcpy(t.bounded, "bounded");
    setText(&t.unbounded, "a longer unbounded text");
    DDS_LongSeq_ensure_length(&t.boundedSeq, 3, 8);
    *DDS_LongSeq_get_reference(&t.boundedSeq, 2) = 77;
    DDS_DoubleSeq_ensure_length(&t.unboundedSeq, 2, 255);
    DDS_StringSeq_ensure_length(&t.names, 2, 255);
    {
        const DDS_Char* n = "abc";
        DDS_StringSeq_set(&t.names, 0, (void*)&n);
        DDS_StringSeq_set(&t.names, 1, (void*)&n);
    }
    Common_StampSeq_ensure_length(&t.stamps, 2, 3);
    Common_StampSeq_get_reference(&t.stamps, 1)->sec = 9;
    Common_UnitSeq_ensure_length(&t.units, 1, 255);
    *Common_UnitSeq_get_reference(&t.units, 0) = KILOGRAM;
    ROUNDTRIP(Texts, &t);
    TextsFinalize(&t);

    Arrays a;
    ArraysInitialize(&a);
    a.grid[1][2] = 12;
    a.stamps[1].nsec = 3;
    strcpy(a.labels[2], "lbl");
    a.units[3] = SECOND;
    DDS_ShortSeq_ensure_length(&a.seqs[1], 2, 2);
    ROUNDTRIP(Arrays, &a);
    ArraysFinalize(&a);

    ColoredShape cs;
    ColoredShapeInitialize(&cs);
    strcpy(cs.color, "RED");
    cs.x = 1; cs.y = 2; cs.shapesize = 30; cs.unit = KILOGRAM;
    ROUNDTRIP_PL(Shape, (Shape*)&cs);
    ROUNDTRIP_PL(ColoredShape, &cs);
    ColoredShapeFinalize(&cs);

    Flags f;
    FlagsInitialize(&f);
    f.a = 17; f.b = 5; f.c = 1; f.plain = -1; f.d = -2;
    ROUNDTRIP(Flags, &f);
    FlagsFinalize(&f);

    Node head, tail;
    NodeInitialize(&head);
    NodeInitialize(&tail);
    head.value = 1;
    tail.value = 2;
    head.next = &tail;
    ROUNDTRIP(Node, &head);
    head.next = NULL;
    ROUNDTRIP(Node, &head);
    NodeFinalize(&head);
    NodeFinalize(&tail);

    ByLong u;
    ByLongInitialize(&u);
    u._d = 1; u._u.a = 5;
    ROUNDTRIP(ByLong, &u);
    u._d = 3; strcpy(u._u.s, "three");
    ROUNDTRIP(ByLong, &u);
    u._d = 99; u._u.stamp.sec = -1;
    ROUNDTRIP(ByLong, &u);
    ROUNDTRIP(ByLong2, &u);
    ByLongFinalize(&u);

    ByEnum e;
    ByEnumInitialize(&e);
    e._d = RUN;
    DDS_LongSeq_ensure_length(&e._u.ticks, 4, 4);
    ROUNDTRIP_PL(ByEnum, &e);
    e._d = IDLE; e._u.meters = 2.5;
    ROUNDTRIP_PL(ByEnum, &e);
    ByEnumFinalize(&e);

    Outer_Keyed k;
    Outer_KeyedInitialize(&k);
    k.id = 4;
    k.holder.count = 3;
    strcpy(k.holder.name, "name");
    Longs_ensure_length(&k.holder.longs, 2, 6);
    {
        const DDS_Char* wd = "word";
        Words_ensure_length(&k.holder.words, 1, 4);
        Words_set(&k.holder.words, 0, &wd);
    }
    k.holder.pair[1].sec = 8;
    k.holder.unit = SECOND;
    k.holder.choice._d = 2;
    strcpy(k.holder.choice._u.s, "two");
    CountSeq_ensure_length(&k.holder.counts, 2, 3);
    NameSeq_ensure_length(&k.holder.names, 0, 0);
    Stamp2Seq_ensure_length(&k.holder.stamps, 1, 255);
    ROUNDTRIP(Outer_Keyed, &k);
    ROUNDTRIP(Outer_Inner_Holder, &k.holder);
    ROUNDTRIP(Stamp2, &k.holder.stamp);
    Outer_KeyedFinalize(&k);

    {
        Nest nest;
        NestInitialize(&nest);
        TripleSeq_ensure_length(&nest.rows, 2, 2);
        Triple_ensure_length(TripleSeq_get_reference(&nest.rows, 1), 3, 3);
        *Triple_get_reference(TripleSeq_get_reference(&nest.rows, 1), 2) = 42;
        Triple_ensure_length(&nest.last, 1, 3);
        ROUNDTRIP(Nest, &nest);
        NestFinalize(&nest);
    }
    {
        Grid g;
        GridInitialize(&g);
        g.pairs[2][1].sec = 6;
        strcpy(g.tags[1][0], "tag");
        g.plain[1][1] = 4;
        ROUNDTRIP(Grid, &g);
        GridFinalize(&g);
    }
}

static const unsigned char kExactLe[] = {0x2A, 0x00, 0x4D, 0x00, 0x03, 0x00, 0x00, 0x00, 'h',  'i',  0x00, 0x00,
                                         0x02, 0x00, 0x00, 0x00, 0x07, 0x00, 0xFE, 0xFF, 0x01, 0x00, 0x02, 0x00,
                                         0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x04, 0x03, 0x02, 0x01};
static const unsigned char kExactBe[] = {0x00, 0x2A, 0x4D, 0x00, 0x00, 0x00, 0x00, 0x03, 'h',  'i',  0x00, 0x00,
                                         0x00, 0x00, 0x00, 0x02, 0x00, 0x07, 0xFF, 0xFE, 0x00, 0x01, 0x00, 0x02,
                                         0x00, 0x00, 0x00, 0x02, 0x00, 0x01, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04};
static const unsigned char kMutableLe[] = {0x00, 0x00, 0x04, 0x00, 0x44, 0x33, 0x22, 0x11, 0x05, 0x00,
                                           0x04, 0x00, 0x66, 0x55, 0x00, 0x00, 0x02, 0x3F, 0x00, 0x00};
static const unsigned char kMutableBe[] = {0x00, 0x00, 0x00, 0x04, 0x11, 0x22, 0x33, 0x44, 0x00, 0x05,
                                           0x00, 0x04, 0x55, 0x66, 0x00, 0x00, 0x3F, 0x02, 0x00, 0x00};

static DDS_ULong written(CDRSerializer* w) { return BUF - CDRSerializerGetBufferSpace(w); }

static void wireForms(void)
{
    Exact x;
    MutableExact m;
    int le;
    ExactInitialize(&x);
    x.b = 42; x.f1 = 5; x.f2 = 9;
    strcpy(x.s, "hi");
    DDS_ShortSeq_ensure_length(&x.q, 2, 4);
    *DDS_ShortSeq_get_reference(&x.q, 0) = 7;
    *DDS_ShortSeq_get_reference(&x.q, 1) = -2;
    x.arr[0] = 1; x.arr[1] = 2;
    x.c = COLOR_BLUE;
    x.p._d = 1; x.p._u.n = 0x01020304;
    MutableExactInitialize(&m);
    m.a = 0x11223344; m.b = 0x5566;
    for (le = 0; le < 2; ++le) {
        CDRSerializer* w = CDRSerializerInitialWBuf(g_first, BUF, le);
        CHECK(ExactSerialize(&x, w) == 0);
        CHECK(written(w) == sizeof kExactLe);
        CHECK(memcmp(g_first, le ? kExactLe : kExactBe, sizeof kExactLe) == 0);
        CDRSerializerDestoryBuffer(w);
        w = CDRSerializerInitialWBuf(g_first, BUF, le);
        CHECK(MutableExactSerialize(&m, w) == 0);
        CHECK(written(w) == sizeof kMutableLe);
        CHECK(memcmp(g_first, le ? kMutableLe : kMutableBe, sizeof kMutableLe) == 0);
        CDRSerializerDestoryBuffer(w);
    }
    ROUNDTRIP(Exact, &x);
    ROUNDTRIP_PL(MutableExact, &m);
    ExactFinalize(&x);
    MutableExactFinalize(&m);

    /* Key bytes and key hash: MD5 of 00 00 00 03 'a' 'b' 00. */
    {
        static const unsigned char kMd5[16] = {0x18, 0x65, 0x94, 0xb7, 0x20, 0x5d, 0x08, 0xac,
                                               0x2f, 0xf8, 0xe1, 0xac, 0x47, 0xfb, 0x4b, 0x2a};
        KeyStr k;
        DDS_KeyHash_t hash;
        CDRSerializer* w;
        KeyStrInitialize(&k);
        setText(&k.name, "ab");
        k.v = 5;
        w = CDRSerializerInitialWBuf(g_first, BUF, false);
        CHECK(KeyStrSerializeKey(&k, w) == 0);
        CHECK(written(w) == 7);
        CHECK(KeyStrGetSerializedKeySize(&k, 0) == 7);
        CDRSerializerDestoryBuffer(w);
        w = CDRSerializerInitialWBuf(g_first, BUF, false);
        CHECK(KeyStrGetKeyHash(&k, w, &hash) == 0);
        CHECK(memcmp(hash.value, kMd5, 16) == 0);
        CDRSerializerDestoryBuffer(w);
        KeyStrFinalize(&k);
    }
}

/* Feeds hand-made bytes to a reader and returns its result. */
#define READ(T, bytes, le, result)                                                 \
    do {                                                                           \
        T s;                                                                       \
        CDRDeserializer* r;                                                        \
        T##InitializeEx(&s, NULL, true);                                           \
        r = CDRDeserializerInitialWBuf((QN_INT8*)(bytes), sizeof(bytes), le);      \
        result = T##Deserialize(&s, r, NULL);                                      \
        CDRDeserializerDestoryBuffer(r);                                           \
        T##FinalizeEx(&s, NULL, true);                                             \
    } while (0)

static void refusedInputs(void)
{
    /* Texts starts with a string<16>; then an unbounded string; then sequence<long, 8>. */
    static const unsigned char tooLong[] = {20, 0, 0, 0, 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a',
                                            'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 0};
    static const unsigned char huge[] = {0xFF, 0xFF, 0xFF, 0xFF, 'a', 0};
    static const unsigned char noZero[] = {3, 0, 0, 0, 'a', 'b', 'c', 0};
    static const unsigned char hugeUnbounded[] = {2, 0, 0, 0, 'a', 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 'b'};
    static const unsigned char seqTooLong[] = {2, 0, 0, 0, 'a', 0, 0, 0, 2, 0, 0, 0, 'b', 0, 0, 0,
                                               9, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0};
    static const unsigned char seqHuge[] = {2, 0, 0, 0, 'a', 0, 0, 0, 2, 0, 0, 0, 'b', 0, 0, 0,
                                            0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0};
    DDS_Long rc;
    READ(Texts, tooLong, true, rc);
    CHECK(rc < 0);
    READ(Texts, huge, true, rc);
    CHECK(rc < 0);
    READ(Texts, noZero, true, rc);
    CHECK(rc < 0);
    READ(Texts, hugeUnbounded, true, rc);
    CHECK(rc < 0);
    READ(Texts, seqTooLong, true, rc);
    CHECK(rc < 0);
    READ(Texts, seqHuge, true, rc);
    CHECK(rc < 0);

    /* KeyStr is extensible with the key first: data that ends after the key
     * is a sample cut short, refused as in every other target. */
    {
        static const unsigned char keyOnly[] = {3, 0, 0, 0, 'a', 'b', 0, 0};
        static const unsigned char keyAndV[] = {3, 0, 0, 0, 'a', 'b', 0, 0, 9, 0, 0, 0};
        static const unsigned char whole[] = {3, 0, 0, 0, 'a', 'b', 0, 0, 9, 0, 0, 0, 8, 0, 0, 0};
        static const unsigned char cutKey[] = {3, 0, 0, 0, 'a'};
        READ(KeyStr, keyOnly, true, rc);
        CHECK(rc < 0);
        READ(KeyStr, keyAndV, true, rc);
        CHECK(rc < 0);
        READ(KeyStr, whole, true, rc);
        CHECK(rc == 0);
        READ(KeyStr, cutKey, true, rc);
        CHECK(rc < 0);
    }
    /* Outer_Keyed is extensible: a holder left out, cut short or malformed
     * (a name over its bound) is refused alike. */
    {
        static const unsigned char idOnly[] = {1, 0, 0, 0};
        static const unsigned char idPadded[] = {1, 0, 0, 0, 0, 0, 0};
        static const unsigned char badHolder[] = {1, 0, 0, 0, 7, 0, 0, 0, 20, 0, 0, 0, 'a', 'a', 'a', 'a', 'a',
                                                  'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a',
                                                  'a', 'a', 0};
        static const unsigned char cutHolder[] = {1, 0, 0, 0, 7, 0, 0};
        READ(Outer_Keyed, idOnly, true, rc);
        CHECK(rc < 0);
        READ(Outer_Keyed, idPadded, true, rc);
        CHECK(rc < 0);
        READ(Outer_Keyed, badHolder, true, rc);
        CHECK(rc < 0);
        READ(Outer_Keyed, cutHolder, true, rc);
        CHECK(rc < 0);
    }
    /* Data that ends inside the bit fields is cut short too. */
    {
        static const unsigned char base[] = {1, 0};
        READ(Exact, base, true, rc);
        CHECK(rc < 0);
    }
    /* A mutable reader skips an unknown parameter and refuses a must-understand one. */
    {
        static const unsigned char unknown[] = {0x09, 0x00, 0x04, 0x00, 1, 2, 3, 4, 0x02, 0x3F, 0x00, 0x00};
        static const unsigned char must[] = {0x09, 0x40, 0x04, 0x00, 1, 2, 3, 4, 0x02, 0x3F, 0x00, 0x00};
        READ(MutableExact, unknown, true, rc);
        CHECK(rc == 0);
        READ(MutableExact, must, true, rc);
        CHECK(rc == -3);
    }
}

int main(void)
{
    setvbuf(stdout, NULL, _IONBF, 0);
    roundTrips();
    wireForms();
    refusedInputs();
    if (g_failures != 0) {
        printf("\n%d checks failed\n", g_failures);
        return 1;
    }
    printf("\nall checks passed\n");
    return 0;
}
