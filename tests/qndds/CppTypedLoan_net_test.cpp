// Two participants of one process on loopback, DDS_KeyedString through the
// typed classes made by the application path (factory, participants, topics
// from the type support, publisher and subscriber): loans and copies of a
// take, NO_DATA, writing on a writer not enabled, and a listener taking on
// the receive thread.
#include <gtest/gtest.h>

#include <stdio.h>

#include <atomic>
#include <string>
#include <thread>

#include "CppEntities.h"
#include "CppTestSupport.h"
#include "DataReaderImpl.h"
#include "DiscoveryDomains.h"
#include "DomainParticipantFactory.h"
#include "FactorySupport.h"
#include "QNBuiltinTypesTypeSupport.h"
#include "QNDDSDataReader.h"
#include "QNDDSDataWriter.h"
#include "TestSupport.h"

namespace {

struct TakingListener : DDS::SimpleDataReaderListener<DDS_KeyedString, DDS_KeyedStringSeq, omktest::KeyedStringReader> {
    std::atomic<int> samples{0};
    std::atomic<bool> offMainThread{true};
    std::thread::id mainThread = std::this_thread::get_id();
    void on_process_sample(DDS::DataReader*, const DDS_KeyedString&, const DDS_SampleInfo&) override
    {
        if (std::this_thread::get_id() == mainThread) {
            offMainThread = false;
        }
        ++samples;
    }
};

DDS_ULong available(omktest::KeyedStringReader* r)
{
    DDS_KeyedStringSeq data;
    DDS_SampleInfoSeq infos;
    if (r->read(data, infos, -1, DDS::ANY_SAMPLE_STATE, DDS::ANY_VIEW_STATE, DDS::ANY_INSTANCE_STATE) != DDS_RETCODE_OK) {
        return 0;
    }
    DDS_ULong n = data.length();
    r->return_loan(data, infos);
    return n;
}

// A writing and a reading participant of one domain with a DDS_KeyedString
// topic each, a publisher and a subscriber. finish() deletes everything: a
// test calls it while its listeners still live.
struct CppTypedLoan : ::testing::Test {
    DDS::DomainParticipantFactory* f = nullptr;
    DDS::DomainParticipant* a = nullptr;
    DDS::DomainParticipant* b = nullptr;
    DDS::Topic* ta = nullptr;
    DDS::Topic* tb = nullptr;
    DDS::Publisher* pub = nullptr;
    DDS::Subscriber* sub = nullptr;
    bool finished = false;
    void start(const char* tag, DDS_DomainId_t domain)
    {
        ASSERT_NE(nullptr, omktest::StartQuietFactory(tag));
        f = DDS::DomainParticipantFactory::get_instance();
        ASSERT_NE(nullptr, f);
        a = f->create_participant(domain, DDS::DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
        b = f->create_participant(domain, DDS::DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
        ASSERT_TRUE(a && b);
        ta = a->create_topic_w_type_support(tag, DDS::KeyedStringTypeSupport::get_instance(), DDS::TOPIC_QOS_DEFAULT,
                                            nullptr, 0);
        tb = b->create_topic_w_type_support(tag, DDS::KeyedStringTypeSupport::get_instance(), DDS::TOPIC_QOS_DEFAULT,
                                            nullptr, 0);
        pub = a->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, 0);
        sub = b->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
        ASSERT_TRUE(ta && tb && pub && sub);
    }
    void finish()
    {
        if (finished) {
            return;
        }
        finished = true;
        if (f != nullptr) {
            EXPECT_EQ(DDS_RETCODE_OK, f->delete_contained_entities());
        }
        EXPECT_EQ(DDS_RETCODE_OK, DDS::DomainParticipantFactory::finalize_instance());
        DDS::KeyedStringTypeSupport::finalize_instance();
    }
    void TearDown() override { finish(); }
};

TEST_F(CppTypedLoan, TakeLendsCopiesAndReportsNoData)
{
    ASSERT_NO_FATAL_FAILURE(start("cpploan", omktest::kDomainCppTypedLoan));
    // A publisher that does not enable what it creates gives a writer not enabled.
    DDS_PublisherQos held;
    DDS_DefaultPublisherQosInitial(&held);
    held.entity_factory.autoenable_created_entities = DDS_BOOLEAN_FALSE;
    DDS::Publisher* holding = a->create_publisher(held, nullptr, 0);
    DDS_PublisherQosDestroy(&held);
    ASSERT_NE(nullptr, holding);

    char key[32], value[32];
    DDS_KeyedString s = {key, value};
    snprintf(key, sizeof(key), "k");
    snprintf(value, sizeof(value), "v");
    auto* idle =
        dynamic_cast<omktest::KeyedStringWriter*>(holding->create_datawriter(ta, DDS::DATAWRITER_QOS_DEFAULT, nullptr, 0));
    ASSERT_NE(nullptr, idle);
    EXPECT_EQ(DDS_RETCODE_NOT_ENABLED, idle->write(s, DDS::HANDLE_NIL_NATIVE));

    auto* w = dynamic_cast<omktest::KeyedStringWriter*>(pub->create_datawriter(ta, DDS::DATAWRITER_QOS_DEFAULT, nullptr, 0));
    auto* r = dynamic_cast<omktest::KeyedStringReader*>(sub->create_datareader(tb, DDS::DATAREADER_QOS_DEFAULT, nullptr, 0));
    TakingListener listening;
    auto* lr = dynamic_cast<omktest::KeyedStringReader*>(
        sub->create_datareader(tb, DDS::DATAREADER_QOS_DEFAULT, &listening, DDS::STATUS_MASK_ALL));
    ASSERT_TRUE(w && r && lr);
    bool isMatched = omktest::waitUntil(
        [&] { return omktest::MatchedReaders(w) >= 2 && omktest::MatchedWriters(r) >= 1 && omktest::MatchedWriters(lr) >= 1; });
    if (!isMatched) {
        finish();
        FAIL() << "the endpoints did not discover each other";
    }
    const int kSamples = 12;
    for (int i = 0; i < kSamples; ++i) {
        snprintf(key, sizeof(key), "k%d", i);
        ASSERT_EQ(DDS_RETCODE_OK, w->write(s, DDS::HANDLE_NIL_NATIVE)) << i;
    }
    ASSERT_TRUE(omktest::waitUntil([&] { return available(r) == (DDS_ULong)kSamples; }));
    EXPECT_TRUE(omktest::waitUntil([&] { return listening.samples.load() == kSamples; }));
    EXPECT_TRUE(listening.offMainThread);

    DDS_KeyedStringSeq copied(10);
    DDS_SampleInfoSeq copiedInfos(10);
    ASSERT_EQ(DDS_RETCODE_OK,
              r->take(copied, copiedInfos, -1, DDS::ANY_SAMPLE_STATE, DDS::ANY_VIEW_STATE, DDS::ANY_INSTANCE_STATE));
    EXPECT_EQ(10u, copied.length());
    EXPECT_EQ(10u, copiedInfos.length());
    EXPECT_TRUE(copied.has_ownership());
    EXPECT_EQ(DDS_RETCODE_OK, r->return_loan(copied, copiedInfos));

    DDS_KeyedStringSeq lent;
    DDS_SampleInfoSeq lentInfos;
    ASSERT_EQ(DDS_RETCODE_OK,
              r->take(lent, lentInfos, -1, DDS::ANY_SAMPLE_STATE, DDS::ANY_VIEW_STATE, DDS::ANY_INSTANCE_STATE));
    EXPECT_FALSE(lent.has_ownership());
    EXPECT_FALSE(lentInfos.has_ownership());
    ASSERT_EQ(2u, lent.length());
    for (DDS_ULong i = 0; i < lent.length(); ++i) {
        EXPECT_EQ(lent.get_discontiguous_buffer()[i], &lent[i]) << i; // the core's own samples
    }
    EXPECT_EQ(DDS_RETCODE_OK, r->return_loan(lent, lentInfos));
    EXPECT_TRUE(lent.has_ownership());
    EXPECT_EQ(0u, lent.length());

    // Nothing left: NO_DATA clears what the sequences held before.
    EXPECT_EQ(DDS_RETCODE_NO_DATA,
              r->take(copied, copiedInfos, -1, DDS::ANY_SAMPLE_STATE, DDS::ANY_VIEW_STATE, DDS::ANY_INSTANCE_STATE));
    EXPECT_EQ(0u, copied.length());
    EXPECT_EQ(0u, copiedInfos.length());
    finish();
}

// Hands on what the simple listener gives it, and notes after each of the
// listener's takes whether the reader still lends anything.
struct DisposeListener
    : DDS::SimpleDataReaderListener<DDS_KeyedString, DDS_KeyedStringSeq, omktest::KeyedStringReader> {
    std::atomic<int> valid{0};
    std::atomic<int> handedInvalid{0};
    std::atomic<int> passes{0};
    std::atomic<int> passesLeavingLoans{0};
    std::string lastKey;  // written on the listener's thread, read after it
    void on_data_available(DDS::DataReader* reader) override
    {
        DDS::SimpleDataReaderListener<DDS_KeyedString, DDS_KeyedStringSeq,
                                      omktest::KeyedStringReader>::on_data_available(reader);
        if (omktest::CoreOf(reader)->m_loanedNum != 0) {
            ++passesLeavingLoans;
        }
        ++passes;
    }
    void on_process_sample(DDS::DataReader*, const DDS_KeyedString& sample, const DDS_SampleInfo& info) override
    {
        if (!info.valid_data) {
            ++handedInvalid;
            return;
        }
        lastKey = sample.key != nullptr ? sample.key : "";
        ++valid;
    }
};

// Counts what a read finds: samples with data and those without.
void peek(omktest::KeyedStringReader* r, int& withData, int& without)
{
    withData = without = 0;
    DDS_KeyedStringSeq data;
    DDS_SampleInfoSeq infos;
    if (r->read(data, infos, -1, DDS::ANY_SAMPLE_STATE, DDS::ANY_VIEW_STATE, DDS::ANY_INSTANCE_STATE) != DDS_RETCODE_OK) {
        return;
    }
    for (DDS_ULong i = 0; i < infos.length(); ++i) {
        ++(infos[i].valid_data ? withData : without);
    }
    r->return_loan(data, infos);
}

// A writer's dispose reaches the reader as a sample without data: the simple
// listener takes it with the rest, hands on only the sample with data and
// gives the whole loan back, first called on samples already there, then on
// the receive thread as they arrive.
TEST_F(CppTypedLoan, SimpleListenerSkipsADisposeAndReturnsTheWholeLoan)
{
    ASSERT_NO_FATAL_FAILURE(start("cppdispose", omktest::kDomainCppSimpleListenerDispose));
    auto* w = dynamic_cast<omktest::KeyedStringWriter*>(pub->create_datawriter(ta, DDS::DATAWRITER_QOS_DEFAULT, nullptr, 0));
    auto* r = dynamic_cast<omktest::KeyedStringReader*>(sub->create_datareader(tb, DDS::DATAREADER_QOS_DEFAULT, nullptr, 0));
    ASSERT_TRUE(w && r);
    DisposeListener listener;
    auto cleanUp = [&] {
        EXPECT_EQ(DDS_RETCODE_OK, r->set_listener(nullptr, 0));  // waits for a callback still inside
        finish();
    };
    if (!omktest::waitUntil([&] { return omktest::MatchedReaders(w) >= 1 && omktest::MatchedWriters(r) >= 1; })) {
        cleanUp();
        FAIL() << "the endpoints did not discover each other";
    }

    char key[8] = "a", value[8] = "v";
    DDS_KeyedString s = {key, value};
    ASSERT_EQ(DDS_RETCODE_OK, w->write(s, DDS::HANDLE_NIL_NATIVE));
    ASSERT_EQ(DDS_RETCODE_OK, w->dispose(s, DDS::HANDLE_NIL_NATIVE));
    int withData = 0, without = 0;
    ASSERT_TRUE(omktest::waitUntil([&] {
        peek(r, withData, without);
        return withData == 1 && without == 1;
    })) << withData << " with data, " << without << " without";
    listener.on_data_available(r);
    EXPECT_EQ(1, listener.valid.load());
    EXPECT_EQ("a", listener.lastKey);
    EXPECT_EQ(0, listener.handedInvalid.load());
    EXPECT_EQ(0, listener.passesLeavingLoans.load());
    EXPECT_EQ(0u, omktest::CoreOf(r)->m_loanedNum);
    peek(r, withData, without);
    EXPECT_EQ(0, withData + without);  // both taken

    ASSERT_EQ(DDS_RETCODE_OK, r->set_listener(&listener, DDS_DATA_AVAILABLE_STATUS));
    snprintf(key, sizeof(key), "b");
    ASSERT_EQ(DDS_RETCODE_OK, w->write(s, DDS::HANDLE_NIL_NATIVE));
    ASSERT_EQ(DDS_RETCODE_OK, w->dispose(s, DDS::HANDLE_NIL_NATIVE));
    EXPECT_TRUE(omktest::waitUntil([&] { return listener.valid.load() == 2; }));
    ASSERT_EQ(DDS_RETCODE_OK, r->set_listener(nullptr, 0));
    EXPECT_EQ("b", listener.lastKey);
    EXPECT_EQ(0, listener.handedInvalid.load());
    EXPECT_EQ(0, listener.passesLeavingLoans.load());
    EXPECT_EQ(0u, omktest::CoreOf(r)->m_loanedNum);
    cleanUp();
}

}  // namespace
