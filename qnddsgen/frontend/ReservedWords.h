#pragma once
// Words the generated code of a target language cannot use as a name.
#include <string>

// True when `name` is a reserved word of the target `language` (as stored:
// "C", "C++", "JAVA", "C#", "XRCE-C", "MEX").
bool isReservedWord(const std::string& language, const std::string& name);
