#pragma once
// What the chosen target language cannot express of the whole set of
// definitions, checked once after the checking pass and the layout and
// before any file is written. Each refusal throws an `err::` object that
// names the definition's place.
#include <string>

class GenerationContext;

// Throws for the first definition, in file and declaration order, that
// `language` cannot carry: a C, XRCE-C or MEX struct without members, two
// MEX structs writing the same files, a name longer than discovery, the
// target's files or MATLAB take (`outputDir` holds the files).
void checkTargetLimits(const GenerationContext& ctx, const std::string& language, const std::string& outputDir);
