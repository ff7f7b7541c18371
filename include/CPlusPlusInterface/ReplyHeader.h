#ifndef QNDDS_CPP_REPLYHEADER_H
#define QNDDS_CPP_REPLYHEADER_H
// The header of every reply sample: the identity of the request it answers.
#include "QNDDSRPCCommon.h"

QNDDS_RPC_IDENTITY_TYPE(ReplyHeader, relatedRequestId)

#endif  // QNDDS_CPP_REPLYHEADER_H
