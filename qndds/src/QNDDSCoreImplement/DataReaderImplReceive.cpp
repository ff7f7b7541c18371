// A reader's side of the data path for whole samples: per-writer receive
// windows that restore sequence order, reservations in the node pool, and
// delivery of contiguous runs to the store. Everything runs under the
// reader's store lock.
#include <string.h>

#include "ContentFilteredTopicImpl.h"
#include "DataReaderImpl.h"
#include "DiscoveryParameterCodec.h"
#include "DataReaderImplReliable.h"
#include "DomainParticipantImpl.h"
#include "QNDDSTypePlugin.h"
#include "QNLog.h"
#include "QNMemPool.h"
#include "QNSedp.h"
#include "QNTypeToString.h"
#include "SPDPParticipantData.h"
#include "SubscriberImpl.h"
#include "VendorTimeForm.h"


// Sequence numbers as signed 64-bit values, so distances never wrap.
static QN_INT64 sn64(const DDS_SequenceNumber_t& s)
{
    // The high half goes through the unsigned 32-bit type first, so a negative value does not
    // spread its sign and the shift stays defined. High 1 and low 5 give 4294967301.
    return (QN_INT64)(((QN_UINT64)(QN_UINT32)s.high << 32) | s.low);
}

// Inverse of sn64: arithmetic is done on the 64-bit form and converted back here before it is
// stored in a writer's state.
static DDS_SequenceNumber_t snOf(QN_INT64 v)
{
    DDS_SequenceNumber_t s;
    s.high = (QN_INT32)((QN_UINT64)v >> 32);
    s.low = (QN_UINT32)v;
    return s;
}

// The window size must be a power of two, because the mask replaces a modulo. Numbers start at 1,
// so with a window of 4 the numbers 1 to 4 use slots 0 to 3 and number 5 uses slot 0 again. With a
// window of 1 every number lands in slot 0.
static QN_UINT32 slotOf(const WriterSampleList* w, QN_INT64 seq)
{
    return (QN_UINT32)(seq - 1) & (w->m_recvWindowSize - 1);
}

// Counts on the reader, and also on the writer when there is one; callers pass NULL for an unknown
// writer or for an event kept only on the reader. The kind is used directly as an index into the
// writer's counters.
static void countRecv(DataReaderImpl* dr, WriterSampleList* w, DDS_RTPS_MESSAGE_KIND kind)
{
    QNMsgStatisticsInfoCountRecv(&dr->m_msgInfo, kind);
    if (w != NULL) {
        QNMsgStatisticsInfoAdd(&w->m_recvCount[kind], 1);
    }
}

// Builds the receive state of one remote writer and enters it in the reader's map, returning NULL
// without a map or memory. The writer should not have an entry yet, since the assignment to the
// map simply replaces the pointer.
WriterSampleList* WriterSampleListNew(DataReaderImpl* dr, const GUID_t* writerId)
{
    WriterSampleMap* map = dr->m_recvQueue.m_writerSampleList;
    if (map == NULL) {
        return NULL;
    }
    WriterSampleList* w = (WriterSampleList*)QNMalloc(NULL, sizeof(WriterSampleList));
    ReceivedWindowNode* win = (ReceivedWindowNode*)QNMalloc(NULL, sizeof(ReceivedWindowNode));
    // Both allocations are tried before this test, so one branch covers either of them failing.
    // Nothing has been entered in the map at this point, so releasing the two blocks undoes
    // everything.
    if (w == NULL || win == NULL) {
        QNDealloc(NULL, w);
        QNDealloc(NULL, win);
        return NULL;
    }
    // Zeroing also sets the highest received and highest reserved numbers to 0, one below the
    // first valid number, which reads as nothing received and nothing reserved.
    memset((void*)w, 0, sizeof(*w));
    win->m_sampleNode = NULL;
    w->m_writerId = *writerId;
    w->m_isAlive = 1;
    // The maximum stands for a value not known yet. DataReaderImplDataRTPSCheck tests for exactly
    // this value and limits how far ahead a sample may be while it is still there.
    w->m_historySeq = SEQUENCENUMBER_MAXIMUM;
    w->m_maxFreeFragInfoNum = 16;
    w->m_recvedSamples = win;
    // One slot is the smallest power of two. A best-effort writer keeps this size, while a
    // reliable one grows from it when a sample arrives ahead of the delivering number.
    w->m_recvWindowSize = 1;
    w->m_expectNum = SEQUENCENUMBER_START;
    w->m_deliveringNum = SEQUENCENUMBER_START;
    w->m_lifeSpan = INFINITE_DURATION;
    (*map)[*writerId] = w;
    return w;
}

// Undoes WriterSampleListNew and gives back what the writer still holds: waiting samples, reserved
// units, fragment state and the map entry. The pointer is invalid afterwards.
void WriterSampleListDelete(DataReaderImpl* dr, WriterSampleList* w)
{
    // Every number from the delivering one up to the highest reservation
    // holds one unit; past a reliable window (a sample under reassembly
    // reserves without growing it) there is no slot to look at. A
    // best-effort writer's single slot holds at most one.
    QN_INT64 first = sn64(w->m_deliveringNum);
    QN_INT64 last = sn64(w->m_maxReservedSeqNum);
    QN_INT64 span = last - first + 1;
    // With delivering number 5, highest reservation 9 and a window of 4, the span is 5: one unit
    // is added back directly and the loop handles the remaining four through their slots. A span
    // of zero or less means that nothing is reserved, and the loop does not run.
    if (span > (QN_INT64)w->m_recvWindowSize) {
        if (dr->m_qos.reliability.kind == DDS_RELIABLE_RELIABILITY_QOS) {
            dr->m_recvQueue.m_dataSampleMgr.m_curAvailSampleNum += (QN_UINT32)(span - w->m_recvWindowSize);
        }
        span = w->m_recvWindowSize;
    }
    for (QN_INT64 i = 0; i < span; ++i) {
        ReceivedWindowNode* slot = &w->m_recvedSamples[slotOf(w, first + i)];
        DataSampleNode* n = slot->m_sampleNode;
        slot->m_sampleNode = NULL;
        if (n != NULL && n != DATA_SAMPLE_NODE_GAP_MARKER) {
            // Takes back the count that DataReaderImplDataWriterStoreData added to the instance
            // for a sample waiting in the window. The test against zero keeps the counter from
            // wrapping.
            if (n->m_ownerInstance != NULL && n->m_ownerInstance->m_notStoredSample > 0) {
                n->m_ownerInstance->m_notStoredSample--;
            }
            n->m_ownerInstance = NULL;
            DataSampleNodeMgrReturnSample(dr, n);
        } else {
            // An empty slot or a gap marker has no node to recycle, but its number still holds a
            // reserved unit, and the NULL call returns just that.
            DataSampleNodeMgrReturnSample(dr, NULL);
        }
    }
    WriterSampleListReleaseFragInfos(dr, w);
    if (dr->m_recvQueue.m_writerSampleList != NULL) {
        // The key is read from the list itself, so the entry has to be erased before the list is
        // freed at the end.
        dr->m_recvQueue.m_writerSampleList->erase(w->m_writerId);
    }
    // lookupWriter would otherwise go on returning the freed list for the next sample with this
    // writer's id.
    if (dr->m_lastWriterInfo == w) {
        dr->m_lastWriterInfo = NULL;
        dr->m_lastRemoteWriterId = GUID_UNKNOWN;
    }
    WriterSampleListReleaseQualityEval(w);
    QNDealloc(NULL, w->m_recvedSamples);
    QNDealloc(NULL, w);
}

