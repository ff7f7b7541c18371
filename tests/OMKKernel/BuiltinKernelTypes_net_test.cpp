// The builtin kernel types: their table entries, their object functions,
// and their DDS bindings between two participants of one process on
// loopback, each received sample recorded where omkDataAvailable hands it on.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DataReaderListener.h"
#include "DiscoveryDomains.h"
#include "DistinctValuesRun.h"
#include "DomainParticipant.h"
#include "DomainParticipantFactory.h"
#include "FactorySupport.h"
#include "OMKKernel/BaseTypeSupport.h"
#include "OMKKernel/DataAvailable.h"
#include "OMKKernel/OMKKernel.h"
#include "OMKKernel/Serializer.h"
#include "Publisher.h"
#include "QNDDSDataReader.h"
#include "QNDDSDataWriter.h"
#include "SampleInfo.h"
#include "Subscriber.h"
#include "TestSupport.h"
#include "Topic.h"

namespace {

// The tests pass the literal 32 as the size of a string write and expect 32 in the type table, so
// a string object of another size has to stop the build here.
static_assert(sizeof(std::string) == 32, "the builtin string sample is the 32-byte string object");

// What the data-available functions handed on, in arrival order.
struct Delivery {
    OMKHandle input;
    uint32_t size;
    std::vector<unsigned char> bytes;  // the value's bytes, or the string's text
    // Holds {-1, 0} when the sink was called without a sample info, which differs from the zero
    // time of a sample written without a timestamp.
    DDS_Time_t source;
    bool offMainThread;
};

// Makes a made-up handle that this file only compares and never dereferences: n = 7 gives 0x1007.
// Numbers below 100 mean raw value bytes, since kStringInput is 0x1064.
OMKHandle inputHandle(int n)
{
    return reinterpret_cast<OMKHandle>(uintptr_t(0x1000 + n));
}
// Inputs from this one on are of the string type.
const OMKHandle kStringInput = inputHandle(100);
bool isStringInput(OMKHandle h)
{
    return uintptr_t(h) >= uintptr_t(kStringInput);
}

// Collects what the bindings hand on. The sink is a plain function with no context argument, so it
// finds the recorder through one process-wide instance. Receive threads append under m_mutex while
// the test thread waits on m_changed or polls.
class Recorder {
public:
    // The first call constructs the recorder and thereby fixes m_main, so it has to come from the
    // test's thread. Both users of the sink call clear() before installing it, which ensures that.
    static Recorder& get()
    {
        static Recorder r;
        return r;
    }
    // Copies the value into the Delivery, so the record does not depend on the sample's memory
    // after the call returns.
    static void sink(OMKHandle input, const DDS_SampleInfo* info, const void* data, uint32_t size)
    {
        Delivery d;
        d.input = input;
        d.size = size;
        const unsigned char* p = static_cast<const unsigned char*>(data);
        // For a string, data points to a std::string object whose raw bytes would hold a pointer
        // rather than the text, so the text is copied instead. d.size still records the 32 handed
        // on, and a string input with any other size falls through to the raw bytes.
        if (isStringInput(input) && size == sizeof(std::string)) {
            const std::string& s = *static_cast<const std::string*>(data);
            d.bytes.assign(s.begin(), s.end());
        } else {
            d.bytes.assign(p, p + size);
        }
        d.source = info != nullptr ? info->source_timestamp : DDS_Time_t{-1, 0};
        d.offMainThread = std::this_thread::get_id() != get().m_main;
        // Taken only once the delivery is complete, so receive threads hold the lock just for the
        // append and the wake-up.
        std::lock_guard<std::mutex> lock(get().m_mutex);
        get().m_deliveries.push_back(d);
        get().m_changed.notify_all();
    }
    // The deliveries to input once there are at least n of them, or what came within the wait.
    std::vector<Delivery> waitFor(OMKHandle input, size_t n, std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        // The predicate runs with m_mutex held and collects afresh at each wake-up. After a
        // timeout, found holds the last collection, possibly with fewer than n entries, and it can
        // also hold more than n, so callers check the exact size themselves.
        std::unique_lock<std::mutex> lock(m_mutex);
        std::vector<Delivery> found;
        m_changed.wait_for(lock, limit, [&] {
            found = collect(input);
            return found.size() >= n;
        });
        return found;
    }
    // Does not wait: it suits deliveries made by a call on the test's own thread, or a check
    // inside a polling loop.
    std::vector<Delivery> now(OMKHandle input)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return collect(input);
    }
    // The recorder outlives each test and handles such as inputHandle(1) are used by several of
    // them, so old deliveries would otherwise be counted again.
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_deliveries.clear();
    }

