#pragma once
// Text conversions between the library's character sets (texts inside the
// library are UTF-8) and the platform's wide strings.
#include <string>

namespace base {

enum Charset {
    Default = 0,  // the current locale's character set
    UTF8 = 1,
    GB2312 = 2,
    NativeCharset = UTF8,
};

namespace details {
// Converter name of a charset; unknown values mean the locale's set.
const char* getCodecName(Charset charset);
}  // namespace details

// Every failure gives an empty result: one bad character empties it all.
std::string qnWideCharToMultiByte(const std::wstring& s, Charset charset);
std::wstring qnMultiByteToWideChar(const std::string& s, Charset charset);
std::string qnEncodingConvert(const std::string& s, Charset from, Charset to);

void qnInitializeConsoleForUtf8();

}  // namespace base
