#pragma once
// Readers of the model configuration file (default "ModelConfig.xml"): the
// instance name, the task record and the local design. They only read, and
// every failure leaves the caller's default in place.
#include <string>

#include <rapidxml/rapidxml.hpp>

#include "AubCommonLib/AubTaskControl.h"
#include "Object.h"

// Elements nested deeper than this are refused before the parser, which
// recurses once per level, runs.
constexpr int kMaxConfigDepth = 1000;

// The first element of the zero-terminated text that opens deeper than
// maxDepth, or null: checked before the parser, which recurses per level.
const char* firstTooDeep(const char* text, int maxDepth);

// Resolves the file (the given path, a bare name through the configuration
// lookup, else "ModelConfig.xml") and returns the instance's name, storing
// the resolved path in *resolvedPath when it is read; defaultName otherwise.
std::string readModelInstanceName(const char* configFile, const std::string& defaultName,
                                  std::string* resolvedPath = nullptr);

// Fills the task record from the first "task" element; unchanged on failure.
void readTaskInfo(const std::string& path, TaskInfo* info);

// True when the file carries a local design and it was read into *design.
bool readDesignConfig(const std::string& path, aub::ModelInitDesign* design);

// One "input" or "output" element; false without a name or a topic.
bool readIO(aub::ModelIO& io, rapidxml::xml_node<>* node);

// The file carries no initial parameters: always false.
bool readPropertyConfig(const std::string& path, aub::ModelInitParam* param);

// The attribute's value, or the default when the element or the attribute
// is absent or the value is empty.
std::string attribute(rapidxml::xml_node<>* node, const char* name, const std::string& defaultValue);
