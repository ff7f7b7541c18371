/*
 * Drives a data reader without a network or a real remote writer. The fixture sets up one
 * participant; makeReader adds readers, match associates made-up writers with them, and feed hands
 * a reader a DATA built in memory. A writer is known throughout by its small key, which writerGuid
 * turns into the same GUID for match and feed. KeyedTake then reads or takes the samples into its
 * own storage or on loan, and has to be destroyed before TearDown deletes the reader it points to.
 */
#pragma once
// A participant with a subscriber and the two test topics, readers made
// with a QoS adjustment, remote writers matched as discovery would, DATA fed
// through the reader's receive entry as the dispatch does, and read/take
// requests filled as the typed layer fills them.
#include <gtest/gtest.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "DataReaderImplRead.h"
#include "DiscoveredWriterData.h"
#include "DomainParticipantFactoryImpl.h"
#include "DomainParticipantOperations.h"
#include "FactorySupport.h"
#include "QNLockRank.h"
#include "SubscriberImpl.h"
#include "TestTypePlugin.h"
#include "TopicImpl.h"

namespace omktest {

struct ReaderFixture : ::testing::Test {
    DomainParticipantFactoryImpl* f = nullptr;
    DomainParticipantImpl* dp = nullptr;
    SubscriberImpl* sub = nullptr;
    TopicImpl* bytesTopic = nullptr;
    TopicImpl* keyedTopic = nullptr;
    // Makes TearDown responsible for each reader created by makeReader; a test must not delete one
    // itself while it is still listed here.
    std::vector<DataReaderImpl*> readers;
    std::vector<DiscoveredWriterData*> writers;
    // The bytes behind block. They are members so that they outlive the call to feed, but the next
    // feed overwrites them.
    std::vector<QN_INT8> buf;
    MessageBlock block;

