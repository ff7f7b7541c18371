/*
 * Generates typed sequences in C: one macro gives the struct and prototypes, the other the
 * function bodies, for an element type and a name. Init must come first, as it records the storage
 * and the maximum that SetLength tests against; SetLength then opens the range of indexes that
 * GetAt answers. The bodies have external linkage, so a name may be defined once in a program,
 * while its declaration can sit in a header. Elements are not cleared or copied here: the storage
 * has to outlive the sequence and keeps its old contents when the length grows.
 */
#ifndef DDSXRCESequenceDef_H_
#define DDSXRCESequenceDef_H_
/* Sequences over storage the caller owns: `buf` holds up to `maximum`
 * elements, `length` of them in use. Nothing allocates. */
#include "DDSXRCECommon.h"

/* Set by Name_Init: the sequence has its storage. */
#define DDS_XRCE_SEQUENCE_INIT_FLAG 0x58524345u

/* The pointer from GetAt leads into the caller's storage, so writing through it changes the
   element. With a maximum of 2, SetLength(2) succeeds, SetLength(3) returns false and leaves the
   length at 2, and GetAt(2) gives NULL while GetAt(1) gives the second element. A zeroed struct
   has a maximum of 0 and so takes no length but 0 until Init. The last prototype has no semicolon;
   the user of the macro adds it. */
#define DDS_XRCE_SEQUENCE_DECL(T, Name)                                  \
    typedef struct Name                                                  \
    {                                                                    \
        T* buf;                                                          \
        uint32_t length;                                                 \
        uint32_t maximum;                                                \
        uint32_t init_flags;                                             \
    } Name;                                                              \
    bool Name##_Init(Name* seq, T* storage, uint32_t maximum);           \
    bool Name##_SetLength(Name* seq, uint32_t length);                   \
    uint32_t Name##_GetLength(const Name* seq);                          \
    T* Name##_GetAt(const Name* seq, uint32_t index)

/* Storage of NULL is taken only with a maximum of 0. A length above the
 * maximum is refused; an index at or past the length answers NULL. */
#define DDS_XRCE_SEQUENCE_FUNC_DEF(T, Name)                              \
    bool Name##_Init(Name* seq, T* storage, uint32_t maximum)            \
    {                                                                    \
        if (seq == NULL || (storage == NULL && maximum != 0))            \
            return false;                                                \
        seq->buf = storage;                                              \
        seq->length = 0;                                                 \
        seq->maximum = maximum;                                          \
        seq->init_flags = DDS_XRCE_SEQUENCE_INIT_FLAG;                   \
        return true;                                                     \
    }                                                                    \
    bool Name##_SetLength(Name* seq, uint32_t length)                    \
    {                                                                    \
        if (seq == NULL || length > seq->maximum)                        \
            return false;                                                \
        seq->length = length;                                            \
        return true;                                                     \
    }                                                                    \
    uint32_t Name##_GetLength(const Name* seq)                           \
    {                                                                    \
        return seq == NULL ? 0 : seq->length;                            \
    }                                                                    \
    T* Name##_GetAt(const Name* seq, uint32_t index)                     \
    {                                                                    \
        if (seq == NULL || seq->buf == NULL || index >= seq->length)     \
            return NULL;                                                 \
        return &seq->buf[index];                                         \
    }                                                                    \
    typedef int Name##_FuncDefEnd

#endif
