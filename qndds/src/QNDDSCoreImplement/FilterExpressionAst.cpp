// Filter-expression tree nodes.
#include "FilterExpressionAst.h"

#include <stdio.h>
#include <stdlib.h>

#include "QNMemPool.h"

AstNode* AstNodeNew(ASTNODETYPE type, double doubleVal, char* strVal, AstNode* left, AstNode* right)
{
    AstNode* n = static_cast<AstNode*>(QNMalloc(NULL, sizeof(AstNode)));
    if (n == NULL) {
        return NULL;
    }
    n->m_valueType = type;
    n->m_floatVal = doubleVal;
    n->m_stringVal = strVal;
    n->m_left = left;
    n->m_right = right;
    n->m_hasIntVal = false;
    n->m_intVal = 0;
    n->m_valueCache = NULL;
    return n;
}

static bool isInterior(const AstNode* n)
{
    return n->m_valueType >= AND_TYPE_ASTNODE && n->m_valueType <= NOTEQUAL_TYPE_ASTNODE;
}

static void releaseOne(AstNode* n)
{
    if ((unsigned)n->m_valueType > (unsigned)NOTEQUAL_TYPE_ASTNODE) {
        printf("Invalid AstNode type\n");
    } else if (n->m_valueType == STRING_TYPE_ASTNODE || n->m_valueType == FIELD_TYPE_ASTNODE) {
        free(n->m_stringVal);
    }
    QNDealloc(NULL, n);
}

void AstTreeFree(AstNode* root)
{
    // Right rotations turn the tree into a chain, so even a tree far deeper
    // than any stack is released in constant space. n is always the root of
    // what is left.
    AstNode* n = root;
    while (n != NULL) {
        if (!isInterior(n)) {
            releaseOne(n);
            return;
        }
        AstNode* l = n->m_left;
        if (l == NULL) {
            AstNode* r = n->m_right;
            releaseOne(n);
            n = r;
        } else if (isInterior(l)) {
            n->m_left = l->m_right;
            l->m_right = n;
            n = l;
        } else {
            releaseOne(l);
            n->m_left = NULL;
        }
    }
}
