#ifndef QNDDS_QNNETSYS_H
#define QNDDS_QNNETSYS_H
/* The system's IPv4 socket declarations: BSD sockets on Linux, Winsock 2 on
 * Windows (socket handles fit the 32-bit socket field of a locator). */
#ifdef _WIN32
#include "QNWindows.h"
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/uio.h>
#endif

#endif /* QNDDS_QNNETSYS_H */
