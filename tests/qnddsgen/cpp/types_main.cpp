// The generated C++ of the IDL test set at run time: sample lifecycle against
// a private pool that counts its blocks, deep copies, printing and type
// codes. Built once per variant (defaults and -u) and module mode; with
// "--describe" it prints the type codes for comparison with the C target's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>
#include <set>
#include <string>

#include "types.h"
#ifndef GEN_NAMESPACES
#include "TypeCodeText.h"
#endif

// The private pool comes from these two C functions. main creates it before any test and destroys
// it after the last one.
extern "C" QNMemPool* testPoolCreate();
extern "C" void testPoolDestroy(QNMemPool* pool);

// ---------------------------------------------------------------- counting pool

namespace {

// Guards the contents of g_blocks, because the allocation hooks may run on whichever thread
// allocates or frees.
std::mutex g_blocksLock;
// Addresses taken from g_pool and not yet given back. It is a pointer so that a free before main
// finds null rather than an unconstructed set, and it is not deleted, so frees during process exit
// can still use it.
std::set<void*>* g_blocks = nullptr;
// Null until testPoolCreate has returned, so blocks the pool takes for itself while being created
// are not recorded.
QNMemPool* g_pool = nullptr;

// Number of private-pool blocks still outstanding. Tests compare it with 0 once all their samples
// are finalised, so a sample left alive by one test also shows up in the next. Needs g_blocks to
// be set.
size_t poolBlocks()
{
    std::lock_guard<std::mutex> lock(g_blocksLock);
    return g_blocks->size();
}

}  // namespace

// Names follow the GNU linker's --wrap option: calls to QNMalloc and QNDealloc from other objects
// land in the __wrap_ functions, and __real_ reaches the library's own. Without that link option
// these references do not resolve.
extern "C" void* __real_QNMalloc(QNMemPool* pool, unsigned size);
extern "C" void __real_QNDealloc(QNMemPool* pool, void* mem);

// Every block taken from the private pool is recorded until it is given back.
extern "C" void* __wrap_QNMalloc(QNMemPool* pool, unsigned size)
{
    void* p = __real_QNMalloc(pool, size);
    // The null test on pool matters before main has set g_pool: a null pool would then compare
    // equal to it and the insert would go through a null g_blocks.
    if (p != nullptr && pool != nullptr && pool == g_pool) {
        std::lock_guard<std::mutex> lock(g_blocksLock);
        g_blocks->insert(p);
    }
    return p;
}

// Forgets the block, then frees it. The lookup goes by address alone, so erasing a block that was
// never recorded, such as one from the process-wide pool, does nothing.
extern "C" void __wrap_QNDealloc(QNMemPool* pool, void* mem)
{
    if (mem != nullptr) {
        // The erase has to come before the real free. Once the block is free, another thread could
        // receive the same address and record it, and a late erase would drop that new entry.
        std::lock_guard<std::mutex> lock(g_blocksLock);
        if (g_blocks != nullptr)
            g_blocks->erase(mem);
    }
    __real_QNDealloc(pool, mem);
}

// ---------------------------------------------------------------- names

#ifdef GEN_NAMESPACES
#define Q1(a, x) a::x
// With namespaces, Q2(Outer, Inner, Holder) is Outer::Inner::Holder; in prefix mode it is
// Outer_Inner_Holder.
#define Q2(a, b, x) a::b::x
#define QE(a, x) a::x
#else
// Prefix mode joins the module name to types and functions, so Q1(Common, Stamp) is Common_Stamp.
// Enum literals get no prefix: QE(Common, SECOND) is plain SECOND.
#define Q1(a, x) a##_##x
#define Q2(a, b, x) a##_##b##_##x
#define QE(a, x) x
#endif

// The generated functions of one type gathered in a table, so that lifecycle and deepCopies can be
// written once as templates. OPS_ fills it by position, so the field order here and the order in
// that macro must change together.
template <typename T>
struct Ops
{
    // Spelling of the type after macro expansion, used to label failures through SCOPED_TRACE.
    const char* name;
    T* (*create)(QNMemPool*, DDS_Boolean);
    void (*destroy)(QNMemPool*, T*);
    DDS_Boolean (*initialize)(T*, QNMemPool*, DDS_Boolean);
    void (*finalize)(T*, QNMemPool*, DDS_Boolean);
    DDS_Boolean (*copy)(T*, const T*, QNMemPool*);
    void (*print)(const T*);
    DDS::TypeCode* (*typeCode)();
    // Must return the same object that typeCode()->getImpl() gives; lifecycle checks this.
    TypeCodeHeader* (*inner)();
};

