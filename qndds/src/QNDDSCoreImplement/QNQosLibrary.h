#ifndef QNDDS_QNQOSLIBRARY_H
#define QNDDS_QNQOSLIBRARY_H
/* XML QoS profiles: the readers that lay QoS policy and entity QoS elements
 * onto records. Every reader returns 0 on success and a negative number on
 * failure, after logging a chain of records from the innermost element
 * outwards; a reader changes only the fields whose elements it reads. */
#include "DefaultQos.h"
#include "QNXMLParser.h"

#ifdef __cplusplus
#include "QNBasicAllocator.h"
#include "QNMap.h"

struct QosLibrary;
struct QosProfile;

/* The repository's tables: name (a private copy from QNMalloc) to a record
 * from QNMalloc; the owner releases both, never the map. */
#define QNDDS_QOS_NAME_MAP(Map, Value)                                                       \
    typedef QNMap<const char*, Value*, StringCompareClass,                                   \
                  QNBasicAllocator<QNPair<const char* const, Value*> > >                     \
        Map;                                                                                 \
    typedef Map::iterator Map##Iterator;
QNDDS_QOS_NAME_MAP(QosLibraryMap, QosLibrary)
QNDDS_QOS_NAME_MAP(QosProfileMap, QosProfile)
QNDDS_QOS_NAME_MAP(FactoryQosProfileMap, DDS_DomainParticipantFactoryQos)
QNDDS_QOS_NAME_MAP(ParticipantQosProfileMap, DDS_DomainParticipantQos)
QNDDS_QOS_NAME_MAP(TopicQosProfileMap, DDS_TopicQos)
QNDDS_QOS_NAME_MAP(PublisherQosProfileMap, DDS_PublisherQos)
QNDDS_QOS_NAME_MAP(SubscriberQosProfileMap, DDS_SubscriberQos)
QNDDS_QOS_NAME_MAP(DataWriterQosProfileMap, DDS_DataWriterQos)
QNDDS_QOS_NAME_MAP(DataReaderQosProfileMap, DDS_DataReaderQos)
#undef QNDDS_QOS_NAME_MAP

/* Libraries by name. */
struct QosLibraryRepo {
    QosLibraryMap* m_qosLibrarys;
};

/* Profiles by name. */
struct QosLibrary {
    QosProfileMap* m_qosProfiles;
};

/* One map of QoS records per entity kind, each with its own names. */
struct QosProfile {
    FactoryQosProfileMap* m_factoryQosProfiles;
    ParticipantQosProfileMap* m_participantQosProfiles;
    TopicQosProfileMap* m_topicQosProfiles;
    PublisherQosProfileMap* m_publisherQosProfiles;
    SubscriberQosProfileMap* m_subscriberQosProfiles;
    DataWriterQosProfileMap* m_datawriterQosProfiles;
    DataReaderQosProfileMap* m_datareaderQosProfiles;
};

/* Records of the repository: life cycle and deep copies. */
QosLibraryRepo* QosLibraryRepoNew(void);
void QosLibraryRepoCleanUp(QosLibraryRepo* self);
void QosLibraryRepoDelete(QosLibraryRepo* qosRepo);
QosLibrary* QosLibraryNew(void);
void QosLibraryCleanUp(QosLibrary* self);
QosProfile* QosProfileNew(void);
void QosProfileCleanUp(QosProfile* self);
QN_INT32 QosProfileCopy(QosProfile* dst, const QosProfile* src);
QN_INT32 QosLibraryCopy(QosLibrary* dst, const QosLibrary* src);

/* Reading documents. The text readers return a QNMalloc copy of the name
 * read, which the caller owns, or null. */
QN_INT32 QosLibraryRepoAddQosFromXMLElement(QosLibraryRepo* self, QNXMLElement* element);
QN_INT32 QosLibraryAddQosProfileFromXMLElement(QosLibraryRepo* self, const char* library_name,
                                               QNXMLElement* qos_profile_xml_root);
/* A whole document: a "qndds_qos" root of libraries or one "qos_library"
 * root; 0, or 1 when the root or any library failed. */
