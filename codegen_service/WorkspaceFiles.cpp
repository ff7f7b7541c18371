/*
 * Writes files and folder trees below an open folder with descriptor-relative calls, and converts
 * UTF-8 text to the locale's character set. openFolder or openFolderBelow yields the descriptor
 * that writeFileAt and copyDirectoryAt start from; both store files through replaceFile, which
 * fills a temporary file and renames it into place. writeFile and copyDirectory wrap them for
 * plain paths and drop the problem details. A failing step fills a WriteProblem through fail and
 * passes false up the chain. After a failed request, removeMadeFolders takes the index list
 * recorded by openFolderBelow and undoes its folders.
 */
#include "WorkspaceFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <iconv.h>
#include <langinfo.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace fs = std::filesystem;

namespace {

// Returns false so that a caller can report and leave in one statement. errno comes in as an
// argument, read before the string copy could change it.
bool fail(WriteProblem& problem, WriteProblem::Kind kind, const std::string& entry, int err = 0)
{
    problem.kind = kind;
    problem.entry = entry;
    problem.err = err;
    return false;
}

std::string joined(const std::string& prefix, const std::string& name)
{
    return prefix.empty() ? name : prefix + "/" + name;
}

// Opens the folder `name` in `at`, making it when missing. O_NOFOLLOW makes
// a symbolic link fail with ELOOP whatever it points to; without O_DIRECTORY
// (which turns that into ENOTDIR) the answer needs no second look that a
// swap could race.
bool openChildFolder(int at, const std::string& name, const std::string& entry, UniqueFd& out, bool& created,
                     WriteProblem& problem)
{
    if (::mkdirat(at, name.c_str(), 0755) == 0)
        created = true;
    else if (errno != EEXIST)
        return fail(problem, WriteProblem::Failed, entry, errno);
    // O_NONBLOCK keeps the open from waiting when the name turns out to be a pipe; the S_ISDIR
    // test below then turns it away.
    UniqueFd fd(::openat(at, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid())
        return fail(problem, errno == ELOOP ? WriteProblem::SymbolicLink : WriteProblem::Failed, entry, errno);
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) return fail(problem, WriteProblem::Failed, entry, errno);
    if (!S_ISDIR(st.st_mode)) return fail(problem, WriteProblem::Failed, entry, ENOTDIR);
    out = std::move(fd);
    return true;
}

// write may take fewer bytes than offered: of 10 bytes with 4 taken, p moves on by 4 and 6 are
// left. A return of 0 counts as failure, so the loop cannot spin.
bool writeAll(int fd, const char* p, std::size_t left)
{
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= std::size_t(n);
    }
    return true;
}

// A fresh file in the folder under a name of its own.
UniqueFd createTemporary(int folder, mode_t mode, std::string& name)
{
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 16; ++attempt) {
        name = ".codegen-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
        const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        // Only a name already taken, such as a leftover of an earlier process with the same id, is
        // worth another try. Other errors return an invalid descriptor at once, and replaceFile
        // reports errno.
        if (fd >= 0 || errno != EEXIST) return UniqueFd(fd);
    }
    return UniqueFd();
}

// Writes a temporary file with `fill` and renames it over `name`.
template <typename Fill>
bool replaceFile(int folder, const std::string& name, const std::string& entry, mode_t mode, Fill fill,
                 WriteProblem& problem)
{
    struct stat st;
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
        return fail(problem, WriteProblem::SymbolicLink, entry);
    std::string temporary;
    UniqueFd fd = createTemporary(folder, mode, temporary);
    if (!fd.valid()) return fail(problem, WriteProblem::Failed, entry, errno);
    // errno is saved straight after fill because close and unlinkat below may overwrite it.
    bool ok = fill(fd.get());
    int err = errno;
    // Some file systems report a failed write only at close, so its result counts too: the rename
    // must not put an incomplete file in place.
    if (::close(fd.release()) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlinkat(folder, temporary.c_str(), 0);
        return fail(problem, WriteProblem::Failed, entry, err);
    }
    return true;
}

