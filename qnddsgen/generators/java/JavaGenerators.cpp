#include "JavaGenerators.h"

#include "JavaExampleGenerators.h"
#include "JavaGenerator.h"
#include "JavaRPCGenerator.h"
#include "JavaReaderAndWriterGenerator.h"
#include "JavaSeqGenerator.h"
#include "JavaTypeSupportGenerator.h"
#include "LineUps.h"

void installJavaGenerators()
{
    installGenerator("JavaGenerator", [](GenerationContext& c) { return std::make_unique<JavaGenerator>(c); });
    installGenerator("JavaSeqGenerator", [](GenerationContext& c) { return std::make_unique<JavaSeqGenerator>(c); });
    installGenerator("JavaTypeSupportGenerator",
                     [](GenerationContext& c) { return std::make_unique<JavaTypeSupportGenerator>(c); });
    installGenerator("JavaReaderAndWriterGenerator",
                     [](GenerationContext& c) { return std::make_unique<JavaReaderAndWriterGenerator>(c); });
    installGenerator("JavaPublicationMainGenerator",
                     [](GenerationContext& c) { return std::make_unique<JavaPublicationMainGenerator>(c); });
    installGenerator("JavaSubscriptionMainGenerator",
                     [](GenerationContext& c) { return std::make_unique<JavaSubscriptionMainGenerator>(c); });
    installGenerator("JavaRPCGenerator", [](GenerationContext& c) { return std::make_unique<JavaRPCGenerator>(c); });
    installGenerator("JavaRPCClientMainGenerator",
                     [](GenerationContext& c) { return std::make_unique<JavaRPCClientMainGenerator>(c); });
    installGenerator("JavaRPCServiceMainGenerator",
                     [](GenerationContext& c) { return std::make_unique<JavaRPCServiceMainGenerator>(c); });
}
