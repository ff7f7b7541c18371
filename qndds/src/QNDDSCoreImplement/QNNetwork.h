#ifndef QNDDS_QNNETWORK_H
#define QNDDS_QNNETWORK_H
/* Socket layer of the RTPS transport: locators (one socket or one
 * shared-memory endpoint each), IPv4 socket addresses, gather sends with the
 * TCP length prefix, scatter receives, readiness waits, options, and one
 * error-code space for every failure. Every call returns a QNNetECode
 * (0 on success) unless said otherwise. */
#include "QNNetSys.h"

#include <atomic>

#include "Duration_t.h"
#include "Locator_t.h"
#include "QNDDSBasicTypes.h"
#include "QNSemaphore.h"
#include "QNThread.h"
#include "QNThreadMutex.h"

struct QNMemPool;  // "struct", as generated code declares it
struct QNShmemInfo;

typedef enum QNNetECode {
    QNNET_SUCCEED = 0,
    QNNET_EINTR = 1,
    QNNET_EBADF = 2,
    QNNET_EACCES = 3,
    QNNET_EWOULDBLOCK = 4,
    QNNET_EAGAIN = 5,
    QNNET_EBUSY = 6,
    QNNET_EMSGSIZE = 7,
    QNNET_EADDRINUSE = 8,
    QNNET_ENETDOWN = 9,
    QNNET_ENETUNREACH = 10,
    QNNET_EHOSTUNREACH = 11,
    QNNET_ENETRESET = 12,
    QNNET_ECONNABORTED = 13,
    QNNET_ECONNRESET = 14,
    QNNET_ENOBUFS = 15,
    QNNET_EISCONN = 16,
    QNNET_ENOTCONN = 17,
    QNNET_ETIMEDOUT = 18,
    QNNET_ESHUTDOWN = 19,
    QNNET_ECONNREFUSED = 20,
    QNNET_EHOSTDOWN = 21,
    QNNET_EINPROGRESS = 22,
    QNNET_EALREADY = 23,
    QNNET_ECANCELED = 24,
    QNNET_EFAULT = 25,
    QNNET_EINVAL = 26,
    QNNET_EMFILE = 27,
    QNNET_ENOTSOCK = 28,
    QNNET_EDESTADDRREQ = 29,
    QNNET_EPROTOTYPE = 30,
    QNNET_ENOPROTOOPT = 31,
    QNNET_EPROTONOSUPPORT = 32,
    QNNET_ESOCKTNOSUPPORT = 33,
    QNNET_EOPNOTSUPP = 34,
    QNNET_EPFNOSUPPORT = 35,
    QNNET_EAFNOSUPPORT = 36,
    QNNET_EADDRNOTAVAIL = 37,
    QNNET_ETOOMANYREFS = 38,
    QNNET_ELOOP = 39,
    QNNET_ENAMETOOLONG = 40,
    QNNET_ENOTEMPTY = 41,
    QNNET_EPROCLIM = 42,
    QNNET_EUSERS = 43,
    QNNET_EDQUOT = 44,
    QNNET_ESTALE = 45,
    QNNET_EREMOTE = 46,
    QNNET_SYSNOTREADY = 47,
    QNNET_VERNOTSUPPORTED = 48,
    QNNET_NOTINITIALISED = 49,
    QNNET_EDISCON = 50,
    QNNET_ENOMORE = 51,
    QNNET_EINVALIDPROCTABLE = 52,
    QNNET_EINVALIDPROVIDER = 53,
    QNNET_EPROVIDERFAILEDINIT = 54,
    QNNET_SYSCALLFAILURE = 55,
    QNNET_EPERM = 56,
    QNNET_ENOENT = 57,
    QNNET_ESRCH = 58,
    QNNET_EIO = 59,
    QNNET_ENXIO = 60,
    QNNET_E2BIG = 61,
    QNNET_ENOEXEC = 62,
    QNNET_ECHILD = 63,
    QNNET_ENOMEM = 64,
    QNNET_EEXIST = 65,
    QNNET_EXDEV = 66,
    QNNET_ENODEV = 67,
    QNNET_ENOTDIR = 68,
    QNNET_EISDIR = 69,
    QNNET_ENFILE = 70,
    QNNET_ENOTTY = 71,
    QNNET_EFBIG = 72,
    QNNET_ENOSPC = 73,
    QNNET_ESPIPE = 74,
    QNNET_EROFS = 75,
    QNNET_EMLINK = 76,
    QNNET_EPIPE = 77,
    QNNET_EDEADLK = 78,
    QNNET_ENOLCK = 79,
    QNNET_ENOTSUP = 80,
    QNNET_EDOM = 81,
    QNNET_ERANGE = 82,
    QNNET_ETXTBSY = 83,
    QNNET_ENOTBLK = 84,
    QNNET_ENOSYS = 85,
    QNNET_ENOSR = 86,
    QNNET_ENOSTR = 87,
    QNNET_EPROTO = 88,
    QNNET_EBADMSG = 89,
    QNNET_ENODATA = 90,
    QNNET_ETIME = 91,
    QNNET_ENOMSG = 92,
    QNNET_EFPOS = 93,
    QNNET_EILSEQ = 94,
    QNNET_EIDRM = 95,
    QNNET_EOVERFLOW = 96,
    QNNET_EMULTIHOP = 97,
    QNNET_ENOLINK = 98,
    QNNET_ERRMAX = 99,
    QNNET_ECHRNG = 100,
    QNNET_EL2NSYNC = 101,
    QNNET_EL3HLT = 102,
    QNNET_EL3RST = 103,
    QNNET_ELNRNG = 104,
    QNNET_EUNATCH = 105,
    QNNET_ENOCSI = 106,
    QNNET_EL2HLT = 107,
    QNNET_EBADE = 108,
    QNNET_EBADR = 109,
    QNNET_EXFULL = 110,
    QNNET_ENOANO = 111,
    QNNET_EBFONT = 112,
    QNNET_ENONET = 113,
    QNNET_ENOPKG = 114,
    QNNET_EADV = 115,
    QNNET_ESRMNT = 116,
    QNNET_ECOMM = 117,
    QNNET_EDOTDOT = 118,
    QNNET_ENOTUNIQ = 119,
    QNNET_EBADFD = 120,
    QNNET_EREMCHG = 121,
    QNNET_ELIBACC = 122,
    QNNET_ELIBBAD = 123,
    QNNET_ELIBSCN = 124,
    QNNET_ELIBMAX = 125,
    QNNET_ELIBEXEC = 126,
    QNNET_ERESTART = 127,
    QNNET_EUCLEAN = 128,
    QNNET_ENOTNAM = 129,
    QNNET_ENAVAIL = 130,
    QNNET_EISNAM = 131,
    QNNET_EREMOTEIO = 132,
    QNNET_ENOMEDIUM = 133,
    QNNET_EMEDIUMTYPE = 134,
    QNNET_ENOKEY = 135,
    QNNET_EKEYEXPIRED = 136,
    QNNET_EKEYREVOKED = 137,
    QNNET_EKEYREJECTED = 138,
    QNNET_EOWNERDEAD = 139,
    QNNET_ENOTRECOVERABLE = 140,
    QNNET_ERFKILL = 141,
    QNNET_EHWPOISON = 142,
    QNNET_SERVICE_NOT_FOUND = 143,
    QNNET_TYPE_NOT_FOUND = 144,
    QNNET_E_NO_MORE = 145,
    QNNET_E_CANCELLED = 146,
    QNNET_EREFUSED = 147,
    QNNET_HOST_NOT_FOUND = 148,
    QNNET_TRY_AGAIN = 149,
    QNNET_NO_RECOVERY = 150,
    QNNET_NO_DATA = 151,
    QNNET_QOS_RECEIVERS = 152,
    QNNET_QOS_SENDERS = 153,
    QNNET_QOS_NO_SENDERS = 154,
    QNNET_QOS_NO_RECEIVERS = 155,
    QNNET_QOS_REQUEST_CONFIRMED = 156,
    QNNET_QOS_ADMISSION_FAILURE = 157,
    QNNET_QOS_POLICY_FAILURE = 158,
    QNNET_QOS_BAD_STYLE = 159,
    QNNET_QOS_BAD_OBJECT = 160,
    QNNET_QOS_TRAFFIC_CTRL_ERROR = 161,
    QNNET_QOS_GENERIC_ERROR = 162,
    QNNET_QOS_ESERVICETYPE = 163,
    QNNET_QOS_EFLOWSPEC = 164,
    QNNET_QOS_EPROVSPECBUF = 165,
    QNNET_QOS_EFILTERSTYLE = 166,
    QNNET_QOS_EFILTERTYPE = 167,
    QNNET_QOS_EFILTERCOUNT = 168,
    QNNET_QOS_EOBJLENGTH = 169,
    QNNET_QOS_EFLOWCOUNT = 170,
    QNNET_QOS_EUNKOWNPSOBJ = 171,
    QNNET_QOS_EPOLICYOBJ = 172,
    QNNET_QOS_EFLOWDESC = 173,
    QNNET_QOS_EPSFLOWSPEC = 174,
    QNNET_QOS_EPSFILTERSPEC = 175,
    QNNET_QOS_ESDMODEOBJ = 176,
    QNNET_QOS_ESHAPERATEOBJ = 177,
    QNNET_QOS_RESERVED_PETYPE = 178,
    QNNET_EBADRQC = 179,
    QNNET_EBADSLT = 180,
    QNNET_ELBIN = 181,
    QNNET_EFTYPE = 182,
    QNNET_ENMFILE = 183,
    QNNET_ENOSHARE = 184,
    QNNET_ECASECLASH = 185,
    QNNET_ERESTARTSYS = 186,
    QNNET_ENOIOCTLCMD = 187,
    QNNET_EMINITED = 188,
    QNNET_EMNOTINITED = 189,
    QNNET_EOBJDELETED = 190,
    QNNET_ECALLEDINISR = 191,
    QNNET_ETYPENOTMATCH = 192,
    QNNET_EHOOKFAILED = 193,
    QNNET_EBADPARAM = 194,
    QNNET_ELENGTH = 195,
    QNNET_DELLOC = 196,
    QNNET_ELOCTYPE = 197,
    QNNET_EADDRTYPE = 198,
    QNNET_ELOCINIT = 199,
    QNNET_EBUFSIZE = 200,
    QNNET_ELOCCOUNT = 201,
    QNNET_ENOTINIT = 202,
    QNNET_EOPTION = 203,
    QNNET_ERECONNECTING = 204,
    QNFPGA_ETIMEOUT = 205,
    QNNET_EUNKNOW = 206,
} QNNetECode;

