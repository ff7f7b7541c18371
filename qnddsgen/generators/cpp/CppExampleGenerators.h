#pragma once
// Write "<base>_publication.cpp" and "<base>_subscription.cpp", the C++
// publisher and subscriber examples, from a template chosen by the example
// kind or from the built-in text of that kind.
#include <string>

#include "CodeGenerator.h"

class CppPublicationMainGenerator : public CodeGenerator
{
public:
    explicit CppPublicationMainGenerator(GenerationContext& context) : CodeGenerator(context) {}

    bool generate() override;
};

class CppSubscriptionMainGenerator : public CodeGenerator
{
public:
    explicit CppSubscriptionMainGenerator(GenerationContext& context) : CodeGenerator(context) {}

    bool generate() override;
};

// The example type as the C++ examples name it: without a leading "::",
// after "DDS::" in the qn_style names, flattened in prefix mode.
std::string cppExampleName(const std::string& name);
