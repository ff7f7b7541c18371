#pragma once
// The fixed numbers of the ".cproject" element ids, per variant.
#include <string>

// Throws a text for a key without a number (a writer fault).
std::string cprojectId(bool cpp, const std::string& key);
