// Property QoS helpers over the property sequences.
#include "QNPropertyQos.h"

#include <string.h>

// The sequence is initialised on first use, then given room for one more element before the
// append, so that a lack of memory returns false with the length unchanged.
bool DDS_PropertyQos_AppendProperty(DDS_PropertyQosPolicy* policy, const char* name, const char* value,
                                    bool propagate)
{
    DDS_PropertySeq* seq = &policy->value;
    if (!DDS_PropertySeq_is_initialized(seq)) {
        DDS_PropertySeq_initialize(seq);
    }
    if (!DDS_PropertySeq_set_maximum(seq, DDS_PropertySeq_get_length(seq) + 1)) {
        return false;
    }
    DDS_Property_t element;
    element.name = const_cast<char*>(name);
    element.value = const_cast<char*>(value);
    element.propagate = propagate ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    // The element merely borrows the caller's strings, so it must not be marked as their owner.
    element.owned = DDS_BOOLEAN_FALSE;
    return DDS_PropertySeq_append(seq, &element) != 0;
}

bool DDS_PropertyQos_AppendBinaryProperty(DDS_PropertyQosPolicy* policy, const char* name,
                                          const DDS_OctetSeq* octets, bool propagate)
{
    // Same steps as for text properties, except that the octets are lent to the temporary element
    // by a shallow copy, which has to be undone before the function ends.
    DDS_BinaryPropertySeq* seq = &policy->binary_value;
    if (!DDS_BinaryPropertySeq_is_initialized(seq)) {
        DDS_BinaryPropertySeq_initialize(seq);
    }
    if (!DDS_BinaryPropertySeq_set_maximum(seq, DDS_BinaryPropertySeq_get_length(seq) + 1)) {
        return false;
    }
    DDS_BinaryProperty_t element;
    element.name = const_cast<char*>(name);
    DDS_OctetSeq_shallow_copy(&element.value, octets);
    element.propagate = propagate ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    element.owned = DDS_BOOLEAN_FALSE;
    bool ok = DDS_BinaryPropertySeq_append(seq, &element) != 0;
    // The shallow copy shares the caller's buffer: forget it before the
    // element's destructor finalises it.
    DDS_OctetSeq_initialize(&element.value);
    return ok;
}

namespace {
// Removes every element whose name matches, keeping the others in order;
// the buffer stays in place.
template <class T, class Seq, class Init, class Fin, class Len, class Buf, class Ensure>
void removeNamed(Seq* seq, const char* name, Init initialize, Fin finalize, Len length, Buf buffer, Ensure ensure)
{
    if (name == NULL) {
        return;
    }
    QN_UINT32 i = 0;
    // The index stays put after a removal, since the next element has moved into its place.
    // Removing a from a, b, a: index 0 goes, b is kept and the index becomes 1, the second a goes,
    // and the length is 1.
    while (i < length(seq)) {
        T* elements = buffer(seq);
        if (elements == NULL) {
            return;
        }
        if (elements[i].name == NULL || strcmp(elements[i].name, name) != 0) {
            ++i;
            continue;
        }
        // Finalised before the move, because memmove overwrites the record and its strings could
        // no longer be released.
        finalize(&elements[i], NULL, DDS_BOOLEAN_FALSE);
        QN_UINT32 n = length(seq);
        memmove(static_cast<void*>(&elements[i]), static_cast<const void*>(&elements[i + 1]),
                (n - i - 1) * sizeof(T));
        // The last place now duplicates its neighbour: make it an empty element.
        memset(static_cast<void*>(&elements[n - 1]), 0, sizeof(T));
        initialize(&elements[n - 1], NULL, DDS_BOOLEAN_FALSE);
        // The length is cut last, once the surplus place is a valid empty element. If that fails
        // the loop ends, and the sequence keeps one empty element at its end.
        if (!ensure(seq, n - 1, n - 1)) {
            return;
        }
    }
}
}  // namespace

bool DDS_PropertyQos_RemoveProperty(DDS_PropertyQosPolicy* policy, const char* name)
{
    // A null name matches nothing and leaves the sequence as it is; the result is true in that
    // case too.
    removeNamed<DDS_Property_t>(&policy->value, name, PropertyInitialize, PropertyFinalize, DDS_PropertySeq_get_length,
                                DDS_PropertySeq_get_contiguous_buffer, DDS_PropertySeq_ensure_length);
    return true;
}

bool DDS_PropertyQos_RemoveBinaryProperty(DDS_PropertyQosPolicy* policy, const char* name)
{
    removeNamed<DDS_BinaryProperty_t>(&policy->binary_value, name, BinaryPropertyInitialize, BinaryPropertyFinalize,
                                      DDS_BinaryPropertySeq_get_length, DDS_BinaryPropertySeq_get_contiguous_buffer,
                                      DDS_BinaryPropertySeq_ensure_length);
    return true;
}
