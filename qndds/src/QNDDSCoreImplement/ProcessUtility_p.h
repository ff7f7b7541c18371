#ifndef QNDDS_PROCESSUTILITY_P_H
#define QNDDS_PROCESSUTILITY_P_H
/* The checked copies both platforms' process facts end with. */

/* The text after the last `separator` of `path`: 0, or -1 (logged) when
 * `length` cannot hold it with its terminator. */
int QNProcessCopyName(const char* path, char separator, char* processName, unsigned length);
/* The `cnt` characters of `path`: 0, or -2 (logged) when `length` is too small. */
int QNProcessCopyPath(const char* path, unsigned cnt, char* processPath, unsigned length);

#endif /* QNDDS_PROCESSUTILITY_P_H */
