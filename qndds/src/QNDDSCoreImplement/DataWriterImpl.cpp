/*
 * Serves the writer record's small operations: taking samples out of an instance, freeing an
 * instance, counting QoS mismatches, copying the QoS and swapping the listener. Deleting an
 * instance first goes through ClearSamples, and memory is freed only when that reports 0. The QoS
 * copy and the listener swap run under the publisher's pubRscLock, while the plain getters at the
 * end read their field without taking it.
 */
#include "DataWriterImpl.h"
#include "DataReaderImpl.h"
#include "PublisherImpl.h"

#include "QNLog.h"
#include "QoSHelper.h"
#include "QNTypeToString.h"
#include "SampleManager.h"
#include "TopicImpl.h"

// "" once the writer is deleted: its record may outlive the topic.
const char* DataWriterTopicName(const DataWriterImpl* writer)
{
    // The pointer is loaded once into a local, so the null test and the later use see the same
    // value even if the writer's topic is cleared in between.
    const TopicImpl* topic = writer != NULL ? __atomic_load_n(&writer->topic, __ATOMIC_ACQUIRE) : NULL;
    if (topic == NULL || topic->m_description.m_topicName == NULL) {
        return "";
    }
    return topic->m_description.m_topicName;
}

// With a history, clearInstance does the work and its result is passed on; leaving is what
// separates a clear from a drop. Without one, the result is 0.
static QN_INT32 ClearSamples(InstanceInfo* inst, bool leaving)
{
    SampleManager* sm = inst->dwPtr != NULL ? inst->dwPtr->sampleManager : NULL;
    if (sm != NULL) {
        return sm->clearInstance(inst, leaving);
    }
    /* No history to give the samples to: only unlink them. */
    while (inst->samples.num != 0) {
        // Taken from the front until the list is empty; the back reference is cleared after
        // unlinking, so no sample keeps pointing at an instance about to be freed.
        WriterSampleDataContainer* s = inst->samples.header.instNext;
        inst->samples.removeSample(s);
        s->instanceInfoRef = NULL;
    }
    return 0;
}

QN_INT32 DataWriterClearInstanceSamples(InstanceInfo* inst)
{
    return ClearSamples(inst, false);
}

QN_INT32 DataWriterDropInstanceSamples(InstanceInfo* inst)
{
    return ClearSamples(inst, true);
}

QN_INT32 DataWriterDeleteInstance(InstanceInfo* inst)
{
    DataWriterImpl* dw = inst->dwPtr;
    if (dw != NULL && QNLogVerifyDebugCondition(1410, DataWriterTopicName(dw), &dw->guid)) {
        QNLogAquireLock();
        QNLogToConsole(QNLOG_ADMIN_INFO, &dw->guid, DataWriterTopicName(dw), 1410, "DataWriterImpl.cpp", __FUNCTION__,
                       __LINE__, "Deleting instance %s.", InstanceHandleToString(&inst->instHandle));
        QNLogReleaseLock();
    }
    // Its inline QoS stays while a sample of it is on the wire.
    if (DataWriterClearInstanceSamples(inst) != 0) {
        QNLogAquireLock();
        QNLogToConsole(QNLOG_WARNING, NULL, NULL, 0, "DataWriterImpl.cpp", __FUNCTION__, __LINE__,
                       "Clearing samples of instance %s failed, instance is not deleted.",
                       InstanceHandleToString(&inst->instHandle));
        QNLogReleaseLock();
        // Nothing has been freed at this point, so the instance stays usable and the caller can
        // try again later.
        return -1;
    }
    // Read before the record goes; an instance without a writer passes a NULL pool.
    QNMemPool* pool = dw != NULL ? dw->memPool : NULL;
    if (inst->keyHolder != NULL) {
        QNDealloc(pool, inst->keyHolder);
    }
    // The record lives in pool memory, so its destructor is run by hand before the memory goes
    // back.
    inst->~InstanceInfo();
    QNDealloc(pool, inst);
    return 0;
}

QN_INT32 DataWriterSetQosRxOMatchFailed(DataWriterImpl* writer, QN_INT32 policyId, QN_UINT32 index)
{
    DDS_OfferedIncompatibleQosStatus& st = writer->offeredIncompatibleQosStatus;
    // Both checks come before any counting: a refused index leaves the totals and the last policy
    // id as they were.
    if (index >= DDS_QosPolicyCountSeq_get_length(&st.policies)) {
        return -1;
    }
    DDS_QosPolicyCount* counter = DDS_QosPolicyCountSeq_get_reference(&st.policies, index);
    if (counter == NULL) {
        return -1;
    }
    ++st.total_count;
    ++st.total_count_change;
    st.last_policy_id = policyId;
    ++counter->count;
    return 0;
}

EntityImpl* DataWriterAsEntity(DataWriterImpl* writer)
{
    return writer == NULL ? NULL : &writer->entity;
}

DDS_ReturnCode_t DataWriterGetQos(DataWriterImpl* writer, DDS_DataWriterQos* qos)
{
    if (writer == NULL || qos == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    QNThreadMutexAcquire(writer->pubRscLock);
    const bool copied = DataWriterQosAssign(qos, &writer->qos);
    QNThreadMutexRelease(writer->pubRscLock);
    if (!copied) {
        QNLogAquireLock();
        QNLogToConsole(QNLOG_WARNING, NULL, NULL, 0, "DataWriterImpl.cpp", __FUNCTION__, __LINE__,
                       "Get QoS failed: failed to copy new QoS policy.");
        QNLogReleaseLock();
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DataWriterSetListener(DataWriterImpl* writer, DataWriterListenerImpl* listener,
                                       DDS_StatusKindMask mask)
{
    if (writer == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // A running call may need this lock (its getter): waited for only without it.
    const bool held = QNThreadMutexHoldsOfCaller(writer->pubRscLock) > 0;
    // The caller's own holds are counted before this acquire; afterwards the count would include
    // this one and the wait below would never run.
    QNThreadMutexAcquire(writer->pubRscLock);
    __atomic_store_n(&writer->listener, listener, __ATOMIC_RELEASE);
    __atomic_store_n(&writer->listenerMask, mask, __ATOMIC_RELEASE);
    QNThreadMutexRelease(writer->pubRscLock);
    if (!held && writer->factory != NULL) {
        DataReaderImplWaitRunningNotices(writer->factory->factory, writer); // none still uses the old one
    }
    return DDS_RETCODE_OK;
}

DataWriterListenerImpl* DataWriterGetListener(DataWriterImpl* writer)
{
    return writer == NULL ? NULL : writer->listener;
}

PublisherImpl* DataWriterGetPublisher(DataWriterImpl* writer)
{
    return writer == NULL ? NULL : writer->factory;
}

TopicImpl* DataWriterGetTopic(DataWriterImpl* writer)
{
    return writer == NULL ? NULL : writer->topic;
}
