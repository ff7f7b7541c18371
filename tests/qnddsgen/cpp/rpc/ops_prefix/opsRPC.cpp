/*************************************************************/
/*           此文件由编译器生成，请勿随意修改                */
/*************************************************************/
#include "opsRPC.h"

// TReq and TRep give the two included sources their types, so they must be defined first.
#define TReq M_Ops_Request
#define TRep M_Ops_Reply
#include "QNDDSRPCRequester.cpp"
#include "QNDDSRPCReplier.cpp"
#undef TRep
#undef TReq
