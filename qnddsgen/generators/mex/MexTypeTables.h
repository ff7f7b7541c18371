#pragma once
// The words the MEX conversion code uses for IDL base types: the MATLAB check
// and class words and the C++ type names.
#include <cstdint>
#include <string>

#include "TypeInfo.h"

struct StringTriple
{
    std::string key;
    std::string first;
    std::string second;
};

// "Numeric" or "Logical"; empty for a type without MATLAB class.
std::string mexCheckTypeName(const BaseTypeInfo* type);
// The class word as in mxIsInt32 (upper false) or mxINT32_CLASS (upper true).
std::string mexClassName(const BaseTypeInfo* type, bool upper);
// The C++ name of the base type ("::DDS_Long").
std::string mexCTypeName(const BaseTypeInfo* type);
// The C type a MATLAB array of the base type's class holds, read through mxGetData.
std::string mexDataTypeName(const BaseTypeInfo* type);

std::string uintToString(std::uint32_t value);
std::string intToString(std::int32_t value);
