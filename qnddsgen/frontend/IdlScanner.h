#pragma once
// Hand-written IDL scanner: longest match over a fixed vocabulary, rule order
// deciding ties. One scanner per process, one file at a time.
#include <cstdint>
#include <cstdio>
#include <string>

namespace idl_parser_yy {

enum TokenKind : int {
    TokEnd = 0,
    // punctuation
    TokLBrace, TokRBrace, TokLBracket, TokRBracket, TokLParen, TokRParen, TokLess, TokGreater,
    TokComma, TokSemicolon, TokScope, TokEquals, TokColon,
    // keywords
    TokModule, TokTypedef, TokStruct, TokInterface, TokEnum, TokSequence, TokString, TokWstring,
    TokUnion, TokSwitch, TokCase, TokDefault, TokConst, TokOctet, TokBoolean, TokChar, TokVoid,
    TokWchar, TokUnsigned, TokShort, TokLong, TokFloat, TokDouble, TokOut, TokIn, TokInout,
    // annotations
    TokAnnKey, TokAnnOption, TokAnnNested, TokAnnShared, TokAnnSpare, TokAnnRpcRequestType,
    TokAnnRpcReplyType, TokAnnService, TokAnnBitBound, TokAnnId, TokAnnBitWidth, TokAnnRequestTopic,
    TokAnnReplyTopic, TokAnnExtensible, TokAnnMutable, TokAnnFinal,
    TokInclude,
    // tokens with a value
    TokFileName, TokIdentifier, TokPositiveInt, TokZeroInt, TokNegativeInt,
    // a literal from 2^63 to 2^64-1: only an unsigned 64-bit value holds it; its
    // value is that value's bit pattern
    TokWideInt,
    // a literal that does not fit 64 bits, or has more than one minus sign
    TokBadInt,
};

struct Location
{
    int beginLine = 1;
    int beginColumn = 1;
    int endLine = 1;
    int endColumn = 1;
};

struct Token
{
    TokenKind kind = TokEnd;
    std::string text;
    std::int64_t value = 0;
    Location loc;
};

// Text of a token kind for diagnostics and tests.
const char* tokenKindName(TokenKind kind);

std::int64_t parseInteger(const std::string& text, int base);

class IdlScanner
{
public:
    static IdlScanner& instance();

    // Takes the whole content of an open file, or an in-memory text.
    void restart(std::FILE* file);
    void restartText(const std::string& text);
    void reset();

    // Next token; throws a std::string for a character that starts no token.
    Token next();

    const std::string& text() const { return m_text; }
    void setPath(const std::string& path) { m_path = path; }
    void setLine(int line) { m_line = line; }
    int line() const { return m_line; }

private:
    IdlScanner() = default;

    std::string m_text;
    std::string m_path;
    std::size_t m_pos = 0;
    std::size_t m_runEnd = 0;
    std::size_t m_runLastIdl = 0;
    int m_line = 1;
    int m_column = 1;
};

// The scanner interface the parser pulls from.
TokenKind yylex(Token& token);

}  // namespace idl_parser_yy
