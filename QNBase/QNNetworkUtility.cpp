#include "QNNetworkUtility.h"

#include <atomic>
#include <cstdio>
#include <cstring>
// GCC 12 reports false uninitialised reads inside <regex> at -O1; Clang
// knows no such warning.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#include "QNConfigFile.h"
#include "QNFileSystem.h"
#include "QNINIReader.h"
#include "QNNetworkUtility_p.h"
#include "QNUtility.h"

namespace base {

namespace {

// Set once chosen; atomic so that racing first callers are well defined.
std::atomic<uint32_t> g_defaultLocalAddress{0};

bool contains(const CNetworkUtility::Addresses& v, uint32_t ip)
{
    for (uint32_t a : v) {
        if (a == ip)
            return true;
    }
    return false;
}

CNetworkUtility::Addresses hostAddresses()
{
    CNetworkUtility::Addresses v;
    CNetworkUtility::localAddresses(v, true);
    return v;
}

}  // namespace

std::string CNetworkUtility::localHostName()
{
    char name[256];
    std::memset(name, 0, sizeof(name));
    if (gethostname(name, sizeof(name) - 1) != 0)
        return std::string();
    return name;
}

int CNetworkUtility::localAddresses(std::vector<std::string>& v, bool includeVirtual)
{
    Addresses numeric;
    localAddresses(numeric, includeVirtual);
    v.resize(numeric.size());
    for (size_t i = 0; i < numeric.size(); ++i)
        v[i] = convert(numeric[i]);
    return static_cast<int>(v.size());
}

std::string CNetworkUtility::lcoalAddressString()
{
    const Addresses v = hostAddresses();
    return v.empty() ? std::string() : convert(v.front());
}

uint32_t CNetworkUtility::localAddress()
{
    if (g_defaultLocalAddress == 0) {
        const Addresses v = hostAddresses();
        if (!v.empty())
            g_defaultLocalAddress = v.front();
    }
    return g_defaultLocalAddress;
}

bool CNetworkUtility::setDefaultLocalAddress(uint32_t _default)
{
    if (!isLocalAddress(_default))
        return false;
    g_defaultLocalAddress = _default;
    return true;
}

uint32_t CNetworkUtility::selectLocalAddress(uint32_t _default)
{
    const Addresses v = hostAddresses();
    if (v.empty())
        return 0;
    return contains(v, _default) ? _default : v.front();
}

uint32_t CNetworkUtility::selectLocalAddress(uint32_t defaultAddr, uint32_t maskCode)
{
    if (defaultAddr == 0)
        return localAddress();
    const Addresses v = hostAddresses();
    if (v.empty())
        return 0;
    if (contains(v, defaultAddr))
        return defaultAddr;
    if (subnetMaskIsValid(maskCode)) {
        const uint32_t subnet = defaultAddr & maskCode;
        for (uint32_t a : v) {
            if ((a & maskCode) == subnet)
                return a;
        }
    }
    return v.front();
}

uint32_t CNetworkUtility::selectLocalAddress(const std::string& addr, const std::string& mask)
{
    if (!addressIsValid(addr) || !addressIsValid(mask))
        return localAddress();
    const uint32_t address = convert(addr);
    uint32_t maskCode = convert(mask);
    if (!subnetMaskIsValid(maskCode))
        maskCode = convert(std::string("255.0.0.0"));
    return selectLocalAddress(address, maskCode);
}

bool CNetworkUtility::isLocalAddress(uint32_t ip)
{
    return contains(hostAddresses(), ip);
}

bool CNetworkUtility::isLocalAddress(const std::string& s)
{
    return addressIsValid(s) && isLocalAddress(convert(s));
}

bool CNetworkUtility::subnetMaskIsValid(uint32_t mask)
{
    const uint32_t t = ntohl(mask);
    return (t | (t - 1u)) == 0xFFFFFFFFu;
}

bool CNetworkUtility::addressIsValid(const std::string& ip)
{
    // The matcher recurses per character: longer texts are refused unseen.
    if (ip.size() > 15)
        return false;
    // Never destroyed, as the other patterns here: any thread may check an
    // address while the process exits.
    static const std::regex& pattern = *new std::regex(
        "((25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.){3}(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)",
        std::regex::ECMAScript);
    return std::regex_match(ip, pattern);
}

bool CNetworkUtility::macAddressIsValid(const std::string& macAddress)
{
    if (macAddress.size() != 17)
        return false;
    static const std::regex& macRegex =
        *new std::regex("^([0-9A-Fa-f]{2}[:-]){5}([0-9A-Fa-f]{2})$", std::regex::ECMAScript);
    return std::regex_match(macAddress, macRegex);
}

bool CNetworkUtility::isLoopbackAddress(uint32_t ip)
{
    // 127.0.0.0/8; the first octet is the lowest-addressed byte.
    return (ntohl(ip) >> 24) == 127u;
}

bool CNetworkUtility::isMulticastAddress(const std::string& address)
{
    if (!addressIsValid(address))
        return false;
    static const unsigned int start = qnToBigEndian<unsigned int>(convert(std::string("224.0.0.1")));
    static const unsigned int end = qnToBigEndian<unsigned int>(convert(std::string("239.255.255.255")));
    const unsigned int value = qnToBigEndian<unsigned int>(convert(address));
    return start <= value && value <= end;
}

std::string CNetworkUtility::convert(uint32_t ip)
{
    char text[20];
    in_addr a;
    a.s_addr = ip;
    if (inet_ntop(AF_INET, &a, text, sizeof(text)) == nullptr)
        return std::string();
    return text;
}

uint32_t CNetworkUtility::convert(const std::string& ip)
{
    if (!addressIsValid(ip))
        return 0;
    // Four decimal octets, each checked by the pattern; a leading zero is
    // read as decimal (the C parsers would take it as octal or refuse it).
    uint32_t hostOrder = 0;
    uint32_t octet = 0;
    for (char c : ip) {
        if (c == '.') {
            hostOrder = (hostOrder << 8) | octet;
            octet = 0;
        } else {
            octet = octet * 10 + static_cast<uint32_t>(c - '0');
        }
    }
    hostOrder = (hostOrder << 8) | octet;
    return htonl(hostOrder);
}

uint32_t qnGetDefaultLocalAddress()
{
    // Never destroyed: a participant made late may still ask while the process exits.
    static const std::string& configFile = *new std::string(qnGetCurrentConfigFile());
    if (!CFileSystem::exists(configFile))
        return CNetworkUtility::localAddress();
    CINIReader reader(configFile);
    const std::string address = reader.getString("Address", "Default", "100.1.1.1");
    const std::string mask = reader.getString("Address", "SubnetMask", "255.255.0.0");
    return CNetworkUtility::selectLocalAddress(address, mask);
}

}  // namespace base
