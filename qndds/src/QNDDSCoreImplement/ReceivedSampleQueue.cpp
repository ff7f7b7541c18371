// The reader's sample store. Capacity is a counter beside the free list, so
// the max_samples limit costs no scan, and up to initial_samples released
// nodes keep their deserialized sample buffer for the next arrival.
#include "ReceivedSampleQueue.h"

#include <string.h>

#include <new>

#include "DataReaderImpl.h"
#include "DomainParticipantImpl.h"
#include "QNDDSTypePlugin.h"
#include "QNLog.h"
#include "QNMemPool.h"
#include "QNTypeToString.h"
#include "SubscriberImpl.h"

// NULL when the reader is not linked up to a participant; both callers check for it.
static QNTimer* readerTimer(DataReaderImpl* reader)
{
    if (reader->m_parent == NULL || reader->m_parent->m_owner == NULL) {
        return NULL;
    }
    return reader->m_parent->m_owner->m_timer;
}

// For nodes from the reader's own pool. An instance's not-alive node comes from the process-wide
// pool and is freed in SubscriptionInstanceCleanup instead.
static void destroyNode(DataReaderImpl* reader, DataSampleNode* node)
{
    if (node->m_payloadData != NULL && reader->m_relatedTypePlugin != NULL &&
        reader->m_relatedTypePlugin->m_destroySampleFunc != NULL) {
        reader->m_relatedTypePlugin->m_destroySampleFunc(reader->m_memPool, node->m_payloadData,
                                                          reader->m_relatedTypePlugin->m_typeSupport);
    }
    QNDealloc(reader->m_memPool, node);
}

// The link members are template parameters, so one body serves both chains, and a node can sit in
// the two at once. The node must not be on this chain yet: appending the tail a second time would
// make it its own neighbour.
template <DataSampleNode* DataSampleNode::*Prev, DataSampleNode* DataSampleNode::*Next>
static QN_UINT32 appendNode(DataSampleList* list, DataSampleNode* node)
{
    node->*Next = NULL;
    node->*Prev = list->m_taills;
    if (list->m_taills != NULL) {
        list->m_taills->*Next = node;
    } else {
        list->m_samples = node;
    }
    list->m_taills = node;
    return ++list->m_curSamplesNum;
}

QN_UINT32 DataReaderImplInsertToSampleList(DataSampleList* list, DataSampleNode* node)
{
    return appendNode<&DataSampleNode::m_prevStoredSample, &DataSampleNode::m_nextStoredSample>(list, node);
}

QN_UINT32 DataReaderImplInsertToInstanceSampleList(DataSampleList* list, DataSampleNode* node)
{
    return appendNode<&DataSampleNode::m_previousInstanceSample, &DataSampleNode::m_nextInstanceSample>(list, node);
}

// One unlink for the stored and the instance chains: the four cases in
// order, and a node that is none of them leaves the list as it was.
template <DataSampleNode* DataSampleNode::*Prev, DataSampleNode* DataSampleNode::*Next>
static QN_INT32 unlinkNode(DataSampleList* list, DataSampleNode* node)
{
    // With A, B, C chained, removing B joins A and C in the fourth case, and removing A makes B
    // the head in the second. A node with no links that is neither head nor tail falls through to
    // -1, and the count stays untouched.
    if (list->m_samples == node && list->m_taills == node) {
        list->m_samples = list->m_taills = NULL;
    } else if (list->m_samples == node && node->*Next != NULL) {
        list->m_samples = node->*Next;
        list->m_samples->*Prev = NULL;
    } else if (list->m_taills == node && node->*Prev != NULL) {
        list->m_taills = node->*Prev;
        list->m_taills->*Next = NULL;
    } else if (node->*Prev != NULL && node->*Next != NULL && (node->*Prev)->*Next == node &&
               (node->*Next)->*Prev == node) {
        (node->*Prev)->*Next = node->*Next;
        (node->*Next)->*Prev = node->*Prev;
    } else {
        return -1;
    }
    // Cleared links let a second unlink of the same node be recognised and refused.
    node->*Prev = NULL;
    node->*Next = NULL;
    list->m_curSamplesNum--;
    return 0;
}

