#ifndef QNDDS_SYSTEMCONFIGURATION_H
#define QNDDS_SYSTEMCONFIGURATION_H
/* The system-tuning properties "sysctl.*": the process-wide record and the
 * per participant, writer and reader records, their defaults, the setters that
 * read the properties of a QoS, the two match checks, and the evaluator of the
 * value texts (integer expressions, durations, clock settings). */
#include <stdlib.h>
#include <time.h>

#include "Duration_t.h"
#include "PropertyList.h"
#include "QNBuiltinTypes.h"
#include "QNDDSBasicTypes.h"
#include "QNPrimitiveSeq.h"
#include "QosPolicy.h"

struct QNDDSSystemConfig {
    QN_UINT16 m_intSockPortBase;
    QN_UINT32 m_udpMaxPacketLength;
    QN_UINT32 m_tcpMaxPacketLength;
    QN_UINT32 m_shmemMaxPacketLength;
    QN_UINT32 m_rapidioMaxPacketLength;
    QN_UINT32 m_portDelayEmptyWaiting;
    QN_UINT32 m_rioPeerWaitingDbAckCount;
    QN_UINT32 m_rioPeerWaitingDbAckTime;
    QN_UINT32 m_rioPeerSendSleepTime;
    QN_UINT32 m_idleWaitTime;
    QN_UINT32 m_loptRecvBufSize;
    QN_UINT32 m_udpDelayCount;
    QN_UINT32 m_udpDelayTime;
    QN_UINT32 m_udpDelaySize;
    QN_UINT32 m_udpDelayMode;
    bool m_udpAutoSwitchRecvMode;
    QN_UINT32 m_udpRecvCountLimit;
    QN_UINT32 m_udpLoopCountLimit;
    QN_UINT32 m_udpSwitchScale;
    QN_UINT32 m_loptSendBufSize;
    QN_UINT32 m_sendBufferSize;
    QN_UINT32 m_maxPortMsgSize;
    DDS_Duration_t m_defalutMaxBlockingTime;
    DDS_Duration_t m_defaultDatapSuppression;
    QN_UINT32 m_udpMaxBatchNum;
    QN_UINT32 m_udpMaxBatchLen;
    QN_UINT32 m_tcpMaxBatchNum;
    QN_UINT32 m_tcpMaxBatchLen;
    DDS_Duration_t m_tcpListenThreadTimeOut;
    QN_UINT32 m_tcpKeepidleTime;
    QN_UINT32 m_tcpKeepintvlTime;
    QN_UINT32 m_tcpKeepcntCount;
    QN_UINT32 m_tcpUserTimeout;
    DDS_StringSeq m_disabledInterfaces;
    DDS_Duration_t m_selectTimeOut;
    bool m_check_if_up;
    bool m_check_if_running;
    bool m_enable_lo;
    bool m_enable_autosort;
    QN_UINT32 m_auto_sort_timeout;
    bool m_reconnect_anyway;
    bool m_enable_signal;
    bool m_enable_xml_cfg;
    QN_UINT32 m_fpgaBoxId;
    QN_UINT32 m_fpgaRetryCount;
    QN_UINT32 m_fpgaWaitingTime;
    bool m_enable_db_pp;
    QN_UINT32 m_fpga_affinity_mask;
    QN_UINT32 m_srio_affinity_mask;
    bool m_fpga_enable_cp;
    bool m_fpga_enable_cmp;
    QN_INT32 m_mempool_memmode;
    bool m_ignore_unknown_submessage;
    QN_UINT32 m_identification;
    QN_UINT32 m_useCPUID; /* 0 or 1 */
    QN_UINT32 m_tcpBatchSendSize;
    QN_UINT32 m_tcpMinSubcontractSize;
    clockid_t m_getTimeKind;
};

struct QNDDSSystemDomainParticipantConfig {
    QN_INT32 m_domain_id; /* -1: no override */
    DDS_Duration_t m_cleanPreMatchParticipantDuration;
    QN_INT32 m_recvBufferCount;
    bool m_useCallbackThread;
    DDS_Long m_callback_thread_affinity_mask;
};

