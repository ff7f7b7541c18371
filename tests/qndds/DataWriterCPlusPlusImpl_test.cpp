// The data writer classes over a real core writer, paired in the
// publisher's calling order: what the held object answers itself and what
// reaches the core, the status condition, the listener adapters and the
// clean-up hooks.
#include <gtest/gtest.h>

#include <stdexcept>

#include "CppEntityPairing.h"
#include "FactorySupport.h"

namespace {

struct RecordingWriterListener : DDS::DataWriterListener {
    int calls[4] = {0, 0, 0, 0};
    DDS::DataWriter* writer = nullptr;
    bool throwing = false;
    void hit(int i, DDS::DataWriter* w)
    {
        ++calls[i];
        writer = w;
        if (throwing) {
            throw std::runtime_error("listener failure");
        }
    }
    void on_liveliness_lost(DDS::DataWriter* w, const DDS_LivelinessLostStatus&) override { hit(0, w); }
    void on_offered_deadline_missed(DDS::DataWriter* w, const DDS_OfferedDeadlineMissedStatus&) override { hit(1, w); }
    void on_offered_incompatible_qos(DDS::DataWriter* w, const DDS_OfferedIncompatibleQosStatus&) override
    {
        hit(2, w);
    }
    void on_publication_matched(DDS::DataWriter* w, const DDS_PublicationMatchedStatus&) override { hit(3, w); }
};

struct CppWriterFixture : omktest::CppTopicFixture {
    PublisherImpl* pub = nullptr;
    void SetUp() override
    {
        start("cppwriter", 150);
        pub = DomainParticipantCreatePublisher(dp, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, 0);
        ASSERT_NE(nullptr, pub);
    }
    static void raiseAll(DataWriterImpl* core)
    {
        DDS_LivelinessLostStatus ll = {};
        DDS_OfferedDeadlineMissedStatus dm = {};
        DDS_OfferedIncompatibleQosStatus iq;
        DDS_PublicationMatchedStatus pm = {};
        DataWriterListenerImpl* l = core->listener;
        ASSERT_NE(nullptr, l);
        l->on_liveliness_lost(core, &ll);
        l->on_offered_deadline_missed(core, &dm);
        l->on_offered_incompatible_qos(core, &iq);
        l->on_publication_matched(core, &pm);
    }
};

TEST_F(CppWriterFixture, HeldObjectAnswersUntypedCallsItselfAndItsImplementationReachesTheCore)
{
    omktest::KeyedStringWriter* w = omktest::CreateCppWriter(pub, topic, nullptr, 0, false);
    ASSERT_NE(nullptr, w);
    DataWriterImpl* core = omktest::CoreOf(w);
    char key[] = "k", value[] = "v";
    DDS_KeyedString s = {key, value};
    DDS::DataWriter* held = w;
    EXPECT_EQ(DDS_RETCODE_OK, held->write_untype_w_dst(&s, DDS::HANDLE_NIL_NATIVE, nullptr, nullptr));
    EXPECT_TRUE(DDS::HANDLE_NIL_NATIVE == held->register_instance_untype(&s, nullptr));
    EXPECT_TRUE(DDS::HANDLE_NIL_NATIVE == held->lookup_instance_untype(&s));
    EXPECT_EQ(DDS_RETCODE_OK, held->dispose_untype(&s, DDS::HANDLE_NIL_NATIVE, nullptr));

    DDS::DataWriter* impl = w->get_impl();
    ASSERT_NE(nullptr, impl);
    DDS_ReturnCode_t direct = DataWriterWriteWDst(core, &s, &DDS::HANDLE_NIL_NATIVE, nullptr, nullptr);
    EXPECT_EQ(direct, impl->write_untype_w_dst(&s, DDS::HANDLE_NIL_NATIVE, nullptr, nullptr));
    EXPECT_CORE(DDS_RETCODE_NOT_ENABLED, w->write(s, DDS::HANDLE_NIL_NATIVE));
    EXPECT_EQ(DataWriterFlush(core), w->flush());
    EXPECT_TRUE(EntityGetInstanceHandle(&core->entity) == w->get_instance_handle());
    EXPECT_EQ(DataWriterGetStatusChanges(core), w->get_status_changes());
    EXPECT_EQ(DDS_RETCODE_OK, w->enable());
}

TEST_F(CppWriterFixture, WriterWithoutListenerRegistersItsRecordAndStatusesCallNothing)
{
    omktest::KeyedStringWriter* w = omktest::CreateCppWriter(pub, topic, nullptr, 0, true);
    ASSERT_NE(nullptr, w);
    DataWriterImpl* core = omktest::CoreOf(w);
    DDS::DataWriterCPlusPlusImpl* impl = static_cast<DDS::DataWriterCPlusPlusImpl*>(w->get_impl());
    EXPECT_EQ(impl->m_listener, core->listener);
    EXPECT_EQ(nullptr, w->get_listener());
    raiseAll(core);

    RecordingWriterListener l;
    EXPECT_EQ(DDS_RETCODE_OK, w->set_listener(&l, DDS::STATUS_MASK_ALL));
    EXPECT_EQ(&l, w->get_listener());
    raiseAll(core);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(1, l.calls[i]) << i;
    }
    EXPECT_EQ(static_cast<DDS::DataWriter*>(w), l.writer);

