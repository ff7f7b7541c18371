#ifndef QNDDS_CPP_REQUESTHEADER_H
#define QNDDS_CPP_REQUESTHEADER_H
// The header of every request sample: the identity the requester gave it.
#include "QNDDSRPCCommon.h"

QNDDS_RPC_IDENTITY_TYPE(RequestHeader, requestId)

#endif  // QNDDS_CPP_REQUESTHEADER_H
