/*
 * Computes announcement intervals as growing shares of the period, where each step rescales the
 * interval the caller passes back, so that value must start from the first duration.
 */
#include "PDataResendDuration.h"

static const double kRatios[5] = {0.898244402, 0.773705614, 0.613147193, 0.386852807, 0.0};

void PDataResendDurationInitial(PDataResendDuration* self, const DDS_Duration_t* period)
{
    if (!self || !period) return;
    self->m_timeDecNum = 5;
    for (int i = 0; i < 8; i++) self->m_timeDecRatio[i] = i < 5 ? kRatios[i] : 0.0;
    self->m_timerDecCounter = 0;
    self->m_discSendPeriod = *period;
}

QN_UINT64 PDataResendDurationFirstDuration(const PDataResendDuration* self)
{
    if (!self) return 0;
    return (QN_UINT64)((1.0 - self->m_timeDecRatio[0]) * (double)DurationGetMillisec(&self->m_discSendPeriod));
}

void PDataResendDurationGetNextDuration(PDataResendDuration* self, QN_UINT64* durationMs)
{
    if (!self || !durationMs || self->m_timerDecCounter >= self->m_timeDecNum) return;
    QN_UINT32 k = ++self->m_timerDecCounter;
    // For a 30000 ms period the intervals run 3052, 6787, 11602, 18388 and 29989 ms, since each
    // step truncates. The fifth call only moves the counter.
    if (k < self->m_timeDecNum)
        *durationMs = (QN_UINT64)((1.0 - self->m_timeDecRatio[k]) * (double)*durationMs /
                                  (1.0 - self->m_timeDecRatio[k - 1]));
}

void PDataResendDurationDestroy(PDataResendDuration*)
{
}