typedef enum QNNetLocatorType {
    QNNET_IPv4_UDP_LOCATOR = 1,
    QNNET_IPv4_TCP_LISTEN_LOCATOR = 4,
    QNNET_IPv4_TCP_DATATRANS_LOCATOR = 8,
    QNNET_SHAREDMEM_LOCATOR = 9
} QNNetLocatorType;

typedef enum QNNetLocatorOpt {
    QNNET_LOPT_DEFAULT = 0,
    QNNET_LOPT_WRSYSBUFCOUNT = 1,
    QNNET_LOPT_RDSYSBUFCOUNT = 2,
    QNNET_LOPT_NONBLOCK = 3,
    QNNET_LOPT_REUSEADDR = 4,
    QNNET_LOPT_ADD_MEMBERSHIP_TEXTADDR = 5,
    QNNET_LOPT_ADD_MEMBERSHIP_NUMERICADDR = 6,
    QNNET_LOPT_SNDBUF = 7,
    QNNET_LOPT_RCVBUF = 8,
    QNNET_LOPT_MULTICASTIF_TEXTADDR = 9,
    QNNET_LOPT_MULTICASTIF_NUMERICADDR = 10,
    QNNET_LOPT_BROADCAST = 11,
    QNNET_LOPT_SET_TTL = 12,
    QNNET_LOPT_PRIORITY = 13,
    QNNET_LOPT_CORE_AFFNINTY = 14,
    QNNET_LOPT_NO_DELAY = 15
} QNNetLocatorOpt;

