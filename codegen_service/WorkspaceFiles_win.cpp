/*
 * Writes files and folder trees below a held folder with Win32 calls, and converts text between
 * code pages and UTF-16. openFolder and openFolderBelow produce a WindowsFolder; writeFileAt and
 * copyDirectoryAt append names to its final path and store files through replaceFile, which makes
 * a temporary file and moves it over the target. A folder must stay open while its path is in use,
 * since the handle is what keeps the path in place. Failures come back as false with the Win32
 * error code in a WriteProblem.
 */
#include "WorkspaceFiles.h"

#include <atomic>
#include <functional>

namespace fs = std::filesystem;

namespace {

bool fail(WriteProblem& problem, WriteProblem::Kind kind, const std::string& entry, DWORD err = 0)
{
    problem.kind = kind;
    problem.entry = entry;
    problem.err = int(err);
    return false;
}

std::string joined(const std::string& prefix, const std::string& name)
{
    return prefix.empty() ? name : prefix + "/" + name;
}

// Ordinal comparison that ignores case (the TRUE), because a name may be asked for in other letter
// case than the folder has on disk.
bool sameText(const std::wstring& a, const std::wstring& b)
{
    return CompareStringOrdinal(a.data(), int(a.size()), b.data(), int(b.size()), TRUE) == CSTR_EQUAL;
}

// The final path of an open handle, without a trailing separator.
bool finalPath(HANDLE h, std::wstring& out)
{
    // On success the call returns the length without the terminator, on a short buffer the size it
    // needs with it. A path of 300 characters first returns 301, the buffer grows to 302, and the
    // second call returns 300, which fits.
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetFinalPathNameByHandleW(h, &buffer[0], DWORD(buffer.size()), FILE_NAME_NORMALIZED);
        if (n == 0) return false;
        if (n < buffer.size()) {
            buffer.resize(n);
            break;
        }
        buffer.resize(n + 1);
    }
    while (buffer.size() > 1 && buffer.back() == L'\\') buffer.pop_back();
    // With the separator gone, callers can append one and a name even to a drive root: "\\?\C:"
    // and "gen" join as "\\?\C:\gen".
    out = std::move(buffer);
    return true;
}

// Opens a folder without following a reparse point at its last component;
// no FILE_SHARE_DELETE, so nobody renames it while it is held.
HANDLE openFolderHandle(const std::wstring& path, bool followLast)
{
    // CreateFileW opens folders only with FILE_FLAG_BACKUP_SEMANTICS. With
    // FILE_FLAG_OPEN_REPARSE_POINT the link itself is opened, so its attributes can be examined
    // instead of those of its target.
    return CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | (followLast ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr);
}

// Opens the folder `name` in `at`, making it when missing. A reparse point
// (symbolic link, junction) is refused whatever it points to; a name the
// system reads as another entry (a short name, say) is refused too, since
// the checks made on the text would not hold for what it opens.
bool openChildFolder(const WindowsFolder& at, const std::wstring& name, const std::string& entry, WindowsFolder& out,
                     bool& created, WriteProblem& problem)
{
    const std::wstring path = at.path() + L"\\" + name;
    // Making first and reading ERROR_ALREADY_EXISTS afterwards leaves no gap between a test and
    // the making. That error also comes for a file or a link, hence the checks on the opened
    // handle.
    if (CreateDirectoryW(path.c_str(), nullptr))
        created = true;
    else if (GetLastError() != ERROR_ALREADY_EXISTS)
        return fail(problem, WriteProblem::Failed, entry, GetLastError());
    WindowsFolder folder;
    folder.reset(openFolderHandle(path, false));
    if (!folder.valid()) return fail(problem, WriteProblem::Failed, entry, GetLastError());
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(folder.handle(), &info))
        return fail(problem, WriteProblem::Failed, entry, GetLastError());
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return fail(problem, WriteProblem::SymbolicLink, entry);
    if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return fail(problem, WriteProblem::Failed, entry, ERROR_DIRECTORY);
    std::wstring final;
    if (!finalPath(folder.handle(), final)) return fail(problem, WriteProblem::Failed, entry, GetLastError());
    // The short name "PROGRA~1" would open a folder whose final path ends in "Program Files"; the
    // texts differ, so it is refused. A difference in letter case alone passes.
    if (!sameText(final, path)) return fail(problem, WriteProblem::Failed, entry, ERROR_INVALID_NAME);
    out.reset(folder.release(), final);
    return true;
}

