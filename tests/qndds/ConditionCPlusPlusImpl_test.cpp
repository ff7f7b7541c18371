// Conditions of the C++ interface over the core's, the status condition's
// entity by the owner's kind, and the namespace constants.
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "Condition.h"
#include "DataReader.h"
#include "DomainParticipant.h"
#include "DomainParticipantCPlusPlusImpl.h"
#include "DomainParticipantFactoryImpl.h"
#include "DomainParticipantImpl.h"
#include "FactorySupport.h"
#include "WaitSetImpl.h"

namespace {

// Read during this file's dynamic initialisation, which may run before the
// library's: only constant-initialised constants hold their values here.
const DDS_Time_t g_invalidAtLoad = DDS::TIME_INVALID;
// Copied by value while the program loads. If the library filled this constant with code at
// start-up, the copy could be taken first and hold zeros, and the checks on seconds and
// nanoseconds below would fail.
const DDS_Time_t g_infiniteAtLoad = DDS::TIME_INFINITE;
// Keeps an address, not a copy: the C++ name must denote the core's own object, so a second object
// with equal contents would fail.
const DDS_DataWriterQos* g_writerDefaultAtLoad = &DDS::DATAWRITER_QOS_DEFAULT;

TEST(CppConstants, HoldTheCoresValuesFromTheStart)
{
    EXPECT_EQ(-1, g_invalidAtLoad.sec);
    EXPECT_EQ(0xFFFFFFFFu, g_invalidAtLoad.nanosec);
    EXPECT_EQ(0x7FFFFFFF, g_infiniteAtLoad.sec);
    EXPECT_EQ(&DDS_DATAWRITER_QOS_DEFAULT, g_writerDefaultAtLoad);
    struct Case {
        // Wide enough for signed and unsigned 32-bit values side by side: an unsigned full mask
        // arrives as 4294967295, while a signed one would arrive as -1 and fail.
        long long got, want;
    } cases[] = {
        {DDS::STATUS_MASK_ALL, 0xFFFFFFFFll},
        {DDS::STATUS_MASK_NONE, 0},
        {DDS::DURATION_INFINITE_SEC, DDS_DURATION_INFINITE_SEC},
        {DDS::DURATION_INFINITE_NSEC, DDS_DURATION_INFINITE_NSEC},
        {DDS::DURATION_ZERO_SEC, DDS_DURATION_ZERO_SEC},
        {DDS::DURATION_ZERO_NSEC, DDS_DURATION_ZERO_NSEC},
        {DDS::TIME_ZERO.sec, DDS_TIME_ZERO.sec},
        {DDS::TIME_INVALID.nanosec, DDS_TIME_INVALID.nanosec},
        {DDS::TIME_INFINITE.nanosec, DDS_TIME_INFINITE.nanosec},
        {DDS::NOT_READ_SAMPLE_STATE, 2},
        {DDS::ANY_VIEW_STATE, 0xFFFFFFFFll},
        {DDS::NOT_ALIVE_NO_WRITERS_INSTANCE_STATE, 4},
        {DDS::NOT_ALIVE_INSTANCE_STATE, 6},
        {DDS::RETCODE_OK, 0},
        {DDS::RETCODE_NO_DATA, 11},
        {DDS::RETCODE_NOT_ALLOWED_BY_SEC, 13},
    };
    int i = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(c.want, c.got) << i++;
    }
    EXPECT_TRUE(DDS_HANDLE_NIL_NATIVE == DDS::HANDLE_NIL_NATIVE);
    EXPECT_EQ(&DDS_DATAREADER_QOS_DEFAULT, &DDS::DATAREADER_QOS_DEFAULT);
    EXPECT_EQ(&DDS_TOPIC_QOS_DEFAULT, &DDS::TOPIC_QOS_DEFAULT);
}

// Waits on a core wait set holding the guard's core condition.
DDS_ReturnCode_t waitOn(WaitSetImpl* ws, DDS_Long sec, DDS_ULong nsec)
{
    ConditionImplSeq active;
    ConditionImplSeq_initialize(&active);
    DDS_Duration_t t = {sec, nsec};
    // The list of active conditions is dropped, so callers judge a wait by its return code alone.
    DDS_ReturnCode_t rc = WaitSetWait(ws, &active, &t);
    ConditionImplSeq_finalize(&active);
    return rc;
}