    void SetUp() override
    {
        // The tests drive the reader's intake directly, under its locks and
        // outside any receive walk: its listeners are called at once there.
        QNLockCheckListenersOff(true);
        f = StartQuietFactory("reader");
        ASSERT_NE(nullptr, f);
        dp = DomainParticipantFactoryCreateParticipant(f, 63, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
        ASSERT_NE(nullptr, dp);
        ASSERT_EQ(DDS_RETCODE_OK, RegisterTestTypes(dp));
        sub = DomainParticipantCreateSubscriber(dp, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
        bytesTopic = DomainParticipantCreateTopic(dp, "Bytes", "DDS_Bytes", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
        keyedTopic = DomainParticipantCreateTopic(dp, "Keyed", "DDS_KeyedString", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
        ASSERT_TRUE(sub && bytesTopic && keyedTopic);
    }
    void TearDown() override
    {
        for (DataReaderImpl* r : readers) {
            // The participant's lock is taken before the subscriber's, here as in makeReader, and
            // released in reverse; another order could deadlock with a thread that holds one and
            // waits for the other.
            QNThreadMutexAcquire(&dp->m_dpRscLock);
            QNThreadMutexAcquire(&r->m_parent->m_subRscLock);
            DataReaderImplDeleteContainedEntities(r);
            EXPECT_EQ(DDS_RETCODE_OK, DataReaderImplDelete(r));
            QNThreadMutexRelease(&r->m_parent->m_subRscLock);
            QNThreadMutexRelease(&dp->m_dpRscLock);
        }
        // The writers' data go after the readers, since match handed the readers pointers to them.
        for (DiscoveredWriterData* w : writers) {
            DiscoveredWriterDataDestroySample(NULL, w, NULL);
        }
        DomainParticipantFactoryDeleteContainedEntities(f);
        EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryFinalizeInstance());
        QNLockCheckListenersOff(false);
    }

    DataReaderImpl* makeReader(TopicImpl* topic, const std::function<void(DDS_DataReaderQos&)>& adjust = {},
                               DataReaderListenerImpl* listener = nullptr, DDS_StatusKindMask mask = 0,
                               SubscriberImpl* on = nullptr)
    {
        SubscriberImpl* s = on != nullptr ? on : sub;
        DDS_DataReaderQos q;
        DDS_DefaultDataReaderQosInitial(&q);
        // Set before adjust runs, so a test can still ask for a reliable reader.
        q.reliability.kind = DDS_BEST_EFFORT_RELIABILITY_QOS;
        if (adjust) {
            adjust(q);
        }
        // Creation needs both locks, but they are released before DataReaderImplEnable is called
        // below.
        QNThreadMutexAcquire(&dp->m_dpRscLock);
        QNThreadMutexAcquire(&s->m_subRscLock);
        DataReaderImpl* r = DataReaderImplNew(s, &topic->m_description, &q, listener, mask, s->m_memPool);
        QNThreadMutexRelease(&s->m_subRscLock);
        QNThreadMutexRelease(&dp->m_dpRscLock);
        DDS_DataReaderQosDestroy(&q);
        EXPECT_NE(nullptr, r);
        if (r == nullptr) {
            return nullptr;
        }
        // Recorded before it is enabled, so TearDown deletes the reader even when enabling fails.
        readers.push_back(r);
        EXPECT_EQ(DDS_RETCODE_OK, DataReaderImplEnable(r));
        return r;
    }

    // The GUIDs of two writers differ only in this key byte, so tests that need separate writers
    // must use different keys.
    static GUID_t writerGuid(QN_UINT8 key)
    {
        GUID_t g;
        memset(&g, 0, sizeof(g));
        g.m_prefix.m_hostId = 0x77;
        g.m_entityId.entityKey[2] = key;
        g.m_entityId.entityKind = 3;
        return g;
    }

    // A discovered writer offering the standard defaults, best effort.
    DiscoveredWriterData* writerData(QN_UINT8 key, const std::function<void(DDS_PublicationBuiltinTopicData&)>& adj = {})
    {
        DiscoveredWriterData* w = DiscoveredWriterDataCreateSample(NULL, true, NULL);
        // The fixture owns the data from here on; callers get a borrowed pointer that is good
        // until TearDown.
        writers.push_back(w);
        w->m_rtpsWriterInfo.m_remoteGUID = writerGuid(key);
        w->m_dcpsPubData.reliability.kind = DDS_BEST_EFFORT_RELIABILITY_QOS;
        if (adj) {
            adj(w->m_dcpsPubData);
        }
        return w;
    }

    // Discovery changes a reader's writers under the participant's lock, and
    // the participant's receive thread may be doing so for its own endpoints.
    template <class F>
    QN_INT32 underParticipantLock(F f)
    {
        return omktest::UnderParticipantLock(dp, f);
    }

    QN_INT32 match(DataReaderImpl* r, QN_UINT8 key, const std::function<void(DDS_PublicationBuiltinTopicData&)>& adj = {})
    {
        DiscoveredWriterData* w = writerData(key, adj);
        return underParticipantLock(
            [&] { return DataReaderImplAssociationWriter(r, &w->m_rtpsWriterInfo.m_remoteGUID, w); });
    }

    static void putU32(std::vector<QN_INT8>& out, QN_UINT32 v)
    {
        for (int i = 0; i < 4; ++i) {
            out.push_back((QN_INT8)((v >> (8 * i)) & 0xFF));
        }
    }
    static void putString(std::vector<QN_INT8>& out, const std::string& s)
    {
        // CDR aligns the length to four bytes from the start of the body. For keyedBody("a", "bc")
        // the key takes 6 bytes, two zeros pad it to 8, and the value adds 4 + 3, making 15 in
        // all.
        while (out.size() % 4 != 0) {
            out.push_back(0);
        }
        // The length counts the terminating zero, so an empty string is written with length 1.
        putU32(out, (QN_UINT32)s.size() + 1);
        out.insert(out.end(), s.begin(), s.end());
        out.push_back(0);
    }
    // Little-endian CDR bodies of the two test types.
    static std::vector<QN_INT8> keyedBody(const std::string& key, const std::string& value)
    {
        std::vector<QN_INT8> b;
        putString(b, key);
        putString(b, value);
        return b;
    }
    static std::vector<QN_INT8> bytesBody(const std::vector<QN_UINT8>& bytes)
    {
        std::vector<QN_INT8> b;
        b.reserve(4 + bytes.size());
        putU32(b, (QN_UINT32)bytes.size());
        b.insert(b.end(), bytes.begin(), bytes.end());
        return b;
    }

    // One DATA from writer `key` with number `seq`; no body means a dispose
    // of `handle` (or an unregister with `status`).
    QN_INT32 feed(DataReaderImpl* r, QN_UINT8 key, QN_UINT32 seq, const std::vector<QN_INT8>& body,
                  STATUSINFO status = STATUSINFO_DATA, const DDS_InstanceHandle_t* handle = nullptr,
                  QN_INT32 sourceSec = 0)
    {
        buf = body;
        // A body-less DATA still gets four zero bytes, so that the block never wraps an empty
        // buffer.
        if (buf.empty()) {
            buf.resize(4);
        }
        MessageBlockInit(&block, buf.data(), (QN_UINT32)buf.size(), NULL, false);
        // Marks the whole buffer as filled; the receiver's m_nextMsgOffset below takes the same
        // value, so the DATA ends where the block does.
        block.m_wrPtr = (QN_UINT32)buf.size();
        Data d;
        memset((void*)&d, 0, sizeof(d));
        // Tests body and not buf, which is no longer empty after the padding above. Flag 0x01
        // marks the submessage as little-endian, matching what putU32 writes.
        d.m_header.m_subMsgFlags = 0x01 | (body.empty() ? 0 : DATA_FLAG_DATA);
        // Just the low half is set and the high half stays zero, so sequence numbers here stay
        // within 32 bits.
        d.m_writerSN.low = seq;
        d.m_dataInfo.m_cdrType[1] = 0x01;
        d.m_inlineQos.m_paraInfo.m_statusInfo = status;
        if (handle != nullptr) {
            d.m_inlineQos.m_paraInfo.m_handle = *handle;
        }
        RTPSReceiver rcv;
        memset((void*)&rcv, 0, sizeof(rcv));
        rcv.m_nextMsgOffset = block.m_wrPtr;
        rcv.m_headerBlock = &block;
        // Each DATA carries a source timestamp, with sourceSec as its seconds; by default it is
        // zero, not absent.
        rcv.m_haveTimestamp = true;
        rcv.m_timestamp.sec = sourceSec;
        return DataReaderImplOnDataReceivedRapid(r, writerGuid(key), d, &block, rcv);
    }

    // The handle the reader derives from a key, for feeding a dispose or for reading one instance.
    // The sample borrows the characters of key and a literal, so it must not be finalized.
    static DDS_InstanceHandle_t keyHandle(DataReaderImpl* r, const std::string& key)
    {
        DDS_KeyedString s;
        s.key = (DDS_Char*)key.c_str();
        s.value = (DDS_Char*)"";
        DDS_InstanceHandle_t h = DDS_HANDLE_NIL_NATIVE;
        EXPECT_EQ(0, DataReaderGetKeyHash(r, &s, &h));
        return h;
    }
};

// Caller-owned sequences of DDS_KeyedString, copied into or lent, as the
// typed layer hands them over.
struct KeyedTake {
    DataReaderImpl* r;
    DDS_SampleInfoSeq infos;
    // Sized once in the constructor and never grown, because run passes its address as the sample
    // buffer.
    std::vector<DDS_KeyedString> data;
    DataReaderReadOrTakeParams p;
    void** lent = nullptr;

    KeyedTake(DataReaderImpl* reader, QN_UINT32 max) : r(reader), data(max)
    {
        DDS_SampleInfoSeq_initialize(&infos);
        // With a max of 0 the infos keep no room of their own, the form in which a caller asks for
        // a loan; a larger max asks for copies.
        if (max > 0) {
            DDS_SampleInfoSeq_set_maximum(&infos, max);
        }
        if (!data.empty()) {
            // Zeroed so that the string pointers start as null and the destructor can finalize
            // elements that were never filled.
            memset((void*)data.data(), 0, data.size() * sizeof(DDS_KeyedString));
        }
        memset(&p, 0, sizeof(p));
        // Sets the low sixteen bits of all three masks, so no sample, view or instance state is
        // filtered out unless a test narrows p before run.
        p.sampleMask = p.viewMask = p.instanceMask = 0xFFFF;
    }
    ~KeyedTake()
    {
        // A loan still held goes back before the infos are finalized, as they are part of it.
        if (lent != nullptr) {
            giveBack();
        }
        for (DDS_KeyedString& s : data) {
            // The strings are released to the reader's pool, so r must still be alive here.
            DDS_KeyedStringFinalizeEx(&s, r->m_memPool, 1);
        }
        DDS_SampleInfoSeq_finalize(&infos);
    }
    DDS_ReturnCode_t run(bool take, QN_INT32 maxSamples = -1, const DDS_InstanceHandle_t* handle = nullptr,
                         bool next = false, ReadConditionImpl* cond = nullptr)
    {
        // The outputs of an earlier call are cleared first, so after a run that finds nothing
        // values() is empty. The masks are kept from one run to the next.
        p.isLoan = 0;
        p.dataPtrArray = nullptr;
        p.dataCount = 0;
        p.sampleInfos = &infos;
        // Length, maximum and ownership are read from infos and stand for the data too, since the
        // vector has no such state of its own; both were sized with the same max.
        p.dataSeqLen = (QN_INT32)DDS_SampleInfoSeq_get_length(&infos);
        p.dataSeqMaxLen = (QN_INT32)DDS_SampleInfoSeq_get_maximum(&infos);
        p.dataSeq_has_ownership = DDS_SampleInfoSeq_has_ownership(&infos);
        p.dataSeqBuffer = (QN_INT8*)data.data();
        p.dataSize = sizeof(DDS_KeyedString);
        p.maxSamples = maxSamples;
        p.handle = handle;
        p.isNext = next;
        p.isTake = take;
        p.readCondition = cond;
        DDS_ReturnCode_t rc = DataReaderImplReadOrTake(r, &p);
        if (rc == DDS_RETCODE_NO_DATA) {
            // Drops the length left by an earlier run, so that infos agrees with the empty result.
            DDS_SampleInfoSeq_set_length(&infos, 0);
        }
        if (rc == DDS_RETCODE_OK && p.isLoan) {
            // One loan is remembered at a time, so give it back before another run that may
            // borrow; otherwise the first array is forgotten.
            lent = p.dataPtrArray;
        }
        return rc;
    }
    const DDS_KeyedString& at(QN_UINT32 i) const
    {
        // Loaned samples are reached through an array of pointers, copied ones lie side by side in
        // data. The index must be below p.dataCount.
        return lent != nullptr ? *(const DDS_KeyedString*)lent[i] : data[i];
    }
    const DDS_SampleInfo& info(QN_UINT32 i) { return *DDS_SampleInfoSeq_get_reference(&infos, i); }
    std::vector<std::string> values() const
    {
        std::vector<std::string> v;
        for (QN_UINT32 i = 0; i < p.dataCount; ++i) {
            // A null value is listed as an empty string, so the result keeps one entry per sample,
            // in order.
            v.push_back(at(i).value != nullptr ? at(i).value : "");
        }
        return v;
    }
    // Call it only while lent is set. After a failure lent is kept, so the destructor tries again;
    // after success it is null, so nothing is returned twice.
    DDS_ReturnCode_t giveBack()
    {
        DDS_ReturnCode_t rc = DataReaderImplReturnLoan(r, lent, 0, &infos);
        if (rc == DDS_RETCODE_OK) {
            DDS_SampleInfoSeq_unloan(&infos);
            lent = nullptr;
        }
        return rc;
    }
};

}  // namespace omktest
