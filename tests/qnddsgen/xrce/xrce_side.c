/* Fills, writes and rereads the XRCE-C samples of the IDL test set,
 * ShapeType and the hostile-input type, all over caller storage. */
#include <string.h>

#include "ShapeType.h"
#include "XrceSide.h"
#include "hostile.h"
#include "types.h"

/* Bytes per string buffer with its terminator, number of string buffers, and number of string
   slots. The holder takes the most of any sample: 10 buffers and 8 slots. */
enum { STR = 300, NSTR = 64, NPTR = 64 };
static char g_str[NSTR][STR];
static int g_nstr;
static char* g_ptr[NPTR];
static int g_nptr;

/* Hands out the next buffer of the pool, or NULL once all are taken. Buffers come back only when
   `storage` resets the counter, and they keep their old text. */
static char* str(void) { return g_nstr < NSTR ? g_str[g_nstr++] : NULL; }
/* `n` string slots of a string sequence, each pointing to a buffer. */
static char** strSlots(int n)
{
    /* The slots of one sequence must be contiguous, since it indexes them as an array. There is no
       bounds test here, so the requests of one sample must add up to at most NPTR. */
    char** slots = &g_ptr[g_nptr];
    for (int i = 0; i < n; ++i)
        slots[i] = str();
    g_nptr += n;
    return slots;
}

/* One sample lives here at a time, and its number decides which member is in use. The address of
   the union is also that of each member, so the codec calls can take `&g_sample` for any type. */
static union {
    Primitives primitives;
    Texts texts;
    Arrays arrays;
    Flags flags;
    Node node;
    ByLong byLong;
    Outer_Inner_Holder holder;
    Outer_Keyed keyed;
    Exact exact;
    KeyStr keyStr;
    Frame frame;
    Small small;
    Nest nest;
    Grid grid;
    Common_Stamp stamp;
    ShapeType shape;
    Hostile hostile;
    Narrow narrow;
    Pick pick;
} g_sample;

/* Element storage shared by all samples. Sequences of the same sample need separate rows or
   arrays, or filling one would change the other. */
static int32_t g_i32[4][16];
static int16_t g_i16[4][16];
static double g_f64[16];
static uint8_t g_u8[64];
static Common_Stamp g_stamps[8];
static Common_Unit g_units[8];
static Node g_nodes[4];
static Triple g_triples[2];
static Point g_points[3];
static Level g_levels[4];

static void holderStorage(Outer_Inner_Holder* h)
{
    h->name = str();
    Longs_Init(&h->longs, g_i32[0], 6);
    Words_Init(&h->words, strSlots(4), 4);
    /* The string branch gets its buffer here because a reader learns the discriminator only from
       the input, too late to supply storage. */
    h->choice._u.s = str();
    CountSeq_Init(&h->counts, g_i32[1], 3);
    NameSeq_Init(&h->names, strSlots(4), 4);
    Stamp2Seq_Init(&h->stamps, g_stamps, 8);
}

