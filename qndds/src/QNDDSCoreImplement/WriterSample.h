#ifndef QNDDS_WRITERSAMPLE_H
#define QNDDS_WRITERSAMPLE_H
/* The records a data writer's history is built from. Each submessage record
 * prewrites every fixed byte of its header once, so sending patches only the
 * variable fields through the locators; records are recycled, never rebuilt.
 * Headers carry the E flag and a little-endian length on every host. */
#include "Guid_t.h"
#include "InstanceHandle_t.h"
#include "QNMemPoolAllocator.h"
#include "QNNetwork.h"
#include "QNSequenceNumber.h"
#include "QNVector.h"

struct DataWriterImpl;
struct InstanceInfo;
struct WriterSubmsgDataBatch;

typedef enum SubMsgContent {
    EMPTY_STATE = 0,
    SUBMSG_DATA = 0x1,
    SUBMSG_DATAFRAG = 0x2,
    SUBMSG_HB = 0x4,
    SUBMSG_GAP = 0x8,
    SUBMSG_HBFRAG = 0x10,
    SUBMSG_DATABATCH = 0x20,
    SUBMSG_HBBATCH = 0x40,
    SUBMSG_INFOTS = 0x100,
    SUBMSG_INFODST = 0x200,
    INLINEQOS_KEYHASH = 0x10000,
    INLINEQOS_PRESENTATION = 0x20000,
    INLINEQOS_COHERENTSET = 0x40000,
    INLINEQOS_STATUSINFO = 0x80000,
    INLINEQOS_EXTRA = 0x100000,
    USER_DATA = 0x1000000,
    IN_BATCHSAMPLE = 0x2000000,
    ENCODED_SUBMSG = 0x4000000,
    ENCODED_RTPSMSG = 0x8000000
} SubMsgContent;

typedef enum SampleState {
    SAMPLESTATE_EMPTY = 0,
    SAMPLESTATE_UNSENT = 1,
    SAMPLESTATE_WAITFORSENDING = 2,
    SAMPLESTATE_SENDING = 3,
    SAMPLESTATE_SENT = 4,
    SAMPLESTATE_ACKED = 5
} SampleState;

#define INFODST_MSG_SIZE 16
#define HEARTBEAT_MSG_SIZE 32
#define HEARTBEATBATCH_MSG_SIZE 48

struct WriterSampleEx {
    static const QN_UINT32 CONTENT_INLINEQOS = 0x1F0000;
    static const QN_UINT32 SUBMSG_INFOTS_LEN = 12;
    static const QN_UINT32 SUBMSG_INFODST_LEN = 16;
    static const QN_UINT32 INLINEQOS_KEYHASH_LEN = 20;
    static const QN_UINT32 INLINEQOS_PRESENTATION_LEN = 12;
    static const QN_UINT32 INLINEQOS_COHERENTSET_LEN = 12;
    static const QN_UINT32 INLINEQOS_STATUSINFO_LEN = 8;
    static const QN_UINT32 INLINEQOS_SENTINEL_LEN = 4;
    static const QN_UINT32 DEFAULT_SENDBUF_LEN = 10;

    /* One payload buffer of the sample-space pool; its data follows the header.
     * The links hold it on the free list only: a loaned buffer is on none. */
    struct SampleBuf {
        SampleBuf* prev;
        SampleBuf* next;
        char* buf;
        QN_UINT32 len;
        QN_UINT32 resLen;
        QN_UINT32 ref;
    };
    struct SubmsgHeaderLocator {
        QNNetBuf* buf;
        QN_UINT8* flagsLoc;
        QN_UINT8* octetsToNextSubmsgLoc;
    };
    struct DataHeaderLocator {
        SubmsgHeaderLocator headerLoc;
        QN_UINT8* readerIdLoc;
        QN_UINT8* snLoc;
        QN_UINT8* extraFlagsLoc;
    };
    struct DataFragHeaderLocator {
        QN_UINT8* startFragNumLoc;
        QN_UINT8* fragsInSubmsgLoc;
        QN_UINT8* fragSizeLoc;
        QN_UINT8* sampleSizeLoc;
    };
    struct DataLocator {
        QNNetBuf* start;
        QN_UINT32 num;
        DataHeaderLocator dataHeaderLoc;
        QNNetBuf* inlineQosStart;
        QN_UINT32 inlineQosNum;
        QNNetBuf* inlineQosKeyHash;
        QNNetBuf* inlineQosPresentation;
        QNNetBuf* inlineQosStatusInfo;
        QNNetBuf* inlineQosSentinel;
        QNNetBuf* extraInlineQos;
    };
    struct HbLocator {
        SubmsgHeaderLocator headerLoc;
        QN_UINT8* readerIdLoc;
        QN_UINT8* firstSnLoc;
        QN_UINT8* lastSnLoc;
        QN_UINT8* countLoc;
    };
    struct GapLocator {
        SubmsgHeaderLocator headerLoc;
        QN_UINT8* readerIdLoc;
        QN_UINT8* gapStartLoc;
        QN_UINT8* gapListBaseLoc;
        QN_UINT8* gapListNumBitsLoc;
        QN_UINT8* gapListLoc;
    };
    struct InfoTsLocator {
        SubmsgHeaderLocator headerLoc;
        QN_UINT8* tsLoc;
    };
    struct InfoDstLocator {
        SubmsgHeaderLocator headerLoc;
        QN_UINT8* dstLoc;
    };
    struct DataBatchHeaderLocator {
        DataHeaderLocator dataHeaderLoc;
        QN_UINT8* firstSampleSnLoc;
        QN_UINT8* offsetToLastSampleSnLoc;
        QN_UINT8* batchSampleCountLoc;
        QN_UINT8* octetsToSLEncapsulationIdLoc;
    };
    struct DataBatchLocator {
        QNNetBuf* start;
        QN_UINT32 num;
        DataBatchHeaderLocator headerLoc;
        QNNetBuf inlineQos;
    };
    struct HbBatchLocator {
        SubmsgHeaderLocator headerLoc;
        QN_UINT8* readerIdLoc;
        QN_UINT8* firstBatchSnLoc;
        QN_UINT8* lastBatchSnLoc;
        QN_UINT8* firstSnLoc;
        QN_UINT8* lastSnLoc;
        QN_UINT8* countLoc;
    };

