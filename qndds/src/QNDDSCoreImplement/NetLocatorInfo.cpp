// Transport sets: ports by participant index, receive and send sockets, the
// send path and the ping listener's service.
#include "NetLocatorInfo.h"

#include <errno.h>
#include <string.h>

#include <atomic>
#include <new>

#include "Duration_t.h"
#include "NetworkUtility.h"
#include "QNDDSSystemConfigSeam.h"
#include "QNLog.h"
#include "QNMemPool.h"
#include "QNTypeToString.h"

namespace {

// Filter topic for the debug lines of set-up and of the ping listener.
const char* const s_builtinTopic = "BUILTIN_PARTICIPANT_TOPIC_NAME";
// Filter topic for the debug lines of the send path.
const char* const s_netTopic = "QNDDS_NETWORK_TOPIC";
// At most this many probes are accepted per trigger: the timer thread also
// runs heartbeats.
const int s_maxAcceptsPerTrigger = 64;

// The do-while makes the macro one statement, so it can follow an if without braces. Its arguments
// are evaluated while the log lock is held.
#define NL_LOG(type, guid, ...)                                                                              \
    do {                                                                                                    \
        QNLogAquireLock();                                                                                  \
        QNLogToConsole((type), (guid), NULL, 0, __FILE__, __FUNCTION__, __LINE__, __VA_ARGS__);             \
        QNLogReleaseLock();                                                                                 \
    } while (0)

// The message arguments are evaluated only when the number, topic and guid pass the filter, so
// they must have no side effects the code depends on.
#define NL_DEBUG(no, topic, guid, ...)                                                                      \
    do {                                                                                                    \
        QNLogAquireLock();                                                                                  \
        if (QNLogVerifyDebugCondition((no), (topic), (guid))) {                                             \
            QNLogToConsole(QNLOG_ADMIN_INFO, (guid), (topic), (no), __FILE__, __FUNCTION__, __LINE__,       \
                           __VA_ARGS__);                                                                    \
        }                                                                                                   \
        QNLogReleaseLock();                                                                                 \
    } while (0)

// The functions that clear the receive maps do not delete a locator carrying either flag; closing
// it is left to other code.
bool tagged(const QNNetLocator* loc)
{
    return (loc->userKey & (QNNET_USERKEY_AUTO_DELETE | QNNET_USERKEY_ONE_READER)) != 0;
}

// Compares the entity id alone; the guid's prefix plays no part. UDPLocatorInfoInitial opens a
// ping listener only when this holds.
bool isParticipant(const GUID_t& g)
{
    return memcmp(&g.m_entityId, &ENTITYID_PARTICIPANT, sizeof(EntityId_t)) == 0;
}

QN_UINT64 nowMs()
{
    DDS_Time_t t;
    QNGetNowTime(&t);
    // The cast comes before the multiplication, so the seconds are scaled in 64 bits. 5 s and
    // 250000000 ns give 5250.
    return (QN_UINT64)t.sec * 1000u + t.nanosec / 1000000u;
}

// The ports of one domain and participant index. The multicast ones depend on the domain alone, so
// participants share them; the unicast ones must be free for an index to be usable.
struct Ports {
    QN_UINT32 pdpMulticast;
    QN_UINT32 metaMulticast;
    QN_UINT32 userMulticast;
    QN_UINT32 metaUnicast;
    QN_UINT32 userUnicast;
};

// The default RTPS port mapping. Domain 1 with index 2 gives 7650 for both discovery multicasts,
// 7651 for user multicast, 7664 for meta unicast and 7665 for user unicast.
Ports portsOf(QN_UINT32 d, QN_UINT32 p)
{
    Ports r;
    r.pdpMulticast = 7400 + 250 * d;
    r.metaMulticast = r.pdpMulticast;
    r.userMulticast = 7401 + 250 * d;
    r.metaUnicast = 7410 + 250 * d + 2 * p;
    r.userUnicast = 7411 + 250 * d + 2 * p;
    return r;
}

// Every port of index p stays a 16-bit port.
bool portsFit(QN_UINT32 d, QN_UINT32 p)
{
    // The user unicast port is the highest of the five, so testing it covers the rest. Domain 232
    // starts at 65411 and allows indexes up to 62; domain 233 starts at 65661 and has none.
    return (QN_UINT64)7411 + 250ull * d + 2ull * p <= 65535ull;
}

// The usable IPv4 interface addresses, or 127.0.0.1 alone when there is none
// (also when the list comes back empty after a non-zero count).
QN_INT32 interfaceAddrs(const GUID_t* guid, QN_UINT32** out, QN_UINT32* num)
{
    // Returns 0 and a list the caller must release with QNDealloc, or -3, -4 or -1 when counting,
    // allocating or listing fails. On failure nothing is left for the caller to free.
    int n = QNGetIPv4AddrNumbers();
    if (n < 0) {
        NL_LOG(QNLOG_ERROR, guid, "local(%s) get MAC/IP numbers failed(%d)", GuidToString(guid), n);
        return -3;
    }
    // Room for at least one entry, because the loopback address is stored in the same list when no
    // interface is found.
    QN_UINT32 cap = n > 0 ? (QN_UINT32)n : 1;
    QN_UINT32* list = static_cast<QN_UINT32*>(QNMalloc(NULL, cap * 4));
    QN_UINT32* masks = static_cast<QN_UINT32*>(QNMalloc(NULL, cap * 4));
    if (list == NULL || masks == NULL) {
        NL_LOG(QNLOG_ERROR, guid, "local(%s) malloc(%u) for iplist failed.", GuidToString(guid), cap * 4);
        if (list != NULL) {
            QNDealloc(NULL, list);
        }
        if (masks != NULL) {
            QNDealloc(NULL, masks);
        }
        return -4;
    }
    int got = 0;
    if (n > 0) {
        got = QNGetIPv4AddrList(list, masks, cap);
        if (got < 0) {
            NL_LOG(QNLOG_ERROR, guid, "local(%s) QNGetIPv4AddrList failed(%d).", GuidToString(guid), got);
            QNDealloc(NULL, list);
            QNDealloc(NULL, masks);
            return -1;
        }
        if (got != n) {
            NL_LOG(QNLOG_WARNING, guid, "local(%s) QNGetIPv4AddrList return(%d) expected(%d).", GuidToString(guid),
                   got, n);
        }
    }
    // The masks are needed only to satisfy the call above; callers work with the addresses.
    QNDealloc(NULL, masks);
    if (got <= 0) {
        // Each participant of a host without an address comes here: once a
        // process says it (a loopback-only namespace printed it 64 times a run).
        static std::atomic<bool> told(false);
        if (!told.exchange(true))
            NL_LOG(QNLOG_WARNING, guid, "can not get available ipv4 address use loopback.");
        // Kept in network byte order, the form in which the sockets take the address later.
        list[0] = htonl(INADDR_LOOPBACK);
        got = 1;
    }
    *out = list;
    *num = (QN_UINT32)got;
    return 0;
}

void deleteLogged(QNNetLocator* loc)
{
    QNNetDeleteLocator(loc);
}

// The receive buffer (a failure only warns) and the address to bind; false
// when the locator gives no address.
bool prepareRecvSocket(QNNetLocator* loc, const Locator_t* locator, const GUID_t* g, QNNetSocksAddr* addr)
{
    // Runs before the bind for UDP and TCP receive sockets alike, with the buffer size taken from
    // the system configuration.
    QN_INT32 rcv = (QN_INT32)g_qnddsSysConfig.m_loptRecvBufSize;
    QNNetECode r = QNNetSetOption(loc, QNNET_LOPT_RCVBUF, &rcv, NULL, 0);
    if (r != QNNET_SUCCEED) {
        NL_LOG(QNLOG_WARNING, g, "local(%s) set locator(%s) recv buffer(%u) failed(%d)", GuidToString(g),
               LocatorToString(locator), (unsigned)rcv, (int)r);
    }
    // Windows binds a group's sockets to the wildcard address and the group's port.
    const bool group = locator->address[12] >= 224 && locator->address[12] <= 239;
    // The IPv4 address occupies the last four of the 16 address bytes, so byte 12 is its first
    // octet and 224 to 239 is the multicast range. A unicast address is bound as given.
    if (QNNetSocksAddrFromLocator(locator, addr, QNNET_BIND_GROUP_TO_WILDCARD && group) == NULL) {
        NL_LOG(QNLOG_ERROR, g, "local(%s) transform locator(%s) failed.", GuidToString(g), LocatorToString(locator));
        return false;
    }
    return true;
}

}  // namespace

// Treats the structure as an array of LocatorList_t. This works only while every member is such a
// list: a new list is then covered without a change here, while a member of another type would be
// overwritten as if it were one.
void DPLocatorInfoInitial(DPLocatorInfo* info)
{
    LocatorList_t* lists = reinterpret_cast<LocatorList_t*>(info);
    for (size_t i = 0; i < sizeof(DPLocatorInfo) / sizeof(LocatorList_t); ++i) {
        LocatorListInitial(&lists[i]);
    }
}

// Walks the structure by the same layout rule as DPLocatorInfoInitial, which must have run first
// so that each list is in a defined state.
void DPLocatorInfoClear(DPLocatorInfo* info)
{
    LocatorList_t* lists = reinterpret_cast<LocatorList_t*>(info);
    for (size_t i = 0; i < sizeof(DPLocatorInfo) / sizeof(LocatorList_t); ++i) {
        LocatorListClear(&lists[i]);
    }
}

