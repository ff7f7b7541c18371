/*
 * Declares the requester and replier for Ops_Request and Ops_Reply inside namespace M, the same
 * namespace in which the matching source file includes their code.
 */
#ifndef opsRPC_h__
#define opsRPC_h__
/*************************************************************/
/*           此文件由编译器生成，请勿随意修改                */
/*************************************************************/

#include "ops.h"
#include "opsDataReader.h"
#include "opsDataWriter.h"
#include "opsTypeSupport.h"
#include "QNDDSRPCRequester.h"
#include "QNDDSRPCReplier.h"
#include "DomainParticipantFactory.h"

namespace M
{
QNDDSRPCRequester(Ops_Request, Ops_Reply);
QNDDSRPCReplier(Ops_Request, Ops_Reply);
}
#endif

