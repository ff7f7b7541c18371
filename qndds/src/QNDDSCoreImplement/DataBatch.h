#ifndef QNDDS_DATABATCH_H
#define QNDDS_DATABATCH_H
/* DATA_BATCH: several samples of one writer behind one header, each
 * described by a sample info; the codec stops at the sample list. */
#include "Duration_t.h"
#include "Guid_t.h"
#include "MessageBlock.h"
#include "ParameterList.h"
#include "QNMemPool.h"
#include "SequenceNumberFacility.h"
#include "SubmessageHeader.h"

#define DATABATCH_HEADER_MINSIZE 48
#define BATCH_SAMPLEINFO_MINSIZE 8

typedef enum DataBatchSampleInfoFlags {
    DATABATCH_SAMPLEINFO_TS_FLAG = 1,
    DATABATCH_SAMPLEINFO_INLINEQOS_FLAG = 2,
    DATABATCH_SAMPLEINFO_OFFSETSN_FLAG = 4,
    DATABATCH_SAMPLEINFO_DATA_FLAG = 8,
    DATABATCH_SAMPLEINFO_INVALID_FLAG = 16,
    DATABATCH_SAMPLEINFO_KEY_FLAG = 32
} DataBatchSampleInfoFlags;

typedef struct BatchSampleInfo {
    QN_UINT8 flags[2]; /* the bits above are in flags[1] */
    QN_UINT16 octetsToInlineQos;
    QN_UINT32 serializedDataLength;
    DDS_Duration_t timestamp;
    QN_UINT32 offsetSN;
    ParameterList sampleInlineQos;          /* filled on receipt */
    ParameterList* serializeSampleInlineQos; /* written on send */
} BatchSampleInfo;

typedef struct DataBatch {
    SubmessageHeader header;
    QN_UINT8 extraFlags[2];
    QN_UINT16 octetsToInlineQos;
    EntityId_t readerId;
    EntityId_t writerId;
    DDS_SequenceNumber_t batchSN;
    DDS_SequenceNumber_t firstSampleSN;
    QN_UINT32 offsetToLastSampleSN;
    QN_UINT32 batchSampleCount;
    ParameterList batchInlineQos;
    QN_UINT32 octetsToSLEncapsulationId;
    BatchSampleInfo* sampleInfoList; /* batchSampleCount records from the deserializer's pool */
    QN_UINT8 sampleListEncapsulationId[2];
    QN_UINT16 sampleListEncapsulationIdPadding;
} DataBatch;

QNDDS_BEGIN_C
QNDDS_API void DataBatchInitial(DataBatch* batch);
QNDDS_API QN_UINT32 DataBatchGetSize(const DataBatch* batch);
/* 0; -1 fixed part, -2 batch inline QoS, -3 offset field, -4 a sample
 * info, -5 encapsulation id, -6 padding. */
QNDDS_API QN_INT32 DataBatchSerialize(const DataBatch* batch, MessageBlock* dst);
/* 0; -1 fixed part, -2 batch inline QoS, -3 offset field, -4 no sample-info
 * array (a count the bytes cannot hold is refused before allocating), -5 a
 * sample info, -6 encapsulation id, -7 padding. The read position is then at
 * the sample list. */
QNDDS_API QN_INT32 DataBatchDeserialize(DataBatch* batch, MessageBlock* src, QNMemPool* pool);
/* Clears every sample info's received list and gives the array back to the
 * pool it came from; the record holds no array afterwards. */
QNDDS_API void DataBatchReleaseSampleInfos(DataBatch* batch, QNMemPool* pool);
QNDDS_API void DataBatchPrintData(const DataBatch* batch);

QNDDS_API QN_UINT32 BatchSampleInfoGetSize(const BatchSampleInfo* info);
QNDDS_API QN_UINT32 BatchSerializeSampleInfoGetSize(const BatchSampleInfo* info);
/* 0; -1 fixed bytes, -2 inline QoS. */
QNDDS_API QN_INT32 BatchSampleInfoSerialize(const BatchSampleInfo* info, MessageBlock* dst, bool littleEndian);
/* 0; -1 fixed bytes, -2 time stamp, -3 offset, -4 inline QoS. */
QNDDS_API QN_INT32 BatchSampleInfoDeserialize(BatchSampleInfo* info, MessageBlock* src, bool littleEndian);
QNDDS_END_C

#endif /* QNDDS_DATABATCH_H */
