/*
 * Decides whether two partition name lists have a name in common, where a name may be a wildcard
 * pattern. PartitionMatch pairs the entries of both lists, classifies each with
 * PatternOrStringTest and hands the pair to QNFnMatch, which walks pattern and name together and
 * leaves bracket sets to matchSet. The code allocates nothing and keeps no state between calls. A
 * NULL list counts as an empty one, and a NULL entry as the empty name.
 */
#include "PartitionMatch.h"

// The first unescaped special character decides. A backslash hides the character after it, so
// "a\*b" is plain (0), "a*b" is a pattern (1), and "a]b" is malformed (-1) because the bracket
// closes nothing.
QN_INT32 PatternOrStringTest(const char* name)
{
    if (!name) return 0;
    for (const char* s = name; *s; s++) {
        if (*s == '*' || *s == '?' || *s == '[') return 1;
        if (*s == ']') return -1;
        if (*s == '\\') {
            if (!s[1]) break;
            s++;
        }
    }
    return 0;
}

namespace {

// MALFORMED differs from FAILED only when no star is left to retry from: QNFnMatch then returns -1
// instead of 1.
enum Step { MATCHED, FAILED, MALFORMED };

/* One set at p (its "[") against the name's next character, which exists. */
Step matchSet(const unsigned char** pp, const unsigned char** nn)
{
    const unsigned char* p = *pp + 1;
    unsigned char ch = **nn;
    bool neg = *p == '^';
    if (neg) p++;
    for (;;) {
        if (*p == '\\') p++;
        unsigned char lo = *p;
        if (!lo) return FAILED;
        p++;
        unsigned char hi = lo;
        if (*p == '-' && p[1] != ']') {
            hi = p[1];
            if (!hi || hi == '.' || hi < lo) return MALFORMED;
            p += 2;
        }
        if (*p == '.') {
            p++;
            if (!*p) return FAILED;
        }
        // For "[a-c]x" and "bx", lo is 'a' and hi is 'c', so 'b' lies within and the rest of the
        // set is skipped. A negated set can succeed only at its closing bracket, after every
        // element has been ruled out.
        bool within = ch >= lo && ch <= hi;
        if (!neg) {
            if (within) {
                while (*p && *p != ']') p++;
                if (!*p) return MALFORMED;
                *pp = p + 1;
                (*nn)++;
                return MATCHED;
            }
            if (*p == ']') return FAILED;
        } else {
            if (within) return FAILED;
            if (*p == ']') {
                *pp = p + 1;
                (*nn)++;
                return MATCHED;
            }
        }
    }
}

}  // namespace

/* A star keeps one back-tracking point (the latest star) instead of trying
 * every position recursively; any match a former star could find by taking
 * more characters the latest star finds as well. */
QN_INT32 QNFnMatch(const char* pattern, const char* name)
{
    if (!pattern || !name) return 1;
    const unsigned char* p = (const unsigned char*)pattern;
    const unsigned char* n = (const unsigned char*)name;
    const unsigned char* starP = NULL;
    const unsigned char* starN = NULL;
    for (;;) {
        Step step;
        if (!*p) {
            if (!*n) return 0;
            step = FAILED;
        } else if (*p == '*') {
            // A run of stars and question marks acts as one star, with each question mark using up
            // one character: "*?" needs at least one.
            while (*p == '*' || *p == '?') {
                if (*p == '?') {
                    if (!*n) return 1;
                    n++;
                }
                p++;
            }
            if (!*p) return 0;
            if (!*n) return 1;
            starP = p;
            starN = n;
            continue;
        } else if (*p == '?') {
            step = *n ? MATCHED : FAILED;
            if (*n) {
                p++;
                n++;
            }
        } else if (*p == '\\') {
            if (!p[1] || p[1] != *n) {
                step = FAILED;
            } else {
                p += 2;
                n++;
                step = MATCHED;
            }
        } else if (*p == '[') {
            step = *n ? matchSet(&p, &n) : FAILED;
        } else if (*p == *n) {
            p++;
            n++;
            step = MATCHED;
        } else {
            step = FAILED;
        }
        // Example: "*ab" against "aab" fails at the second 'a', the star takes one character, and
        // the retry from there matches.
        if (step == MATCHED) continue;
        if (!starP) return step == MALFORMED ? -1 : 1;
        /* the latest star takes one more character */
        starN++;
        if (!*starN) return 1;
        p = starP;
        n = starN;
    }
}

static bool holdsEmptyName(const DDS_StringSeq* list)
{
    for (DDS_ULong i = 0; i < DDS_StringSeq_get_length(list); i++) {
        DDS_String* s = DDS_StringSeq_get_reference(list, i);
        if (QNFnMatch("", (s && *s) ? *s : "") == 0) return true;
    }
    return false;
}

// Two empty lists match, and an empty list matches one that holds the empty name. Otherwise one
// pair is enough; pairs with a malformed name and pairs of two patterns are passed over.
QN_INT32 PartitionMatch(const DDS_StringSeq* first, const DDS_StringSeq* second)
{
    DDS_ULong na = first ? DDS_StringSeq_get_length(first) : 0;
    DDS_ULong nb = second ? DDS_StringSeq_get_length(second) : 0;
    if (!na && !nb) return 0;
    if (!na && holdsEmptyName(second)) return 0;
    if (!nb && holdsEmptyName(first)) return 0;
    for (DDS_ULong i = 0; i < na; i++) {
        DDS_String* ap = DDS_StringSeq_get_reference(first, i);
        const char* a = (ap && *ap) ? *ap : "";
        QN_INT32 ta = PatternOrStringTest(a);
        for (DDS_ULong j = 0; j < nb; j++) {
            DDS_String* bp = DDS_StringSeq_get_reference(second, j);
            const char* b = (bp && *bp) ? *bp : "";
            QN_INT32 tb = PatternOrStringTest(b);
            if (ta < 0 || tb < 0 || (ta == 1 && tb == 1)) continue;
            if ((ta == 1 ? QNFnMatch(a, b) : QNFnMatch(b, a)) == 0) return 0;
        }
    }
    return 1;
}
