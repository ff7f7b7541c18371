/* Filled samples of the IDL test set written by the generated C, one line
 * each for the Java side to compare with: Java class, byte order, sample
 * bytes, key bytes, key hash, maximum sample and key sizes. Then the type
 * codes of every type as text. */
#include <stdio.h>
#include <string.h>

#include "Check.h"
#include "TypeCodeText.h"
#include "types.h"

/* Fills C samples of the generated types and writes their serialized forms as hex text. Control
   runs from main, which opens the output file, into structs, where each sample is initialized,
   filled, passed to DUMP and finalized. DUMP serializes into the single static buffer g_buf and
   prints to g_out, so the file must be open first and the bytes must be printed before the next
   serialization overwrites them. Type codes go to standard output instead, and failed checks show
   in the exit status. */
enum { BUF = 65536 };
static char g_buf[BUF];
static FILE* g_out;

/* Zero bytes print as "-", so the field is never blank and a line keeps its number of
   space-separated fields. */
static void hex(const void* bytes, unsigned n)
{
    unsigned i;
    if (n == 0)
        fprintf(g_out, "-");
    for (i = 0; i < n; ++i)
        fprintf(g_out, "%02x", ((const unsigned char*)bytes)[i]);
}

/* Bytes used are the capacity minus the space left: with 65516 bytes left, 65536 - 65516 = 20 were
   written. This holds only for a serializer set up with BUF as its size. */
static DDS_ULong written(CDRSerializer* w) { return BUF - CDRSerializerGetBufferSpace(w); }

/* Writes two lines for a sample, big-endian first. T is pasted into the generated function names,
   so it must be the C type name, and sample is a pointer. The sample, the key and the key hash
   each get a new serializer that starts again at the front of g_buf. The hash is cleared first, so
   bytes that GetKeyHash leaves alone print as 00; a type without a key prints "-" in its place. */
