// The data reader classes as the subscriber makes them: the reader's fixed
// answers, read conditions, the listener adapters with set_listener's wait,
// and the clean-up hooks.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include "CppTestSupport.h"
#include "DataReaderImpl.h"
#include "DiscoveryDomains.h"
#include "Subscriber.h"
#include "TestSupport.h"

namespace {

// An application's own condition class: not one the reader made.
struct AppCondition : DDS::ReadCondition {
    DDS::Boolean get_trigger_value() override { return false; }
    DDS::DataReader* get_datareader() override { return nullptr; }
    DDS_SampleStateMask get_sample_state_mask() override { return 0; }
    DDS_ViewStateMask get_view_state_mask() override { return 0; }
    DDS_InstanceStateMask get_instance_state_mask() override { return 0; }
};

struct RecordingReaderListener : DDS::DataReaderListener {
    int calls[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    DDS::DataReader* reader = nullptr;
    const DDS_SampleInfo* info = nullptr;
    const void* sample = nullptr;
    bool throwing = false;
    void hit(int i, DDS::DataReader* r)
    {
        ++calls[i];
        reader = r;
        if (throwing) {
            throw std::logic_error("listener failure");
        }
    }
    void on_requested_deadline_missed(DDS::DataReader* r, const DDS_RequestedDeadlineMissedStatus&) override
    {
        hit(0, r);
    }
    void on_data_available(DDS::DataReader* r) override { hit(1, r); }
    void on_data_arrived(DDS::DataReader* r, void* s, const DDS_SampleInfo& i) override
    {
        sample = s;
        info = &i;
        hit(2, r);
    }
    void on_sample_rejected(DDS::DataReader* r, const DDS_SampleRejectedStatus&) override { hit(3, r); }
    void on_liveliness_changed(DDS::DataReader* r, const DDS_LivelinessChangedStatus&) override { hit(4, r); }
    void on_requested_incompatible_qos(DDS::DataReader* r, const DDS_RequestedIncompatibleQosStatus&) override
    {
        hit(5, r);
    }
    void on_subscription_matched(DDS::DataReader* r, const DDS_SubscriptionMatchedStatus&) override { hit(6, r); }
    void on_sample_lost(DDS::DataReader* r, const DDS_SampleLostStatus&) override { hit(7, r); }
};

struct CppReaderFixture : omktest::CppParticipantFixture {
    DDS::Subscriber* sub = nullptr;
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startFactory("cppreader"));
        dp = f->create_participant(omktest::kDomainCppEntityClasses, DDS::DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
        ASSERT_NO_FATAL_FAILURE(addTopic("cppreader"));
        sub = dp->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE);
        ASSERT_NE(nullptr, sub);
    }
    omktest::KeyedStringReader* reader(DDS::DataReaderListener* l = nullptr, bool breakpoint = false)
    {
        DDS_DataReaderQos q;
        DDS_DefaultDataReaderQosInitial(&q);
        q.breakpoint_resume = breakpoint;
        DDS::DataReader* r = sub->create_datareader(topic, q, l, DDS::STATUS_MASK_ALL);
        DDS_DataReaderQosDestroy(&q);
        return dynamic_cast<omktest::KeyedStringReader*>(r);
    }
};

