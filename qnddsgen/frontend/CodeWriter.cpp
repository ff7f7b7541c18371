#include "CodeWriter.h"

#include <cerrno>
#include <cstdio>
#include <fstream>

void CodeWriter::writeIndent()
{
    for (int i = 0; i < level; ++i)
        m_buffer << "    ";
}

void CodeWriter::writeDimensions(const std::vector<std::int64_t>& dimensions)
{
    for (auto d : dimensions)
        m_buffer << "[" << static_cast<std::uint64_t>(d) << "]";
}

void CodeWriter::setText(const std::string& text)
{
    m_buffer.str(std::string());
    m_buffer.clear();
    m_buffer << text;
}

void CodeWriter::clear()
{
    setText(std::string());
    level = 0;
}

bool CodeWriter::loadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    m_buffer << in.rdbuf();
    return true;
}

bool CodeWriter::writeToFile(const std::string& path) const { return putFile(path, "w"); }

bool CodeWriter::appendToFile(const std::string& path) const { return putFile(path, "a"); }

bool CodeWriter::putFile(const std::string& path, const char* mode) const
{
    std::FILE* f = std::fopen(path.c_str(), mode);
    if (!f)
        return false;
    const std::string t = m_buffer.str();
    bool ok = std::fwrite(t.data(), 1, t.size(), f) == t.size();
    int saved = errno;
    if (std::fclose(f) != 0)
        ok = false;
    else if (!ok)
        errno = saved;
    return ok;
}