// Pasting joins the suffix to the last token only, so Common::Stamp gives
// Common::StampCreateSample and the same macro serves both module modes.
#define OPS_(T) Ops<T>{#T, T##CreateSample, T##DestroySample, T##InitializeEx, T##FinalizeEx, T##CopyEx, \
                       T##PrintData, T##GetTypeCode, T##GetInnerTypeCode}
// The extra level lets Q1 and Q2 expand first. Operands of # and ## are not expanded, so
// OPS_(Q1(Common, Stamp)) used directly would try to paste a suffix onto a closing bracket.
#define OPS(T) OPS_(T)

namespace {

// Lines ending in a pointer value (not an octet's two digits) end in <pointer>.
std::string withoutPointers(const std::string& text)
{
    std::istringstream in(text);
    std::string out, line;
    while (std::getline(in, line)) {
        // p + 4 is the first digit after "0x". At least five lower-case hex digits must run to the
        // end of the line: ": 0x7f" has two and stays, ": 0x55d0c0" has six and is replaced.
        const std::size_t p = line.rfind(": 0x");
        if (p != std::string::npos && line.size() - (p + 4) >= 5 &&
            line.find_first_not_of("0123456789abcdef", p + 4) == std::string::npos)
            line = line.substr(0, p) + ": <pointer>";
        // Each line gets a newline, so a text without a final one gains it. Both sides of a
        // comparison must therefore pass through here or end in a newline.
        out += line + "\n";
    }
    return out;
}

// What PrintData writes, with pointer values made comparable.
template <typename T>
std::string printed(void (*print)(const T*), const T* sample)
{
    // Text already buffered must leave before descriptor 1 is redirected, or it would end up in
    // the captured output.
    fflush(stdout);
    // mkstemp writes the chosen name over the X characters, so this must be a writable array;
    // unlink later uses the same buffer.
    char path[] = "/tmp/gen_cpp_printXXXXXX";
    int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    // Keeps the real standard output open under another number. The redirection affects the whole
    // process, so output from another thread in the meantime would be captured too.
    int saved = dup(1);
    dup2(fd, 1);
    print(sample);
    // Pushes the sample's text into the file while descriptor 1 still points there; after the next
    // dup2 it would go to the real output.
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::string text;
    char buf[4096];
    // fd and the redirected descriptor 1 share one file offset, which printing has moved to the
    // end, so reading has to start with a rewind.
    lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<size_t>(n));
    close(fd);
    unlink(path);
    return withoutPointers(text);
}

// Create, destroy, initialise and finalise one type with the process-wide
// pool and the private one; the private pool gets every block back.
template <typename T>
void lifecycle(const Ops<T>& o)
{
    // The helper serves many types, and the trace adds the type name to each failure message.
    SCOPED_TRACE(o.name);
    // The null pool stands for the process-wide one. Its blocks are not recorded, so in that round
    // the counts show only that nothing was taken from g_pool by mistake.
    for (QNMemPool* pool : {static_cast<QNMemPool*>(nullptr), g_pool}) {
        for (DDS_Boolean allocate : {DDS_Boolean(true), DDS_Boolean(false)}) {
            T* a = o.create(pool, allocate);
            ASSERT_NE(a, nullptr);
            o.destroy(pool, a);
            EXPECT_EQ(poolBlocks(), 0u);
        }
        // Destroying a null sample has no result to compare; the check is that the call returns.
        o.destroy(pool, nullptr);
        T s;
        // The pattern makes a pointer the initializer forgot to set a wild one, so that the
        // following finalize is likely to fail instead of passing on memory that happened to be
        // zero.
        memset(static_cast<void*>(&s), 0x5a, sizeof s);
        ASSERT_TRUE(o.initialize(&s, pool, true));
        o.finalize(&s, pool, true);
        EXPECT_EQ(poolBlocks(), 0u);
        ASSERT_TRUE(o.initialize(&s, pool, false));
        o.finalize(&s, pool, false);
        EXPECT_EQ(poolBlocks(), 0u);
        // The mixed pair: a sample initialised without allocation but finalised with it, so the
        // finalizer has to cope with members that never got memory.
        ASSERT_TRUE(o.initialize(&s, pool, false));
        o.finalize(&s, pool, true);
        EXPECT_EQ(poolBlocks(), 0u);
    }
    ASSERT_NE(o.typeCode(), nullptr);
    // Two calls must give the same pointer, so the type code is a single shared object and not
    // built anew per call.
    EXPECT_EQ(o.typeCode(), o.typeCode());
    EXPECT_EQ(o.inner(), o.typeCode()->getImpl());
}

}  // namespace

