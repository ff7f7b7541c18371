// Operator-precedence parser of the filter language over explicit stacks.
#include "FilterExpressionYacc.h"

#include <stdlib.h>

#include "QNMemPool.h"

// Builds a filter tree from scanner tokens with two stacks, one of finished subtrees and one of
// waiting operators. The main loop reads an operand, which becomes a small comparison or range
// tree, then a connecting operator, which first reduces waiting operators that bind at least as
// tightly. One token of lookahead is held throughout, and a token's value must be taken before the
// next one is read. Finished subtrees belong to the operand stack, whose contents the parser's
// destructor frees after a failure; on success the last tree passes to the caller.
void qnddscfterror(QNDDSCFT_BUFFER_STATE buffer, const char* message)
{
    if (buffer != NULL) {
        buffer->m_error = message;
    }
}

namespace {

// The order is the precedence, tightest first; reduceWhile compares these values, so reordering
// them changes how expressions group.
enum OpKind { OP_PAREN, OP_NOT, OP_AND, OP_OR };

// A subtree with its height in operators: a single comparison or range counts as 1.
struct Operand {
    AstNode* node;
    QN_UINT32 depth;
};

template <class T>
struct Stack {
    T* m_items;
    QN_UINT32 m_size;
    QN_UINT32 m_capacity;
    Stack() : m_items(NULL), m_size(0), m_capacity(0) {}
    ~Stack() { QNDealloc(NULL, m_items); }
    // False when the stack would pass the bound or memory is exhausted.
    bool push(const T& v)
    {
        if (m_size == m_capacity) {
            // Capacity runs 200, 400 and so on to 6400, then 10000 instead of 12800; a full stack
            // of 10000 cannot grow, and the push fails.
            QN_UINT32 cap = m_capacity == 0 ? QNDDSCFT_INITIAL_DEPTH : m_capacity * 2;
            if (cap > QNDDSCFT_MAX_DEPTH) {
                cap = QNDDSCFT_MAX_DEPTH;
            }
            if (cap <= m_size) {
                return false;
            }
            T* items = static_cast<T*>(QNMalloc(NULL, (unsigned)(cap * sizeof(T))));
            // The old array is still in place here, so a failed push loses no entries.
            if (items == NULL) {
                return false;
            }
            for (QN_UINT32 i = 0; i < m_size; ++i) {
                items[i] = m_items[i];
            }
            QNDealloc(NULL, m_items);
            m_items = items;
            m_capacity = cap;
        }
        m_items[m_size++] = v;
        return true;
    }
    // Valid only while the stack holds an entry.
    T& top() { return m_items[m_size - 1]; }
};

enum Result { PARSE_OK = 0, PARSE_SYNTAX = 1, PARSE_MEMORY = 2 };

struct Parser {
    QNDDSCFT_BUFFER_STATE m_buffer;
    Stack<Operand> m_operands;
    Stack<OpKind> m_ops;
    int m_token;
    YYSTYPE m_value;
    bool m_valuePending; // m_value.strVal not yet taken

    explicit Parser(QNDDSCFT_BUFFER_STATE b) : m_buffer(b), m_token(0), m_valuePending(false) {}
    ~Parser()
    {
        dropValue();
        for (QN_UINT32 i = 0; i < m_operands.m_size; ++i) {
            AstTreeFree(m_operands.m_items[i].node);
        }
    }
    void dropValue()
    {
        if (m_valuePending) {
            free(m_value.strVal);
            m_valuePending = false;
        }
    }
    void next()
    {
        // Text nobody took must be freed before the scanner overwrites the union holding its
        // pointer.
        dropValue();
        m_token = qnddscftlex(m_buffer, &m_value);
        // Only these two tokens carry heap text; for others the union holds a number or an
        // operator, which must not reach free.
        m_valuePending = m_token == FIELDNAME || m_token == STRINGVALUE;
    }
    int fail(int code)
    {
        qnddscfterror(m_buffer, code == PARSE_MEMORY ? "memory exhausted" : "syntax error");
        return code;
    }
    static bool isValue(int t) { return t == INTEGERVALUE || t == FLOATVALUE || t == STRINGVALUE || t == PARAMETER; }

