// Records built in reused pool blocks start at their defaults by their
// constructors alone: a block full of old bytes leaves no trace in them.
#include <gtest/gtest.h>
#include <string.h>

#include <new>

#include "DataWriterImpl.h"
#include "PublisherImpl.h"
#include "WriterSample.h"

namespace {

// A record constructed in a block whose every byte is 0xA5.
template <class T>
struct InDirtyBlock {
    // Raw memory owned here; r points at the record built inside it. They are kept apart because
    // the record is destroyed first and the memory freed after.
    void* block;
    T* r;
    InDirtyBlock() : block(::operator new(sizeof(T)))
    {
        // Must come before the construction. A member the constructor leaves alone then reads as
        // 0xA5 bytes, for example 0xA5A5A5A5 in a 32-bit counter, and cannot pass for 0 or null.
        memset(block, 0xA5, sizeof(T));
        // Placement new allocates nothing and builds the record over the old bytes. For a type
        // with no constructor written for it, the parentheses would zero the record first, and the
        // fill would prove nothing.
        r = new (block) T();
    }
    ~InDirtyBlock()
    {
        r->~T();
        ::operator delete(block);
    }
    T* operator->() const { return r; }
};

// Looks at every byte, padding included, so it suits members that are cleared as a whole. A length
// of 0 gives true.
bool zeroBytes(const void* p, size_t n)
{
    const unsigned char* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) {
        if (b[i] != 0) return false;
    }
    return true;
}
// Takes the size from the argument, so it must be given the member or array itself; a pointer
// would have just its own bytes checked.
#define EXPECT_ZERO(m) EXPECT_TRUE(zeroBytes(&(m), sizeof(m))) << #m
// The do and while pair makes the two checks one statement, which lets the macro stand as the body
// of a for loop without braces, as it does below.
#define EXPECT_NETBUF_EMPTY(b)            \
    do {                                  \
        EXPECT_EQ(nullptr, (b).content) << #b; \
        EXPECT_EQ(0u, (b).length) << #b;       \
    } while (0)
#define EXPECT_DURATION_ZERO(d)       \
    do {                              \
        EXPECT_EQ(0, (d).sec) << #d;      \
        EXPECT_EQ(0u, (d).nanosec) << #d; \
    } while (0)

// The members every writer record shares; the ones its constructor sets are
// checked at those values.
void expectSampleDefaults(const WriterSampleEx& s)
{
    EXPECT_EQ(0u, s.sampleContent);
    EXPECT_EQ(SAMPLESTATE_EMPTY, s.sampleState);
    for (const QNNetBuf& b : s.sendBuf) EXPECT_NETBUF_EMPTY(b);
    EXPECT_EQ(0u, s.validSendBufsNum);
    EXPECT_EQ(nullptr, s.extraSendBuf);
    EXPECT_EQ(nullptr, s.next);
    EXPECT_EQ(nullptr, s.prev);
    EXPECT_EQ(nullptr, s.pktNext);
    // A new record is a packet list of one: pktPrev points at the record itself, pktNext is null
    // and pktLinkNum, checked below, is 1 and not 0.
    EXPECT_EQ(&s, s.pktPrev);
    EXPECT_EQ(nullptr, s.pktHead);
    EXPECT_EQ(nullptr, s.unionSample);
    EXPECT_EQ(nullptr, s.extraBuf);
    EXPECT_EQ(0u, s.sentInfoCount);
    EXPECT_EQ(0u, s.unionSampleNum);
    EXPECT_EQ(1u, s.pktLinkNum);
    EXPECT_EQ(0u, s.curPktSpace);
    EXPECT_EQ(0u, s.totalPktSpace);
    EXPECT_EQ(0u, s.loanSize);
    EXPECT_EQ(0u, s.threadIndex);
    EXPECT_FALSE(s.loanUserSampleSpace);
    EXPECT_FALSE(s.disableBatch);
    EXPECT_FALSE(s.infoSent);
    EXPECT_FALSE(s.noSerializing);
    EXPECT_EQ(nullptr, s.infoDstPtr);
    EXPECT_EQ(nullptr, s.infoDstPtrContent);
    EXPECT_EQ(0u, s.infoDstPtrLen);
    EXPECT_EQ(0, s.sn.qpart);
    EXPECT_EQ(0u, s.frag);
    EXPECT_ZERO(s.sampleDst);
    EXPECT_EQ(nullptr, s.instanceInfoRef);
    EXPECT_EQ(0u, s.waitingRefCount);
}

