#ifndef QNDDS_QNNETRECVTHREAD_H
#define QNDDS_QNNETRECVTHREAD_H
/* Receive threads: each reads its locators and hands every RTPS message to
 * the receive callback. UDP threads read datagrams; TCP threads cut the
 * stream by its 4-byte length prefix; the TCP listen thread accepts
 * connections and gives each to a TCP receive thread. Only the thread itself
 * changes its locator list; other threads queue changes under
 * m_addLocsLock. */
#include <atomic>

#include "QNContainerInstances.h"
#include "QNList.h"
#include "QNMap.h"
#include "QNNetwork.h"
#include "QNThread.h"
#include "QNThreadMutex.h"
#include "QNVector.h"

class QNNetRecvThread;
class QNNetTCPRecvThread;

typedef enum QNNetRecvThreadType {
    QNNET_RECVTHREAD_SINGLE_LOC = 0,
    QNNET_RECVTHREAD_MULTI_LOCS = 1
} QNNetRecvThreadType;

/* One RTPS message read from recvLoc; the result is ignored. */
typedef QN_INT32 (*QNNET_CALLBACK)(QNNetLocator* recvLoc, QN_UINT32 recvBufOrder, bool isBatchEnd, QNNetBuf* buffers,
                                   QN_UINT32 bufCount, QN_UINT32 recvSize, QNNetSocksAddr* srcAddr, void* param);
typedef void (*THREAD_EXIT_CALLBACK)(QNNetRecvThread* thread, void* param);
typedef void* (*DataRecvThreadParamCreator)(QNNetRecvThread* thread, void* param);
typedef void (*DataRecvThreadParamDestroyer)(void* callbackParam);

/* Cuts a TCP byte stream into length-prefixed messages inside a buffer of
 * 2 * capacity bytes, without a socket: the caller reads at most readSize()
 * bytes to readPtr() and reports them with feed(). A message never reaches
 * past the buffer: unread bytes move to its start first. A message longer
 * than the capacity is skipped. */
class QNNetTcpReassembly {
public:
    QNNetTcpReassembly() : m_buf(NULL), m_capacity(0) { reset(); }
    void attach(char* buffer, QN_UINT32 capacity)
    {
        m_buf = buffer;
        m_capacity = capacity;
        reset();
    }
    void reset();
    /* Carries the unread bytes over into another buffer of the same size. */
    void moveTo(char* buffer);
    /* A message (or a skipped one) is partly read. */
    bool inProgress() const { return m_inProgress || m_discardLeft > 0; }
    bool discarding() const { return m_discardLeft > 0; }
    /* Where the next read goes and at most how many bytes it takes. */
    char* nextRead(QN_UINT32* size);
    /* Accounts n bytes read at nextRead(): onMessage(ptr, length) for each
     * whole message in order, onOversize(length) for each one skipped. */
    template <class OnMessage, class OnOversize>
    void feed(QN_UINT32 n, OnMessage onMessage, OnOversize onOversize);

private:
    char* m_buf;
    QN_UINT32 m_capacity;
    QN_UINT32 m_recvLen;
    QN_UINT32 m_readOffset;
    QN_UINT32 m_pendingLen;
    bool m_hasPending;
    bool m_inProgress;
    QN_UINT32 m_discardLeft;
};

/* The platform's readiness instance of a thread that does not select: an
 * epoll descriptor on Linux; none on Windows, where *useSelect becomes true.
 * -1 without one. */
QN_INT32 QNNetRecvThreadOpenEpoll(bool* useSelect);
void QNNetRecvThreadCloseEpoll(QN_INT32 fd);

class QNNetRecvThread : public QNThread {
public:
    struct LocatorState {
        QNNetLocator* loc;
        bool addLoc;
    };
    typedef QNVector<LocatorState, QNMemPoolAllocator<LocatorState> > RecvThreadDeltaLocatorList;

    static const QN_UINT32 m_maxDataLength = 65536;
    /* Wait of every cycle (10 ms); the system configuration may replace it.
     * Kept packed in one word so every thread reads it whole. */
    static std::atomic<QN_UINT64> s_selectTimeOut;
    /* Base port of the internal sockets (7399); the system configuration may replace it. */
    static std::atomic<QN_UINT16> s_intSockPortBase;
    static QNNetTimeVal getSelectTimeOut();
    static void setSelectTimeOut(QNNetTimeVal tv);