// A fatal ASSERT inside lifecycle returns from that call only, so the remaining types are still
// exercised after one fails.
TEST(GeneratedCppTypes, LifecycleOfEveryTypeGivesEveryBlockBack)
{
    lifecycle(OPS(Q1(Common, Stamp)));
    lifecycle(OPS(Primitives));
    lifecycle(OPS(Texts));
    lifecycle(OPS(Arrays));
    lifecycle(OPS(Shape));
    lifecycle(OPS(ColoredShape));
    lifecycle(OPS(Flags));
    lifecycle(OPS(Node));
    lifecycle(OPS(ByLong));
    lifecycle(OPS(ByEnum));
    lifecycle(OPS(Stamp2));
    lifecycle(OPS(StampPair));
    lifecycle(OPS(Unit2));
    lifecycle(OPS(ByLong2));
    lifecycle(OPS(Q2(Outer, Inner, Holder)));
    lifecycle(OPS(Q1(Outer, Keyed)));
    lifecycle(OPS(ShapeAlias));
    lifecycle(OPS(Pick));
    lifecycle(OPS(Base));
    lifecycle(OPS(Exact));
    lifecycle(OPS(MutableExact));
    lifecycle(OPS(KeyStr));
    lifecycle(OPS(Frame));
    lifecycle(OPS(Small));
    lifecycle(OPS(Nest));
    lifecycle(OPS(Grid));
}

// ---------------------------------------------------------------- copies

