#pragma once
// The network time of the simulation: one master process answers time
// requests over UDP on addresses of its own host and announces them on a
// telecom topic; every slave finds the server, measures its offset to it with
// bursts of exchanges and keeps it. Times are microseconds since the epoch.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DataReader.h"
#include "DataReaderListener.h"
#include "DataWriter.h"
#include "QNBase/QNByteArray.h"
#include "QNBase/QNLogging.h"
#include "QNBase/QNMutex.h"
#include "QNBase/QNRunnable.h"
#include "QNBase/QNSingleton.h"
#include "QNBase/QNThread.h"
#include "QNBase/QNTimestamp.h"
#include "QNBase/QNWaitCondition.h"
#include "QNTelecom/TimeSync/TimingConstants.h"
#include "TelecomMessage.h"

namespace net {

class CTiming {
public:
    // Starts the server with the host text (master) or the client (slave,
    // hosts ignored); false when a side runs already or could not start.
    static bool init(bool isMaster, const std::string& hosts);
    static void exit();
    // Only before init: the offset, marked valid.
    static bool setOffset(long long offset);
    static long long offset();
    static base::CTimestamp local();
    static base::CTimestamp localNext(long long usecs);
    static base::CTimestamp master();
    static void sleepTo(const base::CTimestamp& t);
    static void sleep(long long msecs);
    static bool synchState();
};

namespace details {

// The clock of the whole unit; a test process may put another in, so that
// its master runs a known amount ahead. Null restores the system clock.
typedef int64_t (*TimeSource)();
void setTimeSource(TimeSource source);
int64_t currentTime();

// The exchange packet, sent as its memory image.
struct TimingData {
    int32_t checkCode;
    int32_t padding;
    int64_t t1;
    int64_t t2;
    int64_t t3;
    int64_t t4;
};
static_assert(sizeof(TimingData) == TIMING_PACKET_SIZE, "the exchange packet is 40 bytes");

struct Host {
    uint32_t address = 0;  // network byte order
    uint16_t port = 0;
};
inline bool operator==(const Host& a, const Host& b) { return a.address == b.address && a.port == b.port; }

// One host text, "a.b.c.d[:port]"; an unparsable address is 255.255.255.255,
// a missing, non-numeric, zero or too large port the default one.
Host parseHost(const std::string& text);
// The pieces of text between ',', ' ' and '|', parsed in order.
std::vector<Host> parseHosts(const std::string& text);

// The host list in its big-endian form: count, then address and port per host.
bool encodeHosts(const std::vector<Host>& hosts, base::CByteArray& out);
// Only a list whose count matches its bytes (at most TIMING_MAX_HOSTS); the
// hosts 0.0.0.0 and 255.255.255.255 are left out. False leaves out as it was.
bool decodeHosts(const unsigned char* data, size_t length, std::vector<Host>& out);

// Whether a worker answers the datagram: 40 bytes with one of our codes,
// whatever its source (a slave may sit behind a router).
bool acceptRequest(const void* data, size_t length);
// Whether a datagram is the reply to request from server: from its address
// and port, 40 bytes, the code and t1 of the request.
bool acceptReply(const void* data, size_t length, const Host& from, const Host& server, const TimingData& request);

// What differs between the systems' sockets (NetworkTiming_unix.cpp,
// NetworkTiming_win.cpp): the dotted-text conversion (255.255.255.255 when
// unparsable), the text of the calling thread's last socket error, whether
// that error was a receive's time-out (and making it one), and the processor
// a time-synchronisation thread keeps to (Windows only; the outcome is ignored).
uint32_t dottedAddress(const std::string& text);
std::string socketErrorText();
bool socketTimedOut();
void setSocketTimedOut();
void keepToProcessors(uint64_t mask);

class CMyUDPSocket {
public:
    CMyUDPSocket() = default;
    ~CMyUDPSocket() { close(); }
    CMyUDPSocket(const CMyUDPSocket&) = delete;
    CMyUDPSocket& operator=(const CMyUDPSocket&) = delete;

    // Opens and binds (address in network order); throws std::runtime_error.
    void setAddress(uint32_t address, uint16_t port);
    void setReceiveTimeout(int msecs);
    // Wakes a receive blocked in another thread; the socket stays open.
    void shutdown();
    void close();

    bool isOpen() const { return m_fd.load() >= 0; }
    // The port bound, in host order (the one the system chose for port 0).
    uint16_t boundPort() const;
    // Bytes sent, or -1.
    long sendTo(const void* data, size_t length, uint32_t address, uint16_t port);
    // Length of the datagram (even when longer than capacity), 0 once shut
    // down, or -1 (socketTimedOut() tells a time-out). The sender of anything
    // but IPv4 is left as 0.0.0.0:0.
    long receiveFrom(void* data, size_t capacity, Host* from);

private:
    // The system's socket (a descriptor or a Winsock SOCKET), -1 when closed.
    std::atomic<intptr_t> m_fd{-1};
    uint32_t m_address = 0;
    uint16_t m_port = 0;
};

// Serves one address of this host.
class CMyNTPServerWorker : public base::CThread {
public:
    // Opens the socket (throws std::runtime_error) and starts the thread.
    CMyNTPServerWorker(uint32_t address, uint16_t port);
    ~CMyNTPServerWorker() override;
    void stop();