struct QNDDSSystemDataWriterConfig {
    QN_UINT32 m_noSerializingLengthLimit;
    QN_UINT32 m_sampleSpaceWaitingLimit;
    QN_UINT32 m_sampleSpaceBlockingLimit;
    QN_UINT32 m_loanSampleSpaceWaitingLimit;
    QN_UINT32 m_loanSampleSpaceBlockingLimit;
    QN_UINT32 m_maxSpareSamples;
    QN_UINT32 m_fragmentLength;
    bool m_mergeZeroCopy;
    QN_UINT32 m_alignPayloadSize;
    DDS_ULongSeq m_asynchronous_send_thread_affinity_masks;
    DDS_Duration_t m_asynchronous_send_thread_max_flush_delay;
};

struct QNDDSSystemDataReaderConfig {
    DDS_Duration_t m_defalutHbSuppression;
    QN_UINT32 m_maxNackNum;
    QN_UINT32 m_maxNackFragNum;
    QN_UINT32 m_maxSampleSize;
    QN_UINT32 m_recvBufferCount;
    QN_UINT32 m_alignPayloadSize;
    bool m_useDataArrived;
    /* Body bytes all of a reader's samples under reassembly may hold. */
    QN_UINT32 m_maxReassemblyBytes;
};

/* The process-wide record; it stands in for the participant factory's own
 * until the factory exists. Starts with the defaults; never destroyed. */
extern QNDDSSystemConfig& g_qnddsSysConfig;

/* A growable stack of the evaluator, on the C heap. */
template <class T>
struct QNDDSSystemConfigStack {
    QN_UINT32 m_top;
    T* m_base;
    QN_INT32 m_stackSize;

    int init();
    int push(T x);
    T top() const;
    int pop();
    void destroy();
};

void QNDDSSystemGlobalConfigInitialize(QNDDSSystemConfig* globalConfig);
void QNDDSSystemDomainParticipantConfigInitialize(QNDDSSystemDomainParticipantConfig* dpConfig);
void QNDDSSystemDataWriterConfigInitialize(QNDDSSystemDataWriterConfig* dwConfig, bool isBuiltin);
void QNDDSSystemDataReaderConfigInitialize(QNDDSSystemDataReaderConfig* drConfig);

void QNDDSSystemConfigSetGlobalConfig(QNDDSSystemConfig* globalConfig, const DDS_PropertyQosPolicy& property);
void QNDDSSystemConfigSetDomainParticipantConfig(QNDDSSystemDomainParticipantConfig* dpConfig,
                                                 const DDS_PropertyQosPolicy& property);
void QNDDSSystemConfigSetDataWriterConfig(QNDDSSystemDataWriterConfig* dwConfig, const DDS_PropertyQosPolicy& property);
void QNDDSSystemConfigSetDataReaderConfig(QNDDSSystemDataReaderConfig* drConfig, const DDS_PropertyQosPolicy& property);

bool QNDDSSystemDataReaderConfigRxO(QNDDSSystemDataReaderConfig* drConfig, const DDS_PropertyList* dwPropertyList);
bool QNDDSSystemDataWriterConfigRxO(QNDDSSystemDataWriterConfig* dwConfig, const DDS_PropertyList* drPropertyList);

/* Evaluator. */
int CompareNumber(char x);
int QNInfixToSuffix(const char* mid, char* suffix);
int CountSuffix(const char* suffix);
int QNDDSSystemConfigCharToInt(const char* value);
DDS_ReturnCode_t QNDDSSystemConfigCharToDuration(const char* value, DDS_Duration_t* duration);
clockid_t QNDDSSystemConfigCharToClockid(const char* value, QNDDSSystemConfig* globalConfig);

/* Size of the postfix buffer: at most this many characters and the NUL. */
#define QNDDS_SYSCONFIG_SUFFIX_SIZE 100

#endif /* QNDDS_SYSTEMCONFIGURATION_H */
