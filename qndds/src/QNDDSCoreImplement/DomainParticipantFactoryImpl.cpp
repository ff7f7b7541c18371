// The participant factory: the core's start and stop, its QoS, the debug
// poll, and the participants by domain id.
#include "DomainParticipantFactoryImpl.h"
#include "QNLockRank.h"

#include <stdio.h>
#include <string.h>

#include <atomic>
#include <new>

#include "ProcessUtility_p.h"
#include "QNCustomerXmlParser.h"
#include "QNDDSEntitySeams.h"
#include "QNLog.h"
#include "QNMemPool.h"
#include "QNNetwork.h"
#include "QNQosLibrary.h"
#include "QoSHelper.h"

// A macro rather than a function, so that __FUNCTION__ and __LINE__ name the calling place. The
// do-while(0) makes it one statement.
#define DPF_LOG(type, ...)                                                                        \
    do {                                                                                          \
        QNLogAquireLock();                                                                        \
        QNLogToConsole((type), NULL, NULL, 0, "DomainParticipantFactoryImpl.cpp", __FUNCTION__, \
                       __LINE__, __VA_ARGS__);                                                    \
        QNLogReleaseLock();                                                                       \
    } while (0)

// Keeps this start value until DomainParticipantFactorySetQos reaches its end and stores
// min_dma_copy_size from the QoS.
QN_UINT32 g_min_dma_copy_size = 0x7fffffff;

static const unsigned kMaxDeleteBuffer = 256;

// The record being built or built, seen by the thread that holds the getter
// lock (the build reaches the getter again through the distributed-log
// participant); other threads read only the finished one, atomically.
static DomainParticipantFactoryImpl* s_dpfactoryImplInstance = NULL;
// Set once the record is built and its QoS profiles are loaded, so a reader that finds it non-null
// needs no getter lock. Cleared before the record is freed.
static std::atomic<DomainParticipantFactoryImpl*> s_readyInstance(NULL);
static pthread_mutex_t s_instanceLock;
static pthread_once_t s_instanceLockOnce = PTHREAD_ONCE_INIT;

static void initInstanceLock()
{
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    // The build calls the getter again on the thread that already holds this lock; with a plain
    // mutex that thread would wait for itself.
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&s_instanceLock, &attr);
    pthread_mutexattr_destroy(&attr);
}

static void lockInstance()
{
    // The recursive type has to be set at run time, so the mutex is made on first use;
    // pthread_once lets racing first callers share one initialisation.
    pthread_once(&s_instanceLockOnce, initInstanceLock);
    pthread_mutex_lock(&s_instanceLock);
}

static void unlockInstance()
{
    pthread_mutex_unlock(&s_instanceLock);
}

// Looks the factory up without building one: null when there is none. While another thread builds,
// the call waits for the getter lock and sees the outcome; the building thread itself gets the
// unfinished record.
DomainParticipantFactoryImpl* DomainParticipantFactoryPeekInstance(void)
{
    DomainParticipantFactoryImpl* f = s_readyInstance.load(std::memory_order_acquire);
    if (f != NULL) {
        return f;
    }
    lockInstance();
    f = s_dpfactoryImplInstance;
    unlockInstance();
    return f;
}

// A CharSeq text as a NUL-terminated copy from the process-wide pool; null when empty.
static char* charSeqDup(const DDS_CharSeq* seq)
{
    DDS_ULong len = DDS_CharSeq_get_length(seq);
    if (len == 0) {
        return NULL;
    }
    // The extra byte is for the terminator, which the sequence need not carry. A failed allocation
    // also returns null, so callers cannot tell it from empty text.
    char* s = (char*)QNMalloc(NULL, len + 1);
    if (s == NULL) {
        return NULL;
    }
    for (DDS_ULong i = 0; i < len; i++) {
        s[i] = *DDS_CharSeq_get_reference(seq, i);
    }
    s[len] = '\0';
    size_t n = strlen(s);
    // A sequence whose first character is NUL has a length above 0 but still counts as empty text,
    // so its copy is given back.
    if (n == 0) {
        QNDealloc(NULL, s);
        return NULL;
    }
    return s;
}

static char* joinPath(const char* dir, const char* name)
{
    // Two extra bytes for the slash and the terminator: "/tmp" and "a" need 4 + 1 + 2 = 7. The
    // caller frees the result.
    size_t n = strlen(dir) + strlen(name) + 2;
    char* s = (char*)QNMalloc(NULL, (unsigned)n);
    if (s != NULL) {
        snprintf(s, n, "%s/%s", dir, name);
    }
    return s;
}

