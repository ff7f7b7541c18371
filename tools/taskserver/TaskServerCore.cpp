/*
 * Plays the task server towards the models of one task. The loop calls onMessage, which records
 * greetings, decodes answers and queues them in m_received; a greeted model moves from m_greeted
 * to m_clients once its reader knows this server's writer, and is then sent the server
 * information. Callers use the send methods and pick up answers with waitFor or takeAll. Tables,
 * queue and counters are shared under m_mutex, which is not recursive, so admitKnownClients and
 * the sends run after it is released. Nothing can be sent before start() has succeeded.
 */
#include "tools/taskserver/TaskServerCore.h"

#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "QNBase/QNTimestamp.h"

namespace taskserver {

namespace {

// The identity's raw bytes as a table key. The length is given because the bytes may include
// zeros.
std::string key(const net::CInstanceHandle& h)
{
    return std::string(reinterpret_cast<const char*>(h.value()), sizeof h.val);
}

// A control-message header; a greeting is one alone.
const int kHeaderBytes = 36;
// More greeting identities than any task has models are not kept.
const size_t kMaxGreeted = 10000;

// When the parse fails, the payload stays as decode() set it: empty.
template <class M>
bool decodeInto(aub::MessageParser& parser, Received* out)
{
    M message;
    if (!parser.parse(message)) return false;
    out->payload = message.value();
    return true;
}

// The catalogue's payload classes, read only through the parser.
template <class T>
class Incoming : public aub::MessagePacket<T> {
public:
    Incoming() : aub::MessagePacket<T>(aub::CT_MODEL, 0, 0) {}
    AUB_MESSAGE_CLASS(Incoming)
};

// A control message without payload: the header alone, no project fields.
class HeaderOnly : public aub::AbstractMessage {
public:
    explicit HeaderOnly(int subType) : aub::AbstractMessage(aub::CT_MODEL, aub::MT_TASK_CONTROL, subType) {}
    AUB_MESSAGE_CLASS(HeaderOnly)
};

}  // namespace

std::string messageKind(int mainType, int subType)
{
    struct Kind {
        int main, sub;
        const char* what;
    };
    // The handshake goes to the server, the server information comes back.
    static const Kind kinds[] = {
        {aub::MT_HANDSHAKE, 0, "greeting"},
        {aub::MT_TASK_CONTROL, aub::TASK_CTRL_QUERY, "task query"},
        {aub::MT_TASK_CONTROL, aub::TASK_CTRL_QUERY_REPLY, "task-query answer"},
        {aub::MT_TASK_CONTROL, aub::TASK_CTRL_INIT_DESIGN, "design"},
        {aub::MT_TASK_CONTROL, aub::TASK_CTRL_INIT_DESIGN_REPLY, "design answer"},
        {aub::MT_TASK_CONTROL, aub::TASK_CTRL_INIT_PARAM, "initial parameters"},
        {aub::MT_TASK_CONTROL, aub::TASK_CTRL_INIT_PARAM_REPLY, "parameters answer"},
        {aub::MT_TASK_CONTROL, aub::TASK_CTRL_COMMAND, "command"},
        {aub::MT_TASK_CONTROL, aub::TASK_CTRL_COMMAND_REPLY, "command receipt"},
        {aub::MT_TASK_CONTROL, aub::TASK_CTRL_COMMAND_RESULT, "command result"},
        {aub::MT_TASK_CONTROL, aub::TASK_CTRL_EVENT, "event"},
        {aub::MT_TASK_CONTROL, aub::TASK_CTRL_EVENT_REPLY, "event receipt"},
        {aub::MT_TASK_CONTROL, aub::TASK_CTRL_EVENT_RESULT, "event result"},
        {aub::MT_TASK_CONTROL, aub::TASK_CTRL_RELEASE, "release"},
        {aub::MT_TASK_CONTROL, aub::TASK_CTRL_RELEASE_REPLY, "release answer"},
        {aub::MT_TASK_CONTROL, aub::TASK_CTRL_MODEL_STATUS_REQUEST, "status request"},
        {aub::MT_TASK_CONTROL, aub::TASK_CTRL_MODEL_STATUS_REPORT_PERIOD_SET, "report period"},
        {aub::MT_TASK_MONITOR, aub::TASK_MON_RUN_ROUND, "run-round report"},
        {aub::MT_TASK_MONITOR, aub::TASK_MON_IO_STATUS, "IO status report"},
        {aub::MT_TASK_MONITOR, aub::TASK_MON_CUSTOM_STATE, "custom state"},
        {aub::MT_TASK_MONITOR, aub::TASK_MON_LOG, "log record"},
    };
    // A pair missing from the table is shown by its two numbers alone.
    std::string text = std::to_string(mainType) + "/" + std::to_string(subType);
    for (const Kind& k : kinds)
        if (k.main == mainType && k.sub == subType) return text + " (" + k.what + ")";
    return text;
}

CTaskServerCore::CTaskServerCore(const std::string& taskUuid, const Settings& settings)
    : m_serverName(aub::TaskServerName(taskUuid)), m_settings(settings)
{
}

CTaskServerCore::~CTaskServerCore() { stop(); }

bool CTaskServerCore::start()
{
    if (m_connection) return true;
    // Held locally until it proves valid, so a failed start leaves m_connection empty and can be
    // tried again.
    std::unique_ptr<net::CMessageConnection> connection(new net::CMessageConnection(m_serverName, false));
    if (!connection->isValid()) return false;
    m_connection = std::move(connection);
    // The handler is set before the loop runs, so no message arrives without one, and m_connection
    // is already in place for the callbacks that use it.
    m_loop.setHandler(this);
    m_loop.startLoop(m_connection->reader());
    return true;
}

void CTaskServerCore::stop()
{
    if (!m_connection) return;
    // The loop reads from the connection's reader, so it ends before the connection is destroyed.
    // Queued messages and tables are left as they are.
    m_loop.exitLoop();
    m_connection.reset();
}

// Copies of the admitted models; one that greeted but is not yet admitted is left out.
std::vector<ClientInfo> CTaskServerCore::clients()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<ClientInfo> all;
    for (const auto& entry : m_clients) all.push_back(entry.second);
    return all;
}

