// The C++ type files of the test IDL in both module modes, as the C++
// generators write them: the type support registers its plugin, the plugin's
// slots reach the generated sample functions, the type code matches the IDL,
// samples cross between two participants through the typed classes, and the
// sequence classes, of the struct and of the typedef of a sequence of
// strings, behave like every C++ sequence.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "DiscoveryDomains.h"
#include "DomainParticipantFactory.h"
#include "FactorySupport.h"
#include "Publisher.h"
#include "Subscriber.h"
#include "TestSupport.h"
#include "gauges.h"
#include "gaugesDataReader.h"
#include "blob.h"
#include "blobDataReader.h"
#include "blobDataWriter.h"
#include "blobTypeSupport.h"
#include "gaugesDataWriter.h"
#include "gaugesTypeSupport.h"
#include "shapes.h"
#include "shapesDataReader.h"
#include "shapesDataWriter.h"
#include "shapesTypeSupport.h"

namespace {

// What one module mode's type files offer, behind one face.
struct Mode {
    // Besides labelling the traces, this text ends the topic name in the endpoint test ("cppgen_"
    // plus name), so two modes with the same name would share a topic.
    const char* name;
    const char* typeName;      // registered name: the IDL name, unqualified
    const char* typeCodeName;  // qualified as the mode writes C++ names
    bool optionalSections;     // compiled with the type-code and on-site switches
    // Plain function pointers hide the unrelated generated classes of the two modes, so that one
    // loop body can test both. The pointers returned here belong to the generated code, and the
    // tests do not delete them.
    DDS::TypeSupport* (*support)();
    QNDDSTypePlugin* (*plugin)();
    DDS::TypeCode* (*typeCode)();
    // These two answer whether the endpoint really has the mode's generated class. A null endpoint
    // gives false, because dynamic_cast of a null pointer is null.
    bool (*isTypedWriter)(DDS::DataWriter*);
    bool (*isTypedReader)(DDS::DataReader*);
    // Drops the type support instance. It must also be callable when no instance exists, because
    // TearDown runs it after tests that never made one.
    void (*finalize)();
};

// TS, W and R are the type support, writer and reader class of one generated type. They have to
// belong together, because the endpoint test makes its writer and reader from topics of that type
// and casts them to W and R.
template <class TS, class W, class R>
Mode makeMode(const char* name, const char* typeName, const char* tcName, bool optional, QNDDSTypePlugin* (*plugin)(),
              DDS::TypeCode* (*typeCode)())
{
    // The lambdas capture nothing, which is what lets them convert to the plain function pointers
    // of Mode. The template arguments are fixed at compile time and need no capture. The
    // initialisers follow the field order of Mode, so a new field has to be added at the same
    // place in both.
    return Mode{name,
                typeName,
                tcName,
                optional,
                [] { return static_cast<DDS::TypeSupport*>(TS::get_instance()); },
                plugin,
                typeCode,
                [](DDS::DataWriter* w) { return dynamic_cast<W*>(w) != nullptr; },
                [](DDS::DataReader* r) { return dynamic_cast<R*>(r) != nullptr; },
                [] { TS::finalize_instance(); }};
}

// The order matters: index 0 is the namespace mode and index 1 the prefix mode, and the endpoint
// test uses both indexes to try one type under the other's name.
const std::vector<Mode>& modes()
{
    // Built on the first call and kept until the process ends, so references to its elements stay
    // good across tests.
    static const std::vector<Mode> m = {
        makeMode<Demo::ReadingTypeSupport, Demo::ReadingDataWriter, Demo::ReadingDataReader>(
            "namespace", "Reading", "Demo::Reading", true, Demo::ReadingPluginNew, Demo::ReadingGetTypeCode),
        makeMode<Demo_GaugeTypeSupport, Demo_GaugeDataWriter, Demo_GaugeDataReader>(
            "prefix", "Gauge", "Demo_Gauge", false, Demo_GaugePluginNew, Demo_GaugeGetTypeCode),
    };
    return m;
}

struct CppGeneratedTypes : ::testing::Test {
    // Runs once before the first test of the suite. Individual tests still finalize the factory at
    // their end and fetch it again with get_instance.
    static void SetUpTestSuite() { ASSERT_NE(nullptr, omktest::StartQuietFactory("cppgentypes")); }
    void TearDown() override
    {
        // Runs even when a fatal assertion ended the test early, so no type support instance of
        // either mode passes into the next test. The Blob type support is not among the modes;
        // TypedPair finalizes that one itself.
        for (const Mode& m : modes()) {
            m.finalize();
        }
    }
};

TEST_F(CppGeneratedTypes, TypeSupportRegistersAndMakesTypedEndpoints)
{
    DDS::DomainParticipantFactory* f = DDS::DomainParticipantFactory::get_instance();
    ASSERT_NE(nullptr, f);
    DDS::DomainParticipant* dp = f->create_participant(
        omktest::kDomainCppTypesLocal, DDS::DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE);
    ASSERT_NE(nullptr, dp);
    DDS::Publisher* pub = dp->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE);
    DDS::Subscriber* sub = dp->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE);
    ASSERT_TRUE(pub && sub);
    for (const Mode& m : modes()) {
        SCOPED_TRACE(m.name);
        DDS::TypeSupport* ts = m.support();
        // The type support is a singleton: two calls without a finalize between them give the same
        // pointer.
        EXPECT_EQ(ts, m.support());
        EXPECT_STREQ(m.typeName, ts->get_type_name());
        // Despite the New in the generated function names, repeated calls must hand out one and
        // the same plugin.
        EXPECT_EQ(m.plugin(), m.plugin());
        // Null participants are refused with an error code rather than followed, in both
        // directions.
        EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, ts->register_type(nullptr, nullptr));
        EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, ts->unregister_type(nullptr, nullptr));
        // Has to come before the first registration: it checks that removing a type the
        // participant does not know yet is refused.
        EXPECT_EQ(DDS_RETCODE_PRECONDITION_NOT_MET, ts->unregister_type(dp, nullptr));
        // A null name means the type's own name, which is why create_topic below finds the type
        // under m.typeName.
        ASSERT_EQ(DDS_RETCODE_OK, ts->register_type(dp, nullptr));
        // Registering the same type again under the same name is no error, and one type may also
        // be registered under several names.
        EXPECT_EQ(DDS_RETCODE_OK, ts->register_type(dp, nullptr));
        EXPECT_EQ(DDS_RETCODE_OK, ts->register_type(dp, "SecondName"));

        const std::string topicName = std::string("cppgen_") + m.name;
        DDS::Topic* topic = dp->create_topic(topicName.c_str(), m.typeName, DDS::TOPIC_QOS_DEFAULT, nullptr,
                                             DDS::STATUS_MASK_NONE);
        ASSERT_NE(nullptr, topic);
        // The call returns the general writer class. Which class stands behind it is decided by
        // the type registered for the topic, and that is what the two typed checks below
        // establish.
        DDS::DataWriter* w = pub->create_datawriter(topic, DDS::DATAWRITER_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE);
        DDS::DataReader* r = sub->create_datareader(topic, DDS::DATAREADER_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE);
        ASSERT_TRUE(w && r);
        EXPECT_TRUE(m.isTypedWriter(w));
        EXPECT_TRUE(m.isTypedReader(r));
        // While the topic still uses the type its registration cannot be removed. The deletions
        // that follow go from the users to the used: writer and reader first, then their topic.
        EXPECT_EQ(DDS_RETCODE_PRECONDITION_NOT_MET, ts->unregister_type(dp, nullptr));
        EXPECT_EQ(DDS_RETCODE_OK, pub->delete_datawriter(w));
        EXPECT_EQ(DDS_RETCODE_OK, sub->delete_datareader(r));
        EXPECT_EQ(DDS_RETCODE_OK, dp->delete_topic(topic));
        // Only the second name is removed, and it can be because no topic was made with it. The
        // type's own name stays registered for the checks after this one.
        EXPECT_EQ(DDS_RETCODE_OK, ts->unregister_type(dp, "SecondName"));

        // The instance goes and comes back; the registration keeps its record.
        m.finalize();
        // The new instance may sit at another address, yet registering it under the name already
        // taken must succeed. The registration therefore cannot depend on which type support
        // object made it.
        EXPECT_EQ(DDS_RETCODE_OK, m.support()->register_type(dp, nullptr));
    }
    // A name bound to one type's record refuses the other's.
    EXPECT_EQ(DDS_RETCODE_PRECONDITION_NOT_MET, modes()[1].support()->register_type(dp, modes()[0].typeName));
    // The publisher and subscriber still exist here. They go first, then the participant, and the
    // factory last, once it holds no participant.
    EXPECT_EQ(DDS_RETCODE_OK, dp->delete_contained_entities());
    EXPECT_EQ(DDS_RETCODE_OK, f->delete_participant(dp));
    EXPECT_EQ(DDS_RETCODE_OK, DDS::DomainParticipantFactory::finalize_instance());
}