void expectContainerDefaults(const WriterSampleDataContainer& c)
{
    // The container is a sample record with more members, so the shared ones are checked first and
    // only its own follow.
    expectSampleDefaults(c);
    EXPECT_EQ(nullptr, c.sampleBuf);
    EXPECT_EQ(nullptr, c.userData);
    EXPECT_EQ(nullptr, c.instNext);
    EXPECT_EQ(nullptr, c.instPrev);
    EXPECT_EQ(0u, c.submsgHeaderLen);
    EXPECT_EQ(0u, c.userDataLen);
    EXPECT_EQ(nullptr, c.dataLoc.start);
    EXPECT_EQ(0u, c.dataLoc.num);
    EXPECT_EQ(nullptr, c.dataLoc.inlineQosStart);
    EXPECT_EQ(0u, c.dataLoc.inlineQosNum);
    EXPECT_EQ(nullptr, c.dataLoc.inlineQosKeyHash);
    EXPECT_EQ(nullptr, c.dataLoc.inlineQosPresentation);
    EXPECT_EQ(nullptr, c.dataLoc.inlineQosStatusInfo);
    EXPECT_EQ(nullptr, c.dataLoc.inlineQosSentinel);
    EXPECT_EQ(nullptr, c.dataLoc.extraInlineQos);
}

TEST(PoolRecordStart, InstanceStartsAtItsDefaults)
{
    InDirtyBlock<InstanceInfo> i;
    EXPECT_ZERO(i->instHandle);
    EXPECT_EQ(0u, i->samples.num);
    // An empty sample list is not a ring: the header's instPrev points back at the header while
    // instNext is null. The stored address lies inside this record, so copying its bytes elsewhere
    // would leave it pointing at the old place.
    EXPECT_EQ(&i->samples.header, i->samples.header.instPrev);
    EXPECT_EQ(nullptr, i->samples.header.instNext);
    EXPECT_FALSE(i->unregistered);
    EXPECT_FALSE(i->disposed);
    EXPECT_FALSE(i->alive);
    EXPECT_FALSE(i->emptyInst);
    EXPECT_FALSE(i->deleted);
    EXPECT_DURATION_ZERO(i->registerTimestamp);
    EXPECT_DURATION_ZERO(i->lastAssertWriteTimestamp);
    EXPECT_DURATION_ZERO(i->unregisterTimestamp);
    EXPECT_DURATION_ZERO(i->disposeTimestamp);
    EXPECT_DURATION_ZERO(i->lastDeadlineUpdateTimestamp);
    EXPECT_EQ(0, i->lastWriteSn.qpart);
    EXPECT_EQ(0, i->lastActivitySn.qpart);
    EXPECT_EQ(0u, i->generation);
    EXPECT_EQ(0u, i->semIdCount);
    EXPECT_EQ(nullptr, i->keyHolder);
    EXPECT_EQ(0u, i->keySize);
    EXPECT_ZERO(i->inlineQosBuf);
    EXPECT_NETBUF_EMPTY(i->keyHashInlineQosNetBuf);
    EXPECT_NETBUF_EMPTY(i->statusInfoInlineQosNetBuf);
    EXPECT_EQ(nullptr, i->statusInfoLoc);
    EXPECT_EQ(nullptr, i->dwPtr);
}

TEST(PoolRecordStart, DataRecordsStartAtTheirDefaults)
{
    InDirtyBlock<WriterSubmsgData> d;
    expectContainerDefaults(*d.r);
    EXPECT_EQ(SUBMSG_DATA, d->mainSubmsg);
    EXPECT_EQ(nullptr, d->batchSample);
    EXPECT_EQ(0, d->ts.qpart);
    // Past the header the constructor writes, the header buffer is zero.
    EXPECT_TRUE(zeroBytes(d->dataHeaderBuf + d->sampleLength, sizeof(d->dataHeaderBuf) - d->sampleLength));

    InDirtyBlock<WriterSubmsgDataFrag> f;
    expectContainerDefaults(*f.r);
    EXPECT_EQ(SUBMSG_DATAFRAG, f->mainSubmsg);
    // At this point sampleLength is the length of the header the constructor wrote, so the check
    // starts right after it and runs to the end of the buffer.
    EXPECT_TRUE(zeroBytes(f->dataFragHeaderBuf + f->sampleLength, sizeof(f->dataFragHeaderBuf) - f->sampleLength));
}

