#ifndef QNDDS_SERIALIZEDDATAHEADER_H
#define QNDDS_SERIALIZEDDATAHEADER_H
/* The 4-byte encapsulation header that opens a serialized payload. */
#include "CDRSerializer.h" /* the representation ids CDR_BE ... PL_CDR_LE */
#include "MessageBlock.h"
#include "QNDDSBasicTypes.h"

typedef struct SerializedDataHeader {
    QN_UINT8 m_cdrType[2];
    QN_UINT16 m_option;
} SerializedDataHeader;

QNDDS_BEGIN_C
/* Move the 4 bytes unchanged; 0, or the chain's negative result. */
QNDDS_API QN_INT32 SerializedDataHeaderSerialize(const SerializedDataHeader* dataMsg, MessageBlock* dst);
QNDDS_API QN_INT32 SerializedDataHeaderDeserialize(SerializedDataHeader* dataMsg, MessageBlock* src);
QNDDS_END_C

#endif /* QNDDS_SERIALIZEDDATAHEADER_H */
