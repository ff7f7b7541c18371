// Type codes: factory, registry, copies, deletion, members and queries.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "TypeCodeImpl.h"

namespace {

// Gives each test a fresh factory. The factory sits behind one process-wide pointer, so hooks,
// user objects and registered codes would otherwise carry over from one test to the next.
class TypeCodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before the lookup: a factory left by another suite in the same process would
        // be handed back with its old registry.
        TypeCodeFactoryFinalize();
        f = TypeCodeFactoryGetInstance();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use f without
        // a check; TearDown still runs.
        ASSERT_NE(nullptr, f);
    }
    void TearDown() override { TypeCodeFactoryFinalize(); }

    // Returns a pointer into the factory's own array, so the result lives no longer than the
    // factory and must be fetched again after a finalize.
    TypeCodeHeader* prim(TCTypeKind k) { return TypeCodeFactoryGetPrimitiveTC(f, k); }

    // Copies the registered pointers in registration order, so a later create or delete does not
    // alter the snapshot. It takes no lock, so other threads must have stopped creating codes by
    // then.
    std::vector<TypeCodeHeader*> registry()
    {
        std::vector<TypeCodeHeader*> out;
        for (QN_UINT32 i = 0; i < f->m_typecodes.size(); ++i) {
            out.push_back(f->m_typecodes[i]);
        }
        return out;
    }

    // Walks the linked member list i steps; the null test comes first, so an index past the end
    // gives null. With i = 1 the test 1 > 0 takes one step and 0 > 0 stops on the second member.
    // The cast is unchecked: s must be a struct code.
    const StructMemTypeCode* member(TypeCodeHeader* s, QN_UINT32 i)
    {
        const StructMemTypeCode* m = reinterpret_cast<StructTypeCode*>(s)->m_members;
        while (m != nullptr && i-- > 0) {
            m = m->m_nextMember;
        }
        return m;
    }

    // Borrowed from the library, which releases it on finalize. A test that finalizes in its body
    // must assign it again, because prim() and registry() read it.
    TypeCodeFactoryImpl* f = nullptr;
};

// Fixes which array slot serves which kind. Reordering the primitives in the factory breaks this
// table, and kinds without a slot must yield null rather than some neighbouring entry.
TEST_F(TypeCodeTest, PrimitiveCodesBySlot)
{
    struct Case {
        TCTypeKind kind;
        int slot;  // -1: none
    } cases[] = {{DDS_TK_CHAR, 0},          {DDS_TK_UCHAR, 1},   {DDS_TK_BOOLEAN, 2},   {DDS_TK_SHORT, 3},
                 {DDS_TK_USHORT, 4},        {DDS_TK_INT, 5},     {DDS_TK_UINT, 6},      {DDS_TK_LONGLONG, 7},
                 {DDS_TK_ULONGLONG, 8},     {DDS_TK_FLOAT, 9},   {DDS_TK_DOUBLE, 10},   {DDS_TK_STRING, -1},
                 {DDS_TK_NULL, -1},         {DDS_TK_ALIAS, -1},  {static_cast<TCTypeKind>(19), -1},
                 {DDS_TK_UNKNOWN, -1},      {DDS_TK_VALUETYPE, -1}};
    for (const Case& c : cases) {
        TypeCodeHeader* tc = prim(c.kind);
        if (c.slot < 0) {
            EXPECT_EQ(nullptr, tc) << c.kind;
        } else {
            // Compares addresses, not contents: the result has to be the slot itself and not an
            // equal copy.
            EXPECT_EQ(&f->m_primitiveTC[c.slot], tc) << c.kind;
            EXPECT_EQ(c.kind, tc->m_tcType);
            EXPECT_TRUE(TypeCodeImplIsPrimitive(tc));
        }
    }
    EXPECT_EQ(nullptr, TypeCodeFactoryGetPrimitiveTC(nullptr, DDS_TK_INT));
    EXPECT_EQ(11u, f->m_primitiveNum);
}

// Cloning a primitive returns the same pointer, and deleting it reports success while leaving the
// slot usable. Code that clones and deletes members can therefore treat primitives like other
// codes, and they take no place in the registry.
TEST_F(TypeCodeTest, PrimitiveCodesAreShared)
{
    TypeCodeHeader* i = prim(DDS_TK_INT);
    EXPECT_EQ(i, TypeCodeFactoryCloneTC(f, i));
    EXPECT_TRUE(TypeCodeFactoryDeleteTC(f, i));
    EXPECT_EQ(DDS_TK_INT, i->m_tcType);
    EXPECT_TRUE(registry().empty());
}