    QNNetRecvThread(QNNetRecvThreadType type, bool useSelectFlag, QNNET_CALLBACK callback, void* param,
                    QNNetLocatorType locatorType);
    virtual ~QNNetRecvThread();
    virtual void run() = 0;
    virtual QN_INT32 addLocator(QNNetLocator* loc);
    virtual QN_INT32 removeLocator(QNNetLocator* loc);
    virtual QN_INT32 stopRecvThread();

    bool containedLocator(QNNetLocator* loc);
    void setCallback(QNNET_CALLBACK callback, void* param);
    void* getCallbackParam() const { return m_callbackParam; }
    bool setRecvBuf(QN_UINT32 bufLength);
    void setRecvBufCount(QN_UINT32 bufferCount, QN_UINT32 alignSize);
    QN_UINT32 getRecvBufLength() const { return m_recvBufCapacity; }
    bool isRunning() const { return m_bRun; }

    QNNetRecvThreadType m_recvThreadType;
    QNNET_CALLBACK m_callback;
    void* m_callbackParam;
    QNNetLocatorType m_locatorType;
    RecvThreadLocatorList m_locs;
    RecvThreadLocatorList m_actLocs;
    RecvThreadDeltaLocatorList m_deltaLocs;
    QNThreadMutex m_addLocsLock;
    QN_UINT32 m_idleWaitTime;
    QN_UINT32 m_maxNoDataRetry;
    std::atomic<bool> m_initFinished;
    std::atomic<bool> m_recvStop;
    QN_UINT32 m_recvBufCapacity;
    QN_UINT32 m_recvBufCount;
    QN_UINT32 m_alignSize;
    bool m_useSelect;
    QN_INT32 m_repfd;
    /* Set under m_addLocsLock when a change is queued, so the thread looks
     * at the queue without reading it unlocked. */
    std::atomic<bool> m_deltaPending;

protected:
    /* Applies the queued changes; deleteOnRemove says which removed
     * locators the thread deletes. */
    void applyDeltas();
    virtual bool deleteOnRemove(const QNNetLocator* loc) const;
    /* Called for each locator taken off the list, before it may be deleted. */
    virtual void onRemove(QNNetLocator*) {}
    /* One wait over m_locs; the ready count, or -1 when the wait failed. */
    /* Ready locators into m_actLocs, -1 on failure; poll: without waiting. */
    int waitReady(bool poll = false);
};

/* Fault injection of the UDP receive path for tests: each datagram is
 * dropped with probability drop, else delivered twice with dup, else held
 * and delivered after the next one with swap; one generator per thread,
 * seeded by seed, so a thread's stream sees the same faults on every run.
 * All zero turns it off. */
QNDDS_API void QNNetUDPRecvSetFaults(double drop, double dup, double swap, QN_UINT64 seed);
/* For tests: datagrams to the local UDP ports lo to hi - 1 stay unread in
 * their sockets until a call with hi 0; then they are read in order, as if
 * they had come only now. */
QNDDS_API void QNNetUDPRecvHoldPorts(QN_UINT32 lo, QN_UINT32 hi);

class QNNetUDPRecvThread : public QNNetRecvThread {
public:
    static std::atomic<QN_UINT32> s_maxBatchNum;
    static std::atomic<QN_UINT32> s_maxBatchLen;

    QNNetUDPRecvThread(QNNetRecvThreadType type, bool useSelectFlag, QNNET_CALLBACK callback, bool* portSwitchFlag,
                       void* param);
    virtual ~QNNetUDPRecvThread();
    virtual void run();

