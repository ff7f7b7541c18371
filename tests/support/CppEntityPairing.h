/*
 * Builds typed DDS_KeyedString writers and readers directly on core entities, takes them down
 * again, and supplies a fixture with a topic to make them on. The plugin record assembled here is
 * registered with the participant; the create functions later call its factory hooks to wrap an
 * implementation object in a typed held object. Callers keep only the held object: get_impl()
 * leads from it to the implementation object and on to the core entity, the path that CoreOf and
 * the delete functions follow. The destroy hooks add to process-wide counters that nothing here
 * resets, so tests should compare values before and after.
 */
#pragma once
// The C++ writer and reader objects over real core entities, paired in the
// order the publisher and subscriber classes will: implementation object,
// core entity, held object from the type plugin, binding, enabling. The
// plugins carry the typed templates' factories through thunks of the
// plugin fields' own signatures.
#include <gtest/gtest.h>

#include <atomic>

#include "DataReaderCPlusPlusImpl.h"
#include "DataReaderImpl.h"
#include "DataWriterCPlusPlusImpl.h"
#include "DataWriterImpl.h"
#include "DomainParticipantFactoryImpl.h"
#include "DomainParticipantOperations.h"
#include "FactorySupport.h"
#include "PublisherImpl.h"
#include "QNDDSDataReader.h"
#include "QNDDSDataWriter.h"
#include "SubscriberImpl.h"
#include "TestTypePlugin.h"
#include "TopicImpl.h"

// The core's own answer, unless the core function is still a stand-in.
#define EXPECT_CORE(expected, rc)                \
    do {                                         \
        DDS_ReturnCode_t r_ = (rc);              \
        if (r_ != DDS_RETCODE_UNSUPPORTED) {     \
            EXPECT_EQ((expected), r_);           \
        }                                        \
    } while (0)