// Each refused call returns null and must leave nothing behind in the registry.
TEST_F(TypeCodeTest, CreationRefusesMissingOrWrongArguments)
{
    // Serves as the wrong kind of base below, and is the single code that should be registered
    // when the refusals are done.
    TypeCodeHeader* e = TypeCodeFactoryCreateEnumTC(f, "E", 32, DDS_FINAL_EXTENSIBILITY);
    QN_UINT32 dims[1] = {3};
    EXPECT_EQ(nullptr, TypeCodeFactoryCreateValueTypeTC(f, "V", DDS_MODIFIER_NONE, DDS_FINAL_EXTENSIBILITY, e));
    EXPECT_EQ(nullptr, TypeCodeFactoryCreateValueTypeTC(f, "V", DDS_MODIFIER_NONE, DDS_FINAL_EXTENSIBILITY, nullptr));
    EXPECT_EQ(nullptr, TypeCodeFactoryCreateArrayTC(f, 0, dims, prim(DDS_TK_INT)));
    EXPECT_EQ(nullptr, TypeCodeFactoryCreateArrayTC(f, 1, nullptr, prim(DDS_TK_INT)));
    EXPECT_EQ(nullptr, TypeCodeFactoryCreateStructTC(f, nullptr, DDS_FINAL_EXTENSIBILITY));
    EXPECT_EQ(nullptr, TypeCodeFactoryCreateStructTC(nullptr, "S", DDS_FINAL_EXTENSIBILITY));
    EXPECT_EQ(nullptr, TypeCodeFactoryCreateUnionTC(f, "U", nullptr, 0));
    EXPECT_EQ(nullptr, TypeCodeFactoryCreateSequenceTC(f, 3, nullptr));
    // One entry, the enum: a creator that registered its code before checking the arguments would
    // raise this count.
    EXPECT_EQ(1u, registry().size());
    EXPECT_TRUE(TypeCodeFactoryDeleteTC(f, e));
    EXPECT_FALSE(TypeCodeFactoryDeleteTC(f, nullptr));
    // A header on the stack that the factory did not create; deletion has to report false for it,
    // as it does for null.
    TypeCodeHeader alias = {DDS_TK_ALIAS, 0, nullptr};
    EXPECT_FALSE(TypeCodeFactoryDeleteTC(f, &alias));
}

// Covers how index and id behave when members are appended, inserted and cloned. On success the
// adder returns the new member count, on refusal -1.
TEST_F(TypeCodeTest, StructMemberPositionsAndIds)
{
    TypeCodeHeader* s = TypeCodeFactoryCreateStructTC(f, "S", DDS_EXTENSIBLE_EXTENSIBILITY);
    // The index 0xFFFFFFFF appends at the end.
    ASSERT_EQ(1, TypeCodeAddMemberToStruct(s, 0xFFFFFFFF, 7, "a", prim(DDS_TK_INT), QN_FALSE, QN_FALSE));
    ASSERT_EQ(2, TypeCodeAddMemberToStruct(s, 0xFFFFFFFF, 9, "b", prim(DDS_TK_INT), QN_TRUE, QN_FALSE));
    TypeCodeHeader* copy = TypeCodeFactoryCloneTC(f, s);
    ASSERT_NE(nullptr, copy);
    // The ids passed in were 7 and 9, yet the copy reads 0 and 1, the members' positions. Callers
    // can't count on explicit ids surviving a clone.
    EXPECT_EQ(0u, member(copy, 0)->m_memberId);
    EXPECT_EQ(1u, member(copy, 1)->m_memberId);
    EXPECT_STREQ("b", member(copy, 1)->m_name);
    EXPECT_TRUE(member(copy, 1)->m_isKey);

    // Inserting at 0 moves the others back. The id 0xFFFFFFFF asks for a default, which here is
    // the position, 0.
    ASSERT_EQ(3, TypeCodeAddMemberToStruct(copy, 0, 0xFFFFFFFF, "first", prim(DDS_TK_CHAR), QN_FALSE, QN_FALSE));
    EXPECT_STREQ("first", member(copy, 0)->m_name);
    EXPECT_EQ(0u, member(copy, 0)->m_memberId);
    // The former first member keeps its id 0 after moving to position 1, so two members now share
    // an id: an insert does not renumber those behind it.
    EXPECT_EQ(0u, member(copy, 1)->m_memberId);
    EXPECT_EQ(-1, TypeCodeAddMemberToStruct(copy, 0, 1, nullptr, prim(DDS_TK_CHAR), QN_FALSE, QN_FALSE));
    EXPECT_EQ(-1, TypeCodeAddMemberToStruct(copy, 0, 1, "x", nullptr, QN_FALSE, QN_FALSE));
    // A struct code is refused by the value type adder even though the remaining arguments are
    // valid.
    EXPECT_EQ(-1, TypeCodeAddMemberToValueType(copy, 0, 1, "x", prim(DDS_TK_CHAR), QN_FALSE, QN_FALSE));
    EXPECT_TRUE(TypeCodeFactoryDeleteTC(f, copy));
    EXPECT_TRUE(TypeCodeFactoryDeleteTC(f, s));
}

