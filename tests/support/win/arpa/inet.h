#pragma once
// Byte-order helpers of the tests (htonl, inet_pton) on Windows.
#include <winsock2.h>
#include <ws2tcpip.h>