    QNMemPool* m_recvBufferPool;
    bool m_localPortSwitchFlag;
    bool* m_portSwitchFlag;
    QN_UINT32 m_switchCount;
    /* Whether the thread polls without waiting (the mode switch). */
    std::atomic<bool> m_pollingMode;
    /* Datagrams dropped for not fitting the receive buffer. */
    std::atomic<QN_UINT64> m_oversizeDrops;

private:
    struct FaultState;
    /* Monotonic ms of the last oversize-drop log line; it is logged at
     * most once a second, so a flood cannot flood the log too. */
    QN_INT64 m_oversizeLoggedMs;
    /* Whether a waiting thread reads on after a datagram until the socket
     * is dry: on while a second datagram is often waiting, off after empty
     * reads in a row, and then tried again every few turns. */
    bool m_drainAfterRead;
    QN_UINT32 m_emptyReads;
    QN_UINT32 m_turnsWithoutRead;
    /* After a turn that read: the sockets looked at again for a short while. */
    void spinForMore(QNNetBuf* bufs, char* large, QN_UINT32* nextOffset, QN_UINT32* recvCount);
    QN_INT64 m_spinForMoreNs; /* how long looking again lately took to win */
    void serve(QNNetLocator* loc, QNNetBuf* bufs, char* large, QN_UINT32* nextOffset, QN_UINT32* recvCount,
               FaultState* faults);
};

class QNNetTCPRecvThread : public QNNetRecvThread {
public:
    static std::atomic<QN_UINT32> s_maxBatchNum;
    static std::atomic<QN_UINT32> s_maxBatchLen;
    /* A connection that brings no byte for this long in the middle of a
     * message is dropped: the receive time-out of accepted connections. */
    static const int S_STALL_LIMIT_MS = 2000;

    QNNetTCPRecvThread(QNNetRecvThreadType type, bool useSelectFlag, QNNET_CALLBACK callback, void* param,
                       bool autoDeleteInvalidLocator);
    virtual ~QNNetTCPRecvThread();
    virtual void run();
    virtual QN_INT32 removeLocator(QNNetLocator* loc);

    void setThreadExitCallback(THREAD_EXIT_CALLBACK callback, void* param);
    void clearLocators();
    QN_INT32 removeListenRelatedLocator(QNNetLocator* listenLoc);

    std::atomic<THREAD_EXIT_CALLBACK> m_exitCallback;
    void* m_exitCallbackParam;
    bool m_autoDeleteInvalidLocator;
    /* CPU slot a listen thread gave this thread, -1 for none; kept here
     * because the connection locator is gone when the thread ends. */
    QN_INT32 m_coreSlot;
    /* Set as the last act of run, after the exit callback returned. */
    std::atomic<bool> m_exitDone;

protected:
    virtual bool deleteOnRemove(const QNNetLocator* loc) const;
    virtual void onRemove(QNNetLocator* loc);

private:
    /* A connection whose frame is partly read when its turn ends: its own
     * bytes and reassembly state, so the thread goes back to its poll, and an
     * absolute deadline for the frame that later bytes do not move. */
    struct Partial {
        QNNetLocator* loc;
        char* buffer;
        QNNetTcpReassembly reasm;
        QN_INT64 deadlineMs; /* 0: no frame in progress */
    };
    typedef QNVector<Partial*, QNMemPoolAllocator<Partial*> > PartialList;
    PartialList m_partials;
    Partial* partialOf(const QNNetLocator* loc);
    void dropPartial(QN_UINT32 index);
    void dropLateFrames();
    void serve(QNNetLocator* loc, QNNetTcpReassembly& shared);
};

/* Accepts connections on TCP listen locators and gives each to a TCP receive
 * thread: its own one, pinned to a CPU slot while slots last, in
 * single-locator mode; one shared thread in multi-locator mode. Lock order:
 * m_listenLocDelLock, m_recvThreadMapLock, then a receive thread's
 * m_addLocsLock. */
class QNNetTCPListenThread : public QNNetRecvThread {
public:
    static const QN_UINT32 MAX_MASKS = 16;
    static std::atomic<QN_UINT32> S_TIMEOUT_SEC;
    static std::atomic<QN_UINT32> S_TIMEOUT_NANOSEC;
    static std::atomic<QN_UINT32> S_TCP_KEEPIDLE_TIME;
    static std::atomic<QN_UINT32> S_TCP_KEEPINTVL_TIME;
    static std::atomic<QN_UINT32> S_TCP_KEEPCNT_COUNT;
    static std::atomic<QN_UINT32> S_TCP_USER_TIMEOUT;

