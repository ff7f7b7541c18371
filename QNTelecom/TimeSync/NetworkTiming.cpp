/*
 * Keeps this process's offset to a master clock. On the master, CTiming::init starts one UDP
 * worker per served address and publishes the host list, which a pool task writes to each newly
 * matched reader. On a client the list arrives through a DDS listener, and a thread then probes
 * the hosts, takes the first that answers and sends it bursts of requests for timingCalc. The
 * offset and its validity flag are process-wide atomics, read without a lock by the clock
 * functions. init and exit are serialised by one mutex, and a second successful init needs an exit
 * in between.
 */
#include "QNTelecom/TimeSync/NetworkTiming.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include "QNBase/QNDataStream.h"
#include "QNBase/QNGlobal.h"
#include "QNBase/QNNetworkUtility.h"
#include "QNBase/QNThreadPool.h"
#include "QNBase/QNUtility.h"
#include "QNTelecom/DDS/DomainObject.h"
#include "QNTelecom/Message/MessageConnection.h"
#include "QNTelecom/QNTelecom.h"
#include "TelecomMessageTypeSupport.h"

namespace net {

namespace {

typedef CDomainOperator<TelecomMessageTypeSupport, 0> MessageDomain;

// The server publishes and the client subscribes under this name, both through getServerFullName,
// so both sides must derive the same full name.
const char kHostTopic[] = "TOPIC_TIMING_HOST_BROADCAST";
// Limits a single receive and also the whole wait for one reply, stray packets included.
const int kReceiveTimeoutMs = 1000;
// The pause after a search that found nothing, and the step in which the long pause between bursts
// is waited.
const unsigned long kSearchPauseMs = 10000;
const unsigned long kBurstPauseMs = 600000;

// The facade's process-wide state: read from any thread as whole values.
std::atomic<bool> g_isMaster{false};
// True after an init that succeeded, until exit; while it is true, setOffset is refused.
std::atomic<bool> g_bInit{false};
// Whether the offset may be relied on. The client's thread watches it too and ends its long pause
// early when it turns false.
std::atomic<bool> g_bTimingState{false};
// Microseconds to add to the local time to get the master's.
std::atomic<int64_t> g_i64AvgMasterOffset{0};

// Totals for the process: repliers the pool accepted, and those that found no writer when they
// ran.
std::atomic<unsigned long long> g_repliersQueued{0};
std::atomic<unsigned long long> g_repliersIdle{0};

// Every stamp is taken through this pointer, so replacing it moves the clock of the server, the
// client and the facade together.
std::atomic<details::TimeSource> g_timeSource{&base::qnGetCurrentMicroSeconds};

// Serialises init, exit and setOffset.
std::mutex& facadeMutex()
{
    // A local static is made on first use, so the mutex is ready even for callers that run during
    // static initialisation.
    static std::mutex m;
    return m;
}

std::string hostText(uint32_t address, uint16_t port)
{
    return base::CNetworkUtility::convert(address) + ":" + std::to_string(port);
}

}  // namespace

namespace details {

// A null source restores the system clock, so the pointer can be called without a test.
void setTimeSource(TimeSource source) { g_timeSource.store(source != nullptr ? source : &base::qnGetCurrentMicroSeconds); }

int64_t currentTime() { return g_timeSource.load()(); }

// The offset is stored before the flag, so that a thread which sees the flag set by this call also
// finds its offset.
void applyOffset(int64_t offset)
{
    g_i64AvgMasterOffset.store(offset);
    g_bTimingState.store(true);
}

// ---- host texts and the host list ----

Host parseHost(const std::string& text)
{
    // Reads "address" or "address:port". The port falls back to TIMING_DEFAULT_PORT when it is
    // missing, does not begin with a digit or is out of range: ":70000" and ":0" both give the
    // default.
    Host h;
    const size_t colon = text.find(':');
    const std::string address = text.substr(0, colon);
    h.address = dottedAddress(address);
    h.port = TIMING_DEFAULT_PORT;
    // The digit is required because strtoul would also accept blanks and a sign. Text after the
    // digits is ignored, so ":5000x" gives 5000.
    if (colon != std::string::npos && colon + 1 < text.size() && text[colon + 1] >= '0' && text[colon + 1] <= '9') {
        const unsigned long port = std::strtoul(text.c_str() + colon + 1, nullptr, 10);
        if (port > 0 && port <= 65535) h.port = static_cast<uint16_t>(port);
    }
    return h;
}

// Pieces whose address comes out as 0 stay in the list; the server skips them when it starts its
// workers.
std::vector<Host> parseHosts(const std::string& text)
{
    std::vector<Host> hosts;
    for (const std::string& piece : base::qnSplitString(text, ", |", true)) hosts.push_back(parseHost(piece));
    return hosts;
}

namespace {
// The integer whose little-endian image is the address's network-order bytes.
uint32_t wireAddress(uint32_t address)
{
    // Built with shifts, so the value is the same on either kind of processor. Address bytes 0A 0B
    // 0C 0D in memory give 0x0D0C0B0A, which the big-endian stream then writes as 0D 0C 0B 0A.
    unsigned char b[4];
    std::memcpy(b, &address, 4);
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
}
// The inverse of wireAddress: 0x0D0C0B0A becomes the bytes 0A 0B 0C 0D in memory again.
uint32_t fromWireAddress(uint32_t value)
{
    const unsigned char b[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    uint32_t address;
    std::memcpy(&address, b, 4);
    return address;
}
}  // namespace

// Writes a 32-bit count and then six bytes per host, four of address and two of port, all
// big-endian: two hosts take 4 + 2 * 6 = 16 bytes. Too many hosts or a stream error give false and
// leave out unchanged.
bool encodeHosts(const std::vector<Host>& hosts, base::CByteArray& out)
{
    if (hosts.size() > TIMING_MAX_HOSTS) return false;
    base::CDataStream s;
    s.setByteOrder(base::CDataStream::BigEndian);
    s << static_cast<uint32_t>(hosts.size());
    for (const Host& h : hosts) s << wireAddress(h.address) << h.port;
    if (!s.isOk()) return false;
    out = s.data();
    return true;
}

// Reads the form encodeHosts writes, from bytes that came over the network. The list is built
// aside and swapped in at the end, so out keeps its contents when false is returned.
bool decodeHosts(const unsigned char* data, size_t length, std::vector<Host>& out)
{
    if (data == nullptr || length < 4) return false;
    const uint32_t count = static_cast<uint32_t>(data[0]) << 24 | static_cast<uint32_t>(data[1]) << 16 |
                           static_cast<uint32_t>(data[2]) << 8 | data[3];
    // The length has to fit the count exactly: a count of 2 needs 16 bytes, neither more nor
    // fewer. This keeps the reads in the loop inside the buffer.
    if (count > TIMING_MAX_HOSTS || length != 4 + 6 * static_cast<size_t>(count)) return false;
    std::vector<Host> hosts;
    for (uint32_t i = 0; i < count; ++i) {
        const unsigned char* p = data + 4 + 6 * i;
        const uint32_t value = static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
                               static_cast<uint32_t>(p[2]) << 8 | p[3];
        Host h;
        h.address = fromWireAddress(value);
        h.port = static_cast<uint16_t>(p[4] << 8 | p[5]);
        // An address of all zeros or all ones cannot name a server. Such entries are dropped
        // without failing the list, so the result may be shorter than the count, even empty.
        if (h.address == 0 || h.address == 0xFFFFFFFFu) continue;
        hosts.push_back(h);
    }
    out.swap(hosts);
    return true;
}

// ---- what a worker answers and a client keeps ----

bool acceptRequest(const void* data, size_t length)
{
    // Packets of any other length are refused, which makes the copy below stay within the data.
    if (data == nullptr || length != TIMING_PACKET_SIZE) return false;
    TimingData d;
    // Copied rather than cast, as the buffer need not be aligned for the struct.
    std::memcpy(&d, data, sizeof d);
    return d.checkCode == TIMING_EXCHANGE_CODE || d.checkCode == TIMING_PROBE_CODE;
}

// A reply counts when it comes from the address and port asked and repeats the request's code and
// t1. The t1 test drops a late answer to an earlier request, which would otherwise pair stamps of
// two different exchanges.
bool acceptReply(const void* data, size_t length, const Host& from, const Host& server, const TimingData& request)
{
    if (data == nullptr || length != TIMING_PACKET_SIZE) return false;
    if (!(from == server)) return false;
    TimingData d;
    std::memcpy(&d, data, sizeof d);
    return d.checkCode == request.checkCode && d.t1 == request.t1;
}

// ---- the offset calculation ----

namespace {
// Brings a 128-bit result back into 64 bits, stopping at the nearest limit instead of wrapping.
int64_t clamp64(__int128 v)
{
    if (v > static_cast<__int128>(INT64_MAX)) return INT64_MAX;
    if (v < static_cast<__int128>(INT64_MIN)) return INT64_MIN;
    return static_cast<int64_t>(v);
}
}  // namespace

// Half the sum of t2 - t1 and t3 - t4, in which equal travel times cancel out. With t1 = 100, t2 =
// 160, t3 = 170 and t4 = 130 the sum is 100 and the offset 50: the server is 50 ahead and each way
// took 10. Odd sums are cut towards zero.
int64_t calcOffset(const TimingData& d)
{
    // The server's stamps come from outside: no sum may overflow.
    const __int128 sum = static_cast<__int128>(d.t2) + d.t3 - d.t1 - d.t4;
    return clamp64(sum / 2);
}

// The difference is formed in 128 bits, because INT64_MIN against 0 has a distance of one more
// than INT64_MAX; it is clamped to that.
int64_t distanceOf(int64_t a, int64_t b)
{
    const __int128 d = static_cast<__int128>(a) - b;
    return clamp64(d < 0 ? -d : d);
}

// Not a rising curve: each range climbs to 3 at its upper end and the next starts lower. So 6
// gives 3, 7 gives about 2.33, 18 gives 3 and 19 gives 1.9. Beyond 18 the value grows without a
// bound.
double coefficient(int n)
{
    if (n <= 3) return 1;
    if (n <= 6) return n / 2.0;
    if (n <= 9) return n / 3.0;
    if (n <= 12) return n / 4.0;
    if (n <= 15) return n / 5.0;
    if (n <= 18) return n / 6.0;
    return n / 10.0;
}

// ---- the server ----

CMyNTPServerWorker::CMyNTPServerWorker(uint32_t address, uint16_t port)
    : base::CThread("NTPServerWorker"), m_address(address), m_port(port)
{
    // The address is set before the thread starts, as run reads from the socket at once. If this
    // throws, no thread exists yet.
    m_socket.setAddress(address, port);
    start(base::CThread::HighestPriority);
}

CMyNTPServerWorker::~CMyNTPServerWorker() { stop(); }

// The order matters. The flag is cleared first, so that the thread woken by the shutdown sees it;
// the socket is closed only after the thread has ended, so that it is not closed under a running
// receive. A second call must be harmless, since finalize calls this and the destructor does so
// again.
void CMyNTPServerWorker::stop()
{
    m_running.store(false);
    m_socket.shutdown();
    wait();
    m_socket.close();
}

void CMyNTPServerWorker::run()
{
    // The first processor (Windows).
    keepToProcessors(1);
    unsigned long long count = 0;
    while (m_running.load()) {
        TimingData d;
        std::memset(&d, 0, sizeof d);
        Host peer;
        const long n = m_socket.receiveFrom(&d, sizeof d, &peer);
        // Taken before any check, so that the time spent on checking does not shift the stamp.
        const int64_t t2 = currentTime();
        // A failure during stop is expected and passes silently. Any other is logged and ends this
        // worker; the other addresses go on being served.
        if (n < 0) {
            if (!m_running.load()) break;
            QN_LOG(base::WARN) << "地址(" << hostText(m_address, m_port) << ")接收数据错误：" << socketErrorText()
                               << "，即将退出接收处理循环";
            break;
        }
        // The shutdown may also end the receive without an error, so the flag is looked at again.
        if (!m_running.load()) break;
        if (peer.address == 0 || !acceptRequest(&d, static_cast<size_t>(n))) {
            ++m_dropped;
            continue;
        }
        // checkCode and t1 go back as they came, which is what acceptReply compares.
        d.t2 = t2;
        if (d.checkCode == TIMING_EXCHANGE_CODE) {
            // Stamped right before sending, so that the worker's own processing time lies between
            // t2 and t3 and drops out of the offset.
            d.t3 = currentTime();
        } else {
            // A probe asks whether the server is there; its reply carries a marker in place of a
            // send time and must not be used for an offset.
            d.t3 = TIMING_PROBE_MARKER;
            d.t4 = 0;
        }
        m_socket.sendTo(&d, sizeof d, peer.address, peer.port);
        ++count;
        m_answered.store(count);
    }
    QN_LOG(base::INFO) << "累计接收处理" << static_cast<long long>(count) << "请求报文。";
}

void lendHostMessage(const base::CByteArray& data, TelecomMessage& message)
{
    // Fills a message that borrows the bytes of data. data must stay alive and unchanged until
    // returnHostMessage has been called.
    TelecomMessageInitialize(&message);
    std::memset(message.requestGuid, 0xFF, sizeof message.requestGuid);
    message.requestNo = -1;
    message.compress = 0;
    static char empty = 0;
    // The bytes are lent to the sample: a write serialises them.
    char* bytes = data.size() > 0 ? const_cast<char*>(data.constData()) : &empty;
    // Length and capacity are the same, so the sequence has no spare room beyond the lent bytes.
    DDS_CharSeq_loan_contiguous(&message.data, bytes, static_cast<DDS_ULong>(data.size()),
                                static_cast<DDS_ULong>(data.size()));
}

void returnHostMessage(TelecomMessage& message)
{
    // The loan has to end before the message is finalised, or the sequence would still refer to
    // bytes it does not own.
    DDS_CharSeq_unloan(&message.data);
    TelecomMessageFinalize(&message);
}

CMyWriterListener::CMyWriterListener(const std::vector<Host>& hosts, std::shared_ptr<HostAnnouncer> announcer)
    : m_hosts(hosts), m_announcer(std::move(announcer))
{
    // Thrown for a list longer than TIMING_MAX_HOSTS. It comes before the loan because the
    // destructor, which ends the loan, does not run for an object whose constructor threw.
    if (!encodeHosts(m_hosts, m_data)) throw std::runtime_error("Cannot build hosts buffer");
    lendHostMessage(m_data, m_message);
}

CMyWriterListener::~CMyWriterListener() { returnHostMessage(m_message); }

void CMyWriterListener::on_publication_matched(DDS::DataWriter* writer, const DDS_PublicationMatchedStatus& status)
{
    // A count that did not grow means that a reader left, and there is nothing to send.
    if (status.current_count_change <= 0 || dynamic_cast<TelecomMessageDataWriter*>(writer) == nullptr) return;
    // The write is left to a pool thread. It needs the announcer's mutex, which initialize holds
    // while it publishes, so a listener call that waited for it here could block the publication.
    auto* replier = new CMyNTPServerReplier(m_announcer, status.last_subscription_handle, m_data);
    // An accepted replier is the pool's from here on; a refused one is still owned here and
    // deleted.
    if (base::CThreadPool::globalInstance()->execute(replier)) {
        ++g_repliersQueued;
    } else {
        delete replier;
    }
}

CMyNTPServerReplier::CMyNTPServerReplier(std::shared_ptr<HostAnnouncer> announcer,
                                         const DDS_InstanceHandle_t& destination, const base::CByteArray& data)
    : m_announcer(std::move(announcer)), m_destination(destination), m_data(data)
{
}

// Sends the host list to the one reader whose match caused this task.
void CMyNTPServerReplier::run()
{
    // The server takes the writer away under this mutex before deleting it.
    base::CMutexLocker locker(m_announcer->mutex);
    // Null both when the server has withdrawn the writer and when it is of another type.
    auto* writer = dynamic_cast<TelecomMessageDataWriter*>(m_announcer->writer);
    if (writer == nullptr) {
        ++g_repliersIdle;
        return;
    }
    TelecomMessage message;
    // A message of its own is used, since the listener and its message may be gone by the time the
    // pool gets here.
    lendHostMessage(m_data, message);
    // Written with the mutex still held, so finalize cannot unpublish the writer during the call.
    const DDS_ReturnCode_t rc = writer->write_w_dst(message, DDS_HANDLE_NIL_NATIVE, m_destination);
    returnHostMessage(message);
    if (rc != DDS_RETCODE_OK) QN_LOG(base::WARN) << "发送时统服务器地址列表失败，retcode = " << static_cast<int>(rc);
}

unsigned long long CMyNTPServerReplier::queued() { return g_repliersQueued.load(); }
unsigned long long CMyNTPServerReplier::idle() { return g_repliersIdle.load(); }

// Starts the workers first and announces them afterwards, so that a client which receives the list
// finds the sockets ready. False means that no host was usable or no writer could be made; a wrong
// call or a failed socket throws.
bool CMyNTPServer::initialize(const std::string& hosts)
{
    if (m_started) throw std::logic_error("CMyNTPServer::initialize(): repeated initialize");
    if (hosts.empty()) throw std::invalid_argument("CMyNTPServer::initialize(): hosts is invalid!");
    std::vector<Host> served;
    try {
        for (const Host& h : parseHosts(hosts)) {
            // Unusable texts are skipped, and the list that is announced holds the hosts with a
            // worker.
            if (h.address == 0) continue;
            m_workers.push_back(std::make_unique<CMyNTPServerWorker>(h.address, h.port));
            served.push_back(h);
        }
        // No worker, listener or announcer exists at this point, so there is nothing to undo.
        if (served.empty()) return false;
        m_announcer = std::make_shared<HostAnnouncer>();
        m_listener = new CMyWriterListener(served, m_announcer);
    } catch (...) {
        // Nothing half-started stays behind: init may be called again.
        finalize();
        // Passed on through CTiming::init, whose started flag then stays false.
        throw;
    }
    // Starts the messaging domain if needed, which may hold the caller for the discovery wait of
    // 1500 ms; publish below depends on it.
    TelecomInitialize(entry::TELECOM_CONTROL);
    {
        // Held while the writer is made, so that no replier can write before it is known.
        base::CMutexLocker locker(m_announcer->mutex);
        m_writer = MessageDomain::getInstance().publish(getServerFullName(kHostTopic), m_listener, true, false);
        m_announcer->writer = m_writer;
    }
    if (m_writer == nullptr) {
        finalize();
        return false;
    }
    m_started = true;
    return true;
}

// Also undoes a start that got only part of the way, hence the tests for null. The announcer goes
// first, then the writer, then the listener it calls, and the workers last.
void CMyNTPServer::finalize()
{
    if (m_announcer) {
        // A replier still queued finds no writer; one writing now is waited for.
        base::CMutexLocker locker(m_announcer->mutex);
        m_announcer->writer = nullptr;
    }
    if (m_writer != nullptr) {
        // Returns once no listener call is running.
        MessageDomain::getInstance().unpublish(m_writer);
        m_writer = nullptr;
    }
    // Deleted after the unpublication, because until then the writer may still call it.
    delete m_listener;
    m_listener = nullptr;
    // Repliers still in the pool hold their own share, so the mutex they lock outlives this reset.
    m_announcer.reset();
    for (auto& w : m_workers) w->stop();
    m_workers.clear();
    m_started = false;
}

// ---- the client ----

CMyDataReaderListener::CMyDataReaderListener(CMyNTPClient* mng) : m_mng(mng) { QN_ASSERT(mng != nullptr); }

// Takes all waiting samples and keeps the last valid one, since a newer list replaces an older
// one.
void CMyDataReaderListener::on_data_available(DDS::DataReader* reader)
{
    auto* typed = dynamic_cast<TelecomMessageDataReader*>(reader);
    if (typed == nullptr) return;
    TelecomMessageSeq samples;
    DDS::SampleInfoSeq infos;
    if (typed->take(samples, infos, -1, DDS::ANY_SAMPLE_STATE, DDS::ANY_VIEW_STATE, DDS::ANY_INSTANCE_STATE) !=
        DDS_RETCODE_OK) {
        QN_LOG(base::WARN) << "接收服务器时统服务器地址列表数据错误！";
    }
    base::CByteArray buffer;
    for (DDS_ULong i = 0; i < samples.length(); ++i) {
        // Such a sample reports a change of state and carries no list.
        if (!infos[i].valid_data) continue;
        const TelecomMessage& m = samples[i];
        // Longer than the largest possible list. The buffer is emptied as well, so that an older
        // list taken in the same call is not used in place of the newest.
        if (m.data._length > 4 + 6 * TIMING_MAX_HOSTS) {
            buffer = base::CByteArray();
            continue;
        }
        // Used after the loan is returned, so the buffer must hold bytes of its own.
        buffer = base::CByteArray(m.data._length > 0 ? m.data._contiguousBuffer : "",
                                  static_cast<int>(m.data._length));
    }
    // Given back before the list is adopted, as that may wait for the timing thread to end.
    if (typed->return_loan(samples, infos) != DDS_RETCODE_OK) QN_LOG(base::WARN) << "归还DDS空间失败！";
    std::vector<Host> hosts;
    if (!buffer.isEmpty() &&
        decodeHosts(reinterpret_cast<const unsigned char*>(buffer.constData()), static_cast<size_t>(buffer.size()),
                    hosts)) {
        m_mng->initialize(std::move(hosts));
    }
}

CMyNTPClient::CMyNTPClient(Token) : base::CThread("NTPClient") {}

// The reader and its listener are touched only by the facade, under its
// mutex; m_control is never held across a DDS call, since the listener,
// called with the core's locks held, takes it.
bool CMyNTPClient::startTiming()
{
    // Already subscribed counts as success. The timing thread is not started here but when a host
    // list arrives.
    if (m_reader != nullptr) return true;
    TelecomInitialize(entry::TELECOM_CONTROL);
    m_listener = new CMyDataReaderListener(this);
    m_reader = MessageDomain::getInstance().subscribe(getServerFullName(kHostTopic), m_listener, true, false);
    if (m_reader == nullptr) {
        delete m_listener;
        m_listener = nullptr;
        return false;
    }
    return true;
}

void CMyNTPClient::stopTiming()
{
    // Both pointers are taken out of the members first, so that a later start finds none.
    DDS::DataReader* reader = nullptr;
    CMyDataReaderListener* listener = nullptr;
    std::swap(reader, m_reader);
    std::swap(listener, m_listener);
    // The unsubscription waits for a running listener call, which may be
    // adopting a list under m_control.
    if (reader != nullptr) MessageDomain::getInstance().unsubscribe(reader);
    // Only after the unsubscription can no call reach the listener. The thread is ended after that
    // too, since a late list would start it anew.
    delete listener;
    finalize();
    base::CMutexLocker control(m_control);
    base::CMutexLocker locker(m_mutex);
    m_hosts.clear();
    m_server = Host();
}

// Adopts a list: ends the current thread, replaces the hosts and starts over. An empty list is
// ignored and leaves the running thread alone.
void CMyNTPClient::initialize(std::vector<Host>&& hosts)
{
    if (hosts.empty()) return;
    base::CMutexLocker control(m_control);
    finalizeLocked();
    {
        base::CMutexLocker locker(m_mutex);
        m_hosts = std::move(hosts);
        m_server = Host();
    }
    // A new list starts from the beginning.
    g_bTimingState.store(false);
    base::CNetworkUtility::Addresses local;
    base::CNetworkUtility::localAddresses(local, true);
    std::vector<Host> list = this->hosts();
    for (const Host& h : list) {
        // A listed address that belongs to this machine means that the master clock is the local
        // one. The offset is then 0 and valid at once, and no thread runs.
        if (std::find(local.begin(), local.end(), h.address) == local.end()) continue;
        {
            base::CMutexLocker locker(m_mutex);
            m_server = h;
        }
        g_i64AvgMasterOffset.store(0);
        g_bTimingState.store(true);
        QN_LOG(base::INFO) << "时统服务器为本机，不开启定时线程";
        return;
    }
    try {
        m_socket.setAddress(0, 0);
        m_socket.setReceiveTimeout(kReceiveTimeoutMs);
    } catch (...) {
        // Logged as ERROR where it failed; no thread, the next host list tries again.
        m_socket.close();
        return;
    }
    {
        // Set before the thread starts, because run leaves its loop as soon as it finds this
        // false.
        base::CMutexLocker locker(m_mutex);
        m_running = true;
    }
    start(base::CThread::HighestPriority);
}

void CMyNTPClient::finalize()
{
    base::CMutexLocker control(m_control);
    finalizeLocked();
}

// The caller holds m_control. On return the thread has ended and its socket is closed.
void CMyNTPClient::finalizeLocked()
{
    {
        base::CMutexLocker locker(m_mutex);
        // With no thread there is nothing to stop, and the timing flag stays as it is; initialize
        // and CTiming::exit clear it themselves.
        if (!m_running) return;
        // Everything the thread can be blocked in is released under one lock: the main socket, a
        // probe socket and the pause. openActive tests the flag under the same lock, so a probe is
        // either shut down here or not opened.
        m_running = false;
        m_socket.shutdown();
        if (m_active != nullptr) m_active->shutdown();
        m_wake.notify_all();
    }
    // m_mutex must be free by now, as the thread takes it in running and pause before it can end.
    wait();
    m_socket.close();
    g_bTimingState.store(false);
}

std::vector<Host> CMyNTPClient::hosts()
{
    // Returns a copy, so callers go through the list without holding the lock.
    base::CMutexLocker locker(m_mutex);
    return m_hosts;
}

Host CMyNTPClient::server()
{
    base::CMutexLocker locker(m_mutex);
    return m_server;
}

bool CMyNTPClient::running()
{
    base::CMutexLocker locker(m_mutex);
    return m_running;
}

// Waits up to msecs and tells whether the thread should go on. The steady clock keeps a change of
// the system time from stretching the wait, and the loop waits again after an early wake-up.
bool CMyNTPClient::pause(unsigned long msecs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(msecs);
    base::CMutexLocker locker(m_mutex);
    while (m_running) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        m_wake.wait(locker, static_cast<unsigned long>(left.count()));
    }
    return m_running;
}

// Opens a probe socket and registers it, so that finalizeLocked can interrupt its receive. False
// when the client is stopping or the socket cannot be set up.
bool CMyNTPClient::openActive(CMyUDPSocket& s)
{
    base::CMutexLocker locker(m_mutex);
    if (!m_running) return false;
    try {
        s.setAddress(0, 0);
    } catch (const std::exception&) {
        return false;
    }
    s.setReceiveTimeout(kReceiveTimeoutMs);
    m_active = &s;
    return true;
}

void CMyNTPClient::closeActive(CMyUDPSocket& s)
{
    {
        // Unregistered before it is closed, so that finalizeLocked cannot shut down a socket that
        // is already closed.
        base::CMutexLocker locker(m_mutex);
        if (m_active == &s) m_active = nullptr;
    }
    s.close();
}

// Returns 1 with the reply in packet, 0 on time-out and -1 on an error or when the client stops.
// It may leave a shortened time-out on the socket, which the callers set back.
int CMyNTPClient::receiveReply(CMyUDPSocket& s, TimingData& packet, const Host& server, const TimingData& request)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReceiveTimeoutMs);
    for (;;) {
        TimingData reply;
        std::memset(&reply, 0, sizeof reply);
        Host from;
        const long n = s.receiveFrom(&reply, sizeof reply, &from);
        // Taken right after the receive; what the packet brought in t4 is overwritten with it.
        const int64_t t4 = currentTime();
        if (n < 0) return socketTimedOut() ? 0 : -1;
        if (!running()) return -1;
        if (acceptReply(&reply, static_cast<size_t>(n), from, server, request)) {
            packet = reply;
            packet.t4 = t4;
            return 1;
        }
        ++m_droppedReplies;
        // Read past it, within what is left of the time-out.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            // The last receive succeeded, so the time-out is recorded by hand; the caller's log
            // then shows it as the reason.
            setSocketTimedOut();
            return 0;
        }
        // A stray packet after 400 ms leaves 600 ms for the next receive, so strays cannot prolong
        // the wait. The value is at least 1 here.
        s.setReceiveTimeout(static_cast<int>(left.count()));
    }
}

