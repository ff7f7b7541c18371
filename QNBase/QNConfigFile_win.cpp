#include "QNConfigFile_p.h"

#include "QNGlobal.h"

namespace base {
namespace details {

char configSeparator()
{
    return '\\';
}

// No system folder on Windows: the roots of the first three drives instead.
void appendUserConfigCandidates(std::vector<std::string>& candidates, const std::string& type2)
{
    const std::string profile = qnGetEnvironmentValue("USERPROFILE");
    if (!profile.empty())
        candidates.push_back(profile + "\\.qnconfig\\" + type2);
    for (const char* drive : {"C:", "D:", "E:"})
        candidates.push_back(std::string(drive) + "\\.qnconfig\\" + type2);
}

}  // namespace details
}  // namespace base
