#pragma once
// Files the service writes into a workspace, the sdk copy and the text
// conversion of request values. Writes below a folder never pass through a
// symbolic link: folders are opened one component at a time with
// O_NOFOLLOW (Windows: reparse points refused, each folder held open so it
// cannot be renamed), files are written under a fresh temporary name and
// renamed.
#include <filesystem>
#include <string>
#include <vector>

#include "Utf8Text.h"

#ifdef _WIN32
#include "WindowsFolder.h"
// An open folder, and how the functions below are handed one.
typedef WindowsFolder OpenFolder;
typedef const WindowsFolder& FolderRef;
#else
#include "UniqueFd.h"
typedef UniqueFd OpenFolder;
typedef int FolderRef;
#endif

// What a write below a folder ran into.
struct WriteProblem {
    enum Kind { None, SymbolicLink, Failed };
    Kind kind = None;
    std::string entry;  // relative to the folder the write started from
    int err = 0;        // errno of a failure (Windows: the system error code)
};

// The text of `WriteProblem::err`.
std::string systemErrorText(int err);

// Opens an existing folder (the workspace root) that the writes start from.
bool openFolder(const std::string& path, OpenFolder& folder, WriteProblem& problem);

// A path from service text (the locale's character set; Windows: the ANSI
// code page) and back.
std::filesystem::path nativePath(const std::string& text);
std::string pathText(const std::filesystem::path& path);

// Opens the folder `components` below the open folder `base`, making what is
// missing (`created` tells whether anything was made; `made`, when given,
// receives the indices of the components made, also when a later one
// fails). A component that is a symbolic link is refused, so the folder
// opened really lies below `base`.
bool openFolderBelow(FolderRef base, const std::vector<std::string>& components, OpenFolder& folder, bool& created,
                     WriteProblem& problem, std::vector<std::size_t>* made = nullptr);

// Takes away what openFolderBelow made for a request that then failed: the
// deepest folder made, with all it holds when it is the last component (the
// request's own folder), then each made folder above it while it is empty
// and made. Nothing is followed through a link, and a folder moved meanwhile
// is left alone.
void removeMadeFolders(FolderRef base, const std::vector<std::string>& components,
                       const std::vector<std::size_t>& made);

// Stores the bytes unchanged as `name` in the open folder. A name that is a
// symbolic link is refused; one swapped in after the check is replaced by the
// rename, never written through.
bool writeFileAt(FolderRef folder, const std::string& name, const std::string& content, WriteProblem& problem);

// Copies the tree under `source` (links in it followed: it is the
// installation's) into the open folder, merging and overwriting files of the
// same name, with the same care as writeFileAt. A partial copy stays.
bool copyDirectoryAt(const std::string& source, FolderRef folder, WriteProblem& problem);

// writeFileAt on a path: 0 on success, -1 otherwise.
int writeFile(const std::string& path, const std::string& content);

// copyDirectoryAt into `destination` (created with its parents when missing):
// 0 when every entry was copied, -1 otherwise.
int copyDirectory(const std::string& source, const std::string& destination);

// The text in the character set of the locale. UTF-8 and the C/POSIX locale
// keep the text, with invalid sequences replaced by U+FFFD; any other set
// goes through iconv, with "?" for characters it lacks. Windows: the ANSI
// code page, invalid sequences as U+FFFD, characters it lacks as its
// default character.
std::string utf8ToAnsi(const std::string& text);

#ifdef _WIN32
// Text in the ANSI code page as UTF-8.
std::string ansiToUtf8(const std::string& text);
// Text in a code page as UTF-16 and back.
std::wstring widen(const std::string& text, unsigned codePage);
std::string narrow(const std::wstring& text, unsigned codePage);
#else
// The same conversion into a named character set.
std::string utf8ToCharset(const std::string& text, const std::string& charset);
#endif