// Asks the hosts in list order and settles on the first that answers, so the order is a ranking.
// Each silent host costs about a second, with a new socket for each.
bool CMyNTPClient::testHost()
{
    const std::vector<Host> list = hosts();
    if (list.empty()) return false;
    for (const Host& h : list) {
        if (!running()) return false;
        CMyUDPSocket probe;
        if (!openActive(probe)) return false;
        TimingData request;
        std::memset(&request, 0, sizeof request);
        request.checkCode = TIMING_PROBE_CODE;
        request.t1 = currentTime();
        TimingData reply;
        std::memset(&reply, 0, sizeof reply);
        const bool sent = probe.sendTo(&request, sizeof request, h.address, h.port) == TIMING_PACKET_SIZE;
        // The worker puts its receive time into t2, so a reply without one does not count as an
        // answer.
        const bool answered = sent && receiveReply(probe, reply, h, request) == 1 && reply.t2 > 0;
        probe.setReceiveTimeout(kReceiveTimeoutMs);
        closeActive(probe);
        if (answered) {
            {
                base::CMutexLocker locker(m_mutex);
                m_server = h;
            }
            QN_LOG(base::INFO) << "找到时统服务器" << hostText(h.address, h.port);
            return true;
        }
    }
    // Not logged when the search ended because the client is stopping.
    if (running()) QN_LOG(base::WARN) << "未找到时统服务器。";
    return false;
}

