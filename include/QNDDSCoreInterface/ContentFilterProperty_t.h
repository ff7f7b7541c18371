#ifndef QNDDS_CONTENTFILTERPROPERTY_T_H
#define QNDDS_CONTENTFILTERPROPERTY_T_H
/* The content-filter property a reader on a content-filtered topic announces
 * in its subscription data, and its wire form (a parameter value). */
#include "MessageBlock.h"
#include "QNBuiltinTypes.h"

/* Filter class name of every filter this system announces. */
extern const char* const QN_FILTER_CLASSNAME;

struct DDS_ContentFilterProperty_t {
    char* contentFilteredTopicName;
    char* relatedTopicName;
    char* filterClassName;
    char* filterExpression;
    DDS_StringSeq expressionParameters;
};

QNDDS_BEGIN_C
/* Exact byte count of the wire form. */
QNDDS_API QN_UINT32 ContentFilterPropertyGetSerializeSize(const DDS_ContentFilterProperty_t* self);
/* 0, or the negative code of the first failed write; what was written stays. */
QNDDS_API QN_INT32 ContentFilterPropertySerialize(const DDS_ContentFilterProperty_t* self, MessageBlock* dst,
                                                  bool littleEndian);
/* 0, or the negative code of the failed step, the texts then released and
 * null. Lengths are checked against the bytes there before anything is
 * allocated; a text must end in its NUL. */
QNDDS_API QN_INT32 ContentFilterPropertyDeserialize(DDS_ContentFilterProperty_t* self, MessageBlock* src,
                                                    bool littleEndian);
QNDDS_END_C

#endif /* QNDDS_CONTENTFILTERPROPERTY_T_H */
