#pragma once
// Pieces of the clock-server tests: every party is a child process (the
// parent makes no DDS entity, so forks stay clean): the server runs a script,
// an observer passes every GALT message it reads up its pipe until 'x', and clients
// step with the csc_* functions.
#include <memory>

#include "ClockService/src/cs_clock_client_dds.h"
#include "ClockService/src/cs_clock_client_private.h"
#include "ClockService/src/cs_clock_server_private.h"
#include "ClockTestSupport.h"

namespace clocktest {

inline long long monoNs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

inline long long toNs(const timespec& t) { return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec; }

// One GALT message as the observer read it, with its arrival time and the
// time its writer wrote it at (wall clock), which a busy observer does not
// put off.
struct Seen {
    cs::ClockTime msg;
    long long arrivalNs;
    long long writtenNs;
};

// Reads the GALT topic; says 'm' once a writer matched, then sends each
// message as a Seen record until the parent's 'x'.
class Observer {
public:
    bool start(ClockId id)
    {
        useShippedProfiles();
        if (!m_peer.start([id](const omktest::PeerProcess::Channel& c) { return observe(c, id); })) return false;
        return m_peer.channel().expect('r', kLimit);
    }
    bool matched() { return m_peer.channel().expect('m', kLimit); }
    // Next message within the limit.
    bool next(Seen& s, milliseconds limit = kLimit) { return readAll(m_peer.channel().in, &s, sizeof s, limit); }
    // Messages up to and including the first PAUSING one.
    std::vector<Seen> untilPausing()
    {
        std::vector<Seen> all;
        Seen s;
        while (next(s)) {
            all.push_back(s);
            if (s.msg.state == cs_CLOCK_PAUSING) break;
        }
        return all;
    }
    int finish()
    {
        m_peer.channel().send('x');
        return m_peer.reap(kLimit);
    }

private:
    struct Reader : DDS::SimpleDataReaderListener<DDS_Bytes, DDS_BytesSeq, DDS::BytesDataReader> {
        int out = -1;
        std::atomic<bool> told{false};
        void on_process_sample(DDS::DataReader*, const DDS_Bytes& sample, const DDS_SampleInfo& info) override
        {
            size_t n = 0;
            const unsigned char* b = cs::bytesOf(sample, n);
            Seen s;
            if (!cs::readClockTime(b, n, s.msg)) return;
            s.arrivalNs = monoNs();
            s.writtenNs = static_cast<long long>(info.source_timestamp.sec) * 1000000000LL +
                          static_cast<long long>(info.source_timestamp.nanosec);
            writeAll(out, &s, sizeof s);
        }
        void on_subscription_matched(DDS::DataReader*, const DDS_SubscriptionMatchedStatus& st) override
        {
            if (st.current_count > 0 && !told.exchange(true)) writeAll(out, "m", 1);
        }
    };
    static int observe(const omktest::PeerProcess::Channel& c, ClockId id)
    {
        if (DDS::DDSIF::Init(nullptr, "default") == nullptr) return 1;
        DDS::DomainParticipant* dp = DDS::DDSIF::CreateDP(0, "udp_dp");
        if (dp == nullptr) return 2;
        static Reader reader;
        reader.out = c.out;
        if (!c.send('r')) return 3;
        if (DDS::DDSIF::SubTopic(dp, (cs::GALT_TOPIC + get_suffix_from_clock_id(id)).c_str(),
                                 DDS::BytesTypeSupport::get_instance(), "cs_galt_reader", &reader) == nullptr) {
            return 4;
        }
        char x;
        while (::read(c.in, &x, 1) > 0 && x != 'x') {
        }
        // Ended by the parent; the factory's threads need no orderly end here.
        return 0;
    }
    omktest::PeerProcess m_peer;
};

// A child running the body with the shipped profiles.
inline bool startChild(omktest::PeerProcess& p, const std::function<int(const omktest::PeerProcess::Channel&)>& body)
{
    useShippedProfiles();
    return p.start(body);
}

// Parent side: a 32-bit value from a child.
inline bool readInt(const omktest::PeerProcess& p, int32_t& v, milliseconds limit = kLimit)
{
    return readAll(p.channel().in, &v, sizeof v, limit);
}
inline bool sendInt(const omktest::PeerProcess::Channel& c, int32_t v) { return writeAll(c.out, &v, sizeof v); }

}  // namespace clocktest
