#include "SystemConfiguration.h"

#include <gtest/gtest.h>
#include <limits.h>

#include <filesystem>
#include <atomic>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "QNGlobalMemPool.h"
#include "QNNetRecvThread.h"
#include "QNNetwork.h"
#include "QosTestSupport.h"

namespace {

struct Prop {
    const char* name;
    const char* value;
};

// A property policy holding the given name and value pairs (null texts allowed).
struct Policy {
    DDS_PropertyQosPolicy p;
    explicit Policy(const std::vector<Prop>& props)
    {
        for (const Prop& q : props) qostest::addProperty(&p.value, q.name, q.value, false);
    }
};

// Every static the global setter writes, restored at the end of each test.
struct StaticsScope {
    static std::vector<std::atomic<QN_UINT32>*> wordPtrs()
    {
        return {&QNNetUDPRecvThread::s_maxBatchNum,        &QNNetUDPRecvThread::s_maxBatchLen,
                &QNNetTCPRecvThread::s_maxBatchNum,        &QNNetTCPRecvThread::s_maxBatchLen,
                &QNNetLocator::s_maxBatchSize,             &QNNetLocator::s_minSubcontractSize,
                &QNNetTCPListenThread::S_TIMEOUT_SEC,      &QNNetTCPListenThread::S_TIMEOUT_NANOSEC,
                &QNNetTCPListenThread::S_TCP_KEEPIDLE_TIME, &QNNetTCPListenThread::S_TCP_KEEPINTVL_TIME,
                &QNNetTCPListenThread::S_TCP_KEEPCNT_COUNT, &QNNetTCPListenThread::S_TCP_USER_TIMEOUT};
    }
    QN_UINT16 port = QNNetRecvThread::s_intSockPortBase.load();
    QNNetTimeVal select = QNNetRecvThread::getSelectTimeOut();
    std::vector<QN_UINT32> words;
    DDS_Duration_t blocking = DEFALUT_MAX_BLOCKING_TIME;
    DDS_Duration_t datap = DEFAULT_DATAP_SUPPRESSION;
    clockid_t clock = g_clockId;
    StaticsScope()
    {
        for (std::atomic<QN_UINT32>* w : wordPtrs()) words.push_back(w->load());
    }
    ~StaticsScope()
    {
        QNNetRecvThread::s_intSockPortBase.store(port);
        QNNetRecvThread::setSelectTimeOut(select);
        std::vector<std::atomic<QN_UINT32>*> p = wordPtrs();
        for (size_t i = 0; i < p.size(); i++) p[i]->store(words[i]);
        DEFALUT_MAX_BLOCKING_TIME = blocking;
        DEFAULT_DATAP_SUPPRESSION = datap;
        g_clockId = clock;
        QNGlobalMemPoolSetMemMode(1);
    }
};

DDS_Duration_t selectTimeOut()
{
    QNNetTimeVal tv = QNNetRecvThread::getSelectTimeOut();
    return DDS_Duration_t{tv.sec, (DDS_ULong)tv.nanosec};
}

struct Fresh {
    QNDDSSystemConfig c;
    Fresh() { QNDDSSystemGlobalConfigInitialize(&c); }
};

std::vector<std::string> warnings(const qostest::LogCapture& log)
{
    std::vector<std::string> out;
    for (auto& r : log.records())
        if (r.type != QNLOG_ADMIN_INFO) out.push_back(r.text);
    return out;
}

}  // namespace