TEST_F(CppGeneratedTypes, TypeCodeMatchesTheIdl)
{
    DDS::TypeCodeFactory& factory = DDS::TypeCodeFactory::getInstance();
    for (const Mode& m : modes()) {
        SCOPED_TRACE(m.name);
        DDS::TypeCode* tc = m.typeCode();
        ASSERT_NE(nullptr, tc);
        // The type code is made once and shared, so callers must not delete it; the codes built by
        // hand further down are deleted by this test.
        EXPECT_EQ(tc, m.typeCode());
        EXPECT_EQ(DDS_TK_STRUCT, tc->getKind());
        EXPECT_STREQ(m.typeCodeName, tc->getName());
        EXPECT_TRUE(tc->hasKey());
        // The expected members in IDL order. The index in this table is also the member index
        // passed to the type code, so the rows cannot be reordered freely.
        struct Member {
            const char* name;
            TCTypeKind kind;
            bool key;
        } members[] = {{"id", DDS_TK_INT, true},
                       {"name", DDS_TK_STRING, false},
                       {"values", DDS_TK_SEQUENCE, false},
                       {"tags", DDS_TK_SEQUENCE, false}};
        // Fatal on purpose: the loop below indexes four members, and a different count would make
        // its results meaningless.
        ASSERT_EQ(4, tc->getMemberCount());
        for (unsigned i = 0; i < 4; ++i) {
            TypeCodeExceptionCode ec = TC_EC_OK;
            EXPECT_STREQ(members[i].name, tc->getMemberName(i));
            ASSERT_NE(nullptr, tc->getMemberType(i));
            EXPECT_EQ(members[i].kind, tc->getMemberType(i)->getKind()) << i;
            EXPECT_EQ(members[i].key, tc->isMemberKey(i, &ec)) << i;
        }
        // The bounds count elements, without the NUL for texts: name holds up to 32 characters and
        // values up to 16 longs.
        EXPECT_EQ(32, tc->getMemberType(1)->getMaxLength());
        EXPECT_EQ(16, tc->getMemberType(2)->getMaxLength());
        EXPECT_EQ(DDS_TK_INT, tc->getMemberType(2)->getElementType()->getKind());
        // The typedef stands for its sequence of bounded strings.
        EXPECT_EQ(4, tc->getMemberType(3)->getMaxLength());
        ASSERT_NE(nullptr, tc->getMemberType(3)->getElementType());
        EXPECT_EQ(DDS_TK_STRING, tc->getMemberType(3)->getElementType()->getKind());
        EXPECT_EQ(8, tc->getMemberType(3)->getElementType()->getMaxLength());

        // The same type built by hand through the factory compares equal.
        DDS::TypeCode* hand = factory.createStructTC(m.typeCodeName, DDS_EXTENSIBLE_EXTENSIBILITY);
        // The parts are made with the same bounds as in the IDL: 32 for name, 16 for values, 4
        // tags of 8 characters. A different bound would describe another type.
        DDS::TypeCode* str = factory.createStringTC(32);
        DDS::TypeCode* seq = factory.createSequenceTC(16, factory.getPrimitiveTC(DDS_TK_INT));
        DDS::TypeCode* tag = factory.createStringTC(8);
        // Without an element code no sequence is attempted; tags stays null and the assertion
        // below reports it.
        DDS::TypeCode* tags = tag == nullptr ? nullptr : factory.createSequenceTC(4, tag);
        ASSERT_TRUE(hand && str && seq && tags);
        // The struct is filled step by step in member order, and just id is marked as key,
        // matching the table above.
        hand->addMemberToStruct(0, 0, "id", factory.getPrimitiveTC(DDS_TK_INT), true, false);
        hand->addMemberToStruct(1, 1, "name", str, false, false);
        hand->addMemberToStruct(2, 2, "values", seq, false, false);
        // Compared after three of the four members, so this proves that compare does not stop at
        // the shorter member list. Without it the final EXPECT_TRUE could pass with a compare that
        // overlooks a missing member.
        EXPECT_FALSE(tc->compare(hand)) << "the tags member counts";
        hand->addMemberToStruct(3, 3, "tags", tags, false, false);
        EXPECT_TRUE(tc->compare(hand));
        // Each code made by a create call is deleted separately, the struct before its parts. The
        // codes from getPrimitiveTC are left out because the factory keeps those.
        for (DDS::TypeCode* t : {hand, str, seq, tag, tags}) {
            EXPECT_TRUE(factory.deleteTC(t));
        }

        // The plugin hands the core code to the core only where the type-code
        // section is compiled in.
        TypeCodeHeader* inner = m.plugin()->m_typecodeFunc(nullptr);
        EXPECT_EQ(m.optionalSections ? tc->getImpl() : nullptr, inner);
    }
}

