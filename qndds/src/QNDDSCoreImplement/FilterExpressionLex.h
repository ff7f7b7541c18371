#ifndef QNDDS_FILTEREXPRESSIONLEX_H
#define QNDDS_FILTEREXPRESSIONLEX_H
/* Scanner of content-filter expressions and of expression parameters. All
 * state lives in the buffer a scan is made from, so any number of scans may
 * run at once on different threads. */
#include "FilterExpressionAst.h"

enum yytokentype {
    INTEGERVALUE = 258,
    FLOATVALUE = 259,
    STRINGVALUE = 260,
    PARAMETER = 261,
    FIELDNAME = 262,
    OR = 263,
    AND = 264,
    NOT = 265,
    BETWEEN = 266,
    NOT_BETWEEN = 267,
    TO = 268,
    RelOp = 269
};

/* A character that starts no token. */
#define QNDDSCFT_UNDEFINED_TOKEN 300

typedef union YYSTYPE {
    AstNode* ast;
    double floatVal;
    char* strVal; /* system heap; owned by whoever takes the token */
    ASTNODETYPE fn;
} YYSTYPE;

typedef struct qnddscft_buffer_state {
    char* m_text;
    QN_UINT32 m_pos;
    QN_UINT32 m_length;
    /* Exact value of the last INTEGERVALUE that fits 64 bits. */
    bool m_hasIntVal;
    QN_INT64 m_intVal;
    /* Last message given to qnddscfterror, or null. */
    const char* m_error;
} qnddscft_buffer_state;
typedef qnddscft_buffer_state* QNDDSCFT_BUFFER_STATE;

QNDDS_BEGIN_C
/* A buffer over a copy of text; null when memory is exhausted. */
QNDDSCFT_BUFFER_STATE qnddscft_scan_string(const char* text);
/* The buffer holds its own position; kept so callers follow one order. */
void qnddscft_switch_to_buffer(QNDDSCFT_BUFFER_STATE buffer);
/* Next token code (0 at the end) and its value in *lval. */
int qnddscftlex(QNDDSCFT_BUFFER_STATE buffer, YYSTYPE* lval);
void qnddscft_delete_buffer(QNDDSCFT_BUFFER_STATE buffer);
int qnddscftlex_destroy(void);
QNDDS_END_C

#endif /* QNDDS_FILTEREXPRESSIONLEX_H */