TEST(SystemConfigurationEvaluator, IntegerExpressions)
{
    struct Case {
        const char* text;
        int value;
    };
    std::string longest(49, '1');  // 49 digits + space + NUL fits; the value does not
    std::string tooLong;
    for (int i = 0; i < 40; i++) tooLong += "1 + ";
    tooLong += "1";
    const Case cases[] = {
        {"1024 * 1024 * 64", 67108864}, {"2 * (3 + 4)", 14}, {"8 - 2 - 1", 5}, {"7 / 2", 3}, {"{1000}", 1000},
        {"(1)", 1}, {"-1", -1}, {"", -1}, {"1 +", -1}, {"(1 + 2", -1}, {"1 + 2)", -1}, {"1a", -1}, {"0 - 1", -1},
        {"()", -1}, {"2 (3)", -1}, {"(2) 3", -1},
        // mended: malformed texts are invalid, not silently wrong numbers
        {"10 24", -1}, {"1 + (-2)", -1}, {"7 / 0", -1}, {"* 2", -1},
        // 64-bit arithmetic: patterns of values up to 2^32-1, nothing wrapped
        {"4294967295", -1}, {"3221225472", (int)0xC0000000u}, {"2147483648", INT_MIN}, {"0 - 2147483648", INT_MIN},
        {"4294967296", -1}, {"65536 * 65536", -1}, {"0 - 2147483649", -1}, {"99999999999999999999", -1},
        {longest.c_str(), -1}, {tooLong.c_str(), -1},
    };
    for (const Case& c : cases) EXPECT_EQ(QNDDSSystemConfigCharToInt(c.text), c.value) << "'" << c.text << "'";
    EXPECT_EQ(QNDDSSystemConfigCharToInt(nullptr), -1);

    char suffix[QNDDS_SYSCONFIG_SUFFIX_SIZE];
    ASSERT_EQ(QNInfixToSuffix("1 + 2 * 3", suffix), 0);
    EXPECT_STREQ(suffix, "1 2 3 * + ");
    ASSERT_EQ(QNInfixToSuffix("(8 - 2) - 1", suffix), 0);
    EXPECT_STREQ(suffix, "8 2 - 1 - ");
    EXPECT_EQ(CountSuffix("1 2 3 * + "), 7);
    EXPECT_EQ(CountSuffix("1 + "), -1);
    EXPECT_EQ(CompareNumber('*'), 1);
    EXPECT_EQ(CompareNumber('-'), 0);
    EXPECT_EQ(CompareNumber('#'), -1);

    QNDDSSystemConfigStack<int> st;
    ASSERT_EQ(st.init(), 0);
    EXPECT_EQ(st.top(), -1);
    EXPECT_EQ(st.pop(), 0);
    for (int i = 0; i < 250; i++) ASSERT_EQ(st.push(i), 0);
    EXPECT_EQ(st.m_stackSize, 337);
    EXPECT_EQ(st.top(), 249);
    EXPECT_EQ(st.pop(), 1);
    st.destroy();
}

TEST(SystemConfigurationEvaluator, Durations)
{
    struct Case {
        const char* text;
        DDS_ReturnCode_t rc;
        DDS_Long sec;
        DDS_ULong nsec;
    };
    const Case cases[] = {
        {"1,500000000", DDS_RETCODE_OK, 1, 500000000}, {"1,2,3", DDS_RETCODE_OK, 1, 2},
        {",,4,,5", DDS_RETCODE_OK, 4, 5},              {"0,2000000000", DDS_RETCODE_OK, 0, 2000000000},
        {"1", DDS_RETCODE_ERROR, 9, 9},                {"0 - 1,5", DDS_RETCODE_ERROR, 9, 9},
        {"1,x", DDS_RETCODE_ERROR, 9, 9},              {"", DDS_RETCODE_ERROR, 9, 9},
    };
    for (const Case& c : cases) {
        DDS_Duration_t d = {9, 9};
        EXPECT_EQ(QNDDSSystemConfigCharToDuration(c.text, &d), c.rc) << c.text;
        EXPECT_EQ(d.sec, c.sec) << c.text;
        EXPECT_EQ(d.nanosec, c.nsec) << c.text;
    }
}

TEST(SystemConfigurationEvaluator, ClockSettings)
{
    qostest::LogCapture log;
    struct Case {
        const char* text;
        clockid_t rc;
        clockid_t kind;
        const char* warning;
    };
    const Case cases[] = {
        {"clockId:CLOCK_MONOTONIC", 0, 1, nullptr},
        {"clockId:1", 0, 1, nullptr},
        {"clockId:CLOCK_BOOTTIME", 0, 7, nullptr},
        {"clockId:2 * 3", 0, 6, nullptr},
        {"clockId:8", -1, 5, "8 was out of range[0,7].\n"},
        {"clockId:CLOCK_FOO", -1, 5, "CLOCK_FOO was not declared.\n"},
        {"clockId", 1, 5, nullptr},
        {"::clockId:", 1, 5, nullptr},
        {"foo:1", -1, 5, "foo was not declared.\n"},
        {"dev:/nonexistent/ptp9", -2, 5, "open /nonexistent/ptp9 failed(2 No such file or directory).\n"},
    };
    for (const Case& c : cases) {
        Fresh f;
        f.c.m_getTimeKind = 5;
        log.clear();
        EXPECT_EQ(QNDDSSystemConfigCharToClockid(c.text, &f.c), c.rc) << c.text;
        EXPECT_EQ(f.c.m_getTimeKind, c.kind) << c.text;
        std::vector<std::string> want;
        if (c.warning) want.push_back(c.warning);
        EXPECT_EQ(log.texts(), want) << c.text;
    }
    Fresh f;
    EXPECT_EQ(QNDDSSystemConfigCharToClockid(nullptr, &f.c), -1);
}