    uint16_t port() const { return m_socket.boundPort(); }
    unsigned long long answered() const { return m_answered.load(); }
    // Datagrams dropped: malformed or of an unknown code.
    unsigned long long dropped() const { return m_dropped.load(); }

protected:
    void run() override;

private:
    CMyUDPSocket m_socket;
    uint32_t m_address;
    uint16_t m_port;
    std::atomic<bool> m_running{true};
    std::atomic<unsigned long long> m_answered{0};
    std::atomic<unsigned long long> m_dropped{0};
};

// What the host-list writer's listener and its repliers share: the writer,
// taken away under the mutex before it is deleted.
struct HostAnnouncer {
    base::CMutex mutex;
    DDS::DataWriter* writer = nullptr;
};

// The host list message as it goes out: every octet of requestGuid 0xFF,
// requestNo -1, compress 0, data lent from the given bytes.
void lendHostMessage(const base::CByteArray& data, TelecomMessage& message);
void returnHostMessage(TelecomMessage& message);

class CMyWriterListener : public DDS::DataWriterListener {
public:
    // Throws std::runtime_error "Cannot build hosts buffer".
    CMyWriterListener(const std::vector<Host>& hosts, std::shared_ptr<HostAnnouncer> announcer);
    ~CMyWriterListener() override;
    void on_publication_matched(DDS::DataWriter* writer, const DDS_PublicationMatchedStatus& status) override;

    const std::vector<Host>& hosts() const { return m_hosts; }
    const TelecomMessage& message() const { return m_message; }

private:
    std::vector<Host> m_hosts;
    base::CByteArray m_data;
    TelecomMessage m_message;
    std::shared_ptr<HostAnnouncer> m_announcer;
};

// Writes the host list once, to one newly matched reader.
class CMyNTPServerReplier : public base::CRunnable {
public:
    CMyNTPServerReplier(std::shared_ptr<HostAnnouncer> announcer, const DDS_InstanceHandle_t& destination,
                        const base::CByteArray& data);
    void run() override;

    // Of the process: repliers queued, and those that found the writer gone.
    static unsigned long long queued();
    static unsigned long long idle();

private:
    std::shared_ptr<HostAnnouncer> m_announcer;
    DDS_InstanceHandle_t m_destination;
    base::CByteArray m_data;
};

class CMyNTPServer : public base::CSingleton<CMyNTPServer> {
public:
    explicit CMyNTPServer(Token) {}
    // True when at least one address is served and announced. Throws the
    // errors of the socket set-up after stopping what it started.
    bool initialize(const std::string& hosts);
    void finalize();

    bool started() const { return m_started; }

private:
    std::vector<std::unique_ptr<CMyNTPServerWorker>> m_workers;
    bool m_started = false;
    DDS::DataWriter* m_writer = nullptr;
    CMyWriterListener* m_listener = nullptr;
    std::shared_ptr<HostAnnouncer> m_announcer;
};

class CMyNTPClient;

class CMyDataReaderListener : public DDS::DataReaderListener {
public:
    explicit CMyDataReaderListener(CMyNTPClient* mng);
    void on_data_available(DDS::DataReader* reader) override;

private:
    CMyNTPClient* m_mng;
};

class CMyNTPClient : public base::CThread, public base::CSingleton<CMyNTPClient> {
public:
    explicit CMyNTPClient(Token);

    bool startTiming();
    void stopTiming();
    // Adopts a host list: the local server, or a search and bursts on the thread.
    void initialize(std::vector<Host>&& hosts);
    // Ends the thread; returns once it has.
    void finalize();
    bool testHost();

    std::vector<Host> hosts();
    Host server();
    // Replies read past: not from the server, malformed or not ours.
    unsigned long long droppedReplies() const { return m_droppedReplies.load(); }

protected:
    void run() override;

private:
    // Waits up to msecs unless finalize comes; false once it has.
    bool pause(unsigned long msecs);
    // finalize with m_control held.
    void finalizeLocked();
    bool running();
    // Opens s for this thread's use, so that finalize can wake it.
    bool openActive(CMyUDPSocket& s);
    void closeActive(CMyUDPSocket& s);
    // One valid reply into packet within 1000 ms: 1, time-out 0, error -1.
    int receiveReply(CMyUDPSocket& s, TimingData& packet, const Host& server, const TimingData& request);

    // Serialises initialize and finalize; never held across a DDS call.
    base::CMutex m_control;
    // Guards what follows and the thread's waits.
    base::CMutex m_mutex;
    base::CWaitCondition m_wake;
    bool m_running = false;
    CMyUDPSocket* m_active = nullptr;
    std::vector<Host> m_hosts;
    Host m_server;

