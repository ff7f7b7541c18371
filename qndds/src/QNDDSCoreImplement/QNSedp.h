#ifndef QNDDS_QNSEDP_H
#define QNDDS_QNSEDP_H
/* Endpoint discovery, as far as the receive path calls it: the local
 * endpoints concerned by a received submessage, lent as a list. */
#include "Guid_t.h"
#include "QNNetwork.h"
#include "RTPSReceiver.h"

#define BUILTIN_PARTICIPANT_TOPIC_NAME "BUILTIN_PARTICIPANT_TOPIC_NAME"

typedef struct QNSedp QNSedp;
typedef struct DiscoveredWriterInfo DiscoveredWriterInfo;
typedef struct DiscoveredWriterData DiscoveredWriterData;
typedef struct DiscoveredReaderData DiscoveredReaderData;
typedef struct DDS_TopicBuiltinTopicData DDS_TopicBuiltinTopicData;
typedef struct ParticipantMessageData ParticipantMessageData;

/* A lent node: the caller clears m_loaned once it is done with it. */
typedef struct LocalEndpointNode {
    void* m_entityImpl; /* DataReaderImpl* or DataWriterImpl* */
    bool m_loaned;
    struct LocalEndpointNode* m_nextNode;
} LocalEndpointNode;

/* The local readers of a DATA, DATA_FRAG or DATA_BATCH; null for an unknown writer. */
LocalEndpointNode* QNSedpLoanMatchedReadersForData(QNSedp* sedp, const RTPSReceiver* receiver, const GUID_t& writer,
                                                   const GUID_t& reader, unsigned& readerNum);
/* The local readers of a HEARTBEAT or GAP, with the writer's reply addresses when asked. */
LocalEndpointNode* QNSedpLoanMatchedReaders(QNSedp* sedp, const RTPSReceiver* receiver, const GUID_t* writer,
                                            const GUID_t* reader, QNNetSocksAddr** locators, unsigned* locatorNum,
                                            QNNetLocator*** netLocators, unsigned* netLocatorNum, bool liveliness);
/* The addressed local writer of an ACKNACK or NACK_FRAG, when matched with the reader. */
LocalEndpointNode* QNSedpLoanMatchedWriters(QNSedp* sedp, const GUID_t* writer, const GUID_t* reader);
/* -1 for an unknown writer, else 0. */
QN_INT32 QNSedpGetWriterAddrs(QNSedp* sedp, const GUID_t* writer, DiscoveredWriterInfo* writerInfo,
                              QNNetSocksAddr** locators, unsigned* locatorNum, QNNetLocator*** netLocators,
                              unsigned* netLocatorNum);
QN_INT32 QNSedpOnWriterDataReceived(QNSedp* sedp, DiscoveredWriterData* data, const GUID_t* guid);
QN_INT32 QNSedpOnReaderDataReceived(QNSedp* sedp, DiscoveredReaderData* data, const GUID_t* guid);
QN_INT32 QNSedpOnTopicDataReceived(QNSedp* sedp, DDS_TopicBuiltinTopicData* data, const GUID_t* guid);
QN_INT32 QNSedpOnMessageDataReceived(QNSedp* sedp, const ParticipantMessageData* data, const GUID_t* guid);
void LocalEndpointNodePrintData(const LocalEndpointNode* list);

#endif /* QNDDS_QNSEDP_H */
