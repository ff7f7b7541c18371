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

int DataWriterInfoHeartbeat(QNTIMER_TRIG_TYPE, QNTimerUserEvent*)
{
    return 0;
}

QN_INT32 DataWriterSendGapToNoDstReader(DataWriterImpl*, ReaderInfo*)
{
    return 0;
}