// Fills in the port found by the index search. Only UDP entries still at 0 change; a configured
// port stays, and so does one the system chose, which is already stored in the entry.
QN_INT32 LocatorListUDPAssignPort(LocatorList_t* list, QN_UINT32 port)
{
    for (QN_UINT32 i = 0; i < list->m_size; ++i) {
        Locator_t* l = LocatorListAt(list, i);
        if (l->kind == LOCATOR_KIND_UDPv4 && l->port == 0) {
            l->port = port;
        }
    }
    return 0;
}

// The TCP counterpart. A list can mix both kinds, and the TCP search may settle on another index,
// so each kind is filled from its own search.
QN_INT32 LocatorListTCPAssignPort(LocatorList_t* list, QN_UINT32 port)
{
    for (QN_UINT32 i = 0; i < list->m_size; ++i) {
        Locator_t* l = LocatorListAt(list, i);
        if (l->kind == LOCATOR_KIND_TCPv4 && l->port == 0) {
            l->port = port;
        }
    }
    return 0;
}

// Also fits a half-built object, because m_locatorNum counts only sockets that were fully set up.
// Resetting the fields makes a second call find nothing.
QN_INT32 UDPRecvLocatorInfoFinalize(UDPRecvLocatorInfo* self)
{
    for (QN_UINT32 i = 0; i < self->m_locatorNum; ++i) {
        if (self->m_locators[i] != NULL && !tagged(self->m_locators[i])) {
            deleteLogged(self->m_locators[i]);
        }
    }
    if (self->m_locators != NULL) {
        QNDealloc(NULL, self->m_locators);
    }
    self->m_locators = NULL;
    self->m_locatorNum = 0;
    return 0;
}

// Opens one socket for a unicast address, but one per interface for a multicast address, since
// each joins the group on its own interface. Returns 0, 1 when testBind is set and the port is
// taken, or a negative code. After a failure, sockets from earlier rounds are still in self, and
// the caller has to run UDPRecvLocatorInfoFinalize. The memset drops old contents, so a used
// object must be finalized first.
QN_INT32 UDPRecvLocatorInfoInitial(UDPRecvLocatorInfo* self, const Locator_t* locator, bool testBind,
                                   const QN_UINT32* ifAddrs, QN_UINT32 ipNum, const GUID_t* debugGuid)
{
    const bool multicast = LocatorIsMulticast(locator);
    const QN_UINT32 n = multicast ? ipNum : 1;
    memset(self, 0, sizeof(*self));
    self->m_locators = static_cast<QNNetLocator**>(QNMalloc(NULL, n * sizeof(QNNetLocator*)));
    if (self->m_locators == NULL) {
        NL_LOG(QNLOG_ERROR, debugGuid, "local(%s) malloc(%u) for m_locators failed.", GuidToString(debugGuid),
               (unsigned)(n * sizeof(QNNetLocator*)));
        return -1;
    }
    memset(self->m_locators, 0, n * sizeof(QNNetLocator*));
    for (QN_UINT32 i = 0; i < n; ++i) {
        QNNetLocator* loc = QNNetCreateLocator(QNNET_IPv4_UDP_LOCATOR, NULL, 0, QNNET_COPT_MUTEX);
        if (loc == NULL) {
            NL_LOG(QNLOG_ERROR, debugGuid, "local(%s) create udp locator failed.", GuidToString(debugGuid));
            return -2;
        }
        QNNetSocksAddr addr;
        if (!prepareRecvSocket(loc, locator, debugGuid, &addr)) {
            deleteLogged(loc);
            return -3;
        }
        QNNetECode r;
        if (multicast) {
            QN_INT32 one = 1;
            // Has to precede the bind. It lets the sockets of the several interfaces, and other
            // participants on this host, share the group's port. Unicast sockets go without it, so
            // a taken port shows up as a bind error, which the index search relies on.
            r = QNNetSetOption(loc, QNNET_LOPT_REUSEADDR, &one, NULL, 0);
            if (r != QNNET_SUCCEED) {
                NL_LOG(QNLOG_ERROR, debugGuid, "local(%s) set locator(%s) port(%d) resueaddr option failed(%d)",
                       GuidToString(debugGuid), LocatorToString(locator), (int)locator->port, (int)r);
                deleteLogged(loc);
                return -4;
            }
        }
        r = QNNetBind(loc, &addr, 0);
        if (r != QNNET_SUCCEED) {
            // While searching, a port in use or denied only means that the next index should be
            // tried, so it is reported as 1 with a debug line. With a configured port the same
            // error is final and returns -5.
            if (testBind && (r == QNNET_EADDRINUSE || r == QNNET_EACCES)) {
                NL_DEBUG(320, s_builtinTopic, debugGuid, "local(%s) bind addr(%s) failed(%d).",
                         GuidToString(debugGuid), QNNetSocksAddrToString(&addr), (int)r);
                deleteLogged(loc);
                return 1;
            }
            NL_LOG(QNLOG_ERROR, debugGuid, "local(%s) bind addr(%s) failed(%d)", GuidToString(debugGuid),
                   LocatorToString(locator), (int)r);
            deleteLogged(loc);
            return -5;
        }
        NL_DEBUG(321, s_builtinTopic, debugGuid, "local(%s) bind addr(%s).", GuidToString(debugGuid),
                 QNNetSocksAddrToString(&addr));
        if (multicast) {
            QN_UINT32 group;
            // Copied as raw bytes, which keeps the network byte order of the locator's address.
            memcpy(&group, locator->address + 12, 4);
            r = QNNetSetOption(loc, QNNET_LOPT_ADD_MEMBERSHIP_NUMERICADDR, &group, &ifAddrs[i], 0);
            if (r != QNNET_SUCCEED) {
                NL_LOG(QNLOG_ERROR, debugGuid, "local(%s) add locator(%s) membership ifAddr(%08x) failed(%d)",
                       GuidToString(debugGuid), LocatorToString(locator), ifAddrs[i], (int)r);
                deleteLogged(loc);
                return -6;
            }
            NL_DEBUG(322, s_builtinTopic, debugGuid, "local(%s) add addr(%s) membership ifAddr(%08x).",
                     GuidToString(debugGuid), LocatorToString(locator), ifAddrs[i]);
            // Besides joining on this interface, the socket also gets it as its outgoing interface
            // for multicast.
            r = QNNetSetOption(loc, QNNET_LOPT_MULTICASTIF_NUMERICADDR, &ifAddrs[i], NULL, 0);
            if (r != QNNET_SUCCEED) {
                NL_LOG(QNLOG_ERROR, debugGuid, "local(%s) set default addr(%s) ifAddr(%08x) failed(%d)",
                       GuidToString(debugGuid), LocatorToString(locator), ifAddrs[i], (int)r);
                deleteLogged(loc);
                return -7;
            }
            NL_DEBUG(323, s_builtinTopic, debugGuid, "local(%s) set default addr(%s) ifAddr(%08x).",
                     GuidToString(debugGuid), LocatorToString(locator), ifAddrs[i]);
        }
        // Stored only after every step succeeded; the failing branches above delete loc
        // themselves, so no socket is deleted twice.
        self->m_locators[i] = loc;
        self->m_locatorNum = i + 1;
    }
    return 0;
}