    /* At most MAX_MASKS masks are kept; more are ignored. */
    QNNetTCPListenThread(QNNetRecvThreadType type, bool useSelectFlag, QNNET_CALLBACK callback, void* param,
                         QNNET_CALLBACK recvThreadCallback, DataRecvThreadParamCreator recvThreadParamCreator,
                         DataRecvThreadParamDestroyer recvThreadParamDestroyer, void* factParam,
                         bool repeatUseCoreAffinityMask, const QN_UINT32* masks, QN_UINT32 maskNum);
    virtual ~QNNetTCPListenThread();
    virtual void run();
    virtual QN_INT32 addLocator(QNNetLocator* loc);
    virtual QN_INT32 removeLocator(QNNetLocator* loc);
    virtual QN_INT32 stopRecvThread();

    void setOption(QN_UINT32 option) { m_option = option; }
    QN_UINT32 getOption() const { return m_option; }
    static QN_INT32 setTimeoutOption(QNNetLocator* loc, bool useConcurrent);
    static QN_INT32 setKeepAliveOption(QNNetLocator* loc, bool useConcurrent);
    QN_INT32 addLocatorToRecvThread(QNNetLocator* loc, bool useSelectFlag);
    static void TCPRecvThreadExitCallback(QNNetRecvThread* threadPtr, void* param);

    TCPRecvThreadList m_delThreadList;
    RecvThreadNoCoreLocatorList m_noCoreLocs;
    TCPRecvThreadMap m_recvThreadMap;
    QNThreadMutex m_recvThreadMapLock;
    QNThreadMutex m_listenLocDelLock;
    QNNET_CALLBACK m_recvThreadCallback;
    DataRecvThreadParamCreator m_recvThreadParamCreator;
    DataRecvThreadParamDestroyer m_recvThreadParamDestroyer;
    void* m_factParam;
    QN_UINT32 m_option;
    bool m_repeatUseCoreAffinityMask;
    QN_UINT32 m_masks[MAX_MASKS];
    QN_UINT32 m_maxThNum;
    QN_UINT64 m_freeThMask;

private:
    /* Moves the ended threads (every one when all) out of m_delThreadList;
     * the caller joins them after releasing the map lock, since one may
     * still wait for that lock in its exit callback. */
    void takeEnded(TCPRecvThreadList& into, bool all);
    /* Queues an ended thread for joining and gives back its CPU slot. */
    void retireLocked(TCPRecvThreadMap::iterator it);
    /* Releases the parameter, deletes the connections, joins and deletes. */
    void releaseThread(QNNetTCPRecvThread* t);
    void releaseEnded(TCPRecvThreadList& ended);
};

template <class OnMessage, class OnOversize>
void QNNetTcpReassembly::feed(QN_UINT32 n, OnMessage onMessage, OnOversize onOversize)
{
    if (m_discardLeft > 0) {
        m_discardLeft -= n < m_discardLeft ? n : m_discardLeft;
        if (m_discardLeft == 0) {
            reset();
        }
        return;
    }
    m_recvLen += n;
    while (m_readOffset < m_recvLen) {
        if (!m_hasPending) {
            if (m_recvLen - m_readOffset < 4) {
                m_inProgress = true;
                return;
            }
            memcpy(&m_pendingLen, m_buf + m_readOffset, 4);
            m_readOffset += 4;
            m_hasPending = true;
        }
        const QN_UINT32 have = m_recvLen - m_readOffset;
        if (m_pendingLen <= have) {
            onMessage(m_buf + m_readOffset, m_pendingLen);
            m_readOffset += m_pendingLen;
            m_hasPending = false;
            m_inProgress = false;
            continue;
        }
        if (m_pendingLen > m_capacity) {
            onOversize(m_pendingLen);
            const QN_UINT32 missing = m_pendingLen - have;
            reset();
            m_discardLeft = missing;
            return;
        }
        m_inProgress = true;
        return;
    }
    // Everything read was cut: start over at the buffer's start.
    reset();
}

#endif /* QNDDS_QNNETRECVTHREAD_H */
