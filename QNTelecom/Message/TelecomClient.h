#pragma once
// The requester side of the request/reply layer: connects to one named
// server, tells its handler when the server is reachable both ways, sends
// messages and requests, and hands the server's unsolicited messages to the
// handler on a thread of its own ("CompanionThread").
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "QNBase/QNBlockingQueue.h"
#include "QNBase/QNByteArray.h"
#include "QNBase/QNElapsedTimer.h"
#include "QNBase/QNGate.h"
#include "QNBase/QNMutex.h"
#include "QNBase/QNThread.h"
#include "QNBase/QNWaitCondition.h"
#include "QNTelecom/Message/MessageConnection.h"
#include "QNTelecom/Message/MessageLoop.h"

namespace net {

class CTelecomHandler {
public:
    virtual ~CTelecomHandler() {}
    // An unsolicited message from the server (companion thread).
    virtual void onMessage(const base::CByteArray& data) = 0;
    // True when the server became reachable both ways, false when that ended (loop thread).
    virtual void onConnectStatusChanged(bool connected) = 0;
};

namespace details {

// Pending requests by number, with the replies that came for them.
class CReplyWaiter {
public:
    CReplyWaiter() = default;
    ~CReplyWaiter();
    CReplyWaiter(const CReplyWaiter&) = delete;
    CReplyWaiter& operator=(const CReplyWaiter&) = delete;

    // True when the number was not pending yet.
    bool join(int requestNo);
    // Up to waitMs for the reply (0 or less: only one already there); out gets it.
    bool wait(int requestNo, int waitMs, base::CByteArray* out);
    // Stores the reply of a pending number; others are dropped.
    void notify(int requestNo, const base::CByteArray& data);
    bool exit(int requestNo);
    void clear();
    bool pending(int requestNo);

    struct Data {
        base::CByteArray buffer;
        bool flag = false;
    };

private:
    base::CMutex m_mutex;
    base::CWaitCondition m_cv;
    std::map<int32_t, Data> m_waitSets;
};

// The next request number after the counter's, joined to the waiter: from
// 2147483647 it wraps to 1, and numbers still pending are skipped.
int nextRequestNo(std::atomic<int32_t>& counter, CReplyWaiter& waiter);

class CCompanionThread : public base::CThread {
public:
    CCompanionThread();
    ~CCompanionThread() override;

    void push(const base::CByteArray& data) { m_queue.push(data); }
    void resetHandler(CTelecomHandler* handler) { m_handler = handler; }

protected:
    void run() override;

private:
    base::CBlockingQueue<base::CByteArray> m_queue;
    std::atomic<CTelecomHandler*> m_handler;
};

}  // namespace details

class CTelecomClient {
public:
    enum State { UnconnectedState = 0, ConnectingState = 1, ConnectedState = 2 };
    class Private;

    CTelecomClient();
    ~CTelecomClient();
    CTelecomClient(const CTelecomClient&) = delete;
    CTelecomClient& operator=(const CTelecomClient&) = delete;

    // False, with an ERROR record, when the messaging domain gives no endpoints.
    bool connect(const std::string& serverName, CTelecomHandler* handler);
    void disconnect();
    // 0 when the reply came, -1 otherwise, or the DDS code of a failed write.
    int request(const base::CByteArray& requestData, base::CByteArray* replyData, int waitMs);
    int send(const base::CByteArray& data);
    State state() const;
    void resetHandler(CTelecomHandler* handler);
    // Messages dropped: from writers other than the connected server's, or not expandable.
    unsigned long long droppedMessages() const;

private:
    Private* d;
};

class CTelecomClient::Private : public CMessageHandler {
public:
    Private();
    ~Private() override;
    void onMessage(const MessageContext& context) override;
    void onConnectionMatched(const CInstanceHandle& handle) override;
    void onConnectionLosted(const CInstanceHandle& handle) override;
    void onPublicationMatched(const CInstanceHandle& handle) override;
    void onPublicationLosted(const CInstanceHandle& handle) override;
    bool acceptsWriter(const CInstanceHandle& writer) override;
    int onLoopTurn() override;

    bool connect(const std::string& serverName, CTelecomHandler* handler);
    void disconnect();
    int request(const base::CByteArray& requestData, base::CByteArray* replyData, int waitMs);
    int send(const base::CByteArray& data);
    State state() const;
    void resetHanlder(CTelecomHandler* handler);
    unsigned long long droppedMessages() const;

private:
    void reportIfBothMatched(const char* sameRecord, const char* otherRecord);
    // Tells the handler once the server's reader has shown it knows this
    // client's writer; until then the loop asks again every few ms.
    void reportWhenKnown();
    // Whether the connection had been reported up; it is not any more.
    bool endReport();
    void reportLost(const char* record, bool reported);
    // A server endpoint that matched while another was adopted takes the
    // place of the one lost: a restarted server found before the old one's
    // lease ran out.
    void adoptSpareWriter();
    void adoptSpareReader();

    CInstanceHandle m_guid;
    CInstanceHandle m_targetGuid;
    CInstanceHandle m_publicationMatchedGuid;
    // Open while a connection exists. Every use of the connection from the
    // callers' threads passes it, so that disconnect, which holds it, frees
    // the connection only once the sends under way have ended; senders pass
    // side by side.
    mutable base::CGate m_gate;
    std::unique_ptr<CMessageConnection> m_connection;
    CMessageLoop m_messageLoop;
    std::atomic<bool> m_matched;
    std::atomic<bool> m_publicationMatched;
    details::CReplyWaiter m_waiter;
    std::atomic<int32_t> m_sequenceNo;
    details::CCompanionThread m_companionThread;
    std::atomic<CTelecomHandler*> m_handler;
    std::atomic<unsigned long long> m_foreign;
    // Undecodable messages of readers already gone.
    std::atomic<unsigned long long> m_undecodable;
    // Loop thread only (and disconnect, once the loop has ended).
    std::vector<CInstanceHandle> m_spareWriters;
    std::vector<CInstanceHandle> m_spareReaders;
    bool m_awaitingKnown;
    bool m_reported;
    base::CElapsedTimer m_askTimer;
};

}  // namespace net