// Two nested loops: the outer one finds a server, the inner one exchanges bursts with it until an
// error sends it back to the search.
void CMyNTPClient::run()
{
    // The second processor (Windows).
    keepToProcessors(2);
    TimingData slots[TIMING_BURST_SIZE];
    while (running()) {
        // Search.
        if (!testHost()) {
            pause(kSearchPauseMs);
            continue;
        }
        const Host server = this->server();
        TimingData request;
        std::memset(&request, 0, sizeof request);
        request.checkCode = TIMING_EXCHANGE_CODE;
        bool search = false;
        while (!search && running()) {
            // A round that sends nothing leaves its slot all zero for timingCalc.
            std::memset(slots, 0, sizeof slots);
            for (unsigned i = 0; i < TIMING_BURST_SIZE && !search; ++i) {
                // A fresh stamp for each round, which also identifies the reply that belongs to
                // it.
                request.t1 = currentTime();
                const long sent = m_socket.sendTo(&request, sizeof request, server.address, server.port);
                if (sent < 0) {
                    if (running()) QN_LOG(base::WARN) << "时统服务器发送数据时异常：" << socketErrorText();
                    search = true;
                    break;
                }
                if (sent == 0) continue;
                TimingData reply;
                const int got = receiveReply(m_socket, reply, server, request);
                m_socket.setReceiveTimeout(kReceiveTimeoutMs);
                // One missing reply is enough to give up the burst and search again from the top
                // of the list.
                if (got <= 0) {
                    if (running()) QN_LOG(base::WARN) << "时统服务器接收数据时异常：" << socketErrorText();
                    search = true;
                    break;
                }
                slots[i] = reply;
            }
            if (search || !running()) break;
            // No result from this burst: the next one follows at once, without the long pause.
            if (!timingCalc(slots)) continue;
            // Ten minutes, cut short once the offset is no longer valid.
            for (unsigned long waited = 0; waited < kBurstPauseMs && g_bTimingState.load(); waited += kSearchPauseMs) {
                // Sixty steps of ten seconds, with the timing flag read again before each. A false
                // result means that the client is stopping, which the loops around this one notice
                // as well.
                if (!pause(kSearchPauseMs)) break;
            }
        }
    }
}

}  // namespace details