typedef enum QNNetOpt {
    QNNET_NOPT_DEFAULT = 0,
    QNNET_NOPT_SELWRLOCATOR = 1,
    QNNET_NOPT_SELRDLOCATOR = 2,
    QNNET_NOPT_SELWRLOCATORONLY = 3
} QNNetOpt;

typedef enum QNNetEpollCtlMode {
    QNNET_CTL_ADD = 0,
    QNNET_CTL_DEL = 1,
    QNNET_CTL_MOD = 2
} QNNetEpollCtlMode;

/* Creation option bits of QNNetCreateLocator. */
#define QNNET_COPT_MUTEX 1u
#define QNNET_COPT_TEXTADDR 2u
#define QNNET_COPT_NUMERICADDR 4u
#define QNNET_COPT_NODELAY 8u

/* Address types: bit 0 means IPv4. */
#define QNNET_ADDR_IPv4 1u
#define QNNET_ADDR_IPv4_UNICAST 3u
#define QNNET_ADDR_IPv4_MULTICAST 5u
#define QNNET_ADDR_SHMEM 64u

/* Element count of the preallocated gather and scatter arrays. */
#define QNNET_SYSBUF_COUNT 16u

typedef struct QNNetBuf {
    char* content;
    QN_UINT32 length;
} QNNetBuf;

/* Placement of a multi-buffer UDP receive. */
typedef struct QNNetBufState {
    QN_INT32 m_bufferCount;
    char* m_header;
    QN_UINT32 m_offset;
    QN_UINT32 m_nextOffset;
    bool m_copy;
} QNNetBufState;

