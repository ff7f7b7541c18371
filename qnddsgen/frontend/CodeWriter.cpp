#include "CodeWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "TextUtil.h"

#include "RunFiles.h"

namespace {

// A template is a page of text; larger ones are refused.
const long long kMaxTemplateBytes = 8LL << 20;

bool ascii(const char* p, std::size_t n)
{
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        if (word & 0x8080808080808080ULL)
            return false;
    }
    for (; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) >= 0x80)
            return false;
    return true;
}

// Writes `piece` (converted when asked) to `f`; a conversion failure sets *converted to false.
bool putPiece(std::FILE* f, const std::string& piece, CodeWriter::Convert convert, bool* converted)
{
    // An encoding of generated text leaves ASCII as it is.
    if (!convert || ascii(piece.data(), piece.size()))
        return std::fwrite(piece.data(), 1, piece.size(), f) == piece.size();
    std::string out;
    if (!convert(piece, out)) {
        if (converted)
            *converted = false;
        return false;
    }
    return std::fwrite(out.data(), 1, out.size(), f) == out.size();
}

// The length of the part of `s` that ends before its last byte below 0x80.
std::size_t wholeCharacters(const std::string& s)
{
    for (std::size_t i = s.size(); i > 0; --i)
        if (static_cast<unsigned char>(s[i - 1]) < 0x80)
            return i;
    return 0;
}

}  // namespace

CodeWriter::~CodeWriter() { dropSpill(); }

void CodeWriter::writeDimensions(const std::vector<std::int64_t>& dimensions)
{
    for (auto d : dimensions)
        m_buffer += "[" + std::to_string(static_cast<std::uint64_t>(d)) + "]";
}

std::string CodeWriter::text() const
{
    if (!m_spill)
        return m_buffer;
    std::string t;
    std::fflush(m_spill);
    std::rewind(m_spill);
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, m_spill)) > 0)
        t.append(buf, n);
    std::fseek(m_spill, 0, SEEK_END);
    return t + m_buffer;
}

void CodeWriter::setText(const std::string& text)
{
    dropSpill();
    m_buffer = text;
}

void CodeWriter::clear()
{
    dropSpill();
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    level = 0;
}

bool CodeWriter::loadFile(const std::string& path)
{
    // A template is the user's file: a device or a pipe must not hang the run.
    std::string text;
    if (!readRegularFile(path, kMaxTemplateBytes, text))
        return false;
    *this << text;
    return true;
}

void CodeWriter::forFile(const std::string& path, Convert convert)
{
    m_forPath = path;
    m_forConvert = convert;
}

void CodeWriter::spill()
{
    const std::size_t end = m_buffer.rfind('\n');
    if (end == std::string::npos)
        return;
    if (!m_spill) {
        m_spillIsTarget = false;
        if (!m_forPath.empty()) {
            m_spill = runfiles::openToWrite(m_forPath, "w+");
            m_spillIsTarget = m_spill != nullptr;
        }
        if (!m_spill)
            m_spill = std::tmpfile();
        if (!m_spill)
            return;  // no file to grow in: the text stays in memory
    }
    const std::string_view piece(m_buffer.data(), end + 1);
    std::string converted;
    bool ok = true;
    if (m_spillIsTarget && m_forConvert && !ascii(piece.data(), piece.size())) {
        // Lines end in '\n', so the piece ends with a whole character.
        ok = m_forConvert(std::string(piece), converted);
    } else {
        converted.clear();
    }
    const std::string_view out = converted.empty() ? piece : std::string_view(converted);
    if (!ok || std::fwrite(out.data(), 1, out.size(), m_spill) != out.size()) {
        // The file may hold part of the piece: the write of the whole text fails.
        m_spillFailed = true;
        return;
    }
    m_buffer.erase(0, end + 1);
}

void CodeWriter::dropSpill()
{
    if (m_spill)
        std::fclose(m_spill);
    if (m_spill && m_spillIsTarget)
        std::remove(m_forPath.c_str());  // a file left half grown
    m_spill = nullptr;
    m_spillIsTarget = false;
    m_spillFailed = false;
}

bool CodeWriter::writeToFile(const std::string& path) const { return putFile(path, "w", nullptr, nullptr); }

bool CodeWriter::writeTemplate(const std::string& path) const
{
    const bool ok = writeToFile(path);
    runfiles::keep(path);
    return ok;
}

bool CodeWriter::appendToFile(const std::string& path) const { return putFile(path, "a", nullptr, nullptr); }

bool CodeWriter::writeToFile(const std::string& path, Convert convert, bool* converted) const
{
    return putFile(path, "w", convert, converted);
}

bool CodeWriter::putFile(const std::string& path, const char* mode, Convert convert, bool* converted) const
{
    if (converted)
        *converted = true;
    if (m_spillFailed || (m_spillIsTarget && path == m_forPath && (convert != m_forConvert || mode[0] != 'w'))) {
        errno = m_spillFailed ? EIO : EINVAL;
        return false;
    }
    if (m_spillIsTarget && path == m_forPath) {
        // The file holds the text up to the buffer already, converted: add the rest.
        std::FILE* f = m_spill;
        m_spill = nullptr;
        m_spillIsTarget = false;
        bool ok = !std::ferror(f) && putPiece(f, m_buffer, convert, converted);
        int saved = errno;
        if (std::fclose(f) != 0)
            ok = false;
        else if (!ok)
            errno = saved;
        if (!ok)
            std::remove(path.c_str());
        return ok;
    }
    std::FILE* f = runfiles::openToWrite(path, mode);
    if (!f)
        return false;
    bool ok = true;
    if (m_spill) {
        std::fflush(m_spill);
        std::rewind(m_spill);
        std::string piece;
        char buf[1 << 16];
        std::size_t n;
        while (ok && (n = std::fread(buf, 1, sizeof buf, m_spill)) > 0) {
            if (piece.empty() && (!convert || ascii(buf, n))) {
                ok = std::fwrite(buf, 1, n, f) == n;
                continue;
            }
            piece.append(buf, n);
            const std::size_t whole = convert ? wholeCharacters(piece) : piece.size();
            ok = putPiece(f, piece.substr(0, whole), convert, converted);
            piece.erase(0, whole);
        }
        ok = ok && !std::ferror(m_spill);
        std::fseek(m_spill, 0, SEEK_END);
        if (ok)
            ok = putPiece(f, piece + m_buffer, convert, converted);
    } else {
        ok = putPiece(f, m_buffer, convert, converted);
    }
    int saved = errno;
    if (std::fclose(f) != 0)
        ok = false;
    else if (!ok)
        errno = saved;
    // Text that could not be converted leaves no file behind.
    if (converted && !*converted && mode[0] == 'w')
        std::remove(path.c_str());
    return ok;
}