// Starts the distributed log once; 0, or 1 when its entities cannot be made.
static int startDistLog(DomainParticipantFactoryImpl* self)
{
    // Marked before the entities are made, because making them comes back into the factory on this
    // thread; DomainParticipantFactorySetQos tests this mark before it starts the log.
    self->m_qos.dds_log.enable_distributed_log_finished = true;
    int r = QNDDSInitDistLogEntities();
    if (r != 0) {
        DPF_LOG(QNLOG_ERROR, "InitialDistLogEntities failed retCode(%d).", r);
        return 1;
    }
    QN_UINT32 hostId = 0;
    QN_UINT32 processId = 0;
    if (g_distLogDP != NULL) {
        const QN_UINT8* p = (const QN_UINT8*)&g_distLogDP->m_prefix;
        // Read byte by byte, most significant first, so the ids do not depend on the host's byte
        // order: 1, 2, 3, 4 gives 0x01020304. The casts come before the shifts because a byte of
        // 0x80 or more shifted by 24 would not fit an int.
        hostId = ((QN_UINT32)p[0] << 24) | ((QN_UINT32)p[1] << 16) | ((QN_UINT32)p[2] << 8) | p[3];
        processId = ((QN_UINT32)p[4] << 24) | ((QN_UINT32)p[5] << 16) | ((QN_UINT32)p[6] << 8) | p[7];
    }
    QNLogEnableDistLog((unsigned)self->m_qos.dds_log.distributed_log_level_mask, hostId, processId);
    return 0;
}

