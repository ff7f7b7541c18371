/*
 * Parses an XML text in place into a tree of linked elements, answers queries on it, lets callers
 * edit it and writes it back as text. QNXMLParseString walks the caller's buffer from one '<' to
 * the next and lets names, values and texts point into it where it can, so the buffer must outlive
 * the tree. Entity and attribute-list declarations fill tables on the root that later decoding,
 * lookups and writing consult. Children sit on three lists at once, which insert, cut and append
 * must keep in step: `ordered`, `sibling` and `next`. Ownership flags tell QNXMLFree which
 * pointers are heap blocks. Errors stay as text in the root, so a failed parse still returns a
 * tree.
 */
#include "QNXMLParser.h"

#include <ctype.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// A shared empty list. Code compares against its address to tell "nothing allocated yet" from a
// heap array, so it must not be freed, reallocated or written to.
char* const QNXMLNilList[1] = {NULL};

#define QNXML_WS "\t\r\n "
// The same sentinel seen as a table of lists, for the root's default attributes and processing
// instructions.
#define QNXML_NIL_TABLE ((char***)QNXMLNilList)

// Stands for an absent text or value, so that readers need no null test. Its owners leave the
// ownership bit clear, which keeps it away from free.
static char kEmpty[] = "";

// Pairs of name and replacement. The name includes its ';', so a prefix comparison matches a
// complete reference: "lt;" does not match the text "ltx;".
static const char* const kPredefinedEnt[] = {"lt;",   "&#60;", "gt;",   "&#62;", "quot;",
                                             "&#34;", "apos;", "&#39;", "amp;",  "&#38;"};
// Also the index of the first declared entity in the root's table. Slots below it hold literals,
// which are neither freed nor charged to the expansion budget.
static const size_t kPredefinedSlots = 10;

// Takes the codes 9 to 13 and 32, independent of the locale. This is wider than QNXML_WS, which
// leaves out 11 and 12.
static inline int QNIsSpace(int c)
{
    return (c >= 9 && c <= 13) || c == 32;
}

/* What one parse needs besides the tree: the end of the buffer with its saved
 * last byte, the original line feeds (decoding rewrites the buffer), the open
 * elements' text lengths and the entity budget. */
typedef struct QNXMLParser {
    QNXMLRoot* root;
    char* end; /* the last byte, overwritten with NUL */
    // Compared wherever a construct may end at the very end of the buffer, since the byte itself
    // now reads as NUL.
    char last; /* its original value */
    // One bit per input byte, set for a line feed; null when the allocation failed.
    uint64_t* lf;
    // The innermost open element uses index depth - 1 in the arrays below.
    size_t depth; /* open elements */
    size_t txtLen[QNXML_MAX_DEPTH + 1];
    // Size of the element's heap text, or 0 while the text still lies in the input buffer.
    size_t txtCap[QNXML_MAX_DEPTH + 1];
    // Runs over the whole parse and is not reset between texts, so many small expansions add up as
    // well as one large one.
    size_t expanded; /* bytes of declared replacement texts read so far */
    /* Children are appended: the last child and last group head per open
     * element, and the last member of every name group by (parent, name). */
    QNXMLElement* lastChild[QNXML_MAX_DEPTH + 1];
    QNXMLElement* lastHead[QNXML_MAX_DEPTH + 1];
    // An open-addressed hash table. A slot holds the newest element of its group, whose own parent
    // and name serve as the key.
    QNXMLElement** tails;
    size_t tailCap; /* a power of two */
    size_t tailCount;
} QNXMLParser;

static inline bool QNXMLIsGt(const QNXMLParser* p, const char* s)
{
    // A '>' in the last byte is hidden by the NUL put there, so it can be recognised only by its
    // position and the saved value.
    return *s == '>' || (s == p->end && p->last == '>');
}

static QNXMLElement* QNXMLErr(QNXMLParser* p, const char* pos, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));

static QNXMLElement* QNXMLErr(QNXMLParser* p, const char* pos, const char* fmt, ...)
{
    QNXMLRoot* root = p->root;
    int line = 1;
    if (pos && root->s && pos >= root->s) {
        size_t n = (size_t)(pos - root->s);
        if (p->lf) {
            size_t w = n / 64;
            // Whole words first, then the bits below pos. For n = 70, word 0 is counted in full
            // and the mask (1 << 6) - 1 keeps bits 0 to 5 of word 1.
            for (size_t i = 0; i < w; i++) line += __builtin_popcountll(p->lf[i]);
            // The test on the remainder also guards the read: for a 64-byte input with pos at its
            // end, w is 1 while the bitmap has only word 0.
            if (n % 64) line += __builtin_popcountll(p->lf[w] & ((1ull << (n % 64)) - 1));
        } else {
            // Without the bitmap the count relies on what the buffer still holds, and decoding may
            // have dropped or added line feeds there.
            for (const char* t = root->s; t < pos; t++)
                if (*t == '\n') line++;
        }
    }
    int k = snprintf(root->err, sizeof root->err, "[error near line %d]: ", line);
    // The prefix length is checked before it serves as an offset, so the formatted part cannot
    // start outside err.
    if (k > 0 && (size_t)k < sizeof root->err) {
        va_list ap;
        va_start(ap, fmt);
        vsnprintf(root->err + k, sizeof root->err - (size_t)k, fmt, ap);
        va_end(ap);
    }
    return &root->xml;
}

/* ---- decoding ------------------------------------------------------------ */

/* The output of one decode: in place while it stays behind the reading
 * position, else a heap copy. */
typedef struct QNXMLSink {
    char* s;
    // Bytes written so far, counted the same way in the buffer and in the heap copy.
    size_t w;
    char* heap;
    size_t cap;
} QNXMLSink;

// Appends n bytes, in place as long as the output ends at or before offset limit, the part of the
// input already consumed. Past that it would overwrite unread input, so the output moves to the
// heap and stays there. On false an existing heap block is still valid and left to the caller.
static bool QNXMLSinkPut(QNXMLSink* k, const char* src, size_t n, size_t limit)
{
    if (!k->heap) {
        if (k->w + n <= limit) {
            // Source and destination may overlap, since the output trails the input within one
            // buffer.
            memmove(k->s + k->w, src, n);
            k->w += n;
            return true;
        }
        // Twice the need plus 64: with 10 bytes written and 6 to add, 96.
        size_t cap = (k->w + n) * 2 + 64;
        char* h = (char*)malloc(cap);
        if (!h) return false;
        memcpy(h, k->s, k->w);
        k->heap = h;
        k->cap = cap;
    }
    // The extra byte keeps room for the NUL that QNXMLDecode writes after the last byte.
    if (k->w + n + 1 > k->cap) {
        size_t cap = (k->w + n + 1) * 2;
        char* h = (char*)realloc(k->heap, cap);
        if (!h) return false;
        k->heap = h;
        k->cap = cap;
    }
    memcpy(k->heap + k->w, src, n);
    k->w += n;
    return true;
}

typedef struct QNXMLDecoder {
    QNXMLParser* p;
    QNXMLSink sink;
    // The table searched for references: the root's general entities, or the local parameter
    // entities while an entity value is read.
    char** ent;
    // '&' replaces references in text; ' ' also turns white space into blanks, for attribute
    // values; '*' further trims and collapses blanks; '%' replaces parameter references in entity
    // values and leaves '&' names alone; 'c' normalises line ends only.
    char mode;
    int failed;      /* 1 limit, 2 memory */
} QNXMLDecoder;

/* A character reference at s ("&#..."): its code point and the byte after the
 * ';', or 0 when it stays as written (no digits, 0, no ';', above U+10FFFF). */
static unsigned long QNXMLCharRef(const char* s, const char** after)
{
    const char* t = s + 2;
    unsigned long v = 0;
    // Once the value passes 0x10FFFF the accumulation stops while the digits are still skipped, so
    // a long run of digits cannot overflow and wrap back into range.
    bool big = false;
    int digits = 0;
    if (*t == 'x') {
        for (t++; isxdigit((unsigned char)*t); t++, digits++) {
            int d = isdigit((unsigned char)*t) ? *t - '0' : (tolower((unsigned char)*t) - 'a' + 10);
            if (!big) v = v * 16 + (unsigned long)d;
            if (v > 0x10FFFF) big = true;
        }
    } else {
        for (; isdigit((unsigned char)*t); t++, digits++) {
            if (!big) v = v * 10 + (unsigned long)(*t - '0');
            if (v > 0x10FFFF) big = true;
        }
    }
    // *after is set only on success. For "&#x41;" the result is 65 and *after points behind the
    // ';'.
    if (!digits || big || v == 0 || *t != ';') return 0;
    *after = t + 1;
    return v;
}

