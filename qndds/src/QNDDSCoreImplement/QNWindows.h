#ifndef QNDDS_QNWINDOWS_H
#define QNDDS_QNWINDOWS_H
/* The Win32 declarations of the DDS core's Windows records, without the
 * macros that would clash with its own names. */
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <winsock2.h>
#include <windows.h>

#endif /* QNDDS_QNWINDOWS_H */
