/*
 * Describes one factory record and the functions that work on it. Control starts at one of the
 * get-instance calls, and the pointer they return is the self argument of the operations on
 * participants, QoS and profiles; code that must not build a factory, such as the monitoring side,
 * uses the peek instead. These operations share the participant table, the QoS values and the
 * profile repository, guarded by three mutexes: an outer lock and an inner leaf for the table, and
 * a separate leaf for the repository. The distributed log's entities hang off this factory, so
 * they have to be torn down while it still exists.
 */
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

/* Only a pointer to the repository is kept here, so users of this header do not depend on its
   layout. */
struct QosLibraryRepo;

/* Lock order is m_factoryLock first, then m_tableLock. A change of the participant table holds
   both, so holding either one keeps the table still for a reader. A leaf is the last lock a thread
   takes: calling code that locks something else while holding one would break the rule that lets
   listeners use lookups and profiles. */
struct DomainParticipantFactoryImpl {
    /* The thread that holds it may take it again, so one factory operation can call another
       without blocking itself. A listener that already holds other core locks should not wait
       here, which is what the separate leaf is for. */
    QNThreadMutex m_factoryLock; /* recursive; the participant table and the prefix set */
    /* changes of the participant table also hold this leaf, so a lookup
       needs nothing else and a listener may look a participant up */
    QNThreadMutex m_tableLock;
    /* The monitoring side reads its dds_log part: the domain id when the log participant is
       created, and the backup kind on each timer tick. The tick reads it under the interactive
       lock and not under m_factoryLock, so only the interactive lock keeps a tick out while that
       part changes. */
    DDS_DomainParticipantFactoryQos m_qos;
    /* In DDS this is what a participant gets when it is created with
       DDS_DOMAINPARTICIPANT_QOS_DEFAULT; the distributed log's participant is created that way
       too. */
    DDS_DomainParticipantQos m_defaultQos;
    /* Reached under the two table locks above. A pointer found here is only as good as the
       participant's lifetime, because the locks cover the table and not the later use of the
       participant. */
    DPMap* m_participantMap;
    QosLibraryRepo* m_qosLibrary;
    /* the repository and its XML texts: a leaf, so a listener holding core
       locks may read a profile */
    QNThreadMutex m_qosRepoLock;
    /* Each of the two ToXML operations has its own buffer, so asking for a profile's text does not
       end the life of a library text handed out earlier. */
    char* m_qosProfileXml;
    char* m_qosLibraryXml;
    QNTimer* m_timer;
    /* The tick casts the param of its event back to the factory and reads this record through it,
       so the event must carry this pointer for as long as the timer can fire. */
    QNTimerUserEvent* m_interactiveEvent;
    /* Fallback command file, tried by the tick when the built-in path yields no usable
       modification time. It counts only together with m_debugerResponsePath: if either is null,
       neither is used. The tick reads both under the interactive lock, so they must not be freed
       or replaced while a tick may be running. */
    char* m_debugerFilePath;
    char* m_debugerResponsePath;
    QNDDSSystemConfig* m_sysconfig; /* the process-wide record, shared by the whole core */
    /* Guarded by m_factoryLock alone; the table leaf does not cover it. */
    DPGUIDSet* m_dpGuids;
    bool initializeFinished;
};

/* Copied from the factory QoS on every successful setting. */
extern QN_UINT32 g_min_dma_copy_size;

QNDDS_BEGIN_C
QNDDS_API DomainParticipantFactoryImpl* DomainParticipantFactoryGetInstance(void);
QNDDS_API DomainParticipantFactoryImpl* DomainParticipantFactoryGetInstanceWQos(
    const DDS_DomainParticipantFactoryQos* qos);
/* A participant still in use would lose its factory here, so check
   DomainParticipantFactoryParticipantCount first when other code in the process may have created
   some. */
QNDDS_API DDS_ReturnCode_t DomainParticipantFactoryFinalizeInstance(void);
/* The factory if one exists, without building it. */
DomainParticipantFactoryImpl* DomainParticipantFactoryPeekInstance(void);
int DomainParticipantFactoryInitial(const DDS_DomainParticipantFactoryQos* qos);
int DomainParticipantFactoryDestroy(void);

/* Returns null on failure. The mask selects the status changes that reach the listener, so a null
   listener goes with a mask of 0, as the distributed log does it. */
