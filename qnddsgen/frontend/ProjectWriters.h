#pragma once
// The project writers live beside the generators; the driver reaches them by
// project kind ("LINUXMAKEFILE", "LINUXECLIPSE", and "WIN" for every Visual
// Studio kind). A writer returns false when a file it had to write failed.
#include <functional>
#include <map>
#include <string>

using ProjectWriter = std::function<bool()>;

std::map<std::string, ProjectWriter>& projectWriters();
