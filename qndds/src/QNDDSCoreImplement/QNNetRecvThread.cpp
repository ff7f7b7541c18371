// UDP and TCP receive threads over the socket layer.
#include "QNNetRecvThread.h"

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <new>

#include "DomainParticipantImpl.h"
#include "QNDDSSystemConfigSeam.h"
#include "QNLog.h"
#include "QNMemPool.h"
#include "QNSleep.h"

// Receives UDP datagrams and TCP messages on threads of their own and hands them to a callback.
// Other threads do not change a running thread's socket list: they queue additions and removals
// under a lock, and the thread applies them between two waits. Its loop then waits for ready
// sockets and serves them in turns bounded by batch limits. The TCP listener accepts connections,
// gives them to receive threads it creates, and collects those threads once they have ended.
// Callback and buffer sizes have to be set before a thread starts, and stopping waits for a loop
// that has begun.
std::atomic<QN_UINT64> QNNetRecvThread::s_selectTimeOut(10000000u);
std::atomic<QN_UINT16> QNNetRecvThread::s_intSockPortBase(7399);
// A turn at one socket ends at 1024 datagrams or 33554432 bytes (32 MiB), whichever comes first,
// so that a flooded socket cannot keep the thread from the others.
std::atomic<QN_UINT32> QNNetUDPRecvThread::s_maxBatchNum(1024);
std::atomic<QN_UINT32> QNNetUDPRecvThread::s_maxBatchLen(33554432);
std::atomic<QN_UINT32> QNNetTCPRecvThread::s_maxBatchNum(1024);
std::atomic<QN_UINT32> QNNetTCPRecvThread::s_maxBatchLen(33554432);

