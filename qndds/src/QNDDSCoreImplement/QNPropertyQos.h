#ifndef QNDDS_QNPROPERTYQOS_H
#define QNDDS_QNPROPERTYQOS_H
/* The property QoS of an entity and the helpers that add and remove its
 * properties. */
#include "QNDDSBasicTypes.h"
#include "QNSeqTypeDefine.h"
#include "QosPolicy.h"

QNDDS_BEGIN_C
/* Appends copies of name and value, marked owned. */
QNDDS_API bool DDS_PropertyQos_AppendProperty(DDS_PropertyQosPolicy* policy, const char* name, const char* value,
                                              bool propagate);
QNDDS_API bool DDS_PropertyQos_AppendBinaryProperty(DDS_PropertyQosPolicy* policy, const char* name,
                                                    const DDS_OctetSeq* octets, bool propagate);
/* Removes every property of that name; always true. */
QNDDS_API bool DDS_PropertyQos_RemoveProperty(DDS_PropertyQosPolicy* policy, const char* name);
QNDDS_API bool DDS_PropertyQos_RemoveBinaryProperty(DDS_PropertyQosPolicy* policy, const char* name);
QNDDS_END_C

#endif /* QNDDS_QNPROPERTYQOS_H */
