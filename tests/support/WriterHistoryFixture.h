/*
 * Builds a live data writer record by hand so that tests can drive its SampleManager directly,
 * with real locking and a real timer. build() comes first: it wires pool, timer, publisher and
 * writer together, derives the writer's settings from its QoS, then creates the history on top of
 * them. write() and ack() call the history under the publisher's lock. teardown() takes everything
 * apart in an order that keeps each object alive for as long as another still points at it.
 */
#pragma once
// A data writer record with its publisher, pool, timer and history, built by
// hand (no participant): what the history reads of a writer, nothing more.
#include <stdlib.h>
#include <string.h>

#include <new>

#include "DataWriterImpl.h"
#include "PublisherImpl.h"
#include "QNMemPoolImpl.h"
#include "SampleManager.h"

namespace omktest {

struct WriterHistoryFixture {
    QNMemPool* pool = nullptr;
    QNTimer* timer = nullptr;
    PublisherImpl* pub = nullptr;
    DataWriterImpl* dw = nullptr;
    SampleManager* sm = nullptr;
    QNTimerUserEvent* hbEvent = nullptr;

    static int NoOp(QNTIMER_TRIG_TYPE, QNTimerUserEvent*) { return 0; }

    /* Builds the writer from its QoS; tune() may adjust the derived
     * settings before the history is created. */
    template <class QosFn, class TuneFn>
    void build(QosFn qosFn, TuneFn tune)
    {
        QNInitialGlobalMemPool();
        pool = new QNMemPool(true, 0);
        timer = new QNTimer();
        timer->startTimer(0xFFFFFFFFu);
        // The storage comes from calloc, so teardown() must pair it with an explicit destructor
        // call and free(), not delete. The writer record below is made the same way.
        pub = new (calloc(1, sizeof(PublisherImpl))) PublisherImpl();
        QNInitializeRecusiveLock(&pub->pubRscLock);
        pub->memPool = pool;
        pub->generalTimer = timer;
        dw = new (calloc(1, sizeof(DataWriterImpl))) DataWriterImpl();
        DDS_DefaultDataWriterQosInitial(&dw->qos);
        // Runs after the defaults are set and before the QoS is read below, so a test's changes to
        // reliability, history or publish mode reach the derived settings.
        qosFn(dw->qos);
        QNDDSSystemDataWriterConfigInitialize(&dw->m_dwConfig, false);
        dw->guid.m_prefix.m_hostId = 0x01020304;
        dw->guid.m_entityId.entityKey[2] = 0x01;
        dw->guid.m_entityId.entityKind = 0x02;
        dw->factory = pub;
        dw->memPool = pool;
        dw->generalTimer = timer;
        dw->pubRscLock = &pub->pubRscLock;
        DataWriterMarkLive(dw, true);  // its timer events find it
        WriterInfo& st = dw->statistic;
        st.reliableWriter = dw->qos.reliability.kind == DDS_RELIABLE_RELIABILITY_QOS;
        st.keepAllHistory = dw->qos.history.kind == DDS_KEEP_ALL_HISTORY_QOS;
        st.asyncWrite = dw->qos.publish_mode.kind == DDS_ASYNCHRONOUS_PUBLISH_MODE_QOS;
        st.keyedType = true;
        st.littleEndian = true;
        st.sampleSizeCheck = true;
        st.fragmentLength = 1024;
        const QN_UINT64 mbt = DurationGetMillisec(&dw->qos.reliability.max_blocking_time);
        // Clamps to 32 bits instead of wrapping: 100 ms stays 100, while 5,000,000,000 ms becomes
        // 0xFFFFFFFF.
        st.maxBlockingTime = mbt > 0xFFFFFFFFull ? 0xFFFFFFFFu : (QN_UINT32)mbt;
        st.hbPeriod = 1000;
        st.fastHbPeriod = 20;
        // Comes after the derived values, so it can override them, and before the heartbeat event,
        // which takes its period from st.hbPeriod.
        tune(st);
        hbEvent = timer->createEvent(st.hbPeriod, 0x7FFFFFFF, NoOp, 0, dw);
        dw->heartbeatTimerEvent = hbEvent;
        sm = new (QNMalloc(pool, sizeof(SampleManager))) SampleManager(dw);
        dw->sampleManager = sm;
        sm->setArgs();
    }

    InstanceInfo* newInstance(QN_UINT8 key)
    {
        // Only the first byte of the handle is set from the key; the instance is not entered into
        // dw->instances here.
        InstanceInfo* inst = new (memset(QNMalloc(pool, sizeof(InstanceInfo)), 0, sizeof(InstanceInfo))) InstanceInfo();
        inst->instHandle.value[0] = key;
        inst->instHandle.valid = QN_TRUE;
        inst->alive = true;
        inst->dwPtr = dw;
        return inst;
    }

    void lock() { QNThreadMutexAcquire(dw->pubRscLock); }
    void unlock() { QNThreadMutexRelease(dw->pubRscLock); }

    /* What the write path does with a record it obtained: link it to its instance. */
    DDS_ReturnCode_t write(InstanceInfo* inst, QN_UINT32 size, WriterSampleDataContainer** out = nullptr)
    {
        lock();
        WriterSampleDataContainer* s = nullptr;
        DDS_ReturnCode_t r = sm->obtainSample(*inst, size, s);
        if (r == DDS_RETCODE_OK) {
            // Linking happens only on success; after a failure the caller's *out keeps its old
            // value.
            inst->samples.addSample(s);
            s->instanceInfoRef = inst;
            inst->lastWriteSn = s->sn;
            if (out != nullptr) {
                *out = s;
            }
        }
        unlock();
        return r;
    }

    void ack(QN_INT64 sn)
    {
        lock();
        sm->sampleAcked(QNSequenceNumber(sn));
        unlock();
    }

    void teardown()
    {
        // dw is null before build() and again after a teardown, so a repeated call does nothing.
        if (dw == nullptr) {
            return;
        }
        lock();
        // Takes the head anew on each pass; the loop ends because returning a sample shrinks the
        // history.
        while (sm->m_historyCache.num != 0) {
            sm->returnSample(sm->m_historyCache.header.next);
        }
        for (InstanceListMap::iterator it = dw->instances.begin(); it != dw->instances.end(); ++it) {
            DataWriterDeleteInstance(it->second);
        }
        dw->instances.clear();
        sm->~SampleManager();
        QNDealloc(pool, sm);
        dw->sampleManager = nullptr;
        unlock();
        // The event carries dw, so it is removed and the timer stopped before dw is freed.
        timer->removeEvent(hbEvent, true);
        timer->stopTimer();
        delete timer;
        DataWriterMarkLive(dw, false);
        DDS_DataWriterQosDestroy(&dw->qos);
        dw->~DataWriterImpl();
        free(dw);
        // dw->pubRscLock points into pub, so the lock outlives the writer. The pool goes last,
        // since the history was allocated from it.
        QNThreadMutexDestroy(&pub->pubRscLock);
        pub->~PublisherImpl();
        free(pub);
        delete pool;
        dw = nullptr;
    }
};

}  // namespace omktest
