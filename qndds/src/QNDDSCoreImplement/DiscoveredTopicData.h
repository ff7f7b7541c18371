/*
 * Declares the operations on a topic announcement's sample: creating, copying and destroying it,
 * sizing it, turning it into bytes and back, and deriving its key. The sample is the builtin topic
 * record itself, with no proxy struct around it, because a topic has no locators or endpoint GUID
 * to carry. The set mirrors that of DiscoveredWriterData.h, function for function, with
 * typeSupport as the last argument throughout.
 */
#ifndef QNDDS_DISCOVEREDTOPICDATA_H
#define QNDDS_DISCOVEREDTOPICDATA_H
/* The sample of the topics builtin topic (DATA(t)), a topic record itself,
 * and its parameter list. Samples come from the process-wide pool. */
#include "InstanceHandle_t.h"
#include "MessageBlock.h"
#include "QNMemPool.h"
#include "TopicBuiltinTopicData.h"

QNDDS_BEGIN_C

QNDDS_API DDS_TopicBuiltinTopicData* DiscoveredTopicDataCreateSample(QNMemPool* pool, bool allocate,
                                                                     const void* typeSupport);
QNDDS_API void DiscoveredTopicDataDestroySample(QNMemPool* pool, DDS_TopicBuiltinTopicData* sample,
                                                const void* typeSupport);
/* The destination comes first and the pool third, unlike create and destroy, where the pool leads. */
QNDDS_API QN_INT32 DiscoveredTopicDataCopySample(DDS_TopicBuiltinTopicData* dst, const DDS_TopicBuiltinTopicData* src,
                                                 QNMemPool* pool, const void* typeSupport);
QNDDS_API QN_UINT32 DiscoveredTopicDataGetSerializedSampleMaxSize(const void* typeSupport);
/* Needs the record because names and sequences differ in length from sample to sample; the maximum
   above depends on the type support alone. */
QNDDS_API QN_UINT32 DiscoveredTopicDataGetSerializedSampleSize(const DDS_TopicBuiltinTopicData* sample,
                                                               QN_UINT32 currentAlignment, const void* typeSupport);
QNDDS_API QN_INT32 DiscoveredTopicDataSerialize(const DDS_TopicBuiltinTopicData* sample, MessageBlock* dst,
                                                bool littleEndian, const void* typeSupport);
/* Fills a record that the caller supplies; littleEndian has to match the order the bytes were
   written in. */
QNDDS_API QN_INT32 DiscoveredTopicDataDeserialize(DDS_TopicBuiltinTopicData* sample, MessageBlock* src,
                                                  bool littleEndian, const void* typeSupport);
QNDDS_API QN_UINT32 DiscoveredTopicDataGetSerializedKeyMaxSize(const void* typeSupport);
QNDDS_API QN_UINT32 DiscoveredTopicDataGetSerializedKeySize(const DDS_TopicBuiltinTopicData* sample,
                                                            const void* typeSupport);
QNDDS_API QN_INT32 DiscoveredTopicDataSerializeKey(const DDS_TopicBuiltinTopicData* sample, MessageBlock* dst,
                                                   bool littleEndian, const void* typeSupport);
QNDDS_API QN_INT32 DiscoveredTopicDataDeserializeKey(DDS_TopicBuiltinTopicData* sample, MessageBlock* src,
                                                     bool littleEndian, const void* typeSupport);
/* The result goes into handle; the sample is only read. */
QNDDS_API QN_INT32 DiscoveredTopicDataGetKeyHash(const DDS_TopicBuiltinTopicData* sample, void* cdr,
                                                 DDS_InstanceHandle_t* handle, const void* typeSupport);
QNDDS_API bool DiscoveredTopicDataHasKey(const void* typeSupport);
QNDDS_API void* DiscoveredTopicDataGetInnerTypeCode(const void* typeSupport);

QNDDS_END_C

#endif /* QNDDS_DISCOVEREDTOPICDATA_H */
