// The five discovery type supports: their tables, names and registration
// with a participant's type registry.
#include "BuiltinDataTypeSupport.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "DomainParticipantFactoryImpl.h"
#include "EndpointDataTestSupport.h"
#include "FactorySupport.h"
#include "TestTypePlugin.h"

namespace {

// One row of the table that drives the checks: a support's expected name and its plug-in, name,
// register and unregister functions. Since they are plain function pointers, the same loop body
// serves every support.
struct TypeSupport {
    const char* name;
    QNDDSTypePlugin* (*pluginNew)();
    const char* (*typeName)();
    DDS_ReturnCode_t (*reg)(DomainParticipantImpl*, const char*);
    DDS_ReturnCode_t (*unreg)(DomainParticipantImpl*, const char*);
};

// Token pasting builds the four function names from T, so SUPPORT(DiscoveredTopicData, ...) picks
// DiscoveredTopicDataTypeSupportPluginNew and its three companions. NAME is written out by hand,
// which lets the test compare it with what the support's own name function returns.
#define SUPPORT(T, NAME)                                                                                     \
    {                                                                                                        \
        NAME, T##TypeSupportPluginNew, T##TypeSupportGetTypeName, T##TypeSupportRegisterType,                \
            T##TypeSupportUnRegisterType                                                                     \
    }

const TypeSupport kSupports[] = {
    SUPPORT(SPDPParticipantData, "SPDPPARTICIPANTDATA_TYPENAME"),
    SUPPORT(DiscoveredWriterData, "DISCOVEREDWRITER_TYPENAME"),
    SUPPORT(DiscoveredReaderData, "DISCOVEREDREADER_TYPENAME"),
    SUPPORT(DiscoveredTopicData, "DISCOVEREDTOPIC_TYPENAME"),
    SUPPORT(ParticipantMessageData, "PARTICIPANT_MSG_TYPENAME"),
};

struct TypeSupportFixture : ::testing::Test {
    DomainParticipantFactoryImpl* f = nullptr;
    DomainParticipantImpl* dp = nullptr;
    void SetUp() override
    {
        f = omktest::StartQuietFactory("builtin-types");
        // A fatal failure here skips the test body, but gtest still runs TearDown.
        ASSERT_NE(nullptr, f);
        dp = DomainParticipantFactoryCreateParticipant(f, 41, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
        ASSERT_NE(nullptr, dp);
    }
    void TearDown() override
    {
        // The participant goes first because it belongs to the factory that the next line
        // finalizes. Both results are checked, so a test that leaves the participant in a state
        // where it can't be deleted fails here.
        EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryDeleteParticipant(f, dp));
        EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryFinalizeInstance());
    }
    // Looks the name up directly in the participant's registry map. The result is 0 or 1, as it
    // tests for presence and doesn't count.
    size_t entries(const char* name) const { return dp->m_typeInfo->find(name) == dp->m_typeInfo->end() ? 0 : 1; }
};

}  // namespace

TEST(BuiltinDataTypeSupport, TablesHoldTheFourteenSlotsAndNothingElse)
{
    for (const TypeSupport& t : kSupports) {
        SCOPED_TRACE(t.name);
        EXPECT_STREQ(t.typeName(), t.name);
        QNDDSTypePlugin* p = t.pluginNew();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(t.pluginNew(), p);  // one process-wide record
        const void* filled[] = {(void*)p->m_createSampleFunc, (void*)p->m_destroySampleFunc, (void*)p->m_copySampleFunc,
                                (void*)p->m_getMaxSizeFunc,   (void*)p->m_getSizeFunc,       (void*)p->m_serializeFunc,
                                (void*)p->m_deserializeFunc,  (void*)p->m_getMaxKeySizeFunc, (void*)p->m_getKeySizeFunc,
                                (void*)p->m_serializeKeyFunc, (void*)p->m_deserializeKeyFunc, (void*)p->m_getKeyHashFunc,
                                (void*)p->m_hasKeyFunc,       (void*)p->m_typecodeFunc};
        // The loop variable hides the fixture-style name f and is just one slot's address; the
        // casts to void* let slots of different signatures share one array.
        for (const void* f : filled) EXPECT_NE(f, nullptr);
        const void* empty[] = {(void*)p->m_createDataReaderFunc,  (void*)p->m_destroyDataReaderFunc,
                               (void*)p->m_createDataWriterFunc,  (void*)p->m_destroyDataWriterFunc,
                               (void*)p->m_onSiteDeserializeFunc, (void*)p->m_fixedHeaderLengthFunc,
                               (void*)p->m_noSerializingSupportedFunc, (void*)p->m_loanCongitiousDeserializeFunc,
                               p->m_typeSupport};
        for (const void* e : empty) EXPECT_EQ(e, nullptr);
        // Both slots are called with a null argument, so their answers here can't depend on a
        // sample or plug-in record: the type is keyed and has no type code.
        EXPECT_TRUE(p->m_hasKeyFunc(nullptr));
        EXPECT_EQ(p->m_typecodeFunc(nullptr), nullptr);
    }
}