// Stores texts (or nulls) into a sequence of strings; the sequence keeps copies.
template <class Seq>
bool setTexts(Seq& seq, std::initializer_list<const char*> texts)
{
    // Sets length and maximum to the number of texts first, so that each index passed to set_at
    // already exists. An empty list gives length 0, skips the loop and counts as success.
    if (!seq.ensure_length(static_cast<DDS_ULong>(texts.size()), static_cast<DDS_ULong>(texts.size()))) {
        return false;
    }
    DDS_ULong i = 0;
    for (const char* t : texts) {
        // set_at takes a non-const pointer although it copies the text, hence the cast. A null
        // text is passed on as it is and stays a null element.
        if (!seq.set_at(i++, const_cast<DDS_Char*>(t))) {
            return false;
        }
    }
    return true;
}

// A sample with every member set, made through the plugin.
void* makeSample(QNDDSTypePlugin* p, DDS_Long id, const char* name, std::initializer_list<DDS_Long> values,
                 std::initializer_list<const char*> tags)
{
    // Both modes' records have one layout; the namespace one stands for both.
    Demo::Reading* s = static_cast<Demo::Reading*>(p->m_createSampleFunc(nullptr, true, nullptr));
    // A failed creation is handed to the caller as null. A sample that was made belongs to the
    // caller, who gives it back through m_destroySampleFunc of the same plugin.
    if (s == nullptr) {
        return nullptr;
    }
    s->id = id;
    // Nothing checks the length here: name may have at most 32 characters, the bound in the IDL,
    // and values at most 16 entries.
    strcpy(s->name, name);
    for (DDS_Long v : values) {
        s->values.append(v);
    }
    // A fatal assertion is not possible in a function that returns a value, so a failure is
    // recorded and the sample is returned all the same.
    EXPECT_TRUE(setTexts(s->tags, tags));
    return s;
}

