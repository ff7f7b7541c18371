#include "RemoteReaderList.h"

#include <string.h>

ReaderInfo::ReaderInfo()
    : guid(GUID_UNKNOWN), rdData(NULL), epRef(NULL), ackedSN(), ackedBatchSN(), ackNackCount(0), fragNackCount(0),
      maxNackSeq(), addr(NULL)
{
    memset(&hbInfo, 0, sizeof(hbInfo));
}

RemoteDREndpoint::RemoteDREndpoint()
    : guid(GUID_UNKNOWN), rtpsLocators(), sendInfos(), validSendInfoIdx(0), refEndpoints(), refCount(0),
      enableShmem(QN_FALSE)
{
}

RemoteDREndpoint::RemoteDREndpoint(const RemoteDREndpoint& other)
    : guid(other.guid), rtpsLocators(other.rtpsLocators), sendInfos(other.sendInfos),
      validSendInfoIdx(other.validSendInfoIdx), refEndpoints(other.refEndpoints), refCount(other.refCount),
      enableShmem(other.enableShmem)
{
}

RemoteAddr::RemoteAddr() : ref(0), addrs(), validAddrIdx(0), endpointPtrsList() {}

RemoteAddr::RemoteAddr(const RemoteAddr& other)
    : ref(other.ref), addrs(other.addrs), validAddrIdx(other.validAddrIdx), endpointPtrsList(other.endpointPtrsList)
{
}

RemoteReaderList::RemoteReaderList()
    : reliableReaders(), besteffortReaders(), endpointsList(), ackedSeqNums(), addrsList()
{
}

static bool SameGuid(const GUID_t& a, const GUID_t& b)
{
    return memcmp(&a, &b, sizeof(GUID_t)) == 0;
}

RemoteDREndpoint* RemoteReaderList::findEndpoint(const GUID_t& guid)
{
    for (EndpointList::iterator it = endpointsList.begin(); it != endpointsList.end(); ++it) {
        if (SameGuid(it->guid, guid)) {
            return &*it;
        }
    }
    return NULL;
}

RemoteDREndpoint* RemoteReaderList::addEndpoint(const GUID_t& guid)
{
    RemoteDREndpoint ep;
    ep.guid = guid;
    const size_t before = endpointsList.size();
    endpointsList.push_back(ep);
    if (endpointsList.size() == before) {
        return NULL;
    }
    return &endpointsList.back();
}

void RemoteReaderList::delEndpoint(const GUID_t& guid)
{
    for (EndpointList::iterator it = endpointsList.begin(); it != endpointsList.end(); ++it) {
        if (SameGuid(it->guid, guid)) {
            endpointsList.erase(it);
            return;
        }
    }
}