TEST(BuiltinDataTypeSupport, SlotsCarryASampleThroughACdrStream)
{
    using namespace endpointtest;
    QNDDSTypePlugin* p = DiscoveredWriterDataTypeSupportPluginNew();
    // Samples come from the plug-in's own create slot and go back through its destroy slot, so the
    // test exercises the pairing that users of the table rely on.
    DiscoveredWriterData* w = (DiscoveredWriterData*)p->m_createSampleFunc(nullptr, false, nullptr);
    ASSERT_NE(w, nullptr);
    w->m_rtpsWriterInfo.m_remoteGUID = exampleGuid();
    w->m_dcpsPubData.topic_name = dup("Topic");
    w->m_dcpsPubData.type_name = dup("Type");
    for (bool le : {true, false}) {
        Out out(1024);
        CDRSerializer cdr;
        CDRSerializerInitial(&cdr, &out.mb, le);
        ASSERT_EQ(p->m_serializeFunc(w, &cdr, nullptr), 0);
        // The computed size, starting at alignment 0, must equal the bytes really written; a
        // buffer sized from a smaller figure would be too short.
        EXPECT_EQ(p->m_getSizeFunc(w, 0, nullptr), out.bytes().size());
        In in(out.bytes());
        CDRDeserializer rd;
        CDRDeserializerInitial(&rd, in.first(), le);
        DiscoveredWriterData* back = (DiscoveredWriterData*)p->m_createSampleFunc(nullptr, false, nullptr);
        ASSERT_EQ(p->m_deserializeFunc(back, &rd, nullptr, nullptr), 0);
        EXPECT_STREQ(back->m_dcpsPubData.topic_name, "Topic");
        DiscoveredWriterData* copy = (DiscoveredWriterData*)p->m_createSampleFunc(nullptr, false, nullptr);
        EXPECT_TRUE(p->m_copySampleFunc(copy, back, nullptr, nullptr));
        EXPECT_STREQ(copy->m_dcpsPubData.type_name, "Type");
        DDS_KeyHash_t h;
        ASSERT_EQ(p->m_getKeyHashFunc(copy, nullptr, &h, nullptr), 0);
        // The key hash is the 16 GUID bytes themselves, not a digest, which fits the key size of
        // 16 checked next. It is taken from the copy, so the GUID has survived serializing,
        // deserializing and copying.
        EXPECT_EQ(Bytes(h.value, h.value + 16), hex(kGuid));
        EXPECT_EQ(p->m_getKeySizeFunc(copy, 0, nullptr), 16u);
        p->m_destroySampleFunc(nullptr, copy, nullptr);
        p->m_destroySampleFunc(nullptr, back, nullptr);
    }
    p->m_destroySampleFunc(nullptr, w, nullptr);
    // Destroying a null sample must be harmless.
    p->m_destroySampleFunc(nullptr, nullptr, nullptr);
}

TEST_F(TypeSupportFixture, RegistrationUnderOwnOrGivenNames)
{
    for (const TypeSupport& t : kSupports) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(t.reg(dp, nullptr), DDS_RETCODE_OK);
        EXPECT_EQ(t.reg(dp, nullptr), DDS_RETCODE_OK);  // again: still one entry
        EXPECT_EQ(entries(t.name), 1u);
        EXPECT_EQ(t.reg(dp, "alias"), DDS_RETCODE_OK);
        EXPECT_EQ(entries("alias"), 1u);
        // The alias has to go before the next round, which registers a different plug-in under the
        // same name; a name already held by another plug-in is refused, as the check after the
        // loop shows.
        EXPECT_EQ(t.unreg(dp, "alias"), DDS_RETCODE_OK);
        EXPECT_EQ(entries("alias"), 0u);
        EXPECT_EQ(t.reg(nullptr, nullptr), DDS_RETCODE_BAD_PARAMETER);
        EXPECT_EQ(t.unreg(nullptr, nullptr), DDS_RETCODE_BAD_PARAMETER);
        EXPECT_EQ(entries(t.name), 1u);  // the null participant touched nothing
    }
    // another plug-in under a builtin name is refused
    EXPECT_EQ(DomainParticipantRegisterType(dp, "DISCOVEREDWRITER_TYPENAME", omktest::BytesTypePlugin()),
              DDS_RETCODE_PRECONDITION_NOT_MET);
    // The participant's builtin topics keep their types registered.
    for (const TypeSupport& t : kSupports) EXPECT_EQ(t.unreg(dp, nullptr), DDS_RETCODE_PRECONDITION_NOT_MET);
    // The refused calls, both the foreign registration and the unregistration, must leave the
    // entry in place.
    EXPECT_EQ(entries("DISCOVEREDWRITER_TYPENAME"), 1u);
}