TEST_F(CppReaderFixture, ReaderOperationsTable)
{
    omktest::KeyedStringReader* r = reader();
    ASSERT_NE(nullptr, r);
    DataReaderImpl* core = omktest::CoreOf(r);
    DDS::DataReader* impl = r->get_impl();
    ASSERT_NE(nullptr, impl);
    EXPECT_EQ(nullptr, impl->get_impl()); // a C record is no DDS::DataReader
    EXPECT_EQ(nullptr, r->create_querycondition(1, 1, 1, "key = 'a'", DDS_StringSeq()));
    EXPECT_EQ(DDS_RETCODE_ERROR, r->delete_readcondition(nullptr));
    AppCondition app;
    EXPECT_EQ(DDS_RETCODE_ERROR, r->delete_readcondition(&app));

    // A foreign condition is refused before the core is asked.
    DDS_KeyedStringSeq data;
    DDS_SampleInfoSeq infos;
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, r->take_w_condition(data, infos, -1, &app));
    DataReaderReadOrTakeParams p = {};
    p.userCondition = static_cast<DDS::ReadCondition*>(&app);
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, impl->read_or_take_untype(p));

    // The held object's own untyped operations reach nothing.
    DDS::DataReader* held = r;
    EXPECT_EQ(DDS_RETCODE_ERROR, held->read_or_take_untype(p));
    EXPECT_EQ(DDS_RETCODE_ERROR, held->read_or_take_next_sample_untype(nullptr, nullptr, true));
    EXPECT_EQ(DDS_RETCODE_ERROR, held->return_loan_untype(nullptr, 0, &infos));
    EXPECT_TRUE(DDS::HANDLE_NIL_NATIVE == held->lookup_instance_untype(nullptr));
    DDS_SampleInfo info = {};
    EXPECT_EQ(DDS_RETCODE_OK, r->loan_recv_buffer(info));
    EXPECT_EQ(DDS_RETCODE_OK, r->return_recv_buffer(info));

    EXPECT_EQ(DDS_RETCODE_PRECONDITION_NOT_MET, r->record_data(infos, false));
    EXPECT_EQ(DDS_RETCODE_PRECONDITION_NOT_MET, r->record_data(infos, true));
    omktest::KeyedStringReader* resumed = reader(nullptr, true);
    ASSERT_NE(nullptr, resumed);
    ASSERT_EQ(0u, infos.length());
    EXPECT_EQ(DDS_RETCODE_OK, resumed->record_data(infos, false));
    EXPECT_EQ(DDS_RETCODE_OK, resumed->record_data(infos, true));

    DDS::ReadCondition* rc = r->create_readcondition(DDS::NOT_READ_SAMPLE_STATE, DDS::ANY_VIEW_STATE,
                                                     DDS::ANY_INSTANCE_STATE);
    ASSERT_NE(nullptr, rc);
    EXPECT_EQ(DDS::NOT_READ_SAMPLE_STATE, rc->get_sample_state_mask());
    EXPECT_EQ(static_cast<DDS::DataReader*>(r), rc->get_datareader());
    EXPECT_EQ(DDS_RETCODE_OK, r->delete_readcondition(rc));
    // The contained-entities deletion frees the condition objects through their hook.
    ASSERT_NE(nullptr, r->create_readcondition(DDS::ANY_SAMPLE_STATE, DDS::ANY_VIEW_STATE, DDS::ANY_INSTANCE_STATE));
    EXPECT_EQ(DDS_RETCODE_OK, r->delete_contained_entities());

    EXPECT_TRUE(EntityGetInstanceHandle(&core->m_base) == r->get_instance_handle());
    DDS::StatusCondition* sc = r->get_statuscondition();
    ASSERT_NE(nullptr, sc);
    EXPECT_EQ(static_cast<DDS::Entity*>(r), sc->get_entity());
    EXPECT_EQ(ENABLED, core->m_base.m_enabled); // the subscriber enables what it creates
}

TEST_F(CppReaderFixture, ListenerAdaptersCallTheApplicationListener)
{
    RecordingReaderListener l;
    omktest::KeyedStringReader* r = reader(&l);
    ASSERT_NE(nullptr, r);
    DataReaderImpl* core = omktest::CoreOf(r);
    ASSERT_NE(nullptr, core->m_listener);
    DataReaderListenerImpl* rec = core->m_listener;
    DDS_RequestedDeadlineMissedStatus dm = {};
    DDS_SampleRejectedStatus sr = {};
    DDS_LivelinessChangedStatus lc = {};
    DDS_RequestedIncompatibleQosStatus iq;
    DDS_SubscriptionMatchedStatus sm = {};
    DDS_SampleLostStatus sl = {};
    DDS_SampleInfo node = {}; // a sample node begins with its info
    int payload = 7;
    auto raiseAll = [&] {
        rec->on_requested_deadline_missed(core, &dm);
        rec->on_data_available(core);
        rec->on_data_arrived(core, &payload, &node);
        rec->on_sample_rejected(core, &sr);
        rec->on_liveliness_changed(core, &lc);
        rec->on_requested_incompatible_qos(core, &iq);
        rec->on_subscription_matched(core, &sm);
        rec->on_sample_lost(core, &sl);
    };
    raiseAll();
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(1, l.calls[i]) << i;
    }
    EXPECT_EQ(static_cast<DDS::DataReader*>(r), l.reader);
    EXPECT_EQ(&node, l.info);
    EXPECT_EQ(&payload, l.sample);
    l.throwing = true;
    raiseAll();
    EXPECT_EQ(2, l.calls[7]);
    EXPECT_EQ(DDS_RETCODE_OK, r->set_listener(nullptr, 0));
    EXPECT_EQ(nullptr, core->m_listener);
    EXPECT_EQ(nullptr, r->get_listener());
}

