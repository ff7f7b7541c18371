#ifndef QNDDS_FILTEREXPRESSIONYACC_H
#define QNDDS_FILTEREXPRESSIONYACC_H
/* Parser of content-filter expressions: precedence NOT, AND, OR (both
 * binary operators to the left), parentheses, comparisons and ranges. The
 * parser keeps explicit stacks, bounded like the classic parser stack, and
 * also bounds the depth of the tree it builds, so freeing and evaluating the
 * tree stays within a thread's stack. */
#include "FilterExpressionLex.h"

/* The parser stack starts with room for this many entries and doubles. */
#define QNDDSCFT_INITIAL_DEPTH 200
/* Deeper stacks or trees end the parse with "memory exhausted". */
#define QNDDSCFT_MAX_DEPTH 10000

QNDDS_BEGIN_C
/* Parses the whole buffer: 0 with the tree in *root (the caller owns it), 1
 * on a syntax error, 2 when memory is exhausted; nothing is left over on
 * failure. */
int qnddscftparse(QNDDSCFT_BUFFER_STATE buffer, AstNode** root);
/* The parser's error report: kept with the buffer, printed nowhere. */
void qnddscfterror(QNDDSCFT_BUFFER_STATE buffer, const char* message);
QNDDS_END_C

#endif /* QNDDS_FILTEREXPRESSIONYACC_H */
