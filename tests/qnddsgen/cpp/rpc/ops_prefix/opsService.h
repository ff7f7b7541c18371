/*
 * Base for an Ops service: a derived class implements the pure virtual operations, and the nested
 * listener picks one by the request's discriminator and replies through the replier. The listener
 * holds a plain pointer to the service, which must outlive it.
 */
#ifndef opsService_h__
#define opsService_h__
/*************************************************************/
/*           此文件由编译器生成，请勿随意修改                */
/*************************************************************/

#include "opsRPC.h"
#include <string>

class OpsService
{
public:
    OpsService(ServiceParams &serParams);
    OpsService(OpsService &other);
    OpsService &operator=(const OpsService &other);
    virtual ~OpsService();
    virtual void ping() = 0;
    virtual DDS_Long two(DDS_Long& x, DDS_Long& y) = 0;
    virtual std::string name(DDS_Long n) = 0;
    class  OpsServiceListener :public QNDDSRPCEntityListener
    {
    public:
        OpsServiceListener(OpsService *service);
        void on_request_received(QNDDSRPCEntity* replierEntity);
    protected:
        OpsService *m_service;
        M_Ops_ReplyReplier *m_replier;
    };
protected:
    M_Ops_ReplyReplier *m_replier;
};
#endif

