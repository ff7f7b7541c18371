/*
 * Builds small pieces of generated text for the member emitters: braced blocks, element counts,
 * type names and marks for unused parameters. The functions keep no state; they write to the
 * writer passed in or return a string.
 */
#include "CppSourceMembers.h"

#include <cctype>

#include "CodeGenerator.h"
#include "CppTypeNames.h"

namespace cppsrc {

void failBlock(CodeWriter& w, const std::vector<std::string>& lines)
{
    open(w, "");
    for (const std::string& l : lines)
        w.line(l);
    close(w);
}

std::string count(const std::vector<std::int64_t>& dims)
{
    return std::to_string(static_cast<unsigned long long>(CodeGenerator::dimensionProduct(dims)));
}

namespace {

bool identifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Finds id as a whole word, so "self->x" counts for "self" but "myself" does not. from must be at
// least 1, because the character before a match is read.
bool names(const std::string& text, std::size_t from, const std::string& id)
{
    for (std::size_t p = text.find(id, from); p != std::string::npos; p = text.find(id, p + 1))
        if (!identifierChar(text[p - 1]) && (p + id.size() >= text.size() || !identifierChar(text[p + id.size()])))
            return true;
    return false;
}

}  // namespace

std::string markUnused(const std::string& function, const std::vector<std::string>& params)
{
    // The body starts after the first "{" that stands alone in column zero; text without one is
    // returned unchanged.
    const std::size_t open = function.find("\n{\n");
    if (open == std::string::npos)
        return function;
    const std::size_t body = open + 3;
    std::string marks;
    for (const std::string& p : params)
        if (!names(function, body, p))
            marks += "    (void)" + p + ";\n";
    return function.substr(0, body) + marks + function.substr(body);
}

std::string realType(const TypeRef& type)
{
    if (type.kind == KindFwdStruct && recordAs<FwdStructInfo>(type)->resolved)
        return cppTypeName(TypeRef{KindStruct, recordAs<FwdStructInfo>(type)->resolved});
    return cppTypeName(type);
}

}  // namespace cppsrc
