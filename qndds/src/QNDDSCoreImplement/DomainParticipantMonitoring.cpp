// The participant's monitoring writers: message statistics on a timer of
// their own, and the link quality its readers hand over each period.
#include "DomainParticipantMonitoring.h"

#include "BuiltinQoS.h"
#include "DDSMsgStatisticsInfoTypeSupport.h"
#include "DataWriterImpl.h"
#include "DomainParticipantImpl.h"
#include "DomainParticipantOperations.h"
#include "PublisherImpl.h"
#include "QNDDSQualityEvaluationInfoTypeSupport.h"
#include "QNLog.h"
#include "QNTypeToString.h"
#include "SubscriberImpl.h"
#include "TopicImpl.h"

// Builds and feeds two internal data writers of a participant. One shared helper makes the
// entities under the participant's lock; they are then taken out of the publisher set and kept in
// fields of the participant. The statistics writer is driven by a timer whose callback walks
// publishers and subscribers, gathers their counters and writes one sample. The quality writer is
// made by the first send and used by the later ones. Functions that hold m_dpRscLock call others
// that take it again, so the lock has to be recursive.
#define DP_MON_LOG(type, ...)                                                                                     \
    do {                                                                                                          \
        QNLogAquireLock();                                                                                        \
        QNLogToConsole((type), NULL, NULL, 0, "qndds/src/QNDDSCoreImplement/DomainParticipantImpl", __FUNCTION__, \
                       __LINE__, __VA_ARGS__);                                                                    \
        QNLogReleaseLock();                                                                                       \
    } while (0)

static const char* const kStatisticsTopic = "QNDDSMsgStatisticsInfo";
static const char* const kQualityTopic = "DDS_BuiltinQualityEvaluationTopic";

// One monitoring writer's entities: made together, undone together.
struct MonitorEntities {
    // A field still NULL tells undoMonitor that the step was not reached.
    TopicImpl* topic;
    PublisherImpl* publisher;
    DataWriterImpl* writer;
};

typedef DDS_ReturnCode_t (*RegisterFunc)(DomainParticipantImpl*, const char*);
typedef DDS_ReturnCode_t (*UnregisterFunc)(DomainParticipantImpl*, const char*);

// Takes down a complete or half-built monitor in reverse order: writer, publisher, topic, type. It
// has to run while the publisher is still in the participant's set, because
// DomainParticipantDeletePublisher looks it up there and refuses one that is not listed.
static void undoMonitor(DomainParticipantImpl* dp, MonitorEntities* m, UnregisterFunc unregister)
{
    if (m->publisher != NULL) {
        PublisherDeleteContainedEntities(m->publisher);
        DomainParticipantDeletePublisher(dp, m->publisher);
    }
    if (m->topic != NULL) {
        DomainParticipantDeleteTopic(dp, m->topic);
    }
    unregister(dp, NULL);
    m->topic = NULL;
    m->publisher = NULL;
    m->writer = NULL;
}

// Steps shared by both writers: type, topic, publisher, writer; 0 or 1.
static int createMonitor(DomainParticipantImpl* dp, const char* topicName, const char* typeName,
                         RegisterFunc registerType, UnregisterFunc unregister, MonitorEntities* m)
{
    // Nothing exists yet when registration fails, so this exit has nothing to undo; the later ones
    // go through undoMonitor.
    if (registerType(dp, NULL) != DDS_RETCODE_OK) {
        DP_MON_LOG(QNLOG_ERROR, "register type for staticstics_info failed.");
        return 1;
    }
    m->topic = DomainParticipantImplCreateTopic(dp, topicName, typeName, &DEFAULT_BUILTIN_TOPIC_QOS, NULL, 0);
    if (m->topic == NULL) {
        DP_MON_LOG(QNLOG_ERROR, "create topic staticstics_info failed.");
        undoMonitor(dp, m, unregister);
        return 1;
    }
    m->publisher = DomainParticipantCreatePublisher(dp, &DEFAULT_BUILTIN_PUBLISHER_QOS, NULL, 0);
    if (m->publisher == NULL) {
        DP_MON_LOG(QNLOG_ERROR, "create publisherImpl for staticstics_info failed.");
        undoMonitor(dp, m, unregister);
        return 1;
    }
    m->writer = PublisherCreateDataWriter(m->publisher, m->topic, &DDS_DATAWRITER_QOS_DEFAULT, NULL, 0);
    if (m->writer == NULL) {
        DP_MON_LOG(QNLOG_ERROR, "create datawriter for staticstics_info failed.");
        undoMonitor(dp, m, unregister);
        return 1;
    }
    return 0;
}

