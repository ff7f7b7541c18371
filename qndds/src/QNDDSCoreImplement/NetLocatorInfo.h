#ifndef QNDDS_NETLOCATORINFO_H
#define QNDDS_NETLOCATORINFO_H
/* The send operations of a participant's transport set that the receive
 * handlers use for a reader's feedback. */
#include "QNDDSBasicTypes.h"
#include "QNNetwork.h"

struct NetLocatorInfo;

QNDDS_BEGIN_C
/* To socket addresses over UDP unicast and multicast: 0, or a negative code. */
QN_INT32 NetLocatorSendMsg(struct NetLocatorInfo* self, QNNetSocksAddr* dstAddr, QN_UINT32 locatorNum,
                           QNNetBuf* tmpBuf, QN_UINT32 bufNum);
/* To TCP connection locators: 0, or a negative code. */
QN_INT32 NetLocatorSendMsgWNetLocators(struct NetLocatorInfo* self, QNNetLocator** dstAddr, QN_UINT32 locatorNum,
                                       QN_UINT32* connectedSuccIndexs, QNNetBuf* tmpBuf, QN_UINT32 bufNum);
QNDDS_END_C

#endif /* QNDDS_NETLOCATORINFO_H */
