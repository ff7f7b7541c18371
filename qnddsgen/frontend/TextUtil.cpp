/*
 * Holds the ASCII text edits, the UTF-8 to GB2312 conversion, the path splitting, the folder
 * creation and the bounded file reading. The path functions accept both separators and share one
 * rule for finding the last one; folder creation uses them to climb to a missing parent and then
 * works back down. Each folder it makes is reported to `runfiles`, so a new success path must
 * report too. Reading goes through one checked open, and conversion and reading hand over their
 * result only once all of it has succeeded.
 */
#include "TextUtil.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <iconv.h>

#include <cerrno>

#include "RunFiles.h"

std::string capitalize(const std::string& text)
{
    std::string out = text;
    // Plain range tests instead of toupper: the result does not depend on the locale, and the
    // bytes of a multi-byte character stay as they are.
    if (!out.empty() && out[0] >= 'a' && out[0] <= 'z')
        out[0] = static_cast<char>(out[0] - 'a' + 'A');
    return out;
}

std::string toUpper(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

void replaceAll(std::string& text, const std::string& pattern, const std::string& replacement)
{
    // An empty pattern is found at every position, so with an empty replacement the loop below
    // would never end.
    if (pattern.empty())
        return;
    std::string::size_type pos = 0;
    while ((pos = text.find(pattern, pos)) != std::string::npos) {
        text.replace(pos, pattern.size(), replacement);
        // Going on behind the inserted text keeps the replacement from being searched again: "a"
        // to "aa" turns "aba" into "aabaa" and ends.
        pos += replacement.size();
    }
}

bool gb2312FromUtf8(const std::string& utf8, std::string& out)
{
    // Generated text is ASCII but for a few comments: only runs of bytes
    // above 0x7F go through the converter, the rest is the same in both.
    std::size_t first = 0;
    while (first < utf8.size() && static_cast<unsigned char>(utf8[first]) < 0x80)
        ++first;
    if (first == utf8.size()) {
        out = utf8;
        return true;
    }
    iconv_t cd = iconv_open("GB2312", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    // Collects the result apart from `out`, so that a failure halfway leaves the caller's string
    // alone.
    std::string buffer;
    buffer.reserve(utf8.size());
    bool ok = true;
    std::size_t i = 0;
    while (ok && i < utf8.size()) {
        std::size_t j = i;
        while (j < utf8.size() && static_cast<unsigned char>(utf8[j]) < 0x80)
            ++j;
        buffer.append(utf8, i, j - i);
        i = j;
        while (j < utf8.size() && static_cast<unsigned char>(utf8[j]) >= 0x80)
            ++j;
        // No high bytes follow, so the text ended in ASCII that is already copied.
        if (j == i)
            break;
        // Two bytes per character at most, never more than the UTF-8 form.
        std::string run(j - i, '\0');
        char* in = const_cast<char*>(utf8.data()) + i;
        std::size_t inLeft = j - i;
        char* to = &run[0];
        std::size_t toLeft = run.size();
        // iconv returns -1 for a character without a target form and for a malformed or cut-off
        // sequence; either one ends the loop through `ok`.
        ok = iconv(cd, &in, &inLeft, &to, &toLeft) != static_cast<std::size_t>(-1) && inLeft == 0;
        // toLeft counts the unused end of `run`, so only the bytes really written are appended.
        buffer.append(run.data(), run.size() - toLeft);
        i = j;
    }
    iconv_close(cd);
    if (!ok)
        return false;
    out.swap(buffer);
    return true;
}

static std::string::size_type lastSeparator(const std::string& path)
{
    // One backslash anywhere makes it the only separator: "a/b\c.idl" splits into "a/b" and
    // "c.idl", while "a/b/c.idl" splits at the last slash.
    char sep = path.find('\\') != std::string::npos ? '\\' : '/';
    return path.rfind(sep);
}

std::string directoryOf(const std::string& path)
{
    auto pos = lastSeparator(path);
    if (pos == std::string::npos)
        return ".";
    // For a path such as "/x" this is the empty string, not "/"; makeDirectories tests for that.
    return path.substr(0, pos);
}

std::string baseName(const std::string& path)
{
    auto pos = lastSeparator(path);
    if (pos == std::string::npos)
        return path;
    return path.substr(pos + 1);
}

bool isDirectory(const std::string& path)
{
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool makeDirectories(const std::string& path)
{
    // Tries the full path first and climbs only when a parent is missing. With only "out" present,
    // "out/a/b" fails with ENOENT, the recursion makes "out/a", and the second mkdir makes
    // "out/a/b".
    if (::mkdir(path.c_str(), 0777) == 0) {
        runfiles::createdFolder(path);
        return true;
    }
    if (errno == EEXIST && runfiles::replaceLinkByFolder(path))
        return true;  // a link below the output folder: never followed out of it
    if (errno != ENOENT)
        return isDirectory(path);  // already there, or refused for good
    std::string parent = directoryOf(path);
    // Ends the recursion: each parent must be shorter than its path, and "." or an empty parent
    // leaves nothing to create.
    if (parent.size() >= path.size() || parent == "." || parent.empty())
        return false;
    if (!makeDirectories(parent))
        return false;
    if (::mkdir(path.c_str(), 0777) == 0) {
        runfiles::createdFolder(path);
        return true;
    }
    // Another process may have made the folder since the first attempt, so an existing one is
    // handled here as above.
    if (errno == EEXIST && runfiles::replaceLinkByFolder(path))
        return true;
    return isDirectory(path);
}

std::FILE* openRegularFile(const std::string& path, long long maxBytes, FileRefusal* refusal, long long* detail)
{
    *refusal = FileRefusal::CannotOpen;
    *detail = 0;
    // Non-blocking, so that a pipe without a writer cannot hold the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *detail = errno;
        return nullptr;
    }
    struct stat st;
    // Asks the open descriptor and not the path, so the answer holds for the very file that will
    // be read, even if the name is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *refusal = FileRefusal::NotRegular;
        return nullptr;
    }
    if (st.st_size > maxBytes) {
        ::close(fd);
        *refusal = FileRefusal::TooLarge;
        *detail = static_cast<long long>(st.st_size);
        return nullptr;
    }
    // The flag was needed for the open alone; it is taken off before the stream is built, so that
    // reads behave as usual.
    const int flags = ::fcntl(fd, F_GETFL);
    std::FILE* f = flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ? nullptr : ::fdopen(fd, "r");
    // errno is saved before close, which may overwrite it. Once fdopen succeeds the stream owns
    // the descriptor, and fclose releases both.
    if (f == nullptr) {
        *detail = errno;
        ::close(fd);
        return nullptr;
    }
    *refusal = FileRefusal::None;
    return f;
}

bool readRegularFile(const std::string& path, long long maxBytes, std::string& out, FileRefusal* refusal,
                     long long* detail)
{
    // Locals stand in for the two optional pointers, since openRegularFile writes through both
    // without a test.
    FileRefusal r = FileRefusal::None;
    long long d = 0;
    std::FILE* f = openRegularFile(path, maxBytes, &r, &d);
    if (refusal != nullptr)
        *refusal = r;
    if (detail != nullptr)
        *detail = d;
    if (f == nullptr)
        return false;
    std::string text;
    char block[65536];
    size_t n = 0;
    // A file that grows while it is read stops at the bound too.
    while ((n = std::fread(block, 1, sizeof block, f)) > 0 && static_cast<long long>(text.size()) <= maxBytes)
        text.append(block, n);
    // The text can pass the bound by up to one block: with maxBytes 100000, two full blocks give
    // 131072, the loop stops and the read is refused.
    const bool ok = std::ferror(f) == 0 && static_cast<long long>(text.size()) <= maxBytes;
    std::fclose(f);
    if (!ok && refusal != nullptr)
        *refusal = static_cast<long long>(text.size()) > maxBytes ? FileRefusal::TooLarge : FileRefusal::CannotOpen;
    if (ok)
        out.swap(text);
    return ok;
}
