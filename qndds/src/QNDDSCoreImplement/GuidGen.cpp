// GUID-prefix generation from host facts.
#include "GuidGen.h"

#include <string.h>

#include "NetworkUtility.h"
#include "ProcessUtility.h"
#include "QNLog.h"
#include "QNMemPool.h"

namespace {

void putBigEndian32(QN_UINT8* dst, QN_UINT32 value)
{
    dst[0] = (QN_UINT8)(value >> 24);
    dst[1] = (QN_UINT8)(value >> 16);
    dst[2] = (QN_UINT8)(value >> 8);
    dst[3] = (QN_UINT8)value;
}

bool prefixFromIp(GuidPrefix_t* prefix, unsigned participantId)
{
    int n = QNGetIPv4AddrNumbers();
    if (n < 0) {
        QNDDS_LOG(QNLOG_ERROR, "get IP numbers failed when generate GUID");
        return false;
    }
    QN_UINT8 hostId[4] = {127, 0, 0, 1};
    if (n > 0) {
        QN_UINT32* list = static_cast<QN_UINT32*>(QNMalloc(NULL, (unsigned)n * sizeof(QN_UINT32)));
        if (list == NULL) {
            QNDDS_LOG(QNLOG_ERROR, "malloc memory for ipAddrList failed when generate GUID");
            return false;
        }
        int r = QNGetIPv4AddrList(list, NULL, (unsigned)n);
        if (r < 0) {
            QNDealloc(NULL, list);
            QNDDS_LOG(QNLOG_ERROR, "get IP addresses failed when generate GUID");
            return false;
        }
        // An interface may have gone between the count and the list.
        if (r > 0) {
            memcpy(hostId, &list[0], sizeof(hostId));
        }
        QNDealloc(NULL, list);
    }
    QN_UINT8 bytes[12];
    memcpy(bytes, hostId, 4);
    putBigEndian32(bytes + 4, (QN_UINT32)QNGetProcessId());
    putBigEndian32(bytes + 8, (QN_UINT32)participantId);
    memcpy(prefix, bytes, sizeof(bytes));
    return true;
}

bool prefixFromMac(GuidPrefix_t* prefix, unsigned participantId)
{
    int n = QNGetMacAddrNumbers();
    if (n < 0) {
        QNDDS_LOG(QNLOG_ERROR, "get MAC numbers failed when generate GUID");
        return false;
    }
    if (n == 0) {
        QNDDS_LOG(QNLOG_ERROR, "get MAC addresses failed when generate GUID");
        return false;
    }
    QN_UINT64* list = static_cast<QN_UINT64*>(QNMalloc(NULL, (unsigned)n * sizeof(QN_UINT64)));
    if (list == NULL) {
        QNDDS_LOG(QNLOG_ERROR, "malloc memory for ipAddrList failed when generate GUID");
        return false;
    }
    int r = QNGetMacAddrList(list, (unsigned)n);
    if (r <= 0) {
        QNDealloc(NULL, list);
        QNDDS_LOG(QNLOG_ERROR, "get MAC addresses failed when generate GUID");
        return false;
    }
    QN_UINT64 hardware = list[0];
    QNDealloc(NULL, list);
    // Bytes 8-11 keep only the participant id's low byte; its higher bits go
    // into the top of the hardware field (zero for Ethernet), so participants
    // 0 and 256 of one process still differ.
    hardware ^= (QN_UINT64)((participantId >> 8) & 0xFFFFu) << 48;
    QN_UINT8 bytes[12];
    memcpy(bytes, &hardware, 8);
    putBigEndian32(bytes + 8, ((QN_UINT32)QNGetProcessId() << 8) | (participantId & 0xFFu));
    memcpy(prefix, bytes, sizeof(bytes));
    return true;
}

}  // namespace

bool GuidPrefixGenerator(PREFIXGENKIND kind, GuidPrefix_t* prefix, unsigned participantId)
{
    if (prefix == NULL) {
        return false;
    }
    switch (kind) {
    case AUTO_GUID_FROM_IP:
        return prefixFromIp(prefix, participantId);
    case AUTO_GUID_FROM_MAC:
        return prefixFromMac(prefix, participantId);
    default:
        return true;
    }
}