typedef struct QNNetTimeVal {
    QN_INT32 sec;
    QN_INT32 nanosec;
} QNNetTimeVal;

typedef union _QNNetAddr {
    QN_UINT8 ucAddr[16];
    QN_UINT16 usAddr[8];
    QN_UINT32 ulAddr[4];
    QN_UINT64 ullAddr[2];
} _QNNetAddr;

typedef struct QNNetSocksAddr {
    QN_UINT32 type;
    QN_UINT32 port; /* network order, low 16 bits */
    _QNNetAddr addr;
    QN_UINT32 cpuId;
    struct sockaddr_in sysAddr;
    QNShmemInfo* shmemInfo;
    QN_UINT32 kind; /* Locator_t kind it was made from */
} QNNetSocksAddr;

/* A locator's preallocated gather or scatter array: a message header over
 * I/O vectors on Linux, Winsock buffers on Windows. */
#ifdef _WIN32
typedef struct QNNetSysBufs {
    WSABUF* msg_iov;
    QN_UINT32 msg_iovlen;
} QNNetSysBufs;
#define QNNET_BIND_GROUP_TO_WILDCARD true
#define QNNetSysBufBase(b, i) ((void*)(b)->msg_iov[i].buf)
#define QNNetSysBufLength(b, i) ((b)->msg_iov[i].len)
#else
typedef struct msghdr QNNetSysBufs;
#define QNNET_BIND_GROUP_TO_WILDCARD false
#define QNNetSysBufBase(b, i) ((b)->msg_iov[i].iov_base)
#define QNNetSysBufLength(b, i) ((b)->msg_iov[i].iov_len)
#endif

typedef struct QNNetLocator {
    QNNetLocatorType type;
    QNNetSocksAddr addr;
    DDS_Duration_t m_lastBatchSendTime;
    char rawAddr[16];
    QN_UINT32 port; /* host order */
    bool del;       /* read and written atomically: QNNetLocatorIsDel */
    QN_UINT32 wrSysBufCount;
    QN_UINT32 rdSysBufCount;
    QNThreadMutex* wrBufMutex;
    QN_UINT32 userKey;
    void* userValue;
    QNMemPool* m_memPool;
    QN_INT32 socket;
    struct QNNetLocator* ownListenLoc;
    QN_INT32 m_locThNum;
    QNNetSysBufs wrSysBufs;
    QNNetSysBufs rdSysBufs;
#ifdef __cplusplus
    /* TCP send batching and the least size worth splitting, assigned by the
     * system configuration; 0 by default. */
    static std::atomic<QN_UINT32> s_maxBatchSize;
    static std::atomic<QN_UINT32> s_minSubcontractSize;
#endif
} QNNetLocator;

/* userKey bits read outside the creator. */
#define QNNET_USERKEY_AUTO_DELETE 2u
#define QNNET_USERKEY_ONE_READER 4u

extern bool g_QNNetInitialized;
extern QNMemPool* g_QNNetMemPool;

QNDDS_BEGIN_C

QN_INT32 QNNetInit(void);
/* Finalisation of the shared-memory transport, run by QNNetFinal before the
 * pool goes; its first initialisation registers it. */
void QNNetSetShmemFinalize(void (*fn)(void));
QN_INT32 QNNetFinal(void);
QNDDS_API QN_INT32 QNNetGetLastError(void);
QNNetECode QNNetECodeMap(QN_INT32 raw);
QN_INT32 QNNetCloseSocket(QN_INT32 sock);

QNNetLocator* QNNetCreateLocator(QNNetLocatorType type, const void* address, QN_UINT32 port, QN_UINT32 option);
QNNetECode QNNetMarkRecvDel(QNNetLocator* loc);
QNNetECode QNNetDeleteLocator(QNNetLocator* loc);

QNNetSocksAddr* QNNetTransTextAddr(QN_UINT32 type, const char* text, QN_UINT32 port, QNNetSocksAddr* addr);
QNNetSocksAddr* QNNetTransNumericAddr(QN_UINT32 type, QN_UINT64 lowAddr, QN_UINT64 extAddr, QN_UINT32 port,
                                      QNNetSocksAddr* addr);
QNNetECode QNNetDeleteAddr(QNNetSocksAddr* addr);
QNNetECode QNNetGetAddrInfo(QNNetLocator* loc, QN_UINT32* port, char* text);

