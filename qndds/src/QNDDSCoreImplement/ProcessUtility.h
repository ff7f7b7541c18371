#ifndef QNDDS_PROCESSUTILITY_H
#define QNDDS_PROCESSUTILITY_H
/* Facts about the running process. */
#include "QNDDSBasicTypes.h"

QNDDS_BEGIN_C

/* 0 and the executable's file name; -1 when the buffer cannot hold the name
 * and its terminator; -2 when the executable path cannot be read. */
QNDDS_API int QNGetProcessName(char* processName, unsigned length);

/* The process id. */
QNDDS_API int QNGetProcessId(void);

/* 0 and the executable's full path; -1 when the path cannot be read; -2 when
 * the buffer cannot hold the path and its terminator. */
QNDDS_API int QNGetProcessPath(char* processPath, unsigned length);

/* 0 and the fixed text "LINUX USER"; callers pass at least 11 bytes. */
QNDDS_API int QNGetUserName(char* userName, unsigned length);

QNDDS_END_C

#endif /* QNDDS_PROCESSUTILITY_H */
