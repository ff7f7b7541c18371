#include "QNEncoding.h"

#include <cerrno>
#include <iconv.h>
#include <limits>
#include <vector>

namespace base {

namespace {

const char* const kWideName = "wchar_t";

// One converter per call; nothing is cached, so calls never share state.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (ok())
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts all of [in, in + inSize) into out; false on any error,
    // including output beyond the room given.
    bool run(const char* in, size_t inSize, char* out, size_t outSize, size_t* produced)
    {
        char* inPtr = const_cast<char*>(in);
        char* outPtr = out;
        size_t inLeft = inSize;
        size_t outLeft = outSize;
        if (iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1))
            return false;
        if (inLeft != 0)
            return false;
        // Flush any shift state.
        if (iconv(m_cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1))
            return false;
        *produced = outSize - outLeft;
        return true;
    }

private:
    iconv_t m_cd;
};

}  // namespace

std::string qnWideCharToMultiByte(const std::wstring& s, Charset charset)
{
    if (s.empty())
        return std::string();
    if (s.size() > (std::numeric_limits<size_t>::max() - 6) / 6)
        return std::string();
    Converter cv(details::getCodecName(charset), kWideName);
    if (!cv.ok())
        return std::string();
    std::vector<char> out(s.size() * 6 + 6, '\0');
    size_t produced = 0;
    if (!cv.run(reinterpret_cast<const char*>(s.c_str()), (s.size() + 1) * sizeof(wchar_t),
                out.data(), out.size(), &produced))
        return std::string();
    return std::string(out.data());
}

std::wstring qnMultiByteToWideChar(const std::string& s, Charset charset)
{
    if (s.empty())
        return std::wstring();
    Converter cv(kWideName, details::getCodecName(charset));
    if (!cv.ok())
        return std::wstring();
    std::vector<wchar_t> out(s.size() + 1, L'\0');
    size_t produced = 0;
    if (!cv.run(s.c_str(), s.size() + 1, reinterpret_cast<char*>(out.data()),
                out.size() * sizeof(wchar_t), &produced))
        return std::wstring();
    return std::wstring(out.data());
}

std::string qnEncodingConvert(const std::string& s, Charset from, Charset to)
{
    if (s.empty())
        return std::string();
    if (s.size() > std::numeric_limits<size_t>::max() / 4)
        return std::string();
    Converter cv(details::getCodecName(to), details::getCodecName(from));
    if (!cv.ok())
        return std::string();
    std::string out(s.size() * 4, '\0');
    size_t produced = 0;
    if (!cv.run(s.data(), s.size(), &out[0], out.size(), &produced))
        return std::string();
    out.resize(produced);
    return out;
}

void qnInitializeConsoleForUtf8() {}

}  // namespace base
