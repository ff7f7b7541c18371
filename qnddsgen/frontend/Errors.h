#pragma once
// Semantic errors of the checking pass, thrown by value. The family does not
// derive from std::exception on purpose: the driver catches it first.
#include <string>

namespace err {

class DDSGenException
{
public:
    DDSGenException(std::string file, std::string module) : m_file(std::move(file)), m_module(std::move(module)) {}
    virtual ~DDSGenException() = default;
    virtual std::string message() const { return m_message; }

    const std::string& file() const { return m_file; }
    const std::string& module() const { return m_module; }
    bool located() const { return m_located; }
    // Appends " (<path>:<line>:<column>)" once.
    void locate(const std::string& path, int line, int column);

protected:
    std::string m_file;
    std::string m_module;
    std::string m_message;
    bool m_located = false;
};

class NameConflict : public DDSGenException
{
public:
    NameConflict(std::string file, std::string module, std::string name, std::string definedAs,
                 std::string otherType, std::string otherFile, std::string otherModule);
};

class InvalidTypeRef : public DDSGenException
{
public:
    InvalidTypeRef(std::string file, std::string module, std::string type, std::string declaredAs,
                   std::string combinationType, std::string member);
};

class TypeNotFound : public DDSGenException
{
public:
    TypeNotFound(std::string file, std::string module, std::string type, std::string combinationType,
                 std::string member);
};

class InvalidValue : public DDSGenException
{
public:
    InvalidValue(std::string file, std::string module, std::string expected, std::string actual,
                 std::string valueName);
};

class PropertyConflict : public DDSGenException
{
public:
    PropertyConflict(std::string file, std::string module, std::string property, std::string otherProperty,
                     std::string rule);
};

class UnresolvedSymbol : public DDSGenException
{
public:
    UnresolvedSymbol(std::string file, std::string module, std::string symbol, std::string usedIn);
};

class UnsupportedFeature : public DDSGenException
{
public:
    UnsupportedFeature(std::string file, std::string module, std::string feature, std::string location);
};

}  // namespace err