namespace {

// The two sides differ in the sockets of a receive locator; the walk over a
// list is the same.
struct UdpSide {
    // initialRecvLocator reaches a side only through these names: Map, Info, kind, the debug
    // numbers, map, guid, make, drop and boundPort. TcpSide has to offer the same set.
    typedef UDPLocatorInfo::RecvLocatorMap Map;
    typedef UDPRecvLocatorInfo Info;
    UDPLocatorInfo* self;
    const QN_UINT32* ifAddrs;
    QN_UINT32 ipNum;
    static const QN_UINT32 kind = LOCATOR_KIND_UDPv4;
    static const unsigned ignoreKindNo = 342, ignoreBindNo = 343, findNo = 346, createNo = 345;
    static const char* name() { return "UDPRecvLocatorInfo"; }
    static const char* initName() { return "UDPRecvLocatorInfoInitial"; }
    Map* map() const { return self->m_recvLocatorMap; }
    const GUID_t* guid() const { return &self->m_debugGuid; }
    QN_INT32 make(Info* info, const Locator_t* l, bool testBind) const
    {
        return UDPRecvLocatorInfoInitial(info, l, testBind, ifAddrs, ipNum, guid());
    }
    // Needed because a failed multicast set-up can leave sockets of earlier interfaces in info.
    static void drop(Info* info) { UDPRecvLocatorInfoFinalize(info); }
    // A successful make has stored at least one locator, so index 0 is valid. The socket address
    // holds the port in network order, the map key in host order.
    static QN_UINT32 boundPort(const Info& info) { return ntohs((QN_UINT16)info.m_locators[0]->addr.port); }
};

struct TcpSide {
    typedef TCPLocatorInfo::RecvLocatorMap Map;
    typedef TCPRecvLocatorInfo Info;
    TCPLocatorInfo* self;
    static const QN_UINT32 kind = LOCATOR_KIND_TCPv4;
    static const unsigned ignoreKindNo = 332, ignoreBindNo = 333, findNo = 336, createNo = 335;
    static const char* name() { return "TCPRecvLocatorInfoInitial"; }
    static const char* initName() { return "TCPRecvLocatorInfoInitial"; }
    Map* map() const { return self->m_recvLocatorMap; }
    const GUID_t* guid() const { return &self->m_debugGuid; }
    QN_INT32 make(Info* info, const Locator_t* l, bool testBind) const
    {
        return TCPRecvLocatorInfoInitial(info, l, testBind, guid());
    }
    // Nothing to do: TCPRecvLocatorInfoInitial deletes its single socket on each of its failure
    // paths.
    static void drop(Info*) {}
    static QN_UINT32 boundPort(const Info& info) { return ntohs((QN_UINT16)info.m_locator->addr.port); }
};

// Opens the receive sockets for one list and records them in the side's map under address and
// port. It serves two passes: testBind true takes the entries without a port and tries the
// candidate port, testBind false takes the entries with a configured one. Returns 0, 1 for a port
// conflict in the first pass, or a negative code. It stops at the first failure and leaves earlier
// sockets in the map, so the caller must clear the map before trying again.
template <class Side>
QN_INT32 initialRecvLocator(const Side& side, LocatorList_t* locatorList, QN_UINT32 port, QN_UINT32 kind,
                            bool testBind)
{
    const GUID_t* g = side.guid();
    for (QN_UINT32 i = 0; i < locatorList->m_size; ++i) {
        Locator_t* entry = LocatorListAt(locatorList, i);
        if (entry->kind != Side::kind) {
            NL_DEBUG(Side::ignoreKindNo, s_builtinTopic, g, "local(%s) ignore locator kind(%d)", GuidToString(g),
                     (int)entry->kind);
            continue;
        }
        // Lets an entry through when testBind agrees with its port being 0, so no entry is handled
        // in both passes.
        if (testBind != (entry->port == 0)) {
            NL_DEBUG(Side::ignoreBindNo, s_builtinTopic, g, "local(%s) ignore testBind(%d) for port(%d)",
                     GuidToString(g), (int)testBind, (int)entry->port);
            continue;
        }
        // The entry's port is borrowed for the lookup, the bind and the messages, and has to be
        // put back: the next index attempt recognizes an open entry by its 0.
        const QN_UINT32 remembered = entry->port;
        if (port != 0) {
            entry->port = port;
        }
        // 65536 asks the system for a port.
        if (entry->port == 65536) {
            entry->port = 0;
        }
        typename Side::Map::iterator it = side.map()->find(*entry);
        // An equal address and port is served by the socket already open, and the new purpose is
        // added to its kind bits. In domain 0 discovery and meta multicast both use 7400, so the
        // same group in both lists gives one map entry with both bits. Port 0 skips the lookup
        // because it names no particular port.
        if (entry->port != 0 && it != side.map()->end()) {
            it->second.m_kind |= kind;
            NL_DEBUG(Side::findNo, s_builtinTopic, g, "local(%s) find %s with kind(%d) for locator(%s)",
                     GuidToString(g), Side::name(), (int)kind, LocatorToString(entry));
        } else {
            typename Side::Info info;
            QN_INT32 r = side.make(&info, entry, testBind);
            if (r != 0) {
                entry->port = remembered;
                // A conflict during the search is expected and stays quiet here; the caller logs
                // it as a debug line.
                if (!(testBind && r == 1)) {
                    NL_LOG(QNLOG_ERROR, g, "local(%s) %s(%s) testBind(%d) failed(%d).", GuidToString(g),
                           Side::initName(), LocatorToString(entry), (int)testBind, (int)r);
                }
                Side::drop(&info);
                return r;
            }
            // Read back from the socket, so the map key holds the real port even when the system
            // picked it.
            entry->port = Side::boundPort(info);
            info.m_kind = kind;
            (*side.map())[*entry] = info;
            NL_DEBUG(Side::createNo, s_builtinTopic, g, "local(%s) create %s with kind(%d) for locator(%s)",
                     GuidToString(g), Side::name(), (int)kind, LocatorToString(entry));
        }
        // Only an entry that asked for a system-chosen port keeps the new value, as nothing else
        // in the list would tell which port was bound. An entry that had 0 goes back to 0 until
        // the assign functions run.
        if (remembered != 65536) {
            entry->port = remembered;
        }
    }
    return 0;
}

}  // namespace

// A port of 0 leaves each entry's own port in place, which is how the pass over configured ports
// calls it.
QN_INT32 InitialUDPRecvLocator(UDPLocatorInfo* self, LocatorList_t* locatorList, QN_UINT32 port, QN_UINT32 kind,
                               bool testBind, const QN_UINT32* ifAddrs, QN_UINT32 ipNum)
{
    UdpSide side = {self, ifAddrs, ipNum};
    return initialRecvLocator(side, locatorList, port, kind, testBind);
}

// Closes the sockets but keeps the map object, so the next index attempt can fill it again.
// UDPLocatorInfoCleanup deletes the map itself.
QN_INT32 UDPLocatorInfoClearRecvLocator(UDPLocatorInfo* self)
{
    if (self->m_recvLocatorMap == NULL) {
        return 0;
    }
    for (UDPLocatorInfo::RecvLocatorMap::iterator it = self->m_recvLocatorMap->begin();
         it != self->m_recvLocatorMap->end(); ++it) {
        UDPRecvLocatorInfoFinalize(&it->second);
    }
    self->m_recvLocatorMap->clear();
    return 0;
}

// Opens one send socket per local interface, not per destination; the destinations only decide
// whether multicast sending is needed at all. Without a UDP destination it returns 0 with no
// sockets. Failures return -1 to -3, and sockets stored before that stay in self for
// UDPLocatorInfoCleanup.
QN_INT32 InitialUdpv4MulticastSendLocator(UDPLocatorInfo* self, const QN_UINT32* localIfAddrs,
                                          const QN_UINT32* localPorts, QN_UINT32 localIfAddrNum,
                                          const LocatorList_t* locator)
{
    const GUID_t* g = &self->m_debugGuid;
    self->m_multicastSendLocatorNum = 0;
    const QN_UINT32 dests = locator->m_size;
    if (dests == 0) {
        NL_DEBUG(324, s_builtinTopic, g, "local(%s) ignore multicast send locator", GuidToString(g));
        return 0;
    }
    // There is at least one destination here, so the array has a place for each of the
    // localIfAddrNum sockets stored below.
    const QN_UINT32 room = dests * localIfAddrNum;
    self->m_multicastSendLocator = static_cast<QNNetLocator**>(QNMalloc(NULL, (room > 0 ? room : 1) * sizeof(void*)));
    if (self->m_multicastSendLocator == NULL) {
        NL_LOG(QNLOG_ERROR, g, "local(%s) malloc(%d) for mac addresses failed.", GuidToString(g),
               (int)(room * sizeof(void*)));
        return -1;
    }
    bool anyUdp = false;
    for (QN_UINT32 i = 0; i < dests && !anyUdp; ++i) {
        const Locator_t* l = LocatorListConstAt(locator, i);
        if (l->kind == LOCATOR_KIND_UDPv4) {
            anyUdp = true;
        } else {
            NL_DEBUG(325, s_builtinTopic, g, "local(%s) ignore locator(%s)", GuidToString(g), LocatorToString(l));
        }
    }
    if (!anyUdp) {
        return 0;
    }
    for (QN_UINT32 i = 0; i < localIfAddrNum; ++i) {
        QNNetLocator* loc = QNNetCreateLocator(QNNET_IPv4_UDP_LOCATOR, NULL, 0, 0);
        if (loc == NULL) {
            NL_LOG(QNLOG_ERROR, g, "local(%s) create locator(%s) on ip address(%08x) failed.", GuidToString(g),
                   LocatorToString(LocatorListConstAt(locator, 0)), localIfAddrs[i]);
            return -2;
        }
        QNNetSocksAddr a;
        // A local port of 0 lets the system choose one. Binding to the interface address also
        // records that address in the locator, where the rebuild after a host-unreachable error
        // looks it up.
        QNNetTransNumericAddr(QNNET_ADDR_IPv4, localIfAddrs[i], 0, localPorts[i], &a);
        QNNetECode r = QNNetBind(loc, &a, 0);
        if (r != QNNET_SUCCEED) {
            // Only a warning: the socket is kept, because the interface option set below also
            // steers where multicast leaves.
            NL_LOG(QNLOG_WARNING, g, "local(%s) bind multicast locator to ip(%08x) failed(%d).", GuidToString(g),
                   localIfAddrs[i], (int)r);
        }
        // Counted before the options are set, so a failure below leaves the socket where the
        // clean-up finds it.
        self->m_multicastSendLocator[self->m_multicastSendLocatorNum++] = loc;
        r = QNNetSetOption(loc, QNNET_LOPT_MULTICASTIF_NUMERICADDR, &localIfAddrs[i], NULL, 0);
        if (r != QNNET_SUCCEED) {
            NL_LOG(QNLOG_ERROR, g, "local(%s) set locator(%s) multicast interface(%08x) option failed(%d).",
                   GuidToString(g), QNNetLocatorToString(loc), localIfAddrs[i], (int)r);
            return -3;
        }
        NL_DEBUG(326, s_builtinTopic, g, "local(%s) create send locator(%s) and set interface(%08x).",
                 GuidToString(g), QNNetLocatorToString(loc), localIfAddrs[i]);
        QN_INT32 ttl = 64;
        QN_UINT32 len = 4;
        r = QNNetSetOption(loc, QNNET_LOPT_SET_TTL, &ttl, &len, 0);
        if (r != QNNET_SUCCEED) {
            // Not fatal either: sending goes on with the TTL the socket already has.
            NL_LOG(QNLOG_WARNING, g, "local(%s) set TTL(%d) failed(%d)", GuidToString(g), ttl, (int)r);
        }
    }
    return 0;
}