// Union members are ordered by id, where the id is the given index plus one, whatever the order of
// the calls. A taken index or an empty label list is refused.
TEST_F(TypeCodeTest, UnionMembersKeepIdOrder)
{
    TypeCodeHeader* u = TypeCodeFactoryCreateUnionTC(f, "U", prim(DDS_TK_INT), 1);
    ASSERT_NE(nullptr, u);
    // The creator takes no extensibility argument, so mutable is what a new union gets.
    EXPECT_EQ(DDS_MUTABLE_EXTENSIBILITY, reinterpret_cast<UnionTypeCode*>(u)->m_extensibilityKind);
    const QN_UINT32 labels[2] = {4, 5};
    struct Case {
        QN_UINT32 index;
        const char* name;
        QN_UINT32 labelCount;
        QN_INT32 result;
    } cases[] = {{2, "c", 1, 1}, {0, "a", 2, 2}, {1, "b", 1, 3}, {0, "again", 1, -1}, {5, "nolabel", 0, -1}};
    // The rows build on one another and can't be reordered: "again" fails because "a" already took
    // index 0, and the results 1, 2, 3 count the members so far.
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, TypeCodeAddMemberToUnion(u, c.index, c.name, c.labelCount, labels, prim(DDS_TK_INT)))
            << c.name;
    }
    EXPECT_EQ(-1, TypeCodeAddMemberToUnion(u, 7, "x", 1, nullptr, prim(DDS_TK_INT)));
    TypeCodeHeader* copy = TypeCodeFactoryCloneTC(f, u);
    ASSERT_NE(nullptr, copy);
    // Runs the same walk over the original and the clone, so cloning must keep both the order and
    // the ids. Added as c, a, b, the members read a, b, c with ids 1, 2, 3.
    for (TypeCodeHeader* t : {u, copy}) {
        const UnionMemTypeCode* m = reinterpret_cast<UnionTypeCode*>(t)->m_members;
        const char* names[3] = {"a", "b", "c"};
        for (QN_UINT32 id = 1; id <= 3; ++id, m = m->m_nextMember) {
            ASSERT_NE(nullptr, m);
            EXPECT_EQ(id, m->m_memberId);
            EXPECT_STREQ(names[id - 1], m->m_name);
        }
        // After three steps the list must end; a leftover node would mean that a refused member
        // had been linked in.
        EXPECT_EQ(nullptr, m);
    }
    EXPECT_TRUE(TypeCodeCompare(u, copy));
    EXPECT_TRUE(TypeCodeFactoryDeleteTC(f, copy));
    EXPECT_TRUE(TypeCodeFactoryDeleteTC(f, u));
    EXPECT_TRUE(registry().empty());
}