// Writes one to four bytes without a NUL and returns their count; out needs room for four. U+20AC
// takes the three-byte form: E2 82 AC.
static size_t QNXMLUtf8(unsigned long c, char* out)
{
    if (c < 0x80) {
        out[0] = (char)c;
        return 1;
    }
    if (c < 0x800) {
        out[0] = (char)(0xC0 | (c >> 6));
        out[1] = (char)(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = (char)(0xE0 | (c >> 12));
        out[1] = (char)(0x80 | ((c >> 6) & 0x3F));
        out[2] = (char)(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = (char)(0xF0 | (c >> 18));
    out[1] = (char)(0x80 | ((c >> 12) & 0x3F));
    out[2] = (char)(0x80 | ((c >> 6) & 0x3F));
    out[3] = (char)(0x80 | (c & 0x3F));
    return 4;
}

/* The entity of ent whose name the text at s begins with, or null. */
static char** QNXMLFindEnt(char** ent, const char* s)
{
    // The first match wins. Declared entities are appended behind the predefined ones, so neither
    // a predefined name nor an earlier declaration can be replaced by a later one.
    for (size_t i = 0; ent && ent[i]; i += 2)
        if (!strncmp(s, ent[i], strlen(ent[i]))) return ent + i;
    return NULL;
}

/* Decodes src (NUL-terminated) into the sink. main: src is the sink's own
 * text, whose bytes may be overwritten behind the reading position; nested
 * replacement texts write no further than `limit`. Replacement texts are
 * decoded recursively, as they are read, so their references are replaced in
 * turn; depth and bytes are bounded. */
static bool QNXMLDecodeRun(QNXMLDecoder* d, const char* src, bool main, size_t limit, int depth)
{
    const char mode = d->mode;
    // Start of the bytes read but not yet copied. Ordinary characters just advance t; the whole
    // run is flushed when something has to be replaced, or at the end.
    const char* run = src;
    const char* t = src;
    QNXMLSink* k = &d->sink;
// In the main text the output may reach up to the given reading position. In a replacement text it
// may reach the end of the outermost reference: for "&a;" at offset 0 the limit is 3, so "xyz"
// fits in place and "xyzw" moves to the heap.
#define QNXML_LIMIT(at) (main ? (size_t)((at) - k->s) : limit)
    while (*t) {
        const char c = *t;
        if (c == '&' && t[1] == '#' && mode != 'c') {
            const char* after = NULL;
            unsigned long v = QNXMLCharRef(t, &after);
            // Not a valid reference: the '&' stays in the pending run and is copied as written. An
            // unknown entity name below is treated the same way.
            if (!v) {
                t++;
                continue;
            }
            char u[4];
            size_t n = QNXMLUtf8(v, u);
            // The pending run goes out before the character. The character goes straight to the
            // output and is not scanned again, so "&#10;" in an attribute value stays a line feed
            // instead of becoming a blank.
            if (!QNXMLSinkPut(k, run, (size_t)(t - run), QNXML_LIMIT(t)) || !QNXMLSinkPut(k, u, n, QNXML_LIMIT(after))) {
                d->failed = 2;
                return false;
            }
            t = run = after;
            continue;
        }
        if ((c == '&' && (mode == '&' || mode == ' ' || mode == '*')) || (c == '%' && mode == '%')) {
            char** e = QNXMLFindEnt(d->ent, t + 1);
            if (!e) {
                t++;
                continue;
            }
            const char* after = t + 1 + strlen(e[0]);
            const char* value = e[1] ? e[1] : kEmpty;
            // Both conditions are needed: in the parameter-entity list the first ten slots are
            // ordinary declarations and must be charged.
            bool predefined = d->ent == d->p->root->ent && (size_t)(e - d->ent) < kPredefinedSlots;
            if (!predefined) {
                // The extra 1 makes an entity with an empty value cost something too, so endless
                // references to it also reach the limit.
                d->p->expanded += strlen(value) + 1;
                // Checked before anything of this entity is written or nested. It stops runaway
                // growth where few declarations multiply into very large texts.
                if (depth >= QNXML_MAX_ENTITY_DEPTH || d->p->expanded > QNXML_MAX_ENTITY_BYTES) {
                    d->failed = 1;
                    return false;
                }
            }
            if (!QNXMLSinkPut(k, run, (size_t)(t - run), QNXML_LIMIT(t))) {
                d->failed = 2;
                return false;
            }
            // A nested call sets d->failed itself, so the result is just passed up.
            if (!QNXMLDecodeRun(d, value, false, QNXML_LIMIT(after), depth + 1)) return false;
            t = run = after;
            continue;
        }
        // Looks at source characters, including those of replacement texts. Each one becomes a
        // blank here; collapsing runs of blanks is left to QNXMLDecode.
        if ((mode == ' ' || mode == '*') && QNIsSpace((unsigned char)c)) {
            if (!QNXMLSinkPut(k, run, (size_t)(t - run), QNXML_LIMIT(t)) || !QNXMLSinkPut(k, " ", 1, QNXML_LIMIT(t + 1))) {
                d->failed = 2;
                return false;
            }
            t = run = t + 1;
            continue;
        }
        t++;
    }
    if (!QNXMLSinkPut(k, run, (size_t)(t - run), QNXML_LIMIT(t))) {
        d->failed = 2;
        return false;
    }
#undef QNXML_LIMIT
    return true;
}

/* Decodes the NUL-terminated text s in the given mode: s itself, or a heap
 * copy when it grew; null after recording an error. */
static char* QNXMLDecode(QNXMLParser* p, char* s, char** ent, char mode)
{
    /* CR LF and lone CR become LF, in place. */
    char* r = s;
    // Writes at or behind the reading position, so normalising needs no second buffer: "a\r\nb"
    // shrinks to "a\nb" and "a\rb" becomes "a\nb".
    char* w = s;
    for (; *r; r++) {
        if (*r == '\r') {
            *w++ = '\n';
            if (r[1] == '\n') r++;
        } else {
            *w++ = *r;
        }
    }
    *w = '\0';
    // A CDATA section takes no replacements, so its text is complete here and still lies in the
    // buffer.
    if (mode == 'c') return s;

    QNXMLDecoder d;
    memset(&d, 0, sizeof d);
    d.p = p;
    d.sink.s = s;
    d.ent = ent;
    d.mode = mode;
    // A depth of 0 means no entity is open. The limit argument is unused for the main text, whose
    // limit follows the reading position.
    if (!QNXMLDecodeRun(&d, s, true, 0, 0)) {
        free(d.sink.heap);
        if (d.failed == 1)
            QNXMLErr(p, s, "entity expansion limit exceeded");
        else
            QNXMLErr(p, s, "malloc for ent failed");
        return NULL;
    }
    // A result different from s is a heap block the caller must free or mark as owned; callers
    // make that comparison.
    char* out = d.sink.heap ? d.sink.heap : s;
    out[d.sink.w] = '\0';
    // Drops leading blanks and any blank followed by another or by the end: "  a  b " becomes "a
    // b". The text only shrinks, so this works in the buffer and in the heap copy alike.
    if (mode == '*') {
        char* a = out;
        char* b = out;
        while (*a == ' ') a++;
        for (; *a; a++) {
            if (*a == ' ' && (a[1] == ' ' || a[1] == '\0')) continue;
            *b++ = *a;
        }
        *b = '\0';
    }
    return out;
}

/* ---- tree building ------------------------------------------------------- */

QNXMLElement* QNXMLNew(const char* name)
{
    // Zeroed memory gives an empty error text, no buffer and no links, states that later tests
    // rely on.
    QNXMLRoot* root = (QNXMLRoot*)calloc(1, sizeof(QNXMLRoot));
    if (!root) return NULL;
    if (name) {
        root->xml.name = strdup(name);
        if (!root->xml.name) {
            free(root);
            return NULL;
        }
        root->xml.flags |= QNXML_OWN_NAME;
    }
    // A heap copy of the predefined pairs plus a null, because declared entities are appended with
    // realloc.
    root->ent = (char**)malloc((kPredefinedSlots + 1) * sizeof(char*));
    if (!root->ent) {
        free(root->xml.name);
        free(root);
        return NULL;
    }
    for (size_t i = 0; i < kPredefinedSlots; i++) root->ent[i] = (char*)kPredefinedEnt[i];
    root->ent[kPredefinedSlots] = NULL;
    root->cur = &root->xml;
    root->xml.txt = kEmpty;
    root->xml.attr = QNXML_NIL;
    root->attr = QNXML_NIL_TABLE;
    root->pi = QNXML_NIL_TABLE;
    return &root->xml;
}

static inline int QNXMLNameCmp(const char* a, const char* b)
{
    // A missing name compares equal to an empty one, so nameless elements form one group.
    return strcmp(a ? a : "", b ? b : "");
}

// Links xml into dest at text offset off, behind children with the same or a smaller offset, and
// sorts it into its name group. The old links are overwritten, so an element that is still linked
// elsewhere has to be cut first. The first child in document order is also the head of the group
// list, so dest->child serves both lists.
QNXMLElement* QNXMLInsert(QNXMLElement* xml, QNXMLElement* dest, size_t off)
{
    if (!xml || !dest) return xml;
    xml->next = xml->sibling = xml->ordered = NULL;
    xml->off = off;
    xml->parent = dest;
    QNXMLElement* head = dest->child;
    if (!head) {
        dest->child = xml;
        return xml;
    }
    /* document order: after the last child whose offset is at most off */
    if (head->off > off) {
        xml->ordered = head;
        dest->child = xml;
    } else {
        QNXMLElement* cur = head;
        while (cur->ordered && cur->ordered->off <= off) cur = cur->ordered;
        xml->ordered = cur->ordered;
        cur->ordered = xml;
    }
    /* name group and group list */
    QNXMLElement* glist = head;
    QNXMLElement** pp = &glist;
    while (*pp && QNXMLNameCmp((*pp)->name, xml->name)) pp = &(*pp)->sibling;
    QNXMLElement* g = *pp;
    // The group already starts at or before off, so xml joins it behind the last member that is
    // not later and the group list does not change.
    if (g && g->off <= off) {
        QNXMLElement* cur = g;
        while (cur->next && cur->next->off <= off) cur = cur->next;
        xml->next = cur->next;
        cur->next = xml;
    } else {
        // xml comes before the whole group, or is alone in it. It takes over as head: the old head
        // leaves the group list, and xml is put in where its own offset belongs.
        xml->next = g;
        if (g) {
            *pp = g->sibling;
            g->sibling = NULL;
        }
        pp = &glist;
        while (*pp && (*pp)->off <= off) pp = &(*pp)->sibling;
        xml->sibling = *pp;
        *pp = xml;
    }
    return xml;
}

/* An unlinked element owning a copy of name, without attributes or text. */
static QNXMLElement* QNXMLNewElement(const char* name)
{
    QNXMLElement* x = (QNXMLElement*)calloc(1, sizeof(QNXMLElement));
    if (!x) return NULL;
    x->name = strdup(name);
    if (!x->name) {
        free(x);
        return NULL;
    }
    x->attr = QNXML_NIL;
    x->txt = kEmpty;
    // Sets the flags outright, as the calloc above left no others.
    x->flags = QNXML_OWN_NAME;
    return x;
}

QNXMLElement* QNXMLAddChild(QNXMLElement* xml, const char* name, size_t off)
{
    if (!xml || !name) return NULL;
    QNXMLElement* child = QNXMLNewElement(name);
    // The copy of the name belongs to the child; a null result means nothing was linked.
    return child ? QNXMLInsert(child, xml, off) : NULL;
}

QNXMLElement* QNXMLSetText(QNXMLElement* xml, const char* txt)
{
    // The old text is released before the new one is copied, so txt must not point into the
    // element's present text. If copying fails, the text is left empty.
    if (!xml) return NULL;
    if (xml->flags & QNXML_OWN_TXT) free(xml->txt);
    xml->flags &= (short)~QNXML_OWN_TXT;
    xml->txt = kEmpty;
    if (txt) {
        char* copy = strdup(txt);
        if (copy) {
            xml->txt = copy;
            xml->flags |= QNXML_OWN_TXT;
        }
    }
    return xml;
}

// Counts the pairs of a list laid out as name, value, ..., null, ownership string. That string is
// therefore at index 2n + 1, except in the shared empty list, which ends at its null.
static size_t QNXMLAttrPairs(char** attr)
{
    size_t n = 0;
    while (attr[2 * n]) n++;
    return n;
}

// Sets, replaces or, with a null value, removes an attribute. New names and values are copied.
// Null for an existing xml means memory ran out and the attribute list is as before.
QNXMLElement* QNXMLSetAttr(QNXMLElement* xml, const char* name, const char* value)
{
    if (!xml) return NULL;
    if (!name) return xml;
    if (!xml->attr) xml->attr = QNXML_NIL;
    size_t l = 0;
    while (xml->attr[l] && strcmp(xml->attr[l], name)) l += 2;
    if (!xml->attr[l]) {
        if (!value) return xml;
        // Both copies are made before the list is touched, so a failure here has nothing to undo.
        char* nameCopy = strdup(name);
        char* valueCopy = strdup(value);
        if (!nameCopy || !valueCopy) {
            free(nameCopy);
            free(valueCopy);
            return NULL;
        }
        char** attr;
        char* own;
        // The shared list can be neither grown nor asked for an ownership string, so the first
        // attribute gets new blocks of four slots and two bytes.
        if (xml->attr == QNXML_NIL) {
            attr = (char**)malloc(4 * sizeof(char*));
            own = attr ? (char*)malloc(2) : NULL;
        } else {
            attr = (char**)realloc(xml->attr, (l + 4) * sizeof(char*));
            // l is the index of the old null, so the ownership string is at l + 1. It grows to one
            // byte per pair, the new one included, plus the NUL.
            own = attr ? (char*)realloc(attr[l + 1], l / 2 + 2) : NULL;
        }
        if (!attr || !own) {
            if (attr && xml->attr == QNXML_NIL) free(attr);
            else if (attr) xml->attr = attr; /* still valid: its ownership slot is untouched */
            free(nameCopy);
            free(valueCopy);
            return NULL;
        }
        own[l / 2] = (char)(QNXML_OWN_NAME | QNXML_OWN_VALUE);
        own[l / 2 + 1] = '\0';
        attr[l] = nameCopy;
        attr[l + 1] = valueCopy;
        // Null and ownership string move two slots up to make room: with one pair present they go
        // from 2 and 3 to 4 and 5.
        attr[l + 2] = NULL;
        attr[l + 3] = own;
        xml->attr = attr;
        return xml;
    }
    size_t n = QNXMLAttrPairs(xml->attr);
    char* own = xml->attr[2 * n + 1];
    if (value) {
        // Copied before the old value is released, so value may be the attribute's current value.
        char* copy = strdup(value);
        if (!copy) return NULL;
        if (own[l / 2] & QNXML_OWN_VALUE) free(xml->attr[l + 1]);
        xml->attr[l + 1] = copy;
        own[l / 2] = (char)(own[l / 2] | QNXML_OWN_VALUE);
        return xml;
    }
    if (own[l / 2] & QNXML_OWN_VALUE) free(xml->attr[l + 1]);
    if (own[l / 2] & QNXML_OWN_NAME) free(xml->attr[l]);
    // Moves the later pairs down together with the null and the ownership pointer. With three
    // pairs and l = 2, four slots move from index 4 to 2. The list stays a heap block even when
    // its last pair goes.
    memmove(xml->attr + l, xml->attr + l + 2, (2 * n + 2 - (l + 2)) * sizeof(char*));
    // The ownership bytes shift in step with the pairs. Their count is taken with strlen, which is
    // why a byte must not be 0 for an existing pair.
    memmove(own + l / 2, own + l / 2 + 1, strlen(own + l / 2 + 1) + 1);
    return xml;
}

QNXMLElement* QNXMLSetFlag(QNXMLElement* xml, short flag)
{
    // Only adds bits. An ownership bit set here makes the freeing code release the matching
    // pointer, so that must then be a heap block.
    if (xml) xml->flags |= flag;
    return xml;
}

// Takes xml with its subtree out of its parent's lists without freeing anything. Repeating it is
// harmless, as an element missing from the parent's list is left alone.
QNXMLElement* QNXMLCut(QNXMLElement* xml)
{
    if (!xml) return NULL;
    QNXMLElement* parent = xml->parent;
    bool linked = false;
    if (parent) {
        /* document order */
        QNXMLElement** pp = &parent->child;
        while (*pp && *pp != xml) pp = &(*pp)->ordered;
        if (*pp) {
            linked = true;
            // Read before the next statement, which may move parent->child on and would lose the
            // old group head.
            QNXMLElement* glist = parent->child; /* group list before the cut */
            *pp = xml->ordered;
            /* group list and name group */
            QNXMLElement** gp = &glist;
            while (*gp && QNXMLNameCmp((*gp)->name, xml->name)) gp = &(*gp)->sibling;
            QNXMLElement* g = *gp;
            QNXMLElement* heir = NULL;
            if (g == xml) {
                *gp = xml->sibling;
                heir = xml->next;
            } else if (g) {
                QNXMLElement* m = g;
                while (m->next && m->next != xml) m = m->next;
                if (m->next == xml) m->next = xml->next;
            }
            // Take children a1 b1 a2 c1 and cut a1: the group list is b1, c1 and a2 is the heir.
            // The walk passes b1, stops at a2 and links it between b1 and c1.
            if (heir) {
                /* the next member heads the group, placed by document order */
                QNXMLElement* last = NULL;
                QNXMLElement* hp = glist;
                for (QNXMLElement* e = parent->child; e && e != heir; e = e->ordered) {
                    if (e == hp) {
                        last = hp;
                        hp = hp->sibling;
                    }
                }
                heir->sibling = hp;
                if (last)
                    last->sibling = heir;
                else
                    glist = heir;
            }
            (void)glist; /* its head is the first child in document order */
        }
    }
    (void)linked;
    // The parent pointer stays. QNXMLFree needs it to tell a cut element from a root and to know
    // where to stop, so the former parent must still exist when the element is freed or queried.
    xml->ordered = xml->sibling = xml->next = NULL;
    return xml;
}

// Releases the list and the strings marked as owned; unmarked ones point into the input buffer or
// at shared literals.
static void QNXMLFreeAttr(char** attr)
{
    if (!attr || attr == QNXML_NIL) return;
    size_t n = QNXMLAttrPairs(attr);
    const char* own = attr[2 * n + 1];
    for (size_t i = 0; i < n; i++) {
        if (own && (own[i] & QNXML_OWN_NAME)) free(attr[2 * i]);
        if (own && (own[i] & QNXML_OWN_VALUE)) free(attr[2 * i + 1]);
    }
    free(attr[2 * n + 1]);
    free(attr);
}

// Releases what the element owns, but neither its children nor the element itself.
static void QNXMLFreeOne(QNXMLElement* x)
{
    QNXMLFreeAttr(x->attr);
    if (x->flags & QNXML_OWN_TXT) free(x->txt);
    if (x->flags & QNXML_OWN_NAME) free(x->name);
}

// Table values carry no ownership bit, so their address decides: a value inside the input buffer
// was decoded in place, any other is a heap copy.
static inline bool QNXMLInBuffer(const QNXMLRoot* root, const char* p)
{
    return root->s && p >= root->s && p <= root->e;
}

static void QNXMLFreeRootTables(QNXMLRoot* root)
{
    if (root->ent) {
        // Starts behind the predefined literals. Names point into the input buffer, so values
        // alone can need freeing.
        for (size_t i = kPredefinedSlots; root->ent[i]; i += 2)
            if (root->ent[i + 1] && !QNXMLInBuffer(root, root->ent[i + 1])) free(root->ent[i + 1]);
        free(root->ent);
    }
    if (root->attr && root->attr != QNXML_NIL_TABLE) {
        for (size_t i = 0; root->attr[i]; i++) {
            char** a = root->attr[i];
            // An entry is the element name followed by triples of name, value and marker. The
            // value may be null, so a loop must step from name to name to find the end.
            for (size_t j = 1; a[j]; j += 3)
                if (a[j + 1] && !QNXMLInBuffer(root, a[j + 1])) free(a[j + 1]);
            free(a);
        }
        free(root->attr);
    }
    if (root->pi && root->pi != QNXML_NIL_TABLE) {
        for (size_t i = 0; root->pi[i]; i++) {
            char** e = root->pi[i];
            // An entry is the target, its instructions, a null and then the string of position
            // bytes, which is a heap block of its own.
            size_t j = 1;
            while (e[j]) j++;
            free(e[j + 1]);
            free(e);
        }
        free(root->pi);
    }
}

/* Unlinks xml and the elements after it in document order from their parent,
 * so that freeing them leaves the parent's lists sound. */
static void QNXMLDetachTail(QNXMLElement* xml)
{
    QNXMLElement* parent = xml->parent;
    QNXMLElement** pp = &parent->child;
    while (*pp && *pp != xml) pp = &(*pp)->ordered;
    if (!*pp) return; /* already cut */
    *pp = NULL;
    /* rebuild the name groups of the children that stay */
    QNXMLElement* glist = NULL;
    QNXMLElement* gtail = NULL;
    // All old links are cleared first, since the pass below searches and extends the groups
    // through the same two fields.
    for (QNXMLElement* e = parent->child; e; e = e->ordered) {
        e->next = NULL;
        e->sibling = NULL;
    }
    for (QNXMLElement* e = parent->child; e; e = e->ordered) {
        QNXMLElement* g = glist;
        while (g && QNXMLNameCmp(g->name, e->name)) g = g->sibling;
        if (!g) {
            if (gtail)
                gtail->sibling = e;
            else
                glist = e;
            gtail = e;
        } else {
            while (g->next) g = g->next;
            g->next = e;
        }
    }
}

// Frees xml with its subtree. An element still linked in a parent takes the children after it in
// document order along; cut it first to free it alone. For a root the tables go too, but the input
// buffer remains the caller's.
void QNXMLFree(QNXMLElement* xml)
{
    if (!xml) return;
    QNXMLElement* top = xml->parent;
    if (top) QNXMLDetachTail(xml);
    /* post-order walk without recursion: a child is taken off its parent on the way down */
    QNXMLElement* x = xml;
    while (x) {
        if (x->child) {
            QNXMLElement* c = x->child;
            // Clearing the link makes the parent look childless when the walk comes back up, so it
            // is then freed itself.
            x->child = NULL;
            x = c;
            continue;
        }
        // Both links are read before x is released.
        QNXMLElement* nxt = x->ordered;
        QNXMLElement* par = x->parent;
        // Only a root has no parent, which makes the cast valid; a cut element keeps its parent
        // pointer for this reason.
        if (!par) {
            QNXMLRoot* root = (QNXMLRoot*)x;
            QNXMLFreeRootTables(root);
        }
        QNXMLFreeOne(x);
        free(x);
        // Next comes the following child, else the parent. Reaching `top` ends the walk, so the
        // parent of the starting element survives; for a root, top is null.
        if (nxt)
            x = nxt;
        else if (par == top)
            x = NULL;
        else
            x = par;
    }
}

/* ---- queries ------------------------------------------------------------- */

static QNXMLRoot* QNXMLRootOf(const QNXMLElement* xml)
{
    while (xml->parent) xml = xml->parent;
    return (QNXMLRoot*)xml;
}

const char* QNXMLError(QNXMLElement* xml)
{
    if (!xml) return "xml root malloc failed";
    // An empty string means that no error was recorded.
    return QNXMLRootOf(xml)->err;
}

QNXMLElement* QNXMLChildElement(QNXMLElement* xml, const char* name)
{
    if (!xml || !name) return NULL;
    // The sibling list holds one head per name, so this returns the first child of that name and
    // skips repeated ones. The others follow through `next`.
    QNXMLElement* c = xml->child;
    while (c && QNXMLNameCmp(c->name, name)) c = c->sibling;
    return c;
}

QNXMLElement* QNXMLIdx(QNXMLElement* xml, int idx)
{
    // Index 0 is xml itself; an index past the end of the group gives null.
    if (idx < 0) return NULL;
    for (; xml && idx; idx--) xml = xml->next;
    return xml;
}

QNXMLElement* QNXMLNextElement(QNXMLElement* xml)
{
    return xml ? xml->next : NULL;
}

const char* QNXMLName(QNXMLElement* xml)
{
    return xml ? xml->name : NULL;
}

const char* QNXMLText(QNXMLElement* xml)
{
    return xml ? xml->txt : "";
}

/* The defaults of element name in the root's table, or null. */
static char** QNXMLDefaults(const QNXMLRoot* root, const char* name)
{
    if (!root->attr || !name) return NULL;
    for (size_t i = 0; root->attr[i]; i++)
        if (!strcmp(root->attr[i][0], name)) return root->attr[i];
    return NULL;
}

// Returns the element's own value, the first one if the name is repeated, else the default
// declared for the element's name. Null covers both an unknown attribute and one declared without
// a default.
const char* QNXMLAttr(QNXMLElement* xml, const char* name)
{
    if (!xml || !xml->attr || !name) return NULL;
    for (size_t i = 0; xml->attr[i]; i += 2)
        if (!strcmp(xml->attr[i], name)) return xml->attr[i + 1];
    char** a = QNXMLDefaults(QNXMLRootOf(xml), xml->name);
    if (!a) return NULL;
    for (size_t j = 1; a[j]; j += 3)
        if (!strcmp(a[j], name)) return a[j + 1];
    return NULL;
}

// Follows pairs of child name and index downwards, until a null or empty name. A negative index
// ends the list at once with the first child of that name: ("a", 1, "b", -1) gives the first b in
// the second a.
QNXMLElement* QNXMLVGet(QNXMLElement* xml, va_list ap)
{
    for (;;) {
        const char* name = va_arg(ap, const char*);
        if (!name || !*name) return xml;
        int idx = va_arg(ap, int);
        xml = QNXMLChildElement(xml, name);
        if (!xml || idx < 0) return xml;
        xml = QNXMLIdx(xml, idx);
        if (!xml) return NULL;
    }
}

QNXMLElement* QNXMLGet(QNXMLElement* xml, ...)
{
    va_list ap;
    va_start(ap, xml);
    QNXMLElement* r = QNXMLVGet(xml, ap);
    va_end(ap);
    return r;
}

// Returns the null-terminated instructions of target, or the shared empty list, so the result can
// be looped over without a null test.
const char** QNXMLPi(QNXMLElement* xml, const char* target)
{
    if (!xml || !target) return (const char**)QNXML_NIL;
    QNXMLRoot* root = QNXMLRootOf(xml);
    if (!root->pi) return (const char**)QNXML_NIL;
    for (size_t i = 0; root->pi[i]; i++)
        if (!strcmp(root->pi[i][0], target)) return (const char**)(root->pi[i] + 1);
    return (const char**)QNXML_NIL;
}

static unsigned QNXMLCountLf(const char* s, size_t max)
{
    unsigned n = 0;
    for (size_t i = 0; i < max && s[i]; i++)
        if (s[i] == '\n') n++;
    return n;
}

// Counts the line feeds in the texts of xml and its descendants. Those inside tags, comments or
// instructions are not stored in the tree and do not count.
unsigned QNXMLGetTagLineCount(QNXMLElement* xml)
{
    if (!xml) return 0;
    unsigned n = QNXMLCountLf(xml->txt, (size_t)-1);
    QNXMLElement* x = xml->child;
    while (x) {
        n += QNXMLCountLf(x->txt, (size_t)-1);
        if (x->child) {
            x = x->child;
            continue;
        }
        // Climbs until an ancestor has a following child. Arriving back at xml ends the walk
        // before its own following elements are entered.
        while (x && !x->ordered) {
            x = x->parent;
            if (x == xml) x = NULL;
        }
        if (x) x = x->ordered;
    }
    return n;
}

unsigned QNXMLGetTagLineNumber(const QNXMLElement* xml)
{
    unsigned n = 1;
    while (xml && xml->parent) {
        const QNXMLElement* p = xml->parent;
        for (QNXMLElement* c = p->child; c && c != xml; c = c->ordered) n += QNXMLGetTagLineCount(c);
        n += QNXMLCountLf(p->txt, xml->off);
        xml = p;
    }
    return n;
}

/* ---- parsing ------------------------------------------------------------- */

static size_t QNXMLTailHash(const QNXMLElement* parent, const char* name)
{
    size_t h = (size_t)(uintptr_t)parent * 0x9E3779B97F4A7C15ull;
    for (const unsigned char* c = (const unsigned char*)name; *c; c++) h = (h ^ *c) * 0x100000001B3ull;
    // Folds high bits into the low ones, because the slot index is taken from the low bits alone.
    return h ^ (h >> 29);
}

static QNXMLElement** QNXMLTailSlot(QNXMLElement** tails, size_t cap, const QNXMLElement* parent, const char* name)
{
    // Probes onward from the hashed slot to the matching group or the first empty slot. It ends
    // because the table is kept at most half full, and the mask needs cap to be a power of two.
    size_t i = QNXMLTailHash(parent, name) & (cap - 1);
    while (tails[i] && (tails[i]->parent != parent || strcmp(tails[i]->name, name))) i = (i + 1) & (cap - 1);
    return &tails[i];
}

/* A parsed child goes after every child already there, which is what
 * QNXMLInsert does with the parent's current text length, in constant time. */
static QNXMLElement* QNXMLAppendChild(QNXMLParser* p, QNXMLElement* parent, const char* name)
{
    // Grows before the table is more than half full: 64 slots take 32 groups, and the 33rd doubles
    // the table. Slots depend on the capacity, so all groups are placed anew.
    if ((p->tailCount + 1) * 2 > p->tailCap) {
        size_t cap = p->tailCap ? p->tailCap * 2 : 64;
        QNXMLElement** t = (QNXMLElement**)calloc(cap, sizeof(QNXMLElement*));
        if (!t) return NULL;
        for (size_t i = 0; i < p->tailCap; i++)
            if (p->tails[i]) *QNXMLTailSlot(t, cap, p->tails[i]->parent, p->tails[i]->name) = p->tails[i];
        free(p->tails);
        p->tails = t;
        p->tailCap = cap;
    }
    QNXMLElement* c = QNXMLNewElement(name);
    if (!c) return NULL;
    c->parent = parent;
    size_t lvl = p->depth - 1;
    // The parent's text length so far is the child's place within that text.
    c->off = p->txtLen[lvl];
    if (p->lastChild[lvl])
        p->lastChild[lvl]->ordered = c;
    else
        parent->child = c;
    p->lastChild[lvl] = c;
    QNXMLElement** slot = QNXMLTailSlot(p->tails, p->tailCap, parent, name);
    // A later member replaces the tail in its slot and leaves the count alone; the key stays the
    // same, so probing still finds it.
    if (*slot) {
        (*slot)->next = c;
    } else {
        if (p->lastHead[lvl]) p->lastHead[lvl]->sibling = c;
        p->lastHead[lvl] = c;
        p->tailCount++;
    }
    *slot = c;
    return c;
}

// Makes the element current and hands attr over to it. On false attr still belongs to the caller.
// name must end in a NUL.
static bool QNXMLOpenTag(QNXMLParser* p, char* name, char** attr)
{
    QNXMLRoot* root = p->root;
    QNXMLElement* cur = root->cur;
    // The root exists before parsing starts, so the first tag fills it in instead of adding a
    // child. Its name points into the buffer, whereas children own copies of theirs.
    if (!cur->name) {
        cur->name = name;
        p->depth = 1;
        p->lastChild[0] = NULL;
        p->lastHead[0] = NULL;
        p->txtLen[0] = 0;
        p->txtCap[0] = 0;
    } else {
        if (p->depth >= QNXML_MAX_DEPTH) {
            QNXMLErr(p, name, "element nesting too deep <%s>", name);
            return false;
        }
        QNXMLElement* child = QNXMLAppendChild(p, cur, name);
        if (!child) {
            QNXMLErr(p, name, "malloc for element failed");
            return false;
        }
        // The new element's level is reset after QNXMLAppendChild, which still needed depth to
        // point at the parent, and before depth is raised.
        p->lastChild[p->depth] = NULL;
        p->lastHead[p->depth] = NULL;
        p->txtLen[p->depth] = 0;
        p->txtCap[p->depth] = 0;
        p->depth++;
        root->cur = cur = child;
    }
    cur->attr = attr;
    return true;
}

static bool QNXMLCloseTag(QNXMLParser* p, const char* name, const char* pos)
{
    QNXMLRoot* root = p->root;
    // After the root is closed, cur is null, so a surplus closing tag ends up here too.
    if (!root->cur || !root->cur->name || strcmp(name, root->cur->name)) {
        QNXMLErr(p, pos, "unexpected closing tag </%s>", name);
        return false;
    }
    root->cur = root->cur->parent;
    p->depth--;
    return true;
}

// Decodes one piece of text and adds it to the current element. Text outside the root is ignored.
// A piece ends at a child, a comment or a CDATA border, so one element may get many.
static bool QNXMLCharContent(QNXMLParser* p, char* s, size_t len, char mode)
{
    QNXMLElement* xml = p->root->cur;
    if (!xml || !xml->name || !len) return true;
    // Overwrites the byte after the text, a '<' or the first ']'. The main loop steps over both
    // without reading them again.
    s[len] = '\0';
    char* d = QNXMLDecode(p, s, p->root->ent, mode);
    if (!d) return false;
    size_t dl = strlen(d);
    size_t lvl = p->depth - 1;
    size_t have = p->txtLen[lvl];
    // The first piece is used where it lies, without copying, if decoding left it in the buffer.
    if (!have) {
        if (xml->flags & QNXML_OWN_TXT) free(xml->txt);
        xml->txt = d;
        if (d != s) {
            xml->flags |= QNXML_OWN_TXT;
            p->txtCap[lvl] = dl + 1;
        } else {
            xml->flags &= (short)~QNXML_OWN_TXT;
            p->txtCap[lvl] = 0;
        }
        p->txtLen[lvl] = dl;
        return true;
    }
    if (!dl) return true;
    // Further pieces need one contiguous string, so a text in the buffer moves to the heap first.
    // Doubling keeps repeated appending cheap: 5 bytes plus 4 more give a capacity of 20.
    if (!(xml->flags & QNXML_OWN_TXT) || p->txtCap[lvl] < have + dl + 1) {
        size_t cap = (have + dl + 1) * 2;
        char* t;
        if (xml->flags & QNXML_OWN_TXT) {
            t = (char*)realloc(xml->txt, cap);
        } else {
            t = (char*)malloc(cap);
            if (t) memcpy(t, xml->txt, have + 1);
        }
        if (!t) {
            if (d != s) free(d);
            QNXMLErr(p, s, "malloc for ent failed");
            return false;
        }
        xml->txt = t;
        xml->flags |= QNXML_OWN_TXT;
        p->txtCap[lvl] = cap;
    }
    memcpy(xml->txt + have, d, dl + 1);
    // Kept exact, as the next child takes its offset from here.
    p->txtLen[lvl] = have + dl;
    if (d != s) free(d);
    return true;
}

// Files an instruction under its target, together with its place before or after the root's start
// tag. The "xml" declaration is not stored; it only yields the standalone flag. When memory runs
// out the instruction is dropped and parsing goes on.
static void QNXMLProcInst(QNXMLParser* p, char* s, size_t len)
{
    QNXMLRoot* root = p->root;
    char* target = s;
    s[len] = '\0';
    s += strcspn(s, QNXML_WS);
    if (*s) {
        *s++ = '\0';
        s += strspn(s, QNXML_WS);
    }
    if (!strcmp(target, "xml")) {
        char* t = strstr(s, "standalone");
        if (t) {
            t += 10;
            t += strspn(t, QNXML_WS "='\"");
            if (!strncmp(t, "yes", 3)) root->standalone = 1;
        }
        return;
    }
    size_t i = 0;
    // realloc accepts null but not the shared list, so the sentinel is put aside here and restored
    // if the first allocation fails.
    if (root->pi == QNXML_NIL_TABLE) root->pi = NULL;
    while (root->pi && root->pi[i] && strcmp(target, root->pi[i][0])) i++;
    if (!root->pi || !root->pi[i]) {
        char*** table = (char***)realloc(root->pi, (i + 2) * sizeof(char**));
        if (!table) {
            if (!root->pi) root->pi = QNXML_NIL_TABLE;
            return;
        }
        root->pi = table;
        char** entry = (char**)malloc(3 * sizeof(char*));
        char* pos = (char*)malloc(1);
        if (!entry || !pos) {
            free(entry);
            free(pos);
            table[i] = NULL;
            if (i == 0) {
                free(table);
                root->pi = QNXML_NIL_TABLE;
            }
            return;
        }
        pos[0] = '\0';
        entry[0] = target;
        entry[1] = NULL;
        entry[2] = pos;
        table[i] = entry;
        table[i + 1] = NULL;
    }
    char** entry = root->pi[i];
    size_t n = 1;
    while (entry[n]) n++;
    n--; /* instructions so far */
    // With n instructions the null is at n + 1 and the position string at n + 2; a new one moves
    // both up by a slot.
    char* pos = entry[n + 2];
    char** grown = (char**)realloc(entry, (n + 4) * sizeof(char*));
    if (!grown) return;
    entry = grown;
    root->pi[i] = entry;
    char* gp = (char*)realloc(pos, n + 2);
    if (!gp) return;
    // The root has no name until its start tag has been read, which makes the name a test for the
    // position.
    gp[n] = root->xml.name ? '>' : '<';
    gp[n + 1] = '\0';
    // Stored only once both blocks have grown; until then the entry keeps its old, valid layout.
    entry[n + 1] = s;
    entry[n + 2] = NULL;
    entry[n + 3] = gp;
}

/* True when the value refers back to name, directly or through the entities
 * of the list. Every entity is followed once. */
static bool QNXMLEntityOk(const char* name, const char* value, char** ent)
{
    size_t count = 0;
    while (ent[2 * count]) count++;
    char* seen = (char*)calloc(count + 1, 1);
    const char** stack = (const char**)malloc((count + 1) * sizeof(char*));
    if (!seen || !stack) {
        free(seen);
        free(stack);
        return true;
    }
    size_t top = 0;
    stack[top++] = value;
    // Stays true while no path leads back to name. With a declared as "&b;", declaring b as "&a;"
    // follows a, finds "b;" in its value and yields false.
    bool ok = true;
    size_t nameLen = strlen(name);
    while (ok && top) {
        const char* s = stack[--top];
        for (s = strchr(s, '&'); s; s = strchr(s + 1, '&')) {
            // name is not in the list yet, so a circle closed by this declaration has to pass
            // through it, and no other circle needs looking for.
            if (!strncmp(s + 1, name, nameLen)) {
                ok = false;
                break;
            }
            for (size_t i = 0; i < count; i++) {
                if (!strncmp(s + 1, ent[2 * i], strlen(ent[2 * i]))) {
                    // The mark limits each entity to one push, which is why count + 1 stack slots
                    // are enough.
                    if (!seen[i] && ent[2 * i + 1]) {
                        seen[i] = 1;
                        stack[top++] = ent[2 * i + 1];
                    }
                    break;
                }
            }
        }
    }
    free(seen);
    free(stack);
    return ok;
}

// Stores the two pointers without copying. The list may move, hence the pointer to it; on failure
// the old list remains valid.
static bool QNXMLAppendEnt(char*** list, char* name, char* value)
{
    size_t i = 0;
    while ((*list)[i]) i++;
    char** grown = (char**)realloc(*list, (i + 3) * sizeof(char*));
    if (!grown) return false;
    grown[i] = name;
    grown[i + 1] = value;
    grown[i + 2] = NULL;
    *list = grown;
    return true;
}

/* One attribute definition appended to the defaults of element name. */
static bool QNXMLAddDefault(QNXMLParser* p, const char* pos, char* elem, char* name, char* value, const char* marker)
{
    QNXMLRoot* root = p->root;
    size_t i = 0;
    if (root->attr == QNXML_NIL_TABLE) root->attr = NULL;
    while (root->attr && root->attr[i] && strcmp(elem, root->attr[i][0])) i++;
    if (!root->attr || !root->attr[i]) {
        char*** table = (char***)realloc(root->attr, (i + 2) * sizeof(char**));
        if (!table) {
            if (!root->attr) root->attr = QNXML_NIL_TABLE;
            QNXMLErr(p, pos, "malloc for attr failed.");
            return false;
        }
        root->attr = table;
        table[i] = NULL;
        char** entry = (char**)malloc(2 * sizeof(char*));
        if (!entry) {
            if (i == 0) {
                free(table);
                root->attr = QNXML_NIL_TABLE;
            }
            QNXMLErr(p, pos, "malloc for attr[%d] failed.", (int)i);
            return false;
        }
        entry[0] = elem;
        entry[1] = NULL;
        table[i] = entry;
        table[i + 1] = NULL;
    }
    char** entry = root->attr[i];
    size_t j = 1;
    while (entry[j]) j += 3;
    char** grown = (char**)realloc(entry, (j + 4) * sizeof(char*));
    if (!grown) {
        QNXMLErr(p, pos, "malloc for attr[%d] failed.", (int)i);
        return false;
    }
    grown[j] = name;
    grown[j + 1] = value;
    // One character long and used as the decoding mode when the attribute appears in a start tag.
    grown[j + 2] = (char*)marker;
    grown[j + 3] = NULL;
    root->attr[i] = grown;
    return true;
}

/* The internal subset [s, s + len): entity and attribute-list declarations. */
static bool QNXMLInternalDTD(QNXMLParser* p, char* s, size_t len)
{
    QNXMLRoot* root = p->root;
    // Parameter entities live only as long as this call, because values are fully decoded from
    // them while the subset is read.
    char** pe = (char**)malloc(sizeof(char*));
    if (!pe) {
        QNXMLErr(p, s, "malloc for ent failed");
        return false;
    }
    pe[0] = NULL;
    char* attErr = NULL; /* first attribute-list error */
    s[len] = '\0';
    while (s && *s) {
        while (*s && *s != '<' && *s != '%') s++;
        if (!*s) break;
        if (!strncmp(s, "<!ENTITY", 8)) {
            s += 8;
            s += strspn(s, QNXML_WS);
            bool isPe = false;
            if (*s == '%') {
                isPe = true;
                s++;
                s += strspn(s, QNXML_WS);
            }
            char* n = s;
            s += strcspn(s, QNXML_WS);
            // A declaration without a usable name is skipped up to its '>'; a null from strchr
            // ends the loop.
            if (!*s || s == n) {
                s = strchr(s, '>');
                continue;
            }
            *s = ';';
            char* v = s + 1;
            v += strspn(v, QNXML_WS);
            char q = *v;
            if (q != '"' && q != '\'') { /* external entity */
                s = strchr(v, '>');
                continue;
            }
            s[1] = '\0'; /* the name ends after its ';' (the quote is already read) */
            v++;
            char* close = strchr(v, q);
            if (close) *close = '\0';
            // Parameter and character references are replaced now, general references when the
            // entity is used. That allows a value to name an entity declared later.
            char* value = QNXMLDecode(p, v, pe, '%');
            if (!value) break;
            char*** list = isPe ? &pe : &root->ent;
            if (!QNXMLEntityOk(n, value, *list)) {
                if (value != v) free(value);
                QNXMLErr(p, v, "circular entity declaration &%s", n);
                break;
            }
            if (!QNXMLAppendEnt(list, n, value)) {
                if (value != v) free(value);
                QNXMLErr(p, v, "malloc for ent failed");
                break;
            }
            s = close ? close + 1 : NULL;
        } else if (!strncmp(s, "<!--", 4)) {
            s = strstr(s + 4, "-->");
            if (s) s += 3;
        } else if (!strncmp(s, "<!ATTLIST", 9)) {
            char* t = s + 9;
            t += strspn(t, QNXML_WS);
            if (!*t) {
                if (!attErr) attErr = t;
                QNXMLErr(p, t, "unclosed <!ATTLIST");
                break;
            }
            char* elem = t;
            s = t + strcspn(t, QNXML_WS ">");
            if (*s == '>') {
                s++;
                continue;
            }
            if (!*s) {
                if (!attErr) attErr = t;
                QNXMLErr(p, t, "unclosed <!ATTLIST");
                break;
            }
            *s++ = '\0';
            bool bad = false;
            for (;;) {
                s += strspn(s, QNXML_WS);
                if (!*s || *s == '>') break;
                char* an = s;
                s += strcspn(s, QNXML_WS);
                if (!*s) {
                    bad = true;
                    break;
                }
                *s++ = '\0';
                s += strspn(s, QNXML_WS);
                // " " for a CDATA attribute, which keeps its blanks, and "*" for other types,
                // whose values are trimmed and collapsed.
                const char* marker = strncmp(s, "CDATA", 5) ? "*" : " ";
                if (!strncmp(s, "NOTATION", 8)) {
                    s += 8;
                    s += strspn(s, QNXML_WS);
                }
                if (*s == '(') {
                    s = strchr(s, ')');
                    if (!s) {
                        bad = true;
                        break;
                    }
                    s++;
                } else {
                    s += strcspn(s, QNXML_WS);
                }
                s += strspn(s, QNXML_WS);
                if (!strncmp(s, "#FIXED", 6)) {
                    s += 6;
                    s += strspn(s, QNXML_WS);
                }
                char* dv = NULL;
                if (*s == '#') {
                    s += strcspn(s, QNXML_WS ">");
                    // Nothing to keep for a CDATA attribute without a default, since ' ' is the
                    // mode used for unknown attributes anyway. Other types are recorded with a
                    // null value so that their marker is found.
                    if (*marker == ' ') continue;
                } else if (*s == '"' || *s == '\'') {
                    char q = *s;
                    dv = s + 1;
                    char* close = strchr(dv, q);
                    if (!close) {
                        bad = true;
                        break;
                    }
                    *close = '\0';
                    s = close + 1;
                    // Uses the entities declared so far; one declared further down is unknown here
                    // and stays as written.
                    char* dec = QNXMLDecode(p, dv, root->ent, *marker);
                    if (!dec) {
                        free(pe);
                        return false;
                    }
                    dv = dec;
                } else {
                    bad = true;
                    break;
                }
                if (!QNXMLAddDefault(p, an, elem, an, dv, marker)) {
                    if (dv && !QNXMLInBuffer(root, dv)) free(dv);
                    free(pe);
                    return false;
                }
            }
            if (bad) {
                if (!attErr) {
                    attErr = s ? s : elem;
                    QNXMLErr(p, elem, "malformed <!ATTLIST");
                }
                s = s ? strchr(s, '>') : NULL;
            } else if (*s == '>') {
                s++;
            }
        } else if (!strncmp(s, "<?", 2)) {
            char* c = s + 2;
            s = strstr(c, "?>");
            if (s) {
                QNXMLProcInst(p, c, (size_t)(s - c));
                s += 2;
            }
        } else if (*s == '<') {
            s = strchr(s, '>');
        } else {
            /* a parameter-entity reference in the subset */
            s++;
            // The reference itself is not expanded. It might have brought in declarations that are
            // not seen here, so what follows is read only if the document called itself
            // standalone.
            if (!root->standalone) break;
        }
    }
    for (size_t i = 0; pe[i]; i += 2)
        if (pe[i + 1] && !QNXMLInBuffer(root, pe[i + 1])) free(pe[i + 1]);
    free(pe);
    // Errors inside the loop merely leave it, so the recorded text decides the result.
    return root->err[0] == '\0';
}

// Parses len bytes at s, which need no terminating NUL, and modifies them. The result is null only
// if the root cannot be allocated; otherwise check QNXMLError, as even a failed parse returns what
// was built, to be freed with QNXMLFree.
QNXMLElement* QNXMLParseString(char* s, size_t len)
{
    QNXMLElement* xml = QNXMLNew(NULL);
    if (!xml) return NULL;
    QNXMLRoot* root = (QNXMLRoot*)xml;
    QNXMLParser* p = (QNXMLParser*)calloc(1, sizeof(QNXMLParser));
    if (!p) {
        snprintf(root->err, sizeof root->err, "[error near line 1]: malloc for ent failed");
        return xml;
    }
    p->root = root;
    if (!s || !len) {
        QNXMLErr(p, NULL, "root tag missing");
        free(p);
        return xml;
    }
    root->s = s;
    root->e = s + len;
    // Rounded up to whole words: 130 bytes need 3. The map is filled before the first byte
    // changes, so that error lines refer to the input as it was passed in.
    size_t words = (len + 63) / 64;
    p->lf = (uint64_t*)calloc(words, sizeof(uint64_t));
    if (p->lf) {
        for (const char* t = (const char*)memchr(s, '\n', len); t; t = (const char*)memchr(t + 1, '\n', len - (size_t)(t + 1 - s))) {
            size_t i = (size_t)(t - s);
            p->lf[i / 64] |= 1ull << (i % 64);
            if (i + 1 >= len) break;
        }
    }
    // The NUL lets the string functions stop inside the buffer. The price is that the last byte
    // must be tested through QNXMLIsGt or p->last.
    p->end = s + len - 1;
    p->last = *p->end;
    *p->end = '\0';

    while (*s && *s != '<') s++;
    // Whatever comes before the first '<', such as a byte order mark, has been skipped.
    if (!*s) {
        QNXMLErr(p, s, "root tag missing");
        goto done;
    }
    for (;;) {
        char* d = s; /* the '<' */
        s++;
        unsigned char c0 = (unsigned char)*s;
        // Bytes from 0x80 up are accepted as the start of a name, which admits names in UTF-8
        // without decoding them.
        if (isalpha(c0) || c0 == '_' || c0 == ':' || c0 >= 0x80) {
            // cur becomes null when the root is closed, so a second top-level element is refused.
            if (!root->cur) {
                QNXMLErr(p, d, "markup outside of root element");
                goto done;
            }
            char* name = s;
            s += strcspn(s, QNXML_WS "/>");
            while (QNIsSpace((unsigned char)*s)) *s++ = '\0';
            char** attr = QNXML_NIL;
            char** defaults = NULL;
            // Looked up only for tags with attributes, as it merely supplies their decoding mode
            // here. Missing attributes are resolved on lookup and on writing.
            if (*s && *s != '/' && *s != '>') defaults = QNXMLDefaults(root, name);
            size_t l = 0;
            for (; *s && *s != '/' && *s != '>'; l += 2) {
                // The list has the layout QNXMLSetAttr expects: l is the slot of the current null
                // and the ownership string follows it.
                char** grown = (char**)(l ? realloc(attr, (l + 4) * sizeof(char*)) : malloc(4 * sizeof(char*)));
                if (!grown) {
                    if (l) QNXMLFreeAttr(attr);
                    QNXMLErr(p, s, "malloc for attr failed.");
                    goto done;
                }
                attr = grown;
                char* own = (char*)(l ? realloc(attr[l + 1], l / 2 + 2) : malloc(2));
                if (!own) {
                    if (l) {
                        attr[l] = NULL; /* the old ownership string stays at l + 1 */
                        QNXMLFreeAttr(attr);
                    } else {
                        free(attr);
                    }
                    QNXMLErr(p, s, "malloc for attr[%d] failed.", (int)(l + 3));
                    goto done;
                }
                // A placeholder that is not 0, so the string's length keeps matching the number of
                // pairs.
                own[l / 2] = ' ';
                own[l / 2 + 1] = '\0';
                attr[l] = s;
                // Remains the value when no quoted one follows the name.
                attr[l + 1] = kEmpty;
                attr[l + 2] = NULL;
                attr[l + 3] = own;
                s += strcspn(s, QNXML_WS "=/>");
                if (*s == '=' || QNIsSpace((unsigned char)*s)) {
                    *s++ = '\0';
                    s += strspn(s, QNXML_WS "=");
                    char q = *s;
                    if (q == '"' || q == '\'') {
                        char* v = ++s;
                        char* close = strchr(v, q);
                        if (!close) {
                            QNXMLFreeAttr(attr);
                            QNXMLErr(p, d, "missing %c", q);
                            goto done;
                        }
                        *close = '\0';
                        s = close + 1;
                        char mode = ' ';
                        if (defaults) {
                            for (size_t j = 1; defaults[j]; j += 3)
                                if (!strcmp(defaults[j], attr[l])) {
                                    mode = *defaults[j + 2];
                                    break;
                                }
                        }
                        char* dec = QNXMLDecode(p, v, root->ent, mode);
                        if (!dec) {
                            QNXMLFreeAttr(attr);
                            goto done;
                        }
                        attr[l + 1] = dec;
                        // Only a value that outgrew its place is a heap block; otherwise it points
                        // into the buffer.
                        if (dec != v) own[l / 2] = (char)QNXML_OWN_VALUE;
                    }
                }
                while (QNIsSpace((unsigned char)*s)) s++;
            }
            if (*s == '/') {
                *s++ = '\0';
                // The '/' has to be followed directly by '>'; "<a / >" is an error.
                if (!QNXMLIsGt(p, s)) {
                    QNXMLFreeAttr(attr);
                    QNXMLErr(p, d, "missing >");
                    goto done;
                }
                if (!QNXMLOpenTag(p, name, attr)) {
                    QNXMLFreeAttr(attr);
                    goto done;
                }
                // The element has taken attr over by now, so this failure path must not free it.
                if (!QNXMLCloseTag(p, name, s)) goto done;
            } else if (QNXMLIsGt(p, s)) {
                // In "<a>" the '>' directly follows the name, which needs a NUL in its place while
                // QNXMLOpenTag compares and copies it.
                char q = *s;
                *s = '\0';
                if (!QNXMLOpenTag(p, name, attr)) {
                    QNXMLFreeAttr(attr);
                    goto done;
                }
                *s = q;
            } else {
                QNXMLFreeAttr(attr);
                QNXMLErr(p, d, "missing >");
                goto done;
            }
        } else if (c0 == '/') {
            char* name = s + 1;
            s = name + strcspn(name, QNXML_WS ">");
            char q = *s;
            // A NUL is acceptable only at the buffer's end when it hides the final '>', the normal
            // case for the root's closing tag.
            if (!q && !(s == p->end && p->last == '>')) {
                QNXMLErr(p, s, "missing >");
                goto done;
            }
            *s = '\0';
            if (!QNXMLCloseTag(p, name, s)) goto done;
            // The '>' may follow after white space, as in "</a >". The byte behind the name is
            // already NUL, so the saved q decides.
            if (QNIsSpace((unsigned char)q)) {
                s++;
                s += strspn(s, QNXML_WS);
                if (!QNXMLIsGt(p, s)) {
                    QNXMLErr(p, s, "missing >");
                    goto done;
                }
            } else if (q == '>') {
                *s = '>';
            }
        } else if (!strncmp(s, "!--", 3)) {
            // The first "--" has to end the comment, so "<!-- a -- b -->" is reported as unclosed.
            char* t = strstr(s + 3, "--");
            if (!t || !QNXMLIsGt(p, t + 2)) {
                QNXMLErr(p, d, "unclosed <!--");
                goto done;
            }
            s = t + 2;
        } else if (!strncmp(s, "![CDATA[", 8)) {
            char* t = strstr(s + 8, "]]>");
            if (!t) {
                QNXMLErr(p, d, "unclosed <![CDATA[");
                goto done;
            }
            // Mode 'c' keeps '&' and '<' as they are. The section joins the text around it in the
            // element.
            if (!QNXMLCharContent(p, s + 8, (size_t)(t - (s + 8)), 'c')) goto done;
            s = t + 2;
        } else if (!strncmp(s, "!DOCTYPE", 8)) {
            char* t = s + 8;
            char* sub = NULL;
            char* close = NULL;
            // Looks for the closing '>' or, once a '[' is found, for a ']' followed by '>' with
            // only white space between. A ']' within a declaration thus does not normally end the
            // subset.
            for (;; t++) {
                if (!*t) {
                    if (t == p->end && p->last == '>' && !sub) break;
                    QNXMLErr(p, d, "unclosed <!DOCTYPE");
                    goto done;
                }
                if (!sub) {
                    if (*t == '>') break;
                    if (*t == '[') sub = t + 1;
                } else if (*t == ']') {
                    char* g = t + 1 + strspn(t + 1, QNXML_WS);
                    if (QNXMLIsGt(p, g)) {
                        close = t;
                        t = g;
                        break;
                    }
                }
            }
            s = t;
            if (sub && !QNXMLInternalDTD(p, sub, (size_t)(close - sub))) goto done;
        } else if (*s == '?') {
            char* t = s + 1;
            // Searches for '?' alone and tests the next byte separately, because a "?>" at the end
            // of the buffer has its '>' hidden and strstr would miss it.
            for (;;) {
                t = strchr(t, '?');
                if (!t || QNXMLIsGt(p, t + 1)) break;
                t++;
            }
            if (!t) {
                QNXMLErr(p, d, "unclosed <?");
                goto done;
            }
            QNXMLProcInst(p, s + 1, (size_t)(t - (s + 1)));
            s = t + 1;
        } else {
            QNXMLErr(p, d, "unexpected <");
            goto done;
        }
        /* s is at the construct's final '>' (or the buffer end) */
        if (s >= p->end) break;
        *s++ = '\0';
        char* text = s;
        while (*s && *s != '<') s++;
        // No further tag: trailing text after the root is dropped, and inside an open element the
        // check below reports the unclosed tag.
        if (!*s) break;
        if (s > text && !QNXMLCharContent(p, text, (size_t)(s - text), '&')) goto done;
    }
    // A null cur means that the root was opened and closed. Otherwise cur is the innermost open
    // element, or the root still without a name.
    if (!root->cur) {
        /* success */
    } else if (!root->cur->name) {
        QNXMLErr(p, p->end, "root tag missing");
    } else {
        QNXMLErr(p, p->end, "unclosed tag <%s>", root->cur->name);
    }
done:
    // Only the parser's helpers go; the tree keeps no pointers to them.
    free(p->tails);
    free(p->lf);
    free(p);
    return xml;
}

/* ---- writing ------------------------------------------------------------- */

typedef struct QNXMLOut {
    char* s;
    size_t len;
    size_t size;
    // Once set, further output is skipped, so the writers need no checks of their own and
    // QNXMLElementToXML tests it once at the end.
    bool failed;
} QNXMLOut;

/* Room for n more bytes and a NUL; grows by at least 1024 bytes, and by half
 * the size for large texts so that long documents are not copied over and over. */
static bool QNXMLRoom(QNXMLOut* o, size_t n)
{
    if (o->failed) return false;
    if (o->len + n + 1 <= o->size) return true;
    size_t size = o->size;
    while (o->len + n + 1 > size) size += (size / 2 > 1024 ? size / 2 : 1024);
    char* t = (char*)realloc(o->s, size);
    if (!t) {
        o->failed = true;
        return false;
    }
    o->s = t;
    o->size = size;
    return true;
}

static void QNXMLPut(QNXMLOut* o, const char* s, size_t n)
{
    if (!QNXMLRoom(o, n)) return;
    memcpy(o->s + o->len, s, n);
    o->len += n;
    o->s[o->len] = '\0';
}

static void QNXMLPuts(QNXMLOut* o, const char* s)
{
    QNXMLPut(o, s, strlen(s));
}

// Writes up to len bytes of src, ending early at a NUL, so (size_t)-1 means the whole string. The
// replacements let the parser read back the same text.
static void QNXMLAmpEncode(const char* src, size_t len, QNXMLOut* o, bool attrMode)
{
    for (size_t i = 0; i < len && src[i]; i++) {
        // Covers the longest replacement, the six bytes of "&quot;", for every character.
        if (!QNXMLRoom(o, 10)) return;
        const char* rep = NULL;
        switch (src[i]) {
        case '&': rep = "&amp;"; break;
        case '<': rep = "&lt;"; break;
        case '>': rep = "&gt;"; break;
        // A bare carriage return would come back as a line feed.
        case '\r': rep = "&#xD;"; break;
        case '"': rep = attrMode ? "&quot;" : NULL; break;
        // In attribute values the parser turns raw line feeds and tabs into blanks; written as
        // references they survive.
        case '\n': rep = attrMode ? "&#xA;" : NULL; break;
        case '\t': rep = attrMode ? "&#x9;" : NULL; break;
        default: break;
        }
        if (rep) {
            size_t n = strlen(rep);
            memcpy(o->s + o->len, rep, n);
            o->len += n;
        } else {
            o->s[o->len++] = src[i];
        }
    }
    if (o->s) o->s[o->len] = '\0';
}

static void QNXMLPutAttr(QNXMLOut* o, const char* name, const char* value)
{
    QNXMLPut(o, " ", 1);
    QNXMLPuts(o, name);
    QNXMLPut(o, "=\"", 2);
    QNXMLAmpEncode(value, (size_t)-1, o, true);
    QNXMLPut(o, "\"", 1);
}

static void QNXMLStartTag(QNXMLOut* o, const QNXMLElement* x, const QNXMLRoot* root)
{
    QNXMLPut(o, "<", 1);
    QNXMLPuts(o, x->name);
    char** attr = x->attr ? x->attr : QNXML_NIL;
    for (size_t i = 0; attr[i]; i += 2) {
        bool first = true;
        // A repeated name is written once, with its first value, the same one QNXMLAttr returns.
        for (size_t j = 0; j < i && first; j += 2)
            if (!strcmp(attr[j], attr[i])) first = false;
        if (first) QNXMLPutAttr(o, attr[i], attr[i + 1] ? attr[i + 1] : "");
    }
    // The output has no DOCTYPE, so declared defaults the element lacks are written out as
    // attributes.
    char** defs = QNXMLDefaults(root, x->name);
    for (size_t j = 1; defs && defs[j]; j += 3) {
        if (!defs[j + 1]) continue;
        bool own = false;
        for (size_t i = 0; attr[i] && !own; i += 2)
            if (!strcmp(attr[i], defs[j])) own = true;
        if (!own) QNXMLPutAttr(o, defs[j], defs[j + 1]);
    }
    QNXMLPut(o, ">", 1);
}

static void QNXMLEndTag(QNXMLOut* o, const QNXMLElement* x)
{
    QNXMLPut(o, "</", 2);
    QNXMLPuts(o, x->name);
    QNXMLPut(o, ">", 1);
}

/* Writes top and its subtree; the text around top in its parent and the
 * elements after it are left out. No recursion: the parents' text lengths are
 * kept on a stack of their own. */
static void QNXMLToXMLR(const QNXMLElement* top, QNXMLOut* o, const QNXMLRoot* root)
{
    size_t* lens = NULL;
    size_t depth = 0;
    size_t cap = 0;
    size_t plen = 0;   /* length of the current parent's text */
    size_t start = 0;  /* where the parent's text before x begins */
    const QNXMLElement* x = top;
    for (;;) {
        if (x != top) {
            // Offsets are cut to the text length, because QNXMLSetText may have shortened the
            // parent's text after the children were placed.
            size_t a = start < plen ? start : plen;
            size_t b = x->off < plen ? x->off : plen;
            // For "<a>x<b/>y</a>" the text of a is "xy" and b has offset 1: "x" is written before
            // b, and "y" once b, the last child, is closed.
            if (a < b) QNXMLAmpEncode(x->parent->txt + a, b - a, o, false);
        }
        QNXMLStartTag(o, x, root);
        if (x->child) {
            if (depth == cap) {
                size_t ncap = cap ? cap * 2 : 16;
                size_t* t = (size_t*)realloc(lens, ncap * sizeof(size_t));
                if (!t) {
                    o->failed = true;
                    break;
                }
                lens = t;
                cap = ncap;
            }
            // Saves the length for the level being left; climbing back takes it off again, so
            // pushes and pops pair up.
            lens[depth++] = plen;
            plen = strlen(x->txt);
            start = 0;
            x = x->child;
            continue;
        }
        QNXMLAmpEncode(x->txt, (size_t)-1, o, false);
        // Closes x and then its ancestors for as long as x was the last child. A following child
        // leads back to the outer loop.
        for (;;) {
            QNXMLEndTag(o, x);
            // Leaves before the parent's remaining text or the next element could be written.
            if (x == top) goto done;
            size_t at = x->off < plen ? x->off : plen;
            if (x->ordered) {
                start = at;
                x = x->ordered;
                break;
            }
            QNXMLAmpEncode(x->parent->txt + at, plen - at, o, false);
            x = x->parent;
            plen = lens[--depth];
        }
    }
done:
    free(lens);
}

/* The root's processing instructions whose position byte is not skip, each
 * on a line of its own before or after the root element. */
static void QNXMLWritePis(QNXMLOut* o, const QNXMLRoot* root, char skip, bool after)
{
    for (size_t i = 0; root->pi && root->pi[i]; i++) {
        char** e = root->pi[i];
        size_t n = 0;
        while (e[n + 1]) n++;
        const char* pos = e[n + 2];
        for (size_t k = 0; k < n; k++) {
            // The caller names the group to leave out: '>' while writing before the root, '<'
            // after it. The output is grouped by target, so instructions of different targets may
            // change their order.
            if (pos[k] == skip) continue;
            QNXMLPuts(o, after ? "\n<?" : "<?");
            QNXMLPuts(o, e[0]);
            if (*e[k + 1]) QNXMLPut(o, " ", 1);
            QNXMLPuts(o, e[k + 1]);
            QNXMLPuts(o, after ? "?>" : "?>\n");
        }
    }
}

// Returns a heap string for the caller to free, or null when memory runs out. A null or nameless
// element gives an empty string. Processing instructions are written for a root only.
char* QNXMLElementToXML(QNXMLElement* xml)
{
    QNXMLOut o = {NULL, 0, 0, false};
    o.s = (char*)malloc(1024);
    if (!o.s) return NULL;
    o.size = 1024;
    o.s[0] = '\0';
    if (!xml || !xml->name) {
        char* one = (char*)realloc(o.s, 1);
        return one ? one : o.s;
    }
    const QNXMLRoot* root = QNXMLRootOf(xml);
    bool isRoot = !xml->parent;
    if (isRoot) QNXMLWritePis(&o, root, '>', false);
    QNXMLToXMLR(xml, &o, root);
    if (isRoot) QNXMLWritePis(&o, root, '<', true);
    if (o.failed) {
        free(o.s);
        return NULL;
    }
    // Trims the block to its length plus the NUL. If that fails, realloc leaves the larger block
    // valid and it is returned instead.
    char* t = (char*)realloc(o.s, o.len + 1);
    return t ? t : o.s;
}