// Sets up UDP in a fixed order: lock, map and interface list, then the search for a participant
// index whose ports are all free, the configured ports, the ping listener, the final ports in the
// lists, and the send sockets. m_debugGuid must be set before, since it labels the messages and
// decides about the listener. A step runs only while ret is 0, and each failure has its own
// negative code. What was built before a failure stays in self for UDPLocatorInfoCleanup.
QN_INT32 UDPLocatorInfoInitial(UDPLocatorInfo* self, QN_UINT32 domainId, DPLocatorInfo* li)
{
    const GUID_t* g = &self->m_debugGuid;
    // The flag keeps the lock from being initialized twice and tells senders that it may be used.
    if (!self->m_mcastLockReady) {
        // Writers first: a rebuild must not wait behind an endless stream of
        // sends. No sender takes it twice.
        pthread_rwlockattr_t attr;
        pthread_rwlockattr_init(&attr);
#ifdef __GLIBC__ /* writer preference is a glibc choice */
        pthread_rwlockattr_setkind_np(&attr, PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP);
#endif
        pthread_rwlock_init(&self->m_mcastLock, &attr);
        pthread_rwlockattr_destroy(&attr);
        self->m_mcastLockReady = true;
    }
    self->m_recvLocatorMap = new (std::nothrow) UDPLocatorInfo::RecvLocatorMap();
    if (self->m_recvLocatorMap == NULL) {
        NL_LOG(QNLOG_ERROR, g, "local(%s) new m_recvLocatorMap for domainId(%u) failed.", GuidToString(g), domainId);
        return -1;
    }
    QN_UINT32* ifAddrs = NULL;
    QN_UINT32 ipNum = 0;
    QN_INT32 r = interfaceAddrs(g, &ifAddrs, &ipNum);
    // Nothing has to be freed on this return: interfaceAddrs releases its lists when it fails, and
    // the map is left to the clean-up.
    if (r != 0) {
        return r;
    }
    QN_INT32 ret = 0;
    QNNetLocator* ping = NULL;
    Ports ports = portsOf(domainId, 0);
    bool found = false;
    // One row of the search: the list, the port this index gives it, the kind bit, the code
    // returned on a hard failure, and the names for the messages.
    struct Step {
        LocatorList_t* list;
        QN_UINT32 port;
        QN_UINT32 kind;
        QN_INT32 fail;
        const char* name;
        unsigned debugNo;
        const char* what;
    };
    // An index counts as free only when every socket of the attempt could be bound. A conflict
    // anywhere discards the attempt and raises p; a hard failure sets ret, which ends the loop
    // through its condition.
    for (QN_UINT32 p = 0; p <= NETLOCATOR_MAX_PARTICIPANT_INDEX && !found && ret == 0; ++p) {
        // Ports past 65535 would wrap to other ports: the search ends here.
        if (!portsFit(domainId, p)) {
            break;
        }
        ports = portsOf(domainId, p);
        // Rebuilt for each index, since the unicast ports change with p. The two discovery rows
        // share a port, so the second can reuse the socket opened by the first when the addresses
        // match.
        Step steps[5] = {
            {&li->m_dpRecvMulticastAddrs, ports.pdpMulticast, PORT_RELATED_PDP_KIND, -5, "m_dpRecvMulticastAddrs", 352,
             "multicast"},
            {&li->m_metaMulticastAddrs, ports.metaMulticast, PORT_RELATED_META_KIND, -6, "m_metaMulticastAddrs", 353,
             "meta multicast"},
            {&li->m_metaUnicastAddrs, ports.metaUnicast, PORT_RELATED_META_KIND, -7, "m_metaUnicastAddrs", 354,
             "meta unicast"},
            {&li->m_userMulticastAddrs, ports.userMulticast, PORT_RELATED_USER_KIND, -8, "m_userMulticastAddrs", 355,
             "user multicast"},
            {&li->m_userUnicastAddrs, ports.userUnicast, PORT_RELATED_USER_KIND, -9, "m_userUnicastAddrs", 356,
             "user unicast"},
        };
        bool conflict = false;
        for (const Step& s : steps) {
            r = InitialUDPRecvLocator(self, s.list, s.port, s.kind, true, ifAddrs, ipNum);
            if (r == 1) {
                NL_DEBUG(s.debugNo, s_builtinTopic, g, "local(%s) %s(%s) port(%d) conflict(%d) num(%u)",
                         GuidToString(g), s.what, "list", (int)s.port, (int)r, ipNum);
                // Sockets already bound for earlier lists go too. Otherwise the lists would end up
                // on ports of different indexes.
                UDPLocatorInfoClearRecvLocator(self);
                conflict = true;
                break;
            }
            if (r < 0) {
                NL_LOG(QNLOG_ERROR, g, "local(%s) InitialRecvLocator(%s %u) %s auto port failed(%d).",
                       GuidToString(g), "list", s.port, s.name, (int)r);
                ret = s.fail;
                break;
            }
        }
        if (conflict || ret != 0) {
            continue;
        }
        // Other entities need no ping listener, so the UDP binds alone settle the index.
        if (!isParticipant(self->m_debugGuid)) {
            found = true;
            break;
        }
        // The listener takes the TCP port with the number of the meta unicast port. If all lists
        // have configured ports, no UDP socket is tried in this loop, and this bind alone claims
        // the index.
        ping = QNNetCreateLocator(QNNET_IPv4_TCP_LISTEN_LOCATOR, NULL, 0, 0);
        if (ping == NULL) {
            NL_LOG(QNLOG_ERROR, g, "local(%s) QNNetCreateLocator for PING failed.", GuidToString(g));
            ret = -10;
            break;
        }
        QNNetSocksAddr lis;
        if (QNNetTransTextAddr(QNNET_ADDR_IPv4, "0.0.0.0", ports.metaUnicast, &lis) == NULL) {
            NL_LOG(QNLOG_ERROR, g, "local(%s) QNNetTransTextAddr(%u) for PING failed.", GuidToString(g),
                   ports.metaUnicast);
            ret = -11;
            break;
        }
        QNNetECode b = QNNetBind(ping, &lis, 0);
        // Any bind error, not just a port in use, gives the index up. The UDP sockets of the
        // attempt are closed as well before the next one.
        if (b != QNNET_SUCCEED) {
            NL_DEBUG(357, s_builtinTopic, g, "local(%s) bind lisAddr(%s) failed(%d).", GuidToString(g),
                     QNNetSocksAddrToString(&lis), (int)b);
            QNNetDeleteLocator(ping);
            ping = NULL;
            UDPLocatorInfoClearRecvLocator(self);
            continue;
        }
        found = true;
    }
    // Reached when every index was taken or when the domain's ports passed 65535.
    // NetLocatorInfoInitial recognizes -12 as the lack of an index, so the value must stay unique.
    if (ret == 0 && !found) {
        NL_LOG(QNLOG_ERROR, g, "local(%s) no availiable port under domain(%d), release port or specific port and retry.",
               GuidToString(g), (int)domainId);
        ret = -12;
    }
    if (ret == 0) {
        // Second pass, for entries that came with a port. It has to follow the search, because a
        // conflict there clears the whole map and would close these sockets too.
        struct Configured {
            LocatorList_t* list;
            QN_UINT32 kind;
            const char* name;
        } configured[8] = {
            {&li->m_domainRecvMulticastAddrs, PORT_RELATED_DOMAIN_KIND, "m_domainRecvMulticastAddrs"},
            {&li->m_domainRecvUnicastAddrs, PORT_RELATED_DOMAIN_KIND, "m_domainRecvUnicastAddrs"},
            {&li->m_dpRecvMulticastAddrs, PORT_RELATED_PDP_KIND, "m_dpRecvMulticastAddrs"},
            {&li->m_dpRecvUnicastAddrs, PORT_RELATED_PDP_KIND, "m_dpRecvUnicastAddrs"},
            {&li->m_metaMulticastAddrs, PORT_RELATED_META_KIND, "m_metaMulticastAddrs"},
            {&li->m_metaUnicastAddrs, PORT_RELATED_META_KIND, "m_metaUnicastAddrs"},
            {&li->m_userMulticastAddrs, PORT_RELATED_USER_KIND, "m_userMulticastAddrs"},
            {&li->m_userUnicastAddrs, PORT_RELATED_USER_KIND, "m_userUnicastAddrs"},
        };
        for (int i = 0; i < 8 && ret == 0; ++i) {
            r = InitialUDPRecvLocator(self, configured[i].list, 0, configured[i].kind, false, ifAddrs, ipNum);
            if (r != 0) {
                NL_LOG(QNLOG_ERROR, g, "local(%s) InitialRecvLocator %s(%s) auto port failed(%d).", GuidToString(g),
                       configured[i].name, "list", (int)r);
                // One code per row, -13 to -20: a failure in the m_metaUnicastAddrs row, i = 5,
                // gives -18.
                ret = -13 - i;
            }
        }
    }
    if (ret == 0 && ping != NULL) {
        // Listening starts only now. Until then the bound socket holds the port but refuses
        // connections, so a ping is not answered before the receive sockets exist.
        QNNetECode l = QNNetListen(ping, 1024, 0);
        if (l != QNNET_SUCCEED) {
            NL_LOG(QNLOG_ERROR, g, "local(%s) QNNetListen for PING failed(%d).", GuidToString(g), (int)l);
            ret = -21;
        } else {
            self->m_listenLocator = ping;
            // self owns the listener from here on; clearing the local pointer keeps the block
            // below from deleting it.
            ping = NULL;
        }
    }
    if (ping != NULL) {
        QNNetDeleteLocator(ping);
        ping = NULL;
    }
    if (ret == 0) {
        // The search put the ports back to 0 after binding, so the lists receive them here.
        // m_dpRecvUnicastAddrs had no row in the search and takes the meta unicast port. The
        // multicast destinations need the ports before they are copied into dests below.
        LocatorListUDPAssignPort(&li->m_dpRecvUnicastAddrs, ports.metaUnicast);
        LocatorListUDPAssignPort(&li->m_dpRecvMulticastAddrs, ports.pdpMulticast);
        LocatorListUDPAssignPort(&li->m_dpDstMulticastAddrs, ports.pdpMulticast);
        LocatorListUDPAssignPort(&li->m_metaMulticastAddrs, ports.metaMulticast);
        LocatorListUDPAssignPort(&li->m_metaUnicastAddrs, ports.metaUnicast);
        LocatorListUDPAssignPort(&li->m_userMulticastAddrs, ports.userMulticast);
        LocatorListUDPAssignPort(&li->m_userUnicastAddrs, ports.userUnicast);
        NL_DEBUG(358, s_builtinTopic, g,
                 "local(%s) assign dpMulticastPort(%u) dpMulticastPort(%u) metaMulticastPort(%u) metaUnicastPort(%u) "
                 "userMulticastPort(%u) userUnicastPort(%u)",
                 GuidToString(g), ports.pdpMulticast, ports.pdpMulticast, ports.metaMulticast, ports.metaUnicast,
                 ports.userMulticast, ports.userUnicast);
    }
    // Collects domain and participant destinations in one list, so the send sockets are created by
    // a single call. It is initialized even when ret is already set, because it is cleared on
    // every path below.
    LocatorList_t dests;
    LocatorListInitial(&dests);
    QN_UINT32* sendAddrs = NULL;
    QN_UINT32* sendPorts = NULL;
    if (ret == 0) {
        for (QN_UINT32 i = 0; i < (&li->m_domainDstMulticastAddrs)->m_size && ret == 0; ++i) {
            if (LocatorListInsertLocotor(&dests, LocatorListConstAt(&li->m_domainDstMulticastAddrs, i)) < 0) {
                NL_LOG(QNLOG_ERROR, g, "local(%s) copy domain destination locator size(%d) failed(%d).",
                       GuidToString(g), (int)(&li->m_domainDstMulticastAddrs)->m_size, -1);
                ret = -22;
            }
        }
        for (QN_UINT32 i = 0; i < (&li->m_dpDstMulticastAddrs)->m_size && ret == 0; ++i) {
            if (LocatorListInsertLocotor(&dests, LocatorListConstAt(&li->m_dpDstMulticastAddrs, i)) < 0) {
                NL_LOG(QNLOG_ERROR, g, "local(%s) copy pdp destination locator size(%d) failed(%d).", GuidToString(g),
                       (int)(&li->m_dpDstMulticastAddrs)->m_size, -1);
                ret = -23;
            }
        }
    }
    if (ret == 0) {
        QN_UINT32 n = (&li->m_dpSendUnicastAddrs)->m_size;
        // Configured send addresses replace the interface list. Without any, two interfaces give
        // two sockets with system-chosen ports.
        QN_UINT32 count = n > 0 ? n : ipNum;
        sendAddrs = static_cast<QN_UINT32*>(QNMalloc(NULL, count * 4));
        sendPorts = static_cast<QN_UINT32*>(QNMalloc(NULL, count * 4));
        if (sendAddrs == NULL || sendPorts == NULL) {
            ret = -24;
        } else {
            for (QN_UINT32 i = 0; i < count; ++i) {
                if (n > 0) {
                    const Locator_t* l = LocatorListConstAt(&li->m_dpSendUnicastAddrs, i);
                    memcpy(&sendAddrs[i], l->address + 12, 4);
                    sendPorts[i] = l->port;
                } else {
                    sendAddrs[i] = ifAddrs[i];
                    sendPorts[i] = 0;
                }
            }
            r = InitialUdpv4MulticastSendLocator(self, sendAddrs, sendPorts, count, &dests);
            if (r != 0) {
                NL_LOG(QNLOG_ERROR, g, "local(%s) InitialUdpv4MulticastSendLocator(%08x %u %s) failed(%d).",
                       GuidToString(g), sendAddrs[0], count, "list", (int)r);
                ret = -24;
            } else if (self->m_multicastSendLocatorNum == 0) {
                // Legal when there is no UDP multicast destination, but multicast sends then reach
                // nobody, hence the warning.
                NL_LOG(QNLOG_WARNING, g, "local(%s) multicast send locator number is ZERO.", GuidToString(g));
            }
        }
    }
    if (ret == 0) {
        // One socket for all unicast destinations. It is not bound here, so the system picks
        // source address and port when it sends.
        self->m_unicastSendLocator = QNNetCreateLocator(QNNET_IPv4_UDP_LOCATOR, NULL, 0, QNNET_COPT_MUTEX);
        if (self->m_unicastSendLocator == NULL) {
            NL_LOG(QNLOG_ERROR, g, "local(%s) QNNetCreateLocator UDPv4 unicast send locator failed.", GuidToString(g));
            ret = -25;
        }
    }
    // Every path that got past interfaceAddrs ends here, so temporary lists are released after
    // success and failure alike. A new early return above would leak them.
    LocatorListClear(&dests);
    if (sendAddrs != NULL) {
        QNDealloc(NULL, sendAddrs);
    }
    if (sendPorts != NULL) {
        QNDealloc(NULL, sendPorts);
    }
    QNDealloc(NULL, ifAddrs);
    return ret;
}