QN_INT32 QosLibraryRepoAddQosDocument(QosLibraryRepo* self, QNXMLElement* root);
char* QosLibraryFromXMLElement(QosLibraryRepo* repo, QosLibrary* self, QNXMLElement* element);
char* QosProfileFromXMLElement(QosLibraryRepo* repo, const char* parentLibName, QosLibrary* parentQosLibrary,
                               QosProfile* self, QNXMLElement* element);
#define QNDDS_QOS_PROFILE_READER(Fn, Rec)                                                                 \
    char* Fn(QosLibraryRepo* repo, const char* parentLibraryName, QosLibrary* parentLibrary,           \
             const char* parentProfileName, QosProfile* parentProfile, Rec* self, QNXMLElement* element);
QNDDS_QOS_PROFILE_READER(DomainParticipantFactoryQosProfileFromXMLElement, DDS_DomainParticipantFactoryQos)
QNDDS_QOS_PROFILE_READER(DomainParticipantQosProfileFromXMLElement, DDS_DomainParticipantQos)
QNDDS_QOS_PROFILE_READER(TopicQosProfileFromXMLElement, DDS_TopicQos)
QNDDS_QOS_PROFILE_READER(PublisherQosProfileFromXMLElement, DDS_PublisherQos)
QNDDS_QOS_PROFILE_READER(SubscriberQosProfileFromXMLElement, DDS_SubscriberQos)
QNDDS_QOS_PROFILE_READER(DataWriterQosProfileFromXMLElement, DDS_DataWriterQos)
QNDDS_QOS_PROFILE_READER(DataReaderQosProfileFromXMLElement, DDS_DataReaderQos)
#undef QNDDS_QOS_PROFILE_READER
/* "name" ("default" when absent), "base_name" (untouched when absent) and
 * the ignored "topic_filter"; the outputs point into the tree. */
QN_INT32 QosProfileAttributes(QNXMLElement* element, const char** name, const char** baseName);
/* A profile base name: idxSize/2 pairs of first and last index, filled from
 * the last pair backwards, -1 where there is no part. */
QN_INT32 QosLibraryBaseNameSplit(const char* baseName, QN_INT32* splitIdx, QN_INT32 idxSize);
/* A QoS base name: the indices of the separators that end the library and
 * the profile parts, or -1 where a part is absent. */
QN_INT32 QosLibrarySplitBaseName(const char* baseName, QN_INT32* libIdx, QN_INT32* profileIdx);
QosProfile* QosProfileGetBaseProfile(QosLibraryRepo* repo, const char* baseName, const char* parentLibName,
                                     QosLibrary* parentQosLibrary, const char* selfName, QosProfile* self,
                                     QN_INT32* profileNameEndIdx);
QN_INT32 QosLibraryFromXMLString(QosLibrary* self, const char* xmlStr);

/* Queries and edits; the getters always hand out deep copies. */
QosProfile* QosLibraryRepoGetQosProfile(QosLibraryRepo* self, const char* library_name, const char* profile_name);
#define QNDDS_QOS_GETTER(Fn, Rec)                                                                          \
    QN_INT32 Fn(QosLibraryRepo* self, const char* library_name, const char* profile_name, const char* qos_name, \
                Rec* qos);
QNDDS_QOS_GETTER(QosLibraryRepoGetDomainParticipantFactoryQos, DDS_DomainParticipantFactoryQos)
QNDDS_QOS_GETTER(QosLibraryRepoGetDomainParticipantQos, DDS_DomainParticipantQos)
QNDDS_QOS_GETTER(QosLibraryRepoGetTopicQos, DDS_TopicQos)
QNDDS_QOS_GETTER(QosLibraryRepoGetPublisherQos, DDS_PublisherQos)
QNDDS_QOS_GETTER(QosLibraryRepoGetSubscriberQos, DDS_SubscriberQos)
QNDDS_QOS_GETTER(QosLibraryRepoGetDataWriterQos, DDS_DataWriterQos)
QNDDS_QOS_GETTER(QosLibraryRepoGetDataReaderQos, DDS_DataReaderQos)
#undef QNDDS_QOS_GETTER
QN_INT32 QosLibraryRepoLookupQosLibrary(QosLibraryRepo* self, const char* pattern, DDS_StringSeq* names);
QN_INT32 QosLibraryRepoLookupQosProfile(QosLibraryRepo* self, const char* qos_library_name, const char* pattern,
                                        DDS_StringSeq* names);
