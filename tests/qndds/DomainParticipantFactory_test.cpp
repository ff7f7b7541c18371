// The participant factory and the participant's life: domain ids, GUID
// prefixes, timed teardown, the registry and the builtin entity ids.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DomainParticipantFactoryImpl.h"
#include "GuidGen.h"
#include "QNLog.h"
#include "QNPropertyQos.h"
#include "TestSupport.h"
#include "TestTimeouts.h"
#include "TestTypePlugin.h"

namespace {

using Clock = std::chrono::steady_clock;

// Log records seen by a listener, for the message checks.
struct LogCapture {
    // A static inside a function is built on first use, so the lock is ready however early a
    // record arrives.
    static std::mutex& mu()
    {
        static std::mutex m;
        return m;
    }
    // Returns the list without locking. Callers hold mu() while they use it, since records may
    // come from other threads.
    static std::vector<std::string>& lines()
    {
        static std::vector<std::string> v;
        return v;
    }
    // Copies the text into a std::string, so the record outlives the callback's argument. content
    // must not be null.
    static int out(DDS_LogType, const char*, unsigned, const char*, const char*, const char*, unsigned,
                   const char* content, void*)
    {
        std::lock_guard<std::mutex> l(mu());
        lines().push_back(content);
        return 0;
    }
    // Looks for text anywhere within a record. A match is not removed, so a check can be met by
    // any record since the last clear().
    static bool saw(const std::string& text)
    {
        std::lock_guard<std::mutex> l(mu());
        for (auto& s : lines())
            if (s.find(text) != std::string::npos) return true;
        return false;
    }
    static void clear()
    {
        std::lock_guard<std::mutex> l(mu());
        lines().clear();
    }
};
// Lives at namespace scope so that its address stays valid for as long as the logger may hold it.
QNLogCallback g_capture = {nullptr, &LogCapture::out, nullptr, nullptr};

// Every test process works in its own folder: the logger writes a file there.
void enterTempDir()
{
    // The folder is made on the first call and reused by later ones in the same process, which
    // merely change into it again.
    static std::string dir = omktest::makeTempDir("dpfactory");
    ASSERT_EQ(0, chdir(dir.c_str()));
}

// Stores the characters without a terminator; the length is text.size(). A failed ASSERT leaves
// this helper, not the calling test.
void setCharSeq(DDS_CharSeq* seq, const std::string& text)
{
    ASSERT_TRUE(DDS_CharSeq_from_array(seq, text.data(), (DDS_ULong)text.size()));
}

// Gives each test a fresh factory that logs into the temporary folder, and checks afterwards that
// the singleton is really gone. Without that, settings and participants of one test would reach
// the next.
struct FactoryFixture : ::testing::Test {
    DomainParticipantFactoryImpl* f = nullptr;
    std::string dir;

    void SetUp() override
    {
        enterTempDir();
        // Read back after the change of folder, so it is the absolute path that the debug path
        // checks compare with.
        dir = std::filesystem::current_path().string();
        DDS_DomainParticipantFactoryQos q;
        DDS_DefaultDomainParticipantFactoryQosInitial(&q);
        q.dds_log.console_mask = 0;
        setCharSeq(&q.dds_log.file_dir, dir);
        f = DomainParticipantFactoryGetInstanceWQos(&q);
        // Released before the check on f, so that it is freed when the factory could not be built
        // as well.
        DDS_DomainParticipantFactoryQosDestroy(&q);
        ASSERT_NE(nullptr, f);
        QNLogSetListener(&g_capture);
        // The captured lines are shared by the whole process, so records of earlier tests must go,
        // or saw() could match them.
        LogCapture::clear();
    }
    void TearDown() override
    {
        // Asks for the current instance and does not use f, because a test may have finalised that
        // factory and built another one.
        if (DomainParticipantFactoryPeekInstance() != nullptr) {
            DomainParticipantFactoryDeleteContainedEntities(DomainParticipantFactoryPeekInstance());
        }
        // Finalising is refused while an ordinary participant lives, so the deletion above has to
        // come first. One deletion call takes at most 256 participants; a test that leaves more
        // would fail here.
        EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryFinalizeInstance());
        EXPECT_EQ(nullptr, DomainParticipantFactoryPeekInstance());
    }