namespace {

// Replaces a string member with an exact-size block, so "hi" takes 3 bytes. The block comes from
// g_pool because the sample then owns it and is finalised with that pool.
void setString(DDS_Char*& s, const char* text)
{
    QNDealloc(g_pool, s);
    s = static_cast<DDS_Char*>(QNMalloc(g_pool, static_cast<unsigned>(strlen(text) + 1)));
    strcpy(s, text);
}

// Initialises t itself, so t must be raw or already finalised; a live sample would leak its
// blocks. The tag goes into the bounded string and into names, whose elements are sized for 8
// characters, so tags must be short.
void fillTexts(Texts& t, const char* tag)
{
    ASSERT_TRUE(TextsInitializeEx(&t, g_pool, true));
    strcpy(t.bounded, tag);
    setString(t.unbounded, (std::string("unbounded ") + tag).c_str());
    for (DDS_Long v : {1, 2, 3})
        ASSERT_TRUE(DDS_LongSeq_append(&t.boundedSeq, &v));
    DDS_Double d = 2.5;
    ASSERT_TRUE(DDS_DoubleSeq_append_autosize(&t.unboundedSeq, &d));
    ASSERT_TRUE(DDS_StringSeq_ensure_length(&t.names, 2, 8));
    const DDS_Char* a = "ab";
    const DDS_Char* b = tag;
    ASSERT_TRUE(DDS_StringSeq_set(&t.names, 0, &a));
    ASSERT_TRUE(DDS_StringSeq_set(&t.names, 1, &b));
    Q1(Common, Stamp) stamp{7, 8};
    ASSERT_TRUE(Q1(Common, StampSeq_append)(&t.stamps, &stamp));
    Q1(Common, Unit) unit = QE(Common, KILOGRAM);
    ASSERT_TRUE(Q1(Common, UnitSeq_append_autosize)(&t.units, &unit));
}

// Salt 0 and salt 5 give samples that differ in grid, stamps, labels[2] and seqs, so a copy that
// skips one of these shows in the print.
void fillArrays(Arrays& a, int salt)
{
    ASSERT_TRUE(ArraysInitializeEx(&a, g_pool, true));
    // Walks the 2 by 3 grid row by row: i = 4 is grid[1][1] and gets 4 + salt.
    for (int i = 0; i < 6; ++i)
        a.grid[i / 3][i % 3] = i + salt;
    a.stamps[1].sec = 40 + salt;
    strcpy(a.labels[0], "x");
    // The source (salt 0) has the longer label here, so the copy has to fit five characters where
    // the target held two.
    strcpy(a.labels[2], salt ? "zz" : "yyyyy");
    a.units[3] = QE(Common, SECOND);
    DDS_Short q = static_cast<DDS_Short>(9 + salt);
    ASSERT_TRUE(DDS_ShortSeq_append(&a.seqs[1], &q));
}

// A chain of `depth` @shared pointees below `n`.
void fillNode(Node& n, int depth, int value)
{
    // Relies on the initializer leaving next null, which ends the chain when depth is 0. Values
    // count up from the head: depth 2 and value 10 give 10, 11, 12. Finalising the head releases
    // the pointees.
    ASSERT_TRUE(NodeInitializeEx(&n, g_pool, true));
    n.value = value;
    Node* at = &n;
    for (int i = 1; i <= depth; ++i) {
        at->next = NodeCreateSample(g_pool, true);
        ASSERT_NE(at->next, nullptr);
        at = at->next;
        at->value = value + i;
    }
}

// Deep copies of `src` into a fresh sample and over `filled`: equal prints,
// and each copy outlives the source.
template <typename T>
void deepCopies(const Ops<T>& o, T& src, T& filled)
{
    // All three samples end up finalised, src and filled included. Callers must initialise them
    // again before reuse, and can expect poolBlocks() to be 0 afterwards if nothing else is alive.
    SCOPED_TRACE(o.name);
    T fresh;
    ASSERT_TRUE(o.initialize(&fresh, g_pool, true));
    ASSERT_TRUE(o.copy(&fresh, &src, g_pool));
    ASSERT_TRUE(o.copy(&filled, &src, g_pool));
    // Taken while src is alive, as the reference for all later prints. Addresses are masked in it,
    // so two separate chains with equal values compare equal.
    const std::string text = printed(o.print, &src);
    EXPECT_EQ(printed(o.print, &fresh), text);
    EXPECT_EQ(printed(o.print, &filled), text);
    // Releasing the source before printing again is what exposes a shallow copy: a shared block
    // would by now be freed.
    o.finalize(&src, g_pool, true);
    EXPECT_EQ(printed(o.print, &fresh), text);
    EXPECT_EQ(printed(o.print, &filled), text);
    o.finalize(&fresh, g_pool, true);
    o.finalize(&filled, g_pool, true);
}

}  // namespace

