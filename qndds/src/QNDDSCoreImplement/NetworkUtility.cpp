// Network facts shared by the Linux and Windows variants: the interface
// flags, the adapter records and the netmask prefix rule.
#include "NetworkUtility.h"

#include <string.h>

#include "QNMemPool.h"
#include "QNNetSys.h"

bool g_ifa_up = false;
bool g_ifa_running = false;

QN_UINT32 QNNetmaskPrefix(QN_UINT32 netmaskNet)
{
    switch (ntohl(netmaskNet)) {
    case 0xFF000000u:
        return 8;
    case 0xFFFF0000u:
        return 16;
    case 0xFFFFFF00u:
        return 24;
    default:
        return QN_NETMASK_UNKNOWN;
    }
}

void QNFreeAdapters(AdapterInfo* list)
{
    while (list != NULL) {
        AdapterInfo* next = list->m_next;
        QNDealloc(NULL, list);
        list = next;
    }
}

AdapterInfo* GetAdapterByName(AdapterInfo** list, char* name)
{
    AdapterInfo** link = list;
    while (*link != NULL) {
        if (strncmp((*link)->m_name, name, sizeof((*link)->m_name) - 1) == 0) {
            return *link;
        }
        link = &(*link)->m_next;
    }
    AdapterInfo* info = static_cast<AdapterInfo*>(QNMalloc(NULL, sizeof(AdapterInfo)));
    if (info == NULL) {
        return NULL;
    }
    memset(info, 0, sizeof(*info));
    strncpy(info->m_name, name, sizeof(info->m_name) - 1);
    *link = info;
    return info;
}

int QNGetIPv6AddrNumbers(void)
{
    return -1;
}

int QNGetIPv6AddrList(QN_UINT8*, unsigned)
{
    return -1;
}

void QNConfigIfaFlag(bool if_up, bool if_running)
{
    g_ifa_up = if_up;
    g_ifa_running = if_running;
}