/* Caller storage of sample k: every string, sequence and shared member. */
static void storage(int k)
{
    /* Clearing the sample and both counters first drops every pointer of the previous sample, so
       its buffers can be handed out again. Samples 0, 3, 16 and 21 need nothing more and take the
       default case. */
    memset(&g_sample, 0, sizeof g_sample);
    g_nstr = 0;
    g_nptr = 0;
    switch (k) {
    case 1: {
        Texts* t = &g_sample.texts;
        t->bounded = str();
        t->unbounded = str();
        DDS_XRCE_Int32Seq_Init(&t->boundedSeq, g_i32[0], 8);
        DDS_XRCE_Float64Seq_Init(&t->unboundedSeq, g_f64, 16);
        DDS_XRCE_StringSeq_Init(&t->names, strSlots(6), 6);
        Common_StampSeq_Init(&t->stamps, g_stamps, 3);
        Common_UnitSeq_Init(&t->units, g_units, 8);
        break;
    }
    case 2:
        for (int i = 0; i < 3; ++i)
            g_sample.arrays.labels[i] = str();
        for (int i = 0; i < 2; ++i)
            DDS_XRCE_Int16Seq_Init(&g_sample.arrays.seqs[i], g_i16[i], 2);
        break;
    case 4:
        memset(g_nodes, 0, sizeof g_nodes);
        /* The sample and the four spare nodes form a chain of five. The loop links g_nodes[0] to
           g_nodes[3], and the memset leaves the last `next` NULL, which ends it. */
        g_sample.node.next = &g_nodes[0];
        for (int i = 0; i < 3; ++i)
            g_nodes[i].next = &g_nodes[i + 1];
        break;
    case 5:
    case 6:
    /* Samples 5 and 7 use other branches but get the buffer as well, since the discriminator is
       not set yet. */
    case 7: g_sample.byLong._u.s = str(); break;
    case 8: holderStorage(&g_sample.holder); break;
    case 9: holderStorage(&g_sample.keyed.holder); break;
    case 10:
        g_sample.exact.s = str();
        DDS_XRCE_Int16Seq_Init(&g_sample.exact.q, g_i16[0], 4);
        break;
    case 11: g_sample.keyStr.name = str(); break;
    case 12: DDS_XRCE_OctetSeq_Init(&g_sample.frame.data, g_u8, 64); break;
    case 13:
        g_sample.small.s = str();
        DDS_XRCE_Int16Seq_Init(&g_sample.small.q, g_i16[0], 16);
        break;
    case 14:
        /* A sequence of sequences needs two levels of Init: the outer one over g_triples, then
           each Triple over its own row of g_i32. Rows 0 and 1 serve `rows`, row 2 serves `last`. */
        TripleSeq_Init(&g_sample.nest.rows, g_triples, 2);
        for (int i = 0; i < 2; ++i)
            Triple_Init(&g_triples[i], g_i32[i], 3);
        Triple_Init(&g_sample.nest.last, g_i32[2], 3);
        break;
    case 15:
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                g_sample.grid.tags[i][j] = str();
        break;
    case 17: g_sample.shape.color = str(); break;
    case 18:
    case 19: {
        Hostile* h = &g_sample.hostile;
        h->name = str();
        h->note = str();
        DDS_XRCE_StringSeq_Init(&h->words, strSlots(3), 3);
        PointSeq_Init(&h->points, g_points, 2);
        h->choice._u.word = str();
        /* The third point is kept for `where`; the sequence above has a maximum of 2 and so never
           reaches it. */
        h->where = &g_points[2];
        DDS_XRCE_Float64Seq_Init(&h->values, g_f64, 16);
        break;
    }
    case 20: LevelSeq_Init(&g_sample.narrow.history, g_levels, 4); break;
    default: break;
    }
}

static void stamp(Common_Stamp* s, int64_t sec, uint32_t nsec)
{
    s->sec = sec;
    s->nsec = nsec;
}

/* Needs `holderStorage` first, as the strings are copied into buffers it supplied. The SetLength
   results are not looked at, so the lengths here must stay within its maxima; `counts` uses all 3
   of its elements. */
static void fillHolder(Outer_Inner_Holder* h)
{
    h->count = -7;
    strcpy(h->name, "twelve chars");
    /* The length goes before the elements: GetAt answers NULL for an index past it, and the result
       is dereferenced at once. */
    Longs_SetLength(&h->longs, 3);
    /* The values are -1, 999 and 1999. The first is an unsigned 0 - 1 that the cast turns into -1. */
    for (uint32_t i = 0; i < 3; ++i)
        *Longs_GetAt(&h->longs, i) = (int32_t)(i * 1000 - 1);
    Words_SetLength(&h->words, 2);
    strcpy(*Words_GetAt(&h->words, 0), "alpha");
    strcpy(*Words_GetAt(&h->words, 1), "");
    stamp(&h->stamp, 1, 2);
    stamp(&h->pair[0], 3, 4);
    stamp(&h->pair[1], -5, 6);
    h->unit = KILOGRAM;
    h->choice._d = 3;
    strcpy(h->choice._u.s, "ten chars!");
    CountSeq_SetLength(&h->counts, 3);
    for (uint32_t i = 0; i < 3; ++i)
        *CountSeq_GetAt(&h->counts, i) = (int32_t)(7 - i);
    NameSeq_SetLength(&h->names, 1);
    strcpy(*NameSeq_GetAt(&h->names, 0), "n");
    Stamp2Seq_SetLength(&h->stamps, 2);
    stamp(Stamp2Seq_GetAt(&h->stamps, 0), 7, 8);
    stamp(Stamp2Seq_GetAt(&h->stamps, 1), 9, 10);
}

