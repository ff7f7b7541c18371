// The three settings of the system configuration used below the QoS layer.
#include "QNDDSSystemConfigSeam.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include "Duration_t.h"
#include "QNMemPoolImpl.h"

// Keeps the process-wide configuration record with its starting values and applies settings given
// as key and value text. An applied setting goes into the record passed in; the memory mode and
// clock settings also change process-wide state at once.
QNDDSSystemConfig g_qnddsSysConfig = {0,     1,      1,       10000, 0,  1000,    61440, 0,
                                       false, 1000,   1000000, 3,     65408, 2100000, 1048576,
                                       true,  67108864, 1000};

// The whole text must be a decimal number in range: "12x" stops at the x and is refused. errno is
// cleared first because strtol sets it only on failure, so an old ERANGE would reject a good
// value. On failure out keeps its value.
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
