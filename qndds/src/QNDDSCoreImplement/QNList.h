/*
 * Keeps copies of T in insertion order and walks them both ways with iterators that remember a
 * node and the list it belongs to. The sentinel of an empty list is linked to itself, so
 * push_back, pop_front, pop_back and erase only relink the neighbours of one node and need no
 * special case for the first or last element. The single removals go through freeNode, which keeps
 * m_size in step, while clear frees the whole chain and resets count and ring together. Threads
 * that share a list need a lock of their own around each walk and change.
 */
#ifndef QNDDS_QNLIST_H
#define QNDDS_QNLIST_H
/* Doubly linked ring closed by a sentinel embedded in the list, so an empty
 * list needs no node. Removing a node runs the element's destructor (a list
 * of strings releases them). Nodes never move; nothing here locks. */
#include <stddef.h>

#include "QNBasicAllocator.h"

template <class T>
struct QNListNode {
    T val;
    QNListNode* next;
    QNListNode* prev;
    /* True for the sentinel and for a node not yet linked; push_back clears it when the node joins
       the ring. Loops stop on this flag, so they need not know the address of the sentinel. */
    bool isNil;

    /* The sentinel is built this way and carries a val of its own, so T must be default
       constructible. */
    QNListNode() : val(), next(NULL), prev(NULL), isNil(true) {}
    explicit QNListNode(const T& v) : val(v), next(NULL), prev(NULL), isNil(true) {}
};

template <class T, class _Alloc = QNBasicAllocator<T> >
class QNList {
public:
    typedef QNListNode<T> _ListNodeType;
    /* The allocator is given for T, but the list allocates whole nodes, hence the rebind. */
    typedef typename _Alloc::template Rebind<_ListNodeType>::Other Other;

    class const_iterator {
    public:
        const_iterator() : m_val(NULL), m_container(NULL) {}
        const_iterator(_ListNodeType* node, const QNList* list) : m_val(node), m_container(list) {}

        const T& operator*() const { return m_val->val; }
        const T* operator->() const { return &m_val->val; }

        /* end() stays at end(). */
        const_iterator& operator++()
        {
            if (m_val != NULL && !m_val->isNil) {
                m_val = m_val->next;
            }
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator old(*this);
            ++*this;
            return old;
        }
        /* --end() is the last element, --begin() is end(). */
        const_iterator& operator--()
        {
            if (m_val != NULL) {
                m_val = m_val->prev;
            }
            return *this;
        }
        const_iterator operator--(int)
        {
            const_iterator old(*this);
            --*this;
            return old;
        }

        bool operator==(const const_iterator& other) const
        {
            /* The list is compared as well as the node, so positions of two different lists are
               never equal. */
            return m_container == other.m_container && m_val == other.m_val;
        }
        bool operator!=(const const_iterator& other) const { return !(*this == other); }

    protected:
        friend class QNList;
        _ListNodeType* m_val;
        const QNList* m_container;
    };

    class iterator : public const_iterator {
    public:
        iterator() {}
        iterator(_ListNodeType* node, const QNList* list) : const_iterator(node, list) {}

        T& operator*() const { return this->m_val->val; }
        T* operator->() const { return &this->m_val->val; }

        iterator& operator++()
        {
            const_iterator::operator++();
            return *this;
        }
        iterator operator++(int)
        {
            iterator old(*this);
            const_iterator::operator++();
            return old;
        }
        iterator& operator--()
        {
            const_iterator::operator--();
            return *this;
        }
        iterator operator--(int)
        {
            iterator old(*this);
            const_iterator::operator--();
            return old;
        }
    };

    /* Walks from the last element towards the first; the sentinel ends it. */
    class reverse_iterator : public const_iterator {
    public:
        reverse_iterator() {}
        reverse_iterator(_ListNodeType* node, const QNList* list) : const_iterator(node, list) {}

        T& operator*() const { return this->m_val->val; }
        T* operator->() const { return &this->m_val->val; }

        reverse_iterator& operator++()
        {
            if (this->m_val != NULL && !this->m_val->isNil) {
                this->m_val = this->m_val->prev;
            }
            return *this;
        }
        reverse_iterator& operator--()
        {
            if (this->m_val != NULL) {
                this->m_val = this->m_val->next;
            }
            return *this;
        }
    };

    QNList() : m_head(), m_size(0), m_nodealloc()
    {
        /* The ring holds the address of this very object, so a memberwise copy would point into
           the other list; each constructor therefore links its own sentinel first. */
        m_head.next = &m_head;
        m_head.prev = &m_head;
    }