private:
    // The caller must hold m_mutex. It is not locked here because std::mutex is not recursive and
    // both callers already own it. The result is a copy, usable after the lock is released.
    std::vector<Delivery> collect(OMKHandle input) const
    {
        std::vector<Delivery> r;
        for (const Delivery& d : m_deliveries) {
            if (d.input == input)
                r.push_back(d);
        }
        return r;
    }
    std::thread::id m_main = std::this_thread::get_id();
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Delivery> m_deliveries;
};

// at() throws for an unknown uuid, so a missing entry fails the test instead of yielding an empty
// one.
const TypeSupport& entry(const char* uuid)
{
    return baseTypeSupports.at(uuid);
}

// Calls a binding's data-available function from the reader's receive thread.
struct Forwarder : DDS::DataReaderListener {
    // Both fields must be set before the reader is created with this listener, because a sample
    // may arrive as soon as the reader exists.
    DDSDataAvailable fn = nullptr;
    OMKHandle input = nullptr;
    void on_data_available(DDS::DataReader* r) override { fn(r, input); }
};

// A writing and a reading participant of one domain with a publisher and a
// subscriber each; the topics of a kernel type use its DDS binding.
struct BuiltinKernelTypes : ::testing::Test {
    // Stays null until startDds() has obtained the factory; TearDown() takes null to mean that
    // there is nothing to undo.
    DDS::DomainParticipantFactory* f = nullptr;
    DDS::DomainParticipant* a = nullptr;
    DDS::DomainParticipant* b = nullptr;
    DDS::Publisher* pub = nullptr;
    DDS::Subscriber* sub = nullptr;
    // Held by pointer so that a listener's address stays valid when the vector grows. They are
    // destroyed with the fixture, after TearDown() has deleted the readers that call them.
    std::vector<std::unique_ptr<Forwarder>> forwarders;
    // Keyed by participant as well as name, since the writing and the reading side each need their
    // own topic, while two readers of one name share theirs.
    std::map<std::pair<DDS::DomainParticipant*, std::string>, DDS::Topic*> topics;
    omk::DataAvailableSink previous = nullptr;

