#ifndef QNDDS_QNLOG_P_H
#define QNDDS_QNLOG_P_H
/* The DDS logger's platform half (QNLog_unix, QNLog_win). */
#include "QNLog.h"

/* The system id of the calling thread. */
QN_UINT64 QNLogThreadId();
/* One record on standard output in the colour of its level. */
void QNLogWriteConsole(DDS_LogType type, const char* buffer);

#endif /* QNDDS_QNLOG_P_H */
