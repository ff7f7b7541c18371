#ifndef QNDDS_QNVECTOR_H
#define QNDDS_QNVECTOR_H
/* Growable array. Every one of the m_capacity slots holds a constructed
 * element; growth copies the old slots and value-initialises the new ones
 * (later code relies on null pointer slots). A growth that finds no memory
 * keeps the old storage and contents. Nothing here locks. */
#include <stddef.h>
#include <stdint.h>

#include "QNBasicAllocator.h"
#include "QNDDSBasicTypes.h"

template <class _ValueType, class _Alloc = QNBasicAllocator<_ValueType> >
class QNVector {
public:
    typedef typename _Alloc::template Rebind<_ValueType>::Other Other;

    /* Largest single growth step of push_back. */
    static constexpr QN_UINT32 MaxCapacityIncCount = 1024;
    /* Capacity at or below which the vector never shrinks. */
    static constexpr QN_UINT32 MinCapacityIncCount = 4;

    class const_iterator {
    public:
        const_iterator() : m_valPtr(NULL), m_container(NULL), m_firstPtr(NULL) {}
        const_iterator(const QNVector* vec, _ValueType* cur, _ValueType* first, bool flag = false)
            : m_valPtr(cur), m_container(vec), m_firstPtr(first)
        {
            (void)flag;
        }

        const _ValueType& operator*() const { return *m_valPtr; }
        const _ValueType* operator->() const { return m_valPtr; }

        const_iterator& operator++()
        {
            ++m_valPtr;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator old(*this);
            ++m_valPtr;
            return old;
        }
        const_iterator& operator--()
        {
            --m_valPtr;
            return *this;
        }
        const_iterator operator--(int)
        {
            const_iterator old(*this);
            --m_valPtr;
            return old;
        }

        /* An iterator made before the storage moved never equals one made after. */
        bool operator==(const const_iterator& other) const
        {
            return m_container == other.m_container && m_valPtr == other.m_valPtr &&
                   m_firstPtr == other.m_firstPtr;
        }
        bool operator!=(const const_iterator& other) const { return !(*this == other); }

    protected:
        friend class QNVector;
        _ValueType* m_valPtr;
        const QNVector* m_container;
        _ValueType* m_firstPtr;
    };

    class iterator : public const_iterator {
    public:
        iterator() {}
        iterator(const QNVector* vec, _ValueType* cur, _ValueType* first, bool flag = false)
            : const_iterator(vec, cur, first, flag)
        {
        }

        _ValueType& operator*() const { return *this->m_valPtr; }
        _ValueType* operator->() const { return this->m_valPtr; }

        iterator& operator++()
        {
            ++this->m_valPtr;
            return *this;
        }
        iterator operator++(int)
        {
            iterator old(*this);
            ++this->m_valPtr;
            return old;
        }
        iterator& operator--()
        {
            --this->m_valPtr;
            return *this;
        }
        iterator operator--(int)
        {
            iterator old(*this);
            --this->m_valPtr;
            return old;
        }
    };

    QNVector() : m_values(NULL), m_capacity(0), m_size(0), m_allocator() {}

    /* Copies the used elements only: capacity equals the source's size. */
    QNVector(const QNVector& other) : m_values(NULL), m_capacity(0), m_size(0), m_allocator()
    {
        (void)replaceFromArray(other.m_values, other.m_size);
    }

    QNVector& operator=(const QNVector& other)
    {
        if (this != &other) {
            (void)replaceFromArray(other.m_values, other.m_size);
        }
        return *this;
    }

    ~QNVector()
    {
        m_size = 0;
        (void)decCapacity(m_capacity);
    }

    QN_UINT32 size() const { return m_size; }
    QN_UINT32 capacity() const { return m_capacity; }
    bool empty() const { return m_size == 0; }

    /* No bounds test: callers keep positions below size(). */
    _ValueType& front() { return m_values[0]; }
    const _ValueType& front() const { return m_values[0]; }
    _ValueType& back() { return m_values[m_size - 1]; }
    const _ValueType& back() const { return m_values[m_size - 1]; }
    _ValueType* data() { return m_values; }
    const _ValueType* data() const { return m_values; }
    _ValueType& operator[](unsigned int index) { return m_values[index]; }
    const _ValueType& operator[](unsigned int index) const { return m_values[index]; }

    iterator begin() { return iterator(this, m_values, m_values); }
    iterator end() { return iterator(this, m_values + m_size, m_values); }
    const_iterator begin() const { return const_iterator(this, m_values, m_values); }
    const_iterator end() const { return const_iterator(this, m_values + m_size, m_values); }

    /* Appends a copy; when growth fails nothing is appended and the old
     * contents stay. val may be an element of this vector. */
    void push_back(const _ValueType& val)
    {
        if (m_size == m_capacity) {
            const _ValueType* src = &val;
            QN_UINT32 srcIndex = 0;
            bool inside = isInside(src);
            if (inside) {
                srcIndex = static_cast<QN_UINT32>(src - m_values);
            }
            QN_UINT32 incCap = m_capacity + 1;
            if (m_capacity == UINT32_MAX) {
                return;
            }
            if (incCap > MaxCapacityIncCount) {
                incCap = MaxCapacityIncCount;
            }
            if (incCapacity(incCap) < 0) {
                return;
            }
            ++m_size;
            if (inside) {
                m_values[m_size - 1] = m_values[srcIndex];
            } else {
                m_values[m_size - 1] = val;
            }
            return;
        }
        ++m_size;
        m_values[m_size - 1] = val;
    }

    /* Removes the last element (its slot keeps the value); nothing when empty. */
    void pop_back()
    {
        if (m_size == 0) {
            return;
        }
        --m_size;
        shrink();
    }