QN_INT32 QosLibraryRepoRemoveQosLibrary(QosLibraryRepo* self, const char* qos_library_name);
QN_INT32 QosLibraryRemoveQosProfile(QosLibraryRepo* self, const char* library_name, const char* profile_name);

/* Writing as XML, in the vocabulary the readers read. A library text goes to
 * *result (C heap, released with free) only on success. */
QN_INT32 QosLibraryToXML(QosLibraryRepo* self, const char* qos_library_name, char** result);
QN_INT32 QosLibraryQosProfileToXMLElement(QosLibraryRepo* self, const char* library_name, const char* profile_name,
                                          QNXMLElement* qosProfileXmlRoot);
#endif /* __cplusplus */

QNDDS_BEGIN_C
/* Octet data as a byte list and both property lists under their elements. */
QNDDS_API QN_INT32 HexQosDataToXMLElement(const DDS_CharSeq* data, QNXMLElement* xmlRoot);
QNDDS_API QN_INT32 PropertyQosToXMLElement(DDS_PropertyQosPolicy* propertyQos, QNXMLElement* root);
/* The entity writers add the policy elements of one record under the
 * caller's element. */
QNDDS_API QN_INT32 QosLibraryDataReaderQosToXMLElement(DDS_DataReaderQos* drQos, QNXMLElement* drQosRoot);
QNDDS_API QN_INT32 QosLibraryTopicQosToXMLElement(DDS_TopicQos* topicQos, QNXMLElement* topicQosRoot);
QNDDS_API QN_INT32 QosLibraryDataWriterQosToXMLElement(DDS_DataWriterQos* dwQos, QNXMLElement* dwQosRoot);
QNDDS_API QN_INT32 QosLibraryDomainParticipantFactoryQosToXMLElement(DDS_DomainParticipantFactoryQos* dpFactQos,
                                                                     QNXMLElement* dpFactQosRoot);
QNDDS_API QN_INT32 QosLibraryDomainParticipantQosToXMLElement(DDS_DomainParticipantQos* dpQos, QNXMLElement* dpQosRoot);
QNDDS_API QN_INT32 QosLibraryPublisherQosToXMLElement(DDS_PublisherQos* pubQos, QNXMLElement* pubQosRoot);
QNDDS_API QN_INT32 QosLibrarySubscriberQosToXMLElement(DDS_SubscriberQos* subQos, QNXMLElement* subQosRoot);
/* One record as a text of its own: the text and its zero byte in result. */
QNDDS_API QN_INT32 QosLibraryDomainParticipantFactoryQosToXML(DDS_DomainParticipantFactoryQos* dpFactQos,
                                                              DDS_CharSeq* result);
QNDDS_API QN_INT32 QosLibraryDomainParticipantQosToXML(DDS_DomainParticipantQos* dpQos, DDS_CharSeq* result);
QNDDS_API QN_INT32 QosLibraryTopicQosToXML(DDS_TopicQos* topicQos, DDS_CharSeq* result);
QNDDS_API QN_INT32 QosLibraryPublisherQosToXML(DDS_PublisherQos* pubQos, DDS_CharSeq* result);
QNDDS_API QN_INT32 QosLibrarySubscriberQosToXML(DDS_SubscriberQos* subQos, DDS_CharSeq* result);
QNDDS_API QN_INT32 QosLibraryDataWriterQosToXML(DDS_DataWriterQos* dwQos, DDS_CharSeq* result);
QNDDS_API QN_INT32 QosLibraryDataReaderQosToXML(DDS_DataReaderQos* drQos, DDS_CharSeq* result);
QNDDS_END_C

QNDDS_BEGIN_C

