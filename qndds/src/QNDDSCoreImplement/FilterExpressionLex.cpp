// Hand-written longest-match scanner of the filter language.
#include "FilterExpressionLex.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Turns filter text into tokens, one per call. A scan starts by copying the text into a buffer;
// each scanner call then skips blanks, measures the longest token at the stored position, converts
// it and moves the position past it. The measuring helpers take no length and rely on the
// terminating zero to stop them. Field and string texts are separate heap copies that outlive the
// buffer, so the taker of the token must free them.
QNDDSCFT_BUFFER_STATE qnddscft_scan_string(const char* text)
{
    if (text == NULL) {
        return NULL;
    }
    size_t n = strlen(text);
    // Position and length are 32-bit, so longer text is refused before the narrowing below.
    if (n >= 0xFFFFFFF0u) {
        return NULL;
    }
    // Zeroed memory is the starting state: position 0, no exact integer, no error.
    QNDDSCFT_BUFFER_STATE b = static_cast<QNDDSCFT_BUFFER_STATE>(calloc(1, sizeof(qnddscft_buffer_state)));
    if (b == NULL) {
        return NULL;
    }
    b->m_text = static_cast<char*>(malloc(n + 1));
    if (b->m_text == NULL) {
        free(b);
        return NULL;
    }
    memcpy(b->m_text, text, n + 1);
    b->m_length = (QN_UINT32)n;
    return b;
}

void qnddscft_switch_to_buffer(QNDDSCFT_BUFFER_STATE) {}

void qnddscft_delete_buffer(QNDDSCFT_BUFFER_STATE buffer)
{
    if (buffer != NULL) {
        free(buffer->m_text);
        free(buffer);
    }
}

int qnddscftlex_destroy(void)
{
    return 0;
}

static bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
static bool isHex(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
static bool isIdStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
static bool isIdChar(char c)
{
    return isIdStart(c) || isDigit(c);
}

static size_t digitsAt(const char* s, size_t i)
{
    size_t j = i;
    while (isDigit(s[j])) {
        ++j;
    }
    return j - i;
}

// Length of the longest field name at s (0 if none): identifier, optional
// index, then components each with an optional index.
static size_t fieldLength(const char* s)
{
    if (!isIdStart(s[0])) {
        return 0;
    }
    size_t i = 1;
    for (;;) {
        while (isIdChar(s[i])) {
            ++i;
        }
        if (s[i] == '[') {
            // An index counts only with digits and a closing bracket: a[3].b measures 6, while
            // a[x] stops at 1 and leaves the bracket to the next call.
            size_t d = digitsAt(s, i + 1);
            if (d > 0 && s[i + 1 + d] == ']') {
                i += d + 2;
            }
        }
        if (s[i] == '.' && isIdStart(s[i + 1])) {
            i += 2;
            continue;
        }
        return i;
    }
}

// Longest number at s; *isFloat tells which token it is, *isHexForm the form.
static size_t numberLength(const char* s, bool* isFloat, bool* isHexForm)
{
    size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
    *isFloat = false;
    *isHexForm = false;
    size_t d = digitsAt(s, i);
    if (d == 0) {
        return 0;
    }
    size_t best = i + d;
    // For 0x1F the plain digits measure 1 and this branch 4; with no hex digit after the x the
    // length stays 1.
    if (s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X') && isHex(s[i + 2])) {
        size_t j = i + 2;
        while (isHex(s[j])) {
            ++j;
        }
        if (j > best) {
            *isHexForm = true;
            return j;
        }
    }
    size_t j = i + d;
    if (s[j] == '.' && isDigit(s[j + 1])) {
        j += 1 + digitsAt(s, j + 1);
        best = j;
        *isFloat = true;
    }
    // An exponent counts only with digits: 1.5e3 measures 5, but 1.5e+ stays at 3.
    if (s[j] == 'e' || s[j] == 'E') {
        size_t k = j + 1;
        if (s[k] == '+' || s[k] == '-') {
            ++k;
        }
        size_t e = digitsAt(s, k);
        if (e > 0) {
            best = k + e;
            *isFloat = true;
        }
    }
    return best;
}

// Longest string literal at s (0 if unterminated).
static size_t stringLength(const char* s)
{
    size_t i = 1;
    for (;;) {
        char c = s[i];
        if (c == '\0') {
            return 0;
        }
        if (c == '\'') {
            return i + 1;
        }
        // A backslash takes the next character with it, so an escaped quote does not end the
        // literal. The length covers both quotes, and the copied text keeps quotes and
        // backslashes.
        if (c == '\\') {
            if (s[i + 1] == '\0' || s[i + 1] == '\n') {
                return 0;
            }
            i += 2;
        } else {
            ++i;
        }
    }
}

static char* copyText(const char* s, size_t n)
{
    char* t = static_cast<char*>(malloc(n + 1));
    if (t != NULL) {
        memcpy(t, s, n);
        t[n] = '\0';
    }
    return t;
}

static bool convertDecimal(const char* s, size_t n, QN_INT64* out)
{
    char tmp[32];
    // A token of 32 or more characters, leading zeros included, has no room for the terminator and
    // gets no exact value.
    if (n >= sizeof(tmp)) {
        return false;
    }
    memcpy(tmp, s, n);
    tmp[n] = '\0';
    // strtoll reports overflow through errno but never clears it, so a stale error would reject a
    // good number.
    errno = 0;
    char* end = NULL;
    long long v = strtoll(tmp, &end, 10);
    if (errno != 0 || end != tmp + n) {
        return false;
    }
    *out = (QN_INT64)v;
    return true;
}

static QN_INT64 convertHex(const char* s, size_t n)
{
    size_t i = 0;
    bool neg = false;
    if (s[0] == '+' || s[0] == '-') {
        neg = s[0] == '-';
        i = 1;
    }
    QN_UINT64 v = 0;
    for (i += 2; i < n; ++i) {
        char c = s[i];
        // Setting bit 0x20 turns F into f, giving 5 + 10 = 15; 0x1F thus becomes 1 * 16 + 15 = 31.
        QN_UINT64 digit = isDigit(c) ? (QN_UINT64)(c - '0') : (QN_UINT64)((c | 0x20) - 'a' + 10);
        v = (v << 4) | digit; // wraps like a 64-bit register
    }
    // Negation in unsigned arithmetic cannot overflow: -0x1 becomes all ones, which reads back as
    // -1.
    if (neg) {
        v = ~v + 1u;
    }
    return (QN_INT64)v;
}

// Compares the whole field text, case included, so AND.x and lower-case and remain field names.
// Zero can mean no keyword because the token codes start at 258.
static int keywordOf(const char* s, size_t n)
{
    static const struct {
        const char* text;
        int token;
    } keywords[] = {{"AND", AND}, {"OR", OR}, {"NOT", NOT}, {"BETWEEN", BETWEEN}, {"NOT_BETWEEN", NOT_BETWEEN}, {"TO", TO}};
    for (size_t k = 0; k < sizeof(keywords) / sizeof(keywords[0]); ++k) {
        if (strlen(keywords[k].text) == n && memcmp(keywords[k].text, s, n) == 0) {
            return keywords[k].token;
        }
    }
    return 0;
}

int qnddscftlex(QNDDSCFT_BUFFER_STATE buffer, YYSTYPE* lval)
{
    if (buffer == NULL) {
        return 0;
    }
    const char* text = buffer->m_text;
    QN_UINT32 pos = buffer->m_pos;
    while (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n') {
        ++pos;
    }
    const char* s = text + pos;
    // Cleared for each token, so an earlier integer's exact value is never attached to a later
    // one.
    buffer->m_hasIntVal = false;
    if (*s == '\0') {
        buffer->m_pos = pos;
        return 0;
    }
    size_t n = 0;
    int token = 0;
    bool isFloat = false;
    bool isHexForm = false;
    if ((n = fieldLength(s)) > 0) {
        token = keywordOf(s, n);
        if (token == 0) {
            token = FIELDNAME;
            // The copy may be null when memory is exhausted; the token is returned all the same,
            // and the parser's leaf() checks the pointer.
            lval->strVal = copyText(s, n);
        }
    } else if ((n = numberLength(s, &isFloat, &isHexForm)) > 0) {
        token = isFloat ? FLOATVALUE : INTEGERVALUE;
        if (isHexForm) {
            QN_INT64 v = convertHex(s, n);
            lval->floatVal = (double)v;
            buffer->m_hasIntVal = true;
            buffer->m_intVal = v;
        } else {
            char* t = copyText(s, n);
            lval->floatVal = t == NULL ? 0.0 : strtod(t, NULL);
            free(t);
            if (!isFloat) {
                // A decimal beyond 64 bits fails here and keeps only its rounded double.
                buffer->m_hasIntVal = convertDecimal(s, n, &buffer->m_intVal);
            }
        }
    } else if (*s == '\'' && (n = stringLength(s)) > 0) {
        token = STRINGVALUE;
        lval->strVal = copyText(s, n);
    } else if (*s == '%' && isDigit(s[1])) {
        // At most two digits belong to a parameter: %12 gives 12, and %123 gives 12 followed by
        // the integer 3.
        n = isDigit(s[2]) ? 3 : 2;
        token = PARAMETER;
        lval->floatVal = n == 3 ? (s[1] - '0') * 10 + (s[2] - '0') : (s[1] - '0');
    } else if ((s[0] == '>' || s[0] == '<') && s[1] == '=') {
        // Two-character operators are tried before single ones; otherwise >= would split into >
        // and =.
        n = 2;
        token = RelOp;
        lval->fn = s[0] == '>' ? GREATEREQUAL_TYPE_ASTNODE : LESSEQUAL_TYPE_ASTNODE;
    } else if (s[0] == '<' && s[1] == '>') {
        n = 2;
        token = RelOp;
        lval->fn = NOTEQUAL_TYPE_ASTNODE;
    } else if (s[0] == '=' || s[0] == '>' || s[0] == '<') {
        n = 1;
        token = RelOp;
        lval->fn = s[0] == '=' ? EQUAL_TYPE_ASTNODE : (s[0] == '>' ? GREATER_TYPE_ASTNODE : LESS_TYPE_ASTNODE);
    } else if (s[0] == '(' || s[0] == ')') {
        n = 1;
        token = s[0];
    } else {
        printf("Syntex ERROR: %c\n", s[0]);
        n = 1;
        token = QNDDSCFT_UNDEFINED_TOKEN;
    }
    buffer->m_pos = pos + (QN_UINT32)n;
    return token;
}
