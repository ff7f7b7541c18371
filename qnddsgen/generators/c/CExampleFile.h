#pragma once
// The frame the C and C++ example generators share: template or built-in text, the
// two markers, the output file.
#include <functional>
#include <initializer_list>
#include <string>

#include "CodeGenerator.h"

// Loads the template at `templatePath` into `w` (with a warning, since its text
// enters generated code); when it is missing, `buildBuiltIn` fills `w` and the
// text is stored as the template if its folder exists. Then "$exampleName$"
// and "$fileName$" are replaced and the text is written to
// «out»/«base»«suffix» under `role`. Throws when there is no example type.
void writeCExample(CodeWriter& w, GenerationContext& context, const std::string& templatePath,
                   const std::function<bool()>& buildBuiltIn, const std::string& suffix, int role);

// The same frame with the example type name prepared by `prepareName`.
void writeExampleFile(CodeWriter& w, GenerationContext& context, const std::string& templatePath,
                      const std::function<bool()>& buildBuiltIn, const std::string& suffix, int role,
                      const std::function<std::string(const std::string&)>& prepareName);

// Appends one line per entry, each with its indentation written out (four
// blanks a level).
void exampleLines(CodeWriter& w, std::initializer_list<const char*> text);
