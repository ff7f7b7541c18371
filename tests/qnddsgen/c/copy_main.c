/* Deep copies, printed samples and in-place reading of the generated C code. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "Check.h"
#include "types.h"

enum { BUF = 65536 };
static char g_a[BUF];
static char g_b[BUF];

static DDS_ULong encode(char* buf, DDS_Long (*fn)(const void*, CDRSerializer*), const void* sample)
{
    CDRSerializer* w = CDRSerializerInitialWBuf(buf, BUF, true);
    DDS_ULong n;
    CHECK(fn(sample, w) == 0);
    n = BUF - CDRSerializerGetBufferSpace(w);
    CDRSerializerDestoryBuffer(w);
    return n;
}

/* The copy serializes like its source, and keeps doing so after the source changes. */
#define COPY(T, src, change)                                                       \
    do {                                                                           \
        T dst;                                                                     \
        DDS_ULong n1, n2;                                                          \
        CHECK(T##InitializeEx(&dst, NULL, true));                                  \
        CHECK(T##CopyEx(&dst, src, NULL));                                         \
        n1 = encode(g_a, (DDS_Long(*)(const void*, CDRSerializer*))T##Serialize, src); \
        n2 = encode(g_b, (DDS_Long(*)(const void*, CDRSerializer*))T##Serialize, &dst); \
        CHECK(n1 == n2 && memcmp(g_a, g_b, n1) == 0);                               \
        change;                                                                    \
        n2 = encode(g_b, (DDS_Long(*)(const void*, CDRSerializer*))T##Serialize, &dst); \
        CHECK(n1 == n2 && memcmp(g_a, g_b, n1) == 0);                               \
        CHECK(T##CopyEx(&dst, src, NULL));                                         \
        T##FinalizeEx(&dst, NULL, true);                                           \
    } while (0)

static void copies(void)
{
    Texts t;
    Node head, tail;
    ByLong u;
    Outer_Keyed k;
    Small sm;
    DDS_Char* keep;

    TextsInitialize(&t);
    strcpy(t.bounded, "bounded");
    t.unbounded = (DDS_Char*)QNMalloc(NULL, 32);
    strcpy(t.unbounded, "an unbounded text");
    DDS_LongSeq_ensure_length(&t.boundedSeq, 3, 8);
    {
        const DDS_Char* n = "abc";
        DDS_StringSeq_ensure_length(&t.names, 1, 4);
        DDS_StringSeq_set(&t.names, 0, (void*)&n);
    }
    Common_StampSeq_ensure_length(&t.stamps, 2, 3);
    Common_StampSeq_get_reference(&t.stamps, 1)->sec = 9;
    COPY(Texts, &t, (strcpy(t.bounded, "changed"), *DDS_LongSeq_get_reference(&t.boundedSeq, 0) = 5,
                     Common_StampSeq_get_reference(&t.stamps, 1)->sec = 10, strcpy(t.unbounded, "x")));
    /* A source longer than the destination's bound is refused, nothing written past it. */
    {
        Texts dst;
        TextsInitializeEx(&dst, NULL, true);
        keep = t.bounded;
        t.bounded = (DDS_Char*)"a text far longer than sixteen characters";
        CHECK(!TextsCopyEx(&dst, &t, NULL));
        t.bounded = keep;
        TextsFinalizeEx(&dst, NULL, true);
    }
    TextsFinalize(&t);

    NodeInitialize(&head);
    NodeInitialize(&tail);
    head.value = 1;
    tail.value = 2;
    head.next = &tail;
    COPY(Node, &head, tail.value = 3);
    head.next = NULL;
    NodeFinalize(&head);
    NodeFinalize(&tail);

    ByLongInitialize(&u);
    u._d = 2;
    strcpy(u._u.s, "two");
    COPY(ByLong, &u, strcpy(u._u.s, "zwei"));
    ByLongFinalize(&u);

    Outer_KeyedInitialize(&k);
    k.id = 4;
    strcpy(k.holder.name, "nm");
    Longs_ensure_length(&k.holder.longs, 2, 6);
    COPY(Outer_Keyed, &k, (k.id = 5, *Longs_get_reference(&k.holder.longs, 1) = 8));
    Outer_KeyedFinalize(&k);

    SmallInitialize(&sm);
    COPY(Small, &sm, sm.a = 1);
    SmallFinalize(&sm);

    {
        Nest nest;
        NestInitialize(&nest);
        TripleSeq_ensure_length(&nest.rows, 2, 2);
        Triple_ensure_length(TripleSeq_get_reference(&nest.rows, 0), 2, 3);
        COPY(Nest, &nest, *Triple_get_reference(TripleSeq_get_reference(&nest.rows, 0), 1) = 9);
        NestFinalize(&nest);
    }
    {
        Primitives p;
        Arrays a;
        ColoredShape cs;
        Flags f;
        ByEnum e;
        Exact x;
        MutableExact m;
        KeyStr ks;
        PrimitivesInitialize(&p);
        p.ll = -9; p.d = 2.5; p.b = 1;
        COPY(Primitives, &p, p.ll = 1);
        ArraysInitialize(&a);
        strcpy(a.labels[1], "xy");
        a.stamps[0].sec = 3;
        DDS_ShortSeq_ensure_length(&a.seqs[0], 1, 2);
        COPY(Arrays, &a, (strcpy(a.labels[1], "z"), a.stamps[0].sec = 4));
        ArraysFinalize(&a);
        ColoredShapeInitialize(&cs);
        strcpy(cs.color, "BLUE");
        cs.unit = SECOND;
        COPY(Shape, (Shape*)&cs, strcpy(cs.color, "RED"));
        COPY(ColoredShape, &cs, cs.unit = METER);
        ColoredShapeFinalize(&cs);
        FlagsInitialize(&f);
        f.a = 3; f.d = 1;
        COPY(Flags, &f, f.a = 4);
        ByEnumInitialize(&e);
        e._d = RUN;
        DDS_LongSeq_ensure_length(&e._u.ticks, 2, 4);
        COPY(ByEnum, &e, *DDS_LongSeq_get_reference(&e._u.ticks, 0) = 7);
        ByEnumFinalize(&e);
        ExactInitialize(&x);
        strcpy(x.s, "ex");
        x.p._d = 2; x.p._u.o = 9;
        COPY(Exact, &x, x.p._u.o = 10);
        ExactFinalize(&x);
        MutableExactInitialize(&m);
        m.b = 3;
        COPY(MutableExact, &m, m.b = 4);
        KeyStrInitialize(&ks);
        COPY(KeyStr, &ks, ks.v = 1);
        KeyStrFinalize(&ks);
        {
            Stamp2 st;
            Stamp2Initialize(&st);
            st.sec = 2;
            COPY(Stamp2, &st, st.sec = 3);
            Stamp2Finalize(&st);
        }
        PrimitivesFinalize(&p);
    }
    {
        Grid g;
        GridInitialize(&g);
        strcpy(g.tags[0][1], "ab");
        g.pairs[1][0].nsec = 5;
        COPY(Grid, &g, (strcpy(g.tags[0][1], "cd"), g.pairs[1][0].nsec = 6));
        GridFinalize(&g);
    }
}

/* Runs fn with standard output sent to a file and returns what it printed. */
static char* captured(void (*fn)(const void*), const void* sample)
{
    static char out[4096];
    char path[] = "/tmp/qnddsgen_printXXXXXX";
    int fd = mkstemp(path);
    int saved = dup(1);
    FILE* f;
    size_t n;
    fflush(stdout);
    dup2(fd, 1);
    fn(sample);
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    f = fdopen(fd, "r");
    rewind(f);
    n = fread(out, 1, sizeof out - 1, f);
    out[n] = 0;
    fclose(f);
    unlink(path);
    return out;
}

static void prints(void)
{
    Small s;
    ByLong u;
    Stamp2 st;
    SmallInitialize(&s);
    s.a = 7;
    s.s = (DDS_Char*)QNMalloc(NULL, 3);
    strcpy(s.s, "hi");
    DDS_ShortSeq_ensure_length(&s.q, 2, 2);
    *DDS_ShortSeq_get_reference(&s.q, 0) = 1;
    *DDS_ShortSeq_get_reference(&s.q, 1) = 2;
    s.c = COLOR_GREEN;
    CHECK(strcmp(captured((void (*)(const void*))SmallPrintData, &s),
                 "sample->a: 7\n\nsample->s(2): hi\n\nsample->q: 2\nsample->q[0]: 1\nsample->q[1]: 2\n\n"
                 "sample->c: 1\n\n") == 0);
    SmallFinalize(&s);
    ByLongInitialize(&u);
    u._d = 1;
    u._u.a = 5;
    CHECK(strcmp(captured((void (*)(const void*))ByLongPrintData, &u), "sample->_d: 1\nsample->_u.a: 5\n") == 0);
    ByLongFinalize(&u);
    Stamp2Initialize(&st);
    st.sec = 1;
    st.nsec = 2;
    CHECK(strcmp(captured((void (*)(const void*))Stamp2PrintData, &st), "sample->sec: 1\n\nsample->nsec: 2\n\n") == 0);
    Stamp2Finalize(&st);
    CHECK(strcmp(captured((void (*)(const void*))SmallPrintData, NULL), "NULL\n") == 0);
}

static DDS_Long readOnSite(Frame* f, const char* bytes, DDS_ULong total, DDS_ULong cut)
{
    CDRDeserializer* r = CDRDeserializerInitialWBuf((QN_INT8*)bytes, cut, true);
    DDS_Long rc = FrameOnSiteDeserialize(r, f, 0, total, (DDS_Char*)bytes, cut, FrameFixedHeaderLength());
    CDRDeserializerDestoryBuffer(r);
    if (rc == 0 && cut < total)
        rc = FrameOnSiteDeserialize(NULL, f, cut, total, (DDS_Char*)bytes + cut, total - cut, FrameFixedHeaderLength());
    return rc;
}

static void onSite(void)
{
    Frame f, whole, parts, bad;
    DDS_ULong n, x;
    char bytes[64];
    CHECK(FrameFixedHeaderLength() == 20);
    CHECK(FrameNoSerializingSupported());
    CHECK(!ShapeNoSerializingSupported());
    CHECK(ShapeFixedHeaderLength() == 0);
    CHECK(ByLongOnSiteDeserialize(NULL, NULL, 0, 0, NULL, 0, 0) == 0);
    CHECK(!ByLongNoSerializingSupported());
    CHECK(ByLongFixedHeaderLength() == 0);
    CHECK(FrameLoanSampleBuf(NULL, true) == NULL);

    FrameInitialize(&f);
    f.id = 3;
    f.t = 1.5;
    DDS_OctetSeq_ensure_length(&f.data, 10, 255);
    for (x = 0; x < 10; ++x)
        *DDS_OctetSeq_get_reference(&f.data, x) = (DDS_Octet)(x + 1);
    n = encode(g_a, (DDS_Long(*)(const void*, CDRSerializer*))FrameSerialize, &f);
    CHECK(n == 30);
    memcpy(bytes, g_a, n);

    FrameInitialize(&whole);
    FrameInitialize(&parts);
    CHECK(readOnSite(&whole, bytes, n, n) == 0);
    CHECK(readOnSite(&parts, bytes, n, 24) == 0);
    CHECK(encode(g_b, (DDS_Long(*)(const void*, CDRSerializer*))FrameSerialize, &whole) == n && memcmp(g_a, g_b, n) == 0);
    CHECK(encode(g_b, (DDS_Long(*)(const void*, CDRSerializer*))FrameSerialize, &parts) == n && memcmp(g_a, g_b, n) == 0);

    /* Fragments outside the sized tail are refused before anything is copied. */
    FrameInitialize(&bad);
    CHECK(FrameOnSiteDeserialize(NULL, &bad, 25, n, bytes, 10, 20) < 0);
    CHECK(FrameOnSiteDeserialize(NULL, &bad, 10, n, bytes, 5, 20) < 0);
    CHECK(FrameOnSiteDeserialize(NULL, &bad, 0, 10, bytes, 30, 20) < 0);
    CHECK(FrameOnSiteDeserialize(NULL, &bad, 0, n, bytes, 5, 20) < 0);
    FrameFinalize(&bad);
    FrameFinalize(&whole);
    FrameFinalize(&parts);
    FrameFinalize(&f);
}

int main(void)
{
    setvbuf(stdout, NULL, _IONBF, 0);
    copies();
    prints();
    onSite();
    if (g_failures != 0) {
        printf("\n%d checks failed\n", g_failures);
        return 1;
    }
    printf("\nall checks passed\n");
    return 0;
}
