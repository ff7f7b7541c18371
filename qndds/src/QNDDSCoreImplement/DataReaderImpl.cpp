// The reader's reception is not built yet: what arrives is taken and dropped.
// The bodies are weak so that the reader's code replaces them in place.
#include "DataReaderImpl.h"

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
