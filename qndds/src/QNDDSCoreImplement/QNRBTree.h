/*
 * Keeps values with unique keys in sorted order and hands out iterators that walk them by
 * following parent and child links. A traits class supplies the key and value types, the two
 * orderings, the key extractor and the allocator that is rebound to nodes. Insertion and lookup
 * descend from the root, and changes then restore the colour rules by recolouring and rotating.
 * Running out of memory is reported by an end position, an empty container or a scratch value,
 * while exceptions from copying a value are passed on after clean-up. Every operation tests for a
 * missing head first, because a tree whose head could not be allocated still has to behave as an
 * empty one.
 */
#ifndef QNDDS_QNRBTREE_H
#define QNDDS_QNRBTREE_H
/* Red-black tree behind QNMap and QNSet. One head node is at the same time
 * the end position and the nil leaf: its parent link is the root, its left
 * and right links the smallest and largest nodes. Erasure relinks nodes and
 * never moves values, so iterators on other elements stay valid. The tree
 * locks nothing; its owner serialises access. */
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <new>

#include "QNDDSBasicTypes.h"
#include "QNMemPool.h"
#include "QNUtility.h"

enum _NodeColor { RED = 0, BLACK = 1 };

/* Strict ordering by the type's own operator<. */
template <class T>
struct _less {
    bool operator()(const T& left, const T& right) const { return left < right; }
};

/* Pointers order by address as unsigned numbers. */
template <class T>
struct _less<T*> {
    /* The detour through integers gives a defined order for pointers into unrelated objects, which
       the built-in < on pointers does not promise. */
    bool operator()(T* const& left, T* const& right) const
    {
        return reinterpret_cast<uintptr_t>(left) < reinterpret_cast<uintptr_t>(right);
    }
};

template <class T>
struct _equal {
    bool operator()(const T& left, const T& right) const { return left == right; }
};

/* C strings ordered by strcmp; the container keeps the pointer only. */
struct StringCompareClass {
    /* Both arguments must be non-null, zero-terminated strings. As the text is read again on later
       searches and inserts, it must neither change nor be released while its element is searched
       through. */
    QN_BOOLEAN operator()(const QN_INT8* left, const QN_INT8* right) const
    {
        return strcmp(left, right) < 0 ? QN_TRUE : QN_FALSE;
    }
};

/* One element with its links. A node is born nil and red; the insertion code clears isNil once the
   value is in place, and the head keeps isNil set for good. Loops test isNil and not a null
   pointer, so child links are never null in a linked node. */
template <class _VType>
struct _RBTreeNode {
    _RBTreeNode* parent;
    _RBTreeNode* leftChild;
    _RBTreeNode* rightChild;
    char color;
    bool isNil;
    _VType value;

    _RBTreeNode()
        : parent(NULL), leftChild(NULL), rightChild(NULL), color(RED), isNil(true), value()
    {
    }

    explicit _RBTreeNode(const _VType& v)
        : parent(NULL), leftChild(NULL), rightChild(NULL), color(RED), isNil(true), value(v)
    {
    }
};

/* _Traits must provide the six names used below plus _GetKey. _ValueType also needs a default
   constructor, because the head node carries a value of its own that is never handed out. */
template <class _Traits>
class QNRBTree {
public:
    typedef typename _Traits::_KeyType _KType;
    typedef typename _Traits::_ValueType _VType;
    typedef typename _Traits::_KeyCompare _KCompare;
    typedef typename _Traits::_ValueCompare _VCompare;
    typedef _RBTreeNode<_VType> _NodeType;
    typedef _NodeType* _RBTNodePtr;
    typedef typename _Traits::_AllocType::template Rebind<_NodeType>::Other Other;

private:
    struct _NodeForward {
        _RBTNodePtr operator()(const _RBTNodePtr& node) const { return treeSuccessor(node); }
    };
    struct _NodeBackward {
        _RBTNodePtr operator()(const _RBTNodePtr& node) const { return treePrecursor(node); }
    };

public:
    /* A position is a node plus the tree it belongs to. Stepping forward from the end stays at the
       end; stepping back from the end reaches the largest element, and stepping back from the
       smallest reaches the end. Dereferencing is valid only on an element, as nothing is checked
       there. */
    class _QNConstIterator {
    public:
        _QNConstIterator() : m_val(NULL), m_container(NULL) {}
        _QNConstIterator(_RBTNodePtr node, const QNRBTree* tree) : m_val(node), m_container(tree) {}

