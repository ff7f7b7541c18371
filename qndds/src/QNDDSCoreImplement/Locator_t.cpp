// Locators, locator lists, their wire and text forms, and the address strings.
#include "Locator_t.h"

#include "QNNetSys.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "DomainParticipantFactorySeam.h"
#include "SystemConfiguration.h"
#include "MessageBlock.h"
#include "NetworkUtility.h"
#include "QNBuiltinTypes.h"
#include "QNEndian.h"
#include "QNLog.h"
#include "QNMemPool.h"

// Keeps locators in lists, turns them into 24 wire bytes or text, and builds them from address
// strings. A list holds its first kInline entries in place and the rest in one heap block; insert
// and prepend get room from reserveOne, and copying, reading from the wire and parsing all add
// through insert. LocatorListFromStringSeq is the widest path: SplitStringAddr cuts each string,
// typeOf picks the transport, and the local interface addresses are fetched when a string needs
// them. A list must be initialised before any other call, and clearing it frees the heap block.
const QN_UINT8 LOCATOR_ADDRESS_INVALID[16] = {0};

namespace {

// Also the step by which the heap block grows and the number of locators in one wire run.
const QN_UINT32 kInline = LOCATORLIST_INLINE_NUM;
// Enough for the longest text: a prefix of 20 characters such as UNKNOWN(-2147483648), 11 for the
// address, 2 slashes and 11 for the port make 44, plus the terminator.
const unsigned kTextSize = 70;

// Swapping is its own inverse, so the same call serves writing and reading.
QN_UINT32 orderFor(QN_UINT32 value, bool littleEndian)
{
    return littleEndian != QNHostIsLittleEndian() ? SwitchEndian32(value) : value;
}

// Does no range check: the index must be below m_size, or equal to it right after reserveOne
// succeeded. Index kInline is the first heap entry.
Locator_t* placeOf(LocatorList_t* self, QN_UINT32 index)
{
    return index < kInline ? &self->m_buffer[index] : &self->m_values[index - kInline];
}

// Makes room for one more locator; false (list unchanged) without memory.
bool reserveOne(LocatorList_t* self)
{
    QN_UINT32 s = self->m_size;
    // The heap block always ends on a multiple of kInline, so only a size on such a multiple is
    // full. With kInline 16, sizes 17 to 31 still have room and 32 needs a bigger block.
    if (s < kInline || s % kInline != 0) {
        return true;
    }
    // Keeps the byte count of the new block within 32 bits.
    if (s > 0xFFFFFFFFu / sizeof(Locator_t) - kInline) {
        return false;
    }
    // Up to here all entries are in the inline buffer, so there is no old block to copy or free.
    if (s == kInline) {
        Locator_t* values = static_cast<Locator_t*>(QNMalloc(NULL, kInline * sizeof(Locator_t)));
        if (values == NULL) {
            return false;
        }
        self->m_values = values;
        return true;
    }
    // The old heap part has s - kInline entries, so s entries give room for exactly one more run:
    // with kInline 16, size 32 goes from 16 heap entries to 32.
    Locator_t* values = static_cast<Locator_t*>(QNMalloc(NULL, s * sizeof(Locator_t)));
    if (values == NULL) {
        return false;
    }
    // The old block is freed only after its entries are copied, and it stays in use if the
    // allocation fails.
    memcpy(values, self->m_values, (s - kInline) * sizeof(Locator_t));
    QNDealloc(NULL, self->m_values);
    self->m_values = values;
    return true;
}

Locator_t makeLocator(QN_INT32 kind, QN_UINT32 port, const QN_UINT8 address[16])
{
    Locator_t loc;
    loc.kind = (QN_UINT32)kind;
    loc.port = port;
    // A null address stands for sixteen zero bytes.
    if (address != NULL) {
        memcpy(loc.address, address, sizeof(loc.address));
    } else {
        memset(loc.address, 0, sizeof(loc.address));
    }
    return loc;
}

void formatLocator(const Locator_t* self, char* buffer)
{
    char prefix[24];
    switch (self->kind) {
    case LOCATOR_KIND_UDPv4:
        strcpy(prefix, "UDPv4//");
        break;
    case LOCATOR_KIND_TCPv4:
        strcpy(prefix, "TCPv4//");
        break;
    case LOCATOR_KIND_RAPIDIO:
        strcpy(prefix, "RAPIDIO//");
        break;
    default:
        snprintf(prefix, sizeof(prefix), "UNKNOWN(%d)", (int)self->kind);
        break;
    }
    snprintf(buffer, kTextSize, "%s%02x.%02x.%02x.%02x//%d", prefix, self->address[12], self->address[13],
             self->address[14], self->address[15], (int)self->port);
}

}  // namespace

// Needed on fresh storage, because insert and clear both rely on m_size and m_values. The inline
// buffer is left unset; entries at or above m_size have no meaning.
void LocatorListInitial(LocatorList_t* self)
{
    self->m_size = 0;
    self->m_values = NULL;
}