// Finds the writer's receive state, with a one-entry cache in front of the map so that a run of
// samples from one writer skips the search. Without useCache the cache is neither read nor
// changed. An unknown writer gives NULL and leaves the cached entry as it was.
static WriterSampleList* lookupWriter(DataReaderImpl* dr, const GUID_t& srcId, bool useCache)
{
    if (useCache && dr->m_lastWriterInfo != NULL && GUIDCompare(&srcId, &dr->m_lastRemoteWriterId) == 0) {
        return dr->m_lastWriterInfo;
    }
    WriterSampleMap* map = dr->m_recvQueue.m_writerSampleList;
    if (map == NULL) {
        return NULL;
    }
    WriterSampleMap::iterator it = map->find(srcId);
    if (it == map->end()) {
        return NULL;
    }
    if (useCache) {
        dr->m_lastRemoteWriterId = srcId;
        dr->m_lastWriterInfo = it->second;
    }
    return it->second;
}

// Reports a sample refused because the pool gave no node. Callers pass the handle from the inline
// QoS, since without a node the payload has not been read; for a keyed sample without a key hash
// the status may therefore name no instance.
static void rejectBySamplesLimit(DataReaderImpl* dr, const DDS_InstanceHandle_t& handle)
{
    dr->m_sampleRejectedStatus.total_count++;
    dr->m_sampleRejectedStatus.total_count_change++;
    dr->m_sampleRejectedStatus.last_instance_handle = handle;
    dr->m_sampleRejectedStatus.last_reason = 2; /* by samples limit */
    DataReaderImplInfoPlainStatus(dr, DDS_SAMPLE_REJECTED_STATUS);
}

static void recvInfo(DataSampleNode* n, const RTPSReceiver* r)
{
    n->m_info.recive_order = r->m_recvBufOrder;
    n->m_info.is_batch_end = r->m_isBatchEnd;
    // The locator is cleared rather than filled in, so a reused node does not show what an earlier
    // use left there.
    memset(&n->m_info.recive_locator, 0, sizeof(n->m_info.recive_locator));
}

// The payload of the current sample: from the chain's read position to the
// receiver's next offset, which must lie inside the block.
static bool payloadLength(const MessageBlock* payload, const RTPSReceiver* r, QN_UINT32* len)
{
    // A missing payload is accepted as length 0, so the callers have to test the pointer
    // themselves before they decode.
    if (payload == NULL) {
        *len = 0;
        return true;
    }
    // Both bounds matter: the lower one keeps the unsigned subtraction below from wrapping, the
    // upper one keeps the sample inside the written bytes. Read position 100, next offset 148 and
    // write position 200 give a length of 48.
    if (r->m_nextMsgOffset < payload->m_rdPtr || r->m_nextMsgOffset > payload->m_wrPtr) {
        return false;
    }
    *len = r->m_nextMsgOffset - payload->m_rdPtr;
    return true;
}

// Decodes one sample into the node's sample object and passes on the decoder's result, negative on
// failure. The object must exist already, which ensureSampleObject takes care of.
static QN_INT32 deserializeInto(DataReaderImpl* dr, const GUID_t* srcId, DataSampleNode* node, MessageBlock* payload,
                                QN_UINT32 len)
{
    // Bound the decoder to this sample's bytes, whatever follows in the block.
    MessageBlock view = *payload;
    // The bounds are set on a copy of the block header, so the payload's own read and write
    // positions stay as they were. The batch loop relies on this and advances the read position
    // itself.
    view.m_wrPtr = payload->m_rdPtr + len;
    // Cutting the chain keeps the decoder from running on into a following block once this
    // sample's bytes are used up.
    view.m_cont = NULL;
    return DataReaderImplDeserialize(dr, srcId, node->m_littleEndian, &view, node, node->m_payloadData);
}

// The node's sample object, kept across loans; false after logging.
static bool ensureSampleObject(DataReaderImpl* dr, DataSampleNode* node)
{
    QNDDSTypePlugin* tp = dr->m_relatedTypePlugin;
    // An object left from the node's last use is decoded into again, so creation is paid only for
    // a node without one. markNotAlive is what takes the object away.
    if (node->m_payloadData == NULL) {
        node->m_payloadData = tp->m_createSampleFunc(dr->m_memPool, 1, tp->m_typeSupport);
        if (node->m_payloadData == NULL) {
            DR_LOG(QNLOG_ERROR, "reader(%s %s %s) invoke createSampleFunc failed.", GuidToString(&dr->m_guid),
                   dr->m_relatedTopic->m_description.m_topicName, dr->m_relatedTopic->m_description.m_typeName);
            return false;
        }
    }
    return true;
}

// The instance named by a key-only payload: a builtin sample's GUID
// parameter, or a user type's serialized key through its plug-in. 0 with
// the handle set.
static QN_INT32 readKey(DataReaderImpl* dr, const GUID_t* srcId, DataSampleNode* node, MessageBlock* payload,
                        bool littleEndian)
{
    DDS_InstanceHandle_t* handle = &node->m_info.instance_handle;
    // The two top bits of an RTPS entity kind mark a builtin entity. Its samples are parameter
    // lists, so the key is found by parameter id and no type plug-in is needed.
    if ((dr->m_guid.m_entityId.entityKind & 0xC0) == 0xC0) {
        const EntityId_t& w = srcId->m_entityId;
        QN_UINT16 id = 0;
        if (memcmp(&w, &ENTITYID_SPDP_BUILTIN_PARTICIPANT_WRITER, sizeof(w)) == 0) {
            id = PID_PARTICIPANT_GUID;
        } else if (memcmp(&w, &ENTITYID_SEDP_BUILTIN_PUBLICATIONS_WRITER, sizeof(w)) == 0 ||
                   memcmp(&w, &ENTITYID_SEDP_BUILTIN_SUBSCRIPTIONS_WRITER, sizeof(w)) == 0) {
            id = PID_ENDPOINT_GUID;
        } else {
            // Builtin writers other than the participant and endpoint announcers have no key
            // parameter known here, so the caller drops their key-only samples as unreadable.
            return -1;
        }
        return DiscoveryReadKeyHandle(payload, littleEndian, id, handle);
    }
    QNDDSTypePlugin* tp = dr->m_relatedTypePlugin;
    // The key is decoded into a full sample object, because the hash below is computed from such
    // an object. This may create one, which markNotAlive removes again afterwards.
    if (tp == NULL || tp->m_deserializeKeyFunc == NULL || !ensureSampleObject(dr, node)) {
        return -1;
    }
    CDRDeserializer cdr;
    CDRDeserializerInitial(&cdr, payload, littleEndian);
    if (tp->m_deserializeKeyFunc(node->m_payloadData, &cdr, dr->m_memPool, tp->m_typeSupport) < 0) {
        return -2;
    }
    // The different negative results end up in the warning written by findKeyOnlyInstance: -1 for
    // no way to read a key, -2 for a key that failed to decode, -3 for a failed hash. A builtin
    // key passes on the result of DiscoveryReadKeyHandle instead.
    return DataReaderGetKeyHash(dr, node->m_payloadData, handle) == 0 ? 0 : -3;
}

