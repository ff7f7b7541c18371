// The builtin readers' entry points into endpoint discovery: received
// DATA(t), DATA(w) and DATA(r). A unit of their own, so that a test of the
// receive dispatch can stand in for them.
#include <string.h>

#include "DiscoveredReaderData.h"
#include "DiscoveredWriterData.h"
#include "QNLog.h"
#include "QNSedpLog.h"
#include "QNSedpRemote.h"
#include "QNSpdpReception.h"
#include "QNTypeToString.h"

// A NULL data means the topic is gone, otherwise it is an announcement. Returns 0 also for an
// unknown removal, a duplicate and a topic there is no room for; negative values are left for
// failed allocation, copy or insertion.
QN_INT32 QNSedpOnTopicDataReceived(QNSedp* self, DDS_TopicBuiltinTopicData* data, const GUID_t* guid)
{
    setDebugEntity(self, ENTITYID_SEDP_BUILTIN_TOPIC_READER);
    DiscoveredTopicDataMap::iterator it = self->m_discoveredTopicInfos->find(*guid);
    if (data == NULL) {
        if (it == self->m_discoveredTopicInfos->end()) {
            SEDP_DEBUG(self, 208, BUILTIN_TOPIC_TOPIC_NAME, "local(%s) ignore remove topic(%s)", localText(self),
                       GuidToString(guid));
            return 0;
        }
        // The map holds a bare pointer, so the sample has to be destroyed while the iterator still
        // leads to it, before the erase.
        DiscoveredTopicDataDestroySample(NULL, it->second, NULL);
        self->m_discoveredTopicInfos->erase(it);
        QNSpdpGiveBackLater(self->m_spdp);
        SEDP_DEBUG(self, 209, BUILTIN_TOPIC_TOPIC_NAME, "local(%s) remove topic(%s)", localText(self),
                   GuidToString(guid));
        return 0;
    }
    // A topic already on record is left as first received: a repeated announcement does not update
    // its QoS.
    if (it != self->m_discoveredTopicInfos->end()) {
        SEDP_DEBUG(self, 88, BUILTIN_TOPIC_TOPIC_NAME, "local(%s) ignore duplicate topic(%s) name(%s)",
                   localText(self), GuidToString(guid), data->topic_name != NULL ? data->topic_name : "");
        return 0;
    }
    // Asked before allocating, and after the duplicate test so that a repeat cannot push another
    // record out. A full table is reported as success, not as an error.
    if (!QNSedpRoomForTopic(self, guid)) return 0;
    DDS_TopicBuiltinTopicData* copy = (DDS_TopicBuiltinTopicData*)DiscoveredTopicDataCreateSample(NULL, true, NULL);
    if (copy == NULL) {
        SEDP_LOG(QNLOG_ERROR, "local(%s) create DiscoveredTopicData for topic(%s) name(%s) failed.", localText(self),
                 GuidToString(guid), data->topic_name != NULL ? data->topic_name : "");
        return -1;
    }
    QN_INT32 r = DiscoveredTopicDataCopySample(copy, data, NULL, NULL);
    if (r != 0) {
        SEDP_LOG(QNLOG_ERROR, "local(%s) copy DiscoveredTopicData for topic(%s) name(%s) failed(%d).", localText(self),
                 GuidToString(guid), data->topic_name != NULL ? data->topic_name : "", (int)r);
        DiscoveredTopicDataDestroySample(NULL, copy, NULL);
        return -2;
    }
    // From a successful insert on, the map owns the copy; if the insert is refused, it is still
    // ours to destroy.
    if (!self->m_discoveredTopicInfos->insert(DiscoveredTopicDataMap::value_type(*guid, copy)).second) {
        DiscoveredTopicDataDestroySample(NULL, copy, NULL);
        return -1;
    }
    // Filed after the insert, because the filing list is pruned against the records in the map.
    QNSedpFileTopic(self, guid);
    SEDP_DEBUG(self, 89, BUILTIN_TOPIC_TOPIC_NAME, "local(%s) add topic(%s) name(%s)", localText(self),
               GuidToString(guid), copy->topic_name != NULL ? copy->topic_name : "");
    return 0;
}