QN_UINT32 LocatorListClear(LocatorList_t* self)
{
    // A heap block exists just when m_size is above kInline, since insert and prepend raise the
    // size right after they reserve room. Afterwards the list is as newly initialised and can be
    // filled or cleared again.
    if (self->m_size > kInline && self->m_values != NULL) {
        QNDealloc(NULL, self->m_values);
    }
    self->m_values = NULL;
    self->m_size = 0;
    return 0;
}

QN_UINT32 LocatorListGetSize(const LocatorList_t* self)
{
    // Wire bytes of the locators alone, without the four bytes of the count: three locators give
    // 72.
    return 24u * self->m_size;
}

// The pointer lasts only until the list changes: growth may free the heap block, and a prepend
// moves every entry up by one.
Locator_t* LocatorListAt(LocatorList_t* self, QN_UINT32 index)
{
    if (self == NULL || index >= self->m_size) {
        return NULL;
    }
    return placeOf(self, index);
}

const Locator_t* LocatorListConstAt(const LocatorList_t* self, QN_UINT32 index)
{
    // Dropping const is harmless here because LocatorListAt only works out an address.
    return LocatorListAt(const_cast<LocatorList_t*>(self), index);
}

// Appends at the end and keeps duplicates. When memory runs out it returns -1 and the list is
// unchanged.
QN_INT32 LocatorListInsertLocotor(LocatorList_t* self, const Locator_t* locator)
{
    if (!reserveOne(self)) {
        return -1;
    }
    *placeOf(self, self->m_size) = *locator;
    ++self->m_size;
    return 0;
}

QN_INT32 LocatorListInsert(LocatorList_t* self, QN_INT32 kind, QN_UINT32 port, const QN_UINT8 address[16])
{
    Locator_t loc = makeLocator(kind, port, address);
    return LocatorListInsertLocotor(self, &loc);
}

QN_INT32 LocatorListPrependLocotor(LocatorList_t* self, const Locator_t* locator)
{
    Locator_t copy = *locator; // the source may be a place of this list
    if (!reserveOne(self)) {
        return -1;
    }
    QN_UINT32 s = self->m_size;
    // The entries move from the back to the front so that none is overwritten. With kInline 16 and
    // size 18, heap entries 0 and 1 go to 1 and 2, inline entry 15 becomes heap entry 0, and
    // inline entries 0 to 14 move up by one.
    if (s >= kInline) {
        memmove(&self->m_values[1], &self->m_values[0], (s - kInline) * sizeof(Locator_t));
        self->m_values[0] = self->m_buffer[kInline - 1];
        memmove(&self->m_buffer[1], &self->m_buffer[0], (kInline - 1) * sizeof(Locator_t));
    } else {
        memmove(&self->m_buffer[1], &self->m_buffer[0], s * sizeof(Locator_t));
    }
    self->m_buffer[0] = copy;
    ++self->m_size;
    return 0;
}

QN_INT32 LocatorListPrepend(LocatorList_t* self, QN_INT32 kind, QN_UINT32 port, const QN_UINT8 address[16])
{
    Locator_t loc = makeLocator(kind, port, address);
    return LocatorListPrependLocotor(self, &loc);
}

// Appends to what self already holds instead of replacing it. After a failure the locators added
// so far stay in the list.
QN_INT32 LocatorListCopy(LocatorList_t* self, const LocatorList_t* right)
{
    QN_UINT32 n = right->m_size; // fixed first: self and right may be one list
    for (QN_UINT32 i = 0; i < n; ++i) {
        // Taken as a local copy because, when both are one list, the insert may free the heap
        // block this entry lies in.
        Locator_t loc = *LocatorListConstAt(right, i);
        if (LocatorListInsertLocotor(self, &loc) != 0) {
            return -1;
        }
    }
    return 0;
}

bool LocatorListContainsKind(const LocatorList_t* self, LocatorKind kind)
{
    if (self == NULL) {
        return false;
    }
    for (QN_UINT32 i = 0; i < self->m_size; ++i) {
        if (LocatorListConstAt(self, i)->kind == (QN_UINT32)kind) {
            return true;
        }
    }
    return false;
}

// For IPv4 the first octet must be 224 to 239: 239 is 0xEF and passes the mask test, 240 is 0xF0
// and does not. For IPv6 the first byte must be 0xFF. Other transports count as unicast.
bool LocatorIsMulticast(const Locator_t* self)
{
    switch (self->kind) {
    case LOCATOR_KIND_UDPv4:
    case LOCATOR_KIND_TCPv4:
        return (self->address[12] & 0xF0) == 0xE0;
    case LOCATOR_KIND_UDPv6:
    case LOCATOR_KIND_TCPv6:
        return self->address[0] == 0xFF;
    default:
        return false;
    }
}

