/*************************************************************/
/*           此文件由编译器生成，请勿随意修改                */
/*************************************************************/
#include "opsRPC.h"

namespace M
{
// The sources are included inside namespace M, so the code built from these two types lands there.
#define TReq Ops_Request
#define TRep Ops_Reply
#include "QNDDSRPCRequester.cpp"
#include "QNDDSRPCReplier.cpp"
#undef TRep
#undef TReq
}
