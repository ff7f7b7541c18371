#ifndef QNDDS_DDSMSGSTATISTICSINFO_H
#define QNDDS_DDSMSGSTATISTICSINFO_H
/* Message counters of an entity or participant: what the receive dispatch
 * raises. The monitoring topic's own unit completes this record. */
#include "Guid_t.h"
#include "QNDDSBasicTypes.h"

typedef enum DDS_RTPS_MESSAGE_KIND {
    RTPS_MSG_ACKNACK = 0,
    RTPS_MSG_GAP = 2,
    RTPS_MSG_INFO_TS = 3,
    RTPS_MSG_HEARTBEAT = 4,
    RTPS_MSG_INFO_SRC = 5,
    RTPS_MSG_INFO_REPLY_IP4 = 6,
    RTPS_MSG_INFO_DST = 7,
    RTPS_MSG_INFO_REPLY = 8,
    RTPS_MSG_NACK_FRAG = 9,
    RTPS_MSG_HEARTBEAT_FRAG = 10,
    RTPS_MSG_DATA = 11,
    RTPS_MSG_DATA_FRAG = 13,
    RTPS_MSG_DATA_BATCH = 16,
    RTPS_MSG_HEARTBEAT_BATCH = 18,
    RTPS_MSG_UNKNOWN_SUBMSGKIND = 19,
    RTPS_MSG_UNKNOWN_WRITER_DATA = 20,
    RTPS_MSG_DUPLICATE_DATA = 21,
    RTPS_MSG_MAX_SAMPLES_LIMITS_DATA = 22,
    RTPS_MSG_INVALID = 29
} DDS_RTPS_MESSAGE_KIND;

#define QN_MSG_STATISTICS_KINDS 30

typedef struct QNMsgStatisticsInfo {
    GUID_t guid; /* the owner's GUID */
    QN_UINT64 sendCount[QN_MSG_STATISTICS_KINDS];
    QN_UINT64 recvCount[QN_MSG_STATISTICS_KINDS];
    QN_UINT64 sampleCount;
    QN_UINT64 sampleSize;
} QNMsgStatisticsInfo;

#endif /* QNDDS_DDSMSGSTATISTICSINFO_H */
