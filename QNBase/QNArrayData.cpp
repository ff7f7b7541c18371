#include "QNBase/QNArrayData.h"

#include <climits>
#include <cstdlib>
#include <limits>

namespace base {

static_assert(sizeof(CArrayData) == 24, "the block arithmetic assumes a 24-byte header");

// Entry 1 is the zero byte that the shared null's text reads as.
CArrayData CArrayData::shared_null[2] = {
    {CRefCount(-1), 0, 0, 0, std::ptrdiff_t(sizeof(CArrayData))},
    {CRefCount(0), 0, 0, 0, 0},
};

namespace {
// 0: shared empty, 1: unsharable empty, 2: their zero byte.
CArrayData qn_array[3] = {
    {CRefCount(-1), 0, 0, 0, std::ptrdiff_t(sizeof(CArrayData))},
    {CRefCount(0), 0, 0, 0, std::ptrdiff_t(sizeof(CArrayData))},
    {CRefCount(0), 0, 0, 0, 0},
};

inline bool validAlignment(size_t alignment) {
    return alignment >= alignof(CArrayData) && !(alignment & (alignment - 1));
}
}  // namespace

void qnBadAlloc() { throw std::bad_alloc(); }

namespace details {
uint32_t qnNextPowerOfTwo(uint32_t v) noexcept {
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return v + 1;
}
}  // namespace details

size_t qnCalculateBlockSize(size_t elementCount, size_t elementSize, size_t headerSize) noexcept {
    unsigned int count = unsigned(elementCount);
    unsigned int size = unsigned(elementSize);
    unsigned int header = unsigned(headerSize);
    if (!elementSize) qnAssert("elementSize", __FILE__, __LINE__);
    if (size != elementSize) qnAssert("size == elementSize", __FILE__, __LINE__);
    if (header != headerSize) qnAssert("header == headerSize", __FILE__, __LINE__);

    if (count != elementCount) return std::numeric_limits<size_t>::max();

    unsigned int bytes;
    if (qnMulOverflow(size, count, &bytes) || qnAddOverflow(bytes, header, &bytes))
        return std::numeric_limits<size_t>::max();
    if (int(bytes) < 0) return std::numeric_limits<size_t>::max();
    return bytes;
}

CalculateGrowingBlockSizeResult qnCalculateGrowingBlockSize(size_t elementCount, size_t elementSize,
                                                            size_t headerSize) noexcept {
    CalculateGrowingBlockSizeResult result = {std::numeric_limits<size_t>::max(),
                                              std::numeric_limits<size_t>::max()};
    unsigned int bytes = unsigned(qnCalculateBlockSize(elementCount, elementSize, headerSize));
    if (int(bytes) < 0) return result;

    unsigned int more = details::qnNextPowerOfTwo(bytes);
    if (int(more) < 0)
        bytes += (more - bytes) / 2;  // near 2^31: grow by half the distance instead of doubling
    else
        bytes = more;
    result.size = bytes;
    result.elementCount = (bytes - unsigned(headerSize)) / unsigned(elementSize);
    return result;
}

CArrayData* CArrayData::allocate(size_t objectSize, size_t alignment, size_t capacity,
                                 AllocationOptions options) noexcept {
    if (!validAlignment(alignment))
        qnAssert("alignment >= std::alignment_of<CArrayData>::value && !(alignment & (alignment - 1))",
                 __FILE__, __LINE__);

    if (!(options & RawData) && !capacity)
        return (options & Unsharable) ? &qn_array[1] : &qn_array[0];

    size_t headerSize = sizeof(CArrayData);
    if (!(options & RawData)) headerSize += alignment - alignof(CArrayData);
    if (headerSize > size_t(INT_MAX)) return nullptr;

    size_t allocSize;
    if (options & Grow) {
        CalculateGrowingBlockSizeResult r = qnCalculateGrowingBlockSize(capacity, objectSize, headerSize);
        capacity = r.elementCount;
        allocSize = r.size;
    } else {
        allocSize = qnCalculateBlockSize(capacity, objectSize, headerSize);
    }
    if (allocSize == std::numeric_limits<size_t>::max()) return nullptr;

    void* mem = ::malloc(allocSize);
    if (!mem) return nullptr;
    CArrayData* header = static_cast<CArrayData*>(mem);
    new (&header->ref) CRefCount((options & Unsharable) ? 0 : 1);
    header->size = 0;
    header->alloc = unsigned(capacity) & 0x7FFFFFFFu;
    header->capacityReserved = (options & CapacityReserved) ? 1 : 0;
    uintptr_t base = reinterpret_cast<uintptr_t>(header);
    uintptr_t first = (base + sizeof(CArrayData) + alignment - 1) & ~(uintptr_t(alignment) - 1);
    header->offset = std::ptrdiff_t(first - base);
    return header;
}

void CArrayData::deallocate(CArrayData* data, size_t objectSize, size_t alignment) noexcept {
    (void)objectSize;
    if (!validAlignment(alignment))
        qnAssert("alignment >= std::alignment_of<CArrayData>::value && !(alignment & (alignment - 1))",
                 __FILE__, __LINE__);
    if (data == &qn_array[1]) return;
    if (!(data == nullptr || !data->ref.isStatic()))
        qnAssert("data == 0 || !data->ref.isStatic()", __FILE__, __LINE__);
    ::free(data);
}

}  // namespace base