QNNetECode QNNetBind(QNNetLocator* loc, QNNetSocksAddr* addr, QN_UINT32 option);
QNNetECode QNNetListen(QNNetLocator* loc, QN_INT32 backlog, QN_UINT32 option);
QNNetECode QNNetAccept(QNNetLocator* listenLoc, QNNetLocator** newLoc, QN_UINT32 option, QNNetLocatorType type);
QNNetECode QNNetConnect(QNNetLocator* loc, QNNetSocksAddr* addr, QN_UINT32 option);

QNNetECode QNNetSend(QNNetLocator* loc, const QNNetBuf* buffers, QN_UINT32 count, const QNNetSocksAddr* addr,
                     QN_UINT32 option);
QNNetECode QNNetRecv(QNNetLocator* loc, QNNetBuf* buffers, QN_UINT32 count, QN_UINT32* size, QNNetSocksAddr* source,
                     QN_UINT32 option);
/* The same gathered datagram from a UDP locator to each of n addresses, in
 * as few system calls as the system allows. *sent: how many went, in order;
 * when fewer than n, the return is the failure of the next one. */
QNNetECode QNNetSendToMany(QNNetLocator* loc, const QNNetBuf* buffers, QN_UINT32 count,
                           const QNNetSocksAddr* const* addrs, QN_UINT32 n, QN_UINT32* sent);
QNNetECode QNNetDataSendBatchFlush(QNNetLocator* loc);

QNNetECode QNNetSelect(QNNetLocator** locs, QN_UINT32 count, QNNetLocator** active, QN_UINT32* activeCount,
                       const QNNetTimeVal* wait, QNNetOpt opt, QN_UINT32 flag);
QNNetECode QNNetPoll(QNNetLocator** locs, QN_UINT32 count, QNNetLocator** active, QN_UINT32* activeCount,
                     const QNNetTimeVal* wait, QNNetOpt opt);
QNNetECode QNNetEpollCTL(QN_INT32 epfd, QNNetLocator* loc, QNNetEpollCtlMode mode);
QNNetECode QNNetEpoll(QN_INT32 epfd, QNNetLocator** locs, QN_UINT32 count, QNNetLocator** active,
                      QN_UINT32* activeCount, const QNNetTimeVal* wait);

QNNetECode QNNetSetOption(QNNetLocator* loc, QNNetLocatorOpt option, const void* k, const void* v, QN_UINT32 flag);

/* Locator addresses: kinds UDPv4 and TCPv4 become IPv4 records (from
 * g_QNNetMemPool when netAddr is null), shared memory a type-64 record. */
QNNetSocksAddr* QNNetSocksAddrFromLocator(const Locator_t* locator, QNNetSocksAddr* netAddr, bool ignoreAddr);
bool QNNetSocksAddrsFromLocatorList(const LocatorList_t* locator, QNNetSocksAddr* netAddr, QN_UINT32* addrNum,
                                    bool ignoreAddr, bool includeConnectLoc);

QNDDS_END_C

inline bool QNNetLocatorIsDel(const QNNetLocator* loc)
{
    return __atomic_load_n(&loc->del, __ATOMIC_ACQUIRE);
}

inline void QNNetLocatorSetDel(QNNetLocator* loc, bool value)
{
    __atomic_store_n(&loc->del, value, __ATOMIC_RELEASE);
}

/* Sends framed messages on one TCP data locator from its own thread; one
 * request at a time, the caller waits on its finish semaphore between them. */
class QNNetTCPSendThread : public QNThread {
public:
    static const QN_UINT32 MAX_BUFFERS = 16;

    QNNetTCPSendThread(QNNetLocator* locator, QNSemaphore* finishSema);
    virtual ~QNNetTCPSendThread();
    virtual void run();

    /* Buffers must stay valid until the finish semaphore is signalled. More
     * than MAX_BUFFERS is refused: the result is QNNET_EBADPARAM and the
     * finish semaphore is signalled at once. */
    void sendBuffer(const QNNetBuf* buffers, QN_UINT32 bufferCount);
    QNNetECode getSendRst() const { return m_sendRst; }
    QNNetLocator* getSendLocator() const { return m_sendLocator; }
    QNNetECode connect(QNNetSocksAddr* addr, QN_UINT32 option);
    QNNetECode getAddr(QN_UINT32* port, char* addr);

    QNNetLocator* m_sendLocator;
    QNSemaphore m_sendSema;
    QNSemaphore* m_finishSema;
    QNNetBuf m_buffers[MAX_BUFFERS];
    QN_UINT32 m_bufferCount;
    std::atomic<bool> m_sendStop;
    QNNetECode m_sendRst;
};

#endif /* QNDDS_QNNETWORK_H */
