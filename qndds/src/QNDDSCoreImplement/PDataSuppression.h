#ifndef QNDDS_PDATASUPPRESSION_H
#define QNDDS_PDATASUPPRESSION_H
/* How often an announcement asked for as a reply may go out. */
#include "Duration_t.h"
#include "QNDDSBasicTypes.h"

typedef struct PDataSuppression {
    DDS_Duration_t m_suppressionTime;
    DDS_Time_t m_lastRequestReply;
} PDataSuppression;

QNDDS_BEGIN_C
QNDDS_API void PDataSuppressionInitial(PDataSuppression* self, const DDS_Duration_t* window);
/* True (and the time noted) when a reply may be sent now. */
QNDDS_API bool PdataSuppressionReplyRequest(PDataSuppression* self);
QNDDS_END_C

#endif /* QNDDS_PDATASUPPRESSION_H */