/* Element checks: 0 when single (no later element of the name), a leaf (no
 * child), or both; else logged and negative. */
QNDDS_API QN_INT32 QNXMLIsSingleElement(QNXMLElement* element);
QNDDS_API QN_INT32 QNXMLIsLeafElement(QNXMLElement* element);
QNDDS_API QN_INT32 QNXMLIsSingleLeafElement(QNXMLElement* element);

/* Value parsers; the destination is written only on success (an empty
 * integer text sets it to 0 and fails). */
QNDDS_API QN_INT32 QNStringToBoolean(const char* text, DDS_Boolean* value);
QNDDS_API QN_INT32 QNStringToInt32(const char* text, QN_INT32* value);
QNDDS_API QN_INT32 QNStringToInt32wUnlimited(const char* text, QN_INT32* value);
QNDDS_API QN_INT32 QNStringToDurationSec(const char* text, QN_INT32* value);
QNDDS_API QN_INT32 QNStringToDurationNanoSec(const char* text, QN_UINT32* value);

QNDDS_API QN_INT32 DurabilityQosPolicyKindFromString(const char* text, DDS_DurabilityQosPolicyKind* kind);
QNDDS_API QN_INT32 HistoryQosPolicyKindFromString(const char* text, DDS_HistoryQosPolicyKind* kind);
QNDDS_API QN_INT32 ReliabilityQosPolicyKindFromString(const char* text, DDS_ReliabilityQosPolicyKind* kind);
QNDDS_API QN_INT32 DestinationOrderQosPolicyKindFromString(const char* text, DDS_DestinationOrderQosPolicyKind* kind);
QNDDS_API QN_INT32 LivelinessQosPolicyKindFromString(const char* text, DDS_LivelinessQosPolicyKind* kind);
QNDDS_API QN_INT32 OwnershipQosPolicyKindFromString(const char* text, DDS_OwnershipQosPolicyKind* kind);
QNDDS_API QN_INT32 PresentationQosPolicyAccessScopeKindFromString(const char* text,
                                                                  DDS_PresentationQosPolicyAccessScopeKind* kind);
QNDDS_API QN_INT32 PublishModeQosPolicyKindFromString(const char* text, DDS_PublishModeQosPolicyKind* kind);
QNDDS_API QN_INT32 TypeConsistencyKindFromString(const char* text, DDS_TypeConsistencyKind* kind);
QNDDS_API QN_INT32 ReceiverThreadKindFromString(const char* text, DDS_ReceiverThreadKind* kind);
QNDDS_API QN_INT32 DataWriterResourceLimitsInstanceReplacementKindFromString(
    const char* text, DDS_DataWriterResourceLimitsInstanceReplacementKind* kind);

/* Compound values. String and integer sequences replace what the sequence
 * held; property sequences append to it. */
QNDDS_API QN_INT32 DurationFromXMLElement(DDS_Duration_t* duration, QNXMLElement* element);
QNDDS_API QN_INT32 QNStringSeqFromXMLElement(DDS_StringSeq* seq, QNXMLElement* element);
QNDDS_API QN_INT32 QNUInt32SeqFromXMLElement(DDS_ULongSeq* seq, QNXMLElement* element);
QNDDS_API QN_INT32 PropertyFromXMlElement(DDS_Property_t* property, QNXMLElement* element);
QNDDS_API QN_INT32 BinaryPropertyFromXMlElement(DDS_BinaryProperty_t* property, QNXMLElement* element);
QNDDS_API QN_INT32 PropertySeqFromXMLElement(DDS_PropertySeq* seq, QNXMLElement* element);
QNDDS_API QN_INT32 BinaryPropertySeqFromXMLElement(DDS_BinaryPropertySeq* seq, QNXMLElement* element);
/* The byte-list form of octet data under a value element carrying "sequenceMaxLength". */
QNDDS_API QN_INT32 ParseHexQosDataXMLElement(QNXMLElement* value, DDS_CharSeq* data);

