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
