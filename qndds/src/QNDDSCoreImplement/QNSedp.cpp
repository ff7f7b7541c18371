// Endpoint discovery is not built yet: no remote endpoint is known, so no
// local endpoint is concerned by anything received. The bodies are weak so
// that the discovery code replaces them in place.
#include "QNSedp.h"

__attribute__((weak)) LocalEndpointNode* QNSedpLoanMatchedReadersForData(QNSedp*, const RTPSReceiver*, const GUID_t&,
                                                                         const GUID_t&, unsigned& readerNum)
{
    readerNum = 0;
    return NULL;
}

__attribute__((weak)) LocalEndpointNode* QNSedpLoanMatchedReaders(QNSedp*, const RTPSReceiver*, const GUID_t*,
                                                                  const GUID_t*, QNNetSocksAddr**, unsigned* locatorNum,
                                                                  QNNetLocator***, unsigned* netLocatorNum, bool)
{
    if (locatorNum != NULL) {
        *locatorNum = 0;
    }
    if (netLocatorNum != NULL) {
        *netLocatorNum = 0;
    }
    return NULL;
}

__attribute__((weak)) LocalEndpointNode* QNSedpLoanMatchedWriters(QNSedp*, const GUID_t*, const GUID_t*)
{
    return NULL;
}

__attribute__((weak)) QN_INT32 QNSedpGetWriterAddrs(QNSedp*, const GUID_t*, DiscoveredWriterInfo*, QNNetSocksAddr**,
                                                    unsigned*, QNNetLocator***, unsigned*)
{
    return -1;
}

__attribute__((weak)) QN_INT32 QNSedpOnWriterDataReceived(QNSedp*, DiscoveredWriterData*, const GUID_t*)
{
    return 0;
}

__attribute__((weak)) QN_INT32 QNSedpOnReaderDataReceived(QNSedp*, DiscoveredReaderData*, const GUID_t*)
{
    return 0;
}

__attribute__((weak)) QN_INT32 QNSedpOnTopicDataReceived(QNSedp*, DDS_TopicBuiltinTopicData*, const GUID_t*)
{
    return 0;
}

__attribute__((weak)) QN_INT32 QNSedpOnMessageDataReceived(QNSedp*, const ParticipantMessageData*, const GUID_t*)
{
    return 0;
}

__attribute__((weak)) void LocalEndpointNodePrintData(const LocalEndpointNode*)
{
}