// The caller's buffer must hold 16 characters for IPv4 and 64 for IPv6, which is written as
// sixteen decimal numbers with dots. TCP and other kinds return false and leave the buffer
// untouched.
bool LocatorGetDotDecAddr(const Locator_t* self, char* result)
{
    if (self->kind == LOCATOR_KIND_UDPv4) {
        sprintf(result, "%d.%d.%d.%d", self->address[12], self->address[13], self->address[14], self->address[15]);
        return true;
    }
    if (self->kind == LOCATOR_KIND_UDPv6) {
        char* out = result;
        for (int i = 0; i < 16; ++i) {
            out += sprintf(out, i == 0 ? "%d" : ".%d", self->address[i]);
        }
        return true;
    }
    return false;
}

namespace {
// Layout is kind, port, then the address. Only the two numbers follow the byte order; the address
// bytes go out as stored.
void encodeLocator(const Locator_t* self, QN_UINT8* bytes, bool littleEndian)
{
    QN_UINT32 kind = orderFor(self->kind, littleEndian);
    QN_UINT32 port = orderFor(self->port, littleEndian);
    memcpy(bytes, &kind, 4);
    memcpy(bytes + 4, &port, 4);
    memcpy(bytes + 8, self->address, 16);
}

void decodeLocator(Locator_t* self, const QN_UINT8* bytes, bool littleEndian)
{
    QN_UINT32 kind;
    QN_UINT32 port;
    memcpy(&kind, bytes, 4);
    memcpy(&port, bytes + 4, 4);
    self->kind = orderFor(kind, littleEndian);
    self->port = orderFor(port, littleEndian);
    memcpy(self->address, bytes + 8, 16);
}

}  // namespace

bool LocatorSerialize(const Locator_t* self, MessageBlock* dst, bool littleEndian)
{
    QN_UINT8 bytes[24];
    encodeLocator(self, bytes, littleEndian);
    return MessageBlockWriteData(dst, bytes, sizeof(bytes)) == 0;
}

bool LocatorDeserialize(Locator_t* self, MessageBlock* src, bool littleEndian)
{
    QN_UINT8 bytes[24];
    // The locator is filled only after all 24 bytes were read, so a failed read leaves it as it
    // was.
    if (MessageBlockReadData(src, bytes, sizeof(bytes)) != 0) {
        return false;
    }
    decodeLocator(self, bytes, littleEndian);
    return true;
}

// Locators go through the block in runs of up to 16 so that a list costs a
// few block calls rather than one per locator.
bool LocatorListSerialize(const LocatorList_t* self, MessageBlock* dst, bool littleEndian)
{
    // The count shares the first run. With kInline 16 the buffer has 388 bytes, filled exactly by
    // the count and 16 locators; later runs start at 0 and stop at 384.
    QN_UINT8 bytes[4 + kInline * 24];
    QN_UINT32 count = orderFor(self->m_size, littleEndian);
    memcpy(bytes, &count, 4);
    QN_UINT32 used = 4;
    for (QN_UINT32 i = 0; i < self->m_size; ++i) {
        if (used + 24 > sizeof(bytes)) {
            if (MessageBlockWriteData(dst, bytes, used) != 0) {
                return false;
            }
            used = 0;
        }
        encodeLocator(LocatorListConstAt(self, i), bytes + used, littleEndian);
        used += 24;
    }
    // Sends the last run; for an empty list that is just the four bytes of the count.
    return MessageBlockWriteData(dst, bytes, used) == 0;
}

bool LocatorListDeserialize(LocatorList_t* self, MessageBlock* src, bool littleEndian)
{
    QN_UINT32 count;
    if (MessageBlockReadData(src, &count, sizeof(count)) != 0) {
        return false;
    }
    count = orderFor(count, littleEndian);
    // Old entries go only once a count was read. If a later read or insert fails, the list keeps
    // the locators decoded up to then.
    LocatorListClear(self);
    // Runs are read only when the block holds them, else one locator at a
    // time: a count larger than the data fails at the first missing locator
    // and never sizes an allocation by itself.
    QN_UINT8 bytes[kInline * 24];
    QN_UINT32 i = 0;
    while (i < count) {
        // With kInline 16, a count of 20 is read as a run of 16 and a run of 4. The run never
        // exceeds kInline, so run * 24 fits the buffer and cannot overflow.
        QN_UINT32 run = count - i < kInline ? count - i : kInline;
        if (MessageBlockTotalLength(src) < run * 24) {
            run = 1;
        }
        if (MessageBlockReadData(src, bytes, run * 24) != 0) {
            return false;
        }
        for (QN_UINT32 k = 0; k < run; ++k) {
            Locator_t loc;
            decodeLocator(&loc, bytes + 24 * k, littleEndian);
            if (LocatorListInsertLocotor(self, &loc) != 0) {
                return false;
            }
        }
        i += run;
    }
    return true;
}

// The text lies in a buffer of the calling thread and lasts until that thread's next call.
const char* LocatorToString(const Locator_t* self)
{
    static thread_local char s_text[kTextSize];
    formatLocator(self, s_text);
    return s_text;
}