QNDDS_API DomainParticipantImpl* DomainParticipantFactoryCreateParticipant(DomainParticipantFactoryImpl* self,
                                                                           QN_UINT32 domainId,
                                                                           const DDS_DomainParticipantQos* qos,
                                                                           DomainParticipantListenerImpl* listener,
                                                                           QN_UINT32 mask);
/* The participant comes back before it is enabled. DDS lets an entity in that state take settings,
   but it has no part in discovery or data exchange yet, so enabling is a separate later step. */
QNDDS_API DomainParticipantImpl* DomainParticipantFactoryCreateParticipantNotEnabled(
    DomainParticipantFactoryImpl* self, QN_UINT32 domainId, const DDS_DomainParticipantQos* qos,
    DomainParticipantListenerImpl* listener, QN_UINT32 mask);
QNDDS_API DDS_ReturnCode_t DomainParticipantFactoryAutoEnable(DomainParticipantFactoryImpl* self,
                                                              DomainParticipantImpl* participant);
/* DDS refuses to delete a participant that still contains entities, so call
   DomainParticipantDeleteContainedEntities on it first, as the distributed log does. */
QNDDS_API DDS_ReturnCode_t DomainParticipantFactoryDeleteParticipant(DomainParticipantFactoryImpl* self,
                                                                     DomainParticipantImpl* participant);
QNDDS_API DDS_ReturnCode_t DomainParticipantFactoryDeleteContainedEntities(DomainParticipantFactoryImpl* self);
/* Needs only the table leaf, which is why a listener may call it with other core locks held. In
   DDS, null means that the domain has no participant in this process. */
QNDDS_API DomainParticipantImpl* DomainParticipantFactoryLookupParticipant(DomainParticipantFactoryImpl* self,
                                                                           QN_UINT32 domainId);
/* The participants of every domain except the distributed log's own; 0 for no factory.
 * Lets a caller finalise the factory only when nothing of anyone else's remains. */
QNDDS_API QN_UINT32 DomainParticipantFactoryParticipantCount(DomainParticipantFactoryImpl* self);
/* Applying the factory QoS also leads to a direct QNDDSInteractiveEvent call, which forgets the
   stored file time, so a command file that already exists is read again. */
QNDDS_API DDS_ReturnCode_t DomainParticipantFactorySetQos(DomainParticipantFactoryImpl* self,
                                                          const DDS_DomainParticipantFactoryQos* qos);
QNDDS_API DDS_ReturnCode_t DomainParticipantFactoryGetQos(DomainParticipantFactoryImpl* self,
                                                          DDS_DomainParticipantFactoryQos* qos);
/* In DDS this affects participants created afterwards with the default QoS; those that already
   exist keep theirs. */
QNDDS_API DDS_ReturnCode_t DomainParticipantFactorySetDefaultParticipantQos(DomainParticipantFactoryImpl* self,
                                                                            const DDS_DomainParticipantQos* qos);
QNDDS_API DDS_ReturnCode_t DomainParticipantFactoryGetDefaultParticipantQos(DomainParticipantFactoryImpl* self,
                                                                            DDS_DomainParticipantQos* qos);

/* QoS profiles: files, libraries and profiles of the factory's repository. */
QNDDS_API DomainParticipantFactoryImpl* DomainParticipantFactoryGetInstanceWProfile(const char* file,
                                                                                    const char* library,
                                                                                    const char* profile,
                                                                                    const char* qosName);
DDS_ReturnCode_t DomainParticipantFactoryReloadQosProfiles(DomainParticipantFactoryImpl* self);
void DomainParticipantFactoryUnloadQosProfiles(DomainParticipantFactoryImpl* self);
QNDDS_API DDS_ReturnCode_t DomainParticipantFactoryAddQosLibrary(DomainParticipantFactoryImpl* self, const char* xml);
QNDDS_API DDS_ReturnCode_t DomainParticipantFactoryAddQosProfile(DomainParticipantFactoryImpl* self,
                                                                 const char* library, const char* xml);
QNDDS_API DDS_ReturnCode_t DomainParticipantFactoryRemoveQosLibrary(DomainParticipantFactoryImpl* self,
                                                                    const char* library);
QNDDS_API DDS_ReturnCode_t DomainParticipantFactoryRemoveQosProfile(DomainParticipantFactoryImpl* self,
                                                                    const char* library, const char* profile);
QNDDS_API DDS_ReturnCode_t DomainParticipantFactoryLookupQosLibraries(DomainParticipantFactoryImpl* self,
                                                                      const char* pattern, DDS_StringSeq* names);