// Replaces the stored QoS by the default, then by qos; OK or the refusal.
static DDS_ReturnCode_t replaceQos(DomainParticipantFactoryImpl* self, const DDS_DomainParticipantFactoryQos* qos)
{
    // The old values go first, so a refused qos leaves the defaults stored, not the former
    // settings. On the very first call this runs on the zero-filled record.
    DDS_DomainParticipantFactoryQosDestroy(&self->m_qos);
    DDS_DefaultDomainParticipantFactoryQosInitial(&self->m_qos);
    if (qos != &DDS_DOMAINPARTICIPANT_FACTORY_QOS_DEFAULT) {
        if (!DomainParticipantFactoryQosValid(qos)) {
            DPF_LOG(QNLOG_ERROR, "DomainParticipantFactoryQos is invalid.");
            return DDS_RETCODE_BAD_PARAMETER;
        }
        if (!DomainParticipantFactoryQosConsistent(qos)) {
            DPF_LOG(QNLOG_ERROR, "DomainParticipantFactoryQos is inconsistent.");
            return DDS_RETCODE_INCONSISTENT;
        }
        if (!DomainParticipantFactoryQosAssign(&self->m_qos, qos)) {
            DPF_LOG(QNLOG_ERROR, "DomainParticipantFactoryQosAssign failed.");
            return DDS_RETCODE_ERROR;
        }
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DomainParticipantFactorySetQos(DomainParticipantFactoryImpl* self,
                                                const DDS_DomainParticipantFactoryQos* qos)
{
    if (self == NULL || qos == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // The factory's timer thread reads the QoS on its tick.
    QNDDSInteractiveLockAcquire();
    DDS_ReturnCode_t replaced = replaceQos(self, qos);
    QNDDSInteractiveLockRelease();
    if (replaced != DDS_RETCODE_OK) {
        return replaced;
    }

    const DDS_LogQosPolicy& log = self->m_qos.dds_log;
    // Both copies are owned here. fileName is needed for the log start alone, but fileDir lives on
    // until the poll paths are joined from it.
    char* fileDir = charSeqDup(&log.file_dir);
    char* fileName = charSeqDup(&log.file_name);
    QNLogParam param;
    QNLogParamInitial(&param);
    param.consoleMask = log.console_mask;
    param.fileMask = log.file_mask;
    param.distMask = (QN_UINT32)log.distributed_log_level_mask;
    param.logFileDir = fileDir;
    param.logFileName = fileName;
    param.backupParam.mode = (QNLogBackupMode)log.file_backup_kind;
    param.backupParam.param = log.file_backup_param;
    if (QNLogInitial(&param) < 0) {
        DPF_LOG(QNLOG_ERROR, "QNLogInitial failed.");
    }
    QNDealloc(NULL, fileName);

    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    if (log.enable_distributed_log) {
        // During the build initializeFinished is false, and the start is left to
        // DomainParticipantFactoryInitial, which runs it once the locks, the table and the network
        // exist. An error here is kept in result while the poll and the configuration are still
        // set up.
        if (self->initializeFinished && !log.enable_distributed_log_finished && startDistLog(self) != 0) {
            result = DDS_RETCODE_ERROR;
        }
    } else {
        QNLogDisableDistLog();
    }

    if (self->m_timer != NULL) {
        // The poll reads the paths: its old event goes, synchronously, before they are freed.
        if (self->m_interactiveEvent != NULL) {
            self->m_timer->removeEvent(self->m_interactiveEvent, true);
            self->m_interactiveEvent = NULL;
        }
        QNDealloc(NULL, self->m_debugerFilePath);
        QNDealloc(NULL, self->m_debugerResponsePath);
        self->m_debugerFilePath = NULL;
        self->m_debugerResponsePath = NULL;
        if (fileDir != NULL) {
            self->m_debugerFilePath = joinPath(fileDir, "qndds_debug_file.qndebug");
            self->m_debugerResponsePath = joinPath(fileDir, "qndds_debug_response_file.qndebug");
        }
        QNDDSInteractiveEvent(NORMAL, NULL);
        self->m_interactiveEvent = self->m_timer->createEvent(100, 0xFFFFFFFFu, QNDDSInteractiveEvent, 0, self);
    }
    QNDealloc(NULL, fileDir);
    // The timer is made once, in DomainParticipantFactoryInitial. After this deletion m_timer
    // stays null, so a later QoS set that is accepted stores its values but ends here with an
    // error as well.
    if (self->m_timer == NULL || self->m_interactiveEvent == NULL) {
        DPF_LOG(QNLOG_ERROR, "factory(%p) new interactive timer(%p) or event(%p) failed.", (void*)self,
                (void*)self->m_timer, (void*)self->m_interactiveEvent);
        delete self->m_timer;
        self->m_timer = NULL;
        self->m_interactiveEvent = NULL;
        return DDS_RETCODE_ERROR;
    }
    self->m_timer->startTimer(0xFFFFFFFFu);
    // The global configuration and the copy size are updated last, so they keep their former
    // values when the poll cannot be set up.
    QNDDSSystemConfigSetGlobalConfig(self->m_sysconfig, self->m_qos.property);
    g_min_dma_copy_size = self->m_qos.min_dma_copy_size;
    return result;
}

DDS_ReturnCode_t DomainParticipantFactoryGetQos(DomainParticipantFactoryImpl* self,
                                                DDS_DomainParticipantFactoryQos* qos)
{
    if (self == NULL || qos == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (!DomainParticipantFactoryQosAssign(qos, &self->m_qos)) {
        DPF_LOG(QNLOG_ERROR, "DomainParticipantFactoryQosAssign failed.");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

// Releases what initialisation made, in reverse order (steps 3 to 10).
static void releasePartial(DomainParticipantFactoryImpl* self, int lastStep)
{
    // lastStep is the step that failed, and its own part is covered too, as deleting a null
    // pointer does nothing. For 8 the library is skipped, the null m_dpGuids is deleted, then the
    // map, the locks and the default participant QoS go.
    if (lastStep >= 9 && self->m_qosLibrary != NULL) {
        QosLibraryRepoDelete(self->m_qosLibrary);
    }
    if (lastStep >= 8) {
        delete self->m_dpGuids;
    }
    if (lastStep >= 7) {
        delete self->m_participantMap;
    }
    if (lastStep >= 6) {
        QNThreadMutexDestroy(&self->m_tableLock);
        QNThreadMutexDestroy(&self->m_qosRepoLock);
        QNThreadMutexDestroy(&self->m_factoryLock);
    }
    if (lastStep >= 5) {
        DDS_DomainParticipantQosDestroy(&self->m_defaultQos);
    }
    // Not tied to a step, because the timer is made before step 4. It goes before the factory QoS
    // and the paths, which the poll reads.
    if (self->m_timer != NULL) {
        if (self->m_interactiveEvent != NULL) {
            self->m_timer->removeEvent(self->m_interactiveEvent, true);
        }
        delete self->m_timer; /* stops and joins a running thread */
    }
    DDS_DomainParticipantFactoryQosDestroy(&self->m_qos);
    QNDealloc(NULL, self->m_debugerFilePath);
    QNDealloc(NULL, self->m_debugerResponsePath);
}

// Returns 0 when built, 1 when built but the distributed log did not start, and a negative code
// when the record has been given up. -6 covers both the participant map and the GUID set.
int DomainParticipantFactoryInitial(const DDS_DomainParticipantFactoryQos* qos)
{
    DomainParticipantFactoryImpl* self =
        (DomainParticipantFactoryImpl*)QNMalloc(NULL, sizeof(DomainParticipantFactoryImpl));
    if (self == NULL) {
        DPF_LOG(QNLOG_ERROR, "malloc for factory failed.");
        return -2;
    }
    // No constructor runs on this raw memory. The zero fill gives the null pointers that
    // releasePartial and the first QoS set test or delete.
    memset(static_cast<void*>(self), 0, sizeof(*self));
    // Stored before the build goes on, since a later step reaches the getter again and must find
    // this record instead of starting a second build.
    s_dpfactoryImplInstance = self;
    self->initializeFinished = false;
    self->m_sysconfig = &g_qnddsSysConfig;
    QNDDSSystemGlobalConfigInitialize(self->m_sysconfig);
    // An allocation failure is not tested here: the QoS set below finds a null timer and reports
    // an error, which counts as step 4.
    self->m_timer = new (std::nothrow) QNTimer();

    int failedAt = 0;
    int code = 0;
    DDS_ReturnCode_t r = DomainParticipantFactorySetQos(self, qos != NULL ? qos : &DDS_DOMAINPARTICIPANT_FACTORY_QOS_DEFAULT);
    if (r != DDS_RETCODE_OK) {
        DPF_LOG(QNLOG_ERROR, "set factory qos to %s failed(%d).", qos != NULL ? "appointed qos" : "default", (int)r);
        failedAt = 4;
        code = -3;
    }
    // From here each step runs only when none before it failed, so failedAt keeps the first
    // failing step and code its result.
    if (failedAt == 0) {
        QN_INT32 q = DDS_DefaultDomainParticipantQosInitial(&self->m_defaultQos);
        if (q < 0) {
            DPF_LOG(QNLOG_ERROR, "factory(%p) initial dpQos failed(%d).", (void*)self, (int)q);
            failedAt = 5;
            code = -4;
        }
    }
    if (failedAt == 0) {
        // m_factoryLock is the outer lock: creating and deleting a participant take m_tableLock
        // inside it. DomainParticipantFactoryDeleteContainedEntities enters it twice on one
        // thread, so it must be recursive.
        int m = QNThreadMutexInit(&self->m_factoryLock);
        QNThreadMutexSetRank(&self->m_factoryLock, QNLOCK_RANK_FACTORY, "factory lock");
        if (m == 0) {
            m = QNThreadMutexInit(&self->m_qosRepoLock);
            QNThreadMutexSetRank(&self->m_qosRepoLock, QNLOCK_RANK_LEAF, "QoS repository lock");
        }
        if (m == 0) {
            m = QNThreadMutexInit(&self->m_tableLock);
            QNThreadMutexSetRank(&self->m_tableLock, QNLOCK_RANK_LEAF, "participant table lock");
        }
        if (m != 0) {
            DPF_LOG(QNLOG_ERROR, "factory(%p) initial factory lock failed(%d).", (void*)self, m);
            failedAt = 6;
            code = -5;
        }
    }
    if (failedAt == 0) {
        self->m_participantMap = new (std::nothrow) DPMap();
        if (self->m_participantMap == NULL) {
            DPF_LOG(QNLOG_ERROR, "factory(%p) new participant map failed.", (void*)self);
            failedAt = 7;
            code = -6;
        }
    }
    if (failedAt == 0) {
        self->m_dpGuids = new (std::nothrow) DPGUIDSet();
        if (self->m_dpGuids == NULL) {
            DPF_LOG(QNLOG_ERROR, "malloc for participant map failed.");
            failedAt = 8;
            code = -6;
        }
    }
    if (failedAt == 0) {
        self->m_qosProfileXml = NULL;
        self->m_qosLibraryXml = NULL;
        self->m_qosLibrary = QosLibraryRepoNew();
        if (self->m_qosLibrary == NULL) {
            DPF_LOG(QNLOG_ERROR, "factory(%p) new qos library map failed.", (void*)self);
            failedAt = 9;
            code = -8;
        }
    }
    if (failedAt == 0) {
        // The network is the last step that can fail the build, so releasePartial has no opened
        // network to close.
        QN_INT32 n = QNNetInit();
        if (n != 0) {
            DPF_LOG(QNLOG_ERROR, "factory(%p) network initial failed(%d).", (void*)self, (int)n);
            failedAt = 10;
            code = -9;
        }
    }
    if (failedAt != 0) {
        releasePartial(self, failedAt);
        QNDealloc(NULL, self);
        s_dpfactoryImplInstance = NULL;
        return code;
    }
    g_customerXmlParser = new (std::nothrow) QNCustomerXmlParser();
    if (self->m_qos.dds_log.enable_distributed_log && !self->m_qos.dds_log.enable_distributed_log_finished) {
        // The distributed-log participant asks the getter again on this thread: it gets this record.
        if (startDistLog(self) != 0) {
            // The getter refuses negative codes alone, so with 1 the factory stays in use.
            // initializeFinished then stays false, and a later QoS set does not try the
            // distributed log again.
            return 1;
        }
    }
    self->initializeFinished = true;
    return 0;
}

// Tears the factory down but leaves the record itself and the two instance pointers to the caller,
// which holds the getter lock. With no factory there is nothing to do and the result is 0.
int DomainParticipantFactoryDestroy(void)
{
    DomainParticipantFactoryImpl* self = s_dpfactoryImplInstance;
    if (self == NULL) {
        return 0;
    }
    QNLogDisableDistLog();
    QNThreadMutexAcquire(&self->m_factoryLock);
    // The distributed log's own participant goes before the check below, so that it does not
    // itself keep the factory from being destroyed.
    QNDDSDeleteDistLogEntities();
    if (!self->m_participantMap->empty()) {
        if (QNLogVerifyDebugCondition(253, "QNDDS_DOMAINPARTICIPANTFACTORY_TOPIC", &GUID_UNKNOWN)) {
            unsigned n = 0;
            for (DPMap::iterator it = self->m_participantMap->begin(); it != self->m_participantMap->end(); ++it) {
                n += (unsigned)it->second->size();
            }
            QNLogAquireLock();
            QNLogToConsole(QNLOG_ADMIN_INFO, &GUID_UNKNOWN, "QNDDS_DOMAINPARTICIPANTFACTORY_TOPIC", 253,
                           "DomainParticipantFactoryImpl.cpp", __FUNCTION__, __LINE__,
                           "factory(%p) has participants(%u) not deleted.", (void*)self, n);
            QNLogReleaseLock();
        }
        QNThreadMutexRelease(&self->m_factoryLock);
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    delete self->m_participantMap;
    self->m_participantMap = NULL;
    delete self->m_dpGuids;
    self->m_dpGuids = NULL;
    QNDealloc(NULL, self->m_qosProfileXml);
    QNDealloc(NULL, self->m_qosLibraryXml);
    self->m_qosProfileXml = NULL;
    self->m_qosLibraryXml = NULL;
    QosLibraryRepoCleanUp(self->m_qosLibrary);
    QosLibraryRepoDelete(self->m_qosLibrary);
    self->m_qosLibrary = NULL;
    QNThreadMutexRelease(&self->m_factoryLock);

    // The poll reads the QoS and the paths: the timer goes first.
    if (self->m_timer != NULL) {
        if (self->m_interactiveEvent != NULL) {
            self->m_timer->removeEvent(self->m_interactiveEvent, true);
            self->m_interactiveEvent = NULL;
        }
        self->m_timer->stopTimer();
        delete self->m_timer;
        self->m_timer = NULL;
    }
    DDS_DomainParticipantQosDestroy(&self->m_defaultQos);
    DDS_DomainParticipantFactoryQosDestroy(&self->m_qos);
    QN_INT32 n = QNNetFinal();
    if (n != 0) {
        DPF_LOG(QNLOG_WARNING, "factory(%p) finilize network failed(%d).", (void*)self, (int)n);
    }
    QNDealloc(NULL, self->m_debugerFilePath);
    QNDealloc(NULL, self->m_debugerResponsePath);
    self->m_debugerFilePath = NULL;
    self->m_debugerResponsePath = NULL;
    if (g_customerXmlParser != NULL) {
        g_customerXmlParser->finalize();
        delete g_customerXmlParser;
        g_customerXmlParser = NULL;
    }
    // The log closes after the last message this teardown can write.
    QNLogDestroy();
    QNThreadMutexDestroy(&self->m_tableLock);
    QNThreadMutexDestroy(&self->m_qosRepoLock);
    QNThreadMutexDestroy(&self->m_factoryLock);
    return 0;
}

static DomainParticipantFactoryImpl* getInstanceImpl(const DDS_DomainParticipantFactoryQos* qos, bool applyQos)
{
    DomainParticipantFactoryImpl* f = s_readyInstance.load(std::memory_order_acquire);
    // Plain reads end here without a lock; the acquire load pairs with the release store below, so
    // the record's fields are seen complete. A call that brings a QoS goes on to the lock.
    if (f != NULL && !applyQos) {
        return f;
    }
    lockInstance();
    // Tested again under the lock, as another thread may have finished the build meanwhile. The
    // record can also be unfinished, when the building thread itself comes back.
    if (s_dpfactoryImplInstance != NULL) {
        f = s_dpfactoryImplInstance;
        if (applyQos) {
            DomainParticipantFactorySetQos(f, qos);
        }
        unlockInstance();
        return f;
    }
    // The factory starts the library's threads: its code must stay mapped.
    QNKeepModuleLoaded();
    int r = DomainParticipantFactoryInitial(qos);
    if (r < 0) {
        DPF_LOG(QNLOG_ERROR, "DomainParticipantFactoryInitial failed(%d).", r);
        unlockInstance();
        return NULL;
    }
    f = s_dpfactoryImplInstance;
    DDS_ReturnCode_t p = DomainParticipantFactoryReloadQosProfiles(f);
    if (p != DDS_RETCODE_OK) {
        DPF_LOG(QNLOG_ERROR, "DomainParticipantFactoryReloadQosProfiles failed(%d).", (int)p);
        s_readyInstance.store(NULL, std::memory_order_release);
        // The record is freed only if the teardown went through; after a refusal it still holds
        // participants, so it stays and the pointer with it.
        if (DomainParticipantFactoryDestroy() == 0) {
            QNDealloc(NULL, f);
            s_dpfactoryImplInstance = NULL;
        }
        unlockInstance();
        return NULL;
    }
    s_readyInstance.store(f, std::memory_order_release);
    unlockInstance();
    return f;
}

DomainParticipantFactoryImpl* DomainParticipantFactoryGetInstance(void)
{
    return getInstanceImpl(NULL, false);
}

// With no factory yet, a null qos builds one with the defaults. An existing factory gets qos
// applied on each call; a refusal, as for null, is not passed on, and the factory is returned all
// the same.
DomainParticipantFactoryImpl* DomainParticipantFactoryGetInstanceWQos(const DDS_DomainParticipantFactoryQos* qos)
{
    return getInstanceImpl(qos, true);
}

// Succeeds also when no factory exists. After success, factory pointers handed out earlier dangle,
// and the next getter call builds a new factory.
DDS_ReturnCode_t DomainParticipantFactoryFinalizeInstance(void)
{
    lockInstance();
    DomainParticipantFactoryImpl* self = s_dpfactoryImplInstance;
    int r = DomainParticipantFactoryDestroy();
    if (r != 0) {
        DPF_LOG(QNLOG_ERROR, "DomainParticipantFactoryDestroy failed retCode(%d).", r);
        unlockInstance();
        return (DDS_ReturnCode_t)r;
    }
    if (self != NULL) {
        s_readyInstance.store(NULL, std::memory_order_release);
        s_dpfactoryImplInstance = NULL;
        QNDealloc(NULL, self);
    }
    unlockInstance();
    return DDS_RETCODE_OK;
}

// Takes the table lock alone, so it need not wait for a whole creation or teardown under the
// factory lock. A null map counts as 0.
QN_UINT32 DomainParticipantFactoryParticipantCount(DomainParticipantFactoryImpl* self)
{
    if (self == NULL) {
        return 0;
    }
    QN_UINT32 n = 0;
    QNThreadMutexAcquire(&self->m_tableLock);
    if (self->m_participantMap != NULL) {
        for (DPMap::iterator it = self->m_participantMap->begin(); it != self->m_participantMap->end(); ++it) {
            for (DPSet::iterator p = it->second->begin(); p != it->second->end(); ++p) {
                // The distributed log's own participant is not counted: with it and two others in
                // the table the result is 2.
                if (*p != g_distLogDP) {
                    ++n;
                }
            }
        }
    }
    QNThreadMutexRelease(&self->m_tableLock);
    return n;
}

DDS_ReturnCode_t DomainParticipantFactorySetDefaultParticipantQos(DomainParticipantFactoryImpl* self,
                                                                  const DDS_DomainParticipantQos* qos)
{
    if (self == NULL || self != DomainParticipantFactoryPeekInstance() || qos == NULL) {
        DPF_LOG(QNLOG_ERROR, "bad parameter: self(%08x) s_dpfactoryImplInsatnce(%08x) qoslist(%08x)",
                (unsigned)(size_t)self, (unsigned)(size_t)DomainParticipantFactoryPeekInstance(),
                (unsigned)(size_t)qos);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (qos == &DDS_DOMAINPARTICIPANT_QOS_DEFAULT) {
        DDS_DomainParticipantQosDestroy(&self->m_defaultQos);
        if (DDS_DefaultDomainParticipantQosInitial(&self->m_defaultQos) < 0) {
            DPF_LOG(QNLOG_ERROR, "DefaultDomainParticipantQosInitial failed.");
            return DDS_RETCODE_ERROR;
        }
        return DDS_RETCODE_OK;
    }
    // Checked before the copy, so, unlike in the factory's own QoS set, a refused qos leaves the
    // stored values as they were.
    if (!DomainParticipantQosValid(qos)) {
        DPF_LOG(QNLOG_ERROR, "qos is invalid.");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (!DomainParticipantQosConsistent(qos)) {
        DPF_LOG(QNLOG_ERROR, "qos is inconsistent.");
        return DDS_RETCODE_INCONSISTENT;
    }
    if (!DomainParticipantQosAssign(&self->m_defaultQos, qos)) {
        DPF_LOG(QNLOG_ERROR, "copy DomainParticipantQos failed.");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DomainParticipantFactoryGetDefaultParticipantQos(DomainParticipantFactoryImpl* self,
                                                                  DDS_DomainParticipantQos* qos)
{
    if (self == NULL || qos == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (!DomainParticipantQosAssign(qos, &self->m_defaultQos)) {
        DPF_LOG(QNLOG_ERROR, "DomainParticipantQosAssign failed.");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

DomainParticipantImpl* DomainParticipantFactoryCreateParticipantNotEnabled(DomainParticipantFactoryImpl* self,
                                                                           QN_UINT32 domainId,
                                                                           const DDS_DomainParticipantQos* qos,
                                                                           DomainParticipantListenerImpl* listener,
                                                                           QN_UINT32 mask)
{
    if (self == NULL) {
        return NULL;
    }
    if (domainId > 232) {
        DPF_LOG(QNLOG_ERROR, "bad parameter: domainId(%u), QNDDS support domain range is [0, %u].", domainId, 232u);
        return NULL;
    }
    // The default marker, known by its address, stands for the factory's stored default. Null does
    // not mean the default and is refused.
    if (qos == &DDS_DOMAINPARTICIPANT_QOS_DEFAULT) {
        qos = &self->m_defaultQos;
    }
    if (qos == NULL) {
        DPF_LOG(QNLOG_ERROR, "bad parameter: qoslist is NULL");
        return NULL;
    }
    if (!DomainParticipantQosValid(qos)) {
        DPF_LOG(QNLOG_ERROR, "bad parameter: qoslist is invalid.");
        return NULL;
    }
    if (!DomainParticipantQosConsistent(qos)) {
        DPF_LOG(QNLOG_ERROR, "bad parameter: qoslist is inconsistent.");
        return NULL;
    }
    // Held from the creation to the listing, so no deletion or factory teardown comes between.
    // Changes to the table here and in the deletion also take m_tableLock, so a reader is covered
    // by either lock.
    QNThreadMutexAcquire(&self->m_factoryLock);
    DomainParticipantImpl* dp = DomainParticipantImplNew(self, domainId, qos, listener, mask);
    if (dp == NULL) {
        DPF_LOG(QNLOG_ERROR, "DomainParticipantImplNew(%u, %08x, %08x, %u) failed.", domainId, (unsigned)(size_t)qos,
                (unsigned)(size_t)listener, mask);
        QNThreadMutexRelease(&self->m_factoryLock);
        return NULL;
    }
    dp->m_factory = self;
    QNThreadMutexAcquire(&self->m_tableLock);
    // operator[] adds a null entry for a new domain, and set refers to that entry. If no set can
    // be made the entry must go again, because other loops follow it->second without a null test.
    DPSet*& set = (*self->m_participantMap)[dp->m_domainId];
    if (set == NULL) {
        set = new (std::nothrow) DPSet();
    }
    // Worked out before the erase below, after which the reference would dangle. It is also false
    // for a participant already in the set.
    const bool listed = set != NULL && set->insert(dp).second;
    if (set == NULL) {
        self->m_participantMap->erase(dp->m_domainId);
    }
    QNThreadMutexRelease(&self->m_tableLock);
    if (!listed) {
        DPF_LOG(QNLOG_ERROR, "create DpSet failed.");
        // An unlisted participant could not be looked up or deleted later, so it is torn down
        // here, after its prefix has left m_dpGuids.
        self->m_dpGuids->erase(dp->m_prefix);
        DomainParticipantImplCleanup(dp);
        QNThreadMutexRelease(&self->m_factoryLock);
        return NULL;
    }
    QNThreadMutexRelease(&self->m_factoryLock);
    return dp;
}

DDS_ReturnCode_t DomainParticipantFactoryAutoEnable(DomainParticipantFactoryImpl* self,
                                                    DomainParticipantImpl* participant)
{
    if (self == NULL || participant == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // With the setting off, the participant is left for the caller to enable, and the answer is
    // still OK.
    if (!self->m_qos.entity_factory.autoenable_created_entities) {
        return DDS_RETCODE_OK;
    }
    return DomainParticipantEnable(participant);
}

DomainParticipantImpl* DomainParticipantFactoryCreateParticipant(DomainParticipantFactoryImpl* self,
                                                                 QN_UINT32 domainId,
                                                                 const DDS_DomainParticipantQos* qos,
                                                                 DomainParticipantListenerImpl* listener,
                                                                 QN_UINT32 mask)
{
    DomainParticipantImpl* dp = DomainParticipantFactoryCreateParticipantNotEnabled(self, domainId, qos, listener, mask);
    if (dp == NULL) {
        DPF_LOG(QNLOG_ERROR, "create participant not enabled failed.");
        return NULL;
    }
    // The participant is already listed, so it goes through the regular deletion; a bare cleanup
    // would leave its table entry behind.
    if (DomainParticipantFactoryAutoEnable(self, dp) != DDS_RETCODE_OK) {
        DPF_LOG(QNLOG_ERROR, "auto enable DomainParticipant failed.");
        DomainParticipantFactoryDeleteParticipant(self, dp);
        return NULL;
    }
    return dp;
}

DDS_ReturnCode_t DomainParticipantFactoryDeleteParticipant(DomainParticipantFactoryImpl* self,
                                                           DomainParticipantImpl* participant)
{
    if (self == NULL || participant == NULL) {
        DPF_LOG(QNLOG_ERROR, "bad parameter: (%08x).", (unsigned)(size_t)participant);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // On its timer or receive thread the teardown would join itself; checked
    // before the factory lock, which no timer callback may wait for.
    if (DomainParticipantImplOnOwnThread(participant)) {
        DPF_LOG(QNLOG_ERROR, "participant(%p) can not be deleted on its own thread.", (void*)participant);
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    QNThreadMutexAcquire(&self->m_factoryLock);
    // The domain is read from participant before the search can refuse it, so the pointer must
    // still refer to an existing object.
    DPMap::iterator it = self->m_participantMap->find(participant->m_domainId);
    if (it == self->m_participantMap->end()) {
        DPF_LOG(QNLOG_ERROR, "can not found domainId(%d).", (int)participant->m_domainId);
        QNThreadMutexRelease(&self->m_factoryLock);
        return DDS_RETCODE_ERROR;
    }
    DPSet* set = it->second;
    if (set->find(participant) == set->end()) {
        DPF_LOG(QNLOG_ERROR, "can not found deleted DomainParticipantImpl.");
        QNThreadMutexRelease(&self->m_factoryLock);
        return DDS_RETCODE_ERROR;
    }
    // Contained entities have to be deleted first. A refusal up to this point leaves the
    // participant listed, with its listener in place.
    QN_INT32 children = DomainParticipantImplContainedEntitiesNum(participant);
    if (children > 0) {
        DPF_LOG(QNLOG_ERROR, "some child entities(%d) can not deleted, does not statified deleted condition.",
                (int)children);
        QNThreadMutexRelease(&self->m_factoryLock);
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    self->m_dpGuids->erase(participant->m_prefix);
    if (DomainParticipantSetListener(participant, NULL, 0) != DDS_RETCODE_OK) {
        DPF_LOG(QNLOG_WARNING, "set participant Listener NULL failed.");
    }
    QNThreadMutexAcquire(&self->m_tableLock);
    set->erase(participant);
    // An emptied set goes with its entry, so a domain in the map has at least one participant, and
    // DomainParticipantFactoryDestroy can test the map alone.
    if (set->empty()) {
        delete set;
        self->m_participantMap->erase(it);
    }
    QNThreadMutexRelease(&self->m_tableLock);
    // Runs after the participant has left the table and the table lock is free: lookups cannot
    // find it and do not wait for the teardown.
    DomainParticipantImplCleanup(participant);
    QNThreadMutexRelease(&self->m_factoryLock);
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DomainParticipantFactoryDeleteContainedEntities(DomainParticipantFactoryImpl* self)
{
    if (self == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DomainParticipantImpl* buffer[kMaxDeleteBuffer];
    unsigned count = 0;
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    QNThreadMutexAcquire(&self->m_factoryLock);
    // The pointers are copied first, because the deletions below erase from these sets and the map
    // and would invalidate the iterators. The factory lock stays held across both loops, so no
    // other thread deletes a copied participant in between.
    for (DPMap::iterator it = self->m_participantMap->begin(); it != self->m_participantMap->end(); ++it) {
        for (DPSet::iterator p = it->second->begin(); p != it->second->end(); ++p) {
            if (count >= kMaxDeleteBuffer) {
                DPF_LOG(QNLOG_WARNING, "too many participants max buffer(%u)", kMaxDeleteBuffer);
                break;
            }
            buffer[count++] = *p;
        }
    }
    for (unsigned i = 0; i < count; i++) {
        DomainParticipantImpl* dp = buffer[i];
        // This one belongs to the distributed log; DomainParticipantFactoryDestroy removes it with
        // the log's entities.
        if (dp == g_distLogDP) {
            continue;
        }
        const QN_UINT32 domainId = dp->m_domainId;
        DDS_ReturnCode_t r = DomainParticipantDeleteContainedEntities(dp);
        if (r != DDS_RETCODE_OK) {
            DPF_LOG(QNLOG_WARNING, "delete participant(%p) domainId(%u) contained entities failed(%d)", (void*)dp,
                    domainId, (int)r);
            result = r;
        }
        // Tried even when the contained entities failed; children that remain make it refuse. One
        // failure does not stop the loop, and the last one is returned.
        r = DomainParticipantFactoryDeleteParticipant(self, dp);
        if (r != DDS_RETCODE_OK) {
            DPF_LOG(QNLOG_WARNING, "delete participant(%p) domainId(%u) failed(%d)", (void*)dp, domainId, (int)r);
            result = r;
        }
    }
    QNThreadMutexRelease(&self->m_factoryLock);
    return result;
}

DomainParticipantImpl* DomainParticipantFactoryLookupParticipant(DomainParticipantFactoryImpl* self,
                                                                 QN_UINT32 domainId)
{
    if (self == NULL) {
        return NULL;
    }
    DomainParticipantImpl* dp = NULL;
    QNThreadMutexAcquire(&self->m_tableLock);
    DPMap::iterator it = self->m_participantMap->find(domainId);
    // With several participants in the domain, the first in set order is returned; unlike the
    // count, this does not pass over g_distLogDP. The caller gets no ownership: the pointer is
    // good until the participant is deleted.
    if (it != self->m_participantMap->end() && !it->second->empty()) {
        dp = *it->second->begin();
    }
    QNThreadMutexRelease(&self->m_tableLock);
    return dp;
}

bool DomainParticipantFactoryConfigIsDisabledInterface(char* name)
{
    if (name == NULL) {
        return false;
    }
    // Matches by prefix: "lo", "lo0" or any other name beginning with these two letters is
    // disabled, whatever the list says.
    if (strncmp(name, "lo", 2) == 0) {
        return true;
    }
    DomainParticipantFactoryImpl* f = s_readyInstance.load(std::memory_order_acquire);
    if (f == NULL) {
        f = s_dpfactoryImplInstance; /* the build itself enumerates addresses */
    }
    if (f == NULL || f->m_sysconfig == NULL) {
        return false;
    }
    const DDS_StringSeq* list = &f->m_sysconfig->m_disabledInterfaces;
    for (DDS_ULong i = 0; i < DDS_StringSeq_get_length(list); i++) {
        DDS_String* s = DDS_StringSeq_get_reference(list, i);
        // The whole name must match, including case: "eth1" in the list does not disable "eth10".
        // Null entries are passed over.
        if (s != NULL && *s != NULL && strcmp(*s, name) == 0) {
            return true;
        }
    }
    return false;
}
