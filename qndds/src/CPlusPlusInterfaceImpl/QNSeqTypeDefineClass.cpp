// C++ members of the property, binary-property and send-status sequences.
#include "QNSeqTypeDefine.h"
#include "QNSequenceImpl.h"

QNDDS_SEQUENCE_CLASS_DEFINE(DDS_PropertySeq, DDS_Property_t)
QNDDS_SEQUENCE_CLASS_DEFINE(DDS_BinaryPropertySeq, DDS_BinaryProperty_t)
QNDDS_SEQUENCE_CLASS_DEFINE(DDS_PublicationSendLocatorSeq, DDS_PublicationSendLocator)
QNDDS_SEQUENCE_CLASS_DEFINE(DDS_PublicationSendStatusSeq, DDS_PublicationSendStatus)