TEST_F(CppGeneratedTypes, PluginSlotsReachTheSampleFunctions)
{
    for (const Mode& m : modes()) {
        SCOPED_TRACE(m.name);
        QNDDSTypePlugin* p = m.plugin();
        EXPECT_TRUE(p->m_hasKeyFunc(nullptr));
        // The largest sample with padding: id ends at 4, name with length, 32 characters and NUL
        // at 41, padded to 44. The values with their count end at 112, the tag count at 116. A
        // full tag takes 4 + 8 + 1 = 13 bytes, padded to 16 except for the last: 116 + 3 * 16 + 13
        // = 177.
        EXPECT_EQ(177u, p->m_getMaxSizeFunc(nullptr));
        // The key is id alone, a single 4-byte long.
        EXPECT_EQ(4u, p->m_getMaxKeySizeFunc(nullptr));
        EXPECT_EQ(m.optionalSections, p->m_onSiteDeserializeFunc != nullptr);
        EXPECT_EQ(m.optionalSections, p->m_fixedHeaderLengthFunc != nullptr);
        EXPECT_EQ(nullptr, p->m_loanCongitiousDeserializeFunc);
        EXPECT_EQ(nullptr, p->m_typeSupport);

        void* a = makeSample(p, 7, "gauge", {1, -2, 3}, {"ab", nullptr, "wxyz"});
        ASSERT_NE(nullptr, a);
        // id, "gauge" with its length and NUL, three longs with their count,
        // three tags with their count: a null text goes as length 0.
        const DDS_ULong size = p->m_getSizeFunc(a, 0, nullptr);
        // The 2 pads the 14 bytes after "gauge" to 16, and the 1 pads the 43 bytes after "ab" to
        // 44, because each length or long starts at a multiple of 4. Nothing is padded after the
        // last text, so the sum is 57.
        EXPECT_EQ(4u + 4 + 6 + 2 + 4 + 12 + 4 + 4 + 3 + 1 + 4 + 4 + 5, size);
        // The buffer has eight bytes more than the sample needs, and the comparison below looks at
        // the first size bytes only.
        std::vector<QN_INT8> buf(size + 8);
        // The flag has to match the one given to the deserializer below. With true the expected
        // bytes are little-endian: the id 7 is 7, 0, 0, 0 and -2 is fe ff ff ff.
        CDRSerializer* out = CDRSerializerInitialWBuf(buf.data(), static_cast<QN_UINT32>(buf.size()), true);
        ASSERT_EQ(0, p->m_serializeFunc(a, out, nullptr));
        // Ends the serializer but not the bytes: buf belongs to the vector and is compared and
        // read back afterwards.
        CDRSerializerDestoryBuffer(out);
        const std::vector<QN_INT8> expected = {7, 0, 0, 0, 6,   0,   0,   0,   'g', 'a', 'u', 'g', 'e', 0, 0, 0,
                                               3, 0, 0, 0, 1,   0,   0,   0,   '\xfe', '\xff', '\xff', '\xff', 3, 0, 0, 0,
                                               3, 0, 0, 0, 3,   0,   0,   0,   'a', 'b', 0,   0,   0,   0, 0, 0,
                                               5, 0, 0, 0, 'w', 'x', 'y', 'z', 0};
        EXPECT_EQ(expected, std::vector<QN_INT8>(buf.begin(), buf.begin() + size));

        void* b = p->m_createSampleFunc(nullptr, true, nullptr);
        // The reader is told the sample's real size, not that of the larger buffer, so reading
        // beyond the 57 bytes cannot pass unnoticed.
        CDRDeserializer* in = CDRDeserializerInitialWBuf(buf.data(), size, true);
        ASSERT_EQ(0, p->m_deserializeFunc(b, in, nullptr, nullptr));
        CDRDeserializerDestoryBuffer(in);
        const Demo::Reading* back = static_cast<const Demo::Reading*>(b);
        EXPECT_EQ(7, back->id);
        EXPECT_STREQ("gauge", back->name);
        // The lengths are asserted fatally before the elements are indexed.
        ASSERT_EQ(3u, back->values.length());
        EXPECT_EQ(-2, back->values[1]);
        ASSERT_EQ(3u, back->tags.length());
        EXPECT_STREQ("ab", back->tags[0]);
        // A NULL element goes out with length 0 and comes back empty.
        EXPECT_STREQ("", back->tags[1]);
        EXPECT_STREQ("wxyz", back->tags[2]);

        // A copy keys like the original; another id keys differently.
        void* c = p->m_createSampleFunc(nullptr, true, nullptr);
        ASSERT_TRUE(p->m_copySampleFunc(c, a, nullptr, nullptr));
        const Demo::Reading* copied = static_cast<const Demo::Reading*>(c);
        const Demo::Reading* original = static_cast<const Demo::Reading*>(a);
        ASSERT_EQ(3u, copied->tags.length());
        // Comparing the pointers shows that the copy owns its texts. Shared texts would be freed
        // twice when a and c are both destroyed below.
        EXPECT_NE(original->tags[0], copied->tags[0]);
        EXPECT_STREQ("ab", copied->tags[0]);
        EXPECT_STREQ("wxyz", copied->tags[2]);
        void* d = makeSample(p, 8, "gauge", {1, -2, 3}, {});
        DDS_KeyHash_t hashes[3];
        void* keyed[3] = {a, c, d};
        for (int i = 0; i < 3; ++i) {
            // Sixteen bytes are ample for a key of at most 4. The serializer is opened with false
            // here, unlike the one for the whole sample.
            QN_INT8 keyBuf[16];
            CDRSerializer* k = CDRSerializerInitialWBuf(keyBuf, sizeof keyBuf, false);
            EXPECT_EQ(0, p->m_getKeyHashFunc(keyed[i], k, &hashes[i], nullptr));
            CDRSerializerDestoryBuffer(k);
            EXPECT_TRUE(hashes[i].valid);
        }
        // Sample a and its copy c share id 7 and must give the same hash value, while d with id 8
        // must not.
        EXPECT_EQ(0, memcmp(hashes[0].value, hashes[1].value, sizeof hashes[0].value));
        EXPECT_NE(0, memcmp(hashes[0].value, hashes[2].value, sizeof hashes[0].value));
        // The samples own texts and sequences, so they go back through the plugin that made them
        // and are not deleted directly.
        for (void* s : {a, b, c, d}) {
            p->m_destroySampleFunc(nullptr, s, nullptr);
        }
    }
}