TEST(SystemConfiguration, GlobalSetterEdgeCases)
{
    StaticsScope scope;
    qostest::LogCapture log;
    const std::string info = "need 512B for reserve packet length , The actual  package length set for sample of "
                             "the four bytes alignment is  ";
    struct Case {
        std::vector<Prop> props;
        std::function<bool(const QNDDSSystemConfig&)> check;
        std::vector<std::string> messages;
    };
    const std::string udp = "sysctl.global.net.qnnet_ipv4_udp_max_packet_length";
    const std::vector<Case> cases = {
        {{{udp.c_str(), "1001"}}, [](const QNDDSSystemConfig& c) { return c.m_udpMaxPacketLength == 1004; },
         {info + "492B"}},
        {{{udp.c_str(), "65408"}}, [](const QNDDSSystemConfig& c) { return c.m_udpMaxPacketLength == 65408; },
         {info + "64896B"}},
        {{{udp.c_str(), "65409"}}, [](const QNDDSSystemConfig& c) { return c.m_udpMaxPacketLength == 65408; },
         {"set " + udp + "(65409) failed,the value set must be less than 65408 "}},
        {{{udp.c_str(), "0 - 1"}}, [](const QNDDSSystemConfig& c) { return c.m_udpMaxPacketLength == 65408; },
         {"set " + udp + "(0 - 1) failed."}},
        {{{"sysctl.global.net.qnnet_ipv4_tcp_max_packet_length", "4 * 1000 + 1"}},
         [](const QNDDSSystemConfig& c) { return c.m_tcpMaxPacketLength == 4004; },
         {info + "3492B"}},
        {{{"sysctl.global.net.qnnet_shmem_max_packet_length", "4294967294"}},
         [](const QNDDSSystemConfig& c) { return c.m_shmemMaxPacketLength == 0x100000; },
         {"set sysctl.global.net.qnnet_shmem_max_packet_length(4294967294) failed."}},
        {{{"sysctl.global.net.enable_lo", "TRUE"}}, [](const QNDDSSystemConfig& c) { return c.m_enable_lo; },
         {"set sysctl.global.net.enable_lo(TRUE) failed with error value format."}},
        {{{"sysctl.global.net.enable_lo", "false"}}, [](const QNDDSSystemConfig& c) { return !c.m_enable_lo; }, {}},
        {{{"sysctl.global.fpga.retry_limit", "16"}},
         [](const QNDDSSystemConfig& c) { return c.m_fpgaRetryCount == 16 && c.m_fpgaWaitingTime == 1000; },
         {"set sysctl.global.fpga.retry_limit( of 16) failed."}},
        {{{"sysctl.global.fpga.retry_limit", "x,,20"}},
         [](const QNDDSSystemConfig& c) { return c.m_fpgaRetryCount == 8 && c.m_fpgaWaitingTime == 20; },
         {"set sysctl.global.fpga.retry_limit(x of x,,20) failed."}},
        {{{"sysctl.global.mempool.mem_mode", "0"}},
         [](const QNDDSSystemConfig& c) { return c.m_mempool_memmode == 0 && g_gMemPool->m_memMode.load() == 0; },
         {}},
        {{{"sysctl.global.mempool.mem_mode", "a"}},
         [](const QNDDSSystemConfig& c) { return c.m_mempool_memmode == 1 && g_gMemPool->m_memMode.load() == 1; },
         {"set sysctl.global.mempool.mem_mode(a) failed."}},
        {{{"sysctl.global.time.clock_id", "clockId:CLOCK_REALTIME"}},
         [](const QNDDSSystemConfig& c) { return c.m_getTimeKind == 0 && g_clockId == 0; },
         {}},
        {{{"sysctl.global.time.clock_id", "clockId:9"}},
         [](const QNDDSSystemConfig& c) { return c.m_getTimeKind == 1 && g_clockId == CLOCK_MONOTONIC; },
         {"9 was out of range[0,7].\n", "set sysctl.global.time.clock_id(clockId:9) failed."}},
        {{{"sysctl.global.net.int_sockport_base", "65536"}},
         [](const QNDDSSystemConfig& c) {
             return c.m_intSockPortBase == 7399 && QNNetRecvThread::s_intSockPortBase.load() == 7399;
         },
         {"set sysctl.global.net.int_sockport_base(65536) failed."}},
        {{{"sysctl.global.net.select_timeout", "1"}},
         [](const QNDDSSystemConfig& c) { return c.m_selectTimeOut.sec == 1 && c.m_selectTimeOut.nanosec == 0; },
         {"set sysctl.global.net.select_timeout(1) failed with error value format."}},
        {{{"sysctl.global.net.default_datap_suppression", "x"}},
         [](const QNDDSSystemConfig& c) { return c.m_defaultDatapSuppression.nanosec == 10000000; },
         {"set sysctl.global.net.default_datap_suppression(x) failed."}},
        {{{"sysctl.global.foo", "1"}, {"foo.bar", "2"}, {nullptr, "3"}, {"sysctl.global.net.enable_lo", nullptr}},
         [](const QNDDSSystemConfig& c) { return c.m_enable_lo; },
         {"QNDDSSystemGlobalConfig ignore unknown property (sysctl.global.foo):(1)",
          "QNDDSSystemGlobalConfig ignore unknown property (foo.bar):(2)",
          "QNDDSSystemGlobalConfig ignore unknown property ((null)):(3)",
          "QNDDSSystemGlobalConfig ignore unknown property (sysctl.global.net.enable_lo):((null))"}},
        {{{"sysctl.global.identification_path", "/nonexistent/id"}},
         [](const QNDDSSystemConfig& c) { return c.m_identification == 0; },
         {"set sysctl.global.identification_path(/nonexistent/id) failed(2 No such file or directory)."}},
        {{{"sysctl.global.use_cpu_id", "true"}, {"sysctl.global.net.delay_count", "3"}},
         [](const QNDDSSystemConfig& c) { return c.m_useCPUID == 1 && c.m_udpDelayCount == 3; },
         {}},
        // a key given twice takes effect twice; the later value wins
        {{{"sysctl.global.net.idlewaittime", "5"}, {"sysctl.global.net.idlewaittime", "6"}},
         [](const QNDDSSystemConfig& c) { return c.m_idleWaitTime == 6; },
         {}},
    };
    int idx = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(idx++);
        Fresh f;
        Policy p(c.props);
        log.clear();
        QNDDSSystemConfigSetGlobalConfig(&f.c, p.p);
        EXPECT_TRUE(c.check(f.c));
        EXPECT_EQ(warnings(log), c.messages);
        g_clockId = CLOCK_MONOTONIC;
        QNGlobalMemPoolSetMemMode(1);
    }

    // the disabled interfaces only grow
    Fresh f;
    Policy twice({{"sysctl.global.network.disabled_interface", "eth7"},
                  {"sysctl.global.network.disabled_interface", "eth8"}});
    QNDDSSystemConfigSetGlobalConfig(&f.c, twice.p);
    QNDDSSystemConfigSetGlobalConfig(&f.c, twice.p);
    ASSERT_EQ(DDS_StringSeq_get_length(&f.c.m_disabledInterfaces), 4u);
    EXPECT_STREQ(*DDS_StringSeq_get_reference(&f.c.m_disabledInterfaces, 3), "eth8");

    // the identification number is the start of the file's first line
    std::string dir = omktest::makeTempDir("sysid");
    std::string path = dir + "/id";
    std::ofstream(path) << "12345 is me\n77\n";
    Policy id({Prop{"sysctl.global.identification_path", path.c_str()}});
    QNDDSSystemConfigSetGlobalConfig(&f.c, id.p);
    EXPECT_EQ(f.c.m_identification, 12345u);
    std::filesystem::remove_all(dir);
}

