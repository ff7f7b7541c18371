// A publisher's send path: the walk over one destination's send records,
// their creation and release, the send sockets and the asynchronous send thread.
#include <string.h>

#include <new>

#include "DataWriterImpl.h"
#include "PublisherImpl.h"
#include "QNDDSEntitySeams.h"
#include "QNLog.h"
#include "QNMemPoolImpl.h"
#include "QNNetRecvThread.h"
#include "QNSharedMemory.h"
#include "QNTypeToString.h"
#include "SystemConfiguration.h"
#include "TopicImpl.h"

// Expands to one statement, so it can stand as the body of an unbraced if. The log lock is held
// around a single call, which keeps a record from mixing with another thread's. No GUID is passed
// as an argument, so callers that want one write it into the text through guidHex.
#define SEND_LOG(type, ...)                                                                                   \
    do {                                                                                                      \
        QNLogAquireLock();                                                                                    \
        QNLogToConsole((type), NULL, NULL, 0, "PublisherImpl.cpp", __FUNCTION__, __LINE__, __VA_ARGS__); \
        QNLogReleaseLock();                                                                                   \
    } while (0)

// Numbered debug records: under the sending writer's topic (else the
// publisher's), with the publisher's GUID; the texts are made only when admitted.
static const char* debugTopic(const DataWriterImpl* dw)
{
    const char* name = dw != NULL ? DataWriterTopicName(dw) : "";
    return name[0] != '\0' ? name : "QNDDS_PUBLISHER_TOPIC";
}

// pub, dw and number are expanded more than once, so pass plain expressions without side effects.
// The message arguments are evaluated only inside the inner if, which means no code may rely on
// them being run.
#define SEND_DEBUG(pub, dw, number, ...)                                                                      \
    do {                                                                                                      \
        if (QNLogEntityDebugWanted() && QNLogVerifyDebugCondition((number), debugTopic(dw), &(pub)->guid)) {  \
            const char* topic_ = debugTopic(dw);                                                              \
            QNLogAquireLock();                                                                                \
            QNLogToConsole(QNLOG_ADMIN_INFO, &(pub)->guid, topic_, (number), "PublisherImpl.cpp", __FUNCTION__, \
                           __LINE__, __VA_ARGS__);                                                            \
            QNLogReleaseLock();                                                                               \
        }                                                                                                     \
    } while (0)

// Writes into the caller's buffer, so two threads can format GUIDs at the same time. Sixteen bytes
// give 32 digits plus the terminator, 33 of the 40 characters. A byte 0xA7 becomes 'a' then '7',
// high half first.
static const char* guidHex(const GUID_t& g, char buf[40])
{
    static const char hex[] = "0123456789abcdef";
    const QN_UINT8* b = (const QN_UINT8*)&g;
    for (int i = 0; i < 16; i++) {
        buf[2 * i] = hex[b[i] >> 4];
        buf[2 * i + 1] = hex[b[i] & 15];
    }
    buf[32] = '\0';
    return buf;
}

QN_INT32 PublisherSetupNetLocator(PublisherImpl* pub, QNNetLocator* loc, QN_UINT32)
{
    char g[40];
    // Relaxed order is enough because only the number itself is used and no other data is read on
    // the strength of it.
    const QN_INT32 size = (QN_INT32)__atomic_load_n(&g_qnddsSysConfig.m_loptSendBufSize, __ATOMIC_RELAXED);
    QNNetECode r = QNNetSetOption(loc, QNNET_LOPT_SNDBUF, &size, NULL, 0);
    if (r != QNNET_SUCCEED) {
        SEND_LOG(QNLOG_ERROR, "Failed to set send buffer length for locator of Publisher %s, error %d.",
                 guidHex(pub->guid, g), (int)r);
        return 1;
    }
    // A failure here is only logged and the result stays 0, unlike the buffer size above, which
    // ends the set-up with 1 before non-blocking mode is even tried.
    const QN_INT32 on = 1;
    r = QNNetSetOption(loc, QNNET_LOPT_NONBLOCK, &on, NULL, 0);
    if (r != QNNET_SUCCEED) {
        SEND_LOG(QNLOG_WARNING, "Failed to set nonblock option for locator of Publisher %s, error %d.",
                 guidHex(pub->guid, g), (int)r);
    }
    return 0;
}

// Compares pointers, not addresses or ports. releaseRecord relies on this to tell a socket shared
// through sendLocators, which must outlive the record, from a connection that belongs to one
// record.
bool PublisherContainsLocator(PublisherImpl* pub, const QNNetLocator* loc)
{
    for (QN_UINT32 i = 0; i < (QN_UINT32)pub->sendLocators.size(); i++) {
        if (pub->sendLocators[i] == loc) {
            return true;
        }
    }
    return false;
}

// A would-block socket may wait this long for write readiness: the writer's
// maximum blocking time, else the process default.
static QNNetTimeVal blockingLimit(DataWriterImpl* dw)
{
    DDS_Duration_t d = dw != NULL ? dw->qos.reliability.max_blocking_time : DEFALUT_MAX_BLOCKING_TIME;
    // A zero or negative limit does not mean "do not wait": it is replaced by the process default.
    // The modulus then keeps the fraction below one second, so a nanosec of 2147483647 is passed
    // on as 147483647.
    if (d.sec < 0 || (d.sec == 0 && d.nanosec == 0)) {
        d = DEFALUT_MAX_BLOCKING_TIME;
    }
    QNNetTimeVal tv = {d.sec, (QN_INT32)(d.nanosec % 1000000000u)};
    return tv;
}

