#ifndef QNDDS_TYPECODEIMPL_H
#define QNDDS_TYPECODEIMPL_H
/* The process-wide type-code factory: the eleven shared primitive codes, the
 * registry of every code it made and not yet deleted, and the lock of that
 * registry. */
#include "MessageBlock.h"
#include "QNBasicAllocator.h"
#include "QNThreadMutex.h"
#include "QNVector.h"
#include "TypeCodeKind.h"

#define TYPECODE_PRIMITIVE_NUM 11u

struct TypeCodeFactoryImpl {
    QN_UINT32 m_primitiveNum;
    TypeCodeHeader* m_primitiveTC; /* m_primitiveNum shared codes */
    TypeCodeWrapperUserObjectFun m_wapperFunc;
    TypeCodeDeleteUserObjectFun m_deleteFunc;
    void* m_userObject;
    QNVector<TypeCodeHeader*, QNBasicAllocator<TypeCodeHeader*> > m_typecodes;
    QNThreadMutex m_lock;
};

/* Read it through TypeCodeFactoryGetInstance; null until the first call. */
extern TypeCodeFactoryImpl* g_typeCodeFactoryImpl;

/* Slot of a primitive kind (kinds 0 to 18), or -1. */
QN_INT32 TypeCodeFactoryImplTypeCodeKindToBufferIndex(TCTypeKind kind);
/* Kind of a slot, DDS_TK_UNKNOWN past the last slot. */
TCTypeKind TypeCodeFactoryImplBufferIndexToTypeCodeKind(QN_UINT32 index);

/* Grows a text buffer of capacity *length by doubling until need bytes fit,
 * keeping its text; false (nothing changed, *tried the size asked for) when
 * the memory cannot be had. */
bool TextBufferEnsure(QN_INT8** buffer, QN_UINT32* length, QN_UINT64 need, QN_UINT64* tried);

/* Where the bytes of a field reserved in a block chain land, to be filled
 * in once its value is known; a 2-byte field needs at most two entries. */
typedef struct MessageBlockPos {
    MessageBlock* curMsg;
    QN_INT32 wrPtr;
    QN_INT32 copyBytes;
} MessageBlockPos;

/* Records where the next length bytes written to the chain land (at most
 * maxPositions entries); false when the chain lacks the space. */
bool MessageBlockGetPositions(MessageBlock* self, QN_UINT32 length, MessageBlockPos* positions,
                              QN_UINT32 maxPositions = 2);
/* Copies length bytes into the recorded places; write offsets stay. */
bool MessageBlockSetPositions(const MessageBlockPos* positions, const void* buffer, QN_UINT32 length);

#endif /* QNDDS_TYPECODEIMPL_H */
