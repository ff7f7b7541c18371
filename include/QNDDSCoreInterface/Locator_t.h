#ifndef QNDDS_LOCATOR_T_H
#define QNDDS_LOCATOR_T_H
/* Transport addresses of RTPS endpoints, lists of them with 16 inline places,
 * their 24-byte wire form, text forms and the address strings of the QoS. */
#include <string.h>

#include "QNDDSBasicTypes.h"

#ifndef __cplusplus
#include <stdbool.h>
#endif

typedef enum LocatorKind {
    LOCATOR_KIND_RESERVED = 0,
    LOCATOR_KIND_UDPv4 = 1,
    LOCATOR_KIND_UDPv6 = 2,
    LOCATOR_KIND_TCPv4 = 8,
    LOCATOR_KIND_TCPv6 = 16,
    LOCATOR_KIND_UDPv4_RAW = 32,
    LOCATOR_KIND_TCPv4_RAW = 64,
    LOCATOR_KIND_TCPv4_CC = 128,
    LOCATOR_KIND_TCPv4_MC = 256,
    LOCATOR_KIND_RAPIDIO = 100,
    LOCATOR_KIND_PCIE = 101,
    LOCATOR_KIND_SHMEM = 16777216
} LocatorKind;

#define LOCATOR_KIND_INVALID (-1)
#define LOCATOR_PORT_INVALID 0

typedef struct Locator_t {
    QN_UINT32 kind;
    QN_UINT32 port;
    QN_UINT8 address[16];
} Locator_t;

#define LOCATORLIST_INLINE_NUM 16

typedef struct LocatorList_t {
    QN_UINT32 m_size;
    Locator_t m_buffer[LOCATORLIST_INLINE_NUM];
    Locator_t* m_values; /* places 16 onward, from the process-wide pool */
} LocatorList_t;

struct MessageBlock;
struct DDS_StringSeq;

QNDDS_BEGIN_C

QNDDS_API extern const QN_UINT8 LOCATOR_ADDRESS_INVALID[16];

QNDDS_API void LocatorListInitial(LocatorList_t* self);
QNDDS_API QN_UINT32 LocatorListClear(LocatorList_t* self);
QNDDS_API QN_UINT32 LocatorListGetSize(const LocatorList_t* self);
QNDDS_API Locator_t* LocatorListAt(LocatorList_t* self, QN_UINT32 index);
QNDDS_API const Locator_t* LocatorListConstAt(const LocatorList_t* self, QN_UINT32 index);
QNDDS_API QN_INT32 LocatorListInsertLocotor(LocatorList_t* self, const Locator_t* locator);
QNDDS_API QN_INT32 LocatorListInsert(LocatorList_t* self, QN_INT32 kind, QN_UINT32 port, const QN_UINT8 address[16]);
QNDDS_API QN_INT32 LocatorListPrependLocotor(LocatorList_t* self, const Locator_t* locator);
QNDDS_API QN_INT32 LocatorListPrepend(LocatorList_t* self, QN_INT32 kind, QN_UINT32 port, const QN_UINT8 address[16]);
QNDDS_API QN_INT32 LocatorListCopy(LocatorList_t* self, const LocatorList_t* right);
QNDDS_API bool LocatorListContainsKind(const LocatorList_t* self, LocatorKind kind);

QNDDS_API bool LocatorIsMulticast(const Locator_t* self);
QNDDS_API bool LocatorGetDotDecAddr(const Locator_t* self, char* result);

QNDDS_API bool LocatorSerialize(const Locator_t* self, struct MessageBlock* dst, bool littleEndian);
QNDDS_API bool LocatorDeserialize(Locator_t* self, struct MessageBlock* src, bool littleEndian);
QNDDS_API bool LocatorListSerialize(const LocatorList_t* self, struct MessageBlock* dst, bool littleEndian);
QNDDS_API bool LocatorListDeserialize(LocatorList_t* self, struct MessageBlock* src, bool littleEndian);

/* Static buffers: valid until the next call of the same function. */
QNDDS_API const char* LocatorToString(const Locator_t* self);
QNDDS_API const char* LocatorToString2(const Locator_t* self);
/* A block of the process-wide pool; release with QNDealloc(NULL, ...). */
QNDDS_API char* LocatorListToString(const LocatorList_t* self);

/* Address strings "type://address//port". type and addr are 16-byte fields. */
QNDDS_API bool SplitStringAddr(char* str, char* type, char* addr, unsigned* port, unsigned* netMask);
QNDDS_API LocatorKind LocatorListTypeStr2Kind(const char* type);
QNDDS_API QN_INT32 LocatorFromString(Locator_t* self, const char* strformat);
QNDDS_API bool LocatorIsSameSubNet(int testAddr[4], QN_UINT32 localAddr);
/* The host's default IPv4 addresses and mask entries; *ipNum 0 on entry
 * means "not fetched yet". Release both blocks with QNDealloc(NULL, ...). */
QNDDS_API QN_INT32 LocatorListGetDefaultIpv4Addrs(int* ipNum, QN_UINT32** ipList, QN_UINT32** ipMaskList);
QNDDS_API bool LocatorListFromStringSeq(LocatorList_t* multicast, LocatorList_t* unicast,
                                        const struct DDS_StringSeq* addresses, const QN_UINT8* defaultMulticast,
                                        bool useDefaultUnicast);

QNDDS_END_C

#ifdef __cplusplus
/* Port first, then the address bytes; the kind is not part of the key. */
struct LocatorCompareClass {
    bool operator()(const Locator_t& left, const Locator_t& right) const
    {
        if (left.port != right.port) {
            return left.port < right.port;
        }
        return memcmp(left.address, right.address, sizeof(left.address)) < 0;
    }
};
#endif

#endif /* QNDDS_LOCATOR_T_H */