    // Works on f, so it must not be called once a test has finalised that factory. Returns null
    // when creation is refused.
    DomainParticipantImpl* create(QN_UINT32 domain, const DDS_DomainParticipantQos* qos = &DDS_DOMAINPARTICIPANT_QOS_DEFAULT)
    {
        return DomainParticipantFactoryCreateParticipant(f, domain, qos, nullptr, 0);
    }
};

// Owns an initialised participant QoS and destroys it at the end of the scope. Pass the address of
// q and do not copy the struct, or two destructors would release the same contents.
struct DpQos {
    DDS_DomainParticipantQos q;
    DpQos() { DDS_DefaultDomainParticipantQosInitial(&q); }
    ~DpQos() { DDS_DomainParticipantQosDestroy(&q); }
    void prop(const char* name, const char* value) { ASSERT_TRUE(DDS_PropertyQos_AppendProperty(&q.property, name, value, false)); }
    // Takes any length so that a test can offer a wrong one. The local sequence is finalised right
    // after the append, so the property has to keep its own copy of the octets.
    void prefix(const QN_UINT8* bytes, unsigned n)
    {
        DDS_OctetSeq o;
        DDS_OctetSeq_initialize(&o);
        ASSERT_TRUE(DDS_OctetSeq_from_array(&o, bytes, n));
        ASSERT_TRUE(DDS_PropertyQos_AppendBinaryProperty(&q.property, "qndds.sys.guid.prefix", &o, false));
        DDS_OctetSeq_finalize(&o);
    }
};

TEST_F(FactoryFixture, DomainRangeAndPropertyDomainId)
{
    // 232 is the highest domain accepted. By the standard RTPS port rule its ports start at 7400 +
    // 250 * 232 = 65400, while 233 would give 65650, beyond a 16-bit port.
    DomainParticipantImpl* last = create(232);
    ASSERT_NE(nullptr, last);
    EXPECT_EQ(nullptr, create(233));
    EXPECT_TRUE(LogCapture::saw("bad parameter: domainId(233), QNDDS support domain range is [0, 232]."));

    // Both participants are created with domain 0. The property "5" overrides that, while "233" is
    // out of range and leaves the participant in domain 0.
    struct Case {
        const char* value;
        QN_UINT32 filedUnder;
    } cases[] = {{"5", 5}, {"233", 0}};
    for (const Case& c : cases) {
        DpQos q;
        q.prop("sysctl.dp.domain_id", c.value);
        DomainParticipantImpl* dp = create(0, &q.q);
        ASSERT_NE(nullptr, dp) << c.value;
        EXPECT_EQ(c.filedUnder, dp->m_domainId) << c.value;
        EXPECT_EQ(dp, DomainParticipantFactoryLookupParticipant(f, c.filedUnder)) << c.value;
        // Only a real override has to be absent from domain 0 and to leave the log record. With
        // "233" domain 0 is the right place.
        if (c.filedUnder != 0) {
            EXPECT_EQ(nullptr, DomainParticipantFactoryLookupParticipant(f, 0));
            EXPECT_TRUE(LogCapture::saw("use domain id(5) in qos xml instead interface domain id(0)"));
        }
        // The deletion also empties the domain for the next case, whose lookups expect no other
        // participant there.
        EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryDeleteParticipant(f, dp));
        EXPECT_EQ(nullptr, DomainParticipantFactoryLookupParticipant(f, c.filedUnder));
    }
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, DomainParticipantFactoryDeleteParticipant(f, nullptr));
}

TEST_F(FactoryFixture, GuidPrefixFromProperty)
{
    const QN_UINT8 bytes[12] = {0xC0, 0xA8, 0x01, 0x02, 0, 0, 0x30, 0x39, 0, 0, 0, 7};
    {
        DpQos q;
        // One octet short of a prefix: creation must fail and not pad the value.
        q.prefix(bytes, 11);
        EXPECT_EQ(nullptr, create(1, &q.q));
        EXPECT_TRUE(LogCapture::saw("the length of the value of qndds.sys.guid.prefix is error."));
    }
    DpQos q;
    q.prefix(bytes, 12);
    DomainParticipantImpl* first = create(1, &q.q);
    ASSERT_NE(nullptr, first);
    // The octets are taken over as given, with no byte swap, and also form the first 12 octets of
    // the instance handle.
    EXPECT_EQ(0, memcmp(&first->m_prefix, bytes, 12));
    EXPECT_EQ(0, memcmp(first->m_base.m_handle.value, bytes, 12));
    EXPECT_EQ(ENTITYID_PARTICIPANT.entityKind, first->m_debugGuid.m_entityId.entityKind);
    // A different domain does not help: a prefix must be unique across all domains of the factory.
    EXPECT_EQ(nullptr, create(2, &q.q));
    EXPECT_TRUE(LogCapture::saw("the guidPrefix has been used."));
    // Deleting the holder frees the prefix, so the same QoS that was just refused for domain 2 now
    // succeeds.
    ASSERT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryDeleteParticipant(f, first));
    DomainParticipantImpl* again = create(2, &q.q);
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryDeleteParticipant(f, again));
}

