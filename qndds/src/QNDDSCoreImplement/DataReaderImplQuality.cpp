// The reader's link quality evaluation: per matched writer, counts and
// latencies of the period, published by the reader's periodic tick.
#include <string.h>

#include "DataReaderImpl.h"
#include "DomainParticipantImpl.h"
#include "QNLog.h"
#include "QNTypeToString.h"
#include "SubscriberImpl.h"

// Stands for a clock offset that has not been worked out; while w->m_diffTime holds it, latencies
// are left unadjusted.
static const QN_INT64 kUnknownDiffTime = 4294967295LL;
// Entries 0 to 15 of latency_infos are the header, and the single latencies of the period follow
// from index 16.
static const DDS_ULong kHeader = 16;
// Start values for the smallest and largest latency, chosen so that the first ordinary latency
// replaces both. A period without samples still shows them, so entry 1, the count, has to be
// looked at first.
static const DDS_Long kNoMin = 2147483647;
static const DDS_Long kNoMax = -2147483647;

// Widens before multiplying so that the seconds cannot overflow 32 bits; a rest below one
// microsecond is cut off, so 1 s and 1999 ns give 1000001.
static QN_INT64 micros(const DDS_Time_t& t)
{
    return (QN_INT64)t.sec * 1000000 + (QN_INT64)(t.nanosec / 1000);
}

// The result is used without a check, so i must lie below the sequence's length.
static DDS_Long* entry(DDS_LongSeq* seq, DDS_ULong i)
{
    return DDS_LongSeq_get_reference(seq, i);
}

// Clears count, minimum, maximum and sum, but leaves the period in entry 0 and the clock offset in
// entries 5 and 6.
static void restartPeriod(DDS_LongSeq* lat)
{
    *entry(lat, 1) = 0;
    *entry(lat, 2) = kNoMin;
    *entry(lat, 3) = kNoMax;
    *entry(lat, 4) = 0;
}

// The link's record as matching leaves it: the 16 header entries; made here
// on first use when the link has none yet. False when it cannot be had.
static bool linkRecord(DataReaderImpl* dr, WriterSampleList* w)
{
    DDS_LinkQualityEvaluationInfo* q = &w->m_qualityEvalInfo;
    if (DDS_LongSeq_is_initialized(&q->latency_infos) && DDS_LongSeq_get_length(&q->latency_infos) >= kHeader) {
        return true;
    }
    if (!DDS_LongSeq_is_initialized(&q->latency_infos)) {
        DDS_LongSeq_initialize(&q->latency_infos);
    }
    const DDS_QualityEvaluationQosPolicy& policy = dr->m_qos.quality_evaluation;
    // The sum is unsigned and can wrap: initial_samples of 4294967295 gives 15, which is then
    // raised to 16 so that the header fits.
    DDS_ULong cap = policy.initial_samples + kHeader;
    if (cap < kHeader) {
        cap = kHeader;
    }
    // When the wanted capacity cannot be had, the bare header is tried, so counts and extremes
    // still work and the latency list can grow later.
    if (!DDS_LongSeq_ensure_length(&q->latency_infos, kHeader, cap) &&
        !DDS_LongSeq_ensure_length(&q->latency_infos, kHeader, kHeader)) {
        return false;
    }
    for (DDS_ULong i = 0; i < kHeader; ++i) {
        *entry(&q->latency_infos, i) = 0;
    }
    *entry(&q->latency_infos, 0) = (DDS_Long)micros(policy.period);
    restartPeriod(&q->latency_infos);
    q->version = 0;
    memcpy(q->writer_id, &w->m_writerId, sizeof(q->writer_id));
    memcpy(q->reader_id, &dr->m_guid, sizeof(q->reader_id));
    return true;
}

void WriterSampleListReleaseQualityEval(WriterSampleList* w)
{
    if (w != NULL && DDS_LongSeq_is_initialized(&w->m_qualityEvalInfo.latency_infos)) {
        DDS_LongSeq_finalize(&w->m_qualityEvalInfo.latency_infos);
    }
}