QN_INT32 DataReaderImplRemoveFromSampleList(DataSampleList* list, DataSampleNode* node)
{
    return unlinkNode<&DataSampleNode::m_prevStoredSample, &DataSampleNode::m_nextStoredSample>(list, node);
}

static QN_INT32 removeFromInstanceSampleList(DataSampleList* list, DataSampleNode* node)
{
    return unlinkNode<&DataSampleNode::m_previousInstanceSample, &DataSampleNode::m_nextInstanceSample>(list,
                                                                                                        node);
}

QN_UINT32 DataReaderImplInsertToInstanceList(SubscriptionInstanceList* list, SubscriptionInstance* instance)
{
    instance->m_nextInstance = NULL;
    instance->m_preInstance = list->m_tail;
    if (list->m_tail != NULL) {
        list->m_tail->m_nextInstance = instance;
    } else {
        list->m_head = instance;
    }
    list->m_tail = instance;
    return ++list->m_count;
}

// Returns the count in either case, so an instance that was not on the list shows as an unchanged
// count. SubscriptionInstanceCleanup relies on this for an instance that was created but not yet
// listed.
QN_UINT32 DataReaderImplRemoveFromInstanceList(SubscriptionInstanceList* list, SubscriptionInstance* instance)
{
    if (list->m_head == instance && list->m_tail == instance) {
        list->m_head = list->m_tail = NULL;
    } else if (list->m_head == instance && instance->m_nextInstance != NULL) {
        list->m_head = instance->m_nextInstance;
        list->m_head->m_preInstance = NULL;
    } else if (list->m_tail == instance && instance->m_preInstance != NULL) {
        list->m_tail = instance->m_preInstance;
        list->m_tail->m_nextInstance = NULL;
    } else if (instance->m_preInstance != NULL && instance->m_nextInstance != NULL &&
               instance->m_preInstance->m_nextInstance == instance &&
               instance->m_nextInstance->m_preInstance == instance) {
        instance->m_preInstance->m_nextInstance = instance->m_nextInstance;
        instance->m_nextInstance->m_preInstance = instance->m_preInstance;
    } else {
        return list->m_count;
    }
    instance->m_preInstance = instance->m_nextInstance = NULL;
    return --list->m_count;
}

// Capacity and preallocation are independent: with capacity 100 and initialNum 10, ten nodes are
// allocated now and the rest when loans need them. Overwrites the manager, so it must not run
// while nodes are on its free list.
QN_INT32 DataSampleNodeMgrInitial(DataReaderImpl* reader, QN_UINT32 capacity, QN_UINT32 initialNum)
{
    DataSampleNodeMgr* mgr = &reader->m_recvQueue.m_dataSampleMgr;
    memset(mgr, 0, sizeof(*mgr));
    for (QN_UINT32 i = 0; i < initialNum; ++i) {
        DataSampleNode* node = (DataSampleNode*)QNMalloc(reader->m_memPool, sizeof(DataSampleNode));
        if (node == NULL) {
            QNDDS_LOG(QNLOG_ERROR, "malloc for initial datasamplenode(%d) failed.", (int)i);
            // Frees the nodes built so far, which are all on the free list.
            DataSampleNodeMgrCleanup(reader);
            return -1;
        }
        memset(node, 0, sizeof(*node));
        node->m_info.publication_handle.valid = 1;
        node->m_nextSample = mgr->m_freeSampleNode;
        mgr->m_freeSampleNode = node;
        mgr->m_curFreeSampleNum++;
    }
    mgr->m_curAvailSampleNum = capacity;
    // From here on this is also the ceiling for how many returned nodes are kept.
    mgr->m_initialNum = initialNum;
    return 0;
}

