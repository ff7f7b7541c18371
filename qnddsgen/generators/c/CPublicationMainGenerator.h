#pragma once
// Writes "<base>_publication.c", the C publisher example, from a template
// chosen by the example kind.
#include "CodeGenerator.h"

class CPublicationMainGenerator : public CodeGenerator
{
public:
    explicit CPublicationMainGenerator(GenerationContext& context) : CodeGenerator(context) {}

    bool generate() override;

    void writeStandardTemplate();
    void writeExtensionTemplate();
    void writeSimplifyTemplate();

private:
    void writePrologue();
};
