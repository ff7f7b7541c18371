#ifndef QNDDS_TYPECODEIMPL_H
#define QNDDS_TYPECODEIMPL_H
/* The process-wide type-code factory: the eleven shared primitive codes, the
 * registry of every code it made and not yet deleted, and the lock of that
 * registry. */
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

#endif /* QNDDS_TYPECODEIMPL_H */