// Traces ownership through the registry. A container stores its own deep copy of an element or
// member type, and every copy is registered too, nested ones ahead of their container. Deleting a
// container removes its copies with it and keeps the order of the remaining entries.
TEST_F(TypeCodeTest, RegistryAfterCloneAndDeleteOfNestedStructs)
{
    TypeCodeHeader* inner = TypeCodeFactoryCreateStructTC(f, "Inner", DDS_FINAL_EXTENSIBILITY);
    ASSERT_EQ(1, TypeCodeAddMemberToStruct(inner, 0xFFFFFFFF, 0xFFFFFFFF, "x", prim(DDS_TK_INT), QN_TRUE, QN_FALSE));
    TypeCodeHeader* seq = TypeCodeFactoryCreateSequenceTC(f, 8, inner);
    ASSERT_NE(nullptr, seq);
    TypeCodeHeader* innerCopy = reinterpret_cast<SequenceTypeCode*>(seq)->m_elementTc;
    EXPECT_NE(inner, innerCopy);
    // The element copy comes before seq because it is cloned and registered while the sequence is
    // still being built.
    EXPECT_EQ((std::vector<TypeCodeHeader*>{inner, innerCopy, seq}), registry());

    TypeCodeHeader* outer = TypeCodeFactoryCreateStructTC(f, "Outer", DDS_FINAL_EXTENSIBILITY);
    ASSERT_EQ(1, TypeCodeAddMemberToStruct(outer, 0xFFFFFFFF, 0xFFFFFFFF, "items", seq, QN_FALSE, QN_FALSE));
    TypeCodeHeader* seqCopy = member(outer, 0)->m_tc;
    TypeCodeHeader* innerCopy2 = reinterpret_cast<SequenceTypeCode*>(seqCopy)->m_elementTc;
    // outer was registered when created, before it had members, so it precedes the two copies that
    // adding "items" brings in.
    EXPECT_EQ((std::vector<TypeCodeHeader*>{inner, innerCopy, seq, outer, innerCopy2, seqCopy}), registry());

    TypeCodeHeader* outerCopy = TypeCodeFactoryCloneTC(f, outer);
    ASSERT_NE(nullptr, outerCopy);
    // Six entries plus three new ones: the copies of outer, its sequence and that sequence's
    // element.
    EXPECT_EQ(9u, registry().size());
    EXPECT_TRUE(TypeCodeCompare(outer, outerCopy));
    EXPECT_TRUE(TypeCodeFactoryDeleteTC(f, outerCopy));
    EXPECT_EQ((std::vector<TypeCodeHeader*>{inner, innerCopy, seq, outer, innerCopy2, seqCopy}), registry());

    EXPECT_TRUE(TypeCodeFactoryDeleteTC(f, outer));
    // Deleting outer takes seqCopy and innerCopy2 along. The seq passed in as the member type
    // stays, since outer held a copy of it.
    EXPECT_EQ((std::vector<TypeCodeHeader*>{inner, innerCopy, seq}), registry());
    EXPECT_EQ(8, TypeCodeGetMaxLength(seq));  // the caller's code is untouched
    EXPECT_TRUE(TypeCodeFactoryDeleteTC(f, seq));
    EXPECT_EQ((std::vector<TypeCodeHeader*>{inner}), registry());
    EXPECT_TRUE(TypeCodeFactoryDeleteTC(f, inner));
    EXPECT_TRUE(registry().empty());
}

// The hooks get no context argument, so their counts live in globals that each test resets before
// use. The two addresses also serve as distinct non-null user objects.
int g_wrapped = 0;
int g_deleted = 0;
// Stores an address other than the one the test puts on the source, so an object made by the hook
// can be told from one merely copied.
void* wrapHook(TypeCodeHeader* tc)
{
    ++g_wrapped;
    tc->m_userObject = &g_wrapped;
    return tc->m_userObject;
}
// Counts without freeing, because the user objects in these tests point at globals.
void deleteHook(void*)
{
    ++g_deleted;
}

// The wrap hook runs for a clone whose source carries a user object, and the delete hook for a
// deleted code that carries one.
TEST_F(TypeCodeTest, UserObjectHooks)
{
    g_wrapped = g_deleted = 0;
    f->m_wapperFunc = wrapHook;
    f->m_deleteFunc = deleteHook;
    TypeCodeHeader* s = TypeCodeFactoryCreateStringTC(f, 10);
    TypeCodeHeader* plainCopy = TypeCodeFactoryCloneTC(f, s);
    // The source has no user object yet, so cloning it must not call the hook.
    EXPECT_EQ(0, g_wrapped);
    EXPECT_EQ(nullptr, plainCopy->m_userObject);
    s->m_userObject = &g_deleted;
    TypeCodeHeader* copy = TypeCodeFactoryCloneTC(f, s);
    EXPECT_EQ(1, g_wrapped);
    // The source holds &g_deleted, so finding &g_wrapped here shows that the copy got its object
    // from the hook.
    EXPECT_EQ(&g_wrapped, copy->m_userObject);
    EXPECT_TRUE(TypeCodeFactoryDeleteTC(f, copy));
    EXPECT_TRUE(TypeCodeFactoryDeleteTC(f, s));
    EXPECT_TRUE(TypeCodeFactoryDeleteTC(f, plainCopy));
    // Three codes were deleted but plainCopy had no user object, which leaves two calls.
    EXPECT_EQ(2, g_deleted);
}