struct BlockingListener : DDS::DataReaderListener {
    omktest::Gate entered;
    omktest::Gate release;
    void on_data_available(DDS::DataReader*) override
    {
        entered.release();
        release.waitOpen();
    }
};

TEST_F(CppReaderFixture, SetListenerWaitsForACallbackStillInsideTheOldListener)
{
    BlockingListener l;
    omktest::KeyedStringReader* r = reader(&l);
    ASSERT_NE(nullptr, r);
    DataReaderImpl* core = omktest::CoreOf(r);
    DataReaderListenerImpl* rec = core->m_listener;
    std::thread callback([&] { rec->on_data_available(core); });
    ASSERT_TRUE(l.entered.waitOpen());
    std::future<DDS_ReturnCode_t> swapped = std::async(std::launch::async, [&] { return r->set_listener(nullptr, 0); });
    EXPECT_EQ(std::future_status::timeout, swapped.wait_for(std::chrono::milliseconds(50)));
    l.release.release();
    ASSERT_EQ(std::future_status::ready, swapped.wait_for(std::chrono::seconds(5)));
    EXPECT_EQ(DDS_RETCODE_OK, swapped.get());
    callback.join();
}

struct SelfReplacingListener : DDS::DataReaderListener {
    omktest::Gate done;
    DDS_ReturnCode_t rc = -1;
    void on_data_available(DDS::DataReader* r) override
    {
        rc = r->set_listener(nullptr, 0);
        done.release();
    }
};

TEST_F(CppReaderFixture, SetListenerFromTheReadersOwnCallbackDoesNotWait)
{
    SelfReplacingListener l;
    omktest::KeyedStringReader* r = reader(&l);
    ASSERT_NE(nullptr, r);
    DataReaderImpl* core = omktest::CoreOf(r);
    DataReaderListenerImpl* rec = core->m_listener;
    std::thread callback([&] { rec->on_data_available(core); });
    bool finished = l.done.waitOpen();
    if (!finished) {
        callback.detach();
        FAIL() << "set_listener waited for its own callback";
    }
    callback.join();
    EXPECT_EQ(DDS_RETCODE_OK, l.rc);
    EXPECT_EQ(nullptr, r->get_listener());
}

TEST_F(CppReaderFixture, CleanUpHooksFreeBothObjects)
{
    EXPECT_EQ(-1, DDS::DataReaderCPlusPlusImpl::CppDataReaderCleanUpFunc(nullptr));
    omktest::KeyedStringReader* orphan = omktest::KeyedStringReader::createI(nullptr, nullptr);
    ASSERT_NE(nullptr, orphan);
    EXPECT_EQ(-1, DDS::DataReaderCPlusPlusImpl::CppDataReaderCleanUpFunc(static_cast<DDS::DataReader*>(orphan)));
    EXPECT_EQ(DDS_RETCODE_OK, omktest::KeyedStringReader::destroyI(orphan, nullptr));

    const int before = omktest::CppReadersDestroyed();
    omktest::KeyedStringReader* a = reader();
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(DDS_RETCODE_OK, sub->delete_datareader(a));
    EXPECT_EQ(before + 1, omktest::CppReadersDestroyed());

    // Deleted by the core among the subscriber's contained entities: the
    // hooks free both objects (the leak check sees any left).
    RecordingReaderListener l;
    ASSERT_NE(nullptr, reader(&l));
    ASSERT_NE(nullptr, reader());
    EXPECT_EQ(DDS_RETCODE_OK, sub->delete_contained_entities());
    EXPECT_EQ(before + 3, omktest::CppReadersDestroyed());
    EXPECT_EQ(nullptr, sub->lookup_datareader("cppreader"));
}

}  // namespace