int DomainParticipantInitialStatisticsInfoWriter(DomainParticipantImpl* dp, const DDS_DomainParticipantQos* qos)
{
    // Statistics switched off counts as success, so the caller cannot tell from 0 that a writer
    // exists.
    if (dp == NULL || qos == NULL || !qos->message_staticstics_info_config.enable) {
        return 0;
    }
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    MonitorEntities m = {NULL, NULL, NULL};
    if (createMonitor(dp, kStatisticsTopic, DDSMsgStatisticsInfo_TYPENAME, DDSMsgStatisticsInfoTypeSupportRegisterType,
                      DDSMsgStatisticsInfoTypeSupportUnRegisterType, &m) != 0) {
        QNThreadMutexRelease(&dp->m_dpRscLock);
        return 1;
    }
    // The event comes last because nothing is stored in the participant until all parts exist. A
    // callback that fires at once waits for the lock held here and then finds the fields below
    // filled in. A missing m_timer is handled like a failed event.
    QNTimerUserEvent* ev = dp->m_timer == NULL
                               ? NULL
                               : dp->m_timer->createEvent(
                                     DurationGetMillisec(&qos->message_staticstics_info_config.send_period),
                                     0x7FFFFFFF, DomainParticipantImplSendStatisticsInfo, 0, dp);
    if (ev == NULL) {
        DP_MON_LOG(QNLOG_ERROR, "create message statistcs info failed.");
        undoMonitor(dp, &m, DDSMsgStatisticsInfoTypeSupportUnRegisterType);
        QNThreadMutexRelease(&dp->m_dpRscLock);
        return 1;
    }
    // Out of the set: neither counted in the statistics nor listed among the publishers.
    dp->m_publishers->erase(m.publisher);
    // With the publisher out of the set, these fields are the way back to the monitor:
    // DomainParticipantSetQos uses them to take it down when statistics are switched off.
    dp->m_msgStatisticsInfoTopic = m.topic;
    dp->m_msgStatisticsInfoPublisher = m.publisher;
    dp->m_msgStatisticsInfoWriter = m.writer;
    dp->m_msgStatistcsInfoTimer = ev;
    QNThreadMutexRelease(&dp->m_dpRscLock);
    return 0;
}

// Appends one entity's counters, doubling the capacity when full; false on failure.
static bool appendCounters(DDSEntityMsgStatisticsInfoSeq* seq, const QNMsgStatisticsInfo* info)
{
    DDS_ULong len = DDSEntityMsgStatisticsInfoSeq_get_length(seq);
    DDS_ULong max = DDSEntityMsgStatisticsInfoSeq_get_maximum(seq);
    // From empty the capacity goes 1, 2, 4, 8: the fifth entity finds length 4 equal to maximum 4
    // and asks for 8.
    if (len == max) {
        max = max == 0 ? 1 : max * 2;
    }
    if (!DDSEntityMsgStatisticsInfoSeq_ensure_length(seq, len + 1, max)) {
        DP_MON_LOG(QNLOG_ERROR, "DDSEntityMsgStatisticsInfoSeq_ensure_length(%d %d) failed.", (int)(len + 1), (int)max);
        return false;
    }
    // The old length is the index of the element just added.
    QNMsgStatisticsInfoCopy(DDSEntityMsgStatisticsInfoSeq_get_reference(seq, len), info);
    return true;
}

