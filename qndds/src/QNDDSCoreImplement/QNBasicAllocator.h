#ifndef QNDDS_QNBASICALLOCATOR_H
#define QNDDS_QNBASICALLOCATOR_H
/* Element allocator on the C heap. Containers rebind it to what they really
 * store (tree node, list node, vector element). */
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <new>

template <class T>
class QNBasicAllocator {
public:
    typedef T* Pointer;
    typedef const T& ConstReference;

    template <class U>
    struct Rebind {
        typedef QNBasicAllocator<U> Other;
    };

    /* Raw storage for count elements; null for 0 or when the heap is out. */
    Pointer allocate(size_t count, const void* hint = NULL)
    {
        (void)hint;
        if (count == 0 || count > SIZE_MAX / sizeof(T)) {
            return NULL;
        }
        return static_cast<Pointer>(malloc(count * sizeof(T)));
    }

    void deallocate(Pointer ptr, size_t count = 1)
    {
        (void)count;
        free(ptr);
    }

    /* Value-initialises: zero for pointers and numbers. */
    void construct(Pointer p)
    {
        if (p != NULL) {
            ::new (static_cast<void*>(p)) T();
        }
    }

    void construct(Pointer p, ConstReference val)
    {
        if (p != NULL) {
            ::new (static_cast<void*>(p)) T(val);
        }
    }

    /* Builds a T from another type, e.g. a tree or list node from an element. */
    template <class U>
    void construct(Pointer p, const U& val)
    {
        if (p != NULL) {
            ::new (static_cast<void*>(p)) T(val);
        }
    }

    /* Runs the destructor so elements holding resources (strings) release them. */
    void destroy(Pointer p)
    {
        if (p != NULL) {
            p->~T();
        }
    }
};

#endif /* QNDDS_QNBASICALLOCATOR_H */