static QNNetECode waitWritable(QNNetLocator* loc, DataWriterImpl* dw)
{
    QNNetLocator* active[1] = {NULL};
    QN_UINT32 activeCount = 0;
    QNNetTimeVal tv = blockingLimit(dw);
    // Selects on this one locator for writing only. Success with no active locator means the time
    // ran out, and it is turned into QNNET_EWOULDBLOCK so that QNNET_SUCCEED from here means the
    // socket can be written.
    QNNetECode r = QNNetSelect(&loc, 1, active, &activeCount, &tv, QNNET_NOPT_SELWRLOCATORONLY, 0);
    if (r == QNNET_SUCCEED && activeCount == 0) {
        r = QNNET_EWOULDBLOCK; /* the limit passed */
    }
    return r;
}

static PublisherSendTarget targetOf(const PublisherSendInfo& r)
{
    // The initialisers follow the field order of PublisherSendTarget, so a field added or moved
    // there must be changed here too. The locator and address are borrowed pointers; the four
    // outcome fields start as not delivered, not clearing, no errors and no failure.
    const PublisherSendTarget t = {r.type, r.locator, r.addr, r.reconnecting, r.connectPending, false, false, 0,
                                   QNNET_SUCCEED};
    return t;
}

// A shared-memory record's locator is its link, not a socket.
static const char* recordLocatorText(const PublisherSendTarget& r)
{
    return r.type == 64 ? "shmem" : QNNetLocatorToString(r.locator);
}

static QNNetECode attempt(PublisherImpl* pub, const PublisherSendTarget& r, QNNetLocator* sock, QNNetBuf* msg,
                          QN_UINT32 count)
{
    // The socket is a separate argument because the send thread may send through its own instead
    // of the record's. A reconnecting network record fails here without the socket being touched,
    // and a type that is neither network nor shared memory, such as 0, gives QNNET_EADDRTYPE.
    if (r.type == 1 || r.type == 3 || r.type == 5) {
        if (r.reconnecting) {
            return QNNET_ERECONNECTING;
        }
        return QNNetSend(sock, msg, count, r.addr, 0);
    }
    if (r.type == 64) {
        QN_INT32 w = QNShmemWrite((QNShmemSendLocator*)r.locator, msg, count);
        if (w < 0) {
            char g[40];
            SEND_LOG(QNLOG_ERROR, "QNShmemWrite failed(%d) on Publisher %s.", (int)w, guidHex(pub->guid, g));
            return QNNET_EUNKNOW; /* a failed link write counts as a failed send */
        }
        return QNNET_SUCCEED;
    }
    return QNNET_EADDRTYPE;
}

// A copy of a record list in the publisher's (thread-safe) pool; NULL without memory.
static PublisherSendInfoList* copyRecords(PublisherImpl* pub, const PublisherSendInfoList& from)
{
    // Placement new into pool memory: the list has to go back through freeRecords, which runs the
    // destructor and returns the block to the same pool. A plain delete would hand it to the wrong
    // allocator.
    void* raw = pub->memPool->allocImpl(sizeof(PublisherSendInfoList));
    return raw == NULL ? NULL : new (raw) PublisherSendInfoList(from);
}

// Frees a copy; the records' locators stay with their owners.
static void freeRecords(PublisherImpl* pub, PublisherSendInfoList* list)
{
    if (list != NULL) {
        list->~PublisherSendInfoList();
        pub->memPool->dealloc(list);
    }
}

static bool wouldBlock(QNNetECode c)
{
    return c == QNNET_EWOULDBLOCK || c == QNNET_EAGAIN;
}