    QNList(const QNList& other) : m_head(), m_size(0), m_nodealloc()
    {
        m_head.next = &m_head;
        m_head.prev = &m_head;
        try {
            appendAll(other);
        } catch (...) {
            /* The destructor does not run for an object whose constructor throws, so the nodes
               copied so far are released here. */
            clear();
            throw;
        }
    }

    QNList& operator=(const QNList& other)
    {
        /* Without this test, assigning a list to itself would clear the source before it is
           copied. */
        if (this != &other) {
            clear();
            appendAll(other);
        }
        return *this;
    }

    ~QNList() { clear(); }

    size_t size() const { return m_size; }

    /* No check: on an empty list these designate the sentinel's own value. */
    T& front() { return m_head.next->val; }
    const T& front() const { return m_head.next->val; }
    T& back() { return m_head.prev->val; }
    const T& back() const { return m_head.prev->val; }

    iterator begin() { return iterator(m_head.next, this); }
    iterator end() { return iterator(&m_head, this); }
    const_iterator begin() const { return const_iterator(m_head.next, this); }
    const_iterator end() const
    {
        return const_iterator(const_cast<_ListNodeType*>(&m_head), this);
    }
    reverse_iterator rbegin() { return reverse_iterator(m_head.prev, this); }
    reverse_iterator rend() { return reverse_iterator(&m_head, this); }

    /* Appends a copy; without memory for a node nothing is appended. */
    void push_back(const T& val)
    {
        _ListNodeType* last = m_head.prev;
        _ListNodeType* node = m_nodealloc.allocate(1, NULL);
        if (node == NULL) {
            return;
        }
        /* The node is linked only after its value has been built, so a throwing copy constructor
           leaves ring and count as they were. */
        try {
            m_nodealloc.construct(node, val);
        } catch (...) {
            m_nodealloc.deallocate(node, 1);
            throw;
        }
        node->isNil = false;
        node->next = &m_head;
        node->prev = last;
        last->next = node;
        m_head.prev = node;
        ++m_size;
    }

    void pop_front()
    {
        _ListNodeType* first = m_head.next;
        if (first == &m_head || first->isNil) {
            return;
        }
        first->next->prev = &m_head;
        m_head.next = first->next;
        freeNode(first);
    }

    void pop_back()
    {
        _ListNodeType* last = m_head.prev;
        if (last == &m_head || last->isNil) {
            return;
        }
        last->prev->next = &m_head;
        m_head.prev = last->prev;
        freeNode(last);
    }

    void clear()
    {
        _ListNodeType* node = m_head.next;
        while (node != &m_head && !node->isNil) {
            /* The link is read before the node is destroyed, as it is gone afterwards. */
            _ListNodeType* next = node->next;
            m_nodealloc.destroy(node);
            m_nodealloc.deallocate(node, 1);
            node = next;
        }
        m_size = 0;
        m_head.next = &m_head;
        m_head.prev = &m_head;
    }

    /* Removes the element at pos and returns the next position; end() and no
     * change for end(), a null iterator or one of another list. */
    iterator erase(const_iterator pos)
    {
        /* The position must still designate a live node, since its isNil is read here. In a list
           1, 2, 3, erasing at 2 returns the position of 3, and erasing at 3 returns end(), so a
           loop can go on from the result. */
        if (pos.m_container != this || pos.m_val == NULL || pos.m_val == &m_head ||
            pos.m_val->isNil) {
            return end();
        }
        _ListNodeType* node = pos.m_val;
        _ListNodeType* following = node->next;
        node->prev->next = following;
        following->prev = node->prev;
        freeNode(node);
        return iterator(following, this);
    }

private:
    friend struct QNListTestAccess;

    void freeNode(_ListNodeType* node)
    {
        m_nodealloc.destroy(node);
        m_nodealloc.deallocate(node, 1);
        if (m_size > 0) {
            --m_size;
        }
    }

    void appendAll(const QNList& other)
    {
        /* Stops at the other list's sentinel. As push_back skips an element when it gets no node,
           a copy can come out shorter than its source. */
        for (const _ListNodeType* n = other.m_head.next; !n->isNil; n = n->next) {
            push_back(n->val);
        }
    }

    _ListNodeType m_head;
    size_t m_size;
    Other m_nodealloc;
};

#endif /* QNDDS_QNLIST_H */
