#pragma once
// The platform's part of the configuration-file search (QNConfigFile_unix,
// QNConfigFile_win).
#include <string>
#include <vector>

namespace base {
namespace details {

char configSeparator();
// The user's and the system's candidates for type2, in search order.
void appendUserConfigCandidates(std::vector<std::string>& candidates, const std::string& type2);

}  // namespace details
}  // namespace base