// Two routes with one contract. A queued job returns 0 before anything is sent, so its later
// failures never reach the caller. When infoDataSent is set, DataWriterInfoDataSent is called here
// for a refused or direct send, and by handle() for a job the thread has worked through, whether
// or not it was delivered.
QN_INT32 PublisherSend(PublisherImpl* pub, DataWriterImpl* dw, SendDataType dataType, QNNetBuf* netMsg,
                       QN_UINT32 netMsgCount, QN_UINT32, PublisherSendInfoList* sendInfos,
                       QN_UINT32& validSendInfoIdx, bool infoDataSent, QN_UINT32 asyncWrite, void* infoDataSentParam)
{
    // Without a send thread a message goes out at once.
    if (asyncWrite != 0 && pub->asyncSendThread != NULL) {
        SEND_DEBUG(pub, dw, 1820, "Publisher sending data with type %d, async send, inserting data to queue.",
                   (int)dataType);
        // Picks the thread and its socket by the same index. With one thread k is 0 for every
        // asyncWrite; with two, an asyncWrite of 3 gives 1. asyncThreadCount must not be 0 once
        // asyncSendThread is set.
        const QN_UINT32 k = asyncWrite % pub->asyncThreadCount;
        // A message job takes its own copy of the records: the endpoint that
        // holds them may be unmatched and freed before the thread comes to
        // it. Their locators go only behind the job (SENDDATA_ADDRESS_DESTROY).
        PublisherSendInfoList* records = sendInfos;
        // An address release already brings the copy made by PublisherDestroySendInfos, and
        // handle() frees that very list. Copying it again would leave the first copy without an
        // owner.
        if (dataType != SENDDATA_ADDRESS_DESTROY && dataType != SENDDATA_BUFFER_DESTROY && sendInfos != NULL) {
            records = copyRecords(pub, *sendInfos);
        }
        PublisherSample job = {dataType, netMsg, netMsgCount, dw, records, pub->asyncSendLocator[k], infoDataSent,
                               infoDataSentParam};
        // Counted before the thread can take it: the writer outlives its jobs.
        if (dw != NULL) {
            dw->asyncJobs.fetch_add(1, std::memory_order_relaxed);
        }
        // A NULL records with a non-NULL sendInfos means the copy failed, and the job must not be
        // queued, because handle() would take it for a message without destinations and report it
        // done.
        if ((records != NULL || sendInfos == NULL) && pub->asyncSendThread[k]->insertSample(job)) {
            return 0;
        }
        if (dw != NULL) {
            dw->asyncJobs.fetch_sub(1, std::memory_order_relaxed);
        }
        // Only a list copied above is freed. For an address release the two pointers are equal,
        // and the list is the caller's.
        if (records != sendInfos) {
            freeRecords(pub, records);
        }
        // Refused like a failed send; the writer learns at once that the job is over.
        if (infoDataSent) {
            DataWriterInfoDataSent(dw, infoDataSentParam);
        }
        return -3;
    }
    SEND_DEBUG(pub, dw, 1821, "Publisher sending data with type %d.", (int)dataType);
    const QN_UINT32 n = sendInfos == NULL ? 0 : (QN_UINT32)sendInfos->size();
    PublisherSendTarget local[LOCATORLIST_INLINE_NUM];
    PublisherSendTarget* targets = local;
    // Up to LOCATORLIST_INLINE_NUM records fit on the stack; longer lists take a pool block. If
    // that allocation fails, targets is NULL, nothing is sent and the result stays -3.
    if (n > LOCATORLIST_INLINE_NUM) {
        targets = (PublisherSendTarget*)pub->memPool->allocImpl(n * sizeof(PublisherSendTarget));
    }
    QN_INT32 result = -3;
    QN_UINT32 count = 0;
    // The n == 0 test comes first because sendInfos may be NULL then. With no records the walk
    // does nothing and returns 0, so a message to nobody counts as success.
    if (targets != NULL && (n == 0 || PublisherTakeTargets(*sendInfos, targets, n, count))) {
        result = PublisherSendToTargets(pub, dw, netMsg, netMsgCount, targets, count, validSendInfoIdx);
        if (count != 0) {
            PublisherApplyTargets(*sendInfos, targets, count);
        }
    }
    if (targets != local && targets != NULL) {
        pub->memPool->dealloc(targets);
    }
    if (infoDataSent) {
        DataWriterInfoDataSent(dw, infoDataSentParam);
    }
    return result;
}

bool PublisherTakeTargets(const PublisherSendInfoList& records, PublisherSendTarget* targets, QN_UINT32 room,
                          QN_UINT32& count)
{
    // count is set even when the records do not fit, so it then exceeds room and must not be used
    // as a number of filled targets. Targets keep the order of the records, which
    // PublisherApplyTargets depends on.
    count = (QN_UINT32)records.size();
    if (count > room) {
        return false;
    }
    for (QN_UINT32 i = 0; i < count; i++) {
        targets[i] = targetOf(records[i]);
    }
    return true;
}

// Tries the targets in a ring and stops at the first delivery. With 3 targets and a start index of
// 2 the order is 2, 0, 1. The result holds the latest failure even if a later target delivered:
// when the first fails and the second succeeds, the call returns -3 although the message went out.
QN_INT32 PublisherSendToTargets(PublisherImpl* pub, DataWriterImpl* dw, QNNetBuf* netMsg, QN_UINT32 netMsgCount,
                                PublisherSendTarget* targets, QN_UINT32 n, QN_UINT32& validSendInfoIdx)
{
    QN_INT32 result = 0;
    // The modulus also brings an index left over from a longer list back into range: 4 with 3
    // targets starts at 1. The n == 0 case avoids a division by zero.
    const QN_UINT32 b = n == 0 ? 0 : validSendInfoIdx % n;
    for (QN_UINT32 i = 0; i < n; i++) {
        const QN_UINT32 pos = (b + i) % n;
        PublisherSendTarget& r = targets[pos];
        SEND_DEBUG(pub, dw, 1822, "Publisher sending data to address %s with locator %s.",
                   QNNetSocksAddrToString(r.addr), recordLocatorText(r));
        // Passed over without an error count or a change of result, so a destination whose records
        // are all still connecting returns 0. A record that is reconnecting but not connectPending
        // goes on to attempt() and counts as a failure.
        if (r.connectPending && r.reconnecting) {
            continue;  // its first connection is still being made
        }
        QNNetECode code = attempt(pub, r, r.locator, netMsg, netMsgCount);
        if (code == QNNET_SUCCEED) {
            r.delivered = true;
            r.clears = true;
            if (i != 0) {
                SEND_LOG(QNLOG_WARNING, "Reordering send info, moving [%d] send info (locator: %s, address: %s) to first.",
                         (int)pos, recordLocatorText(r), QNNetSocksAddrToString(r.addr));
                // The next message starts with the target that has just worked instead of failing
                // on the earlier ones again. Only a first-attempt delivery moves the index; one
                // that needed a wait leaves it alone.
                validSendInfoIdx = pos;
            }
            break;
        }
        if (wouldBlock(code) && r.type != 64) {
            // The resend is tried even when the wait failed. If both fail, the target gets two
            // errors and the result is -2; if only the wait failed, the message is delivered but
            // the result stays -1.
            QNNetECode w = waitWritable(r.locator, dw);
            if (w != QNNET_SUCCEED) {
                r.err = w;
                r.errors++;
                result = -1;
            }
            code = attempt(pub, r, r.locator, netMsg, netMsgCount);
            if (code == QNNET_SUCCEED) {
                // clears stays false, so PublisherApplyTargets keeps the record's error count: a
                // socket that had to be waited for is not treated as recovered.
                r.delivered = true;
                break;
            }
            r.err = code;
            r.errors++;
            result = -2;
            continue;
        }
        r.err = code;
        r.errors++;
        result = -3;
    }
    return result;
}

