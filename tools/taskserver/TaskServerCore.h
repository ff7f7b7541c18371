#pragma once
// The stand-in task server's core: a replier connection for
// "TASK_SERVER_" + upper-case task UUID, a table of the clients that greeted
// it, builders of every server-to-model message written to one client's
// reader, and every model-to-server message decoded into a record (raw bytes
// kept) that callers wait for by client, main and sub type.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "AubCommonLib/AubMessageEncoding.h"
#include "AubCommonLib/AubTaskControl.h"
#include "AubCommonLib/AubTaskMonitor.h"
#include "QNBase/QNElapsedTimer.h"
#include "QNTelecom/Message/MessageConnection.h"
#include "QNTelecom/Message/MessageLoop.h"

namespace taskserver {

struct Settings {
    std::string name = "TaskServer";
    std::string userName;
    std::string password;
};

// A client that sent the handshake: its identity, the header's sender and
// the DDS writer the handshake came from.
struct ClientInfo {
    net::CInstanceHandle subGuid;
    unsigned int address = 0;
    unsigned int processId = 0;
    net::CInstanceHandle writer;
};

// Payload of a received message; monostate for a header alone (the
// handshake, 301/62) or a type outside the catalogue.
typedef std::variant<std::monostate, aub::ModelEntity, aub::ModelInitDesignReplyData, aub::ReplyResult,
                     aub::TaskControlResult, aub::ExecuteResult, aub::EventContext, aub::ModelRunRound,
                     aub::ModelIOStatus, aub::ModelCustomState, aub::LogContext>
    Payload;

struct Received {
    net::CInstanceHandle client;
    aub::MessageHeader header;
    bool decoded = false;  // header and payload read whole
    Payload payload;
    base::CByteArray raw;  // the first kKeptRawBytes of a stored message
    size_t size = 0;       // bytes of the whole message
};

// A stored record keeps no more of the message's bytes than this.
const int kKeptRawBytes = 65536;

// A message kind's number and what it is, "302/1 (run-round report)"; the
// number alone for a kind outside the exchange.
std::string messageKind(int mainType, int subType);

class CTaskServerCore : public net::CMessageHandler {
public:
    CTaskServerCore(const std::string& taskUuid, const Settings& settings);
    ~CTaskServerCore() override;
    CTaskServerCore(const CTaskServerCore&) = delete;
    CTaskServerCore& operator=(const CTaskServerCore&) = delete;

    // False when the messaging domain gives no endpoints.
    bool start();
    void stop();
    const std::string& serverName() const { return m_serverName; }

    // The clients that greeted it and that its messages reach.
    std::vector<ClientInfo> clients();
    // Until n such clients, up to waitMs.
    bool waitClients(size_t n, int64_t waitMs);

    // Each writes one message to the client's reader; the DDS code, -1 when
    // not started.
    int sendTaskQuery(const net::CInstanceHandle& client, const aub::TaskInfo& info);
    int sendInitDesign(const net::CInstanceHandle& client, const aub::ModelInitDesign& design);
    int sendInitParam(const net::CInstanceHandle& client, const aub::ModelInitParam& param);
    int sendCommand(const net::CInstanceHandle& client, const aub::TaskControlParameter& parameter);
    int sendEvent(const net::CInstanceHandle& client, const aub::EventContext& context);
    int sendRelease(const net::CInstanceHandle& client);
    int sendStatusRequest(const net::CInstanceHandle& client);
    int sendStatusReportInterval(const net::CInstanceHandle& client, long long periodMs);
    int sendServerInfo(const net::CInstanceHandle& client);
    int sendRaw(const net::CInstanceHandle& client, const base::CByteArray& bytes);

    // The oldest record of client (any client when invalid) with main and sub
    // type not yet taken; waits up to waitMs. The record leaves the store.
    bool waitFor(const net::CInstanceHandle& client, int mainType, int subType, int64_t waitMs, Received* out);
    // Every record not yet taken, in arrival order.
    std::vector<Received> received();
    // Takes every record of main and sub type not yet taken, of any client,
    // in arrival order (into out unless null): a caller that is flooded with
    // reports keeps the store small. Returns how many.
    size_t takeAll(int mainType, int subType, std::vector<Received>* out);
    // Messages shorter than a header.
    unsigned long long dropped() const;
    // Messages dropped unread, uncounted by dropped(): those of writers no
    // model greeted from (a compressed one is not even expanded), and those
    // of refused models.
    unsigned long long foreign() const;
    // Why the client was refused (a second model of an instance name already
    // in the task); false when it was not. A refused client leaves the
    // clients, is sent a release, and what it sends later is dropped.
    bool refused(const net::CInstanceHandle& client, std::string* why);

    void onMessage(const net::MessageContext& context) override;
    void onConnectionMatched(const net::CInstanceHandle&) override {}
    void onConnectionLosted(const net::CInstanceHandle&) override {}
    void onPublicationMatched(const net::CInstanceHandle&) override;
    bool acceptsMessage(const net::CInstanceHandle& writer, bool compressed) override;
    int onLoopTurn() override;

    // Decodes a model-to-server message: false when the header or the
    // payload does not read whole.
    static bool decode(const base::CByteArray& bytes, Received* out);

private:
    int sendMessage(const net::CInstanceHandle& client, aub::AbstractMessage& msg);
    // Admits the greeted clients whose readers have acknowledged the reply
    // writer, asks the others to, and answers the admitted ones' greeting;
    // on the loop's thread. Whether some still wait.
    bool admitKnownClients();
    // Under m_mutex: whether a model greeted from the writer.
    bool knownWriter(const net::CInstanceHandle& writer) const;
    // Under m_mutex: refuses client when another model in the task reported
    // the same instance name; true when it did.
    bool refuseDuplicate(const std::string& client, const aub::ModelEntity& entity);

    const std::string m_serverName;
    const Settings m_settings;
    std::unique_ptr<net::CMessageConnection> m_connection;
    net::CMessageLoop m_loop;
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::map<std::string, ClientInfo> m_clients;
    // Greeted before their readers acknowledged the reply writer: a message
    // written to them now could be lost.
    std::map<std::string, ClientInfo> m_greeted;
    base::CElapsedTimer m_askTimer;
    std::deque<Received> m_received;
    unsigned long long m_dropped = 0;
    unsigned long long m_foreign = 0;
    // Writers the greetings came from.
    std::set<std::string> m_writers;
    // Instance name of each client's task-query reply.
    std::map<std::string, std::string> m_names;
    // Refused clients and why.
    std::map<std::string, std::string> m_refused;
    // Releases owed to refused clients, sent outside the lock.
    std::vector<net::CInstanceHandle> m_toRelease;
};

}  // namespace taskserver
