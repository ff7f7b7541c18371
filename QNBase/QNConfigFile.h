#pragma once
// Finds the configuration file and keeps the process-wide current one.
#include <string>
#include <vector>

namespace base {

// type1 is looked for in the program-related folders ("config" below them
// unless nodir), type2 in the user and system folders; an empty type2
// searches only the program-related ones. Empty when nothing readable exists.
std::string qnGetConfigFile(const std::string& type1, const std::string& type2, bool nodir);

// The paths qnGetConfigFile tries, in its order: what a message names when
// nothing was found.
std::vector<std::string> qnConfigFileCandidates(const std::string& type1, const std::string& type2, bool nodir);

// The candidates on one line, separated by "; ".
std::string qnJoinConfigCandidates(const std::vector<std::string>& candidates);

// Makes an existing path the current configuration file.
void qnSetCurrentConfigFile(const std::string& path);

// The current configuration file, looked up as "config.ini" while none is known.
std::string qnGetCurrentConfigFile();

}  // namespace base