// Makes a fresh file under a name of its own with `make` and renames it over
// `name`: a link swapped in after the check is replaced, never written through.
bool replaceFile(const WindowsFolder& folder, const std::wstring& name, const std::string& entry,
                 const std::function<bool(const std::wstring&)>& make, WriteProblem& problem)
{
    const std::wstring target = folder.path() + L"\\" + name;
    const DWORD attributes = GetFileAttributesW(target.c_str());
    // A target that does not exist yet gives INVALID_FILE_ATTRIBUTES and goes on, since the move
    // below then creates it.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return fail(problem, WriteProblem::SymbolicLink, entry);
    static std::atomic<unsigned> counter{0};
    std::wstring temporary;
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporary = folder.path() + L"\\.codegen-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                    std::to_wstring(counter++) + L".tmp";
        // make must create the file only if it is absent and leave its error in GetLastError.
        // ERROR_FILE_EXISTS means the name is taken by a file of someone else, so another number
        // is tried and nothing is deleted.
        if (make(temporary)) {
            if (MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
            // Read before DeleteFileW, which may set an error of its own.
            const DWORD err = GetLastError();
            DeleteFileW(temporary.c_str());
            return fail(problem, WriteProblem::Failed, entry, err);
        }
        const DWORD err = GetLastError();
        if (err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS) {
            DeleteFileW(temporary.c_str());
            return fail(problem, WriteProblem::Failed, entry, err);
        }
    }
    return fail(problem, WriteProblem::Failed, entry, ERROR_FILE_EXISTS);
}

// Writes the bytes into a file that must not exist yet.
bool writeNewFile(const std::wstring& path, const std::string& content)
{
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const char* p = content.data();
    std::size_t left = content.size();
    bool ok = true;
    while (ok && left > 0) {
        DWORD written = 0;
        // WriteFile counts in a DWORD, so large content goes out in pieces of at most 1 GiB: 2.5
        // GiB takes at least three calls.
        const DWORD chunk = left > (1u << 30) ? DWORD(1u << 30) : DWORD(left);
        ok = WriteFile(h, p, chunk, &written, nullptr) && written > 0;
        p += written;
        left -= written;
    }
    const DWORD err = GetLastError();
    if (!CloseHandle(h)) ok = false;
    // replaceFile takes ERROR_FILE_EXISTS as "name taken" and would leave the file behind. Once
    // the file has been created here that code must not get out, so it is exchanged for
    // ERROR_WRITE_FAULT.
    if (!ok) SetLastError(err == ERROR_FILE_EXISTS ? ERROR_WRITE_FAULT : err);
    return ok;
}

// Deep enough for any sdk; a link loop in the source ends here.
const int kMaxCopyDepth = 64;

bool copyTree(const fs::path& source, const WindowsFolder& folder, const std::string& prefix, int depth,
              WriteProblem& problem)
{
    // The top folder has depth 0, so depths up to 64 are copied and depth 65 ends the copy.
    if (depth > kMaxCopyDepth) return fail(problem, WriteProblem::Failed, prefix, ERROR_CANT_RESOLVE_FILENAME);
    std::error_code ec;
    fs::directory_iterator it(source, ec), end;
    if (ec) return fail(problem, WriteProblem::Failed, prefix, DWORD(ec.value()));
    for (; it != end; it.increment(ec)) {
        if (ec) return fail(problem, WriteProblem::Failed, prefix, DWORD(ec.value()));
        const std::wstring name = it->path().filename().wstring();
        // The code page text serves only for reports; the wide name is what goes to the file
        // system, so characters the code page lacks survive the copy.
        const std::string entry = joined(prefix, narrow(name, CP_ACP));
        const fs::file_status st = fs::status(it->path(), ec);
        if (ec) return fail(problem, WriteProblem::Failed, entry, DWORD(ec.value()));
        if (fs::is_directory(st)) {
            WindowsFolder sub;
            bool created = false;
            if (!openChildFolder(folder, name, entry, sub, created, problem)) return false;
            if (!copyTree(it->path(), sub, entry, depth + 1, problem)) return false;
        } else if (fs::is_regular_file(st)) {
            const std::wstring from = it->path().wstring();
            const auto copy = [&](const std::wstring& temporary) {
                // TRUE makes CopyFileW fail on an existing file, which is how replaceFile learns
                // that it must try another temporary name.
                return CopyFileW(from.c_str(), temporary.c_str(), TRUE) != 0;
            };
            if (!replaceFile(folder, name, entry, copy, problem)) return false;
        } else {
            return fail(problem, WriteProblem::Failed, entry, ERROR_BAD_FILE_TYPE);
        }
    }
    // A failing increment can turn the iterator into end and so skip the check inside the loop.
    if (ec) return fail(problem, WriteProblem::Failed, prefix, DWORD(ec.value()));
    return true;
}

}  // namespace