/* Policy elements. */
QNDDS_API QN_INT32 DurabilityQosPolicyFromXMLElement(DDS_DurabilityQosPolicy* policy, QNXMLElement* element);
QNDDS_API QN_INT32 DurabilityServiceQosPolicyFromXMLElement(DDS_DurabilityServiceQosPolicy* policy,
                                                            QNXMLElement* element);
QNDDS_API QN_INT32 DeadlineQosPolicyFromXMLElement(DDS_DeadlineQosPolicy* policy, QNXMLElement* element);
QNDDS_API QN_INT32 LatencyBudgetQosPolicyFromXMLElement(DDS_LatencyBudgetQosPolicy* policy, QNXMLElement* element);
QNDDS_API QN_INT32 LivelinessQosPolicyFromXMLElement(DDS_LivelinessQosPolicy* policy, QNXMLElement* element);
QNDDS_API QN_INT32 ReliabilityQosPolicyFromXMLElement(DDS_ReliabilityQosPolicy* policy, QNXMLElement* element);
QNDDS_API QN_INT32 DestinationOrderQosPolicyFromXMLElement(DDS_DestinationOrderQosPolicy* policy,
                                                           QNXMLElement* element);
QNDDS_API QN_INT32 HistoryQosPolicyFromXMLElement(DDS_HistoryQosPolicy* policy, QNXMLElement* element);
QNDDS_API QN_INT32 ResourceLimitsQosPolicyFromXMLElement(DDS_ResourceLimitsQosPolicy* policy, QNXMLElement* element);
QNDDS_API QN_INT32 TransportPriorityQosPolicyFromXMLElement(DDS_TransportPriorityQosPolicy* policy,
                                                            QNXMLElement* element);
QNDDS_API QN_INT32 LifespanQosPolicyFromXMLElement(DDS_LifespanQosPolicy* policy, QNXMLElement* element);
QNDDS_API QN_INT32 UserDataQosPolicyFromXMLElement(DDS_UserDataQosPolicy* policy, QNXMLElement* element);
QNDDS_API QN_INT32 TopicDataQosPolicyFromXMLElement(DDS_TopicDataQosPolicy* policy, QNXMLElement* element);
QNDDS_API QN_INT32 GroupDataQosPolicyFromXMLElement(DDS_GroupDataQosPolicy* policy, QNXMLElement* element);
QNDDS_API QN_INT32 OwnershipQosPolicyFromXMLElement(DDS_OwnershipQosPolicy* policy, QNXMLElement* element);
QNDDS_API QN_INT32 OwnershipStrengthQosPolicyFromXMLElement(DDS_OwnershipStrengthQosPolicy* policy,
                                                            QNXMLElement* element);
QNDDS_API QN_INT32 WriterDataLifecycleQosPolicyFromXMLElement(DDS_WriterDataLifecycleQosPolicy* policy,
                                                              QNXMLElement* element);
QNDDS_API QN_INT32 TimeBasedFilterQosPolicyFromXMLElement(DDS_TimeBasedFilterQosPolicy* policy,
                                                          QNXMLElement* element);
QNDDS_API QN_INT32 ReaderDataLifecycleQosPolicyFromXMLElement(DDS_ReaderDataLifecycleQosPolicy* policy,
                                                              QNXMLElement* element);
QNDDS_API QN_INT32 TypeConsistencyEnforcementQosPolicyFromXMLElement(DDS_TypeConsistencyEnforcementQosPolicy* policy,
                                                                     QNXMLElement* element);
QNDDS_API QN_INT32 TransportConfigQosPolicyFromXMLElement(DDS_TransportConfigQosPolicy* policy,
                                                          QNXMLElement* element);
QNDDS_API QN_INT32 PartitionQosPolicyFromXMLElement(DDS_PartitionQosPolicy* policy, QNXMLElement* element);
QNDDS_API QN_INT32 PropertyQosPolicyFromXMLElement(DDS_PropertyQosPolicy* policy, QNXMLElement* element);
QNDDS_API QN_INT32 QualityEvaluationQosPolicyFromXMLElement(DDS_QualityEvaluationQosPolicy* policy,
                                                            QNXMLElement* element);