// A DATA without data (a dispose or unregister) names its instance by the
// key hash or, without one, by the serialized key it carries. A key that
// cannot be read drops only this sample: it passes on as filtered out, so
// its number still counts as received and the stream goes on.
static void findKeyOnlyInstance(DataReaderImpl* dr, WriterSampleList* w, const GUID_t* srcId, DataSampleNode* node,
                                MessageBlock* payload, QN_UINT32 len, bool littleEndian)
{
    // A type without keys needs no handle, and a valid one from the inline QoS saves reading the
    // payload.
    if (!dr->m_hasKey || node->m_info.instance_handle.valid) {
        return;
    }
    // Starting from failure means that an absent or empty payload takes the same path as a key
    // that could not be decoded.
    QN_INT32 r = -1;
    if (payload != NULL && len > 0) {
        MessageBlock view = *payload;
        view.m_wrPtr = payload->m_rdPtr + len;
        view.m_cont = NULL;
        r = readKey(dr, srcId, node, &view, littleEndian);
    }
    if (r != 0) {
        // A failed read may have left something in the handle, so it is reset before the node
        // travels on.
        node->m_info.instance_handle = DDS_HANDLE_NIL_NATIVE;
        node->m_filtered = 1;
        countRecv(dr, w, RTPS_MSG_INVALID);
        DR_LOG(QNLOG_WARNING, "reader(%s %s %s) drop sample without data from writer(%s): no key(%d).",
               GuidToString(&dr->m_guid), dr->m_relatedTopic->m_description.m_topicName,
               dr->m_relatedTopic->m_description.m_typeName, GuidToString2(srcId), (int)r);
    }
}

// A dispose or unregister carries no sample object.
static void markNotAlive(DataReaderImpl* dr, DataSampleNode* node)
{
    // Has to run after findKeyOnlyInstance, which may use the sample object to read the key. Later
    // steps take a NULL m_payloadData as the sign of a dispose or unregister, so the object must
    // be gone before the node is delivered.
    QNDDSTypePlugin* tp = dr->m_relatedTypePlugin;
    const STATUSINFO st = node->m_statusInfo;
    // The dispose flag is looked at first, so a status that carries both dispose and unregister
    // ends as disposed.
    node->m_info.instance_state = StatusInfoIsDisposed(st) ? DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE
                                      : DDS_NOT_ALIVE_NO_WRITERS_INSTANCE_STATE;
    if (node->m_payloadData != NULL) {
        tp->m_destroySampleFunc(dr->m_memPool, node->m_payloadData, tp->m_typeSupport);
        node->m_payloadData = NULL;
    }
}

// A discovery announcement endpoint discovery will not keep (its bound is
// reached) passes as filtered out: its number counts as received, so the
// writer's stream goes on, and nothing of it is stored.
static bool discoveryKeeps(DataReaderImpl* dr, const MessageBlock* payload, QN_UINT32 len, bool littleEndian)
{
    // Answers yes without asking discovery for user readers, for samples without payload and for a
    // reader not attached to a participant.
    if ((dr->m_guid.m_entityId.entityKind & 0xC0) != 0xC0 || payload == NULL || dr->m_parent == NULL ||
        dr->m_parent->m_owner == NULL) {
        return true;
    }
    MessageBlock view = *payload;
    view.m_wrPtr = payload->m_rdPtr + len;
    view.m_cont = NULL;
    return QNSedpKeepsAnnouncement(dr->m_parent->m_owner->m_sedp, &dr->m_guid, &view, littleEndian);
}

// Fills a loaned node from the message and decodes it, in the order bounds, content filter,
// discovery bound, decoding, key hash. A result of 0 also covers filtered samples, which the
// caller handles like others so that their numbers count. On a negative result the node belongs to
// the caller, who has to give it back.
QN_INT32 DataReaderImplFillDataSampleNode(DataReaderImpl* dr, WriterSampleList* w, DataSampleNode* node,
                                          const GUID_t* srcId, const DDS_SequenceNumber_t* seqNum,
                                          const ParameterList* inlineQos, const RTPSReceiver* receiver,
                                          bool needDeserialize, bool alreadyDeserialize, bool littleEndian,
                                          MessageBlock* payload)
{
    node->m_ownerWriter = w;
    w->m_curCoherentSeqNum = inlineQos->m_paraInfo.m_coherentNum;
    node->m_isPartialSample = 0;
    node->m_timeStamp = receiver->m_receivedTimeStamp;
    // This is the receiver's current source time. For a batch it is updated sample by sample
    // before the call, so the order there matters.
    node->m_info.source_timestamp = receiver->m_timestamp;
    // The handle may still be invalid here; then the serialized key or, further down, the decoded
    // sample supplies it.
    node->m_info.instance_handle = inlineQos->m_paraInfo.m_handle;
    node->m_statusInfo = inlineQos->m_paraInfo.m_statusInfo;
    node->m_info.write_sequence_number = *seqNum;
    GUIDToDDS_InstanceHandle(srcId, &node->m_info.publication_handle);
    node->m_info.publication_handle.valid = 1;
    node->m_filtered = 0;
    node->m_littleEndian = littleEndian;
    // Samples on this path are decoded before they are stored, so no pointer into the receive
    // buffer is kept, unlike in onDataRapid.
    node->m_rawPayload = NULL;
    if (needDeserialize) {
        node->m_info.instance_state = DDS_ALIVE_INSTANCE_STATE;
        QN_UINT32 len = 0;
        if (!payloadLength(payload, receiver, &len)) {
            return DATA_READER_MALFORMED_SAMPLE;
        }
        // The filter works on the serialized bytes, so a sample it rejects is never decoded. It
        // gets its own bounded view, which leaves the payload position for the decoder unchanged.
        if (dr->m_contentFilterTopic != NULL && payload != NULL) {
            MessageBlock view = *payload;
            view.m_wrPtr = payload->m_rdPtr + len;
            view.m_cont = NULL;
            node->m_filtered = !ContentFilteredTopicEvaluateFilterExp(dr->m_contentFilterTopic, &view, littleEndian);
        }
        if (!node->m_filtered && !alreadyDeserialize) {
            node->m_filtered = !discoveryKeeps(dr, payload, len, littleEndian);
        }
        if (!node->m_filtered && !alreadyDeserialize) {
            if (!ensureSampleObject(dr, node)) {
                return -1;
            }
            // Discovery samples of other vendors hold their durations as a fraction.
            VendorTimeFormScope timeForm((dr->m_guid.m_entityId.entityKind & 0xC0) == 0xC0 &&
                                         RTPSVendorWritesFraction(&receiver->m_header.m_vendorId));
            QN_INT32 r = payload != NULL ? deserializeInto(dr, srcId, node, payload, len) : -1;
            if (r < 0) {
                DR_LOG(QNLOG_ERROR, "reader(%s %s %s) deserialize sample failed(%d).", GuidToString(&dr->m_guid),
                        dr->m_relatedTopic->m_description.m_topicName,
                        dr->m_relatedTopic->m_description.m_typeName, (int)r);
                // Bytes that do not decode are kept apart from a payload that is missing, because
                // callers hand this code on to DataReaderImplWriteOffMalformed.
                return payload != NULL ? DATA_READER_MALFORMED_SAMPLE : -1;
            }
        }
    } else {
        QN_UINT32 len = 0;
        if (!payloadLength(payload, receiver, &len)) {
            // Bad bounds are no error for a key-only sample. With length 0 the payload is ignored,
            // and the sample either uses the handle from the inline QoS or, for a keyed type,
            // passes as filtered out.
            len = 0;
        }
        findKeyOnlyInstance(dr, w, srcId, node, payload, len, littleEndian);
        markNotAlive(dr, node);
    }
    // Last source of the handle for a keyed sample that came without a key hash. A filtered sample
    // was not decoded, and its reused object may hold older content, so it must not be hashed.
    if (dr->m_hasKey && !node->m_info.instance_handle.valid && node->m_payloadData != NULL && !node->m_filtered) {
        QN_INT32 r = DataReaderGetKeyHash(dr, node->m_payloadData, &node->m_info.instance_handle);
        if (r != 0) {
            DR_LOG(QNLOG_ERROR, "reader(%s %s %s) get keyHash failed(%d).", GuidToString(&dr->m_guid),
                    dr->m_relatedTopic->m_description.m_topicName, dr->m_relatedTopic->m_description.m_typeName,
                    (int)r);
            return -2;
        }
    }
    return 0;
}