// Has a buffer separate from LocatorToString, so one log call can show two locators by using both.
const char* LocatorToString2(const Locator_t* self)
{
    static thread_local char s_text[kTextSize];
    formatLocator(self, s_text);
    return s_text;
}

// The text is allocated with QNMalloc and belongs to the caller, also for an empty list. Null
// comes back for a null list, for a size whose text would exceed 32 bits, and when memory runs
// out.
char* LocatorListToString(const LocatorList_t* self)
{
    if (self == NULL) {
        return NULL;
    }
    if (self->m_size == 0) {
        char* text = static_cast<char*>(QNMalloc(NULL, 32));
        if (text != NULL) {
            memset(text, 0, 32);
            strcpy(text, "Empty LocatorList");
        }
        return text;
    }
    if (self->m_size > 0xFFFFFFFFu / kTextSize) {
        return NULL;
    }
    unsigned total = kTextSize * self->m_size;
    char* text = static_cast<char*>(QNMalloc(NULL, total));
    if (text == NULL) {
        return NULL;
    }
    // The zero fill supplies the terminator, as the texts are copied without theirs. A text has at
    // most 44 characters, so kTextSize for each locator leaves room for the blanks between them.
    memset(text, 0, total);
    char* out = text;
    for (QN_UINT32 i = 0; i < self->m_size; ++i) {
        char one[kTextSize];
        formatLocator(LocatorListConstAt(self, i), one);
        size_t n = strlen(one);
        if (i != 0) {
            *out++ = ' ';
        }
        memcpy(out, one, n);
        out += n;
    }
    return text;
}

// ---------------------------------------------------------------------------
// Address strings

namespace {

const unsigned kFieldSize = 16;

enum AddrType { T_UDP, T_TCP, T_UDP_SUBNET, T_TCP_SUBNET, T_RAPIDIO, T_PCIE, T_SHMEM, T_UDP6, T_TCP6, T_UNKNOWN };

// The match is exact and case-sensitive, and includes the colon that SplitStringAddr leaves at the
// end of the type.
AddrType typeOf(const char* type)
{
    static const struct {
        const char* text;
        AddrType type;
    } s_types[] = {{"udpv4:", T_UDP},        {"tcpv4:", T_TCP},   {"udpv4_subnet:", T_UDP_SUBNET},
                   {"tcpv4_subnet:", T_TCP_SUBNET}, {"rapidio:", T_RAPIDIO}, {"pcie:", T_PCIE},
                   {"shmem:", T_SHMEM},      {"udpv6:", T_UDP6},  {"tcpv6:", T_TCP6}};
    for (const auto& t : s_types) {
        if (strcmp(type, t.text) == 0) {
            return t.type;
        }
    }
    return T_UNKNOWN;
}

// All of the text a decimal number 0..4294967295 without sign or blanks.
bool readDigits(const char* text, size_t len, unsigned* value)
{
    if (len == 0) {
        return false;
    }
    unsigned long long v = 0;
    for (size_t i = 0; i < len; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        v = v * 10 + (unsigned)(text[i] - '0');
        // Checked after every digit, so the 64-bit value cannot overflow however long the text is.
        if (v > 0xFFFFFFFFull) {
            return false;
        }
    }
    *value = (unsigned)v;
    return true;
}

// "%d" read of a port without the undefined overflow of sscanf.
bool readPort(const char* text, unsigned* port)
{
    char* end = NULL;
    // Leading blanks and a sign are accepted and text after the digits is ignored. A port of -1
    // becomes 4294967295 as unsigned, which the UDP and TCP range checks refuse.
    long long v = strtoll(text, &end, 10);
    if (end == text) {
        return false;
    }
    if (v > 0x7FFFFFFFLL || v < -0x7FFFFFFFLL - 1) {
        v = 0x7FFFFFFFLL; // too big for any port: refused later
    }
    *port = (unsigned)(int)v;
    return true;
}

// Reads "%d.%d.%d.%d" into numbers; the count read.
int readDotted(const char* text, int numbers[4])
{
    // Set first so that the numbers not reached are zero when a caller logs them.
    numbers[0] = numbers[1] = numbers[2] = numbers[3] = 0;
    const char* p = text;
    int count = 0;
    // Stops at the first place that does not fit: 10.1.x.2 gives 2. Text after the fourth number
    // is not looked at, which lets a subnet address keep its final colon.
    for (; count < 4; ++count) {
        if (count > 0) {
            if (*p != '.') {
                break;
            }
            ++p;
        }
        char* end = NULL;
        long v = strtol(p, &end, 10);
        if (end == p) {
            break;
        }
        // Limits the value so that it fits an int while a number out of range stays out of range.
        numbers[count] = v > 100000 ? 100000 : (v < -100000 ? -100000 : (int)v);
        p = end;
    }
    return count;
}

// Fills numbers even when it returns false; they may be used only after true, when each is 0 to
// 255.
bool dottedValid(const char* addr, int numbers[4])
{
    int count = readDotted(addr, numbers);
    if (count < 4) {
        QNDDS_LOG(QNLOG_ERROR, "process udpv4 address(%s) failed, invalid paraNum(%d) expected paraNum(4).", addr,
                  count);
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        if (numbers[i] < 0 || numbers[i] > 255) {
            QNDDS_LOG(QNLOG_ERROR, "process udpv4 address(%s) failed result(%d.%d.%d.%d).", addr, numbers[0],
                      numbers[1], numbers[2], numbers[3]);
            return false;
        }
    }
    return true;
}

// An IPv4 address sits in the last four of the sixteen bytes, the first twelve being zero. The
// bytes must come in network order.
Locator_t ipv4Locator(LocatorKind kind, unsigned port, const QN_UINT8 bytes[4])
{
    Locator_t loc = makeLocator(kind, port, NULL);
    memcpy(&loc.address[12], bytes, 4);
    return loc;
}

// The default local addresses fetched at most once per parse.
struct DefaultAddrs {
    // Also marks whether the addresses were fetched: LocatorListGetDefaultIpv4Addrs returns at
    // once when it is not 0.
    int num = 0;
    QN_UINT32* ips = NULL;
    QN_UINT32* masks = NULL;
    bool fetch()
    {
        QN_INT32 rc = LocatorListGetDefaultIpv4Addrs(&num, &ips, &masks);
        if (rc != 0) {
            QNDDS_LOG(QNLOG_ERROR, "LocatorListGetDefaultIpv4Addrs failed(%d).", rc);
            return false;
        }
        return true;
    }
    // Frees the arrays on every way out of the parser, so its early returns need no cleanup. Do
    // not copy this struct, as both copies would free the same arrays.
    ~DefaultAddrs()
    {
        if (ips != NULL) {
            QNDealloc(NULL, ips);
        }
        if (masks != NULL) {
            QNDealloc(NULL, masks);
        }
    }
};

// The format must take exactly one %d, the size of the list.
bool appendTo(LocatorList_t* list, const Locator_t* loc, const char* format)
{
    if (LocatorListInsertLocotor(list, loc) != 0) {
        QNDDS_LOG(QNLOG_ERROR, format, (int)list->m_size);
        return false;
    }
    return true;
}

#define QN_INSERT_ANY "insert locator failed locatorlist size(%d)."
#define QN_INSERT_MULTICAST "insert locator failed locatorlist multicast size(%d)."
#define QN_INSERT_UNICAST "insert locator failed locatorlist unicast size(%d)."

}  // namespace

