#ifndef QNDDS_DOMAINPARTICIPANTFACTORYIMPL_H
#define QNDDS_DOMAINPARTICIPANTFACTORYIMPL_H
/* The process-wide participant factory: the core's start and stop, the
 * factory QoS and default participant QoS, the participants by domain id,
 * the GUID prefixes taken from properties, the QoS library repository and the
 * timer that polls for debug commands. */
#include "DomainParticipantFactoryQos.h"
#include "DomainParticipantFactorySeam.h"
#include "DomainParticipantImpl.h"
#include "QNContainerInstances.h"
#include "QNDDSSystemConfigSeam.h"
#include "QNThreadMutex.h"
#include "QNTimer.h"

struct QosLibraryRepo;

struct DomainParticipantFactoryImpl {
    QNThreadMutex m_factoryLock; /* recursive; the participant table and the prefix set */
    DDS_DomainParticipantFactoryQos m_qos;
    DDS_DomainParticipantQos m_defaultQos;
    DPMap* m_participantMap;
    QosLibraryRepo* m_qosLibrary;
    char* m_qosProfileXml;
    char* m_qosLibraryXml;
    QNTimer* m_timer;
    QNTimerUserEvent* m_interactiveEvent;
    char* m_debugerFilePath;
    char* m_debugerResponsePath;
    QNDDSSystemConfig* m_sysconfig; /* the process-wide record, shared by the whole core */
    DPGUIDSet* m_dpGuids;
    bool initializeFinished;
};

/* Copied from the factory QoS on every successful setting. */
extern QN_UINT32 g_min_dma_copy_size;

QNDDS_BEGIN_C
QNDDS_API DomainParticipantFactoryImpl* DomainParticipantFactoryGetInstance(void);
QNDDS_API DomainParticipantFactoryImpl* DomainParticipantFactoryGetInstanceWQos(
    const DDS_DomainParticipantFactoryQos* qos);
QNDDS_API DDS_ReturnCode_t DomainParticipantFactoryFinalizeInstance(void);
/* The factory if one exists, without building it. */
DomainParticipantFactoryImpl* DomainParticipantFactoryPeekInstance(void);
int DomainParticipantFactoryInitial(const DDS_DomainParticipantFactoryQos* qos);
int DomainParticipantFactoryDestroy(void);

QNDDS_API DomainParticipantImpl* DomainParticipantFactoryCreateParticipant(DomainParticipantFactoryImpl* self,
                                                                           QN_UINT32 domainId,
                                                                           const DDS_DomainParticipantQos* qos,
                                                                           DomainParticipantListenerImpl* listener,
                                                                           QN_UINT32 mask);
QNDDS_API DomainParticipantImpl* DomainParticipantFactoryCreateParticipantNotEnabled(
    DomainParticipantFactoryImpl* self, QN_UINT32 domainId, const DDS_DomainParticipantQos* qos,
    DomainParticipantListenerImpl* listener, QN_UINT32 mask);
QNDDS_API DDS_ReturnCode_t DomainParticipantFactoryAutoEnable(DomainParticipantFactoryImpl* self,
                                                              DomainParticipantImpl* participant);
QNDDS_API DDS_ReturnCode_t DomainParticipantFactoryDeleteParticipant(DomainParticipantFactoryImpl* self,
                                                                     DomainParticipantImpl* participant);
QNDDS_API DDS_ReturnCode_t DomainParticipantFactoryDeleteContainedEntities(DomainParticipantFactoryImpl* self);
QNDDS_API DomainParticipantImpl* DomainParticipantFactoryLookupParticipant(DomainParticipantFactoryImpl* self,
                                                                           QN_UINT32 domainId);
QNDDS_API DDS_ReturnCode_t DomainParticipantFactorySetQos(DomainParticipantFactoryImpl* self,
                                                          const DDS_DomainParticipantFactoryQos* qos);
QNDDS_API DDS_ReturnCode_t DomainParticipantFactoryGetQos(DomainParticipantFactoryImpl* self,
                                                          DDS_DomainParticipantFactoryQos* qos);
QNDDS_API DDS_ReturnCode_t DomainParticipantFactorySetDefaultParticipantQos(DomainParticipantFactoryImpl* self,
                                                                            const DDS_DomainParticipantQos* qos);
QNDDS_API DDS_ReturnCode_t DomainParticipantFactoryGetDefaultParticipantQos(DomainParticipantFactoryImpl* self,
                                                                            DDS_DomainParticipantQos* qos);
QNDDS_END_C

#endif /* QNDDS_DOMAINPARTICIPANTFACTORYIMPL_H */