    // Called by the tests that need DDS rather than from SetUp(), so the table and function tests
    // run without participants. A failed ASSERT leaves only this function, hence the
    // ASSERT_NO_FATAL_FAILURE around each call.
    void startDds()
    {
        Recorder::get().clear();
        // Installed before any participant exists, so no sample can reach the previous sink.
        previous = omk::setDataAvailableSink(Recorder::sink);
        ASSERT_NE(nullptr, omktest::StartQuietFactory("kerneltypes"));
        f = DDS::DomainParticipantFactory::get_instance();
        ASSERT_NE(nullptr, f);
        a = f->create_participant(omktest::kDomainKernelTypes, DDS::DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
        b = f->create_participant(omktest::kDomainKernelTypes, DDS::DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
        ASSERT_TRUE(a && b);
        pub = a->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, 0);
        sub = b->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
        ASSERT_TRUE(pub && sub);
    }
    void TearDown() override
    {
        if (f == nullptr)
            return;
        // The order matters: the entities go first, then the factory, and the sink is put back
        // only when no reader is left to deliver to the Recorder.
        EXPECT_EQ(DDS_RETCODE_OK, f->delete_contained_entities());
        EXPECT_EQ(DDS_RETCODE_OK, DDS::DomainParticipantFactory::finalize_instance());
        omk::setDataAvailableSink(previous);
    }
    DDS::Topic* topic(DDS::DomainParticipant* dp, const TypeSupport& s, const std::string& name)
    {
        DDS::TypeSupport* ts = s.ddsSupport.typeSupport;
        // Runs on each call, also for a type this participant already has, as with the second
        // reader of "kt_directed". Repeated registration therefore has to return OK.
        if (ts->register_type(dp, nullptr) != DDS_RETCODE_OK)
            return nullptr;
        // A reference into the map, so the assignment below stores the new topic. A failed
        // creation leaves null in the slot, and the next call with the same key tries again.
        DDS::Topic*& t = topics[std::make_pair(dp, name)];
        if (t == nullptr)
            t = dp->create_topic(name.c_str(), ts->get_type_name(), DDS::TOPIC_QOS_DEFAULT, nullptr, 0);
        return t;
    }
    DDS::DataWriter* writer(const TypeSupport& s, const std::string& name)
    {
        DDS::Topic* t = topic(a, s, name);
        if (t == nullptr)
            return nullptr;
        // The tests check exact delivery counts and order, which needs reliable, keep-all settings
        // on the writer as well as on the reader.
        DDS_DataWriterQos q = omktest::reliableKeepAll<DDS_DataWriterQos>(pub);
        DDS::DataWriter* w = pub->create_datawriter(t, q, nullptr, 0);
        DDS_DataWriterQosDestroy(&q);
        return w;
    }
    // With a forwarder, the receive thread hands every sample to input.
    DDS::DataReader* reader(const TypeSupport& s, const std::string& name, OMKHandle input, bool forward)
    {
        DDS::Topic* t = topic(b, s, name);
        if (t == nullptr)
            return nullptr;
        DDS_DataReaderQos q = omktest::reliableKeepAll<DDS_DataReaderQos>(sub);
        Forwarder* l = nullptr;
        // Without a forwarder nothing takes samples on arrival. They stay in the reader until the
        // test calls the data-available function itself and can check its result.
        if (forward) {
            forwarders.emplace_back(new Forwarder);
            l = forwarders.back().get();
            l->fn = s.ddsSupport.ddsDataAvailable;
            l->input = input;
        }
        DDS::DataReader* r = sub->create_datareader(t, q, l, l != nullptr ? DDS::STATUS_MASK_ALL : DDS::STATUS_MASK_NONE);
        DDS_DataReaderQosDestroy(&q);
        return r;
    }
    // Matching happens asynchronously, so tests wait here before they write. The status is polled
    // for up to 20 seconds until at least the given number of readers is matched.
    static bool matched(DDS::DataWriter* w, int readers)
    {
        return omktest::waitUntil(
            [&] {
                DDS_PublicationMatchedStatus st = {};
                return w->get_publication_matched_status(st) == DDS_RETCODE_OK && st.current_count >= QN_UINT32(readers);
            },
            std::chrono::seconds(20));
    }
    // The reader's side of the match is awaited separately, because the two participants learn of
    // each other at different moments.
    static bool matched(DDS::DataReader* r)
    {
        return omktest::waitUntil(
            [&] {
                DDS_SubscriptionMatchedStatus st = {};
                return r->get_subscription_matched_status(st) == DDS_RETCODE_OK && st.current_count >= 1;
            },
            std::chrono::seconds(20));
    }
};

TEST_F(BuiltinKernelTypes, TheThirteenEntries)
{
    struct Row {
        const char* uuid;
        const char* name;
        const char* unicode;
        uint32_t size;
        const char* ddsType;
    };
    const Row rows[] = {
        {OMK_UUID_BOOL, "bool", OMK_UNICODE_BOOL, 1, "DDS_Boolean"},
        {OMK_UUID_INT8, "int8", OMK_UNICODE_INT8, 1, "DDS_Char"},
        {OMK_UUID_UINT8, "uint8", OMK_UNICODE_UINT8, 1, "DDS_Octet"},
        {OMK_UUID_INT16, "int16", OMK_UNICODE_INT16, 2, "DDS_Short"},
        {OMK_UUID_UINT16, "uint16", OMK_UNICODE_UINT16, 2, "DDS_UShort"},
        {OMK_UUID_INT32, "int32", OMK_UNICODE_INT32, 4, "DDS_Long"},
        {OMK_UUID_UINT32, "uint32", OMK_UNICODE_UINT32, 4, "DDS_ULong"},
        {OMK_UUID_INT64, "int64", OMK_UNICODE_INT64, 8, "DDS_LongLong"},
        {OMK_UUID_UINT64, "uint64", OMK_UNICODE_UINT64, 8, "DDS_ULongLong"},
        {OMK_UUID_REAL32, "real32", OMK_UNICODE_REAL32, 4, "DDS_Float"},
        {OMK_UUID_REAL64, "real64", OMK_UNICODE_REAL64, 8, "DDS_Double"},
        {OMK_UUID_STRING, "string", OMK_UNICODE_STRING, 32, "DDS_String"},
        {OMK_UUID_ENUM, "enum", OMK_UNICODE_ENUM, 4, "DDS_Long"},
    };
    // Together with the lookup of each of the 13 rows below, this proves that the table holds no
    // further entry.
    ASSERT_EQ(13u, baseTypeSupports.size());
    EXPECT_EQ(0u, baseTypeSupports.count(OMK_UUID_VOID));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_EQ(1u, baseTypeSupports.count(r.uuid));
        const TypeSupport& s = entry(r.uuid);
        EXPECT_EQ(r.uuid, s.info.uuid);
        EXPECT_EQ(r.name, s.info.name);
        EXPECT_EQ("base type", s.info.note);
        EXPECT_EQ("1.0.0", s.info.version);
        EXPECT_EQ(r.unicode, s.unicode);
        EXPECT_EQ("", s.alias);
        EXPECT_EQ(r.size, s.size);
        EXPECT_TRUE(s.fnCreate && s.fnDestroy && s.fnInitialize && s.fnFinalize && s.fnCopy && s.fnSerialize &&
                    s.fnDeserialize);
        EXPECT_TRUE(s.ddsSupport.ddsDataWrite && s.ddsSupport.ddsDataAvailable);
        // The DDS builtin type's name, bound without its key.
        auto* dds = dynamic_cast<CKeylessTypeSupport*>(s.ddsSupport.typeSupport);
        // Must stop the test on null, because the following checks call through the pointer.
        ASSERT_NE(nullptr, dds);
        EXPECT_STREQ(r.ddsType, dds->get_type_name());
        EXPECT_FALSE(dds->has_key());
        EXPECT_FALSE(dds->plugin()->m_hasKeyFunc(nullptr));
    }
    // ENUM travels as the INT32 DDS type.
    EXPECT_EQ(entry(OMK_UUID_INT32).ddsSupport.typeSupport, entry(OMK_UUID_ENUM).ddsSupport.typeSupport);
    // The table is rebuilt the same.
    const auto again = buildBaseTypeSupports();
    ASSERT_EQ(13u, again.size());
    // Compares pointers: a rebuilt table refers to the same type support object and does not
    // create a second one.
    EXPECT_EQ(entry(OMK_UUID_REAL64).ddsSupport.typeSupport, again.at(OMK_UUID_REAL64).ddsSupport.typeSupport);
}

