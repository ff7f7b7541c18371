#include "WriterSample.h"

#include <string.h>

#include "QNEndian.h"
#include "SubmessageHeader.h"

static const QN_UINT8 E_FLAG = 0x01;

static void StoreLength(QN_UINT8* at, QN_UINT16 len)
{
    /* Always little-endian on the wire, whatever the host. */
    QN_UINT16 v = QNHostIsLittleEndian() ? len : SwitchEndian16(len);
    memcpy(at, &v, 2);
}

void WriterSampleEx::SetupHeaderLocator(SubmsgHeaderLocator& locator, QNNetBuf& buf, QN_UINT8 kind,
                                        QN_UINT16 octetsToNextHeader)
{
    QN_UINT8* p = reinterpret_cast<QN_UINT8*>(buf.content);
    locator.buf = &buf;
    locator.flagsLoc = p + 1;
    locator.octetsToNextSubmsgLoc = p + 2;
    p[0] = kind;
    p[1] |= E_FLAG;
    StoreLength(p + 2, octetsToNextHeader);
}

static void SwitchHeaderToBigEndian(WriterSampleEx::SubmsgHeaderLocator& loc)
{
    *loc.flagsLoc &= (QN_UINT8)~E_FLAG;
    QN_UINT16 v;
    memcpy(&v, loc.octetsToNextSubmsgLoc, 2);
    v = SwitchEndian16(v);
    memcpy(loc.octetsToNextSubmsgLoc, &v, 2);
}

void WriterSampleEx::SetupSampleBigEndian(WriterSampleEx* sample)
{
    if ((*sample->infoTsLoc.headerLoc.flagsLoc & E_FLAG) == 0) {
        return;
    }
    SwitchHeaderToBigEndian(sample->infoTsLoc.headerLoc);
    SwitchHeaderToBigEndian(sample->infoDstLoc.headerLoc);
}

static void SetupInfoHeaders(QN_UINT8* infoMsgBuf, QNNetBuf& infoTs, QNNetBuf& infoDst,
                             WriterSampleEx::InfoTsLocator& tsLoc, WriterSampleEx::InfoDstLocator& dstLoc)
{
    memset(infoMsgBuf, 0, INFOTS_MSG_SIZE + INFODST_MSG_SIZE);
    infoTs.content = reinterpret_cast<char*>(infoMsgBuf);
    infoTs.length = INFOTS_MSG_SIZE;
    infoDst.content = reinterpret_cast<char*>(infoMsgBuf + INFOTS_MSG_SIZE);
    infoDst.length = INFODST_MSG_SIZE;
    WriterSampleEx::SetupHeaderLocator(tsLoc.headerLoc, infoTs, INFO_TS, 8);
    tsLoc.tsLoc = infoMsgBuf + 4;
    WriterSampleEx::SetupHeaderLocator(dstLoc.headerLoc, infoDst, INFO_DST, 12);
    dstLoc.dstLoc = infoMsgBuf + INFOTS_MSG_SIZE + 4;
}

WriterSampleEx::WriterSampleEx()
    : mainSubmsg(EMPTY_STATE), sampleContent(0), sampleState(SAMPLESTATE_EMPTY), validSendBufsNum(0),
      extraSendBuf(NULL), next(NULL), prev(NULL), pktNext(NULL), pktPrev(this), pktHead(NULL), unionSample(NULL),
      extraBuf(NULL), sentInfoCount(0), unionSampleNum(0), pktLinkNum(1), curPktSpace(0), totalPktSpace(0),
      sampleLength(0), loanSize(0), threadIndex(0), loanUserSampleSpace(false), disableBatch(false), infoSent(false),
      noSerializing(false), infoDstPtr(NULL), infoDstPtrContent(NULL), infoDstPtrLen(0), sn(), frag(0),
      sampleDst(GUID_UNKNOWN), instanceInfoRef(NULL), waitingRefCount(0)
{
    memset(sendBuf, 0, sizeof(sendBuf));
    SetupInfoHeaders(infoMsgBuf, infoTs, infoDst, infoTsLoc, infoDstLoc);
}

WriterSampleDataContainer::WriterSampleDataContainer()
    : sampleBuf(NULL), userData(NULL), instNext(NULL), instPrev(NULL), submsgHeaderLen(0), userDataLen(0)
{
    memset(&dataLoc, 0, sizeof(dataLoc));
    dataHeaderNetBuf.content = NULL;
    dataHeaderNetBuf.length = 0;
}

