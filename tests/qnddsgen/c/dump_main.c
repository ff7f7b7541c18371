/* The C twin of the C# codec check: fills one sample per case of types.idl
 * and prints, per case, its bytes in both byte orders, its key bytes, its key
 * hash and its sizes, one line each:
 *   case type plainLE plainBE keyLE keyBE hash size maxSize maxKeySize
 * Byte runs are hex, "-" when empty. */
#include <stdio.h>
#include <string.h>

#include "types.h"

/* The four byte runs and the key hash of every case reuse this one 64 KiB buffer, so a run has to
   be printed before the next writer is made over it. */
enum { BUF = 65536 };
static char g_buf[BUF];

/* The leading space separates the columns, so callers print none before the call. The two bytes 0A
   FF come out as " 0aff". */
static void hex(const char* p, unsigned n)
{
    unsigned i;
    if (n == 0)
        printf(" -");
    else
        printf(" ");
    /* The cast keeps a byte of 0x80 or above at two digits: where char is signed, 0xAB would
       otherwise widen to ffffffab. */
    for (i = 0; i < n; ++i)
        printf("%02x", (unsigned char)p[i]);
}

/* Copies a literal into memory from QNMalloc, the counterpart of the QNDealloc in setText. The
   extra byte holds the terminator, and the caller owns the copy. */
static DDS_Char* text(const char* s)
{
    DDS_Char* p = (DDS_Char*)QNMalloc(NULL, (unsigned)strlen(s) + 1);
    strcpy(p, s);
    return p;
}

/* Replaces a string that a sample owns. The old value is released first, so the slot must already
   be initialised: each call comes after the sample's Initialize, or after ensure_length for a
   sequence element. */
static void setText(DDS_Char** slot, const char* s)
{
    QNDealloc(NULL, *slot);
    *slot = text(s);
}

