// The serializer and deserializer objects and their C functions.
#include "Serializer.h"

#include <climits>
#include <cstring>
#include <new>

#include "CGuard.h"
#include "Utils.h"

namespace {

base::CDataStream::ByteOrder orderOf(bool littleEndian)
{
    return littleEndian ? base::CDataStream::LittleEndian : base::CDataStream::BigEndian;
}

// More bytes than the data stream can address are never really there.
int clampedLength(uint32_t length)
{
    // The stream's byte array takes an int length, and a plain cast would turn 3000000000
    // negative; here it becomes 2147483647.
    return length > uint32_t(INT_MAX) ? INT_MAX : int(length);
}

// True when n bytes remain; otherwise the stream moves to its end and
// reports ReadPastEnd, so a declared size never sizes anything.
bool need(base::CDataStream& s, uint64_t n)
{
    // Taking n in 64 bits lets callers pass sums such as 4 + total without wrapping. The clamp
    // matters too: a plain cast would cut 5000000000 down to 705032704, which might pass the
    // check.
    return s.checkAvailable(n > uint64_t(UINT_MAX) ? UINT_MAX : unsigned(n));
}

int streamResult(const base::CDataStream& s)
{
    return s.isOk() ? OMK_RETCODE_OK : OMK_RETCODE_ERROR;
}

}  // namespace

_OMKSerializer::_OMKSerializer(bool littleEndian)
{
    setByteOrder(orderOf(littleEndian));
}

_OMKSerializer::~_OMKSerializer() = default;

_OMKDeserializer::_OMKDeserializer(const char* buffer, uint32_t length, bool littleEndian, bool placement)
    : base::CDataStream(base::CByteArray::fromRawData(buffer, clampedLength(length))), placementNew(placement)
{
    setByteOrder(orderOf(littleEndian));
}

_OMKDeserializer::_OMKDeserializer(const base::CByteArray& bytes, bool littleEndian, bool placement)
    : base::CDataStream(bytes), placementNew(placement)
{
    setByteOrder(orderOf(littleEndian));
}

_OMKDeserializer::~_OMKDeserializer()
{
    release();
}

void _OMKDeserializer::release()
{
    // Only the destructors run. The memory came from the caller through placement new, so deleting
    // these pointers would free what this object does not own.
    for (std::string* s : objects) {
        using std::string;
        s->~string();
    }
    // Emptying the list makes a second call harmless, as when release() is called by hand and
    // again from the destructor.
    objects.clear();
}