// Hands out one node but charges `units` against the capacity. NULL means that no room could be
// made or that memory ran out.
DataSampleNode* DataSampleNodeMgrLoanSample(DataReaderImpl* reader, QN_UINT32 units)
{
    DataSampleNodeMgr* mgr = &reader->m_recvQueue.m_dataSampleMgr;
    if (mgr->m_curAvailSampleNum < units) {
        // Asks just for the shortfall: with 1 unit left and 3 wanted, 2 samples are to be purged.
        // Under KEEP_ALL the purge refuses, and so does the loan.
        QN_INT32 r = DataReaderPurgeSampleBuffer(reader, &DDS_HANDLE_NIL_NATIVE, units - mgr->m_curAvailSampleNum);
        // Purging skips the instances' own not-alive nodes, so a success
        // may still leave too little room: never let the counter wrap.
        if (r < 0 || mgr->m_curAvailSampleNum < units) {
            return NULL;
        }
    }
    // A reused node is not zeroed. Its m_info and payload buffer are left from the last use, so
    // the caller must set what it relies on; a newly allocated node starts from zero.
    DataSampleNode* node = mgr->m_freeSampleNode;
    if (node != NULL) {
        mgr->m_freeSampleNode = node->m_nextSample;
        node->m_nextSample = NULL;
        mgr->m_curFreeSampleNum--;
    } else {
        node = (DataSampleNode*)QNMalloc(reader->m_memPool, sizeof(DataSampleNode));
        if (node == NULL) {
            QNDDS_LOG(QNLOG_WARNING, "reader(%s) malloc for DataSampleNode failed.", GuidToString(&reader->m_guid));
            return NULL;
        }
        memset(node, 0, sizeof(*node));
        node->m_info.publication_handle.valid = 1;
    }
    // Recycling does not reset this flag, so it is cleared for each loan.
    node->m_isPartialSample = 0;
    // Charged last, so that a failed allocation costs no capacity.
    mgr->m_curAvailSampleNum -= units;
    return node;
}

static void recycleNode(DataReaderImpl* reader, DataSampleNode* node);

// Takes a node out of its chains, gives back its capacity and then recycles it, unless a
// data-arrived call still holds it. The node may be freed on return, so callers must read its
// links beforehand.
void DataSampleNodeMgrReturnSample(DataReaderImpl* reader, DataSampleNode* node)
{
    DataSampleNodeMgr* mgr = &reader->m_recvQueue.m_dataSampleMgr;
    // No node stands behind these two values, just one unit of capacity to give back.
    if (node == NULL || node == DATA_SAMPLE_NODE_GAP_MARKER) {
        mgr->m_curAvailSampleNum++;
        return;
    }
    bool inStored = DataReaderImplRemoveFromSampleList(&reader->m_recvQueue.m_storedSampleList, node) == 0;
    SubscriptionInstance* inst = node->m_ownerInstance;
    // Without an owner instance, the instance chain and the unread count are left alone.
    // ReceivedSampleQueueCleanup uses this once the instances are freed.
    if (inst != NULL) {
        if (reader->m_rejectedByInstance) {
            // The flag belongs to the reader, not to the instance, so after a rejection the first
            // returned sample that has an instance sends the ACKNACK, to that sample's own writer.
            reader->m_rejectedByInstance = 0;
            DataReaderImplSendAckNack(reader, node->m_ownerWriter);
        }
        // A reader without keys does not use the instance chain here, so membership of the stored
        // list decides. Requiring `found` keeps a node that was already unlinked from lowering the
        // unread count again.
        bool found = reader->m_hasKey ? removeFromInstanceSampleList(&inst->m_samples, node) == 0 : inStored;
        if (found && node->m_info.sample_state == DDS_NOT_READ_SAMPLE_STATE && inst->m_notReadStateSampleNum > 0) {
            inst->m_notReadStateSampleNum--;
        }
        node->m_ownerInstance = NULL;
    }
    if (!node->m_isPartialSample) {
        // Capacity is given back even when the node itself is held below: the counter tracks
        // samples, not allocated memory. For a partial sample no unit is given back here.
        mgr->m_curAvailSampleNum++;
    }
    if (node->m_arrivedHeld) {
        node->m_returnPending = 1; // its data-arrived call still reads it
        return;
    }
    recycleNode(reader, node);
}