TEST(SystemConfiguration, EachStaticFollowsItsKeyOnly)
{
    StaticsScope scope;
    qostest::LogCapture log;
    struct Case {
        const char* key;
        const char* value;
        std::vector<int> words; /* indexes into StaticsScope::wordPtrs that change */
        std::vector<QN_UINT32> want;
    };
    const Case cases[] = {
        {"sysctl.global.net.udp_max_batch_num", "11", {0}, {11}},
        {"sysctl.global.net.udp_max_batch_len", "12", {1}, {12}},
        {"sysctl.global.net.tcp_max_batch_num", "13", {2}, {13}},
        {"sysctl.global.net.tcp_max_batch_len", "14", {3}, {14}},
        {"sysctl.global.net.tcp_send_batch_len", "15", {4}, {15}},
        {"sysctl.global.net.tcp_min_subcontract_len", "16", {5}, {16}},
        {"sysctl.global.net.tcp_listen_timeout", "17,18", {6, 7}, {17, 18}},
        {"sysctl.global.net.tcp_keepidle_time", "19", {8}, {19}},
        {"sysctl.global.net.tcp_keepintvl_time", "20", {9}, {20}},
        {"sysctl.global.net.tcp_keepcnt_count", "21", {10}, {21}},
        {"sysctl.global.net.tcp_user_timeout", "22", {11}, {22}},
        {"sysctl.global.net.int_sockport_base", "7400", {}, {}},
        {"sysctl.global.net.select_timeout", "0,5", {}, {}},
        {"sysctl.global.net.defalut_max_blocking_time", "3,4", {}, {}},
        {"sysctl.global.net.default_datap_suppression", "5,6", {}, {}},
    };
    std::vector<std::atomic<QN_UINT32>*> ptrs = StaticsScope::wordPtrs();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        StaticsScope inner;
        Fresh f;
        Policy p({Prop{c.key, c.value}});
        QNDDSSystemConfigSetGlobalConfig(&f.c, p.p);
        for (size_t i = 0; i < ptrs.size(); i++) {
            QN_UINT32 want = inner.words[i];
            for (size_t k = 0; k < c.words.size(); k++)
                if ((size_t)c.words[k] == i) want = c.want[k];
            EXPECT_EQ(ptrs[i]->load(), want) << i;
        }
        bool port = !strcmp(c.key, "sysctl.global.net.int_sockport_base");
        EXPECT_EQ(QNNetRecvThread::s_intSockPortBase.load(), port ? 7400 : 7399);
        EXPECT_EQ(f.c.m_intSockPortBase, port ? 7400 : 7399);
        bool sel = !strcmp(c.key, "sysctl.global.net.select_timeout");
        EXPECT_EQ(selectTimeOut(), (sel ? DDS_Duration_t{0, 5} : DDS_Duration_t{0, 10000000}));
        bool blk = !strcmp(c.key, "sysctl.global.net.defalut_max_blocking_time");
        EXPECT_EQ(DEFALUT_MAX_BLOCKING_TIME, (blk ? DDS_Duration_t{3, 4} : DDS_Duration_t{0, 100000000}));
        bool dp = !strcmp(c.key, "sysctl.global.net.default_datap_suppression");
        EXPECT_EQ(DEFAULT_DATAP_SUPPRESSION, (dp ? DDS_Duration_t{5, 6} : DDS_Duration_t{0, 10000000}));
    }
    // the record's select time-out default is not the receive threads' one
    Fresh f;
    EXPECT_EQ(f.c.m_selectTimeOut, (DDS_Duration_t{1, 0}));
    EXPECT_EQ(selectTimeOut(), (DDS_Duration_t{0, 10000000}));
}

