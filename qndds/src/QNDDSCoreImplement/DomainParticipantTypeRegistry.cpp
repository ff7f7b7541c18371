// The participant's registry of type plugins and the reserved entity ids of
// the builtin topics.
#include <string.h>

#include <new>

#include "DomainParticipantImpl.h"
#include "QNLog.h"
#include "QNMemPool.h"

#define REG_LOG QNDDS_DP_LOG

DDS_ReturnCode_t DomainParticipantRegisterType(DomainParticipantImpl* self, const char* typeName,
                                               QNDDSTypePlugin* typePlugin)
{
    return DomainParticipantRegisterTypeImpl(self, typeName, typePlugin, false, false);
}

DDS_ReturnCode_t DomainParticipantRegisterTypeImpl(DomainParticipantImpl* self, const char* typeName,
                                                   QNDDSTypePlugin* typePlugin, bool isDynamicData, bool builtinType)
{
    if (self == NULL || typeName == NULL || typePlugin == NULL) {
        REG_LOG(QNLOG_ERROR, "bad parameter: self(%08x) typeName(%08x) typePlugin(%08x)", (unsigned)(size_t)self,
                (unsigned)(size_t)typeName, (unsigned)(size_t)typePlugin);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    QNThreadMutexAcquire(&self->m_dpRscLock);
    RegisteredTypeMap::iterator it = self->m_typeInfo->find(typeName);
    if (it != self->m_typeInfo->end()) {
        DDS_ReturnCode_t r = DDS_RETCODE_OK;
        if (it->second->m_typePlugin != typePlugin) {
            REG_LOG(QNLOG_ERROR, "register same type(%s) with different Typesupport.", typeName);
            r = DDS_RETCODE_PRECONDITION_NOT_MET;
        }
        QNThreadMutexRelease(&self->m_dpRscLock);
        return r;
    }
    RegisteredTypeInfo* info = (RegisteredTypeInfo*)QNMalloc(NULL, sizeof(RegisteredTypeInfo));
    DDS_InstanceHandleSet* topics = new (std::nothrow) DDS_InstanceHandleSet();
    if (info == NULL || topics == NULL) {
        REG_LOG(QNLOG_ERROR, "malloc for RegisteredTypeInfo(%08x %08x) failed.", (unsigned)(size_t)info,
                (unsigned)(size_t)topics);
        QNDealloc(NULL, info);
        delete topics;
        QNThreadMutexRelease(&self->m_dpRscLock);
        return DDS_RETCODE_ERROR;
    }
    info->m_typePlugin = typePlugin;
    info->m_isDynamicData = isDynamicData;
    info->m_relatedTopicIds = topics;
    info->m_builtinType = builtinType;
    size_t len = strlen(typeName);
    char* key = (char*)QNMalloc(NULL, (unsigned)len + 1);
    if (key == NULL) {
        REG_LOG(QNLOG_ERROR, "malloc for key typename failed.");
        delete topics;
        QNDealloc(NULL, info);
        QNThreadMutexRelease(&self->m_dpRscLock);
        return DDS_RETCODE_ERROR;
    }
    memcpy(key, typeName, len + 1);
    self->m_typeInfo->insert(RegisteredTypeMap::value_type(key, info));
    QNThreadMutexRelease(&self->m_dpRscLock);
    return DDS_RETCODE_OK;
}

void* DomainParticipantGetTypeSupport(DomainParticipantImpl* self, const char* typeName)
{
    if (self == NULL || typeName == NULL) {
        return NULL;
    }
    QNThreadMutexAcquire(&self->m_dpRscLock);
    RegisteredTypeMap::iterator it = self->m_typeInfo->find(typeName);
    void* ts = NULL;
    if (it == self->m_typeInfo->end()) {
        REG_LOG(QNLOG_ERROR, "can not find typename(%s).", typeName);
    } else {
        ts = it->second->m_typePlugin->m_typeSupport;
    }
    QNThreadMutexRelease(&self->m_dpRscLock);
    return ts;
}

DDS_ReturnCode_t DomainParticipantUnRegisterType(DomainParticipantImpl* self, const char* typeName)
{
    if (self == NULL || typeName == NULL) {
        REG_LOG(QNLOG_ERROR, "bad parameters: self(%08x) typeName(%08x)", (unsigned)(size_t)self,
                (unsigned)(size_t)typeName);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    QNThreadMutexAcquire(&self->m_dpRscLock);
    RegisteredTypeMap::iterator it = self->m_typeInfo->find(typeName);
    if (it == self->m_typeInfo->end()) {
        REG_LOG(QNLOG_ERROR, "can not find typename(%s).", typeName);
        QNThreadMutexRelease(&self->m_dpRscLock);
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    RegisteredTypeInfo* info = it->second;
    if (!info->m_relatedTopicIds->empty()) {
        REG_LOG(QNLOG_ERROR, "%u topics still use this type(%s).", (unsigned)info->m_relatedTopicIds->size(),
                typeName);
        QNThreadMutexRelease(&self->m_dpRscLock);
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    const char* key = it->first;
    self->m_typeInfo->erase(it);
    delete info->m_relatedTopicIds;
    QNDealloc(NULL, info);
    QNDealloc(NULL, (void*)key);
    QNThreadMutexRelease(&self->m_dpRscLock);
    return DDS_RETCODE_OK;
}

struct BuiltinTopicIds {
    const char* name;
    const EntityId_t* writer;
    const EntityId_t* reader;
};

bool DomainParticipantGetBuiltinEntityId(const char* topicName, EntityId_t* entityId, bool isReader)
{
    static const BuiltinTopicIds table[] = {
        {"BUILTIN_PARTICIPANT_TOPIC_NAME", &ENTITYID_SPDP_BUILTIN_PARTICIPANT_WRITER,
         &ENTITYID_SPDP_BUILTIN_PARTICIPANT_READER},
        {"BUILTIN_PUBLICATION_TOPIC_NAME", &ENTITYID_SEDP_BUILTIN_PUBLICATIONS_WRITER,
         &ENTITYID_SEDP_BUILTIN_PUBLICATIONS_READER},
        {"BUILTIN_SUBSCRIPTION_TOPIC_NAME", &ENTITYID_SEDP_BUILTIN_SUBSCRIPTIONS_WRITER,
         &ENTITYID_SEDP_BUILTIN_SUBSCRIPTIONS_READER},
        {"BUILTIN_TOPIC_TOPIC_NAME", &ENTITYID_SEDP_BUILTIN_TOPIC_WRITER, &ENTITYID_SEDP_BUILTIN_TOPIC_READER},
        {"BUILTIN_PARTICIPANT_MSG_TOPIC_NAME", &ENTITYID_P2P_BUILTIN_PARTICIPANT_MESSAGE_WRITER,
         &ENTITYID_P2P_BUILTIN_PARTICIPANT_MESSAGE_READER},
        {"QNDDSMsgStatisticsInfo", &ENTITYID_BUILTIN_MSGSTATISTICSINFO_DATA_WRITER,
         &ENTITYID_BUILTIN_MSGSTATISTICSINFO_DATA_READER},
    };
    if (topicName == NULL || entityId == NULL) {
        return false;
    }
    for (const BuiltinTopicIds& t : table) {
        if (strcmp(topicName, t.name) == 0) {
            *entityId = isReader ? *t.reader : *t.writer;
            return true;
        }
    }
    return false;
}
