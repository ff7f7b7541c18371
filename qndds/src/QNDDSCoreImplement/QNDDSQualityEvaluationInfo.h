/*
 * Defines two nested sample types and the C functions that create, copy, print, size and serialize
 * them. An evaluation sample owns a sequence of links, and its operations work through those of
 * the link for each element. A link travels as a parameter list closed by a list end, while the
 * outer sample is a plain count followed by the links. A sample must be initialized before it is
 * copied into or deserialized into, and finalized afterwards; the create and destroy functions do
 * this together with the allocation.
 */
#ifndef QNDDS_QNDDSQUALITYEVALUATIONINFO_H
#define QNDDS_QNDDSQUALITYEVALUATIONINFO_H
/* The link quality evaluation samples: the quality of one remote writer's
 * link to one local reader (written as a parameter list), and the sample
 * that carries a sequence of them. */
#include "CDRSerializer.h"
#include "DDSMsgStatisticsInfo.h"
#include "QNPrimitiveSeq.h"

/* Field sizes and positions are mirrored in the kPlain table of the implementation and in the type
   code, so a change here has to be made in both. Do not clear or copy the struct with memset or
   memcpy, because latency_infos is an object that manages its own elements. */
typedef struct DDS_LinkQualityEvaluationInfo {
    QN_UINT32 version;
    /* Handled as 16 single bytes on the wire, so byte order does not affect it; the same holds for
       reader_id. */
    QN_UINT8 writer_id[16];
    QN_UINT8 reader_id[16];
    /* One counter per statistics kind. The array size sets the length of the wire parameter, 8 *
       QN_MSG_STATISTICS_KINDS bytes, so changing that constant changes the format. */
    QN_UINT64 rtps_smsg_recv_count[QN_MSG_STATISTICS_KINDS];
    QN_UINT64 sample_count;
    QN_UINT64 sample_size;
    /* The only member of variable length, and the only one that needs constructing and finalizing.
       It is sent last, under id 6. */
    DDS_LongSeq latency_infos;
} DDS_LinkQualityEvaluationInfo;

/* Declared before the evaluation sample, which holds this sequence by value. */
QNDDS_SEQUENCE_DECLARE_C(DDS_LinkQualityEvaluationInfoSeq, DDS_LinkQualityEvaluationInfo)

typedef struct DDSQualityEvaluationInfo {
    /* The element count is sent first and is checked against the bytes left before the sequence
       grows on reading. */
    DDS_LinkQualityEvaluationInfoSeq infos;
} DDSQualityEvaluationInfo;

QNDDS_SEQUENCE_DECLARE_C(DDSQualityEvaluationInfoSeq, DDSQualityEvaluationInfo)

#define DDSQualityEvaluationInfo_TYPENAME "DDSQualityEvaluationInfo"

QNDDS_BEGIN_C
QNDDS_API DDS_Boolean DDS_LinkQualityEvaluationInfoInitializeEx(DDS_LinkQualityEvaluationInfo* self, QNMemPool* pool,
                                                                DDS_Boolean allocateMemory);
/* The pool and the flag have no effect here; only the latency sequence is finalized. */
QNDDS_API DDS_Boolean DDS_LinkQualityEvaluationInfoFinalizeEx(DDS_LinkQualityEvaluationInfo* self, QNMemPool* pool,
                                                              DDS_Boolean deletePointers);
/* Returns 1 on success, also when both pointers are the same, and 0 on null or when the sequence
   cannot be copied. */
QNDDS_API DDS_Boolean DDS_LinkQualityEvaluationInfoCopyEx(DDS_LinkQualityEvaluationInfo* dst,
                                                          const DDS_LinkQualityEvaluationInfo* src, QNMemPool* pool);
QNDDS_API DDS_Boolean DDS_LinkQualityEvaluationInfoCopy(DDS_LinkQualityEvaluationInfo* dst,
                                                        const DDS_LinkQualityEvaluationInfo* src);
/* Returns an initialized sample, or null when memory runs out; it is released with the destroy
   function below and the same pool. */
QNDDS_API DDS_LinkQualityEvaluationInfo* DDS_LinkQualityEvaluationInfoCreateSample(QNMemPool* pool,
                                                                                 DDS_Boolean allocateMemory);
QNDDS_API void DDS_LinkQualityEvaluationInfoDestroySample(QNMemPool* pool, DDS_LinkQualityEvaluationInfo* sample);
QNDDS_API void DDS_LinkQualityEvaluationInfoPrintData(const DDS_LinkQualityEvaluationInfo* sample);
QNDDS_API TypeCodeHeader* DDS_LinkQualityEvaluationInfoGetTypeCode(void);
QNDDS_API TypeCodeHeader* DDS_LinkQualityEvaluationInfoGetInnerTypeCode(void);
/* Kept for the type's operation family; the plug-in does not install them. */
QNDDS_API DDS_Long DDS_LinkQualityEvaluationInfoOnSiteDeserialize(void);
QNDDS_API DDS_Boolean DDS_LinkQualityEvaluationInfoNoSerializingSupported(void);
QNDDS_API DDS_ULong DDS_LinkQualityEvaluationInfoFixedHeaderLength(void);
/* The members without the closing list end; 0 or -2. */
QNDDS_API DDS_Long DDS_LinkQualityEvaluationInfoSerializeIgnoreListEnd(const DDS_LinkQualityEvaluationInfo* sample,
                                                                       CDRSerializer* cdr);
