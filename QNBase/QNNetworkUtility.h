#pragma once
// Facts about this host's IPv4 network. Addresses are 32-bit values in
// network byte order, exactly as in a socket address; 0 means none.
#include <cstdint>
#include <string>
#include <vector>

namespace base {

class CNetworkUtility {
public:
    typedef std::vector<uint32_t> Addresses;

    static std::string localHostName();
    // The usable addresses (127.0.0.1 when there is none); 0 only when the
    // system list cannot be read. includeVirtual matters on Windows only.
    static int localAddresses(Addresses& v, bool includeVirtual = true);
    static int localAddresses(std::vector<std::string>& v, bool includeVirtual = true);
    static std::string lcoalAddressString();
    // The process-wide default, chosen from the first usable address.
    static uint32_t localAddress();
    static bool setDefaultLocalAddress(uint32_t _default);
    static uint32_t selectLocalAddress(uint32_t _default);
    // Exact match, else the first address in the subnet, else the first address.
    static uint32_t selectLocalAddress(uint32_t defaultAddr, uint32_t maskCode);
    static uint32_t selectLocalAddress(const std::string& addr, const std::string& mask);
    static bool isLocalAddress(uint32_t ip);
    static bool isLocalAddress(const std::string& s);
    static bool subnetMaskIsValid(uint32_t mask);
    static bool addressIsValid(const std::string& ip);
    static bool macAddressIsValid(const std::string& macAddress);
    static bool isLoopbackAddress(uint32_t ip);
    static bool isMulticastAddress(const std::string& address);
    static std::string convert(uint32_t ip);
    static uint32_t convert(const std::string& ip);
};

// The local address chosen by section "Address" of the configuration file.
__attribute__((visibility("default"))) uint32_t qnGetDefaultLocalAddress();

}  // namespace base