TEST(PoolRecordStart, ControlRecordsStartAtTheirDefaults)
{
    InDirtyBlock<WriterSubmsgHb> hb;
    expectSampleDefaults(*hb.r);
    EXPECT_EQ(SUBMSG_HB, hb->mainSubmsg);
    InDirtyBlock<WriterSubmsgHbBatch> hbb;
    expectSampleDefaults(*hbb.r);
    EXPECT_EQ(SUBMSG_HBBATCH, hbb->mainSubmsg);
    InDirtyBlock<WriterSubmsgGap> gap;
    expectSampleDefaults(*gap.r);
    EXPECT_EQ(SUBMSG_GAP, gap->mainSubmsg);
    // Here the start is the fixed offset 32 and not sampleLength. The first 32 bytes are left
    // unchecked, so a change to how much the constructor writes has to be followed here.
    EXPECT_TRUE(zeroBytes(gap->gapBuf + 32, sizeof(gap->gapBuf) - 32));
    InDirtyBlock<WriterSubmsgDataBatch> batch;
    expectSampleDefaults(*batch.r);
    EXPECT_EQ(SUBMSG_DATABATCH, batch->mainSubmsg);
    EXPECT_EQ(0u, batch->samplesNum);
    EXPECT_EQ(nullptr, batch->firstSample);
}

TEST(PoolRecordStart, WriterStartsAtItsDefaults)
{
    // The writer is built alone, with no publisher or topic, and its destructor runs at the end of
    // the test, so it has to cope with the null pointers checked here.
    InDirtyBlock<DataWriterImpl> w;
    EXPECT_ZERO(w->guid);
    EXPECT_EQ(nullptr, w->factory);
    EXPECT_EQ(nullptr, w->topic);
    EXPECT_EQ(nullptr, w->remoteReaders);
    EXPECT_ZERO(w->remoteReaderId);
    EXPECT_EQ(nullptr, w->listener);
    EXPECT_EQ(0u, w->listenerMask);
    // Containers are checked by size, since an empty one may hold bytes that are not zero.
    EXPECT_EQ(0u, w->instances.size());
    EXPECT_EQ(nullptr, w->sampleManager);
    EXPECT_EQ(nullptr, w->nokeyInst);
    EXPECT_EQ(nullptr, w->memPool);
    EXPECT_EQ(nullptr, w->batchTimer);
    EXPECT_EQ(nullptr, w->batchTimerEvent);
    EXPECT_EQ(nullptr, w->generalTimer);
    EXPECT_EQ(nullptr, w->heartbeatTimerEvent);
    EXPECT_EQ(nullptr, w->msgBuf);
    EXPECT_EQ(0u, w->msgBufCount);
    EXPECT_EQ(nullptr, w->sendSamplesBuf);
    EXPECT_EQ(nullptr, w->pubRscLock);
    EXPECT_EQ(nullptr, w->instPurgeTimerEvent);
    EXPECT_EQ(nullptr, w->livelinessTimerEvent);
    EXPECT_ZERO(w->livelinessLostStatus);
    EXPECT_EQ(nullptr, w->deadlineTimerEvent);
    EXPECT_EQ(0, w->publicationMatchedStatus.current_count);
    EXPECT_EQ(nullptr, w->coherentSetSnLoc);
    EXPECT_FALSE(w->coherentChanges);
    EXPECT_ZERO(w->firstCoherentSample);
    EXPECT_FALSE(w->isUserForward);
    EXPECT_EQ(0u, w->sendInfoDst.size());
    EXPECT_EQ(nullptr, w->sendLocator);
    EXPECT_EQ(nullptr, w->publicAddr);
    EXPECT_EQ(nullptr, w->keyHashBuf);
    EXPECT_EQ(0u, w->keyHashBufLen);
    EXPECT_EQ(nullptr, w->deleteEvent);
    EXPECT_EQ(nullptr, w->pendingCleanupNext);
}

TEST(PoolRecordStart, PublisherStartsAtItsDefaults)
{
    // Built without a participant, so the factory, timers, pools and send thread are null until
    // something sets them.
    InDirtyBlock<PublisherImpl> p;
    EXPECT_ZERO(p->guid);
    EXPECT_EQ(nullptr, p->factory);
    EXPECT_EQ(nullptr, p->asyncSendLocator);
    EXPECT_EQ(0u, p->sendLocators.size());
    EXPECT_EQ(0u, p->dataWriterList.size());
    EXPECT_EQ(nullptr, p->generalTimer);
    EXPECT_EQ(nullptr, p->batchTimer);
    EXPECT_EQ(nullptr, p->asyncSendThread);
    EXPECT_EQ(0u, p->asyncThreadCount);
    EXPECT_EQ(nullptr, p->listener);
    EXPECT_EQ(0u, p->listenerMask);
    EXPECT_EQ(nullptr, p->memPool);
    EXPECT_EQ(0u, p->publicationSuspended);
    EXPECT_FALSE(p->waitingForAck);
    EXPECT_EQ(0, p->coherentChangeDepth);
    EXPECT_EQ(nullptr, p->factoryMemPool);
}

}  // namespace