bool SplitStringAddr(char* str, char* type, char* addr, unsigned* port, unsigned* netMask)
{
    if (str == NULL || str[0] == '\0') {
        QNDDS_LOG(QNLOG_ERROR, "address is nil.");
        return false;
    }
    size_t len = strlen(str);
    size_t seps[2] = {0, 0};
    unsigned sepCount = 0;
    for (size_t i = 0; i + 1 < len; ++i) {
        if (str[i] == '/' && str[i + 1] == '/') {
            if (sepCount < 2) {
                seps[sepCount] = i;
            }
            ++sepCount;
        }
    }
    if (sepCount != 2) {
        QNDDS_LOG(QNLOG_ERROR, "address string(%s) format is not valid(type://address//port)", str);
        return false;
    }
    size_t typeLen = seps[0];
    if (typeLen == 0 || typeLen > kFieldSize - 1) {
        QNDDS_LOG(QNLOG_ERROR, "(%s) too long type field[%u %u], max type length(%d)", str, 0u,
                  (unsigned)(typeLen - 1), (int)kFieldSize);
        return false;
    }
    // Three slashes in a row are two overlapping separators: the address is empty.
    size_t addrBegin = seps[0] + 2;
    size_t addrLen = seps[1] > addrBegin ? seps[1] - addrBegin : 0;
    size_t portBegin = seps[1] + 2;
    if (portBegin < addrBegin) {
        portBegin = addrBegin;
    }
    const char* field = str + addrBegin;
    size_t keepLen = addrLen;
    size_t maskLen = 0;
    bool hasMask = false;
    unsigned mask = 0;
    const char* colon = NULL;
    for (size_t i = 0; i < addrLen; ++i) {
        if (field[i] == ':') {
            colon = field + i;
        }
    }
    if (colon != NULL && colon != field + addrLen - 1) {
        keepLen = (size_t)(colon - field) + 1;
        maskLen = addrLen - keepLen;
        // Zero is refused because callers take 0 as no mask given, and because the subnet case
        // shifts by 32 minus this number, which must stay below 32.
        if (maskLen > 3 || !readDigits(colon + 1, maskLen, &mask) || mask == 0 || mask > 24) {
            QNDDS_LOG(QNLOG_ERROR, "(%s) parse netmask failed failed", str);
            return false;
        }
        hasMask = true;
    }
    if (keepLen > kFieldSize - 1) {
        QNDDS_LOG(QNLOG_ERROR, "(%s) too long address field[%u %u],max type length(%d)", str,
                  (unsigned)(seps[0] + 1), (unsigned)(seps[1] - maskLen - 2), (int)kFieldSize);
        return false;
    }
    if (portBegin >= len) {
        QNDDS_LOG(QNLOG_ERROR, "(%s) too short port field[%u %u]", str, (unsigned)portBegin, (unsigned)(len - 1));
        return false;
    }
    unsigned portValue = 0;
    if (!readPort(str + portBegin, &portValue)) {
        QNDDS_LOG(QNLOG_ERROR, "parse port failed failed(%s)", str + portBegin);
        return false;
    }
    memcpy(type, str, typeLen);
    type[typeLen] = '\0';
    memcpy(addr, field, keepLen);
    addr[keepLen] = '\0';
    *port = portValue;
    if (hasMask && netMask != NULL) {
        *netMask = mask;
    }
    return true;
}

