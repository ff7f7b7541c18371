// Network facts on Windows, read with GetAdaptersAddresses. An adapter's name
// is its friendly name in UTF-8, the name the interface rules list.
#include "NetworkUtility.h"

#include <stdlib.h>
#include <string.h>

#include "DomainParticipantFactorySeam.h"
#include "QNLog.h"
#include "QNNetwork.h"

#include <iphlpapi.h>

namespace {

// The adapter list of the IPv4 family, or null (logged); free() it.
IP_ADAPTER_ADDRESSES* readAdapters()
{
    // When the buffer is too small the call returns ERROR_BUFFER_OVERFLOW and writes the size it
    // needs into size, so the next pass allocates that much. The adapter set can grow between two
    // calls, hence up to four tries.
    ULONG size = 16384;
    IP_ADAPTER_ADDRESSES* list = NULL;
    // Seeded with the overflow code so that the loop body runs at least once.
    ULONG code = ERROR_BUFFER_OVERFLOW;
    for (int attempt = 0; attempt < 4 && code == ERROR_BUFFER_OVERFLOW; ++attempt) {
        free(list);
        list = static_cast<IP_ADAPTER_ADDRESSES*>(malloc(size));
        if (list == NULL) {
            return NULL;
        }
        code = GetAdaptersAddresses(AF_INET, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER,
                                    NULL, list, &size);
    }
    // ERROR_NO_DATA, the answer when the host has no IPv4 address, also ends here, so callers then
    // get a failure and not an empty list.
    if (code != NO_ERROR) {
        QNDDS_LOG(QNLOG_ERROR, "GetAdaptersAddresses failed(%lu).", (unsigned long)code);
        free(list);
        return NULL;
    }
    return list;
}

void adapterName(const IP_ADAPTER_ADDRESSES* a, char* name, int size)
{
    name[0] = '\0';
    // A result of zero also covers a UTF-8 name that does not fit in size bytes; AdapterName then
    // takes its place, cut to size - 1 characters and terminated by hand because strncpy may not
    // do so.
    if (a->FriendlyName == NULL ||
        WideCharToMultiByte(CP_UTF8, 0, a->FriendlyName, -1, name, size, NULL, NULL) == 0) {
        strncpy(name, a->AdapterName != NULL ? a->AdapterName : "", size - 1);
        name[size - 1] = '\0';
    }
}

// Both flags of the configuration ask for an adapter that is up.
bool flagsPass(const IP_ADAPTER_ADDRESSES* a)
{
    // With neither flag set, an adapter passes even when it is down.
    return !(g_ifa_up || g_ifa_running) || a->OperStatus == IfOperStatusUp;
}

bool adapterPasses(const IP_ADAPTER_ADDRESSES* a, char* name, int size)
{
    if (!flagsPass(a)) {
        return false;
    }
    // name is filled only once the status test has passed, so it means nothing after an early
    // false.
    adapterName(a, name, size);
    return !DomainParticipantFactoryConfigIsDisabledInterface(name);
}

bool ipv4Of(const IP_ADAPTER_UNICAST_ADDRESS* u, QN_UINT32* addr)
{
    if (u->Address.lpSockaddr == NULL || u->Address.lpSockaddr->sa_family != AF_INET) {
        return false;
    }
    struct sockaddr_in sin;
    // Copied out instead of cast, so the alignment of the source does not matter. The address
    // stays in network byte order.
    memcpy(&sin, u->Address.lpSockaddr, sizeof(sin));
    *addr = sin.sin_addr.s_addr;
    return true;
}

// Lets take(adapter, count) store what it finds for each adapter the rules
// pass while there is room; the count stored, or -1 without a list.
template <typename Take>
int eachAdapter(unsigned bufferlen, bool logMissing, Take take)
{
    IP_ADAPTER_ADDRESSES* list = readAdapters();
    if (list == NULL) {
        if (logMissing) {
            QNDDS_LOG(QNLOG_ERROR, "Error when GetAdaptersAddresses.\n");
        }
        return -1;
    }
    unsigned count = 0;
    char name[128];
    // Room is tested once per adapter, and take advances count itself through the reference. A
    // take that can store several entries for one adapter must therefore test bufferlen again.
    for (IP_ADAPTER_ADDRESSES* a = list; a != NULL && count < bufferlen; a = a->Next) {
        if (adapterPasses(a, name, sizeof(name))) {
            take(a, count);
        }
    }
    free(list);
    return (int)count;
}

int logFailure(int n, const char* codeName)
{
    if (n < 0) {
        QNDDS_LOG(QNLOG_ERROR, "GetAdaptersAddresses failed %s(%d).", codeName, QNNetGetLastError());
    }
    return n;
}

}  // namespace