extern "C" {

OMKSerializer* omkSerializerCreate(uint32_t /*length*/, int littleEndian)
try {
    return new (std::nothrow) _OMKSerializer(littleEndian != 0);
} catch (...) {
    return omk::escaped(__func__, nullptr);
}

void omkSerializerDestroy(OMKSerializer* serializer)
try {
    delete serializer;
} catch (...) {
    omk::escaped(__func__);
}

int omkSerializerPutString(OMKSerializer* serializer, const char* value, uint32_t length)
try {
    if (serializer == nullptr)
        return OMK_RETCODE_BAD_PARAMETER;
    // A null value is written as an empty string whatever length says, so length is never used to
    // read from a null pointer.
    serializer->writeBytes(value, value != nullptr ? length : 0);
    return streamResult(*serializer);
} catch (...) {
    return omk::escaped(__func__, OMK_RETCODE_ERROR);
}

int omkSerializerPutStdString(OMKSerializer* serializer, const std::string* value)
try {
    if (serializer == nullptr)
        return OMK_RETCODE_BAD_PARAMETER;
    if (value != nullptr)
        base::operator<<(*serializer, *value);
    else
        serializer->writeBytes(nullptr, 0);
    return streamResult(*serializer);
} catch (...) {
    return omk::escaped(__func__, OMK_RETCODE_ERROR);
}

int omkSerializerPutUntype(OMKSerializer* serializer, const uint8_t* value, uint32_t length)
try {
    if (serializer == nullptr || value == nullptr || !utils::isValidTypeSize(length))
        return OMK_RETCODE_BAD_PARAMETER;
    const int written = serializer->writeUntype(reinterpret_cast<const char*>(value), int(length));
    return written == int(length) ? OMK_RETCODE_OK : OMK_RETCODE_ERROR;
} catch (...) {
    return omk::escaped(__func__, OMK_RETCODE_ERROR);
}

int omkSerializerPutUntypeArray(OMKSerializer* serializer, const uint8_t* arrayPtr, uint32_t arraySize,
                                uint32_t typeSize)
try {
    if (serializer == nullptr || arrayPtr == nullptr || arraySize == 0 || !utils::isValidTypeSize(typeSize))
        return OMK_RETCODE_BAD_PARAMETER;
    // The product is taken in 64 bits: 1073741824 elements of 4 bytes would wrap to 0 in 32. The
    // check precedes the count, so a refused array leaves no count without elements in the stream.
    if (uint64_t(arraySize) * typeSize > uint64_t(INT_MAX)) {
        serializer->setStatus(base::CDataStream::WriteFailed);
        return OMK_RETCODE_ERROR;
    }
    *serializer << arraySize;
    const char* bytes = reinterpret_cast<const char*>(arrayPtr);
    // Single bytes have no byte order, so they go out in one raw write; wider elements pass
    // through writeUntype one at a time. A short write returns at once and leaves the count and
    // earlier elements in the stream.
    if (typeSize == 1) {
        if (serializer->writeRawData(bytes, int(arraySize)) != int(arraySize))
            return OMK_RETCODE_ERROR;
    } else {
        for (uint32_t i = 0; i < arraySize; ++i) {
            if (serializer->writeUntype(bytes + size_t(i) * typeSize, int(typeSize)) != int(typeSize))
                return OMK_RETCODE_ERROR;
        }
    }
    return streamResult(*serializer);
} catch (...) {
    return omk::escaped(__func__, OMK_RETCODE_ERROR);
}

OMKDeserializer* omkDeserializerCreate(const char* buffer, uint32_t length, int littleEndian)
try {
    // Running out of memory is answered with a plain null here; other exceptions go on to the
    // outer handler and omk::escaped.
    try {
        return new _OMKDeserializer(buffer, length, littleEndian != 0, false);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
} catch (...) {
    return omk::escaped(__func__, nullptr);
}

void omkDeserializerDestroy(OMKDeserializer* deserializer)
try {
    delete deserializer;
} catch (...) {
    omk::escaped(__func__);
}

int omkDeserializerGetString(OMKDeserializer* deserializer, char* value, uint32_t* length)
try {
    if (deserializer == nullptr)
        return OMK_RETCODE_BAD_PARAMETER;
    // The string is consumed in every case, read in place from the stream.
    uint32_t n = 0;
    *deserializer >> n;
    const char* text = nullptr;
    if (deserializer->isOk() && need(*deserializer, n)) {
        // The pointer is taken before the skip, since pos() then still marks the first byte of the
        // text.
        text = deserializer->constData().constData() + deserializer->pos();
        deserializer->skipRawData(int(n));
    } else {
        n = 0;
    }
    // Checked only after the read, so even this refusal leaves the stream at the value that
    // follows the string.
    if (length == nullptr)
        return OMK_RETCODE_BAD_PARAMETER;
    // The caller's length is both input and output: the capacity has to be saved before the needed
    // size, with its closing zero, replaces it.
    const uint32_t capacity = *length;
    *length = n + 1;
    if (value != nullptr && capacity > 0) {
        // With n = 5, a capacity of 8 gets 5 bytes and 3 zeros and returns OK. A capacity of 4
        // gets 4 bytes and no closing zero, *length becomes 6 and the result is OUT_OF_RESOURCES.
        const uint32_t copied = n < capacity ? n : capacity;
        // After a failed read text is still null and n is 0, and memcpy must not be given a null
        // pointer.
        if (copied > 0)
            std::memcpy(value, text, copied);
        std::memset(value + copied, 0, capacity - copied);
    }
    // A failed read is a failure, not a short buffer: retrying cannot help.
    if (!deserializer->isOk())
        return OMK_RETCODE_ERROR;
    return capacity < n + 1 ? OMK_RETCODE_OUT_OF_RESOURCES : OMK_RETCODE_OK;
} catch (...) {
    return omk::escaped(__func__, OMK_RETCODE_ERROR);
}

int omkDeserializerGetStdString(OMKDeserializer* deserializer, std::string* value)
try {
    if (deserializer == nullptr)
        return OMK_RETCODE_BAD_PARAMETER;
    std::string dropped;
    // Without a destination the string is read into a local one, so the stream advances just as it
    // would otherwise.
    std::string* target = value != nullptr ? value : &dropped;
    if (deserializer->placementNew && value != nullptr) {
        try {
            // Room in the list is made before the string is constructed. Then push_back cannot
            // throw, and no constructed string is left out of the list that release() destroys.
            deserializer->objects.reserve(deserializer->objects.size() + 1);
        } catch (const std::bad_alloc&) {
            return OMK_RETCODE_ERROR;
        }
        // In placement mode value points to raw memory that holds no string yet, so one must be
        // constructed before anything is assigned to it.
        target = new (value) std::string();
        deserializer->objects.push_back(target);
    }
    uint32_t n = 0;
    *deserializer >> n;
    if (n == 0 || !deserializer->isOk())
        return streamResult(*deserializer);
    if (!need(*deserializer, n)) {
        target->clear();
        return OMK_RETCODE_ERROR;
    }
    try {
        target->assign(deserializer->constData().constData() + deserializer->pos(), n);
    } catch (const std::exception&) {
        target->clear();
        // The string could not be allocated. The stream is marked bad so that later reads that
        // check its status fail too, instead of starting in the middle of this text.
        deserializer->setStatus(base::CDataStream::ReadCorruptData);
        return OMK_RETCODE_ERROR;
    }
    deserializer->skipRawData(int(n));
    return streamResult(*deserializer);
} catch (...) {
    return omk::escaped(__func__, OMK_RETCODE_ERROR);
}

int omkDeserializerGetUntype(OMKDeserializer* deserializer, uint8_t* value, uint32_t typeSize)
try {
    if (deserializer == nullptr || !utils::isValidTypeSize(typeSize))
        return OMK_RETCODE_BAD_PARAMETER;
    if (value == nullptr) {
        if (!deserializer->isOk() || !need(*deserializer, typeSize))
            return OMK_RETCODE_ERROR;
        deserializer->skipRawData(int(typeSize));
        return OMK_RETCODE_OK;
    }
    const int read = deserializer->readUntype(reinterpret_cast<char*>(value), int(typeSize));
    return read == int(typeSize) ? OMK_RETCODE_OK : OMK_RETCODE_ERROR;
} catch (...) {
    return omk::escaped(__func__, OMK_RETCODE_ERROR);
}

int omkDeserializerGetUntypeArray(OMKDeserializer* deserializer, uint8_t* arrayPtr, uint32_t arraySize,
                                  uint32_t typeSize)
try {
    if (deserializer == nullptr || arraySize == 0 || !utils::isValidTypeSize(typeSize))
        return OMK_RETCODE_BAD_PARAMETER;
    const uint64_t total = uint64_t(arraySize) * typeSize;
    if (arrayPtr == nullptr) {
        // Without a destination the uint32_t count and the elements are skipped together: 3
        // elements of 8 bytes make 4 + 24 = 28 bytes. The size comes from arraySize; the stored
        // count is not looked at.
        if (!deserializer->isOk() || !need(*deserializer, 4 + total))
            return OMK_RETCODE_ERROR;
        deserializer->skipRawData(int(4 + total));
        return OMK_RETCODE_OK;
    }
    uint32_t count = 0;
    *deserializer >> count;
    if (!deserializer->isOk())
        return OMK_RETCODE_ERROR;
    // Fewer elements are refused as well as more. The count has been consumed by now, but none of
    // the elements.
    if (count != arraySize)
        return OMK_RETCODE_OUT_OF_RESOURCES;
    char* bytes = reinterpret_cast<char*>(arrayPtr);
    if (typeSize == 1) {
        // need() must come first: once it has passed, total lies within the stream's data and fits
        // the int casts.
        if (!need(*deserializer, total) || deserializer->readRawData(bytes, int(total)) != int(total))
            return OMK_RETCODE_ERROR;
    } else {
        // Each element is checked as it is read, so a stream that ends early leaves the elements
        // before that point already stored in the caller's array.
        for (uint32_t i = 0; i < arraySize; ++i) {
            if (deserializer->readUntype(bytes + size_t(i) * typeSize, int(typeSize)) != int(typeSize))
                return OMK_RETCODE_ERROR;
        }
    }
    return streamResult(*deserializer);
} catch (...) {
    return omk::escaped(__func__, OMK_RETCODE_ERROR);
}

}  // extern "C"