    // What a listener throws stays in the adapter.
    l.throwing = true;
    raiseAll(core);
    EXPECT_EQ(2, l.calls[3]);

    EXPECT_EQ(DDS_RETCODE_OK, w->set_listener(nullptr, DDS::STATUS_MASK_ALL));
    EXPECT_EQ(nullptr, DataWriterGetListener(core));
    EXPECT_EQ(nullptr, w->get_listener());
}

TEST_F(CppWriterFixture, StatusConditionIsTheImplementationsAndTriggersWithTheCoreWriter)
{
    omktest::KeyedStringWriter* w = omktest::CreateCppWriter(pub, topic, nullptr, 0, true);
    ASSERT_NE(nullptr, w);
    DataWriterImpl* core = omktest::CoreOf(w);
    DDS::StatusCondition* sc = w->get_statuscondition();
    ASSERT_NE(nullptr, sc);
    EXPECT_EQ(w->get_impl()->get_statuscondition(), sc);
    EXPECT_EQ(static_cast<DDS::Condition*>(sc), core->entity.m_statusCondition.m_base.m_userObject);
    EXPECT_EQ(static_cast<DDS::Entity*>(w), sc->get_entity());

    struct Case {
        DDS_StatusKindMask set;
        DDS_StatusKindMask got;
    } cases[] = {{DDS::STATUS_MASK_ALL, 0xFFFFFFFFu}, {0x4000, 0x4000}, {DDS::STATUS_MASK_ALL, 0xFFFFFFFFu}};
    for (const Case& c : cases) {
        EXPECT_EQ(DDS_RETCODE_OK, sc->set_enabled_statuses(c.set));
        EXPECT_EQ(c.got, sc->get_enabled_statuses());
    }
    EXPECT_FALSE(sc->get_trigger_value());
    StatusConditionImplSetStatus(&core->entity.m_statusCondition, DDS_PUBLICATION_MATCHED_STATUS);
    EXPECT_TRUE(sc->get_trigger_value());
}

TEST_F(CppWriterFixture, CleanUpHooksAndFailedInit)
{
    EXPECT_EQ(-1, DDS::DataWriterCPlusPlusImpl::CppDataWriterCleanUpFunc(nullptr));
    omktest::KeyedStringWriter* orphan = omktest::KeyedStringWriter::createI(nullptr, nullptr);
    ASSERT_NE(nullptr, orphan);
    EXPECT_EQ(-1, DDS::DataWriterCPlusPlusImpl::CppDataWriterCleanUpFunc(static_cast<DDS::DataWriter*>(orphan)));
    EXPECT_EQ(DDS_RETCODE_OK, omktest::KeyedStringWriter::destroyI(orphan, nullptr));

    DDS::DataWriterCPlusPlusImpl* failed = new DDS::DataWriterCPlusPlusImpl(pub);
    EXPECT_EQ(-1, failed->init(nullptr, DDS_DATAWRITER_QOS_DEFAULT, nullptr, 0));
    EXPECT_EQ(nullptr, failed->m_listener);
    EXPECT_EQ(nullptr, failed->m_cDwImpl);
    delete failed;

    // Deleted through the publisher: core writer first, then both objects.
    omktest::KeyedStringWriter* a = omktest::CreateCppWriter(pub, topic, nullptr, 0, true);
    ASSERT_NE(nullptr, a);
    int before = omktest::CppDestroyedWriters();
    EXPECT_EQ(DDS_RETCODE_OK, omktest::DeleteCppWriter(pub, a));
    EXPECT_EQ(before + 1, omktest::CppDestroyedWriters());

    // Deleted by the core among the publisher's contained entities: the hooks free them.
    RecordingWriterListener l;
    ASSERT_NE(nullptr, omktest::CreateCppWriter(pub, topic, &l, DDS::STATUS_MASK_ALL, true));
    ASSERT_NE(nullptr, omktest::CreateCppWriter(pub, topic, nullptr, 0, false));
    EXPECT_EQ(DDS_RETCODE_OK, PublisherDeleteContainedEntities(pub));
    EXPECT_EQ(before + 3, omktest::CppDestroyedWriters());
}

}  // namespace