static void recycleNode(DataReaderImpl* reader, DataSampleNode* node)
{
    DataSampleNodeMgr* mgr = &reader->m_recvQueue.m_dataSampleMgr;
    // With an m_initialNum of 2 and one free node, this node is kept; with two free it is
    // destroyed. m_payloadData is left set on a kept node, which is what saves the next arrival an
    // allocation.
    if (mgr->m_curFreeSampleNum < mgr->m_initialNum) {
        node->m_rawPayload = NULL;
        node->m_taked = 0;
        node->m_loaned = 0;
        // A keyed node returned without its instance still has its old instance links, so they are
        // cleared here.
        node->m_previousInstanceSample = node->m_nextInstanceSample = NULL;
        node->m_nextSample = mgr->m_freeSampleNode;
        mgr->m_freeSampleNode = node;
        mgr->m_curFreeSampleNum++;
    } else {
        destroyNode(reader, node);
    }
}

// Queues a node for its data-arrived call. Until DataSampleNodeMgrReleaseArrived, a return of the
// node unlinks it but does not recycle it.
void DataSampleNodeMgrHoldArrived(DataReaderImpl* reader, DataSampleNode* node)
{
    ReceivedSampleQueue* q = &reader->m_recvQueue;
    node->m_arrivedHeld = 1;
    // A snapshot, so that later changes to m_info do not alter what was recorded at arrival.
    node->m_arrivedInfo = node->m_info;
    node->m_nextArrived = NULL;
    if (q->m_arrivedTail != NULL) {
        q->m_arrivedTail->m_nextArrived = node;
    } else {
        q->m_arrivedHead = node;
    }
    q->m_arrivedTail = node;
}

// Does not touch the queue's head or tail. The caller must take the node off the queue first and
// read m_nextArrived before it is cleared here.
void DataSampleNodeMgrReleaseArrived(DataReaderImpl* reader, DataSampleNode* node)
{
    node->m_arrivedHeld = 0;
    node->m_nextArrived = NULL;
    // The node was returned while held. It is already unlinked and its capacity given back, so
    // recycling is all that remains.
    if (node->m_returnPending) {
        node->m_returnPending = 0;
        recycleNode(reader, node);
    }
}

// Frees the nodes on the free list, not those still stored or loaned.
void DataSampleNodeMgrCleanup(DataReaderImpl* reader)
{
    DataSampleNodeMgr* mgr = &reader->m_recvQueue.m_dataSampleMgr;
    while (mgr->m_freeSampleNode != NULL) {
        DataSampleNode* node = mgr->m_freeSampleNode;
        mgr->m_freeSampleNode = node->m_nextSample;
        destroyNode(reader, node);
    }
    mgr->m_curFreeSampleNum = 0;
}

// Drops up to `num` samples, oldest insertion first since both chains grow at the tail, and
// returns how many were counted. Samples the application has on loan are passed over, so the
// result can be less than `num`.
QN_UINT32 DataReaderImplPurgeInstanceSamples(DataReaderImpl* reader, SubscriptionInstance* instance, QN_UINT32 num)
{
    QN_UINT32 purged = 0;
    if (reader->m_hasKey) {
        DataSampleNode* node = instance->m_samples.m_samples;
        while (node != NULL && purged < num) {
            // Read before the return, which clears the node's links and may free it.
            DataSampleNode* next = node->m_nextInstanceSample;
            if (!node->m_loaned) {
                DataSampleNodeMgrReturnSample(reader, node);
                purged++;
            }
            node = next;
        }
        return purged;
    }
    // Without keys there is a single instance, so the reader's whole stored list is walked.
    DataSampleNode* node = reader->m_recvQueue.m_storedSampleList.m_samples;
    while (node != NULL && purged < num) {
        DataSampleNode* next = node->m_nextStoredSample;
        if (!node->m_loaned) {
            // A not-alive node is the instance's own: it counts but stays.
            if (node->m_payloadData != NULL || node != instance->m_notAliveNode) {
                DataSampleNodeMgrReturnSample(reader, node);
            }
            purged++;
        }
        node = next;
    }
    return purged;
}

