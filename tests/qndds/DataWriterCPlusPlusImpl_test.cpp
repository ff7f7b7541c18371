// The data writer classes as the publisher makes them: what the held object
// answers itself and what reaches the core, the status condition, the
// listener adapters and the clean-up hooks.
#include <gtest/gtest.h>

#include <stdexcept>

#include "CppTestSupport.h"
#include "DataWriterImpl.h"
#include "DiscoveryDomains.h"
#include "Publisher.h"
#include "PublisherCPlusPlusImpl.h"
#include "PublisherImpl.h"
#include "ConditionImpl.h"
#include "Topic.h"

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

struct CppWriterFixture : omktest::CppParticipantFixture {
    DDS::Publisher* pub = nullptr;
    DDS::Publisher* holding = nullptr;  // does not enable what it creates
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startFactory("cppwriter"));
        dp = f->create_participant(omktest::kDomainCppEntityClasses, DDS::DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
        ASSERT_NO_FATAL_FAILURE(addTopic("cppwriter"));
        pub = dp->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE);
        DDS_PublisherQos q;
        DDS_DefaultPublisherQosInitial(&q);
        q.entity_factory.autoenable_created_entities = DDS_BOOLEAN_FALSE;
        holding = dp->create_publisher(q, nullptr, DDS::STATUS_MASK_NONE);
        DDS_PublisherQosDestroy(&q);
        ASSERT_TRUE(pub && holding);
    }
    omktest::KeyedStringWriter* writer(DDS::DataWriterListener* listener, DDS_StatusKindMask mask, bool enabled)
    {
        DDS::Publisher* p = enabled ? pub : holding;
        return dynamic_cast<omktest::KeyedStringWriter*>(
            p->create_datawriter(topic, DDS::DATAWRITER_QOS_DEFAULT, listener, mask));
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
    omktest::KeyedStringWriter* w = writer(nullptr, 0, false);
    ASSERT_NE(nullptr, w);
    DataWriterImpl* core = omktest::CoreOf(w);
    ASSERT_NE(ENABLED, core->entity.m_enabled);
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
    EXPECT_EQ(DDS_RETCODE_NOT_ENABLED, direct);
    EXPECT_EQ(direct, impl->write_untype_w_dst(&s, DDS::HANDLE_NIL_NATIVE, nullptr, nullptr));
    EXPECT_EQ(DDS_RETCODE_NOT_ENABLED, w->write(s, DDS::HANDLE_NIL_NATIVE));
    EXPECT_EQ(DataWriterFlush(core), w->flush());
    EXPECT_TRUE(EntityGetInstanceHandle(&core->entity) == w->get_instance_handle());
    EXPECT_EQ(DataWriterGetStatusChanges(core), w->get_status_changes());
    EXPECT_EQ(DDS_RETCODE_OK, w->enable());
    EXPECT_EQ(DDS_RETCODE_OK, w->write(s, DDS::HANDLE_NIL_NATIVE));
}

TEST_F(CppWriterFixture, WriterWithoutListenerRegistersItsRecordAndStatusesCallNothing)
{
    omktest::KeyedStringWriter* w = writer(nullptr, 0, true);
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
    omktest::KeyedStringWriter* w = writer(nullptr, 0, true);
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

    PublisherImpl* corePub = static_cast<DDS::PublisherCPlusPlusImpl*>(pub)->m_impl;
    DDS::DataWriterCPlusPlusImpl* failed = new DDS::DataWriterCPlusPlusImpl(corePub);
    EXPECT_EQ(-1, failed->init(nullptr, DDS_DATAWRITER_QOS_DEFAULT, nullptr, 0));
    EXPECT_EQ(nullptr, failed->m_listener);
    EXPECT_EQ(nullptr, failed->m_cDwImpl);
    delete failed;

    // Deleted through the publisher: core writer first, then both objects.
    omktest::KeyedStringWriter* a = writer(nullptr, 0, true);
    ASSERT_NE(nullptr, a);
    const int before = omktest::CppWritersDestroyed();
    EXPECT_EQ(DDS_RETCODE_OK, pub->delete_datawriter(a));
    EXPECT_EQ(before + 1, omktest::CppWritersDestroyed());

    // Deleted by the core among a publisher's contained entities, enabled or
    // not: the hooks free both objects (the leak check sees any left).
    RecordingWriterListener l;
    ASSERT_NE(nullptr, writer(&l, DDS::STATUS_MASK_ALL, true));
    ASSERT_NE(nullptr, writer(nullptr, 0, true));
    ASSERT_NE(nullptr, writer(&l, DDS::STATUS_MASK_ALL, false));
    EXPECT_EQ(DDS_RETCODE_OK, pub->delete_contained_entities());
    EXPECT_EQ(before + 3, omktest::CppWritersDestroyed());
    EXPECT_EQ(DDS_RETCODE_OK, holding->delete_contained_entities());
    EXPECT_EQ(before + 4, omktest::CppWritersDestroyed());
    EXPECT_EQ(nullptr, pub->lookup_datawriter("cppwriter"));
}

}  // namespace