        /* Iterators of different trees are never equal. */
        bool operator==(const _QNConstIterator& other) const
        {
            return m_container == other.m_container && m_equalcmp(m_val, other.m_val);
        }
        bool operator!=(const _QNConstIterator& other) const { return !(*this == other); }

        const _VType& operator*() const { return m_val->value; }
        const _VType* operator->() const { return &m_val->value; }

        _QNConstIterator& operator++()
        {
            /* A null node comes from a default-constructed iterator or from a tree without a head;
               stepping it leaves it unchanged. */
            if (m_val != NULL) {
                m_val = m_forward(m_val);
            }
            return *this;
        }
        _QNConstIterator operator++(int)
        {
            _QNConstIterator old(*this);
            ++*this;
            return old;
        }
        _QNConstIterator& operator--()
        {
            if (m_val != NULL) {
                m_val = m_backward(m_val);
            }
            return *this;
        }
        _QNConstIterator operator--(int)
        {
            _QNConstIterator old(*this);
            --*this;
            return old;
        }

    protected:
        friend class QNRBTree;
        _RBTNodePtr m_val;
        _equal<_RBTNodePtr> m_equalcmp;
        _NodeForward m_forward;
        _NodeBackward m_backward;
        const QNRBTree* m_container;
    };

    /* Adds write access to the value. The key part must not be changed in a way that alters its
       order, since the node is not moved to a new place. */
    class _QNIterator : public _QNConstIterator {
    public:
        _QNIterator() {}
        _QNIterator(_RBTNodePtr node, const QNRBTree* tree) : _QNConstIterator(node, tree) {}

        _VType& operator*() const { return this->m_val->value; }
        _VType* operator->() const { return &this->m_val->value; }

        _QNIterator& operator++()
        {
            _QNConstIterator::operator++();
            return *this;
        }
        _QNIterator operator++(int)
        {
            _QNIterator old(*this);
            _QNConstIterator::operator++();
            return old;
        }
        _QNIterator& operator--()
        {
            _QNConstIterator::operator--();
            return *this;
        }
        _QNIterator operator--(int)
        {
            _QNIterator old(*this);
            _QNConstIterator::operator--();
            return old;
        }
    };

    typedef _QNIterator _QNTreeIterator;
    typedef _QNConstIterator _QNTreeConstIterator;
    typedef _QNIterator iterator;
    typedef _QNConstIterator const_iterator;
    typedef QNPair<_QNIterator, bool> _InsertRstType;

    /* Cannot report failure directly: without memory for the head the tree is built all the same,
       stays empty, and insert returns {end(), false}. */
    QNRBTree() : m_head(NULL), m_valLtCmp(), m_keyLtCmp(), m_nodealloc(), m_size(0) { initHead(); }

    /* Same shape and colours as the source, in nodes of this tree's own
     * allocator. A copy that runs out of memory is left empty. */
    QNRBTree(const QNRBTree& other)
        : m_head(NULL), m_valLtCmp(), m_keyLtCmp(), m_nodealloc(), m_size(0)
    {
        initHead();
        if (m_head == NULL) {
            return;
        }
        try {
            copyFrom(other);
        } catch (...) {
            /* The destructor does not run for an object whose constructor throws, so the head has
               to be released here. */
            releaseAll();
            throw;
        }
    }

    /* The old elements go first, so a failed assignment leaves the tree empty and does not bring
       them back. Self-assignment is skipped because clear() would destroy the source. The
       comparators are not copied here or in the copy constructor, so an ordering must not depend
       on state held in a comparator object. */
    QNRBTree& operator=(const QNRBTree& other)
    {
        if (this != &other && m_head != NULL) {
            clear();
            try {
                copyFrom(other);
            } catch (...) {
                /* copytree has freed its nodes by now but has already counted them; clear() brings
                   m_size back to 0. */
                clear();
                throw;
            }
        }
        return *this;
    }

    /* Runs before the members are destroyed, so the nodes go back while m_nodealloc still exists. */
    ~QNRBTree() { releaseAll(); }