// Writes samples of id until one arrives at r, then checks it field by field;
// a sequence with room is filled by copies, an empty one by a loan. Samples
// of an earlier call, written while it waited, are taken and passed over.
template <class T, class TSeq, class W, class R>
void exchange(W* w, R* r, DDS_Long id, TSeq& data, DDS_Boolean (*init)(T*), void (*fini)(T*))
{
    T s;
    // Has to come before any member is set, because it prepares the storage that the strcpy and
    // append calls below write to.
    ASSERT_TRUE(init(&s));
    s.id = id;
    strcpy(s.name, "across");
    // Depends on id, so the two calls carry different values: 50 for id 5 and 60 for id 6.
    s.values.append(id * 10);
    s.values.append(-1);
    ASSERT_TRUE(setTexts(s.tags, {"t1", "second"}));
    DDS::SampleInfoSeq infos(data.maximum());  // the reader wants both sequences alike
    DDS_ReturnCode_t took = DDS_RETCODE_NO_DATA;
    const bool arrived = omktest::waitUntil(
        [&] {
            // Each round takes first and writes only if the wanted sample has not come. Writing is
            // repeated because a sample sent before the two participants have found each other may
            // never reach the reader.
            took = r->take(data, infos, 1, DDS::ANY_SAMPLE_STATE, DDS::ANY_VIEW_STATE, DDS::ANY_INSTANCE_STATE);
            // The id matters in the second call: samples with id 5 that the first call wrote may
            // still be waiting in the same reader.
            if (took == DDS_RETCODE_OK && data.length() == 1 && data[0].id == id) {
                return true;
            }
            if (took == DDS_RETCODE_OK) {
                // An unwanted sample is given back before the next take, which needs both
                // sequences in their starting state. On success the lambda returns without this
                // step, so the data can still be checked below.
                EXPECT_EQ(DDS_RETCODE_OK, r->return_loan(data, infos));
            }
            // The nil handle leaves it to the writer to find the instance from the key in the
            // sample.
            EXPECT_EQ(DDS_RETCODE_OK, w->write(s, DDS::HANDLE_NIL_NATIVE));
            return false;
        },
        std::chrono::milliseconds(10000));
    ASSERT_TRUE(arrived) << "last take: " << took;
    ASSERT_EQ(1u, data.length());
    EXPECT_EQ(id, data[0].id);
    EXPECT_STREQ("across", data[0].name);
    ASSERT_EQ(2u, data[0].values.length());
    EXPECT_EQ(id * 10, data[0].values[0]);
    EXPECT_EQ(-1, data[0].values[1]);
    ASSERT_EQ(2u, data[0].tags.length());
    EXPECT_STREQ("t1", data[0].tags[0]);
    EXPECT_STREQ("second", data[0].tags[1]);
    // Called for the filled-by-copy case too, where it must also succeed. It comes after the last
    // look at data, since lent samples are no longer the caller's afterwards.
    EXPECT_EQ(DDS_RETCODE_OK, r->return_loan(data, infos));
    fini(&s);
}

template <class TS, class T, class TSeq, class W, class R>
void exchangeBetween(DDS::DomainParticipant* a, DDS::DomainParticipant* b, const char* topicName,
                     DDS_Boolean (*init)(T*), void (*fini)(T*))
{
    DDS::Publisher* pub = a->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE);
    DDS::Subscriber* sub = b->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE);
    // No register_type call is needed before this: the topic is given the type support itself, on
    // each of the two participants.
    DDS::Topic* ta = a->create_topic_w_type_support(topicName, TS::get_instance(), DDS::TOPIC_QOS_DEFAULT, nullptr,
                                                    DDS::STATUS_MASK_NONE);
    DDS::Topic* tb = b->create_topic_w_type_support(topicName, TS::get_instance(), DDS::TOPIC_QOS_DEFAULT, nullptr,
                                                    DDS::STATUS_MASK_NONE);
    ASSERT_TRUE(pub && sub && ta && tb);
    // If the endpoint is missing or of another class, the cast gives null and the assertion below
    // stops the test step.
    W* w = dynamic_cast<W*>(pub->create_datawriter(ta, DDS::DATAWRITER_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE));
    R* r = dynamic_cast<R*>(sub->create_datareader(tb, DDS::DATAREADER_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE));
    ASSERT_TRUE(w && r);
    // Made without room, so its maximum is 0 and take lends the reader's samples. The sequence for
    // the second exchange has room for 4.
    TSeq lent;
    // A fatal failure inside exchange returns from exchange only; the second exchange still runs.
    // The ids must differ so that leftovers of this call can be told apart.
    exchange(w, r, 5, lent, init, fini);
    TSeq copied(4);
    exchange(w, r, 6, copied, init, fini);
    // After copies the sequence must still own its buffer; a loan would have replaced it.
    EXPECT_TRUE(copied.has_ownership());
}

// Two participants of one process: the type files carry samples over the
// wire both ways a reader hands them out.
TEST_F(CppGeneratedTypes, SamplesCrossBetweenTwoParticipants)
{
    DDS::DomainParticipantFactory* f = DDS::DomainParticipantFactory::get_instance();
    DDS::DomainParticipant* a = f->create_participant(omktest::kDomainCppGeneratedTypes,
                                                      DDS::DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
    DDS::DomainParticipant* b = f->create_participant(omktest::kDomainCppGeneratedTypes,
                                                      DDS::DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
    ASSERT_TRUE(a && b);
    // Both modes use the same two participants one after the other, under different topic names,
    // so their types never meet on one topic.
    exchangeBetween<Demo::ReadingTypeSupport, Demo::Reading, Demo::ReadingSeq, Demo::ReadingDataWriter,
                    Demo::ReadingDataReader>(a, b, "cppgen_exchange_namespace", Demo::ReadingInitialize,
                                             Demo::ReadingFinalize);
    exchangeBetween<Demo_GaugeTypeSupport, Demo_Gauge, Demo_GaugeSeq, Demo_GaugeDataWriter, Demo_GaugeDataReader>(
        a, b, "cppgen_exchange_prefix", Demo_GaugeInitialize, Demo_GaugeFinalize);
    for (DDS::DomainParticipant* p : {a, b}) {
        // Lets go of the endpoints before their participant. The factory can be finalized only
        // after both participants are gone.
        EXPECT_EQ(DDS_RETCODE_OK, p->delete_contained_entities());
        EXPECT_EQ(DDS_RETCODE_OK, f->delete_participant(p));
    }
    EXPECT_EQ(DDS_RETCODE_OK, DDS::DomainParticipantFactory::finalize_instance());
}

// The typed writer and reader of one topic over two participants of this process.
template <class TS, class W, class R>
struct TypedPair {
    // A constructor cannot use fatal assertions, so a failed step leaves w and r null, and the
    // test has to check both before using them.
    TypedPair(const char* topicName)
    {
        DDS::DomainParticipantFactory* f = DDS::DomainParticipantFactory::get_instance();
        // The loop variable is a reference to the pointer, so the new participant is stored in
        // parts itself.
        for (DDS::DomainParticipant*& p : parts) {
            p = f->create_participant(omktest::kDomainCppGeneratedTypes, DDS::DOMAINPARTICIPANT_QOS_DEFAULT, nullptr,
                                      0);
        }
        // The early return still completes the construction, so the destructor runs and removes a
        // participant that was made.
        if (!parts[0] || !parts[1]) {
            return;
        }
        DDS::Publisher* pub = parts[0]->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE);
        DDS::Subscriber* sub = parts[1]->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE);
        DDS::Topic* ta = parts[0]->create_topic_w_type_support(topicName, TS::get_instance(), DDS::TOPIC_QOS_DEFAULT,
                                                               nullptr, DDS::STATUS_MASK_NONE);
        DDS::Topic* tb = parts[1]->create_topic_w_type_support(topicName, TS::get_instance(), DDS::TOPIC_QOS_DEFAULT,
                                                               nullptr, DDS::STATUS_MASK_NONE);
        if (!pub || !sub || !ta || !tb) {
            return;
        }
        w = dynamic_cast<W*>(pub->create_datawriter(ta, DDS::DATAWRITER_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE));
        r = dynamic_cast<R*>(sub->create_datareader(tb, DDS::DATAREADER_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE));
    }
    ~TypedPair()
    {
        DDS::DomainParticipantFactory* f = DDS::DomainParticipantFactory::get_instance();
        // The order is fixed: the entities of a participant, the participant, the type support,
        // and finally the factory. Since the factory serves the whole process, only one pair may
        // exist at a time.
        for (DDS::DomainParticipant* p : parts) {
            if (p) {
                EXPECT_EQ(DDS_RETCODE_OK, p->delete_contained_entities());
                EXPECT_EQ(DDS_RETCODE_OK, f->delete_participant(p));
            }
        }
        TS::finalize_instance();
        EXPECT_EQ(DDS_RETCODE_OK, DDS::DomainParticipantFactory::finalize_instance());
    }
    // Null until created, which lets the destructor tell what there is to remove.
    DDS::DomainParticipant* parts[2] = {nullptr, nullptr};
    W* w = nullptr;
    R* r = nullptr;
};