TEST_F(FactoryFixture, GeneratedPrefixSkipsAPropertyPrefix)
{
    const QN_UINT32 next = 4000;
    GuidPrefix_t taken;
    // Works out in advance the prefix that automatic generation would give for id 4000, so that
    // another participant can occupy it.
    ASSERT_TRUE(GuidPrefixGenerator(AUTO_GUID_FROM_IP, &taken, next));
    DpQos q;
    q.prefix((const QN_UINT8*)&taken, 12);
    DomainParticipantImpl* holder = create(3, &q.q);
    ASSERT_NE(nullptr, holder);
    // Set after the holder exists, so that creating the holder cannot move the counter. The next
    // creation tries 4000, finds it taken and moves on to 4001.
    DomainParticipantSetNextParticipantId(next);
    DomainParticipantImpl* dp = create(3);
    ASSERT_NE(nullptr, dp);
    EXPECT_EQ(taken.m_hostId, dp->m_prefix.m_hostId);
    EXPECT_EQ(next + 1, dp->m_prefix.m_participantId); // the next id, in host order

    // The top of the 32-bit range is not kept as the next id: the counter restarts at 0 and the
    // log says so.
    DomainParticipantSetNextParticipantId(0xFFFFFFFFu);
    EXPECT_EQ(0u, DomainParticipantGetParticipantId());
    EXPECT_TRUE(LogCapture::saw("participant id reach max value"));
}

// Records whether a timer event really fired. The flag is atomic because the timer thread sets it
// while the test thread reads it, and the probe must outlive its event.
struct StageProbe {
    std::atomic<bool> ran{false};
    static int cb(QNTIMER_TRIG_TYPE t, QNTimerUserEvent* e)
    {
        // Only a NORMAL trigger counts, so a callback made for another reason, such as dropping
        // the event, does not look like a run.
        if (t == NORMAL && e->param != nullptr) static_cast<StageProbe*>(e->param)->ran = true;
        return 0;
    }
};

TEST_F(FactoryFixture, EnabledTeardownRunsTimedStagesNotEnabledDoesNotWait)
{
    DomainParticipantImpl* dp = create(4);
    ASSERT_NE(nullptr, dp);
    EXPECT_EQ(ENABLED, dp->m_base.m_enabled);
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantEnable(dp)); // again: nothing changes
    StageProbe probe;
    // A deferred deletion queued before the teardown has run when it ends.
    ASSERT_NE(nullptr, dp->m_timer->createEvent(21, 1, &StageProbe::cb, 0, &probe));
    // The clock starts before the deletion and the bound below is 31 + 41 + 51 - 3 = 120 ms. There
    // is no upper bound, as a busy machine may take longer. The probe's 21 ms fall due before even
    // the first stage ends.
    auto t0 = Clock::now();
    ASSERT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryDeleteParticipant(f, dp));
    auto took = Clock::now() - t0;
    EXPECT_TRUE(probe.ran.load());
    // The timer counts whole milliseconds, so each stage may end up to 1 ms early.
    EXPECT_GE(took, std::chrono::milliseconds(31 + 41 + 51 - 3));

    DomainParticipantImpl* idle = DomainParticipantFactoryCreateParticipantNotEnabled(
        f, 4, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, idle);
    EXPECT_EQ(NOT_ENABLED, idle->m_base.m_enabled);
    // Its timer never ran: a teardown that waited for a timed stage would
    // wait for ever, and one that ran the timer would run this probe.
    ASSERT_EQ(0u, idle->m_timer->getThreadID());
    StageProbe idleProbe;
    ASSERT_NE(nullptr, idle->m_timer->createEvent(21, 1, &StageProbe::cb, 0, &idleProbe));
    // Runs on another thread so that a teardown that hangs can be noticed. Called directly, it
    // would block the test for good.
    auto teardown = std::async(std::launch::async, [&] { return DomainParticipantFactoryDeleteParticipant(f, idle); });
    if (teardown.wait_for(omktest::kStallLimit) != std::future_status::ready) {
        ADD_FAILURE() << "the teardown of a participant never enabled waits for its timer";
        // _Exit does not flush stdio, so the failure message would be lost without this. A plain
        // return is no way out either: the destructor of a std::async future waits for its task.
        std::fflush(stdout);
        std::_Exit(1);  // the teardown holds this test's objects: it cannot be left behind
    }
    EXPECT_EQ(DDS_RETCODE_OK, teardown.get());
    // The event was queued but did not fire, so the teardown neither started the timer nor ran its
    // events.
    EXPECT_FALSE(idleProbe.ran.load());
}