    /* Containers held by pointer come from the process-wide pool; owners use
     * the nothrow form and test for null. The throwing form is not offered. */
    static void* operator new(size_t size, const std::nothrow_t&) noexcept
    {
        /* The pool takes an unsigned size; a larger request would be cut short by the cast. As
           this operator is noexcept, a null result makes the new expression yield null without
           running the constructor. */
        if (size > UINT32_MAX) {
            return NULL;
        }
        return QNMalloc(NULL, static_cast<unsigned>(size));
    }
    static void* operator new(size_t size) = delete;
    /* Declaring any operator new in the class hides the global ones, so the placement form has to
       be offered again for containers built in memory the caller supplies. */
    static void* operator new(size_t, void* place) noexcept { return place; }
    static void operator delete(void* p) noexcept { QNDealloc(NULL, p); }
    /* Called by the language when a constructor throws after the nothrow new; it returns the block
       to the same pool. */
    static void operator delete(void* p, const std::nothrow_t&) noexcept { QNDealloc(NULL, p); }
    static void operator delete(void*, void*) noexcept {}

    /* Without a head both begin() and end() carry a null node and compare equal, so a loop over
       the tree ends at once. In an empty tree both are the head. */
    iterator begin() { return iterator(m_head != NULL ? lmost() : NULL, this); }
    iterator end() { return iterator(m_head, this); }
    const_iterator begin() const { return const_iterator(m_head != NULL ? lmost() : NULL, this); }
    const_iterator end() const { return const_iterator(m_head, this); }

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    /* A miss gives the head, which is the same position as end(). */
    iterator find(const _KType& key) { return iterator(find_i(key), this); }
    const_iterator find(const _KType& key) const { return const_iterator(find_i(key), this); }

    /* {new element, true}, or {element holding an equal key, false}. When no
     * node can be allocated: {end(), false} and the tree is unchanged. */
    _InsertRstType insert(const _VType& value) { return insert_i(value); }

    /* Returns the position after the erased element, so a loop can go on from the result. An
       iterator of another tree, a null one or the end position changes nothing and yields end().
       No comparator is called on this path, so the key is not compared during removal. */
    iterator erase(iterator it)
    {
        if (it.m_container != this || it.m_val == NULL || it.m_val->isNil) {
            return end();
        }
        return iterator(eraseNode(it.m_val), this);
    }

    iterator erase(const _KType& key)
    {
        _RBTNodePtr node = find_i(key);
        if (node == NULL || node->isNil) {
            return end();
        }
        return iterator(eraseNode(node), this);
    }

    /* The head is kept, so the tree can be filled again. eraseSubTree frees nodes without
       unlinking them, which is why root, smallest and largest must be pointed back at the head
       before anything else uses the tree. */
    void clear()
    {
        if (m_head == NULL) {
            return;
        }
        eraseSubTree(root());
        root() = m_head;
        lmost() = m_head;
        rmost() = m_head;
        m_size = 0;
    }

    /* First element whose key does not order before key. */
    iterator lower_bound(const _KType& key)
    {
        bool found = false;
        return iterator(lower_bound_i(key, found), this);
    }
    const_iterator lower_bound(const _KType& key) const
    {
        bool found = false;
        return const_iterator(lower_bound_i(key, found), this);
    }

    /* First element whose key orders after key. */
    iterator upper_bound(const _KType& key) { return iterator(upper_bound_i(key), this); }
    const_iterator upper_bound(const _KType& key) const
    {
        return const_iterator(upper_bound_i(key), this);
    }

