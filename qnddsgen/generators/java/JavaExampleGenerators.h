#pragma once
// Write "<type>_publication.java" and "<type>_subscription.java", the Java
// publisher and subscriber examples, from a template chosen by the example
// kind or from the built-in text of that kind.
#include "CodeGenerator.h"

class JavaPublicationMainGenerator : public CodeGenerator
{
public:
    explicit JavaPublicationMainGenerator(GenerationContext& context) : CodeGenerator(context) {}

    bool generate() override;
    void writeStandardBody();
    void writeExtensionBody();
    void writeSimplifyBody();
};

class JavaSubscriptionMainGenerator : public CodeGenerator
{
public:
    explicit JavaSubscriptionMainGenerator(GenerationContext& context) : CodeGenerator(context) {}

    bool generate() override;
    void writeStandardBody();
    void writeExtensionBody();
    void writeSimplifyBody();
};