// Returns 0 when `num` samples were counted as purged, and a negative value otherwise. A failure
// does not undo anything: samples dropped on the way stay dropped.
QN_INT32 DataReaderPurgeSampleBuffer(DataReaderImpl* reader, const DDS_InstanceHandle_t* handle, QN_UINT32 num)
{
    // KEEP_ALL forbids discarding samples to make room.
    if (reader->m_qos.history.kind == DDS_KEEP_ALL_HISTORY_QOS) {
        return -1;
    }
    ReceivedSampleQueue* q = &reader->m_recvQueue;
    if (!reader->m_hasKey) {
        if (q->m_nokeyInstance == NULL || DataReaderImplPurgeInstanceSamples(reader, q->m_nokeyInstance, num) < num) {
            return -2;
        }
        return 0;
    }
    if (q->m_instances == NULL) {
        return -3;
    }
    QN_UINT32 purged = 0;
    // A valid handle names the instance to drain first. If 3 are wanted and it yields 1, the loop
    // below asks the instances in map order for the remaining 2.
    if (handle != NULL && handle->valid) {
        InstanceMap::iterator it = q->m_instances->find(*handle);
        if (it != q->m_instances->end()) {
            purged += DataReaderImplPurgeInstanceSamples(reader, it->second, num);
        }
    }
    // This may meet the preferred instance again, but if samples are still wanted, that one has
    // just loaned samples left.
    for (InstanceMap::iterator it = q->m_instances->begin(); purged < num && it != q->m_instances->end(); ++it) {
        purged += DataReaderImplPurgeInstanceSamples(reader, it->second, num - purged);
    }
    return purged < num ? -3 : 0;
}

// Looks up the node's instance and records it in the node, including NULL when there is none. For
// a keyed reader m_info.instance_handle must be filled in before the call.
SubscriptionInstance* DataReaderImplGetSampleInstance(DataReaderImpl* reader, DataSampleNode* node)
{
    SubscriptionInstance* inst = NULL;
    if (!reader->m_hasKey) {
        inst = reader->m_recvQueue.m_nokeyInstance;
    } else if (reader->m_recvQueue.m_instances != NULL) {
        InstanceMap::iterator it = reader->m_recvQueue.m_instances->find(node->m_info.instance_handle);
        if (it != reader->m_recvQueue.m_instances->end()) {
            inst = it->second;
        }
    }
    node->m_ownerInstance = inst;
    return inst;
}

// An instance may be given up once it has no writers, no samples stored or pending, and a
// not-alive node already read. An unread not-alive node keeps it, so that the application can
// still see the state change. Disposed instances do not qualify.
static bool reclaimable(const SubscriptionInstance* inst)
{
    return inst->m_instanceState == DDS_NOT_ALIVE_NO_WRITERS_INSTANCE_STATE && inst->m_samples.m_curSamplesNum == 0 &&
           inst->m_notStoredSample == 0 && inst->m_notAliveNode != NULL &&
           inst->m_notAliveNode->m_info.sample_state == DDS_READ_SAMPLE_STATE;
}