    /* Nodes on the longest root-to-leaf path; 0 when empty. */
    size_t height() const { return m_head != NULL ? subtreeHeight(root()) : 0; }

protected:
    /* Makes one comparison per level and one more at the end. An equal value goes right, like a
       larger one, and is recognised only after the descent. Nothing in the tree changes until the
       node has been allocated and its value copied. */
    _InsertRstType insert_i(const _VType& value)
    {
        if (m_head == NULL) {
            return _InsertRstType(end(), false);
        }
        _RBTNodePtr cur = root();
        _RBTNodePtr where = m_head;
        /* The in-order predecessor of the insertion place is the last node
         * at which the descent went right: the only candidate for an equal
         * key, found without stepping back afterwards. */
        _RBTNodePtr lastRight = NULL;
        bool addLeft = true;
        while (!cur->isNil) {
            where = cur;
            addLeft = m_valLtCmp(value, cur->value);
            if (addLeft) {
                cur = cur->leftChild;
            } else {
                lastRight = cur;
                cur = cur->rightChild;
            }
        }
        /* With 20 at the root over 10 and 30, inserting 20 goes right at 20 and left at 30, so
           lastRight is 20; it does not order before the new value, which makes this a duplicate.
           Inserting 25 takes the same path, but 20 orders before 25, so a new left child of 30 is
           made. */
        if (lastRight != NULL && !m_valLtCmp(lastRight->value, value)) {
            return _InsertRstType(iterator(lastRight, this), false);
        }

        _RBTNodePtr node = m_nodealloc.allocate(1, NULL);
        if (node == NULL) {
            return _InsertRstType(end(), false);
        }
        try {
            m_nodealloc.construct(node, value);
        } catch (...) {
            /* The node is not linked yet, so giving back its memory is all that is needed to leave
               the tree as it was. */
            m_nodealloc.deallocate(node, 1);
            throw;
        }
        /* The constructor leaves the flag set; were it not cleared, every walk would take this
           element for a leaf. */
        node->isNil = false;
        /* A red node adds no black to its path, so only the rule against a red child under a red
           parent can be broken, and rebalance deals with that. */
        node->color = RED;
        node->parent = where;
        node->leftChild = m_head;
        node->rightChild = m_head;
        ++m_size;

        if (where == m_head) {
            node->color = BLACK;
            root() = node;
            lmost() = node;
            rmost() = node;
        } else {
            if (addLeft) {
                where->leftChild = node;
                /* A new smallest element can only be the left child of the former smallest; the
                   largest is handled the same way on the other side. */
                if (lmost() == where) {
                    lmost() = node;
                }
            } else {
                where->rightChild = node;
                if (rmost() == where) {
                    rmost() = node;
                }
            }
            rebalance(node);
        }
        return _InsertRstType(iterator(node, this), true);
    }

    /* Reference to the mapped value of a map element, inserting when absent.
     * Without memory for a node, a per-thread scratch value stands in so the
     * caller never writes through a missing node. */
    template <class _Mapped>
    _Mapped& subscript_i(const _VType& value)
    {
        /* When the key is already present the element keeps its mapped value and the one passed in
           is ignored. */
        _InsertRstType rst = insert_i(value);
        if (rst.first.m_val == NULL || rst.first.m_val->isNil) {
            static thread_local _Mapped scratch;
            /* Reset on each failure, so a write made through an earlier scratch reference does not
               show up here. Failed calls on one thread with the same types share this one object,
               so such a reference must not be kept. */
            scratch = _Mapped();
            return scratch;
        }
        return rst.first.m_val->value.second;
    }

private:
    friend struct QNRBTreeTestAccess;

    _RBTNodePtr& root() { return m_head->parent; }
    _RBTNodePtr& lmost() { return m_head->leftChild; }
    _RBTNodePtr& rmost() { return m_head->rightChild; }
    const _RBTNodePtr& root() const { return m_head->parent; }
    const _RBTNodePtr& lmost() const { return m_head->leftChild; }
    const _RBTNodePtr& rmost() const { return m_head->rightChild; }

    static const _KType& keyOf(const _RBTNodePtr node) { return _Traits::_GetKey(node->value); }

    /* The head comes from the process-wide pool, not the node allocator: a
     * tree that never holds an element then leaves a pooled allocator
     * without a pool of its own. */
    void initHead()
    {
        void* mem = QNMalloc(NULL, (unsigned)sizeof(_NodeType));
        if (mem == NULL) {
            return; /* unusable tree: every operation sees it as empty */
        }
        _RBTNodePtr head = NULL;
        try {
            /* Raw pool memory, so the node is constructed in place and releaseAll must call its
               destructor by hand. */
            head = new (mem) _NodeType();
        } catch (...) {
            QNDealloc(NULL, mem);
            throw;
        }
        head->isNil = true;
        /* Black serves both roles of the head: leaves count as black, and rebalance stops at the
           root because the root's parent is not red. */
        head->color = BLACK;
        /* Linked to itself, the head makes an empty tree work without special cases: the root is
           nil, and the smallest and largest positions equal the end. */
        head->parent = head;
        head->leftChild = head;
        head->rightChild = head;
        m_head = head;
    }

