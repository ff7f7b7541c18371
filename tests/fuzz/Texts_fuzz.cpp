// Untrusted text through the readers of configuration files and of texts in
// other character sets, and the address validators: nothing may crash, read
// past the text or loop forever.
//
// Input: [kind] text...   kind % 3: INI text, character-set conversion,
// address and MAC validators.
#include <cstddef>
#include <cstdint>
#include <string>

#include "QNBase/QNEncoding.h"
#include "QNBase/QNINIReader.h"
#include "QNBase/QNNetworkUtility.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

void iniText(const std::string& text) {
    base::CINIReader ini(text.data(), text.size());
    (void)ini.parseError();
    // Ask for a section and a name the text itself may hold: "[s]" and "n=".
    const size_t open = text.find('[');
    const size_t close = text.find(']', open == std::string::npos ? 0 : open);
    const std::string section =
        open != std::string::npos && close != std::string::npos ? text.substr(open + 1, close - open - 1) : "";
    const size_t eq = text.find('=');
    const size_t lineStart = eq == std::string::npos ? 0 : text.rfind('\n', eq);
    const std::string name = eq == std::string::npos ? "" :
        text.substr(lineStart == std::string::npos ? 0 : lineStart + 1,
                    eq - (lineStart == std::string::npos ? 0 : lineStart + 1));
    (void)ini.get(section, name, "d");
    (void)ini.getString(section, name, "d");
    (void)ini.getInteger(section, name, 7);
    (void)ini.getReal(section, name, 1.5);
    (void)ini.getBoolean(section, name, true);
    (void)ini.hasSection(section);
    (void)ini.hasValue(section, name);
}

void charsets(const std::string& text) {
    const base::Charset sets[] = {base::UTF8, base::GB2312, base::Default};
    for (base::Charset from : sets) {
        const std::wstring wide = base::qnMultiByteToWideChar(text, from);
        (void)base::qnWideCharToMultiByte(wide, base::UTF8);
        for (base::Charset to : sets) (void)base::qnEncodingConvert(text, from, to);
    }
    // What UTF-8 decoding accepted comes back unchanged, up to the first
    // null character, where both directions stop.
    const std::wstring wide = base::qnMultiByteToWideChar(text, base::UTF8);
    if (!wide.empty()) check(base::qnWideCharToMultiByte(wide, base::UTF8) == std::string(text.c_str()));
}

void addresses(const std::string& text) {
    (void)base::CNetworkUtility::addressIsValid(text);
    (void)base::CNetworkUtility::macAddressIsValid(text);
    (void)base::CNetworkUtility::isMulticastAddress(text);
    (void)base::CNetworkUtility::convert(text);
    (void)base::CNetworkUtility::isLoopbackAddress(base::CNetworkUtility::convert(text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 8192) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
    case 0: iniText(text); break;
    case 1: charsets(text); break;
    default: addresses(text); break;
    }
    return 0;
}
