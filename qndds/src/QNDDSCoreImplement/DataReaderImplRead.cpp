// Read and take over the reader's store: selection by states and instance,
// copies into caller sequences or loans of the store's own nodes, loan
// return, and the instance queries. Everything runs under the subscriber's
// recursive lock; a loan of one sample allocates nothing.
#include <string.h>

#include "DataReaderImplRead.h"
#include "DomainParticipantImpl.h"
#include "ParticipantMessageData.h"
#include "QNCustomerXmlParser.h"
#include "QNDDSEntitySeams.h"
#include "QNDDSTypePlugin.h"
#include "QNMemPool.h"
#include "QNTypeToString.h"
#include "SubscriberImpl.h"
#include "SubscriptionBuiltinTopicData.h"
#include "ParticipantBuiltinTopicData.h"
#include "PublicationBuiltinTopicData.h"
#include "TopicImpl.h"

namespace {

// A node given back while a rejected sample waits: the writer is asked again
// after the subscriber's lock is dropped, under the participant's lock
// first, so that ordinary reads never take the participant's lock.
struct PendingAck {
    // Set by giveBack together with writer, so writer means nothing while this is false. The GUID
    // is kept rather than a pointer, because the writer's list may be gone once the lock has been
    // dropped.
    bool wanted = false;
    GUID_t writer;
};

// Returns a node to the store and notes which writer to ask again. The owner fields are read
// first, since the node must not be touched after its return.
void giveBack(DataReaderImpl* dr, DataSampleNode* node, PendingAck* ack)
{
    if (dr->m_rejectedByInstance && node->m_ownerInstance != NULL) {
        // Cleared at the first node given back, so one rejection leads to one request and not to
        // one for each node of a large take.
        dr->m_rejectedByInstance = 0;
        if (node->m_ownerWriter != NULL) {
            ack->wanted = true;
            ack->writer = node->m_ownerWriter->m_writerId;
        }
    }
    DataSampleNodeMgrReturnSample(dr, node);
}

// Must be called after the scope holding the store lock has closed, because it takes the
// participant's lock before the store's.
void sendPendingAck(DataReaderImpl* dr, const PendingAck& ack)
{
    if (!ack.wanted || dr->m_parent == NULL || dr->m_parent->m_owner == NULL) {
        return;
    }
    if (DataReaderImplHoldsAnyStore() || QNThreadMutexHoldsOfCaller(&dr->m_parent->m_subRscLock) > 0) {
        // Called inside a hold of the caller (a listener): the participant's
        // lock cannot come first now, so the next give-back outside asks.
        dr->m_rejectedByInstance = 1;
        return;
    }
    DomainParticipantImpl* dp = dr->m_parent->m_owner;
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    DataReaderImplLockStore(dr);
    WriterSampleMap* map = dr->m_recvQueue.m_writerSampleList;
    if (map != NULL) {
        // Looked up again by GUID, as the writer may have been unmatched between the two holds;
        // then there is nobody to ask.
        WriterSampleMap::iterator it = map->find(ack.writer);
        if (it != map->end()) {
            DataReaderImplSendAckNack(dr, it->second);
        }
    }
    DataReaderImplUnlockStore(dr);
    QNThreadMutexRelease(&dp->m_dpRscLock);
}

const char* topicOf(DataReaderImpl* dr)
{
    return dr->m_relatedTopic->m_description.m_topicName;
}

const char* typeOf(DataReaderImpl* dr)
{
    return dr->m_relatedTopic->m_description.m_typeName;
}

bool inMask(QN_UINT32 mask, QN_UINT32 state)
{
    return (mask & state) != 0;
}

// Tests the states that belong to the instance; the sample state differs from node to node and is
// tested by the callers.
bool admits(const SubscriptionInstance* inst, const DataReaderReadOrTakeParams* p)
{
    return inMask(p->instanceMask, inst->m_instanceState) && inMask(p->viewMask, inst->m_viewState);
}

bool isAlive(const SubscriptionInstance* inst)
{
    return inst->m_instanceState == DDS_ALIVE_INSTANCE_STATE;
}

// A node on loan is never handed out again: a take could otherwise give a
// node back to the store while another loan still holds it.
bool available(const DataSampleNode* n)
{
    // m_taked also keeps out a keyed reader's not-alive node that takeNotAlive has marked but left
    // on its instance.
    return !n->m_loaned && !n->m_taked;
}

// Appends a chosen node to the delivered list and gathers what setRanks needs later: how many
// samples of the instance were chosen and the highest generation among them.
void collect(DataReaderImpl* dr, SubscriptionInstance* inst, DataSampleNode* node)
{
    // The states are stamped now, before delivery turns the view state to not new, so the samples
    // of a new instance chosen in one call all report the same view state.
    node->m_info.view_state = inst->m_viewState;
    node->m_info.instance_state = inst->m_instanceState;
    // The node may still carry a link from an earlier delivery; the list has to end here.
    node->m_nextDeliverSample = NULL;
    DataSampleList* l = &dr->m_recvQueue.m_deliveredList;
    if (l->m_taills != NULL) {
        l->m_taills->m_nextDeliverSample = node;
    } else {
        l->m_samples = node;
    }
    l->m_taills = node;
    l->m_curSamplesNum++;
    inst->m_sampleRank++;
    // A sample's generation is the sum of both counts: 2 disposals and 1 loss of writers give 3.
    const QN_UINT32 g = node->m_info.no_writers_generation_count + node->m_info.disposed_generation_count;
    if (g > inst->m_generationRank) {
        inst->m_generationRank = g;
    }
}

// The query expression itself is not evaluated: a query condition selects by its masks alone, and
// a warning is logged for each node chosen that way.
void warnQuery(DataReaderImpl* dr, const DataReaderReadOrTakeParams* p)
{
    const ReadConditionImpl* rc = (const ReadConditionImpl*)p->readCondition;
    if (rc != NULL && rc->m_base.m_kind == QUERY_CONDITION_KIND) {
        DR_LOG(QNLOG_WARNING, "reader(%s) QUERY_CONDITION is not supported yet.", GuidToString(&dr->m_guid));
    }
}

// Compared as signed numbers; the callers turn away a maxSamples of zero or less before they
// collect.
bool full(DataReaderImpl* dr, const DataReaderReadOrTakeParams* p)
{
    return (QN_INT32)dr->m_recvQueue.m_deliveredList.m_curSamplesNum >= p->maxSamples;
}

// The instance's samples oldest first, then its not-alive node.
void collectInstance(DataReaderImpl* dr, SubscriptionInstance* inst, const DataReaderReadOrTakeParams* p)
{
    if (!admits(inst, p)) {
        return;
    }
    // Both start from zero because collect counts up from them, and a value left from an earlier
    // call would shift the ranks.
    inst->m_sampleRank = 0;
    inst->m_generationRank = 0;
    for (DataSampleNode* n = inst->m_samples.m_samples; n != NULL && !full(dr, p); n = n->m_nextInstanceSample) {
        if (available(n) && inMask(p->sampleMask, n->m_info.sample_state)) {
            warnQuery(dr, p);
            collect(dr, inst, n);
        }
    }
    DataSampleNode* na = inst->m_notAliveNode;
    // The not-alive node tells of the state change itself and carries no data. It is not part of
    // m_samples, so it needs its own test for loan, room and sample state, and it comes after the
    // instance's data.
    if (!isAlive(inst) && na != NULL && available(na) && !full(dr, p) && inMask(p->sampleMask, na->m_info.sample_state)) {
        // Taken from the instance at this moment, so the node reports the present generation: with
        // m_disposedGenCount 2 and m_noWritersGenCount 1 its generation is 3.
        na->m_info.disposed_generation_count = inst->m_disposedGenCount;
        na->m_info.no_writers_generation_count = inst->m_noWritersGenCount;
        na->m_info.valid_data = 0;
        warnQuery(dr, p);
        collect(dr, inst, na);
    }
}

// Walks the stored list in its own order, so samples of different instances stay interleaved as
// they were stored instead of being grouped by instance.
void collectArrival(DataReaderImpl* dr, const DataReaderReadOrTakeParams* p)
{
    for (DataSampleNode* n = dr->m_recvQueue.m_storedSampleList.m_samples; n != NULL && !full(dr, p);
         n = n->m_nextStoredSample) {
        SubscriptionInstance* inst = n->m_ownerInstance;
        if (inst == NULL || !admits(inst, p) || !available(n) || !inMask(p->sampleMask, n->m_info.sample_state)) {
            continue;
        }
        // The stored list can hold not-alive nodes among the data, so they are recognised here and
        // get the instance's current counts.
        if (n == inst->m_notAliveNode) {
            n->m_info.disposed_generation_count = inst->m_disposedGenCount;
            n->m_info.no_writers_generation_count = inst->m_noWritersGenCount;
            n->m_info.valid_data = 0;
        }
        warnQuery(dr, p);
        collect(dr, inst, n);
    }
}

// With instance scope, ordered_access asks for order within one instance only, and the walk
// instance by instance already gives that.
bool orderedAcrossInstances(DataReaderImpl* dr)
{
    const DDS_PresentationQosPolicy& pr = dr->m_parent->m_qos.presentation;
    return pr.ordered_access && (pr.access_scope == DDS_TOPIC_PRESENTATION_QOS || pr.access_scope == DDS_GROUP_PRESENTATION_QOS);
}

// Each operation clears a single bit atomically and leaves the other status bits, which may change
// on another thread, as they are. The subscriber's bit goes too, although other readers share it.
void clearDataStatus(DataReaderImpl* dr)
{
    __atomic_and_fetch(&dr->m_base.m_statusMask, (QN_UINT16)~DDS_DATA_AVAILABLE_STATUS, __ATOMIC_RELAXED);
    __atomic_and_fetch(&dr->m_parent->m_base.m_statusMask, (QN_UINT16)~DDS_DATA_ON_READERS_STATUS, __ATOMIC_RELAXED);
}

// Steps shared by both variants: enabled, the condition's masks, the
// emptied delivered list and the sequence rules.
DDS_ReturnCode_t prologue(DataReaderImpl* dr, DataReaderReadOrTakeParams* p, bool keyed)
{
    if (dr->m_base.m_enabled != ENABLED) {
        DR_DEBUG(dr, keyed ? 420 : 405, "reader(%s) is not enabled(%d).", GuidToString(&dr->m_guid),
                 (int)dr->m_base.m_enabled);
        return DDS_RETCODE_NOT_ENABLED;
    }
    if (p->readCondition != NULL) {
        ReadConditionImpl* rc = (ReadConditionImpl*)p->readCondition;
        // A condition made by another reader is refused. Otherwise its masks replace those passed
        // in, so the collecting code needs to know about masks only.
        if (rc->m_owner != dr) {
            DR_DEBUG(dr, keyed ? 421 : 406,
                     "reader(%s) parameter readCondition(%p) is not belongs to this reader(%p).",
                     GuidToString(&dr->m_guid), (void*)rc, (void*)dr);
            return DDS_RETCODE_PRECONDITION_NOT_MET;
        }
        p->sampleMask = rc->m_sampleMask;
        p->viewMask = rc->m_viewMask;
        p->instanceMask = rc->m_instanceMask;
    }
    // Drops what the last call delivered; collect relies on a null tail to recognise an empty
    // list.
    memset(&dr->m_recvQueue.m_deliveredList, 0, sizeof(DataSampleList));
    clearDataStatus(dr);
    DDS_SampleInfoSeq* infos = p->sampleInfos;
    if (infos == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    const QN_INT32 len = (QN_INT32)DDS_SampleInfoSeq_get_length(infos);
    const QN_INT32 max = (QN_INT32)DDS_SampleInfoSeq_get_maximum(infos);
    const bool owned = DDS_SampleInfoSeq_has_ownership(infos) != 0;
    // Data and infos are filled with the same index, so both sequences must agree on length,
    // capacity and ownership. The data sequence is typed by the caller, hence its properties
    // arrive as plain fields.
    if (len != p->dataSeqLen || max != p->dataSeqMaxLen || owned != (p->dataSeq_has_ownership != 0)) {
        DR_DEBUG(dr, keyed ? 422 : 407,
                 "reader(%s) the length(%d %d) maximum_length(%d %d) owned(%d %d) properties in parameter must be same.",
                 GuidToString(&dr->m_guid), (int)len, (int)p->dataSeqLen, (int)max, (int)p->dataSeqMaxLen, (int)owned,
                 (int)p->dataSeq_has_ownership);
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    // A sequence that does not own its buffer can take neither copies nor a loan.
    if (!owned) {
        DR_DEBUG(dr, keyed ? 423 : 408, "reader(%s) when maximun_length(%u) greater than 0 ownership(%d) must be true.",
                 GuidToString(&dr->m_guid), (unsigned)max, (int)owned);
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    // A capacity of zero asks for a loan and sets no bound; otherwise capacity limits the copies,
    // so 10 slots with maxSamples 2147483647 give at most 10.
    if (max > 0 && p->maxSamples > max) {
        p->maxSamples = max;
    }
    return DDS_RETCODE_OK;
}

// Works on a copy of the block's descriptor, so the read and write positions of the stored one do
// not move. The end is set to this sample's payload length and the chain is cut, which keeps the
// decoder inside this sample. A negative result means failure.
QN_INT32 decodeRaw(DataReaderImpl* dr, DataSampleNode* node, void* sample)
{
    MessageBlock view = *node->m_rawPayload;
    view.m_wrPtr = view.m_rdPtr + node->m_payloadLen;
    view.m_cont = NULL;
    return DataReaderImplDeserialize(dr, NULL, node->m_littleEndian, &view, node, sample);
}

// A node still held serialized is decoded once, in place.
bool decodeInPlace(DataReaderImpl* dr, DataSampleNode* node)
{
    if (node->m_rawPayload == NULL) {
        return true;
    }
    // A node without a payload object has nowhere to decode to and counts as failed.
    QN_INT32 r = node->m_payloadData != NULL ? decodeRaw(dr, node, node->m_payloadData) : -1;
    // Cleared on failure as well, so decoding is tried once; from here on a null pointer means
    // there is nothing left to decode.
    node->m_rawPayload = NULL;
    if (r < 0) {
        DR_LOG(QNLOG_ERROR, "reader(%s %s %s) deserialize sample failed(%d).", GuidToString(&dr->m_guid), topicOf(dr),
               typeOf(dr), (int)r);
        return false;
    }
    return true;
}

// Calling it twice for one node does no harm, as the count drops only on the change from not read
// to read. Not-alive nodes carry no valid data and are left out of the count; the test above zero
// keeps it from wrapping.
void markRead(DataSampleNode* node, SubscriptionInstance* inst)
{
    if (node->m_info.sample_state == DDS_NOT_READ_SAMPLE_STATE) {
        node->m_info.sample_state = DDS_READ_SAMPLE_STATE;
        if (node->m_info.valid_data && inst->m_notReadStateSampleNum > 0) {
            inst->m_notReadStateSampleNum--;
        }
    }
}

// A taken not-alive node: read, and its instance goes once nothing is left.
void takeNotAlive(DataReaderImpl* dr, DataSampleNode* node)
{
    SubscriptionInstance* inst = node->m_ownerInstance;
    node->m_taked = 1;
    node->m_info.sample_state = DDS_READ_SAMPLE_STATE;
    // A reader without key keeps its one instance, so just the node leaves the stored list.
    if (!dr->m_hasKey) {
        DataReaderImplRemoveFromSampleList(&dr->m_recvQueue.m_storedSampleList, node);
        return;
    }
    // An instance goes only when it has lost its writers and no stored, not stored or loaned
    // sample remains; a disposed instance stays. The loan count must already be lowered for the
    // node being returned.
    if (inst->m_instanceState == DDS_NOT_ALIVE_NO_WRITERS_INSTANCE_STATE && inst->m_samples.m_curSamplesNum == 0 &&
        inst->m_notStoredSample == 0 && inst->m_loanedSampleNum == 0 && dr->m_recvQueue.m_instances != NULL) {
        // Out of the map first, so that no lookup finds an instance being cleaned up. The handle
        // is read from the node, which must not be used after the cleanup.
        dr->m_recvQueue.m_instances->erase(node->m_info.instance_handle);
        SubscriptionInstanceCleanup(dr, inst);
    }
}

// Must run once per collected node, in delivery order, as it counts m_sampleRank down: three
// samples get the ranks 2, 1 and 0.
void setRanks(SubscriptionInstance* inst, DataSampleNode* node)
{
    const QN_UINT32 g = node->m_info.disposed_generation_count + node->m_info.no_writers_generation_count;
    inst->m_sampleRank--;
    node->m_info.sample_rank = inst->m_sampleRank;
    // Distance to the newest generation in this delivery: samples of generations 0 and 1 get 1 and
    // 0. The absolute rank measures against the instance as it is now, so with counts 2 and 1 a
    // sample of generation 1 gets 2.
    node->m_info.generation_rank = inst->m_generationRank - g;
    node->m_info.absolute_generation_rank = inst->m_disposedGenCount + inst->m_noWritersGenCount - g;
}

void* destinationOf(const DataReaderReadOrTakeParams* p, QN_UINT32 i)
{
    // Widened to size_t so the offset cannot wrap in 32 bits; index 3 with dataSize 40 lies 120
    // bytes in. With a non-zero dataSeqBufferType the slot holds the sample's address rather than
    // the sample.
    QN_INT8* at = p->dataSeqBuffer + (size_t)i * p->dataSize;
    return p->dataSeqBufferType != 0 ? *(void**)at : (void*)at;
}

// Copies node by node and settles each one before the next, so after an error dataCount still
// tells how many samples reached the caller.
DDS_ReturnCode_t deliverCopies(DataReaderImpl* dr, DataReaderReadOrTakeParams* p, PendingAck* ack)
{
    DataSampleNode* next = NULL;
    for (DataSampleNode* node = dr->m_recvQueue.m_deliveredList.m_samples; node != NULL; node = next) {
        // Fetched before the node is settled, because giving it back may let the store reuse it.
        next = node->m_nextDeliverSample;
        SubscriptionInstance* inst = node->m_ownerInstance;
        inst->m_viewState = DDS_NOT_NEW_VIEW_STATE;
        setRanks(inst, node);
        if (!decodeInPlace(dr, node)) {
            // A sample that cannot be decoded leaves the store even on a plain read; otherwise
            // later calls would stop at it again.
            giveBack(dr, node, ack);
            return DDS_RETCODE_ERROR;
        }
        // The length grows before the slot is used, since a reference is asked for by an index
        // within the length.
        DDS_SampleInfoSeq_set_length(p->sampleInfos, p->dataCount + 1);
        *DDS_SampleInfoSeq_get_reference(p->sampleInfos, p->dataCount) = node->m_info;
        if (!DataReaderCopySample(dr, destinationOf(p, p->dataCount), node->m_payloadData)) {
            // Takes the info back so that infos and data end at the same count; the node stays in
            // the store, neither read nor taken.
            DDS_SampleInfoSeq_set_length(p->sampleInfos, p->dataCount);
            DR_LOG(QNLOG_ERROR, "reader(%s %s %s) copy sample to user provided space failed.",
                   GuidToString(&dr->m_guid), topicOf(dr), typeOf(dr));
            return DDS_RETCODE_ERROR;
        }
        p->dataCount++;
        // Settled after its info was copied, so a first read still reports the sample as not read.
        // A node with data returns to the store, while a not-alive node or one without payload
        // goes through takeNotAlive.
        if (!p->isTake) {
            markRead(node, inst);
        } else if (node->m_payloadData != NULL && node != inst->m_notAliveNode) {
            giveBack(dr, node, ack);
        } else {
            takeNotAlive(dr, node);
        }
    }
    return DDS_RETCODE_OK;
}

// Hands out pointers into the store's own nodes instead of copies. The nodes stay marked until
// DataReaderImplReturnLoan undoes the marks, and that call also does the reading or taking proper.
DDS_ReturnCode_t deliverLoan(DataReaderImpl* dr, DataReaderReadOrTakeParams* p, PendingAck* ack)
{
    const QN_UINT32 n = dr->m_recvQueue.m_deliveredList.m_curSamplesNum;
    // Decoded first, so a failure leaves nothing marked on loan; a sample
    // that cannot be decoded is not kept.
    for (DataSampleNode* node = dr->m_recvQueue.m_deliveredList.m_samples; node != NULL;
         node = node->m_nextDeliverSample) {
        if (!decodeInPlace(dr, node)) {
            giveBack(dr, node, ack);
            return DDS_RETCODE_ERROR;
        }
    }
    DDS_SampleInfo** infoArray;
    void** dataArray;
    // A loan of one sample uses two fields of the reader as its arrays. A non-null m_bufferedInfo
    // means that slot is out, so a second loan of one sample gets arrays from the pool.
    if (n == 1 && dr->m_bufferedInfo == NULL) {
        infoArray = &dr->m_bufferedInfo;
        dataArray = &dr->m_bufferDataPtr;
    } else {
        infoArray = (DDS_SampleInfo**)QNMalloc(dr->m_memPool, n * sizeof(void*));
        dataArray = (void**)QNMalloc(dr->m_memPool, n * sizeof(void*));
        if (infoArray == NULL || dataArray == NULL) {
            DR_LOG(QNLOG_ERROR, "reader(%s) malloc(%u) for loaned pointerArray failed(%p %p).",
                   GuidToString(&dr->m_guid), (unsigned)n, (void*)infoArray, (void*)dataArray);
            QNDealloc(dr->m_memPool, infoArray);
            QNDealloc(dr->m_memPool, dataArray);
            return DDS_RETCODE_ERROR;
        }
    }
    p->isLoan = 1;
    for (DataSampleNode* node = dr->m_recvQueue.m_deliveredList.m_samples; node != NULL;
         node = node->m_nextDeliverSample) {
        SubscriptionInstance* inst = node->m_ownerInstance;
        inst->m_viewState = DDS_NOT_NEW_VIEW_STATE;
        setRanks(inst, node);
        // Keeps later calls from choosing the node again, while the instance's loan count keeps
        // takeNotAlive from removing the instance under the caller.
        node->m_loaned = 1;
        inst->m_loanedSampleNum++;
        if (p->isTake) {
            // Only marked here; the node leaves the store when the loan comes back.
            node->m_taked = 1;
        }
        // Points into the node itself; for the single-sample slot this store also marks the slot
        // as in use.
        infoArray[p->dataCount] = &node->m_info;
        dataArray[p->dataCount] = node->m_payloadData;
        p->dataCount++;
    }
    p->dataPtrArray = dataArray;
    DR_DEBUG(dr, dr->m_hasKey ? 434 : 416, "reader(%s) loan sample to user bufferedInfo(%p) curSampleNum(%u)",
             GuidToString(&dr->m_guid), (void*)dr->m_bufferedInfo, (unsigned)n);
    DDS_SampleInfoSeq_loan_discontiguous(p->sampleInfos, infoArray, n, n);
    // Binds the loan to this reader and to its data array; the return compares both before it
    // touches a node.
    DDS_SampleInfoSeq_set_reader_and_data_ptr(p->sampleInfos, dr, dataArray);
    dr->m_loanedNum += n;
    return DDS_RETCODE_OK;
}

// Picks loan or copies by the data sequence's capacity: 0 lends, anything else copies.
DDS_ReturnCode_t deliver(DataReaderImpl* dr, DataReaderReadOrTakeParams* p, bool keyed, PendingAck* ack)
{
    if (dr->m_recvQueue.m_deliveredList.m_curSamplesNum == 0) {
        DR_DEBUG(dr, keyed ? 433 : 415, "reader(%s) read/take no data.", GuidToString(&dr->m_guid));
        return DDS_RETCODE_NO_DATA;
    }
    DDS_ReturnCode_t r = p->dataSeqMaxLen == 0 ? deliverLoan(dr, p, ack) : deliverCopies(dr, p, ack);
    // Recomputed after a failed delivery too, because nodes may have been read, taken or given
    // back before the error.
    DataReaderImplSetReadConditonTriggerValue(dr);
    return r;
}

// A reader without key may have no map, which counts as an unknown handle.
SubscriptionInstance* instanceOf(DataReaderImpl* dr, const DDS_InstanceHandle_t& h)
{
    InstanceMap* map = dr->m_recvQueue.m_instances;
    if (map == NULL) {
        return NULL;
    }
    InstanceMap::iterator it = map->find(h);
    return it == map->end() ? NULL : it->second;
}

// The instance after an unknown handle: from the owner of the oldest stored
// sample on, the first whose handle orders after it.
SubscriptionInstance* firstAfter(DataReaderImpl* dr, const DDS_InstanceHandle_t* h)
{
    // With an empty store there is no place to start from, and the caller answers that with no
    // data.
    DataSampleNode* oldest = dr->m_recvQueue.m_storedSampleList.m_samples;
    SubscriptionInstance* inst = oldest != NULL ? oldest->m_ownerInstance : NULL;
    while (inst != NULL && DDS_InstanceHandle_t_Compare(&inst->m_handle, h) <= 0) {
        inst = inst->m_nextInstance;
    }
    return inst;
}

} // namespace

static DDS_ReturnCode_t readOrTakeNoKey(DataReaderImpl* dr, DataReaderReadOrTakeParams* p, PendingAck* ack);

// Three ways to select: no handle takes from all instances, a handle alone names one instance, and
// a handle with isNext starts at the instance after it.
static DDS_ReturnCode_t readOrTakeKeyed(DataReaderImpl* dr, DataReaderReadOrTakeParams* p, PendingAck* ack)
{
    DDS_ReturnCode_t r = prologue(dr, p, true);
    if (r != DDS_RETCODE_OK) {
        return r;
    }
    DR_DEBUG(dr, 424,
             "reader(%s) read/take(%d) with mask(%u %u %u) maxSamples(%u) handle(%s) isNext(%d) dataSize(%u) data(%d %d %d)",
             GuidToString(&dr->m_guid), (int)p->isTake, (unsigned)p->sampleMask, (unsigned)p->viewMask,
             (unsigned)p->instanceMask, (unsigned)p->maxSamples, p->handle != NULL ? "set" : "nil", (int)p->isNext,
             (unsigned)p->dataSize, (int)p->dataSeqLen, (int)p->dataSeqMaxLen, (int)p->dataSeq_has_ownership);
    // Tested after the prologue, so even a call asking for nothing resolves the condition's masks,
    // clears the data statuses and has its sequences checked.
    if (p->maxSamples <= 0) {
        return DDS_RETCODE_NO_DATA;
    }
    ReceivedSampleQueue* q = &dr->m_recvQueue;
    if (p->handle == NULL) {
        if (orderedAcrossInstances(dr)) {
            collectArrival(dr, p);
        } else {
            for (SubscriptionInstance* i = q->m_createdInstances.m_head; i != NULL && !full(dr, p);
                 i = i->m_nextInstance) {
                collectInstance(dr, i, p);
            }
        }
        return deliver(dr, p, true, ack);
    }
    SubscriptionInstance* known = instanceOf(dr, *p->handle);
    if (!p->isNext) {
        // Naming one instance needs a handle the reader knows; with isNext an unknown one is
        // accepted, and the search goes by handle order instead.
        if (known == NULL) {
            DR_DEBUG(dr, 425, "reader(%s) read/take instance invalid parameter handle(%s)", GuidToString(&dr->m_guid),
                     "unknown");
            return DDS_RETCODE_BAD_PARAMETER;
        }
        collectInstance(dr, known, p);
        return deliver(dr, p, true, ack);
    }
    // A known handle continues with its successor in creation order. An unknown one, perhaps of an
    // instance removed since the last call, lets an iteration go on through firstAfter.
    SubscriptionInstance* start = known != NULL ? known->m_nextInstance : firstAfter(dr, p->handle);
    if (start == NULL) {
        DR_DEBUG(dr, 426, "reader(%s) read/take next instance(%s) valid(%d) current size(%u) is null.",
                 GuidToString(&dr->m_guid), "given", (int)p->handle->valid, (unsigned)q->m_createdInstances.m_count);
        return DDS_RETCODE_NO_DATA;
    }
    // Stops at the first instance that yields anything, so one call returns samples of a single
    // instance; instances without a match are passed over.
    for (SubscriptionInstance* i = start; i != NULL && q->m_deliveredList.m_curSamplesNum == 0; i = i->m_nextInstance) {
        collectInstance(dr, i, p);
    }
    return deliver(dr, p, true, ack);
}

static DDS_ReturnCode_t readOrTakeNoKey(DataReaderImpl* dr, DataReaderReadOrTakeParams* p, PendingAck* ack)
{
    DDS_ReturnCode_t r = prologue(dr, p, false);
    if (r != DDS_RETCODE_OK) {
        return r;
    }
    DR_DEBUG(dr, 409,
             "reader(%s) read/take(%d) with mask(%u %u %u) maxSamples(%u) handle(%s) isNext(%d) dataSize(%u) data(%d %d %d)",
             GuidToString(&dr->m_guid), (int)p->isTake, (unsigned)p->sampleMask, (unsigned)p->viewMask,
             (unsigned)p->instanceMask, (unsigned)p->maxSamples, p->handle != NULL ? "set" : "nil", (int)p->isNext,
             (unsigned)p->dataSize, (int)p->dataSeqLen, (int)p->dataSeqMaxLen, (int)p->dataSeq_has_ownership);
    // Without keys no valid handle can name an instance: asking for it is a bad parameter, and
    // asking for the one after it finds no data. A handle that is not valid is treated like none.
    if (p->handle != NULL && p->handle->valid) {
        if (!p->isNext) {
            DR_DEBUG(dr, 410, "reader(%s) read/take instance invalid parameter handle(%s)", GuidToString(&dr->m_guid),
                     "valid");
            return DDS_RETCODE_BAD_PARAMETER;
        }
        DR_DEBUG(dr, 411, "reader(%s) read/take next instance(%s) valid(%d) current size(%u) is null.",
                 GuidToString(&dr->m_guid), "given", 1, 1u);
        return DDS_RETCODE_NO_DATA;
    }
    if (p->maxSamples <= 0) {
        return DDS_RETCODE_NO_DATA;
    }
    // All samples belong to this one instance, so its states are tested once and the stored list
    // is walked directly.
    SubscriptionInstance* inst = dr->m_recvQueue.m_nokeyInstance;
    if (inst != NULL && admits(inst, p)) {
        inst->m_sampleRank = 0;
        inst->m_generationRank = 0;
        for (DataSampleNode* n = dr->m_recvQueue.m_storedSampleList.m_samples; n != NULL && !full(dr, p);
             n = n->m_nextStoredSample) {
            if (available(n) && inMask(p->sampleMask, n->m_info.sample_state)) {
                // For a reader without key the not-alive node is met in the stored list itself, so
                // it is refreshed here instead of in collectInstance.
                if (n == inst->m_notAliveNode) {
                    n->m_info.valid_data = 0;
                    n->m_info.no_writers_generation_count = inst->m_noWritersGenCount;
                    n->m_info.disposed_generation_count = inst->m_disposedGenCount;
                }
                warnQuery(dr, p);
                collect(dr, inst, n);
            }
        }
    }
    return deliver(dr, p, false, ack);
}

static DDS_ReturnCode_t readOrTake(DataReaderImpl* dr, DataReaderReadOrTakeParams* p, bool keyed)
{
    if (dr == NULL || p == NULL || dr->m_parent == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // -1 is the DDS value for an unlimited length; as a large positive number it passes the signed
    // comparisons that follow.
    if (p->maxSamples == -1) {
        p->maxSamples = 2147483647;
    }
    PendingAck ack;
    DDS_ReturnCode_t r;
    {
        // The inner block ends the hold before sendPendingAck, which otherwise would find the
        // store locked and just put the request off.
        DataReaderStoreLock lock(dr);
        // A reader without key that comes in through the keyed entry is still served by the
        // variant without key.
        r = keyed && dr->m_hasKey ? readOrTakeKeyed(dr, p, &ack) : readOrTakeNoKey(dr, p, &ack);
    }
    sendPendingAck(dr, ack);
    return r;
}

DDS_ReturnCode_t DataReaderImplReadOrTake(DataReaderImpl* dr, DataReaderReadOrTakeParams* p)
{
    return readOrTake(dr, p, true);
}

// Takes the variant without key whatever the reader's own setting is.
DDS_ReturnCode_t DataReaderImplReadOrTakeNoKey(DataReaderImpl* dr, DataReaderReadOrTakeParams* p)
{
    return readOrTake(dr, p, false);
}

// Ends a loan made by deliverLoan: lifts the marks, then reads or takes the nodes, and frees the
// pointer arrays.
DDS_ReturnCode_t DataReaderImplReturnLoan(DataReaderImpl* dr, void** dataBuffer, QN_INT32, DDS_SampleInfoSeq* infos)
{
    if (dr == NULL || infos == NULL || dr->m_parent == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    PendingAck ack;
    {
        DataReaderStoreLock lock(dr);
        void* readerPtr = NULL;
        void* dataPtr = NULL;
        DDS_SampleInfoSeq_get_reader_and_data_ptr(infos, &readerPtr, &dataPtr);
        // Both sequences must come from the same loan of this very reader; anything else is
        // refused before a node is changed.
        if (readerPtr != (void*)dr || dataPtr != (void*)dataBuffer || dataBuffer == NULL) {
            DR_LOG(QNLOG_ERROR, "paramter DDS_SampleInfo is not match with dataseq and datareader: %d %d.",
                   readerPtr != (void*)dr ? 1 : 0, dataPtr != (void*)dataBuffer ? 1 : 0);
            return DDS_RETCODE_PRECONDITION_NOT_MET;
        }
        DDS_SampleInfo** infoArray = DDS_SampleInfoSeq_get_discontiguous_buffer(infos);
        const QN_UINT32 n = DDS_SampleInfoSeq_get_length(infos);
        for (QN_UINT32 i = 0; infoArray != NULL && i < n; ++i) {
            // The loan stored the address of each node's m_info, and this cast gets the node back
            // from it, so m_info has to stay the first member of DataSampleNode.
            DataSampleNode* node = (DataSampleNode*)infoArray[i];
            SubscriptionInstance* inst = node->m_ownerInstance;
            inst->m_sampleRank = 0;
            inst->m_generationRank = 0;
            node->m_loaned = 0;
            // Lowered before the node is settled, since takeNotAlive removes an instance only at a
            // loan count of zero.
            if (inst->m_loanedSampleNum > 0) {
                inst->m_loanedSampleNum--;
            }
            // Three endings: a taken node with data goes back to the store, a taken one without
            // goes through takeNotAlive, and a node lent by a read is marked read now.
            if (node->m_taked && node->m_payloadData != NULL && node != inst->m_notAliveNode) {
                giveBack(dr, node, &ack);
            } else if (node->m_taked) {
                takeNotAlive(dr, node);
            } else {
                markRead(node, inst);
            }
        }
        // The address tells where the arrays came from: the reader's own slot is emptied for the
        // next loan, and arrays from the pool are freed.
        if (infoArray == &dr->m_bufferedInfo) {
            dr->m_bufferedInfo = NULL;
            dr->m_bufferDataPtr = NULL;
        } else {
            QNDealloc(dr->m_memPool, infoArray);
            QNDealloc(dr->m_memPool, dataBuffer);
        }
        // Bound to nothing now: a second return of the same loan is refused.
        DDS_SampleInfoSeq_set_reader_and_data_ptr(infos, NULL, NULL);
        // Bounded so the unsigned total stops at zero instead of wrapping.
        dr->m_loanedNum -= n < dr->m_loanedNum ? n : dr->m_loanedNum;
        DataReaderImplSetReadConditonTriggerValue(dr);
    }
    sendPendingAck(dr, ack);
    return DDS_RETCODE_OK;
}

// Delivers one sample not read before, without sequences or masks; the lock and the delayed
// request to the writer work as in readOrTake.
DDS_ReturnCode_t DataReaderImplReadOrTakeNextSample(DataReaderImpl* dr, void* sample, DDS_SampleInfo* info,
                                                    bool isTake)
{
    if (dr == NULL || info == NULL || dr->m_parent == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    PendingAck ack;
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    {
        DataReaderStoreLock lock(dr);
        if (dr->m_base.m_enabled != ENABLED) {
            return DDS_RETCODE_NOT_ENABLED;
        }
        clearDataStatus(dr);
        ReceivedSampleQueue* q = &dr->m_recvQueue;
        DataSampleNode* chosen = NULL;
        SubscriptionInstance* inst = NULL;
        // Without keys, or with a scope wider than one instance, the oldest unread sample in the
        // store is chosen; otherwise the first instance with unread samples is used up before the
        // next.
        if (!dr->m_hasKey || dr->m_parent->m_qos.presentation.access_scope != DDS_INSTANCE_PRESENTATION_QOS) {
            for (DataSampleNode* n = q->m_storedSampleList.m_samples; n != NULL; n = n->m_nextStoredSample) {
                if (available(n) && n->m_info.sample_state == DDS_NOT_READ_SAMPLE_STATE && n->m_ownerInstance != NULL) {
                    chosen = n;
                    break;
                }
            }
            inst = chosen != NULL ? chosen->m_ownerInstance : NULL;
        } else {
            for (inst = q->m_createdInstances.m_head; inst != NULL && inst->m_notReadStateSampleNum == 0;
                 inst = inst->m_nextInstance) {
            }
            if (inst != NULL) {
                for (DataSampleNode* n = inst->m_samples.m_samples; n != NULL; n = n->m_nextInstanceSample) {
                    if (available(n) && n->m_info.sample_state == DDS_NOT_READ_SAMPLE_STATE) {
                        chosen = n;
                        break;
                    }
                }
                DataSampleNode* na = inst->m_notAliveNode;
                if (chosen == NULL && !isAlive(inst) && available(na) &&
                    na->m_info.sample_state == DDS_NOT_READ_SAMPLE_STATE) {
                    chosen = na;
                }
            }
        }
        if (chosen == NULL) {
            return DDS_RETCODE_NO_DATA;
        }
        // The list merely serves collect here and is emptied again afterwards, so no later code
        // finds this node in it.
        memset(&q->m_deliveredList, 0, sizeof(DataSampleList));
        // From zero, collect raises the rank to 1 and setRanks lowers it again, so a single sample
        // reports rank 0 and generation rank 0.
        inst->m_sampleRank = 0;
        inst->m_generationRank = 0;
        if (chosen == inst->m_notAliveNode) {
            chosen->m_info.valid_data = 0;
            chosen->m_info.disposed_generation_count = inst->m_disposedGenCount;
            chosen->m_info.no_writers_generation_count = inst->m_noWritersGenCount;
        }
        collect(dr, inst, chosen);
        memset(&q->m_deliveredList, 0, sizeof(DataSampleList));
        inst->m_viewState = DDS_NOT_NEW_VIEW_STATE;
        setRanks(inst, chosen);
        *info = chosen->m_info;
        const bool notAlive = chosen == inst->m_notAliveNode;
        // Marked after the info was copied out, so the caller sees the sample as not read.
        chosen->m_info.sample_state = DDS_READ_SAMPLE_STATE;
        if (!notAlive && inst->m_notReadStateSampleNum > 0) {
            inst->m_notReadStateSampleNum--;
        }
        DataReaderImplSetReadConditonTriggerValue(dr);
        if (chosen->m_rawPayload != NULL) {
            // Decoded straight into the caller's sample, which saves a copy on a take. After a
            // read the node stays and its serialized form is dropped, so its own payload is filled
            // from the caller's sample.
            QN_INT32 r = sample != NULL ? decodeRaw(dr, chosen, sample) : -1;
            chosen->m_rawPayload = NULL;
            if (r < 0) {
                DR_LOG(QNLOG_ERROR, "deserialize sample failed (topic: %s, type: %s, PID: 0x%04x).", topicOf(dr),
                       typeOf(dr), (unsigned)-r);
                // Already counted read: nothing of it stays unread.
                chosen->m_info.sample_state = DDS_READ_SAMPLE_STATE;
                giveBack(dr, chosen, &ack);
                result = DDS_RETCODE_ERROR;
            } else if (!isTake && !DataReaderCopySample(dr, chosen->m_payloadData, sample)) {
                DR_LOG(QNLOG_ERROR, "copy sample to user provided space failed.");
            }
        } else if (sample != NULL && chosen->m_payloadData != NULL &&
                   !DataReaderCopySample(dr, sample, chosen->m_payloadData)) {
            DR_LOG(QNLOG_ERROR, "copy sample to user provided space failed.");
        }
        // On a decoding error the node has already been given back, so testing the result prevents
        // a second return. A not-alive node is just marked read, even on a take.
        if (result == DDS_RETCODE_OK && isTake && !notAlive) {
            giveBack(dr, chosen, &ack);
        }
    }
    sendPendingAck(dr, ack);
    return result;
}

DDS_ReturnCode_t DataReaderImplLoanRecvBuffer(DataReaderImpl*, DDS_SampleInfo*)
{
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DataReaderImplReturnRecvBuffer(DataReaderImpl*, DDS_SampleInfo*)
{
    return DDS_RETCODE_OK;
}

bool DataReaderCopySample(DataReaderImpl* dr, void* dst, const void* src)
{
    // A not-alive node may have no payload; copying nothing counts as success and leaves the
    // destination as it was.
    if (src == NULL) {
        return true;
    }
    if (dst == NULL) {
        return false;
    }
    const EntityId_t& id = dr->m_guid.m_entityId;
    // In RTPS the two top bits of the entity kind mark a built-in entity. Their samples have fixed
    // types with copy functions of their own; a built-in reader not listed here goes on to the
    // type plugin.
    if ((id.entityKind & 0xC0) == 0xC0) {
        if (memcmp(&id, &ENTITYID_SPDP_BUILTIN_PARTICIPANT_READER, sizeof(id)) == 0) {
            return DDS_ParticipantBuiltinTopicDataCopy((DDS_ParticipantBuiltinTopicData*)dst,
                                                       (const DDS_ParticipantBuiltinTopicData*)src);
        }
        if (memcmp(&id, &ENTITYID_SEDP_BUILTIN_PUBLICATIONS_READER, sizeof(id)) == 0) {
            // The publication and subscription copies report success as 0, hence the comparison;
            // the participant and message copies are passed on as they come.
            return DDS_PublicationBuiltinTopicDataCopy((DDS_PublicationBuiltinTopicData*)dst,
                                                       (const DDS_PublicationBuiltinTopicData*)src) == 0;
        }
        if (memcmp(&id, &ENTITYID_SEDP_BUILTIN_SUBSCRIPTIONS_READER, sizeof(id)) == 0) {
            return DDS_SubscriptionBuiltinTopicDataCopy((DDS_SubscriptionBuiltinTopicData*)dst,
                                                        (const DDS_SubscriptionBuiltinTopicData*)src) == 0;
        }
        if (memcmp(&id, &ENTITYID_P2P_BUILTIN_PARTICIPANT_MESSAGE_READER, sizeof(id)) == 0) {
            return ParticipantMessageDataCopySample((ParticipantMessageData*)dst, (const ParticipantMessageData*)src,
                                                    NULL, NULL);
        }
    }
    QNDDSTypePlugin* tp = dr->m_relatedTypePlugin;
    // A reader without plugin or copy function cannot copy, which callers treat like a failed
    // copy.
    return tp != NULL && tp->m_copySampleFunc != NULL &&
           tp->m_copySampleFunc(dst, src, dr->m_memPool, tp->m_typeSupport) != 0;
}

// Answers from the counters without walking the samples; count is the number of samples held for
// the instance.
static bool instanceHasData(const SubscriptionInstance* inst, QN_UINT32 count, QN_UINT32 sampleMask,
                            QN_UINT32 viewMask, QN_UINT32 instanceMask)
{
    if (!inMask(instanceMask, inst->m_instanceState) || !inMask(viewMask, inst->m_viewState)) {
        return false;
    }
    // Fewer unread than held means some are read: with 5 held and 2 unread, 3 are.
    if (inMask(sampleMask, DDS_READ_SAMPLE_STATE) && inst->m_notReadStateSampleNum < count) {
        return true;
    }
    if (inMask(sampleMask, DDS_NOT_READ_SAMPLE_STATE) && inst->m_notReadStateSampleNum != 0) {
        return true;
    }
    const DataSampleNode* na = inst->m_notAliveNode;
    // The unread counter leaves the not-alive node out, so it is judged by its own sample state
    // unless it was taken.
    return !isAlive(inst) && na != NULL && !na->m_taked && inMask(sampleMask, na->m_info.sample_state);
}

bool DataReaderImplContainsData(DataReaderImpl* dr, QN_UINT32 sampleMask, QN_UINT32 viewMask, QN_UINT32 instanceMask)
{
    if (dr == NULL || dr->m_parent == NULL) {
        return false;
    }
    DataReaderStoreLock lock(dr);
    ReceivedSampleQueue* q = &dr->m_recvQueue;
    if (!dr->m_hasKey) {
        // Without keys the whole stored list belongs to the one instance, so its length serves as
        // the count.
        return q->m_nokeyInstance != NULL &&
               instanceHasData(q->m_nokeyInstance, q->m_storedSampleList.m_curSamplesNum, sampleMask, viewMask,
                               instanceMask);
    }
    if (q->m_instances == NULL) {
        return false;
    }
    for (InstanceMap::iterator it = q->m_instances->begin(); it != q->m_instances->end(); ++it) {
        if (instanceHasData(it->second, it->second->m_samples.m_curSamplesNum, sampleMask, viewMask, instanceMask)) {
            return true;
        }
    }
    return false;
}

// Keys of bounded types hash from a stack buffer: no allocation per sample.
QN_INT32 DataReaderGetKeyHash(DataReaderImpl* dr, const void* sample, DDS_InstanceHandle_t* handle)
{
    // Samples without key all share the nil handle, and that is a success.
    if (!dr->m_hasKey) {
        *handle = DDS_HANDLE_NIL_NATIVE;
        return 0;
    }
    QNDDSTypePlugin* tp = dr->m_relatedTypePlugin;
    if (tp == NULL || tp->m_getKeyHashFunc == NULL || sample == NULL) {
        return -1;
    }
    // 0xFFFFFFFF means the key has no fixed upper bound; then the size of this sample's own key is
    // asked for. If that cannot be told either, the size stays 0 and is refused below.
    QN_UINT32 size = tp->m_getMaxKeySizeFunc != NULL ? tp->m_getMaxKeySizeFunc(tp->m_typeSupport) : 0xFFFFFFFFu;
    if (size == 0xFFFFFFFFu) {
        size = tp->m_getKeySizeFunc != NULL ? tp->m_getKeySizeFunc(sample, 0, tp->m_typeSupport) : 0;
    }
    QN_INT8 local[256];
    // Up to 256 bytes use the stack, so a 16-byte key allocates nothing while a 300-byte key does.
    // Comparing buf with local later decides whether there is something to free.
    QN_INT8* buf = size <= sizeof(local) ? local : (QN_INT8*)QNMalloc(NULL, size);
    MessageBlock block;
    if (buf == NULL || size == 0 || !MessageBlockInit(&block, buf, size, NULL, false)) {
        DR_LOG(QNLOG_ERROR, "initial MessageBlock failed.(%d)", (int)size);
        if (buf != local) {
            QNDealloc(NULL, buf);
        }
        return -1;
    }
    CDRSerializer cdr;
    CDRSerializerInitial(&cdr, &block, false);
    QN_INT32 r = tp->m_getKeyHashFunc(sample, &cdr, handle, tp->m_typeSupport);
    if (buf != local) {
        QNDealloc(NULL, buf);
    }
    // Non-negative results become 0, since DataReaderImplLookupInstance takes any other value as
    // failure. The handle is marked valid on success only.
    if (r >= 0) {
        handle->valid = 1;
        return 0;
    }
    return r;
}

// Rebuilds the key fields from the serialized key kept with the instance, so it works even when
// the instance holds no samples. A reader without key has no such instance and gets a bad
// parameter.
DDS_ReturnCode_t DataReaderImplGetKeyValue(DataReaderImpl* dr, void* keyHolder, const DDS_InstanceHandle_t* handle)
{
    if (dr == NULL || handle == NULL || dr->m_parent == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DataReaderStoreLock lock(dr);
    SubscriptionInstance* inst = dr->m_hasKey ? instanceOf(dr, *handle) : NULL;
    if (inst == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    QNDDSTypePlugin* tp = dr->m_relatedTypePlugin;
    if (keyHolder == NULL || inst->m_serializedKey == NULL || tp->m_deserializeKeyFunc == NULL) {
        DR_LOG(QNLOG_ERROR, "copy sample failed.");
        return DDS_RETCODE_ERROR;
    }
    CDRDeserializer* cdr = CDRDeserializerInitialWBuf((QN_INT8*)inst->m_serializedKey, inst->m_serializedKeySize,
                                                      false);
    // A deserializer that could not be made counts as a failed decode; one that was made is
    // destroyed on both outcomes.
    QN_INT32 r = cdr != NULL ? tp->m_deserializeKeyFunc(keyHolder, cdr, dr->m_memPool, tp->m_typeSupport) : -1;
    if (cdr != NULL) {
        CDRDeserializerDestoryBuffer(cdr);
    }
    if (r != 0) {
        DR_LOG(QNLOG_ERROR, "copy sample failed.");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

// Hashes the sample's key and returns the handle only if the store knows that instance, so a nil
// handle can mean an unknown instance, a reader without key or a failed hash.
DDS_InstanceHandle_t DataReaderImplLookupInstance(DataReaderImpl* dr, const void* sample)
{
    if (dr == NULL || sample == NULL || dr->m_parent == NULL || !dr->m_hasKey) {
        return DDS_HANDLE_NIL_NATIVE;
    }
    DataReaderStoreLock lock(dr);
    DDS_InstanceHandle_t h = DDS_HANDLE_NIL_NATIVE;
    if (DataReaderGetKeyHash(dr, sample, &h) != 0 || instanceOf(dr, h) == NULL) {
        return DDS_HANDLE_NIL_NATIVE;
    }
    return h;
}

// Lists the handles of the instances that match the masks, without reading or marking samples.
DDS_ReturnCode_t DataReaderImplGetDataInstance(DataReaderImpl* dr, DDS_InstanceHandleSeq* handles,
                                               DDS_SampleStateMask sampleMask, DDS_ViewStateMask viewMask,
                                               DDS_InstanceStateMask instanceMask)
{
    if (dr == NULL || handles == NULL || dr->m_parent == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (dr->m_base.m_enabled != ENABLED) {
        return DDS_RETCODE_NOT_ENABLED;
    }
    DataReaderStoreLock lock(dr);
    InstanceMap* map = dr->m_recvQueue.m_instances;
    const QN_UINT32 n = map != NULL ? (QN_UINT32)map->size() : 0;
    const QN_UINT32 max = DDS_InstanceHandleSeq_get_maximum(handles);
    // Room for the whole map is made before the loop, so the writes below need no check. A
    // sequence that does not own its buffer cannot grow and is refused.
    if (max < n) {
        if (!DDS_InstanceHandleSeq_has_ownership(handles)) {
            DR_LOG(QNLOG_ERROR, "dataHandles maxlen is not enough(%d, %d).", (int)n, (int)max);
            return DDS_RETCODE_OUT_OF_RESOURCES;
        }
        if (!DDS_InstanceHandleSeq_set_maximum(handles, n)) {
            DR_LOG(QNLOG_ERROR, "failed to alloc space for dataHandles(%d).", (int)n);
            return DDS_RETCODE_OUT_OF_RESOURCES;
        }
    }
    QN_UINT32 listed = 0;
    DDS_InstanceHandleSeq_set_length(handles, n);
    if (map == NULL) {
        return DDS_RETCODE_OK; // a reader without key holds no instance map
    }
    for (InstanceMap::iterator it = map->begin(); it != map->end(); ++it) {
        const SubscriptionInstance* inst = it->second;
        const QN_UINT32 count = inst->m_samples.m_curSamplesNum;
        // The handle's bytes are viewed as a GUID just to print them in the debug lines.
        const GUID_t* ig = (const GUID_t*)(const void*)it->first.value;
        if (!inMask(instanceMask, inst->m_instanceState)) {
            DR_DEBUG(dr, 606, "instance(%s) continue with instanceState(%u) wanted(%u)", GuidToString(ig),
                     (unsigned)inst->m_instanceState, (unsigned)instanceMask);
            continue;
        }
        if (!inMask(viewMask, inst->m_viewState)) {
            DR_DEBUG(dr, 607, "instance(%s) continue with viewState(%u) wanted(%u)", GuidToString(ig), (unsigned)inst->m_viewState,
                     (unsigned)viewMask);
            continue;
        }
        // The sample tests apply when the mask is exactly one state; a mask with both states lets
        // the instance through on its view and instance state alone.
        if (sampleMask == DDS_NOT_READ_SAMPLE_STATE && isAlive(inst) && inst->m_notReadStateSampleNum == 0) {
            DR_DEBUG(dr, 608, "instance(%s) continue with notReadStatSampleNum(%u) wanted(%u)", GuidToString(ig),
                     (unsigned)inst->m_notReadStateSampleNum, (unsigned)sampleMask);
            continue;
        }
        if (sampleMask == DDS_NOT_READ_SAMPLE_STATE && !isAlive(inst) &&
            inst->m_notAliveNode->m_info.sample_state == DDS_READ_SAMPLE_STATE) {
            DR_DEBUG(dr, 609, "instance(%s) continue with notAliveNode read.", GuidToString(ig));
            continue;
        }
        // If all held samples are unread, none is read: 4 held and 4 unread skips the instance,
        // and so does an empty one.
        if (sampleMask == DDS_READ_SAMPLE_STATE && inst->m_notReadStateSampleNum == count) {
            DR_DEBUG(dr, 610, "instance(%s) continue with curSampleNum(%u) notReadStatSampleNum(%u) wanted(%u)", GuidToString(ig),
                     (unsigned)count, (unsigned)inst->m_notReadStateSampleNum, (unsigned)sampleMask);
            continue;
        }
        // Copied because a map key cannot be changed, and valid has to be set for the caller to
        // use the handle.
        DDS_InstanceHandle_t h = it->first;
        h.valid = 1;
        *DDS_InstanceHandleSeq_get_reference(handles, listed++) = h;
    }
    // Cut to the number really listed; until here the length covered the whole map.
    DDS_InstanceHandleSeq_set_length(handles, listed);
    return DDS_RETCODE_OK;
}

// Keeps or deletes the resume point of one writer for this reader; it needs breakpoint_resume in
// the QoS.
DDS_ReturnCode_t DataReaderImplRecordData(DataReaderImpl* dr, DDS_SampleInfoSeq* infos, bool finish)
{
    if (dr == NULL || infos == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (!dr->m_qos.breakpoint_resume) {
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    const QN_UINT32 n = DDS_SampleInfoSeq_get_length(infos);
    if (n == 0) {
        return DDS_RETCODE_OK;
    }
    if (g_customerXmlParser == NULL) {
        return DDS_RETCODE_ERROR;
    }
    // The last info stands for the whole sequence: its writer and its sequence number are what
    // gets recorded, so samples of other writers before it leave no mark.
    DDS_SampleInfo* last = DDS_SampleInfoSeq_get_reference(infos, n - 1);
    GUID_t writer;
    GUIDFromDDS_InstanceHandle(&writer, &last->publication_handle);
    // finish deletes the record for this reader and writer; otherwise the sequence number is
    // updated. A negative result means failure.
    QN_INT32 r = finish ? g_customerXmlParser->delete_data(dr->m_guid, writer)
                        : g_customerXmlParser->update_sn(dr->m_guid, writer, last->write_sequence_number);
    return r < 0 ? DDS_RETCODE_ERROR : DDS_RETCODE_OK;
}