// Nested copies are reachable both from the registry and from their container, so finalizing could
// release them twice; counting delete hook calls exposes that.
TEST_F(TypeCodeTest, FinalizeReleasesEachRegisteredCodeOnce)
{
    g_deleted = 0;
    TypeCodeHeader* inner = TypeCodeFactoryCreateStructTC(f, "Inner", DDS_FINAL_EXTENSIBILITY);
    ASSERT_EQ(1, TypeCodeAddMemberToStruct(inner, 0xFFFFFFFF, 0xFFFFFFFF, "x", prim(DDS_TK_INT), QN_FALSE, QN_FALSE));
    QN_UINT32 dims[2] = {2, 3};
    ASSERT_NE(nullptr, TypeCodeFactoryCreateArrayTC(f, 2, dims, inner));
    ASSERT_NE(nullptr, TypeCodeFactoryCreateSequenceTC(f, 4, inner));
    for (TypeCodeHeader* tc : registry()) {
        // Marks the nested copies as well, because they have registry entries of their own.
        tc->m_userObject = &g_deleted;
    }
    // Must be read before finalizing, which releases the registry.
    const int codes = static_cast<int>(registry().size());
    prim(DDS_TK_INT)->m_userObject = &g_deleted;
    f->m_deleteFunc = deleteHook;
    f->m_userObject = &g_deleted;
    EXPECT_TRUE(TypeCodeFactoryFinalize());
    // One call per registered code and one more. Both a primitive and the factory carry a user
    // object as well, so the total allows for just one of those two.
    EXPECT_EQ(codes + 1, g_deleted);
    EXPECT_EQ(nullptr, g_typeCodeFactoryImpl);
    // Finalizing with no factory present still succeeds. The fixture depends on this, as one
    // test's TearDown is followed by the next test's SetUp.
    EXPECT_TRUE(TypeCodeFactoryFinalize());

    // The old pointer is dangling now. The new factory must start without the hook, the user
    // object or any registered code of the previous one.
    f = TypeCodeFactoryGetInstance();
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(nullptr, prim(DDS_TK_INT)->m_userObject);
    EXPECT_EQ(nullptr, f->m_deleteFunc);
    EXPECT_TRUE(registry().empty());
}

// Lets eight threads make the first lookup at nearly the same time, for 20 rounds, and expects one
// shared instance per round.
TEST_F(TypeCodeTest, ConcurrentFirstCallsMakeOneFactory)
{
    const int kThreads = 8;
    for (int round = 0; round < 20; ++round) {
        // Without this only the first round would race to create; later ones would find the
        // factory in place.
        TypeCodeFactoryFinalize();
        std::mutex m;
        std::condition_variable cv;
        int ready = 0;
        bool go = false;
        // Sized up front so that each thread writes its own element, without a lock and without
        // reallocation.
        std::vector<TypeCodeFactoryImpl*> got(kThreads, nullptr);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            // t is captured by value because the loop changes it. The rest is captured by
            // reference, which holds because the threads are joined before the round's locals go
            // away.
            threads.emplace_back([&, t] {
                {
                    // The inner block releases the lock before the lookup; holding it would run
                    // the lookups one after another and remove the race.
                    std::unique_lock<std::mutex> lk(m);
                    ++ready;
                    // Workers and the main thread wait on the same condition variable, so waking
                    // just one could pick a worker and leave the main thread asleep.
                    cv.notify_all();
                    // The time limit keeps a failed start from hanging the test; after five
                    // seconds the thread goes on regardless.
                    cv.wait_for(lk, std::chrono::seconds(5), [&] { return go; });
                }
                got[t] = TypeCodeFactoryGetInstance();
            });
        }
        {
            std::unique_lock<std::mutex> lk(m);
            cv.wait_for(lk, std::chrono::seconds(5), [&] { return ready == kThreads; });
            // Set under the mutex, so a worker can't check go, miss the change and then sleep
            // through the notification.
            go = true;
        }
        cv.notify_all();
        for (auto& th : threads) {
            th.join();
        }
        ASSERT_NE(nullptr, got[0]);
        for (int t = 1; t < kThreads; ++t) {
            EXPECT_EQ(got[0], got[t]) << "round " << round;
        }
        EXPECT_EQ(got[0], TypeCodeFactoryGetInstance());
    }
    // The pointer from SetUp was released by the first round's finalize.
    f = TypeCodeFactoryGetInstance();
}