    // A leaf from the current token; the token's text moves into the node.
    AstNode* leaf()
    {
        AstNode* n = NULL;
        switch (m_token) {
        case FIELDNAME:
        case STRINGVALUE:
            if (m_value.strVal == NULL) {
                return NULL;
            }
            n = AstNodeNew(m_token == FIELDNAME ? FIELD_TYPE_ASTNODE : STRING_TYPE_ASTNODE, 0.0, m_value.strVal, NULL,
                           NULL);
            // When the node cannot be made the text stays pending, and dropValue frees it later.
            if (n != NULL) {
                m_valuePending = false;
            }
            return n;
        case INTEGERVALUE:
            n = AstNodeNew(INT_TYPE_ASTNODE, m_value.floatVal, NULL, NULL, NULL);
            // The buffer describes the latest token only, so the exact value has to be copied
            // before next() runs.
            if (n != NULL && m_buffer->m_hasIntVal) {
                n->m_hasIntVal = true;
                n->m_intVal = m_buffer->m_intVal;
            }
            return n;
        case FLOATVALUE:
            return AstNodeNew(FLOAT_TYPE_ASTNODE, m_value.floatVal, NULL, NULL, NULL);
        default:
            // Callers admit only fields and values, so a parameter is what remains; its number
            // travels in the node's double.
            return AstNodeNew(PARA_TYPE_ASTNODE, m_value.floatVal, NULL, NULL, NULL);
        }
    }

    // Binary node over two leaves; frees them when it cannot be made.
    static AstNode* join(ASTNODETYPE type, AstNode* l, AstNode* r)
    {
        // Either side may be null after a failed allocation; the other is then freed, so callers
        // need not check first.
        AstNode* n = (l != NULL && r != NULL) ? AstNodeNew(type, 0.0, NULL, l, r) : NULL;
        if (n == NULL) {
            AstTreeFree(l);
            AstTreeFree(r);
        }
        return n;
    }

    // predicate: field RelOp (value|field) | value RelOp field
    //          | field (BETWEEN|NOT_BETWEEN) value TO value
    int predicate(AstNode** out)
    {
        const bool fieldFirst = m_token == FIELDNAME;
        AstNode* first = leaf();
        if (first == NULL) {
            return fail(PARSE_MEMORY);
        }
        next();
        if (m_token == RelOp) {
            // Saved now because next() overwrites the union.
            ASTNODETYPE op = m_value.fn;
            next();
            // At least one side must be a field: 5 < x parses, 5 < 6 is a syntax error.
            if (!(m_token == FIELDNAME || (fieldFirst && isValue(m_token)))) {
                AstTreeFree(first);
                return fail(PARSE_SYNTAX);
            }
            *out = join(op, first, leaf());
            next();
            return *out == NULL ? fail(PARSE_MEMORY) : PARSE_OK;
        }
        if (fieldFirst && (m_token == BETWEEN || m_token == NOT_BETWEEN)) {
            ASTNODETYPE op = m_token == BETWEEN ? BETWEEN_TYPE_ASTNODE : NOT_BETWEEN_TYPE_ASTNODE;
            next();
            if (!isValue(m_token)) {
                AstTreeFree(first);
                return fail(PARSE_SYNTAX);
            }
            // This may be null when memory is exhausted; the token checks carry on, and join
            // reports the failure.
            AstNode* low = leaf();
            next();
            if (m_token != TO) {
                AstTreeFree(first);
                AstTreeFree(low);
                return fail(PARSE_SYNTAX);
            }
            next();
            if (!isValue(m_token)) {
                AstTreeFree(first);
                AstTreeFree(low);
                return fail(PARSE_SYNTAX);
            }
            // The bounds share one node as the right child: x BETWEEN 1 TO 5 becomes BETWEEN(x,
            // TO(1, 5)).
            AstNode* range = join(TO_TYPE_ASTNODE, low, leaf());
            next();
            *out = join(op, first, range);
            return *out == NULL ? fail(PARSE_MEMORY) : PARSE_OK;
        }
        AstTreeFree(first);
        return fail(PARSE_SYNTAX);
    }

    // Takes ownership of the node even on failure. A tree deeper than the bound is reported like
    // exhausted memory.
    int pushOperand(AstNode* node, QN_UINT32 depth)
    {
        Operand o = {node, depth};
        if (depth > QNDDSCFT_MAX_DEPTH || !m_operands.push(o)) {
            AstTreeFree(node);
            return fail(PARSE_MEMORY);
        }
        return PARSE_OK;
    }

