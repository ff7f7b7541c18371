#ifndef QNDDS_DATAREADERIMPLRELIABLE_H
#define QNDDS_DATAREADERIMPLRELIABLE_H
/* A reader's reassembly of fragmented samples and its half of the reliable
 * protocol (HEARTBEAT, GAP, ACKNACK, NACK_FRAG). Everything here runs under
 * the reader's store lock. */
#include "AckNack.h"
#include "DataReaderImpl.h"
#include "DisjointFragmentNum.h"
#include "InfoDestination.h"

/* One sample under reassembly. A record that copies fragments holds the
 * serialized body (encapsulation header excluded) in a buffer of its own that
 * grows with the fragments placed, never with the size the first announces. */
struct DataFragInfo {
    DataSampleNode* m_sampleNode; /* null while on the free list */
    DisjointFragmentNum m_recvFrag;
    QN_UINT32 m_totalFragNum;
    QN_UINT32 m_recvedNum;
    MessageBlock m_payloads;      /* the body; m_maxSize its room so far, 0 without one */
    QN_UINT32 m_payloadNum;       /* fragments the record was sized for; 0 on site */
    ParameterList m_inlineQos;    /* fragment 1's summary only */
    SerializedDataHeader m_dataInfo;
    DDS_SequenceNumber_t m_seqNum;
    DataFragInfo* m_nextFragInfo; /* free list, or the NACK_FRAG list being built */
    QN_UINT32 m_fragSize;         /* what every later fragment must repeat */
    QN_UINT32 m_dataSize;
    QN_BOOLEAN m_onSite;          /* fragments go straight into the sample object */
    DataReaderImpl* m_reader;     /* whose reassembly budget the body counts in */
};

/* The largest fragmented sample a reader reassembles (body bytes). */
#define READER_MAX_FRAG_SAMPLE_SIZE (64u * 1024u * 1024u)
/* The largest fragmented sample decoded on site, straight into its sample
 * object (sized in full by the first fragment); a larger one is copied in
 * as its fragments arrive. */
#define READER_MAX_ONSITE_FRAG_SAMPLE_SIZE (1024u * 1024u)
/* Samples of one remote writer under reassembly at a time; a further one
 * drops the oldest. */
#define READER_MAX_FRAG_SAMPLES_PER_WRITER 16u

QN_INT32 DataReaderImplOnDataFragReceived(DataReaderImpl* reader, const GUID_t* srcId, const DataFrag* dataMsg,
                                          MessageBlock* payload, RTPSReceiver* receiver);
/* A record for totalFragNum fragments, from the writer's free list or new;
 * its body room grows as fragments are placed (none for on-site decoding,
 * fragSize 0), up to sampleSize. Null on failure. */
DataFragInfo* WriterSampleListGetFragInfo(DataReaderImpl* reader, WriterSampleList* writer, QN_UINT32 totalFragNum,
                                          QN_UINT32 fragSize, QN_UINT32 sampleSize);
QN_INT32 WriterSampleListReturnFragInfo(WriterSampleList* writer, DataFragInfo* record);
DataFragInfo* DataFragInfoNew(DataReaderImpl* reader, QN_UINT32 totalFragNum, QN_UINT32 fragSize,
                              QN_UINT32 sampleSize);
QN_INT32 DataFragInfoFinalize(DataFragInfo* record);
/* The record of seqNum under reassembly, or null. */
DataFragInfo* WriterSampleListFindFragInfo(WriterSampleList* writer, const DDS_SequenceNumber_t* seqNum);
QN_UINT32 WriterSampleListFragInfoCount(const WriterSampleList* writer);
/* Write off samples under reassembly: every one below seqNum, or exactly
 * seqNum. Their nodes go back; their units stay with the window slots. */
void WriterSampleListDropFragInfosBelow(DataReaderImpl* reader, WriterSampleList* writer,
                                        const DDS_SequenceNumber_t* seqNum);