// The first call measures, the second fills. The length is passed explicitly, so no terminator is
// counted and zero bytes inside the text are kept. Empty text, text too long for an int and a
// failed conversion give an empty string.
std::wstring widen(const std::string& text, unsigned codePage)
{
    if (text.empty() || text.size() > 0x7FFFFFFF) return std::wstring();
    const int n = MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring out(std::size_t(n), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), &out[0], n);
    return out;
}

// Measures and fills as widen does. Units and bytes differ in number: a character stored as a
// surrogate pair, 2 units, takes 4 bytes in UTF-8.
std::string narrow(const std::wstring& text, unsigned codePage)
{
    if (text.empty() || text.size() > 0x7FFFFFFF) return std::string();
    const int n = WideCharToMultiByte(codePage, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::string();
    std::string out(std::size_t(n), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), int(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

std::string utf8ToAnsi(const std::string& text) { return narrow(widen(text, CP_UTF8), CP_ACP); }

std::string ansiToUtf8(const std::string& text) { return narrow(widen(text, CP_ACP), CP_UTF8); }

std::string systemErrorText(int err)
{
    wchar_t* text = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system stores a buffer of its own in text, to be
    // freed with LocalFree. FORMAT_MESSAGE_IGNORE_INSERTS leaves placeholders such as %1 alone, as
    // no arguments are supplied for them.
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, DWORD(err), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = n > 0 && text ? std::wstring(text, n) : std::wstring();
    if (text) LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
        message.pop_back();
    // Error answers and console lines are UTF-8.
    return message.empty() ? "system error " + std::to_string(err) : narrow(message, CP_UTF8);
}

fs::path nativePath(const std::string& text) { return fs::path(widen(text, CP_ACP)); }

std::string pathText(const fs::path& path) { return narrow(path.wstring(), CP_ACP); }

// A link as the last component is followed here, unlike in openChildFolder. What is kept is the
// final path, the form that openChildFolder's comparison of names relies on.
bool openFolder(const std::string& path, OpenFolder& folder, WriteProblem& problem)
{
    WindowsFolder opened;
    opened.reset(openFolderHandle(nativePath(path).wstring(), true));
    if (!opened.valid()) return fail(problem, WriteProblem::Failed, std::string(), GetLastError());
    std::wstring final;
    if (!finalPath(opened.handle(), final)) return fail(problem, WriteProblem::Failed, std::string(), GetLastError());
    folder.reset(opened.release(), final);
    return true;
}

bool openFolderBelow(FolderRef base, const std::vector<std::string>& components, OpenFolder& folder, bool& created,
                     WriteProblem& problem, std::vector<std::size_t>* made)
{
    created = false;
    if (made) made->clear();
    WindowsFolder current;
    const WindowsFolder* at = &base;
    std::string entry;
    for (std::size_t i = 0; i < components.size(); ++i) {
        entry = joined(entry, components[i]);
        WindowsFolder next;
        bool madeHere = false;
        const bool opened = openChildFolder(*at, widen(components[i], CP_ACP), entry, next, madeHere, problem);
        // Recorded even when the open failed, so that removeMadeFolders can take the new folder
        // away again.
        if (madeHere) {
            created = true;
            if (made) made->push_back(i);
        }
        if (!opened) return false;
        // The parent stays held until its child is open; this move then closes it. at keeps
        // pointing at current, whose content changes with each round.
        current = std::move(next);
        at = &current;
    }
    if (!current.valid()) {
        // No component: the base itself.
        HANDLE copy = INVALID_HANDLE_VALUE;
        // The caller gets a handle of its own, so closing it leaves base open.
        if (!DuplicateHandle(GetCurrentProcess(), base.handle(), GetCurrentProcess(), &copy, 0, FALSE,
                             DUPLICATE_SAME_ACCESS))
            return fail(problem, WriteProblem::Failed, entry, GetLastError());
        current.reset(copy, base.path());
    }
    folder = std::move(current);
    return true;
}

bool writeFileAt(FolderRef folder, const std::string& name, const std::string& content, WriteProblem& problem)
{
    const auto write = [&](const std::wstring& temporary) { return writeNewFile(temporary, content); };
    return replaceFile(folder, widen(name, CP_ACP), name, write, problem);
}

bool copyDirectoryAt(const std::string& source, FolderRef folder, WriteProblem& problem)
{
    std::error_code ec;
    const fs::path from = nativePath(source);
    if (!fs::is_directory(from, ec)) return fail(problem, WriteProblem::Failed, std::string(), ERROR_PATH_NOT_FOUND);
    return copyTree(from, folder, std::string(), 0, problem);
}

// The parent folder must exist. A bare "out.txt" has no parent part and is written in the current
// folder.
int writeFile(const std::string& path, const std::string& content)
{
    const fs::path p = nativePath(path);
    const fs::path parent = p.parent_path().empty() ? fs::path(L".") : p.parent_path();
    OpenFolder folder;
    WriteProblem problem;
    return openFolder(pathText(parent), folder, problem) &&
                   writeFileAt(folder, pathText(p.filename()), content, problem)
               ? 0
               : -1;
}

// create_directories runs only for a destination not there yet, and an answer of false, nothing
// made, counts as failure.
int copyDirectory(const std::string& source, const std::string& destination)
{
    std::error_code ec;
    const fs::path dst = nativePath(destination);
    if (!fs::is_directory(nativePath(source), ec)) return -1;
    const fs::file_status dstStatus = fs::status(dst, ec);
    if (fs::exists(dstStatus)) {
        if (!fs::is_directory(dstStatus)) return -1;
    } else if (!fs::create_directories(dst, ec) || ec) {
        return -1;
    }
    OpenFolder folder;
    WriteProblem problem;
    return openFolder(destination, folder, problem) && copyDirectoryAt(source, folder, problem) ? 0 : -1;
}

// Handles to the made folders must be closed first: they do not share deletion, so an open one
// makes its removal fail. With components a, b, c and made = {1, 2}, c is removed with its
// content, then b if it is empty; a stays.
void removeMadeFolders(FolderRef base, const std::vector<std::string>& components, const std::vector<std::size_t>& made)
{
    if (made.empty() || made.back() >= components.size() || !base.valid()) return;
    // Below the held base folder by its final path; reparse points are
    // removed, never followed.
    std::vector<std::wstring> paths;
    std::wstring path = base.path();
    for (std::size_t i = 0; i <= made.back(); ++i) {
        path += L"\\" + widen(components[i], CP_ACP);
        paths.push_back(path);
    }
    std::size_t k = made.size();
    std::size_t level = made.back();
    // When the deepest made folder is not the last component, this step is skipped and the loop
    // below removes it only if it is empty.
    if (level + 1 == components.size()) {
        // The request's own folder, with all it holds.
        std::error_code ec;
        fs::remove_all(fs::path(paths.back()), ec);
        if (ec || level == 0) return;
        --k;
        --level;
    }
    for (; k > 0 && made[k - 1] == level; --k) {
        // RemoveDirectoryW refuses a folder that still holds something, which ends the way up.
        // Leaving at level 0 keeps the unsigned level from wrapping.
        if (!RemoveDirectoryW(paths[level].c_str()) || level == 0) return;
        --level;
    }
}
