#include "QNFileSystem.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <memory>

namespace base {

namespace {

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

const int64_t kMaxReadSize = 2147483647;

}  // namespace

CByteArray CFileSystem::readAll(const std::string& src, bool* isOk)
{
    if (isOk != nullptr)
        *isOk = false;
    if (src.empty())
        return CByteArray();
    try {
        std::unique_ptr<FILE, FileCloser> f(std::fopen(src.c_str(), "rb"));
        if (!f)
            return CByteArray();
        if (fseeko(f.get(), 0, SEEK_END) != 0)
            return CByteArray();
        const int64_t fileSize = ftello(f.get());
        if (fileSize < 0)
            return CByteArray();
        if (fileSize >= kMaxReadSize) {
            // Reported through isOk and an empty result, never as contents.
            std::fprintf(stderr, "the file is too big: %s\n", src.c_str());
            return CByteArray();
        }
        if (fseeko(f.get(), 0, SEEK_SET) != 0)
            return CByteArray();
        const int n = static_cast<int>(fileSize);
        CByteArray data(n);
        if (n > 0 && std::fread(data.data(), 1, static_cast<size_t>(n), f.get()) != static_cast<size_t>(n))
            return CByteArray();  // shrank or unreadable meanwhile
        if (isOk != nullptr)
            *isOk = true;
        return data;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return CByteArray();
    }
}

bool CFileSystem::writeAll(const std::string& src, const CByteArray& data)
{
    if (src.empty() || data.isEmpty())
        return false;
    try {
        if (!makeDir(src))
            return false;
        std::ofstream out(src, std::ios::binary | std::ios::trunc);
        if (!out.is_open())
            return false;
        out.write(data.constData(), data.size());
        out.close();
        return !out.fail();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return false;
    }
}

bool CFileSystem::writeText(const std::string& path, const char* data, int len, Charset dest,
                            bool bom, bool tabAsWs)
{
    if (path.empty() || data == nullptr || len < 1)
        return false;
    try {
        if (!makeDir(path))
            return false;
        std::string text;
        text.reserve(static_cast<size_t>(len));
        for (int i = 0; i < len; ++i) {
            const char c = data[i];
            if (c == '\r' && i + 1 < len && data[i + 1] == '\n')
                continue;  // "\r\n" becomes "\n"; a lone carriage return stays
            if (c == '\t' && tabAsWs)
                text.append(4, ' ');
            else
                text.push_back(c);
        }
        // Converted before the file is opened, so a failed conversion leaves
        // an existing file as it was.
        const std::string converted = qnEncodingConvert(text, UTF8, dest);
        if (converted.empty())
            return false;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out.is_open())
            return false;
        if (bom)
            out.write("\xEF\xBB\xBF", 3);
        out.write(converted.data(), static_cast<std::streamsize>(converted.size()));
        out.flush();
        return out.good();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return false;
    }
}

}  // namespace base
