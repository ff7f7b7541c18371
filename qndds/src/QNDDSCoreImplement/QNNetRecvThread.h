#ifndef QNDDS_QNNETRECVTHREAD_H
#define QNDDS_QNNETRECVTHREAD_H
/* Class-wide settings of the transport's receive and listen threads, which the
 * system configuration assigns; the threads themselves extend these classes.
 * Other threads read them while a configuration is applied: load and store
 * them with __atomic_load_n / __atomic_store_n (relaxed), one word at a time. */
#include "Duration_t.h"
#include "QNDDSBasicTypes.h"

struct QNNetRecvThread {
    static QN_UINT16 s_intSockPortBase;     /* 7399: base port of the internal sockets */
    static DDS_Duration_t s_selectTimeOut;  /* {0, 10000000}: wait for input */
};

struct QNNetUDPRecvThread : QNNetRecvThread {
    static QN_UINT32 s_maxBatchNum; /* 1024 */
    static QN_UINT32 s_maxBatchLen; /* 33554432 */
};

struct QNNetTCPRecvThread : QNNetRecvThread {
    static QN_UINT32 s_maxBatchNum; /* 1024 */
    static QN_UINT32 s_maxBatchLen; /* 33554432 */
};

struct QNNetTCPListenThread {
    static QN_UINT32 S_TIMEOUT_SEC;        /* 2 */
    static QN_UINT32 S_TIMEOUT_NANOSEC;    /* 0 */
    static QN_UINT32 S_TCP_KEEPIDLE_TIME;  /* 5 */
    static QN_UINT32 S_TCP_KEEPINTVL_TIME; /* 1 */
    static QN_UINT32 S_TCP_KEEPCNT_COUNT;  /* 3 */
    static QN_UINT32 S_TCP_USER_TIMEOUT;   /* 1000 */
};

#endif /* QNDDS_QNNETRECVTHREAD_H */