// Decides from the sequence number alone whether a sample is wanted: 1 to take it, 0 to drop it.
// It changes no state; on acceptance requestedNum tells the caller how many pool units to ask for,
// which may be 0.
QN_INT32 DataReaderImplDataRTPSCheck(DataReaderImpl* dr, const DDS_SequenceNumber_t* seqNum, QN_UINT32* requestedNum,
                                     WriterSampleList* w)
{
    *requestedNum = 1;
    const QN_INT64 s = sn64(*seqNum);
    // Numbers below the expected one belong to the contiguous run already received, so this is a
    // repeat.
    if (s < sn64(w->m_expectNum)) {
        return 0;
    }
    // Best effort never waits for missing numbers, so a jump forward is accepted and costs the one
    // unit set above.
    if (dr->m_qos.reliability.kind == DDS_BEST_EFFORT_RELIABILITY_QOS) {
        return 1;
    }
    const QN_INT64 d = s - sn64(w->m_deliveringNum);
    if (d < (QN_INT64)w->m_recvWindowSize) {
        // Within the window a filled slot means that the number has arrived or, with a gap marker,
        // that nothing more is expected for it.
        if (w->m_recvedSamples[slotOf(w, s)].m_sampleNode != NULL) {
            return 0;
        }
    } else if (sn64(w->m_historySeq) == sn64(SEQUENCENUMBER_MAXIMUM) && d > 1024) {
        // As long as m_historySeq holds its initial maximum, a sample beyond the window and more
        // than 1024 ahead is refused. With delivering number 1, sample 1026 is dropped here while
        // 1025 goes on to the next test.
        return 0;
    } else if (d >= (QN_INT64)READER_MAX_RECV_WINDOW) {
        return 0; // out of window: asked for again once the run has moved on
    }
    // Missing numbers are reserved along with the sample, so that they have room when they arrive.
    // With 3 as the highest reservation, sample 7 asks for 4 units, for 4 to 7; a late 5 then asks
    // for 0 because its unit is already held.
    const QN_INT64 reserve = s - sn64(w->m_maxReservedSeqNum);
    *requestedNum = reserve > 0 ? (QN_UINT32)reserve : 0;
    return 1;
}

// Enlarges the window until the given distance from the delivering number fits. If memory runs
// out, the old window and its samples stay in use unchanged and the result is -1.
static QN_INT32 growWindow(DataReaderImpl* dr, WriterSampleList* w, QN_UINT64 needed)
{
    QN_UINT32 size = w->m_recvWindowSize;
    // Doubling keeps the size a power of two, as slotOf requires. The size must exceed the
    // distance, not just equal it: from 4 slots, distance 5 leads to 8 and distance 8 to 16.
    while ((QN_UINT64)size <= needed) {
        size <<= 1;
    }
    ReceivedWindowNode* win = (ReceivedWindowNode*)QNMalloc(NULL, size * sizeof(ReceivedWindowNode));
    if (win == NULL) {
        DR_LOG(QNLOG_ERROR, "reader(%s) malloc for new recv windows size(%u) failed.", GuidToString(&dr->m_guid),
                size);
        return -1;
    }
    memset(win, 0, size * sizeof(ReceivedWindowNode));
    // Each live sequence number keeps the slot rule under the new mask.
    const QN_INT64 first = sn64(w->m_deliveringNum);
    // Slots cannot be copied straight across, since the new mask moves some of them. With
    // delivering number 3 and a growth from 4 to 8 slots, numbers 3 to 6 move from slots 2, 3, 0,
    // 1 to slots 2, 3, 4, 5.
    for (QN_UINT32 i = 0; i < w->m_recvWindowSize; ++i) {
        const QN_INT64 s = first + i;
        win[(QN_UINT32)(s - 1) & (size - 1)] = w->m_recvedSamples[slotOf(w, s)];
    }
    QNDealloc(NULL, w->m_recvedSamples);
    w->m_recvedSamples = win;
    w->m_recvWindowSize = size;
    return 0;
}

// Places an accepted node in its slot and moves the expected number over the run that is now
// complete. It delivers nothing; DataReaderImplDeliverData does that afterwards. On -1 the node
// was not placed and stays with the caller.
QN_INT32 DataReaderImplDataWriterStoreData(DataReaderImpl* dr, WriterSampleList* w, const DDS_SequenceNumber_t* seqNum,
                                           DataSampleNode* node)
{
    const QN_INT64 s = sn64(*seqNum);
    const QN_INT64 i = s - sn64(w->m_deliveringNum);
    // Only a reliable reader grows its window. The number has passed DataReaderImplDataRTPSCheck,
    // which bounds the distance and with it the size asked for here.
    if (dr->m_qos.reliability.kind == DDS_RELIABLE_RELIABILITY_QOS && i >= (QN_INT64)w->m_recvWindowSize &&
        growWindow(dr, w, (QN_UINT64)i) != 0) {
        return -1;
    }
    if (s > sn64(w->m_maxSeqNum)) {
        w->m_maxSeqNum = *seqNum;
    }
    // Samples waiting in the window are counted on their instance apart from those already in the
    // store.
    if (node->m_ownerInstance != NULL) {
        node->m_ownerInstance->m_notStoredSample++;
    }
    // With a single slot there is nothing to put in order. If a best-effort reader expects 2 and
    // gets 5, the delivering number becomes 5 and the expected one 6, so 2 to 4 are passed over
    // without being reported by the delivery loop.
    if (w->m_recvWindowSize == 1) {
        w->m_recvedSamples[0].m_sampleNode = node;
        w->m_deliveringNum = *seqNum;
        w->m_expectNum = snOf(s + 1);
        return 0;
    }
    w->m_recvedSamples[slotOf(w, s)].m_sampleNode = node;
    // Only the arrival of the expected number can lengthen the run. If 3 is expected, 4 and 5 are
    // waiting and 6 is missing, the arrival of 3 ends the walk at offset 3 and 6 becomes the
    // expected number.
    if (s == sn64(w->m_expectNum)) {
        QN_UINT32 off = 1;
        for (; off < w->m_recvWindowSize; ++off) {
            DataSampleNode* n = w->m_recvedSamples[slotOf(w, s + off)].m_sampleNode;
            // The marker is a special pointer without fields, so it must be ruled out before the
            // number is read. A number below s means that the walk has wrapped round to samples at
            // the start of the window that still wait for delivery.
            if (n == NULL || (n != DATA_SAMPLE_NODE_GAP_MARKER && sn64(n->m_info.write_sequence_number) < s)) {
                break;
            }
        }
        w->m_expectNum = snOf(s + off);
    }
    return 0;
}