    /* The order matters: clear() still needs the head to recognise leaves. The null left in m_head
       makes a second call do nothing. */
    void releaseAll()
    {
        if (m_head == NULL) {
            return;
        }
        clear();
        m_head->~_NodeType();
        QNDealloc(NULL, m_head);
        m_head = NULL;
    }

    /* This tree is empty; on exhausted memory it stays empty. */
    void copyFrom(const QNRBTree& other)
    {
        if (other.m_head == NULL) {
            return;
        }
        bool failed = false;
        _RBTNodePtr newRoot = NULL;
        /* When memory runs out, copytree can still return true with part of the tree. That part is
           linked under the root first, so that clear() below can reach and free all of it. */
        if (copytree(other.root(), newRoot, failed)) {
            root() = newRoot;
            newRoot->parent = m_head;
        }
        if (failed) {
            clear();
            return;
        }
        if (root()->isNil) {
            lmost() = m_head;
            rmost() = m_head;
        } else {
            /* Smallest and largest are not tracked during the copy and are looked up once the
               shape is complete. */
            lmost() = _tmin(root());
            rmost() = _tmax(root());
        }
    }

    /* Copies the subtree at src (of another tree) and stores its root in dst;
     * false, dst untouched, when src is nil or memory ran out (failed set).
     * A child link is set only once the child exists, so a partial copy
     * never points into the source or at missing nodes. */
    bool copytree(const _RBTNodePtr src, _RBTNodePtr& dst, bool& failed)
    {
        if (src->isNil || failed) {
            return false;
        }
        _RBTNodePtr node = m_nodealloc.allocate(1, NULL);
        if (node == NULL) {
            failed = true;
            return false;
        }
        try {
            /* Copies the whole source node, which brings over the colour and the cleared isNil
               flag but also links into the source tree. The three assignments that follow must
               replace those links before anything walks this node. */
            m_nodealloc.construct(node, *src);
        } catch (...) {
            m_nodealloc.deallocate(node, 1);
            throw;
        }
        node->leftChild = m_head;
        node->rightChild = m_head;
        node->parent = m_head;
        dst = node;
        /* Not taken back when an exception passes through; both callers of copyFrom then end in
           clear(), which sets the count to 0. */
        ++m_size;
        try {
            _RBTNodePtr child = NULL;
            if (copytree(src->leftChild, child, failed)) {
                node->leftChild = child;
                child->parent = node;
            }
            child = NULL;
            if (copytree(src->rightChild, child, failed)) {
                node->rightChild = child;
                child->parent = node;
            }
        } catch (...) {
            /* The node is not linked into its parent yet: free it here. */
            eraseSubTree(node);
            throw;
        }
        return true;
    }

    /* Two keys are equal when neither orders before the other. A miss ends on a nil link, which is
       this tree's own head, and so needs no separate result. Null is returned only for a tree
       without a head. */
    _RBTNodePtr find_i(const _KType& key) const
    {
        if (m_head == NULL) {
            return NULL;
        }
        _RBTNodePtr node = root();
        while (!node->isNil) {
            if (m_keyLtCmp(key, keyOf(node))) {
                node = node->leftChild;
            } else if (m_keyLtCmp(keyOf(node), key)) {
                node = node->rightChild;
            } else {
                break;
            }
        }
        return node;
    }

    /* best is the last node at which the search went left. With 10, 20 and 30 under root 20, key
       15 records 20, goes right at 10 and ends, giving 20. Keys are unique, so an equal node is
       the answer at once. */
    _RBTNodePtr lower_bound_i(const _KType& key, bool& found) const
    {
        found = false;
        if (m_head == NULL) {
            return NULL;
        }
        _RBTNodePtr node = root();
        _RBTNodePtr best = m_head;
        while (!node->isNil) {
            if (m_keyLtCmp(key, keyOf(node))) {
                best = node;
                node = node->leftChild;
            } else if (m_keyLtCmp(keyOf(node), key)) {
                node = node->rightChild;
            } else {
                found = true;
                return node;
            }
        }
        return best;
    }