bool CTaskServerCore::waitClients(size_t n, int64_t waitMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Counts admitted models, not greetings, and an n of 0 is met at once. A later refusal can
    // lower the count again.
    return m_cv.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return m_clients.size() >= n; });
}

// Also false for a type without a case below, though the header is filled in: onMessage still
// queues such a message from a known writer, and waitFor finds it by its types.
bool CTaskServerCore::decode(const base::CByteArray& bytes, Received* out)
{
    out->decoded = false;
    // Reset first, so that a parse that fails or throws leaves no earlier payload in a record used
    // again.
    out->payload = std::monostate();
    out->raw = bytes;
    out->size = static_cast<size_t>(bytes.size());
    try {
        aub::MessageParser parser(bytes);
        out->header = parser.header();
        const int main = out->header.messageMainType;
        const int sub = out->header.messageSubType;
        // A greeting is complete with its header, as is the release answer below; neither has a
        // payload to parse.
        if (main == aub::MT_HANDSHAKE) {
            out->decoded = true;
        } else if (main == aub::MT_TASK_CONTROL) {
            switch (sub) {
            case aub::TASK_CTRL_QUERY_REPLY: out->decoded = decodeInto<Incoming<aub::ModelEntity>>(parser, out); break;
            case aub::TASK_CTRL_INIT_DESIGN_REPLY:
                out->decoded = decodeInto<Incoming<aub::ModelInitDesignReplyData>>(parser, out);
                break;
            case aub::TASK_CTRL_INIT_PARAM_REPLY:
            case aub::TASK_CTRL_EVENT_REPLY: out->decoded = decodeInto<Incoming<aub::ReplyResult>>(parser, out); break;
            case aub::TASK_CTRL_COMMAND_REPLY:
                out->decoded = decodeInto<Incoming<aub::TaskControlResult>>(parser, out);
                break;
            case aub::TASK_CTRL_COMMAND_RESULT:
            case aub::TASK_CTRL_EVENT_RESULT: out->decoded = decodeInto<Incoming<aub::ExecuteResult>>(parser, out); break;
            case aub::TASK_CTRL_EVENT: out->decoded = decodeInto<Incoming<aub::EventContext>>(parser, out); break;
            case aub::TASK_CTRL_RELEASE_REPLY: out->decoded = true; break;
            default: break;
            }
        } else if (main == aub::MT_TASK_MONITOR) {
            switch (sub) {
            case aub::TASK_MON_RUN_ROUND: out->decoded = decodeInto<Incoming<aub::ModelRunRound>>(parser, out); break;
            case aub::TASK_MON_IO_STATUS: out->decoded = decodeInto<Incoming<aub::ModelIOStatus>>(parser, out); break;
            case aub::TASK_MON_CUSTOM_STATE:
                out->decoded = decodeInto<Incoming<aub::ModelCustomState>>(parser, out);
                break;
            case aub::TASK_MON_LOG: out->decoded = decodeInto<Incoming<aub::LogContext>>(parser, out); break;
            default: break;
            }
        }
    } catch (const std::runtime_error&) {
        return false;
    }
    return out->decoded;
}

