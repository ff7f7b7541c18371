#pragma once
// Write the remote-procedure-call files of one IDL file: the typed requester
// and replier ("<base>RPC.h/.cpp"), the client class ("<base>Client.h/.cpp")
// and the abstract service class ("<base>Service.h/.cpp"), and the client and
// service example programs of the main file.
#include <string>

#include "CodeGenerator.h"

class CppRPCGenerator : public CodeGenerator
{
public:
    explicit CppRPCGenerator(GenerationContext& context);
    ~CppRPCGenerator() override;

    bool generateScope(ModuleInfo* scope) override;
    bool generateInterface(InterfaceInfo* info) override;

    void writeClientMethod(const std::string& interfaceName, const OperationSignature& op);
    void writeServiceCase(const std::string& interfaceName, const OperationSignature& op);

private:
    std::string m_base;
    bool m_namespaces;
    CodeWriter m_rpcHeader, m_rpcSource, m_clientHeader, m_clientSource, m_serviceHeader, m_serviceSource;
};

class CppRPCClientMainGenerator : public CodeGenerator
{
public:
    explicit CppRPCClientMainGenerator(GenerationContext& context);
    ~CppRPCClientMainGenerator() override;

    bool generateScope(ModuleInfo* scope) override;
    bool generateInterface(InterfaceInfo* info) override;

private:
    std::string m_base;
};

class CppRPCServiceMainGenerator : public CodeGenerator
{
public:
    explicit CppRPCServiceMainGenerator(GenerationContext& context);
    ~CppRPCServiceMainGenerator() override;

    bool generateScope(ModuleInfo* scope) override;
    void writeServiceParams(const InterfaceInfo* info);
    void writeServiceClass(const InterfaceInfo* info);
    void writeServiceCleanup(const InterfaceInfo* info);

private:
    std::string m_base;
};

// The C++ spelling of an operation's result and of its parameter list.
std::string rpcResultType(const OperationSignature& op);
std::string rpcParameterList(const OperationSignature& op);
