// The three settings of the system configuration used below the QoS layer.
#include "QNDDSSystemConfigSeam.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include "Duration_t.h"
#include "QNLog.h"
#include "QNMemPoolImpl.h"

QNDDSSystemConfig g_qnddsSysConfig = {0,     1,      1,       10000, 0,  1000,    61440, 0,
                                       false, 1000,   1000000, 3,     65408, 2100000, 1048576,
                                       true,  67108864, 1000};

static bool parseInt(const char* text, long minValue, long maxValue, long& out)
{
    if (text == NULL || *text == '\0') {
        return false;
    }
    char* end = NULL;
    errno = 0;
    long v = strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < minValue || v > maxValue) {
        return false;
    }
    out = v;
    return true;
}

int QNDDSSystemConfigApply(QNDDSSystemConfig* config, const char* key, const char* value)
{
    if (config == NULL || key == NULL || value == NULL) {
        return -1;
    }
    if (strcmp(key, "sysctl.global.use_cpu_id") == 0) {
        if (strcmp(value, "true") == 0) {
            config->m_useCPUID = 1;
        } else if (strcmp(value, "false") == 0) {
            config->m_useCPUID = 0;
        } else {
            return -1;
        }
        return 0;
    }
    long v = 0;
    if (strcmp(key, "sysctl.global.mempool.mem_mode") == 0) {
        if (!parseInt(value, INT32_MIN, INT32_MAX, v)) {
            return -1;
        }
        config->m_mempool_memmode = (QN_INT32)v;
        QNGlobalMemPoolSetMemMode((int)v);
        return 0;
    }
    if (strcmp(key, "sysctl.global.time.clock_id") == 0) {
        if (!parseInt(value, 0, 7, v)) {
            return -1;
        }
        config->m_getTimeKind = (QN_INT32)v;
        g_clockId = (clockid_t)v;
        return 0;
    }
    return -1;
}

// Until the full system configuration lands: the global record applies the
// three settings above; the participant record knows its domain id.
void QNDDSSystemGlobalConfigInitialize(QNDDSSystemConfig*) {}

void QNDDSSystemConfigSetGlobalConfig(QNDDSSystemConfig* globalConfig, const DDS_PropertyQosPolicy& property)
{
    for (DDS_ULong i = 0; i < DDS_PropertySeq_get_length(&property.value); i++) {
        const DDS_Property_t* p = DDS_PropertySeq_get_reference(&property.value, i);
        QNDDSSystemConfigApply(globalConfig, p->name, p->value);
    }
}

void QNDDSSystemDomainParticipantConfigInitialize(QNDDSSystemDomainParticipantConfig* dpConfig)
{
    dpConfig->m_domain_id = -1;
    dpConfig->m_cleanPreMatchParticipantDuration.sec = 600;
    dpConfig->m_cleanPreMatchParticipantDuration.nanosec = 0;
    dpConfig->m_recvBufferCount = 0;
    dpConfig->m_useCallbackThread = false;
    dpConfig->m_callback_thread_affinity_mask = -1;
}

void QNDDSSystemConfigSetDomainParticipantConfig(QNDDSSystemDomainParticipantConfig* dpConfig,
                                                 const DDS_PropertyQosPolicy& property)
{
    for (DDS_ULong i = 0; i < DDS_PropertySeq_get_length(&property.value); i++) {
        const DDS_Property_t* p = DDS_PropertySeq_get_reference(&property.value, i);
        if (p->name == NULL || strcmp(p->name, "sysctl.dp.domain_id") != 0) {
            continue;
        }
        long v = 0;
        if (parseInt(p->value, 0, 232, v)) {
            dpConfig->m_domain_id = (QN_INT32)v;
        } else {
            QNDDS_LOG(QNLOG_WARNING, "set %s(%s) failed.", p->name, p->value == NULL ? "" : p->value);
        }
    }
}
