// Batching: the flush on request and by the writer's batch timer.
#include "DataWriterImplLog.h"
#include "PublisherImpl.h"
#include "QNDDSEntitySeams.h"

QN_INT32 DataWriterBatchFlushImpl(DataWriterImpl* dw, ReaderInfo*)
{
    if (!dw->statistic.enableBatch) {
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    const QN_INT32 r = DataWriterSendUnsentData(dw, NULL, NULL, NULL);
    if (r != 0) {
        DW_LOG(QNLOG_ERROR, "Batch flush failed(%d).", (int)r);
    }
    // The next batched write restarts the timer's countdown.
    dw->statistic.asyncBatchFlushPause = true;
    return DDS_RETCODE_OK;
}