// The first endpoint a participant announces brings its participant-message
// and topic endpoints in.
static QN_INT32 laterEndpoints(QNSedp* self, const GUID_t* guid)
{
    // Builtin endpoints have both top bits set: kind 0xC2 gives 0xC0 and stops here, while 0x02
    // gives 0 and 0x42 gives 0x40, and both go on.
    if ((guid->m_entityId.entityKind & 0xC0) == 0xC0) return 0;
    // This runs for each non-builtin announcement that was processed without error, including
    // updates and endpoints that were ignored or dropped for lack of room, so the call has to cope
    // with being repeated for one participant.
    const QN_INT32 r = QNSedpAssociationLaterEntities(self, &guid->m_prefix);
    if (r < 0)
        SEDP_LOG(QNLOG_ERROR, "local(%s) associate participant message and topic endpoints of(%s) failed(%d).",
                 localText(self), GuidPrefixToString2(&guid->m_prefix), (int)r);
    return r < 0 ? -1 : 0;
}

// Data present means a new or changed writer, NULL means it was removed. A failed add returns -1
// before the participant's later endpoints are looked at; a failed removal returns -2.
QN_INT32 QNSedpOnWriterDataReceived(QNSedp* self, DiscoveredWriterData* data, const GUID_t* guid)
{
    if (data != NULL) {
        QN_INT32 r = QNSedpAddDiscoveredDataWriter(self, guid, data);
        if (r < 0) {
            const DDS_PublicationBuiltinTopicData* d = &data->m_dcpsPubData;
            SEDP_LOG(QNLOG_ERROR, "local(%s) add remote writer(%s %s %s) failed(%d).", localText(self),
                     GuidToString(guid), d->topic_name != NULL ? d->topic_name : "",
                     d->type_name != NULL ? d->type_name : "", (int)r);
            return -1;
        }
        return laterEndpoints(self, guid);
    }
    QNSpdpGiveBackLater(self->m_spdp);
    // No iterator is wanted back here, since a single GUID is removed and no walk over the map is
    // under way.
    QN_INT32 r = QNSedpRemoveDiscoveredDataWriter(self, guid, NULL);
    if (r < 0) {
        SEDP_LOG(QNLOG_ERROR, "local(%s) remove remote writer(%s) failed(%d).", localText(self), GuidToString(guid),
                 (int)r);
        return -2;
    }
    return 0;
}

// Mirrors the writer entry point, with the same return values: 0 for handled or ignored, -1 for a
// failed add and -2 for a failed removal.
QN_INT32 QNSedpOnReaderDataReceived(QNSedp* self, DiscoveredReaderData* data, const GUID_t* guid)
{
    if (data != NULL) {
        QN_INT32 r = QNSedpAddDiscoveredDataReader(self, guid, data);
        if (r < 0) {
            const DDS_SubscriptionBuiltinTopicData* d = &data->m_dcpsSubData;
            SEDP_LOG(QNLOG_ERROR, "local(%s) add remote reader(%s %s %s) failed(%d).", localText(self),
                     GuidToString(guid), d->topic_name != NULL ? d->topic_name : "",
                     d->type_name != NULL ? d->type_name : "", (int)r);
            return -1;
        }
        return laterEndpoints(self, guid);
    }
    QNSpdpGiveBackLater(self->m_spdp);
    // A return of 0 does not prove the record is gone: removal keeps a reader that still has an
    // unsettled match with a local writer.
    QN_INT32 r = QNSedpRemoveDiscoveredDataReader(self, guid, NULL);
    if (r < 0) {
        SEDP_LOG(QNLOG_ERROR, "local(%s) remove remote reader(%s) failed(%d).", localText(self), GuidToString(guid),
                 (int)r);
        return -2;
    }
    return 0;
}

