#ifndef QNDDS_QNSEDPREMOTE_H
#define QNDDS_QNSEDPREMOTE_H
/* Endpoint discovery's remote side: remote writers and readers, a remote
 * participant's builtin endpoints, the data path's address queries and
 * writer liveliness. Every operation runs under the participant's
 * m_dpRscLock held by its caller, except where noted. */
#include "DiscoveredReaderData.h"
#include "DiscoveredWriterData.h"
#include "PropertyList.h"
#include "QNSedp.h"
#include "SPDPParticipantData.h"
#include "SubscriberQos.h"
#include "DataReaderQos.h"
#include "TopicQos.h"

QNDDS_BEGIN_C
DiscoveredReaderData* QNSedpLookupDiscoveredReaderData(QNSedp* self, const GUID_t* guid);
/* Both lists name one common "dds.sys_info.host_ip" value. */
bool QNPropertyListIsSameNode(const DDS_PropertyList* local, const DDS_PropertyList* remote);

/* A remote participant's builtin endpoints become remote writers and readers. */
QN_INT32 QNSedpAssociationSpdpEntities(QNSedp* self, const ParticipantProxy* proxy);
QN_INT32 QNSedpAssociationSedpEntities(QNSedp* self, const ParticipantProxy* proxy);
/* Its participant-message and topic endpoints, left out by the two above
 * until it announces an endpoint of its own (or is the local participant):
 * matched now when that is so and they are not yet; 0, or a row's code. */
QN_INT32 QNSedpAssociationLaterEntities(QNSedp* self, const GuidPrefix_t* prefix);
/* Removes every remote endpoint and topic of the prefix; 0, -2 or -4. */
QN_INT32 QNSedpDisAssociationParticipant(QNSedp* self, const GuidPrefix_t* prefix);
QN_INT32 DiscoveredWriterDataInitial(DiscoveredWriterData* data, const GUID_t* guid, const DDS_PublisherQos* pubQos,
                                     const DDS_DataWriterQos* qos, const DDS_TopicQos* topicQos,
                                     const char* topicName, const char* typeName);
QN_INT32 DiscoveredReaderDataInitial(DiscoveredReaderData* data, const GUID_t* guid, const DDS_SubscriberQos* subQos,
                                     const DDS_DataReaderQos* qos, const DDS_TopicQos* topicQos,
                                     const char* topicName, const char* typeName);

/* The locators a local writer announces: its own, else its participant's. */
QN_INT32 QNSedpGetLocalWriterLocators(QNSedp* self, DataWriterImpl* writer, LocatorList_t* unicast,
                                      LocatorList_t* multicast);
/* 1 the endpoint's unicast list holds the kind, 0 not, -1 unknown endpoint. */
QN_INT32 QNSedpContainsLocatorKind(QNSedp* self, const GUID_t* guid, LocatorKind kind);

/* Writer liveliness. */
QN_INT32 QNSedpSendManualByParticipantLiveliness(QNSedp* self);
QN_INT32 QNSedpAssertWriterLiveliness(QNSedp* self, const GUID_t* writer);
QN_INT32 QNSedpWriterBecomeAlive(QNSedp* self, const GUID_t* writer, DiscoveredWriterInfo* info);
/* The liveliness clock: monotonic whatever clock the system configuration picks. */
void QNSedpLivelinessNow(DDS_Time_t* now);
QNDDS_END_C

#endif /* QNDDS_QNSEDPREMOTE_H */
