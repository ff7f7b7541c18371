/* Samples that hold samples through @shared members, in the XRCE-C of
 * types.idl over caller storage: the byte files of the nesting folder and a
 * 2 MiB chain made here. The reader takes any non-zero presence word and at
 * most 64 levels, and refuses deeper input even over cyclic storage; the
 * writer and the length of a cyclic graph stop at the same depth. Built with
 * the defaults and with -u (XRCE_UNBOUNDED): the reader takes any string its
 * writer puts under the same options. */
#include "Check.h"
#include "NestingFixture.h"
#include "types.h"

#define LIMIT NESTING_LIMIT
#define DEEP_BYTES NESTING_DEEP_BYTES

/* Caller storage for a chain of `count` nodes; the last points back to the
 * first when `cyclic`, so storage alone never ends a read. */
static Node g_nodes[LIMIT + 2];

static void storage(uint32_t count, bool cyclic)
{
    uint32_t i;
    memset(g_nodes, 0, sizeof g_nodes);
    for (i = 0; i + 1 < count; ++i)
        g_nodes[i].next = &g_nodes[i + 1];
    g_nodes[count - 1].next = cyclic ? &g_nodes[0] : NULL;
}

static bool readNode(Node* s, unsigned char* bytes, uint32_t n)
{
    DDS_XRCE_CdrBuffer r;
    DDS_XRCE_CdrBufferInit(&r, bytes, n, true);
    return NodeDeserialize(&r, s);
}

static uint32_t chainLength(const Node* s)
{
    uint32_t n = 0;
    for (; s != NULL && n <= LIMIT + 2; s = s->next)
        ++n;
    return n;
}

/* The bytes the writer puts for `s`; -1 when it refuses. */
static long written(const Node* s, unsigned char* out, uint32_t room)
{
    DDS_XRCE_CdrBuffer w;
    DDS_XRCE_CdrBufferInit(&w, out, room, true);
    return NodeSerialize(&w, s) ? (long)DDS_XRCE_CdrBufferUsed(&w) : -1;
}

static void presenceWords(void)
{
    uint32_t n;
    unsigned char* bytes = nestingFile("node_presence_words.bin", &n);
    unsigned char out[64];
    storage(LIMIT + 2, false);
    CHECK(readNode(&g_nodes[0], bytes, n));
    CHECK(chainLength(&g_nodes[0]) == 3 && g_nodes[1].value == 2 && g_nodes[2].value == 3);
    CHECK(written(&g_nodes[0], out, sizeof out) == (long)sizeof kNestingNormalWords &&
          memcmp(out, kNestingNormalWords, sizeof kNestingNormalWords) == 0);
    free(bytes);
}

static void readDepths(void)
{
    struct
    {
        const char* file;  /* NULL: the 2 MiB chain */
        bool cyclic;
        bool accepted;
    } cases[] = {{"node_64_levels.bin", false, true},
                 {"node_65_levels.bin", false, false},
                 {"node_65_levels.bin", true, false},
                 {NULL, true, false}};
    unsigned i;
    for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        uint32_t n = DEEP_BYTES;
        unsigned char* bytes = cases[i].file ? nestingFile(cases[i].file, &n) : nestingChain(DEEP_BYTES);
        storage(LIMIT + 2, cases[i].cyclic);
        CHECK(readNode(&g_nodes[0], bytes, n) == cases[i].accepted);
        if (cases[i].accepted) {
            unsigned char* out = (unsigned char*)malloc(n);
            CHECK(chainLength(&g_nodes[0]) == LIMIT + 1);
            CHECK(written(&g_nodes[0], out, n) == (long)n && memcmp(out, bytes, n) == 0);
            free(out);
        }
        free(bytes);
    }
}

static void cyclicGraph(void)
{
    unsigned char out[4096];
    storage(1, true);
    CHECK(written(&g_nodes[0], out, sizeof out) == -1);
    CHECK(NodeGetLen(&g_nodes[0]) == 8 * (LIMIT + 1));
    /* The writer takes 64 levels and refuses 65. */
    storage(LIMIT + 2, false);
    CHECK(written(&g_nodes[1], out, sizeof out) == 8 * (LIMIT + 1));
    CHECK(written(&g_nodes[0], out, sizeof out) == -1);
}

/* Small { long a; string s; sequence<short> q; Color c; } with a string of
 * 300 characters, its buffer as long as the data: with -u read and written
 * back as it came; with the default bound refused both ways. */
static void longString(void)
{
#ifdef XRCE_UNBOUNDED
    const bool taken = true;
#else
    const bool taken = false;
#endif
    uint32_t n;
    unsigned char* bytes = nestingFile("small_long_string.bin", &n);
    unsigned char* out = (unsigned char*)malloc(n);
    char* text = (char*)malloc(n);
    int16_t q[4];
    Small s;
    DDS_XRCE_CdrBuffer r, w;
    memset(&s, 0, sizeof s);
    s.s = text;
    CHECK(DDS_XRCE_Int16Seq_Init(&s.q, q, 4));
    DDS_XRCE_CdrBufferInit(&r, bytes, n, true);
    CHECK(SmallDeserialize(&r, &s) == taken);
    if (taken)
        CHECK(s.a == 7 && strlen(s.s) == 300 && s.c == COLOR_BLUE);
    memset(text, 'x', 300);
    text[300] = '\0';
    s.a = 7;
    s.c = COLOR_BLUE;
    s.q.length = 0;
    DDS_XRCE_CdrBufferInit(&w, out, n, true);
    CHECK(SmallSerialize(&w, &s) == taken);
    if (taken)
        CHECK(DDS_XRCE_CdrBufferUsed(&w) == n && memcmp(out, bytes, n) == 0);
    free(text);
    free(out);
    free(bytes);
}

int main(void)
{
    setvbuf(stdout, NULL, _IONBF, 0);
    presenceWords();
    readDepths();
    cyclicGraph();
    longString();
    if (g_failures != 0) {
        printf("\n%d checks failed\n", g_failures);
        return 1;
    }
    printf("\nall checks passed\n");
    return 0;
}
