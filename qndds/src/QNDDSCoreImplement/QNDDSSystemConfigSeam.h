#ifndef QNDDS_QNDDSSYSTEMCONFIGSEAM_H
#define QNDDS_QNDDSSYSTEMCONFIGSEAM_H
/* The three system-configuration settings the portability layer and the pools
 * read, until the full configuration record exists. */
#include "QNDDSBasicTypes.h"

struct QNDDSSystemConfig {
    QN_UINT32 m_useCPUID;        /* "sysctl.global.use_cpu_id": affinity values are CPU numbers */
    QN_INT32 m_mempool_memmode;  /* "sysctl.global.mempool.mem_mode": 0 system allocation, else pooling */
    QN_INT32 m_getTimeKind;      /* "sysctl.global.time.clock_id": clock of QNGetNowTime */
};

/* Process-wide settings, defaults {0, 1, 1}. */
extern QNDDSSystemConfig g_qnddsSysConfig;

/* Applies one property: 0 when the key is one of the three and the value is
 * well formed, -1 otherwise (nothing changes). The memory mode and the clock
 * also take effect at once. */
int QNDDSSystemConfigApply(QNDDSSystemConfig* config, const char* key, const char* value);

#endif /* QNDDS_QNDDSSYSTEMCONFIGSEAM_H */