int QNGetHostname(char* name, unsigned buflen)
{
    if (gethostname(name, (int)buflen) != 0) {
        int err = WSAGetLastError();
        QNDDS_LOG(QNLOG_ERROR, "gethostname error(%d %s).", err, "Winsock");
        return -1;
    }
    return 0;
}

int QNGetIPv4AddrList(QN_UINT32* ipList, QN_UINT32* maskList, unsigned bufferlen)
{
    return eachAdapter(bufferlen, true, [&](const IP_ADAPTER_ADDRESSES* a, unsigned& count) {
        // One adapter may carry several IPv4 addresses, so the limit is tested for each of them.
        for (IP_ADAPTER_UNICAST_ADDRESS* u = a->FirstUnicastAddress; u != NULL && count < bufferlen; u = u->Next) {
            QN_UINT32 addr = 0;
            if (!ipv4Of(u, &addr)) {
                continue;
            }
            if (ipList != NULL) {
                ipList[count] = addr;
            }
            if (maskList != NULL && u->OnLinkPrefixLength <= 32) {
                QN_UINT32 len = u->OnLinkPrefixLength;
                // A length of 24 gives 0xFFFFFFFF << 8 = 0xFFFFFF00, then put in network order.
                // Zero is handled apart because shifting a 32-bit value by 32 is undefined.
                QN_UINT32 mask = len == 0 ? 0 : htonl(0xFFFFFFFFu << (32 - len));
                QN_UINT32 prefix = QNNetmaskPrefix(mask);
                if (prefix != QN_NETMASK_UNKNOWN) {
                    maskList[count] = prefix;
                }
            }
            ++count;
        }
    });
}

int QNGetIPv4AddrNumbers(void)
{
    // Null arrays and the largest limit turn the listing into a plain count; -1 still means
    // failure.
    return logFailure(QNGetIPv4AddrList(NULL, NULL, 0xFFFFFFFFu), "errno");
}

int QNGetIpv4AddrPerMac(QN_UINT32* ipList, unsigned bufferlen)
{
    return eachAdapter(bufferlen, true, [ipList](const IP_ADAPTER_ADDRESSES* a, unsigned& count) {
        for (IP_ADAPTER_UNICAST_ADDRESS* u = a->FirstUnicastAddress; u != NULL; u = u->Next) {
            QN_UINT32 addr = 0;
            if (ipv4Of(u, &addr)) {
                // Only the first IPv4 address of an adapter is taken, so the one free slot
                // eachAdapter guarantees is enough. An adapter without one uses no entry.
                ipList[count++] = addr;
                break;
            }
        }
    });
}

int QNGetMacAddrList(QN_UINT64* macList, unsigned bufferlen)
{
    return eachAdapter(bufferlen, false, [macList](const IP_ADAPTER_ADDRESSES* a, unsigned& count) {
        // The address followed by zero bytes, as on Linux (6 + 2 for Ethernet).
        QN_UINT8 mac[8] = {0};
        memcpy(mac, a->PhysicalAddress, a->PhysicalAddressLength < 8 ? a->PhysicalAddressLength : 8);
        QN_UINT64 value = 0;
        for (int i = 0; i < 8; ++i) {
            // The first byte ends up highest: 01 02 03 04 05 06 becomes 0x0102030405060000. An
            // adapter with no physical address still counts, with the value 0.
            value = (value << 8) | mac[i];
        }
        if (macList != NULL) {
            macList[count] = value;
        }
        ++count;
    });
}

int QNGetMacAddrNumbers(void)
{
    return logFailure(QNGetMacAddrList(NULL, 0xFFFFFFFFu), "retCode");
}
