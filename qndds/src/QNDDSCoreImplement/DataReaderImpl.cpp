// The reader's reception is not built yet: what arrives is taken and dropped.
// The bodies are weak so that the reader's code replaces them in place.
#include "DataReaderImpl.h"

#include "ReadConditionImpl.h"

__attribute__((weak)) QN_INT32 DataReaderImplOnDataReceivedRapid(DataReaderImpl* reader, const GUID_t&, Data&,
                                                                 MessageBlock*, RTPSReceiver&)
{
    return reader == NULL ? -1 : 0;
}

__attribute__((weak)) QN_INT32 DataReaderImplOnDataFragReceived(DataReaderImpl* reader, const GUID_t*,
                                                                const DataFrag*, MessageBlock*, RTPSReceiver*)
{
    return reader == NULL ? -1 : 0;
}

__attribute__((weak)) QN_INT32 DataReaderImplOnDataBatchReceived(DataReaderImpl* reader, const GUID_t*,
                                                                 const DataBatch*, MessageBlock*, RTPSReceiver*)
{
    return reader == NULL ? -1 : 0;
}

__attribute__((weak)) QN_INT32 DataReaderImplOnHeartbeatReceived(DataReaderImpl* reader, const GUID_t*,
                                                                 const Heartbeat*, const RTPSReceiver*,
                                                                 QNNetSocksAddr*, unsigned, QNNetLocator**, unsigned,
                                                                 DomainParticipantNetRecvThread*, bool)
{
    return reader == NULL ? -1 : 0;
}

__attribute__((weak)) QN_INT32 DataReaderImplOnGapReceived(DataReaderImpl* reader, const GUID_t*, const Gap*,
                                                           const RTPSReceiver*)
{
    return reader == NULL ? -1 : 0;
}

__attribute__((weak)) QN_INT32 DataReaderImplSendAckNack(DataReaderImpl* reader, WriterSampleList*)
{
    return reader == NULL ? -1 : 0;
}

__attribute__((weak)) int DataReaderImplSendAckNackPeriod(QNTIMER_TRIG_TYPE, QNTimerUserEvent*)
{
    return 0;
}

__attribute__((weak)) int DataReaderImplInstanceDeadlineCheckEvent(QNTIMER_TRIG_TYPE, QNTimerUserEvent*)
{
    return 0;
}

__attribute__((weak)) int DataReaderImplReaderLifeCycleEventCheck(QNTIMER_TRIG_TYPE, QNTimerUserEvent*)
{
    return 0;
}

__attribute__((weak)) int DataReaderImplWriterLivelinessCheckEvent(QNTIMER_TRIG_TYPE, QNTimerUserEvent*)
{
    return 0;
}

__attribute__((weak)) int DataReaderImplLifeSpanEventCheck(QNTIMER_TRIG_TYPE, QNTimerUserEvent*)
{
    return 0;
}

__attribute__((weak)) int DataReaderImplQualityEvalEventCheck(QNTIMER_TRIG_TYPE, QNTimerUserEvent*)
{
    return 0;
}

// Only conditions exist so far: each is detached and freed.
__attribute__((weak)) DDS_ReturnCode_t DataReaderImplDeleteContainedEntities(DataReaderImpl* reader)
{
    if (reader->m_readConditions != NULL) {
        while (!reader->m_readConditions->empty()) {
            ReadConditionImpl* c = *reader->m_readConditions->begin();
            reader->m_readConditions->erase(reader->m_readConditions->begin());
            ReadConditionDestroy(c);
        }
    }
    return DDS_RETCODE_OK;
}

// Matching comes with remote writers; until then only the map entry goes.
__attribute__((weak)) QN_INT32 DataReaderImplDisAssociateWriter(DataReaderImpl* reader, const GUID_t* writerId)
{
    WriterSampleMap* map = reader->m_recvQueue.m_writerSampleList;
    if (map != NULL) {
        map->erase(*writerId);
    }
    return 0;
}
