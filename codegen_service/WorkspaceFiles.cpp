#include "WorkspaceFiles.h"

#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <filesystem>
#include <mutex>

namespace fs = std::filesystem;

int writeFile(const std::string& path, const std::string& content)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    const char* p = content.data();
    std::size_t left = content.size();
    bool ok = true;
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        left -= std::size_t(n);
    }
    if (::close(fd) != 0) ok = false;
    return ok ? 0 : -1;
}

int copyDirectory(const std::string& source, const std::string& destination)
{
    std::error_code ec;
    const fs::path src(source), dst(destination);
    if (!fs::is_directory(src, ec)) return -1;
    const fs::file_status dstStatus = fs::status(dst, ec);
    if (fs::exists(dstStatus)) {
        if (!fs::is_directory(dstStatus)) return -1;
    } else if (!fs::create_directories(dst, ec) || ec) {
        return -1;
    }
    fs::directory_iterator it(src, ec), end;
    if (ec) return -1;
    for (; it != end; it.increment(ec)) {
        if (ec) return -1;
        const fs::path target = dst / it->path().filename();
        const fs::file_status st = fs::status(it->path(), ec);
        if (ec) return -1;
        if (fs::is_directory(st)) {
            const int r = copyDirectory(it->path().string(), target.string());
            if (r != 0) return r;
        } else if (fs::is_regular_file(st)) {
            fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing, ec);
            if (ec) return -1;
        } else {
            return -1;
        }
    }
    return ec ? -1 : 0;
}

namespace {

// Length of the valid UTF-8 sequence at p, or 0.
std::size_t validSequence(const unsigned char* p, std::size_t left)
{
    const unsigned char c = p[0];
    std::size_t n;
    unsigned min;
    unsigned cp;
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) { n = 2; cp = c & 0x1F; min = 0x80; }
    else if (c >= 0xE0 && c <= 0xEF) { n = 3; cp = c & 0x0F; min = 0x800; }
    else if (c >= 0xF0 && c <= 0xF4) { n = 4; cp = c & 0x07; min = 0x10000; }
    else return 0;
    if (left < n) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

bool isUtf8Like(const std::string& charset)
{
    return charset == "UTF-8" || charset == "utf8" || charset == "UTF8" || charset == "ANSI_X3.4-1968" ||
           charset == "ASCII" || charset == "US-ASCII";
}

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

std::string sanitizeUtf8(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t n = validSequence(p + i, text.size() - i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(text, i, n);
            i += n;
        }
    }
    return out;
}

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
        if (errno == E2BIG) continue;
        // A character the set lacks (the input is valid UTF-8 by now).
        const std::size_t n = validSequence(reinterpret_cast<const unsigned char*>(in), inLeft);
        const std::size_t skip = n == 0 ? 1 : n;
        in += skip;
        inLeft -= skip;
        out += '?';
    }
    // Shift sequences of stateful sets.
    char* o = buffer;
    std::size_t oLeft = sizeof buffer;
    iconv(cd, nullptr, nullptr, &o, &oLeft);
    out.append(buffer, sizeof buffer - oLeft);
    iconv_close(cd);
    return out;
}

std::string utf8ToAnsi(const std::string& text) { return utf8ToCharset(text, localeCharset()); }