static void fill(int k)
{
    /* Storage comes first because the cases copy text through its pointers and because it clears
       what they leave unset. */
    storage(k);
    switch (k) {
    case 0: {
        Primitives* p = &g_sample.primitives;
        XRCE_SIDE_FILL_PRIMITIVES(p);
        break;
    }
    case 1: {
        Texts* t = &g_sample.texts;
        strcpy(t->bounded, "sixteen chars ok");
        strcpy(t->unbounded, "an unbounded text");
        DDS_XRCE_Int32Seq_SetLength(&t->boundedSeq, 3);
        /* The cast comes before the product, which keeps it signed: -11, -22, -33. */
        for (uint32_t i = 0; i < 3; ++i)
            t->boundedSeq.buf[i] = (int32_t)(i + 1) * -11;
        /* A double after a length word at offset 4 mod 8: padding of 4. */
        DDS_XRCE_Float64Seq_SetLength(&t->unboundedSeq, 2);
        t->unboundedSeq.buf[0] = 0.5;
        t->unboundedSeq.buf[1] = -1e300;
        /* Lengths of 4, 0 and 1 vary the padding. CDR counts the terminator, so "abcd" is a length
           word and 5 bytes, and 3 bytes of padding precede the next length word. */
        DDS_XRCE_StringSeq_SetLength(&t->names, 3);
        strcpy(t->names.buf[0], "abcd");
        strcpy(t->names.buf[1], "");
        strcpy(t->names.buf[2], "x");
        Common_StampSeq_SetLength(&t->stamps, 2);
        stamp(&t->stamps.buf[0], 11, 12);
        stamp(&t->stamps.buf[1], 13, 14);
        Common_UnitSeq_SetLength(&t->units, 3);
        t->units.buf[0] = METER;
        t->units.buf[1] = SECOND;
        t->units.buf[2] = KILOGRAM;
        break;
    }
    case 2: {
        Arrays* a = &g_sample.arrays;
        /* Row and column show in each value (0, 1, 2, 10, 11, 12), so swapped indexes would give
           different bytes. */
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 3; ++j)
                a->grid[i][j] = i * 10 + j;
        stamp(&a->stamps[0], 100, 1);
        stamp(&a->stamps[1], 200, 2);
        strcpy(a->labels[0], "five5");
        strcpy(a->labels[1], "a");
        strcpy(a->labels[2], "");
        for (int i = 0; i < 4; ++i)
            a->units[i] = i % 2 ? SECOND : KILOGRAM;
        DDS_XRCE_Int16Seq_SetLength(&a->seqs[0], 2);
        a->seqs[0].buf[0] = 1;
        a->seqs[0].buf[1] = -1;
        /* An empty sequence right after a full one. */
        DDS_XRCE_Int16Seq_SetLength(&a->seqs[1], 0);
        break;
    }
    case 3: {
        Flags* f = &g_sample.flags;
        f->a = 21;
        f->b = 5;
        f->c = 1;
        f->plain = 0x01020304;
        f->d = 1;
        break;
    }
    case 4:
        g_sample.node.value = 1;
        g_nodes[0].value = 2;
        /* Cuts the chain that `storage` linked, so the written sample has two nodes, 1 and 2. A
           reread calls `storage` again and has the spare nodes back. */
        g_nodes[0].next = NULL;
        break;
    /* Samples 5, 6 and 7 are the same type with a different branch each: 1 goes with `a`, 2 with
       the string, -40 with the stamp. */
    case 5:
        g_sample.byLong._d = 1;
        g_sample.byLong._u.a = -99;
        break;
    case 6:
        g_sample.byLong._d = 2;
        strcpy(g_sample.byLong._u.s, "ten chars!");
        break;
    case 7:
        g_sample.byLong._d = -40;
        stamp(&g_sample.byLong._u.stamp, 77, 88);
        break;
    case 8: fillHolder(&g_sample.holder); break;
    case 9:
        g_sample.keyed.id = 42;
        fillHolder(&g_sample.keyed.holder);
        break;
    case 10: {
        Exact* e = &g_sample.exact;
        e->b = 42;
        e->f1 = 5;
        e->f2 = 9;
        strcpy(e->s, "hi");
        DDS_XRCE_Int16Seq_SetLength(&e->q, 2);
        e->q.buf[0] = 7;
        e->q.buf[1] = -8;
        e->arr[0] = 1;
        e->arr[1] = 2;
        e->c = COLOR_BLUE;
        e->p._d = 2;
        e->p._u.o = 0x5A;
        break;
    }
    case 11:
        strcpy(g_sample.keyStr.name, "key");
        g_sample.keyStr.v = 1;
        g_sample.keyStr.w = 2;
        break;
    case 12:
        g_sample.frame.id = 3;
        g_sample.frame.t = 0.25;
        DDS_XRCE_OctetSeq_SetLength(&g_sample.frame.data, 5);
        /* Copies the five bytes without the terminator of the literal; the length set above is
           what bounds the data. */
        memcpy(g_sample.frame.data.buf, "\x01\x02\x03\x04\x05", 5);
        break;
    case 13:
        g_sample.small.a = 9;
        strcpy(g_sample.small.s, "small");
        DDS_XRCE_Int16Seq_SetLength(&g_sample.small.q, 1);
        g_sample.small.q.buf[0] = 300;
        g_sample.small.c = COLOR_GREEN;
        break;
    case 14:
        TripleSeq_SetLength(&g_sample.nest.rows, 2);
        Triple_SetLength(&g_triples[0], 3);
        Triple_SetLength(&g_triples[1], 1);
        /* Writing to g_i32 fills the sequences, whose buffers point there. The result is rows {1,
           2, 3} and {-1}, then `last` {8, 9}. */
        for (uint32_t i = 0; i < 3; ++i)
            g_i32[0][i] = (int32_t)i + 1;
        g_i32[1][0] = -1;
        Triple_SetLength(&g_sample.nest.last, 2);
        g_i32[2][0] = 8;
        g_i32[2][1] = 9;
        break;
    case 15: {
        Grid* g = &g_sample.grid;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 2; ++j)
                stamp(&g->pairs[i][j], i, (uint32_t)j);
        strcpy(g->tags[0][0], "tag1");
        strcpy(g->tags[0][1], "t");
        strcpy(g->tags[1][0], "");
        strcpy(g->tags[1][1], "four");
        /* Walks the 2 by 2 array in memory order: i of 3 sets plain[1][1] to -3. */
        for (int i = 0; i < 4; ++i)
            g->plain[i / 2][i % 2] = -i;
        break;
    }
    /* Both fields have all bits set, so their bytes are the same in either byte order. */
    case 16: stamp(&g_sample.stamp, -1, 0xFFFFFFFFu); break;
    case 17:
        strcpy(g_sample.shape.color, "BLUE");
        g_sample.shape.x = 10;
        g_sample.shape.y = -20;
        g_sample.shape.shapesize = 30;
        break;
    case 18:
    case 19: {
        Hostile* h = &g_sample.hostile;
        strcpy(h->name, "eight ch");
        strcpy(h->note, "a note");
        DDS_XRCE_StringSeq_SetLength(&h->words, 2);
        strcpy(h->words.buf[0], "five!");
        strcpy(h->words.buf[1], "w");
        PointSeq_SetLength(&h->points, 1);
        h->points.buf[0].x = 1;
        h->points.buf[0].y = 2;
        /* Sample 18 takes the string branch and keeps `where`; sample 19 takes the point branch
           and clears the pointer `storage` had set, so the shared member is written as absent. */
        if (k == 18) {
            h->choice._d = 2;
            strcpy(h->choice._u.word, "six ch");
            h->where->x = 5;
            h->where->y = 6;
        } else {
            h->choice._d = 9;
            h->choice._u.p.x = -3;
            h->choice._u.p.y = -4;
            h->where = NULL;
        }
        DDS_XRCE_Float64Seq_SetLength(&h->values, 1);
        h->values.buf[0] = 2.5;
        h->tail = 0x7FFF;
        break;
    }
    case 20: {
        Narrow* n = &g_sample.narrow;
        n->level = HIGH;
        n->wide = BROAD;
        LevelSeq_SetLength(&n->history, 3);
        n->history.buf[0] = HIGH;
        n->history.buf[2] = HIGH;
        n->flag = 1;
        n->count = -77;
        break;
    }
    case 21:
        /* A discriminator that selects no case: written and read alone. */
        g_sample.pick._d = 7;
        break;
    default: break;
    }
}