// Adds one received sample to its link's record. snapshotLinks reads the same record under the
// store lock, so this has to run under that lock too.
void DataReaderImplUpdateQualityEvalInfo(DataReaderImpl* dr, WriterSampleList* w, DataSampleNode* node)
{
    if (dr == NULL || w == NULL || node == NULL || !dr->m_needQuatityEval || !linkRecord(dr, w)) {
        return;
    }
    DDS_LinkQualityEvaluationInfo* q = &w->m_qualityEvalInfo;
    DDS_LongSeq* lat = &q->latency_infos;
    // Both totals run on across periods; the reset below touches the latency entries and not
    // these.
    q->sample_count += 1;
    q->sample_size += node->m_payloadLen != 0 ? node->m_payloadLen : node->m_sampleSize;
    DDS_ULong n = DDS_LongSeq_get_length(lat);
    // The tick just sets this flag, and the first sample afterwards clears the old period. Until
    // then the record keeps the figures already published. Shortening to 16 entries makes this
    // sample's latency land at index 16.
    if (w->m_resetQualityEvalInfo) {
        n = kHeader;
        DDS_LongSeq_set_length(lat, kHeader);
        restartPeriod(lat);
        w->m_resetQualityEvalInfo = 0;
    }
    const DDS_QualityEvaluationQosPolicy& policy = dr->m_qos.quality_evaluation;
    // In microseconds, and negative when the source clock runs ahead: -300 with a known m_diffTime
    // of 500 becomes 200 if adjust_time is set.
    QN_INT64 latency = micros(node->m_timeStamp) - micros(node->m_info.source_timestamp);
    if (w->m_diffTime != kUnknownDiffTime && policy.adjust_time) {
        latency += w->m_diffTime;
    }
    // Saturates instead of wrapping: max_samples 100 gives 116, while 4294967295 stays 4294967295.
    // Past the limit the single latency is dropped, yet count, extremes and sum still take it.
    const DDS_ULong limit = policy.max_samples > 0xFFFFFFFFu - kHeader ? 0xFFFFFFFFu : policy.max_samples + kHeader;
    if (n < limit) {
        DDS_ULong max = DDS_LongSeq_get_maximum(lat);
        if (n == max) {
            // Doubles a full buffer up to the limit: 16 entries become 32, or 20 when the limit is
            // 20.
            max = 2 * n < limit ? 2 * n : limit;
        }
        if (DDS_LongSeq_ensure_length(lat, n + 1, max)) {
            *entry(lat, n) = (DDS_Long)latency;
        } else {
            DR_LOG(QNLOG_WARNING, "reader(%s) ensure length(%d %d) for quality eval latency info failed.",
                   GuidToString(&dr->m_guid), (int)DDS_LongSeq_get_maximum(lat), (int)max);
            DDS_LongSeq_set_length(lat, n);
        }
    }
    // Entries 5 and 6 take the 64-bit offset as high and low word, so 4294967301 is stored as 1
    // and 5. The sum in entry 4 is added unsigned, so that an overflow wraps instead of being
    // undefined.
    const DDS_Long l32 = (DDS_Long)latency;
    *entry(lat, 5) = (DDS_Long)(QN_UINT32)((QN_UINT64)w->m_diffTime >> 32);
    *entry(lat, 6) = (DDS_Long)(QN_UINT32)((QN_UINT64)w->m_diffTime & 0xFFFFFFFFu);
    *entry(lat, 1) += 1;
    // Two separate tests, because the first latency of a period has to set both the minimum and
    // the maximum.
    if (l32 < *entry(lat, 2)) {
        *entry(lat, 2) = l32;
    }
    if (l32 > *entry(lat, 3)) {
        *entry(lat, 3) = l32;
    }
    *entry(lat, 4) = (DDS_Long)((QN_UINT32)*entry(lat, 4) + (QN_UINT32)l32);
}

// Copies every link's figures under the reader's store lock; false on failure.
static bool snapshotLinks(DataReaderImpl* dr, DDSQualityEvaluationInfo* sample)
{
    WriterSampleMap* map = dr->m_recvQueue.m_writerSampleList;
    const DDS_ULong n = map == NULL ? 0 : (DDS_ULong)map->size();
    if (!DDS_LinkQualityEvaluationInfoSeq_ensure_length(&sample->infos, n, n)) {
        return false;
    }
    // No links is a success, so an empty evaluation is still sent; it also keeps a null map from
    // being walked.
    if (n == 0) {
        return true;
    }
    DDS_ULong i = 0;
    for (WriterSampleMap::iterator it = map->begin(); it != map->end(); ++it, ++i) {
        WriterSampleList* w = it->second;
        DDS_LinkQualityEvaluationInfo* dst = DDS_LinkQualityEvaluationInfoSeq_get_reference(&sample->infos, i);
        // linkRecord also makes the record of a link that has had no sample yet, so such a link is
        // published with a count of 0.
        if (!linkRecord(dr, w) || !DDS_LinkQualityEvaluationInfoCopy(dst, &w->m_qualityEvalInfo)) {
            return false;
        }
        for (unsigned k = 0; k < QN_MSG_STATISTICS_KINDS; ++k) {
            // These counters live outside the record, so they are filled in after the copy, which
            // would otherwise overwrite them.
            dst->rtps_smsg_recv_count[k] = QNMsgStatisticsInfoRead(&w->m_recvCount[k]);
        }
        w->m_resetQualityEvalInfo = 1;
    }
    return true;
}

int DataReaderImplQualityEvalEventCheck(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event)
{
    if (type == DELETING || event == NULL || event->param == NULL) {
        return 0;
    }
    DataReaderImpl* dr = (DataReaderImpl*)event->param;
    SubscriberImpl* sub = dr->m_parent;
    DomainParticipantImpl* dp = sub != NULL ? sub->m_owner : NULL;
    if (dp == NULL) {
        return 0;
    }
    // Participant lock first, then the store lock, the same order as in sendPendingAck; the
    // reverse order could deadlock against it. The event is tested again after each wait, since it
    // may have been removed meanwhile.
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    if (QNTimerEventRemoved(event)) {
        QNThreadMutexRelease(&dp->m_dpRscLock);
        return 0;
    }
    DataReaderImplLockStore(dr);
    if (QNTimerEventRemoved(event)) {
        DataReaderImplUnlockStore(dr);
        QNThreadMutexRelease(&dp->m_dpRscLock);
        return 0;
    }
    DDSQualityEvaluationInfo sample;
    DDSQualityEvaluationInfoInitializeEx(&sample, NULL, DDS_BOOLEAN_TRUE);
    const bool ok = snapshotLinks(dr, &sample);
    // Written from the copy without the store lock: no thread waits for
    // a publisher's lock while it holds a reader's.
    DataReaderImplUnlockStore(dr);
    int r = ok ? DomainParticipantImplSendQualityEvaluationInfo(dp, &sample) : -1;
    if (r != 0) {
        DR_LOG(QNLOG_ERROR, "reader(%s) send quality evaluation failed(%d).\n", GuidToString(&dr->m_guid), r);
    }
    QNThreadMutexRelease(&dp->m_dpRscLock);
    DDSQualityEvaluationInfoFinalizeEx(&sample, NULL, DDS_BOOLEAN_TRUE);
    return 0;
}
