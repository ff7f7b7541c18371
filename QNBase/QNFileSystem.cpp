#include "QNFileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <memory>

#include "QNFileSystem_p.h"

namespace base {

namespace {

const int64_t kMaxReadSize = 2147483647;

}  // namespace

CByteArray CFileSystem::readAll(const std::string& src, bool* isOk)
{
    if (isOk != nullptr)
        *isOk = false;
    if (src.empty())
        return CByteArray();
    try {
        CByteArray data;
        switch (readRegular(src, kMaxReadSize - 1, &data)) {
        case FileRefusal::None:
            if (isOk != nullptr)
                *isOk = true;
            return data;
        case FileRefusal::TooLarge:
            // Reported through isOk and an empty result, never as contents.
            std::fprintf(stderr, "the file is too big: %s\n", src.c_str());
            break;
        case FileRefusal::NotRegular:
            std::fprintf(stderr, "the file is not a regular file: %s\n", src.c_str());
            break;
        default:
            break;  // missing, or unreadable meanwhile
        }
        return CByteArray();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return CByteArray();
    }
}

FileRefusal CFileSystem::readRegular(const std::string& src, int64_t maxBytes, CByteArray* out, std::string* why)
{
    out->clear();
    auto refuse = [&](FileRefusal r, const std::string& reason) {
        if (why != nullptr)
            *why = "\"" + src + "\" " + reason;
        return r;
    };
    if (maxBytes < 0 || maxBytes >= kMaxReadSize)
        maxBytes = kMaxReadSize - 1;
    bool regular = false;
    int64_t size = 0;
    const int fd = src.empty() ? -1 : details::openToRead(src, &regular, &size);
    if (fd < 0)
        return refuse(FileRefusal::CannotOpen, std::string("cannot be opened: ") + std::strerror(errno));
    struct Closer {
        int fd;
        ~Closer() { details::closeFile(fd); }
    } closer{fd};
    if (!regular)
        return refuse(FileRefusal::NotRegular, "is not a regular file");
    if (size > maxBytes)
        return refuse(FileRefusal::TooLarge, "has " + std::to_string(size) + " bytes, more than the " +
                                                 std::to_string(maxBytes) + " it may have");
    // One byte beyond the size shows a file that grew meanwhile.
    CByteArray data(static_cast<int>(size) + 1);
    int64_t got = 0;
    for (;;) {
        if (got == data.size()) {
            if (got > maxBytes)
                return refuse(FileRefusal::TooLarge, "grew past " + std::to_string(maxBytes) + " bytes while read");
            data.resize(static_cast<int>(std::min<int64_t>(maxBytes + 1, got * 2 + 1)));
        }
        const int64_t n = details::readSome(fd, data.data() + got, static_cast<size_t>(data.size() - got));
        if (n < 0)
            return refuse(FileRefusal::ReadFailed, std::string("cannot be read: ") + std::strerror(errno));
        if (n == 0)
            break;
        got += n;
    }
    if (got > maxBytes)
        return refuse(FileRefusal::TooLarge, "grew past " + std::to_string(maxBytes) + " bytes while read");
    data.resize(static_cast<int>(got));
    *out = data;
    return FileRefusal::None;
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
