#ifndef QNDDS_DISCOVEREDREADERDATA_H
#define QNDDS_DISCOVEREDREADERDATA_H
/* The sample of the subscriptions builtin topic (DATA(r)) and its parameter
 * list. Samples come from the process-wide pool. */
#include "Guid_t.h"
#include "InstanceHandle_t.h"
#include "Locator_t.h"
#include "MessageBlock.h"
#include "SubscriptionBuiltinTopicData.h"
#include "QNMemPool.h"

typedef struct ReaderProxy {
    GUID_t m_remoteGUID;
    bool m_expectInlineQos;
    bool m_readerSpecificLocators;
    LocatorList_t m_unicastLocatorList;
    LocatorList_t m_multicastLocatorList;
    bool m_useShmem;
} ReaderProxy;

typedef struct DiscoveredReaderData {
    DDS_SubscriptionBuiltinTopicData m_dcpsSubData;
    ReaderProxy m_rtpsReaderInfo;
} DiscoveredReaderData;

QNDDS_BEGIN_C

QNDDS_API DiscoveredReaderData* DiscoveredReaderDataCreateSample(QNMemPool* pool, bool allocate,
                                                                 const void* typeSupport);
QNDDS_API void DiscoveredReaderDataDestroySample(QNMemPool* pool, DiscoveredReaderData* sample,
                                                 const void* typeSupport);
QNDDS_API QN_INT32 DiscoveredReaderDataCopySample(DiscoveredReaderData* dst, const DiscoveredReaderData* src,
                                                  QNMemPool* pool, const void* typeSupport);
QNDDS_API QN_UINT32 DiscoveredReaderDataGetSerializedSampleMaxSize(const void* typeSupport);
QNDDS_API QN_UINT32 DiscoveredReaderDataGetSerializedSampleSize(const DiscoveredReaderData* sample,
                                                                QN_UINT32 currentAlignment, const void* typeSupport);
QNDDS_API QN_INT32 DiscoveredReaderDataSerialize(const DiscoveredReaderData* sample, MessageBlock* dst,
                                                 bool littleEndian, const void* typeSupport);
QNDDS_API QN_INT32 DiscoveredReaderDataDeserialize(DiscoveredReaderData* sample, MessageBlock* src,
                                                   bool littleEndian, const void* typeSupport);
QNDDS_API QN_UINT32 DiscoveredReaderDataGetSerializedKeyMaxSize(const void* typeSupport);
QNDDS_API QN_UINT32 DiscoveredReaderDataGetSerializedKeySize(const DiscoveredReaderData* sample,
                                                             const void* typeSupport);
QNDDS_API QN_INT32 DiscoveredReaderDataSerializeKey(const DiscoveredReaderData* sample, MessageBlock* dst,
                                                    bool littleEndian, const void* typeSupport);
QNDDS_API QN_INT32 DiscoveredReaderDataDeserializeKey(DiscoveredReaderData* sample, MessageBlock* src,
                                                      bool littleEndian, const void* typeSupport);
QNDDS_API QN_INT32 DiscoveredReaderDataGetKeyHash(const DiscoveredReaderData* sample, void* cdr,
                                                  DDS_InstanceHandle_t* handle, const void* typeSupport);
QNDDS_API bool DiscoveredReaderDataHasKey(const void* typeSupport);
QNDDS_API void* DiscoveredReaderDataGetInnerTypeCode(const void* typeSupport);

QNDDS_END_C

#endif /* QNDDS_DISCOVEREDREADERDATA_H */