// Knows only the two plain IPv4 types; subnet, shared memory and all other types give the reserved
// kind.
LocatorKind LocatorListTypeStr2Kind(const char* type)
{
    if (type != NULL && strcmp(type, "udpv4:") == 0) {
        return LOCATOR_KIND_UDPv4;
    }
    if (type != NULL && strcmp(type, "tcpv4:") == 0) {
        return LOCATOR_KIND_TCPv4;
    }
    return LOCATOR_KIND_RESERVED;
}

// Takes a full numeric address only: the word "default" fails in readDotted and returns -1. The
// locator is not touched on failure.
QN_INT32 LocatorFromString(Locator_t* self, const char* strformat)
{
    char type[kFieldSize];
    char addr[kFieldSize];
    unsigned port = 0;
    unsigned mask = 0;
    if (strformat == NULL || !SplitStringAddr(const_cast<char*>(strformat), type, addr, &port, &mask)) {
        return -1;
    }
    LocatorKind kind = LocatorListTypeStr2Kind(type);
    if (kind == LOCATOR_KIND_UDPv4 || kind == LOCATOR_KIND_TCPv4) {
        // A short address or a port out of range would make a wrong locator.
        int numbers[4];
        if (readDotted(addr, numbers) < 4 || port > 65535) {
            return -1;
        }
        for (int i = 0; i < 4; ++i) {
            if (numbers[i] < 0 || numbers[i] > 255) {
                return -1;
            }
        }
        self->kind = kind;
        self->port = port;
        memset(self->address, 0, 12);
        for (int i = 0; i < 4; ++i) {
            self->address[12 + i] = (QN_UINT8)numbers[i];
        }
        return 0;
    }
    // Any other type still returns 0, with only the kind and port set, so the caller has to look
    // at the kind before using the address.
    self->kind = LOCATOR_KIND_RESERVED;
    self->port = port;
    return 0;
}

bool LocatorIsSameSubNet(int testAddr[4], QN_UINT32 localAddr)
{
    const QN_UINT8* bytes = reinterpret_cast<const QN_UINT8*>(&localAddr);
    for (int i = 0; i < 4; ++i) {
        if (testAddr[i] != 0 && testAddr[i] != (int)bytes[i]) {
            return false;
        }
    }
    return true;
}

// On success the two arrays belong to the caller, who frees them with QNDealloc. On failure the
// three outputs are unchanged and nothing stays allocated. A count other than 0 on entry means the
// arrays are already there.
QN_INT32 LocatorListGetDefaultIpv4Addrs(int* ipNum, QN_UINT32** ipList, QN_UINT32** ipMaskList)
{
    if (*ipNum != 0) {
        return 0;
    }
    int n = QNGetIPv4AddrNumbers();
    if (n < 0) {
        QNDDS_LOG(QNLOG_ERROR, "QNGetIPv4AddrNumbers failed(%d).", n);
        return -1;
    }
    // A host without any IPv4 address can go on only with loopback, which must be enabled in the
    // configuration.
    if (n == 0 && !__atomic_load_n(&g_qnddsSysConfig.m_enable_lo, __ATOMIC_RELAXED)) {
        QNDDS_LOG(QNLOG_ERROR, "loopback is not enabled.");
        return -1;
    }
    unsigned entries = n == 0 ? 1u : (unsigned)n;
    unsigned bytes = entries * 4u;
    QN_UINT32* ips = static_cast<QN_UINT32*>(QNMalloc(NULL, bytes));
    if (ips == NULL) {
        QNDDS_LOG(QNLOG_ERROR, "QNMalloc(NULL, %uB) for ipList failed.", bytes);
        return -2;
    }
    QN_UINT32* masks = static_cast<QN_UINT32*>(QNMalloc(NULL, bytes));
    if (masks == NULL) {
        QNDealloc(NULL, ips);
        QNDDS_LOG(QNLOG_ERROR, "QNMalloc(NULL, %uB) for maskAddrList failed.", bytes);
        return -3;
    }
    int count = 1;
    if (n > 0) {
        // Gives every mask a defined value before the call fills in what it finds.
        for (unsigned i = 0; i < entries; ++i) {
            masks[i] = QN_NETMASK_UNKNOWN;
        }
        int r = QNGetIPv4AddrList(ips, masks, entries);
        if (r < 1) {
            QNDealloc(NULL, ips);
            QNDealloc(NULL, masks);
            QNDDS_LOG(QNLOG_ERROR, "QNGetIPv4AddrList failed ipNum(%d) retNum(%d).", n, r);
            return -4;
        }
        // Interfaces can come or go between the two calls, so a difference is only logged and the
        // number returned by the second call is used.
        if (r != n) {
            QNDDS_LOG(QNLOG_WARNING, "QNGetIPv4AddrList(%d) and QNGetIPv4AddrNumbers(%d) is not consistent.", r, n);
        }
        count = r;
    } else {
        // Stored in network order like the other addresses, since users copy the bytes straight
        // into locators.
        ips[0] = htonl(0x7F000001u);
        masks[0] = 0xFFFFFF00u;
    }
    *ipNum = count;
    *ipList = ips;
    *ipMaskList = masks;
    return 0;
}