TEST_F(BuiltinKernelTypes, ObjectAndSerializationFunctions)
{
    // Every value type: create gives zero, copy, initialize back to zero, and
    // the serialized width is the type's size, round trip in both orders.
    for (const auto& kv : baseTypeSupports) {
        const TypeSupport& s = kv.second;
        SCOPED_TRACE(s.info.name);
        void* a = s.fnCreate();
        void* b = s.fnCreate();
        ASSERT_TRUE(a && b);
        // A std::string can be neither compared with zero bytes nor filled by memset without
        // destroying the object, so it takes its own path here and in the checks below.
        if (s.info.name == "string") {
            *static_cast<std::string*>(a) = "abc";
        } else {
            std::vector<unsigned char> zero(s.size, 0);
            EXPECT_EQ(0, memcmp(zero.data(), a, s.size));
            // Every byte becomes 1, which is a valid true for bool and a nonzero value for each
            // wider type, for example 0x0101 = 257 for int16.
            memset(a, 0x01, s.size);
        }
        EXPECT_EQ(0, s.fnCopy(b, a));
        // Copying to a null destination is expected to report success, unlike the null serializer
        // below, which gives 3.
        EXPECT_EQ(0, s.fnCopy(nullptr, a));
        for (bool little : {false, true}) {
            OMKSerializer* ser = omkSerializerCreate(0, little);
            // Serializes the copy b while the result is compared with a, so a fault in either the
            // copy or the round trip shows up.
            EXPECT_EQ(0, s.fnSerialize(ser, b));
            const base::CByteArray bytes = ser->constData();
            // A string takes a four-byte length and then its text without a terminator: 4 + 3 = 7
            // for "abc". The other types take exactly their object size.
            EXPECT_EQ(s.info.name == "string" ? 7 : int(s.size), bytes.size());
            void* c = s.fnCreate();
            OMKDeserializer* de = omkDeserializerCreate(bytes.constData(), uint32_t(bytes.size()), little);
            EXPECT_EQ(0, s.fnDeserialize(de, c));
            // The second read finds the data used up. As c is compared only afterwards, this also
            // checks that a failed read leaves the value from the first one alone.
            EXPECT_EQ(1, s.fnDeserialize(de, c));  // nothing left
            if (s.info.name == "string") {
                EXPECT_EQ("abc", *static_cast<std::string*>(c));
            } else {
                EXPECT_EQ(0, memcmp(a, c, s.size));
            }
            omkDeserializerDestroy(de);
            omkSerializerDestroy(ser);
            s.fnDestroy(c);
        }
        EXPECT_EQ(3, s.fnSerialize(nullptr, a));
        EXPECT_EQ(3, s.fnDeserialize(nullptr, a));
        EXPECT_EQ(0, s.fnInitialize(b));
        EXPECT_EQ(0, s.fnFinalize(nullptr));
        if (s.info.name == "string") {
            EXPECT_TRUE(static_cast<std::string*>(b)->empty());
        } else {
            std::vector<unsigned char> zero(s.size, 0);
            EXPECT_EQ(0, memcmp(zero.data(), b, s.size));
        }
        s.fnDestroy(a);
        s.fnDestroy(b);
        // Destroying null has to be accepted, as finalizing null is above.
        s.fnDestroy(nullptr);
    }
    OMKSerializer* ser = omkSerializerCreate(0, 0);
    const std::string abc = "abc";
    EXPECT_EQ(0, stdStringDataSerialize(ser, &abc));
    const base::CByteArray bytes = ser->constData();
    // The length 3 is written with its high byte first, as the serializer was created with little
    // = 0. The explicit 7 is needed because the leading zero bytes would otherwise end the literal
    // at once.
    EXPECT_EQ(std::string("\0\0\0\3abc", 7), std::string(bytes.constData(), size_t(bytes.size())));
    EXPECT_EQ(3, stdStringDataSerialize(ser, nullptr));
    EXPECT_EQ(3, baseTypeSerialize<int>(nullptr, &abc));
    EXPECT_EQ(3, baseTypeDeserialize<int>(nullptr, nullptr));
    omkSerializerDestroy(ser);
}

