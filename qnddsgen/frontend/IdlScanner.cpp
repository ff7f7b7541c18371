/*
 * Splits IDL text into tokens, one per call. restart or restartText loads the whole text and
 * rewinds, then each next() measures every rule's match at the current position, takes the
 * longest, and skips blanks, newlines and comments until it has a token or the end. The position,
 * line, column and a cached file-name run live in the single scanner object, which yylex also
 * uses, so loading a second text abandons the first. Literals are range-checked here, and their
 * kind tells the caller how the value fits.
 */
#include "IdlScanner.h"

#include <cstring>

namespace idl_parser_yy {

namespace {

// One fixed spelling and its kind. Spellings may share a kind, as "@Key" and "@key" do;
// tokenKindName then shows the one listed first.
struct Fixed
{
    const char* text;
    TokenKind kind;
};

// In rule order: punctuation, keywords, annotation words, include keyword.
const Fixed kFixed[] = {
    {"{", TokLBrace}, {"}", TokRBrace}, {"[", TokLBracket}, {"]", TokRBracket}, {"(", TokLParen},
    {")", TokRParen}, {"<", TokLess}, {">", TokGreater}, {",", TokComma}, {";", TokSemicolon},
    {"::", TokScope}, {"=", TokEquals}, {":", TokColon},
    {"module", TokModule}, {"typedef", TokTypedef}, {"struct", TokStruct}, {"interface", TokInterface},
    {"enum", TokEnum}, {"sequence", TokSequence}, {"string", TokString}, {"wstring", TokWstring},
    {"union", TokUnion}, {"switch", TokSwitch}, {"case", TokCase}, {"default", TokDefault},
    {"const", TokConst}, {"octet", TokOctet}, {"boolean", TokBoolean}, {"char", TokChar},
    {"void", TokVoid}, {"wchar", TokWchar}, {"unsigned", TokUnsigned}, {"short", TokShort},
    {"long", TokLong}, {"float", TokFloat}, {"double", TokDouble}, {"out", TokOut}, {"in", TokIn},
    {"inout", TokInout},
    {"@Key", TokAnnKey}, {"@key", TokAnnKey}, {"@Option", TokAnnOption}, {"@option", TokAnnOption},
    {"@Nested", TokAnnNested}, {"@nested", TokAnnNested}, {"@shared", TokAnnShared},
    {"@spare", TokAnnSpare}, {"@RPCRequestType", TokAnnRpcRequestType},
    {"@RPCReplyType", TokAnnRpcReplyType}, {"@Service", TokAnnService}, {"@BitBound", TokAnnBitBound},
    {"@ID", TokAnnId}, {"@BitWidth", TokAnnBitWidth}, {"@RequestTopic", TokAnnRequestTopic},
    {"@ReplyTopic", TokAnnReplyTopic},
    {"@Extensibility(EXTENSIBLE_EXTENSIBILITY)", TokAnnExtensible},
    {"@Extensibility(MUTABLE_EXTENSIBILITY)", TokAnnMutable},
    {"@Extensibility(FINAL_EXTENSIBILITY)", TokAnnFinal},
    {"#include", TokInclude},
};

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isFileNameChar(char c)
{
    // The test for 0 is needed because strchr also finds the terminating null, so a null byte in
    // the text would otherwise count as a file-name character.
    return c == ' ' || isLetter(c) || isDigit(c) || (c != 0 && std::strchr("!#$%&'()+,-./;=@\\^_`~", c) != nullptr);
}

// Expects a character that passed isHex; anything else gives a meaningless number. Decimal digits
// work too, so both bases share it.
int hexDigit(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c - 'A' + 10;
}

}  // namespace

// Kinds with variable text get a made-up name; the others are looked up in kFixed. The pointer
// refers to static text and must not be freed.
const char* tokenKindName(TokenKind kind)
{
    switch (kind) {
    case TokEnd: return "end of file";
    case TokFileName: return "FILE_NAME";
    case TokIdentifier: return "IDENTIFIER";
    case TokPositiveInt: return "POSITIVE_INT";
    case TokZeroInt: return "ZERO_INT";
    case TokNegativeInt: return "NEGATIVE_INT";
    case TokWideInt: return "WIDE_INT";
    case TokBadInt: return "BAD_INT";
    default: break;
    }
    for (const Fixed& f : kFixed)
        if (f.kind == kind)
            return f.text;
    return "?";
}

// Stops at the first character that is no digit of the base, and wraps modulo 2^64 without
// reporting it, unlike convertLiteral. "-0x10" in base 16 skips the sign and prefix, collects 16
// and returns -16.
std::int64_t parseInteger(const std::string& text, int base)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    if (base == 16 && i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X'))
        i += 2;
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (base == 16 ? !isHex(c) : !isDigit(c))
            break;
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(hexDigit(c));
    }
    // Negating in unsigned arithmetic is defined for every value, including 2^63, whose signed
    // counterpart has no positive form.
    if (negative)
        value = ~value + 1;
    return static_cast<std::int64_t>(value);
}

