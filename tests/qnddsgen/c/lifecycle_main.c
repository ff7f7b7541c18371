/* Sample lifecycle and type codes of the generated C code of types.idl. */
#include <stdio.h>
#include <string.h>

#include "Check.h"
#include "TypeCodeText.h"
#include "types.h"

/* The private pool must outlive the samples made from it, so main destroys it after the last
   check. */
QNMemPool* testPoolCreate(void);
void testPoolDestroy(QNMemPool* pool);


/* Create, initialise with and without allocation, finalise and destroy one
 * sample of the type, with the process-wide pool and with a private one. */
#define LIFECYCLE(T, POOL)                                                         \
    do {                                                                           \
        T* a = T##CreateSample(POOL, true);                                        \
        T* b = T##CreateSample(POOL, false);                                       \
        T s;                                                                       \
        CHECK(a != NULL);                                                          \
        CHECK(b != NULL);                                                          \
        T##DestroySample(POOL, a);                                                 \
        T##DestroySample(POOL, b);                                                 \
        T##DestroySample(POOL, NULL);                                              \
        memset(&s, 0, sizeof s);                                                   \
        CHECK(T##InitializeEx(&s, POOL, true));                                    \
        T##FinalizeEx(&s, POOL, true);                                             \
        CHECK(T##InitializeEx(&s, POOL, false));                                   \
        T##FinalizeEx(&s, POOL, true);                                             \
        CHECK(T##Initialize(&s));                                                  \
        T##Finalize(&s);                                                           \
        CHECK(T##GetTypeCode() != NULL);                                           \
        CHECK(T##GetTypeCode() == T##GetTypeCode());                               \
        CHECK(T##GetInnerTypeCode() == T##GetTypeCode());                          \
    } while (0)

/* The last entry has no semicolon because the one after the call closes it. The expansion is a row
   of statements, so it cannot serve as the body of an if without braces. */
#define ALL_TYPES(POOL)                                                            \
    LIFECYCLE(Common_Stamp, POOL);                                                 \
    LIFECYCLE(Primitives, POOL);                                                   \
    LIFECYCLE(Texts, POOL);                                                        \
    LIFECYCLE(Arrays, POOL);                                                       \
    LIFECYCLE(Shape, POOL);                                                        \
    LIFECYCLE(ColoredShape, POOL);                                                 \
    LIFECYCLE(Flags, POOL);                                                        \
    LIFECYCLE(Node, POOL);                                                         \
    LIFECYCLE(ByLong, POOL);                                                       \
    LIFECYCLE(ByEnum, POOL);                                                       \
    LIFECYCLE(Stamp2, POOL);                                                       \
    LIFECYCLE(ByLong2, POOL);                                                      \
    LIFECYCLE(Outer_Inner_Holder, POOL);                                           \
    LIFECYCLE(Outer_Keyed, POOL);                                                  \
    LIFECYCLE(ShapeAlias, POOL);                                                   \
    LIFECYCLE(Frame, POOL);                                                        \
    LIFECYCLE(Small, POOL);                                                        \
    LIFECYCLE(Nest, POOL);                                                         \
    LIFECYCLE(Grid, POOL);                                                         \
    LIFECYCLE(Base, POOL);                                                         \
    LIFECYCLE(Exact, POOL);                                                        \
    LIFECYCLE(MutableExact, POOL);                                                 \
    LIFECYCLE(KeyStr, POOL);                                                       \
    LIFECYCLE(Pick, POOL);                                                         \
    LIFECYCLE(Unit2, POOL);                                                        \
    LIFECYCLE(StampPair, POOL)

/* Finds a member by following the list from its head, and gives NULL when the index is past the
   end. The cast is unchecked, so tc must be the type code of a struct. */
static const StructMemTypeCode* memberAt(const TypeCode* tc, unsigned index)
{
    const StructMemTypeCode* m = ((const StructTypeCode*)tc)->m_members;
    /* For index 2 the test succeeds at 2 and at 1 and fails at 0, so two links are followed. */
    while (m != NULL && index-- > 0)
        m = m->m_nextMember;
    return m;
}

/* The expected numbers mirror types.idl: adding, moving or renumbering a member there means
   changing them here. */
static void checkTypeCodes(void)
{
    TypeCodeExceptionCode ec;
    TypeCode* tc = PrimitivesGetTypeCode();
    CHECK(TypeCodeGetKind(tc) == DDS_TK_STRUCT);
    CHECK(strcmp(TypeCodeGetName(tc), "Primitives") == 0);
    CHECK(TypeCodeGetMemberCount(tc) == 12);
    CHECK(strcmp(TypeCodeGetMemberName(tc, 0), "o") == 0);
    CHECK(TypeCodeGetKind(TypeCodeGetMemberType(tc, 0)) == DDS_TK_UCHAR);
    CHECK(TypeCodeGetKind(TypeCodeGetMemberType(tc, 6)) == DDS_TK_LONGLONG);
    CHECK(TypeCodeGetKind(TypeCodeGetMemberType(tc, 10)) == DDS_TK_DOUBLE);
    /* Indexes start at 0, so 11 is the last of the 12 members. */
    CHECK(TypeCodeGetKind(TypeCodeGetMemberType(tc, 11)) == DDS_TK_BOOLEAN);

    tc = TextsGetTypeCode();
    CHECK(TypeCodeIsMemberKey(tc, 0, &ec));
    CHECK(!TypeCodeIsMemberKey(tc, 1, &ec));
    CHECK(TypeCodeGetKind(TypeCodeGetMemberType(tc, 0)) == DDS_TK_STRING);
    CHECK(TypeCodeGetMaxLength(TypeCodeGetMemberType(tc, 0)) == 16);
    /* Member 1 reports a limit too: 255, the same figure dump_main.c passes as the maximum for
       unboundedSeq. */
    CHECK(TypeCodeGetMaxLength(TypeCodeGetMemberType(tc, 1)) == 255);
    CHECK(TypeCodeGetKind(TypeCodeGetMemberType(tc, 2)) == DDS_TK_SEQUENCE);
    CHECK(TypeCodeGetMaxLength(TypeCodeGetMemberType(tc, 2)) == 8);
    CHECK(TypeCodeGetKind(TypeCodeGetElementType(TypeCodeGetMemberType(tc, 4))) == DDS_TK_STRING);
    CHECK(strcmp(TypeCodeGetName(TypeCodeGetElementType(TypeCodeGetMemberType(tc, 5))), "Common_Stamp") == 0);
    CHECK(TypeCodeHasKey(tc));

    tc = ArraysGetTypeCode();
    CHECK(TypeCodeGetKind(TypeCodeGetMemberType(tc, 0)) == DDS_TK_ARRAY);
    CHECK(TypeCodeGetArrayDimensionCount(TypeCodeGetMemberType(tc, 0)) == 2);
    CHECK(TypeCodeGetArrayDimension(TypeCodeGetMemberType(tc, 0), 1) == 3);
    /* The element count is the product of the dimensions, 2 * 3 = 6. */
    CHECK(TypeCodeGetArrayElementCount(TypeCodeGetMemberType(tc, 0)) == 6);

    tc = ShapeGetTypeCode();
    CHECK(((const StructTypeCode*)tc)->m_extensibilityKind == DDS_MUTABLE_EXTENSIBILITY);
    /* An id is not a position: the members at positions 1 and 2 have the ids 10 and 11. */
    CHECK(memberAt(tc, 1)->m_memberId == 10);
    CHECK(memberAt(tc, 2)->m_memberId == 11);
    CHECK(memberAt(tc, 3)->m_isKey);

    tc = ColoredShapeGetTypeCode();
    CHECK(TypeCodeGetKind(tc) == DDS_TK_VALUETYPE);
    CHECK(strcmp(TypeCodeGetName(TypeCodeGetBaseType(tc)), "Shape") == 0);
    /* Only the member that ColoredShape adds is counted; those of Shape are reached through the
       base type. */
    CHECK(TypeCodeGetMemberCount(tc) == 1);

    tc = NodeGetTypeCode();
    /* Node contains a member of its own type. Comparing names works whether that member leads back
       to the same type code object or to another one. */
    CHECK(strcmp(TypeCodeGetName(TypeCodeGetMemberType(tc, 1)), "Node") == 0);

    tc = ByLongGetTypeCode();
    CHECK(TypeCodeGetKind(tc) == DDS_TK_UNION);
    /* The default index counts cases without the discriminator, while member indexes include it:
       case 2 here is the member 3 checked below. */
    CHECK(TypeCodeGetDefaultIndex(tc) == 2);
    CHECK(TypeCodeGetLabelCount(tc, 1) == 2);
    /* The arguments are the case and then the label within it, so this is the second label of the
       second case. */
    CHECK(TypeCodeGetLabel(tc, 1, 1, &ec) == 3);
    /* the library lists the discriminator as member 0 */
    CHECK(TypeCodeGetMemberCount(tc) == 4);
    CHECK(strcmp(TypeCodeGetMemberName(tc, 3), "stamp") == 0);
    CHECK(strcmp(TypeCodeGetName(TypeCodeGetMemberType(tc, 3)), "Common_Stamp") == 0);

    tc = ByEnumGetTypeCode();
    CHECK(TypeCodeGetDefaultIndex(tc) == 2);
    CHECK(TypeCodeGetLabel(tc, 1, 0, &ec) == 3);

    tc = Common_UnitGetTypeCode();
    CHECK(TypeCodeGetKind(tc) == DDS_TK_ENUM);
    CHECK(TypeCodeGetMemberCount(tc) == 3);
    /* The literal at position 2 has the value 5, so a position must not be taken for a value. */
    CHECK(TypeCodeGetEnumVal(tc, 2, &ec) == 5);

    /* An alias of a struct shares the struct's type code object, which is why the pointers are
       compared. An alias of an array has a type code of kind array. */
    CHECK(Stamp2GetTypeCode() == Common_StampGetTypeCode());
    CHECK(TypeCodeGetKind(StampPairGetTypeCode()) == DDS_TK_ARRAY);
    CHECK(TypeCodeGetMemberCount(Outer_Inner_HolderGetTypeCode()) == 11);

    CHECK(ShapeHasKey());
    CHECK(!PrimitivesHasKey());
    /* The key has to be visible through the alias as well as on Shape itself. */
    CHECK(ShapeAliasHasKey());
    CHECK(!ByLongHasKey());
    CHECK(PrimitivesGetSerializedSampleMaxSize() > 0);
    CHECK(TextsGetSerializedSampleMaxSize() != MAX_UINT32_VALUE);
}

/* Sequence operations of a generated element type. */
static void checkSequences(void)
{
    Common_UnitSeq seq;
    Common_UnitSeq copy;
    Common_Unit one = KILOGRAM;
    /* Both sequences are locals with undefined contents, so they must be initialised before any
       other call touches them. */
    Common_UnitSeq_initialize_ex(&seq, NULL, true);
    Common_UnitSeq_initialize_ex(&copy, NULL, true);
    /* With room for 2, the plain append and the first autosize append fill the sequence. The third
       item goes beyond the maximum, so append_autosize has to enlarge it. */
    CHECK(Common_UnitSeq_set_maximum(&seq, 2));
    CHECK(Common_UnitSeq_append(&seq, &one));
    CHECK(Common_UnitSeq_append_autosize(&seq, &one));
    CHECK(Common_UnitSeq_append_autosize(&seq, &one));
    CHECK(Common_UnitSeq_get_length(&seq) == 3);
    /* Index 3 equals the length and is already out of range; 2 is the last valid index. */
    CHECK(Common_UnitSeq_get_reference(&seq, 3) == NULL);
    CHECK(Common_UnitSeq_get_reference(&seq, 2) != NULL && *Common_UnitSeq_get_reference(&seq, 2) == KILOGRAM);
    /* On success copy returns its destination. No maximum was set for that sequence, so copy has
       to make room for the three items itself. */
    CHECK(Common_UnitSeq_copy(&copy, &seq) == &copy);
    CHECK(Common_UnitSeq_compare(&copy, &seq) == 0);
    CHECK(Common_UnitSeq_finalize(&seq));
    CHECK(Common_UnitSeq_finalize(&copy));

    Words words;
    const DDS_Char* text = "abc";
    Words_initialize_ex(&words, NULL, true);
    CHECK(Words_ensure_length(&words, 1, 4));
    /* The address of the variable is passed because an element is a pointer to a string. */
    CHECK(Words_set(&words, 0, &text));
    /* The contents are compared, not the pointers, so the check does not depend on whether set
       copied the string. */
    CHECK(Words_get_reference(&words, 0) != NULL && strcmp(*Words_get_reference(&words, 0), "abc") == 0);
    CHECK(Words_finalize(&words));
}

/* The type codes as text, for comparison with the C++ target's. */
static int describe(void)
{
/* GEN_TYPECODE_TYPES applies the macro it is given to the types in its list, so a type added to
   that list is described without a change here. #T turns the type's name into the printed label. */
#define GEN_DESCRIBE(T) typeCodeText(stdout, #T, T##GetTypeCode());
    GEN_TYPECODE_TYPES(GEN_DESCRIBE)
#undef GEN_DESCRIBE
    return 0;
}

/* Every byte of a new sample is set by its initializer, whatever the memory
 * held: arrays of base types and of enums, enums (at their first literal),
 * the arrays of union cases and the discriminator. */
static void checkInitializedWhateverTheMemoryHeld(void)
{
    Arrays a;
    Exact x;
    Small sm;
    ByLong u;
    ByEnum e;
    Pick pk;
    unsigned i, j;
    /* A field that the initializer skips keeps this pattern, so a 32-bit integer would read
       0xABABABAB and fail its check. Pointers hold it as well, so an initializer must neither
       follow nor release what it finds. */
    memset(&a, 0xAB, sizeof a);
    memset(&x, 0xAB, sizeof x);
    memset(&sm, 0xAB, sizeof sm);
    memset(&u, 0xAB, sizeof u);
    memset(&e, 0xAB, sizeof e);
    memset(&pk, 0xAB, sizeof pk);
    CHECK(ArraysInitialize(&a));
    CHECK(ExactInitialize(&x));
    CHECK(SmallInitialize(&sm));
    CHECK(ByLongInitialize(&u));
    CHECK(ByEnumInitialize(&e));
    CHECK(PickInitialize(&pk));
    for (i = 0; i < 2; ++i)
        for (j = 0; j < 3; ++j)
            CHECK(a.grid[i][j] == 0);
    /* METER is the first literal of its enum, the starting value expected of each element. */
    for (i = 0; i < 4; ++i)
        CHECK(a.units[i] == METER);
    CHECK(x.arr[0] == 0 && x.arr[1] == 0);
    CHECK(x.c == COLOR_RED);
    CHECK(sm.c == COLOR_RED);
    /* The expected start, -0x1234 or -4660, is neither zero nor the fill pattern. The check
       therefore cannot pass because the memory was merely cleared or left alone. */
    CHECK(u._d == (DDS_Long)-0x1234);
    /* The members of different cases are all checked, although a discriminator selects just one of
       them at a time. */
    CHECK(u._u.a == 0 && u._u.stamp.sec == 0 && u._u.stamp.nsec == 0);
    /* An enum discriminator starts at the enum's first literal, which every reader takes. */
    CHECK(e._d == IDLE);
    CHECK(e._u.meters == 0.0);
    /* -4660 also fits into the 16 bits of a DDS_Short, so the cast keeps the value. */
    CHECK(pk._d == (DDS_Short)-0x1234);
    ArraysFinalize(&a);
    ExactFinalize(&x);
    SmallFinalize(&sm);
    ByLongFinalize(&u);
    ByEnumFinalize(&e);
    PickFinalize(&pk);
}

int main(int argc, char** argv)
{
    /* Returns before the pool is made and before any check runs, so the output holds nothing but
       the type codes. */
    if (argc > 1 && strcmp(argv[1], "describe") == 0)
        return describe();
    /* Without buffering, messages printed before a crash still come out. */
    setvbuf(stdout, NULL, _IONBF, 0);
    QNMemPool* pool = testPoolCreate();
    /* In LIFECYCLE the local sample is zeroed once and then initialised and finalised three times,
       so a finaliser must leave it fit for the next initialiser. The second run repeats this with
       the private pool. */
    ALL_TYPES(NULL);
    ALL_TYPES(pool);
    checkTypeCodes();
    checkSequences();
    checkInitializedWhateverTheMemoryHeld();
    testPoolDestroy(pool);
    /* The count covers all checks of the run, and any failure makes the exit status 1. */
    if (g_failures != 0) {
        printf("%d checks failed\n", g_failures);
        return 1;
    }
    printf("all checks passed\n");
    return 0;
}