// Works in three steps: cheap refusals under the lock, decoding without it so that a large payload
// does not hold up callers, then filing under the lock again. Waking waiters and sending come
// last, unlocked.
void CTaskServerCore::onMessage(const net::MessageContext& context)
{
    const base::CByteArray& data = context.data;
    const std::string client = key(context.subGuid);
    Received r;
    r.client = context.subGuid;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Anything shorter than a header counts as dropped; messages of refused or unknown senders
        // count as foreign. The test comes before the parser is asked for a header.
        if (data.size() < kHeaderBytes) {
            ++m_dropped;
            return;
        }
        if (m_refused.count(client) != 0) {
            ++m_foreign;
            return;
        }
        // From a writer no model greeted from only a greeting is read: the
        // rest is dropped unread, whatever its size.
        if (!knownWriter(context.pubGuid)) {
            try {
                if (aub::MessageParser(data).header().messageMainType != aub::MT_HANDSHAKE) {
                    ++m_foreign;
                    return;
                }
            } catch (const std::runtime_error&) {
                ++m_foreign;
                return;
            }
        }
    }
    // Decoding needs the whole message, so raw is cut afterwards; r.size keeps the full length.
    const bool decoded = decode(data, &r);
    const bool greeting = decoded && r.header.messageMainType == aub::MT_HANDSHAKE;
    // What callers look at is the decoded record and the message's first bytes.
    if (r.raw.size() > kKeptRawBytes) r.raw = r.raw.left(kKeptRawBytes);
    std::vector<net::CInstanceHandle> release;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (greeting) {
            // Forged greetings of ever new identities must not grow the table without end.
            if (m_greeted.count(client) == 0 && m_greeted.size() >= kMaxGreeted) {
                ++m_foreign;
                return;
            }
            // A repeated greeting refreshes its entry, even with the table full. One from an
            // admitted model puts it in m_greeted again, so it is sent the server information once
            // more.
            ClientInfo& info = m_greeted[client];
            info.subGuid = context.subGuid;
            info.address = r.header.address;
            info.processId = r.header.processId;
            info.writer = context.pubGuid;
            // Two identities are in play: the tables go by the model's reader, this set by its
            // writer, which is what acceptsMessage is given.
            m_writers.insert(key(context.pubGuid));
        } else if (!knownWriter(context.pubGuid)) {
            ++m_foreign;  // a greeting that did not read whole
            return;
        }
        // The task-query answer carries the instance name, so a second holder of a name shows
        // here. A refused answer is not queued.
        if (const auto* entity = std::get_if<aub::ModelEntity>(&r.payload)) {
            if (refuseDuplicate(client, *entity)) {
                release.swap(m_toRelease);
            } else {
                // entity points into r, so the name is copied before r is moved.
                m_names[client] = entity->instanceName;
                m_received.push_back(std::move(r));
            }
        } else {
            m_received.push_back(std::move(r));
        }
    }
    // A refusal has to wake waiters too: waitFor then gives up on that client.
    m_cv.notify_all();
    for (const net::CInstanceHandle& h : release) sendRelease(h);
    // This locks m_mutex itself and would deadlock inside the block above.
    if (greeting) admitKnownClients();
}

bool CTaskServerCore::acceptsMessage(const net::CInstanceHandle& writer, bool compressed)
{
    // A greeting is never compressed: a compressed message of a writer no
    // model greeted from is not worth expanding.
    std::lock_guard<std::mutex> lock(m_mutex);
    // An uncompressed message passes here whoever wrote it; onMessage sorts it out.
    if (!compressed || knownWriter(writer)) return true;
    ++m_foreign;
    return false;
}

// The caller holds m_mutex.
bool CTaskServerCore::knownWriter(const net::CInstanceHandle& writer) const
{
    return m_writers.count(key(writer)) != 0;
}

