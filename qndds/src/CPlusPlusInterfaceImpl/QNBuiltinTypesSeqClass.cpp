// C++ members of the string and builtin-sample sequences.
#include "QNBuiltinTypes.h"
#include "QNSequenceImpl.h"

QNDDS_SEQUENCE_CLASS_DEFINE(DDS_StringSeq, DDS_String)
QNDDS_SEQUENCE_CLASS_DEFINE(DDS_KeyedStringSeq, DDS_KeyedString)
QNDDS_SEQUENCE_CLASS_DEFINE(DDS_BytesSeq, DDS_Bytes)
QNDDS_SEQUENCE_CLASS_DEFINE(DDS_KeyedBytesSeq, DDS_KeyedBytes)
QNDDS_SEQUENCE_CLASS_DEFINE(DDS_ZeroCopyBytesSeq, DDS_ZeroCopyBytes)