QNDDS_API QN_INT32 BatchQosPolicyFromXMLElement(DDS_BatchQosPolicy* policy, QNXMLElement* element);
QNDDS_API QN_INT32 PublishModeQosPolicyFromXMLElement(DDS_PublishModeQosPolicy* policy, QNXMLElement* element);
QNDDS_API QN_INT32 DataWriterProtocolQosPolicyFromXMLElement(DDS_DataWriterProtocolQosPolicy* policy,
                                                             QNXMLElement* element);
QNDDS_API QN_INT32 RtpsReliableWriterProtocolFromXMLElement(DDS_RtpsReliableWriterProtocol* policy,
                                                            QNXMLElement* element);
QNDDS_API QN_INT32 DataWriterResourceLimitsQosPolicyFromXMLElement(DDS_DataWriterResourceLimitsQosPolicy* policy,
                                                                   QNXMLElement* element);
QNDDS_API QN_INT32 DataWriterMessageModeQosPolicyFromXMLElement(DDS_DataWriterMessageModeQosPolicy* policy,
                                                                QNXMLElement* element);
QNDDS_API QN_INT32 EntityFactoryQosPolicyFromXMLElement(DDS_EntityFactoryQosPolicy* policy, QNXMLElement* element);
QNDDS_API QN_INT32 PresentationQosPolicyFromXMLElement(DDS_PresentationQosPolicy* policy, QNXMLElement* element);
QNDDS_API QN_INT32 AsynchronousPublisherQosFromXMLElement(DDS_AsynchronousPublisherQosPolicy* policy,
                                                          QNXMLElement* element);
QNDDS_API QN_INT32 DDSLogQosPolicyFromXMLElement(DDS_LogQosPolicy* policy, QNXMLElement* element);
QNDDS_API QN_INT32 QosProfileQosPolicyFromXMLElement(DDS_QosProfileQosPolicy* policy, QNXMLElement* element);
QNDDS_API QN_INT32 ReceiverThreadConfigQosPolicyFromXMLElement(DDS_ReceiverThreadConfigQosPolicy* policy,
                                                               QNXMLElement* element);
QNDDS_API QN_INT32 ThreadCoreAffinityQosPolicyFromXMLElement(DDS_ThreadCoreAffinityQosPolicy* policy,
                                                             QNXMLElement* element);
QNDDS_API QN_INT32 DiscoveryConfigQosPolicyFromXMLElement(DDS_DiscoveryConfigQosPolicy* policy,
                                                          QNXMLElement* element);
QNDDS_API QN_INT32 DDSMsgStatisticsInfoQosPolicyFromXMLElement(DDS_MsgStatisticsInfoQosPolicy* policy,
                                                               QNXMLElement* element);
QNDDS_API QN_INT32 GatewayQosPolicyFromXMLElement(DDS_GatewayQosPolicy* policy, QNXMLElement* element);

/* Entity QoS elements; each ends with the kind's consistency check. */
QNDDS_API QN_INT32 DataReaderQosFromXMLElement(DDS_DataReaderQos* qos, QNXMLElement* element);
QNDDS_API QN_INT32 DataWriterQosFromXMLElement(DDS_DataWriterQos* qos, QNXMLElement* element);
QNDDS_API QN_INT32 TopicQosFromXMLElement(DDS_TopicQos* qos, QNXMLElement* element);
QNDDS_API QN_INT32 PublisherQosFromXMLElement(DDS_PublisherQos* qos, QNXMLElement* element);
QNDDS_API QN_INT32 SubscriberQosFromXMLElement(DDS_SubscriberQos* qos, QNXMLElement* element);
QNDDS_API QN_INT32 DomainParticipantQosFromXMLElement(DDS_DomainParticipantQos* qos, QNXMLElement* element);
QNDDS_API QN_INT32 DomainParticipantFactoryQosFromXMLElement(DDS_DomainParticipantFactoryQos* qos,
                                                             QNXMLElement* element);

QNDDS_END_C

#endif /* QNDDS_QNQOSLIBRARY_H */
