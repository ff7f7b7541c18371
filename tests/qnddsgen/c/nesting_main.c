/* Samples that hold samples through @shared members, in the generated C of
 * types.idl: the byte files of the nesting folder and a 2 MiB chain made
 * here. The reader takes any non-zero presence word and at most 64 levels,
 * and refuses deeper input with -1; the writer, the size, the copy and the
 * print of a cyclic graph stop at the same depth. */
#include "Check.h"
#include "NestingFixture.h"
#include "types.h"

#define LIMIT NESTING_LIMIT
#define DEEP_BYTES NESTING_DEEP_BYTES

static DDS_Long readNode(Node* s, const unsigned char* bytes, unsigned n)
{
    CDRDeserializer* r = CDRDeserializerInitialWBuf((QN_INT8*)bytes, n, 1);
    DDS_Long rc = NodeDeserialize(s, r, NULL);
    CDRDeserializerDestoryBuffer(r);
    return rc;
}

static unsigned chainLength(const Node* s)
{
    unsigned n = 0;
    for (; s != NULL; s = s->next)
        ++n;
    return n;
}

/* The bytes the writer puts for `s`; -1 when it refuses. */
static long written(const Node* s, unsigned char* out, unsigned room)
{
    CDRSerializer* w = CDRSerializerInitialWBuf((QN_INT8*)out, room, 1);
    long n = NodeSerialize(s, w) == 0 ? (long)(room - CDRSerializerGetBufferSpace(w)) : -1;
    CDRSerializerDestoryBuffer(w);
    return n;
}

static void presenceWords(void)
{
    /* Words other than 1 are taken as present; the writer puts 1 again. */
    uint32_t n;
    unsigned char* bytes = nestingFile("node_presence_words.bin", &n);
    unsigned char out[64];
    Node s;
    NodeInitialize(&s);
    CHECK(readNode(&s, bytes, n) == 0);
    CHECK(chainLength(&s) == 3 && s.value == 1 && s.next->value == 2 && s.next->next->value == 3);
    CHECK(written(&s, out, sizeof out) == (long)sizeof kNestingNormalWords &&
          memcmp(out, kNestingNormalWords, sizeof kNestingNormalWords) == 0);
    NodeFinalize(&s);
    free(bytes);
}

static void readDepths(void)
{
    struct
    {
        const char* file;
        DDS_Long rc;
        unsigned length;
    } cases[] = {{"node_64_levels.bin", 0, LIMIT + 1}, {"node_65_levels.bin", -1, 0}, {NULL, -1, 0}};
    unsigned i;
    for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        uint32_t n = DEEP_BYTES;
        unsigned char* bytes = cases[i].file ? nestingFile(cases[i].file, &n) : nestingChain(DEEP_BYTES);
        Node s;
        DDS_Long rc;
        NodeInitialize(&s);
        rc = readNode(&s, bytes, n);
        printf("\n%s: %d\n", cases[i].file ? cases[i].file : "2 MiB chain", (int)rc);
        CHECK(rc == cases[i].rc);
        if (rc == 0) {
            unsigned char* out = (unsigned char*)malloc(n);
            CHECK(chainLength(&s) == cases[i].length);
            CHECK(written(&s, out, n) == (long)n && memcmp(out, bytes, n) == 0);
            free(out);
        }
        /* A refused sample holds what was read, no deeper than the limit. */
        CHECK(chainLength(&s) <= LIMIT + 1);
        NodeFinalize(&s);
        free(bytes);
    }
}

static void cyclicGraph(void)
{
    Node n, copy, chain[LIMIT + 2];
    unsigned char out[4096];
    unsigned i;
    NodeInitialize(&n);
    n.value = 5;
    n.next = &n;
    CHECK(written(&n, out, sizeof out) == -1);
    CHECK(NodeGetSerializedSampleSize(&n, 0) == 8 * (LIMIT + 1));
    NodeInitialize(&copy);
    CHECK(!NodeCopy(&copy, &n));
    CHECK(chainLength(&copy) <= LIMIT + 1);
    NodeFinalize(&copy);
    NodePrintData(&n);

    /* The writer takes 64 levels and refuses 65. */
    for (i = 0; i < LIMIT + 2; ++i) {
        NodeInitialize(&chain[i]);
        chain[i].value = (DDS_Long)i;
        chain[i].next = i + 1 < LIMIT + 2 ? &chain[i + 1] : NULL;
    }
    CHECK(written(&chain[1], out, sizeof out) == 8 * (LIMIT + 1));
    CHECK(written(&chain[0], out, sizeof out) == -1);
}

int main(void)
{
    setvbuf(stdout, NULL, _IONBF, 0);
    presenceWords();
    readDepths();
    cyclicGraph();
    if (g_failures != 0) {
        printf("\n%d checks failed\n", g_failures);
        return 1;
    }
    printf("\nall checks passed\n");
    return 0;
}
