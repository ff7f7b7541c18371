#ifndef QNDDS_QNSTRING_H
#define QNDDS_QNSTRING_H
/* The DDS core's heap string: a length and a NUL-terminated copy (none at
 * all when empty), with byte searches, a splitter and a wildcard matcher. */
#include "QNBasicAllocator.h"
#include "QNDDSBasicTypes.h"
#include "QNList.h"

struct QNStringPatternMatchState {
    QN_UINT32 patternIndex;
    QN_UINT32 strIndex;
};

class QNString {
public:
    static const QN_UINT32 npos = 0xFFFFFFFFu;

    QNString();
    QNString(const char* text);
    QNString(const QNString& other);
    ~QNString();
    QNString& operator=(const char* text);
    QNString& operator=(const QNString& other);

    /* NULL for the empty string. */
    const char* c_str() const { return m_rawStr; }
    QN_UINT32 size() const { return m_size; }

    /* Appends one character (0 is ignored); reallocates every time. */
    QNString& operator+=(char c);
    bool operator==(const QNString& other) const;

    QN_UINT32 find_first_of(const QNString& set, QN_UINT32 pos = 0) const;
    QN_UINT32 find_first_not_of(const QNString& set, QN_UINT32 pos = 0) const;
    /* Searches the characters before pos; npos means the whole string. */
    QN_UINT32 find_last_of(const QNString& set, QN_UINT32 pos = npos) const;
    QN_UINT32 find_last_not_of(const QNString& set, QN_UINT32 pos = npos) const;

    typedef QNList<QNString, QNBasicAllocator<QNString> > StringList;
    /* Non-empty parts of text between separators; the number of parts. */
    static QN_UINT32 split_str(const char* text, char separator, StringList& list);
    /* "*" any run, "?" any one character; case-sensitive. */
    static bool match(const char* pattern, const char* subject);
    static QNString to_str(QN_UINT32 value);
    static QNString to_str(QN_INT32 value);

private:
    void assign(const char* text, size_t length);
    bool inSet(const QNString& set, char c) const;

    char* m_rawStr;
    QN_UINT32 m_size;
};

#endif /* QNDDS_QNSTRING_H */
