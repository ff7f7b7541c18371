#pragma once
// Output text of a generator, written to its file in one piece. A large text
// moves its earlier lines to a temporary file as it grows, so that memory
// stays bounded whatever the size of the IDL.
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class CodeWriter
{
public:
    int level = 0;

    CodeWriter() = default;
    // A new, empty writer at the other's level: side texts built apart and
    // joined later keep the indentation of where they go.
    explicit CodeWriter(const CodeWriter& other) : level(other.level) {}
    CodeWriter& operator=(const CodeWriter&) = delete;
    ~CodeWriter();

    void dedent()
    {
        if (level > 0)
            --level;
    }
    void writeIndent()
    {
        if (level > 0)
            m_buffer.append(static_cast<std::size_t>(level) * 4, ' ');
    }
    void writeDimensions(const std::vector<std::int64_t>& dimensions);
    std::string text() const;
    void setText(const std::string& text);
    void clear();
    bool loadFile(const std::string& path);
    // False also when writing or closing fails; errno then tells why.
    bool writeToFile(const std::string& path) const;
    // Like writeToFile, for a template of the working folder: it stays there
    // for later runs, also when this run fails.
    bool writeTemplate(const std::string& path) const;
    // Like writeToFile, but adds the text at the end of an existing file.
    bool appendToFile(const std::string& path) const;
    // Like writeToFile, each piece of the text passed through `convert`
    // first; pieces end before a byte below 0x80, so no character is split.
    using Convert = bool (*)(const std::string& in, std::string& out);
    bool writeToFile(const std::string& path, Convert convert, bool* converted) const;

    // The file this text is for, and the conversion it is written with: a
    // large text then grows in that file directly, converted on the way, and
    // writing it to that path with that conversion adds only the rest.
    void forFile(const std::string& path, Convert convert);

    template <typename T>
    CodeWriter& operator<<(const T& v)
    {
        if constexpr (std::is_same_v<T, char> || std::is_same_v<T, signed char> || std::is_same_v<T, unsigned char>) {
            m_buffer.push_back(static_cast<char>(v));
        } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
            m_buffer.append(std::string_view(v));
        } else if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
            m_buffer += std::to_string(v);
        } else {
            std::ostringstream s;
            s << v;
            m_buffer += s.str();
        }
        spillIfLarge();
        return *this;
    }
    // An indented line of text with its line break.
    CodeWriter& line(std::string_view text)
    {
        // An empty line carries no indentation.
        if (!text.empty())
            writeIndent();
        m_buffer.append(text);
        m_buffer.push_back('\n');
        spillIfLarge();
        return *this;
    }

private:
    bool putFile(const std::string& path, const char* mode, Convert convert, bool* converted) const;
    void spillIfLarge()
    {
        if (m_buffer.size() >= kSpillAt && !m_spillFailed)
            spill();
    }
    void spill();
    void dropSpill();

    static constexpr std::size_t kSpillAt = 1 << 20;
    std::string m_buffer;
    // The text before m_buffer, whole lines, once the text grew large: in a
    // temporary file, or converted in the file named by forFile.
    // Written once the whole text went to its file.
    mutable std::FILE* m_spill = nullptr;
    std::string m_forPath;
    Convert m_forConvert = nullptr;
    mutable bool m_spillIsTarget = false;
    bool m_spillFailed = false;
};
