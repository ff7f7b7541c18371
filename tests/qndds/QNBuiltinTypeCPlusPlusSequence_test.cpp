// The C++ members of the sequence classes added with the entity classes:
// one table of the growth, lending, array, copying and comparison rules run
// over each.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <type_traits>

#include "DDSMsgStatisticsInfo.h"
#include "ListenerImpl.h"
#include "PublicationBuiltinTopicData.h"
#include "QNBuiltinTypes.h"
#include "QNDDSCppWrapper.h"
#include "QNDynamicData.h"
#include "QNUserSequence.h"
#include "SampleInfo.h"
#include "SubscriptionBuiltinTopicData.h"

// A sequence of a generated type: declared as generated C++ headers declare
// it, its operations defined as generated sources define them.
typedef struct UserPoint {
    DDS_Long x;
    DDS_Long y;
} UserPoint;
DDS_USER_SEQUENCE_CPP(UserPointSeq, UserPoint);
#define T UserPoint
#define TSeq UserPointSeq
#include "QNSequence.cpp"
#include "QNCPlusPlusSequence.cpp"
#undef T
#undef TSeq

namespace {

// How the elements of a class are made, told apart and released. By
// default an element is a record of plain bytes; value i has every byte i + 1.
template <class E, class = void>
struct Element {
    static constexpr bool kDistinct = true;
    static constexpr bool kOrderedCompare = true;  // the sign follows the bytes
    static constexpr bool kDefaultCopies = true;
    static E make(int i)
    {
        E e;
        memset(static_cast<void*>(&e), i + 1, sizeof(e));
        return e;
    }
    static void release(E&) {}
    static bool sharesContent(const E&, const E&) { return false; }
};

// Records with embedded sequences (the builtin topic data): only their
// default value, whose sequences hold nothing.
template <class E>
struct Element<E, typename std::enable_if<!std::is_trivially_destructible<E>::value>::type> {
    static constexpr bool kDistinct = false;
    static constexpr bool kOrderedCompare = true;
    static constexpr bool kDefaultCopies = true;
    static E make(int) { return E(); }
    static void release(E&) {}
    static bool sharesContent(const E&, const E&) { return false; }
};

template <>
struct Element<DDS_String> {
    static constexpr bool kDistinct = true;
    static constexpr bool kOrderedCompare = true;  // string by string
    static constexpr bool kDefaultCopies = true;
    static DDS_String make(int i)
    {
        std::string text = "text" + std::to_string(i);
        DDS_String src = &text[0];
        DDS_String e = nullptr;
        EXPECT_TRUE(DDS_StringCopyEx(&e, &src, nullptr, nullptr));
        return e;
    }
    static void release(DDS_String& e) { DDS_StringFinalizeEx(&e, nullptr, DDS_BOOLEAN_TRUE); }
    static bool sharesContent(const DDS_String& a, const DDS_String& b) { return a == b && a != nullptr; }
};

// Dynamic data of the DDS_KeyedString type, value i with key "k<i>". A
// default element binds no type, and the element copy refuses an unbound
// source, so a sequence of default elements does not copy.
template <>
struct Element<QNDynamicData> {
    static constexpr bool kDistinct = true;
    static constexpr bool kOrderedCompare = false;  // equal or not, no order
    static constexpr bool kDefaultCopies = false;
    static QNDynamicData make(int i)
    {
        QNDynamicData e;
        EXPECT_TRUE(QNDynamicDataInitializeEx(&e, nullptr, DDS_BOOLEAN_FALSE));
        EXPECT_EQ(DDS_RETCODE_OK, QNDynamicDataBindType(&e, DDS_KeyedStringGetInnerTypeCode(nullptr)));
        EXPECT_EQ(DDS_RETCODE_OK, QNDynamicDataSetString(&e, "key", -1, ("k" + std::to_string(i)).c_str()));
        return e;
    }
    static void release(QNDynamicData& e) { QNDynamicDataFinalizeEx(&e, nullptr, DDS_BOOLEAN_FALSE); }
    static bool sharesContent(const QNDynamicData& a, const QNDynamicData& b)
    {
        return a._buffer._membersBuffer == b._buffer._membersBuffer && a._buffer._membersBuffer != nullptr;
    }
};

// N made elements, value First + i at index i, released at scope end.
template <class E, int N, int First = 0>
struct Values {
    E v[N];
    Values()
    {
        for (int i = 0; i < N; ++i) {
            v[i] = Element<E>::make(First + i);
        }
    }
    ~Values()
    {
        for (int i = 0; i < N; ++i) {
            Element<E>::release(v[i]);
        }
    }
    Values(const Values&) = delete;
    Values& operator=(const Values&) = delete;
};

template <class TSeq>
struct CppSequence : ::testing::Test {};

typedef ::testing::Types<DDS_SampleInfoSeq, DDS_QosPolicyCountSeq, DDS::PublisherSeq, DDS::SubscriberSeq,
                         DDS::DataReaderSeq, DDS_InstanceHandleSeq, DDS_ParticipantBuiltinTopicDataSeq,
                         DDS_PublicationBuiltinTopicDataSeq, DDS_SubscriptionBuiltinTopicDataSeq,
                         DDS_TopicBuiltinTopicDataSeq, DDSEntityMsgStatisticsInfoSeq, QNDynamicDataSeq,
                         DDS_StringSeq, UserPointSeq>
    Sequences;
TYPED_TEST_SUITE(CppSequence, Sequences);

template <class TSeq>
using ElementOf = typename std::remove_reference<decltype(std::declval<TSeq&>()[0])>::type;

TYPED_TEST(CppSequence, GrowthLendingAndComparison)
{
    typedef TypeParam Seq;
    typedef ElementOf<Seq> E;
    typedef Element<E> Kind;
    Values<E, 5> values;
    const E& e = values.v[0];

    // Growth: an empty owning sequence refuses append; append_autosize grows by one.
    Seq grown;
    EXPECT_EQ(0u, grown.length());
    EXPECT_EQ(0u, grown.maximum());
    EXPECT_TRUE(grown.has_ownership());
    EXPECT_FALSE(grown.append(e));
    EXPECT_TRUE(grown.append_autosize(e));
    EXPECT_EQ(1u, grown.length());
    EXPECT_EQ(1u, grown.maximum());
    EXPECT_TRUE(grown.append_autosize(e));
    EXPECT_EQ(2u, grown.maximum());

    // A lower maximum cuts the length without reallocating.
    Seq ten(10);
    EXPECT_FALSE(ten.length(11));
    EXPECT_TRUE(ten.length(5));
    const E* tenBuffer = ten.get_contiguous_buffer();
    EXPECT_TRUE(ten.maximum(3));
    EXPECT_EQ(3u, ten.length());
    EXPECT_EQ(3u, ten.maximum());
    EXPECT_EQ(tenBuffer, ten.get_contiguous_buffer());
    EXPECT_TRUE(ten.ensure_length(2, 2));  // never lowers the maximum
    EXPECT_EQ(3u, ten.maximum());

    // Lending: only an empty owning sequence takes a loan, and a lent one
    // refuses what would grow or release it but reads and sets its length.
    Seq withMax(10);
    E buffer[4] = {};
    EXPECT_FALSE(withMax.loan_contiguous(buffer, 0, 4));
    Seq lent;
    EXPECT_TRUE(lent.loan_contiguous(buffer, 2, 4));
    EXPECT_FALSE(lent.has_ownership());
    EXPECT_FALSE(lent.loan_contiguous(buffer, 2, 4));
    EXPECT_FALSE(lent.append(e));
    EXPECT_FALSE(lent.append_autosize(e));
    EXPECT_FALSE(lent.set_at(0, e));
    EXPECT_FALSE(lent.maximum(8));
    EXPECT_FALSE(lent.ensure_length(1, 4));
    EXPECT_FALSE(lent.copy_no_alloc(grown));
    EXPECT_FALSE(lent.clear());
    EXPECT_EQ(2u, lent.length());
    EXPECT_EQ(buffer, lent.get_contiguous_buffer());
    EXPECT_EQ(&buffer[1], &lent[1]);
    EXPECT_TRUE(lent.length(3));
    EXPECT_TRUE(lent.unloan());
    EXPECT_EQ(0u, lent.length());
    EXPECT_EQ(0u, lent.maximum());
    EXPECT_TRUE(lent.has_ownership());
    EXPECT_FALSE(lent.unloan());

    // Arrays: from_array sets length and maximum to exactly the count.
    Values<E, 4> four;
    Seq two(2);
    EXPECT_TRUE(two.from_array(four.v, 4));
    EXPECT_EQ(4u, two.length());
    EXPECT_EQ(4u, two.maximum());
    EXPECT_FALSE(two.to_array(four.v, 5));
    EXPECT_TRUE(two.to_array(four.v, 0));
    EXPECT_TRUE(two.to_array(four.v, 4));
    Seq lentAgain;
    ASSERT_TRUE(lentAgain.loan_contiguous(buffer, 1, 4));
    EXPECT_FALSE(lentAgain.from_array(four.v, 4));
    EXPECT_TRUE(lentAgain.unloan());

    // to_array is bounded by the maximum, not the length: elements between
    // the two are copied out too.
    Seq cut;
    ASSERT_TRUE(cut.from_array(values.v, 4));
    ASSERT_TRUE(cut.length(2));
    Values<E, 4, 5> out;
    EXPECT_FALSE(cut.to_array(out.v, 5));
    EXPECT_TRUE(cut.to_array(out.v, 4));
    Seq outSeq, firstFour;
    ASSERT_TRUE(outSeq.from_array(out.v, 4));
    ASSERT_TRUE(firstFour.from_array(values.v, 4));
    EXPECT_EQ(0, outSeq.compare(firstFour));
    // A lent sequence gives its elements out the same way, up to its maximum.
    Seq lentOut;
    ASSERT_TRUE(lentOut.loan_contiguous(four.v, 1, 3));
    EXPECT_TRUE(lentOut.to_array(out.v, 3));
    EXPECT_FALSE(lentOut.to_array(out.v, 4));
    EXPECT_TRUE(lentOut.unloan());

    // Destroying a lent sequence leaves the lent buffer and its elements to
    // the lender (the leak and double-free checks see the rest).
    {
        Values<E, 3> held;
        unsigned char before[sizeof(held.v)];
        memcpy(before, static_cast<const void*>(held.v), sizeof(held.v));
        {
            Seq contiguous;
            ASSERT_TRUE(contiguous.loan_contiguous(held.v, 2, 3));
        }
        EXPECT_EQ(0, memcmp(before, static_cast<const void*>(held.v), sizeof(held.v)));
        E* pointers[3] = {&held.v[0], &held.v[1], &held.v[2]};
        {
            Seq discontiguous;
            ASSERT_TRUE(discontiguous.loan_discontiguous(pointers, 3, 3));
            EXPECT_EQ(&held.v[2], &discontiguous[2]);
            EXPECT_EQ(pointers, discontiguous.get_discontiguous_buffer());
        }
        EXPECT_EQ(&held.v[0], pointers[0]);
        EXPECT_EQ(&held.v[2], pointers[2]);
        EXPECT_EQ(0, memcmp(before, static_cast<const void*>(held.v), sizeof(held.v)));
    }

    // Comparison: lengths first, then element by element.
    Seq five(5);
    five.length(5);
    EXPECT_EQ(-3, grown.compare(five));
    EXPECT_EQ(3, five.compare(grown));
    Seq same, other;
    ASSERT_TRUE(same.from_array(values.v, 2));
    ASSERT_TRUE(other.from_array(values.v + 1, 2));
    Seq sameAgain;
    ASSERT_TRUE(sameAgain.from_array(values.v, 2));
    EXPECT_EQ(0, same.compare(sameAgain));
    if (Kind::kDistinct && Kind::kOrderedCompare) {
        EXPECT_LT(same.compare(other), 0);
        EXPECT_GT(other.compare(same), 0);
    } else if (Kind::kDistinct) {
        EXPECT_NE(0, same.compare(other));
    }

    // Copies hold their own elements: a deep copy of each, compared equal.
    Seq copy(grown);
    EXPECT_EQ(2u, copy.length());
    EXPECT_EQ(2u, copy.maximum());
    EXPECT_TRUE(copy.has_ownership());
    EXPECT_EQ(0, copy.compare(grown));
    EXPECT_NE(grown.get_contiguous_buffer(), copy.get_contiguous_buffer());
    EXPECT_FALSE(Kind::sharesContent(copy[0], grown[0]));
    Seq assigned;
    assigned = other;
    EXPECT_EQ(2u, assigned.length());
    EXPECT_TRUE(assigned.has_ownership());
    EXPECT_EQ(0, assigned.compare(other));
    EXPECT_FALSE(Kind::sharesContent(assigned[1], other[1]));
    Seq& alias = assigned;
    assigned = alias;
    EXPECT_EQ(0, assigned.compare(other));

    // Default elements (as a maximum makes them) copy too, except where the
    // element copy refuses them.
    Seq defaults;
    testing::internal::CaptureStdout();
    defaults = five;
    const std::string said = testing::internal::GetCapturedStdout();
    if (Kind::kDefaultCopies) {
        EXPECT_EQ("", said);
        EXPECT_EQ(5u, defaults.length());
        EXPECT_EQ(0, defaults.compare(five));
    } else {
        EXPECT_EQ("Seq_copy failed.\n", said);
    }
}

// A string sequence's copy duplicates every string: the copy lives on
// unchanged when the source changes or goes.
TEST(CppStringSequence, CopiesAreDeep)
{
    DDS_StringSeq* source = new DDS_StringSeq();
    char first[] = "first";
    char second[] = "second";
    ASSERT_TRUE(source->append_autosize(first));
    ASSERT_TRUE(source->append_autosize(second));
    EXPECT_NE(first, (*source)[0]);  // the sequence holds its own text
    DDS_StringSeq copied(*source);
    DDS_StringSeq assigned;
    assigned = *source;
    for (DDS_StringSeq* s : {&copied, &assigned}) {
        ASSERT_EQ(2u, s->length());
        EXPECT_NE((*source)[0], (*s)[0]);
        EXPECT_STREQ("first", (*s)[0]);
        EXPECT_STREQ("second", (*s)[1]);
    }
    char changed[] = "other";
    ASSERT_TRUE(source->set_at(0, changed));
    EXPECT_STREQ("other", (*source)[0]);
    EXPECT_STREQ("first", copied[0]);
    EXPECT_NE(0, copied.compare(*source));
    delete source;
    EXPECT_STREQ("first", copied[0]);
    EXPECT_STREQ("second", assigned[1]);
    EXPECT_EQ(0, copied.compare(assigned));
}

}  // namespace
