#pragma once
// Writes "<base>_subscription.c", the C subscriber example, from a template
// chosen by the example kind.
#include "CodeGenerator.h"

class CSubscriptionMainGenerator : public CodeGenerator
{
public:
    explicit CSubscriptionMainGenerator(GenerationContext& context) : CodeGenerator(context) {}

    bool generate() override;

    void writeStandardMain();
    void writeProfileMain();
    void writeSimpleMain();

private:
    void writePrologue();
};