// A 64 KiB byte tail crosses in fragments, which the reader copies straight
// into the sample's sequence, and arrives equal.
TEST_F(CppGeneratedTypes, LargeByteTailArrivesThroughFragments)
{
    EXPECT_TRUE(Demo::BlobNoSerializingSupported());
    // Declared before the sample and the sequences, so it is destroyed after them.
    TypedPair<Demo::BlobTypeSupport, Demo::BlobDataWriter, Demo::BlobDataReader> pair("cppgen_blob");
    ASSERT_TRUE(pair.w && pair.r);
    Demo::Blob s;
    ASSERT_TRUE(Demo::BlobInitialize(&s));
    s.id = 9;
    s.t = 0.5;
    const DDS_ULong n = 64 * 1024;
    // Sets the length as well as the room, because the loop below assigns by index and does not
    // append.
    ASSERT_TRUE(s.data.ensure_length(n, n));
    for (DDS_ULong i = 0; i < n; ++i) {
        // The first term repeats every 256 bytes, and the second shifts each block by its number:
        // byte 0 is 0, byte 256 is 7936 + 1, cut to 1. All 256 blocks differ, so a fragment copied
        // to the wrong place shows up in the comparison.
        s.data[i] = (DDS_Octet)(i * 31 + (i >> 8));
    }
    Demo::BlobSeq data;
    DDS::SampleInfoSeq infos;
    DDS_ReturnCode_t took = DDS_RETCODE_NO_DATA;
    const bool arrived = omktest::waitUntil(
        [&] {
            took = pair.r->take(data, infos, 1, DDS::ANY_SAMPLE_STATE, DDS::ANY_VIEW_STATE, DDS::ANY_INSTANCE_STATE);
            // No id check is needed here: the one writer sends the same sample each time.
            if (took == DDS_RETCODE_OK && data.length() == 1) {
                return true;
            }
            EXPECT_EQ(DDS_RETCODE_OK, pair.w->write(s, DDS::HANDLE_NIL_NATIVE));
            return false;
        },
        std::chrono::milliseconds(20000));
    ASSERT_TRUE(arrived) << "last take: " << took;
    EXPECT_EQ(9, data[0].id);
    EXPECT_EQ(0.5, data[0].t);
    ASSERT_EQ(n, data[0].data.length());
    // Reads the buffers directly, which relies on both sequences holding their bytes in one
    // contiguous piece.
    EXPECT_EQ(0, memcmp(data[0].data._contiguousBuffer, s.data._contiguousBuffer, n));
    EXPECT_EQ(DDS_RETCODE_OK, pair.r->return_loan(data, infos));
    // The buffer taken out of a sample is the caller's to return.
    DDS_Char* buf = Demo::BlobLoanSampleBuf(&s, true);
    ASSERT_NE(nullptr, buf);
    // The sample no longer refers to the buffer, so finalizing it does not free the bytes a second
    // time. That is why the buffer needs its own return call.
    EXPECT_EQ(0u, s.data.length());
    Demo::BlobReturnSampleBuf(buf);
    Demo::BlobFinalize(&s);
}

