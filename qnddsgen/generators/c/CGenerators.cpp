#include "CGenerators.h"

#include "CHeaderGenerator.h"
#include "CPublicationMainGenerator.h"
#include "CSourceGenerator.h"
#include "CSubscriptionMainGenerator.h"
#include "CTypeSupportGenerator.h"
#include "LineUps.h"

void installCGenerators()
{
    installGenerator("CHeaderGenerator",
                     [](GenerationContext& c) { return std::make_unique<CHeaderGenerator>(c); });
    installGenerator("CSourceGenerator",
                     [](GenerationContext& c) { return std::make_unique<CSourceGenerator>(c); });
    installGenerator("CPublicationMainGenerator",
                     [](GenerationContext& c) { return std::make_unique<CPublicationMainGenerator>(c); });
    installGenerator("CTypeSupportGenerator",
                     [](GenerationContext& c) { return std::make_unique<CTypeSupportGenerator>(c); });
    installGenerator("CSubscriptionMainGenerator",
                     [](GenerationContext& c) { return std::make_unique<CSubscriptionMainGenerator>(c); });
}
