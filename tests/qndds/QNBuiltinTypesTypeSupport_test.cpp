// The builtin types' plugin records: one per type, the type's key flag and
// name, and endpoint factories that wrap an implementation object in the
// type's typed writer and reader.
#include <gtest/gtest.h>

#include "DomainParticipantCPlusPlusImpl.h"

#include <set>
#include <string>

#include "DomainParticipant.h"
#include "FactorySupport.h"
#include "QNBuiltinTypesTypeSupport.h"
#include "TopicImpl.h"
#include "QNDDSDataReader.h"
#include "QNDDSDataWriter.h"

namespace {

// Hands its base a null implementation and adds nothing, because the test needs just an object
// whose address can be compared with what get_impl() returns.
struct StandInWriter : DDS::DataWriter {
    StandInWriter() : DDS::DataWriter(nullptr) {}
};
struct StandInReader : DDS::DataReader {
    StandInReader() : DDS::DataReader(nullptr) {}
};

// Puts the plugin of each row through the same steps: fetch it twice, compare name and key flag,
// then create and destroy a writer and a reader. c.text goes into the failure messages because the
// loop body alone would not tell which of the sixteen rows failed.
TEST(QNBuiltinTypesTypeSupport, OnePluginPerTypeWithItsKeyFlagAndFactories)
{
    struct Case {
        QNDDSTypePlugin* (*plugin)();
        // Address of the name variable, not its value; the string is read at the comparison in the
        // loop.
        const char* const* name;
        const char* text;
        bool hasKey;
    } cases[] = {
        {DDS::DDS_BooleanPluginNew, &DDS::DDS_Boolean_TYPENAME, "DDS_Boolean", true},
        {DDS::DDS_OctetPluginNew, &DDS::DDS_Octet_TYPENAME, "DDS_Octet", true},
        {DDS::DDS_CharPluginNew, &DDS::DDS_Char_TYPENAME, "DDS_Char", true},
        {DDS::DDS_ShortPluginNew, &DDS::DDS_Short_TYPENAME, "DDS_Short", true},
        {DDS::DDS_UShortPluginNew, &DDS::DDS_UShort_TYPENAME, "DDS_UShort", true},
        {DDS::DDS_LongPluginNew, &DDS::DDS_Long_TYPENAME, "DDS_Long", true},
        {DDS::DDS_ULongPluginNew, &DDS::DDS_ULong_TYPENAME, "DDS_ULong", true},
        {DDS::DDS_LongLongPluginNew, &DDS::DDS_LongLong_TYPENAME, "DDS_LongLong", true},
        {DDS::DDS_ULongLongPluginNew, &DDS::DDS_ULongLong_TYPENAME, "DDS_ULongLong", true},
        {DDS::DDS_FloatPluginNew, &DDS::DDS_Float_TYPENAME, "DDS_Float", true},
        {DDS::DDS_DoublePluginNew, &DDS::DDS_Double_TYPENAME, "DDS_Double", true},
        {DDS::DDS_StringPluginNew, &DDS::DDS_String_TYPENAME, "DDS_String", false},
        {DDS::DDS_KeyedStringPluginNew, &DDS::DDS_KeyedString_TYPENAME, "DDS_KeyedString", true},
        {DDS::DDS_BytesPluginNew, &DDS::DDS_Bytes_TYPENAME, "DDS_Bytes", false},
        {DDS::DDS_KeyedBytesPluginNew, &DDS::DDS_KeyedBytes_TYPENAME, "DDS_KeyedBytes", true},
        {DDS::DDS_ZeroCopyBytesPluginNew, &DDS::DDS_ZeroCopyBytes_TYPENAME, "DDS_ZeroCopyBytes", false},
    };
    // Catches two types that share a record: insert() reports false in second when the pointer is
    // already in the set.
    std::set<QNDDSTypePlugin*> seen;
    for (const Case& c : cases) {
        QNDDSTypePlugin* p = c.plugin();
        ASSERT_NE(nullptr, p) << c.text;
        // A second call must give the same pointer; the comparison with t->m_typeInfo in the
        // registration test depends on it.
        EXPECT_EQ(p, c.plugin()) << c.text;
        EXPECT_TRUE(seen.insert(p).second) << c.text;
        EXPECT_EQ(std::string(c.text), *c.name);
        EXPECT_EQ(c.hasKey, p->m_hasKeyFunc(p->m_typeSupport) != 0) << c.text;

        StandInWriter wImpl;
        // The result comes back as void*, so it has to be cast to the same base, DDS::DataWriter,
        // before get_impl() is called on it.
        void* held = p->m_createDataWriterFunc(static_cast<DDS::DataWriter*>(&wImpl), p->m_typeSupport);
        ASSERT_NE(nullptr, held) << c.text;
        EXPECT_EQ(&wImpl, static_cast<DDS::DataWriter*>(held)->get_impl()) << c.text;
        // wImpl is a local object, so the destroy function may release the wrapper but must not
        // delete what it wraps.
        EXPECT_EQ(0, p->m_destroyDataWriterFunc(held, p->m_typeSupport)) << c.text;

        StandInReader rImpl;
        void* reader = p->m_createDataReaderFunc(static_cast<DDS::DataReader*>(&rImpl), p->m_typeSupport);
        ASSERT_NE(nullptr, reader) << c.text;
        EXPECT_EQ(&rImpl, static_cast<DDS::DataReader*>(reader)->get_impl()) << c.text;
        EXPECT_EQ(0, p->m_destroyDataReaderFunc(reader, p->m_typeSupport)) << c.text;
    }
    // The typed reader of the Bytes plugin is the one SimpleDataReaderListener<DDS_Bytes> expects.
    StandInReader rImpl;
    QNDDSTypePlugin* bytes = DDS::DDS_BytesPluginNew();
    void* reader = bytes->m_createDataReaderFunc(static_cast<DDS::DataReader*>(&rImpl), nullptr);
    // A static_cast would accept whatever reader came back; dynamic_cast asks the object itself
    // and yields null if it is not a BytesDataReader.
    EXPECT_NE(nullptr, (dynamic_cast<DDS::BytesDataReader*>(static_cast<DDS::DataReader*>(reader))));
    bytes->m_destroyDataReaderFunc(reader, nullptr);
}

// Registers in the core participant, as the participant class does.
struct CoreParticipant : DDS::DomainParticipantCPlusPlusImpl {
    // Filled in by the test after construction and needed before either override runs. It is not
    // owned here: the test deletes it through the factory.
    DomainParticipantImpl* core = nullptr;
    CoreParticipant() : DDS::DomainParticipantCPlusPlusImpl(nullptr) {}
    // The type support objects reach the participant through this virtual. Passing name and plugin
    // straight on makes the return codes checked in the test those of the core functions.
    DDS_ReturnCode_t register_type(const char* name, QNDDSTypePlugin* plugin) override
    {
        return DomainParticipantRegisterType(core, name, plugin);
    }
    DDS_ReturnCode_t unregister_type(const char* name) override { return DomainParticipantUnRegisterType(core, name); }
};

TEST(QNBuiltinTypesTypeSupport, SingletonsRegisterTheirPluginUnderANameOnce)
{
    DDS::BooleanTypeSupport* b = DDS::BooleanTypeSupport::get_instance();
    EXPECT_EQ(b, DDS::BooleanTypeSupport::get_instance());
    DDS::BooleanTypeSupport::finalize_instance();
    EXPECT_EQ(nullptr, DDS::BooleanTypeSupport::m_instance);
    DDS::BooleanTypeSupport::finalize_instance(); // nothing left: nothing done
    // The pointer held in b went stale when the instance was finalized, so it is fetched again
    // before use.
    b = DDS::BooleanTypeSupport::get_instance();
    ASSERT_NE(nullptr, b);
    EXPECT_STREQ("DDS_Boolean", b->get_type_name());

    // These calls also create the instances that the finalize_instance() calls at the end of the
    // test take down.
    EXPECT_TRUE(DDS::LongTypeSupport::get_instance()->has_key());
    EXPECT_TRUE(DDS::KeyedBytesTypeSupport::get_instance()->has_key());
    EXPECT_FALSE(DDS::StringTypeSupport::get_instance()->has_key());
    EXPECT_FALSE(DDS::BytesTypeSupport::get_instance()->has_key());
    EXPECT_FALSE(DDS::ZeroCopyBytesTypeSupport::get_instance()->has_key());

    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, b->register_type(nullptr, nullptr));
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, b->unregister_type(nullptr, nullptr));

    DomainParticipantFactoryImpl* f = omktest::StartQuietFactory("cpptypesupport");
    ASSERT_NE(nullptr, f);
    CoreParticipant p;
    p.core = DomainParticipantFactoryCreateParticipantNotEnabled(f, 159, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, p.core);
    EXPECT_EQ(DDS_RETCODE_PRECONDITION_NOT_MET, b->unregister_type(&p, nullptr)); // never registered
    EXPECT_EQ(DDS_RETCODE_OK, b->register_type(&p, nullptr));
    EXPECT_EQ(DDS_RETCODE_OK, b->register_type(&p, nullptr)); // the same record again
    EXPECT_EQ(DDS_RETCODE_OK, DDS::LongTypeSupport::get_instance()->register_type(&p, "shared"));
    // The name is already bound to the Long plugin. Repeating a name with the same plugin is
    // accepted, as above, while a different plugin under it is refused.
    EXPECT_EQ(DDS_RETCODE_PRECONDITION_NOT_MET, b->register_type(&p, "shared"));
    // Finds the type as "DDS_Boolean" although it was registered with a null name, so null has to
    // stand for the type's own name.
    TopicImpl* t = DomainParticipantCreateTopic(p.core, "flags", "DDS_Boolean", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(DDS::DDS_BooleanPluginNew(), t->m_typeInfo);
    EXPECT_EQ(DDS_RETCODE_PRECONDITION_NOT_MET, b->unregister_type(&p, nullptr)); // a topic uses it
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantDeleteTopic(p.core, t));
    // With the topic gone the type can be released, and one call is expected to succeed although
    // register_type() ran twice.
    EXPECT_EQ(DDS_RETCODE_OK, b->unregister_type(&p, nullptr));
    EXPECT_EQ(DDS_RETCODE_OK, DDS::LongTypeSupport::get_instance()->unregister_type(&p, "shared"));
    // Teardown goes from the inside out: topic, type names, participant, factory, and last the
    // type support instances this test created.
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryDeleteParticipant(f, p.core));
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryFinalizeInstance());
    DDS::BooleanTypeSupport::finalize_instance();
    DDS::LongTypeSupport::finalize_instance();
    DDS::KeyedBytesTypeSupport::finalize_instance();
    DDS::StringTypeSupport::finalize_instance();
    DDS::BytesTypeSupport::finalize_instance();
    DDS::ZeroCopyBytesTypeSupport::finalize_instance();
}

}  // namespace
