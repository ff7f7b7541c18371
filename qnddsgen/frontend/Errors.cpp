#include "Errors.h"

namespace err {

void DDSGenException::locate(const std::string& path, int line, int column)
{
    if (m_located)
        return;
    m_located = true;
    m_message += " (" + path + ":" + std::to_string(line) + ":" + std::to_string(column) + ")";
}

static std::string modFile(const std::string& module, const std::string& file)
{
    return " in module \"" + module + "\" in file \"" + file + "\"";
}

static std::string memberAndCombination(const std::string& member, const std::string& combination)
{
    std::string out;
    if (!member.empty())
        out += " for member \"" + member + "\"";
    if (!combination.empty())
        out += " in combination type \"" + combination + "\"";
    return out;
}

NameConflict::NameConflict(std::string file, std::string module, std::string name, std::string definedAs,
                           std::string otherType, std::string otherFile, std::string otherModule)
    : DDSGenException(std::move(file), std::move(module))
{
    m_message = "Name \"" + name + "\" defined as type \"" + definedAs + "\" in module \"" + m_module +
        "\" in file \"" + m_file + "\" conflicted with another definition with type \"" + otherType + "\"";
    if (!otherModule.empty())
        m_message += " in module \"" + otherModule + "\"";
    if (!otherFile.empty())
        m_message += " in file \"" + otherFile + "\"";
}

InvalidTypeRef::InvalidTypeRef(std::string file, std::string module, std::string type, std::string declaredAs,
                               std::string combinationType, std::string member)
    : DDSGenException(std::move(file), std::move(module))
{
    m_message = "Can not use type \"" + type + "\" declared as \"" + declaredAs + "\"" +
        memberAndCombination(member, combinationType) + modFile(m_module, m_file);
}

TypeNotFound::TypeNotFound(std::string file, std::string module, std::string type, std::string combinationType,
                           std::string member)
    : DDSGenException(std::move(file), std::move(module))
{
    m_message = "Can not refer type \"" + type + "\"" + memberAndCombination(member, combinationType) +
        modFile(m_module, m_file);
}

InvalidValue::InvalidValue(std::string file, std::string module, std::string expected, std::string actual,
                           std::string valueName)
    : DDSGenException(std::move(file), std::move(module))
{
    m_message = "Value \"" + valueName + "\"";
    if (!m_file.empty())
        m_message += " in file \"" + m_file + "\"";
    if (!m_module.empty())
        m_message += " module \"" + m_module + "\"";
    m_message += " is not valid, expected value: " + expected + ", actual value: " + actual;
}

PropertyConflict::PropertyConflict(std::string file, std::string module, std::string property,
                                   std::string otherProperty, std::string rule)
    : DDSGenException(std::move(file), std::move(module))
{
    m_message = "Property \"" + property + "\" conflicts with property \"" + otherProperty + "\"";
    if (!rule.empty())
        m_message += " according rule \"" + rule + "\"";
    m_message += modFile(m_module, m_file);
}

UnresolvedSymbol::UnresolvedSymbol(std::string file, std::string module, std::string symbol, std::string usedIn)
    : DDSGenException(std::move(file), std::move(module))
{
    m_message = "Unresolved symbol \"" + symbol + "\"";
    if (!usedIn.empty())
        m_message += " used in \"" + usedIn + "\"";
    m_message += modFile(m_module, m_file);
}

UnsupportedFeature::UnsupportedFeature(std::string file, std::string module, std::string feature,
                                       std::string location)
    : DDSGenException(std::move(file), std::move(module))
{
    m_message = "Feature \"" + feature + "\"";
    if (!m_file.empty())
        m_message += " in file \"" + m_file + "\"";
    if (!m_module.empty())
        m_message += " module \"" + m_module + "\"";
    if (!location.empty())
        m_message += " location \"" + location + "\"";
    m_message += " is not supported";
}

}  // namespace err
