#pragma once
// The Java remote-procedure-call classes of every interface marked @Service
// (client, service, typed requester and replier), and the client and service
// example programs of each.
#include <string>

#include "CodeGenerator.h"

class JavaRPCGenerator : public CodeGenerator
{
public:
    explicit JavaRPCGenerator(GenerationContext& context);
    ~JavaRPCGenerator() override;

    bool generateInterface(InterfaceInfo* info) override;

    void writeClientMethod(CodeWriter& client, const OperationSignature& op, const InterfaceInfo& info);
    void writeDispatchBranch(CodeWriter& service, const OperationSignature& op, const InterfaceInfo& info,
                             int index);

private:
    CodeWriter m_client, m_service, m_replier, m_requester;
};

class JavaRPCClientMainGenerator : public CodeGenerator
{
public:
    explicit JavaRPCClientMainGenerator(GenerationContext& context);
    ~JavaRPCClientMainGenerator() override;

    bool generateInterface(InterfaceInfo* info) override;
};

class JavaRPCServiceMainGenerator : public CodeGenerator
{
public:
    explicit JavaRPCServiceMainGenerator(GenerationContext& context);
    ~JavaRPCServiceMainGenerator() override;

    bool generateInterface(InterfaceInfo* info) override;
};
