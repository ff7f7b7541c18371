#ifndef QNDDS_REMOTEREADERLIST_H
#define QNDDS_REMOTEREADERLIST_H
/* A writer's view of its matched remote readers: one record per reader, the
 * endpoints (with their send records) through which messages reach them,
 * the acknowledged numbers of the reliable readers, and the address groups of
 * a user-forwarding gateway. Guarded by the writer's pubRscLock. */
#include "DataWriterImpl.h"
#include "PublisherImpl.h"
#include "QNContainerInstances.h"
#include "QNList.h"
#include "QNSequenceNumber.h"
#include "QNVector.h"

struct DiscoveredReaderData;
struct RemoteAddr;

struct ReaderInfo {
    GUID_t guid;
    const DiscoveredReaderData* rdData;
    RemoteDREndpoint* epRef;
    QNSequenceNumber ackedSN; /* everything below it is acknowledged by this reader */
    QNSequenceNumber ackedBatchSN;
    QN_UINT32 ackNackCount;
    QN_UINT32 fragNackCount;
    QNSequenceNumber maxNackSeq;
    HeartbeatInfo hbInfo;
    RemoteAddr* addr;

    ReaderInfo();
};

/* One addressable destination: a reader with locators of its own, the
 * locator-less readers of one participant, or one multicast group. */
struct RemoteDREndpoint {
    typedef QNVector<RemoteDREndpoint*, QNMemPoolAllocator<RemoteDREndpoint*> > EndpointList;

    GUID_t guid;
    LocatorsSet rtpsLocators;
    PublisherSendInfoList sendInfos;
    QN_UINT32 validSendInfoIdx;
    EndpointList refEndpoints; /* the group endpoints this reader endpoint is also reached through */
    QN_UINT32 refCount;
    QN_BOOLEAN enableShmem;

    RemoteDREndpoint();
    RemoteDREndpoint(const RemoteDREndpoint& other);
    RemoteDREndpoint& operator=(const RemoteDREndpoint&) = delete;
};

/* Send addresses shared by the readers of a user-forwarding gateway. */
struct RemoteAddr {
    QN_UINT32 ref;
    PublisherSendInfoList addrs;
    QN_UINT32 validAddrIdx;
    EndpointPtrList endpointPtrsList;

    RemoteAddr();
    RemoteAddr(const RemoteAddr& other);
    RemoteAddr& operator=(const RemoteAddr&) = delete;
};

struct RemoteReaderList {
    typedef QNList<RemoteDREndpoint, QNMemPoolAllocator<RemoteDREndpoint> > EndpointList;
    typedef QNList<RemoteAddr, QNMemPoolAllocator<RemoteAddr> > AddrsList;

    ReadersMap reliableReaders;
    ReadersMap besteffortReaders;
    EndpointList endpointsList;
    ReaderMinSeqNumSet ackedSeqNums;
    AddrsList addrsList;

    RemoteReaderList();
    /* The first endpoint with that GUID (all four words), or null. */
    RemoteDREndpoint* findEndpoint(const GUID_t& guid);
    /* Appends an empty endpoint (no check for an existing one); null when no
     * node could be had. The element never moves. */
    RemoteDREndpoint* addEndpoint(const GUID_t& guid);
    /* Erases the first endpoint with that GUID; its send records are the caller's. */
    void delEndpoint(const GUID_t& guid);
};

/* Two lists of send records reach the same addresses (same length, and each
 * record of a has one in b of the same type, socket, port and address). */
bool DataWriterSendInfoListIsSame(const PublisherSendInfoList& a, const PublisherSendInfoList& b);

#endif /* QNDDS_REMOTEREADERLIST_H */