// Calls omkDataAvailable directly, without DDS. A null value or a size of 0 must hand nothing on,
// while a missing sample info is no obstacle.
TEST_F(BuiltinKernelTypes, DataAvailableChecksItsArguments)
{
    Recorder::get().clear();
    omk::DataAvailableSink previous = omk::setDataAvailableSink(Recorder::sink);
    const int v = 1;
    omkDataAvailable(inputHandle(7), nullptr, nullptr, 4);
    omkDataAvailable(inputHandle(7), nullptr, &v, 0);
    EXPECT_TRUE(Recorder::get().now(inputHandle(7)).empty());
    omkDataAvailable(inputHandle(7), nullptr, &v, 4);
    EXPECT_EQ(1u, Recorder::get().now(inputHandle(7)).size());
    // TearDown() does nothing here because f is still null, so the test has to put the sink back
    // itself.
    omk::setDataAvailableSink(previous);
    Recorder::get().clear();
}

TEST_F(BuiltinKernelTypes, EveryTypeArrivesAtTheInputWithItsSize)
{
    ASSERT_NO_FATAL_FAILURE(startDds());
    struct Value {
        const char* uuid;
        std::vector<unsigned char> bytes;  // the sample object's bytes; the text for the string
    };
    // Takes the object's bytes in the machine's own order, which is also how the Recorder stores a
    // received value.
    auto of = [](auto v) {
        std::vector<unsigned char> b(sizeof(v));
        memcpy(b.data(), &v, sizeof(v));
        return b;
    };
    const std::string text = "模型 output text longer than a short string";
    // Several values only survive with the right width and sign: 200 exceeds a signed byte, 60000
    // an int16, 4000000000 an int32, and 18000000000000000000 an int64.
    const Value values[] = {
        {OMK_UUID_BOOL, {1}},
        {OMK_UUID_INT8, of(char(-5))},
        {OMK_UUID_UINT8, of((unsigned char)200)},
        {OMK_UUID_INT16, of(short(-30000))},
        {OMK_UUID_UINT16, of((unsigned short)60000)},
        {OMK_UUID_INT32, of(int(-2000000000))},
        {OMK_UUID_UINT32, of(4000000000u)},
        {OMK_UUID_INT64, of(-9000000000000000000LL)},
        {OMK_UUID_UINT64, of(18000000000000000000ULL)},
        {OMK_UUID_REAL32, of(1.5f)},
        {OMK_UUID_REAL64, of(-2.25)},
        {OMK_UUID_STRING, std::vector<unsigned char>(text.begin(), text.end())},
        {OMK_UUID_ENUM, of(int32_t(7))},
    };
    std::vector<DDS::DataWriter*> writers;
    std::vector<DDS::DataReader*> readers;
    int n = 0;
    for (const Value& v : values) {
        const TypeSupport& s = entry(v.uuid);
        // The string needs a handle from the string range so that the sink stores its text. The
        // others get their index in values, which the second loop must reproduce.
        const OMKHandle input = s.info.name == "string" ? kStringInput : inputHandle(n);
        writers.push_back(writer(s, "kt_" + s.info.name));
        // One topic per kernel type keeps INT32 and ENUM apart, although both use the same DDS
        // type.
        readers.push_back(reader(s, "kt_" + s.info.name, input, true));
        ASSERT_TRUE(writers.back() && readers.back()) << s.info.name;
        ++n;
    }
    // Every pair is matched before the first write, so discovery cannot affect the deliveries
    // checked below.
    for (size_t i = 0; i < writers.size(); ++i) {
        ASSERT_TRUE(matched(writers[i], 1) && matched(readers[i])) << i;
    }
    n = 0;
    for (const Value& v : values) {
        const TypeSupport& s = entry(v.uuid);
        SCOPED_TRACE(s.info.name);
        const bool isString = s.info.name == "string";
        const OMKHandle input = isString ? kStringInput : inputHandle(n);
        // The seconds differ for each type, for example 1700000005 for INT32 at index 5, so a
        // timestamp carried over from another sample would be noticed.
        const OMKTimeval ts = {1700000000 + n, 250000000};
        int rc;
        // A string is written as the std::string object with its object size; v.bytes holds only
        // the text expected back.
        if (isString) {
            rc = s.ddsSupport.ddsDataWrite(writers[size_t(n)], &text, sizeof(std::string), nullptr, &ts);
        } else {
            rc = s.ddsSupport.ddsDataWrite(writers[size_t(n)], v.bytes.data(), uint32_t(v.bytes.size()), nullptr, &ts);
        }
        EXPECT_EQ(DDS_RETCODE_OK, rc);
        const std::vector<Delivery> got = Recorder::get().waitFor(input, 1);
        ASSERT_EQ(1u, got.size());
        EXPECT_EQ(s.size, got[0].size);
        EXPECT_EQ(v.bytes, got[0].bytes);
        EXPECT_EQ(1700000000 + n, got[0].source.sec);
        EXPECT_EQ(250000000u, got[0].source.nanosec);
        // Shows that the forwarder ran on a DDS thread and not inside the write call on the test's
        // thread.
        EXPECT_TRUE(got[0].offMainThread);
        ++n;
    }
}

