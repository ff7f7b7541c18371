#pragma once
// In-memory output text of a generator, written to its file in one piece.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

class CodeWriter
{
public:
    int level = 0;

    CodeWriter() = default;
    // A new, empty writer at the other's level: side texts built apart and
    // joined later keep the indentation of where they go.
    explicit CodeWriter(const CodeWriter& other) : level(other.level) {}

    void dedent()
    {
        if (level > 0)
            --level;
    }
    void writeIndent();
    void writeDimensions(const std::vector<std::int64_t>& dimensions);
    std::string text() const { return m_buffer.str(); }
    void setText(const std::string& text);
    void clear();
    bool loadFile(const std::string& path);
    // False also when writing or closing fails; errno then tells why.
    bool writeToFile(const std::string& path) const;
    // Like writeToFile, but adds the text at the end of an existing file.
    bool appendToFile(const std::string& path) const;

    template <typename T>
    CodeWriter& operator<<(const T& v)
    {
        m_buffer << v;
        return *this;
    }
    // An indented line of text with its line break.
    CodeWriter& line(const std::string& text)
    {
        // An empty line carries no indentation.
        if (!text.empty())
            writeIndent();
        m_buffer << text << "\n";
        return *this;
    }

private:
    bool putFile(const std::string& path, const char* mode) const;

    std::ostringstream m_buffer;
};
