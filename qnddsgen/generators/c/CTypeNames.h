#pragma once
// C names of IDL types and the naming helpers every C emitter shares.
#include <string>

#include "TypeInfo.h"

std::string cTypeName(const TypeRef& type);
std::string memberVariableStem(const std::string& expression);
std::string baseTypePrintfFormat(const std::string& idlName);
