#ifndef QNDDS_QNMEMPOOLALLOCATOR_H
#define QNDDS_QNMEMPOOLALLOCATOR_H
/* Element allocator over a private, unlocked QNMemPool: every container
 * built on it owns one pool, made with its first element and destroyed with
 * the container. An entity holds many containers that stay empty, and a pool
 * is some kilobytes. The container's owner serialises all use, pool included. */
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
    QNMemPoolAllocator() : QNBasicAllocator<ValueType>(), m_memPool(NULL)
    {
        QNInitialGlobalMemPool();
    }

    ~QNMemPoolAllocator()
    {
        if (m_memPool != NULL) {
            m_memPool->~QNMemPool();
            QNDealloc(NULL, m_memPool);
        }
    }

    /* A copied container builds a fresh allocator; pools are never shared. */
    QNMemPoolAllocator(const QNMemPoolAllocator&) = delete;
    QNMemPoolAllocator& operator=(const QNMemPoolAllocator&) = delete;

    Pointer allocate(size_t count, const void* hint = NULL)
    {
        (void)hint;
        if (count == 0 || count > SIZE_MAX / sizeof(ValueType)) {
            return NULL;
        }
        if (m_memPool == NULL) {
            void* mem = QNMalloc(NULL, sizeof(QNMemPool));
            if (mem == NULL) {
                return NULL;
            }
            m_memPool = new (mem) QNMemPool(false, 0);
        }
        return static_cast<Pointer>(m_memPool->allocImpl(count * sizeof(ValueType)));
    }

    void deallocate(Pointer ptr, size_t count = 1)
    {
        (void)count;
        if (ptr != NULL) {
            m_memPool->dealloc(ptr);
        }
    }

    /* For accounting (blocks in use per size class); an empty pool before the first element. */
    const QNMemPool& memPool() const
    {
        static const QNMemPool s_unused(false, 0);
        return m_memPool != NULL ? *m_memPool : s_unused;
    }

private:
    QNMemPool* m_memPool;
};

#endif /* QNDDS_QNMEMPOOLALLOCATOR_H */