namespace {

// Empty reads that end a waiting thread's turn: one. More of them spin on a
// dry socket after every message, holding the CPU the woken peer needs, and
// a datagram arriving later wakes the level-triggered wait anyway.
const QN_UINT32 kWaitingModeRetries = 1;

// Even the one empty read is a system call spent before the thread sleeps
// on every message of a request and reply exchange, when the peer often
// waits for this CPU. Empty reads after the first datagram of a turn, this
// many in a row, stop the reading on; a turn out of every kTurnsPerTry
// reads on anyway, and a second datagram found turns the reading on again.
const QN_UINT32 kEmptyReadsToStop = 4;
const QN_UINT32 kTurnsPerTry = 8;

// After a turn that read, the sockets are looked at again a while before
// the thread sleeps: a stream's next datagram then finds it awake, which
// spares the sender the wake-up (on a virtual machine the larger part of a
// loopback send) and this thread a sleep and a wake. As with the locks, the
// look goes on about twice as long as looking lately won, never longer than
// such a wake-up costs, so that a sparse stream soon costs nearly nothing.
const QN_INT64 kMaxSpinForMoreNs = 50000;
const QN_INT64 kMinSpinForMoreNs = 1000;
const QN_INT64 kFirstSpinForMoreNs = 10000;

void logDeleteFailure(QNNetECode r)
{
    QNDDS_LOG(QNLOG_ERROR, "QNNetDeleteLocator failed(%d)", (int)r);
}

void deleteLogged(QNNetLocator* loc)
{
    QNNetECode r = QNNetDeleteLocator(loc);
    if (r != QNNET_SUCCEED) {
        logDeleteFailure(r);
    }
}

// The fault settings of the UDP receive path (tests only). A test may change
// them while receive threads read them, so every field is atomic.
struct UdpFaults {
    std::atomic<bool> on;
    std::atomic<QN_UINT32> generation;
    std::atomic<double> drop;
    std::atomic<double> dup;
    std::atomic<double> swap;
    std::atomic<QN_UINT64> seed;
};
UdpFaults s_udpFaults = {{false}, {0}, {0.0}, {0.0}, {0.0}, {0}};

// Local ports whose datagrams stay unread (tests only): [lo, hi), none while
// hi is 0.
std::atomic<QN_UINT32> s_udpHoldLo{0};
std::atomic<QN_UINT32> s_udpHoldHi{0};

QN_UINT64 splitmix(QN_UINT64* state)
{
    QN_UINT64 z = (*state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Keeps the top 53 bits, as many as a double holds exactly, and multiplies by 2^-53
// (9007199254740992 is 2^53). The result lies in [0, 1), so a probability of 0 never hits and one
// of 1 hits at every draw.
double unitDraw(QN_UINT64* state)
{
    return (double)(splitmix(state) >> 11) * (1.0 / 9007199254740992.0);
}

}  // namespace

// The switch goes off before the fields change and comes back last, and only if some probability
// is above 0. Raising the generation makes serve take the seed afresh, so a second call with the
// same seed repeats the same draws.
void QNNetUDPRecvSetFaults(double drop, double dup, double swap, QN_UINT64 seed)
{
    s_udpFaults.on.store(false, std::memory_order_release);
    s_udpFaults.drop.store(drop, std::memory_order_relaxed);
    s_udpFaults.dup.store(dup, std::memory_order_relaxed);
    s_udpFaults.swap.store(swap, std::memory_order_relaxed);
    s_udpFaults.seed.store(seed, std::memory_order_relaxed);
    s_udpFaults.generation.fetch_add(1, std::memory_order_acq_rel);
    s_udpFaults.on.store(drop > 0.0 || dup > 0.0 || swap > 0.0, std::memory_order_release);
}

// hi is cleared first and written last, so a thread that reads the new hi also sees the new lo.
// With lo 7400 and hi 7402 the ports 7400 and 7401 are held; hi 0 lets them go.
void QNNetUDPRecvHoldPorts(QN_UINT32 lo, QN_UINT32 hi)
{
    s_udpHoldHi.store(0, std::memory_order_release);
    s_udpHoldLo.store(lo, std::memory_order_relaxed);
    s_udpHoldHi.store(hi, std::memory_order_release);
}

// ---- reassembly ----

void QNNetTcpReassembly::reset()
{
    m_recvLen = 0;
    m_readOffset = 0;
    m_pendingLen = 0;
    m_hasPending = false;
    m_inProgress = false;
    m_discardLeft = 0;
}

// Carries a half-read frame into another buffer, which must have room for the unread bytes. With
// m_recvLen 100 and m_readOffset 40 the last 60 bytes go to the start and m_recvLen becomes 60.
// While a frame is being discarded nothing is copied, since its bytes are not wanted. The old
// buffer must still hold its data at this point.
void QNNetTcpReassembly::moveTo(char* buffer)
{
    const QN_UINT32 unread = m_recvLen - m_readOffset;
    if (m_discardLeft == 0 && unread > 0) {
        memmove(buffer, m_buf + m_readOffset, unread);
    }
    m_buf = buffer;
    m_recvLen = m_discardLeft == 0 ? unread : 0;
    m_readOffset = 0;
}

// Tells the caller where the next bytes go and how many to ask for. With a frame pending it asks
// just for what is missing, otherwise for up to one capacity. Example with capacity 100 (200 bytes
// in total): m_recvLen 150, m_readOffset 140 and m_pendingLen 80 leave 10 unread and 70 missing;
// 150 + 70 passes 200, so the 10 bytes move to the start and the read goes to offset 10 with size
// 70.
char* QNNetTcpReassembly::nextRead(QN_UINT32* size)
{
    const QN_UINT32 total = 2 * m_capacity;
    if (m_discardLeft > 0) {
        *size = m_discardLeft < total ? m_discardLeft : total;
        return m_buf;
    }
    const QN_UINT32 unread = m_recvLen - m_readOffset;
    QN_UINT32 want = m_capacity;
    if (m_hasPending) {
        want = m_pendingLen - unread;
    }
    // The bytes still missing would reach past the end: move the unread
    // ones to the start first.
    if (m_recvLen + want > total) {
        memmove(m_buf, m_buf + m_readOffset, unread);
        m_recvLen = unread;
        m_readOffset = 0;
    }
    const QN_UINT32 room = total - m_recvLen;
    *size = want < room ? want : room;
    return m_buf + m_recvLen;
}

// ---- base ----

QNNetTimeVal QNNetRecvThread::getSelectTimeOut()
{
    // Seconds and nanoseconds share one atomic word, so a reader cannot pair the seconds of one
    // setting with the nanoseconds of another. The initial 10000000 unpacks to 0 s and 10000000
    // ns, which is 10 ms.
    const QN_UINT64 v = s_selectTimeOut.load(std::memory_order_relaxed);
    QNNetTimeVal tv = {(QN_INT32)(QN_UINT32)(v >> 32), (QN_INT32)(QN_UINT32)v};
    return tv;
}

void QNNetRecvThread::setSelectTimeOut(QNNetTimeVal tv)
{
    s_selectTimeOut.store(((QN_UINT64)(QN_UINT32)tv.sec << 32) | (QN_UINT32)tv.nanosec, std::memory_order_relaxed);
}

QNNetRecvThread::QNNetRecvThread(QNNetRecvThreadType type, bool useSelectFlag, QNNET_CALLBACK callback, void* param,
                                 QNNetLocatorType locatorType)
    : QNThread("QNNetRecvThread"),
      m_recvThreadType(type),
      m_callback(callback),
      m_callbackParam(param),
      m_locatorType(locatorType),
      m_idleWaitTime(g_qnddsSysConfig.m_idleWaitTime),
      m_maxNoDataRetry(kWaitingModeRetries),
      m_initFinished(false),
      m_recvStop(false),
      m_recvBufCapacity(65536),
      m_recvBufCount(1),
      m_alignSize(128),
      m_useSelect(useSelectFlag),
      m_repfd(-1),
      m_deltaPending(false)
{
    int r = QNThreadMutexInit(&m_addLocsLock);
    if (r != 0) {
        printf("Initial net recv thread mutex failed %d\n", r);
    }
    // The call gets the address of m_useSelect and may change the choice, so later code tests the
    // flag and not the constructor's argument. With select from the start m_repfd stays -1, and
    // the destructor closes nothing.
    if (!m_useSelect) {
        m_repfd = QNNetRecvThreadOpenEpoll(&m_useSelect);
    }
}

QNNetRecvThread::~QNNetRecvThread()
{
    if (m_repfd >= 0) {
        QNNetRecvThreadCloseEpoll(m_repfd);
    }
    QNThreadMutexDestroy(&m_addLocsLock);
}

static bool listed(const RecvThreadLocatorList& list, const QNNetLocator* loc)
{
    for (QN_UINT32 i = 0; i < list.size(); ++i) {
        if (list[i] == loc) {
            return true;
        }
    }
    return false;
}

// Queues the socket for applyDeltas, which the receive thread runs before its next wait. Returns 0
// when it is queued or was already known, -2 for NULL, -4 when a single-locator thread has its one
// locator, or the code of the failed option call.
QN_INT32 QNNetRecvThread::addLocator(QNNetLocator* loc)
{
    if (loc == NULL) {
        return -2;
    }
    QNThreadMutexAcquire(&m_addLocsLock);
    bool served = listed(m_locs, loc);
    bool queued = false;
    QN_UINT32 pendingAdds = 0;
    for (QN_UINT32 i = 0; i < m_deltaLocs.size(); ++i) {
        if (m_deltaLocs[i].addLoc) {
            ++pendingAdds;
            queued = queued || m_deltaLocs[i].loc == loc;
        }
    }
    // Queued additions count as well, so a single-locator thread refuses a second locator before
    // it has seen the first. A queued removal is not subtracted: its locator counts until the
    // thread has applied it.
    QN_UINT32 count = m_locs.size() + pendingAdds;
    QNThreadMutexRelease(&m_addLocsLock);
    // A locator queued but not yet applied is served once as well.
    if (served || queued) {
        return 0;
    }
    if (m_recvThreadType == QNNET_RECVTHREAD_SINGLE_LOC && count > 0) {
        return -4;
    }
    // The read and accept loops go on until the socket would block; on a blocking one the thread
    // would hang there and neglect its other sockets and the stop flag. So the option is set
    // before the thread can see the locator.
    QN_INT32 on = 1;
    QNNetECode r = QNNetSetOption(loc, QNNET_LOPT_NONBLOCK, &on, NULL, 0);
    if (r != QNNET_SUCCEED) {
        return r;
    }
    LocatorState st = {loc, true};
    QNThreadMutexAcquire(&m_addLocsLock);
    m_deltaLocs.push_back(st);
    m_deltaPending.store(true, std::memory_order_release);
    QNThreadMutexRelease(&m_addLocsLock);
    return 0;
}

// Marks the locator at once, which ends a turn in progress at its next check, and leaves the rest
// to applyDeltas, because the receive thread may be using the socket right now. Returns -2 for
// NULL and -4 for a locator neither served nor queued. A second call before the removal is applied
// queues another entry, which then finds nothing to remove.
QN_INT32 QNNetRecvThread::removeLocator(QNNetLocator* loc)
{
    if (loc == NULL) {
        return -2;
    }
    QN_INT32 ret = -4;
    QNThreadMutexAcquire(&m_addLocsLock);
    // A locator whose addition is still queued is removed right after it:
    // dropped otherwise, it would be served (and kept open) for good.
    bool queuedAdd = false;
    for (QN_UINT32 i = 0; i < m_deltaLocs.size(); ++i) {
        queuedAdd = queuedAdd || (m_deltaLocs[i].addLoc && m_deltaLocs[i].loc == loc);
    }
    if (listed(m_locs, loc) || queuedAdd) {
        QNNetLocatorSetDel(loc, true);
        LocatorState st = {loc, false};
        m_deltaLocs.push_back(st);
        m_deltaPending.store(true, std::memory_order_release);
        ret = 0;
    }
    QNThreadMutexRelease(&m_addLocsLock);
    return ret;
}

// Raises the stop flag, then waits until run reports its end through m_recvStop. If run has not
// got to its loop, it returns -1 without waiting. Called from the receive callback it would wait
// forever, since run cannot end before that callback returns.
QN_INT32 QNNetRecvThread::stopRecvThread()
{
    setStop(true);
    if (!m_initFinished.load()) {
        return -1;
    }
    while (!m_recvStop.load()) {
        QNSleep(1);
    }
    return 0;
}

bool QNNetRecvThread::containedLocator(QNNetLocator* loc)
{
    QNThreadMutexAcquire(&m_addLocsLock);
    bool r = listed(m_locs, loc);
    QNThreadMutexRelease(&m_addLocsLock);
    return r;
}

void QNNetRecvThread::setCallback(QNNET_CALLBACK callback, void* param)
{
    m_callback = callback;
    m_callbackParam = param;
}

// Refused while the thread runs, because run allocates its buffers from this length at the start
// and later reads are bounded by the same field.
bool QNNetRecvThread::setRecvBuf(QN_UINT32 bufLength)
{
    if (m_bRun) {
        return false;
    }
    m_recvBufCapacity = bufLength;
    return true;
}

void QNNetRecvThread::setRecvBufCount(QN_UINT32 bufferCount, QN_UINT32 alignSize)
{
    m_recvBufCount = bufferCount;
    m_alignSize = alignSize;
}

bool QNNetRecvThread::deleteOnRemove(const QNNetLocator* loc) const
{
    return (loc->userKey & (QNNET_USERKEY_AUTO_DELETE | QNNET_USERKEY_ONE_READER)) != 0;
}

// Runs on the receive thread before a wait, so the socket list does not change under a wait or a
// turn. Entries are taken in the order they were queued: a locator added and then removed before
// the thread looked is first listed and then taken out again.
void QNNetRecvThread::applyDeltas()
{
    if (!m_deltaPending.load(std::memory_order_acquire)) {
        return;
    }
    QNThreadMutexAcquire(&m_addLocsLock);
    // Cleared while the lock is held. addLocator and removeLocator set the flag under the same
    // lock, so a change queued later raises it again and is not lost.
    m_deltaPending.store(false, std::memory_order_relaxed);
    for (QN_UINT32 i = 0; i < m_deltaLocs.size(); ++i) {
        QNNetLocator* loc = m_deltaLocs[i].loc;
        if (m_deltaLocs[i].addLoc) {
            m_locs.push_back(loc);
            if (!m_useSelect) {
                QNNetECode r = QNNetEpollCTL(m_repfd, loc, QNNET_CTL_ADD);
                if (r != QNNET_SUCCEED) {
                    QNDDS_LOG(QNLOG_ERROR, "QNNetEpollCTL add failed(%d)", (int)r);
                }
            }
            continue;
        }
        for (RecvThreadLocatorList::iterator it = m_locs.begin(); it != m_locs.end(); ++it) {
            if (*it != loc) {
                continue;
            }
            m_locs.erase(it);
            // The order matters: the socket leaves epoll first, then onRemove drops what is kept
            // for it, and the locator is deleted last, because the epoll call still uses it.
            if (!m_useSelect) {
                QNNetECode r = QNNetEpollCTL(m_repfd, loc, QNNET_CTL_DEL);
                if (r != QNNET_SUCCEED) {
                    QNDDS_LOG(QNLOG_ERROR, "QNNetEpollCTL delete failed(%d)", (int)r);
                }
            }
            onRemove(loc);
            if (deleteOnRemove(loc)) {
                deleteLogged(loc);
            }
            break;
        }
    }
    m_deltaLocs.clear(true);
    if (m_actLocs.size() != m_locs.size()) {
        m_actLocs.resize(m_locs.size());
    }
    QNThreadMutexRelease(&m_addLocsLock);
}

// Returns how many locators at the front of m_actLocs are ready, or -1 when the wait failed. With
// poll set the timeout is 0 and the call just looks.
int QNNetRecvThread::waitReady(bool poll)
{
    const QNNetTimeVal none = {0, 0};
    const QNNetTimeVal tv = poll ? none : getSelectTimeOut();
    QN_UINT32 n = 0;
    QNNetECode r;
    if (m_useSelect) {
        r = QNNetSelect(m_locs.data(), m_locs.size(), m_actLocs.data(), &n, &tv, QNNET_NOPT_SELRDLOCATOR, 0);
    } else {
        r = QNNetEpoll(m_repfd, m_locs.data(), m_locs.size(), m_actLocs.data(), &n, &tv);
    }
    return r == QNNET_SUCCEED ? (int)n : -1;
}

// ---- UDP ----

struct QNNetUDPRecvThread::FaultState {
    QN_UINT32 generation;
    QN_UINT64 rng;
    char* held;          // a datagram kept back to follow the next one
    QN_UINT32 heldSize;
    QNNetSocksAddr heldSrc;
    bool holding;
};

QNNetUDPRecvThread::QNNetUDPRecvThread(QNNetRecvThreadType type, bool useSelectFlag, QNNET_CALLBACK callback,
                                       bool* portSwitchFlag, void* param)
    : QNNetRecvThread(type, useSelectFlag, callback, param, QNNET_IPv4_UDP_LOCATOR),
      m_recvBufferPool(g_QNNetMemPool),
      m_localPortSwitchFlag(false),
      m_portSwitchFlag(portSwitchFlag != NULL ? portSwitchFlag : &m_localPortSwitchFlag),
      m_switchCount(0),
      m_pollingMode(false),
      m_oversizeDrops(0),
      m_oversizeLoggedMs(INT64_MIN),
      m_drainAfterRead(true),
      m_emptyReads(0),
      m_turnsWithoutRead(0),
      m_spinForMoreNs(kFirstSpinForMoreNs)
{
}

QNNetUDPRecvThread::~QNNetUDPRecvThread()
{
}

// One turn at a ready socket. It ends when the socket is dry, a batch limit is reached, the
// locator is marked as deleted, the port switch flag is up or a read fails; some turns stop after
// one datagram to save a system call. nextOffset and recvCount belong to run and carry over from
// turn to turn.
void QNNetUDPRecvThread::serve(QNNetLocator* loc, QNNetBuf* bufs, char* large, QN_UINT32* nextOffset,
                               QN_UINT32* recvCount, FaultState* faults)
{
    const QN_UINT32 holdHi = s_udpHoldHi.load(std::memory_order_acquire);
    if (holdHi != 0 && loc->port >= s_udpHoldLo.load(std::memory_order_relaxed) && loc->port < holdHi) {
        // Left in the socket's buffer, in order, until the test lets go.
        QNSleep(1);
        return;
    }
    const bool twoBuffers = m_recvBufCount == 2;
    const QN_UINT32 bufCount = twoBuffers ? 2 : 1;
    const QN_UINT32 maxNum = s_maxBatchNum.load(std::memory_order_relaxed);
    const QN_UINT32 maxLen = s_maxBatchLen.load(std::memory_order_relaxed);
    QN_UINT32 batchNum = 0;
    QN_UINT64 batchLen = 0;
    QN_UINT32 empty = 0;
    QNNetSocksAddr src;
    QNNetBufState* state = NULL;
    // With two buffers the callback parameter must be a DomainParticipantNetRecvThread or NULL;
    // otherwise the cast would reach into a wrong object.
    if (twoBuffers && m_callbackParam != NULL) {
        state = &static_cast<DomainParticipantNetRecvThread*>(m_callbackParam)->m_receiver.m_recvBufState;
    }
    for (;;) {
        if (__atomic_load_n(m_portSwitchFlag, __ATOMIC_ACQUIRE)) {
            __atomic_store_n(m_portSwitchFlag, false, __ATOMIC_RELEASE);
            break;
        }
        if (QNNetLocatorIsDel(loc)) {
            break;
        }
        if (twoBuffers) {
            // A placement at or past the end of the large buffer restarts
            // at 0: the callback's offset never directs a read outside it.
            if (*nextOffset >= m_recvBufCapacity) {
                *nextOffset = 0;
            }
            // The second buffer starts where the callback asked for the next datagram. With a
            // capacity of 65536 and an offset of 60000 it has 5536 bytes left; an offset of 70000
            // has been put back to 0 above.
            bufs[1].content = large + *nextOffset;
            bufs[1].length = m_recvBufCapacity - *nextOffset;
        }
        QN_UINT32 size = 0;
        QNNetECode r = QNNetRecv(loc, bufs, bufCount, &size, &src, 0);
        if (r == QNNET_EWOULDBLOCK) {
            // A turn that found one datagram and then nothing counts as a wasted read. After four
            // of these without a turn of two datagrams in between, m_drainAfterRead goes off.
            if (batchNum == 1 && ++m_emptyReads >= kEmptyReadsToStop) {
                m_drainAfterRead = false;
            }
            if (++empty >= m_maxNoDataRetry) {
                break;
            }
            continue;
        }
        if (r == QNNET_EMSGSIZE) {
            // The datagram is consumed and dropped whole, never handed on cut.
            const QN_UINT64 drops = m_oversizeDrops.fetch_add(1, std::memory_order_relaxed) + 1;
            struct timespec now;
            clock_gettime(CLOCK_MONOTONIC, &now);
            const QN_INT64 nowMs = (QN_INT64)now.tv_sec * 1000 + now.tv_nsec / 1000000;
            // At most one log line per 1000 ms. The test for INT64_MIN comes first because
            // subtracting it from the time would overflow.
            if (m_oversizeLoggedMs == INT64_MIN || nowMs - m_oversizeLoggedMs >= 1000) {
                m_oversizeLoggedMs = nowMs;
                QNDDS_LOG(QNLOG_ERROR,
                          "Error: not enough buffer space (%u) for new packet with length. %llu dropped so far.",
                          m_recvBufCapacity, (unsigned long long)drops);
            }
            break;
        }
        if (r != QNNET_SUCCEED) {
            break;
        }
        empty = 0;
        loc->m_memPool = m_recvBufferPool;
        ++*recvCount;
        bool deliver = true;
        bool twice = false;
        if (faults != NULL) {
            if (faults->generation != s_udpFaults.generation.load(std::memory_order_acquire)) {
                faults->generation = s_udpFaults.generation.load(std::memory_order_acquire);
                faults->rng = s_udpFaults.seed.load(std::memory_order_relaxed);
            }
            const double drop = s_udpFaults.drop.load(std::memory_order_relaxed);
            const double dup = s_udpFaults.dup.load(std::memory_order_relaxed);
            const double swap = s_udpFaults.swap.load(std::memory_order_relaxed);
            // Duplicates and swaps need the side buffer and one receive buffer.
            const bool side = faults->held != NULL && !twoBuffers;
            // One draw chooses one fate, the probabilities lying end to end. With 0.25 for each of
            // the three, a draw below 0.25 drops the datagram, below 0.5 doubles it, below 0.75
            // holds it back, and the rest arrive as they are. While one is held, a draw in the
            // swap range delivers normally, as there is room for one.
            double d = unitDraw(&faults->rng);
            if (d < drop) {
                deliver = false;
            } else if (side && d < drop + dup) {
                twice = true;
            } else if (side && !faults->holding && d < drop + dup + swap) {
                memcpy(faults->held, bufs[0].content, size);
                faults->heldSize = size;
                faults->heldSrc = src;
                faults->holding = true;
                deliver = false;
            }
        }
        if (deliver) {
            if (state != NULL) {
                // m_nextOffset is preset to the present offset and read back after the call: a
                // callback that leaves it alone lets the next datagram overwrite this one.
                state->m_bufferCount = (QN_INT32)m_recvBufCount;
                state->m_header = large;
                state->m_offset = *nextOffset;
                state->m_nextOffset = *nextOffset;
                state->m_copy = false;
            }
            if (twice) {
                // Copied before the first call, so the second one gets the bytes as they were
                // received, whatever the callback did to the buffer.
                memcpy(faults->held + m_recvBufCapacity, bufs[0].content, size);
            }
            m_callback(loc, 0, true, bufs, bufCount, size, &src, m_callbackParam);
            if (state != NULL) {
                if (state->m_copy) {
                    ++m_switchCount;
                    const QN_UINT32 every = g_qnddsSysConfig.m_udpDelayTime;
                    if (every != 0 && m_switchCount % every == 0) {
                        QNLogAquireLock();
                        if (QNLogVerifyDebugCondition(2320, "QNDDS_NETWORK_TOPIC", NULL)) {
                            QNLogToConsole(QNLOG_ADMIN_INFO, NULL, "QNDDS_NETWORK_TOPIC", 2320, __FILE__,
                                           __FUNCTION__, __LINE__, "%p switch count %d", static_cast<void*>(this),
                                           (int)m_switchCount);
                        }
                        QNLogReleaseLock();
                    }
                }
                *nextOffset = state->m_nextOffset;
            }
            if (twice) {
                QNNetBuf copy = {faults->held + m_recvBufCapacity, size};
                m_callback(loc, 0, true, &copy, 1, size, &src, m_callbackParam);
            }
            // The datagram just delivered has now overtaken the held one: with A held and B
            // received, the callback sees B, then A. If B was dropped or doubled, A waits for a
            // later one or for the end of the turn.
            if (faults != NULL && faults->holding && !twice) {
                QNNetBuf held = {faults->held, faults->heldSize};
                faults->holding = false;
                m_callback(loc, 0, true, &held, 1, faults->heldSize, &faults->heldSrc, m_callbackParam);
            }
        }
        ++batchNum;
        batchLen += size;
        if (batchNum >= maxNum || batchLen >= maxLen) {
            break;
        }
        if (batchNum == 2) {
            m_drainAfterRead = true;
            m_emptyReads = 0;
        }
        // Held and doubled datagrams need the reads to go on.
        if (batchNum == 1 && !m_drainAfterRead && faults == NULL && !m_pollingMode) {
            // Counts the turns that may stop here after one datagram. Turns 1 to 7 save the extra
            // read; the eighth sets the count back to 0 and reads on to see whether datagrams come
            // in bursts again.
            if (++m_turnsWithoutRead < kTurnsPerTry) {
                break;
            }
            m_turnsWithoutRead = 0;
        }
    }
    // A datagram held back for reordering is not lost when no other follows.
    if (faults != NULL && faults->holding) {
        QNNetBuf held = {faults->held, faults->heldSize};
        faults->holding = false;
        m_callback(loc, 0, true, &held, 1, faults->heldSize, &faults->heldSrc, m_callbackParam);
    }
}

// Keeps polling without sleep after a turn that read something. A find teaches how long the wait
// was and restarts the clock; a look that runs out teaches 0 and returns to run. Queued changes
// and a stop end it early, since it is run's loop that applies them.
void QNNetUDPRecvThread::spinForMore(QNNetBuf* bufs, char* large, QN_UINT32* nextOffset, QN_UINT32* recvCount)
{
    QN_INT64 start = (QN_INT64)QNMonotonicNs();
    while (m_bRun && !m_deltaPending.load(std::memory_order_acquire)) {
        const QN_INT64 learnt = m_spinForMoreNs;
        // Twice the learnt time plus 1000 ns, capped: learnt 0 gives 1000, 10000 gives 21000, and
        // 30000 would give 61000 and is cut to 50000.
        const QN_INT64 limit = 2 * learnt + kMinSpinForMoreNs < kMaxSpinForMoreNs ? 2 * learnt + kMinSpinForMoreNs
                                                                                  : kMaxSpinForMoreNs;
        const QN_UINT32 before = *recvCount;
        const int n = waitReady(true);
        for (int i = 0; i < n && m_bRun; ++i) {
            serve(m_actLocs[i], bufs, large, nextOffset, recvCount, NULL);
        }
        const QN_INT64 now = (QN_INT64)QNMonotonicNs();
        if (*recvCount != before) {
            m_spinForMoreNs = QNSpinLearnt(learnt, now - start);
            start = now;
        } else if (n < 0 || now - start >= limit) {
            m_spinForMoreNs = QNSpinLearnt(learnt, 0);
            return;
        }
    }
}

// Allocates the buffers, then repeats: apply queued changes, choose between waiting and polling,
// serve. m_initFinished is set once the receive buffers are there, so after a failed allocation
// stopRecvThread returns -1 and does not wait.
void QNNetUDPRecvThread::run()
{
    const bool twoBuffers = m_recvBufCount == 2;
    char* header = NULL;
    char* large = static_cast<char*>(QNMalloc(m_recvBufferPool, m_recvBufCapacity));
    if (twoBuffers) {
        header = static_cast<char*>(QNMalloc(m_recvBufferPool, m_alignSize > 0 ? m_alignSize : 1));
    }
    FaultState faultState;
    memset(&faultState, 0, sizeof(faultState));
    // Differs from the counter in s_udpFaults, which starts at 0, so the first datagram with
    // faults on loads the seed.
    faultState.generation = (QN_UINT32)-1;
    // Room for a held datagram and a duplicate's copy, only while faults
    // are asked for when the thread starts.
    if (s_udpFaults.on.load(std::memory_order_acquire)) {
        faultState.held = static_cast<char*>(QNMalloc(m_recvBufferPool, 2 * m_recvBufCapacity));
    }
    // m_recvStop comes last, so that whoever waits in stopRecvThread goes on after the buffers are
    // back in the pool.
    auto release = [&] {
        char* taken[] = {large, header, faultState.held};
        for (char* p : taken) {
            if (p != NULL) {
                QNDealloc(m_recvBufferPool, p);
            }
        }
        m_recvStop = true;
    };
    if (large == NULL || (twoBuffers && header == NULL)) {
        QNDDS_LOG(QNLOG_ERROR, "failed to alloc receiving buffer with length (%u)", m_recvBufCapacity);
        release();
        return;
    }
    QNNetBuf bufs[2];
    if (twoBuffers) {
        bufs[0].content = header;
        bufs[0].length = m_alignSize;
    } else {
        bufs[0].content = large;
        bufs[0].length = m_recvBufCapacity;
    }
    bufs[1].content = large;
    bufs[1].length = m_recvBufCapacity;
    QN_UINT32 nextOffset = 0;
    QN_UINT64 loopCount = 0;
    QN_UINT32 recvCount = 0;
    m_initFinished = true;
    while (m_bRun) {
        applyDeltas();
        const QNDDSSystemConfig& cfg = g_qnddsSysConfig;
        // Waiting turns to polling once more than m_udpRecvCountLimit datagrams have come in.
        // Polling is judged after m_udpLoopCountLimit passes: with a limit of 1000 and a scale of
        // 3, at pass 1001 fewer than 1001 >> 3 = 125 datagrams lead back to waiting. Both counts
        // start again at 0 after a judgement or a switch.
        if (cfg.m_udpAutoSwitchRecvMode) {
            ++loopCount;
            if (m_pollingMode) {
                if (loopCount > cfg.m_udpLoopCountLimit) {
                    if (recvCount < (loopCount >> cfg.m_udpSwitchScale)) {
                        m_pollingMode = false;
                        m_maxNoDataRetry = kWaitingModeRetries;
                    }
                    loopCount = 0;
                    recvCount = 0;
                }
            } else if (recvCount > cfg.m_udpRecvCountLimit) {
                m_pollingMode = true;
                m_maxNoDataRetry = 1;
                loopCount = 0;
                recvCount = 0;
            }
        }
        FaultState* faults = s_udpFaults.on.load(std::memory_order_relaxed) ? &faultState : NULL;
        if (m_pollingMode) {
            // No wait and no sleep here: the sockets are read in turn, and the nonblocking option
            // set by addLocator makes an empty one return at once.
            for (QN_UINT32 i = 0; i < m_locs.size() && m_bRun; ++i) {
                serve(m_locs[i], bufs, large, &nextOffset, &recvCount, faults);
            }
            continue;
        }
        int n = waitReady();
        if (n < 0) {
            QNSleep(1);
            continue;
        }
        const QN_UINT32 before = recvCount;
        for (int i = 0; i < n && m_bRun; ++i) {
            serve(m_actLocs[i], bufs, large, &nextOffset, &recvCount, faults);
        }
        // Looking again pays only after a turn that read something. With faults on it is left out,
        // because spinForMore serves without them.
        if (recvCount != before && faults == NULL && QNThreadMaySpin(QNMonotonicNs())) {
            spinForMore(bufs, large, &nextOffset, &recvCount);
        }
    }
    release();
}

// ---- TCP ----

QNNetTCPRecvThread::QNNetTCPRecvThread(QNNetRecvThreadType type, bool useSelectFlag, QNNET_CALLBACK callback,
                                       void* param, bool autoDeleteInvalidLocator)
    : QNNetRecvThread(type, useSelectFlag, callback, param, QNNET_IPv4_TCP_DATATRANS_LOCATOR),
      m_exitCallback(NULL),
      m_exitCallbackParam(NULL),
      m_autoDeleteInvalidLocator(autoDeleteInvalidLocator),
      m_coreSlot(-1),
      m_exitDone(false)
{
    m_recvBufCapacity = g_qnddsSysConfig.m_tcpMaxPacketLength + 4;
}

QNNetTCPRecvThread::~QNNetTCPRecvThread()
{
}

QN_INT32 QNNetTCPRecvThread::removeLocator(QNNetLocator* loc)
{
    return QNNetRecvThread::removeLocator(loc);
}

bool QNNetTCPRecvThread::deleteOnRemove(const QNNetLocator* loc) const
{
    (void)loc;
    return m_autoDeleteInvalidLocator;
}

void QNNetTCPRecvThread::setThreadExitCallback(THREAD_EXIT_CALLBACK callback, void* param)
{
    // A running thread may already have loaded the callback it is about to
    // call: clearing takes the callback only, so the parameter it reads
    // next is still the one it was armed with.
    if (callback != NULL) {
        m_exitCallbackParam = param;
    }
    m_exitCallback.store(callback);
}

// Deletes what the thread still owned when it ended. Queued additions are included, because they
// never reached m_locs; queued removals are passed over, since deleting through them too would
// free a locator twice. It takes no lock, so the thread's loop must be over.
void QNNetTCPRecvThread::clearLocators()
{
    for (QN_UINT32 i = 0; i < m_deltaLocs.size(); ++i) {
        if (m_deltaLocs[i].addLoc) {
            deleteLogged(m_deltaLocs[i].loc);
        }
    }
    m_deltaLocs.clear(true);
    for (QN_UINT32 i = 0; i < m_locs.size(); ++i) {
        deleteLogged(m_locs[i]);
    }
    m_locs.clear(true);
    m_actLocs.clear(true);
}

// Connections accepted through listenLoc are closed in two ways. One still queued is unknown to
// the receive loop and is deleted here; one already served may be in use and goes to
// removeLocator. That call takes m_addLocsLock again while it is held here, so the lock has to be
// recursive.
QN_INT32 QNNetTCPRecvThread::removeListenRelatedLocator(QNNetLocator* listenLoc)
{
    QNThreadMutexAcquire(&m_addLocsLock);
    RecvThreadDeltaLocatorList::iterator it = m_deltaLocs.begin();
    while (it != m_deltaLocs.end()) {
        if ((*it).addLoc && (*it).loc->ownListenLoc == listenLoc) {
            deleteLogged((*it).loc);
            it = m_deltaLocs.erase(it);
        } else {
            ++it;
        }
    }
    for (QN_UINT32 i = 0; i < m_locs.size(); ++i) {
        if (m_locs[i]->ownListenLoc == listenLoc && !QNNetLocatorIsDel(m_locs[i])) {
            removeLocator(m_locs[i]);
        }
    }
    QNThreadMutexRelease(&m_addLocsLock);
    return 0;
}

static QN_INT64 nowMs()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (QN_INT64)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

// NULL until a connection has run dry in the middle of a frame for the first time. From then on it
// keeps a buffer of its own until onRemove or the end of the thread.
QNNetTCPRecvThread::Partial* QNNetTCPRecvThread::partialOf(const QNNetLocator* loc)
{
    for (QN_UINT32 i = 0; i < m_partials.size(); ++i) {
        if (m_partials[i]->loc == loc) {
            return m_partials[i];
        }
    }
    return NULL;
}

// Frees the buffer and then the record. The record was built by placement new in pool memory, so
// its destructor is called by hand. Later entries change their index: a caller walking the list
// must stop or go from the back.
void QNNetTCPRecvThread::dropPartial(QN_UINT32 index)
{
    Partial* p = m_partials[index];
    QNDealloc(g_QNNetMemPool, p->buffer);
    p->~Partial();
    QNDealloc(g_QNNetMemPool, p);
    PartialList::iterator it = m_partials.begin();
    for (QN_UINT32 k = 0; k < index; ++k) {
        ++it;
    }
    m_partials.erase(it);
}

// Called by applyDeltas before the locator may be deleted. Without it a later connection whose
// locator got the same address would be taken for this one and would continue its half-read frame.
void QNNetTCPRecvThread::onRemove(QNNetLocator* loc)
{
    for (QN_UINT32 i = 0; i < m_partials.size(); ++i) {
        if (m_partials[i]->loc == loc) {
            dropPartial(i);
            return;
        }
    }
}

// A frame past its deadline drops its connection, whether or not the peer
// still sends: trickled bytes do not move the deadline.
void QNNetTCPRecvThread::dropLateFrames()
{
    if (m_partials.empty()) {
        return;
    }
    const QN_INT64 now = nowMs();
    for (QN_UINT32 i = 0; i < m_partials.size(); ++i) {
        Partial* p = m_partials[i];
        // A deadline of 0 means no frame is waiting. removeLocator just marks and queues, so
        // m_partials is not changed under this loop, and the deleted mark keeps a connection from
        // being queued at each pass.
        if (p->deadlineMs != 0 && now >= p->deadlineMs && !QNNetLocatorIsDel(p->loc)) {
            QNDDS_LOG(QNLOG_WARNING, "TCP connection(%s) stalled in a message, dropped.", p->loc->rawAddr);
            removeLocator(p->loc);
        }
    }
}

// One turn at a connection. Connections at a frame boundary read through the shared buffer; one
// that has run dry inside a frame has its own, found by partialOf. shared is reset first, so bytes
// of another connection cannot mix into this one.
void QNNetTCPRecvThread::serve(QNNetLocator* loc, QNNetTcpReassembly& shared)
{
    Partial* partial = partialOf(loc);
    if (partial == NULL) {
        shared.reset();
    }
    const QN_UINT32 maxNum = s_maxBatchNum.load(std::memory_order_relaxed);
    const QN_UINT32 maxLen = s_maxBatchLen.load(std::memory_order_relaxed);
    const QN_UINT32 capacity = m_recvBufCapacity;
    QN_UINT32 batchNum = 0;
    QN_UINT64 batchLen = 0;
    QN_UINT32 empty = 0;
    QNNetSocksAddr src = loc->addr;
    for (;;) {
        QNNetTcpReassembly& reasm = partial != NULL ? partial->reasm : shared;
        // The batch limits apply between frames. Leaving in the middle of one would lose the part
        // that sits in the shared buffer, since the next serve resets it.
        if (!reasm.inProgress() && (batchNum >= maxNum || batchLen >= maxLen)) {
            break;
        }
        if (QNNetLocatorIsDel(loc)) {
            break;
        }
        QNNetBuf buf;
        buf.content = reasm.nextRead(&buf.length);
        QN_UINT32 size = 0;
        QNNetECode r = QNNetRecv(loc, &buf, 1, &size, NULL, 0);
        if (r == QNNET_EWOULDBLOCK || r == QNNET_EAGAIN) {
            ++empty;
            if (!reasm.inProgress()) {
                if (empty < m_maxNoDataRetry) {
                    continue;
                }
                break;
            }
            // In the middle of a frame: its state stays with the connection
            // and the thread goes back to its poll, so other connections are
            // served meanwhile.
            if (partial == NULL) {
                void* raw = QNMalloc(g_QNNetMemPool, sizeof(Partial));
                char* own = static_cast<char*>(QNMalloc(g_QNNetMemPool, 2 * capacity));
                // Without room for the half-read frame the stream could not be picked up again, so
                // the connection is given up.
                if (raw == NULL || own == NULL) {
                    QNDDS_LOG(QNLOG_ERROR, "failed to alloc receiving buffer with length (%u)", 2 * capacity);
                    QNDealloc(g_QNNetMemPool, raw);
                    QNDealloc(g_QNNetMemPool, own);
                    removeLocator(loc);
                    break;
                }
                partial = new (raw) Partial();
                partial->loc = loc;
                partial->buffer = own;
                // Until moveTo has carried the unread bytes over, the copied state points into the
                // shared buffer; shared may be used again only after that.
                partial->reasm = shared;
                partial->reasm.moveTo(own);
                partial->deadlineMs = 0;
                m_partials.push_back(partial);
                shared.reset();
            }
            // Set at the first dry read of the frame and left alone at later ones: with the first
            // at 5000 ms and another at 5200 ms, the deadline stays 5000 + S_STALL_LIMIT_MS.
            if (partial->deadlineMs == 0) {
                partial->deadlineMs = nowMs() + S_STALL_LIMIT_MS;
            }
            break;
        }
        if (r == QNNET_ENETRESET || r == QNNET_ECONNABORTED || r == QNNET_ECONNRESET || r == QNNET_ETIMEDOUT) {
            removeLocator(loc);
            break;
        }
        if (r != QNNET_SUCCEED) {
            printf("TCP recv failed: %d, socket deleted.\n", (int)r);
            removeLocator(loc);
            break;
        }
        // On a TCP socket a successful read of 0 bytes means the peer has closed its sending side.
        if (size == 0) {
            removeLocator(loc);
            break;
        }
        // One read can complete several messages or none, so the batch is counted where a message
        // is handed over. Messages that are too long are logged and do not count.
        reasm.feed(
            size,
            [&](char* msg, QN_UINT32 len) {
                QNNetBuf one = {msg, len};
                m_callback(loc, 0, true, &one, 1, len, &src, m_callbackParam);
                ++batchNum;
                batchLen += len;
            },
            [&](QN_UINT32 len) {
                QNDDS_LOG(QNLOG_WARNING,
                          "Error: not enough buffer space (%u) for new packet with length (%u), packet discarded\n",
                          capacity, len);
            });
        if (partial != NULL && !reasm.inProgress()) {
            partial->deadlineMs = 0;  // the frame is whole; the next one gets its own deadline
        }
    }
}

void QNNetTCPRecvThread::run()
{
    // nextRead works with twice the capacity it was attached with; a smaller buffer would let it
    // place a read past the end.
    const QN_UINT32 total = 2 * m_recvBufCapacity;
    char* buffer = static_cast<char*>(QNMalloc(g_QNNetMemPool, total));
    if (buffer == NULL) {
        QNDDS_LOG(QNLOG_ERROR, "failed to alloc receiving buffer with length (%u)", total);
        return;
    }
    QNNetTcpReassembly reasm;
    reasm.attach(buffer, m_recvBufCapacity);
    m_initFinished = true;
    bool served = false;
    while (m_bRun) {
        // Comes before applyDeltas, so a connection dropped for lateness is taken out in the same
        // pass.
        dropLateFrames();
        applyDeltas();
        // A single-locator thread ends once its connection has gone; one
        // started before its locator arrived waits for it.
        served = served || !m_locs.empty();
        if (m_recvThreadType == QNNET_RECVTHREAD_SINGLE_LOC && m_locs.empty() && served) {
            break;
        }
        int n = waitReady();
        if (n < 0) {
            QNSleep(1);
            continue;
        }
        for (int i = 0; i < n && m_bRun; ++i) {
            serve(m_actLocs[i], reasm);
        }
    }
    while (!m_partials.empty()) {
        dropPartial(m_partials.size() - 1);
    }
    QNDealloc(g_QNNetMemPool, buffer);
    // Has to be set before the exit callback. The listener waits for this flag in stopRecvThread
    // while holding m_recvThreadMapLock, and the callback takes that same lock: in the other order
    // the two would wait for each other.
    m_recvStop = true;
    THREAD_EXIT_CALLBACK exitCb = m_exitCallback.load();
    if (exitCb != NULL) {
        exitCb(this, m_exitCallbackParam);
    }
    // The last access run makes to the object: takeEnded may now pass it on to be joined and
    // deleted.
    m_exitDone = true;
}

// ---- TCP listen ----

std::atomic<QN_UINT32> QNNetTCPListenThread::S_TIMEOUT_SEC(2);
std::atomic<QN_UINT32> QNNetTCPListenThread::S_TIMEOUT_NANOSEC(0);
std::atomic<QN_UINT32> QNNetTCPListenThread::S_TCP_KEEPIDLE_TIME(5);
std::atomic<QN_UINT32> QNNetTCPListenThread::S_TCP_KEEPINTVL_TIME(1);
std::atomic<QN_UINT32> QNNetTCPListenThread::S_TCP_KEEPCNT_COUNT(3);
std::atomic<QN_UINT32> QNNetTCPListenThread::S_TCP_USER_TIMEOUT(1000);

QNNetTCPListenThread::QNNetTCPListenThread(QNNetRecvThreadType type, bool useSelectFlag, QNNET_CALLBACK callback,
                                           void* param, QNNET_CALLBACK recvThreadCallback,
                                           DataRecvThreadParamCreator recvThreadParamCreator,
                                           DataRecvThreadParamDestroyer recvThreadParamDestroyer, void* factParam,
                                           bool repeatUseCoreAffinityMask, const QN_UINT32* masks,
                                           QN_UINT32 maskNum)
    : QNNetRecvThread(type, useSelectFlag, callback, param, QNNET_IPv4_TCP_LISTEN_LOCATOR),
      m_recvThreadCallback(recvThreadCallback),
      m_recvThreadParamCreator(recvThreadParamCreator),
      m_recvThreadParamDestroyer(recvThreadParamDestroyer),
      m_factParam(factParam),
      m_option(0),
      m_repeatUseCoreAffinityMask(repeatUseCoreAffinityMask),
      m_maxThNum(0),
      m_freeThMask(0)
{
    memset(m_masks, 0, sizeof(m_masks));
    // The masks are copied, so the caller's array need not outlive the call. Without masks
    // m_maxThNum is 0, and no slot is given out later.
    if (masks != NULL) {
        m_maxThNum = maskNum < MAX_MASKS ? maskNum : MAX_MASKS;
        memcpy(m_masks, masks, m_maxThNum * sizeof(QN_UINT32));
    }
    int r = QNThreadMutexInit(&m_recvThreadMapLock);
    if (r != 0) {
        printf("Initial tcp listen thread mutex failed %d\n", r);
    }
    r = QNThreadMutexInit(&m_listenLocDelLock);
    if (r != 0) {
        printf("Initial tcp listen thread del mutex failed %d\n", r);
    }
}

QNNetTCPListenThread::~QNNetTCPListenThread()
{
    QNThreadMutexDestroy(&m_recvThreadMapLock);
    QNThreadMutexDestroy(&m_listenLocDelLock);
}

QN_INT32 QNNetTCPListenThread::addLocator(QNNetLocator* loc)
{
    if (loc == NULL || loc->type != QNNET_IPv4_TCP_LISTEN_LOCATOR) {
        return -3;
    }
    QNNetECode r = QNNetListen(loc, 128, 0);
    if (r != QNNET_SUCCEED) {
        return r;
    }
    return QNNetRecvThread::addLocator(loc);
}

// Holds m_listenLocDelLock throughout. The accept loop holds it from its check of the deleted mark
// until a new connection is handed over, so none can slip in after this listener's connections
// were collected. A thread shared by the connections drops them; connections with threads of their
// own stay. m_listenLocDelLock is taken before m_recvThreadMapLock, as in run.
QN_INT32 QNNetTCPListenThread::removeLocator(QNNetLocator* loc)
{
    QNThreadMutexAcquire(&m_listenLocDelLock);
    if (m_recvThreadType == QNNET_RECVTHREAD_MULTI_LOCS) {
        QNThreadMutexAcquire(&m_recvThreadMapLock);
        TCPRecvThreadMap::iterator it = m_recvThreadMap.find(NULL);
        if (it != m_recvThreadMap.end()) {
            it->second->removeListenRelatedLocator(loc);
        }
        QNThreadMutexRelease(&m_recvThreadMapLock);
    }
    QN_INT32 r = QNNetRecvThread::removeLocator(loc);
    QNThreadMutexRelease(&m_listenLocDelLock);
    return r;
}

void QNNetTCPListenThread::releaseThread(QNNetTCPRecvThread* t)
{
    if (m_recvThreadParamDestroyer != NULL && t->getCallbackParam() != NULL) {
        m_recvThreadParamDestroyer(t->getCallbackParam());
    }
    t->clearLocators();
    t->join(0);
    delete t;
}

// To be called without m_recvThreadMapLock: join may wait for a thread whose exit callback needs
// that lock.
void QNNetTCPListenThread::releaseEnded(TCPRecvThreadList& ended)
{
    for (TCPRecvThreadList::iterator it = ended.begin(); it != ended.end(); ++it) {
        releaseThread(*it);
    }
    ended.clear();
}

// The caller holds m_recvThreadMapLock. With all false, threads whose run has not finished stay
// for a later call, so the accept loop does not wait for them in join.
void QNNetTCPListenThread::takeEnded(TCPRecvThreadList& into, bool all)
{
    TCPRecvThreadList::iterator it = m_delThreadList.begin();
    while (it != m_delThreadList.end()) {
        if (all || (*it)->m_exitDone.load()) {
            into.push_back(*it);
            it = m_delThreadList.erase(it);
        } else {
            ++it;
        }
    }
}

QN_INT32 QNNetTCPListenThread::stopRecvThread()
{
    // The accept loop ends first, so no connection reaches a receive thread
    // that is being collected and none outlives this thread.
    QN_INT32 ret = QNNetRecvThread::stopRecvThread();
    TCPRecvThreadList collected;
    QNThreadMutexAcquire(&m_recvThreadMapLock);
    takeEnded(collected, true);
    for (TCPRecvThreadMap::iterator it = m_recvThreadMap.begin(); it != m_recvThreadMap.end(); ++it) {
        QNNetTCPRecvThread* t = it->second;
        // With the callback cleared, an ending thread does not retire itself and change the map.
        // One that had already loaded the callback waits for the lock and then finds the map
        // empty.
        t->setThreadExitCallback(NULL, NULL);
        t->stopRecvThread();
        collected.push_back(t);
    }
    m_recvThreadMap.clear();
    m_noCoreLocs.clear(true);
    QNThreadMutexRelease(&m_recvThreadMapLock);
    releaseEnded(collected);
    return ret;
}

// Gives an accepted connection to a receive thread and takes over the locator. With single-locator
// threads the map key is the locator and each connection gets a new thread; otherwise one thread
// under the key NULL serves them all. Returns -1, with the locator deleted, when no thread can be
// set up, else the result of the thread's addLocator.
QN_INT32 QNNetTCPListenThread::addLocatorToRecvThread(QNNetLocator* loc, bool useSelectFlag)
{
    const bool single = m_recvThreadType == QNNET_RECVTHREAD_SINGLE_LOC;
    QNNetLocator* key = single ? loc : NULL;
    TCPRecvThreadList ended;
    QNThreadMutexAcquire(&m_recvThreadMapLock);
    takeEnded(ended, false);
    QNNetTCPRecvThread* t = NULL;
    TCPRecvThreadMap::iterator found = m_recvThreadMap.find(key);
    if (single && found != m_recvThreadMap.end()) {
        // A single-locator thread serves one connection: an entry under a new
        // connection's address is an ended connection whose locator memory
        // was reused before its exit callback ran. Retire it here; its exit
        // callback then finds nothing.
        found->second->setThreadExitCallback(NULL, NULL);
        retireLocked(found);
        found = m_recvThreadMap.end();
    }
    if (found != m_recvThreadMap.end()) {
        t = found->second;
    } else {
        // Built without a callback, because the parameter creator needs the thread first. The last
        // argument makes the thread delete its connections when it drops them.
        t = new (std::nothrow) QNNetTCPRecvThread(m_recvThreadType, useSelectFlag, NULL, NULL, true);
        void* param = NULL;
        if (t != NULL && m_recvThreadParamCreator != NULL) {
            param = m_recvThreadParamCreator(t, m_factParam);
        }
        // No record for the thread: refuse the connection rather than run a
        // callback without its parameter.
        if (t == NULL || (m_recvThreadParamCreator != NULL && param == NULL)) {
            delete t;
            QNThreadMutexRelease(&m_recvThreadMapLock);
            releaseEnded(ended);
            QNDDS_LOG(QNLOG_ERROR, "no receive thread for connection(%s:%u), closed.", loc->rawAddr, loc->port);
            QNNetDeleteLocator(loc);
            return -1;
        }
        t->setRecvBuf(m_recvBufCapacity);
        t->setCallback(m_recvThreadCallback, param);
        if (single) {
            t->setThreadExitCallback(TCPRecvThreadExitCallback, this);
        }
        m_recvThreadMap[key] = t;
        QN_UINT32 mask = 0xFFFFFFFFu;
        loc->m_locThNum = -1;
        if (single && m_maxThNum > 0) {
            // m_freeThMask has two uses. With repeated masks it is the next slot: three masks give
            // 0, 1, 2, 0. Otherwise it is a bit map in which a set bit means taken: with three
            // masks and binary 101, slot 1 is given out and the value becomes 111. The next
            // connection then finds no slot and waits in m_noCoreLocs for one to come back.
            if (m_repeatUseCoreAffinityMask) {
                QN_UINT32 slot = (QN_UINT32)(m_freeThMask % m_maxThNum);
                mask = m_masks[slot];
                loc->m_locThNum = (QN_INT32)slot;
                m_freeThMask = (slot + 1) % m_maxThNum;
            } else {
                for (QN_UINT32 slot = 0; slot < m_maxThNum; ++slot) {
                    if ((m_freeThMask & (1ull << slot)) == 0) {
                        m_freeThMask |= 1ull << slot;
                        mask = m_masks[slot];
                        loc->m_locThNum = (QN_INT32)slot;
                        break;
                    }
                }
                if (loc->m_locThNum < 0) {
                    m_noCoreLocs.push_back(loc);
                }
            }
        }
        t->m_coreSlot = loc->m_locThNum;
        t->start(false, mask);
    }
    QN_INT32 r = setTimeoutOption(loc, false);
    if (r < 0) {
        QNDDS_LOG(QNLOG_WARNING, "QNNetTCPListenThread::setTimeoutOption failed(%d).", (int)r);
    }
    r = setKeepAliveOption(loc, false);
    if (r < 0) {
        QNDDS_LOG(QNLOG_WARNING, "QNNetTCPListenThread::setKeepAliveOption failed(%d).", (int)r);
    }
    r = t->addLocator(loc);
    QNThreadMutexRelease(&m_recvThreadMapLock);
    releaseEnded(ended);
    return r;
}

// Moves an ended thread from the map to m_delThreadList and passes its core slot on; the caller
// holds m_recvThreadMapLock and must not use the iterator afterwards. Example with two masks: A
// has slot 0, B has slot 1 and C waits. When A ends, C's thread gets mask 0 and bit 0 stays set.
// With nobody waiting, binary 11 becomes 10. Repeated masks are shared, so nothing is returned.
void QNNetTCPListenThread::retireLocked(TCPRecvThreadMap::iterator it)
{
    QNNetTCPRecvThread* ended = it->second;
    // The connection locator is gone (its thread deleted it when it dropped
    // it): only its address is compared, the slot comes from the thread.
    QNNetLocator* gone = it->first;
    m_delThreadList.push_back(ended);
    if (!m_repeatUseCoreAffinityMask && m_maxThNum > 0) {
        const QN_INT32 slot = ended->m_coreSlot;
        if (slot < 0) {
            // The ended thread was itself waiting for a slot. Left in the list, its connection
            // would later be offered one.
            for (RecvThreadNoCoreLocatorList::iterator n = m_noCoreLocs.begin(); n != m_noCoreLocs.end(); ++n) {
                if (*n == gone) {
                    m_noCoreLocs.erase(n);
                    break;
                }
            }
        } else if (m_noCoreLocs.size() > 0) {
            QNNetLocator* waiting = *m_noCoreLocs.begin();
            m_noCoreLocs.erase(m_noCoreLocs.begin());
            TCPRecvThreadMap::iterator w = m_recvThreadMap.find(waiting);
            if (w != m_recvThreadMap.end()) {
                QNNetTCPRecvThread* wt = w->second;
                wt->m_coreSlot = slot;
                wt->threadSetCoreAffinityMask(m_masks[slot]);
                // The locator is written only while its thread still has
                // it: the thread deletes it under the same lock.
                QNThreadMutexAcquire(&wt->m_addLocsLock);
                bool alive = listed(wt->m_locs, waiting);
                for (QN_UINT32 i = 0; i < wt->m_deltaLocs.size(); ++i) {
                    alive = alive || (wt->m_deltaLocs[i].addLoc && wt->m_deltaLocs[i].loc == waiting);
                }
                if (alive) {
                    waiting->m_locThNum = slot;
                }
                QNThreadMutexRelease(&wt->m_addLocsLock);
            }
        } else {
            m_freeThMask &= ~(1ull << slot);
        }
    }
    m_recvThreadMap.erase(it);
}

// Runs on the ending receive thread, which cannot join itself, so it just retires the entry and
// leaves the release to a later takeEnded. The search goes by thread, since the locator may be
// deleted by then.
void QNNetTCPListenThread::TCPRecvThreadExitCallback(QNNetRecvThread* threadPtr, void* param)
{
    QNNetTCPListenThread* self = static_cast<QNNetTCPListenThread*>(param);
    QNThreadMutexAcquire(&self->m_recvThreadMapLock);
    TCPRecvThreadMap::iterator it = self->m_recvThreadMap.begin();
    while (it != self->m_recvThreadMap.end() && it->second != threadPtr) {
        ++it;
    }
    if (it != self->m_recvThreadMap.end()) {
        self->retireLocked(it);
    }
    QNThreadMutexRelease(&self->m_recvThreadMapLock);
}

void QNNetTCPListenThread::run()
{
    m_initFinished = true;
    while (m_bRun) {
        applyDeltas();
        int n = waitReady();
        if (n < 0) {
            QNSleep(1);
            continue;
        }
        for (int i = 0; i < n && m_bRun; ++i) {
            QNNetLocator* listen = m_actLocs[i];
            // Accepts until the call fails, which on the nonblocking socket includes an empty
            // queue. The lock is taken anew for each connection, so removeLocator can get in
            // between two of them.
            for (;;) {
                QNThreadMutexAcquire(&m_listenLocDelLock);
                if (QNNetLocatorIsDel(listen) || !m_bRun) {
                    QNThreadMutexRelease(&m_listenLocDelLock);
                    break;
                }
                QNNetLocator* conn = NULL;
                if (QNNetAccept(listen, &conn, m_option, QNNET_IPv4_TCP_DATATRANS_LOCATOR) != QNNET_SUCCEED) {
                    QNThreadMutexRelease(&m_listenLocDelLock);
                    break;
                }
                // Set before the hand-over: removeListenRelatedLocator finds the connections of a
                // listener by this field.
                conn->ownListenLoc = listen;
                addLocatorToRecvThread(conn, m_useSelect);
                QNThreadMutexRelease(&m_listenLocDelLock);
            }
        }
    }
    m_recvStop = true;
}