// ---- the facade ----

bool CTiming::init(bool isMaster, const std::string& hosts)
{
    std::lock_guard<std::mutex> lock(facadeMutex());
    // Refused until exit has been called, whichever role was asked for.
    if (g_bInit.load()) return false;
    QN_LOG(base::DBUG) << "初始化时统服务：" << (isMaster ? "主控端" : "受控端");
    // Remembered so that exit ends the side that was started.
    g_isMaster.store(isMaster);
    const bool started = isMaster ? details::CMyNTPServer::getInstance().initialize(hosts)
                                  : details::CMyNTPClient::getInstance().startTiming();
    g_bInit.store(started);
    return started;
}

// The offset and both flags are reset even without an init, which also withdraws an offset given
// through setOffset.
void CTiming::exit()
{
    std::lock_guard<std::mutex> lock(facadeMutex());
    if (g_bInit.load()) {
        if (g_isMaster.load()) {
            details::CMyNTPServer::getInstance().finalize();
        } else {
            details::CMyNTPClient::getInstance().stopTiming();
        }
    }
    g_i64AvgMasterOffset.store(0);
    g_bInit.store(false);
    g_bTimingState.store(false);
}

bool CTiming::setOffset(long long offset)
{
    std::lock_guard<std::mutex> lock(facadeMutex());
    // A running server or client determines the offset itself, so a value from outside is refused.
    if (g_bInit.load()) return false;
    g_i64AvgMasterOffset.store(offset);
    g_bTimingState.store(true);
    return true;
}