    /* An equal key goes right, so the element itself is passed over. With 10, 20 and 30, key 20
       gives 30, and key 30 never sets best, which leaves the head, the end position. */
    _RBTNodePtr upper_bound_i(const _KType& key) const
    {
        if (m_head == NULL) {
            return NULL;
        }
        _RBTNodePtr node = root();
        _RBTNodePtr best = m_head;
        while (!node->isNil) {
            if (m_keyLtCmp(key, keyOf(node))) {
                best = node;
                node = node->leftChild;
            } else {
                node = node->rightChild;
            }
        }
        return best;
    }

    /* Nothing is cached: each call visits every node below the given one. */
    static size_t subtreeHeight(const _RBTNodePtr node)
    {
        if (node->isNil) {
            return 0;
        }
        size_t left = subtreeHeight(node->leftChild);
        size_t right = subtreeHeight(node->rightChild);
        return 1 + (left > right ? left : right);
    }

    /* Repairs a red x under a red parent, working upwards. The grandparent g is a real node,
       because a red parent cannot be the root. A red uncle is cured by recolouring, which may move
       the conflict two levels up; a black one, nil included, is cured by one or two rotations that
       end the loop. */
    void rebalance(_RBTNodePtr x)
    {
        while (x->parent->color == RED) {
            _RBTNodePtr p = x->parent;
            _RBTNodePtr g = p->parent;
            if (p == g->leftChild) {
                _RBTNodePtr u = g->rightChild;
                if (u->color == RED) {
                    p->color = BLACK;
                    u->color = BLACK;
                    g->color = RED;
                    x = g;
                } else {
                    /* x lies on the inner side of its grandparent. Rotating at the parent turns
                       this into the outer case; x moves to the parent first, so that it again
                       names the lower of the two red nodes. */
                    if (x == p->rightChild) {
                        x = p;
                        lRotate(x);
                    }
                    x->parent->color = BLACK;
                    x->parent->parent->color = RED;
                    rRotate(x->parent->parent);
                }
            } else {
                _RBTNodePtr u = g->leftChild;
                if (u->color == RED) {
                    p->color = BLACK;
                    u->color = BLACK;
                    g->color = RED;
                    x = g;
                } else {
                    if (x == p->leftChild) {
                        x = p;
                        rRotate(x);
                    }
                    /* Inserting 10, 20, 30 in turn arrives here with x at 30: 20 turns black, 10
                       turns red, and the left rotation at 10 makes 20 the root over two red
                       children. */
                    x->parent->color = BLACK;
                    x->parent->parent->color = RED;
                    lRotate(x->parent->parent);
                }
            }
        }
        /* Recolouring may have turned the root red. Adding 40 to 10, 20, 30 finds the uncle 10
           red, so 10 and 30 turn black and 20 red; this line makes 20 black again. */
        root()->color = BLACK;
    }

    /* Raises the right child y into the place of x; y must not be nil. The in-order sequence is
       unchanged, so the smallest and largest links need no update. */
    void lRotate(_RBTNodePtr x)
    {
        _RBTNodePtr y = x->rightChild;
        x->rightChild = y->leftChild;
        /* The parent link of a nil child is the head's, which holds the root; writing it would
           lose the tree. */
        if (!y->leftChild->isNil) {
            y->leftChild->parent = x;
        }
        y->parent = x->parent;
        /* Must be tested before the child links: the root's parent is the head, whose left link is
           the smallest node. A root that is also the smallest would otherwise replace that link
           and not the root. */
        if (x == root()) {
            root() = y;
        } else if (x == x->parent->leftChild) {
            x->parent->leftChild = y;
        } else {
            x->parent->rightChild = y;
        }
        y->leftChild = x;
        x->parent = y;
    }

    /* Mirror image of lRotate: raises the left child, which must not be nil, under the same
       conditions for nil children and the root. */
    void rRotate(_RBTNodePtr x)
    {
        _RBTNodePtr y = x->leftChild;
        x->leftChild = y->rightChild;
        if (!y->rightChild->isNil) {
            y->rightChild->parent = x;
        }
        y->parent = x->parent;
        if (x == root()) {
            root() = y;
        } else if (x == x->parent->rightChild) {
            x->parent->rightChild = y;
        } else {
            x->parent->leftChild = y;
        }
        y->rightChild = x;
        x->parent = y;
    }