    SubMsgContent mainSubmsg{};
    QN_UINT32 sampleContent{};
    SampleState sampleState{};
    QNNetBuf sendBuf[DEFAULT_SENDBUF_LEN]{};
    QN_UINT32 validSendBufsNum{};
    QNNetBuf* extraSendBuf{};
    WriterSampleEx* next{};
    WriterSampleEx* prev{};
    WriterSampleEx* pktNext{};
    WriterSampleEx* pktPrev{};
    WriterSampleEx* pktHead{};
    WriterSampleEx* unionSample{};
    SampleBuf* extraBuf{};
    QN_UINT32 sentInfoCount{};
    QN_UINT32 unionSampleNum{};
    QN_UINT32 pktLinkNum{};
    QN_UINT32 curPktSpace{};
    QN_UINT32 totalPktSpace{};
    QN_UINT32 sampleLength{};
    QN_UINT32 loanSize{};
    QN_UINT32 threadIndex{};
    bool loanUserSampleSpace{};
    bool disableBatch{};
    bool infoSent{};
    bool noSerializing{};
    QN_UINT8 infoMsgBuf[SUBMSG_INFOTS_LEN + SUBMSG_INFODST_LEN]{};
    QNNetBuf infoTs{};
    QNNetBuf infoDst{};
    QNNetBuf* infoDstPtr{};
    void* infoDstPtrContent{};
    QN_UINT32 infoDstPtrLen{};
    InfoTsLocator infoTsLoc{};
    InfoDstLocator infoDstLoc{};
    QNSequenceNumber sn{};
    QN_UINT32 frag{};
    GUID_t sampleDst{};
    InstanceInfo* instanceInfoRef{};
    QN_UINT32 waitingRefCount{};

    WriterSampleEx();

    static void SetupHeaderLocator(SubmsgHeaderLocator& locator, QNNetBuf& buf, QN_UINT8 kind,
                                   QN_UINT16 octetsToNextHeader);
    static void SetupSampleBigEndian(WriterSampleEx* sample);
};

struct WriterSampleDataContainer : WriterSampleEx {
    SampleBuf* sampleBuf{};
    QNNetBuf* userData{};
    WriterSampleDataContainer* instNext{};
    WriterSampleDataContainer* instPrev{};
    QN_UINT32 submsgHeaderLen{};
    QN_UINT32 userDataLen{};
    DataLocator dataLoc{};
    QNNetBuf dataHeaderNetBuf{};
    /* The instance's key-hash and status-info parameters as of this sample:
     * a queued send reads them after the instance is rewritten or freed. */
    static const QN_UINT32 KEY_HASH_ROOM = 20;                  /* parameter header and hash */
    static const QN_UINT32 STATUS_INFO_AT = KEY_HASH_ROOM;      /* parameter header and value */
    static const QN_UINT32 STATUS_INFO_ROOM = 8;
    static const QN_UINT32 STATUS_FLAGS_AT = STATUS_INFO_AT + 7; /* the value's flags byte */
    QN_UINT8 instanceQos[KEY_HASH_ROOM + STATUS_INFO_ROOM]{};

    WriterSampleDataContainer();
};

struct WriterSubmsgData : WriterSampleDataContainer {
    QN_UINT8 dataHeaderBuf[24]{};
    WriterSubmsgDataBatch* batchSample{};
    QNTimestamp ts{};

    WriterSubmsgData();
};

struct WriterSubmsgDataFrag : WriterSampleDataContainer {
    QN_UINT8 dataFragHeaderBuf[36]{};
    DataFragHeaderLocator fragLoc{};

