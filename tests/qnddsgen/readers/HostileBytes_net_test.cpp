// The byte strings of cases.txt (a sample of probe.idl cut at every member
// boundary and inside members, lengths above their bounds and above the
// bytes left, a string without its terminator, zero length words, unions on
// discriminators without a case or a literal, presence words) against the
// generated readers of every language: each takes the decision the table
// gives, byte for byte the same dump or dropped. A raw writer of the
// bindings' opaque plugin sends every string, each followed by a marker
// sample, to subscribers of the generated C, C++, Java and C# readers in
// processes of their own; the XRCE-C reader, which has no DDS entities, and
// every decoder alone read the same strings from the file.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DiscoveryDomains.h"
#include "DomainParticipantFactory.h"
#include "JavaPeers.h"
#include "OpaqueTake.h"
#include "Publisher.h"
#include "RawEndpoints.h"
#include "Subscriber.h"
#include "TestSupport.h"
#include "TestTimeouts.h"

namespace {

using Bytes = std::vector<QN_INT8>;
using javatest::Peer;

constexpr QN_INT32 kMarker = 1000000;

struct Case {
    std::string name;
    Bytes bytes;
    std::string want, wantXrce;  // wantXrce: when the XRCE-C reader differs
};

std::vector<Case> loadCases()
{
    std::ifstream in(PROBE_CASES);
    std::vector<Case> cases;
    std::string line;
    while (std::getline(in, line)) {
        auto value = [&](const char* key) {
            const std::string k = std::string(key) + " ";
            return line.compare(0, k.size(), k) == 0 ? line.substr(k.size()) : std::string("\x01");
        };
        if (line.compare(0, 5, "case ") == 0) {
            cases.push_back(Case{line.substr(5), {}, {}, {}});
        } else if (cases.empty()) {
            continue;
        } else if (line == "bytes" || line.compare(0, 6, "bytes ") == 0) {
            std::istringstream hex(line.substr(5));
            std::string group;
            while (hex >> group)
                for (size_t i = 0; i + 1 < group.size(); i += 2)
                    cases.back().bytes.push_back(static_cast<QN_INT8>(std::stoul(group.substr(i, 2), nullptr, 16)));
        } else if (value("want") != "\x01") {
            cases.back().want = value("want");
        } else if (value("want-xrce") != "\x01") {
            cases.back().wantXrce = value("want-xrce");
        }
    }
    return cases;
}

enum class Lang { C, Cpp, Java, CSharp, Xrce };

const char* nameOf(Lang l)
{
    switch (l) {
    case Lang::C: return "C";
    case Lang::Cpp: return "C++";
    case Lang::Java: return "Java";
    case Lang::CSharp: return "C#";
    case Lang::Xrce: return "XRCE-C";
    }
    return "?";
}

std::string wanted(const Case& c, Lang l)
{
    if (l == Lang::Xrce && !c.wantXrce.empty())
        return c.wantXrce;
    return c.want;
}

// What a reader printed, per case: "dropped", the dumps of what it
// delivered, or nothing when the case's marker never came.
std::vector<std::string> decisions(const std::string& text, size_t count)
{
    std::vector<std::string> out(count);
    std::vector<bool> seen(count, false);
    std::string pending;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, 2, "S ") == 0) {
            pending += (pending.empty() ? "" : " | ") + line.substr(2);
        } else if (line.compare(0, 2, "M ") == 0) {
            const size_t i = std::stoul(line.substr(2));
            if (i < count) {
                out[i] = pending.empty() ? "dropped" : pending;
                seen[i] = true;
            }
            pending.clear();
        }
    }
    for (size_t i = 0; i < count; ++i)
        if (!seen[i])
            out[i] = "(no marker)";
    return out;
}

