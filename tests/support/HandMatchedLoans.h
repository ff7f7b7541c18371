#pragma once
// One writer and one reader of this process matched by hand, as discovery
// would match them: the receive dispatch's loans and the writer's reply
// addresses answer with them. Strong definitions over the library's seams:
// include this header in exactly one source file of a program.
#include <string.h>

#include <atomic>

#include "DataReaderImpl.h"
#include "DiscoveredReaderData.h"
#include "DataWriterImpl.h"
#include "QNDDSEntitySeams.h"
#include "QNSedp.h"

namespace handmatch {

// Set by the test's thread while receive threads already read them.
std::atomic<DataWriterImpl*> g_writer{nullptr};
std::atomic<DataReaderImpl*> g_reader{nullptr};
QNNetSocksAddr g_writerAddr;  // where the reader's feedback goes
LocalEndpointNode g_readerNode;
LocalEndpointNode g_writerNode;

inline LocalEndpointNode* lend(LocalEndpointNode& node, void* entity)
{
    memset(&node, 0, sizeof(node));
    node.m_entityImpl = entity;
    node.m_loaned = true;
    return &node;
}

inline bool fromWriter(const GUID_t* writer)
{
    const DataWriterImpl* w = g_writer.load();
    return w != nullptr && g_reader.load() != nullptr && GUIDCompare(writer, &w->guid) == 0;
}

}  // namespace handmatch

QN_INT32 QNSedpGetLocalWriterLocators(QNSedp*, DataWriterImpl*, LocatorList_t* unicast, LocatorList_t*)
{
    const QN_UINT8 any[16] = {0};
    return LocatorListInsert(unicast, 1, 7400, any) < 0 ? -1 : 0;
}

// Discovery across processes comes later: the loans answer the hand-made match.
LocalEndpointNode* QNSedpLoanMatchedReadersForData(QNSedp*, const RTPSReceiver*, const GUID_t& writer, const GUID_t&,
                                                   unsigned& readerNum)
{
    readerNum = handmatch::fromWriter(&writer) ? 1 : 0;
    return readerNum != 0 ? handmatch::lend(handmatch::g_readerNode, handmatch::g_reader) : nullptr;
}

LocalEndpointNode* QNSedpLoanMatchedReaders(QNSedp*, const RTPSReceiver*, const GUID_t* writer, const GUID_t*,
                                            QNNetSocksAddr** locators, unsigned* locatorNum, QNNetLocator*** netLocators,
                                            unsigned* netLocatorNum, bool)
{
    if (locators != nullptr) {
        *locators = &handmatch::g_writerAddr;
        *locatorNum = 1;
    }
    if (netLocators != nullptr) {
        *netLocators = nullptr;
        *netLocatorNum = 0;
    }
    return handmatch::fromWriter(writer) ? handmatch::lend(handmatch::g_readerNode, handmatch::g_reader) : nullptr;
}

LocalEndpointNode* QNSedpLoanMatchedWriters(QNSedp*, const GUID_t* writer, const GUID_t*)
{
    return handmatch::fromWriter(writer) ? handmatch::lend(handmatch::g_writerNode, handmatch::g_writer) : nullptr;
}

QN_INT32 QNSedpGetWriterAddrs(QNSedp*, const GUID_t* writer, DiscoveredWriterInfo*, QNNetSocksAddr** locators,
                              unsigned* locatorNum, QNNetLocator*** netLocators, unsigned* netLocatorNum)
{
    if (!handmatch::fromWriter(writer)) {
        return -1;
    }
    *locators = &handmatch::g_writerAddr;
    *locatorNum = 1;
    *netLocators = nullptr;
    *netLocatorNum = 0;
    return 0;
}

namespace handmatch {

// Matches writer and reader, both reliable, as discovery would: the writer
// sends to readerPort on 127.0.0.1 and the reader's feedback goes to
// writerPort. The reader data to destroy after the dismatch, or null.
inline DiscoveredReaderData* matchReliable(DataWriterImpl* writer, DataReaderImpl* reader, QN_UINT16 writerPort,
                                           QN_UINT16 readerPort)
{
    Locator_t wl;
    memset(&wl, 0, sizeof(wl));
    wl.kind = LOCATOR_KIND_UDPv4;
    wl.port = writerPort;
    wl.address[12] = 127;
    wl.address[15] = 1;
    QNNetSocksAddrFromLocator(&wl, &g_writerAddr, false);
    g_writer = writer;
    g_reader = reader;
    DiscoveredReaderData* rd = DiscoveredReaderDataCreateSample(nullptr, false, nullptr);
    if (rd == nullptr) {
        return nullptr;
    }
    rd->m_rtpsReaderInfo.m_remoteGUID = reader->m_guid;
    rd->m_dcpsSubData.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    rd->m_dcpsSubData.durability.kind = DDS_VOLATILE_DURABILITY_QOS;
    const QN_UINT8 addr[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 127, 0, 0, 1};
    LocatorListInsert(&rd->m_rtpsReaderInfo.m_unicastLocatorList, 1, readerPort, addr);
    rd->m_rtpsReaderInfo.m_readerSpecificLocators = true;
    if (DataWriterMatchReader(writer, &reader->m_guid, rd) != 0) {
        DiscoveredReaderDataDestroySample(nullptr, rd, nullptr);
        return nullptr;
    }
    return rd;
}

}  // namespace handmatch
