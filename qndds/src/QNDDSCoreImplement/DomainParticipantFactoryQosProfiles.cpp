// The factory's XML QoS profiles: file lookup, building the factory from a
// profile, reloading the listed files, and editing the repository.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "DomainParticipantFactoryImpl.h"
#include "QNLog.h"
#include "QNQosLibrary.h"
#include "QNMemPool.h"
#include "QNRegularFile.h"
#include "QNXMLParser.h"
#include "QosFromProfile.h"

#define PROF_LOG(type, ...)                                                                                  \
    do {                                                                                                     \
        QNLogAquireLock();                                                                                   \
        QNLogToConsole((type), NULL, NULL, 0, "DomainParticipantFactoryImpl.cpp", __FUNCTION__, __LINE__, \
                       __VA_ARGS__);                                                                         \
        QNLogReleaseLock();                                                                                  \
    } while (0)

// Repository edits and reads hold the repository's leaf lock, so no two
// threads change it at once; the calls that also change the factory hold its
// lock around that.
class Hold {
public:
    explicit Hold(QNThreadMutex* m) : m_m(m) { QNThreadMutexAcquire(m_m); }
    ~Hold() { QNThreadMutexRelease(m_m); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    QNThreadMutex* m_m;
};

static const char kDefaultProfileFile[] = "QNDDS_QOS_PROFILES.xml";
static const size_t kMaxHomePath = 512;

// A profile file is a few kilobytes; a larger one, or one that is no regular
// file (a device that never ends), is refused before it is read.
static const long long kMaxProfileFileBytes = 4LL << 20;

// Opens a profile file: NULL when it cannot be opened (errno says why) or,
// with *refused set and the reason logged, when it is refused unread.
static FILE* openProfile(const char* path, bool* refused)
{
    QNFileRefusal refusal = QNFILE_OPENED;
    long long size = 0;
    FILE* f = QNOpenRegularFile(path, kMaxProfileFileBytes, &refusal, &size);
    *refused = refusal == QNFILE_NOT_REGULAR || refusal == QNFILE_TOO_LARGE;
    if (refusal == QNFILE_NOT_REGULAR) {
        PROF_LOG(QNLOG_ERROR, "QoS profile file \"%s\" is not a regular file.", path);
    } else if (refusal == QNFILE_TOO_LARGE) {
        PROF_LOG(QNLOG_ERROR, "QoS profile file \"%s\" has %lld bytes, more than the %lld a profile file may have.",
                 path, size, kMaxProfileFileBytes);
    }
    return f;
}

// The whole open file as text; false when it cannot be read. An empty file gives "".
static bool readWhole(FILE* f, const char* path, std::string* out)
{
    char buf[8192];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0) {
        // A file that grows while it is read stops at the bound too.
        if ((long long)(out->size() + n) > kMaxProfileFileBytes) {
            PROF_LOG(QNLOG_ERROR, "QoS profile file \"%s\" grew past %lld bytes while read.", path, kMaxProfileFileBytes);
            return false;
        }
        out->append(buf, n);
    }
    return ferror(f) == 0;
}

// Parses the caller's private copy, which must outlive the tree; null after
// logging when the text does not parse.
static QNXMLElement* parseCopy(std::string* copy)
{
    QNXMLElement* root = QNXMLParseString(&(*copy)[0], copy->size());
    const char* err = root == NULL ? "out of memory" : QNXMLError(root);
    if (root == NULL || (err != NULL && err[0] != '\0')) {
        PROF_LOG(QNLOG_ERROR, "Parse XML failed: %s.", err == NULL ? "" : err);
        if (root != NULL) {
            QNXMLFree(root);
        }
        return NULL;
    }
    return root;
}