// The target a destination's walk starts with, when it can share a
// multi-datagram send from `sock` (the first such target's socket when NULL).
static PublisherSendTarget* batchable(PublisherSendTarget* targets, const DataWriterDeferredSends::Dest& x,
                                      const QNNetLocator* sock)
{
    // An empty destination has no starting target, and the modulus below would divide by zero.
    // Otherwise first is the destination's offset in the shared array: first 4, count 3 and
    // validIdx 5 give target 4 + 2 = 6.
    if (x.count == 0) {
        return NULL;
    }
    PublisherSendTarget& t = targets[x.first + x.validIdx % x.count];
    const bool udp = t.type == 1 && !t.reconnecting && !t.connectPending && t.locator != NULL &&
                     t.locator->type == QNNET_IPv4_UDP_LOCATOR && t.addr != NULL;
    return udp && (sock == NULL || t.locator == sock) ? &t : NULL;
}

void PublisherSendToDests(PublisherImpl* pub, DataWriterImpl* dw, QNNetBuf* netMsg, QN_UINT32 netMsgCount,
                          PublisherSendTarget* targets, DataWriterDeferredSends::Dest* dests, QN_UINT32 destCount)
{
    // Several readers behind one send socket: their datagrams in one system
    // call; whatever did not go takes the walk of its own destination.
    bool done[DataWriterDeferredSends::MAX_DESTS] = {};
    // The first destination alone decides the socket. If its starting target is not a ready IPv4
    // UDP one, no shared call is made, even when the other destinations have a socket in common.
    PublisherSendTarget* first = destCount > 1 ? batchable(targets, dests[0], NULL) : NULL;
    if (first != NULL && destCount <= DataWriterDeferredSends::MAX_DESTS) {
        const QNNetSocksAddr* addrs[DataWriterDeferredSends::MAX_DESTS];
        PublisherSendTarget* ts[DataWriterDeferredSends::MAX_DESTS];
        QN_UINT32 which[DataWriterDeferredSends::MAX_DESTS];
        QN_UINT32 k = 0;
        for (QN_UINT32 j = 0; j < destCount; ++j) {
            PublisherSendTarget* t = batchable(targets, dests[j], first->locator);
            if (t != NULL) {
                SEND_DEBUG(pub, dw, 1822, "Publisher sending data to address %s with locator %s.",
                           QNNetSocksAddrToString(t->addr), recordLocatorText(*t));
                addrs[k] = t->addr;
                ts[k] = t;
                // which leads back from the packed list to the destination. If destinations 0, 2
                // and 3 of four can share the socket, which is {0, 2, 3}, and the result of entry
                // 1 belongs to destination 2.
                which[k++] = j;
            }
        }
        // sent is read as the number of leading entries that went out. With k at 4 and sent at 2,
        // entries 0 and 1 are finished and the other two take their own walk below. It starts at
        // 0, so a lone candidate is simply walked too.
        QN_UINT32 sent = 0;
        if (k > 1) {
            QNNetSendToMany(first->locator, netMsg, netMsgCount, addrs, k, &sent);
        }
        for (QN_UINT32 i = 0; i < sent; ++i) {
            ts[i]->delivered = true;
            ts[i]->clears = true;
            dests[which[i]].result = 0;
            done[which[i]] = true;
        }
    }
    for (QN_UINT32 j = 0; j < destCount; ++j) {
        DataWriterDeferredSends::Dest& x = dests[j];
        if (!done[j]) {
            // x.validIdx is passed by reference, so a change of the preferred target is left in
            // the destination entry for the code that settles the send.
            x.result = PublisherSendToTargets(pub, dw, netMsg, netMsgCount, &targets[x.first], x.count, x.validIdx);
        }
    }
}

bool PublisherApplyTargets(PublisherSendInfoList& records, const PublisherSendTarget* targets, QN_UINT32 count)
{
    // The lock may have been given up since the copy was taken. Size, locators and addresses are
    // all compared before the first write, so a changed list is left wholly untouched rather than
    // updated in part.
    if ((QN_UINT32)records.size() != count) {
        return false;
    }
    for (QN_UINT32 i = 0; i < count; i++) {
        if (records[i].locator != targets[i].locator || records[i].addr != targets[i].addr) {
            return false;
        }
    }
    for (QN_UINT32 i = 0; i < count; i++) {
        PublisherSendInfo& r = records[i];
        const PublisherSendTarget& t = targets[i];
        if (t.errors != 0) {
            r.err = t.err;
            // Adds to the count instead of replacing it. A failed wait followed by a failed resend
            // arrives as two errors, and a record already at 3 then stands at 5.
            r.errCount += t.errors;
        }
        if (t.clears) {
            r.err = QNNET_SUCCEED;
            r.errCount = 0;
            r.hasSendSucc = true;
        }
    }
    return true;
}