TEST(SystemConfiguration, ParticipantWriterAndReaderSetters)
{
    qostest::LogCapture log;
    struct DpCase {
        const char* key;
        const char* value;
        int domain;
        int count;
        std::vector<std::string> messages;
    };
    const DpCase dp[] = {
        {"sysctl.dp.domain_id", "232", 232, 1, {}},
        {"sysctl.dp.domain_id", "233", -1, 1, {"set sysctl.dp.domain_id(233) failed."}},
        {"sysctl.dp.recv_buffer_count", "0", -1, 1, {"set sysctl.dp.recv_buffer_count(0) failed."}},
        {"sysctl.dp.recv_buffer_count", "2", -1, 2, {}},
        {"qndds.pub_topic", "x", -1, 1, {}},
        {"sysctl.global.net.enable_lo", "true", -1, 1,
         {"QNDDSSystemDomainParticipantConfig ignore unknown property (sysctl.global.net.enable_lo):(true)"}},
    };
    for (const DpCase& c : dp) {
        SCOPED_TRACE(c.key);
        QNDDSSystemDomainParticipantConfig cfg;
        QNDDSSystemDomainParticipantConfigInitialize(&cfg);
        Policy p({Prop{c.key, c.value}});
        log.clear();
        QNDDSSystemConfigSetDomainParticipantConfig(&cfg, p.p);
        EXPECT_EQ(cfg.m_domain_id, c.domain);
        EXPECT_EQ(cfg.m_recvBufferCount, c.count);
        EXPECT_EQ(warnings(log), c.messages);
    }

    struct DrCase {
        const char* key;
        const char* value;
        QN_UINT32 count;
        QN_UINT32 nack;
        std::vector<std::string> messages;
    };
    const DrCase dr[] = {
        {"sysctl.dr.recv_buffer_count", "0", 0, 64, {}},
        {"sysctl.dr.recv_buffer_count", "3", 1, 64, {"set sysctl.dr.recv_buffer_count(3) failed."}},
        {"sysctl.dr.recv_buffer_count", "x", 1, 64, {"set sysctl.dr.recv_buffer_count(x) failed."}},
        {"sysctl.dr.max_nack_sample_num", "x", 1, 0xFFFFFFFFu, {}},
        {"sysctl.dr.max_nack_sample_num", "16", 1, 16, {}},
    };
    for (const DrCase& c : dr) {
        SCOPED_TRACE(c.key);
        QNDDSSystemDataReaderConfig cfg;
        QNDDSSystemDataReaderConfigInitialize(&cfg);
        Policy p({Prop{c.key, c.value}});
        log.clear();
        QNDDSSystemConfigSetDataReaderConfig(&cfg, p.p);
        EXPECT_EQ(cfg.m_recvBufferCount, c.count);
        EXPECT_EQ(cfg.m_maxNackNum, c.nack);
        EXPECT_EQ(warnings(log), c.messages);
    }

    QNDDSSystemDataWriterConfig user;
    QNDDSSystemDataWriterConfig builtin;
    QNDDSSystemDataWriterConfigInitialize(&user, false);
    QNDDSSystemDataWriterConfigInitialize(&builtin, true);
    EXPECT_EQ(user.m_sampleSpaceBlockingLimit, 629145600u);
    EXPECT_EQ(builtin.m_sampleSpaceBlockingLimit, 0x7FFFFFFFu);
    Policy w({{"sysctl.dw.align_payload", "64"}, {"sysctl.dw.merge_zerocopy", "true"},
              {"sysctl.dw.max_spare_samples", "2 * 8"}, {"sysctl.dr.align_payload", "1"}});
    log.clear();
    QNDDSSystemConfigSetDataWriterConfig(&user, w.p);
    EXPECT_EQ(user.m_alignPayloadSize, 64u);
    EXPECT_TRUE(user.m_mergeZeroCopy);
    EXPECT_EQ(user.m_maxSpareSamples, 16u);
    EXPECT_EQ(warnings(log), std::vector<std::string>{
                                 "QNDDSSystemDataWriterConfig ignore unknown property (sysctl.dr.align_payload):(1)"});
}

