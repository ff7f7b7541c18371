// Minimal bodies of what the factory and the participant call of subsystems
// not built yet; each owner replaces its part.
#include "QNDDSEntitySeams.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "DomainParticipantFactoryImpl.h"
#include "QNLog.h"
#include "QNMemPool.h"
#include "QNSpdp.h"
#include "DataWriterImpl.h"
#include "EntityIdCollection.h"
#include "DataReaderImpl.h"
#include "PublisherImpl.h"
#include "QNMemPoolImpl.h"
#include "QoSHelper.h"
#include "SubscriberImpl.h"
#include "TopicImpl.h"

// The reader's liveliness relay and builtin-instance disposal, until the
// reader's own unit replaces them.
__attribute__((weak)) QN_INT32 DataReaderImplOnLivelinessReceived(DataReaderImpl*, const GUID_t*)
{
    return 0;
}

__attribute__((weak)) QN_INT32 DataReaderImplBuiltinRemoveEndpoint(DataReaderImpl*, const GUID_t*, const GUID_t*)
{
    return 0;
}

// The distributed-log participant only: its publisher, topic and writer come
// with the monitoring topics.
int QNDDSInitDistLogEntities(void)
{
    if (g_distLogDP != NULL) {
        return 0;
    }
    DomainParticipantFactoryImpl* f = DomainParticipantFactoryGetInstance();
    if (f == NULL) {
        return 1;
    }
    QN_INT32 domain = f->m_qos.dds_log.distributed_log_writer_domain_id;
    g_distLogDP = DomainParticipantFactoryCreateParticipant(f, (QN_UINT32)domain, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT,
                                                            NULL, 0);
    return g_distLogDP == NULL ? 1 : 0;
}

int QNDDSDeleteDistLogEntities(void)
{
    DomainParticipantFactoryImpl* f = DomainParticipantFactoryPeekInstance();
    if (f == NULL) {
        return 1;
    }
    if (g_distLogDP != NULL) {
        DomainParticipantImpl* dp = g_distLogDP;
        g_distLogDP = NULL;
        DomainParticipantDeleteContainedEntities(dp);
        DomainParticipantFactoryDeleteParticipant(f, dp);
    }
    return 0;
}

int QNDDSInteractiveEvent(QNTIMER_TRIG_TYPE, QNTimerUserEvent*)
{
    return 0;
}

int QNDDSFileModifiedTime(const char* path, DDS_Duration_t* time)
{
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return 1;
    }
    struct stat st;
    int r = fstat(fd, &st);
    int e = errno;
    close(fd);
    if (r != 0) {
        QNDDS_LOG(QNLOG_WARNING, "fstat failed(%d %s).", e, strerror(e));
        return -1;
    }
    time->sec = (DDS_Long)st.st_mtim.tv_sec;
    time->nanosec = (DDS_ULong)st.st_mtim.tv_nsec;
    return 0;
}

int DomainParticipantInitialStatisticsInfoWriter(DomainParticipantImpl*, const DDS_DomainParticipantQos*)
{
    return 0;
}

DDS_ReturnCode_t DataWriterEnable(DataWriterImpl*)
{
    return DDS_RETCODE_OK;
}

// Releases what the publisher's writer creation made; the writer's own
// issue tears down the rest of the record.
QN_INT32 DataWriterDestroy(DataWriterImpl* writer)
{
    PublisherImpl* pub = writer->factory;
    if (writer->topic != NULL) {
        TopicImplDetachObj(writer->topic);
    }
    if ((writer->guid.m_entityId.entityKind & 0xC0) != 0xC0) {
        EntityIdCollectionReturn(pub->factory->m_entityCollection, &writer->guid.m_entityId);
    }
    DDS_DataWriterQosDestroy(&writer->qos);
    DDS_ULongSeq_finalize(&writer->m_dwConfig.m_asynchronous_send_thread_affinity_masks);
    DDS_QosPolicyCountSeq_finalize(&writer->offeredIncompatibleQosStatus.policies);
    pub->memPool->dealloc(writer->sendSamplesBuf);
    EntityImplDestroy(&writer->entity);
    pub->memPool->dealloc(writer);
    return 0;
}

void DataWriterResumePublications(DataWriterImpl*) {}

void DataWriterInfoCoherentChangesBegined(DataWriterImpl*) {}

void DataWriterInfoCoherentChangesEnded(DataWriterImpl*) {}

DDS_ReturnCode_t DataWriterWaitForAcknowledgments(DataWriterImpl*, const DDS_Duration_t*)
{
    return DDS_RETCODE_OK;
}

QN_INT32 DataWriterInfoLivelinessAssert(DataWriterImpl*)
{
    return 0;
}

bool DataReaderImplContainsData(DataReaderImpl*, QN_UINT32, QN_UINT32, QN_UINT32)
{
    return false;
}

void DataWriterInfoDataSent(DataWriterImpl*, void*) {}