#define DUMP(T, javaName, sample)                                                                  \
    do {                                                                                           \
        int le;                                                                                    \
        for (le = 0; le < 2; ++le) {                                                               \
            CDRSerializer* w = CDRSerializerInitialWBuf(g_buf, BUF, le);                           \
            DDS_KeyHash_t hash;                                                                    \
            memset(&hash, 0, sizeof hash);                                                         \
            CHECK(T##Serialize(sample, w) == 0);                                                   \
            fprintf(g_out, "%s %s ", javaName, le ? "le" : "be");                                  \
            hex(g_buf, written(w));                                                                \
            CDRSerializerDestoryBuffer(w);                                                         \
            w = CDRSerializerInitialWBuf(g_buf, BUF, le);                                          \
            CHECK(T##SerializeKey(sample, w) == 0);                                                \
            fprintf(g_out, " ");                                                                   \
            hex(g_buf, written(w));                                                                \
            CDRSerializerDestoryBuffer(w);                                                         \
            w = CDRSerializerInitialWBuf(g_buf, BUF, le);                                          \
            CHECK(T##GetKeyHash(sample, w, &hash) == 0);                                           \
            fprintf(g_out, " ");                                                                   \
            if (T##HasKey())                                                                       \
                hex(hash.value, 16);                                                               \
            else                                                                                   \
                hex(hash.value, 0);                                                                \
            CDRSerializerDestoryBuffer(w);                                                         \
            fprintf(g_out, " %u %u\n", (unsigned)T##GetSerializedSampleMaxSize(),                  \
                    (unsigned)T##GetSerializedKeyMaxSize());                                       \
        }                                                                                          \
    } while (0)

/* Replaces a heap string. The old text is released before the copy, so s must not point into it,
   and the slot must already hold what Initialize put there. */
static void setText(DDS_Char** slot, const char* s)
{
    QNDealloc(NULL, *slot);
    *slot = (DDS_Char*)QNMalloc(NULL, (unsigned)strlen(s) + 1);
    strcpy(*slot, s);
}

/* The prefix is joined to the class name without a separator, so it must bring its own final dot:
   "gen." gives "gen.Primitives". */
static void structs(const char* pkg)
{
    char name[128];
/* The comma expression formats into the local buffer and yields it, so a new use overwrites the
   name from the one before. */
#define NAME(n) (snprintf(name, sizeof name, "%s%s", pkg, n), name)
    Primitives p;
    PrimitivesInitialize(&p);
    /* Dumped before a member is set, to record the values that Initialize gives. */
    DUMP(Primitives, NAME("Primitives"), &p);
    /* 65000, 4000000000 and 18000000000000000000 lie above the signed maxima of 16, 32 and 64
       bits; read as a signed short, 65000 would become -536. The fractions are exact in binary, so
       no rounding enters the bytes. */
    p.o = 0xAB; p.c = 'x'; p.s = -3; p.us = 65000; p.l = -100000; p.ul = 4000000000u;
    p.ll = -5; p.ull = 18000000000000000000ull; p.f = 1.5f; p.d = -2.25; p.ld = 3.0; p.b = 1;
    DUMP(Primitives, NAME("Primitives"), &p);
    PrimitivesFinalize(&p);

    {
        Texts t;
        const DDS_Char* n = "abcd";
        TextsInitialize(&t);
        DUMP(Texts, NAME("Texts"), &t);
        /* Sixteen characters need 17 bytes with the terminator. They go into storage that exists
           after TextsInitialize, whereas the unbounded text gets a new allocation. */
        strcpy(t.bounded, "sixteen-chars-ok");
        setText(&t.unbounded, "a longer unbounded text");
        /* The length must be set before an element is reached. Of the eight elements, index 2 and
           the last one, 7, get values. */
        DDS_LongSeq_ensure_length(&t.boundedSeq, 8, 8);
        *DDS_LongSeq_get_reference(&t.boundedSeq, 2) = 77;
        *DDS_LongSeq_get_reference(&t.boundedSeq, 7) = -1;
        DDS_DoubleSeq_ensure_length(&t.unboundedSeq, 2, 255);
        *DDS_DoubleSeq_get_reference(&t.unboundedSeq, 1) = 0.5;
        DDS_StringSeq_ensure_length(&t.names, 2, 255);
        /* The setter takes the address of the string pointer, not the string, hence the variable
           n. */
        DDS_StringSeq_set(&t.names, 0, (void*)&n);
        DDS_StringSeq_set(&t.names, 1, (void*)&n);
        Common_StampSeq_ensure_length(&t.stamps, 3, 3);
        Common_StampSeq_get_reference(&t.stamps, 1)->sec = 9;
        Common_StampSeq_get_reference(&t.stamps, 2)->nsec = 10;
        Common_UnitSeq_ensure_length(&t.units, 2, 255);
        *Common_UnitSeq_get_reference(&t.units, 0) = KILOGRAM;
        *Common_UnitSeq_get_reference(&t.units, 1) = SECOND;
        DUMP(Texts, NAME("Texts"), &t);
        TextsFinalize(&t);
    }
    {
        Arrays a;
        ArraysInitialize(&a);
        /* Cells with different row and column numbers let a swapped index order show in the bytes. */
        a.grid[1][2] = 12;
        a.grid[0][0] = -7;
        a.stamps[1].nsec = 3;
        strcpy(a.labels[2], "lbl");
        strcpy(a.labels[0], "12345");
        a.units[3] = SECOND;
        DDS_ShortSeq_ensure_length(&a.seqs[1], 2, 2);
        *DDS_ShortSeq_get_reference(&a.seqs[1], 1) = 300;
        DUMP(Arrays, NAME("Arrays"), &a);
        ArraysFinalize(&a);
    }
    {
        ColoredShape cs;
        ColoredShapeInitialize(&cs);
        strcpy(cs.color, "RED");
        cs.x = 1; cs.y = 2; cs.shapesize = 30; cs.unit = KILOGRAM;
        /* The same object is dumped as its base and then as itself; the cast relies on
           ColoredShape beginning with the layout of Shape. */
        DUMP(Shape, NAME("Shape"), (Shape*)&cs);
        DUMP(ColoredShape, NAME("ColoredShape"), &cs);
        ColoredShapeFinalize(&cs);
    }
    {
        Flags f;
        FlagsInitialize(&f);
        f.a = 17; f.b = 5; f.c = 1; f.plain = -1; f.d = -2;
        DUMP(Flags, NAME("Flags"), &f);
        FlagsFinalize(&f);
    }
    {
        Node head, tail;
        NodeInitialize(&head);
        NodeInitialize(&tail);
        head.value = 1;
        tail.value = 2;
        /* Links to a local variable, so tail must outlive the dump. */
        head.next = &tail;
        DUMP(Node, NAME("Node"), &head);
        /* Gives the sample without a successor, and also unlinks tail, so finalizing head cannot
           reach the node that has its own Finalize call. */
        head.next = NULL;
        DUMP(Node, NAME("Node"), &head);
        NodeFinalize(&head);
        NodeFinalize(&tail);
    }
    {
        ByLong u;
        ByLongInitialize(&u);
        /* Discriminator and member are set separately, so each step has to fill the member that
           its _d value selects. */
        u._d = 1; u._u.a = 5;
        DUMP(ByLong, NAME("ByLong"), &u);
        u._d = 3; strcpy(u._u.s, "0123456789");
        DUMP(ByLong, NAME("ByLong"), &u);
        u._d = 99; u._u.stamp.sec = -1;
        DUMP(ByLong, NAME("ByLong"), &u);
        ByLongFinalize(&u);
    }
    {
        ByEnum e;
        ByEnumInitialize(&e);
        e._d = RUN;
        DDS_LongSeq_ensure_length(&e._u.ticks, 4, 4);
        /* Clears the four elements, so the sample is 0, 0, 0, 33 whatever ensure_length left in
           the buffer. */
        memset(e._u.ticks._contiguousBuffer, 0, 4 * sizeof(DDS_Long));
        *DDS_LongSeq_get_reference(&e._u.ticks, 3) = 33;
        DUMP(ByEnum, NAME("ByEnum"), &e);
        e._d = IDLE; e._u.meters = 2.5;
        DUMP(ByEnum, NAME("ByEnum"), &e);
        ByEnumFinalize(&e);
    }
    {
        Outer_Keyed k;
        const DDS_Char* wd = "word";
        Outer_KeyedInitialize(&k);
        k.id = 4;
        k.holder.count = 3;
        strcpy(k.holder.name, "name");
        Longs_ensure_length(&k.holder.longs, 2, 6);
        Words_ensure_length(&k.holder.words, 1, 4);
        Words_set(&k.holder.words, 0, &wd);
        k.holder.pair[1].sec = 8;
        k.holder.unit = SECOND;
        k.holder.choice._d = 2;
        strcpy(k.holder.choice._u.s, "two");
        CountSeq_ensure_length(&k.holder.counts, 2, 3);
        NameSeq_ensure_length(&k.holder.names, 1, 1);
        {
            Name nm = (Name) "nm";
            NameSeq_set(&k.holder.names, 0, &nm);
        }
        Stamp2Seq_ensure_length(&k.holder.stamps, 1, 255);
        DUMP(Outer_Keyed, NAME("Outer.Keyed"), &k);
        /* The holder is dumped in place as a type of its own. It still belongs to k, so only k is
           finalized. */
        DUMP(Outer_Inner_Holder, NAME("Outer.Inner.Holder"), &k.holder);
        Outer_KeyedFinalize(&k);
    }
    {
        Exact x;
        ExactInitialize(&x);
        x.b = 42; x.f1 = 5; x.f2 = 9;
        strcpy(x.s, "hi");
        DDS_ShortSeq_ensure_length(&x.q, 2, 4);
        *DDS_ShortSeq_get_reference(&x.q, 0) = 7;
        *DDS_ShortSeq_get_reference(&x.q, 1) = -2;
        x.arr[0] = 1; x.arr[1] = 2;
        x.c = COLOR_BLUE;
        /* 0x81 has its top bit set: 129 as an unsigned octet, -127 if read as a signed byte. */
        x.p._d = 2; x.p._u.o = 0x81;
        DUMP(Exact, NAME("Exact"), &x);
        ExactFinalize(&x);
    }
    {
        MutableExact m;
        MutableExactInitialize(&m);
        /* Six different byte values make the order visible: a is 11 22 33 44 in big-endian and 44
           33 22 11 in little-endian. */
        m.a = 0x11223344; m.b = 0x5566;
        DUMP(MutableExact, NAME("MutableExact"), &m);
        MutableExactFinalize(&m);
    }
    {
        LongParam lp;
        BigCase bc;
        LongParamInitialize(&lp);
        lp.a = 3;
        /* The maximum of 70000 is more than 16 bits can count and more than BUF holds, but only
           five bytes are in use, so the sample itself fits the buffer. */
        DDS_OctetSeq_ensure_length(&lp.big, 5, 70000);
        memset(lp.big._contiguousBuffer, 0x5A, 5);
        DUMP(LongParam, NAME("LongParam"), &lp);
        LongParamFinalize(&lp);
        BigCaseInitialize(&bc);
        bc._d = 1;
        DDS_OctetSeq_ensure_length(&bc._u.big, 3, 70000);
        memset(bc._u.big._contiguousBuffer, 0xA5, 3);
        DUMP(BigCase, NAME("BigCase"), &bc);
        bc._d = 2;
        bc._u.small = 77;
        DUMP(BigCase, NAME("BigCase"), &bc);
        BigCaseFinalize(&bc);
    }
    {
        KeyStr k;
        KeyStrInitialize(&k);
        setText(&k.name, "ab");
        k.v = 5;
        k.w = 6;
        DUMP(KeyStr, NAME("KeyStr"), &k);
        KeyStrFinalize(&k);
    }
    {
        Frame f;
        FrameInitialize(&f);
        f.id = 9;
        f.t = 1.25;
        DDS_OctetSeq_ensure_length(&f.data, 5, 255);
        *DDS_OctetSeq_get_reference(&f.data, 4) = 0xEE;
        DUMP(Frame, NAME("Frame"), &f);
        FrameFinalize(&f);
    }
    {
        Small s;
        SmallInitialize(&s);
        s.a = 1;
        setText(&s.s, "small");
        DDS_ShortSeq_ensure_length(&s.q, 1, 255);
        *DDS_ShortSeq_get_reference(&s.q, 0) = -4;
        s.c = COLOR_GREEN;
        DUMP(Small, NAME("Small"), &s);
        SmallFinalize(&s);
    }
    {
        Nest nest;
        NestInitialize(&nest);
        /* The outer length comes first, because an inner sequence can only be reached once its row
           exists. Only row 1 then gets a length, and 42 lands in its third element. */
        TripleSeq_ensure_length(&nest.rows, 2, 2);
        Triple_ensure_length(TripleSeq_get_reference(&nest.rows, 1), 3, 3);
        *Triple_get_reference(TripleSeq_get_reference(&nest.rows, 1), 2) = 42;
        Triple_ensure_length(&nest.last, 1, 3);
        DUMP(Nest, NAME("Nest"), &nest);
        NestFinalize(&nest);
    }
    {
        Grid g;
        GridInitialize(&g);
        g.pairs[2][1].sec = 6;
        strcpy(g.tags[1][0], "tag");
        g.plain[1][1] = 4;
        DUMP(Grid, NAME("Grid"), &g);
        GridFinalize(&g);
    }
    {
        Pick pk;
        PickInitialize(&pk);
        pk._d = 1; pk._u.n = -9;
        DUMP(Pick, NAME("Pick"), &pk);
        /* A discriminator that selects no case, as the C initializer leaves it: written alone. */
        pk._d = (DDS_Short)-0x1234;
        /* The two's complement of -0x1234 in 16 bits is 0xEDCC, so the discriminator's bytes are
           ed cc in big-endian and cc ed in little-endian. */
        DUMP(Pick, NAME("Pick"), &pk);
        PickFinalize(&pk);
    }
#undef NAME
}

/* Returns 2 when an argument is missing or the file cannot be opened, 1 when a check has failed
   and 0 otherwise. */
int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: %s samples-file java-package-prefix\n", argv[0]);
        return 2;
    }
    g_out = fopen(argv[1], "w");
    if (g_out == NULL)
        return 2;
    structs(argv[2]);
    /* Closed before the type codes are written, since those do not go to this file. */
    fclose(g_out);
/* The list macro receives this macro by name and applies it to its types. The semicolon is part of
   the body, and #T passes the type's name as text. */
#define GEN_DESCRIBE(T) typeCodeText(stdout, #T, T##GetTypeCode());
    GEN_TYPECODE_TYPES(GEN_DESCRIBE)
    return g_failures == 0 ? 0 : 1;
}
