#pragma once
// Files the service writes into a workspace, the sdk copy and the text
// conversion of request values.
#include <string>

// Stores the bytes unchanged (no line-feed translation). 0 on success, -1
// when the open, the write or the close fails.
int writeFile(const std::string& path, const std::string& content);

// Copies the tree under `source` into `destination` (created with its parents
// when missing), merging into an existing folder and overwriting files of the
// same name. 0 when every entry was copied, -1 otherwise; a partial copy stays.
int copyDirectory(const std::string& source, const std::string& destination);

// The text in the character set of the locale. UTF-8 and the C/POSIX locale
// keep the text, with invalid sequences replaced by U+FFFD; any other set
// goes through iconv, with "?" for characters it lacks.
std::string utf8ToAnsi(const std::string& text);

// The same conversion into a named character set.
std::string utf8ToCharset(const std::string& text, const std::string& charset);

// Valid UTF-8 with every invalid sequence replaced by U+FFFD.
std::string sanitizeUtf8(const std::string& text);
