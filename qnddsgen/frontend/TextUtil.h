#pragma once
// Text and path helpers shared by the whole compiler.
#include <cstdio>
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

// What openRegularFile found instead of a readable regular file.
enum class FileRefusal { None, CannotOpen, NotRegular, TooLarge };
// A regular file of at most maxBytes, open for reading in text mode; null
// otherwise. The open never waits (a pipe without a writer) and a device,
// pipe or folder is refused before a byte is read. On refusal *refusal says
// why, with the system error number (CannotOpen) or the size (TooLarge) in
// *detail.
std::FILE* openRegularFile(const std::string& path, long long maxBytes, FileRefusal* refusal, long long* detail);
// The whole of such a file; false, with the same refusal, otherwise.
bool readRegularFile(const std::string& path, long long maxBytes, std::string& out, FileRefusal* refusal = nullptr,
                     long long* detail = nullptr);