// Also used after a failed initialization: the null and count tests skip what was not built, which
// requires that the structure was zeroed before UDPLocatorInfoInitial ran.
QN_INT32 UDPLocatorInfoCleanup(UDPLocatorInfo* self)
{
    for (QN_UINT32 i = 0; i < self->m_multicastSendLocatorNum; ++i) {
        QNNetECode r = QNNetDeleteLocator(self->m_multicastSendLocator[i]);
        if (r != QNNET_SUCCEED) {
            NL_LOG(QNLOG_WARNING, &self->m_debugGuid, "QNNetDeleteLocator m_multicastSendLocator(%08x//%08x) failed(%d).",
                   0u, i, (int)r);
        }
    }
    if (self->m_multicastSendLocator != NULL) {
        QNDealloc(NULL, self->m_multicastSendLocator);
    }
    if (self->m_unicastSendLocator != NULL) {
        QNNetECode r = QNNetDeleteLocator(self->m_unicastSendLocator);
        if (r != QNNET_SUCCEED) {
            NL_LOG(QNLOG_WARNING, &self->m_debugGuid, "QNNetDeleteLocator m_unicastSendLocator(%08x) failed(%d).", 0u,
                   (int)r);
        }
    }
    // Has to come before the delete: the map holds plain pointers, and deleting it would not close
    // their sockets.
    UDPLocatorInfoClearRecvLocator(self);
    delete self->m_recvLocatorMap;
    // The event goes first because its handler uses the accepted connections and the listener that
    // are released below.
    if (self->m_timer != NULL && self->m_closeConnectEvent != NULL) {
        self->m_timer->removeEvent(self->m_closeConnectEvent, true);
    }
    if (self->m_acceptLocators != NULL) {
        // Closes probes that had not yet reached their time limit.
        for (QNNetLocatorTimeMap::iterator it = self->m_acceptLocators->begin(); it != self->m_acceptLocators->end();
             ++it) {
            QNNetDeleteLocator(it->first);
        }
        delete self->m_acceptLocators;
    }
    if (self->m_listenLocator != NULL) {
        QNNetDeleteLocator(self->m_listenLocator);
    }
    const bool lockReady = self->m_mcastLockReady;
    pthread_rwlock_t lock = self->m_mcastLock;
    // Leaves null pointers and zero counts, so a repeated clean-up finds no socket to close. The
    // debug guid is gone as well, so messages that need it have to come earlier.
    memset(self, 0, sizeof(*self));
    if (lockReady) {
        pthread_rwlock_destroy(&lock);
    }
    return 0;
}

