/*
 * Gives every QoS type with a QosProfileKind specialisation the same path from a named profile
 * entry to a filled record. The specialisations bind a type to its C functions for defaults,
 * release and lookup, so the two templates below them need no code per type. QosReadFromProfile
 * overlays a named QoS on a record the caller has already filled. QosFromProfile owns such a
 * record: it fills in the defaults, calls that function and keeps the outcome for ok(), which
 * callers check before using qos().
 */
#ifndef QNDDS_QOSFROMPROFILE_H
#define QNDDS_QOSFROMPROFILE_H
/* A temporary QoS of one kind taken from the factory's QoS library
 * repository: built-in defaults first, then the named QoS over them; released
 * with the object. The repository is read under its own leaf lock, so that no
 * thread edits it meanwhile and a caller holding any core lock may read. */
#include "DefaultQos.h"
#include "DomainParticipantFactoryImpl.h"
#include "QNLog.h"
#include "QNQosLibrary.h"

/* Declared without a body, so using a type that has no specialisation below fails at compile time. */
template <class Q>
struct QosProfileKind;

/* Init's result is discarded, while Get's passes through, with a negative value meaning that
   nothing was found. */
#define QNDDS_QOS_PROFILE_KIND(Q, Init, Destroy, Get, Name)                                                   \
    template <>                                                                                              \
    struct QosProfileKind<Q> {                                                                               \
        static void init(Q* q) { (void)Init(q); }                                                            \
        static void destroy(Q* q) { Destroy(q); }                                                            \
        static QN_INT32 get(QosLibraryRepo* r, const char* l, const char* p, const char* n, Q* q)            \
        {                                                                                                    \
            return Get(r, l, p, n, q);                                                                       \
        }                                                                                                    \
        static const char* name() { return Name; }                                                           \
    };

QNDDS_QOS_PROFILE_KIND(DDS_DomainParticipantFactoryQos, DDS_DefaultDomainParticipantFactoryQosInitial,
                       DDS_DomainParticipantFactoryQosDestroy, QosLibraryRepoGetDomainParticipantFactoryQos,
                       "DomainParticipantFactoryQos")
QNDDS_QOS_PROFILE_KIND(DDS_DomainParticipantQos, DDS_DefaultDomainParticipantQosInitial,
                       DDS_DomainParticipantQosDestroy, QosLibraryRepoGetDomainParticipantQos, "DomainParticipantQos")
QNDDS_QOS_PROFILE_KIND(DDS_TopicQos, DDS_DefaultTopicQosInitial, DDS_TopicQosDestroy, QosLibraryRepoGetTopicQos,
                       "TopicQos")
QNDDS_QOS_PROFILE_KIND(DDS_PublisherQos, DDS_DefaultPublisherQosInitial, DDS_PublisherQosDestroy,
                       QosLibraryRepoGetPublisherQos, "PublisherQos")
QNDDS_QOS_PROFILE_KIND(DDS_SubscriberQos, DDS_DefaultSubscriberQosInitial, DDS_SubscriberQosDestroy,
                       QosLibraryRepoGetSubscriberQos, "SubscriberQos")
QNDDS_QOS_PROFILE_KIND(DDS_DataWriterQos, DDS_DefaultDataWriterQosInitial, DDS_DataWriterQosDestroy,
                       QosLibraryRepoGetDataWriterQos, "DataWriterQos")
QNDDS_QOS_PROFILE_KIND(DDS_DataReaderQos, DDS_DefaultDataReaderQosInitial, DDS_DataReaderQosDestroy,
                       QosLibraryRepoGetDataReaderQos, "DataReaderQos")
#undef QNDDS_QOS_PROFILE_KIND

/* Reads the named QoS into `out` (already holding what the caller wants
 * underneath); false when the repository has none, after the log record when
 * `log` is set. */
template <class Q>
bool QosReadFromProfile(DomainParticipantFactoryImpl* factory, const char* library, const char* profile,
                        const char* qosName, Q* out, bool log = true)
{
    /* Starting at -1 makes a NULL factory end like a missing profile: logged if asked for, and
       false returned. */
    QN_INT32 r = -1;
    if (factory != NULL) {
        /* The lock covers the lookup alone. It is released before the logging below, which takes
           the log's own lock, so the two are not nested here. */
        QNThreadMutexAcquire(&factory->m_qosRepoLock);
        r = QosProfileKind<Q>::get(factory->m_qosLibrary, library, profile, qosName, out);
        QNThreadMutexRelease(&factory->m_qosRepoLock);
    }
    if (r < 0 && log) {
        /* NULL names are replaced by empty strings, because passing NULL for %s is undefined. */
        QNDDS_LOG(QNLOG_ERROR, "Get %s from profile failed, QoS library: %s, QoS profile: %s, QoS name: %s",
                  QosProfileKind<Q>::name(), library == NULL ? "" : library, profile == NULL ? "" : profile,
                  qosName == NULL ? "" : qosName);
    }
    return r >= 0;
}

template <class Q>
class QosFromProfile {
public:
    /* A failed read does not throw. The object still exists and must be asked through ok(). */
    QosFromProfile(DomainParticipantFactoryImpl* factory, const char* library, const char* profile,
                   const char* qosName, bool log = true)
    {
        /* Defaults must come first: the read changes a record that already has valid contents, and
           the destructor releases the record even when the read failed. */
        QosProfileKind<Q>::init(&m_qos);
        m_ok = QosReadFromProfile(factory, library, profile, qosName, &m_qos, log);
    }
    ~QosFromProfile() { QosProfileKind<Q>::destroy(&m_qos); }
    /* Copying is barred so that one init is matched by exactly one destroy. */
    QosFromProfile(const QosFromProfile&) = delete;
    QosFromProfile& operator=(const QosFromProfile&) = delete;

    bool ok() const { return m_ok; }
    /* The pointer refers to the member itself, so it must not outlive this object. */
    const Q* qos() const { return &m_qos; }

private:
    Q m_qos;
    bool m_ok;
};

#endif /* QNDDS_QOSFROMPROFILE_H */
