#include "QNEncoding.h"

#include <cstdlib>
#include <iostream>
#include <memory>
#include <streambuf>
#include <windows.h>

namespace base {

namespace {

UINT codePage(Charset charset)
{
    switch (charset) {
    case UTF8:
        return CP_UTF8;
    case GB2312:
        return 936;
    default:
        return CP_ACP;
    }
}

// Reads the console as UTF-16 and hands UTF-8 to std::cin.
class Utf8Streambuf : public std::streambuf {
public:
    Utf8Streambuf(int count, bool ctrlZ)
        : inputHandle(GetStdHandle(STD_INPUT_HANDLE)),
          utf8Capacity(2 * count),
          utf8Buffer(static_cast<char*>(std::malloc(static_cast<size_t>(2 * count)))),
          wideCapacity(count),
          wideBuffer(static_cast<wchar_t*>(std::malloc(static_cast<size_t>(count) * sizeof(wchar_t)))),
          stopAtCtrlZ(ctrlZ),
          atEnd(false)
    {
    }
    ~Utf8Streambuf() override
    {
        std::free(utf8Buffer);
        std::free(wideBuffer);
    }
    Utf8Streambuf(const Utf8Streambuf&) = delete;
    Utf8Streambuf& operator=(const Utf8Streambuf&) = delete;

protected:
    int_type underflow() override
    {
        if (atEnd) {
            setg(nullptr, nullptr, nullptr);
            return traits_type::eof();
        }
        if (gptr() != nullptr && gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        DWORD read = 0;
        if (utf8Buffer != nullptr && wideBuffer != nullptr &&
            ReadConsoleW(inputHandle, wideBuffer, static_cast<DWORD>(wideCapacity), &read, nullptr) &&
            read > 0) {
            if (stopAtCtrlZ) {
                for (DWORD i = 0; i < read; ++i) {
                    if (wideBuffer[i] == 26) {
                        read = i;
                        atEnd = true;
                        break;
                    }
                }
            }
            if (read > 0) {
                const int n = WideCharToMultiByte(CP_UTF8, 0, wideBuffer, static_cast<int>(read),
                                                  utf8Buffer, utf8Capacity, nullptr, nullptr);
                setg(utf8Buffer, utf8Buffer, utf8Buffer + (n > 0 ? n : 0));
                return n > 0 ? traits_type::to_int_type(*utf8Buffer) : traits_type::eof();
            }
        }
        atEnd = true;
        setg(nullptr, nullptr, nullptr);
        return traits_type::eof();
    }

private:
    HANDLE inputHandle;
    int utf8Capacity;
    char* utf8Buffer;
    int wideCapacity;
    wchar_t* wideBuffer;
    bool stopAtCtrlZ;
    bool atEnd;
};

std::unique_ptr<Utf8Streambuf> consoleReader;

}  // namespace

std::string qnWideCharToMultiByte(const std::wstring& s, Charset charset)
{
    if (s.empty())
        return std::string();
    const UINT cp = codePage(charset);
    const int n = WideCharToMultiByte(cp, 0, s.data(), static_cast<int>(s.size()), nullptr, 0,
                                      nullptr, nullptr);
    if (n <= 0)
        return std::string();
    std::string out(static_cast<size_t>(n), '\0');
    if (WideCharToMultiByte(cp, 0, s.data(), static_cast<int>(s.size()), &out[0], n, nullptr,
                            nullptr) != n)
        return std::string();
    return out;
}

std::wstring qnMultiByteToWideChar(const std::string& s, Charset charset)
{
    if (s.empty())
        return std::wstring();
    const UINT cp = codePage(charset);
    const int n = MultiByteToWideChar(cp, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    if (n <= 0)
        return std::wstring();
    std::wstring out(static_cast<size_t>(n), L'\0');
    if (MultiByteToWideChar(cp, 0, s.data(), static_cast<int>(s.size()), &out[0], n) != n)
        return std::wstring();
    return out;
}

std::string qnEncodingConvert(const std::string& s, Charset from, Charset to)
{
    if (s.empty() || from == to)
        return s;
    return qnWideCharToMultiByte(qnMultiByteToWideChar(s, from), to);
}

void qnInitializeConsoleForUtf8()
{
    SetConsoleCP(CP_UTF8);
    SetConsoleOutputCP(CP_UTF8);
    if (!consoleReader)
        consoleReader.reset(new Utf8Streambuf(4096, true));
    std::cin.rdbuf(consoleReader.get());
}

}  // namespace base
