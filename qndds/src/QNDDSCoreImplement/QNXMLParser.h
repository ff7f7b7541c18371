#ifndef QNDDS_QNXMLPARSER_H
#define QNDDS_QNXMLPARSER_H
/* The system's own small XML reader and writer. A text is parsed in place,
 * inside the caller's buffer, into a tree of elements; trees are searched,
 * edited and written back as XML text. All memory is C heap. A parsed tree
 * points into the buffer it came from, so the buffer must outlive the tree. */
#include <stdarg.h>
#include <stddef.h>

#include "QNDDSBasicTypes.h"

typedef struct QNXMLElement QNXMLElement;

struct QNXMLElement {
    char* name;             /* null only in a root that has no name yet */
    char** attr;            /* name, value, ..., null, ownership string; QNXML_NIL when none */
    char* txt;              /* the element's own character content, decoded */
    size_t off;             /* position in the parent's txt */
    QNXMLElement* next;     /* next element of the same name under the same parent */
    QNXMLElement* sibling;  /* head of the next name group */
    QNXMLElement* ordered;  /* next element in document order */
    QNXMLElement* child;    /* first child in document order */
    QNXMLElement* parent;   /* null for a root */
    short flags;            /* 0x80 owns name, 0x40 owns txt */
};

/* A whole tree; begins with its root element, so a root pointer is an element pointer. */
typedef struct QNXMLRoot {
    QNXMLElement xml;
    QNXMLElement* cur; /* the open element while parsing */
    char* s;           /* parsed buffer: strings inside [s, e] are never freed */
    char* e;
    char** ent;   /* general entities: name (with its ';'), replacement, ..., null */
    char*** attr; /* attribute defaults: {element, (name, default, marker)..., null}..., null */
    char*** pi;   /* processing instructions: {target, texts..., null, positions}..., null */
    short standalone;
    char err[128];
} QNXMLRoot;

#define QNXML_OWN_NAME 0x80
#define QNXML_OWN_TXT 0x40
#define QNXML_OWN_VALUE 0x40

/* Limits that keep a hostile text within bounded time and memory. */
#define QNXML_MAX_DEPTH 256             /* element nesting */
#define QNXML_MAX_ENTITY_DEPTH 16       /* references inside replacement texts */
#define QNXML_MAX_ENTITY_BYTES 1048576u /* replacement bytes per document */

QNDDS_BEGIN_C

/* The shared empty list (one null pointer); read-only, never freed. */
extern char* const QNXMLNilList[1];
#define QNXML_NIL ((char**)QNXMLNilList)

QNXMLElement* QNXMLParseString(char* s, size_t len);
const char* QNXMLError(QNXMLElement* xml);

QNXMLElement* QNXMLChildElement(QNXMLElement* xml, const char* name);
QNXMLElement* QNXMLIdx(QNXMLElement* xml, int idx);
QNXMLElement* QNXMLNextElement(QNXMLElement* xml);
const char* QNXMLName(QNXMLElement* xml);
const char* QNXMLText(QNXMLElement* xml);
const char* QNXMLAttr(QNXMLElement* xml, const char* name);
QNXMLElement* QNXMLGet(QNXMLElement* xml, ...);
QNXMLElement* QNXMLVGet(QNXMLElement* xml, va_list ap);
const char** QNXMLPi(QNXMLElement* xml, const char* target);
unsigned QNXMLGetTagLineNumber(const QNXMLElement* xml);
unsigned QNXMLGetTagLineCount(QNXMLElement* xml);

QNXMLElement* QNXMLNew(const char* name);
QNXMLElement* QNXMLAddChild(QNXMLElement* xml, const char* name, size_t off);
QNXMLElement* QNXMLInsert(QNXMLElement* xml, QNXMLElement* dest, size_t off);
QNXMLElement* QNXMLSetText(QNXMLElement* xml, const char* txt);
QNXMLElement* QNXMLSetAttr(QNXMLElement* xml, const char* name, const char* value);
QNXMLElement* QNXMLSetFlag(QNXMLElement* xml, short flag);
QNXMLElement* QNXMLCut(QNXMLElement* xml);
void QNXMLFree(QNXMLElement* xml);

/* The element and its subtree as XML text; the caller frees it with free(). */
char* QNXMLElementToXML(QNXMLElement* xml);

QNDDS_END_C

#endif /* QNDDS_QNXMLPARSER_H */
