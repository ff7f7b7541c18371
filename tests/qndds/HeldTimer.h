#pragma once
// Holds a QNDDS timer's thread inside a callback of its own until let go, so
// that no other event of that timer (a deferred release or deletion) runs
// meanwhile, however slow the test; and tells when the events due before a
// moment have run.
#include <chrono>

#include "QNTimer.h"
#include "TestSupport.h"

namespace omktest {

struct HeldTimer {
    Gate entered, release;
    QNTimer* timer;
    QNTimerUserEvent* event;
    explicit HeldTimer(QNTimer* t) : timer(t), event(t->createEvent(1, 1, &HeldTimer::cb, 0, this)) {}
    ~HeldTimer()
    {
        release.release();
        if (event != nullptr) timer->removeEvent(event, true);
    }
    static int cb(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* e)
    {
        auto* self = static_cast<HeldTimer*>(e->param);
        if (type == NORMAL && self != nullptr) {
            self->entered.release();
            self->release.waitOpen(std::chrono::seconds(60));
        }
        return 0;
    }
};

// Opens once the timer ran an event of its own due `ms` from now: the timer
// runs its events in the order they are due, so those due earlier ran.
struct TimerMark {
    Gate passed;
    QNTimer* timer;
    QNTimerUserEvent* event;
    TimerMark(QNTimer* t, QN_UINT64 ms) : timer(t), event(t->createEvent(ms, 1, &TimerMark::cb, 0, this)) {}
    ~TimerMark()
    {
        if (event != nullptr) timer->removeEvent(event, true);
    }
    static int cb(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* e)
    {
        auto* self = static_cast<TimerMark*>(e->param);
        if (type == NORMAL && self != nullptr) self->passed.release();
        return 0;
    }
};

}  // namespace omktest