IdlScanner& IdlScanner::instance()
{
    static IdlScanner scanner;
    return scanner;
}

// Reads from the file's current position to its end and leaves the file open.
void IdlScanner::restart(std::FILE* file)
{
    std::string text;
    char buf[16384];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, file)) > 0)
        text.append(buf, n);
    restartText(text);
}

// The cached run must be cleared with the position, or offsets measured in the previous text would
// be applied to this one. The path used in error messages is kept; setPath changes it.
void IdlScanner::restartText(const std::string& text)
{
    m_text = text;
    m_runEnd = 0;
    m_runLastIdl = 0;
    m_pos = 0;
    m_line = 1;
    m_column = 1;
}

// Drops the text and asks for its memory back; next() then reports the end of file until another
// text is loaded.
void IdlScanner::reset()
{
    m_text.clear();
    m_text.shrink_to_fit();
    m_runEnd = 0;
    m_runLastIdl = 0;
    m_pos = 0;
    m_line = 1;
    m_column = 1;
}

// How a literal's text converts: to a signed 64-bit value, only to an
// unsigned one (2^63 to 2^64-1), or not at all (more than one minus sign, or
// too large for 64 bits).
enum class LiteralFit { Signed, Unsigned, None };

// Expects text already matched by the decimal or hexadecimal rule, so only digits follow the signs
// and prefix. On None, out is left untouched.
static LiteralFit convertLiteral(const std::string& text, bool hex, std::int64_t& out)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == '-')
        ++i;
    if (i > 1)
        return LiteralFit::None;
    bool negative = i == 1;
    if (hex)
        i += 2;
    std::uint64_t value = 0;
    // A negative literal may reach 2^63, the magnitude of the smallest signed value; a positive
    // one may fill all 64 bits.
    const std::uint64_t limit = negative ? (1ULL << 63) : UINT64_MAX;
    const unsigned base = hex ? 16 : 10;
    for (; i < text.size(); ++i) {
        std::uint64_t d = static_cast<std::uint64_t>(hexDigit(text[i]));
        // Tests before multiplying, so value never wraps. With limit 18446744073709551615 and
        // value 1844674407370955161, a next digit 5 passes, while 6 lowers the quotient to
        // 1844674407370955160 and is refused.
        if (value > (limit - d) / base)
            return LiteralFit::None;
        value = value * base + d;
    }
    out = static_cast<std::int64_t>(negative ? ~value + 1 : value);
    return !negative && value > static_cast<std::uint64_t>(INT64_MAX) ? LiteralFit::Unsigned : LiteralFit::Signed;
}

