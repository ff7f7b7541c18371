#ifndef QNDDS_CDRSERIALIZER_H
#define QNDDS_CDRSERIALIZER_H
/* CDR encoder and decoder over message-block chains, the parameter headers of
 * parameter-list CDR and the instance key hash. Called by generated code. */
#include "QNDDSBasicTypes.h"

#ifndef __cplusplus
#include <stdbool.h>
#endif

QNDDS_BEGIN_C

typedef struct MessageBlock MessageBlock;

/* Encapsulation identifiers of an RTPS serialized payload. */
static const QN_UINT8 CDR_BE[2] = {0x00, 0x00};
static const QN_UINT8 CDR_LE[2] = {0x00, 0x01};
static const QN_UINT8 PL_CDR_BE[2] = {0x00, 0x02};
static const QN_UINT8 PL_CDR_LE[2] = {0x00, 0x03};

typedef struct CDRSerializer {
    MessageBlock* m_tgaMsgBlock;
    MessageBlock* m_curProcessMsgBlock;
    QN_UINT32 m_totalSpace;
    QN_UINT32 m_index;
    bool m_useLittleEndian;
    void* m_lastSample; /* the sample written before, for spare members; NULL until set */
} CDRSerializer;

typedef struct CDRDeserializer {
    MessageBlock* m_srcMsgBlock;
    MessageBlock* m_curProcessMsgBlock;
    QN_UINT32 m_totalRemains;
    QN_UINT32 m_processedIndex;
    bool m_useLittleEndian;
    void* m_lastSample; /* the sample read before, for spare members; NULL until set */
} CDRDeserializer;

/* ---- serializer ---- */
QNDDS_API CDRSerializer* CDRSerializerInitialWBuf(QN_INT8* buffer, QN_UINT32 length,
                                                  bool useLittleEndian);
QNDDS_API void CDRSerializerDestoryBuffer(CDRSerializer* serializer);
QNDDS_API void CDRSerializerInitial(CDRSerializer* serializer, MessageBlock* chain,
                                    bool useLittleEndian);
QNDDS_API bool CDRSerializerPutUntype(CDRSerializer* serializer, const void* value, QN_UINT32 size);
QNDDS_API bool CDRSerializerPutUntypeArray(CDRSerializer* serializer, const void* elements,
                                           QN_UINT32 count, QN_UINT32 size);
/* length counts the terminating NUL (strlen + 1), 0 for a NULL text. */
QNDDS_API bool CDRSerializerPutString(CDRSerializer* serializer, const QN_INT8* text,
                                      QN_UINT32 length);
/* Moves the current block's write offset over bytes placed there directly;
 * false when the current block has not that much room. */
QNDDS_API bool CDRSerializerAheadWrPtr(CDRSerializer* serializer, QN_UINT32 length);
QNDDS_API QN_UINT32 CDRSerializerGetBufferSpace(const CDRSerializer* serializer);
QNDDS_API bool CDRSerializerIsLittleEndian(const CDRSerializer* serializer);
QNDDS_API bool CDRSerializerNoSerializingMode(const CDRSerializer* serializer);
QNDDS_API void CDRSerializerSetNoSerializingMode(CDRSerializer* serializer, bool flag);
/* One slot per stream for the previous sample of a type with spare members:
 * the writer leaves out a spare member equal to it, the reader fills it in
 * from it. Initialising the stream empties the slot. */
QNDDS_API void* CDRSerializerGetLastSample(const CDRSerializer* serializer);
QNDDS_API void CDRSerializerSetLastSample(CDRSerializer* serializer, void* sample);

/* Bytes a value adds at offset a, for sizing buffers in advance. */
QNDDS_API QN_UINT32 CDRSerializerGetUntypeSize(QN_UINT32 size, QN_UINT32 currentAlignment);
QNDDS_API QN_UINT32 CDRSerializerGetUntypeArraySize(QN_UINT32 size, QN_UINT32 count,
                                                    QN_UINT32 currentAlignment);
