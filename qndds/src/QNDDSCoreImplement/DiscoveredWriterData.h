/*
 * Defines the record kept for a remote writer and the operations on it. The record joins the
 * publication data, meaning names, QoS and type, with the proxy that tells who the writer is and
 * where it can be reached. A sample is created, then filled by deserialize or copy, and finally
 * destroyed, which also releases the strings, sequences and locator lists inside it.
 */
#ifndef QNDDS_DISCOVEREDWRITERDATA_H
#define QNDDS_DISCOVEREDWRITERDATA_H
/* The sample of the publications builtin topic (DATA(w)) and its parameter
 * list. Samples come from the process-wide pool. */
#include "Guid_t.h"
#include "InstanceHandle_t.h"
#include "Locator_t.h"
#include "MessageBlock.h"
#include "PublicationBuiltinTopicData.h"
#include "QNMemPool.h"

typedef struct WriterProxy {
    /* Source of the sample's identity: the instance handle is these 16 bytes, and decoding derives
       the endpoint and participant keys from them. */
    GUID_t m_remoteGUID;
    /* Decoding keeps at most DISCOVERY_MAX_LOCATORS_PER_LIST entries in each of the two lists.
       They own storage, so a struct assignment is no substitute for the copy function. */
    LocatorList_t m_unicastLocatorList;
    LocatorList_t m_multicastLocatorList;
    /* Local state: this flag and the next are copied with the sample, but no parameter carries
       them, so decoding leaves them unchanged. */
    bool m_writerSpecificLocators;
    bool m_useShmem;
} WriterProxy;

typedef struct DiscoveredWriterData {
    DDS_PublicationBuiltinTopicData m_dcpsPubData;
    WriterProxy m_rtpsWriterInfo;
} DiscoveredWriterData;

/* What a publication that leaves the reliability out means: the standard
 * writer default. */
extern const DDS_ReliabilityQosPolicy DISCOVERED_WRITER_DEFAULT_RELIABILITY;

QNDDS_BEGIN_C

QNDDS_API DiscoveredWriterData* DiscoveredWriterDataCreateSample(QNMemPool* pool, bool allocate,
                                                                 const void* typeSupport);
QNDDS_API void DiscoveredWriterDataDestroySample(QNMemPool* pool, DiscoveredWriterData* sample,
                                                 const void* typeSupport);
QNDDS_API QN_INT32 DiscoveredWriterDataCopySample(DiscoveredWriterData* dst, const DiscoveredWriterData* src,
                                                  QNMemPool* pool, const void* typeSupport);
QNDDS_API QN_UINT32 DiscoveredWriterDataGetSerializedSampleMaxSize(const void* typeSupport);
QNDDS_API QN_UINT32 DiscoveredWriterDataGetSerializedSampleSize(const DiscoveredWriterData* sample,
                                                                QN_UINT32 currentAlignment, const void* typeSupport);
/* Returns 0, -1, or the negated id of the parameter that could not be written. */
QNDDS_API QN_INT32 DiscoveredWriterDataSerialize(const DiscoveredWriterData* sample, MessageBlock* dst,
                                                 bool littleEndian, const void* typeSupport);
/* Returns 0, -1 for a null argument or an unreadable header, or the negated id of the parameter
   that failed. */
QNDDS_API QN_INT32 DiscoveredWriterDataDeserialize(DiscoveredWriterData* sample, MessageBlock* src,
                                                   bool littleEndian, const void* typeSupport);
QNDDS_API QN_UINT32 DiscoveredWriterDataGetSerializedKeyMaxSize(const void* typeSupport);
QNDDS_API QN_UINT32 DiscoveredWriterDataGetSerializedKeySize(const DiscoveredWriterData* sample,
                                                             const void* typeSupport);
QNDDS_API QN_INT32 DiscoveredWriterDataSerializeKey(const DiscoveredWriterData* sample, MessageBlock* dst,
                                                    bool littleEndian, const void* typeSupport);
QNDDS_API QN_INT32 DiscoveredWriterDataDeserializeKey(DiscoveredWriterData* sample, MessageBlock* src,
                                                      bool littleEndian, const void* typeSupport);
/* The cdr argument is not used; the handle comes from the GUID in the proxy. */
QNDDS_API QN_INT32 DiscoveredWriterDataGetKeyHash(const DiscoveredWriterData* sample, void* cdr,
                                                  DDS_InstanceHandle_t* handle, const void* typeSupport);
QNDDS_API bool DiscoveredWriterDataHasKey(const void* typeSupport);
QNDDS_API void* DiscoveredWriterDataGetInnerTypeCode(const void* typeSupport);

QNDDS_END_C

#endif /* QNDDS_DISCOVEREDWRITERDATA_H */