// Makes an instance but puts it in neither the map nor the created list; that is left to the
// caller. NULL means the limit is reached with nothing reclaimable, or that an allocation or the
// deadline event failed.
SubscriptionInstance* SubscriptionInstanceNew(DataReaderImpl* reader, const DDS_InstanceHandle_t* handle)
{
    InstanceMap* map = reader->m_recvQueue.m_instances;
    // With max_instances at 10, the tenth entry makes the next call look for a victim. Unlimited,
    // which DDS writes as -1, becomes 4294967295, a size not met in practice.
    if (reader->m_hasKey && map != NULL &&
        map->size() == (size_t)(QN_UINT32)reader->m_qos.resource_limits.max_instances) {
        InstanceMap::iterator it = map->begin();
        while (it != map->end() && !reclaimable(it->second)) {
            ++it;
        }
        if (it == map->end()) {
            return NULL;
        }
        SubscriptionInstance* old = it->second;
        // Erased before the cleanup frees it, so that the map does not keep a dangling pointer.
        map->erase(it);
        SubscriptionInstanceCleanup(reader, old);
    }
    SubscriptionInstance* inst = (SubscriptionInstance*)QNMalloc(NULL, sizeof(SubscriptionInstance));
    OwnerStrengthSet* writers = new (std::nothrow) OwnerStrengthSet();
    DataSampleNode* notAlive = (DataSampleNode*)QNMalloc(NULL, sizeof(DataSampleNode));
    if (inst == NULL || writers == NULL || notAlive == NULL) {
        QNDDS_LOG(QNLOG_ERROR, "reader(%s) malloc for SubscriptionInstance failed(%p %p %p).",
                  GuidToString(&reader->m_guid), (void*)inst,
                  (void*)writers, (void*)notAlive);
        QNDealloc(NULL, inst);
        delete writers;
        QNDealloc(NULL, notAlive);
        return NULL;
    }
    memset(inst, 0, sizeof(*inst));
    // Zeroing leaves m_payloadData NULL, by which purging tells this node from one that carries
    // data.
    memset(notAlive, 0, sizeof(*notAlive));
    notAlive->m_ownerInstance = inst;
    // Starting as not read keeps the instance from being reclaimed until this node has been read.
    notAlive->m_info.sample_state = DDS_NOT_READ_SAMPLE_STATE;
    notAlive->m_info.instance_state = DDS_ALIVE_INSTANCE_STATE;
    notAlive->m_info.instance_handle = *handle;
    inst->m_relatedWriters = writers;
    inst->m_owner = reader;
    inst->m_notAliveNode = notAlive;
    inst->m_handle = *handle;
    inst->m_instanceState = DDS_ALIVE_INSTANCE_STATE;
    inst->m_viewState = DDS_NEW_VIEW_STATE;
    QNGetNowTime(&inst->m_lastDeadlineCheckTime);
    if (reader->m_needDeadline) {
        const DDS_Duration_t& d = reader->m_qos.deadline.period;
        QNTimer* timer = readerTimer(reader);
        if (timer != NULL) {
            // The event carries the bare instance pointer, so it has to be removed before the
            // instance is freed.
            inst->m_deadlineCheckEvent =
                timer->createEvent(DurationGetMillisec(&d), 0xFFFFFFFFu, DataReaderImplInstanceDeadlineCheckEvent, 0,
                                   inst);
        }
        // The zeroed field is also still NULL when there was no timer, so a required deadline
        // without a timer fails the creation too.
        if (inst->m_deadlineCheckEvent == NULL) {
            QNDDS_LOG(QNLOG_ERROR, "reader(%s) create deadlineCheckEvent(%p %d %u) failed.",
                      GuidToString(&reader->m_guid),
                      (void*)inst->m_deadlineCheckEvent, (int)d.sec, (unsigned)d.nanosec);
            // Works on an instance not yet listed: the unlink calls find nothing and change
            // nothing.
            SubscriptionInstanceCleanup(reader, inst);
            return NULL;
        }
    }
    return inst;
}

// Frees the instance with its deadline event, key, writers and not-alive node. It neither erases
// the map entry nor returns the instance's samples, whose m_ownerInstance would then dangle.
// Reclaiming therefore demands an empty instance, and ReceivedSampleQueueCleanup resets that
// pointer afterwards.
QN_INT32 SubscriptionInstanceCleanup(DataReaderImpl* reader, SubscriptionInstance* instance)
{
    if (instance->m_deadlineCheckEvent != NULL) {
        QNTimer* timer = readerTimer(reader);
        if (timer != NULL) {
            timer->removeEvent(instance->m_deadlineCheckEvent, false);
        }
        instance->m_deadlineCheckEvent = NULL;
    }
    if (reader->m_hasKey) {
        QNDealloc(reader->m_memPool, instance->m_serializedKey);
        instance->m_serializedKey = NULL;
        DataReaderImplRemoveFromInstanceList(&reader->m_recvQueue.m_createdInstances, instance);
    }
    if (instance->m_notAliveNode != NULL) {
        // The not-alive node may be linked among the stored samples; when it is not, the call
        // changes nothing.
        DataReaderImplRemoveFromSampleList(&reader->m_recvQueue.m_storedSampleList, instance->m_notAliveNode);
        QNDealloc(NULL, instance->m_notAliveNode);
    }
    delete instance->m_relatedWriters;
    QNDealloc(NULL, instance);
    return 0;
}