/* The calls of one type behind untyped pointers, so that one loop of code can serve all samples.
   `name` is the type's own identifier as text. */
typedef struct Codec
{
    const char* name;
    uint32_t (*len)(const void*);
    bool (*write)(DDS_XRCE_CdrBuffer*, const void*);
    bool (*read)(DDS_XRCE_CdrBuffer*, void*);
} Codec;

/* Wrappers with the exact signatures of Codec: calling a typed function through a pointer of
   another function type is undefined in C. T is pasted into names, so it must be a single
   identifier. */
#define CODEC(T)                                                                              \
    static uint32_t T##Len(const void* s) { return T##GetLen((const T*)s); }                   \
    static bool T##Write(DDS_XRCE_CdrBuffer* c, const void* s) { return T##Serialize(c, (const T*)s); } \
    static bool T##Read(DDS_XRCE_CdrBuffer* c, void* s) { return T##Deserialize(c, (T*)s); }
CODEC(Primitives)
CODEC(Texts)
CODEC(Arrays)
CODEC(Flags)
CODEC(Node)
CODEC(ByLong)
CODEC(Outer_Inner_Holder)
CODEC(Outer_Keyed)
CODEC(Exact)
CODEC(KeyStr)
CODEC(Frame)
CODEC(Small)
CODEC(Nest)
CODEC(Grid)
CODEC(Common_Stamp)
CODEC(ShapeType)
CODEC(Hostile)
CODEC(Narrow)
CODEC(Pick)
#define ENTRY(T) {#T, T##Len, T##Write, T##Read}