// Adds to both lists without clearing them, and an empty sequence succeeds. The first bad string
// ends the parse with false, and locators of earlier strings remain in the lists.
bool LocatorListFromStringSeq(LocatorList_t* multicast, LocatorList_t* unicast, const DDS_StringSeq* addresses,
                              const QN_UINT8* defaultMulticast, bool useDefaultUnicast)
{
    DefaultAddrs defaults;
    unsigned netMask = 0;
    unsigned matchCount = 0;
    bool lastWasSubnet = false;
    char lastType[kFieldSize] = {0};
    QN_UINT32 length = DDS_StringSeq_get_length(addresses);
    for (QN_UINT32 i = 0; i < length; ++i) {
        DDS_String* slot = DDS_StringSeq_get_reference(addresses, i);
        char* str = slot != NULL ? *slot : NULL;
        if (str == NULL) {
            QNDDS_LOG(QNLOG_ERROR, "parse address string(%p) at %d failed.", (void*)str, (int)i);
            return false;
        }
        char type[kFieldSize];
        char addr[kFieldSize];
        unsigned port = 0;
        unsigned stringMask = 0;
        if (!SplitStringAddr(str, type, addr, &port, &stringMask)) {
            QNDDS_LOG(QNLOG_ERROR, "parse address string(%s) failed.", str);
            return false;
        }
        if (stringMask != 0) {
            netMask = stringMask;
        }
        AddrType t = typeOf(type);
        lastWasSubnet = (t == T_UDP_SUBNET || t == T_TCP_SUBNET);
        memcpy(lastType, type, sizeof(lastType));
        switch (t) {
        case T_UDP:
        case T_TCP: {
            LocatorKind kind = t == T_UDP ? LOCATOR_KIND_UDPv4 : LOCATOR_KIND_TCPv4;
            // Negative ports also end here, as they have become large unsigned numbers.
            if (port > 65535) {
                QNDDS_LOG(QNLOG_ERROR, "port(%u) invalid max value is 65536.", port);
                return false;
            }
            // The word "default" depends on the arguments: with defaultMulticast it gives that one
            // multicast address, else with useDefaultUnicast one unicast locator for each local
            // address, and otherwise it is refused.
            if (strcmp(addr, "default") == 0) {
                if (defaultMulticast != NULL) {
                    Locator_t loc = ipv4Locator(kind, port, defaultMulticast);
                    if (!appendTo(multicast, &loc, QN_INSERT_MULTICAST)) {
                        return false;
                    }
                } else if (useDefaultUnicast) {
                    if (!defaults.fetch()) {
                        return false;
                    }
                    for (int k = 0; k < defaults.num; ++k) {
                        Locator_t loc =
                            ipv4Locator(kind, port, reinterpret_cast<const QN_UINT8*>(&defaults.ips[k]));
                        if (!appendTo(unicast, &loc, QN_INSERT_UNICAST)) {
                            return false;
                        }
                    }
                } else {
                    QNDDS_LOG(QNLOG_ERROR, "dds does not provide default address, please input full address.");
                    return false;
                }
                break;
            }
            int numbers[4];
            if (!dottedValid(addr, numbers)) {
                return false;
            }
            QN_UINT8 bytes[4] = {(QN_UINT8)numbers[0], (QN_UINT8)numbers[1], (QN_UINT8)numbers[2],
                                 (QN_UINT8)numbers[3]};
            Locator_t loc = ipv4Locator(kind, port, bytes);
            // A last octet other than 0 makes a full address, which is taken as it stands. With 0
            // it is a pattern to be compared with the local addresses.
            if (numbers[3] != 0) {
                LocatorList_t* list = LocatorIsMulticast(&loc) ? multicast : unicast;
                if (!appendTo(list, &loc, QN_INSERT_ANY)) {
                    return false;
                }
                break;
            }
            if (!defaults.fetch()) {
                return false;
            }
            bool appended = false;
            for (int k = 0; k < defaults.num; ++k) {
                if (LocatorIsMulticast(&loc)) {
                    if (!appendTo(multicast, &loc, QN_INSERT_ANY)) {
                        return false;
                    }
                    appended = true;
                    break;
                }
                // The locator gets the address of the matching interface, not the pattern, and
                // every interface that matches adds one.
                if (LocatorIsSameSubNet(numbers, defaults.ips[k])) {
                    Locator_t local = ipv4Locator(kind, port, reinterpret_cast<const QN_UINT8*>(&defaults.ips[k]));
                    if (!appendTo(unicast, &local, QN_INSERT_ANY)) {
                        return false;
                    }
                    appended = true;
                }
            }
            if (!appended) {
                QNDDS_LOG(QNLOG_ERROR, "user defined addr(%s) is not valid.", addr);
                return false;
            }
            break;
        }
        case T_UDP_SUBNET:
        case T_TCP_SUBNET: {
            LocatorKind kind = t == T_UDP_SUBNET ? LOCATOR_KIND_UDPv4 : LOCATOR_KIND_TCPv4;
            if (port > 65534) {
                QNDDS_LOG(QNLOG_ERROR, "port(%u) invalid max value is 0xffff.", port);
                return false;
            }
            int numbers[4];
            if (!dottedValid(addr, numbers)) {
                return false;
            }
            // A subnet needs its own prefix length; without one nothing is selected.
            if (stringMask == 0 || netMask == 0) {
                QNDDS_LOG(QNLOG_ERROR, "parse address string(%s) failed.", str);
                return false;
            }
            QN_UINT32 m = 0xFFFFFFFFu << (32 - netMask);
            QN_UINT32 net = (((QN_UINT32)numbers[0] << 24) | ((QN_UINT32)numbers[1] << 16) |
                             ((QN_UINT32)numbers[2] << 8) | (QN_UINT32)numbers[3]) &
                            m;
            if (!defaults.fetch()) {
                return false;
            }
            for (int k = 0; k < defaults.num; ++k) {
                // Lying in the net is not enough: the interface's own prefix length must equal the
                // one in the string. With 24 asked for, an interface with 16 is passed over.
                if (defaults.masks[k] == netMask && (ntohl(defaults.ips[k]) & m) == net) {
                    Locator_t local = ipv4Locator(kind, port, reinterpret_cast<const QN_UINT8*>(&defaults.ips[k]));
                    if (!appendTo(unicast, &local, QN_INSERT_UNICAST)) {
                        return false;
                    }
                    ++matchCount;
                }
            }
            break;
        }
        case T_RAPIDIO:
        case T_PCIE:
        case T_SHMEM: {
            LocatorKind kind =
                t == T_RAPIDIO ? LOCATOR_KIND_RAPIDIO : (t == T_PCIE ? LOCATOR_KIND_PCIE : LOCATOR_KIND_SHMEM);
            Locator_t loc = makeLocator(kind, port, NULL);
            // Only shared memory reads its address text, as a pointer value stored in the first
            // bytes in host order. RapidIO, PCIe and "default" keep an all-zero address.
            if (t == T_SHMEM && strcmp(addr, "default") != 0) {
                void* value = NULL;
                if (sscanf(addr, "%p", &value) != 1) {
                    QNDDS_LOG(QNLOG_ERROR, "process shmem address(%s) failed.", addr);
                    return false;
                }
                QN_UINT64 v = (QN_UINT64)(uintptr_t)value;
                memcpy(loc.address, &v, sizeof(v));
            }
            // LocatorIsMulticast is false for these transports, so the locator lands in the
            // unicast list.
            LocatorList_t* list = LocatorIsMulticast(&loc) ? multicast : unicast;
            if (!appendTo(list, &loc, QN_INSERT_ANY)) {
                return false;
            }
            break;
        }
        case T_UDP6:
            QNDDS_LOG(QNLOG_ERROR, "udpv6 address not supported yet.");
            return false;
        case T_TCP6:
            QNDDS_LOG(QNLOG_ERROR, "tcpv6 address not supported yet.");
            return false;
        default:
            QNDDS_LOG(QNLOG_ERROR, "unknown transport kind (%s).", type);
            return false;
        }
    }
    // A subnet string that finds no interface is not refused on the spot. This check comes after
    // the loop, applies when the last string is a subnet, and counts the matches of all strings
    // together.
    if (lastWasSubnet && matchCount == 0) {
        QNDDS_LOG(QNLOG_ERROR, "can not find IP in  transport kind (%s).", lastType);
        return false;
    }
    return true;
}