TEST(GeneratedCppTypes, CopyIsDeepForStringsSequencesArraysUnionsAndSharedChains)
{
    {
        Texts src, filled;
        fillTexts(src, "source");
        fillTexts(filled, "old");
        // Makes the target's old string longer than the source's, so that leftover characters
        // after a copy would show.
        setString(filled.unbounded, "a much longer text than the source has");
        Texts copy;
        ASSERT_TRUE(TextsInitializeEx(&copy, g_pool, true));
        ASSERT_TRUE(TextsCopyEx(&copy, &src, g_pool));
        // Differing addresses show that the copy has its own storage, for plain strings as well as
        // for sequence buffers and the strings inside them.
        EXPECT_NE(copy.bounded, src.bounded);
        EXPECT_NE(copy.unbounded, src.unbounded);
        EXPECT_NE(*DDS_StringSeq_get_reference(&copy.names, 1), *DDS_StringSeq_get_reference(&src.names, 1));
        EXPECT_NE(DDS_LongSeq_get_reference(&copy.boundedSeq, 0), DDS_LongSeq_get_reference(&src.boundedSeq, 0));
        // The number in brackets is the string length: "unbounded source" has 9 + 1 + 6 = 16
        // characters.
        EXPECT_NE(printed(TextsPrintData, &copy).find("sample->unbounded(16): unbounded source\n"), std::string::npos);
        TextsFinalizeEx(&copy, g_pool, true);
        deepCopies(OPS(Texts), src, filled);
        EXPECT_EQ(poolBlocks(), 0u);
    }
    {
        Arrays src, filled;
        fillArrays(src, 0);
        fillArrays(filled, 5);
        Arrays copy;
        ASSERT_TRUE(ArraysInitializeEx(&copy, g_pool, true));
        ASSERT_TRUE(ArraysCopyEx(&copy, &src, g_pool));
        for (int i = 0; i < 3; ++i)
            EXPECT_NE(copy.labels[i], src.labels[i]);
        ArraysFinalizeEx(&copy, g_pool, true);
        deepCopies(OPS(Arrays), src, filled);
        EXPECT_EQ(poolBlocks(), 0u);
    }
    // Every union case, over a filled sample of another case.
    for (DDS_Long d : {1, 2, 3, 9}) {
        ByLong src, filled;
        ASSERT_TRUE(ByLongInitializeEx(&src, g_pool, true));
        ASSERT_TRUE(ByLongInitializeEx(&filled, g_pool, true));
        // A case is chosen just by writing _d. The strcpy calls below rely on ByLongInitializeEx
        // having already given _u.s its buffer. Labels 2 and 3 both select s, and 9 matches no
        // label and falls to the default, stamp.
        src._d = d;
        if (d == 1)
            src._u.a = 17;
        else if (d == 9)
            src._u.stamp.nsec = 3;
        else
            strcpy(src._u.s, "case s");
        filled._d = 2;
        strcpy(filled._u.s, "old");
        deepCopies(OPS(ByLong), src, filled);
        EXPECT_EQ(poolBlocks(), 0u);
    }
    for (Mode m : {IDLE, RUN}) {
        ByEnum src, filled;
        ASSERT_TRUE(ByEnumInitializeEx(&src, g_pool, true));
        ASSERT_TRUE(ByEnumInitializeEx(&filled, g_pool, true));
        // With IDLE the source uses meters while the target holds a filled sequence, so the copy
        // switches case; with RUN both sides hold ticks.
        src._d = m;
        DDS_Long tick = 4;
        if (m == RUN)
            ASSERT_TRUE(DDS_LongSeq_append(&src._u.ticks, &tick));
        else
            src._u.meters = 1.5;
        filled._d = RUN;
        ASSERT_TRUE(DDS_LongSeq_append(&filled._u.ticks, &tick));
        deepCopies(OPS(ByEnum), src, filled);
        EXPECT_EQ(poolBlocks(), 0u);
    }
    {
        // A chain two deep copied over a longer one and over an empty one.
        Node src, longer, empty;
        fillNode(src, 2, 10);
        fillNode(longer, 3, 20);
        fillNode(empty, 0, 30);
        Node copy;
        ASSERT_TRUE(NodeInitializeEx(&copy, g_pool, true));
        ASSERT_TRUE(NodeCopyEx(&copy, &src, g_pool));
        ASSERT_NE(copy.next, nullptr);
        EXPECT_NE(copy.next, src.next);
        ASSERT_NE(copy.next->next, nullptr);
        EXPECT_NE(copy.next->next, src.next->next);
        // fillNode gave the source 10, 11, 12, so the second pointee holds 12 and the chain ends
        // after it.
        EXPECT_EQ(copy.next->next->value, 12);
        EXPECT_EQ(copy.next->next->next, nullptr);
        NodeFinalizeEx(&copy, g_pool, true);
        // deepCopies finalises its source, so the second call needs a source of its own.
        Node src2;
        ASSERT_TRUE(NodeInitializeEx(&src2, g_pool, true));
        ASSERT_TRUE(NodeCopyEx(&src2, &src, g_pool));
        deepCopies(OPS(Node), src, longer);
        deepCopies(OPS(Node), src2, empty);
        EXPECT_EQ(poolBlocks(), 0u);
        // A NULL source pointee releases the target's.
        fillNode(src, 0, 1);
        fillNode(longer, 2, 2);
        // After this copy nothing points to the target's two old nodes any more, so the block
        // count at the end is what proves they were released.
        ASSERT_TRUE(NodeCopyEx(&longer, &src, g_pool));
        EXPECT_EQ(longer.next, nullptr);
        NodeFinalizeEx(&longer, g_pool, true);
        NodeFinalizeEx(&src, g_pool, true);
        EXPECT_EQ(poolBlocks(), 0u);
    }
}

