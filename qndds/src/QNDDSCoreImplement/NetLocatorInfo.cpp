// Until the transport set exists, nothing can be sent: every send fails.
// The bodies are weak so that a program may supply its own transport.
#include "NetLocatorInfo.h"

__attribute__((weak)) QN_INT32 NetLocatorSendMsg(NetLocatorInfo*, QNNetSocksAddr*, QN_UINT32, QNNetBuf*, QN_UINT32)
{
    return -1;
}

__attribute__((weak)) QN_INT32 NetLocatorSendMsgWNetLocators(NetLocatorInfo*, QNNetLocator**, QN_UINT32, QN_UINT32*,
                                                             QNNetBuf*, QN_UINT32)
{
    return -1;
}
