#ifndef QNDDS_TOPICIMPL_H
#define QNDDS_TOPICIMPL_H
/* Topics: a name bound to a registered type and a topic QoS inside one
 * participant; created against the type registry, deleted under a reference
 * and an attachment count, released 21 ms later on the participant timer. */
#include "DomainParticipantImpl.h"
#include "EntityImpl.h"
#include "ListenerImpl.h"
#include "QNDDSTypePlugin.h"
#include "QNSedp.h"
#include "TopicQos.h"

typedef enum TOPICDESCRIPTION_KIND {
    TOPIC_KIND = 0,
    CONTENT_FILTER_TOPIC_KIND = 1,
    MULTI_TOPIC_KIND = 2,
    UNKNOWN_TOPIC_KIND = 3
} TOPICDESCRIPTION_KIND;

typedef QN_INT32 (*TopicDescriptionCleanUpFunc)(void* userObject);

struct TopicDescriptionImpl {
    TOPICDESCRIPTION_KIND m_kind;
    char* m_typeName;
    char* m_typeRefName;
    char* m_typeSymbol;
    char* m_topicName;
    DomainParticipantImpl* m_owner;
    void* m_userObject;
    TopicDescriptionCleanUpFunc m_tdCleanUpFunc;
};

struct TopicImpl {
    TopicDescriptionImpl m_description;
    EntityImpl m_base;
    DomainParticipantImpl* m_factory;
    GUID_t m_guid;
    TopicListenerImpl* m_listener;
    DDS_StatusKindMask m_statusMask;
    DDS_InconsistentTopicStatus m_topicStatus;
    DDS_TopicQos m_qos;
    QN_UINT32 m_attachedObjCount;
    QN_UINT32 m_refCount;
    QNDDSTypePlugin* m_typeInfo;
    bool m_needInfoUser;
    ListenerNotices m_notices; // its inconsistent-topic calls made after the locks
};

QNDDS_BEGIN_C
QNDDS_API TopicImpl* DomainParticipantCreateTopic(DomainParticipantImpl* self, const char* topicName,
                                                  const char* typeName, const DDS_TopicQos* qos,
                                                  TopicListenerImpl* listener, DDS_StatusKindMask mask);
TopicImpl* DomainParticipantImplCreateTopic(DomainParticipantImpl* self, const char* topicName, const char* typeName,
                                            const DDS_TopicQos* qos, TopicListenerImpl* listener,
                                            DDS_StatusKindMask mask);
QNDDS_API DDS_ReturnCode_t DomainParticipantDeleteTopic(DomainParticipantImpl* self, TopicImpl* topic);
QNDDS_API TopicImpl* DomainParticipantFindTopic(DomainParticipantImpl* self, const char* topicName,
                                                const DDS_Duration_t* timeout);
QNDDS_API TopicDescriptionImpl* DomainParticipantLookupTopicDescription(DomainParticipantImpl* self,
                                                                        const char* name);

TopicImpl* TopicImplNew(DomainParticipantImpl* participant, const GUID_t* guid, const char* topicName,
                        const char* typeName, const DDS_TopicQos* qos, TopicListenerImpl* listener,
                        DDS_StatusKindMask mask, QNDDSTypePlugin* typePlugin);
int TopicImplDestroy(TopicImpl* topic);
int TopicInfoDeleteTopic(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event);

QNDDS_API const char* TopicDescriptionGetName(const TopicDescriptionImpl* self);
QNDDS_API const char* TopicDescriptionGetTypeName(const TopicDescriptionImpl* self);
QNDDS_API DomainParticipantImpl* TopicDescriptionGetParticipant(const TopicDescriptionImpl* self);
QNDDS_API DDS_ReturnCode_t TopicGetInconsistentTopicStatus(TopicImpl* self, DDS_InconsistentTopicStatus* status);
QNDDS_API DDS_ReturnCode_t TopicSetQos(TopicImpl* self, const DDS_TopicQos* qos);
QNDDS_API DDS_ReturnCode_t TopicGetQos(TopicImpl* self, DDS_TopicQos* qos);
QNDDS_API DDS_ReturnCode_t TopicSetQosWithProfile(TopicImpl* self, const char* library, const char* profile,
                                                  const char* qosName);
QNDDS_API DDS_ReturnCode_t TopicSetListener(TopicImpl* self, TopicListenerImpl* listener, DDS_StatusKindMask mask);
QNDDS_API TopicListenerImpl* TopicGetListener(TopicImpl* self);
QNDDS_API DDS_ReturnCode_t TopicEnable(TopicImpl* self);
QNDDS_API EntityImpl* TopicAsEntity(TopicImpl* self);
QN_UINT32 TopicImplChangeRef(TopicImpl* self, QN_INT32 change);
QN_UINT32 TopicImplGetRef(TopicImpl* self);
QN_UINT32 TopicImplAttachObj(TopicImpl* self);
QN_UINT32 TopicImplDetachObj(TopicImpl* self);
QN_UINT32 TopicImplGetAttachedObjCount(TopicImpl* self);
int TopicImplInfoUser(TopicImpl* self);
/* Inside a receive walk, a listener call or a ListenerCallScope: true when
 * the topic's inconsistent-topic call is recorded for when no core lock is
 * held (DataReaderImplNotify.cpp), to be made with the status as
 * get_inconsistent_topic_status takes it. */
bool TopicImplDeferInconsistent(TopicImpl* self);
/* Before the topic is freed: as DataReaderImplCloseNotices for a topic;
 * DataReaderImplOpenNotices(dp, topic) after. */
DDS_ReturnCode_t TopicImplCloseNotices(TopicImpl* self);

/* Status chain: a topic status to the participant's listener; 0 taken, -1 not. */
int DomainParticipantImplInfoTopicPlainStatus(DomainParticipantImpl* self, TopicImpl* topic, DDS_StatusKind kind);
QNDDS_END_C

#endif /* QNDDS_TOPICIMPL_H */