TEST(CppGuardCondition, TrueWakesAWaitSetBlockedInAnotherThreadFalseWakesNothing)
{
    DDS::GuardCondition g;
    ASSERT_NE(nullptr, g.m_impl);
    GuardConditionImpl* core = g.m_impl->m_cGuardCondition;
    ASSERT_NE(nullptr, core);
    // The cast comes first because the core keeps the address of the Condition part, which need
    // not equal that of the whole object.
    EXPECT_EQ(static_cast<DDS::Condition*>(&g), core->m_base.m_userObject);
    WaitSetImpl* ws = WaitSetNew();
    ASSERT_NE(nullptr, ws);
    ASSERT_EQ(DDS_RETCODE_OK, WaitSetAttachCondition(ws, &core->m_base));

    EXPECT_EQ(DDS_RETCODE_OK, g.set_trigger_value(false));
    // Runs before the second thread exists, so nothing but the false trigger could end this wait;
    // it must last its full 0.1 s.
    EXPECT_EQ(DDS_RETCODE_TIMEOUT, waitOn(ws, 0, 100000000));

    // The thread may reach its wait before or after the trigger is set. Both orders pass, because
    // the trigger stays true until someone resets it.
    std::future<DDS_ReturnCode_t> waiter = std::async(std::launch::async, [&] { return waitOn(ws, 10, 0); });
    EXPECT_EQ(DDS_RETCODE_OK, g.set_trigger_value(true));
    // Ready says only that the thread has finished. A wait that ran out of time also ends here,
    // and the code from get() tells the two apart.
    ASSERT_EQ(std::future_status::ready, waiter.wait_for(std::chrono::seconds(10)));
    EXPECT_EQ(DDS_RETCODE_OK, waiter.get());
    EXPECT_TRUE(g.get_trigger_value());

    // The wait set refers to a core condition that belongs to g, so it is detached while g still
    // exists.
    EXPECT_EQ(DDS_RETCODE_OK, WaitSetDetachCondition(ws, &core->m_base));
    EXPECT_EQ(DDS_RETCODE_OK, WaitSetDelete(ws));
}

TEST(CppGuardCondition, WithoutCoreConditionAnswersErrorAndFalse)
{
    DDS::GuardConditionCPlusPlusImpl impl;
    GuardConditionDelete(impl.m_cGuardCondition);
    // Cleared after the delete so that neither the calls below nor the destructor meets the freed
    // pointer.
    impl.m_cGuardCondition = nullptr;
    EXPECT_EQ(DDS_RETCODE_ERROR, impl.set_trigger_value(true));
    EXPECT_FALSE(impl.get_trigger_value());
}

TEST(CppConditionCleanUp, DeletesTheConditionObject)
{
    // Must come from new, since the clean-up function deletes it through the base pointer; c is
    // dangling afterwards.
    DDS::Condition* c = new DDS::GuardCondition();
    EXPECT_EQ(0, DDS::CppConditionCleanUpFunc(c)); // the leak check sees it go
}

// A wrapper over a null core participant. The test uses just its address, as the object get_entity
// has to hand back.
struct TestParticipant : DDS::DomainParticipantCPlusPlusImpl {
    TestParticipant() : DDS::DomainParticipantCPlusPlusImpl(nullptr) {}
};

TEST(CppStatusCondition, EntityByTheOwnersKind)
{
    DDS::StatusConditionCPlusPlusImpl unbound;
    EXPECT_EQ(nullptr, unbound.get_entity());
    EXPECT_FALSE(unbound.get_trigger_value());

    DomainParticipantFactoryImpl* f = omktest::StartQuietFactory("cppcondition");
    ASSERT_NE(nullptr, f);
    DomainParticipantImpl* dp =
        DomainParticipantFactoryCreateParticipantNotEnabled(f, 154, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, dp);
    // The low six bits of the handle's last byte give the entity kind; the mask drops the top two,
    // so 0xC1 and 0x01 both read as 1.
    EXPECT_EQ(1, dp->m_base.m_handle.value[15] & 0x3F);
    DDS::StatusConditionCPlusPlusImpl sc;
    sc.m_cStatusCondition = &dp->m_base.m_statusCondition;
    EXPECT_EQ(nullptr, sc.get_entity()); // no wrapper bound yet
    TestParticipant wrapper;
    // Stored as the interface class that belongs to the participant kind, because get_entity
    // chooses the class by kind before it converts to Entity.
    dp->m_base.m_userObject = static_cast<DDS::DomainParticipant*>(&wrapper);
    EXPECT_EQ(static_cast<DDS::Entity*>(&wrapper), sc.get_entity());
    // An owner of a kind no wrapper class has.
    QN_UINT8 kind = dp->m_base.m_handle.value[15];
    // The wrapper stays bound here, so the null answer can come only from the kind.
    dp->m_base.m_handle.value[15] = 0x0A;
    EXPECT_EQ(nullptr, sc.get_entity());
    // Undone before the deletion, so that the core sees the kind it created and keeps no pointer
    // to the wrapper on this stack.
    dp->m_base.m_handle.value[15] = kind;
    dp->m_base.m_userObject = nullptr;
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryDeleteParticipant(f, dp));
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryFinalizeInstance());
}

TEST(CppListenerClasses, ParticipantListenerStartsWithItsPublisherListenerAndDoesNothingByDefault)
{
    DDS::DomainParticipantListener l;
    // Casting to void pointers compares raw addresses; comparing the typed pointers would let the
    // compiler adjust one and hide an offset.
    EXPECT_EQ(static_cast<void*>(&l), static_cast<void*>(static_cast<DDS::PublisherListener*>(&l)));
    DDS_PublicationMatchedStatus pm = {};
    DDS_InconsistentTopicStatus it = {};
    // Null entities are passed because the default callbacks do nothing with their arguments.
    static_cast<DDS::PublisherListener&>(l).on_publication_matched(nullptr, pm);
    static_cast<DDS::TopicListener&>(l).on_inconsistent_topic(nullptr, it);
    static_cast<DDS::SubscriberListener&>(l).on_data_on_readers(nullptr);
    static_cast<DDS::SubscriberListener&>(l).on_data_available(nullptr);
    l.on_domain_received(7);
}

}  // namespace