static void PointDataHeader(WriterSampleEx::DataLocator& loc, QNNetBuf& view, QN_UINT8* bytes, QN_UINT32 len,
                            QN_UINT8 kind)
{
    memset(bytes, 0, len);
    view.content = reinterpret_cast<char*>(bytes);
    view.length = len;
    WriterSampleEx::SetupHeaderLocator(loc.dataHeaderLoc.headerLoc, view, kind, 0);
    loc.dataHeaderLoc.extraFlagsLoc = bytes + 4;
    loc.dataHeaderLoc.readerIdLoc = bytes + 8;
    loc.dataHeaderLoc.snLoc = bytes + 16;
}

WriterSubmsgData::WriterSubmsgData() : batchSample(NULL), ts()
{
    PointDataHeader(dataLoc, dataHeaderNetBuf, dataHeaderBuf, DATA_HEADER_MINSIZE, DATA);
    sampleLength = DATA_HEADER_MINSIZE;
    mainSubmsg = SUBMSG_DATA;
}

WriterSubmsgDataFrag::WriterSubmsgDataFrag()
{
    PointDataHeader(dataLoc, dataHeaderNetBuf, dataFragHeaderBuf, DATAFRAG_HEADER_MINSIZE, DATA_FRAG);
    fragLoc.startFragNumLoc = dataFragHeaderBuf + 24;
    fragLoc.fragsInSubmsgLoc = dataFragHeaderBuf + 28;
    fragLoc.fragSizeLoc = dataFragHeaderBuf + 30;
    fragLoc.sampleSizeLoc = dataFragHeaderBuf + 32;
    sampleLength = DATAFRAG_HEADER_MINSIZE;
    mainSubmsg = SUBMSG_DATAFRAG;
}

WriterSubmsgHb::WriterSubmsgHb()
{
    memset(hbBuf, 0, sizeof(hbBuf));
    hbNetBuf.content = reinterpret_cast<char*>(hbBuf);
    hbNetBuf.length = HEARTBEAT_MSG_SIZE;
    SetupHeaderLocator(hbLoc.headerLoc, hbNetBuf, HEARTBEAT, HEARTBEAT_MSG_SIZE - 4);
    hbLoc.readerIdLoc = hbBuf + 4;
    hbLoc.firstSnLoc = hbBuf + 12;
    hbLoc.lastSnLoc = hbBuf + 20;
    hbLoc.countLoc = hbBuf + 28;
    sampleLength = HEARTBEAT_MSG_SIZE;
    mainSubmsg = SUBMSG_HB;
}

WriterSubmsgHbBatch::WriterSubmsgHbBatch()
{
    memset(hbBatchBuf, 0, sizeof(hbBatchBuf));
    hbBatchNetBuf.content = reinterpret_cast<char*>(hbBatchBuf);
    hbBatchNetBuf.length = HEARTBEATBATCH_MSG_SIZE;
    SetupHeaderLocator(hbBatchLoc.headerLoc, hbBatchNetBuf, HEARTBEAT_BATCH, HEARTBEATBATCH_MSG_SIZE - 4);
    hbBatchLoc.readerIdLoc = hbBatchBuf + 4;
    hbBatchLoc.firstBatchSnLoc = hbBatchBuf + 12;
    hbBatchLoc.lastBatchSnLoc = hbBatchBuf + 20;
    hbBatchLoc.firstSnLoc = hbBatchBuf + 28;
    hbBatchLoc.lastSnLoc = hbBatchBuf + 36;
    hbBatchLoc.countLoc = hbBatchBuf + 44;
    sampleLength = HEARTBEATBATCH_MSG_SIZE;
    mainSubmsg = SUBMSG_HBBATCH;
}

WriterSubmsgGap::WriterSubmsgGap()
{
    memset(gapBuf, 0, sizeof(gapBuf));
    gapNetBuf.content = reinterpret_cast<char*>(gapBuf);
    gapNetBuf.length = 32;
    /* The GAP builder writes the length once it knows the bitmap size. */
    SetupHeaderLocator(gapLoc.headerLoc, gapNetBuf, GAP, 0);
    gapLoc.readerIdLoc = gapBuf + 4;
    gapLoc.gapStartLoc = gapBuf + 12;
    gapLoc.gapListBaseLoc = gapBuf + 20;
    gapLoc.gapListNumBitsLoc = gapBuf + 28;
    gapLoc.gapListLoc = gapBuf + 32;
    sampleLength = 32;
    mainSubmsg = SUBMSG_GAP;
}