PublisherSendInfo PublisherCreateSendInfo(PublisherImpl* pub, const Locator_t* loc, bool pushOnWrite,
                                          const Locator_t*, QN_INT32, QN_UINT32, const LocatorList_t* locList)
{
    PublisherSendInfo r;
    // The zeroing must come before LocatorListInitial, which it would otherwise wipe out. It gives
    // type 0 and NULL pointers, and with QNNET_ENOTINIT this is the answer for a locator kind that
    // no branch below handles.
    memset(static_cast<void*>(&r), 0, sizeof(r));
    r.err = QNNET_ENOTINIT;
    r.pub = pub;
    LocatorListInitial(&r.reconnLocList);
    if (locList != NULL && loc->kind == 256) {
        LocatorListCopy(&r.reconnLocList, locList);
    }
    SEND_DEBUG(pub, (const DataWriterImpl*)NULL, 1840, "Creating send information for locator %s.",
               LocatorToString(loc));
    QN_UINT32 ipv4 = 0; /* the last four address bytes, as they stand */
    // Copied with memcpy because the address bytes need not be aligned for a 32-bit read. No byte
    // order conversion takes place.
    memcpy(&ipv4, loc->address + 12, sizeof(ipv4));
    if (loc->kind == 1) {
        r.addr = QNNetTransNumericAddr(1, ipv4, 0, loc->port, NULL);
        if (r.addr == NULL) {
            return r;
        }
        r.type = 1;
        // UDP records of the publisher share slot 0 of sendLocators, made for the first record
        // that needs it. If the socket cannot be created the slot stays NULL, this record gets
        // QNNET_EUNKNOW, and the next one tries again.
        if (pub->sendLocators.size() == 0) {
            pub->sendLocators.push_back(NULL);
        }
        if (pub->sendLocators[0] == NULL) {
            QNNetLocator* s = QNNetCreateLocator(QNNET_IPv4_UDP_LOCATOR, NULL, 0, 0);
            if (s != NULL) {
                PublisherSetupNetLocator(pub, s, 0);
            }
            pub->sendLocators[0] = s;
        }
        r.locator = pub->sendLocators[0];
        r.err = r.locator != NULL ? QNNET_SUCCEED : QNNET_EUNKNOW;
        return r;
    }
    if (loc->kind == 8) {
        const QN_UINT8 addrBytes[4] = {loc->address[12], loc->address[13], loc->address[14], loc->address[15]};
        QNNetLocator* t =
            QNNetCreateLocator(QNNET_IPv4_TCP_DATATRANS_LOCATOR, addrBytes, loc->port, 4u | (pushOnWrite ? 8u : 0u));
        if (t == NULL) {
            return r;
        }
        // Points into the locator itself, so this address has no life of its own. releaseRecord
        // recognises the case by comparing the pointers and deletes only the locator.
        r.addr = &t->addr;
        // Not connected here: this runs on discovery's receive path under the
        // participant's and the publisher's locks. The record waits as
        // reconnecting until PublisherStartConnect's timer event has made
        // the connection, non-blocking and with a deadline.
        r.type = 1;
        r.locator = t;
        // Success here only means that the record is worth keeping. It cannot send until
        // reconnecting is cleared, and while connectPending is set too, the walk passes over it.
        r.err = QNNET_SUCCEED;
        r.hasSendSucc = true;
        r.reconnecting = true;
        r.connectPending = true;
        return r;
    }
    return r;
}

bool PublisherStartConnect(PublisherSendInfo* r)
{
    // A second call while an event exists changes nothing and returns true. A record that is not
    // reconnecting, or a publisher without a timer, gives false unless an event is already there.
    if (!r->reconnecting || r->reconnEvent != NULL || r->pub == NULL || r->pub->generalTimer == NULL) {
        return r->reconnEvent != NULL;
    }
    ReconnTicket* t = new (std::nothrow) ReconnTicket{r->pub, r};
    if (t == NULL) {
        return false;
    }
    r->reconnEvent = r->pub->generalTimer->createEvent(PUBLISHER_CONNECT_POLL_MS, 0x7FFFFFFF,
                                                        DataWriterTcpReconnEvent, 0, t);
    // Without an event nobody else will free the ticket, so it is deleted here. Once the event
    // exists the ticket belongs to it.
    if (r->reconnEvent == NULL) {
        delete t;
    }
    return r->reconnEvent != NULL;
}

static void releaseRecord(PublisherImpl* pub, PublisherSendInfo& r)
{
    // Type 0 with a locator is the mark of the bare record that PublisherReleaseLocator builds. It
    // owns nothing but the locator, so the rest of the clean-up is skipped.
    if (r.type == 0 && r.locator != NULL) {
        // A replaced connection kept for the sends outside the lock (PublisherReleaseLocator).
        QNNetDeleteLocator(r.locator);
        r.locator = NULL;
        return;
    }
    if (r.reconnecting && r.reconnEvent != NULL && pub->generalTimer != NULL) {
        pub->generalTimer->removeEvent(r.reconnEvent, false);
        r.reconnEvent = NULL;
    }
    // A connection still being made goes with its record.
    if (r.reconnLocator != NULL) {
        QNNetDeleteLocator(r.reconnLocator);
        r.reconnLocator = NULL;
    }
    if (r.type == 64) {
        QNShmemRemoveSend((QNShmemSendLocator*)r.locator);
    } else {
        // A TCP record's address lies inside its locator and goes with it; deleting it separately
        // would free memory in the middle of another object. A UDP record's address is its own
        // allocation. The test reads r.locator, so it has to come before the locator is deleted.
        if (r.addr != NULL && (r.locator == NULL || r.addr != &r.locator->addr)) {
            QNNetDeleteAddr(r.addr);
        }
        // Sockets listed in sendLocators stay, because other records send through them. Under
        // DDS_SEDP_FORWARD_GATEWAY_QOS no locator is deleted at this point.
        if (r.locator != NULL && !PublisherContainsLocator(pub, r.locator) &&
            pub->factory->m_qos.gateway.kind != DDS_SEDP_FORWARD_GATEWAY_QOS) {
            QNNetDeleteLocator(r.locator);
        }
    }
    // With both pointers cleared, releasing the same network record again finds nothing left to
    // delete.
    r.addr = NULL;
    r.locator = NULL;
    LocatorListClear(&r.reconnLocList);
}

