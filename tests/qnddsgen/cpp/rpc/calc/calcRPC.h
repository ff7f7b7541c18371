/*
 * Declares, through two macros, the requester and replier for the Calc_Request and Calc_Reply
 * pair, on which the Calc client and service are built.
 */
#ifndef calcRPC_h__
#define calcRPC_h__
/*************************************************************/
/*           此文件由编译器生成，请勿随意修改                */
/*************************************************************/

#include "calc.h"
#include "calcDataReader.h"
#include "calcDataWriter.h"
#include "calcTypeSupport.h"
#include "QNDDSRPCRequester.h"
#include "QNDDSRPCReplier.h"
#include "DomainParticipantFactory.h"

QNDDSRPCRequester(Calc_Request, Calc_Reply);
QNDDSRPCReplier(Calc_Request, Calc_Reply);
#endif

