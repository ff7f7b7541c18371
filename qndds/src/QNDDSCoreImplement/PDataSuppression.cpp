/*
 * Limits replies to one per window: a refused request leaves the noted time alone, so steady
 * requests cannot postpone the next reply, due exactly when the window ends.
 */
#include "PDataSuppression.h"

void PDataSuppressionInitial(PDataSuppression* self, const DDS_Duration_t* window)
{
    if (!self || !window) return;
    self->m_suppressionTime = *window;
    self->m_lastRequestReply = DDS_TIME_ZERO;
}

bool PdataSuppressionReplyRequest(PDataSuppression* self)
{
    if (!self) return false;
    DDS_Time_t now;
    QNGetNowTime(&now);
    DDS_Time_t until = DurationAdd(&self->m_lastRequestReply, &self->m_suppressionTime);
    if (DurationCompare(&now, &until) < 0) return false;
    self->m_lastRequestReply = now;
    return true;
}