    /* With clearCapacity every slot is destroyed and the storage released;
     * otherwise storage and slot contents stay for reuse. */
    void clear(bool clearCapacity = false)
    {
        if (clearCapacity) {
            (void)decCapacity(m_capacity);
        }
        m_size = 0;
    }

    /* Removes the element at pos and returns the position of the next one;
     * end() and no change for an iterator of another vector, one made before
     * the storage moved, or one outside the used slots. */
    iterator erase(const_iterator pos)
    {
        if (pos.m_container != this || pos.m_firstPtr != m_values || m_values == NULL ||
            !isInside(pos.m_valPtr) ||
            static_cast<QN_UINT32>(pos.m_valPtr - m_values) >= m_size) {
            return end();
        }
        QN_UINT32 posIndex = static_cast<QN_UINT32>(pos.m_valPtr - m_values);
        for (QN_UINT32 i = posIndex; i + 1 < m_size; ++i) {
            m_values[i] = m_values[i + 1];
        }
        --m_size;
        shrink();
        return iterator(this, m_values + posIndex, m_values);
    }

    /* Slots that growth adds are value-initialised; reused slots keep their
     * old contents. Nothing changes when growth fails. */
    void resize(QN_UINT32 count)
    {
        if (count < m_size) {
            m_size = count;
            shrink();
            return;
        }
        if (m_capacity < count && incCapacity(count - m_capacity) < 0) {
            return;
        }
        m_size = count;
    }

    void reserve(QN_UINT32 count)
    {
        if (m_capacity < count) {
            (void)incCapacity(count - m_capacity);
        }
    }

private:
    friend struct QNVectorTestAccess;

    bool isInside(const _ValueType* p) const
    {
        uintptr_t first = reinterpret_cast<uintptr_t>(m_values);
        uintptr_t last = reinterpret_cast<uintptr_t>(m_values + m_capacity);
        uintptr_t at = reinterpret_cast<uintptr_t>(p);
        return m_values != NULL && at >= first && at < last;
    }

    /* After a removal: give memory back once the free part exceeds twice the
     * used part. */
    void shrink()
    {
        if (static_cast<QN_UINT64>(m_capacity - m_size) > 2 * static_cast<QN_UINT64>(m_size) &&
            m_capacity > MinCapacityIncCount) {
            (void)decCapacity(m_size);
        }
    }

    /* New storage of newCap slots: the first copyCount copied from the old
     * slots, the rest value-initialised. Null when no memory. */
    _ValueType* relocate(QN_UINT32 newCap, QN_UINT32 copyCount)
    {
        _ValueType* fresh = m_allocator.allocate(newCap, NULL);
        if (fresh == NULL) {
            return NULL;
        }
        QN_UINT32 i = 0;
        try {
            for (; i < newCap; ++i) {
                if (i < copyCount) {
                    m_allocator.construct(fresh + i, m_values[i]);
                } else {
                    m_allocator.construct(fresh + i);
                }
            }
        } catch (...) {
            while (i > 0) {
                m_allocator.destroy(fresh + --i);
            }
            m_allocator.deallocate(fresh, newCap);
            throw;
        }
        return fresh;
    }

    void releaseStorage()
    {
        if (m_values == NULL) {
            return;
        }
        for (QN_UINT32 i = 0; i < m_capacity; ++i) {
            m_allocator.destroy(m_values + i);
        }
        m_allocator.deallocate(m_values, m_capacity);
        m_values = NULL;
        m_capacity = 0;
    }

    int incCapacity(QN_UINT32 incSize)
    {
        if (incSize == 0) {
            return 0;
        }
        if (incSize > UINT32_MAX - m_capacity) {
            return -1;
        }
        QN_UINT32 newCap = m_capacity + incSize;
        _ValueType* fresh = relocate(newCap, m_capacity);
        if (fresh == NULL) {
            return -1; /* old storage and contents kept */
        }
        releaseStorage();
        m_values = fresh;
        m_capacity = newCap;
        return 0;
    }

    int decCapacity(QN_UINT32 decSize)
    {
        if (decSize == 0) {
            return 0;
        }
        if (decSize > m_capacity) {
            return -1;
        }
        QN_UINT32 newCap = m_capacity - decSize;
        _ValueType* fresh = NULL;
        if (newCap != 0) {
            fresh = relocate(newCap, newCap);
            if (fresh == NULL) {
                return -1; /* old storage kept */
            }
        }
        releaseStorage();
        m_values = fresh;
        m_capacity = newCap;
        if (m_size > m_capacity) {
            m_size = m_capacity;
        }
        return 0;
    }

    /* Replaces everything by copies of values[0..count); count 0 or no
     * memory leaves an empty vector without storage and gives -1. */
    int replaceFromArray(const _ValueType* values, QN_UINT32 count)
    {
        _ValueType* fresh = m_allocator.allocate(count, NULL);
        if (fresh != NULL) {
            QN_UINT32 i = 0;
            try {
                for (; i < count; ++i) {
                    m_allocator.construct(fresh + i, values[i]);
                }
            } catch (...) {
                while (i > 0) {
                    m_allocator.destroy(fresh + --i);
                }
                m_allocator.deallocate(fresh, count);
                throw;
            }
        }
        releaseStorage();
        m_size = 0;
        if (fresh == NULL) {
            return -1;
        }
        m_values = fresh;
        m_capacity = count;
        m_size = count;
        return 0;
    }

    _ValueType* m_values;
    QN_UINT32 m_capacity;
    QN_UINT32 m_size;
    Other m_allocator;
};

#endif /* QNDDS_QNVECTOR_H */