TEST_F(FactoryFixture, TeardownOfAParticipantLeftEnablingUsesTheStages)
{
    DomainParticipantImpl* dp = DomainParticipantFactoryCreateParticipantNotEnabled(
        f, 4, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, dp);
    // An enable that failed after starting the timer leaves this state behind.
    ASSERT_EQ(0, dp->m_timer->startTimer(0xFFFFFFFFu));
    // Sets the state by hand, after the timer was started for real. The teardown has to take the
    // timed path for this state too, not just for ENABLED.
    dp->m_base.m_enabled = ENABIEING;
    StageProbe probe;
    ASSERT_NE(nullptr, dp->m_timer->createEvent(21, 1, &StageProbe::cb, 0, &probe));
    auto t0 = Clock::now();
    ASSERT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryDeleteParticipant(f, dp));
    EXPECT_TRUE(probe.ran.load());
    EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(31 + 41 + 51 - 3));
}

// Carries the arguments of a deletion into a timer callback and its result back. The value -100
// means that the callback has not run yet.
struct SelfDelete {
    DomainParticipantFactoryImpl* f;
    DomainParticipantImpl* dp;
    std::atomic<int> result{-100};
    static int cb(QNTIMER_TRIG_TYPE t, QNTimerUserEvent* e)
    {
        if (t == NORMAL && e->param != nullptr) {
            auto* s = static_cast<SelfDelete*>(e->param);
            // This runs on the timer thread of the very participant being deleted. A teardown that
            // waits for its timer would here wait for itself.
            s->result = DomainParticipantFactoryDeleteParticipant(s->f, s->dp);
        }
        return 0;
    }
};

TEST_F(FactoryFixture, DeletingOnItsOwnTimerThreadIsRefused)
{
    DomainParticipantImpl* dp = create(5);
    ASSERT_NE(nullptr, dp);
    SelfDelete s;
    s.f = f;
    s.dp = dp;
    // f and dp are set before the event is queued, because the callback may run on the timer
    // thread at once.
    ASSERT_NE(nullptr, dp->m_timer->createEvent(1, 1, &SelfDelete::cb, 0, &s));
    ASSERT_TRUE(omktest::waitUntil([&] { return s.result.load() != -100; }));
    EXPECT_EQ(DDS_RETCODE_PRECONDITION_NOT_MET, s.result.load());
    // The refusal must leave the participant registered and usable; TearDown then deletes it from
    // the test's own thread.
    EXPECT_EQ(dp, DomainParticipantFactoryLookupParticipant(f, 5));
}

TEST_F(FactoryFixture, TeardownWithLiveParticipantKeepsFactory)
{
    DomainParticipantImpl* dp = create(6);
    ASSERT_NE(nullptr, dp);
    // A refused finalisation must change nothing: the checks below find the same factory and the
    // same participant.
    EXPECT_EQ(DDS_RETCODE_PRECONDITION_NOT_MET, DomainParticipantFactoryFinalizeInstance());
    EXPECT_EQ(f, DomainParticipantFactoryPeekInstance());
    EXPECT_EQ(f, DomainParticipantFactoryGetInstance());
    EXPECT_EQ(dp, DomainParticipantFactoryLookupParticipant(f, 6));
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryDeleteParticipant(f, dp));
}