DDS_ReturnCode_t DomainParticipantFactoryGetQosLibrary(QosLibraryRepo* repo, const char* xml)
{
    if (repo == NULL || xml == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    std::string copy(xml);
    QNXMLElement* root = parseCopy(&copy);
    if (root == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_ReturnCode_t r = DDS_RETCODE_OK;
    const char* name = root->name == NULL ? "" : root->name;
    if (strcmp(name, "qos_library") == 0) {
        if (QosLibraryRepoAddQosFromXMLElement(repo, root) < 0) {
            PROF_LOG(QNLOG_ERROR, "Add QoS library failed.");
            r = DDS_RETCODE_ERROR;
        }
    } else if (strcmp(name, "qndds_qos") == 0) {
        for (QNXMLElement* e = root->child; e != NULL; e = e->ordered) {
            if (e->parent != root) {
                continue; /* document order also walks grandchildren */
            }
            if (QosLibraryRepoAddQosFromXMLElement(repo, e) < 0) {
                PROF_LOG(QNLOG_ERROR, "Add QoS library from element(%s) failed.", e->name == NULL ? "" : e->name);
                r = DDS_RETCODE_ERROR;
            }
        }
    } else {
        PROF_LOG(QNLOG_ERROR, "unknown root tag(%s).", name);
        r = DDS_RETCODE_ERROR;
    }
    QNXMLFree(root);
    return r;
}

QosLibraryRepo* DomainParticipantFactoryGetQosLibraryFromXML(const char* path, char* foundPath)
{
    bool refused = false;
    FILE* f = openProfile(path, &refused);
    const char* used = path;
    if (f == NULL) {
        if (refused) {
            return NULL;
        }
        int e = errno;
        if (e != ENOENT) {
            PROF_LOG(QNLOG_WARNING, "open file \"%s\" failed(%d %s).", path, e, strerror(e));
            return NULL;
        }
        const char* home = getenv("QNDDS_HOME");
        if (home == NULL) {
            PROF_LOG(QNLOG_WARNING, "open file \"%s\" failed(%d %s) and QNDDS_HOMEE not exist.", path, e, strerror(e));
            return NULL;
        }
        if (strlen(home) + 1 + strlen(path) + 1 > kMaxHomePath) {
            PROF_LOG(QNLOG_WARNING,
                     "try to find file \"%s\" at QNDDS_HOMEE(%s), file path \"%s%s%s\" too long, max length %dB.", path,
                     home, home, "/", path, (int)kMaxHomePath);
            return NULL;
        }
        // Lengths checked above: home, "/", path and the NUL fit in the buffer.
        const size_t hl = strlen(home);
        memcpy(foundPath, home, hl);
        foundPath[hl] = '/';
        memcpy(foundPath + hl + 1, path, strlen(path) + 1);
        f = openProfile(foundPath, &refused);
        if (f == NULL) {
            if (refused) {
                return NULL;
            }
            int e2 = errno;
            PROF_LOG(QNLOG_WARNING, "open file \"%s\" and \"%s\" failed(%d %s).", path, foundPath, e2, strerror(e2));
            return NULL;
        }
        PROF_LOG(QNLOG_WARNING, "File \"%s\" not existed in current dir,find \"%s\" in QNDDS_HOME(%s) dir", path, path,
                 home);
        used = foundPath;
    }
    std::string text;
    bool ok = readWhole(f, used, &text);
    fclose(f);
    if (!ok || text.empty()) {
        return NULL;
    }
    QosLibraryRepo* repo = QosLibraryRepoNew();
    if (repo == NULL) {
        return NULL;
    }
    if (DomainParticipantFactoryGetQosLibrary(repo, text.c_str()) != DDS_RETCODE_OK) {
        PROF_LOG(QNLOG_ERROR, "Invalid format of XML file \"%s\", stop loading other files.", path);
        QosLibraryRepoDelete(repo);
        return NULL;
    }
    return repo;
}

DomainParticipantFactoryImpl* DomainParticipantFactoryGetInstanceWProfile(const char* file, const char* library,
                                                                          const char* profile, const char* qosName)
{
    DomainParticipantFactoryImpl* existing = DomainParticipantFactoryPeekInstance();
    if (existing != NULL) {
        return existing;
    }
    const char* path = file != NULL ? file : kDefaultProfileFile;
    char found[kMaxHomePath];
    found[0] = '\0';
    QosLibraryRepo* repo = DomainParticipantFactoryGetQosLibraryFromXML(path, found);
    if (repo == NULL) {
        PROF_LOG(QNLOG_ERROR, "DomainParticipantFactoryGetQosLibraryFromXML failed.");
        return NULL;
    }
    if (found[0] != '\0') {
        path = found;
    }
    DDS_DomainParticipantFactoryQos qos;
    DDS_DefaultDomainParticipantFactoryQosInitial(&qos);
    DomainParticipantFactoryImpl* f = NULL;
    if (QosLibraryRepoGetDomainParticipantFactoryQos(repo, library, profile, qosName, &qos) < 0) {
        PROF_LOG(QNLOG_ERROR, "Get DomainParticipantFactoryQos from profile failed, QoS library: %s, QoS profile: %s, QoS name: %s",
                 library == NULL ? "" : library, profile == NULL ? "" : profile, qosName == NULL ? "" : qosName);
    } else {
        f = DomainParticipantFactoryGetInstanceWQos(&qos);
        if (f == NULL) {
            PROF_LOG(QNLOG_ERROR, "DomainParticipantFactoryGetInstanceWQos failed.");
        }
    }
    DDS_DomainParticipantFactoryQosDestroy(&qos);
    QosLibraryRepoDelete(repo);
    if (f == NULL) {
        return NULL;
    }
    DDS_StringSeq* paths = &f->m_qos.qos_profile.profile_paths;
    const DDS_ULong len = DDS_StringSeq_get_length(paths);
    const DDS_ULong max = DDS_StringSeq_get_maximum(paths);
    if (len == max && !DDS_StringSeq_set_maximum(paths, max == 0 ? 1 : max * 2)) {
        PROF_LOG(QNLOG_ERROR, "DDS_StringSeq_set_maximum(%d %d) failed.", (int)max, (int)max);
        DomainParticipantFactoryFinalizeInstance();
        return NULL;
    }
    DDS_String s = const_cast<DDS_String>(path);
    if (!DDS_StringSeq_append(paths, &s)) {
        PROF_LOG(QNLOG_ERROR, "DDS_StringSeq_append(%d %d) failed.", (int)len, (int)DDS_StringSeq_get_maximum(paths));
        DomainParticipantFactoryFinalizeInstance();
        return NULL;
    }
    DDS_ReturnCode_t r = DomainParticipantFactoryReloadQosProfiles(f);
    if (r != DDS_RETCODE_OK) {
        PROF_LOG(QNLOG_ERROR, "DomainParticipantFactoryReloadQosProfiles failed(%d).", (int)r);
        DomainParticipantFactoryFinalizeInstance();
        return NULL;
    }
    return f;
}

void DomainParticipantFactoryUnloadQosProfiles(DomainParticipantFactoryImpl* self)
{
    if (self != NULL && self->m_qosLibrary != NULL) {
        Hold hold(&self->m_qosRepoLock);
        QosLibraryRepoCleanUp(self->m_qosLibrary);
    }
}

DDS_ReturnCode_t DomainParticipantFactoryReloadQosProfiles(DomainParticipantFactoryImpl* self)
{
    if (self == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    Hold hold(&self->m_factoryLock);
    const DDS_StringSeq* paths = &self->m_qos.qos_profile.profile_paths;
    const DDS_ULong n = DDS_StringSeq_get_length(paths);
    if (n == 0) {
        return DDS_RETCODE_OK;
    }
    DomainParticipantFactoryUnloadQosProfiles(self);
    for (DDS_ULong i = 0; i < n; i++) {
        const char* path = *DDS_StringSeq_get_reference(paths, i);
        if (path == NULL) {
            continue;
        }
        bool refused = false;
        FILE* f = openProfile(path, &refused);
        if (f == NULL) {
            if (!refused) {
                PROF_LOG(QNLOG_WARNING, "File \"%s\" not existed.", path);
            }
            continue;
        }
        std::string text;
        bool ok = readWhole(f, path, &text);
        fclose(f);
        if (!ok || text.empty()) {
            continue;
        }
        DDS_ReturnCode_t r = DomainParticipantFactoryAddQosLibrary(self, text.c_str());
        if (r != DDS_RETCODE_OK) {
            PROF_LOG(QNLOG_ERROR, "Invalid format of XML file \"%s\", stop loading other files.", path);
            return r;
        }
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DomainParticipantFactoryAddQosLibrary(DomainParticipantFactoryImpl* self, const char* xml)
{
    if (self == NULL || xml == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    Hold hold(&self->m_qosRepoLock);
    return DomainParticipantFactoryGetQosLibrary(self->m_qosLibrary, xml);
}

DDS_ReturnCode_t DomainParticipantFactoryAddQosProfile(DomainParticipantFactoryImpl* self, const char* library,
                                                       const char* xml)
{
    if (self == NULL || library == NULL || xml == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    std::string copy(xml);
    QNXMLElement* root = parseCopy(&copy);
    if (root == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_ReturnCode_t r = DDS_RETCODE_OK;
    if (root->name == NULL || strcmp(root->name, "qos_profile") != 0) {
        PROF_LOG(QNLOG_ERROR, "Invalid XML root: %s.", root->name == NULL ? "" : root->name);
        r = DDS_RETCODE_BAD_PARAMETER;
    } else {
        Hold hold(&self->m_qosRepoLock);
        if (QosLibraryAddQosProfileFromXMLElement(self->m_qosLibrary, library, root) < 0) {
            r = DDS_RETCODE_ERROR;
        }
    }
    QNXMLFree(root);
    return r;
}

DDS_ReturnCode_t DomainParticipantFactoryRemoveQosLibrary(DomainParticipantFactoryImpl* self, const char* library)
{
    if (self == NULL || library == NULL) {
        PROF_LOG(QNLOG_ERROR, "Invalid parameter.");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    Hold hold(&self->m_qosRepoLock);
    if (QosLibraryRepoRemoveQosLibrary(self->m_qosLibrary, library) < 0) {
        PROF_LOG(QNLOG_ERROR, "Remove QoS library failed.");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DomainParticipantFactoryRemoveQosProfile(DomainParticipantFactoryImpl* self, const char* library,
                                                          const char* profile)
{
    if (self == NULL || library == NULL || profile == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    Hold hold(&self->m_qosRepoLock);
    if (QosLibraryRemoveQosProfile(self->m_qosLibrary, library, profile) < 0) {
        PROF_LOG(QNLOG_ERROR, "Remove QoS profile failed.");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DomainParticipantFactoryLookupQosLibraries(DomainParticipantFactoryImpl* self, const char* pattern,
                                                            DDS_StringSeq* names)
{
    if (self == NULL || pattern == NULL || names == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    Hold hold(&self->m_qosRepoLock);
    return QosLibraryRepoLookupQosLibrary(self->m_qosLibrary, pattern, names) < 0 ? DDS_RETCODE_ERROR
                                                                                   : DDS_RETCODE_OK;
}

DDS_ReturnCode_t DomainParticipantFactoryLookupQosProfiles(DomainParticipantFactoryImpl* self, const char* library,
                                                           const char* pattern, DDS_StringSeq* names)
{
    if (self == NULL || library == NULL || pattern == NULL || names == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    Hold hold(&self->m_qosRepoLock);
    return QosLibraryRepoLookupQosProfile(self->m_qosLibrary, library, pattern, names) < 0 ? DDS_RETCODE_ERROR
                                                                                            : DDS_RETCODE_OK;
}

DDS_ReturnCode_t DomainParticipantFactoryGetParticipantFactoryQosFromProfile(DomainParticipantFactoryImpl* self,
                                                                             DDS_DomainParticipantFactoryQos* qos,
                                                                             const char* library, const char* profile,
                                                                             const char* qosName)
{
    if (self == NULL || qos == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return QosReadFromProfile(self, library, profile, qosName, qos, false) ? DDS_RETCODE_OK : DDS_RETCODE_ERROR;
}

// The six getters of the entity kinds: straight into the caller's record.
template <class Q>
static DDS_ReturnCode_t getFromProfile(DomainParticipantFactoryImpl* self, Q* qos, const char* library,
                                       const char* profile, const char* qosName)
{
    if (self == NULL || qos == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return QosReadFromProfile(self, library, profile, qosName, qos) ? DDS_RETCODE_OK : DDS_RETCODE_ERROR;
}

DDS_ReturnCode_t DomainParticipantFactoryGetParticipantQosFromProfile(DomainParticipantFactoryImpl* self,
                                                                     DDS_DomainParticipantQos* qos, const char* library,
                                                                     const char* profile, const char* qosName)
{
    return getFromProfile(self, qos, library, profile, qosName);
}

DDS_ReturnCode_t DomainParticipantFactoryGetPublisherQosFromProfile(DomainParticipantFactoryImpl* self,
                                                                   DDS_PublisherQos* qos, const char* library,
                                                                   const char* profile, const char* qosName)
{
    return getFromProfile(self, qos, library, profile, qosName);
}

DDS_ReturnCode_t DomainParticipantFactoryGetSubscriberQosFromProfile(DomainParticipantFactoryImpl* self,
                                                                    DDS_SubscriberQos* qos, const char* library,
                                                                    const char* profile, const char* qosName)
{
    return getFromProfile(self, qos, library, profile, qosName);
}

DDS_ReturnCode_t DomainParticipantFactoryGetTopicQosFromProfile(DomainParticipantFactoryImpl* self, DDS_TopicQos* qos,
                                                               const char* library, const char* profile,
                                                               const char* qosName)
{
    return getFromProfile(self, qos, library, profile, qosName);
}

DDS_ReturnCode_t DomainParticipantFactoryGetDataWriterQosFromProfile(DomainParticipantFactoryImpl* self,
                                                                    DDS_DataWriterQos* qos, const char* library,
                                                                    const char* profile, const char* qosName)
{
    return getFromProfile(self, qos, library, profile, qosName);
}

DDS_ReturnCode_t DomainParticipantFactoryGetDataReaderQosFromProfile(DomainParticipantFactoryImpl* self,
                                                                    DDS_DataReaderQos* qos, const char* library,
                                                                    const char* profile, const char* qosName)
{
    return getFromProfile(self, qos, library, profile, qosName);
}

DDS_ReturnCode_t DomainParticipantFactorySetQosWithProfile(DomainParticipantFactoryImpl* self, const char* library,
                                                           const char* profile, const char* qosName)
{
    if (self == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    Hold hold(&self->m_factoryLock);
    QosFromProfile<DDS_DomainParticipantFactoryQos> q(self, library, profile, qosName);
    return q.ok() ? DomainParticipantFactorySetQos(self, q.qos()) : DDS_RETCODE_ERROR;
}

DDS_ReturnCode_t DomainParticipantFactorySetDefaultParticipantQosWithProfile(DomainParticipantFactoryImpl* self,
                                                                             const char* library, const char* profile,
                                                                             const char* qosName)
{
    if (self == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    Hold hold(&self->m_factoryLock);
    QosFromProfile<DDS_DomainParticipantQos> q(self, library, profile, qosName);
    return q.ok() ? DomainParticipantFactorySetDefaultParticipantQos(self, q.qos()) : DDS_RETCODE_ERROR;
}

DomainParticipantImpl* DomainParticipantFactoryCreateParticipantWithQosProfile(
    DomainParticipantFactoryImpl* self, QN_UINT32 domainId, const char* library, const char* profile,
    const char* qosName, DomainParticipantListenerImpl* listener, QN_UINT32 mask)
{
    if (self == NULL) {
        return NULL;
    }
    // Held across the creation: the repository stays as read until the participant exists.
    Hold hold(&self->m_factoryLock);
    QosFromProfile<DDS_DomainParticipantQos> q(self, library, profile, qosName);
    return q.ok() ? DomainParticipantFactoryCreateParticipant(self, domainId, q.qos(), listener, mask) : NULL;
}

// Hands out a text kept by the factory until the next call: a copy from the
// core's pool (the factory releases it there), the previous one freed.
static char* keepText(char** slot, char* heapText)
{
    const size_t n = strlen(heapText) + 1;
    char* kept = (char*)QNMalloc(NULL, n);
    if (kept != NULL) {
        memcpy(kept, heapText, n);
        QNDealloc(NULL, *slot);
        *slot = kept;
    }
    free(heapText);
    return kept;
}

DDS_ReturnCode_t DomainParticipantFactoryQosLibraryToXML(DomainParticipantFactoryImpl* self, const char* library,
                                                         const char** text)
{
    if (self == NULL || library == NULL || text == NULL) {
        PROF_LOG(QNLOG_ERROR, "Invalid parameter.");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    Hold hold(&self->m_qosRepoLock);
    char* out = NULL;
    if (QosLibraryToXML(self->m_qosLibrary, library, &out) < 0 || out == NULL) {
        PROF_LOG(QNLOG_ERROR, "Transfering QoS library failed.");
        return DDS_RETCODE_ERROR;
    }
    char* kept = keepText(&self->m_qosLibraryXml, out);
    if (kept == NULL) {
        return DDS_RETCODE_ERROR;
    }
    *text = kept;
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DomainParticipantFactoryQosProfileToXML(DomainParticipantFactoryImpl* self, const char* library,
                                                         const char* profile, const char** text)
{
    if (self == NULL || library == NULL || profile == NULL || text == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    Hold hold(&self->m_qosRepoLock);
    QNXMLElement* root = QNXMLNew("qos_profile");
    if (root == NULL) {
        return DDS_RETCODE_ERROR;
    }
    DDS_ReturnCode_t r = DDS_RETCODE_ERROR;
    if (QosLibraryQosProfileToXMLElement(self->m_qosLibrary, library, profile, root) >= 0) {
        char* out = QNXMLElementToXML(root);
        char* kept = out == NULL ? NULL : keepText(&self->m_qosProfileXml, out);
        if (kept != NULL) {
            *text = kept;
            r = DDS_RETCODE_OK;
        }
    }
    QNXMLFree(root);
    return r;
}
