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

// A discovery state stands as a token block until its owner's record exists.
static void* newToken(size_t size = 16)
{
    void* t = QNMalloc(NULL, size);
    if (t != NULL) {
        memset(t, 0, size);
    }
    return t;
}

// Zeroed in full: the receive threads read the (absent) transport set through it.
QNSpdp* QNSpdpNew(DomainParticipantImpl*)
{
    return (QNSpdp*)newToken(sizeof(QNSpdp));
}

QN_INT32 QNSpdpEnable(QNSpdp* spdp)
{
    return spdp == NULL ? -1 : 0;
}

QN_INT32 QNSpdpDisassociateAllParticipant(QNSpdp* spdp)
{
    return spdp == NULL ? -1 : 0;
}

QN_INT32 QNSpdpDestroy(QNSpdp*)
{
    return 0;
}

__attribute__((weak)) QN_INT32 QNSpdpIgnoreDomainParticipant(QNSpdp* spdp, const GuidPrefix_t*)
{
    return spdp == NULL ? -1 : 0;
}

__attribute__((weak)) DiscoveryDPInfo* QNSpdpFindDiscoveredDPInfo(QNSpdp*, const GuidPrefix_t*)
{
    return NULL;
}

// Nothing discovered until the remote side of participant discovery exists.
__attribute__((weak)) QN_INT32 QNSpdpGetDiscoveredHandles(QNSpdp* spdp, DDS_InstanceHandleSeq* handles)
{
    if (spdp == NULL || handles == NULL) {
        return -1;
    }
    return DDS_InstanceHandleSeq_set_length(handles, 0) ? 0 : -1;
}

QN_INT32 QNSedpSendManualByParticipantLiveliness(QNSedp*)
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

int DataWriterInfoDeadlineMissed(QNTIMER_TRIG_TYPE, QNTimerUserEvent*)
{
    return 0;
}

int DataWriterInfoLivelinessLost(QNTIMER_TRIG_TYPE, QNTimerUserEvent*)
{
    return 0;
}

QN_INT32 DataWriterInfoPlainStatus(DataWriterImpl*, DDS_StatusKind)
{
    return 0;
}

QN_INT32 DataWriterBatchFlushImpl(DataWriterImpl*, ReaderInfo*)
{
    return 0;
}