// Four threads register 200 codes each through one factory; a lost update in the registry would
// leave fewer than 800 entries.
TEST_F(TypeCodeTest, ConcurrentCreationKeepsEveryCodeRegistered)
{
    const int kThreads = 4, kEach = 200;
    std::vector<std::thread> threads;
    std::vector<std::vector<TypeCodeHeader*>> made(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                // Each thread appends to its own inner vector, so made needs no lock. i starts at
                // 0, so a string bound of 0 must be accepted too.
                made[t].push_back(TypeCodeFactoryCreateStringTC(f, static_cast<QN_UINT32>(i)));
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    EXPECT_EQ(static_cast<size_t>(kThreads * kEach), registry().size());
    for (auto& list : made) {
        for (TypeCodeHeader* tc : list) {
            EXPECT_TRUE(TypeCodeFactoryDeleteTC(f, tc));
        }
    }
    EXPECT_TRUE(registry().empty());
}

// Two index schemes meet here. For count, name, type and index lookup the discriminator is entry 0
// and the members start at 1; for the label queries the members start at 0.
TEST_F(TypeCodeTest, UnionQueries)
{
    TypeCodeHeader* u = TypeCodeFactoryCreateUnionTC(f, "U", prim(DDS_TK_SHORT), 1);
    const QN_UINT32 l1[2] = {1, 2};
    const QN_UINT32 l2[1] = {3};
    ASSERT_EQ(1, TypeCodeAddMemberToUnion(u, 1, "second", 1, l2, prim(DDS_TK_INT)));
    // Inserted second but with the lower index, so it becomes the first member. Its name equals
    // the one reported for the discriminator itself.
    ASSERT_EQ(2, TypeCodeAddMemberToUnion(u, 0, "discriminator", 2, l1, prim(DDS_TK_DOUBLE)));
    EXPECT_EQ(3, TypeCodeGetMemberCount(u));
    EXPECT_STREQ("discriminator", TypeCodeGetMemberName(u, 0));
    EXPECT_STREQ("discriminator", TypeCodeGetMemberName(u, 1));
    EXPECT_STREQ("second", TypeCodeGetMemberName(u, 2));
    EXPECT_EQ(nullptr, TypeCodeGetMemberName(u, 3));
    EXPECT_EQ(prim(DDS_TK_SHORT), TypeCodeGetMemberType(u, 0));
    EXPECT_EQ(prim(DDS_TK_DOUBLE), TypeCodeGetMemberType(u, 1));
    // The discriminator wins over the member of the same name, which is entry 1.
    EXPECT_EQ(0, TypeCodeGetIndexByName(u, "discriminator"));
    EXPECT_EQ(2, TypeCodeGetIndexByName(u, "second"));
    EXPECT_EQ(2, TypeCodeGetLabelCount(u, 0));
    EXPECT_EQ(1, TypeCodeGetLabelCount(u, 1));
    EXPECT_EQ(-1, TypeCodeGetLabelCount(u, 2));
    TypeCodeExceptionCode ec = TC_EC_OK;
    EXPECT_EQ(2, TypeCodeGetLabel(u, 0, 1, &ec));
    EXPECT_EQ(TC_EC_OK, ec);
    // The first member has labels 1 and 2, so label index 2 is one past the end.
    EXPECT_EQ(-1, TypeCodeGetLabel(u, 0, 2, &ec));
    EXPECT_EQ(TC_EC_ERROR, ec);
    // Hands back the value given to the creator.
    EXPECT_EQ(1, TypeCodeGetDefaultIndex(u));
    EXPECT_STREQ("U", TypeCodeGetName(u));
    EXPECT_TRUE(TypeCodeFactoryDeleteTC(f, u));
}

// Lookups on duplicates, out-of-range indexes and null, plus array element counts at the edge of
// 32 bits.
TEST_F(TypeCodeTest, StructEnumAndArrayQueries)
{
    TypeCodeHeader* s = TypeCodeFactoryCreateStructTC(f, "S", DDS_FINAL_EXTENSIBILITY);
    TypeCodeAddMemberToStruct(s, 0xFFFFFFFF, 0xFFFFFFFF, "x", prim(DDS_TK_INT), QN_FALSE, QN_FALSE);
    // A repeated member name is accepted; a lookup by name then finds the first one.
    TypeCodeAddMemberToStruct(s, 0xFFFFFFFF, 0xFFFFFFFF, "x", prim(DDS_TK_CHAR), QN_TRUE, QN_FALSE);
    EXPECT_EQ(0, TypeCodeGetIndexByName(s, "x"));
    EXPECT_EQ(-1, TypeCodeGetIndexByName(s, "y"));
    EXPECT_EQ(-1, TypeCodeGetIndexByName(s, nullptr));
    // Starts as an error so that the successful call has to write TC_EC_OK itself.
    TypeCodeExceptionCode ec = TC_EC_ERROR;
    EXPECT_TRUE(TypeCodeIsMemberKey(s, 1, &ec));
    EXPECT_EQ(TC_EC_OK, ec);
    EXPECT_FALSE(TypeCodeIsMemberKey(s, 2, &ec));
    EXPECT_EQ(TC_EC_ERROR, ec);
    EXPECT_TRUE(TypeCodeHasKey(s));

    TypeCodeHeader* e = TypeCodeFactoryCreateEnumTC(f, "E", 32, DDS_FINAL_EXTENSIBILITY);
    // The enum has no members yet, so its member type is int whatever the index.
    EXPECT_EQ(prim(DDS_TK_INT), TypeCodeGetMemberType(e, 5));
    TypeCodeAddMemberToEnum(e, 0xFFFFFFFF, "THREE", 3);
    TypeCodeAddMemberToEnum(e, 0xFFFFFFFF, "ALSO_THREE", 3);
    TypeCodeAddMemberToEnum(e, 0, "ZERO", 0);
    // Two constants share the value 3, and the first in the list supplies the name.
    EXPECT_STREQ("THREE", TypeCodeGetEnumString(e, 3, &ec));
    EXPECT_EQ(TC_EC_OK, ec);
    EXPECT_EQ(nullptr, TypeCodeGetEnumString(e, 9, &ec));
    EXPECT_EQ(TC_EC_ERROR, ec);
    EXPECT_EQ(0, TypeCodeGetEnumVal(e, 0, &ec));
    // Inserting ZERO at the front made three constants, indexes 0 to 2. Constants can be negative,
    // so -1 alone does not prove failure; ec does.
    EXPECT_EQ(-1, TypeCodeGetEnumVal(e, 3, &ec));
    EXPECT_STREQ("ZERO", TypeCodeGetMemberName(e, 0));

    // The last two rows both multiply to 2^32. The dimension 0x80000000 exceeds the signed 32-bit
    // range and gives -1, while 0x10000 times 0x10000 wraps to 0, so a count of 0 does not mean a
    // zero dimension.
    struct Case {
        std::vector<QN_UINT32> dims;
        QN_INT32 count;
    } cases[] = {{{2, 3, 4}, 24}, {{7}, 7}, {{2, 0x80000000u}, -1}, {{0x10000, 0x10000}, 0}};
    for (const Case& c : cases) {
        TypeCodeHeader* a = TypeCodeFactoryCreateArrayTC(f, static_cast<QN_UINT32>(c.dims.size()), c.dims.data(),
                                                         prim(DDS_TK_INT));
        ASSERT_NE(nullptr, a);
        EXPECT_EQ(c.count, TypeCodeGetArrayElementCount(a));
        EXPECT_EQ(static_cast<QN_INT32>(c.dims.size()), TypeCodeGetArrayDimensionCount(a));
        EXPECT_EQ(-1, TypeCodeGetArrayDimension(a, static_cast<QN_UINT32>(c.dims.size())));
        EXPECT_EQ(prim(DDS_TK_INT), TypeCodeGetElementType(a));
        EXPECT_TRUE(TypeCodeFactoryDeleteTC(f, a));
    }
    TypeCodeHeader* seq = TypeCodeFactoryCreateSequenceTC(f, 5, prim(DDS_TK_INT));
    // Whatever is not an array counts as one element, null included, so callers can multiply by
    // the result without checking the kind.
    EXPECT_EQ(1, TypeCodeGetArrayElementCount(seq));
    EXPECT_EQ(1, TypeCodeGetArrayElementCount(nullptr));
    EXPECT_EQ(5, TypeCodeGetMaxLength(seq));
    EXPECT_EQ(-1, TypeCodeGetMaxLength(s));
    TypeCodeFactoryDeleteTC(f, seq);
    TypeCodeFactoryDeleteTC(f, e);
    TypeCodeFactoryDeleteTC(f, s);
}

// These names differ from the IDL spellings used in printing: int is "Int32" here, and a string's
// name leaves out its bound.
TEST_F(TypeCodeTest, NamesOfKinds)
{
    TypeCodeHeader* str = TypeCodeFactoryCreateStringTC(f, 0x7fffffff);
    struct Case {
        const TypeCodeHeader* tc;
        const char* name;
    } cases[] = {{prim(DDS_TK_INT), "Int32"},  {prim(DDS_TK_CHAR), "Char8"},   {prim(DDS_TK_UCHAR), "uchar8"},
                 {prim(DDS_TK_BOOLEAN), "bool"}, {prim(DDS_TK_ULONGLONG), "ulonglong"}, {str, "string"},
                 {nullptr, nullptr}};
    for (const Case& c : cases) {
        // EXPECT_STREQ treats two null pointers as equal, which is what lets the null row share
        // this loop.
        EXPECT_STREQ(c.name, TypeCodeGetName(c.tc));
    }
    TypeCodeHeader alias = {DDS_TK_ALIAS, 0, nullptr};
    EXPECT_EQ(nullptr, TypeCodeGetName(&alias));
    EXPECT_EQ(DDS_TK_NULL, TypeCodeGetKind(nullptr));
    TypeCodeFactoryDeleteTC(f, str);
}

// Equality covers the key flag and the encoded length m_tclen, but not extensibility, member id or
// the optional flag.
TEST_F(TypeCodeTest, CompareIgnoresIdsOptionalAndExtensibility)
{
    // Takes opt before key, while the adder expects key before optional, so the two are swapped in
    // the call. Every result is a new registered code that the caller deletes.
    auto make = [&](ExtensibilityKind ext, QN_UINT32 id, QN_BOOLEAN opt, QN_BOOLEAN key) {
        TypeCodeHeader* s = TypeCodeFactoryCreateStructTC(f, "S", ext);
        TypeCodeAddMemberToStruct(s, 0xFFFFFFFF, id, "m", prim(DDS_TK_INT), key, opt);
        return s;
    };
    TypeCodeHeader* base = make(DDS_FINAL_EXTENSIBILITY, 1, QN_FALSE, QN_FALSE);
    struct Case {
        TypeCodeHeader* other;
        bool equal;
    } cases[] = {{make(DDS_MUTABLE_EXTENSIBILITY, 1, QN_FALSE, QN_FALSE), true},
                 {make(DDS_FINAL_EXTENSIBILITY, 5, QN_TRUE, QN_FALSE), true},
                 {make(DDS_FINAL_EXTENSIBILITY, 1, QN_FALSE, QN_TRUE), false},
                 {TypeCodeFactoryCloneTC(f, base), true}};
    for (const Case& c : cases) {
        // The != 0 turns the library's boolean into a bool, so any non-zero result counts as
        // equal.
        EXPECT_EQ(c.equal, TypeCodeCompare(base, c.other) != 0);
        TypeCodeFactoryDeleteTC(f, c.other);
    }
    TypeCodeHeader* wire = TypeCodeFactoryCloneTC(f, base);
    // The structure is unchanged, so the differing length alone must make the comparison fail.
    wire->m_tclen = 12;
    EXPECT_FALSE(TypeCodeCompare(base, wire));
    EXPECT_FALSE(TypeCodeCompare(base, prim(DDS_TK_INT)));
    EXPECT_TRUE(TypeCodeCompare(prim(DDS_TK_INT), prim(DDS_TK_INT)));
    TypeCodeFactoryDeleteTC(f, wire);
    TypeCodeFactoryDeleteTC(f, base);
}

// A value type holds its own copy of the base. The key search goes into that base, while the
// member count covers just the type's own members.
TEST_F(TypeCodeTest, ValueTypeKeysFromItsBase)
{
    TypeCodeHeader* b = TypeCodeFactoryCreateStructTC(f, "B", DDS_FINAL_EXTENSIBILITY);
    TypeCodeAddMemberToStruct(b, 0xFFFFFFFF, 0xFFFFFFFF, "k", prim(DDS_TK_INT), QN_TRUE, QN_FALSE);
    TypeCodeHeader* v = TypeCodeFactoryCreateValueTypeTC(f, "V", DDS_MODIFIER_NONE, DDS_FINAL_EXTENSIBILITY, b);
    ASSERT_NE(nullptr, v);
    EXPECT_EQ(1, TypeCodeAddMemberToValueType(v, 0xFFFFFFFF, 0xFFFFFFFF, "own", prim(DDS_TK_INT), QN_FALSE, QN_FALSE));
    // "own" is not a key, so the answer comes from k in the base.
    EXPECT_TRUE(TypeCodeHasKey(v));
    EXPECT_EQ(1, TypeCodeGetMemberCount(v));
    EXPECT_NE(b, TypeCodeGetBaseType(v));
    EXPECT_TRUE(TypeCodeCompare(b, TypeCodeGetBaseType(v)));
    TypeCodeHeader* vc = TypeCodeFactoryCloneTC(f, v);
    EXPECT_TRUE(TypeCodeCompare(v, vc));
    TypeCodeFactoryDeleteTC(f, vc);
    TypeCodeFactoryDeleteTC(f, v);
    TypeCodeFactoryDeleteTC(f, b);
    // Empty only if deleting a value type also releases the copied base.
    EXPECT_TRUE(registry().empty());
}

}  // namespace