TEST(SystemConfiguration, AlignPayloadMatchChecks)
{
    qostest::LogCapture log;
    QNDDSSystemDataReaderConfig dr;
    QNDDSSystemDataReaderConfigInitialize(&dr);
    QNDDSSystemDataWriterConfig dw;
    QNDDSSystemDataWriterConfigInitialize(&dw, false);
    DDS_PropertyList none;
    DDS_PropertyListInitial(&none);
    EXPECT_TRUE(QNDDSSystemDataReaderConfigRxO(&dr, &none));
    EXPECT_TRUE(QNDDSSystemDataWriterConfigRxO(&dw, &none));
    EXPECT_TRUE(log.texts().empty());

    DDS_PropertyList remoteWriter;
    DDS_PropertyListInitial(&remoteWriter);
    DDS_PropertyListInsert(&remoteWriter, "sysctl.dw.align_payload", "64", nullptr);
    EXPECT_FALSE(QNDDSSystemDataReaderConfigRxO(&dr, &remoteWriter));
    EXPECT_EQ(log.texts(),
              std::vector<std::string>{"Match failed: sysctl.dw.align_payload incompatible writer(64) reader(0)"});
    dr.m_alignPayloadSize = 64;
    EXPECT_TRUE(QNDDSSystemDataReaderConfigRxO(&dr, &remoteWriter));

    DDS_PropertyList remoteReader;
    DDS_PropertyListInitial(&remoteReader);
    DDS_PropertyListInsert(&remoteReader, "sysctl.dr.align_payload", "32", nullptr);
    log.clear();
    EXPECT_FALSE(QNDDSSystemDataWriterConfigRxO(&dw, &remoteReader));
    EXPECT_EQ(log.texts(),
              std::vector<std::string>{"Match failed: sysctl.dr.align_payload incompatible writer(0) reader(32)"});
    dw.m_alignPayloadSize = 32;
    EXPECT_TRUE(QNDDSSystemDataWriterConfigRxO(&dw, &remoteReader));
    DDS_PropertyListClear(&remoteWriter);
    DDS_PropertyListClear(&remoteReader);
}