int DomainParticipantImplSendStatisticsInfo(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event)
{
    // A call of type DELETING returns before the participant is read or locked.
    if (type == DELETING || event == NULL || event->param == NULL) {
        return 0;
    }
    DomainParticipantImpl* dp = (DomainParticipantImpl*)event->param;
    DDSMsgStatisticsInfo sample;
    DDSMsgStatisticsInfoInitializeEx(&sample, NULL, DDS_BOOLEAN_TRUE);
    int result = 0;
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    // Tested under the lock, because DomainParticipantSetQos removes the event while holding it: a
    // callback that was waiting for the lock then sends nothing.
    if (!QNTimerEventRemoved(event)) {
        bool ok = true;
        // The loops stop at the first failed append, and a sample that lacks entities is not
        // written.
        for (PublisherImplSet::iterator p = dp->m_publishers->begin(); ok && p != dp->m_publishers->end(); ++p) {
            DataWriterMap& writers = (*p)->dataWriterList;
            for (DataWriterMap::iterator w = writers.begin(); ok && w != writers.end(); ++w) {
                ok = appendCounters(&sample.statisticsInfos, &w->second->statistic.msgInfo);
            }
        }
        for (SubscriberImplSet::iterator s = dp->m_subscribers->begin(); ok && s != dp->m_subscribers->end(); ++s) {
            DataReaderImplSet* readers = (*s)->m_datareaders;
            if (readers == NULL) {
                continue;
            }
            for (DataReaderImplSet::iterator r = readers->begin(); ok && r != readers->end(); ++r) {
                ok = appendCounters(&sample.statisticsInfos, &(*r)->m_msgInfo);
            }
        }
        if (!ok) {
            result = -1;
        } else if (dp->m_msgStatisticsInfoWriter != NULL &&
                   DataWriterWrite(dp->m_msgStatisticsInfoWriter, &sample, &DDS_HANDLE_NIL_NATIVE) != DDS_RETCODE_OK) {
            // A failed write is logged and the result stays 0; -1 is kept for a sample that could
            // not be built.
            DP_MON_LOG(QNLOG_ERROR, "wrtier msg statistics info failed.");
        }
    }
    // Reached on success, on a failed append and for a removed event alike, to pair with the
    // initialisation above.
    DDSMsgStatisticsInfoFinalizeEx(&sample, NULL, DDS_BOOLEAN_TRUE);
    QNThreadMutexRelease(&dp->m_dpRscLock);
    return result;
}

// The QoS is not consulted: there is no switch for this writer. An existing one is not looked for
// either, so the caller checks m_qualityEvalWriter first, under the lock, as the send function
// below does.
int DomainParticipantInitialQualityEvaluationWriter(DomainParticipantImpl* dp, const DDS_DomainParticipantQos*)
{
    if (dp == NULL) {
        return 1;
    }
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    MonitorEntities m = {NULL, NULL, NULL};
    if (createMonitor(dp, kQualityTopic, DDSQualityEvaluationInfo_TYPENAME,
                      DDSQualityEvaluationInfoTypeSupportRegisterType,
                      DDSQualityEvaluationInfoTypeSupportUnRegisterType, &m) != 0) {
        QNThreadMutexRelease(&dp->m_dpRscLock);
        return 1;
    }
    dp->m_publishers->erase(m.publisher);
    dp->m_qualityEvalTopic = m.topic;
    dp->m_qualityEvalPublisher = m.publisher;
    dp->m_qualityEvalWriter = m.writer;
    QNThreadMutexRelease(&dp->m_dpRscLock);
    return 0;
}

int DomainParticipantImplSendQualityEvaluationInfo(DomainParticipantImpl* dp, const DDSQualityEvaluationInfo* sample)
{
    if (dp == NULL || sample == NULL) {
        return -1;
    }
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    // The lock is held from this test to the creation, so two threads sending their first sample
    // cannot both make a writer.
    if (dp->m_qualityEvalWriter == NULL) {
        // The first attempt only makes the writer: nothing is published yet.
        int r = DomainParticipantInitialQualityEvaluationWriter(dp, &dp->m_qos);
        QNThreadMutexRelease(&dp->m_dpRscLock);
        if (r != 0) {
            DP_MON_LOG(QNLOG_ERROR, "participant(%s) DomainParticipantInitialQualityEvaluationWriter failed(%d).",
                       GuidPrefixToString(&dp->m_prefix), r);
            return -1;
        }
        return 0;
    }
    // Written under the lock, with the result handed back unchanged; 0 is the success value.
    int r = (int)DataWriterWrite(dp->m_qualityEvalWriter, sample, &DDS_HANDLE_NIL_NATIVE);
    if (r != 0) {
        DP_MON_LOG(QNLOG_ERROR, "wrtier quality evalation info failed(%d).", r);
    }
    QNThreadMutexRelease(&dp->m_dpRscLock);
    return r;
}