QNDDS_API DDS_ReturnCode_t DomainParticipantFactoryLookupQosProfiles(DomainParticipantFactoryImpl* self,
                                                                     const char* library, const char* pattern,
                                                                     DDS_StringSeq* names);
/* This and the other FromProfile getters address a QoS by library, profile and QoS name. They
   depend on the repository leaf and not on the participant table, so a listener may use them. */
QNDDS_API DDS_ReturnCode_t DomainParticipantFactoryGetParticipantFactoryQosFromProfile(
    DomainParticipantFactoryImpl* self, DDS_DomainParticipantFactoryQos* qos, const char* library,
    const char* profile, const char* qosName);
QNDDS_API DDS_ReturnCode_t DomainParticipantFactoryGetParticipantQosFromProfile(DomainParticipantFactoryImpl* self,
                                                                               DDS_DomainParticipantQos* qos,
                                                                               const char* library,
                                                                               const char* profile,
                                                                               const char* qosName);
QNDDS_API DDS_ReturnCode_t DomainParticipantFactoryGetPublisherQosFromProfile(DomainParticipantFactoryImpl* self,
                                                                             DDS_PublisherQos* qos,
                                                                             const char* library, const char* profile,
                                                                             const char* qosName);
QNDDS_API DDS_ReturnCode_t DomainParticipantFactoryGetSubscriberQosFromProfile(DomainParticipantFactoryImpl* self,
                                                                              DDS_SubscriberQos* qos,
                                                                              const char* library,
                                                                              const char* profile,
                                                                              const char* qosName);
QNDDS_API DDS_ReturnCode_t DomainParticipantFactoryGetTopicQosFromProfile(DomainParticipantFactoryImpl* self,
                                                                         DDS_TopicQos* qos, const char* library,
                                                                         const char* profile, const char* qosName);
QNDDS_API DDS_ReturnCode_t DomainParticipantFactoryGetDataWriterQosFromProfile(DomainParticipantFactoryImpl* self,
                                                                              DDS_DataWriterQos* qos,
                                                                              const char* library,
                                                                              const char* profile,
                                                                              const char* qosName);
QNDDS_API DDS_ReturnCode_t DomainParticipantFactoryGetDataReaderQosFromProfile(DomainParticipantFactoryImpl* self,
                                                                              DDS_DataReaderQos* qos,
                                                                              const char* library,
                                                                              const char* profile,
                                                                              const char* qosName);
/* The text stays the factory's and is valid until the next call of the same operation. */
QNDDS_API DDS_ReturnCode_t DomainParticipantFactoryQosLibraryToXML(DomainParticipantFactoryImpl* self,
                                                                   const char* library, const char** text);
/* Do not free the text, and copy it if it must outlive the next call. A call from another thread
   ends its life just as well, because the buffer belongs to the one shared factory. */
QNDDS_API DDS_ReturnCode_t DomainParticipantFactoryQosProfileToXML(DomainParticipantFactoryImpl* self,
                                                                   const char* library, const char* profile,
                                                                   const char** text);
QNDDS_API DDS_ReturnCode_t DomainParticipantFactorySetQosWithProfile(DomainParticipantFactoryImpl* self,
                                                                     const char* library, const char* profile,
                                                                     const char* qosName);
QNDDS_API DDS_ReturnCode_t DomainParticipantFactorySetDefaultParticipantQosWithProfile(
    DomainParticipantFactoryImpl* self, const char* library, const char* profile, const char* qosName);
QNDDS_API DomainParticipantImpl* DomainParticipantFactoryCreateParticipantWithQosProfile(
    DomainParticipantFactoryImpl* self, QN_UINT32 domainId, const char* library, const char* profile,
    const char* qosName, DomainParticipantListenerImpl* listener, QN_UINT32 mask);
QNDDS_END_C

#ifdef __cplusplus
/* A new repository with the libraries of one file (looked up in QNDDS_HOME
 * too; the path found there goes to foundPath, 512 bytes), or null. */
QosLibraryRepo* DomainParticipantFactoryGetQosLibraryFromXML(const char* path, char* foundPath);
/* Loads XML text (root "qndds_qos" or "qos_library") into a repository: 0, 1 or 3. */
DDS_ReturnCode_t DomainParticipantFactoryGetQosLibrary(QosLibraryRepo* repo, const char* xml);
#endif

#include "DomainParticipantFactoryMonitoring.h"

#endif /* QNDDS_DOMAINPARTICIPANTFACTORYIMPL_H */