/* One case: the four byte runs, the key hash and the sizes. */
#define DUMP(name, T, sample)                                                                  \
    do {                                                                                       \
        int le;                                                                                \
        DDS_KeyHash_t kh;                                                                      \
        CDRSerializer* w;                                                                      \
        printf("%s %s", name, #T);                                                             \
        for (le = 1; le >= 0; --le) {                                                          \
            w = CDRSerializerInitialWBuf(g_buf, BUF, le);                                      \
            if (T##Serialize(sample, w) < 0)                                                   \
                printf(" FAILED");                                                             \
            hex(g_buf, BUF - CDRSerializerGetBufferSpace(w));                                  \
            CDRSerializerDestoryBuffer(w);                                                     \
        }                                                                                      \
        for (le = 1; le >= 0; --le) {                                                          \
            w = CDRSerializerInitialWBuf(g_buf, BUF, le);                                      \
            if (T##SerializeKey(sample, w) < 0)                                                \
                printf(" FAILED");                                                             \
            hex(g_buf, BUF - CDRSerializerGetBufferSpace(w));                                  \
            CDRSerializerDestoryBuffer(w);                                                     \
        }                                                                                      \
        w = CDRSerializerInitialWBuf(g_buf, BUF, 0);                                           \
        memset(&kh, 0, sizeof kh);                                                             \
        if (T##HasKey() && T##GetKeyHash(sample, w, &kh) >= 0)                                 \
            hex((const char*)kh.value, 16);                                                    \
        else                                                                                   \
            printf(" -");                                                                      \
        CDRSerializerDestoryBuffer(w);                                                         \
        printf(" %u %u %u\n", (unsigned)T##GetSerializedSampleSize(sample, 0),                 \
               (unsigned)T##GetSerializedSampleMaxSize(), (unsigned)T##GetSerializedKeyMaxSize()); \
    } while (0)

/* A type code as both languages can spell it: kinds as numbers, bounds,
 * dimensions, member names, key marks and union labels. */
static void tcType(const TypeCodeHeader* t)
{
    /* Members of a named type are not followed; its kind number is all that is printed. So Node,
       which has a member of its own type, cannot make this recurse without end. */
    TCTypeKind k = TypeCodeGetKind(t);
    int i;
    /* The kind comes first and the details follow it: a string of at most 16 gives kind<16>, a
       sequence of at most 8 gives kind<8,element>, and a 2 by 3 array gives kind[2][3]element. */
    printf("%d", (int)k);
    if (k == DDS_TK_STRING) {
        printf("<%d>", (int)TypeCodeGetMaxLength(t));
    } else if (k == DDS_TK_SEQUENCE) {
        printf("<%d,", (int)TypeCodeGetMaxLength(t));
        tcType(TypeCodeGetElementType(t));
        printf(">");
    } else if (k == DDS_TK_ARRAY) {
        /* One array type code holds all its dimensions, so they are printed in a loop and only the
           element type needs the recursion. */
        for (i = 0; i < TypeCodeGetArrayDimensionCount(t); ++i)
            printf("[%d]", (int)TypeCodeGetArrayDimension(t, (QN_UINT32)i));
        tcType(TypeCodeGetElementType(t));
    }
}

/* Prints one line per type. A struct member comes out as name:type with "!" behind a key, a union
   case has its labels there instead, such as "/2/3", and an enum literal shows its value in place
   of a type. */
static void tcDescribe(const char* name, const TypeCodeHeader* t)
{
    TCTypeKind k = TypeCodeGetKind(t);
    int i, j, n = TypeCodeGetMemberCount(t);
    printf("tc %s %d", name, (int)k);
    /* A union's member 0 is its discriminator; labels count by case. */
    for (i = k == DDS_TK_UNION ? 1 : 0; i < n; ++i) {
        TypeCodeExceptionCode ec = TC_EC_OK;
        printf(" %s:", TypeCodeGetMemberName(t, (QN_UINT32)i));
        if (k == DDS_TK_ENUM) {
            /* A literal has a value but no member type, so the loop moves on before the type
               lookup below. */
            printf("%d", (int)TypeCodeGetEnumVal(t, (QN_UINT32)i, &ec));
            continue;
        }
        tcType(TypeCodeGetMemberType(t, (QN_UINT32)i));
        if (k == DDS_TK_UNION) {
            /* Cases are counted without the discriminator, hence i - 1: member 2 of ByLong is case
               1, which has two labels. */
            for (j = 0; j < TypeCodeGetLabelCount(t, (QN_UINT32)(i - 1)); ++j)
                printf("/%d", (int)TypeCodeGetLabel(t, (QN_UINT32)(i - 1), (QN_UINT32)j, &ec));
        } else if (TypeCodeIsMemberKey(t, (QN_UINT32)i, &ec)) {
            printf("!");
        }
    }
    printf("\n");
}

static void fillStamp(Common_Stamp* s, long long sec, unsigned nsec)
{
    s->sec = sec;
    s->nsec = nsec;
}

/* Samples are zeroed first: Initialize leaves plain arrays as they are. */
int main(void)
{
    /* Each case runs through the same order: zero, Initialize, fill, DUMP, Finalize. Filling
       before Initialize would lose values to the defaults, and Finalize has to wait for the last
       DUMP because it ends the sample's hold on its strings and sequences. */
    Primitives p;
    memset(&p, 0, sizeof p);
    PrimitivesInitialize(&p);
    /* The values bring out mistakes in sign and width: 65000 does not fit a signed 16-bit integer,
       4000000000 a signed 32-bit one, nor 18000000000000000000 a signed 64-bit one. The fractions
       are exact in binary, so no rounding blurs the comparison. */
    p.o = 0xAB; p.c = 'x'; p.s = -3; p.us = 65000; p.l = -100000; p.ul = 4000000000u;
    p.ll = -5; p.ull = 18000000000000000000ull; p.f = 1.5f; p.d = -2.25; p.ld = 3.0; p.b = 1;
    /* DUMP gets the length of a run by taking the free space from BUF: with 65528 bytes left, 8
       were written. The loops count le from 1 down to 0, which gives little-endian first, and the
       key hash uses a big-endian writer. */
    DUMP("primitives", Primitives, &p);
    PrimitivesFinalize(&p);

    Texts t;
    memset(&t, 0, sizeof t);
    TextsInitialize(&t);
    /* A bounded string is written in place, into storage the sample has after Initialize. An
       unbounded one has its pointer replaced by setText. */
    strcpy(t.bounded, "bounded");
    setText(&t.unbounded, "text {0} with {braces}");
    /* The length must be set before the elements are written, because get_reference gives NULL for
       an index that is not below it. Here 3 is the length and 8 the maximum. */
    DDS_LongSeq_ensure_length(&t.boundedSeq, 3, 8);
    *DDS_LongSeq_get_reference(&t.boundedSeq, 0) = -1;
    *DDS_LongSeq_get_reference(&t.boundedSeq, 1) = 0;
    *DDS_LongSeq_get_reference(&t.boundedSeq, 2) = 77;
    /* Negative zero compares equal to 0.0 but has its sign bit set, so only the bytes show whether
       the sign survived. */
    DDS_DoubleSeq_ensure_length(&t.unboundedSeq, 2, 255);
    *DDS_DoubleSeq_get_reference(&t.unboundedSeq, 0) = -0.0;
    *DDS_DoubleSeq_get_reference(&t.unboundedSeq, 1) = 0.5;
    DDS_StringSeq_ensure_length(&t.names, 2, 255);
    {
        /* The set function takes the address of an element, and an element here is itself a
           pointer. That is why each literal needs a variable. */
        const DDS_Char* a = "abc";
        const DDS_Char* b = "";
        DDS_StringSeq_set(&t.names, 0, (void*)&a);
        DDS_StringSeq_set(&t.names, 1, (void*)&b);
    }
    Common_StampSeq_ensure_length(&t.stamps, 2, 3);
    fillStamp(Common_StampSeq_get_reference(&t.stamps, 0), 0, 0);
    fillStamp(Common_StampSeq_get_reference(&t.stamps, 1), 9, 10);
    Common_UnitSeq_ensure_length(&t.units, 2, 255);
    *Common_UnitSeq_get_reference(&t.units, 0) = KILOGRAM;
    *Common_UnitSeq_get_reference(&t.units, 1) = SECOND;
    DUMP("texts", Texts, &t);
    TextsFinalize(&t);

    Arrays a;
    memset(&a, 0, sizeof a);
    ArraysInitialize(&a);
    /* Two cells off the diagonal reveal the order of the walk. Row by row, grid[0][1] is element 1
       of the 2 by 3 grid; column by column, its 5 would land at element 2. */
    a.grid[0][1] = 5;
    a.grid[1][2] = 12;
    fillStamp(&a.stamps[1], -7, 3);
    setText(&a.labels[0], "l0");
    /* An empty string between two others shows that it still takes its place in the array. */
    setText(&a.labels[1], "");
    setText(&a.labels[2], "lbl");
    a.units[3] = SECOND;
    /* seqs[0] stays as Initialize made it, so sequences of different lengths follow each other. */
    DDS_ShortSeq_ensure_length(&a.seqs[1], 2, 2);
    *DDS_ShortSeq_get_reference(&a.seqs[1], 0) = 0;
    *DDS_ShortSeq_get_reference(&a.seqs[1], 1) = -9;
    DUMP("arrays", Arrays, &a);
    ArraysFinalize(&a);

    ColoredShape cs;
    memset(&cs, 0, sizeof cs);
    ColoredShapeInitialize(&cs);
    strcpy(cs.color, "RED");
    cs.x = 1; cs.y = 2; cs.shapesize = 30; cs.unit = KILOGRAM;
    /* The cast relies on ColoredShape beginning with the members of Shape in the same layout. The
       same values are then dumped once as the base and once as the derived type. */
    DUMP("shape", Shape, (Shape*)&cs);
    DUMP("coloredshape", ColoredShape, &cs);
    ColoredShapeFinalize(&cs);

    Flags f;
    memset(&f, 0, sizeof f);
    FlagsInitialize(&f);
    f.a = 17; f.b = 5; f.c = 1; f.plain = -1; f.d = 1;
    DUMP("flags", Flags, &f);
    FlagsFinalize(&f);

    Node head, tail;
    memset(&head, 0, sizeof head);
    NodeInitialize(&head);
    memset(&tail, 0, sizeof tail);
    NodeInitialize(&tail);
    head.value = 1;
    tail.value = 2;
    /* tail is dumped while its next is still as Initialize left it; afterwards it becomes the
       second link of the chain. */
    DUMP("nodealone", Node, &tail);
    head.next = &tail;
    DUMP("nodechain", Node, &head);
    /* tail is a local with a NodeFinalize of its own, so the link is cut before head is finalised. */
    head.next = NULL;
    NodeFinalize(&head);
    NodeFinalize(&tail);

    ByLong bl;
    memset(&bl, 0, sizeof bl);
    ByLongInitialize(&bl);
    /* The discriminator and the member it selects are set together: 1 goes with a, 3 with s. */
    bl._d = 1;
    bl._u.a = -42;
    DUMP("bylong1", ByLong, &bl);
    bl._d = 3;
    /* setText releases what the slot holds, so s needs storage apart from a. If they overlapped,
       the -42 written above would be released as a pointer. */
    setText(&bl._u.s, "three");
    DUMP("bylong3", ByLong, &bl);
    /* 9 falls to the default case, stamp. The seconds value needs more than 32 bits, so the upper
       half of the number is tested too. */
    bl._d = 9;
    fillStamp(&bl._u.stamp, 123456789012ll, 7);
    DUMP("bylongdefault", ByLong, &bl);
    ByLongFinalize(&bl);

    ByEnum be;
    memset(&be, 0, sizeof be);
    ByEnumInitialize(&be);
    be._d = IDLE;
    be._u.meters = 2.5;
    DUMP("byenumidle", ByEnum, &be);
    be._d = RUN;
    DDS_LongSeq_ensure_length(&be._u.ticks, 3, 4);
    *DDS_LongSeq_get_reference(&be._u.ticks, 0) = 10;
    *DDS_LongSeq_get_reference(&be._u.ticks, 1) = 20;
    *DDS_LongSeq_get_reference(&be._u.ticks, 2) = 30;
    DUMP("byenumrun", ByEnum, &be);
    ByEnumFinalize(&be);

    /* A discriminator that selects no case, as the C initializer leaves it: written alone. */
    Pick pk;
    memset(&pk, 0, sizeof pk);
    PickInitialize(&pk);
    /* Nothing sets _d here, so the dumped value is the one PickInitialize chose; lifecycle_main.c
       expects -0x1234. */
    DUMP("picknocase", Pick, &pk);
    PickFinalize(&pk);

    Outer_Keyed k;
    memset(&k, 0, sizeof k);
    Outer_KeyedInitialize(&k);
    k.id = 77;
    k.holder.count = 3;
    setText(&k.holder.name, "holder");
    Longs_ensure_length(&k.holder.longs, 2, 6);
    *Longs_get_reference(&k.holder.longs, 0) = 0;
    *Longs_get_reference(&k.holder.longs, 1) = 6;
    Words_ensure_length(&k.holder.words, 1, 255);
    /* Once ensure_length has run, the element is a slot of the sequence, so its string can be
       swapped in place without a call to set. */
    setText(Words_get_reference(&k.holder.words, 0), "word");
    fillStamp(&k.holder.stamp, 1, 2);
    fillStamp(&k.holder.pair[1], 3, 4);
    k.holder.unit = KILOGRAM;
    k.holder.choice._d = 1;
    k.holder.choice._u.a = 5;
    CountSeq_ensure_length(&k.holder.counts, 2, 3);
    *CountSeq_get_reference(&k.holder.counts, 0) = 8;
    *CountSeq_get_reference(&k.holder.counts, 1) = 0;
    Stamp2Seq_ensure_length(&k.holder.stamps, 1, 255);
    fillStamp(Stamp2Seq_get_reference(&k.holder.stamps, 0), 5, 6);
    DUMP("keyed", Outer_Keyed, &k);
    Outer_KeyedFinalize(&k);

    Exact e;
    memset(&e, 0, sizeof e);
    ExactInitialize(&e);
    e.b = 7; e.f1 = 5; e.f2 = 9;
    strcpy(e.s, "exact");
    DDS_ShortSeq_ensure_length(&e.q, 2, 4);
    *DDS_ShortSeq_get_reference(&e.q, 0) = 1;
    *DDS_ShortSeq_get_reference(&e.q, 1) = 2;
    e.arr[0] = 3; e.arr[1] = 4;
    e.c = COLOR_BLUE;
    e.p._d = 2;
    e.p._u.o = 0xEE;
    DUMP("exact", Exact, &e);
    ExactFinalize(&e);

    MutableExact me;
    memset(&me, 0, sizeof me);
    MutableExactInitialize(&me);
    /* All bytes differ, so the byte order can be read off the dump: a is 04 03 02 01 in
       little-endian and 01 02 03 04 in big-endian. */
    me.a = 0x01020304; me.b = 0x0506;
    DUMP("mutableexact", MutableExact, &me);
    MutableExactFinalize(&me);

    KeyStr ks;
    memset(&ks, 0, sizeof ks);
    KeyStrInitialize(&ks);
    /* These 38 characters exceed the 16 bytes of a key hash, so the hash cannot be a plain copy of
       the key bytes. */
    setText(&ks.name, "a key string longer than sixteen bytes");
    ks.v = 1; ks.w = 2;
    DUMP("keystr", KeyStr, &ks);
    KeyStrFinalize(&ks);

    Frame fr;
    memset(&fr, 0, sizeof fr);
    FrameInitialize(&fr);
    fr.id = 4; fr.t = 0.25;
    DDS_OctetSeq_ensure_length(&fr.data, 5, 255);
    {
        /* The bytes run from 0x51 to 0x55, so a lost or swapped one is easy to spot. */
        int i;
        for (i = 0; i < 5; ++i)
            *DDS_OctetSeq_get_reference(&fr.data, i) = (DDS_Octet)(0x51 + i);
    }
    DUMP("frame", Frame, &fr);
    FrameFinalize(&fr);

    Small sm;
    memset(&sm, 0, sizeof sm);
    SmallInitialize(&sm);
    sm.a = 1;
    setText(&sm.s, "s");
    /* 300 is 0x012C, so the two bytes of the short differ and neither is zero. */
    DDS_ShortSeq_ensure_length(&sm.q, 1, 255);
    *DDS_ShortSeq_get_reference(&sm.q, 0) = 300;
    sm.c = COLOR_GREEN;
    DUMP("small", Small, &sm);
    SmallFinalize(&sm);

    Nest n;
    memset(&n, 0, sizeof n);
    NestInitialize(&n);
    /* The outer length comes first, since without it there is no row to refer to. Row 0 is then
       left empty and row 1 filled to its maximum of 3. */
    TripleSeq_ensure_length(&n.rows, 2, 2);
    Triple_ensure_length(TripleSeq_get_reference(&n.rows, 0), 0, 3);
    Triple_ensure_length(TripleSeq_get_reference(&n.rows, 1), 3, 3);
    *Triple_get_reference(TripleSeq_get_reference(&n.rows, 1), 0) = 7;
    *Triple_get_reference(TripleSeq_get_reference(&n.rows, 1), 1) = 8;
    *Triple_get_reference(TripleSeq_get_reference(&n.rows, 1), 2) = 9;
    Triple_ensure_length(&n.last, 1, 3);
    *Triple_get_reference(&n.last, 0) = -1;
    DUMP("nest", Nest, &n);
    NestFinalize(&n);

    Grid g;
    memset(&g, 0, sizeof g);
    GridInitialize(&g);
    fillStamp(&g.pairs[2][1], 8, 9);
    {
        int i, j;
        /* Writes "tg" at [0][0] and [1][1] and an empty string at the other two places. */
        for (i = 0; i < 2; ++i)
            for (j = 0; j < 2; ++j)
                setText(&g.tags[i][j], i == j ? "tg" : "");
    }
    g.plain[1][0] = 6;
    DUMP("grid", Grid, &g);
    GridFinalize(&g);

    /* A type with several cases is described once, under the name of its first: ByLong appears as
       bylong1. The "tc" prefix tells these lines from the sample lines. */
    tcDescribe("primitives", PrimitivesGetTypeCode());
    tcDescribe("texts", TextsGetTypeCode());
    tcDescribe("arrays", ArraysGetTypeCode());
    tcDescribe("shape", ShapeGetTypeCode());
    /* Just the member that ColoredShape adds is listed, as the member count leaves out those of
       its base. */
    tcDescribe("coloredshape", ColoredShapeGetTypeCode());
    tcDescribe("flags", FlagsGetTypeCode());
    tcDescribe("nodealone", NodeGetTypeCode());
    tcDescribe("bylong1", ByLongGetTypeCode());
    tcDescribe("byenumidle", ByEnumGetTypeCode());
    tcDescribe("keyed", Outer_KeyedGetTypeCode());
    tcDescribe("exact", ExactGetTypeCode());
    tcDescribe("mutableexact", MutableExactGetTypeCode());
    tcDescribe("keystr", KeyStrGetTypeCode());
    tcDescribe("frame", FrameGetTypeCode());
    tcDescribe("small", SmallGetTypeCode());
    tcDescribe("nest", NestGetTypeCode());
    tcDescribe("grid", GridGetTypeCode());
    return 0;
}