QNDDS_API QN_UINT32 CDRSerializerGetStringSize(QN_UINT32 length, QN_UINT32 currentAlignment);

/* ---- deserializer ---- */
QNDDS_API CDRDeserializer* CDRDeserializerInitialWBuf(QN_INT8* buffer, QN_UINT32 length,
                                                      bool useLittleEndian);
QNDDS_API void CDRDeserializerDestoryBuffer(CDRDeserializer* deserializer);
QNDDS_API void CDRDeserializerInitial(CDRDeserializer* deserializer, MessageBlock* chain,
                                      bool useLittleEndian);
QNDDS_API bool CDRDeserializerGetUntype(CDRDeserializer* deserializer, void* destination,
                                        QN_UINT32 size);
/* destination holds count elements of size bytes. */
QNDDS_API bool CDRDeserializerGetUntypeArray(CDRDeserializer* deserializer, void* destination,
                                             QN_UINT32 count, QN_UINT32 size);
/* Reads the stated length into *length, then that many bytes (NUL included as
 * sent) into destination, which holds capacity bytes. A stated length above
 * capacity or above the unread bytes fails without touching destination. */
QNDDS_API bool CDRDeserializerGetString(CDRDeserializer* deserializer, void* destination,
                                        QN_UINT32* length, QN_UINT32 capacity);
/* Pointer to length unread bytes inside the current block, or NULL. */
QNDDS_API QN_INT8* CDRDeserializerLoanContiguousByte(CDRDeserializer* deserializer,
                                                     QN_UINT32 length);
QNDDS_API bool CDRDeserializerAheadLength(CDRDeserializer* deserializer, QN_UINT32 beginMark,
                                          QN_UINT32 length);
QNDDS_API void* CDRDeserializerGetLastSample(const CDRDeserializer* deserializer);
QNDDS_API void CDRDeserializerSetLastSample(CDRDeserializer* deserializer, void* sample);
QNDDS_API void CDRDeserializerPushState(CDRDeserializer* deserializer);
QNDDS_API void CDRDeserializerPopState(CDRDeserializer* deserializer);
QNDDS_API QN_UINT32 CDRDeserializerGetBufferLength(const CDRDeserializer* deserializer);
QNDDS_API bool CDRDeserializerIsLittleEndian(const CDRDeserializer* deserializer);
QNDDS_API QN_UINT32 CDRDeserializerImplGetAlignSize(const CDRDeserializer* deserializer,
                                                    QN_UINT32 size);
QNDDS_API void CDRDeserializerImplUpdateCurMsgBlock(CDRDeserializer* deserializer);

/* ---- parameter headers and key hash ---- */
/* Address of the header's length field in the block, or NULL. */
QNDDS_API QN_INT8* ParameterHeaderSerialize(CDRSerializer* serializer, bool useExtended,
                                            bool mustUnderstand, QN_UINT32 memberId);
/* Pads the body to a multiple of 4 and fills in the length field (lengthSize
 * 2 or 4). False when the padding cannot be written or the padded length does
 * not fit the field; a body too long for a short header also stops the pass. */
QNDDS_API bool ParameterLenSerialize(CDRSerializer* serializer, QN_INT8* place, QN_UINT32 length,
                                     QN_UINT16 lengthSize);
/* 0, or -1, -2, -3 when the header cannot be read. */
QNDDS_API QN_INT32 ParameterHeaderDeserialize(CDRDeserializer* deserializer, QN_UINT32* memberId,
                                              QN_UINT32* length, QN_BOOLEAN* useExtend,
                                              QN_BOOLEAN* mustUnderstand);
/* MD5 of the unread bytes of the target's first block into 16 bytes. */
QNDDS_API QN_INT32 CDRSerializeGetKeyHash(CDRSerializer* serializer, QN_UINT8* keyHash,
                                          bool needMd5);

QNDDS_END_C

#endif /* QNDDS_CDRSERIALIZER_H */