// Three instances written, one disposed: the reader holds the three, the
// disposed one in the disposed state.
TEST_F(CppGeneratedTypes, KeyedInstancesArriveWithTheDisposedOne)
{
    TypedPair<Demo::ReadingTypeSupport, Demo::ReadingDataWriter, Demo::ReadingDataReader> pair("cppgen_keys");
    ASSERT_TRUE(pair.w && pair.r);
    Demo::Reading s[3];
    DDS_InstanceHandle_t handles[3];
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(Demo::ReadingInitialize(&s[i]));
        s[i].id = 100 + i;
        strcpy(s[i].name, "keyed");
        // Each handle belongs to the key of the sample at the same index and has to be passed with
        // that sample in write and dispose.
        handles[i] = pair.w->register_instance(s[i]);
    }
    EXPECT_FALSE(handles[0] == handles[1]);
    std::map<DDS_Long, DDS_InstanceHandle_t> alive;
    bool disposedSeen = false;
    DDS_InstanceHandle_t disposedHandle = DDS::HANDLE_NIL_NATIVE;
    Demo::ReadingSeq data;
    DDS::SampleInfoSeq infos;
    const bool settled = omktest::waitUntil(
        [&] {
            // A round writes all three and then disposes id 101, and rounds repeat because early
            // ones may be sent before the reader is found. Writing 101 again brings the instance
            // back to life, so the dispose has to follow in the same round.
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(DDS_RETCODE_OK, pair.w->write(s[i], handles[i]));
            }
            EXPECT_EQ(DDS_RETCODE_OK, pair.w->dispose(s[1], handles[1]));
            // Empties the reader in batches of at most 16 until take reports something other than
            // OK, usually that no data is left.
            while (pair.r->take(data, infos, 16, DDS::ANY_SAMPLE_STATE, DDS::ANY_VIEW_STATE,
                                DDS::ANY_INSTANCE_STATE) == DDS_RETCODE_OK) {
                for (DDS_ULong k = 0; k < data.length(); ++k) {
                    // A sample that only reports a change of state carries no usable data, so its
                    // id must not be read.
                    if (infos[k].valid_data) {
                        alive[data[k].id] = infos[k].instance_handle;
                    }
                    if (infos[k].instance_state == DDS::NOT_ALIVE_DISPOSED_INSTANCE_STATE) {
                        disposedSeen = true;
                        // The instance is remembered by its handle, since the id may not be
                        // available with the dispose.
                        disposedHandle = infos[k].instance_handle;
                    }
                }
                EXPECT_EQ(DDS_RETCODE_OK, pair.r->return_loan(data, infos));
            }
            // The handle must be the one seen with id 101, so disposing a different instance would
            // not count. The count call comes before alive[101], which would otherwise insert an
            // entry for a missing id.
            return alive.size() == 3 && disposedSeen && alive.count(101) && disposedHandle == alive[101];
        },
        std::chrono::milliseconds(20000));
    EXPECT_TRUE(settled) << alive.size() << " instances, disposed seen: " << disposedSeen;
    // Together with the size of 3 and id 101 from the wait, these two show that the map holds
    // exactly 100, 101 and 102.
    EXPECT_EQ(1u, alive.count(100));
    EXPECT_EQ(1u, alive.count(102));
    for (Demo::Reading& r : s) {
        Demo::ReadingFinalize(&r);
    }
}

TEST_F(CppGeneratedTypes, SequenceClassHoldsGeneratedSamples)
{
    Demo::Reading r;
    ASSERT_TRUE(Demo::ReadingInitialize(&r));
    r.id = 3;
    strcpy(r.name, "three");
    r.values.append(33);

    // The number is room, not length: two elements fit, but none exists yet.
    Demo::ReadingSeq seq(2);
    EXPECT_EQ(2u, seq.maximum());
    EXPECT_EQ(0u, seq.length());
    ASSERT_TRUE(seq.append(r));
    r.id = 4;
    // The first append uses existing room, and so does this one. The next makes a third element
    // where there is room for two, so the sequence has to grow and keep the earlier elements.
    ASSERT_TRUE(seq.append_autosize(r));
    ASSERT_TRUE(seq.append_autosize(r));
    EXPECT_EQ(3u, seq.length());
    // Elements are deep copies made with the type's own copy function.
    EXPECT_NE(r.name, seq[0].name);
    EXPECT_STREQ("three", seq[0].name);
    EXPECT_EQ(33, seq[0].values[0]);
    EXPECT_EQ(4, seq.get_at(2).id);

    Demo::ReadingSeq copy(seq);
    Demo::ReadingSeq assigned;
    // Assigning to an empty sequence is tested apart from copy construction, because the target
    // first has to make room for three elements.
    assigned = seq;
    for (const Demo::ReadingSeq* s : {&copy, &assigned}) {
        ASSERT_EQ(3u, s->length());
        // Still 3 although r.id was set to 4 after the first append, so later changes to the
        // source do not reach the stored element.
        EXPECT_EQ(3, (*s)[0].id);
        EXPECT_NE(seq[0].name, (*s)[0].name);
        EXPECT_STREQ("three", (*s)[0].name);
    }
    EXPECT_TRUE(seq.has_ownership());
    // With an argument, length sets the length; here it cuts three elements to one.
    EXPECT_TRUE(seq.length(1));
    EXPECT_EQ(1u, seq.length());
    Demo::ReadingFinalize(&r);
}

