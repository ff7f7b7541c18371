#pragma once
// Substring search over bytes: a reusable Boyer-Moore matcher and the
// forward and backward searches behind the byte array's indexOf family.
#include "QNBase/QNByteArray.h"

namespace base {

class CByteArrayMatcher {
public:
    CByteArrayMatcher();
    // The bytes are not copied: they must outlive the matcher.
    CByteArrayMatcher(const char* pattern, int length);
    explicit CByteArrayMatcher(const CByteArray& pattern);
    CByteArrayMatcher(const CByteArrayMatcher& other);
    ~CByteArrayMatcher();
    CByteArrayMatcher& operator=(const CByteArrayMatcher& other);

    void setPattern(const CByteArray& pattern);

    int IndexIn(const CByteArray& ba, int from = 0) const;
    int IndexIn(const char* str, int len, int from = 0) const;

    struct Data {
        unsigned char m_skiptable[256];
        const unsigned char* p;
        int l;
    };

private:
    CByteArray m_pattern;
    Data p;
};

int qnFindByteArrayAscend(const char* haystack0, int haystackLen, int from, const char* needle,
                          int needleLen);
int qnFindByteArrayDescend(const char* haystack, int l, const char* needle, int ol, int from);

namespace details {
int findChar(const char* str, int len, char ch, int from);
int findByteArrayBoyerMoore(const char* haystack, int haystackLen, int haystackOffset,
                            const char* needle, int needleLen);
void bm_init_skiptable(const unsigned char* pattern, int length, unsigned char* table);
int bm_find(const unsigned char* cc, int l, int index, const unsigned char* puc, unsigned pl,
            const unsigned char* skiptable);
}  // namespace details

}  // namespace base
