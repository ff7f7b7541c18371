#pragma once
// Files the service writes into a workspace, the sdk copy and the text
// conversion of request values. Writes below a folder never pass through a
// symbolic link: folders are opened one component at a time with
// O_NOFOLLOW, files are written under a fresh temporary name and renamed.
#include <string>
#include <vector>

#include "UniqueFd.h"

// What a write below a folder ran into.
struct WriteProblem {
    enum Kind { None, SymbolicLink, Failed };
    Kind kind = None;
    std::string entry;  // relative to the folder the write started from
    int err = 0;        // errno of a failure
};

// Opens the folder `components` below the open folder `base`, making what is
// missing (`created` tells whether anything was made). A component that is a
// symbolic link is refused, so the folder opened really lies below `base`.
bool openFolderBelow(int base, const std::vector<std::string>& components, UniqueFd& folder, bool& created,
                     WriteProblem& problem);

// Stores the bytes unchanged as `name` in the open folder. A name that is a
// symbolic link is refused; one swapped in after the check is replaced by the
// rename, never written through.
bool writeFileAt(int folder, const std::string& name, const std::string& content, WriteProblem& problem);

// Copies the tree under `source` (links in it followed: it is the
// installation's) into the open folder, merging and overwriting files of the
// same name, with the same care as writeFileAt. A partial copy stays.
bool copyDirectoryAt(const std::string& source, int folder, WriteProblem& problem);

// writeFileAt on a path: 0 on success, -1 otherwise.
int writeFile(const std::string& path, const std::string& content);

// copyDirectoryAt into `destination` (created with its parents when missing):
// 0 when every entry was copied, -1 otherwise.
int copyDirectory(const std::string& source, const std::string& destination);

// The text in the character set of the locale. UTF-8 and the C/POSIX locale
// keep the text, with invalid sequences replaced by U+FFFD; any other set
// goes through iconv, with "?" for characters it lacks.
std::string utf8ToAnsi(const std::string& text);

// The same conversion into a named character set.
std::string utf8ToCharset(const std::string& text, const std::string& charset);

// Valid UTF-8 with every invalid sequence replaced by U+FFFD.
std::string sanitizeUtf8(const std::string& text);
