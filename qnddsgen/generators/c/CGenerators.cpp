#include "CGenerators.h"

#include "CHeaderGenerator.h"
#include "CSourceGenerator.h"
#include "LineUps.h"

void installCGenerators()
{
    installGenerator("CHeaderGenerator",
                     [](GenerationContext& c) { return std::make_unique<CHeaderGenerator>(c); });
    installGenerator("CSourceGenerator",
                     [](GenerationContext& c) { return std::make_unique<CSourceGenerator>(c); });
}
