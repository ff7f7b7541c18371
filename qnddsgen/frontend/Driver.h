#pragma once
// The program's stages: command line, load and check, generate, QoS example, project.
#include <string>
#include <vector>

int qnddsgenMain(const std::vector<std::string>& arguments);
// Forgets configuration, context, log and scanner state between runs (tests, fuzzing).
void resetCompilerState();