void expectDecisions(const std::vector<Case>& cases, Lang l, const std::string& text)
{
    SCOPED_TRACE(nameOf(l));
    const std::vector<std::string> got = decisions(text, cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(wanted(cases[i], l), got[i]) << nameOf(l) << " reader, case \"" << cases[i].name << "\"";
}

// The program of one language's reader, with its role's arguments.
std::vector<std::string> reader(Lang l, const std::vector<std::string>& args)
{
    std::vector<std::string> argv;
    switch (l) {
    case Lang::C: argv = {PROBE_C_READER}; break;
    case Lang::Cpp: argv = {PROBE_CPP_READER}; break;
    case Lang::Xrce: argv = {PROBE_XRCE_READER}; break;
    case Lang::Java:
        argv = {JAVA_EXE, "-cp", PROBE_JAVA_CLASSPATH, std::string("-Djava.library.path=") + JAVA_LIBRARY_PATH,
                "ProbeReader"};
        break;
    case Lang::CSharp: argv = {MONO_EXE, PROBE_CSHARP_READER}; break;
    }
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

// The languages whose readers the build made: Java and C# need a JDK and mono.
std::vector<Lang> subscriberLanguages()
{
    std::vector<Lang> l = {Lang::C, Lang::Cpp};
    if (std::string(JAVA_EXE).empty())
        printf("note: no Java reader, the build found no JDK\n");
    else
        l.push_back(Lang::Java);
    if (std::string(MONO_EXE).empty())
        printf("note: no C# reader, the build found no mono\n");
    else
        l.push_back(Lang::CSharp);
    return l;
}

class HostileBytes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cases = loadCases();
        ASSERT_GE(cases.size(), 40u) << PROBE_CASES;
        for (const Case& c : cases) {
            ASSERT_FALSE(c.want.empty()) << c.name;
            // A raw writer pads to four bytes: every string is its own padding.
            ASSERT_EQ(0u, c.bytes.size() % 4) << c.name;
        }
        ASSERT_EQ("full", cases[0].name);
        setenv("MONO_PATH", CSHARP_BINDING_DIR, 1);
        setenv("LD_LIBRARY_PATH", CSHARP_BINDING_DIR, 1);
    }
    std::vector<Case> cases;
};

std::string hexOf(const Bytes& b)
{
    std::string s;
    char two[3];
    for (size_t i = 0; i < b.size(); ++i) {
        snprintf(two, sizeof two, "%02x", static_cast<unsigned>(static_cast<unsigned char>(b[i])));
        s += (i != 0 && i % 4 == 0 ? " " : "") + std::string(two);
    }
    return s;
}

// The table's first row is what the generated C writer writes for the full sample.
TEST_F(HostileBytes, FullRowIsTheGeneratedWritersBytes)
{
    Peer w(reader(Lang::C, {"write"}));
    ASSERT_EQ(0, w.finish(std::chrono::duration_cast<std::chrono::seconds>(omktest::kStallLimit))) << w.text;
    EXPECT_EQ(hexOf(cases[0].bytes) + "\n", w.text);
}

// Every generated decoder over the strings of the file, without DDS.
TEST_F(HostileBytes, EveryDecoderTakesTheTableDecision)
{
    std::vector<Lang> langs = subscriberLanguages();
    langs.push_back(Lang::Xrce);
    for (Lang l : langs) {
        Peer p(reader(l, {"decode", PROBE_CASES}));
        ASSERT_EQ(0, p.finish(std::chrono::duration_cast<std::chrono::seconds>(omktest::kRunLimit))) << p.text;
        expectDecisions(cases, l, p.text);
    }
}

// A writer whose samples are the table's bytes, with a reader of the same
// plugin beside it that checks they leave unchanged.
class RawProbeWriter
{
public:
    RawProbeWriter(int domain, const std::string& topicName) : m_support(&m_type, &m_name)
    {
        OpaqueTypeInit(&m_type, false, 0xFFFFFFFFu, 0xFFFFFFFFu, rawtest::hooks(), nullptr);
        m_dp = DDS::DomainParticipantFactory::get_instance()->create_participant(
            static_cast<DDS::DomainId_t>(domain), DDS::DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
        if (m_dp == nullptr || m_support.register_type(m_dp, nullptr) != DDS_RETCODE_OK)
            return;
        DDS::Topic* topic = m_dp->create_topic(topicName.c_str(), m_name.c_str(), DDS::TOPIC_QOS_DEFAULT, nullptr, 0);
        DDS::Publisher* pub = m_dp->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, 0);
        DDS::Subscriber* sub = m_dp->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
        if (topic == nullptr || pub == nullptr || sub == nullptr)
            return;
        DDS_DataWriterQos wq;
        DDS_DefaultDataWriterQosInitial(&wq);
        if (pub->get_default_datawriter_qos(wq) == DDS_RETCODE_OK) {
            keepAll(wq);
            m_writer = pub->create_datawriter(topic, wq, nullptr, 0);
        }
        DDS_DataWriterQosDestroy(&wq);
        DDS_DataReaderQos rq;
        DDS_DefaultDataReaderQosInitial(&rq);
        if (sub->get_default_datareader_qos(rq) == DDS_RETCODE_OK) {
            keepAll(rq);
            m_reader = sub->create_datareader(topic, rq, nullptr, 0);
        }
        DDS_DataReaderQosDestroy(&rq);
    }

    ~RawProbeWriter()
    {
        if (m_dp != nullptr) {
            m_dp->delete_contained_entities();
            DDS::DomainParticipantFactory::get_instance()->delete_participant(m_dp);
        }
    }

