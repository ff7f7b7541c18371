#ifndef QNDDS_PROCESSUTILITY_P_H
#define QNDDS_PROCESSUTILITY_P_H
/* The checked copies both platforms' process facts end with, and the pin of
 * the module that holds the library. */

/* The text after the last `separator` of `path`: 0, or -1 (logged) when
 * `length` cannot hold it with its terminator. */
int QNProcessCopyName(const char* path, char separator, char* processName, unsigned length);
/* The `cnt` characters of `path`: 0, or -2 (logged) when `length` is too small. */
int QNProcessCopyPath(const char* path, unsigned cnt, char* processPath, unsigned length);

/* Keeps the module (program, shared library or plug-in such as a MEX file)
 * that holds this code loaded until the process ends: a host that unloads it
 * while the library's threads run would unmap the code under them. Called
 * before the library starts its first thread; later calls do nothing. */
void QNKeepModuleLoaded(void);

#endif /* QNDDS_PROCESSUTILITY_P_H */
