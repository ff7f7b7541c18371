#pragma once
// Recursive-descent parser of one IDL file into its syntax tree. It accepts
// exactly the compiler's IDL subset and reports a syntax error at the first
// token that cannot continue a valid prefix.
#include <memory>
#include <string>

#include "Ast.h"
#include "IdlScanner.h"

namespace idl_parser_yy {

class IdlParser
{
public:
    // Modules in modules and sequences in sequences nest at most this deep.
    static constexpr int kMaxNesting = 64;
    // An IDL file is text; one larger than this, or no regular file at all (a
    // link to /dev/zero would be read without end, a pipe would never end),
    // is refused unread.
    static constexpr long long kMaxFileBytes = 8LL << 20;

    struct syntax_error
    {
        Location location;
        std::string message;
    };

    explicit IdlParser(const std::string& path);
    virtual ~IdlParser();

    // 0 when accepted (a root is stored unless the file was empty), 1 after a
    // syntax error; texts thrown by the scanner pass through.
    virtual int parse();
    virtual void error(const Location& location, const std::string& message);

    static std::string sourceText(const std::string& path, const Location& location);
    static std::string sourceTextOf(const std::string& text, const Location& location);

private:
    struct Impl;
    std::string m_path;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace idl_parser_yy