// Opens a single socket that is bound but not yet listening. Returns 0, 1 when testBind is set and
// the port is taken, or a negative code; on each failure the socket is already deleted and self
// holds none.
QN_INT32 TCPRecvLocatorInfoInitial(TCPRecvLocatorInfo* self, const Locator_t* locator, bool testBind,
                                   const GUID_t* debugGuid)
{
    memset(self, 0, sizeof(*self));
    QNNetLocator* loc = QNNetCreateLocator(QNNET_IPv4_TCP_LISTEN_LOCATOR, NULL, 0, 0);
    if (loc == NULL) {
        NL_LOG(QNLOG_ERROR, debugGuid, "local(%s) create tcp locator failed.", GuidToString(debugGuid));
        return -1;
    }
    QNNetSocksAddr addr;
    if (!prepareRecvSocket(loc, locator, debugGuid, &addr)) {
        QNNetDeleteLocator(loc);
        return -2;
    }
    QNNetECode r = QNNetBind(loc, &addr, 0);
    if (r != QNNET_SUCCEED) {
        QNNetDeleteLocator(loc);
        // The same distinction as for UDP: during the search a taken port only sends the caller to
        // the next index.
        if (testBind && (r == QNNET_EADDRINUSE || r == QNNET_EACCES)) {
            NL_DEBUG(329, s_builtinTopic, debugGuid, "local(%s) bind addr(%s) failed(%d).", GuidToString(debugGuid),
                     QNNetSocksAddrToString(&addr), (int)r);
            return 1;
        }
        NL_LOG(QNLOG_ERROR, debugGuid, "local(%s) bind addr(%s) failed(%d)", GuidToString(debugGuid),
               LocatorToString(locator), (int)r);
        return -3;
    }
    NL_DEBUG(330, s_builtinTopic, debugGuid, "local(%s) bind addr(%s).", GuidToString(debugGuid),
             QNNetSocksAddrToString(&addr));
    self->m_locator = loc;
    return 0;
}

QN_INT32 InitialTCPRecvLocator(TCPLocatorInfo* self, LocatorList_t* locatorList, QN_UINT32 port, QN_UINT32 kind,
                               bool testBind)
{
    TcpSide side = {self};
    return initialRecvLocator(side, locatorList, port, kind, testBind);
}

// Closes the sockets not claimed by a user-key flag and empties the map, which stays allocated for
// another attempt.
QN_INT32 TCPLocatorInfoClearRecvLocator(TCPLocatorInfo* self)
{
    if (self->m_recvLocatorMap == NULL) {
        return 0;
    }
    for (TCPLocatorInfo::RecvLocatorMap::iterator it = self->m_recvLocatorMap->begin();
         it != self->m_recvLocatorMap->end(); ++it) {
        if (it->second.m_locator != NULL && !tagged(it->second.m_locator)) {
            QNNetDeleteLocator(it->second.m_locator);
        }
    }
    self->m_recvLocatorMap->clear();
    return 0;
}

// The TCP version of the index search, with two lists and no ping listener. It counts its own
// index, which can differ from the UDP one: for a participant, the ping listener already holds the
// TCP port that matches its UDP meta unicast port. If neither list has a TCP entry without a port,
// nothing is bound and index 0 is accepted. Early returns leave the map to TCPLocatorInfoCleanup.
QN_INT32 TCPLocatorInfoInitial(TCPLocatorInfo* self, QN_UINT32 domainId, DPLocatorInfo* li)
{
    const GUID_t* g = &self->m_debugGuid;
    self->m_recvLocatorMap = new (std::nothrow) TCPLocatorInfo::RecvLocatorMap();
    if (self->m_recvLocatorMap == NULL) {
        NL_LOG(QNLOG_ERROR, g, "local(%s) new m_recvLocatorMap for domainId(%u) failed.", GuidToString(g), domainId);
        return -1;
    }
    Ports ports = portsOf(domainId, 0);
    bool found = false;
    for (QN_UINT32 p = 0; p <= NETLOCATOR_MAX_PARTICIPANT_INDEX && !found; ++p) {
        if (!portsFit(domainId, p)) {
            break;
        }
        ports = portsOf(domainId, p);
        QN_INT32 r = InitialTCPRecvLocator(self, &li->m_metaUnicastAddrs, ports.metaUnicast, PORT_RELATED_META_KIND, true);
        if (r == 1) {
            NL_DEBUG(338, s_builtinTopic, g, "local(%s) meta unicast(%s) port(%d) conflict(%d)", GuidToString(g),
                     "list", (int)ports.metaUnicast, (int)r);
            // A conflict on either list clears both, so meta and user ports come from the same
            // index.
            TCPLocatorInfoClearRecvLocator(self);
            continue;
        }
        if (r < 0) {
            NL_LOG(QNLOG_ERROR, g, "local(%s) InitialTCPRecvLocator(%s %u) m_metaUnicastAddrs auto port failed(%d).",
                   GuidToString(g), "list", ports.metaUnicast, (int)r);
            return -3;
        }
        r = InitialTCPRecvLocator(self, &li->m_userUnicastAddrs, ports.userUnicast, PORT_RELATED_USER_KIND, true);
        if (r == 1) {
            NL_DEBUG(339, s_builtinTopic, g, "local(%s) user unicast(%s) port(%d) conflict(%d)", GuidToString(g),
                     "list", (int)ports.userUnicast, (int)r);
            TCPLocatorInfoClearRecvLocator(self);
            continue;
        }
        if (r < 0) {
            NL_LOG(QNLOG_ERROR, g, "local(%s) InitialTCPRecvLocator(%s %u) m_userUnicastAddrs auto port failed(%d).",
                   GuidToString(g), "list", ports.userUnicast, (int)r);
            return -4;
        }
        found = true;
    }
    if (!found) {
        NL_LOG(QNLOG_ERROR, g, "local(%s) no availiable port under domain(%d), release port or specific port and retry.",
               GuidToString(g), (int)domainId);
        // NetLocatorInfoInitial reads -5 as the lack of an index, so no other failure here may use
        // it.
        return -5;
    }
    struct Configured {
        LocatorList_t* list;
        QN_UINT32 kind;
        const char* name;
    } configured[3] = {
        {&li->m_dpRecvUnicastAddrs, PORT_RELATED_PDP_KIND, "m_dpRecvUnicastAddrs"},
        {&li->m_metaUnicastAddrs, PORT_RELATED_META_KIND, "m_metaUnicastAddrs"},
        {&li->m_userUnicastAddrs, PORT_RELATED_USER_KIND, "m_userUnicastAddrs"},
    };
    for (int i = 0; i < 3; ++i) {
        // Port 0 and testBind false select the entries with a configured port, for which a
        // conflict is an error. The codes run from -6 to -8 in row order.
        QN_INT32 r = InitialTCPRecvLocator(self, configured[i].list, 0, configured[i].kind, false);
        if (r != 0) {
            NL_LOG(QNLOG_ERROR, g, "local(%s) InitialTCPRecvLocator %s(%s) auto port failed(%d).", GuidToString(g),
                   configured[i].name, "list", (int)r);
            return -6 - i;
        }
    }
    // Runs last, since entries still at 0 are how the search recognizes what it has to bind.
    LocatorListTCPAssignPort(&li->m_metaUnicastAddrs, ports.metaUnicast);
    LocatorListTCPAssignPort(&li->m_userUnicastAddrs, ports.userUnicast);
    NL_DEBUG(340, s_builtinTopic, g, "local(%s) assign metaUnicastPort(%u) userUnicastPort(%u)", GuidToString(g),
             ports.metaUnicast, ports.userUnicast);
    return 0;
}

QN_INT32 TCPLocatorInfoCleanup(TCPLocatorInfo* self)
{
    TCPLocatorInfoClearRecvLocator(self);
    delete self->m_recvLocatorMap;
    memset(self, 0, sizeof(*self));
    return 0;
}

namespace {
// Kept per thread, so participants created at the same time on other threads cannot overwrite the
// reason for this thread's failure.
thread_local bool t_lastLackedIndex = false;
}

// Tells whether the last NetLocatorInfoInitial on this thread failed because no participant index
// was free. The return value does not show this, and the next call resets it, so ask right after
// the failure and on the same thread.
QN_BOOLEAN NetLocatorInfoLastLackedIndex(void)
{
    return t_lastLackedIndex ? QN_TRUE : QN_FALSE;
}

// Sets up UDP, then TCP, then the shared memory flag. Returns 0, -1 for a null argument or a UDP
// failure, and -2 for a TCP failure; after the last two the object has been cleaned up again. It
// must not be called on an object that still holds sockets, because it zeroes the structure
// without closing them.
QN_INT32 NetLocatorInfoInitial(NetLocatorInfo* self, QN_UINT32 domainId, const GUID_t* localGuid, const void* dpQos,
                               DPLocatorInfo* locInfo)
{
    (void)dpQos;
    t_lastLackedIndex = false;
    if (self == NULL || localGuid == NULL || locInfo == NULL) {
        return -1;
    }
    memset(self, 0, sizeof(*self));
    // Comes after the memset and before the call, which labels its messages with this guid and
    // looks at its entity id.
    self->m_udpv4Info.m_debugGuid = *localGuid;
    QN_INT32 r = UDPLocatorInfoInitial(&self->m_udpv4Info, domainId, locInfo);
    if (r != 0) {
        t_lastLackedIndex = r == -12;
        NL_LOG(QNLOG_ERROR, localGuid, "local(%s) UDPLocatorInfoInitial domainId(%u) failed(%d).",
               GuidToString(localGuid), domainId, (int)r);
        NetLocatorInfoCleanup(self);
        return -1;
    }
    self->m_tcpv4Info.m_debugGuid = *localGuid;
    r = TCPLocatorInfoInitial(&self->m_tcpv4Info, domainId, locInfo);
    if (r != 0) {
        t_lastLackedIndex = r == -5;
        NL_LOG(QNLOG_ERROR, localGuid, "local(%s) TCPLocatorInfoInitial domainId(%u) failed(%d).",
               GuidToString(localGuid), domainId, (int)r);
        // Takes down the finished UDP side too, so a failed call leaves no port occupied.
        NetLocatorInfoCleanup(self);
        return -2;
    }
    // No shared memory is opened here; the flag only says whether the user unicast list names such
    // a locator.
    self->m_shmInfo.m_useShm = LocatorListContainsKind(&locInfo->m_userUnicastAddrs, LOCATOR_KIND_SHMEM);
    return 0;
}