// The tags of a sample from outside are checked against their bounds and the
// bytes there before anything is stored; a sample that ends before its tags
// leaves them empty, as for every member after the key.
TEST_F(CppGeneratedTypes, TagsFromTheWireAreCheckedBeforeUse)
{
    // id 1, an empty name, no values: the tags start at offset 16.
    const std::vector<QN_INT8> head = {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Each refusal isolates one check. Five tags exceed the bound of 4, though the 20 bytes for
    // five empty texts are there. Three tags need at least 12 bytes where 4 are left. Length 10
    // with the NUL exceeds 8 + 1, while length 9 is allowed but has one byte behind it.
    struct Case {
        const char* name;
        std::vector<QN_INT8> tags;
        // The return value of the deserialize slot: 0 for success, -2 where the sample ends before
        // the tags, -3 where the tags themselves are refused.
        DDS_Long result;
        DDS_ULong length;  // of the tags after a successful read
    } cases[] = {
        {"no tags", {0, 0, 0, 0}, 0, 0},
        // A sample cut short is refused, whatever the struct's extensibility.
        {"cut before the tags", {}, -2, 0},
        {"one text and an empty one", {2, 0, 0, 0, 2, 0, 0, 0, 'q', 0, 0, 0, 0, 0, 0, 0}, 0, 2},
        {"more than the bound", {5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, -3, 0},
        {"more than the bytes left", {3, 0, 0, 0, 0, 0, 0, 0}, -3, 0},
        {"text above its bound", {1, 0, 0, 0, 10, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 0}, -3, 0},
        {"text without its NUL", {1, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 'c'}, -3, 0},
        {"text past the end", {1, 0, 0, 0, 9, 0, 0, 0, 'a'}, -3, 0},
    };
    for (const Mode& m : modes()) {
        QNDDSTypePlugin* p = m.plugin();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(m.name) + ": " + c.name);
            // A fresh copy for each case, so the shared head keeps its 16 bytes.
            std::vector<QN_INT8> bytes = head;
            bytes.insert(bytes.end(), c.tags.begin(), c.tags.end());
            // A sample that held tags before: a good read replaces them.
            void* sample = makeSample(p, 9, "old", {}, {"x", "y", "z"});
            ASSERT_NE(nullptr, sample);
            // The deserializer learns the exact number of bytes, which is what the checks against
            // the bytes left depend on.
            CDRDeserializer* in = CDRDeserializerInitialWBuf(bytes.data(), static_cast<QN_UINT32>(bytes.size()), true);
            EXPECT_EQ(c.result, p->m_deserializeFunc(sample, in, nullptr, nullptr));
            CDRDeserializerDestoryBuffer(in);
            const Demo::Reading* r = static_cast<const Demo::Reading*>(sample);
            // Holds for refused samples too: id is read before the tags, so it has already changed
            // from 9 to 1. A failed read therefore does not leave the old sample untouched.
            EXPECT_EQ(1, r->id);
            if (c.result == 0) {
                // The old sample had three tags, so a length of 0 or 2 shows that they were
                // replaced and not added to.
                ASSERT_EQ(c.length, r->tags.length());
                if (c.length == 2) {
                    EXPECT_STREQ("q", r->tags[0]);
                    EXPECT_STREQ("", r->tags[1]);
                }
            }
            // A sample whose deserialization failed halfway must still be fit to be destroyed.
            p->m_destroySampleFunc(nullptr, sample, nullptr);
        }
    }
}

// The sequence class of a typedef of a sequence of strings, in both modes:
// its element is a text pointer, constant where the sequence is.
template <class Names>
void namesHoldTexts(DDS_Boolean (*setC)(Names*, DDS_ULong, const DDS_Char**))
{
    // Room for two, so the third text, a null one, also tests growth.
    Names names(2);
    char one[] = "one";
    char two[] = "two";
    ASSERT_TRUE(names.append(one));
    ASSERT_TRUE(names.append_autosize(two));
    ASSERT_TRUE(names.append_autosize(nullptr));
    ASSERT_EQ(3u, names.length());
    one[0] = 'O';  // the sequence holds its own copies
    // Reading through a const reference selects the const forms of the index operator and get_at.
    const Names& view = names;
    EXPECT_STREQ("one", view[0]);
    EXPECT_STREQ("two", view.get_at(1));
    EXPECT_EQ(nullptr, view[2]);
    EXPECT_EQ(nullptr, view[7]);  // no element there

    // The C operation in the form generated code calls it.
    DDS_Char three[] = "three";
    DDS_Char* text = three;
    // The C function takes the address of the text pointer, not the text itself. It replaces the
    // null element at index 2 with a copy of "three".
    ASSERT_TRUE(setC(&names, 2, (const DDS_Char**)&text));
    EXPECT_STREQ("three", view[2]);
    EXPECT_NE(three, view[2]);
    // Replaces "one", so from here on names holds "two", "two", "three".
    ASSERT_TRUE(names.set_at(0, two));
    EXPECT_STREQ("two", view[0]);

    Names copy(names);
    // A result of 0 means equal; the pointer check that follows shows that the equal texts are
    // stored separately.
    EXPECT_EQ(0, copy.compare(names));
    EXPECT_NE(names[1], copy[1]);
    // Starts with null pointers, so there is no old text in the array for to_array to deal with.
    DDS_Char* out[3] = {};
    ASSERT_TRUE(copy.to_array(out, 3));
    EXPECT_STREQ("three", out[2]);
    for (DDS_Char*& t : out) {
        EXPECT_NE(copy[2], t);
        DDS_StringFinalizeEx(&t, nullptr, true);  // the array got copies
    }
    Names fromArray;
    DDS_Char* in[2] = {one, two};
    // The first text is "One" with a capital, because the array one was changed after its earlier
    // copy went into names.
    ASSERT_TRUE(fromArray.from_array(in, 2));
    EXPECT_STREQ("One", fromArray[0]);
    // Replaces two texts with three, so the assignment has to release the old ones and make more
    // room.
    fromArray = copy;
    EXPECT_EQ(0, fromArray.compare(names));
}

TEST_F(CppGeneratedTypes, StringSequenceTypedefHoldsTexts)
{
    {
        SCOPED_TRACE("namespace");
        // The set function is passed in because its name differs between the modes and cannot be
        // derived from the class.
        namesHoldTexts<Demo::Names>(Demo::Names_set);
    }
    {
        SCOPED_TRACE("prefix");
        namesHoldTexts<Demo_Names>(Demo_Names_set);
    }
    // A string-sequence member's texts are stored in the same form.
    DDS_StringSeq words(1);
    // Creates the element that index 0 refers to; the constructor argument alone only gives room
    // for it.
    ASSERT_TRUE(words.length(1));
    DDS_Char word[] = "word";
    DDS_Char* text = word;
    ASSERT_TRUE(DDS_StringSeq_set(&words, 0, (const DDS_Char**)&text));
    EXPECT_STREQ("word", words[0]);
}

}  // namespace