bool copyFileAt(const std::string& source, int folder, const std::string& name, const std::string& entry,
                WriteProblem& problem)
{
    // Non-blocking until it shows a regular file: a pipe swapped in after the
    // listing must not hold the open, nor a device be copied without end.
    UniqueFd in(::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (!in.valid() || ::fstat(in.get(), &st) != 0) return fail(problem, WriteProblem::Failed, entry, errno);
    if (!S_ISREG(st.st_mode)) return fail(problem, WriteProblem::Failed, entry, EINVAL);
    const int flags = ::fcntl(in.get(), F_GETFL);
    if (flags == -1 || ::fcntl(in.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return fail(problem, WriteProblem::Failed, entry, errno);
    // Only the permission bits are carried over, so set-user-id is dropped. The umask narrows the
    // rest: 0775 under 022 becomes 0755.
    return replaceFile(
        folder, name, entry, st.st_mode & 0777,
        [&](int out) {
            char block[65536];
            for (;;) {
                const ssize_t n = ::read(in.get(), block, sizeof block);
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) return false;
                if (n == 0) return true;
                if (!writeAll(out, block, std::size_t(n))) return false;
            }
        },
        problem);
}

// Deep enough for any sdk; a link loop in the source ends here.
const int kMaxCopyDepth = 64;

// fs::status follows links, so a link to a parent folder counts as a folder and is entered again
// and again. Depths 0 to 64 are copied; depth 65 ends the copy with ELOOP.
bool copyTree(const fs::path& source, int folder, const std::string& prefix, int depth, WriteProblem& problem)
{
    if (depth > kMaxCopyDepth) return fail(problem, WriteProblem::Failed, prefix, ELOOP);
    std::error_code ec;
    fs::directory_iterator it(source, ec), end;
    if (ec) return fail(problem, WriteProblem::Failed, prefix, ec.value());
    for (; it != end; it.increment(ec)) {
        if (ec) return fail(problem, WriteProblem::Failed, prefix, ec.value());
        const std::string name = it->path().filename().string();
        const std::string entry = joined(prefix, name);
        const fs::file_status st = fs::status(it->path(), ec);
        if (ec) return fail(problem, WriteProblem::Failed, entry, ec.value());
        if (fs::is_directory(st)) {
            UniqueFd sub;
            bool created = false;
            if (!openChildFolder(folder, name, entry, sub, created, problem)) return false;
            if (!copyTree(it->path(), sub.get(), entry, depth + 1, problem)) return false;
        } else if (fs::is_regular_file(st)) {
            if (!copyFileAt(it->path().string(), folder, name, entry, problem)) return false;
        } else {
            return fail(problem, WriteProblem::Failed, entry, EINVAL);
        }
    }
    // A failing increment can also turn the iterator into end, which leaves the loop before its
    // own check, so ec is tested once more.
    if (ec) return fail(problem, WriteProblem::Failed, prefix, ec.value());
    return true;
}

bool sameFolder(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Empties the open folder, links removed, never followed; a tree deeper than
// a copy goes is left where it ends.
void removeContents(int folder, int depth)
{
    // closedir closes the descriptor it works on, so the listing gets a duplicate and the caller's
    // folder stays open.
    UniqueFd listing(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    DIR* dir = listing.valid() ? ::fdopendir(listing.get()) : nullptr;
    if (dir == nullptr) return;
    listing.release();
    // Names are gathered before the first removal, since readdir makes no promise about entries
    // that change during a listing.
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    for (const std::string& name : names) {
        struct stat st;
        if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(st.st_mode) && depth < kMaxCopyDepth) {
            // If a link has taken the folder's place since fstatat, O_NOFOLLOW makes this open
            // fail, and the link's target is not emptied.
            UniqueFd sub(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (sub.valid()) removeContents(sub.get(), depth + 1);
        }
        ::unlinkat(folder, name.c_str(), S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0);
    }
}

}  // namespace

std::string systemErrorText(int err) { return std::strerror(err); }

// Links in this path are followed, as O_NOFOLLOW is not set; they are refused only from the
// components below this folder on.
bool openFolder(const std::string& path, OpenFolder& folder, WriteProblem& problem)
{
    folder.reset(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return folder.valid() || fail(problem, WriteProblem::Failed, std::string(), errno);
}

fs::path nativePath(const std::string& text) { return fs::path(text); }

std::string pathText(const fs::path& path) { return path.string(); }

// Each component is opened relative to the one before and must be a single plain name, because
// O_NOFOLLOW covers just the last part of what openat is given. folder is set only on success.
// With "a" present and "b" missing, {"a", "b"} gives created = true and made = {1}.
bool openFolderBelow(int base, const std::vector<std::string>& components, UniqueFd& folder, bool& created,
                     WriteProblem& problem, std::vector<std::size_t>* made)
{
    created = false;
    if (made) made->clear();
    UniqueFd current;
    int at = base;
    std::string entry;
    for (std::size_t i = 0; i < components.size(); ++i) {
        entry = joined(entry, components[i]);
        UniqueFd next;
        bool madeHere = false;
        const bool opened = openChildFolder(at, components[i], entry, next, madeHere, problem);
        // Noted before opened is looked at, so that a folder made but then not opened is still
        // listed for removeMadeFolders.
        if (madeHere) {
            created = true;
            if (made) made->push_back(i);
        }
        if (!opened) return false;
        current = std::move(next);
        at = current.get();
    }
    if (!current.valid()) {
        // No component: the base itself.
        current.reset(::fcntl(base, F_DUPFD_CLOEXEC, 0));
        if (!current.valid()) return fail(problem, WriteProblem::Failed, entry, errno);
    }
    folder = std::move(current);
    return true;
}

bool writeFileAt(int folder, const std::string& name, const std::string& content, WriteProblem& problem)
{
    return replaceFile(
        folder, name, name, 0644, [&](int fd) { return writeAll(fd, content.data(), content.size()); }, problem);
}

bool copyDirectoryAt(const std::string& source, int folder, WriteProblem& problem)
{
    std::error_code ec;
    if (!fs::is_directory(source, ec)) return fail(problem, WriteProblem::Failed, std::string(), ENOENT);
    return copyTree(source, folder, std::string(), 0, problem);
}

// The parent folder must exist, as it is opened and not made. "out.txt" is written in ".",
// "gen/out.txt" in "gen".
int writeFile(const std::string& path, const std::string& content)
{
    const fs::path p(path);
    const fs::path parent = p.parent_path().empty() ? fs::path(".") : p.parent_path();
    UniqueFd folder(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    WriteProblem problem;
    return folder.valid() && writeFileAt(folder.get(), p.filename().string(), content, problem) ? 0 : -1;
}

int copyDirectory(const std::string& source, const std::string& destination)
{
    std::error_code ec;
    const fs::path dst(destination);
    if (!fs::is_directory(source, ec)) return -1;
    const fs::file_status dstStatus = fs::status(dst, ec);
    if (fs::exists(dstStatus)) {
        if (!fs::is_directory(dstStatus)) return -1;
    } else if (!fs::create_directories(dst, ec) || ec) {
        return -1;
    }
    UniqueFd folder(::open(dst.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    WriteProblem problem;
    return folder.valid() && copyDirectoryAt(source, folder.get(), problem) ? 0 : -1;
}

namespace {

bool isUtf8Like(const std::string& charset)
{
    return charset == "UTF-8" || charset == "utf8" || charset == "UTF8" || charset == "ANSI_X3.4-1968" ||
           charset == "ASCII" || charset == "US-ASCII";
}

// setlocale acts on the whole process, so it runs once, at the first call; later changes of the
// environment have no effect. The name is copied because nl_langinfo may reuse its buffer.
const std::string& localeCharset()
{
    static std::once_flag once;
    static std::string charset;
    std::call_once(once, [] {
        std::setlocale(LC_CTYPE, "");
        charset = nl_langinfo(CODESET);
    });
    return charset;
}

}  // namespace

// A set iconv does not know gives an empty string. For "5" and a euro sign into ISO-8859-1, iconv
// stores "5" and stops with 3 bytes left; utf8SequenceLength returns 3, they are skipped and the
// result is "5?".
std::string utf8ToCharset(const std::string& text, const std::string& charset)
{
    if (text.empty()) return std::string();
    const std::string clean = sanitizeUtf8(text);
    if (isUtf8Like(charset)) return clean;
    iconv_t cd = iconv_open(charset.c_str(), "UTF-8");
    if (cd == iconv_t(-1)) return std::string();
    std::string out;
    char* in = const_cast<char*>(clean.data());
    std::size_t inLeft = clean.size();
    char buffer[4096];
    while (inLeft > 0) {
        char* o = buffer;
        std::size_t oLeft = sizeof buffer;
        const std::size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(buffer, sizeof buffer - oLeft);
        if (r != std::size_t(-1)) break;
        // The full buffer is already in out, and iconv has moved in and inLeft past what it
        // converted, so the next round goes on there.
        if (errno == E2BIG) continue;
        // A character the set lacks (the input is valid UTF-8 by now).
        const std::size_t n = utf8SequenceLength(reinterpret_cast<const unsigned char*>(in), inLeft);
        const std::size_t skip = n == 0 ? 1 : n;
        in += skip;
        inLeft -= skip;
        out += '?';
    }
    // Shift sequences of stateful sets.
    char* o = buffer;
    std::size_t oLeft = sizeof buffer;
    // A null input asks for the bytes that return to the initial state; ISO-2022-JP text ending in
    // kanji needs them, or text appended later would be misread.
    iconv(cd, nullptr, nullptr, &o, &oLeft);
    out.append(buffer, sizeof buffer - oLeft);
    iconv_close(cd);
    return out;
}

std::string utf8ToAnsi(const std::string& text) { return utf8ToCharset(text, localeCharset()); }

// With components a, b, c and made = {1, 2}, the way down stores the identities of base, a, b and
// c in ids[0] to ids[3]. c is the last component, so it is emptied; then c and b are removed,
// while a was there before and stays.
void removeMadeFolders(int base, const std::vector<std::string>& components, const std::vector<std::size_t>& made)
{
    if (made.empty() || made.back() >= components.size()) return;
    const std::size_t deepest = made.back();
    // Down to it one component at a time, each folder's identity noted, so
    // that the way back up through ".." can tell a folder moved meanwhile.
    std::vector<struct stat> ids(deepest + 2);
    if (::fstat(base, &ids[0]) != 0) return;
    UniqueFd current(::fcntl(base, F_DUPFD_CLOEXEC, 0));
    for (std::size_t i = 0; i <= deepest && current.valid(); ++i) {
        current.reset(::openat(current.get(), components[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!current.valid() || ::fstat(current.get(), &ids[i + 1]) != 0) return;
    }
    if (!current.valid()) return;
    if (deepest + 1 == components.size()) removeContents(current.get(), 0);
    // Up again while the folder is one this request made; made holds ascending indices.
    std::size_t level = deepest;
    for (std::size_t k = made.size(); k > 0 && made[k - 1] == level; --k) {
        UniqueFd parent(::openat(current.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat st;
        // ids[level] is the noted parent of components[level]. If ".." leads elsewhere, the folder
        // was moved, and the name must not be removed there.
        if (!parent.valid() || ::fstat(parent.get(), &st) != 0 || !sameFolder(st, ids[level])) return;
        // Leaving at level 0 also keeps the unsigned level from wrapping on the decrement.
        if (::unlinkat(parent.get(), components[level].c_str(), AT_REMOVEDIR) != 0 || level == 0) return;
        current = std::move(parent);
        --level;
    }
}