/* The members and the list end: 0, -1 or -2. */
QNDDS_API DDS_Long DDS_LinkQualityEvaluationInfoSerialize(const DDS_LinkQualityEvaluationInfo* sample,
                                                          CDRSerializer* cdr);
/* 0, -2 (a header or value cannot be read), -3 (an unknown member that must
 * be understood, or memory), -4 (a value past its parameter). */
QNDDS_API DDS_Long DDS_LinkQualityEvaluationInfoDeserialize(DDS_LinkQualityEvaluationInfo* sample,
                                                            CDRDeserializer* cdr, QNMemPool* pool);
/* currentAlignment is the offset at which the sample starts. The result is the number of bytes
   added from there, padding included, and 0 for a null sample. */
QNDDS_API DDS_ULong DDS_LinkQualityEvaluationInfoGetSerializedSampleSizeIgnoreListEnd(
    const DDS_LinkQualityEvaluationInfo* sample, DDS_ULong currentAlignment);
QNDDS_API DDS_ULong DDS_LinkQualityEvaluationInfoGetSerializedSampleSize(const DDS_LinkQualityEvaluationInfo* sample,
                                                                         DDS_ULong currentAlignment);

QNDDS_API DDS_Boolean DDSQualityEvaluationInfoInitializeEx(DDSQualityEvaluationInfo* self, QNMemPool* pool,
                                                           DDS_Boolean allocateMemory);
/* For samples whose memory the caller provides, such as one on the stack; pair it with
   DDSQualityEvaluationInfoFinalize. */
QNDDS_API DDS_Boolean DDSQualityEvaluationInfoInitialize(DDSQualityEvaluationInfo* self);
QNDDS_API DDS_Boolean DDSQualityEvaluationInfoFinalizeEx(DDSQualityEvaluationInfo* self, QNMemPool* pool,
                                                         DDS_Boolean deletePointers);
QNDDS_API DDS_Boolean DDSQualityEvaluationInfoFinalize(DDSQualityEvaluationInfo* self);
/* The copy goes through the sequence's own copy, and the pool argument is ignored. */
QNDDS_API DDS_Boolean DDSQualityEvaluationInfoCopySample(DDSQualityEvaluationInfo* dst,
                                                         const DDSQualityEvaluationInfo* src, QNMemPool* pool);
QNDDS_API DDS_Boolean DDSQualityEvaluationInfoCopy(DDSQualityEvaluationInfo* dst, const DDSQualityEvaluationInfo* src);
QNDDS_API void DDSQualityEvaluationInfoPrintData(const DDSQualityEvaluationInfo* sample);
QNDDS_API DDS_Long DDSQualityEvaluationInfoOnSiteDeserialize(void);
QNDDS_API DDS_Boolean DDSQualityEvaluationInfoNoSerializingSupported(void);
QNDDS_API DDS_ULong DDSQualityEvaluationInfoFixedHeaderLength(void);
QNDDS_API DDSQualityEvaluationInfo* DDSQualityEvaluationInfoCreateSample(QNMemPool* pool, DDS_Boolean allocateMemory);
/* Accepts null. Use it only for samples from the create function, since it also returns the
   sample's memory to the pool. */
QNDDS_API void DDSQualityEvaluationInfoDestroySample(QNMemPool* pool, DDSQualityEvaluationInfo* sample);
QNDDS_API TypeCodeHeader* DDSQualityEvaluationInfoGetTypeCode(void);
QNDDS_API TypeCodeHeader* DDSQualityEvaluationInfoGetInnerTypeCode(void);
/* Returns 0, or -2 for a null sample or a failed write. */
QNDDS_API DDS_Long DDSQualityEvaluationInfoSerialize(const DDSQualityEvaluationInfo* sample, CDRSerializer* cdr);
/* Returns 0 also when no count can be read, leaving an empty sequence; otherwise an error is -2,
   -3 or -4, partly passed on from the link's deserializer. */
QNDDS_API DDS_Long DDSQualityEvaluationInfoDeserialize(DDSQualityEvaluationInfo* sample, CDRDeserializer* cdr,
                                                       QNMemPool* pool);
QNDDS_API DDS_ULong DDSQualityEvaluationInfoGetSerializedSampleSize(const DDSQualityEvaluationInfo* sample,
                                                                    DDS_ULong currentAlignment);
/* Returns 0xFFFFFFFF because the sequences have no upper bound, so it cannot serve as a buffer
   size. */
QNDDS_API DDS_ULong DDSQualityEvaluationInfoGetSerializedSampleMaxSize(void);
QNDDS_API DDS_Long DDSQualityEvaluationInfoSerializeKey(const DDSQualityEvaluationInfo* sample, CDRSerializer* cdr);
QNDDS_API DDS_Long DDSQualityEvaluationInfoDeserializeKey(DDSQualityEvaluationInfo* sample, CDRDeserializer* cdr,
                                                          QNMemPool* pool);
QNDDS_API DDS_ULong DDSQualityEvaluationInfoGetSerializedKeySize(const DDSQualityEvaluationInfo* sample,
                                                                 DDS_ULong currentAlignment);
QNDDS_API DDS_ULong DDSQualityEvaluationInfoGetSerializedKeyMaxSize(void);
QNDDS_API DDS_Long DDSQualityEvaluationInfoGetKeyHash(const DDSQualityEvaluationInfo* sample, CDRSerializer* cdr,
                                                      DDS_KeyHash_t* result);
QNDDS_API DDS_Boolean DDSQualityEvaluationInfoHasKey(void);
QNDDS_END_C

#endif /* QNDDS_QNDDSQUALITYEVALUATIONINFO_H */
