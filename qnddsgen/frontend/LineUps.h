#pragma once
// Which generators run for each target language, in construction order.
// A slot without a factory names a generator that is not built yet.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CodeGenerator.h"

struct GeneratorSlot
{
    std::string name;
    std::function<std::unique_ptr<CodeGenerator>(GenerationContext&)> make;
    // Example generators whose `generate` is called instead of being driven.
    bool generateOnly = false;
};

struct LanguageLineUp
{
    std::vector<GeneratorSlot> perFile;
    std::vector<GeneratorSlot> perFileWithInterfaces;  // appended when the IDL declares interfaces
    std::vector<GeneratorSlot> examples;
    std::vector<GeneratorSlot> examplesWithInterfaces;  // replace `examples` then
};

// The table, keyed by the upper-case language; created with every slot empty.
std::map<std::string, LanguageLineUp>& lineUps();
// Empties every slot again (tests).
void resetLineUps();
// Fills the slot of that name in every line-up that has it.
void installGenerator(const std::string& name,
                      const std::function<std::unique_ptr<CodeGenerator>(GenerationContext&)>& make);
// True when at least one per-file slot of the language is filled.
bool languageAvailable(const std::string& language);
// True when the language writes remote-procedure-call code (it has a per-file
// slot for interfaces). Only such a language has the request and reply
// headers; a language outside the table counts as one.
bool languageWritesRpc(const std::string& language);