TEST_F(FactoryFixture, BulkDeletionTakes256AtATime)
{
    DpQos q;
    // Participants that are not enabled skip the timed stages. Enabled ones take at least 120 ms
    // each, so 300 torn down one after another would need 36 seconds.
    q.q.entity_factory.autoenable_created_entities = false;
    DDS_DomainParticipantFactoryQos fq;
    DDS_DefaultDomainParticipantFactoryQosInitial(&fq);
    fq.entity_factory.autoenable_created_entities = false;
    // SetQos replaces the log settings as well, so the console mask and the folder from SetUp have
    // to be given again.
    fq.dds_log.console_mask = 0;
    setCharSeq(&fq.dds_log.file_dir, dir);
    ASSERT_EQ(DDS_RETCODE_OK, DomainParticipantFactorySetQos(f, &fq));
    DDS_DomainParticipantFactoryQosDestroy(&fq);
    for (int i = 0; i < 300; i++) {
        // domains of this test alone: its 100 transport sets per domain take no other test's ports
        ASSERT_NE(nullptr, create((QN_UINT32)(190 + i % 3), &q.q));
    }
    // Set again after the QoS change, so that the check below does not depend on whether that
    // change kept the listener.
    QNLogSetListener(&g_capture);
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryDeleteContainedEntities(f));
    EXPECT_TRUE(LogCapture::saw("too many participants max buffer(256)"));
    // The map holds one collection per domain, so the sizes are added up: 300 - 256 = 44 remain,
    // although the first call returned OK. Callers with more than 256 participants must call
    // again.
    size_t left = 0;
    for (auto it = f->m_participantMap->begin(); it != f->m_participantMap->end(); ++it) left += it->second->size();
    EXPECT_EQ(44u, left);
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryDeleteContainedEntities(f));
    // The map itself must be empty, so a domain's entry goes with its last participant.
    EXPECT_TRUE(f->m_participantMap->empty());
}

TEST_F(FactoryFixture, DebugPathsFollowTheLogFolder)
{
    ASSERT_NE(nullptr, f->m_debugerFilePath);
    EXPECT_EQ(dir + "/qndds_debug_file.qndebug", f->m_debugerFilePath);
    EXPECT_EQ(dir + "/qndds_debug_response_file.qndebug", f->m_debugerResponsePath);
    // The default QoS replaces the folder set in SetUp. Both paths then become null, while the
    // interactive event stays.
    ASSERT_EQ(DDS_RETCODE_OK, DomainParticipantFactorySetQos(f, &DDS_DOMAINPARTICIPANT_FACTORY_QOS_DEFAULT));
    EXPECT_EQ(nullptr, f->m_debugerFilePath);
    EXPECT_EQ(nullptr, f->m_debugerResponsePath);
    EXPECT_NE(nullptr, f->m_interactiveEvent);

    DDS_DomainParticipantQos got;
    DDS_DefaultDomainParticipantQosInitial(&got);
    DpQos q;
    // The default is true, so false shows that the stored QoS is the one returned. Storing the
    // default constant brings true back.
    q.q.rtps_message_little_endian = false;
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactorySetDefaultParticipantQos(f, &q.q));
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryGetDefaultParticipantQos(f, &got));
    EXPECT_FALSE(got.rtps_message_little_endian);
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactorySetDefaultParticipantQos(f, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT));
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryGetDefaultParticipantQos(f, &got));
    EXPECT_TRUE(got.rtps_message_little_endian);
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, DomainParticipantFactorySetDefaultParticipantQos(f, nullptr));
    DDS_DomainParticipantQosDestroy(&got);
}

TEST_F(FactoryFixture, DistributedLogParticipantIsBuiltThroughTheGetter)
{
    // The distributed log is started by a setting once the factory is built.
    DDS_DomainParticipantFactoryQos fq;
    DDS_DefaultDomainParticipantFactoryQosInitial(&fq);
    fq.dds_log.console_mask = 0;
    fq.dds_log.enable_distributed_log = true;
    fq.dds_log.distributed_log_writer_domain_id = 7;
    setCharSeq(&fq.dds_log.file_dir, dir);
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactorySetQos(f, &fq));
    // No explicit creation happens here: the setting alone makes SetQos build this participant, in
    // the domain named by the QoS.
    ASSERT_NE(nullptr, g_distLogDP);
    EXPECT_EQ(7u, g_distLogDP->m_domainId);
    // Bulk deletion leaves it; finalisation takes it down.
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryDeleteContainedEntities(f));
    EXPECT_EQ(g_distLogDP, DomainParticipantFactoryLookupParticipant(f, 7));
    // An ordinary live participant makes this call fail; the log's own participant does not, and
    // its global pointer is cleared. From here on f points to a finalised factory and must not be
    // used.
    ASSERT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryFinalizeInstance());
    EXPECT_EQ(nullptr, g_distLogDP);

    // Built with it from the start: the participant reaches the getter during the build.
    EXPECT_NE(nullptr, DomainParticipantFactoryGetInstanceWQos(&fq));
    EXPECT_NE(nullptr, g_distLogDP);
    DDS_DomainParticipantFactoryQosDestroy(&fq);
}

