#ifndef QNDDS_QNTHREADMUTEX_P_H
#define QNDDS_QNTHREADMUTEX_P_H
/* The platform's lock under QNThreadMutex (QNThreadMutex_unix, _win); the
 * portable unit adds the lock-order checks around it. */
#include "QNThreadMutex.h"

/* 0, or the negative result of the failed step (logged). */
int QNThreadMutexNativeInit(QNThreadMutex* mutex);
void QNThreadMutexNativeDestroy(QNThreadMutex* mutex);
void QNThreadMutexNativeAcquire(QNThreadMutex* mutex);
/* False when `time` milliseconds ran out. */
bool QNThreadMutexNativeAcquireWTime(QNThreadMutex* mutex, unsigned time);
bool QNThreadMutexNativeTryAcquire(QNThreadMutex* mutex);
void QNThreadMutexNativeRelease(QNThreadMutex* mutex);

#endif /* QNDDS_QNTHREADMUTEX_P_H */