// Under pubRscLock: a send outside the lock may still use a copy of the record.
static void retireRecord(PublisherImpl* pub, PublisherSendInfo& r)
{
    // The record is stored by value and its locator and address now belong to retiredRecords. The
    // caller must drop its own copy without releasing it, or they would be deleted twice.
    if (pub->unlockedSends != 0) {
        pub->retiredRecords.push_back(r);
        return;
    }
    releaseRecord(pub, r);
}

void PublisherSettleRetired(PublisherImpl* pub)
{
    // Sends may overlap, so an early finisher returns here and the one that brings unlockedSends
    // to 0 does the work.
    if (pub->unlockedSends != 0) {
        return;
    }
    for (QN_UINT32 i = 0; i < (QN_UINT32)pub->retiredRecords.size(); i++) {
        releaseRecord(pub, pub->retiredRecords[i]);
    }
    pub->retiredRecords.clear();
}

void PublisherDestroySendInfos(DataWriterImpl* dw, PublisherSendInfoList* sendInfos)
{
    if (dw == NULL || sendInfos == NULL) {
        return;
    }
    PublisherImpl* pub = dw->factory;
    // Connection events point at these records, not at a copy: they go now.
    for (QN_UINT32 i = 0; i < (QN_UINT32)sendInfos->size(); i++) {
        PublisherSendInfo& r = (*sendInfos)[i];
        if (r.reconnEvent != NULL && pub->generalTimer != NULL) {
            pub->generalTimer->removeEvent(r.reconnEvent, false);
            r.reconnEvent = NULL;
        }
    }
    if (pub->asyncSendThread != NULL) {
        // A reconnection event names the caller's record, which goes before the thread releases the copy.
        for (QN_UINT32 i = 0; i < (QN_UINT32)sendInfos->size(); i++) {
            PublisherSendInfo& r = (*sendInfos)[i];
            if (r.reconnEvent != NULL && pub->generalTimer != NULL) {
                pub->generalTimer->removeEvent(r.reconnEvent, false);
                r.reconnEvent = NULL;
            }
        }
        // Released by the thread, behind every job queued before.
        PublisherSendInfoList* copy = copyRecords(pub, *sendInfos);
        if (copy != NULL) {
            QN_UINT32 zero = 0;
            // dw is NULL so that the release is not counted in asyncJobs: the writer may be
            // deleted without waiting for it. The copy now belongs to the job, while the caller
            // keeps its own list object but must no longer use the locators in it.
            PublisherSend(pub, NULL, SENDDATA_ADDRESS_DESTROY, NULL, 0, 0, copy, zero, false, 1, NULL);
            return;
        }
    }
    for (QN_UINT32 i = 0; i < (QN_UINT32)sendInfos->size(); i++) {
        retireRecord(pub, (*sendInfos)[i]);
    }
}

// Takes ownership of the locator and chooses the earliest moment to delete it: behind the queued
// jobs, after the last send outside the lock, or at once. The caller must already have taken it
// out of its record, and must hold pubRscLock because unlockedSends and retiredRecords are used.
void PublisherReleaseLocator(PublisherImpl* pub, QNNetLocator* locator)
{
    if (locator == NULL) {
        return;
    }
    // A publisher has one send thread: its queue orders the deletion behind
    // every job that copied the record before.
    if (pub->asyncSendThread != NULL && pub->asyncThreadCount == 1) {
        const PublisherSample job = {SENDDATA_LOCATOR_DESTROY, NULL, 0, NULL, NULL, locator, false, NULL};
        if (pub->asyncSendThread[0]->insertSample(job)) {
            return;
        }
    }
    // A send outside the lock may still use it: deleted once none is left.
    if (pub->unlockedSends != 0) {
        // A stand-alone record that carries only the locator. Its type stays 0 from the zeroing,
        // which is what makes releaseRecord delete the locator and nothing else.
        PublisherSendInfo r;
        memset(static_cast<void*>(&r), 0, sizeof(r));
        r.pub = pub;
        r.locator = locator;
        LocatorListInitial(&r.reconnLocList);
        pub->retiredRecords.push_back(r);
        return;
    }
    QNNetDeleteLocator(locator);
}

// ---- asynchronous send thread ----

AsyncPublishThread::AsyncPublishThread(PublisherImpl* pubPtr, QNNetLocator* sendLoc)
    : QNThread("QNUnSpecifed"),
      m_pubPtr(pubPtr),
      m_sendLoc(sendLoc),
      m_insertQueue(NULL),
      m_sendQueue(NULL),
      m_maxSamples(MAX_QUEUED_JOBS),
      m_init(false)
{
    memset(static_cast<void*>(&m_asyncSendSem), 0, sizeof(m_asyncSendSem));
}