QN_INT32 NetLocatorInfoCleanup(NetLocatorInfo* self)
{
    if (self == NULL) {
        return 0;
    }
    // Both parts accept a side that was never initialized, as long as the structure was zeroed.
    UDPLocatorInfoCleanup(&self->m_udpv4Info);
    TCPLocatorInfoCleanup(&self->m_tcpv4Info);
    return 0;
}

// ---- send path ----

namespace {

// Linux reports a stream socket that was never connected as a broken pipe.
bool neverConnected(const QNNetLocator* loc)
{
    struct sockaddr_in peer;
    socklen_t len = sizeof(peer);
    // Only ENOTCONN counts. If the socket still has a peer, a broken pipe stays a send failure
    // instead of causing a new connect.
    return getpeername(loc->socket, reinterpret_cast<struct sockaddr*>(&peer), &len) != 0 && errno == ENOTCONN;
}

}  // namespace

// Replaces multicast socket j after host-unreachable, once no send uses it;
// nothing when another thread replaced it already.
QN_INT32 UDPLocatorInfoRebuildMulticastSendLocator(UDPLocatorInfo* u, QN_UINT32 j, QN_UINT32 seenGeneration)
{
    const GUID_t* g = &u->m_debugGuid;
    // Waits until the sends in progress have released their read locks, so none of them still uses
    // the old socket. The caller must have given up its own read lock, or the two would wait for
    // each other.
    pthread_rwlock_wrlock(&u->m_mcastLock);
    QN_INT32 ret = 0;
    QNNetLocator* old = j < u->m_multicastSendLocatorNum ? u->m_multicastSendLocator[j] : NULL;
    // The caller noted the generation while it was sending. If two threads both saw 4, the first
    // raises it to 5 and rebuilds; the second finds 5 instead of 4 and returns 0 without closing
    // the fresh socket.
    if (old != NULL && u->m_mcastGeneration == seenGeneration) {
        u->m_mcastGeneration++;
        // Read before the old locator is deleted, because it is the only record here of which
        // interface the slot serves.
        QN_UINT32 ifAddr = old->addr.addr.ulAddr[0];
        QNNetDeleteLocator(old);
        QNNetLocator* loc = QNNetCreateLocator(QNNET_IPv4_UDP_LOCATOR, NULL, 0, QNNET_COPT_MUTEX);
        u->m_multicastSendLocator[j] = loc;
        if (loc == NULL) {
            // The slot stays empty: later sends skip it.
            NL_LOG(QNLOG_ERROR, g, "local(%s) create locator when reconstruct multicast send locator failed.",
                   GuidToString(g));
            ret = -3;
        } else {
            QNNetECode r = QNNetSetOption(loc, QNNET_LOPT_MULTICASTIF_NUMERICADDR, &ifAddr, NULL, 0);
            // The new socket is not bound, so its interface address is written in by hand; a later
            // rebuild of the same slot reads it from there.
            loc->addr.addr.ulAddr[0] = ifAddr;
            if (r != QNNET_SUCCEED) {
                NL_LOG(QNLOG_ERROR, g,
                       "local(%s) set multicast interface(%08x) option failed(%d) when reconstruct multicast locator",
                       GuidToString(g), ifAddr, (int)r);
                ret = -4;
            } else {
                QNLogAquireLock();
                QNLogToConsole(QNLOG_USER_INFO, g, NULL, 0, __FILE__, __FUNCTION__, __LINE__,
                               "local(%s) network environment changed reconstruct multicast send locator finish.",
                               GuidToString(g));
                QNLogReleaseLock();
            }
        }
    }
    pthread_rwlock_unlock(&u->m_mcastLock);
    return ret;
}

// Both sends stay weak, so a test program can put recording fakes in
// their place.
QNDDS_TEST_SEAM QN_INT32 NetLocatorSendMsg(NetLocatorInfo* self, QNNetSocksAddr* dstAddr, QN_UINT32 locatorNum,
                                                 QNNetBuf* tmpBuf, QN_UINT32 bufNum)
{
    // No destinations is a valid call, even with a null array; it returns 0.
    if (self == NULL || (dstAddr == NULL && locatorNum > 0)) {
        return -6;
    }
    UDPLocatorInfo* u = &self->m_udpv4Info;
    const GUID_t* g = &u->m_debugGuid;
    // A failed destination does not stop the loop. The code of a later failure replaces an earlier
    // one, and a later success does not reset it. Only a failed rebuild returns at once.
    QN_INT32 result = 0;
    // Becomes false with the first unicast send that works and then stays so for this call.
    bool allUnicastFailed = true;
    for (QN_UINT32 i = 0; i < locatorNum; ++i) {
        QNNetSocksAddr* d = &dstAddr[i];
        if (d->type == QNNET_ADDR_IPv4_MULTICAST) {
            if (!u->m_mcastLockReady) {
                continue;
            }
            // A read lock lets several threads send at once and keeps the sockets from being
            // replaced during the loop. The generation has to be read under it, so that it belongs
            // to the sockets being used.
            pthread_rwlock_rdlock(&u->m_mcastLock);
            const QN_UINT32 generation = u->m_mcastGeneration;
            QN_INT32 rebuildIndex = -1;
            // Each multicast destination goes out through every interface socket, since any of
            // them may lead to the readers.
            for (QN_UINT32 j = 0; j < u->m_multicastSendLocatorNum; ++j) {
                QNNetLocator* s = u->m_multicastSendLocator[j];
                if (s == NULL) {
                    continue;
                }
                QNNetECode r = QNNetSend(s, tmpBuf, bufNum, d, 0);
                // Host-unreachable is taken as a changed network, not as an error of the call.
                // Only the first affected socket is noted, because it cannot be replaced while the
                // read lock is held.
                if (r == QNNET_EHOSTUNREACH) {
                    if (rebuildIndex < 0) {
                        rebuildIndex = (QN_INT32)j;
                    }
                } else if (r != QNNET_SUCCEED) {
                    NL_LOG(QNLOG_ERROR, g, "local(%s) send to multicast(%s) on (%d) locator failed(%d)",
                           GuidToString(g), QNNetSocksAddrToString(d), (int)j, (int)r);
                    result = -5;
                }
                NL_DEBUG(376, s_netTopic, g, "local(%s) multicast send buffer(%s) to(%s) on (%d) retCode(%d)",
                         GuidToString(g), QNNetBufToString(tmpBuf, bufNum), QNNetSocksAddrToString(d), (int)j, (int)r);
            }
            pthread_rwlock_unlock(&u->m_mcastLock);
            if (rebuildIndex >= 0) {
                // Must follow the unlock: the function takes the write lock, which this thread
                // could not get while reading.
                QN_INT32 r = UDPLocatorInfoRebuildMulticastSendLocator(u, (QN_UINT32)rebuildIndex, generation);
                if (r != 0) {
                    return r;
                }
            }
        } else if (d->type == QNNET_ADDR_SHMEM) {
            // Not sent here; shared memory has its own path in QNShmLocatorSendWAddr.
            NL_DEBUG(379, s_netTopic, g, "local(%s) ignore send buffer(%s) to(%s) use shmem", GuidToString(g),
                     QNNetBufToString(tmpBuf, bufNum), QNNetSocksAddrToString(d));
        } else if (d->type == QNNET_ADDR_IPv4_UNICAST) {
            // Unicast addresses of another kind are passed over silently; TCP goes through
            // NetLocatorSendMsgWNetLocators.
            if (d->kind != LOCATOR_KIND_UDPv4 || u->m_unicastSendLocator == NULL) {
                continue;
            }
            QNNetECode r = QNNetSend(u->m_unicastSendLocator, tmpBuf, bufNum, d, 0);
            if (r == QNNET_SUCCEED) {
                allUnicastFailed = false;
            } else {
                NL_DEBUG(374, s_netTopic, g, "local(%s) unicast send buffer(%s) to(%s) retCode(%d)", GuidToString(g),
                         QNNetBufToString(tmpBuf, bufNum), QNNetSocksAddrToString(d), (int)r);
                // Unreachable networks and hosts are left at the debug line and do not change the
                // result.
                if (r != QNNET_ENETUNREACH && r != QNNET_EHOSTUNREACH) {
                    // -2 means that no unicast send of the call worked and the last destination
                    // failed as well. Three failures in a row give two warnings and then -2;
                    // failure, success, failure gives two warnings and 0.
                    if (allUnicastFailed && i + 1 == locatorNum) {
                        result = -2;
                    } else {
                        QNLogAquireLock();
                        QNLogToConsole(QNLOG_WARNING, g, NULL, 0, __FILE__, __FUNCTION__, __LINE__,
                                       "local(%s) unicast send buffer(%s) to(%s) retCode(%d)", GuidToString(g),
                                       QNNetBufToString(tmpBuf, bufNum), QNNetSocksAddrToString(d), (int)r);
                        QNLogReleaseLock();
                    }
                }
            }
            NL_DEBUG(375, s_netTopic, g, "local(%s) unicast send buffer(%s) to(%s) retCode(%d)", GuidToString(g),
                     QNNetBufToString(tmpBuf, bufNum), QNNetSocksAddrToString(d), (int)r);
        } else {
            NL_LOG(QNLOG_ERROR, g, "local(%s) unsupported address(%d).", GuidToString(g), (int)d->type);
            result = -6;
        }
    }
    return result;
}