TEST(GeneratedCppTypes, LongerSourceThanTheBoundIsRefused)
{
    Texts src, dst;
    fillTexts(src, "fits");
    fillTexts(dst, "kept");
    QNDealloc(g_pool, src.bounded);
    // The text has 17 characters, one over the bound of 16, and needs 18 bytes with the
    // terminator. The initializer's buffer is swapped for a larger one so that the source itself
    // is valid memory.
    src.bounded = static_cast<DDS_Char*>(QNMalloc(g_pool, 18));
    strcpy(src.bounded, "seventeen chars!!");
    EXPECT_FALSE(TextsCopyEx(&dst, &src, g_pool));
    // A refused copy must leave the target's string as it was, not cut short.
    EXPECT_STREQ(dst.bounded, "kept");
    TextsFinalizeEx(&src, g_pool, true);
    TextsFinalizeEx(&dst, g_pool, true);

    Grid g, h;
    ASSERT_TRUE(GridInitializeEx(&g, g_pool, true));
    ASSERT_TRUE(GridInitializeEx(&h, g_pool, true));
    // The same check for a string inside a two-dimensional array. The replacement block comes from
    // g_pool because GridFinalizeEx releases it there.
    QNDealloc(g_pool, g.tags[1][0]);
    g.tags[1][0] = static_cast<DDS_Char*>(QNMalloc(g_pool, 6));
    strcpy(g.tags[1][0], "five!");
    EXPECT_FALSE(GridCopyEx(&h, &g, g_pool));
    EXPECT_STREQ(h.tags[1][0], "");
    GridFinalizeEx(&g, g_pool, true);
    GridFinalizeEx(&h, g_pool, true);
    EXPECT_EQ(poolBlocks(), 0u);
}

// ---------------------------------------------------------------- printing

TEST(GeneratedCppTypes, PrintDataOfStructUnionAndTypedef)
{
    Small s;
    ASSERT_TRUE(SmallInitializeEx(&s, g_pool, true));
    s.a = -3;
    DDS_Short q = 5;
    ASSERT_TRUE(DDS_ShortSeq_append_autosize(&s.q, &q));
    s.c = COLOR_BLUE;
    QNDealloc(g_pool, s.s);
    s.s = NULL;
    const std::string nullString = printed(SmallPrintData, &s);
    setString(s.s, "hi");
    // The expected text shows the format: a string with its length, a sequence as its length
    // followed by its elements, and an enum as its number, here 2 for COLOR_BLUE.
    EXPECT_EQ(printed(SmallPrintData, &s),
              "sample->a: -3\n\nsample->s(2): hi\n\nsample->q: 1\nsample->q[0]: 5\n\nsample->c: 2\n\n");
    EXPECT_EQ(nullString, "sample->a: -3\n\nsample->s(0): NULL\n\nsample->q: 1\nsample->q[0]: 5\n\nsample->c: 2\n\n");
    SmallFinalizeEx(&s, g_pool, true);
    EXPECT_EQ(printed(SmallPrintData, static_cast<const Small*>(nullptr)), "NULL\n");

    ByLong u;
    ASSERT_TRUE(ByLongInitializeEx(&u, g_pool, true));
    u._d = 3;
    strcpy(u._u.s, "ten chars!");
    EXPECT_EQ(printed(ByLongPrintData, &u), "sample->_d: 3\nsample->_u.s(10): ten chars!\n");
    // The string is still filled from before, so this print also shows that only the case selected
    // by _d is written.
    u._d = 1;
    u._u.a = 8;
    EXPECT_EQ(printed(ByLongPrintData, &u), "sample->_d: 1\nsample->_u.a: 8\n");
    ByLongFinalizeEx(&u, g_pool, true);

    StampPair pair;
    ASSERT_TRUE(StampPairInitializeEx(&pair, g_pool, true));
    // The first value needs more than 32 bits and the second is above the signed 32-bit maximum of
    // 2147483647, so a wrong width or sign in the print format would change the text.
    pair[1].sec = 1234567890123LL;
    pair[1].nsec = 4000000000u;
    EXPECT_EQ(printed(StampPairPrintData, &pair),
              "sample->sec: 0\n\nsample->nsec: 0\n\n\n"
              "sample->sec: 1234567890123\n\nsample->nsec: 4000000000\n\n\n");
    StampPairFinalizeEx(&pair, g_pool, true);

    Node n;
    fillNode(n, 1, 6);
    // The pointer line is followed by the pointee's own members, down to the NULL that ends the
    // chain.
    EXPECT_EQ(printed(NodePrintData, &n), "sample->value: 6\n\nsample->next: <pointer>\nsample->value: 7\n\n"
                                          "sample->next: NULL\n\n\n");
    NodeFinalizeEx(&n, g_pool, true);
    EXPECT_EQ(poolBlocks(), 0u);
}

