// Untrusted property texts through the configuration value parsers and the
// four sysctl setters. Input: lines; each line is parsed as an integer, a
// duration and a clock setting, and every "name=value" line becomes a property
// of the list handed to the setters. Keys that open files or switch the whole
// process (clock devices, the identification file, the clock, the memory
// mode) are left out.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "QuietDdsLog.h"
#include "SystemConfiguration.h"

namespace {

const bool g_quiet = fuzzsupport::quietDdsLog();

bool leftOut(const std::string& name, const std::string& value)
{
    return name.find("identification_path") != std::string::npos || name.find("clock_id") != std::string::npos ||
           name.find("mem_mode") != std::string::npos || value.find("dev") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)g_quiet;
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    DDS_PropertyQosPolicy policy;
    for (const std::string& line : lines) {
        std::string l(line.c_str()); /* up to an embedded NUL */
        (void)QNDDSSystemConfigCharToInt(l.c_str());
        DDS_Duration_t d = {0, 0};
        (void)QNDDSSystemConfigCharToDuration(l.c_str(), &d);
        if (l.find("dev") == std::string::npos) {
            QNDDSSystemConfig scratch;
            QNDDSSystemGlobalConfigInitialize(&scratch);
            (void)QNDDSSystemConfigCharToClockid(l.c_str(), &scratch);
        }
        size_t eq = l.find('=');
        if (eq == std::string::npos) continue;
        std::string name = l.substr(0, eq);
        std::string value = l.substr(eq + 1);
        if (leftOut(name, value)) continue;
        DDS_Property_t p;
        p.name = const_cast<char*>(name.c_str());
        p.value = const_cast<char*>(value.c_str());
        p.propagate = 0;
        p.owned = 0;
        DDS_PropertySeq_append_autosize(&policy.value, &p);
    }
    QNDDSSystemConfig global;
    QNDDSSystemGlobalConfigInitialize(&global);
    QNDDSSystemConfigSetGlobalConfig(&global, policy);
    QNDDSSystemDomainParticipantConfig dp;
    QNDDSSystemDomainParticipantConfigInitialize(&dp);
    QNDDSSystemConfigSetDomainParticipantConfig(&dp, policy);
    QNDDSSystemDataWriterConfig dw;
    QNDDSSystemDataWriterConfigInitialize(&dw, false);
    QNDDSSystemConfigSetDataWriterConfig(&dw, policy);
    QNDDSSystemDataReaderConfig dr;
    QNDDSSystemDataReaderConfigInitialize(&dr);
    QNDDSSystemConfigSetDataReaderConfig(&dr, policy);
    return 0;
}
