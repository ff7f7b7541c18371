#ifndef QNDDS_INFOTIMESTAMP_H
#define QNDDS_INFOTIMESTAMP_H
/* INFO_TS (source time of the following submessages) and this system's
 * INFO_NTP (the three time stamps of one clock-offset measurement). */
#include "Duration_t.h"
#include "MessageBlock.h"
#include "SubmessageHeader.h"

#define INFONTP_MSG_SIZE 28

/* I: the time stamp of an INFO_TS is invalid. */
#define INFOTS_INVALID_FLAG 0x02

typedef struct InfoTimeStamp {
    SubmessageHeader m_header;
    DDS_Time_t m_value;
} InfoTimeStamp;

/* m_value[0] when the peer sent, [1] when it was received here, [2] when this is sent. */
typedef struct InfoNTP {
    SubmessageHeader m_header;
    DDS_Time_t m_value[3];
} InfoNTP;

QNDDS_BEGIN_C
/* Kind 9, length 8, E from the endian flag. */
QNDDS_API void InfoTimeStampInitial(InfoTimeStamp* self, QN_INT32 endian);
/* 1 on success, 0 on failure. */
QNDDS_API QN_INT32 InfoTsSerialize(const InfoTimeStamp* self, MessageBlock* dst);
/* 0, or -1; the 8 time-stamp bytes are read also with I set. */
QNDDS_API QN_INT32 InfoTsDeserialize(InfoTimeStamp* self, MessageBlock* src);
QNDDS_API void InfoTimeStampPrintData(const InfoTimeStamp* self);

/* Kind 72, length 24, E from the endian flag. */
QNDDS_API void InfoNTPInitial(InfoNTP* self, QN_INT32 endian);
/* 1 on success, 0 on failure. */
QNDDS_API QN_INT32 InfoNTPSerialize(const InfoNTP* self, MessageBlock* dst);
/* 0, or -1. */
QNDDS_API QN_INT32 InfoNTPDeserialize(InfoNTP* self, MessageBlock* src);
QNDDS_END_C

#endif /* QNDDS_INFOTIMESTAMP_H */
