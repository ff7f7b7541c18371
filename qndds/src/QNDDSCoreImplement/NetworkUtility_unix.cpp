// Network facts on Linux, read with getifaddrs.
#include "NetworkUtility.h"

#include <errno.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netpacket/packet.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include "DomainParticipantFactorySeam.h"
#include "QNLog.h"
#include "QNMemPool.h"
#include "QNNetwork.h"

namespace {

bool flagsPass(const struct ifaddrs* ifa)
{
    if (g_ifa_up && (ifa->ifa_flags & IFF_UP) == 0) {
        return false;
    }
    if (g_ifa_running && (ifa->ifa_flags & IFF_RUNNING) == 0) {
        return false;
    }
    return true;
}

bool familyAndFlagsPass(const struct ifaddrs* ifa, int family)
{
    return ifa->ifa_addr != NULL && ifa->ifa_addr->sa_family == family && flagsPass(ifa);
}

bool entryPasses(const struct ifaddrs* ifa, int family)
{
    return familyAndFlagsPass(ifa, family) && ifa->ifa_name != NULL &&
           !DomainParticipantFactoryConfigIsDisabledInterface(ifa->ifa_name);
}

// getifaddrs with an empty result counted as failure.
struct ifaddrs* readInterfaces()
{
    struct ifaddrs* list = NULL;
    if (getifaddrs(&list) != 0) {
        return NULL;
    }
    return list;
}

// The entries of one family that the rules pass; -1 (logged) without a list.
int countEntries(int family, const char* codeName)
{
    struct ifaddrs* list = readInterfaces();
    if (list == NULL) {
        QNDDS_LOG(QNLOG_ERROR, "getifaddrs failed %s(%d).", codeName, QNNetGetLastError());
        return -1;
    }
    int count = 0;
    for (struct ifaddrs* ifa = list; ifa != NULL; ifa = ifa->ifa_next) {
        if (entryPasses(ifa, family)) {
            ++count;
        }
    }
    freeifaddrs(list);
    return count;
}

// Gathers the entries of one family by adapter with fill(info, entry), frees
// the list, then lets put(info, index) store each adapter while there is
// room; -1 when memory runs out.
template <typename Fill, typename Put>
int groupByAdapter(struct ifaddrs* list, int family, unsigned bufferlen, Fill fill, Put put)
{
    AdapterInfo* adapters = NULL;
    int result = 0;
    for (struct ifaddrs* ifa = list; ifa != NULL; ifa = ifa->ifa_next) {
        if (!familyAndFlagsPass(ifa, family) || ifa->ifa_name == NULL) {
            continue;
        }
        AdapterInfo* info = GetAdapterByName(&adapters, ifa->ifa_name);
        if (info == NULL) {
            result = -1;
            break;
        }
        fill(info, ifa);
    }
    freeifaddrs(list);
    if (result == 0) {
        unsigned count = 0;
        for (AdapterInfo* info = adapters; info != NULL && count < bufferlen; info = info->m_next) {
            if (put(info, count)) {
                ++count;
            }
        }
        result = (int)count;
    }
    QNFreeAdapters(adapters);
    return result;
}

}  // namespace

int QNGetHostname(char* name, unsigned buflen)
{
    if (gethostname(name, buflen) != 0) {
        int err = errno;
        QNDDS_LOG(QNLOG_ERROR, "gethostname error(%d %s).", err, strerror(err));
        return -1;
    }
    return 0;
}

int QNGetIPv4AddrNumbers(void)
{
    return countEntries(AF_INET, "errno");
}

int QNGetIPv4AddrList(QN_UINT32* ipList, QN_UINT32* maskList, unsigned bufferlen)
{
    struct ifaddrs* list = readInterfaces();
    if (list == NULL) {
        QNDDS_LOG(QNLOG_ERROR, "Error when getifaddrs.\n");
        return -1;
    }
    unsigned count = 0;
    for (struct ifaddrs* ifa = list; ifa != NULL && count < bufferlen; ifa = ifa->ifa_next) {
        if (!entryPasses(ifa, AF_INET)) {
            continue;
        }
        ipList[count] = reinterpret_cast<const struct sockaddr_in*>(ifa->ifa_addr)->sin_addr.s_addr;
        if (maskList != NULL && ifa->ifa_netmask != NULL) {
            QN_UINT32 prefix =
                QNNetmaskPrefix(reinterpret_cast<const struct sockaddr_in*>(ifa->ifa_netmask)->sin_addr.s_addr);
            if (prefix != QN_NETMASK_UNKNOWN) {
                maskList[count] = prefix;
            }
        }
        ++count;
    }
    freeifaddrs(list);
    return (int)count;
}

int QNGetIpv4AddrPerMac(QN_UINT32* ipList, unsigned bufferlen)
{
    struct ifaddrs* list = readInterfaces();
    if (list == NULL) {
        QNDDS_LOG(QNLOG_ERROR, "Error when getifaddrs.\n");
        return -1;
    }
    return groupByAdapter(
        list, AF_INET, bufferlen,
        [](AdapterInfo* info, const struct ifaddrs* ifa) {
            if (info->m_ipNum < 32) {
                info->m_ipList[info->m_ipNum++] =
                    reinterpret_cast<const struct sockaddr_in*>(ifa->ifa_addr)->sin_addr.s_addr;
            }
        },
        [ipList](AdapterInfo* info, unsigned count) {
            if (info->m_ipNum == 0 || DomainParticipantFactoryConfigIsDisabledInterface(info->m_name)) {
                return false;
            }
            ipList[count] = info->m_ipList[0];
            return true;
        });
}

int QNGetMacAddrNumbers(void)
{
    return countEntries(AF_PACKET, "retCode");
}

int QNGetMacAddrList(QN_UINT64* macList, unsigned bufferlen)
{
    struct ifaddrs* list = readInterfaces();
    if (list == NULL) {
        return -1;
    }
    return groupByAdapter(
        list, AF_PACKET, bufferlen,
        [](AdapterInfo* info, const struct ifaddrs* ifa) {
            const struct sockaddr_ll* ll = reinterpret_cast<const struct sockaddr_ll*>(ifa->ifa_addr);
            // The field is the address followed by zero bytes (6 + 2 for Ethernet).
            unsigned len = ll->sll_halen < sizeof(info->m_mac) ? ll->sll_halen : sizeof(info->m_mac);
            memset(info->m_mac, 0, sizeof(info->m_mac));
            memcpy(info->m_mac, ll->sll_addr, len);
        },
        [macList](AdapterInfo* info, unsigned count) {
            if (DomainParticipantFactoryConfigIsDisabledInterface(info->m_name)) {
                return false;
            }
            QN_UINT64 value = 0;
            for (int i = 0; i < 8; ++i) {
                value = (value << 8) | info->m_mac[i];
            }
            macList[count] = value;
            return true;
        });
}
