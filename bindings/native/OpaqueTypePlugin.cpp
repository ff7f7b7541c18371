#include "OpaqueTypePlugin.h"

#include <stdlib.h>
#include <string.h>

#include <new>

#include "CDRSerializer.h"

namespace {

// Grows an owned buffer; never shrinks, so a reused sample stops allocating.
bool reserve(QN_INT8** buf, QN_UINT32* capacity, QN_UINT32 need)
{
    if (need <= *capacity && *buf != nullptr) {
        return true;
    }
    QN_INT8* grown = static_cast<QN_INT8*>(realloc(*buf, need == 0 ? 1 : need));
    if (grown == nullptr) {
        return false;
    }
    *buf = grown;
    *capacity = need == 0 ? 1 : need;
    return true;
}

const OpaqueType* typeOf(const void* ts)
{
    return static_cast<const OpaqueType*>(ts);
}

// The binding coded the bytes from alignment 0 in one byte order: a stream
// elsewhere or in the other order would need them coded anew.
bool fitsStream(const OpaqueSample* s, const CDRSerializer* cdr)
{
    return cdr != nullptr && cdr->m_useLittleEndian == s->little && cdr->m_index % 8 == 0;
}

// Copies the unread bytes of a stream that starts at alignment 0.
DDS_Long readRest(CDRDeserializer* cdr, QN_INT8** buf, QN_UINT32* capacity, QN_UINT32* length)
{
    if (cdr == nullptr || cdr->m_processedIndex % 8 != 0) {
        return -1;
    }
    const QN_UINT32 n = CDRDeserializerGetBufferLength(cdr);
    if (!reserve(buf, capacity, n)) {
        return -1;
    }
    if (!CDRDeserializerGetUntypeArray(cdr, *buf, n, 1)) {
        return -1;
    }
    *length = n;
    return 0;
}

void* createSample(QNMemPool*, DDS_Boolean, const void*)
{
    OpaqueSample* s = new (std::nothrow) OpaqueSample;
    if (s != nullptr) {
        s->owned = true;
    }
    return s;
}

void destroySample(QNMemPool*, void* sample, const void*)
{
    OpaqueSample* s = static_cast<OpaqueSample*>(sample);
    if (s != nullptr) {
        OpaqueSampleRelease(s);
        delete s;
    }
}

DDS_Boolean copySample(void* dst, const void* src, QNMemPool*, const void*)
{
    OpaqueSample* d = static_cast<OpaqueSample*>(dst);
    const OpaqueSample* s = static_cast<const OpaqueSample*>(src);
    if (d == nullptr || s == nullptr || !d->owned) {
        return DDS_BOOLEAN_FALSE;
    }
    if (!OpaqueSampleAssign(d, s->data, s->length, s->little) || !reserve(&d->key, &d->keyCapacity, s->keyLength)) {
        return DDS_BOOLEAN_FALSE;
    }
    if (s->keyLength != 0) {
        memcpy(d->key, s->key, s->keyLength);
    }
    d->keyLength = s->keyLength;
    d->keyHash = s->keyHash;
    d->hasKeyHash = s->hasKeyHash;
    return DDS_BOOLEAN_TRUE;
}

DDS_ULong maxSize(const void* ts)
{
    return typeOf(ts)->maxSize;
}

DDS_ULong maxKeySize(const void* ts)
{
    return typeOf(ts)->maxKeySize;
}

DDS_ULong sampleSize(const void* sample, DDS_ULong, const void*)
{
    return static_cast<const OpaqueSample*>(sample)->length;
}

DDS_ULong keySize(const void* sample, DDS_ULong, const void*)
{
    return static_cast<const OpaqueSample*>(sample)->keyLength;
}

DDS_Long serialize(const void* sample, CDRSerializer* cdr, const void*)
{
    const OpaqueSample* s = static_cast<const OpaqueSample*>(sample);
    if (!fitsStream(s, cdr) || !CDRSerializerPutUntypeArray(cdr, s->data, s->length, 1)) {
        return -1;
    }
    return 0;
}

DDS_Long serializeKey(const void* sample, CDRSerializer* cdr, const void*)
{
    const OpaqueSample* s = static_cast<const OpaqueSample*>(sample);
    if (!fitsStream(s, cdr) || !CDRSerializerPutUntypeArray(cdr, s->key, s->keyLength, 1)) {
        return -1;
    }
    return 0;
}

DDS_Long deserialize(void* sample, CDRDeserializer* cdr, QNMemPool*, const void*)
{
    OpaqueSample* s = static_cast<OpaqueSample*>(sample);
    if (s == nullptr || !s->owned) {
        return -1;
    }
    s->hasKeyHash = false;
    s->keyLength = 0;
    s->little = CDRDeserializerIsLittleEndian(cdr);
    return readRest(cdr, &s->data, &s->capacity, &s->length);
}

// A key-only message (dispose, unregister) brings the key bytes alone.
DDS_Long deserializeKey(void* sample, CDRDeserializer* cdr, QNMemPool*, const void*)
{
    OpaqueSample* s = static_cast<OpaqueSample*>(sample);
    if (s == nullptr || !s->owned) {
        return -1;
    }
    s->hasKeyHash = false;
    s->length = 0;
    s->little = CDRDeserializerIsLittleEndian(cdr);
    return readRest(cdr, &s->key, &s->keyCapacity, &s->keyLength);
}

DDS_Long keyHash(const void* sample, CDRSerializer*, DDS_KeyHash_t* result, const void* ts)
{
    const OpaqueSample* s = static_cast<const OpaqueSample*>(sample);
    const OpaqueType* t = typeOf(ts);
    if (s->hasKeyHash) {
        *result = s->keyHash;
        return 0;
    }
    if (t->hooks.keyHash == nullptr) {
        return -1;
    }
    return t->hooks.keyHash(t, s, result);
}

TypeCodeHeader* typeCode(const void* ts)
{
    return typeOf(ts)->typeCode;
}

DDS_Boolean hasKey(const void* ts)
{
    return typeOf(ts)->hasKey ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

}  // namespace

bool OpaqueSampleAssign(OpaqueSample* dst, const QN_INT8* data, QN_UINT32 length, bool little)
{
    if (!reserve(&dst->data, &dst->capacity, length)) {
        return false;
    }
    if (length != 0) {
        memcpy(dst->data, data, length);
    }
    dst->length = length;
    dst->little = little;
    return true;
}

void OpaqueSampleRelease(OpaqueSample* sample)
{
    if (sample->owned) {
        free(sample->data);
        free(sample->key);
    }
    sample->data = nullptr;
    sample->key = nullptr;
    sample->length = sample->capacity = sample->keyLength = sample->keyCapacity = 0;
}

void OpaqueTypeInit(OpaqueType* type, bool withKey, QN_UINT32 max, QN_UINT32 maxKey, const OpaqueTypeHooks& hooks,
                    void* binding)
{
    type->hasKey = withKey;
    type->maxSize = max;
    type->maxKeySize = maxKey;
    type->hooks = hooks;
    type->binding = binding;
    QNDDSTypePlugin& p = type->plugin;
    p = QNDDSTypePlugin{};
    p.m_createSampleFunc = createSample;
    p.m_destroySampleFunc = destroySample;
    p.m_copySampleFunc = copySample;
    p.m_getMaxSizeFunc = maxSize;
    p.m_getSizeFunc = sampleSize;
    p.m_serializeFunc = serialize;
    p.m_deserializeFunc = deserialize;
    p.m_getMaxKeySizeFunc = maxKeySize;
    p.m_getKeySizeFunc = keySize;
    p.m_serializeKeyFunc = serializeKey;
    p.m_deserializeKeyFunc = deserializeKey;
    p.m_getKeyHashFunc = keyHash;
    p.m_hasKeyFunc = hasKey;
    if (type->typeCode != nullptr) {
        p.m_typecodeFunc = typeCode;
    }
    p.m_createDataWriterFunc = hooks.createWriter;
    p.m_destroyDataWriterFunc = hooks.destroyWriter;
    p.m_createDataReaderFunc = hooks.createReader;
    p.m_destroyDataReaderFunc = hooks.destroyReader;
    p.m_typeSupport = type;
}
