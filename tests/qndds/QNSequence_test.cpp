// The sequence family: byte-copy, element-function and assigned members.
#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "QNBuiltinTypes.h"
#include "QNMemPool.h"
#include "QNPrimitiveSeq.h"
#include "QNSequenceImpl.h"

// Named (not anonymous) so that the members made over these types keep
// external linkage, as generated code has.
namespace seqtest {

// An element with inner memory, whose functions count their calls.
struct Item {
    // Items made by makeItem borrow this text, while items filled by ItemCopyEx own a separate
    // allocation. Null means there is no text.
    char* text;
};

// The element functions below count into this record and the tests read it. Assigning a fresh
// Calls() sets the counts back to zero and failCopy to false.
struct Calls {
    int init = 0;
    int copy = 0;
    int fini = 0;
    // Counts the finalise calls that released a text. The difference from fini is the slots that
    // held nothing or were finalised without the freeing flag.
    int finiFreed = 0;
    // While set, ItemCopyEx returns false before it touches the destination, so the text already
    // stored there survives the failed copy.
    bool failCopy = false;
};
// Global because the element functions have no argument through which a test could pass its own
// counters.
Calls g_calls;

// Overwrites the pointer without releasing it, so it suits raw slots only; run on a live item it
// would leak the text. The null it stores matters to ItemCopyEx, which releases whatever the
// destination points to.
DDS_Boolean ItemInitializeEx(Item* e, QNMemPool*, DDS_Boolean)
{
    ++g_calls.init;
    e->text = nullptr;
    return DDS_BOOLEAN_TRUE;
}

// Expects an initialised destination, because it releases the old text before it reads the source.
// If both arguments were the same item, the source text would be null by the time it is read and
// the text would be lost, so a caller has to keep such calls away.
DDS_Boolean ItemCopyEx(Item* dst, const Item* src, QNMemPool* pool)
{
    ++g_calls.copy;
    if (g_calls.failCopy) {
        return DDS_BOOLEAN_FALSE;
    }
    QNDealloc(pool, dst->text);
    dst->text = nullptr;
    if (src->text != nullptr) {
        // One more than the string length, so that memcpy carries the terminator too: "two" gives
        // n = 4.
        const size_t n = strlen(src->text) + 1;
        dst->text = static_cast<char*>(QNMalloc(pool, static_cast<unsigned>(n)));
        // The destination already holds null here, so finalising it after the failure has nothing
        // to release.
        if (dst->text == nullptr) {
            return DDS_BOOLEAN_FALSE;
        }
        memcpy(dst->text, src->text, n);
    }
    return DDS_BOOLEAN_TRUE;
}

// The flag decides who owns the text: without it the pointer is left alone, because it may belong
// to the caller. Nulling the pointer after the release means a second finalise frees nothing.
void ItemFinalizeEx(Item* e, QNMemPool* pool, DDS_Boolean allocMemory)
{
    ++g_calls.fini;
    if (allocMemory && e->text != nullptr) {
        ++g_calls.finiFreed;
        QNDealloc(pool, e->text);
        e->text = nullptr;
    }
}

// Orders by content, unlike a byte comparison, which would compare the pointers.
int ItemCompare(const Item* a, const Item* b)
{
    if (a->text == nullptr || b->text == nullptr) {
        // An item without a text sorts before one that has a text, and two without are equal. With
        // a null and b "x" the result is 0 - 1 = -1.
        return (a->text != nullptr) - (b->text != nullptr);
    }
    return strcmp(a->text, b->text);
}

}  // namespace seqtest
using seqtest::g_calls;
using seqtest::Item;
using seqtest::ItemCompare;
using seqtest::ItemCopyEx;
using seqtest::ItemFinalizeEx;
using seqtest::ItemInitializeEx;

// Two members over Item as generated type support would make them: one
// compared as bytes, one element by element.
QNDDS_SEQUENCE_RECORD(ItemSeq, Item)
QNDDS_SEQUENCE_OPS(ItemSeq, Item)
QNDDS_SEQUENCE_DEFINE_ELEMENT(ItemSeq, Item, ItemInitializeEx, ItemCopyEx, ItemFinalizeEx)
QNDDS_SEQUENCE_CLASS_DEFINE(ItemSeq, Item)

QNDDS_SEQUENCE_PLAIN_RECORD(TextSeq, Item)
QNDDS_SEQUENCE_OPS(TextSeq, Item)
QNDDS_SEQUENCE_DEFINE_ELEMENT_CMP(TextSeq, Item, ItemInitializeEx, ItemCopyEx, ItemFinalizeEx, ItemCompare)
QNDDS_SEQUENCE_ASSIGN_DEFINE(TextSeq)

// An assigned member: the record deep-copies through its own assignment.
namespace seqtest {
// Assigning a Rec gives the target its own copy of values, whereas copying its bytes leaves two
// records pointing at one inner buffer. AssignedMembersAssignOnSetAndCopyBytesOtherwise checks
// where each of the two happens.
struct Rec {
    DDS_LongSeq values;
    DDS_Long id = 0;
    Rec() = default;
    // Both members are default-initialised before the body runs, so the assignment starts from a
    // live empty sequence and not from raw memory.
    Rec(const Rec& o) { *this = o; }
    Rec& operator=(const Rec& o)
    {
        values = o.values;
        id = o.id;
        return *this;
    }
};
}  // namespace seqtest
using seqtest::Rec;
QNDDS_SEQUENCE_PLAIN_RECORD(RecSeq, Rec)
QNDDS_SEQUENCE_OPS(RecSeq, Rec)
QNDDS_SEQUENCE_DEFINE_ASSIGNED(RecSeq, Rec)
QNDDS_SEQUENCE_ASSIGN_DEFINE(RecSeq)

