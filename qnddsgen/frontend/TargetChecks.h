#pragma once
// What the chosen target language cannot express of the whole set of
// definitions, checked once after the checking pass and the layout and
// before any file is written. Each refusal throws an `err::` object that
// names the definition's place.
#include <map>
#include <string>

class GenerationContext;
struct InfoRecord;

// Throws for the first definition, in file and declaration order, that
// `language` cannot carry: a C, XRCE-C or MEX struct without members, a
// global name or a file another definition's code defines too (files
// compared as a case-insensitive file system does), a name longer than
// discovery, the target's compiler, its files or MATLAB take (`outputDir`
// holds the files). The refusal names the places of both definitions.
void checkTargetLimits(const GenerationContext& ctx, const std::string& language, const std::string& outputDir);

// The stem of each C# type file of a run: a type's plain name unless a type
// of file scope, or one walked earlier, already took it (letter case aside,
// as on a case-insensitive file system); then the module path joined with
// "_" goes before it. Typedefs in modules always carry that prefix. Two
// types may still get one stem; the check above refuses that run.
std::map<const InfoRecord*, std::string> csharpFileStems(const GenerationContext& ctx);