// Called under m_mutex before the newcomer's name is filed. The first holder keeps a name: with
// pid 100 admitted as "radar", pid 200 answering as "radar" is struck from the tables, queued for
// release and remembered in m_refused with the reason.
bool CTaskServerCore::refuseDuplicate(const std::string& client, const aub::ModelEntity& entity)
{
    // Models without a name do not clash with each other.
    if (entity.instanceName.empty()) return false;
    for (const auto& named : m_names) {
        if (named.first == client || named.second != entity.instanceName) continue;
        // A holder whose reader has gone (a model that left and joined anew
        // under another identity) no longer holds its name.
        const ClientInfo* holder = nullptr;
        auto admitted = m_clients.find(named.first);
        if (admitted != m_clients.end()) {
            if (m_connection && !m_connection->writer()->knownBy(admitted->second.subGuid)) continue;
            holder = &admitted->second;
        } else {
            // A model still waiting for admission holds its name too; one in neither table holds
            // nothing.
            auto greeted = m_greeted.find(named.first);
            if (greeted == m_greeted.end()) continue;
            holder = &greeted->second;
        }
        unsigned int pid = 0;
        net::CInstanceHandle handle;
        // A model that greeted again after its admission is in both tables. m_greeted comes second
        // and wins, which gives the process id of the newest greeting.
        for (const auto* table : {&m_clients, &m_greeted}) {
            auto it = table->find(client);
            if (it != table->end()) {
                pid = it->second.processId;
                handle = it->second.subGuid;
            }
        }
        m_refused[client] = "model pid " + std::to_string(pid) + " refused: instance name \"" + entity.instanceName +
                            "\" is already in the task (pid " + std::to_string(holder->processId) + ")";
        // The writers go first, since they are found through the entries erased next.
        for (auto* table : {&m_clients, &m_greeted}) {
            auto it = table->find(client);
            if (it != table->end()) m_writers.erase(key(it->second.writer));
        }
        m_clients.erase(client);
        m_greeted.erase(client);
        m_names.erase(client);
        // Only queued, as m_mutex is held here: onMessage sends the release after unlocking.
        if (handle.isValid()) m_toRelease.push_back(handle);
        return true;
    }
    return false;
}

bool CTaskServerCore::refused(const net::CInstanceHandle& client, std::string* why)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_refused.find(key(client));
    if (it == m_refused.end()) return false;
    if (why != nullptr) *why = it->second;
    return true;
}

// A new match may be the one a greeted model was waiting for.
void CTaskServerCore::onPublicationMatched(const net::CInstanceHandle&) { admitKnownClients(); }

int CTaskServerCore::onLoopTurn()
{
    // While a model waits for admission the short value applies: with 10 against the 100 of
    // kAskMs, about every tenth turn asks again.
    const int kIdleMs = 200, kAwaitMs = 10;
    return admitKnownClients() ? kAwaitMs : kIdleMs;
}

// True while a greeted model is still waiting. Greetings, new matches and loop turns all lead
// here, so the first of them after the reader knows the writer admits the model.
bool CTaskServerCore::admitKnownClients()
{
    const int kAskMs = 100;
    std::vector<net::CInstanceHandle> admitted;
    bool waiting = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Read once for the whole pass, so all waiting models are asked in the same turn, at most
        // once per 100 ms.
        const bool ask = m_askTimer.hasExpired(kAskMs);
        for (auto it = m_greeted.begin(); m_connection && it != m_greeted.end();) {
            net::CMessageWriter& writer = *m_connection->writer();
            if (writer.knownBy(it->second.subGuid)) {
                admitted.push_back(it->second.subGuid);
                // Copied before erase() makes the iterator invalid; erase() returns the next
                // entry, so the loop must not step on by itself.
                m_clients[it->first] = it->second;
                it = m_greeted.erase(it);
                continue;
            }
            // A writer with nothing to send sends no heartbeats: ask.
            if (ask) writer.askKnown(it->second.subGuid);
            waiting = true;
            ++it;
        }
        if (ask) m_askTimer.restart();
    }
    if (!admitted.empty()) {
        // A caller in waitClients may wake before the server information has gone out.
        m_cv.notify_all();
        for (const net::CInstanceHandle& client : admitted) sendServerInfo(client);
    }
    return waiting;
}

// Takes the oldest matching message out of the queue. An invalid client handle matches every
// sender.
bool CTaskServerCore::waitFor(const net::CInstanceHandle& client, int mainType, int subType, int64_t waitMs,
                              Received* out)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    auto found = m_received.end();
    // The predicate ends the wait for a message and for a refusal alike; this flag tells them
    // apart. A refusal wins over messages still queued from that client.
    bool refusedClient = false;
    const bool arrived = m_cv.wait_for(lock, std::chrono::milliseconds(waitMs), [&] {
        // A refused client's answers are dropped: none will come.
        if (client.isValid() && m_refused.count(key(client)) != 0) return refusedClient = true;
        for (auto it = m_received.begin(); it != m_received.end(); ++it) {
            if ((!client.isValid() || it->client == client) && it->header.messageMainType == mainType &&
                it->header.messageSubType == subType) {
                found = it;
                return true;
            }
        }
        return false;
    });
    // The lock is held from the predicate's last run to the erase below, so found is still valid.
    if (!arrived || refusedClient) return false;
    // With out null the message is discarded, not left in the queue.
    if (out != nullptr) *out = std::move(*found);
    m_received.erase(found);
    return true;
}