// Pointer members, as the entity lists of the C++ interface have them.
namespace seqtest {
// The sequences hold pointers to these. The value shows afterwards that no sequence operation
// wrote to the entity itself.
struct Entity {
    int v;
};
typedef Entity* EntityPtr;
}  // namespace seqtest
namespace DDS {
using seqtest::EntityPtr;
QNDDS_SEQUENCE_RECORD(EntitySeq, EntityPtr)
QNDDS_SEQUENCE_OPS(EntitySeq, EntityPtr)
QNDDS_SEQUENCE_DEFINE_BYTES(EntitySeq, EntityPtr)
QNDDS_SEQUENCE_CLASS_DEFINE(EntitySeq, EntityPtr)
}  // namespace DDS

// The shape of generated struct sequences: C linkage except shallow_copy.
QNDDS_SEQUENCE_RECORD(MsgSeq, Item)
QNDDS_BEGIN_C
QNDDS_SEQUENCE_OPS_NO_SHALLOW(MsgSeq, Item)
QNDDS_END_C
QNDDS_SEQUENCE_OP_SHALLOW(MsgSeq)
QNDDS_SEQUENCE_ELEMENT_POLICY(MsgSeq, Item, ItemInitializeEx, ItemCopyEx, ItemFinalizeEx)
QNDDS_SEQUENCE_DEFINE_WITH(MsgSeq, Item, MsgSeq_Policy)
QNDDS_SEQUENCE_CLASS_DEFINE(MsgSeq, Item)

