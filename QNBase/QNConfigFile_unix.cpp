#include "QNConfigFile_p.h"

#include "QNGlobal.h"

namespace base {
namespace details {

char configSeparator()
{
    return '/';
}

void appendUserConfigCandidates(std::vector<std::string>& candidates, const std::string& type2)
{
    const std::string home = qnGetEnvironmentValue("HOME");
    if (!home.empty())
        candidates.push_back(home + "/.qnconfig/" + type2);
    candidates.push_back("/etc/qnconfig/" + type2);
}

}  // namespace details
}  // namespace base
