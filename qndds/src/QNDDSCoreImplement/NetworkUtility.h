#ifndef QNDDS_NETWORKUTILITY_H
#define QNDDS_NETWORKUTILITY_H
/* Network facts of the host: name, IPv4 addresses (network byte order) with
 * their prefix lengths, one address per adapter and hardware addresses, all
 * filtered by the interface rules of the configuration. Negative results are
 * failures. */
#include "QNDDSBasicTypes.h"

typedef struct AdapterInfo {
    struct AdapterInfo* m_next;
    char m_name[128];
    QN_INT32 m_ipNum;
    QN_UINT32 m_ipList[32];
    QN_UINT8 m_mac[8];
} AdapterInfo;

/* A mask entry the address list leaves as it is for netmasks other than
 * /8, /16 and /24 is preset to this value, which equals no prefix length. */
#define QN_NETMASK_UNKNOWN 0xFFFFFFFFu

QNDDS_BEGIN_C

extern bool g_ifa_up;
extern bool g_ifa_running;

QNDDS_API int QNGetHostname(char* name, unsigned buflen);
QNDDS_API int QNGetIPv4AddrNumbers(void);
QNDDS_API int QNGetIPv4AddrList(QN_UINT32* ipList, QN_UINT32* maskList, unsigned bufferlen);
QNDDS_API int QNGetIpv4AddrPerMac(QN_UINT32* ipList, unsigned bufferlen);
QNDDS_API int QNGetMacAddrNumbers(void);
QNDDS_API int QNGetMacAddrList(QN_UINT64* macList, unsigned bufferlen);
QNDDS_API int QNGetIPv6AddrNumbers(void);
QNDDS_API int QNGetIPv6AddrList(QN_UINT8* ipList, unsigned bufferlen);
QNDDS_API void QNConfigIfaFlag(bool if_up, bool if_running);
/* The record of that name, appended when missing; null when no memory is left. */
AdapterInfo* GetAdapterByName(AdapterInfo** list, char* name);
void QNFreeAdapters(AdapterInfo* list);
/* 8, 16 or 24 for those netmasks (network byte order), else QN_NETMASK_UNKNOWN. */
QN_UINT32 QNNetmaskPrefix(QN_UINT32 netmaskNet);

QNDDS_END_C

#endif /* QNDDS_NETWORKUTILITY_H */
