#pragma once
// UTF-8 checks shared by both builds.
#include <cstddef>
#include <string>

// Length of the valid UTF-8 sequence at p (`left` bytes there), or 0.
std::size_t utf8SequenceLength(const unsigned char* p, std::size_t left);

// Valid UTF-8 with every invalid sequence replaced by U+FFFD.
std::string sanitizeUtf8(const std::string& text);
