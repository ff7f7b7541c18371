// String and property sequences over the sequence family.
#include "QNBuiltinTypesSeam.h"

#include <string.h>

#include "QNMemPool.h"
#include "QNSequenceImpl.h"

namespace {
// NULL comes back both for a NULL text and for a failed allocation, so callers compare the result
// with the source pointer to tell the two apart.
char* dupText(const char* text)
{
    if (text == NULL) {
        return NULL;
    }
    size_t n = strlen(text) + 1;
    // QNMalloc takes an unsigned size. Without this check a huge length would be cut down by the
    // cast, and memcpy would run past the block.
    if (n > UINT32_MAX) {
        return NULL;
    }
    char* copy = static_cast<char*>(QNMalloc(NULL, static_cast<unsigned>(n)));
    if (copy != NULL) {
        memcpy(copy, text, n);
    }
    return copy;
}
}  // namespace

int StringInitialize(QNDDS_StringElem* element, QNMemPool*, DDS_Boolean)
{
    *element = NULL;
    return 0;
}

bool StringCopy(QNDDS_StringElem* dst, QNDDS_StringElem* src, QNMemPool*)
{
    if (dst == src) {
        return true;
    }
    // The copy is made before the old text is released, so a failed allocation leaves dst as it
    // was. A NULL source is valid and clears dst.
    char* copy = dupText(*src);
    if (*src != NULL && copy == NULL) {
        return false;
    }
    if (*dst != NULL) {
        QNDealloc(NULL, *dst);
    }
    *dst = copy;
    return true;
}

int StringFinalize(QNDDS_StringElem* element, QNMemPool*, DDS_Boolean)
{
    if (*element != NULL) {
        QNDealloc(NULL, *element);
        *element = NULL;
    }
    return 0;
}

int PropertyInitialize(DDS_Property_t* element, QNMemPool*, DDS_Boolean)
{
    element->name = NULL;
    element->value = NULL;
    element->propagate = DDS_BOOLEAN_FALSE;
    // Texts stored by hand while owned is false count as borrowed: PropertyFinalize drops the
    // pointers without freeing them.
    element->owned = DDS_BOOLEAN_FALSE;
    return 0;
}

bool PropertyCopy(DDS_Property_t* dst, DDS_Property_t* src, QNMemPool* pool)
{
    if (dst == src) {
        return true;
    }
    char* name = dupText(src->name);
    char* value = dupText(src->value);
    // One copy may have succeeded while the other failed. Both are given up here, before dst has
    // been touched.
    if ((src->name != NULL && name == NULL) || (src->value != NULL && value == NULL)) {
        QNDealloc(NULL, name);
        QNDealloc(NULL, value);
        return false;
    }
    // Reads dst->owned, so dst must already be initialized. Releasing the old texts only after
    // duplicating keeps the copy valid when src borrows a text that dst owns.
    PropertyFinalize(dst, pool, DDS_BOOLEAN_FALSE);
    dst->name = name;
    dst->value = value;
    dst->propagate = src->propagate;
    dst->owned = DDS_BOOLEAN_TRUE;
    return true;
}

int PropertyFinalize(DDS_Property_t* element, QNMemPool*, DDS_Boolean)
{
    if (element->owned) {
        if (element->name != NULL) {
            QNDealloc(NULL, element->name);
        }
        if (element->value != NULL) {
            QNDealloc(NULL, element->value);
        }
        element->owned = DDS_BOOLEAN_FALSE;
    }
    element->name = NULL;
    element->value = NULL;
    element->propagate = DDS_BOOLEAN_FALSE;
    return 0;
}

int BinaryPropertyInitialize(DDS_BinaryProperty_t* element, QNMemPool*, DDS_Boolean)
{
    element->name = NULL;
    DDS_OctetSeq_initialize(&element->value);
    element->propagate = DDS_BOOLEAN_FALSE;
    element->owned = DDS_BOOLEAN_FALSE;
    return 0;
}

bool BinaryPropertyCopy(DDS_BinaryProperty_t* dst, DDS_BinaryProperty_t* src, QNMemPool*)
{
    if (dst == src) {
        return true;
    }
    char* name = dupText(src->name);
    if (src->name != NULL && name == NULL) {
        return false;
    }
    // The sequence must be initialized before it can serve as a copy target, so a dst whose value
    // is not yet set up is accepted.
    if (!DDS_OctetSeq_is_initialized(&dst->value)) {
        DDS_OctetSeq_initialize(&dst->value);
    }
    // The value is copied while the old name is still in place; on failure only the new name has
    // to be released, and dst keeps its name and owned flag.
    if (DDS_OctetSeq_copy(&dst->value, &src->value) == NULL) {
        QNDealloc(NULL, name);
        return false;
    }
    if (dst->owned && dst->name != NULL) {
        QNDealloc(NULL, dst->name);
    }
    dst->name = name;
    dst->propagate = src->propagate;
    dst->owned = DDS_BOOLEAN_TRUE;
    return true;
}

int BinaryPropertyFinalize(DDS_BinaryProperty_t* element, QNMemPool*, DDS_Boolean)
{
    // The owned flag governs the name alone; the octet sequence below is finalized whether or not
    // it is set.
    if (element->owned && element->name != NULL) {
        QNDealloc(NULL, element->name);
    }
    element->name = NULL;
    DDS_OctetSeq_finalize(&element->value);
    element->propagate = DDS_BOOLEAN_FALSE;
    element->owned = DDS_BOOLEAN_FALSE;
    return 0;
}

// Each sequence is tied to its element functions in the order initialize, copy, finalize.
QNDDS_SEQUENCE_DEFINE_ELEMENT(DDS_StringSeq, QNDDS_StringElem, StringInitialize, StringCopy, StringFinalize)
QNDDS_SEQUENCE_ASSIGN_DEFINE(DDS_StringSeq)
QNDDS_SEQUENCE_DEFINE_ELEMENT(DDS_PropertySeq, DDS_Property_t, PropertyInitialize, PropertyCopy, PropertyFinalize)
QNDDS_SEQUENCE_ASSIGN_DEFINE(DDS_PropertySeq)
QNDDS_SEQUENCE_DEFINE_ELEMENT(DDS_BinaryPropertySeq, DDS_BinaryProperty_t, BinaryPropertyInitialize,
                              BinaryPropertyCopy, BinaryPropertyFinalize)
QNDDS_SEQUENCE_ASSIGN_DEFINE(DDS_BinaryPropertySeq)