namespace {

class SequenceTest : public ::testing::Test {
protected:
    // The counters are global and would otherwise carry over from one test to the next, along with
    // a failCopy left set.
    void SetUp() override { g_calls = seqtest::Calls(); }
};

// A failed assertion here leaves this helper but not the calling test. An empty vector passes a
// count of zero with a data pointer that may be null, which the empty row of CompareTable relies
// on.
void fillLongs(DDS_LongSeq& s, std::vector<DDS_Long> v)
{
    ASSERT_TRUE(DDS_LongSeq_from_array(&s, v.data(), static_cast<DDS_ULong>(v.size())));
}

Item makeItem(const char* text)
{
    Item it;
    // Borrows the literal and casts its const away, so such an item must not be finalised with the
    // freeing flag. The sequences are handed it as a source to copy from.
    it.text = const_cast<char*>(text);
    return it;
}

TEST_F(SequenceTest, ZeroFilledRecordIsNotInitialised)
{
    DDS_LongSeq s;
    // Wipes the state that the constructor set up, leaving a record that no initialise call has
    // marked as live.
    memset(static_cast<void*>(&s), 0, sizeof(s));
    DDS_LongSeq src(2);
    DDS_Long v = 7;
    DDS_Long arr[2] = {0, 0};
    DDS_Long* ptrs[1] = {&v};
    EXPECT_FALSE(DDS_LongSeq_is_initialized(&s));
    EXPECT_FALSE(DDS_LongSeq_set_maximum(&s, 3));
    EXPECT_FALSE(DDS_LongSeq_ensure_length(&s, 1, 1));
    EXPECT_FALSE(DDS_LongSeq_set(&s, 0, &v));
    EXPECT_FALSE(DDS_LongSeq_append(&s, &v));
    EXPECT_EQ(nullptr, DDS_LongSeq_copy(&s, &src));
    EXPECT_FALSE(DDS_LongSeq_from_array(&s, arr, 2));
    // Even a count of zero is refused here, while a constructed empty sequence accepts it, as
    // ToArrayTable shows.
    EXPECT_FALSE(DDS_LongSeq_to_array(&s, arr, 0));
    EXPECT_FALSE(DDS_LongSeq_loan_contiguous(&s, arr, 1, 2));
    EXPECT_FALSE(DDS_LongSeq_loan_discontiguous(&s, ptrs, 1, 1));
    EXPECT_EQ(nullptr, DDS_LongSeq_get_reference(&s, 0));
    // Setting the length to zero and finalising are the two calls that still succeed on such a
    // record, since neither has anything to do.
    EXPECT_TRUE(DDS_LongSeq_set_length(&s, 0));
    EXPECT_TRUE(DDS_LongSeq_finalize(&s));
    // The record was never constructed as a live sequence: mark it so its
    // destructor finds nothing to do.
    DDS_LongSeq_initialize(&s);
}

TEST_F(SequenceTest, NewGivesOwnedEmptySequence)
{
    struct Case {
        DDS_ULong max;
        bool buffer;
    } cases[] = {{0, false}, {3, true}};
    // A maximum of 0 allocates no buffer, and a maximum of 3 does. In both cases the length starts
    // at 0 and the sequence owns its memory.
    for (const Case& c : cases) {
        DDS_LongSeq* s = DDS_LongSeq_new(c.max);
        ASSERT_NE(nullptr, s);
        EXPECT_TRUE(s->_owned);
        EXPECT_EQ(c.max, s->_maximum);
        EXPECT_EQ(0u, s->_length);
        EXPECT_EQ(c.buffer, s->_contiguousBuffer != nullptr);
        delete s;
    }
}

TEST_F(SequenceTest, MaximumAndLengthEdges)
{
    DDS_LongSeq s;
    fillLongs(s, {1, 2, 3, 4, 5});
    // Lowering the maximum below the length cuts the length too: five elements become 1, 2, 3.
    // Index 3 then equals the length, so get_reference gives null.
    EXPECT_TRUE(s.maximum(3));
    EXPECT_EQ(3u, s.length());
    EXPECT_EQ(nullptr, DDS_LongSeq_get_reference(&s, 3));
    // Growing again adds room but no elements, so the length stays 3 and the old values are
    // carried over.
    EXPECT_TRUE(s.maximum(6));
    EXPECT_EQ(3u, s.length());
    EXPECT_EQ(6u, s.maximum());
    EXPECT_EQ(3, s[2]);

    DDS_LongSeq e;
    struct Case {
        DDS_ULong length, max;
        bool ok;
        DDS_ULong wantMax, wantLength;
    } cases[] = {{5, 3, false, 0, 0}, {3, 5, true, 5, 3}, {1, 2, true, 5, 1}, {4, 4, true, 5, 4}};
    // The rows run in order on the same sequence, so each starts from what the one before left.
    // {5, 3} asks for more elements than the maximum it allows and changes nothing. {3, 5}
    // allocates five slots. {1, 2} and {4, 4} fit in those five, so the maximum neither shrinks
    // nor grows.
    for (const Case& c : cases) {
        EXPECT_EQ(c.ok, e.ensure_length(c.length, c.max) != 0) << c.length << "," << c.max;
        EXPECT_EQ(c.wantMax, e.maximum());
        EXPECT_EQ(c.wantLength, e.length());
    }
    // Setting the length does not allocate: 6 is past the maximum of 5 and is refused, while 5 is
    // accepted.
    EXPECT_FALSE(e.length(6));
    EXPECT_TRUE(e.length(5));
}

TEST_F(SequenceTest, AppendAndAutosize)
{
    // The constructor argument is the maximum; the length starts at 0.
    DDS_LongSeq s(4);
    for (DDS_Long i = 0; i < 4; ++i) {
        ASSERT_TRUE(s.append(i));
    }
    // A plain append fails on a full sequence. The autosize form grows it to the exact size
    // needed, here from 4 to 5.
    EXPECT_FALSE(s.append(9));
    EXPECT_TRUE(s.append_autosize(9));
    EXPECT_EQ(5u, s.maximum());
    EXPECT_EQ(5u, s.length());
    EXPECT_EQ(9, s[4]);
    EXPECT_TRUE(s.set_at(0, 42));
    EXPECT_EQ(42, s.get_at(0));
    // Index 5 is one past the last of five elements, and set_at does not extend the sequence.
    EXPECT_FALSE(s.set_at(5, 1));
}

TEST_F(SequenceTest, BufferSizeThatDoesNotFitIsRefused)
{
    DDS_LongSeq l;
    DDS_LongLongSeq ll;
    // 0x40000000 elements of 4 bytes make 2^32 bytes, one more than a 32-bit byte count can hold.
    // 0x20000000 elements of 8 bytes reach the same total. Wrapped to 32 bits, either would turn
    // into a request for 0 bytes.
    EXPECT_FALSE(l.maximum(0x40000000u));
    EXPECT_FALSE(ll.maximum(0x20000000u));
    EXPECT_FALSE(DDS_LongLongSeq_ensure_length(&ll, 1, 0xFFFFFFFFu));
    EXPECT_EQ(0u, ll.maximum());
    EXPECT_EQ(nullptr, DDS_LongLongSeq_new(0x20000000u));
    // A refused size leaves the sequence usable for a request that fits.
    EXPECT_TRUE(l.maximum(16));
}

TEST_F(SequenceTest, CopyAndCopyNoAlloc)
{
    DDS_LongSeq src, small(2), dst;
    fillLongs(src, {1, 2, 3});
    DDS_Long keep = 77;
    ASSERT_TRUE(small.append(keep));
    // The source has 3 elements and the destination room for 2. The copy is refused before
    // anything is written, so the single 77 is still there.
    EXPECT_FALSE(small.copy_no_alloc(src));
    EXPECT_EQ(1u, small.length());
    EXPECT_EQ(77, small[0]);
    EXPECT_EQ(&dst, DDS_LongSeq_copy(&dst, &src));
    EXPECT_EQ(3u, dst.length());
    EXPECT_EQ(0, dst.compare(src));
    // Equal contents in separate buffers: the copy is deep, and each sequence can release its own
    // memory.
    EXPECT_NE(dst.get_contiguous_buffer(), src.get_contiguous_buffer());
}

TEST_F(SequenceTest, CompareTable)
{
    // When one sequence is the start of the other, the result is the difference of the lengths, 2
    // - 5 = -3 in the first row. The last row checks the sign alone: 0x100 and 0x200 differ in a
    // single byte, 01 against 02, so a byte comparison gives a negative result in either byte
    // order.
    struct Case {
        std::vector<DDS_Long> a, b;
        int sign;
        DDS_Long exact;
        bool checkExact;
    } cases[] = {
        {{1, 2}, {1, 2, 3, 4, 5}, -1, -3, true},
        {{}, {}, 0, 0, true},
        {{1, 2, 3}, {1, 2, 3}, 0, 0, true},
        {{1, 2, 3}, {1, 2}, 1, 1, true},
        {{1, 0x100}, {1, 0x200}, -1, 0, false},
    };
    for (const Case& c : cases) {
        DDS_LongSeq a, b;
        fillLongs(a, c.a);
        fillLongs(b, c.b);
        const DDS_Long r = a.compare(b);
        // Reduces the result to -1, 0 or 1, because the size of a difference between elements is
        // not part of what is checked.
        EXPECT_EQ(c.sign, (r > 0) - (r < 0));
        if (c.checkExact) {
            EXPECT_EQ(c.exact, r);
        }
    }
}

TEST_F(SequenceTest, ToArrayTable)
{
    DDS_LongSeq empty;
    DDS_Long out[4] = {0, 0, 0, 0};
    EXPECT_TRUE(empty.to_array(out, 0));
    EXPECT_FALSE(empty.to_array(out, 1));

    DDS_LongSeq s;
    fillLongs(s, {1, 2, 3, 4});
    // Shortening the length leaves the values 3 and 4 in the slots behind it, which is what makes
    // them readable below.
    ASSERT_TRUE(s.length(2));
    // The limit is the maximum of 4 and not the length of 2, so 5 is refused and 4 is accepted.
    EXPECT_FALSE(s.to_array(out, 5));
    EXPECT_TRUE(s.to_array(out, 4));  // slots past the length up to the maximum
    EXPECT_EQ(3, out[2]);
    EXPECT_EQ(4, out[3]);
}

TEST_F(SequenceTest, LoanedSequenceRefusesChanges)
{
    DDS_Long lent[3] = {10, 20, 30};
    DDS_Long v = 5;
    DDS_Long out[3] = {0, 0, 0};
    DDS_LongSeq withMax(1);
    // This sequence already has a buffer for one element. A loan is accepted only when the maximum
    // is 0, so that no owned memory is lost behind the lent pointer.
    EXPECT_FALSE(withMax.loan_contiguous(lent, 2, 3));

    DDS_LongSeq s;
    // Two elements in use, with room for three in the lent array.
    ASSERT_TRUE(s.loan_contiguous(lent, 2, 3));
    EXPECT_FALSE(s.has_ownership());
    EXPECT_FALSE(s.loan_contiguous(lent, 2, 3));
    DDS_LongSeq src;
    fillLongs(src, {1});
    // From here to copy_no_alloc, each call would write to, replace or release memory that belongs
    // to the lender, so each must fail.
    EXPECT_FALSE(DDS_LongSeq_set(&s, 0, &v));
    EXPECT_FALSE(DDS_LongSeq_append(&s, &v));
    EXPECT_FALSE(s.maximum(5));
    EXPECT_FALSE(s.ensure_length(1, 3));
    EXPECT_EQ(nullptr, DDS_LongSeq_copy(&s, &src));
    EXPECT_FALSE(s.from_array(out, 1));
    EXPECT_FALSE(s.clear());
    EXPECT_FALSE(s.copy_no_alloc(src));
    // Reading and moving the length within the loan work.
    EXPECT_EQ(&lent[1], DDS_LongSeq_get_reference(&s, 1));
    EXPECT_EQ(2u, s.length());
    // The length may move up to the lent maximum of 3, which brings lent[2] into reach; 4 would
    // run past the lent array.
    EXPECT_TRUE(s.length(3));
    EXPECT_FALSE(s.length(4));
    EXPECT_TRUE(s.to_array(out, 3));
    EXPECT_EQ(30, out[2]);
    // The refused set above tried to store 5 at index 0, and the lender's value is untouched.
    EXPECT_EQ(10, lent[0]);

    // Giving the loan back restores an owned, empty sequence without a buffer. A second unloan
    // finds no loan and fails.
    EXPECT_TRUE(s.unloan());
    EXPECT_TRUE(s.has_ownership());
    EXPECT_EQ(0u, s.maximum());
    EXPECT_EQ(nullptr, s.get_contiguous_buffer());
    EXPECT_FALSE(s.unloan());
    // The pointers are out of order on purpose of the check: index 0 must give 30 and index 1 must
    // give 10, which happens only if elements are reached through the pointer table.
    DDS_Long* ptrs[2] = {&lent[2], &lent[0]};
    ASSERT_TRUE(s.loan_discontiguous(ptrs, 2, 2));
    EXPECT_EQ(&lent[2], DDS_LongSeq_get_reference(&s, 0));
    EXPECT_EQ(ptrs, s.get_discontiguous_buffer());
    EXPECT_TRUE(s.to_array(out, 2));
    EXPECT_EQ(30, out[0]);
    EXPECT_EQ(10, out[1]);
    // A copy from a discontiguous loan reaches the lent elements.
    DDS_LongSeq fromLoan;
    ASSERT_EQ(&fromLoan, DDS_LongSeq_copy(&fromLoan, &s));
    EXPECT_EQ(30, fromLoan[0]);
    EXPECT_EQ(0, fromLoan.compare(s));
    // Without this the sequence would still be on loan when it is destroyed, and finalising a loan
    // fails, as the next test shows.
    EXPECT_TRUE(s.unloan());
}

TEST_F(SequenceTest, FinalizeOfLoanFailsOnce)
{
    DDS_Long lent[2] = {1, 2};
    DDS_LongSeq s;
    ASSERT_TRUE(s.loan_contiguous(lent, 2, 2));
    // Finalising a loan reports failure and leaves the lent pointer in place, yet the record stops
    // counting as initialised. The second call therefore finds nothing to do and succeeds.
    EXPECT_FALSE(DDS_LongSeq_finalize(&s));
    EXPECT_FALSE(DDS_LongSeq_is_initialized(&s));
    EXPECT_EQ(lent, s._contiguousBuffer);
    EXPECT_TRUE(DDS_LongSeq_finalize(&s));
}

TEST_F(SequenceTest, LoanAfterMaximumLoweredToZeroReachesLentElements)
{
    DDS_Long lent[2] = {8, 9};
    DDS_Long* ptrs[2] = {&lent[1], &lent[0]};
    DDS_LongSeq s;
    fillLongs(s, {1, 2, 3});
    // The sequence gives up its own storage, which makes it eligible for a loan again.
    ASSERT_TRUE(s.maximum(0));
    ASSERT_TRUE(s.loan_discontiguous(ptrs, 2, 2));
    // Index 0 must lead to lent[1] through the pointer table, not to anything left from the
    // earlier contiguous buffer.
    EXPECT_EQ(&lent[1], DDS_LongSeq_get_reference(&s, 0));
    EXPECT_TRUE(s.unloan());
}

TEST_F(SequenceTest, AssignmentReportsFailedCopy)
{
    DDS_Long lent[1] = {1};
    DDS_LongSeq src, dst;
    fillLongs(src, {4, 5});
    ::testing::internal::CaptureStdout();
    DDS_LongSeq& same = dst;
    // Assigning a sequence to itself must be silent, since nothing has to be copied.
    dst = same;
    EXPECT_EQ("", ::testing::internal::GetCapturedStdout());
    ASSERT_TRUE(dst.loan_contiguous(lent, 1, 1));
    ::testing::internal::CaptureStdout();
    dst = src;
    // Assignment has no result that tells of a failed copy, so the printed message is the sign of
    // it. The destination keeps its loan and its length of 1.
    EXPECT_EQ("Seq_copy failed.\n", ::testing::internal::GetCapturedStdout());
    EXPECT_EQ(1u, dst.length());
    EXPECT_EQ(lent, dst.get_contiguous_buffer());
    EXPECT_TRUE(dst.unloan());
    dst = src;
    EXPECT_EQ(0, dst.compare(src));
}

TEST_F(SequenceTest, ShallowCopyMovesTheBuffer)
{
    DDS_LongSeq tmp, dst;
    fillLongs(tmp, {1, 2});
    DDS_Long* buf = tmp.get_contiguous_buffer();
    // Both records now point at one buffer, without a copy of the elements.
    DDS_LongSeq_shallow_copy(&dst, &tmp);
    EXPECT_EQ(buf, dst.get_contiguous_buffer());
    // Resets the record without releasing the buffer. Otherwise both destructors would release the
    // same memory.
    DDS_LongSeq_initialize(&tmp);  // the temporary no longer owns it
}

TEST_F(SequenceTest, InstanceHandlesCompareWholeRecords)
{
    DDS_InstanceHandle_t h[2];
    // Handles are compared as bytes over the whole record, so the arrays are cleared first; the
    // valid flag is then the one difference, 0 against 1.
    memset(h, 0, sizeof(h));
    h[1].valid = 1;
    DDS_InstanceHandleSeq a, b;
    ASSERT_TRUE(a.from_array(h, 1));
    ASSERT_TRUE(b.from_array(h + 1, 1));
    EXPECT_LT(a.compare(b), 0);
}

// The last three fields are the calls expected during the one change of the maximum from max to
// newMax, with length elements stored.
struct GrowCase {
    const char* name;
    DDS_ULong length, max, newMax;
    int init, copy, fini;
};

// Growth makes a new buffer: its slots are all initialised, the elements in use are copied, and
// the old slots are all finalised. Going from 1/3 to 4 gives 4, 1 and 3 calls, so the old maximum
// counts for finalising and not the length. Lowering 5 to 3 finalises the two slots cut off and
// copies nothing.
TEST_F(SequenceTest, ElementFunctionCallsWhenTheMaximumChanges)
{
    const GrowCase cases[] = {
        {"grow 2/2 to 5", 2, 2, 5, 5, 2, 2},
        {"grow from 0", 0, 0, 5, 5, 0, 0},
        {"grow 1/3 to 4", 1, 3, 4, 4, 1, 3},
        {"lower 5 to 3 finalises two", 5, 5, 3, 0, 0, 2},
        {"same", 2, 2, 2, 0, 0, 0},
    };
    for (const GrowCase& c : cases) {
        ItemSeq s;
        ASSERT_TRUE(s.maximum(c.max));
        for (DDS_ULong i = 0; i < c.length; ++i) {
            ASSERT_TRUE(s.append(makeItem("x")));
        }
        // Drops the calls made while filling the sequence, so that the counts below belong to the
        // change alone.
        g_calls = seqtest::Calls();
        ASSERT_TRUE(s.maximum(c.newMax)) << c.name;
        EXPECT_EQ(c.init, g_calls.init) << c.name;
        EXPECT_EQ(c.copy, g_calls.copy) << c.name;
        EXPECT_EQ(c.fini, g_calls.fini) << c.name;
        for (DDS_ULong i = 0; i < s.length(); ++i) {
            EXPECT_STREQ("x", s[i].text);
        }
    }
}

TEST_F(SequenceTest, ClearFinalisesEverySlotWithTheCopiedFlag)
{
    ItemSeq s(4);
    // The flag starts out false and becomes true once an element has been copied in, which is when
    // the sequence starts to hold texts of its own.
    EXPECT_FALSE(s._allocMemory);
    ASSERT_TRUE(s.append(makeItem("a")));
    EXPECT_TRUE(s._allocMemory);
    g_calls = seqtest::Calls();
    EXPECT_TRUE(s.clear());
    // All four slots are finalised although one is in use. The three others hold null, so a single
    // text is freed.
    EXPECT_EQ(4, g_calls.fini);
    EXPECT_EQ(1, g_calls.finiFreed);
}

TEST_F(SequenceTest, TextsStoredThroughReferenceStayWithTheCaller)
{
    char text[] = "mine";
    TextSeq s;
    // The tests initialise and finalise this plain record by hand, in contrast to ItemSeq, which
    // is made with a maximum directly.
    TextSeq_initialize(&s);
    ASSERT_TRUE(TextSeq_ensure_length(&s, 1, 1));
    // Stores a pointer to a stack array without going through a copy, so the sequence's flag for
    // owned texts stays false. If clear freed the text, it would release memory that never came
    // from the pool.
    TextSeq_get_reference(&s, 0)->text = text;
    ASSERT_TRUE(TextSeq_clear(&s));
    EXPECT_EQ(1, g_calls.fini);
    EXPECT_EQ(0, g_calls.finiFreed);
    EXPECT_TRUE(TextSeq_finalize(&s));
}

TEST_F(SequenceTest, CompareOfElementRecordsAndOfTexts)
{
    const Item items[] = {makeItem("k1"), makeItem("k2")};
    ItemSeq ia, ib;
    ASSERT_TRUE(ia.from_array(items, 2));
    ASSERT_TRUE(ib.from_array(items, 2));
    // ItemSeq compares bytes, so two copies of "k1" differ by their text pointers. TextSeq below
    // goes through ItemCompare and finds the same items equal.
    EXPECT_NE(0, ia.compare(ib));  // separately allocated texts

    TextSeq ta, tb;
    TextSeq_initialize(&ta);
    TextSeq_initialize(&tb);
    ASSERT_TRUE(TextSeq_from_array(&ta, items, 2));
    ASSERT_TRUE(TextSeq_from_array(&tb, items, 2));
    EXPECT_EQ(0, TextSeq_compare(&ta, &tb));
    // Turns tb into "k1", "k1". The second element then decides: "k2" against "k1" is positive.
    ASSERT_TRUE(TextSeq_set(&tb, 1, &items[0]));
    EXPECT_GT(TextSeq_compare(&ta, &tb), 0);
    tb = ta;
    EXPECT_EQ(0, TextSeq_compare(&ta, &tb));
    EXPECT_TRUE(TextSeq_finalize(&ta));
    EXPECT_TRUE(TextSeq_finalize(&tb));
}

TEST_F(SequenceTest, FailedElementCopyIsReportedAndGrowthUndone)
{
    ItemSeq s(2);
    ASSERT_TRUE(s.append(makeItem("a")));
    ASSERT_TRUE(s.append(makeItem("b")));
    // Kept so that the check after the failed growth can tell that the old buffer is still in use
    // and was not swapped for a new one.
    Item* before = s.get_contiguous_buffer();
    g_calls.failCopy = true;
    // Growing to 3 has to copy the elements, and the copy fails. The sequence must drop the new
    // buffer and keep its maximum of 2.
    EXPECT_FALSE(s.append_autosize(makeItem("c")));
    EXPECT_EQ(2u, s.maximum());
    EXPECT_EQ(before, s.get_contiguous_buffer());
    EXPECT_FALSE(s.set_at(0, makeItem("z")));
    EXPECT_FALSE(s.maximum(3));
    EXPECT_EQ(2u, s.length());

    ItemSeq dst(2);
    EXPECT_FALSE(dst.copy_no_alloc(s));
    ItemSeq other;
    EXPECT_EQ(nullptr, ItemSeq_copy(&other, &s));
    const Item arr[1] = {makeItem("q")};
    EXPECT_FALSE(other.from_array(arr, 1));
    // The texts must start as null, because ItemCopyEx releases the destination's old text before
    // it stores a new one.
    Item out[2] = {{nullptr}, {nullptr}};
    EXPECT_FALSE(s.to_array(out, 2));
    g_calls.failCopy = false;
    EXPECT_STREQ("b", s[1].text);
    EXPECT_TRUE(s.to_array(out, 2));
    EXPECT_STREQ("a", out[0].text);
    // to_array made separate copies, which belong to this test and are not released with the
    // sequence.
    ItemFinalizeEx(&out[0], nullptr, DDS_BOOLEAN_TRUE);
    ItemFinalizeEx(&out[1], nullptr, DDS_BOOLEAN_TRUE);
}

TEST_F(SequenceTest, AssignedMembersAssignOnSetAndCopyBytesOtherwise)
{
    RecSeq s;
    RecSeq_initialize(&s);
    Rec r;
    DDS_Long vals[2] = {3, 4};
    ASSERT_TRUE(r.values.from_array(vals, 2));
    r.id = 9;
    // Storing an element goes through Rec's assignment, so the slot gets an inner buffer apart
    // from the one in r.
    ASSERT_TRUE(RecSeq_append_autosize(&s, &r));
    Rec* slot = RecSeq_get_reference(&s, 0);
    ASSERT_NE(nullptr, slot);
    EXPECT_EQ(9, slot->id);
    EXPECT_EQ(0, slot->values.compare(r.values));
    EXPECT_NE(slot->values.get_contiguous_buffer(), r.values.get_contiguous_buffer());

    RecSeq c;
    RecSeq_initialize(&c);
    ASSERT_EQ(&c, RecSeq_copy(&c, &s));  // bytes: shares the inner buffer
    EXPECT_EQ(slot->values.get_contiguous_buffer(),
              RecSeq_get_reference(&c, 0)->values.get_contiguous_buffer());
    // The inner buffer is shared with s, and releasing c must leave it alone for the slot that
    // still uses it.
    EXPECT_TRUE(RecSeq_finalize(&c));
    // The sequence never finalises what its elements hold.
    EXPECT_TRUE(DDS_LongSeq_finalize(&slot->values));
    // Has to come last, because slot points into the buffer that this call releases.
    EXPECT_TRUE(RecSeq_finalize(&s));
}

TEST_F(SequenceTest, PointerMembersNeverTouchTheEntities)
{
    seqtest::Entity e[3] = {{1}, {2}, {3}};
    DDS::EntityPtr ptrs[3] = {&e[0], &e[1], &e[2]};
    DDS::EntityPtr reversed[3] = {&e[2], &e[1], &e[0]};
    {
        DDS::EntitySeq a, b, c;
        ASSERT_TRUE(a.from_array(ptrs, 3));
        ASSERT_EQ(&b, DDS::EntitySeq_copy(&b, &a));
        ASSERT_TRUE(c.from_array(reversed, 3));
        EXPECT_EQ(&e[1], b[1]);
        EXPECT_EQ(0, a.compare(b));
        // The same pointers in another order. Only inequality is checked, because the sign would
        // depend on where the entities lie in memory.
        EXPECT_NE(0, a.compare(c));
        DDS::EntityPtr extra = &e[0];
        EXPECT_TRUE(DDS::EntitySeq_append_autosize(&a, &extra));
        // The reference is the address of the pointer slot, not the address of the entity it
        // points to.
        EXPECT_EQ(&a._contiguousBuffer[3], DDS::EntitySeq_get_reference(&a, 3));
    }
    // Read after the inner block has ended, so the destructors of the three sequences are covered
    // as well.
    EXPECT_EQ(2, e[1].v);
}

TEST_F(SequenceTest, GeneratedShapeWorksWithMixedLinkage)
{
    MsgSeq a(2), b;
    ASSERT_TRUE(a.append(makeItem("m")));
    MsgSeq_shallow_copy(&b, &a);
    EXPECT_EQ(a.get_contiguous_buffer(), b.get_contiguous_buffer());
    MsgSeq_initialize(&b);  // b gave its view back; a still owns the buffer
    // The copy constructor copies the elements, so c stays valid apart from a, unlike the shared
    // view made above.
    MsgSeq c(a);
    EXPECT_STREQ("m", c[0].text);
    EXPECT_NE(0, c.compare(a));  // element records hold their own texts
}

// Arguments that point into the sequence itself, for every element kind:
// each kind gives how to make its i-th value and how to read one back.
struct LongKind {
    typedef DDS_LongSeq Seq;
    typedef DDS_Long T;
    // The offset keeps values apart from indexes, so that an index returned by mistake would not
    // pass for a value.
    static T make(int i) { return 100 + i; }
    static std::string text(const T& v) { return std::to_string(v); }
};
// Its make hands out pointers to static, writable storage that holds four texts, so i must be 0 to
// 3 and the caller must not free the result.
struct StringKind {
    typedef DDS_StringSeq Seq;
    typedef DDS_String T;
    static T make(int i)
    {
        static char texts[4][8] = {"zero", "one", "two", "three"};
        return texts[i];
    }
    static std::string text(const T& v) { return v == nullptr ? "(null)" : v; }
};
struct ItemKind {
    typedef ItemSeq Seq;
    typedef Item T;
    // Borrows the static text of StringKind; the sequence makes its own copy when the item is
    // stored.
    static T make(int i) { return makeItem(StringKind::make(i)); }
    static std::string text(const T& v) { return v.text == nullptr ? "(null)" : v.text; }
};
struct RecKind {
    typedef RecSeq Seq;
    typedef Rec T;
    // Inner values stay empty: the sequence never finalises what its
    // elements hold, and bytewise copies would share them.
    static T make(int i)
    {
        Rec r;
        r.id = i;
        return r;
    }
    static std::string text(const T& v) { return std::to_string(v.id); }
};

// Ops of each kind, reached through its C functions.
#define SEQ_KIND_OPS(K, TSeq)                                                                     \
    static void init(TSeq* s) { TSeq##_initialize(s); }                                            \
    static bool fin(TSeq* s) { return TSeq##_finalize(s); }                                        \
    static bool fromArray(TSeq* s, const K::T* a, DDS_ULong n) { return TSeq##_from_array(s, a, n); } \
    static bool appendAuto(TSeq* s, const K::T* v) { return TSeq##_append_autosize(s, v); }        \
    static bool set(TSeq* s, DDS_ULong i, const K::T* v) { return TSeq##_set(s, i, v); }           \
    static K::T* ref(TSeq* s, DDS_ULong i) { return TSeq##_get_reference(s, i); }                  \
    static TSeq* copy(TSeq* s, const TSeq* o) { return TSeq##_copy(s, o); }                        \
    static bool loan(TSeq* s, K::T* b, DDS_ULong n, DDS_ULong m) { return TSeq##_loan_contiguous(s, b, n, m); } \
    static bool unloan(TSeq* s) { return TSeq##_unloan(s); }
// Each Ops type joins the values of a kind with the calls of its sequence, so the templates below
// are written once for the four element kinds.
struct LongOps : LongKind { SEQ_KIND_OPS(LongKind, DDS_LongSeq) };
struct StringOps : StringKind { SEQ_KIND_OPS(StringKind, DDS_StringSeq) };
struct ItemOps : ItemKind { SEQ_KIND_OPS(ItemKind, ItemSeq) };
struct RecOps : RecKind { SEQ_KIND_OPS(RecKind, RecSeq) };
#undef SEQ_KIND_OPS

// Turns the elements into strings through get_reference, so that the tests compare contents and
// not pointers.
template <class K>
std::vector<std::string> texts(typename K::Seq* s)
{
    std::vector<std::string> out;
    for (DDS_ULong i = 0; i < s->_length; ++i) {
        out.push_back(K::text(*K::ref(s, i)));
    }
    return out;
}

// A full owned sequence of three values.
template <class K>
void fillThree(typename K::Seq* s)
{
    // Needed for the plain records. On a sequence that was already constructed and is still empty
    // it merely sets the start state again.
    K::init(s);
    for (int i = 0; i < 3; ++i) {
        const typename K::T v = K::make(i);
        ASSERT_TRUE(K::appendAuto(s, &v));
    }
    // Each append grows the maximum by what it needs, so three appends leave no spare slot and the
    // next one has to reallocate.
    ASSERT_EQ(3u, s->_maximum);
}

template <class K>
void selfAliasingArguments()
{
    typedef typename K::Seq Seq;
    // Computed without a sequence, so the expected texts do not depend on the operations under
    // test.
    const std::string t0 = K::text(K::make(0)), t1 = K::text(K::make(1)), t2 = K::text(K::make(2));
    {
        SCOPED_TRACE("append_autosize of an own element on a full sequence");
        Seq s;
        fillThree<K>(&s);
        // The argument points into the old buffer, which growth replaces. The value must be taken
        // before that buffer goes, giving t0, t1, t2, t1.
        ASSERT_TRUE(K::appendAuto(&s, K::ref(&s, 1)));
        EXPECT_EQ((std::vector<std::string>{t0, t1, t2, t1}), texts<K>(&s));
        K::fin(&s);
    }
    {
        SCOPED_TRACE("set of an element to itself");
        Seq s;
        fillThree<K>(&s);
        // Source and destination are one slot. For Item, passing that straight to ItemCopyEx would
        // lose the text.
        ASSERT_TRUE(K::set(&s, 2, K::ref(&s, 2)));
        EXPECT_EQ((std::vector<std::string>{t0, t1, t2}), texts<K>(&s));
        K::fin(&s);
    }
    {
        SCOPED_TRACE("from_array of the own buffer, whole and shifted");
        Seq s;
        fillThree<K>(&s);
        ASSERT_TRUE(K::fromArray(&s, s._contiguousBuffer, 3));
        EXPECT_EQ((std::vector<std::string>{t0, t1, t2}), texts<K>(&s));
        // Source and destination overlap by one slot: slot 0 takes the old slot 1 and slot 1 the
        // old slot 2, so t0, t1, t2 becomes t1, t2.
        ASSERT_TRUE(K::fromArray(&s, s._contiguousBuffer + 1, 2));
        EXPECT_EQ((std::vector<std::string>{t1, t2}), texts<K>(&s));
        K::fin(&s);
    }
    {
        SCOPED_TRACE("copy into itself and from a view of the own buffer");
        Seq s, view;
        fillThree<K>(&s);
        EXPECT_EQ(&s, K::copy(&s, &s));
        K::init(&view);
        // The view is a different record over the same buffer, so comparing the addresses of the
        // two sequences is not enough to notice the overlap.
        ASSERT_TRUE(K::loan(&view, s._contiguousBuffer, 3, 3));
        EXPECT_EQ(&s, K::copy(&s, &view));
        EXPECT_EQ((std::vector<std::string>{t0, t1, t2}), texts<K>(&s));
        // Comes before the finalise, which would report failure on a sequence still on loan, and
        // before s releases the buffer that the view points into.
        ASSERT_TRUE(K::unloan(&view));
        K::fin(&view);
        K::fin(&s);
    }
}

TEST_F(SequenceTest, ArgumentsPointingIntoTheSequenceItself)
{
    selfAliasingArguments<LongOps>();
    selfAliasingArguments<StringOps>();
    selfAliasingArguments<ItemOps>();
    selfAliasingArguments<RecOps>();
}

TEST_F(SequenceTest, CppMembersTakeOwnElements)
{
    DDS_LongSeq longs(2);
    ASSERT_TRUE(longs.append(7));
    ASSERT_TRUE(longs.append(8));
    // The argument is a reference into the full buffer that this call has to replace; 7 must still
    // arrive at index 2.
    ASSERT_TRUE(longs.append_autosize(longs[0]));
    EXPECT_EQ(7, longs[2]);
    // The contents are 7, 8, 7 here. Starting one element in gives 8, 7.
    ASSERT_TRUE(longs.from_array(longs.get_contiguous_buffer() + 1, 2));
    EXPECT_EQ(8, longs[0]);
    EXPECT_EQ(7, longs[1]);

    ItemSeq items(1);
    ASSERT_TRUE(items.append(makeItem("a")));
    // The maximum is 1 and the slot is taken, so this append and the next both grow the sequence
    // while their argument lies inside it.
    ASSERT_TRUE(items.append_autosize(items[0]));
    ASSERT_TRUE(items.append_autosize(items[1]));
    ASSERT_TRUE(items.set_at(1, items[1]));
    ASSERT_EQ(3u, items.length());
    for (DDS_ULong i = 0; i < 3; ++i) {
        EXPECT_STREQ("a", items[i].text) << i;
    }
}

}  // namespace