std::vector<Received> CTaskServerCore::received()
{
    // Copies the queue and leaves it as it is, unlike waitFor and takeAll.
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::vector<Received>(m_received.begin(), m_received.end());
}

// Does not wait. Matches from all models are appended to *out in queue order, and are removed and
// counted even when out is null.
size_t CTaskServerCore::takeAll(int mainType, int subType, std::vector<Received>* out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    size_t n = 0;
    for (auto it = m_received.begin(); it != m_received.end();) {
        if (it->header.messageMainType != mainType || it->header.messageSubType != subType) {
            ++it;
            continue;
        }
        if (out != nullptr) out->push_back(std::move(*it));
        it = m_received.erase(it);
        ++n;
    }
    return n;
}

unsigned long long CTaskServerCore::dropped() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_dropped;
}

unsigned long long CTaskServerCore::foreign() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_foreign;
}

int CTaskServerCore::sendRaw(const net::CInstanceHandle& client, const base::CByteArray& bytes)
{
    // Before start() and after stop() there is no writer to send with.
    if (!m_connection) return -1;
    return m_connection->writer()->send(0, client, bytes, client);
}

int CTaskServerCore::sendMessage(const net::CInstanceHandle& client, aub::AbstractMessage& msg)
{
    return sendRaw(client, msg.toBuffer());
}

int CTaskServerCore::sendServerInfo(const net::CInstanceHandle& client)
{
    aub::MsgServerInfo msg;
    // The answer bears the same types as the greeting; only the direction tells the two apart.
    msg.header().messageMainType = aub::MT_HANDSHAKE;
    msg.header().messageSubType = 0;
    aub::ServerInfo& info = msg.value();
    info.version = aub::Version::current();
    info.name = m_settings.name;
    info.mainAddress = msg.header().address;
    info.datahost.userName = m_settings.userName;
    info.datahost.password = m_settings.password;
    info.processId = static_cast<unsigned int>(::getpid());
    info.startTime = static_cast<int64_t>(base::CTimestamp::now());
    return sendMessage(client, msg);
}

// The answer, TASK_CTRL_QUERY_REPLY, brings the instance name on which refuseDuplicate decides.
int CTaskServerCore::sendTaskQuery(const net::CInstanceHandle& client, const aub::TaskInfo& info)
{
    aub::MsgTaskQuery msg;
    msg.value() = info;
    return sendMessage(client, msg);
}

// Answered by TASK_CTRL_INIT_DESIGN_REPLY, which has a payload class of its own.
int CTaskServerCore::sendInitDesign(const net::CInstanceHandle& client, const aub::ModelInitDesign& design)
{
    aub::MsgInitDesign msg;
    msg.value() = design;
    return sendMessage(client, msg);
}

int CTaskServerCore::sendInitParam(const net::CInstanceHandle& client, const aub::ModelInitParam& param)
{
    aub::MsgInitParam msg;
    msg.value() = param;
    return sendMessage(client, msg);
}

// Receipt and result come back as separate messages, TASK_CTRL_COMMAND_REPLY and
// TASK_CTRL_COMMAND_RESULT, so each needs its own waitFor.
int CTaskServerCore::sendCommand(const net::CInstanceHandle& client, const aub::TaskControlParameter& parameter)
{
    aub::MsgTaskCommand msg;
    msg.value() = parameter;
    return sendMessage(client, msg);
}

// Events run both ways: a model's own arrives as TASK_CTRL_EVENT, while TASK_CTRL_EVENT_REPLY and
// TASK_CTRL_EVENT_RESULT answer one sent here.
int CTaskServerCore::sendEvent(const net::CInstanceHandle& client, const aub::EventContext& context)
{
    aub::MsgTaskEvent msg;
    msg.value() = context;
    return sendMessage(client, msg);
}

// Also used by onMessage to turn away a model whose instance name is taken.
int CTaskServerCore::sendRelease(const net::CInstanceHandle& client)
{
    HeaderOnly msg(aub::TASK_CTRL_RELEASE);
    return sendMessage(client, msg);
}

int CTaskServerCore::sendStatusRequest(const net::CInstanceHandle& client)
{
    HeaderOnly msg(aub::TASK_CTRL_MODEL_STATUS_REQUEST);
    return sendMessage(client, msg);
}

int CTaskServerCore::sendStatusReportInterval(const net::CInstanceHandle& client, long long periodMs)
{
    aub::MsgModelStatusReportIntervalSet msg;
    msg.value() = periodMs;
    return sendMessage(client, msg);
}

}  // namespace taskserver
