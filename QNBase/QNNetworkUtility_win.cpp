#include "QNNetworkUtility.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "QNEncoding.h"
#include "QNGlobal.h"
#include "QNNetworkUtility_p.h"

#include <iphlpapi.h>

namespace base {

namespace {

// The socket library lives as long as the library is loaded.
class QNWinsockInitializer {
public:
    QNWinsockInitializer()
    {
        WSADATA data;
        const int code = WSAStartup(MAKEWORD(2, 2), &data);
        m_started = code == 0;
        if (!m_started)
            qnPrintf("%s", qnErrorString(code).c_str());
    }
    ~QNWinsockInitializer()
    {
        if (m_started)
            WSACleanup();
    }

private:
    bool m_started;
};
QNWinsockInitializer qnWinsockInitializer;

bool isVirtualAdapter(const IP_ADAPTER_ADDRESSES* a)
{
    std::string description = qnWideCharToMultiByte(a->Description ? a->Description : L"", UTF8);
    std::transform(description.begin(), description.end(), description.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (description.find("virtual") != std::string::npos)
        return true;
    static const unsigned char kPrefixes[][3] = {
        {0x00, 0x05, 0x69}, {0x00, 0x0C, 0x29}, {0x00, 0x50, 0x56}, {0x00, 0x1C, 0x14}, {0x00, 0x1C, 0x42},
        {0x00, 0x03, 0xFF}, {0x00, 0x0F, 0x4B}, {0x00, 0x16, 0x3E}, {0x08, 0x00, 0x27}};
    if (a->PhysicalAddressLength < 3)
        return false;
    for (const auto& p : kPrefixes) {
        if (std::memcmp(a->PhysicalAddress, p, 3) == 0)
            return true;
    }
    return false;
}

}  // namespace

int CNetworkUtility::localAddresses(Addresses& v, bool includeVirtual)
{
    v.clear();
    ULONG size = 32768;
    IP_ADAPTER_ADDRESSES* list = nullptr;
    ULONG code = ERROR_BUFFER_OVERFLOW;
    for (int attempt = 0; attempt < 3 && code == ERROR_BUFFER_OVERFLOW; ++attempt) {
        std::free(list);
        list = static_cast<IP_ADAPTER_ADDRESSES*>(std::malloc(size));
        if (list == nullptr) {
            std::fprintf(stderr, "Error: Memory allocation failed for IP_ADAPTER_ADDRESSES struct\n");
            return 0;
        }
        code = GetAdaptersAddresses(AF_INET, 0, nullptr, list, &size);
    }
    if (code != NO_ERROR) {
        std::fprintf(stderr, "Error: %s\n", qnErrorString(static_cast<int>(code)).c_str());
        std::free(list);
        return 0;
    }
    for (IP_ADAPTER_ADDRESSES* a = list; a != nullptr; a = a->Next) {
        if (a->IfType != IF_TYPE_ETHERNET_CSMACD && a->IfType != IF_TYPE_IEEE80211)
            continue;
        if (a->OperStatus != IfOperStatusUp || (a->Flags & IP_ADAPTER_NO_MULTICAST) != 0 ||
            (a->Flags & IP_ADAPTER_RECEIVE_ONLY) != 0)
            continue;
        if (!includeVirtual && isVirtualAdapter(a))
            continue;
        for (IP_ADAPTER_UNICAST_ADDRESS* u = a->FirstUnicastAddress; u != nullptr; u = u->Next) {
            if (u->Address.lpSockaddr == nullptr || u->Address.lpSockaddr->sa_family != AF_INET)
                continue;
            sockaddr_in sin;
            std::memcpy(&sin, u->Address.lpSockaddr, sizeof(sin));
            v.push_back(sin.sin_addr.s_addr);
        }
    }
    std::free(list);
    if (v.empty()) {
        std::fprintf(stderr, "本机物理网卡未激活，使用环回IP：127.0.0.1\n");
        v.push_back(htonl(INADDR_LOOPBACK));
    }
    return static_cast<int>(v.size());
}

}  // namespace base
