// The DDS core's heap string.
#include "QNString.h"

#include <stdio.h>
#include <string.h>

// Keeps text as a length plus an owned heap copy, where the empty string is a null pointer with
// length 0. Constructors and assignments build the copy through assign, which does not release an
// earlier buffer, so callers first detach the old one. The searches walk indexes below m_size and
// test each character with inSet. The static helpers split text, match wildcards by backtracking
// over an explicit stack, and format integers.
QNString::QNString() : m_rawStr(NULL), m_size(0) {}

QNString::QNString(const char* text) : m_rawStr(NULL), m_size(0)
{
    if (text != NULL) {
        assign(text, strlen(text));
    }
}

QNString::QNString(const QNString& other) : m_rawStr(NULL), m_size(0)
{
    if (other.m_rawStr != NULL) {
        assign(other.m_rawStr, other.m_size);
    }
}

QNString::~QNString()
{
    delete[] m_rawStr;
}

// Overwrites m_rawStr without freeing it, so the object must own no buffer at this point or the
// caller must have saved the pointer.
void QNString::assign(const char* text, size_t length)
{
    // Keeping lengths below npos makes the cast to 32 bits lossless and leaves npos free to mean
    // "not found".
    if (length == 0 || length >= npos) {
        m_rawStr = NULL;
        m_size = 0;
        return;
    }
    m_rawStr = new char[length + 1];
    memcpy(m_rawStr, text, length);
    m_rawStr[length] = '\0';
    m_size = static_cast<QN_UINT32>(length);
}

QNString& QNString::operator=(const char* text)
{
    // Covers assigning the string's own c_str(), and also null to an already empty string.
    if (text == m_rawStr) {
        return *this;
    }
    char* old = m_rawStr;
    m_rawStr = NULL;
    m_size = 0;
    // The new text may lie inside the old one: copy before releasing.
    if (text != NULL) {
        assign(text, strlen(text));
    }
    delete[] old;
    return *this;
}

QNString& QNString::operator=(const QNString& other)
{
    if (this != &other) {
        *this = other.m_rawStr;
    }
    return *this;
}

QNString& QNString::operator+=(char c)
{
    if (c == '\0') {
        return *this;
    }
    // Room for the old characters, the new one and the terminator; the old buffer is freed only
    // after its content has been copied.
    char* grown = new char[m_size + 2];
    if (m_rawStr != NULL) {
        memcpy(grown, m_rawStr, m_size);
    }
    grown[m_size] = c;
    grown[m_size + 1] = '\0';
    delete[] m_rawStr;
    m_rawStr = grown;
    ++m_size;
    return *this;
}

bool QNString::operator==(const QNString& other) const
{
    // An empty string has no buffer, so it is settled by length here and memcmp never gets a null
    // pointer.
    if (m_size == 0 || other.m_size == 0) {
        return m_size == other.m_size;
    }
    return m_size == other.m_size && memcmp(m_rawStr, other.m_rawStr, m_size) == 0;
}

bool QNString::inSet(const QNString& set, char c) const
{
    // The size test also keeps memchr away from the null buffer of an empty set, which contains no
    // character.
    return set.m_size != 0 && memchr(set.m_rawStr, c, set.m_size) != NULL;
}

QN_UINT32 QNString::find_first_of(const QNString& set, QN_UINT32 pos) const
{
    for (QN_UINT32 i = pos; i < m_size; ++i) {
        if (inSet(set, m_rawStr[i])) {
            return i;
        }
    }
    return npos;
}

QN_UINT32 QNString::find_first_not_of(const QNString& set, QN_UINT32 pos) const
{
    for (QN_UINT32 i = pos; i < m_size; ++i) {
        if (!inSet(set, m_rawStr[i])) {
            return i;
        }
    }
    return npos;
}