TEST_F(BuiltinKernelTypes, WriteAndDataAvailableEdgeCases)
{
    ASSERT_NO_FATAL_FAILURE(startDds());
    const TypeSupport& i32 = entry(OMK_UUID_INT32);
    const TypeSupport& en = entry(OMK_UUID_ENUM);
    const TypeSupport& r64 = entry(OMK_UUID_REAL64);
    DDS::DataWriter* w = writer(i32, "kt_edges");
    // Created without a forwarder, so the accepted samples wait in the reader until the polling
    // below takes them.
    DDS::DataReader* r = reader(i32, "kt_edges", nullptr, false);
    DDS::DataWriter* doubles = writer(r64, "kt_doubles");
    DDS::DataReader* doubleReader = reader(r64, "kt_doubles", nullptr, false);
    ASSERT_TRUE(w && r && doubles && doubleReader);
    ASSERT_TRUE(matched(w, 1) && matched(r));
    const OMKHandle input = inputHandle(1);

    // Nothing there: the reader's no-data result, nothing handed on.
    EXPECT_EQ(DDS_RETCODE_NO_DATA, i32.ddsSupport.ddsDataAvailable(r, input));
    EXPECT_TRUE(Recorder::get().now(input).empty());

    const int32_t v = 42;
    // A real eight-byte object, so the cases that pass size 8 never point past the end of the
    // value.
    const int64_t wide = 42;
    // Cut to 32 bits this would become a plausible 5 seconds, so the range has to be checked on
    // the 64-bit value.
    const OMKTimeval late = {(int64_t(1) << 32) + 5, 0};
    const OMKTimeval negative = {-1, 0};
    // One more than 999999999, the largest nanosecond count within a second; the timestamp called
    // last uses that limit and is accepted.
    const OMKTimeval badNanos = {5, 1000000000u};
    const OMKTimeval last = {INT32_MAX, 999999999u};
    struct Case {
        const char* what;
        DDSDataWrite fn;
        DDS::DataWriter* writer;
        const void* value;
        uint32_t size;
        const OMKTimeval* ts;
        int result;
    };
    const Case cases[] = {
        {"size 8", i32.ddsSupport.ddsDataWrite, w, &wide, 8, nullptr, DDS_RETCODE_BAD_PARAMETER},
        {"a writer of doubles", i32.ddsSupport.ddsDataWrite, doubles, &v, 4, nullptr, DDS_RETCODE_UNSUPPORTED},
        {"an int32 writer for doubles", r64.ddsSupport.ddsDataWrite, w, &wide, 8, nullptr, DDS_RETCODE_UNSUPPORTED},
        {"null writer", i32.ddsSupport.ddsDataWrite, nullptr, &v, 4, nullptr, DDS_RETCODE_BAD_PARAMETER},
        {"null value", i32.ddsSupport.ddsDataWrite, w, nullptr, 4, nullptr, DDS_RETCODE_BAD_PARAMETER},
        {"2^32 + 5 seconds", i32.ddsSupport.ddsDataWrite, w, &v, 4, &late, DDS_RETCODE_BAD_PARAMETER},
        {"negative seconds", i32.ddsSupport.ddsDataWrite, w, &v, 4, &negative, DDS_RETCODE_BAD_PARAMETER},
        {"10^9 nanoseconds", i32.ddsSupport.ddsDataWrite, w, &v, 4, &badNanos, DDS_RETCODE_BAD_PARAMETER},
        {"int32", i32.ddsSupport.ddsDataWrite, w, &v, 4, nullptr, DDS_RETCODE_OK},
        {"enum on the int32 writer", en.ddsSupport.ddsDataWrite, w, &v, 4, &last, DDS_RETCODE_OK},
    };
    // All cases run in order, and only the last two may write. The first of them has no timestamp
    // and the second has the largest, which tells the two deliveries apart later.
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, c.fn(c.writer, c.value, c.size, nullptr, c.ts)) << c.what;
    }
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, i32.ddsSupport.ddsDataAvailable(nullptr, input));
    EXPECT_EQ(DDS_RETCODE_UNSUPPORTED, i32.ddsSupport.ddsDataAvailable(doubleReader, input));
    EXPECT_EQ(DDS_RETCODE_UNSUPPORTED, r64.ddsSupport.ddsDataAvailable(r, input));

    // Exactly the two accepted writes arrive, in order; the refused wrote nothing.
    ASSERT_TRUE(omktest::waitUntil(
        [&] {
            // Each call takes what has arrived so far, perhaps one sample or none, so NO_DATA is a
            // normal answer while polling. The recorder adds up the deliveries over the calls.
            const int rc = i32.ddsSupport.ddsDataAvailable(r, input);
            EXPECT_TRUE(rc == DDS_RETCODE_OK || rc == DDS_RETCODE_NO_DATA) << rc;
            return Recorder::get().now(input).size() >= 2;
        },
        std::chrono::seconds(10)));
    const std::vector<Delivery> got = Recorder::get().now(input);
    ASSERT_EQ(2u, got.size());
    for (const Delivery& d : got) {
        EXPECT_EQ(4u, d.size);
        int32_t back = 0;
        memcpy(&back, d.bytes.data(), 4);
        EXPECT_EQ(42, back);
    }
    // A write without a timestamp arrives with source time zero, not with the time of writing.
    EXPECT_EQ(0, got[0].source.sec);
    EXPECT_EQ(0u, got[0].source.nanosec);
    EXPECT_EQ(INT32_MAX, got[1].source.sec);
    EXPECT_EQ(999999999u, got[1].source.nanosec);
    // The earlier calls removed both samples from the reader, so nothing is handed on twice.
    EXPECT_EQ(DDS_RETCODE_NO_DATA, i32.ddsSupport.ddsDataAvailable(r, input));
}

