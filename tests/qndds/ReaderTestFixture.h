#pragma once
// A participant, a subscriber and one DDS_Bytes reader with a record of one
// remote writer, as the receive path's tests use them; and the wire forms of
// DATA, DATA_FRAG, DATA_BATCH, HEARTBEAT and GAP handed straight to the reader.
#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <vector>

#include "DataBatch.h"
#include "DataReaderImplReliable.h"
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
    TopicImpl* topic = nullptr;
    DataReaderImpl* r = nullptr;
    WriterSampleList* w = nullptr;
    GUID_t writerId;
    std::vector<QN_INT8> buf;
    MessageBlock block;
    DataReaderListenerImpl* listener = nullptr;
    DDS_StatusKindMask listenerMask = 0;
    QN_UINT32 domainId = 63;

    void SetUp() override
    {
        // The tests drive the reader's intake directly, under its locks and
        // outside any receive walk: its listeners are called at once there.
        QNLockCheckListenersOff(true);
        f = StartQuietFactory("reliable");
        ASSERT_NE(nullptr, f);
        dp = DomainParticipantFactoryCreateParticipant(f, domainId, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
        ASSERT_NE(nullptr, dp);
        ASSERT_EQ(DDS_RETCODE_OK, RegisterTestTypes(dp));
        sub = DomainParticipantCreateSubscriber(dp, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
        topic = DomainParticipantCreateTopic(dp, "Bytes", "DDS_Bytes", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
        ASSERT_TRUE(sub && topic);
        memset(&writerId, 0, sizeof(writerId));
        writerId.m_prefix.m_hostId = 0x11111111;
        writerId.m_prefix.m_processId = 0x22222222;
        writerId.m_prefix.m_participantId = 0x33333333;
        writerId.m_entityId.entityKey[2] = 0x07;
        writerId.m_entityId.entityKind = 0x02;
    }
    void TearDown() override
    {
        if (r != nullptr) {
            QNThreadMutexAcquire(&dp->m_dpRscLock);
            QNThreadMutexAcquire(&sub->m_subRscLock);
            if (w != nullptr) {
                DataReaderImplLockStore(r);
                WriterSampleListDelete(r, w);
                DataReaderImplUnlockStore(r);
            }
            EXPECT_EQ(DDS_RETCODE_OK, DataReaderImplDelete(r));
            QNThreadMutexRelease(&sub->m_subRscLock);
            QNThreadMutexRelease(&dp->m_dpRscLock);
        }
        DomainParticipantFactoryDeleteContainedEntities(f);
        EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryFinalizeInstance());
        QNLockCheckListenersOff(false);
    }

    void makeReader(DDS_ReliabilityQosPolicyKind kind, int maxSamples = -1, int maxPerInstance = -1)
    {
        DDS_DataReaderQos q;
        DDS_DefaultDataReaderQosInitial(&q);
        q.reliability.kind = kind;
        q.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
        q.resource_limits.max_samples = maxSamples;
        q.resource_limits.max_samples_per_instance = maxPerInstance;
        QNThreadMutexAcquire(&dp->m_dpRscLock);
        QNThreadMutexAcquire(&sub->m_subRscLock);
        r = DataReaderImplNew(sub, &topic->m_description, &q, listener, listenerMask, sub->m_memPool);
        QNThreadMutexRelease(&sub->m_subRscLock);
        QNThreadMutexRelease(&dp->m_dpRscLock);
        DDS_DataReaderQosDestroy(&q);
        ASSERT_NE(nullptr, r);
        ASSERT_EQ(DDS_RETCODE_OK, DataReaderImplEnable(r));
        DataReaderImplLockStore(r);
        w = WriterSampleListNew(r, &writerId);
        DataReaderImplUnlockStore(r);
        ASSERT_NE(nullptr, w);
    }

    // A DDS_Bytes body of n octets (little-endian), value i at index i.
    static std::vector<QN_INT8> body(QN_UINT32 n, QN_UINT8 salt = 0)
    {
        std::vector<QN_INT8> out;
        for (int i = 0; i < 4; ++i) out.push_back((QN_INT8)((n >> (8 * i)) & 0xFF));
        for (QN_UINT32 i = 0; i < n; ++i) out.push_back((QN_INT8)(i + salt));
        return out;
    }

    RTPSReceiver receiverFor(const std::vector<QN_INT8>& bytes)
    {
        buf = bytes;
        buf.push_back(0); // never an empty buffer
        MessageBlockInit(&block, buf.data(), (QN_UINT32)buf.size(), NULL, false);
        block.m_wrPtr = (QN_UINT32)bytes.size();
        RTPSReceiver rcv;
        memset((void*)&rcv, 0, sizeof(rcv));
        rcv.m_nextMsgOffset = block.m_wrPtr;
        rcv.m_headerBlock = &block;
        return rcv;
    }

    // A DATA of a 3-octet sample; truncated: the length says 3, one is there.
    QN_INT32 feedData(QN_UINT32 seq, bool truncated = false)
    {
        std::vector<QN_INT8> b = body(3);
        if (truncated) {
            b.resize(5);
        }
        return feedPayload(seq, b);
    }

    // A DATA whose payload after the encapsulation header is `bytes`.
    QN_INT32 feedPayload(QN_UINT32 seq, const std::vector<QN_INT8>& bytes)
    {
        RTPSReceiver rcv = receiverFor(bytes);
        Data d;
        memset((void*)&d, 0, sizeof(d));
        d.m_header.m_subMsgFlags = 0x01 | DATA_FLAG_DATA;
        d.m_writerSN.low = seq;
        d.m_dataInfo.m_cdrType[1] = 0x01;
        return DataReaderImplOnDataReceivedRapid(r, writerId, d, &block, rcv);
    }

    // A DATA_BATCH from `first` on of the sample bodies; each info is a
    // DATA entry of its body's length until `adjust` changes it.
    QN_INT32 feedBatch(QN_UINT32 first, const std::vector<std::vector<QN_INT8>>& bodies,
                       const std::function<void(std::vector<BatchSampleInfo>&)>& adjust = {})
    {
        std::vector<QN_INT8> bytes;
        std::vector<BatchSampleInfo> infos(bodies.size());
        memset((void*)infos.data(), 0, sizeof(BatchSampleInfo) * infos.size());
        for (size_t i = 0; i < bodies.size(); ++i) {
            bytes.insert(bytes.end(), bodies[i].begin(), bodies[i].end());
            infos[i].flags[1] = DATABATCH_SAMPLEINFO_DATA_FLAG;
            infos[i].serializedDataLength = (QN_UINT32)bodies[i].size();
        }
        if (adjust) {
            adjust(infos);
        }
        DataBatch b;
        memset((void*)&b, 0, sizeof(b));
        b.firstSampleSN.low = first;
        b.batchSampleCount = (QN_UINT32)infos.size();
        b.sampleInfoList = infos.data();
        b.sampleListEncapsulationId[1] = 0x01;
        // The receiver's next offset is the batch submessage's end, as the walk gives it.
        RTPSReceiver rcv = receiverFor(bytes);
        return DataReaderImplOnDataBatchReceived(r, &writerId, &b, &block, &rcv);
    }

    // Fragments start..start+count-1 of the encapsulated sample `sample`
    // (body only; the 4-byte header is added), fragment 1 without the header
    // as the receive walk leaves it.
    struct Frag {
        QN_UINT32 seq;
        QN_UINT32 start;
        QN_UINT32 count;
        QN_UINT32 fragSize;
        QN_UINT32 dataSize; // 0: from the sample
        QN_INT32 extraBytes; // payload bytes added (or removed when negative)
        QN_UINT32 coherent;  // non-zero: an inline QoS with this coherent number
    };
    QN_INT32 feedFrag(const std::vector<QN_INT8>& sample, const Frag& fr)
    {
        const QN_UINT32 D = fr.dataSize != 0 ? fr.dataSize : (QN_UINT32)sample.size() + 4;
        std::vector<QN_INT8> enc = {0, 1, 0, 0};
        enc.insert(enc.end(), sample.begin(), sample.end());
        std::vector<QN_INT8> bytes;
        for (QN_UINT32 i = fr.start; i < fr.start + fr.count; ++i) {
            size_t from = (size_t)(i - 1) * fr.fragSize;
            size_t to = std::min((size_t)i * fr.fragSize, enc.size());
            if (i == 1) from = 4;
            if (from < to) bytes.insert(bytes.end(), enc.begin() + from, enc.begin() + to);
        }
        if (fr.extraBytes > 0) bytes.insert(bytes.end(), (size_t)fr.extraBytes, 0x5A);
        if (fr.extraBytes < 0) bytes.resize(bytes.size() - (size_t)(-fr.extraBytes));
        RTPSReceiver rcv = receiverFor(bytes);
        DataFrag d;
        memset((void*)&d, 0, sizeof(d));
        ParameterListInit(&d.m_inlineQos);
        d.m_header.m_subMsgFlags = 0x01;
        if (fr.coherent != 0) {
            d.m_header.m_subMsgFlags |= DATA_FLAG_INLINEQOS;
            d.m_inlineQos.m_paraInfo.m_coherentNum.low = fr.coherent;
        }
        d.m_writerId = writerId.m_entityId;
        d.m_writerSN.low = fr.seq;
        d.m_startFragNum = fr.start;
        d.m_fragInSubMsg = (QN_UINT16)fr.count;
        d.m_fragSize = (QN_UINT16)(fr.fragSize & 0xFFFF);
        d.m_extraFlags[0] = (QN_UINT8)(fr.fragSize >> 24);
        d.m_extraFlags[1] = (QN_UINT8)(fr.fragSize >> 16);
        d.m_dataSize = D;
        d.m_dataInfo.m_cdrType[1] = 0x01;
        return DataReaderImplOnDataFragReceived(r, &writerId, &d, &block, &rcv);
    }

    QN_INT32 feedHeartbeat(QN_UINT32 first, QN_UINT32 last, QN_UINT32 count, DomainParticipantNetRecvThread* t,
                           QNNetSocksAddr* addr, QN_UINT8 flags = 0x01)
    {
        Heartbeat hb;
        memset(&hb, 0, sizeof(hb));
        hb.m_header.m_msgKind = HEARTBEAT;
        hb.m_header.m_subMsgFlags = flags;
        hb.m_readerId = r->m_guid.m_entityId;
        hb.m_writerId = writerId.m_entityId;
        hb.m_firstSN.low = first;
        hb.m_lastSN.low = last;
        hb.m_count = count;
        RTPSReceiver rcv;
        memset((void*)&rcv, 0, sizeof(rcv));
        return DataReaderImplOnHeartbeatReceived(r, &writerId, &hb, &rcv, addr, addr != nullptr ? 1 : 0, nullptr, 0,
                                                 t, false);
    }

    QN_INT32 feedGap(QN_UINT32 start, QN_UINT32 base, std::vector<QN_UINT32> bits = {})
    {
        Gap g;
        memset(&g, 0, sizeof(g));
        GapInitial(&g);
        g.m_gapStart.low = start;
        g.m_gapList.m_base.low = base;
        for (QN_UINT32 b : bits) {
            g.m_gapList.m_bitMap[b / 32] |= 0x80000000u >> (b % 32);
            g.m_gapList.m_numBits = std::max(g.m_gapList.m_numBits, b + 1);
        }
        RTPSReceiver rcv;
        memset((void*)&rcv, 0, sizeof(rcv));
        return DataReaderImplOnGapReceived(r, &writerId, &g, &rcv);
    }

    std::vector<QN_UINT32> stored()
    {
        std::vector<QN_UINT32> v;
        for (DataSampleNode* n = r->m_recvQueue.m_storedSampleList.m_samples; n != NULL; n = n->m_nextStoredSample) {
            v.push_back(n->m_info.write_sequence_number.low);
        }
        return v;
    }

    // The octets of the stored sample with this sequence number.
    std::vector<QN_INT8> storedBytes(QN_UINT32 seq)
    {
        for (DataSampleNode* n = r->m_recvQueue.m_storedSampleList.m_samples; n != NULL; n = n->m_nextStoredSample) {
            if (n->m_info.write_sequence_number.low == seq && n->m_payloadData != NULL) {
                DDS_Bytes* b = (DDS_Bytes*)n->m_payloadData;
                QN_UINT32 len = DDS_OctetSeq_get_length(&b->value);
                return std::vector<QN_INT8>((QN_INT8*)b->value._contiguousBuffer,
                                            (QN_INT8*)b->value._contiguousBuffer + len);
            }
        }
        return {};
    }

    QN_UINT32 available() const { return r->m_recvQueue.m_dataSampleMgr.m_curAvailSampleNum; }
};

}  // namespace omktest