    CMyUDPSocket m_socket;
    DDS::DataReader* m_reader = nullptr;
    CMyDataReaderListener* m_listener = nullptr;
    std::atomic<unsigned long long> m_droppedReplies{0};
};

// The offset the exchange measured: master time minus local time, clamped to 64 bits.
int64_t calcOffset(const TimingData& data);
double coefficient(int n);

struct Bound {
    int64_t elem_min = INT64_MAX;
    int64_t elem_max = INT64_MIN;
    void join(int64_t v)
    {
        elem_min = std::min(elem_min, v);
        elem_max = std::max(elem_max, v);
    }
};

// The average of the values not rejected, summed as doubles and truncated; 0 when none.
template <size_t N>
int64_t average(const int64_t (&values)[N], const bool (&rejected)[N], int& count)
{
    double sum = 0;
    count = 0;
    for (size_t i = 0; i < N; ++i) {
        if (rejected[i]) continue;
        sum += static_cast<double>(values[i]);
        ++count;
    }
    if (count == 0) return 0;
    const double avg = std::trunc(sum / count);
    // A double beyond 64 bits has no integer form.
    if (avg >= 9.2233720368547758e18) return INT64_MAX;
    if (avg <= -9.2233720368547758e18) return INT64_MIN;
    return static_cast<int64_t>(avg);
}

template <size_t N>
Bound getBound(const int64_t (&values)[N], const bool (&rejected)[N])
{
    Bound b;
    for (size_t i = 0; i < N; ++i) {
        if (!rejected[i]) b.join(values[i]);
    }
    return b;
}

template <size_t N>
std::string toString(const int64_t (&values)[N])
{
    std::string s = "{ ";
    for (size_t i = 0; i < N; ++i) {
        if (i > 0) s += ", ";
        s += std::to_string(values[i]);
    }
    return s + " }";
}

// The outcome of one burst before it is applied.
struct TimingResult {
    int64_t offset = 0;
    int count = 0;
    std::string table;  // the sorted offsets
};

// |a - b| without overflow, clamped to 64 bits.
int64_t distanceOf(int64_t a, int64_t b);
// Whether a slot holds a reply: a cleared slot carries no code.
inline bool slotUsed(const TimingData& d) { return d.checkCode == TIMING_EXCHANGE_CODE; }

template <size_t N>
TimingResult evaluate(const TimingData (&data)[N])
{
    struct Item {
        int64_t offset;
        bool used;
    } items[N];
    for (size_t i = 0; i < N; ++i) {
        items[i].used = slotUsed(data[i]);
        items[i].offset = items[i].used ? calcOffset(data[i]) : 0;
    }
    std::stable_sort(items, items + N, [](const Item& a, const Item& b) { return a.offset < b.offset; });
    int64_t offsets[N];
    bool rejected[N];
    for (size_t i = 0; i < N; ++i) {
        offsets[i] = items[i].offset;
        rejected[i] = !items[i].used;
    }
    int count = 0;
    for (int pass = 0; pass < 4; ++pass) {
        const int64_t avg = average(offsets, rejected, count);
        if (count == 0) break;
        int64_t distances[N];
        for (size_t j = 0; j < N; ++j) distances[j] = rejected[j] ? 0 : distanceOf(offsets[j], avg);
        const Bound b = getBound(distances, rejected);
        const double limit = (static_cast<double>(b.elem_max) - static_cast<double>(b.elem_min)) / coefficient(count) +
                             static_cast<double>(b.elem_min);
        for (size_t j = 0; j < N; ++j) {
            if (!rejected[j] && static_cast<double>(distances[j]) > limit) rejected[j] = true;
        }
    }
    TimingResult r;
    r.offset = average(offsets, rejected, r.count);
    r.table = toString(offsets);
    return r;
}

// Applies a measured offset: marked valid. Called by timingCalc.
void applyOffset(int64_t offset);
const int64_t TIMING_MAX_OFFSET = 1576800000000000LL;  // 50 years of 365 days

// True when the burst gave a new offset.
template <size_t N>
bool timingCalc(const TimingData (&data)[N])
{
    const TimingResult r = evaluate(data);
    if (r.count <= 1) {
        QN_LOG(base::WARN) << "对时计算错误，无有效包，偏差表：" << r.table;
        return false;
    }
    QN_LOG(base::INFO) << "时间同步完成，时间差 = " << static_cast<long long>(r.offset)
                       << "us, 有效包 = " << r.count;
    QN_LOG(base::DBUG) << "时间差值表：" << r.table;
    if (r.offset > TIMING_MAX_OFFSET || r.offset < -TIMING_MAX_OFFSET) {
        QN_LOG(base::ERRR) << "时间差 " << static_cast<long long>(r.offset) << " 超过50年，当前对时无效";
        return false;
    }
    applyOffset(r.offset);
    return true;
}

}  // namespace details
}  // namespace net