TEST_F(BuiltinKernelTypes, ASampleWithoutValidDataIsSkipped)
{
    ASSERT_NO_FATAL_FAILURE(startDds());
    const TypeSupport& i32 = entry(OMK_UUID_INT32);
    DDS::DataWriter* w = writer(i32, "kt_invalid");
    DDS::DataReader* r = reader(i32, "kt_invalid", nullptr, false);
    ASSERT_TRUE(w && r);
    ASSERT_TRUE(matched(w, 1) && matched(r));
    const int32_t v = 9;
    ASSERT_EQ(DDS_RETCODE_OK, i32.ddsSupport.ddsDataWrite(w, &v, 4, nullptr, nullptr));
    // The typed reader is needed for read(), which leaves the samples in place. A take here would
    // leave nothing for the data-available call under test.
    auto* typed = dynamic_cast<DDS::QNDDSDataReader<int, DDS_LongSeq>*>(r);
    ASSERT_NE(nullptr, typed);
    // Tells whether the reader currently holds a sample with, or without, valid data. A read that
    // returns anything but OK counts as not found, so the lambda can be polled.
    auto holds = [&](bool wantInvalid) {
        DDS_LongSeq data;
        DDS_SampleInfoSeq infos;
        if (typed->read(data, infos, -1, DDS::ANY_SAMPLE_STATE, DDS::ANY_VIEW_STATE, DDS::ANY_INSTANCE_STATE) !=
            DDS_RETCODE_OK)
            return false;
        bool found = false;
        for (DDS_ULong i = 0; i < infos.length(); ++i)
            found = found || (wantInvalid ? !infos[i].valid_data : infos[i].valid_data);
        // The sequences were passed in empty, so read() lent them the reader's own buffers, which
        // must be given back on each poll.
        typed->return_loan(data, infos);
        return found;
    };
    // The value must have arrived before the writer is deleted, or the reader might never hold
    // both kinds of sample.
    ASSERT_TRUE(omktest::waitUntil([&] { return holds(false); }, std::chrono::seconds(10)));
    // The writer goes: the reader's instance loses its last writer.
    ASSERT_EQ(DDS_RETCODE_OK, pub->delete_datawriter(w));
    // The change of instance state appears as a sample info whose valid_data is false; it carries
    // no value to hand on.
    ASSERT_TRUE(omktest::waitUntil([&] { return holds(true); }, std::chrono::seconds(20)));
    const OMKHandle input = inputHandle(2);
    EXPECT_EQ(DDS_RETCODE_OK, i32.ddsSupport.ddsDataAvailable(r, input));
    const std::vector<Delivery> got = Recorder::get().now(input);
    // The reader held two samples, but only the one with data reached the sink. The NO_DATA below
    // shows that the other was removed as well.
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(std::vector<unsigned char>({9, 0, 0, 0}), got[0].bytes);
    EXPECT_EQ(DDS_RETCODE_NO_DATA, i32.ddsSupport.ddsDataAvailable(r, input));
}