    /* Unlinks z, rebalances, frees z; returns its successor (the head after
     * the largest). The nil leaf's parent link holds the root, so the fix-up
     * node's parent travels in xp instead of being written into the head. */
    _RBTNodePtr eraseNode(_RBTNodePtr z)
    {
        if (z == NULL || z->isNil) {
            return NULL;
        }
        /* Taken before any relinking, since the walk relies on the links of z. */
        _RBTNodePtr succ = treeSuccessor(z);
        _RBTNodePtr y;
        _RBTNodePtr x;
        _RBTNodePtr xp;
        if (z->leftChild->isNil) {
            y = z;
            x = z->rightChild;
        } else if (z->rightChild->isNil) {
            y = z;
            x = z->leftChild;
        } else {
            /* With two children, the successor is the leftmost node of the right subtree. It has
               no left child, so it can be taken out of its place and put where z stands. */
            y = succ;
            x = y->rightChild;
        }

        if (y == z) {
            xp = z->parent;
            if (!x->isNil) {
                x->parent = xp;
            }
            /* Root first again: here xp is the head, and its child links do not mean children. */
            if (z == root()) {
                root() = x;
            } else if (z == xp->leftChild) {
                xp->leftChild = x;
            } else {
                xp->rightChild = x;
            }
            if (z == lmost()) {
                /* The smallest node has no left child. Its right subtree, if there is one, holds
                   the next smallest; otherwise that is its parent, or the head when the last
                   element goes. */
                lmost() = x->isNil ? xp : _tmin(x);
            }
            if (z == rmost()) {
                rmost() = x->isNil ? xp : _tmax(x);
            }
        } else {
            /* A node with two children is neither the smallest nor the largest, so this branch
               leaves both of those links alone. */
            z->leftChild->parent = y;
            y->leftChild = z->leftChild;
            /* Here y keeps its own right child x, so the place that may lack a black lies directly
               below y. Otherwise y first leaves its old parent, where it was a left child, and
               takes over the right subtree of z. */
            if (y == z->rightChild) {
                xp = y;
            } else {
                xp = y->parent;
                if (!x->isNil) {
                    x->parent = xp;
                }
                xp->leftChild = x;
                y->rightChild = z->rightChild;
                z->rightChild->parent = y;
            }
            if (z == root()) {
                root() = y;
            } else if (z == z->parent->leftChild) {
                z->parent->leftChild = y;
            } else {
                z->parent->rightChild = y;
            }
            y->parent = z->parent;
            /* y takes the colour of the place it moves into, and z receives the colour that has
               left the tree. The test below can then look at z in both cases. */
            char c = y->color;
            y->color = z->color;
            z->color = c;
        }

        /* Losing a red node changes no black count. Losing a black one leaves the paths through x
           one black short. */
        if (z->color == BLACK) {
            eraseFixup(x, xp);
        }

        m_nodealloc.destroy(z);
        m_nodealloc.deallocate(z, 1);
        if (m_size > 0) {
            --m_size;
        }
        return succ;
    }