    WriterSubmsgDataFrag();
};

struct WriterSubmsgHb : WriterSampleEx {
    QN_UINT8 hbBuf[32]{};
    QNNetBuf hbNetBuf{};
    HbLocator hbLoc{};

    WriterSubmsgHb();
};

struct WriterSubmsgHbBatch : WriterSampleEx {
    QN_UINT8 hbBatchBuf[48]{};
    QNNetBuf hbBatchNetBuf{};
    HbBatchLocator hbBatchLoc{};

    WriterSubmsgHbBatch();
};

struct WriterSubmsgGap : WriterSampleEx {
    QN_UINT8 gapBuf[64]{};
    QNNetBuf gapNetBuf{};
    GapLocator gapLoc{};

    WriterSubmsgGap();
};

typedef QNVector<QNNetBuf, QNMemPoolAllocator<QNNetBuf> > QNNetBufVector;

struct WriterSubmsgDataBatch : WriterSampleEx {
    static const QN_UINT32 DataBatchHeaderLenBeforeInlineQos = 40;
    static const QN_UINT32 SampleInfoBlockSize = 512;
    static const QN_UINT32 SampleInfoMinSize = 8;

    QN_UINT8 dataBatchHeaderBuf[72]{};
    QNNetBuf dataBatchHeaderNetBuf{};
    DataBatchLocator dataBatchHeaderLoc{};
    WriterSubmsgData* firstSample{};
    WriterSubmsgData* lastSample{};
    QN_UINT32 samplesNum{};
    QN_UINT32 userDataNum{};
    QN_UINT32 samplesTotalLen{};
    QN_UINT32 userDataTotalLen{};
    QNTimestamp ts{};
    QNTimestamp lastTs{};
    QNNetBufVector sampleInfoList{};
    QNNetBufVector sampleDataList{};
    QNNetBufVector extraNetBuf{};
    // The batch's samples, oldest first: visited without chasing the
    // history's links one cache miss after another.
    QNVector<WriterSubmsgData*, QNMemPoolAllocator<WriterSubmsgData*> > batchedSamples{};
    QNSequenceNumber firstSn{};
    QNSequenceNumber lastSn{};

    WriterSubmsgDataBatch();
    ~WriterSubmsgDataBatch();
};

/* The history: header.next the oldest record, header.prev the newest (the
 * header itself when empty); the header's EMPTY state ends backward walks. */
struct SampleLinkList {
    WriterSampleEx header;
    QN_UINT32 num;

    SampleLinkList();
    void addSample(WriterSampleEx* sample);
    void removeSample(WriterSampleEx* sample);
};

/* An instance's samples over the instance links, oldest first. */
struct SampleInstanceLinkList {
    WriterSampleDataContainer header;
    QN_UINT32 num;

    SampleInstanceLinkList();
    void addSample(WriterSampleDataContainer* sample);
    void removeSample(WriterSampleDataContainer* sample);
};

struct InstanceInfo {
    DDS_InstanceHandle_t instHandle{};
    SampleInstanceLinkList samples{};
    bool unregistered{};
    bool disposed{};
    bool alive{};
    bool emptyInst{};
    bool deleted{};
    DDS_Duration_t registerTimestamp{};
    DDS_Duration_t lastAssertWriteTimestamp{};
    DDS_Duration_t unregisterTimestamp{};
    DDS_Duration_t disposeTimestamp{};
    DDS_Duration_t lastDeadlineUpdateTimestamp{};
    QNSequenceNumber lastWriteSn{};
    QNSequenceNumber lastActivitySn{};
    QN_UINT32 generation{};
    QN_UINT32 semIdCount{};
    void* keyHolder{};
    QN_UINT32 keySize{};
    QN_UINT8 inlineQosBuf[28]{};
    QNNetBuf keyHashInlineQosNetBuf{};
    QNNetBuf statusInfoInlineQosNetBuf{};
    QN_UINT8* statusInfoLoc{};
    DataWriterImpl* dwPtr{};

    /* Every member starts at its default; registration fills the rest. */
    InstanceInfo();
};

/* The one prebuilt DATA message of the writer's zero-copy samples. */
struct DataWriterZeroCopySample {
    QN_UINT8 dataHeaderBuf[32];
    QN_UINT32* userDataLenLoc;
    QN_UINT8 infoMsgBuf[28];
    QNNetBuf dataHeader;
    WriterSampleEx::DataHeaderLocator dataHeaderLoc;
    QNNetBuf infoDst;
    QNNetBuf* infoDstPtr;
    void* infoDstArr;
    QN_UINT32 infoDstArrLen;
    WriterSampleEx::InfoDstLocator infoDstLoc;
    QNNetBuf infoTs;
    WriterSampleEx::InfoTsLocator infoTsLoc;
    QNNetBuf sendBuf[6];
    QN_UINT32 validSendBuf;
    QNSequenceNumber sn;

    DataWriterZeroCopySample();
};

#endif /* QNDDS_WRITERSAMPLE_H */
