#pragma once
// The reference-counted block header that every byte buffer of the library
// keeps in front of its elements, and the block-size arithmetic behind it.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

#include "QNBase/QNGlobal.h"

namespace base {

// -1 static (never counted, never freed), 0 unsharable, 1 one owner, >1 shared.
struct CRefCount {
    constexpr CRefCount(int v) noexcept : atomic(v) {}

    bool ref() noexcept {
        int count = atomic.load();
        if (count == 0) return false;
        if (count != -1) atomic.fetch_add(1);
        return true;
    }

    bool deref() noexcept {
        int count = atomic.load();
        if (count == 0) return false;
        if (count == -1) return true;
        return atomic.fetch_sub(1) - 1 != 0;
    }

    bool isStatic() const noexcept { return atomic.load() == -1; }

    bool isShared() const noexcept {
        int count = atomic.load();
        return count != 1 && count != 0;
    }

    void initializeOwned() noexcept { atomic.store(1); }

    std::atomic<int> atomic;
};

struct CArrayData {
    CRefCount ref;
    int size;
    unsigned int alloc : 31;
    unsigned int capacityReserved : 1;
    std::ptrdiff_t offset;

    enum AllocationOption {
        Default = 0,
        CapacityReserved = 1,
        Unsharable = 2,
        RawData = 4,
        Grow = 8
    };
    typedef unsigned int AllocationOptions;

    void* data() noexcept {
        if (!(size == 0 || offset < 0 || size_t(offset) >= sizeof(CArrayData)))
            qnAssert("size == 0 || offset < 0 || size_t(offset) >= sizeof(CArrayData)", __FILE__,
                     __LINE__);
        return reinterpret_cast<char*>(this) + offset;
    }
    const void* data() const noexcept {
        return reinterpret_cast<const char*>(this) + offset;
    }

    // True when the elements follow the header in the same block.
    bool ownsElements() const noexcept { return offset == std::ptrdiff_t(sizeof(CArrayData)); }

    AllocationOptions detachFlags() const noexcept {
        return capacityReserved ? AllocationOptions(CapacityReserved)
                                : AllocationOptions(Default);
    }

    static CArrayData* allocate(size_t objectSize, size_t alignment, size_t capacity,
                                AllocationOptions options = Default) noexcept;
    static void deallocate(CArrayData* data, size_t objectSize, size_t alignment) noexcept;
    static CArrayData* sharedNull() noexcept { return &shared_null[0]; }

    static CArrayData shared_null[2];
};

template <class T>
struct CTypedArrayData : CArrayData {
    T* data() noexcept { return static_cast<T*>(CArrayData::data()); }
    const T* data() const noexcept { return static_cast<const T*>(CArrayData::data()); }

    static CTypedArrayData* allocate(size_t capacity, AllocationOptions options = Default) noexcept {
        return static_cast<CTypedArrayData*>(
            CArrayData::allocate(sizeof(T), alignof(CArrayData) > alignof(T) ? alignof(CArrayData)
                                                                             : alignof(T),
                                 capacity, options));
    }
    static void deallocate(CArrayData* data) noexcept {
        CArrayData::deallocate(data, sizeof(T),
                               alignof(CArrayData) > alignof(T) ? alignof(CArrayData) : alignof(T));
    }
    static CTypedArrayData* sharedNull() noexcept {
        return static_cast<CTypedArrayData*>(CArrayData::sharedNull());
    }
    static CTypedArrayData* fromRawData(const T* data, size_t n,
                                        AllocationOptions options = Default) noexcept {
        CTypedArrayData* result = allocate(0, options | RawData);
        if (result) {
            if (result->ref.isShared()) qnAssert("!result->ref.isShared()", __FILE__, __LINE__);
            result->offset = reinterpret_cast<const char*>(data) - reinterpret_cast<char*>(result);
            result->size = int(n);
        }
        return result;
    }
};

// Hands a finished header to a byte array without touching its count.
struct CByteArrayDataPtr {
    CTypedArrayData<char>* ptr;
};

struct CalculateGrowingBlockSizeResult {
    size_t size;
    size_t elementCount;
};

size_t qnCalculateBlockSize(size_t elementCount, size_t elementSize, size_t headerSize) noexcept;
CalculateGrowingBlockSizeResult qnCalculateGrowingBlockSize(size_t elementCount, size_t elementSize,
                                                            size_t headerSize) noexcept;

[[noreturn]] void qnBadAlloc();

template <typename T>
inline bool qnMulOverflow(T a, T b, T* r) noexcept;
template <typename T>
inline bool qnAddOverflow(T a, T b, T* r) noexcept;

template <>
inline bool qnMulOverflow<unsigned int>(unsigned int a, unsigned int b, unsigned int* r) noexcept {
    uint64_t v = uint64_t(a) * b;
    *r = static_cast<unsigned int>(v);
    return v > 0xFFFFFFFFu;
}

template <>
inline bool qnAddOverflow<unsigned int>(unsigned int a, unsigned int b, unsigned int* r) noexcept {
    uint64_t v = uint64_t(a) + b;
    *r = static_cast<unsigned int>(v);
    return v > 0xFFFFFFFFu;
}

namespace details {
uint32_t qnNextPowerOfTwo(uint32_t v) noexcept;
}  // namespace details

}  // namespace base