    int reduce()
    {
        OpKind op = m_ops.top();
        --m_ops.m_size;
        // The right operand was pushed last, so it comes off first.
        Operand right = m_operands.top();
        --m_operands.m_size;
        if (op == OP_NOT) {
            AstNode* n = AstNodeNew(NOT_TYPE_ASTNODE, 0.0, NULL, right.node, NULL);
            if (n == NULL) {
                AstTreeFree(right.node);
                return fail(PARSE_MEMORY);
            }
            return pushOperand(n, right.depth + 1);
        }
        Operand left = m_operands.top();
        --m_operands.m_size;
        AstNode* n = join(op == OP_AND ? AND_TYPE_ASTNODE : OR_TYPPE_ASTNODE, left.node, right.node);
        if (n == NULL) {
            return fail(PARSE_MEMORY);
        }
        // The taller side decides the height: a AND b gives 2, and a AND b AND c gives 3.
        return pushOperand(n, (left.depth > right.depth ? left.depth : right.depth) + 1);
    }

    // Reduces every operator above the innermost parenthesis binding at
    // least as tight as minOp (NOT tightest, then AND, then OR).
    int reduceWhile(OpKind minOp)
    {
        // In a OR b AND c, the arriving AND leaves OR waiting, so b AND c is joined first; in a
        // AND b OR c, the arriving OR reduces the AND.
        while (m_ops.m_size > 0 && m_ops.top() != OP_PAREN && m_ops.top() <= minOp) {
            int r = reduce();
            if (r != PARSE_OK) {
                return r;
            }
        }
        return PARSE_OK;
    }

    int run(AstNode** root)
    {
        next();
        for (;;) {
            // An operand: prefixes, then one predicate.
            while (m_token == '(' || m_token == NOT) {
                // Parentheses and NOT wait on the heap-held stack, so nesting uses no recursion.
                if (!m_ops.push(m_token == '(' ? OP_PAREN : OP_NOT)) {
                    return fail(PARSE_MEMORY);
                }
                next();
            }
            if (m_token != FIELDNAME && !isValue(m_token)) {
                return fail(PARSE_SYNTAX);
            }
            AstNode* p = NULL;
            int r = predicate(&p);
            if (r == PARSE_OK) {
                r = pushOperand(p, 1);
            }
            if (r != PARSE_OK) {
                return r;
            }
            // Then closing parentheses and one binary operator, or the end.
            for (;;) {
                if (m_token == ')') {
                    if ((r = reduceWhile(OP_OR)) != PARSE_OK) {
                        return r;
                    }
                    // With the group reduced, an empty stack means this parenthesis was never
                    // opened.
                    if (m_ops.m_size == 0) {
                        return fail(PARSE_SYNTAX);
                    }
                    // The group is now one operand; a NOT in front of it stays waiting until the
                    // next reduction.
                    --m_ops.m_size;
                    next();
                    continue;
                }
                break;
            }
            if (m_token == AND || m_token == OR) {
                OpKind op = m_token == AND ? OP_AND : OP_OR;
                // Equal operators are reduced before the new one is pushed, so a OR b OR c groups
                // as (a OR b) OR c.
                if ((r = reduceWhile(op)) != PARSE_OK) {
                    return r;
                }
                if (!m_ops.push(op)) {
                    return fail(PARSE_MEMORY);
                }
                next();
                continue;
            }
            if (m_token != 0) {
                return fail(PARSE_SYNTAX);
            }
            if ((r = reduceWhile(OP_OR)) != PARSE_OK) {
                return r;
            }
            // An operator left over here is an unclosed parenthesis, at which reduceWhile stopped.
            if (m_ops.m_size != 0 || m_operands.m_size != 1) {
                return fail(PARSE_SYNTAX);
            }
            *root = m_operands.m_items[0].node;
            // Emptying the stack keeps the destructor from freeing the tree the caller now owns.
            m_operands.m_size = 0;
            return PARSE_OK;
        }
    }
};

}  // namespace

int qnddscftparse(QNDDSCFT_BUFFER_STATE buffer, AstNode** root)
{
    if (buffer == NULL || root == NULL) {
        return PARSE_SYNTAX;
    }
    *root = NULL;
    buffer->m_error = NULL;
    Parser p(buffer);
    return p.run(root);
}