long long CTiming::offset() { return g_i64AvgMasterOffset.load(); }

base::CTimestamp CTiming::local() { return base::CTimestamp(details::currentTime()); }

base::CTimestamp CTiming::localNext(long long usecs) { return base::CTimestamp(details::currentTime() + usecs); }

// With a local time of 1000000 and an offset of 250 the result is 1000250. Before an offset is
// valid it equals the local time, so callers that care ask synchState.
base::CTimestamp CTiming::master() { return base::CTimestamp(details::currentTime() + g_i64AvgMasterOffset.load()); }

// The target is on the local clock. It sleeps in 1 ms steps while more than 30 ms remain and then
// spins for the rest, which costs processor time but avoids oversleeping. A target in the past
// returns at once.
void CTiming::sleepTo(const base::CTimestamp& t)
{
    const int64_t target = t;
    while (target - details::currentTime() > 30000) base::CThread::sleep(1);
    while (details::currentTime() < target) {
    }
}

// Milliseconds become microseconds: 50 is a target 50000 ahead, of which about the last 30000 are
// spent spinning.
void CTiming::sleep(long long msecs) { sleepTo(base::CTimestamp(details::currentTime() + msecs * 1000)); }

bool CTiming::synchState() { return g_bTimingState.load(); }

}  // namespace net