static const Codec kCodecs[] = {
    ENTRY(Primitives), ENTRY(Texts), ENTRY(Arrays), ENTRY(Flags),        ENTRY(Node),
    ENTRY(ByLong),     ENTRY(ByLong), ENTRY(ByLong), ENTRY(Outer_Inner_Holder), ENTRY(Outer_Keyed),
    ENTRY(Exact),      ENTRY(KeyStr), ENTRY(Frame),  ENTRY(Small),        ENTRY(Nest),
    ENTRY(Grid),       ENTRY(Common_Stamp), ENTRY(ShapeType), ENTRY(Hostile), ENTRY(Hostile), ENTRY(Narrow),
    ENTRY(Pick),
};

/* The table has 22 entries, and an entry's index is the sample number used in `storage` and
   `fill`, so all three must change together. Callers keep k from 0 to this count less one; it is
   not tested. */
int xrceSideCount(void) { return (int)(sizeof kCodecs / sizeof kCodecs[0]); }
const char* xrceSideType(int k) { return kCodecs[k].name; }

static unsigned char g_exact[65536];

/* Fills sample k and writes it up to three times: into `out`, into a buffer of exactly its
   computed length, and into one a byte shorter that must be refused. Returns the byte count, or 0
   when any step fails. */
unsigned xrceSideWrite(int k, int littleEndian, unsigned char* out, unsigned capacity)
{
    DDS_XRCE_CdrBuffer cdr;
    fill(k);
    const Codec* c = &kCodecs[k];
    DDS_XRCE_CdrBufferInit(&cdr, out, capacity, littleEndian != 0);
    if (!c->write(&cdr, &g_sample))
        return 0;
    const uint32_t n = DDS_XRCE_CdrBufferUsed(&cdr);
    /* The size test comes before g_exact is used with n as its capacity. */
    if (c->len(&g_sample) != n || n > sizeof g_exact)
        return 0;
    /* Exactly GetLen bytes suffice; one less does not. */
    DDS_XRCE_CdrBufferInit(&cdr, g_exact, n, littleEndian != 0);
    if (!c->write(&cdr, &g_sample) || memcmp(g_exact, out, n) != 0)
        return 0;
    /* For n of 0 the capacity wraps to 0xFFFFFFFF, but the test of n below then skips the write. */
    DDS_XRCE_CdrBufferInit(&cdr, g_exact, n - 1, littleEndian != 0);
    if (n > 0 && c->write(&cdr, &g_sample))
        return 0;
    return n;
}

/* Reads `in` into fresh storage, not a filled sample, and writes the result to `out`. Returns the
   bytes written or 0 on failure; comparing them with the input is left to the caller. */
unsigned xrceSideRewrite(int k, int littleEndian, const unsigned char* in, unsigned n, unsigned char* out,
                         unsigned capacity)
{
    DDS_XRCE_CdrBuffer cdr;
    const Codec* c = &kCodecs[k];
    storage(k);
    /* The cast drops const only to fit the shared Init; the read calls copy out of the buffer and
       do not write to it. */
    DDS_XRCE_CdrBufferInit(&cdr, (void*)in, n, littleEndian != 0);
    /* A read that leaves bytes over counts as a failure, so a reader that stops early is noticed. */
    if (!c->read(&cdr, &g_sample) || DDS_XRCE_CdrBufferUsed(&cdr) != n)
        return 0;
    DDS_XRCE_CdrBufferInit(&cdr, out, capacity, littleEndian != 0);
    if (!c->write(&cdr, &g_sample))
        return 0;
    return DDS_XRCE_CdrBufferUsed(&cdr);
}