QN_UINT32 QNString::find_last_of(const QNString& set, QN_UINT32 pos) const
{
    // pos is exclusive and npos clamps to the length. In "a/b/c" with set "/", the default search
    // returns 3, and a search with pos 3 returns 1.
    QN_UINT32 i = pos > m_size ? m_size : pos;
    while (i > 0) {
        --i;
        if (inSet(set, m_rawStr[i])) {
            return i;
        }
    }
    return npos;
}

QN_UINT32 QNString::find_last_not_of(const QNString& set, QN_UINT32 pos) const
{
    // Scans backwards as find_last_of does: "abc  " with a set of one space gives 2, the last
    // character to keep when trimming.
    QN_UINT32 i = pos > m_size ? m_size : pos;
    while (i > 0) {
        --i;
        if (!inSet(set, m_rawStr[i])) {
            return i;
        }
    }
    return npos;
}

// Empty parts are dropped, so "a,,b" split at ',' gives "a" and "b" and returns 2. A null text
// leaves the list untouched. The list is cleared before text is read, so text must not point into
// one of its strings.
QN_UINT32 QNString::split_str(const char* text, char separator, StringList& list)
{
    if (text == NULL) {
        return 0;
    }
    list.clear();
    const char* partBegin = text;
    for (const char* p = text;; ++p) {
        // The terminator ends a part just as a separator does, so the last part needs no code
        // after the loop.
        if (*p == separator || *p == '\0') {
            if (p > partBegin) {
                QNString part;
                part.assign(partBegin, static_cast<size_t>(p - partBegin));
                list.push_back(part);
            }
            partBegin = p + 1;
            if (*p == '\0') {
                break;
            }
        }
    }
    return static_cast<QN_UINT32>(list.size());
}

// Each '*' first takes as much as it can, and the stack remembers the shorter choices. For "a*c"
// on "abc", the star saves (2,1) and (2,2) and reaches the end; popping (2,2) then matches 'c' and
// succeeds.
bool QNString::match(const char* pattern, const char* subject)
{
    const char* pat = pattern != NULL ? pattern : "";
    const char* str = subject != NULL ? subject : "";
    if (strcmp(pat, "*") == 0) {
        return true;
    }
    const size_t patLen = strlen(pat);
    const size_t strLen = strlen(str);
    QNList<QNStringPatternMatchState, QNBasicAllocator<QNStringPatternMatchState> > stack;
    size_t p = 0;
    size_t s = 0;
    for (;;) {
        bool backtrack = false;
        const bool patEnd = p >= patLen;
        const bool strEnd = s >= strLen;
        if (patEnd && strEnd) {
            return true;
        }
        if (patEnd || strEnd) {
            backtrack = true;
        } else if (pat[p] == '*') {
            if (p + 1 == patLen) {
                return true;
            }
            // Saves the choice of ending the star's run before this character. p stays on the
            // star, so the next round can extend the run by one more.
            QNStringPatternMatchState state = {static_cast<QN_UINT32>(p + 1), static_cast<QN_UINT32>(s)};
            size_t before = stack.size();
            stack.push_back(state);
            if (stack.size() == before) {
                return false; // no memory for the backtracking stack
            }
            ++s;
        } else if (pat[p] == '?' || pat[p] == str[s]) {
            ++p;
            ++s;
        } else {
            backtrack = true;
        }
        if (backtrack) {
            if (stack.size() == 0) {
                return false;
            }
            QNStringPatternMatchState state = stack.back();
            stack.pop_back();
            p = state.patternIndex;
            s = state.strIndex;
        }
    }
}

QNString QNString::to_str(QN_UINT32 value)
{
    // Sixteen bytes are enough for any 32-bit value: the longest, "-2147483648", takes 12 with its
    // terminator.
    char text[16];
    snprintf(text, sizeof(text), "%u", value);
    return QNString(text);
}

QNString QNString::to_str(QN_INT32 value)
{
    char text[16];
    snprintf(text, sizeof(text), "%d", value);
    return QNString(text);
}
