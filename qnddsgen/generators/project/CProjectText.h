#pragma once
// The fixed ".cproject" text of an Eclipse CDT managed-build executable.
#include <string>

std::string cprojectText(const std::string& projectName, bool cpp);
