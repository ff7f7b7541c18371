#ifndef QNDDS_DDSDISTLOG_H
#define QNDDS_DDSDISTLOG_H
/* Operations of the distributed-log sample (the logger's own record). */
#include "CDRSerializer.h"
#include "QNDDSTypePlugin.h"
#include "QNLog.h"
#include "TypeCodeKind.h"

#include "QNSequence.h"

QNDDS_SEQUENCE_DECLARE_C(DDSLogMessageSeq, DDSLogMessage)

#define DDSLogMessage_TYPENAME "QNDDSLogMessage"

QNDDS_BEGIN_C
QNDDS_API DDS_Boolean DDSLogMessageInitializeEx(DDSLogMessage* self, QNMemPool* pool, DDS_Boolean allocateMemory);
QNDDS_API DDS_Boolean DDSLogMessageInitialize(DDSLogMessage* self);
QNDDS_API DDS_Boolean DDSLogMessageFinalizeEx(DDSLogMessage* self, QNMemPool* pool, DDS_Boolean deletePointers);
QNDDS_API DDS_Boolean DDSLogMessageFinalize(DDSLogMessage* self);
QNDDS_API DDS_Boolean DDSLogMessageCopySampleEx(DDSLogMessage* dst, const DDSLogMessage* src, QNMemPool* pool);
QNDDS_API DDS_Boolean DDSLogMessageCopySample(DDSLogMessage* dst, const DDSLogMessage* src);
QNDDS_API DDSLogMessage* DDSLogMessageCreateSample(QNMemPool* pool, DDS_Boolean allocateMemory);
QNDDS_API void DDSLogMessageDestroySample(QNMemPool* pool, DDSLogMessage* sample);
QNDDS_API void DDSLogMessagePrintData(const DDSLogMessage* sample);
/* Built on first use and cached; concurrent first calls get one code. */
QNDDS_API TypeCodeHeader* DDSLogMessageGetTypeCode(void);
QNDDS_API TypeCodeHeader* DDSLogMessageGetInnerTypeCode(void);
QNDDS_API DDS_Long DDSLogMessageSerialize(const DDSLogMessage* sample, CDRSerializer* cdr);
/* 0 (a stream that ends early resets the later members), -3 memory, -4 a
 * string longer than the bytes there or without its NUL. */
QNDDS_API DDS_Long DDSLogMessageDeserialize(DDSLogMessage* sample, CDRDeserializer* cdr, QNMemPool* pool);
QNDDS_API DDS_ULong DDSLogMessageGetSerializedSampleSize(const DDSLogMessage* sample, DDS_ULong currentAlignment);
QNDDS_API DDS_ULong DDSLogMessageGetSerializedSampleMaxSize(void);
QNDDS_API DDS_Long DDSLogMessageSerializeKey(const DDSLogMessage* sample, CDRSerializer* cdr);
QNDDS_API DDS_Long DDSLogMessageDeserializeKey(DDSLogMessage* sample, CDRDeserializer* cdr, QNMemPool* pool);
QNDDS_API DDS_ULong DDSLogMessageGetSerializedKeySize(const DDSLogMessage* sample, DDS_ULong currentAlignment);
QNDDS_API DDS_ULong DDSLogMessageGetSerializedKeyMaxSize(void);
QNDDS_API DDS_Long DDSLogMessageGetKeyHash(const DDSLogMessage* sample, CDRSerializer* cdr, DDS_KeyHash_t* result);
QNDDS_API DDS_Boolean DDSLogMessageHasKey(void);
QNDDS_END_C

#endif /* QNDDS_DDSDISTLOG_H */