TEST_F(FactoryFixture, TypeRegistry)
{
    DomainParticipantImpl* dp = create(8);
    ASSERT_NE(nullptr, dp);
    ASSERT_EQ(DDS_RETCODE_OK, omktest::RegisterTestTypes(dp));
    EXPECT_EQ(DDS_RETCODE_OK, omktest::RegisterTestTypes(dp)); // twice with the same plug-ins
    // The second registration added nothing: 2 test types and 5 discovery types make 7, where
    // counting twice would give 9.
    EXPECT_EQ(2u + 5u, dp->m_typeInfo->size()); // with the five discovery types
    EXPECT_EQ(DDS_RETCODE_PRECONDITION_NOT_MET,
              DomainParticipantRegisterType(dp, "DDS_Bytes", omktest::KeyedStringTypePlugin()));
    // The refused registration under the same name must not have replaced the first plug-in.
    EXPECT_EQ(omktest::BytesTypePlugin(), dp->m_typeInfo->find("DDS_Bytes")->second->m_typePlugin);
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, DomainParticipantRegisterType(dp, nullptr, omktest::BytesTypePlugin()));
    // Type names are matched with their case, so the lower-case spelling is unknown.
    EXPECT_EQ(nullptr, DomainParticipantGetTypeSupport(dp, "dds_bytes"));
    EXPECT_TRUE(LogCapture::saw("can not find typename(dds_bytes)."));

    // Stands in for a topic: its handle is put straight into the type's set of users, so no real
    // topic is needed. While the set holds it the type cannot be unregistered.
    DDS_InstanceHandle_t topic = {};
    topic.valid = true;
    topic.value[15] = 1;
    dp->m_typeInfo->find("DDS_Bytes")->second->m_relatedTopicIds->insert(topic);
    EXPECT_EQ(DDS_RETCODE_PRECONDITION_NOT_MET, DomainParticipantUnRegisterType(dp, "DDS_Bytes"));
    EXPECT_TRUE(LogCapture::saw("1 topics still use this type(DDS_Bytes)."));
    dp->m_typeInfo->find("DDS_Bytes")->second->m_relatedTopicIds->erase(topic);
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantUnRegisterType(dp, "DDS_Bytes"));
    // The name is gone by now, so this is a failed precondition, whereas a null name is a bad
    // parameter.
    EXPECT_EQ(DDS_RETCODE_PRECONDITION_NOT_MET, DomainParticipantUnRegisterType(dp, "DDS_Bytes"));
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, DomainParticipantUnRegisterType(dp, nullptr));

    // The plug-in really drives its type: a keyed string round trip through the table.
    QNDDSTypePlugin* p = omktest::KeyedStringTypePlugin();
    // The functions are called through the table, each with the plug-in's own m_typeSupport: a key
    // query, then creation and destruction of one sample.
    EXPECT_TRUE(p->m_hasKeyFunc(p->m_typeSupport));
    void* sample = p->m_createSampleFunc(nullptr, true, p->m_typeSupport);
    ASSERT_NE(nullptr, sample);
    p->m_destroySampleFunc(nullptr, sample, p->m_typeSupport);
    // The remaining registration goes with the participant.
}

TEST_F(FactoryFixture, DisabledInterfaces)
{
    char lo[] = "lo", loopback[] = "loopback", eth[] = "eth9", other[] = "eth10";
    // Both loopback names are disabled without any setting. eth9 is not, which gives the property
    // below something to change.
    EXPECT_TRUE(DomainParticipantFactoryConfigIsDisabledInterface(lo));
    EXPECT_TRUE(DomainParticipantFactoryConfigIsDisabledInterface(loopback));
    EXPECT_FALSE(DomainParticipantFactoryConfigIsDisabledInterface(eth));
    DDS_DomainParticipantFactoryQos fq;
    DDS_DefaultDomainParticipantFactoryQosInitial(&fq);
    fq.dds_log.console_mask = 0;
    setCharSeq(&fq.dds_log.file_dir, dir);
    ASSERT_TRUE(DDS_PropertyQos_AppendProperty(&fq.property, "sysctl.global.network.disabled_interface", "eth9", false));
    ASSERT_EQ(DDS_RETCODE_OK, DomainParticipantFactorySetQos(f, &fq));
    DDS_DomainParticipantFactoryQosDestroy(&fq);
    EXPECT_TRUE(DomainParticipantFactoryConfigIsDisabledInterface(eth));
    // The property disables the interface it names; another one stays in use.
    EXPECT_FALSE(DomainParticipantFactoryConfigIsDisabledInterface(other));
}

