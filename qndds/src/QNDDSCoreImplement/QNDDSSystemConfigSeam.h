#ifndef QNDDS_QNDDSSYSTEMCONFIGSEAM_H
#define QNDDS_QNDDSSYSTEMCONFIGSEAM_H
/* The system-configuration settings the portability layer, the pools and the
 * transport read, until the full configuration record exists. */
#include "QNDDSBasicTypes.h"

struct QNDDSSystemConfig {
    QN_UINT32 m_useCPUID;        /* "sysctl.global.use_cpu_id": affinity values are CPU numbers */
    QN_INT32 m_mempool_memmode;  /* "sysctl.global.mempool.mem_mode": 0 system allocation, else pooling */
    QN_INT32 m_getTimeKind;      /* "sysctl.global.time.clock_id": clock of QNGetNowTime */

    /* Transport settings ("sysctl.global.net.*"). */
    QN_UINT32 m_idleWaitTime;          /* idlewaittime */
    QN_UINT32 m_udpDelayCount;         /* delay_count: pacing of large datagrams, 0 off */
    QN_UINT32 m_udpDelayTime;          /* delay_time */
    QN_UINT32 m_udpDelaySize;          /* delay_size */
    QN_UINT32 m_udpDelayMode;          /* delay_mode: 0 sleep, 1 busy clock wait, else empty loop */
    bool m_udpAutoSwitchRecvMode;      /* auto_switch_recv_mode */
    QN_UINT32 m_udpRecvCountLimit;     /* recv_count_limit */
    QN_UINT32 m_udpLoopCountLimit;     /* loop_count_limit */
    QN_UINT32 m_udpSwitchScale;        /* switch_scale */
    QN_UINT32 m_udpMaxPacketLength;    /* qnnet_ipv4_udp_max_packet_length */
    QN_UINT32 m_tcpMaxPacketLength;    /* qnnet_ipv4_tcp_max_packet_length */
    QN_UINT32 m_shmemMaxPacketLength;  /* qnnet_shmem_max_packet_length */
    bool m_ignore_unknown_submessage;  /* "sysctl.global.ignore_unknown_submessage" */
    QN_UINT32 m_loptRecvBufSize;       /* recvbufsize: receive buffer of every receive socket */
    QN_UINT32 m_auto_sort_timeout;     /* auto_sort_timeout (ms) */
};

/* Process-wide settings with their defaults. */
extern QNDDSSystemConfig g_qnddsSysConfig;

/* Applies one property: 0 when the key is one of the three and the value is
 * well formed, -1 otherwise (nothing changes). The memory mode and the clock
 * also take effect at once. */
int QNDDSSystemConfigApply(QNDDSSystemConfig* config, const char* key, const char* value);

#endif /* QNDDS_QNDDSSYSTEMCONFIGSEAM_H */