// Moves the expected number over filled slots when they were not filled through the store step
// above. Gap markers are not NULL and so count as received. The loop is bounded by the window
// size, because in a completely full window it would otherwise never meet an empty slot.
void DataReaderImplMoveToNextExpectedNum(DataReaderImpl*, WriterSampleList* w)
{
    for (QN_UINT32 k = 0; k < w->m_recvWindowSize; ++k) {
        if (w->m_recvedSamples[slotOf(w, sn64(w->m_expectNum))].m_sampleNode == NULL) {
            break;
        }
        w->m_expectNum = snOf(sn64(w->m_expectNum) + 1);
    }
}

static bool isSpdpReader(const DataReaderImpl* dr)
{
    return memcmp(&dr->m_guid.m_entityId, &ENTITYID_SPDP_BUILTIN_PARTICIPANT_READER, sizeof(EntityId_t)) == 0;
}

static DomainParticipantImpl* participantOf(DataReaderImpl* dr)
{
    // Gives NULL for a reader without a subscriber; the builtin listener receives the result as it
    // is.
    return dr->m_parent != NULL ? dr->m_parent->m_owner : NULL;
}

// Takes the contiguous run out of the window, number by number, and hands each sample to the store
// and then to the listeners. The delivering number moves up with each step, which frees the slot
// for later numbers.
QN_INT32 DataReaderImplDeliverData(DataReaderImpl* dr, WriterSampleList* w)
{
    const QN_INT64 start = sn64(w->m_deliveringNum);
    const QN_INT64 m = sn64(w->m_maxSeqNum) - start;
    const QN_INT64 n = sn64(w->m_expectNum) - start;
    // The run ends at the expected number, at the highest number received or at the window size,
    // whichever comes first. With delivering number 3, highest 7 and expected 6, the limit is 3,
    // so 3, 4 and 5 go out and 7 waits for 6.
    QN_INT64 limit = n < m + 1 ? n : m + 1;
    if (limit > (QN_INT64)w->m_recvWindowSize) {
        limit = w->m_recvWindowSize;
    }
    for (QN_INT64 k = 0; k < limit; ++k) {
        const QN_INT64 s = sn64(w->m_deliveringNum);
        ReceivedWindowNode* slot = &w->m_recvedSamples[slotOf(w, s)];
        DataSampleNode* node = slot->m_sampleNode;
        // The slot is emptied before anything else happens to the node, so that neither a later
        // step nor the deletion of the writer finds the same node there again.
        slot->m_sampleNode = NULL;
        if (node == NULL || node == DATA_SAMPLE_NODE_GAP_MARKER) {
            // A number that the run passes without a sample is reported as lost, each as its own
            // range with equal start and end.
            dr->m_sampleLostStatus.total_count++;
            dr->m_sampleLostStatus.total_count_change++;
            GUIDToDDS_InstanceHandle(&w->m_writerId, &dr->m_sampleLostStatus.writer_handle);
            dr->m_sampleLostStatus.start_seq = dr->m_sampleLostStatus.end_seq = snOf(s);
            DataReaderImplInfoPlainStatus(dr, DDS_SAMPLE_LOST_STATUS);
            // Only a number up to the highest reservation holds a unit. Returning one for a number
            // beyond it would make the pool count more room than it has.
            if (s <= sn64(w->m_maxReservedSeqNum)) {
                DataSampleNodeMgrReturnSample(dr, NULL);
            }
            w->m_deliveringNum = snOf(s + 1);
            continue;
        }
        w->m_deliveringNum = node->m_info.write_sequence_number;
        QN_INT32 r = DataReaderImplStoreDataSample(dr, &w->m_writerId, node);
        // On a positive result the node returns to the pool without a call to any listener, and
        // the run goes on with the next number.
        if (r > 0) {
            DataSampleNodeMgrReturnSample(dr, node);
            w->m_deliveringNum = snOf(sn64(w->m_deliveringNum) + 1);
            continue;
        }
        DataReaderBuiltinDataReceivedFunc builtin = dr->m_builtinListener.m_builtinDataReceived;
        if (node->m_payloadData == NULL) {
            // The handle is copied out of the node, so the builtin listener gets a pointer to this
            // local copy rather than into a pooled node.
            DDS_InstanceHandle_t h = node->m_info.instance_handle;
            // The link to the instance is cut before the node goes back to the pool, so it does
            // not carry the old instance into its next use.
            node->m_ownerInstance = NULL;
            w->m_deliveringNum = snOf(sn64(w->m_deliveringNum) + 1);
            QN_INT32 lr = builtin != NULL ? builtin(participantOf(dr), &w->m_deliveringNum, NULL, &h,
                                                    &w->m_writerId)
                                          : 0;
            // User listeners run only if the builtin listener returned 0 or there is none. They
            // get NULL, since a dispose or unregister has no sample to show.
            if (lr == 0) {
                DataReaderImplInfoUser(dr, NULL);
            }
            DataSampleNodeMgrReturnSample(dr, node);
            // On the participant announcement reader the call ends after one dispose or
            // unregister. Nothing is skipped by that at the end, because the reservation update
            // there leaves this reader out.
            if (isSpdpReader(dr)) {
                return 0;
            }
            continue;
        }
        DataReaderImplUpdateQualityEvalInfo(dr, w, node);
        QN_INT32 lr = builtin != NULL ? builtin(participantOf(dr), &w->m_deliveringNum, node->m_payloadData,
                                                &node->m_info.instance_handle, &w->m_writerId)
                                      : 0;
        // A result of 1 rewinds the stream so that the same number is awaited again. For number 4
        // the expected number becomes 4 and the delivering one 3, which the common increment below
        // raises to 4; the highest received number drops by one to match.
        if (isSpdpReader(dr) && lr == 1) {
            w->m_expectNum = w->m_deliveringNum;
            w->m_maxSeqNum = snOf(sn64(w->m_maxSeqNum) - 1);
            w->m_deliveringNum = snOf(sn64(w->m_deliveringNum) - 1);
        } else if (lr == 0) {
            DataReaderImplInfoUser(dr, node);
        }
        countRecv(dr, NULL, RTPS_DELIVERED_DATA);
        w->m_deliveringNum = snOf(sn64(w->m_deliveringNum) + 1);
    }
    // Brings the reservation up to the run when gaps took it further. If 6 was reserved and the
    // run passed 9, the mark becomes 9, so sample 10 later asks for one unit and not for four.
    if (!isSpdpReader(dr) && sn64(w->m_maxReservedSeqNum) < sn64(w->m_deliveringNum)) {
        w->m_maxReservedSeqNum = snOf(sn64(w->m_deliveringNum) - 1);
    }
    return 0;
}

static bool encapsulationLittle(const QN_UINT8 id[2])
{
    // The second byte of the encapsulation identifier carries the byte order for plain CDR and for
    // parameter lists. The first byte is not looked at, and any other second byte reads as big
    // endian.
    return id[1] == CDR_LE[1] || id[1] == PL_CDR_LE[1];
}

// A node that never reached its window slot: the slot stays empty and gives
// the reserved unit back when the run passes it, so the node gives none.
static void giveBackUnplaced(DataReaderImpl* dr, WriterSampleList* w, DataSampleNode* node,
                             const DDS_SequenceNumber_t& seq)
{
    // If sample 7 fails after 4 to 7 were reserved, the unit for 7 has to stay held until the run
    // passes 7; returning it here as well would count it twice. DataReaderImplFillDataSampleNode
    // clears the flag when the node is next used.
    if (sn64(seq) <= sn64(w->m_maxReservedSeqNum)) {
        node->m_isPartialSample = 1;
    }
    DataSampleNodeMgrReturnSample(dr, node);
}

