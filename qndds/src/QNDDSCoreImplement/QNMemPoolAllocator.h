#ifndef QNDDS_QNMEMPOOLALLOCATOR_H
#define QNDDS_QNMEMPOOLALLOCATOR_H
/* Element allocator over a container's own QNNodePool: every container
 * built on it keeps a free list of its node size, filled from the
 * process-wide supplier as it grows and handed back as it shrinks and when
 * the container goes. An entity holds many containers, most of them small or
 * empty: they cost a few words each, not a pool record. The container's
 * owner serialises all use, pool included. */
#include <stddef.h>
#include <stdint.h>

#include <new>

#include "QNBasicAllocator.h"
#include "QNMemPoolImpl.h"

template <class ValueType>
class QNMemPoolAllocator : public QNBasicAllocator<ValueType> {
    /* Pool user areas are aligned to 8 bytes. */
    static_assert(alignof(ValueType) <= 8, "pool blocks are 8-byte aligned");

public:
    typedef ValueType* Pointer;

    template <class U>
    struct Rebind {
        typedef QNMemPoolAllocator<U> Other;
    };

    using QNBasicAllocator<ValueType>::allocate;
    using QNBasicAllocator<ValueType>::deallocate;

    /* The pool refills from the process-wide pool, which must exist first. */
    QNMemPoolAllocator() : QNBasicAllocator<ValueType>(), m_pool{NULL, 0, 0, 0, -1}
    {
        QNInitialGlobalMemPool();
    }

    ~QNMemPoolAllocator() { m_pool.release(); }

    /* A copied container builds a fresh allocator; pools are never shared. */
    QNMemPoolAllocator(const QNMemPoolAllocator&) = delete;
    QNMemPoolAllocator& operator=(const QNMemPoolAllocator&) = delete;

    Pointer allocate(size_t count, const void* hint = NULL)
    {
        (void)hint;
        if (count == 0 || count > SIZE_MAX / sizeof(ValueType)) {
            return NULL;
        }
        return static_cast<Pointer>(m_pool.alloc(count * sizeof(ValueType)));
    }

    void deallocate(Pointer ptr, size_t count = 1)
    {
        (void)count;
        if (ptr != NULL) {
            m_pool.dealloc(ptr);
        }
    }

    /* For accounting: blocks in use and the free list's class. */
    const QNNodePool& nodePool() const { return m_pool; }

private:
    QNNodePool m_pool;
};

#endif /* QNDDS_QNMEMPOOLALLOCATOR_H */