AsyncPublishThread::~AsyncPublishThread()
{
    // init() undoes its own partial work, so without m_init there is nothing to destroy. Otherwise
    // the publisher and its pool must still exist, because queued releases and both lists go
    // through them.
    if (!m_init) {
        return;
    }
    // Address releases still queued are carried out: nothing else frees those records.
    SampleList* lists[2] = {m_sendQueue, m_insertQueue};
    // The send queue holds the older jobs and is emptied first, which keeps the releases in the
    // order they were queued. Message jobs left over are not sent; only their record copies are
    // freed.
    for (SampleList* l : lists) {
        while (l->size() > 0) {
            PublisherSample job = l->front();
            l->pop_front();
            if (job.dataType == SENDDATA_ADDRESS_DESTROY || job.dataType == SENDDATA_LOCATOR_DESTROY) {
                handle(job);
            } else if (job.dataType != SENDDATA_BUFFER_DESTROY) {
                freeRecords(m_pubPtr, job.sendInfos);
            }
        }
        l->~SampleList();
        m_pubPtr->memPool->dealloc(l);
    }
    QNThreadMutexDestroy(&m_queueSyncMutex);
    QNSemaphoreDestroy(&m_asyncSendSem);
}

// Each failure takes down what was made before it and returns its own code, -1 to -4, leaving
// m_init false. The semaphore starts at 0, so the thread blocks until a job or a stop is posted. A
// repeated call after success returns 0.
int AsyncPublishThread::init()
{
    if (m_init) {
        return 0;
    }
    char g[40];
    int r = QNSemaphoreInit(&m_asyncSendSem, 0, 0x7FFFFFFF, NULL, false);
    if (r != 0) {
        SEND_LOG(QNLOG_ERROR,
                 "Asynchronous write thread of Publisher %s initialize failed: failed to initialize semaphore, error %d.",
                 guidHex(m_pubPtr->guid, g), r);
        return -1;
    }
    r = QNThreadMutexInit(&m_queueSyncMutex);
    if (r != 0) {
        SEND_LOG(QNLOG_ERROR,
                 "Asynchronous write thread of Publisher %s initialize failed: failed to initialize mutex error %d.",
                 guidHex(m_pubPtr->guid, g), r);
        QNSemaphoreDestroy(&m_asyncSendSem);
        return -2;
    }
    void* a = m_pubPtr->memPool->allocImpl(sizeof(SampleList));
    void* b = a == NULL ? NULL : m_pubPtr->memPool->allocImpl(sizeof(SampleList));
    if (a == NULL || b == NULL) {
        SEND_LOG(QNLOG_ERROR,
                 "Asynchronous write thread of Publisher %s construct failed: failed to alloc memory for samples list.",
                 guidHex(m_pubPtr->guid, g));
        if (a != NULL) {
            m_pubPtr->memPool->dealloc(a);
        }
        QNThreadMutexDestroy(&m_queueSyncMutex);
        QNSemaphoreDestroy(&m_asyncSendSem);
        return a == NULL ? -3 : -4;
    }
    m_insertQueue = new (a) SampleList();
    m_sendQueue = new (b) SampleList();
    // Set last, since the other methods take it as proof that the mutex, the semaphore and both
    // lists exist.
    m_init = true;
    return 0;
}

bool AsyncPublishThread::insertSample(const PublisherSample& newSample)
{
    if (!m_init) {
        return false;
    }
    QNThreadMutexAcquire(&m_queueSyncMutex);
    // Address releases are never refused: the records would be lost.
    if (m_insertQueue->size() >= m_maxSamples && newSample.dataType != SENDDATA_ADDRESS_DESTROY &&
        newSample.dataType != SENDDATA_LOCATOR_DESTROY) {
        QNThreadMutexRelease(&m_queueSyncMutex);
        return false;
    }
    // Only the first job of a batch wakes the thread: it waits only after
    // finding the insert queue empty under the mutex, so no wake-up is lost.
    const bool first = m_insertQueue->size() == 0;
    m_insertQueue->push_back(newSample);
    QNThreadMutexRelease(&m_queueSyncMutex);
    // Posted after the mutex is released, so the woken thread does not run straight into it. Three
    // jobs added to an empty queue before the thread swaps give one post, and one swap picks up
    // all three.
    if (first) {
        QNSemaphorePost(&m_asyncSendSem);
    }
    return true;
}

QN_UINT32 AsyncPublishThread::waiting()
{
    if (!m_init) {
        return 0;
    }
    // Needed even for a read, because run() exchanges the two queue pointers under this mutex.
    QNThreadMutexAcquire(&m_queueSyncMutex);
    const QN_UINT32 n = (QN_UINT32)m_insertQueue->size();
    QNThreadMutexRelease(&m_queueSyncMutex);
    return n;
}

void AsyncPublishThread::infoStop()
{
    if (!m_init) {
        return;
    }
    // The flag is set before the post; the other way round, the thread could wake, miss it and
    // block again. The thread still finishes the queue it has swapped in before it looks at the
    // flag, and later jobs are left to the destructor.
    setStop(true);
    QNSemaphorePost(&m_asyncSendSem);
}