// Path for reliable readers and those with a builtin listener: check the number, loan a node, fill
// it, verify it, place it in the window, deliver the run. The number check comes first, so a
// repeat costs neither a node nor any decoding.
QN_INT32 DataReaderImplOnDataReceived(DataReaderImpl* dr, const GUID_t& srcId, Data& data, MessageBlock* payload,
                                      RTPSReceiver& receiver)
{
    WriterSampleList* w = lookupWriter(dr, srcId, true);
    if (w == NULL) {
        countRecv(dr, NULL, RTPS_MSG_UNKNOWN_WRITER_DATA);
        return 0;
    }
    QN_UINT32 requested = 0;
    QN_INT32 chk = DataReaderImplDataRTPSCheck(dr, &data.m_writerSN, &requested, w);
    if (chk < 1) {
        countRecv(dr, w, RTPS_MSG_DUPLICATE_DATA);
        return chk;
    }
    DataSampleNode* node = DataSampleNodeMgrLoanSample(dr, requested);
    // Nothing has been recorded for this number yet, so the same sample can still be accepted if
    // it arrives again when there is room.
    if (node == NULL) {
        countRecv(dr, w, RTPS_MSG_MAX_SAMPLES_LIMITS_DATA);
        rejectBySamplesLimit(dr, data.m_inlineQos.m_paraInfo.m_handle);
        return 0;
    }
    // Recorded directly after the loan, because giveBackUnplaced compares against this mark on
    // each failure below. With 0 requested units the mark is already at or above this number and
    // must not be lowered.
    if (requested != 0) {
        w->m_maxReservedSeqNum = data.m_writerSN;
    }
    // A key-only DATA (K without D) is a dispose or unregister: its payload
    // is the serialized key, not a sample.
    const bool needDes = (data.m_header.m_subMsgFlags & DATA_FLAG_DATA) != 0;
    const QN_INT32 filled = DataReaderImplFillDataSampleNode(dr, w, node, &srcId, &data.m_writerSN, &data.m_inlineQos,
                                                             &receiver, needDes, false,
                                                             encapsulationLittle(data.m_dataInfo.m_cdrType), payload);
    // The node goes back first, then the number is handed on together with the failure code, which
    // tells malformed bytes from other failures.
    if (filled < 0) {
        countRecv(dr, w, RTPS_MSG_INVALID);
        giveBackUnplaced(dr, w, node, data.m_writerSN);
        DataReaderImplWriteOffMalformed(dr, w, &data.m_writerSN, filled);
        return -1;
    }
    node->m_storeRst = DataReaderImplVerifyStoreSampleCondition(dr, node);
    // Only a negative result drops the sample here. Zero and positive results stay in m_storeRst
    // and travel with the node into the window.
    if (node->m_storeRst < 0) {
        giveBackUnplaced(dr, w, node, data.m_writerSN);
        return 0;
    }
    // A sample at or below the last NACK's highest number answers it; the
    // highest itself is the last repair of the request to come.
    const bool lastRepair = WriterSampleListRepairArrived(w, &data.m_writerSN, true);
    recvInfo(node, &receiver);
    QN_INT32 r = DataReaderImplDataWriterStoreData(dr, w, &data.m_writerSN, node);
    if (r < 0) {
        DR_LOG(QNLOG_ERROR, "reader(%s) store data to writer(%s) failed(%d).", GuidToString(&dr->m_guid),
                GuidToString2(&srcId), (int)r);
        if (node->m_ownerInstance != NULL && node->m_ownerInstance->m_notStoredSample > 0) {
            node->m_ownerInstance->m_notStoredSample--;
        }
        giveBackUnplaced(dr, w, node, data.m_writerSN);
        return -1;
    }
    countRecv(dr, w, RTPS_MSG_DATA);
    // The new sample may have closed a hole, so this can deliver several waiting samples at once,
    // or none if an earlier number is still missing.
    r = DataReaderImplDeliverData(dr, w);
    // Repair at round-trip speed: what is still missing is asked for now.
    if (lastRepair) {
        // Sent after the delivery, so the request is based on the window as it stands once the run
        // has moved on.
        DataReaderImplSendRepairRequest(dr, w);
    }
    return r;
}