// Needs no factory, as the lookup works from the name alone. In each row writer and reader share
// the first three octets and differ in the last: 0xC2 and 0xC7, or 0x42 and 0x47 for the
// statistics topic.
TEST(BuiltinEntityIds, Table)
{
    struct Case {
        const char* name;
        QN_UINT8 writer[4];
        QN_UINT8 reader[4];
    } cases[] = {
        {"BUILTIN_PARTICIPANT_TOPIC_NAME", {0, 1, 0, 0xC2}, {0, 1, 0, 0xC7}},
        {"BUILTIN_PUBLICATION_TOPIC_NAME", {0, 0, 3, 0xC2}, {0, 0, 3, 0xC7}},
        {"BUILTIN_SUBSCRIPTION_TOPIC_NAME", {0, 0, 4, 0xC2}, {0, 0, 4, 0xC7}},
        {"BUILTIN_TOPIC_TOPIC_NAME", {0, 0, 2, 0xC2}, {0, 0, 2, 0xC7}},
        {"BUILTIN_PARTICIPANT_MSG_TOPIC_NAME", {0, 2, 0, 0xC2}, {0, 2, 0, 0xC7}},
        {"QNDDSMsgStatisticsInfo", {0, 0, 6, 0x42}, {0, 0, 6, 0x47}},
    };
    for (const Case& c : cases) {
        EntityId_t id;
        // The last argument chooses the side: false gives the writer's id, true the reader's.
        ASSERT_TRUE(DomainParticipantGetBuiltinEntityId(c.name, &id, false)) << c.name;
        EXPECT_EQ(0, memcmp(&id, c.writer, 4)) << c.name;
        ASSERT_TRUE(DomainParticipantGetBuiltinEntityId(c.name, &id, true)) << c.name;
        EXPECT_EQ(0, memcmp(&id, c.reader, 4)) << c.name;
    }
    EntityId_t untouched;
    // A filler that no row of the table contains, so that a write to the output by a failed lookup
    // would show. Names are matched with their case here too.
    memset(&untouched, 0xAB, sizeof(untouched));
    EXPECT_FALSE(DomainParticipantGetBuiltinEntityId("DDS_BuiltinQualityEvaluationTopic", &untouched, true));
    EXPECT_FALSE(DomainParticipantGetBuiltinEntityId("builtin_topic_topic_name", &untouched, false));
    const QN_UINT8 ab[4] = {0xAB, 0xAB, 0xAB, 0xAB};
    EXPECT_EQ(0, memcmp(&untouched, ab, 4));
}

TEST(FactorySingleton, SixteenThreadsGetOneFactory)
{
    enterTempDir();
    // A start gate: each thread reports ready and spins until go is set, so that the first calls
    // to the getter overlap as far as possible.
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<DomainParticipantFactoryImpl*> got(16, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < 16; i++) {
        // i is captured by value because the loop goes on changing it. Each thread writes its own
        // slot of a vector sized beforehand, so no lock is needed.
        threads.emplace_back([&, i] {
            ready++;
            while (!go) std::this_thread::yield();
            got[i] = DomainParticipantFactoryGetInstance();
        });
    }
    ASSERT_TRUE(omktest::waitUntil([&] { return ready.load() == 16; }));
    go = true;
    // The joins make the writes to got visible here; the slots must not be read earlier.
    for (auto& t : threads) t.join();
    ASSERT_NE(nullptr, got[0]);
    for (auto* p : got) EXPECT_EQ(got[0], p);
    // One finalisation ends the factory although sixteen calls obtained it, so the getter does not
    // count references. The pointers in got are dead afterwards.
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryFinalizeInstance());
    // Finalisation allows a rebuild.
    DomainParticipantFactoryImpl* again = DomainParticipantFactoryGetInstance();
    EXPECT_NE(nullptr, again);
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryFinalizeInstance());
}

}  // namespace
