/*
 * Connects to a named server through one reader and one writer, and offers blocking requests and
 * one-way sends. Matching events adopt one server writer (m_targetGuid) and one server reader
 * (m_publicationMatchedGuid); the handler is told of the connection once both share their first 8
 * bytes and that reader has acknowledged this client's writer. Messages of the adopted writer go
 * to m_waiter when they carry a request number, otherwise to the companion thread, which calls the
 * handler. Sends and requests pass m_gate, which disconnect closes before it destroys the
 * endpoints.
 */
#include "QNTelecom/Message/TelecomClient.h"

#include <climits>

#include "QNBase/QNElapsedTimer.h"
#include "QNBase/QNGlobal.h"
#include "QNBase/QNLogging.h"

#define CLIENT_LOG QN_LOG_CAT(base::VERB, "CTelecomClient")

namespace {
// The longest a disconnect waits for the server to acknowledge the last sends.
const int kDeliveryWaitMs = 1000;
}  // namespace

namespace net {

namespace details {

CReplyWaiter::~CReplyWaiter() { clear(); }

bool CReplyWaiter::join(int requestNo)
{
    base::CMutexLocker locker(m_mutex);
    // An entry already present is left untouched and gives false, which makes nextRequestNo try
    // another number.
    return m_waitSets.emplace(requestNo, Data()).second;
}

bool CReplyWaiter::pending(int requestNo)
{
    base::CMutexLocker locker(m_mutex);
    return m_waitSets.count(requestNo) != 0;
}

void CReplyWaiter::notify(int requestNo, const base::CByteArray& data)
{
    {
        base::CMutexLocker locker(m_mutex);
        auto it = m_waitSets.find(requestNo);
        // A reply whose request has timed out or given up finds no entry and is discarded.
        if (it == m_waitSets.end()) return;
        it->second.buffer = data;
        it->second.flag = true;
    }
    // All waiting requests share this condition variable. Waking just one could pick a thread with
    // another number, and the right one would sleep on until its time-out.
    m_cv.notify_all();
}

bool CReplyWaiter::exit(int requestNo)
{
    {
        base::CMutexLocker locker(m_mutex);
        if (m_waitSets.erase(requestNo) == 0) return false;
    }
    m_cv.notify_all();
    return true;
}

void CReplyWaiter::clear()
{
    {
        base::CMutexLocker locker(m_mutex);
        m_waitSets.clear();
    }
    m_cv.notify_all();
}

// Waits for the entry that join created and removes it on a reply and on a time-out alike. If exit
// or clear took the entry away, the result is false and out stays untouched; on a time-out out
// receives the entry's unfilled buffer.
bool CReplyWaiter::wait(int requestNo, int waitMs, base::CByteArray* out)
{
    base::CMutexLocker locker(m_mutex);
    auto it = m_waitSets.find(requestNo);
    if (it == m_waitSets.end()) return false;
    const base::CElapsedTimer timer;
    while (!it->second.flag) {
        // One timer covers the whole wait, so wake-ups meant for other requests do not lengthen
        // it: with waitMs 1000 and 300 ms gone, the next sleep lasts at most 700 ms.
        const int64_t remaining = static_cast<int64_t>(waitMs) - timer.elapsed();
        if (remaining < 1) break;
        m_cv.wait(locker, static_cast<unsigned long>(remaining));
        // The map may have changed meanwhile: exit or clear removed the entry.
        it = m_waitSets.find(requestNo);
        if (it == m_waitSets.end()) return false;
        if (timer.elapsed() > waitMs) break;
    }
    base::CByteArray reply;
    reply.swap(it->second.buffer);
    // The flag decides, not the way the loop ended, so a reply that comes in just as the time runs
    // out still counts.
    const bool arrived = it->second.flag;
    m_waitSets.erase(it);
    locker.unlock();
    if (out != nullptr) out->swap(reply);
    return arrived;
}

int nextRequestNo(std::atomic<int32_t>& counter, CReplyWaiter& waiter)
{
    for (;;) {
        int32_t current = counter.load();
        // Numbers run from 1 to 2147483647 and then start again at 1, because 0 marks a message
        // that answers no request.
        const int32_t next = current <= 0 || current == INT32_MAX ? 1 : current + 1;
        // The exchange fails when another thread has moved the counter, and may fail without
        // cause; either way the counter is read again.
        if (!counter.compare_exchange_weak(current, next)) continue;
        // After a wrap the number may still be in use by a waiting request; join then refuses it
        // and the loop goes on to the next.
        if (waiter.join(next)) return next;
    }
}

CCompanionThread::CCompanionThread() : base::CThread("CompanionThread"), m_handler(nullptr) {}

// This waits for the thread but does not ask it to end; disconnect has done so before.
CCompanionThread::~CCompanionThread() { wait(); }

void CCompanionThread::run()
{
    std::list<base::CByteArray> payloads;
    while (!exitFlag()) {
        // Without a handler the payloads stay in the queue, and the thread looks again every 200
        // ms.
        if (m_handler.load() == nullptr) {
            base::CThread::sleep(200);
            continue;
        }
        if (!m_queue.take(payloads, 200)) continue;
        // Exit may have been requested during the take; a batch fetched by then is not delivered.
        if (exitFlag()) break;
        for (const base::CByteArray& data : payloads) {
            // The handler is loaded anew for each payload, so a change takes effect within a
            // batch. If it becomes null, the rest of the batch is cleared undelivered.
            CTelecomHandler* handler = m_handler.load();
            if (handler == nullptr) break;
            if (!data.isEmpty()) handler->onMessage(data);
        }
        payloads.clear();
    }
}

}  // namespace details

CTelecomClient::Private::Private()
    : m_matched(false), m_publicationMatched(false), m_sequenceNo(0), m_handler(nullptr), m_foreign(0),
      m_undecodable(0), m_awaitingKnown(false), m_reported(false)
{
}

CTelecomClient::Private::~Private()
{
    disconnect();
    m_companionThread.resetHandler(nullptr);
    m_handler = nullptr;
}

void CTelecomClient::Private::resetHanlder(CTelecomHandler* handler)
{
    // There are two copies to keep in step: this one hears of connection changes, the companion
    // thread's receives the messages.
    m_handler = handler;
    m_companionThread.resetHandler(handler);
}

bool CTelecomClient::Private::connect(const std::string& serverName, CTelecomHandler* handler)
{
    QN_ASSERT_X(!m_connection, "connect", " not release");
    // A null argument keeps a handler set earlier through resetHandler.
    if (handler != nullptr) resetHanlder(handler);
    std::unique_ptr<CMessageConnection> connection(new CMessageConnection(serverName, true));
    if (!connection->isValid()) {
        QN_LOG_CAT(base::ERRR, "CTelecomClient") << "连接服务器" << connection->serverName() << "失败：消息域未能创建读写端";
        return false;
    }
    m_connection = std::move(connection);
    // The reader's handle serves as this client's identity and goes out with each send and
    // request.
    m_connection->reader()->guid(&m_guid);
    // Open before the loop starts: the handler greets the server from the
    // loop as soon as both sides have matched.
    m_gate.open();
    m_messageLoop.setHandler(this);
    m_messageLoop.startLoop(m_connection->reader());
    m_companionThread.start(base::CThread::InheritPriority);
    return true;
}

void CTelecomClient::Private::disconnect()
{
    if (!m_connection) return;
    // Waiting requests give up at once, not after the endpoints are gone.
    m_waiter.clear();
    // No message comes in any more; the handler under way ends, and what it
    // answers still goes out.
    m_messageLoop.exitLoop();
    m_companionThread.exit(0);
    // The empty payload wakes the companion thread out of its take; run does not pass empty ones
    // to the handler.
    m_companionThread.push(base::CByteArray());
    m_companionThread.wait();
    {
        // No new send starts, and the ones under way end before their
        // writer goes; what they wrote (the last answers to the server
        // among it) is delivered first, or given up after a bound.
        m_gate.close();
        const base::CGate::Hold hold(m_gate);
        m_connection->writer()->waitAcknowledged(kDeliveryWaitMs);
        // The reader's count disappears with the reader, so it is added to the lasting total
        // first. With the gate closed, droppedMessages reads that total alone.
        m_undecodable += m_connection->reader()->dropped();
        m_connection.reset();
    }
    m_guid = NULL_HANDLE;
    m_matched = false;
    // A server that comes back with new handles is then a first connection again.
    m_targetGuid = NULL_HANDLE;
    m_publicationMatchedGuid = NULL_HANDLE;
    m_publicationMatched = false;
    m_spareWriters.clear();
    m_spareReaders.clear();
    m_awaitingKnown = false;
    m_reported = false;
    // A request that had passed the gate may have joined after the first clear; this second one
    // releases it instead of letting it wait out its time.
    m_waiter.clear();
}

CTelecomClient::State CTelecomClient::Private::state() const
{
    if (!m_gate.isOpen()) return UnconnectedState;
    // m_matched follows the server's writer alone, so ConnectedState can show before the handler
    // is told, which also takes the server's reader and its acknowledgement.
    return m_matched ? ConnectedState : ConnectingState;
}

int CTelecomClient::Private::send(const base::CByteArray& data)
{
    if (data.isEmpty() || !m_matched) return -1;
    const base::CGate::Pass pass(m_gate);
    if (!pass) return -1;
    // No target is named, so the message goes to each reader matched on the topic.
    return m_connection->writer()->send(0, m_guid, data, NULL_HANDLE);
}

int CTelecomClient::Private::request(const base::CByteArray& requestData, base::CByteArray* replyData, int waitMs)
{
    // The result is 0 only when a reply arrived in time. -1 covers both a request that was not
    // sent and one left unanswered, and other values come from the writer.
    if (requestData.isEmpty() || replyData == nullptr || !m_matched) return -1;
    int requestNo = 0;
    {
        const base::CGate::Pass pass(m_gate);
        if (!pass) return -1;
        // The number is registered before the send, so a reply that arrives before wait is called
        // already finds its entry.
        requestNo = details::nextRequestNo(m_sequenceNo, m_waiter);
        const int rc = m_connection->writer()->send(requestNo, m_guid, requestData, NULL_HANDLE);
        if (rc != 0) {
            // Nobody will wait for this number, so its entry must not stay in the map.
            m_waiter.exit(requestNo);
            return rc;
        }
    }
    // Outside the gate: a disconnect clears the waiter once the sends have
    // ended, and this wait then gives up at once.
    return m_waiter.wait(requestNo, waitMs, replyData) ? 0 : -1;
}

unsigned long long CTelecomClient::Private::droppedMessages() const
{
    unsigned long long n = m_foreign.load() + m_undecodable.load();
    const base::CGate::Pass pass(m_gate);
    if (pass) n += m_connection->reader()->dropped();
    return n;
}

bool CTelecomClient::Private::acceptsWriter(const CInstanceHandle& writer)
{
    // Only the server writer this client is connected to may answer or
    // command it; nothing of another is copied or expanded.
    if (m_targetGuid.isValid() && writer == m_targetGuid) return true;
    ++m_foreign;
    CLIENT_LOG << "丢弃非连接服务器发布者的消息，发布者" << writer;
    return false;
}

void CTelecomClient::Private::onMessage(const MessageContext& context)
{
    if (!acceptsWriter(context.pubGuid)) return;
    // An empty reply is still passed on, because it ends its request; an empty message without a
    // number is dropped.
    if (context.requestNo != 0) {
        m_waiter.notify(static_cast<int>(context.requestNo), context.data);
    } else if (!context.data.isEmpty()) {
        m_companionThread.push(context.data);
    }
}

void CTelecomClient::Private::reportIfBothMatched(const char* sameRecord, const char* otherRecord)
{
    // Equal first 8 bytes mean that the server's writer and reader belong to the same process.
    // Callers make sure that both handles are valid, since two null handles would compare equal
    // too.
    if (m_targetGuid.compareFront8Bytes(m_publicationMatchedGuid)) {
        CLIENT_LOG << sameRecord;
        reportWhenKnown();
    } else {
        CLIENT_LOG << otherRecord;
    }
}

void CTelecomClient::Private::reportWhenKnown()
{
    // A reliable, volatile reader of another DDS never gets what was written
    // before it knew the writer, so the handler's first send (the handshake)
    // waits for the server's reader to acknowledge this client's writer.
    if (!m_reported && !m_connection->writer()->knownBy(m_publicationMatchedGuid)) {
        if (!m_awaitingKnown) {
            CLIENT_LOG << "等待服务器订阅者确认本端发布者";
            m_connection->writer()->askKnown(m_publicationMatchedGuid);
            m_askTimer.restart();
        }
        m_awaitingKnown = true;
        return;
    }
    m_awaitingKnown = false;
    m_reported = true;
    if (CTelecomHandler* handler = m_handler.load()) handler->onConnectStatusChanged(true);
}

// Polls for the acknowledgement, checking knownBy on each turn and repeating the request once 100
// ms have passed. The result is a time in ms: 10 while the acknowledgement is awaited, otherwise
// 200.
int CTelecomClient::Private::onLoopTurn()
{
    const int kIdleMs = 200, kAwaitMs = 10, kAskMs = 100;
    if (!m_awaitingKnown) return kIdleMs;
    if (!m_connection->writer()->knownBy(m_publicationMatchedGuid)) {
        if (m_askTimer.hasExpired(kAskMs)) {
            m_connection->writer()->askKnown(m_publicationMatchedGuid);
            m_askTimer.restart();
        }
        return kAwaitMs;
    }
    CLIENT_LOG << "服务器订阅者已确认本端发布者，回调连接状态";
    reportWhenKnown();
    return kIdleMs;
}

bool CTelecomClient::Private::endReport()
{
    // The old value is returned because the caller needs it after the reset, to decide whether a
    // loss is worth reporting. Clearing m_awaitingKnown also stops onLoopTurn from asking a reader
    // that may be gone.
    const bool reported = m_reported;
    m_reported = false;
    m_awaitingKnown = false;
    return reported;
}

void CTelecomClient::Private::reportLost(const char* record, bool reported)
{
    // A connection never reported up is not reported down either.
    if (!reported) {
        CLIENT_LOG << "未回调过已连接状态，不回调断开状态";
        return;
    }
    CLIENT_LOG << record;
    if (CTelecomHandler* handler = m_handler.load()) handler->onConnectStatusChanged(false);
}

namespace {

// The spare to adopt: one of the same process as peer when there is one,
// else the latest; removed from the list. False when the list is empty.
bool takeSpare(std::vector<CInstanceHandle>& spares, const CInstanceHandle& peer, CInstanceHandle* out)
{
    if (spares.empty()) return false;
    // The latest spare is the default, and each match in the loop overwrites it. From A1, B1, A2,
    // B2 with a peer in process A, the choice is A2.
    auto it = spares.end() - 1;
    if (peer.isValid()) {
        for (auto s = spares.begin(); s != spares.end(); ++s) {
            if (s->compareFront8Bytes(peer)) it = s;
        }
    }
    *out = *it;
    spares.erase(it);
    return true;
}

void addSpare(std::vector<CInstanceHandle>& spares, const CInstanceHandle& handle)
{
    for (const CInstanceHandle& s : spares) {
        // Each handle is kept once, so a single dropSpare removes it for good.
        if (s == handle) return;
    }
    spares.push_back(handle);
}

bool dropSpare(std::vector<CInstanceHandle>& spares, const CInstanceHandle& handle)
{
    for (auto it = spares.begin(); it != spares.end(); ++it) {
        if (*it == handle) {
            spares.erase(it);
            return true;
        }
    }
    return false;
}

// The peer whose process a spare should share: the adopted other side, else
// the latest spare of it.
CInstanceHandle peerAmong(const std::vector<CInstanceHandle>& others, const CInstanceHandle& current)
{
    if (current.isValid()) return current;
    return others.empty() ? NULL_HANDLE : others.back();
}

}  // namespace

// Takes over a server writer that matched while the former one was still adopted, as when a
// restarted server appears before its old endpoints are lost. The new writer and the old reader
// then differ in their first 8 bytes, so nothing is reported yet. When the old reader is lost too,
// adoptSpareReader picks the reader that fits, and the connection is reported.
void CTelecomClient::Private::adoptSpareWriter()
{
    CInstanceHandle next;
    if (!takeSpare(m_spareWriters, peerAmong(m_spareReaders, m_publicationMatchedGuid), &next)) return;
    CLIENT_LOG << "采用新的服务器发布者" << next;
    m_targetGuid = next;
    // The loss had cleared this flag; unless it is set again, send and request would go on
    // refusing.
    m_matched = true;
    if (m_handler.load() == nullptr || !m_publicationMatchedGuid.isValid()) return;
    reportIfBothMatched("与writer匹配的对端信息一致，回调连接状态", "与writer匹配的对端信息不一致");
}

void CTelecomClient::Private::adoptSpareReader()
{
    CInstanceHandle next;
    if (!takeSpare(m_spareReaders, peerAmong(m_spareWriters, m_targetGuid), &next)) return;
    CLIENT_LOG << "采用新的服务器订阅者" << next;
    m_publicationMatchedGuid = next;
    m_publicationMatched = true;
    if (m_handler.load() == nullptr || !m_targetGuid.isValid()) return;
    reportIfBothMatched("与reader匹配的对端信息一致，回调连接状态", "与reader匹配的对端信息不一致");
}

void CTelecomClient::Private::onConnectionMatched(const CInstanceHandle& handle)
{
    CLIENT_LOG << "连接服务器发布者" << handle;
    if (!m_targetGuid.isValid()) {
        CLIENT_LOG << "为首次连接服务器";
        m_targetGuid = handle;
    } else if (handle != m_targetGuid) {
        // A later writer does not displace the adopted one; it is kept in case that one is lost.
        addSpare(m_spareWriters, handle);
    }
    m_matched = true;
    if (m_handler.load() == nullptr) {
        CLIENT_LOG << "未设置handler";
        return;
    }
    if (!m_publicationMatchedGuid.isValid()) {
        CLIENT_LOG << "writer未匹配";
        return;
    }
    // This is also reached for a spare, and the comparison then concerns the adopted pair, not the
    // handle that has just matched.
    reportIfBothMatched("与writer匹配的对端信息一致，回调连接状态", "与writer匹配的对端信息不一致");
}

void CTelecomClient::Private::onPublicationMatched(const CInstanceHandle& handle)
{
    CLIENT_LOG << "连接服务器订阅者" << handle;
    if (!m_publicationMatchedGuid.isValid()) {
        CLIENT_LOG << "首次连接服务器订阅者";
        m_publicationMatchedGuid = handle;
    } else if (handle != m_publicationMatchedGuid) {
        // As with writers, the first reader stays adopted and later ones wait as spares.
        addSpare(m_spareReaders, handle);
    }
    m_publicationMatched = true;
    if (m_handler.load() == nullptr) {
        CLIENT_LOG << "未设置handler";
        return;
    }
    if (!m_targetGuid.isValid()) {
        CLIENT_LOG << "Reader未匹配";
        return;
    }
    reportIfBothMatched("与reader匹配的对端信息一致，回调连接状态", "与reader匹配的对端信息不一致");
}

void CTelecomClient::Private::onConnectionLosted(const CInstanceHandle& handle)
{
    if (handle != m_targetGuid) {
        // A lost spare is forgotten so that it cannot be adopted later; the present connection is
        // not affected.
        dropSpare(m_spareWriters, handle);
        CLIENT_LOG << "不为首次连接的服务器，当前为" << handle;
        return;
    }
    m_matched = false;
    m_targetGuid = NULL_HANDLE;
    // This comes before the branches because the report state must be reset even when there is no
    // handler or the other side is already gone.
    const bool reported = endReport();
    if (m_handler.load() == nullptr) {
        CLIENT_LOG << "未设置handler";
    } else if (m_publicationMatchedGuid.isValid()) {
        reportLost("回调Reader断开状态", reported);
    } else {
        CLIENT_LOG << "Writer已断开";
    }
    // Adoption comes last, so the handler hears of the loss before a successor can be reported as
    // connected.
    adoptSpareWriter();
}

void CTelecomClient::Private::onPublicationLosted(const CInstanceHandle& handle)
{
    if (handle != m_publicationMatchedGuid) {
        dropSpare(m_spareReaders, handle);
        CLIENT_LOG << "不为首次连接的服务器订阅者，当前为" << handle;
        return;
    }
    m_publicationMatchedGuid = NULL_HANDLE;
    m_publicationMatched = false;
    const bool reported = endReport();
    if (m_handler.load() == nullptr) {
        CLIENT_LOG << "未设置handler";
    } else if (m_targetGuid.isValid()) {
        // Whichever side goes first reports the loss. When the other follows, m_reported is
        // already false unless a new pair was reported in between, so the handler is not told
        // twice.
        reportLost("回调Writer断开状态", reported);
    } else {
        CLIENT_LOG << "Reader已断开";
    }
    adoptSpareReader();
}

CTelecomClient::CTelecomClient() : d(new Private) {}

// The destructor of Private disconnects, so deleting a connected client also stops its threads and
// releases its endpoints.
CTelecomClient::~CTelecomClient() { delete d; }

bool CTelecomClient::connect(const std::string& serverName, CTelecomHandler* handler)
{
    return d->connect(serverName, handler);
}

void CTelecomClient::disconnect() { d->disconnect(); }

int CTelecomClient::request(const base::CByteArray& requestData, base::CByteArray* replyData, int waitMs)
{
    return d->request(requestData, replyData, waitMs);
}

int CTelecomClient::send(const base::CByteArray& data) { return d->send(data); }

CTelecomClient::State CTelecomClient::state() const { return d->state(); }

void CTelecomClient::resetHandler(CTelecomHandler* handler) { d->resetHanlder(handler); }

unsigned long long CTelecomClient::droppedMessages() const { return d->droppedMessages(); }

}  // namespace net