QNDDS_TEST_SEAM QN_INT32 NetLocatorSendMsgWNetLocators(NetLocatorInfo* self, QNNetLocator** dstAddr,
                                                             QN_UINT32 locatorNum, QN_UINT32* connectedSuccIndexs,
                                                             QNNetBuf* tmpBuf, QN_UINT32 bufNum)
{
    // Sends over TCP connections and connects on demand. connectedSuccIndexs may be null;
    // otherwise it needs locatorNum entries, and since only newly connected ones are set to 1, the
    // caller has to clear it beforehand.
    if (self == NULL || (dstAddr == NULL && locatorNum > 0)) {
        return -6;
    }
    const GUID_t* g = &self->m_udpv4Info.m_debugGuid;
    QN_INT32 result = 0;
    for (QN_UINT32 i = 0; i < locatorNum; ++i) {
        QNNetLocator* loc = dstAddr[i];
        if (loc == NULL || loc->type != QNNET_IPv4_TCP_DATATRANS_LOCATOR) {
            NL_LOG(QNLOG_ERROR, g, "local(%s) unsupported address(%d).", GuidToString(g),
                   loc != NULL ? (int)loc->type : -1);
            result = -6;
            continue;
        }
        QNNetECode r = QNNetSend(loc, tmpBuf, bufNum, NULL, 0);
        // Two ways a missing connection shows up: as not connected, or as a broken pipe on a
        // socket that has no peer. Connecting without an address uses the one stored in the
        // locator.
        if (r == QNNET_ENOTCONN || (r == QNNET_EPIPE && neverConnected(loc))) {
            QNNetECode c = QNNetConnect(loc, NULL, 0);
            if (c != QNNET_SUCCEED) {
                NL_LOG(QNLOG_ERROR, g, "local(%s) connect to unicast(%s) failed(%d).", GuidToString(g),
                       QNNetLocatorToString(loc), (int)c);
                // A refused connection is a failed send, not a connection
                // to hand to a receive thread.
                result = -1;
                continue;
            }
            // Marks index i so that the caller can tell new connections, which still need a
            // receiver, from those it already knows.
            if (connectedSuccIndexs != NULL) {
                connectedSuccIndexs[i] = 1;
            }
            NL_DEBUG(381, s_netTopic, g, "local(%s) connect to unicast(%s) finish(%u %p) err(%d).", GuidToString(g),
                     QNNetLocatorToString(loc), i, static_cast<void*>(connectedSuccIndexs), (int)c);
        } else if (r != QNNET_SUCCEED && r != QNNET_ENETUNREACH && r != QNNET_EHOSTUNREACH) {
            NL_LOG(QNLOG_ERROR, g, "local(%s) send buffer(%s) to unicast(%s) failed(%d).", GuidToString(g),
                   QNNetBufToString(tmpBuf, bufNum), QNNetLocatorToString(loc), (int)r);
            result = -1;
        }
        NL_DEBUG(382, s_netTopic, g, "local(%s) send buffer(%s) to unicast(%s) retCode(%d).", GuidToString(g),
                 QNNetBufToString(tmpBuf, bufNum), QNNetLocatorToString(loc), (int)r);
    }
    return result;
}

QN_INT32 QNShmLocatorSendWAddr(QNShmemSendLocator* sendLoc, QNNetBuf* tmpBuf, QN_UINT32 bufNum)
{
    QN_INT32 r = QNShmemWrite(sendLoc, tmpBuf, bufNum);
    if (r != 0) {
        // The write's own code appears only in the log; the caller gets QNNET_EUNKNOW for any
        // failure.
        QNDDS_LOG(QNLOG_ERROR, "QNSharedMemoryWrite failed(%d).", (int)r);
        return QNNET_EUNKNOW;
    }
    return 0;
}

// Starts the periodic service of the ping listener. Returns 0, -1 for a null argument, -3 when the
// map and -2 when the event cannot be created. self is handed to the event as its parameter and
// must stay valid until UDPLocatorInfoCleanup has removed the event.
QN_INT32 QNDDSCreateDeleteConnection(NetLocatorInfo* self, QNTimer* timer)
{
    if (self == NULL || timer == NULL) {
        QNDDS_LOG(QNLOG_WARNING, "invalid paramter");
        return -1;
    }
    UDPLocatorInfo* u = &self->m_udpv4Info;
    // Connections kept from an earlier start are closed before the map is emptied, since it holds
    // plain pointers.
    if (u->m_acceptLocators != NULL) {
        for (QNNetLocatorTimeMap::iterator it = u->m_acceptLocators->begin(); it != u->m_acceptLocators->end(); ++it) {
            QNNetDeleteLocator(it->first);
        }
        u->m_acceptLocators->clear();
    }
    // The map exists before the event does: the timer thread reads it from the first trigger on.
    if (u->m_acceptLocators == NULL) {
        u->m_acceptLocators = new (std::nothrow) QNNetLocatorTimeMap();
        if (u->m_acceptLocators == NULL) {
            QNDDS_LOG(QNLOG_WARNING, "create acceptLocators failed.");
            return -3;
        }
    }
    // Remembered for the clean-up, which removes the event only when both the timer and the event
    // are known.
    u->m_timer = timer;
    u->m_closeConnectEvent = timer->createEvent(500, 4294967295u, QNDDSAutoSortAddrEvent, 0, self);
    if (u->m_closeConnectEvent == NULL) {
        QNDDS_LOG(QNLOG_WARNING, "create autoSortAddrEvent failed.");
        return -2;
    }
    return 0;
}

// Serves the listener on each trigger: first it closes accepted probes whose time is up, then it
// accepts new ones. The order gives sockets back before more are opened.
int QNDDSAutoSortAddrEvent(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event)
{
    // A DELETING call does no work; closing what is left belongs to UDPLocatorInfoCleanup.
    if (type == DELETING || event == NULL || event->param == NULL) {
        return 0;
    }
    NetLocatorInfo* self = static_cast<NetLocatorInfo*>(event->param);
    UDPLocatorInfo* u = &self->m_udpv4Info;
    const GUID_t* g = &u->m_debugGuid;
    const QN_UINT64 now = nowMs();
    // In milliseconds, like nowMs. With a timeout of 1000, a probe is closed at the first trigger
    // that finds it at least 1010 ms old.
    const QN_UINT64 limit = (QN_UINT64)g_qnddsSysConfig.m_auto_sort_timeout + 10;
    if (u->m_acceptLocators != NULL) {
        QNNetLocatorTimeMap::iterator it = u->m_acceptLocators->begin();
        while (it != u->m_acceptLocators->end()) {
            if (now - it->second >= limit) {
                NL_DEBUG(371, s_builtinTopic, g, "local(%s) delete tcp server locator(%s)", GuidToString(g),
                         QNNetLocatorToString(it->first));
                QNNetDeleteLocator(it->first);
                // erase returns the following element; the removed iterator could not be advanced
                // any more.
                it = u->m_acceptLocators->erase(it);
            } else {
                ++it;
            }
        }
    }
    if (u->m_listenLocator == NULL) {
        return 0;
    }
    for (int n = 0; n < s_maxAcceptsPerTrigger; ++n) {
        QNNetLocator* one[1] = {u->m_listenLocator};
        QNNetLocator* act[1] = {NULL};
        QN_UINT32 ready = 0;
        QNNetTimeVal tv = {0, 10000000};
        // The bounded wait comes before the accept so that an idle listener cannot hold up the
        // timer thread. The first round without a waiting probe ends the trigger.
        if (QNNetSelect(one, 1, act, &ready, &tv, QNNET_NOPT_SELRDLOCATOR, 0) != QNNET_SUCCEED || ready == 0) {
            break;
        }
        QNNetLocator* conn = NULL;
        if (QNNetAccept(u->m_listenLocator, &conn, 0, QNNET_IPv4_TCP_DATATRANS_LOCATOR) != QNNET_SUCCEED ||
            conn == NULL) {
            break;
        }
        // The connection is only kept open until the loop above closes it; nothing is read from it
        // here. Its age counts from its own accept, not from the start of the trigger.
        if (u->m_acceptLocators != NULL) {
            (*u->m_acceptLocators)[conn] = nowMs();
        } else {
            // Recorded nowhere, it would never be closed.
            QNNetDeleteLocator(conn);
        }
    }
    return 0;
}
