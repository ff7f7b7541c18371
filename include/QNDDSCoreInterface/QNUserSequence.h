#ifndef QNDDS_USER_SEQUENCE_H
#define QNDDS_USER_SEQUENCE_H
/* Sequences of generated types: the record and its operations with C
 * linkage, defined in the generated source by including QNSequence.cpp
 * (and, for C++, QNCPlusPlusSequence.cpp for the record's members). */
#include "QNSequence.h"

#define DDS_USER_SEQUENCE_C(TSeq, T)                                                               \
    typedef struct TSeq {                                                                          \
        QNDDS_SEQUENCE_FIELDS(T)                                                                   \
    } TSeq;                                                                                        \
    QNDDS_BEGIN_C                                                                                  \
    QNDDS_SEQUENCE_OPS_AS(QNDDS_USER_SEQUENCE_API, TSeq, T)                                        \
    QNDDS_END_C

#ifdef __cplusplus
/* Generated C++ sources include the two sequence bodies inside their
 * namespaces; what those bodies need is declared here, at file scope. */
#include "QNSequenceClass.h"
#include "QNSequenceErased.h"

/* The record with the members of every C++ sequence class. */
#define DDS_USER_SEQUENCE_CPP(TSeq, T)                                                             \
    QNDDS_SEQUENCE_RECORD(TSeq, T)                                                                 \
    QNDDS_BEGIN_C                                                                                  \
    QNDDS_SEQUENCE_OPS_AS(QNDDS_USER_SEQUENCE_API, TSeq, T)                                        \
    QNDDS_END_C
#else
#define DDS_USER_SEQUENCE_CPP(TSeq, T) DDS_USER_SEQUENCE_C(TSeq, T)
#endif

#endif /* QNDDS_USER_SEQUENCE_H */