    /* Paths through x lack one black; the loop either passes the shortage up or ends it with a
       rotation. Take black 10, 20, 30 with 20 as root and a red 40 under 30. Erasing 10 gives a
       nil x with xp 20 and sibling w 30; 40 turns black and the left rotation at 20 makes 30 the
       root over 20 and 40, all black. */
    void eraseFixup(_RBTNodePtr x, _RBTNodePtr xp)
    {
        while (x != root() && x->color == BLACK) {
            if (x == xp->leftChild) {
                _RBTNodePtr w = xp->rightChild;
                if (w->color == RED) {
                    /* A red sibling is rotated above xp, so that x gets a black sibling and one of
                       the cases below applies. */
                    w->color = BLACK;
                    xp->color = RED;
                    lRotate(xp);
                    w = xp->rightChild;
                }
                /* The links of a nil w are the smallest and largest nodes, not children, so their
                   colours must not be read or changed as such. */
                if (w->isNil) {
                    x = xp;
                    xp = x->parent;
                } else if (w->leftChild->color == BLACK && w->rightChild->color == BLACK) {
                    /* Both sides of xp are now equally short by one black, so the shortage moves
                       up to xp. If xp is red, the loop ends and painting it black settles the
                       matter. */
                    w->color = RED;
                    x = xp;
                    xp = x->parent;
                } else {
                    /* Only the inner child of the sibling is red. This rotation brings a red node
                       to the outer side, where the final step needs it. */
                    if (w->rightChild->color == BLACK) {
                        w->leftChild->color = BLACK;
                        w->color = RED;
                        rRotate(w);
                        w = xp->rightChild;
                    }
                    /* The sibling takes over the colour of xp, so nothing changes for the nodes
                       above, while the side of x gains the missing black. That is why the loop can
                       stop here. */
                    w->color = xp->color;
                    xp->color = BLACK;
                    w->rightChild->color = BLACK;
                    lRotate(xp);
                    break;
                }
            } else {
                _RBTNodePtr w = xp->leftChild;
                if (w->color == RED) {
                    w->color = BLACK;
                    xp->color = RED;
                    rRotate(xp);
                    w = xp->leftChild;
                }
                if (w->isNil) {
                    x = xp;
                    xp = x->parent;
                } else if (w->rightChild->color == BLACK && w->leftChild->color == BLACK) {
                    w->color = RED;
                    x = xp;
                    xp = x->parent;
                } else {
                    if (w->leftChild->color == BLACK) {
                        w->rightChild->color = BLACK;
                        w->color = RED;
                        lRotate(w);
                        w = xp->leftChild;
                    }
                    w->color = xp->color;
                    xp->color = BLACK;
                    w->leftChild->color = BLACK;
                    rRotate(xp);
                    break;
                }
            }
        }
        /* A red x takes up the missing black simply by changing colour. When x is the head, this
           only confirms the colour it must have. */
        x->color = BLACK;
    }

    /* Recursion on right subtrees only, so depth is bounded by the height. */
    void eraseSubTree(_RBTNodePtr node)
    {
        /* Goes down the left links in a loop; the left link is read before the node is freed.
           Links that point at the freed nodes are not touched, so the caller must drop or reset
           them. */
        while (!node->isNil) {
            eraseSubTree(node->rightChild);
            _RBTNodePtr left = node->leftChild;
            m_nodealloc.destroy(node);
            m_nodealloc.deallocate(node, 1);
            node = left;
        }
    }

    static _RBTNodePtr _tmin(_RBTNodePtr node)
    {
        while (!node->leftChild->isNil) {
            node = node->leftChild;
        }
        return node;
    }

    static _RBTNodePtr _tmax(_RBTNodePtr node)
    {
        while (!node->rightChild->isNil) {
            node = node->rightChild;
        }
        return node;
    }

    static _RBTNodePtr treeSuccessor(_RBTNodePtr node)
    {
        if (node->isNil) {
            return node;
        }
        if (!node->rightChild->isNil) {
            return _tmin(node->rightChild);
        }
        _RBTNodePtr p = node->parent;
        /* The nil test has to come first. In a tree with one node the head's right link is that
           very node, so the comparison alone would climb to the head and back without end. */
        while (!p->isNil && node == p->rightChild) {
            node = p;
            p = node->parent;
        }
        return p;
    }

    static _RBTNodePtr treePrecursor(_RBTNodePtr node)
    {
        if (node->isNil) {
            /* From the end position, stepping back gives the largest element, or the head itself
               when the tree is empty. */
            return node->rightChild;
        }
        if (!node->leftChild->isNil) {
            return _tmax(node->leftChild);
        }
        _RBTNodePtr p = node->parent;
        while (!p->isNil && node == p->leftChild) {
            node = p;
            p = node->parent;
        }
        return p;
    }

    _RBTNodePtr m_head;
    /* Orders whole values and is used by insertion, while m_keyLtCmp orders keys and is used by
       searches. Both must give the same order, or an inserted element could not be found again. */
    _VCompare m_valLtCmp;
    _KCompare m_keyLtCmp;
    Other m_nodealloc;
    /* Elements only; the head is not counted. */
    size_t m_size;
};

#endif /* QNDDS_QNRBTREE_H */