void WriterSampleListDropFragInfoAt(DataReaderImpl* reader, WriterSampleList* writer,
                                    const DDS_SequenceNumber_t* seqNum);
/* Every record, the free list and the map go, when the writer goes. */
void WriterSampleListReleaseFragInfos(DataReaderImpl* reader, WriterSampleList* writer);

/* The receive path's shared steps (DataReaderImplReceive.cpp). */
WriterSampleList* DataReaderImplFindWriter(DataReaderImpl* reader, const GUID_t* srcId, bool useCache);
void DataReaderImplCountRecv(DataReaderImpl* reader, WriterSampleList* writer, DDS_RTPS_MESSAGE_KIND kind);
void DataReaderImplRejectBySamplesLimit(DataReaderImpl* reader, const DDS_InstanceHandle_t* handle);
void DataReaderImplGiveBackUnplaced(DataReaderImpl* reader, WriterSampleList* writer, DataSampleNode* node,
                                    const DDS_SequenceNumber_t* seqNum);
void DataReaderImplSetRecvInfo(DataSampleNode* node, const RTPSReceiver* receiver);
/* DataReaderImplFillDataSampleNode's result for bytes that can never be read
 * (every repair of the sample carries the same bytes). */
#define DATA_READER_MALFORMED_SAMPLE (-3)
/* A reliable reader writes such a sample's number off as lost, so that the
 * stream goes on instead of asking for it again for ever. */
void DataReaderImplWriteOffMalformed(DataReaderImpl* reader, WriterSampleList* writer,
                                     const DDS_SequenceNumber_t* seqNum, QN_INT32 fillResult);
bool DataReaderImplEnsureSampleObject(DataReaderImpl* reader, DataSampleNode* node);

/* The reliable reader protocol. */
QN_INT32 DataReaderImplGetWriterSeqNumSet(DataReaderImpl* reader, WriterSampleList* writer,
                                          const DDS_SequenceNumber_t* lastSeq, QN_UINT32 maxNum,
                                          SequenceNumberSet* seqNumSet, QN_UINT32* nackFragNum,
                                          DataFragInfo** needNackFrag);
QN_INT32 DataReaderImplConstructAckNack(DataReaderImpl* reader, WriterSampleList* writer,
                                        const DDS_SequenceNumber_t* lastSeq, InfoDestination* infoDst,
                                        AckNack* ackNack, QN_UINT32* nackFragNum, DataFragInfo** needNackFrag);
QN_INT32 DataReaderImplSendHBReply(DataReaderImpl* reader, WriterSampleList* writer,
                                   const DDS_SequenceNumber_t* lastSeq, QNNetSocksAddr* replyLocators,
                                   unsigned replyLocatorNum, QNNetLocator** netLocators, unsigned netLocatorNum,
                                   DomainParticipantNetRecvThread* recvThread);
/* A DATA or DATA_FRAG numbered seqNum arrived: when it answers the
 * outstanding request, the request is over and its round trip is measured.
 * True when seqNum is the highest number the request asked for. */
bool WriterSampleListRepairArrived(WriterSampleList* writer, const DDS_SequenceNumber_t* seqNum, bool orBelow);
/* A repair that answered the last request arrived: asks at once for what is
 * still missing up to the highest number seen (ACKNACK and NACK_FRAGs in the
 * reader's own message block), instead of waiting for the next HEARTBEAT.
 * Sends nothing when nothing is missing or a request is still outstanding. */
QN_INT32 DataReaderImplSendRepairRequest(DataReaderImpl* reader, WriterSampleList* writer);
/* 1 when the ACKNACK now carries the clock-offset request (flag 0x08). */
QN_INT32 DataReaderNTPRequestWithAckNack(DataReaderImpl* reader, WriterSampleList* writer, AckNack* ackNack);

/* The clock-offset request flag of this system's ACKNACK. */
#define ACKNACK_FLAG_NTP_REQUEST 0x08

#endif /* QNDDS_DATAREADERIMPLRELIABLE_H */
