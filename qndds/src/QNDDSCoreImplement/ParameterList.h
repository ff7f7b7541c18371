#ifndef QNDDS_PARAMETERLIST_H
#define QNDDS_PARAMETERLIST_H
/* RTPS parameter lists (inline QoS). The first 20 parameters and values of up
 * to 32 bytes live in the record, so a sample's usual inline QoS needs no
 * allocation; a summary keeps the parameters the receive path consults. */
#include "Duration_t.h"
#include "InstanceHandle_t.h"
#include "MessageBlock.h"
#include "QNDDSBasicTypes.h"
#include "SequenceNumberFacility.h"

#define PARAMETERLIST_INLINE_NUM 20
#define PARAMETER_INLINE_VALUE_SIZE 32

typedef QN_UINT16 ParameterId_t;

typedef enum STATUSINFO {
    STATUSINFO_DATA = 0,
    STATUSINFO_DISPOSED = 1,
    STATUSINFO_UNREGESTERED = 2,
    STATUSINFO_UNREGESTERED_DISPOSED = 3,
    STATUSINFO_INVALID = 4
} STATUSINFO;

/* The status info on the wire is a set of flag bits; only the disposed and
 * unregistered bits mean anything here, so the summary always holds one of
 * the four values above. */
#define STATUSINFO_FLAG_BITS 0x3u
static inline STATUSINFO StatusInfoFromWire(QN_UINT32 bits)
{
    return (STATUSINFO)(bits & STATUSINFO_FLAG_BITS);
}
static inline bool StatusInfoIsDisposed(STATUSINFO st)
{
    return ((QN_UINT32)st & STATUSINFO_DISPOSED) != 0;
}
static inline bool StatusInfoIsUnregistered(STATUSINFO st)
{
    return ((QN_UINT32)st & STATUSINFO_UNREGESTERED) != 0;
}

typedef struct Parameter {
    ParameterId_t m_paraId;
    QN_UINT16 m_length;
    QN_UINT8 m_buffer[PARAMETER_INLINE_VALUE_SIZE];
    QN_UINT8* m_value; /* the value when m_length > 32, from the process-wide pool */
} Parameter;

typedef struct ParaListInfo {
    STATUSINFO m_statusInfo;
    DDS_InstanceHandle_t m_handle;
    DDS_SequenceNumber_t m_coherentNum;
    DDS_Duration_t m_createTime;
} ParaListInfo;

typedef struct ParameterList {
    Parameter m_buffer[PARAMETERLIST_INLINE_NUM];
    QN_UINT32 m_bufedSize;
    QN_UINT32 m_totalSize;
    Parameter* m_values; /* positions 20 onward; doubles when full */
    ParaListInfo m_paraInfo;
} ParameterList;

QNDDS_BEGIN_C
QNDDS_API void ParameterListInit(ParameterList* list);
/* Copies the value (status info kept big-endian); 0, or -1. */
QNDDS_API QN_INT32 ParameterInit(Parameter* para, ParameterId_t id, QN_UINT32 length, const void* value);
QNDDS_API QN_INT32 ParameterListInsert(ParameterList* list, ParameterId_t id, QN_UINT32 length, const void* value);
/* Appends, taking over the parameter's heap value; 0, or -1 with the list unchanged. */
QNDDS_API QN_INT32 ParameterListInsertPara(ParameterList* list, const Parameter* para);
/* NULL past the end. */
QNDDS_API Parameter* ParameterListAt(ParameterList* list, QN_UINT32 index);
QNDDS_API const Parameter* ParameterListConstAt(const ParameterList* list, QN_UINT32 index);
/* Appends copies of src's parameters (no shared buffers) and takes its summary. */
QNDDS_API QN_INT32 ParameterListCopy(ParameterList* dst, const ParameterList* src);
/* Frees every heap value and the heap array; the summary stays. */
QNDDS_API void ParameterListClearList(ParameterList* list);
/* Bytes on the wire when written from the given offset (alignment bytes included). */
QNDDS_API QN_UINT32 ParameterListGetSize(const ParameterList* list, QN_UINT32 start);
/* 1 on success, 0 on failure. */
QNDDS_API QN_INT32 ParameterSerialize(const Parameter* para, MessageBlock* dst, bool littleEndian);
QNDDS_API QN_INT32 ParameterListSerialize(const ParameterList* list, MessageBlock* dst, bool littleEndian);
QNDDS_API QN_INT32 ParameterDeserialize(Parameter* para, MessageBlock* src, bool littleEndian);
/* Appends parameters up to and including the sentinel: 1, else 0 (what was
 * read stays). */
QNDDS_API QN_INT32 ParameterListDeserialize(ParameterList* list, MessageBlock* src, bool littleEndian);
QNDDS_API void ParameterListPrintData(const ParameterList* list);
QNDDS_END_C

#endif /* QNDDS_PARAMETERLIST_H */
