#include "MexTypeTables.h"

#include <cstdio>
#include <map>

namespace {

const std::string& lookup(const std::map<std::string, std::string>& table, const BaseTypeInfo* type)
{
    static const std::string none;
    if (!type)
        return none;
    auto it = table.find(type->name);
    return it == table.end() ? none : it->second;
}

}  // namespace

std::string mexCheckTypeName(const BaseTypeInfo* type)
{
    static const std::map<std::string, std::string> table = {
        {"octet", "Numeric"},         {"char", "Numeric"},          {"short", "Numeric"},
        {"long", "Numeric"},          {"long long", "Numeric"},     {"unsigned short", "Numeric"},
        {"unsigned long", "Numeric"}, {"unsigned long long", "Numeric"}, {"float", "Numeric"},
        {"double", "Numeric"},        {"long double", "Numeric"},   {"boolean", "Logical"}};
    return lookup(table, type);
}

std::string mexClassName(const BaseTypeInfo* type, bool upper)
{
    static const std::map<std::string, StringTriple> table = [] {
        std::map<std::string, StringTriple> t;
        for (const StringTriple& e : {StringTriple{"octet", "Uint8", "UINT8"}, StringTriple{"char", "Uint8", "UINT8"},
                                      StringTriple{"short", "Int16", "INT16"}, StringTriple{"long", "Int32", "INT32"},
                                      StringTriple{"long long", "Int64", "INT64"},
                                      StringTriple{"unsigned short", "Uint16", "UINT16"},
                                      StringTriple{"unsigned long", "Uint32", "UINT32"},
                                      StringTriple{"unsigned long long", "Uint64", "UINT64"},
                                      StringTriple{"float", "Single", "SINGLE"},
                                      StringTriple{"double", "Double", "DOUBLE"},
                                      // The C++ code holds a long double as a DDS_Double.
                                      StringTriple{"long double", "Double", "DOUBLE"},
                                      StringTriple{"boolean", "Logical", "LOGICAL"}})
            t[e.key] = e;
        return t;
    }();
    if (!type)
        return std::string();
    auto it = table.find(type->name);
    if (it == table.end())
        return std::string();
    return upper ? it->second.second : it->second.first;
}

std::string mexCTypeName(const BaseTypeInfo* type)
{
    static const std::map<std::string, std::string> table = {
        {"octet", "::DDS_Octet"},       {"char", "::DDS_Char"},
        {"short", "::DDS_Short"},       {"long", "::DDS_Long"},
        {"long long", "::DDS_LongLong"}, {"unsigned short", "::DDS_UShort"},
        {"unsigned long", "::DDS_ULong"}, {"unsigned long long", "::DDS_ULongLong"},
        {"float", "::DDS_Float"},       {"double", "::DDS_Double"},
        {"long double", "::DDS_Double"}, {"boolean", "::DDS_Boolean"},
        {"void", "void"}};
    return lookup(table, type);
}

std::string mexDataTypeName(const BaseTypeInfo* type)
{
    static const std::map<std::string, std::string> table = {
        {"octet", "uint8_T"},          {"char", "uint8_T"},          {"short", "int16_T"},
        {"long", "int32_T"},           {"long long", "int64_T"},     {"unsigned short", "uint16_T"},
        {"unsigned long", "uint32_T"}, {"unsigned long long", "uint64_T"}, {"float", "mxSingle"},
        {"double", "mxDouble"},        {"long double", "mxDouble"},  {"boolean", "mxLogical"}};
    return lookup(table, type);
}

std::string uintToString(std::uint32_t value)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%u", value);
    return buf;
}

std::string intToString(std::int32_t value)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d", value);
    return buf;
}