void AsyncPublishThread::handle(PublisherSample& job)
{
    if (job.dataType == SENDDATA_ADDRESS_DESTROY) {
        // retireRecord reads unlockedSends and may add to retiredRecords, both guarded by
        // pubRscLock. Message jobs further down are sent without this lock.
        QNThreadMutexAcquire(&m_pubPtr->pubRscLock);
        for (QN_UINT32 i = 0; i < (QN_UINT32)job.sendInfos->size(); i++) {
            retireRecord(m_pubPtr, (*job.sendInfos)[i]);
        }
        QNThreadMutexRelease(&m_pubPtr->pubRscLock);
        freeRecords(m_pubPtr, job.sendInfos);
        return;
    }
    if (job.dataType == SENDDATA_BUFFER_DESTROY) {
        m_pubPtr->memPool->dealloc(job.msgs);
        return;
    }
    if (job.dataType == SENDDATA_LOCATOR_DESTROY) {
        QNNetDeleteLocator(job.sendLoc);
        return;
    }
    char g[40];
    const QN_UINT32 n = job.sendInfos == NULL ? 0 : (QN_UINT32)job.sendInfos->size();
    for (QN_UINT32 i = 0; i < n; i++) {
        // Works on a copied target and writes nothing back: failures are logged but never reach
        // the endpoint's records or its preferred index. Each job therefore starts again with the
        // first record in its list.
        const PublisherSendTarget r = targetOf((*job.sendInfos)[i]);
        if ((r.type == 1 || r.type == 3 || r.type == 5) && r.reconnecting) {
            continue;
        }
        QNNetLocator* sock = r.locator;
        // The thread's own socket is used when it has the same type as the record's locator, or
        // the record has none. A TCP record next to a UDP send socket keeps its own connection,
        // and a shared-memory link is never replaced.
        if (r.type != 64 && job.sendLoc != NULL && (r.locator == NULL || r.locator->type == job.sendLoc->type)) {
            sock = job.sendLoc;
        }
        QNNetECode code = attempt(m_pubPtr, r, sock, job.msgs, job.msgsCount);
        if (code == QNNET_SUCCEED) {
            break;
        }
        if (wouldBlock(code) && r.type != 64) {
            QNNetECode w = waitWritable(sock, job.dw);
            if (w != QNNET_SUCCEED) {
                SEND_LOG(QNLOG_WARNING, "Asynchronous publish thread select failed: %d on Publisher %s. Locator type %d.",
                         (int)w, guidHex(m_pubPtr->guid, g), r.locator != NULL ? (int)r.locator->type : -1);
            }
            code = attempt(m_pubPtr, r, sock, job.msgs, job.msgsCount);
            if (code == QNNET_SUCCEED) {
                break;
            }
            SEND_LOG(QNLOG_WARNING, "Asynchronous publish thread resend message failed: %d on Publisher %s.\nAddress %s",
                     (int)code, guidHex(m_pubPtr->guid, g), QNNetSocksAddrToString(r.addr));
            continue;
        }
        // Network or host unreachable is passed over without a log entry. In either case the walk
        // goes on with the next record.
        if (code != QNNET_ENETUNREACH && code != QNNET_EHOSTUNREACH) {
            SEND_LOG(QNLOG_WARNING, "Asynchronous publish thread send message failed: %d on Publisher %s.\nAddress %s",
                     (int)code, guidHex(m_pubPtr->guid, g), QNNetSocksAddrToString(r.addr));
        }
    }
    // Only the copied list goes. Its locators are released by a later job in this same queue, so
    // they are still valid for the jobs in between.
    freeRecords(m_pubPtr, job.sendInfos);
    if (job.infoDataSent) {
        DataWriterInfoDataSent(job.dw, job.infoParam);
    }
}

void AsyncPublishThread::run()
{
    if (!m_init || m_pubPtr == NULL || m_insertQueue == NULL || m_sendQueue == NULL) {
        return;
    }
    SEND_DEBUG(m_pubPtr, (const DataWriterImpl*)NULL, 1800, "Async publish thread start.");
    while (!getStop()) {
        // The swap happens only when the thread's own queue is used up, so jobs go out in the
        // order they were inserted. Sending then needs no queue mutex, and producers are held up
        // only for the exchange.
        if (m_sendQueue->size() == 0) {
            QNThreadMutexAcquire(&m_queueSyncMutex);
            SampleList* t = m_insertQueue;
            m_insertQueue = m_sendQueue;
            m_sendQueue = t;
            SEND_DEBUG(m_pubPtr, (const DataWriterImpl*)NULL, 1801,
                       "Switching async publish thread queue, new queue size %u, old queue size %u.",
                       (unsigned)m_insertQueue->size(), (unsigned)m_sendQueue->size());
            if (m_sendQueue->size() == 0) {
                // The mutex must be free while the thread sleeps, or insertSample could never add
                // the job that wakes it. A post left over from a batch that was taken without
                // sleeping can end the wait with both queues empty; the loop then just comes round
                // again.
                QNThreadMutexRelease(&m_queueSyncMutex);
                QNSemaphoreTake(&m_asyncSendSem);
                QNThreadMutexAcquire(&m_queueSyncMutex);
                t = m_insertQueue;
                m_insertQueue = m_sendQueue;
                m_sendQueue = t;
            }
            QNThreadMutexRelease(&m_queueSyncMutex);
        }
        while (m_sendQueue->size() > 0) {
            PublisherSample job = m_sendQueue->front();
            m_sendQueue->pop_front();
            SEND_DEBUG(m_pubPtr, job.dw, 1802, "Async publish thread processing sample with type %d.", (int)job.dataType);
            handle(job);
            // The last touch of the writer: its deletion may free it from here on.
            if (job.dw != NULL) {
                // Release order puts the thread's use of the writer before the lowered count, for
                // a reader that loads the count with acquire order.
                job.dw->asyncJobs.fetch_sub(1, std::memory_order_release);
            }
        }
    }
}
