#pragma once
// Write "<base>_publication.cs" and "<base>_subscription.cs", the C#
// publisher and subscriber examples, from text inside the generator.
#include "CodeGenerator.h"

class CSharpPublicationMainGenerator : public CodeGenerator
{
public:
    explicit CSharpPublicationMainGenerator(GenerationContext& context) : CodeGenerator(context) {}

    bool generate() override;
};

class CSharpSubscriptionMainGenerator : public CodeGenerator
{
public:
    explicit CSharpSubscriptionMainGenerator(GenerationContext& context) : CodeGenerator(context) {}

    bool generate() override;
};
