#pragma once
// Text and path helpers shared by the whole compiler.
#include <string>

std::string capitalize(const std::string& text);
std::string toUpper(const std::string& text);
bool startsWith(const std::string& text, const std::string& prefix);
void replaceAll(std::string& text, const std::string& pattern, const std::string& replacement);
// The generated files carry their Chinese texts in GB2312; false (and `out`
// untouched) when a character has no GB2312 form or the converter is missing.
bool gb2312FromUtf8(const std::string& utf8, std::string& out);

std::string directoryOf(const std::string& path);
std::string baseName(const std::string& path);
bool isDirectory(const std::string& path);
// True only when the directory exists afterwards.
bool makeDirectories(const std::string& path);
