#pragma once
// Text and path helpers shared by the whole compiler.
#include <string>

std::string capitalize(const std::string& text);
std::string toUpper(const std::string& text);
bool startsWith(const std::string& text, const std::string& prefix);
void replaceAll(std::string& text, const std::string& pattern, const std::string& replacement);

std::string directoryOf(const std::string& path);
std::string baseName(const std::string& path);
bool isDirectory(const std::string& path);
// True only when the directory exists afterwards.
bool makeDirectories(const std::string& path);
