/*
 * Registers a factory for each C++ generator under the name of its class, by passing the pair to
 * installGenerator. No generator exists after this step: a factory builds one when it is called,
 * on the GenerationContext it is given.
 */
#include "CppGenerators.h"

#include "CppExampleGenerators.h"
#include "CppHeaderGenerator.h"
#include "CppRPCGenerator.h"
#include "CppSourceGenerator.h"
#include "CppTypeSupportGenerator.h"
#include "LineUps.h"

// The header and RPC generators write their files in their destructors, so the unique_ptr a
// factory returns has to be released before that output exists.
void installCppGenerators()
{
    installGenerator("CppHeaderGenerator",
                     [](GenerationContext& c) { return std::make_unique<CppHeaderGenerator>(c); });
    installGenerator("CppSourceGenerator",
                     [](GenerationContext& c) { return std::make_unique<CppSourceGenerator>(c); });
    installGenerator("CppTypeSupportGenerator",
                     [](GenerationContext& c) { return std::make_unique<CppTypeSupportGenerator>(c); });
    installGenerator("CppPublicationMainGenerator",
                     [](GenerationContext& c) { return std::make_unique<CppPublicationMainGenerator>(c); });
    installGenerator("CppSubscriptionMainGenerator",
                     [](GenerationContext& c) { return std::make_unique<CppSubscriptionMainGenerator>(c); });
    installGenerator("CppRPCGenerator", [](GenerationContext& c) { return std::make_unique<CppRPCGenerator>(c); });
    installGenerator("CppRPCClientMainGenerator",
                     [](GenerationContext& c) { return std::make_unique<CppRPCClientMainGenerator>(c); });
    installGenerator("CppRPCServiceMainGenerator",
                     [](GenerationContext& c) { return std::make_unique<CppRPCServiceMainGenerator>(c); });
}