TEST_F(BuiltinKernelTypes, ADestinationReachesOnlyTheAddressedReader)
{
    ASSERT_NO_FATAL_FAILURE(startDds());
    const TypeSupport& s = entry(OMK_UUID_STRING);
    DDS::DataWriter* w = writer(s, "kt_directed");
    // Numbers 101 and 102 lie above kStringInput, so the sink records the text for both readers.
    const OMKHandle first = inputHandle(101), second = inputHandle(102);
    DDS::DataReader* r1 = reader(s, "kt_directed", first, true);
    DDS::DataReader* r2 = reader(s, "kt_directed", second, true);
    ASSERT_TRUE(w && r1 && r2);
    ASSERT_TRUE(matched(w, 2) && matched(r1) && matched(r2));

    OMKUuid dest;
    const DDS_InstanceHandle_t h = r2->get_instance_handle();
    ASSERT_TRUE(h.valid);
    // The destination is given as the bytes of the addressed reader's instance handle.
    memcpy(dest.Data, h.value, sizeof(dest.Data));
    const std::string one = "to the second";
    ASSERT_EQ(DDS_RETCODE_OK, s.ddsSupport.ddsDataWrite(w, &one, 32, &dest, nullptr));
    // A zero-initialized destination singles out no reader, so this sample is expected at both.
    const OMKUuid none = {};
    const std::string both = "to both";
    ASSERT_EQ(DDS_RETCODE_OK, s.ddsSupport.ddsDataWrite(w, &both, 32, &none, nullptr));

    // The second reader is awaited first, for both samples; the first reader then needs only the
    // shared one.
    const std::vector<Delivery> atSecond = Recorder::get().waitFor(second, 2);
    const std::vector<Delivery> atFirst = Recorder::get().waitFor(first, 1);
    ASSERT_EQ(2u, atSecond.size());
    EXPECT_EQ(one, std::string(atSecond[0].bytes.begin(), atSecond[0].bytes.end()));
    EXPECT_EQ(both, std::string(atSecond[1].bytes.begin(), atSecond[1].bytes.end()));
    // The addressed sample went before the other on the same writer: had it
    // reached the first reader, it would be there by now.
    ASSERT_EQ(1u, atFirst.size());
    EXPECT_EQ(both, std::string(atFirst[0].bytes.begin(), atFirst[0].bytes.end()));
}

}  // namespace