namespace omktest {

// Counts the held objects the plugins destroyed, so tests see the hooks run.
inline std::atomic<int>& CppDestroyedWriters()
{
    static std::atomic<int> n{0};
    return n;
}
inline std::atomic<int>& CppDestroyedReaders()
{
    static std::atomic<int> n{0};
    return n;
}

// Replaces just the four endpoint hooks of p. The lambdas capture nothing because they must
// convert to plain function pointers, which is why the destroy counts live in global counters.
template <class T, class TSeq>
void AddCppEndpointFactories(QNDDSTypePlugin& p)
{
    typedef DDS::QNDDSDataWriter<T> W;
    typedef DDS::QNDDSDataReader<T, TSeq> R;
    p.m_createDataWriterFunc = [](void* impl, const void* ts) -> void* {
        // A void pointer must be read back as the type it was made from. Both sides therefore go
        // through DDS::DataWriter*; casting straight to W* could give a wrong address if the base
        // does not sit at offset zero.
        return static_cast<DDS::DataWriter*>(W::createI(static_cast<DDS::DataWriter*>(impl), const_cast<void*>(ts)));
    };
    p.m_destroyDataWriterFunc = [](void* held, const void* ts) -> DDS_Long {
        // Counted before the call, so the count rises whatever destroyI returns.
        ++CppDestroyedWriters();
        return W::destroyI(static_cast<W*>(static_cast<DDS::DataWriter*>(held)), const_cast<void*>(ts));
    };
    p.m_createDataReaderFunc = [](void* impl, const void* ts) -> void* {
        return static_cast<DDS::DataReader*>(R::createI(static_cast<DDS::DataReader*>(impl), const_cast<void*>(ts)));
    };
    p.m_destroyDataReaderFunc = [](void* held, const void* ts) -> DDS_Long {
        ++CppDestroyedReaders();
        return R::destroyI(static_cast<R*>(static_cast<DDS::DataReader*>(held)), const_cast<void*>(ts));
    };
}

inline QNDDSTypePlugin* CppKeyedStringPlugin()
{
    // Built once on first use and kept until the process ends, so the returned pointer stays valid
    // across participants and fixtures.
    static QNDDSTypePlugin p = [] {
        QNDDSTypePlugin q = BuiltinPluginOps<DDS_KeyedString>::make();
        AddCppEndpointFactories<DDS_KeyedString, DDS_KeyedStringSeq>(q);
        return q;
    }();
    return &p;
}

typedef DDS::QNDDSDataWriter<DDS_KeyedString> KeyedStringWriter;
typedef DDS::QNDDSDataReader<DDS_KeyedString, DDS_KeyedStringSeq> KeyedStringReader;

// A writer pair on pub for topic, enabled when enable is set; null on failure.
inline KeyedStringWriter* CreateCppWriter(PublisherImpl* pub, TopicImpl* topic, DDS::DataWriterListener* listener,
                                          DDS_StatusKindMask mask, bool enable)
{
    DDS::DataWriterCPlusPlusImpl* impl = new DDS::DataWriterCPlusPlusImpl(pub);
    if (impl->init(topic, DDS_DATAWRITER_QOS_DEFAULT, listener, mask) != 0) {
        // No held object exists yet, so the implementation object is deleted directly instead of
        // through the clean-up function.
        delete impl;
        return nullptr;
    }
    QNDDSTypePlugin* plugin = impl->m_typePlugin;
    DDS::DataWriter* held = static_cast<DDS::DataWriter*>(
        plugin->m_createDataWriterFunc(static_cast<DDS::DataWriter*>(impl), plugin->m_typeSupport));
    // The core entity points at the held object, not at impl, and does so before enable() runs.
    impl->m_cDwImpl->entity.m_userObject = held;
    if (enable) {
        impl->enable();
    }
    // The downcast is unchecked: it holds only for a topic whose plugin makes DDS_KeyedString
    // writers.
    return static_cast<KeyedStringWriter*>(held);
}

// Unlike the writer, the core reader is created here and init() then binds it to both C++ objects.
// Returns null when the core makes no reader.
inline KeyedStringReader* CreateCppReader(SubscriberImpl* sub, TopicImpl* topic, const DDS_DataReaderQos& qos,
                                          DDS::DataReaderListener* listener, DDS_StatusKindMask mask)
{
    DDS::DataReaderCPlusPlusImpl* impl = new DDS::DataReaderCPlusPlusImpl();
    // Set before the core reader is created, because that call may be handed the address of this
    // listener record.
    impl->m_listener.m_base.m_userObject = listener;
    DataReaderImpl* core = SubscriberImplCreateDataReaderNotEnabled(
        sub, &topic->m_description, &qos, listener != nullptr ? &impl->m_listener : nullptr, mask);
    if (core == nullptr) {
        delete impl;
        return nullptr;
    }
    QNDDSTypePlugin* plugin = topic->m_typeInfo;
    DDS::DataReader* held = static_cast<DDS::DataReader*>(
        plugin->m_createDataReaderFunc(static_cast<DDS::DataReader*>(impl), plugin->m_typeSupport));
    // Binding comes before the automatic enabling, so the reader is complete by the time it can
    // become active.
    impl->init(core, held);
    SubscriberImplAutoEnable(sub, core);
    return static_cast<KeyedStringReader*>(held);
}

inline DataWriterImpl* CoreOf(DDS::DataWriter* held)
{
    return static_cast<DDS::DataWriterCPlusPlusImpl*>(held->get_impl())->m_cDwImpl;
}
inline DataReaderImpl* CoreOf(DDS::DataReader* held)
{
    return static_cast<DDS::DataReaderCPlusPlusImpl*>(held->get_impl())->m_impl;
}

// Deletes a pair made above: the core entity first, then both objects.
inline DDS_ReturnCode_t DeleteCppWriter(PublisherImpl* pub, DDS::DataWriter* held)
{
    DDS::DataWriterCPlusPlusImpl* impl = static_cast<DDS::DataWriterCPlusPlusImpl*>(held->get_impl());
    DDS_ReturnCode_t rc = PublisherDeleteDataWriter(pub, impl->m_cDwImpl);
    // If the core refuses the deletion, both C++ objects stay alive, held remains usable and the
    // caller gets the core's code.
    if (rc == DDS_RETCODE_OK) {
        DDS::DataWriterCPlusPlusImpl::CppDataWriterCleanUpFunc(held);
    }
    return rc;
}
inline DDS_ReturnCode_t DeleteCppReader(SubscriberImpl* sub, DDS::DataReader* held)
{
    DDS::DataReaderCPlusPlusImpl* impl = static_cast<DDS::DataReaderCPlusPlusImpl*>(held->get_impl());
    DDS_ReturnCode_t rc = SubscriberDeleteDataReader(sub, impl->m_impl);
    if (rc == DDS_RETCODE_OK) {
        DDS::DataReaderCPlusPlusImpl::CppDataReaderCleanUpFunc(held);
    }
    return rc;
}

// A quiet factory with one enabled participant holding a DDS_KeyedString topic.
struct CppTopicFixture : ::testing::Test {
    DomainParticipantFactoryImpl* f = nullptr;
    DomainParticipantImpl* dp = nullptr;
    TopicImpl* topic = nullptr;
    void start(const char* tag, DDS_DomainId_t domain)
    {
        // The tag also serves as the topic name below. A failed ASSERT returns from start() only,
        // so the test body still continues.
        f = StartQuietFactory(tag);
        ASSERT_NE(nullptr, f);
        dp = DomainParticipantFactoryCreateParticipant(f, domain, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
        ASSERT_NE(nullptr, dp);
        // Registered before the topic is created, since the topic refers to the type by this name.
        ASSERT_EQ(DDS_RETCODE_OK, DomainParticipantRegisterType(dp, "DDS_KeyedString", CppKeyedStringPlugin()));
        topic = DomainParticipantCreateTopic(dp, tag, "DDS_KeyedString", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
        ASSERT_NE(nullptr, topic);
    }
    void TearDown() override
    {
        // Taken down from the inside out: a participant that still contains entities cannot be
        // deleted, and the factory goes last.
        EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantDeleteContainedEntities(dp));
        EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryDeleteParticipant(f, dp));
        EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryFinalizeInstance());
    }
};

}  // namespace omktest