// Best effort without a builtin listener: no window, strictly increasing
// numbers, and the sample decoded only if it is still stored after the
// listeners ran.
static QN_INT32 onDataRapid(DataReaderImpl* dr, const GUID_t& srcId, Data& data, MessageBlock* payload,
                            RTPSReceiver& receiver)
{
    WriterSampleList* w = lookupWriter(dr, srcId, true);
    if (w == NULL) {
        countRecv(dr, NULL, RTPS_MSG_INVALID);
        return 0;
    }
    // Counted before the number is looked at, so repeats and late samples also count as data on
    // this path.
    countRecv(dr, w, RTPS_MSG_DATA);
    if (sn64(data.m_writerSN) <= sn64(w->m_maxSeqNum)) {
        return 0;
    }
    // Raised before the node is loaned, so a sample that finds no room is still counted as seen
    // and a repeat of it is dropped.
    w->m_maxSeqNum = data.m_writerSN;
    DataSampleNode* node = DataSampleNodeMgrLoanSample(dr, 1);
    if (node == NULL) {
        rejectBySamplesLimit(dr, data.m_inlineQos.m_paraInfo.m_handle);
        return 0;
    }
    // A pooled node may still point to an instance from its last use; the right one is looked up
    // further down.
    node->m_ownerInstance = NULL;
    node->m_ownerWriter = w;
    GUIDToDDS_InstanceHandle(&srcId, &node->m_info.publication_handle);
    node->m_info.publication_handle.valid = 1;
    recvInfo(node, &receiver);
    w->m_curCoherentSeqNum = data.m_inlineQos.m_paraInfo.m_coherentNum;
    if (receiver.m_haveTimestamp) {
        node->m_timeStamp = receiver.m_receivedTimeStamp;
        node->m_info.source_timestamp = receiver.m_timestamp;
    }
    node->m_statusInfo = data.m_inlineQos.m_paraInfo.m_statusInfo;
    if (dr->m_hasKey) {
        node->m_info.instance_handle = data.m_inlineQos.m_paraInfo.m_handle;
    }
    node->m_info.write_sequence_number = data.m_writerSN;
    node->m_littleEndian = (data.m_header.m_subMsgFlags & 0x01) != 0;
    QN_UINT32 len = 0;
    if (!payloadLength(payload, &receiver, &len)) {
        countRecv(dr, w, RTPS_MSG_INVALID);
        DataSampleNodeMgrReturnSample(dr, node);
        return -1;
    }
    node->m_filtered = 0;
    const bool hasData = (data.m_header.m_subMsgFlags & DATA_FLAG_DATA) != 0;
    if (hasData && dr->m_contentFilterTopic != NULL && payload != NULL) {
        MessageBlock view = *payload;
        view.m_wrPtr = payload->m_rdPtr + len;
        view.m_cont = NULL;
        node->m_filtered = !ContentFilteredTopicEvaluateFilterExp(dr->m_contentFilterTopic, &view,
                                                                  encapsulationLittle(data.m_dataInfo.m_cdrType));
    }
    if (hasData && !node->m_filtered) {
        node->m_filtered = !discoveryKeeps(dr, payload, len, encapsulationLittle(data.m_dataInfo.m_cdrType));
    }
    // The node keeps a pointer into the receive buffer, and decoding is put off. The pointer holds
    // only while this call runs, so each path that leaves the node stored has to decode it and
    // clear the pointer before returning.
    node->m_rawPayload = payload;
    node->m_payloadLen = len;
    node->m_littleEndian = encapsulationLittle(data.m_dataInfo.m_cdrType);
    node->m_info.instance_state = DDS_ALIVE_INSTANCE_STATE;
    if (hasData) {
        // A filtered sample needs no object, since it will not be decoded.
        if (!node->m_filtered && !ensureSampleObject(dr, node)) {
            DataSampleNodeMgrReturnSample(dr, node);
            return -1;
        }
    } else {
        findKeyOnlyInstance(dr, w, &srcId, node, payload, len, node->m_littleEndian);
        markNotAlive(dr, node);
        node->m_rawPayload = NULL;
    }
    SubscriptionInstance* inst = DataReaderImplGetSampleInstance(dr, node);
    // Some cases cannot wait for the decoding after the listeners: a keyed sample without a handle
    // needs its key, no instance was found for the sample, or the data-arrived option is set in
    // the reader's configuration.
    if (node->m_payloadData != NULL && !node->m_filtered &&
        ((dr->m_hasKey && !node->m_info.instance_handle.valid) || inst == NULL || dr->m_drConfig.m_useDataArrived)) {
        QN_INT32 r = deserializeInto(dr, &srcId, node, payload, len);
        if (r < 0) {
            DR_LOG(QNLOG_ERROR, "reader(%s %s %s) deserialize sample failed(%d).", GuidToString(&dr->m_guid),
                    dr->m_relatedTopic->m_description.m_topicName, dr->m_relatedTopic->m_description.m_typeName,
                    (int)r);
            DataSampleNodeMgrReturnSample(dr, node);
            return -1;
        }
        // Marks the sample as decoded, so the step at the end does not decode it a second time.
        node->m_rawPayload = NULL;
        if (dr->m_hasKey && !node->m_info.instance_handle.valid) {
            DataReaderGetKeyHash(dr, node->m_payloadData, &node->m_info.instance_handle);
        }
    }
    node->m_storeRst = DataReaderImplVerifyStoreSampleCondition(dr, node);
    // Stricter than the windowed path: any result other than 0 drops the sample, as there is no
    // window in which it could wait.
    if (node->m_storeRst != 0) {
        DataSampleNodeMgrReturnSample(dr, node);
        return 0;
    }
    QN_INT32 r = DataReaderImplStoreDataSample(dr, &srcId, node);
    if (r != 0) {
        DataSampleNodeMgrReturnSample(dr, node);
        // A positive result only means that the sample was not kept, so the caller sees success; a
        // negative one is passed on as an error.
        return r > 0 ? 0 : r;
    }
    DataReaderImplUpdateQualityEvalInfo(dr, w, node);
    // A dispose or unregister has done its work once it is stored and announced, so its node
    // returns to the pool at once.
    if (node->m_payloadData == NULL) {
        DataReaderImplInfoUser(dr, NULL);
        node->m_ownerInstance = NULL;
        DataSampleNodeMgrReturnSample(dr, node);
        return 0;
    }
    DataReaderImplInfoUser(dr, node);
    countRecv(dr, NULL, RTPS_DELIVERED_DATA);
    DataSampleList* stored = &dr->m_recvQueue.m_storedSampleList;
    // Listeners may already have taken the sample. A stored node has a successor or is the list's
    // tail; a node that is neither has left the list, and decoding it would be wasted work.
    const bool stillStored = node->m_nextStoredSample != NULL || stored->m_taills == node;
    if (stillStored && node->m_rawPayload != NULL) {
        QN_INT32 dr2 = deserializeInto(dr, &srcId, node, payload, len);
        node->m_rawPayload = NULL;
        if (dr2 < 0) {
            // Never leave a sample pointing into a receive buffer the
            // transport reuses: it goes back to the pool.
            DR_LOG(QNLOG_ERROR, "reader(%s %s %s) deserialize sample failed(%d).", GuidToString(&dr->m_guid),
                    dr->m_relatedTopic->m_description.m_topicName, dr->m_relatedTopic->m_description.m_typeName,
                    (int)dr2);
            DataSampleNodeMgrReturnSample(dr, node);
            return -1;
        }
    }
    return 0;
}

// The two dispatch entries stay weak: the dispatch's own tests and
// benchmarks put counting receivers in their place.
QNDDS_TEST_SEAM QN_INT32 DataReaderImplOnDataReceivedRapid(DataReaderImpl* dr, const GUID_t& srcId, Data& data,
                                                                 MessageBlock* payload, RTPSReceiver& receiver)
{
    // Entry for a single DATA: checks the reader, takes the locks, records per-message state and
    // picks the receive path. A reader that is not enabled drops the sample and still returns 0.
    if (dr == NULL || dr->m_parent == NULL) {
        return -1;
    }
    if (receiver.m_recvBufState.m_bufferCount > 1) {
        receiver.m_recvBufState.m_nextOffset = 0;
    }
    // The returned flag has to go back unchanged to DataReaderImplUnlockInOrder, so that locking
    // and unlocking match.
    const bool withSub = DataReaderImplLockInOrder(dr);
    QN_INT32 r = 0;
    if (dr->m_base.m_enabled == ENABLED) {
        // Only the first thread to deliver is remembered; later deliveries leave the handle alone.
        if (dr->m_callBackHandle == 0) {
            dr->m_callBackHandle = pthread_self();
        }
        // Only our own extraFlags mean anything: the sender's version.
        const bool ownFlags = RTPSVendorOwnsExtraFlags(&receiver.m_header.m_vendorId);
        // For another vendor the version is set to zero rather than left alone, because the field
        // still holds the value from the previous message.
        dr->m_currentVersion[0] = ownFlags ? data.m_extraFlags[0] : 0;
        dr->m_currentVersion[1] = ownFlags ? data.m_extraFlags[1] : 0;
        dr->m_createTime = data.m_inlineQos.m_paraInfo.m_createTime;
        // Reliable readers need the window, and readers with a builtin listener get their
        // callbacks from the delivery loop. The remaining ones take the shorter path.
        if (dr->m_qos.reliability.kind == DDS_RELIABLE_RELIABILITY_QOS ||
            dr->m_builtinListener.m_builtinDataReceived != NULL) {
            r = DataReaderImplOnDataReceived(dr, srcId, data, payload, receiver);
        } else {
            r = onDataRapid(dr, srcId, data, payload, receiver);
        }
    }
    DataReaderImplUnlockInOrder(dr, withSub);
    return r;
}