WriterSubmsgDataBatch::WriterSubmsgDataBatch()
    : firstSample(NULL), lastSample(NULL), samplesNum(0), userDataNum(0), samplesTotalLen(0), userDataTotalLen(0),
      ts(), lastTs(), sampleInfoList(), sampleDataList(), extraNetBuf(), batchedSamples(), firstSn(), lastSn()
{
    memset(dataBatchHeaderBuf, 0, sizeof(dataBatchHeaderBuf));
    memset(&dataBatchHeaderLoc, 0, sizeof(dataBatchHeaderLoc));
    dataBatchHeaderNetBuf.content = reinterpret_cast<char*>(dataBatchHeaderBuf);
    dataBatchHeaderNetBuf.length = 44;
    DataHeaderLocator& h = dataBatchHeaderLoc.headerLoc.dataHeaderLoc;
    SetupHeaderLocator(h.headerLoc, dataBatchHeaderNetBuf, DATA_BATCH, 0);
    h.readerIdLoc = dataBatchHeaderBuf + 8;
    h.snLoc = dataBatchHeaderBuf + 16;
    h.extraFlagsLoc = dataBatchHeaderBuf + 4;
    dataBatchHeaderLoc.headerLoc.firstSampleSnLoc = dataBatchHeaderBuf + 24;
    dataBatchHeaderLoc.headerLoc.offsetToLastSampleSnLoc = dataBatchHeaderBuf + 32;
    dataBatchHeaderLoc.headerLoc.batchSampleCountLoc = dataBatchHeaderBuf + 36;
    dataBatchHeaderLoc.headerLoc.octetsToSLEncapsulationIdLoc = dataBatchHeaderBuf + 40;
    dataBatchHeaderLoc.inlineQos.content = reinterpret_cast<char*>(dataBatchHeaderBuf + 40);
    dataBatchHeaderLoc.inlineQos.length = 28;
    mainSubmsg = SUBMSG_DATABATCH;
}

WriterSubmsgDataBatch::~WriterSubmsgDataBatch()
{
    extraNetBuf.clear();
    batchedSamples.clear();
    sampleDataList.clear();
    sampleInfoList.clear();
}

SampleLinkList::SampleLinkList() : header(), num(0)
{
    header.prev = &header;
}

void SampleLinkList::addSample(WriterSampleEx* sample)
{
    WriterSampleEx* tail = header.prev;
    tail->next = sample;
    sample->prev = tail;
    header.prev = sample;
    ++num;
}

void SampleLinkList::removeSample(WriterSampleEx* sample)
{
    sample->prev->next = sample->next;
    if (header.prev == sample) {
        header.prev = sample->prev;
    } else {
        sample->next->prev = sample->prev;
    }
    sample->next = NULL;
    sample->prev = NULL;
    --num;
}

SampleInstanceLinkList::SampleInstanceLinkList() : header(), num(0)
{
    header.instPrev = &header;
}

void SampleInstanceLinkList::addSample(WriterSampleDataContainer* sample)
{
    WriterSampleDataContainer* tail = header.instPrev;
    tail->instNext = sample;
    sample->instPrev = tail;
    sample->instNext = NULL;
    header.instPrev = sample;
    ++num;
}

void SampleInstanceLinkList::removeSample(WriterSampleDataContainer* sample)
{
    sample->instPrev->instNext = sample->instNext;
    if (header.instPrev == sample) {
        header.instPrev = sample->instPrev;
    } else {
        sample->instNext->instPrev = sample->instPrev;
    }
    sample->instNext = NULL;
    sample->instPrev = NULL;
    --num;
}

InstanceInfo::InstanceInfo() : samples(), lastWriteSn(), lastActivitySn() {}

DataWriterZeroCopySample::DataWriterZeroCopySample()
    : infoDstPtr(NULL), infoDstArr(NULL), infoDstArrLen(0), validSendBuf(0), sn()
{
    memset(dataHeaderBuf, 0, sizeof(dataHeaderBuf));
    dataHeader.content = reinterpret_cast<char*>(dataHeaderBuf);
    dataHeader.length = sizeof(dataHeaderBuf);
    WriterSampleEx::SetupHeaderLocator(dataHeaderLoc.headerLoc, dataHeader, DATA, 0);
    dataHeaderLoc.extraFlagsLoc = dataHeaderBuf + 4;
    dataHeaderLoc.readerIdLoc = dataHeaderBuf + 8;
    dataHeaderLoc.snLoc = dataHeaderBuf + 16;
    userDataLenLoc = reinterpret_cast<QN_UINT32*>(dataHeaderBuf + DATA_HEADER_MINSIZE + 4);
    dataHeaderBuf[1] |= 0x04;
    SetupInfoHeaders(infoMsgBuf, infoTs, infoDst, infoTsLoc, infoDstLoc);
    memset(sendBuf, 0, sizeof(sendBuf));
    sn = QNSequenceNumber(1);
}
