#ifndef QNDDS_TYPESERIALIZER_H
#define QNDDS_TYPESERIALIZER_H
/* The codec library of discovery parameter lists: parameter headers, 1/2/4/8
 * byte numbers and the fixed-layout values, at a block chain's current read or
 * write position, in either byte order. Writing never swaps the caller's
 * value; reading swaps the destination in place. All return true when the
 * value was written or read whole. */
#include "Duration_t.h"
#include "Guid_t.h"
#include "MessageBlock.h"
#include "QNDDSBasicTypes.h"
#include "QosPolicy.h"
#include "RTPSMsgHeader.h"

#define PID_EXTENDED 0x3F01u
#define PID_EXTENDED_MUST_UNDERSTAND 0x7F01u
#define PID_TYPE_OBJECT 0x0072u

QNDDS_BEGIN_C

QNDDS_API bool PIDAndLengthSerialize(QN_UINT16 id, QN_UINT16 length, MessageBlock* dst, bool littleEndian);
/* Standard or extended form (0x3F01, also with the must-understand bit,
 * 0x7F01): the reported id is then 0x3F01 and the length its 32-bit one. */
QNDDS_API bool PIDAndLengthDeserialize(QN_UINT16* id, QN_UINT32* length, MessageBlock* src, bool littleEndian);
/* The same, also giving the extended id of an extended header (else the id). */
QNDDS_API bool PIDAndLengthDeserializeEx(QN_UINT16* id, QN_UINT32* extendedId, QN_UINT32* length, MessageBlock* src,
                                         bool littleEndian);

QNDDS_API bool BaseTypeSerialize(const void* value, MessageBlock* dst, QN_UINT32 size, bool littleEndian);
QNDDS_API bool BaseTypeDeserialize(void* value, MessageBlock* src, QN_UINT32 size, bool littleEndian);

QNDDS_API bool ProtocolVersionSerialize(const ProtocolVersion_t* version, MessageBlock* dst);
QNDDS_API bool ProtocolVersionDeserialize(ProtocolVersion_t* version, MessageBlock* src);
QNDDS_API bool GUIDSerialize(const GUID_t* guid, MessageBlock* dst, bool littleEndian);
QNDDS_API bool GUIDDeserialize(GUID_t* guid, MessageBlock* src, bool littleEndian);
QNDDS_API bool GUIDPrefixSerialize(const GuidPrefix_t* prefix, MessageBlock* dst, bool littleEndian);
QNDDS_API bool GUIDPrefixDeserialize(GuidPrefix_t* prefix, MessageBlock* src, bool littleEndian);
QNDDS_API bool DurationSerialize(const DDS_Duration_t* duration, MessageBlock* dst, bool littleEndian);
QNDDS_API bool DurationDeserialize(DDS_Duration_t* duration, MessageBlock* src, bool littleEndian);
QNDDS_API bool DurabilityServiceSerialize(const DDS_DurabilityServiceQosPolicy* policy, MessageBlock* dst,
                                          bool littleEndian);
QNDDS_API bool DurabilityServiceDeserialize(DDS_DurabilityServiceQosPolicy* policy, MessageBlock* src,
                                            bool littleEndian);
QNDDS_API bool LivelinessSerialize(const DDS_LivelinessQosPolicy* policy, MessageBlock* dst, bool littleEndian);
QNDDS_API bool LivelinessDeserialize(DDS_LivelinessQosPolicy* policy, MessageBlock* src, bool littleEndian);
QNDDS_API bool ReliabilitySerialize(const DDS_ReliabilityQosPolicy* policy, MessageBlock* dst, bool littleEndian);
QNDDS_API bool ReliabilityDeserialize(DDS_ReliabilityQosPolicy* policy, MessageBlock* src, bool littleEndian);
QNDDS_API bool PresentationSerialize(const DDS_PresentationQosPolicy* policy, MessageBlock* dst, bool littleEndian);
QNDDS_API bool PresentationDeserialize(DDS_PresentationQosPolicy* policy, MessageBlock* src, bool littleEndian);
QNDDS_API bool TransportPrioritySerialize(const DDS_TransportPriorityQosPolicy* policy, MessageBlock* dst,
                                          bool littleEndian);
QNDDS_API bool TransportPriorityDeserialize(DDS_TransportPriorityQosPolicy* policy, MessageBlock* src,
                                            bool littleEndian);

QNDDS_END_C

#endif /* QNDDS_TYPESERIALIZER_H */
