#ifndef QNDDS_USER_SEQUENCE_H
#define QNDDS_USER_SEQUENCE_H
/* Sequences of generated types: a plain record and its operations with C
 * linkage, defined in the generated source by including QNSequence.cpp. */
#include "QNSequence.h"

#define DDS_USER_SEQUENCE_C(TSeq, T)                                                               \
    typedef struct TSeq {                                                                          \
        QNDDS_SEQUENCE_FIELDS(T)                                                                   \
    } TSeq;                                                                                        \
    QNDDS_BEGIN_C                                                                                  \
    QNDDS_SEQUENCE_OPS(TSeq, T)                                                                    \
    QNDDS_END_C

#define DDS_USER_SEQUENCE_CPP(TSeq, T) DDS_USER_SEQUENCE_C(TSeq, T)

#endif /* QNDDS_USER_SEQUENCE_H */