    bool ready() const { return m_writer != nullptr && m_reader != nullptr; }

    // Matched with `count` readers besides its own.
    bool matched(QN_UINT32 count)
    {
        return omktest::waitUntil(
            [&] {
                DDS_PublicationMatchedStatus s = {};
                return m_writer->get_publication_matched_status(s) == DDS_RETCODE_OK && s.current_count >= count + 1;
            },
            omktest::kStallLimit, std::chrono::milliseconds(2));
    }

    DDS_ReturnCode_t write(const Bytes& b)
    {
        OpaqueSample s;
        s.data = const_cast<QN_INT8*>(b.data());
        s.length = static_cast<QN_UINT32>(b.size());
        s.little = true;
        return m_writer->get_impl()->write_untype_w_dst(&s, DDS::HANDLE_NIL_NATIVE, nullptr, nullptr);
    }

    // What its own reader took: `count` samples, or fewer at the stall limit.
    std::vector<Bytes> taken(size_t count)
    {
        std::vector<Bytes> got;
        omktest::waitUntil(
            [&] {
                OpaqueBatch b;
                if (OpaqueTake(m_reader->get_impl(), 0x7FFFFFFF, DDS::ANY_SAMPLE_STATE, DDS::ANY_VIEW_STATE,
                               DDS::ANY_INSTANCE_STATE, b) == DDS_RETCODE_OK) {
                    for (int i = 0; i < b.count(); ++i) {
                        const QN_INT32* m = &b.meta[static_cast<size_t>(i) * OpaqueBatch::kMetaInts];
                        if ((m[2] & OpaqueBatch::kFlagValid) != 0)
                            got.emplace_back(b.bytes.begin() + m[0], b.bytes.begin() + m[0] + m[1]);
                    }
                }
                return got.size() >= count;
            },
            omktest::kStallLimit, std::chrono::milliseconds(2));
        return got;
    }

private:
    template <class Q>
    static void keepAll(Q& q)
    {
        q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        q.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
        q.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
    }

    std::string m_name = "Probe";
    OpaqueType m_type;
    OpaqueTypeSupport m_support;
    DDS::DomainParticipant* m_dp = nullptr;
    DDS::DataWriter* m_writer = nullptr;
    DDS::DataReader* m_reader = nullptr;
};

// The marker after case i: the full sample with the id 1000000 + i.
Bytes marker(const Bytes& full, size_t i)
{
    Bytes m = full;
    const QN_UINT32 id = static_cast<QN_UINT32>(kMarker) + static_cast<QN_UINT32>(i);
    for (int k = 0; k < 4; ++k)
        m[4 + k] = static_cast<QN_INT8>((id >> (8 * k)) & 0xFF);
    return m;
}

TEST_F(HostileBytes, EverySubscriberTakesTheTableDecision)
{
    if (!omktest::inIsolatedNetwork())
        GTEST_SKIP() << "needs the loopback-only namespace";
    const std::string d = javatest::domain(omktest::kDomainHostileBytes), topic = "HostileProbe";
    const std::vector<Lang> langs = subscriberLanguages();
    std::vector<std::unique_ptr<Peer>> readers;
    for (Lang l : langs)
        readers.push_back(std::make_unique<Peer>(reader(l, {"sub", d, topic, std::to_string(cases.size())})));
    for (size_t k = 0; k < readers.size(); ++k)
        ASSERT_TRUE(readers[k]->waitFor("READY", std::chrono::duration_cast<std::chrono::seconds>(omktest::kStallLimit)))
            << nameOf(langs[k]) << ": " << readers[k]->text;

    RawProbeWriter raw(omktest::kDomainHostileBytes, topic);
    ASSERT_TRUE(raw.ready());
    ASSERT_TRUE(raw.matched(static_cast<QN_UINT32>(readers.size())));
    std::vector<Bytes> sent;
    for (size_t i = 0; i < cases.size(); ++i) {
        for (const Bytes& b : {cases[i].bytes, marker(cases[0].bytes, i)}) {
            // A string of no bytes at all is written too: the payload is the encapsulation header alone.
            ASSERT_EQ(DDS_RETCODE_OK, raw.write(b)) << cases[i].name;
            sent.push_back(b);
        }
    }
    // The transport changed no byte of any of them.
    EXPECT_EQ(sent, raw.taken(sent.size()));
    for (size_t k = 0; k < readers.size(); ++k) {
        const int status = readers[k]->finish(std::chrono::duration_cast<std::chrono::seconds>(omktest::kRunLimit));
        EXPECT_EQ(0, status) << nameOf(langs[k]) << ": " << readers[k]->text;
        expectDecisions(cases, langs[k], readers[k]->text);
    }
}

}  // namespace
