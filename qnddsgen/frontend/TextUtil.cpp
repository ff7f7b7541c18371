#include "TextUtil.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <iconv.h>

#include <cerrno>

#include "RunFiles.h"

std::string capitalize(const std::string& text)
{
    std::string out = text;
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
    if (pattern.empty())
        return;
    std::string::size_type pos = 0;
    while ((pos = text.find(pattern, pos)) != std::string::npos) {
        text.replace(pos, pattern.size(), replacement);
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
        if (j == i)
            break;
        // Two bytes per character at most, never more than the UTF-8 form.
        std::string run(j - i, '\0');
        char* in = const_cast<char*>(utf8.data()) + i;
        std::size_t inLeft = j - i;
        char* to = &run[0];
        std::size_t toLeft = run.size();
        ok = iconv(cd, &in, &inLeft, &to, &toLeft) != static_cast<std::size_t>(-1) && inLeft == 0;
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
    char sep = path.find('\\') != std::string::npos ? '\\' : '/';
    return path.rfind(sep);
}

std::string directoryOf(const std::string& path)
{
    auto pos = lastSeparator(path);
    if (pos == std::string::npos)
        return ".";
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
    if (::mkdir(path.c_str(), 0777) == 0) {
        runfiles::createdFolder(path);
        return true;
    }
    if (errno != ENOENT)
        return isDirectory(path);  // already there, or refused for good
    std::string parent = directoryOf(path);
    if (parent.size() >= path.size() || parent == "." || parent.empty())
        return false;
    if (!makeDirectories(parent))
        return false;
    if (::mkdir(path.c_str(), 0777) == 0) {
        runfiles::createdFolder(path);
        return true;
    }
    return isDirectory(path);
}
