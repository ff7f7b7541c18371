#ifndef QNDDS_PDATARESENDDURATION_H
#define QNDDS_PDATARESENDDURATION_H
/* The participant announcement's schedule: quick at first, then growing
 * intervals up to the announcement period. */
#include "Duration_t.h"
#include "QNDDSBasicTypes.h"

typedef struct PDataResendDuration {
    QN_UINT32 m_timeDecNum;
    double m_timeDecRatio[8];
    QN_UINT32 m_timerDecCounter;
    DDS_Duration_t m_discSendPeriod;
} PDataResendDuration;

QNDDS_BEGIN_C
QNDDS_API void PDataResendDurationInitial(PDataResendDuration* self, const DDS_Duration_t* period);
/* The first interval after the announcement sent on enabling, in ms. */
QNDDS_API QN_UINT64 PDataResendDurationFirstDuration(const PDataResendDuration* self);
/* One step after a successful periodic send; the interval stays once the
 * steps are done. */
QNDDS_API void PDataResendDurationGetNextDuration(PDataResendDuration* self, QN_UINT64* durationMs);
QNDDS_API void PDataResendDurationDestroy(PDataResendDuration* self);
QNDDS_END_C

#endif /* QNDDS_PDATARESENDDURATION_H */