TEST(SystemConfiguration, DebugRecordsListTheValuesInEffect)
{
    qostest::LogCapture log;
    QNLogSetMask(QNLOG_ADMIN_INFO, 0, 0);
    QNLogDebugMaskEnableRange(2450, 2470);
    QNLogDebugMaskEnableTopicName("SYSTEML_CONFIG");
    QNLogDebugMaskEnableEntityId(&DDS_HANDLE_NIL_NATIVE);
    QNDDSSystemDataReaderConfig dr;
    QNDDSSystemDataReaderConfigInitialize(&dr);
    Policy none({});
    QNDDSSystemConfigSetDataReaderConfig(&dr, none.p);
    QNDDSSystemDataWriterConfig dw;
    QNDDSSystemDataWriterConfigInitialize(&dw, false);
    QNDDSSystemConfigSetDataWriterConfig(&dw, none.p);
    Fresh f;
    QNDDSSystemConfigSetGlobalConfig(&f.c, none.p);
    QNLogSetMask(0, 0, 0);
    QNLogDebugMaskDisableRange(2450, 2470);
    std::vector<std::string> texts = log.texts();
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[0], "QNDDSSystemConfig set DataReader Config value finish\n"
                        "sysctl.dr.defalut_hb_suppression : {0,100000000}\n"
                        "sysctl.dr.max_nack_sample_num : 64 \n"
                        "sysctl.dr.max_nackfrag_num : 2\n");
    EXPECT_EQ(texts[1], "QNDDSSystemConfig set DataWriter Config value finish\n"
                        "sysctl.dw.no_serializing_length_limit : 9000\n"
                        "sysctl.dw.sample_space_waiting_limit : 314572800\n"
                        "sysctl.dw.sample_space_blocking_limit : 629145600\n"
                        "sysctl.dw.loan_sample_space_waiting_limit : 419430400\n"
                        "sysctl.dw.loan_sample_space_blocking_limit : 1073741824\n"
                        "sysctl.dw.max_spare_samples : 128\n"
                        "sysctl.dw.statistic.fragment_length : 4194304\n"
                        "sysctl.dw.merge_zerocopy : 0\n");
    EXPECT_EQ(texts[2].rfind("QNDDSSystemConfig set Global Config value finish\n"
                             "sysctl.global.net.int_sockport_base : 7399\n"
                             "sysctl.global.net.qnnet_ipv4_udp_max_packet_length : 65408\n",
                             0),
              0u)
        << texts[2];
    EXPECT_NE(texts[2].find("sysctl.global.net.select_timeout : {0,10000000}\n"), std::string::npos);
    EXPECT_NE(texts[3].find("sysctl.global.net.tcp_listen_timeout : {2,0}\n"), std::string::npos);
    EXPECT_EQ(texts[4], "QNDDSSystemConfig set Global Config value finish\nsysctl.global.time.clock_id : 1\n");
}
