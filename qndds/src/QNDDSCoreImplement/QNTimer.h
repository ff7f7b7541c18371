#ifndef QNDDS_QNTIMER_H
#define QNDDS_QNTIMER_H
/* A thread running timed and periodic events. Events sit in a map keyed by
 * (next due time << 16) | id, so the earliest is always first and events due
 * in the same millisecond run in id order. Callbacks run on the timer thread
 * without the timer's lock, so they may create, change or remove events. An
 * event's owner frees its resources in the one final DELETING call. */
#include "QNDDSBasicTypes.h"
#include "QNMap.h"
#include "QNMemPoolAllocator.h"
#include "QNMemPoolImpl.h"
#include "QNSemaphore.h"
#include "QNSet.h"
#include "QNThread.h"
#include "QNThreadMutex.h"

typedef enum QNTIMER_TRIG_TYPE {
    NORMAL = 0,  /* a due time */
    DELETING = 1 /* the event is being removed; last call */
} QNTIMER_TRIG_TYPE;

/* The part of an event its creator sees. */
typedef struct QNTimerUserEvent {
    QN_UINT16 id;
    bool delFlag;
    QN_UINT64 duration; /* period, ms */
    QN_UINT32 totalTrigs;
    QN_UINT32 triggered;
    QN_UINT32 totalSkip;
    void* param;
    /* Written by the owner, read by its callback before it takes the owner's
     * lock (atomically, both): the owner's records may be gone by then, the
     * event is not. Zero at creation. */
    QN_UINT64 ownerStamp;
    QN_UINT64 ownerPeriod;
} QNTimerUserEvent;

typedef int (*QNTimerCallback)(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* userEvent);

/* Whether the event was removed: set by a removal on another thread while a callback may run. */
inline bool QNTimerEventRemoved(const QNTimerUserEvent* userEvent)
{
    return __atomic_load_n(&userEvent->delFlag, __ATOMIC_ACQUIRE);
}

class QNTimer;

/* Begins with the user event: both share one address. */
struct QNTimerEvent {
    QNTimerUserEvent userEvent;
    QNTimerCallback callback;
    QN_UINT32 totalTrigNum;
    QN_UINT32 trigCounter;
    QN_UINT32 skipNext; /* 0xFFFFFFFF: every due time passes, never counts down */
    QNTimer* timer;
    QN_UINT64 skipDuration;
    QN_UINT64 nextTrigTime;
    QN_UINT64 lastTrigTime;
    QN_UINT64 mapId;
    bool activeFlag;
    bool delFlag;
    bool eventDurationResetFlag;
    bool triggeringFlag;
};

class QNTimer : public QNThread {
public:
    static const int TIME_SHIFT = 16;
    static const QN_UINT64 ID_MASK = 65535;
    static const QN_INT64 TIME_MASK = -65536;
    static const QN_UINT64 MIN_THREAD_SUSPEND_DURATION = 16;

    typedef QNMap<QN_UINT64, QNTimerEvent*, _less<QN_UINT64>, QNMemPoolAllocator<QNPair<const QN_UINT64, QNTimerEvent*> > >
        EVENT_MAP;
    typedef QNSet<QN_UINT16, _less<QN_UINT16>, QNMemPoolAllocator<QN_UINT16> > ID_SET;

    QNTimer();
    virtual ~QNTimer();
    virtual void run();

    int startTimer(unsigned coreAffinityMask);
    int stopTimer();
    /* Null for a null callback, 0 calls or period 0, too many events or no memory. */
    QNTimerUserEvent* createEvent(QN_UINT64 duration, unsigned trigNum, QNTimerCallback callback, unsigned skipNum,
                                  void* param);
    /* 0; 1 for a null event; -1 for another timer's event. The event is freed
     * on the timer thread after its DELETING call. */
    int removeEvent(QNTimerUserEvent* userEvent, bool syncDeletion);
    int setSkip(QNTimerUserEvent* userEvent, unsigned skipNum);
    int resetEventTrigCount(QNTimerUserEvent* userEvent, unsigned trigNum, unsigned skipNum);
    int resetEventDuration(QNTimerUserEvent* userEvent);
    /* 0; 1 null event; -2 another timer's; -3 the event is not scheduled. */
    int resetEventDuration(QNTimerUserEvent* userEvent, QN_UINT64 duration);
    /* Called with the lock held. */
    int destroyAllEvents();
    QN_UINT64 QNTimerGetNowTime();
    /* Takes the moment timer time counts from (QNTimer_unix, QNTimer_win). */
    void startClock();

    QNSemaphore m_sem;
    QNThreadMutex m_lock;
    EVENT_MAP m_events;
    ID_SET m_idSet;
    QNMemPool m_memPool;
    QN_UINT64 m_beginTime;
#ifdef _WIN32
    QN_UINT64 m_frequency = 1;
    QN_UINT64 m_startCount = 0;
#endif
    /* Removers waiting with syncDeletion; while any waits, no removed event is freed. */
    QN_UINT32 m_syncRemovals;

private:
    /* The key holds 48 bits of time; later due times saturate ("never") rather than wrap. */
    static QN_UINT64 makeKey(QN_UINT64 time, QN_UINT16 id)
    {
        const QN_UINT64 maxTime = (1ULL << (64 - TIME_SHIFT)) - 1;
        return ((time < maxTime ? time : maxTime) << TIME_SHIFT) | id;
    }
    void insertEvent(QNTimerEvent* ev);
    bool requeueEvent(QNTimerEvent* ev, QN_UINT64 trigTime);
    QN_UINT32 waitTimeLocked(QN_UINT64 now);
    void freeEvent(QNTimerEvent* ev);
};

#endif /* QNDDS_QNTIMER_H */
