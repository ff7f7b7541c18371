#ifndef QNDDS_FILTEREXPRESSIONAST_H
#define QNDDS_FILTEREXPRESSIONAST_H
/* The tree of a content-filter expression: one node per literal, parameter,
 * field, comparison, range and logical operator. Nodes come from the DDS
 * pool; field and string texts from the system heap, where the scanner made
 * them. */
#include "QNDDSBasicTypes.h"

typedef enum ASTNODETYPE {
    INT_TYPE_ASTNODE = 0,
    PARA_TYPE_ASTNODE = 1,
    FLOAT_TYPE_ASTNODE = 2,
    STRING_TYPE_ASTNODE = 3,
    FIELD_TYPE_ASTNODE = 4,
    AND_TYPE_ASTNODE = 5,
    OR_TYPPE_ASTNODE = 6,
    NOT_TYPE_ASTNODE = 7,
    BETWEEN_TYPE_ASTNODE = 8,
    NOT_BETWEEN_TYPE_ASTNODE = 9,
    TO_TYPE_ASTNODE = 10,
    EQUAL_TYPE_ASTNODE = 11,
    GREATER_TYPE_ASTNODE = 12,
    GREATEREQUAL_TYPE_ASTNODE = 13,
    LESS_TYPE_ASTNODE = 14,
    LESSEQUAL_TYPE_ASTNODE = 15,
    NOTEQUAL_TYPE_ASTNODE = 16
} ASTNODETYPE;

typedef struct AstNode {
    ASTNODETYPE m_valueType;
    double m_floatVal;
    char* m_stringVal;
    struct AstNode* m_left;
    struct AstNode* m_right;
    /* An integer literal also keeps its exact value, so 64-bit fields
     * compare without rounding. */
    bool m_hasIntVal;
    QN_INT64 m_intVal;
    /* A field node's value slot once the evaluation has found it. */
    void* m_valueCache;
} AstNode;

typedef AstNode FilterAstNode;

QNDDS_BEGIN_C
/* Null when memory is exhausted. */
AstNode* AstNodeNew(ASTNODETYPE type, double doubleVal, char* strVal, AstNode* left, AstNode* right);
/* Releases a tree without recursion; null is accepted. */
void AstTreeFree(AstNode* root);
QNDDS_END_C

#endif /* QNDDS_FILTEREXPRESSIONAST_H */