// Walks the samples of one batch under a single lock, taking each through the same steps as a lone
// DATA. Sample data lies back to back in the payload, so the read position has to be moved along
// exactly.
QNDDS_TEST_SEAM QN_INT32 DataReaderImplOnDataBatchReceived(DataReaderImpl* dr, const GUID_t* srcId,
                                                                  const DataBatch* batch, MessageBlock* payload,
                                                                  RTPSReceiver* receiver)
{
    if (dr == NULL || dr->m_parent == NULL) {
        return -1;
    }
    const bool withSub = DataReaderImplLockInOrder(dr);
    QN_INT32 result = 0;
    // A block that runs once: a break from any early exit leads to the single unlock at the end.
    do {
        if (dr->m_base.m_enabled != ENABLED) {
            break;
        }
        if (dr->m_callBackHandle == 0) {
            dr->m_callBackHandle = pthread_self();
        }
        WriterSampleList* w = lookupWriter(dr, *srcId, false);
        if (w == NULL) {
            countRecv(dr, NULL, RTPS_MSG_INVALID);
            break;
        }
        const bool little = encapsulationLittle(batch->sampleListEncapsulationId);
        // The samples lie between here and the batch submessage's end, which
        // the walk gives as the next message offset.
        const QN_UINT32 batchEnd = receiver->m_nextMsgOffset;
        // Establishes that the read position is not past the batch's end. The loop keeps this
        // true, which is why the remaining length can be computed there by unsigned subtraction
        // without wrapping.
        if (payload == NULL || batchEnd < payload->m_rdPtr || batchEnd > payload->m_wrPtr) {
            countRecv(dr, w, RTPS_MSG_INVALID);
            result = -1;
            break;
        }
        bool stopped = false;
        // While this is set, notices to the application are held back, so a batch of many samples
        // ends in one call after the loop.
        dr->m_holdDataAvailable = true;
        for (QN_UINT32 i = 0; i < batch->batchSampleCount && !stopped; ++i) {
            const BatchSampleInfo* info = &batch->sampleInfoList[i];
            const QN_UINT8 f = info->flags[1];
            // Without the flag the numbers simply count up: in a batch starting at 100, entry 2 is
            // sample 102. With the flag and an offset of 5, the same entry is sample 105.
            const QN_INT64 sn = sn64(batch->firstSampleSN) + ((f & DATABATCH_SAMPLEINFO_OFFSETSN_FLAG) ? info->offsetSN : i);
            const DDS_SequenceNumber_t seq = snOf(sn);
            // Goes into the receiver's state, from which the node's source time is copied. An
            // entry without the flag therefore keeps the time that was last set.
            if (f & DATABATCH_SAMPLEINFO_TS_FLAG) {
                RTPSReceiverRecvInfoTimeStamp(receiver, &info->timestamp);
            }
            QN_UINT32 requested = 0;
            QN_INT32 chk = DataReaderImplDataRTPSCheck(dr, &seq, &requested, w);
            if (chk < 1) {
                countRecv(dr, w, RTPS_MSG_INVALID);
                result = chk;
                break;
            }
            // The sample's declared length must fit in what the batch still holds.
            if (info->serializedDataLength > batchEnd - payload->m_rdPtr) {
                countRecv(dr, w, RTPS_MSG_INVALID);
                result = -1;
                break;
            }
            DataSampleNode* node = DataSampleNodeMgrLoanSample(dr, requested);
            if (node == NULL) {
                rejectBySamplesLimit(dr, info->sampleInlineQos.m_paraInfo.m_handle);
                countRecv(dr, w, RTPS_MSG_DATA_BATCH);
                // Tells the caller that the pool was full, apart from 0 and from the negative
                // error results.
                result = 1;
                break;
            }
            if (requested != 0) {
                w->m_maxReservedSeqNum = seq;
            }
            // payloadLength takes the next message offset as the end of the sample, so it is
            // narrowed to this entry: read position 200 and length 48 give 248. The batch's real
            // end is restored after the loop.
            receiver->m_nextMsgOffset = payload->m_rdPtr + info->serializedDataLength;
            const bool needDes = (f & DATABATCH_SAMPLEINFO_DATA_FLAG) != 0;
            const QN_INT32 filled = DataReaderImplFillDataSampleNode(dr, w, node, srcId, &seq, &info->sampleInlineQos,
                                                                     receiver, needDes, false, little, payload);
            if (filled < 0) {
                giveBackUnplaced(dr, w, node, seq);
                countRecv(dr, w, RTPS_MSG_INVALID);
                DataReaderImplWriteOffMalformed(dr, w, &seq, filled);
                result = -1;
                break;
            }
            // The decoder worked on a copy, so the position is advanced by hand. It happens before
            // the verification because a refused sample continues with the next entry, which must
            // start at the right byte.
            payload->m_rdPtr = receiver->m_nextMsgOffset;
            node->m_storeRst = DataReaderImplVerifyStoreSampleCondition(dr, node);
            if (node->m_storeRst < 0) {
                giveBackUnplaced(dr, w, node, seq);
                continue;
            }
            recvInfo(node, receiver);
            if (DataReaderImplDataWriterStoreData(dr, w, &seq, node) < 0) {
                DR_LOG(QNLOG_ERROR, "reader(%s) store data to writer(%s) failed(%d).", GuidToString(&dr->m_guid),
                        GuidToString2(srcId), -1);
                if (node->m_ownerInstance != NULL && node->m_ownerInstance->m_notStoredSample > 0) {
                    node->m_ownerInstance->m_notStoredSample--;
                }
                giveBackUnplaced(dr, w, node, seq);
                result = -1;
                stopped = true;
                break;
            }
            // Delivering after each sample keeps the run short, so samples that arrive in order do
            // not pile up in the window.
            DataReaderImplDeliverData(dr, w);
        }
        dr->m_holdDataAvailable = false;
        // The hold is lifted first and the flag cleared before the call, so that this notice goes
        // out and is not made again after the next batch.
        if (dr->m_dataAvailableHeld) {
            dr->m_dataAvailableHeld = false;
            DataReaderImplInfoUser(dr, NULL);
        }
        // Counts the batch once as a whole, and only if the loop ended without an error or an
        // early stop.
        if (result == 0 && !stopped) {
            countRecv(dr, w, RTPS_MSG_DATA_BATCH);
        }
        receiver->m_nextMsgOffset = batchEnd;  // the next reader of this batch reads it whole again
    } while (0);
    DataReaderImplUnlockInOrder(dr, withSub);
    return result;
}

// The steps fragments and the reliable protocol share with whole samples.
WriterSampleList* DataReaderImplFindWriter(DataReaderImpl* dr, const GUID_t* srcId, bool useCache)
{
    // With useCache set, a writer found in the map also becomes the cached one, so callers share
    // that entry with the whole-sample path.
    return lookupWriter(dr, *srcId, useCache);
}

// Gives the other receive paths the same counting, including the rule that a NULL writer counts on
// the reader alone.
void DataReaderImplCountRecv(DataReaderImpl* dr, WriterSampleList* w, DDS_RTPS_MESSAGE_KIND kind)
{
    countRecv(dr, w, kind);
}

void DataReaderImplRejectBySamplesLimit(DataReaderImpl* dr, const DDS_InstanceHandle_t* handle)
{
    rejectBySamplesLimit(dr, *handle);
}

// The caller must already have raised m_maxReservedSeqNum to cover this number if it reserved
// units for it. Otherwise the node gives its unit back now, and the run would return it again when
// it passes the empty slot.
void DataReaderImplGiveBackUnplaced(DataReaderImpl* dr, WriterSampleList* w, DataSampleNode* node,
                                    const DDS_SequenceNumber_t* seqNum)
{
    giveBackUnplaced(dr, w, node, *seqNum);
}

void DataReaderImplSetRecvInfo(DataSampleNode* node, const RTPSReceiver* receiver)
{
    recvInfo(node, receiver);
}

// Can be called again for the same node: an existing object is kept, and false comes back only
// when a new one could not be created.
bool DataReaderImplEnsureSampleObject(DataReaderImpl* dr, DataSampleNode* node)
{
    return ensureSampleObject(dr, node);
}