// Builds the queue for a reader whose key flag, QoS, pool and parent are already set, since
// instance creation reads them. It zeroes the whole queue, so a queue in use must be cleaned up
// first.
QN_INT32 ReceivedSampleQueueInitial(DataReaderImpl* reader, const DDS_DataReaderQos* qos)
{
    ReceivedSampleQueue* q = &reader->m_recvQueue;
    memset(q, 0, sizeof(*q));
    q->m_writerSampleList = new (std::nothrow) WriterSampleMap();
    if (q->m_writerSampleList == NULL) {
        QNDDS_LOG(QNLOG_ERROR, "new ReceivedSampleQueue::WriterSampleMap failed.");
        return -1;
    }
    if (reader->m_hasKey) {
        q->m_instances = new (std::nothrow) InstanceMap();
        if (q->m_instances == NULL) {
            QNDDS_LOG(QNLOG_ERROR, "new ReceivedSampleQueue::InstanceMap failed.");
        }
    } else {
        q->m_nokeyInstance = SubscriptionInstanceNew(reader, &DDS_HANDLE_NIL_NATIVE);
        if (q->m_nokeyInstance == NULL) {
            QNDDS_LOG(QNLOG_ERROR, "new nokeyInstance failed.");
        }
    }
    // One of the two is made, depending on the key flag, so both being NULL means that the branch
    // taken has failed.
    if (q->m_instances == NULL && q->m_nokeyInstance == NULL) {
        delete q->m_writerSampleList;
        q->m_writerSampleList = NULL;
        return -1;
    }
    // An unlimited max_samples of -1 turns into 4294967295 units here.
    if (DataSampleNodeMgrInitial(reader, (QN_UINT32)qos->resource_limits.max_samples,
                                 (QN_UINT32)qos->resource_limits.initial_samples) != 0) {
        QNDDS_LOG(QNLOG_ERROR, "initial DataSampleNodeMgr failed.");
        ReceivedSampleQueueCleanup(reader);
        return -1;
    }
    return 0;
}

// Takes the queue apart in a fixed order: instances, held arrivals, stored samples, then the free
// list. Every pointer is reset, so a second call finds nothing to do and a partly built queue is
// handled as well.
void ReceivedSampleQueueCleanup(DataReaderImpl* reader)
{
    ReceivedSampleQueue* q = &reader->m_recvQueue;
    if (q->m_instances != NULL) {
        // Going on with the iterator is fine because the instance cleanup does not touch the map.
        for (InstanceMap::iterator it = q->m_instances->begin(); it != q->m_instances->end(); ++it) {
            SubscriptionInstanceCleanup(reader, it->second);
        }
        delete q->m_instances;
        q->m_instances = NULL;
    }
    if (q->m_nokeyInstance != NULL) {
        // Runs before the stored list is drained, so that the not-alive node, which is from
        // another pool, is off that list and does not end up in recycleNode.
        SubscriptionInstanceCleanup(reader, q->m_nokeyInstance);
        q->m_nokeyInstance = NULL;
    }
    // Data-arrived calls not made (the reader is going) hold nothing back.
    while (q->m_arrivedHead != NULL) {
        DataSampleNode* node = q->m_arrivedHead;
        // The head moves on first, because the release clears m_nextArrived and may free the node.
        q->m_arrivedHead = node->m_nextArrived;
        DataSampleNodeMgrReleaseArrived(reader, node);
    }
    q->m_arrivedTail = NULL;
    // The instances are gone: their samples go back without them.
    while (q->m_storedSampleList.m_samples != NULL) {
        DataSampleNode* node = q->m_storedSampleList.m_samples;
        // Otherwise the return would reach into the freed instance to fix its chain and unread
        // count.
        node->m_ownerInstance = NULL;
        DataSampleNodeMgrReturnSample(reader, node);
    }
    // Comes after the returns above, since they may have put nodes back on the free list.
    DataSampleNodeMgrCleanup(reader);
    delete q->m_writerSampleList;
    q->m_writerSampleList = NULL;
    q->m_createdInstances.m_head = q->m_createdInstances.m_tail = NULL;
    q->m_createdInstances.m_count = 0;
}