// ---------------------------------------------------------------- initial values

// Every byte of a new sample is set, whatever the memory held: arrays of
// base types and of enums, enums at their first literal, union discriminators.
TEST(GeneratedCppTypes, InitializerSetsEveryMemberWhateverTheMemoryHeld)
{
    Arrays a;
    Exact x;
    ByEnum e;
    Pick pk;
    // A non-zero fill, so a member the initializer skips cannot pass for a zero it was given.
    memset(static_cast<void*>(&a), 0xAB, sizeof a);
    memset(static_cast<void*>(&x), 0xAB, sizeof x);
    memset(static_cast<void*>(&e), 0xAB, sizeof e);
    memset(static_cast<void*>(&pk), 0xAB, sizeof pk);
    ASSERT_TRUE(ArraysInitializeEx(&a, g_pool, true));
    ASSERT_TRUE(ExactInitializeEx(&x, g_pool, true));
    ASSERT_TRUE(ByEnumInitializeEx(&e, g_pool, true));
    ASSERT_TRUE(PickInitializeEx(&pk, g_pool, true));
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(a.grid[i][j], 0) << i << " " << j;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(static_cast<int>(a.units[i]), 0) << i;  // METER, the first literal
    EXPECT_EQ(x.arr[0], 0);
    EXPECT_EQ(x.arr[1], 0);
    EXPECT_EQ(x.c, COLOR_RED);
    // An enum discriminator starts at its first literal, which the reader takes.
    EXPECT_EQ(e._d, IDLE);
    // The expected start value is not zero, so merely clearing the union would fail here.
    EXPECT_EQ(pk._d, static_cast<DDS_Short>(-0x1234));
    ArraysFinalizeEx(&a, g_pool, true);
    ExactFinalizeEx(&x, g_pool, true);
    ByEnumFinalizeEx(&e, g_pool, true);
    PickFinalizeEx(&pk, g_pool, true);
    EXPECT_EQ(poolBlocks(), 0u);
}

// ---------------------------------------------------------------- type codes

