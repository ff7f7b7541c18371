/*
 * Sends the log records of endpoint discovery to QNLogToConsole with the log lock held around each
 * call. Debug records are first put to the filter with the m_debugGuid of the QNSedp object, so
 * that GUID decides whether they are printed. Its entity part is switched by setDebugEntity, which
 * therefore has to run before the SEDP_DEBUG records it should apply to.
 */
#ifndef QNDDS_QNSEDPLOG_H
#define QNDDS_QNSEDPLOG_H
/* Log records of endpoint discovery: errors always, numbered debug records
 * only when the debug filter admits them for the record's debug GUID. */
#include "QNLog.h"
#include "QNSedp.h"
#include "QNTypeToString.h"

#define SEDP_LOG(type, ...)                                                                          \
    do {                                                                                             \
        QNLogAquireLock();                                                                           \
        QNLogToConsole((type), NULL, NULL, 0, __FILE__, __FUNCTION__, __LINE__, __VA_ARGS__); \
        QNLogReleaseLock();                                                                          \
    } while (0)

/* The filter is asked before the lock is taken and before the variadic arguments are evaluated, so
   a rejected record costs no GUID conversion. Arguments must not carry side effects the caller
   relies on. */
#define SEDP_DEBUG(self, no, topic, ...)                                                                          \
    do {                                                                                                          \
        if (QNLogEntityDebugWanted() && QNLogVerifyDebugCondition((no), (topic), &(self)->m_debugGuid)) {         \
            QNLogAquireLock();                                                                                    \
            QNLogToConsole(QNLOG_ADMIN_INFO, &(self)->m_debugGuid, (topic), (no), __FILE__, __FUNCTION__,     \
                           __LINE__, __VA_ARGS__);                                                                \
            QNLogReleaseLock();                                                                                   \
        }                                                                                                         \
    } while (0)

inline const char* localText(const QNSedp* self)
{
    return GuidPrefixToString(&self->m_debugGuid.m_prefix);
}

/* Replaces the entity id and leaves the prefix, so the text from localText stays the same. */
inline void setDebugEntity(QNSedp* self, const EntityId_t& id)
{
    self->m_debugGuid.m_entityId = id;
}

#endif /* QNDDS_QNSEDPLOG_H */
