#pragma once
// Pieces of the C++ interface tests: the DDS_KeyedString typed classes, type
// plugins that count the held writers and readers they destroy or make none
// at all, the core records behind held objects, a log listener that counts
// the lines holding a text, and a participant made the application's way.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>

#include "DataReaderCPlusPlusImpl.h"
#include "DataWriterCPlusPlusImpl.h"
#include "DomainParticipant.h"
#include "DomainParticipantCPlusPlusImpl.h"
#include "DomainParticipantFactory.h"
#include "FactorySupport.h"
#include "QNBuiltinTypesTypeSupport.h"
#include "QNDDSDataReader.h"
#include "QNDDSDataWriter.h"
#include "QNLog.h"

namespace omktest {

typedef DDS::QNDDSDataWriter<DDS_KeyedString> KeyedStringWriter;
typedef DDS::QNDDSDataReader<DDS_KeyedString, DDS_KeyedStringSeq> KeyedStringReader;

// What the endpoint factories of a test plugin do.
enum class CppEndpoints {
    Counted,   // the builtin type's own, counting what they destroy
    NoWriter,  // the writer factory makes nothing
    NoReader,  // the reader factory makes nothing
};

inline std::atomic<int>& CppWritersDestroyed()
{
    static std::atomic<int> n{0};
    return n;
}
inline std::atomic<int>& CppReadersDestroyed()
{
    static std::atomic<int> n{0};
    return n;
}

// The DDS_KeyedString plugin with the endpoint factories of kind K; one
// record per kind for the whole process.
template <CppEndpoints K>
QNDDSTypePlugin* CppKeyedStringPlugin()
{
    static QNDDSTypePlugin p = [] {
        QNDDSTypePlugin q = *DDS::DDS_KeyedStringPluginNew();
        q.m_destroyDataWriterFunc = [](void* held, const void* ts) -> DDS_Long {
            ++CppWritersDestroyed();
            return DDS::DDS_KeyedStringPluginNew()->m_destroyDataWriterFunc(held, ts);
        };
        q.m_destroyDataReaderFunc = [](void* held, const void* ts) -> DDS_Long {
            ++CppReadersDestroyed();
            return DDS::DDS_KeyedStringPluginNew()->m_destroyDataReaderFunc(held, ts);
        };
        if (K == CppEndpoints::NoWriter) {
            q.m_createDataWriterFunc = [](void*, const void*) -> void* { return nullptr; };
        }
        if (K == CppEndpoints::NoReader) {
            q.m_createDataReaderFunc = [](void*, const void*) -> void* { return nullptr; };
        }
        return q;
    }();
    return &p;
}

inline DataWriterImpl* CoreOf(DDS::DataWriter* held)
{
    return static_cast<DDS::DataWriterCPlusPlusImpl*>(held->get_impl())->m_cDwImpl;
}
inline DataReaderImpl* CoreOf(DDS::DataReader* held)
{
    return static_cast<DDS::DataReaderCPlusPlusImpl*>(held->get_impl())->m_impl;
}

// Counts, while it lives, the log lines that hold text, whichever thread logs them.
class LogLineCounter {
public:
    explicit LogLineCounter(const char* text) : m_text(text), m_count(0)
    {
        m_cb.initialize_callback = nullptr;
        m_cb.finalize_callback = nullptr;
        m_cb.log_callback_param = this;
        m_cb.log_output_callback = [](DDS_LogType, const char*, unsigned, const char*, const char*, const char*,
                                      unsigned, const char* content, void* self) {
            LogLineCounter* c = static_cast<LogLineCounter*>(self);
            if (content != nullptr && strstr(content, c->m_text.c_str()) != nullptr) {
                ++c->m_count;
            }
            return 0;
        };
        m_listening = QNLogSetListener(&m_cb) >= 0;
    }
    ~LogLineCounter() { QNLogRemoveListener(&m_cb); }
    LogLineCounter(const LogLineCounter&) = delete;
    LogLineCounter& operator=(const LogLineCounter&) = delete;

    // False when the logger took no listener (it is not started).
    bool listening() const { return m_listening; }
    int count() const { return m_count.load(); }

private:
    QNLogCallback m_cb;
    std::string m_text;
    std::atomic<int> m_count;
    bool m_listening = false;
};

// The type name the counting plugin is registered under.
const char kCountedKeyedString[] = "CountedKeyedString";

// A quiet factory singleton; the test makes the participant (so that its
// file tells the build it needs the network namespace) and adds a topic of
// the counting DDS_KeyedString plugin. Everything goes in TearDown.
struct CppParticipantFixture : ::testing::Test {
    DDS::DomainParticipantFactory* f = nullptr;
    DDS::DomainParticipant* dp = nullptr;
    DDS::Topic* topic = nullptr;
    void startFactory(const char* tag)
    {
        ASSERT_NE(nullptr, StartQuietFactory(tag));
        f = DDS::DomainParticipantFactory::get_instance();
        ASSERT_NE(nullptr, f);
    }
    void addTopic(const char* name)
    {
        ASSERT_NE(nullptr, dp);
        ASSERT_EQ(DDS_RETCODE_OK, dp->register_type(kCountedKeyedString, CppKeyedStringPlugin<CppEndpoints::Counted>()));
        topic = dp->create_topic(name, kCountedKeyedString, DDS::TOPIC_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE);
        ASSERT_NE(nullptr, topic);
    }
    DomainParticipantImpl* coreParticipant() const
    {
        return static_cast<DDS::DomainParticipantCPlusPlusImpl*>(dp)->m_cParticipant;
    }
    void TearDown() override
    {
        if (dp != nullptr) {
            EXPECT_EQ(DDS_RETCODE_OK, dp->delete_contained_entities());
            EXPECT_EQ(DDS_RETCODE_OK, f->delete_participant(dp));
        }
        EXPECT_EQ(DDS_RETCODE_OK, DDS::DomainParticipantFactory::finalize_instance());
    }
};

}  // namespace omktest