TEST(GeneratedCppTypes, TypeCodesDescribeTheIdl)
{
    // Receives the status of the calls that take it; the checks below look only at the returned
    // values.
    TypeCodeExceptionCode ec;
    DDS::TypeCode* tc = TextsGetTypeCode();
    ASSERT_NE(tc, nullptr);
    EXPECT_EQ(tc->getKind(), DDS_TK_STRUCT);
    EXPECT_STREQ(tc->getName(), "Texts");
    EXPECT_EQ(tc->getMemberCount(), 7);
    EXPECT_TRUE(tc->isMemberKey(0, &ec));
    EXPECT_FALSE(tc->isMemberKey(1, &ec));
    EXPECT_EQ(tc->getMemberType(0)->getMaxLength(), 16);
#ifdef GEN_UNBOUNDED
    // The cast compares as unsigned, since the largest 32-bit value does not fit a signed int.
    EXPECT_EQ(static_cast<unsigned>(tc->getMemberType(1)->getMaxLength()), MAX_UINT32_VALUE);
#else
    EXPECT_EQ(tc->getMemberType(1)->getMaxLength(), 255);
#endif
    EXPECT_EQ(tc->getMemberType(4)->getKind(), DDS_TK_SEQUENCE);
    EXPECT_EQ(tc->getMemberType(4)->getElementType()->getKind(), DDS_TK_STRING);
#ifdef GEN_NAMESPACES
    EXPECT_STREQ(tc->getMemberType(5)->getElementType()->getName(), "Common::Stamp");
#else
    EXPECT_STREQ(tc->getMemberType(5)->getElementType()->getName(), "Common_Stamp");
#endif

    tc = ArraysGetTypeCode();
    EXPECT_EQ(tc->getMemberType(0)->getArrayDimensionCount(), 2);
    // Dimensions are numbered from 0, so index 1 is the inner one, the 3 columns of grid.
    EXPECT_EQ(tc->getMemberType(0)->getArrayDimension(1), 3);
    EXPECT_EQ(tc->getMemberType(2)->getElementType()->getKind(), DDS_TK_STRING);

    // Reads the raw description behind the type code. The cast holds only because Shape is a
    // struct; its members form a linked list, so one step reaches the second member and three
    // steps the fourth.
    const StructTypeCode* shape = reinterpret_cast<const StructTypeCode*>(ShapeGetInnerTypeCode());
    EXPECT_EQ(shape->m_extensibilityKind, DDS_MUTABLE_EXTENSIBILITY);
    EXPECT_EQ(shape->m_members->m_nextMember->m_memberId, 10u);
    EXPECT_TRUE(shape->m_members->m_nextMember->m_nextMember->m_nextMember->m_isKey);

    tc = ColoredShapeGetTypeCode();
    EXPECT_EQ(tc->getKind(), DDS_TK_VALUETYPE);
    EXPECT_STREQ(tc->getBaseType()->getName(), "Shape");

    // The forward-declared @shared member is described by its struct.
    tc = NodeGetTypeCode();
    EXPECT_EQ(tc->getMemberType(1)->getKind(), DDS_TK_STRUCT);
    EXPECT_STREQ(tc->getMemberType(1)->getName(), "Node");

    tc = ByLongGetTypeCode();
    EXPECT_EQ(tc->getKind(), DDS_TK_UNION);
    // Indexes count cases, not labels: a is 0, s is 1 with labels 2 and 3, and the default stamp
    // is 2. So getLabel(1, 1) is the second label of s, which is 3.
    EXPECT_EQ(tc->getDefaultIndex(), 2);
    EXPECT_EQ(tc->getLabelCount(1), 2);
    EXPECT_EQ(tc->getLabel(1, 1, &ec), 3);

    // Typedefs stand for their targets.
    EXPECT_EQ(Stamp2GetTypeCode(), Q1(Common, StampGetTypeCode)());
    EXPECT_EQ(StampPairGetTypeCode()->getKind(), DDS_TK_ARRAY);
    EXPECT_EQ(Q2(Outer, Inner, HolderGetTypeCode)()->getMemberType(0)->getKind(), DDS_TK_INT);
}

#ifndef GEN_NAMESPACES
namespace {

// GEN_TYPECODE_TYPES applies the macro it is given to each type in its list, so the types
// described and their order are set there.
int describe()
{
#define GEN_DESCRIBE(T) typeCodeText(stdout, #T, T##GetInnerTypeCode());
    GEN_TYPECODE_TYPES(GEN_DESCRIBE)
#undef GEN_DESCRIBE
    return 0;
}

}  // namespace
#endif

int main(int argc, char** argv)
{
    // The set must exist before g_pool is assigned, because from then on the allocation hook
    // inserts into it without checking for null.
    g_blocks = new std::set<void*>;
    g_pool = testPoolCreate();
    int rc = 0;
    // Handled before GoogleTest sees the arguments, so that standard output carries only the type
    // codes.
    if (argc > 1 && strcmp(argv[1], "--describe") == 0) {
#ifdef GEN_NAMESPACES
        rc = 2;  // the C names are the prefix-mode names
#else
        rc = describe();
#endif
    } else {
        testing::InitGoogleTest(&argc, argv);
        rc = RUN_ALL_TESTS();
    }
    // Runs while g_blocks still exists, since blocks freed during the teardown also pass through
    // the hook. g_pool is cleared only afterwards, so it does not keep pointing to a destroyed
    // pool.
    testPoolDestroy(g_pool);
    g_pool = nullptr;
    return rc;
}