Token IdlScanner::next()
{
    const std::string& s = m_text;
    const std::size_t n = s.size();
    for (;;) {
        Token tok;
        tok.loc.beginLine = tok.loc.endLine = m_line;
        // Columns count bytes from 1, a tab as one, and endColumn is one past the token. No token
        // contains a newline, so it begins and ends on the same line.
        tok.loc.beginColumn = m_column;
        if (m_pos >= n) {
            tok.kind = TokEnd;
            tok.loc.endColumn = m_column;
            return tok;
        }
        const std::size_t p = m_pos;
        const char c = s[p];

        // Candidate lengths per rule, in rule order; the longest wins, the earlier on ties.
        std::size_t best = 0;
        int rule = -1;  // 0 blank, 1 newline, 2 comment, 3 fixed, 4 file name, 5 identifier, 6 dec, 7 hex
        TokenKind fixedKind = TokEnd;
        auto offer = [&](std::size_t len, int r) {
            if (len > best) {
                best = len;
                rule = r;
            }
        };
        if (c == ' ' || c == '\t' || c == '\r')
            offer(1, 0);
        if (c == '\n')
            offer(1, 1);
        if (c == '/' && p + 1 < n && s[p + 1] == '/') {
            // The newline stays outside the comment so that the newline rule still counts the
            // line. "// a.idl" is also a file name of the same length, but the comment is offered
            // first and wins.
            std::size_t e = s.find('\n', p);
            offer((e == std::string::npos ? n : e) - p, 2);
        }
        for (const Fixed& f : kFixed) {
            if (f.text[0] != c)
                continue;
            std::size_t len = std::strlen(f.text);
            // The strict comparison keeps the earlier entry on ties, and "::" beats ":" by length.
            // A keyword later ties with the identifier rule and wins, while "int32" becomes an
            // identifier because 5 characters beat the 2 of "in".
            if (len > best && s.compare(p, len, f.text) == 0) {
                best = len;
                rule = 3;
                fixedKind = f.kind;
            }
        }
        if (isFileNameChar(c)) {
            // Every position of one run of file-name characters shares the run's
            // end and its last ".idl", so the run is measured once.
            if (p >= m_runEnd) {
                std::size_t e = p;
                m_runLastIdl = 0;
                while (e < n && isFileNameChar(s[e])) {
                    ++e;
                    if (e - p >= 4 && s.compare(e - 4, 4, ".idl") == 0)
                        m_runLastIdl = e;
                }
                m_runEnd = e;
            }
            // At least one character must precede ".idl". The match reaches the last ".idl" of the
            // run, spaces included, so "a b.idl" is one token.
            if (m_runLastIdl >= p + 5)
                offer(m_runLastIdl - p, 4);
        }
        if (isLetter(c) || c == '_') {
            std::size_t e = p + 1;
            while (e < n && (isLetter(s[e]) || isDigit(s[e]) || s[e] == '_'))
                ++e;
            offer(e - p, 5);
        }
        {
            // Takes any number of minus signs, so that "--5" becomes one token, which
            // convertLiteral then rejects as a whole.
            std::size_t q = p;
            while (q < n && s[q] == '-')
                ++q;
            // A leading zero stands alone: "007" gives the tokens 0, 0 and 7. For "0x1F" this
            // offers 1 character and the hexadecimal rule below 4, so the latter wins.
            if (q == p && c == '0') {
                offer(1, 6);
            } else if (q < n && s[q] >= '1' && s[q] <= '9') {
                std::size_t e = q + 1;
                while (e < n && isDigit(s[e]))
                    ++e;
                offer(e - p, 6);
            }
            if (q + 2 < n && s[q] == '0' && (s[q + 1] == 'x' || s[q + 1] == 'X') && isHex(s[q + 2])) {
                std::size_t e = q + 2;
                while (e < n && isHex(s[e]))
                    ++e;
                offer(e - p, 7);
            }
        }

        if (rule < 0) {
            std::string shown;
            // Plain char may be signed; without the cast a byte such as 0xC3 could give a negative
            // index into digits. It is shown as \xC3.
            unsigned char uc = static_cast<unsigned char>(c);
            if (uc >= 0x20 && uc < 0x7f) {
                shown = std::string(1, c);
            } else {
                static const char digits[] = "0123456789ABCDEF";
                shown = std::string("\\x") + digits[uc >> 4] + digits[uc & 15];
            }
            throw std::string("Unknown character '") + shown + "' in line " + std::to_string(m_line) + ", column " +
                std::to_string(m_column) + ", file \"" + m_path + "\"";
        }

        // A chosen rule matched at least one character, so each pass moves forward and the loop
        // ends.
        m_pos = p + best;
        if (rule == 1) {
            ++m_line;
            m_column = 1;
            continue;
        }
        m_column += static_cast<int>(best);
        if (rule == 0 || rule == 2)
            continue;

        tok.loc.endColumn = m_column;
        std::string text = s.substr(p, best);
        switch (rule) {
        case 3: tok.kind = fixedKind; break;
        case 4:
            tok.kind = TokFileName;
            tok.text = text;
            break;
        case 5:
            tok.kind = TokIdentifier;
            tok.text = text;
            break;
        default: {
            tok.text = text;
            std::int64_t v = 0;
            const LiteralFit fit = convertLiteral(text, rule == 7, v);
            if (fit == LiteralFit::None) {
                tok.kind = TokBadInt;
            } else if (fit == LiteralFit::Unsigned) {
                // The value is the bit pattern, so 18446744073709551615 is stored as -1. The kind
                // has to be decided before the sign is looked at, or this would pass for a
                // negative literal.
                tok.value = v;
                tok.kind = TokWideInt;
            } else {
                tok.value = v;
                tok.kind = v > 0 ? TokPositiveInt : (v == 0 ? TokZeroInt : TokNegativeInt);
            }
            break;
        }
        }
        return tok;
    }
}

// If next() throws, the exception passes through and token keeps its old content.
TokenKind yylex(Token& token)
{
    token = IdlScanner::instance().next();
    return token.kind;
}

}  // namespace idl_parser_yy
